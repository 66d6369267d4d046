// Direct deposit: the waiting transmit files. Which files wait in the
// company folder (their names looked up among the folder's names alone, so
// that the employees' files beside them cost nothing), which files a posting
// or a deletion may change (DepositFilesOfThePeriod: what each posting asks
// of the folder), and the check and repair of the waiting files against the
// books at a start and after a restore (ACHSupport.h).
#include "ledgers/ACHSupport.h"
#include "ledgers/ACHSupportInternal.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MendsHeldForLogin.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoScreen.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/SetPrintUnit.h"
#include "platform/ForkGrowth.h"
#include "platform/Snapshot.h"
#include "storage/PostingJournal.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/FolderNames.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/Utilities.h"

using namespace achshared;

namespace achsupport {
namespace {
// The check of the waiting files (CheckWaitingTransmitFiles), its messages
// gathered by the caller: their repair is one change of the company's files.
WaitingFilesCheck CheckEachWaitingFile(bool afterRestore);
// Its checks and repairs, file by file.
WaitingFilesCheck RepairEachWaitingFile(bool afterRestore);
// The files of the company folder whose names begin with prefix and end in
// ".txt", whatever the case of their letters (a file the bank could be sent
// is one whatever its name's case): only those names are looked at.
std::vector<std::string> TextFilesNamed(const std::string& prefix) {
    std::vector<std::string> names;
    for (const std::string& name : NamesInFolderBeginningWith(prefix)) {
        if (name.size() < prefix.size() + 4 ||
            !EqualString(Str255(name.substr(name.size() - 4).c_str()), Str255(".txt"), false, true))
            continue;
        CatInfo info;
        if (GetCatInfo(kVolumeRefNum, CompanyFolder(), 0, Str255(name.c_str()), &info) == noErr && info.isFolder)
            continue;
        names.push_back(name);
    }
    return names;
}
// The Linux paths of files of the company folder.
std::vector<std::string> PathsOf(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, CompanyFolder(), Str255(name.c_str()), &spec);
        paths.push_back(platform::PathOfSpec(spec));
    }
    return paths;
}
}  // namespace

std::vector<std::string> TransmitFilesInFolder() { return TextFilesNamed("ACH Transmit File"); }

namespace {

// What a transmit file in the folder holds, read whole.
struct LeftFile {
    enum Kind { Complete, Unfinished, Empty, Damaged } kind = Complete;
    std::string why;        // Damaged: what is wrong
    bool controlled = false;  // it has control records (it was completed)
    PeriodState state;      // Unfinished: its entries' totals
    std::string serviceClass, originDFI;
    std::vector<int64_t> amounts;  // the amount of each employee's entry, in order (0: a pre-notification)
    std::vector<std::string> entries;  // the employees' entry records, in the same order
    std::string effective;             // the batch's effective entry date, YYMMDD
};

bool AllDigits(const std::string& t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

LeftFile ReadLeftFile(const std::string& bytes) {
    LeftFile f;
    auto damaged = [&](const std::string& why) {
        f.kind = LeftFile::Damaged;
        f.why = why;
        return f;
    };
    if (bytes.empty()) {
        f.kind = LeftFile::Empty;
        return f;
    }
    std::vector<std::string> records;
    for (std::size_t i = 0; i + kRecordBytes <= bytes.size(); i += kRecordBytes) records.push_back(bytes.substr(i, 94));
    for (const std::string& r : records)
        if (r[0] == '8' || r[0] == '9') f.controlled = true;
    if (bytes.size() % kRecordBytes != 0) return damaged("its last record is cut off");
    for (std::size_t i = 0; i < records.size(); ++i)
        if (bytes.compare(i * kRecordBytes + 94, 2, "\r\n") != 0) return damaged("a record has no line end");
    if (records.size() < 2 || records[0][0] != '1' || records[1][0] != '5')
        return damaged("it does not begin with its file header and batch header");
    f.serviceClass = records[1].substr(1, 3);
    f.originDFI = records[1].substr(79, 8);
    f.effective = records[1].substr(69, 6);
    // The entries: the employees' deposits and pre-notifications, then (in a
    // completed file) the offset entry.
    int64_t hash = 0, credit = 0, debit = 0;
    LongInt count = 0;
    bool offset = false;
    std::size_t i = 2;
    for (; i < records.size() && records[i][0] == '6'; ++i) {
        const std::string& r = records[i];
        const std::string bank = r.substr(3, 8), amount = r.substr(29, 10), sequence = r.substr(87, 7);
        const std::string entry = "entry " + std::to_string(count + 1);
        if (!AllDigits(bank) || !AllDigits(amount) || !AllDigits(sequence)) return damaged(entry + " cannot be read");
        if (std::stoll(sequence) != count + 1) return damaged("its entries are not in sequence");
        if (offset) return damaged("an entry follows its offset entry");
        const std::string code = r.substr(1, 2);
        if (code == "22" || code == "32") {
            credit += std::stoll(amount);
            f.amounts.push_back(std::stoll(amount));
            f.entries.push_back(r);
        } else if (code == "23" || code == "33") {
            f.amounts.push_back(0);
            f.entries.push_back(r);
        } else if (f.controlled && (code == "27" || code == "37")) {
            debit = std::stoll(amount);
            offset = true;
        } else {
            return damaged(entry + " is not a deposit");
        }
        hash = (hash + std::stoll(bank)) % 10000000000LL;
        ++count;
    }
    if (!f.controlled) {
        if (i < records.size()) return damaged("entry " + std::to_string(i - 1) + " cannot be read");
        PeriodState& st = f.state;
        st.hash = hash;
        st.amount = credit;
        st.count = count;
        st.index = count + 1;
        f.kind = count == 0 ? LeftFile::Empty : LeftFile::Unfinished;
        return f;
    }
    // A completed file: its control records must say what its entries hold.
    if (offset && debit != credit) return damaged("its offset entry does not balance its deposits");
    if (i >= records.size()) return damaged("it is cut short before its batch control record");
    const std::string& bc = records[i++];
    const auto number = [](const std::string& r, std::size_t first, std::size_t last) -> int64_t {
        const std::string t = r.substr(first - 1, last - first + 1);
        return AllDigits(t) ? std::stoll(t) : -1;
    };
    if (bc[0] != '8' || bc.substr(1, 3) != f.serviceClass || number(bc, 5, 10) != count ||
        number(bc, 11, 20) != hash || number(bc, 21, 32) != debit || number(bc, 33, 44) != credit ||
        bc.substr(87, 7) != records[1].substr(87, 7))
        return damaged("its batch control record does not agree with its entries");
    if (i >= records.size()) return damaged("it is cut short before its file control record");
    const std::string& fc = records[i++];
    if (fc[0] != '9' || number(fc, 2, 7) != 1 || number(fc, 14, 21) != count || number(fc, 22, 31) != hash ||
        number(fc, 32, 43) != debit || number(fc, 44, 55) != credit)
        return damaged("its file control record does not agree with its entries");
    for (; i < records.size(); ++i)
        if (records[i] != std::string(94, '9')) return damaged("a record follows its file control record");
    if (records.size() % 10 != 0 || number(fc, 8, 13) != int64_t(records.size() / 10))
        return damaged("it is cut short: it is not whole blocks of ten records");
    return f;
}

// Why a transmit file does not hold what its list of checks says was written
// into it (each check's entries its own); empty when it does, or when it has
// no list (its entries are then compared with the books).
std::string LinksProblem(const LeftFile& f, const std::vector<PaycheckLink>& links) {
    if (links.empty()) return {};
    if (f.amounts.empty())
        return "it is empty, though " + std::to_string(links.size()) +
               (links.size() == 1 ? " check's deposit was" : " checks' deposits were") + " written into it";
    std::vector<int> owners(f.amounts.size(), 0);
    for (const PaycheckLink& l : links) {
        Str255 date;
        DateString(l.postingDate, shortDate, date);
        const std::string which = "the deposit of " + l.employee.utf8() + " of " + date.utf8();
        if (l.first < 1 || l.count < 1 || std::size_t(l.first - 1 + l.count) > f.amounts.size())
            return "it no longer holds " + which;
        for (LongInt e = l.first - 1; e < l.first - 1 + l.count; ++e) ++owners[std::size_t(e)];
    }
    if (std::any_of(owners.begin(), owners.end(), [](int n) { return n != 1; }))
        return "its entries are not those of its checks";
    return {};
}

// The books as the waiting transmit files are compared with them: the
// direct-deposit checks of the pay histories, and which file holds the
// deposit of each. Every deposit of the books stands in one sendable file at
// most: the files are compared together.
class DepositBooks {
public:
    struct Check {
        SmallInt id = 0;
        LongWord postingDate = 0;
        LongInt net = 0;
    };
    // The direct-deposit checks of an employee's pay history; nullptr when it
    // cannot be read (a pay history that is not there holds none).
    const std::vector<Check>* checksOf(const Str255& employee) {
        for (Employee& e : employees_)
            if (EqualString(e.file, employee, false, false)) return e.readable ? &e.checks : nullptr;
        Employee e;
        e.file = employee;
        OSErr err = noErr;
        const std::vector<setprintunit::PostedCheck> history =
            setprintunit::ReadPayHistory(employee, CompanyFolder(), &err);
        e.readable = err == noErr || err == fnfErr;
        for (const setprintunit::PostedCheck& c : history)
            if (c.index.checkNumber == kDirectDepositCheckNumber)
                e.checks.push_back({c.id, c.index.postingDate, neweditytd::NetPayOfRows(c.rows)});
        employees_.push_back(e);
        return employees_.back().readable ? &employees_.back().checks : nullptr;
    }
    // The transmit file that holds the deposit of the check; empty when none does.
    std::string holder(const Str255& employee, SmallInt id) const {
        for (const Claim& c : claims_)
            if (c.id == id && EqualString(c.employee, employee, false, false)) return c.file;
        return {};
    }
    void claim(const Str255& employee, SmallInt id, const std::string& file) { claims_.push_back({employee, id, file}); }
    // The deposits a file held are now in another.
    void moveClaims(const std::string& from, const std::string& to) {
        for (Claim& c : claims_)
            if (c.file == from) c.file = to;
    }

    // The check of the books whose deposit the link names: of the employee,
    // posted that day, of that net pay, its deposit in no other file. The
    // file that holds it already goes to `elsewhere`. Nothing when there is
    // none (or when the pay history cannot be read: unreadable).
    std::optional<Check> checkOf(const PaycheckLink& l, std::string* elsewhere = nullptr, bool* unreadable = nullptr) {
        const std::vector<Check>* checks = checksOf(l.employee);
        if (unreadable) *unreadable = checks == nullptr;
        if (!checks) return std::nullopt;
        for (const Check& c : *checks) {
            if (c.postingDate != l.postingDate || c.net != l.net) continue;
            const std::string held = holder(l.employee, c.id);
            if (held.empty()) return c;
            if (elsewhere) *elsewhere = held;
        }
        return std::nullopt;
    }

    // What is wrong with an employee's file, which keeps her accounts: its
    // bytes do not match its seal, it cannot be read, or its companion (the
    // accounts themselves) is damaged. Nothing when it is whole. A waiting
    // file is never judged on the word of a damaged one.
    const std::optional<std::string>& damageOf(const Str255& employee) {
        for (const Damage& d : damages_)
            if (EqualString(d.file, employee, false, false)) return d.what;
        Damage d;
        d.file = employee;
        const LongInt folder = CompanyFolder();
        FSSpec spec{};
        const OSErr found = FSMakeFSSpec(kVolumeRefNum, folder, employee, &spec);
        if (const std::optional<std::string> seal = carbonsupport::SealDamageOf(folder, employee))
            d.what = "its bytes do not match its seal: " + *seal;
        else if (const OSErr err = found == noErr ? carbonsupport::ReadThroughDataFork(folder, employee) : found;
                 err != noErr && err != fnfErr)
            d.what = "it cannot be read (error " + DecimalText(err) + ")";
        else if (found == noErr && platform::ResourceForkDamaged(spec))
            d.what = "its companion, which keeps the accounts, is damaged";
        damages_.push_back(d);
        return damages_.back().what;
    }
    // A waiting file left as it is because an employee file it pays is
    // damaged: named once.
    bool firstNamed(const std::string& file, const Str255& employee) {
        for (const auto& [f, e] : named_)
            if (f == file && EqualString(e, employee, false, false)) return false;
        named_.emplace_back(file, employee);
        return true;
    }

    // The entry fields of an employee's accounts: the main one first.
    const std::vector<ACHEmployeeRec>& accountsOf(const Str255& employee) {
        for (Accounts& a : accounts_)
            if (EqualString(a.file, employee, false, false)) return a.accounts;
        Accounts a;
        a.file = employee;
        if (const std::optional<ACHEmployeeRec> main = ReadAccount(employee, CompanyFolder(), kACHMainAccountID)) {
            a.accounts.push_back(*main);
            for (const ACHEmployeeRec& f : ReadFurtherAccounts(employee, CompanyFolder())) a.accounts.push_back(f);
        }
        accounts_.push_back(a);
        return accounts_.back().accounts;
    }

private:
    struct Employee {
        Str255 file;
        bool readable = true;
        std::vector<Check> checks;
    };
    struct Accounts {
        Str255 file;
        std::vector<ACHEmployeeRec> accounts;
    };
    struct Claim {
        Str255 employee;
        SmallInt id = 0;
        std::string file;
    };
    struct Damage {
        Str255 file;
        std::optional<std::string> what;
    };
    std::deque<Employee> employees_;  // (what was handed out stays where it is)
    std::deque<Accounts> accounts_;
    std::deque<Damage> damages_;
    std::vector<std::pair<std::string, Str255>> named_;
    std::vector<Claim> claims_;
};

// Whether an entry record pays into the account: its bank (routing number
// and check digit), its account number and its kind (checking or savings).
bool EntryIsOfAccount(const std::string& entry, const ACHEmployeeRec& account) {
    ACHBlock expected{};
    ACHSUPPORT_BLANKBLOCK(expected);
    const Str255 bank = FirstEight(Str255(account.routing));
    const char check[2] = {ACHSUPPORT_ACHGETCHECKDIG(bank), '\0'};
    ACHSUPPORT_FILLBLOCK(expected, bank, true, 4, 11);
    ACHSUPPORT_FILLBLOCK(expected, Str255(check), true, 12, 12);
    ACHSUPPORT_FILLBLOCK(expected, ACHSUPPORT_ACHSTRIPNONNUMS(Str255(account.account)), false, 13, 29);
    const std::string fields(expected.begin() + 3, expected.begin() + 29);
    const bool savings = entry[1] == '3';
    return entry.compare(3, 26, fields) == 0 && savings == Bit(account.flags, achEmpSavings);
}

// "entry 2 ($1,000.00 to MARIA LOPEZ)", as the person reads it.
std::string EntryText(const LeftFile& f, std::size_t e) {
    Str255 amount;
    UTILITIES_DOLLARTOSTRING(f.amounts[e], amount, 2);
    std::string name = f.entries[e].substr(54, 22);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return "entry " + std::to_string(e + 1) + " ($" + amount.utf8() + " to " + name + ")";
}

// The effective entry date no deposit of a check posted on postingDate may precede.
std::string PaydayText(LongWord postingDate) {
    return std::string(ACHSUPPORT_RETURNDATE(ACHSUPPORT_ACHNEXTVALIDDAY(postingDate)).bytes());
}

// Why the deposits of a waiting file are not exactly those of the checks of
// the books that wrote them (employee, accounts, amounts, date), or are in
// another waiting file already; empty when they are, and the checks are
// then the file's in the books.
std::string BooksProblem(const std::string& name, const LeftFile& f, const std::vector<PaycheckLink>& links,
                         DepositBooks& books) {
    std::vector<std::pair<Str255, SmallInt>> claims;
    for (const PaycheckLink& l : links) {
        Str255 date;
        DateString(l.postingDate, shortDate, date);
        const std::string which = "the deposit of " + l.employee.utf8() + " of " + date.utf8();
        // Its deposits add up to exactly its check's net pay (the employee's
        // main account, which every deposit reaches, takes what the further
        // accounts leave).
        int64_t sum = 0;
        for (LongInt e = l.first - 1; e < l.first - 1 + l.count; ++e) sum += f.amounts[std::size_t(e)];
        if (sum != l.net) return which + " is not the amount of its check";
        std::string elsewhere;
        bool unreadable = false;
        const std::optional<DepositBooks::Check> check = books.checkOf(l, &elsewhere, &unreadable);
        if (unreadable) continue;  // (named where the pay history is read)
        if (!check && !elsewhere.empty())
            return which + " is in " + Quoted(elsewhere) + " too";
        if (!check) return which + " is not that of a direct deposit in the pay history";
        for (const auto& [employee, id] : claims)
            if (id == check->id && EqualString(employee, l.employee, false, false))
                return which + " is in it twice";
        claims.emplace_back(l.employee, check->id);
        if (f.effective < PaydayText(l.postingDate)) return which + " is dated before its payday";
        // Where the deposit goes is compared with the employee's file only
        // when that is whole: a damaged one says nothing, and the waiting
        // file is left as it is, with the damage named.
        if (const std::optional<std::string>& damage = books.damageOf(l.employee)) {
            if (books.firstNamed(name, l.employee))
                Tell("The Direct Deposit file " + Quoted(name) + " was left as it is: the employee file " +
                         Quoted(l.employee.utf8()) + " is damaged (" + *damage +
                         "), so where its deposit goes was not compared with it.  Do not send the file before "
                         "the employee file is put back from a backup.",
                     true);
            continue;
        }
        const std::vector<ACHEmployeeRec>& accounts = books.accountsOf(l.employee);
        for (LongInt e = l.first - 1; e < l.first - 1 + l.count; ++e) {
            const std::string& entry = f.entries[std::size_t(e)];
            if (std::none_of(accounts.begin(), accounts.end(),
                             [&](const ACHEmployeeRec& a) { return EntryIsOfAccount(entry, a); }))
                return which + " goes to an account that is not the employee's";
        }
    }
    for (const auto& [employee, id] : claims) books.claim(employee, id, name);
    return {};
}

// The link of a check of the books to the run of a file's entries [first, end).
PaycheckLink LinkOfRun(const Str255& employee, const DepositBooks::Check& check, std::size_t first,
                       std::size_t end) {
    PaycheckLink l;
    l.employee = employee;
    l.postingDate = check.postingDate;
    l.net = check.net;
    l.first = LongInt(first + 1);
    l.count = LongInt(end - first);
    return l;
}

// The checks of the books whose deposits the entries of a file without its
// list of checks are: each run of entries into the accounts of one employee,
// up to his main account, is the deposit of a check of his of exactly that
// amount, paid before the batch's date, whose deposit no other file holds
// (the latest such). The entries that are the deposit of no check are named
// in why; a run into an employee's accounts of another amount than any check
// of his goes to changedOut as the deposit of the books it stands for (his
// latest check paid before the batch's date whose deposit no file holds).
std::vector<PaycheckLink> LinksFromEntries(const LeftFile& f, DepositBooks& books, std::string& why,
                                           std::vector<PaycheckLink>* changedOut = nullptr) {
    std::vector<PaycheckLink> links;
    std::vector<Str255> employees;
    for (const EZEntryRec& entry : AllEmployees()) employees.push_back(Str255::fromBytes(entry.name.bytes()));
    std::vector<std::pair<Str255, SmallInt>> taken;
    std::size_t e = 0;
    while (e < f.entries.size()) {
        // Whose account the entry pays into.
        const Str255* owner = nullptr;
        for (const Str255& employee : employees) {
            const std::vector<ACHEmployeeRec>& accounts = books.accountsOf(employee);
            if (std::any_of(accounts.begin(), accounts.end(),
                            [&](const ACHEmployeeRec& a) { return EntryIsOfAccount(f.entries[e], a); })) {
                owner = &employee;
                break;
            }
        }
        if (!owner) {
            if (why.empty()) why = EntryText(f, e) + " is to no employee's account";
            ++e;
            continue;
        }
        const std::vector<ACHEmployeeRec>& accounts = books.accountsOf(*owner);
        const std::size_t first = e;
        int64_t sum = 0;
        for (; e < f.entries.size(); ++e) {
            const auto of = [&](const ACHEmployeeRec& a) { return EntryIsOfAccount(f.entries[e], a); };
            if (std::none_of(accounts.begin(), accounts.end(), of)) break;
            sum += f.amounts[e];
            if (of(accounts.front())) {
                ++e;
                break;
            }
        }
        std::optional<DepositBooks::Check> found;
        // Of another amount: the employee's deposit of the books that the
        // run stands for (the latest paid before the batch's date that no
        // file holds), to be written again when the file is set aside.
        std::optional<DepositBooks::Check> changed;
        std::string elsewhere;
        if (const std::vector<DepositBooks::Check>* checks = books.checksOf(*owner))
            for (const DepositBooks::Check& c : *checks) {
                if (f.effective < PaydayText(c.postingDate)) continue;
                if (const std::string held = books.holder(*owner, c.id); !held.empty()) {
                    if (c.net == sum) elsewhere = held;
                    continue;
                }
                bool used = false;
                for (const auto& [employee, id] : taken)
                    if (id == c.id && EqualString(employee, *owner, false, false)) used = true;
                if (used) continue;
                if (c.net == sum && (!found || c.postingDate >= found->postingDate)) found = c;
                if (c.net != sum && (!changed || c.postingDate >= changed->postingDate)) changed = c;
            }
        if (!found) {
            if (why.empty())
                why = EntryText(f, first) +
                      (elsewhere.empty() ? " is no check's deposit" : " is in " + Quoted(elsewhere) + " already");
            if (elsewhere.empty() && changed && changedOut)
                changedOut->push_back(LinkOfRun(*owner, *changed, first, e));
            continue;
        }
        taken.emplace_back(*owner, found->id);
        links.push_back(LinkOfRun(*owner, *found, first, e));
    }
    return links;
}

// Why a transmit file (begun or completed) breaks the rules of its format
// as the program writes it, so that the bank would refuse it; empty when it
// does not. Its totals and sequence are ReadLeftFile's; this is the rest: the
// company identification of the file header and of the batch, the batch's
// originating bank in the batch records and in every trace number (those of
// the settings), the effective entry date (a date), and no addenda record
// (the program writes none).
std::string FormatProblem(const std::string& bytes) {
    std::vector<std::string> records;
    for (std::size_t i = 0; i + kRecordBytes <= bytes.size(); i += kRecordBytes) records.push_back(bytes.substr(i, 94));
    if (records.size() < 2) return {};
    const std::string& fh = records[0];
    const std::string& bh = records[1];
    const auto field = [](const std::string& r, std::size_t first, std::size_t last) {
        return r.substr(first - 1, last - first + 1);
    };
    const auto quoted = [](const std::string& t) {
        std::string trimmed = t;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        return Quoted(trimmed);
    };
    if (field(fh, 2, 3) != "01" || field(fh, 35, 37) != "094" || field(fh, 38, 39) != "10" || field(fh, 40, 40) != "1")
        return "its file header is not one the program writes";
    if (NumberOfModifier(fh[33]) == 0)
        return "its file ID modifier " + quoted(field(fh, 34, 34)) + " is not a letter or digit";
    const std::string company = field(bh, 41, 50);
    if (field(fh, 14, 23) != company)
        return "its file header's company identification " + quoted(field(fh, 14, 23)) + " is not its batch's " +
               quoted(company);
    ACHBlock expected{};
    ACHSUPPORT_BLANKBLOCK(expected);
    ACHSUPPORT_FILLBLOCK(expected, CompanyIdentification(), false, 41, 50);
    const std::string ours(expected.begin() + 40, expected.begin() + 50);
    if (CompanyIdentification().size() > 1 && company != ours)
        return "its company identification " + quoted(company) + " is not that of the company (" + quoted(ours) + ")";
    if (field(bh, 51, 53) != "PPD" || field(bh, 79, 79) != "1" || field(bh, 88, 94) != "0000001")
        return "its batch header is not one the program writes";
    const std::string effective = field(bh, 70, 75);
    const bool dateDigits = AllDigits(effective);
    const int month = dateDigits ? std::stoi(effective.substr(2, 2)) : 0;
    const int day = dateDigits ? std::stoi(effective.substr(4, 2)) : 0;
    if (!dateDigits || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(2000 + std::stoi(effective.substr(0, 2)), month))
        return "its effective entry date " + quoted(effective) + " is not a date";
    const std::string bank = field(bh, 80, 87);
    const std::string settings(OriginDFI().bytes());
    if (!settings.empty() && bank != settings)
        return "its batch's originating bank " + quoted(bank) + " is not that of the Direct Deposit settings (" +
               quoted(settings) + ")";
    for (std::size_t i = 2; i < records.size(); ++i) {
        const std::string& r = records[i];
        if (r[0] == '6') {
            const std::string entry = "entry " + std::to_string(i - 1);
            if (r[78] != '0') return entry + " says an addenda record follows it, but none does";
            if (field(r, 80, 87) != bank)
                return entry + "'s trace number is of the bank " + quoted(field(r, 80, 87)) + ", not the batch's " +
                       quoted(bank);
        } else if (r[0] == '8') {
            if (field(r, 45, 54) != company || field(r, 80, 87) != bank)
                return "its batch control record is not of its batch's company and bank";
        } else if (r[0] != '9') {
            return "record " + std::to_string(i + 1) + " is of no kind the program writes";
        }
    }
    return {};
}

// Why the settings of today cannot complete a file begun with others; empty when they can.
std::string CompletionProblem(const LeftFile& f) {
    if (f.serviceClass != ServiceClass() || f.originDFI != OriginDFI().bytes())
        return "the Direct Deposit settings have changed";
    if (const std::string p = PrefsProblem(ACHSUPPORT_G_ACH_PREFS); !p.empty()) return p;
    return {};
}

// A name beside the file that says it is not to be sent.
// "DO NOT SEND ACH Transmit.txt", "DO NOT SEND ACH 260310A.txt" … (a file
// name holds 31 characters).
std::string SetAsideName(const std::string& name) {
    const std::string prefix = "ACH Transmit File";
    std::string rest = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    const std::string base = "DO NOT SEND ACH " + (rest.empty() ? std::string("Transmit") : rest);
    std::string aside = base + ".txt";
    for (int n = 2; FileExists(aside.c_str()) && n < 10; ++n) aside = base + " " + std::to_string(n) + ".txt";
    return aside;
}

// The paychecks of an unfinished transmit file whose deposit no pay history
// holds (the program stopped while posting them, after their entries were
// written): of each employee and posting date, as many as the file has more
// than the pay history has checks, those whose net pay no check has first.
// A pay history that cannot be read keeps its paychecks.
std::vector<std::size_t> DepositsWithoutCheck(const std::vector<PaycheckLink>& links) {
    std::vector<std::size_t> out;
    std::vector<bool> seen(links.size(), false);
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (seen[i]) continue;
        std::vector<std::size_t> group;
        for (std::size_t j = i; j < links.size(); ++j)
            if (!seen[j] && links[j].postingDate == links[i].postingDate &&
                EqualString(links[j].employee, links[i].employee, false, false)) {
                seen[j] = true;
                group.push_back(j);
            }
        OSErr err = noErr;
        const std::vector<setprintunit::PostedCheck> history =
            setprintunit::ReadPayHistory(links[i].employee, CompanyFolder(), &err);
        if (err != noErr && err != fnfErr) continue;
        std::vector<LongInt> nets;
        for (const setprintunit::PostedCheck& c : history)
            if (c.index.postingDate == links[i].postingDate) nets.push_back(neweditytd::NetPayOfRows(c.rows));
        if (nets.size() >= group.size()) continue;
        std::size_t extra = group.size() - nets.size();
        // Those whose net pay is that of no check first, the later first.
        for (int pass = 0; pass < 2 && extra > 0; ++pass)
            for (auto g = group.rbegin(); g != group.rend() && extra > 0; ++g) {
                if (std::find(out.begin(), out.end(), *g) != out.end()) continue;
                const bool fits = std::find(nets.begin(), nets.end(), links[*g].net) != nets.end();
                if (pass == 0 && fits) continue;
                out.push_back(*g);
                --extra;
            }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Takes the entries of the paychecks `gone` out of the unfinished transmit
// file `name` (bytes): the later entries' sequence numbers and the links
// follow. The change of the file and its links goes through the company's
// journal. What was taken out is told; false when the file could not be
// changed (it is then as it was).
bool TakeOutDepositsWithoutCheck(const std::string& name, const std::string& bytes,
                                 const std::vector<PaycheckLink>& links, const std::vector<std::size_t>& gone) {
    std::vector<std::string> records;
    for (std::size_t i = 0; i + kRecordBytes <= bytes.size(); i += kRecordBytes) records.push_back(bytes.substr(i, kRecordBytes));
    std::vector<bool> drop(records.size(), false);
    for (std::size_t at : gone) {
        const PaycheckLink& l = links[at];
        // Record 0 is the file header, 1 the batch header, entry n is record n + 1.
        const std::size_t from = std::size_t(l.first) + 1, to = from + std::size_t(l.count);
        if (l.first < 1 || l.count < 1 || to > records.size()) return false;
        for (std::size_t i = from; i < to; ++i) {
            if (records[i][0] != '6') return false;
            drop[i] = true;
        }
    }
    std::vector<PaycheckLink> kept;
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (std::find(gone.begin(), gone.end(), i) != gone.end()) continue;
        PaycheckLink l = links[i];
        LongInt before = 0;
        for (std::size_t r = 2; r < std::size_t(l.first) + 1 && r < drop.size(); ++r) before += drop[r] ? 1 : 0;
        l.first -= before;
        kept.push_back(l);
    }
    std::string joined;
    LongInt sequence = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (drop[i]) continue;
        std::string r = records[i];
        if (i >= 2 && r[0] == '6') r.replace(87, 7, Digits(++sequence, 7));
        joined += r;
    }

    platform::FileSnapshot snapshot;
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, CompanyFolder(), Str255(name.c_str()), &spec);
    snapshot.add(spec);
    std::string whyNot;
    if (!postingjournal::Begin(snapshot, "taking deposits without a check out of a Direct Deposit file", name, whyNot))
        return false;
    OSErr err = WriteWhole(name.c_str(), joined);
    if (err == noErr) {
        SaveLinks(name, kept);
        if (!SameLinks(LoadLinks(name), kept)) err = ioErr;
    }
    if (err == noErr) err = snapshot.commitErr();
    if (err != noErr) {
        snapshot.restore();
        LogFailure("Direct deposit: deposits without a check could not be taken out of " + name, err);
        return false;
    }

    std::string which;
    for (std::size_t at : gone) {
        const PaycheckLink& l = links[at];
        Str255 amount, date;
        UTILITIES_DOLLARTOSTRING(l.net, amount, 2);
        DateString(l.postingDate, shortDate, date);
        which += std::string(which.empty() ? "" : ", ") + "$" + amount.utf8() + " to " + l.employee.utf8() +
                 " (check of " + date.utf8() + ")";
        V11LOGGER_ADDTOLOGFILE(Str255(("Took the deposit of the check of " + date.utf8() + " of \"" +
                                       l.employee.utf8() + "\" out of \"" + name + "\": no pay history holds the check")
                                          .c_str()));
    }
    Tell("The Direct Deposit file " + Quoted(name) + " held deposits whose checks are in no pay history (the " +
             "program stopped while posting them): " + which + ".  They were taken out of the file, so that they " +
             "are not paid.",
         true);
    return true;
}

// How a set-aside file came to fail, for the message.
enum class Failing { LeftUnfinished, Waiting, BreaksFormat, Disagrees, AfterRestore, OpenPeriod };

// The amount of deposits as the person reads it: "$1,754.82".
std::string Dollars(int64_t cents) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(cents, text, 2);
    return "$" + text.utf8();
}

// Writes the deposits of the checks into transmit files, as the pay run
// writes them (the employees' accounts of today, each check's own effective
// date); with complete, the last file is completed too. The names of the
// files written, in order; the checks whose deposit could not be written go
// to notWritten.
std::vector<std::string> WriteDepositsFromBooks(const std::vector<PaycheckLink>& checks, bool complete,
                                                std::vector<PaycheckLink>& notWritten) {
    std::vector<std::string> files;
    const bool wasWriting = g_writingFromBooks;
    g_writingFromBooks = true;
    for (const PaycheckLink& c : checks) {
        bool wrote = false;
        NewRecord rec{};
        if (ReadMasterRecord(c.employee, rec)) {
            MasterRecordStandIn standIn(rec);
            ACHSUPPORT_LOADTEMPACHSETTINGS(c.employee);
            if (ACHSUPPORT_ACHEMPLOYEEDDOK()) {
                CurrentRecord()->netAmount = c.net;
                g_entryDate = c.postingDate;
                bool deposit = false;
                wrote = WriteEmployeeEntries(deposit) == WriteOutcome::Written && deposit;
                g_entryDate = 0;
            }
            ACHSUPPORT_RESTORETEMPACHSETTINGS();
        }
        if (!wrote) {
            notWritten.push_back(c);
            continue;
        }
        const std::string name = TransmitFileName();
        if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
    }
    g_writingFromBooks = wasWriting;
    if (complete && PeriodFileOpen()) {
        if (const OSErr err = ACHSUPPORT_ACHWRITEFOOTER(false); err != noErr)
            LogFailure("Direct deposit: a transmit file written from the pay histories could not be completed", err);
        else
            ACHSUPPORT_G_ACH_COMPLETED = true;
    }
    return files;
}

// Sets the transmit file `name` aside (it failed: why), writes the deposits
// of its checks that the pay histories hold into new files and tells the
// person. complete: the new files are completed (else the last stays open,
// as the open period's file). A deposit that another waiting file holds
// already (books) is not written again.
void SetAsideAndRewrite(const std::string& name, const std::string& why, const std::vector<PaycheckLink>& links,
                        Failing failing, bool complete, WaitingFilesCheck& out, DepositBooks& books) {
    RepairComing();
    const std::string aside = SetAsideName(name);
    KeepMarkedBytes(name.c_str());
    const OSErr renamed = HRename(kVolumeRefNum, CompanyFolder(), Str255(name.c_str()), Str255(aside.c_str()));
    if (renamed != noErr) LogFailure("Direct deposit: the transmit file " + name + " could not be set aside: " + why, renamed);
    if (renamed == noErr) {
        out.setAside.push_back(aside);
        V11LOGGER_ADDTOLOGFILE(Str255(("Set the Direct Deposit file \"" + name + "\" aside as \"" + aside +
                                       "\" so that it is not sent: " + why)
                                          .c_str()));
    }
    // Its deposits whose checks the pay histories hold go into a new file;
    // the others are not paid (their checks are not in the books).
    // (A deposit is written again exactly as its check of the books; one
    // that no check of a readable pay history is, is not.)
    std::vector<PaycheckLink> held;
    std::vector<std::size_t> gone = DepositsWithoutCheck(links);
    std::vector<std::pair<PaycheckLink, std::string>> elsewhere;
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (std::find(gone.begin(), gone.end(), i) != gone.end()) continue;
        std::string other;
        bool unreadable = false;
        if (const std::optional<DepositBooks::Check> c = books.checkOf(links[i], &other, &unreadable)) {
            held.push_back(links[i]);
            books.claim(links[i].employee, c->id, name);  // (until written again)
        } else if (!other.empty()) {
            elsewhere.emplace_back(links[i], other);
        } else if (unreadable) {
            held.push_back(links[i]);
        } else {
            gone.push_back(i);
        }
    }
    std::sort(gone.begin(), gone.end());
    for (std::size_t g : gone) out.withoutCheck.push_back({name, links[g]});
    std::vector<PaycheckLink> notWritten;
    std::vector<std::string> written;
    // (Were the file not renamed, its deposits could be sent twice.)
    if (renamed == noErr && !held.empty()) written = WriteDepositsFromBooks(held, complete, notWritten);
    for (const std::string& w : written) out.written.push_back(w);
    // The deposits written again are those files' in the books.
    if (!written.empty()) books.moveClaims(name, written.back());

    std::string text;
    switch (failing) {
    case Failing::LeftUnfinished:
        text = "The Direct Deposit file " + Quoted(name) + " was left unfinished and cannot be completed: ";
        break;
    case Failing::Waiting: text = "The Direct Deposit file " + Quoted(name) + " is damaged: "; break;
    case Failing::BreaksFormat:
        text = "The Direct Deposit file " + Quoted(name) + " would be refused by the bank: ";
        break;
    case Failing::Disagrees:
        text = "The Direct Deposit file " + Quoted(name) + " does not agree with the pay histories: ";
        break;
    case Failing::AfterRestore:
        text = "The Direct Deposit file " + Quoted(name) + " does not agree with the restored pay histories: ";
        break;
    case Failing::OpenPeriod:
        text = "Your Direct Deposit file (" + Quoted(name) + ") was changed since its deposits were written, so it " +
               "could not be completed: ";
        break;
    }
    text += why + ".  ";
    text += renamed == noErr ? "It is now " + Quoted(aside) + " so that it is not sent.  " : "Do not send it to your bank.  ";
    // (A message holds 255 characters: what became of its deposits may follow in a second one.)
    const std::string named = text;
    text.clear();
    if (written.empty() && notWritten.empty() && held.empty() && elsewhere.empty() &&
        failing == Failing::LeftUnfinished) {
        // Nothing to write again from its list: the person may make the late
        // file. A start asks it only after the login, of a login that may
        // make it; the start itself says what it did.
        if (g_gathered) {
            const std::string offer = "A login with full access can make a late Direct Deposit file of its checks.";
            Tell(Utf8ToMacRoman(named + offer).size() <= 255 ? named + offer : named, true);
            g_lateFileQuestion = "The Direct Deposit file " + Quoted(name) + " was left unfinished and could not be " +
                                 "completed" + (renamed == noErr ? "; it is now " + Quoted(aside) : std::string()) +
                                 ".  Make a late Direct Deposit file now?";
            return;
        }
        const std::string question = named + "Make a late Direct Deposit file now?";
        ParamText(Str255(question.c_str()), Str255(), Str255(), Str255());
        if (CautionAlert(kQuestionAlert, nullptr) == 1) ACHSUPPORT_CREATEACHAFTERTHEFACT();
        return;
    }
    if (!written.empty()) {
        int64_t total = 0;
        for (const PaycheckLink& l : held) total += l.net;
        for (const PaycheckLink& l : notWritten) total -= l.net;
        const std::size_t n = held.size() - notWritten.size();
        std::string files;
        for (const std::string& w : written) files += (files.empty() ? "" : ", ") + Quoted(w);
        text += "Its " + std::to_string(n) + (n == 1 ? " deposit" : " deposits") + " of checks in the pay histories (" +
                Dollars(total) + ") " + (n == 1 ? "is" : "are") + " now in " + files + ".  ";
    }
    if (!notWritten.empty()) {
        int64_t total = 0;
        for (const PaycheckLink& l : notWritten) total += l.net;
        text += std::to_string(notWritten.size()) + " of its deposits (" + Dollars(total) + ") " +
                (notWritten.size() == 1 ? "was" : "were") +
                " not written again: make them with the late Direct Deposit file.  ";
    }
    if (!elsewhere.empty()) {
        int64_t total = 0;
        for (const auto& [l, other] : elsewhere) total += l.net;
        text += std::to_string(elsewhere.size()) + " of its deposits (" + Dollars(total) + ") " +
                (elsewhere.size() == 1 ? "is" : "are") + " in " + Quoted(elsewhere.front().second) +
                " and " + (elsewhere.size() == 1 ? "was" : "were") + " not written again.  ";
    }
    if (!gone.empty() && !held.empty() && failing != Failing::AfterRestore) {
        int64_t total = 0;
        for (std::size_t g : gone) total += links[g].net;
        text += std::to_string(gone.size()) + " of its deposits (" + Dollars(total) + ") " +
                (gone.size() == 1 ? "is of a check in no pay history and was" : "are of checks in no pay history and were") +
                " left out.";
    }
    for (const PaycheckLink& l : notWritten) {
        Str255 date;
        DateString(l.postingDate, shortDate, date);
        V11LOGGER_ADDTOLOGFILE(Str255(("The deposit of the check of " + date.utf8() + " of \"" + l.employee.utf8() +
                                       "\" (" + Dollars(l.net) + ") could not be written again after \"" + name +
                                       "\" was set aside")
                                          .c_str()));
    }
    const auto trimmed = [](std::string t) {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    if (Str255((named + text).c_str()).size() + 1 < 255 || text.empty()) {
        Tell(trimmed(named + text), true);
    } else {
        Tell(trimmed(named), true);
        Tell(trimmed(text), false);
    }
}

}  // namespace

namespace {
// Whether a transmit file has a name the program gives: "ACH Transmit
// File.txt" or "ACH Transmit File YYMMDDX.txt" (not a copy of one).
bool OwnTransmitFileName(const std::string& name) {
    if (name == kACHTransmitFileName) return true;
    const std::string prefix = "ACH Transmit File ";
    if (name.size() != prefix.size() + 7 + 4 || name.compare(0, prefix.size(), prefix) != 0) return false;
    return AllDigits(name.substr(prefix.size(), 6)) && name.compare(name.size() - 4, 4, ".txt") == 0;
}
}  // namespace

namespace {

// Shows what the check of the waiting files had to say: up to two messages
// as they are (a start's script answers two), more in one message that says
// what was done; each of them goes to the Payroll Log.
void ShowGathered(const std::vector<GatheredMessage>& gathered, const WaitingFilesCheck& out) {
    if (gathered.size() <= 2) {
        for (const GatheredMessage& m : gathered) Tell(m.text, m.stop);
        return;
    }
    bool stop = false;
    for (const GatheredMessage& m : gathered) {
        stop = stop || m.stop;
        V11LOGGER_ADDTOLOGFILE(Str255(m.text.c_str()));
    }
    const auto names = [](const std::vector<std::string>& list) {
        std::string text;
        for (const std::string& n : list) text += (text.empty() ? "" : ", ") + Quoted(n);
        return text;
    };
    // The files by name as far as the message holds them, else counted.
    const auto build = [&](bool asideNamed, bool writtenNamed) {
        std::string text = "The Direct Deposit files were checked against the pay histories.";
        if (!out.setAside.empty())
            text += "  Set aside, not to be sent: " +
                    (asideNamed ? names(out.setAside) : std::to_string(out.setAside.size()) + " files") + ".";
        if (!out.written.empty())
            text += "  Their deposits are now in " +
                    (writtenNamed ? names(out.written)
                                  : std::to_string(out.written.size()) +
                                        (out.written.size() == 1 ? " new file" : " new files")) +
                    ".";
        return text + "  The Payroll Log has all " + std::to_string(gathered.size()) + " messages.";
    };
    std::string text = build(true, true);
    if (Utf8ToMacRoman(text).size() > 255) text = build(true, false);
    if (Utf8ToMacRoman(text).size() > 255) text = build(false, true);
    if (Utf8ToMacRoman(text).size() > 255) text = build(false, false);
    Tell(text, stop);
}

}  // namespace

WaitingFilesCheck CheckWaitingTransmitFiles(bool afterRestore) {
    // Before the start-up's login nothing is set aside or written: the check
    // is made again once it has signed in.
    if (GLOBALVARIABLES_MENDSHELDFORLOGIN) return {};
    std::vector<GatheredMessage> gathered;
    std::vector<GatheredMessage>* const outer = g_gathered;
    g_gathered = &gathered;
    const WaitingFilesCheck out = CheckEachWaitingFile(afterRestore);
    g_gathered = outer;
    ShowGathered(gathered, out);
    // After a restore the person is signed in already.
    if (afterRestore) AskLateFileQuestion(true);
    return out;
}

void AskLateFileQuestion(bool allowed) {
    const std::string question = g_lateFileQuestion;
    g_lateFileQuestion.clear();
    if (question.empty() || !allowed || CompanyFolder() == 0) return;
    ParamText(Str255(question.c_str()), Str255(), Str255(), Str255());
    if (CautionAlert(kQuestionAlert, nullptr) == 1) ACHSUPPORT_CREATEACHAFTERTHEFACT();
}

namespace {
WaitingFilesCheck CheckEachWaitingFile(bool afterRestore) {
    WaitingFilesRepair repair;
    WaitingFilesRepair* const outer = g_repair;
    // (A repair inside another one, or inside a change that keeps the
    // company's journal, is part of it.)
    if (!outer) g_repair = &repair;
    const PeriodState before = SaveState();
    WaitingFilesCheck out;
    try {
        out = RepairEachWaitingFile(afterRestore);
    } catch (...) {
        // A stop while it was under way: the snapshot puts the files back.
        g_repair = outer;
        throw;
    }
    g_repair = outer;
    if (!repair.journaled || repair.snapshot.commit()) return out;
    // Its end could not be made durable: it is undone now (else at the next
    // start), and the next start makes it again.
    const OSErr back = repair.snapshot.restore();
    RestoreState(before);
    LogFailure("Direct deposit: the repair of the waiting files could not be completed and was undone", back);
    Tell("The Direct Deposit files could not be repaired: the disk could not be written.  They are as they were, "
         "and are checked again at the next start; do not send them before then.",
         true);
    return WaitingFilesCheck{};
}

WaitingFilesCheck RepairEachWaitingFile(bool afterRestore) {
    WaitingFilesCheck out;
    if (CompanyFolder() == 0) return out;
    // The deposits of the books that files set aside held with another amount.
    std::vector<HeldDeposit> changedDeposits;
    // Deposits a list named that was not its file's own (its list made again
    // from its entries), which the file does not hold.
    std::vector<HeldDeposit> droppedDeposits;
    // The waiting files are compared with the books together: a deposit of
    // the books stands in one of them at most. The open period's file holds
    // its deposits first, then the files named as the program names them
    // (a copy of one comes after it).
    DepositBooks books;
    if (PeriodFileOpen())
        for (const PaycheckLink& l : g_links)
            if (const std::optional<DepositBooks::Check> c = books.checkOf(l)) books.claim(l.employee, c->id, TransmitFileName());
    std::vector<std::string> names = TransmitFilesInFolder();
    // The earlier batches first: of two files that claim one deposit, the
    // one paid earlier is the deposit's (a file is never dated before it).
    std::vector<std::pair<std::string, std::string>> dated;  // (effective date, name)
    for (const std::string& name : names) {
        const std::optional<std::string> bytes = ReadWhole(name.c_str());
        dated.emplace_back(bytes && bytes->size() >= 2 * kRecordBytes ? bytes->substr(kRecordBytes + 69, 6) : "", name);
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    names.clear();
    for (const auto& [effective, name] : dated) names.push_back(name);
    std::stable_partition(names.begin(), names.end(), OwnTransmitFileName);
    for (const std::string& name : names) {
        // The open period's file is checked before each deposit and at its end.
        if (PeriodFileOpen() && EqualString(Str255(name.c_str()), Str255(TransmitFileName().c_str()), false, false))
            continue;
        // A file written from the pay histories just now is sound.
        if (std::find(out.written.begin(), out.written.end(), name) != out.written.end()) continue;
        std::string read;
        if (const OSErr err = carbonsupport::ReadWholeDataFork(CompanyFolder(), Str255(name.c_str()), read);
            err != noErr) {
            // A file that cannot be read is never left to be sent unchecked:
            // it is set aside and named, and the deposits its list names are
            // written again from the books.
            SetAsideAndRewrite(name, "it cannot be read (error " + DecimalText(err) + ")", LoadLinks(name),
                               Failing::Waiting, true, out, books);
            continue;
        }
        std::optional<std::string> bytes = read;
        // A companion that cannot be read (cut short, emptied, garbage, a
        // folder at its name) holds no list of checks that can be trusted,
        // and none can be kept in it: the file is compared with the books by
        // its entries and made again from them.
        const bool companionDamaged = CompanionDamaged(name);
        std::vector<PaycheckLink> links = companionDamaged ? std::vector<PaycheckLink>{} : LoadLinks(name);
        // Never completed with a deposit that no pay history holds.
        std::string cannotTakeOut;
        if (ReadLeftFile(*bytes).kind == LeftFile::Unfinished) {
            const std::vector<std::size_t> gone = DepositsWithoutCheck(links);
            if (!gone.empty()) {
                RepairComing();
                if (TakeOutDepositsWithoutCheck(name, *bytes, links, gone)) {
                    bytes = ReadWhole(name.c_str());
                    if (!bytes) continue;
                    links = LoadLinks(name);
                } else {
                    cannotTakeOut = "it holds deposits whose checks are in no pay history, and they could not be "
                                    "taken out";
                }
            }
        }
        const LeftFile left = ReadLeftFile(*bytes);
        // A file whose list of checks is gone (its companion deleted) is
        // compared with the books by its entries: employee, account, amount.
        std::string listLost;
        std::vector<PaycheckLink> changedRuns;
        if (links.empty() && !left.entries.empty() &&
            (left.kind == LeftFile::Complete || left.kind == LeftFile::Unfinished)) {
            links = LinksFromEntries(left, books, listLost, &changedRuns);
            if (!listLost.empty()) listLost = "it lost its list of checks, and " + listLost;
        }
        if (left.kind == LeftFile::Empty && links.empty()) {
            // Begun, but no deposit reached it: nothing to send.
            RepairComing();
            if (const OSErr err = DeleteFile(name.c_str()); err != noErr)
                LogFailure("Direct deposit: an empty transmit file could not be deleted", err);
            else
                V11LOGGER_ADDTOLOGFILE(Str255(("Deleted the empty Direct Deposit file \"" + name + "\"").c_str()));
            continue;
        }
        const bool unfinished = !left.controlled && !bytes->empty();
        // (A file that cannot be completed is named for that first.)
        const std::string cannotComplete = left.kind == LeftFile::Unfinished ? CompletionProblem(left) : "";
        const std::string breaksFormat = left.kind == LeftFile::Damaged ? std::string() : FormatProblem(*bytes);
        const bool listChecked = cannotTakeOut.empty() && left.kind != LeftFile::Damaged && cannotComplete.empty() &&
                                 breaksFormat.empty() && listLost.empty();
        std::string why = !cannotTakeOut.empty()           ? cannotTakeOut
                          : left.kind == LeftFile::Damaged ? left.why
                          : !cannotComplete.empty()        ? cannotComplete
                          : !breaksFormat.empty()          ? breaksFormat
                          : !listLost.empty()              ? listLost
                                                           : LinksProblem(left, links);
        bool disagrees = why == listLost && !listLost.empty();
        // Its list does not fit its entries (another file's list copied
        // onto it): its entries may still be its own deposits (below).
        bool listNotItsOwn = listChecked && !why.empty();
        if (why.empty() && left.kind == LeftFile::Complete) {
            // Every deposit it holds is of a check of the pay histories.
            const std::vector<std::size_t> gone = DepositsWithoutCheck(links);
            if (!gone.empty()) {
                int64_t total = 0;
                for (std::size_t g : gone) total += links[g].net;
                why = "it holds " + std::to_string(gone.size()) + (gone.size() == 1 ? " deposit" : " deposits") +
                      " (" + Dollars(total) + ") of checks that are in no pay history";
            }
        }
        // Each deposit exactly that of its check, in no other waiting file.
        if (why.empty()) {
            why = BooksProblem(name, left, links, books);
            disagrees = !why.empty();
            listNotItsOwn = disagrees && listLost.empty();
        }
        // A list that names deposits of other checks, or that does not
        // fit the entries (another file's list copied onto it): when its
        // entries are exactly deposits of the books that no other file
        // holds, the file is sound and its list is made again from them.
        if (listNotItsOwn && !left.entries.empty() &&
            (left.kind == LeftFile::Complete || left.kind == LeftFile::Unfinished)) {
            std::string entriesWhy;
            const std::vector<PaycheckLink> fromEntries = LinksFromEntries(left, books, entriesWhy);
            if (entriesWhy.empty() && !fromEntries.empty() && BooksProblem(name, left, fromEntries, books).empty()) {
                V11LOGGER_ADDTOLOGFILE(Str255(("The list of checks of the Direct Deposit file \"" + name +
                                               "\" did not agree with the pay histories (" + why + ")")
                                                  .c_str()));
                // The checks its list named that its entries do not hold:
                // written again at the end unless another file holds them.
                for (const PaycheckLink& l : links)
                    if (!std::any_of(fromEntries.begin(), fromEntries.end(), [&](const PaycheckLink& e) {
                            return e.postingDate == l.postingDate && e.net == l.net &&
                                   EqualString(e.employee, l.employee, false, false);
                        }))
                        droppedDeposits.push_back({name, l});
                links = fromEntries;
                why.clear();
                disagrees = false;
                RepairComing();
                SaveLinks(name, links);
                if (!SameLinks(LoadLinks(name), links))
                    why = "its list of checks did not agree with its entries, and could not be made again";
                else
                    Tell("The Direct Deposit file " + Quoted(name) + " had a list of checks that is not its " +
                             "own.  Its entries are exactly deposits of the pay histories that no other file " +
                             "holds, so its list was made again from them.",
                         false);
            }
        }
        if (why.empty() && !links.empty() && companionDamaged) {
            why = "its companion (the list of the checks whose deposits it holds) is damaged";
        } else if (why.empty() && !links.empty() && LoadLinks(name).empty()) {
            // Its list is made again from the books; said only once it is kept.
            RepairComing();
            SaveLinks(name, links);
            if (!SameLinks(LoadLinks(name), links)) {
                why = "it lost its list of checks, and the list could not be kept with it again";
            } else {
                int64_t total = 0;
                for (const PaycheckLink& l : links) total += l.net;
                V11LOGGER_ADDTOLOGFILE(Str255(("Made the list of checks of the Direct Deposit file \"" + name +
                                               "\" again from its entries and the pay histories")
                                                  .c_str()));
                Tell("The Direct Deposit file " + Quoted(name) + " had lost its list of the checks whose deposits " +
                         "it holds.  Its " + std::to_string(links.size()) +
                         (links.size() == 1 ? " deposit (" : " deposits (") + Dollars(total) + ") " +
                         (links.size() == 1 ? "is exactly that of a direct deposit"
                                            : "are exactly those of direct deposits") +
                         " of the pay histories, so the list was made again from them.",
                     false);
            }
        }
        if (why.empty() && left.kind == LeftFile::Complete) continue;
        if (why.empty() && left.kind == LeftFile::Unfinished) {
            // Completed from its own entries: the totals and hash are those of the file.
            const PeriodState kept = SaveState();
            PeriodState st = left.state;
            st.name = name;
            st.links = links;
            RestoreState(st);
            RepairComing();
            const OSErr err = ACHSUPPORT_ACHWRITEFOOTER(false);
            RestoreState(kept);
            if (err == noErr) {
                V11LOGGER_ADDTOLOGFILE(
                    Str255(("Completed the unfinished Direct Deposit file \"" + name + "\"").c_str()));
                Tell("The Direct Deposit file " + Quoted(name) + " was left unfinished when the program stopped.  It " +
                         "is now completed with its " + std::to_string(left.state.count) + " entries (" +
                         Dollars(left.state.amount) + ") in the " + Quoted(kFolderName) +
                         " folder: check it against the pay history before you send it.",
                     false);
                continue;
            }
            why = "it could not be written (error " + DecimalText(err) + ")";
        }
        const Failing failing = unfinished            ? Failing::LeftUnfinished
                                : why == breaksFormat ? Failing::BreaksFormat
                                : afterRestore        ? Failing::AfterRestore
                                : disagrees           ? Failing::Disagrees
                                                      : Failing::Waiting;
        // (Deposits it was taken to hold are no longer held by it.)
        books.moveClaims(name, std::string());
        SetAsideAndRewrite(name, why, links, failing, true, out, books);
        for (const PaycheckLink& l : changedRuns) changedDeposits.push_back({name, l});
    }
    // From the books toward the files: a deposit of the books that a file set
    // aside held with another amount, or that a list not its file's own
    // named, and that no sendable file holds after all the files were
    // checked, is written again as booked.
    const auto writeAgain = [&](const std::vector<HeldDeposit>& deposits, const std::string& how) {
        std::vector<PaycheckLink> missing;
        std::vector<std::string> from;
        for (const HeldDeposit& d : deposits) {
            if (const std::optional<DepositBooks::Check> c = books.checkOf(d.check)) {
                books.claim(d.check.employee, c->id, d.file);
                missing.push_back(d.check);
                if (std::find(from.begin(), from.end(), d.file) == from.end()) from.push_back(d.file);
            }
        }
        if (missing.empty()) return;
        std::vector<PaycheckLink> notWritten;
        RepairComing();
        const std::vector<std::string> written = WriteDepositsFromBooks(missing, true, notWritten);
        for (const std::string& w : written) out.written.push_back(w);
        for (const std::string& f : from) books.moveClaims(f, written.empty() ? std::string() : written.back());
        std::string which, files, sources;
        int64_t total = 0;
        for (const PaycheckLink& l : missing) {
            if (std::any_of(notWritten.begin(), notWritten.end(), [&](const PaycheckLink& n) {
                    return n.postingDate == l.postingDate && EqualString(n.employee, l.employee, false, false);
                }))
                continue;
            Str255 date;
            DateString(l.postingDate, shortDate, date);
            which += (which.empty() ? "" : ", ") + l.employee.utf8() + " of " + date.utf8();
            total += l.net;
        }
        for (const std::string& w : written) files += (files.empty() ? "" : ", ") + Quoted(w);
        for (const std::string& f : from) sources += (sources.empty() ? "" : ", ") + Quoted(f);
        if (!written.empty())
            Tell("The booked deposits of " + which + " (" + Dollars(total) + "), which " + sources + " " + how +
                     ", are now in " + files + ", as the pay histories hold them.",
                 false);
        if (!notWritten.empty())
            Tell(std::to_string(notWritten.size()) + " booked deposits that " + sources + " " + how +
                     " could not be written again: make them with the late Direct Deposit file.",
                 true);
    };
    writeAgain(changedDeposits, "held with another amount");
    writeAgain(droppedDeposits, "named in its list of checks though its entries are other deposits");
    return out;
}

}  // namespace

namespace {
// The open period's transmit file as it was last read whole, or as the
// program's own appends have made it since, with the stamp of its data fork
// then: while the stamp is unchanged the file is not read again before each
// deposit (the checks of a pass then cost what they add, not what the file
// holds). A change by anything else (another copy, a restore, a person)
// changes the stamp, and the file is read again.
struct SeenOpenFile {
    bool valid = false;
    std::string name;
    platform::ForkStamp stamp;
    std::string problem;  // why it cannot be the open file, whatever the totals; empty when none
    PeriodState totals;   // its entries' totals (count, amount, hash)
};
SeenOpenFile g_seenOpenFile;
void ForgetSeenOpenFile() { g_seenOpenFile = SeenOpenFile{}; }
const GlobalReset kResetSeenOpenFile(&ForgetSeenOpenFile);

bool StampOfFile(const std::string& name, platform::ForkStamp& stamp) {
    FSSpec spec{};
    return CompanyFolder() != 0 && FSMakeFSSpec(kVolumeRefNum, CompanyFolder(), Str255(name.c_str()), &spec) == noErr &&
           platform::StampDataFork(spec, stamp);
}

bool SameTotals(const PeriodState& a, const PeriodState& b) {
    return a.count == b.count && a.amount == b.amount && std::max<int64_t>(a.hash, 0) == std::max<int64_t>(b.hash, 0);
}

// The running totals of the open period (without its list of paychecks).
PeriodState RunningTotals() {
    PeriodState totals;
    totals.hash = ACHSUPPORT_G_ACH_MASTERHASH;
    totals.amount = ACHSUPPORT_G_ACH_MASTERAMOUNT;
    totals.count = ACHSUPPORT_G_ACH_MASTERCOUNT;
    return totals;
}

// The open file as it stands: from what was seen of it while its stamp is unchanged.
SeenOpenFile SeeOpenFile(const std::string& name) {
    platform::ForkStamp stamp;
    const bool stamped = StampOfFile(name, stamp);
    if (stamped && g_seenOpenFile.valid && g_seenOpenFile.name == name && g_seenOpenFile.stamp == stamp)
        return g_seenOpenFile;
    SeenOpenFile seen;
    seen.name = name;
    const std::optional<std::string> bytes = ReadWhole(name.c_str());
    if (!bytes) {
        seen.problem = "it can no longer be read";
    } else if (bytes->empty()) {
        seen.problem = "it is empty";
    } else {
        const LeftFile f = ReadLeftFile(*bytes);
        if (f.kind == LeftFile::Damaged)
            seen.problem = f.why;
        else if (f.controlled)
            seen.problem = "it was completed by something else";
        seen.totals = f.state;
    }
    // Kept only when the file did not change while it was read.
    platform::ForkStamp after;
    seen.valid = stamped && StampOfFile(name, after) && after == stamp;
    seen.stamp = stamp;
    g_seenOpenFile = seen.valid ? seen : SeenOpenFile{};
    return seen;
}
}  // namespace

std::string OpenFileProblem() {
    const SeenOpenFile seen = SeeOpenFile(TransmitFileName());
    if (!seen.problem.empty()) return seen.problem;
    if (!SameTotals(seen.totals, RunningTotals())) return "it no longer holds the entries written into it";
    return {};
}

void OpenFileAppended(const std::string& name, const PeriodState& before, std::size_t records) {
    SeenOpenFile& seen = g_seenOpenFile;
    platform::ForkStamp now;
    // What was seen of the file holds for it now only when the file was as
    // its totals said just before (its stamp was checked then) and grew by
    // exactly the records appended. (Outside a journaled change the file
    // layer appends to a copy that takes the file's place: a new inode.)
    if (!seen.valid || seen.name != name || !seen.problem.empty() || !SameTotals(seen.totals, before) ||
        !StampOfFile(name, now) || now.device != seen.stamp.device ||
        now.size != seen.stamp.size + uint64_t(records) * uint64_t(kRecordBytes)) {
        ForgetSeenOpenFile();
        return;
    }
    seen.stamp = now;
    seen.totals = RunningTotals();
}

void ReplaceDamagedOpenFile(const std::string& why) {
    const std::string name = TransmitFileName();
    const std::vector<PaycheckLink> links = g_links;
    // The period begins its file again, from the deposits of the books.
    RestoreState(PeriodState{});
    WaitingFilesCheck out;
    DepositBooks books;
    SetAsideAndRewrite(name, why, links, Failing::OpenPeriod, false, out, books);
}

namespace {
// The transmit files of the folder that are whole and completed (ready), or
// not (a file the program stopped before completing, or cannot read).
std::vector<std::string> TransmitFilesThatAre(bool ready) {
    std::vector<std::string> names;
    for (const std::string& name : TransmitFilesInFolder()) {
        const std::optional<std::string> bytes = ReadWhole(name.c_str());
        const bool complete = bytes && ReadLeftFile(*bytes).kind == LeftFile::Complete;
        if (complete == ready) names.push_back(name);
    }
    return names;
}
}  // namespace

std::vector<std::string> WaitingTransmitFilePaths() { return PathsOf(TransmitFilesThatAre(true)); }
std::vector<std::string> UnfinishedTransmitFilePaths() { return PathsOf(TransmitFilesThatAre(false)); }

std::vector<HeldDeposit> DepositsOfWaitingFiles() {
    std::vector<HeldDeposit> out;
    for (const std::string& name : TransmitFilesInFolder())
        for (const PaycheckLink& link : LoadLinks(name)) out.push_back({name, link});
    return out;
}

std::vector<std::string> SetAsideTransmitFilePaths() { return PathsOf(TextFilesNamed("DO NOT SEND ACH ")); }

LongWord DepositEffectiveDate(LongWord checkDate) {
    const LongWord own = ACHSUPPORT_ACHNEXTVALIDDAY(checkDate);
    return own / kSecondsPerDay < g_defaultEffective / kSecondsPerDay ? g_defaultEffective : own;
}

std::vector<std::string> DepositFilesOfThePeriod() {
    std::vector<std::string> names{TransmitFileName(), kACHFileIDsName, kACHPrefsFileName};
    if (names.front() != kACHTransmitFileName) names.emplace_back(kACHTransmitFileName);
    // A deposit of another effective date begins a file of its own.
    if (const std::string next = NextTransmitFileName();
        !next.empty() && std::find(names.begin(), names.end(), next) == names.end())
        names.push_back(next);
    return names;
}

}  // namespace achsupport

#include "payrun/PostingCrossCheck.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewEditYTD.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace postingcrosscheck {
namespace {

// A posting as the files name it: its check number and posting date.
struct Posting {
    LongInt number = 0;
    LongWord date = 0;
    bool operator==(const Posting&) const = default;
};

struct Employee {
    Str255 file;  // the employee file's name
    Str255 name;  // the name in his record: the payee and description of his entries
    std::vector<setprintunit::PostedCheck> history;
};

// A paycheck's entry that counts (not voided; cleared or not).
bool IsPaycheckEntry(const V9Register& e) {
    const LongInt flags = e.flags & ~(LongInt(1) << kRegFlagCleared);
    return flags == kPaperPaycheckFlags || flags == kDirectDepositPaycheckFlags;
}

bool SameName(const Str255& a, const Str255& b) { return EqualString(a, b, false, false); }

// The employees of the folder with their names and pay histories; one whose
// record cannot be read is left out (he is named at start already).
std::vector<Employee> EmployeesOf(LongInt folder) {
    std::vector<Employee> employees;
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, index, Str255(), &info) != noErr) break;
        if (info.isFolder) continue;
        Employee e;
        e.file = Str255(info.name);
        // An employee file, or one whose type went with its companion but
        // whose pay history lies beside it.
        if (info.finderInfo.fdType != kEmployeeFileType) {
            CatInfo history;
            if (info.finderInfo.fdType != 0 ||
                GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, 0, DISKUTILS_RECSNAME(e.file), &history) != noErr)
                continue;
        }
        NewRecord rec{};
        SmallInt ref = 0;
        if (HOpenDF(CARBONSUPPORT_ORIGINALVOLUME, folder, e.file, fsRdPerm, &ref) != noErr) continue;
        LongInt count = LongInt(sizeof rec);
        const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "NewRecord");
        FSClose(ref);
        if (err != noErr || count != LongInt(sizeof rec)) continue;
        e.name = Str255(rec.name);
        e.history = setprintunit::ReadPayHistory(e.file, folder);
        employees.push_back(std::move(e));
    }
    return employees;
}

std::string Quote(const Str255& s) { return "\"" + s.utf8() + "\""; }

std::string Join(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
        text += parts[i];
    }
    return text;
}

// The files that hold a check, or lack it, as a message names them.
struct Parts {
    std::vector<std::string> files;
    std::vector<std::string> liabilities;  // register names, quoted
    bool empty() const { return files.empty() && liabilities.empty(); }
    std::string text() const {
        std::vector<std::string> all = files;
        if (!liabilities.empty())
            all.push_back((liabilities.size() == 1 ? "the liability register " : "the liability registers ") +
                          Join(liabilities));
        return Join(all);
    }
};

}  // namespace

std::vector<std::string> Disagreements() {
    std::vector<std::string> found;
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    if (folder == 0) return found;

    // The check register (when it can be read) and the liability registers.
    const Str255 registerName = newutils::CurrentRegisterName();
    std::optional<std::vector<V9Register>> entries;
    if (!registerName.empty() && newutils::RegistersFolder() != 0) {
        SmallInt ref = 0;
        if (HOpenDF(CARBONSUPPORT_ORIGINALVOLUME, newutils::RegistersFolder(), registerName, fsRdPerm, &ref) == noErr) {
            std::vector<V9Register> read;
            bool damaged = false;
            if (newutils::ReadEntries(ref, read, damaged) == noErr) entries = std::move(read);
            FSClose(ref);
        }
    }
    struct Liability {
        RegisterConfig config;
        std::vector<LiabilityRegister> rows;
    };
    std::vector<Liability> liabilities;
    LIABILITYREGS_DOWNLOADLIABREGS();
    for (RegisterConfigHndl node = GLOBALVARIABLES_FIRSTLIABREGISTER; node; node = (**node).next) {
        OSErr err = noErr;
        Liability l{(**node).rec, liabilityregs::RowsOf(Str255((**node).rec.name), &err)};
        if (err == noErr) liabilities.push_back(std::move(l));
    }

    const std::vector<Employee> employees = EmployeesOf(folder);
    for (const Employee& e : employees) {
        // The last posting each file holds of him.
        std::vector<Posting> candidates;
        auto add = [&](Posting p) {
            for (const Posting& c : candidates)
                if (c == p) return;
            candidates.push_back(p);
        };
        if (!e.history.empty()) add({e.history.back().index.checkNumber, e.history.back().index.postingDate});
        if (entries) {
            const V9Register* last = nullptr;
            for (const V9Register& r : *entries)
                if (IsPaycheckEntry(r) && SameName(Str255(r.payee), e.name) && (!last || r.date >= last->date)) last = &r;
            if (last) add({last->number, last->date});
        }
        for (const Liability& l : liabilities) {
            const LiabilityRegister* last = nullptr;
            for (const LiabilityRegister& r : l.rows)
                if ((r.flags & 1) == 0 && SameName(Str255(r.description), e.name) && (!last || r.date >= last->date))
                    last = &r;
            if (last) add({last->number, last->date});
        }

        for (const Posting& p : candidates) {
            Parts have, lack;
            // The pay history.
            const setprintunit::PostedCheck* check = nullptr;
            for (const setprintunit::PostedCheck& c : e.history)
                if (c.index.checkNumber == p.number && c.index.postingDate == p.date) check = &c;
            (check ? have : lack).files.push_back("the pay history");
            // The check's entries carry the name he had when it was posted.
            const neweditytd::PaycheckOwner owner(e.file, folder, p.number, p.date, e.name,
                                                  check ? check->rows : std::vector<YTDRecord>{});
            // The check register.
            std::optional<LongInt> net;
            if (check) net = neweditytd::NetPayOfRows(check->rows);
            if (entries) {
                bool in = false;
                for (const V9Register& r : *entries)
                    if (r.number == p.number && r.date == p.date && IsPaycheckEntry(r) && owner.OwnsEntry(r)) {
                        in = true;
                        if (!net) net = r.amount;
                    }
                (in ? have : lack).files.push_back("the check register " + Quote(registerName));
            }
            // The liability registers: each holding rows of it, and each that
            // should by the lines of the check in the pay history.
            for (const Liability& l : liabilities) {
                bool in = false;
                neweditytd::PaycheckOwner::RowsOfRegister ofCheck = owner.RowsOf(l.config.kind, l.config.item);
                for (const LiabilityRegister& r : l.rows)
                    if (ofCheck(r)) in = true;
                bool due = false;
                if (check)
                    for (const YTDRecord& row : check->rows)
                        if (row.amount != 0 && row.kind == l.config.kind && row.item == l.config.item) due = true;
                if (in)
                    have.liabilities.push_back(Quote(Str255(l.config.name)));
                else if (due)
                    lack.liabilities.push_back(Quote(Str255(l.config.name)));
            }
            // A direct deposit's entry in the transmit files of the company folder.
            if (p.number == kDirectDepositCheckNumber && net) {
                const achsupport::DepositPlace place = achsupport::FindPaycheckDeposit(e.file, p.date, *net);
                if (place.kind != achsupport::DepositPlace::Nowhere)
                    have.files.push_back("the transmit file " + Quote(Str255(place.file.c_str())));
                else if (!achsupport::TransmitFilesInFolder().empty())
                    lack.files.push_back("the transmit files");
            }
            if (have.empty() || lack.empty()) continue;
            const std::string what = p.number == kDirectDepositCheckNumber ? std::string("The direct deposit")
                                                                           : "Check " + std::to_string(p.number);
            found.push_back(what + " of " + Quote(e.name) + " dated " + utilities::ShortDateText(p.date).utf8() +
                            " is in " + have.text() + ", not in " + lack.text() + ".");
        }
    }

    // The last posting of a payee or description that is no employee's whose
    // file can be read: in the registers, in no pay history.
    struct Orphan {
        Str255 name;
        Posting posting;
        Parts have;
    };
    std::vector<Orphan> orphans;
    // (Only as new as the newest posting of the pay histories: older rows
    // entered by hand are left alone.)
    LongWord newest = 0;
    for (const Employee& e : employees)
        if (!e.history.empty() && e.history.back().index.postingDate > newest) newest = e.history.back().index.postingDate;
    // Whether an employee's check of the posting owns the entry or row
    // (whatever his name was when it was posted).
    auto owned = [&](Posting p, const std::function<bool(const neweditytd::PaycheckOwner&)>& owns) {
        for (const Employee& e : employees)
            for (const setprintunit::PostedCheck& c : e.history)
                if (c.index.checkNumber == p.number && c.index.postingDate == p.date &&
                    owns(neweditytd::PaycheckOwner(e.file, folder, p.number, p.date, e.name, c.rows)))
                    return true;
        return false;
    };
    auto orphan = [&](const Str255& name, Posting p, const std::string& file, bool liability) {
        if (p.number == 0 || p.date < newest || name.empty()) return;
        for (const Employee& e : employees)
            if (SameName(e.name, name)) return;
        Orphan* o = nullptr;
        for (Orphan& candidate : orphans)
            if (SameName(candidate.name, name)) o = &candidate;
        if (!o) {
            orphans.push_back({name, p, {}});
            o = &orphans.back();
        }
        if (p.date < o->posting.date) return;
        if (!(p == o->posting)) *o = {name, p, {}};
        auto& list = liability ? o->have.liabilities : o->have.files;
        for (const std::string& f : list)
            if (f == file) return;
        list.push_back(file);
    };
    if (entries)
        for (const V9Register& r : *entries)
            if (IsPaycheckEntry(r) && r.date >= newest &&
                !owned({r.number, r.date}, [&](const neweditytd::PaycheckOwner& o) { return o.OwnsEntry(r); }))
                orphan(Str255(r.payee), {r.number, r.date}, "the check register " + Quote(registerName), false);
    for (const Liability& l : liabilities)
        for (const LiabilityRegister& r : l.rows)
            if ((r.flags & 1) == 0 && r.date >= newest &&
                !owned({r.number, r.date}, [&](const neweditytd::PaycheckOwner& o) {
                    return o.RowsOf(l.config.kind, l.config.item)(r);
                }))
                orphan(Str255(r.description), {r.number, r.date}, Quote(Str255(l.config.name)), true);
    for (const Orphan& o : orphans) {
        const std::string what = o.posting.number == kDirectDepositCheckNumber
                                     ? std::string("The direct deposit")
                                     : "Check " + std::to_string(o.posting.number);
        found.push_back(what + " of " + Quote(o.name) + " dated " + utilities::ShortDateText(o.posting.date).utf8() +
                        " is in " + o.have.text() + ", not in any pay history that can be read.");
    }
    return found;
}

}  // namespace postingcrosscheck

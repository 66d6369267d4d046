// The Zarb journal exports and chart of accounts, and the journal entries of
// a paycheck that the journal writers share.
#include "links/ZarbSupport.h"

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/CompanyWizard.h"
#include "company/EZEntryEditor.h"
#include "links/ExportUpdateUtils.h"
#include "links/ExportedFiles.h"
#include "links/IIFExport.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

ZarbLinkRec EXPORTUPDATEUTILS_THEZARBBLOCK{};
// -1 means no number has been asked for yet; EXPORTUPDATEUTILS_DUMPZARB then opens the dialog, and
// after a successful export it keeps the next free number here.
LongInt NEWPREFS_FIRSTZARBNUMBER = -1;

namespace {

void ResetZarbState() {
    EXPORTUPDATEUTILS_THEZARBBLOCK = ZarbLinkRec{};
    NEWPREFS_FIRSTZARBNUMBER = -1;
}
const GlobalReset kResetZarbState(&ResetZarbState);

constexpr SmallInt kEmployeeFolderSlot = 1;
constexpr OSType kTextType = FourCC("TEXT");
constexpr LongInt kPaidOutside = LongInt(1) << 11;
constexpr LongInt kNotInNet = LongInt(1) << 15;
constexpr SmallInt kLinkMessages = 527;
constexpr SmallInt kNoPaychecksItem = 18;
constexpr SmallInt kFirstNumberDialog = 353;
constexpr DialogItemIndex kFirstNumberOK = 1;
constexpr DialogItemIndex kFirstNumberCancel = 2;
constexpr DialogItemIndex kFirstNumberField = 4;

LongInt LineTotal(const YTDRecord& row) { return row.amount + row.amount2 + row.amount3; }

// A line that moves no money on the check: an income never paid, or one paid
// outside the check or kept out of the net.
bool MovesNoMoney(const YTDRecord& row) {
    // Deductions and employer contributions leave before the flag test, so the two empFlags bits
    // count only for the other kinds of line.
    if (row.kind == ytdDeduction || row.kind == ytdEmployer) return false;
    return row.kind == ytdIncomeNotPaid || (row.empFlags & (kPaidOutside | kNotInNet)) != 0;
}

std::string Utf8(std::string_view macRoman) { return MacRomanToUtf8(macRoman); }

// Zero becomes an empty field, so a posting fills only its debit or its credit column.
std::string AmountOrEmpty(int64_t cents) { return cents ? links::iif::Amount(cents) : std::string(); }

// Writes a journal file; a failure is reported (nothing is left behind).
bool WriteJournal(const FSSpec& file, const std::string& text, OSType creator) {
    const OSErr err = carbonsupport::WriteFileBeside(file, text, creator, kTextType);
    if (err == noErr) return true;
    GLOBALVARIABLES_THEERR = err;
    links::iif::ReportFileError(err, ("writing the export file \"" + Utf8(file.name.bytes()) +
                                      "\".  Nothing was exported.")
                                         .c_str());
    return false;
}

void ReportUnbalanced(const std::string& what, const std::vector<links::journal::Posting>& entry) {
    InitCursor();
    const int64_t debits = links::journal::Debits(entry), credits = links::journal::Credits(entry);
    utilities::StopMessage(Str255("The Zarb journal entry of " + what + " does not balance: debits " +
                                  links::iif::Amount(debits) + ", credits " + links::iif::Amount(credits) + " " +
                                  links::journal::DifferenceText(debits, credits) + "  Nothing was exported."));
}

std::string CheckName(const setprintunit::PostedCheck& check, const NewRecord& employee) {
    const LongInt number = check.index.checkNumber;
    return (number > 0 ? "check " + std::to_string(number) : std::string("the direct deposit")) + " of " +
           Utf8(employee.name.bytes()) + " dated " + links::iif::Date(check.index.postingDate);
}

void NothingExported() {
    Str255 warning;
    GetIndString(warning, kLinkMessages, kNoPaychecksItem);
    if (warning.empty())
        warning = Str255("Warning:  No records were exported.  Check the date entry of the export dialog; it "
                         "doesn't appear to match payroll records.");
    utilities::MessageAlert(utilities::MessageIcon::Caution, warning);
}

// The usable account of a downloaded link's side: not empty and not "<NA>".
bool Usable(const PStr<32>& account) { return !account.empty() && !(account == "<NA>"); }

}  // namespace

namespace links::journal {

// TABs go between fields only, so seven fields get six TABs even when the last ones are empty, and
// the columns stay in line with the heading. A CR ends the line.
void JournalText::line(std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string& f : fields) {
        if (!first) text_ += '\t';
        text_ += links::iif::Field(f);
        first = false;
    }
    text_ += '\r';
}

// Keeps negative amounts out of the journal: a minus amount changes sides instead. OnSide(account,
// -500, false), a credit of -500 cents, becomes a debit of 500.
Posting OnSide(std::string account, int64_t amount, bool debit) {
    Posting p;
    p.account = std::move(account);
    if (amount < 0) {
        amount = -amount;
        debit = !debit;
    }
    (debit ? p.debit : p.credit) = amount;
    return p;
}

int64_t Debits(const std::vector<Posting>& entry) {
    int64_t sum = 0;
    for (const Posting& p : entry) sum += p.debit;
    return sum;
}

int64_t Credits(const std::vector<Posting>& entry) {
    int64_t sum = 0;
    for (const Posting& p : entry) sum += p.credit;
    return sum;
}

// Spreads one paycheck's lines over the link chain. amounts[i] belongs to the i-th link, so
// PaycheckEntry must get the same unchanged chain. With pay of 100000 cents and a linked deduction
// of 7650, net is 92350, the wage link gets 100000 and the deduction link 7650; wages debited, the
// other two credited, the entry balances at 100000. A line matching several links counts in full
// in each, so one contribution can reach both a debit and a credit account.
PaycheckAmounts LinkAmounts(const std::vector<YTDRecord>& rows, QBLinkHndl links, SmallInt deptLinkIndex) {
    PaycheckAmounts out;
    std::vector<QBLinkHndl> chain;
    for (QBLinkHndl n = links; n; n = (**n).next) chain.push_back(n);
    out.amounts.assign(chain.size(), 0);
    const auto wageLink = [&chain](SmallInt index) {
        long found = -1;
        // The search runs to the end of the chain, so of several links with the same index the
        // last one wins; -1 means none.
        for (std::size_t i = 0; i < chain.size(); ++i)
            if ((**chain[i]).link.kind == kLinkKindTotals && (**chain[i]).link.index == index) found = long(i);
        return found;
    };
    long wages = wageLink(deptLinkIndex);
    // A department without its own gross-pay link falls back on the general gross-pay link, index
    // 1.
    if (wages < 0) wages = wageLink(1);
    for (const YTDRecord& row : rows) {
        if (MovesNoMoney(row)) continue;
        const LongInt v = LineTotal(row);
        if (v == 0) continue;
        // Employer contributions can be posted but never touch the net, as they are no part of
        // what the employee is paid.
        if (row.kind == ytdDeduction) out.net -= v;
        else if (row.kind != ytdEmployer) out.net += v;
        bool matched = false;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const QBLinkRec link = (**chain[i]).link;
            if (!LinkMatchesLine(link.kind, link.index, row.kind, row.item)) continue;
            out.amounts[i] += v;
            matched = true;
        }
        if (matched) continue;
        // Pay that no link names goes to the wage link. A deduction or contribution without a
        // link, or pay when there is no wage link either, is only summed in unlinked. Such a
        // deduction has lowered the net without getting a posting, so it leaves a gap between
        // debits and credits.
        if (row.kind != ytdDeduction && row.kind != ytdEmployer && wages >= 0)
            out.amounts[std::size_t(wages)] += v;
        else
            out.unlinked += v;
    }
    return out;
}

// Index 0 is net pay and 1 gross pay, so departments sit one above their number: a result of 3
// from the lookup gives link index 4.
SmallInt DepartmentLinkIndex(SmallInt department) { return SmallInt(QUICKBOOKSLINK_RETRIEVEDEPT(department) + 1); }

bool ReadEmployee(const Str255& file, NewRecord& employee) {
    SmallInt ref = 0;
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot], file, fsRdPerm, &ref) != noErr) return false;
    // count goes in as the size wanted and is compared again after the read, so a short read
    // counts as a failure even without an error code.
    LongInt count = LongInt(sizeof employee);
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &employee, Str255("NewRecord"));
    FSClose(ref);
    return err == noErr && count == LongInt(sizeof employee);
}

std::string DifferenceText(int64_t debits, int64_t credits) {
    const int64_t d = debits - credits;
    return std::string(d < 0 ? "(credits exceed debits by $ " : "(debits exceed credits by $ ") +
           links::iif::Amount(d < 0 ? -d : d) + ").";
}

}  // namespace links::journal

namespace links::zarb {

// Drops everything but 0 to 9, so "12-345 Cash" becomes "12345"; a text without digits becomes
// empty.
std::string DigitsOnly(std::string_view macRoman) {
    std::string digits;
    for (const char c : macRoman)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

std::vector<journal::Posting> PaycheckEntry(const journal::PaycheckAmounts& amounts, QBLinkHndl links,
                                            const std::string& bankAccount) {
    std::vector<journal::Posting> entry;
    // The bank posting must come first, since ZARBSUPPORT_EXPORTZARBPAYROLL puts the date and
    // employee on posting 0. It is added even for a net of 0, and a negative net turns into a
    // debit.
    entry.push_back(journal::OnSide(bankAccount, amounts.net, false));
    std::size_t i = 0;
    // i advances with n in the loop header, so the continues below cannot shift the amounts
    // against their links.
    for (QBLinkHndl n = links; n; n = (**n).next, ++i) {
        const QBLinkRec link = (**n).link;
        // The net-pay link gets no posting of its own, because the bank posting already carries
        // the net.
        if (link.kind == kLinkKindTotals && link.index == 0) continue;
        if (i >= amounts.amounts.size() || amounts.amounts[i] == 0) continue;
        entry.push_back(journal::OnSide(std::string(link.account.bytes()), amounts.amounts[i], link.debit != 0));
    }
    return entry;
}

// Builds the entry in two passes, because the bank posting at its head needs the net of all lines
// before the first line is posted. Each line then goes to the usable accounts of its links or,
// failing those, to the default accounts of its kind in settings. Accounts are cut down to their
// digits.
std::vector<journal::Posting> OlderPaycheckEntry(const std::vector<YTDRecord>& rows, const ZarbLinkRec& settings) {
    std::vector<journal::Posting> entry;
    LongInt net = 0;
    for (const YTDRecord& row : rows) {
        if (MovesNoMoney(row)) continue;
        if (row.kind == ytdDeduction)
            net -= LineTotal(row);
        else if (row.kind != ytdEmployer)
            net += LineTotal(row);
    }
    if (net != 0) entry.push_back(journal::OnSide(DigitsOnly(settings.bankAccount.bytes()), net, false));
    for (const YTDRecord& row : rows) {
        if (row.amount == 0 || MovesNoMoney(row)) continue;
        const SmallInt kind = (row.kind == ytdDeduction || row.kind == ytdEmployer || row.kind == ytdGeneral)
                                  ? row.kind
                                  : SmallInt(ytdIncome);
        const LongInt v = LineTotal(row);
        bool written = false;
        // The loop does not stop at a match: every matching link posts the full amount. For 5000
        // cents, a link with both accounts usable adds a debit of 5000 to CategoryName and a
        // credit of 5000 to AccountName; with one usable it adds that side alone.
        for (AltQIFInMemHndl n = EXPORTUPDATEUTILS_FIRSTLINKMATCH; n; n = (**n).next) {
            const AltQIFInMemRec& link = **n;
            if (link.VariableKind != kind || link.VariableIndex != row.item) continue;
            if (Usable(link.CategoryName)) {
                entry.push_back(journal::OnSide(DigitsOnly(link.CategoryName.bytes()), v, true));
                written = true;
            }
            if (Usable(link.AccountName)) {
                entry.push_back(journal::OnSide(DigitsOnly(link.AccountName.bytes()), v, false));
                written = true;
            }
        }
        // One usable link account is enough to rule out the defaults, so a line is never posted
        // both ways.
        if (written) continue;
        const PStr<32>& debit = kind == ytdEmployer    ? settings.employerDebit
                                : kind == ytdDeduction ? settings.deductionDebit
                                                       : settings.incomeDebit;
        const PStr<32>& credit = kind == ytdEmployer    ? settings.employerCredit
                                 : kind == ytdDeduction ? settings.deductionCredit
                                                        : settings.incomeCredit;
        // An empty default account leaves its side out, and the bank posting has to supply the
        // balance: pay with only a debit account is met by the credited net.
        if (!debit.empty()) entry.push_back(journal::OnSide(DigitsOnly(debit.bytes()), v, true));
        if (!credit.empty()) entry.push_back(journal::OnSide(DigitsOnly(credit.bytes()), v, false));
    }
    return entry;
}

}  // namespace links::zarb

// Builds the whole journal in memory and writes it only when each entry balances, so a refusal
// part-way leaves the export file as it was. One heading line comes first, then the postings check
// by check.
bool ZARBSUPPORT_EXPORTZARBPAYROLL(const Str255& listName, LongWord checkDate, LongWord postingDate, bool,
                                   const Str255& bankAccount, QBLinkHndl links) {
    using namespace links;
    const char* name = GLOBALVARIABLES_MENULINKTO == 7 ? zarb::kZarbFile : zarb::kQBAccountsFile;
    journal::JournalText out;
    out.line({"Journal", "Date", "Memo", "Account", "Debit", "Credit", "Job"});
    std::vector<EZEntryRec> entries;
    if (!EZReadList(listName, entries)) {
        utilities::StopMessage(Str255("The employee list \"" + listName.utf8() +
                                      "\" could not be opened.  Nothing was exported."));
        return false;
    }
    const std::string bank(bankAccount.bytes());
    const std::string date = iif::Date(postingDate);
    int taken = 0;
    for (const EZEntryRec& e : entries) {
        const Str255 file(e.name);
        NewRecord employee{};
        if (!journal::ReadEmployee(file, employee)) continue;
        const SmallInt dept = journal::DepartmentLinkIndex(employee.department);
        for (const setprintunit::PostedCheck& check :
             setprintunit::ReadPayHistory(file, GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot])) {
            // The check date selects the checks, while the posting date is what gets written. A
            // check whose start is not below its end is an empty range and is passed over.
            if (!UTILITIES_SAMEDAY(check.index.postingDate, checkDate) || check.index.start >= check.index.end)
                continue;
            const std::vector<journal::Posting> entry =
                zarb::PaycheckEntry(journal::LinkAmounts(check.rows, links, dept), links, bank);
            if (journal::Debits(entry) != journal::Credits(entry)) {
                QUICKBOOKSLINK_QB_EXPORTISVALID = false;
                ReportUnbalanced(CheckName(check, employee), entry);
                NoteExportRefused(name, "refused: the journal entry of " + Str255::fromBytes(CheckName(check, employee)).utf8() +
                                            " does not balance");
                return false;
            }
            for (std::size_t i = 0; i < entry.size(); ++i) {
                const journal::Posting& p = entry[i];
                // Only the first line of an entry has the date and employee name; the lines after
                // it leave them blank and belong to it by position.
                if (i == 0)
                    out.line({"", date, std::string(employee.name.bytes()), p.account, AmountOrEmpty(p.debit),
                              AmountOrEmpty(p.credit), ""});
                else
                    out.line({"", "", "", p.account, AmountOrEmpty(p.debit), AmountOrEmpty(p.credit), ""});
            }
            ++taken;
        }
    }
    InitCursor();
    if (taken == 0) {
        NothingExported();
        return false;
    }
    FSSpec file{};
    // The name and folder are fixed, with no save dialog. FSMakeFSSpec fills the spec even when
    // the file does not exist yet.
    FSMakeFSSpec(0, GLOBALVARIABLES_ORIGINALVREFNUM, Str255(name), &file);
    if (!WriteJournal(file, out.text(), zarb::kZarbCreator)) return false;
    QUICKBOOKSLINK_G_EXPORTEDLINKFILE = true;
    utilities::NoteMessage(Str255(std::string("Payroll records have been exported.  Please import the file \"") + name +
                                  "\", located in the \"Zeruvu Varezev\" folder, into your accounting application."));
    return true;
}

namespace {
// The largest number an exported journal entry starts from (eight digits).
constexpr LongInt kLargestJournalNumber = 99999999;
}  // namespace

// Loops until Cancel or an accepted number from 1 to 99999999. The number is stored only on the
// accepted path, so Cancel leaves NEWPREFS_FIRSTZARBNUMBER unchanged.
bool EXPORTUPDATEUTILS_RETURNFIRSTZARB() {
    ParamText(Str255("Zarb"), Str255(), Str255(), Str255());
    DialogPtr d = GetNewDialog(kFirstNumberDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetDialogDefaultItem(d, kFirstNumberOK);
    SelectDialogItemText(d, kFirstNumberField, 0, 32767);
    DialogItemIndex item = 0;
    for (;;) {
        ModalDialog(nullptr, &item);
        if (item == kFirstNumberCancel) break;
        if (item != kFirstNumberOK) continue;
        const Str255 typed = utilities::DialogItemString(d, kFirstNumberField);
        if (typed.empty()) {
            utilities::StopMessage(Str255("Please fill out this field before continuing!"));
            continue;
        }
        // The first entry's number; the entries count up from it.
        LongInt n = 0;
        if (!utilities::TakeWholeNumberItem(d, kFirstNumberField, "first journal entry number", 1,
                                            kLargestJournalNumber, n))
            continue;
        NEWPREFS_FIRSTZARBNUMBER = n;
        break;
    }
    DisposeDialog(d);
    return item == kFirstNumberOK;
}

// Unlike ZARBSUPPORT_EXPORTZARBPAYROLL, this export numbers its entries and lets the user choose
// the file. Both questions come before any payroll is read, and cancelling either one ends the
// export.
bool EXPORTUPDATEUTILS_DUMPZARB(const FSSpec& list, LongWord date) {
    using namespace links;
    if (NEWPREFS_FIRSTZARBNUMBER == -1 && !EXPORTUPDATEUTILS_RETURNFIRSTZARB()) return false;
    Str255 shortDate;
    UTILITIES_DATESTRINGWRAPPER(date, 0, shortDate, nullptr);
    FSSpec file{};
    if (!CARBONSUPPORT_MYPUTFILE(Str255("Save export file as:"), shortDate + " Export.Zarb", zarb::kOlderCreator,
                                 kTextType, file))
        return false;
    // An override date changes only the date written on the lines; the checks are still picked by
    // date.
    const std::string dateText = iif::Date(EXPORTUPDATEUTILS_OVERRIDEDATE ? EXPORTUPDATEUTILS_ALTEXPORTDATE : date);
    const ZarbLinkRec settings = EXPORTUPDATEUTILS_THEZARBBLOCK;
    std::vector<EZEntryRec> entries;
    if (!EZReadList(Str255(list.name), entries)) {
        utilities::StopMessage(Str255("The employee list \"" + Utf8(list.name.bytes()) +
                                      "\" could not be opened.  Nothing was exported."));
        return false;
    }
    journal::JournalText out;
    // Counts in a local copy, so an export that fails or is cancelled uses up no numbers. Starting
    // from 100, three checks get 100, 101 and 102, and 103 is stored at the end.
    LongInt number = NEWPREFS_FIRSTZARBNUMBER;
    int taken = 0;
    for (const EZEntryRec& e : entries) {
        const Str255 fileName(e.name);
        NewRecord employee{};
        if (!journal::ReadEmployee(fileName, employee)) continue;
        const std::string memo = (settings.options & kZarbNameInMemo) ? std::string(employee.name.bytes()) : "";
        for (const setprintunit::PostedCheck& check :
             setprintunit::ReadPayHistory(fileName, GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot])) {
            if (!UTILITIES_SAMEDAY(check.index.postingDate, date) || check.index.start >= check.index.end) continue;
            const std::vector<journal::Posting> entry = zarb::OlderPaycheckEntry(check.rows, settings);
            if (journal::Debits(entry) != journal::Credits(entry)) {
                QUICKBOOKSLINK_QB_EXPORTISVALID = false;
                ReportUnbalanced(CheckName(check, employee), entry);
                return false;
            }
            const std::string journalNumber = std::to_string(number);
            for (const journal::Posting& p : entry)
                out.line({journalNumber, dateText, memo, p.account, AmountOrEmpty(p.debit), AmountOrEmpty(p.credit),
                          ""});
            out.emptyLine();
            ++number;
            ++taken;
        }
    }
    out.emptyLine();
    InitCursor();
    if (taken == 0) {
        NothingExported();
        return false;
    }
    if (!WriteJournal(file, out.text(), zarb::kOlderCreator)) return false;
    links::NoteExportedFile(file);
    // The next export goes on from the first number this one did not use.
    NEWPREFS_FIRSTZARBNUMBER = number;
    QUICKBOOKSLINK_G_EXPORTEDLINKFILE = true;
    return true;
}

// ---- The Zarb chart of accounts -----------------------------------------------------------------

namespace {

// Either of the first two fields is enough to make a line an account; only lines with both empty
// are passed over.
bool ZarbTakes(const links::BuildingBlock& line) { return !line.fields[0].empty() || !line.fields[1].empty(); }

// "1000", TAB, "Cash" gives "1000 Cash". The space is added even when one of the fields is empty.
std::string ZarbAccount(const links::BuildingBlock& line) {
    return std::string(line.fields[0].bytes()) + " " + std::string(line.fields[1].bytes());
}

const links::ChartFormat kZarbChart{0, &ZarbTakes, &ZarbAccount};
const OSType kZarbChartTypes[4] = {FourCC("ttxt"), kNoCreator, kNoCreator, kNoCreator};

}  // namespace

bool ZARBSUPPORT_READZARBLIST(ListHandle& list, DialogPtr, bool useSaved, SmallInt) {
    return links::ReadListForm(list, useSaved, kZarbChart, kZarbChartTypes);
}

bool ReadZarbListIntoMemory(const FSSpec& file, COARec**& head) {
    std::vector<std::string> accounts;
    // Accounts are held to 90 characters here, one less than the saved chart list allows. On false
    // the chain is not touched.
    if (!links::ReadChartOrTell(file, kZarbChart, links::kChainAccountMax, accounts)) return false;
    links::AppendAccountsToChain(head, accounts);
    return true;
}

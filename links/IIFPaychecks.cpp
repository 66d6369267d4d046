// The IIF export of a day's paychecks: one CHECK transaction per paycheck,
// its TRNS line on the bank account with the net pay, one SPL line per
// linked account, and the department's wage account taking what no income
// link took.
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/NewPrefsStorage.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfo.h"
#include "links/ExportedFiles.h"
#include "links/IIFExport.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

using links::iif::Amount;
using links::iif::Writer;

constexpr SmallInt kEmployeeFolderSlot = 1;
// Bit 15 of a line's empFlags: the amount does not count in the net pay but still has to be placed
// in an account.
constexpr LongInt kKeepOutOfNet = LongInt(1) << 15;
constexpr const char* kMemo = "Payroll Check";
constexpr SmallInt kUnbalancedPaycheckAlert = 552;

// Net pay, splits and the unlinked remainder all use this sum, which keeps both sides of a check
// comparable.
LongInt LineValue(const YTDRecord& line) { return line.amount + line.amount2 + line.amount3; }

// NEWPREFS_LINKTO is 99 while the export runs and gets its value back on every way out.
class LinkToDuringExport {
public:
    LinkToDuringExport() : saved_(NEWPREFS_LINKTO) { NEWPREFS_LINKTO = 99; }
    ~LinkToDuringExport() { NEWPREFS_LINKTO = saved_; }
    // A copy would put the saved value back a second time, possibly while the export is still
    // running.
    LinkToDuringExport(const LinkToDuringExport&) = delete;
    LinkToDuringExport& operator=(const LinkToDuringExport&) = delete;

private:
    SmallInt saved_;
};

// The running totals of one paycheck.
struct Totals {
    LongInt credit = 0;
    LongInt debit = 0;
};

// The file carries debits as positive and credits as negative amounts, while the totals add the
// unsigned side: 500 on a credit link is written as -500 and adds 500 to totals.credit.
void WriteSplit(Writer& out, const std::string& date, const QBLinkRec& link, LongInt value, Totals& totals) {
    out.add("SPL").add("CHECK").add(date).add(link.account.bytes()).add("");
    out.add(Amount(link.debit ? value : -value)).add("").add(kMemo).add("N").add("").add("");
    out.endLine();
    (link.debit ? totals.debit : totals.credit) += value;
}

// The split lines of one pay-history line: one per matching link of the
// chain, in chain order. True when a link matched.
bool WriteLineSplits(Writer& out, const std::string& date, const YTDRecord& line, QBLinkHndl links, Totals& totals) {
    const LongInt value = LineValue(line);
    if (value == 0) return false;
    bool matched = false;
    // The walk does not stop at the first match. An employer line is not part of the net pay, so
    // it balances only when its links supply both a debit and a credit.
    for (QBLinkHndl l = links; l; l = (**l).next) {
        const QBLinkRec link = (**l).link;
        if (!links::LinkMatchesLine(link.kind, link.index, line.kind, line.item)) continue;
        WriteSplit(out, date, link, value, totals);
        matched = true;
    }
    return matched;
}

// The one split of the department's wage link (nothing for 0, an empty account or "<NA>").
void WriteWageSplit(Writer& out, const std::string& date, const QBLinkRec& link, LongInt value, Totals& totals) {
    // Skipping a value other than 0 leaves it out of the totals, so the balance test in
    // ExportPaycheck then sees the gap.
    if (value == 0 || link.account.empty() || link.account == "<NA>") return;
    WriteSplit(out, date, link, value, totals);
}

void ReportReadError(OSErr err, const char* what, const Str255& file) {
    links::iif::ReportFileError(
        err, ("reading " + std::string(what) + " \"" + std::string(file.bytes()) + "\".  Nothing was exported.").c_str());
}

std::string CheckNumberText(LongInt number) { return number < 0 ? "DD" : std::to_string(number); }

std::string Address3(const NewRecord& employee) {
    std::string s(employee.city.bytes());
    s += ", ";
    s += employee.state.bytes();
    s += "  ";
    s += employee.zip.bytes();
    return s;
}

// The refusal of an unbalanced paycheck: which check, whose, both totals and the difference.
// Stop alert 552: which check, whose, both totals and the difference.
void ReportUnbalanced(const setprintunit::PostedCheck& check, const NewRecord& employee, const Totals& totals) {
    const LongInt number = check.index.checkNumber;
    const std::string which = number > 0 ? "number " + std::to_string(number) : "(Direct deposit)";
    // Credits minus debits: with 1000 against 900 the alert shows a difference of 100, and a
    // negative figure means the debits are larger.
    const std::string debits =
        Amount(totals.debit) + "  (Difference of $" + Amount(totals.credit - totals.debit) + ")";
    InitCursor();
    // ParamText has to come before StopAlert, since it fills the placeholders of the alert's text.
    ParamText(Str255::fromBytes(which), Str255(employee.name), Str255::fromBytes(Amount(totals.credit)),
              Str255::fromBytes(debits));
    StopAlert(kUnbalancedPaycheckAlert, nullptr);
}

// The department wage link of an employee: kind 1 at the department's
// ordinal + 1, else the company-wide one (kind 1, index 1); nil when neither exists.
const QBLinkNode* WageLink(QBLinkHndl links, SmallInt department) {
    // The third department looks for index 4. A department that is not found gives 0, hence index
    // 1, which is the company-wide link itself.
    const SmallInt wanted = SmallInt(QUICKBOOKSLINK_RETRIEVEDEPT(department) + 1);
    const QBLinkNode* companyWide = nullptr;
    const QBLinkNode* own = nullptr;
    for (QBLinkHndl l = links; l; l = (**l).next) {
        const QBLinkRec link = (**l).link;
        if (link.kind != kLinkKindTotals) continue;
        // The first link of each sort wins. The result points into the caller's chain, so it must
        // not outlive it.
        if (link.index == wanted && !own) own = *l;
        if (link.index == 1 && !companyWide) companyWide = *l;
    }
    return own ? own : companyWide;
}

// Writes the transaction of one paycheck; false (nothing kept) when it does not balance.
bool ExportPaycheck(Writer& out, const setprintunit::PostedCheck& check, const NewRecord& employee,
                    QBLinkHndl links, const QBLinkNode* wageLink) {
    LongInt net = 0, unlinked = 0;
    for (const YTDRecord& line : check.rows) {
        const LongInt v = LineValue(line);
        // These lines change neither the net nor the remainder here, but the second pass still
        // offers them to the links.
        if (line.kind == ytdEmployer || line.kind == ytdIncomeNotPaid) continue;
        if (line.kind == ytdDeduction) {
            // A deduction lowers the net only. Its credit split in the second pass makes up for
            // it; without a matching link the check does not balance.
            net -= v;
            continue;
        }
        net += v;
        unlinked += v;
        if (line.empFlags & kKeepOutOfNet) net -= v;
    }
    // The override changes only the date written to the file. Which checks are exported still
    // depends on their posting date.
    const LongWord when = EXPORTUPDATEUTILS_OVERRIDEDATE ? EXPORTUPDATEUTILS_ALTEXPORTDATE : check.index.postingDate;
    const std::string date = links::iif::Date(when);
    // Built apart from out, so a check that fails the balance test leaves no lines behind.
    Writer tx;
    const std::string_view name = employee.name.bytes();
    tx.add("TRNS").add("CHECK").add(date).add(NEWPREFS_QBACCOUNTNAME.bytes()).add(name).add(Amount(-net));
    tx.add(CheckNumberText(check.index.checkNumber)).add(kMemo).add("N").add("N").add(name);
    tx.add(employee.street.bytes()).add(Address3(employee));
    tx.endLine();
    Totals totals;
    // The net pay on the TRNS line is itself a credit, so the credit side starts with it.
    totals.credit = net;
    for (const YTDRecord& line : check.rows) {
        // WriteLineSplits has to stand first in the condition, so that deduction and employer
        // lines get their splits too. The kind tests decide only whether the remainder shrinks,
        // and it shrinks once however many links took the line.
        if (WriteLineSplits(tx, date, line, links, totals) && line.kind != ytdDeduction &&
            line.kind != ytdEmployer)
            unlinked -= LineValue(line);
    }
    // Must follow the loop, when unlinked holds just the income no link took: of 800 and 200 with
    // only the 200 linked, 800 goes here.
    if (wageLink) WriteWageSplit(tx, date, wageLink->link, unlinked, totals);
    links::iif::WriteEnd(tx);
    if (totals.credit != totals.debit) {
        ReportUnbalanced(check, employee, totals);
        return false;
    }
    out.append(tx);
    return true;
}

}  // namespace

// Gives the department's place among the records of kind 0, counted from 1, not its number. With
// departments 10 and 20 and a record of another kind between them, 20 gives 2. The result is 0
// when the divisions cannot be read or none matches; if a number occurs twice, the later place
// counts.
SmallInt QUICKBOOKSLINK_RETRIEVEDEPT(SmallInt departmentID) {
    std::vector<DivisionRecord> entries;
    if (!ReadCompanyDivisions(entries)) return 0;
    SmallInt count = 0, found = 0;
    for (const DivisionRecord& e : entries) {
        if (e.kind != 0) continue;
        ++count;
        if (e.number == departmentID) found = count;
    }
    return found;
}

// Collects the matching checks of every listed employee in memory, then writes the file and hands
// it over or tells the user to import it. Each refusal before the write returns without touching
// the export file.
bool QUICKBOOKSLINK_EXPORTQUICKBOOKS4(const FSSpec& list, LongWord checkDate, LongWord altDate, bool override,
                                      const Str255& bankAccount, QBLinkHndl links) {
    const links::iif::Destination destination = links::iif::ChooseDestination();
    Str255 bank = bankAccount;
    // A totals link of index 0 takes precedence over the bankAccount argument, and the last such
    // link in the chain wins.
    for (QBLinkHndl l = links; l; l = (**l).next)
        if ((**l).link.kind == kLinkKindTotals && (**l).link.index == 0) bank = Str255((**l).link.account);
    // Has to be a named object: a temporary would put the old value back at the end of this
    // statement.
    const LinkToDuringExport linkTo;
    // ExportPaycheck reads the date settings and the account name from these globals, so they must
    // be set before the employee loop. They keep their new values after the return.
    EXPORTUPDATEUTILS_OVERRIDEDATE = override;
    EXPORTUPDATEUTILS_ALTEXPORTDATE = altDate;
    NEWPREFS_QBACCOUNTNAME = Str32::fromBytes(bank.bytes());
    EXPORTUPDATEUTILS_THEQIFFLAGS = 0;

    // The whole file is built first: an unbalanced check refuses the export before anything is written.
    Writer out;
    links::iif::WriteHeaders(out);
    int exported = 0;
    std::vector<EZEntryRec> entries;
    if (!EZReadList(Str255(list.name), entries)) {
        utilities::StopMessage(Str255::fromBytes("The employee list \"" + std::string(list.name.bytes()) +
                                                 "\" could not be opened.  Nothing was exported."));
        links::NoteExportRefused(destination.file,
                                 "refused: the employee list " + Str255(list.name).utf8() + " could not be opened");
        return false;
    }
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    for (const EZEntryRec& entry : entries) {
        const Str255 file(entry.name);
        SmallInt ref = 0;
        if (HOpenDF(0, folder, file, fsRdPerm, &ref) != noErr) continue;  // a missing employee is passed over
        NewRecord employee{};
        LongInt count = LongInt(sizeof employee);
        OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &employee, Str255("NewRecord"));
        FSClose(ref);
        // A short read can come back without an error; it is turned into one so that a half-filled
        // employee record is never exported.
        if (err == noErr && count != LongInt(sizeof employee)) err = eofErr;
        if (err != noErr) {
            ReportReadError(err, "the employee file", file);
            links::NoteExportRefused(destination.file, "refused: the employee file " + file.utf8() + " could not be read");
            return false;
        }
        // Looked up once per employee, since each lookup reads the company's divisions again.
        const QBLinkNode* wageLink = WageLink(links, employee.department);
        const std::vector<setprintunit::PostedCheck> checks = setprintunit::ReadPayHistory(file, folder, &err);
        if (err != noErr && err != fnfErr) {  // no pay history at all: no checks
            ReportReadError(err, "the pay history of", file);
            links::NoteExportRefused(destination.file, "refused: the pay history of " + file.utf8() + " could not be read");
            return false;
        }
        for (const setprintunit::PostedCheck& check : checks) {
            // A check whose start is not below its end covers no lines, so it is neither written
            // nor counted.
            if (!UTILITIES_SAMEDAY(check.index.postingDate, checkDate) || check.index.start >= check.index.end) continue;
            if (!ExportPaycheck(out, check, employee, links, wageLink)) {
                QUICKBOOKSLINK_QB_EXPORTISVALID = false;
                const LongInt number = check.index.checkNumber;
                links::NoteExportRefused(destination.file,
                                         "refused: paycheck " +
                                             (number > 0 ? "number " + std::to_string(number) : std::string("(direct deposit)")) +
                                             " of " + Str255(employee.name).utf8() + " does not balance");
                return false;
            }
            ++exported;
        }
    }
    // The count is of checks, not employees, so a list of employees without a check on that day
    // ends here and no file is written.
    if (exported == 0) {
        utilities::StopMessage(
            Str255("Warning -- no records were exported.  Please check the date in the export window."));
        return false;
    }
    if (const OSErr err = links::iif::WriteFileBeside(destination.file, out.text()); err != noErr) {
        links::iif::ReportFileError(
            err, ("writing the export file \"" + std::string(destination.file.name.bytes()) + "\".").c_str());
        return false;
    }
    if (destination.handOff) {
        // After a failed hand-off the written file stays on disk, but the flag below is not set.
        if (!links::iif::HandOff(destination.file)) return false;
    } else {
        utilities::NoteMessage(Str255(
            "Payroll records have been exported.  Please import the file \"Zeruvu Varezev Export\", located in the "
            "\"Zeruvu Varezev\" folder, into QuickBooks.\r\rNote:  All employees and vendor names will appear in "
            "the \"Other Names\" list in QuickBooks."));
    }
    QUICKBOOKSLINK_G_EXPORTEDLINKFILE = true;
    return true;
}

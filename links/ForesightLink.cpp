// The Foresight Financials journals of paychecks and of liability checks.
#include "links/ForesightLink.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/EZEntryEditor.h"
#include "links/ExportedFiles.h"
#include "links/IIFExport.h"
#include "links/IIFLiabilities.h"
#include "links/RegisterMarks.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "ui/Utilities.h"

namespace {

using links::journal::JournalText;
using links::journal::Posting;

constexpr SmallInt kEmployeeFolderSlot = 1;
constexpr SmallInt kRegistersFolderSlot = 2;
constexpr OSType kCreator = FourCC("DivA");
constexpr OSType kTextType = FourCC("TEXT");
constexpr SmallInt kUnbalancedPaycheckAlert = 552;
constexpr SmallInt kUnbalancedLiabilityAlert = 550;
constexpr LongInt kAdvanceEICCode = -32765;
constexpr SmallInt kEICLinkIndex = 4;

std::string Utf8(std::string_view macRoman) { return MacRomanToUtf8(macRoman); }

// Lines 1 to 3 of both journals.
void WriteHead(JournalText& out, LongWord batchDate) {
    const std::string date = links::iif::Date(batchDate);
    out.line({"K7ExtDef19990331"});
    out.line({"Date", "Memo"});
    out.line({date, "Zeruvu Payroll Batch Date " + date});
}

// The order of the fields is account, debit, credit, matching the "GL Account Code", "Debit",
// "Credit" heading of the blocks that have one.
void WriteLinkLines(JournalText& out, const std::vector<Posting>& lines) {
    for (const Posting& p : lines) out.line({p.account, links::iif::Amount(p.debit), links::iif::Amount(p.credit)});
}

// The journals carry just the part of the link's account before the first TAB: "4000", TAB,
// "Wages" gives "4000".
std::string AccountCode(const QBLinkRec& link) {
    return std::string(FORESIGHTLINK_STRIPFIRSTPART(Str255(link.account)).bytes());
}

// The index of the last net-pay link of the chain, or -1.
long NetPayLink(QBLinkHndl links) {
    // The position counts links from 0 in chain order, the same numbering that PaycheckLines and
    // the summary totals use to index amounts. The walk does not stop at the first match, so with
    // duplicates the last one wins, as it does for the bank account in FORESIGHTLINK_EXPORTK7V10.
    long found = -1, i = 0;
    for (QBLinkHndl n = links; n; n = (**n).next, ++i)
        if ((**n).link.kind == kLinkKindTotals && (**n).link.index == 0) found = i;
    return found;
}

bool WriteJournal(const char* name, const std::string& text) {
    FSSpec file{};
    OSErr err = FSMakeFSSpec(0, GLOBALVARIABLES_ORIGINALVREFNUM, Str255(name), &file);
    // fnfErr is the normal answer when no earlier export is in the folder; the spec is still
    // filled in and can be written to. Other errors skip the write and are reported below.
    if (err == noErr || err == fnfErr) err = carbonsupport::WriteFileBeside(file, text, kCreator, kTextType);
    if (err == noErr) return true;
    // The error is also left in the global for callers that look there; the caller here learns
    // only that it must stop before marking checks.
    GLOBALVARIABLES_THEERR = err;
    links::iif::ReportFileError(err, (std::string("writing the export file \"") + name + "\".  Nothing was exported.")
                                         .c_str());
    return false;
}

// Alert 552: which check, whose, both sides and the difference.
void ReportUnbalancedPaycheck(LongInt number, const NewRecord& employee, int64_t credits, int64_t debits) {
    InitCursor();
    // A check number of zero or less has no printed number to show, so the alert names the check
    // as a direct deposit.
    const std::string which = number > 0 ? std::to_string(number) : "(Direct deposit)";
    // The difference is credits minus debits: credits of 1000.00 against debits of 990.00 show
    // 10.00, and the reverse shows -10.00.
    ParamText(Str255::fromBytes(which), Str255(employee.name), Str255::fromBytes(links::iif::Amount(credits)),
              Str255::fromBytes(links::iif::Amount(debits) + "  (Difference of $" +
                                links::iif::Amount(credits - debits) + ")"));
    StopAlert(kUnbalancedPaycheckAlert, nullptr);
}

void ReportUnbalancedLiability(const V9Register& e, int64_t credits, int64_t debits) {
    InitCursor();
    ParamText(Str255(std::to_string(e.number)), Str255(e.payee), Str255::fromBytes(links::iif::Amount(credits)),
              Str255::fromBytes(links::iif::Amount(debits) + "  (Difference of $" +
                                links::iif::Amount(credits - debits) + ")"));
    StopAlert(kUnbalancedLiabilityAlert, nullptr);
}

// One check of the payroll journal.
struct TakenCheck {
    // The employee file is kept with each check because marking happens after the loop over
    // employees has ended, when the check alone would not tell which history it belongs to.
    Str255 employeeFile;
    setprintunit::PostedCheck check;
};

// Sets the exported bit of the checks the file holds; the error of the first failure.
OSErr MarkPaychecks(const std::vector<TakenCheck>& taken) {
    OSErr first = noErr;
    for (const TakenCheck& t : taken) {
        // Works on a copy of the index record and hands the check's rows back as they were read,
        // so the exported bit is the one thing changed in the posted check.
        YTDIndexRec index = t.check.index;
        // Bit 31 is the sign bit of a LongInt, so it is set on the unsigned value and converted
        // back.
        index.reserved20 = LongInt(uint32_t(index.reserved20) | links::foresight::kExportedBit);
        const OSErr err = setprintunit::ReplacePostedCheck(t.employeeFile, GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot],
                                                           t.check.id, t.check.rows, index);
        // A failure does not end the loop: the file already holds every check in the list, and
        // each one that can still be marked is one fewer to be exported twice.
        if (err != noErr && first == noErr) first = err;
    }
    return first;
}

void ReportMarkFailure(OSErr err, const char* file) {
    utilities::StopMessage(Str255("Error #" + std::to_string(err) + " marking the exported checks.  The file \"" +
                                  file + "\" was written, but its checks are not marked and would be exported "
                                         "again: do not import it twice."));
}

}  // namespace

namespace links::foresight {

std::vector<Posting> PaycheckLines(const journal::PaycheckAmounts& amounts, QBLinkHndl links) {
    std::vector<Posting> lines;
    // Without a net-pay link this is -1, which matches no position, so the net pay is credited
    // nowhere and a check with a nonzero net is left to the caller's balance check.
    const long net = NetPayLink(links);
    long i = 0;
    // The link's position picks its amount, so the chain must be the one LinkAmounts was given, in
    // the same order. A position past the end of the amounts yields a zero line rather than a read
    // beyond the vector, which keeps one line per link.
    for (QBLinkHndl n = links; n; n = (**n).next, ++i) {
        const QBLinkRec link = (**n).link;
        if (i == net)
            lines.push_back(journal::OnSide(AccountCode(link), amounts.net, false));
        else
            lines.push_back(journal::OnSide(AccountCode(link),
                                            std::size_t(i) < amounts.amounts.size() ? amounts.amounts[std::size_t(i)] : 0,
                                            link.debit != 0));
    }
    return lines;
}

std::vector<Posting> LiabilityLines(const V9Register& entry, QBLinkHndl links, const std::string& bank) {
    std::vector<Posting> lines;
    // Goes link by link and gathers the allocations that belong to each, so several slots paying
    // the same liability end up on one line. A link that nothing matches still gets a line, with
    // amount 0.
    for (QBLinkHndl n = links; n; n = (**n).next) {
        const QBLinkRec link = (**n).link;
        int64_t amount = 0;
        bool debit = true;
        for (int s = 0; s < 10; ++s) {
            const LongInt code = entry.items[s], paid = entry.itemAmounts[s];
            // Unused slots have a zero code or a zero amount and add nothing.
            if (code == 0 || paid == 0) continue;
            if (code == kAdvanceEICCode) {
                if (link.kind == kLinkKindSummary && link.index == kEICLinkIndex) {
                    // The advance credit counts by its size whatever the sign stored: 1500 and
                    // -1500 both give 15.00. It goes on the side opposite to the link's own, so a
                    // credit link is debited and a debit link is credited.
                    amount += std::labs(paid);
                    debit = link.debit == 0;
                }
            } else if (!link.debit && LinkMatchesAllocation(link.kind, link.index, code)) {
                amount += paid;
            }
        }
        lines.push_back(journal::OnSide(AccountCode(link), amount, debit));
    }
    // The bank is credited with the check's whole amount, not with the sum of the allocations;
    // this is what makes the caller's comparison of debits and credits a real test.
    lines.push_back(journal::OnSide(bank, entry.amount, false));
    return lines;
}

}  // namespace links::foresight

Str255 FORESIGHTLINK_STRIPFIRSTPART(const Str255& s) {
    const std::string_view b = s.bytes();
    // With no TAB, find returns npos and substr then takes the whole string.
    return Str255::fromBytes(b.substr(0, b.find('\t')));
}

bool FORESIGHTLINK_FFDLINCLUDETHIS(const YTDIndexRec& index, LongWord date, bool includeExported) {
    return UTILITIES_SAMEDAY(index.postingDate, date) &&
           (includeExported || (uint32_t(index.reserved20) & links::foresight::kExportedBit) == 0);
}

bool FORESIGHTLINK_EXPORTK7V10(const FSSpec& list, LongWord checkDate, LongWord batchDate, bool overrideDate,
                               bool perCheck, bool includeExported, const Str255& bankAccount, QBLinkHndl links) {
    using namespace links;
    // The passed account is only a fallback. The loop runs to the end of the chain, so the last
    // net-pay link decides, the same one NetPayLink finds.
    Str255 bank = bankAccount;
    for (QBLinkHndl n = links; n; n = (**n).next)
        if ((**n).link.kind == kLinkKindTotals && (**n).link.index == 0) bank = Str255((**n).link.account);
    EXPORTUPDATEUTILS_OVERRIDEDATE = overrideDate;
    EXPORTUPDATEUTILS_ALTEXPORTDATE = batchDate;
    NEWPREFS_QBACCOUNTNAME = Str32::fromBytes(bank.bytes());
    EXPORTUPDATEUTILS_THEQIFFLAGS = 0;

    JournalText out;
    // The head shows the batch date only when it overrides; the lines of single checks still carry
    // their own posting date.
    WriteHead(out, overrideDate ? batchDate : checkDate);
    std::vector<EZEntryRec> entries;
    if (!EZReadList(Str255(list.name), entries)) {
        utilities::StopMessage(Str255("The employee list \"" + Utf8(list.name.bytes()) +
                                      "\" could not be opened.  Nothing was exported."));
        return false;
    }
    std::vector<TakenCheck> taken;
    std::vector<int64_t> totals;  // the day's sums, in 64 bits
    int64_t runningTotal = 0;
    for (const EZEntryRec& e : entries) {
        const Str255 file(e.name);
        NewRecord employee{};
        // An entry whose record ReadEmployee does not deliver is passed over, and the loop goes on
        // with the next name.
        if (!journal::ReadEmployee(file, employee)) continue;
        // The department is looked up once per employee and applies to all of that employee's
        // checks when LinkAmounts spreads the rows over the links.
        const SmallInt dept = journal::DepartmentLinkIndex(employee.department);
        for (const setprintunit::PostedCheck& check :
             setprintunit::ReadPayHistory(file, GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot])) {
            // A check whose start is not below its end covers no rows, so there is nothing to post
            // for it.
            if (!FORESIGHTLINK_FFDLINCLUDETHIS(check.index, checkDate, includeExported) ||
                check.index.start >= check.index.end)
                continue;
            const journal::PaycheckAmounts amounts = journal::LinkAmounts(check.rows, links, dept);
            const std::vector<Posting> lines = foresight::PaycheckLines(amounts, links);
            const int64_t debits = journal::Debits(lines), credits = journal::Credits(lines);
            // Compared exactly, in whole cents. Returning from inside the loop is enough to undo
            // everything, because so far the journal exists only in memory and no check has been
            // marked.
            if (debits != credits) {
                QUICKBOOKSLINK_QB_EXPORTISVALID = false;
                ReportUnbalancedPaycheck(check.index.checkNumber, employee, credits, debits);
                links::NoteExportRefused(foresight::kPayrollFile, "refused: the paycheck " +
                                                                      std::to_string(check.index.checkNumber) + " of " +
                                                                      Str255(employee.name).utf8() + " does not balance");
                return false;
            }
            // Debits equal credits at this point, so adding one side is enough to tell later
            // whether any money moved at all.
            runningTotal += debits;
            if (perCheck) {
                out.line({std::to_string(check.index.checkNumber), iif::Date(check.index.postingDate),
                          iif::Amount(amounts.net), std::string(employee.name.bytes()),
                          std::string(employee.ssn.bytes()), std::string(employee.idNumber.bytes())});
                WriteLinkLines(out, lines);
                out.emptyLine();
            } else {
                // The summary adds the links' signed amounts up over every check.
                totals.resize(amounts.amounts.size(), 0);
                const long net = NetPayLink(links);
                // Signed amounts are added, so checks can offset each other within a link: 50.00
                // and -20.00 leave 30.00 on the link's own side. The net pay is subtracted, to be
                // turned back into a credit when the summary is written.
                for (std::size_t i = 0; i < amounts.amounts.size(); ++i)
                    totals[i] += long(i) == net ? -amounts.net : amounts.amounts[i];
            }
            // Collected in both layouts, since the summary holds these checks too even though it
            // does not list them singly.
            taken.push_back({file, check});
        }
    }
    InitCursor();
    if (taken.empty()) {
        utilities::StopMessage(Str255("Warning -- no records were exported.  Please check the date in the export "
                                      "window or check the box that exports checks that were already exported."));
        return false;
    }
    // Checks made up of zero amounts balance and are taken, yet there is nothing to import.
    // Stopping here leaves them unmarked.
    if (runningTotal == 0) {
        utilities::StopMessage(Str255("No export file was made because the total transactions equal zero (empty "
                                      "paycheck records)."));
        return false;
    }
    if (!perCheck) {
        out.emptyLine();
        out.line({"GL Account Code", "Debit", "Credit"});
        const long net = NetPayLink(links);
        std::vector<Posting> lines;
        long i = 0;
        // Two checks with nets of 500.00 and 300.00 leave -80000 at the net-pay position, and
        // negating it gives a credit of 800.00. Other totals go to their link's own side.
        for (QBLinkHndl n = links; n; n = (**n).next, ++i) {
            const QBLinkRec link = (**n).link;
            const int64_t amount = std::size_t(i) < totals.size() ? totals[std::size_t(i)] : 0;
            // The net-pay link's total is kept negative (a credit) whatever its own side.
            lines.push_back(i == net ? journal::OnSide(AccountCode(link), -amount, false)
                                     : journal::OnSide(AccountCode(link), amount, link.debit != 0));
        }
        WriteLinkLines(out, lines);
    }
    out.line({"EOF"});
    // The whole text is finished before the file is touched. When writing fails, the checks stay
    // unmarked and can be exported again.
    if (!WriteJournal(foresight::kPayrollFile, out.text())) return false;
    QUICKBOOKSLINK_G_EXPORTEDLINKFILE = true;
    // Marking comes after writing on purpose: in the other order a failed write would leave checks
    // marked that no file holds. A failure here still returns true, because the file exists, and
    // the message warns against importing the checks twice.
    if (const OSErr err = MarkPaychecks(taken); err != noErr) {
        ReportMarkFailure(err, foresight::kPayrollFile);
        return true;
    }
    utilities::NoteMessage(Str255("Payroll records have been exported.  Please import the file \"Zeruvu Payroll "
                                  "Export\", located in the \"Zeruvu Varezev\" folder, into Foresight Financials."));
    return true;
}

bool FORESIGHTLINK_EXPORTK7V10LIABS(const FSSpec& registerFile, LongWord checkDate, LongWord batchDate,
                                    bool overrideDate, bool includeExported, const Str255& bankAccount,
                                    QBLinkHndl links) {
    using namespace links;
    // The bank line needs the net-pay link: the cash account stands in for its
    // account, never for the link itself. Without it (or without any account
    // for it) nothing is written.
    const long net = NetPayLink(links);
    std::string bank(FORESIGHTLINK_STRIPFIRSTPART(bankAccount).bytes());
    // The link's account is used when the passed one is empty up to its first TAB. Both ways the
    // bank ends up as a bare account code.
    if (bank.empty() && net >= 0) {
        long i = 0;
        for (QBLinkHndl n = links; n; n = (**n).next, ++i)
            if (i == net) bank = AccountCode((**n).link);
    }
    if (net < 0 || bank.empty()) {
        InitCursor();
        utilities::StopMessage(Str255(std::string(net < 0 ? "\"Net Pay\" has no link" : "\"Net Pay\" is linked to no account") +
                                      ", so the liability checks cannot be credited to the bank.  Link \"Net Pay\" to "
                                      "the bank account the checks are written from.  Nothing was exported."));
        return false;
    }
    EXPORTUPDATEUTILS_OVERRIDEDATE = overrideDate;
    EXPORTUPDATEUTILS_ALTEXPORTDATE = batchDate;

    const Str255 registerName(registerFile.name);
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kRegistersFolderSlot];
    std::vector<V9Register> entries;
    {
        // Unlike the paychecks, all entries come from one register, so a read error ends the
        // export before any text is built.
        const OSErr err = links::ReadRegister(registerName, folder, entries);
        if (err != noErr) {
            iif::ReportFileError(err, ("reading the check register \"" + Utf8(registerName.bytes()) +
                                       "\".  Nothing was exported.")
                                          .c_str());
            return false;
        }
    }
    JournalText out;
    WriteHead(out, overrideDate ? batchDate : checkDate);
    out.emptyLine();
    out.line({"GL Account Code", "Debit", "Credit"});
    std::vector<V9Register> exported;
    for (const V9Register& e : entries) {
        // Each flag is a bit number, so the word is shifted down and its lowest bit tested:
        // exported is bit 14, and 0x4000 shifted by 14 gives 1.
        const bool flagged = (e.flags >> kRegFlagSystemCheck) & 1;
        const bool voided = (e.flags >> kRegFlagVoid) & 1;
        const bool done = (e.flags >> foresight::kRegFlagExported) & 1;
        if (!UTILITIES_SAMEDAY(e.date, checkDate) || voided || !flagged || (done && !includeExported)) continue;
        const std::vector<Posting> lines = foresight::LiabilityLines(e, links, bank);
        const int64_t debits = journal::Debits(lines), credits = journal::Credits(lines);
        // The allocations must add up to the check: 300.00 paid as 200.00 and 100.00 passes, but
        // if the 100.00 matches no link the debits are 200.00 and the export stops with no file
        // written.
        if (debits != credits) {
            QUICKBOOKSLINK_QB_EXPORTISVALID = false;
            ReportUnbalancedLiability(e, credits, debits);
            links::NoteExportRefused(foresight::kLiabilityFile, "refused: the liability check " +
                                                                    std::to_string(e.number) + " does not balance");
            return false;
        }
        WriteLinkLines(out, lines);
        // The same entries that went into the text are later handed to MarkExported, so skipped
        // checks keep their state.
        exported.push_back(e);
    }
    out.line({"EOF"});
    InitCursor();
    // The text already has its head and EOF line by now, so the list of entries, not the text,
    // tells whether there is anything to write.
    if (exported.empty()) {
        utilities::MessageAlert(utilities::MessageIcon::Caution,
                                Str255("Warning:  No records were exported.  Check the date entry of the export dialog "
                                       "and/or mark the box allowing duplicate checks to be exported."));
        return false;
    }
    if (!WriteJournal(foresight::kLiabilityFile, out.text())) return false;
    QUICKBOOKSLINK_G_EXPORTEDLINKFILE = true;
    // As with the paychecks, marking waits until the file is written, and a failure to mark is
    // reported but still counts as a written file.
    if (const OSErr err = links::MarkExported(registerName, folder, exported); err != noErr) {
        ReportMarkFailure(err, foresight::kLiabilityFile);
        return true;
    }
    utilities::NoteMessage(Str255("Liability checks have been exported.  Please import the file \"Zeruvu Payroll Liabs "
                                  "Export\", located in the \"Zeruvu Varezev\" folder, into Foresight."));
    return true;
}

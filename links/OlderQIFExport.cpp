// The QIF and Big Business export of the older set-up.
#include "links/OlderQIFExport.h"

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/NewPrefsStorage.h"
#include "company/EZEntryEditor.h"
#include "links/ExportUpdateUtils.h"
#include "links/ExportedFiles.h"
#include "links/IIFExport.h"
#include "links/ZarbSupport.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "ui/Utilities.h"

namespace {

using links::qif::CheckSplits;
using links::qif::Split;

constexpr SmallInt kEmployeeFolderSlot = 1;
constexpr SmallInt kBigBusinessLink = 10;
constexpr OSType kCreator = FourCC("DivA");
constexpr OSType kTextType = FourCC("TEXT");
// The same number as kIIFLink but a different thing: this one is compared with a link's
// VariableKind, the other with NEWPREFS_LINKTO.
constexpr Byte kTotalsKind = 99;
// The gross and net pay links are told apart by these negative indexes, and they count only
// together with kTotalsKind.
constexpr SmallInt kGrossPayIndex = -2;
constexpr SmallInt kNetPayIndex = -3;
constexpr SmallInt kIIFLink = 99;
// The two masks are bits 11 and 15 of empFlags (2048 and 32768); either one alone is enough for
// MovesNoMoney.
constexpr LongInt kPaidOutside = LongInt(1) << 11;
constexpr LongInt kNotInNet = LongInt(1) << 15;

LongInt LineTotal(const YTDRecord& row) { return row.amount + row.amount2 + row.amount3; }

// An income line that moves no money on the check.
bool MovesNoMoney(const YTDRecord& row) {
    // Deductions and employer lines answer false before the flags are read, so the flags matter
    // for the other kinds only. False therefore does not mean that a line belongs to the net:
    // callers sort out employer lines themselves.
    if (row.kind == ytdDeduction || row.kind == ytdEmployer) return false;
    return row.kind == ytdIncomeNotPaid || (row.empFlags & (kPaidOutside | kNotInNet)) != 0;
}

// A link can hold "<NA>" in place of a name; it counts as empty, so it never becomes an account in
// the file.
bool Usable(const Str255& name) { return !name.empty() && !(name == "<NA>"); }

// The first usable name of a pair, else empty.
std::string SplitAccount(const Str255& first, const Str255& second) {
    if (Usable(first)) return std::string(first.bytes());
    if (Usable(second)) return std::string(second.bytes());
    return {};
}

// Adds amount to the split of account (a new one at the end).
void AddSplit(CheckSplits& out, const std::string& account, LongInt amount) {
    // Zero is dropped before the account is looked at, so a line without money is not counted as
    // unlinked.
    if (amount == 0) return;
    // The amount itself is not kept, just the fact that one had no account. The splits then fall
    // short of the total by it, and ReportUnbalanced uses the count for its extra sentence.
    if (account.empty()) {
        ++out.unlinked;
        return;
    }
    // Lines on the same account are merged, so an account appears once, at the place where it
    // first came up. If merged amounts cancel out, the split stays with 0.
    for (Split& s : out.splits)
        if (s.account == account) {
            s.amount += amount;
            return;
        }
    out.splits.push_back({account, amount});
}

// City, ", ", state, two blanks and ZIP code.
std::string CityLine(const NewRecord& employee) {
    // The separators are written even when a part is empty.
    return std::string(employee.city.bytes()) + ", " + std::string(employee.state.bytes()) + "  " +
           std::string(employee.zip.bytes());
}

std::string Utf8(std::string_view macRoman) { return MacRomanToUtf8(macRoman); }

void ReportUnbalanced(const std::string& what, const CheckSplits& s) {
    // The difference is the splits minus the total. Splits of -100000 and 15000 against a total of
    // -80000 come to -85000, a difference of -5000.
    int64_t sum = 0;
    for (const Split& split : s.splits) sum += split.amount;
    std::string text = what + " does not balance: its amount is " + links::iif::Amount(s.total) +
                       " and its splits come to " + links::iif::Amount(sum) + " (difference " +
                       links::iif::Amount(sum - s.total) + ").";
    if (s.unlinked > 0) text += "  Some of its amounts have no account.";
    text += "  Nothing was exported.";
    // Brings the arrow back before the message, as the export may be stopped in the middle of its
    // loop.
    InitCursor();
    utilities::StopMessage(Str255(text));
}

}  // namespace

namespace links::olderqif {

// Finds the gross pay link, adds up net and gross, then builds the splits. Income of 1000 and a
// deduction of 200 give a total of -800 and splits of -1000 and 200, which add up to it. The two
// passes over the rows must skip the same lines, or the sums drift apart.
CheckSplits PaycheckSplits(const std::vector<YTDRecord>& rows) {
    CheckSplits out;
    Str255 grossFirst, grossSecond;
    bool grossLink = false;
    // The search runs to the end of the chain, so with several gross pay links the last one
    // counts.
    for (AltQIFInMemHndl n = EXPORTUPDATEUTILS_FIRSTLINKMATCH; n; n = (**n).next)
        if ((**n).VariableKind == kTotalsKind && (**n).VariableIndex == kGrossPayIndex) {
            grossLink = true;
            grossFirst = Str255((**n).AccountName);
            grossSecond = Str255((**n).CategoryName);
        }
    LongInt net = 0, gross = 0;
    for (const YTDRecord& row : rows) {
        if (row.kind == ytdDeduction)
            net -= LineTotal(row);
        else if (row.kind != ytdEmployer && !MovesNoMoney(row)) {
            net += LineTotal(row);
            gross += LineTotal(row);
        }
    }
    out.total = -net;
    // One split stands for all wages here. If the link has no usable name, a gross other than zero
    // is counted as unlinked.
    if (grossLink) AddSplit(out, SplitAccount(grossFirst, grossSecond), -gross);
    for (const YTDRecord& row : rows) {
        if (row.kind == ytdEmployer || MovesNoMoney(row)) continue;
        const bool deduction = row.kind == ytdDeduction;
        // The wages are already in the gross split; adding them again would count them twice.
        // Deductions still go line by line.
        if (grossLink && !deduction) continue;
        const LongInt v = LineTotal(row);
        if (v == 0) continue;
        // Deductions and general lines are looked up under their own kind; each other kind that
        // gets this far is looked up as income.
        const SmallInt kind = deduction || row.kind == ytdGeneral ? row.kind : SmallInt(ytdIncome);
        Str255 first, second;
        EXPORTUPDATEUTILS_GETCATTITLE(row.item, kind, first, second, Str255(), false);
        // The signs mirror the net: income lowers the sum and deductions raise it, so the splits
        // reach -net.
        AddSplit(out, SplitAccount(first, second), deduction ? v : -v);
    }
    return out;
}

std::string BigBusinessLine(LongInt checkNumber, LongWord date, const NewRecord& employee, const CheckSplits& splits) {
    // The net is negated to come out positive, while the splits keep their signs: a total of -800
    // is written as 800, followed by pairs such as -1000 and 200. The double tab after the name
    // leaves an empty column, and the line ends with a tab before CR LF.
    std::string line = iif::Field(std::to_string(checkNumber)) + "\t" + iif::Date(date) + "\t" +
                       iif::Field(std::string(employee.name.bytes())) + "\t\t" + iif::Amount(-splits.total);
    for (const Split& s : splits.splits) line += "\t" + iif::Field(s.account) + "\t" + iif::Amount(s.amount);
    return line + "\t\r\n";
}

}  // namespace links::olderqif

namespace {

// The bank account of an IIF transaction: the Net Pay link's first usable
// name, else the account of the export preferences.
std::string BankAccount() {
    // Starts from the preferences, so a net pay link without a usable name changes nothing. If
    // several links have one, the last wins.
    std::string bank(NEWPREFS_QBACCOUNTNAME.bytes());
    for (AltQIFInMemHndl n = EXPORTUPDATEUTILS_FIRSTLINKMATCH; n; n = (**n).next)
        if ((**n).VariableKind == kTotalsKind && (**n).VariableIndex == kNetPayIndex) {
            const std::string account = SplitAccount(Str255((**n).AccountName), Str255((**n).CategoryName));
            if (!account.empty()) bank = account;
        }
    return bank;
}

}  // namespace

namespace links::olderqif {

// The TRNS line carries the total as it is and the SPL lines carry the splits with the sign
// turned, so the transaction adds up to zero: -800, then 1000 and -200.
std::string IIFTransaction(const setprintunit::PostedCheck& check, LongWord date, const NewRecord& employee,
                           const CheckSplits& splits, const std::string& bank) {
    const std::string when = iif::Date(date);
    const std::string name(employee.name.bytes());
    const LongInt number = check.index.checkNumber;
    iif::Writer out;
    out.add("TRNS").add("CHECK").add(when).add(bank).add(name).add(iif::Amount(splits.total));
    // A negative check number is written as "DD"; zero and above go out as digits.
    out.add(number < 0 ? "DD" : std::to_string(number)).add("Payroll Check").add("N").add("N").add(name);
    out.add(employee.street.bytes()).add(CityLine(employee));
    out.endLine();
    // The splits carry the other side of the bank's amount: wages as debits, deductions as credits.
    for (const Split& s : splits.splits) {
        // The fields run in the same order as on the TRNS line, so the empty ones hold the places
        // of name, number and memo and must not be dropped.
        out.add("SPL").add("CHECK").add(when).add(s.account).add("").add(iif::Amount(-s.amount));
        out.add("").add("").add("N").add("").add("");
        out.endLine();
    }
    iif::WriteEnd(out);
    return out.text();
}

std::string ListingBlock(const setprintunit::PostedCheck& check, LongWord date, const NewRecord& employee,
                         const CheckSplits& splits) {
    Str255 shortDate;
    UTILITIES_DATESTRINGWRAPPER(date, 0, shortDate, nullptr);
    std::string t;
    t += "Date:\t" + iif::Field(shortDate.bytes()) + "\r\n";
    // The number goes out as stored here; the "DD" form belongs to IIFTransaction.
    t += "Check #:\t" + std::to_string(check.index.checkNumber) + "\r\n";
    t += "Amount:\t" + iif::Amount(-splits.total) + "\r\n";
    t += "Name:\t" + iif::Field(employee.name.bytes()) + "\r\n";
    t += "\t" + iif::Field(employee.street.bytes()) + "\r\n";
    t += "\t" + iif::Field(CityLine(employee)) + "\r\n";
    t += "\t" + iif::Field(employee.ssn.bytes()) + "\r\n";
    // The splits keep their own signs while the amount above is the positive net, so a net of 800
    // can stand over -1000 and 200.
    for (const Split& s : splits.splits) t += iif::Field(s.account) + "\t" + iif::Amount(s.amount) + "\r\n";
    t += "----------------\r\n\r\n";
    return t;
}

}  // namespace links::olderqif

// The destination is settled first, then the whole text is built in memory and written in one go
// at the end. That order is what lets a cancelled dialog, an unreadable list or a paycheck that
// does not balance end the export with no file written.
bool EXPORTUPDATEUTILS_EXPORTIT(const FSSpec& list, LongWord date, bool formatted, bool fixedQIF, bool fixedIIF) {
    using namespace links;
    EXPORTUPDATEUTILS_THEQIFFLAGS = 0;
    // Both forms need formatted: a plain listing ignores NEWPREFS_LINKTO and gets no extension.
    const bool bigBusiness = formatted && NEWPREFS_LINKTO == kBigBusinessLink;
    const bool iifForm = formatted && NEWPREFS_LINKTO == kIIFLink;
    const char* extension = !formatted ? "" : bigBusiness ? ".BB" : iifForm ? ".IIF" : ".QIF";
    FSSpec file{};
    // When both fixed flags are set, this one wins. Neither fixed form shows the save dialog.
    if (fixedIIF) {
        FSMakeFSSpec(0, GLOBALVARIABLES_ORIGINALVREFNUM, Str255("Payroll Post.IIF"), &file);
    } else if (fixedQIF) {
        FSMakeFSSpec(0, GLOBALVARIABLES_ORIGINALVREFNUM, Str255(std::string("Payroll Post") + extension), &file);
    } else {
        Str255 shortDate;
        UTILITIES_DATESTRINGWRAPPER(date, 0, shortDate, nullptr);
        if (!CARBONSUPPORT_MYPUTFILE(Str255("Save export file as:"), shortDate + (std::string(" Export") + extension).c_str(),
                                     kCreator, kTextType, file))
            return false;
    }
    std::vector<EZEntryRec> entries;
    if (!EZReadList(Str255(list.name), entries)) {
        utilities::StopMessage(Str255("The employee list \"" + Utf8(list.name.bytes()) +
                                      "\" could not be opened.  Nothing was exported."));
        return false;
    }
    std::string text;
    if (iifForm) {
        // The headers belong once at the top of the file, so they are written before the loop and
        // not with each transaction.
        iif::Writer headers;
        iif::WriteHeaders(headers);
        text = headers.text();
    } else if (formatted) {
        text = "!Type:Bank\r\n";
    }
    // Looked up once, since the links and the preference are the same for all paychecks; the other
    // forms do not use it.
    const std::string bank = iifForm ? BankAccount() : std::string();
    int taken = 0;
    for (const EZEntryRec& e : entries) {
        const Str255 fileName(e.name);
        NewRecord employee{};
        // An employee whose file cannot be read is passed over and the export goes on with the
        // next.
        if (!journal::ReadEmployee(fileName, employee)) continue;
        for (const setprintunit::PostedCheck& check :
             setprintunit::ReadPayHistory(fileName, GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot])) {
            // Selection goes by the posting date, not by an override date, and a check whose start
            // is not below its end is left out.
            if (!UTILITIES_SAMEDAY(check.index.postingDate, date) || check.index.start >= check.index.end) continue;
            const CheckSplits splits = olderqif::PaycheckSplits(check.rows);
            // The second test refuses a paycheck that has an amount but no split at all. One with
            // neither passes.
            if (!splits.balanced() || (splits.splits.empty() && splits.total != 0)) {
                // One refused paycheck ends the whole export: the flag is cleared for code that
                // reads it later, and the text gathered so far is dropped.
                QUICKBOOKSLINK_QB_EXPORTISVALID = false;
                ReportUnbalanced("The paycheck " + std::to_string(check.index.checkNumber) + " of " +
                                     Utf8(employee.name.bytes()) + " dated " + iif::Date(check.index.postingDate),
                                 splits);
                return false;
            }
            // The override changes just the date written to the file. The selection above and the
            // message about an unbalanced check keep the posting date.
            const LongWord when = EXPORTUPDATEUTILS_OVERRIDEDATE ? EXPORTUPDATEUTILS_ALTEXPORTDATE
                                                                  : check.index.postingDate;
            if (!formatted)
                text += olderqif::ListingBlock(check, when, employee, splits);
            else if (iifForm)
                text += olderqif::IIFTransaction(check, when, employee, splits, bank);
            else
                text += bigBusiness ? olderqif::BigBusinessLine(check.index.checkNumber, when, employee, splits)
                                    : qif::PaycheckText(check, employee, splits, when, false);
            // Counts paychecks, not employees; the test after the loop needs it because the text
            // may already hold header lines.
            ++taken;
        }
    }
    InitCursor();
    // Leaves before the write, so no file holding nothing but headers is produced.
    if (taken == 0) {
        utilities::MessageAlert(utilities::MessageIcon::Caution,
                                Str255("Warning:  No records were exported.  Check the date entry of the export dialog "
                                       "\xE2\x80\x93 it doesn't appear to match payroll records."));
        return false;
    }
    if (const OSErr err = carbonsupport::WriteFileBeside(file, text, kCreator, kTextType); err != noErr) {
        // The error is also kept in the global, besides being shown to the user.
        GLOBALVARIABLES_THEERR = err;
        iif::ReportFileError(err, ("writing the export file \"" + Utf8(file.name.bytes()) + "\".  Nothing was exported.")
                                      .c_str());
        return false;
    }
    // Reached only after a successful write, so a failed export is neither noted nor flagged as
    // exported.
    links::NoteExportedFile(file);
    QUICKBOOKSLINK_G_EXPORTEDLINKFILE = true;
    return true;
}

/*
 * Turns posted paychecks and liability checks into text records for the accounting program. Both
 * exports copy the chain of account links into a working list, add up amounts on those links,
 * write the links above 0 as splits, and compare debits with credits. The working list is the
 * state that passes between the steps, so its amounts must be back at 0 before the next check is
 * added up. Finished records gather in a local string and reach the caller's batch only after the
 * last check has passed, so an early return leaves the batch as it was.
 */
#include "links/BrovikExchange.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfo.h"
#include "items/BitChecker.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/V9CheckRoutines.h"
#include "links/IIFExport.h"
#include "links/IIFLiabilities.h"
#include "links/RegisterMarks.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

using links::iif::Amount;

// Slots of GLOBALVARIABLES_ALTVREFS that hold the directory of the employee files and that of the
// check registers.
constexpr SmallInt kEmployeeFolderSlot = 1;
constexpr SmallInt kRegistersFolderSlot = 2;
constexpr SmallInt kLinkMessages = 527;
constexpr SmallInt kUnbalancedLiabilityAlert = 550;
constexpr SmallInt kEICLinkIndex = 4;  // kind 8, index 4: the advance EIC payment line
constexpr const char* kProgramName = "Brovik";

bool Bit(LongInt flags, int bit) { return ((flags >> bit) & 1) != 0; }

LongInt LineTotal(const YTDRecord& line) { return line.amount + line.amount2 + line.amount3; }

// The chain as a list of records to work on; the chain itself is never changed.
std::vector<BrovikLinkRec> CopyOf(BrovikLinkHndl links) {
    std::vector<BrovikLinkRec> out;
    for (BrovikLinkHndl l = links; l; l = (**l).next) {
        BrovikLinkRec r = (**l).link;
        // Most link amounts are built up with +=, so a figure left in the chain would be counted
        // into the first check.
        r.amount = 0;
        out.push_back(r);
    }
    return out;
}

// The splits of a record (every link whose amount is above 0, in chain
// order) appended to record; true when their debits equal their credits.
// balance is debits minus credits of what was written.
bool WriteSplits(const std::vector<BrovikLinkRec>& links, std::string& record, long long& balance) {
    // Set here, so a caller need not clear it. A record with no link above 0 keeps balance 0 and
    // passes with its head alone.
    balance = 0;
    bool first = true;
    for (const BrovikLinkRec& link : links) {
        // A link that ends below 0 is missing from the balance as well as from the text, so its
        // counterpart on the other side then shows up as the difference.
        if (link.amount <= 0) continue;  // neither written nor counted
        BROVIKLINK_ALTPUTLINE(link, record, first);
        first = false;
        // Summed in long long, so many large splits cannot overflow LongInt. A debit of 1000 with
        // credits of 800 and 200 comes to 0.
        balance += link.debit ? link.amount : -static_cast<long long>(link.amount);
    }
    // The line is ended even when it does not balance; the callers build it in a text of their own
    // and drop it in that case.
    record += '\r';
    return balance == 0;
}

// Caution alert 1045 with an item of STR# 527 (the fallback while the item is empty).
void ShowLinkMessage(SmallInt item, const char* fallback) {
    Str255 text;
    GetIndString(text, kLinkMessages, item);
    if (text.empty()) text = Str255(fallback);
    InitCursor();
    utilities::MessageAlert(utilities::MessageIcon::Caution, text);
}

void ReportUnbalancedPaycheck(LongInt number, const NewRecord& employee, long long balance) {
    const std::string which =
        number == kDirectDepositCheckNumber ? "the direct deposit" : "check " + std::to_string(number);
    InitCursor();
    ParamText(Str255::fromBytes(which + " of " + std::string(employee.name.bytes()) + " does not balance " +
                                links::brovik::DifferenceText(balance)),
              Str255(kProgramName), Str255(), Str255());
    StopAlert(links::brovik::kUnbalancedExportAlert, nullptr);
}

void ReportReadError(OSErr err, const std::string& what) {
    // The added sentence holds because callers return after this report without touching the
    // batch.
    links::iif::ReportFileError(err, (what + "  Nothing was exported.").c_str());
}

// The record of one paycheck, or false (record untouched) when it does not balance.
bool PaycheckRecord(const setprintunit::PostedCheck& check, const NewRecord& employee, SmallInt departmentIndex,
                    LongWord postDate, std::vector<BrovikLinkRec>& links, std::string& record, long long& balance) {
    // The same list serves check after check; without this reset the amounts of the previous check
    // would be added to this one.
    for (BrovikLinkRec& link : links) link.amount = 0;
    LongInt gross = 0, net = 0;
    for (const YTDRecord& line : check.rows) {
        if (line.kind == ytdDeduction) {
            // A deduction lowers net and leaves gross alone. With an income of 1000 and a
            // deduction of 200, gross is 1000 and net 800; gross on a debit link against net and
            // the deduction on credit links gives 1000 - 800 - 200 = 0.
            net -= line.amount;
        } else if (line.kind == ytdEmployer || line.kind == ytdIncomeNotPaid) {
            // These two kinds enter neither gross nor net, but the matching loop further down
            // still puts them on their links.
            continue;
        } else if (!BITCHECKER_INCISANYREIMBURSEMENT(line.typeWord) && !Bit(line.empFlags, 11) &&
                   !Bit(line.empFlags, 15)) {
            // Reached only by lines that are no reimbursement and have bits 11 and 15 of empFlags
            // clear. Lines left out here can still reach a link of their own below.
            gross += LineTotal(line);
            net += LineTotal(line);
        }
    }
    std::string text = links::brovik::RecordHead(check.index.checkNumber, postDate, net, Str255(employee.name),
                                                 Str255(QUICKBOOKSLINK_BROVIKCASHACCT));

    // Gross goes to the totals link of the employee's department when the chain has one, else to
    // index 1. An employee with department index 3 and no totals link 3 is booked on link 1.
    bool departmentLinked = false;
    for (const BrovikLinkRec& link : links)
        if (link.kind == kLinkKindTotals && link.index == departmentIndex) departmentLinked = true;
    const SmallInt grossIndex = departmentLinked ? departmentIndex : 1;
    for (BrovikLinkRec& link : links) {
        if (link.kind != kLinkKindTotals) continue;
        // Index 0 of the totals kind is net pay. Totals links of other departments keep 0 from the
        // reset and so are not written.
        if (link.index == 0) link.amount = net;
        else if (link.index == grossIndex) link.amount = gross;
    }
    // A line is added to each link that matches it, and a link can gather several lines, hence the
    // +=. Totals links are left out because their amounts were set above.
    for (const YTDRecord& line : check.rows)
        for (BrovikLinkRec& link : links)
            if (link.kind != kLinkKindTotals && links::LinkMatchesLine(link.kind, link.index, line.kind, line.item))
                link.amount += LineTotal(line);

    // The splits go to the local text, so a refused check leaves nothing behind in record.
    if (!WriteSplits(links, text, balance)) return false;
    record += text;
    return true;
}

// The records of one employee's checks of the day; false when one does not balance.
bool EmployeeRecords(const Str255& file, LongWord checkDate, LongWord postDate, std::vector<BrovikLinkRec>& links,
                     std::string& records, int& found, bool& readFailed) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    SmallInt ref = 0;
    if (HOpenDF(0, folder, file, fsRdPerm, &ref) != noErr) return true;  // a missing employee is passed over
    NewRecord employee{};
    LongInt count = LongInt(sizeof employee);
    OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &employee, Str255("NewRecord"));
    // Closed before the result is looked at, so the error returns below leave no file open.
    FSClose(ref);
    // A file shorter than the record can be read without an error; it is treated as a failure so
    // that a half-filled employee is not used.
    if (err == noErr && count != LongInt(sizeof employee)) err = eofErr;
    if (err != noErr) {
        ReportReadError(err, "reading the employee file \"" + std::string(file.bytes()) + "\".");
        readFailed = true;
        return false;
    }
    // Moved up by one because index 0 of the totals links stands for net pay; a department result
    // of 0 becomes index 1, the same one used as the fallback for gross.
    const SmallInt departmentIndex = SmallInt(QUICKBOOKSLINK_RETRIEVEDEPT(employee.department) + 1);
    const std::vector<setprintunit::PostedCheck> checks = setprintunit::ReadPayHistory(file, folder, &err);
    if (err != noErr && err != fnfErr) {  // no pay history at all: no checks
        ReportReadError(err, "reading the pay history of \"" + std::string(file.bytes()) + "\".");
        readFailed = true;
        return false;
    }
    for (const setprintunit::PostedCheck& check : checks) {
        // A check whose start is not below its end has no rows to export. It is passed over before
        // the count, so a day with only such checks ends in the warning that nothing was exported.
        if (!UTILITIES_SAMEDAY(check.index.postingDate, checkDate) || check.index.start >= check.index.end) continue;
        ++found;
        long long balance = 0;
        if (!PaycheckRecord(check, employee, departmentIndex, postDate, links, records, balance)) {
            ReportUnbalancedPaycheck(check.index.checkNumber, employee, balance);
            // One unbalanced check ends the export; readFailed stays false, which tells the caller
            // that the records and not a file were the cause.
            return false;
        }
    }
    return true;
}

// The sum of the advance EIC credit allocations of an entry, as a positive amount.
LongInt EICCredit(const V9Register& e) {
    // The allocations are added with their signs and only the sum is made positive: -30 and -20
    // give 50.
    long long sum = 0;
    for (int slot = 0; slot < 10; ++slot)
        if (e.items[slot] == kLiabItemAdvEIC) sum += e.itemAmounts[slot];
    return LongInt(std::llabs(sum));
}

void ReportUnbalancedLiability(const V9Register& e, long long credits, long long debits) {
    InitCursor();
    ParamText(Str255(std::to_string(e.number)), Str255(e.payee), Str255(Amount(credits)),
              Str255(Amount(debits) + "  " + links::brovik::DifferenceText(debits - credits)));
    StopAlert(kUnbalancedLiabilityAlert, nullptr);
}

// The record of one liability check, or false (record untouched) when its
// allocations or its splits do not add up.
bool LiabilityRecord(const V9Register& e, LongWord recordDate, const Str255& cashAccount,
                     const std::vector<BrovikLinkRec>& reversed, std::string& record) {
    std::vector<BrovikLinkRec> links = reversed;  // each check starts from the reversed sides, amounts 0
    const LongInt eic = EICCredit(e);
    long long total = 0;
    for (int slot = 0; slot < 10; ++slot) {
        const LongInt code = e.items[slot];
        const LongInt amount = e.itemAmounts[slot];
        // Code 0 marks an unused slot. The advance EIC is a credit and is set on its own link
        // after this loop.
        if (code == 0 || code == kLiabItemAdvEIC) continue;
        for (BrovikLinkRec& link : links) {
            // Only debit links take allocations. One that matches no link is missing from total
            // and one that matches two is counted twice; either way the comparison below refuses
            // the check.
            if (!link.debit || !links::LinkMatchesAllocation(link.kind, link.index, code)) continue;
            link.amount += amount;
            total += amount;
        }
    }
    // Assigned and not added, so it replaces whatever the allocation loop may have put on this
    // link.
    for (BrovikLinkRec& link : links)
        if (link.kind == kLinkKindSummary && link.index == kEICLinkIndex) link.amount = eic;
    // The allocations must cover the check plus the credit that reduced it: a check of 500 with an
    // EIC credit of 50 needs allocations of 550.
    if (total != static_cast<long long>(e.amount) + eic) {
        ReportUnbalancedLiability(e, static_cast<long long>(e.amount) + eic, total);
        return false;
    }
    // The check itself is credited to the cash account, found by its number without regard to case
    // or diacritics. In the example, debits of 550 meet credits of 500 here and 50 for the EIC. If
    // no link has that number, the 500 is missing and WriteSplits refuses the record.
    for (BrovikLinkRec& link : links) {
        if (!EqualString(Str255(link.number), cashAccount, false, false)) continue;
        link.debit = 0;
        link.amount += e.amount;
    }
    std::string text = links::brovik::RecordHead(e.number, recordDate, e.amount, Str255(e.payee), cashAccount);
    long long balance = 0;
    if (!WriteSplits(links, text, balance)) {
        // WriteSplits returns only debits minus credits, so the debits are added up again and the
        // credits derived from them: debits of 550 with a balance of 50 mean credits of 500.
        long long debits = 0;
        for (const BrovikLinkRec& link : links)
            if (link.amount > 0 && link.debit) debits += link.amount;
        ReportUnbalancedLiability(e, debits - balance, debits);
        return false;
    }
    record += text;
    return true;
}

}  // namespace

namespace links::brovik {

std::string RecordHead(LongInt number, LongWord date, LongInt amount, const Str255& paidTo,
                       const Str255& cashAccount) {
    Str255 dateText;
    UTILITIES_DATESTRINGWRAPPER(date, 0, dateText, nullptr);
    std::string head;
    // The order of this list is the order of the fields. The empty string holds the place of the
    // memo; without it the cash account would move into the fifth field.
    for (const std::string& field : {std::to_string(number), std::string(dateText.bytes()), Amount(amount),
                                     std::string(paidTo.bytes()), std::string(), std::string(cashAccount.bytes())}) {
        head += links::iif::Field(field);
        head += '\t';
    }
    return head;
}

// The sign picks the wording and the amount is shown without it, so -500 reads as credits
// exceeding debits. The callers here pass only balances other than 0.
std::string DifferenceText(long long balance) {
    const std::string amount = Amount(std::llabs(balance));
    return (balance < 0 ? "(credits exceed debits by $ " : "(debits exceed credits by $ ") + amount + ").";
}

}  // namespace links::brovik

void BROVIKLINK_ALTPUTLINE(const BrovikLinkRec& link, std::string& record, bool first) {
    // RecordHead already ends with a TAB, so only the splits after the first need one in front.
    if (!first) record += '\t';
    const std::string amount = Amount(link.amount);
    record += link.number.bytes();
    record += links::brovik::kSplitSeparator;
    record += link.name.bytes();
    record += links::brovik::kSplitSeparator;
    if (!link.debit) record += amount;
    record += links::brovik::kSplitSeparator;
    if (link.debit) record += amount;
}

void BROVIKLINK_EXPORTBROVIK(const Str255& listName, LongWord checkDate, LongWord postDate, std::string& batch,
                             BrovikLinkHndl links, bool& failed) {
    // A named object, so it lives until the function returns, although nothing below refers to it.
    const links::brovik::PlainMoney plain;
    std::vector<EZEntryRec> entries;
    if (!EZReadList(listName, entries)) {
        InitCursor();
        utilities::StopMessage(Str255::fromBytes("The employee list \"" + std::string(listName.bytes()) +
                                                 "\" could not be opened.  Nothing was exported."));
        failed = true;
        return;
    }
    // One working copy serves all employees; PaycheckRecord clears its amounts for each check.
    std::vector<BrovikLinkRec> working = CopyOf(links);
    std::string records;
    int found = 0;
    for (const EZEntryRec& entry : entries) {
        bool readFailed = false;
        if (!EmployeeRecords(Str255(entry.name), checkDate, postDate, working, records, found, readFailed)) {
            // The validity flag is cleared only for records that do not balance, not for a file
            // that could not be read.
            if (!readFailed) QUICKBOOKSLINK_QB_EXPORTISVALID = false;
            failed = true;
            return;
        }
    }
    InitCursor();
    if (found == 0) {
        ShowLinkMessage(links::brovik::kNoPaychecksItem,
                        "Warning:  No records were exported.  Check the date entry of the export dialog; it doesn't "
                        "appear to match payroll records.");
        failed = true;
        return;
    }
    // The only place where batch changes, reached once every employee has passed and at least one
    // check was found.
    batch += records;
}

void BROVIKLINK_EXPORTBROVIKLIABS(std::string& batch, BrovikLinkHndl links, const Str255& registerName,
                                  LongWord checkDate, LongWord postDate, const Str255& cashAccount,
                                  const Str255& cashName, bool includePosted, bool& failed,
                                  std::vector<V9Register>& taken) {
    // A liability check credits what the paychecks debited and debits the
    // liability accounts they credited; the net-pay link names the cash account.
    std::vector<BrovikLinkRec> working = CopyOf(links);
    Str255 cash = cashAccount;
    for (BrovikLinkRec& link : working) {
        // The reversal is done once on the working copy, and LiabilityRecord then copies it for
        // each check because it changes sides and amounts itself.
        link.debit = link.debit ? 0 : 1;
        if (link.kind != kLinkKindTotals || link.index != 0) continue;
        if (cash.empty()) {
            cash = Str255(link.number);
        } else {
            // The net-pay link takes the given account, so the search by number in LiabilityRecord
            // finds it and credits the check there.
            link.number = PStr<33>::fromBytes(cashAccount.bytes());
            link.name = PStr<33>::fromBytes(cashName.bytes());
        }
    }

    std::vector<V9Register> entries;
    {
        const OSErr err = links::ReadRegister(registerName, GLOBALVARIABLES_ALTVREFS[kRegistersFolderSlot], entries);
        if (err != noErr) {
            ReportReadError(err, "reading the check register \"" + std::string(registerName.bytes()) + "\".");
            failed = true;
            return;
        }
    }

    std::string records;
    std::vector<V9Register> found;
    for (const V9Register& e : entries) {
        if (!UTILITIES_SAMEDAY(e.date, checkDate) || !Bit(e.flags, kRegFlagSystemCheck) ||
            Bit(e.flags, kRegFlagVoid) || (Bit(e.flags, kRegFlagPostedToAccounting) && !includePosted))
            continue;
        // With equal dates the entry keeps its own date value, which lies on the same day as
        // checkDate but need not be identical to it.
        const LongWord date = postDate != checkDate ? postDate : e.date;
        if (!LiabilityRecord(e, date, cash, working, records)) {
            QUICKBOOKSLINK_QB_EXPORTISVALID = false;
            failed = true;
            return;
        }
        // Held back from taken until the whole register has passed, so a refused batch hands back
        // no entry that could be marked as posted.
        found.push_back(e);
    }
    InitCursor();
    if (found.empty()) {
        ShowLinkMessage(links::brovik::kNoLiabilityChecksItem,
                        "Warning:  No liability checks were exported.  Check the date and the register, and/or mark "
                        "the box allowing checks already posted to be exported.");
        failed = true;
        return;
    }
    batch += records;
    taken.insert(taken.end(), found.begin(), found.end());
}

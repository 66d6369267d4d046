// Direct deposit: writing the bank files. The entries of a paycheck appended
// to the open period's transmit file (its file begun, completed and
// replaced as the deposits' dates ask), the NACHA records, the pre-note
// file, the late transmit file of a payroll date, and a deposit taken out
// again when its check is replaced or deleted (ACHSupport.h).
#include "ledgers/ACHSupport.h"
#include "ledgers/ACHSupportInternal.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoScreen.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Snapshot.h"
#include "storage/PostingJournal.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/FolderNames.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/UnwrittenFiles.h"
#include "platform/Windows.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/IdentityFields.h"
#include "ui/Utilities.h"

using namespace achshared;

namespace achshared {

// ---- Entries -----------------------------------------------------------------------------
// One entry of an account, counted into the running totals.
void FillEntry(ACHBlock& record, const ACHEmployeeRec& account, LongInt amount, bool prenote, const Str255& name) {
    // Starting from blanks leaves the positions that are not filled below, 40-54, as spaces. The
    // entry hash and the next sequence number move on here, but ACHSUPPORT_G_ACH_MASTERCOUNT does
    // not: each caller that keeps the record must add one to it, or the control records and the
    // capacity check count too few entries.
    ACHSUPPORT_BLANKBLOCK(record);
    const bool savings = Bit(account.flags, achEmpSavings);
    // Codes 22 (checking) and 32 (savings) are live credits, 23 and 33 their zero-amount
    // pre-notifications. RemovePaycheckDeposit tells money from announcements by these same codes
    // when it adds up a file again.
    const char* code = prenote ? (savings ? "33" : "23") : (savings ? "32" : "22");
    const Str255 bank = FirstEight(Str255(account.routing));
    ACHSUPPORT_FILLBLOCK(record, Str255("6"), false, 1, 1);
    ACHSUPPORT_FILLBLOCK(record, Str255(code), true, 2, 3);
    ACHSUPPORT_FILLBLOCK(record, bank, true, 4, 11);
    // The ninth digit is worked out again from the eight before it, not copied from the stored
    // number, so positions 4-12 agree with each other.
    const char check[2] = {ACHSUPPORT_ACHGETCHECKDIG(bank), '\0'};
    ACHSUPPORT_FILLBLOCK(record, Str255(check), true, 12, 12);
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_ACHSTRIPNONNUMS(Str255(account.account)), false, 13, 29);
    // The amount is in cents without a decimal point: 1,234.56 is 123456 and is written as
    // 0000123456.
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(prenote ? 0 : amount)), true, 30, 39);
    ACHSUPPORT_FILLBLOCK(record, name, false, 55, 76);
    ACHSUPPORT_FILLBLOCK(record, Str255("00"), true, 77, 78);
    ACHSUPPORT_FILLBLOCK(record, Str255("0"), true, 79, 79);
    ACHSUPPORT_FILLBLOCK(record, OriginDFI(), true, 80, 87);
    // Positions 80-94 together are the trace number: the originating bank, then the running
    // sequence number. That number must be written before it is advanced below, because
    // PaycheckLink::first refers to the value the entry carries.
    ACHSUPPORT_FILLBLOCK(record, Str255(Digits(ACHSUPPORT_G_ACH_MASTERINDEX, 7)), true, 88, 94);
    // A pre-notification adds no money, yet its bank still goes into the hash and it still uses up
    // a sequence number, as the bank counts it like any other entry.
    if (!prenote) ACHSUPPORT_G_ACH_MASTERAMOUNT += amount;
    ACHSUPPORT_ADDTOMASTERHASH(bank);
    ++ACHSUPPORT_G_ACH_MASTERINDEX;
}

// Why an originating DFI identification cannot be used; empty when it can:
// eight digits (not all zeros), or a whole routing number that passes its check.
std::string OriginDFIProblem(const Str255& dfi) {
    // Stripping can only shorten a text, so an unchanged length means that it held nothing but
    // digits. An empty text passes this test too and is turned away by the length tests that
    // follow.
    const bool digitsOnly = ACHSUPPORT_ACHSTRIPNONNUMS(dfi).size() == dfi.size();
    const bool good = digitsOnly && ((dfi.size() == 8 && dfi.bytes() != "00000000") ||
                                     (dfi.size() == 9 && ACHSUPPORT_ACHHANDLECHECKSUM(dfi)));
    if (good) return {};
    if (dfi.empty())
        return "The originating DFI identification is empty.  Please enter the first eight digits of your bank's "
               "routing number.";
    return "The originating DFI identification that you entered (" + dfi.utf8() +
           ") isn't the first eight digits of a bank routing number.  Please check it.";
}

// Why the settings cannot make a file; empty when they can.
std::string PrefsProblem(const ACHPrefs& prefs) {
    // The first problem found is the one reported, in the order destination, originating DFI,
    // company routing number. Both the paycheck entries and the pre-note file ask here before they
    // write anything.
    if (std::string p = achsupport::RoutingProblem(Str255(prefs.destination), "immediate destination"); !p.empty())
        return p;
    if (std::string p = OriginDFIProblem(Str255(prefs.originDFI)); !p.empty()) return p;
    const Str255 routing(prefs.routing);
    // A credits-only file has no offset entry, so the company's own routing number may be left
    // empty. One that was typed in is checked all the same, whatever the flag says.
    if (!(Bit(prefs.flags, achPrefsCreditsOnly) && routing.empty())) {
        if (std::string p = achsupport::RoutingProblem(routing); !p.empty()) return p;
    }
    return {};
}

// Why an account cannot be paid into; empty when it can.
std::string AccountProblem(const ACHEmployeeRec& account, const Str255& employee) {
    const std::string problem =
        achsupport::RoutingProblem(Str255(account.routing), "bank routing number of " + employee.utf8() + "'s account");
    if (!problem.empty()) return problem;
    // The entry carries just the digits of the account number, so a number made of letters or
    // dashes alone would leave the field blank.
    if (ACHSUPPORT_ACHSTRIPNONNUMS(Str255(account.account)).empty())
        return "The bank account number of " + employee.utf8() +
               "'s Direct Deposit has no digits.  Please check it.";
    return {};
}

// The entries of one paycheck: further accounts first (their fixed amounts as
// far as the net goes), then the main account with the rest.
std::vector<PlannedEntry> PlanEntries(const ACHEmployeeRec& main, const std::vector<ACHEmployeeRec>& further) {
    // Example with everything pre-noted and a net of 100000 cents: accounts with fixed amounts of
    // 30000 and 80000 get 30000 and 70000, and nothing is left, so the main account gets no entry.
    // With a net of 150000 they get 30000 and 80000, and the main account 40000.
    std::vector<PlannedEntry> plan;
    const LongInt net = main.netAmount;  // packed fields are read by value
    int64_t remaining = std::max<LongInt>(net, 0);
    for (std::size_t i = 0; i < further.size(); ++i) {
        const ACHEmployeeRec& f = further[i];
        // The remaining money is not reduced for an account still to be announced, so its fixed
        // amount flows on to the accounts after it and finally to the main one. The index kept
        // with the entry lets the caller mark exactly this account afterwards.
        if (!Bit(f.flags, achEmpPrenoted)) {
            plan.push_back({f, 0, true, SmallInt(i)});
            continue;
        }
        const LongInt fixed = f.netAmount;
        // A negative fixed amount counts as zero, and the share cannot exceed what is left, so the
        // remainder stays at zero or above.
        const int64_t share = std::min<int64_t>(std::max<LongInt>(fixed, 0), remaining);
        if (share > 0) plan.push_back({f, LongInt(share), false, SmallInt(i)});
        remaining -= share;
    }
    // Index -1 stands for the main account. When it is not yet pre-noted it gets a zero entry
    // whatever is left, even for a net pay of zero, so the plan is empty only when the main
    // account is pre-noted and no money is to be sent.
    if (!Bit(main.flags, achEmpPrenoted))
        plan.push_back({main, 0, true, -1});
    else if (remaining > 0)
        plan.push_back({main, LongInt(remaining), false, -1});
    return plan;
}

// Both tests are needed: completing a file sets the flag but leaves its running totals in place,
// so a hash other than -1 alone does not mean that entries may still be added.
bool PeriodFileOpen() { return ACHSUPPORT_G_ACH_MASTERHASH != -1 && !ACHSUPPORT_G_ACH_COMPLETED; }

// The effective entry date of a deposit as the batch header writes it.
std::string EffectiveText(LongWord checkDate) {
    // Comparing dates as YYMMDD text ignores the time of day, so two moments of one day count as
    // the same effective date.
    return std::string(ACHSUPPORT_RETURNDATE(achsupport::DepositEffectiveDate(checkDate)).bytes());
}

// Makes the open period's transmit file ready for a deposit of a check dated
// checkDate: a file that is not as its totals say is set aside first (its
// deposits written again from the pay histories), and a file whose batch has
// another effective date is completed, so that the deposit begins a file of
// its own.
OSErr ReadyOpenFileFor(LongWord checkDate) {
    if (!PeriodFileOpen()) return noErr;
    // The check comes before the dates are compared, because completing a damaged file would seal
    // wrong contents with control records. Replacing it may leave no file open, which is why the
    // open test is made again on the next line.
    if (const std::string why = achsupport::OpenFileProblem(); !why.empty()) achsupport::ReplaceDamagedOpenFile(why);
    if (!PeriodFileOpen() || g_effective.empty() || g_effective == EffectiveText(checkDate)) return noErr;
    if (const OSErr err = ACHSUPPORT_ACHWRITEFOOTER(false); err != noErr) return err;
    V11LOGGER_ADDTOLOGFILE(Str255(("Completed the Direct Deposit file \"" + achsupport::TransmitFileName() +
                                   "\": the next deposit has another effective date")
                                      .c_str()));
    // Setting the flag is what makes BeginTransmitFileIfNeeded start another file. It is set only
    // after the control records were written; on a failure the file still counts as open.
    ACHSUPPORT_G_ACH_COMPLETED = true;
    return noErr;
}

// Begins the transmit file of the open period when none is begun (or the one
// begun was completed already), its batch dated for a deposit of a check
// dated checkDate.
OSErr BeginTransmitFileIfNeeded(LongWord checkDate) {
    if (PeriodFileOpen()) return noErr;
    const LongWord effective = achsupport::DepositEffectiveDate(checkDate);
    // The effective date goes into the global before the dialog runs and before the header is
    // built, since the batch header takes it from there. The lower bound in g_earliestEffective is
    // set just for the length of the dialog.
    SecondsToDate(effective, &ACHSUPPORT_G_ACHEFFECTIVEDATE);
    if (!GLOBALVARIABLES_G_SCRIPTINGON && !g_writingFromBooks) {
        g_earliestEffective = effective;
        ACHSUPPORT_ACHGETDATES();
        g_earliestEffective = 0;
    }
    // Back to "not begun" before the header is written: ACHSUPPORT_ACHWRITEHEADER sets new totals
    // only when it succeeds, so after a failure the period does not go on with the totals of the
    // completed file.
    ACHSUPPORT_G_ACH_MASTERHASH = -1;
    ACHSUPPORT_G_ACH_COMPLETED = false;
    const OSErr err = ACHSUPPORT_ACHWRITEHEADER(false);
    // This has to follow the header, which ends by putting in a fresh period state whose effective
    // date is empty. ReadyOpenFileFor compares later deposits with this value.
    if (err == noErr) g_effective = EffectiveText(checkDate);
    return err;
}

// The check date the loaded employee's deposit is written for.
LongWord EntryCheckDate() {
    // A date set for a single entry, as the late file does for each check, goes before the
    // program's own dates; zero means that none is set.
    return g_entryDate != 0 ? g_entryDate : GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
}

// Marks accounts pre-noted once their pre-notification is in a written file.
void MarkPrenoted(const EmployeeFileRef& file, bool mainAccount, std::vector<ACHEmployeeRec> further,
                  const std::vector<SmallInt>& furtherIndexes) {
    // While another employee's record stands in for the loaded one, the mark must go to the named
    // file. A mark that cannot be saved is logged and no more, since the pre-notification is in
    // the bank file by then.
    if (mainAccount) {
        const OSErr err = g_tempLoaded ? ACHSUPPORT_ACHUPDATEPRENOTESTATUSFIXEDFILE(file.name)
                                       : ACHSUPPORT_ACHUPDATEPRENOTESTATUS();
        if (err != noErr)
            LogFailure("Direct deposit: the pre-noted mark of " + file.name.utf8() + " was not saved", err);
    }
    // The list was passed by value, so the flags change in a copy. All the further accounts are
    // written back, not just the marked ones, because WriteFurtherAccounts replaces the whole set.
    if (furtherIndexes.empty()) return;
    for (SmallInt i : furtherIndexes) {
        ACHEmployeeRec& account = further[std::size_t(i)];
        account.flags = WithBit(account.flags, achEmpPrenoted, true);
    }
    if (const OSErr err = achsupport::WriteFurtherAccounts(file.name, file.folder, further); err != noErr)
        LogFailure("Direct deposit: the pre-noted marks of " + file.name.utf8() + "'s further accounts were not saved",
                   err);
}

// The loaded employee's entries for one paycheck (ACHSUPPORT_ACHWRITEINFO).
WriteOutcome WriteEmployeeEntries(bool& deposit) {
    // The order matters: the accounts, the settings and the capacity are checked before this
    // paycheck's entries are counted, and the links and pre-noted marks follow only once the
    // entries are in the file. Refused means that this paycheck cannot be written as it stands,
    // Failed that a file operation went wrong; the late file goes on after the first and stops at
    // the second.
    deposit = false;
    GLOBALVARIABLES_THEERR = noErr;
    const ACHEmployeeRec* current = CurrentRecord();
    const Str255 employee = LoadedEmployeeName();
    if (!current) {
        KeepTheErr(paramErr);
        return WriteOutcome::Refused;
    }
    const ACHEmployeeRec main = *current;
    const EmployeeFileRef file = CurrentEmployeeFile();
    const std::vector<ACHEmployeeRec> further =
        file.name.empty() ? std::vector<ACHEmployeeRec>{} : achsupport::ReadFurtherAccounts(file.name, file.folder);

    // Every account is checked, also one that gets no money from this paycheck, and the first
    // problem refuses the whole paycheck, so that it is not written with part of its entries.
    std::string problem = AccountProblem(main, employee);
    for (const ACHEmployeeRec& f : further)
        if (problem.empty()) problem = AccountProblem(f, employee);
    if (problem.empty()) {
        if (const std::string p = PrefsProblem(ACHSUPPORT_G_ACH_PREFS); !p.empty())
            problem = p + "  (Direct Deposit settings of the company.)";
    }
    if (!problem.empty()) {
        Tell(problem + "  No Direct Deposit entry was written for " + employee.utf8() + ".", true);
        KeepTheErr(paramErr);
        return WriteOutcome::Refused;
    }

    const std::vector<PlannedEntry> plan = PlanEntries(main, further);
    // A net pay of zero or less deposits nothing: no entry, and no file is
    // begun for it.
    if (plan.empty()) {
        // An empty plan implies a pre-noted main account, so this reports a deposit although no
        // record was written. No link is kept either, and FindPaycheckDeposit will not find such a
        // check.
        deposit = Bit(main.flags, achEmpPrenoted);
        return WriteOutcome::Written;
    }
    const LongWord checkDate = EntryCheckDate();
    // This must come before the totals are read below: it may complete or replace the open file,
    // and the capacity is then that of the file the entries will really go into.
    if (const OSErr err = ReadyOpenFileFor(checkDate); err != noErr) {
        KeepTheErr(err);
        LogFailure("Direct deposit: the transmit file could not be completed before a deposit of another date", err);
        return WriteOutcome::Failed;
    }
    int64_t adding = 0;
    for (const PlannedEntry& p : plan) adding += p.amount;
    const bool begun = ACHSUPPORT_G_ACH_MASTERHASH != -1 && !ACHSUPPORT_G_ACH_COMPLETED;
    const int64_t total = (begun ? ACHSUPPORT_G_ACH_MASTERAMOUNT : 0) + adding;
    // The extra one keeps room for the offset entry: 12 entries written and 2 planned are counted
    // as 15. It is reserved even when the settings ask for credits only.
    const LongInt entries = (begun ? ACHSUPPORT_G_ACH_MASTERCOUNT : 0) + LongInt(plan.size()) + 1;
    // The limits come from the record layout. The offset entry carries the whole total in ten
    // positions, at most 9,999,999,999 cents, and the batch control has six positions for the
    // entry count. ACHSUPPORT_FILLBLOCK would drop the leading digits of anything larger without
    // an error.
    if (total > kMaxBatchAmount || entries > kMaxEntries) {
        Tell("The Direct Deposit file cannot hold the deposit of " + employee.utf8() +
                 ": a file holds at most $99,999,999.99 and 999,999 entries.  Please send the file that is there "
                 "first.",
             true);
        KeepTheErr(paramErr);
        return WriteOutcome::Refused;
    }

    if (const OSErr err = BeginTransmitFileIfNeeded(checkDate); err != noErr) {
        KeepTheErr(err);
        LogFailure("Direct deposit: the transmit file could not be begun", err);
        return WriteOutcome::Failed;
    }
    deposit = Bit(main.flags, achEmpPrenoted);

    // Taken after the file was begun, so that it holds a new file's fresh totals, and before
    // FillEntry changes them. AppendCounted gets it so that a failed write can put the totals
    // back.
    const achsupport::PeriodState before = achsupport::SaveState();
    std::vector<ACHBlock> records;
    for (const PlannedEntry& p : plan) {
        ACHBlock r{};
        FillEntry(r, p.account, p.amount, p.prenote, employee);
        ++ACHSUPPORT_G_ACH_MASTERCOUNT;
        records.push_back(r);
    }
    const std::string transmit = achsupport::TransmitFileName();
    if (const OSErr err = AppendCounted(transmit.c_str(), records, before); err != noErr) {
        // The entries did not reach the file, so the caller must not post the check as deposited,
        // whatever the pre-noted flag says.
        deposit = false;
        KeepTheErr(err);
        LogFailure("Direct deposit: the entries of " + employee.utf8() + " were not written", err);
        return WriteOutcome::Failed;
    }
    // The paycheck is kept with the file, to be found there again.
    achsupport::PaycheckLink link;
    link.employee = file.name;
    link.postingDate = checkDate;
    // This is the whole net pay, not the sum of the entries, which may be smaller when an account
    // is only being announced. FindLink compares it with the net of the posted check.
    link.net = main.netAmount;
    // The number of the paycheck's first entry is the index before counting. With an index of 8
    // and 3 records the paycheck owns entries 8 to 10, which are records 9 to 11 of the file
    // counted from 0.
    link.first = before.index;
    link.count = LongInt(records.size());
    g_links.push_back(link);
    SaveLinks(transmit, g_links);
    // (Its list kept beside it dates the file too.)
    achsupport::OpenFileAppended(transmit, before, records.size());

    bool mainPrenote = false;
    std::vector<SmallInt> furtherPrenotes;
    for (const PlannedEntry& p : plan) {
        if (!p.prenote) continue;
        if (p.accountIndex < 0)
            mainPrenote = true;
        else
            furtherPrenotes.push_back(p.accountIndex);
    }
    // Marked only now that the announcements are in the file: marking earlier and then failing to
    // write would let money go to an account the bank was not told about.
    if (mainPrenote || !furtherPrenotes.empty()) MarkPrenoted(file, mainPrenote, further, furtherPrenotes);
    return WriteOutcome::Written;
}

}  // namespace achshared

namespace achsupport {

// Searches the pre-note file for an entry with this account's routing number and account digits,
// then counts banking days from the batch's effective date. A result of 0 means that the file sets
// no waiting time for the account, and callers treat it as no restriction.
LongWord FirstLiveDayAfterPrenote(const ACHEmployeeRec& account, LongWord* settles) {
    const std::optional<std::string> bytes = ReadWhole(kACHPrenoteFileName);
    if (!bytes) return 0;
    const Str255 bank = FirstEight(Str255(account.routing));
    const char check[2] = {ACHSUPPORT_ACHGETCHECKDIG(bank), '\0'};
    // Built the way FillEntry writes it, eight digits and a computed check digit, so that it can
    // be compared directly with positions 4-12 of an entry.
    const std::string routing = std::string(bank.bytes()) + check;
    const std::string number(ACHSUPPORT_ACHSTRIPNONNUMS(Str255(account.account)).bytes());
    std::string effective;
    bool announced = false;
    std::size_t at = 0;
    while (at < bytes->size()) {
        std::size_t end = bytes->find_first_of("\r\n", at);
        if (end == std::string::npos) end = bytes->size();
        const std::string line = bytes->substr(at, end - at);
        // Skips the whole run of line-end characters, so CR, LF and CR LF files are all read and
        // empty lines vanish. At the end of the text the position is set to its size, which ends
        // the loop.
        at = bytes->find_first_not_of("\r\n", end);
        if (at == std::string::npos) at = bytes->size();
        if (line.size() < 94) continue;
        if (line[0] == '5') effective = line.substr(69, 6);
        if (line[0] != '6' || line.compare(3, 9, routing) != 0) continue;
        std::string entryAccount = line.substr(12, 17);
        // The account field is padded with blanks on the right and has to lose them before the
        // comparison. In a field of nothing but blanks the search finds nothing, the added one
        // wraps to 0 and the whole text is erased.
        entryAccount.erase(entryAccount.find_last_not_of(' ') + 1);
        if (entryAccount == number) announced = true;
    }
    // The date is tested for six digits before it is converted, because std::stoi throws on text
    // that is no number.
    if (!announced || effective.size() != 6 ||
        !std::all_of(effective.begin(), effective.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int year = 2000 + std::stoi(effective.substr(0, 2)), month = std::stoi(effective.substr(2, 2)),
              day = std::stoi(effective.substr(4, 2));
    // The pre-note settles on its effective date (a banking day); a live
    // entry may follow three banking days after that.
    LongWord live = ACHSUPPORT_ACHNEXTVALIDDAY(LongWord(platform::MacSeconds(year, month, day)));
    if (settles) *settles = live;
    // One day is added before each move to a banking day, so each pass gains a full banking day.
    // Settling on a Friday with no holiday near gives Monday, Tuesday and then Wednesday as the
    // first live day.
    for (int k = 0; k < 3; ++k) live = ACHSUPPORT_ACHNEXTVALIDDAY(live + kSecondsPerDay);
    return live;
}

// Looks at the main and the further accounts in turn and reports the first that must wait. It only
// reads, so a posting can ask before anything is written.
std::string PrenoteWaitProblem() {
    const ACHEmployeeRec* current = CurrentRecord();
    if (!current) return {};
    std::vector<ACHEmployeeRec> accounts{*current};
    const EmployeeFileRef file = CurrentEmployeeFile();
    if (!file.name.empty())
        for (const ACHEmployeeRec& f : ReadFurtherAccounts(file.name, file.folder)) accounts.push_back(f);
    const LongWord effective = DepositEffectiveDate(EntryCheckDate());
    for (const ACHEmployeeRec& account : accounts) {
        // An account not yet pre-noted needs no waiting time here: PlanEntries sends it a
        // pre-notification and no money.
        if (!Bit(account.flags, achEmpPrenoted)) continue;
        LongWord settles = 0;
        const LongWord live = FirstLiveDayAfterPrenote(account, &settles);
        // Whole days are compared, as the two moments may carry different times of day. A deposit
        // effective on the first live day itself is allowed.
        if (live == 0 || effective / kSecondsPerDay >= live / kSecondsPerDay) continue;
        return "its account's pre-note settles on " + DateText(settles).utf8() + "; a deposit may follow from " +
               DateText(live).utf8() + ", three banking days later";
    }
    return {};
}

namespace {
// The paycheck among the links: of the employee and posting date, the one of
// the net pay when there are several, else (unless the net pay must fit) the last.
std::optional<std::size_t> FindLink(const std::vector<PaycheckLink>& links, const Str255& employee, LongWord date,
                                    LongInt net, bool exactNet = false) {
    // With links of 50000 and 70000 for one employee and date, a search for 50000 keeps the first
    // even though the second comes later. A search for 60000 gives the second, being the last, or
    // nothing when the net must be exact. If several links fit, the last of them is taken. File
    // names are compared without regard to case.
    std::optional<std::size_t> found;
    bool netFits = false;
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (links[i].postingDate != date || !EqualString(links[i].employee, employee, false, false)) continue;
        const bool fits = links[i].net == net;
        if (exactNet && !fits) continue;
        if (fits || !netFits) found = i;
        netFits = netFits || fits;
    }
    return found;
}
}  // namespace

DepositPlace FindPaycheckDeposit(const Str255& employee, LongWord postingDate, LongInt net, bool exactNet) {
    DepositPlace place;
    const bool open = ACHSUPPORT_G_ACH_MASTERHASH != -1 && !ACHSUPPORT_G_ACH_COMPLETED;
    // The links in memory are searched first, because a deposit in the open file can still be
    // taken out, while one in a completed file makes the caller refuse the change.
    if (open && FindLink(g_links, employee, postingDate, net, exactNet)) {
        place.kind = DepositPlace::OpenFile;
        place.file = TransmitFileName();
        return place;
    }
    for (const std::string& name : TransmitFilesInFolder()) {
        // The open file lies in the same folder and its name matches too. Without this skip a
        // deposit could be reported as being in a completed file although its file is still open.
        if (open && EqualString(Str255(name.c_str()), Str255(TransmitFileName().c_str()), false, false)) continue;
        if (FindLink(LoadLinks(name), employee, postingDate, net, exactNet)) {
            place.kind = DepositPlace::CompletedFile;
            place.file = name;
            return place;
        }
    }
    return place;
}

OSErr RemovePaycheckDeposit(const Str255& employee, LongWord postingDate, LongInt net) {
    const bool open = ACHSUPPORT_G_ACH_MASTERHASH != -1 && !ACHSUPPORT_G_ACH_COMPLETED;
    // Only the open file is changed here. A deposit in a completed file also ends in noErr, so a
    // caller must ask FindPaycheckDeposit first if that case matters to it.
    if (!open) return noErr;
    const std::optional<std::size_t> at = FindLink(g_links, employee, postingDate, net);
    if (!at) return noErr;
    const std::string name = TransmitFileName();
    const std::optional<std::string> bytes = ReadWhole(name.c_str());
    // A missing or unreadable file gives fnfErr, one whose length is not a whole number of records
    // ioErr. Nothing has been changed at this point.
    if (!bytes || bytes->size() % kRecordBytes != 0) return KeepTheErr(bytes ? ioErr : fnfErr);
    std::vector<std::string> records;
    for (std::size_t i = 0; i < bytes->size(); i += kRecordBytes) records.push_back(bytes->substr(i, kRecordBytes));
    const PaycheckLink gone = g_links[*at];
    // Record 0 is the file header, 1 the batch header, entry n is record n + 1.
    const std::size_t from = std::size_t(gone.first) + 1;
    // One past the last record to go. A link with first 4 and count 2 covers records 5 and 6, so
    // the range runs from 5 up to but not including 7.
    const std::size_t to = from + std::size_t(gone.count);
    if (gone.first < 1 || to > records.size()) return KeepTheErr(ioErr);
    // The link and the file are kept separately, so each record to be removed must prove to be an
    // entry before anything is erased; otherwise a header could be cut out.
    for (std::size_t i = from; i < to; ++i)
        if (records[i][0] != '6') return KeepTheErr(ioErr);
    records.erase(records.begin() + std::ptrdiff_t(from), records.begin() + std::ptrdiff_t(to));

    // The later entries move up: their sequence numbers and the totals follow.
    int64_t hash = 0, amount = 0;
    LongInt count = 0;
    // The totals are computed afresh from the entries that stay, not by subtraction. The loop
    // starts behind the two headers and stops at the first record that is no entry.
    for (std::size_t i = 2; i < records.size(); ++i) {
        std::string& r = records[i];
        if (r[0] != '6') break;
        ++count;
        r.replace(87, 7, Digits(count, 7));
        // The bank identification is in positions 4-11. The sum is cut to ten digits at every
        // step, as ACHSUPPORT_ADDTOMASTERHASH does, so both ways reach the same value.
        hash = (hash + std::stoll(r.substr(3, 8))) % 10000000000LL;
        const std::string code = r.substr(1, 2);
        if (code == "22" || code == "32") amount += std::stoll(r.substr(29, 10));
    }
    std::vector<PaycheckLink> links = g_links;
    links.erase(links.begin() + std::ptrdiff_t(*at));
    // Paychecks behind the removed one move up by its entries: after taking out first 4 and count
    // 2, a link that began at 6 begins at 4. Links before it keep their numbers.
    for (PaycheckLink& l : links)
        if (l.first > gone.first) l.first -= gone.count;

    if (count == 0) {
        // The file held only this paycheck: it goes, as if never begun.
        if (const OSErr err = DeleteFile(name.c_str()); err != noErr) return KeepTheErr(err);
        // The default state has hash -1, so the next deposit begins a new file with its own
        // headers and is asked for its dates again.
        RestoreState(PeriodState{});
        return KeepTheErr(noErr);
    }
    std::string joined;
    for (const std::string& r : records) joined += r;
    // The file is written before the totals and links in memory change. If the write fails, memory
    // still describes the file as it was.
    if (const OSErr err = WriteWhole(name.c_str(), joined); err != noErr) return KeepTheErr(err);
    ACHSUPPORT_G_ACH_MASTERHASH = hash;
    ACHSUPPORT_G_ACH_MASTERAMOUNT = amount;
    ACHSUPPORT_G_ACH_MASTERCOUNT = count;
    ACHSUPPORT_G_ACH_MASTERINDEX = count + 1;
    g_links = links;
    SaveLinks(name, g_links);
    return KeepTheErr(noErr);
}

std::string CompletedDepositRefusal(const DepositPlace& place, const std::string& checkDate,
                                    const std::string& employee, bool replacing) {
    // The kind of place is not tested here; the wording holds for a CompletedFile, so the caller
    // must have made sure of that.
    return "The direct deposit of " + checkDate + " of " + employee + " is in the Direct Deposit file " +
           Quoted(place.file) + ", which has been completed for sending to your bank, so the check cannot be " +
           (replacing ? "replaced" : "deleted") + ".  If the file has been sent, move it out of the " +
           Quoted(kFolderName) + " folder first; if it has not, delete it, change the check and make the file " +
           "again with the late Direct Deposit file command of the File menu.";
}

namespace {
// The marks that live, to keep their bytes before their file changes other
// than by an append.
std::vector<std::weak_ptr<TransmitMark::Kept>> g_marks;
// The list holds weak references: an entry lasts as long as some copy of its TransmitMark does,
// and expired ones are dropped when a new mark is made or a file's bytes are kept.
void ForgetMarks() { g_marks.clear(); }
const GlobalReset kResetMarks(&ForgetMarks);
}  // namespace

// The mark consists of the period state, the file's length and a shared record of its bytes, which
// stays empty at first. Copies of a mark share that record, so bytes kept later reach all of them.
TransmitMark MarkTransmitFile() {
    TransmitMark mark;
    mark.state = SaveState();
    const std::string name = TransmitFileName();
    mark.length = FileLength(name.c_str());
    mark.kept = std::make_shared<TransmitMark::Kept>();
    mark.kept->name = name;
    mark.kept->length = mark.length;
    if (mark.length < 0) {
        // No file means that there are no bytes to read later, so the contents are settled at once
        // and the mark need not be registered.
        mark.kept->bytes = std::string();
    } else {
        // (The marks of postings that are over go.)
        std::erase_if(g_marks, [](const std::weak_ptr<TransmitMark::Kept>& m) { return m.expired(); });
        // Registered so that KeepMarkedBytes can find it and fill in the bytes before the file is
        // rewritten or removed.
        g_marks.push_back(mark.kept);
    }
    return mark;
}

// Goes back in two steps: a file begun since the mark is deleted, then the file that was open at
// the mark gets its old contents. The state in memory is put back last, and only if both worked,
// so that it does not describe a file that could not be restored.
OSErr RollBackTransmitFile(const TransmitMark& mark) {
    const PeriodState now = SaveState();
    const bool wasOpen = mark.state.hash != -1 && !mark.state.completed;
    const bool isOpen = now.hash != -1 && !now.completed;
    OSErr err = noErr;
    // The name is compared as well, because the marked file may have been completed and followed
    // by another one; then the new file goes and the older one is restored below.
    if (isOpen && (!wasOpen || now.name != mark.state.name)) {
        // The entries since the mark began the file: it goes with them.
        err = DeleteFile(TransmitFileName().c_str());
    }
    if (err == noErr && wasOpen) {
        const std::string name = mark.state.name.empty() ? std::string(kACHTransmitFileName) : mark.state.name;
        const bool sameFile = mark.kept && EqualString(Str255(mark.kept->name.c_str()), Str255(name.c_str()), false, false);
        // Unset bytes mean that nothing but appends happened, so cutting the file to its old
        // length takes off new entries and control records alike. For example, a file marked at
        // 960 bytes and now 1,152 long loses its last two records. One shorter than the mark
        // cannot be repaired this way and gives ioErr.
        if (sameFile && !mark.kept->bytes) {
            // Only appended to since the mark: cut back to its length.
            const LongInt length = FileLength(name.c_str());
            if (length > mark.length)
                err = CutFile(name.c_str(), mark.length);
            else if (length < mark.length)
                err = ioErr;
        } else {
            const std::string old = sameFile ? *mark.kept->bytes : std::string();
            const std::optional<std::string> bytes = ReadWhole(name.c_str());
            // The old contents are written only when they differ from what is there, or when the
            // file cannot be read or is gone.
            if (!bytes || *bytes != old) err = WriteWhole(name.c_str(), old);
        }
        if (err == noErr && !SameLinks(now.links, mark.state.links)) SaveLinks(name, mark.state.links);
    }
    if (err == noErr) RestoreState(mark.state);
    return KeepTheErr(err);
}

}  // namespace achsupport

// Must be called before a change that is more than an append, while the first bytes of the file
// are still those of the mark. It fills every live mark of that file which has no bytes yet; a
// mark already filled keeps its earlier contents.
void achshared::KeepMarkedBytes(const char* name) {
    auto& marks = achsupport::g_marks;
    if (marks.empty()) return;
    std::optional<std::string> now;
    bool read = false;
    for (auto it = marks.begin(); it != marks.end();) {
        const std::shared_ptr<achsupport::TransmitMark::Kept> kept = it->lock();
        if (!kept) {
            it = marks.erase(it);
            continue;
        }
        if (!kept->bytes && EqualString(Str255(kept->name.c_str()), Str255(name), false, false)) {
            // Several marks may be waiting on the same file, so it is read once and each takes as
            // many bytes as its own length.
            if (!read) now = ReadWhole(name), read = true;
            // Only appends came since the mark: its bytes are the file's first ones.
            if (now && now->size() >= std::size_t(kept->length)) kept->bytes = now->substr(0, std::size_t(kept->length));
        }
        ++it;
    }
}

// ===========================================================================
// Records
// ===========================================================================

void ACHSUPPORT_BLANKBLOCK(ACHBlock& record) { record.fill(' '); }
void ACHSUPPORT_FILLNINES(ACHBlock& record) { record.fill('9'); }

// Works on positions counted from 1, both ends included. A range outside the record, or one that
// ends before it begins, leaves the record untouched and gives no sign of it.
void ACHSUPPORT_FILLBLOCK(ACHBlock& record, const Str255& text, bool rightJustified, SmallInt first, SmallInt last) {
    if (first < 1 || last > SmallInt(record.size()) || first > last) return;
    const std::size_t width = std::size_t(last - first + 1);
    const std::size_t at = std::size_t(first - 1);
    // The text is converted before it is measured, since conversion may drop characters; cutting
    // first could leave the field shorter than it has to be.
    const std::string value = achsupport::PrintableUpper(text);
    if (rightJustified) {
        // In positions 30-39 the text 1234 becomes 0000001234. A value too long for its field
        // loses digits on the left, so callers have to keep numbers within the width.
        std::fill_n(record.begin() + std::ptrdiff_t(at), width, '0');
        const std::string tail = value.size() > width ? value.substr(value.size() - width) : value;
        std::copy(tail.begin(), tail.end(), record.begin() + std::ptrdiff_t(at + width - tail.size()));
    } else {
        // The rest of the field is not cleared, so a short text relies on the record having been
        // blanked before.
        const std::string head = value.substr(0, width);
        std::copy(head.begin(), head.end(), record.begin() + std::ptrdiff_t(at));
    }
}

// A record takes 96 bytes in the file, written in two steps. A write that reports success but
// fewer bytes than asked for is turned into ioErr, because a short record would shift every one
// after it.
SmallInt ACHSUPPORT_PUTBLOCK(SmallInt refNum, const ACHBlock& record) {
    LongInt count = LongInt(record.size());
    OSErr err = PAYROLLVARIABLES_ADJWRITE(refNum, &count, record.data(), Str255("ACHBlock"));
    if (err == noErr && count != LongInt(record.size())) err = ioErr;
    if (err != noErr) return err;
    const char crlf[2] = {13, 10};
    count = 2;
    err = PAYROLLVARIABLES_ADJWRITE(refNum, &count, crlf, Str255("string data"));
    if (err == noErr && count != 2) err = ioErr;
    return err;
}

void ACHSUPPORT_ADDTOMASTERHASH(const Str255& text) {
    const Str255 digits = ACHSUPPORT_ACHSTRIPNONNUMS(text);
    int64_t n = 0;
    // Taking the remainder after every digit keeps the number within ten digits however long the
    // text is, so it cannot overflow.
    for (char c : digits.bytes()) n = (n * 10 + (c - '0')) % 10000000000LL;
    // The value -1 marks a period without a file and must not enter the sum, so counting starts
    // from zero.
    if (ACHSUPPORT_G_ACH_MASTERHASH < 0) ACHSUPPORT_G_ACH_MASTERHASH = 0;
    // Digits beyond the tenth are dropped: 9,999,999,990 plus 12,345,678 is 10,012,345,668 and is
    // kept as 12,345,668.
    ACHSUPPORT_G_ACH_MASTERHASH = (ACHSUPPORT_G_ACH_MASTERHASH + n) % 10000000000LL;
}

Str255 ACHSUPPORT_RETURNDATE(LongWord seconds) {
    // 1 March 2025 gives 250301. Each part has two digits, so the result fills its six positions
    // exactly.
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return Str255(Digits(d.year % 100, 2) + Digits(d.month, 2) + Digits(d.day, 2));
}

Str255 ACHSUPPORT_RETURNTIME(LongWord seconds) {
    // The hour runs from 0 to 23: five past nine in the morning gives 0905, and five past nine in
    // the evening 2105.
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return Str255(Digits(d.hour, 2) + Digits(d.minute, 2));
}

void ACHSUPPORT_FILLFILE(ACHBlock& record) {
    ACHSUPPORT_BLANKBLOCK(record);
    unsigned long now = 0;
    GetDateTime(&now);
    const ACHPrefs& p = ACHSUPPORT_G_ACH_PREFS;
    // The destination field has ten positions and a routing number nine digits, so a blank goes in
    // front, as the layout asks.
    Str255 destination(" ");
    destination += Str255(p.destination);
    // Read from the global, so the modifier must have been taken and stored there before this
    // record is built; ACHSUPPORT_ACHWRITEHEADER does so.
    const char modifier[2] = {achsupport::FileIDModifierChar(GLOBALVARIABLES_G_ACH_FILECOUNT), '\0'};
    ACHSUPPORT_FILLBLOCK(record, Str255("1"), false, 1, 1);
    ACHSUPPORT_FILLBLOCK(record, Str255("01"), true, 2, 3);
    ACHSUPPORT_FILLBLOCK(record, destination, false, 4, 13);
    ACHSUPPORT_FILLBLOCK(record, CompanyIdentification(), false, 14, 23);
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_RETURNDATE(LongWord(now)), true, 24, 29);
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_RETURNTIME(LongWord(now)), true, 30, 33);
    ACHSUPPORT_FILLBLOCK(record, Str255(modifier), false, 34, 34);
    // Fixed values of the layout: a record length of 094 without the line end, 10 records to a
    // block, and format code 1. The 10 has to agree with the filler and the block count at the end
    // of the file.
    ACHSUPPORT_FILLBLOCK(record, Str255("094"), true, 35, 37);
    ACHSUPPORT_FILLBLOCK(record, Str255("10"), true, 38, 39);
    ACHSUPPORT_FILLBLOCK(record, Str255("1"), true, 40, 40);
    ACHSUPPORT_FILLBLOCK(record, Str255(p.destinationName), false, 41, 63);
    ACHSUPPORT_FILLBLOCK(record, Str255(p.originName), false, 64, 86);
}

namespace achshared {
// 200 stands for a batch of debits and credits, 220 for credits only. The batch header and the
// batch control both ask here, as the two records must name the same class.
const char* ServiceClass() { return Bit(ACHSUPPORT_G_ACH_PREFS.flags, achPrefsCreditsOnly) ? "220" : "200"; }
}  // namespace achshared

void ACHSUPPORT_FILLCOMPANY(ACHBlock& record) {
    ACHSUPPORT_BLANKBLOCK(record);
    const ACHPrefs& p = ACHSUPPORT_G_ACH_PREFS;
    ACHSUPPORT_FILLBLOCK(record, Str255("5"), false, 1, 1);
    ACHSUPPORT_FILLBLOCK(record, Str255(ServiceClass()), true, 2, 4);
    ACHSUPPORT_FILLBLOCK(record, Str255(Company().name), false, 5, 20);
    ACHSUPPORT_FILLBLOCK(record, Str255(p.discretionary), false, 21, 40);
    ACHSUPPORT_FILLBLOCK(record, CompanyIdentification(), false, 41, 50);
    ACHSUPPORT_FILLBLOCK(record, Str255("PPD"), false, 51, 53);
    ACHSUPPORT_FILLBLOCK(record, Str255(p.entryDescription), false, 54, 63);
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_G_ACHDESCDATE, false, 64, 69);
    // Comes from the global that the dates dialog and BeginTransmitFileIfNeeded set, so it must
    // hold its final value before this record is built. Positions 76-78 stay blank: they are for
    // the settlement date, which the ACH operator fills in.
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_RETURNDATE(SecondsOf(ACHSUPPORT_G_ACHEFFECTIVEDATE)), true, 70, 75);
    ACHSUPPORT_FILLBLOCK(record, Str255("1"), true, 79, 79);
    ACHSUPPORT_FILLBLOCK(record, OriginDFI(), true, 80, 87);
    // The file holds a single batch, so its number is fixed; the batch control repeats the same
    // number and originating bank.
    ACHSUPPORT_FILLBLOCK(record, Str255("0000001"), true, 88, 94);
}

bool ACHSUPPORT_FILLEMPLOYEE(ACHBlock& record, bool prenote) {
    ACHSUPPORT_BLANKBLOCK(record);
    const ACHEmployeeRec* r = CurrentRecord();
    if (!r) return false;
    const LongInt amount = prenote ? 0 : r->netAmount;
    // Returning before FillEntry leaves the hash, the amount and the sequence number alone, and
    // the record blank. A pre-notification passes with its amount of zero.
    if (!prenote && amount <= 0) return false;
    FillEntry(record, *r, amount, prenote, LoadedEmployeeName());
    return true;
}

void ACHSUPPORT_FILLCOMPDEBIT(ACHBlock& record) {
    ACHSUPPORT_BLANKBLOCK(record);
    const ACHPrefs& p = ACHSUPPORT_G_ACH_PREFS;
    const bool savings = Bit(p.flags, achPrefsSavings);
    const bool prenote = ACHSUPPORT_G_ACH_PRENOTE;
    // 27 and 37 take the money from a checking or savings account; 28 and 38 are their
    // pre-notifications. The choice hangs on the global pre-note flag, which the footer sets for
    // the time it builds its records.
    const char* code = prenote ? (savings ? "38" : "28") : (savings ? "37" : "27");
    const Str255 bank = FirstEight(Str255(p.routing));
    const char check[2] = {ACHSUPPORT_ACHGETCHECKDIG(bank), '\0'};
    ACHSUPPORT_FILLBLOCK(record, Str255("6"), false, 1, 1);
    ACHSUPPORT_FILLBLOCK(record, Str255(code), true, 2, 3);
    ACHSUPPORT_FILLBLOCK(record, bank, true, 4, 11);
    ACHSUPPORT_FILLBLOCK(record, Str255(check), true, 12, 12);
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_ACHSTRIPNONNUMS(Str255(p.account)), false, 13, 29);
    // The debit equals the sum of all deposits, so the batch balances. It is not added to the
    // running amount, which stays the total of the credits; a pre-note file has added nothing, so
    // zero is written.
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(ACHSUPPORT_G_ACH_MASTERAMOUNT)), true, 30, 39);
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_ACHSTRIPNONNUMS(Str255(Company().ein)), false, 40, 54);
    ACHSUPPORT_FILLBLOCK(record, Str255(Company().name), false, 55, 76);
    ACHSUPPORT_FILLBLOCK(record, Str255("00"), true, 77, 78);
    ACHSUPPORT_FILLBLOCK(record, Str255("0"), true, 79, 79);
    ACHSUPPORT_FILLBLOCK(record, OriginDFI(), true, 80, 87);
    ACHSUPPORT_FILLBLOCK(record, Str255(Digits(ACHSUPPORT_G_ACH_MASTERINDEX, 7)), true, 88, 94);
    // The offset entry counts in the hash like any other entry and must be built before the
    // control records that carry the hash. Raising the entry count is left to the caller.
    ACHSUPPORT_ADDTOMASTERHASH(bank);
    ++ACHSUPPORT_G_ACH_MASTERINDEX;
}

namespace achshared {
int64_t DebitTotal() {
    // Zero wherever no money is debited. Otherwise the debits are the one offset entry, which
    // equals the credits; a transmit file holding pre-notifications alone has an amount of zero
    // and so needs no case of its own.
    if (ACHSUPPORT_G_ACH_PRENOTE || Bit(ACHSUPPORT_G_ACH_PREFS.flags, achPrefsCreditsOnly)) return 0;
    return ACHSUPPORT_G_ACH_MASTERAMOUNT;
}
// The marker -1 must not reach a record, where its minus sign would land among the zeros.
int64_t HashValue() { return std::max<int64_t>(ACHSUPPORT_G_ACH_MASTERHASH, 0); }
}  // namespace achshared

void ACHSUPPORT_FILLBATCHCONTROL(ACHBlock& record) {
    ACHSUPPORT_BLANKBLOCK(record);
    ACHSUPPORT_FILLBLOCK(record, Str255("8"), false, 1, 1);
    ACHSUPPORT_FILLBLOCK(record, Str255(ServiceClass()), true, 2, 4);
    // Includes the offset entry, so the caller has to count that one before asking for this
    // record. Hash, debits and credits come from the same totals that the file control uses, so
    // the two records agree.
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(ACHSUPPORT_G_ACH_MASTERCOUNT)), true, 5, 10);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(HashValue())), true, 11, 20);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(DebitTotal())), true, 21, 32);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(ACHSUPPORT_G_ACH_MASTERAMOUNT)), true, 33, 44);
    ACHSUPPORT_FILLBLOCK(record, CompanyIdentification(), false, 45, 54);
    ACHSUPPORT_FILLBLOCK(record, OriginDFI(), true, 80, 87);
    ACHSUPPORT_FILLBLOCK(record, Str255("0000001"), true, 88, 94);
}

void ACHSUPPORT_FILLFILECONTROL(ACHBlock& record) {
    ACHSUPPORT_BLANKBLOCK(record);
    // The four are the file header, the batch header, the batch control and this record itself.
    const int64_t records = int64_t(ACHSUPPORT_G_ACH_MASTERCOUNT) + 4;
    // Rounded up to whole blocks: 6 entries make 10 records and 1 block, 7 entries make 11 records
    // and 2 blocks. The filler records are what completes the last block, so they are not counted
    // above.
    const int64_t blocks = (records + 9) / 10;
    ACHSUPPORT_FILLBLOCK(record, Str255("9"), false, 1, 1);
    ACHSUPPORT_FILLBLOCK(record, Str255("1"), true, 2, 7);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(blocks)), true, 8, 13);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(ACHSUPPORT_G_ACH_MASTERCOUNT)), true, 14, 21);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(HashValue())), true, 22, 31);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(DebitTotal())), true, 32, 43);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(ACHSUPPORT_G_ACH_MASTERAMOUNT)), true, 44, 55);
}

// ===========================================================================
// Files
// ===========================================================================

OSErr ACHSUPPORT_ACHWRITEHEADER(bool prenote) {
    unsigned long now = 0;
    GetDateTime(&now);
    SmallInt modifier = 0;
    // Comes first because both the name of a new transmit file and its file header use the
    // modifier. A failure stops here, before any file is made.
    if (const OSErr err = TakeFileIDModifier(LongWord(now), modifier); err != noErr) return KeepTheErr(err);
    GLOBALVARIABLES_G_ACH_FILECOUNT = modifier;

    // A transmit file waiting to be sent is never written over: the new one
    // gets a name of its own.
    const std::string name = prenote ? std::string(kACHPrenoteFileName) : NewTransmitFileName(LongWord(now), modifier);
    std::vector<ACHBlock> records(2);
    ACHSUPPORT_FILLFILE(records[0]);
    ACHSUPPORT_FILLCOMPANY(records[1]);
    // The last argument asks for a new file; the pre-note entries are later added with false. A
    // failure returns before the state is reset, so the running totals stay as they were.
    if (const OSErr err = WriteRecords(name.c_str(), records, true); err != noErr) return KeepTheErr(err);
    MakeVisibleTextFile(name.c_str());
    // The company ID is made from the employer ID: one that is no EIN makes a
    // file the bank refuses, which is named when the file is made.
    const Str255 ein(Company().ein);
    // This only notes the problem for the person; the file stays and the result is still noErr.
    if (!utilities::EmployerIDPrefixAssigned(ACHSUPPORT_ACHSTRIPNONNUMS(ein).bytes())) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, CompanyFolder(), Str255(name.c_str()), &spec);
        platform::NoteMadeToBeRefused(platform::PathOfSpec(spec) + " carries the company ID " +
                                      CompanyIdentification().utf8() + " made from the employer ID (EIN) \"" +
                                      ein.utf8() + "\", which is not a valid EIN of nine digits (the bank refuses it)");
    }
    achsupport::PeriodState fresh;
    // Zero says that a file is begun and has no entries yet, unlike -1. The other fields start at
    // no amount, no entries and sequence number 1. The name is kept for a transmit file alone,
    // since the pre-note file has a fixed one.
    fresh.hash = 0;
    if (!prenote) fresh.name = name;
    achsupport::RestoreState(fresh);
    return KeepTheErr(noErr);
}

OSErr ACHSUPPORT_ACHWRITEFOOTER(bool prenote) {
    const std::string fileName = FileName(prenote);
    const char* name = fileName.c_str();
    const LongInt length = FileLength(name);
    if (length < 0) return KeepTheErr(fnfErr);
    // A file that is not whole records was changed by something else: it
    // cannot be completed into a good file.
    if (length % kRecordBytes != 0) return KeepTheErr(ioErr);

    const achsupport::PeriodState before = achsupport::SaveState();
    const bool prenoteBefore = ACHSUPPORT_G_ACH_PRENOTE;
    // The offset entry and the debit total look at this flag, so it is set while the records are
    // built and put back right after, before the first return that follows.
    ACHSUPPORT_G_ACH_PRENOTE = prenote;
    std::vector<ACHBlock> records;
    ACHBlock r{};
    // The offset entry balances the deposits; a transmit file without any
    // (pre-notifications only) gets no offset entry of 0.00.
    const bool offset = !Bit(ACHSUPPORT_G_ACH_PREFS.flags, achPrefsCreditsOnly) &&
                        (prenote || ACHSUPPORT_G_ACH_MASTERAMOUNT > 0);
    // The offset entry has to be built and counted first, because both control records carry its
    // effect on the count and the hash.
    if (offset) {
        ACHSUPPORT_FILLCOMPDEBIT(r);
        ++ACHSUPPORT_G_ACH_MASTERCOUNT;
        records.push_back(r);
    }
    ACHSUPPORT_FILLBATCHCONTROL(r);
    records.push_back(r);
    ACHSUPPORT_FILLFILECONTROL(r);
    records.push_back(r);
    ACHSUPPORT_G_ACH_PRENOTE = prenoteBefore;
    LongInt total = length + LongInt(records.size()) * kRecordBytes;
    ACHSUPPORT_FILLNINES(r);
    // The total starts from the real length of the file. With 2 headers and 7 entries there are 9
    // records; the offset entry and two controls make 12, so 8 records of nines bring it to 20.
    while (total % kBlockBytes != 0) {
        records.push_back(r);
        total += kRecordBytes;
    }
    // The offset entry, controls and filler go out in one append, with the earlier state handed
    // over, so that a failure does not leave the totals counting an offset entry the file lacks.
    if (const OSErr err = AppendCounted(name, records, before); err != noErr) return KeepTheErr(err);
    MakeVisibleTextFile(name);
    return KeepTheErr(noErr);
}

void ACHSUPPORT_ACHSHUTDOWN(bool show) {
    if (CompanyFolder() == 0 || ACHSUPPORT_G_ACH_COMPLETED) return;
    // Nothing was written in this open period: a transmit file left from
    // before may not have been sent yet, and stays.
    if (ACHSUPPORT_G_ACH_MASTERHASH == -1) return;
    // A file that is not as its totals say is never completed: it is set
    // aside and its deposits are written again from the pay histories.
    if (const std::string why = achsupport::OpenFileProblem(); !why.empty()) {
        achsupport::ReplaceDamagedOpenFile(why);
        // The replacement may leave nothing open, for example when there was no deposit to write
        // again; then there is nothing to complete.
        if (!PeriodFileOpen()) return;
    }
    const std::string name = achsupport::TransmitFileName();
    if (const OSErr err = ACHSUPPORT_ACHWRITEFOOTER(false); err != noErr) {
        LogFailure("Direct deposit: the transmit file could not be completed", err);
        Tell("Your Direct Deposit file (" + Quoted(name) + ") could not be completed (error " +
                 DecimalText(err) + "), so it must not be sent to your bank.  Please make it again with the late " +
                 "Direct Deposit file command of the File menu.",
             true);
        return;
    }
    // Set only on success. It makes a second call return at the top, so the control records are
    // not appended twice.
    ACHSUPPORT_G_ACH_COMPLETED = true;
    if (show) Tell(ReadyText(name), false);
}

bool ACHSUPPORT_ACHWRITEINFO() {
    bool deposit = false;
    // The outcome is dropped on purpose of the simple result: a true can also mean a pre-noted
    // account with no net pay, for which nothing was written.
    WriteEmployeeEntries(deposit);
    return deposit;
}

void ACHSUPPORT_ACHGLOBALPRENOTE() {
    if (CompanyFolder() == 0) return;
    // The pre-note file uses the same running totals as the transmit file, so those of an open
    // transmit file are put aside here and brought back once the pre-note file is done, whether it
    // succeeded or not.
    const achsupport::PeriodState kept = achsupport::SaveState();
    if (FileExists(kACHPrenoteFileName)) {
        ParamText(Str255("Caution!  A Direct Deposit pre-note file already exists!  Creating this pre-note will "
                         "overwrite it.  Are you sure that you want to do that?"),
                  Str255(), Str255(), Str255());
        if (CautionAlert(kReplaceAlert, nullptr) == 1) return;
    }
    if (const std::string p = PrefsProblem(ACHSUPPORT_G_ACH_PREFS); !p.empty()) {
        Tell(p + "  No pre-note file was made.", true);
        return;
    }

    // Every account that is to be announced, gathered before anything is written.
    struct Announced {
        Str255 file;
        Str255 name;
        ACHEmployeeRec main{};
        bool mainToo = false;
        std::vector<ACHEmployeeRec> further;
        std::vector<SmallInt> furtherIndexes;
    };
    std::vector<Announced> announced;
    // Everyone looked at and left out, by what kept him out.
    EmployeesLeftOut prenoted{"Pre-noted already: ", {}};
    EmployeesLeftOut notOnDeposit{"Not marked as " + Quoted("Direct Deposit") + ": ", {}};
    EmployeesLeftOut noAccount{"Marked as " + Quoted("Direct Deposit") + " with no bank account: ", {}};
    EmployeesLeftOut refused{"Left out for the account problem named before: ", {}};
    EmployeesLeftOut unreadable{"Employee file not readable: ", {}};
    for (const EZEntryRec& entry : AllEmployees()) {
        const Str255 file(entry.name);
        NewRecord rec{};
        if (!ReadMasterRecord(file, rec)) {
            unreadable.names.push_back(file.utf8());
            continue;
        }
        const std::string shownName = ShownName(file, rec);
        if (!Bit(rec.flags, efDirectDeposit)) {
            notOnDeposit.names.push_back(shownName);
            continue;
        }
        const std::optional<ACHEmployeeRec> main = ReadAccount(file, CompanyFolder(), kACHMainAccountID);
        if (!main) {
            noAccount.names.push_back(shownName);
            continue;
        }
        Announced a;
        a.file = file;
        a.name = Str255(rec.name);
        a.main = *main;
        // Only accounts still to be announced get an entry; an employee whose main account is
        // pre-noted can still be here for a further account alone.
        a.mainToo = !Bit(main->flags, achEmpPrenoted);
        a.further = achsupport::ReadFurtherAccounts(file, CompanyFolder());
        for (std::size_t i = 0; i < a.further.size(); ++i)
            if (!Bit(a.further[i].flags, achEmpPrenoted)) a.furtherIndexes.push_back(SmallInt(i));
        if (!a.mainToo && a.furtherIndexes.empty()) {
            prenoted.names.push_back(shownName);
            continue;
        }
        // Accounts already pre-noted are not checked, as they get no entry in this file. One bad
        // account among those to be announced leaves the whole employee out, so none of his
        // accounts is marked.
        std::string problem = a.mainToo ? AccountProblem(a.main, a.name) : std::string();
        for (SmallInt i : a.furtherIndexes)
            if (problem.empty()) problem = AccountProblem(a.further[std::size_t(i)], a.name);
        if (!problem.empty()) {
            Tell(problem + "  " + a.name.utf8() + " is left out of the pre-note file.", true);
            refused.names.push_back(shownName);
            continue;
        }
        announced.push_back(a);
    }

    if (announced.empty()) {
        // An older pre-note file goes even though no new one is made; the person agreed above to
        // its being replaced.
        DeleteFile(kACHPrenoteFileName);
        std::string lead = "No account is waiting to be pre-noted, so no pre-note file was created.";
        if (prenoted.names.empty() && noAccount.names.empty() && refused.names.empty() &&
            !notOnDeposit.names.empty())
            lead = "No employee is marked as " + Quoted("Direct Deposit") + ", so no pre-note file was created.";
        else if (!prenoted.names.empty() && noAccount.names.empty() && refused.names.empty())
            lead = "Every direct-deposit account is pre-noted already, so no pre-note file was created.";
        Tell(NoFileText(lead, {prenoted, refused, noAccount, notOnDeposit, unreadable}), false);
        return;
    }

    // The flag and the empty state must be in place before the header, which then starts the count
    // for this file from zero.
    ACHSUPPORT_G_ACH_PRENOTE = true;
    achsupport::RestoreState(achsupport::PeriodState{});
    OSErr err = ACHSUPPORT_ACHWRITEHEADER(true);
    if (err == noErr) {
        std::vector<ACHBlock> records;
        for (const Announced& a : announced) {
            ACHBlock r{};
            // The same order as in a paycheck: further accounts first, the main one last. The
            // record can be used again for each entry because FillEntry blanks it.
            for (SmallInt i : a.furtherIndexes) {
                FillEntry(r, a.further[std::size_t(i)], 0, true, a.name);
                ++ACHSUPPORT_G_ACH_MASTERCOUNT;
                records.push_back(r);
            }
            if (a.mainToo) {
                FillEntry(r, a.main, 0, true, a.name);
                ++ACHSUPPORT_G_ACH_MASTERCOUNT;
                records.push_back(r);
            }
        }
        err = WriteRecords(kACHPrenoteFileName, records, false);
    }
    if (err == noErr) err = ACHSUPPORT_ACHWRITEFOOTER(true);
    ACHSUPPORT_G_ACH_PRENOTE = false;
    // Put back before the error is looked at, so that both ways out leave the open transmit file's
    // totals as they were.
    achsupport::RestoreState(kept);
    if (err != noErr) {
        // A pre-note file that is not whole must not reach the bank, and no
        // account counts as announced.
        DeleteFile(kACHPrenoteFileName);
        KeepTheErr(err);
        LogFailure("Direct deposit: the pre-note file could not be written", err);
        Tell("The pre-note file could not be written (error " + DecimalText(err) +
                 "), so no employee was marked as pre-noted.",
             true);
        return;
    }

    // The file is complete: now the accounts count as announced.
    const Handle keptRecord = GLOBALVARIABLES_G_EMPLOYEEACHDATA;
    const bool loadedAnnounced =
        std::any_of(announced.begin(), announced.end(), [](const Announced& a) {
            return a.mainToo && EqualString(a.file, Str255(GLOBALVARIABLES_G_CURRENTFILENAME), false, false);
        });
    // ACHSUPPORT_ACHUPDATEPRENOTESTATUSFIXEDFILE works on the loaded employee's record, so a
    // scratch record takes its place and is filled with each employee's main account in turn. The
    // real one is put back after the loop.
    GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewHandle(sizeof(ACHEmployeeRec));
    for (Announced& a : announced) {
        if (a.mainToo && GLOBALVARIABLES_G_EMPLOYEEACHDATA) {
            std::memcpy(*GLOBALVARIABLES_G_EMPLOYEEACHDATA, &a.main, sizeof a.main);
            if (const OSErr e = ACHSUPPORT_ACHUPDATEPRENOTESTATUSFIXEDFILE(a.file); e != noErr)
                LogFailure("Direct deposit: the pre-noted mark of " + a.file.utf8() + " was not saved", e);
        }
        if (!a.furtherIndexes.empty()) {
            for (SmallInt i : a.furtherIndexes)
                a.further[std::size_t(i)].flags = WithBit(a.further[std::size_t(i)].flags, achEmpPrenoted, true);
            if (const OSErr e = achsupport::WriteFurtherAccounts(a.file, CompanyFolder(), a.further); e != noErr)
                LogFailure("Direct deposit: the pre-noted marks of " + a.file.utf8() + " were not saved", e);
        }
    }
    if (GLOBALVARIABLES_G_EMPLOYEEACHDATA) DisposeHandle(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
    GLOBALVARIABLES_G_EMPLOYEEACHDATA = keptRecord;
    // The loaded employee's record in memory says so too, or saving the
    // employee would take the mark back.
    if (loadedAnnounced) {
        if (ACHEmployeeRec* r = CurrentRecord()) r->flags = WithBit(r->flags, achEmpPrenoted, true);
    }
    Tell("Your pre-note file is called " + Quoted(kACHPrenoteFileName) + " and may be found in the " +
             Quoted(kFolderName) + " folder of the current company folder.",
         false);
}

void ACHSUPPORT_CREATEACHAFTERTHEFACT() {
    if (CompanyFolder() == 0) return;
    // An open file without entries does not stop the late file; only deposits that are already
    // counted in it do.
    if (ACHSUPPORT_G_ACH_MASTERHASH != -1 && !ACHSUPPORT_G_ACH_COMPLETED && ACHSUPPORT_G_ACH_MASTERCOUNT > 0) {
        // A late file replaces the transmit file, and the deposits of this
        // session in it would never reach the bank.
        Tell("Direct deposits posted since this company was opened are waiting in " +
                 Quoted(achsupport::TransmitFileName()) +
                 ", which is completed when you switch companies or quit.  Please send that file to your bank " +
                 "first: a late file would replace it.",
             true);
        return;
    }

    // The payroll date.
    DialogPtr d = GetNewDialog(kPayrollDateDialog, nullptr, kFirstWindowOfClass);
    if (!d) return;
    SetDialogDefaultItem(d, kDateOK);
    HideDialogItem(d, kDateHidden4);
    HideDialogItem(d, kDateHidden5);
    HideDialogItem(d, kDateHidden5 + 1);  // Cancel: the file needs its date
    utilities::SetDialogItemString(d, kDatePrompt,
                                   Str255("Please enter the payroll date you would like to create the ACH file from."));
    unsigned long now = 0;
    GetDateTime(&now);
    utilities::SetDialogItemString(d, kDateText, DateText(LongWord(now)));
    SelectDialogItemText(d, kDateText, 0, 32767);
    ShowWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);
    LongWord day = 0;
    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::Ignored;
    // OK with a readable date is the one way out: Cancel is hidden and Escape ignored. After an
    // unreadable date the text is selected again and the dialog stays.
    for (;;) {
        if (utilities::NextModalDialogItem(d, options) != kDateOK) continue;
        const Str255 typed = utilities::DialogItemString(d, kDateText);
        DateTimeRec date{};
        if (UTILITIES_MYSTRINGTODATE(typed, date)) {
            date.hour = 23;
            date.minute = 59;
            date.second = 59;
            day = SecondsOf(date);
            break;
        }
        Tell("I can't turn " + Quoted(typed.utf8()) + " into a date.  Please use the MM/DD/YY format.", true);
        SelectDialogItemText(d, kDateText, 0, 32767);
    }
    DisposeDialog(d);

    InitializePeriod();
    if (const std::string p = PrefsProblem(ACHSUPPORT_G_ACH_PREFS); !p.empty()) {
        Tell(p + "  (Direct Deposit settings of the company.)", true);
        return;
    }
    LongInt counted = 0;
    OSErr failure = noErr;
    // Deposits waiting in a file of the folder already are not made twice.
    std::string waitingIn;
    // Everyone looked at who has no deposit in the file, by what kept him out.
    EmployeesLeftOut notPaid{"No check of that date: ", {}};
    EmployeesLeftOut refused{"Left out for the problem named before: ", {}};
    EmployeesLeftOut notPrenoted{"Account not pre-noted yet: ", {}};
    EmployeesLeftOut notOnDeposit{"Not marked as " + Quoted("Direct Deposit") + ": ", {}};
    EmployeesLeftOut unreadable{"Employee file not readable: ", {}};
    for (const EZEntryRec& entry : AllEmployees()) {
        const Str255 file(entry.name);
        NewRecord rec{};
        if (!ReadMasterRecord(file, rec)) {
            unreadable.names.push_back(file.utf8());
            continue;
        }
        const std::string shownName = ShownName(file, rec);
        MasterRecordStandIn standIn(rec);
        // From here to ACHSUPPORT_RESTORETEMPACHSETTINGS this employee's account record stands in
        // for the loaded one. The steps between must not leave the pass early, which is why a
        // failure breaks out of the inner loop and is tested again after the restoring.
        ACHSUPPORT_LOADTEMPACHSETTINGS(file);
        bool wrote = false, wasRefused = false;
        if (!Bit(rec.flags, efDirectDeposit)) notOnDeposit.names.push_back(shownName);
        else if (!ACHSUPPORT_ACHEMPLOYEEDDOK()) notPrenoted.names.push_back(shownName);
        if (Bit(rec.flags, efDirectDeposit) && ACHSUPPORT_ACHEMPLOYEEDDOK()) {
            // Every check of the day gets its own deposit.
            for (const CheckOfDay& check : ChecksOfDay(file, day)) {
                if (check.net == 0) continue;
                // The net must match exactly, so that a second check of the same date with another
                // net is not taken for the one already waiting.
                const achsupport::DepositPlace place =
                    achsupport::FindPaycheckDeposit(file, check.postingDate, check.net, true);
                if (place.kind == achsupport::DepositPlace::CompletedFile) {
                    waitingIn = place.file;
                    continue;
                }
                // WriteEmployeeEntries plans from the amount in the record, so it is set anew for
                // each check.
                CurrentRecord()->netAmount = check.net;
                bool deposit = false;
                // The check's own posting date decides the effective date and goes into the link.
                // It is cleared straight after, so that later entries use the program's dates
                // again.
                g_entryDate = check.postingDate;
                const WriteOutcome outcome = WriteEmployeeEntries(deposit);
                g_entryDate = 0;
                if (outcome == WriteOutcome::Failed) {
                    failure = GLOBALVARIABLES_THEERR;
                    break;
                }
                if (outcome == WriteOutcome::Refused) {
                    // A refusal ends this employee's checks, since the same account or settings
                    // would be refused again, while the other employees still get their deposits.
                    wasRefused = true;
                    break;
                }
                wrote = true;
            }
            if (!wrote) (wasRefused ? refused : notPaid).names.push_back(shownName);
        }
        ACHSUPPORT_RESTORETEMPACHSETTINGS();
        // Counts employees, not checks: someone with two checks that day adds one.
        if (wrote) ++counted;
        if (failure != noErr) break;
    }

    if (failure != noErr) {
        // The file this run began is not whole: it goes.
        if (ACHSUPPORT_G_ACH_MASTERHASH != -1) DeleteFile(achsupport::TransmitFileName().c_str());
        achsupport::RestoreState(achsupport::PeriodState{});
        KeepTheErr(failure);
        Tell("The Direct Deposit file could not be written (error " + DecimalText(failure) +
                 "), so no file was created.",
             true);
        return;
    }
    // The file is completed without a message, because which message fits depends on what was
    // counted; the closing texts below see to that.
    const std::string name = achsupport::TransmitFileName();
    ACHSUPPORT_ACHSHUTDOWN(false);
    // (A transmit file already in the folder may not have been sent: it stays.)
    if (counted == 0 && !waitingIn.empty()) {
        Tell("The direct deposits of that date are waiting in " + Quoted(waitingIn) + " in the " + Quoted(kFolderName) +
                 " folder already, so no file was created.  Send that file to your bank.",
             false);
        return;
    }
    if (counted == 0) {
        // Chooses the opening sentence: if nobody was left out for a missing check, a refusal or a
        // missing pre-note, and some are not on direct deposit, that is the reason given. The
        // lists of names follow in either case.
        const bool nobodyOnDeposit = notPaid.names.empty() && refused.names.empty() && notPrenoted.names.empty();
        const std::string lead =
            nobodyOnDeposit && !notOnDeposit.names.empty()
                ? "No employee is marked as " + Quoted("Direct Deposit") + ", so no file was created."
                : "No deposit of that date is to be made, so no file was created.";
        Tell(NoFileText(lead, {notPaid, refused, notPrenoted, notOnDeposit, unreadable}), false);
        return;
    }
    // If completing failed, ACHSUPPORT_ACHSHUTDOWN has told the person already and the flag is not
    // set, so no message calls the file ready.
    if (ACHSUPPORT_G_ACH_COMPLETED) Tell(ReadyText(name), false);
}

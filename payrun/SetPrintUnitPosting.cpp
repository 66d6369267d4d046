// Posting the check in memory: benefit plans, pay history, direct deposit,
// "Payroll Log", liability registers, the employee's totals, check register
// and check number, in that order, everywhere or nowhere.
#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/Modulator.h"
#include "app/NewPrefsStorage.h"
#include "benefits/FlexPlan.h"
#include "benefits/HoursCalculators.h"
#include "benefits/LoanManager.h"
#include "benefits/PensionPlans.h"
#include "calc/CalcUtils.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "company/NewTypes.h"
#include "items/BitChecker.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewEditYTD.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/RegisterFiles.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/SetPrintUtils.h"
#include "platform/Dialogs.h"
#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "reports/standard/Nine41Utils.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "storage/V11Logger.h"
#include "ui/AlertText.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"
#include "payrun/LedgerUtils.h"
#include "ui/WrittenTold.h"

bool SETPRINTUNIT_G_V17DDTHISGUY = false;
bool SETPRINTUNIT_LEDGERWARNONCE = false;

namespace setprintunit {

OSErr ChangeAdvanceInEmployeeFile(const Str255& employee, LongInt folder, SmallInt item, double delta) {
    SmallInt ref = 0;
    OSErr err = CARBONSUPPORT_FSOPEN(employee, folder, &ref);
    if (err != noErr) return err;
    for (LongInt at = kNewRecordSize;; at += kOtherRecordSize) {
        OtherRecord rec{};
        LongInt count = kOtherRecordSize;
        if (SetFPos(ref, fsFromStart, at) != noErr) break;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("OtherRecord")) != noErr || count != kOtherRecordSize)
            break;
        if (rec.kind != kItemDeduction || rec.itemIndex != item) continue;
        rec.limitOrFactor += delta;
        count = kOtherRecordSize;
        err = SetFPos(ref, fsFromStart, at);
        if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("OtherRecord"));
        if (err != noErr) break;
    }
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

}  // namespace setprintunit

namespace {

// The queue entry the posting in progress takes out of the queue (id 0: none).
struct QueueEntryOfPosting {
    LongInt folder = 0;
    SmallInt id = 0;
};
QueueEntryOfPosting gQueueEntry;

}  // namespace

namespace setprintunit {

PostingTakesQueueEntry::PostingTakesQueueEntry(LongInt folder, SmallInt id) { gQueueEntry = {folder, id}; }
PostingTakesQueueEntry::~PostingTakesQueueEntry() { gQueueEntry = {}; }

}  // namespace setprintunit

namespace {

std::function<void(const setprintunit::PostedNote&)>& PostingObserver() {
    static std::function<void(const setprintunit::PostedNote&)> observer;
    return observer;
}

// The same-date answer given before the check was drawn, for its posting.
std::optional<std::vector<setprintunit::PostedCheck>> gSameDateAnswer;

// The answer a queued check being handed on was queued with.
struct QueuedAnswer {
    bool active = false;
    Str255 employee;
    LongWord date = 0;
    calcutils::SameDayAnswer answer = calcutils::SameDayAnswer::NotAsked;
};
QueuedAnswer gQueuedAnswer;

// The answer to "Are you rewriting an earlier check?" that binds the check
// of fileName posted on date: the queued check's own while one is handed
// on, else the one given for the check loaded.
calcutils::SameDayAnswer BoundSameDayAnswer(const Str255& fileName, LongWord date) {
    if (!gQueuedAnswer.active) return calcutils::SameDayAnswerFor(fileName, date);
    if (!EqualString(gQueuedAnswer.employee, fileName, false, false) || !UTILITIES_SAMEDAY(gQueuedAnswer.date, date))
        return calcutils::SameDayAnswer::NotAsked;
    return gQueuedAnswer.answer;
}

void ResetPosting() {
    gQueueEntry = {};
    gSameDateAnswer.reset();
    gQueuedAnswer = QueuedAnswer{};
    SETPRINTUNIT_G_V17DDTHISGUY = false;
    SETPRINTUNIT_LEDGERWARNONCE = false;
}
const GlobalReset kResetPosting(&ResetPosting);

constexpr SmallInt kQuestionAlert = 1041;
constexpr SmallInt kMessageAlert = 1045;
constexpr SmallInt kSameDateAlert = 1243;
constexpr ResType kVacationHoursType = kVCHoursType;
constexpr SmallInt kAnniversaryHoursBit = 20;
constexpr SmallInt kDirectDepositFlagBit = 20;
constexpr SmallInt kRegistersFolderSlot = 2;
inline constexpr const char* kPayrollLogName = "Payroll Log";

inline constexpr const char* kPostingFailedText = "The check could not be posted: ";

DefaultBlock* Defaults() {
    return GLOBALVARIABLES_THEDEFAULTS ? *TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS) : nullptr;
}
bool Option(SmallInt bit) {
    const DefaultBlock* d = Defaults();
    return d && CARBONSUPPORT_BTST(d->prefFlags, bit);
}
NewRecord& Master() { return **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK); }

Str255 DateText(LongWord date) {
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(date, 0, text, nullptr);
    return text;
}

LongInt Total(const YTDRecord& row) { return row.amount + row.amount2 + row.amount3; }
LongInt Hours(const YTDRecord& row) { return row.hours + row.hours2 + row.hours3; }

void Message(const std::string& text) {
    ParamText(Str255::fromBytes(text), Str255(), Str255(), Str255());
    StopAlert(kMessageAlert, nullptr);
}

// The check's totals from its lines, after a plug-in changed the check.
void TotalsFromLines() {
    const bool unpaidCounts = Option(pfKind4InGrossNet);
    int64_t gross = 0, exempt = 0, deductions = 0, reimbursements = 0, other = 0;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const YTDRecord row = (**h).rec;
        const LongInt t = Total(row);
        if (row.kind == ytdDeduction) {
            deductions += row.amount;
            if (BITCHECKER_DEDISEXEMPT(row.exemption)) exempt += row.amount;
        } else if (row.kind == ytdEmployer) {
        } else if (row.kind == ytdIncomeNotPaid) {
            if (!BITCHECKER_INCISANYREIMBURSEMENT(row.typeWord) && unpaidCounts) {
                gross += t;
                other += t;
            }
        } else if (BITCHECKER_INCISANYREIMBURSEMENT(row.typeWord)) {
            reimbursements += t;
        } else {
            gross += t;
        }
    }
    auto clamp = [](int64_t v) { return LongInt(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    SETPRINTUNIT_GROSSPAY = clamp(gross);
    SETPRINTUNIT_ADJGROSS = clamp(gross - exempt);
    SETPRINTUNIT_NETPAY = clamp(gross + reimbursements - deductions - other);
    SETPRINTUNIT_PREADJGROSS = 0;
    if (!Option(pfAllowNegativeNet) && SETPRINTUNIT_NETPAY < 0) {
        SETPRINTUNIT_PREADJGROSS = SETPRINTUNIT_NETPAY;
        SETPRINTUNIT_NETPAY = 0;
    }
    UTILITIES_GETPAYSTRING(SETPRINTUNIT_NETPAY / 100.0, SETPRINTUNIT_CHECKTEXTSTR);
}

// The advance balance of the deduction item (its limit, dollars) changed by
// delta dollars, in memory or in the employee file.
void ChangeAdvanceInMemory(SmallInt item, double delta) {
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next)
        if ((**h).rec.itemIndex == item) (**h).rec.limitOrFactor += delta;
}

OSErr ChangeAdvanceInFile(SmallInt item, double delta) {
    return setprintunit::ChangeAdvanceInEmployeeFile(Str255(GLOBALVARIABLES_G_CURRENTFILENAME),
                                                      GLOBALVARIABLES_MAINVREFNUM, item, delta);
}

// The employee's vacation balance (the first balance of 'Vaca' 128) moved by
// accrued - used hours.
OSErr MoveVacationBalance(LongInt accrued, LongInt used) {
    diskutils::EmployeeResFork fork(Str255(GLOBALVARIABLES_G_CURRENTFILENAME), GLOBALVARIABLES_MAINVREFNUM, fsRdWrShPerm);
    if (!fork.ok()) return fnfErr;
    fork.use();
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kVacationResType, kEmployeeResID, Str255("VacationHndl"));
    if (!h) {
        h = NewHandleClear(sizeof(VacationRec));
        if (!h) return memFullErr;
        (**TypedHandle<VacationRec>(h)).names[0] = PStr<33>("Vacation");
        AddResource(h, kVacationResType, kEmployeeResID, Str255());
        if (ResError() != noErr) {
            const OSErr err = ResError();
            DisposeHandle(h);
            return err;
        }
    }
    VacationRec& v = **TypedHandle<VacationRec>(h);
    const LongInt balance = v.amounts[0][0];
    v.amounts[0][0] = balance - used + accrued;
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("VacationHndl"));
    WriteResource(h);
    const OSErr err = ResError();
    ReleaseResource(h);
    const OSErr closed = fork.close();
    return err != noErr ? err : closed;
}

// The 'VHrs' record of a posted check.
OSErr AddVacationHours(const Str255& recsName, LongWord date, LongInt accrued, LongInt used) {
    diskutils::EmployeeResFork fork(recsName, GLOBALVARIABLES_MAINVREFNUM, fsRdWrShPerm);
    if (!fork.ok()) return fnfErr;
    fork.use();
    Handle h = NewHandleClear(sizeof(VCHoursRec));
    if (!h) return memFullErr;
    VCHoursRec& r = **TypedHandle<VCHoursRec>(h);
    r.postingDate = date;
    r.accrued = accrued;
    r.used = used;
    AddResource(h, kVacationHoursType, SmallInt(Count1Resources(kVacationHoursType) + 1), Str255());
    OSErr err = ResError();
    if (err == noErr) {
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("VCHoursHndl"));
        WriteResource(h);
        err = ResError();
        ReleaseResource(h);
    } else {
        DisposeHandle(h);
    }
    const OSErr closed = fork.close();
    return err != noErr ? err : closed;
}

// What a posted check that is replaced wrote beside its rows, taken back:
// its liability rows, its advance repayments, its loan repayment and its
// pension contributions. Its rows, index and hours go with it.
// The entries of a posted check of the loaded employee, whatever his name was when it was posted.
neweditytd::PaycheckOwner OwnerOf(const setprintunit::PostedCheck& old) {
    return neweditytd::PaycheckOwner(Str255(GLOBALVARIABLES_G_CURRENTFILENAME), GLOBALVARIABLES_MAINVREFNUM,
                                     old.index.checkNumber, old.index.postingDate, Str255(Master().name), old.rows);
}

void ReverseOldCheck(const setprintunit::PostedCheck& old) {
    const neweditytd::PaycheckOwner owner = OwnerOf(old);
    liabilityregs::RemovePaycheckRows([&](const RegisterConfig& config) -> liabilityregs::PaycheckRowTest {
        return owner.RowsOf(config.kind, config.item);
    });
    SmallInt loanItem = -1;
    {
        LOANMANAGER_LOADLOANMANAGER(false);
        if (LOANMANAGER_G_LMGLOBALS.data) loanItem = SmallInt((**LOANMANAGER_G_LMGLOBALS.data).deductionIndex - 1);
    }
    for (const YTDRecord& row : old.rows) {
        if (row.kind != ytdDeduction) continue;
        if (BITCHECKER_DEDISADVANCE(row.typeWord)) {
            ChangeAdvanceInMemory(row.item, row.amount / 100.0);
            ChangeAdvanceInFile(row.item, row.amount / 100.0);
        }
        if (loanItem >= 0 && row.item == loanItem && row.amount > 0 && LOANMANAGER_G_LMGLOBALS.data) {
            // The repayment taken back: the balance rises by an adjustment.
            (**LOANMANAGER_G_LMGLOBALS.data).balance += row.amount;
            LOANMANAGER_LMADDDETAIL(row.amount, lmKindAdjustment);
            LOANMANAGER_SAVELOANMANAGER();
        }
    }
}

// Whether a posted check put contributions into the employee's pension
// register (rows of its date and number).
bool HasPensionRows(const setprintunit::PostedCheck& check) {
    OSErr err = noErr;
    const Str255 registerName = pensionplans::RegisterName(Str255(GLOBALVARIABLES_G_CURRENTFILENAME));
    const LongInt number = check.index.checkNumber == kDirectDepositCheckNumber ? 0 : check.index.checkNumber;
    for (const PensionRegisterRec& row : pensionplans::ReadRegister(registerName, GLOBALVARIABLES_MAINVREFNUM, err)) {
        const LongInt flags = row.flags;
        const bool contribution =
            CARBONSUPPORT_BTST(flags, prEmployeeContribution) || CARBONSUPPORT_BTST(flags, prEmployerContribution);
        if (contribution && row.checkNumber == number && UTILITIES_SAMEDAY(row.date, check.index.postingDate))
            return true;
    }
    return false;
}

// Whether a posted check wrote entries into "Flex Register": contributions,
// or reimbursements that paid pending claims (entries of its date and
// number under the employee's link).
bool HasFlexEntries(const setprintunit::PostedCheck& check) {
    FlexConfigRec settings{};
    if (!flexplan::ReadSettings(Str255(GLOBALVARIABLES_G_CURRENTFILENAME), settings)) return false;
    const SmallInt number = check.index.checkNumber == kDirectDepositCheckNumber
                                ? kFlexDirectNumber
                                : SmallInt(check.index.checkNumber);
    for (const FlexPlanRegister& e : flexplan::ReadRegister())
        if (e.linkId == settings.linkId && !CARBONSUPPORT_BTST(e.entryFlags, feOpening) && e.checkNumber == number &&
            UTILITIES_SAMEDAY(e.entryDate, check.index.postingDate))
            return true;
    return false;
}

// The line's totals added to the employee's totals in memory.
void AdvanceTotals(const YTDRecord& row, LongWord date) {
    const bool inYTD = UTILITIES_DATEINYTD(date);
    const bool inFYTD = UTILITIES_DATEINFYTD(date);
    const LongInt t = Total(row), h = Hours(row);
    if (row.kind == ytdGeneral) {
        diskutils::AddPayHistoryGeneralTotals(row, inYTD, inFYTD);
        return;
    }
    const RecInMemHndl head = row.kind == ytdDeduction  ? GLOBALVARIABLES_FIRSTWITHHOLDING
                              : row.kind == ytdEmployer ? GLOBALVARIABLES_FIRSTEMPLOYER
                                                        : GLOBALVARIABLES_FIRSTINCOME;
    for (RecInMemHndl i = head; i; i = (**i).next) {
        RecInMem& n = **i;
        if (n.rec.kind == kItemGeneral || n.rec.itemIndex != row.item) continue;
        if (inYTD) {
            n.ytdAmount += t;
            n.ytdHours += h;
            n.ytdWages += diskutils::WagesOfRow(row);
        }
        if (inFYTD) {
            n.fytdAmount += t;
            n.fytdHours += h;
        }
        if (row.kind == ytdIncome && CARBONSUPPORT_BTST(row.empFlags, kAnniversaryHoursBit)) {
            const bool inAnniversary = UTILITIES_DATEINANNIVYEAR(date);
            if (inAnniversary && !inYTD) n.ytdHours += h;
            if (inYTD && !inAnniversary) n.ytdHours -= h;
        }
    }
}

// The register entry of the check: noErr when it was entered or the person
// chose to enter it in no register, else the register's failure.
OSErr EnterInRegister(LongWord date) {
    const bool direct = GLOBALVARIABLES_DIRECTDEPOSIT;
    V9Register entry{};
    entry.number = direct ? kDirectDepositCheckNumber : GLOBALVARIABLES_CHECKNUMBER;
    entry.flags = direct ? kDirectDepositPaycheckFlags : kPaperPaycheckFlags;
    entry.date = date;
    entry.amount = SETPRINTUNIT_NETPAY;
    entry.payee = PStr<40>(Master().name);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (NEWUTILS_INSERTCHECKENTRY(0, entry, false) >= 0) return noErr;
        if (GLOBALVARIABLES_THEERR != fnfErr && GLOBALVARIABLES_THEERR != resFNotFound)
            return GLOBALVARIABLES_THEERR != noErr ? GLOBALVARIABLES_THEERR : OSErr(ioErr);  // logged by the register
        // The current register cannot be opened: another, or none for this batch.
        if (SETPRINTUNIT_LEDGERWARNONCE) return noErr;
        if (!SETPRINTUNIT_HANDLEBADLEDGER()) {
            SETPRINTUNIT_LEDGERWARNONCE = true;
            return noErr;
        }
    }
    return GLOBALVARIABLES_THEERR != noErr ? GLOBALVARIABLES_THEERR : OSErr(fnfErr);
}

// The checks of history, posted on another day than date, that paid the
// pay period the check being made is for (ending GLOBALVARIABLES_TODAYSDATE2):
// named, with the question whether to pay that period again. False when the
// person does not.
bool AskAboutSamePeriod(const Str255& fileName, const std::vector<setprintunit::PostedCheck>& history,
                        LongWord date) {
    const LongWord periodEnd = GLOBALVARIABLES_TODAYSDATE2;
    if (periodEnd == 0) return true;
    std::vector<std::string> named;
    for (const setprintunit::PostedCheck& check : history) {
        // (The index is packed: its fields are read by value.)
        const LongWord posted = check.index.postingDate, other = check.index.otherDate;
        const LongInt number = check.index.checkNumber;
        // A check of the same day is asked about as such; an index without
        // rows paid nothing.
        if (check.index.start >= check.index.end || UTILITIES_SAMEDAY(posted, date)) continue;
        if (!UTILITIES_SAMEDAY(nine41::PeriodEndOf(posted, other), periodEnd)) continue;
        named.push_back((number == kDirectDepositCheckNumber ? std::string("a direct deposit")
                                                             : "check " + std::to_string(number)) +
                        " of " + DateText(std::max(posted, other)).utf8());
    }
    if (named.empty()) return true;
    const std::string text = utilities::NamesWithin(
        "The pay history of \"" + fileName.utf8() + "\" already pays the period ending " +
            DateText(periodEnd).utf8() + ": ",
        named, ".  Pay this period again with this check?");
    ParamText(Str255::fromBytes(text), Str255(), Str255(), Str255());
    return CautionAlert(kQuestionAlert, nullptr) == 1;
}

// The checks of the loaded employee's pay history with the posting date:
// for each, Replace, Add or Cancel. replaced: the checks to replace; false
// when the person cancels or a check cannot be replaced (told why). A check
// whose rewrite question was answered is not asked about again: the answer
// given there decides, as it decided the check's year-to-date totals. Then
// the checks of other days that paid the same pay period are named and the
// person asked whether to pay it again (false: no).
bool AskAboutSameDate(const Str255& fileName, LongInt folder, LongWord date, const Str255& recsName,
                      std::vector<setprintunit::PostedCheck>& replaced) {
    replaced.clear();
    const calcutils::SameDayAnswer bound = BoundSameDayAnswer(fileName, date);
    const std::vector<setprintunit::PostedCheck> history = setprintunit::ReadPayHistory(fileName, folder);
    for (const setprintunit::PostedCheck& check : history) {
        if (!UTILITIES_SAMEDAY(check.index.postingDate, date)) continue;
        DialogItemIndex answer = 2;
        if (bound == calcutils::SameDayAnswer::Rewrite) {
            answer = 1;
        } else if (bound == calcutils::SameDayAnswer::NotAsked) {
            ParamText(DateText(check.index.postingDate), recsName, Str255(), Str255());
            answer = CautionAlert(kSameDateAlert, nullptr);
        }
        if (answer == 3) return false;
        if (answer != 1) continue;
        // Its pension contributions cannot be taken back from the register:
        // replacing it would count them twice.
        if (HasPensionRows(check)) {
            Message("The check of " + DateText(check.index.postingDate).utf8() +
                    " cannot be replaced: its pension contributions are in the pension register.  Take them out "
                    "there first, or add this check beside it.");
            return false;
        }
        // Nor can its flexible-plan entries: the claims its reimbursements
        // paid are gone, and the register would hold them twice.
        if (HasFlexEntries(check)) {
            Message("The check of " + DateText(check.index.postingDate).utf8() +
                    " cannot be replaced: its flexible spending contributions and reimbursements are in the Flex "
                    "Register.  Take them out there first, or add this check beside it.");
            return false;
        }
        // A direct deposit's entry can leave a transmit file only while the
        // file is open, not once it was completed for the bank.
        if (check.index.checkNumber == kDirectDepositCheckNumber) {
            const achsupport::DepositPlace place = achsupport::FindPaycheckDeposit(
                fileName, check.index.postingDate, neweditytd::NetPayOfRows(check.rows));
            if (place.kind == achsupport::DepositPlace::CompletedFile) {
                Message(achsupport::CompletedDepositRefusal(place, DateText(check.index.postingDate).utf8(),
                                                            Str255(Master().name).utf8(), true));
                return false;
            }
        }
        replaced.push_back(check);
    }

    return AskAboutSamePeriod(fileName, history, date);
}

// The checks of answer as the pay history holds them now, under their
// present ids: the same posting date, number and rows. A check no longer
// there is left out.
std::vector<setprintunit::PostedCheck> StillPosted(const std::vector<setprintunit::PostedCheck>& answer,
                                                   const Str255& fileName, LongInt folder) {
    if (answer.empty()) return {};
    const std::vector<setprintunit::PostedCheck> now = setprintunit::ReadPayHistory(fileName, folder);
    std::vector<setprintunit::PostedCheck> found;
    for (const setprintunit::PostedCheck& kept : answer) {
        for (const setprintunit::PostedCheck& check : now) {
            const std::size_t rowBytes = kept.rows.size() * sizeof(YTDRecord);
            const bool same = LongWord(check.index.postingDate) == LongWord(kept.index.postingDate) &&
                              LongInt(check.index.checkNumber) == LongInt(kept.index.checkNumber) &&
                              check.rows.size() == kept.rows.size() &&
                              std::memcmp(check.rows.data(), kept.rows.data(), rowBytes) == 0;
            if (!same) continue;
            const bool taken = std::any_of(found.begin(), found.end(),
                                           [&](const setprintunit::PostedCheck& f) { return f.id == check.id; });
            if (taken) continue;
            found.push_back(check);
            break;
        }
    }
    return found;
}

}  // namespace

bool SETPRINTUNIT_POSTCHECK() {
    if (!GLOBALVARIABLES_MAINBLOCK) return false;
    // A check whose totals a pay history cannot hold is never posted in part.
    if (!setprintunit::CheckFitsPayHistory(GLOBALVARIABLES_G_CURRENTFILENAME)) return false;
    // The posting date and the files.
    const LongWord date = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    const LongWord otherDate = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE : GLOBALVARIABLES_TODAYSDATE2;
    const Str255 fileName(GLOBALVARIABLES_G_CURRENTFILENAME);
    const LongInt folder = GLOBALVARIABLES_MAINVREFNUM;
    const Str255 recsName = DISKUTILS_RECSNAME(fileName);
    const Str255 dateText = DateText(date);

    // The registers of the check are looked up once for its posting.
    const liabilityregs::RegistersOfOnePosting registersOfThisPosting;
    // A liability register the check posts to that is missing or cannot be
    // read stops the posting before anything is written.
    {
        std::vector<liabilityregs::PostingRegister> registers;
        std::string problem;
        if (!liabilityregs::RegistersOfCheck(registers, problem)) {
            LogFailure("Posting refused: " + problem, ioErr);
            Message(kPostingFailedText + problem + ".  Nothing of it was posted; the files are as they were.");
            return false;
        }
    }
    // The questions come before anything is changed. The pay history: brought
    // to the current layout, or made when the user agrees.
    DISKUTILS_CHECKRECSFILE(fileName, folder);
    {
        FInfo info{};
        const OSErr missing = CARBONSUPPORT_GETFINFO(recsName, folder, &info);
        if (missing != noErr) {
            std::string text = "Error #" + std::to_string(missing) + " opening \"" + recsName.utf8() +
                               "\" file.  Should I create a new one?";
            ParamText(Str255::fromBytes(text), Str255(), Str255(), Str255());
            if (StopAlert(kQuestionAlert, nullptr) == 2) return false;
        }
    }
    // Checks of the same posting date: replace, add, or stop (asked here
    // unless the person answered before the check was printed).
    std::vector<setprintunit::PostedCheck> replaced;
    if (gSameDateAnswer) {
        replaced = StillPosted(*gSameDateAnswer, fileName, folder);
        gSameDateAnswer.reset();
    } else if (!AskAboutSameDate(fileName, folder, date, recsName, replaced)) {
        return false;
    }

    // An employee with pension plans but no pension register is asked now how
    // to start it, not halfway through the posting.
    PENSIONPLANS_CHECKPENSIONREGISTERS(true);

    // The folders renamed in are flushed once, at the end.
    platform::durable::FolderFlushBatch flushes;
    // Everything the posting may write, remembered, so that a failure puts
    // every file back as it was.
    platform::FileSnapshot snapshot;
    for (const Str255& name : {fileName, recsName, pensionplans::RegisterName(fileName), Str255(kPayrollLogName)}) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, folder, name, &spec);
        // The companions of the employee file and the pay history are
        // rewritten by the posting (the pay history's always): their undo
        // goes into the journal's first record.
        if (name == fileName || name == recsName)
            snapshot.addWithCompanionWhole(spec);
        else
            snapshot.add(spec);
    }
    // The direct-deposit files of the company: the open period's transmit
    // file (a dated one while an earlier file waits to be sent) and the
    // settings that count its entries.
    for (const std::string& name : achsupport::DepositFilesOfThePeriod()) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[1], Str255(name), &spec);
        snapshot.add(spec);
    }
    snapshot.addFolder(GLOBALVARIABLES_ALTVREFS[kRegistersFolderSlot]);
    snapshot.addFolder(GLOBALVARIABLES_ALTVREFS[0]);
    // The payroll queue, when the check leaves it with the posting (its
    // entry, in the companion, is rewritten then).
    const QueueEntryOfPosting queued = gQueueEntry;
    if (queued.id > 0) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, queued.folder, Str255(kPayrollQueueName), &spec);
        snapshot.addWithCompanionWhole(spec);
    }
    const LongInt checkNumber = GLOBALVARIABLES_CHECKNUMBER;
    // The undo is kept on disk as well, so that a posting cut short by the
    // end of the process is undone at the next start.
    const std::string whichCheck =
        GLOBALVARIABLES_DIRECTDEPOSIT ? std::string("the direct deposit") : "check " + std::to_string(checkNumber);
    {
        const std::string subject = whichCheck + " of \"" + fileName.utf8() + "\" dated " + dateText.utf8();
        std::string whyNot;
        // (The run's earlier checks are listed only when the check cannot
        // start: a check walks no list of every check the pass posted.)
        if (!postingjournal::Begin(snapshot, "posting a check", subject, whyNot)) {
            Message(kPostingFailedText + whyNot + ".  Nothing of it was posted." +
                    postingjournal::EarlierChecksUndoneAtNextStart(postingjournal::PostedInRunSinceCommit()));
            return false;
        }
    }
    const long failuresBefore = platform::DiskFailures();
    const achsupport::TransmitMark transmitMark = achsupport::MarkTransmitFile();
    // A stop asked for while a question of the posting waits (the Direct
    // Deposit Dates, a register to choose) ends the posting there: the
    // snapshot puts the files back as it goes, and what memory holds of them
    // goes back here first, as undo does.
    struct UndoWhenUnwound {
        const achsupport::TransmitMark& mark;
        LongInt number;
        int uncaught = std::uncaught_exceptions();
        ~UndoWhenUnwound() {
            if (std::uncaught_exceptions() <= uncaught) return;
            achsupport::RollBackTransmitFile(mark);
            LOANMANAGER_INITLOANMANAGER();
            GLOBALVARIABLES_CHECKNUMBER = number;
            LogFailure("Posting stopped and undone: the program was asked to stop while it waited", noErr);
        }
    } undoWhenUnwound{transmitMark, checkNumber};
    // Puts every file back as it was and tells the person why (what, the
    // first sentence) and what is on disk now.
    auto undo = [&](const std::string& what, bool failed) {
        // (A run undone at the next start takes its earlier checks with it.)
        const std::vector<std::string> earlier = postingjournal::PostedInRunSinceCommit();
        // The direct-deposit period's running totals go back with its file.
        achsupport::RollBackTransmitFile(transmitMark);
        const OSErr restored = snapshot.restore();
        // The loan held in memory may be the one just changed: let it go
        // (loading it again would write a set-up into the file put back).
        LOANMANAGER_INITLOANMANAGER();
        GLOBALVARIABLES_CHECKNUMBER = checkNumber;
        if (restored == noErr) {
            if (failed) LogFailure("Posting failed and was undone", GLOBALVARIABLES_THEERR);
            Message(what + ".  Nothing of it was posted; the files are as they were.");
            return;
        }
        // Its journal stays on disk: the next start undoes it (and the run's
        // checks since its last commit, which share that journal).
        LogFailure("Posting could not put every file back", restored);
        LogFailure("Posting failed and could not be undone now; the next start undoes it" +
                       (earlier.empty() ? std::string()
                                        : ", with " + postingjournal::CheckList(earlier, earlier.size())),
                   GLOBALVARIABLES_THEERR);
        // (One check named: the message holds 255 characters.)
        Message(what + ".  It will be undone at the next start" +
                (earlier.empty() ? std::string()
                                 : ", with this pass's earlier checks: " + postingjournal::CheckList(earlier, 1)) +
                ".");
    };
    // The first step that failed, and the file it wrote.
    OSErr failure = noErr;
    std::string failedFile;
    // The register whose balance would have gone beyond what it keeps, when that refused the step.
    std::string overflowedRegister;
    auto check = [&](OSErr err, const Str255& file, std::string_view theRegister = {}) {
        if (err == noErr || failure != noErr) return;
        failure = err;
        failedFile = file.utf8();
        if (err == ledgerfiles::kBalanceOutOfRangeErr) overflowedRegister = theRegister;
    };

    // A plug-in may change the check.
    if (GLOBALVARIABLES_FIRSTMODULE && MODULATOR_RUNAUTOMODULE(-2) == -1) TotalsFromLines();

    // A check that is replaced takes back what it wrote, then goes.
    bool keepRegisterEntry = false;
    for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
        // Its deposit leaves the open transmit file, or it would be paid twice.
        if (it->index.checkNumber == kDirectDepositCheckNumber &&
            achsupport::RemovePaycheckDeposit(fileName, it->index.postingDate, neweditytd::NetPayOfRows(it->rows)) !=
                noErr) {
            undo("The check could not be replaced: its direct deposit could not be taken out of the Direct Deposit "
                 "file (error " + std::to_string(GLOBALVARIABLES_THEERR) +
                 ")",
                 true);
            return false;
        }
        ReverseOldCheck(*it);
        check(SETPRINTUNIT_DELETEPAYPERIOD(it->id), recsName);
        const bool sameNumber = it->index.checkNumber == GLOBALVARIABLES_CHECKNUMBER;
        // Its entry, in the register it was posted to, takes the new net pay
        // when the number stays; otherwise it is voided.
        const LongInt newNet = SETPRINTUNIT_NETPAY;
        Str255 changedIn;
        check(neweditytd::ChangePaycheckEntry(
                  OwnerOf(*it), neweditytd::NetPayOfRows(it->rows),
                  [&](V9Register& e) {
                      if (sameNumber && newNet != 0)
                          e.amount = newNet;
                      else
                          e.flags |= LongInt(1) << kRegFlagVoid;
                  },
                  changedIn),
              Str255(Defaults() ? Defaults()->fileNames[kFileRegister] : PStr<33>()));
        if (sameNumber && !changedIn.empty()) keepRegisterEntry = true;
    }

    // Pension plans.
    check(PENSIONPLANS_CHECKPENSIONPLANS(), pensionplans::RegisterName(fileName));
    // The vacation balance and the check's vacation hours.
    if (Option(pfHoursAccumulator) && GLOBALVARIABLES_CURRENTVACATION) {
        const VCHoursRec current = **TypedHandle<VCHoursRec>(GLOBALVARIABLES_CURRENTVACATION);
        check(MoveVacationBalance(current.accrued, current.used), fileName);
        check(setprintunit::CreatePayHistory(fileName, folder), recsName);
        check(AddVacationHours(recsName, date, current.accrued, current.used), recsName);
    }
    // The pay history, before the direct deposit and the liabilities.
    check(setprintunit::CreatePayHistory(fileName, folder), recsName);
    // The direct-deposit entry: a wizard direct deposit (with the account
    // read from the employee file), and any check posted as the direct
    // deposit of an employee paid by direct deposit (with the loaded
    // account). Such a check is paid only through its entry: when the entry
    // cannot be written, nothing of the check is posted.
    const bool depositEmployee = CARBONSUPPORT_BTST(Master().flags, kDirectDepositFlagBit);
    if (depositEmployee && (SETPRINTUNIT_G_V17DDTHISGUY || GLOBALVARIABLES_DIRECTDEPOSIT)) {
        if (SETPRINTUNIT_G_V17DDTHISGUY) ACHSUPPORT_LOADTEMPACHSETTINGS(fileName);
        // An account whose pre-note has not settled three banking days is
        // paid as one not yet pre-noted: no deposit.
        const std::string waiting = ACHSUPPORT_ACHEMPLOYEEDDOK() ? achsupport::PrenoteWaitProblem() : std::string();
        const bool usable = ACHSUPPORT_ACHEMPLOYEEDDOK() && waiting.empty();
        bool written = false;
        if (usable) {
            if (GLOBALVARIABLES_G_EMPLOYEEACHDATA)
                (**TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA)).netAmount = SETPRINTUNIT_NETPAY;
            written = ACHSUPPORT_ACHWRITEINFO();
        }
        if (SETPRINTUNIT_G_V17DDTHISGUY) ACHSUPPORT_RESTORETEMPACHSETTINGS();
        if (GLOBALVARIABLES_DIRECTDEPOSIT && !written) {
            const std::string why =
                !waiting.empty() ? waiting
                : usable         ? "its Direct Deposit entry could not be written"
                                 : "the employee's bank account is not set up and pre-noted for Direct Deposit";
            undo("The direct deposit of " + Str255(Master().name).utf8() + " was not posted: " + why +
                 "",
                 false);
            return false;
        }
    }
    // The log.
    V11LOGGER_ADDTOLOGFILE(Str255::fromBytes("Added pay history record of " + dateText.utf8() + " for \"" +
                                             fileName.utf8() + "\""));
    check(GLOBALVARIABLES_THEERR, Str255(kPayrollLogName));
    // Liability registers.
    check(LIABILITYREGS_UPDATELIABREGS2(), Str255("a liability register"), "a liability register");
    // Flexible plans.
    check(FLEXPLAN_CHECKTHEFLEX(), Str255(kFlexRegisterName));

    // The rows, and the advances they repay.
    std::vector<YTDRecord> rows;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        YTDRecord row = (**h).rec;
        row.empFlags = (**h).itemMethodWord;
        if (!setprintunit::RowIsStored(row)) continue;
        if (row.kind == ytdDeduction && BITCHECKER_DEDISADVANCE(row.typeWord))
            check(ChangeAdvanceInFile(row.item, -row.amount / 100.0), fileName);
        // The line's job allocation goes into this pay history; the row keeps its key.
        if (row.kind != ytdDeduction && row.kind != ytdEmployer && row.kind != ytdGeneral) {
            if (JobAssignHndl allocation = AsJobAssign((**h).overrideData)) {
                LongInt key = 0;
                JOBCOSTING_V14SAVEJOBHANDLES(key, allocation, fileName, true, true);
                if ((**allocation).next && key == 0) check(ioErr, recsName);
                row.job = key;
            } else if (row.job < 0) {
                row.job = 0;  // a key of another file (the queue's) never names this file's resources
            }
        }
        rows.push_back(row);
    }
    YTDIndexRec index{};
    index.postingDate = date;
    index.otherDate = otherDate;
    index.checkNumber = GLOBALVARIABLES_DIRECTDEPOSIT ? kDirectDepositCheckNumber : GLOBALVARIABLES_CHECKNUMBER;
    {
        // The employee file's resources (the loan, the accrued hours) are
        // read once here and written once, when the file is let go.
        diskutils::EmployeeResFork employeeFork(fileName, folder, fsRdWrShPerm, true);
        {
            newprefs::DeferredWrites deferred;
            // Loans.
            LongInt repaid = 0;
            if (LOANMANAGER_LOANMANAGERCHECKINCLUDESPAYBACK(repaid)) {
                LongInt remaining = 0;
                LOANMANAGER_MAKELOANPAYMENT(repaid, remaining, SETPRINTUNIT_NETPAY);
            }
            // The index with the accrued hours.
            SETPRINTUNIT_RETURNHOURSDATA(index);
        }
        check(employeeFork.close(), fileName);
    }
    SmallInt id = 0;
    check(setprintunit::AppendPostedCheck(fileName, folder, rows, index, id), recsName);
    // The register entry.
    if (!keepRegisterEntry) {
        const Str255 registerName(Defaults() ? Defaults()->fileNames[kFileRegister] : PStr<33>());
        check(EnterInRegister(date), registerName, ledgerfiles::QuotedRegister(registerName.utf8()));
    }
    // The check leaves the payroll queue with its posting.
    if (queued.id > 0 && failure == noErr)
        check(queueutils::EmptyQueueEntry(queued.folder, queued.id), Str255(kPayrollQueueName));

    // Everywhere or nowhere: every step's result, and every disk step made
    // by anyone on the way.
    if (!flushes.finish()) check(ioErr, Str255("a folder of the company"));
    if (failure == noErr && platform::DiskFailures() != failuresBefore) check(ioErr, Str255("a file of the company"));
    if (failure == noErr) {
        if (const OSErr committed = snapshot.commitErr(); committed != noErr)
            check(committed, Str255(platform::journal::kJournalName));
    }
    if (failure != noErr) {
        GLOBALVARIABLES_THEERR = failure;
        std::string why;
        if (failure == setprintunit::kPayHistoryDamagedErr)
            why = "the pay history \"" + failedFile + "\" is damaged";
        else if (!overflowedRegister.empty())
            why = ledgerfiles::BalanceOutOfRangeText(overflowedRegister);
        else
            why = "\"" + failedFile + "\" could not be written" + utilities::WriteErrorTail(failure);
        undo(kPostingFailedText + why, true);
        return false;
    }

    // The employee's totals in memory, and the advances.
    for (const YTDRecord& row : rows) {
        AdvanceTotals(row, date);
        if (row.kind == ytdDeduction && BITCHECKER_DEDISADVANCE(row.typeWord))
            ChangeAdvanceInMemory(row.item, -row.amount / 100.0);
    }
    postingjournal::NotePostedInRun(whichCheck + " of " + fileName.utf8());
    if (PostingObserver())
        PostingObserver()({fileName, index.checkNumber, date, SETPRINTUNIT_GROSSPAY, SETPRINTUNIT_NETPAY});
    // The next check number.
    if (!GLOBALVARIABLES_DIRECTDEPOSIT) ++GLOBALVARIABLES_CHECKNUMBER;
    GLOBALVARIABLES_PRINTED = true;
    return true;
}

namespace setprintunit {
void SetPostingObserver(std::function<void(const PostedNote&)> observer) { PostingObserver() = std::move(observer); }
}  // namespace setprintunit

void SETPRINTUNIT_WRITEOUTYTD() { SETPRINTUNIT_POSTCHECK(); }

bool setprintunit::AskAboutSameDateChecks() {
    gSameDateAnswer.reset();
    if (!GLOBALVARIABLES_MAINBLOCK) return true;
    const LongWord date = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    const Str255 fileName(GLOBALVARIABLES_G_CURRENTFILENAME);
    std::vector<PostedCheck> replaced;
    if (!AskAboutSameDate(fileName, GLOBALVARIABLES_MAINVREFNUM, date, DISKUTILS_RECSNAME(fileName), replaced))
        return false;
    gSameDateAnswer = std::move(replaced);
    return true;
}

void setprintunit::ForgetSameDateAnswer() { gSameDateAnswer.reset(); }

setprintunit::QueuedSameDayAnswer::QueuedSameDayAnswer(const Str255& employee, LongWord date,
                                                       calcutils::SameDayAnswer answer) {
    gQueuedAnswer = QueuedAnswer{true, employee, date, answer};
}

setprintunit::QueuedSameDayAnswer::~QueuedSameDayAnswer() { gQueuedAnswer = QueuedAnswer{}; }

std::vector<setprintunit::PostedCheck> setprintunit::TakeSameDateAnswer() {
    std::vector<PostedCheck> replaced = gSameDateAnswer ? std::move(*gSameDateAnswer) : std::vector<PostedCheck>{};
    gSameDateAnswer.reset();
    return replaced;
}

void setprintunit::GiveSameDateAnswer(std::vector<PostedCheck> replaced) { gSameDateAnswer = std::move(replaced); }

bool setprintunit::HasSameDateAnswer() { return gSameDateAnswer.has_value(); }

void SETPRINTUNIT_RETURNHOURSDATA(YTDIndexRec& index) {
    LongInt before[4] = {}, earned[4] = {}, after[4] = {};
    HOURSCALCULATORS_RETURNALLAVAILABLEHOURS(before[0], before[1], before[2], before[3]);
    HOURSCALCULATORS_CALCULATESPECIALHOURS(earned[0], earned[1], earned[2], earned[3]);
    HOURSCALCULATORS_RETURNALLAVAILABLEHOURS(after[0], after[1], after[2], after[3]);
    for (SmallInt k = 0; k < 4; ++k) {
        const YTDRecInMemHndl line = HOURSCALCULATORS_RETURNYTDINCOMESOURCE(SmallInt(k + 1));
        index.hours[k] = YTDHoursGroup{before[k], earned[k], line ? (**line).rec.hours : 0, after[k]};
    }
}

void SETPRINTUNIT_REDUCEADVANCE(const YTDRecord& row) {
    ChangeAdvanceInMemory(row.item, -row.amount / 100.0);
    ChangeAdvanceInFile(row.item, -row.amount / 100.0);
}

void SETPRINTUNIT_INCREASEADVANCE(const YTDRecord& row) {
    ChangeAdvanceInMemory(row.item, row.amount / 100.0);
    ChangeAdvanceInFile(row.item, row.amount / 100.0);
}

// ---- Choosing a register --------------------------------------------------------------

namespace {

constexpr SmallInt kChooseRegisterDialog = 689;
constexpr SmallInt kChooseOK = 1;
constexpr SmallInt kChooseCancel = 2;
constexpr SmallInt kChooseList = 4;
constexpr SmallInt kChooseNew = 5;
constexpr SmallInt kRegisterMenuSlot = 10;  // GLOBALVARIABLES_THEMENU: the register menu (73)
constexpr SmallInt kFirstRegisterMenuItem = 7;

// The register names of the register menu.
std::vector<Str255> RegisterNames() {
    std::vector<Str255> names;
    MenuRef menu = GLOBALVARIABLES_THEMENU[kRegisterMenuSlot];
    if (!menu) return names;
    for (SmallInt item = kFirstRegisterMenuItem; item <= CountMenuItems(menu); ++item) {
        Str255 text;
        GetMenuItemText(menu, item, text);
        names.push_back(text);
    }
    return names;
}

void FillRegisterList(ListHandle list) {
    if (!list) return;
    LDelRow(0, 0, list);
    for (const Str255& name : RegisterNames()) {
        const SmallInt row = LAddRow(1, SmallInt(0x7FFF), list);
        LSetCell(name.bytes().data(), SmallInt(name.size()), Cell{row, 0}, list);
    }
}

bool RowChosen(ListHandle list, Cell& cell) {
    cell = Cell{0, 0};
    return list && LGetSelect(true, &cell, list);
}

}  // namespace

bool SETPRINTUNIT_HANDLEBADLEDGER() {
    DialogPtr dialog = GetNewDialog(kChooseRegisterDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    ListHandle list = nullptr;
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kChooseList, kBasicListKind, 0))
        list = CUSTOMLISTS_LISTOFITEM(dialog, kChooseList);
    FillRegisterList(list);
    SetDialogDefaultItem(dialog, kChooseOK);
    auto dimOK = [&] {
        Cell cell;
        ControlHandle ok = nullptr;
        GetDialogItemAsControl(dialog, kChooseOK, &ok);
        if (ok) HiliteControl(ok, RowChosen(list, cell) ? 0 : 255);
    };
    dimOK();
    ShowWindow(GetDialogWindow(dialog));
    bool chosen = false;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        Cell cell;
        if (item == kChooseOK && RowChosen(list, cell)) {
            chosen = true;
        } else if (item == kChooseCancel) {
            break;
        } else if (item == kChooseList) {
            ControlHandle control = nullptr;
            GetDialogItemAsControl(dialog, kChooseList, &control);
            if (control && platform::ListBoxDoubleClicked(control) && RowChosen(list, cell)) chosen = true;
            dimOK();
        } else if (item == kChooseNew) {
            HideWindow(GetDialogWindow(dialog));
            LEDGERUTILS_NEWLEDGER(true);
            FillRegisterList(list);
            ShowWindow(GetDialogWindow(dialog));
            dimOK();
        }
        if (chosen) {
            char text[256] = {};
            SmallInt length = sizeof text - 1;
            LGetCell(text, &length, cell, list);
            if (DefaultBlock* d = Defaults())
                d->fileNames[kFileRegister] = PStr<33>(Str255::fromBytes(std::string(text, std::size_t(length))));
            break;
        }
    }
    DisposeDialog(dialog);
    return chosen;
}

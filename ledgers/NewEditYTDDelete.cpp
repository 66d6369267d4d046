// Deleting posted checks from the Pay History tab: the check on screen, or
// the last check of one day of every employee of the current list.
//
// Deleting a check undoes what posting it did, for the employee whose check
// it is (never for whichever employee happens to be loaded): the hours it
// earned and took go back to that employee's accrued hours, the advances it
// repaid are owed again, its rows and index leave the pay history (the later
// checks close up), its check-register entry is voided and its rows leave
// the liability registers. All of it happens, or none of it: the files are
// remembered first and put back when any step fails. Every deletion is
// written to the "Payroll Log" with who did it.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/Modulator.h"
#include "benefits/HoursCalculators.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogsLogin.h"
#include "items/BitChecker.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewEditYTD.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Durable.h"
#include "platform/Events.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/Snapshot.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "storage/V11Logger.h"
#include "ui/AlertText.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

// The delete dialog: item 1 cancels (the default), item 2 deletes; radio 5
// (this check, label 6) or 7 (the checks of its date, label 8).
constexpr SmallInt kDeleteDialog = 157;
enum : DialogItemIndex {
    kDeleteCancel = 1,
    kDeleteGo = 2,
    kDeleteExplanation = 3,
    kThisCheckRadio = 5,
    kThisCheckLabel = 6,
    kDayRadio = 7,
    kDayLabel = 8,
};
// The progress of a deletion of one day's checks: item 3 names the employee.
constexpr SmallInt kDeleteProgressDialog = 411;
constexpr DialogItemIndex kProgressName = 3;

// The Pay History tab: the period popup (main-window item 18, the tab's
// first popup menu) and its icons.
constexpr SmallInt kPeriodPopupItem = 18;
constexpr SmallInt kFirstPayHistoryIcon = 1600;
constexpr SmallInt kLastPayHistoryIcon = 1607;

constexpr uint8_t kCommandPeriod = '.';

inline constexpr const char* kVetoText = "A code module has prevented the deletion.  Error #";

// ---- The employee whose check it is -----------------------------------------------

// Whether the named employee is the one loaded (its master record, item
// chains and totals in memory).
bool IsLoaded(const Str255& employee, LongInt folder) {
    if (!GLOBALVARIABLES_ISOPEN || !GLOBALVARIABLES_MAINBLOCK) return false;
    if (!EqualString(Str255(GLOBALVARIABLES_G_CURRENTFILENAME), employee, false, false)) return false;
    return GLOBALVARIABLES_MAINVREFNUM == 0 || GLOBALVARIABLES_MAINVREFNUM == folder;
}

// The name in the employee's master record: the payee of the check's
// register entry and the description of its liability rows.
Str255 PayeeOf(const Str255& employee, LongInt folder) {
    if (IsLoaded(employee, folder)) return Str255((**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).name);
    Handle h = NewHandleClear(sizeof(NewRecord));
    if (!h) return employee;
    Str255 payee = employee;
    SmallInt ref = 0;
    if (HOpenDF(kVolumeRefNum, folder, employee, fsRdPerm, &ref) == noErr) {
        LongInt count = LongInt(sizeof(NewRecord));
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, *h, Str255("NewRecord")) == noErr && count == LongInt(sizeof(NewRecord)))
            payee = Str255((**TypedHandle<NewRecord>(h)).name);
        FSClose(ref);
    }
    DisposeHandle(h);
    return payee;
}

// ---- What posting the check did, undone -------------------------------------------

// The hours the check earned and took, given back to the employee's accrued
// hours. The index keeps them as posting booked them: the hours earned in
// hundredths (as the hours calculators count them), the hours taken as the
// line had them, in thousandths, of which posting took a hundredth for every
// ten (toward zero). The calculators work on the employee the defaults name,
// which is this employee for the time of the call.
OSErr GiveHoursBack(const Str255& employee, LongInt folder, const YTDIndexRec& index) {
    if (!GLOBALVARIABLES_THEDEFAULTS) return noErr;
    DefaultBlock& d = TheDefaults();
    const PStr<33> named = d.fileNames[kFileEmployee];
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    d.fileNames[kFileEmployee] = PStr<33>(employee);
    GLOBALVARIABLES_ALTVREFS[1] = folder;
    OSErr err = noErr;
    for (SmallInt kind = kHoursVacation; err == noErr && kind <= kHoursOther; ++kind) {
        const YTDHoursGroup g = index.hours[kind - 1];
        const LongInt taken = g.taken / 10;
        const LongInt earned = g.earned;
        if (taken != 0 || earned != 0) err = HOURSCALCULATORS_ADJUSTHOURSFROMCHECKDELETE(kind, taken, earned);
    }
    GLOBALVARIABLES_ALTVREFS[1] = employees;
    TheDefaults().fileNames[kFileEmployee] = named;
    return err;
}

// Whether the row repays an advance.
bool RepaysAdvance(const YTDRecord& row) { return row.kind == ytdDeduction && BITCHECKER_DEDISADVANCE(row.typeWord); }

// The advance of deduction item `item` owed again by `cents`, in the
// employee's file (every setting of the item, as posting repaid it).
OSErr OweAdvanceInFile(const Str255& employee, LongInt folder, SmallInt item, LongInt cents) {
    return setprintunit::ChangeAdvanceInEmployeeFile(employee, folder, item, cents / 100.0);
}

// The same in the loaded employee's settings in memory.
void OweAdvanceInMemory(SmallInt item, LongInt cents) {
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next)
        if ((**h).rec.kind == kItemDeduction && (**h).rec.itemIndex == item) (**h).rec.limitOrFactor += cents / 100.0;
}

}  // namespace

namespace neweditytd {

namespace {

// The kind, number and day of a paycheck's entry (the payee aside).
bool IsPaycheckEntryKind(const V9Register& entry, LongInt number, LongWord date, bool voidToo) {
    const LongInt flags = entry.flags;
    if (entry.number != number || !UTILITIES_SAMEDAY(entry.date, date)) return false;
    // A deposit (the opening balance, interest) is never a paycheck, nor is
    // an entry voided already; only a direct deposit's entry carries the
    // direct-deposit mark, which tells it from the other entries without a
    // number of their own.
    if (CARBONSUPPORT_BTST(flags, kRegFlagDeposit) || (!voidToo && CARBONSUPPORT_BTST(flags, kRegFlagVoid))) return false;
    return CARBONSUPPORT_BTST(flags, kRegFlagDirectDeposit) == (number == kDirectDepositCheckNumber);
}

bool SameName(const Str255& a, const Str255& b) { return EqualString(a, b, false, false); }

// The name in the master record of an employee file; false when it cannot be read.
bool RecordNameOf(const Str255& file, LongInt folder, Str255& name) {
    NewRecord rec{};
    SmallInt ref = 0;
    if (HOpenDF(kVolumeRefNum, folder, file, fsRdPerm, &ref) != noErr) return false;
    LongInt count = LongInt(sizeof rec);
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
    FSClose(ref);
    if (err != noErr || count != LongInt(sizeof rec)) return false;
    name = Str255(rec.name);
    return true;
}

}  // namespace

PaycheckOwner::PaycheckOwner(const Str255& employee, LongInt folder, LongInt number, LongWord date,
                             const Str255& payee, const std::vector<YTDRecord>& rows)
    : employee_(employee),
      folder_(folder),
      number_(number),
      date_(date),
      payee_(Str255(PStr<40>(payee))),
      rows_(rows),
      net_(NetPayOfRows(rows)) {}

bool PaycheckOwner::IsAnothers(const Str255& name) const {
    if (SameName(name, payee_)) return false;
    for (const auto& [known, anothers] : known_)
        if (SameName(known, name)) return anothers;
    bool anothers = false;
    for (SmallInt index = 1; folder_ != 0 && !anothers && index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(kVolumeRefNum, folder_, index, Str255(), &info) != noErr) break;
        const Str255 file(info.name);
        if (info.isFolder || info.finderInfo.fdType != kEmployeeFileType || SameName(file, employee_)) continue;
        Str255 recordName;
        if (!RecordNameOf(file, folder_, recordName) || !SameName(Str255(PStr<40>(recordName)), name)) continue;
        for (const setprintunit::PostedCheck& c : setprintunit::ReadPayHistory(file, folder_))
            if (c.index.checkNumber == number_ && UTILITIES_SAMEDAY(c.index.postingDate, date_)) anothers = true;
    }
    known_.emplace_back(name, anothers);
    return anothers;
}

bool PaycheckOwner::OwnsEntry(const V9Register& entry) const {
    const Str255 name(entry.payee);
    if (SameName(name, payee_)) return true;
    const LongInt amount = entry.amount;
    return (amount == net_ || amount == std::max<LongInt>(net_, 0)) && !IsAnothers(name);
}

PaycheckOwner::RowsOfRegister PaycheckOwner::RowsOf(SmallInt kind, SmallInt item) const {
    std::vector<LongInt> amounts;
    for (const YTDRecord& line : rows_)
        if (line.amount != 0 && line.kind == kind && line.item == item) amounts.push_back(LongInt(line.amount));
    return RowsOfRegister(*this, std::move(amounts));
}

bool PaycheckOwner::RowsOfRegister::operator()(const LiabilityRegister& row) {
    if (row.number != owner_->number_ || row.date != owner_->date_ || liabilityregs::IsPayment(row)) return false;
    const Str255 name(row.description);
    if (SameName(name, owner_->payee_)) return true;
    const LongInt amount = row.amount;
    const auto fits = std::find(amounts_.begin(), amounts_.end(), amount);
    if (fits == amounts_.end() || owner_->IsAnothers(name)) return false;
    amounts_.erase(fits);
    return true;
}

bool IsPaycheckEntryOf(const V9Register& entry, LongInt number, LongWord date, const Str255& payee, bool voidToo) {
    return IsPaycheckEntryKind(entry, number, date, voidToo) && SameName(Str255(entry.payee), payee);
}

bool IsPaycheckEntryOf(const V9Register& entry, const PaycheckOwner& owner, bool voidToo) {
    return IsPaycheckEntryKind(entry, owner.number(), owner.date(), voidToo) && owner.OwnsEntry(entry);
}

bool IsCheckInRegisters(const Str255& employee, LongInt folder, SmallInt period, const PaycheckOwner& owner) {
    // The earlier checks of the pay history with the same number and day.
    std::size_t earlier = 0;
    for (const setprintunit::PostedCheck& c : setprintunit::ReadPayHistory(employee, folder)) {
        if (c.id >= period) continue;
        if (c.index.checkNumber == owner.number() && UTILITIES_SAMEDAY(c.index.postingDate, owner.date())) ++earlier;
    }
    if (earlier == 0) return true;
    std::size_t entries = 0;
    bool read = false;
    for (const Str255& name : newutils::CheckRegisterNames()) {
        const OSErr err = newutils::ChangeRegister(name, [&](std::vector<V9Register>& all) -> LongInt {
            read = true;
            for (const V9Register& e : all)
                if (IsPaycheckEntryOf(e, owner, true)) ++entries;
            return LongInt(all.size());
        });
        (void)err;
    }
    // Without a readable check register the books cannot tell: as posted.
    if (!read) return true;
    return entries > earlier;
}

OSErr ChangePaycheckEntry(const PaycheckOwner& owner, LongInt net, const std::function<void(V9Register&)>& change,
                          Str255& changedIn) {
    changedIn = Str255();
    for (const Str255& name : newutils::CheckRegisterNames()) {
        bool found = false;
        const OSErr err = newutils::ChangeRegister(name, [&](std::vector<V9Register>& entries) -> LongInt {
            // Of two entries that fit (two direct deposits of one day), the one of
            // the check's net pay, else the later one.
            LongInt chosen = -1;
            bool amountFits = false;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (!IsPaycheckEntryOf(entries[i], owner)) continue;
                const bool fits = entries[i].amount == net;
                if (fits || !amountFits) chosen = LongInt(i);
                amountFits = amountFits || fits;
            }
            if (chosen < 0) return LongInt(entries.size());
            change(entries[std::size_t(chosen)]);
            found = true;
            return chosen;
        });
        // A register that cannot be read is passed over for the next; the
        // current one's failure is the caller's.
        if (err != noErr && err != fnfErr && name == newutils::CurrentRegisterName()) return err;
        if (found && err == noErr) {
            changedIn = name;
            return noErr;
        }
    }
    return noErr;
}

OSErr VoidPaycheckEntry(const PaycheckOwner& owner, LongInt net, Str255& voidedIn) {
    return ChangePaycheckEntry(
        owner, net, [](V9Register& e) { e.flags |= LongInt(1) << kRegFlagVoid; }, voidedIn);
}

FSSpec PayHistorySpec(const Str255& employee, LongInt folder) {
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, folder, DISKUTILS_RECSNAME(employee), &spec);
    return spec;
}

std::string DeletedCheckText(const Str255& employee, const YTDIndexRec& index) {
    return processpayroll::CheckAndDateText(index.checkNumber, index.postingDate) + " of " + employee.utf8();
}

OSErr DeletePostedCheck(const Str255& employee, LongInt folder, SmallInt period, bool tellDone) {
    DISKUTILS_CHECKRECSFILE(employee, folder);
    setprintunit::PostedCheck check;
    if (OSErr err = setprintunit::ReadPostedCheck(employee, folder, period, check); err != noErr) {
        LogFailure("A posted check to delete could not be read", err);
        return KeepTheErr(err);
    }
    const YTDIndexRec index = check.index;

    // A plug-in may refuse; what it does to the run's dates and check number is undone.
    {
        const LongWord date = GLOBALVARIABLES_TODAYSDATE;
        const LongWord date2 = GLOBALVARIABLES_TODAYSDATE2;
        const LongInt number = GLOBALVARIABLES_CHECKNUMBER;
        const SmallInt answer = MODULATOR_RUNAUTOMODULE(kHookPaycheckDeletion);
        GLOBALVARIABLES_TODAYSDATE = date;
        GLOBALVARIABLES_TODAYSDATE2 = date2;
        GLOBALVARIABLES_CHECKNUMBER = number;
        if (answer != 0) {
            utilities::StopMessage(Str255::fromBytes(kVetoText + std::to_string(answer)));
            return KeepTheErr(userCanceledErr);
        }
    }

    const Str255 payee = PayeeOf(employee, folder);
    // A direct deposit's entry can leave a transmit file only while the file
    // is open, not once it was completed for the bank.
    // A copy made by Duplicate Check and never saved was not posted: its
    // deletion takes nothing out of the registers or the transmit file.
    // Its entries are found by its number, its date and its employee, whatever his name is now.
    const PaycheckOwner owner(employee, folder, index.checkNumber, index.postingDate, payee, check.rows);
    const bool posted = IsCheckInRegisters(employee, folder, period, owner);
    const bool deposit = posted && index.checkNumber == kDirectDepositCheckNumber;
    if (deposit) {
        const achsupport::DepositPlace place =
            achsupport::FindPaycheckDeposit(employee, index.postingDate, NetPayOfRows(check.rows));
        if (place.kind == achsupport::DepositPlace::CompletedFile) {
            Str255 dateText;
            UTILITIES_DATESTRINGWRAPPER(index.postingDate, 0, dateText, nullptr);
            utilities::StopMessage(Str255(
                achsupport::CompletedDepositRefusal(place, dateText.utf8(), payee.utf8(), false).c_str()));
            return KeepTheErr(userCanceledErr);
        }
    }
    // Everything the deletion may write, remembered.
    platform::durable::FolderFlushBatch flushes;
    platform::FileSnapshot snapshot;
    for (const Str255& name : {employee, DISKUTILS_RECSNAME(employee)}) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, folder, name, &spec);
        snapshot.add(spec);
    }
    // A deposit leaves the open transmit file.
    for (const std::string& name : achsupport::DepositFilesOfThePeriod()) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[1], Str255(name), &spec);
        snapshot.add(spec);
    }
    snapshot.addFolder(newutils::RegistersFolder());
    {
        Str255 dateText;
        UTILITIES_DATESTRINGWRAPPER(index.postingDate, 0, dateText, nullptr);
        std::string whyNot;
        if (!postingjournal::Begin(snapshot, "deleting a posted check",
                                   "check of " + dateText.utf8() + " of \"" + employee.utf8() + "\"", whyNot)) {
            utilities::TellNotWritten("deletion of " + DeletedCheckText(employee, index),
                                      whyNot + ".  Nothing of it was changed");
            return KeepTheErr(ioErr);
        }
    }
    const long failuresBefore = platform::DiskFailures();
    const long fullBefore = platform::FullDiskFailures();
    const achsupport::TransmitMark transmitMark = achsupport::MarkTransmitFile();

    OSErr err = setprintunit::RemovePostedCheck(employee, folder, period);
    // Its deposit leaves the open transmit file.
    if (err == noErr && deposit)
        err = achsupport::RemovePaycheckDeposit(employee, index.postingDate, NetPayOfRows(check.rows));
    if (err == noErr) err = GiveHoursBack(employee, folder, index);
    for (const YTDRecord& row : check.rows) {
        if (err != noErr) break;
        if (RepaysAdvance(row)) err = OweAdvanceInFile(employee, folder, row.item, row.amount);
    }
    Str255 voidedIn;
    if (err == noErr && posted) err = VoidPaycheckEntry(owner, NetPayOfRows(check.rows), voidedIn);
    if (err == noErr && posted)
        err = liabilityregs::RemovePaycheckRows(
            [&](const RegisterConfig& config) -> liabilityregs::PaycheckRowTest {
                return owner.RowsOf(config.kind, config.item);
            });
    if (!flushes.finish() && err == noErr) err = ioErr;
    if (err == noErr && platform::DiskFailures() != failuresBefore)
        err = GLOBALVARIABLES_THEERR != noErr ? GLOBALVARIABLES_THEERR : OSErr(ioErr);
    if (err == noErr) err = snapshot.commitErr();
    if (err != noErr) {
        achsupport::RollBackTransmitFile(transmitMark);
        if (const OSErr back = snapshot.restore(); back != noErr)
            LogFailure("A deleted check's files could not all be put back", back);
        LogFailure("A posted check could not be deleted; its files are as they were", err);
        utilities::TellNotWritten("deletion of " + DeletedCheckText(employee, index),
                                  "its pay history " + utilities::WrittenWhere(PayHistorySpec(employee, folder)) +
                                      " and its registers could not be changed" +
                                      utilities::WriteCauseTail(err, fullBefore) + ".  Nothing of it was changed");
        return KeepTheErr(err);
    }

    // The loaded employee's advances and totals in memory follow the files.
    if (IsLoaded(employee, folder)) {
        const bool inYTD = UTILITIES_DATEINYTD(index.postingDate);
        const bool inFYTD = UTILITIES_DATEINFYTD(index.postingDate);
        for (const YTDRecord& row : check.rows) {
            if (RepaysAdvance(row)) OweAdvanceInMemory(row.item, row.amount);
            // (The stored record is packed: its fields are read and written by value.)
            const auto negative = [](LongInt v) { return LongInt(-int64_t(v)); };
            YTDRecord taken = row;
            taken.amount = negative(row.amount);
            taken.hours = negative(row.hours);
            taken.rate = negative(row.rate);
            taken.hours2 = negative(row.hours2);
            taken.amount2 = negative(row.amount2);
            taken.hours3 = negative(row.hours3);
            taken.amount3 = negative(row.amount3);
            diskutils::AddPayHistoryGrossAndNet(taken, inYTD, inFYTD);
            if (row.kind == ytdGeneral) {
                diskutils::AddPayHistoryGeneralTotals(taken, inYTD, inFYTD);
                continue;
            }
            const bool deduction = row.kind == ytdDeduction, employer = row.kind == ytdEmployer;
            diskutils::AddPayHistoryRowToItems(deduction  ? GLOBALVARIABLES_FIRSTWITHHOLDING
                                               : employer ? GLOBALVARIABLES_FIRSTEMPLOYER
                                                          : GLOBALVARIABLES_FIRSTINCOME,
                                               taken, index.postingDate, inYTD, inFYTD);
        }
        diskutils::PutGeneralTotalsOnItems();
    }

    Str255 dateText;
    UTILITIES_DATESTRINGWRAPPER(index.postingDate, 0, dateText, nullptr);
    const std::string number =
        index.checkNumber == kDirectDepositCheckNumber ? std::string("DD") : std::to_string(index.checkNumber);
    const std::string line = "Deleted pay history record of " + dateText.utf8() + " (check " + number + ") for \"" +
                             employee.utf8() + "\" by " + SignedInRoleName();
    V11LOGGER_ADDTOLOGFILE(Str255(line.c_str()));
    const std::string what = (index.checkNumber == kDirectDepositCheckNumber ? std::string("the direct deposit")
                                                                            : "check " + number) +
                             " of " + dateText.utf8() + " of " + employee.utf8();
    std::string registers = ", with its registers";
    if (posted && !voidedIn.empty() && voidedIn != newutils::CurrentRegisterName()) {
        // Voided where it was posted, which is not the register in use: the log says where.
        V11LOGGER_ADDTOLOGFILE(Str255(("  (Voided its entry in the check register \"" + voidedIn.utf8() +
                                       "\", where it was posted)")
                                          .c_str()));
    } else if (posted && voidedIn.empty() && NetPayOfRows(check.rows) != 0 &&
               !newutils::CheckRegisterNames().empty()) {
        // No register holds its entry (a check that paid nothing has none):
        // nothing there was changed, and the person knows it.
        V11LOGGER_ADDTOLOGFILE(Str255("  (No check register holds its entry: none was voided)"));
        registers = "; no check register held an entry of it, so none was voided";
        if (!tellDone)
            utilities::NoteMessage(Str255(("No check register holds an entry of " + what +
                                           ": no check register entry was voided.  Its other records were deleted.")
                                              .c_str()));
    }
    if (tellDone)
        utilities::TellWritten("The deletion of " + DeletedCheckText(employee, index),
                               "its pay history " + utilities::WrittenWhere(PayHistorySpec(employee, folder)) +
                                   registers);
    return KeepTheErr(noErr);
}

SmallInt LastCheckOfDay(const Str255& employee, LongInt folder, LongWord date) {
    SmallInt found = 0;
    for (const setprintunit::PostedCheck& c : setprintunit::ReadPayHistory(employee, folder))
        if (UTILITIES_SAMEDAY(c.index.postingDate, date) && c.id > found) found = c.id;
    return found;
}

}  // namespace neweditytd

namespace {

// The tab after its check `period` was deleted: the popup loses the item and
// shows the last check, or "None" when no check is left.
void ShowTabAfterDeletion(SmallInt period) {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    VOVudDLogRec& tab = TheTabData();
    if (tab.activeText) TEDeactivate(tab.activeText);
    FreeTabTextFields();
    DISKUTILS_DISPOSYTDS();
    if (ControlHandle bar = tab.scrollBar) {
        SetControlMaximum(bar, 0);
        SetControlValue(bar, 0);
    }
    MenuRef popup = tab.menus[0];
    if (!popup) return;
    ControlHandle popupControl = EZControl(kPeriodPopupItem);
    for (SmallInt item = 1; item <= CountMenuItems(popup); ++item) CheckMenuItem(popup, item, false);
    if (period >= 1 && period <= CountMenuItems(popup)) DeleteMenuItem(popup, period);
    const SmallInt left = CountMenuItems(popup);
    if (left == 0) {
        AppendMenu(popup, Str255("(None"));
        if (popupControl) {
            SetControlMaximum(popupControl, 1);
            SetControlTitle(popupControl, Str255("None"));
            HiliteControl(popupControl, 255);
            SetControlValue(popupControl, 1);
        }
        for (SmallInt icon = kFirstPayHistoryIcon; icon <= kLastPayHistoryIcon; ++icon) MYICONUTILS_DISABLEICON(icon);
        if (EZDialog()) InvalEZWindow();
        return;
    }
    if (popupControl) {
        SetControlMaximum(popupControl, left);
        SetControlValue(popupControl, left);
        Str255 text;
        GetMenuItemText(popup, left, text);
        SetControlTitle(popupControl, text);
    }
    NEWEDITYTD_SHOWCHECK(left);
}

// The text of the popup item of the check on screen.
Str255 PopupText(SmallInt period) {
    Str255 text;
    if (GLOBALVARIABLES_EZDATAHANDLE && TheTabData().menus[0] && period >= 1 &&
        period <= CountMenuItems(TheTabData().menus[0]))
        GetMenuItemText(TheTabData().menus[0], period, text);
    return text;
}

void SetRadio(DialogPtr dialog, DialogItemIndex on) {
    for (DialogItemIndex item : {kThisCheckRadio, kDayRadio}) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(dialog, item, &c) == noErr && c) SetControlValue(c, item == on ? 1 : 0);
    }
}

bool RadioOn(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle c = nullptr;
    return GetDialogItemAsControl(dialog, item, &c) == noErr && c && GetControlValue(c) != 0;
}

}  // namespace

void NEWEDITYTD_DELETEPAYCHECK(SmallInt period, bool redraw) {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    const Str255 employee = TheTabData().title;
    const LongInt folder = GLOBALVARIABLES_MAINVREFNUM != 0 ? GLOBALVARIABLES_MAINVREFNUM : GLOBALVARIABLES_ALTVREFS[1];
    if (neweditytd::DeletePostedCheck(employee, folder, period) != noErr) return;
    if (redraw) ShowTabAfterDeletion(period);
}

std::vector<std::string> NEWEDITYTD_DELETEALLCHECKS(LongWord date) {
    std::vector<std::string> deleted;
    DialogPtr progress = GetNewDialog(kDeleteProgressDialog, nullptr, kFirstWindowOfClass);
    if (progress) {
        ShowWindow(GetDialogWindow(progress));
        DrawDialog(progress);
    }
    const Str255 onTab = GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().title : Str255();
    const Str255 list = GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileEmployeeList]) : Str255();
    SmallInt ref = 0;
    if (!list.empty() && HOpenDF(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[1], list, fsRdPerm, &ref) == noErr) {
        for (;;) {
            EZEntryRec entry{};
            LongInt count = LongInt(sizeof entry);
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, Str255("EZEntryRec")) != noErr ||
                count != LongInt(sizeof entry))
                break;
            const Str255 employee(entry.name);
            // Byte 34 holds the employee's folder, or the process-payroll
            // wizard's mark 0 or 1 (no folder of files): the employee folder.
            const LongInt folder = entry.dirID > fsRtParID ? LongInt(entry.dirID) : GLOBALVARIABLES_ALTVREFS[1];
            if (progress) {
                utilities::SetDialogItemString(progress, kProgressName, employee);
                DrawDialog(progress);
            }
            const SmallInt id = neweditytd::LastCheckOfDay(employee, folder, date);
            if (id == 0) continue;
            const bool shown = GLOBALVARIABLES_EZDATAHANDLE && EqualString(employee, onTab, false, false);
            if (neweditytd::DeletePostedCheck(employee, folder, id) != noErr) continue;
            deleted.push_back(Str255(neweditytd::PayHistorySpec(employee, folder).name).utf8());
            if (shown) ShowTabAfterDeletion(id);
        }
        FSClose(ref);
    }
    if (progress) DisposeDialog(progress);
    return deleted;
}

void NEWEDITYTD_DELETEDIALOG() {
    if (!GLOBALVARIABLES_EZDATAHANDLE) return;
    ControlHandle popupControl = EZControl(kPeriodPopupItem);
    const SmallInt period = popupControl ? GetControlValue(popupControl) : 0;
    if (period == 0) return;
    const Str255 checkText = PopupText(period);
    const Str255 list = GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileEmployeeList]) : Str255();
    ParamText(checkText, TheTabData().title, list, Str255());
    DialogPtr dialog = GetNewDialog(kDeleteDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, kDeleteCancel);
    ControlHandle explanation = nullptr;
    if (GetDialogItemAsControl(dialog, kDeleteExplanation, &explanation) == noErr && explanation) {
        ControlFontStyleRec style{};
        style.flags = kControlUseSizeMask;
        style.size = 10;
        SetControlFontStyle(explanation, &style);
    }
    SetRadio(dialog, kThisCheckRadio);
    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);

    // Return, Enter, Escape, Command-period and Command-W all cancel.
    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::OK;
    DialogItemIndex chosen = 0;
    while (chosen != kDeleteCancel && chosen != kDeleteGo) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        if ((event.what == keyDown || event.what == autoKey) && (event.modifiers & cmdKey) &&
            uint8_t(event.message & charCodeMask) == kCommandPeriod) {
            chosen = kDeleteCancel;
            continue;
        }
        const DialogItemIndex item = utilities::HandleModalDialogEvent(dialog, event, options);
        if (item == kThisCheckRadio || item == kThisCheckLabel) SetRadio(dialog, kThisCheckRadio);
        if (item == kDayRadio || item == kDayLabel) SetRadio(dialog, kDayRadio);
        if (item == kDeleteCancel || item == kDeleteGo) chosen = item;
    }
    const bool wholeDay = RadioOn(dialog, kDayRadio);
    DisposeDialog(dialog);
    if (chosen != kDeleteGo) return;
    if (!wholeDay) {
        const LongInt folder =
            GLOBALVARIABLES_MAINVREFNUM != 0 ? GLOBALVARIABLES_MAINVREFNUM : GLOBALVARIABLES_ALTVREFS[1];
        if (neweditytd::DeletePostedCheck(TheTabData().title, folder, period, true) == noErr)
            ShowTabAfterDeletion(period);
        return;
    }
    LongWord date = 0;
    if (!UTILITIES_STRINGTOSECONDS(checkText, date)) return;
    // Each failure was told as it came; what was deleted is told once.
    const std::vector<std::string> deleted = NEWEDITYTD_DELETEALLCHECKS(date);
    const std::string day = utilities::ShortDateText(date).utf8();
    if (deleted.empty()) {
        utilities::TellNotWritten("deletion of a check of " + day,
                                  "no check of that date of an employee of the list \"" + list.utf8() +
                                      "\" was deleted");
        return;
    }
    const std::string what = "The deletion of the last checks of " + day;
    std::vector<std::string> names;
    for (const std::string& name : deleted) names.push_back("\"" + name + "\"");
    utilities::TellWritten(what, utilities::NamesWithin("the pay histories ", names, ", with their registers",
                                                        utilities::kAlertTextRoom - what.size() - 16, ", "));
}

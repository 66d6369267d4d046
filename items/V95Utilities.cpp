// Rate updates across stored records.
#include "items/V95Utilities.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfoSwitch.h"
#include "company/MultiMainDLogs.h"
#include "items/BitChecker.h"
#include "items/V11DeductionEditorSupport.h"
#include "items/V11VEAssistant.h"
#include "ledgers/LiabilityRegs.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "storage/V11Logger.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

constexpr SmallInt kRateDialog = 3503;
constexpr SmallInt kRateMenu = 3503;
constexpr DialogItemIndex kOK = 1, kCancel = 2, kItemPopup = 5, kRateItem = 8, kDateItem = 10;
constexpr const char* kBadDate = "Please use the MM/DD/YY format.";
constexpr const char* kStationeryName = "Default Stationery";
// An employee file is one NewRecord followed by OtherRecord settings, so setting k starts at
// sizeof(NewRecord) + k * sizeof(OtherRecord). Changing the size of either struct moves every
// offset used here.
constexpr LongInt kSettingsStart = LongInt(sizeof(NewRecord));
constexpr LongInt kSettingSize = LongInt(sizeof(OtherRecord));
constexpr LongInt kRowSize = LongInt(sizeof(YTDRecord));

LongInt EmployeeFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }
LongInt ItemFolder() { return GLOBALVARIABLES_ALTVREFS[18]; }

// Two results at once: first holds the earliest failure of a sequence, while the return value is
// the outcome of this step alone. If a write fails and the FSClose after it succeeds, first still
// holds the write's error.
OSErr Keep(OSErr& first, OSErr err) {
    if (first == noErr && err != noErr) first = err;
    return err;
}

// The names of "Master List", in file order.
std::vector<Str255> MasterList() { return deductioneditor::ListedEmployees(Str255(kMasterListName)); }

// Every setting of contribution index in an employee file takes the rate.
OSErr UpdateSettings(const Str255& file, SmallInt index, double rate) {
    FSSpec spec{};
    // A listed name that yields no file spec is passed over as having nothing to update, and so is
    // a file that is not found below. Any other open error stops the update.
    if (DISKUTILS_EMPLOYEEFILESPEC(file, EmployeeFolder(), &spec) != noErr) return noErr;
    SmallInt ref = 0;
    if (OSErr err = FSpOpenDF(&spec, fsRdWrPerm, &ref); err != noErr) return err == fnfErr ? OSErr(noErr) : err;
    OSErr first = noErr;
    // Each pass seeks to its own offset, because the read and the write both move the file mark. A
    // seek that fails or a read that comes up short is the normal way out at the end of the file,
    // so neither is put into first.
    for (LongInt at = kSettingsStart;; at += kSettingSize) {
        if (SetFPos(ref, fsFromStart, at) != noErr) break;
        OtherRecord s{};
        LongInt count = kSettingSize;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &s, Str255("OtherRecord")) != noErr || count != kSettingSize) break;
        if (s.kind != kItemEmployer || s.itemIndex != index) continue;
        s.amount = rate;
        count = kSettingSize;
        // The read left the mark behind this record, so the write has to go back to the record's
        // start. Without the seek it would overwrite the next setting.
        if (Keep(first, SetFPos(ref, fsFromStart, at)) != noErr) break;
        if (Keep(first, PAYROLLVARIABLES_ADJWRITE(ref, &count, &s, Str255("OtherRecord"))) != noErr) break;
    }
    Keep(first, FSClose(ref));
    return first;
}

// One recomputed line of a posted check.
struct ChangedLine {
    // UpdateHistory fills these and UpdateRegisters uses them to find the accrual row: number,
    // date and the old amount identify it, and after is what it receives. The date is the check's
    // posting date.
    LongInt checkNumber;
    LongWord date;
    LongInt before;
    LongInt after;
};

// The contribution lines of the checks posted on the cut-off day or later.
OSErr UpdateHistory(const Str255& file, SmallInt index, double rate, LongWord cutOff,
                    std::vector<ChangedLine>& changed) {
    OSErr err = noErr;
    const std::vector<setprintunit::PostedCheck> checks = setprintunit::ReadPayHistory(file, EmployeeFolder(), &err);
    if (checks.empty()) return noErr;
    SmallInt ref = 0;
    if (OSErr e = HOpenDF(kVolumeRefNum, EmployeeFolder(), DISKUTILS_RECSNAME(file), fsRdWrPerm, &ref); e != noErr)
        return e == fnfErr ? OSErr(noErr) : e;
    OSErr first = noErr;
    for (const setprintunit::PostedCheck& check : checks) {
        const YTDIndexRec& ix = check.index;
        // The same-day test keeps a check posted on the cut-off day even when its time of day is
        // earlier than the one cutOff carries. The plain comparison alone would drop it.
        if (ix.postingDate < cutOff && !UTILITIES_SAMEDAY(ix.postingDate, cutOff)) continue;
        for (std::size_t i = 0; i < check.rows.size() && first == noErr; ++i) {
            YTDRecord row = check.rows[i];
            if (row.kind != kItemEmployer || row.item != index) continue;
            // A contribution line carries its wages in hours and its tips in rate, so the amount
            // can be worked out again from the row itself.
            const LongInt amount = v95utilities::ContributionAmount(row.hours, row.rate, rate);
            // Lines whose amount stays the same are neither written nor reported, so the registers
            // only see real differences. Repeating an update with the same rate finds nothing to
            // do here.
            if (amount == row.amount) continue;
            // Recorded before row.amount is overwritten, since the register row is found by the
            // old amount.
            changed.push_back({ix.checkNumber, ix.postingDate, row.amount, amount});
            row.amount = amount;
            LongInt count = kRowSize;
            // Row i of a check lies i rows after the check's start, so row 2 is at ix.start + 2 *
            // kRowSize. This needs check.rows to hold the rows in file order with none left out.
            if (Keep(first, SetFPos(ref, fsFromStart, ix.start + LongInt(i) * kRowSize)) == noErr)
                Keep(first, PAYROLLVARIABLES_ADJWRITE(ref, &count, &row, Str255("YTDRecord")));
        }
    }
    Keep(first, FSClose(ref));
    return first;
}

// The liability registers of the contribution follow the recomputed lines of
// one employee: each line's accrual row takes the new amount (a line that had
// none gets one) and the register's balances are worked out again.
OSErr UpdateRegisters(SmallInt index, const Str255& employeeName, const std::vector<ChangedLine>& lines) {
    if (lines.empty()) return noErr;
    const LongInt folder = liabilityregs::RegistersFolder();
    if (folder == 0) return noErr;
    std::vector<Str255> registers;
    // The catalog index starts at 1 and the first error ends the listing. Matching names are only
    // gathered here; the registers are opened for writing after the listing is finished.
    for (SmallInt i = 1;; ++i) {
        CatInfo info{};
        if (GetCatInfo(kVolumeRefNum, folder, i, Str255(), &info) != noErr) break;
        if (info.isFolder || info.finderInfo.fdType != kLiabilityRegisterFileType) continue;
        // Opening a resource file makes it the current one, so the previous one is remembered and
        // put back after the close.
        const SmallInt previous = CurResFile();
        const SmallInt res = HOpenResFile(kVolumeRefNum, folder, info.name, fsRdPerm);
        if (res <= 0) continue;
        bool ours = false;
        // Get1Resource searches only the current file, so a register without this resource cannot
        // be matched through one in another open file. The size check comes before the four bytes
        // are read.
        if (Handle h = Get1Resource(kRegisterConfigType, 256); h && GetHandleSize(h) >= 4) {
            // Kind and item, stored big-endian.
            const auto* p = reinterpret_cast<const uint8_t*>(*h);
            // Putting the bytes together by hand gives the same value on any processor: bytes 1
            // and 2 become 1 * 256 + 2 = 258.
            const SmallInt kind = SmallInt(uint16_t(p[0] << 8 | p[1]));
            const SmallInt item = SmallInt(uint16_t(p[2] << 8 | p[3]));
            ours = kind == kItemEmployer && item == index;
        }
        CloseResFile(res);
        UseResFile(previous);
        if (ours) registers.push_back(Str255(info.name));
    }
    // This one form of the name is used both to compare with existing rows and to fill new ones,
    // so an added row can be found again by a later update.
    const PStr<40> description(employeeName);
    OSErr first = noErr;
    for (const Str255& name : registers) {
        SmallInt ref = 0;
        if (Keep(first, HOpenDF(kVolumeRefNum, folder, name, fsRdWrPerm, &ref)) != noErr) break;
        // Every row is kept, matching or not, because the position in this vector times
        // kLiabilityRowBytes is the row's file offset.
        std::vector<LiabilityRegister> rows;
        for (;;) {
            LiabilityRegister row{};
            LongInt count = kLiabilityRowBytes;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &row, Str255("LiabilityRegister")) != noErr ||
                count != kLiabilityRowBytes)
                break;
            rows.push_back(row);
        }
        LongInt firstChanged = -1;
        std::vector<LiabilityRegister> missing;
        for (const ChangedLine& line : lines) {
            bool found = false;
            for (std::size_t r = 0; r < rows.size() && !found; ++r) {
                LiabilityRegister& row = rows[r];
                // The old amount is part of the match and the row in memory is changed at once, so
                // rows are not taken twice by equal lines. With two lines of one check going from
                // 500 to 600 and two rows of 500, the first line turns row one into 600 and the
                // second line passes it and takes row two. Rows with flag bit 1 set are left
                // alone, and the names are compared without regard to case or accents.
                if (row.number != line.checkNumber || !UTILITIES_SAMEDAY(row.date, line.date) ||
                    (row.flags & 1) != 0 || row.amount != line.before ||
                    !EqualString(Str255(row.description), Str255(description), false, false))
                    continue;
                found = true;
                row.amount = line.after;
                const LongInt at = LongInt(r) * kLiabilityRowBytes;
                LongInt count = kLiabilityRowBytes;
                if (Keep(first, SetFPos(ref, fsFromStart, at)) == noErr)
                    Keep(first, PAYROLLVARIABLES_ADJWRITE(ref, &count, &row, Str255("LiabilityRegister")));
                // Lines come in the order of the checks, which need not be the order of the
                // register, so the lowest offset is tracked as the place to start the balances
                // from.
                if (firstChanged < 0 || at < firstChanged) firstChanged = at;
            }
            // Only a line that was zero before gets a new row. A line with an earlier amount and
            // no matching row leaves the register as it is.
            if (!found && line.before == 0) {
                LiabilityRegister row{};
                row.number = line.checkNumber;
                row.date = line.date;
                row.amount = line.after;
                row.description = description;
                missing.push_back(row);
            }
        }
        // New rows wait until all lines are handled, because the offsets of the in-place writes
        // are counted from the rows as first read.
        for (const LiabilityRegister& row : missing)
            if (first == noErr) Keep(first, LIABILITYREGS_INSERTLIABBLOCK(ref, row));
        // The file is closed before the balances are worked out, since that call takes the
        // register's name and not this open reference.
        Keep(first, FSClose(ref));
        if (first == noErr && firstChanged >= 0) Keep(first, LIABILITYREGS_REBALANCELIABREG(name, firstChanged));
    }
    return first;
}

// The employee name of an employee file's master record.
Str255 EmployeeName(const Str255& file) {
    NewRecord rec{};
    SmallInt ref = 0;
    if (HOpenDF(kVolumeRefNum, EmployeeFolder(), file, fsRdPerm, &ref) != noErr) return Str255();
    // The master record is the first thing in the file, so the read needs no seek after opening. A
    // failed open or read gives an empty name.
    LongInt count = sizeof rec;
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
    FSClose(ref);
    return err == noErr ? Str255(rec.name) : Str255();
}

// The loaded employee follows: its setting in memory takes the rate, and
// without unsaved changes it is read again from its file (its totals too).
void FollowLoadedEmployee(SmallInt index, double rate) {
    if (!GLOBALVARIABLES_ISOPEN) return;
    // The nodes are relocatable blocks reached through handles, hence the double dereference at
    // each use. The walk does not stop at the first match, so every setting of the contribution
    // takes the rate.
    for (RecInMem** node = GLOBALVARIABLES_FIRSTEMPLOYER; node; node = (**node).next)
        if ((**node).rec.kind == kItemEmployer && (**node).rec.itemIndex == index) (**node).rec.amount = rate;
    ReloadLoadedEmployee();
}

}  // namespace

namespace v95utilities {

bool ParseRate(const Str255& text, double& rate) {
    double value = 0.0;
    // Both bounds are allowed, and rate is assigned only on success, so a refused text leaves the
    // caller's value untouched.
    if (!utilities::ReadNumber(text, 5, value) || value < 0.0 || value > 100.0) return false;
    rate = value;
    return true;
}

LongInt ContributionAmount(LongInt wages, LongInt tips, double rate) {
    // The sum is made in double so that two large LongInt values cannot overflow. Wages of 100000
    // and tips of 25050 at 2.7 percent give 1250.50 * 0.027 * 100 = 3376.35, which rounds to 3376
    // cents.
    const double w = double(wages) + double(tips);
    return UTILITIES_ROUND(w / 100.0 * (rate / 100.0) * 100.0);
}

OSErr UpdateRate(SmallInt index, double rate, const Str255& rateText, LongWord cutOff, std::string* whyNot) {
    IncWithRec item{};
    // Read before anything is written, so an index without a record ends the update with no file
    // changed. The record is reused below for its title and for the write.
    if (OSErr err = ReadItemRecord(kItemEmployer, index, item); err != noErr) return err;

    // The snapshot has to cover every file the steps below write, and it must be complete before
    // Begin. A file written later but not added here would keep its changes after restore. Folders
    // with the value 0 are not set and are skipped.
    platform::FileSnapshot snapshot;
    for (LongInt folder : {EmployeeFolder(), ItemFolder(), liabilityregs::RegistersFolder()})
        if (folder != 0) snapshot.addFolder(folder);
    // The company file, which records that this year's rate change is taken.
    if (FSSpec company{}; GLOBALVARIABLES_ALTVREFS[0] != 0 && GLOBALVARIABLES_THEDEFAULTS &&
                          !Str255(TheDefaults().fileNames[kFileCompany]).empty() &&
                          FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[0],
                                       Str255(TheDefaults().fileNames[kFileCompany]), &company) == noErr)
        snapshot.add(company);
    if (std::string why; !postingjournal::Begin(snapshot, "updating a contribution rate",
                                                "\"" + Str255(item.title).utf8() + "\"", why)) {
        if (whyNot) *whyNot = why;
        GLOBALVARIABLES_THEERR = ioErr;
        return ioErr;
    }
    // Some steps below return no error that is checked, such as the log line. Comparing this count
    // after the last step turns a disk failure in them into ioErr and so into a restore.
    const long failuresBefore = platform::DiskFailures();
    OSErr first = noErr;

    // The definition.
    {
        SmallInt ref = 0;
        if (Keep(first, HOpenDF(kVolumeRefNum, ItemFolder(), ItemFileNameOfKind(kItemEmployer), fsRdWrPerm, &ref)) ==
            noErr) {
            item.amount = rate;
            LongInt count = LongInt(sizeof item);
            // The item file has no header and counts from zero, so index 3 lies at 3 * sizeof
            // item.
            if (Keep(first, SetFPos(ref, fsFromStart, LongInt(index) * LongInt(sizeof item))) == noErr)
                Keep(first, PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, Str255("IncWithRec")));
            Keep(first, FSClose(ref));
        }
    }
    // Every employee, the new-employee settings, and the posted checks.
    for (const Str255& file : MasterList()) {
        if (first != noErr) break;
        Keep(first, UpdateSettings(file, index, rate));
        std::vector<ChangedLine> lines;
        if (first == noErr) Keep(first, UpdateHistory(file, index, rate, cutOff, lines));
        if (first == noErr) Keep(first, UpdateRegisters(index, EmployeeName(file), lines));
    }
    // The stationery file has the same layout as an employee file, so the same routine serves it.
    // Only its settings are updated, with no pass over checks or registers.
    if (first == noErr) Keep(first, UpdateSettings(Str255(kStationeryName), index, rate));
    // The year's rate change taken and the log line, in the same change.
    if (first == noErr) {
        EDITCOMPINFO_ACCEPTRATECHANGEFORTHISYEAR();
        Str255 dateText;
        UTILITIES_DATESTRINGWRAPPER(cutOff, 0, dateText, nullptr);
        V11LOGGER_ADDTOLOGFILE(Str255("Updated \"" + Str255(item.title).utf8() + "\" rate to " + rateText.utf8() +
                                      " %, and updated records dated after " + dateText.utf8()));
    }
    if (first == noErr && platform::DiskFailures() != failuresBefore) first = ioErr;
    // The commit point: every file is written and flushed.
    if (first == noErr) first = snapshot.commitErr();

    // A failed commit arrives here too, so every failure since the journal was started takes the
    // same way back through restore.
    if (first != noErr) {
        snapshot.restore();
        GLOBALVARIABLES_THEERR = first;
        return first;
    }
    // Memory follows only after the commit. Done earlier, it would show the new rate after a
    // restore had put the old one back in the files.
    FollowLoadedEmployee(index, rate);
    if (GLOBALVARIABLES_EDITVARIABLEFIRSTCONT) V11VEASSISTANT_RELOADVARIABLEHANDLES(kItemEmployer);
    return noErr;
}

}  // namespace v95utilities

void V95UTILITIES_UPDATERATES() {
    // Unsaved edits are settled first, because a successful update may read the loaded employee
    // again from its file. A false result ends the command before the dialog appears.
    if (!multimaindlogs::SettleUnsavedEmployee(Str255("updating the rates"))) return;
    DialogPtr d = GetNewDialog(kRateDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) return;
    SetDialogDefaultItem(d, kOK);

    // The contributions, in file order, named after being added so that no
    // character of a title is read as a menu command.
    MenuRef menu = NewMenu(kRateMenu, Str255());
    const SmallInt count = CountItemRecords(kItemEmployer);
    if (menu) {
        // Position -1 makes the menu available to the popup control without showing it in the menu
        // bar.
        InsertMenu(menu, -1);
        for (SmallInt i = 0; i < count; ++i) {
            AppendMenu(menu, Str255("Deruvud"));
            // Menu items count from 1 and contributions from 0, so contribution 0 is item 1. The
            // OK branch subtracts the 1 again.
            SetMenuItemText(menu, SmallInt(i + 1), V11VEASSISTANT_GETVARIABLETITLE(i, kFileEmployerItems + 1));
        }
    }
    ControlHandle popup = UTILITIES_GETCHANDLE(d, kItemPopup);
    if (popup && menu) {
        SetControlPopupMenuHandle(popup, menu);
        SetControlMaximum(popup, count);
        SetControlValue(popup, count > 0 ? 1 : 0);
        if (count > 0) SetControlTitle(popup, V11VEASSISTANT_GETVARIABLETITLE(0, kFileEmployerItems + 1));
    }
    // Without a contribution there is nothing to update.
    if (count == 0)
        if (ControlHandle ok = UTILITIES_GETCHANDLE(d, kOK)) HiliteControl(ok, 255);

    unsigned long seconds = 0;
    GetDateTime(&seconds);
    DateTimeRec now{};
    SecondsToDate(seconds, &now);
    // Only month and day are replaced, so the suggestion is January 1 of the current year. It is
    // just a default: the cut-off is read back from the field on OK.
    now.month = 1;
    now.day = 1;
    unsigned long january = 0;
    DateToSeconds(&now, &january);
    Str255 january1st;
    UTILITIES_DATESTRINGWRAPPER(LongWord(january), 0, january1st, nullptr);
    utilities::SetDialogItemString(d, kDateItem, january1st);
    SelectDialogItemText(d, kRateItem, 0, 32767);
    ShowWindow(GetDialogWindow(d));

    for (;;) {
        const DialogItemIndex hit = utilities::NextModalDialogItem(d);
        if (hit == kCancel) break;
        // The count is tested here as well as by dimming the button, so the update cannot start
        // without a contribution however the OK item is reported.
        if (hit != kOK || count == 0) continue;
        double rate = 0.0;
        const Str255 rateText = utilities::DialogItemString(d, kRateItem);
        const bool rateOK = v95utilities::ParseRate(rateText, rate);
        if (!rateOK) {
            utilities::StopMessage(utilities::NumberRefusedText("new rate", rateText, 0.0, 100.0, 5));
            SelectDialogItemText(d, kRateItem, 0, 32767);
        }
        // The date is checked even when the rate was refused, so one press of OK reports both
        // mistakes. The dialog stays open until both fields can be read.
        LongWord cutOff = 0;
        const Str255 dateText = utilities::DialogItemString(d, kDateItem);
        const bool dateOK = UTILITIES_STRINGTOSECONDS(dateText, cutOff);
        if (!dateOK) {
            utilities::StopMessage(Str255("I can't read the date \"" + dateText.utf8() + "\" you entered.  " + kBadDate));
            SelectDialogItemText(d, kDateItem, 0, 32767);
        }
        if (!rateOK || !dateOK) continue;
        const SmallInt index = SmallInt((popup ? GetControlValue(popup) : 1) - 1);
        std::string whyNot;
        // The reason text is filled only when the journal could not be started; other failures are
        // told by their error number. Whether it worked or not, the dialog closes after one
        // attempt.
        if (const OSErr err = v95utilities::UpdateRate(index, rate, rateText, cutOff, &whyNot); err != noErr) {
            utilities::StopMessage(Str255("The rate could not be updated" +
                                          (whyNot.empty() ? " (error " + std::to_string(err) + ")" : ": " + whyNot) +
                                          ".  Nothing was changed."));
        } else {
            Str255 from;
            UTILITIES_DATESTRINGWRAPPER(cutOff, 0, from, nullptr);
            utilities::TellWritten("The rate " + rateText.utf8() + " % of \"" +
                                       V11VEASSISTANT_GETVARIABLETITLE(index, kFileEmployerItems + 1).utf8() + "\"",
                                   "the payroll item, every employee's setting and the checks dated from " +
                                       from.utf8() + " with their liability registers");
        }
        break;
    }
    // The dialog goes first because its popup control still refers to the menu. The menu then
    // leaves the menu list before it is disposed, so the list never holds a freed handle.
    DisposeDialog(d);
    if (menu) {
        DeleteMenu(kRateMenu);
        DisposeMenu(menu);
    }
}

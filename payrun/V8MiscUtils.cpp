#include "payrun/V8MiscUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

constexpr const char* kCheckStockTypeName = "CheckStockHndl";
constexpr int kCompanyFolderSlot = 0;
constexpr int kEmployeesFolderSlot = 1;

// Dialog 9550, the set-up.
enum : DialogItemIndex {
    kSetupOK = 1,
    kSetupCancel = 2,
    kSetupFirstDetail = 3,    // items 3 to 11 show only with tracking on
    kSetupPaychecksOnly = 4,  // radio
    kSetupWithExtras = 5,     // radio
    kSetupExtrasLabel = 6,
    kSetupExtras = 7,         // edit: extra checks per week
    kSetupHighNumber = 9,     // edit
    kSetupWarnWeeks = 11,     // edit
    kSetupLastDetail = 11,
    kSetupTracking = 12,      // check box
};
// Dialog 9551, the warning.
enum : DialogItemIndex { kWarningOK = 1, kWarningOrder = 2, kWarningNewHigh = 6 };
// Dialog 9552, the number of checks ordered.
enum : DialogItemIndex { kOrderedOK = 1, kOrderedCount = 3 };

constexpr SmallInt kQuestionAlert = 1059;
constexpr DialogItemIndex kQuestionKeepEditing = 1;

// A new high number from the warning dialog is taken from 2 to 99999.
constexpr LongInt kLowestNewHigh = 2;
constexpr LongInt kHighestNewHigh = 99999;
// The number of checks ordered is taken from 1 to 10000.
constexpr LongInt kMostChecksOrdered = 10000;
// The set-up's other checks written per week and its warning level in weeks.
constexpr LongInt kMostOtherChecksPerWeek = 9999;
constexpr LongInt kMostWarningWeeks = 99;

bool Bit(LongInt word, int bit) { return (LongWord(word) >> bit) & 1u; }
void SetBit(LongInt& word, int bit, bool on) {
    const LongWord mask = LongWord(1) << bit;
    word = LongInt(on ? (LongWord(word) | mask) : (LongWord(word) & ~mask));
}

Str255 CompanyFileName() {
    return GLOBALVARIABLES_THEDEFAULTS != nullptr ? Str255(TheDefaults().fileNames[kFileCompany]) : Str255();
}

// The company file's resource fork opened with permission (0 or -1 when it
// cannot be), the file that was current before in previous.
SmallInt OpenCompanyFork(SignedByte permission, SmallInt& previous) {
    previous = CurResFile();
    const Str255 name = CompanyFileName();
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kCompanyFolderSlot];
    if (name.empty() || folder == 0 || !platform::IsGoodFileName(name)) return 0;
    return CARBONSUPPORT_MYOPENRFPERM(name, folder, permission);
}
void CloseCompanyFork(SmallInt ref, SmallInt previous) {
    CARBONSUPPORT_MYCLOSERESFILE(ref);
    if (previous > 0 && previous != ref) UseResFile(previous);
}

// A number shown in an edit item only when it is above 0.
void SetNumberText(DialogPtr d, DialogItemIndex item, LongInt value) {
    Str255 text;
    if (value > 0) NumToString(value, text);
    utilities::SetDialogItemString(d, item, text);
}
void SelectAll(DialogPtr d, DialogItemIndex item) { SelectDialogItemText(d, item, 0, 32767); }

// The set-up dialog's detail items as tracking and the radio buttons say:
// with tracking off items 3 to 11 are hidden; with tracking on they show,
// except the extra checks per week (6 and 7) for a stock of paychecks only.
// The text of item 7 is selected with extra checks, else that of item 9.
void ShowSetupDetails(DialogPtr d) {
    const bool tracking = utilities::CheckBoxOn(d, kSetupTracking);
    const bool extras = utilities::CheckBoxOn(d, kSetupWithExtras);
    for (DialogItemIndex item = kSetupFirstDetail; item <= kSetupLastDetail; ++item) {
        const bool extraItem = item == kSetupExtrasLabel || item == kSetupExtras;
        if (tracking && (extras || !extraItem))
            ShowDialogItem(d, item);
        else
            HideDialogItem(d, item);
    }
    if (tracking) SelectAll(d, extras ? kSetupExtras : kSetupHighNumber);
}

// Whether a typed text is empty or blanks only.
bool IsBlank(const Str255& text) { return text.bytes().find_first_not_of(" \t") == std::string_view::npos; }

// The set-up's numbers on OK, each read strictly within its range, into
// stock. A shown item that is refused is named and selected, and the result
// is false. An item hidden at OK is not in use: its text is taken when it
// reads as a number of its range, else the stored value stays.
bool TakeSetupNumbers(DialogPtr d, CheckStockRec& stock) {
    const bool tracking = utilities::CheckBoxOn(d, kSetupTracking);
    const bool extrasShown = tracking && utilities::CheckBoxOn(d, kSetupWithExtras);
    auto take = [d](DialogItemIndex item, const char* what, LongInt low, LongInt high, bool shown, LongInt& value) {
        if (shown) return utilities::TakeWholeNumberItem(d, item, what, low, high, value, true);
        LongInt typed = 0;
        if (utilities::ReadFieldWholeNumber(utilities::DialogItemString(d, item), typed, low, high)) value = typed;
        return true;
    };
    LongInt extras = stock.extraChecks, high = stock.highNumber, weeks = stock.warnWeeks;
    if (!take(kSetupExtras, "number of other checks written per week", 0, kMostOtherChecksPerWeek, extrasShown,
              extras))
        return false;
    // With tracking on the high check number must be given, and one below the
    // next check number is taken only when the user confirms it.
    if (tracking && IsBlank(utilities::DialogItemString(d, kSetupHighNumber))) {
        utilities::StopMessage(Str255("Please enter a high check number!"));
        SelectAll(d, kSetupHighNumber);
        return false;
    }
    if (!take(kSetupHighNumber, "high check number", 1, utilities::kLargestCheckNumber, tracking, high)) return false;
    if (tracking && high < GLOBALVARIABLES_CHECKNUMBER) {
        Str255 question("You entered a high check number of \"");
        question += utilities::DialogItemString(d, kSetupHighNumber);
        question += Str255("\", which is lower than the most recently written check.  Is this correct?");
        ParamText(question, Str255(), Str255(), Str255());
        if (CautionAlert(kQuestionAlert, nullptr) == kQuestionKeepEditing) {
            SelectAll(d, kSetupHighNumber);
            return false;
        }
    }
    if (!take(kSetupWarnWeeks, "warning level in weeks", 0, kMostWarningWeeks, tracking, weeks)) return false;
    stock.extraChecks = extras;
    stock.highNumber = high;
    stock.warnWeeks = weeks;
    return true;
}

// Counts of the active employees of "Master List" by pay-period code 1 to 10.
std::array<LongInt, 11> ActiveEmployeesByPayPeriod() {
    std::array<LongInt, 11> counts{};
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeesFolderSlot];
    SmallInt list = 0;
    if (folder == 0 || HOpenDF(0, folder, Str255(kMasterListName), fsRdPerm, &list) != noErr) return counts;
    for (;;) {
        EZEntryRec entry{};
        LongInt bytes = sizeof entry;
        if (PAYROLLVARIABLES_ADJREAD(list, &bytes, &entry, Str255("EZEntryRec")) != noErr ||
            bytes != LongInt(sizeof entry))
            break;
        FSSpec spec{};
        SmallInt ref = 0;
        if (DISKUTILS_EMPLOYEEFILESPEC(Str255(entry.name), folder, &spec) != noErr ||
            FSpOpenDF(&spec, fsRdPerm, &ref) != noErr)
            continue;
        NewRecord employee{};
        LongInt count = sizeof employee;
        const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &employee, Str255("NewRecord"));
        FSClose(ref);
        if (err != noErr || count != LongInt(sizeof employee)) continue;
        if (Bit(employee.flags, efTerminated)) continue;
        if (employee.payPeriod >= 1 && employee.payPeriod <= 10) ++counts[std::size_t(employee.payPeriod)];
    }
    FSClose(list);
    return counts;
}

}  // namespace

// ---------------------------------------------------------------------------

CheckStockRec DefaultCheckStock() {
    CheckStockRec stock{};
    SetBit(stock.flags, csPaychecksOnly, true);
    stock.warnWeeks = 4;
    return stock;
}

namespace v8miscutils {

bool ReadCheckStock(CheckStockRec& stock) {
    SmallInt previous = 0;
    const SmallInt ref = OpenCompanyFork(fsRdPerm, previous);
    bool found = false;
    if (ref > 0) {
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kCheckStockType, kCheckStockID, Str255(kCheckStockTypeName))) {
            // A short resource keeps the defaults for what it lacks.
            CheckStockRec read = DefaultCheckStock();
            std::memcpy(&read, *h, std::min<std::size_t>(sizeof read, std::size_t(GetHandleSize(h))));
            stock = read;
            found = true;
            ReleaseResource(h);
        }
    }
    CloseCompanyFork(ref, previous);
    return found;
}

OSErr WriteCheckStock(const CheckStockRec& stock) {
    SmallInt previous = 0;
    const SmallInt ref = OpenCompanyFork(fsRdWrShPerm, previous);
    if (ref <= 0) {
        const OSErr err = ref == 0 ? OSErr(fnfErr) : OSErr(eofErr);
        LogFailure("The check stock settings could not be written: the company file cannot be opened", err);
        return err;
    }
    OSErr err = noErr;
    Handle h = Get1Resource(kCheckStockType, kCheckStockID);
    if (h != nullptr) {
        SetHandleSize(h, sizeof stock);
        err = MemError();
        if (err == noErr) {
            std::memcpy(*h, &stock, sizeof stock);
            PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(kCheckStockTypeName));
            WriteResource(h);
            err = ResError();
        }
        ReleaseResource(h);
    } else if ((h = NewHandle(sizeof stock)) != nullptr) {
        std::memcpy(*h, &stock, sizeof stock);
        AddResource(h, kCheckStockType, kCheckStockID, Str255());
        err = ResError();
        if (err == noErr) {
            PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(kCheckStockTypeName));
            WriteResource(h);
            err = ResError();
            ReleaseResource(h);
        } else {
            DisposeHandle(h);
        }
    } else {
        err = memFullErr;
    }
    CloseCompanyFork(ref, previous);
    if (err != noErr) LogFailure("The check stock settings could not be written into the company file", err);
    return err;
}

}  // namespace v8miscutils

bool V8MISCUTILS_GONNARUNOUT(const CheckStockRec& stock, SmallInt& weeks) {
    // 1.
    if (!Bit(stock.flags, csTrackingOn)) return false;
    // 2. and 3. Daily pay is five checks a week; code 6 counts one check in
    // forty weeks.
    const std::array<LongInt, 11> n = ActiveEmployeesByPayPeriod();
    const double perWeek = (Bit(stock.flags, csPaychecksOnly) ? 0.0 : double(stock.extraChecks)) + 5.0 * n[1] +
                           n[2] + n[3] / 2.0 + n[4] / 2.0 + n[5] / 4.0 + n[6] / 40.0 + n[7] / 13.0 + n[8] / 26.0 +
                           n[9] / 52.0;
    // No checks written (no active employee and no extra checks): the stock
    // never runs out, so there is nothing to warn about.
    if (!(perWeek > 0.0)) return false;
    // 4. Whole weeks, held within the 16-bit range instead of wrapping round
    // (a far-off run-out must not turn into a negative count of weeks).
    const double left = std::trunc((double(stock.highNumber) - double(GLOBALVARIABLES_CHECKNUMBER)) / perWeek);
    weeks = SmallInt(std::clamp(left, double(std::numeric_limits<SmallInt>::min()),
                                double(std::numeric_limits<SmallInt>::max())));
    // 5.
    return weeks <= stock.warnWeeks;
}

LongInt V8MISCUTILS_GETNUMCHECKSORDERED() {
    DialogPtr d = GetNewDialog(kChecksOrderedDialog, nullptr, kFirstWindowOfClass);
    if (d == nullptr) return 0;
    SetDialogDefaultItem(d, kOrderedOK);
    utilities::SetDialogItemString(d, kOrderedCount, Str255("500"));
    SelectAll(d, kOrderedCount);
    // An empty answer orders nothing; any other must be a whole number of checks.
    LongInt n = 0;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        if (item != kOrderedOK) continue;
        if (IsBlank(utilities::DialogItemString(d, kOrderedCount))) break;
        if (utilities::TakeWholeNumberItem(d, kOrderedCount, "number of checks ordered", 1, kMostChecksOrdered, n))
            break;
    }
    DisposeDialog(d);
    return n;
}

namespace {
// Writes the check-stock settings into the company file; tells the person
// where they were written (tellWritten; else the log says it) or why nothing was.
void WriteCheckStockTold(const CheckStockRec& stock, bool tellWritten) {
    const long fullBefore = platform::FullDiskFailures();
    const OSErr err = v8miscutils::WriteCheckStock(stock);
    FSSpec file{};
    file.parID = GLOBALVARIABLES_ALTVREFS[kCompanyFolderSlot];
    file.name = Str63(CompanyFileName());
    if (err != noErr || tellWritten) {
        utilities::TellFileWritten("check stock setup", file, err, fullBefore);
        return;
    }
    V11LOGGER_ADDTOLOGFILE(Str255("Check stock setup written (high check number " +
                                  std::to_string(stock.highNumber) + ") in \"" + Str255(file.name).utf8() + "\""));
}
}  // namespace

void V8MISCUTILS_CHECKCHECKSTOCK(bool tellWritten) {
    // 1. and 2.
    CheckStockRec stock{};
    if (!v8miscutils::ReadCheckStock(stock)) return;
    SmallInt weeks = 0;
    if (!V8MISCUTILS_GONNARUNOUT(stock, weeks)) return;

    // 3.
    Str255 count, plural("s");
    NumToString(weeks, count);
    count += Str255(" ");
    if (weeks == 1) count = plural = Str255();
    ParamText(count, plural, Str255(), Str255());
    DialogPtr d = GetNewDialog(kCheckStockWarningDialog, nullptr, kFirstWindowOfClass);
    if (d == nullptr) return;
    SetDialogDefaultItem(d, kWarningOK);
    SelectAll(d, kWarningNewHigh);

    // 4.
    LongInt newHigh = 0;
    LongInt ordered = 0;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        // OK: an empty new high number changes nothing; any other is read strictly.
        if (item == kWarningOK) {
            if (IsBlank(utilities::DialogItemString(d, kWarningNewHigh)) ||
                utilities::TakeWholeNumberItem(d, kWarningNewHigh, "new high check number", kLowestNewHigh,
                                               kHighestNewHigh, newHigh))
                break;
            continue;
        }
        if (item != kWarningOrder) continue;
        HideWindow(GetDialogWindow(d));
        UTILITIES_ORDERSUPPLIES(1);
        ordered = V8MISCUTILS_GETNUMCHECKSORDERED();
        if (ordered != 0) break;
        SelectWindow(GetDialogWindow(d));
        ShowWindow(GetDialogWindow(d));
        UTILITIES_DRAWDEFAULT(d);
    }
    // 5. The checks ordered continue the numbers of the stock on hand, so
    // they extend the high number (the number of checks ordered is no check
    // number of its own); a new high number typed instead replaces it.
    DisposeDialog(d);
    const LongInt highBefore = stock.highNumber;
    if (ordered != 0) {
        const int64_t extended = int64_t(stock.highNumber) + ordered;
        if (extended <= std::numeric_limits<LongInt>::max()) stock.highNumber = LongInt(extended);
    } else if (newHigh != 0) {
        stock.highNumber = newHigh;
    }
    // 6. Written back when it changed, and told.
    if (stock.highNumber != highBefore) WriteCheckStockTold(stock, tellWritten);
}

void CheckStockSetup() {
    // 1.
    CheckStockRec stock = DefaultCheckStock();
    v8miscutils::ReadCheckStock(stock);

    // 2.
    DialogPtr d = GetNewDialog(kCheckStockSetupDialog, nullptr, kFirstWindowOfClass);
    if (d == nullptr) return;
    SetDialogDefaultItem(d, kSetupOK);
    utilities::SetCheckBox(d, kSetupTracking, Bit(stock.flags, csTrackingOn));
    utilities::SetCheckBox(d, kSetupPaychecksOnly, Bit(stock.flags, csPaychecksOnly));
    utilities::SetCheckBox(d, kSetupWithExtras, !Bit(stock.flags, csPaychecksOnly));
    SetNumberText(d, kSetupExtras, stock.extraChecks);
    SetNumberText(d, kSetupHighNumber, stock.highNumber);
    SetNumberText(d, kSetupWarnWeeks, stock.warnWeeks);
    ShowSetupDetails(d);
    SelectAll(d, utilities::CheckBoxOn(d, kSetupWithExtras) ? kSetupExtras : kSetupHighNumber);
    ShowWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);

    // 3.
    DialogItemIndex item = 0;
    for (;;) {
        item = utilities::NextModalDialogItem(d);
        if (item == kSetupCancel) break;
        if (item == kSetupTracking) {
            utilities::SetCheckBox(d, kSetupTracking, !utilities::CheckBoxOn(d, kSetupTracking));
            ShowSetupDetails(d);
        } else if (item == kSetupPaychecksOnly || item == kSetupWithExtras) {
            utilities::SetCheckBox(d, kSetupPaychecksOnly, item == kSetupPaychecksOnly);
            utilities::SetCheckBox(d, kSetupWithExtras, item == kSetupWithExtras);
            ShowSetupDetails(d);
        } else if (item == kSetupOK) {
            if (TakeSetupNumbers(d, stock)) break;
        }
    }

    // 4.
    if (item == kSetupOK) {
        SetBit(stock.flags, csTrackingOn, utilities::CheckBoxOn(d, kSetupTracking));
        SetBit(stock.flags, csPaychecksOnly, !utilities::CheckBoxOn(d, kSetupWithExtras));
    }
    DisposeDialog(d);
    if (item != kSetupOK) return;
    // What was written into the company file is told, or why nothing was.
    WriteCheckStockTold(stock, true);
}

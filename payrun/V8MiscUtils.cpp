#include "payrun/V8MiscUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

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

// A new high number from the warning dialog is taken only between these (both excluded).
constexpr LongInt kLowestNewHigh = 1;
constexpr LongInt kHighestNewHigh = 100000;
// The number of checks ordered is taken from 1 to 10000.
constexpr LongInt kMostChecksOrdered = 10000;
// Typed numbers are held at this size instead of wrapping round.
constexpr int64_t kLargestTypedNumber = 1000000000;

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

// The number of a typed text: blanks around it, an optional "-", then digits.
// A long run of digits is held at a large value instead of wrapping round;
// any other text reads as 0.
LongInt NumberOfText(const Str255& text) {
    std::string s(text.bytes());
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    s = s.substr(first, s.find_last_not_of(' ') - first + 1);
    bool negative = false;
    std::size_t i = 0;
    if (s[0] == '-') {
        negative = true;
        i = 1;
    }
    if (i == s.size()) return 0;
    int64_t value = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        value = std::min<int64_t>(value * 10 + (s[i] - '0'), kLargestTypedNumber);
    }
    return LongInt(negative ? -value : value);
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

// OK of the set-up with tracking on: true when the high check number may be
// taken. An empty number is refused; one below the next check number is
// taken only when the user confirms it.
bool HighNumberAccepted(DialogPtr d) {
    const Str255 typed = utilities::DialogItemString(d, kSetupHighNumber);
    if (typed.empty()) {
        utilities::StopMessage(Str255("Please enter a high check number!"));
        SelectAll(d, kSetupHighNumber);
        return false;
    }
    if (NumberOfText(typed) >= GLOBALVARIABLES_CHECKNUMBER) return true;
    Str255 question("You entered a high check number of \"");
    question += typed;
    question += Str255("\", which is lower than the most recently written check.  Is this correct?");
    ParamText(question, Str255(), Str255(), Str255());
    if (CautionAlert(kQuestionAlert, nullptr) != kQuestionKeepEditing) return true;
    SelectAll(d, kSetupHighNumber);
    return false;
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
    DialogItemIndex item = 0;
    do {
        ModalDialog(nullptr, &item);
    } while (item != kOrderedOK);
    const LongInt n = NumberOfText(utilities::DialogItemString(d, kOrderedCount));
    DisposeDialog(d);
    return n >= 1 && n <= kMostChecksOrdered ? n : 0;
}

void V8MISCUTILS_CHECKCHECKSTOCK() {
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
    for (DialogItemIndex item = 0; item != kWarningOK;) {
        ModalDialog(nullptr, &item);
        if (item != kWarningOrder) continue;
        HideWindow(GetDialogWindow(d));
        UTILITIES_ORDERSUPPLIES(1);
        ordered = V8MISCUTILS_GETNUMCHECKSORDERED();
        if (ordered != 0) break;
        SelectWindow(GetDialogWindow(d));
        ShowWindow(GetDialogWindow(d));
        UTILITIES_DRAWDEFAULT(d);
    }
    if (ordered == 0) newHigh = NumberOfText(utilities::DialogItemString(d, kWarningNewHigh));
    // 5. The checks ordered continue the numbers of the stock on hand, so
    // they extend the high number (the number of checks ordered is no check
    // number of its own); a typed number replaces it when it is plausible.
    DisposeDialog(d);
    if (ordered != 0) {
        const int64_t extended = int64_t(stock.highNumber) + ordered;
        if (extended <= std::numeric_limits<LongInt>::max()) stock.highNumber = LongInt(extended);
    } else if (newHigh > kLowestNewHigh && newHigh < kHighestNewHigh) {
        stock.highNumber = newHigh;
    }
    // 6.
    v8miscutils::WriteCheckStock(stock);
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
            if (!utilities::CheckBoxOn(d, kSetupTracking) || HighNumberAccepted(d)) break;
        }
    }

    // 4.
    if (item == kSetupOK) {
        SetBit(stock.flags, csTrackingOn, utilities::CheckBoxOn(d, kSetupTracking));
        SetBit(stock.flags, csPaychecksOnly, !utilities::CheckBoxOn(d, kSetupWithExtras));
        stock.extraChecks = NumberOfText(utilities::DialogItemString(d, kSetupExtras));
        stock.highNumber = NumberOfText(utilities::DialogItemString(d, kSetupHighNumber));
        stock.warnWeeks = NumberOfText(utilities::DialogItemString(d, kSetupWarnWeeks));
    }
    DisposeDialog(d);
    if (item == kSetupOK) v8miscutils::WriteCheckStock(stock);
}

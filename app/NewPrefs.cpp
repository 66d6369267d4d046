#include "app/NewPrefs.h"

#include <algorithm>
#include <cstring>

#include "app/GlobalVariables.h"
#include "app/MainLoopsRights.h"
#include "platform/Dialogs.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "taxtables/engine/RBTaxFile.h"
#include "taxtables/engine/RBTypes.h"

AutoHolidayRec NEWPREFS_AUTOHOLIDAYS = {};

namespace {

constexpr ResType kHolidayResType = FourCC("Hldz");
constexpr ResID kHolidayResID = 129;
// The year given to holiday settings of the older, shorter layout.
constexpr LongInt kOlderHolidayYear = 2005;
// The alert's place: the alert position on the screen of the parent window.
constexpr uint16_t kAlertPositionParentWindowScreen = 0x700A;
constexpr int kEngineHolidayDays = 15;

void ResetNewPrefs() { NEWPREFS_AUTOHOLIDAYS = AutoHolidayRec{}; }
const GlobalReset kResetNewPrefs(&ResetNewPrefs);

}  // namespace

void NEWPREFS_CONVERTTONEWHOLIDAYPREFS(Handle& h) {
    if (!h) return;
    DetachResource(h);
    Handle record = NewHandleClear(sizeof(AutoHolidayRec));
    if (!record) return;  // the older record stays as it was, in h
    const Size had = GetHandleSize(h);
    std::memcpy(*record, *h, std::size_t(std::clamp<Size>(had, 0, Size(sizeof(AutoHolidayRec)))));
    DisposeHandle(h);
    h = record;

    if (Handle old = Get1Resource(kHolidayResType, kHolidayResID)) {
        RemoveResource(old);
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(old, "resource delete");
        WriteResource(old);
        DisposeHandle(old);
    }

    AutoHolidayRec& settings = **TypedHandle<AutoHolidayRec>(h);
    settings.year = kOlderHolidayYear;

    // The file gets a copy in stored form; h stays in host order.
    Handle stored = h;
    if (HandToHand(&stored) != noErr) return;
    AddResource(stored, kHolidayResType, kHolidayResID, Str255());
    if (ResError() != noErr) {
        DisposeHandle(stored);
        return;
    }
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(stored, "AutoHolidayHndl");
    WriteResource(stored);
    DetachResource(stored);
    DisposeHandle(stored);
}

void NEWPREFS_CHECKUPDATEDHOLIDAYPREFS() {
    // The holiday dates are a setting of the Preferences' Holidays page: only
    // a login that may open it is asked.
    if (!mainloops::DoorAllowed(mainloops::Door::ProgramSettings)) return;
    const LongInt year = RBReturnRivodadiYear();
    if (year <= NEWPREFS_AUTOHOLIDAYS.year) return;
    Handle dates = NewHandleClear(sizeof(RBHolidayDatesRec));
    if (!dates) return;
    if (!RBReturnHolidayDates(dates)) {
        DisposeHandle(dates);
        return;
    }

    const Str255 updateNow("Update Now");
    const Str255 updateLater("Update Later");
    const Str255 dontUpdate("Don't Update");
    AlertStdAlertParamRec param;
    param.movable = false;
    param.helpButton = false;
    param.filterProc = nullptr;
    param.defaultText = reinterpret_cast<ConstStringPtr>(&updateNow);
    param.cancelText = reinterpret_cast<ConstStringPtr>(&updateLater);
    param.otherText = reinterpret_cast<ConstStringPtr>(&dontUpdate);
    param.defaultButton = kAlertStdAlertOKButton;
    param.cancelButton = kAlertStdAlertCancelButton;
    param.position = kAlertPositionParentWindowScreen;
    DialogItemIndex hit = 0;
    StandardAlert(kAlertCautionAlert, "New holiday dates are available!",
                  "Official US Federal holidays are used to automatically calculate holiday hours.  You may modify "
                  "dates in the Holidays Preferences window, or automatically set this year's dates by clicking "
                  "Update Now.",
                  &param, &hit);

    if (hit == kAlertStdAlertOKButton) {
        const RBHolidayDatesRec& engine = **TypedHandle<RBHolidayDatesRec>(dates);
        for (int k = 0; k < kEngineHolidayDays; ++k) NEWPREFS_AUTOHOLIDAYS.holidayDays[k] = engine.dates[k];
        NEWPREFS_AUTOHOLIDAYS.year = year;
    } else if (hit == kAlertStdAlertOtherButton) {
        NEWPREFS_AUTOHOLIDAYS.year = year;
    }
    DisposeHandle(dates);
}

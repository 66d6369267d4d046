// The frame of a one-time conversion of stored files to a newer layout: a
// status window, walks over the layout files and the employee files, and the
// per-file conversions. None of the conversions changes anything: no stored
// layout needs converting.
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "calc/JobCosting.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Windows.h"
#include "ui/Utilities.h"

DialogPtr JOBCOSTING_CONVERTSTATUSDLOG = nullptr;

namespace {

void ResetConvertGlobals() { JOBCOSTING_CONVERTSTATUSDLOG = nullptr; }
const GlobalReset kResetConvertGlobals(&ResetConvertGlobals);

constexpr SmallInt kConvertStatusDialog = 9401;
constexpr DialogItemIndex kStatusTextItem = 4;
constexpr int kEmployeeFolderSlot = 1;

// Every file (not folder) of the folder whose type is one of the two given,
// by index from 1 until the catalog has no more.
template <typename Visit>
void EnumerateCatalog(LongInt dirID, OSType first, OSType second, Visit visit) {
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(kVolumeRefNum, dirID, index, Str255(), &info) != noErr) break;
        if (info.isFolder) continue;
        const OSType type = info.finderInfo.fdType;
        if (type == first || type == second) visit(Str255(info.name));
    }
}

}  // namespace

void JOBCOSTING_UPDATECONVERTSTATUSDLOG(const Str255& text) {
    if (text.bytes() == "OpenDialog") {
        if (JOBCOSTING_CONVERTSTATUSDLOG) return;
        JOBCOSTING_CONVERTSTATUSDLOG = GetNewDialog(kConvertStatusDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
        if (JOBCOSTING_CONVERTSTATUSDLOG) {
            ShowWindow(GetDialogWindow(JOBCOSTING_CONVERTSTATUSDLOG));
            DrawDialog(JOBCOSTING_CONVERTSTATUSDLOG);
        }
    } else if (text.bytes() == "CloseDialog") {
        if (JOBCOSTING_CONVERTSTATUSDLOG) DisposeDialog(JOBCOSTING_CONVERTSTATUSDLOG);
        JOBCOSTING_CONVERTSTATUSDLOG = nullptr;
    } else if (JOBCOSTING_CONVERTSTATUSDLOG) {
        utilities::SetDialogItemString(JOBCOSTING_CONVERTSTATUSDLOG, kStatusTextItem, text);
        DrawDialog(JOBCOSTING_CONVERTSTATUSDLOG);
    }
}

void JOBCOSTING_CONVERTTEMPLATE(const Str255&, SmallInt) {}
void JOBCOSTING_CONVERTEMPLOYEEFILEVERSION1(const Str255&) {}
void JOBCOSTING_CONVERTGLOBALFILEVERSION1(const Str255&) {}
void JOBCOSTING_CONVERTSTOREDPAYMENTS() {}
void JOBCOSTING_CONVERTSTARTERFILE() {}
void JOBCOSTING_HANDLEEXTENSIONSWARNING() {}

void JOBCOSTING_CONVERTTEMPLATEFOLDER(SmallInt folder) {
    EnumerateCatalog(UTILITIES_REFNUMTOID(folder), FourCC("PyRP"), FourCC("PrLo"),
                     [folder](const Str255& name) { JOBCOSTING_CONVERTTEMPLATE(name, folder); });
}

void JOBCOSTING_CONVERTEMPLOYEEFOLDER() {
    EnumerateCatalog(GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot], FourCC("Pr01"), FourCC("PrSA"),
                     [](const Str255& name) { JOBCOSTING_CONVERTEMPLOYEEFILEVERSION1(name); });
}

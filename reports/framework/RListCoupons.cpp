// The payment coupon of a state: the form of the forms program that a state
// tax payment is handed over with. A choice remembered for the liability
// item in the company file ('Coup' id = the item) comes first; otherwise the
// payment coupons of "Forms.txt" whose short names begin with the state's code.
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/RListCustom.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kCouponDialog = 7650;
constexpr SmallInt kCouponMenu = 7650;
constexpr ResType kCouponType = FourCC("Coup");
constexpr std::size_t kMaxCandidates = 10;

// The company file's resource fork, open and current; -1 when it cannot be opened.
SmallInt OpenCompanyFork(SignedByte permission) {
    if (!GLOBALVARIABLES_THEDEFAULTS) return -1;
    return HOpenResFile(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[0],
                        Str255(TheDefaults().fileNames[kFileCompany]), permission);
}

// The coupon's pass file is named by the short name and ".ouf", in the forms folder.
bool UsableShortName(const Str255& name) {
    Str255 pass = name;
    pass.append(".ouf");
    return !name.empty() && pass.size() == name.size() + 4 && platform::IsGoodFileName(pass) &&
           name.bytes().find(':') == std::string_view::npos && name.bytes()[0] != '.';
}

// The choice among several candidates (dialog 7650); false on Cancel.
bool ChooseCoupon(const std::vector<Str255>& candidates, Str255& chosen, bool& remember) {
    DialogPtr dialog = GetNewDialog(kCouponDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    MenuRef menu = NewMenu(kCouponMenu, Str255("coupons"));
    InsertMenu(menu, -1);
    for (const Str255& c : candidates) {
        AppendMenuItemText(menu, Str255("x"));
        SetMenuItemText(menu, CountMenuItems(menu), c);
    }
    CheckMenuItem(menu, 1, true);
    ControlHandle popup = nullptr;
    GetDialogItemAsControl(dialog, 4, &popup);
    utilities::AttachPopupMenu(popup, menu, 1);
    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);
    DialogItemIndex hit = 0;
    while (hit != 1 && hit != 2) {
        hit = utilities::NextModalDialogItem(dialog);
        if (hit == 5) utilities::ToggleCheckBox(dialog, 5);
    }
    const SmallInt value = popup ? GetControlValue(popup) : SmallInt(1);
    if (value >= 1 && std::size_t(value) <= candidates.size()) chosen = candidates[std::size_t(value - 1)];
    remember = utilities::CheckBoxOn(dialog, 5);
    DeleteMenu(kCouponMenu);
    DisposeMenu(menu);
    DisposeDialog(dialog);
    return hit == 1;
}

// A string resource's bytes: the length, then the text, in 256 bytes.
void PutString(Handle h, const Str255& name) {
    std::memset(*h, 0, 256);
    (*h)[0] = char(name.size());
    std::memcpy(*h + 1, name.bytes().data(), name.size());
}

void Remember(SmallInt itemID, const Str255& name) {
    const SmallInt res = OpenCompanyFork(fsRdWrPerm);
    if (res == -1) return;
    const SmallInt saved = CurResFile();
    UseResFile(res);
    if (Handle h = Get1Resource(kCouponType, itemID)) {
        SetHandleSize(h, 256);
        PutString(h, name);
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("StringHandle"));
        WriteResource(h);
    } else {
        Handle fresh = NewHandleClear(256);
        if (fresh) {
            PutString(fresh, name);
            AddResource(fresh, kCouponType, itemID, Str255("Linked App Path"));
            if (ResError() == noErr) {
                PAYROLLVARIABLES_ADJCHANGEDRESOURCE(fresh, Str255("StringHandle"));
                WriteResource(fresh);
            } else {
                DisposeHandle(fresh);
            }
        }
    }
    UseResFile(saved);
    CloseResFile(res);
}

}  // namespace

Str255 RLISTCUSTOM_GETSTATEPAYMENTCOUPON(const Str255& state, SmallInt itemID) {
    // 1. A choice remembered for the item.
    const SmallInt res = OpenCompanyFork(fsRdWrShPerm);
    if (res != -1) {
        const SmallInt saved = CurResFile();
        UseResFile(res);
        Handle h = Get1Resource(kCouponType, itemID);
        Str255 remembered;
        if (h && GetHandleSize(h) >= 1) {
            const uint8_t length = uint8_t(**h);
            const Size size = GetHandleSize(h);
            remembered = Str255::fromBytes(std::string_view(*h + 1, std::size_t(std::min<Size>(length, size - 1))));
        }
        if (h) ReleaseResource(h);
        UseResFile(saved);
        CloseResFile(res);
        if (h && (remembered.empty() || UsableShortName(remembered))) return remembered;
    }
    // 2.-3. The payment coupons of the forms program's index.
    PAYROLLVARIABLES_CONSOLEWRITE(Str255("Looking for \"" + state.utf8() + "\""));
    std::vector<Str255> candidates;
    SmallInt volume = 0;
    LongInt folder = 0;
    if (P7REPORTS_GETZERUVUFORMSFOLDER(volume, folder)) {
        SmallInt ref = 0;
        if (HOpenDF(volume, folder, Str255("Forms.txt"), fsRdPerm, &ref) == noErr) {
            BuildingBlock block;
            while (P7REPORTS_READBUILDINGBLOCK(ref, block) == noErr) {
                long kind = 0;
                StringToNum(Str255(block.fields[5]), &kind);
                if (block.fields[5].empty() || kind != 1) continue;
                const Str255 shortName(block.fields[0]);
                const Str255 code = Str255::fromBytes(shortName.bytes().substr(0, 2));
                PAYROLLVARIABLES_CONSOLEWRITE(
                    Str255("Found: \"" + code.utf8() + "\" in \"" + shortName.utf8() + "\""));
                if (!EqualString(code, state, false, false)) continue;
                if (!UsableShortName(shortName)) {
                    PAYROLLVARIABLES_CONSOLEWRITE(
                        Str255("Passed over \"" + shortName.utf8() + "\": it cannot name a file."));
                    continue;
                }
                if (candidates.size() < kMaxCandidates) candidates.push_back(shortName);
            }
            FSClose(ref);
        }
    }
    // 4. One candidate is taken; several are offered.
    Str255 result;
    if (candidates.size() == 1) {
        result = candidates[0];
    } else if (candidates.size() > 1) {
        bool remember = false;
        if (!ChooseCoupon(candidates, result, remember)) return Str255();
        if (remember) Remember(itemID, result);
    }
    // 5. None.
    if (result.empty())
        utilities::StopMessage(Str255("No payment coupon can be found for this item.  The state's payment coupons "
                                      "can be reached through the forms window of Zeruvu Zavurozar."));
    return result;
}

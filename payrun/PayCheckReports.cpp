#include "payrun/PayCheckReports.h"

#include "app/GlobalVariables.h"
#include "layout/TemplateFiles.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"

namespace {

constexpr int kCheckFormsSlot = 4;
constexpr SmallInt kOutline = 8;

struct SizeItem {
    SmallInt item;
    SmallInt size;
};
constexpr SizeItem kSizeItems[] = {{1, 6}, {2, 9}, {3, 10}, {4, 12}, {5, 14}, {7, 7}};

}  // namespace

bool PAYCHECKREPORTS_LOADCHECKSMENU(MenuRef menu) {
    if (!menu) return false;
    PAYCHECKREPORTS_SCANFORFORMS(GLOBALVARIABLES_ALTVREFS[kCheckFormsSlot], menu);
    return CountMenuItems(menu) > 0;
}

void PAYCHECKREPORTS_SCANFORFORMS(LongInt folder, MenuRef menu) {
    if (!menu || folder == 0) return;
    FILESORTUTILS_CLEANUPFILESORT();
    FILESORTUTILS_INITFILESORT();
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, index, Str255(), &info) != noErr) break;
        if (!info.isFolder && info.finderInfo.fdType == kFormLayoutType) FILESORTUTILS_ADDTOFILESORT(Str255(info.name));
    }
    FILESORTUTILS_POPULATEFILEMENU(menu);
    FILESORTUTILS_CLEANUPFILESORT();
}

void PAYCHECKREPORTS_SETQUICKPAYSIZEMENU(MenuRef menu, const Str255& fontName) {
    if (!menu) return;
    SmallInt font = 0;
    GetFNum(fontName, &font);
    // Number 0 also stands for a name the system does not know: such a font has no real sizes.
    Str255 systemName;
    GetFontName(font, systemName);
    const bool known = font != 0 || EqualString(systemName, fontName, false, false);
    for (const SizeItem& s : kSizeItems) SetItemStyle(menu, s.item, known && RealFont(font, s.size) ? kOutline : 0);
}

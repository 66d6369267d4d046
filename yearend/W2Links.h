// W-2 links for the forms-exchange export: payroll items linked to the
// forms program's W-2 item codes, kept per company as 'W2mh' resources in the
// company file and edited in dialog 15700, which also takes the W-2 control
// number for the forms program's start-up file.
//
// Stored form ('W2mh' 128, 129, ... in list order, empty names, 10 bytes):
// W-2 code (SmallInt), item kind (SmallInt: 1 income, 2 deduction, 3
// employer-paid), item index (SmallInt, from 0), 4 reserved bytes (0).
// The numbers are written big-endian like every other stored number. Files
// of earlier versions hold them in the byte order of the processor that
// wrote them: big-endian ones already read right, little-endian ones need
// their bytes swapped. The item kind tells the two apart: read big-endian it
// is 1 to 3 in a record written big-endian, and 256, 512 or 768 in one
// written little-endian. So a record is read big-endian when that gives a
// kind of 1 to 3, else byte-swapped when that does; a record that fits
// neither way, or whose code is not in the W-2 code table, is left out (and
// disappears from the file at the next save, which writes big-endian).
#pragma once

#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"

inline constexpr ResType kW2LinkType = FourCC("W2mh");
inline constexpr ResID kFirstW2LinkID = 128;
inline constexpr SmallInt kW2LinkDialogID = 15700;
inline constexpr SmallInt kW2CodeListID = 15700;  // STR# of "code;text" rows
inline constexpr SmallInt kW2CodeMenuID = 15700;
inline constexpr SmallInt kW2IncomeMenuID = 15701;
inline constexpr SmallInt kW2DeductionMenuID = 15702;
inline constexpr SmallInt kW2EmployerMenuID = 15703;
inline constexpr SmallInt kW2MaxCodes = 35;
// The code that may be linked to any number of items.
inline constexpr SmallInt kW2RepeatableCode = 3326;

// Items of dialog 15700.
enum : SmallInt {
    w2lOK = 1,
    w2lCancel = 2,
    w2lCodePopup = 5,
    w2lAdd = 7,
    w2lList = 8,
    w2lRemove = 10,
    w2lSeparator1 = 11,
    w2lIncomePopup = 15,
    w2lDeductionPopup = 16,
    w2lEmployerPopup = 17,
    w2lSeparator2 = 18,
    w2lControlNumber = 20,
};

// One link (memory only).
struct OUFW2MatchingRec {
    SmallInt code = 0;
    SmallInt kind = 0;
    SmallInt index = 0;
};

#pragma pack(push, 2)
// The stored record (big-endian on disk).
struct W2LinkStoredRec {
    SmallInt code;
    SmallInt kind;
    SmallInt index;
    LongInt reserved;
};
#pragma pack(pop)
static_assert(sizeof(W2LinkStoredRec) == 10, "a 'W2mh' record is 10 bytes");

// The links in memory, in list order (the last W-2 export's links; the
// exports use them until the next W-2 export loads them again).
extern std::vector<OUFW2MatchingRec> RFUNIVERSALEXPORTER_G_OUFW2MATCHES;

// The W-2 code table (STR# 15700, at most 35 rows).
struct W2CodeEntry {
    SmallInt code = 0;
    std::string text;  // MacRoman
};
extern std::vector<W2CodeEntry> RFUNIVERSALEXPORTER_G_OUFW2PIMCODES;

// Runs dialog 15700: true for OK (the links are then saved). The control
// number is kept in RFINDER_G_OUFW2CONTROLNUM on OK and on Cancel. Cancel
// discards the edits: the links in memory are those loaded when it opened.
bool RFUNIVERSALEXPORTER_GETW2LINKINGINFO();
// Fills the code table from STR# 15700 and appends each text to menu (nil: no menu).
void RFUNIVERSALEXPORTER_GETW2PIMCODES(MenuHandle menu);
// Appends the titles of the item file of kind 1, 2 or 3 to menu.
void RFUNIVERSALEXPORTER_LOADW2MENU(MenuHandle menu, SmallInt kind);
// The linked item's title (empty when it cannot be read).
Str255 RFUNIVERSALEXPORTER_GETW2PIMTITLE(const OUFW2MatchingRec& link);

namespace yearend {
// Reads the links of the open company into out (the code table must be
// loaded); false when the company file cannot be opened.
bool LoadW2Links(std::vector<OUFW2MatchingRec>& out);
// Replaces the company's 'W2mh' resources with links, in order; false when
// the company file cannot be opened or a write fails.
bool SaveW2Links(const std::vector<OUFW2MatchingRec>& links);
// The reading of one stored record (10 bytes as on disk): false when it fits
// neither byte order.
bool DecodeW2Link(const unsigned char* bytes, OUFW2MatchingRec& link);
}  // namespace yearend

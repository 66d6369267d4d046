// The Payroll Items tab: the grid of the company's items beside the main
// window's employee list, which chooses the view.
#pragma once

#include <vector>

#include "company/DiskUtils.h"
#include "items/V11VEAssistant.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"
#include "platform/TextEdit.h"
#include "reports/framework/ReportUtils.h"

void V11VEASSISTANT_INITIALIZEVARIABLEEDITOR();
// Always true: the tab never refuses to close.
bool V11VEASSISTANT_SHUTDOWNVARIABLEEDITOR();
// Lets go of the items and settings the tab holds and reads them again from
// the files (after the files were put back from a backup).
void V11VEASSISTANT_RELOADFROMFILES();
// An event for the main window while the tab is shown (item 0 for raw events); true when handled.
bool V11VEASSISTANT_HANDLEVARIABLEEDITOREVENT(EventRecord* event, SmallInt item);
void V11VEASSISTANT_HANDLEPAYROLLITEMSICONCOMMAND(SmallInt command);
// The left list's selection changed; always true.
bool V11VEASSISTANT_HANDLEVEEMPLOYEESWAP();
void UpdateVariableEditor(EventRecord* event);
void V11VEASSISTANT_CHECKVEWIDENMODE();
// The jobs menu 9400: item 1 none, item 2 edit the job list, item n + 3 the job with menu number n.
void V11InsertJobsMenu(MenuRef menu);

// ---- The tab's state -------------------------------------------------------------

// 'VEpf' 128 in "Pay Defaults" (type name "VEPrefHndl", 36 bytes): the tab's
// preferences.
constexpr ResType kVEPrefsType = FourCC("VEpf");
constexpr ResID kVEPrefsID = 128;
#pragma pack(push, 2)
struct VEPrefRec {
    LongInt options;     // bit 0: compact grid (only the selected line in full)
    LongInt sortOrder;   // 0 title … 5 account
    Point size;          // window height (v) and width (h)
    Point topLeft;       // window top-left, screen coordinates
    SmallInt tabs[10];   // column positions 0-9
};
#pragma pack(pop)
static_assert(sizeof(VEPrefRec) == 36, "VEPrefRec is stored as 36 bytes");

// Display options (value of the display pop-up, item 22).
enum : SmallInt {
    kShowAllItems = 1,
    kShowIncomes = 2,
    kShowDeductions = 3,
    kShowEmployer = 4,
    kShowHeadersOnly = 5,
    kShowAssigned = 6,
    kShowAssignedIncomes = 7,
    kShowAssignedDeductions = 8,
    kShowAssignedEmployer = 9,
};
inline constexpr const char* kAllEmployeeSettingsName = "All Employee Settings";

extern RecInMem** GLOBALVARIABLES_EDITVARIABLELOCALHANDLE;  // the employee's setting of the selected item
extern SmallInt GLOBALVARIABLES_EDITVARIABLECURRENTLINEEDIT;  // -1 none
extern TEHandle GLOBALVARIABLES_EDITVARIABLETEXTFIELD;
extern SmallInt GLOBALVARIABLES_EDITVARIABLETEXTALLOW;   // 1 text, 2 number
extern SmallInt GLOBALVARIABLES_EDITVARIABLETEXTCOLUMN;  // 2 title, 4 amount
extern SmallInt GLOBALVARIABLES_EDITVARIABLEDISPLAYOPTION;
extern SmallInt GLOBALVARIABLES_EDITVARIABLETABS[10];
extern bool GLOBALVARIABLES_EDITVARIABLEINWIDENMODE;
extern SmallInt GLOBALVARIABLES_EDITVARIABLEWHICHWIDEN;
extern bool V11VEASSISTANT_G_CANCLICKINVEWINDOW;
extern SmallInt GLOBALVARIABLES_EDITVARIABLELISTMAXLINES;
extern SmallInt GLOBALVARIABLES_EDITVARIABLERIGHTMAXLINES;
struct VELastClick {
    Point where;
    UInt32 when;
};
extern VELastClick V11VEASSISTANT_G_THELAST;
extern Str255 V11VEASSISTANT_ORIGINALFILENAME;
extern Str255 V11VEASSISTANT_G_PEROTHERTITLE;
extern VEPrefRec GLOBALVARIABLES_EDITVARIABLEPREFS;
// The grid's vertical scroll bar (nil while the tab is closed).
extern ControlHandle V11VEASSISTANT_G_GRIDSCROLL;

// ---- Routines of the tab used by the editors and the tests -----------------------

// The grid's frame (window coordinates), its 16-pixel header row at the top.
Rect V11VEASSISTANT_GRIDRECT();
// One line of the grid as drawn: line number (2 the first below the header),
// the kind, and the entry (nil for the kind's section header).
struct VEGridLine {
    SmallInt line;
    SmallInt kind;
    VERecInMemHndl entry;
};
// The lines shown from the scroll value down to the grid's bottom edge.
std::vector<VEGridLine> V11VEASSISTANT_GRIDLINES();
bool V11VEASSISTANT_INCLUDETHISDISPLAYITEM(VERecInMemHndl entry);
bool V11VEASSISTANT_SHOWINGALLITEMS(SmallInt kind);
// Column texts; local is the employee's setting (nil in item views or when
// the employee does not have the item).
Str255 V11VEASSISTANT_RETURNUPPERLIMIT(VERecInMemHndl entry, RecInMem** local);
Str255 V11VEASSISTANT_RETURNCALCMETHOD(VERecInMemHndl entry, RecInMem** local, bool& showAmount);
Str255 V11VEASSISTANT_RETURNJOBTITLE(VERecInMemHndl entry, RecInMem** local);
Str255 V11VEASSISTANT_RETURNEXEMPTSTRING(VERecInMemHndl entry, RecInMem** local);
Str255 V11VEASSISTANT_RETURNTYPENAME(VERecInMemHndl entry);
// The selected entry's index and kind; -1 when none is selected.
SmallInt V11VEASSISTANT_RETURNCURRENTITEMINDEX(SmallInt& kind);
void V11VEASSISTANT_DESELECTCURRENTVELINE(bool clearItem);
void V11VEASSISTANT_SELECTCURRENTVELINE(SmallInt column);
void V11VEASSISTANT_RESELECTITEM();
// A click in the grid, window coordinates.
void V11VEASSISTANT_HANDLERIGHTLISTSELECTION(Point where);
void V11VEASSISTANT_HANDLEEDITPICTURECLICK();
// load: read 'VEpf' (true when stored); else store the preferences.
bool V11VEASSISTANT_HANDLEVARIABLEEDITPREFS(bool load);
void V11VEASSISTANT_INVALVECOLUMNS();
// The payroll items report of the items assigned in the tab's view (V11VEReport.cpp):
// on the screen (the tab's command), printed or as a text file.
void V11VEASSISTANT_GENERATEVEREPORT();
void V11VEASSISTANT_GENERATEVEREPORT(WhereMode where);
void V11VEASSISTANT_UPDATERIGHTLIST();

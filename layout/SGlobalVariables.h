// The layout editor's state: the open layout (its field list with the
// parallel list of field rectangles, its page, its windows), the selection,
// the editor's clipboard and its one-level undo. Valid while the editor runs.
#pragma once

#include "layout/TemplateFiles.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/FileSortUtils.h"

// Which band of the layout the editor works on.
enum class LookMode : uint8_t { Normal = 0, Header = 1, Footer = 2, FooterPicture = 3 };
// The tool chosen in the palette.
enum class ToolMode : uint8_t { Selecting = 0, DrawBox = 1, DrawCircle = 2, DrawLine = 3 };

// One field rectangle (layout coordinates), parallel to the field list.
struct SURectManageRec;
using SURectManagePtr = SURectManageRec*;
struct SURectManageRec {
    Rect rectangle{};
    bool selected = false;
    SURectManagePtr next = nullptr;
};

// The menus of the editor, by role.
struct EditorMenus {
    MenuRef file = nullptr;     // 5000
    MenuRef edit = nullptr;     // 5001
    MenuRef fields = nullptr;   // 5002
    MenuRef font = nullptr;     // 5004
    MenuRef size = nullptr;     // 5005
    MenuRef view = nullptr;     // 61
    MenuRef header = nullptr;   // 75
    MenuRef footer = nullptr;   // 76
    MenuRef options = nullptr;  // 60
};

constexpr SmallInt kEditorFileMenu = 5000;
constexpr SmallInt kEditorEditMenu = 5001;
constexpr SmallInt kEditorFieldsMenu = 5002;
constexpr SmallInt kEditorFontMenu = 5004;
constexpr SmallInt kEditorSizeMenu = 5005;
constexpr SmallInt kEditorViewMenu = 61;
constexpr SmallInt kEditorHeaderMenu = 75;
constexpr SmallInt kEditorFooterMenu = 76;
constexpr SmallInt kEditorOptionsMenu = 60;
// The editor's strings: item 4 the untitled title, 30 the close-box reason word.
constexpr SmallInt kEditorStrings = 1007;
// The question about unsaved changes (^0 the title, ^1 the action).
constexpr SmallInt kEditorSaveChangesAlert = 5006;
// The Save As dialog: item 5 the name, radio buttons 7 (form) and 8 (report).
constexpr SmallInt kEditorSaveAsDialog = 616;

// Undo kinds (a negative value: the undo was taken and can be redone).
enum : SmallInt {
    kUndoNothing = 0,
    kUndoDelete = 1,
    kUndoMove = 3,
    kUndoFont = 4,
    kUndoSizeStyle = 5,
    kUndoAlign = 6,
    kUndoResize = 7,
};

extern WindowPtr SGLOBALVARIABLES_SETUPWINDOW;
extern WindowPtr SGLOBALVARIABLES_HEADERWINDOW;
extern WindowPtr SGLOBALVARIABLES_FOOTERWINDOW;
extern LookMode SGLOBALVARIABLES_CURLOOKMODE;
extern TemplateHndl SGLOBALVARIABLES_SFIRSTLOCATION;
extern SURectManagePtr SGLOBALVARIABLES_SFIRSTRECT;
extern TemplateHndl SGLOBALVARIABLES_STHETEMPLATE;
extern SURectManagePtr SGLOBALVARIABLES_RECTFIELD;
extern double SGLOBALVARIABLES_SPAGEHT;
extern double SGLOBALVARIABLES_SPAGEWD;
extern LongInt SGLOBALVARIABLES_SPAGEFLAG;
extern Rect SGLOBALVARIABLES_THEPAGERECT;
extern SmallInt SGLOBALVARIABLES_CPAPERHEIGHT;
extern Str31 SGLOBALVARIABLES_SFONTNAME;
extern SmallInt SGLOBALVARIABLES_SFONTSIZE;
extern uint8_t SGLOBALVARIABLES_SFONTSTYLE;
extern bool SGLOBALVARIABLES_SETUPDIRTY;
extern ControlHandle SGLOBALVARIABLES_VSCROLL;
extern ControlHandle SGLOBALVARIABLES_HSCROLL;
extern bool SGLOBALVARIABLES_SHOWRULES;
extern bool SGLOBALVARIABLES_SHOWGRID;
extern bool SGLOBALVARIABLES_SNAPTOGRID;
extern bool SGLOBALVARIABLES_SHOWHEAD;
extern bool SGLOBALVARIABLES_SHOWFOOT;
extern bool SGLOBALVARIABLES_HEADEREXISTS;
extern bool SGLOBALVARIABLES_FOOTEREXISTS;
// The pictures of the header and footer bands shown in the page window, owned;
// nil when the band does not exist.
extern PicHandle SGLOBALVARIABLES_HEADERPICT;
extern PicHandle SGLOBALVARIABLES_FOOTERPICT;
extern Handle SGLOBALVARIABLES_SUBACKGROUNDPICT;  // the background picture's bytes, owned; nil for none
extern Rect SGLOBALVARIABLES_SUBACKGROUNDRECT;
extern bool SGLOBALVARIABLES_ISREPORT;
extern bool SGLOBALVARIABLES_ISGOVTFORM;
extern bool SGLOBALVARIABLES_ISSHAREDFORM;
extern bool SGLOBALVARIABLES_SHIFTKEYDOWN;
extern SmallInt SGLOBALVARIABLES_FIELDSELECTED;
extern Rect SGLOBALVARIABLES_MAJORRECT;
extern uint8_t SGLOBALVARIABLES_VSNAP;
extern uint8_t SGLOBALVARIABLES_HSNAP;
extern SmallInt SGLOBALVARIABLES_NUMLINES;
extern EditorMenus SGLOBALVARIABLES_STHEMENU;
extern EZEntryRec SGLOBALVARIABLES_DEFAULTFILES;  // the data file of a report layout
extern ToolMode SGLOBALVARIABLES_CURMODE;
extern SmallInt SGLOBALVARIABLES_CURLINEWIDTH;
extern Point SGLOBALVARIABLES_THELASTPOINT;   // the last click in a canvas (window coordinates)
extern UInt32 SGLOBALVARIABLES_THELASTTICKS;  // and when it was
extern GrafPtr SGLOBALVARIABLES_FRONTPORT;
// The editor's clipboard: one field with its rectangle, owned; nil when empty.
extern TemplateHndl SGLOBALVARIABLES_CLIP1;
extern SURectManagePtr SGLOBALVARIABLES_CLIP2;
// The one-level undo: a copy of the whole layout's field and rectangle lists
// before the change, and what the change was (kUndo…; negative for redo).
extern TemplateHndl SGLOBALVARIABLES_UNDO1;
extern SURectManagePtr SGLOBALVARIABLES_UNDO2;
extern SmallInt SGLOBALVARIABLES_UNDOWHAT;
// The page window's folder (the layout file's folder; 0 while untitled).
extern LongInt SGLOBALVARIABLES_LAYOUTFOLDER;

// The tools palette; whether it goes with every layout opened; whether it is shown.
extern DialogPtr SGLOBALVARIABLES_TOOLSDIALOG;
extern bool SGLOBALVARIABLES_SHOWTOOLS;
extern bool SGLOBALVARIABLES_TOOLSVISIBLE;
// The pointer's position marked on the rulers; (-32760, -32760) when none is.
extern Point SGLOBALVARIABLES_LASTGREYPT;
// The fixed and the moving corner (window coordinates) of a shape being resized.
extern Point SGLOBALVARIABLES_PINTO;
extern Point SGLOBALVARIABLES_MOVEFROM;
// The crosshair cursors of the three pen widths (entries 1-3, 'CURS' 3997-3999),
// loaded at program start and disposed of at its end; they outlive
// SGLOBALVARIABLES_RESET.
extern CursHandle SGLOBALVARIABLES_THECROSS[4];
// The field dialogs' pop-up menus, slots 1 to 20 (slot g is the variable
// menu of group g; 1 the categories, 2 the groups); nil when not loaded.
// They outlive SGLOBALVARIABLES_RESET: SUTILITIES_LOADPOPUPS owns them.
extern MenuRef SGLOBALVARIABLES_POPUPS[21];

// Every editor global back to its start-up value (frees nothing).
void SGLOBALVARIABLES_RESET();

// The floating to-do panel: short notes tied to areas of the program (tabs
// of the main window), optionally to one employee, with a due date, a done
// mark and a colour, kept in the company's "PNotes" and shown filtered by a
// mode tab (due, upcoming, done, all) and by the main window's current tab.
// The panel remembers its place and height in "Pay Defaults" ('TdlP' 128).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacTypes.h"
#include "platform/QuickDraw.h"

// One note (112 bytes, stored big-endian as "ToDoListDataRec").
#pragma pack(push, 2)
struct ToDoListDataRec {
    LongInt id;         // 0: 1 + the largest id present when the note was added
    LongWord dueDate;   // 4: 0 for none
    LongInt position;   // 8: in memory, the note's byte offset in "PNotes"
    LongInt flags;      // 12: kToDoNote… bits
    PStr<50> text;      // 16
    uint8_t pad67;
    PStr<32> employee;  // 68: the employee file the note is tied to (kToDoNoteOwnEmployee)
    uint8_t pad101;
    RGBColor colour;    // 102
    uint32_t next;      // 108: stored placeholder of the memory link, written as 0
};
#pragma pack(pop)
static_assert(sizeof(ToDoListDataRec) == 112, "ToDoListDataRec is stored as 112 bytes");
static_assert(offsetof(ToDoListDataRec, text) == 16 && offsetof(ToDoListDataRec, employee) == 68 &&
              offsetof(ToDoListDataRec, colour) == 102);
constexpr LongInt kToDoNoteSize = 112;

// Flag bits: 1-6 the areas (Employees, Process Payroll, Reports, Pay History,
// Company, Liabilities), 20 done, 21 only for the note's own employee.
enum : SmallInt { kToDoNoteFirstArea = 1, kToDoNoteLastArea = 6, kToDoNoteDone = 20, kToDoNoteOwnEmployee = 21 };

// The panel's modes.
enum : SmallInt { kToDoModeDue = 1, kToDoModeUpcoming = 2, kToDoModeDone = 3, kToDoModeAll = 4 };

// The panel (memory only).
struct ToDoListRec {
    DialogPtr dialog = nullptr;
    ControlHandle scroll = nullptr;
    SmallInt mode = kToDoModeDue;
    SmallInt selected = 0;  // the selected note, from 1 in the loaded notes; 0 none
    bool shown = false;
    SmallInt expandedHeight = 0;
    std::vector<ToDoListDataRec> notes;  // the notes that pass the filter, in file order
};
extern ToDoListRec* GLOBALVARIABLES_G_TODOLISTHANDLE;

// The panel's place (global top-left) and height, 'TdlP' 128 of "Pay Defaults".
#pragma pack(push, 2)
struct ToDoListPrefsRec {
    Point topLeft;
    SmallInt height;
    LongInt reserved;
};
#pragma pack(pop)
static_assert(sizeof(ToDoListPrefsRec) == 10);

constexpr SmallInt kToDoPanelDialog = 10520;
constexpr SmallInt kToDoNoteDialog = 10521;
constexpr SmallInt kToDoNoteAreaMenu = 10521;
constexpr SmallInt kToDoPanelLineHeight = 11;
constexpr SmallInt kToDoPanelMinHeight = 131;
constexpr SmallInt kToDoPanelCollapsedHeight = 13;

void TODOLIST_INITIALIZETODOLIST();
void TODOLIST_KILLTODOLIST();
void TODOLIST_KILLTODOLISTINMEMORY();
void TODOLIST_OPENTODOLIST();
void TODOLIST_CLOSETODOLIST();
void TODOLIST_SWAPTODOLIST();
void LoadCurrentToDoList();
bool TODOLIST_INCLUDETHISTODOITEM(const ToDoListDataRec& note);
void TODOLIST_HANDLETODOLIST(const EventRecord& event);
void TODOLIST_HANDLECLICKINTODOLIST(Point local);
void TODOLIST_HANDLEGROWTODOLIST(Point global);
void TODOLIST_HANDLETODOLISTDRAGBAR(Point local, Point global);
void TODOLIST_TODOLISTSCROLL(ControlHandle control, ControlPartCode part);
// The note dialog (10521) on a new note or on the selected one.
void TODOLIST_HANDLETODOLISTEDIT(bool isNew);
// Reads the selected note from "PNotes"; false when none is selected or it
// is no longer where it was read.
bool TODOLIST_LOADTODOLISTENTRY(ToDoListDataRec& note);
// Writes a note: id 0 appends it with a new id, any other id rewrites the
// note of that id in place. noErr, fnfErr when no note has the id, or the
// failing step's code.
OSErr TODOLIST_UPDATETODOLISTITEM(LongInt id, ToDoListDataRec& note);
// Asks (alert 1041) and deletes the selected note; true when deleted.
bool TODOLIST_DELETETODOLISTITEM();
void TODOLIST_UPDATETODOLIST();
void TODOLIST_UPDATETHETODOLIST();
Rect TODOLIST_RETURNTODOLISTRECT();
// The line (from 1 in the view) at a local vertical position; 0 below the notes.
SmallInt TODOLIST_RETURNTODOLISTLINE(SmallInt v);
void TODOLIST_INVERTTHETODOITEM(SmallInt line);
void TODOLIST_INVALTODOCOMPLETEITEM();
// Follows the pressed mouse, r inverted while it is inside; true when let go inside.
bool TODOLIST_TRACKINRECT(Rect r, Point local);

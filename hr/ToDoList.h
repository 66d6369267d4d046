// The two task lists of a company: "My To Do List" (list 0) and the
// "Year End Checklist" (list 1, seeded with the standard year-end tasks the
// first time it is opened); the tasks in file order and in display order.
#pragma once

#include <cstddef>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/MacTypes.h"

struct ToDoRec;
using ToDoHndl = ToDoRec**;
// One task (118 bytes, stored big-endian as "ToDoRec"). The two links are
// memory only and are stored as 0.
#pragma pack(push, 2)
struct ToDoRec {
    PStr<100> description;  // 0
    uint8_t pad101;
    LongWord dueDate;  // 102
    LongInt flags;     // 106: kToDoDone, kToDoPlaced
    uint32_t next;     // 110: stored placeholder of the file-order link
    uint32_t nextShown;  // 114: stored placeholder of the display-order link
};
#pragma pack(pop)
static_assert(sizeof(ToDoRec) == 118, "ToDoRec is stored as 118 bytes");
static_assert(offsetof(ToDoRec, dueDate) == 102 && offsetof(ToDoRec, flags) == 106);
constexpr LongInt kToDoDone = 1;
constexpr LongInt kToDoPlaced = LongInt(0x80000000u);

// A task in memory: the record and its two links.
struct ToDoTask {
    ToDoRec rec;
    ToDoTask* next = nullptr;       // file order
    ToDoTask* nextShown = nullptr;  // display order
};

extern ToDoTask* TODOLIST_V14MASTERTODOLIST;   // head of the file order
extern ToDoTask* TODOLIST_V14CURRENTTODOLIST;  // head of the display order
extern SmallInt TODOLIST_V14CURRENTTODOSORT;   // 1 due date, 2 description
extern ToDoTask* TODOLIST_V14TODOLISTCURRENTHNDL;  // the task being edited, nil on a new line
extern bool TODOLIST_V14TODOEDITINGRIGHT;          // editing the description (else the due date)
// The hide-done check box of the to-do window (its item 5).
extern bool TODOLIST_HIDEDONE;

// Loads list 0 or 1 (seeding a missing checklist) and orders it by due
// date. A file that exists but cannot be read is said so and not written
// back at the close.
void TODOLIST_V14DOWNLOADTODOLIST(SmallInt list);
// Writes the list file beside the old one and swaps it in; false (the old
// file kept, the person told) when it could not be written.
bool TODOLIST_V14SAVETODOLIST(SmallInt list);
void TODOLIST_V14SORTTODOLIST(SmallInt key);
bool TODOLIST_V14EVERYTHINGISSORTED();
bool TODOLIST_V14EVERYTHINGDONEISSORTED();
// Applies the edit field's text to the task being edited (a new task for a new line).
void TODOLIST_V14SAVETODOLISTUPDATE(const Str255& text);
// Frees the tasks of the list in memory.
void TODOLIST_DISPOSETODOLIST();

constexpr SmallInt kYearEndTasksList = 15400;

// The to-do window (dialog 15400): runs the window on list 0 or 1 and saves
// the list when it closes.
constexpr SmallInt kToDoWindowDialog = 15400;
void TODOLIST_V14OPENTODOLIST(SmallInt list);
// Rows of the table that are visible.
SmallInt TODOLIST_V14VISIBLEROWS();
void TODOLIST_V14INITTODOLISTWINDOW(DialogPtr dialog);
void TODOLIST_V14SETUPTODOLISTSCROLL(DialogPtr dialog);
void TODOLIST_V14SETTODOLISTSCROLLVALUE();
void TODOLIST_V14DRAWTODOLISTAREA();
void TODOLIST_V14HANDLETODOLISTSCROLL(ControlHandle control, ControlPartCode part);
SmallInt TODOLIST_V14COUNTMAXTODOSINWINDOW();
void TODOLIST_V14CREATETODOLISTBASSTEXT(ToDoTask* task, bool description);
SmallInt TODOLIST_V14FIGUREDISPLAYLINEFROMTODOLISTHNDL(ToDoTask* task);
ToDoTask* TODOLIST_V14FIGURETODOLISTHNDLFROMDISPLAYLINE(SmallInt line);
// Prints the tasks in display order (the hidden done ones left out).
void TODOLIST_V14PRINTTODOLIST(SmallInt list);
extern DialogPtr TODOLIST_V14TODODIALOG;
extern ControlHandle TODOLIST_V14TODOSCROLL;

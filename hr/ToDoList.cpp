/*
 * Holds one to-do list in memory as a chain of tasks, with a second chain through the same tasks
 * for the order on screen. Loading frees the tasks held before, reads the records into the file
 * chain or seeds a missing checklist, and then sorts. Sorting only rebuilds the display chain,
 * using kToDoPlaced as its working mark, so saving, which walks the file chain, writes hidden
 * tasks too and in unchanged order. A list that failed to open sets gUnreadable, and saving
 * refuses until another load or a reset clears it.
 */
#include "hr/ToDoList.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

ToDoTask* TODOLIST_V14MASTERTODOLIST = nullptr;
ToDoTask* TODOLIST_V14CURRENTTODOLIST = nullptr;
SmallInt TODOLIST_V14CURRENTTODOSORT = 1;
ToDoTask* TODOLIST_V14TODOLISTCURRENTHNDL = nullptr;
bool TODOLIST_V14TODOEDITINGRIGHT = true;
bool TODOLIST_HIDEDONE = false;

namespace {

constexpr OSType kToDoFileType = FourCC("ToDo");
// The list loaded could not be read: it is not written back.
bool gUnreadable = false;

void Reset() {
    TODOLIST_V14MASTERTODOLIST = nullptr;
    TODOLIST_V14CURRENTTODOLIST = nullptr;
    TODOLIST_V14CURRENTTODOSORT = 1;
    TODOLIST_V14TODOLISTCURRENTHNDL = nullptr;
    TODOLIST_V14TODOEDITINGRIGHT = true;
    TODOLIST_HIDEDONE = false;
    gUnreadable = false;
}
const GlobalReset kResetToDoList(&Reset);

Str255 ListName(SmallInt list) { return Str255(list == 1 ? "Year End Checklist" : "My To Do List"); }

void Append(ToDoTask* task) {
    ToDoTask** at = &TODOLIST_V14MASTERTODOLIST;
    while (*at) at = &(*at)->next;
    *at = task;
}

void AppendShown(ToDoTask* task) {
    task->nextShown = nullptr;
    ToDoTask** at = &TODOLIST_V14CURRENTTODOLIST;
    while (*at) at = &(*at)->nextShown;
    *at = task;
}

// Every seeded task is due on 30 December of the current year at the present time of day: seeding
// on 5 March 2024 at 10:00 gives 30 December 2024, 10:00. The tasks exist only in memory until the
// list is saved.
void Seed() {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    SecondsToDate(now, &d);
    d.month = 12;
    d.day = 30;
    unsigned long due = 0;
    DateToSeconds(&d, &due);
    // String lists count from 1, and GetIndString gives an empty string past the last one, which
    // ends the loop.
    for (SmallInt i = 1;; ++i) {
        Str255 text;
        GetIndString(text, kYearEndTasksList, i);
        if (text.empty()) break;
        auto* task = new ToDoTask{};
        task->rec.description = PStr<100>(text);
        task->rec.dueDate = LongWord(due);
        Append(task);
    }
}

bool Smaller(const ToDoRec& a, const ToDoRec& b, SmallInt key) {
    if (key == 1) return a.dueDate < b.dueDate;
    return a.description.bytes() < b.description.bytes();
}

// One pass of the ordering: the unplaced tasks that pass `eligible`, smallest first.
template <class Eligible>
void PlacePass(SmallInt key, Eligible eligible) {
    // A selection sort: each round places the smallest task left and marks it, so the loop ends
    // once no eligible task is unplaced. Smaller is strict, so of two equal tasks the one earlier
    // in the file goes first.
    for (;;) {
        ToDoTask* best = nullptr;
        for (ToDoTask* t = TODOLIST_V14MASTERTODOLIST; t; t = t->next)
            if (!(t->rec.flags & kToDoPlaced) && eligible(*t) && (!best || Smaller(t->rec, best->rec, key))) best = t;
        if (!best) return;
        AppendShown(best);
        best->rec.flags |= kToDoPlaced;
    }
}

}  // namespace

void TODOLIST_DISPOSETODOLIST() {
    for (ToDoTask* t = TODOLIST_V14MASTERTODOLIST; t;) {
        ToDoTask* next = t->next;
        delete t;
        t = next;
    }
    TODOLIST_V14MASTERTODOLIST = nullptr;
    TODOLIST_V14CURRENTTODOLIST = nullptr;
    TODOLIST_V14TODOLISTCURRENTHNDL = nullptr;
}

void TODOLIST_V14DOWNLOADTODOLIST(SmallInt list) {
    TODOLIST_DISPOSETODOLIST();
    gUnreadable = false;
    const Str255 name = ListName(list);
    SmallInt ref = 0;
    const OSErr err = HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], name, fsRdWrPerm, &ref);
    if (err == fnfErr) {
        // Only a list that does not exist yet starts empty, or seeded.
        if (list == 1) Seed();
        TODOLIST_V14SORTTODOLIST(1);
        return;
    }
    if (err != noErr) {
        // Without this mark, closing the window would replace the file with the empty list in
        // memory.
        gUnreadable = true;
        utilities::StopMessage(Str255("The list ") + utilities::Quoted(name) +
                               " could not be read.  It is left as it is and nothing typed here will be saved.");
        TODOLIST_V14SORTTODOLIST(1);
        return;
    }
    for (;;) {
        ToDoRec rec{};
        LongInt count = sizeof rec;
        // A short last record ends the load just as the end of the file does.
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "ToDoRec") != noErr || count != LongInt(sizeof rec)) break;
        auto* task = new ToDoTask{};
        task->rec = rec;
        task->rec.next = task->rec.nextShown = 0;
        Append(task);
    }
    FSClose(ref);
    TODOLIST_V14SORTTODOLIST(1);
}

bool TODOLIST_V14SAVETODOLIST(SmallInt list) {
    if (gUnreadable) return false;
    const Str255 name = ListName(list);
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    std::vector<ToDoRec> recs;
    for (ToDoTask* t = TODOLIST_V14MASTERTODOLIST; t; t = t->next) {
        // The changes are made to a copy, because PayrollToStored works on the records in place
        // and the tasks in memory must stay usable.
        ToDoRec rec = t->rec;
        rec.flags &= ~kToDoPlaced;
        rec.next = rec.nextShown = 0;
        recs.push_back(rec);
    }
    if (!recs.empty()) PayrollToStored(recs.data(), LongInt(sizeof(ToDoRec)), LongInt(recs.size()), "ToDoRec");
    FSSpec spec{};
    OSErr err = FSMakeFSSpec(0, folder, name, &spec);
    // A new file gets its creator and type here, before its contents are put in place.
    if (err == fnfErr) err = HCreate(0, folder, name, kProgramCreator, kToDoFileType);
    bool written = err == noErr;
    if (written) {
        FSMakeFSSpec(0, folder, name, &spec);
        written = platform::durable::ReplaceFile(platform::PathOfSpec(spec), recs.data(), recs.size() * sizeof(ToDoRec));
    }
    if (!written) {
        // A failed ReplaceFile leaves err at noErr, so ioErr is logged in its place.
        LogFailure("The to-do list was not saved", err != noErr ? err : OSErr(ioErr));
        utilities::StopMessage(Str255("The list ") + utilities::Quoted(name) +
                               " could not be saved.  The list on disk is as it was before.");
    }
    return written;
}

void TODOLIST_V14SORTTODOLIST(SmallInt key) {
    TODOLIST_V14CURRENTTODOSORT = key;
    TODOLIST_V14CURRENTTODOLIST = nullptr;
    for (ToDoTask* t = TODOLIST_V14MASTERTODOLIST; t; t = t->next) {
        t->rec.flags &= ~kToDoPlaced;
        // Hidden done tasks count as placed from the start, so both passes skip them and the
        // display chain leaves them out.
        if (TODOLIST_HIDEDONE && (t->rec.flags & kToDoDone)) t->rec.flags |= kToDoPlaced;
    }
    if (key != 1 && key != 2) return;
    // Open tasks come first, then the done ones that are left: with key 1, an open task due in
    // June stands above a done one due in May.
    PlacePass(key, [](const ToDoTask& t) { return !(t.rec.flags & kToDoDone); });
    PlacePass(key, [](const ToDoTask&) { return true; });
}

// Tests open tasks only; a done task may still be unplaced.
bool TODOLIST_V14EVERYTHINGISSORTED() {
    for (ToDoTask* t = TODOLIST_V14MASTERTODOLIST; t; t = t->next)
        if (!(t->rec.flags & (kToDoDone | kToDoPlaced))) return false;
    return true;
}

bool TODOLIST_V14EVERYTHINGDONEISSORTED() {
    for (ToDoTask* t = TODOLIST_V14MASTERTODOLIST; t; t = t->next)
        if (!(t->rec.flags & kToDoPlaced)) return false;
    return true;
}

void TODOLIST_V14SAVETODOLISTUPDATE(const Str255& text) {
    // A new line becomes the current task, so the next call edits it rather than adding another.
    // It goes to the end of both chains, without a sort, and is due now until a date is entered.
    if (!TODOLIST_V14TODOLISTCURRENTHNDL) {
        auto* task = new ToDoTask{};
        unsigned long now = 0;
        GetDateTime(&now);
        task->rec.dueDate = LongWord(now);
        Append(task);
        AppendShown(task);
        TODOLIST_V14TODOLISTCURRENTHNDL = task;
    }
    ToDoRec& rec = TODOLIST_V14TODOLISTCURRENTHNDL->rec;
    if (TODOLIST_V14TODOEDITINGRIGHT) {
        rec.description = PStr<100>(text);
        return;
    }
    DateTimeRec d{};
    if (UTILITIES_MYSTRINGTODATE(text, d)) {
        unsigned long secs = 0;
        DateToSeconds(&d, &secs);
        rec.dueDate = LongWord(secs);
    } else {
        ParamText(Str255("Invalid date, please use the format "), Str255("MM/DD/YY"), Str255(".  Due date unchanged."),
                  Str255());
        NoteAlert(utilities::kMessageAlert, nullptr);
    }
}

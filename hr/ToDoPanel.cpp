// The floating to-do panel: its notes file, the filter, the panel's place
// and size, its clicks and drawing, and the note dialog.
#include "hr/ToDoPanel.h"

#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "app/NewPrefsStorage.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/MoreUtilities.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

ToDoListRec* GLOBALVARIABLES_G_TODOLISTHANDLE = nullptr;

namespace {

enum : DialogItemIndex {
    kNoteList = 2,
    kScrollPlace = 3,
    kGrowBox = 4,
    kNewNote = 5,
    kDeleteNote = 6,
    kFirstModeTab = 7,
    kLastModeTab = 10,
    kTitleBar = 11,
    kEditNote = 12,
};
enum : DialogItemIndex {
    kNoteOK = 1,
    kNoteCancel = 2,
    kNoteText = 4,
    kNoteDue = 6,
    kNoteDone = 7,
    kNoteAreas = 9,
    kNoteOwnEmployee = 10,
    kNoteOwnLabel = 11,
    kNoteSwatch = 13,
};
constexpr int kItemFilesSlot = 18;
constexpr const char* kNotesFile = "PNotes";
constexpr ResType kPrefsType = FourCC("TdlP");
constexpr ResID kPrefsID = 128;
constexpr Rect kCloseBox{1, 6, 9, 10};
constexpr Rect kCollapseBox{1, 530, 9, 536};
// Items of the area pop-up menu that follow the areas themselves: one marks every area, the other
// clears them.
constexpr SmallInt kAllAreasItem = 8;
constexpr SmallInt kNoAreasItem = 9;
// The current tab (main-window mode) of each area bit 1-6.
constexpr SmallInt kAreaModes[] = {0, 1, 2, 3, 4, 7, 8};
constexpr RGBColor kPanelColour{0xFFFF, 0xFAFA, 0xCDCD};
constexpr RGBColor kNewNoteColour{256, 256, 256};

// The panel's window is forgotten, not disposed of (a reset of every global
// follows the platform's own); the record itself is this module's.
void Reset() {
    delete GLOBALVARIABLES_G_TODOLISTHANDLE;
    GLOBALVARIABLES_G_TODOLISTHANDLE = nullptr;
}
const GlobalReset kResetToDoPanel(&Reset);

// Frees the panel: its scroll bar, its window and its record.
void Dispose() {
    if (GLOBALVARIABLES_G_TODOLISTHANDLE && GLOBALVARIABLES_G_TODOLISTHANDLE->dialog)
        DisposeDialog(GLOBALVARIABLES_G_TODOLISTHANDLE->dialog);
    Reset();
}

// Not checked for null here, so callers must have tested GLOBALVARIABLES_G_TODOLISTHANDLE first.
ToDoListRec& Panel() { return *GLOBALVARIABLES_G_TODOLISTHANDLE; }
WindowPtr PanelWindow() { return GetDialogWindow(Panel().dialog); }
bool Bit(LongInt flags, SmallInt bit) { return (flags >> bit) & 1; }

Rect ItemRect(DialogPtr dialog, DialogItemIndex item) { return platform::DialogItemRect(dialog, item); }

// Null when the item is not a control, which lets StretchItems and Enable ask about any item.
ControlHandle Control(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle c = nullptr;
    return GetDialogItemAsControl(dialog, item, &c) == noErr ? c : nullptr;
}

void Enable(DialogItemIndex item, bool on) {
    if (ControlHandle c = Control(Panel().dialog, item)) HiliteControl(c, on ? 0 : 255);
}

void InvalPanel() {
    if (!Panel().dialog) return;
    Rect bounds{};
    GetWindowPortBounds(PanelWindow(), &bounds);
    InvalWindowRect(PanelWindow(), &bounds);
}

// 23:59:59 today, so a note due at any hour of today still compares as not later than it.
LongWord EndOfToday() {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    SecondsToDate(now, &d);
    d.hour = 23;
    d.minute = 59;
    d.second = 59;
    unsigned long end = 0;
    DateToSeconds(&d, &end);
    return LongWord(end);
}

// ---- "PNotes" -----------------------------------------------------------------------

LongInt NotesFolder() { return GLOBALVARIABLES_ALTVREFS[kItemFilesSlot]; }

// A record cut short counts as eofErr, so a walk through the file stops before it. The position is
// set from the argument, whatever the file held in that field.
OSErr ReadNoteAt(SmallInt ref, LongInt position, ToDoListDataRec& note) {
    OSErr err = SetFPos(ref, fsFromStart, position);
    LongInt count = kToDoNoteSize;
    if (err == noErr) err = PAYROLLVARIABLES_ADJREAD(ref, &count, &note, "ToDoListDataRec");
    if (err == noErr && count != kToDoNoteSize) err = eofErr;
    note.position = position;
    return err;
}

OSErr WriteNoteAt(SmallInt ref, LongInt position, ToDoListDataRec note) {
    note.next = 0;
    OSErr err = SetFPos(ref, fsFromStart, position);
    LongInt count = kToDoNoteSize;
    if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &note, "ToDoListDataRec");
    return err;
}

// Every note of the file in order, each with its position.
template <class Each>
void ForEachNote(SmallInt ref, Each each) {
    for (LongInt position = 0;; position += kToDoNoteSize) {
        ToDoListDataRec note{};
        if (ReadNoteAt(ref, position, note) != noErr) break;
        if (!each(note)) break;
    }
}

// The note at its stored position, when that is still the same note.
OSErr FindStoredNote(SmallInt ref, const ToDoListDataRec& held, ToDoListDataRec& note) {
    // The position alone does not prove which note is there now, so the id must match too;
    // otherwise a change or deletion could hit another note.
    OSErr err = ReadNoteAt(ref, held.position, note);
    if (err == noErr && note.id != held.id) err = fnfErr;
    return err;
}

// ---- Geometry -----------------------------------------------------------------------

SmallInt VisibleLines() {
    const Rect r = TODOLIST_RETURNTODOLISTRECT();
    // Whole lines only; a panel without a dialog has an empty list rectangle and gives 0.
    return SmallInt(std::max(0, (r.bottom - r.top) / kToDoPanelLineHeight));
}

// The value is the number of notes scrolled off the top, so line n shows note value + n, counted
// from 1.
SmallInt ScrollValue() { return Panel().scroll ? GetControlValue(Panel().scroll) : SmallInt(0); }

void PlaceScrollBar() {
    const Rect list = TODOLIST_RETURNTODOLISTRECT();
    if (!Panel().scroll) return;
    MoveControl(Panel().scroll, list.right, list.top);
    SizeControl(Panel().scroll, 16, SmallInt(std::max(0, list.bottom - list.top - 16)));
}

// Moves items 4 to 12 (not 11) down by dv and makes the list dv taller.
void StretchItems(SmallInt dv) {
    DialogPtr d = Panel().dialog;
    for (DialogItemIndex item = kGrowBox; item <= kEditNote; ++item) {
        if (item == kTitleBar) continue;
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, item, &type, &h, &r);
        OffsetRect(&r, 0, dv);
        SetDialogItem(d, item, type, h, &r);
        // A control keeps its own rectangle, so it is moved as well as its dialog item.
        if (ControlHandle c = Control(d, item)) MoveControl(c, r.left, r.top);
    }
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, kNoteList, &type, &h, &r);
    r.bottom = SmallInt(r.bottom + dv);
    SetDialogItem(d, kNoteList, type, h, &r);
    PlaceScrollBar();
}

SmallInt PanelHeight() {
    Rect r{};
    GetWindowPortBounds(PanelWindow(), &r);
    return SmallInt(r.bottom - r.top);
}

void SetPanelHeight(SmallInt height) {
    Rect r{};
    GetWindowPortBounds(PanelWindow(), &r);
    // The old height must be read before SizeWindow changes it. Growing an open panel from 200 to
    // 260 moves the items by 60; collapsing leaves them alone, so they still fit when the panel
    // returns to the height it had before.
    const SmallInt old = SmallInt(r.bottom - r.top);
    SizeWindow(PanelWindow(), SmallInt(r.right - r.left), height, true);
    // The items follow the height of a panel that is open, not the title bar alone.
    if (height > kToDoPanelCollapsedHeight && old > kToDoPanelCollapsedHeight) StretchItems(SmallInt(height - old));
    InvalPanel();
}

void ShowModeTab() {
    // Mode 1 is item 7, so mode 3 shows item 9 and hides 7, 8 and 10.
    for (DialogItemIndex item = kFirstModeTab; item <= kLastModeTab; ++item) {
        if (item == kFirstModeTab + Panel().mode - 1)
            ShowDialogItem(Panel().dialog, item);
        else
            HideDialogItem(Panel().dialog, item);
    }
}

// The selection counts from 1 in the loaded notes, and 0 means none. Delete and Edit are active
// only with a selection. Nothing is redrawn here, so callers invalidate the panel themselves.
void SetSelection(SmallInt selected) {
    Panel().selected = selected;
    Enable(kDeleteNote, selected > 0);
    Enable(kEditNote, selected > 0);
}

// ---- Drawing ------------------------------------------------------------------------

void DrawModeTab() {
    const Rect r = ItemRect(Panel().dialog, DialogItemIndex(kFirstModeTab + Panel().mode - 1));
    const char* names[] = {"Due", "Upcoming", "Done", "All"};
    const SmallInt quarter = SmallInt((r.right - r.left) / 4);
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(9);
    for (SmallInt k = 0; k < 4; ++k) {
        Rect tab{r.top, SmallInt(r.left + quarter * k), r.bottom, SmallInt(r.left + quarter * (k + 1))};
        EraseRect(&tab);
        FrameRect(&tab);
        const Str255 name(names[k]);
        MoveTo(SmallInt(tab.left + (quarter - StringWidth(name)) / 2), SmallInt(tab.bottom - 7));
        DrawString(name);
        if (k + 1 == Panel().mode) {
            InsetRect(&tab, 1, 1);
            InvertRect(&tab);
        }
    }
}

void DrawTitleBar() {
    const Rect bar = ItemRect(Panel().dialog, kTitleBar);
    EraseRect(&bar);
    // The stripes go first; the boxes and the title then erase their own ground on top of them.
    for (SmallInt v = SmallInt(bar.top + 2); v < bar.bottom - 1; v = SmallInt(v + 2)) {
        MoveTo(SmallInt(bar.left + 14), v);
        LineTo(SmallInt(bar.right - 16), v);
    }
    MoveTo(bar.left, SmallInt(bar.bottom - 1));
    LineTo(bar.right, SmallInt(bar.bottom - 1));
    Rect box = kCloseBox;
    EraseRect(&box);
    FrameRect(&box);
    box = kCollapseBox;
    EraseRect(&box);
    FrameRect(&box);
    const Str255 title("To Do");
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(9);
    const SmallInt width = StringWidth(title);
    Rect behind{bar.top, SmallInt((bar.left + bar.right - width) / 2 - 4), SmallInt(bar.bottom - 1),
                SmallInt((bar.left + bar.right + width) / 2 + 4)};
    EraseRect(&behind);
    MoveTo(SmallInt(behind.left + 4), SmallInt(bar.bottom - 3));
    DrawString(title);
}

// The note dialog's colour swatch shows the note's colour.
RGBColor gSwatchColour{};
// The Dialog Manager passes only the dialog and the item number, so the colour comes through
// gSwatchColour, which must be set before the dialog is drawn.
void DrawSwatch(DialogPtr dialog, DialogItemIndex item) {
    Rect r = ItemRect(dialog, item);
    RGBForeColor(&gSwatchColour);
    PaintRect(&r);
    ForeColor(blackColor);
    FrameRect(&r);
}

}  // namespace

// ---- Life of the panel --------------------------------------------------------------------

void TODOLIST_INITIALIZETODOLIST() {
    // An earlier panel is freed first, so calling this twice leaves one panel.
    Dispose();
    GLOBALVARIABLES_G_TODOLISTHANDLE = new ToDoListRec;
    ToDoListRec& p = Panel();
    p.dialog = GetNewDialog(kToDoPanelDialog, nullptr, kFirstWindowOfClass);
    if (!p.dialog) return;
    // Item 3 only marks the place of the scroll bar, which is a control made here; PlaceScrollBar
    // later sets its final place from the list's rectangle.
    HideDialogItem(p.dialog, kScrollPlace);
    const Rect place = ItemRect(p.dialog, kScrollPlace);
    p.scroll = NewControl(PanelWindow(), &place, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    const Rect screen = CARBONSUPPORT_GETDRAGRECT();
    MoveWindow(PanelWindow(), SmallInt(screen.left + 10), SmallInt(screen.bottom - 20 - PanelHeight()), true);
    {
        newprefs::PayDefaultsFork defaults;
        if (defaults.ok()) {
            Handle h = Get1Resource(kPrefsType, kPrefsID);
            // A resource too short for the record is not used. One long enough is released and
            // fetched again through PAYROLLVARIABLES_ADJGETRESOURCE, which is told the record's
            // type, and measured again before the copy.
            if (h && GetHandleSize(h) >= Size(sizeof(ToDoListPrefsRec))) {
                ReleaseResource(h);
                h = PAYROLLVARIABLES_ADJGETRESOURCE(kPrefsType, kPrefsID, Str255("ToDoListPrefsHndl"));
            }
            if (h && GetHandleSize(h) >= Size(sizeof(ToDoListPrefsRec))) {
                ToDoListPrefsRec prefs{};
                BlockMoveData(*h, &prefs, sizeof prefs);
                MoveWindow(PanelWindow(), prefs.topLeft.h, prefs.topLeft.v, true);
                if (prefs.height >= kToDoPanelCollapsedHeight) SetPanelHeight(prefs.height);
            }
            if (h) ReleaseResource(h);
        }
    }
    PlaceScrollBar();
    // A panel stored collapsed still gets an open height, so that the collapse box can open it.
    p.expandedHeight = std::max(PanelHeight(), kToDoPanelMinHeight);
    ShowModeTab();
    SetSelection(0);
}

void TODOLIST_KILLTODOLIST() {
    if (!GLOBALVARIABLES_G_TODOLISTHANDLE) return;
    ToDoListRec& p = Panel();
    if (p.dialog) {
        Rect bounds{};
        GetWindowPortBounds(PanelWindow(), &bounds);
        Point topLeft{bounds.top, bounds.left};
        GrafPtr saved = nullptr;
        GetPort(&saved);
        // LocalToGlobal works in the current port, hence the switch to the panel's window and
        // back.
        SetPortWindowPort(PanelWindow());
        LocalToGlobal(&topLeft);
        SetPort(saved);
        // The height is the present one, so a collapsed panel comes back collapsed.
        ToDoListPrefsRec prefs{topLeft, PanelHeight(), 0};
        newprefs::PayDefaultsFork defaults;
        if (defaults.ok()) {
            Handle h = Get1Resource(kPrefsType, kPrefsID);
            if (h) {
                ReleaseResource(h);
                h = PAYROLLVARIABLES_ADJGETRESOURCE(kPrefsType, kPrefsID, Str255("ToDoListPrefsHndl"));
            }
            if (h) {
                SetHandleSize(h, Size(sizeof prefs));
            } else {
                h = NewHandleClear(Size(sizeof prefs));
                AddResource(h, kPrefsType, kPrefsID, Str255("To Do Panel"));
                if (ResError() != noErr) {
                    // AddResource failed, so the handle is still an ordinary one and is freed with
                    // DisposeHandle, not ReleaseResource.
                    DisposeHandle(h);
                    h = nullptr;
                }
            }
            if (h) {
                BlockMoveData(&prefs, *h, sizeof prefs);
                // WriteResource writes only a resource marked as changed, so this call has to come
                // before it.
                PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("ToDoListPrefsHndl"));
                WriteResource(h);
                ReleaseResource(h);
            }
        }
    }
    TODOLIST_KILLTODOLISTINMEMORY();
    Dispose();
}

void TODOLIST_KILLTODOLISTINMEMORY() {
    if (GLOBALVARIABLES_G_TODOLISTHANDLE) Panel().notes.clear();
}

void TODOLIST_OPENTODOLIST() {
    if (!GLOBALVARIABLES_G_TODOLISTHANDLE || !Panel().dialog) return;
    // The notes are loaded even when the preference bit tested next keeps the panel hidden.
    LoadCurrentToDoList();
    if (GLOBALVARIABLES_G_V10PREFFLAGS & (LongInt(1) << 2)) return;
    ShowWindow(PanelWindow());
    BringToFront(PanelWindow());
    Panel().shown = true;
    InvalPanel();
}

void TODOLIST_CLOSETODOLIST() {
    if (!GLOBALVARIABLES_G_TODOLISTHANDLE || !Panel().dialog) return;
    HideWindow(PanelWindow());
    Panel().shown = false;
}

void TODOLIST_SWAPTODOLIST() {}

// ---- The notes shown ----------------------------------------------------------------------

bool TODOLIST_INCLUDETHISTODOITEM(const ToDoListDataRec& note) {
    const SmallInt mode = GLOBALVARIABLES_G_TODOLISTHANDLE ? Panel().mode : SmallInt(kToDoModeDue);
    if (mode == kToDoModeAll) return true;
    bool inArea = false;
    for (SmallInt bit = kToDoNoteFirstArea; bit <= kToDoNoteLastArea; ++bit)
        if (GLOBALVARIABLES_G_CURRENTMODE == kAreaModes[bit] && Bit(note.flags, bit)) inArea = true;
    // A note tied to an employee is left out while another file is current. The two false
    // arguments make the comparison ignore case and accents.
    if (Bit(note.flags, kToDoNoteOwnEmployee) &&
        !EqualString(Str255(note.employee), Str255(GLOBALVARIABLES_G_CURRENTFILENAME), false, false))
        return false;
    const bool done = Bit(note.flags, kToDoNoteDone);
    const LongWord end = EndOfToday();
    switch (mode) {
    case kToDoModeDue:
        // On 5 March this tab takes an open note due on 3 or 5 March if it belongs to the current
        // area. An undated note needs no matching area.
        if (done || note.dueDate > end) return false;
        return note.dueDate == 0 || inArea;
    case kToDoModeUpcoming:
        if (done || note.dueDate == 0 || note.dueDate < end) return false;
        return inArea;
    case kToDoModeDone: return done && inArea;
    default: return false;
    }
}

void LoadCurrentToDoList() {
    if (!GLOBALVARIABLES_G_TODOLISTHANDLE) return;
    ToDoListRec& p = Panel();
    TODOLIST_KILLTODOLISTINMEMORY();
    // The selection is an index into the notes just cleared, so it goes back to none.
    if (p.dialog) SetSelection(0);
    SmallInt ref = 0;
    if (HOpenDF(0, NotesFolder(), Str255(kNotesFile), fsRdPerm, &ref) == noErr) {
        ForEachNote(ref, [&](const ToDoListDataRec& note) {
            if (TODOLIST_INCLUDETHISTODOITEM(note)) p.notes.push_back(note);
            return true;
        });
        FSClose(ref);
    }
    if (!p.scroll) return;
    const SmallInt visible = VisibleLines();
    // Control values are 16-bit, so the count is held to 32767.
    const SmallInt count = SmallInt(std::min<std::size_t>(p.notes.size(), 32767));
    if (count <= visible) {
        SetControlMaximum(p.scroll, 0);
        SetControlValue(p.scroll, 0);
        HiliteControl(p.scroll, 255);
    } else {
        // The highest value still fills the list: with 25 notes and 10 lines it is 15, which puts
        // note 16 at the top and note 25 on the last line.
        SetControlMaximum(p.scroll, SmallInt(count - visible));
        HiliteControl(p.scroll, 0);
    }
    InvalPanel();
}

// ---- Notes in the file -------------------------------------------------------------------

bool TODOLIST_LOADTODOLISTENTRY(ToDoListDataRec& note) {
    if (!GLOBALVARIABLES_G_TODOLISTHANDLE) return false;
    ToDoListRec& p = Panel();
    if (p.selected < 1 || std::size_t(p.selected) > p.notes.size()) return false;
    SmallInt ref = 0;
    if (HOpenDF(0, NotesFolder(), Str255(kNotesFile), fsRdPerm, &ref) != noErr) return false;
    // Read again from the file rather than taken from memory, so the caller gets the stored state,
    // or a failure when another note now stands there.
    const OSErr err = FindStoredNote(ref, p.notes[std::size_t(p.selected - 1)], note);
    FSClose(ref);
    return err == noErr;
}

// An id of 0 adds a note at the end, numbered one above the largest id; another id rewrites that
// note in place. With ids 3, 7 and 5 stored, a new note gets 8 and becomes the fourth record. The
// caller's record receives the id and the position.
OSErr TODOLIST_UPDATETODOLISTITEM(LongInt id, ToDoListDataRec& note) {
    const Str255 name(kNotesFile);
    FInfo info{};
    if (HGetFInfo(0, NotesFolder(), name, &info) != noErr) {
        if (const OSErr err = HCreate(0, NotesFolder(), name, FourCC("DivA"), FourCC("pref")); err != noErr) return err;
    }
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, NotesFolder(), name, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    // A position of -1 means the id was not found. The end is just past the last whole record, and
    // 0 in an empty file, so the first note gets id 1 at position 0.
    LongInt largest = 0, at = -1, end = 0;
    ForEachNote(ref, [&](const ToDoListDataRec& stored) {
        largest = std::max(largest, stored.id);
        if (id != 0 && stored.id == id && at < 0) at = stored.position;
        end = stored.position + kToDoNoteSize;
        return true;
    });
    if (id == 0) {
        note.id = largest + 1;
        at = end;
    } else {
        note.id = id;
    }
    if (at < 0) {
        err = fnfErr;
    } else {
        note.position = at;
        err = WriteNoteAt(ref, at, note);
    }
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

bool TODOLIST_DELETETODOLISTITEM() {
    if (!GLOBALVARIABLES_G_TODOLISTHANDLE) return false;
    ToDoListRec& p = Panel();
    if (p.selected < 1 || std::size_t(p.selected) > p.notes.size()) return false;
    if (!utilities::AskQuestion(Str255("Are you sure that you want to delete that item permanently?"))) return false;
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, NotesFolder(), Str255(kNotesFile), fsRdWrPerm, &ref);
    if (err == noErr) {
        ToDoListDataRec stored{};
        const ToDoListDataRec& held = p.notes[std::size_t(p.selected - 1)];
        // Checked before anything is removed, so a stale position cannot delete a different note.
        err = FindStoredNote(ref, held, stored);
        // Reading the note moved the file mark past it, so the mark is set back for the deletion.
        if (err == noErr) err = SetFPos(ref, fsFromStart, held.position);
        if (err == noErr) err = MOREUTILITIES_DELETEARECORD(ref, kToDoNoteSize);
        const OSErr closed = FSClose(ref);
        if (err == noErr) err = closed;
    }
    if (err != noErr)
        utilities::StopMessage(Str255("The note could not be deleted (error " + std::to_string(err) + ")."));
    // Reloaded after a failure as well. The reference held points into the notes and must not be
    // used past this point.
    LoadCurrentToDoList();
    return err == noErr;
}

// ---- Clicks -------------------------------------------------------------------------------

void TODOLIST_HANDLETODOLIST(const EventRecord& event) {
    if (!GLOBALVARIABLES_G_TODOLISTHANDLE || !Panel().dialog || event.what != mouseDown) return;
    ToDoListRec& p = Panel();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(PanelWindow());
    Point local = event.where;
    GlobalToLocal(&local);
    ControlHandle control = nullptr;
    const ControlPartCode part = FindControl(local, PanelWindow(), &control);
    if (control && control == p.scroll && part != 0) {
        SetSelection(0);
        // The thumb is tracked without an action procedure and its value read at the redraw;
        // arrows and page areas scroll while the button is held.
        if (part == inThumb) {
            TrackControl(control, local, nullptr);
        } else {
            TrackControl(control, local, &TODOLIST_TODOLISTSCROLL);
        }
        InvalPanel();
        SetPort(saved);
        return;
    }
    // FindDialogItem counts from 0 and gives -1 for no item, so 0 here means a click on nothing.
    const DialogItemIndex item = DialogItemIndex(FindDialogItem(p.dialog, local) + 1);
    if (item >= kFirstModeTab && item <= kLastModeTab) {
        const Rect r = ItemRect(p.dialog, item);
        const SmallInt quarter = SmallInt(std::max(1, (r.right - r.left) / 4));
        // The rounding of quarter can leave pixels over at the right: in a tab item 202 wide,
        // offset 201 gives 201 / 50 + 1 = 5, which is held to 4. The lower bound of 1 on quarter
        // avoids a division by zero.
        const SmallInt mode = SmallInt(std::clamp((local.h - r.left) / quarter + 1, 1, 4));
        if (mode != p.mode) {
            p.mode = mode;
            ShowModeTab();
            LoadCurrentToDoList();
        }
    } else {
        switch (item) {
        case kNoteList: TODOLIST_HANDLECLICKINTODOLIST(local); break;
        case kGrowBox: TODOLIST_HANDLEGROWTODOLIST(event.where); break;
        case kNewNote:
            // The button acts only when the mouse is released over it, which TrackControl reports
            // as a nonzero part.
            if (TrackControl(Control(p.dialog, kNewNote), local, nullptr)) TODOLIST_HANDLETODOLISTEDIT(true);
            break;
        case kDeleteNote:
            if (p.selected > 0 && TrackControl(Control(p.dialog, kDeleteNote), local, nullptr))
                TODOLIST_DELETETODOLISTITEM();
            break;
        case kEditNote:
            if (p.selected > 0 && TrackControl(Control(p.dialog, kEditNote), local, nullptr))
                TODOLIST_HANDLETODOLISTEDIT(false);
            break;
        case kTitleBar: TODOLIST_HANDLETODOLISTDRAGBAR(local, event.where); break;
        default: break;
        }
    }
    if (GLOBALVARIABLES_G_TODOLISTHANDLE && Panel().dialog) SetPortWindowPort(PanelWindow());
    SetPort(saved);
}

void TODOLIST_HANDLECLICKINTODOLIST(Point local) {
    ToDoListRec& p = Panel();
    const Rect list = TODOLIST_RETURNTODOLISTRECT();
    const SmallInt line = TODOLIST_RETURNTODOLISTLINE(local.v);
    if (line == 0) {
        SetSelection(0);
        InvalPanel();
        return;
    }
    const SmallInt index = SmallInt(ScrollValue() + line);  // from 1 in the loaded notes
    if (local.h - list.left < 20) {
        // The done mark: changed in the file and in memory; the selection stays.
        ToDoListDataRec& held = p.notes[std::size_t(index - 1)];
        SmallInt ref = 0;
        OSErr err = HOpenDF(0, NotesFolder(), Str255(kNotesFile), fsRdWrPerm, &ref);
        if (err == noErr) {
            ToDoListDataRec stored{};
            err = FindStoredNote(ref, held, stored);
            if (err == noErr) {
                // Only this bit is flipped, in the record just read, so the other flags are
                // written back as they were stored.
                stored.flags ^= LongInt(1) << kToDoNoteDone;
                err = WriteNoteAt(ref, held.position, stored);
                if (err == noErr) held.flags = stored.flags;
            }
            const OSErr closed = FSClose(ref);
            if (err == noErr) err = closed;
        }
        if (err != noErr)
            utilities::StopMessage(Str255("The note could not be changed (error " + std::to_string(err) + ")."));
        // The list is not filtered again, so the note keeps its line until the next load even if
        // the tab no longer takes it.
        TODOLIST_INVALTODOCOMPLETEITEM();
        return;
    }
    SetSelection(index);
    InvalPanel();
}

void TODOLIST_HANDLEGROWTODOLIST(Point global) {
    Rect bounds{};
    GetWindowPortBounds(PanelWindow(), &bounds);
    const Rect screen = CARBONSUPPORT_GETDRAGRECT();
    const SmallInt width = SmallInt(bounds.right - bounds.left);
    // GrowWindow reads this as least height, least width, greatest height and greatest width. The
    // width in its result is not used, so the panel changes only in height.
    const Rect limits{kToDoPanelMinHeight, width, screen.bottom, SmallInt(width + 1)};
    const long size = GrowWindow(PanelWindow(), global, &limits);
    if (size == 0) return;
    // The height is in the upper 16 bits of the result: 0x012C0218 gives 300.
    const SmallInt height = std::clamp<SmallInt>(SmallInt(size >> 16), kToDoPanelMinHeight, screen.bottom);
    SetPanelHeight(height);
    Panel().expandedHeight = height;
    // The number of visible lines may have changed, so the scroll range is worked out anew; the
    // load also drops the selection.
    LoadCurrentToDoList();
}

void TODOLIST_HANDLETODOLISTDRAGBAR(Point local, Point global) {
    ToDoListRec& p = Panel();
    if (PtInRect(local, &kCloseBox)) {
        if (TODOLIST_TRACKINRECT(kCloseBox, local)) {
            HideWindow(PanelWindow());
            p.shown = false;
        }
        return;
    }
    if (PtInRect(local, &kCollapseBox)) {
        if (!TODOLIST_TRACKINRECT(kCollapseBox, local)) return;
        // Less than 31 pixels counts as collapsed, so kToDoPanelCollapsedHeight must stay below
        // that or the box could never open the panel again.
        if (PanelHeight() < 31) {
            SetPanelHeight(std::max(p.expandedHeight, kToDoPanelMinHeight));
        } else {
            // Kept before the panel shrinks, since the items still stand where this height put
            // them.
            p.expandedHeight = PanelHeight();
            SetPanelHeight(kToDoPanelCollapsedHeight);
        }
        return;
    }
    const Rect screen = CARBONSUPPORT_GETDRAGRECT();
    DragWindow(PanelWindow(), global, &screen);
}

void TODOLIST_TODOLISTSCROLL(ControlHandle control, ControlPartCode part) {
    // Runs over and over while the button is held in an arrow or page area; the panel is
    // invalidated only when StepScrollBar returns true.
    if (utilities::StepScrollBar(control, part, 5, 1)) InvalPanel();
}

bool TODOLIST_TRACKINRECT(Rect r, Point local) {
    // This flag follows whether the box is inverted at the moment. The panel's port must be
    // current, because GetMouse answers in its coordinates.
    bool inside = PtInRect(local, &r);
    if (inside) InvertRect(&r);
    while (StillDown()) {
        Point now{};
        GetMouse(&now);
        const bool in = PtInRect(now, &r);
        if (in != inside) {
            InvertRect(&r);
            inside = in;
        }
    }
    Point last{};
    GetMouse(&last);
    const bool in = PtInRect(last, &r);
    // The mouse may have moved since the last pass. This line brings the box up to date, and the
    // next puts an inverted box back to normal.
    if (in != inside) InvertRect(&r);
    if (in) InvertRect(&r);
    return in;
}

// ---- The note dialog -----------------------------------------------------------------------

void TODOLIST_HANDLETODOLISTEDIT(bool isNew) {
    if (!GLOBALVARIABLES_G_TODOLISTHANDLE) return;
    ToDoListRec& p = Panel();
    ToDoListDataRec note{};
    note.colour = kNewNoteColour;
    if (!isNew && !TODOLIST_LOADTODOLISTENTRY(note)) {
        SysBeep(1);
        return;
    }
    const Str255 employee(GLOBALVARIABLES_G_CURRENTFILENAME);
    // The file name Untitled stands for no employee: the employee box is hidden and its flag is
    // not set at OK.
    const bool noEmployee = EqualString(employee, Str255("Untitled"), false, false);
    ParamText(employee, Str255(), Str255(), Str255());
    DialogPtr d = GetNewDialog(kToDoNoteDialog, nullptr, kFirstWindowOfClass);
    if (!d) return;
    SetDialogDefaultItem(d, kNoteOK);
    SetDialogCancelItem(d, kNoteCancel);
    ControlHandle areas = Control(d, kNoteAreas);
    // The marks in this menu hold the chosen areas while the dialog runs, and item numbers equal
    // the area bits of the flags. Without the menu no area can be marked, and OK is refused.
    MenuRef areaMenu = areas ? GetControlPopupMenuHandle(areas) : nullptr;
    auto setCheck = [&](DialogItemIndex item, bool on) { utilities::SetCheckBox(d, item, on); };
    auto checked = [&](DialogItemIndex item) { return utilities::CheckBoxOn(d, item); };
    auto markArea = [&](SmallInt bit, bool on) {
        if (areaMenu) CheckMenuItem(areaMenu, bit, on);
    };
    auto areaMarked = [&](SmallInt bit) {
        SmallInt mark = 0;
        if (areaMenu) GetItemMark(areaMenu, bit, &mark);
        return mark != 0;
    };
    utilities::SetDialogItemString(d, kNoteText, Str255(note.text));
    Str255 due;
    // A due date of 0 means none and shows as an empty field.
    if (note.dueDate != 0) UTILITIES_DATESTRINGWRAPPER(note.dueDate, 0, due, nullptr);
    utilities::SetDialogItemString(d, kNoteDue, due);
    setCheck(kNoteDone, Bit(note.flags, kToDoNoteDone));
    setCheck(kNoteOwnEmployee, Bit(note.flags, kToDoNoteOwnEmployee));
    for (SmallInt bit = kToDoNoteFirstArea; bit <= kToDoNoteLastArea; ++bit) markArea(bit, Bit(note.flags, bit));
    // The pop-up shows its title; the marks in its menu are the areas.
    if (areas) {
        SetControlMinimum(areas, 0);
        SetControlValue(areas, 0);
    }
    gSwatchColour = note.colour;
    {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(d, kNoteSwatch, &type, &h, &box);
        SetDialogItem(d, kNoteSwatch, type, UserItemHandle(&DrawSwatch), &box);
    }
    if (noEmployee) {
        HideDialogItem(d, kNoteOwnEmployee);
        HideDialogItem(d, kNoteOwnLabel);
    }
    SelectDialogItemText(d, kNoteText, 0, 32767);
    utilities::ModalEventOptions options;
    bool saved = false;
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(d, options);
        if (item == kNoteCancel) break;
        if (item == kNoteDone || item == kNoteOwnEmployee) utilities::ToggleCheckBox(d, item);
        if (item == kNoteAreas && areas) {
            const SmallInt choice = GetControlValue(areas);
            // Choosing an area turns its mark on or off; items 8 and 9 set or clear all of them.
            if (choice >= kToDoNoteFirstArea && choice <= kToDoNoteLastArea) markArea(choice, !areaMarked(choice));
            if (choice == kAllAreasItem || choice == kNoAreasItem)
                for (SmallInt bit = kToDoNoteFirstArea; bit <= kToDoNoteLastArea; ++bit)
                    markArea(bit, choice == kAllAreasItem);
            // Back to 0, so the pop-up shows its title again and not the last choice.
            SetControlValue(areas, 0);
        }
        if (item == kNoteSwatch) {
            // The swatch shows the note's colour; there is no colour picker to choose another.
            continue;
        }
        if (item != kNoteOK) continue;
        const Str255 text = utilities::DialogItemString(d, kNoteText);
        if (text.empty()) {
            utilities::StopMessage(Str255("You can't leave the description field blank."));
            continue;
        }
        // The flags are built afresh from the dialog. Areas 1 and 3 give 2 + 8 = 10.
        LongInt flags = 0;
        for (SmallInt bit = kToDoNoteFirstArea; bit <= kToDoNoteLastArea; ++bit)
            if (areaMarked(bit)) flags |= LongInt(1) << bit;
        // This test works only here, while flags holds nothing but area bits; the done and
        // employee bits follow.
        if (flags == 0) {
            utilities::StopMessage(Str255("Please select an area of the program from the popup menu."));
            continue;
        }
        if (checked(kNoteDone)) flags |= LongInt(1) << kToDoNoteDone;
        const bool own = !noEmployee && checked(kNoteOwnEmployee);
        if (own) flags |= LongInt(1) << kToDoNoteOwnEmployee;
        // Starting from the note read earlier keeps its id, position and colour.
        ToDoListDataRec written = note;
        written.text = PStr<50>(text);
        DateTimeRec date{};
        unsigned long secs = 0;
        // Text that is not accepted as a date leaves secs at 0, which means no due date.
        if (UTILITIES_MYSTRINGTODATE(utilities::DialogItemString(d, kNoteDue), date)) DateToSeconds(&date, &secs);
        written.dueDate = LongWord(secs);
        written.flags = flags;
        written.employee = own ? PStr<32>(employee) : PStr<32>();
        const OSErr err = TODOLIST_UPDATETODOLISTITEM(isNew ? 0 : note.id, written);
        // On failure the dialog stays open with the text still in it.
        if (err != noErr) {
            utilities::StopMessage(Str255("The note could not be saved (error " + std::to_string(err) + ")."));
            continue;
        }
        if (!isNew && p.selected >= 1 && std::size_t(p.selected) <= p.notes.size())
            p.notes[std::size_t(p.selected - 1)] = written;
        saved = true;
        break;
    }
    // Cleared before DisposeDialog, because the menu was obtained from the dialog's pop-up
    // control.
    if (areaMenu)
        for (SmallInt bit = kToDoNoteFirstArea; bit <= kToDoNoteLastArea; ++bit) markArea(bit, false);
    DisposeDialog(d);
    if (saved) InvalPanel();
}

// ---- Drawing and geometry ------------------------------------------------------------------

void TODOLIST_UPDATETODOLIST() {
    if (!GLOBALVARIABLES_G_TODOLISTHANDLE || !Panel().dialog) return;
    WindowPtr window = PanelWindow();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    // BeginUpdate empties the update region; without it the window would go on asking to be
    // redrawn.
    BeginUpdate(window);
    Rect bounds{};
    GetWindowPortBounds(window, &bounds);
    // The ground is painted before DrawDialog, whose items it would otherwise cover.
    RGBForeColor(&kPanelColour);
    PaintRect(&bounds);
    ForeColor(blackColor);
    DrawDialog(Panel().dialog);
    DrawTitleBar();
    if (PanelHeight() > kToDoPanelCollapsedHeight) {
        DrawModeTab();
        TODOLIST_UPDATETHETODOLIST();
        const Rect grow = ItemRect(Panel().dialog, kGrowBox);
        EraseRect(&grow);
        FrameRect(&grow);
    }
    EndUpdate(window);
    SetPort(saved);
}

void TODOLIST_UPDATETHETODOLIST() {
    ToDoListRec& p = Panel();
    const Rect list = TODOLIST_RETURNTODOLISTRECT();
    EraseRect(&list);
    Rect frame = list;
    InsetRect(&frame, -1, -1);
    FrameRect(&frame);
    // This is the baseline of the text, 8 pixels below the top of the first line.
    SmallInt v = SmallInt(list.top + 8);
    for (std::size_t k = std::size_t(ScrollValue()); k < p.notes.size() && v <= list.bottom; ++k) {
        const ToDoListDataRec& note = p.notes[k];
        if (Bit(note.flags, kToDoNoteDone)) {
            TextFont(systemFont);
            TextSize(12);
            MoveTo(SmallInt(list.left + 5), v);
            DrawString(Str255("\xE2\x88\x9A"));
        }
        TextFont(GLOBALVARIABLES_GENEVAFNUM);
        TextSize(9);
        RGBForeColor(&note.colour);
        MoveTo(SmallInt(list.left + 20), v);
        DrawString(Str255(note.text));
        ForeColor(blackColor);
        v = SmallInt(v + kToDoPanelLineHeight);
    }
    if (p.selected > ScrollValue()) TODOLIST_INVERTTHETODOITEM(SmallInt(p.selected - ScrollValue()));
}

Rect TODOLIST_RETURNTODOLISTRECT() {
    return GLOBALVARIABLES_G_TODOLISTHANDLE && Panel().dialog ? ItemRect(Panel().dialog, kNoteList) : Rect{};
}

SmallInt TODOLIST_RETURNTODOLISTLINE(SmallInt v) {
    const Rect list = TODOLIST_RETURNTODOLISTRECT();
    if (v < list.top) return 0;
    const SmallInt line = SmallInt((v - list.top) / kToDoPanelLineHeight + 1);
    // The test gives 0 for the empty space below the last note.
    return std::size_t(ScrollValue() + line) <= Panel().notes.size() ? line : SmallInt(0);
}

void TODOLIST_INVERTTHETODOITEM(SmallInt line) {
    if (line < 1 || line > VisibleLines()) return;
    const Rect list = TODOLIST_RETURNTODOLISTRECT();
    // The highlight starts 18 pixels in, to the right of the done mark.
    Rect r{SmallInt(list.top + (line - 1) * kToDoPanelLineHeight), SmallInt(list.left + 18),
           SmallInt(list.top + line * kToDoPanelLineHeight), list.right};
    // Inverting twice restores the pixels, so a second call on the same line takes the highlight
    // away.
    InvertRect(&r);
}

void TODOLIST_INVALTODOCOMPLETEITEM() { InvalPanel(); }

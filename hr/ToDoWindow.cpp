// The to-do window: one list as a table of Done, Due Date and Description,
// edited in place, ordered by either column, with done tasks optionally
// hidden. Closing always saves the whole list.
#include <algorithm>
#include <string>
#include <utility>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "hr/ToDoList.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "ui/Updateer.h"
#include "ui/BassTextSupport.h"
#include "ui/Utilities.h"

// Null whenever the window is closed. ItemRect and Window read this global, so it has to be set
// before either is called.
DialogPtr TODOLIST_V14TODODIALOG = nullptr;
ControlHandle TODOLIST_V14TODOSCROLL = nullptr;
Rect TODOLIST_V14TODOAREA{}, TODOLIST_V14TODOHEADERAREA{};
Rect TODOLIST_V14TODOLEFTAREA{}, TODOLIST_V14TODOMIDDLEAREA{}, TODOLIST_V14TODORIGHTAREA{};
Rect TODOLIST_V14TODOHEADERLEFT{}, TODOLIST_V14TODOHEADERMIDDLE{}, TODOLIST_V14TODOHEADERRIGHT{};

namespace {

enum : DialogItemIndex { kClose = 1, kPrint = 2, kHidden = 3, kNewTask = 4, kHideDone = 5 };
// These items only mark places in the dialog: their rectangles are read once, then the items are
// hidden and the table or scroll bar takes their place.
enum : DialogItemIndex { kTable = 6, kHeader = 7, kDueColumn = 8, kScrollPlace = 9 };
// Row height in pixels. Drawing, clicks and the edit field each work out rows from it, counted
// down from the header's bottom edge.
constexpr SmallInt kRow = 17;

// True once a key or edit command has touched the open field; ApplyEdit writes nothing back
// without it.
bool gEdited = false;
bool gClosing = false;

void Reset() {
    TODOLIST_V14TODODIALOG = nullptr;
    TODOLIST_V14TODOSCROLL = nullptr;
    gEdited = gClosing = false;
}
const GlobalReset kResetToDoWindow(&Reset);

WindowPtr Window() { return GetDialogWindow(TODOLIST_V14TODODIALOG); }

Rect ItemRect(DialogItemIndex item) { return platform::DialogItemRect(TODOLIST_V14TODODIALOG, item); }

// Walks the nextShown chain, so tasks left out of that chain are not counted.
SmallInt ShownCount() {
    SmallInt n = 0;
    for (ToDoTask* t = TODOLIST_V14CURRENTTODOLIST; t; t = t->nextShown) ++n;
    return n;
}

// The value is the number of shown tasks scrolled off above the first row; it is 0 while there is
// no scroll bar.
SmallInt ScrollValue() { return TODOLIST_V14TODOSCROLL ? GetControlValue(TODOLIST_V14TODOSCROLL) : 0; }

void InvalTable() { InvalWindowRect(Window(), &TODOLIST_V14TODOAREA); }

// Each header cell takes its left and right from its column and its top and bottom from the
// header, so the columns must be set first.
void SetHeaders() {
    const SmallInt top = TODOLIST_V14TODOHEADERAREA.top, bottom = TODOLIST_V14TODOHEADERAREA.bottom;
    TODOLIST_V14TODOHEADERLEFT = TODOLIST_V14TODOLEFTAREA;
    TODOLIST_V14TODOHEADERMIDDLE = TODOLIST_V14TODOMIDDLEAREA;
    TODOLIST_V14TODOHEADERRIGHT = TODOLIST_V14TODORIGHTAREA;
    for (Rect* r : {&TODOLIST_V14TODOHEADERLEFT, &TODOLIST_V14TODOHEADERMIDDLE, &TODOLIST_V14TODOHEADERRIGHT}) {
        r->top = top;
        r->bottom = bottom;
    }
}

// Copies teLength bytes from the TextEdit text handle, which has no length byte or terminator of
// its own. Without a field or text the result is an empty string.
Str255 EditText() {
    if (!BASSTEXTSUPPORT_CURRENTRTEXT || !(**BASSTEXTSUPPORT_CURRENTRTEXT).te) return Str255();
    TEHandle te = (**BASSTEXTSUPPORT_CURRENTRTEXT).te;
    if (!(**te).hText) return Str255();
    return Str255::fromBytes(std::string_view(*(**te).hText, std::size_t((**te).teLength)));
}

bool HasField() { return BASSTEXTSUPPORT_FIRSTRTEXT != nullptr; }

// Applies a typed edit; the field stays.
void ApplyEdit() {
    // A field that was opened but not typed in is skipped, so merely visiting a cell does not
    // rewrite it.
    if (!HasField() || !gEdited) return;
    TODOLIST_V14SAVETODOLISTUPDATE(EditText());
    gEdited = false;
    InvalTable();
}

// The text is applied before the field is destroyed, because EditText reads it from the field.
// Callers use this before they scroll, sort or move to another cell.
void FinishEdit() {
    if (!HasField()) return;
    ApplyEdit();
    BASSTEXTSUPPORT_KILLBASSTEXTS();
    InvalTable();
}

Str255 ShortDate(LongWord secs) {
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(secs, 0, text, nullptr);
    return text;
}

// The width is measured in the current port's font, so set font and size first. In a cell from 60
// to 140, a 50 pixel string starts at 100 - 25 = 75.
void DrawCentred(const Rect& r, SmallInt v, const Str255& s) {
    MoveTo(SmallInt((r.left + r.right) / 2 - StringWidth(s) / 2), v);
    DrawString(s);
}

}  // namespace

// One less than the number of whole rows in the column's height: a height of 340 gives 340 / 17 -
// 1 = 19.
SmallInt TODOLIST_V14VISIBLEROWS() {
    return SmallInt((TODOLIST_V14TODOLEFTAREA.bottom - TODOLIST_V14TODOLEFTAREA.top) / kRow - 1);
}

void TODOLIST_V14INITTODOLISTWINDOW(DialogPtr dialog) {
    TODOLIST_V14TODODIALOG = dialog;
    TODOLIST_V14TODOAREA = ItemRect(kTable);
    TODOLIST_V14TODOHEADERAREA = ItemRect(kHeader);
    TODOLIST_V14TODOMIDDLEAREA = ItemRect(kDueColumn);
    // Only the due date column has an item of its own. The other two copy its top and bottom and
    // stretch from it to the table's edges.
    TODOLIST_V14TODOLEFTAREA = TODOLIST_V14TODOMIDDLEAREA;
    TODOLIST_V14TODOLEFTAREA.left = TODOLIST_V14TODOAREA.left;
    TODOLIST_V14TODOLEFTAREA.right = TODOLIST_V14TODOMIDDLEAREA.left;
    TODOLIST_V14TODORIGHTAREA = TODOLIST_V14TODOMIDDLEAREA;
    TODOLIST_V14TODORIGHTAREA.left = TODOLIST_V14TODOMIDDLEAREA.right;
    TODOLIST_V14TODORIGHTAREA.right = TODOLIST_V14TODOAREA.right;
    SetHeaders();
    for (DialogItemIndex item : {kTable, kHeader, kDueColumn}) HideDialogItem(dialog, item);
}

// The maximum is what does not fit: 25 shown tasks in 19 rows give 6, and a list that fits gives
// 0. Call it again when the number of shown tasks changes.
void TODOLIST_V14SETTODOLISTSCROLLVALUE() {
    if (!TODOLIST_V14TODOSCROLL) return;
    SetControlMaximum(TODOLIST_V14TODOSCROLL, SmallInt(std::max(0, ShownCount() - TODOLIST_V14VISIBLEROWS())));
}

// Needs the list loaded and the column areas set, since the maximum comes from both.
void TODOLIST_V14SETUPTODOLISTSCROLL(DialogPtr dialog) {
    const Rect place = ItemRect(kScrollPlace);
    HideDialogItem(dialog, kScrollPlace);
    TODOLIST_V14TODOSCROLL = NewControl(GetDialogWindow(dialog), &place, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    TODOLIST_V14SETTODOLISTSCROLLVALUE();
}

ToDoTask* TODOLIST_V14FIGURETODOLISTHNDLFROMDISPLAYLINE(SmallInt line) {
    if (line < 1) return nullptr;
    ToDoTask* t = TODOLIST_V14CURRENTTODOLIST;
    for (SmallInt skip = SmallInt(ScrollValue() + line - 1); t && skip > 0; --skip) t = t->nextShown;
    return t;
}

SmallInt TODOLIST_V14FIGUREDISPLAYLINEFROMTODOLISTHNDL(ToDoTask* task) {
    SmallInt index = 0;
    for (ToDoTask* t = TODOLIST_V14CURRENTTODOLIST; t; t = t->nextShown, ++index)
        if (t == task) return index < ScrollValue() ? SmallInt(0) : SmallInt(index - ScrollValue() + 1);
    return 0;
}

// Repaints the whole table at once, over any edit field as well. The update handler therefore
// draws the field afterwards, and scrolling by mouse ends the edit first.
void TODOLIST_V14DRAWTODOLISTAREA() {
    SetPortWindowPort(Window());
    const Rect& area = TODOLIST_V14TODOAREA;
    EraseRect(&area);
    FrameRect(&area);
    const Rect& header = TODOLIST_V14TODOHEADERAREA;
    FrameRect(&header);
    const Rect& mid = TODOLIST_V14TODOMIDDLEAREA;
    const Rect& right = TODOLIST_V14TODORIGHTAREA;
    for (SmallInt h : {right.left, mid.left}) {
        MoveTo(h, header.top);
        LineTo(h, mid.bottom);
    }
    // The row lines stop 16 pixels short of the right edge to leave room for the scroll bar.
    for (SmallInt v = header.bottom; v < area.bottom; v = SmallInt(v + kRow)) {
        MoveTo(area.left, v);
        LineTo(SmallInt(area.right - 16), v);
    }
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(10);
    const SmallInt titleV = SmallInt(header.bottom - 4);
    DrawCentred(TODOLIST_V14TODOHEADERLEFT, titleV, Str255("Done"));
    DrawCentred(TODOLIST_V14TODOHEADERMIDDLE, titleV, Str255("Due Date"));
    DrawCentred(TODOLIST_V14TODOHEADERRIGHT, titleV, Str255("Description"));
    {
        // Underlines the title of the column the list is sorted by: key 1 is the due date, any
        // other key the description. The width is measured again so that the line matches the
        // centred title.
        const Rect& box = TODOLIST_V14CURRENTTODOSORT == 1 ? TODOLIST_V14TODOHEADERMIDDLE : TODOLIST_V14TODOHEADERRIGHT;
        const SmallInt w = StringWidth(Str255(TODOLIST_V14CURRENTTODOSORT == 1 ? "Due Date" : "Description"));
        const SmallInt h = SmallInt((box.left + box.right) / 2 - w / 2);
        MoveTo(h, SmallInt(box.top + 14));
        LineTo(SmallInt(h + w), SmallInt(box.top + 14));
    }
    ToDoTask* t = TODOLIST_V14FIGURETODOLISTHNDLFROMDISPLAYLINE(1);
    for (SmallInt row = 0; t && row < TODOLIST_V14VISIBLEROWS(); ++row, t = t->nextShown) {
        // The text baseline is 13 pixels below the row's top: row 0 is at header.bottom + 13, row
        // 2 at header.bottom + 47.
        const SmallInt v = SmallInt(header.bottom + row * kRow + 13);
        DrawCentred(TODOLIST_V14TODOLEFTAREA, v, Str255((t->rec.flags & kToDoDone) ? "\xE2\x88\x9A" : " "));
        DrawCentred(TODOLIST_V14TODOMIDDLEAREA, v, ShortDate(t->rec.dueDate));
        // The description stays clear of the scroll bar.
        RgnHandle saved = NewRgn();
        GetClip(saved);
        const Rect cell{header.top, SmallInt(right.left + 1), area.bottom, SmallInt(right.right - 17)};
        ClipRect(&cell);
        MoveTo(SmallInt(right.left + 4), v);
        DrawString(Str255(t->rec.description));
        SetClip(saved);
        DisposeRgn(saved);
    }
    // Puts the port back to the system font and default size, so that later drawing in this window
    // does not inherit the table's font.
    TextFont(0);
    TextSize(0);
    // The erase at the start also wiped the scroll bar, so the controls are drawn again.
    DrawControls(Window());
}

SmallInt TODOLIST_V14COUNTMAXTODOSINWINDOW() {
    const SmallInt count = ShownCount(), rows = TODOLIST_V14VISIBLEROWS();
    if (count < rows) return SmallInt(count + 1);
    if (TODOLIST_V14TODOSCROLL) {
        const SmallInt max = SmallInt(GetControlMaximum(TODOLIST_V14TODOSCROLL) + 1);
        SetControlMaximum(TODOLIST_V14TODOSCROLL, max);
        SetControlValue(TODOLIST_V14TODOSCROLL, max);
    }
    InvalTable();
    return rows;
}

// Opens the edit field on one cell; a null task means the new line. The two globals set here
// record which cell the field belongs to. Any field already open is destroyed without saving, so
// callers run ApplyEdit or FinishEdit first.
void TODOLIST_V14CREATETODOLISTBASSTEXT(ToDoTask* task, bool description) {
    TODOLIST_V14TODOLISTCURRENTHNDL = task;
    TODOLIST_V14TODOEDITINGRIGHT = description;
    SmallInt line = task ? TODOLIST_V14FIGUREDISPLAYLINEFROMTODOLISTHNDL(task) : TODOLIST_V14COUNTMAXTODOSINWINDOW();
    if (line == 0) line = 1;
    Rect r = description ? TODOLIST_V14TODORIGHTAREA : TODOLIST_V14TODOMIDDLEAREA;
    if (description) r.right = SmallInt(r.right - 15);
    r.top = SmallInt(TODOLIST_V14TODOHEADERAREA.bottom + (line - 1) * kRow);
    r.bottom = SmallInt(r.top + kRow);
    // The field's frame lies outside its text: the whole cell is drawn again.
    const Rect cell = r;
    InsetRect(&r, 2, 2);
    SetPortWindowPort(Window());
    // Set before the field is made, because a TextEdit record takes its font and size from the
    // current port.
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(10);
    BASSTEXTSUPPORT_KILLBASSTEXTS();
    BassTextHndl field = basstext::NewField(r, 0, description ? 100 : 12, 0, description ? 0 : 1);
    if (!field) return;
    basstext::AppendField(BASSTEXTSUPPORT_FIRSTRTEXT, field);
    BASSTEXTSUPPORT_CURRENTRTEXT = field;
    Str255 text;
    if (task) text = description ? Str255(task->rec.description) : ShortDate(task->rec.dueDate);
    TEHandle te = (**field).te;
    if (te) {
        TESetText(text.text, long(text.size()), te);
        // Selects everything, so the first key typed replaces the old contents.
        TESetSelect(0, 32767, te);
        TEActivate(te);
    }
    // Filling in the stored text is not an edit by the user.
    gEdited = false;
    InvalWindowRect(Window(), &cell);
}

// Serves as the scroll bar's action while the mouse is held, and is called directly by the Tab
// functions to move one line. Steps are clamped to the range: page down from 3 with a maximum of 6
// asks for 23 and gets 6.
void TODOLIST_V14HANDLETODOLISTSCROLL(ControlHandle control, ControlPartCode part) {
    const SmallInt value = GetControlValue(control), max = GetControlMaximum(control);
    SmallInt next = value;
    switch (part) {
    case kControlUpButtonPart: next = SmallInt(value - 1); break;
    case kControlDownButtonPart: next = SmallInt(value + 1); break;
    case kControlPageUpPart: next = SmallInt(value - 20); break;
    case kControlPageDownPart: next = SmallInt(value + 20); break;
    default: return;
    }
    next = std::clamp<SmallInt>(next, 0, max);
    if (next == value) return;
    SetControlValue(control, next);
    // Drawn directly, because no update events are handled while TrackControl holds the mouse.
    TODOLIST_V14DRAWTODOLISTAREA();
}

namespace {

// Tab: the field moves from the due date to the description, and from a
// description to the due date of the next task (a new line after the last).
void TabField() {
    ApplyEdit();
    // Read after ApplyEdit, so the task is the one current once the edit has been saved.
    ToDoTask* task = TODOLIST_V14TODOLISTCURRENTHNDL;
    if (!TODOLIST_V14TODOEDITINGRIGHT) {
        TODOLIST_V14CREATETODOLISTBASSTEXT(task, true);
        return;
    }
    // Tab from the description of a line that has no task goes to the first task in view, or to a
    // new line when there is none.
    if (!task) {
        if (ToDoTask* first = TODOLIST_V14FIGURETODOLISTHNDLFROMDISPLAYLINE(1))
            TODOLIST_V14CREATETODOLISTBASSTEXT(first, false);
        else
            TODOLIST_V14CREATETODOLISTBASSTEXT(nullptr, false);
        return;
    }
    // From the last visible row the list moves up one line first, so the next task has a row to be
    // edited in.
    if (TODOLIST_V14FIGUREDISPLAYLINEFROMTODOLISTHNDL(task) >= TODOLIST_V14VISIBLEROWS() && task->nextShown)
        TODOLIST_V14HANDLETODOLISTSCROLL(TODOLIST_V14TODOSCROLL, kControlDownButtonPart);
    TODOLIST_V14CREATETODOLISTBASSTEXT(task->nextShown, false);
}

// Shift-Tab: from a task's description back to its date, from a date to the
// description of the task before (scrolled into view; the first task's date
// stays).
void TabFieldBack() {
    ApplyEdit();
    ToDoTask* task = TODOLIST_V14TODOLISTCURRENTHNDL;
    if (TODOLIST_V14TODOEDITINGRIGHT && task) {
        TODOLIST_V14CREATETODOLISTBASSTEXT(task, false);
        return;
    }
    ToDoTask* before = nullptr;
    // On the new line task is null, so the loop runs to the end and before is the last shown task.
    for (ToDoTask* t = TODOLIST_V14CURRENTTODOLIST; t && t != task; t = t->nextShown) before = t;  // nil: the new line
    if (!before) {
        TODOLIST_V14CREATETODOLISTBASSTEXT(task, false);
        return;
    }
    while (TODOLIST_V14FIGUREDISPLAYLINEFROMTODOLISTHNDL(before) == 0 && ScrollValue() > 0)
        TODOLIST_V14HANDLETODOLISTSCROLL(TODOLIST_V14TODOSCROLL, kControlUpButtonPart);
    TODOLIST_V14CREATETODOLISTBASSTEXT(before, true);
}

// The maximum is set after the sort, so it is based on the chain as the sort leaves it.
void Reorder(SmallInt key) {
    TODOLIST_V14SORTTODOLIST(key);
    TODOLIST_V14SETTODOLISTSCROLLVALUE();
    InvalTable();
}

void ClickTable(Point local, const EventRecord& event) {
    if (PtInRect(local, &TODOLIST_V14TODOHEADERAREA)) {
        SmallInt key = 0;
        if (PtInRect(local, &TODOLIST_V14TODOHEADERMIDDLE)) key = 1;
        if (PtInRect(local, &TODOLIST_V14TODOHEADERRIGHT)) key = 2;
        // A click on the title already sorted by does nothing and leaves the open field alone.
        if (key && key != TODOLIST_V14CURRENTTODOSORT) {
            FinishEdit();
            Reorder(key);
        }
        return;
    }
    const SmallInt line = SmallInt((local.v - TODOLIST_V14TODOHEADERAREA.bottom) / kRow + 1);
    if (PtInRect(local, &TODOLIST_V14TODOLEFTAREA)) {
        if (ToDoTask* t = TODOLIST_V14FIGURETODOLISTHNDLFROMDISPLAYLINE(line)) {
            // Flips the mark without sorting again, so the row stays in place even while done
            // tasks are hidden; it is left to a later Reorder to apply the filter.
            t->rec.flags ^= kToDoDone;
            InvalTable();
        }
        return;
    }
    const bool description = PtInRect(local, &TODOLIST_V14TODORIGHTAREA);
    if (!description && !PtInRect(local, &TODOLIST_V14TODOMIDDLEAREA)) return;
    // The open field gets the click first, so clicking inside it does not close and reopen it.
    if (HasField() && BASSTEXTSUPPORT_CHECKBASSMOUSE(local, event)) return;
    FinishEdit();
    ToDoTask* t = TODOLIST_V14FIGURETODOLISTHNDLFROMDISPLAYLINE(line);
    // A click below the last task starts a new line at its due date, whichever of the two columns
    // was hit.
    TODOLIST_V14CREATETODOLISTBASSTEXT(t, t ? description : false);
}

void HandleItem(DialogItemIndex item, SmallInt list) {
    switch (item) {
    case kClose:
        FinishEdit();
        gClosing = true;
        break;
    case kPrint:
        // Printing takes in what has been typed but leaves the field open, unlike the other
        // buttons.
        ApplyEdit();
        TODOLIST_V14PRINTTODOLIST(list);
        break;
    case kNewTask:
        FinishEdit();
        TODOLIST_V14CREATETODOLISTBASSTEXT(nullptr, false);
        break;
    case kHideDone: {
        FinishEdit();
        ControlHandle box = nullptr;
        if (GetDialogItemAsControl(TODOLIST_V14TODODIALOG, kHideDone, &box) == noErr && box) {
            // The Dialog Manager does not flip check boxes itself, so the value is toggled here
            // and the filter flag is read back from it.
            SetControlValue(box, SmallInt(GetControlValue(box) ? 0 : 1));
            TODOLIST_HIDEDONE = GetControlValue(box) != 0;
        }
        // Sorting by the unchanged key is how the new filter setting reaches the list.
        Reorder(TODOLIST_V14CURRENTTODOSORT);
        break;
    }
    default: break;
    }
}

// Quit stays disabled while the window runs its own event loop, so the list is saved and disposed
// of before the program can quit.
void SetQuitEnabled(bool on) {
    if (MenuRef file = GetMenuHandle(kFileMenu)) {
        if (on)
            EnableMenuItem(file, kQuitItem);
        else
            DisableMenuItem(file, kQuitItem);
    }
}

}  // namespace

void TODOLIST_V14OPENTODOLIST(SmallInt list) {
    DialogPtr dialog = GetNewDialog(kToDoWindowDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, kClose);
    HideDialogItem(dialog, kHidden);
    TODOLIST_HIDEDONE = false;
    // The list must be loaded before the scroll bar is set up, because its range depends on the
    // number of shown tasks.
    TODOLIST_V14DOWNLOADTODOLIST(list);
    if (list == 1) SetWTitle(GetDialogWindow(dialog), Str255("Year End Checklist"));
    TODOLIST_V14INITTODOLISTWINDOW(dialog);
    TODOLIST_V14SETUPTODOLISTSCROLL(dialog);
    TODOLIST_V14TODOLISTCURRENTHNDL = nullptr;
    TODOLIST_V14TODOEDITINGRIGHT = false;
    BASSTEXTSUPPORT_KILLBASSTEXTS();
    SetQuitEnabled(false);
    ShowWindow(Window());
    gClosing = false;
    gEdited = false;
    utilities::ModalEventOptions options;
    // Escape is dealt with in the loop's own key handling, where it closes the window.
    options.escape = utilities::EscapeKey::Ignored;
    while (!gClosing) {
        // TextEdit blinks the insertion point only when idled regularly, so this runs on each
        // pass, including those without an event.
        if (BASSTEXTSUPPORT_CURRENTRTEXT && (**BASSTEXTSUPPORT_CURRENTRTEXT).te)
            TEIdle((**BASSTEXTSUPPORT_CURRENTRTEXT).te);
        EventRecord event{};
        if (!WaitNextEvent(everyEvent, &event, 0, nullptr)) continue;
        // The edit keys and the Edit menu act on the cell being edited.
        bool changed = false;
        TEHandle field = HasField() && BASSTEXTSUPPORT_CURRENTRTEXT ? (**BASSTEXTSUPPORT_CURRENTRTEXT).te : nullptr;
        if (utilities::OwnFieldEditCommand(dialog, field, event, &changed,
                                           [field](uint8_t ch) { TEKey(SmallInt(ch), field); })) {
            // Changes add up: a later command that alters nothing must not clear an earlier edit.
            gEdited = gEdited || changed;
            continue;
        }
        if (event.what == keyDown || event.what == autoKey) {
            const char ch = char(event.message & charCodeMask);
            if (event.modifiers & cmdKey) {
                if (ch == '.' || ch == 'w' || ch == 'W') HandleItem(kClose, list);
            } else if (ch == '\r' || ch == 3 || ch == 27) {
                HandleItem(kClose, list);
            } else if (HasField() && ch == '\t') {
                if (platform::TabGoesBack(event))
                    TabFieldBack();
                else
                    TabField();
            } else if (HasField()) {
                // Set for whatever key reaches the field, arrow keys included.
                gEdited = true;
                TEKey(ch, (**BASSTEXTSUPPORT_CURRENTRTEXT).te);
            }
            continue;
        }
        if (event.what == updateEvt) {
            if (reinterpret_cast<WindowPtr>(event.message) != Window()) {
                // Updates for other windows must be answered too, or the same event keeps coming
                // back.
                DotheUpdate(event);
                continue;
            }
            SetPortWindowPort(Window());
            BeginUpdate(Window());
            // The order matters: the table erases its area, so it follows the dialog's items and
            // the edit field comes last.
            DrawDialog(dialog);
            TODOLIST_V14DRAWTODOLISTAREA();
            BASSTEXTSUPPORT_UPDATEBASSTEXTS();
            EndUpdate(Window());
            continue;
        }
        if (event.what == mouseDown) {
            WindowPtr window = nullptr;
            const WindowPartCode part = FindWindow(event.where, &window);
            // Clicks elsewhere are dropped, which keeps the window modal.
            if (window != Window()) continue;
            if (part == inGoAway) {
                if (TrackGoAway(window, event.where)) HandleItem(kClose, list);
                continue;
            }
            if (part == inDrag) {
                DragWindow(window, event.where, nullptr);
                continue;
            }
            if (part == inContent) {
                Point local = event.where;
                SetPortWindowPort(window);
                GlobalToLocal(&local);
                ControlHandle control = nullptr;
                const ControlPartCode hit = FindControl(local, window, &control);
                if (control && control == TODOLIST_V14TODOSCROLL) {
                    // The field does not move with the rows, so it is closed before the list
                    // scrolls.
                    FinishEdit();
                    // Dragging the thumb runs no action procedure; the table is redrawn once,
                    // after release. Arrows and page areas scroll step by step through the action.
                    if (hit == kControlIndicatorPart) {
                        TrackControl(control, local, nullptr);
                        InvalTable();
                    } else {
                        TrackControl(control, local, NewControlActionUPP(&TODOLIST_V14HANDLETODOLISTSCROLL));
                    }
                    continue;
                }
                if (!control && PtInRect(local, &TODOLIST_V14TODOAREA)) {
                    ClickTable(local, event);
                    continue;
                }
            }
        }
        const DialogItemIndex item = utilities::HandleModalDialogEvent(dialog, event, options);
        if (item > 0) HandleItem(item, list);
    }
    BASSTEXTSUPPORT_KILLBASSTEXTS();
    // The list is saved while it still exists; closing has already applied the last edit through
    // FinishEdit. The scroll bar goes before the dialog, which would otherwise dispose of it along
    // with its other controls.
    TODOLIST_V14SAVETODOLIST(list);
    DisposeControl(TODOLIST_V14TODOSCROLL);
    TODOLIST_V14TODOSCROLL = nullptr;
    DisposeDialog(dialog);
    TODOLIST_V14TODODIALOG = nullptr;
    TODOLIST_DISPOSETODOLIST();
    SetQuitEnabled(true);
}

void TODOLIST_V14PRINTTODOLIST(SmallInt list) {
    PMPrintSettings settings = nullptr;
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) return;
    PMSetJobName(settings, list == 1 ? "Year End Checklist" : "My To Do List");
    GrafPtr saved = nullptr;
    GetPort(&saved);
    CARBONSUPPORT_READYPRINTINGSETPORT(settings);
    // Kept as a function because it is run again after each new page is opened.
    auto setFont = [] {
        SmallInt font = 0;
        if (GLOBALVARIABLES_THEDEFAULTS) {
            GetFNum(Str255(TheDefaults().reportFontName), &font);
            TextFont(font);
            TextSize(TheDefaults().reportFontSize > 0 ? TheDefaults().reportFontSize : 10);
        }
    };
    setFont();
    FontInfo info{};
    GetFontInfo(&info);
    const SmallInt lineHeight = SmallInt(info.ascent + info.descent + info.leading);
    // Leaves three line heights free at the foot: a page bottom of 730 with 13 pixel lines gives
    // 691.
    const SmallInt lastLine = SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM() - 3 * lineHeight);
    unsigned long now = 0;
    GetDateTime(&now);
    SmallInt v = 0;
    auto header = [&] {
        v = 20;
        TextFace(bold);
        const Str255 title(list == 1 ? "Year End Checklist" : "To Do List");
        MoveTo(REPORTUTILS_CENTRE(title), v);
        DrawString(title);
        v = SmallInt(v + lineHeight);
        const Str255 printed = Str255("Printed on ") + ShortDate(LongWord(now));
        MoveTo(REPORTUTILS_CENTRE(printed), v);
        DrawString(printed);
        v = SmallInt(v + 2 * lineHeight);
        TextFace(bold | underline);
        for (const auto& [h, text] : {std::pair<SmallInt, const char*>{20, "Status"}, {100, "Due Date"}, {200, "Description"}}) {
            MoveTo(h, v);
            DrawString(Str255(text));
        }
        TextFace(0);
        v = SmallInt(v + lineHeight);
    };
    header();
    // Follows the same chain as the window, so the printout has the same order and leaves out
    // hidden tasks.
    for (ToDoTask* t = TODOLIST_V14CURRENTTODOLIST; t; t = t->nextShown) {
        MoveTo(20, v);
        DrawString(Str255((t->rec.flags & kToDoDone) ? "Done" : "Not Done"));
        MoveTo(100, v);
        DrawString(ShortDate(t->rec.dueDate));
        MoveTo(200, v);
        DrawString(Str255(t->rec.description));
        v = SmallInt(v + lineHeight);
        // A new page is opened only if another task follows, so the last page is not left with
        // headings alone.
        if (v > lastLine && t->nextShown) {
            CARBONSUPPORT_PRINTINGCLOSEPAGE();
            CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
            setFont();
            header();
        }
    }
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    SetPort(saved);
}

// Type-ahead lists of pay items.
#include "timecards/Nimbler.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/V11VEAssistant.h"
#include "platform/MenuBarService.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

// An index into GLOBALVARIABLES_ALTVREFS, whose entry serves as the directory in which the three
// item files are opened.
constexpr SmallInt kItemFolderSlot = 18;

// The plural noun for the out-of-memory message. The default case stands for kind 3, since
// NIMBLER_DLNIMBL turns away kinds outside 1 to 3 before it asks.
const char* KindWord(SmallInt kind) {
    switch (kind) {
    case 1: return "income sources";
    case 2: return "deductions";
    default: return "employer paid items";
    }
}

// Adds an entry behind tail, so list order is the order of the calls. Head and tail must both
// start nil. When memory runs out it returns false with the chain still whole, which lets the
// caller dispose of what was built so far.
bool Append(NimblHndl& head, NimblHndl& tail, const Str255& name, SmallInt id, SmallInt position) {
    Handle h = NewHandleClear(sizeof(NimblRec));
    if (!h) return false;
    NimblHndl entry = TypedHandle<NimblRec>(h);
    (**entry).name = PStr<50>(name);
    (**entry).id = id;
    (**entry).sortPosition = position;
    (**entry).next = nullptr;
    if (tail) (**tail).next = entry;
    else head = entry;
    tail = entry;
    return true;
}

// Case is folded but diacritics stay, so accented letters keep their MacRoman codes above 127 and
// sort after Z in a byte comparison.
Str255 Upper(const Str255& s) {
    Str255 u = s;
    UpperString(u, true);
    return u;
}

// Cuts the name to the prefix's length and compares the two with case and diacritics ignored:
// "reg" is held against "Reg" of "Regular Pay". An empty prefix would fit any name, so the caller
// has to rule it out first.
bool BeginsWith(const Str255& name, const Str255& prefix) {
    if (prefix.size() > name.size()) return false;
    return EqualString(Str255::fromBytes(name.bytes().substr(0, prefix.size())), prefix, false, false);
}

Str255 FieldText(TEHandle field) {
    Str255 text;
    UTILITIES_TEXTFIELDSTRING(field, text, true);
    return text;
}

}  // namespace

// Works in two passes: entries are appended in file order, then numbered alphabetically without
// being moved. List order therefore still decides which entry a look-up finds first, while
// sortPosition serves the list window alone. The caller owns the result and gives it back through
// NIMBLER_KILLNIMBL.
NimblHndl NIMBLER_DLNIMBL(SmallInt kind, SmallInt, SmallInt, SmallInt) {
    if (kind < 1 || kind > 3) return nullptr;
    NimblHndl head = nullptr, tail = nullptr;
    bool ok = true;
    if (kind == 1) {
        // The built-in entries get their positions 1 to 3 here and negative identifiers, which
        // cannot collide with record numbers counted from 0.
        ok = Append(head, tail, Str255("Regular Pay"), -1, 1) && Append(head, tail, Str255("Regular OT"), -2, 2) &&
             Append(head, tail, Str255("Regular Dbl OT"), -3, 3);
    }
    std::vector<IncWithRec> items;
    if (ok && GLOBALVARIABLES_THEDEFAULTS) {
        const DefaultBlock& defaults = **TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS);
        SmallInt ref = 0;
        // Kinds 1, 2 and 3 pick three neighbouring file names, beginning at kFileIncomeItems.
        const Str255 file(defaults.fileNames[kFileIncomeItems + kind - 1]);
        // A file that does not open is no failure: income sources then consist of the three
        // built-in entries, and the other kinds give nil.
        if (HOpenDF(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[kItemFolderSlot], file, fsRdPerm, &ref) == noErr) {
            for (SmallInt index = 0;; ++index) {
                IncWithRec rec{};
                LongInt count = sizeof rec;
                // A read error or a short record ends the list normally. Only a failed Append
                // clears ok and discards everything.
                if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("IncWithRec")) != noErr ||
                    count != LongInt(sizeof rec))
                    break;
                // The identifier is the record's number in the file, from 0. Position 0 marks an
                // entry that the numbering pass below still has to place.
                if (!Append(head, tail, Str255(rec.title), index, 0)) {
                    ok = false;
                    break;
                }
            }
            FSClose(ref);
        }
    }
    if (!ok) {
        // The partial chain has to be freed here, because the caller receives nil and could not
        // reach it.
        NIMBLER_KILLNIMBL(head);
        Str255 message("You have too many ");
        message += KindWord(kind);
        message += " to use the Nimbl\xE2\x84\xA2 feature, and it has been turned off.  Increasing the memory of this "
                   "program (\"Get Info\" in the Finder) will resolve this.";
        utilities::StopMessage(message);
        return nullptr;
    }
    // Sort positions of the items by their upper-case names (diacritics kept).
    SmallInt next = kind == 1 ? 4 : 1;
    // Each round finds the smallest name among the entries still at position 0 and gives it the
    // next number, until none is left. With the built-in entries in place, items named "Tips" and
    // "bonus" get 5 and 4. For equal names the strict comparison keeps the one earlier in the
    // list.
    for (;;) {
        NimblHndl best = nullptr;
        Str255 bestName = Str255::fromBytes(std::string(38, char(255)));
        for (NimblHndl e = head; e; e = (**e).next) {
            if ((**e).sortPosition != 0) continue;
            const Str255 u = Upper(Str255((**e).name));
            if (!best || u.bytes() < bestName.bytes()) {
                best = e;
                bestName = u;
            }
        }
        if (!best) break;
        (**best).sortPosition = next++;
    }
    return head;
}

// The whole name must agree, unlike NIMBLER_SEARCHNIMBL, and no field is touched. An income item
// that is itself called "Regular Pay" is hidden by the built-in entry, which stands earlier in the
// list.
SmallInt NIMBLER_SEARCHNIMBLTEXT(const Str255& text, NimblHndl list) {
    if (text.size() == 0) return kNimblNoMatch;
    for (NimblHndl e = list; e; e = (**e).next)
        if (EqualString(Str255((**e).name), text, false, false)) return (**e).id;
    return kNimblNoMatch;
}

Str255 NIMBLER_RETURNTITLEFROMRESID(SmallInt id, NimblHndl list) {
    for (NimblHndl e = list; e; e = (**e).next)
        if ((**e).id == id) return Str255((**e).name);
    return Str255();
}

// Meant to run after a keystroke. With "re" typed, the field becomes "Regular Pay" with characters
// 2 to 11 selected, so the next key typed replaces the proposed ending and the search starts again
// from the longer text.
SmallInt NIMBLER_SEARCHNIMBL(TEHandle field, NimblHndl list) {
    const Str255 typed = FieldText(field);
    if (typed.size() == 0) return kNimblNoMatch;
    for (NimblHndl e = list; e; e = (**e).next) {
        const Str255 name((**e).name);
        if (!BeginsWith(name, typed)) continue;
        // The field gets a copy, and the selection is set afterwards because it refers to offsets
        // in the new text.
        Str255 whole = name;
        UTILITIES_TEXTFIELDSTRING(field, whole, false);
        TESetSelect(long(typed.size()), long(name.size()), field);
        return (**e).id;
    }
    return kNimblNoMatch;
}

void NIMBLER_KILLNIMBL(NimblHndl& list) { DisposeHandleChain(list); }

// ---- The list window -------------------------------------------------------------

namespace {

constexpr SmallInt kNimblDialog = 1551;
enum : DialogItemIndex { kNimblOK = 1, kNimblCancel = 2, kNimblList = 4 };

// The search starts at cell 0,0 and accepts that cell itself, so the topmost selected row is
// returned, or -1 when none is.
SmallInt SelectedRow(ListHandle list) {
    Cell cell{0, 0};
    return LGetSelect(true, &cell, list) ? cell.v : SmallInt(-1);
}

// Has to be called after whatever may change the selection, so that OK is active just while a row
// is selected.
void EnableOK(DialogPtr d, ListHandle list) {
    ControlHandle ok = nullptr;
    GetDialogItemAsControl(d, kNimblOK, &ok);
    if (ok) HiliteControl(ok, SelectedRow(list) >= 0 ? 0 : kControlInactivePart);
}

}  // namespace

// Runs its own event loop until OK or Cancel is settled. OK is accepted only with a selected row,
// by key as well as by mouse, so without a list box Cancel is the way out.
SmallInt NIMBLER_DISPLAYNIMBL(TEHandle field, NimblHndl list) {
    const SmallInt typedAhead = NIMBLER_SEARCHNIMBL(field, list);
    DialogPtr d = GetNewDialog(kNimblDialog, nullptr, kFirstWindowOfClass);
    if (!d) return kNimblNoMatch;
    SetDialogDefaultItem(d, kNimblOK);
    // Rows in alphabetical order: row = sort position - 1.
    std::vector<std::pair<Str255, SmallInt>> rows;
    for (NimblHndl e = list; e; e = (**e).next) {
        // Position 4 goes to row 3. The vector grows as needed because list order is not
        // alphabetical, and a later row may arrive before an earlier one.
        const std::size_t row = std::size_t(std::max<SmallInt>((**e).sortPosition, 1) - 1);
        if (rows.size() <= row) rows.resize(row + 1);
        rows[row] = {Str255((**e).name), (**e).id};
    }
    ListHandle box = UTILITIES_CREATESMALLLIST(d, kNimblList, SmallInt(rows.size()), 0);
    for (std::size_t r = 0; r < rows.size() && box; ++r)
        UTILITIES_SETSTRINGINLIST(box, Cell{SmallInt(r), 0}, rows[r].first, false);
    if (box && typedAhead > 0) {
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r].second == typedAhead) {
                LSetSelect(true, Cell{SmallInt(r), 0}, box);
                LAutoScroll(box);
            }
    }
    if (box) EnableOK(d, box);
    ShowWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);
    const Rect listRect = platform::DialogItemRect(d, kNimblList);
    DialogItemIndex item = 0;
    platform::ServeMenusIn(GetDialogWindow(d), {kEditMenuID, kMainEditMenuID});
    while (item != kNimblOK && item != kNimblCancel) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        switch (event.what) {
        case keyDown:
        case autoKey: {
            const uint8_t ch = uint8_t(event.message & charCodeMask);
            if (ch == kEnterCharCode || ch == kTabCharCode || ch == kReturnCharCode) {
                if (box && SelectedRow(box) >= 0) item = kNimblOK;
            } else if (ch == kEscapeCharCode) {
                item = kNimblCancel;
            } else if (box) {
                EnableOK(d, box);
            }
            break;
        }
        case mouseDown: {
            if (UTILITIES_HANDLEMMMDOWN(event, d)) break;
            // GlobalToLocal converts by the current port, so the dialog's port must be set before
            // the click is compared with the list's rectangle.
            SetPortWindowPort(GetDialogWindow(d));
            Point local = event.where;
            GlobalToLocal(&local);
            Rect wide = listRect;
            // Widened to the right so that clicks in the list's scroll bar reach LClick as well.
            wide.right = SmallInt(wide.right + 16);
            if (box && PtInRect(local, &wide)) {
                // LClick tracks the mouse and reports a double-click, which counts as OK if it
                // left a row selected.
                if (LClick(local, event.modifiers, box) && SelectedRow(box) >= 0) item = kNimblOK;
                EnableOK(d, box);
                break;
            }
            DialogPtr which = nullptr;
            DialogItemIndex hit = 0;
            if (DialogSelect(&event, &which, &hit) && which == d && (hit == kNimblOK || hit == kNimblCancel)) item = hit;
            // Takes back an OK that has no row behind it, and the loop goes on.
            if (item == kNimblOK && (!box || SelectedRow(box) < 0)) item = 0;
            break;
        }
        case updateEvt:
            if (EventWindow(event) == GetDialogWindow(d)) {
                // BeginUpdate and EndUpdate clear the window's update region; without them the
                // same update event would keep coming back.
                BeginUpdate(GetDialogWindow(d));
                DrawDialog(d);
                if (box) UTILITIES_UPDATESMALLLIST(box);
                EndUpdate(GetDialogWindow(d));
            } else {
                DotheUpdate(event);
            }
            break;
        default:
            break;
        }
    }
    SmallInt result = kNimblNoMatch;
    // The row must be read before LDispose. It indexes rows directly, because the box was filled
    // in the same order.
    const SmallInt row = box ? SelectedRow(box) : SmallInt(-1);
    if (item == kNimblOK && row >= 0 && std::size_t(row) < rows.size()) {
        Str255 name = rows[std::size_t(row)].first;
        UTILITIES_TEXTFIELDSTRING(field, name, false);
        TESetSelect(0, 32767, field);
        result = rows[std::size_t(row)].second;
    }
    // The list is drawn in the dialog's window, so it goes before the window does.
    if (box) LDispose(box);
    DisposeDialog(d);
    return result;
}

// The post-payroll liabilities dialog (11500): the company's liabilities of
// the year, seven rows at a time, and the liability checks written for the
// chosen ones.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "layout/TemplateFiles.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/V11Utilities.h"
#include "ledgers/V9CheckRoutines.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/NewUtils.h"
#include "ui/Updateer.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

// Runs the post-payroll dialog from the look-up of the liabilities to the writing of their checks.
// V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES builds the list, Open sets up the window, and the
// event loop turns keys and clicks into item numbers until one ends the dialog; Close then writes
// the checks after OK and releases what was set up. Row k shows the entry at scroll value plus k.
// The focused field and its entry are shared globals, and UnselectCurrentField must accept the
// typed amount before the focus moves to another row, the rows change or OK goes ahead.
BassTextHndl V11UTILITIES_G_V11LIABFIRSTTEXT = nullptr;
// Nil while no amount field has the focus; keys then go to the dialog's own text items through
// DialogSelect.
TEHandle V11UTILITIES_G_V11LIABCURRENTTEXT = nullptr;

namespace {

enum : DialogItemIndex {
    kOK = 1,
    kCancel = 2,
    kLabel = 8,
    kFirstPlace = 9,  // items 9 to 13: the five rectangles
    kScrollPlace = 14,
    kFirstPayBox = 15,  // 15 to 21: the rows' check boxes
    kLastPayBox = 21,
    kLongFormButton = 22,
    kShortFormButton = 23,
    kRecordOnlyBox = 28,
    kCheckNumberItem = 29,
    kCheckDateItem = 30,
    kFormPopup = 31,
    kRegisterPopup = 32,
    kDontQuitButton = 33,
    kNoAutoChecksBox = 34,
};
// The rectangles, numbered as the items 9 to 13 give them.
enum { kTitleColumn = 1, kDueColumn = 2, kPayColumn = 3, kBoxColumn = 4, kTotalsRow = 5 };

constexpr SmallInt kWidth = 451;
constexpr SmallInt kShortHeight = 277;
constexpr SmallInt kLongHeight = 390;
constexpr SmallInt kRefusedLongHeight = 380;
constexpr SmallInt kLongFormTop = 275;
constexpr SmallInt kRowSpacing = 22;
constexpr SmallInt kPageRows = 10;
constexpr int kBackgroundPatternSlot = 12;
constexpr int kCheckFormsMenuEntry = 8;     // GLOBALVARIABLES_NEWP7MENUS: menu 79
constexpr int kRegistersMenuSlot = 10;      // GLOBALVARIABLES_THEMENU: menu 73
constexpr int kRegistersMenuEntry = 9;      // GLOBALVARIABLES_NEWP7MENUS: menu 73
constexpr SmallInt kFirstRegisterItem = 7;  // the register names follow six command items
constexpr int kCheckFormsSlot = 4;
constexpr SmallInt kMarkChar = 0xA5;

inline constexpr const char* kNoLiabilitiesText =
    "You have created no liabilities.  Please do so in the \"Liabilities\" tab of the main window.";
inline constexpr const char* kBadNumberText = "The check number needs to be higher than zero.  Please fix it.";
inline constexpr const char* kNotANumberText =
    "The check number must be a whole number from 1 to 99,999,999.  Please fix it.";

// The state of one run of the dialog, held in g. It goes back to these defaults when the dialog
// closes, so nothing here outlasts a run.
struct PostDialog {
    DialogPtr dialog = nullptr;
    // Slot 0 is unused, so that the column constants serve directly as indexes.
    Rect rects[6]{};  // 1 to 5
    ControlHandle scroll = nullptr;
    MenuRef registers = nullptr;  // menu 670 "Regs"
    SmallInt formAtOpen = 0;      // the check-form menu's marked item when the dialog opened
    // Kept between runs as a preference bit with the opposite sense: a set bit means the short
    // form.
    bool expanded = false;
    // Set as soon as the form popup reports a hit; WriteChecks swaps the check form only when this
    // is true.
    bool formChanged = false;
    // In seconds, as UTILITIES_STRINGTOSECONDS gives it; valid once Confirm has returned true.
    LongWord checkDate = 0;
    WindowPtr window() const { return GetDialogWindow(dialog); }
};
PostDialog g;

const GlobalReset kResetV11Utilities(&ResetV11Utilities);

DefaultBlock* Defaults() {
    return GLOBALVARIABLES_THEDEFAULTS ? *TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS) : nullptr;
}
MenuRef CheckFormsMenu() { return GLOBALVARIABLES_NEWP7MENUS[kCheckFormsMenuEntry]; }
// Prefers the menu in GLOBALVARIABLES_THEMENU and falls back on the other table while that slot is
// nil.
MenuRef RegistersMenu() {
    return GLOBALVARIABLES_THEMENU[kRegistersMenuSlot] ? GLOBALVARIABLES_THEMENU[kRegistersMenuSlot]
                                                       : GLOBALVARIABLES_NEWP7MENUS[kRegistersMenuEntry];
}
// A nil menu or an item below 1 gives an empty string, so a popup with nothing marked gets an
// empty title.
Str255 MenuText(MenuRef menu, SmallInt item) {
    Str255 text;
    if (menu && item >= 1) GetMenuItemText(menu, item, text);
    return text;
}
// Nil when the item has no control, which callers have to test for.
ControlHandle Control(DialogItemIndex item) {
    ControlHandle c = nullptr;
    GetDialogItemAsControl(g.dialog, item, &c);
    return c;
}
void Inval(const Rect& r) { InvalWindowRect(g.window(), &r); }

// The total-to-pay cell: the totals row below the amount-to-pay column, inset by 2.
Rect TotalToPayCell() {
    Rect r{g.rects[kTotalsRow].top, g.rects[kPayColumn].left, g.rects[kTotalsRow].bottom, g.rects[kPayColumn].right};
    InsetRect(&r, 2, 2);
    return r;
}

void SetOKEnabled() {
    // Hilite 255 makes a control inactive. OK is active while at least one entry in the whole list
    // is ticked, whether or not its row is in view.
    if (ControlHandle ok = Control(kOK)) HiliteControl(ok, V11UTILITIES_NOTHINGSELECTED() ? 255 : 0);
}
// Reads the state back from the button, so that the Return key and a click obey the same rule.
bool OKEnabled() {
    ControlHandle ok = Control(kOK);
    return ok && GetControlHilite(ok) != 255;
}

// The field node of the focused TextEdit record.
BassTextHndl CurrentNode() {
    for (BassTextHndl f = V11UTILITIES_G_V11LIABFIRSTTEXT; f; f = (**f).next)
        if ((**f).te == V11UTILITIES_G_V11LIABCURRENTTEXT) return f;
    return nullptr;
}

// Gives the focus to the field of row k (from 1) and its entry.
void FocusRow(SmallInt k) {
    BassTextHndl f = V11UTILITIES_G_V11LIABFIRSTTEXT;
    for (SmallInt i = 1; f && i < k; ++i) f = (**f).next;
    // Without a field in row k, the focus and the edited entry stay as they are.
    if (!f) return;
    V11UTILITIES_G_V11LIABCURRENTTEXT = (**f).te;
    // The entry is looked up afresh from the scroll value, so after scrolling the same row edits a
    // different entry.
    V11UTILITIES_G_ITEMNOWEDITING = V11UTILITIES_RETURNPROPERHANDLEOFFSET(g.scroll, k);
    v11utilities::FocusField((**f).te);
}

// UNSELECTCURRENTFIELD: takes over the focused field; whether the focus may move.
bool UnselectCurrentField() {
    TEHandle te = V11UTILITIES_G_V11LIABCURRENTTEXT;
    // With no field in focus there is nothing to take over, and the focus may move.
    if (!te) return true;
    V11LiabilityHndl entry = V11UTILITIES_G_ITEMNOWEDITING;
    LongInt typed = 0;
    // ReadFieldAmount has already shown the message and put the focus back, so the caller just has
    // to stop.
    if (!v11utilities::ReadFieldAmount(te, typed)) return false;
    // An unchanged amount skips this block, so tabbing through a split entry does not ask for its
    // division again.
    if (entry && typed != (**entry).amountToPay) {
        // The new amount goes into the entry before the split is handled, so the old one is kept
        // here for a division that is not completed.
        const LongInt before = (**entry).amountToPay;
        (**entry).amountToPay = typed;
        if ((**entry).split) {
            const bool divided = V11UTILITIES_HANDLEACCOUNTSPLIT(entry);
            // The field calls below draw in the current port, which has to be this dialog's after
            // the split has been handled.
            SetPortWindowPort(g.window());
            if (!divided) {
                // Nothing changes: the amount to pay and its division stay as
                // they were, and the field keeps the focus with the old amount.
                (**entry).amountToPay = before;
                v11utilities::SetFieldAmount(te, before);
                v11utilities::FocusField(te);
                Inval(TotalToPayCell());
                return false;
            }
            Rect port{};
            GetPortBounds(GetWindowPort(g.window()), &port);
            Inval(port);
        } else {
            (**entry).itemAmounts[0] = typed;
        }
    }
    // Rewrites the field from the cents, so that whatever spelling was accepted is shown in the
    // form AmountText gives.
    v11utilities::SetFieldAmount(te, entry ? (**entry).amountToPay : typed);
    Inval(TotalToPayCell());
    v11utilities::UnfocusField(te);
    // V11UTILITIES_G_ITEMNOWEDITING keeps its old value here; FocusRow sets both globals together
    // when a row gets the focus.
    V11UTILITIES_G_V11LIABCURRENTTEXT = nullptr;
    return true;
}

// FILLLIABLISTPAGE: the seven rows from the scroll position.
void FillLiabListPage() {
    // The field list has one node per row from the top, so it is walked in step with k. It may run
    // out before the seventh row.
    BassTextHndl f = V11UTILITIES_G_V11LIABFIRSTTEXT;
    for (SmallInt k = 1; k <= kLiabVisibleRows; ++k) {
        V11LiabilityHndl entry = V11UTILITIES_RETURNPROPERHANDLEOFFSET(g.scroll, k);
        ControlHandle box = Control(DialogItemIndex(kFirstPayBox + k - 1));
        if (entry) {
            if (box) SetControlValue(box, (**entry).pay ? 1 : 0);
        } else if (box) {
            // A row without an entry gets an unticked, inactive box, and its field, if there is
            // one, is emptied.
            SetControlValue(box, 0);
            HiliteControl(box, 255);
        }
        if (f) {
            TEHandle te = (**f).te;
            if (entry) {
                v11utilities::SetFieldAmount(te, (**entry).amountToPay);
            } else {
                TESetText("", 0, te);
            }
            Rect view = (**te).viewRect;
            // The view is just marked as invalid; the next update event redraws it through Draw.
            Inval(view);
            f = (**f).next;
        }
    }
}

// KILLLIABTEXTFIELDS
void KillLiabTextFields() {
    BassTextHndl f = V11UTILITIES_G_V11LIABFIRSTTEXT;
    while (f) {
        // The node is gone after DisposeField, so its link is read first.
        BassTextHndl next = (**f).next;
        basstext::DisposeField(f);
        f = next;
    }
    V11UTILITIES_G_V11LIABFIRSTTEXT = nullptr;
    // The focused record belonged to one of the disposed fields, so the event loop must not find
    // it here any more.
    V11UTILITIES_G_V11LIABCURRENTTEXT = nullptr;
}

void DrawRight(SmallInt right, SmallInt baseline, const Str255& text) {
    // StringWidth measures in the port's current font, so font, size and face must be set before
    // the call.
    MoveTo(SmallInt(right - StringWidth(text)), baseline);
    DrawString(text);
}

// Works from back to front: patterns, white columns and frames, then the dialog's items, the
// amount fields, the texts and at last the controls. Moving a fill further down would paint over
// what is drawn before it.
void Draw() {
    WindowPtr w = g.window();
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF}, red{0xDDDD, 0, 0};
    PenNormal();
    if (GLOBALVARIABLES_THEPPATS[kBackgroundPatternSlot]) {
        PenPixPat(GLOBALVARIABLES_THEPPATS[kBackgroundPatternSlot]);
        PaintRect(&g.rects[kTitleColumn]);
        PaintRect(&g.rects[kDueColumn]);
        PenNormal();
    }
    // EraseRect fills with the background color, so white is set before the columns and fields are
    // erased.
    RGBBackColor(&white);
    EraseRect(&g.rects[kPayColumn]);
    EraseRect(&g.rects[kBoxColumn]);
    for (int i = kTitleColumn; i <= kTotalsRow; ++i) FrameRect(&g.rects[i]);
    DrawDialog(g.dialog);

    for (BassTextHndl f = V11UTILITIES_G_V11LIABFIRSTTEXT; f; f = (**f).next) {
        TEHandle te = (**f).te;
        Rect view = (**te).viewRect;
        EraseRect(&view);
        TEUpdate(&view, te);
        // TEUpdate draws the text alone, so the focus frame has to be put back separately.
        if (te == V11UTILITIES_G_V11LIABCURRENTTEXT) v11utilities::FrameField(te, true);
    }

    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(normal);
    // Both totals run over the whole list, not just the visible rows, and toPay takes in the
    // ticked entries alone. They are 64 bits wide because two payments of 1,500,000,000 cents
    // already pass the 32-bit limit.
    int64_t due = 0, toPay = 0;
    for (V11LiabilityHndl h = V11UTILITIES_G_FIRSTV11LIABILITY; h; h = (**h).next) {
        due += (**h).amountDue;
        if ((**h).pay) toPay += (**h).amountToPay;
    }
    const SmallInt totalsBaseline = SmallInt(g.rects[kTotalsRow].bottom - 6);
    DrawRight(SmallInt(g.rects[kDueColumn].right - 8), totalsBaseline, v11utilities::AmountText(due));
    DrawRight(SmallInt(g.rects[kPayColumn].right - 8), totalsBaseline, v11utilities::AmountText(toPay));

    for (SmallInt k = 1; k <= kLiabVisibleRows; ++k) {
        V11LiabilityHndl h = V11UTILITIES_RETURNPROPERHANDLEOFFSET(g.scroll, k);
        if (!h) break;
        // Row 3 has its baseline at top + 16 + 2 * 22, which is top + 60. The amount fields use
        // the same spacing, so a change to one must be made to the other.
        const SmallInt baseline = SmallInt(g.rects[kTitleColumn].top + 16 + (k - 1) * kRowSpacing);
        MoveTo(SmallInt(g.rects[kTitleColumn].left + 8), baseline);
        DrawString(Str255((**h).title));
        // What is still owed is shown bold and red; zero and negative amounts stay plain.
        if ((**h).amountDue > 0) {
            TextFace(bold);
            RGBForeColor(&red);
        }
        DrawRight(SmallInt(g.rects[kDueColumn].right - 8), baseline, v11utilities::AmountText((**h).amountDue));
        // Face and color are set back in each pass, or the next row's title would come out bold
        // and red.
        TextFace(normal);
        RGBForeColor(&black);
    }
    DrawControls(w);
}

void Update() {
    WindowPtr w = g.window();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    // BeginUpdate and EndUpdate must stay paired: they clear the update region, without which the
    // same update event would keep coming.
    BeginUpdate(w);
    Draw();
    EndUpdate(w);
    SetPort(saved);
}

// Shows the long form at height h and redraws what it uncovers.
void ShowLongForm(SmallInt h) {
    SizeWindow(g.window(), kWidth, h, true);
    // Of the two form buttons one is hidden while the other shows. Refuse tells the current form
    // from this, so the pair must be switched together.
    HideDialogItem(g.dialog, kLongFormButton);
    ShowDialogItem(g.dialog, kShortFormButton);
}
void InvalLongFormArea() { Inval(Rect{kLongFormTop, 0, kLongHeight, kWidth}); }

void ShowShortForm() {
    SizeWindow(g.window(), kWidth, kShortHeight, true);
    HideDialogItem(g.dialog, kShortFormButton);
    ShowDialogItem(g.dialog, kLongFormButton);
    g.expanded = false;
}

// A refused date or check number: the message, then the long form with the item's text selected.
void Refuse(const Str255& message, DialogItemIndex item) {
    utilities::StopMessage(message);
    SetPortWindowPort(g.window());
    // Visibility of the short-form button stands for the long form, in which the refused item can
    // be seen and corrected.
    const bool wasShort = !IsControlVisible(Control(kShortFormButton));
    if (wasShort) ShowLongForm(kRefusedLongHeight);
    // Confirm has taken over the focused amount before it calls this, so no field has the focus
    // and the call returns true at once.
    if (UnselectCurrentField()) {
        if (wasShort) InvalLongFormArea();
        SelectDialogItemText(g.dialog, item, 0, 32767);
        g.expanded = true;
    }
}

// OK: the amounts, the date and the number taken over; false keeps the dialog up.
bool Confirm() {
    // The amount in focus comes first, since it may still be refused or need a division. Date and
    // number follow, and the first failure ends the check.
    if (!UnselectCurrentField()) return false;
    const Str255 dateText = utilities::DialogItemString(g.dialog, kCheckDateItem);
    LongWord date = 0;
    if (!UTILITIES_STRINGTOSECONDS(dateText, date)) {
        Refuse(Str255::fromBytes("The date \"" + std::string(dateText.bytes()) + "\" isn't in the required " +
                                 "MM/DD/YY" + " format.  Please fix it."),
               kCheckDateItem);
        return false;
    }
    LongInt number = 0;
    // The lower limit is the smallest LongInt, so that 0 or -5 is read as a number and reaches the
    // message about being higher than zero.
    if (!utilities::ReadFieldWholeNumber(utilities::DialogItemString(g.dialog, kCheckNumberItem), number,
                                         std::numeric_limits<LongInt>::min(), utilities::kLargestCheckNumber)) {
        Refuse(Str255(kNotANumberText), kCheckNumberItem);
        return false;
    }
    if (number < 1) {
        Refuse(Str255(kBadNumberText), kCheckNumberItem);
        return false;
    }
    // Stored after the last test, so a refused date or number leaves the program's check number as
    // it was.
    GLOBALVARIABLES_CHECKNUMBER = number;
    g.checkDate = date;
    return true;
}

void HandleScroll(ControlHandle control, ControlPartCode part, Point local) {
    const SmallInt before = GetControlValue(control);
    // The thumb is tracked without an action. For the arrows and page areas, the Control Manager
    // calls the action repeatedly while the mouse button is down.
    if (part == kControlIndicatorPart)
        TrackControl(control, local, nullptr);
    else
        TrackControl(control, local, NewControlActionUPP(&V11UTILITIES_LIABLISTHANDLESCROLL));
    if (GetControlValue(control) == before) return;
    // UnselectCurrentField clears the focus on success, so the row must be noted before it is
    // called.
    const SmallInt row = V11UTILITIES_RETURNTEXTINDEXTE(V11UTILITIES_G_V11LIABCURRENTTEXT);
    // The scroll value has already moved, but the typed amount still reaches the right entry,
    // because V11UTILITIES_G_ITEMNOWEDITING was set when the field got the focus.
    if (!UnselectCurrentField()) {
        // The rows stay as they were, so that titles and amounts keep matching.
        SetControlValue(control, before);
        return;
    }
    FillLiabListPage();
    // The focus stays in the same row on screen, which now belongs to another entry. Row 0 means
    // that no field had it.
    if (row > 0) FocusRow(row);
    Inval(g.rects[kTitleColumn]);
    Inval(g.rects[kDueColumn]);
}

// One key; the item it stands for, or 0.
DialogItemIndex HandleKey(EventRecord& event) {
    const uint8_t ch = uint8_t(event.message & charCodeMask);
    // While OK is inactive, Return and Enter are swallowed.
    if (ch == kReturnCharCode || ch == kEnterCharCode) return OKEnabled() ? kOK : 0;
    if (v11utilities::IsCancelKey(event)) return kCancel;
    if (TEHandle te = V11UTILITIES_G_V11LIABCURRENTTEXT) {
        if (ch == kTabCharCode) {
            // The target must be found before the current field is given up. Afterwards no node
            // would count as current, and the search would give the first field.
            BassTextHndl next = V11UTILITIES_RETURNNEXTLIABTEXT((event.modifiers & shiftKey) != 0);
            const SmallInt row = V11UTILITIES_RETURNTEXTINDEX(next);
            if (UnselectCurrentField()) FocusRow(row);
        } else if (v11utilities::IsAmountKey(ch) && (event.modifiers & cmdKey) == 0) {
            TEKey(SmallInt(ch), te);
        }
        // While an amount field has the focus, keys that are neither Tab nor part of an amount are
        // dropped here instead of reaching the dialog's text items.
        return 0;
    }
    DialogPtr which = nullptr;
    DialogItemIndex item = 0;
    if (DialogSelect(&event, &which, &item) && which == g.dialog) return item;
    return 0;
}

DialogItemIndex HandleMouse(EventRecord& event) {
    WindowPtr w = nullptr;
    const WindowPartCode part = FindWindow(event.where, &w);
    // A click outside this window is ignored, which keeps the dialog modal.
    if (w != g.window()) return 0;
    if (part == inDrag) {
        DragWindow(w, event.where, &GLOBALVARIABLES_DRAGRECT);
        SelectWindow(w);
        return 0;
    }
    if (part != inContent) return 0;
    Point local = event.where;
    // FindControl and the field rectangles work in the window's own coordinates.
    GlobalToLocal(&local);
    ControlHandle control = nullptr;
    const ControlPartCode hit = FindControl(local, w, &control);
    if (!control) {
        SmallInt row = 1;
        for (BassTextHndl f = V11UTILITIES_G_V11LIABFIRSTTEXT; f; f = (**f).next, ++row) {
            TEHandle te = (**f).te;
            if (!PtInRect(local, &(**te).viewRect)) continue;
            if (te != V11UTILITIES_G_V11LIABCURRENTTEXT) {
                // A refused amount keeps the focus, and the click on the other field is dropped.
                if (!UnselectCurrentField()) return 0;
                if (!V11UTILITIES_RETURNPROPERHANDLEOFFSET(g.scroll, row)) return 0;
                FocusRow(row);
                // Collapses the selection in the check number item, so that two selections do not
                // show at once.
                if (g.expanded) SelectDialogItemText(g.dialog, kCheckNumberItem, 0, 0);
            }
            // Comes after FocusRow, which selects the whole text, so the click decides where the
            // caret ends up.
            TEClick(local, (event.modifiers & shiftKey) != 0, te);
            return 0;
        }
    } else if (control == g.scroll) {
        // Part 0 means that no active part of the scroll bar was hit.
        if (hit != 0) HandleScroll(control, hit, local);
        return 0;
    }
    DialogPtr which = nullptr;
    DialogItemIndex item = 0;
    // DialogSelect tracks the remaining items, such as buttons, boxes and popups, and reports the
    // one that was hit.
    if (DialogSelect(&event, &which, &item) && which == g.dialog) return item;
    return 0;
}

// Sets up the dialog; false when it could not be made.
bool Open() {
    g.dialog = GetNewDialog(kPostPayrollDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!g.dialog) return false;
    WindowPtr w = g.window();
    SetPortWindowPort(w);
    SetDialogDefaultItem(g.dialog, kOK);
    // The box starts from the stored preference bit, and Close writes it back.
    if (const DefaultBlock* d = Defaults())
        utilities::SetCheckBox(g.dialog, kNoAutoChecksBox, ((d->prefFlags >> kNoAutoLiabChecksBit) & 1) != 0);
    if (!GLOBALVARIABLES_DONEFLAG) HideDialogItem(g.dialog, kDontQuitButton);
    HideDialogItem(g.dialog, kShortFormButton);

    // The register popup: menu 670 with the register names of the menu bar.
    g.registers = NewMenu(kRegsPopupMenu, Str255("Regs"));
    InsertMenu(g.registers, hierMenu);
    const Str255 currentRegister = Defaults() ? Str255(Defaults()->fileNames[kFileRegister]) : Str255();
    SmallInt marked = 0;
    if (MenuRef all = RegistersMenu()) {
        for (SmallInt i = kFirstRegisterItem; i <= CountMenuItems(all); ++i) {
            AppendMenuItemText(g.registers, Str255("x"));
            const SmallInt item = CountMenuItems(g.registers);
            const Str255 name = MenuText(all, i);
            SetMenuItemText(g.registers, item, name);
            // Case and accents are ignored in the comparison, and the first matching name alone
            // gets the mark.
            if (marked == 0 && EqualString(name, currentRegister, false, false)) {
                SetItemMark(g.registers, item, kMarkChar);
                marked = item;
            }
        }
    }
    // When no name matches, the first register is marked, so that the popup starts on a real item.
    if (marked == 0 && CountMenuItems(g.registers) > 0) {
        marked = 1;
        SetItemMark(g.registers, 1, kMarkChar);
    }
    if (ControlHandle c = Control(kRegisterPopup)) {
        SetControlPopupMenuHandle(c, g.registers);
        // An empty menu gets the range 0 to 0, which goes with marked still being 0.
        SetControlMinimum(c, CountMenuItems(g.registers) > 0 ? 1 : 0);
        SetControlMaximum(c, CountMenuItems(g.registers));
        SetControlValue(c, marked);
        SetControlTitle(c, MenuText(g.registers, marked));
    }

    // The check-form popup: the program's menu 79 with its marked form.
    MenuRef forms = CheckFormsMenu();
    // Remembered so that Close can put the mark back in this menu, which belongs to the program
    // and outlives the dialog.
    g.formAtOpen = forms ? NEWUTILS_RETURNITEMSELECTED(forms) : 0;
    if (ControlHandle c = Control(kFormPopup)) {
        SetControlPopupMenuHandle(c, forms);
        const SmallInt count = forms ? CountMenuItems(forms) : 0;
        SetControlMinimum(c, count > 0 ? 1 : 0);
        SetControlMaximum(c, count);
        SetControlValue(c, g.formAtOpen);
        SetControlTitle(c, MenuText(forms, g.formAtOpen));
    }

    Str255 number;
    NumToString(GLOBALVARIABLES_CHECKNUMBER, number);
    utilities::SetDialogItemString(g.dialog, kCheckNumberItem, number);
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 today;
    UTILITIES_DATESTRINGWRAPPER(LongWord(now), 0, today, nullptr);
    utilities::SetDialogItemString(g.dialog, kCheckDateItem, today);

    // The five items just mark places. Their rectangles must be read before HideDialogItem, which
    // moves a hidden item's rectangle out of the window.
    for (int i = kTitleColumn; i <= kTotalsRow; ++i) {
        g.rects[i] = platform::DialogItemRect(g.dialog, DialogItemIndex(kFirstPlace + i - 1));
        HideDialogItem(g.dialog, DialogItemIndex(kFirstPlace + i - 1));
    }
    for (DialogItemIndex item = 1; item <= CountDITL(g.dialog); ++item) {
        ControlHandle c = nullptr;
        // Items that are not controls give an error here and keep their style.
        if (GetDialogItemAsControl(g.dialog, item, &c) != noErr || !c) continue;
        ControlFontStyleRec style{};
        style.flags = kControlUseSizeMask | (item == kLabel ? kControlUseFaceMask : 0);
        style.size = 10;
        style.style = item == kLabel ? bold : 0;
        SetControlFontStyle(c, &style);
    }

    const SmallInt count = V11UTILITIES_COUNTVALUES();
    V11UTILITIES_SETUPLIABTEXTS(g.dialog, g.rects[kPayColumn], count);
    // With three entries, rows 4 to 7 have none, so boxes 18 to 21 are made inactive.
    for (SmallInt k = SmallInt(count + 1); k <= kLiabVisibleRows; ++k)
        if (ControlHandle box = Control(DialogItemIndex(kFirstPayBox + k - 1))) HiliteControl(box, 255);
    const Rect bar = platform::DialogItemRect(g.dialog, kScrollPlace);
    HideDialogItem(g.dialog, kScrollPlace);
    // The largest value puts the last entry in the bottom row: ten entries give 3, and row 7 then
    // shows entry 3 + 7. Up to seven entries give 0, so there is nothing to scroll.
    g.scroll = NewControl(w, &bar, Str255(), true, 0, 0, SmallInt(std::max(count - kLiabVisibleRows, 0)),
                          scrollBarProc, 0);
    // V11UTILITIES_SETUPLIABTEXTS has focused the first field, and this names the entry that goes
    // with it.
    V11UTILITIES_G_ITEMNOWEDITING = V11UTILITIES_G_FIRSTV11LIABILITY;
    V11UTILITIES_SETCHECKBOXES(g.dialog, g.scroll);
    SetOKEnabled();
    ShowWindow(w);
    SelectWindow(w);
    return true;
}

// The checks of the chosen entries, on the chosen form and register.
void WriteChecks() {
    DefaultBlock* d = Defaults();
    const bool recordOnly = utilities::CheckBoxOn(g.dialog, kRecordOnlyBox);
    // The chosen register and form hold for this run alone; the names kept here go back into the
    // defaults at the end.
    const PStr<33> keptRegister = d ? d->fileNames[kFileRegister] : PStr<33>();
    const PStr<33> keptForm = d ? d->fileNames[kFileCheckForm] : PStr<33>();
    // Recording without printing needs no form, so the template is left alone then, as it is when
    // the popup was not used.
    const bool swapForm = g.formChanged && !recordOnly && d;
    if (swapForm) {
        ControlHandle c = Control(kFormPopup);
        const Str255 chosen = MenuText(CheckFormsMenu(), c ? GetControlValue(c) : 0);
        d->fileNames[kFileCheckForm] = PStr<33>(chosen);
        ReadTemplateFile(chosen, GLOBALVARIABLES_ALTVREFS[kCheckFormsSlot]);
    }
    if (d) {
        ControlHandle c = Control(kRegisterPopup);
        const SmallInt chosen = c ? GetControlValue(c) : 0;
        if (chosen >= 1) d->fileNames[kFileRegister] = PStr<33>(MenuText(g.registers, chosen));
    }
    // go lets the checks be written, while begun notes that a print job was opened and has to be
    // closed.
    bool go = true, begun = false;
    if (!recordOnly) {
        // Refusing the print window skips the loop, but the code below still puts the register and
        // form back.
        go = CARBONSUPPORT_HANDLEPRINTWINDOW(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS);
        if (go) {
            CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS);
            begun = true;
        }
    }
    // The checks entered, named by payee and amount for the message at the end.
    std::vector<std::string> entered;
    for (V11LiabilityHndl h = V11UTILITIES_G_FIRSTV11LIABILITY; go && h; h = (**h).next) {
        const V11Liability& e = **h;
        // A ticked entry with 0 to pay gets no check and no message.
        if (!e.pay || e.amountToPay <= 0) continue;
        PassedArray10Long amounts{};
        std::copy(std::begin(e.itemAmounts), std::end(e.itemAmounts), amounts.begin());
        if (V9CHECKROUTINES_PRINTV11LIABILITYCHECK(e.paymentNumber, e.amountToPay, LongInt(g.checkDate), recordOnly,
                                                   amounts)) {
            entered.push_back("\"" + Str255(e.title).utf8() + "\" " + utilities::MoneyText(e.amountToPay).utf8());
        } else {
            // A check that was not printed or entered stops the run: it and
            // the checks after it are not entered anywhere.
            utilities::StopMessage(Str255::fromBytes(
                "The liability check for \"" + std::string(Str255(e.title).bytes()) +
                "\" could not be " + (recordOnly ? "recorded" : "printed") +
                ", so it and the checks after it were not entered."));
            go = false;
        }
    }
    // Also reached after a failed check, so that a job once begun is closed.
    if (begun) CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(GLOBALVARIABLES_G_V11LIABPRINTSETTINGS);
    // Checks entered before a failure are reported too, since they stay entered.
    if (!entered.empty()) {
        const std::string what = "The posting of " + std::to_string(entered.size()) +
                                 (entered.size() == 1 ? " liability check" : " liability checks");
        const std::string where = std::string(recordOnly ? "recorded" : "printed and recorded") +
                                  " in the check register \"" + newutils::CurrentRegisterName().utf8() + "\": ";
        // The whole message within what the alert holds: "<what> was written: <where><names>."
        const std::size_t room = utilities::kAlertTextRoom - what.size() - std::string(" was written: .").size();
        utilities::TellWritten(what, utilities::NamesWithin(where, entered, "", room));
    }
    // The name alone is not enough: the kept form's template must be read again, because the
    // chosen one was loaded over it.
    if (swapForm) {
        d->fileNames[kFileCheckForm] = keptForm;
        ReadTemplateFile(Str255(keptForm), GLOBALVARIABLES_ALTVREFS[kCheckFormsSlot]);
    }
    if (d) d->fileNames[kFileRegister] = keptRegister;
}

// The order matters: settings and checks first, while the dialog's controls and the list exist,
// then menus, fields, dialog and list.
void Close(DialogItemIndex item) {
    // The preference is stored however the dialog ended, even after Cancel.
    if (DefaultBlock* d = Defaults()) {
        const LongInt bit = LongInt(1) << kNoAutoLiabChecksBit;
        d->prefFlags = utilities::CheckBoxOn(g.dialog, kNoAutoChecksBox) ? (d->prefFlags | bit) : (d->prefFlags & ~bit);
    }
    if (item == kDontQuitButton) GLOBALVARIABLES_DONEFLAG = false;
    if (item == kOK) WriteChecks();
    if (MenuRef forms = CheckFormsMenu()) {
        // The current mark is removed first, so that the menu does not end up with two marked
        // forms.
        if (const SmallInt now = NEWUTILS_RETURNITEMSELECTED(forms)) SetItemMark(forms, now, 0);
        if (g.formAtOpen > 0) SetItemMark(forms, g.formAtOpen, checkMark);
    }
    // The popups let go of their menus before the dialog goes: the register menu is disposed of
    // just below, and the form menu stays in use elsewhere.
    if (ControlHandle c = Control(kRegisterPopup)) SetControlPopupMenuHandle(c, nullptr);
    if (ControlHandle c = Control(kFormPopup)) SetControlPopupMenuHandle(c, nullptr);
    if (g.registers) {
        // The menu has to leave the menu list before its memory is released.
        DeleteMenu(kRegsPopupMenu);
        DisposeMenu(g.registers);
    }
    KillLiabTextFields();
    DisposeDialog(g.dialog);
    V11UTILITIES_KILLVALUES();
    // A set bit stands for the short form, so it is cleared when the dialog was expanded.
    const LongInt shortBit = LongInt(1) << kPostPayrollShortBit;
    GLOBALVARIABLES_G_V10PREFFLAGS =
        g.expanded ? (GLOBALVARIABLES_G_V10PREFFLAGS & ~shortBit) : (GLOBALVARIABLES_G_V10PREFFLAGS | shortBit);
    g = PostDialog{};
}

}  // namespace

// Starts a new field list without releasing an old one, so KillLiabTextFields must have run for
// any earlier fields. At most one field per visible row is made, fewer when entries or memory run
// out.
void V11UTILITIES_SETUPLIABTEXTS(DialogRef dialog, const Rect& r, SmallInt count) {
    (void)dialog;
    V11UTILITIES_G_V11LIABFIRSTTEXT = nullptr;
    V11UTILITIES_G_V11LIABCURRENTTEXT = nullptr;
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);
    TextFace(normal);
    V11LiabilityHndl entry = V11UTILITIES_G_FIRSTV11LIABILITY;
    for (SmallInt k = 1; k <= std::min<SmallInt>(count, kLiabVisibleRows) && entry; ++k, entry = (**entry).next) {
        const SmallInt top = SmallInt(r.top + 6 + (k - 1) * kRowSpacing);
        // For row 3 the top is r.top + 6 + 44, or r.top + 50, and the field is 13 high, inset by 8
        // at both sides.
        const Rect field{top, SmallInt(r.left + 8), SmallInt(top + 13), SmallInt(r.right - 8)};
        BassTextHndl node = basstext::NewField(field, 2, 14, 0, teJustRight);
        if (!node) break;
        v11utilities::SetFieldAmount((**node).te, (**entry).amountToPay);
        basstext::AppendField(V11UTILITIES_G_V11LIABFIRSTTEXT, node);
    }
    if (V11UTILITIES_G_V11LIABFIRSTTEXT) {
        // The first field gets the focus; the caller has to set V11UTILITIES_G_ITEMNOWEDITING to
        // match.
        V11UTILITIES_G_V11LIABCURRENTTEXT = (**V11UTILITIES_G_V11LIABFIRSTTEXT).te;
        v11utilities::FocusField(V11UTILITIES_G_V11LIABCURRENTTEXT);
    }
}

void V11UTILITIES_SETCHECKBOXES(DialogRef dialog, ControlRef scrollBar) {
    for (SmallInt k = 1; k <= kLiabVisibleRows; ++k) {
        V11LiabilityHndl entry = V11UTILITIES_RETURNPROPERHANDLEOFFSET(scrollBar, k);
        // A row without an entry is shown unticked.
        utilities::SetCheckBox(dialog, DialogItemIndex(kFirstPayBox + k - 1), entry && (**entry).pay);
    }
}

// Wraps at both ends. With no field in focus it gives the first one, and a single field is its own
// neighbor.
BassTextHndl V11UTILITIES_RETURNNEXTLIABTEXT(bool backwards) {
    BassTextHndl first = V11UTILITIES_G_V11LIABFIRSTTEXT;
    BassTextHndl current = CurrentNode();
    if (!current) return first;
    if (!backwards) return (**current).next ? (**current).next : first;
    BassTextHndl previous = nullptr;
    for (BassTextHndl f = first; f; f = (**f).next) {
        if (f == current && previous) return previous;
        previous = f;
    }
    // Reached when the current field is the first: the loop has then run to the end, so previous
    // is the last field. From field 1 of 3, going backwards gives field 3.
    return previous;
}

// Rows count from 1; 0 stands for nil or a field that is not in the list.
SmallInt V11UTILITIES_RETURNTEXTINDEX(BassTextHndl field) {
    SmallInt k = 1;
    for (BassTextHndl f = V11UTILITIES_G_V11LIABFIRSTTEXT; f; f = (**f).next, ++k)
        if (f == field) return k;
    return 0;
}

SmallInt V11UTILITIES_RETURNTEXTINDEXTE(TEHandle te) {
    if (!te) return 0;
    SmallInt k = 1;
    for (BassTextHndl f = V11UTILITIES_G_V11LIABFIRSTTEXT; f; f = (**f).next, ++k)
        if ((**f).te == te) return k;
    return 0;
}

// Changes just the scroll value while the mouse is down. HandleScroll refills the rows after the
// button is released, once the focused amount has been accepted.
void V11UTILITIES_LIABLISTHANDLESCROLL(ControlRef control, SmallInt part) {
    SmallInt step = 0;
    switch (part) {
    case kControlUpButtonPart: step = -1; break;
    case kControlDownButtonPart: step = 1; break;
    case kControlPageUpPart: step = -kPageRows; break;
    case kControlPageDownPart: step = kPageRows; break;
    default: return;
    }
    const int value = GetControlValue(control);
    // The sum is made as an int and then held within the control's range: an up arrow at value 0
    // gives -1, which becomes 0.
    SetControlValue(control, SmallInt(std::clamp<int>(value + step, GetControlMinimum(control),
                                                      GetControlMaximum(control))));
}

void V11UTILITIES_HANDLEPOSTPAYROLLLIABILITIES(bool onRequest) {
    (void)onRequest;
    g.expanded = !((GLOBALVARIABLES_G_V10PREFFLAGS >> kPostPayrollShortBit) & 1);
    const bool expanded = g.expanded;
    V11UTILITIES_G_V11LIABFIRSTTEXT = nullptr;
    V11UTILITIES_G_V11LIABCURRENTTEXT = nullptr;
    V11UTILITIES_LOOKUPVALUES();
    // With no entries the message takes the place of the dialog, so no window is made.
    if (V11UTILITIES_COUNTVALUES() == 0) {
        V11UTILITIES_KILLVALUES();
        utilities::StopMessage(Str255(kNoLiabilitiesText));
        return;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // When the dialog cannot be made, the list, the state and the port are put back here, because
    // Close is not reached.
    if (!Open()) {
        V11UTILITIES_KILLVALUES();
        g = PostDialog{};
        SetPort(saved);
        return;
    }
    g.expanded = expanded;
    WindowPtr w = g.window();
    DialogItemIndex ended = 0;
    while (ended == 0) {
        EventRecord event{};
        // Blinks the caret; the wait of 15 ticks below lets this run about four times a second
        // without any events.
        if (V11UTILITIES_G_V11LIABCURRENTTEXT) TEIdle(V11UTILITIES_G_V11LIABCURRENTTEXT);
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        SetPortWindowPort(w);
        DialogItemIndex item = 0;
        switch (event.what) {
        case keyDown:
        case autoKey: item = HandleKey(event); break;
        case mouseDown: item = HandleMouse(event); break;
        case updateEvt:
            // Updates of other windows are passed on, since an unanswered update event would keep
            // coming back.
            if (EventWindow(event) == w)
                Update();
            else
                DotheUpdate(event);
            break;
        case osEvt:
            // The high byte of the message tells the kind of event, and the resume flag separates
            // coming to the front from going to the back.
            if (((event.message >> 24) & 0xFF) == suspendResumeMessage && (event.message & resumeFlag))
                CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
            break;
        default: break;
        }
        // The handlers above may leave another port current, and the item code below draws in this
        // one.
        SetPortWindowPort(w);
        if (item >= kFirstPayBox && item <= kLastPayBox) {
            // Item 17 is row 3, and its entry is found from the scroll value. A row without an
            // entry ignores the hit.
            if (V11LiabilityHndl h = V11UTILITIES_RETURNPROPERHANDLEOFFSET(g.scroll, SmallInt(item - kFirstPayBox + 1))) {
                (**h).pay = !(**h).pay;
                utilities::SetCheckBox(g.dialog, item, (**h).pay);
                // The tick changes both whether OK is available and the total to pay, so both are
                // brought up to date here.
                SetOKEnabled();
                Inval(TotalToPayCell());
            }
        } else if (item == kLongFormButton) {
            // The long form moves the focus to the check number, so the amount in focus has to be
            // accepted first.
            if (UnselectCurrentField()) {
                ShowLongForm(kLongHeight);
                InvalLongFormArea();
                SelectDialogItemText(g.dialog, kCheckNumberItem, 0, 32767);
                g.expanded = true;
            }
        } else if (item == kShortFormButton) {
            ShowShortForm();
        } else if (item == kRecordOnlyBox || item == kNoAutoChecksBox) {
            utilities::ToggleCheckBox(g.dialog, item);
        } else if (item == kCheckNumberItem || item == kCheckDateItem) {
            // While an amount field has the focus, keys do not reach the dialog's items. The field
            // must give it up before the number or date can be typed in.
            if (V11UTILITIES_G_V11LIABCURRENTTEXT && UnselectCurrentField())
                SelectDialogItemText(g.dialog, item, 0, 32767);
        } else if (item == kFormPopup) {
            g.formChanged = true;
        } else if (item == kOK) {
            // When Confirm returns false, ended stays 0 and the dialog goes on.
            if (OKEnabled() && Confirm()) ended = kOK;
        } else if (item == kCancel || item == kDontQuitButton) {
            ended = item;
        }
    }
    Close(ended);
    SetPort(saved);
}

void ResetV11Utilities() {
    // Forgets the dialog as well as the list, so the next run starts from the default state.
    g = PostDialog{};
    V11UTILITIES_G_V11LIABFIRSTTEXT = nullptr;
    V11UTILITIES_G_V11LIABCURRENTTEXT = nullptr;
    // Handles held by the list are forgotten, not released (see GLOBALVARIABLES_RESETALL).
    V11UTILITIES_G_FIRSTV11LIABILITY = nullptr;
    V11UTILITIES_G_ITEMNOWEDITING = nullptr;
}

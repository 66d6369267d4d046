// The date-and-list prompt of the older K7 posting (dialog 526).
#include "links/BrovikDateDialog.h"

#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EZEntryEditor.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "ui/Utilities.h"

namespace {

// Prompts for a check date, an optional separate posting date and an employee list, and returns
// them through reference parameters. The lists menu is built first, then the dialog is created,
// given today's date twice and set to the current list. A loop toggles the check boxes and leaves
// only on cancel or when the needed dates can be read. The menu belongs to this code, so both ways
// out take it from the menu list and dispose of it.
constexpr SmallInt kListsPopupMenu = 526;
constexpr const char* kBadDate = "Incorrect date format!  Please use the format MM/DD/YY";

ControlHandle ItemControl(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(dialog, item, &c) != noErr) return nullptr;
    return c;
}

// The frame of item 11 and the ring around the default button (item 3).
void DrawFrames(DialogPtr dialog, DialogItemIndex) {
    const Rect frame = platform::DialogItemRect(dialog, kBrovikDateFrame);
    FrameRect(&frame);
    Rect ring = platform::DialogItemRect(dialog, kBrovikDateOK);
    // Four pixels outside the button with a pen three thick leaves a gap of one pixel, since
    // QuickDraw draws a frame inside its rectangle.
    InsetRect(&ring, -4, -4);
    PenState pen;
    // The pen belongs to the port and is shared with other drawing in the dialog, so its thickness
    // is put back afterwards.
    GetPenState(&pen);
    PenSize(3, 3);
    FrameRoundRect(&ring, 16, 16);
    SetPenState(&pen);
}

// Menu 526 holding the employee lists in the order of the employee-lists
// menu (a copy, so that the program's menu keeps its check mark); filled
// before the dialog is made so that its pop-up control counts the items.
MenuRef FillListsMenu() {
    MenuRef menu = GetMenu(kListsPopupMenu);
    // A null menu is carried through: ChooseCurrentList then does nothing and ChosenList gives an
    // empty name.
    if (!menu) return nullptr;
    while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, 1);
    for (const Str255& name : EZListNames(true)) {
        // AppendMenu treats some characters as commands, so a fixed text is added first and the
        // real name is set afterwards, unchanged.
        AppendMenu(menu, Str255("Deruvud"));
        SetMenuItemText(menu, CountMenuItems(menu), name);
    }
    InsertMenu(menu, hierMenu);
    return menu;
}

// The current employee list (case and diacritics ignored), else the first.
void ChooseCurrentList(DialogPtr dialog, MenuRef menu) {
    ControlHandle c = ItemControl(dialog, kBrovikDateListPopup);
    if (!menu || !c) return;
    const Str255 current = GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileEmployeeList]) : Str255();
    SmallInt chosen = 1;
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        // "weekly staff" therefore finds "Weekly Staff". The first match wins, and with no match
        // the choice stays at item 1.
        if (EqualString(text, current, false, false)) {
            chosen = i;
            break;
        }
    }
    SetControlPopupMenuHandle(c, menu);
    SetControlMinimum(c, 1);
    // The range must be set before the value, because a control limits its value to its range:
    // choosing item 3 while the maximum is still 1 would select item 1.
    SetControlMaximum(c, CountMenuItems(menu));
    SetControlValue(c, chosen);
}

Str255 ChosenList(DialogPtr dialog, MenuRef menu) {
    Str255 text;
    ControlHandle c = ItemControl(dialog, kBrovikDateListPopup);
    if (menu && c && GetControlValue(c) >= 1 && GetControlValue(c) <= CountMenuItems(menu))
        GetMenuItemText(menu, GetControlValue(c), text);
    return text;
}

// The date of a field; false (after the message) when it is no date.
bool FieldDate(DialogPtr dialog, DialogItemIndex item, LongWord& seconds) {
    // On failure the caller's seconds stay untouched and the message has already been shown, so
    // the caller only has to keep the dialog open.
    DateTimeRec d{};
    if (!UTILITIES_MYSTRINGTODATE(utilities::DialogItemString(dialog, item), d)) {
        utilities::StopMessage(Str255(kBadDate));
        return false;
    }
    unsigned long s = 0;
    DateToSeconds(&d, &s);
    seconds = LongWord(s);
    return true;
}

}  // namespace

// On entry, option tells whether the option box is shown; on return it holds the box's state, even
// after a cancel. The dates and the list name are written only when the result is true. If the
// dialog cannot be created, all four stay as they were.
bool BROVIKLINK_GETBROVIKDATEANDLIST(LongWord& checkDate, LongWord& postDate, Str255& listName, bool& option) {
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    MenuRef lists = FillListsMenu();
    DialogPtr dialog = GetNewDialog(kBrovikDateDialog, nullptr, WindowPtr(-1));
    if (!dialog) {
        if (lists) {
            DeleteMenu(kListsPopupMenu);
            DisposeMenu(lists);
        }
        return false;
    }
    SetPortWindowPort(GetDialogWindow(dialog));
    SetDialogDefaultItem(dialog, kBrovikDateOK);
    for (DialogItemIndex item = 3; item <= CountDITL(dialog); ++item) {
        if (item == kBrovikDateListPopup || item == kBrovikDateCheckDate || item == kBrovikDatePostDate) continue;
        if (ControlHandle c = ItemControl(dialog, item)) {
            ControlFontStyleRec style{};
            // The flag limits the change to the size, so the other zeroed fields of the record are
            // not applied.
            style.flags = kControlUseSizeMask;
            style.size = 10;
            SetControlFontStyle(c, &style);
        }
    }
    // The outline and the frame are drawn by the user item of the outline.
    {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect box{};
        GetDialogItem(dialog, kBrovikDateOutline, &type, &h, &box);
        // The rectangle just read is passed back so the item keeps its place, and itemDisable
        // keeps clicks on it from being reported as hits.
        SetDialogItem(dialog, kBrovikDateOutline, userItem | itemDisable, UserItemHandle(NewUserItemUPP(&DrawFrames)),
                      &box);
    }
    HideDialogItem(dialog, kBrovikDateFrame);
    if (!option) HideDialogItem(dialog, kBrovikDateOption);
    ChooseCurrentList(dialog, lists);

    unsigned long now = 0;
    GetDateTime(&now);
    const Str255 today = utilities::ShortDateText(LongWord(now));
    utilities::SetDialogItemString(dialog, kBrovikDateCheckDate, today);
    utilities::SetDialogItemString(dialog, kBrovikDatePostDate, today);
    // Selects the whole text, so typing replaces today's date.
    SelectDialogItemText(dialog, kBrovikDateCheckDate, 0, 32767);
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));

    bool accepted = false;
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == kBrovikDateCancel) break;
        // A click on the label works like a click on the box itself.
        if (item == kBrovikDatePostOther || item == kBrovikDatePostLabel) {
            utilities::SetCheckBox(dialog, kBrovikDatePostOther, !utilities::CheckBoxOn(dialog, kBrovikDatePostOther));
        } else if (item == kBrovikDateOption) {
            utilities::SetCheckBox(dialog, kBrovikDateOption, !utilities::CheckBoxOn(dialog, kBrovikDateOption));
        } else if (item == kBrovikDateOK) {
            LongWord check = 0, post = 0;
            // Both dates are read, so two messages may follow each other.
            bool good = FieldDate(dialog, kBrovikDateCheckDate, check);
            // FieldDate stands before good in the condition, because the other order would skip
            // reading the posting date once the check date had failed. With the box off, the
            // posting date field is not read and the check date serves for both.
            if (utilities::CheckBoxOn(dialog, kBrovikDatePostOther))
                good = FieldDate(dialog, kBrovikDatePostDate, post) && good;
            else
                post = check;
            if (!good) continue;
            checkDate = check;
            postDate = post;
            listName = ChosenList(dialog, lists);
            accepted = true;
            break;
        }
    }
    option = utilities::CheckBoxOn(dialog, kBrovikDateOption);
    // The control lets go of the menu before it is disposed of with the dialog, because the menu
    // is released separately below and must still be valid then.
    if (ControlHandle c = ItemControl(dialog, kBrovikDateListPopup)) SetControlPopupMenuHandle(c, nullptr);
    DisposeDialog(dialog);
    if (lists) {
        DeleteMenu(kListsPopupMenu);
        DisposeMenu(lists);
    }
    if (savedPort) SetPort(savedPort);
    return accepted;
}

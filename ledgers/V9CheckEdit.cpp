/*
 * Asks in a modal dialog which check form to print on, and in a second variant also for the
 * check's number and date. Both copy the check-form menu into a FormChoice, attach the copy to the
 * popup, wait for OK or Cancel and read the chosen name before the dialog is disposed of. The
 * FormChoice is declared before the dialog is made, so its menu outlives the popup that uses it.
 * An empty string means that no form was chosen.
 */
#include "ledgers/V9CheckEdit.h"

#include <functional>

#include "app/GlobalVariables.h"
#include "app/MainMenus.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "ui/Utilities.h"

namespace {

constexpr const char* kNoFormToPrint = "You can't print until you have created a checkform!";
constexpr const char* kNoFormToReprint = "You can't reprint until you have created a checkform!";
constexpr const char* kRecordTitle = "Record Check Options";
constexpr const char* kRecordButton = "Record";
constexpr const char* kRecordPrompt = "Check the number and date of the check to record.";
constexpr DialogItemIndex kPromptText = 9;

// The check forms to choose from: a copy of menu 79 as menu 3507, inserted as
// a pop-up menu for the time of the dialog.
class FormChoice {
public:
    FormChoice() {
        MenuRef forms = GetMenuHandle(kCheckFormMenu);
        // GetMenuHandle finds only menus in the menu list, so a menu held just in the global table
        // is inserted first. It stays inserted; the destructor removes only the copy.
        if (!forms && GLOBALVARIABLES_NEWP7MENUS[kCheckFormSlot]) {
            InsertMenu(GLOBALVARIABLES_NEWP7MENUS[kCheckFormSlot], -1);
            forms = GLOBALVARIABLES_NEWP7MENUS[kCheckFormSlot];
        }
        menu_ = NewMenu(kCheckFormChoiceMenu, Str255());
        if (!menu_) return;
        InsertMenu(menu_, -1);
        // With no source menu the copy stays empty, and count() of 0 is how callers learn that
        // there are no forms.
        const SmallInt count = forms ? CountMenuItems(forms) : 0;
        for (SmallInt item = 1; item <= count; ++item) {
            // Appended as a placeholder and then named, so that no character of
            // a file name is read as a menu metacharacter.
            Str255 text;
            GetMenuItemText(forms, item, text);
            AppendMenu(menu_, Str255("Deruvud"));
            // The item just appended is the last one, so the menu's count is its number.
            SetMenuItemText(menu_, CountMenuItems(menu_), text);
        }
    }
    ~FormChoice() {
        if (!menu_) return;
        // The menu leaves the menu list before it is disposed of, so the list never holds a dead
        // handle.
        DeleteMenu(kCheckFormChoiceMenu);
        DisposeMenu(menu_);
    }
    // A copied object would dispose of the same menu twice.
    FormChoice(const FormChoice&) = delete;
    FormChoice& operator=(const FormChoice&) = delete;

    MenuRef menu() const { return menu_; }
    SmallInt count() const { return menu_ ? CountMenuItems(menu_) : 0; }
    // The last item named "Liability Check - Top", else item 1.
    SmallInt liabilityDefault() const {
        // Later matches replace earlier ones: with the name at items 2 and 3 the result is 3, and
        // with no match it stays 1.
        SmallInt chosen = 1;
        for (SmallInt item = 1; item <= count(); ++item)
            if (text(item) == Str255(kLiabilityCheckForm)) chosen = item;
        return chosen;
    }
    Str255 text(SmallInt item) const {
        Str255 t;
        if (menu_) GetMenuItemText(menu_, item, t);
        return t;
    }

private:
    MenuRef menu_ = nullptr;
};

void TellNoForm(bool reprint) { utilities::StopMessage(Str255(reprint ? kNoFormToReprint : kNoFormToPrint)); }

// Item 4 shows the copied menu with the default item chosen (and checked).
ControlHandle SetUpPopup(DialogPtr d, const FormChoice& forms, SmallInt chosen) {
    if (forms.count() > 0) CheckMenuItem(forms.menu(), chosen, true);
    ControlHandle popup = UTILITIES_GETCHANDLE(d, kCheckFormPopup);
    if (!popup) return nullptr;
    SetControlPopupMenuHandle(popup, forms.menu());
    // The maximum is set before the value because a control limits its value to its range; item 4
    // could not be chosen while the maximum was lower.
    SetControlMaximum(popup, forms.count());
    SetControlValue(popup, chosen);
    SetControlTitle(popup, forms.text(chosen));
    return popup;
}

// The popup's value is the item number in the copied menu. Without a popup the name is empty,
// which callers cannot tell from Cancel.
Str255 ChosenForm(ControlHandle popup, const FormChoice& forms) {
    return popup ? forms.text(GetControlValue(popup)) : Str255();
}

void ShowWithArrow(DialogPtr d) {
    ShowWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);
    Cursor arrow{};
    SetCursor(GetQDGlobalsArrow(&arrow));
}

// Runs the dialog until OK or Cancel; true for OK.
// OK (when accept, if given, takes what was typed) or Cancel.
bool Confirmed(DialogPtr d, const std::function<bool()>& accept = nullptr) {
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(d);
        // An OK that accept turns down matches neither test, so the loop goes round and the dialog
        // stays open.
        if (item == kCheckFormOK && (!accept || accept())) return true;
        if (item == kCheckFormCancel) return false;
    }
}

}  // namespace

Str255 ReturnOptionalTempFile(bool reprint) {
    FormChoice forms;
    if (forms.count() == 0) {
        TellNoForm(reprint);
        return Str255();
    }
    // Fills the ^0 placeholder in the dialog's text with "re" or nothing.
    ParamText(Str255(reprint ? "re" : ""), Str255(), Str255(), Str255());
    DialogPtr d = GetNewDialog(kCheckFormDialog, nullptr, kFirstWindowOfClass);
    if (!d) return Str255();
    SetDialogDefaultItem(d, kCheckFormOK);
    ControlHandle popup = SetUpPopup(d, forms, 1);
    ShowWithArrow(d);
    // The popup belongs to the dialog, so its value has to be read before DisposeDialog.
    const Str255 result = Confirmed(d) ? ChosenForm(popup, forms) : Str255();
    DisposeDialog(d);
    return result;
}

Str255 V9CHECKEDIT_RETURNOPTIONALTEMPFILEWITHCHECKNUM(bool reprint, LongInt& checkNumber, LongWord& checkDate,
                                                      bool /*flag*/, bool recordOnly) {
    FormChoice forms;
    // Recording needs no form: the popup is hidden and the result is a fixed string, so an empty
    // menu is no obstacle.
    if (forms.count() == 0 && !recordOnly) {
        TellNoForm(reprint);
        return Str255();
    }
    ParamText(Str255(reprint ? "re" : ""), Str255(), Str255(), Str255());
    DialogPtr d = GetNewDialog(kCheckFormAndNumberDialog, nullptr, kFirstWindowOfClass);
    if (!d) return Str255();
    SetDialogDefaultItem(d, kCheckFormOK);
    if (recordOnly) {
        SetWTitle(GetDialogWindow(d), Str255(kRecordTitle));
        if (ControlHandle ok = UTILITIES_GETCHANDLE(d, kCheckFormOK)) SetControlTitle(ok, Str255(kRecordButton));
        HideDialogItem(d, kCheckFormLabel);
        HideDialogItem(d, kCheckFormPopup);
        utilities::SetDialogItemString(d, kPromptText, Str255(kRecordPrompt));
    }
    Str255 number;
    NumToString(checkNumber, number);
    utilities::SetDialogItemString(d, kCheckNumberText, number);
    // The date proposed is today's; the value passed in checkDate is not read.
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 today;
    UTILITIES_DATESTRINGWRAPPER(LongWord(now), shortDate, today, nullptr);
    utilities::SetDialogItemString(d, kCheckDateText, today);
    ControlHandle popup = SetUpPopup(d, forms, forms.liabilityDefault());
    // Selects the whole number, so typing replaces it.
    SelectDialogItemText(d, kCheckNumberText, 0, 32767);
    ShowWithArrow(d);

    Str255 result;
    // The number and the date are taken only when both are read; a text that
    // is neither is named and selected, and the dialog stays.
    LongInt typed = 0;
    LongWord seconds = 0;
    // The date is looked at only once the number has passed, so one OK reports at most one of the
    // two. Both go into locals first.
    const auto accept = [&] {
        return utilities::TakeWholeNumberItem(d, kCheckNumberText, "check number", 1, utilities::kLargestCheckNumber, typed) &&
               utilities::TakeDateItem(d, kCheckDateText, "check date", seconds);
    };
    if (Confirmed(d, accept)) {
        result = recordOnly ? Str255(kRecordOnlyConfirmed) : ChosenForm(popup, forms);
        // The caller's variables are written only here, after OK with both texts accepted; Cancel
        // leaves them as they were.
        checkNumber = typed;
        checkDate = seconds;
    }
    DisposeDialog(d);
    return result;
}

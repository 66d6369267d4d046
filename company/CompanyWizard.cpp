#include "company/CompanyWizard.h"

#include "app/GlobalVariables.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacText.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {


enum : DialogItemIndex { kOKItem = 1, kCancelItem = 2, kPromptItem = 3, kTitleItem = 4 };

// What the title dialog takes before the standard handling (which maps
// Return and Enter to OK, Escape and Command-period to Cancel): Command-W
// cancels too, and updates of the windows underneath are drawn.
bool TitleDialogFilter(DialogPtr dialog, EventRecord* event, DialogItemIndex* itemHit) {
    if (event->what == keyDown || event->what == autoKey) {
        const char c = char(event->message & charCodeMask);
        if ((event->modifiers & cmdKey) && (c == 'w' || c == 'W')) {
            *itemHit = kCancelItem;
            return true;
        }
    } else if (event->what == updateEvt && EventWindow(*event) != dialog) {
        DotheUpdate(*event);
    }
    return false;
}

using utilities::StopMessage;
Handle ItemHandle(DialogPtr dialog, DialogItemIndex item) { return utilities::DialogItemHandle(dialog, item); }

}  // namespace

bool COMPANYWIZARD_EDITCIGROUP(Str255& title, const Str255& prompt, const Str255& emptyMessage, SmallInt maxLength) {
    DialogPtr dialog = GetNewDialog(kTitleDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kOKItem);
    SetDialogCancelItem(dialog, kCancelItem);
    dialog->useParamText = false;  // the prompt is shown as it stands
    SetDialogItemText(ItemHandle(dialog, kPromptItem), prompt);
    SetDialogItemText(ItemHandle(dialog, kTitleItem), title);
    SelectDialogItemText(dialog, kTitleItem, 0, 32767);

    bool accepted = false;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(TitleDialogFilter, &item);
        if (item == kCancelItem) break;
        if (item != kOKItem) continue;
        Str255 typed;
        GetDialogItemText(ItemHandle(dialog, kTitleItem), typed);
        if (typed.empty()) {
            StopMessage(emptyMessage);
            continue;
        }
        if (LongInt(typed.size()) > maxLength) {
            Str255 excess;
            NumToString(long(typed.size()) - maxLength, excess);
            StopMessage(Str255("Your title is ") + excess + " characters too long.  Please shorten it.");
            SelectDialogItemText(dialog, kTitleItem, 0, 32767);
            continue;
        }
        title = typed;
        GLOBALVARIABLES_G_CHANGEDDEPTGROUP = true;
        accepted = true;
        break;
    }
    DisposeDialog(dialog);
    return accepted;
}

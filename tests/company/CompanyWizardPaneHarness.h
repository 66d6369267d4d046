// A small stand-in for the new-company wizard's window and event step, so
// that one pane can be driven by the scripted user on its own: the wizard
// dialog (15100 when the resource file has it, else its base items made in
// code), the pane's item list appended after item 14, and a loop that hands
// page items to the pane's handler until Next, Cancel or Back is clicked.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "company/CompanyWizard.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"

namespace wizardpane {

using Opener = void (*)(SmallInt mode);
using Handler = void (*)(EventRecord* event, DialogItemIndex item);

inline DialogPtr OpenWizardWindow() {
    DialogPtr dialog = GetNewDialog(kWizardDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) {
        std::vector<platform::DITLItemSpec> base = {
            {DialogItemType(ctrlItem + btnCtrl), Rect{420, 530, 440, 610}, "Next", 0},
            {DialogItemType(ctrlItem + btnCtrl), Rect{420, 440, 440, 520}, "Cancel", 0},
            {DialogItemType(ctrlItem + btnCtrl), Rect{420, 350, 440, 430}, "Back", 0},
        };
        for (int k = 4; k <= kWizardSeparatorItem; ++k)
            base.push_back({DialogItemType(userItem + itemDisable), Rect{0, 0, 1, 1}, "", 0});
        const std::string bytes = platform::EncodeDITL(base);
        Handle items = NewHandle(Size(bytes.size()));
        std::memcpy(*items, bytes.data(), bytes.size());
        Rect bounds{40, 40, 500, 660};
        dialog = NewDialog(nullptr, &bounds, Str255("Payroll Setup Utility"), true, movableDBoxProc,
                           kFirstWindowOfClass, false, 0, items);
        DisposeHandle(items);
    }
    if (dialog) {
        ShowWindow(GetDialogWindow(dialog));
        SelectWindow(GetDialogWindow(dialog));
    }
    COMPANYWIZARD_WIZARDDIALOG = dialog;
    return dialog;
}

inline void CloseWizardWindow() {
    if (COMPANYWIZARD_WIZARDDIALOG) DisposeDialog(COMPANYWIZARD_WIZARDDIALOG);
    COMPANYWIZARD_WIZARDDIALOG = nullptr;
}

// Replaces the page items by those of pane and builds them (the opener with 1).
inline void ShowPane(SmallInt pane, Opener opener) {
    DialogPtr dialog = COMPANYWIZARD_WIZARDDIALOG;
    const DialogItemIndex count = CountDITL(dialog);
    if (count > kWizardSeparatorItem) ShortenDITL(dialog, SmallInt(count - kWizardSeparatorItem));
    Handle items = GetResource(FourCC("DITL"), SmallInt(kWizardDialog + pane));
    ASSERT_NE(items, nullptr) << "no item list " << kWizardDialog + pane;
    AppendDITL(dialog, items, overlayDITL);
    COMPANYWIZARD_CURRENTPANE = pane;
    opener(1);
}

// Stores the pane (the opener with 0) and removes its items.
inline void LeavePane(Opener opener) {
    opener(0);
    DialogPtr dialog = COMPANYWIZARD_WIZARDDIALOG;
    const DialogItemIndex count = CountDITL(dialog);
    if (count > kWizardSeparatorItem) ShortenDITL(dialog, SmallInt(count - kWizardSeparatorItem));
}

// Takes events until Next (1), Cancel (2) or Back (3) is clicked, and returns
// it; page items go to handler, a click in the employee list's rectangle as
// item 28. A script that runs out ends the loop with its exception.
inline DialogItemIndex RunPane(Handler handler) {
    DialogPtr dialog = COMPANYWIZARD_WIZARDDIALOG;
    WindowPtr window = GetDialogWindow(dialog);
    for (;;) {
        EventRecord event{};
        if (!WaitNextEvent(everyEvent, &event, 15, nullptr)) continue;
        if (event.what == updateEvt) {
            BeginUpdate(EventWindow(event));
            if (EventWindow(event) == window) DrawDialog(dialog);
            EndUpdate(EventWindow(event));
            continue;
        }
        if (event.what == mouseDown && COMPANYWIZARD_CURRENTPANE == kPaneEmployees) {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPortWindowPort(window);
            Point local = event.where;
            GlobalToLocal(&local);
            SetPort(saved);
            if (PtInRect(local, &COMPANYWIZARD_WIZARDLISTRECT)) {
                handler(&event, 28);
                continue;
            }
        }
        DialogPtr hit = nullptr;
        DialogItemIndex item = 0;
        if (!IsDialogEvent(&event) || !DialogSelect(&event, &hit, &item) || hit != dialog) continue;
        if (item >= kWizardNextItem && item <= kWizardBackItem) return item;
        if (item > kWizardSeparatorItem) handler(&event, item);
    }
}

}  // namespace wizardpane

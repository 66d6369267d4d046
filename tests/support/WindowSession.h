// Sessions of the scripted user with a window that runs its own loop: steps
// that run one after another, each when the program next waits for input
// (so each can look at the window as the step before left it), and points of
// the front window on the screen.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"

namespace testsupport {

using Step = std::function<void()>;

// Queues the steps from i on, each run when the one before it has run.
inline void QueueSteps(std::shared_ptr<std::vector<Step>> steps, std::size_t i) {
    if (i < steps->size())
        platform::ScriptedUser::Get().then([steps, i] {
            (*steps)[i]();
            QueueSteps(steps, i + 1);
        });
}

// Runs open(), which opens a window of the dialog; the steps run in turn
// while it is up.
inline void RunWindowSession(SmallInt dialog, std::vector<Step> steps, const std::function<void()>& open) {
    platform::ScriptedUser::Get().waitDialog(dialog);
    QueueSteps(std::make_shared<std::vector<Step>>(std::move(steps)), 0);
    open();
}

inline WindowPtr FrontWindow() { return platform::ScriptedUser::Get().frontWindow(); }

// A point of the front window on the screen.
inline Point GlobalPoint(Point local) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(FrontWindow());
    LocalToGlobal(&local);
    SetPort(saved);
    return local;
}

// A point on an icon button's label.
inline Point IconLabelPoint(SmallInt command) {
    const Rect r = MYICONUTILS_GETICONLOCATION(command);
    return GlobalPoint(Point{SmallInt(r.bottom + 5), SmallInt((r.left + r.right) / 2)});
}

// The middle of an icon button's picture (inside the outline of a page or a ring).
inline Point IconPicturePoint(SmallInt command) {
    const Rect r = MYICONUTILS_GETICONLOCATION(command);
    return GlobalPoint(Point{SmallInt((r.top + r.bottom) / 2), SmallInt((r.left + r.right) / 2)});
}

// Clicks row r (from 0) of the list box that is item `item` of the front dialog.
inline void ClickListRow(DialogItemIndex item, SmallInt r) {
    ListHandle l = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(FrontWindow()), item);
    if (!l) return;
    platform::ScriptedUser::Get().clickItemAt(item, Point{SmallInt(l->cellSize.v * r + l->cellSize.v / 2), 20});
}

// The first text of the last alert shown, and those of the alerts shown since `from`.
inline std::string LastAlertText() {
    const auto& shown = platform::ShownAlerts();
    return shown.empty() || shown.back().texts.empty() ? std::string() : shown.back().texts[0];
}
inline std::vector<std::string> AlertTextsSince(std::size_t from) {
    std::vector<std::string> out;
    const auto& shown = platform::ShownAlerts();
    for (std::size_t i = from; i < shown.size(); ++i) out.push_back(shown[i].texts.empty() ? "" : shown[i].texts[0]);
    return out;
}

}  // namespace testsupport

// The Pay History tab as a person uses it in a whole run of the program with
// the sample company: the check pop-up lists an employee's posted checks by
// date (a dimmed "None" and every icon off without checks), the employee
// list switches the tab to another employee's last check, the pop-up asks
// before edits are lost (Cancel keeps the edited check), choosing the check
// already shown does nothing, and revert brings the stored check back.
#include <gtest/gtest.h>

#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/app/ProgramRunFixture.h"
#include "ui/MyIconUtils.h"

namespace {

using namespace programrun;
namespace spu = setprintunit;

constexpr const char* kWithChecks = "Carter, James";
constexpr const char* kWithout = "Lopez, Maria";
constexpr SmallInt kPopup = 18;
constexpr SmallInt kRevertMenuItem = 13;

std::string ScreensFolder() { return testsupport::ScreensFolder("pay-history"); }

YTDRecord Row(SmallInt item, SmallInt kind, LongInt amount, LongInt hours) {
    YTDRecord r{};
    r.item = item;
    r.kind = kind;
    r.amount = amount;
    r.hours = hours;
    return r;
}

std::vector<std::string> PopupTexts() {
    std::vector<std::string> texts;
    MenuRef periods = TheTabData().menus[0];
    for (SmallInt k = 1; k <= CountMenuItems(periods); ++k) {
        Str255 text;
        GetMenuItemText(periods, k, text);
        texts.push_back(text.utf8());
    }
    return texts;
}

bool IconOn(SmallInt command) {
    CustomIconHndl icon = myiconutils::FindIcon(command);
    return icon && (**icon).enabled;
}

// The icons 1600-1607 that are on.
std::vector<SmallInt> IconsOn() {
    std::vector<SmallInt> on;
    for (SmallInt id = 1600; id <= 1607; ++id)
        if (IconOn(id)) on.push_back(id);
    return on;
}

LongInt FirstLineAmount() { return GLOBALVARIABLES_FIRSTYTD ? LongInt((**GLOBALVARIABLES_FIRSTYTD).rec.amount) : -1; }

class PayHistoryTab : public ProgramRun {
protected:
    using Step = std::function<void()>;
    const LongWord first_ = LongWord(platform::MacSeconds(2026, 11, 27));
    const LongWord second_ = LongWord(platform::MacSeconds(2026, 12, 11));

    // Plays the steps one after the other: each may give the person more to
    // do, which is done before the next step runs.
    void Play(std::vector<Step> steps) { next(std::make_shared<std::vector<Step>>(std::move(steps)), 0); }
    void next(std::shared_ptr<std::vector<Step>> steps, std::size_t i) {
        if (i < steps->size())
            user.then([this, steps, i] {
                (*steps)[i]();
                next(steps, i + 1);
            });
    }

    int extraDeductions_ = 0;  // more deduction lines on each check

    // Two posted checks of the employee with checks, two weeks apart.
    void PostTwoChecks() {
        for (LongWord date : {first_, second_}) {
            std::vector<YTDRecord> rows = {Row(1, ytdGeneral, date == first_ ? 200000 : 210000, 80000),
                                           Row(0, ytdDeduction, 15000, 0)};
            for (int k = 0; k < extraDeductions_; ++k) rows.push_back(Row(0, ytdDeduction, 1111, 0));
            YTDIndexRec index{};
            index.postingDate = date;
            index.otherDate = date;
            index.checkNumber = date == first_ ? 1001 : 1002;
            SmallInt id = 0;
            ASSERT_EQ(spu::AppendPostedCheck(Str255(kWithChecks), GLOBALVARIABLES_ALTVREFS[1], rows, index, id), noErr);
        }
    }
    // The steps from the open company to the Pay History tab of the employee with checks.
    std::vector<Step> OpenPayHistory() {
        return {[this] {
                    PostTwoChecks();
                    clickRow(RowOf(kWithChecks));
                },
                [this] {
                    MYICONUTILS_ENABLEICON(1003);
                    user.clickAt(GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(1003)));
                },
                [] { ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModePayHistory); }};
    }
    // The check on screen edited as the pay-run screen's field editing does it.
    static void EditShownCheck() {
        ASSERT_NE(GLOBALVARIABLES_FIRSTYTD, nullptr);
        (**GLOBALVARIABLES_FIRSTYTD).rec.amount = (**GLOBALVARIABLES_FIRSTYTD).rec.amount + 500;
        PROCESSPAYROLL_DIRTYPROCESS();
    }
    void Quit() { user.menu(kFileMenu, kQuitItem); }
    // A click on the label of an icon button of the main window.
    void clickIcon(SmallInt command) {
        const Rect icon = MYICONUTILS_GETICONLOCATION(command);
        user.clickAt(GlobalOf(EZWindow(), Point{SmallInt(icon.bottom + 7), SmallInt((icon.left + icon.right) / 2)}));
    }
    void Run(std::vector<Step> steps) {
        FirstStart();
        std::vector<Step> all = OpenPayHistory();
        all.insert(all.end(), steps.begin(), steps.end());
        all.push_back([this] { Quit(); });
        Play(std::move(all));
        runToEnd();
    }
};

// The checks by date with the latest shown; an employee without checks gets
// a dimmed "None", no lines and every icon off; back again, the latest check.
TEST_F(PayHistoryTab, PopupListsTheChecksAndTheEmployeeListSwitchesTheTab) {
    const std::vector<SmallInt> shownIcons = {1600, 1601, 1602, 1603, 1605, 1606};
    Run({[&] {
             EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"11/27/26", "12/11/26"}));
             EXPECT_EQ(EZControlValue(kPopup), 2);
             EXPECT_TRUE(IsControlActive(EZControl(kPopup)));
             EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE2, second_);
             EXPECT_EQ(FirstLineAmount(), 210000);
             EXPECT_EQ(IconsOn(), shownIcons);
             EXPECT_EQ(platform::WriteScreenPNG(ScreensFolder() + "/tab-with-check.png"), noErr);
             clickIcon(1602);
             user.waitDialog(680);
         },
         [this] {
             EXPECT_EQ(user.frontTitle(), "Add Pay Item");
             EXPECT_EQ(platform::WriteScreenPNG(ScreensFolder() + "/add-pay-item.png"), noErr);
             user.clickItem(4);
         },
         [this] {
             EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY) << "nothing was added";
             clickRow(RowOf(kWithout));
         },
         [] {
             Cell selected{0, 0};
             ASSERT_TRUE(LGetSelect(true, &selected, GLOBALVARIABLES_EZEMPLIST));
             EXPECT_EQ(selected.v, RowOf(kWithout));
             EXPECT_EQ(platform::DialogItemTextUtf8(EZDialog(), 20), kWithout);
             EXPECT_EQ(PopupTexts(), std::vector<std::string>{"None"});
             EXPECT_FALSE(IsMenuItemEnabled(TheTabData().menus[0], 1));
             EXPECT_FALSE(IsControlActive(EZControl(kPopup)));
             EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, nullptr);
             EXPECT_EQ(IconsOn(), std::vector<SmallInt>{});
             EXPECT_EQ(platform::WriteScreenPNG(ScreensFolder() + "/tab-without-checks.png"), noErr);
         },
         [this] { clickRow(RowOf(kWithChecks)); },
         [&] {
             EXPECT_EQ(platform::DialogItemTextUtf8(EZDialog(), 20), kWithChecks);
             EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"11/27/26", "12/11/26"}));
             EXPECT_EQ(EZControlValue(kPopup), 2);
             EXPECT_TRUE(IsControlActive(EZControl(kPopup)));
             EXPECT_EQ(FirstLineAmount(), 210000);
             EXPECT_EQ(IconsOn(), shownIcons);
         }});
}

// A check longer than its area: the lines that run past the bottom of the
// check's scroll bar are not drawn in the strip below it, neither when the
// tab is drawn nor after the check is scrolled.
TEST_F(PayHistoryTab, ALongCheckStaysAboveTheBottomOfItsArea) {
    extraDeductions_ = 30;
    // The pixels of the strip under the check's scroll bar that are not white.
    const auto inkBelowTheArea = [] {
        const ControlHandle bar = static_cast<ControlHandle>(TheTabData().scrollBar);
        if (!bar) return -1;
        const Rect b = (*bar)->contrlRect;
        Rect port{};
        GetPortBounds(GetWindowPort(EZWindow()), &port);
        int ink = 0;
        for (SmallInt v = b.bottom; v < port.bottom; ++v)
            for (SmallInt h = 200; h < b.left; ++h) {
                const RGBColor c = platform::PortPixel(GetWindowPort(EZWindow()), h, v);
                if (c.red < 0xE000 || c.green < 0xE000 || c.blue < 0xE000) ++ink;
            }
        return ink;
    };
    const auto downArrow = [this] {
        const Rect b = (*static_cast<ControlHandle>(TheTabData().scrollBar))->contrlRect;
        user.clickAt(GlobalOf(EZWindow(), Point{SmallInt(b.bottom - 8), SmallInt((b.left + b.right) / 2)}));
    };
    Run({[&] {
             ASSERT_GT(GetControlMaximum(static_cast<ControlHandle>(TheTabData().scrollBar)), 0);
             EXPECT_EQ(inkBelowTheArea(), 0) << "drawn";
             EXPECT_EQ(platform::WriteScreenPNG(ScreensFolder() + "/long-check.png"), noErr);
             downArrow();
         },
         [&] {
             EXPECT_EQ(GetControlValue(static_cast<ControlHandle>(TheTabData().scrollBar)), 1);
             EXPECT_EQ(inkBelowTheArea(), 0) << "scrolled";
             EXPECT_EQ(platform::WriteScreenPNG(ScreensFolder() + "/long-check-scrolled.png"), noErr);
         }});
}

// The mouse wheel over the check scrolls it as its scroll bar's arrows do,
// three lines a notch, and the pointer stays over the check.
TEST_F(PayHistoryTab, TheWheelOverTheCheckScrollsIt) {
    extraDeductions_ = 30;
    const auto bar = [] { return static_cast<ControlHandle>(TheTabData().scrollBar); };
    Point over{};
    Run({[&] {
             ASSERT_GT(GetControlMaximum(bar()), 6);
             const Rect b = (*bar())->contrlRect;
             over = GlobalOf(EZWindow(), Point{SmallInt((b.top + b.bottom) / 2), SmallInt(b.left - 150)});
             user.wheelAt(over, 2);
         },
         [&] {
             EXPECT_EQ(GetControlValue(bar()), 6);
             EXPECT_EQ(platform::Mouse().where.h, over.h);
             EXPECT_EQ(platform::Mouse().where.v, over.v);
             user.wheelAt(over, -1);
         },
         [&] {
             EXPECT_EQ(GetControlValue(bar()), 3);
             EXPECT_EQ(platform::WriteScreenPNG(ScreensFolder() + "/long-check-wheel.png"), noErr);
             user.wheelAt(over, -5);
         },
         [&] { EXPECT_EQ(GetControlValue(bar()), 0); }});
}

// Choosing the check already shown asks nothing, also with edits; choosing
// another one with edits asks, Cancel leaves the edited check and the pop-up
// on it, going on without saving shows the chosen check, and saving writes
// the edited check (not the chosen one). A switch to another employee and
// the Done button ask too, and Cancel keeps the employee, the tab and the edits.
TEST_F(PayHistoryTab, UnsavedEditsAreAskedAboutBeforeTheyAreLost) {
    Run({[] { EditShownCheck(); },
         [this] { user.popup(kPopup, 2); },
         [] {
             EXPECT_TRUE(GLOBALVARIABLES_PROCESSDIRTY);
             EXPECT_EQ(FirstLineAmount(), 210500);
         },
         [this] {
             user.popup(kPopup, 1);
             user.waitAlert().alertButton(2);  // Cancel
         },
         [this] {
             EXPECT_EQ(user.lastAlert()->alertID, 709);
             EXPECT_EQ(EZControlValue(kPopup), 2);
             EXPECT_EQ(FirstLineAmount(), 210500);
             EXPECT_TRUE(GLOBALVARIABLES_PROCESSDIRTY);
             clickRow(RowOf(kWithout));
             user.waitAlert().alertButton(2);  // Cancel
         },
         [] {
             EXPECT_EQ(TheTabData().title.utf8(), kWithChecks);
             EXPECT_EQ(FirstLineAmount(), 210500);
             EXPECT_TRUE(GLOBALVARIABLES_PROCESSDIRTY);
         },
         [this] {
             user.popup(kPopup, 1);
             user.waitAlert().alertButton(3);  // Don't Save
         },
         [&] {
             EXPECT_EQ(EZControlValue(kPopup), 1);
             EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE2, first_);
             EXPECT_EQ(FirstLineAmount(), 200000);
             EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);
             // Nothing was saved.
             const auto history = spu::ReadPayHistory(Str255(kWithChecks), GLOBALVARIABLES_ALTVREFS[1]);
             ASSERT_EQ(history.size(), 2u);
             EXPECT_EQ(+history[1].rows[0].amount, 210000);
         },
         // Saving on the way to another check saves the check that was edited.
         [] { EditShownCheck(); },
         [this] {
             user.popup(kPopup, 2);
             user.waitAlert().alertButton(1);  // Save
         },
         [&] {
             EXPECT_EQ(EZControlValue(kPopup), 2);
             EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE2, second_);
             EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);
             const auto history = spu::ReadPayHistory(Str255(kWithChecks), GLOBALVARIABLES_ALTVREFS[1]);
             ASSERT_EQ(history.size(), 2u);
             EXPECT_EQ(+history[0].rows[0].amount, 200500);
             EXPECT_EQ(+history[1].rows[0].amount, 210000);
         },
         // Done asks about the check on screen too.
         [] { EditShownCheck(); },
         [this] {
             user.clickItem(17);
             user.waitAlert().alertButton(2);  // Cancel
         },
         [this] {
             EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModePayHistory);
             EXPECT_EQ(user.lastAlert()->texts.back(),
                       "The check of 12/11/26 has changes that are not saved.  Save them before going on?");
             user.clickItem(17);
             user.waitAlert().alertButton(3);  // Don't Save
         },
         [] { EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeEmployees); }});
}

// The posted check's grid takes Shift-Tab back the way Tab came: from the
// check number along the heading into the lines and back; from the heading's
// first field, which Tab never comes to, to the last line's last cell (the
// cell before the first line, where Tab goes on from the heading).
TEST_F(PayHistoryTab, ShiftTabGoesBackThroughThePostedChecksGrid) {
    struct Caret {
        void* line;
        SmallInt right;
        bool operator==(const Caret&) const = default;
    };
    const auto caret = [] {
        TEHandle te = TheTabData().activeText;
        return Caret{TheTabData().focusedLine, te ? (**te).viewRect.right : SmallInt(-1)};
    };
    constexpr int kSteps = 4;
    Caret number{};
    std::vector<Caret> forward, backward;
    Run({[this] { user.clickAt(GlobalOf(EZWindow(), Point{181, 300})); },  // the check number
         [&] {
             number = caret();
             ASSERT_NE(TheTabData().activeText, nullptr);
             ASSERT_EQ(number.line, nullptr) << "the heading's check number";
             for (int k = 0; k < kSteps; ++k) user.key("tab").then([&] { forward.push_back(caret()); });
         },
         [&] {
             ASSERT_EQ(forward.size(), std::size_t(kSteps));
             EXPECT_NE(forward.back().line, nullptr) << "Tab went on into the lines";
             for (int k = 0; k < kSteps; ++k) user.key("shift-tab").then([&] { backward.push_back(caret()); });
         },
         [&] {
             std::vector<Caret> expected(forward.rbegin() + 1, forward.rend());
             expected.push_back(number);
             EXPECT_EQ(backward, expected);
             user.key("shift-tab");
         },
         [&] {
             YTDRecInMemHndl last = GLOBALVARIABLES_FIRSTYTD;
             while (last && (**last).next) last = (**last).next;
             EXPECT_EQ(caret().line, static_cast<void*>(last));
             EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY) << "moving the caret changes nothing";
         }});
}

// Revert asks first: Cancel keeps the edits; going on shows the stored check
// with save and revert off again.
TEST_F(PayHistoryTab, RevertBringsTheStoredCheckBack) {
    Run({[] { EditShownCheck(); },
         [this] {
             EXPECT_TRUE(IconOn(1604));
             EXPECT_TRUE(IconOn(1607));
             user.menu(kPayHistoryMenu, kRevertMenuItem);
             user.waitAlert().alertButton(2);
         },
         [this] {
             EXPECT_EQ(user.lastAlert()->alertID, 708);
             EXPECT_EQ(FirstLineAmount(), 210500);
             clickIcon(1604);
             user.waitAlert().alertButton(1);
         },
         [] {
             EXPECT_EQ(FirstLineAmount(), 210000);
             EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);
             EXPECT_FALSE(IconOn(1604));
             EXPECT_FALSE(IconOn(1607));
             EXPECT_FALSE(IsMenuItemEnabled(GLOBALVARIABLES_NEWP7MENUS[kPayHistorySlot], kRevertMenuItem));
         }});
}

// A check entered by hand is stored at once; Revert before it was saved takes
// it back out, so that the pay history holds what it held before, and the
// tab shows the latest check again. Once saved it is an ordinary posted
// check, which Revert brings back as stored.
TEST_F(PayHistoryTab, RevertTakesBackACheckEnteredByHandThatWasNotSaved) {
    constexpr SmallInt kEnterByHandItem = 9;
    // The pay history as its records stand: every check's index and rows.
    auto books = [] {
        std::string bytes;
        for (const auto& check : spu::ReadPayHistory(Str255(kWithChecks), GLOBALVARIABLES_ALTVREFS[1])) {
            bytes.append(reinterpret_cast<const char*>(&check.index), sizeof check.index);
            for (const YTDRecord& row : check.rows) bytes.append(reinterpret_cast<const char*>(&row), sizeof row);
        }
        return bytes;
    };
    auto checks = [] { return spu::ReadPayHistory(Str255(kWithChecks), GLOBALVARIABLES_ALTVREFS[1]).size(); };
    std::string before;
    Run({[&] {
             before = books();
             ASSERT_EQ(checks(), 2u);
             user.clickItem(kEnterByHandItem);
         },
         [&] {
             ASSERT_EQ(checks(), 3u) << "stored at once";
             EXPECT_EQ(EZControlValue(kPopup), 3);
             EditShownCheck();
         },
         [this] {
             EXPECT_TRUE(IconOn(1604));
             user.menu(kPayHistoryMenu, kRevertMenuItem);
             user.waitAlert().alertButton(1);
         },
         [&] {
             EXPECT_EQ(user.lastAlert()->alertID, 708);
             EXPECT_EQ(checks(), 2u);
             EXPECT_EQ(books(), before);
             EXPECT_EQ(PopupTexts().size(), 2u);
             EXPECT_EQ(EZControlValue(kPopup), 2);
             EXPECT_EQ(FirstLineAmount(), 210000) << "the latest check is shown";
             EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);
             user.clickItem(kEnterByHandItem);
         },
         // Saved, then edited and reverted: the saved check comes back and stays.
         [] { EditShownCheck(); },
         [this] {
             clickIcon(1607);
             user.waitAlert().alertButton(1);  // the check saved, told
         },
         [] { EditShownCheck(); },
         [this] {
             clickIcon(1604);
             user.waitAlert().alertButton(1);
         },
         [&] {
             ASSERT_EQ(checks(), 3u);
             EXPECT_EQ(FirstLineAmount(), 500) << "as saved";
             EXPECT_EQ(EZControlValue(kPopup), 3);
             EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);
         }});
}

// Save Check tells the check saved and where, by each of its doors (the
// Pay History menu's item and the tab's Save icon); the file holds what was
// told. On a full disk or in a folder that may not be
// written, the person is told why nothing was, no note says the check was
// saved, and the edits stay on screen. The save that the question before
// another check is shown asks for is told only when it fails.
TEST_F(PayHistoryTab, SaveCheckTellsTheCheckSavedOrWhyNot) {
    enum class Fault { None, DiskFull, ReadOnly };
    constexpr SmallInt kSaveCheckMenuItem = 4;
    const struct Case {
        const char* what;
        std::function<void()> door;
        Fault fault;
        const char* why;  // what the message names when nothing was written
    } cases[] = {
        {"menu", [this] { user.menu(kPayHistoryMenu, kSaveCheckMenuItem); }, Fault::None, nullptr},
        {"icon", [this] { clickIcon(1607); }, Fault::None, nullptr},
        {"menu, disk full", [this] { user.menu(kPayHistoryMenu, kSaveCheckMenuItem); },
         Fault::DiskFull, "the disk is full"},
        {"icon, folder read-only", [this] { clickIcon(1607); }, Fault::ReadOnly, "(error -54)"},
    };
    std::string folder;
    std::size_t alerts = 0;
    LongInt edited = 0;
    std::vector<Step> steps;
    for (const Case& c : cases) {
        steps.push_back([&, c] {
            SCOPED_TRACE(c.what);
            folder = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]);
            EditShownCheck();
            edited = FirstLineAmount();
            alerts = platform::ShownAlerts().size();
            if (c.fault == Fault::DiskFull) platform::test::FillDiskAfterBytes(0);
            if (c.fault == Fault::ReadOnly) platform::test::RefuseWritingIn(folder);
            c.door();
            user.waitAlert().alertButton(1);
        });
        steps.push_back([&, c] {
            SCOPED_TRACE(c.what);
            platform::test::FillDiskAfterBytes(-1);
            platform::test::RefuseWritingIn("");
            const std::vector<std::string> told = testsupport::AlertTextsSince(alerts);
            ASSERT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
            const auto history = spu::ReadPayHistory(Str255(kWithChecks), GLOBALVARIABLES_ALTVREFS[1]);
            ASSERT_EQ(history.size(), 2u);
            if (c.fault == Fault::None) {
                EXPECT_EQ(told[0], "The check of Carter, James was written: check 1002 of 12/11/26 saved in its pay "
                                   "history \"Carter, James.RECS\" in the folder \"" +
                                       folder + "\", with its registers.");
                EXPECT_EQ(+history[1].rows[0].amount, edited) << "what was told is in the file";
                EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);
                EXPECT_FALSE(IconOn(1607));
                return;
            }
            EXPECT_EQ(told[0].rfind("No change to the check of Carter, James, check 1002 of 12/11/26 was written: ", 0),
                      0u)
                << told[0];
            EXPECT_NE(told[0].find(c.why), std::string::npos) << told[0];
            EXPECT_NE(+history[1].rows[0].amount, edited) << "nothing of it was saved";
            EXPECT_TRUE(GLOBALVARIABLES_PROCESSDIRTY) << "the edits stay to be saved again";
            EXPECT_EQ(FirstLineAmount(), edited);
            EXPECT_TRUE(IconOn(1607));
        });
    }
    // The question's Save before another check is shown: saved, and not told.
    steps.push_back([&] {
        EditShownCheck();
        edited = FirstLineAmount();
        alerts = platform::ShownAlerts().size();
        user.popup(kPopup, 1);
        user.waitAlert().alertButton(1);  // Save
    });
    steps.push_back([&] {
        EXPECT_EQ(testsupport::AlertTextsSince(alerts).size(), 1u) << "the question alone";
        EXPECT_EQ(EZControlValue(kPopup), 1);
        EXPECT_EQ(+spu::ReadPayHistory(Str255(kWithChecks), GLOBALVARIABLES_ALTVREFS[1])[1].rows[0].amount, edited);
    });
    Run(steps);
}

// Delete Check… tells what it deleted and from which pay history, for the
// check on screen and for the last checks of its date of every employee of
// the list; on a full disk or in a folder that may not be written it tells
// why nothing was, and the check stays. (The checks here were never posted
// to a register, which the message says.)
TEST_F(PayHistoryTab, DeleteCheckTellsTheCheckDeletedOrWhyNot) {
    enum class Fault { None, DiskFull, ReadOnly };
    constexpr SmallInt kDeleteCheckMenuItem = 6;
    constexpr SmallInt kDeleteDialog = 157, kDeleteButton = 2, kThisCheck = 5, kWholeDay = 7;
    constexpr const char* kNotWritten = "No deletion of check 1002 of 12/11/26 of Carter, James was written: ";
    const struct Case {
        const char* what;
        DialogItemIndex radio;
        Fault fault;
        // The messages, whole ("<folder>" stands for the employee folder's
        // path), or the start of a failure's and what it names.
        std::vector<std::string> told;
        const char* why;
        std::vector<LongInt> left;  // the check numbers left in the pay history
    } cases[] = {
        {"disk full", kThisCheck, Fault::DiskFull, {kNotWritten}, "the disk is full", {1001, 1002}},
        {"folder read-only", kThisCheck, Fault::ReadOnly,
         {std::string(kNotWritten) + "its pay history \"Carter, James.RECS\" in the folder \"<folder>\" and its "
                                     "registers could not be changed: writing there is not permitted (error -54)."
                                     "  Nothing of it was changed."},
         nullptr, {1001, 1002}},
        {"this check", kThisCheck, Fault::None,
         {"The deletion of check 1002 of 12/11/26 of Carter, James was written: its pay history \"Carter, "
          "James.RECS\" in the folder \"<folder>\"; no check register held an entry of it, so none was voided."},
         nullptr, {1001}},
        {"the checks of its date", kWholeDay, Fault::None,
         {"No check register holds an entry of check 1001 of 11/27/26 of Carter, James: no check register entry was "
          "voided.  Its other records were deleted.",
          "The deletion of the last checks of 11/27/26 was written: the pay histories \"Carter, James.RECS\", with "
          "their registers."},
         nullptr, {}},
    };
    std::size_t alerts = 0;
    std::vector<Step> steps;
    for (const Case& c : cases) {
        steps.push_back([&, c] {
            alerts = platform::ShownAlerts().size();
            user.menu(kPayHistoryMenu, kDeleteCheckMenuItem);
            user.waitDialog(kDeleteDialog);
        });
        steps.push_back([&, c] {
            if (c.fault == Fault::DiskFull) platform::test::FillDiskAfterBytes(0);
            if (c.fault == Fault::ReadOnly)
                platform::test::RefuseWritingIn(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]));
            user.clickItem(c.radio).clickItem(kDeleteButton);
            for (std::size_t k = 0; k < c.told.size(); ++k) user.waitAlert().alertButton(1);
        });
        steps.push_back([&, c] {
            SCOPED_TRACE(c.what);
            platform::test::FillDiskAfterBytes(-1);
            platform::test::RefuseWritingIn("");
            const std::string folder = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]);
            const std::vector<std::string> told = testsupport::AlertTextsSince(alerts);
            ASSERT_EQ(told.size(), c.told.size()) << ::testing::PrintToString(told);
            for (std::size_t k = 0; k < told.size(); ++k) {
                std::string expected = c.told[k];
                if (const auto at = expected.find("<folder>"); at != std::string::npos)
                    expected.replace(at, 8, folder);
                if (c.why) {
                    EXPECT_EQ(told[k].rfind(expected, 0), 0u) << told[k];
                    EXPECT_NE(told[k].find(c.why), std::string::npos) << told[k];
                } else {
                    EXPECT_EQ(told[k], expected);
                }
            }
            std::vector<LongInt> left;
            for (const auto& check : spu::ReadPayHistory(Str255(kWithChecks), GLOBALVARIABLES_ALTVREFS[1]))
                left.push_back(LongInt(check.index.checkNumber));
            EXPECT_EQ(left, c.left);
            EXPECT_EQ(PopupTexts().size(), std::max<std::size_t>(c.left.size(), 1u));
        });
    }
    Run(steps);
}

}  // namespace

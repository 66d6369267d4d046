// Pop-up menus in the program's window on a virtual display (Xvfb), chosen
// with the display's own pointer (xdotool) as a person chooses them: the
// button pressed on the pop-up, the held pointer moved to an item of the menu
// that opens at the press, the button let go there. Each kind of pop-up the
// program has: a pop-up control of the company window (the Reports tab's
// "Show:"), pop-ups drawn as static items of a modal dialog (the federal-form
// items of the Unemployment Summary, whose OK waits for both picks, and the
// report criteria's pay period) and a pop-up control of a modal dialog (the
// criteria's filing status). Pictures of the display with each menu open are
// kept in the screens folder (live-popups).
//
// Skipped, saying why, where Xvfb, xdotool or xwd is missing. Nothing
// sleeps: every step waits for the program's report of its screen (a watch of
// its folder, with a bound) before the next one.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tests/support/LiveSession.h"

namespace {

using namespace livedisplay;

// The company window and the dialogs met on the way.
constexpr int kCompanyWindow = 600, kFedFormItems = 820, kCriteria = 1217;
constexpr int kShowPopUp = 59;                                   // company window, Reports tab
constexpr int kOK = 1, kCancel = 2;                               // both dialogs
constexpr int kFederalUnemployment = 7, kStateUnemployment = 8;  // dialog 820
constexpr int kFilingStatusBox = 8, kPayPeriodBox = 9;           // dialog 1217
constexpr int kFilingStatusPopUp = 20, kPayPeriodTitle = 21;
constexpr int kReportsMenu = 15008;
// The Unemployment Summary in the Reports tab's list of payroll reports (its
// twelfth row), in the program's screen.
constexpr int kUnemploymentRowH = 260, kUnemploymentRowV = 311;

class LivePopUp : public LiveSession {
protected:
    LivePopUp() : LiveSession("live-popups") {}

    // Starts the program on a virtual display with the sample company on its
    // Reports tab (the test is skipped where it cannot be); *r: its report.
    void start(Report* r) {
        // The Reports tab of the toolbar.
        startAfterFirstStart({"xdotool", "xwd"}, "click at 448 47\nwait window \"Sample Company [ Reports ]\"\n",
                             [](const Report& x) {
                                 return x.frontID == kCompanyWindow && x.title == "Sample Company [ Reports ]";
                             },
                             r, "the Reports tab");
    }

    // The open menu and its item (by text) of a report; {0, 0} when no open menu has it.
    static std::pair<int, int> OpenItem(const Report& r, const std::string& text) {
        for (const Report::OpenMenu& m : r.menus)
            if (const int item = r.menuItem(m.id, text)) return {m.id, item};
        return {0, 0};
    }

    // Presses the button on a dialog item; the report with the menu that
    // opened at the press (*open) while the button is held.
    bool press(const Report& r, int item, Report* open) {
        EXPECT_TRUE(r.items.count(item)) << "no item " << item << " in " << r.frontID;
        if (!r.items.count(item)) return false;
        return moveTo(r, Middle(r.items.at(item))) && button("mousedown") &&
               until([](const Report& x) { return !x.menus.empty(); }, open,
                     "the menu of item " + std::to_string(item) + " opened at the press");
    }

    // A pop-up item chosen as a person chooses it: pressed, the held pointer
    // moved to the menu item of that text (highlighted under it), let go
    // there. *after: the report once the menu has closed. picture: kept
    // while the item is highlighted ("" keeps none).
    bool choose(const Report& r, int item, const std::string& text, Report* after, const std::string& picture = "") {
        Report open;
        if (!press(r, item, &open)) return false;
        const auto found = OpenItem(open, text);
        const auto menu = found.first;
        const auto n = found.second;
        EXPECT_GT(n, 0) << "no \"" << text << "\" in the menu of item " << item;
        if (n == 0) {
            button("mouseup");
            return false;
        }
        if (!moveTo(open, Middle(open.menuItems.at({menu, n}).rect))) return false;
        if (!until([&](const Report& x) { return x.openMenu(menu) && x.openMenu(menu)->hilited == n; }, &open,
                   "\"" + text + "\" highlighted under the held pointer"))
            return false;
        if (!picture.empty()) keep(picture);
        return button("mouseup") &&
               until([&](const Report& x) { return x.menus.empty() && x.frame > open.frame; }, after,
                     "the menu of item " + std::to_string(item) + " closed at the release");
    }

    // A pop-up opens with the item it shows under the pointer: pressed on the
    // item, the text of the menu item under the press; let go outside the
    // menu, nothing is chosen.
    std::string shownUnderThePress(const Report& r, int item, Report* after) {
        Report open;
        if (!press(r, item, &open)) return "";
        const std::pair<int, int> at = Middle(r.items.at(item));
        std::string under;
        for (const auto& [key, it] : open.menuItems)
            if (open.openMenu(key.first) && it.rect[1] <= at.second && at.second < it.rect[3]) under = it.text;
        const std::pair<int, int> away{at.first, 740};
        if (!moveTo(open, away) ||
            !until([&](const Report& x) { return !x.menus.empty() && x.menus.front().hilited == 0; }, &open,
                   "nothing highlighted with the pointer outside the menu"))
            return "";
        if (!button("mouseup") ||
            !until([&](const Report& x) { return x.menus.empty() && x.frame > open.frame; }, after,
                   "the menu closed at the release"))
            return "";
        return under;
    }

};

TEST_F(LivePopUp, EveryKindOfPopUpOpensAtThePressAndChoosesWhereTheHeldPointerIsLetGo) {
    Report r;
    start(&r);
    if (!started()) return;

    // The company window's pop-up control: the payroll reports listed.
    ASSERT_TRUE(choose(r, kShowPopUp, "Payroll Reports", &r, "show-popup.png"));
    EXPECT_EQ(shownUnderThePress(r, kShowPopUp, &r), "Payroll Reports");

    // The Unemployment Summary previewed (its row, then Reports > Preview
    // Report by the menu bar): first the federal-form items, both on "None
    // Selected", OK waiting for both picks.
    ASSERT_TRUE(click(r, {kUnemploymentRowH, kUnemploymentRowV}));
    ASSERT_TRUE(moveTo(r, Middle(r.titles.at(kReportsMenu))) && button("mousedown"));
    Report open;
    ASSERT_TRUE(until([](const Report& x) { return x.openMenu(kReportsMenu) != nullptr; }, &open, "the Reports menu"));
    const int preview = open.menuItem(kReportsMenu, "Preview Report");
    ASSERT_GT(preview, 0);
    ASSERT_TRUE(moveTo(open, Middle(open.menuItems.at({kReportsMenu, preview}).rect)));
    ASSERT_TRUE(until([&](const Report& x) { return x.openMenu(kReportsMenu) && x.openMenu(kReportsMenu)->hilited == preview; },
                      &open, "Preview Report highlighted"));
    ASSERT_TRUE(button("mouseup"));
    ASSERT_TRUE(until([](const Report& x) { return x.frontID == kFedFormItems && x.menus.empty(); }, &r,
                      "the federal-form items of the Unemployment Summary"));
    EXPECT_EQ(r.texts[4], "Federal Unemp: ");
    EXPECT_EQ(r.texts[kFederalUnemployment], "None Selected");
    EXPECT_EQ(r.texts[kStateUnemployment], "None Selected");

    ASSERT_TRUE(choose(r, kFederalUnemployment, "FUTA", &r, "federal-form-items.png"));
    EXPECT_EQ(r.texts[kFederalUnemployment], "FUTA");
    EXPECT_EQ(r.texts[kStateUnemployment], "None Selected");
    ASSERT_TRUE(choose(r, kStateUnemployment, "Illinois Unemployment", &r));
    EXPECT_EQ(r.texts[kFederalUnemployment], "FUTA");
    EXPECT_EQ(r.texts[kStateUnemployment], "Illinois Unemployment");
    keep("federal-form-items-chosen.png");

    // OK is enabled now: the report is previewed; Command-W closes the preview.
    ASSERT_TRUE(clickItem(r, kOK));
    ASSERT_TRUE(until([](const Report& x) { return x.title.rfind("Report Preview", 0) == 0; }, &r, "the report's preview"));
    ASSERT_TRUE(key("ctrl+w"));
    ASSERT_TRUE(until([](const Report& x) { return x.frontID == kCompanyWindow; }, &r, "the company window again"));

    // The report criteria: the pay period, a pop-up drawn as a static item,
    // and the filing status, a pop-up control, each checked and chosen.
    int criteria = 0;
    for (const auto& [item, text] : r.texts)
        if (text == "Criteria…") criteria = item;
    ASSERT_GT(criteria, 0) << "no Criteria… button on the Reports tab";
    ASSERT_TRUE(clickItem(r, criteria));
    ASSERT_TRUE(until([](const Report& x) { return x.frontID == kCriteria; }, &r, "the report criteria"));
    EXPECT_EQ(r.texts[kPayPeriodTitle], "");
    ASSERT_TRUE(clickItem(r, kPayPeriodBox));
    ASSERT_TRUE(choose(r, kPayPeriodTitle, "Weekly", &r, "criteria-pay-period.png"));
    EXPECT_EQ(r.texts[kPayPeriodTitle], "Weekly");
    ASSERT_TRUE(clickItem(r, kFilingStatusBox));
    ASSERT_TRUE(choose(r, kFilingStatusPopUp, "Married", &r, "criteria-filing-status.png"));
    ASSERT_TRUE(clickItem(r, kOK));
    ASSERT_TRUE(until([](const Report& x) { return x.frontID == kCompanyWindow; }, &r, "the company window again"));

    // Both were stored with OK: the dialog opens again showing them.
    ASSERT_TRUE(clickItem(r, criteria));
    ASSERT_TRUE(until([](const Report& x) { return x.frontID == kCriteria; }, &r, "the report criteria again"));
    EXPECT_EQ(r.texts[kPayPeriodTitle], "Weekly");
    EXPECT_EQ(shownUnderThePress(r, kFilingStatusPopUp, &r), "Married");

    // Escape while the pop-up is held closes its menu at once and nothing
    // else: the released button chooses nothing, the dialog stays.
    Report held;
    ASSERT_TRUE(press(r, kFilingStatusPopUp, &held));
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(until([&](const Report& x) { return x.menus.empty() && x.frame > held.frame; }, &r,
                      "the menu closed at the Escape with the button held"));
    keep("criteria-escape-held.png");
    ASSERT_TRUE(button("mouseup"));
    EXPECT_EQ(r.frontID, kCriteria);
    EXPECT_EQ(shownUnderThePress(r, kFilingStatusPopUp, &r), "Married") << "the dialog is still open";
    EXPECT_EQ(r.frontID, kCriteria);
    ASSERT_TRUE(clickItem(r, kCancel));
    ASSERT_TRUE(until([](const Report& x) { return x.frontID == kCompanyWindow; }, &r, "the company window again"));

    quit();
}

}  // namespace

// The time-card window: punches typed into the grid (times completed, hours
// computed, the income source filled in), saved to the punch file, erased
// rows removed, the questions before switching and closing, and the
// messages of incomplete rows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/AppleEvents.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Menus.h"
#include "platform/Scrap.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"
#include "tests/timecards/TimeCardFixture.h"
#include "timecards/TCUtils.h"
#include "timecards/TimeCard.h"
#include "ui/BassTextSupport.h"
#include "ui/Utilities.h"
#include "ui/HMHelpManager.h"
#include "platform/Printing.h"
#include "platform/Zip.h"
#include "tests/platform/PdfProbe.h"

namespace {

using namespace timecardtest;

constexpr DialogItemIndex kHelpItem = 3, kCloseItem = 4, kNameItem = 6, kSaveItem = 24;
// Row 5's Income Source field from the top-left corner of item 6, and row 1's Out field.
constexpr SmallInt kRow5IncomeV = 164, kRow5IncomeH = 259;
constexpr SmallInt kRow1OutV = 108, kRow1OutH = 142;

class TimeCardWindow : public TimeCardHome {
protected:
    void SetUp() override {
        TimeCardHome::SetUp();
        GLOBALVARIABLES_EZEMPLIST = LNewSimple(3, 1);
        const char* rows[] = {"New Employee Settings", kEmployee, "Ross, Bob"};
        for (SmallInt r = 0; r < 3; ++r)
            LSetCell(rows[r], SmallInt(std::strlen(rows[r])), Cell{r, 0}, GLOBALVARIABLES_EZEMPLIST);
    }
    void TearDown() override {
        LDispose(GLOBALVARIABLES_EZEMPLIST);
        GLOBALVARIABLES_EZEMPLIST = nullptr;
        TimeCardHome::TearDown();
    }
    void select(SmallInt row) { LSetSelect(true, Cell{row, 0}, GLOBALVARIABLES_EZEMPLIST); }
    std::vector<P7TCRec> saved(const char* employee = kEmployee) const {
        const std::string bytes = punchBytes(employee);
        return timecard::ParsePunchBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    // Types one row: date, in, out (the hours and income source filled in
    // by Tab); the focus ends on the next row's date.
    void typeRow(const std::string& date, const std::string& in, const std::string& out) {
        user.type(date).key("tab").type(in).key("tab").type(out).key("tab");
    }
};

TEST_F(TimeCardWindow, AWeekTypedInIsSavedWithItsHours) {
    select(1);
    user.waitDialog(9000).expectItemText(6, kEmployee);
    typeRow("12/7/26", "8", "5");        // 8:00 AM to 5:00 PM
    typeRow("12/8/26", "8:30", "4:45");  // 8:30 AM to 4:45 PM
    typeRow("12/9/26", "10", "2");       // 10:00 AM to 2:00 PM
    typeRow("12/10/26", "10 p", "6");    // 10:00 PM to 6:00 AM
    user.type("12/11").key("tab").key("tab").key("tab").type("7.5").key("tab");
    // A click in row 5's Income Source field chooses from its pop-up menu.
    user.then([] { platform::SetNextPopUpChoice(2); }).clickItemAt(kNameItem, Point{kRow5IncomeV, kRow5IncomeH});
    user.screenshot(testsupport::ScreensFolder("timecards") + "/week.png");
    user.clickItem(kSaveItem).waitAlert().alertButton(1).clickItem(kCloseItem);
    TIMECARD_ACCESSTIMECARD(true);
    const auto punches = saved();
    ASSERT_EQ(punches.size(), 5u);
    struct Want {
        LongWord in, out;
        SmallInt hours, hundredths;
        LongInt code;
    };
    const Want want[] = {
        {At(2026, 12, 7, 8), At(2026, 12, 7, 17), 9, 0, kPunchRegular},
        {At(2026, 12, 8, 8, 30), At(2026, 12, 8, 16, 45), 8, 25, kPunchRegular},
        {At(2026, 12, 9, 10), At(2026, 12, 9, 14), 4, 0, kPunchRegular},
        {At(2026, 12, 10, 22), At(2026, 12, 11, 6), 8, 0, kPunchRegular},
        {At(2026, 12, 11), 0, 7, 50, kPunchOvertime},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Packed(punches[i].timeIn), want[i].in);
        EXPECT_EQ(Packed(punches[i].timeOut), want[i].out);
        EXPECT_EQ(Packed(punches[i].hours), want[i].hours);
        EXPECT_EQ(Packed(punches[i].hundredths), want[i].hundredths);
        EXPECT_EQ(Packed(punches[i].code), want[i].code);
        EXPECT_EQ(Packed(punches[i].job), kPunchJobFromWindow);
    }
}

// Command-Q is every login's Quit: the window closes as at Command-W (punches
// not saved are asked about first, and Cancel keeps the window and the
// quit), then the program is asked to quit; the time-card login's run ends
// with its window instead.
TEST_F(TimeCardWindow, CommandQClosesTheWindowAndQuits) {
    struct Case {
        const char* what;
        bool timeCardLogin;
        bool unsaved;
        std::size_t quits;
    };
    const Case cases[] = {
        {"full access", false, false, 1},
        {"full access, a punch not saved, then don't save", false, true, 1},
        {"time-card login", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLOBALVARIABLES_SECONDARYSEC = SecurityRec{};
        GLOBALVARIABLES_SECONDARYSEC.signedIn = c.timeCardLogin;
        const std::size_t before = platform::QueuedAppleEventCount();
        select(1);
        user.clear();
        user.waitDialog(9000);
        if (c.unsaved) {
            user.type("12/7/26").key("tab");
            // Cancel at the question keeps the window open, and no quit comes.
            user.key("cmd-q").alertButton(3).expectDialog(9000).then([&] {
                EXPECT_EQ(platform::QueuedAppleEventCount(), before);
            });
            user.key("cmd-q").alertButton(2);
        } else {
            user.key("cmd-q");
        }
        TIMECARD_ACCESSTIMECARD(true);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(platform::QueuedAppleEventCount(), before + c.quits);
        EXPECT_TRUE(saved().empty()) << "nothing was saved";
    }
    GLOBALVARIABLES_SECONDARYSEC = SecurityRec{};
}

// Save is every login's command in the time-card window, the time-card
// login's too: its button and Command-S write the card and say what was
// written where; with nothing to save both are idle and say nothing, as
// Command-S is in the main window (its Save dimmed for everybody), and no
// login is refused.
TEST_F(TimeCardWindow, SaveAndCommandSTellTheTimeCardWrittenToEveryLogin) {
    struct Case {
        const char* what;
        bool timeCardLogin;
        bool byKey;
        bool unsaved;
    };
    const Case cases[] = {
        {"time-card login, Command-S", true, true, true},
        {"time-card login, Save", true, false, true},
        {"full access, Command-S", false, true, true},
        {"time-card login, Command-S, nothing to save", true, true, false},
        {"full access, Command-S, nothing to save", false, true, false},
    };
    const std::string told = "The time card of " + std::string(kEmployee) + " was written: \"" +
                             std::string(kEmployee) + ".Logs\" in the folder \"" +
                             platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]) + "\".";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GLOBALVARIABLES_SECONDARYSEC = SecurityRec{};
        GLOBALVARIABLES_SECONDARYSEC.signedIn = c.timeCardLogin;
        writePunches({});
        select(1);
        user.clear();
        std::size_t before = 0;
        user.waitDialog(9000).then([&] { before = platform::ShownAlerts().size(); });
        if (c.unsaved) typeRow("12/7/26", "8", "5");
        if (c.byKey)
            user.key("cmd-s");
        else
            user.clickItem(kSaveItem);
        if (c.unsaved) user.waitAlert().alertButton(1);
        user.waitDialog(9000).then([&] {
            EXPECT_EQ(platform::ShownAlerts().size(), before + (c.unsaved ? 1 : 0));
            if (c.unsaved) { EXPECT_EQ(lastAlertText(), told); }
        });
        user.clickItem(kCloseItem);
        TIMECARD_ACCESSTIMECARD(true);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(saved().size(), c.unsaved ? 1u : 0u);
    }
    GLOBALVARIABLES_SECONDARYSEC = SecurityRec{};
}

// Opened from the HR tab, whose list starts with its two settings rows, the
// window lists only the employees; the highlight follows the employee
// loaded, from the start and after a click on another.
TEST_F(TimeCardWindow, TheListHoldsOnlyEmployeesAndItsHighlightFollowsTheLoadedOne) {
    LAddRow(1, 0, GLOBALVARIABLES_EZEMPLIST);
    const std::string settings = std::string(1, char(13)) + "Employee List Settings";
    LSetCell(settings.data(), SmallInt(settings.size()), Cell{0, 0}, GLOBALVARIABLES_EZEMPLIST);
    select(2);  // Lopez, Maria
    struct Seen {
        std::vector<std::string> rows;
        SmallInt selected = -1;
        std::string name;
    };
    std::vector<Seen> seen;
    auto look = [&] {
        Seen s;
        ListHandle list = timecard::WindowEmployeeList();
        ASSERT_NE(list, nullptr);
        for (SmallInt r = 0; r < LRowCount(list); ++r) s.rows.push_back(platform::ListCellText(list, Cell{r, 0}));
        Cell cell{0, 0};
        if (LGetSelect(true, &cell, list)) s.selected = cell.v;
        s.name = user.itemText(kNameItem);
        seen.push_back(s);
    };
    user.waitDialog(9000).then(look);
    // A click on the second row of the window's list.
    user.then([&] {
        ListHandle list = timecard::WindowEmployeeList();
        const Rect view = (*list).rView;
        const Rect item = platform::DialogItemRect(GetDialogFromWindow(FrontWindow()), 2);
        user.clickItemAt(2, Point{SmallInt(view.top - item.top + (*list).cellSize.v * 3 / 2),
                                  SmallInt(view.left - item.left + 8)});
        user.then(look).screenshot(testsupport::ScreensFolder("timecards") + "/second-employee.png");
        user.clickItem(kCloseItem);
    });
    TIMECARD_ACCESSTIMECARD(true);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(seen.size(), 2u);
    const std::vector<std::string> employees{kEmployee, "Ross, Bob"};
    EXPECT_EQ(seen[0].rows, employees);
    EXPECT_EQ(seen[0].selected, 0);
    EXPECT_EQ(seen[0].name, kEmployee);
    EXPECT_EQ(seen[1].selected, 1);
    EXPECT_EQ(seen[1].name, "Ross, Bob");
}

// The employee's name above the grid is drawn in one size, whatever the
// grid's drawing left in the port before another employee is chosen.
TEST_F(TimeCardWindow, TheNameCaptionKeepsItsSize) {
    select(1);
    std::vector<std::pair<std::string, int>> drawn;  // the caption's text and size, each time it is drawn
    user.waitDialog(9000).then([&] {
        WindowPtr w = FrontWindow();
        GrafPtr port = reinterpret_cast<GrafPtr>(GetWindowPort(w));
        platform::SetDrawOpLogging(port, true);
        platform::ClearDrawOps(port);
        SetPortWindowPort(w);
        TextFont(kFontIDGeneva);  // as the grid's fields leave the port
        TextSize(9);
        ListHandle list = timecard::WindowEmployeeList();
        const Rect view = (*list).rView;
        const Rect item = platform::DialogItemRect(GetDialogFromWindow(w), 2);
        user.clickItemAt(2, Point{SmallInt(view.top - item.top + (*list).cellSize.v * 3 / 2),
                                  SmallInt(view.left - item.left + 8)});
        const Rect caption = platform::DialogItemRect(GetDialogFromWindow(w), kNameItem);
        user.then([&, port, caption] {
            for (const platform::DrawOp& op : platform::DrawOps(port))
                if (op.op == "Text" && op.text == "Ross, Bob" && op.rect.left >= caption.left &&
                    op.rect.top >= caption.top - 4 && op.rect.bottom <= caption.bottom + 4)
                    drawn.push_back({op.text, op.size});
            platform::SetDrawOpLogging(port, false);
        });
        user.clickItem(kCloseItem);
    });
    TIMECARD_ACCESSTIMECARD(true);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_FALSE(drawn.empty());
    for (const auto& [text, size] : drawn) EXPECT_EQ(size, 12) << text;
}

// A time out before the time in is the next day's, and the hours shown and
// stored are those between the two times stored: in at 9:00 AM and out at
// 8:00 AM is 23 hours, never the 11 hours of an out read as 8:00 PM.
TEST_F(TimeCardWindow, AnOutBeforeTheInIsTheNextDaysWithTheHoursBetween) {
    select(1);
    std::string shownHours;
    user.waitDialog(9000).expectItemText(6, kEmployee);
    typeRow("12/7/26", "9", "8 a");
    user.then([&] {
        BassTextHndl field = TIMECARD_FIRSTTCTEXT;
        for (int k = 0; k < 3 && field; ++k) field = (**field).next;
        ASSERT_NE(field, nullptr);
        Str255 text;
        UTILITIES_TEXTFIELDSTRING((**field).te, text, true);
        shownHours = text.utf8();
    });
    user.clickItem(kSaveItem).waitAlert().alertButton(1).clickItem(kCloseItem);
    TIMECARD_ACCESSTIMECARD(true);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(shownHours, "23.00");
    const auto punches = saved();
    ASSERT_EQ(punches.size(), 1u);
    EXPECT_EQ(Packed(punches[0].timeIn), At(2026, 12, 7, 9));
    EXPECT_EQ(Packed(punches[0].timeOut), At(2026, 12, 8, 8));
    EXPECT_EQ(Packed(punches[0].hours), 23);
    EXPECT_EQ(Packed(punches[0].hundredths), 0);
}

// A saved card with more punches than the grid shows opens at its top.
TEST_F(TimeCardWindow, ASavedCardOpensAtItsTop) {
    std::vector<P7TCRec> punches;
    for (int day = 1; day <= 20; ++day) {
        P7TCRec p{};
        p.timeIn = At(2026, 11, day, 8);
        p.timeOut = At(2026, 11, day, 12);
        p.hours = 4;
        p.code = kPunchRegular;
        punches.push_back(p);
    }
    writePunches(punches);
    select(1);
    SmallInt value = -1, maximum = -1;
    user.waitDialog(9000).then([&] {
        ControlHandle bar = timecard::WindowGridScrollBar();
        ASSERT_NE(bar, nullptr);
        value = GetControlValue(bar);
        maximum = GetControlMaximum(bar);
    });
    user.screenshot(testsupport::ScreensFolder("timecards") + "/saved-card-top.png").clickItem(kCloseItem);
    TIMECARD_ACCESSTIMECARD(true);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(value, 0);
    EXPECT_GT(maximum, 0) << "twenty punches fill more than the grid";
}

TEST_F(TimeCardWindow, NegativeHoursAndAnUnknownSourceAreRefused) {
    // Hours straight into income rows: Tab stops in the Income Source field.
    NEWPREFS_TCDEFAULTS = NewHandleClear(sizeof(TimeCardRec));
    **TypedHandle<TimeCardRec>(NEWPREFS_TCDEFAULTS) = TimeCardRec{(1 << tcHoursByCode) | (1 << 24), 40000, 10000};
    select(1);
    user.waitDialog(9000);
    // Negative hours and hours that are not hours of a day are named and keep
    // the field, their text selected.
    const std::size_t shown = platform::ShownAlerts().size();
    user.type("12/7/26").key("tab").key("tab").key("tab").type("-60.00").key("tab").waitAlert().alertButton(1);
    user.key("backspace");
    user.type("40,5").key("tab").waitAlert().alertButton(1);
    user.key("backspace");
    user.type("2.50").key("tab").type("Nothing");
    user.clickItem(kSaveItem).waitAlert().alertButton(1);
    user.waitDialog(9000).key("shift-tab").key("tab").type("Regular OT").clickItem(kSaveItem).waitAlert().alertButton(1);
    user.clickItem(kCloseItem);
    TIMECARD_ACCESSTIMECARD(true);
    const platform::ShownAlert* first = nullptr;
    for (const auto& a : platform::ShownAlerts())
        if (!a.texts.empty() && a.texts[0].find("is not one of the company's income sources") != std::string::npos)
            first = &a;
    ASSERT_NE(first, nullptr);
    const std::vector<std::string> alerts = testsupport::AlertTextsSince(shown);
    ASSERT_GE(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], "The hours \"-60.00\" are not hours of one day.  Please type 0 to 23.99.");
    EXPECT_EQ(alerts[1], "The hours \"40,5\" are not hours of one day.  Please type 0 to 23.99.");
    const auto punches = saved();
    ASSERT_EQ(punches.size(), 1u);
    EXPECT_EQ(Packed(punches[0].hours), 2);
    EXPECT_EQ(Packed(punches[0].hundredths), 50);
    EXPECT_EQ(tcutils::PunchThousandths(punches[0]), 2500);
    EXPECT_EQ(Packed(punches[0].code), kPunchOvertime);
    DisposeHandle(NEWPREFS_TCDEFAULTS);
    NEWPREFS_TCDEFAULTS = nullptr;
}

TEST_F(TimeCardWindow, TheIncomeSourceCompletesAndComesFromItsList) {
    NEWPREFS_TCDEFAULTS = NewHandleClear(sizeof(TimeCardRec));
    **TypedHandle<TimeCardRec>(NEWPREFS_TCDEFAULTS) = TimeCardRec{(1 << tcHoursByCode) | (1 << 24), 40000, 10000};
    select(1);
    user.waitDialog(9000);
    user.type("12/7/26").key("tab").key("tab").key("tab").type("4").key("tab").type("r");
    user.expectItemText(kNameItem, kEmployee);
    // Command-L: the list in alphabetical order; "Regular OT" is its second row.
    user.key("cmd-l").waitDialog(1551).clickItemAt(4, Point{16, 20}).clickItem(1);
    user.waitDialog(9000).clickItem(kSaveItem).waitAlert().alertButton(1).clickItem(kCloseItem);
    TIMECARD_ACCESSTIMECARD(true);
    const auto punches = saved();
    ASSERT_EQ(punches.size(), 1u);
    EXPECT_EQ(Packed(punches[0].code), kPunchOvertime);
    DisposeHandle(NEWPREFS_TCDEFAULTS);
    NEWPREFS_TCDEFAULTS = nullptr;
}

TEST_F(TimeCardWindow, ErasingADateRemovesThePunchOnSave) {
    writePunches({Punch(At(2026, 12, 7, 8), 8), Punch(At(2026, 12, 8, 8), 4)});
    select(1);
    // The last punch is in row 1 and the focus in row 2; going back passes
    // over row 1's income source and computed hours to its Out, In and Date.
    user.waitDialog(9000).expectItemText(6, kEmployee);
    user.key("shift-tab").key("shift-tab").key("shift-tab");
    user.key("backspace").clickItem(kSaveItem).waitAlert().alertButton(1).clickItem(kCloseItem);
    TIMECARD_ACCESSTIMECARD(true);
    const auto punches = saved();
    ASSERT_EQ(punches.size(), 1u);
    EXPECT_EQ(Packed(punches[0].timeIn), At(2026, 12, 7, 8));
}

TEST_F(TimeCardWindow, ClosingWithChangesAsksAndCancelKeepsTheWindow) {
    select(1);
    user.waitDialog(9000).type("12/7/26").key("tab").type("8").key("tab");
    user.clickItem(kCloseItem).waitAlert().alertButton(3);
    user.waitDialog(9000).clickItem(kCloseItem).waitAlert().alertButton(2);
    TIMECARD_ACCESSTIMECARD(true);
    EXPECT_FALSE(exists(std::string("Employees/") + kEmployee + ".Logs"));
    EXPECT_EQ(user.lastAlert()->alertID, 1000);
}

TEST_F(TimeCardWindow, IncompleteRowsAreNamed) {
    struct Case {
        const char* what;
        std::function<void(platform::ScriptedUser&)> type;
        const char* message;
    };
    const Case cases[] = {
        {"an In without an Out", [](platform::ScriptedUser& u) { u.type("12/7/26").key("tab").type("8"); },
         "All \"In\" entries must have corresponding \"Out\" entries before going on!"},
        {"a date without a time", [](platform::ScriptedUser& u) { u.type("12/7/26"); },
         "All entries with a date must also have a time before going on!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select(1);
        user.waitDialog(9000);
        c.type(user);
        user.clickItem(kSaveItem).waitAlert().alertButton(1);
        user.waitDialog(9000).clickItem(kCloseItem).waitAlert().alertButton(2);
        TIMECARD_ACCESSTIMECARD(true);
        ASSERT_NE(user.lastAlert(), nullptr);
        bool seen = false;
        for (const auto& a : platform::ShownAlerts()) seen = seen || (!a.texts.empty() && a.texts[0] == c.message);
        EXPECT_TRUE(seen);
        EXPECT_FALSE(exists(std::string("Employees/") + kEmployee + ".Logs"));
        user.clear();
    }
}

// A time that is no time of day is refused, not wrapped round or cut: Tab
// names it and keeps the focus in its field, and saving names it, with
// nothing saved. The same holds for a time left by a click instead of Tab.
// Letters other than A, P and M are not typed into a time.
TEST_F(TimeCardWindow, ImpossibleTimesAreRefused) {
    auto message = [](const std::string& shown) {
        return "The time \"" + shown +
               "\" is not a time of day.  Please type the hour (0 to 23, or 1 to 12 with AM or PM) and the minutes "
               "(0 to 59), such as 8:30 AM.";
    };
    const struct {
        const char* typed;
        const char* shown;  // what the field (of eight characters) holds: "-" types "AM"
        bool clickAway;     // leave the In field by a click into Out, type 5 there
    } cases[] = {
        {"25:00", "25:00", false}, {"12:61", "12:61", false}, {"1a:00", "1a:00", false}, {"830", "830", false},
        {"13 PM", "13 PM", false}, {"0 am", "0 am", false},   {"8::30", "8::30", false}, {"1,2,3", "123", false},
        {"12.345", "12.345", false}, {"-5", "AM5", false},    {"1e5:75", "15:75", false},  {"0x10", "010", false},
        {"99999999999", "99999999", false}, {"12abc:", "12a:", false}, {" ", " ", false},
        {"25:00", "25:00", true},  {"7:60", "7:60", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.clickAway ? " (click)" : ""));
        const std::size_t shown = platform::ShownAlerts().size();
        std::string held;
        select(1);
        user.waitDialog(9000).type("12/7/26").key("tab").type(c.typed);
        if (c.clickAway) {
            user.clickItemAt(kNameItem, Point{kRow1OutV, kRow1OutH});
            user.type("5");
        } else {
            user.key("tab").waitAlert().alertButton(1);  // refused and named: the focus stays
        }
        user.then([&held] {
            BassTextHndl in = (**TIMECARD_FIRSTTCTEXT).next;
            Str255 text;
            UTILITIES_TEXTFIELDSTRING((**in).te, text, true);
            held = text.utf8();
        });
        user.clickItem(kSaveItem).waitAlert().alertButton(1);
        user.waitDialog(9000).clickItem(kCloseItem).waitAlert().alertButton(2);
        TIMECARD_ACCESSTIMECARD(true);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(held, c.shown);
        const std::vector<std::string> alerts = testsupport::AlertTextsSince(shown);
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.front(), message(c.shown));
        EXPECT_FALSE(exists(std::string("Employees/") + kEmployee + ".Logs"));
        user.clear();
    }
}

// A date that does not read ("1,2,3" is no 1/2/03, nor "1/4/26/99"
// 1/4/26) is named when Tab leaves it; it stays in its field, selected, so
// that the date typed next replaces it instead of being added to it.
TEST_F(TimeCardWindow, ADateThatDoesNotReadIsNamedOnTabAndKeptForCorrection) {
    auto fieldText = [](int index) {
        BassTextHndl f = TIMECARD_FIRSTTCTEXT;
        for (int k = 0; k < index && f; ++k) f = (**f).next;
        Str255 text;
        if (f) UTILITIES_TEXTFIELDSTRING((**f).te, text, true);
        return text.utf8();
    };
    for (const char* typed : {"13/45/26", "1,2,3", "1/4/26/99", "2/30/26"}) {
        SCOPED_TRACE(typed);
        const std::size_t shown = platform::ShownAlerts().size();
        std::string held, corrected;
        bool movedOn = false;
        select(1);
        user.waitDialog(9000).type(typed).key("tab").waitAlert().alertButton(1);
        user.then([&] { held = fieldText(0); });
        user.type("12/7/26").key("tab");
        user.then([&] {
            corrected = fieldText(0);
            movedOn = TIMECARD_CURRTCTEXT == (**TIMECARD_FIRSTTCTEXT).next;
        });
        user.clickItem(kCloseItem).waitAlert().alertButton(2);  // not saved
        TIMECARD_ACCESSTIMECARD(true);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(held, typed);
        EXPECT_EQ(corrected, "12/7/26");
        EXPECT_TRUE(movedOn) << "the date read, Tab goes on to the In field";
        const std::vector<std::string> alerts = testsupport::AlertTextsSince(shown);
        ASSERT_FALSE(alerts.empty());
        EXPECT_EQ(alerts.front(), timecard::DateProblem(Str255(typed)));
        user.clear();
    }
}

// A time field takes only what a time holds: digits, ":" and ".", blanks,
// and A, P and M on the 12-hour clock; other letters are not typed.
TEST_F(TimeCardWindow, ATimeFieldTakesOnlyWhatATimeHolds) {
    const struct {
        const char* typed;
        const char* held;
    } cases[] = {{"12a25:bc", "12a25:"}, {"X", ""}, {"8:30 pm", "8:30 pm"}, {"7.5Q", "7.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string held;
        select(1);
        user.waitDialog(9000).type("12/7/26").key("tab").type(c.typed);
        user.then([&] {
            Str255 text;
            UTILITIES_TEXTFIELDSTRING((**TIMECARD_CURRTCTEXT).te, text, true);
            held = text.utf8();
        });
        user.clickItem(kCloseItem).waitAlert().alertButton(2);  // not saved
        TIMECARD_ACCESSTIMECARD(true);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(held, c.held);
        user.clear();
    }
}

// The grid's field takes the edit keys: Command-A selects its text and
// Command-C copies it; Command-V pastes what the field takes (the letter is
// left out of a date), replacing the selection, and the punch is saved so.
TEST_F(TimeCardWindow, TheGridTakesSelectAllCopyAndPaste) {
    select(1);
    user.waitDialog(9000).type("12/7/26").key("cmd-a").key("cmd-c");
    user.then([] {
        EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "12/7/26");
        const std::string clip = "12/8x/26";
        ZeroScrap();
        PutScrap(long(clip.size()), kScrapFlavorTypeText, clip.data());
    });
    user.key("cmd-a").key("cmd-v");
    user.key("tab").type("8").key("tab").type("5").key("tab");
    user.clickItem(kSaveItem).waitAlert().alertButton(1).clickItem(kCloseItem);
    TIMECARD_ACCESSTIMECARD(true);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const auto punches = saved();
    ASSERT_EQ(punches.size(), 1u);
    EXPECT_EQ(Packed(punches[0].timeIn), At(2026, 12, 8, 8));
    EXPECT_EQ(Packed(punches[0].timeOut), At(2026, 12, 8, 17));
}

TEST_F(TimeCardWindow, WithoutAnEmployeeTypingAsksForOne) {
    user.waitDialog(9000).type("1").waitAlert().alertButton(1).waitDialog(9000).clickItem(kCloseItem);
    TIMECARD_ACCESSTIMECARD(true);
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts[0], "Please select an employee from the list before working with this screen!");
}

// The visible window titled with the quick-help file's name; nil when none.
WindowPtr QuickHelpWindow() {
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
        Str255 title;
        GetWTitle(w, title);
        if (IsWindowVisible(w) && title == Str255(kQuickHelpFileName)) return w;
    }
    return nullptr;
}

TEST_F(TimeCardWindow, HelpShowsTheTimeCardPageOfTheQuickHelp) {
    // Without the help file the Help button shows nothing and says nothing.
    user.waitDialog(9000).clickItem(kHelpItem).then([] { EXPECT_EQ(QuickHelpWindow(), nullptr); });
    user.clickItem(kCloseItem);
    TIMECARD_ACCESSTIMECARD(true);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(user.lastAlert(), nullptr);
    user.clear();

    ::mkdir((home() + "/Defaults").c_str(), 0700);
    GLOBALVARIABLES_ALTVREFS[0] = platform::DirIDOfPath(home() + "/Defaults");
    FSSpec spec{};
    FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[0], Str255(kQuickHelpFileName), &spec);
    ASSERT_TRUE(hmhelp::BuildHelpFile("set 22 Time Cards\npage 2201 open Time cards\n| Punches.\n", spec, nullptr));
    user.waitDialog(9000).then([] { EXPECT_EQ(QuickHelpWindow(), nullptr); });  // opened hidden
    user.clickItem(kHelpItem).then([] {
        EXPECT_NE(QuickHelpWindow(), nullptr);
        platform::WriteScreenPNG(testsupport::ScreensFolder("timecards") + "/time-card-help.png");
    });
    user.waitDialog(9000).clickItem(kCloseItem);
    TIMECARD_ACCESSTIMECARD(true);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(QuickHelpWindow(), nullptr);  // shut with the window
    GLOBALVARIABLES_ALTVREFS[0] = 0;
}

// The help file the starting data installs has the window's page: the Help
// button shows it, and the viewer's Print prints the title and the text of
// every page of it, folded or not.
TEST_F(TimeCardWindow, HelpFromTheInstalledFileShowsAndPrintsEveryPage) {
    ASSERT_EQ(platform::zip::Unpack(PAYROLL_STARTING_DATA, home()), noErr);
    GLOBALVARIABLES_ALTVREFS[0] = platform::DirIDOfPath(home() + "/Starting Data/Defaults ƒ");
    platform::ResetPrintingForTesting();
    bool shown = false;
    user.waitDialog(9000).clickItem(kHelpItem).then([&] {
        WindowPtr viewer = QuickHelpWindow();
        ASSERT_NE(viewer, nullptr);
        shown = true;
        platform::WriteScreenPNG(testsupport::ScreensFolder("timecards") + "/time-card-help-installed.png");
        // The viewer floats beside the window: its Print button, clicked where it is drawn.
        ControlHandle print = nullptr;
        for (ControlHandle c : platform::ControlsOf(viewer)) {
            Str255 title;
            GetControlTitle(c, title);
            if (title == Str255("Print ")) print = c;
        }
        ASSERT_NE(print, nullptr);
        Rect r{};
        GetControlBounds(print, &r);
        Point p{SmallInt((r.top + r.bottom) / 2), SmallInt((r.left + r.right) / 2)};
        SetPortWindowPort(viewer);
        LocalToGlobal(&p);
        user.clickAt(p).waitDialog(9000).clickItem(kCloseItem);
    });
    TIMECARD_ACCESSTIMECARD(true);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(shown);
    EXPECT_EQ(user.lastAlert(), nullptr);
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    const std::optional<std::string> text = pdfprobe::Text(pdf);
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    std::string flat;  // the lines joined, as the page wraps them
    for (char c : *text) flat += c == '\n' ? ' ' : c;
    for (const char* want : {"Time cards", "Choose an employee from the list", "Saving and printing",
                             "prints the shown employee"})
        EXPECT_NE(flat.find(want), std::string::npos) << want << " in " << *text;
    GLOBALVARIABLES_ALTVREFS[0] = 0;
    platform::ResetPrintingForTesting();
}

}  // namespace

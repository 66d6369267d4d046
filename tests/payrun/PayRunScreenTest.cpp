// The pay-run screen with the sample company: loading an employee's check,
// the move to the next employee, the date warning, printing, recording and
// queueing a check, editing its cells, and adding and removing items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainLoops.h"
#include "app/InitUtils.h"
#include "app/NewPrefs.h"
#include "app/NewPrefsStorage.h"
#include "benefits/HoursCalculators.h"
#include "calc/ErrorChecker.h"
#include "calc/CalcUtils.h"
#include "calc/JobCosting.h"
#include "calc/ProcessPayrollUnit.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/PrintQueueUnit.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/ProcessPayrollAuto.h"
#include "payrun/ProcessPayrollHours.h"
#include "payrun/QueueUtils.h"
#include "payrun/V17Wizard.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/TextEdit.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "ui/CustomLists.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"
#include "tests/support/MainWindow.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"

namespace {

using processpayroll::Output;

class PayRunScreen : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        window = mainwindowtest::OpenMainWindow();
        ASSERT_NE(window, nullptr);
        GLOBALVARIABLES_G_CURRENTMODE = kModeProcessPayroll;
        // The Process Payroll tab's items after the window's own.
        Handle items = GetResource(FourCC("DITL"), 602);
        ASSERT_NE(items, nullptr);
        AppendDITL(window, items, overlayDITL);
        ReleaseResource(items);
        const Rect bar{118, 677, 440, 693};
        TheTabData().scrollBar = NewControl(EZWindow(), &bar, Str255(), true, 0, 0, 0, scrollBarProc, 0);
        // Shah is marked: the run passes over her.
        setRows({"Carter, James", "\x03Shah, Priya", "Lopez, Maria"});
        SETPRINTUNIT_SHOWDATEDLOG = false;
        platform::SetClockForTesting(platform::MacSeconds(2026, 12, 11, 9, 0, 0));
    }
    void TearDown() override {
        user.clear();
        if (GLOBALVARIABLES_G_ADDITEMINPPDLOG) DisposeDialog(GLOBALVARIABLES_G_ADDITEMINPPDLOG);
        GLOBALVARIABLES_G_ADDITEMINPPDLOG = nullptr;
        GLOBALVARIABLES_G_ADDITEMINPPLIST = nullptr;
        PROCESSPAYROLL_DISPOSMODULES();
        mainwindowtest::FreeTabData();
        if (window) DisposeDialog(window);
        GLOBALVARIABLES_EZWINDOW = nullptr;
        GLOBALVARIABLES_EZEMPLIST = nullptr;
        SampleCompany::TearDown();
    }

    void setRows(const std::vector<std::string>& rows) {
        ListHandle list = GLOBALVARIABLES_EZEMPLIST;
        LDelRow(0, 0, list);
        LAddRow(SmallInt(rows.size()), 0, list);
        for (std::size_t r = 0; r < rows.size(); ++r)
            LSetCell(rows[r].data(), SmallInt(rows[r].size()), Cell{SmallInt(r), 0}, list);
    }
    static void select(SmallInt row) { LSetSelect(true, Cell{row, 0}, GLOBALVARIABLES_EZEMPLIST); }
    static SmallInt selected() {
        Cell cell{0, 0};
        return LGetSelect(true, &cell, GLOBALVARIABLES_EZEMPLIST) ? cell.v : SmallInt(-1);
    }
    static std::string shown() { return Str255(TheTabData().title).utf8(); }
    // Loads the employee of the row as the list does.
    void load(SmallInt row) {
        select(row);
        LoadUpNewPreview(Str255());
        ASSERT_NE(GLOBALVARIABLES_MAINBLOCK, nullptr);
        DISKUTILS_CHECKEDREWRITE = true;
    }
    static YTDRecInMemHndl line(int n) {
        YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD;
        while (l && n-- > 0) l = (**l).next;
        return l;
    }
    // Types text into the open field and marks the check edited, as the main loop does.
    static void typeIntoField(const std::string& text) {
        TEHandle te = TheTabData().activeText;
        ASSERT_NE(te, nullptr);
        TESetText(text.data(), long(text.size()), te);
        if (!GLOBALVARIABLES_PROCESSDIRTY) PROCESSPAYROLL_DIRTYPROCESS();
    }
    // Types hours into the differential row of the first line, whose rate is
    // rateCents an hour; the first line after the commit.
    static YTDRecInMemHndl typeDifferentialHours(LongInt rateCents, const std::string& hours) {
        YTDRecInMemHndl first = line(0);
        (**first).diff1On = true;
        (**first).diff1Rate = rateCents;
        PROCESSPAYROLL_SELECTPPFIELD(3, 2);
        EXPECT_TRUE(TheTabData().extraRow1);
        typeIntoField(hours);
        PROCESSPAYROLL_SELECTPPFIELD(0, 0);
        return line(0);
    }
    static SmallInt displayRow(YTDRecInMemHndl target) {
        for (SmallInt row = 1; row < 200; ++row) {
            bool ot = false, dot = false;
            if (PROCESSPAYROLL_RETURNPPRECORD(row, ot, dot) == target && !ot && !dot) return row;
        }
        return -1;
    }
    static std::string lastAlert() {
        const auto& alerts = platform::ShownAlerts();
        if (alerts.empty()) return "";
        std::string all;
        for (const std::string& t : alerts.back().texts) all += t;
        return all;
    }

    DialogPtr window = nullptr;
};

TEST_F(PayRunScreen, DateWarningOnlyBeyondSevenDays) {
    unsigned long clock = 0;
    GetDateTime(&clock);
    const LongWord now = LongWord(clock);
    struct Case {
        bool usePP;
        long offset;
        bool warned;
    } cases[] = {{false, 604800, false}, {false, 604801, true}, {false, -604800, false},
                 {false, -604801, true}, {true, 604801, true},  {true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + (c.usePP ? " period end" : " check date"));
        SETPRINTUNIT_SHOWDATEDLOG = false;
        GLOBALVARIABLES_USEPP = c.usePP;
        // The other date is far off: only the chosen one counts.
        GLOBALVARIABLES_TODAYSDATE = c.usePP ? now + 90 * 86400 : LongWord(long(now) + c.offset);
        GLOBALVARIABLES_TODAYSDATE2 = c.usePP ? LongWord(long(now) + c.offset) : now + 90 * 86400;
        PROCESSPAYROLL_CHECKSHOWDATEDLOG();
        EXPECT_EQ(SETPRINTUNIT_SHOWDATEDLOG, c.warned);
    }
    // Once set, the warning stays whatever the date.
    SETPRINTUNIT_SHOWDATEDLOG = true;
    GLOBALVARIABLES_TODAYSDATE2 = now;
    PROCESSPAYROLL_CHECKSHOWDATEDLOG();
    EXPECT_TRUE(SETPRINTUNIT_SHOWDATEDLOG);
}

// Tab through the check in a window too short to show all of it: the field
// being edited always shows in the check area, the grid scrolling down page
// by page and back to the top when the caret wraps to the first line. A page
// (counted from the top of the tab) is taller than the check area here, so a
// page down can carry the field past the area's top: it comes back.
TEST_F(PayRunScreen, TabKeepsTheFieldInTheCheckArea) {
    SizeWindow(EZWindow(), 693, 260, false);
    load(2);
    MAINLOOPS_FIXUPPPCTLS();
    ControlHandle bar = TheTabData().scrollBar;
    ASSERT_GT(GetControlMaximum(bar), 0) << "the check is longer than the window";
    const Rect area = processpayroll::CheckAreaRect();
    bool scrolled = false, back = false;
    for (int tab = 0; tab < 40; ++tab) {
        MAINLOOPS_HANDLEPPTAB();
        TEHandle te = TheTabData().activeText;
        ASSERT_NE(te, nullptr) << tab;
        const Rect v = (**te).viewRect;
        EXPECT_TRUE(PtInRect(Point{v.top, v.left}, &area) || PtInRect(Point{v.bottom, v.right}, &area))
            << tab << ": field at " << v.top << "," << v.left << ", scroll " << GetControlValue(bar);
        if (GetControlValue(bar) > 0) scrolled = true;
        if (scrolled && GetControlValue(bar) == 0) back = true;
    }
    EXPECT_TRUE(scrolled);
    EXPECT_TRUE(back);
}

// Shift-Tab goes back over the whole of Tab's round through a check whose
// first line has a differential row, in the reverse order, the field being
// edited showing in the check area at every step (the grid scrolling back up
// as it goes).
TEST_F(PayRunScreen, ShiftTabGoesBackOverTabsWholeRound) {
    SizeWindow(EZWindow(), 693, 260, false);
    load(2);
    YTDRecInMemHndl first = line(0);
    ASSERT_NE(first, nullptr);
    (**first).diff1On = true;
    (**first).diff1Rate = 2000;
    MAINLOOPS_FIXUPPPCTLS();
    ControlHandle bar = TheTabData().scrollBar;
    const Rect area = processpayroll::CheckAreaRect();
    struct Caret {
        void* line;
        SmallInt right;
        bool extra1, extra2;
        bool operator==(const Caret&) const = default;
    };
    auto caret = [&] {
        const VOVudDLogRec& tab = TheTabData();
        EXPECT_NE(tab.activeText, nullptr);
        if (!tab.activeText) return Caret{};
        const Rect v = (**tab.activeText).viewRect;
        EXPECT_TRUE(PtInRect(Point{v.top, v.left}, &area) || PtInRect(Point{v.bottom, v.right}, &area))
            << "field at " << v.top << "," << v.left << ", scroll " << GetControlValue(bar);
        return Caret{tab.focusedLine, v.right, tab.extraRow1, tab.extraRow2};
    };
    const SmallInt kind = (**first).rec.kind;
    const SmallInt column = kind == 2 || kind == 3                                    ? 3
                            : BITCHECKER_INCISPERSOMETHING((**first).itemTypeWord) ? 2
                                                                                   : 1;
    PROCESSPAYROLL_SELECTPPFIELD(2, column);
    const Caret start = caret();
    std::vector<Caret> round{start};
    bool extraRowVisited = false;
    for (int k = 0; k < 80; ++k) {
        MAINLOOPS_HANDLEPPTAB();
        const Caret c = caret();
        if (c == start) break;
        extraRowVisited |= c.extra1;
        round.push_back(c);
    }
    ASSERT_EQ(caret(), start) << "Tab comes round to the first cell";
    ASSERT_GT(round.size(), 6u);
    EXPECT_TRUE(extraRowVisited);
    bool scrolled = false;
    for (std::size_t k = round.size(); k-- > 0;) {
        MAINLOOPS_HANDLEPPTAB(true);
        EXPECT_EQ(caret(), round[k]) << "step back " << round.size() - k;
        scrolled |= GetControlValue(bar) > 0;
    }
    EXPECT_TRUE(scrolled) << "the round goes past the check area";
    EXPECT_EQ(caret(), start);
    PROCESSPAYROLL_SELECTPPFIELD(0, 0);
}

TEST_F(PayRunScreen, LoadingFollowsTheListSelection) {
    EXPECT_EQ(LoadUpNewPreview(Str255()), 0);
    EXPECT_EQ(shown(), "Untitled");
    EXPECT_EQ(GLOBALVARIABLES_MAINBLOCK, nullptr);

    select(2);
    // The flags of the check shown before (one that replaced a check of its date) go.
    DISKUTILS_CHECKEDREWRITE = DISKUTILS_REWRITECHECK = true;
    LoadUpNewPreview(Str255());
    EXPECT_FALSE(DISKUTILS_CHECKEDREWRITE);
    EXPECT_FALSE(DISKUTILS_REWRITECHECK);
    EXPECT_EQ(shown(), "Lopez, Maria");
    EXPECT_TRUE(Str255(GLOBALVARIABLES_G_CURRENTFILENAME) == "Lopez, Maria");
    ASSERT_NE(GLOBALVARIABLES_FIRSTYTD, nullptr);
    EXPECT_EQ(SETPRINTUNIT_NETPAY, 210000 - 8615 - 13020 - 3045 - 9838);
    EXPECT_EQ(platform::DialogItemTextUtf8(window, 17), "Lopez, Maria");
    // The hours of the first line are open for typing.
    EXPECT_EQ(TheTabData().focusedLine, static_cast<void*>(GLOBALVARIABLES_FIRSTYTD));
    EXPECT_NE(TheTabData().activeText, nullptr);
    EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);

    // The silent form loads by name and leaves the name box alone; a field
    // typed into on the check it replaces is dropped with that check.
    typeIntoField("5");
    LoadUpNewPreview(Str255("Carter, James"));
    EXPECT_EQ(TheTabData().activeText, nullptr);
    PROCESSPAYROLL_SELECTPPFIELD(0, 0);
    EXPECT_TRUE(Str255(GLOBALVARIABLES_G_CURRENTFILENAME) == "Carter, James");
    EXPECT_EQ(platform::DialogItemTextUtf8(window, 17), "Lopez, Maria");
}

TEST_F(PayRunScreen, NextEmployeePassesOverMarkedRowsAndEndsTheRun) {
    load(0);
    PROCESSPAYROLL_GOTONEXTEMPLOYEE(false);
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(shown(), "Lopez, Maria");
    PROCESSPAYROLL_GOTONEXTEMPLOYEE(false);
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(shown(), "Untitled");
    EXPECT_EQ(GLOBALVARIABLES_FIRSTYTD, nullptr);
    EXPECT_EQ(TheTabData().activeText, nullptr);

    // Remaining rows all marked: the run ends at once.
    setRows({"Carter, James", "\x03Shah, Priya", "\rLopez, Maria"});
    load(0);
    PROCESSPAYROLL_GOTONEXTEMPLOYEE(false);
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(shown(), "Untitled");

    // No selection: the first unmarked row.
    setRows({"\x03Shah, Priya", "Lopez, Maria"});
    PROCESSPAYROLL_GOTONEXTEMPLOYEE(false);
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(shown(), "Lopez, Maria");
}

TEST_F(PayRunScreen, QueueingSkipsTheOptionsDialogAndMovesOn) {
    // With no check on screen nothing goes out.
    EXPECT_FALSE(processpayroll::OutputCheck(Output::Queue));
    EXPECT_TRUE(queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]).empty());
    load(0);
    SETPRINTUNIT_SHOWDATEDLOG = true;  // due, but queueing never asks
    user.waitAlert().alertButton(1);   // the check added to the queue, told
    EXPECT_TRUE(processpayroll::OutputCheck(Output::Queue));
    EXPECT_TRUE(user.finished());
    const auto queued = queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(shown(), "Lopez, Maria");
    EXPECT_TRUE(history("Carter, James").empty());
}

// Record and Add to Queue (the tab's icons, as the menu's commands) tell
// the check written and where: the number and date the pay history holds,
// or the queue. On a full disk nothing is written, the person is told why by
// the writer's own message, and no second alert says it was written.
TEST_F(PayRunScreen, RecordAndQueueTellTheCheckWrittenOrWhyNot) {
    const std::string folder = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]);
    struct Case {
        const char* what;
        SmallInt icon;
        bool diskFull;
        const char* why;  // on a full disk: what the message names
    };
    const Case cases[] = {
        {"record, disk full", 1304, true, "Nothing of it was posted"},
        {"queue, disk full", 1305, true, "Error #-34 (the disk is full) while "},
        {"queue", 1305, false, nullptr},
        {"record", 1304, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(2);
        const std::size_t before = platform::ShownAlerts().size();
        user.clear();
        if (c.diskFull) {
            user.parse("if alert\nalert button 1\nend\nif alert\nalert button 1\nend\n");
            platform::test::FillDiskAfterBytes(0);
        } else {
            user.waitAlert().alertButton(1);
        }
        PROCESSPAYROLL_HANDLEPROCESSPAYROLLICONCOMMAND(c.icon);
        platform::test::FillDiskAfterBytes(-1);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        std::vector<std::string> told;
        for (std::size_t k = before; k < platform::ShownAlerts().size(); ++k)
            told.push_back(platform::ShownAlerts()[k].texts.empty() ? "" : platform::ShownAlerts()[k].texts.front());
        const auto posted = history("Lopez, Maria");
        const auto queued = queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]);
        if (c.diskFull) {
            EXPECT_TRUE(posted.empty());
            EXPECT_TRUE(queued.empty());
            ASSERT_FALSE(told.empty());
            EXPECT_NE(told.back().find(c.why), std::string::npos) << told.back();
            for (const std::string& t : told) EXPECT_EQ(t.find("was written"), std::string::npos) << t;
            EXPECT_EQ(selected(), 2) << "the screen stays on the employee";
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        if (c.icon == 1304) {
            ASSERT_EQ(posted.size(), 1u);
            const YTDIndexRec& index = posted[0].index;
            EXPECT_EQ(told[0], "The check of Lopez, Maria was written: " +
                                   (index.checkNumber == kDirectDepositCheckNumber
                                        ? std::string("direct deposit")
                                        : "check " + std::to_string(index.checkNumber)) +
                                   " of " + utilities::ShortDateText(index.postingDate).utf8() +
                                   " posted to its pay history \"Lopez, Maria.RECS\" in the folder \"" + folder +
                                   "\".");
        } else {
            EXPECT_TRUE(posted.empty());
            EXPECT_EQ(queued.size(), 1u);
            EXPECT_EQ(told[0], "The check of Lopez, Maria was written: added to the payroll queue \"Payroll Queue\" "
                               "in the folder \"" +
                                   folder + "\".");
        }
    }
}

TEST_F(PayRunScreen, CancelledOptionsOrEditedCheckStayOnTheEmployee) {
    load(2);
    // The options dialog is due and cancelled: nothing is posted.
    SETPRINTUNIT_SHOWDATEDLOG = true;
    user.clickItem(2);
    EXPECT_FALSE(processpayroll::OutputCheck(Output::Record));
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(history("Lopez, Maria").empty());
    EXPECT_EQ(selected(), 2);

    // An edited check: alert 704 cancelled stops before anything else.
    SETPRINTUNIT_SHOWDATEDLOG = false;
    PROCESSPAYROLL_DIRTYPROCESS();
    user.alertButton(2);
    EXPECT_FALSE(processpayroll::OutputCheck(Output::Record));
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(history("Lopez, Maria").empty());

    // Recording goes through and the screen ends the run after the last row.
    GLOBALVARIABLES_PROCESSDIRTY = false;
    user.waitAlert().alertButton(1);  // the check recorded, told
    EXPECT_TRUE(processpayroll::OutputCheck(Output::Record));
    EXPECT_EQ(history("Lopez, Maria").size(), 1u);
    EXPECT_EQ(selected(), -1);
    EXPECT_EQ(shown(), "Untitled");
}

TEST_F(PayRunScreen, DisplayRowsFollowOvertimeRowsAndGroupBreaks) {
    load(2);
    YTDRecInMemHndl first = line(0), second = line(1);
    ASSERT_NE(second, nullptr);
    const SmallInt before = displayRow(second);
    EXPECT_EQ(displayRow(first), 2);
    (**first).diff1On = true;
    EXPECT_EQ(displayRow(second), before + 1);
    bool ot = false, dot = false;
    EXPECT_EQ(PROCESSPAYROLL_RETURNPPRECORD(3, ot, dot), first);
    EXPECT_TRUE(ot);
    // Every line is found on some row, deductions after a three-row break.
    YTDRecInMemHndl lastIncome = nullptr, firstDeduction = nullptr;
    for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next) {
        EXPECT_GT(displayRow(l), 0);
        if ((**l).rec.kind == 2 && !firstDeduction) firstDeduction = l;
        if ((**l).rec.kind != 2 && (**l).rec.kind != 3 && !firstDeduction) lastIncome = l;
    }
    ASSERT_NE(firstDeduction, nullptr);
    EXPECT_EQ(displayRow(firstDeduction), displayRow(lastIncome) + 1 + ((**lastIncome).diff1On ? 1 : 0) + 3);
    (**first).diff1On = false;
}

TEST_F(PayRunScreen, EditingIncomeCellsRecomputesTheLine) {
    NEWPREFS_QUICKCALC = true;
    load(2);
    YTDRecInMemHndl first = line(0);
    const LongInt rate = (**first).rec.rate;
    ASSERT_GT(rate, 0);
    // The amount of an income cannot be typed: it is computed again, and the
    // person is told that what was typed was not kept.
    PROCESSPAYROLL_SELECTPPFIELD(2, 3);
    typeIntoField("1.00");
    const LongInt amount = (**first).rec.amount;
    user.waitAlert().alertButton(1);
    PROCESSPAYROLL_SELECTPPFIELD(0, 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(lastAlert(),
              "The amount of an income line is worked out from its rate and hours, so the amount typed was not kept.  "
              "Type the rate or the hours instead.");
    EXPECT_EQ(Packed((**first).rec.amount), amount);
    EXPECT_EQ(TheTabData().activeText, nullptr);
    // Passing over the amount as it stands says nothing.
    PROCESSPAYROLL_SELECTPPFIELD(2, 3);
    PROCESSPAYROLL_SELECTPPFIELD(0, 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(Packed((**first).rec.amount), amount);

    // Overtime amounts truncate: 10.05 an hour for 1.333 hours is 13.39.
    first = typeDifferentialHours(1005, "1.333");
    EXPECT_EQ(Packed((**first).rec.hours2), 1333);
    EXPECT_EQ(Packed((**first).rec.amount2), 1339);
    // The gross changed, so the deductions were brought up to date.
    EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);
    LongInt gross = 0, net = 0, deductions = 0, employer = 0;
    UPDATEER_GETGROSSNET(gross, net, deductions, employer);
    EXPECT_EQ(gross, PROCESSPAYROLL_RETURNGROSS());
    EXPECT_EQ(net, gross - deductions);
    NEWPREFS_QUICKCALC = false;
}

// Hours typed below zero are refused with a message: the line keeps its
// hours, the field stays open to be corrected, and the check does not go out
// until it is.
TEST_F(PayRunScreen, HoursBelowZeroAreRefused) {
    load(2);
    YTDRecInMemHndl first = line(0);
    const LongInt hours = (**first).rec.hours;
    PROCESSPAYROLL_SELECTPPFIELD(2, 2);
    typeIntoField("-8");
    const std::string png = testsupport::ScreensFolder("payrun") + "/negative-hours.png";
    user.waitAlert().screenshot(png).alertButton(1);
    PROCESSPAYROLL_SELECTPPFIELD(0, 0);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(lastAlert(), processpayroll::kNegativeHoursText);
    EXPECT_NE(TheTabData().activeText, nullptr);
    EXPECT_EQ(Packed((**line(0)).rec.hours), hours);
    user.alertButton(1);
    EXPECT_FALSE(processpayroll::OutputCheck(Output::Record));
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(history("Lopez, Maria").empty());
    EXPECT_EQ(selected(), 2);
    // Corrected, the hours are taken.
    typeIntoField("8");
    PROCESSPAYROLL_SELECTPPFIELD(0, 0);
    EXPECT_EQ(TheTabData().activeText, nullptr);
    EXPECT_EQ(Packed((**line(0)).rec.hours), 8000);
}

// A pay rate typed below zero on the check is refused as hours are: the line
// keeps its rate and the field stays open to be corrected.
TEST_F(PayRunScreen, ARateBelowZeroIsRefused) {
    load(2);
    for (const char* typed : {"-18.50", "-0.001", "-0"}) {
        SCOPED_TRACE(typed);
        const LongInt rate = (**line(0)).rec.rate;
        PROCESSPAYROLL_SELECTPPFIELD(2, 1);
        typeIntoField(typed);
        if (std::string(typed) == "-0") {
            PROCESSPAYROLL_SELECTPPFIELD(0, 0);  // no rate at all is below nothing: taken
            EXPECT_EQ(Packed((**line(0)).rec.rate), 0);
            continue;
        }
        user.waitAlert().alertButton(1);
        PROCESSPAYROLL_SELECTPPFIELD(0, 0);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(lastAlert(), processpayroll::kNegativeRateText);
        EXPECT_NE(TheTabData().activeText, nullptr);
        EXPECT_EQ(Packed((**line(0)).rec.rate), rate);
        typeIntoField("18.5");
        PROCESSPAYROLL_SELECTPPFIELD(0, 0);
        EXPECT_EQ(TheTabData().activeText, nullptr);
        EXPECT_EQ(Packed((**line(0)).rec.rate), 18500);
    }
}

// Hours and rates typed on the check are read strictly: "40,5" is not 405
// hours, and "18.50." or "1.2345" no rate; each is refused with the field
// kept open and the line as it was.
TEST_F(PayRunScreen, TextThatIsNoNumberIsRefused) {
    load(2);
    for (const auto& [column, typed] : {std::pair{2, "40,5"}, {2, "8.0.0"}, {2, "1.2345"}, {1, "18.50."}, {1, "--1"}}) {
        const LongInt hours = (**line(0)).rec.hours;
        const LongInt rate = (**line(0)).rec.rate;
        PROCESSPAYROLL_SELECTPPFIELD(2, SmallInt(column));
        typeIntoField(typed);
        user.waitAlert().alertButton(1);
        PROCESSPAYROLL_SELECTPPFIELD(0, 0);
        EXPECT_TRUE(user.finished()) << typed;
        EXPECT_NE(lastAlert().find("Please type a number such as 40.00"), std::string::npos) << typed;
        EXPECT_NE(TheTabData().activeText, nullptr) << typed;
        EXPECT_EQ(Packed((**line(0)).rec.hours), hours) << typed;
        EXPECT_EQ(Packed((**line(0)).rec.rate), rate) << typed;
        typeIntoField(column == 2 ? "8" : "18.5");
        PROCESSPAYROLL_SELECTPPFIELD(0, 0);
        EXPECT_EQ(TheTabData().activeText, nullptr) << typed;
    }
    EXPECT_EQ(Packed((**line(0)).rec.rate), 18500);
}

// A number beyond what its field holds is refused as too large, with the
// field's limit, not as "not a number"; the line keeps what it had.
TEST_F(PayRunScreen, ANumberTooLargeIsRefusedWithTheLimit) {
    load(2);
    const struct {
        SmallInt column;
        const char* typed;
        const char* told;
    } cases[] = {
        {1, "2147483.65", "The rate is too large: it must be no more than 2,147,483.647."},
        {1, "25000000", "The rate is too large: it must be no more than 2,147,483.647."},
        {2, "2147484", "The number of hours is too large: it must be no more than 2,147,483.647."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const LongInt hours = (**line(0)).rec.hours;
        const LongInt rate = (**line(0)).rec.rate;
        PROCESSPAYROLL_SELECTPPFIELD(2, c.column);
        typeIntoField(c.typed);
        user.waitAlert().alertButton(1);
        PROCESSPAYROLL_SELECTPPFIELD(0, 0);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(lastAlert(), c.told);
        EXPECT_NE(TheTabData().activeText, nullptr) << "the field stays open to be corrected";
        EXPECT_EQ(Packed((**line(0)).rec.hours), hours);
        EXPECT_EQ(Packed((**line(0)).rec.rate), rate);
        typeIntoField(c.column == 2 ? "8" : "18.5");
        PROCESSPAYROLL_SELECTPPFIELD(0, 0);
        EXPECT_EQ(TheTabData().activeText, nullptr);
    }
}

// A check whose lines add to more than a pay history holds on one check is
// refused on every way out of the screen, with the limit named; nothing is
// printed, posted, registered or queued.
TEST_F(PayRunScreen, ACheckTooLargeForAPayHistoryIsRefusedWithTheLimit) {
    load(2);
    YTDRecInMemHndl first = line(0);
    (**first).rec.amount = 2100000000;  // 21,000,000.00
    (**first).rec.amount2 = 214748364;  // and 2,147,483.64 more
    const std::size_t registered = registerEntries().size();
    for (Output how : {Output::Print, Output::Record, Output::Queue}) {
        user.alertButton(1);
        EXPECT_FALSE(processpayroll::OutputCheck(how));
        EXPECT_TRUE(user.finished());
        EXPECT_NE(lastAlert().find("more than a pay history can hold on one check (21,474,836.47)"), std::string::npos)
            << lastAlert();
        EXPECT_NE(lastAlert().find("Lopez, Maria comes to gross pay of 23,"), std::string::npos) << lastAlert();
    }
    EXPECT_TRUE(history("Lopez, Maria").empty());
    EXPECT_EQ(registerEntries().size(), registered);
    EXPECT_TRUE(queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]).empty());
    EXPECT_EQ(selected(), 2);
}

// Hours typed on the screen that take a line past what one check holds
// (10,000.00 an hour for 2,500 hours) give the line what was earned; every
// way out of the screen refuses the check naming it, and with a shift
// differential beside it the sum of both, whole. Nothing is cut and posted.
TEST_F(PayRunScreen, HoursTypedPastWhatACheckHoldsAreRefusedNamingWhatWasEarned) {
    load(0);
    PROCESSPAYROLL_SELECTPPFIELD(2, 1);
    typeIntoField("10000");
    PROCESSPAYROLL_SELECTPPFIELD(2, 2);
    typeIntoField("2500");
    user.alertButton(1);  // the refusal as the hours are entered
    PROCESSPAYROLL_SELECTPPFIELD(0, 0);
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(TheTabData().activeText, nullptr) << lastAlert();
    EXPECT_EQ(LineAmount(**line(0), LineField::amount), 2500000000LL);
    const std::size_t registered = registerEntries().size();
    for (const bool differential : {false, true}) {
        if (differential) {
            user.alertButton(1);
            typeDifferentialHours(100000, "3500");  // 1,000.00 an hour: 3,500,000.00
            EXPECT_TRUE(user.finished());
        }
        for (Output how : {Output::Print, Output::Record, Output::Queue}) {
            SCOPED_TRACE(differential);
            user.alertButton(1);
            EXPECT_FALSE(processpayroll::OutputCheck(how));
            EXPECT_TRUE(user.finished());
            EXPECT_NE(lastAlert().find(differential ? "Carter, James comes to gross pay of 28,500,000.00"
                                                    : "Carter, James comes to gross pay of 25,000,000.00"),
                      std::string::npos)
                << lastAlert();
        }
    }
    EXPECT_TRUE(history("Carter, James").empty());
    EXPECT_EQ(registerEntries().size(), registered);
    EXPECT_TRUE(queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]).empty());
}

// 10,000.00 an hour for 2,500 hours typed in the line's cells: the line and
// the Gross Pay box show what was earned, 25,000,000.00, and the check is
// refused as the hours are entered; no tax is figured on it, neither by the
// quick calculation nor by the Recalculate button's. Record refuses it again
// without another word of its own, and the window's own drawing afterwards
// (the update after the alert) keeps the Gross Pay box at what was earned.
TEST_F(PayRunScreen, ALinePastWhatACheckHoldsShowsWhatWasEarnedAndNoTaxIsFiguredOnIt) {
    const std::string refusal =
        "The check of Carter, James comes to gross pay of 25,000,000.00, more than a pay history can hold on one "
        "check (21,474,836.47).";
    GrafPtr port = GetWindowPort(GetDialogWindow(window));
    auto texts = [port] {
        std::vector<std::string> drawn;
        for (const platform::DrawOp& op : platform::DrawOps(port))
            if (op.op == "Text") drawn.push_back(op.text);
        return drawn;
    };
    auto count = [](const std::vector<std::string>& drawn, const std::string& text) {
        return std::count(drawn.begin(), drawn.end(), text);
    };
    auto costLines = [] {
        int n = 0;
        for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next)
            n += (**l).rec.kind == ytdDeduction || (**l).rec.kind == ytdEmployer ? 1 : 0;
        return n;
    };
    for (const bool quickCalc : {true, false}) {
        SCOPED_TRACE(quickCalc ? "quick calculation" : "Recalculate button");
        NEWPREFS_QUICKCALC = quickCalc;
        load(0);
        ASSERT_GT(costLines(), 0) << "the taxes of the check as loaded";
        PROCESSPAYROLL_SELECTPPFIELD(2, 1);
        typeIntoField("10000");
        PROCESSPAYROLL_SELECTPPFIELD(2, 2);
        typeIntoField("2500");
        platform::ClearDrawOps(port);
        const std::size_t alerts = platform::ShownAlerts().size();
        user.alertButton(1);
        PROCESSPAYROLL_SELECTPPFIELD(0, 0);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(platform::ShownAlerts().size(), alerts + 1);
        EXPECT_EQ(lastAlert().rfind(refusal, 0), 0u) << lastAlert();
        if (!quickCalc) PROCESSPAYROLL_HANDLEPROCESSPAYROLL(16, EventRecord{});  // the Recalculate button
        EXPECT_EQ(LineAmount(**line(0), LineField::amount), 2500000000LL);
        EXPECT_EQ(costLines(), 0) << "no tax is figured on the line";
        processpayroll::RedrawCheckArea();
        std::vector<std::string> drawn = texts();
        EXPECT_GE(count(drawn, "25,000,000.00"), 2) << "the line and the Gross Pay box";
        EXPECT_EQ(count(drawn, "21,474,836.47"), 0);

        // Record: the refusal once, nothing posted; the update after it keeps the box.
        GLOBALVARIABLES_PROCESSDIRTY = false;
        user.alertButton(1);
        EXPECT_FALSE(processpayroll::OutputCheck(Output::Record));
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(platform::ShownAlerts().size(), alerts + 2);
        EXPECT_EQ(lastAlert().rfind(refusal, 0), 0u) << lastAlert();
        platform::ClearDrawOps(port);
        UPDATEER_CARBONDRAWEZWINDOW(EventRecord{});
        drawn = texts();
        EXPECT_GE(count(drawn, "25,000,000.00"), 2) << "the line and the Gross Pay box";
        EXPECT_EQ(count(drawn, "21,474,836.47"), 0);
        EXPECT_TRUE(history("Carter, James").empty());
        user.clear();
    }
    NEWPREFS_QUICKCALC = false;
}

// Amounts edited on the screen are the calculation's: a shift differential of
// 1.15 an hour for 7 hours is 8.05 (the product is exact, then cut to the
// cent), and 1.005 an hour for one hour of overtime is 1.01 (rounded once).
TEST_F(PayRunScreen, EditedAmountsAreTheCalculationsToTheCent) {
    NEWPREFS_QUICKCALC = true;
    load(0);
    YTDRecInMemHndl first = typeDifferentialHours(115, "7");
    EXPECT_EQ(Packed((**first).rec.hours2), 7000);
    EXPECT_EQ(Packed((**first).rec.amount2), 805);
    EXPECT_EQ(DifferentialAmount(115, 7000), 805) << "the calculation's own routine";
    (**first).diff1On = false;

    YTDRecInMemHndl overtime = nullptr;
    for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next)
        if ((**l).rec.kind == kItemGeneral && (**l).rec.item == 2) overtime = l;
    ASSERT_NE(overtime, nullptr);
    (**overtime).rec.rate = 1005;  // 1.005 an hour, in thousandths
    PROCESSPAYROLL_SELECTPPFIELD(displayRow(overtime), 2);
    typeIntoField("1");
    PROCESSPAYROLL_SELECTPPFIELD(0, 0);
    for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next)
        if ((**l).rec.kind == kItemGeneral && (**l).rec.item == 2) overtime = l;
    EXPECT_EQ(Packed((**overtime).rec.amount), 101);
    NEWPREFS_QUICKCALC = false;
}

// A check whose deductions are more than its pay is refused with the reason
// on every way out of the screen, and by the queue that the automatic pay
// run and the wizard fill; nothing is posted, registered or queued. The
// company's option lets it go; a check queued so is kept in the queue when
// it is recorded after the option was taken back.
TEST_F(PayRunScreen, ANegativeNetPayIsRefused) {
    load(2);
    YTDRecInMemHndl deduction = nullptr;
    for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l && !deduction; l = (**l).next)
        if ((**l).rec.kind == kItemDeduction) deduction = l;
    ASSERT_NE(deduction, nullptr);
    LongInt gross = 0, net = 0, deductions = 0, employer = 0;
    UPDATEER_GETGROSSNET(gross, net, deductions, employer);
    (**deduction).rec.amount += net + 15000;  // a net pay of -150.00
    const std::size_t registered = registerEntries().size();
    const std::string png = testsupport::ScreensFolder("payrun") + "/negative-net-pay.png";
    std::filesystem::remove(png);
    for (Output how : {Output::Print, Output::Record, Output::Queue}) {
        if (how == Output::Print) user.waitAlert().screenshot(png);
        user.alertButton(1);
        EXPECT_FALSE(processpayroll::OutputCheck(how));
        EXPECT_TRUE(user.finished());
        EXPECT_NE(lastAlert().find("Lopez, Maria has a negative net pay of -150.00"), std::string::npos) << lastAlert();
    }
    ERRORCHECKER_GETGROSSNET(gross, net, deductions, employer);
    ASSERT_EQ(SETPRINTUNIT_NETPAY, -15000);
    user.alertButton(1);
    EXPECT_FALSE(QUEUEUTILS_ADDTOQUEUE());
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(history("Lopez, Maria").empty());
    EXPECT_EQ(registerEntries().size(), registered);
    EXPECT_TRUE(queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]).empty());
    EXPECT_EQ(selected(), 2);
    EXPECT_TRUE(std::filesystem::exists(png));

    defaults().prefFlags |= LongInt(1) << pfAllowNegativeNet;
    user.waitAlert().alertButton(1);  // the check added to the queue, told
    EXPECT_TRUE(processpayroll::OutputCheck(Output::Queue));
    defaults().prefFlags &= ~(LongInt(1) << pfAllowNegativeNet);
    auto queued = queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(Packed(queued[0].entry.net), -15000);
    user.alertButton(1);
    SETPRINTUNIT_JUSTENTER = true;
    EXPECT_FALSE(PRINTQUEUEUNIT_PRINTAQUEUEENTRY(queued[0].id, true, true, false, false, false));
    SETPRINTUNIT_JUSTENTER = false;
    EXPECT_TRUE(user.finished());
    EXPECT_NE(lastAlert().find("negative net pay"), std::string::npos) << lastAlert();
    EXPECT_TRUE(history("Lopez, Maria").empty());
    EXPECT_EQ(registerEntries().size(), registered);
    queued = queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_GT(QueueRowCount(queued[0].entry), 0) << "the check stays in the queue";
}

TEST_F(PayRunScreen, TipsColumnOpensOnlyForSocialSecurityAndMedicare) {
    load(2);
    for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next) {
        if ((**l).rec.kind != 2) continue;
        const LongInt type = (**l).itemTypeWord;
        const bool tips = BITCHECKER_DEDISSS(type) || BITCHECKER_DEDISMEDICARE(type);
        PROCESSPAYROLL_SELECTPPFIELD(0, 0);
        PROCESSPAYROLL_SELECTPPFIELD(displayRow(l), 1);
        SCOPED_TRACE(Str255((**l).title).utf8());
        EXPECT_EQ(TheTabData().activeText != nullptr, tips);
    }
}

TEST_F(PayRunScreen, AddingItemsMarksTheListAndKeepsWhatWasLeftOff) {
    load(2);
    GLOBALVARIABLES_G_ADDITEMINPPDLOG = GetNewDialog(4101, nullptr, kFirstWindowOfClass);
    MAINLOOPS_CREATEADDPPVARSLIST();
    ListHandle list = GLOBALVARIABLES_G_ADDITEMINPPLIST;
    ASSERT_NE(list, nullptr);
    PROCESSPAYROLL_SETCORRECTPPITEMSINLIST();
    // Every deduction the check has is marked; incomes never are.
    const SmallInt firstDed = GLOBALVARIABLES_G_ADDPPFIRSTDED;
    for (RecInMemHndl d = GLOBALVARIABLES_FIRSTWITHHOLDING; d; d = (**d).next) {
        const std::string text = platform::ListCellText(list, Cell{SmallInt(firstDed + (**d).rec.itemIndex), 0});
        EXPECT_EQ(text[0], '\r') << text;
    }
    // The separators stay marked; the sample company has no income items of its own.
    EXPECT_EQ(platform::ListCellText(list, Cell{SmallInt(firstDed - 1), 0}), "\r-");

    // An item left off the check comes back with its pay quantity.
    // An item left off the check comes back with its pay quantity: the last
    // deduction is set aside as loading sets aside the items left off.
    RecInMemHndl* link = &GLOBALVARIABLES_FIRSTWITHHOLDING;
    while ((***link).next) link = &(***link).next;
    RecInMemHndl setAside = *link;
    *link = nullptr;
    (**setAside).next = GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING;
    GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING = setAside;
    (**setAside).entryValue = 12.5;
    const SmallInt index = (**setAside).rec.itemIndex;
    PROCESSPAYROLL_SETCORRECTPPITEMSINLIST();
    EXPECT_NE(platform::ListCellText(list, Cell{SmallInt(firstDed + index), 0})[0], '\r');
    PROCESSPAYROLL_ADDTORECSINMEM(SmallInt(firstDed + index), false);
    RecInMemHndl last = GLOBALVARIABLES_FIRSTWITHHOLDING;
    while ((**last).next) last = (**last).next;
    EXPECT_EQ(Packed((**last).rec.itemIndex), index);
    EXPECT_EQ(Packed((**last).entryValue), 12.5);
    for (RecInMemHndl i = GLOBALVARIABLES_G_IGNOREDFIRSTWITHHOLDING; i; i = (**i).next)
        EXPECT_NE(Packed((**i).rec.itemIndex), index);
    // Its row is marked again.
    PROCESSPAYROLL_SETCORRECTPPITEMSINLIST();
    EXPECT_EQ(platform::ListCellText(list, Cell{SmallInt(firstDed + index), 0})[0], '\r');

    // The dialog: Escape cancels and changes nothing.
    SmallInt kind = 0;
    user.key("escape");
    EXPECT_FALSE(PROCESSPAYROLL_ADDPPPAYROLLITEM(kind));
    EXPECT_TRUE(user.finished());
}

TEST_F(PayRunScreen, RemovingItemsKeepsRowsAndItemsInStep) {
    load(2);
    auto titles = [](RecInMemHndl head) {
        std::vector<std::string> t;
        for (; head; head = (**head).next) t.push_back(Str255((**head).title).utf8());
        return t;
    };
    const std::vector<std::string> deductions = titles(GLOBALVARIABLES_FIRSTWITHHOLDING);
    ASSERT_GE(deductions.size(), 2u);
    const SmallInt incomeRows = SmallInt(titles(GLOBALVARIABLES_FIRSTINCOME).size());
    const SmallInt lastDeduction = SmallInt(incomeRows + deductions.size());  // after the separator
    // The last deduction, then the first one; Escape does not close the dialog.
    SmallInt kind = 0;
    Point last{}, first{};
    // The rows' points do not depend on the dialog's place, so one dialog made
    // here gives them.
    {
        DialogPtr probe = GetNewDialog(4102, nullptr, kFirstWindowOfClass);
        ASSERT_NE(probe, nullptr);
        ASSERT_TRUE(CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(probe, 4, kDisabledListKind, 0));
        ListHandle list = CUSTOMLISTS_LISTOFITEM(probe, 4);
        LAddRow(SmallInt(lastDeduction + 1), 0, list);
        const Rect item = platform::DialogItemRect(probe, 4);
        Rect cell{};
        LRect(&cell, Cell{lastDeduction, 0}, list);
        last = Point{SmallInt(cell.top + 2 - item.top), SmallInt(cell.left + 4 - item.left)};
        LRect(&cell, Cell{SmallInt(incomeRows + 1), 0}, list);
        first = Point{SmallInt(cell.top + 2 - item.top), SmallInt(cell.left + 4 - item.left)};
        DisposeDialog(probe);
    }
    user.waitDialog(4102).clickItemAt(4, last).clickItem(2).key("escape").clickItemAt(4, first).clickItem(2).clickItem(1);
    EXPECT_TRUE(PROCESSPAYROLL_REMOVEPPPAYROLLITEM(kind));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(kind, 2);
    std::vector<std::string> expected(deductions.begin() + 1, deductions.end() - 1);
    EXPECT_EQ(titles(GLOBALVARIABLES_FIRSTWITHHOLDING), expected);
    EXPECT_TRUE(GLOBALVARIABLES_PROCESSDIRTY);
}

// Hours typed on the check stay when an income item is added to it, also
// when the calculation that follows asks "Are you rewriting an earlier
// check?" (the check date moved onto a check of the pay history) and the
// person answers Yes: the check is calculated again from the employee's
// items, with the hours he typed.
TEST_F(PayRunScreen, HoursTypedStayWhenAnIncomeIsAddedAndTheRewriteQuestionIsAnsweredYes) {
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 4, 1, 1, 1));
    load(0);
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    user.clear();
    IncWithRec bonus{};
    bonus.title = PStr<32>("Site Bonus");
    bonus.amount = 25.0;
    bonus.methodWord = LongInt(1) << mwNormal;
    bonus.typeWord = LongInt(1) << itSalary;
    bonus.taxTableID = -1;
    {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], Str255(TheDefaults().fileNames[kFileIncomeItems]),
                          fsRdWrPerm, &ref),
                  noErr);
        SetFPos(ref, fsFromLEOF, 0);
        LongInt count = sizeof bonus;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &bonus, Str255("IncWithRec")), noErr);
        FSClose(ref);
    }
    // The next week's check, no check of its date yet: no question.
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
    load(0);
    DISKUTILS_CHECKEDREWRITE = false;
    GLOBALVARIABLES_G_ADDITEMINPPDLOG = GetNewDialog(4101, nullptr, kFirstWindowOfClass);
    MAINLOOPS_CREATEADDPPVARSLIST();
    ASSERT_NE(GLOBALVARIABLES_G_ADDITEMINPPLIST, nullptr);
    // The hours of the first line typed (its field is open), the check date
    // typed back onto the posted check's.
    YTDRecInMemHndl first = line(0);
    const std::string title = Str255((**first).title).utf8();
    ASSERT_NE(TheTabData().activeText, nullptr);
    typeIntoField("12.5");
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 4, 1, 1, 1));
    const std::size_t before = platform::ShownAlerts().size();
    user.waitDialog(4101)
        .clickItemAt(6, Point{5, 20})  // the income, the list's first row
        .clickItem(1)
        .alertButton(1)  // "Are you rewriting an earlier check?" Yes
        .clickItem(3);
    PROCESSPAYROLL_HANDLEPROCESSPAYROLLICONCOMMAND(1300);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    bool asked = false;
    for (std::size_t k = before; k < platform::ShownAlerts().size(); ++k)
        for (const std::string& t : platform::ShownAlerts()[k].texts)
            asked = asked || t.find("Are you rewriting an earlier check?") != std::string::npos;
    EXPECT_TRUE(asked);
    EXPECT_TRUE(DISKUTILS_REWRITECHECK);
    YTDRecInMemHndl typed = nullptr, added = nullptr;
    for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next) {
        if (!typed && Str255((**l).title).utf8() == title) typed = l;
        if (Str255((**l).title).utf8() == "Site Bonus") added = l;
    }
    ASSERT_NE(typed, nullptr);
    ASSERT_NE(added, nullptr) << "the income was added";
    EXPECT_EQ(Packed((**typed).rec.hours), 12500) << "the hours typed stay";
    const LongInt gross = PROCESSPAYROLLUNIT_RETURNGROSSPPU();
    LongInt sum = 0;
    for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next)
        if ((**l).rec.kind != ytdDeduction && (**l).rec.kind != ytdEmployer)
            sum += (**l).rec.amount + ((**l).diff1On ? (**l).rec.amount2 : 0) + ((**l).diff2On ? (**l).rec.amount3 : 0);
    EXPECT_EQ(gross, sum);
}

// Medicare taken off Carter's check and added again "to the file": he has it
// in his file, so the check takes his own setting and its year-to-date
// totals from his pay history, and his file is not written; every later
// check withholds it once. A deduction he has, added for this check only,
// takes his own setting too.
TEST_F(PayRunScreen, AnItemAddedThatTheFileHoldsIsTakenFromItAndNotWrittenAgain) {
    // A check of last week, posted, so that the items have year-to-date totals.
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 4, 1, 1, 1));
    load(0);
    ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
    user.clear();
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
    load(0);
    auto fileLength = [] {
        SmallInt ref = 0;
        LongInt length = -1;
        if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255("Carter, James"), fsRdPerm, &ref) != noErr) return length;
        GetEOF(ref, &length);
        FSClose(ref);
        return length;
    };
    auto find = [](LongInt typeWordBit) {
        std::vector<RecInMemHndl> found;
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h; h = (**h).next)
            if (((**h).rec.typeWord >> typeWordBit) & 1) found.push_back(h);
        return found;
    };
    auto lines = [](LongInt typeWordBit) {
        int n = 0;
        for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next)
            if ((**l).rec.kind == ytdDeduction && (((**l).itemTypeWord >> typeWordBit) & 1)) ++n;
        return n;
    };
    // Removes the deduction at position k of the chain with the remove dialog.
    auto remove = [this](SmallInt k) {
        SmallInt incomeRows = 0;
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME; h; h = (**h).next) ++incomeRows;
        const SmallInt row = SmallInt(incomeRows + 1 + k);
        DialogPtr probe = GetNewDialog(4102, nullptr, kFirstWindowOfClass);
        ASSERT_NE(probe, nullptr);
        ASSERT_TRUE(CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(probe, 4, kDisabledListKind, 0));
        ListHandle list = CUSTOMLISTS_LISTOFITEM(probe, 4);
        LAddRow(SmallInt(row + 1), 0, list);
        const Rect item = platform::DialogItemRect(probe, 4);
        Rect cell{};
        LRect(&cell, Cell{row, 0}, list);
        const Point at{SmallInt(cell.top + 2 - item.top), SmallInt(cell.left + 4 - item.left)};
        DisposeDialog(probe);
        SmallInt kind = 0;
        user.waitDialog(4102).clickItemAt(4, at).clickItem(2).clickItem(1);
        EXPECT_TRUE(PROCESSPAYROLL_REMOVEPPPAYROLLITEM(kind));
        EXPECT_TRUE(user.finished());
    };
    auto position = [](RecInMemHndl node) {
        SmallInt k = 0;
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTWITHHOLDING; h && h != node; h = (**h).next) ++k;
        return k;
    };
    GLOBALVARIABLES_G_ADDITEMINPPDLOG = GetNewDialog(4101, nullptr, kFirstWindowOfClass);
    MAINLOOPS_CREATEADDPPVARSLIST();
    const SmallInt firstDed = GLOBALVARIABLES_G_ADDPPFIRSTDED;

    for (const bool permanent : {true, false}) {
        SCOPED_TRACE(permanent ? "added to the file" : "added for this check");
        const LongInt bit = permanent ? dtMedicare : dtFederal;
        std::vector<RecInMemHndl> items = find(bit);
        ASSERT_EQ(items.size(), 1u);
        const OtherRecord own = (**items[0]).rec;
        const int64_t ytdAmount = (**items[0]).ytdAmount, ytdWages = (**items[0]).ytdWages;
        ASSERT_GT(ytdWages, 0);
        const SmallInt index = own.itemIndex;
        const LongInt length = fileLength();
        remove(position(items[0]));
        ASSERT_TRUE(find(bit).empty());

        PROCESSPAYROLL_ADDTORECSINMEM(SmallInt(firstDed + index), permanent);
        items = find(bit);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(std::memcmp(&(**items[0]).rec, &own, sizeof own), 0) << "his own setting";
        EXPECT_EQ((**items[0]).ytdAmount, ytdAmount);
        EXPECT_EQ((**items[0]).ytdWages, ytdWages);
        EXPECT_EQ(fileLength(), length) << "nothing written into his file";
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
        EXPECT_EQ(lines(bit), 1);
    }
    // Every later check: one Medicare.
    load(0);
    EXPECT_EQ(find(dtMedicare).size(), 1u);
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    EXPECT_EQ(lines(dtMedicare), 1);
}

TEST_F(PayRunScreen, TheLastIncomeCannotBeRemoved) {
    load(2);
    // Leave one income on the check.
    while ((**GLOBALVARIABLES_FIRSTINCOME).next) {
        RecInMemHndl second = (**GLOBALVARIABLES_FIRSTINCOME).next;
        (**GLOBALVARIABLES_FIRSTINCOME).next = (**second).next;
        (**second).next = nullptr;
        diskutils::DisposeItemChain(second);
    }
    DISKUTILS_DISPOSYTDS();
    {
        DialogPtr probe = GetNewDialog(4102, nullptr, kFirstWindowOfClass);
        ASSERT_NE(probe, nullptr);
        DisposeDialog(probe);
    }
    SmallInt kind = 0;
    user.waitDialog(4102).clickItemAt(4, Point{3, 10}).clickItem(2).alertButton(1).clickItem(1);
    EXPECT_FALSE(PROCESSPAYROLL_REMOVEPPPAYROLLITEM(kind));
    EXPECT_TRUE(user.finished());
    EXPECT_NE(GLOBALVARIABLES_FIRSTINCOME, nullptr);
    EXPECT_EQ(lastAlert(), "Sorry, but you can't remove all of the income sources.  At least one has to remain.");
}

TEST_F(PayRunScreen, CheckAsReportNeedsACheck) {
    user.alertButton(1);
    PROCESSPAYROLL_PAYCHECKASREPORT();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(lastAlert(),
              "It would help if you had a check to print as a report...  Get something visible in the window before "
              "doing this again.");
}

// ---- Jobs ------------------------------------------------------------------------------------

// The middle of the job column of a line's display row.
Point JobColumnOf(SmallInt displayRow) { return Point{SmallInt(175 + 12 * (displayRow - 2) + 6), 590}; }

// A line divided between two jobs with the job pop-up and the allocation
// window is posted with its division; the pay-history editor shows it again
// and the job costing report divides the line's pay and hours by it.
TEST_F(PayRunScreen, ALineDividedAmongJobsIsPostedAndShownAgainInPayHistory) {
    for (const char* title : {"Dock", "Barn"}) {
        auto job = reinterpret_cast<JobListHndl>(NewHandleClear(sizeof(JobListRec)));
        (**job).title = PStr<50>(title);
        (**job).jobId = -1;
        JobListHndl* link = &JOBCOSTING_FIRSTJOB;
        while (*link) link = &(***link).next;
        *link = job;
    }
    ASSERT_TRUE(JOBCOSTING_V14SAVEJOBSLIST());
    JOBCOSTING_DLJOBLIST();
    // The company's first income item of its own, given to the employee on
    // screen as the error check's "add the item" does, and the check calculated again.
    IncWithRec site{};
    site.title = PStr<32>("Site Work");
    site.amount = 500.0;
    site.methodWord = LongInt(1) << mwNormal;
    site.typeWord = LongInt(1) << itSalary;
    site.taxTableID = -1;
    {
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], Str255(TheDefaults().fileNames[kFileIncomeItems]),
                          fsRdWrPerm, &ref),
                  noErr);
        SetFPos(ref, fsFromLEOF, 0);
        LongInt count = sizeof site;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &site, Str255("IncWithRec")), noErr);
        FSClose(ref);
    }
    load(0);
    auto rule = reinterpret_cast<ErrorCheckHndl>(NewHandleClear(sizeof(ErrorCheckNode)));
    (**rule).rec.itemClass = kItemIncome;
    (**rule).rec.itemNumber = 1;
    ASSERT_TRUE(ERRORCHECKER_ASSIGNVARIABLE(rule));
    DisposeHandle(reinterpret_cast<Handle>(rule));
    processpayroll::CloseOpenField();  // its line goes with the lines built anew
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    CALCUTILS_RECALCNET();
    YTDRecInMemHndl income = nullptr;
    for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l && !income; l = (**l).next)
        if ((**l).rec.kind == ytdIncome) income = l;
    ASSERT_NE(income, nullptr) << "the employee has an income line";
    const LongInt amount = (**income).rec.amount;
    ASSERT_EQ(amount, 50000);

    const std::string png = testsupport::ScreensFolder("payrun") + "/job-allocation-of-a-line.png";
    user.waitDialog(15301).clickItem(3).waitDialog(15300).then([this, png] {
        const Point tick{SmallInt(JOBCOSTING_V14JOBSHEADERAREA.bottom + 8), SmallInt(JOBCOSTING_V14JOBSAREA.left + 20)};
        for (SmallInt line : {0, 1}) {
            Point p{SmallInt(tick.v + 17 * line), tick.h};
            SetPortWindowPort(GetDialogWindow(JOBCOSTING_V14JOBSDIALOG));
            LocalToGlobal(&p);
            user.clickAt(p);
        }
        user.clickItem(1).waitDialog(15301).clickItem(8).then([this, png] {
            DialogPtr d = GetDialogFromWindow(FrontWindow());
            const Rect shares = platform::DialogItemRect(d, 23);
            Point p{SmallInt(shares.top + 8), SmallInt(shares.left + 30)};
            SetPortWindowPort(FrontWindow());
            LocalToGlobal(&p);
            // A share below zero is refused where it is typed, and the field
            // keeps it selected for the share that replaces it.
            user.clickAt(p).type("60").key("tab").type("-40").key("tab").waitAlert().alertButton(1);
            user.clickItem(1).waitAlert().alertButton(1);
            user.type("40").screenshot(png).clickItem(1);
        });
    });
    platform::SetNextPopUpChoice(2);  // Divide Among Jobs…
    SetPortWindowPort(EZWindow());
    PROCESSPAYROLL_HANDLEJOBPOPUP(JobColumnOf(displayRow(income)));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    int belowZero = 0;
    for (const platform::ShownAlert& a : platform::ShownAlerts())
        belowZero += a.texts.front() ==
                     "The share \"-40\" is below zero: a job's share is 0.00 or more.  Please type an amount or a "
                     "percentage such as 25.00.";
    EXPECT_EQ(belowZero, 2) << "refused at Tab and at OK";
    EXPECT_TRUE(GLOBALVARIABLES_PROCESSDIRTY) << "the check is marked as edited";
    JobAssignHndl shown = AsJobAssign((**income).overrideData);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE((**shown).next, nullptr);

    // The division marked the check edited with no field open to recalculate
    // it: recording asks first, and the clerk goes on.
    user.waitAlert().alertButton(1);
    user.waitAlert().alertButton(1);  // the check recorded, told
    EXPECT_TRUE(processpayroll::OutputCheck(Output::Record));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    const auto posted = history("Carter, James");
    ASSERT_EQ(posted.size(), 1u);
    LongInt key = 0;
    for (const YTDRecord& row : posted[0].rows)
        if (row.kind == ytdIncome && row.amount == amount) key = row.job;
    EXPECT_LT(key, 0) << "a divided line is stored as a 'Jbcs' resource";

    // The Pay History tab reads the posted check with its division.
    GLOBALVARIABLES_G_CURRENTMODE = kModePayHistory;
    TheTabData().title = Str255("Carter, James");
    DISKUTILS_DISPOSYTDS();
    NEWEDITYTD_READTHEYTDS(posted[0].id);
    YTDRecInMemHndl again = nullptr;
    for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l && !again; l = (**l).next)
        if ((**l).rec.kind == ytdIncome && (**l).rec.amount == amount) again = l;
    ASSERT_NE(again, nullptr);
    JobAssignHndl loaded = AsJobAssign((**again).overrideData);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(JOBCOSTING_RETURNJOBTITLEFROMID((**loaded).jobId).utf8(), "Dock");
    EXPECT_EQ((**loaded).share, 6000);
    ASSERT_NE((**loaded).next, nullptr);
    EXPECT_EQ(JOBCOSTING_RETURNJOBTITLEFROMID((**(**loaded).next).jobId).utf8(), "Barn");
    EXPECT_EQ((**(**loaded).next).share, 4000);
    // There the pop-up charges the whole line to one job and marks the check edited.
    GLOBALVARIABLES_PROCESSDIRTY = false;
    const LongInt barn = JOBCOSTING_SEARCHFORJOB(Str255("Barn"));
    platform::SetNextPopUpChoice(JOBCOSTING_RETURNMENUITEMFROMJOB(barn));
    Point where = JobColumnOf(displayRow(again));
    where.v = SmallInt(where.v - 12);  // the tab's first check row is one lower
    PROCESSPAYROLL_HANDLEJOBPOPUP(where);
    EXPECT_TRUE(GLOBALVARIABLES_PROCESSDIRTY);
    loaded = AsJobAssign((**again).overrideData);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ((**loaded).jobId, barn);
    EXPECT_EQ((**loaded).next, nullptr);
    EXPECT_EQ((**again).rec.job, barn);
    DISKUTILS_DISPOSYTDS();

    // The job costing report, summary form, to a text file.
    GLOBALVARIABLES_G_SCRIPTINGON = true;
    GLOBALVARIABLES_THEDATEMODE = DateFormat{};
    const std::string out = home() + "/jobs.txt";
    user.answerSave(out).waitDialog(kTextProgramDialogID).key("return");
    FSSpec employee{};
    employee.parID = GLOBALVARIABLES_ALTVREFS[1];
    employee.name = Str63("Carter, James");
    JOBCOSTING_V14JOBCOSTINGREPORT(TextFile, -3, employee, false);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string report = text.str();
    EXPECT_NE(report.find("Dock\tSite Work\t0.000\t300.00\rTotals:\t\t0.000\t300.00\r"), std::string::npos) << report;
    EXPECT_NE(report.find("Barn\tSite Work\t0.000\t200.00\rTotals:\t\t0.000\t200.00\r"), std::string::npos) << report;
}

// James Carter was paid on 12/04/26 for the period ending that day. A
// second check for that period, dated 12/11/26 (so no check of its date is
// in his pay history to ask about), is named before anything of it is
// printed, on each path that makes a check: the tab's Print, Process All
// then Print All, and the payroll wizard's Print & Record. No leaves it
// unprinted and unposted; Yes pays the period again.
TEST_F(PayRunScreen, ACheckForAPeriodThePayHistoryHoldsIsNamedBeforeItIsPrinted) {
    const LongWord paidOn = LongWord(platform::MacSeconds(2026, 12, 4, 1, 1, 1));
    const LongWord checkDate = LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
    const LongWord periodEnd = LongWord(platform::MacSeconds(2026, 12, 4, 23, 59, 59));
    constexpr DialogItemIndex kYes = 1, kNo = 2;
    struct Path {
        const char* name;
        std::function<void(DialogItemIndex)> pay;
    };
    const Path paths[] = {
        {"the tab's Print",
         [&](DialogItemIndex answer) {
             load(0);
             user.alertButton(answer);
             processpayroll::OutputCheck(Output::Print);
         }},
        {"Process All, then Print All",
         [&](DialogItemIndex answer) {
             load(0);
             user.alertButton(1);  // Process All: go ahead
             user.alertButton(1);  // the check added, told
             PROCESSPAYROLL_HANDLEAUTOPROCESS();
             ASSERT_EQ(queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]).size(), 1u);
             EXPECT_TRUE(user.finished()) << user.describeScreen();
             user.clear();
             // The print options; the question; no summary; Record.
             user.clickItem(1).alertButton(answer).clickItem(2).clickItem(1);
             PRINTQUEUEUNIT_PRINTQUEUE(false);
         }},
        {"the payroll wizard's Print & Record",
         [&](DialogItemIndex answer) {
             GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE = 1;
             GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES = false;
             scriptedanswers::Answer(user.waitDialog(19002), "12/04/26");
             // Carter's Print box (his row is the list's first), then Print & Record.
             user.clickItemAt(21, Point{9, 206}).clickItem(18);
             user.clickItem(1).alertButton(answer).clickItem(2);  // the print options; the question; no summary
             if (answer == kYes) user.alertButton(1);                 // printed correctly
             user.clickItem(15);
             OpenV17PPWizardExternal();
         }},
    };
    for (const Path& path : paths) {
        for (const DialogItemIndex answer : {kNo, kYes}) {
            SCOPED_TRACE(std::string(path.name) + (answer == kYes ? ": Yes" : ": No"));
            user.clear();
            CARBONSUPPORT_FSDELETE(Str255(kPayrollQueueName), GLOBALVARIABLES_ALTVREFS[1]);
            for (int left = 5; left > 0 && !history("Carter, James").empty(); --left)
                setprintunit::RemovePostedCheck(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1],
                                                history("Carter, James").front().id);
            ASSERT_TRUE(history("Carter, James").empty());
            GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = paidOn;
            GLOBALVARIABLES_CHECKNUMBER = 1001;
            open("Carter, James");
            ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
            DISKUTILS_NEWCLOSEFILE();
            setRows({"Carter, James"});
            GLOBALVARIABLES_TODAYSDATE = checkDate;
            GLOBALVARIABLES_TODAYSDATE2 = periodEnd;
            platform::ResetPrintingForTesting();
            platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
            const std::size_t alerts = platform::ShownAlerts().size();
            path.pay(answer);
            if (HasFatalFailure()) return;
            EXPECT_TRUE(user.finished()) << user.describeScreen();
            const std::vector<std::string> told = scriptedanswers::AlertMessages(alerts);
            const auto asked = std::find_if(told.begin(), told.end(), [](const std::string& t) {
                return t.find("already pays the period ending 12/04/26") != std::string::npos;
            });
            ASSERT_NE(asked, told.end()) << ::testing::PrintToString(told);
            EXPECT_NE(asked->find("\"Carter, James\""), std::string::npos) << *asked;
            EXPECT_NE(asked->find("check 1001 of 12/04/26"), std::string::npos) << *asked;
            const auto checks = history("Carter, James");
            EXPECT_EQ(checks.size(), answer == kYes ? 2u : 1u);
            EXPECT_EQ(platform::PrintedPDFs().empty(), answer == kNo);
        }
    }
}

// Right after James Carter's holiday income is chosen in his Accrued Hours
// window (OK), the pay run of the week holding Christmas gives that income
// its 8.0 holiday hours, whether it is loaded on him first or after another
// employee: the window's settings are in his file when it closes.
TEST_F(PayRunScreen, HolidayHoursSetInTheAccruedHoursWindowReachTheNextPayRun) {
    // The company's first income item, "Holiday", to be
    // Carter's holiday income.
    constexpr SmallInt holidayIncome = 0;
    {
        IncWithRec item{};
        item.title = PStr<32>("Holiday");
        item.typeWord = 1 << itHoliday;
        item.taxTableID = -1;
        const Str255 file(TheDefaults().fileNames[kFileIncomeItems]);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], file, fsRdWrPerm, &ref), noErr);
        ASSERT_EQ(SetEOF(ref, 0), noErr);
        LongInt count = sizeof item;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, "IncWithRec"), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    openEmployeeFile("Carter, James");
    ASSERT_FALSE(HasFatalFailure());
    DISKUTILS_NEWCLOSEFILE();
    // His file (both forks) as it is now, put back before each case.
    namespace fs = std::filesystem;
    const fs::path folder = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]);
    const fs::path kept = home() + "/kept";
    fs::create_directories(kept);
    for (const char* file : {"Carter, James", "._Carter, James"})
        fs::copy_file(folder / file, kept / file, fs::copy_options::overwrite_existing);
    // Christmas, Friday 12/25/26, in the week ending Saturday 12/26/26.
    NEWPREFS_AUTOHOLIDAYS = AutoHolidayRec{};
    NEWPREFS_AUTOHOLIDAYS.holidayDays[9] = 25;
    NEWPREFS_AUTOHOLIDAYS.flags = 1;
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 26, 1, 1, 1));
    GLOBALVARIABLES_PAYPERIODENDING = LongWord(platform::MacSeconds(2026, 12, 26, 23, 59, 59));
    struct Case {
        const char* name;
        std::vector<std::string> rows;  // Carter's is the last
    };
    const Case cases[] = {{"loaded on him first", {"Carter, James"}},
                          {"loaded after another employee", {"Lopez, Maria", "Carter, James"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DISKUTILS_NEWCLOSEFILE();
        for (const char* file : {"Carter, James", "._Carter, James"})
            fs::copy_file(kept / file, folder / file, fs::copy_options::overwrite_existing);
        // The Payroll Items tab: Carter shown and chosen in the list; the
        // holiday income's Accrued Hours window, OK.
        setRows({"Carter, James"});
        select(0);
        openEmployeeFile("Carter, James");
        ASSERT_FALSE(HasFatalFailure());
        TheDefaults().fileNames[kFileEmployee] = PStr<33>("Carter, James");
        user.waitDialog(9402).clickItem(1);
        HOURSCALCULATORS_HOURSCONFIGURATION(3, holidayIncome);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        // The pay run.
        setRows(c.rows);
        for (SmallInt row = 0; row < SmallInt(c.rows.size()); ++row) {
            if (row > 0) LSetSelect(false, Cell{SmallInt(row - 1), 0}, GLOBALVARIABLES_EZEMPLIST);
            load(row);
            ASSERT_FALSE(HasFatalFailure());
        }
        EXPECT_EQ(shown(), "Carter, James");
        RecInMemHndl holiday = nullptr;
        for (RecInMemHndl i = GLOBALVARIABLES_FIRSTINCOME; i; i = (**i).next)
            if ((**i).rec.kind == kItemIncome && (**i).rec.itemIndex == holidayIncome) holiday = i;
        ASSERT_NE(holiday, nullptr);
        EXPECT_EQ((**holiday).entryValue, 8.0);
    }
    PROCESSPAYROLL_DISPOSEPAIDHOLIDAYS();
}

// A liability register or the pay history of the check being paid damaged
// after the company was opened (junk between good rows, a length that is no
// whole number of rows, 100 MB of junk after the rows) is named before the
// check is printed, on each path that prints one: the tab's Print, Process
// All then Print All, and the payroll wizard's Print & Record. Nothing is
// printed or posted, both files stay as they are, and a queued check stays
// in the queue with its lines.
TEST_F(PayRunScreen, ADamagedRegisterOrPayHistoryIsNamedBeforeTheCheckPrints) {
    namespace fs = std::filesystem;
    // Carter's checks of 11/27/26 and 12/04/26 (1001, 1002), made once: his
    // pay history and the register of his federal income tax, two rows.
    for (int left = 5; left > 0 && !history("Carter, James").empty(); --left)
        setprintunit::RemovePostedCheck(Str255("Carter, James"), GLOBALVARIABLES_ALTVREFS[1],
                                        history("Carter, James").front().id);
    GLOBALVARIABLES_CHECKNUMBER = 1001;
    for (const int day : {27, 34}) {
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 =
            LongWord(platform::MacSeconds(2026, 11, day, 1, 1, 1));
        open("Carter, James");
        ASSERT_TRUE(SETPRINTUNIT_POSTCHECK());
        DISKUTILS_NEWCLOSEFILE();
    }
    const std::vector<setprintunit::PostedCheck> posted = history("Carter, James");
    ASSERT_EQ(posted.size(), 2u);
    const LongInt firstCheckEnd = posted[0].index.end;
    const fs::path employees = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]);
    const fs::path registers = platform::PathOfDirID(liabilityregs::RegistersFolder());
    struct File {
        const char* name;
        fs::path path;
        std::string named;    // how the alert names it
        LongInt middle;       // the end of its first good rows
        std::size_t rowSize;
    };
    const File files[] = {
        {"the pay history", employees / ("Carter, James" + std::string(kPayHistorySuffix)),
         "the pay history of \"Carter, James\" is damaged", firstCheckEnd, sizeof(YTDRecord)},
        {"a liability register", registers / "Federal Income Tax",
         "the liability register \"Federal Income Tax\" is damaged", LongInt(sizeof(LiabilityRegister)),
         sizeof(LiabilityRegister)},
    };
    ASSERT_EQ(fs::file_size(files[1].path), 2 * sizeof(LiabilityRegister));
    // Both files (each fork) kept as they are now, put back before each case.
    const fs::path kept = home() + "/kept";
    fs::create_directories(kept);
    auto companion = [](const fs::path& p) { return p.parent_path() / ("._" + p.filename().string()); };
    for (const File& f : files)
        for (const fs::path& p : {f.path, companion(f.path)})
            if (fs::exists(p)) fs::copy_file(p, kept / p.filename(), fs::copy_options::overwrite_existing);

    auto bytesOf = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto head = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::string bytes(4096, '\0');
        in.read(bytes.data(), std::streamsize(bytes.size()));
        bytes.resize(std::size_t(in.gcount()));
        return bytes;
    };
    auto write = [](const fs::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << bytes;
    };
    struct Damage {
        const char* name;
        std::function<void(const File&)> make;
    };
    const Damage damages[] = {
        {"junk between good rows",
         [&](const File& f) {
             std::string bytes = bytesOf(f.path);
             bytes.insert(std::size_t(f.middle), f.rowSize, '\xA5');
             write(f.path, bytes);
         }},
        {"a length that is no whole number of rows",
         [&](const File& f) { fs::resize_file(f.path, fs::file_size(f.path) - 10); }},
        {"100 MB of junk after the rows",
         [&](const File& f) {
             // (Sparse: the junk's last bytes written past a hole.)
             const std::uintmax_t end = fs::file_size(f.path) + 100u * 1024 * 1024;
             fs::resize_file(f.path, end - 16);
             std::ofstream out(f.path, std::ios::binary | std::ios::app);
             out << std::string(16, '\xA5');
         }},
    };
    struct Path {
        const char* name;
        std::function<void()> pay;
        bool queued;
    };
    const Path paths[] = {
        {"the tab's Print",
         [&] {
             load(0);
             user.alertButton(1);  // the damaged file named
             processpayroll::OutputCheck(Output::Print);
         },
         false},
        {"Process All, then Print All",
         [&] {
             load(0);
             user.alertButton(1);  // Process All: go ahead
             user.alertButton(1);  // the check added, told
             PROCESSPAYROLL_HANDLEAUTOPROCESS();
             ASSERT_EQ(queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]).size(), 1u);
             EXPECT_TRUE(user.finished()) << user.describeScreen();
             user.clear();
             // The print options; the damaged file named; no summary;
             // Record: the damaged file named again, the check left queued.
             user.clickItem(1).alertButton(1).clickItem(2).clickItem(1).alertButton(1).alertButton(1);
             PRINTQUEUEUNIT_PRINTQUEUE(false);
         },
         true},
        {"the payroll wizard's Print & Record",
         [&] {
             GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE = 1;
             GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES = false;
             scriptedanswers::Answer(user.waitDialog(19002), "12/11/26");
             // Carter's Print box (his row is the list's first), then Print & Record.
             user.clickItemAt(21, Point{9, 206}).clickItem(18);
             // The print options; the damaged file named; no summary; the
             // check left in the queue, told.
             user.clickItem(1).alertButton(1).clickItem(2).alertButton(1);
             user.clickItem(15);
             OpenV17PPWizardExternal();
         },
         true},
    };
    const LongWord payday = LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
    for (const Path& path : paths)
        for (const File& f : files)
            for (const Damage& d : damages) {
                SCOPED_TRACE(std::string(path.name) + ", " + f.name + ": " + d.name);
                user.clear();
                DISKUTILS_NEWCLOSEFILE();
                CARBONSUPPORT_FSDELETE(Str255(kPayrollQueueName), GLOBALVARIABLES_ALTVREFS[1]);
                for (const File& g : files)
                    for (const fs::path& p : {g.path, companion(g.path)})
                        if (fs::exists(kept / p.filename()))
                            fs::copy_file(kept / p.filename(), p, fs::copy_options::overwrite_existing);
                d.make(f);
                const std::uintmax_t damagedSize = fs::file_size(f.path);
                const std::string damagedHead = head(f.path);
                setRows({"Carter, James"});
                GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = payday;
                GLOBALVARIABLES_CHECKNUMBER = 1003;
                platform::ResetPrintingForTesting();
                platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
                const std::size_t alerts = platform::ShownAlerts().size();
                path.pay();
                if (HasFatalFailure()) return;
                EXPECT_TRUE(user.finished()) << user.describeScreen();
                const std::vector<std::string> told = scriptedanswers::AlertMessages(alerts);
                const auto named = std::find_if(told.begin(), told.end(), [&](const std::string& t) {
                    return t.find(f.named) != std::string::npos;
                });
                EXPECT_NE(named, told.end()) << ::testing::PrintToString(told);
                EXPECT_TRUE(platform::PrintedPDFs().empty());
                DISKUTILS_NEWCLOSEFILE();
                EXPECT_EQ(fs::file_size(f.path), damagedSize);
                EXPECT_EQ(head(f.path), damagedHead);
                const File& other = &f == &files[0] ? files[1] : files[0];
                EXPECT_EQ(bytesOf(other.path), bytesOf(kept / other.path.filename())) << other.name;
                const std::vector<queueutils::QueuedCheck> queue = queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]);
                if (path.queued) {
                    // (The wizard queues every employee; Carter's check is the one marked.)
                    const auto carter = std::find_if(queue.begin(), queue.end(), [](const queueutils::QueuedCheck& c) {
                        return Str255(c.entry.employee).utf8() == "Carter, James";
                    });
                    ASSERT_NE(carter, queue.end());
                    EXPECT_FALSE(carter->rows.empty());
                } else {
                    EXPECT_TRUE(queue.empty());
                }
            }
}

}  // namespace

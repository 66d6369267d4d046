// The wizard's first stage on the sample company, driven by the scripted
// user: a row of the employee list loads its queued check into the check
// view, a value typed into a cell goes into the check and recalculates it,
// edits are saved back into the queue (other entries untouched) or kept
// when the user says so. Pictures of the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/GlobalVariables.h"
#include "calc/ProcessPayrollUnit.h"
#include "app/NewPrefsStorage.h"
#include "company/EditCompInfo.h"
#include "items/BitChecker.h"
#include "ledgers/YearCloser.h"
#include "payrun/CheckFormValues.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/ProcessPayrollAuto.h"
#include "payrun/QueueUtils.h"
#include "payrun/V17Wizard.h"
#include "payrun/V17WizardCheckView.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/Scrap.h"
#include "storage/FileSortUtils.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"

namespace {

class WizardStage1 : public payruntest::WizardCompany {
protected:
    // A click on the name of row r of the employee list (18-pixel rows).
    void clickRow(SmallInt r) { user.clickItemAt(21, Point{SmallInt(r * 18 + 9), 40}); }
    // A click on column c (1 to 5) of the check view's visible row k.
    void clickCell(SmallInt k, SmallInt c) {
        static constexpr SmallInt kColumnX[5] = {30, 210, 310, 410, 510};
        user.clickItemAt(19, Point{SmallInt(kCheckViewFirstRow + kCheckViewRowHeight * k + 5), kColumnX[c - 1]});
    }
    static std::string fieldText() {
        TEHandle te = V17WIZARD_G_V17PROCESSPAYROLLTEEDIT;
        if (!te) return "(none)";
        return std::string(reinterpret_cast<const char*>(*(**te).hText), std::size_t((**te).teLength));
    }
    static LongInt deductions() {
        LongInt gross = 0, net = 0, withheld = 0, employer = 0;
        V17WIZARD_GETGROSSNET(gross, net, withheld, employer);
        return withheld;
    }
};

// A row click loads its check with the field on the first line's hours; 12.5
// typed there is stored as 12500 thousandths, the line's amount and the
// deductions follow, and Save & Next writes it into the queue. A value typed
// equal to the old one changes nothing.
TEST_F(WizardStage1, AnEditedHoursCellRecalculatesAndIsSaved) {
    LongInt queuedNet = 0, withheldBefore = 0;
    user.clickItem(1);
    clickRow(0);
    user.then([&] {
        ASSERT_NE(GLOBALVARIABLES_FIRSTYTD, nullptr);
        EXPECT_EQ(V17WIZARD_G_V17PPWIZ_EDITING, GLOBALVARIABLES_FIRSTYTD);
        EXPECT_EQ(V17WIZARD_G_V17PPWIZ_COLEDITING, 3);
        EXPECT_EQ(fieldText(), std::string(Str255(checkform::Hours((**GLOBALVARIABLES_FIRSTYTD).rec.hours)).bytes()));
        LongInt gross = 0, net = 0, withheld = 0, employer = 0;
        V17WIZARD_GETGROSSNET(gross, net, withheld, employer);
        queuedNet = Packed(queue()[0].entry.net);
        EXPECT_EQ(net, queuedNet);
        withheldBefore = withheld;
    });
    user.screenshot(png("1-check-view"));
    // The same value again: nothing changes.
    user.then([] { EXPECT_FALSE(V17WIZARD_G_V17CHANGEDQUEUE); }).key("return");
    user.then([] { EXPECT_FALSE(V17WIZARD_G_V17CHANGEDQUEUE); });
    clickCell(1, 3);
    user.type("12.5").key("return");
    LongInt amount = 0;
    user.then([&] {
        EXPECT_TRUE(V17WIZARD_G_V17CHANGEDQUEUE);
        const YTDRecinMem& l = **GLOBALVARIABLES_FIRSTYTD;
        EXPECT_EQ(Packed(l.rec.hours), 12500);
        const LongInt expected = BITCHECKER_INCISPERSOMETHING(l.itemTypeWord)
                                     ? RateTimesHoursCents(12500, l.rec.rate, 1000)
                                     : RateTimesHoursCents(1000, l.rec.rate, 1000);
        EXPECT_EQ(Packed(l.rec.amount), expected);
        amount = l.rec.amount;
        if (BITCHECKER_INCISPERSOMETHING(l.itemTypeWord)) {
            EXPECT_NE(deductions(), withheldBefore);
        }
    });
    user.screenshot(png("2-check-view-edited"));
    user.clickItem(17);
    user.then([&] {
        EXPECT_FALSE(V17WIZARD_G_V17CHANGEDQUEUE);
        EXPECT_EQ(V17WIZARD_G_V17PPWIZLASTCELL.v, 1);
        const auto q = queue();
        ASSERT_FALSE(q[0].rows.empty());
        EXPECT_EQ(Packed(q[0].rows[0].hours), 12500);
        EXPECT_EQ(Packed(q[0].rows[0].amount), amount);
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
}

// 10,000.00 an hour for 2,500 hours typed in the check view's cells: the
// line and the gross pay show what was earned, 25,000,000.00, the check is
// refused as the hours are entered, and no tax is figured on it.
TEST_F(WizardStage1, HoursPastWhatACheckHoldsShowWhatWasEarnedAndAreRefusedAsEntered) {
    const char* const hourly[] = {"Carter, James"};
    queueChecks(hourly);
    user.clickItem(1).alertButton(1);  // the employee not queued yet is added at the end
    clickRow(0);
    user.then([] {
        ASSERT_NE(GLOBALVARIABLES_FIRSTYTD, nullptr);
        ASSERT_NE(GLOBALVARIABLES_MAINBLOCK, nullptr);
        ASSERT_EQ(Str255(reinterpret_cast<const NewRecord*>(*GLOBALVARIABLES_MAINBLOCK)->name).utf8(), "James Carter");
        EXPECT_TRUE(BITCHECKER_INCISPERSOMETHING((**GLOBALVARIABLES_FIRSTYTD).itemTypeWord)) << "paid by the hour";
    });
    clickCell(1, 2);
    user.type("10000").key("return");
    clickCell(1, 3);
    user.type("2500").key("return").alertButton(1);
    user.then([] {
        EXPECT_EQ(LineAmount(**GLOBALVARIABLES_FIRSTYTD, LineField::amount), 2500000000LL);
        ASSERT_FALSE(platform::ShownAlerts().empty());
        const std::string told = platform::ShownAlerts().back().texts.at(0);
        EXPECT_EQ(told.rfind("The check of Carter, James comes to gross pay of 25,000,000.00, more than", 0), 0u)
            << told;
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
            EXPECT_TRUE((**h).rec.kind != ytdDeduction && (**h).rec.kind != ytdEmployer) << "no tax is figured";
        GrafPtr port = GetWindowPort(FrontWindow());
        platform::ClearDrawOps(port);
        V17WIZARD_DRAWPPSTAGE1();
        int whole = 0;
        for (const platform::DrawOp& op : platform::DrawOps(port)) {
            EXPECT_EQ(op.text.find("21,474,836.47"), std::string::npos);
            whole += op.text == "25,000,000.00" ? 1 : 0;
        }
        EXPECT_GE(whole, 2) << "the line and the gross pay";
    });
    user.clickItem(15).alertButton(2);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
}

// An overtime part typed on its own row is rate × hours in integers, cut as
// the calculation cuts it: 10.20 an hour for 1.3 hours is 13.26.
TEST_F(WizardStage1, OvertimeTypedOnItsRowIsComputedInIntegers) {
    user.clickItem(1);
    clickRow(0);
    user.then([] {
        ASSERT_NE(GLOBALVARIABLES_FIRSTYTD, nullptr);
        V17WIZARD_CLOSEV17PPEDIT(false, true);
        (**GLOBALVARIABLES_FIRSTYTD).diff1On = true;
        (**GLOBALVARIABLES_FIRSTYTD).diff1Rate = 1020;
        V17WIZARD_RESETV17PPWINDOW(false);
    });
    // Row 0 the income header, row 1 the line, row 2 its overtime part.
    clickCell(2, 3);
    user.then([] {
        EXPECT_TRUE(V17WIZARD_G_EDITINGOT);
        EXPECT_EQ(V17WIZARD_G_V17PPWIZ_COLEDITING, 3);
    });
    user.type("1.3").key("return");
    user.then([] {
        EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTYTD).rec.hours2), 1300);
        EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTYTD).rec.amount2), 1326);
        EXPECT_TRUE(V17WIZARD_G_V17CHANGEDQUEUE);
    });
    user.screenshot(png("3-check-view-overtime"));
    // Leaving with the edits: the question, answered Don't Save.
    user.clickItem(15).alertButton(2);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
}

// Hours or a rate typed that are not a number are named and nothing is
// taken: the line keeps what it had and the queue is not changed.
TEST_F(WizardStage1, ACellThatIsNoNumberIsRefusedAndNothingIsTaken) {
    user.clickItem(1);
    clickRow(0);
    LongInt hoursBefore = 0, rateBefore = 0;
    user.then([&] {
        ASSERT_NE(GLOBALVARIABLES_FIRSTYTD, nullptr);
        V17WIZARD_CLOSEV17PPEDIT(false, true);
        hoursBefore = (**GLOBALVARIABLES_FIRSTYTD).rec.hours;
        rateBefore = (**GLOBALVARIABLES_FIRSTYTD).rec.rate;
    });
    for (const auto& [column, typed] : {std::pair{3, "12,5"}, {3, "1.2.3"}, {2, "18.5000.1"}}) {
        clickCell(1, SmallInt(column));
        user.type(typed).key("return").alertButton(1);
    }
    user.then([&] {
        EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTYTD).rec.hours), hoursBefore);
        EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTYTD).rec.rate), rateBefore);
        EXPECT_FALSE(V17WIZARD_G_V17CHANGEDQUEUE);
        ASSERT_FALSE(platform::ShownAlerts().empty());
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0).substr(0, 60),
                  "\"18.5000.1\" is not a number the check can hold.  Please type");
    });
    // Hours written rightly but too many for the check are told so.
    clickCell(1, 3);
    user.type("99999999").key("return").alertButton(1);
    user.then([&] {
        EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTYTD).rec.hours), hoursBefore);
        ASSERT_FALSE(platform::ShownAlerts().empty());
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0).substr(0, 45),
                  "\"99999999\" is too large for the check.  It ho");
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
}

// The open field takes the edit keys as the Process Payroll tab's fields
// do: Command-A selects its text, so that "12abc" typed over the hours gives
// 12 (letters are not typed), not 12 put before the old hours; Command-C and
// Command-X copy and cut its text, and Command-V pastes only what typing
// could put in (the letter and the line break are left out).
TEST_F(WizardStage1, CommandKeysEditTheOpenFieldAsOnTheProcessPayrollTab) {
    user.clickItem(1);
    clickRow(0);
    clickCell(1, 3);  // a click in the open field puts its caret at the click
    user.then([] {
        TEHandle te = V17WIZARD_G_V17PROCESSPAYROLLTEEDIT;
        ASSERT_NE(te, nullptr);
        EXPECT_EQ((**te).selStart, (**te).selEnd) << "a caret, no selection";
    });
    user.key("cmd-a").type("12abc");
    user.then([] { EXPECT_EQ(fieldText(), "12"); }).key("return");
    user.then([] { EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTYTD).rec.hours), 12000); });
    clickCell(1, 3);
    user.key("cmd-c").key("cmd-x");
    user.then([] {
        EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), "12.0");
        EXPECT_EQ(fieldText(), "");
        const std::string clip = "7a.5\r";
        ZeroScrap();
        PutScrap(long(clip.size()), kScrapFlavorTypeText, clip.data());
    });
    user.key("cmd-v");
    user.then([] { EXPECT_EQ(fieldText(), "7.5"); }).key("return");
    user.then([] { EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTYTD).rec.hours), 7500); });
    // Leaving with the edits: the question, answered Don't Save.
    user.clickItem(15).alertButton(2);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
}

// Undo in the open field: Command-A, Command-X, then Command-Z gives the
// hours back, and a second Command-Z cuts them again.
TEST_F(WizardStage1, CommandZUndoesTheCutInTheOpenField) {
    user.clickItem(1);
    clickRow(0);
    clickCell(1, 3);
    std::vector<std::string> seen;
    auto look = [&seen] { seen.push_back(fieldText()); };
    user.key("cmd-a").key("cmd-x").then(look).key("cmd-z").then(look).key("cmd-z").then(look).key("cmd-z");
    user.then(look).key("return");
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "");
    EXPECT_NE(seen[1], "");
    EXPECT_EQ(seen[2], "");
    EXPECT_EQ(seen[3], seen[1]);
}

// Cells that cannot be edited open no field: an income's name and amount.
// Tab from the rate goes to the hours of the same line.
TEST_F(WizardStage1, OnlyEditableCellsOpenAField) {
    user.clickItem(1);
    clickRow(0);
    clickCell(1, 1);
    user.then([] { EXPECT_EQ(V17WIZARD_G_V17PROCESSPAYROLLTEEDIT, nullptr); });
    clickCell(1, 4);
    user.then([] { EXPECT_EQ(V17WIZARD_G_V17PROCESSPAYROLLTEEDIT, nullptr); });
    clickCell(0, 3);  // the header
    user.then([] { EXPECT_EQ(V17WIZARD_G_V17PROCESSPAYROLLTEEDIT, nullptr); });
    clickCell(1, 2);
    user.then([] { EXPECT_EQ(V17WIZARD_G_V17PPWIZ_COLEDITING, 2); }).key("tab");
    user.then([] {
        EXPECT_NE(V17WIZARD_G_V17PROCESSPAYROLLTEEDIT, nullptr);
        EXPECT_EQ(V17WIZARD_G_V17PPWIZ_EDITING, GLOBALVARIABLES_FIRSTYTD);
        EXPECT_EQ(V17WIZARD_G_V17PPWIZ_COLEDITING, 3);
    });
    // A letter typed does nothing.
    user.type("x").key("return");
    user.then([] { EXPECT_FALSE(V17WIZARD_G_V17CHANGEDQUEUE); });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
}

// Shift-Tab goes back along the fields Tab went through, round the check and
// back to the field it started from.
TEST_F(WizardStage1, ShiftTabGoesBackThroughTheFieldsTabWentThrough) {
    using Place = std::tuple<void*, bool, bool, SmallInt>;
    std::vector<Place> forward, back;
    auto place = [] {
        return Place{V17WIZARD_G_V17PPWIZ_EDITING, V17WIZARD_G_EDITINGOT, V17WIZARD_G_EDITINGDOT,
                     V17WIZARD_G_V17PPWIZ_COLEDITING};
    };
    user.clickItem(1);
    clickRow(0);
    user.then([&] { forward.push_back(place()); });
    for (int i = 0; i < 4; ++i) user.key("tab").then([&] { forward.push_back(place()); });
    for (int i = 0; i < 4; ++i) user.key("shift-tab").then([&] { back.push_back(place()); });
    user.key("return").clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(forward.size(), 5u);
    ASSERT_EQ(back.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(back[i], forward[3 - i]) << "Shift-Tab " << i + 1;
    EXPECT_NE(forward[1], forward[0]);
}

// Another row chosen with unsaved edits asks first: Cancel stays on the
// loaded check with its edits; Save writes them. Saving one check keeps the
// other entries' hours records, and a check without an action gets one.
TEST_F(WizardStage1, UnsavedEditsAreAskedAboutAndOtherEntriesKeepTheirHours) {
    const char* const employees[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};
    queueChecks(employees);
    const VCHoursRec hours{123, 4000, 500};
    for (SmallInt id : {2, 3}) ASSERT_EQ(queueutils::WriteQueueHours(folder(), id, hours), noErr);
    user.clickItem(1);
    clickRow(0);
    user.type("7").key("return");
    clickRow(1);
    user.alertButton(3);
    user.then([] {
        EXPECT_EQ(V17WIZARD_G_V17PPWIZLASTCELL.v, 0);
        EXPECT_TRUE(V17WIZARD_G_V17CHANGEDQUEUE);
        EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTYTD).rec.hours), 7000);
    });
    clickRow(1);
    user.alertButton(1);
    user.then([&] {
        EXPECT_EQ(V17WIZARD_G_V17PPWIZLASTCELL.v, 1);
        const auto q = queue();
        ASSERT_EQ(q.size(), 3u);
        EXPECT_EQ(Packed(q[0].rows[0].hours), 7000);
        EXPECT_NE(Packed(q[0].entry.process), qpNone);
        EXPECT_NE(Packed(q[1].entry.process), qpNone);
        for (std::size_t k : {1u, 2u}) {
            ASSERT_TRUE(q[k].hours.has_value()) << k;
            EXPECT_EQ(Packed(q[k].hours->accrued), 4000) << k;
            EXPECT_EQ(Packed(q[k].hours->used), 500) << k;
        }
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
}

// An employee of the list without a queue entry gets one at the end of the
// queue when the page opens, and the user is told. The wizard closed with
// nothing ticked takes its own check out again; those queued before stay.
TEST_F(WizardStage1, AnEmployeeMissingFromTheQueueIsAddedAtTheEnd) {
    const char* const two[] = {"Lopez, Maria", "Carter, James"};
    queueChecks(two);
    user.clickItem(1).alertButton(1);
    std::string told;
    user.then([&] {
        const platform::ShownAlert* a = user.lastAlert();
        told = a && !a->texts.empty() ? a->texts.front() : std::string();
        const auto q = queue();
        ASSERT_EQ(q.size(), 3u);
        EXPECT_EQ(Str255(q[2].entry.employee), Str255("Shah, Priya"));
        // Nothing is missing now: nothing is added or told.
        EXPECT_EQ(MULTIMAINDLOGS_V17QUEUELISTEMPLOYEES(true), 0);
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    EXPECT_NE(told.find("added to the end of the list"), std::string::npos) << told;
    const auto q = queue();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(Str255(q[0].entry.employee), Str255("Lopez, Maria"));
    EXPECT_EQ(Str255(q[1].entry.employee), Str255("Carter, James"));
}

// Choosing another employee list asks first: Cancel keeps the list and the
// queue; OK makes it the company's list and queues its employees afresh.
TEST_F(WizardStage1, SwitchingTheEmployeeListAsksAndStartsTheQueueAgain) {
    const std::string dir = platform::PathOfDirID(folder());
    {
        std::ifstream master(dir + "/Master List", std::ios::binary);
        std::string first(sizeof(EZEntryRec), '\0');
        ASSERT_TRUE(master.read(first.data(), std::streamsize(first.size())));
        std::ofstream(dir + "/Biweekly Employees", std::ios::binary) << first;
    }
    const auto biweekly = yearcloser::EmployeesOf(Str255("Biweekly Employees"));
    ASSERT_EQ(biweekly.size(), 1u);
    MenuRef lists = NewMenu(131, Str255("Lists"));
    for (int i = 0; i < 7; ++i) AppendMenu(lists, Str255("(-"));
    for (const char* name : {"Master List", "Biweekly Employees"}) AppendMenuItemText(lists, Str255(name));
    GLOBALVARIABLES_NEWP7MENUS[14] = lists;

    user.clickItem(1);
    user.expectItemValue(20, 1).popup(20, "Biweekly Employees").alertButton(1);
    user.then([&] {
        EXPECT_EQ(queue().size(), 3u);
        EXPECT_EQ(Str255(TheDefaults().fileNames[kFileEmployeeList]), Str255("Master List"));
    });
    user.expectItemValue(20, 1).popup(20, "Biweekly Employees").alertButton(2);
    user.then([&] {
        const auto q = queue();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(Str255(q[0].entry.employee), Str255(biweekly[0].name));
        EXPECT_EQ(Str255(TheDefaults().fileNames[kFileEmployeeList]), Str255("Biweekly Employees"));
        if (GLOBALVARIABLES_CURRENTCOMPANY) {
            EXPECT_EQ(Str255((**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).fileNames[6].name),
                      Str255("Biweekly Employees"));
        }
    });
    user.expectItemValue(20, 2).clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
    GLOBALVARIABLES_NEWP7MENUS[14] = nullptr;
    DisposeMenu(lists);
}

// A queued check marked for recalculation (a deduction's setting changed
// after it was queued) is calculated again when it is loaded: a deduction's
// cents spoiled in the queue show worked out afresh.
TEST_F(WizardStage1, AMarkedCheckIsCalculatedAgainWhenLoaded) {
    const char* const employees[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};
    queueChecks(employees);
    SmallInt item = -1;
    LongInt cents = 0;
    ASSERT_EQ(queueutils::UpdateQueuedRows(
                  folder(), [&](const QueueIndexRec& e) { return Str255(e.employee) == Str255(employees[0]); },
                  [&](QueueRec& r) {
                      if (item >= 0 || r.kind != kItemDeduction || r.amount <= 0) return false;
                      item = r.item;
                      cents = r.amount;
                      r.amount = 1;
                      return true;
                  }),
              noErr);
    ASSERT_GE(item, 0);
    user.clickItem(1);
    clickRow(0);
    user.then([&] {
        YTDRecInMemHndl line = PROCESSPAYROLL_GETBACKYTDHNDL(kItemDeduction, item);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(Packed((**line).rec.amount), cents);
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished());
}

// The queue reports: dialog 9003 offers three; Cancel shows none, the
// summary shows in the preview window, and the row shown before is loaded
// again afterwards.
TEST_F(WizardStage1, TheQueueSummaryIsShownFromTheFirstStage) {
    user.clickItem(1);
    clickRow(0);
    user.clickItem(35).expectDialog(9003).expectItemValue(3, 1).clickItem(2);
    user.clickItem(35).clickItem(4).expectItemValue(4, 1).expectItemValue(3, 0).clickItem(1);
    std::string title;
    user.waitWindowStarting("Report Preview:").then([&] { title = user.frontTitle(); }).key("cmd-w");
    user.then([] {
        EXPECT_EQ(V17WIZARD_G_V17PPWIZLASTCELL.v, 0);
        EXPECT_NE(GLOBALVARIABLES_FIRSTYTD, nullptr);
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished()) << user.describeScreen() << title;
    EXPECT_EQ(title, "Report Preview: Queue Summary");
}

// The time-card report of the list in the popup covers the time cards'
// date frame.
TEST_F(WizardStage1, TheTimeCardReportCoversTheTimeCardFrame) {
    TCUTILS_GLOBALTCTIMEFRAME.date12 = LongWord(platform::MacSeconds(2026, 12, 1));
    TCUTILS_GLOBALTCTIMEFRAME.date16 = LongWord(platform::MacSeconds(2026, 12, 14));
    user.clickItem(1).clickItem(36);
    std::string title;
    user.waitWindowStarting("Report Preview:").then([&] { title = user.frontTitle(); }).key("cmd-w");
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.mode, DateMode::Tween);
    EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.firstDate, TCUTILS_GLOBALTCTIMEFRAME.date12);
    EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.lastDate, TCUTILS_GLOBALTCTIMEFRAME.date16);
}

// The scroll range counts 8 rows beside the lines and their overtime parts,
// less the rows the view shows; the arrows move the view and the field with
// it. Tab on the last line wraps to the first and scrolls to the top. A
// deduction's wages typed anew change nothing else on the check.
TEST_F(WizardStage1, ScrollingTabbingAndWagesOfADeduction) {
    user.clickItem(1);
    clickRow(0);
    LongInt gross = 0, net = 0, withheld = 0, employer = 0;
    user.then([&] {
        ControlHandle bar = V17WIZARD_G_PPWIZARDSTAGE1SCROLL;
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(GetControlMaximum(bar), std::max(V17WIZARD_COUNTLINES() - V17WIZARD_VISIBLEROWS(), 0));
        ASSERT_GT(GetControlMaximum(bar), 0);
        const SmallInt top = (**V17WIZARD_G_V17PROCESSPAYROLLTEEDIT).viewRect.top;
        V17WIZARD_HANDLEV17PPPAGE1SCROLL(bar, kControlDownButtonPart);
        EXPECT_EQ(GetControlValue(bar), 1);
        EXPECT_EQ((**V17WIZARD_G_V17PROCESSPAYROLLTEEDIT).viewRect.top, top - kCheckViewRowHeight);
        V17WIZARD_HANDLEV17PPPAGE1SCROLL(bar, kControlUpButtonPart);
        V17WIZARD_HANDLEV17PPPAGE1SCROLL(bar, kControlUpButtonPart);  // at the top: nothing
        EXPECT_EQ(GetControlValue(bar), 0);
        EXPECT_EQ((**V17WIZARD_G_V17PROCESSPAYROLLTEEDIT).viewRect.top, top);
        // The field on the last line's amount, scrolled into view.
        V17WIZARD_CLOSEV17PPEDIT(false, true);
        YTDRecInMemHndl last = LastCheckLine();
        ASSERT_NE(last, nullptr);
        V17WIZARD_MANUALLYSHIFTPPSCROLL(GetControlMaximum(bar));
        const std::size_t lastRow = std::size_t(V17WIZARD_VISIBLEROWS() - 1);
        const Rect& view = V17WIZARD_G_PPWIZARDSTAGE1DRAWRECTS[0];
        const SmallInt v = SmallInt(view.top + kCheckViewFirstRow + kCheckViewRowHeight * SmallInt(lastRow) + 5);
        const Rect row{SmallInt(v - 5), view.left, SmallInt(v + 9), view.right};
        ASSERT_TRUE(V17WIZARD_HANDLEV17STEP1PPSINGLELINECLICK(last, Point{v, SmallInt(view.left + 410)}, row, 1));
        EXPECT_EQ(V17WIZARD_G_V17PPWIZ_COLEDITING, 4);
    });
    user.key("tab");
    user.then([&] {
        EXPECT_EQ(GetControlValue(V17WIZARD_G_PPWIZARDSTAGE1SCROLL), 0);
        EXPECT_EQ(V17WIZARD_G_V17PPWIZ_EDITING, GLOBALVARIABLES_FIRSTYTD);
        EXPECT_FALSE(V17WIZARD_G_V17CHANGEDQUEUE);
        V17WIZARD_GETGROSSNET(gross, net, withheld, employer);
    });
    // The first deduction's wages.
    std::vector<LongInt> amounts;
    user.then([&] {
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) amounts.push_back((**h).rec.amount);
        SmallInt incomes = 0;
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h && (**h).rec.kind != kItemDeduction; h = (**h).next)
            ++incomes;
        // The first deduction's row: header, incomes, blank, deductions' header.
        const SmallInt k = SmallInt(1 + incomes + 2);
        const Rect& view = V17WIZARD_G_PPWIZARDSTAGE1DRAWRECTS[0];
        const SmallInt v = SmallInt(view.top + kCheckViewFirstRow + kCheckViewRowHeight * k + 5);
        const Rect row{SmallInt(v - 5), view.left, SmallInt(v + 9), view.right};
        YTDRecInMemHndl deduction = GLOBALVARIABLES_FIRSTYTD;
        while (deduction && (**deduction).rec.kind != kItemDeduction) deduction = (**deduction).next;
        ASSERT_NE(deduction, nullptr);
        ASSERT_TRUE(V17WIZARD_HANDLEV17STEP1PPSINGLELINECLICK(deduction, Point{v, SmallInt(view.left + 310)}, row, 1));
        EXPECT_EQ(V17WIZARD_G_V17PPWIZ_COLEDITING, 3);
    });
    user.type("1234.56").key("return");
    user.then([&] {
        EXPECT_TRUE(V17WIZARD_G_V17CHANGEDQUEUE);
        YTDRecInMemHndl deduction = GLOBALVARIABLES_FIRSTYTD;
        while (deduction && (**deduction).rec.kind != kItemDeduction) deduction = (**deduction).next;
        EXPECT_EQ(Packed((**deduction).rec.rate), 123456);
        std::vector<LongInt> after;
        for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) after.push_back((**h).rec.amount);
        EXPECT_EQ(after, amounts);
        LongInt g = 0, n = 0, w = 0, e = 0;
        V17WIZARD_GETGROSSNET(g, n, w, e);
        EXPECT_EQ(std::vector<LongInt>({g, n, w, e}), std::vector<LongInt>({gross, net, withheld, employer}));
    });
    user.clickItem(15).alertButton(2);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
}

// Hours imported into the queue reach the shown check when it is reloaded;
// Undo drops the shown check and its edits without asking about them and
// queues every employee afresh.
TEST_F(WizardStage1, ReloadAndUndo) {
    user.clickItem(1);
    clickRow(0);
    user.then([&] {
        const Str255 shown(queue()[0].entry.employee);
        ASSERT_EQ(queueutils::UpdateQueuedRows(
                      folder(), [&](const QueueIndexRec& e) { return Str255(e.employee) == shown; },
                      [](QueueRec& r) {
                          if (r.kind != kItemIncome && r.kind != kItemGeneral) return false;
                          r.hours = 33000;
                          return true;
                      }),
                  noErr);
        V17ReloadCurrentEmployee();
        EXPECT_EQ(V17WIZARD_G_V17PPWIZLASTCELL.v, 0);
        ASSERT_NE(GLOBALVARIABLES_FIRSTYTD, nullptr);
        EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTYTD).rec.hours), 33000);
    });
    user.type("5").key("return");
    user.clickItem(34).alertButton(1);
    user.then([&] {
        EXPECT_FALSE(V17WIZARD_G_V17CHANGEDQUEUE);
        const auto q = queue();
        ASSERT_EQ(q.size(), 3u);
        for (const auto& c : q) {
            EXPECT_EQ(Packed(c.entry.process), qpNone);
            for (const QueueRec& r : c.rows) EXPECT_NE(Packed(r.hours), 5000);
        }
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
}

}  // namespace

// The report criteria dialog (1217) driven by the scripted user: what OK
// stores, that the ways out without OK change nothing, the message for an
// unreadable hire date, and the stored criteria shown when it opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "reports/framework/ReportCriteria.h"
#include "storage/PayrollVariables.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"

namespace {

// Serves both as the company slot of the defaults and as the name of the file writeCompany
// creates, so the two agree.
constexpr const char* kCompanyName = "Test Co";

// Everything of the criteria in one line, so that a mismatch shows the field.
std::string Describe(const Criteria& c) {
    std::ostringstream s;
    s << "name=" << c.name.utf8() << " city=" << c.city.utf8() << " state=" << c.state.utf8()
      << " hired=" << c.hireDate << " cmp=" << int(c.hireComparison) << " status=" << c.filingStatus
      << " period=" << c.payPeriod << " dept=" << c.department << " ethnic=" << c.ethnicGroup
      << " term=" << c.terminatedSelection << " enabled=0x" << std::hex << c.enabled;
    return s.str();
}

// Each test queues its steps on the scripted user first and only then calls
// REPORTUTILS_GETCRITERIA, which runs the dialog and plays them. The results are read afterwards
// from the global REPORTUTILS_THECRITERIA. A queue must end with a step that closes the dialog, OK
// (item 1) or a way out such as Cancel (item 2).
class ReportCriteriaDialog : public ScratchHome {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        user.clear();
        // With the clock held at 9:00 on May 20, 2026, the outcome does not depend on the day the
        // tests run.
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 20, 9, 0, 0));
        LongInt id = 0;
        ASSERT_EQ(DirCreate(0, fsRtDirID, Str255("Company"), &id), noErr);
        // writeCompany takes its folder from this slot, so it must be filled before the call at
        // the end of SetUp.
        GLOBALVARIABLES_ALTVREFS[0] = id;
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        (*reinterpret_cast<DefaultBlock**>(GLOBALVARIABLES_THEDEFAULTS))->fileNames[kFileCompany] =
            PStr<33>(kCompanyName);
        // Departments Sales (5) and Shop (9), ethnic group Group A (3), and
        // an entry of another kind that no menu shows.
        writeCompany({{"Sales", 0, 5}, {"Group A", 1, 3}, {"Other", 2, 4}, {"Shop", 0, 9}});
    }
    void TearDown() override {
        // Checked before clear, which would drop the steps still waiting; a leftover step means
        // the dialog closed earlier than the script expected.
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        // The handle can be missing if an ASSERT ended SetUp early. Setting the global to null
        // afterwards keeps a disposed handle from reaching the next test.
        if (GLOBALVARIABLES_THEDEFAULTS) DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        ScratchHome::TearDown();
    }
    // Writes one CompanyRec followed by a DivisionRecord for each tuple of title, kind and number.
    // Their order matters: the entries of kind 0 fill the department pop-up in file order, so
    // Sales is choice 1 and Shop choice 2. HCreate refuses a name that exists, so this works once
    // per folder.
    void writeCompany(const std::vector<std::tuple<std::string, SmallInt, SmallInt>>& divisions) {
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[0];
        ASSERT_EQ(HCreate(0, folder, Str255(kCompanyName), FourCC("DivA"), FourCC("PrCo")), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, folder, Str255(kCompanyName), fsRdWrPerm, &ref), noErr);
        CompanyRec company{};
        LongInt count = sizeof company;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &company, Str255("CompanyRec")), noErr);
        for (const auto& [title, kind, number] : divisions) {
            DivisionRecord d{};
            d.title = PStr<50>(title);
            d.kind = kind;
            d.number = number;
            // The count is passed by address, so it is set anew before each write rather than
            // trusted to hold the size.
            count = sizeof d;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &d, Str255("DivisionRecord")), noErr);
        }
        ASSERT_EQ(FSClose(ref), noErr);
    }
    // Clicks a text item and types into it.
    void typeInto(DialogItemIndex item, const std::string& text) { user.clickItem(item).type(text); }
};

TEST_F(ReportCriteriaDialog, OKStoresWhatTheDialogShows) {
    const std::string fifty(50, 'a');
    // The steps only queue input; the loop below opens the dialog. The expect function changes
    // just the fields that should differ from a freshly built Criteria.
    struct Case {
        const char* what;
        std::function<void()> steps;
        std::function<void(Criteria&)> expect;  // applied to the start-up criteria
    };
    // Every case sets payPeriod, even the untouched one, because OK with no period chosen stores
    // 0.
    const std::vector<Case> cases = {
        {"nothing touched", [] {}, [](Criteria& c) { c.payPeriod = 0; }},
        {"texts are cut to 50, 50 and 3 characters",
         [&] {
             // Items 4, 5 and 6 are the check boxes for the texts in 13, 14 and 15. Each sets its
             // own bit, which is added to the bits set at start-up.
             user.clickItem(4).clickItem(5).clickItem(6);
             typeInto(13, fifty + "XYZ");
             typeInto(14, "Springfield");
             typeInto(15, "NYCX");
         },
         [&](Criteria& c) {
             c.name = Str255(fifty);
             c.city = Str255("Springfield");
             c.state = Str255("NYC");
             c.payPeriod = 0;
             c.enabled |= kCriteriaName | kCriteriaCity | kCriteriaState;
         }},
        {"hire date after, time of day 01:01:01",
         [&] {
             user.clickItem(7).clickItem(18);
             typeInto(16, "03/15/24");
         },
         [](Criteria& c) {
             c.hireDate = platform::MacSeconds(2024, 3, 15, 1, 1, 1);
             c.hireComparison = kHiredAfter;
             c.payPeriod = 0;
             c.enabled |= kCriteriaHireDate;
         }},
        // Typed without its box ticked, the date is kept (to show again when
        // the dialog opens), not dropped; it chooses nothing until ticked.
        {"hire date typed without its box", [&] { typeInto(16, "03/15/24"); },
         [](Criteria& c) {
             c.hireDate = platform::MacSeconds(2024, 3, 15, 1, 1, 1);
             c.payPeriod = 0;
         }},
        {"pop-ups, the marked pay period and the terminated selection",
         [&] {
             // Item 25 is already ticked at start-up, so this click clears it. That is why the
             // expected bits below are assigned whole, without kCriteriaPaidInLimit, where the
             // other cases add to them.
             user.clickItem(8).clickItem(9).clickItem(10).clickItem(11).clickItem(12).clickItem(25);
             // A pop-up choice is a menu position, not always the stored value: choice 2 of item
             // 22 becomes department number 9, and choice 1 of item 23 becomes group 3, while
             // choice 3 of item 20 is stored as 3.
             user.popup(20, 3).popup(22, 2).popup(23, 1).popup(24, 2);
             // The pay period is chosen by its title; SemiMonthly is stored as 4.
             user.pressItemChoosing(21, "SemiMonthly");
         },
         [](Criteria& c) {
             c.filingStatus = 3;
             c.payPeriod = 4;
             c.department = 9;  // the second department, after Sales
             c.ethnicGroup = 3;
             c.terminatedSelection = kCriteriaNotTerminatedOnly;
             c.enabled = kCriteriaFilingStatus | kCriteriaPayPeriod | kCriteriaDepartment | kCriteriaEthnicGroup |
                         kCriteriaTerminated;
         }},
        {"the department counts only with its box checked", [&] { user.popup(22, 1); },
         [](Criteria& c) { c.payPeriod = 0; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The criteria are global and outlive the dialog, so without the reset each case would
        // start from what the one before it stored.
        REPORTUTILS_RESETCRITERIA();
        user.clear();
        user.waitDialog(1217);
        k.steps();
        user.clickItem(1);
        REPORTUTILS_GETCRITERIA();
        Criteria expected;
        k.expect(expected);
        EXPECT_EQ(Describe(REPORTUTILS_THECRITERIA), Describe(expected));
        // Checked inside the loop, since the clear at the start of the next case would discard
        // steps left over from this one.
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }
}

TEST_F(ReportCriteriaDialog, CancelEscapeAndCommandWChangeNothing) {
    for (const char* ending : {"cancel", "escape", "cmd-w"}) {
        SCOPED_TRACE(ending);
        REPORTUTILS_RESETCRITERIA();
        // Starts from criteria unlike the start-up ones, so that a way out that reset them would
        // show up as well as one that stored the edits.
        REPORTUTILS_THECRITERIA.name = Str255("Ann");
        REPORTUTILS_THECRITERIA.enabled = kCriteriaName;
        const std::string before = Describe(REPORTUTILS_THECRITERIA);
        user.clear();
        // Item 4 opens ticked and item 25 clear, so these clicks reverse both. With the pop-up and
        // the new name, several fields would differ if anything were stored.
        user.waitDialog(1217).clickItem(4).clickItem(25).popup(20, 2);
        typeInto(13, "Bob");
        if (std::string(ending) == "cancel")
            user.clickItem(2);
        else
            user.key(ending);
        REPORTUTILS_GETCRITERIA();
        EXPECT_EQ(Describe(REPORTUTILS_THECRITERIA), before);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }
}

TEST_F(ReportCriteriaDialog, AnUnreadableHireDateIsRefusedAndTheDialogStaysOpen) {
    user.waitDialog(1217).clickItem(4).clickItem(7);
    typeInto(13, "Ann");
    typeInto(16, "March 15");
    // OK brings the alert, button 1 dismisses it, and expectDialog requires the same dialog to be
    // there still. Cancel then ends the run without undoing what OK had stored.
    user.clickItem(1).alertButton(1).expectDialog(1217).clickItem(2);
    REPORTUTILS_GETCRITERIA();
    // Fatal checks, because back() and texts[0] are undefined on an empty vector.
    ASSERT_FALSE(platform::ShownAlerts().empty());
    const platform::ShownAlert& alert = platform::ShownAlerts().back();
    EXPECT_EQ(alert.alertID, 1045);
    ASSERT_FALSE(alert.texts.empty());
    EXPECT_EQ(alert.texts[0], "Sorry, but I can't figure out your date.  Please use the form MM/DD/YY.");
    // What was stored before the date stays stored; the date does not.
    const Criteria& c = REPORTUTILS_THECRITERIA;
    EXPECT_EQ(c.name.utf8(), "Ann");
    // The hire date bit is stored along with the name even though the date itself stays 0.
    EXPECT_EQ(c.enabled, kCriteriaName | kCriteriaHireDate | kCriteriaPaidInLimit);
    EXPECT_EQ(c.hireDate, 0u);
}

// A hire date typed and confirmed is there when the dialog opens again.
TEST_F(ReportCriteriaDialog, AHireDateTypedIsShownAgainOnReopening) {
    REPORTUTILS_RESETCRITERIA();
    user.waitDialog(1217);
    typeInto(16, "03/15/24");
    user.clickItem(1);
    REPORTUTILS_GETCRITERIA();
    user.clear();
    // The text returns although box 7 was never ticked: what is typed and whether it is used are
    // kept apart.
    user.waitDialog(1217).expectItemText(16, "03/15/24").expectItemValue(7, 0).clickItem(2);
    REPORTUTILS_GETCRITERIA();
}

TEST_F(ReportCriteriaDialog, OpensWithTheStoredCriteria) {
    // A reference to the global itself, so these assignments are what the dialog opens with.
    Criteria& c = REPORTUTILS_THECRITERIA;
    c.name = Str255("Ann");
    c.city = Str255("Boston");
    c.state = Str255("MA");
    c.hireDate = platform::MacSeconds(2021, 7, 4, 1, 1, 1);
    c.hireComparison = kHiredOn;
    c.filingStatus = 2;
    c.payPeriod = 3;
    c.department = 9;
    c.ethnicGroup = 3;
    // With both bits set, item 24 opens at choice 2, as the table below expects.
    c.terminatedSelection = kCriteriaTerminatedOnly | kCriteriaNotTerminatedOnly;
    c.enabled = kCriteriaName | kCriteriaHireDate | kCriteriaDepartment | kCriteriaTerminated;
    std::string screens;
    // A variable that is set but empty counts as unset, and the screens then go beside the
    // resource file.
    if (const char* out = std::getenv("PAYROLL_SCREENS"); out && *out)
        screens = out;
    else
        screens = (std::filesystem::path(PAYROLL_RESOURCE_FILE).parent_path() / "screens").string();
    std::filesystem::create_directories(screens + "/reports");
    // Pairs of item and control value. Boxes follow the enabled bits, not the fields: the city is
    // filled in, yet box 5 is 0. Of items 17 to 19 only 19 is on, for kHiredOn, and item 22 shows
    // 2 because department 9 is second in its menu.
    const std::vector<std::pair<DialogItemIndex, SmallInt>> values = {
        {4, 1}, {5, 0}, {6, 0}, {7, 1}, {8, 0}, {9, 0}, {10, 1}, {11, 0}, {12, 1}, {25, 0},
        {17, 0}, {18, 0}, {19, 1}, {20, 2}, {22, 2}, {23, 1}, {24, 2},
    };
    user.waitDialog(1217).screenshot(screens + "/reports/report-criteria.png");
    for (const auto& [item, value] : values) user.expectItemValue(item, value);
    user.expectItemText(13, "Ann").expectItemText(14, "Boston").expectItemText(15, "MA");
    user.expectItemText(16, "07/04/21").expectItemText(21, "BiWeekly");
    user.clickItem(2);
    REPORTUTILS_GETCRITERIA();
}

// The pay period shows as a pop-up from the start, chosen or not: its box
// stands around the title (item 21) before anything is clicked.
TEST_F(ReportCriteriaDialog, ThePayPeriodIsShownAsAPopUpBeforeAnyClick) {
    for (const SmallInt period : {0, 3}) {
        SCOPED_TRACE(period);
        REPORTUTILS_RESETCRITERIA();
        REPORTUTILS_THECRITERIA.payPeriod = period;
        user.clear();
        // Starts false and is captured by reference, so the test also fails if the step that looks
        // for the box never runs.
        bool framed = false;
        user.waitDialog(1217).then([&] {
            WindowPtr w = user.frontWindow();
            DialogPtr d = GetDialogFromWindow(w);
            const Rect title = platform::DialogItemRect(d, 21);
            // The frame must start left of and above the title and reach at least its bottom, but
            // its right edge may fall up to 3 short: for a title ending at 100, a frame ending at
            // 97 still counts.
            for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(w)))
                framed = framed || (op.op == "FrameRect" && op.rect.left < title.left && op.rect.right > title.right - 4 &&
                                    op.rect.top < title.top && op.rect.bottom >= title.bottom);
        });
        // The period is part of the name, so the second picture does not overwrite the first.
        user.screenshot(testsupport::ScreensFolder("reports") + "/report-criteria-pay-period-" +
                        std::to_string(period) + ".png");
        user.clickItem(2);
        REPORTUTILS_GETCRITERIA();
        EXPECT_TRUE(framed) << "no box around the pay period";
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }
}

}  // namespace

// A session on the sample company that defines a payroll item and pays it:
// a 401(k) made on the Payroll Items tab at 5% with an annual limit, which
// shelters federal income tax, goes to two employees; the next check of
// one of them carries it with the tax worked out on the sheltered pay; a rate
// change made for every employee reaches their files and the waiting check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/CompanyWizard.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "items/V11VEAssistantTab.h"
#include "payrun/QueueUtils.h"
#include "platform/Lists.h"
#include "storage/CarbonSupport.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "ui/HMHelpManager.h"
#include "ui/Updateer.h"

namespace {

using namespace programrun;

constexpr SmallInt kFileMenu = 15001, kQuitItem = 20;
constexpr SmallInt kProcessMenu = 15007, kIntoQueueItem = 3;
constexpr SmallInt kPayrollItemsTab = 4;
constexpr SmallInt kDeductionDialog = 11300, kUpperLimitDialog = 655, kUpdateListDialog = 11305;
constexpr SmallInt kQueueWaitingAlert = 1017;
constexpr const char* kTitle = "401(k)";
constexpr const char* kCarter = "Carter, James";
constexpr const char* kShah = "Shah, Priya";
constexpr const char* kLopez = "Lopez, Maria";

class PayrollItemsSession : public ProgramRun {
protected:
    // The global point of the grid's line (as V11VEASSISTANT_GRIDLINES numbers
    // them) at window position h.
    static Point LinePoint(SmallInt line, SmallInt h) {
        const Rect grid = V11VEASSISTANT_GRIDRECT();
        return GlobalOf(EZWindow(), Point{SmallInt(grid.top + (line - 2) * 11 + 23), h});
    }
    static const VEGridLine* LineOf(SmallInt kind, const char* title) {
        static std::vector<VEGridLine> lines;
        lines = V11VEASSISTANT_GRIDLINES();
        for (const VEGridLine& l : lines) {
            if (l.kind != kind) continue;
            if (!title && !l.entry) return &l;
            if (title && l.entry && Str255((**l.entry).title).utf8() == title) return &l;
        }
        return nullptr;
    }
    // The Deductions header's "New" button.
    static Point NewDeductionPoint() {
        const VEGridLine* header = LineOf(kItemDeduction, nullptr);
        EXPECT_NE(header, nullptr);
        return LinePoint(header ? header->line : 2, SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[2] - 18));
    }
    // The check column or the title of the item's line.
    static Point ItemPoint(const char* title, bool checkColumn) {
        const VEGridLine* line = LineOf(kItemDeduction, title);
        EXPECT_NE(line, nullptr) << title;
        const SmallInt h = checkColumn ? SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[1] - 6)
                                       : SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[1] + 20);
        return LinePoint(line ? line->line : 2, h);
    }
    static SmallInt ItemIndexOf(const char* title) {
        for (SmallInt i = 0; i < CountItemRecords(kItemDeduction); ++i) {
            IncWithRec item{};
            if (ReadItemRecord(kItemDeduction, i, item) == noErr && Str255(item.title).utf8() == title) return i;
        }
        return -1;
    }
    static SmallInt ItemIndex() { return ItemIndexOf(kTitle); }
    static SmallInt FederalIndex() {
        for (SmallInt i = 0; i < CountItemRecords(kItemDeduction); ++i) {
            IncWithRec item{};
            if (ReadItemRecord(kItemDeduction, i, item) == noErr && CARBONSUPPORT_BTST(item.typeWord, dtFederal)) return i;
        }
        return -1;
    }
    static OtherRecord Setting(const char* employee, SmallInt index) {
        return employeetest::StoredSetting(GLOBALVARIABLES_ALTVREFS[1], employee, kItemDeduction, index);
    }
    static std::vector<queueutils::QueuedCheck> Queued(const char* employee) {
        std::vector<queueutils::QueuedCheck> out;
        for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[1]))
            if (Str255(c.entry.employee).utf8() == employee) out.push_back(c);
        return out;
    }
    static const QueueRec* Line(const queueutils::QueuedCheck& check, SmallInt kind, SmallInt index) {
        for (const QueueRec& row : check.rows)
            if (row.kind == kind && row.item == index) return &row;
        return nullptr;
    }
    // The tab's quick help, hidden while an item's editor is open, is shown again.
    static void ExpectQuickHelpShown(const char* when) {
        ASSERT_NE(UPDATEER_G_HMMAINHELPDATA, nullptr) << when;
        EXPECT_TRUE(IsWindowVisible((**UPDATEER_G_HMMAINHELPDATA).dialog)) << when;
    }
    // A click on a row of the left list, by its text.
    void clickName(const char* name) {
        const SmallInt row = RowOf(name);
        ASSERT_GE(row, 0) << name;
        clickRow(row);
    }
};

TEST_F(PayrollItemsSession, ANewPensionIsAssignedPaidShelteredAndFollowsARateChange) {
    FirstStart();
    SmallInt index = -1, federalIndex = -1;
    LongInt pensionBefore = 0;
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kPayrollItemsTab)); },
        // Carter's view.
        [&] {
            ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModePayrollItems);
            clickName(kCarter);
        },
        // The new item, defined with its rate, type, method and an annual
        // limit; a pension shelters every income tax.
        [&] {
            user.clickAt(NewDeductionPoint());
            // The company links to an accounting program without a chart of
            // accounts: not now, and the reminder.
            user.waitAlert().alertButton(2).waitAlert().alertButton(1);
            user.waitDialog(kDeductionDialog).type(kTitle).popup(10, 7).popup(11, 2).key("tab").type("5");
            user.clickItem(16).waitDialog(kUpperLimitDialog).clickItem(6).clickItem(14).type("23000").clickItem(1);
            user.clickItem(1);
        },
        // It goes to the employee shown; Shah gets it in her view.
        [&] {
            index = ItemIndex();
            federalIndex = FederalIndex();
            ASSERT_GE(index, 0);
            ASSERT_GE(federalIndex, 0);
            IncWithRec item{};
            ASSERT_EQ(ReadItemRecord(kItemDeduction, index, item), noErr);
            EXPECT_EQ(Packed(item.amount), 5.0);
            EXPECT_EQ(Packed(item.limit), 23000.0);
            EXPECT_TRUE(CARBONSUPPORT_BTST(item.methodWord, mwUpperLimit));
            EXPECT_EQ(Setting(kCarter, index).kind, kItemDeduction);
            EXPECT_EQ(Setting(kShah, index).kind, 0);
            ExpectQuickHelpShown("after the new item's editor");
            clickName(kShah);
        },
        [&] {
            user.clickAt(ItemPoint(kTitle, true));
            user.screenshot(testsupport::ScreensFolder("payroll-items") + "/session-assigned.png");
            user.clickAt(Point{47, 360});  // the Process Payroll tab
        },
        // Carter's next check, calculated and put into the queue.
        [&] {
            clickName(kCarter);
            user.menu(kProcessMenu, kIntoQueueItem).waitAlert().alertButton(1);  // the check written, told
        },
        [&] {
            const std::vector<queueutils::QueuedCheck> queued = Queued(kCarter);
            ASSERT_EQ(queued.size(), 1u);
            const QueueRec* line = Line(queued[0], kItemDeduction, index);
            ASSERT_NE(line, nullptr);
            pensionBefore = Packed(line->amount);
            user.clickAt(ToolbarTabPoint(kPayrollItemsTab));
        },
        // The rate changed for every employee of the list.
        [&] { clickRow(0); },  // "Employee List Settings"
        [&] {
            const Point title = ItemPoint(kTitle, false);
            user.clickAt(title).clickAt(title);
            user.waitDialog(kDeductionDialog).key("tab").type("6").clickItem(1);
            user.waitDialog(kUpdateListDialog).clickItem(1);
        },
        [&] {
            ExpectQuickHelpShown("after the item's editor");
            user.menu(kFileMenu, kQuitItem);
            user.expectDialog(kQueueWaitingAlert).alertButton(1);
        },
    });
    runToEnd();
    if (HasFatalFailure()) return;
    ASSERT_GE(index, 0);

    // The two employees have the item at the new rate; the third never got it.
    for (const char* employee : {kCarter, kShah}) {
        SCOPED_TRACE(employee);
        const OtherRecord setting = Setting(employee, index);
        EXPECT_EQ(setting.kind, kItemDeduction);
        EXPECT_EQ(Packed(setting.amount), 6.0);
        EXPECT_EQ(Packed(setting.limitOrFactor), 23000.0);
    }
    EXPECT_EQ(Setting(kLopez, index).kind, 0);

    // Carter's queued check: the 401(k) line was 5% of his gross, the federal
    // tax was worked out on the gross less the 401(k); after the rate change
    // the line keeps its calculated cents (the rate is no amount) and the
    // check waits to be recalculated.
    const std::vector<queueutils::QueuedCheck> carter = Queued(kCarter);
    ASSERT_EQ(carter.size(), 1u);
    const queueutils::QueuedCheck& check = carter[0];
    const QueueRec* pension = Line(check, kItemDeduction, index);
    ASSERT_NE(pension, nullptr);
    const LongInt gross = Packed(check.entry.gross);
    ASSERT_GT(gross, 0);
    EXPECT_EQ(pensionBefore, UTILITIES_ROUND(gross * 0.05));
    EXPECT_EQ(Packed(pension->amount), pensionBefore) << "to be recalculated, not 6,000 cents";
    EXPECT_TRUE(Packed(check.entry.recalculate));
    EXPECT_FALSE(Packed(check.entry.incomeChanged));
    const QueueRec* federal = Line(check, kItemDeduction, federalIndex);
    ASSERT_NE(federal, nullptr);
    EXPECT_EQ(Packed(federal->rate), gross - UTILITIES_ROUND(gross * 0.05)) << "the federal tax's sheltered pay";
}

// Right after a new deduction is made, the first click in an unassigned
// line's check column assigns that item: for the employee shown at once, for
// the list after its question.
TEST_F(PayrollItemsSession, TheFirstClickAfterANewDeductionAssigns) {
    FirstStart();
    // A deduction made in the view shown; its editor closed with OK.
    auto makeDeduction = [this](const char* title) {
        user.clickAt(NewDeductionPoint());
        user.waitAlert().alertButton(2).waitAlert().alertButton(1);
        user.waitDialog(kDeductionDialog).type(title).clickItem(1);
    };
    auto assigned = [](const char* title) {
        const VEGridLine* line = LineOf(kItemDeduction, title);
        return line && (**line->entry).assigned;
    };
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kPayrollItemsTab)); },
        [&] { clickRow(1); },  // "New Employee Settings": Union Dues goes to new employees only
        [&] { makeDeduction("Union Dues"); },
        [&] { clickName(kCarter); },
        [&] {
            ASSERT_FALSE(assigned("Union Dues"));
            makeDeduction("Parking");
        },
        [&] {
            ASSERT_TRUE(assigned("Parking"));
            user.clickAt(ItemPoint("Union Dues", true));
        },
        [&] {
            EXPECT_TRUE(assigned("Union Dues")) << "the first click assigned it";
            EXPECT_EQ(Setting(kCarter, ItemIndexOf("Union Dues")).kind, kItemDeduction);
            clickRow(0);  // "Employee List Settings"
        },
        [&] {
            ASSERT_FALSE(assigned("Parking"));
            makeDeduction("Uniforms");
        },
        [&] {
            ASSERT_TRUE(assigned("Uniforms"));
            user.clickAt(ItemPoint("Parking", true));
            user.waitAlert().alertButton(2);  // assign it to every employee of the list: OK
        },
        [&] {
            EXPECT_TRUE(assigned("Parking")) << "the first click asked and assigned it";
            for (const char* employee : {kCarter, kShah, kLopez})
                EXPECT_EQ(Setting(employee, ItemIndexOf("Parking")).kind, kItemDeduction) << employee;
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
}

// After the wizard has opened a new company from the Company tab, the
// Payroll Items tab shows none of the company before: an item of the new
// company opens in its editor, not with the question to assign it to the
// other company's employee shown before.
TEST_F(PayrollItemsSession, AfterTheWizardNoEmployeeOfTheOtherCompanyIsShown) {
    FirstStart();
    const std::size_t alerts = platform::ShownAlerts().size();
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(kPayrollItemsTab)); },
        [&] { clickName(kCarter); },
        [&] {
            ASSERT_EQ(TheTabData().title.utf8(), kCarter);
            user.clickAt(Point{47, 46});  // the Company tab
            user.menu(kFileMenu, 1);
            user.waitDialog(kWizardDialog).clickItem(kWizardNextItem);
            user.type("Harbor Freight Co").popup(28, "Colorado").popup(42, "Weekly").clickItem(kWizardNextItem);
            user.clickItem(kWizardFinishStepItem);
            user.waitAlert().alertButton(1);  // "Setup is not complete, finish anyway?": Finish
        },
        [&] {
            ASSERT_EQ(Str255(TheDefaults().fileNames[kFileCompany]).utf8(), "Harbor Freight Co");
            user.clickAt(ToolbarTabPoint(kPayrollItemsTab));
        },
        [&] {
            const VEGridLine* line = LineOf(kItemDeduction, "Medicare");
            ASSERT_NE(line, nullptr);
            const Point title = LinePoint(line->line, SmallInt(GLOBALVARIABLES_EDITVARIABLETABS[1] + 20));
            user.clickAt(title).clickAt(title);
            user.waitDialog(kDeductionDialog).clickItem(2);
            user.menu(kFileMenu, kQuitItem);
        },
    });
    runToEnd();
    for (std::size_t i = alerts; i < platform::ShownAlerts().size(); ++i) {
        const auto& texts = platform::ShownAlerts()[i].texts;
        EXPECT_TRUE(texts.empty() || texts.front().find("Please assign this item") == std::string::npos) << texts.front();
    }
}

}  // namespace

// The employee list of the wizard's first stage on the sample company, driven
// by the scripted user: each row's three boxes choose print, direct deposit
// or record only for its queued check (the direct-deposit box only for an
// employee with a pre-noted account), the boxes follow the list when it
// scrolls, and the employees of the list file missing from the queue are
// marked in the file and added. A picture of the list with its boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/YearCloser.h"
#include "payrun/QueueUtils.h"
#include "payrun/V17Wizard.h"
#include "payrun/V17WizardCheckView.h"
#include "platform/Controls.h"
#include "platform/Lists.h"
#include "platform/Platform.h"
#include "storage/FileSortUtils.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "ui/CustomLists.h"

namespace {

// The rows of the Master List.
constexpr SmallInt kCarter = 0;
constexpr SmallInt kLopez = 1;
constexpr SmallInt kShah = 2;

class WizardEmployeeList : public payruntest::WizardCompany {
protected:

    // Maria Lopez's account is pre-noted: she can be paid by direct deposit.
    static void prenoteLopez() {
        ACHEmployeeRec account{};
        account.routing = PStr<15>("021000021");
        account.account = PStr<20>("1234-5678");
        account.flags = LongInt(1) << achEmpPrenoted;
        ASSERT_EQ(EDITCOMPINFO_PUTRESOURCE(Str255("Lopez, Maria"), folder(), FourCC("ACHd"), 128, &account,
                                           Size(sizeof account), "ACHEmployeeHndl"),
                  noErr);
        ASSERT_TRUE(ACHSUPPORT_V17EMPLOYEECANDD(Str255("Lopez, Maria")));
    }

    // A click on box slot (1 print, 2 direct deposit, 3 record only) of the
    // row shown at position r of the list's view (18-pixel rows).
    void clickBox(SmallInt r, SmallInt slot) {
        user.clickItemAt(21, Point{SmallInt(r * 18 + 9), SmallInt(206 + 38 * (slot - 1))});
    }
    // The list's row r: its action cells ("X" or "-" each) and its name's mark.
    static std::string cells(SmallInt r) {
        std::string s;
        for (SmallInt c = 2; c <= 4; ++c) {
            const std::string cell = platform::ListCellText(V17WIZARD_G_PPWIZARD_EMPLIST, Cell{r, c});
            s += cell.empty() ? "-" : cell;
        }
        return s;
    }
    static bool marked(SmallInt r) {
        const std::string name = platform::ListCellText(V17WIZARD_G_PPWIZARD_EMPLIST, Cell{r, 0});
        return !name.empty() && name[0] == 13;
    }
    // The boxes of 1-based row: their values ("1" or "0" each).
    static PPListRowHndl node(SmallInt row) {
        PPListRowHndl n = CUSTOMLISTS_G_FIRSTPPLISTHNDL;
        while (n && (**n).row != row) n = (**n).next;
        return n;
    }
    static std::string boxes(SmallInt r) {
        std::string s;
        PPListRowHndl n = node(SmallInt(r + 1));
        if (!n) return "none";
        for (ControlRef c : (**n).controls) s += c && GetControlValue(c) ? "1" : "0";
        return s;
    }
    static std::vector<LongInt> codes() {
        std::vector<LongInt> out;
        for (const auto& c : queue()) out.push_back(Packed(c.entry.process));
        return out;
    }
};

// Each box stores its code and clears the row's other two; the box turned
// off again stores 0 and no default takes its place. The first click loads
// the row. The direct-deposit box is inactive for the employees without a
// pre-noted account: a click there is a click on the row, which gives the
// entry print (the default of such an employee) and the mark of an entry
// with an action.
TEST_F(WizardEmployeeList, TheBoxesOfARowStoreItsCodeAndClearTheOthers) {
    prenoteLopez();
    if (HasFatalFailure()) return;
    struct Click {
        SmallInt slot;
        LongInt code;
        const char* cells;
        const char* boxes;
    };
    const Click clicks[] = {{1, qpPrint, "X--", "100"},
                            {2, qpDirectDeposit, "-X-", "010"},
                            {3, qpRecordOnly, "--X", "001"},
                            {3, qpNone, "---", "000"}};
    user.clickItem(1);
    user.then([&] {
        for (SmallInt r : {kCarter, kLopez, kShah}) {
            PPListRowHndl n = node(SmallInt(r + 1));
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(GetControlHilite((**n).controls[1]), r == kLopez ? 0 : kControlInactivePart) << r;
            EXPECT_EQ(GetControlHilite((**n).controls[0]), 0) << r;
            EXPECT_EQ(GetControlHilite((**n).controls[2]), 0) << r;
        }
        EXPECT_EQ(LColumnCount(V17WIZARD_G_PPWIZARD_EMPLIST), 5);
    });
    for (const Click& c : clicks) {
        clickBox(kLopez, c.slot);
        user.then([&] {
            SCOPED_TRACE(c.slot);
            EXPECT_EQ(codes(), (std::vector<LongInt>{qpNone, c.code, qpNone}));
            EXPECT_EQ(cells(kLopez), c.cells);
            EXPECT_EQ(boxes(kLopez), c.boxes);
            EXPECT_EQ(marked(kLopez), c.code != qpNone);
            EXPECT_EQ(V17WIZARD_G_V17PPWIZLASTCELL.v, kLopez);
        });
        if (c.code == qpDirectDeposit) user.screenshot(png("1-employee-boxes"));
    }
    clickBox(kCarter, 2);
    user.then([&] {
        EXPECT_EQ(codes(), (std::vector<LongInt>{qpPrint, qpNone, qpNone}));
        EXPECT_EQ(cells(kCarter), "X--");
        EXPECT_EQ(boxes(kCarter), "100");
        EXPECT_TRUE(marked(kCarter));
        EXPECT_EQ(V17WIZARD_G_V17PPWIZLASTCELL.v, kCarter);
    });
    // Don't pay empties the row and moves on.
    user.clickItem(16);
    user.then([&] {
        EXPECT_EQ(codes(), (std::vector<LongInt>{qpNone, qpNone, qpNone}));
        EXPECT_EQ(cells(kCarter), "---");
        EXPECT_EQ(boxes(kCarter), "000");
        EXPECT_FALSE(marked(kCarter));
        EXPECT_EQ(V17WIZARD_G_V17PPWIZLASTCELL.v, kLopez);
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
}

// With more rows than the list shows (five), the boxes of the rows below
// are hidden; a scroll of the list moves every box one row up and shows the
// boxes of the rows now in view, and a click on a box there is its own row's.
TEST_F(WizardEmployeeList, TheBoxesFollowTheListWhenItScrolls) {
    const char* const employees[] = {"Carter, James", "Lopez, Maria", "Shah, Priya", "Carter, James",
                                     "Lopez, Maria",  "Shah, Priya",  "Carter, James"};
    queueChecks(employees);
    std::vector<SmallInt> topsBefore;
    auto tops = [] {
        std::vector<SmallInt> out;
        for (PPListRowHndl n = CUSTOMLISTS_G_FIRSTPPLISTHNDL; n; n = (**n).next) {
            Rect r;
            GetControlBounds((**n).controls[0], &r);
            out.push_back(r.top);
        }
        return out;
    };
    auto visible = [] {
        std::string out;
        for (PPListRowHndl n = CUSTOMLISTS_G_FIRSTPPLISTHNDL; n; n = (**n).next)
            out += IsControlVisible((**n).controls[0]) ? "v" : "-";
        return out;
    };
    user.clickItem(1);
    user.then([&] {
        topsBefore = tops();
        ASSERT_EQ(topsBefore.size(), 7u);
        EXPECT_EQ(visible(), "vvvvv--");
    });
    // The down arrow of the list's scroll bar.
    user.clickItemAt(21, Point{84, 300});
    user.then([&] {
        const std::vector<SmallInt> after = tops();
        ASSERT_EQ(after.size(), topsBefore.size());
        for (std::size_t k = 0; k < after.size(); ++k) EXPECT_EQ(after[k], topsBefore[k] - 18) << k;
        EXPECT_EQ(visible(), "-vvvvv-");
    });
    // The print box in the fifth place of the view is row 6's: entry 6.
    clickBox(4, 1);
    user.then([&] {
        const std::vector<LongInt> c = codes();
        ASSERT_EQ(c.size(), 7u);
        for (std::size_t k = 0; k < c.size(); ++k) EXPECT_EQ(c[k], k == 5 ? qpPrint : qpNone) << k;
        EXPECT_EQ(V17WIZARD_G_V17PPWIZLASTCELL.v, 5);
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
}

// Opening the page on a queue without Priya Shah marks her record of the
// list file with 1 at byte 34 and the others with 0, queues her check and
// appends her row without an action. Closed with nothing ticked, the wizard
// takes her check out of the queue again.
TEST_F(WizardEmployeeList, AnEmployeeMissingFromTheQueueIsMarkedInTheListFile) {
    const char* const two[] = {"Lopez, Maria", "Carter, James"};
    queueChecks(two);
    user.clickItem(1).alertButton(1);
    user.then([&] {
        ASSERT_EQ(LRowCount(V17WIZARD_G_PPWIZARD_EMPLIST), 3);
        EXPECT_EQ(platform::ListCellText(V17WIZARD_G_PPWIZARD_EMPLIST, Cell{2, 0}), "Shah, Priya");
        EXPECT_EQ(cells(2), "---");
        ASSERT_EQ(queue().size(), 3u);
        EXPECT_EQ(Str255(queue()[2].entry.employee), Str255("Shah, Priya"));
    });
    user.clickItem(15);
    OpenV17PPWizardExternal();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    std::vector<std::string> marks;
    for (const EZEntryRec& e : yearcloser::EmployeesOf(Str255("Master List")))
        marks.push_back(Str255(e.name).utf8() + " " + std::to_string(Packed(e.dirID)));
    EXPECT_EQ(marks, (std::vector<std::string>{"Carter, James 0", "Lopez, Maria 0", "Shah, Priya 1"}));
    ASSERT_EQ(queue().size(), 2u);
    EXPECT_EQ(Str255(queue()[0].entry.employee), Str255("Lopez, Maria"));
    EXPECT_EQ(Str255(queue()[1].entry.employee), Str255("Carter, James"));
}

// A list file that cannot be written is told and stays as it was; the
// missing employee is queued all the same.
TEST_F(WizardEmployeeList, AListFileThatCannotBeWrittenIsTold) {
    const char* const two[] = {"Lopez, Maria", "Carter, James"};
    queueChecks(two);
    const auto before = yearcloser::EmployeesOf(Str255("Master List"));
    ASSERT_EQ(before.size(), 3u);
    std::vector<std::string> told;
    auto lastAlert = [&] {
        const platform::ShownAlert* a = user.lastAlert();
        told.push_back(a && !a->texts.empty() ? a->texts.front() : std::string());
    };
    user.then(lastAlert).alertButton(1).then(lastAlert).alertButton(1);
    platform::test::FailNthWrite(1);
    EXPECT_TRUE(MULTIMAINDLOGS_LOOKFORERRANTEMPLOYEES(nullptr, nullptr));
    platform::test::FailNthWrite(0);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0].find("could not be updated"), std::string::npos) << told[0];
    EXPECT_NE(told[1].find("added to the end of the list"), std::string::npos) << told[1];
    const auto after = yearcloser::EmployeesOf(Str255("Master List"));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < after.size(); ++k) EXPECT_EQ(Packed(after[k].dirID), Packed(before[k].dirID)) << k;
    ASSERT_EQ(queue().size(), 3u);
    EXPECT_EQ(Str255(queue()[2].entry.employee), Str255("Shah, Priya"));
}

}  // namespace

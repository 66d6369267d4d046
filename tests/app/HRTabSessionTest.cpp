// A session with the sample company: the HR tab's six sections shown in turn
// for one employee, each pictured in <build>/screens/hr; then a reminder set
// for today, which the next start lists as due.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "benefits/LoanManager.h"
#include "company/DiskUtils.h"
#include "hr/HumanResources.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/MyIconUtils.h"
#include "platform/ScriptedUser.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/app/ReminderSessionSteps.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"
#include "ui/Utilities.h"

namespace {

using namespace programrun;

class HRTabSession : public ProgramRun {};

// One evaluation in the employee's ".EVAL" file: its date, score, evaluator and form.
void StoreEvaluation(const std::string& employee) {
    const Str255 file = Str255(employee) + kEvaluationSuffix;
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    ASSERT_EQ(HCreate(0, folder, file, kEmployeeFileCreator, FourCC("EVAL")), noErr);
    HCreateResFile(0, folder, file);
    const SmallInt ref = HOpenResFile(0, folder, file, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle h = NewHandleClear(538);
    const LongWord date = LongWord(platform::MacSeconds(2026, 3, 15));
    const LongInt score = 42;
    std::memcpy(*h, &date, sizeof date);
    std::memcpy(*h + 8, &score, sizeof score);
    const PStr<20> by("JS");
    const PStr<32> form("Annual");
    std::memcpy(*h + 36, &by, sizeof by);
    std::memcpy(*h + 58, &form, sizeof form);
    AddResource(h, kEvaluationResType, 128, Str255());
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("EvalHistHndl"));
    WriteResource(h);
    CloseResFile(ref);
}

TEST_F(HRTabSession, EachSectionForAnEmployee) {
    const std::string pictures = testsupport::ScreensFolder("hr");
    const char* names[] = {"flex", "pension", "pto", "evaluations", "loans", "forms"};
    FirstStart();
    std::vector<std::function<void()>> steps = {
        [&] {
            StoreEvaluation("Carter, James");
            user.clickAt(ToolbarTabPoint(2));
        },
        [&] { clickRow(RowOf("Carter, James")); },
    };
    for (SmallInt section = 1; section <= 6; ++section) {
        steps.push_back([&, section] { user.popup(9, section); });
        steps.push_back([&, section] {
            EXPECT_EQ(HUMANRESOURCES_G_PREVIOUSHRMODE, section);
            EXPECT_FALSE(HUMANRESOURCES_G_HRTABDATA.SettingsMode) << section;
            EXPECT_EQ(HUMANRESOURCES_G_HRTABDATA.EmployeeName, PStr<32>("Carter, James")) << section;
            // The caption names whose settings the section saves.
            EXPECT_EQ(user.itemText(10), "Carter, James") << section;
            user.screenshot(pictures + "/section-" + std::to_string(section) + "-" + names[section - 1] + ".png");
        });
    }
    // Looking at every section wrote no file: the flex register is made only
    // when something is first written to it.
    steps.push_back([&] {
        EXPECT_FALSE(std::filesystem::exists(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[2]) + "/Flex Register"));
    });
    // The evaluations list takes a click on its row: Print is then enabled.
    steps.push_back([&] { user.popup(9, 4); });
    steps.push_back([&] {
        ListHandle list = HUMANRESOURCES_G_HRTABDATA.EvaluationList;
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(LRowCount(list), 1);
        EXPECT_FALSE((**myiconutils::FindIcon(2131)).enabled);
        const Rect view = (*list).rView;
        user.clickAt(GlobalCentre(EZWindow(), Rect{view.top, view.left, SmallInt(view.top + (*list).cellSize.v),
                                                   SmallInt(view.left + 100)}));
    });
    steps.push_back([&] {
        EXPECT_TRUE((**myiconutils::FindIcon(2131)).enabled);
        user.screenshot(pictures + "/section-4-evaluation-chosen.png");
    });
    // A reminder for today from the Activities menu, with the HR tab open.
    for (SessionStep& step : ReminderForTodaySteps(user, "Review Carter")) steps.push_back(step);
    steps.push_back([&] { user.menu(15001, 20); });
    Steps(steps);
    runToEnd();

    // The next start lists it as due.
    NewProcess();
    std::string row;
    Steps(NextStartDueSteps(user, row));
    runToEnd();
    EXPECT_EQ(row, "12/12/26\tReview Carter");
}

// The loan's "Repaid through" pop-up offers "None" and the deductions that
// can repay a loan; a tax stays in its place but cannot be chosen.
TEST_F(HRTabSession, ALoanIsRepaidThroughNoTax) {
    constexpr SmallInt kRepaidThrough = 115;
    FirstStart();
    std::vector<std::pair<std::string, bool>> offered;  // title, enabled
    SmallInt afterTax = 0;
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(2)); },
        [&] { clickRow(RowOf("Carter, James")); },
        [&] { user.popup(9, 5); },
        [&] {
            MenuRef menu = GetControlPopupMenuHandle(EZControl(kRepaidThrough));
            ASSERT_NE(menu, nullptr);
            for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
                Str255 title;
                GetMenuItemText(menu, i, title);
                offered.emplace_back(title.utf8(), IsMenuItemEnabled(menu, i));
            }
            user.popup(kRepaidThrough, "Federal Income Tax");
        },
        [&] {
            afterTax = EZControlValue(kRepaidThrough);
            user.menu(15001, 20);
        },
    });
    runToEnd();
    ASSERT_GE(offered.size(), 6u);
    EXPECT_EQ(offered[0], (std::pair<std::string, bool>{"None", true}));
    for (const char* tax : {"Federal Income Tax", "Social Security", "Medicare", "Illinois Income Tax"}) {
        const auto at = std::find_if(offered.begin(), offered.end(), [&](const auto& o) { return o.first == tax; });
        ASSERT_NE(at, offered.end()) << tax;
        EXPECT_FALSE(at->second) << tax << " is offered";
    }
    EXPECT_EQ(afterTax, 1) << "a tax was chosen";
}

// An advance starts from the loan set-up as shown: a repaying deduction
// changed to "None" and not yet saved brings the warning that the advance
// will not be repaid by paycheck, and is saved with it.
TEST_F(HRTabSession, AnAdvanceStartsFromTheRepayingDeductionShown) {
    constexpr const char* kCarter = "Carter, James";
    FirstStart();
    LMDataRec stored{};
    std::size_t alertsBefore = 0;
    Steps({
        [&] {
            TheDefaults().fileNames[kFileEmployee] = PStr<33>(kCarter);
            LOANMANAGER_LOADLOANMANAGER(false);
            (**LOANMANAGER_G_LMGLOBALS.data).deductionIndex = 5;
            ASSERT_EQ(LOANMANAGER_SAVELOANMANAGER(), noErr);
            user.clickAt(ToolbarTabPoint(2));
        },
        [&] { clickRow(RowOf(kCarter)); },
        [&] { user.popup(9, 5); },
        [&] {
            EXPECT_EQ(EZControlValue(115), 7);
            user.popup(115, "None");
        },
        [&] {
            ASSERT_TRUE(TheTabData().changed);
            alertsBefore = platform::ShownAlerts().size();
            CustomIconHndl advance = myiconutils::FindIcon(2141);
            ASSERT_NE(advance, nullptr);
            user.clickAt(GlobalCentre((**advance).window, (**advance).rect));
            user.waitDialog(19100).type("300").clickItem(8).clickItem(1).alertButton(2);
        },
        [&] {
            std::vector<LMDetailRec> ledger;
            ASSERT_TRUE(loanmanager::ReadLoan(Str255(kCarter), stored, ledger));
            user.menu(15001, 20);
        },
    });
    runToEnd();
    ASSERT_GT(platform::ShownAlerts().size(), alertsBefore);
    EXPECT_EQ(platform::ShownAlerts()[alertsBefore].texts.front(),
              "No deduction repays this loan (\"Repaid through\"): this advance will not be repaid by paycheck.  "
                      "Make it anyway?");
    EXPECT_EQ(stored.deductionIndex, -1);
    EXPECT_EQ(stored.balance, 30000);
}

// Every edit of the loan set-up lights the section's Save button, whether
// typed or made through the Edit menu's Paste, Cut or Clear; saving dims it.
TEST_F(HRTabSession, EveryEditOfTheLoanLightsItsSaveButton) {
    constexpr SmallInt kLoanSave = 2142, kPayment = 116, kLoanAmount = 122;
    constexpr SmallInt kEditMenu = 15002, kCutItem = 3, kCopyItem = 4, kPasteItem = 5, kClearItem = 6;
    FirstStart();
    auto saveLit = [] {
        CustomIconHndl save = myiconutils::FindIcon(kLoanSave);
        return save && (**save).enabled;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"typed", [&] { user.clickItem(kPayment).key("cmd-a").type("7"); }},
        {"pasted",
         [&] {
             user.clickItem(kPayment).key("cmd-a").menu(kEditMenu, kCopyItem);
             user.clickItem(kLoanAmount).key("cmd-a").menu(kEditMenu, kPasteItem);
         }},
        {"cut", [&] { user.clickItem(kPayment).key("cmd-a").menu(kEditMenu, kCutItem); }},
        {"cleared", [&] { user.clickItem(kLoanAmount).key("cmd-a").menu(kEditMenu, kClearItem); }},
    };
    std::vector<std::function<void()>> steps = {
        [&] { user.clickAt(ToolbarTabPoint(2)); },
        [&] { clickRow(RowOf("Carter, James")); },
        [&] { user.popup(9, 5); },
        [&] { EXPECT_FALSE(saveLit()) << "nothing edited yet"; },
    };
    for (const auto& [name, edit] : edits) {
        steps.push_back(edit);
        steps.push_back([&, name = std::string(name)] {
            EXPECT_TRUE(TheTabData().changed) << name;
            EXPECT_TRUE(saveLit()) << name;
            CustomIconHndl save = myiconutils::FindIcon(kLoanSave);
            ASSERT_NE(save, nullptr);
            user.clickAt(GlobalCentre((**save).window, (**save).rect));
            user.waitAlert().alertButton(1);  // the loan set-up written, told
        });
        steps.push_back([&, name = std::string(name)] {
            EXPECT_FALSE(TheTabData().changed) << name;
            EXPECT_FALSE(saveLit()) << name << ": saved";
        });
    }
    steps.push_back([&] { user.menu(15001, 20); });
    Steps(steps);
    runToEnd();
}

// Quitting on the HR tab with unsaved changes of a section asks "Save changes
// to setup?": Save writes them, and a save that refuses what was typed keeps
// the program running with the section and its edits.
TEST_F(HRTabSession, QuittingOffersTheSectionsUnsavedChanges) {
    constexpr const char* kCarter = "Carter, James";
    constexpr SmallInt kBalance = 99 + loanmanager::kBalanceField;
    FirstStart();
    std::size_t alertsBefore = 0;
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(2)); },
        [&] { clickRow(RowOf(kCarter)); },
        [&] { user.popup(9, 5); },
        [&] {
            alertsBefore = platform::ShownAlerts().size();
            user.clickItem(kBalance).key("cmd-a").type("12a");
            // Save, refused: the program keeps running.
            user.menu(15001, 20).alertButton(1).alertButton(1);
        },
        [&] {
            EXPECT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModeHR);
            EXPECT_TRUE(TheTabData().changed);
            EXPECT_EQ(utilities::DialogItemString(EZDialog(), kBalance).utf8(), "12a");
            user.clickItem(kBalance).key("cmd-a").type("85");
            user.menu(15001, 20).alertButton(1);
        },
    });
    runToEnd();
    std::vector<std::string> asked;
    for (std::size_t i = alertsBefore; i < platform::ShownAlerts().size(); ++i)
        asked.push_back(platform::ShownAlerts()[i].texts.front());
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], "Save changes to setup?");
    EXPECT_NE(asked[1].find("balance"), std::string::npos) << asked[1];
    EXPECT_EQ(asked[2], "Save changes to setup?");
    LMDataRec stored{};
    std::vector<LMDetailRec> ledger;
    ASSERT_TRUE(loanmanager::ReadLoan(Str255(kCarter), stored, ledger));
    EXPECT_EQ(stored.balance, 8500);
}

// The evaluations section's dates are checked when saved: a next review date
// that is no date (13/45/27), or a probation date that is none, is refused
// naming it, and nothing is taken; an emptied review date clears the date.
TEST_F(HRTabSession, TheEvaluationsDatesAreRefusedOrClearedNeverDropped) {
    constexpr SmallInt kNextReview = 79, kProbationBox = 89, kProbationFrom = 91;
    auto text = [](SmallInt item) { return utilities::DialogItemString(EZDialog(), item).utf8(); };
    auto review = [] { return (**reinterpret_cast<version10DataRec**>(GLOBALVARIABLES_G_VERSION10DATA)).reviewDate; };
    const auto save = [this] { user.menu(15001, 3); };
    // A save that takes the dates: the set-up written is told.
    const auto saveTold = [this] { user.menu(15001, 3).waitAlert().alertButton(1); };
    FirstStart();
    std::size_t alerts = 0;
    LongWord before = 0;
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(2)); },
        [&] { clickRow(RowOf("Carter, James")); },
        [&] { user.popup(9, 4); },
        [&] {
            before = review();
            alerts = platform::ShownAlerts().size();
            user.clickItem(kNextReview).key("cmd-a").type("13/45/27");
            save();
            user.waitAlert().alertButton(1);
        },
        [&] {
            EXPECT_EQ(testsupport::AlertTextsSince(alerts),
                      std::vector<std::string>{"The next review date \"13/45/27\" is not a date on the calendar.  "
                                               "Please type a date such as 12/31/2026, or leave it empty."});
            EXPECT_EQ(review(), before) << "nothing taken";
            EXPECT_EQ(text(kNextReview), "13/45/27") << "what was typed stays to be mended";
            user.clickItem(kNextReview).key("cmd-a").type("03/01/27");
            user.clickItem(kProbationBox).clickItem(kProbationFrom).key("cmd-a").type("99/99/99");
            alerts = platform::ShownAlerts().size();
            save();
            user.waitAlert().alertButton(1);
        },
        [&] {
            const std::vector<std::string> said = testsupport::AlertTextsSince(alerts);
            ASSERT_EQ(said.size(), 1u);
            EXPECT_NE(said[0].find("probation's first date \"99/99/99\""), std::string::npos) << said[0];
            EXPECT_EQ(review(), before) << "nothing taken";
            user.clickItem(kProbationBox);
            saveTold();
        },
        [&] {
            LongWord expected = 0;
            ASSERT_TRUE(utilities::ReadDate(Str255("03/01/27"), expected));
            EXPECT_EQ(review(), expected);
            user.clickItem(kNextReview).key("cmd-a").key("delete");
            saveTold();
        },
        [&] {
            EXPECT_EQ(review(), 0u) << "an empty field clears the date";
            clickRow(RowOf("Shah, Priya"));
        },
        [&] { clickRow(RowOf("Carter, James")); },
        [&] {
            EXPECT_EQ(text(kNextReview), "");
            user.menu(15001, 20);
        },
    });
    runToEnd();
}

// A Paid Time Off save that cannot write the employee's file says so,
// naming the file and the error (the diagnostic log is no one's to read).
TEST_F(HRTabSession, APaidTimeOffSaveThatFailsIsTold) {
    FirstStart();
    std::size_t alerts = 0;
    Steps({
        [&] { user.clickAt(ToolbarTabPoint(2)); },
        [&] { clickRow(RowOf("Carter, James")); },
        [&] { user.popup(9, 3); },
        [&] {
            user.clickItem(62).key("cmd-a").type("4.5");  // the accrual amount: something to write
        },
        [&] {
            alerts = platform::ShownAlerts().size();
            platform::test::FillDiskAtNthWrite(1);
            user.menu(15001, 3);
            user.waitAlert().alertButton(1);
        },
        [&] {
            platform::test::FailNthWrite(0);
            const std::vector<std::string> said = testsupport::AlertTextsSince(alerts);
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0], "No paid time off set-up was written: the file \"Carter, James\" could not be "
                               "written: the disk is full (error -34).");
            user.menu(15001, 20);
            user.parse("if alert\nalert button 2\nend\n");  // the change not saved: Don't Save
        },
    });
    runToEnd();
}

// Save on the HR tab (File > Save, or a section's Save button) tells the
// set-up written and its file (the flexible plan, paid time off,
// evaluations and loan sections); a save that cannot write on a full disk
// names it, and no note says it was written. The save offered on the way
// to another section is not told.
TEST_F(HRTabSession, SaveTellsTheSetUpWrittenAndItsFileOrWhyNot) {
    enum class Fault { None, DiskFull };
    constexpr SmallInt kPayment = 116;
    const auto fileSave = [this] { user.menu(15001, 3); };
    const auto loanButton = [this] {
        CustomIconHndl save = myiconutils::FindIcon(2142);
        ASSERT_NE(save, nullptr);
        user.clickAt(GlobalCentre((**save).window, (**save).rect));
    };
    // An edit of each section, so that there is something to save.
    const auto flexEdit = [this] { user.popup(19, EZControlValue(19) == 4 ? 3 : 4); };
    const auto ptoEdit = [this] { user.clickItem(62).key("cmd-a").type("4.5"); };
    const auto evaluationsEdit = [this] { user.clickItem(79).key("cmd-a").type("03/01/27"); };
    const auto loanEdit = [this] { user.clickItem(kPayment).key("cmd-a").type("7"); };
    const struct Case {
        const char* what;
        SmallInt section;
        std::function<void()> edit, door;
        Fault fault;
        const char* told;  // before where it was written, which follows
    } cases[] = {
        // First, while the employee has no paid time off set-up yet: its first
        // write grows his file, which a full disk refuses.
        {"paid time off, disk full", 3, ptoEdit, fileSave, Fault::DiskFull,
         "No paid time off set-up was written: the file \"Carter, James\" could not be written: the disk is full "
         "(error -"},
        {"flexible plan", 1, flexEdit, fileSave, Fault::None, "The flexible plan set-up of Carter, James was written: "},
        {"paid time off", 3, ptoEdit, fileSave, Fault::None, "The paid time off set-up of Carter, James was written: "},
        {"evaluations", 4, evaluationsEdit, fileSave, Fault::None,
         "The evaluations set-up of Carter, James was written: "},
        {"loan, by its button", 5, loanEdit, loanButton, Fault::None, "The loan set-up of Carter, James was written: "},
    };
    FirstStart();
    std::size_t alerts = 0;
    std::string folder;
    std::vector<std::function<void()>> steps = {
        [&] { user.clickAt(ToolbarTabPoint(2)); },
        [&] { clickRow(RowOf("Carter, James")); },
    };
    for (const Case& c : cases) {
        steps.push_back([&, c] {
            if (EZControlValue(9) == c.section) return;
            // Edits a failed save kept are asked about: not saved.
            const bool asked = TheTabData().changed;
            user.popup(9, c.section);
            if (asked) user.waitAlert().alertButton(2);
        });
        steps.push_back([&, c] { c.edit(); });
        steps.push_back([&, c] {
            SCOPED_TRACE(c.what);
            folder = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]);
            alerts = platform::ShownAlerts().size();
            if (c.fault == Fault::DiskFull) platform::test::FillDiskAtNthWrite(1);
            c.door();
            user.waitAlert().alertButton(1);
        });
        steps.push_back([&, c] {
            SCOPED_TRACE(c.what);
            platform::test::FailNthWrite(0);
            const std::vector<std::string> said = testsupport::AlertTextsSince(alerts);
            ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
            if (c.fault != Fault::None) {
                EXPECT_EQ(said[0].rfind(c.told, 0), 0u) << said[0];
                EXPECT_TRUE(TheTabData().changed) << "the edits stay to be saved again";
                return;
            }
            std::string where = "\"Carter, James\" in the folder \"" + folder + "\"";
            if (c.section == 1) where += ", with its link in the flex register";
            EXPECT_EQ(said[0], c.told + where + ".");
            EXPECT_FALSE(TheTabData().changed);
        });
    }
    // The question on leaving a section: Save writes it and tells nothing more.
    steps.push_back([&] { user.clickItem(kPayment).key("cmd-a").type("8"); });
    steps.push_back([&] {
        alerts = platform::ShownAlerts().size();
        user.popup(9, 3);
        user.waitAlert().alertButton(1);  // Save changes to setup?
    });
    steps.push_back([&] {
        EXPECT_EQ(testsupport::AlertTextsSince(alerts), std::vector<std::string>{"Save changes to setup?"});
        LMDataRec stored{};
        std::vector<LMDetailRec> ledger;
        ASSERT_TRUE(loanmanager::ReadLoan(Str255("Carter, James"), stored, ledger));
        EXPECT_EQ(stored.paymentAmount, 800);
        user.menu(15001, 20);
    });
    Steps(steps);
    runToEnd();
}

}  // namespace

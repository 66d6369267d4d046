// The flex plan's windows in sessions of the scripted user: the claim
// payment, the pending claims, the register window and the close-out.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/FlexPlan.h"
#include "ledgers/NewUtilsRegisters.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/PayrollVariables.h"
#include "tests/benefits/FlexFixture.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "tests/support/WindowSession.h"
#include "ui/CheckNumbers.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"

namespace {

using namespace employeetest;
using platform::ScriptedUser;
using testsupport::Step;

// Works in two halves: a test first queues the user's actions, then calls the function that opens
// the window, which uses them up. user.finished() afterwards shows that no action was left over,
// which would mean that a dialog closed early or never came.
class FlexWindows : public FlexFixture {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        FlexFixture::SetUp();
        // The scripted user is one shared object, so actions left by an earlier test are dropped
        // before any are queued.
        user.clear();
        TheDefaults().fileNames[kFileRegister] = PStr<33>("Check Register");
        ASSERT_EQ(HCreate(0, regs_, "Check Register", kEmployeeFileCreator, kRegisterFileType), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, regs_, "Check Register", fsRdWrPerm, &ref), noErr);
        V9Register opening{};
        // One opening record of 5000.00 gives the check register a known length, to which a
        // recorded payment adds.
        opening.date = Day(2024, 1, 1);
        opening.flags = kOpeningBalanceFlags;
        opening.amount = opening.balance = 500000;
        opening.payee = PStr<40>("Opening Balance");
        LongInt count = sizeof opening;
        ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &opening, "V9Register"), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    void TearDown() override {
        // The answerer is global and may hold a lambda that refers to a test's local variables, so
        // it must not outlive the test.
        platform::SetPrintDialogAnswerer(nullptr);
        FlexFixture::TearDown();
    }

    // Every file the payment may change, byte for byte.
    struct Files {
        // The claim is optional, so a claim that is absent and one that is present compare as
        // different.
        Bytes employeeData, registerData, checkRegister;
        std::optional<Bytes> settings, claim1;
        bool operator==(const Files&) const = default;
    };
    // Taken before and after an action; two equal results mean that nothing was recorded in the
    // employee's file, the flex register or the check register.
    Files files() {
        return {DataForkBytes(kEmployee), DataForkBytes(kFlexRegisterName, regs_), DataForkBytes("Check Register", regs_),
                ResBytes(kEmployee, kFlexSettingsType, kFlexResID), ResBytes(kEmployee, kPendingClaimType, 1)};
    }

    // Fills the payment dialog: amount and number, and the print box.
    void fillPayment(const std::string& amount, const std::string& number, bool print) {
        // Only queues the actions. The caller adds the closing clicks and then opens the dialog.
        // The number may also be "DD", for a direct deposit.
        user.waitDialog(9582);
        retype(11, amount);
        retype(15, number);
        // The print box starts out ticked, so it is clicked only to turn it off.
        if (!print) user.clickItem(5);
    }
    // A field's whole text selected (as by dragging over it), then typed over.
    void retype(DialogItemIndex item, const std::string& text) {
        // The item is captured by value, since the lambda runs long after this function has
        // returned. The click comes first to put the field in focus.
        user.clickItem(item).then([item] {
            SelectDialogItemText(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), item, 0, 32767);
        });
        // Typing an empty string would leave the selected text in place, so it is removed with a
        // key.
        if (text.empty())
            user.key("backspace");
        else
            user.type(text);
    }
    static std::vector<std::string> alertTexts(std::size_t from) { return testsupport::AlertTextsSince(from); }

    // Steps run one after another while the register window is open, then it is closed.
    void withRegister(std::vector<Step> steps) {
        // Added last, so that callers never have to close the window themselves.
        steps.push_back([this] { user.clickItem(8); });
        testsupport::RunWindowSession(9300, std::move(steps), [] { FLEXPLAN_OPENFLEXREGISTER(Str255(kEmployee)); });
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }
    static Point linePoint(SmallInt n) { return testsupport::GlobalPoint(Point{SmallInt(93 + 15 * (n - 1) + 7), 150}); }
    // The window's icon labels are numbered from 9300 by item, so item 4 is label 9304.
    static Point iconPoint(DialogItemIndex item) { return testsupport::IconLabelPoint(SmallInt(9300 + item)); }
};

// ---- The claim payment ---------------------------------------------------------------------------

TEST_F(FlexWindows, ACancelledOrFailedPrintRecordsNothing) {
    writeClaims({Claim(10000, Bit(pcMedical), "Doctor")});
    const Files before = files();
    // The print dialog is cancelled, then the payment dialog too.
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return false; });
    fillPayment("100.00", "2001", true);
    // After the print dialog is refused the payment dialog is still open, so a second click, on
    // Cancel, is needed to leave it.
    user.clickItem(1).clickItem(2);
    FLEXPLAN_MAKEFLEXPAYMENT(Str255(kEmployee));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // The typed 2001 must not have moved the counter either.
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
    EXPECT_EQ(files(), before);

    // A job that fails, then Cancel.
    platform::SetPrintDialogAnswerer(nullptr);
    writeFile("blocker", "a file where the print folder should be");
    // A folder can't be made beneath a plain file, so the job fails after the print dialog was
    // accepted.
    platform::SetPrintFolder(home() + "/blocker/Printed");
    fillPayment("100.00", "2001", true);
    user.clickItem(1).clickItem(2);
    FLEXPLAN_MAKEFLEXPAYMENT(Str255(kEmployee));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
    EXPECT_EQ(files(), before);
    // The print folder is a global setting and goes back to its usual place.
    platform::SetPrintFolder(home() + "/Printed");
}

// The two groups' frames are hidden items: a click on the number field types
// there, a click on the "Print a check now" label turns its box over, and the
// frames are still drawn around the groups.
TEST_F(FlexWindows, ClicksInsideTheFramesReachTheFieldsAndTheBox) {
    writeClaims({Claim(10000, Bit(pcMedical), "Doctor")});
    const Files before = files();
    std::string date;
    bool framed = false;
    // This runs while the dialog is open. It notes the date for later comparison and checks that
    // both frames are hidden as items.
    user.waitDialog(9582).then([&] {
        date = user.itemText(10);
        DialogPtr d = GetDialogFromWindow(user.frontWindow());
        EXPECT_TRUE(platform::IsDialogItemHidden(d, 12));
        EXPECT_TRUE(platform::IsDialogItemHidden(d, 23));
        // Drawing goes to the current port, so the dialog's port is set for the redraw and the
        // former one is put back.
        GrafPtr save = nullptr;
        GetPort(&save);
        SetPortWindowPort(GetDialogWindow(d));
        DrawDialog(d);
        SetPort(save);
        // A hidden item isn't drawn by the dialog itself. A black pixel halfway down the left edge
        // proves that the frame is painted separately.
        const Rect frame = platform::DialogItemRect(d, 12);
        const RGBColor c = platform::PortPixel(GetDialogPort(d), frame.left, SmallInt((frame.top + frame.bottom) / 2));
        framed = c.red == 0 && c.green == 0 && c.blue == 0;
    });
    user.screenshot(testsupport::ScreensFolder("benefits") + "/flex-payment.png");
    // Replaces whatever number was there. The double click that follows selects the word "DD", so
    // 77 must take its place and not be added to it.
    user.clickItem(15).key("cmd-a").type("DD");
    user.doubleClickItem(15).type("77");
    // Item 24 is the label and item 5 the box it belongs to.
    user.clickItem(24);
    user.then([&] {
        EXPECT_EQ(user.itemText(15), "77");
        // Nothing typed may have landed in the date field instead.
        EXPECT_EQ(user.itemText(10), date);
        EXPECT_EQ(user.itemValue(5), 0);
    });
    // The second click turns the box on again, so it is a real toggle.
    user.clickItem(24).then([&] { EXPECT_EQ(user.itemValue(5), 1); });
    user.clickItem(2);
    FLEXPLAN_MAKEFLEXPAYMENT(Str255(kEmployee));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // Checked out here because the pixel was read inside the queued step.
    EXPECT_TRUE(framed);
    EXPECT_EQ(files(), before);
}

TEST_F(FlexWindows, BadAmountsNumbersAndMissingSettingsAreRefused) {
    const Files before = files();
    struct Case {
        const char* amount;
        const char* number;
        const char* message;
    };
    // The message is a fragment that must occur in the alert. The comma in "1,0.00" doesn't group
    // thousands, so it is refused and not read as 10.00. "12a" is neither a number nor "DD".
    const Case cases[] = {
        {"0", "2001", "amount above zero"},
        {"-5.00", "2001", "amount above zero"},
        {"abc", "2001", "The amount \"abc\" is not an amount of money"},
        {"1,0.00", "2001", "The amount \"1,0.00\" is not an amount of money"},
        {"10.00", "12a", "must be a number"},
        {"10.00", "", "check or transaction number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount + std::string(" ") + c.number);
        // The list of alerts grows through the whole run, so only those after this point belong to
        // the case.
        const std::size_t shown = platform::ShownAlerts().size();
        fillPayment(c.amount, c.number, false);
        // OK brings the alert, its button dismisses it, and Cancel closes the payment dialog,
        // which a refusal leaves open.
        user.clickItem(1).alertButton(1).clickItem(2);
        FLEXPLAN_MAKEFLEXPAYMENT(Str255(kEmployee));
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        const std::vector<std::string> texts = alertTexts(shown);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(c.message), std::string::npos) << texts[0];
        EXPECT_EQ(files(), before);
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
    }
    // Without flex settings nothing is printed or recorded.
    PutRes(kEmployee, emp_, kFlexSettingsType, kFlexResID, Bytes(100, 0).data(), 100, "raw data");
    // Taken after the settings were replaced with 100 zero bytes, so it is this state that must be
    // kept.
    const Files unset = files();
    bool printed = false;
    // Notes that the print dialog was reached and answers it with a refusal. The settings must be
    // checked before it, or a check could be printed that can't be recorded.
    platform::SetPrintDialogAnswerer([&](platform::PrintDialogKind) { return printed = true, false; });
    const std::size_t shown = platform::ShownAlerts().size();
    fillPayment("10.00", "2001", true);
    user.clickItem(1).alertButton(1).clickItem(2);
    FLEXPLAN_MAKEFLEXPAYMENT(Str255(kEmployee));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_FALSE(printed);
    ASSERT_EQ(alertTexts(shown).size(), 1u);
    EXPECT_NE(alertTexts(shown)[0].find("has not been set up for the flex plan"), std::string::npos);
    EXPECT_EQ(files(), unset);
}

// The check printed for a payment takes the counter's number and keeps it as
// printed (beside the counter, outside the payment's change of files), so
// that a counter lost never gives it again.
TEST_F(FlexWindows, APrintedCheckKeepsItsNumberAsPrinted) {
    writeClaims({Claim(10000, Bit(pcMedical), "Doctor")});
    // The typed 2001 is far from the counter's 1001, so the results below can only come from the
    // number in the dialog.
    fillPayment("100.00", "2001", true);
    user.clickItem(1);
    FLEXPLAN_MAKEFLEXPAYMENT(Str255(kEmployee));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // One past the number printed.
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 2002);
    // The kept number is the one on the check itself, while the counter already holds the next.
    EXPECT_EQ(checknumbers::ReadKeptNumber(true).number, 2001);
    EXPECT_EQ(checknumbers::KeptHighestNumber(), 2001);
}

TEST_F(FlexWindows, ATransferIsRecordedEverywhereAndKeepsTheCheckNumber) {
    writeClaims({Claim(10000, Bit(pcMedical), "Doctor"), Claim(5000, Bit(pcMedical), "Dentist")});
    // The 120.00 pays Doctor's 100.00 and 20.00 of Dentist's 50.00, which leaves a single claim of
    // 30.00.
    fillPayment("120.00", "DD", false);
    user.clickItem(1);
    FLEXPLAN_MAKEFLEXPAYMENT(Str255(kEmployee));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // A direct deposit uses up no check number; its entry carries -111 instead.
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
    // The date includes a time, 3661 seconds or 1:01:01 into the day. The balance is 10000 -
    // 12000.
    EXPECT_EQ(entries(), (std::vector<Entry>{{-111, 1, Day(2024, 6, 15) + 3661, 12000, 1, 2, -2000,
                                              "Medical Reimbursement"}}));
    const std::vector<PendingFlexRec> left = flexplan::ReadClaims(Str255(kEmployee));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(Packed(left[0].claimAmount), 3000);
    SmallInt ref = 0;
    ASSERT_EQ(HOpenDF(0, regs_, "Check Register", fsRdPerm, &ref), noErr);
    LongInt length = 0;
    GetEOF(ref, &length);
    FSClose(ref);
    // The opening record and one for the transfer.
    EXPECT_EQ(length, 2 * LongInt(sizeof(V9Register)));
}

// ---- The pending claims ---------------------------------------------------------------------------

TEST_F(FlexWindows, EmptyAndNegativeClaimsAreRefusedAndTheRestIsKept) {
    const std::size_t shown = platform::ShownAlerts().size();
    // Item 10 is the claim's text and item 9 its amount. A refusal leaves the dialog open with its
    // fields as they were: "Glasses" is typed just once and still ends up in the claim. Item 14
    // then makes it a dependent care claim.
    user.waitDialog(9581)
        .clickItem(10).type("Glasses").clickItem(1).alertButton(1)          // no amount
        .clickItem(9).type("-40.00").clickItem(1).alertButton(1)            // negative
        .then([this] { retype(9, "40.00"); user.clickItem(14).clickItem(1).clickItem(2); });
    FLEXPLAN_DISPLAYPENDING(Str255(kEmployee));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    // One alert for each refused try and none for the good claim.
    EXPECT_EQ(alertTexts(shown).size(), 2u);
    const std::vector<PendingFlexRec> claims = flexplan::ReadClaims(Str255(kEmployee));
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(Packed(claims[0].claimAmount), 4000);
    // The whole flag word is compared, so no other mark may be set.
    EXPECT_EQ(Packed(claims[0].claimFlags), Bit(pcDependentCare));
    EXPECT_EQ(std::string(claims[0].claimText.bytes()), "Glasses");
}

// ---- The register window ---------------------------------------------------------------------------

TEST_F(FlexWindows, DeleteThenEditChangesTheRightEntriesAndKeepsTheirMarks) {
    // Makes the opening entries of both accounts, which are the first line in either view.
    FLEXPLAN_PUTINOPENING(1);
    const LongWord d1 = Day(2024, 3, 1), d2 = Day(2024, 4, 1);
    // Medical and dependent care entries alternate, so a line's place in a view differs from its
    // place in the register. An edit that mixed the two up would change the wrong entry.
    addEntries({{1001, 1, d1, 5000, 1, 1, 0, "March contribution"},
                {1001, 1, d1, 3000, 2, 1, 0, "March contribution"},
                {2001, 1, d2, 2000, 1, 2, 0, "Doctor"},
                {1002, 1, d2, 1000, 2, 0x400, 0, "Day care"}});
    const std::string png = testsupport::ScreensFolder("benefits") + "/flex-register.png";
    // The steps share the open window, so what one selects is what the next acts on: a line is
    // clicked before its delete or edit icon.
    withRegister({
        [&] { user.screenshot(png); },
        // The medical view: opening, March contribution, Doctor. Delete the contribution.
        [&] { user.clickAt(linePoint(2)); },
        [&] { user.clickAt(iconPoint(4)).alertButton(1); },
        // The dependent-care view: opening, March contribution, Day care. Edit Day care's amount.
        [&] { user.popup(2, 2); },
        [&] { user.clickAt(linePoint(3)); },
        [&] {
            // An amount that is not money is named and kept open; nothing is written.
            user.clickAt(iconPoint(5)).waitDialog(9302);
            // Queued from inside a running step, and so played before the next step of the list.
            retype(11, "1,2.50");
            user.clickItem(1).alertButton(1).then([&] {
                EXPECT_EQ(testsupport::LastAlertText(), "The amount \"1,2.50\" is not an amount of money.  Please type an amount such as 1,250.00.");
                // Read while the edit dialog is still open, to show that the refused amount never
                // got to the file.
                EXPECT_EQ(entries().back().amount, 1000);
            });
            // No click or selection is needed before typing: the new amount takes the place of the
            // refused text.
            user.type("12.50").clickItem(1);
        },
    });
    const std::vector<Entry> left = entries();
    // Two openings and three of the four entries added.
    ASSERT_EQ(left.size(), 5u);
    // The balances were added as 0 and are now worked out: dependent care is 3000, and 3000 - 1250
    // = 1750 after Day care. With its contribution deleted, medical is 0 - 2000. Day care keeps
    // its 0x400 through the edit.
    EXPECT_EQ(left[2], (Entry{1001, 1, d1, 3000, 2, 1, 3000, "March contribution"}));
    EXPECT_EQ(left[3], (Entry{2001, 1, d2, 2000, 1, 2, -2000, "Doctor"}));
    EXPECT_EQ(left[4], (Entry{1002, 1, d2, 1250, 2, 0x400, 1750, "Day care"}));
    // The stored balance follows the entries too, so the 10000 set up at first no longer counts.
    EXPECT_EQ(settings().balance[0], -2000);
    EXPECT_EQ(settings().balance[1], 1750);
    // The views are files of their own while the window is open and must be gone once it closes.
    EXPECT_FALSE(FileExists(kMedicalViewName, regs_));
    EXPECT_FALSE(FileExists(kDependentCareViewName, regs_));
}

TEST_F(FlexWindows, AnEmployeeWithoutSettingsGetsNoWindow) {
    // A record of the wrong size counts as no settings at all.
    PutRes(kEmployee, emp_, kFlexSettingsType, kFlexResID, Bytes(160, 0).data(), 160, "raw data");
    const std::size_t shown = platform::ShownAlerts().size();
    // The only action queued. If a window opened there would be nothing to close it.
    user.alertButton(1);
    FLEXPLAN_OPENFLEXREGISTER(Str255(kEmployee));
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(alertTexts(shown).size(), 1u);
    EXPECT_NE(alertTexts(shown)[0].find(kEmployee), std::string::npos);
    // The refusal comes before the register is made, so none is left behind.
    EXPECT_FALSE(FileExists(kFlexRegisterName, regs_));
}

// ---- The close-out ---------------------------------------------------------------------------------

TEST_F(FlexWindows, TheCloseOutClearsBeforeADateUnlessTold) {
    FLEXPLAN_PUTINOPENING(1);
    ASSERT_EQ(FLEXPLAN_ADDFLEXLINK(Str255(kEmployee), 1), noErr);
    // One entry on the day before the cut-off and one on the day itself, which must be kept.
    addEntries({{1001, 1, Day(2023, 12, 31), 5000, 1, 1, 0, "December contribution"},
                {1002, 1, Day(2024, 1, 1), 3000, 1, 1, 0, "January contribution"}});
    const std::size_t shown = platform::ShownAlerts().size();
    // OK without a date gives an alert and leaves the dialog open for the date. No choice of
    // method is clicked, so the run shows that clearing before a date is the default.
    user.waitDialog(9584).clickItem(1).alertButton(1)  // no date typed
        .clickItem(5).type("01/01/24").clickItem(1);
    EXPECT_TRUE(FLEXPLAN_CLOSEOUTFLEX(nullptr));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(alertTexts(shown).size(), 1u);
    EXPECT_NE(alertTexts(shown)[0].find("\"delete before\""), std::string::npos);
    // Two opening entries and the January contribution.
    ASSERT_EQ(entries().size(), 3u);
    EXPECT_EQ(entries()[2].description, "January contribution");
    // The openings are zero, so the balance is January's 3000 alone and the old 10000 is gone.
    EXPECT_EQ(settings().balance[0], 3000);
}

}  // namespace

namespace {

// ---- The set-up window -----------------------------------------------------------------------------

class FlexSetup : public FlexWindows {
protected:
    static constexpr const char* kOther = "Other, Ann";
    ListHandle list_ = nullptr;

    void SetUp() override {
        FlexWindows::SetUp();
        WriteEmployee(kOther, Employee("Ann Other", 20.0, kPayBiweekly, true), {});
        // Takes link id 1 for the first employee, so the next new participant must get 2.
        ASSERT_EQ(FLEXPLAN_ADDFLEXLINK(Str255(kEmployee), 1), noErr);
        // Two rows of one column. A cell is given as row, then column.
        list_ = LNewSimple(2, 1);
        for (SmallInt r = 0; r < 2; ++r) {
            const std::string name = r == 0 ? kEmployee : kOther;
            LSetCell(name.data(), SmallInt(name.size()), Cell{r, 0}, list_);
        }
        // The set-up window takes its employees from this global list, so it must be filled before
        // session() opens the window.
        GLOBALVARIABLES_EZEMPLIST = list_;
    }
    void TearDown() override {
        // Cleared before the list is disposed, so that the global never refers to a freed list.
        GLOBALVARIABLES_EZEMPLIST = nullptr;
        LDispose(list_);
        FlexWindows::TearDown();
    }
    // Like iconPoint(), but the set-up window's labels are numbered from 9580.
    static Point setupIcon(DialogItemIndex item) { return testsupport::IconLabelPoint(SmallInt(9580 + item)); }
    void session(std::vector<Step> steps) {
        // The closing click comes last, after the caller's steps.
        steps.push_back([this] { user.clickItem(1); });
        testsupport::RunWindowSession(9580, std::move(steps), [] { FLEXPLAN_OPENFLEXPLAN(); });
        EXPECT_TRUE(user.finished()) << user.describeScreen();
    }
};

TEST_F(FlexSetup, ANewParticipantGetsTheNextLinkAndTheDefaultsReachEveryone) {
    // Row 2 is the second employee and row 0 the defaults. She is first given a choice of her own
    // and saved, which makes her a participant. The defaults are then changed and saved, and icon
    // 8, once its alert is confirmed, gives them to everyone.
    session({[&] { testsupport::ClickListRow(2, 2); },
             [&] { user.popup(14, 4); },
             [&] { user.clickAt(setupIcon(3)); },
             [&] { testsupport::ClickListRow(2, 0); },
             [&] { user.popup(15, 5); },
             [&] { user.clickAt(setupIcon(3)); },
             [&] { user.clickAt(setupIcon(8)).alertButton(1); }});
    FlexConfigRec other{};
    ASSERT_TRUE(flexplan::ReadSettings(Str255(kOther), other));
    // The next id after the one handed out in SetUp.
    EXPECT_EQ(other.linkId, 2);
    EXPECT_EQ(other.reimbursementItem[0], 2) << "the defaults' reimbursement";
    // Her own choice is overwritten as well: a slot that is empty in the defaults empties hers.
    EXPECT_EQ(other.contributionItem[0], kFlexNoItem) << "the defaults' contribution";
    // The link record is stored under the new link id and must name her file, or the register
    // could not be traced back to her.
    const std::optional<FlexLinkRec> link = ResRecord<FlexLinkRec>(kFlexRegisterName, kFlexLinkType, 2, "FlexLinkHndl", regs_);
    ASSERT_TRUE(link);
    EXPECT_EQ(std::string(link->fileName.bytes()), kOther);
    // The first participant keeps his link and his balance.
    EXPECT_EQ(settings().linkId, 1);
    // Handing out the defaults changes the items only.
    EXPECT_EQ(settings().balance[0], 10000);
    // This was 1 before, so the defaults reached him although his row was never selected.
    EXPECT_EQ(settings().reimbursementItem[0], 2);
}

}  // namespace

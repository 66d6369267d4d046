// A check entered by hand on the Pay History tab and a duplicated check: each
// ends up stored, totalled and registered like a check of the pay run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/MainLoops.h"
#include "app/MainMenus.h"
#include "platform/Controls.h"
#include "platform/Menus.h"
#include "platform/ScriptedUser.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/ledgers/PostedCheckFixture.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

using namespace posted;
using platform::ScriptedUser;

// Runs the Pay History tab's commands for a new and a duplicated check, first on a fixture whose
// employee already has three posted checks, then in a run of the whole program. The results are
// compared in the stored pay history, in the lines the tab holds in globals, and in the registers.
// The rule behind the tests is that creating or copying a check stores it without posting it, and
// that NEWEDITYTD_WRITETHEYTDS posts it. Positions given to Show, to the save and to the delete
// count from 1, so check 4 is history[3].
class HandEnteredCheck : public CheckOnTab {
protected:
    // The rows a calculated check of these amounts stores.
    static std::vector<YTDRecord> CalculatedRows(LongInt regular, LongInt hours, LongInt dental) {
        YTDRecord pay = Row(ytdCodeRegular, ytdGeneral, regular, hours, 25000);
        pay.typeWord = kHourly;
        return {pay, Row(kDental, ytdDeduction, dental, 0, 0)};
    }
};

TEST_F(HandEnteredCheck, IsStoredEmptyThenPostsLikeACalculatedCheckWhenFilledIn) {
    unsigned long now = 0;
    // Read before the command runs: the stored dates are compared with this reading for equality,
    // with no tolerance.
    GetDateTime(&now);
    // The loaded employee's own item chains stay his.
    RecInMemHndl own = reinterpret_cast<RecInMemHndl>(NewHandleClear(sizeof(RecInMem)));
    // A handle the test can recognise. The new check gets lines for the employee's items, and
    // building them must leave this same pointer at the head of the global chain.
    GLOBALVARIABLES_FIRSTINCOME = own;
    const auto registerBefore = rawBytes("Check Register");

    NEWEDITYTD_NEWPERIOD();
    EXPECT_EQ(GLOBALVARIABLES_FIRSTINCOME, own);
    EXPECT_EQ(GLOBALVARIABLES_FIRSTWITHHOLDING, nullptr);
    diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);

    // Stored at the end: number 0, both dates now, empty hours blocks, one row per line.
    auto history = spu::ReadPayHistory(Str255(kName), emp_);
    ASSERT_EQ(history.size(), 4u);
    const YTDIndexRec& index = history[3].index;
    // The unary plus yields a plain copy of the number, so gtest's reference parameters do not
    // bind to the record's field itself.
    EXPECT_EQ(+index.checkNumber, 0);
    EXPECT_EQ(+index.postingDate, +LongWord(now));
    EXPECT_EQ(+index.otherDate, +LongWord(now));
    EXPECT_EQ(+index.hours[0].before, 0);
    EXPECT_EQ(history[3].rows.size(), 8u) << "five built-in lines and the employee's three items";
    EXPECT_EQ(rawBytes("Check Register"), registerBefore) << "nothing paid yet";
    // On screen with the items' names.
    ASSERT_EQ(LineCount(), 8u);
    EXPECT_EQ(+GLOBALVARIABLES_CHECKNUMBER, 0);
    const YTDRecinMem* regular = Line(ytdGeneral, ytdCodeRegular);
    EXPECT_EQ(+regular->rec.typeWord, +kHourly) << "an hourly employee's regular pay is hourly";
    EXPECT_EQ(+Line(ytdGeneral, ytdCodeOvertime)->rec.empFlags, (1 << 10) | (1 << 1));
    EXPECT_EQ(Str255(Line(ytdIncome, 0)->title).utf8(), "Tips");
    EXPECT_EQ(Str255(Line(ytdDeduction, kDental)->title).utf8(), "Dental");
    EXPECT_EQ(+Line(ytdDeduction, kDental)->rec.reserved24, -1);

    // Filled in as the screen fills it (the rate in cents) and saved; Date 2 a
    // day later, so that the check counts in its own totals.
    GLOBALVARIABLES_CHECKNUMBER = 2001;
    GLOBALVARIABLES_TODAYSDATE = LongWord(now) + 86400;
    // Hours are in thousandths: 10000 is 10 hours, which at 2500 cents an hour gives the 25000
    // cents of the amount.
    Line(ytdGeneral, ytdCodeRegular)->rec.hours = 10000;
    Line(ytdGeneral, ytdCodeRegular)->rec.rate = 2500;
    Line(ytdGeneral, ytdCodeRegular)->rec.amount = 25000;
    Line(ytdDeduction, kDental)->rec.amount = 1000;
    NEWEDITYTD_WRITETHEYTDS(4);

    history = spu::ReadPayHistory(Str255(kName), emp_);
    const auto expected = CalculatedRows(25000, 10000, 1000);
    // Eight lines were stored when the check was created; the save keeps the two that were filled
    // in, regular pay and Dental.
    ASSERT_EQ(history[3].rows.size(), expected.size()) << "the empty lines are not stored";
    for (std::size_t r = 0; r < expected.size(); ++r) {
        EXPECT_EQ(+history[3].rows[r].kind, +expected[r].kind) << r;
        EXPECT_EQ(+history[3].rows[r].amount, +expected[r].amount) << r;
        EXPECT_EQ(+history[3].rows[r].hours, +expected[r].hours) << r;
    }
    // Typed as 2500 and stored as 25000: the save turns the screen's cents into tenths of a cent.
    EXPECT_EQ(+history[3].rows[0].rate, 25000) << "stored like the pay run's rate";
    const auto entries = readRegister();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(+entries[4].number, 2001);
    // The entry carries the posting date the check got when it was created, not Date 2, which was
    // moved a day later above.
    EXPECT_EQ(+entries[4].date, +LongWord(now));
    EXPECT_EQ(+entries[4].flags, +kPaperPaycheckFlags);
    // Net pay in cents: 25000 regular less 1000 Dental.
    EXPECT_EQ(+entries[4].amount, 24000);
    EXPECT_EQ(Str255(entries[4].payee).utf8(), "Ed Poe");
    EXPECT_TRUE(ledgertest::CheckBalancesHold(entries));
    const auto dental = readLiability("Dental");
    ASSERT_EQ(dental.size(), 4u);
    EXPECT_EQ(+dental[3].number, 2001);
    EXPECT_EQ(+dental[3].amount, 1000);
    EXPECT_EQ(Str255(dental[3].description).utf8(), "Ed Poe");
    // Its totals count it, as a posted check of that date.
    Show(4);
    EXPECT_EQ(+Line(ytdGeneral, ytdCodeRegular)->ytdAmount, 25000) << "only this check in its year";
    EXPECT_EQ(+Line(ytdDeduction, kDental)->ytdAmount, 1000);
    const std::string log = Log();
    // The first save of a hand-entered check must read in the log as a change to an existing
    // record, since the record was already stored when the check was created.
    EXPECT_EQ(log.find("Added pay history record"), std::string::npos) << log;
    EXPECT_EQ(log.find("(Entered by hand)"), std::string::npos) << log;
    // Each text is searched for as a part of the log, so what follows it on the line is left open.
    // The 240.00 is the net 24000 cents.
    for (const char* line : {"Modified pay history record of", "(Changed check number from \"0\" to \"2001\")",
                             "(Added check register entry 2001 of 03/16/26 for \"240.00\")"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// Follows one copy through its whole life: edited on screen, duplicated, compared with its
// original, then opened as check 4, changed and saved. The amounts 15301 (posted), 17000 (edited
// original) and 16000 (edited copy) differ, so each later figure shows which version it came from.
TEST_F(HandEnteredCheck, ADuplicateIsOnlyStoredAndPostsWhenItIsSaved) {
    Show(2);
    Line(ytdDeduction, kDental)->rec.amount = 17000;
    // The amount is written straight into the line, so the test sets the changed flag itself.
    // Duplicating must not clear it: the edit is still unsaved on the original.
    GLOBALVARIABLES_PROCESSDIRTY = true;
    const auto registerBefore = rawBytes("Check Register");
    const auto dentalBefore = rawBytes("Dental");
    const auto matchBefore = rawBytes("Match");
    const std::string logBefore = Log();
    ScriptedUser& user = ScriptedUser::Get();
    // Queued before the command, which shows its alert and waits for the answer before it returns.
    user.alertButton(1);
    NEWEDITYTD_DUPLICATEPERIOD();
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.front(), "New record added!  You are still editing the original one.");

    // The copy: last, same number and dates, the edited rows, empty hours blocks.
    auto history = spu::ReadPayHistory(Str255(kName), emp_);
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(+history[3].index.checkNumber, 1002);
    EXPECT_EQ(+history[3].index.postingDate, +day_[1]);
    // 86400 seconds are one day: the copy keeps the original's Date 2, a day after its posting
    // date, and does not take the current time.
    EXPECT_EQ(+history[3].index.otherDate, +(day_[1] + 86400));
    EXPECT_EQ(+history[3].index.hours[0].before, 0);
    ASSERT_EQ(history[3].rows.size(), 3u);
    EXPECT_EQ(+history[3].rows[1].amount, 17000);
    // The screen holds the rate in cents, a tenth of the stored figure. Comparing the whole record
    // byte for byte catches a copy written without converting the rate back.
    EXPECT_EQ(std::memcmp(&history[3].rows[0], &history[1].rows[0], sizeof(YTDRecord)), 0)
        << "the regular line is stored as posted, its rate included";
    // The original: unchanged in the file, still edited on screen.
    EXPECT_EQ(+history[1].rows[1].amount, 15301);
    EXPECT_TRUE(GLOBALVARIABLES_PROCESSDIRTY);
    EXPECT_EQ(+Line(ytdDeduction, kDental)->rec.amount, 17000);
    // Nothing posted, nothing logged: taxes owed do not rise because a check was copied.
    EXPECT_EQ(rawBytes("Check Register"), registerBefore);
    EXPECT_EQ(rawBytes("Dental"), dentalBefore);
    EXPECT_EQ(rawBytes("Match"), matchBefore);
    EXPECT_EQ(Log(), logBefore);

    // The person edits the copy and saves it: it is posted then, as a new
    // check, and the original's entries stay as they were.
    Show(4);
    Line(ytdDeduction, kDental)->rec.amount = 16000;
    NEWEDITYTD_WRITETHEYTDS(4);
    const auto entries = readRegister();
    ASSERT_EQ(entries.size(), 5u);
    // Both checks are numbered 1002, so the entries are told apart by position and amount: the
    // original's 184699 stays at index 2 and the copy's 184000 follows it, ahead of the third
    // check.
    EXPECT_EQ(+entries[2].amount, 200000 - 15301) << "the original's entry stays";
    EXPECT_EQ(+entries[3].number, 1002);
    EXPECT_EQ(+entries[3].amount, 200000 - 16000);
    EXPECT_TRUE(ledgertest::CheckBalancesHold(entries));
    const auto dental = readLiability("Dental");
    ASSERT_EQ(dental.size(), 4u);
    EXPECT_EQ(+dental[1].amount, 15301);
    EXPECT_EQ(+dental[2].amount, 16000);
}

TEST_F(HandEnteredCheck, DeletingACopyNeverSavedLeavesTheOriginalsEntries) {
    Show(2);
    ScriptedUser& user = ScriptedUser::Get();
    user.alertButton(1);
    NEWEDITYTD_DUPLICATEPERIOD();
    // Taken after the duplicate is made, so a difference below can come from the deletion alone.
    const auto registerBefore = rawBytes("Check Register");
    const auto dentalBefore = rawBytes("Dental");
    // The copy at position 4 shares its number and dates with the posted check at position 2. A
    // deletion that removed register entries just because these match would take the original's.
    EXPECT_EQ(ney::DeletePostedCheck(Str255(kName), emp_, 4), noErr);
    EXPECT_EQ(spu::ReadPayHistory(Str255(kName), emp_).size(), 3u);
    EXPECT_EQ(rawBytes("Check Register"), registerBefore);
    EXPECT_EQ(rawBytes("Dental"), dentalBefore);
}

// ---- What a person sees: the tab after a new and a duplicated check ----

class HandEnteredCheckOnScreen : public programrun::ProgramRun {
protected:
    using Step = std::function<void()>;
    // Plays the steps one after the other, each after what the one before
    // gave the person to do.
    void Play(std::shared_ptr<std::vector<Step>> steps, std::size_t i = 0) {
        // Queues one step at a time. The step runs first and adds its own clicks and alert answers
        // to the script; the next step is queued after them. Queueing the steps together would let
        // a later one run before the earlier one's clicks had been played. Past the last index
        // nothing is queued and the chain ends. Each closure holds the shared pointer, so the list
        // outlives the call that queued it.
        if (i < steps->size())
            user.then([this, steps, i] {
                (*steps)[i]();
                Play(steps, i + 1);
            });
    }
    static std::string ScreensFolder() {
        // A PAYROLL_SCREENS that is set but empty counts as unset, and the pictures then go to
        // "screens" beside the resource file. With PAYROLL_SCREENS=/tmp/out the result is
        // /tmp/out/pay-history.
        std::string folder;
        if (const char* out = std::getenv("PAYROLL_SCREENS"); out && *out)
            folder = out;
        else
            folder = (programrun::fs::path(PAYROLL_RESOURCE_FILE).parent_path() / "screens").string();
        folder += "/pay-history";
        programrun::fs::create_directories(folder);
        return folder;
    }
    static std::vector<std::string> PopupTexts() {
        std::vector<std::string> texts;
        MenuRef periods = TheTabData().menus[0];
        // Menu items count from 1, so the loop includes the count itself.
        for (SmallInt k = 1; k <= CountMenuItems(periods); ++k) {
            Str255 text;
            GetMenuItemText(periods, k, text);
            texts.push_back(text.utf8());
        }
        return texts;
    }
};

TEST_F(HandEnteredCheckOnScreen, TheNewCheckIsShownAndTheDuplicateListedLast) {
    constexpr const char* kEmployee = "Carter, James";
    constexpr SmallInt kPopup = 18;
    const LongWord posted = LongWord(platform::MacSeconds(2026, 11, 27));
    FirstStart();
    auto steps = std::make_shared<std::vector<Step>>();
    steps->push_back([&] {
        std::vector<YTDRecord> rows = {Row(ytdCodeRegular, ytdGeneral, 200000, 80000, 25000),
                                       Row(0, ytdDeduction, 15000)};
        YTDIndexRec index{};
        index.postingDate = index.otherDate = posted;
        index.checkNumber = 1001;
        SmallInt id = 0;
        // Stored directly, before the employee's row is clicked, so that the tab later finds one
        // posted check to list.
        ASSERT_EQ(spu::AppendPostedCheck(Str255(kEmployee), GLOBALVARIABLES_ALTVREFS[1], rows, index, id), noErr);
        clickRow(RowOf(kEmployee));
    });
    steps->push_back([&] {
        MYICONUTILS_ENABLEICON(1003);
        user.clickAt(programrun::GlobalCentre(EZWindow(), MYICONUTILS_GETICONLOCATION(1003)));
    });
    steps->push_back([&] {
        // A failed ASSERT returns from this step's lambda and not from the test; Play still queues
        // the next step.
        ASSERT_EQ(GLOBALVARIABLES_G_CURRENTMODE, kModePayHistory);
        user.menu(kPayHistoryMenu, 1);  // enter a check by hand
    });
    steps->push_back([&] {
        unsigned long now = 0;
        GetDateTime(&now);
        Str255 today;
        // Formatted by the program's own routine, so the expected popup text follows whatever date
        // the run has.
        UTILITIES_DATESTRINGWRAPPER(LongWord(now), 0, today, nullptr);
        EXPECT_EQ(PopupTexts(), (std::vector<std::string>{"11/27/26", today.utf8()}));
        EXPECT_EQ(EZControlValue(kPopup), 2);
        EXPECT_EQ(+GLOBALVARIABLES_CHECKNUMBER, 0);
        ASSERT_NE(GLOBALVARIABLES_FIRSTYTD, nullptr);
        EXPECT_EQ(Str255((**GLOBALVARIABLES_FIRSTYTD).title).utf8(), "Regular Pay");
        // The new check is already in the file, so showing it must not count as an unsaved change.
        EXPECT_FALSE(GLOBALVARIABLES_PROCESSDIRTY);
        EXPECT_EQ(platform::WriteScreenPNG(ScreensFolder() + "/new-check.png"), noErr);
        user.menu(kPayHistoryMenu, 2);  // duplicate it
        user.waitAlert().alertButton(1);
    });
    steps->push_back([&] {
        EXPECT_EQ(user.lastAlert()->texts.front(), "New record added!  You are still editing the original one.");
        EXPECT_EQ(PopupTexts().size(), 3u);
        // The copy is item 3 of the popup, but the selection stays at 2, in line with what the
        // alert says.
        EXPECT_EQ(EZControlValue(kPopup), 2) << "the check being edited stays on screen";
        EXPECT_EQ(spu::ReadPayHistory(Str255(kEmployee), GLOBALVARIABLES_ALTVREFS[1]).size(), 3u);
        EXPECT_EQ(platform::WriteScreenPNG(ScreensFolder() + "/duplicated-check.png"), noErr);
        user.menu(kFileMenu, kQuitItem);
    });
    Play(steps);
    // The steps are played in here, while the locals they capture by reference are still alive.
    runToEnd();
}

}  // namespace

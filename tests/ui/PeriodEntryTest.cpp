/*
 * Checks how a reporting period is described, how typed years, months and quarters are parsed, and
 * how the period dialog turns entries into a stored period. The stored period lives in
 * GLOBALVARIABLES_THEDATEMODE: UTILITIES_SETUPDATES writes it from the dialog, and
 * UTILITIES_GETLIMITSTRING reads it to build a sentence while also updating the heading in
 * GLOBALVARIABLES_REPDATESTRING. The dialog tests queue the user's clicks and keys first and then
 * call UTILITIES_SETUPDATES, which plays them; user.finished() afterwards shows that the whole
 * script was used up. Each test sets the period it depends on, because that state is global.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/ScriptedUser.h"
#include "tests/support/ScratchHome.h"
#include "ui/Utilities.h"

namespace {

using platform::MacSeconds;
using platform::ScriptedUser;

// ---- The description of the period ------------------------------------------

class PeriodText : public ScratchHome {};

TEST_F(PeriodText, EveryKindOfPeriodIsDescribed) {
    struct Case {
        DateMode mode;
        SmallInt year, quarter, month, day;
        LongWord first, last;
        // Seeds the heading before the call, because not every mode replaces it: a quarter of 5
        // appends the year, so "Old " becomes "Old 2005", and the unknown mode 9 leaves "Kept"
        // alone.
        const char* headingBefore;
        const char* text;
        const char* heading;
    };
    // Both dates carry the time 1:01:01, the same time the dialog gives the dates it stores for a
    // range.
    const LongWord jan1 = MacSeconds(2005, 1, 1, 1, 1, 1);
    const LongWord mar31 = MacSeconds(2005, 3, 31, 1, 1, 1);
    const Case cases[] = {
        {DateMode::None, 2005, 0, 0, 0, 0, 0, "", "All Periods", "Date ignored"},
        {DateMode::YTD, 2005, 0, 0, 0, 0, 0, "", "Limited to the year 2005", "2005"},
        {DateMode::Quarter, 2005, 1, 0, 0, 0, 0, "", "Limited to the 1st quarter, 2005", "First Quarter, 2005"},
        {DateMode::Quarter, 2005, 2, 0, 0, 0, 0, "", "Limited to the 2nd quarter, 2005", "Second Quarter, 2005"},
        {DateMode::Quarter, 2005, 3, 0, 0, 0, 0, "", "Limited to the 3rd quarter, 2005", "Third Quarter, 2005"},
        {DateMode::Quarter, 2026, 4, 0, 0, 0, 0, "", "Limited to the 4th quarter, 2026", "Fourth Quarter, 2026"},
        // A quarter out of range: the year alone, appended to the heading as it stood.
        {DateMode::Quarter, 2005, 5, 0, 0, 0, 0, "Old ", "Limited to 2005", "Old 2005"},
        {DateMode::Month, 2005, 0, 9, 0, 0, 0, "", "Limited to the month Sept, 2005", "Sept, 2005"},
        {DateMode::Month, 2005, 0, 1, 0, 0, 0, "", "Limited to the month Jan, 2005", "Jan, 2005"},
        {DateMode::Month, 2005, 0, 6, 0, 0, 0, "", "Limited to the month June, 2005", "June, 2005"},
        {DateMode::Month, 1999, 0, 12, 0, 0, 0, "", "Limited to the month Dec, 1999", "Dec, 1999"},
        {DateMode::Month, 2005, 0, 13, 0, 0, 0, "Old ", "Limited to 2005", "Old 2005"},
        {DateMode::Day, 2005, 0, 3, 15, 0, 0, "", "Limited to the date 03/15/05", "03/15/05"},
        {DateMode::Tween, 0, 0, 0, 0, jan1, mar31, "", "01/01/05 - 03/31/05", "01/01/05 - 03/31/05"},
        {DateMode(9), 2005, 0, 0, 0, 0, 0, "Kept", "Limited to ", "Kept"},
    };
    for (const Case& c : cases) {
        // Both globals are set anew for each case; otherwise a heading left by the previous row
        // would show up in the rows that append to it or leave it.
        GLOBALVARIABLES_THEDATEMODE = DateFormat{c.mode, c.year, c.quarter, c.month, c.day, c.first, c.last};
        GLOBALVARIABLES_REPDATESTRING = Str255(c.headingBefore);
        Str255 text;
        UTILITIES_GETLIMITSTRING(text);
        EXPECT_EQ(text.utf8(), c.text) << int(c.mode) << " " << c.text;
        EXPECT_EQ(GLOBALVARIABLES_REPDATESTRING.utf8(), c.heading) << int(c.mode) << " " << c.text;
    }
}

// The result alone does not tell what was written. "1/5" is refused with both outputs untouched,
// but "2/3/05" is refused after the 2 has already been stored, and the dialog tests rely on that
// partial result. "123/" is accepted with year 0, and a year too large for a SmallInt stops at
// 32767. No range check happens here: 123 passes as a month or quarter.
TEST(PeriodEntry, AMonthOrQuarterEntryIsSplitAtItsSlash) {
    struct Case {
        const char* text;
        bool result;
        SmallInt first, year;  // -1: left as it was
    };
    const Case cases[] = {
        {"7/05", true, 7, 5},       {"5/05", true, 5, 5},     {"12/2004", true, 12, 2004},
        {"123/", true, 123, 0},     {"1/5", false, -1, -1},   {"7/a5", false, -1, -1},
        {"1234", false, -1, -1},    {"2/3/05", false, 2, -1}, {"7/99999", true, 7, 32767},
        {"", false, -1, -1},
    };
    for (const Case& c : cases) {
        // Starting from -1 makes an untouched output visible, since no entry in the table yields
        // that value.
        SmallInt first = -1, year = -1;
        EXPECT_EQ(UTILITIES_FIGUREMONTHYEAR(first, year, Str255(c.text)), c.result) << c.text;
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(year, c.year) << c.text;
    }
}

// Years 0 to 87 belong to 2000 and 88 to 99 to 1900, so 87 gives 2087 and 88 gives 1988. Years
// from 1900 to 2099 pass unchanged. Anything else, such as 100 or 1899, is refused and left as
// typed.
TEST(PeriodEntry, TwoDigitYearsPivotAt88) {
    struct Case {
        SmallInt typed;
        bool ok;
        SmallInt year;
    };
    const Case cases[] = {
        {0, true, 2000},     {5, true, 2005},      {87, true, 2087},     {88, true, 1988},
        {99, true, 1999},    {1900, true, 1900},   {2099, true, 2099},   {2004, true, 2004},
        {100, false, 100},   {150, false, 150},    {1899, false, 1899},  {2100, false, 2100},
        {-1, false, -1},
    };
    for (const Case& c : cases) {
        // WidenPeriodYear changes its argument in place, so it works on a copy of the constant
        // table entry.
        SmallInt year = c.typed;
        EXPECT_EQ(utilities::WidenPeriodYear(year), c.ok) << c.typed;
        EXPECT_EQ(year, c.year) << c.typed;
    }
}

// ---- The period dialog -------------------------------------------------------

constexpr SmallInt kPeriodDialog = 1216;

// Runs the period dialog against a scripted user and a fixed clock. A test must queue its steps
// before calling UTILITIES_SETUPDATES, as that call returns only once the dialog has been
// confirmed or cancelled.
class PeriodDialog : public ScratchHome {
protected:
    // One shared script object serves all tests, so steps left over from one run would be played
    // in the next unless cleared.
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        // The fixed day makes the defaults predictable: April gives quarter 2, and the 17th fills
        // in a missing day.
        platform::SetClockForTesting(MacSeconds(2026, 4, 17, 10, 30, 0));  // today
    }

    // Puts text into a field of the dialog as a person would.
    ScriptedUser& fill(DialogItemIndex field, const std::string& text) {
        // Selecting everything first makes the typed text replace the dialog's default instead of
        // being added to it. Returning the user lets a test chain the confirming click.
        return user.clickItem(field).key("cmd-a").type(text);
    }

    // The count keeps growing from one dialog run to the next, so tests compare it with a count
    // taken beforehand.
    std::size_t alertCount() const { return platform::ShownAlerts().size(); }
    // Gives "" when no alert was shown or it had no text, so a missing alert fails the comparison
    // instead of dereferencing null.
    std::string lastMessage() const {
        const platform::ShownAlert* a = user.lastAlert();
        return a && !a->texts.empty() ? a->texts.front() : "";
    }
};

// Fields the stored period leaves at 0 are filled in on opening. Month 9 with quarter 0 gives
// quarter (9 - 1) / 3 + 1 = 3, and the missing day comes from the clock, hence 09/17/05 with the
// stored month and year.
TEST_F(PeriodDialog, OpensOnThePeriodInForceAndTodaysDate) {
    GLOBALVARIABLES_THEDATEMODE =
        DateFormat{DateMode::Month, 2005, 0, 9, 0, LongWord(MacSeconds(2005, 1, 1, 1, 1, 1)),
                   LongWord(MacSeconds(2005, 2, 1, 1, 1, 1))};
    user.waitDialog(kPeriodDialog)
        .expectItemText(9, "2005")
        .expectItemText(10, "3/2005")  // the quarter of the month in force
        .expectItemText(11, "9/2005")
        .expectItemText(12, "09/17/05")  // today's day
        .expectItemText(14, "01/01/05")
        .expectItemText(15, "02/01/05")
        .then([&] {
            // Items 4, 5, 6, 7, 8 and 13 form one radio group, so with a month in force only item
            // 7 may be on.
            for (DialogItemIndex radio : {4, 5, 6, 8, 13}) EXPECT_EQ(user.itemValue(radio), 0) << radio;
            EXPECT_EQ(user.itemValue(7), 1);
        })
        .clickItem(2);
    EXPECT_FALSE(UTILITIES_SETUPDATES());
    // The derived quarter stays in the global even though the dialog was cancelled.
    EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.quarter, 3);
    EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.mode, DateMode::Month);
    EXPECT_TRUE(user.finished());

    // Nothing stored: today's date throughout, and the quarter of today's month.
    GLOBALVARIABLES_THEDATEMODE = DateFormat{};
    user.waitDialog(kPeriodDialog)
        .expectItemText(9, "2026")
        .expectItemText(10, "2/2026")
        .expectItemText(11, "4/2026")
        .expectItemText(12, "04/17/26")
        .expectItemValue(4, 1)
        .key("escape");
    // Escape ends the dialog like the Cancel button, item 2, with a false result.
    EXPECT_FALSE(UTILITIES_SETUPDATES());
    EXPECT_EQ(GLOBALVARIABLES_THEDATEMODE.quarter, 2);
}

// "5/05" has the right form but no such quarter exists, so confirming raises an alert and leaves
// the dialog open with the text and the radio as they were. The second entry then goes through in
// the same call, which therefore returns true.
TEST_F(PeriodDialog, AQuarterIsChosenAfterARefusedOne) {
    user.waitDialog(kPeriodDialog).clickItem(6);
    fill(10, "5/05").clickItem(1).alertButton(1);
    user.expectDialog(kPeriodDialog).expectItemText(10, "5/05").expectItemValue(6, 1).expectItemValue(4, 0);
    fill(10, "2/05").clickItem(1);
    EXPECT_TRUE(UTILITIES_SETUPDATES());
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(lastMessage(), "Sorry, but the quarter you entered is invalid.");
    EXPECT_EQ(user.lastAlert()->kind, kAlertStopAlert);
    const DateFormat& p = GLOBALVARIABLES_THEDATEMODE;
    EXPECT_EQ(p.mode, DateMode::Quarter);
    EXPECT_EQ(p.quarter, 2);
    EXPECT_EQ(p.year, 2005);
    Str255 text;
    UTILITIES_GETLIMITSTRING(text);
    EXPECT_EQ(text.utf8(), "Limited to the 2nd quarter, 2005");
    EXPECT_EQ(GLOBALVARIABLES_REPDATESTRING.utf8(), "Second Quarter, 2005");
    EXPECT_EQ(user.describeScreen(), "no window on screen");
}

// Entries of a year, quarter, month or day, each typed in a fresh dialog and
// confirmed; a refused entry is answered and the dialog cancelled.
TEST_F(PeriodDialog, EntriesAreCheckedAndStored) {
    struct Case {
        // The radio that selects the kind of period and the text field belonging to it, for
        // example 6 and 10 for a quarter.
        DialogItemIndex radio, field;
        const char* typed;
        const char* message;  // "" when taken
        DateMode mode;
        SmallInt year, quarter, month, day;  // stored afterwards
    };
    // Form and range are answered differently: "1/5" cannot be split and gets the format message,
    // while "5/05" splits well and is told that the quarter is invalid.
    const char* badYear = "Sorry, but the year you entered is invalid.";
    const char* badQuarterForm = "Sorry, but I don't understand the quarter you entered.  Use the format Q/YY.";
    const char* badMonthForm = "Sorry, but I don't understand the month you entered.  Use the format MM/YY.";
    const char* badDate = "Sorry, but I don't understand the date you entered.  Use the format MM/DD/YY.";
    // Before each entry the period in force is the year 2004, 1st quarter, June 10.
    const Case cases[] = {
        {5, 9, "87", "", DateMode::YTD, 2087, 1, 6, 10},
        {5, 9, "88", "", DateMode::YTD, 1988, 1, 6, 10},
        {5, 9, "2010", "", DateMode::YTD, 2010, 1, 6, 10},
        {5, 9, "1899", badYear, DateMode::YTD, 1899, 1, 6, 10},  // stored even though refused
        {5, 9, "20a6", badYear, DateMode::YTD, 2004, 1, 6, 10},  // no number: never read as 2016
        {5, 9, "1e5", badYear, DateMode::YTD, 2004, 1, 6, 10},
        {5, 9, "0x10", badYear, DateMode::YTD, 2004, 1, 6, 10},
        {5, 9, "--1", badYear, DateMode::YTD, 2004, 1, 6, 10},
        {5, 9, "1,2,3", badYear, DateMode::YTD, 2004, 1, 6, 10},
        {5, 9, "12.345", badYear, DateMode::YTD, 2004, 1, 6, 10},
        {5, 9, "-5", badYear, DateMode::YTD, 2004, 1, 6, 10},
        {5, 9, "99999999999", badYear, DateMode::YTD, 2004, 1, 6, 10},
        {5, 9, "12abc", badYear, DateMode::YTD, 2004, 1, 6, 10},
        {6, 10, "2/05", "", DateMode::Quarter, 2005, 2, 6, 10},
        {6, 10, "4/2011", "", DateMode::Quarter, 2011, 4, 6, 10},
        {6, 10, "5/05", "Sorry, but the quarter you entered is invalid.", DateMode::Quarter, 2004, 1, 6, 10},
        {6, 10, "1/5", badQuarterForm, DateMode::Quarter, 2004, 1, 6, 10},
        {6, 10, "Q3/5", badQuarterForm, DateMode::Quarter, 2004, 1, 6, 10},
        {6, 10, "3/1/05", "", DateMode::Quarter, 2004, 3, 6, 10},  // no year: the one in force
        {6, 10, "3/150", badYear, DateMode::Quarter, 150, 3, 6, 10},
        {7, 11, "7/05", "", DateMode::Month, 2005, 1, 7, 10},
        {7, 11, "7/88", "", DateMode::Month, 1988, 1, 7, 10},
        {7, 11, "7/2004", "", DateMode::Month, 2004, 1, 7, 10},
        {7, 11, "7/99999", badYear, DateMode::Month, 32767, 1, 7, 10},
        {7, 11, "7/150", badYear, DateMode::Month, 150, 1, 7, 10},
        {7, 11, "13/05", "Sorry, but the month you entered is invalid.", DateMode::Month, 2004, 1, 6, 10},
        {7, 11, "July", badMonthForm, DateMode::Month, 2004, 1, 6, 10},
        {8, 12, "3/15/05", "", DateMode::Day, 2005, 1, 3, 15},
        {8, 12, "3/15", badDate, DateMode::Day, 2004, 1, 6, 10},
        {8, 12, "13/15/05", badDate, DateMode::Day, 2004, 1, 6, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The mode starts as None, so the mode checked below can only come from clicking the
        // radio. The other values show which parts an entry replaced: "7/150" is refused for its
        // year, yet month 7 and year 150 are both stored, whereas "13/05" changes neither.
        GLOBALVARIABLES_THEDATEMODE = DateFormat{DateMode::None, 2004, 1, 6, 10, 0, 0};
        const std::size_t alerts = alertCount();
        // Drops steps left by a failed case so that they cannot shift the script of the next one.
        user.clear();
        user.waitDialog(kPeriodDialog).clickItem(c.radio);
        fill(c.field, c.typed).clickItem(1);
        // A refused entry keeps the dialog open, so the script has to dismiss the alert and then
        // cancel for the call to return.
        if (*c.message) {
            user.alertButton(1).expectDialog(kPeriodDialog).clickItem(2);
        }
        EXPECT_EQ(UTILITIES_SETUPDATES(), *c.message == 0);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(alertCount(), alerts + (*c.message ? 1 : 0));
        if (*c.message) {
            EXPECT_EQ(lastMessage(), c.message);
        }
        const DateFormat& p = GLOBALVARIABLES_THEDATEMODE;
        // The mode is expected to change for refused entries too, because choosing the radio takes
        // effect even if the dialog is then cancelled.
        EXPECT_EQ(p.mode, c.mode);
        EXPECT_EQ(p.year, c.year);
        EXPECT_EQ(p.quarter, c.quarter);
        EXPECT_EQ(p.month, c.month);
        EXPECT_EQ(p.day, c.day);
    }
}

// Both ends of the range are checked on one confirmation, so two bad dates give two alerts in a
// row before the dialog takes input again.
TEST_F(PeriodDialog, ARangeOfDatesReportsEachBadDateOnce) {
    user.waitDialog(kPeriodDialog).clickItem(13);
    fill(14, "1/45/05");
    fill(15, "March").clickItem(1).alertButton(1).alertButton(1);
    fill(14, "1/1/05");
    fill(15, "3/31/05").clickItem(1);
    // Counting here, after the steps are queued, still catches both alerts, since the script is
    // only played inside UTILITIES_SETUPDATES.
    const std::size_t alerts = alertCount();
    EXPECT_TRUE(UTILITIES_SETUPDATES());
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(alertCount(), alerts + 2);
    for (std::size_t i = alerts; i < alerts + 2; ++i)
        EXPECT_EQ(platform::ShownAlerts()[i].texts.front(),
                  "Sorry, but I don't understand the date you entered.  Use the format MM/DD/YY.");
    const DateFormat& p = GLOBALVARIABLES_THEDATEMODE;
    EXPECT_EQ(p.mode, DateMode::Tween);
    // The comparison is exact to the second: typed dates are stored with the time 1:01:01, not
    // midnight.
    EXPECT_EQ(p.firstDate, MacSeconds(2005, 1, 1, 1, 1, 1));
    EXPECT_EQ(p.lastDate, MacSeconds(2005, 3, 31, 1, 1, 1));
    Str255 text;
    UTILITIES_GETLIMITSTRING(text);
    EXPECT_EQ(text.utf8(), "01/01/05 - 03/31/05");
}

// Cancelling undoes nothing about the radio: the mode has moved from YTD to Month. The typed
// "8/06" is parsed only on confirmation, so month and year keep their old values.
TEST_F(PeriodDialog, CancelKeepsTheKindOfPeriodChosen) {
    GLOBALVARIABLES_THEDATEMODE = DateFormat{DateMode::YTD, 2005, 1, 1, 1, 0, 0};
    user.waitDialog(kPeriodDialog).clickItem(7).expectItemValue(7, 1).expectItemValue(5, 0);
    fill(11, "8/06").clickItem(2);
    EXPECT_FALSE(UTILITIES_SETUPDATES());
    EXPECT_TRUE(user.finished());
    const DateFormat& p = GLOBALVARIABLES_THEDATEMODE;
    EXPECT_EQ(p.mode, DateMode::Month);
    EXPECT_EQ(p.month, 1) << "an entry not confirmed is not taken";
    EXPECT_EQ(p.year, 2005);
}

}  // namespace

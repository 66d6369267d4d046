// The date limiter of the Reports tab: the year field's reading, the first
// and last day of years, quarters and months (leap years and year ends), and
// what each choice of the date popup gives the dispatch and the report date
// limit.
#include <gtest/gtest.h>

#include <string>

#include "platform/Dates.h"
#include "tests/reports/ReportsTabFixture.h"

namespace {

using namespace reportstab;

TEST(DateLimiterYear, TheYearFieldReadsTwoAndFourDigitYears) {
    const struct {
        const char* text;
        SmallInt year;
    } cases[] = {{"5", 2005},   {"85", 1985},   {"1979", 2079}, {"2080", 2080}, {"2081", -1},
                 {"", 2000},    {"1850", -1},   {"79", 2079},   {"80", 1980},   {"1980", 1980},
                 {"2024", 2024}, {"24x", -1},  {"99", 1999},   {"00", 2000}};
    for (const auto& c : cases)
        EXPECT_EQ(p7reports::YearOfText(Str255(c.text)), c.year) << '"' << c.text << '"';
}

TEST(DateLimiterBounds, FirstAndLastDaysOfYearsQuartersAndMonths) {
    const struct {
        SmallInt kind, year, quarter, month;
        int firstMonth, firstDay, lastMonth, lastDay;
    } cases[] = {
        // Years: 1 January to 31 December.
        {1, 2024, 0, 0, 1, 1, 12, 31},
        {1, 1999, 0, 0, 1, 1, 12, 31},
        // Quarters, the fourth ending at the year's end.
        {2, 2023, 1, 0, 1, 1, 3, 31},
        {2, 2023, 2, 0, 4, 1, 6, 30},
        {2, 2023, 3, 0, 7, 1, 9, 30},
        {2, 2023, 4, 0, 10, 1, 12, 31},
        // February of leap and common years (centuries: 2000 leap, 2100 not).
        {3, 2024, 0, 2, 2, 1, 2, 29},
        {3, 2023, 0, 2, 2, 1, 2, 28},
        {3, 2000, 0, 2, 2, 1, 2, 29},
        {3, 2100, 0, 2, 2, 1, 2, 28},
        // Months of 30 and 31 days, and December.
        {3, 2026, 0, 4, 4, 1, 4, 30},
        {3, 2026, 0, 12, 12, 1, 12, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " year " + std::to_string(c.year) + " quarter " +
                     std::to_string(c.quarter) + " month " + std::to_string(c.month));
        EXPECT_EQ(P7REPORTS_GETDMFIRSTDAY(c.kind, c.year, c.quarter, c.month),
                  LongWord(platform::MacSeconds(c.year, c.firstMonth, c.firstDay, 0, 0, 1)));
        EXPECT_EQ(P7REPORTS_GETDMLASTDAY(c.kind, c.year, c.quarter, c.month),
                  LongWord(platform::MacSeconds(c.year, c.lastMonth, c.lastDay, 0, 0, 1)));
    }
}

class DateLimiter : public ReportsTab {
protected:
    void SetUp() override {
        ReportsTab::SetUp();
        openTab();
    }
    // Sets the date popup as a click does (the fields of the choice are shown).
    void choose(SmallInt choice) {
        GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE = GetControlValue(control(25));
        SetControlValue(control(25), choice);
        P7REPORTS_HANDLEREPORTSDIALOG(25, EventRecord{});
    }
};

TEST_F(DateLimiter, EachChoiceGivesItsPeriodAndDateLimit) {
    const struct {
        const char* what;
        SmallInt choice;
        SmallInt period;  // value of popup 34 (quarter or month)
        const char* yearText;
        const char* firstText;
        const char* lastText;
        bool valid;
        SmallInt quarter, month, year;
        DateMode mode;
        unsigned long first, last;  // the results' dates (0 for choices 1 to 4)
    } cases[] = {
        {"all dates", 1, 0, "", "", "", true, 0, 5, 2026, DateMode::None, 0, 0},
        {"a year", 2, 0, "24", "", "", true, 0, 0, 2024, DateMode::YTD, 0, 0},
        {"a year too early", 2, 0, "1850", "", "", false, 0, 0, -1, DateMode::YTD, 0, 0},
        {"quarter 2", 3, 2, "24", "", "", true, 2, 6, 2024, DateMode::Quarter, 0, 0},
        {"quarter 4 of 1999", 3, 4, "99", "", "", true, 4, 12, 1999, DateMode::Quarter, 0, 0},
        {"no quarter", 3, 0, "24", "", "", false, 0, 0, 0, DateMode::None, 0, 0},
        {"February 2024", 4, 2, "2024", "", "", true, 0, 2, 2024, DateMode::Month, 0, 0},
        {"December 2023", 4, 12, "23", "", "", true, 0, 12, 2023, DateMode::Month, 0, 0},
        {"a day", 5, 0, "", "2/29/24", "", true, 0, 2, 2024, DateMode::Day,
         platform::MacSeconds(2024, 2, 29, 1, 1, 1), 0},
        {"no day", 5, 0, "", "soon", "", false, 0, 0, 0, DateMode::None, 0, 0},
        {"a range over the year end", 6, 0, "", "12/15/23", "1/15/24", true, 0, 1, 2024, DateMode::Tween,
         platform::MacSeconds(2023, 12, 15, 1, 1, 1), platform::MacSeconds(2024, 1, 15, 1, 1, 1)},
        {"a range without its end", 6, 0, "", "12/15/23", "later", false, 0, 0, 0, DateMode::Tween,
         platform::MacSeconds(2023, 12, 15, 1, 1, 1), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GLOBALVARIABLES_THEDATEMODE = DateFormat{};
        choose(c.choice);
        if (c.period > 0) SetControlValue(control(34), c.period);
        if (c.choice == 3 || c.choice == 4) {
            if (c.period == 0) SetControlValue(control(34), 0);
            setText(36, c.yearText);
        }
        if (c.choice == 2) setText(35, c.yearText);
        setText(30, c.firstText);
        setText(31, c.lastText);
        SmallInt quarter = -9, month = -9, year = -9, choice = -9;
        LongWord first = 1, last = 1;
        EXPECT_EQ(P7REPORTS_RETURNDATES(quarter, month, year, choice, first, last), c.valid);
        EXPECT_EQ(choice, c.choice);
        if (c.valid || c.choice == 2) {
            EXPECT_EQ(year, c.year);
        }
        if (!c.valid) continue;
        EXPECT_EQ(quarter, c.quarter);
        EXPECT_EQ(month, c.month);
        const DateFormat& limit = GLOBALVARIABLES_THEDATEMODE;
        EXPECT_EQ(limit.mode, c.mode);
        EXPECT_EQ(first, LongWord(c.first));
        EXPECT_EQ(last, LongWord(c.last));
        switch (c.mode) {
            case DateMode::YTD:
                EXPECT_EQ(limit.year, c.year);
                EXPECT_EQ(limit.firstDate, LongWord(platform::MacSeconds(c.year, 1, 1, 0, 0, 1)));
                EXPECT_EQ(limit.lastDate, LongWord(platform::MacSeconds(c.year, 12, 31, 0, 0, 1)));
                break;
            case DateMode::Quarter:
                EXPECT_EQ(limit.quarter, c.quarter);
                EXPECT_EQ(limit.year, c.year);
                break;
            case DateMode::Month:
                EXPECT_EQ(limit.month, c.month);
                EXPECT_EQ(limit.year, c.year);
                break;
            case DateMode::Day:
                EXPECT_EQ(limit.day, 29);
                EXPECT_EQ(limit.firstDate, LongWord(c.first));
                break;
            case DateMode::Tween:
                EXPECT_EQ(limit.firstDate, LongWord(c.first));
                EXPECT_EQ(limit.lastDate, LongWord(c.last));
                break;
            default: break;
        }
    }
}

TEST_F(DateLimiter, ThePopupShowsTheFieldsOfItsChoice) {
    const struct {
        SmallInt choice;
        std::vector<SmallInt> shown, hidden;
        SmallInt periodMenu;  // menu of popup 34 when shown
    } cases[] = {
        {2, {35}, {29, 30, 31, 34, 36}, 0},  {3, {34, 36}, {29, 30, 31, 35}, 139},
        {4, {34, 36}, {29, 30, 31, 35}, 138}, {5, {30}, {29, 31, 34, 35, 36}, 0},
        {6, {29, 30, 31}, {34, 35, 36}, 0},   {1, {}, {29, 30, 31, 34, 35, 36}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("choice " + std::to_string(c.choice));
        choose(c.choice);
        for (SmallInt item : c.shown) EXPECT_TRUE(!platform::IsDialogItemHidden(window, item)) << item;
        for (SmallInt item : c.hidden) EXPECT_FALSE(!platform::IsDialogItemHidden(window, item)) << item;
        if (c.periodMenu) {
            ASSERT_NE(GetControlPopupMenuHandle(control(34)), nullptr);
            EXPECT_EQ(GetMenuID(GetControlPopupMenuHandle(control(34))), c.periodMenu);
            // At the marked (current) quarter or month: 20 May 2026.
            EXPECT_EQ(GetControlValue(control(34)), c.periodMenu == 139 ? 2 : 5);
        }
    }
}

TEST_F(DateLimiter, AGovernmentFormRestrictsTheDateChoices) {
    MenuRef dates = TheTabData().menus[0];
    ASSERT_NE(dates, nullptr);
    // Setting 3: only a quarter.
    P7REPORTS_SETRFDATEMENU(Str255("Form 941"), Str255("3"));
    for (SmallInt item = 1; item <= 6; ++item) EXPECT_EQ(IsMenuItemEnabled(dates, item), item == 3) << item;
    EXPECT_EQ(GetControlValue(control(25)), 3);
    EXPECT_TRUE(!platform::IsDialogItemHidden(window, 34));
    EXPECT_EQ(GetMenuID(GetControlPopupMenuHandle(control(34))), 139);
    // Setting -1 and no drop-in file: every choice.
    P7REPORTS_SETRFDATEMENU(Str255("No Such Form"), Str255("-1"));
    for (SmallInt item = 1; item <= 6; ++item) EXPECT_TRUE(IsMenuItemEnabled(dates, item)) << item;
    // Human-resources forms: no date at all.
    P7REPORTS_HIDENONHROPTIONS();
    for (SmallInt item = 1; item <= 6; ++item) EXPECT_FALSE(IsMenuItemEnabled(dates, item)) << item;
    EXPECT_EQ(GetControlValue(control(25)), 0);
    for (SmallInt item : {29, 30, 31, 34, 35, 36}) EXPECT_FALSE(!platform::IsDialogItemHidden(window, item)) << item;
}

// Switching the Reports tab's Show to HR Forms and back leaves the date
// pop-up as it was: a choice, its fields shown, and a period for the dispatch.
TEST_F(DateLimiter, AVisitToTheHRFormsKeepsTheDateChoice) {
    choose(3);  // a quarter
    SetControlValue(control(59), 4);  // HR Forms
    P7REPORTS_HANDLEREPORTSDIALOG(59, EventRecord{});
    EXPECT_EQ(GetControlValue(control(25)), 0);
    SetControlValue(control(59), 2);  // Payroll Reports
    P7REPORTS_HANDLEREPORTSDIALOG(59, EventRecord{});
    EXPECT_EQ(GetControlValue(control(25)), 3);
    Str255 title;
    GetControlTitle(control(25), title);
    EXPECT_FALSE(title.empty());
    MenuRef dates = TheTabData().menus[0];
    for (SmallInt item = 1; item <= 6; ++item) EXPECT_TRUE(IsMenuItemEnabled(dates, item)) << item;
    EXPECT_FALSE(platform::IsDialogItemHidden(window, 34));
    SmallInt quarter = 0, month = 0, year = 0, choice = 0;
    LongWord first = 0, last = 0;
    EXPECT_TRUE(P7REPORTS_RETURNDATES(quarter, month, year, choice, first, last));
    EXPECT_EQ(choice, 3);
}

}  // namespace

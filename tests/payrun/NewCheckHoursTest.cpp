// Hours of a new check: the paid holidays of the pay period (the period's
// own years, not the clock's), holiday hours put on the holiday income item,
// the hours of the last posted check and of a chosen import file, the 'Hors'
// resources kept for the next check, and the look-up tables loaded for the
// calculation.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/Modulator.h"
#include "app/NewPrefs.h"
#include "app/NewPrefsStorage.h"
#include "benefits/HoursCalculators.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogs.h"
#include "items/BitChecker.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/ProcessPayrollHours.h"
#include "platform/Dates.h"
#include "platform/Durable.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "storage/PostingJournal.h"
#include "tests/support/KillAtEachStep.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Screens.h"
#include "timecards/ImportEmployees.h"
#include "timecards/TimeCard.h"

namespace {

LongWord At(int y, int m, int d, int hh = 0, int mm = 0, int ss = 1) {
    return LongWord(platform::MacSeconds(y, m, d, hh, mm, ss));
}

// ---- Paid holidays of the pay period ------------------------------------------------

class PaidHolidays : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        platform::SetClockForTesting(platform::MacSeconds(2026, 12, 12, 9, 0, 0));
        GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
        NEWPREFS_AUTOHOLIDAYS = AutoHolidayRec{};
    }
    void TearDown() override {
        PROCESSPAYROLL_DISPOSEPAIDHOLIDAYS();
        DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = nullptr;
        ScratchHome::TearDown();
    }
    // The paid holidays of a period of the pay-period code ending at 23:59:59 of the day.
    static std::vector<std::pair<LongWord, LongInt>> Holidays(SmallInt period, LongWord endDay) {
        (**TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK)).payPeriod = period;
        GLOBALVARIABLES_PAYPERIODENDING = endDay + 86398;  // 00:00:01 + 86398 = 23:59:59
        PROCESSPAYROLL_CHECKAUTOHOLIDAYHOURS();
        std::vector<std::pair<LongWord, LongInt>> out;
        for (auto node = GLOBALVARIABLES_FIRSTPAIDHOLIDAY; node; node = (**node).next)
            out.emplace_back((**node).date, (**node).hours);
        return out;
    }
};

TEST_F(PaidHolidays, FixedHolidaysOfThePeriod) {
    struct Case {
        const char* what;
        int slot;  // 0-based: 5 September, 4 July, 0 January, 9 December
        SmallInt day;
        SmallInt period;
        LongWord end;
        std::vector<std::pair<LongWord, LongInt>> want;
    };
    const Case cases[] = {
        {"biweekly, 1 September", 5, 1, 3, At(2026, 9, 2), {{At(2026, 9, 1), 800}}},
        {"biweekly, 8 September after the end", 5, 8, 3, At(2026, 9, 2), {}},
        {"a negative day is not paid", 5, -1, 3, At(2026, 9, 2), {}},
        {"weekly: one day more than the period", 4, 3, 2, At(2026, 7, 10), {{At(2026, 7, 3), 800}}},
        {"weekly: two days back is outside", 4, 2, 2, At(2026, 7, 10), {}},
        {"the period's year, not the clock's", 0, 1, 2, At(2027, 1, 2), {{At(2027, 1, 1), 800}}},
        {"a period across New Year", 9, 31, 2, At(2027, 1, 2), {{At(2026, 12, 31), 800}}},
        {"no such pay period", 5, 1, 0, At(2026, 9, 2), {}},
        {"30 February does not exist", 2, 30, 5, At(2026, 3, 15), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NEWPREFS_AUTOHOLIDAYS = AutoHolidayRec{};
        NEWPREFS_AUTOHOLIDAYS.holidayDays[c.slot] = c.day;
        EXPECT_EQ(Holidays(c.period, c.end), c.want);
    }
}

TEST_F(PaidHolidays, OwnHolidaysAtBothEndsOfTheWindow) {
    const LongWord end = At(2026, 7, 10);
    NEWPREFS_AUTOHOLIDAYS.extraDates[0] = At(2026, 7, 3);            // the window's first second
    NEWPREFS_AUTOHOLIDAYS.extraHours[0] = 400;
    NEWPREFS_AUTOHOLIDAYS.extraDates[1] = end + 86398;               // its last second
    NEWPREFS_AUTOHOLIDAYS.extraHours[1] = 250;
    NEWPREFS_AUTOHOLIDAYS.extraDates[2] = At(2026, 7, 3) - 1;        // just before it
    NEWPREFS_AUTOHOLIDAYS.extraHours[2] = 999;
    NEWPREFS_AUTOHOLIDAYS.extraHours[3] = 777;                       // no date: never paid
    EXPECT_EQ(Holidays(2, end), (std::vector<std::pair<LongWord, LongInt>>{{At(2026, 7, 3), 400}, {end + 86398, 250}}));
    // Without an employee the list stays as it is.
    DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
    GLOBALVARIABLES_MAINBLOCK = nullptr;
    PROCESSPAYROLL_CHECKAUTOHOLIDAYHOURS();
    EXPECT_NE(GLOBALVARIABLES_FIRSTPAIDHOLIDAY, nullptr);
    GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
}

// ---- A loaded employee of the sample company ------------------------------------------

class NewCheckHours : public payruntest::SampleCompany {
protected:
    static constexpr const char* kFile = "Lopez, Maria";

    void TearDown() override {
        PROCESSPAYROLL_DISPOSEPAIDHOLIDAYS();
        PROCESSPAYROLL_DISPOSMODULES();
        IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255();
        MULTIMAINDLOGS_IMPORTFROMTC = false;
        MULTIMAINDLOGS_IMPORTTCFROMQB = false;
        payruntest::SampleCompany::TearDown();
    }
    // The employee's pay history holds one check of 40.0 regular hours.
    static void PostALastCheckOfFortyRegularHours() {
        const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
        ASSERT_EQ(setprintunit::CreatePayHistory(Str255(kFile), folder), noErr);
        YTDRecord last{};
        last.kind = ytdGeneral;
        last.item = ytdCodeRegular;
        last.hours = 40000;
        YTDIndexRec index{};
        SmallInt id = 0;
        ASSERT_EQ(setprintunit::AppendPostedCheck(Str255(kFile), folder, {last}, index, id), noErr);
    }
    static RecInMemHndl Entry(SmallInt kind, SmallInt index) {
        for (RecInMemHndl i = GLOBALVARIABLES_FIRSTINCOME; i; i = (**i).next)
            if ((**i).rec.kind == kind && (**i).rec.itemIndex == index) return i;
        return nullptr;
    }
    static void SetHourly(bool hourly) {
        LongInt& flags = employee().flags;
        flags = hourly ? (flags | (1 << efHourly)) : (flags & ~(1 << efHourly));
    }
    // Appends an income item of the given index to the loaded employee's chain.
    static RecInMemHndl AddIncome(SmallInt index) {
        RecInMemHndl last = GLOBALVARIABLES_FIRSTINCOME;
        while ((**last).next) last = (**last).next;
        auto item = TypedHandle<RecInMem>(NewHandleClear(sizeof(RecInMem)));
        (**item).rec.kind = kItemIncome;
        (**item).rec.itemIndex = index;
        (**last).next = item;
        return item;
    }
    static void AddHoliday(LongInt hundredths) {
        auto node = TypedHandle<PaidHolidayCheckRec>(NewHandleClear(sizeof(PaidHolidayCheckRec)));
        (**node).hours = hundredths;
        (**node).next = GLOBALVARIABLES_FIRSTPAIDHOLIDAY;
        GLOBALVARIABLES_FIRSTPAIDHOLIDAY = node;
    }
    // What a value was put into: the pay quantity of an item paid by the
    // hour or unit, else the check's hours.
    static double Shown(RecInMemHndl e) {
        return BITCHECKER_INCISPERSOMETHING((**e).rec.typeWord) ? (**e).entryValue : (**e).entryUnits;
    }
    void chooseImport(const std::string& bytes) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[0], Str255("hours.txt"), &spec);
        FSpDelete(&spec);
        ASSERT_EQ(FSpCreate(&spec, FourCC("ttxt"), FourCC("TEXT"), 0), noErr);
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(bytes.size());
        ASSERT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        FSClose(ref);
        processpayroll::gImportHoursSpec = spec;
        IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255("hours.txt");
    }
};

// Salaried employees have the holiday hours taken out of their regular
// hours, never below 0; hourly employees keep them, or get no holiday hours
// when the preference says so.
TEST_F(NewCheckHours, HolidayHoursGoToTheHolidayIncomeItem) {
    open(kFile);
    ASSERT_FALSE(HasFatalFailure());
    RecInMemHndl holiday = AddIncome(42);
    ASSERT_EQ(HOURSCALCULATORS_LOADHOURSFROMFILE(false, true), noErr);
    HOURSCALCULATORS_HOURSINMEM[3].incomeSource = 42;
    ASSERT_EQ(HOURSCALCULATORS_SAVEHOURSTOFILE(false, true), noErr);
    ASSERT_EQ(HOURSCALCULATORS_RETURNINCOMESOURCE(3), holiday);
    AddHoliday(800);
    AddHoliday(400);
    RecInMemHndl regular = Entry(kItemGeneral, ytdCodeRegular);
    ASSERT_NE(regular, nullptr);

    struct Case {
        bool hourly;
        bool noHourly;
        double regularBefore, regularAfter, holidayHours;
    };
    for (const Case& c : {Case{false, false, 80, 68, 12}, Case{false, false, 5, 0, 12}, Case{true, false, 80, 80, 12},
                          Case{true, true, 80, 80, -1}}) {
        SCOPED_TRACE(testing::Message() << c.hourly << c.noHourly << c.regularBefore);
        SetHourly(c.hourly);
        NEWPREFS_AUTOHOLIDAYS.flags = 1 | (c.noHourly ? 1 << 3 : 0);
        (**regular).entryUnits = (**regular).rec.extra = c.regularBefore;
        (**holiday).entryValue = -1;
        PROCESSPAYROLL_ASSIGNAUTOHOLIDAYHOURS();
        EXPECT_EQ((**holiday).entryValue, c.holidayHours);
        EXPECT_EQ((**regular).entryUnits, c.regularAfter);
        EXPECT_EQ(Packed((**regular).rec.extra), c.regularAfter);
    }
}

// The last posted check gives the hours; a chosen import file then gives the
// built-in pay; a line of the file that cannot be read is told by its number
// and changes nothing; with hours from time cards neither is used.
TEST_F(NewCheckHours, HoursOfTheLastCheckThenOfTheImportFile) {
    open(kFile);
    ASSERT_FALSE(HasFatalFailure());
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    ASSERT_EQ(setprintunit::CreatePayHistory(Str255(kFile), folder), noErr);
    auto row = [](SmallInt kind, SmallInt item, LongInt hours) {
        YTDRecord r{};
        r.kind = kind;
        r.item = item;
        r.hours = hours;
        r.amount = 100;
        return r;
    };
    for (LongInt hours : {10000, 37500}) {  // the last check counts
        YTDIndexRec index{};
        SmallInt id = 0;
        ASSERT_EQ(setprintunit::AppendPostedCheck(Str255(kFile), folder,
                                                  {row(ytdGeneral, ytdCodeRegular, hours),
                                                   row(ytdGeneral, ytdCodeOvertime, 2250),
                                                   row(ytdDeduction, ytdCodeRegular, 99000)},
                                                  index, id),
                  noErr);
    }
    RecInMemHndl regular = Entry(kItemGeneral, ytdCodeRegular);
    RecInMemHndl overtime = Entry(kItemGeneral, ytdCodeOvertime);
    RecInMemHndl commission = Entry(kItemGeneral, ytdCodeCommission);
    ASSERT_TRUE(regular && overtime && commission);
    SetHourly(true);

    PROCESSPAYROLL_RETRIEVEDEFAULTHOURS();
    EXPECT_EQ(Packed((**regular).rec.extra), 37.5);
    EXPECT_EQ(Shown(regular), 37.5);
    EXPECT_EQ(Packed((**overtime).rec.extra), 2.25);

    // The file names the employee by the master record's name, in capitals.
    std::string name(Str255(employee().name).bytes());
    for (char& ch : name) ch = char(toupper(uint8_t(ch)));
    chooseImport("Somebody Else\t1\r\n" + name + "\t40\t3\t0\t12.50\t0\r\n");
    PROCESSPAYROLL_RETRIEVEDEFAULTHOURS();
    EXPECT_EQ(Packed((**regular).rec.extra), 40.0);
    EXPECT_EQ((**regular).entryValue, 40.0);
    EXPECT_EQ((**overtime).entryValue, 3.0);
    EXPECT_EQ((**commission).entryValue, 12.5);

    // A letter O in the hours, a negative quantity.
    for (const char* hours : {"4O", "-40"}) {
        SCOPED_TRACE(hours);
        chooseImport(name + "\t" + hours + "\t3\t0\t0\t0\n");
        user.alertButton(1);
        const std::size_t before = platform::ShownAlerts().size();
        PROCESSPAYROLL_RETRIEVEDEFAULTHOURS();
        ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
        EXPECT_EQ(platform::ShownAlerts().back().texts[0],
                  "The hours file \"hours.txt\", line 1 (" + name + "): regular hours \"" + hours +
                      "\" is no number (nor below 0); no hours were imported for " +
                      Str255(employee().name).utf8() + ".");
        EXPECT_EQ(Packed((**regular).rec.extra), 37.5);  // the last check's hours stand
        EXPECT_EQ((**commission).entryValue, 12.5);
    }

    MULTIMAINDLOGS_IMPORTFROMTC = true;
    (**regular).rec.extra = 1;
    PROCESSPAYROLL_RETRIEVEDEFAULTHOURS();
    EXPECT_EQ(Packed((**regular).rec.extra), 1.0);
}

// A chosen hours file that gives the employee no hours says so, naming the
// file and why, rather than leaving the last check's hours as if imported: a
// file that is empty, zeroed, without his line, whose only line has no name
// or a damaged one, that ends inside his line (2.2 of 2.25) or that is larger
// than an hours file may be.
TEST_F(NewCheckHours, AnHoursFileThatGivesNoHoursForTheEmployeeSaysSo) {
    open(kFile);
    ASSERT_FALSE(HasFatalFailure());
    PostALastCheckOfFortyRegularHours();
    ASSERT_FALSE(HasFatalFailure());
    RecInMemHndl regular = Entry(kItemGeneral, ytdCodeRegular);
    RecInMemHndl overtime = Entry(kItemGeneral, ytdCodeOvertime);
    ASSERT_TRUE(regular && overtime);
    SetHourly(true);
    const std::string name(Str255(employee().name).bytes());
    const std::string none = "; no hours were imported for " + name + ".";
    const std::string file = "The hours file \"hours.txt\"";
    const struct {
        const char* what;
        std::string bytes;
        std::string told;
    } cases[] = {
        {"empty", "", file + " is empty" + none},
        {"zeroed", std::string(48, '\0'),
         file + " has no line for " + name + " (line 1 cannot be read: the file ends inside it)" + none},
        {"no line for him", "Somebody Else\t1\r\n", file + " has no line for " + name + none},
        {"no name", "\t40\t5\t0\t0\t0\r\n",
         file + " has no line for " + name + " (line 1 cannot be read: it has no employee name)" + none},
        {"a damaged name", "Mar\x01" "a Lopez\t40\t5\t0\t0\t0\r\n",
         file + " has no line for " + name +
             " (line 1 cannot be read: its employee name holds a character that is no text (code 1))" + none},
        {"cut inside a number", "Somebody Else\t1\r\n" + name + "\t40\t2.2",
         file + ", line 2 (" + name + "): the file ends inside it" + none},
        {"larger than its limit", std::string(16 * 1024 * 1024 + 1, 'x'),
         file + " holds 16777217 bytes, more than the 16777216 an hours file may hold; nothing was imported from it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chooseImport(c.bytes);
        user.clear();
        user.alertButton(1);
        const std::size_t before = platform::ShownAlerts().size();
        PROCESSPAYROLL_RETRIEVEDEFAULTHOURS();
        EXPECT_TRUE(user.finished());
        ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
        EXPECT_EQ(platform::ShownAlerts().back().texts[0], c.told);
        // The check shows the last check's hours, and it was said so.
        EXPECT_EQ(Packed((**regular).rec.extra), 40.0);
        EXPECT_EQ(Packed((**overtime).rec.extra), 0.0);
    }
    // Whole, the line gives its hours, and nothing is said.
    chooseImport(name + "\t40\t2.25\t0\t0\t0\r");
    const std::size_t before = platform::ShownAlerts().size();
    PROCESSPAYROLL_RETRIEVEDEFAULTHOURS();
    EXPECT_EQ(platform::ShownAlerts().size(), before);
    EXPECT_EQ(Packed((**overtime).rec.extra), 2.25);
}

// An empty time card (Process Payroll's import of hours from time cards)
// and an empty hours file say the same: the file, that it is empty, and that
// no hours were imported for the employee; the check keeps the last check's
// hours. A missing time card says nothing: the hours are his own.
TEST_F(NewCheckHours, AnEmptyTimeCardAndAnEmptyHoursFileSayTheSame) {
    open(kFile);
    ASSERT_FALSE(HasFatalFailure());
    PostALastCheckOfFortyRegularHours();
    ASSERT_FALSE(HasFatalFailure());
    RecInMemHndl regular = Entry(kItemGeneral, ytdCodeRegular);
    ASSERT_TRUE(regular);
    SetHourly(true);
    const bool savedHours = NEWPREFS_SAVEHOURS;
    NEWPREFS_SAVEHOURS = true;
    const std::string name(Str255(employee().name).bytes());
    const std::string card = timecard::PunchFileName(Str255(kFile)).utf8();
    const struct {
        const char* what;
        bool timeCard;
        bool cardThere;
        const char* told;  // empty: nothing is said
    } cases[] = {
        {"an empty hours file", false, false, "The hours file \"hours.txt\""},
        {"an empty time card", true, true, nullptr},
        {"no time card", true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MULTIMAINDLOGS_IMPORTFROMTC = c.timeCard;
        IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255();
        if (!c.timeCard) chooseImport("");
        const std::string cardPath = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]) + "/" + card;
        if (c.cardThere) std::ofstream(cardPath, std::ios::binary).flush();
        else std::remove(cardPath.c_str());
        (**regular).rec.extra = 1;
        user.clear();
        user.alertButton(1);
        const std::size_t before = platform::ShownAlerts().size();
        PROCESSPAYROLL_RETRIEVEDEFAULTHOURS();
        const std::string file = c.told ? std::string(c.told) : "The time card file \"" + card + "\"";
        if (c.told && !*c.told) {
            EXPECT_EQ(platform::ShownAlerts().size(), before);
        } else {
            EXPECT_TRUE(user.finished());
            ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
            EXPECT_EQ(platform::ShownAlerts().back().texts[0],
                      file + " is empty; no hours were imported for " + name + ".");
        }
        EXPECT_EQ(Packed((**regular).rec.extra), 40.0);  // the last check's hours
    }
    NEWPREFS_SAVEHOURS = savedHours;
}

// With the defaults' hours import on, the pay-period question offers no time
// cards and asks for the accounting program's time report after the date;
// a check loaded then has its employee's rows in place of its hours (a row
// naming no income of the employee is told and leaves the first income
// alone). Without it the time cards are offered and no file is asked for,
// and a file chosen later through the File menu is read by its own layout
// (which gives her no hours, and says so).
TEST_F(NewCheckHours, TheTimeReportAskedForWithThePayPeriodGivesItsHours) {
    open(kFile);
    ASSERT_FALSE(HasFatalFailure());
    RecInMemHndl regular = Entry(kItemGeneral, ytdCodeRegular);
    ASSERT_NE(regular, nullptr);
    const std::string name(Str255(employee().name).bytes());
    const std::string title(Str255((**regular).title).bytes());
    chooseImport("Type\tName\tItem\tHours\r\n\t" + name + "\t" + title + "\t8\r\n\t" + name +
                 "\tNo Such Pay\t2\r\n\tSomebody Else\t" + title + "\t40\r\n");
    ASSERT_FALSE(HasFatalFailure());
    const std::string path = platform::PathOfSpec(processpayroll::gImportHoursSpec);
    processpayroll::gImportHoursSpec = FSSpec{};
    IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255();

    auto timeCardsOffered = [this](bool& offered) {
        user.then([&offered] { offered = !platform::IsDialogItemHidden(GetDialogFromWindow(FrontWindow()), 5); });
    };
    bool offered = false;
    TheDefaults().prefFlags2 |= LongInt(1) << pf2ImportHours;
    user.waitDialog(19002);
    timeCardsOffered(offered);
    user.screenshot(testsupport::ScreensFolder("payrun") + "/period-ending-time-report.png");
    scriptedanswers::Answer(user, "3/6/2026").answerOpen(path);
    PROCESSPAYROLL_REQUESTPAYPERIODENDINGDATE();
    EXPECT_FALSE(offered);
    EXPECT_TRUE(MULTIMAINDLOGS_IMPORTTCFROMQB);
    EXPECT_EQ(std::string(IMPORTEMPLOYEES_IMPORTHOURSFROM.bytes()), "hours.txt");

    (**regular).entryValue = (**regular).rec.extra = 30;
    const std::size_t before = platform::ShownAlerts().size();
    user.waitAlert().screenshot(testsupport::ScreensFolder("payrun") + "/time-report-lines-not-used.png").alertButton(1);
    PROCESSPAYROLL_RETRIEVEDEFAULTHOURS();
    EXPECT_EQ((**regular).entryValue, 8.0);  // in place of the loaded 30
    EXPECT_EQ(Packed((**regular).rec.extra), 8.0);
    ASSERT_EQ(platform::ShownAlerts().size(), before + 1);
    EXPECT_NE(platform::ShownAlerts().back().texts[0].find("matches line 3."), std::string::npos);
    EXPECT_TRUE(user.finished());

    TheDefaults().prefFlags2 &= ~(LongInt(1) << pf2ImportHours);
    user.waitDialog(19002);
    timeCardsOffered(offered);
    scriptedanswers::Answer(user, "3/6/2026");
    PROCESSPAYROLL_REQUESTPAYPERIODENDINGDATE();
    EXPECT_TRUE(offered);
    EXPECT_TRUE(user.finished());

    // Read as an hours file, the report has no line for her: that is said.
    user.answerOpen(path).alertButton(1);
    PROCESSPAYROLL_HANDLEIMPORT(false);
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(MULTIMAINDLOGS_IMPORTTCFROMQB);
    EXPECT_EQ((**regular).entryValue, 8.0);
    EXPECT_EQ(platform::ShownAlerts().back().texts[0],
              "The hours file \"hours.txt\" has no line for " + name +
                  " (line 2 cannot be read: it has no employee name); no hours were imported for " + name + ".");
}

// A pay-period ending date that does not read is named between quotes, and
// the dialog stays for another try.
TEST_F(NewCheckHours, APeriodEndingDateThatDoesNotReadIsNamedBetweenQuotes) {
    std::string said;
    user.waitDialog(19002).type("13/45/26").clickItem(1).waitAlert().then([&said] {
        said = platform::ShownAlerts().back().texts[0];
    });
    user.alertButton(1).expectDialog(19002).clickItem(6);
    EXPECT_FALSE(PROCESSPAYROLL_REQUESTPAYPERIODENDINGDATE());
    EXPECT_EQ(said, "I can't turn \"13/45/26\" into a date.  Please use the MM/DD/YY format.");
    EXPECT_TRUE(user.finished());
}

// The check's hours are kept as 'Hors' 1, 2, … (big-endian), replacing the
// ones kept before; deduction and employer lines are left out.
TEST_F(NewCheckHours, SavedHoursReplaceTheOldOnes) {
    open(kFile);
    ASSERT_FALSE(HasFatalFailure());
    std::vector<YTDRecord> want;
    for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next)
        if ((**l).rec.kind != ytdDeduction && (**l).rec.kind != ytdEmployer) want.push_back((**l).rec);
    ASSERT_FALSE(want.empty());
    PROCESSPAYROLL_SAVEDEFAULTHOURS();
    PROCESSPAYROLL_SAVEDEFAULTHOURS();

    const SmallInt previous = CurResFile();
    const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[1], Str255(kFile), fsRdPerm);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(Count1Resources(kDefaultHoursType), SmallInt(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        Handle h = Get1Resource(kDefaultHoursType, SmallInt(i + 1));
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(GetHandleSize(h), 8);
        const auto* b = reinterpret_cast<const uint8_t*>(*h);
        EXPECT_EQ(SmallInt(b[0] << 8 | b[1]), Packed(want[i].kind));
        EXPECT_EQ(SmallInt(b[2] << 8 | b[3]), Packed(want[i].item));
        EXPECT_EQ(LongInt(uint32_t(b[4]) << 24 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 8 | b[7]), Packed(want[i].hours));
        ResID id = 0;
        ResType type = 0;
        Str255 resName;
        GetResInfo(h, &id, &type, resName);
        EXPECT_NE(resName.utf8().find(" hours"), std::string::npos);
    }
    CloseResFile(ref);
    UseResFile(previous);
}

// Moving on through a list writes the employee's companion only when the
// check's hours differ from the kept ones: unchanged hours cost no disk step.
TEST_F(NewCheckHours, UnchangedHoursAreNotWrittenAgain) {
    open(kFile);
    ASSERT_FALSE(HasFatalFailure());
    const std::string companion = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]) + "/._" + kFile;
    auto companionBytes = [&] {
        std::ifstream in(companion, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD;
    while (line && ((**line).rec.kind == ytdDeduction || (**line).rec.kind == ytdEmployer)) line = (**line).next;
    ASSERT_NE(line, nullptr);
    PROCESSPAYROLL_SAVEDEFAULTHOURS();  // the hours kept as the check has them
    const std::string kept = companionBytes();

    struct Case {
        const char* what;
        LongInt hours;  // of the first hours line; -1: as kept
        bool written;
    };
    const LongInt before = (**line).rec.hours;
    const Case cases[] = {
        {"the same hours again", -1, false},
        {"other hours", before + 125, true},
        {"those hours again", before + 125, false},
        {"back to the first hours", before, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.hours >= 0) (**line).rec.hours = c.hours;
        const std::string bytes = companionBytes();
        platform::test::FailNthWrite(0);  // counts the disk steps, fails none
        PROCESSPAYROLL_SAVEDEFAULTHOURS();
        EXPECT_EQ(platform::test::WriteSteps() > 0, c.written);
        EXPECT_EQ(companionBytes() != bytes, c.written);
    }
    EXPECT_EQ(companionBytes(), kept);  // the same hours, the same bytes
}

// Process All keeps each employee's hours in his companion, and the first
// check of a year adds them: the companion grows by new resources. In the
// pass's run those rewrites are changes of the run: the undo of every
// employee's companion is written together at the first of them, and no
// companion is copied, flushed or renamed on its own (its folder neither);
// the run's end flushes them all at once. A rewrite outside a run stays an
// atomic replace of its own.
TEST_F(NewCheckHours, HoursKeptInARunCostNoFlushOfTheirOwn) {
    const char* const files[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};
    const std::string folder = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]);
    const auto inode = [&](const char* file) {
        struct stat st {};
        return ::stat((folder + "/._" + file).c_str(), &st) == 0 ? std::pair(st.st_ino, st.st_size)
                                                                   : std::pair(ino_t(0), off_t(0));
    };
    {
        postingjournal::Run run("adding checks to the payroll queue");
        std::vector<FSSpec> specs;
        for (const char* file : files) {
            FSSpec spec{};
            ASSERT_EQ(DISKUTILS_EMPLOYEEFILESPEC(Str255(file), GLOBALVARIABLES_ALTVREFS[1], &spec), noErr);
            specs.push_back(spec);
        }
        run.expectCompanionRewrites(specs);
        for (const char* file : files) {
            SCOPED_TRACE(file);
            open(file);
            ASSERT_FALSE(HasFatalFailure());
            const auto [node, size] = inode(file);
            const long flushes = platform::durable::FlushesAsked();
            PROCESSPAYROLL_SAVEDEFAULTHOURS();
            // Grown where it lies: the same file, longer, nothing flushed
            // (the first one writes the journal's records).
            EXPECT_EQ(inode(file).first, node);
            EXPECT_GT(inode(file).second, size);
            if (file != files[0]) {
                EXPECT_EQ(platform::durable::FlushesAsked(), flushes);
            }
        }
        DISKUTILS_NEWCLOSEFILE();
        const long flushes = platform::durable::FlushesAsked();
        ASSERT_TRUE(run.finish());
        EXPECT_GE(platform::durable::FlushesAsked(), flushes + 1);  // the commit flushes what the run wrote
        EXPECT_LE(platform::durable::FlushesAsked(), flushes + 4);  // once, not per file
    }
    // Outside a run: each rewrite stands alone, copied beside and renamed.
    open(files[0]);
    ASSERT_FALSE(HasFatalFailure());
    (**GLOBALVARIABLES_FIRSTYTD).rec.hours = (**GLOBALVARIABLES_FIRSTYTD).rec.hours + 100;
    const auto [node, size] = inode(files[0]);
    const long flushes = platform::durable::FlushesAsked();
    PROCESSPAYROLL_SAVEDEFAULTHOURS();
    EXPECT_NE(inode(files[0]).first, node);
    EXPECT_GE(platform::durable::FlushesAsked(), flushes + 2);
}

// A process that dies at any disk step of a run that keeps the first hours
// of several employees leaves, after the next start, every file of the
// company byte for byte as before the run or as after it.
TEST_F(NewCheckHours, HoursKeptInARunStoppedAtAnyStepAreAllOrNothing) {
    const char* const files[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};
    constexpr const char* kOperation = "adding checks to the payroll queue";
    const auto keepAll = [&] {
        postingjournal::Run run(kOperation);
        std::vector<FSSpec> specs;
        for (const char* file : files) {
            FSSpec spec{};
            if (DISKUTILS_EMPLOYEEFILESPEC(Str255(file), GLOBALVARIABLES_ALTVREFS[1], &spec) != noErr) return false;
            specs.push_back(spec);
        }
        run.expectCompanionRewrites(specs);
        for (const char* file : files) {
            open(file);
            PROCESSPAYROLL_SAVEDEFAULTHOURS();
        }
        DISKUTILS_NEWCLOSEFILE();
        return run.finish();
    };
    killtest::KillAtEveryStep(postingjournal::CompanyFolderPath(), kOperation, keepAll);
}

// ---- Look-up tables of the pay run -------------------------------------------------

class PayRunTables : public payruntest::SampleCompanyFolders {
protected:
    void SetUp() override {
        SampleCompanyFolders::SetUp();
        GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
        auto& e = **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK);
        e.filingStatus = 2;
        e.payPeriod = 2;
    }
    void TearDown() override {
        PROCESSPAYROLL_DISPOSMODULES();
        for (RecInMemHndl* head : {&GLOBALVARIABLES_FIRSTINCOME, &GLOBALVARIABLES_FIRSTWITHHOLDING}) {
            while (*head) {
                RecInMemHndl next = (***head).next;
                DisposeHandle(reinterpret_cast<Handle>(*head));
                *head = next;
            }
        }
        DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = nullptr;
        SampleCompanyFolders::TearDown();
    }
    // A table file of (status, period) tables, each told apart by its standard deduction.
    static FSSpec WriteTables(SmallInt slot, const char* name, const std::vector<std::pair<SmallInt, SmallInt>>& t) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[slot], Str255(name), &spec);
        FSpDelete(&spec);
        EXPECT_EQ(FSpCreate(&spec, FourCC("DivA"), FourCC("PLTw"), 0), noErr);
        SmallInt ref = 0;
        EXPECT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        for (std::size_t i = 0; i < t.size(); ++i) {
            NewTaxRec rec{};
            rec.status = t[i].first;
            rec.payPeriod = t[i].second;
            rec.standardDeduction = double(i + 1);
            LongInt count = sizeof rec;
            EXPECT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "NewTaxRec"), noErr);
        }
        FSClose(ref);
        return spec;
    }
    static void Add(RecInMemHndl& head, SmallInt kind, LongInt method, const char* table) {
        auto item = TypedHandle<RecInMem>(NewHandleClear(sizeof(RecInMem)));
        (**item).rec.kind = kind;
        (**item).rec.methodWord = method;
        (**item).rec.table = PStr<32>(table);
        RecInMemHndl* at = &head;
        while (*at) at = &(***at).next;
        *at = item;
    }
};

TEST_F(PayRunTables, TheFittingTableOfAFile) {
    using Tables = std::vector<std::pair<SmallInt, SmallInt>>;
    struct Case {
        const char* what;
        Tables tables;
        double want;  // the chosen table's position from 1; 0 none
    };
    const Case cases[] = {
        {"the annual table before the any-period one", {{2, 0}, {2, 9}}, 2},
        {"an exact match last", {{0, 0}, {2, 9}, {2, 2}}, 3},
        {"any status of the period before any status annual", {{0, 9}, {0, 2}}, 2},
        {"any status, any period", {{1, 2}, {0, 0}}, 2},
        {"nothing fits", {{1, 2}, {3, 9}}, 0},
        {"an empty file", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FSSpec spec = WriteTables(6, "Table", c.tables);
        NewTaxRec got{};
        EXPECT_EQ(PROCESSPAYROLL_RETURNPROPERTABLE(spec, &got), c.want != 0);
        if (c.want != 0) {
            EXPECT_EQ(Packed(got.standardDeduction), c.want);
        }
    }
}

// Items by table get a node each (the same file twice when two items use
// it); items by code, items whose file is in neither folder, and items by
// neither get none; a file without a fitting table gives a node without one.
TEST_F(PayRunTables, OneNodePerItemComputedByTable) {
    WriteTables(6, "State", {{2, 2}});
    WriteTables(5, "PlugIn", {{1, 1}});
    Add(GLOBALVARIABLES_FIRSTINCOME, kItemIncome, 1 << 12, "State");
    Add(GLOBALVARIABLES_FIRSTINCOME, kItemIncome, 1 << 14, "State");             // a deduction's bit
    Add(GLOBALVARIABLES_FIRSTWITHHOLDING, kItemDeduction, 1 << 14, "PlugIn");
    Add(GLOBALVARIABLES_FIRSTWITHHOLDING, kItemDeduction, (1 << 14) | (1 << 15), "State");
    Add(GLOBALVARIABLES_FIRSTWITHHOLDING, kItemDeduction, 1 << 14, "Missing");
    Add(GLOBALVARIABLES_FIRSTWITHHOLDING, kItemDeduction, 1 << 14, "State");
    PROCESSPAYROLL_LOADUPMODULES();
    std::vector<std::pair<std::string, bool>> nodes;
    for (ModuleInMemHndl n = GLOBALVARIABLES_FIRSTMODULEINMEM; n; n = (**n).next) {
        EXPECT_TRUE((**n).holdsTable);
        nodes.emplace_back(Str255((**n).name).utf8(), (**n).table != nullptr);
    }
    EXPECT_EQ(nodes, (std::vector<std::pair<std::string, bool>>{{"State", true}, {"PlugIn", false}, {"State", true}}));
    PROCESSPAYROLL_DISPOSMODULES();
    EXPECT_EQ(GLOBALVARIABLES_FIRSTMODULEINMEM, nullptr);
}

}  // namespace

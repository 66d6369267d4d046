// The accrued-hours settings window, the two hours reports and the
// conversion of older accrual records.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/HoursCalculators.h"
#include "company/DiskUtils.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/company/EmployeeFixture.h"
#include "tests/support/TabLines.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

using namespace employeetest;
using platform::ScriptedUser;

constexpr const char* kEmployee = "Cruz, Eva";
// Counted from zero in the list SetUp writes: Hourly is 0, Salary 1, Vacation 2. The stored hours
// records and the income items hold the same number.
constexpr SmallInt kVacationSource = 2;

// Fixture with one employee on disk who has a Vacation income setting at 15.50, while the chain of
// income items in memory starts empty. Tests queue the user's steps on `user`, then call the
// window or report, and afterwards compare what reached the file and what reached memory.
class HoursWindows : public EmployeeFixture {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    ListHandle list_ = nullptr;

    void SetUp() override {
        EmployeeFixture::SetUp();
        user.clear();
        WriteItems(kItemIncome, {"Hourly", "Salary", "Vacation"});
        WriteEmployee(kEmployee, Employee("Eva Cruz", 20.0, kPayBiweekly, true),
                      {Setting(kItemIncome, kVacationSource, 15.5, Bit(itVacation))});
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(kEmployee);
        GLOBALVARIABLES_MAINBLOCK = NewHandleClear(sizeof(NewRecord));
        Loaded() = Employee("Eva Cruz", 20.0, kPayBiweekly, true);
    }
    void TearDown() override {
        // The link lives inside the block, so the head moves on to the next node before the block
        // is disposed. Reading it afterwards would touch freed memory.
        while (RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME) {
            GLOBALVARIABLES_FIRSTINCOME = (**h).next;
            DisposeHandle(reinterpret_cast<Handle>(h));
        }
        while (PayChangeNodeHndl h = GLOBALVARIABLES_FIRSTPAYCHANGE) {
            GLOBALVARIABLES_FIRSTPAYCHANGE = (**h).next;
            DisposeHandle(reinterpret_cast<Handle>(h));
        }
        if (GLOBALVARIABLES_MAINBLOCK) DisposeHandle(GLOBALVARIABLES_MAINBLOCK);
        GLOBALVARIABLES_MAINBLOCK = nullptr;
        GLOBALVARIABLES_EZEMPLIST = nullptr;
        if (list_) LDispose(list_);
        // The criteria are a global that HoursReports sets to 0, so the bit is put back here for
        // tests that run later in the same process.
        REPORTUTILS_THECRITERIA.enabled = kCriteriaPaidInLimit;
        EmployeeFixture::TearDown();
    }
    // The main list with the employee's row selected.
    void selectEmployee() {
        // The row has no text: the tests choose the employee through TheDefaults().fileNames, and
        // the selection merely says that an employee is meant. Without it the window works on the
        // defaults, as TheDefaultsGiveNoItemAndSayWhatTheyAre shows.
        list_ = LNewSimple(1, 1);
        LSetSelect(true, Cell{0, 0}, list_);
        GLOBALVARIABLES_EZEMPLIST = list_;
    }
    void retype(DialogItemIndex item, const std::string& text) {
        // The selection from 0 to 32767 covers the whole field, so typed text replaces the old.
        // The front window is looked up inside the step because no window is open yet while the
        // script is being queued; item is captured by value since the step runs after this method
        // has returned.
        user.clickItem(item).then([item] {
            SelectDialogItemText(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), item, 0, 32767);
        });
        user.type(text);
    }
    // Counts the chain in memory, not the settings in the employee's file; the two are checked
    // apart because the window has to update both.
    static int incomeItems() {
        int n = 0;
        for (RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME; h; h = (**h).next) ++n;
        return n;
    }
    // Slots count from 1 and resources from 128, so slot 1 is read from ID 128 and slot 3 from
    // 130. The optional is empty when the file has no such record, which is how the tests see that
    // nothing was written.
    std::optional<CalcHoursRec> stored(SmallInt slot, const char* file = kEmployee, LongInt folder = 0) {
        return ResRecord<CalcHoursRec>(file, FourCC("HRlz"), ResID(127 + slot), "CalcHoursHndl", folder);
    }
};

// ---- The settings window -------------------------------------------------------------------

TEST_F(HoursWindows, TheIncomeItemComesOnlyWithOKForAnEmployee) {
    selectEmployee();
    // Cancel, also after switching kinds: nothing written, no item added.
    user.waitDialog(9402).popup(4, 2).popup(4, 1).clickItem(2);
    // The call returns after the window has closed, so the whole script must be queued before it.
    // finished() then tells whether the queued steps were used up.
    HOURSCALCULATORS_HOURSCONFIGURATION(1, kVacationSource);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(incomeItems(), 0);
    EXPECT_FALSE(stored(1));
    // OK: the records are written and the employee has the income item.
    user.waitDialog(9402);
    retype(8, "1");
    retype(11, "30");
    user.clickItem(1);
    HOURSCALCULATORS_HOURSCONFIGURATION(1, kVacationSource);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_TRUE(stored(1));
    EXPECT_EQ(Packed(stored(1)->incomeSource), kVacationSource);
    // The threshold is stored with five decimals: 30 x 100,000 = 3,000,000.
    EXPECT_EQ(Packed(stored(1)->accrualThreshold), 3000000);
    ASSERT_EQ(incomeItems(), 1);
    EXPECT_EQ(Packed((**GLOBALVARIABLES_FIRSTINCOME).rec.itemIndex), kVacationSource);
}

// The income item the window gives an employee (for holiday hours, and for
// vacation) is in his file as soon as the window closes with OK, as the
// hours settings are: the pay run loaded on him next reads it there, whether
// or not another employee was shown first. Cancel writes nothing.
TEST_F(HoursWindows, TheIncomeItemReachesTheEmployeeFileWhenTheWindowCloses) {
    selectEmployee();
    struct Case {
        const char* employee;
        SmallInt kind;
    } cases[] = {{"Baker, Tom", 3}, {"Ng, Lee", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.employee);
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTINCOME);
        WriteEmployee(c.employee, Employee(c.employee, 20.0, kPayBiweekly, true), {});
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(c.employee);
        user.waitDialog(9402).clickItem(2);
        HOURSCALCULATORS_HOURSCONFIGURATION(c.kind, kVacationSource);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        // Kind 0 is what comes back when the file has no such setting. The Cancel round runs
        // before the OK round, since afterwards the item would be there anyway.
        EXPECT_EQ(StoredSetting(emp_, c.employee, kItemIncome, kVacationSource).kind, 0);
        user.waitDialog(9402).clickItem(1);
        HOURSCALCULATORS_HOURSCONFIGURATION(c.kind, kVacationSource);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        ASSERT_TRUE(stored(c.kind, c.employee));
        EXPECT_EQ(Packed(stored(c.kind, c.employee)->incomeSource), kVacationSource);
        const OtherRecord setting = StoredSetting(emp_, c.employee, kItemIncome, kVacationSource);
        EXPECT_EQ(setting.kind, kItemIncome);
        EXPECT_EQ(Packed(setting.itemIndex), kVacationSource);
        // Once, in the file and on the screen.
        EXPECT_EQ(ReadSettings(emp_, c.employee).size(), 1u);
        EXPECT_EQ(incomeItems(), 1);
    }
}

// No row is selected here, so the window edits the defaults: the hours record goes to the income
// sources file in items_, and the loaded employee gets no income item.
TEST_F(HoursWindows, TheDefaultsGiveNoItemAndSayWhatTheyAre) {
    std::string title;
    user.waitDialog(9402).screenshot(testsupport::ScreensFolder("benefits") + "/accrued-hours.png").then([&] {
        Str255 t;
        GetWTitle(user.frontWindow(), t);
        title = t.utf8();
    });
    user.clickItem(1);
    HOURSCALCULATORS_HOURSCONFIGURATION(1, kVacationSource);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_NE(title.find(" (Defaults)"), std::string::npos) << title;
    EXPECT_EQ(incomeItems(), 0);
    ASSERT_TRUE(stored(1, kIncomeSourcesName, items_));
    EXPECT_EQ(Packed(stored(1, kIncomeSourcesName, items_)->incomeSource), kVacationSource);
}

// Reopened, the accrual amount and threshold show as typed (two decimals,
// further ones only where they count), and OK without a change keeps them.
TEST_F(HoursWindows, ReopenedSettingsShowTheFiguresAsTyped) {
    struct Case {
        const char* typed;
        const char* shown;
        LongInt value;
    };
    // For 1.125 the stored value is 112,500 and the field must show three decimals. Shown as 1.13,
    // the figure would come back as 113,000 on the next OK.
    static constexpr Case kCases[] = {
        {"1", "1.00", 100000}, {"40", "40.00", 4000000}, {"1.125", "1.125", 112500}, {"0.33333", "0.33333", 33333},
    };
    selectEmployee();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.typed);
        user.waitDialog(9402);
        retype(8, c.typed);
        retype(11, c.typed);
        user.clickItem(1);
        HOURSCALCULATORS_HOURSCONFIGURATION(1, kVacationSource);
        std::string amount, threshold;
        user.waitDialog(9402).then([&] {
            DialogPtr d = GetDialogFromWindow(user.frontWindow());
            amount = utilities::DialogItemString(d, 8).utf8();
            threshold = utilities::DialogItemString(d, 11).utf8();
        });
        user.clickItem(1);
        HOURSCALCULATORS_HOURSCONFIGURATION(1, kVacationSource);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(amount, c.shown);
        EXPECT_EQ(threshold, c.shown);
        ASSERT_TRUE(stored(1));
        EXPECT_EQ(Packed(stored(1)->accrualAmount), c.value);
        EXPECT_EQ(Packed(stored(1)->accrualThreshold), c.value);
    }
}

// A setting typed is read strictly: "40,5", "1.2.3" and a threshold too
// large for its field are refused with the field named, nothing is written,
// and what is accepted is stored exactly (blanks around it ignored).
TEST_F(HoursWindows, SettingsThatAreNoNumbersAreRefused) {
    selectEmployee();
    user.waitDialog(9402);
    // A refused OK leaves the window open behind the alert, so one window serves all the attempts:
    // the next retype works on the same fields once alertButton has closed the message.
    retype(8, "40,5");
    user.clickItem(1).alertButton(1);
    retype(8, "1.2.3");
    user.clickItem(1).alertButton(1);
    retype(8, " 1.5 ");
    // Times 100,000 this exceeds 2,147,483,647, the most a signed 32-bit field holds; the limit
    // lies at 21,474.83647 hours.
    retype(11, "30000");  // 3,000,000,000 in a field of five decimals
    user.clickItem(1).alertButton(1);
    retype(11, "30");
    user.clickItem(1);
    HOURSCALCULATORS_HOURSCONFIGURATION(1, kVacationSource);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    int refused = 0;
    for (const platform::ShownAlert& a : platform::ShownAlerts())
        if (!a.texts.empty() && a.texts[0].find("is not a number the setting can hold") != std::string::npos) ++refused;
    EXPECT_EQ(refused, 3);
    ASSERT_TRUE(stored(1));
    EXPECT_EQ(Packed(stored(1)->accrualAmount), 150000);
    EXPECT_EQ(Packed(stored(1)->accrualThreshold), 3000000);
}

// A threshold of 0.001 would be stored as 100, so it fits the field and is turned down for its
// size alone. The window stays open after the alert, and Cancel then has to leave no record and no
// income item.
TEST_F(HoursWindows, AThresholdTooSmallForOneCheckIsRefused) {
    selectEmployee();
    user.waitDialog(9402);
    retype(8, "1");
    retype(11, "0.001");
    user.clickItem(1).alertButton(1).clickItem(2);
    HOURSCALCULATORS_HOURSCONFIGURATION(1, kVacationSource);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_FALSE(stored(1));
    EXPECT_EQ(incomeItems(), 0);
}

// ---- Reports -------------------------------------------------------------------------------

using testsupport::TabLines;

// Three paychecks of 2024: 4.00 vacation hours earned on each, 8.000 taken on
// the first, 20.00 left after the last. The balance before the first check
// as stored (15.00) is what it was before a grant that check's date brought:
// the checks' own figures start from 16.00.
class HoursReports : public HoursWindows {
protected:
    void SetUp() override {
        HoursWindows::SetUp();
        REPORTUTILS_THECRITERIA.enabled = 0;
        // The report font of a new company.
        TheDefaults().reportFontName = "Times";
        TheDefaults().reportFontSize = 9;
        const LongWord d1 = LongWord(platform::MacSeconds(2024, 4, 12)), d2 = d1 + 14 * 86400, d3 = d2 + 14 * 86400;
        WriteRecs(kEmployee, {{d1, {Row(0, ytdIncome, 1000)}, 1}, {d2, {Row(0, ytdIncome, 1000)}, 2},
                              {d3, {Row(0, ytdIncome, 1000)}, 3}});
        // The four figures are balance before, earned, taken and balance after. Hours taken have
        // three decimals, the others two, so 8000 and 400 mean 8.000 and 4.00. For the first check
        // 16.00 + 4.00 - 8.00 gives the 12.00 stored, where the 15.00 in front would give 11.00.
        const YTDHoursGroup groups[] = {{1500, 400, 8000, 1200}, {1200, 400, 0, 1600}, {1600, 400, 0, 2000}};
        for (ResID id = 1; id <= 3; ++id) {
            // The index records written by WriteRecs are read back, given their hours and stored
            // again, so their other fields stay as they were. Group 0 belongs to hours kind 1, the
            // kind the report tests ask for.
            std::optional<YTDIndexRec> ix =
                ResRecord<YTDIndexRec>(std::string(kEmployee) + ".RECS", kYTDIndexType, id, "YTDIndexHndl");
            ASSERT_TRUE(ix);
            ix->hours[0] = groups[id - 1];
            PutRes(std::string(kEmployee) + ".RECS", emp_, kYTDIndexType, id, &*ix, sizeof *ix, "YTDIndexHndl");
        }
        CalcHoursRec vacation{};
        HOURSCALCULATORS_BLANKHOURSREC(vacation);
        vacation.incomeSource = kVacationSource;
        PutRes(kEmployee, FourCC("HRlz"), 128, vacation, "CalcHoursHndl");
    }
    std::vector<std::vector<std::string>> textFile(const std::function<void()>& report) {
        // The report asks for a place to save and then shows the dialog about the text program,
        // which Return dismisses. Both answers are queued before report() runs, and the file is
        // read in binary so the line ends reach TabLines as written.
        user.answerSave(home() + "/hours.txt").waitDialog(kTextProgramDialogID).key("return");
        report();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        std::ifstream in(home() + "/hours.txt", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return TabLines(s.str());
    }
    // The texts drawn on the pages of a report run on the screen.
    std::vector<std::vector<platform::DrawOp>> pages(const std::function<void()>& report) {
        std::vector<std::vector<platform::DrawOp>> out;
        // The preview records are walked while the preview window is still open, in a step before
        // the close box is clicked. Each page gives one list holding just its text operations.
        user.waitWindowStarting("Report Preview:").then([&out] {
            for (PreviewHndl p = GLOBALVARIABLES_FIRSTPREVIEW; p; p = (**p).next) {
                out.emplace_back();
                for (const platform::DrawOp& op : platform::ListPictureOps((**p).picture))
                    if (op.op == "Text") out.back().push_back(op);
            }
        });
        user.clickCloseBox();
        report();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        return out;
    }
    static const platform::DrawOp* find(const std::vector<platform::DrawOp>& ops, const std::string& text) {
        for (const platform::DrawOp& op : ops)
            if (op.text == text) return &op;
        return nullptr;
    }
};

TEST_F(HoursReports, ReportsTellEachPaycheckAndTheBeginningBalanceTheirFiguresGive) {
    FSSpec spec = SpecOf(kEmployee);
    const auto special = textFile([&] { HOURSCALCULATORS_SPECIALHOURSREPORT(TextFile, spec, 1, true); });
    for (const auto& l : special) EXPECT_EQ(l.size(), 5u) << l.front();
    bool found = false;
    // An employee takes two rows, hours and then money, so the loop stops one short of the end to
    // keep i + 1 in range. The found flag keeps the test from passing when no such row exists.
    for (std::size_t i = 0; i + 1 < special.size(); ++i) {
        if (special[i][0] != "Eva Cruz") continue;
        found = true;
        // The beginning balance is worked back from the first check: 12.00 - 4.00 + 8.00 = 16.00.
        // Adding 3 x 4.00 earned and taking off 8.00 leaves 20.00.
        EXPECT_EQ(special[i], (std::vector<std::string>{"Eva Cruz", "16.00", "12.00", "8.00", "20.00"}));
        // The rate, then the hours valued at it: 12 x 15.50 = 186.00, 8 x 15.50 = 124.00, 20 x
        // 15.50 = 310.00.
        EXPECT_EQ(special[i + 1], (std::vector<std::string>{"", "$ 15.50", "$ 186.00", "$ 124.00", "$ 310.00"}));
    }
    EXPECT_TRUE(found);
    const auto detail = textFile([&] { HOURSCALCULATORS_DETAILHOURSREPORT(TextFile, spec, 1); });
    for (const auto& l : detail) EXPECT_EQ(l.size(), 4u) << l.front();
    ASSERT_GE(detail.size(), 3u);
    EXPECT_EQ(detail[detail.size() - 3],
              (std::vector<std::string>{"04/12/24", "4.00", "8.00", "12.00"}));
    EXPECT_EQ(detail.back(), (std::vector<std::string>{"05/10/24", "4.00", "0.00", "20.00"}));
}

// On the page the columns are measured in the report font they are drawn in:
// the Hours Detail Report's "Hours Available" column and its page number lie
// on the page, the columns' right edges where their widths put them.
TEST_F(HoursReports, TheDetailsColumnsAndPageNumberAreOnThePage) {
    FSSpec spec = SpecOf(kEmployee);
    const auto drawn = pages([&] { HOURSCALCULATORS_DETAILHOURSREPORT(Screen, spec, 1); });
    ASSERT_EQ(drawn.size(), 1u);
    const SmallInt right = reportframe::PageRight();
    // The right edges of the columns, measured in the report font.
    GrafPtr saved = nullptr;
    // StringWidth measures in the font of the current port, so a scratch port is made current and
    // given the report font. The old port is saved and set again before the scratch one is
    // disposed.
    GetPort(&saved);
    const Rect bounds{0, 0, 100, 100};
    GrafPtr port = platform::NewRecordingPort(bounds);
    SetPort(port);
    reportframe::SetReportFont(false);
    auto w = [](const char* s) { return StringWidth(Str255(s)); };
    const SmallInt e = SmallInt(20 + 2 * w("Paycheck Date Plus") + w("Hours Earned"));
    const SmallInt t = SmallInt(e + w("Hours Earned Plus") + w("Hours Taken") + 15);
    const SmallInt a = SmallInt(t + w("Hours Taken Plus") + w("Hours Available") + 15);
    SetPort(saved);
    platform::DisposePort(port);
    ASSERT_LE(a, right);
    const std::vector<std::pair<std::string, SmallInt>> edges = {{"Hours Earned", e},    {"Hours Taken", t},
                                                                 {"Hours Available", a}, {"20.00", a},
                                                                 {"Page 1", SmallInt(right - 20)}};
    for (const auto& [text, edge] : edges) {
        const platform::DrawOp* op = find(drawn[0], text);
        ASSERT_NE(op, nullptr) << text;
        EXPECT_EQ(op->to.h, edge) << text;
    }
    for (const platform::DrawOp& op : drawn[0]) EXPECT_LE(op.to.h, right) << op.text;
}

// ---- Older records -------------------------------------------------------------------------

TEST_F(HoursWindows, OlderRecordsAreConvertedWithRoundedProducts) {
    struct Case {
        const char* what;
        OldHoursRec old;
        LongInt amount, threshold, balance, maximum, grant;
        LongInt flags;
    };
    // The helper takes the maximum before the balance, while Case lists the balance before the
    // maximum. In the first row 10 and 3.25 therefore come out as maximum 8000 and balance 325.
    auto old = [](LongInt flags, double amount, double threshold, double maximum, double balance) {
        OldHoursRec o{};
        o.incomeSource = 2;
        o.oldFlags = flags;
        o.amount = amount;
        o.threshold = threshold;
        o.maximum = maximum;
        o.balance = balance;
        return o;
    };
    const LongInt base = Bit(hrResetNextJan1) | Bit(hrGrantNextJan1);
    // Days and weeks turn into hours for the cap and the grant: 10 days x 8 and 2 weeks x 40 both
    // make 80.00 hours, stored as 8000. The accrual amount keeps its unit and a flag names it. As
    // a double, 8.29 x 100 falls just below 829, so cutting it off would store 828.
    const Case cases[] = {
        {"days with a cap", old(Bit(1) | Bit(26), 1.5, 40, 10, 3.25), 150000, 4000000, 325, 8000, 0,
         base | Bit(hrAmountInDays) | Bit(hrPerHoursWorked) | Bit(hrCapOn)},
        {"8.29 hours", old(0, 0.0575, 1, 0, 8.29), 5750, 100000, 829, 0, 0, base | Bit(hrAmountInHours) | Bit(hrPerHoursWorked)},
        {"a yearly grant of 2 weeks", old(Bit(2) | Bit(14), 2, 0, 0, 0), 0, 0, 0, 0, 8000,
         Bit(hrResetNextJan1) | Bit(hrAmountInWeeks) | Bit(hrPerHoursWorked) | Bit(hrGrantOn) | Bit(hrGrantTyped)},
    };
    SmallInt slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++slot;
        Handle h = NewHandle(sizeof(OldHoursRec));
        std::memcpy(*h, &c.old, sizeof c.old);
        // The employee's file is open for writing while the conversion runs, and it is closed
        // before stored() reads the result back.
        const SmallInt ref = HOpenResFile(0, emp_, kEmployee, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        ConvertFromOldModule(h, Str255(kEmployee), slot);
        CloseResFile(ref);
        DisposeHandle(h);
        const std::optional<CalcHoursRec> r = stored(slot);
        ASSERT_TRUE(r);
        EXPECT_EQ(Packed(r->accrualAmount), c.amount);
        EXPECT_EQ(Packed(r->accrualThreshold), c.threshold);
        EXPECT_EQ(Packed(r->balance), c.balance);
        EXPECT_EQ(Packed(r->maximumBalance), c.maximum);
        EXPECT_EQ(Packed(r->grantAmount), c.grant);
        EXPECT_EQ(Packed(r->flags), c.flags);
        EXPECT_EQ(TheDefaults().fileNames[kFileEmployee].utf8(), kEmployee);
    }
}

}  // namespace

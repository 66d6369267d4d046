// Check stock: the estimate of the weeks of checks left from the active
// employees of "Master List", the warning when a company is opened (with
// its order path and the new high number), and the set-up dialog, each
// against a company file and employee files in a scratch folder set.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "company/DiskUtils.h"
#include "payrun/V8MiscUtils.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"
#include "ui/NewUtils.h"
#include "ui/Utilities.h"

namespace {

using platform::ScriptedUser;

constexpr const char* kCompanyFile = "Acme Co";

struct Employee {
    SmallInt payPeriod;
    bool terminated = false;
};

// n employees of one pay period.
std::vector<Employee> Many(int n, SmallInt payPeriod, bool terminated = false) {
    return std::vector<Employee>(std::size_t(n), Employee{payPeriod, terminated});
}

CheckStockRec Stock(LongInt flags, LongInt high, LongInt warn = 4, LongInt extra = 0) {
    return CheckStockRec{flags, high, warn, extra};
}
constexpr LongInt kOn = 1;              // tracking on, with extra checks
constexpr LongInt kOnPaychecksOnly = 3; // tracking on, paychecks only

class CheckStock : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();
    LongInt company_ = 0;
    LongInt employees_ = 0;

    void SetUp() override {
        ScratchHome::SetUp();
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Company", &company_), noErr);
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Employee Records", &employees_), noErr);
        GLOBALVARIABLES_ALTVREFS[0] = company_;
        GLOBALVARIABLES_ALTVREFS[1] = employees_;
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        TheDefaults().fileNames[kFileCompany] = PStr<33>(kCompanyFile);
        ASSERT_EQ(HCreate(0, company_, kCompanyFile, kEmployeeFileCreator, kCompanyFileType), noErr);
        HCreateResFile(0, company_, kCompanyFile);
        GLOBALVARIABLES_CHECKNUMBER = 4900;
    }
    void TearDown() override {
        user.clear();
        DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        ScratchHome::TearDown();
    }

    // The employee files and "Master List" naming them, in order.
    void writeEmployees(const std::vector<Employee>& list) {
        const std::string listName = kMasterListName;
        HDelete(0, employees_, listName);
        ASSERT_EQ(HCreate(0, employees_, listName, kEmployeeFileCreator, FourCC("Pr03")), noErr);
        SmallInt listRef = 0;
        ASSERT_EQ(HOpenDF(0, employees_, listName, fsRdWrPerm, &listRef), noErr);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string name = "Employee " + std::to_string(i + 1);
            HDelete(0, employees_, name);
            ASSERT_EQ(HCreate(0, employees_, name, kEmployeeFileCreator, kEmployeeFileType), noErr);
            NewRecord rec{};
            rec.name = PStr<40>(name);
            rec.payPeriod = list[i].payPeriod;
            if (list[i].terminated) rec.flags = LongInt(1) << efTerminated;
            SmallInt ref = 0;
            ASSERT_EQ(HOpenDF(0, employees_, name, fsRdWrPerm, &ref), noErr);
            LongInt count = sizeof rec;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "NewRecord"), noErr);
            FSClose(ref);
            EZEntryRec entry{};
            entry.name = PStr<32>(name);
            entry.dirID = employees_;
            count = sizeof entry;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(listRef, &count, &entry, "EZEntryRec"), noErr);
        }
        FSClose(listRef);
    }

    // 'CStk' 128 as stored in the company file, read byte by byte (big-endian).
    std::optional<CheckStockRec> stored() {
        const SmallInt ref = HOpenResFile(0, company_, kCompanyFile, fsRdPerm);
        if (ref <= 0) return std::nullopt;
        std::optional<CheckStockRec> out;
        if (Handle h = Get1Resource(kCheckStockType, kCheckStockID)) {
            EXPECT_EQ(GetHandleSize(h), 16);
            const auto* b = reinterpret_cast<const uint8_t*>(*h);
            auto be = [b](int at) {
                return LongInt(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
                               uint32_t(b[at + 3]));
            };
            out = CheckStockRec{be(0), be(4), be(8), be(12)};
        }
        CloseResFile(ref);
        return out;
    }
    void store(const CheckStockRec& stock) { ASSERT_EQ(v8miscutils::WriteCheckStock(stock), noErr); }
};

// ---- The estimate --------------------------------------------------------------------

TEST_F(CheckStock, WeeksLeftByPayFrequency) {
    const struct Case {
        const char* what;
        std::vector<Employee> staff;
        CheckStockRec stock;
        LongInt next;
        bool warns;
        SmallInt weeks;  // -99: left unchanged
    } cases[] = {
        {"10 weekly, 10 a week: 10 weeks", Many(10, kPayWeekly), Stock(kOnPaychecksOnly, 5000), 4900, false, 10},
        {"39 checks left: 3 weeks", Many(10, kPayWeekly), Stock(kOnPaychecksOnly, 5000), 4961, true, 3},
        {"at the warning level", Many(10, kPayWeekly), Stock(kOnPaychecksOnly, 5000), 4960, true, 4},
        {"20 bi-weekly and 5 extra: 15 a week", Many(20, kPayBiweekly), Stock(kOn, 5150, 4, 5), 5000, false, 10},
        {"extra checks do not count for paychecks only", Many(4, kPayBiweekly), Stock(kOnPaychecksOnly, 5150, 4, 5),
         5000, false, 75},
        {"terminated employees are not counted",
         [] {
             auto s = Many(10, kPayWeekly);
             auto t = Many(3, kPayWeekly, true);
             s.insert(s.end(), t.begin(), t.end());
             return s;
         }(),
         Stock(kOnPaychecksOnly, 5000), 4900, false, 10},
        {"code 6 is one check in 40 weeks", Many(4, kPayTenMonthly), Stock(kOnPaychecksOnly, 5000), 4999, false, 10},
        // 5 + 1/2 + 1/4 + 1/13 + 1/26 + 1/52 = 5.88 checks a week: 100 last 16.99 weeks.
        {"daily, semi-monthly, monthly, quarterly, semi-annual and annual",
         {{kPayDaily}, {kPaySemimonthly}, {kPayMonthly}, {kPayQuarterly}, {kPaySemiannually}, {kPayAnnually}},
         Stock(kOnPaychecksOnly, 5000), 4900, false, 16},
        {"the stock is already used up", Many(10, kPayWeekly), Stock(kOnPaychecksOnly, 4800), 4900, true, -10},
        {"tracking off", Many(10, kPayWeekly), Stock(2, 4901), 4900, false, -99},
        {"no checks written at all", Many(3, kPayWeekly, true), Stock(kOn, 4901), 4900, false, -99},
        {"far off: held at the largest number of weeks", Many(1, kPayAnnually), Stock(kOnPaychecksOnly, 2000000), 1,
         false, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeEmployees(c.staff);
        GLOBALVARIABLES_CHECKNUMBER = c.next;
        SmallInt weeks = -99;
        EXPECT_EQ(V8MISCUTILS_GONNARUNOUT(c.stock, weeks), c.warns);
        EXPECT_EQ(weeks, c.weeks);
    }
}

// ---- The warning ------------------------------------------------------------------------

TEST_F(CheckStock, NoWarningWithoutSettingsOrWithEnoughChecks) {
    writeEmployees(Many(10, kPayWeekly));
    V8MISCUTILS_CHECKCHECKSTOCK();  // a dialog would wait for the script and fail
    EXPECT_FALSE(stored().has_value()) << "nothing is written without settings";
    store(Stock(kOnPaychecksOnly, 5000));
    V8MISCUTILS_CHECKCHECKSTOCK();
    EXPECT_TRUE(platform::ShownAlerts().empty());
}

TEST_F(CheckStock, TheWarningNamesTheWeeksLeft) {
    writeEmployees(Many(10, kPayWeekly));
    store(Stock(kOnPaychecksOnly, 5000));
    const struct {
        LongInt next;
        const char* text;
    } cases[] = {
        {4961, "Your check stock is running low: at the current rate it runs out within the next 3 weeks."},
        {4981, "Your check stock is running low: at the current rate it runs out within the next week."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        GLOBALVARIABLES_CHECKNUMBER = c.next;
        user.waitDialog(kCheckStockWarningDialog).expectItemText(3, c.text).clickItem(1);
        V8MISCUTILS_CHECKCHECKSTOCK();
        EXPECT_TRUE(user.finished());
        // Written back unchanged: the new high number was left empty.
        ASSERT_TRUE(stored().has_value());
        EXPECT_EQ(stored()->highNumber, 5000);
    }
}

// The new high number typed in the warning is taken only between 1 and
// 100000 (both excluded); the settings are written back in every case.
TEST_F(CheckStock, TheWarningTakesAPlausibleNewHighNumber) {
    writeEmployees(Many(10, kPayWeekly));
    GLOBALVARIABLES_CHECKNUMBER = 4961;
    const struct {
        const char* typed;
        LongInt high;
    } cases[] = {
        {"5500", 5500}, {"99999", 99999}, {"100000", 5000}, {"1", 5000},
        {"2", 2},       {"abc", 5000},    {"", 5000},       {"4294977296", 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        store(Stock(kOnPaychecksOnly, 5000, 4, 0));
        user.waitDialog(kCheckStockWarningDialog).type(c.typed).clickItem(1);
        V8MISCUTILS_CHECKCHECKSTOCK();
        EXPECT_TRUE(user.finished());
        ASSERT_TRUE(stored().has_value());
        EXPECT_EQ(stored()->highNumber, c.high);
        EXPECT_EQ(stored()->flags, kOnPaychecksOnly);
        EXPECT_EQ(stored()->warnWeeks, 4);
    }
}

// Ordering: the number of checks ordered is asked (500 to start with); a
// number outside 1 to 10000 brings the warning back; an accepted order
// extends the high number.
TEST_F(CheckStock, OrderingChecksExtendsTheStock) {
    writeEmployees(Many(10, kPayWeekly));
    store(Stock(kOnPaychecksOnly, 5000));
    GLOBALVARIABLES_CHECKNUMBER = 4961;
    // Ordering prints the order form, whose file is not installed here: that is told each time.
    user.waitDialog(kCheckStockWarningDialog)
        .clickItem(2)
        .alertButton(1)
        .waitDialog(kChecksOrderedDialog)
        .expectItemText(3, "500")
        .type("20000")
        .clickItem(1)
        .waitDialog(kCheckStockWarningDialog)
        .clickItem(2)
        .alertButton(1)
        .waitDialog(kChecksOrderedDialog)
        .key("return");
    V8MISCUTILS_CHECKCHECKSTOCK();
    EXPECT_TRUE(user.finished());
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->highNumber, 5500);
}

TEST_F(CheckStock, TheNumberOfChecksOrdered) {
    const struct {
        const char* typed;
        LongInt n;
    } cases[] = {{"1", 1}, {"10000", 10000}, {"0", 0}, {"10001", 0}, {"-5", 0}, {"12x", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        user.waitDialog(kChecksOrderedDialog).type(c.typed).clickItem(1);
        EXPECT_EQ(V8MISCUTILS_GETNUMCHECKSORDERED(), c.n);
        EXPECT_TRUE(user.finished());
    }
}

// Quitting checks the stock too, unless the quit was called off.
TEST_F(CheckStock, QuittingWarnsWhenTheStockRunsLow) {
    writeEmployees(Many(10, kPayWeekly));
    store(Stock(kOnPaychecksOnly, 5000));
    GLOBALVARIABLES_CHECKNUMBER = 4961;
    GLOBALVARIABLES_STUFFINQUEUE = true;
    user.alertButton(kKeepRunningButton);
    MAINMENUS_HANDLEFILE(kQuitItem);
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(GLOBALVARIABLES_DONEFLAG);

    GLOBALVARIABLES_STUFFINQUEUE = false;
    user.waitDialog(kCheckStockWarningDialog).type("6000").clickItem(1);
    MAINMENUS_HANDLEFILE(kQuitItem);
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(GLOBALVARIABLES_DONEFLAG);
    EXPECT_EQ(stored()->highNumber, 6000);
}

// ---- The set-up ---------------------------------------------------------------------------

TEST_F(CheckStock, SetUpFromTheDefaultsCreatesTheSettings) {
    user.waitDialog(kCheckStockSetupDialog)
        .expectItemValue(12, 0)
        .then([] {
            DialogPtr d = GetDialogFromWindow(ScriptedUser::Get().frontWindow());
            for (DialogItemIndex i = 3; i <= 11; ++i) EXPECT_TRUE(platform::IsDialogItemHidden(d, i)) << i;
        })
        .clickItem(12)
        .then([] {
            DialogPtr d = GetDialogFromWindow(ScriptedUser::Get().frontWindow());
            for (DialogItemIndex i = 3; i <= 11; ++i)
                EXPECT_EQ(platform::IsDialogItemHidden(d, i), i == 6 || i == 7) << i;
        })
        .expectItemValue(4, 1)
        .expectItemText(11, "4")
        .type("5000")
        .clickItem(1);
    CheckStockSetup();
    EXPECT_TRUE(user.finished());
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->flags, kOnPaychecksOnly);
    EXPECT_EQ(stored()->highNumber, 5000);
    EXPECT_EQ(stored()->warnWeeks, 4);
    EXPECT_EQ(stored()->extraChecks, 0);

    // Again: the stored values come back; extra checks a week are typed in
    // item 7, which radio 5 shows and selects.
    user.waitDialog(kCheckStockSetupDialog)
        .expectItemValue(12, 1)
        .expectItemText(9, "5000")
        .clickItem(5)
        .expectItemValue(4, 0)
        .type("6")
        .key("return");
    CheckStockSetup();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(stored()->flags, kOn);
    EXPECT_EQ(stored()->extraChecks, 6);
    EXPECT_EQ(stored()->highNumber, 5000);
}

// A high number below the next check number is confirmed first: button 1
// goes back to the dialog, the other accepts. An empty one is refused.
TEST_F(CheckStock, SetUpQuestionsTheHighNumber) {
    store(Stock(kOnPaychecksOnly, 5000));
    user.waitDialog(kCheckStockSetupDialog)
        .type("4000")
        .clickItem(1)
        .alertButton(1)
        .expectDialog(kCheckStockSetupDialog)
        .type("4500")
        .clickItem(1)
        .alertButton(2);
    CheckStockSetup();
    EXPECT_TRUE(user.finished());
    const std::vector<platform::ShownAlert>& alerts = platform::ShownAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].alertID, 1059);
    EXPECT_EQ(alerts[0].texts.back(),
              "You entered a high check number of \"4000\", which is lower than the most recently written check.  "
              "Is this correct?");
    EXPECT_EQ(stored()->highNumber, 4500);

    user.waitDialog(kCheckStockSetupDialog)
        .key("backspace")
        .clickItem(1)
        .alertButton(1)
        .expectDialog(kCheckStockSetupDialog)
        .key("escape");
    CheckStockSetup();
    EXPECT_TRUE(user.finished());
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2].alertID, 1045);
    EXPECT_EQ(alerts[2].texts.back(), "Please enter a high check number!");
    EXPECT_EQ(stored()->highNumber, 4500) << "Cancel changes nothing";

    // With tracking off nothing is asked and the numbers are kept.
    user.waitDialog(kCheckStockSetupDialog).clickItem(12).clickItem(1);
    CheckStockSetup();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(stored()->flags, 2);
    EXPECT_EQ(stored()->highNumber, 4500);
}

}  // namespace

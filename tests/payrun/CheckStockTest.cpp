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
#include "platform/Platform.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/WindowSession.h"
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
    // What OK tells when the settings were written into the company file.
    std::string told() const {
        return "The check stock setup was written: \"" + std::string(kCompanyFile) + "\" in the folder \"" +
               platform::PathOfDirID(company_) + "\".";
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

// The new high number typed in the warning: empty changes nothing; any other
// text must be a whole number from 2 to 99999, or it is named, stays in its
// field and the dialog with it. The settings are written back in every case.
TEST_F(CheckStock, TheWarningTakesAPlausibleNewHighNumber) {
    writeEmployees(Many(10, kPayWeekly));
    GLOBALVARIABLES_CHECKNUMBER = 4961;
    const std::string kRefused = "The new high check number must be a whole number from 2 to 99999.";
    const struct {
        const char* typed;
        LongInt high;  // 0: refused
    } cases[] = {
        {"5500", 5500}, {"99999", 99999}, {"2", 2}, {"1,042", 1042}, {" 6000 ", 6000}, {"", 5000}, {" ", 5000},
        {"100000", 0},  {"1", 0},         {"abc", 0}, {"4294977296", 0}, {"1,2,3", 0}, {"12.345", 0},
        {"-5", 0},      {"--1", 0},       {"1e5", 0}, {"99999999999", 0}, {"0x10", 0}, {"12abc", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        store(Stock(kOnPaychecksOnly, 5000, 4, 0));
        const std::size_t shown = platform::ShownAlerts().size();
        const bool changed = c.high != 0 && c.high != 5000;
        user.waitDialog(kCheckStockWarningDialog).type(c.typed).clickItem(1);
        if (changed) user.alertButton(1);  // the settings written, told
        if (c.high == 0)
            user.alertButton(1)
                .expectDialog(kCheckStockWarningDialog)
                .expectItemText(6, c.typed)
                .key("delete")
                .clickItem(1);
        V8MISCUTILS_CHECKCHECKSTOCK();
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(testsupport::AlertTextsSince(shown),
                  c.high == 0 ? std::vector<std::string>{kRefused}
                  : changed   ? std::vector<std::string>{told()}
                              : std::vector<std::string>{});
        ASSERT_TRUE(stored().has_value());
        EXPECT_EQ(stored()->highNumber, c.high == 0 ? 5000 : c.high);
        EXPECT_EQ(stored()->flags, kOnPaychecksOnly);
        EXPECT_EQ(stored()->warnWeeks, 4);
    }
}

// Ordering: the number of checks ordered is asked (500 to start with); a
// number outside 1 to 10000 is named and asked again, an empty answer brings
// the warning back; an accepted order extends the high number.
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
        .alertButton(1)
        .expectDialog(kChecksOrderedDialog)
        .key("delete")
        .clickItem(1)
        .waitDialog(kCheckStockWarningDialog)
        .clickItem(2)
        .alertButton(1)
        .waitDialog(kChecksOrderedDialog)
        .key("return")
        .alertButton(1);  // the settings written, told
    V8MISCUTILS_CHECKCHECKSTOCK();
    EXPECT_TRUE(user.finished());
    ASSERT_TRUE(stored().has_value());
    EXPECT_EQ(stored()->highNumber, 5500);
}

// The number of checks ordered: a whole number from 1 to 10000, or nothing
// (none ordered). Any other text is named and stays selected in the dialog.
TEST_F(CheckStock, TheNumberOfChecksOrdered) {
    const std::string kRefused = "The number of checks ordered must be a whole number from 1 to 10000.";
    const struct {
        const char* typed;
        LongInt n;  // -1: refused, then 7 typed
    } cases[] = {
        {"1", 1},       {"10000", 10000}, {"1,000", 1000},    {"", 0},        {" ", 0},
        {"0", -1},      {"10001", -1},    {"-5", -1},         {"12x", -1},    {"1,2,3", -1},
        {"12.345", -1}, {"--1", -1},      {"1e5", -1},        {"99999999999", -1}, {"0x10", -1},
        {"12abc", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::size_t shown = platform::ShownAlerts().size();
        user.waitDialog(kChecksOrderedDialog);
        if (*c.typed)
            user.type(c.typed);
        else
            user.key("delete");
        user.clickItem(1);
        if (c.n < 0)
            user.alertButton(1).expectDialog(kChecksOrderedDialog).expectItemText(3, c.typed).type("7").clickItem(1);
        EXPECT_EQ(V8MISCUTILS_GETNUMCHECKSORDERED(), c.n < 0 ? 7 : c.n);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(testsupport::AlertTextsSince(shown),
                  c.n < 0 ? std::vector<std::string>{kRefused} : std::vector<std::string>{});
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
    user.waitDialog(kCheckStockWarningDialog).type("6000").clickItem(1).alertButton(1);
    MAINMENUS_HANDLEFILE(kQuitItem);
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(GLOBALVARIABLES_DONEFLAG);
    EXPECT_EQ(stored()->highNumber, 6000);
}

// A new high number typed in the warning is told written into the company
// file, or why it was not (a full disk);
// at the quit in a note, before another company opens only when it failed
// (written, the log says it).
TEST_F(CheckStock, TheWarningsNewHighNumberIsToldWrittenOrWhyNot) {
    enum class Fault { None, DiskFull };
    const struct Case {
        const char* what;
        bool quit;  // else the warning before another company opens
        Fault fault;
        const char* why;  // "" written
    } cases[] = {
        {"quit", true, Fault::None, ""},
        {"quit, disk full", true, Fault::DiskFull, ": the disk is full (error "},
        {"opening", false, Fault::None, ""},
        {"opening, disk full", false, Fault::DiskFull, ": the disk is full (error "},
    };
    writeEmployees(Many(10, kPayWeekly));
    GLOBALVARIABLES_CHECKNUMBER = 4961;
    const std::string notWritten = "No check stock setup was written: \"" + std::string(kCompanyFile) +
                                   "\" in the folder \"" + platform::PathOfDirID(company_) +
                                   "\" could not be written";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(Stock(kOnPaychecksOnly, 5000));
        const std::size_t shown = platform::ShownAlerts().size();
        user.waitDialog(kCheckStockWarningDialog).type("6000").then([&c] {
            if (c.fault == Fault::DiskFull) platform::test::FillDiskAtNthWrite(1);
        });
        user.clickItem(1);
        if (c.quit || c.fault != Fault::None) user.alertButton(1);
        if (c.quit)
            MAINMENUS_HANDLEFILE(kQuitItem);
        else
            V8MISCUTILS_CHECKCHECKSTOCK(false);
        platform::test::FailNthWrite(0);
        EXPECT_TRUE(user.finished());
        const std::vector<std::string> alerts = testsupport::AlertTextsSince(shown);
        if (!c.quit && c.fault == Fault::None) {
            EXPECT_TRUE(alerts.empty()) << ::testing::PrintToString(alerts);
        } else {
            ASSERT_EQ(alerts.size(), 1u) << ::testing::PrintToString(alerts);
            if (c.fault == Fault::None) {
                EXPECT_EQ(alerts[0], told());
            } else {
                EXPECT_EQ(alerts[0].rfind(notWritten + c.why, 0), 0u) << alerts[0];
            }
        }
        ASSERT_TRUE(stored().has_value());
        EXPECT_EQ(stored()->highNumber, c.fault == Fault::None ? 6000 : 5000);
    }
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
        .clickItem(1)
        .alertButton(1);
    CheckStockSetup();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(testsupport::LastAlertText(), told());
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
        .key("return")
        .alertButton(1);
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
        .alertButton(2)
        .alertButton(1);
    CheckStockSetup();
    EXPECT_TRUE(user.finished());
    const std::vector<platform::ShownAlert>& alerts = platform::ShownAlerts();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2].texts.back(), told());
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
    ASSERT_EQ(alerts.size(), 4u);
    EXPECT_EQ(alerts[3].alertID, 1045);
    EXPECT_EQ(alerts[3].texts.back(), "Please enter a high check number!");
    EXPECT_EQ(stored()->highNumber, 4500) << "Cancel changes nothing";

    // With tracking off nothing is asked and the numbers are kept.
    user.waitDialog(kCheckStockSetupDialog).clickItem(12).clickItem(1).alertButton(1);
    CheckStockSetup();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(stored()->flags, 2);
    EXPECT_EQ(stored()->highNumber, 4500);
}

// The set-up's numbers, each typed over its item: other checks a week (0 to
// 9999), the high check number (1 to 99999999) and the warning level (0 to
// 99 weeks); an empty count is 0. A refused text is named, stays in its item
// and nothing is written. Items hidden at OK are not in use: a text there
// that does not read keeps the stored value.
TEST_F(CheckStock, SetUpReadsItsNumbersStrictly) {
    const std::string kExtras = "The number of other checks written per week must be a whole number from 0 to 9999.";
    const std::string kHigh = "The high check number must be a whole number from 1 to 99999999.";
    const std::string kWeeks = "The warning level in weeks must be a whole number from 0 to 99.";
    const std::string kNoHigh = "Please enter a high check number!";
    struct Case {
        DialogItemIndex item;
        const char* typed;
        const std::string* refusal;  // nullptr: taken
        LongInt value;
    };
    std::vector<Case> cases = {
        {7, "12", nullptr, 12},     {7, "", nullptr, 0},         {7, " ", nullptr, 0},
        {9, "5,100", nullptr, 5100}, {9, "99999999", nullptr, 99999999}, {9, " ", &kNoHigh, 0},
        {11, "52", nullptr, 52},    {11, "", nullptr, 0},        {9, "100000000", &kHigh, 0},
        {9, "0", &kHigh, 0},        {7, "10000", &kExtras, 0},   {11, "100", &kWeeks, 0},
    };
    for (const char* bad : {"1,2,3", "12.345", "-5", "--1", "1e5", "99999999999", "0x10", "12abc"}) {
        cases.push_back({7, bad, &kExtras, 0});
        cases.push_back({9, bad, &kHigh, 0});
        cases.push_back({11, bad, &kWeeks, 0});
    }
    GLOBALVARIABLES_CHECKNUMBER = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " \"" + c.typed + "\"");
        const CheckStockRec before = Stock(kOn, 5000, 4, 6);
        store(before);
        const std::size_t shown = platform::ShownAlerts().size();
        const DialogItemIndex item = c.item;
        user.waitDialog(kCheckStockSetupDialog).then([item] {
            SelectDialogItemText(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), item, 0, 32767);
        });
        if (*c.typed)
            user.type(c.typed);
        else
            user.key("delete");
        user.clickItem(1);
        if (c.refusal)
            user.alertButton(1).expectDialog(kCheckStockSetupDialog).expectItemText(c.item, c.typed).key("escape");
        else
            user.alertButton(1);
        CheckStockSetup();
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(testsupport::AlertTextsSince(shown), std::vector<std::string>{c.refusal ? *c.refusal : told()});
        ASSERT_TRUE(stored().has_value());
        CheckStockRec after = before;
        if (!c.refusal) (c.item == 7 ? after.extraChecks : c.item == 9 ? after.highNumber : after.warnWeeks) = c.value;
        EXPECT_EQ(stored()->extraChecks, after.extraChecks);
        EXPECT_EQ(stored()->highNumber, after.highNumber);
        EXPECT_EQ(stored()->warnWeeks, after.warnWeeks);
    }

    // Hidden at OK: a number that reads is taken, other text keeps what was stored.
    store(Stock(kOn, 5000, 4, 6));
    user.waitDialog(kCheckStockSetupDialog)
        .then([] { SelectDialogItemText(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), 11, 0, 32767); })
        .type("12abc")
        .then([] { SelectDialogItemText(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), 7, 0, 32767); })
        .type("9")
        .clickItem(12)
        .clickItem(1)
        .alertButton(1);
    CheckStockSetup();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(stored()->flags, 0);
    EXPECT_EQ(stored()->warnWeeks, 4);
    EXPECT_EQ(stored()->extraChecks, 9);
}

}  // namespace

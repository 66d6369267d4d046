// The warning at pay entry when the hours typed on a line paid under a kind's
// income source exceed that kind's accrued balance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/HoursCalculators.h"
#include "company/DiskUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "tests/company/EmployeeFixture.h"

namespace {

using namespace employeetest;

constexpr char kEmployee[] = "Cruz, Rosa";
constexpr SmallInt kVacationIncome = 1;
constexpr SmallInt kSickIncome = 2;
constexpr SmallInt kHolidayIncome = 3;

class SpecialHoursCheck : public EmployeeFixture {
protected:
    void SetUp() override {
        EmployeeFixture::SetUp();
        WriteEmployee(kEmployee, Employee("Rosa Cruz", 20.0, kPayBiweekly, true), {});
        TheDefaults().fileNames[kFileEmployee] = PStr<33>(kEmployee);
        store(kHoursVacation, kVacationIncome, 1600);
        store(kHoursSick, kSickIncome, -200);
        // Lines: regular pay, vacation, sick, holiday.
        YTDRecInMemHndl* link = &GLOBALVARIABLES_FIRSTYTD;
        for (auto [kind, item] : {std::pair<SmallInt, SmallInt>{ytdGeneral, ytdCodeRegular},
                                  {ytdIncome, kVacationIncome},
                                  {ytdIncome, kSickIncome},
                                  {ytdIncome, kHolidayIncome}}) {
            auto h = TypedHandle<YTDRecinMem>(NewHandleClear(sizeof(YTDRecinMem)));
            (**h).rec.kind = kind;
            (**h).rec.item = item;
            *link = h;
            link = &(**h).next;
        }
    }
    void TearDown() override {
        DISKUTILS_DISPOSYTDS();
        GLOBALVARIABLES_G_CUSTOMERVARIANTON = false;
        EmployeeFixture::TearDown();
    }

    void store(SmallInt slot, SmallInt source, LongInt balance) {
        CalcHoursRec r{};
        HOURSCALCULATORS_BLANKHOURSREC(r);
        r.incomeSource = source;
        r.balance = balance;
        PutRes(kEmployee, kHoursRulesResType, ResID(127 + slot), r, "CalcHoursHndl");
    }
    static YTDRecInMemHndl line(int n) {
        YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD;
        while (h && n-- > 0) h = (**h).next;
        return h;
    }

    // Checks typed on a line, answering the alerts with the buttons given;
    // the text that comes back and the alerts shown.
    struct Outcome {
        std::string text;
        std::vector<platform::ShownAlert> alerts;
    };
    static Outcome check(int lineNo, const std::string& typed, std::vector<DialogItemIndex> buttons = {}) {
        platform::ScriptedUser& user = platform::ScriptedUser::Get();
        user.clear();
        for (DialogItemIndex b : buttons) user.alertButton(b);
        const std::size_t before = platform::ShownAlerts().size();
        Str255 text(typed);
        HOURSCALCULATORS_CHECKTHESPECIALHOURS(line(lineNo), text);
        EXPECT_TRUE(user.finished());
        const auto& shown = platform::ShownAlerts();
        return {text.utf8(), std::vector<platform::ShownAlert>(shown.begin() + long(before), shown.end())};
    }
};

TEST_F(SpecialHoursCheck, HoursBeyondTheBalanceAsk) {
    struct Case {
        const char* what;
        DialogItemIndex button;
        const char* result;
    };
    const Case cases[] = {
        {"drop the entry", kSpecialHoursDropButton, kDropHoursText},
        {"keep it as typed", kSpecialHoursKeepButton, "24"},
        {"three decimals are compared too", kSpecialHoursKeepButton, "24.125"},
        {"take the available hours", kSpecialHoursTakeAvailableButton, "16.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string typed = std::string(c.result).find('.') != std::string::npos &&
                                          c.button == kSpecialHoursKeepButton ? c.result : "24";
        const Outcome o = check(1, typed, {c.button});
        EXPECT_EQ(o.text, c.result);
        ASSERT_EQ(o.alerts.size(), 1u);
        const platform::ShownAlert& a = o.alerts[0];
        EXPECT_EQ(a.alertID, kSpecialHoursAlert);
        EXPECT_EQ(a.kind, kAlertNoteAlert);
        ASSERT_EQ(a.buttons.size(), 3u);
        ASSERT_FALSE(a.texts.empty());
        for (const char* part : {kEmployee, "24", "Vacation", "16.00"})
            EXPECT_NE(a.texts[0].find(part), std::string::npos) << part << " in " << a.texts[0];
    }
}

TEST_F(SpecialHoursCheck, WhatPassesWithoutAQuestion) {
    struct Case {
        const char* what;
        int line;
        const char* typed;
    };
    const Case cases[] = {
        {"the balance exactly", 1, "16"},
        {"a third decimal is not compared", 1, "16.009"},
        {"a line of no kind", 0, "999"},
        {"a kind without an income source", 3, "999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = check(c.line, c.typed);
        EXPECT_EQ(o.text, c.typed);
        EXPECT_TRUE(o.alerts.empty());
    }
}

TEST_F(SpecialHoursCheck, ANegativeBalanceAsksForAnyEntry) {
    // Even 0 hours (and a text that is no number, which reads as 0) are more
    // than a balance below zero.
    for (const char* typed : {"0", "abc"}) {
        SCOPED_TRACE(typed);
        const Outcome o = check(2, typed, {kSpecialHoursKeepButton});
        EXPECT_EQ(o.text, typed);
        ASSERT_EQ(o.alerts.size(), 1u);
        EXPECT_NE(o.alerts[0].texts[0].find("-2.00"), std::string::npos) << o.alerts[0].texts[0];
        EXPECT_NE(o.alerts[0].texts[0].find("Sick"), std::string::npos);
    }
    // Taking the available hours of a balance below zero takes none: never
    // hours below zero on the line.
    const Outcome o = check(2, "8", {kSpecialHoursTakeAvailableButton});
    EXPECT_EQ(o.text, "0.00");
}

TEST_F(SpecialHoursCheck, SecondSourcesOfTheCustomerVariant) {
    // The Holiday income is Sick's second source (slot 6); the Vacation
    // income is also Other's second source (slot 8).
    store(kHoursSick + kAccruedHoursKinds, kHolidayIncome, 0);
    store(kHoursOther + kAccruedHoursKinds, kVacationIncome, 0);
    store(kHoursOther, -1, 100);

    // Without the variant, the second sources are not looked at.
    EXPECT_TRUE(check(3, "5").alerts.empty());

    GLOBALVARIABLES_G_CUSTOMERVARIANTON = true;
    Outcome o = check(3, "5", {kSpecialHoursTakeAvailableButton});
    ASSERT_EQ(o.alerts.size(), 1u);
    EXPECT_NE(o.alerts[0].texts[0].find("Sick (second source)"), std::string::npos) << o.alerts[0].texts[0];
    EXPECT_NE(o.alerts[0].texts[0].find("-2.00"), std::string::npos);
    EXPECT_EQ(o.text, "0.00");

    // A line that serves two slots is looked at for each, with the hours as typed.
    o = check(1, "20", {kSpecialHoursKeepButton, kSpecialHoursTakeAvailableButton});
    ASSERT_EQ(o.alerts.size(), 2u);
    EXPECT_NE(o.alerts[0].texts[0].find("Vacation"), std::string::npos);
    EXPECT_NE(o.alerts[1].texts[0].find("Other (second source)"), std::string::npos);
    EXPECT_NE(o.alerts[1].texts[0].find("1.00"), std::string::npos);
    EXPECT_EQ(o.text, "1.00");
}

}  // namespace

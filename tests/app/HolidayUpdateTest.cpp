// The holiday settings take the holiday days of the 2026 tax-table file once a
// year: "Update Now" copies them and the year, "Don't Update" only the year,
// "Update Later" nothing (the offer comes back); settings of the file's year
// or later, or no tax-table file, bring no offer. Older, shorter settings are
// brought up to the current layout with the year 2005.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/NewPrefs.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "taxtables/engine/RBTaxFile.h"
#include "taxtables/engine/RBTypes.h"
#include "tests/support/ScratchHome.h"
#include "tests/taxtables/TaxFile2026.h"
#include "tests/support/Packed.h"

namespace {

const char* const kExplanation =
    "Official US Federal holidays are used to automatically calculate holiday hours.  You may modify dates in the "
    "Holidays Preferences window, or automatically set this year's dates by clicking Update Now.";

class HolidayUpdate : public taxtest::TaxFile2026 {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    RBHolidayDatesRec engine_{};

    void SetUp() override {
        taxtest::TaxFile2026::SetUp();
        Handle h = NewHandleClear(sizeof(RBHolidayDatesRec));
        ASSERT_TRUE(RBReturnHolidayDates(h));
        engine_ = **TypedHandle<RBHolidayDatesRec>(h);
        DisposeHandle(h);
        ASSERT_EQ(RBReturnRivodadiYear(), 2026);
    }

    // Settings of an earlier year with every holiday on its own day, one switched off.
    static AutoHolidayRec Settings(LongInt year) {
        AutoHolidayRec s{};
        for (int k = 0; k < 15; ++k) s.holidayDays[k] = SmallInt(k + 1);
        s.holidayDays[3] = -16;  // switched off
        s.extraHours[0] = 800;
        s.year = year;
        return s;
    }

    std::size_t AlertCount() const { return platform::ShownAlerts().size(); }
};

TEST_F(HolidayUpdate, TheNewYearsDaysAreOfferedOnceAndTakenByTheAnswer) {
    ASSERT_GT(engine_.dates[3], 0) << "the file's day for the switched-off holiday";
    struct Case {
        const char* what;
        DialogItemIndex button;
        bool daysTaken;
        bool yearTaken;
    };
    const Case cases[] = {
        {"Update Now", 1, true, true},
        {"Update Later", 2, false, false},
        {"Don't Update", 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AutoHolidayRec before = Settings(2025);
        NEWPREFS_AUTOHOLIDAYS = before;
        user.alertButton(c.button);
        NEWPREFS_CHECKUPDATEDHOLIDAYPREFS();
        ASSERT_TRUE(user.finished());
        const platform::ShownAlert* alert = user.lastAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->kind, kAlertCautionAlert);
        EXPECT_EQ(alert->texts, (std::vector<std::string>{"New holiday dates are available!", kExplanation}));
        EXPECT_EQ(alert->buttons, (std::vector<std::string>{"Update Now", "Update Later", "Don't Update"}));

        const AutoHolidayRec& after = NEWPREFS_AUTOHOLIDAYS;
        for (int k = 0; k < 15; ++k)
            EXPECT_EQ(after.holidayDays[k], c.daysTaken ? engine_.dates[k] : before.holidayDays[k]) << "entry " << k;
        EXPECT_EQ(Packed(after.year), c.yearTaken ? 2026 : 2025);
        EXPECT_EQ(Packed(after.extraHours[0]), 800) << "the rest of the settings stays";

        // The next start: the offer comes back only after "Update Later".
        const std::size_t shown = AlertCount();
        if (!c.yearTaken) user.alertButton(2);
        NEWPREFS_CHECKUPDATEDHOLIDAYPREFS();
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(AlertCount(), shown + (c.yearTaken ? 0 : 1));
    }
}

TEST_F(HolidayUpdate, NoOfferForTheSameOrALaterYearOrWithoutATaxTableFile) {
    const std::size_t shown = AlertCount();
    for (LongInt year : {2026, 2027}) {
        NEWPREFS_AUTOHOLIDAYS = Settings(year);
        NEWPREFS_CHECKUPDATEDHOLIDAYPREFS();
        EXPECT_EQ(AlertCount(), shown);
        EXPECT_EQ(NEWPREFS_AUTOHOLIDAYS.holidayDays[3], -16);
    }
    RBResetEngine();
    ASSERT_EQ(RBReturnRivodadiYear(), -1);
    NEWPREFS_AUTOHOLIDAYS = Settings(2005);
    NEWPREFS_CHECKUPDATEDHOLIDAYPREFS();
    EXPECT_EQ(AlertCount(), shown);
    EXPECT_EQ(Packed(NEWPREFS_AUTOHOLIDAYS.year), 2005);
}

class HolidayConversion : public ScratchHome {};

TEST_F(HolidayConversion, OlderSettingsAreBroughtUpToTheCurrentLayout) {
    // An older 'Hldz' 129 of 334 bytes, stored big-endian: days 1 to 15.
    std::vector<uint8_t> stored(334, 0);
    for (int k = 0; k < 15; ++k) stored[std::size_t(2 * k + 1)] = uint8_t(k + 1);
    stored[290 + 3] = 0x20;  // hours of the first additional date: 32
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, fsRtDirID, "Pay Defaults", &spec);
    FSpCreateResFile(&spec, FourCC("DivA"), FourCC("PrDf"), 0);
    SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle old = NewHandle(Size(stored.size()));
    std::memcpy(*old, stored.data(), stored.size());
    AddResource(old, FourCC("Hldz"), 129, "");
    WriteResource(old);
    ReleaseResource(old);

    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(FourCC("Hldz"), 129, "AutoHolidayHndl");
    ASSERT_NE(h, nullptr);
    NEWPREFS_CONVERTTONEWHOLIDAYPREFS(h);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), Size(338));
    EXPECT_EQ(HomeResFile(h), -1) << "no longer the file's resource";
    const AutoHolidayRec& rec = **TypedHandle<AutoHolidayRec>(h);
    for (int k = 0; k < 15; ++k) EXPECT_EQ(rec.holidayDays[k], k + 1);
    EXPECT_EQ(Packed(rec.extraHours[0]), 32);
    EXPECT_EQ(Packed(rec.year), 2005);
    DisposeHandle(h);
    CloseResFile(ref);

    // The file holds the record of the current layout, in stored form.
    ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(Count1Resources(FourCC("Hldz")), 1);
    Handle back = Get1Resource(FourCC("Hldz"), 129);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(GetHandleSize(back), Size(338));
    const auto* b = reinterpret_cast<const uint8_t*>(*back);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 30), std::vector<uint8_t>(stored.begin(), stored.begin() + 30));
    EXPECT_EQ(std::vector<uint8_t>(b + 334, b + 338), (std::vector<uint8_t>{0x00, 0x00, 0x07, 0xD5}));
    CloseResFile(ref);
}

}  // namespace

// The built-in holiday settings come from the program's holiday list of the
// current year; a year the program has no list for gives no holiday days.
#include <gtest/gtest.h>

#include "app/MainLoops.h"
#include "app/NewPrefs.h"
#include "app/NewPrefsStorage.h"
#include "platform/Dates.h"
#include "platform/Resources.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"

namespace {

class HolidayList : public ScratchHome {};

TEST_F(HolidayList, AYearWithoutAListGivesNoHolidayDays) {
    struct Case {
        int year;
        SmallInt firstDay;  // the day of the month of the first holiday, 0 for none
    };
    ASSERT_GT(platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE), 0);
    for (const Case c : {Case{2026, 1}, Case{2023, 0}, Case{2040, 0}}) {
        SCOPED_TRACE(c.year);
        platform::SetClockForTesting(platform::MacSeconds(c.year, 6, 1, 9, 0, 0));
        MAINLOOPS_LOADHOLIDAYS();
        EXPECT_EQ(NEWPREFS_AUTOHOLIDAYS.holidayDays[0], c.firstDay);
        if (c.firstDay == 0) {
            for (int k = 0; k < 15; ++k) EXPECT_EQ(NEWPREFS_AUTOHOLIDAYS.holidayDays[k], 0) << k;
        }
        for (int k = 0; k < 10; ++k) EXPECT_EQ(Packed(NEWPREFS_AUTOHOLIDAYS.extraHours[k]), kDefaultExtraHolidayHours);
        EXPECT_EQ(Packed(NEWPREFS_AUTOHOLIDAYS.year), kHolidayBaseYear);
    }
}

}  // namespace

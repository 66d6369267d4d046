// Punch files: loading into the punch list, saving it back in order of time
// in, the hours of clock times, and what a failed write or read leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/Platform.h"
#include "storage/PayrollVariables.h"
#include "tests/support/Packed.h"
#include "tests/timecards/TimeCardFixture.h"
#include "timecards/TimeCard.h"

namespace {

using namespace timecardtest;

class PunchFile : public TimeCardHome {
protected:
    void SetUp() override {
        TimeCardHome::SetUp();
        TIMECARD_TCCURFILE = Str255(std::string(kEmployee) + ".Logs");
    }
    static std::vector<P7TCRec> listed() {
        std::vector<P7TCRec> out;
        for (P7TCHndl e = TIMECARD_FIRSTENTRY; e; e = (**e).next) out.push_back((**e).rec);
        return out;
    }
    // Sets the n-th entry (from 0) of the list.
    static void setEntry(int n, const P7TCRec& rec) {
        P7TCHndl e = TIMECARD_FIRSTENTRY;
        while (n-- > 0) e = (**e).next;
        (**e).rec = rec;
    }
};

TEST_F(PunchFile, NoFileOpensWithFourteenBlanksAndSavesEmpty) {
    ASSERT_TRUE(TIMECARD_DLCURRENTTCRECS());
    const auto rows = listed();
    ASSERT_EQ(rows.size(), 14u);
    for (const P7TCRec& r : rows) EXPECT_EQ(Packed(r.timeIn), 0u);
    ASSERT_TRUE(TIMECARD_SAVETCRECORDS());
    EXPECT_TRUE(exists(std::string("Employees/") + kEmployee + ".Logs"));
    EXPECT_EQ(punchBytes(), "");
}

// The hours are those of the times stored: a time out on the next day counts
// the whole night, and a time out stored before its time in (which the window
// never writes) is moved to the next day rather than read as another hour.
TEST_F(PunchFile, ClockTimesGiveTheirHours) {
    // In and out as the window stores them; the minute fields in hundredths.
    struct Case {
        const char* what;
        LongWord in, out;
        SmallInt inPart, outPart;
        SmallInt hours, hundredths;
        LongWord storedOut;
    };
    const Case cases[] = {
        {"10 PM to 6 AM", At(2026, 12, 7, 22), At(2026, 12, 8, 6), 0, 0, 8, 0, At(2026, 12, 8, 6)},
        {"9:30 to 9:15 the next day", At(2026, 12, 7, 9, 30), At(2026, 12, 8, 9, 15), 50, 25, 23, 75,
         At(2026, 12, 8, 9, 15)},
        {"11:30 PM to 11:15 AM", At(2026, 12, 7, 23, 30), At(2026, 12, 8, 11, 15), 50, 25, 11, 75,
         At(2026, 12, 8, 11, 15)},
        {"8:10 to 17:00", At(2026, 12, 7, 8, 10), At(2026, 12, 7, 17), 17, 0, 8, 83, At(2026, 12, 7, 17)},
        {"9 AM to 8 AM the next day", At(2026, 12, 7, 9), At(2026, 12, 8, 8), 0, 0, 23, 0, At(2026, 12, 8, 8)},
        {"8 AM to 8 AM the next day", At(2026, 12, 7, 8), At(2026, 12, 8, 8), 0, 0, 24, 0, At(2026, 12, 8, 8)},
        {"9 AM to 9 AM", At(2026, 12, 7, 9), At(2026, 12, 7, 9), 0, 0, 0, 0, At(2026, 12, 7, 9)},
        {"10 PM to 6 AM stored on the same day", At(2026, 12, 7, 22), At(2026, 12, 7, 6), 0, 0, 8, 0,
         At(2026, 12, 8, 6)},
        {"9 AM to 8 AM stored on the same day", At(2026, 12, 7, 9), At(2026, 12, 7, 8), 0, 0, 23, 0,
         At(2026, 12, 8, 8)},
        // Decimal minutes that round to one clock minute: 9.84 to 9.83 is the next day's.
        {"9.84 to 9.83", At(2026, 12, 7, 9, 50), At(2026, 12, 7, 9, 50), 84, 83, 23, 99, At(2026, 12, 8, 9, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        P7TCRec r{};
        r.timeIn = c.in;
        r.timeOut = c.out;
        r.inPart = c.inPart;
        r.outPart = c.outPart;
        timecard::RefigureOne(r);
        EXPECT_EQ(r.hours, c.hours);
        EXPECT_EQ(r.hundredths, c.hundredths);
        EXPECT_EQ(r.timeOut, c.storedOut);
        EXPECT_EQ(r.timeIn, c.in);
    }
}

TEST_F(PunchFile, SaveWritesPunchesByTimeInKeepingEqualOnesInListOrder) {
    ASSERT_TRUE(TIMECARD_DLCURRENTTCRECS());
    P7TCRec late = Punch(At(2026, 12, 9, 8), 0, 0, 4);
    P7TCRec first = Punch(At(2026, 12, 7, 8), 0, 0, 1);
    P7TCRec second = Punch(At(2026, 12, 7, 8), 0, 0, 2);
    P7TCRec hoursOnly{};
    hoursOnly.timeIn = At(2026, 12, 8);
    hoursOnly.code = kPunchOvertime;
    hoursOnly.hours = 3;
    hoursOnly.hundredths = 50;
    late.timeOut = At(2026, 12, 9, 16, 30);
    late.outPart = 50;
    setEntry(0, late);
    setEntry(2, first);
    setEntry(3, hoursOnly);
    setEntry(5, second);
    ASSERT_TRUE(TIMECARD_SAVETCRECORDS());
    const std::string bytes = punchBytes();
    const std::vector<P7TCRec> saved = timecard::ParsePunchBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(Packed(saved[0].code), 1);
    EXPECT_EQ(Packed(saved[1].code), 2);
    EXPECT_EQ(Packed(saved[2].code), kPunchOvertime);
    EXPECT_EQ(Packed(saved[2].hours), 3);  // typed hours kept
    EXPECT_EQ(Packed(saved[2].hundredths), 50);
    EXPECT_EQ(Packed(saved[3].code), 4);
    EXPECT_EQ(Packed(saved[3].hours), 8);  // recomputed from the clock times
    EXPECT_EQ(Packed(saved[3].hundredths), 50);
    // Loading again gives them in file order, then 13 blanks.
    TIMECARD_BAGHANDLES();
    ASSERT_TRUE(TIMECARD_DLCURRENTTCRECS());
    const auto rows = listed();
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_EQ(Packed(rows[3].timeIn), At(2026, 12, 9, 8));
    EXPECT_EQ(Packed(rows[4].timeIn), 0u);
}

TEST_F(PunchFile, AFailedWriteLeavesTheOldFileAndSaysSo) {
    writePunches({Punch(At(2026, 12, 7, 8), 8)});
    const std::string before = punchBytes();
    ASSERT_TRUE(TIMECARD_DLCURRENTTCRECS());
    setEntry(1, Punch(At(2026, 12, 8, 8), 4));
    user.alertButton(1);
    platform::test::FailNthWrite(1);
    EXPECT_FALSE(TIMECARD_SAVETCRECORDS());
    platform::test::FailNthWrite(0);
    EXPECT_EQ(punchBytes(), before);
    EXPECT_NE(lastAlertText().find("couldn't save the file because of error #"), std::string::npos) << lastAlertText();
    // The list keeps the change: saving again writes it.
    ASSERT_TRUE(TIMECARD_SAVETCRECORDS());
    EXPECT_EQ(punchBytes().size(), 48u);
}

TEST_F(PunchFile, AnUnreadableFileRefusesEditing) {
    ASSERT_EQ(::mkfifo((home() + "/Employees/" + kEmployee + ".Logs").c_str(), 0600), 0);
    user.alertButton(1);
    EXPECT_FALSE(TIMECARD_DLCURRENTTCRECS());
    EXPECT_EQ(TIMECARD_FIRSTENTRY, nullptr);
    EXPECT_NE(lastAlertText().find("cannot be read"), std::string::npos) << lastAlertText();
}

TEST_F(PunchFile, AShortLastRecordIsDamage) {
    writeFile(std::string("Employees/") + kEmployee + ".Logs", Image({Punch(At(2026, 12, 7, 8), 8)}) + "abc");
    std::vector<P7TCRec> punches;
    EXPECT_EQ(timecard::ReadPunches(Str255(kEmployee), punches), kShortRecordErr);
}

}  // namespace

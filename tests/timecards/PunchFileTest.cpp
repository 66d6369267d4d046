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

namespace {

// A punch file that cannot be taken as it stands is refused whole, naming
// the punch and why, wherever it is read: no punch of it is given, the
// time-card window does not show it (a save would make it the file) and the
// file is left as it was. Punches whose hours are their times' stand, also
// when made from clock seconds that round their minutes the other way.
TEST_F(PunchFile, ADamagedPunchFileIsRefusedWholeNamingThePunch) {
    const P7TCRec good = Punch(At(2026, 12, 7, 8), 8);
    P7TCRec contradicted = Punch(At(2026, 12, 8, 8), 9);
    contradicted.hours = 32767;
    contradicted.hundredths = 99;
    P7TCRec negative = Punch(At(2026, 12, 8, 17), 0);
    negative.timeOut = At(2026, 12, 8, 8);
    negative.hours = -9;
    P7TCRec past{};  // hours only
    past.timeIn = At(2026, 12, 9);
    past.code = kPunchRegular;
    past.hours = 8784;
    past.hundredths = 1;
    P7TCRec badHundredths = good;
    badHundredths.hundredths = 150;
    const std::string twoGood = Image({good, Punch(At(2026, 12, 8, 8), 8)});
    const struct {
        const char* what;
        std::string bytes;
        OSErr err;
        std::string why;
    } cases[] = {
        {"hours its times do not make", Image({good, contradicted}), kDamagedPunchErr,
         "punch 2 (12/08/26, 8:00 AM to 5:00 PM): it carries 32,767.99 hours, but its times make 9.00"},
        {"negative hours", Image({negative}), kDamagedPunchErr,
         "punch 1 (12/08/26, 5:00 PM to 8:00 AM): it carries negative hours (-9.00)"},
        {"more hours than a check holds", Image({good, past}), kDamagedPunchErr,
         "punch 2 (12/09/26): it carries hours of 8,784.01, the most is 8,784.00"},
        {"hundredths past 99", Image({badHundredths}), kDamagedPunchErr,
         "punch 1 (12/07/26, 8:00 AM to 4:00 PM): its hundredths of an hour are 150, not 0 to 99"},
        {"zeroed at its own length", std::string(twoGood.size(), '\0'), kDamagedPunchErr,
         "punch 1: it has no time in"},
        {"cut inside its last punch", twoGood.substr(0, twoGood.size() - 5), kShortRecordErr,
         "it ends inside punch 2 (19 bytes of 24)"},
        {"more punches than a file may hold", std::string(std::size_t(kMaxPunches + 1) * 24, '\x01'),
         kDamagedPunchErr, "it holds 32001 punches, more than the 32000 a time card file may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(std::string("Employees/") + kEmployee + ".Logs", c.bytes);
        std::vector<P7TCRec> punches{good};
        std::string why;
        EXPECT_EQ(timecard::ReadPunches(Str255(kEmployee), punches, &why), c.err);
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(punches.empty());

        user.clear();
        user.alertButton(1);
        EXPECT_FALSE(TIMECARD_DLCURRENTTCRECS());
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(TIMECARD_FIRSTENTRY, nullptr);
        EXPECT_EQ(lastAlertText(), std::string("The time card file \"") + kEmployee + ".Logs\" is damaged: " + c.why +
                                       "; so it cannot be changed here.");
        EXPECT_EQ(punchBytes(), c.bytes);
    }

    // As the window and a time clock's export store them: 8:10 to 8:20 is
    // 0.16 by the hundredths of its minutes and 0.17 by its seconds.
    P7TCRec window = Punch(At(2026, 12, 7, 8, 10), 0);
    window.timeOut = At(2026, 12, 7, 8, 20);
    window.inPart = 17;
    window.outPart = 33;
    P7TCRec clock = window;
    window.hundredths = 16;
    clock.hundredths = 17;
    P7TCRec hoursOnly = past;
    hoursOnly.hundredths = 0;
    writePunches({window, clock, hoursOnly});
    std::vector<P7TCRec> punches;
    EXPECT_EQ(timecard::ReadPunches(Str255(kEmployee), punches), noErr);
    EXPECT_EQ(punches.size(), 3u);
}

}  // namespace

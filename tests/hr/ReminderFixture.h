// A company "Acme" with its reminder folder and the means to write and read
// its reminder file, the clock on 15 June 2024 at noon.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "hr/Reminders.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"

namespace remindertest {

// Builds reminder records and keeps them in the company's file as fixed-size records laid end to
// end, so that tests can set up input and compare what the reminder code leaves there. At gives
// the times that Reminder puts into a record; WriteReminders and ReadReminders move such records
// to and from the folder whose id SetUp stores in events_, so both work only after SetUp.
inline LongWord At(int y, int m, int d, int h = 1, int mi = 1, int s = 1) {
    return LongWord(platform::MacSeconds(y, m, d, h, mi, s));
}

// The next date starts equal to the start, so a test of a later occurrence sets it itself. The
// title goes in as raw bytes, which lets a leading NUL mark a disabled reminder.
inline ReminderRec Reminder(const std::string& title, LongWord start, SmallInt kind, SmallInt first = 1,
                            SmallInt second = 15, SmallInt notice = 0) {
    ReminderRec r{};
    r.title = PStr<32>::fromBytes(title);
    r.start = start;
    r.next = start;
    r.kind = kind;
    r.firstDay = first;
    r.secondDay = second;
    r.notice = notice;
    return r;
}

class ReminderFixture : public ScratchHome {
protected:
    LongInt events_ = 0;
    void SetUp() override {
        ScratchHome::SetUp();
        platform::SetClockForTesting(At(2024, 6, 15, 12, 0, 0));
        ASSERT_EQ(DirCreate(0, fsRtDirID, "Zeruvu Events", &events_), noErr);
        GLOBALVARIABLES_ALTVREFS[19] = events_;
        GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
        TheDefaults().fileNames[kFileCompany] = PStr<33>("Acme");
    }
    void TearDown() override {
        REMINDERS_KILLREMINDERS();
        DisposeHandle(GLOBALVARIABLES_THEDEFAULTS);
        GLOBALVARIABLES_THEDEFAULTS = nullptr;
        ScratchHome::TearDown();
    }
    void WriteReminders(const std::vector<ReminderRec>& recs) {
        HCreate(0, events_, "Acme.e", FourCC("DivA"), FourCC("Evnt"));
        SmallInt ref = 0;
        ASSERT_EQ(HOpenDF(0, events_, "Acme.e", fsRdWrPerm, &ref), noErr);
        for (const ReminderRec& r : recs) {
            // The count is passed by pointer, so it is set afresh for each record.
            LongInt count = kReminderSize;
            ASSERT_EQ(PAYROLLVARIABLES_ADJWRITE(ref, &count, &r, "ReminderRec"), noErr);
        }
        FSClose(ref);
    }
    std::string FileBytes() const { return readFile("Zeruvu Events/Acme.e"); }
    std::vector<ReminderRec> ReadReminders() {
        std::vector<ReminderRec> out;
        SmallInt ref = 0;
        // A file that can't be opened reads as no reminders.
        if (HOpenDF(0, events_, "Acme.e", fsRdPerm, &ref) != noErr) return out;
        for (;;) {
            ReminderRec r{};
            LongInt count = kReminderSize;
            // A short read ends the loop, so a cut record is dropped: 304 bytes at 132 a record
            // give two.
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &r, "ReminderRec") != noErr || count != kReminderSize) break;
            out.push_back(r);
        }
        FSClose(ref);
        return out;
    }
};

}  // namespace remindertest

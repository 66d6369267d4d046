// A scratch home with an employee-files folder, the clock on Saturday
// 12 December 2026, and helpers that write and read punch files.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/NewPrefsStorage.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"
#include "timecards/TimeCard.h"

namespace timecardtest {

// Moment in Mac seconds, narrowed to the LongWord a punch stores; leaving out the time gives
// midnight.
inline LongWord At(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return LongWord(platform::MacSeconds(y, m, d, hh, mm, ss));
}

// A punch with clock times: in at the moment, out hours:hundredths later.
inline P7TCRec Punch(LongWord in, SmallInt hours, SmallInt hundredths = 0, LongInt code = kPunchRegular) {
    P7TCRec p{};
    p.timeIn = in;
    // Hundredths are of an hour, 36 seconds each, not minutes: 8 hours and 25 hundredths add 28800
    // + 900 seconds, so an in at 8:00 gives an out at 16:15.
    p.timeOut = in + LongWord(hours) * 3600 + LongWord(hundredths) * 36;
    p.code = code;
    p.job = kPunchJobFromWindow;
    p.hours = hours;
    p.hundredths = hundredths;
    return p;
}

class TimeCardHome : public ScratchHome {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    static constexpr const char* kEmployee = "Lopez, Maria";

    void SetUp() override {
        ScratchHome::SetUp();
        platform::SetClockForTesting(platform::MacSeconds(2026, 12, 12, 9, 0, 0));
        ::mkdir((home() + "/Employees").c_str(), 0700);
        // The folder has to exist before its ID is looked up; slot 1 is where the time-card code
        // finds the punch files.
        GLOBALVARIABLES_ALTVREFS[1] = platform::DirIDOfPath(home() + "/Employees");
    }
    void TearDown() override {
        user.clear();
        TIMECARD_BAGHANDLES();
        ScratchHome::TearDown();
    }
    // Takes the punches by value because the conversion to stored form rewrites them in place; the
    // caller's records stay as they were.
    static std::string Image(std::vector<P7TCRec> punches) {
        // With no punches the conversion is skipped and the image is empty, so writePunches({})
        // leaves a file of no bytes.
        if (!punches.empty())
            PayrollToStored(punches.data(), LongInt(sizeof(P7TCRec)), LongInt(punches.size()), Str255("P7TCRec"));
        return std::string(reinterpret_cast<const char*>(punches.data()), punches.size() * sizeof(P7TCRec));
    }
    void writePunches(const std::vector<P7TCRec>& punches, const char* employee = kEmployee) {
        writeFile(std::string("Employees/") + employee + ".Logs", Image(punches));
    }
    // The bytes are still in stored form and need parsing before their fields are compared.
    std::string punchBytes(const char* employee = kEmployee) const {
        return readFile(std::string("Employees/") + employee + ".Logs");
    }
    // Empty both when no alert was shown and when the last one had no text.
    std::string lastAlertText() const {
        const platform::ShownAlert* a = user.lastAlert();
        return a && !a->texts.empty() ? a->texts[0] : std::string();
    }
};

}  // namespace timecardtest

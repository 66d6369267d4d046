#include "storage/V11Logger.h"

#include <string>

#include "app/GlobalVariables.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {
constexpr Byte kTab = 0x09;
constexpr Byte kReturn = 0x0D;
}  // namespace

SmallInt V11LOGGER_PUTLINE(const Str255& text, SmallInt refNum, bool endOfLine) {
    LongInt count = LongInt(text.size());
    OSErr textErr = PAYROLLVARIABLES_ADJWRITE(refNum, &count, text.text, Str255("string data"));
    Byte end = endOfLine ? kReturn : kTab;
    count = 1;
    OSErr endErr = PAYROLLVARIABLES_ADJWRITE(refNum, &count, &end, Str255("string data"));
    // A failed text write is not hidden by a terminator that went out.
    return textErr != noErr ? textErr : endErr;
}

void V11LOGGER_ADDTOLOGFILE(const Str255& action) {
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 dateText;
    Str255 timeText;
    UTILITIES_DATESTRINGWRAPPER(LongWord(now), shortDate, dateText, nullptr);
    TimeString(now, true, timeText);

    const Str255 logName("Payroll Log");
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    SmallInt refNum = 0;
    FInfo info{};
    GLOBALVARIABLES_THEERR = CARBONSUPPORT_GETFINFO(logName, folder, &info);
    if (GLOBALVARIABLES_THEERR != noErr) {
        GLOBALVARIABLES_THEERR = CARBONSUPPORT_CREATE(logName, folder, FourCC("DivA"), FourCC("TEXT"));
        GLOBALVARIABLES_THEERR = CARBONSUPPORT_FSOPEN(logName, folder, &refNum);
        if (GLOBALVARIABLES_THEERR != noErr) return;  // no file to write to: the entry is lost
        GLOBALVARIABLES_THEERR = V11LOGGER_PUTLINE(Str255("Date:"), refNum, false);
        GLOBALVARIABLES_THEERR = V11LOGGER_PUTLINE(Str255("Time:"), refNum, false);
        GLOBALVARIABLES_THEERR = V11LOGGER_PUTLINE(Str255("Action:"), refNum, true);
    } else {
        // The log only grows: the entry is added at its end in place rather
        // than the whole log rewritten for one line.
        std::string entry;
        for (const Str255* field : {static_cast<const Str255*>(&dateText), static_cast<const Str255*>(&timeText), &action}) {
            entry += std::string(field->bytes());
            entry.push_back(char(field == &action ? kReturn : kTab));
        }
        FSSpec spec{};
        GLOBALVARIABLES_THEERR = FSMakeFSSpec(0, folder, logName, &spec);
        if (GLOBALVARIABLES_THEERR == noErr)
            GLOBALVARIABLES_THEERR = platform::AppendToDataFork(spec, entry.data(), entry.size());
        return;
    }
    GLOBALVARIABLES_THEERR = SetFPos(refNum, fsFromLEOF, 0);
    GLOBALVARIABLES_THEERR = V11LOGGER_PUTLINE(dateText, refNum, false);
    GLOBALVARIABLES_THEERR = V11LOGGER_PUTLINE(timeText, refNum, false);
    GLOBALVARIABLES_THEERR = V11LOGGER_PUTLINE(action, refNum, true);
    GLOBALVARIABLES_THEERR = FSClose(refNum);
}

void V11LOGGER_MANAGELOGFILE() {}

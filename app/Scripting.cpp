/*
 * Runs a text script from the user's desktop, one command per line, in two passes over the same
 * open file. The first pass parses each line into a command code and up to two arguments and
 * checks them without changing any records; the second rewinds, parses again and carries the lines
 * out, so a mistake on the last line stops the first line from running. Both passes share the
 * parser, and execution leans on the check having succeeded. Results reach the rest of the program
 * through globals: the pay dates, the report period, the modes of the checks and the done flag
 * that ends the run.
 */
#include "app/Scripting.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "company/EditCompInfoSwitch.h"
#include "company/MultiMainDLogsLogin.h"
#include "ledgers/YearCloser.h"
#include "payrun/V17Wizard.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Launch.h"
#include "platform/MacText.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"
#include "yearend/ExchangeExport.h"
#include "yearend/FormsLauncher.h"

bool GLOBALVARIABLES_G_LOGSTATE = true;

namespace {

// Words past the 25th and characters past the 50th of a word are dropped without a message, so an
// overlong value is checked and used in its shortened form.
constexpr std::size_t kMaxWords = 25;
constexpr std::size_t kMaxWordLength = 50;
constexpr std::size_t kReportNameLength = 32;
inline constexpr const char* kFormsFileName = "all_forms.ouf";

// Raised by the quit command and lowered again at the start of a run and when a line fails, so it
// stands after a run only if the script got through to its end.
bool gQuitRequested = false;

// Puts both file-level variables back to their starting values. A variable added to this module
// that outlives a run belongs here too.
void ResetScriptingModule() {
    GLOBALVARIABLES_G_LOGSTATE = true;
    gQuitRequested = false;
}
const GlobalReset kResetScripting(&ResetScriptingModule);

// Keywords match whatever their case or accents: "Open", "OPEN" and "open" are one word.
bool IsWord(const Str255& word, const char* keyword) {
    return EqualString(word, Str255(keyword), false, false);
}

// Walks the line once, collecting characters until a space or a quotation mark ends the word.
// Quotation marks keep spaces inside a word: open company "My Shop" gives the three words open,
// company and My Shop. A quotation mark also ends a word standing directly before it, so ab"cd"
// gives ab and cd.
std::vector<Str255> SplitWords(const Str255& line) {
    std::vector<Str255> words;
    std::string current;
    bool inWord = false;
    bool quoted = false;
    // Tests inWord rather than the length of the text, so that a pair of quotation marks with
    // nothing between them still counts as an empty word, while a run of spaces adds none.
    auto finish = [&] {
        if (inWord && words.size() < kMaxWords) words.push_back(Str255::fromBytes(current));
        current.clear();
        inWord = false;
    };
    for (char c : line.bytes()) {
        // A tab is dropped, inside quotation marks as well, and does not separate words: only
        // spaces and quotation marks do.
        if (c == '\t') continue;
        if (c == '"') {
            if (quoted) {
                quoted = false;
                finish();
            } else {
                finish();
                quoted = true;
                // Set before any character arrives, which is what lets an empty quoted word be
                // stored.
                inWord = true;
            }
            continue;
        }
        if (c == ' ' && !quoted) {
            finish();
            continue;
        }
        inWord = true;
        if (current.size() < kMaxWordLength) current.push_back(c);
    }
    // The line's last word has no space after it and is stored here; so is a quoted word whose
    // closing mark never came.
    finish();
    return words;
}

// The limit of four characters keeps NumberOf at 9999 or below, so its sum cannot overflow. An
// empty text is refused, since it would otherwise count as 0.
bool AllDigits(const Str255& text) {
    if (text.empty() || text.size() > 4) return false;
    for (char c : text.bytes())
        if (c < '0' || c > '9') return false;
    return true;
}

// Expects text that passed AllDigits; another character would be added in as its distance from
// '0'.
LongInt NumberOf(const Str255& text) {
    LongInt n = 0;
    for (char c : text.bytes()) n = n * 10 + (c - '0');
    return n;
}

// The month must be 1 to 12, as it indexes the table. 2000 is a leap year because 400 divides it;
// 1900 is not, so its February has 28 days.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A date typed as "MM/DD/YY" (or a four-digit year) that exists on the calendar.
bool ParseDate(const Str255& text, LongWord& seconds) {
    DateTimeRec date{};
    // The conversion routine takes a string it may change, so it works on a copy.
    Str255 copy = text;
    if (!UTILITIES_MYSTRINGTODATE(copy, date)) return false;
    // The month is tested before DaysInMonth is called, which keeps the table index in range.
    // 02/29/2023 fails here, as that February ends on the 28th.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > DaysInMonth(date.year, date.month))
        return false;
    // With the time cleared, two dates compare by day alone, and a range of one single day has
    // equal ends.
    date.hour = date.minute = date.second = 0;
    unsigned long secs = 0;
    DateToSeconds(&date, &secs);
    seconds = LongWord(secs);
    return true;
}

bool ValidDate(const Str255& text) {
    LongWord ignored = 0;
    return ParseDate(text, ignored);
}

// A year as the script gives it: two digits (below 80 in 2000-2079, else
// 1980-1999) or four.
bool ParseYear(const Str255& text, SmallInt& year) {
    if (!AllDigits(text)) return false;
    LongInt n = NumberOf(text);
    // "25" becomes 2025 and "85" becomes 1985. A text of three or four digits is taken as it
    // stands, so "123" fails the range test below.
    if (text.size() <= 2) n += n < 80 ? 2000 : 1900;
    // The range applies after the century is added: "40" is accepted as 2040, while "41" becomes
    // 2041 and is refused.
    if (n < 1904 || n > 2040) return false;
    year = SmallInt(n);
    return true;
}

bool NumberIn(const Str255& text, LongInt low, LongInt high) {
    if (!AllDigits(text)) return false;
    const LongInt n = NumberOf(text);
    return n >= low && n <= high;
}

// Returns the word's place in the list counted from 1, which Execute casts straight to DateMode;
// the order of the words must therefore follow that type. 0 means no match and is turned away by
// the check pass.
SmallInt PeriodModeOf(const Str255& word) {
    static constexpr const char* kKinds[] = {"annual", "quarter", "month", "date", "range"};
    for (SmallInt k = 0; k < 5; ++k)
        if (IsWord(word, kKinds[k])) return SmallInt(k + 1);
    return 0;
}

// A company is a folder of the payroll folder named by one plain name.
bool ValidCompanyName(const Str255& name) {
    if (name.empty() || name.size() > 31) return false;
    // A colon separates the parts of a Mac path, so refusing it keeps the name to one folder
    // level. The cast matters where char is signed: an accented letter such as byte 142 would read
    // as negative and be refused as a control character.
    for (char c : name.bytes())
        if (c == ':' || static_cast<unsigned char>(c) < 32) return false;
    return platform::IsGoodFileName(name);
}

// Follows the script's own logstate setting: a log line lets an unattended run go on, an alert is
// for someone at the screen.
void Report(const Str255& text) {
    if (GLOBALVARIABLES_G_LOGSTATE)
        LogScriptResult(text);
    else
        utilities::StopMessage(text);
}

Str255 LineText(const char* before, int line, const char* after) {
    return Str255(std::string(before) + std::to_string(line) + after);
}

bool DesktopFolder(LongInt& dirID) {
    SmallInt vRef = 0;
    return FindFolder(kUserDomain, kDesktopFolderType, kCreateFolder, &vRef, &dirID) == noErr;
}

bool RunnerAllowed() {
    if (!CARBONSUPPORT_BTST(GLOBALVARIABLES_G_V10PREFFLAGS, kScriptRunnerPrefBit)) return false;
    return SignedInWithFullAccess();
}

// The switch routine's outcome is judged by its effect: the company name in the defaults must
// equal the requested one afterwards. The folder is looked up first, so a name that is missing or
// belongs to a plain file never reaches the switch.
bool OpenCompany(const Str255& name) {
    if (!GLOBALVARIABLES_THEDEFAULTS) return false;
    CatInfo info{};
    if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ORIGINALVREFNUM, 0, name, &info) != noErr ||
        !info.isFolder)
        return false;
    FSSpec spec{};
    spec.name = Str63(name);
    EDITCOMPINFO_NEWSWITCHCOMPANY(spec);
    return EqualString(Str255(TheDefaults().fileNames[kFileCompany]), name, false, false);
}

bool PrintReport(const Str255& name) {
    // The name is cut to 32 characters and stored before the report is prepared. It stays in the
    // global when the mode switch is refused.
    P7REPORTS_G_SCRIPTREPORTNAME = Str255::fromBytes(name.bytes().substr(0, kReportNameLength));
    if (!HandleModeSwitch(3, 6)) return false;
    P7REPORTS_HANDLEREPORTPREP(1, false);
    return true;
}

// Carries out one checked line; false when it could not be.
bool Execute(SmallInt command, const Str255& arg1, const Str255& arg2, bool& deleteScript) {
    // A reference, so the report commands below write straight into the global period. Only the
    // period command sets its mode; the others fill in fields and leave the mode alone.
    DateFormat& period = GLOBALVARIABLES_THEDATEMODE;
    LongWord date = 0;
    switch (command) {
        case kScriptOpenCompany:
            return OpenCompany(arg1);
        case kScriptClearRecords:
            // Closes out pay history before the date; "all" clears every record.
            if (IsWord(arg1, "all")) return YEARCLOSER_DELETEFROMSCRIPT(0);
            return ParseDate(arg1, date) && YEARCLOSER_DELETEFROMSCRIPT(date);
        case kScriptRunPayroll:
            return V17WIZARD_V17PROCESSPAYROLLSCRIPTING();
        case kScriptPayrollDate:
            // The result is not tested, because the check pass has already accepted the same text
            // as a date.
            ParseDate(arg1, date);
            GLOBALVARIABLES_TODAYSDATE = date;
            GLOBALVARIABLES_TODAYSDATE2 = date;
            GLOBALVARIABLES_PAYPERIODENDING = date;
            return true;
        case kScriptOverwriteMode:
            // Any word but "false" turns the mode on; the check pass has let through only "true"
            // and "false".
            GLOBALVARIABLES_G_SCRIPTINGOVERWRITE = !IsWord(arg1, "false");
            return true;
        case kScriptPrintMode:
            GLOBALVARIABLES_G_SCRIPTINGPRINTCHECKS = !IsWord(arg1, "false");
            return true;
        case kScriptReportPeriod:
            period.mode = DateMode(PeriodModeOf(arg1));
            return true;
        case kScriptReportYear:
            return ParseYear(arg1, period.year);
        case kScriptReportQuarter:
            period.quarter = SmallInt(NumberOf(arg1));
            return true;
        case kScriptReportMonth:
            period.month = SmallInt(NumberOf(arg1));
            return true;
        case kScriptReportDate: {
            ParseDate(arg1, date);
            period.firstDate = date;
            DateTimeRec d{};
            SecondsToDate(date, &d);
            period.year = d.year;
            period.month = d.month;
            period.day = d.day;
            return true;
        }
        case kScriptReportRange: {
            LongWord last = 0;
            ParseDate(arg1, date);
            ParseDate(arg2, last);
            period.firstDate = date;
            period.lastDate = last;
            return true;
        }
        case kScriptPrintReport:
        case kScriptPrintBundle:
            // Both commands hand over the name alone, so the command code plays no part from here
            // on.
            return PrintReport(arg1);
        case kScriptFormsFile:
            return SCRIPTING_STATEFORMMADNESS();
        case kScriptLogState:
            // Nothing is left to do: the parser switched the log state when it read the line.
            return true;
        case kScriptDeleteScript:
            // Only noted here, since the file is still open and being read; the deletion follows
            // once it is closed.
            deleteScript = true;
            return true;
        case kScriptQuit:
            // Only raises the flag. Lines after this one are still carried out, and a failure
            // among them withdraws the request.
            gQuitRequested = true;
            return true;
        default:
            return false;
    }
}

}  // namespace

// Characters beyond 255 are read and dropped up to the line end, so the next call starts on a new
// line and line numbers stay right.
OSErr SCRIPTING_READTEXTLINE(SmallInt refNum, Str255& line) {
    std::string text;
    bool any = false;
    for (;;) {
        char c = 0;
        LongInt count = 1;
        const OSErr err = FSRead(refNum, &count, &c);
        if (err != noErr || count != 1) {
            line = Str255::fromBytes(text);
            // A last line without a line end is still handed over; the following call then meets
            // the end of the file with nothing read and returns the error that stops the caller's
            // loop.
            if (any) return noErr;
            return err != noErr ? err : OSErr(eofErr);
        }
        any = true;
        if (c == 13 || c == 10 || c == 3) break;
        if (text.size() < 255) text.push_back(c);
    }
    line = Str255::fromBytes(text);
    return noErr;
}

// Words left over after a complete command are ignored, so "quit now" is quit. A command lacking
// its value, such as "set payroll date", counts as not recognized rather than as an invalid value.
// An empty line is not a command either, and so stops a script in the check pass.
SmallInt SCRIPTING_PARSESCRIPTCOMMAND(const Str255& line, Str255& arg1, Str255& arg2) {
    arg1 = Str255();
    arg2 = Str255();
    const std::vector<Str255> w = SplitWords(line);
    auto word = [&](std::size_t k) { return k < w.size() ? w[k] : Str255(); };
    auto is = [&](std::size_t k, const char* keyword) { return k < w.size() && IsWord(w[k], keyword); };
    if (w.empty()) return kScriptNotACommand;
    if (is(0, "quit")) return kScriptQuit;
    if (is(0, "open") && is(1, "company") && w.size() > 2) {
        arg1 = word(2);
        return kScriptOpenCompany;
    }
    if (is(0, "clear") && is(1, "records") && w.size() > 2) {
        arg1 = word(2);
        return kScriptClearRecords;
    }
    if (is(0, "run") && is(1, "payroll")) return kScriptRunPayroll;
    if (is(0, "set") && is(1, "payroll")) {
        if (is(2, "date") && w.size() > 3) {
            arg1 = word(3);
            return kScriptPayrollDate;
        }
        // Here the keyword stands before "mode" and the value after it: "set payroll print mode
        // true" has "print" as word 2 and "true" as word 4, counting from 0.
        if (is(3, "mode") && w.size() > 4) {
            arg1 = word(4);
            if (is(2, "overwrite")) return kScriptOverwriteMode;
            if (is(2, "print")) return kScriptPrintMode;
        }
        return kScriptNotACommand;
    }
    if (is(0, "set") && is(1, "report") && w.size() > 3) {
        arg1 = word(3);
        if (is(2, "period")) return kScriptReportPeriod;
        if (is(2, "year")) return kScriptReportYear;
        if (is(2, "quarter")) return kScriptReportQuarter;
        if (is(2, "month")) return kScriptReportMonth;
        if (is(2, "date")) return kScriptReportDate;
        if (is(2, "range") && w.size() > 4) {
            arg2 = word(4);
            return kScriptReportRange;
        }
        arg1 = Str255();
        return kScriptNotACommand;
    }
    if (is(0, "print") && w.size() > 2) {
        arg1 = word(2);
        if (is(1, "report")) return kScriptPrintReport;
        if (is(1, "bundle")) return kScriptPrintBundle;
        if (is(1, "forms.txt")) return kScriptFormsFile;
        arg1 = Str255();
        return kScriptNotACommand;
    }
    // The branch above needs a third word, so the plain two-word form is caught here.
    if (is(0, "print") && is(1, "forms.txt")) return kScriptFormsFile;
    if (is(0, "logstate") && w.size() > 1) {
        arg1 = word(1);
        // Takes effect while parsing, hence in the check pass too: messages about later lines
        // already follow it.
        GLOBALVARIABLES_G_LOGSTATE = IsWord(arg1, "on");
        return kScriptLogState;
    }
    if (is(0, "delete") && is(1, "script")) return kScriptDeleteScript;
    return kScriptNotACommand;
}

// Every command code the parser can return needs a case here; one without it falls to the default
// and stops the whole script.
bool scripting::ArgumentsValid(SmallInt command, const Str255& arg1, const Str255& arg2) {
    SmallInt year = 0;
    switch (command) {
        case kScriptOpenCompany:
            return ValidCompanyName(arg1);
        case kScriptClearRecords:
            return IsWord(arg1, "all") || ValidDate(arg1);
        case kScriptPayrollDate:
        case kScriptReportDate:
            return ValidDate(arg1);
        case kScriptReportRange: {
            LongWord first = 0, last = 0;
            return ParseDate(arg1, first) && ParseDate(arg2, last) && first <= last;
        }
        case kScriptOverwriteMode:
        case kScriptPrintMode:
            return IsWord(arg1, "true") || IsWord(arg1, "false");
        case kScriptReportPeriod:
            return PeriodModeOf(arg1) != 0;
        case kScriptReportYear:
            return ParseYear(arg1, year);
        case kScriptReportQuarter:
            return NumberIn(arg1, 1, 4);
        case kScriptReportMonth:
            return NumberIn(arg1, 1, 12);
        case kScriptPrintReport:
        case kScriptPrintBundle:
            return !arg1.empty();
        case kScriptLogState:
            return IsWord(arg1, "on") || IsWord(arg1, "off");
        case kScriptRunPayroll:
        case kScriptFormsFile:
        case kScriptDeleteScript:
        case kScriptQuit:
            return true;
        default:
            return false;
    }
}

bool scripting::QuitRequested() { return gQuitRequested; }

void LogScriptResult(const Str255& text) {
    SmallInt vRef = 0;
    LongInt logs = 0;
    if (FindFolder(kUserDomain, kLogsFolderType, kCreateFolder, &vRef, &logs) != noErr) return;
    FSSpec spec{};
    FSMakeFSSpec(vRef, logs, Str255(kScriptLogName), &spec);
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    // The log is created on first use and then opened again; if creating it failed, the second
    // open fails too and is reported below.
    if (err == fnfErr) {
        FSpCreate(&spec, FourCC("DivA"), FourCC("TEXT"), 0);
        err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    }
    if (err != noErr) {
        LogFailure("The script's log could not be opened", err);
        return;
    }
    // Moves to the end of the file so that earlier lines are kept.
    SetFPos(ref, fsFromLEOF, 0);
    PutLine(text, ref, true);
    FSClose(ref);
}

bool SCRIPTING_STATEFORMMADNESS() {
    LongInt desktop = 0;
    if (!DesktopFolder(desktop)) {
        LogScriptResult(Str255("Could not access desktop folder for some reason."));
        return false;
    }
    FSSpec out{};
    FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, desktop, Str255(kFormsFileName), &out);
    // Removes the output of an earlier run; the result is ignored, as there may be none.
    FSpDelete(&out);
    FSSpec list{};
    FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[1], Str255(kMasterListName), &list);
    // Both the returned value and the recorded export error must be good before the forms program
    // is started on the file.
    if (!RFUniversalExistingFile(out, list, 0, Str255(), false) || yearend::LastExportError() != noErr) {
        LogScriptResult(Str255("Could not write out the all_forms.ouf file for some reason."));
        return false;
    }
    FSSpec config{};
    FSSpec program{};
    // The order counts: the first call fills config and the second fills program, and the launch
    // needs both.
    if (RFINDER_MAKECONFIGREF(config, Str255(), 0) != noErr || !RFINDER_RFFINDRUNTIME(program) ||
        platform::LaunchProgramFile(program, {platform::PathOfSpec(config)}) != noErr) {
        LogScriptResult(Str255("Could not launch the Zavurozar for some reason."));
        return false;
    }
    return true;
}

// Returns without a message when the runner is not allowed or no script can be opened, which is
// the ordinary case at a start.
void SCRIPTING_CHECKSCRIPTING() {
    bool deleteScript = false;
    gQuitRequested = false;
    GLOBALVARIABLES_G_LOGSTATE = true;
    if (!RunnerAllowed()) return;
    LongInt desktop = 0;
    if (!DesktopFolder(desktop)) return;
    FSSpec spec{};
    if (FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, desktop, Str255(kScriptFileName), &spec) != noErr) return;
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return;
    GLOBALVARIABLES_G_SCRIPTINGON = true;

    // Check pass: every line is a command with valid arguments, or nothing runs.
    Str255 line, arg1, arg2;
    bool good = true;
    for (int number = 1; good && SCRIPTING_READTEXTLINE(ref, line) == noErr; ++number) {
        const SmallInt command = SCRIPTING_PARSESCRIPTCOMMAND(line, arg1, arg2);
        if (command == kScriptNotACommand) {
            Report(LineText("Unrecognized command on line ", number, ".  Your script will not be run."));
            good = false;
        } else if (!scripting::ArgumentsValid(command, arg1, arg2)) {
            Report(LineText("Invalid value on line ", number, ".  Your script will not be run."));
            good = false;
        }
    }
    if (good) {
        // The check pass left the position at the end of the file, so the second pass must rewind.
        SetFPos(ref, fsFromStart, 0);
        for (int number = 1; SCRIPTING_READTEXTLINE(ref, line) == noErr; ++number) {
            const SmallInt command = SCRIPTING_PARSESCRIPTCOMMAND(line, arg1, arg2);
            if (!Execute(command, arg1, arg2, deleteScript)) {
                Report(LineText("Line ", number, " could not be carried out.  The rest of your script was not run."));
                // After a failure the program stays open and the script stays on the desktop, even
                // if earlier lines asked for quit or deletion.
                gQuitRequested = false;
                deleteScript = false;
                break;
            }
        }
    }
    // The file is closed before it is deleted.
    FSClose(ref);
    if (deleteScript) FSpDelete(&spec);
    GLOBALVARIABLES_G_SCRIPTINGON = false;
    if (gQuitRequested) GLOBALVARIABLES_DONEFLAG = true;
}

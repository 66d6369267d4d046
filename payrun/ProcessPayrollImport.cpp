// Hours imports: a tab-separated file with one line per employee (read for
// the employee loaded on the pay-run screen, or applied to the queued
// checks) and a comma-separated time report with one row per employee and
// income item (applied to the queued checks).
//
// Lines end with a carriage return, a line feed, a carriage return followed
// by a line feed, or the character 3; all are read alike, and a last line
// without a line end is read too. A line whose numbers cannot be read imports
// nothing and is reported to the user with its line number.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "company/DiskUtils.h"
#include "company/MultiMainDLogs.h"
#include "items/BitChecker.h"
#include "payrun/ProcessPayrollHours.h"
#include "payrun/QueueUtils.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "timecards/ImportEmployees.h"
#include "timecards/TimeCard.h"
#include "ui/OutsideText.h"
#include "ui/Utilities.h"

FSSpec processpayroll::gImportHoursSpec{};

namespace {

constexpr SmallInt kEmployeeFolderSlot = 1;
constexpr OSType kTextFileType = FourCC("TEXT");
constexpr OSType kK7HoursFileType = FourCC("K7Tx");
constexpr OSType kCreatorDivA = FourCC("DivA");
constexpr int kMaxFields = 10;

void ResetImport() { processpayroll::gImportHoursSpec = FSSpec{}; }
const GlobalReset kResetImport(&ResetImport);

bool IsLineEnd(int c) { return c == 13 || c == 10 || c == 3; }

// Bytes of an open data fork one at a time, from its mark.
struct FileBytes {
    SmallInt ref;
    OSErr err = noErr;
    int get() {
        uint8_t b = 0;
        LongInt count = 1;
        err = FSRead(ref, &count, &b);
        return count == 1 ? b : -1;
    }
    // Takes the line feed of a carriage return plus line feed.
    void skipLineFeed() {
        uint8_t b = 0;
        LongInt count = 1;
        if (FSRead(ref, &count, &b) == noErr && count == 1 && b != 10) SetFPos(ref, fsFromMark, -1);
    }
};

// Bytes of a text in memory.
struct MemoryBytes {
    std::string_view data;
    std::size_t pos = 0;
    OSErr err = noErr;
    int get() {
        if (pos >= data.size()) {
            err = eofErr;
            return -1;
        }
        return uint8_t(data[pos++]);
    }
    void skipLineFeed() {
        if (pos < data.size() && data[pos] == 10) ++pos;
    }
};

void Append(Str255& field, int c) {
    const char ch = char(c);
    if (field.size() < 255) field.append(std::string_view(&ch, 1));
}

void ClearFields(V17BBlockArray& fields) {
    for (Str255& f : fields) f = Str255();
}

// One tab-separated line: tabs end fields (field 10 takes every later
// field); a line end ends the line. 0 when a line was read (a last line
// without a line end included), else the error that found no line.
template <class Source>
OSErr ReadTabLine(Source& src, V17BBlockArray& fields, int* fieldCount = nullptr, bool* ended = nullptr) {
    ClearFields(fields);
    int k = 1;
    int tabs = 0;
    bool any = false;
    if (ended) *ended = false;
    for (;;) {
        const int c = src.get();
        if (fieldCount) *fieldCount = tabs + 1;
        if (c < 0) return any ? OSErr(noErr) : (src.err != noErr ? src.err : OSErr(eofErr));
        any = true;
        if (c == 9) {
            ++tabs;
            if (k < kMaxFields) ++k;
            else Append(fields[k], c);  // … and field 10 keeps what follows
            continue;
        }
        if (IsLineEnd(c)) {
            if (c == 13) src.skipLineFeed();
            if (ended) *ended = true;
            return noErr;
        }
        Append(fields[k], c);
    }
}

// One comma-separated line: a double quote switches the quoted state and is
// dropped; a comma outside quotes ends a field; a line end ends the line, and
// line ends before any other byte of the line are skipped.
template <class Source>
OSErr ReadCsvLine(Source& src, V17BBlockArray& fields) {
    ClearFields(fields);
    int k = 1;
    bool any = false;
    bool quoted = false;
    for (;;) {
        const int c = src.get();
        if (c < 0) return any ? OSErr(noErr) : (src.err != noErr ? src.err : OSErr(eofErr));
        if (IsLineEnd(c)) {
            if (!any) continue;
            if (c == 13) src.skipLineFeed();
            return noErr;
        }
        any = true;
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            if (k < kMaxFields) ++k;
            else Append(fields[k], c);
        } else {
            Append(fields[k], c);
        }
    }
}

// The most hours one check can carry, as the time cards have them.
constexpr int64_t kMostHours = kMostCheckHours;
// The most a commission or bonus line can be: the queue keeps the line's
// rate (the amount in thousandths) in a LongInt.
constexpr int64_t kMostLineAmount = std::numeric_limits<LongInt>::max() / 10;
// The widest figure read at all (the strict reading keeps below 10^18).
constexpr int64_t kWidestFigure = 100000000000000000;

// A figure of the file read strictly with up to `decimals` decimals, never
// negative, however large (an empty text is 0): what its field can hold is
// checked by the caller, which names the limit rather than cutting the value.
bool ReadFigure(const Str255& text, int decimals, int64_t& value) {
    value = 0;
    if (text.bytes().find_first_not_of(' ') == std::string_view::npos) return true;
    return utilities::ReadFixedPoint(text, decimals, value, 0, kWidestFigure);
}

// The five values of a tab-separated line (fields 2 to 6): three hours with
// three decimals, commission and bonus with two. False when one is no number
// or is negative; tooLarge names the first value beyond what its field of
// the queued check holds (the line is then not imported).
bool ReadLineValues(const V17BBlockArray& f, LongInt values[5], std::string& tooLarge,
                    std::string* unreadable = nullptr) {
    static const struct {
        int field, decimals;
        int64_t most;
        const char* what;
    } kValues[5] = {{2, 3, kMostHours, "regular hours"},
                    {3, 3, kMostHours, "overtime hours"},
                    {4, 3, kMostHours, "double overtime hours"},
                    {5, 2, kMostLineAmount, "a commission"},
                    {6, 2, kMostLineAmount, "a bonus"}};
    tooLarge.clear();
    for (int k = 0; k < 5; ++k) {
        int64_t v = 0;
        if (!ReadFigure(f[kValues[k].field], kValues[k].decimals, v)) {
            if (unreadable)
                *unreadable = std::string(kValues[k].what) + " \"" + std::string(f[kValues[k].field].bytes()) +
                              "\" is no number (nor below 0)";
            return false;
        }
        if (v > kValues[k].most && tooLarge.empty())
            tooLarge = utilities::TooLargeText(kValues[k].what, v, kValues[k].most, SmallInt(kValues[k].decimals));
        values[k] = LongInt(std::min(v, kValues[k].most));
    }
    return true;
}

// Why a line of a tab-separated file cannot be taken: the file ends inside
// it (a file cut short ends a figure early: "2.2" of "2.25"), or its
// employee name is missing or holds what is no text. Empty when it can;
// a line of blank fields and a line without a tab (a heading) name nobody
// and are passed over, unless the file ends inside them.
std::string LineProblem(const processpayroll::ImportLine& line) {
    if (!line.ended) return "the file ends inside it";
    if (line.fieldCount < 2) return {};
    const auto blank = [](const Str255& field) {
        return field.bytes().find_first_not_of(' ') == std::string_view::npos;
    };
    const std::string_view name = line.fields[1].bytes();
    if (blank(line.fields[1]))
        return std::all_of(line.fields.begin(), line.fields.end(), blank) ? std::string()
                                                                          : "it has no employee name";
    for (char c : name)
        if (uint8_t(c) < 32 || uint8_t(c) == 127)
            return "its employee name holds a character that is no text (code " + std::to_string(uint8_t(c)) + ")";
    return {};
}

// The chosen import file line by line, read through the reader of outside
// files (within its bound, a stop looked for between lines, a record a line
// end inside quotes splits and text that is no UTF-8 refused and counted in
// damage): each line is parsed as a tab-separated line (or a comma-separated
// one, csv) and handed to each, which answers false to end the reading. An
// ETX ends a line as a line end does. Comma-separated reading passes over
// empty lines. False when the file cannot be read, is too long (the person
// is told) or the reading was stopped (the diagnostic log says where);
// nothing more is imported then.
bool ForEachChosenLine(bool csv, outsidetext::Damage& damage,
                       const std::function<bool(const processpayroll::ImportLine&)>& each) {
    if (IMPORTEMPLOYEES_IMPORTHOURSFROM.size() == 0) return false;
    FSSpec spec{};
    if (FSMakeFSSpec(processpayroll::gImportHoursSpec.vRefNum, processpayroll::gImportHoursSpec.parID,
                     IMPORTEMPLOYEES_IMPORTHOURSFROM, &spec) != noErr)
        return false;
    const std::string file = "The hours file \"" + IMPORTEMPLOYEES_IMPORTHOURSFROM.utf8() + "\"";
    LongInt extra = 0;  // the lines an ETX began before this one
    processpayroll::ImportLine blank;  // an empty line, made once: a file of line ends is read fast
    blank.fieldCount = 1;
    blank.ended = true;
    const outsidetext::Result result = outsidetext::ReadFile(
        spec.parID, Str255(spec.name), outsidetext::kHoursFile, file, damage, [&](const outsidetext::Line& whole) {
            std::string_view rest = whole.text;
            for (bool first = true, last = false; !last; first = false) {
                const std::size_t etx = rest.find('\x03');
                last = etx == std::string_view::npos;
                const std::string_view text = rest.substr(0, etx);
                if (!last) rest.remove_prefix(etx + 1);
                const LongInt number = LongInt(whole.number) + extra;
                if (!last) ++extra;
                // Empty lines are passed over in a report, and so is the file's end right after an ETX.
                if (text.empty() && (csv || (last && !first && !whole.ended))) continue;
                if (text.empty()) {
                    blank.lineNumber = number;
                    if (!each(blank)) return false;
                    continue;
                }
                processpayroll::ImportLine line;
                line.lineNumber = number;
                line.ended = whole.ended || !last;
                MemoryBytes src{text};
                if (csv) ReadCsvLine(src, line.fields);
                else ReadTabLine(src, line.fields, &line.fieldCount);
                if (!each(line)) return false;
            }
            return true;
        });
    switch (result.ending) {
    case outsidetext::Ending::Read: return true;
    case outsidetext::Ending::TooLong:
        utilities::StopMessage(Str255(file + " holds " + std::to_string(result.length) + " bytes, more than the " +
                                      std::to_string(outsidetext::kHoursFile.mostBytes) +
                                      " an hours file may hold; nothing was imported from it."));
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("The hours-import file is larger than an hours file may be"));
        return false;
    case outsidetext::Ending::Stopped:
        // No alert waits: the program is ending. The lines before the stop were imported whole.
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("Hours import stopped: " + result.message + "."));
        return false;
    case outsidetext::Ending::Unreadable: break;
    }
    PAYROLLVARIABLES_CONSOLEWRITE(Str255("The hours-import file could not be read"));
    return false;
}

// The lines the reader refused, as the refusals of an import name them (each
// also goes whole to the diagnostic log).
void AddDamage(const outsidetext::Damage& damage, std::vector<std::string>& refused) {
    if (damage.empty()) return;
    refused.push_back(damage.Named());
}

// Tells the user which lines of the file were not imported: those whose
// figures could not be read (by number) and the others refused, each named
// with why (a value beyond what its field holds, with its employee and the
// limit; a line the file ends inside; a missing or damaged name). Every
// refusal also goes whole to the diagnostic log.
void ReportBadLines(const std::vector<LongInt>& lines, const std::vector<std::string>& tooLarge = {}) {
    if (lines.empty() && tooLarge.empty()) return;
    std::string text;
    const auto add = [&text](const std::string& part) {
        if (text.size() + part.size() + 2 > 255) {
            if (text.find(" \xE2\x80\xA6") == std::string::npos) text += " \xE2\x80\xA6";
            return false;
        }
        text += part;
        return true;
    };
    if (!lines.empty()) {
        text = "These lines of the hours file \"" + IMPORTEMPLOYEES_IMPORTHOURSFROM.utf8() +
               "\" could not be read, and nothing of them was imported: ";
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!add((i ? ", " : "") + std::to_string(lines[i]) + (i + 1 == lines.size() ? "." : ""))) break;
    }
    if (!tooLarge.empty()) {
        add(text.empty() ? "Not imported from the hours file \"" + IMPORTEMPLOYEES_IMPORTHOURSFROM.utf8() + "\": "
                         : "  Not imported: ");
        for (std::size_t i = 0; i < tooLarge.size(); ++i)
            if (!add((i ? "; " : "") + tooLarge[i] + (i + 1 == tooLarge.size() ? "." : ""))) break;
    }
    for (LongInt line : lines) {
        Str255 log("Hours import: unreadable line ");
        log.append(std::to_string(line));
        PAYROLLVARIABLES_CONSOLEWRITE(log);
    }
    for (const std::string& refused : tooLarge) PAYROLLVARIABLES_CONSOLEWRITE(Str255("Hours import: " + refused));
    utilities::StopMessage(Str255(text));
}

// "line N (employee)", as a refusal names a line of the file.
std::string LineOf(LongInt line, const Str255& employee) {
    return "line " + std::to_string(line) + " (" + employee.utf8() + ")";
}

// The master record's name of an employee file; the entry's name when the
// file cannot be read.
Str255 MasterName(const QueueIndexRec& entry) {
    const LongInt folder = entry.folderID != 0 ? entry.folderID : GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    FSSpec spec{};
    Str255 name;
    if (FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, folder, Str255(entry.employee), &spec) != noErr) return name;
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return name;
    NewRecord rec{};
    LongInt count = sizeof rec;
    if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord")) == noErr && count == LongInt(sizeof rec))
        name = Str255(rec.name);
    FSClose(ref);
    return name;
}

bool SameName(const Str255& a, const Str255& b) { return a.size() > 0 && EqualString(a, b, false, false); }

// The queued checks that belong to the employee: the name equals the master
// record's name of the entry's employee file or, failing that, the entry's name.
bool EntryBelongsTo(const QueueIndexRec& entry, const Str255& employee) {
    return SameName(employee, MasterName(entry)) || SameName(employee, Str255(entry.employee));
}

// Applies change to the rows of every queued check of the employee; changed
// rows are written back in place and the check marked for recalculation.
template <class Change>
void UpdateQueuedChecks(const Str255& employee, Change change) {
    const OSErr err = queueutils::UpdateQueuedRows(
        GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot],
        [&](const QueueIndexRec& entry) { return EntryBelongsTo(entry, employee); }, change);
    if (err != noErr) PAYROLLVARIABLES_CONSOLEWRITE(Str255("Hours import: a queued check could not be written"));
}

bool ChooseHoursFile(FSSpec& spec) {
    const OSType types[2] = {kTextFileType, kK7HoursFileType};
    return CARBONSUPPORT_MYGETFILE(kCreatorDivA, types, 2, Str255("Please select the TEXT file to import hours from:"),
                                   spec);
}

// A file chosen here is read by its own layout, never as the time report.
void RememberFile(const FSSpec& spec) {
    processpayroll::gImportHoursSpec = spec;
    IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255(spec.name);
    MULTIMAINDLOGS_IMPORTTCFROMQB = false;
}

bool FileType(OSType& type) {
    FInfo info{};
    if (CARBONSUPPORT_MFGETFINFO(IMPORTEMPLOYEES_IMPORTHOURSFROM, processpayroll::gImportHoursSpec.vRefNum,
                                 processpayroll::gImportHoursSpec.parID, &info) != noErr)
        return false;
    type = info.fdType;
    return true;
}

}  // namespace

namespace processpayroll {

bool ChooseTimeReport() {
    const OSType types[1] = {kTextFileType};
    FSSpec spec{};
    if (!CARBONSUPPORT_MYGETFILE(kCreatorDivA, types, 1, Str255("Please select the time report to import hours from:"),
                                 spec))
        return false;
    RememberFile(spec);
    MULTIMAINDLOGS_IMPORTFROMTC = false;
    MULTIMAINDLOGS_IMPORTTCFROMQB = true;
    return true;
}

std::vector<ImportLine> ParseTabText(std::string_view text) {
    std::vector<ImportLine> lines;
    MemoryBytes src{text};
    LongInt number = 0;
    for (;;) {
        ImportLine line;
        if (ReadTabLine(src, line.fields, &line.fieldCount, &line.ended) != noErr) break;
        line.lineNumber = ++number;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<ImportLine> ParseCsvText(std::string_view text) {
    std::vector<ImportLine> lines;
    MemoryBytes src{text};
    LongInt number = 1;       // the physical line at `counted`
    std::size_t counted = 0;  // line ends before this byte are counted
    for (;;) {
        // The physical line the next row starts on: one more than the line
        // ends before its first byte (a carriage return plus line feed is one).
        std::size_t start = src.pos;
        while (start < text.size() && IsLineEnd(uint8_t(text[start]))) ++start;
        for (; counted < start; ++counted) {
            const uint8_t c = uint8_t(text[counted]);
            if (c == 13 || c == 3 || (c == 10 && (counted == 0 || text[counted - 1] != 13))) ++number;
        }
        ImportLine line;
        if (ReadCsvLine(src, line.fields) != noErr) break;
        line.lineNumber = number;
        lines.push_back(std::move(line));
    }
    return lines;
}

bool FindImportLine(const Str255& name, ImportLine& found) {
    if (name.size() == 0) return false;
    outsidetext::Damage damage;
    bool any = false;
    ForEachChosenLine(false, damage, [&](const ImportLine& line) {
        // A line without a tab names nobody.
        if (line.fieldCount < 2 || !EqualString(line.fields[1], name, false, true)) return true;
        found = line;
        any = true;
        return false;
    });
    return any;
}

bool ImportValuesFor(const std::vector<Str255>& names, const Str255& employee, LongInt values[5]) {
    if (IMPORTEMPLOYEES_IMPORTHOURSFROM.size() == 0) return false;
    const std::string file = "The hours file \"" + IMPORTEMPLOYEES_IMPORTHOURSFROM.utf8() + "\"";
    // The first line under each name, and the first line that cannot be read.
    std::vector<std::optional<ImportLine>> under(names.size());
    std::string firstProblem;
    bool anyLine = false;
    outsidetext::Damage damage;
    if (!ForEachChosenLine(false, damage, [&](const ImportLine& line) {
            anyLine = true;
            for (std::size_t k = 0; k < names.size(); ++k)
                if (!under[k] && names[k].size() > 0 && line.fieldCount >= 2 &&
                    EqualString(line.fields[1], names[k], false, true))
                    under[k] = line;
            if (const std::string problem = LineProblem(line); firstProblem.empty() && !problem.empty())
                firstProblem = " (line " + std::to_string(line.lineNumber) + " cannot be read: " + problem + ")";
            // The first name's line ends the looking: no later line can come before it.
            return names.empty() || !under[0];
        }))
        return false;

    // The first line under the first name that has one.
    const ImportLine* found = nullptr;
    for (const auto& line : under)
        if (line) {
            found = &*line;
            break;
        }
    if (found) {
        const std::string where = LineOf(found->lineNumber, found->fields[1]);
        std::string refused = LineProblem(*found);
        if (std::string unreadable; refused.empty() && !ReadLineValues(found->fields, values, refused, &unreadable))
            refused = unreadable;
        if (!refused.empty()) {
            utilities::StopMessage(Str255(importemployees::NoHoursText(file, ", " + where + ": " + refused, employee.utf8())));
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("Hours import: " + where + ": " + refused));
            return false;
        }
        return true;
    }
    // None: the person is told, with the first line that could not be
    // read (it may have been the employee's).
    std::string why = !anyLine && damage.empty() ? " is empty" : " has no line for " + employee.utf8();
    if (!firstProblem.empty()) why += firstProblem;
    else if (!damage.empty()) why += " (not read: " + damage.Named() + ")";
    utilities::StopMessage(Str255(importemployees::NoHoursText(file, why, employee.utf8())));
    return false;
}

}  // namespace processpayroll

bool ReadImport(const Str255& name, Str255& regular, Str255& overtime, Str255& doubleOvertime, Str255& commission,
                Str255& bonus) {
    regular = overtime = doubleOvertime = commission = bonus = Str255();
    processpayroll::ImportLine line;
    if (!processpayroll::FindImportLine(name, line)) return false;
    regular = line.fields[2];
    overtime = line.fields[3];
    doubleOvertime = line.fields[4];
    commission = line.fields[5];
    bonus = line.fields[6];
    return true;
}

OSErr PROCESSPAYROLL_V17READBUILDINGBLOCK(SmallInt refNum, V17BBlockArray& fields) {
    FileBytes src{refNum};
    return ReadTabLine(src, fields);
}

OSErr PROCESSPAYROLL_V17READCSVBUILDINGBLOCK(SmallInt refNum, V17BBlockArray& fields) {
    FileBytes src{refNum};
    return ReadCsvLine(src, fields);
}

void PROCESSPAYROLL_V17READIMPORTFILE() {
    std::vector<LongInt> bad;
    std::vector<std::string> tooLarge;
    outsidetext::Damage damage;
    const bool read = ForEachChosenLine(false, damage, [&](const processpayroll::ImportLine& line) {
        const Str255& name = line.fields[1];
        if (const std::string problem = LineProblem(line); !problem.empty()) {
            tooLarge.push_back("line " + std::to_string(line.lineNumber) + ": " + problem);
            return true;
        }
        if (name.size() == 0) return true;  // an empty line
        LongInt v[5] = {};
        std::string refused;
        if (line.fieldCount < 2 || !ReadLineValues(line.fields, v, refused)) {
            bad.push_back(line.lineNumber);
            return true;
        }
        if (!refused.empty()) {
            tooLarge.push_back(LineOf(line.lineNumber, name) + ": " + refused);
            return true;
        }
        UpdateQueuedChecks(name, [&](QueueRec& row) {
            if (row.kind != kItemGeneral) return false;
            switch (row.item) {
            case 1: row.hours = v[0]; return true;
            case 2: row.hours = v[1]; return true;
            case 3: row.hours = v[2]; return true;
            case 4:
            case 5: {
                // Within a LongInt: the amount is at most kMostLineAmount.
                const LongInt amount = row.item == 4 ? v[3] : v[4];
                row.amount = amount;
                row.rate = LongInt(int64_t(amount) * 10);
                return true;
            }
            default: return false;
            }
        });
        return true;
    });
    if (!read) return;
    AddDamage(damage, tooLarge);
    ReportBadLines(bad, tooLarge);
}

void PROCESSPAYROLL_ADDINCOMESOURCEHOURS(const Str255& employee, const Str255& itemTitle, LongInt hours,
                                          LongInt overtimeHours, LongInt doubleOvertimeHours) {
    SmallInt index = -1;
    for (SmallInt i = 0; i < INT16_MAX; ++i) {
        IncWithRec item{};
        if (diskutils::ReadItemDefinition(kItemIncome, i, item) != noErr) break;
        if (EqualString(Str255(item.title), itemTitle, false, false)) index = i;
    }
    if (index < 0) {
        Str255 log("CSV import failed to match \"");
        log.append(itemTitle.bytes());
        log += "\"";
        PAYROLLVARIABLES_CONSOLEWRITE(log);
        return;
    }
    UpdateQueuedChecks(employee, [&](QueueRec& row) {
        if (row.kind != kItemIncome || row.item != index) return false;
        row.hours = hours;
        row.hours2 = overtimeHours;
        row.hours3 = doubleOvertimeHours;
        return true;
    });
}

void PROCESSPAYROLL_V17READCSVIMPORTFILE() {
    PAYROLLVARIABLES_CONSOLEWRITE(Str255("*** Reading CSV ***"));
    std::vector<LongInt> bad;
    std::vector<std::string> tooLarge;
    LongInt counter = -99;
    Str255 employee;
    struct CsvSum {
        Str255 employee, item;
        int64_t hours = 0, overtime = 0, doubleOvertime = 0;
        std::vector<LongInt> lines;
    };
    std::vector<CsvSum> sums;
    auto is = [](const Str255& a, const char* b) { return EqualString(a, Str255(b), false, false); };
    std::size_t r = 0;  // the rows before this one (empty lines aside)
    outsidetext::Damage damage;
    const bool read = ForEachChosenLine(true, damage, [&](const processpayroll::ImportLine& row) {
        if (r++ < 3) return true;  // the report's headings
        const V17BBlockArray& f = row.fields;
        bool import = false;
        if (is(f[1], "uiBookmark")) {
            counter = 0;
        } else if (counter == 1) {
            employee = f[1];
            import = true;
        } else if (counter > 0 && f[2].size() > 0 && !is(f[2], "Employee Total") && !is(f[2], "Grand Total")) {
            import = true;
        }
        ++counter;
        if (!import) return true;
        int64_t h = 0, ot = 0, dot = 0;
        const bool ok = ReadFigure(f[3], 3, h) && (is(f[4], "-") || ReadFigure(f[4], 3, ot)) &&
                        (is(f[6], "-") || ReadFigure(f[6], 3, dot));
        if (!ok) {
            bad.push_back(row.lineNumber);
            return true;
        }
        // The rows of one employee and income add up (a row per job, say).
        auto same = [&](const CsvSum& s) {
            return EqualString(s.employee, employee, false, false) && EqualString(s.item, f[2], false, false);
        };
        auto sum = std::find_if(sums.begin(), sums.end(), same);
        if (sum == sums.end()) sum = sums.insert(sums.end(), CsvSum{employee, f[2]});
        // Each figure is below 10^17: the sums stay far inside 64 bits.
        sum->hours += h, sum->overtime += ot, sum->doubleOvertime += dot;
        sum->lines.push_back(row.lineNumber);
        return true;
    });
    if (!read) return;
    AddDamage(damage, tooLarge);
    // The sums replace the queued checks' hours; a sum beyond the hours one
    // check can carry is refused, naming its lines, and changes nothing.
    for (const CsvSum& s : sums) {
        const struct {
            int64_t hours;
            const char* what;
        } kSums[] = {{s.hours, "hours"}, {s.overtime, "overtime hours"}, {s.doubleOvertime, "double overtime hours"}};
        std::string refused;
        for (const auto& k : kSums)
            if (refused.empty() && k.hours > kMostHours)
                refused = utilities::TooLargeText(k.what, k.hours, kMostHours, 3);
        if (!refused.empty()) {
            std::string where = s.lines.size() == 1 ? "line " : "lines ";
            for (std::size_t i = 0; i < s.lines.size(); ++i) where += (i ? ", " : "") + std::to_string(s.lines[i]);
            tooLarge.push_back(where + " (" + s.employee.utf8() + ", " + s.item.utf8() + "): " + refused);
            continue;
        }
        PROCESSPAYROLL_ADDINCOMESOURCEHOURS(s.employee, s.item, LongInt(s.hours), LongInt(s.overtime),
                                            LongInt(s.doubleOvertime));
    }
    ReportBadLines(bad, tooLarge);
}

void PROCESSPAYROLL_HANDLEIMPORT(bool employees) {
    if (employees) {
        FInfo info{};
        if (CARBONSUPPORT_GETFINFO(Str255("Default Stationery"), GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot],
                                   &info) != noErr) {
            ParamText(Str255("Sorry, but you cannot import employees until you have created the \"Default "
                             "Stationery\" file."),
                      Str255("\r"), Str255("\r"),
                      Str255("Use the \"Edit Default Stationery…\" command in the Utilities menu to do this."));
            StopAlert(utilities::kMessageAlert, nullptr);
            return;
        }
    }
    FSSpec spec{};
    if (!ChooseHoursFile(spec)) return;
    if (employees) {
        IMPORTEMPLOYEES_IMPORTTEXT(spec);
        if (GLOBALVARIABLES_EZWINDOW)
            BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, GLOBALVARIABLES_EZWINDOW, GLOBALVARIABLES_G_CURRENTMODE, kMainEmployeeListItem);
        return;
    }
    RememberFile(spec);
    processpayroll::HoursFromImportFile();
}

void PROCESSPAYROLL_V17HANDLEIMPORT() {
    FSSpec spec{};
    if (!ChooseHoursFile(spec)) return;
    const Str255 name(spec.name);
    bool csv = false;
    if (name.size() >= 4) csv = EqualString(Str255::fromBytes(name.bytes().substr(name.size() - 4)), Str255(".csv"), false, false);
    if (csv) PAYROLLVARIABLES_CONSOLEWRITE(Str255("*** File is CSV ***"));
    RememberFile(spec);
    OSType type = 0;
    if (FileType(type) && type == kK7HoursFileType) {
        IMPORTEMPLOYEES_IMPORTJCHOURSTEXT();
        return;
    }
    if (csv) PROCESSPAYROLL_V17READCSVIMPORTFILE();
    else PROCESSPAYROLL_V17READIMPORTFILE();
}

// Employees from outside files: the tab-separated employee import and the
// employee exchange file that another program leaves for the start-up.
#include <algorithm>
#include <cstring>
#include <functional>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfo.h"
#include "ui/IdentityFields.h"
#include "items/BitChecker.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "timecards/ImportEmployees.h"
#include "timecards/TimeCard.h"
#include "ui/AlertText.h"
#include "ui/GroupedCount.h"
#include "ui/OutsideText.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kEmployeeFolderSlot = 1;
constexpr SmallInt kDefaultsFolderSlot = 0;
constexpr std::size_t kMaxImportedFileName = 26;
constexpr OSType kMakingEmployeeType = FourCC("PR01");
constexpr OSType kEmployeeListType = FourCC("PrEz");
constexpr SmallInt kEmployeeFileVersion = 2;
constexpr OSType kBrovikCreator = FourCC("APRO");

LongInt EmployeeFolder() { return GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot]; }

Str255 Cut(const Str255& s, std::size_t n) { return Str255::fromBytes(s.bytes().substr(0, n)); }

// A whole number of low to high (an empty cell gives otherwise); false when
// it is none.
bool ReadSmall(const Str255& text, int otherwise, int& value, LongInt low = 0, LongInt high = 255) {
    if (text.bytes().find_first_not_of(" \t") == std::string_view::npos) {
        value = otherwise;
        return true;
    }
    LongInt n = 0;
    if (!utilities::ReadWholeNumber(text, n, low, high)) return false;
    value = int(n);
    return true;
}

// The allowances of a cell (empty is 0); false when they are no whole number
// an employee can claim.
bool ReadClaims(const Str255& text, int& claims) {
    SmallInt count = 0;
    if (!diskutils::ReadAllowances(text, count)) return false;
    claims = count;
    return true;
}

// A date cell: empty is no date (0); false for a text that is no date on the
// calendar.
bool ReadDateCell(const Str255& text, LongWord& seconds) {
    if (text.bytes().find_first_not_of(" \t") == std::string_view::npos) {
        seconds = 0;
        return true;
    }
    return utilities::ReadDate(text, seconds);
}

// "3, 4, 9": the first lines named, any more counted ("… and 12 more").
std::string Lines(const std::vector<long>& lines) {
    constexpr std::size_t kNamed = 12;
    std::vector<std::string> named;
    for (std::size_t k = 0; k < lines.size() && k < kNamed; ++k) named.push_back(std::to_string(lines[k]));
    return utilities::NamesWithin("", named, "", utilities::kAlertTextRoom, ", ", lines.size() - named.size());
}

// The master record of an employee file changed by edit, and each tax
// deduction's claims set to claims (when not negative); false when the
// file cannot be opened, read or written.
template <class Edit>
bool UpdateEmployee(const Str255& file, Edit edit, int claims[3]) {
    SmallInt ref = 0;
    if (HOpenDF(kVolumeRefNum, EmployeeFolder(), file, fsRdWrPerm, &ref) != noErr) return false;
    NewRecord rec{};
    LongInt count = sizeof rec;
    OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
    if (err == noErr && count != LongInt(sizeof rec)) err = eofErr;
    if (err == noErr) {
        const NewRecord before = rec;
        edit(rec);
        // A record the row leaves as it was is not written again.
        if (std::memcmp(&before, &rec, sizeof rec) != 0) {
            count = sizeof rec;
            err = SetFPos(ref, fsFromStart, 0);
            if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("NewRecord"));
        }
    }
    for (LongInt at = kNewRecordSize; err == noErr && claims; at += kOtherRecordSize) {
        OtherRecord item{};
        count = kOtherRecordSize;
        if (SetFPos(ref, fsFromStart, at) != noErr ||
            PAYROLLVARIABLES_ADJREAD(ref, &count, &item, Str255("OtherRecord")) != noErr || count != kOtherRecordSize)
            break;
        if (item.kind != kItemDeduction) continue;
        bool set = false;
        const SmallInt was = item.claims;
        const bool tests[3] = {BITCHECKER_DEDISFEDERAL(item.typeWord), BITCHECKER_DEDISSTATE(item.typeWord),
                               BITCHECKER_DEDISLOCAL(item.typeWord)};
        for (int k = 0; k < 3; ++k)
            if (tests[k]) {
                item.claims = SmallInt(claims[k]);
                set = true;
            }
        if (!set || item.claims == was) continue;
        count = kOtherRecordSize;
        err = SetFPos(ref, fsFromStart, at);
        if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &item, Str255("OtherRecord"));
    }
    const OSErr closed = FSClose(ref);
    return err == noErr && closed == noErr;
}

// The employee file of a new or existing employee of that file name; false
// when it can be neither found nor made.
bool EnsureEmployee(const Str255& file, bool& created) {
    created = false;
    FInfo info{};
    if (HGetFInfo(kVolumeRefNum, EmployeeFolder(), file, &info) == noErr) return info.fdType == kEmployeeFileType;
    FSSpec source{}, target{};
    FSMakeFSSpec(kVolumeRefNum, EmployeeFolder(), Str255(kDefaultStationeryName), &source);
    FSMakeFSSpec(kVolumeRefNum, EmployeeFolder(), file, &target);
    created = DupeStationary(source, target) == noErr;
    return created;
}

void RebuildMasterList() {
    const Str255 master(kMasterListName);
    HDelete(kVolumeRefNum, EmployeeFolder(), master);
    CARBONSUPPORT_CREATE(master, EmployeeFolder(), kEmployeeFileCreator, kEmployeeListType);
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(master, EmployeeFolder(), &ref) != noErr) return;
    UTILITIES_BUILDEMPLOYEELISTS(EmployeeFolder(), kScanEmployeeFiles, ref, nullptr);
    FSClose(ref);
}

void SetStates(NewRecord& rec, const Str255& state) {
    rec.state = PStr<3>(state);
    rec.state2 = PStr<3>(state);
    rec.state3 = PStr<3>(state);
}

// Rows of an employee file: the columns a row has, each cell whole; ETX is text.
importemployees::RowFormat EmployeeRowFormat(int columns) {
    importemployees::RowFormat format;
    format.maxFields = columns;
    format.fieldLength = 255;
    format.etxEndsField = false;
    format.laterFieldsReplaceLast = false;
    return format;
}

// The lines skipped of an employee file: every one counted, the first
// kLoggedSkips kept to be named one by one in the "Payroll Log".
constexpr std::size_t kLoggedSkips = 200;
struct Skipped {
    std::size_t count = 0;
    std::vector<std::string> logged;
    void add(std::string why) {
        ++count;
        if (logged.size() < kLoggedSkips) logged.push_back(std::move(why));
    }
    bool empty() const { return count == 0; }
};

// The rows of an employee file from outside (in folder), read a line at a
// time through the one reader of outside files: each row of a line that
// passes its checks is handed to each; each line refused is added to skipped
// (and to damage, which counts it), as it is found.
outsidetext::Result ForEachEmployeeRow(LongInt folder, const Str255& name, const outsidetext::Reader& reader,
                                       int columns, outsidetext::Damage& damage,
                                       const std::function<void(const importemployees::Row&)>& each) {
    const importemployees::RowFormat format = EmployeeRowFormat(columns);
    importemployees::Row row;
    return outsidetext::ReadFile(folder, name, reader, "The file " + utilities::Quoted(name).utf8(), damage,
                                 [&](const outsidetext::Line& line) {
                                     importemployees::FillRow(line.text, format, row);
                                     row.lineNumber = line.number;
                                     row.ended = line.ended;
                                     each(row);
                                     return true;
                                 });
}

// Why a row is not taken when the end of the file cut it off before its line end.
std::string CutShort(long lineNumber) {
    return "line " + std::to_string(lineNumber) + " (the file ends inside it, before its line end)";
}

// The most a pay rate may be when the employee's record holds it times
// periods (an hour's rate 2,080 times a year) in cents.
double MostRate(int periods) { return double(std::numeric_limits<LongInt>::max() / periods) / 100.0; }

// Why a pay rate cell is refused (empty when it is taken): not a number, or
// outside 0 to the most the employee's record holds for that pay basis.
std::string RateRefused(const Str255& text, double& rate, int periods, const char* basis) {
    const double most = MostRate(periods);
    if (importemployees::ReadNumber(text, rate) && rate >= 0 && rate <= most) return {};
    return "the pay rate \"" + text.utf8() + "\" is not a number " + utilities::RangeText(0, most, 2) +
           ", the most " + basis + " may be";
}

// Tells how many rows were skipped, when any was, after what was imported
// (counts); the first kLoggedSkips of them go to the "Payroll Log", one line
// each, and the count of the others after them.
void ReportSkipped(const FSSpec& file, const std::string& counts, const Skipped& skipped) {
    if (skipped.empty()) return;
    const std::string quoted = utilities::Quoted(Str255(file.name)).utf8();
    for (const std::string& why : skipped.logged)
        V11LOGGER_ADDTOLOGFILE(Str255(("Employee import of " + quoted + " skipped " + why)));
    const std::size_t unlogged = skipped.count - skipped.logged.size();
    if (unlogged > 0)
        V11LOGGER_ADDTOLOGFILE(Str255(("Employee import of " + quoted + " skipped " +
                                       utilities::GroupedCount(int64_t(unlogged)) + " more lines")));
    // The note names the first lines skipped (the rest counted) and the file.
    const std::string message = utilities::NamesWithin(
        "From " + quoted + ": " + counts + "  " + utilities::GroupedCount(int64_t(skipped.count)) +
            (skipped.count == 1 ? " line was skipped: " : " lines were skipped: "),
        skipped.logged,
        unlogged > 0 ? "; the Payroll Log lists the first " + std::to_string(skipped.logged.size()) + "." :
                       "; the Payroll Log lists each with its reason.",
        utilities::kAlertTextRoom, "; ", unlogged);
    utilities::NoteMessage(Str255((message)));
}

// An import a stop ended between two lines: no alert waits (the program is
// ending); the "Payroll Log" and the diagnostic log name where it stopped and
// the employees taken so far, whose files and "Master List" are whole.
void TellStopped(const outsidetext::Result& result, const Skipped& taken) {
    const std::string text = utilities::NamesWithin(
        "Employee import stopped: " + result.message + "; " + utilities::GroupedCount(int64_t(taken.count)) +
            (taken.count == 1 ? " employee was" : " employees were") + " added or updated before" +
            (taken.empty() ? "" : ": "),
        taken.logged, ".", utilities::kAlertTextRoom, "; ", taken.count - taken.logged.size());
    V11LOGGER_ADDTOLOGFILE(Str255(text));
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(text));
}

// A file with no employee's line in it: told, as nothing was imported.
void TellNoEmployees(const FSSpec& file) {
    utilities::NoteMessage(Str255::fromBytes("The file " + std::string(utilities::Quoted(Str255(file.name)).bytes()) +
                                             " holds no employees, so none were imported."));
}

std::string ImportedCount(int imported) {
    return std::to_string(imported) + (imported == 1 ? " employee was" : " employees were") + " imported.";
}

// Blanks around a name stand for nothing: they are dropped before the name is
// compared or becomes a file name.
Str255 Trimmed(const Str255& text) {
    std::string_view s = text.bytes();
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return Str255::fromBytes(s);
}

// A state's postal code (or none at all).
bool KnownState(const Str255& text) {
    const Str255 s = Trimmed(text);
    return s.size() == 0 || utilities::KnownStateCode(s.bytes());
}

bool MayEditEmployees() {
    if (GLOBALVARIABLES_SECONDARYSEC.signedIn) return false;
    const SecurityRec& s = GLOBALVARIABLES_THESECURITY;
    return !s.signedIn || (s.accessBits & 2) != 0;
}

}  // namespace

namespace importemployees {

std::string RefusedFileName(const Str255& fileName) {
    if (fileName.size() > kMaxImportedFileName) return "is too long";
    if (fileName.size() == 0 || !platform::IsGoodFileName(fileName)) return "cannot be a file name";
    std::string upper(fileName.bytes());
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const char* suffix : {".RECS", ".LOGS", ".TXT", ".PRG", ".EVAL"}) {
        const std::string s(suffix);
        if (upper.size() >= s.size() && upper.compare(upper.size() - s.size(), s.size(), s) == 0)
            return "ends in " + s;
    }
    FInfo info{};
    if (HGetFInfo(kVolumeRefNum, EmployeeFolder(), fileName, &info) == noErr && info.fdType != kEmployeeFileType)
        return "is a file of no employee";
    return std::string();
}

}  // namespace importemployees

SmallInt DupeStationary(const FSSpec& source, const FSSpec& target) {
    FInfo info{};
    if (FSpGetFInfo(&source, &info) != noErr) return fnfErr;
    if (FSpGetFInfo(&target, &info) == noErr) return dupFNErr;
    const Str255 name(target.name);
    const Str255 history = DISKUTILS_RECSNAME(name);
    if (HGetFInfo(kVolumeRefNum, target.parID, history, &info) == noErr) return dupFNErr;
    SmallInt err = CARBONSUPPORT_FSDUPLICATE(Str255(source.name), name, target.parID);
    if (err != noErr) return err;
    if (CARBONSUPPORT_GETFINFO(name, target.parID, &info) == noErr) {
        info.fdType = kMakingEmployeeType;
        info.fdCreator = kEmployeeFileCreator;
        CARBONSUPPORT_SETFINFO(name, target.parID, info);
    }
    err = CARBONSUPPORT_CREATE(history, target.parID, kEmployeeFileCreator, kPayHistoryFileType);
    if (err != noErr) return err;
    const SmallInt version = kEmployeeFileVersion;
    for (const Str255& file : {name, history}) {
        err = EDITCOMPINFO_PUTRESOURCE(file, target.parID, kVersionResType, kVersionResID, &version, sizeof version,
                                       "VersionHndl");
        if (err != noErr) return err;
    }
    if (CARBONSUPPORT_GETFINFO(name, target.parID, &info) != noErr) return fnfErr;
    info.fdFlags = uint16_t(info.fdFlags & ~uint16_t(256));
    info.fdType = kEmployeeFileType;
    return CARBONSUPPORT_SETFINFO(name, target.parID, info);
}

void IMPORTEMPLOYEES_TRANSFORMNAME(const Str255& name, Str255& fileName) {
    const std::string_view s = name.bytes();
    // A name already written "Last, First" is the file name as it stands.
    if (s.find(',') != std::string_view::npos) {
        fileName = name;
        return;
    }
    std::size_t blank = std::string_view::npos;
    for (std::size_t i = s.size(); i-- > 0;)
        if (s[i] == ' ' && i + 1 < s.size()) {
            blank = i;
            break;
        }
    if (blank == std::string_view::npos) {
        fileName = name;
        return;
    }
    fileName = Str255::fromBytes(std::string(s.substr(blank + 1)) + ", " + std::string(s.substr(0, blank)));
}

void IMPORTEMPLOYEES_BUILDFILELIST(LongInt folderID, SmallInt kind, SmallInt refNum, ListHandle list) {
    Str255 unused;
    INITUTILS_INITBUILDFILELIST(folderID, kind, refNum, list, false, unused);
}

LongWord IMPORTEMPLOYEES_CONVERTMURTODATE(const Str255& text) {
    // Exactly six digits, day, month and year, that name a day on the calendar.
    const Str255 trimmed = Trimmed(text);
    const std::string_view s = trimmed.bytes();
    if (s.size() != 6 || s.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    auto pair = [&s](std::size_t at) { return SmallInt((s[at] - '0') * 10 + (s[at + 1] - '0')); };
    DateTimeRec d{};
    d.day = pair(0);
    d.month = pair(2);
    const int year = pair(4);
    d.year = SmallInt(year < 50 ? 2000 + year : 1900 + year);
    if (!utilities::IsStorableDate(d.year, d.month, d.day)) return 0;
    d.hour = d.minute = d.second = 1;
    unsigned long seconds = 0;
    DateToSeconds(&d, &seconds);
    return LongWord(seconds);
}

namespace {

// Reads an employee file the person chose row by row (as ForEachEmployeeRow);
// false when the import ends here: a file too long or that cannot be read
// is told (nothing was imported), and a stop between two lines is logged
// with the employees taken so far, whose "Master List" is rebuilt.
bool ImportRows(const FSSpec& file, int columns, Skipped& refused, const Skipped& taken,
                const std::function<void(const importemployees::Row&)>& each) {
    outsidetext::Damage damage;
    damage.onAdd = [&refused](long first, long last, const std::string& why) {
        refused.add(outsidetext::LinesText(first, last) + " (" + why + ")");
    };
    const outsidetext::Result result =
        ForEachEmployeeRow(file.parID, Str255(file.name), outsidetext::kEmployeeImport, columns, damage, each);
    switch (result.ending) {
    case outsidetext::Ending::Read:
        return true;
    case outsidetext::Ending::Stopped:
        RebuildMasterList();
        TellStopped(result, taken);
        return false;
    case outsidetext::Ending::TooLong:
    case outsidetext::Ending::Unreadable:
        break;
    }
    if (result.lines > 0) RebuildMasterList();
    utilities::StopMessage(Str255(result.message + (result.lines == 0 ? ", so no employees were imported."
                                                                      : ", so the import ended there.")));
    return false;
}

}  // namespace

void IMPORTEMPLOYEES_IMPORTTEXT(const FSSpec& file) {
    FInfo info{};
    if (FSpGetFInfo(&file, &info) == noErr && info.fdCreator == kBrovikCreator) {
        IMPORTEMPLOYEES_IMPORTBROVIK(file);
        return;
    }
    int added = 0, updated = 0;
    bool anyRecord = false;
    Skipped refused, taken;
    // The employee the row before made or updated, as it left him: a row
    // that changes nothing of him reads and writes no file again.
    std::optional<std::pair<Str255, NewRecord>> last;
    int lastClaims[3] = {0, 0, 0};
    const bool read = ImportRows(file, 16, refused, taken, [&](const importemployees::Row& row) {
        const auto col = [&row](int k, std::size_t width) { return Cut(row.fields[std::size_t(k)], width); };
        const Str255 first = col(1, 50);
        if (row.fieldCount == 0 || (row.fieldCount == 1 && first.size() == 0)) return;
        if (EqualString(first, Str255("Name:"), false, true)) return;
        anyRecord = true;
        // A row needs its line end: one the end of the file cut off is no employee.
        if (!row.ended) {
            refused.add(CutShort(row.lineNumber));
            return;
        }
        double rate = 0;
        int claims[3] = {0, 0, 0}, status = 1;
        const std::string line = "line " + std::to_string(row.lineNumber);
        const bool hourly = !(row.fields[8].bytes() == "x" || row.fields[8].bytes() == "X");
        const Str255 ssn = Trimmed(col(6, 14)), state = Trimmed(col(4, 3));
        std::string bad = RateRefused(Trimmed(row.fields[7]), rate, hourly ? 2080 : 52,
                                      hourly ? "an hourly rate" : "a weekly salary");
        const char* const claimNames[3] = {"federal", "state", "local"};
        for (int k = 0; k < 3 && bad.empty(); ++k)
            if (!ReadClaims(row.fields[std::size_t(9 + k)], claims[k]))
                bad = std::string("the ") + claimNames[k] + " allowances \"" + row.fields[std::size_t(9 + k)].utf8() +
                      "\" are no whole number from 0 to " + std::to_string(diskutils::kMostAllowances);
        if (bad.empty() && !ReadSmall(row.fields[12], 1, status, 1, 4))
            bad = "the filing status \"" + row.fields[12].utf8() + "\" is not 1 to 4";
        if (bad.empty() && ssn.size() > 0)
            if (const std::string problem = utilities::SocialSecurityNumberProblem(ssn); !problem.empty())
                bad = "the social security number \"" + ssn.utf8() + "\" " + problem;
        if (bad.empty() && !KnownState(state)) bad = "the state \"" + state.utf8() + "\" is not a state's postal code";
        if (!bad.empty()) {
            refused.add(line + " (" + bad + ")");
            return;
        }
        Str255 recordName, fileName;
        if (Trimmed(first).bytes() == "NP") {
            const Str255 f = Trimmed(col(14, 32)), m = Trimmed(col(15, 32)), l = Trimmed(col(16, 32));
            recordName = m.size() > 0 ? f + " " + m + " " + l : f + " " + l;
            fileName = m.size() > 0 ? l + ", " + f + " " + m : l + ", " + f;
        } else {
            recordName = Trimmed(first);
            IMPORTEMPLOYEES_TRANSFORMNAME(recordName, fileName);
        }
        fileName = Trimmed(fileName);
        // (The employee of the row before was checked, and his file made, then.)
        const bool again = last && EqualString(last->first, fileName, false, true);
        const std::string why = again ? std::string() : importemployees::RefusedFileName(fileName);
        bool created = false;
        if (!why.empty()) {
            refused.add(line + " (the name " + fileName.utf8() + " " + why + ")");
            return;
        }
        // A row whose name is an existing employee's updates him; when its
        // social security number is another one, the person is asked first.
        NewRecord known{};
        if (again) known = last->second;
        const bool exists = again || timecard::ReadMasterRecord(fileName, known);
        const Str255 knownSSN = Trimmed(Str255(known.ssn));
        if (exists && ssn.size() > 0 && knownSSN.size() > 0 && !EqualString(ssn, knownSSN, false, true) &&
            !utilities::AskQuestion(Str255::fromBytes("The employee \"" + fileName.utf8() + "\" has the social "
                                                      "security number " + knownSSN.utf8() + ", but " + line +
                                                      " of the file gives " + ssn.utf8() + ".  Update him anyway?"))) {
            refused.add(line + " (" + fileName.utf8() + " has another social security number; not updated)");
            return;
        }
        NewRecord after{};
        const auto edit = [&](NewRecord& rec) {
            rec.name = PStr<40>(Cut(recordName, 40));
            rec.ssn = PStr<12>(ssn);
            rec.street = PStr<50>(col(2, 50));
            rec.city = PStr<30>(col(3, 50));
            SetStates(rec, state);
            rec.zip = PStr<10>(col(5, 14));
            rec.idNumber = PStr<32>(col(13, 32));
            rec.filingStatus = SmallInt(status);
            if (hourly) rec.flags |= LongInt(1) << efHourly;
            else rec.flags &= ~(LongInt(1) << efHourly);
            rec.payRate = rate;
            after = rec;
        };
        if (again) {
            NewRecord same = known;
            edit(same);
            if (std::memcmp(&same, &known, sizeof same) == 0 && std::equal(claims, claims + 3, lastClaims)) return;
        }
        if (!EnsureEmployee(fileName, created) || !UpdateEmployee(fileName, edit, claims)) {
            last.reset();
            refused.add(line + " (its file cannot be written)");
            return;
        }
        last.emplace(fileName, after);
        std::copy(claims, claims + 3, lastClaims);
        if (created || !exists) {
            taken.add(fileName.utf8());
            ++added;
        } else {
            std::string changes;
            const auto note = [&changes](const char* what, const std::string& from, const std::string& to) {
                if (from != to) changes += std::string(changes.empty() ? "" : ", ") + what + " from \"" + from + "\" to \"" + to + "\"";
            };
            Str255 a, b;
            UTILITIES_REALTOSTRING(known.payRate, a, 2);
            UTILITIES_REALTOSTRING(after.payRate, b, 2);
            note("pay rate", a.utf8(), b.utf8());
            note("social security number", Str255(known.ssn).utf8(), Str255(after.ssn).utf8());
            note("street", Str255(known.street).utf8(), Str255(after.street).utf8());
            note("city", Str255(known.city).utf8(), Str255(after.city).utf8());
            note("state", Str255(known.state).utf8(), Str255(after.state).utf8());
            note("ZIP code", Str255(known.zip).utf8(), Str255(after.zip).utf8());
            note("filing status", std::to_string(known.filingStatus), std::to_string(after.filingStatus));
            if (!changes.empty()) {
                ++updated;
                taken.add(fileName.utf8());
                V11LOGGER_ADDTOLOGFILE(
                    Str255::fromBytes("Employee import updated \"" + fileName.utf8() + "\": " + changes));
            }
        }
    });
    if (!read) return;
    RebuildMasterList();
    if (added == 0 && updated == 0 && refused.empty() && !anyRecord) TellNoEmployees(file);
    // Employees already there that were changed are always told of.
    const std::string counts = std::to_string(added) + (added == 1 ? " employee was" : " employees were") +
                               " added and " + std::to_string(updated) + " updated.";
    if (!refused.empty()) ReportSkipped(file, counts, refused);
    else if (updated > 0)
        utilities::NoteMessage(Str255(("From " + utilities::Quoted(Str255(file.name)).utf8() +
                                                                ": " + counts + "  The Payroll Log lists what changed.")));
}

void IMPORTEMPLOYEES_IMPORTBROVIK(const FSSpec& file) {
    // One record per line: a line end always ends the record.
    int imported = 0;
    Skipped refused, taken;
    const bool read = ImportRows(file, 19, refused, taken, [&](const importemployees::Row& row) {
        const auto col = [&row](int k, std::size_t width) { return Cut(row.fields[std::size_t(k)], width); };
        if (row.fieldCount <= 1) return;  // a name alone is no record
        if (!row.ended) {
            refused.add(CutShort(row.lineNumber));
            return;
        }
        const std::string line = "line " + std::to_string(row.lineNumber);
        int claims = 0;
        if (!ReadClaims(row.fields[12], claims)) {
            refused.add(line + " (the allowances \"" + row.fields[12].utf8() +
                              "\" are no whole number from 0 to 99)");
            return;
        }
        const bool salaried = row.fields[14].bytes() == "0";
        double rate = 0;
        int period = 1;
        if (const std::string why = RateRefused(Trimmed(row.fields[salaried ? 19 : 16]), rate, salaried ? 1 : 2080,
                                                salaried ? "a yearly salary" : "an hourly rate");
            !why.empty()) {
            refused.add(line + " (" + why + ")");
            return;
        }
        if (!ReadSmall(row.fields[15], 1, period, 0, 254)) {
            refused.add(line + " (the pay period \"" + row.fields[15].utf8() + "\" is no whole number from 0 to 254)");
            return;
        }
        const Str255 ssn = Trimmed(col(7, 14));
        if (const std::string problem = ssn.size() > 0 ? utilities::SocialSecurityNumberProblem(ssn) : std::string();
            !problem.empty()) {
            refused.add(line + " (the social security number \"" + ssn.utf8() + "\" " + problem + ")");
            return;
        }
        // The dates: an empty cell is no date ("1/1/4" too, for the termination);
        // any other text must be a date on the calendar.
        LongWord birth = 0, hire = 0, termination = 0;
        const Str255 terminationText = row.fields[10].bytes() == "1/1/4" ? Str255() : row.fields[10];
        const struct {
            const Str255& text;
            LongWord& seconds;
        } dates[] = {{row.fields[8], birth}, {row.fields[9], hire}, {terminationText, termination}};
        std::string badDate;
        for (const auto& d : dates)
            if (badDate.empty() && !ReadDateCell(d.text, d.seconds)) badDate = d.text.utf8();
        if (!badDate.empty()) {
            refused.add(line + " (the date \"" + badDate + "\" is not a date on the calendar)");
            return;
        }
        // The filing status as the number the export gives (1 single, 2 married, ...).
        int status = 1;
        if (!ReadSmall(row.fields[13], 1, status, 1, 4)) {
            refused.add(line + " (the filing status \"" + row.fields[13].utf8() + "\" is not 1 to 4)");
            return;
        }
        Str255 fileName;
        IMPORTEMPLOYEES_TRANSFORMNAME(col(1, 50), fileName);
        const std::string why = importemployees::RefusedFileName(fileName);
        if (!why.empty()) {
            refused.add(line + " (the name " + fileName.utf8() + " " + why + ")");
            return;
        }
        bool created = false;
        int allClaims[3] = {claims, claims, claims};
        if (!EnsureEmployee(fileName, created) ||
            !UpdateEmployee(
                fileName,
                [&](NewRecord& rec) {
                    rec.name = PStr<40>(col(1, 40));
                    rec.ssn = PStr<12>(ssn);
                    rec.street = PStr<50>(col(2, 50));
                    rec.city = PStr<30>(col(3, 50));
                    SetStates(rec, col(4, 3));
                    rec.zip = PStr<10>(col(5, 14));
                    rec.phone = PStr<14>(col(6, 14));
                    rec.filingStatus = SmallInt(status);
                    rec.payPeriod = SmallInt(period + 1);
                    if (salaried) rec.flags &= ~(LongInt(1) << efHourly);
                    else rec.flags |= LongInt(1) << efHourly;
                    if (termination != 0) rec.flags |= LongInt(1) << efTerminated;
                    else rec.flags &= ~(LongInt(1) << efTerminated);
                    rec.hireDate = hire;
                    rec.termDate = termination;
                    rec.birthDate = birth;
                    rec.payRate = rate;
                },
                allClaims)) {
            refused.add(line + " (its file cannot be written)");
            return;
        }
        ++imported;
        taken.add(fileName.utf8());
    });
    if (!read) return;
    RebuildMasterList();
    if (imported == 0 && refused.empty()) TellNoEmployees(file);
    ReportSkipped(file, ImportedCount(imported), refused);
}

// Leaves in the exchange file only its first line (the version) and the
// lines not imported, so that the next start offers those again and never
// the ones already imported (and, from keepFrom on when it is not 0, every
// line, which a stop left unread). Line ends are those the rows were read
// with; a last line the end of the file cut off stays without one (still cut short).
OSErr KeepOnlyLines(LongInt folder, const Str255& name, const std::vector<long>& lines, long keepFrom) {
    std::string bytes;
    LongInt tooLong = 0;
    if (const OSErr err = carbonsupport::ReadWholeDataFork(folder, name, bytes, outsidetext::kEmployeeExchange.mostBytes,
                                                           &tooLong);
        err != noErr || tooLong > 0)
        return err != noErr ? err : OSErr(memFullErr);
    std::vector<std::string> all;
    std::string current;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            all.push_back(current + "\r");
            current.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty()) all.push_back(current);
    std::string kept = all.empty() ? std::string() : all[0];
    for (long line : lines)
        if (line >= 1 && std::size_t(line) <= all.size() && line != 1 && (keepFrom <= 0 || line < keepFrom))
            kept += all[std::size_t(line - 1)];
    for (long line = std::max(keepFrom, 2L); keepFrom > 0 && std::size_t(line) <= all.size(); ++line)
        kept += all[std::size_t(line - 1)];
    SmallInt ref = 0;
    OSErr err = HOpenDF(kVolumeRefNum, folder, name, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    err = SetEOF(ref, 0);
    if (err == noErr) err = SetFPos(ref, fsFromStart, 0);
    LongInt count = LongInt(kept.size());
    if (err == noErr) err = FSWrite(ref, &count, kept.data());
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

namespace {

// Why a record of the exchange file cannot be imported (empty when it can).
std::string ExchangeRecordRefused(const importemployees::Row& r, const Str255& ssn, int& status) {
    if (!r.ended) return "the file ends inside it, before its line end";
    if (!ReadSmall(r.fields[16], 1, status, 1, 4)) return "the filing status \"" + r.fields[16].utf8() + "\" is not 1 to 4";
    // A date cell that is not empty must be six digits DDMMYY of a day on the calendar.
    const struct {
        const char* name;
        const Str255& text;
    } dates[] = {{"birth date", r.fields[14]}, {"hire date", r.fields[15]}};
    for (const auto& d : dates)
        if (Trimmed(d.text).size() > 0 && IMPORTEMPLOYEES_CONVERTMURTODATE(d.text) == 0)
            return std::string("the ") + d.name + " \"" + d.text.utf8() + "\" is not a date DDMMYY on the calendar";
    if (ssn.size() > 0)
        if (const std::string problem = utilities::SocialSecurityNumberProblem(ssn); !problem.empty())
            return "the social security number \"" + ssn.utf8() + "\" " + problem;
    return {};
}

// A record of the exchange file: a line after the first that is not empty
// and not a "Name:" heading.
bool IsExchangeRecord(const importemployees::Row& r) {
    if (r.lineNumber == 1) return false;
    const Str255 first = r.fields[1];
    return !(r.fieldCount <= 1 && (first.size() == 0 || EqualString(first, Str255("Name:"), false, true)));
}

}  // namespace

void IMPORTEMPLOYEES_IMPORTFAFILE() {
    const LongInt defaults = GLOBALVARIABLES_ALTVREFS[kDefaultsFolderSlot];
    const Str255 exchange(importemployees::kExchangeFileName);
    const std::string where = "the file \"DARUEmployeeExport\" in the \"Defaults ƒ\" folder";
    {
        FInfo info{};
        if (HGetFInfo(kVolumeRefNum, defaults, exchange, &info) != noErr) return;
    }
    // A first look: the version and how many records there are (a line
    // refused by the reader is a record that will not be imported).
    std::optional<importemployees::Row> header;
    std::size_t records = 0;
    std::string headerRefused;
    outsidetext::Damage looked;
    looked.onAdd = [&](long first, long, const std::string& why) {
        if (first == 1) headerRefused = why;
        else ++records;
    };
    const outsidetext::Result look = ForEachEmployeeRow(
        defaults, exchange, outsidetext::kEmployeeExchange, 16, looked, [&](const importemployees::Row& r) {
            if (r.lineNumber == 1) header = r;
            else if (IsExchangeRecord(r)) ++records;
        });
    if (look.ending == outsidetext::Ending::Stopped) return;
    if (look.ending != outsidetext::Ending::Read) {
        // Told and kept as a damaged one is, in the same words.
        V11LOGGER_ADDTOLOGFILE(Str255(look.message + "; nothing was imported and the file was left where it is."));
        utilities::StopMessage(Str255(look.message + ", so nothing was imported.  It was left where it is."));
        return;
    }
    // The first line gives the version: an empty field reads as 0, a number
    // above 1 is a newer version, and any other text (or a first line the
    // end of the file cuts off, or the reader refuses) is damage.
    double version = 0;
    if (header && header->ended && importemployees::ReadNumber(header->fields[1], version) && version > 1) {
        utilities::StopMessage(Str255("Sorry, but the file \"DARUEmployeeExport\", located in the \"Defaults ƒ\" folder "
                                      "is a newer version than I can read.  Contact Zeruvu for an upgrade."));
        return;
    }
    std::string damage;
    if (!headerRefused.empty())
        damage = "is damaged: its first line cannot be read (" + headerRefused + ")";
    else if (!header)
        damage = "is empty";
    else if (!header->ended)
        damage = "is damaged: the file ends inside its first line";
    else if (!importemployees::ReadNumber(header->fields[1], version) || version < 0 || version != std::floor(version))
        damage = "is damaged: its first line gives the version \"" + Cut(header->fields[1], 20).utf8() +
                 "\", which is no whole number";
    if (damage.empty() && records == 0) damage = "holds no employee records";
    if (!damage.empty()) {
        V11LOGGER_ADDTOLOGFILE(Str255("The employee exchange file \"DARUEmployeeExport\" " + damage +
                                      "; nothing was imported and the file was left where it is."));
        utilities::StopMessage(Str255("Sorry, but " + where + " " + damage +
                                      ", so nothing was imported.  It was left where it is."));
        return;
    }
    // Another program dropped this file: the person decides, with the right to edit employees.
    if (!MayEditEmployees()) {
        V11LOGGER_ADDTOLOGFILE(Str255("The employee exchange file \"DARUEmployeeExport\" was not imported: the person "
                                      "signed in may not edit employees."));
        return;
    }
    const std::string question = "Another program has left " + std::to_string(records) +
                                 (records == 1 ? " employee record" : " employee records") +
                                 " to import in \"DARUEmployeeExport\" in the \"Defaults ƒ\" "
                                 "folder.  Do you want to import them now?";
    if (!utilities::AskQuestion(Str255(question.c_str()))) {
        V11LOGGER_ADDTOLOGFILE(Str255("The employee exchange file \"DARUEmployeeExport\" was left to import later."));
        return;
    }
    // The employees there are, by file name and social security number.
    std::vector<std::pair<Str255, Str255>> known;
    std::vector<EZEntryRec> entries;
    EZReadList(Str255(kMasterListName), entries);
    for (const EZEntryRec& e : entries) {
        NewRecord rec{};
        if (timecard::ReadMasterRecord(Str255(e.name), rec)) known.emplace_back(Str255(e.name), Str255(rec.ssn));
    }
    int updated = 0, added = 0;
    std::vector<long> failed;
    std::string firstWhy;
    const auto fail = [&](long line, const std::string& why) {
        failed.push_back(line);
        if (firstWhy.empty()) firstWhy = "line " + std::to_string(line) + ": " + why;
        V11LOGGER_ADDTOLOGFILE(Str255("The employee exchange file \"DARUEmployeeExport\": line " +
                                      std::to_string(line) + " was not imported: " + why + "."));
    };
    outsidetext::Damage damaged;
    // A record the reader refused is every line of it, named once.
    damaged.onAdd = [&](long first, long last, const std::string& why) {
        for (long line = first; line <= last; ++line) failed.push_back(line);
        const std::string lines = outsidetext::LinesText(first, last);
        if (firstWhy.empty()) firstWhy = lines + ": " + why;
        V11LOGGER_ADDTOLOGFILE(Str255("The employee exchange file \"DARUEmployeeExport\": " + lines +
                                      (first == last ? " was" : " were") + " not imported: " + why + "."));
    };
    const outsidetext::Result read = ForEachEmployeeRow(
        defaults, exchange, outsidetext::kEmployeeExchange, 16, damaged, [&](const importemployees::Row& row) {
        if (!IsExchangeRecord(row)) return;
        const importemployees::Row* r = &row;
        const auto col = [r](int k, std::size_t width) { return Cut(r->fields[std::size_t(k)], width); };
        const Str255 ssn = Trimmed(col(4, 14));
        int status = 1;
        if (const std::string why = ExchangeRecordRefused(row, ssn, status); !why.empty()) {
            fail(r->lineNumber, why);
            return;
        }
        // Names without the blanks around them, and no double blank for a
        // missing middle name.
        const Str255 firstName = Trimmed(col(1, 50)), middle = Trimmed(col(2, 50)), last = Trimmed(col(3, 50));
        const Str255 fullName = middle.size() > 0 ? firstName + " " + middle + " " + last : firstName + " " + last;
        auto edit = [&](NewRecord& rec) {
            rec.name = PStr<40>(Cut(Trimmed(fullName), 40));
            rec.ssn = PStr<12>(ssn);
            rec.street = PStr<50>(col(5, 50));
            rec.city = PStr<30>(col(6, 50));
            SetStates(rec, col(7, 3));
            rec.zip = PStr<10>(col(8, 14));
            rec.phone = PStr<14>(col(9, 14));
            rec.contact = PStr<40>(Cut(col(10, 50) + " " + col(11, 50) + " " + col(12, 50), 40));
            rec.contactPhone = PStr<14>(col(13, 14));
            rec.birthDate = IMPORTEMPLOYEES_CONVERTMURTODATE(r->fields[14]);
            rec.hireDate = IMPORTEMPLOYEES_CONVERTMURTODATE(r->fields[15]);
            rec.filingStatus = SmallInt(status);
        };
        // Only an equal social security number that is not empty names an employee.
        const auto same = std::find_if(known.begin(), known.end(), [&ssn](const auto& k) {
            return ssn.size() > 0 && EqualString(k.second, ssn, false, false);
        });
        if (same != known.end()) {
            if (UpdateEmployee(same->first, edit, nullptr)) ++updated;
            else fail(r->lineNumber, "the file of the employee \"" + same->first.utf8() + "\" cannot be written");
            return;
        }
        // A new employee under a name no other file has.
        const Str255 base =
            Cut(Trimmed(middle.size() > 0 ? last + ", " + firstName + " " + middle : last + ", " + firstName),
                kMaxImportedFileName);
        Str255 fileName;
        for (int n = 1; n <= 9 && fileName.size() == 0; ++n) {
            const std::string tail = n == 1 ? std::string() : " " + std::to_string(n);
            const Str255 candidate = Cut(base, kMaxImportedFileName - tail.size()) + tail.c_str();
            FInfo info{};
            if (importemployees::RefusedFileName(candidate).empty() &&
                HGetFInfo(kVolumeRefNum, EmployeeFolder(), candidate, &info) != noErr &&
                HGetFInfo(kVolumeRefNum, EmployeeFolder(), DISKUTILS_RECSNAME(candidate), &info) != noErr)
                fileName = candidate;
        }
        bool created = false;
        int noClaims[3] = {0, 0, 0};
        if (fileName.size() == 0 || !EnsureEmployee(fileName, created) || !created ||
            !UpdateEmployee(fileName, edit, noClaims)) {
            fail(r->lineNumber, fileName.size() == 0 ? "no free file name is left for \"" + base.utf8() + "\""
                                                     : "the employee file \"" + fileName.utf8() + "\" cannot be made");
            return;
        }
        known.emplace_back(fileName, ssn);
        ++added;
    });
    // A stop (or a file no longer readable) leaves the lines not reached in the file, to be offered again.
    const long keepFrom = read.ending == outsidetext::Ending::Read ? 0 : std::max(read.lines, 2L);
    if (failed.empty() && keepFrom == 0) HDelete(kVolumeRefNum, defaults, exchange);
    else if (const OSErr err = KeepOnlyLines(defaults, exchange, failed, keepFrom); err != noErr)
        PAYROLLVARIABLES_CONSOLEWRITE(Str255::fromBytes("The employee exchange file could not be cut to its failed "
                                                        "lines (error " + std::to_string(err) + ")"));
    RebuildMasterList();
    if (GLOBALVARIABLES_THEDEFAULTS)
        (**TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS)).fileNames[kFileEmployeeList] = PStr<33>(kMasterListName);
    std::string log = "Imported the employee exchange file \"DARUEmployeeExport\": " + std::to_string(updated) +
                      " updated, " + std::to_string(added) + " added";
    // A stop ends the import with no alert (the program is ending): the log says where.
    if (read.ending != outsidetext::Ending::Read) {
        V11LOGGER_ADDTOLOGFILE(Str255(log + "; then it ended: " + read.message + ".  The lines from there on were kept "
                                            "in the file, to be imported at the next start."));
        if (read.ending == outsidetext::Ending::Stopped) return;
    }
    if (!failed.empty()) log += ", lines " + Lines(failed) + " not imported (only they were kept in the file)";
    V11LOGGER_ADDTOLOGFILE(Str255((log + ".").c_str()));
    if (!failed.empty())
        utilities::StopMessage(Str255((failed.size() == 1 ? "Line " : "Lines ") + Lines(failed) +
                                      " of \"DARUEmployeeExport\" could not be imported, so only " +
                                      (failed.size() == 1 ? "that line was" : "those lines were") +
                                      " kept in the file in the \"Defaults ƒ\" folder.  L" + firstWhy.substr(1) +
                                      (failed.size() == 1 ? "." : "; the Payroll Log gives the reason of each.")));
}

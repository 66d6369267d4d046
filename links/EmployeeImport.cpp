// The import of the accounting program's employee list.
#include "links/EmployeeImport.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoops.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/MultiMainDLogs.h"
#include "platform/Dates.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/IdentityFields.h"
#include "ui/Utilities.h"

// Reads an accounting program's employee list line by line and turns it into employee files. An
// "EMP" line is checked and, if accepted, becomes a copy of the stationery with its own note and
// pay history; either way its outcome goes on the chain headed by this handle. A "QBP EMPLOYEE"
// line is matched to the chain by employee number, and the master record of the file it finds is
// read, changed and written back. An "EMP" line must therefore come before its pay data. The chain
// is emptied before the first line is read and again after the employees made are counted.
QBEmpHndl QUICKBOOKSLINK_QBC_FIRSTEMP = nullptr;

namespace {

constexpr SmallInt kEmployeeFolderSlot = 1;
constexpr const char* kNoteSuffix = ".TXT";
constexpr OSType kTextType = FourCC("TEXT");
constexpr ResType kVersionResType = FourCC("PyVs");
constexpr ResType kCustomFieldsResType = FourCC("Efld");
constexpr SmallInt kEmployeeFileVersion = 2;
constexpr SmallInt kNoDivisionEntry = 255;
constexpr int kFlagImported = 0;     // set by every pay-data line
constexpr int kFlagPayDataBit = 10;  // cleared only by an "N" in field 33
constexpr int kFlagReleased = 18;    // the release date is set

void ResetChain();
// This object takes the function's address, so ResetChain is declared ahead of its body.
const GlobalReset kResetChain(&ResetChain);

// Frees the chain from its head. The link is read before its handle is disposed of, since the
// record is gone afterwards. The head ends nil, so a call on an empty chain does nothing.
void DisposeChain() {
    while (QUICKBOOKSLINK_QBC_FIRSTEMP) {
        QBEmpHndl next = (**QUICKBOOKSLINK_QBC_FIRSTEMP).next;
        DisposeHandle(reinterpret_cast<Handle>(QUICKBOOKSLINK_QBC_FIRSTEMP));
        QUICKBOOKSLINK_QBC_FIRSTEMP = next;
    }
}
void ResetChain() { DisposeChain(); }

LongInt EmployeeFolder() { return GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot]; }

// Field n (from 1) of a line.
const Str255& Field(const links::BuildingBlock& line, int n) { return line.fields[n - 1]; }
std::string Text(const links::BuildingBlock& line, int n) { return std::string(Field(line, n).bytes()); }

// The employee number of a line, read strictly; kNoNumber for a text that is
// no whole number, which no pay-data line matches.
constexpr LongInt kNoNumber = INT32_MIN;
// The accepted range starts one above INT32_MIN, which keeps kNoNumber apart from the numbers a
// line can really give.
LongInt Number(const Str255& text) {
    LongInt n = 0;
    return utilities::ReadFixedPoint(text, 0, n, int64_t(INT32_MIN) + 1, INT32_MAX) ? n : kNoNumber;
}

// Entries go on at the tail because the pay-data lookup lets the last entry of a number win. An
// empty fileName marks a refused line: the count skips it and its pay data are dropped. When no
// handle can be had, nothing is appended.
void AppendEntry(LongInt number, const Str255& name, const Str255& fileName) {
    auto entry = reinterpret_cast<QBEmpHndl>(NewHandleClear(sizeof(QBEmpRec)));
    if (!entry) return;
    (**entry).number = number;
    (**entry).name = PStr<75>(name);
    (**entry).fileName = PStr<32>(fileName);
    (**entry).next = nullptr;
    if (!QUICKBOOKSLINK_QBC_FIRSTEMP) {
        QUICKBOOKSLINK_QBC_FIRSTEMP = entry;
        return;
    }
    QBEmpHndl last = QUICKBOOKSLINK_QBC_FIRSTEMP;
    while ((**last).next) last = (**last).next;
    (**last).next = entry;
}

// A line that makes no employee is said with the employee's name, or with
// the number when the line gives no name.
void Refuse(const Str255& employee, const Str255& number, const std::string& why) {
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
    const std::string name(employee.bytes());
    const std::string who = name.find_first_not_of(' ') == std::string::npos
                                ? "The employee number " + std::string(number.bytes())
                                : "The employee \"" + name + "\"";
    utilities::StopMessage(Str255::fromBytes(who + " was not imported: " + why));
}

// Whether a file of the employee folder exists; Unusable (nothing looked up)
// for a name that is no plain name.
enum class Presence { Missing, Present, Unusable };
// Only fnfErr counts as a free name. Any other error gives Unusable, so a lookup that failed for
// some other reason is not taken for a missing file.
Presence Look(const Str255& name, FSSpec& spec) {
    const OSErr err = DISKUTILS_EMPLOYEEFILESPEC(name, EmployeeFolder(), &spec);
    if (err == noErr) return Presence::Present;
    return err == fnfErr ? Presence::Missing : Presence::Unusable;
}

// A date of the import: 0 for "0/0/0" and for an empty field (no date);
// false for any other text that is no date on the calendar.
bool ImportDate(const Str255& text, LongWord& seconds) {
    // The trimmed copy serves only the test for "no date"; ReadDate gets the text as it came. A
    // text of blanks alone is erased whole and so counts as empty.
    std::string s(text.bytes());
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s.empty() || s == "0/0/0" || s == "00/00/00" || s == "00/00/0000") {
        seconds = 0;
        return true;
    }
    return utilities::ReadDate(text, seconds);
}

// Tells that a value of an employee's pay data was not imported: "The
// <what> of "<name>" ("<text>") <why>: it was not imported."
void TellNotImported(const Str255& name, const Str255& text, const char* what, const char* why) {
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
    utilities::StopMessage(Str255::fromBytes(std::string("The ") + what + " of \"" + std::string(name.bytes()) +
                                             "\" (\"" + std::string(text.bytes()) + "\") " + why +
                                             ": it was not imported."));
}

void SetFlag(LongInt& flags, int bit) { flags |= LongInt(1) << bit; }

// The master record of a new employee from an "EMP" line.
NewRecord NewEmployeeRecord(const links::BuildingBlock& line) {
    NewRecord rec{};
    rec.name = PStr<40>(Field(line, 2));
    std::string address;
    // Fields 6 to 10 become five CR-separated lines, empty ones included, the form
    // QUICKBOOKSLINK_SPLITADDRESS takes apart.
    for (int n = 6; n <= 10; ++n) address += (n > 6 ? "\r" : "") + Text(line, n);
    const Str255 joined = Str255::fromBytes(address);
    rec.street = PStr<50>(QUICKBOOKSLINK_SPLITADDRESS(1, joined));
    rec.city = PStr<30>(QUICKBOOKSLINK_SPLITADDRESS(2, joined));
    rec.state = PStr<3>(QUICKBOOKSLINK_SPLITADDRESS(3, joined));
    rec.state2 = rec.state;
    rec.state3 = rec.state;
    rec.zip = PStr<10>(QUICKBOOKSLINK_SPLITADDRESS(4, joined));
    rec.ssn = PStr<12>(Field(line, 11));
    rec.phone = PStr<14>(Field(line, 12));
    rec.contactPhone = PStr<14>(Field(line, 13));
    rec.group = kNoDivisionEntry;
    rec.department = kNoDivisionEntry;
    // Filing status 1 and pay period 1 stand until a "QBP EMPLOYEE" line sets them. An unknown
    // period word on that line gives 4, not this 1.
    rec.filingStatus = 1;
    rec.payPeriod = 1;
    rec.fileNames[3] = PStr<33>("Income Sources");
    rec.fileNames[4] = PStr<33>("Deduction Types");
    rec.fileNames[5] = PStr<33>("Employer Contributions");
    return rec;
}

// Writes rec over the master record at the start of the employee file.
OSErr WriteMasterRecord(const FSSpec& spec, const NewRecord& rec) {
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    // The write call gets a writable copy, so the caller's record stays as it is.
    NewRecord copy = rec;
    LongInt count = LongInt(sizeof copy);
    err = SetFPos(ref, fsFromStart, 0);
    if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &copy, Str255("NewRecord"));
    const OSErr closed = FSClose(ref);
    // The first error is returned; a failed close counts when the write itself went well.
    return err != noErr ? err : closed;
}

OSErr ReadMasterRecord(const FSSpec& spec, NewRecord& rec) {
    SmallInt ref = 0;
    OSErr err = FSpOpenDF(&spec, fsRdPerm, &ref);
    if (err != noErr) return err;
    LongInt count = LongInt(sizeof rec);
    err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
    // A short read is an error too, so the caller doesn't go on with a partly filled record and
    // write it back.
    if (err == noErr && count != LongInt(sizeof rec)) err = eofErr;
    FSClose(ref);
    return err;
}

// Makes the employee file name and its companions from the stationery; the
// first failure. What was made is removed again on a failure.
OSErr MakeEmployee(const links::BuildingBlock& line, const Str255& name, const FSSpec& file, const FSSpec& note,
                   const FSSpec& history) {
    const LongInt folder = EmployeeFolder();
    // Each step runs only while err is noErr, so the first failure skips the rest and leads to the
    // removal at the end. The duplicate comes first because the next steps change that copy.
    OSErr err = CARBONSUPPORT_FSDUPLICATE(Str255(kDefaultStationeryName), name, folder);
    if (err == noErr) {
        FInfo info{};
        err = FSpGetFInfo(&file, &info);
        if (err == noErr) {
            info.fdCreator = kEmployeeFileCreator;
            info.fdType = kEmployeeFileType;
            err = FSpSetFInfo(&file, &info);
        }
    }
    if (err == noErr) err = WriteMasterRecord(file, NewEmployeeRecord(line));
    if (err == noErr) {
        const SmallInt version = kEmployeeFileVersion;
        err = EDITCOMPINFO_PUTRESOURCE(name, folder, kVersionResType, 0, &version, Size(sizeof version), "VersionHndl");
    }
    if (err == noErr) {
        CustomEFieldRec fields{};
        // Fields 19 to 28 of an "EMP" line fill the ten custom values. The same numbers mean other
        // things on a "QBP EMPLOYEE" line, where 19 is the release date.
        for (int k = 0; k < 10; ++k) fields.values[k] = PStr<21>(Field(line, 19 + k));
        err = EDITCOMPINFO_PUTRESOURCE(name, folder, kCustomFieldsResType, 128, &fields, Size(sizeof fields),
                                       "CustomEFieldHndl");
    }
    if (err == noErr)
        err = carbonsupport::WriteFileBeside(note, Text(line, 14) + "\r", kEmployeeFileCreator, kTextType);
    if (err == noErr) {
        err = FSpCreate(&history, kEmployeeFileCreator, kPayHistoryFileType, 0);
        if (err == noErr) FSpCreateResFile(&history, kEmployeeFileCreator, kPayHistoryFileType, 0);
    }
    // The removal also runs for files that were not reached yet. Its results are ignored, and err
    // keeps the first failure for the message.
    if (err != noErr) {
        // Only what this line made: every name was missing before it began.
        for (const FSSpec* made : {&file, &note, &history}) FSpDelete(made);
    }
    return err;
}

}  // namespace

namespace links {

// Fields 17 "Doe", 15 "Jane" and 16 "Q" build "Doe, Jane Q" before cleaning. With field 16 empty
// the text ends in a blank, which is dropped. Blanks are dropped after the cut, since the cut
// itself can leave one at the end.
Str255 ImportedEmployeeFileName(const BuildingBlock& line) {
    if (Field(line, 15).empty() && Field(line, 16).empty() && Field(line, 17).empty()) return Str255();
    const std::string built = Text(line, 17) + ", " + Text(line, 15) + " " + Text(line, 16);
    std::string name(multimaindlogs::CleanFileName(Str255::fromBytes(built)).bytes());
    if (name.size() > kMaxEmployeeNameLength) name.resize(kMaxEmployeeNameLength);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const Str255 result = Str255::fromBytes(name);
    // The pay history's name is tested as well, because a name that passes alone may not pass in
    // its companion form.
    if (!platform::IsGoodFileName(result) || !platform::IsGoodFileName(DISKUTILS_RECSNAME(result))) return Str255();
    return result;
}

int ImportEmployeeList(const FSSpec& file) {
    DisposeChain();
    SmallInt ref = 0;
    const OSErr err = FSpOpenDF(&file, fsRdPerm, &ref);
    if (err != noErr) {
        utilities::StopMessage(Str255::fromBytes("The employee list \"" + std::string(Str255(file.name).bytes()) +
                                                 "\" could not be opened (error #" + std::to_string(err) + ")."));
        return 0;
    }
    BuildingBlock line;
    // Any result but noErr ends the loop, be it the end of the file or a read error; employees
    // made up to then stay and are counted. Lines with another first field are skipped.
    while (QUICKBOOKSLINK_READBUILDINGBLOCK(ref, line) == noErr) {
        if (Field(line, 1) == "EMP")
            QUICKBOOKSLINK_CONVERTEMPLOYEE(line, ref);
        else if (Field(line, 1) == "QBP EMPLOYEE")
            QUICKBOOKSLINK_CONVERTEMPLOYEEDATA(line, ref);
    }
    FSClose(ref);
    int made = 0;
    // The count comes from the chain, so it must be taken before the chain is disposed of.
    for (QBEmpHndl e = QUICKBOOKSLINK_QBC_FIRSTEMP; e; e = (**e).next)
        if (!(**e).fileName.empty()) ++made;
    DisposeChain();
    return made;
}

}  // namespace links

void QUICKBOOKSLINK_HANDLEQBEMPIMPORT() {
    const OSType types[] = {kTextType};
    FSSpec file{};
    if (!CARBONSUPPORT_MYGETFILE(0, types, 1, Str255(), file)) return;
    links::ImportEmployeeList(file);
    // The list is rebuilt whatever the count was, even when every line was refused.
    if (EZDialog()) {
        BuildEmpsList(GLOBALVARIABLES_EZEMPLIST, GLOBALVARIABLES_EZWINDOW, GLOBALVARIABLES_G_CURRENTMODE,
                      kMainEmployeeListItem);
        InvalEZWindow();
    }
}

void QUICKBOOKSLINK_CONVERTEMPLOYEE(const links::BuildingBlock& line, SmallInt) {
    const Str255 employee = Field(line, 2);
    const LongInt number = Number(Field(line, 3));
    const Str255 name = links::ImportedEmployeeFileName(line);
    FSSpec file{}, note{}, history{}, stationery{};
    // All three names must be Missing, since MakeEmployee deletes all three when it fails. An
    // empty name is not looked up at all.
    const Presence presences[] = {
        name.empty() ? Presence::Unusable : Look(name, file),
        name.empty() ? Presence::Unusable : Look(name + kNoteSuffix, note),
        name.empty() ? Presence::Unusable : Look(DISKUTILS_RECSNAME(name), history),
    };
    // Holds the first reason found. Each later check runs only while it is empty, so one line
    // gives one message at most.
    std::string refusal;
    for (Presence p : presences) {
        if (p == Presence::Unusable && refusal.empty())
            refusal = "its name can't be used as a file name.";
        else if (p == Presence::Present && refusal.empty())
            refusal = "a file named \"" + std::string(name.bytes()) +
                      "\" (or its .TXT or .RECS file) already exists in the employee files folder.";
    }
    const Str255 ssn = Field(line, 11);
    // A blank social security number is accepted; only one that is filled in is tested.
    if (refusal.empty() && ssn.bytes().find_first_not_of(' ') != std::string_view::npos)
        if (const std::string problem = utilities::SocialSecurityNumberProblem(ssn); !problem.empty())
            refusal = "its social security number \"" + std::string(ssn.bytes()) + "\" " + problem + ".";
    if (refusal.empty() && Look(Str255(kDefaultStationeryName), stationery) != Presence::Present)
        refusal = "the employee files folder has no \"Default Stationery\".";
    if (refusal.empty()) {
        const OSErr err = MakeEmployee(line, name, file, note, history);
        if (err != noErr) refusal = "its file could not be made (error #" + std::to_string(err) + ").";
    }
    if (!refusal.empty()) {
        Refuse(employee, Field(line, 3), refusal);
        // The pay data of a refused line go nowhere.
        AppendEntry(number, employee, Str255());
        return;
    }
    AppendEntry(number, employee, name);
}

void QUICKBOOKSLINK_CONVERTEMPLOYEEDATA(const links::BuildingBlock& line, SmallInt) {
    const LongInt number = Number(Field(line, 3));
    // Refused lines with unreadable numbers are on the chain as kNoNumber too, so without this
    // return an unreadable number here would match them.
    if (number == kNoNumber) return;
    Str255 name;
    bool found = false;
    // There is no early exit: a later entry of the same number replaces an earlier one, even when
    // the later one is a refused line with an empty name.
    for (QBEmpHndl e = QUICKBOOKSLINK_QBC_FIRSTEMP; e; e = (**e).next) {
        if ((**e).number != number) continue;
        name = Str255((**e).fileName);
        found = true;
    }
    if (!found || name.empty()) return;
    FSSpec spec{};
    // Besides testing that the file is still there, this fills spec for the read and the write
    // below.
    if (Look(name, spec) != Presence::Present) return;
    NewRecord rec{};
    if (ReadMasterRecord(spec, rec) != noErr) return;
    rec.filingStatus = QUICKBOOKSLINK_RETURNMSTATUS(Field(line, 20));
    rec.payPeriod = QUICKBOOKSLINK_RETURNPERIOD(Field(line, 6));
    LongInt flags = rec.flags;
    // An "N" only leaves the bit as the record has it; no step here clears a flag.
    if (Field(line, 33) != "N") SetFlag(flags, kFlagPayDataBit);
    SetFlag(flags, kFlagImported);
    // A yearly pay that is not a number is told; the rate stays as it was.
    // So does a pay below zero or too large for the employee's record.
    double yearly = 0.0;
    if (!utilities::ReadFieldReal(Field(line, 5), yearly)) {
        Cursor arrow;
        SetCursor(GetQDGlobalsArrow(&arrow));
        utilities::StopMessage(Str255::fromBytes("The pay of \"" + std::string(name.bytes()) + "\" (\"" +
                                                 std::string(Field(line, 5).bytes()) +
                                                 "\") is not a number: the pay rate was not imported."));
    } else if (yearly < 0 || !diskutils::AmountFitsInCents(yearly)) {
        TellNotImported(name, Field(line, 5), "pay", "is below zero or too large for the pay rate");
    } else {
        // The period code must already be set, as it gives the divisor. A yearly 52000 with
        // "BIWEEKLY" is code 3, 26 periods, and so a rate of 2000.
        rec.payRate = yearly / double(QUICKBOOKSLINK_COUNTPAYPERIODS(rec.payPeriod));
    }
    // A date that is no date on the calendar is told; the date stays as it was.
    LongWord date = 0;
    // An empty or zero date is accepted and stores 0, which clears the date in the record.
    if (ImportDate(Field(line, 18), date)) rec.hireDate = date;
    else TellNotImported(name, Field(line, 18), "date hired", "is no date on the calendar");
    if (ImportDate(Field(line, 19), date)) rec.termDate = date;
    else TellNotImported(name, Field(line, 19), "release date", "is no date on the calendar");
    // The record is tested, not the text, so a release date kept after an unreadable field still
    // sets the flag.
    if (rec.termDate != 0) SetFlag(flags, kFlagReleased);
    rec.flags = flags;
    GLOBALVARIABLES_THEERR = WriteMasterRecord(spec, rec);
}

// Works back from the last line that has text. "Jane Doe", "12 Main St", "Springfield, IL" and
// "62701" first become three lines, the last "Springfield, IL 62701". Its words give city
// "Springfield", state "IL" and ZIP code "62701". The first line has no digit, so the street is
// the second, "12 Main St".
Str255 QUICKBOOKSLINK_SPLITADDRESS(SmallInt part, const Str255& address) {
    // 1. At most five lines; CRs after the fourth are dropped from line 5.
    std::string lines[5];
    int at = 0;
    for (char c : address.bytes()) {
        if (c == '\r') {
            if (at < 4) ++at;
            continue;
        }
        lines[at].push_back(c);
    }
    // 2. The last line.
    int last = 0;
    for (int n = 4; n >= 1; --n) {
        if (!lines[n].empty()) {
            last = n;
            break;
        }
    }
    // 3. A ZIP code alone on its line joins the line before.
    if (last > 0 && lines[last].find_first_not_of("0123456789-") == std::string::npos) {
        lines[last - 1] += " " + lines[last];
        --last;
    }
    // 4. The words of the last line.
    std::vector<std::string> words(1);
    for (char c : lines[last]) {
        if (c == ',' || c == '.') continue;
        if (c == ' ') {
            // Once there are ten words a blank starts no new one, and the rest runs into the
            // tenth. Two blanks in a row make an empty word, which the city leaves out.
            if (words.size() < 10) words.emplace_back();
            continue;
        }
        if (words.back().size() < 30) words.back().push_back(c);
    }
    // 5. The state: the last word of two characters, else the first.
    std::size_t state = 0;
    // Searching from the end finds the state before a short word of the city: in "St. Paul MN
    // 55101" it stops at "MN" and not at "St".
    for (std::size_t w = words.size(); w-- > 0;) {
        if (words[w].size() == 2) {
            state = w;
            break;
        }
    }
    // 6.
    switch (part) {
        case 1:
            return Str255::fromBytes(QUICKBOOKSLINK_CONTAINSNUMBERS(Str255::fromBytes(lines[0])) ? lines[0] : lines[1]);
        case 2: {
            std::string city;
            // The city is every word before the state. When no word has two characters, state is 0
            // and the city comes out empty.
            for (std::size_t w = 0; w < state; ++w) {
                if (words[w].empty()) continue;
                city += (city.empty() ? "" : " ") + words[w];
            }
            return Str255::fromBytes(city);
        }
        case 3: return Str255::fromBytes(words[state]);
        case 4: return Str255::fromBytes(words.back());
        default: return Str255();
    }
}

bool QUICKBOOKSLINK_CONTAINSNUMBERS(const Str255& text) {
    return text.bytes().find_first_of("0123456789") != std::string_view::npos;
}

SmallInt QUICKBOOKSLINK_RETURNMSTATUS(const Str255& word) {
    if (word == "HEADOFHOUSE") return 4;
    if (word == "JOINTLY") return 3;
    if (word == "MARRIED") return 2;
    return 1;
}

SmallInt QUICKBOOKSLINK_RETURNPERIOD(const Str255& word) {
    struct Period {
        const char* word;
        SmallInt code;
    };
    static const Period kPeriods[] = {{"DAILY", 1},   {"WEEKLY", 2},    {"BIWEEKLY", 3}, {"SEMIMONTHLY", 4},
                                      {"MONTHLY", 5}, {"QUARTERLY", 7}, {"YEARLY", 9}};
    for (const Period& p : kPeriods)
        if (word == p.word) return p.code;
    // An unknown or empty word counts as code 4, which is 24 periods a year.
    return 4;
}

SmallInt QUICKBOOKSLINK_COUNTPAYPERIODS(SmallInt code) {
    // Indexed by code - 1. Codes 6 and 8 (10 and 2 periods) have entries here, though
    // QUICKBOOKSLINK_RETURNPERIOD has no word for them.
    static const SmallInt kPerYear[] = {365, 52, 26, 24, 12, 10, 4, 2, 1};
    // The result is at least 1 for any code, so the pay rate can be divided by it without a test
    // for zero.
    return code >= 1 && code <= 9 ? kPerYear[code - 1] : SmallInt(1);
}

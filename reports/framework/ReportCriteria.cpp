/*
 * Decides which employees and which dated records a report takes, from one program-wide set of
 * criteria and the program-wide date limit. An employee test reads the master record, checks the
 * enabled criteria in turn and stops at the first that fails; the paid-in-limit criterion also
 * scans the pay history in the employee's file and puts its posting dates to the date test. Files
 * that fail to read are gathered in shared state while a run object is alive, and the outermost
 * run names them when it ends. The criteria can also be drawn as centred lines of text.
 */
#include "reports/framework/ReportCriteria.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <string_view>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/ResourceFork.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"

Criteria REPORTUTILS_THECRITERIA;

void REPORTUTILS_RESETCRITERIA() { REPORTUTILS_THECRITERIA = Criteria{}; }

std::vector<CompanyDivision> REPORTUTILS_COMPANYDIVISIONS() {
    std::vector<CompanyDivision> divisions;
    // The defaults are held through a handle, hence the double pointer; while there are none the
    // list is empty, the same result as for a company file that does not open.
    const DefaultBlock* d =
        GLOBALVARIABLES_THEDEFAULTS ? *reinterpret_cast<DefaultBlock**>(GLOBALVARIABLES_THEDEFAULTS) : nullptr;
    if (!d) return divisions;
    SmallInt ref = 0;
    if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[0], Str255(d->fileNames[kFileCompany]), fsRdPerm, &ref) != noErr)
        return divisions;
    CompanyRec company{};
    LongInt count = sizeof company;
    // The company record is read for its length alone: it moves the file position to the first
    // division record. If it fails, the loop is skipped but the file is still closed.
    if (PAYROLLVARIABLES_ADJREAD(ref, &count, &company, Str255("CompanyRec")) == noErr) {
        for (;;) {
            DivisionRecord div{};
            // The read takes count by address and the length test below relies on it, so it is set
            // again for each record. A record cut short at the end of the file ends the list and
            // is not added.
            count = sizeof div;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &div, Str255("DivisionRecord")) != noErr ||
                count != LongInt(sizeof div))
                break;
            divisions.push_back(CompanyDivision{Str255(div.title), div.kind, div.number});
        }
    }
    FSClose(ref);
    return divisions;
}

namespace {

// Takes a mask, not a bit number: kCriteriaCity is 2, so it tests bit 1.
bool Enabled(LongInt bit) { return (REPORTUTILS_THECRITERIA.enabled & bit) != 0; }

// The criterion text occurs in the field, case and diacritical marks ignored.
// An empty field never matches; an empty text matches every other field.
bool TextMatches(std::string_view field, std::string_view text) {
    if (field.empty()) return false;
    Str255 f, t;
    f.assignBytes(field);
    t.assignBytes(text);
    UpperString(f, false);
    UpperString(t, false);
    return f.bytes().find(t.bytes()) != std::string_view::npos;
}

// The employee files a run of reports could not read, in the order met, each
// with its error; runs counts the open runs.
struct UnreadFiles {
    int runs = 0;
    std::vector<std::pair<Str255, OSErr>> files;
};
// Built on first use, so a reset or a report that comes early still finds the list constructed.
UnreadFiles& Unread() {
    static UnreadFiles unread;
    return unread;
}
void ResetUnread() { Unread() = UnreadFiles{}; }
const GlobalReset kResetUnread(&ResetUnread);

void NoteUnread(const Str255& employee, OSErr err) {
    UnreadFiles& u = Unread();
    // Names are compared without regard to case or diacritical marks; a file met again keeps the
    // error of its first failure.
    for (const auto& [name, _] : u.files)
        if (EqualString(name, employee, false, false)) return;
    u.files.emplace_back(employee, err);
}

// At least one posted check of the employee's pay history lies in the report
// date limit: of the indexes of ids 1 to their count, the first of each id
// that is a whole index. The indexes are read with the fork in one go,
// without opening it as a resource file.
bool PaidInDateLimit(const Str255& employee) {
    FSSpec spec{};
    if (DISKUTILS_EMPLOYEEFILESPEC(DISKUTILS_RECSNAME(employee), GLOBALVARIABLES_ALTVREFS[1], &spec) != noErr)
        return false;
    struct Stored {
        ResID id = 0;
        bool whole = false;
        LongWord date = 0;  // the posting date (stored big-endian)
    };
    std::vector<Stored> stored;
    const OSErr err = platform::VisitResourcesOfType(spec, kYTDIndexType, [&](const platform::rfork::Resource& r) {
        Stored& s = stored.emplace_back();
        s.id = r.id;
        // A record shorter than the index structure is kept as not whole, and its date bytes are
        // not touched, since they might lie past its end.
        s.whole = r.data.size() >= sizeof(YTDIndexRec);
        if (s.whole) {
            const uint8_t* date = r.data.data() + offsetof(YTDIndexRec, postingDate);
            // The date is put together byte by byte, so the result does not depend on the byte
            // order of the machine: 00 01 02 03 gives 66051.
            s.date = LongWord(date[0]) << 24 | LongWord(date[1]) << 16 | LongWord(date[2]) << 8 | LongWord(date[3]);
        }
    });
    if (err != noErr) return false;
    // Ids are 16-bit signed numbers, so a count above INT16_MAX could match no further id. With
    // indexes of ids 1, 2 and 5 the count is 3, and id 5 is passed over.
    const std::size_t count = std::min<std::size_t>(stored.size(), INT16_MAX);
    std::vector<bool> seen(count + 1, false);
    for (const Stored& s : stored) {
        if (s.id < 1 || std::size_t(s.id) > count || seen[std::size_t(s.id)]) continue;
        // The id is marked before the length is tested, so a short first record still claims its
        // id and a later one with the same id is ignored.
        seen[std::size_t(s.id)] = true;
        if (s.whole && REPORTUTILS_THISDATEINCLUDED(s.date)) return true;
    }
    return false;
}

// The title of the company's division of the kind (0 department, else ethnic
// group) with that number; nullopt when there is none or the company file
// cannot be read.
std::optional<Str255> DivisionTitle(bool department, SmallInt number) {
    // Each call reads the company file afresh; the first division that fits gives the title.
    for (const CompanyDivision& div : REPORTUTILS_COMPANYDIVISIONS())
        if ((div.kind == 0) == department && div.number == number) return div.title;
    return std::nullopt;
}

}  // namespace

namespace reportutils {

std::optional<NewRecord> ReadListedEmployee(const Str255& employee) {
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], employee, fsRdPerm, &ref);
    NewRecord rec{};
    if (err == noErr) {
        LongInt count = sizeof rec;
        err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
        FSClose(ref);
        // A read can succeed and still deliver fewer bytes than a full record; it is turned into
        // an end-of-file error so that the file is noted with a reason.
        if (err == noErr && count != LongInt(sizeof rec)) err = eofErr;
    }
    if (err == noErr) return rec;
    NoteUnread(employee, err);
    return std::nullopt;
}

UnreadEmployeeFiles::UnreadEmployeeFiles() {
    // Only the step from 0 to 1 open runs clears the list, so a run opened inside another keeps
    // what the outer one has gathered. It also drops files noted while no run was open.
    if (Unread().runs++ == 0) Unread().files.clear();
}

UnreadEmployeeFiles::~UnreadEmployeeFiles() {
    UnreadFiles& u = Unread();
    // The count goes down first: with two runs open the inner one leaves 1 and returns, and the
    // outer one reaches 0 and shows the note if there are names.
    if (--u.runs > 0 || u.files.empty()) return;
    std::vector<std::string> names;
    for (const auto& [name, err] : u.files)
        names.push_back(utilities::Quoted(name).utf8() + " (error " + std::to_string(err) + ")");
    u.files.clear();
    utilities::NoteMessage(Str255(utilities::NamesWithin(
        "These employee files could not be read, and their employees are not in the report: ", names,
        ".  They may have been deleted, moved or renamed.", utilities::kAlertTextRoom, ", ")));
}

}  // namespace reportutils

bool REPORTUTILS_MEETSCRITERIA(const Str255& employee) {
    // Tested before the read, so during the wizard's reports no employee file is opened or noted
    // here.
    if (GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD) return true;
    const std::optional<NewRecord> rec = reportutils::ReadListedEmployee(employee);
    return rec && REPORTUTILS_MEETSCRITERIAOF(employee, *rec);
}

bool REPORTUTILS_MEETSCRITERIAOF(const Str255& employee, const NewRecord& record) {
    if (GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD) return true;
    const Criteria& c = REPORTUTILS_THECRITERIA;
    const NewRecord* rec = &record;
    // Unlike the criteria below, this one cannot be answered from the record; it goes back to the
    // employee's file by name.
    if (Enabled(kCriteriaPaidInLimit) && !PaidInDateLimit(employee)) return false;
    if (c.enabled == 0) return true;
    if (Enabled(kCriteriaName) && !TextMatches(rec->name.bytes(), c.name.bytes())) return false;
    if (Enabled(kCriteriaCity) && !TextMatches(rec->city.bytes(), c.city.bytes())) return false;
    if (Enabled(kCriteriaState) && !TextMatches(rec->state.bytes(), c.state.bytes())) return false;
    if (Enabled(kCriteriaHireDate)) {
        const LongWord hired = rec->hireDate;
        // Before and after are strict: an employee hired at exactly the criterion's date passes
        // neither.
        if (c.hireComparison == kHiredBefore && !(hired < c.hireDate)) return false;
        if (c.hireComparison == kHiredAfter && !(hired > c.hireDate)) return false;
        if (c.hireComparison == kHiredOn && hired != c.hireDate) return false;
    }
    if (Enabled(kCriteriaFilingStatus) && rec->filingStatus != c.filingStatus) return false;
    if (Enabled(kCriteriaPayPeriod) && rec->payPeriod != c.payPeriod) return false;
    if (Enabled(kCriteriaDepartment) && rec->department != c.department) return false;
    if (Enabled(kCriteriaEthnicGroup) && rec->group != c.ethnicGroup) return false;
    if (Enabled(kCriteriaTerminated)) {
        // efTerminated is a bit number, so the flags are shifted by it, while the selection below
        // is tested with masks. With neither selection bit set everyone passes; with both set no
        // one does.
        const bool terminated = (rec->flags >> efTerminated) & 1;
        if ((c.terminatedSelection & kCriteriaTerminatedOnly) && !terminated) return false;
        if ((c.terminatedSelection & kCriteriaNotTerminatedOnly) && terminated) return false;
    }
    return true;
}

bool REPORTUTILS_THISDATEINCLUDED(LongWord date) {
    const DateFormat& limit = GLOBALVARIABLES_THEDATEMODE;
    if (limit.mode == DateMode::None) return true;
    // Both ends of the range count, compared in seconds; this mode and the unlimited one need no
    // calendar date.
    if (limit.mode == DateMode::Tween) return limit.firstDate <= date && date <= limit.lastDate;
    DateTimeRec d{};
    SecondsToDate(date, &d);
    switch (limit.mode) {
    case DateMode::YTD:
        return d.year == limit.year;
    case DateMode::Quarter:
        // Months map to quarters by whole division: May gives (5 - 1) / 3 + 1 = 2. A limit whose
        // quarter is outside 1 to 4 takes no date.
        return d.year == limit.year && limit.quarter >= 1 && limit.quarter <= 4 &&
               (d.month - 1) / 3 + 1 == limit.quarter;
    case DateMode::Month:
        return d.year == limit.year && d.month == limit.month;
    case DateMode::Day:
        return d.year == limit.year && d.month == limit.month && d.day == limit.day;
    default:
        return false;
    }
}

void REPORTUTILS_PRINTCRITERIA(SmallInt& y, SmallInt& centre, SmallInt& lineHeight) {
    const Criteria& c = REPORTUTILS_THECRITERIA;
    auto line = [&](const Str255& text) {
        MoveTo(SmallInt(centre - StringWidth(text) / 2), y);
        DrawString(text);
        y = SmallInt(y + lineHeight);
    };
    auto quoted = [](const char* label, const Str255& value) {
        Str255 s(label);
        s += value;
        s += "\"";
        return s;
    };
    if (Enabled(kCriteriaName)) line(quoted("Name matches \"", c.name));
    if (Enabled(kCriteriaCity)) line(quoted("City matches \"", c.city));
    if (Enabled(kCriteriaState)) line(quoted("State matches \"", c.state));
    if (Enabled(kCriteriaHireDate)) {
        static const char* const kWords[] = {"before", "after", "on"};
        // Keeps the index within the three words; any other comparison value draws no line.
        if (c.hireComparison <= kHiredOn) {
            Str255 date;
            UTILITIES_DATESTRINGWRAPPER(c.hireDate, 0, date, nullptr);
            Str255 s("Hired ");
            s += kWords[c.hireComparison];
            s += " ";
            s += date;
            line(s);
        }
    }
    if (Enabled(kCriteriaFilingStatus)) {
        Str255 status;
        // String lists count from 1, as filing statuses do, so status 1 takes the first string of
        // list 128.
        GetIndString(status, 128, c.filingStatus);
        line(quoted("Marital status is \"", status));
    }
    if (Enabled(kCriteriaPayPeriod)) {
        Str255 period;
        GetIndString(period, 129, c.payPeriod);
        line(quoted("Pay period is \"", period));
    }
    if (Enabled(kCriteriaDepartment))
        if (auto title = DivisionTitle(true, c.department)) line(quoted("Department is \"", *title));
    if (Enabled(kCriteriaEthnicGroup))
        if (auto title = DivisionTitle(false, c.ethnicGroup)) line(quoted("Ethnic group is \"", *title));
    if (Enabled(kCriteriaTerminated)) {
        // Should both selection bits be set, the line names the employees who are not terminated.
        if (c.terminatedSelection & kCriteriaNotTerminatedOnly)
            line(Str255("Non-terminated employees"));
        else if (c.terminatedSelection & kCriteriaTerminatedOnly)
            line(Str255("Terminated employees"));
    }
    // The paid-in-limit criterion draws no line of its own, but its bit counts here: with the
    // start-up criteria y moves down by one lineHeight and nothing is drawn.
    if (c.enabled != 0) y = SmallInt(y + lineHeight);
}

namespace {
// Stands after the definition of the criteria, so they are constructed before this object within
// the file.
const GlobalReset kResetReportCriteria(&REPORTUTILS_RESETCRITERIA);
}  // namespace

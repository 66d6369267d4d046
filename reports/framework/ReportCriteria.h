// The two program-wide settings that narrow every report: the report criteria
// (which employees a report takes) and the report date limit (which dated
// records count; GLOBALVARIABLES_THEDATEMODE in app/GlobalVariables.h).
// Both live in memory only and are never saved.
//
// A report generator asks MeetsCriteria once per employee of its list and
// skips the employee on false, and asks thisDateIncluded for the date of each
// paycheck, deposit or other dated record it reads.
#pragma once

#include <optional>
#include <vector>

#include "company/DiskUtils.h"
#include "platform/MacTypes.h"

// Bits of Criteria::enabled (bit 0 is the least significant).
enum : LongInt {
    kCriteriaName = 1L << 0,          // name text contained in the employee's name
    kCriteriaCity = 1L << 1,          // city text contained in the employee's city
    kCriteriaState = 1L << 2,         // state text contained in the employee's state
    kCriteriaHireDate = 1L << 3,      // hired before, after or on the hire date
    kCriteriaFilingStatus = 1L << 4,  // equal filing-status numbers
    kCriteriaPayPeriod = 1L << 5,     // equal pay-period numbers
    kCriteriaDepartment = 1L << 6,    // equal department numbers
    kCriteriaEthnicGroup = 1L << 7,   // equal ethnic-group numbers
    kCriteriaTerminated = 1L << 8,    // terminated flag as the selection asks
    kCriteriaPaidInLimit = 1L << 20,  // at least one paycheck dated inside the report date limit
};
// Bits of Criteria::terminatedSelection.
enum : LongInt {
    kCriteriaTerminatedOnly = 1L << 0,     // terminated employees only
    kCriteriaNotTerminatedOnly = 1L << 1,  // employees who are not terminated only
};
// Criteria::hireComparison.
enum : Byte { kHiredBefore = 0, kHiredAfter = 1, kHiredOn = 2 };

// The report criteria (memory only). A criterion counts only when its bit of
// `enabled` is set.
struct Criteria {
    Str255 name;                 // at most 50 characters
    Str255 city;                 // at most 50 characters
    Str255 state;                // at most 3 characters
    LongWord hireDate = 0;       // seconds since 1904
    Byte hireComparison = kHiredBefore;
    SmallInt filingStatus = -1;  // 1 Single .. 4 Head of household; -1 none chosen
    SmallInt payPeriod = -1;     // 1 Daily .. 9 Annually; -1 none chosen, 0 none marked
    SmallInt department = -1;    // number of a department (division kind 0); -1 none
    SmallInt ethnicGroup = -1;   // number of an ethnic group (division kind 1); -1 none
    LongInt terminatedSelection = 0;
    LongInt enabled = kCriteriaPaidInLimit;
};

// The criteria in force; the start-up values (Criteria{}) again after
// GLOBALVARIABLES_RESETALL or REPORTUTILS_RESETCRITERIA.
extern Criteria REPORTUTILS_THECRITERIA;

// Sets the criteria to their start-up values: empty texts, hire date 0,
// comparison "before", the numbers -1, no terminated selection, and only the
// paid-in-the-date-limit criterion enabled.
void REPORTUTILS_RESETCRITERIA();

// True when the employee (the name of the employee file in folder 1 of the
// folder table) passes every enabled criterion; always true while the pay-run
// wizard prints its reports. An employee file that cannot be read fails.
bool REPORTUTILS_MEETSCRITERIA(const Str255& employee);
// The same for an employee whose master record the caller has just read.
bool REPORTUTILS_MEETSCRITERIAOF(const Str255& employee, const NewRecord& record);
// True when the date (seconds since 1904) lies in the report date limit
// GLOBALVARIABLES_THEDATEMODE.
bool REPORTUTILS_THISDATEINCLUDED(LongWord date);
// Draws one centred line per enabled criterion into the current port at pen
// line y, advancing y by lineHeight per line, and by one more line when any
// criterion is enabled.
void REPORTUTILS_PRINTCRITERIA(SmallInt& y, SmallInt& centre, SmallInt& lineHeight);
// Runs the criteria dialog (dialog 1217); OK replaces the criteria with the
// dialog's values, Cancel changes nothing.
void REPORTUTILS_GETCRITERIA();

// One DivisionRecord of the company file: a department (kind 0), an ethnic
// group (kind 1) or another kind.
struct CompanyDivision {
    Str255 title;
    SmallInt kind = 0;
    SmallInt number = 0;
};
// The DivisionRecord entries after the CompanyRec of the company file (the
// company-file name of the defaults, folder 0), in file order, up to the first
// that cannot be read; empty when the file cannot be opened or read.
std::vector<CompanyDivision> REPORTUTILS_COMPANYDIVISIONS();

namespace reportutils {
// The master record of a listed employee's file (folder 1 of the folder
// table), read for a report: every list report reads its employees through
// this (MeetsCriteria among them). A file that cannot be read, or is cut
// short, is noted for the run of reports (UnreadEmployeeFiles) and gives
// nullopt.
std::optional<NewRecord> ReadListedEmployee(const Str255& employee);

// A run of reports: while one is open the employee files that could not be
// read are gathered (each once), and the outermost run, when it ends, names
// every one of them with its error in a note, so that no employee is left
// out of a report without a word.
class UnreadEmployeeFiles {
public:
    UnreadEmployeeFiles();
    ~UnreadEmployeeFiles();
    UnreadEmployeeFiles(const UnreadEmployeeFiles&) = delete;
    UnreadEmployeeFiles& operator=(const UnreadEmployeeFiles&) = delete;
};
}  // namespace reportutils

inline bool MeetsCriteria(const Str255& employee) { return REPORTUTILS_MEETSCRITERIA(employee); }
inline bool thisDateIncluded(LongWord date) { return REPORTUTILS_THISDATEINCLUDED(date); }
inline void PrintCriteria(SmallInt& y, SmallInt& centre, SmallInt& lineHeight) {
    REPORTUTILS_PRINTCRITERIA(y, centre, lineHeight);
}

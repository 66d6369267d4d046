// The files a report writes for the moment only: the scratch names a report
// file is written under beside the file chosen, the name the file it
// replaces carries for the moment of the swap (each followed by a number),
// and the employee lists a report run writes into the employee folder for
// itself and removes when the report is done (those passing the report's
// criteria, the current employee alone, and the members of one department:
// ".dept " and the department's title).
#pragma once

inline constexpr const char* kTextReportScratchPrefix = ".payroll-report-";
inline constexpr const char* kReportFileScratchPrefix = ".payroll-report-file-";
inline constexpr const char* kOldReportAsidePrefix = ".payroll-old-report-";
inline constexpr const char* kCriteriaListFile = "039816RFTemp";
inline constexpr const char* kCurrentEmployeeFile = "RFTempHndl";
inline constexpr const char* kDepartmentListPrefix = ".dept ";

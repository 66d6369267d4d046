// The payroll summary runs: the employee data summary (report 4), the new
// employee settings summary (report 25) and the payroll summary with its
// pay-history detail (report 8), over one employee file or an employee list.
#pragma once

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "reports/framework/ReportGlobals.h"
#include "reports/framework/ReportUtils.h"

// Runs one of the three reports to the destination. file names one employee
// file or an employee-list file (type 'PrEz' or 'temp'). payHistory true is
// report 8; newEmployeeSettings true is report 25 (the "Default Stationery"
// beside the given file); both false is report 4. Each employee of a list
// that passes the report criteria gets pages of his own, numbered from 1;
// to the screen, each is previewed in turn with "Next Employee".
void ZERUVUREPORTS_DOPAYROLLSUMMARY(WhereMode where, const FSSpec& file, bool payHistory, bool newEmployeeSettings);

// One employee's posted checks of the report period with one line per
// pay-history row, feeding the item totals (report 8). page is the page
// being drawn (a page break moves it on); pageBottom and pageNumber are the
// run's.
void ZERUVUREPORTS_PRINTTHERECSSUMMARY(const FSSpec& employeeFile, PreviewHndl& page, SmallInt& pageBottom,
                                       SmallInt& pageNumber, SmallInt fileRef, bool textMode);

// The tax deposit summary (report 26): asks for the deposit type (dialog
// 181) and lists the register's deposits of that type for the report
// period.
void ZERUVUREPORTS_TAXDEPOSITSUMMARY(WhereMode where);
// The deposits of one type (its number in menu 409, 3 or more) titled with
// the type's name.
void ZERUVUREPORTS_PRINTTAXDEPOSIT(SmallInt depositType, const Str255& typeName, WhereMode where);

// One employee's settings in sentences (reports 4 and 25): identity,
// department and group, regular pay with its raises, and every item of his
// file. page is the page being drawn; pageBottom and pageNumber the run's.
void ZERUVUREPORTS_PRINTTHEPAYSUMMARY(const FSSpec& employeeFile, PreviewHndl& page, SmallInt& pageBottom,
                                      SmallInt& pageNumber, SmallInt fileRef, bool textMode, bool newEmployeeSettings);
// The title of department (or group) number, "<< Not assigned >>" when none.
Str255 ZERUVUREPORTS_GETDEPARTMENTNAME(SmallInt number, bool department);

// Reminders of the open company: the list the calendar works from, the
// due-reminder check at start-up and from the Activities menu, and the
// creation of the reminder file with its automatic reminders.
#pragma once

#include <string>
#include <vector>

#include "hr/ReminderUtils.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"

// Builds the in-memory list from the reminder file, offering to create a
// missing file; false only when the file was missing and creation declined.
bool REMINDERS_DLREMINDERS();
// Disposes of the in-memory list.
void REMINDERS_KILLREMINDERS();
// Lists the due reminders (dialog 9106); at start-up (fromMenu false) only
// when the start-up check is on.
void REMINDERS_CHECKREMINDERS(bool fromMenu);
// Asks (dialog 9102), creates the reminder file and adds the chosen
// automatic reminders; true when the user chose to create.
bool REMINDERS_HANDLEEVENTCREATE(const Str255& fileName);
// Appends one reminder per 'EvCf' template of the application.
void REMINDERS_ADDFEDERAL(const Str255& fileName);
// Appends the anniversary and birthday reminders of every employee of "Master List".
void REMINDERS_ADDEMPLOYEEDATES(const Str255& fileName, bool anniversaries, bool birthdays);

namespace reminders {
// The reminders the start-up check listed as due in this process, in the
// dialog's order ("MM/DD/YY<TAB>description"), for the run's summary.
const std::vector<std::string>& DueAtStartUp();
// The lists of reminders keep each record's byte position as decimal text in
// column 1 of its row.
LongInt RowPosition(ListHandle list, SmallInt row);
void SetRowPosition(ListHandle list, SmallInt row, LongInt position);
bool SelectedRow(ListHandle list, SmallInt& row);
// After the record at `deleted` was removed from the file, the rows keep
// reaching their own records.
void LowerPositionsAfter(ListHandle list, LongInt deleted);
}  // namespace reminders

// Dialog numbers.
constexpr SmallInt kRemindersDueDialog = 9106;
constexpr SmallInt kReminderCreateDialog = 9102;

// The reminder editor for REMINDERUTILS_CURRENTDAY of the shown month (dialog 9103).
void REMINDERS_OPENREMINDEREDIT();
// Validates the editor's fields and writes the reminder; false when refused
// or not written (the person is told why). tellDone: the person is also told
// where it was written (the Save button; the question before leaving is not).
bool REMINDERS_OPENREMINDEREDIT_SAVEREMINDER(bool tellDone = false);
void REMINDERS_OPENREMINDEREDIT_HANDLEREMINDERMENU(LongInt menuResult);
// Builds the editor's four text fields (title, description, start, notice).
void REMINDERS_SETUPRTEXTS();
// The days dialog 9104: the two days of a twice-a-month reminder (32 = last day).
void REMINDERS_GETSEMIDAYS(SmallInt& firstDay, SmallInt& secondDay);

constexpr SmallInt kReminderEditorDialog = 9103;
constexpr SmallInt kSemiDaysDialog = 9104;

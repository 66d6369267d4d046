// Reminders of the open company: the list the calendar works from, the
// due-reminder check at start-up and from the Activities menu, and the
// creation of the reminder file with its automatic reminders.
#pragma once

#include "hr/ReminderUtils.h"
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

// Dialog numbers.
constexpr SmallInt kRemindersDueDialog = 9106;
constexpr SmallInt kReminderCreateDialog = 9102;

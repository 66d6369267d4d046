// The parts of the deduction and employer-contribution editor that its
// dialog and its store share: the loaded employee, the exemption lists kept
// as resources, and the settings passes over employee files.
#pragma once

#include <functional>
#include <vector>

#include "company/DiskUtils.h"
#include "platform/MacTypes.h"

namespace deductioneditor {

// The folders of the item files and of the employee files.
LongInt ItemFolder();
LongInt EmployeeFolder();
SmallInt KindOf(bool isDeduction);

// The name shown for the loaded employee ("Untitled" when none), whether it
// stands for the new-employee template, and the file that holds its settings.
Str255 LoadedName();
bool LoadedIsTemplate();
Str255 LoadedFileName();
// The loaded employee's node of the item: the first of its deduction or
// employer chain whose setting names the index; nil when none.
RecInMemHndl FindNode(bool isDeduction, SmallInt index);

// Exemption lists ('peXp', host order in memory). A file that does not open
// reads as holding none.
Handle ReadList(const Str255& file, LongInt folder, LongInt id);
bool ListIDFree(const Str255& file, LongInt folder, LongInt id);
void RemoveList(const Str255& file, LongInt folder, LongInt id);
// Adds a copy of list under id (which must be free there); false when the
// file's resource fork cannot be written.
bool AddList(const Str255& file, LongInt folder, LongInt id, Handle list);
// A copy of a list (nil for nil).
Handle CopyList(Handle list);

// Passes every setting of (kind, index) of an employee file to change and
// writes back those it changed; a file that does not open is skipped.
void ChangeSettings(const Str255& file, LongInt folder, SmallInt kind, SmallInt index,
                    const std::function<bool(OtherRecord&)>& change);
// The employee files of a list file of the employees folder, in list order.
std::vector<Str255> ListedEmployees(const Str255& listName);

}  // namespace deductioneditor

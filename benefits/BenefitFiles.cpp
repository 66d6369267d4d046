/*
 * Finds the files that benefit records live in, explains why one could not be opened, and turns
 * rows of employee lists into file names. FillDefaultsAndEmployees copies the main window's list
 * through ListEmployee, so the marker character is gone before a name reaches the new list.
 */
#include "benefits/BenefitFiles.h"

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace benefitfiles {

Str255 FileTableEntry(int entry) {
    Handle d = GLOBALVARIABLES_THEDEFAULTS;
    // The handle may exist and still be shorter than a DefaultBlock, so its size is checked before
    // the table is read.
    if (!d || !*d || GetHandleSize(d) < Size(sizeof(DefaultBlock))) return Str255();
    return Str255(TheDefaults().fileNames[entry]);
}

std::string FileText(const Str255& name) {
    return name.empty() ? std::string("(no file)") : "\"" + name.utf8() + "\"";
}

OSErr OpenError(const File& file) {
    // Saved before the file lookup, which could replace it.
    const OSErr resErr = ResError();
    FSSpec spec{};
    const OSErr nameErr = DISKUTILS_EMPLOYEEFILESPEC(file.name, file.folder, &spec);
    if (nameErr != noErr) return nameErr;
    return resErr != noErr ? resErr : OSErr(resFNotFound);
}

Str255 ListEmployee(ListHandle list, SmallInt row) {
    Str255 text;
    if (list) UTILITIES_GETSTRINGINLIST(list, Cell{row, 0}, text);
    std::string_view bytes = text.bytes();
    if (!bytes.empty() && (bytes.front() == kRowMarkerStyle2 || bytes.front() == kRowMarkerOn)) bytes.remove_prefix(1);
    return Str255::fromBytes(bytes);
}

void FillDefaultsAndEmployees(ListHandle list) {
    if (!list) return;
    auto addRow = [list](const std::string& bytes) {
        const SmallInt r = LAddRow(1, SmallInt(0x7FFF), list);
        LSetCell(bytes.data(), SmallInt(bytes.size()), Cell{r, 0}, list);
    };
    addRow(std::string(1, char(kRowMarkerOn)) + "Default settings");
    ListHandle main = GLOBALVARIABLES_EZEMPLIST;
    for (SmallInt r = 0; main && r < main->dataBounds.bottom; ++r) {
        const Str255 name = ListEmployee(main, r);
        // Only row 0 can be the settings row; an employee with that name further down is kept.
        if (r == 0 && name == Str255("New Employee Settings")) continue;
        addRow(std::string(name.bytes()));
    }
}

}  // namespace benefitfiles

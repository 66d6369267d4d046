// What the benefit modules share about the files their records live in: the
// file named by an entry of the defaults' file table, how a file is named in
// the diagnostic log, why its resource fork could not be opened, and a
// stored record read from the current resource file.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/Lists.h"
#include "platform/MacTypes.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"

namespace benefitfiles {

// A file of the folder set: its name and folder id.
struct File {
    Str255 name;
    LongInt folder = 0;
};

// Entry `entry` of the defaults' file-name table; empty without defaults.
Str255 FileTableEntry(int entry);
// The file's name in quotes for the log, or "(no file)".
std::string FileText(const Str255& name);
inline std::string FileText(const File& file) { return FileText(file.name); }
// Why the file's resource fork could not be opened: the name's error, the
// Resource Manager's, or resFNotFound.
OSErr OpenError(const File& file);

// The employee file named by row `row` of a list of employees (its marker
// character 3 or 13 left out).
Str255 ListEmployee(ListHandle list, SmallInt row);
// Fills an empty list with "Default settings" (marked) and then the employees
// of the main window's list, leaving out its "New Employee Settings" row.
void FillDefaultsAndEmployees(ListHandle list);

// The record T stored as resource (type, id) of the current resource file,
// host order; nothing when missing. A short resource reads its missing bytes as 0.
template <typename T>
std::optional<T> ReadStored(ResType type, ResID id, const char* typeName) {
    Handle stored = Get1Resource(type, id);
    if (!stored) return std::nullopt;
    Handle h = NewHandleClear(sizeof(T));
    if (!h) {
        ReleaseResource(stored);
        return std::nullopt;
    }
    std::memcpy(*h, *stored, std::min<std::size_t>(std::size_t(GetHandleSize(stored)), sizeof(T)));
    ReleaseResource(stored);
    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(h, Str255(typeName));
    T value{};
    std::memcpy(&value, *h, sizeof value);
    DisposeHandle(h);
    return value;
}

}  // namespace benefitfiles

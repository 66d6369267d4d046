// Symbolic links in the places of the program's own files and folders.
#pragma once

#include "platform/Files.h"

namespace platform {
// Whether the entry of spec is a symbolic link (to a file or a folder): a
// folder the program makes to write its own files into is never one.
bool IsSymbolicLink(const FSSpec& spec);
}  // namespace platform

// The files the accounting exports wrote during this run, in the order they
// were written; the program names them when it ends.
#pragma once

#include <vector>

#include "platform/Files.h"

namespace links {

// Records a file an export has just written completely (a file written
// again is named once, at its first place).
void NoteExportedFile(const FSSpec& file);
const std::vector<FSSpec>& ExportedFiles();
void ForgetExportedFiles();

}  // namespace links

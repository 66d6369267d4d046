// The files the accounting exports wrote during this run, in the order they
// were written; the program names them when it ends.
#pragma once

#include <string>
#include <vector>

#include "platform/Files.h"

namespace links {

// Records a file an export has just written completely (a file written
// again is named once, at its first place).
void NoteExportedFile(const FSSpec& file);
const std::vector<FSSpec>& ExportedFiles();
void ForgetExportedFiles();

// Records that an export refused to write its file (a check that does not
// balance, a list or history it could not read): the run names the file
// among those not written, with why (UTF-8). A later export that writes it
// takes it off again.
void NoteExportRefused(const FSSpec& file, const std::string& why);
// The same for a file of that name in the payroll folder.
void NoteExportRefused(const char* payrollFolderFile, const std::string& why);

}  // namespace links

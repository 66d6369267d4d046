// The files the accounting exports wrote during this run, in the order they
// were written; the program names them when it ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace links {

// Records a file an export has just written completely (a file written
// again is named once, at its first place).
void NoteExportedFile(const FSSpec& file);
const std::vector<FSSpec>& ExportedFiles();
void ForgetExportedFiles();
// How many times a file was noted exported in this run, and the last one.
std::size_t ExportsNoted();
// The command a person gave to export: the file the export wrote is told
// (see utilities::TellWritten) when one was noted since the count was
// before; an export that wrote none has told why already, or was cancelled.
void TellExported(std::size_t before);

// Records that an export refused to write its file (a check that does not
// balance, a list or history it could not read): the run names the file
// among those not written, with why (UTF-8). A later export that writes it
// takes it off again.
void NoteExportRefused(const FSSpec& file, const std::string& why);
// The same for a file of that name in the payroll folder.
void NoteExportRefused(const char* payrollFolderFile, const std::string& why);

}  // namespace links

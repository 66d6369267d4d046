// The files a run was to write and did not. A writer that gives up on a file
// (a disk that is full, a folder that cannot be written) notes it here, and
// the run's closing lines name every one of them; a later write of the same
// file in the run takes it off again.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"

namespace platform {

struct UnwrittenFile {
    std::string path;  // the Linux path the file was to have
    OSErr err = noErr;
    std::string why;  // what kept it from being written when no file error did (UTF-8), else empty
};

void NoteFileNotWritten(const std::string& path, OSErr err, const std::string& why = {});
void NoteFileWritten(const std::string& path);
// In the order they were first noted.
const std::vector<UnwrittenFile>& FilesNotWritten();
// Part of ResetForTesting: a new run starts with none (and with nothing
// noted by NoteMadeToBeRefused).
void ForgetFilesNotWritten();

// What a run made although the party it goes to will refuse it (W-2s printed
// with an employer ID that is no EIN, a bank file whose company ID comes from
// one): nothing stops the run, and its closing lines name each, once, in the
// order noted.
void NoteMadeToBeRefused(const std::string& text);
const std::vector<std::string>& MadeToBeRefused();

}  // namespace platform

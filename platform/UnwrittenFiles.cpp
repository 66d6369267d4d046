/*
 * Both lists live in function-local statics for the length of the run; noting looks through the
 * list first, so a path or text stands in it once.
 */
#include "platform/UnwrittenFiles.h"

#include <algorithm>


namespace platform {
namespace {

std::vector<UnwrittenFile>& Files() {
    static std::vector<UnwrittenFile> files;
    return files;
}

std::vector<std::string>& ToBeRefused() {
    static std::vector<std::string> texts;
    return texts;
}

}  // namespace

void NoteFileNotWritten(const std::string& path, OSErr err, const std::string& why) {
    // A path noted again keeps its first place in the order and takes the newer error and reason.
    for (UnwrittenFile& f : Files())
        if (f.path == path) {
            f.err = err;
            f.why = why;
            return;
        }
    Files().push_back({path, err, why});
}

void NoteFileWritten(const std::string& path) {
    std::erase_if(Files(), [&](const UnwrittenFile& f) { return f.path == path; });
}

// This is the live list, so later notes change what the caller holds.
const std::vector<UnwrittenFile>& FilesNotWritten() { return Files(); }

void ForgetFilesNotWritten() {
    Files().clear();
    ToBeRefused().clear();
}

void NoteMadeToBeRefused(const std::string& text) {
    if (std::find(ToBeRefused().begin(), ToBeRefused().end(), text) == ToBeRefused().end())
        ToBeRefused().push_back(text);
}

const std::vector<std::string>& MadeToBeRefused() { return ToBeRefused(); }

}  // namespace platform

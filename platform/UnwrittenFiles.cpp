#include "platform/UnwrittenFiles.h"


namespace platform {
namespace {

std::vector<UnwrittenFile>& Files() {
    static std::vector<UnwrittenFile> files;
    return files;
}

}  // namespace

void NoteFileNotWritten(const std::string& path, OSErr err, const std::string& why) {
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

const std::vector<UnwrittenFile>& FilesNotWritten() { return Files(); }

void ForgetFilesNotWritten() { Files().clear(); }

}  // namespace platform

#include "links/ExportedFiles.h"

#include "app/GlobalVariables.h"
#include "platform/MacText.h"

namespace links {
namespace {

std::vector<FSSpec> gFiles;

bool SameFile(const FSSpec& a, const FSSpec& b) {
    return a.vRefNum == b.vRefNum && a.parID == b.parID && EqualString(Str255(a.name), Str255(b.name), false, true);
}

const GlobalReset kResetExportedFiles(&ForgetExportedFiles);

}  // namespace

void NoteExportedFile(const FSSpec& file) {
    for (const FSSpec& f : gFiles)
        if (SameFile(f, file)) return;
    gFiles.push_back(file);
}

const std::vector<FSSpec>& ExportedFiles() { return gFiles; }

void ForgetExportedFiles() { gFiles.clear(); }

}  // namespace links

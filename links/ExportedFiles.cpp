#include "links/ExportedFiles.h"

#include "app/GlobalVariables.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/UnwrittenFiles.h"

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

void NoteExportRefused(const FSSpec& file, const std::string& why) {
    platform::NoteFileNotWritten(platform::PathOfSpec(file), paramErr, why);
}

void NoteExportRefused(const char* payrollFolderFile, const std::string& why) {
    FSSpec file{};
    file.vRefNum = kVolumeRefNum;
    file.parID = GLOBALVARIABLES_ORIGINALVREFNUM;
    file.name = Str63(payrollFolderFile);
    NoteExportRefused(file, why);
}

}  // namespace links

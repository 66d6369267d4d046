/*
 * Keeps the run's record of exported files in three pieces of shared state: a list without
 * duplicates, a count of every note, and the last file noted. A caller takes ExportsNoted before
 * an export and passes it to TellExported afterwards, which speaks only if the count has grown.
 * Refusals bypass this state and go to the platform's record of files not written.
 */
#include "links/ExportedFiles.h"

#include "app/GlobalVariables.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/UnwrittenFiles.h"
#include "ui/WrittenTold.h"

namespace links {
namespace {

std::vector<FSSpec> gFiles;
std::size_t gNoted = 0;
FSSpec gLast{};

bool SameFile(const FSSpec& a, const FSSpec& b) {
    return a.vRefNum == b.vRefNum && a.parID == b.parID && EqualString(Str255(a.name), Str255(b.name), false, true);
}

const GlobalReset kResetExportedFiles(&ForgetExportedFiles);

}  // namespace

void NoteExportedFile(const FSSpec& file) {
    // Counted before the duplicate check, so writing the same file again still raises the count
    // and TellExported reports it.
    ++gNoted;
    gLast = file;
    for (const FSSpec& f : gFiles)
        if (SameFile(f, file)) return;
    gFiles.push_back(file);
}

const std::vector<FSSpec>& ExportedFiles() { return gFiles; }

void ForgetExportedFiles() {
    gFiles.clear();
    gNoted = 0;
    gLast = FSSpec{};
}

std::size_t ExportsNoted() { return gNoted; }

void TellExported(std::size_t before) {
    if (gNoted > before) utilities::TellWritten("The export file", utilities::WrittenWhere(gLast));
}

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

#include "payrun/PrintRunNotes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Durable.h"
#include "platform/Files.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "ui/Utilities.h"

namespace {

constexpr int kEmployeeSlot = 1;
// The most checks one message names; the rest are counted.
constexpr std::size_t kNamedAtMost = 4;

std::string NotePath(const char* name) {
    const std::string folder = postingjournal::CompanyFolderPath();
    return folder.empty() ? std::string() : folder + "/" + name;
}

// Appends text to the note at path and flushes it (and its folder when the
// note is new) before returning.
bool AppendDurably(const std::string& path, const std::string& text) {
    if (path.empty()) return false;
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = platform::durable::WriteAll(fd, text.data(), text.size());
    if (ok && platform::durable::FlushToDisk(fd) != 0 && errno != EINVAL) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && !existed) ok = platform::durable::SyncFolder(postingjournal::CompanyFolderPath());
    return ok;
}

void Remove(const std::string& path) {
    if (path.empty() || ::unlink(path.c_str()) != 0) return;
    platform::durable::SyncFolder(postingjournal::CompanyFolderPath());
}

// The note's lines: "<number>\t<employee file name>".
std::vector<std::pair<Str255, LongInt>> ReadPagesNote(const std::string& path) {
    std::vector<std::pair<Str255, LongInt>> noted;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) continue;  // a torn last line
        const std::string digits = line.substr(0, tab);
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        noted.emplace_back(Str255::fromBytes(line.substr(tab + 1)), LongInt(std::stol(digits)));
    }
    return noted;
}

void Tell(const std::string& message) {
    if (message.empty()) return;
    LogFailure(message, noErr);
    utilities::StopMessage(Str255::fromBytes(message));
}

}  // namespace

namespace printrunnotes {

bool NotePagePrinting(const Str255& employee, LongInt number) {
    return AppendDurably(NotePath(kPagesNoteName),
                         std::to_string(number) + "\t" + std::string(employee.bytes()) + "\n");
}

void DocumentEnded(bool written) {
    const std::string path = NotePath(kPagesNoteName);
    if (path.empty()) return;
    if (!written) Tell(LostPagesMessage(ReadPagesNote(path), GLOBALVARIABLES_ALTVREFS[kEmployeeSlot]));
    Remove(path);
}

void NoteWizardQueue() { AppendDurably(NotePath(kWizardQueueNoteName), "queue\n"); }

void ForgetWizardQueue() { Remove(NotePath(kWizardQueueNoteName)); }

std::string LostPagesMessage(const std::vector<std::pair<Str255, LongInt>>& noted, LongInt folder) {
    std::vector<std::string> lost;
    for (const auto& [employee, number] : noted) {
        OSErr err = noErr;
        for (const setprintunit::PostedCheck& c : setprintunit::ReadPayHistory(employee, folder, &err)) {
            if (LongInt(c.index.checkNumber) != number) continue;  // a copy: the field is packed
            lost.push_back(employee.utf8() + " check " + std::to_string(number));
            break;
        }
    }
    if (lost.empty()) return {};
    std::string list;
    for (std::size_t k = 0; k < lost.size() && k < kNamedAtMost; ++k) list += (k ? "; " : "") + lost[k];
    if (lost.size() > kNamedAtMost) list += " and " + std::to_string(lost.size() - kNamedAtMost) + " more";
    return "Posted checks whose printed pages were lost: " + list + ".  Please reprint them from the pay history.";
}

void AfterInterruptedRun() {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeeSlot];
    if (const std::string pages = NotePath(kPagesNoteName); !pages.empty() && ::access(pages.c_str(), F_OK) == 0) {
        Tell(LostPagesMessage(ReadPagesNote(pages), folder));
        Remove(pages);
    }
    const std::string wizard = NotePath(kWizardQueueNoteName);
    if (wizard.empty() || ::access(wizard.c_str(), F_OK) != 0) return;
    std::vector<std::string> waiting;
    for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(folder))
        if (QueueRowCount(c.entry) > 0) waiting.push_back(Str255(c.entry.employee).utf8());
    const OSErr err = CARBONSUPPORT_FSDELETE(Str255(kPayrollQueueName), folder);
    if (err != noErr && err != fnfErr) {
        Tell("The payroll wizard stopped before it finished, and its payroll queue could not be deleted (error " +
             std::to_string(err) + ").  Please do not print the queue: open the wizard again.");
        return;  // the note stays, so that the next start tries again
    }
    GLOBALVARIABLES_STUFFINQUEUE = false;
    Remove(wizard);
    if (waiting.empty()) return;
    std::string names;
    for (std::size_t k = 0; k < waiting.size() && k < kNamedAtMost; ++k) names += (k ? "; " : "") + waiting[k];
    if (waiting.size() > kNamedAtMost) names += " and " + std::to_string(waiting.size() - kNamedAtMost) + " more";
    Tell("The payroll wizard stopped before it finished; its unposted checks left the payroll queue: " + names +
         ".  Open the wizard again to pay them.");
}

}  // namespace printrunnotes

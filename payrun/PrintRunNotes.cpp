#include "payrun/PrintRunNotes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MendsHeldForLogin.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Seal.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"

namespace {

constexpr int kEmployeeSlot = 1;

std::string NotePath(const char* name) {
    const std::string folder = postingjournal::CompanyFolderPath();
    return folder.empty() ? std::string() : folder + "/" + name;
}

// Appends text to the note at path and flushes it (and its folder when the
// note is new) before returning.
bool AppendDurably(const std::string& path, const std::string& text) {
    if (path.empty()) return false;
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    const int fd = platform::durable::OpenForAppend(path);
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

// The wizard's note: "open" and "closed" as it opens and closes, and a line
// "entry<TAB><employee file name>" for each check it queued for itself (an
// older note's line "queue" stands for the whole queue).
constexpr const char* kOpenLine = "open";
constexpr const char* kClosedLine = "closed";
constexpr const char* kEntryTag = "entry\t";
constexpr const char* kWholeQueueLine = "queue";

struct WizardNote {
    bool closed = false;  // its last "open" or "closed" line
    bool wholeQueue = false;
    std::vector<Str255> entries;
    bool owns(const QueueIndexRec& e) const {
        const Str255 name(e.employee);
        return wholeQueue || std::any_of(entries.begin(), entries.end(),
                                         [&](const Str255& n) { return EqualString(n, name, false, false); });
    }
};

WizardNote ReadWizardNote(const std::string& path) {
    WizardNote note;
    std::ifstream in(path, std::ios::binary);
    const std::string tag(kEntryTag);
    std::string line;
    // A torn last line (no newline) is read too: an entry is noted before
    // its check is queued, so a name cut short names no entry.
    while (std::getline(in, line)) {
        if (line == kOpenLine) note.closed = false;
        else if (line == kClosedLine) note.closed = true;
        else if (line == kWholeQueueLine) note.wholeQueue = true;
        else if (line.compare(0, tag.size(), tag) == 0 && line.size() > tag.size())
            note.entries.push_back(Str255::fromBytes(line.substr(tag.size())));
    }
    return note;
}

void Tell(const std::string& message) {
    if (message.empty()) return;
    LogFailure(message, noErr);
    utilities::StopMessage(Str255::fromBytes(message));
}

// A queue file in folder whose entries cannot be read is not left to block
// every pay run and the wizard. One that holds no line (its data fork empty:
// the program stopped while the file was being made) is a file half made
// and goes; one that holds lines is set aside under a name of its own
// ("Payroll Queue (damaged)"), so that its checks can be calculated again.
// One whose bytes (or resources) do not match its seal is no file half made:
// it is named and left as it is, to be put back from a backup.
// What was done, for the person ("" when the queue reads or there is none).
std::string RepairUnreadableQueue(LongInt folder) {
    const Str255 queueName(kPayrollQueueName);
    FSSpec spec{};
    if (folder == 0 || FSMakeFSSpec(0, folder, queueName, &spec) != noErr) return {};
    OSErr err = noErr;
    platform::seal::ForgetDamage();
    const std::vector<queueutils::QueuedCheck> entries = queueutils::ReadQueue(folder, &err);
    // (An entry read means its map reads; a data fork cut short is the
    // queue's own check of each entry.)
    if (err == noErr || err == fnfErr || !entries.empty()) return {};
    const std::string number = std::to_string(err);
    if (const std::string seal = platform::seal::DamageNoteFor(platform::DiskNameOf(queueName)); !seal.empty()) {
        LogFailure("The payroll queue cannot be read (error " + number + seal + "); it was left as it is", err);
        return "The payroll queue cannot be read (error " + number + seal +
               "): it was left as it is, and none of its checks was posted.  Please put it back from a backup.";
    }
    std::error_code ec;
    const std::uintmax_t length = std::filesystem::file_size(platform::PathOfSpec(spec), ec);
    if (!ec && length == 0) {
        // No check's lines were ever written into it: nothing is lost.
        const OSErr gone = CARBONSUPPORT_FSDELETE(queueName, folder);
        LogFailure("A payroll queue file left half made (its entries unreadable, no lines) was removed", gone);
        if (gone == noErr) {
            GLOBALVARIABLES_STUFFINQUEUE = false;
            return {};
        }
        return "The payroll queue file \"" + std::string(kPayrollQueueName) +
               "\" was left half made and could not be removed (error " + std::to_string(gone) +
               ").  Please move it out of the employee files folder.";
    }
    // Lines that no readable entry addresses: set aside, never taken for a queue again.
    Str255 aside;
    OSErr moved = dupFNErr;
    for (int k = 1; k < 100 && moved == dupFNErr; ++k) {
        aside = Str255::fromBytes(k == 1 ? std::string("Payroll Queue (damaged)")
                                         : "Payroll Queue (damaged " + std::to_string(k) + ")");
        moved = HRename(0, folder, queueName, aside);
    }
    LogFailure("The payroll queue cannot be read (error " + number + ")" +
                   (moved == noErr ? "; set aside as " + aside.utf8() : std::string("; it could not be set aside")),
               moved == noErr ? err : moved);
    if (moved != noErr)
        return "The payroll queue cannot be read (error " + number + ") and could not be set aside (error " +
               std::to_string(moved) + ").  Please move \"" + std::string(kPayrollQueueName) +
               "\" out of the employee files folder; its checks are to be calculated again.";
    GLOBALVARIABLES_STUFFINQUEUE = false;
    return "The payroll queue cannot be read (error " + number + "): it was set aside as \"" + aside.utf8() +
           "\".  None of its checks was posted; please calculate them again.";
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

void WizardOpened() { AppendDurably(NotePath(kWizardQueueNoteName), std::string(kOpenLine) + "\n"); }

void WizardClosed() {
    const std::string path = NotePath(kWizardQueueNoteName);
    if (path.empty() || ::access(path.c_str(), F_OK) != 0) return;
    if (ReadWizardNote(path).entries.empty()) Remove(path);
    else AppendDurably(path, std::string(kClosedLine) + "\n");
}

bool NoteWizardEntry(const Str255& employee) {
    if (AppendDurably(NotePath(kWizardQueueNoteName), std::string(kEntryTag) + std::string(employee.bytes()) + "\n"))
        return true;
    LogFailure("The payroll wizard's note of its checks could not be written: " + employee.utf8() + " was not queued",
               ioErr);
    return false;
}

void ForgetWizardQueue() { Remove(NotePath(kWizardQueueNoteName)); }

OSErr EndWizardQueue() {
    const std::string path = NotePath(kWizardQueueNoteName);
    const WizardNote note = path.empty() ? WizardNote{} : ReadWizardNote(path);
    const OSErr err = queueutils::TakeOutEntries(GLOBALVARIABLES_ALTVREFS[kEmployeeSlot], [&](const QueueIndexRec& e) {
        return QueueRowCount(e) == 0 || note.owns(e);
    });
    if (err == noErr) Remove(path);
    return err;
}

std::vector<std::string> WizardChecksWaiting() {
    std::vector<std::string> waiting;
    const std::string path = NotePath(kWizardQueueNoteName);
    if (path.empty() || ::access(path.c_str(), F_OK) != 0) return waiting;
    const WizardNote note = ReadWizardNote(path);
    for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(GLOBALVARIABLES_ALTVREFS[kEmployeeSlot]))
        if (QueueRowCount(c.entry) > 0 && note.owns(c.entry)) waiting.push_back(Str255(c.entry.employee).utf8());
    return waiting;
}

std::string WizardChecksWaitingMessage() {
    const std::vector<std::string> waiting = WizardChecksWaiting();
    if (waiting.empty()) return {};
    return utilities::NamesWithin("The payroll wizard's payroll is not finished: its checks for ", waiting,
                                  " wait in the payroll queue.  Please print, record or discard them in the wizard "
                                  "first.");
}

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
    return utilities::NamesWithin("Posted checks whose printed pages were lost: ", lost,
                                  ".  Please reprint them from the pay history.");
}

void AfterInterruptedRun() {
    // Before the start-up's login nothing is told or mended: the notes wait
    // for it to sign in.
    if (GLOBALVARIABLES_MENDSHELDFORLOGIN) return;
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeeSlot];
    if (const std::string pages = NotePath(kPagesNoteName); !pages.empty() && ::access(pages.c_str(), F_OK) == 0) {
        Tell(LostPagesMessage(ReadPagesNote(pages), folder));
        Remove(pages);
    }
    // A queue file that cannot be read (made when the program stopped) would
    // block every pay run and the wizard: it is undone or set aside first.
    Tell(RepairUnreadableQueue(folder));
    // A check printed and not posted (its recording cut short, or never
    // asked for) is named with its number, whatever stopped it.
    if (const std::string printed = queueutils::PrintedChecksWaitingMessage(folder); !printed.empty()) {
        PAYROLLVARIABLES_CONSOLEWRITE(Str255::fromBytes(printed));
        Tell(printed);
    }
    const std::string wizard = NotePath(kWizardQueueNoteName);
    if (wizard.empty() || ::access(wizard.c_str(), F_OK) != 0) return;
    // Closed in order: its entries wait for its next opening.
    if (ReadWizardNote(wizard).closed) return;
    const std::vector<std::string> waiting = WizardChecksWaiting();
    if (const OSErr err = EndWizardQueue(); err != noErr) {
        Tell("The payroll wizard stopped before it finished, and its checks could not be taken out of the payroll "
             "queue (error " + std::to_string(err) + ").  Please do not print the queue: open the wizard again.");
        return;  // the note stays, so that the next start tries again
    }
    if (waiting.empty()) return;
    Tell(utilities::NamesWithin("The payroll wizard stopped before it finished; its unposted checks left the payroll "
                                "queue: ",
                                waiting, ".  Open the wizard again to pay them."));
}

}  // namespace printrunnotes

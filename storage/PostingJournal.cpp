#include "storage/PostingJournal.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/GlobalVariables.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/Utilities.h"

namespace postingjournal {
namespace {

namespace fs = std::filesystem;

// The company's log, in its employee folder.
constexpr const char* kPayrollLogName = "Payroll Log";

// The employee folders a company folder may hold (the newer name first).
constexpr const char* kEmployeeFolderNames[] = {"Employee Files ƒ", "Employee Records ƒ"};

std::string ParentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}
std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A line in the "Payroll Log" of the company at companyPath.
void Log(const std::string& companyPath, const std::string& line) {
    // The open company's employee folder, else the one the folder holds.
    LongInt employees = CompanyFolderPath() == companyPath ? GLOBALVARIABLES_ALTVREFS[1] : 0;
    for (const char* name : kEmployeeFolderNames) {
        if (employees != 0) break;
        employees = platform::DirIDOfPath(companyPath + "/" + name);
    }
    if (employees == 0) return;
    const LongInt saved = GLOBALVARIABLES_ALTVREFS[1];
    const OSErr savedErr = GLOBALVARIABLES_THEERR;
    GLOBALVARIABLES_ALTVREFS[1] = employees;
    V11LOGGER_ADDTOLOGFILE(Str255(line));
    GLOBALVARIABLES_ALTVREFS[1] = saved;
    GLOBALVARIABLES_THEERR = savedErr;
}

}  // namespace

std::string CompanyFolderPath() {
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    if (employees == 0) return {};
    return ParentOf(platform::PathOfDirID(employees));
}

bool Begin(platform::FileSnapshot& snapshot, const std::string& operation, const std::string& subject,
           std::string& whyNot) {
    const std::string folder = CompanyFolderPath();
    if (folder.empty()) {
        whyNot = "the company's folder cannot be found";
        return false;
    }
    // The company's log tells of the change, also when it is undone: it is
    // part of the change only where the change remembers it.
    if (const std::string employees = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[1]); !employees.empty()) {
        snapshot.leaveOut(employees + "/" + kPayrollLogName);
        snapshot.leaveOut(employees + "/._" + kPayrollLogName);
    }
    if (snapshot.journal(folder, operation, subject)) return true;
    const int e = errno;
    if (e == EEXIST)
        whyNot = "an earlier change of this company was interrupted and has not been undone yet (open the company "
                 "again to undo it)";
    else
        whyNot = "the record of the change cannot be written in the company's folder (" + std::string(std::strerror(e)) +
                 ")";
    LogFailure("The journal of a change could not be started: " + operation + ", " + subject, ioErr);
    return false;
}

namespace {
bool Recover(const std::string& companyPath, const std::string& companyName, bool tellRefusal) {
    using platform::journal::Outcome;
    const platform::journal::Recovery r = platform::journal::Recover(companyPath);
    if (!tellRefusal && r.outcome != Outcome::kUndone) return r.outcome == Outcome::kNone;
    switch (r.outcome) {
        case Outcome::kNone:
            return true;
        case Outcome::kUndone: {
            const std::string what = r.operation + (r.subject.empty() ? "" : " (" + r.subject + ")");
            Log(companyPath, "Undone after the program stopped: " + what);
            utilities::NoteMessage(Str255("The program stopped while " + what + " of \"" + companyName +
                                           "\".  That change was undone: its files are as they were before it."));
            return true;
        }
        case Outcome::kUnreadable:
            LogFailure("The journal of unfinished changes cannot be read: " + companyPath + "/" +
                           platform::journal::kJournalName,
                       ioErr);
            utilities::StopMessage(Str255("The record of an unfinished change of \"" + companyName +
                                           "\" cannot be read.  It was kept and the company was not opened; "
                                           "restore the company from a backup."));
            return false;
        case Outcome::kFailed:
            LogFailure("An unfinished change could not be undone: " + r.failedPath, ioErr);
            utilities::StopMessage(Str255("An unfinished change of \"" + companyName + "\" could not be undone: \"" +
                                           NameOf(r.failedPath) + "\" could not be put back.  The company was not opened."));
            return false;
    }
    return true;
}
}  // namespace

bool RecoverCompanyFolder(const std::string& companyPath, const std::string& companyName) {
    return Recover(companyPath, companyName, true);
}

void RecoverPayrollFolder(const std::string& payrollPath) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(payrollPath, ec)) {
        if (!entry.is_directory(ec)) continue;
        if (!fs::exists(entry.path() / platform::journal::kJournalName, ec)) continue;
        Recover(entry.path().string(), entry.path().filename().string(), false);
    }
}

}  // namespace postingjournal

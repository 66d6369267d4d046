#include "app/MainJob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <cstddef>
#include <fstream>
#include <functional>
#include <vector>
#include <iterator>
#include <limits>
#include <sstream>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/InitUtilsFolderLock.h"
#include "app/NewPrefsPasswords.h"
#include "company/BackupRestore.h"
#include "app/Program.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "hr/Reminders.h"
#include "layout/TemplateFiles.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/LiabilityRegs.h"
#include "links/ExportedFiles.h"
#include "payrun/PayHistoryRows.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/Seal.h"
#include "platform/Folders.h"
#include "platform/Journal.h"
#include "platform/Navigation.h"
#include "platform/PathSettings.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/ResourceFork.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/StopSignals.h"
#include "platform/UnwrittenFiles.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/engine/RBTypes.h"
#include "ui/GroupedCount.h"
#include "ui/Utilities.h"
#include "yearend/EFileW2s.h"

namespace mainjob {

namespace {
std::size_t gBookedChecksHeld = 0;
}  // namespace

HeldRecord::HeldRecord() noexcept { ++gBookedChecksHeld; }
HeldRecord::HeldRecord(const HeldRecord&) noexcept { ++gBookedChecksHeld; }
HeldRecord::~HeldRecord() { --gBookedChecksHeld; }
std::size_t BookedChecksHeld() { return gBookedChecksHeld; }

namespace {

namespace fs = std::filesystem;
namespace chr = std::chrono;

constexpr const char* kResourceFileName = "Payroll.rsrc";
constexpr const char* kTaxFileName = "Zeruvu Rivodadi.tax";
constexpr int kRunHour = 9;  // the main job works at nine in the morning of its date

chr::sys_days SysDays(const Day& d) {
    return chr::sys_days(chr::year(d.year) / chr::month(unsigned(d.month)) / chr::day(unsigned(d.day)));
}
Day FromSysDays(chr::sys_days days) {
    const chr::year_month_day ymd(days);
    return Day{int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
}
bool LastOfMonth(const Day& d) { return AddDays(d, 1).month != d.month; }

std::string Two(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n % 100);
    return b;
}

// Cents as "1,234.56" (a minus in front when negative).
std::string Money(long cents) {
    const bool negative = cents < 0;
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(cents) : static_cast<unsigned long>(cents);
    std::string whole = std::to_string(v / 100);
    for (int at = int(whole.size()) - 3; at > 0; at -= 3) whole.insert(std::size_t(at), ",");
    return (negative ? "-" : "") + whole + "." + Two(int(v % 100));
}

std::string FolderPath(LongInt dirID) { return dirID == 0 ? std::string("(none)") : platform::PathOfDirID(dirID); }

Day Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return Day{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// The files the run was to write and did not, one line each.
void PrintFilesNotWritten() {
    for (const platform::UnwrittenFile& file : platform::FilesNotWritten()) {
        if (file.why.empty())
            std::printf("Not written:      %s (error %d)\n", file.path.c_str(), int(file.err));
        else
            std::printf("Not written:      %s (%s)\n", file.path.c_str(), file.why.c_str());
    }
}

// The documents the run was to print that no print command took (their PDFs
// were written), from the notPrintedBefore-th on, one line each.
void PrintDocumentsNotPrinted(std::size_t notPrintedBefore) {
    const std::vector<platform::UnprintedDocument>& unprinted = platform::DocumentsNotPrinted();
    for (std::size_t k = notPrintedBefore; k < unprinted.size(); ++k)
        std::printf("Not printed:      %s (%s; the PDF was written)\n", unprinted[k].path.c_str(),
                    unprinted[k].why.c_str());
}

// What the run made that its receiver will refuse, from the before-th on.
void PrintMadeToBeRefused(std::size_t before) {
    const std::vector<std::string>& made = platform::MadeToBeRefused();
    for (std::size_t k = before; k < made.size(); ++k) std::printf("To be refused:    %s\n", made[k].c_str());
}

// The check forms (or the forms folder) the run refused, by their paths, one
// line each: no check was printed on them.
void PrintCheckFormsNotUsable() {
    for (const RefusedCheckForm& form : RefusedCheckForms())
        std::printf("Not usable:       %s: %s; no check was printed on it\n", form.path.c_str(), form.why.c_str());
}

// Why the company has no check form to print on, naming the folder by its
// path ("" when it has one): its "CheckForms ƒ" folder holds none, or is
// missing and the payroll folder's, from which the program makes it, holds
// none either.
std::string NoCheckFormFolder(const std::string& payrollFolder, const std::string& company) {
    const fs::path own = fs::path(payrollFolder) / company / kCheckFormsFolderName;
    const fs::path shared = fs::path(payrollFolder) / kCheckFormsFolderName;
    const auto holdsAForm = [](const fs::path& folder) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && it->path().filename().string().front() != '.') return true;
        return false;
    };
    std::error_code ec;
    if (fs::is_directory(own, ec)) return holdsAForm(own) ? "" : "the folder " + own.string() + " holds no check form";
    if (holdsAForm(shared)) return "";
    return "the folder " + own.string() + " is missing, and " + shared.string() +
           (fs::is_directory(shared, ec) ? ", from which it is made, holds no check form"
                                         : ", from which it is made, is missing too");
}

// Whether a session ran to its end: normally, or with what its closing lines
// name (defaults not saved, a file not written, a document not printed).
bool RanToItsEnd(int status) {
    return status == kStatusOK || status == kStatusDefaultsNotSaved || status == kStatusFilesNotWritten ||
           status == kStatusNotPrinted;
}

// The closing lines; the exit status.
int Report(std::size_t printedBefore, std::size_t notPrintedBefore, std::size_t refusedBefore) {
    const std::vector<platform::UnwrittenFile>& unwritten = platform::FilesNotWritten();
    const std::vector<platform::UnprintedDocument>& allUnprinted = platform::DocumentsNotPrinted();
    const std::size_t unprinted = allUnprinted.size() - std::min(notPrintedBefore, allUnprinted.size());
    if (!unwritten.empty()) {
        std::printf("The run ended without writing %zu file%s it was to write (\"Not written\" below).\n",
                    unwritten.size(), unwritten.size() == 1 ? "" : "s");
    }
    if (unprinted > 0) {
        std::printf("The run ended without printing %zu document%s it was to print (\"Not printed\" below).\n",
                    unprinted, unprinted == 1 ? "" : "s");
    }
    const std::size_t unusable = RefusedCheckForms().size();
    if (unusable > 0)
        std::printf("The run could not use %zu check form%s to print checks on (\"Not usable\" below): only what "
                    "needs no form was paid.\n",
                    unusable, unusable == 1 ? "" : "s");
    if ((unwritten.empty() && unprinted == 0 && unusable == 0) || DefaultsSaveResult() != noErr)
        std::printf("%s\n", ClosingLine().c_str());
    std::string company = INITUTILS_COMPANYFOLDER.utf8();
    if (!company.empty() && company.back() == ':') company.pop_back();
    if (!company.empty()) std::printf("Company opened:   %s\n", company.c_str());
    std::printf("Payroll folder:   %s\n", FolderPath(GLOBALVARIABLES_ORIGINALVREFNUM).c_str());
    std::printf("Pay Defaults:     %s/%s\n", FolderPath(GLOBALVARIABLES_ALTVREFS[0]).c_str(), kPayDefaultsName);
    if (PAYROLLVARIABLES_LOGFILESPEC.parID != 0)
        std::printf("Diagnostic log:   %s/%s\n", FolderPath(PAYROLLVARIABLES_LOGFILESPEC.parID).c_str(),
                    PAYROLLVARIABLES_LOGFILESPEC.name.utf8().c_str());
    for (std::size_t k = printedBefore; k < platform::PrintedPDFs().size(); ++k) {
        const std::string& pdf = platform::PrintedPDFs()[k];
        const bool taken = std::none_of(allUnprinted.begin() + std::ptrdiff_t(allUnprinted.size() - unprinted),
                                        allUnprinted.end(),
                                        [&](const platform::UnprintedDocument& d) { return d.path == pdf; });
        if (taken) std::printf("Printed:          %s\n", pdf.c_str());
    }
    for (const std::string& line : backuprestore::BackupClosingLines()) std::printf("%s\n", line.c_str());
    if (!Str255(EFILEW2S_G_LASTFILE.name).empty())
        std::printf("W-2 filing file:  %s\n", platform::PathOfSpec(EFILEW2S_G_LASTFILE).c_str());
    for (const FSSpec& file : links::ExportedFiles())
        std::printf("Accounting file:  %s\n", platform::PathOfSpec(file).c_str());
    PrintFilesNotWritten();
    PrintDocumentsNotPrinted(notPrintedBefore);
    PrintCheckFormsNotUsable();
    PrintMadeToBeRefused(refusedBefore);
    // Every direct-deposit file waiting to be sent, not only this run's, and
    // those set aside as not to be sent.
    for (const std::string& path : achsupport::WaitingTransmitFilePaths())
        std::printf("Waiting to send:  %s\n", path.c_str());
    for (const std::string& path : achsupport::UnfinishedTransmitFilePaths())
        std::printf("Not ready:        %s (unfinished or unreadable: do not send it; the next start completes it "
                    "or sets it aside)\n",
                    path.c_str());
    for (const std::string& path : achsupport::SetAsideTransmitFilePaths())
        std::printf("Not to be sent:   %s\n", path.c_str());
    if (unusable > 0) return kStatusFailed;
    if (!unwritten.empty()) return kStatusFilesNotWritten;
    if (unprinted > 0) return kStatusNotPrinted;
    return DefaultsSaveResult() == noErr ? kStatusOK : kStatusDefaultsNotSaved;
}

// The record's lines: "check<TAB>MM/DD/YY<TAB>employee<TAB>number or DD<TAB>gross<TAB>net"
// (cents) and "yearend<TAB>YYYY".
constexpr const char* kRecordHeader =
    "# The checks the main job posted (date, employee file, check number or DD, gross and net in cents)\n"
    "# and the years whose year end it did.\n";

// What ends a line that lost its line end (an editor, a write cut short)
// before the next line is added after it: the line keeps what it had and
// gets a field of its own more, so that it never reads as a whole line (a
// net pay cut from 70729 to 70 is not taken for one), and the new line
// starts on a line of its own.
constexpr const char* kCutLineEnd = "\t(this line was cut short)";

// Appends line to the record and flushes it; noErr, or why it could not be written.
OSErr AppendToRecord(const std::string& path, const std::string& line) {
    // The record names employees and their pay: the owner's alone, never through a link.
    const int fd = platform::durable::OpenForAppend(path);
    const auto failure = [] { return errno == ENOSPC ? OSErr(dskFulErr) : OSErr(ioErr); };
    if (fd < 0) return failure();
    const off_t size = ::lseek(fd, 0, SEEK_END);
    char last = '\n';
    bool ok = size >= 0 && (size == 0 || ::pread(fd, &last, 1, size - 1) == 1);
    std::string text = size == 0 ? std::string(kRecordHeader) : last != '\n' ? std::string(kCutLineEnd) + "\n" : "";
    text += line + "\n";
    ok = ok && platform::durable::WriteAll(fd, text.data(), text.size());
    OSErr err = ok ? OSErr(noErr) : failure();
    if (platform::durable::FlushToDisk(fd) != 0 && err == noErr) err = failure();
    if (::close(fd) != 0 && err == noErr) err = failure();
    return err;
}

std::string SetRecordAside(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || int64_t(st.st_size) <= kMostRecordBytes) return {};
    const fs::path folder = fs::path(path).parent_path();
    const std::string stem = fs::path(path).stem().string(), extension = fs::path(path).extension().string();
    for (int k = 1; k <= 99; ++k) {
        const std::string name =
            stem + (k == 1 ? std::string(" (damaged)") : " (damaged " + std::to_string(k) + ")") + extension;
        const std::string to = (folder / name).string();
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return to;
        if (errno != EEXIST) return {};
    }
    return {};
}

std::string CheckLine(const RecordedCheck& c) {
    return "check\t" + RunDateText(c.date) + "\t" + c.employee + "\t" +
           (c.checkNumber ? std::to_string(c.checkNumber) : std::string("DD")) + "\t" + std::to_string(c.gross) + "\t" +
           std::to_string(c.net);
}

std::string ScriptPath(const std::string& installation, const char* name) {
    return (fs::path(installation) / name).string();
}

// The program's state as a new process finds it, for a second session in this one.
void FreshProgramState(const std::string& installation) {
    platform::ResetForTesting();
    GLOBALVARIABLES_RESETALL();
    initutils::SetInstallationFolderForTesting(installation);
    platform::OpenApplicationResFile((fs::path(installation) / kResourceFileName).string());
}

// The record is the person's note of the runs: one whose last run is not the
// books' is named (the run follows the books).
void NameRecordAgainstBooks(const Record& record, const std::string& recordPath, const std::optional<Day>& booked) {
    const std::optional<Day> noted = record.lastRun();
    if (noted == booked) return;
    const std::string books = booked ? "the last checks of the pay histories are of " + RunDateText(*booked)
                                     : std::string("the pay histories hold no check");
    const std::string note =
        noted ? "names " + RunDateText(*noted) + " as the last run" : std::string("lists no check");
    std::fprintf(stderr, "payroll: the main job's record %s %s, but %s; the run follows the pay histories.\n",
                 recordPath.c_str(), note.c_str(), books.c_str());
}

void PrintChecks(const std::vector<RecordedCheck>& checks) {
    long gross = 0, net = 0;
    for (const RecordedCheck& c : checks) {
        const std::string paid = c.checkNumber ? "check " + std::to_string(c.checkNumber) : "direct deposit";
        std::printf("  %-22s %-16s gross %12s   net %12s\n", c.employee.c_str(), paid.c_str(), Money(c.gross).c_str(),
                    Money(c.net).c_str());
        gross += c.gross;
        net += c.net;
    }
    const std::string count = std::to_string(checks.size()) + (checks.size() == 1 ? " check" : " checks");
    std::printf("  %-22s %-16s gross %12s   net %12s\n", "Total", count.c_str(), Money(gross).c_str(),
                Money(net).c_str());
}

}  // namespace

// ---- Dates -------------------------------------------------------------------------

std::optional<Day> ParseRunDate(const std::string& text) {
    if (text.size() != 8 || text[2] != '/' || text[5] != '/') return std::nullopt;
    for (std::size_t i : {0, 1, 3, 4, 6, 7})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    auto num = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const Day d{2000 + num(6), num(0), num(3)};
    const chr::year_month_day ymd(chr::year(d.year) / chr::month(unsigned(d.month)) / chr::day(unsigned(d.day)));
    if (!ymd.ok()) return std::nullopt;
    return d;
}

std::string RunDateText(const Day& d) { return Two(d.month) + "/" + Two(d.day) + "/" + Two(d.year); }

Day AddDays(const Day& d, int days) { return FromSysDays(SysDays(d) + chr::days(days)); }

int DaysBetween(const Day& from, const Day& to) { return int((SysDays(to) - SysDays(from)).count()); }

void SetRunClock(const Day& d) { platform::SetClockForTesting(platform::MacSeconds(d.year, d.month, d.day, kRunHour)); }

std::vector<std::string> DueFrequencies(const Day& run, const Day& firstRun) {
    std::vector<std::string> due{"weekly"};
    const int weeks = DaysBetween(firstRun, run) / 7;
    if (weeks % 2 == 0) due.emplace_back("biweekly");
    bool midOrEnd = false, monthEnd = false;
    for (int back = 0; back < 7; ++back) {
        const Day d = AddDays(run, -back);
        if (LastOfMonth(d)) monthEnd = true;
        if (d.day == 15 || LastOfMonth(d)) midOrEnd = true;
    }
    if (midOrEnd) due.emplace_back("semimonthly");
    if (monthEnd) due.emplace_back("monthly");
    return due;
}

// ---- The books ----------------------------------------------------------------------------

namespace {

Day DayOfSeconds(LongWord seconds) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return Day{d.year, d.month, d.day};
}

std::string FrequencyName(SmallInt payPeriod) {
    switch (payPeriod) {
        case kPayWeekly: return "weekly";
        case kPayBiweekly: return "biweekly";
        case kPaySemimonthly: return "semimonthly";
        case kPayMonthly: return "monthly";
        default: return {};
    }
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether a period of the employee's frequency ends in the week up to run
// (by the calendar, for the biweekly ones counted from his last check).
bool PeriodEndsInWeek(const BookedEmployee& e, const Day& run) {
    if (e.frequency == "biweekly" && !e.checks.empty()) {
        const int apart = DaysBetween(e.checks.back().periodEnd, run);  // days from his last period end
        const int into = ((apart % 14) + 14) % 14;                       // the run lies this far into a fortnight
        return into <= 6;
    }
    return Contains(DueFrequencies(run, run), e.frequency);
}

// The week of a period end that a run on `before` left behind: the week up
// to the first date on or after it on the weekday of the runs (that of the
// books' last checks), as the run of that week would have dated it; the
// week before the run's when that one reaches into it.
Day WeekOfPeriodEnd(const Day& periodEnd, const Day& runsDay, const Day& before) {
    const Day aligned = AddDays(periodEnd, ((DaysBetween(periodEnd, runsDay) % 7) + 7) % 7);
    return std::min(aligned, AddDays(before, -7));
}

// Whether the employee, without a check yet, was due at the books' first
// run and not paid by it: every check of the books is of the week of their
// last checks (the first run's, which stopped) and his frequency's period
// ends in it.
bool UnpaidAtFirstRun(const Books& books, const BookedEmployee& e) {
    if (!e.checks.empty() || e.frequency.empty()) return false;
    const std::optional<Day> last = books.lastCheckDate();
    if (!last) return false;
    for (const BookedEmployee& other : books.employees) {
        // (A check not held is dated before the week of its employee's last.)
        if (other.earlier > 0) return false;
        for (const BookedCheck& c : other.checks)
            if (c.checkDate < AddDays(*last, -6)) return false;
    }
    return PeriodEndsInWeek(e, *last);
}

}  // namespace

std::optional<Day> NextPeriodEnd(const std::string& frequency, const Day& periodEnd) {
    if (frequency == "weekly") return AddDays(periodEnd, 7);
    if (frequency == "biweekly") return AddDays(periodEnd, 14);
    // A check's period end may be typed some days after the 15th or the
    // month's end it pays for: the next one is the first after it.
    for (Day d = AddDays(periodEnd, 1);; d = AddDays(d, 1)) {
        if (frequency == "semimonthly" && (d.day == 15 || LastOfMonth(d))) return d;
        if (frequency == "monthly" && LastOfMonth(d)) return d;
        if (frequency != "semimonthly" && frequency != "monthly") return std::nullopt;
    }
}

std::optional<Day> BookedEmployee::nextPeriodEnd() const {
    if (checks.empty() || frequency.empty()) return std::nullopt;
    return NextPeriodEnd(frequency, checks.back().periodEnd);
}

std::optional<Day> Books::lastCheckDate() const {
    std::optional<Day> last;
    for (const BookedEmployee& e : employees)
        for (const BookedCheck& c : e.checks)
            if (!last || c.checkDate > *last) last = c.checkDate;
    return last;
}

bool Books::holdCheckDated(const Day& from, const Day& to) const {
    for (const BookedEmployee& e : employees)
        for (const BookedCheck& c : e.checks)
            if (from <= c.checkDate && c.checkDate <= to) return true;
    const auto first = std::lower_bound(earlierCheckDates.begin(), earlierCheckDates.end(), from);
    return first != earlierCheckDates.end() && *first <= to;
}

namespace {
// What a plan of a run needs of an employee's checks (in the order of their
// period ends): those dated in the week up to his last check's date, and the
// check of his last period; the others are counted and their dates noted in
// dates (in order, each once). A check of an earlier period ends before
// that week, so every plan and every week a run is asked about after his
// last check see what they would in the whole pay history.
void KeepWhatAPlanNeeds(BookedEmployee& e, std::vector<Day>& dates) {
    if (e.checks.empty()) return;
    Day lastDate = e.checks.front().checkDate;
    for (const BookedCheck& c : e.checks) lastDate = std::max(lastDate, c.checkDate);
    const Day from = AddDays(lastDate, -6);
    std::vector<BookedCheck> kept;
    for (std::size_t k = 0; k < e.checks.size(); ++k) {
        const BookedCheck& c = e.checks[k];
        if (from <= c.checkDate || k + 1 == e.checks.size()) {
            kept.push_back(c);
            continue;
        }
        ++e.earlier;
        if (const auto at = std::lower_bound(dates.begin(), dates.end(), c.checkDate);
            at == dates.end() || *at != c.checkDate)
            dates.insert(at, c.checkDate);
    }
    e.checks = std::move(kept);
}

// A file of the books whose bytes cannot be read, named as what ("the
// register") with the part of it that does not match its seal.
std::string BookFileUnreadable(const char* what, const Str255& name, OSErr err) {
    return std::string(what) + " \"" + name.utf8() + "\" cannot be read (error " + std::to_string(err) +
           platform::seal::DamageNoteFor(platform::DiskNameOf(name)) + ")";
}

std::string RegisterUnreadable(const Str255& name, OSErr err) { return BookFileUnreadable("the register", name, err); }

// The folder of the company files in the payroll folder.
constexpr const char* kDefaultsFolderName = "Defaults ƒ";

// A file of the books read whole through the file layer, its data fork and
// its resources (which carry a seal of their own): the first error.
OSErr SealedFileRead(LongInt folder, const Str255& name) {
    if (const OSErr err = carbonsupport::ReadThroughDataFork(folder, name); err != noErr) return err;
    FSSpec spec;
    std::vector<uint8_t> resources;
    OSErr err = FSMakeFSSpec(0, folder, name, &spec);
    if (err == noErr) err = platform::ReadResourceFork(spec, resources);
    return err;
}

// The files of the books in folder (by the Finder type and name wanted
// takes) read whole: false with why naming the first that cannot be, as
// what ("the register").
bool SealedFilesRead(const fs::path& folderPath, const std::function<bool(OSType, const Str255&)>& wanted,
                     const char* what, std::string* why) {
    std::error_code ec;
    if (!fs::is_directory(folderPath, ec)) return true;
    const LongInt folder = platform::DirIDOfPath(folderPath.string());
    if (folder == 0) return true;
    for (SmallInt index = 1;; ++index) {
        CatInfo info;
        if (GetCatInfo(0, folder, index, Str255(), &info) != noErr) break;
        const OSType type = info.finderInfo.fdType;
        const Str255 name(info.name);
        if (info.isFolder || !platform::seal::SealsType(type) || !wanted(type, name)) continue;
        if (const OSErr err = SealedFileRead(folder, name); err != noErr) {
            *why = BookFileUnreadable(what, name, err);
            return false;
        }
    }
    return true;
}
// The registers of the company (the check register and the liability
// registers), the files of the books in the employee folder besides the
// employees' own (the item files, the payroll queue), the company file and
// the company's check forms read whole: false with why naming the first that
// cannot be.
bool RegistersRead(const fs::path& companyPath, std::string* why) {
    const auto any = [](OSType, const Str255&) { return true; };
    const Str255 company(companyPath.filename().string());
    return SealedFilesRead(companyPath / kRegistersFolderName, any, "the register", why) &&
           SealedFilesRead(
               companyPath / kEmployeeFilesFolderName,
               [](OSType type, const Str255&) { return type != kEmployeeFileType && type != kPayHistoryFileType; },
               "the file", why) &&
           SealedFilesRead(
               companyPath.parent_path() / kDefaultsFolderName,
               [&](OSType type, const Str255& name) { return type == kCompanyFileType && name == company; },
               "the company file", why) &&
           SealedFilesRead(companyPath / kCheckFormsFolderName, any, "the check form", why);
}
}  // namespace

bool ReadBooks(const std::string& payrollFolder, const std::string& company, Books* books, std::string* why,
               Histories held) {
    *books = Books{};
    const fs::path companyPath = fs::path(payrollFolder) / company;
    const fs::path employees = companyPath / kEmployeeFilesFolderName;
    std::error_code ec;
    if (!fs::is_directory(employees, ec)) return true;
    if (fs::exists(companyPath / platform::journal::kJournalName, ec)) {
        *why = "the files of \"" + company +
               "\" were left in the middle of a change, which the next start of the program undoes (start it once, "
               "for example with --window, then run again)";
        return false;
    }
    const LongInt folder = platform::DirIDOfPath(employees.string());
    if (folder == 0) {
        *why = "\"" + employees.string() + "\" cannot be read";
        return false;
    }
    for (SmallInt index = 1;; ++index) {
        CatInfo info;
        const OSErr listed = GetCatInfo(0, folder, index, Str255(), &info);
        if (listed == fnfErr) break;
        if (listed != noErr) {
            *why = "\"" + employees.string() + "\" cannot be listed (error " + std::to_string(listed) + ")";
            return false;
        }
        if (info.isFolder || info.finderInfo.fdType != kEmployeeFileType) continue;
        const Str255 name(info.name);
        NewRecord rec{};
        SmallInt ref = 0;
        OSErr err = HOpenDF(0, folder, name, fsRdPerm, &ref);
        if (err == noErr) {
            LongInt count = LongInt(sizeof rec);
            err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
            if (err == noErr && count != LongInt(sizeof rec)) err = eofErr;
            FSClose(ref);
        }
        // With seals on, what follows the record is read through its seal
        // too, and so are the resources (items, bank accounts).
        if (err == noErr && platform::seal::Enabled()) err = carbonsupport::ReadThroughDataFork(folder, name);
        if (err == noErr && platform::seal::Enabled()) {
            FSSpec spec;
            std::vector<uint8_t> resources;
            err = FSMakeFSSpec(0, folder, name, &spec);
            if (err == noErr) err = platform::ReadResourceFork(spec, resources);
        }
        if (err != noErr) {
            *why = "the employee file \"" + name.utf8() + "\" cannot be read (error " + std::to_string(err) +
                   platform::seal::DamageNoteFor(platform::DiskNameOf(name)) + ")";
            return false;
        }
        if ((rec.flags >> efTerminated) & 1) continue;
        BookedEmployee e;
        e.employee = name.utf8();
        e.frequency = FrequencyName(rec.payPeriod);
        OSErr historyErr = noErr;
        const std::vector<setprintunit::PostedCheck> history = setprintunit::ReadPayHistory(name, folder, &historyErr);
        for (const setprintunit::PostedCheck& check : history) {
            if (check.index.start >= check.index.end) continue;  // an index without rows pays nothing
            Day a = DayOfSeconds(check.index.postingDate);
            Day b = check.index.otherDate ? DayOfSeconds(check.index.otherDate) : a;
            if (b < a) std::swap(a, b);
            const long number = check.index.checkNumber == kDirectDepositCheckNumber ? 0L : long(check.index.checkNumber);
            e.checks.push_back({a, b, number});
        }
        if (historyErr != noErr && historyErr != fnfErr) {
            *why = "the pay history of \"" + e.employee + "\" cannot be read (error " + std::to_string(historyErr) +
                   platform::seal::DamageNoteFor(platform::DiskNameOf(name) + ".RECS") + ")";
            return false;
        }
        // Found before anything is printed: a posting would refuse it only
        // after its check was printed, or post beside junk.
        if (const std::string damage = setprintunit::PayHistoryDamage(name, folder); !damage.empty()) {
            *why = damage + "; please restore it from a backup";
            return false;
        }
        if (const std::string row = setprintunit::RowThatDoesNotRead(history); !row.empty()) {
            *why = "the pay history of \"" + e.employee + "\" is damaged (" + row + "); please restore it from a backup";
            return false;
        }
        std::stable_sort(e.checks.begin(), e.checks.end(),
                         [](const BookedCheck& x, const BookedCheck& y) { return x.periodEnd < y.periodEnd; });
        if (held == Histories::kPlan) KeepWhatAPlanNeeds(e, books->earlierCheckDates);
        books->employees.push_back(std::move(e));
    }
    // A liability register that ends inside a row or whose rows do not read
    // (junk anywhere among them): a posting to it would be refused after its
    // check was printed, or would add to a balance taken from junk.
    const fs::path registers = companyPath / kRegistersFolderName;
    if (const LongInt registersFolder = fs::is_directory(registers, ec) ? platform::DirIDOfPath(registers.string()) : 0;
        registersFolder != 0) {
        OSErr listed = noErr;
        const std::vector<liabilityregs::DamagedRegister> damaged =
            liabilityregs::DamagedRegisters(registersFolder, &listed);
        if (listed != noErr) {
            *why = "\"" + registers.string() + "\" cannot be listed (error " + std::to_string(listed) + ")";
            return false;
        }
        if (!damaged.empty()) {
            const liabilityregs::DamagedRegister& d = damaged.front();
            *why = d.readErr != noErr ? RegisterUnreadable(d.name, d.readErr)
                                      : "the liability register \"" + d.name.utf8() + "\" is damaged (" + d.damage +
                                            "); please restore it from a backup";
            return false;
        }
    }
    // With seals on, every register and item file of the books is read whole
    // through the file layer, so a part that does not match its seal is named now.
    return !platform::seal::Enabled() || RegistersRead(companyPath, why);
}

std::vector<QueuedDate> ReadQueuedDates(const std::string& payrollFolder, const std::string& company) {
    const fs::path employees = fs::path(payrollFolder) / company / kEmployeeFilesFolderName;
    std::error_code ec;
    if (!fs::is_directory(employees, ec)) return {};
    const LongInt folder = platform::DirIDOfPath(employees.string());
    if (folder == 0) return {};
    std::vector<QueuedDate> queued;
    for (const queueutils::QueuedCheck& c : queueutils::ReadQueue(folder)) {
        if (c.rows.empty()) continue;
        const Day a = DayOfSeconds(c.entry.checkDate), b = DayOfSeconds(c.entry.periodEnd);
        queued.push_back({Str255(c.entry.employee).utf8(), std::max(a, b)});
    }
    return queued;
}

RunPlan PlanRun(const Books& books, const Day& run) {
    RunPlan plan;
    const Day weekStart = AddDays(run, -6);
    std::vector<std::string> frequencies;
    std::string paidThisWeek;  // an employee's check that already pays this week's period
    for (const BookedEmployee& e : books.employees) {
        if (e.frequency.empty()) continue;
        const std::optional<Day> next = e.nextPeriodEnd();
        const bool due = next ? weekStart <= *next && *next <= run : PeriodEndsInWeek(e, run);
        // His first check of this week or later: a check of a later period
        // means the date lies before the books; one of this week's period
        // means he is paid for it (a run that stopped paid him before it).
        if (PeriodEndsInWeek(e, run))
            for (const BookedCheck& c : e.checks) {
                if (c.periodEnd < weekStart) continue;
                const std::string paid =
                    c.checkNumber ? "check " + std::to_string(c.checkNumber) : std::string("a direct deposit");
                const std::string text = "the pay history of " + e.employee + " already holds " + paid + " of " +
                                         RunDateText(c.checkDate) + " (period ending " + RunDateText(c.periodEnd) +
                                         ") for the " + e.frequency + " period of the week up to " + RunDateText(run);
                if (paidThisWeek.empty()) paidThisWeek = text;
                const bool later = std::any_of(e.checks.begin(), e.checks.end(),
                                               [&](const BookedCheck& k) { return run < k.periodEnd; });
                if (later && plan.refusal.empty()) plan.refusal = text;
                break;
            }
        if (due) {
            plan.due.push_back(e.employee);
            frequencies.push_back(e.frequency);
        } else if (next && *next < weekStart) {
            plan.behind.push_back(e.employee + " (" + RunDateText(*next) + ")");
        }
    }
    // A week whose every due check the books hold already is not paid again
    // (unless somebody's earlier period is still to be paid before it).
    if (plan.refusal.empty() && plan.due.empty() && plan.behind.empty()) plan.refusal = paidThisWeek;
    // No employee yet (the company is installed at the first start): each is
    // new, due as the calendar says.
    if (books.employees.empty()) frequencies = DueFrequencies(run, run);
    for (const char* f : {"weekly", "biweekly", "semimonthly", "monthly"})
        if (Contains(frequencies, f)) plan.frequencies.emplace_back(f);
    return plan;
}

std::optional<Day> StoppedWeek(const Books& books, const std::vector<QueuedDate>& queued, const Day& before) {
    std::optional<Day> stopped;
    const auto consider = [&](const Day& d) {
        if (d < AddDays(before, -6) && (!stopped || d < *stopped)) stopped = d;
    };
    // The books hold checks of the week of their last checks, and somebody
    // paid before it is due in it and not paid.
    // (Somebody without a check yet who was due at the first run, which
    // stopped before paying him, is unpaid in its week too.)
    if (const std::optional<Day> last = books.lastCheckDate())
        for (const BookedEmployee& e : books.employees) {
            const std::optional<Day> next = e.nextPeriodEnd();
            if ((next && AddDays(*last, -6) <= *next && *next <= *last) || UnpaidAtFirstRun(books, e)) consider(*last);
        }
    // Somebody's period ended before the week up to `before` and the books
    // do not pay it (a run was dated past it): its week is paid first.
    for (const BookedEmployee& e : books.employees)
        if (const std::optional<Day> next = e.nextPeriodEnd(); next && *next < AddDays(before, -6))
            consider(WeekOfPeriodEnd(*next, books.lastCheckDate().value_or(before), before));
    // A check of a period the books do not hold waits in the payroll queue.
    for (const QueuedDate& q : queued)
        for (const BookedEmployee& e : books.employees) {
            if (e.employee != q.employee || e.frequency.empty()) continue;
            const std::optional<Day> next = e.nextPeriodEnd();
            if (!next || *next <= q.date) consider(q.date);
        }
    return stopped;
}

std::optional<Day> NextRunDate(const Books& books) {
    const std::optional<Day> last = books.lastCheckDate();
    if (!last) return std::nullopt;
    constexpr int kWeeksLooked = 60;  // more than a year: every frequency's period ends in it
    // From the week of the last checks itself: a run that stopped there is finished first.
    for (int week = 0; week <= kWeeksLooked; ++week) {
        const Day run = AddDays(*last, 7 * week);
        for (const BookedEmployee& e : books.employees) {
            const std::optional<Day> next = e.nextPeriodEnd();
            // Somebody without a check waits for the next week, unless the
            // first run stopped before paying him.
            if (week == 0 && !next && !UnpaidAtFirstRun(books, e)) continue;
            // A period that ended earlier and is not paid is paid by this
            // run first (in the week of its own).
            if (next ? *next <= run : PeriodEndsInWeek(e, run) && !e.frequency.empty()) return run;
        }
    }
    return AddDays(*last, 7);
}

// ---- The record ------------------------------------------------------------------------

std::optional<Day> Record::lastRun() const {
    std::optional<Day> last;
    for (const RecordedCheck& c : checks)
        if (!last || c.date > *last) last = c.date;
    return last;
}

bool ReadRecord(const std::string& path, Record* record, std::string* why) {
    *record = Record{};
    // (Read with the system's calls: a folder of that name fails its read.)
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return true;
    if (fd < 0) {
        *why = "\"" + path + "\" cannot be read";
        return false;
    }
    // A record longer than any main job writes is not read at all.
    if (struct stat st {}; ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && int64_t(st.st_size) > kMostRecordBytes) {
        ::close(fd);
        *why = utilities::FileTooLongText("\"" + path + "\"", int64_t(st.st_size), kMostRecordBytes);
        return false;
    }
    // A number as this program writes it: plain decimal digits, a "-" in
    // front of a negative one, within low to high.
    const auto number = [](const std::string& digits, int64_t low, int64_t high, long& value) {
        LongInt n = 0;
        if (!utilities::ReadWholeNumber(Str255::fromBytes(digits), n, low, high) || std::to_string(n) != digits)
            return false;
        value = n;
        return true;
    };
    constexpr int64_t kLeast = std::numeric_limits<LongInt>::min(), kMost = std::numeric_limits<LongInt>::max();
    const auto damage = [record](const std::string& what) {
        if (record->damaged.size() < kNamedRecordDamage) record->damaged.push_back(what);
        ++record->damagedCount;
    };
    // Each line is read on its own: one that does not read is named and
    // left out, and the others are still read. A line is whole only with its
    // line end; the last one without it was cut short (an editor, a write
    // that stopped), whatever its fields look like.
    int lineNo = 0;
    const auto readLine = [&](const std::string& line) {
        ++lineNo;
        const std::string where = "line " + std::to_string(lineNo) + " of \"" + path + "\"";
        if (line.empty() || line[0] == '#') return;
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string part; std::getline(fields, part, '\t');) f.push_back(part);
        if (!line.empty() && line.back() == '\t') f.push_back("");
        bool good = false;
        if (f.size() == 6 && f[0] == "check") {
            RecordedCheck c;
            const auto date = ParseRunDate(f[1]);
            good = date && !f[2].empty() &&
                   (f[3] == "DD" || number(f[3], 1, utilities::kLargestCheckNumber, c.checkNumber)) &&
                   number(f[4], kLeast, kMost, c.gross) && number(f[5], kLeast, kMost, c.net);
            if (good) {
                c.date = *date;
                c.employee = f[2];
                if (f[3] == "DD") c.checkNumber = 0;
                record->checks.push_back(c);
            }
        } else if (long year = 0; f.size() == 2 && f[0] == "yearend" &&
                                  number(f[1], utilities::kFirstYear, utilities::kLastYear, year)) {
            good = true;
            record->yearEnds.insert(int(year));
        }
        if (!good) damage(where + " is damaged");
    };
    // Read a piece at a time, one line held, up to the bound (a file that
    // grows while it is read is not read past it).
    std::string line;
    int64_t total = 0;
    bool readable = true;
    for (char block[4096]; readable;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            readable = got == 0;
            break;
        }
        total += got;
        if (total > kMostRecordBytes) {
            ::close(fd);
            *record = Record{};
            *why = utilities::FileTooLongText("\"" + path + "\"", total, kMostRecordBytes);
            return false;
        }
        for (ssize_t i = 0; i < got; ++i) {
            if (block[i] != '\n') {
                line += block[i];
                continue;
            }
            readLine(line);
            line.clear();
        }
    }
    ::close(fd);
    if (!readable) {
        *record = Record{};
        *why = "\"" + path + "\" cannot be read";
        return false;
    }
    if (!line.empty()) damage("line " + std::to_string(lineNo + 1) + " of \"" + path + "\" is cut short (it has no line end)");
    return true;
}

// ---- Places ------------------------------------------------------------------------------

std::string PayrollFolderPath() {
    SmallInt vRefNum = 0;
    LongInt dirID = 0;
    if (FindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &vRefNum, &dirID) != noErr) return {};
    return (fs::path(platform::PathOfDirID(dirID)) / kPayrollFolderName).string();
}

int ProgramTaxYear(const std::string& installation) {
    // The tax-table file beside the program is its resource fork as plain bytes.
    std::ifstream in(fs::path(installation) / kTaxFileName, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::rfork::Fork fork;
    if (bytes.empty() || platform::rfork::Parse(bytes, fork) != noErr) return -1;
    for (const platform::rfork::Type& type : fork.types) {
        if (type.type != kRBFileSettingsType) continue;
        for (const platform::rfork::Resource& r : type.resources) {
            constexpr std::size_t at = offsetof(RBFileSettingsRec, year);
            if (r.id != 128 || r.data.size() < at + 4) continue;
            const LongInt stored = LongInt(uint32_t(r.data[at]) << 24 | uint32_t(r.data[at + 1]) << 16 |
                                           uint32_t(r.data[at + 2]) << 8 | uint32_t(r.data[at + 3]));
            return stored < kRBTaxYearOffset ? -1 : int(stored - kRBTaxYearOffset);
        }
    }
    return -1;
}

// ---- Sessions ----------------------------------------------------------------------------

namespace {

// The scripts (Linux paths), then the steps of steps (script text), played
// from a start of the program to its end; the closing lines printed.
int PlayScripts(const std::vector<std::string>& scripts, const std::string& steps) {
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    const std::size_t printedBefore = platform::PrintedPDFs().size();
    const std::size_t notPrintedBefore = platform::DocumentsNotPrinted().size();
    const std::size_t refusedBefore = platform::MadeToBeRefused().size();
    try {
        for (const std::string& script : scripts) {
            user.loadFile(script);
            std::printf("Session script:   %s\n", script.c_str());
        }
        if (!steps.empty()) user.parse(steps);
        const int result = RunPayroll();
        return result == 0 ? Report(printedBefore, notPrintedBefore, refusedBefore) : result;
    } catch (const platform::ScriptFailure& failure) {
        std::fprintf(stderr, "payroll: the session script stopped the run: %s\n", failure.what());
        // A stop after a file was not written (a full disk) names the file.
        PrintFilesNotWritten();
        PrintDocumentsNotPrinted(notPrintedBefore);
        PrintCheckFormsNotUsable();
        PrintMadeToBeRefused(refusedBefore);
        return kStatusScript;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "payroll: %s\n", failure.what());
        return kStatusFailed;
    }
}

}  // namespace

int RunSession(const std::vector<std::string>& scripts) { return PlayScripts(scripts, ""); }

int RunDatedSession(const std::vector<std::string>& scripts) {
    const char* set = std::getenv(kRunDateVariable);
    std::optional<Day> day;
    if (set && *set) {
        day = ParseRunDate(set);
        if (!day) {
            std::fprintf(stderr, "payroll: %s=\"%s\" is not a date written MM/DD/YY; nothing was started\n",
                         kRunDateVariable, set);
            return kStatusArguments;
        }
    }
    // One copy per payroll folder, before anything of it is read.
    if (std::string refusal; !initutils::TakePayrollFolderLock(&refusal)) {
        std::fprintf(stderr, "payroll: %s\n", refusal.c_str());
        return kStatusFolderInUse;
    }
    {
        // (The books are let go before the session plays: it needs only the
        // date and the frequencies due.)
        Books books;
        std::string why;
        if (!ReadBooks(PayrollFolderPath(), kMainJobCompany, &books, &why)) {
            // The session may be what mends them (a start undoes an unfinished change).
            std::fprintf(stderr,
                         "payroll: the pay histories cannot be read: %s; no pay frequency is due for the scripts.\n",
                         why.c_str());
            books = Books{};
        }
        if (!day) {
            day = books.lastCheckDate();
            if (day) ::setenv(kRunDateVariable, RunDateText(*day).c_str(), 1);
        }
        if (day) {
            SetRunClock(*day);
            for (const std::string& frequency : PlanRun(books, *day).frequencies)
                platform::ScriptedUser::Get().setFlag(frequency);
        }
    }
    return RunSession(scripts);
}

// ---- The main job ------------------------------------------------------------------------

namespace {

// What a clerk does to end a session that only started the program: File >
// Quit, leaving checks in the payroll queue to the pay run, and answering
// what the quit asks as the pay-run script does.
constexpr const char* kQuitSteps =
    "menu 15001 20\n"
    "if alert 1017\nalert button 1\nend\n"
    "if alert \"ACH File IDs\"\nalert button 1\nend\n"
    "if alert \"Your Direct Deposit file (\"\nalert button 1\nend\n"
    "if alert 1059 \"A backup for this date already exists\"\nalert button 2\nend\n"
    "if alert 1045 \"ackup\"\nalert button 1\nend\n";

// A question a script answered, as the closing lines name it: its texts and
// the button ("… (No)").
std::string AnsweredText(const platform::ShownAlert& alert) {
    std::string asked;
    for (const std::string& text : alert.texts) asked += (asked.empty() ? "" : " ") + text;
    const std::size_t button = std::size_t(alert.answer);
    if (button >= 1 && button <= alert.buttons.size()) asked += " (" + alert.buttons[button - 1] + ")";
    return asked;
}

// A start of the program and its quit, which undoes what a stop left
// unfinished and offers to put back a file of the books from a backup.
int StartAndQuit(const std::string& installation) {
    return PlayScripts({ScriptPath(installation, "start-again.script")}, kQuitSteps);
}

}  // namespace

int Run(const std::string& installation, Summary* summary) {
    Summary local;
    Summary& done = summary ? *summary : local;
    done = Summary{};
    const std::string payrollFolder = PayrollFolderPath();
    if (payrollFolder.empty()) {
        std::fprintf(stderr, "payroll: the Documents folder cannot be found or made.\n");
        return kStatusFailed;
    }
    // One copy per payroll folder, before anything of it is read.
    if (std::string refusal; !initutils::TakePayrollFolderLock(&refusal)) {
        std::fprintf(stderr, "payroll: %s\n", refusal.c_str());
        return kStatusFolderInUse;
    }
    const std::string recordPath = (fs::path(payrollFolder) / kRecordFileName).string();
    // A change of the company's files that a stop left unfinished: the
    // program's start undoes it (and says so) before the books are read.
    std::error_code ec;
    // A start of the program and its quit on the day of the last run, before
    // the run: the questions its script answered.
    const auto startOnce = [&](const char* toDo) {
        Record noted;
        std::string unread;
        const Day day = ReadRecord(recordPath, &noted, &unread) ? noted.lastRun().value_or(Today()) : Today();
        std::optional<std::string> given;
        if (const char* set = std::getenv(kRunDateVariable)) given = set;
        ::setenv(kRunDateVariable, RunDateText(day).c_str(), 1);
        SetRunClock(day);
        const int status = StartAndQuit(installation);
        std::vector<std::string> asked;
        for (const platform::ShownAlert& alert : platform::ScriptedUser::Get().questionsAnswered())
            asked.push_back(AnsweredText(alert));
        if (given)
            ::setenv(kRunDateVariable, given->c_str(), 1);
        else
            ::unsetenv(kRunDateVariable);
        FreshProgramState(installation);
        if (!RanToItsEnd(status))
            std::fprintf(stderr, "payroll: the start that was to %s did not end normally.\n", toDo);
        return asked;
    };
    if (fs::exists(fs::path(payrollFolder) / kMainJobCompany / platform::journal::kJournalName, ec)) {
        std::printf("Unfinished:       a change of \"%s\" was left unfinished by a stop; a start of the program "
                    "undoes it first\n",
                    kMainJobCompany);
        startOnce("undo the unfinished change");
    }
    // The books decide the run's date and who is due; the record is the person's note.
    Books books;
    std::string why;
    if (!ReadBooks(payrollFolder, kMainJobCompany, &books, &why)) {
        // A file of the books that does not match its seal: a start of the
        // program offers to put it back from a backup, and its script
        // answers; the books are read again after it.
        const std::optional<platform::seal::Damage> damage = platform::seal::LastDamage();
        const std::string company = (fs::path(payrollFolder) / kMainJobCompany).string() + "/";
        bool mended = false;
        if (damage && damage->path.compare(0, company.size(), company) == 0) {
            std::printf("Damaged:          %s; a start of the program offers to put it back from a backup\n",
                        platform::seal::DescribeDamage(*damage).c_str());
            for (const std::string& asked : startOnce("offer to put it back"))
                std::printf("Answered:         %s\n", asked.c_str());
            mended = ReadBooks(payrollFolder, kMainJobCompany, &books, &why);
        }
        if (!mended) {
            std::fprintf(stderr, "payroll: the pay histories cannot be read: %s. Nothing was started.\n", why.c_str());
            return kStatusFailed;
        }
    }
    // A pay run prints its checks on the company's check form: without one,
    // nothing is started (a later start would stop at every print).
    if (fs::exists(payrollFolder, ec)) {
        if (const std::string none = NoCheckFormFolder(payrollFolder, kMainJobCompany); !none.empty()) {
            std::fprintf(stderr,
                         "payroll: no check can be printed: %s. Nothing was paid; put the company's check forms "
                         "back (from a backup) and run again.\n",
                         none.c_str());
            return kStatusFailed;
        }
    }
    Record record;
    if (!ReadRecord(recordPath, &record, &why)) {
        // A record past its bound would stay past it at every later run
        // (each run adds its lines at the end): it is set aside under a name
        // of its own and the run begins a new one.
        const std::string aside = SetRecordAside(recordPath);
        std::fprintf(stderr, "payroll: the main job's record is damaged (%s); the run follows the pay histories.%s\n",
                     why.c_str(),
                     aside.empty() ? ""
                                   : (" It was set aside as \"" + aside + "\" and a new record begun.").c_str());
        record = Record{};
    }
    for (const std::string& line : record.damaged)
        std::fprintf(stderr, "payroll: the main job's record: %s; the line was left out, the others were read.\n",
                     line.c_str());
    if (record.damagedCount > record.damaged.size())
        std::fprintf(stderr, "payroll: the main job's record: and %s more damaged lines; they were left out, the "
                             "others were read.\n",
                     utilities::GroupedCount(int64_t(record.damagedCount - record.damaged.size())).c_str());

    // The run's date: the setting, else the week after the last check of the books, else today.
    Day run{};
    if (const char* set = std::getenv(kRunDateVariable); set && *set) {
        const auto given = ParseRunDate(set);
        if (!given) {
            std::fprintf(stderr,
                         "payroll: %s=\"%s\" is not a date written MM/DD/YY (for example 06/19/26). Nothing was "
                         "started.\n",
                         kRunDateVariable, set);
            return kStatusArguments;
        }
        run = *given;
    } else {
        run = NextRunDate(books).value_or(Today());
    }
    if (RunPlan plan = PlanRun(books, run); !plan.refusal.empty()) {
        // The check the refusal names is the first of the week or after it
        // in the whole pay history (a date before the books' last week may
        // fall on a check not held for the plan).
        if (Books whole; ReadBooks(payrollFolder, kMainJobCompany, &whole, &why, Histories::kWhole))
            if (RunPlan named = PlanRun(whole, run); !named.refusal.empty()) plan.refusal = named.refusal;
        std::fprintf(stderr, "payroll: %s; the run date must be later (the next run is %s). Nothing was started.\n",
                     plan.refusal.c_str(), RunDateText(NextRunDate(books).value_or(AddDays(run, 7))).c_str());
        return kStatusArguments;
    }
    NameRecordAgainstBooks(record, recordPath, books.lastCheckDate());
    done.runDate = run;
    const int taxYear = ProgramTaxYear(installation);
    if (taxYear < 0) {
        std::fprintf(stderr, "payroll: the program's tax tables cannot be read from %s. Nothing was started.\n",
                     installation.c_str());
        return kStatusFailed;
    }
    // The run's date is the scripts' "run date" while the job runs.
    struct RunDateSetting {
        std::optional<std::string> before;
        RunDateSetting() {
            if (const char* set = std::getenv(kRunDateVariable)) before = set;
        }
        ~RunDateSetting() {
            if (before)
                ::setenv(kRunDateVariable, before->c_str(), 1);
            else
                ::unsetenv(kRunDateVariable);
        }
    } restoreRunDate;
    ::setenv(kRunDateVariable, RunDateText(run).c_str(), 1);
    const bool firstStart = !fs::exists(payrollFolder);
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    std::string employeeFolder, registersFolder, bankFile;
    bool recordFailed = false;
    std::vector<std::string> reminders, printed;
    // The questions the scripts answered (alerts that may or may not come), as asked and answered.
    std::vector<std::string> answered;
    setprintunit::SetPostingObserver([&](const setprintunit::PostedNote& note) {
        DateTimeRec d{};
        SecondsToDate(note.date, &d);
        RecordedCheck c;
        c.date = Day{d.year, d.month, d.day};
        c.employee = note.employeeFile.utf8();
        c.checkNumber = note.checkNumber == kDirectDepositCheckNumber ? 0 : note.checkNumber;
        c.gross = note.gross;
        c.net = note.net;
        done.checks.push_back(c);
        // The check is posted: a record that cannot be written is named
        // among the files the run did not write (status 7).
        if (const OSErr err = AppendToRecord(recordPath, CheckLine(c)); err != noErr) {
            recordFailed = true;
            platform::NoteFileNotWritten(recordPath, err);
        }
        employeeFolder = FolderPath(GLOBALVARIABLES_ALTVREFS[1]);
        if (c.checkNumber == 0) bankFile = achsupport::TransmitFileName();
        registersFolder = FolderPath(GLOBALVARIABLES_ALTVREFS[2]);
    });
    struct Unobserve {
        ~Unobserve() { setprintunit::SetPostingObserver(nullptr); }
    } unobserve;
    bool sessionRan = false;
    // One session after the start, with what the start and the session left named.
    // (prepare sets what the session's scripts and clock start from.)
    const auto session = [&](const std::vector<std::string>& scripts, const std::function<void()>& prepare) {
        if (sessionRan) FreshProgramState(installation);
        sessionRan = true;
        prepare();
        const int status = RunSession(scripts);
        for (const platform::ShownAlert& alert : user.questionsAnswered()) answered.push_back(AnsweredText(alert));
        for (const std::string& due : reminders::DueAtStartUp())
            if (std::find(reminders.begin(), reminders.end(), due) == reminders.end()) reminders.push_back(due);
        printed = GLOBALVARIABLES_ALTVREFS[1] != 0 ? queueutils::PrintedChecksWaiting(GLOBALVARIABLES_ALTVREFS[1])
                                                   : std::vector<std::string>{};
        return status;
    };
    // The pay run of one week: the employees whose period ends in it.
    const auto payWeek = [&](const Day& week, bool start) {
        RunPlan plan = PlanRun(books, week);
        // A due employee whose check of the week waits in the queue (a run of
        // it stopped) is paid by that check: it is printed with the queue,
        // not made again. A frequency all of whose due employees wait so is
        // not turned on for the script.
        std::vector<std::string> waiting;
        for (const QueuedDate& q : ReadQueuedDates(payrollFolder, kMainJobCompany))
            if (AddDays(week, -6) <= q.date && q.date <= week && Contains(plan.due, q.employee) &&
                !Contains(waiting, q.employee))
                waiting.push_back(q.employee);
        std::erase_if(plan.frequencies, [&](const std::string& frequency) {
            bool any = false;
            for (const BookedEmployee& e : books.employees) {
                if (e.frequency != frequency || !Contains(plan.due, e.employee)) continue;
                if (!Contains(waiting, e.employee)) return false;
                any = true;
            }
            return any;
        });
        ::setenv(kRunDateVariable, RunDateText(week).c_str(), 1);
        std::string dueText;
        for (const std::string& frequency : plan.frequencies) dueText += (dueText.empty() ? "" : ", ") + frequency;
        for (const std::string& employee : waiting)
            dueText += (dueText.empty() ? "" : "; ") + std::string("waiting in the queue: ") + employee;
        std::printf("Pay run:          %s (%s)\n", RunDateText(week).c_str(), dueText.c_str());
        for (const std::string& behind : plan.behind)
            std::fprintf(stderr, "payroll: the pay period of %s ended before the week up to %s and was not paid.\n",
                         behind.c_str(), RunDateText(week).c_str());
        // The session changes the books: they are read again after it, and
        // not held while it plays.
        books = Books{};
        const std::size_t before = done.checks.size();
        const int status = session({ScriptPath(installation, start ? "start-first.script" : "start-again.script"),
                                    ScriptPath(installation, "payrun.script")},
                                   [&] {
                                       for (const std::string& frequency : plan.frequencies) user.setFlag(frequency);
                                       SetRunClock(week);
                                   });
        const std::vector<RecordedCheck> posted(done.checks.begin() + std::ptrdiff_t(before), done.checks.end());
        if (!RanToItsEnd(status))
            std::fprintf(stderr, "payroll: the pay run of %s did not complete; it had posted %zu check(s)%s\n",
                         RunDateText(week).c_str(), posted.size(), posted.empty() ? "." : ":");
        std::printf("Checks of %s:\n", RunDateText(week).c_str());
        PrintChecks(posted);
        return status;
    };
    const auto named = [&] {
        for (const std::string& question : answered) std::printf("Answered:         %s\n", question.c_str());
        for (const std::string& due : reminders) {
            std::string shown = due;
            std::replace(shown.begin(), shown.end(), '\t', ' ');
            std::printf("Reminder due:     %s\n", shown.c_str());
        }
        for (const std::string& check : printed)
            std::printf("Printed, not posted: %s (it waits in the payroll queue: void the paper check; the next "
                        "run prints it again with a new number)\n",
                        check.c_str());
    };

    // A week a run started and did not finish (it stopped after some of its
    // checks were posted, or with checks queued) is finished first, week by
    // week, each with a session of its own: its checks wait in the queue.
    std::set<Day> finished;
    // Employees whose period no run paid and whom the run of its week did not
    // pay either (the pay-run script has no row for them): named, and left
    // out of what is still to finish, so that no run stops at them.
    std::set<std::string> notPaidByTheirWeek;
    const auto toFinish = [&] {
        Books left = books;
        std::erase_if(left.employees,
                      [&](const BookedEmployee& e) { return notPaidByTheirWeek.count(e.employee) != 0; });
        return left;
    };
    for (std::optional<Day> stopped;
         !firstStart && (stopped = StoppedWeek(toFinish(), ReadQueuedDates(payrollFolder, kMainJobCompany), run));) {
        if (!finished.insert(*stopped).second) {
            std::fprintf(stderr,
                         "payroll: the week up to %s is still not finished after its run; the run of %s was not "
                         "started.\n",
                         RunDateText(*stopped).c_str(), RunDateText(run).c_str());
            named();
            return kStatusFailed;
        }
        // A week before the tax tables' year cannot be paid: its employees
        // are named by the run (and a week of a later year stops it).
        if (stopped->year != taxYear) break;
        // A run of the week left checks in the books or the queue (it
        // stopped), or no run was made of it (a later date was run).
        const Day from = AddDays(*stopped, -6);
        const auto inWeek = [&](const Day& d) { return from <= d && d <= *stopped; };
        bool ranBefore = books.holdCheckDated(from, *stopped);
        for (const QueuedDate& q : ReadQueuedDates(payrollFolder, kMainJobCompany))
            ranBefore = ranBefore || inWeek(q.date);
        const std::vector<std::string> due = PlanRun(toFinish(), *stopped).due;
        if (ranBefore) {
            std::printf("Stopped week:     the run of %s stopped before it finished; it is finished first\n",
                        RunDateText(*stopped).c_str());
        } else {
            std::string whose;
            for (const std::string& employee : due) whose += (whose.empty() ? "" : ", ") + employee;
            std::printf("Unpaid week:      the pay period of %s in the week up to %s is not in the pay histories "
                        "(no run paid it); it is paid first\n",
                        whose.c_str(), RunDateText(*stopped).c_str());
        }
        const int status = payWeek(*stopped, false);
        // A week that did not come to its end (^C or SIGTERM included) ends the run there.
        if (!RanToItsEnd(status) ||
            platform::StopRequested()) {
            named();
            return status;
        }
        if (!ReadBooks(payrollFolder, kMainJobCompany, &books, &why)) {
            std::fprintf(stderr, "payroll: the pay histories cannot be read: %s. The run of %s was not started.\n",
                         why.c_str(), RunDateText(run).c_str());
            return kStatusFailed;
        }
        // A due employee the week's run did not pay, and whose check of it
        // does not wait in the queue (that one the queue's own rule finishes).
        const std::vector<QueuedDate> queuedNow = ReadQueuedDates(payrollFolder, kMainJobCompany);
        for (const BookedEmployee& e : books.employees) {
            const std::optional<Day> next = e.nextPeriodEnd();
            if (!Contains(due, e.employee) || (next && *stopped < *next) || (!next && !e.checks.empty())) continue;
            if (std::any_of(queuedNow.begin(), queuedNow.end(),
                            [&](const QueuedDate& q) { return q.employee == e.employee && inWeek(q.date); }))
                continue;
            notPaidByTheirWeek.insert(e.employee);
            std::fprintf(stderr,
                         "payroll: the pay run of %s did not pay %s for the period ending in that week (the pay-run "
                         "script pays the sample company's employees only): pay that period by hand. The run goes "
                         "on.\n",
                         RunDateText(*stopped).c_str(), e.employee.c_str());
        }
    }
    const std::optional<Day> last = books.lastCheckDate();

    // A new year: the old year's year end first (W-2s, the filing file, the
    // accounting exports of the last run's checks), on the last run's date.
    if (last && run.year > last->year && !record.yearEnds.count(last->year) && !firstStart) {
        std::printf("Year end %d:     the run of %s is in a new year; first the year end of %d\n", last->year,
                    RunDateText(run).c_str(), last->year);
        ::setenv(kRunDateVariable, RunDateText(*last).c_str(), 1);
        const int status =
            session({ScriptPath(installation, "start-again.script"), ScriptPath(installation, "year-end.script")},
                    [&] { SetRunClock(*last); });
        ::setenv(kRunDateVariable, RunDateText(run).c_str(), 1);
        if (status != kStatusOK) {
            std::fprintf(stderr, "payroll: the year end of %d did not complete; no checks were posted.\n",
                         last->year);
            named();
            return status;
        }
        // ^C or SIGTERM ended the session at a safe point: the program ends there.
        if (platform::StopRequested()) {
            std::fprintf(stderr,
                         "payroll: the program was asked to stop during the year end of %d; it may not be complete, "
                         "and no checks were posted.\n",
                         last->year);
            return status;
        }
        if (AppendToRecord(recordPath, "yearend\t" + std::to_string(last->year)) != noErr)
            std::fprintf(stderr, "payroll: the year end of %d could not be noted in %s.\n", last->year,
                         recordPath.c_str());
        done.yearEnd = true;
    }
    if (run.year != taxYear) {
        std::fprintf(stderr,
                     "payroll: the program has the tax tables of %d only: checks dated %s cannot be calculated, so "
                     "the pay run was not started and no checks were posted.\n",
                     taxYear, RunDateText(run).c_str());
        named();
        return kStatusNoTaxTables;
    }

    // The pay run: the employees whose period ends this week.
    const int status = payWeek(run, firstStart);
    named();
    if (!done.checks.empty()) {
        if (!bankFile.empty()) {
            // A run that stopped before completing its bank file leaves it unfinished.
            const std::string path = employeeFolder + "/" + bankFile;
            const std::vector<std::string> unfinished = achsupport::UnfinishedTransmitFilePaths();
            if (std::find(unfinished.begin(), unfinished.end(), path) != unfinished.end())
                std::printf("Direct deposit:   %s (unfinished: do not send it; the next start completes it)\n",
                            path.c_str());
            else
                std::printf("Direct deposit:   %s\n", path.c_str());
        }
        std::printf("Pay histories:    %s/*.RECS\n", employeeFolder.c_str());
        std::printf("Registers:        %s\n", registersFolder.c_str());
    }
    std::printf("Main job record:  %s\n", recordPath.c_str());
    if (recordFailed) {
        std::fprintf(stderr, "payroll: the record %s could not be written (the pay histories hold the checks).\n",
                     recordPath.c_str());
        if (status == kStatusOK || status == kStatusDefaultsNotSaved || status == kStatusNotPrinted)
            return kStatusFilesNotWritten;
    }
    return status;
}

int CheckStartSettings() {
    // A path in a setting is a full path: a relative one would be taken from
    // wherever the program was started.
    if (const std::vector<std::string> refused = platform::RelativePathSettings(); !refused.empty()) {
        for (const std::string& why : refused) std::fprintf(stderr, "payroll: %s\n", why.c_str());
        return kStatusArguments;
    }
    // A default password is taken whole or not at all: never cut.
    if (const std::string why = newprefs::DefaultPasswordSettingProblem(); !why.empty()) {
        std::fprintf(stderr, "payroll: %s; nothing was started\n", why.c_str());
        return kStatusArguments;
    }
    return kStatusOK;
}

bool OpenProgramResources(const std::string& installation) {
    const std::string resources = (fs::path(installation) / kResourceFileName).string();
    if (platform::OpenApplicationResFile(resources) > 0) return true;
    std::fprintf(stderr, "payroll: the program's resources cannot be read from %s\n", resources.c_str());
    return false;
}

int RunHeadless(std::vector<std::string> scripts) {
    if (const int status = CheckStartSettings(); status != kStatusOK) return status;
    const std::string installation = initutils::InstallationFolder();
    if (const char* setting = std::getenv("PAYROLL_SCRIPT"); scripts.empty() && setting && *setting)
        scripts.emplace_back(setting);
    if (!OpenProgramResources(installation)) return kStatusFailed;
    // Scripts without a window work on the run's date, with the pay
    // frequencies due that week.
    return scripts.empty() ? Run(installation) : RunDatedSession(scripts);
}

}  // namespace mainjob

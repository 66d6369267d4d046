// How fast the day's backup is (the archive written at quit and by File >
// Backup), on the benchmarks' generated company with a year of biweekly
// checks in every pay history, at 100, 1,000 and 3,000 employees.
//
//   BM_Backup/N   the backup of the company with N employees (the other
//       employees' files set aside for the arm), each pass followed by the
//       baselines under the same load: every file the backup takes (both
//       forks: the data file and its companion) copied once into a scratch
//       folder plainly, and copied with one fsync per file. Each archive is
//       checked as a restore checks it (checksums, every file listed) and
//       goes before the next pass. Counters ratio_vs_copy: its time over the plain
//       copy's (target: at most 2), ratio_vs_copy_and_fsync, copy_s,
//       MB_written and copy_MB_written (bytes handed to write calls),
//       fsyncs (flushes of files and folders the backup asked for), files;
//       ratio_vs_one_file: over reading the same files into one file
//       flushed once (the least an archive of them can cost).
//
// The company has 1,000 employees (PAYROLL_BENCH_EMPLOYEES gives another
// number; arms above it are left out). No dialog may come up.
//
//   build/bench/backup_bench
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchCompany.h"
#include "bench/BenchSmoke.h"
#include "company/BackupRestore.h"
#include "company/BackupRestoreRestore.h"
#include "platform/Durable.h"
#include "platform/Folders.h"

namespace {

using namespace benchcompany;

// The folders a backup takes its files from: the company file's folder
// (only the company file), then the report, check-form, register and
// employee folders.
std::vector<fs::path> BackedUpFiles() {
    std::vector<fs::path> files;
    const fs::path companyFolder = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[0]);
    files.push_back(companyFolder / platform::DiskNameOf(Str255(Defaults().fileNames[kFileCompany])));
    for (int slot : {3, 4, 2, 1}) {
        const fs::path folder = platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[slot]);
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (e.is_regular_file() && name.rfind("._", 0) != 0) files.push_back(e.path());
        }
    }
    return files;
}

// Copies every file the backup takes, with its companion, into a scratch
// folder (plainly, or with one fsync per copied file) and removes the copy;
// the seconds it took.
double CopyFiles(const Company& c, const std::vector<fs::path>& files, bool fsyncEach, double& bytes) {
    const fs::path copy = fs::path(c.home) / "backup copy";
    fs::remove_all(copy);
    fs::create_directories(copy);
    const double before = BytesWritten();
    const auto start = Clock::now();
    std::size_t n = 0;
    for (const fs::path& file : files) {
        ++n;
        for (const fs::path& from : {file, file.parent_path() / ("._" + file.filename().string())}) {
            std::error_code ec;
            const fs::path to = copy / (std::to_string(n) + from.filename().string());
            if (!fs::copy_file(from, to, ec)) continue;
            if (fsyncEach) FlushFile(to);
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    bytes = BytesWritten() - before;
    fs::remove_all(copy);
    return seconds;
}

// Reads every file the backup takes, with its companion, into one file of
// the scratch home flushed once, and removes it; the seconds it took.
double CopyIntoOneFile(const Company& c, const std::vector<fs::path>& files) {
    const fs::path into = fs::path(c.home) / "backup copy.bin";
    const auto start = Clock::now();
    const int out = ::open(into.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::vector<char> buffer(1 << 20);
    for (const fs::path& file : files)
        for (const fs::path& from : {file, file.parent_path() / ("._" + file.filename().string())}) {
            const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
            if (in < 0) continue;
            for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;)
                if (::write(out, buffer.data(), std::size_t(n)) != n) break;
            ::close(in);
        }
    ::fsync(out);
    ::close(out);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fs::remove(into);
    return seconds;
}

// Moves the files of every employee after the first `keep` (in the list's
// order) into a folder outside the company, or back.
void SetEmployeesAside(const Company& c, std::size_t keep, bool aside) {
    const fs::path folder = platform::PathOfDirID(c.employeeFolder);
    const fs::path stash = fs::path(c.home) / "employees set aside";
    fs::create_directories(stash);
    for (std::size_t k = keep; k < c.employees.size(); ++k) {
        const std::string name = c.employees[k].utf8();
        for (const std::string suffix : {"", kPayHistorySuffix})
            for (const std::string prefix : {"", "._"}) {
                const std::string file = prefix + name + suffix;
                std::error_code ec;
                if (aside)
                    fs::rename(folder / file, stash / file, ec);
                else
                    fs::rename(stash / file, folder / file, ec);
            }
    }
}

// The archive a pass wrote, checked as a restore checks it: "" when it
// verifies and lists every file, else what is wrong.
std::string CheckArchive(const Company& c, std::size_t files) {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(c.home) / "Documents" / "Payroll Backups", ec)) {
        if (e.path().filename() != kBackupArchiveName) continue;
        const LongInt dirID = platform::DirIDOfPath(e.path().parent_path().string());
        bool verified = false;
        const std::string problem = CheckRestoreArchive(Str255(kBackupArchiveName), dirID, &verified);
        if (!problem.empty()) return problem;
        if (!verified) return "the archive was not verified";
        SmallInt entries = 0;
        BACKUPRESTORE_DOWNLOADRESTORERECORDS(Str255(kBackupArchiveName), kVolumeRefNum, dirID, entries);
        BACKUPRESTORE_KILLRESTORERECORDS();
        return std::size_t(entries) == files ? "" : "the archive lists " + std::to_string(entries) + " files";
    }
    return "no archive was written";
}

void RemoveBackups(const Company& c) {
    std::error_code ec;
    fs::remove_all(fs::path(c.home) / "Documents" / "Payroll Backups", ec);
}

void BM_Backup(benchmark::State& state) {
    Company& c = HistoryCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    const std::size_t employees = std::size_t(state.range(0));
    if (employees > c.employees.size()) return state.SkipWithError("the company has fewer employees");
    DISKUTILS_NEWCLOSEFILE();
    SetEmployeesAside(c, employees, true);
    const std::vector<fs::path> files = BackedUpFiles();
    RemoveBackups(c);
    // The status dialog looks for events at each file: no script step is missing there.
    platform::ScriptedUser::Get().setIdleLimit(1 << 30);
    // The run's clock is the real one, as the program's on a display holds it
    // (the scripted user's fixed clock moves a tick at each look for events).
    platform::HoldRealClock(true);
    double seconds = 0, copy = 0, copyFsync = 0, oneFile = 0, written = 0, copyWritten = 0;
    long flushes = 0;
    std::string error;
    for (auto _ : state) {
        const long flushesBefore = platform::durable::FlushesAsked();
        const double bytesBefore = BytesWritten();
        const auto start = Clock::now();
        try {
            BackupRecords();
        } catch (const std::exception& e) {
            error = std::string("a dialog came up: ") + e.what();
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        written += BytesWritten() - bytesBefore;
        flushes += platform::durable::FlushesAsked() - flushesBefore;
        state.PauseTiming();
        if (error.empty() && !platform::ScriptedUser::Get().finished()) error = "the scripted user was asked something";
        if (error.empty()) error = CheckArchive(c, files.size());
        RemoveBackups(c);
        double bytes = 0;
        copy += CopyFiles(c, files, false, bytes);
        copyWritten += bytes;
        copyFsync += CopyFiles(c, files, true, bytes);
        oneFile += CopyIntoOneFile(c, files);
        state.ResumeTiming();
        if (!error.empty()) break;
    }
    SetEmployeesAside(c, employees, false);
    platform::ScriptedUser::Get().setIdleLimit(1000);
    platform::HoldRealClock(false);
    platform::SetClockForTesting(platform::MacSeconds(2026, 12, 12, 9, 0, 0));
    if (!error.empty()) return state.SkipWithError(error.c_str());
    const double n = double(state.iterations());
    state.counters["ratio_vs_copy"] = seconds / copy;
    state.counters["ratio_vs_copy_and_fsync"] = seconds / copyFsync;
    state.counters["ratio_vs_one_file"] = seconds / oneFile;
    state.counters["copy_s"] = copy / n;
    state.counters["MB_written"] = written / n / 1e6;
    state.counters["copy_MB_written"] = copyWritten / n / 1e6;
    state.counters["fsyncs"] = double(flushes) / n;
    state.counters["files"] = double(files.size());
}
BENCHMARK(BM_Backup)
    ->Apply(+[](benchmark::internal::Benchmark* b) {
        benchsmoke::Sizes(b, "BM_Backup", {100, 1000, 3000}, EmployeeCount());
    })
    ->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(3))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// The generated company of the benchmarks: the starting data installed in a
// scratch home, the sample company's three employees copied under the names
// "Employee, 0001" … "Employee, N" (each with his pay history), the originals
// removed and "Master List" rebuilt from the folder, and the company opened
// for a pay run of Friday 11 December 2026 on its check form.
// Header-only: each benchmark program includes it once; the tests of large
// companies make theirs with PostHistory and MakeEmployees on the sample
// company they open.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "bench/SmokeSwitch.h"
#include "app/InitUtils.h"
#include "calc/CalcUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "layout/TemplateFiles.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/RegisterFiles.h"
#include "payrun/LedgerUtils.h"
#include "payrun/PayCheckReports.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Seal.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/engine/RivodadiEngine.h"
#include "tests/support/SampleCompanyForms.h"
#include "ui/Utilities.h"

#ifndef PAYROLL_STARTING_DATA
#error "PAYROLL_STARTING_DATA names the starting data the build makes"
#endif

namespace benchcompany {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The number of employees: 1,000 (100 in the smoke pass, the fewest every
// benchmark can run with), or PAYROLL_BENCH_EMPLOYEES (1 to 99,999) to see
// how the times grow with the company.
inline int EmployeeCount() {
    static const int count = [] {
        const char* text = std::getenv("PAYROLL_BENCH_EMPLOYEES");
        const int n = text ? std::atoi(text) : 0;
        return n >= 1 && n <= 99999 ? n : benchsmoke::On() ? 100 : 1000;
    }();
    return count;
}
// Biweekly checks posted to each sample employee before the copies are made
// (TheCompany(n)); 0 leaves the pay histories empty.
inline int gHistoryChecks = 0;
// The pay of each of those checks, in dollars: with it, every sample employee
// is paid it as a salary every two weeks (a company of large pay); 0 leaves
// the samples' own pay.
inline double gPeriodPay = 0;
constexpr LongInt kFirstCheckNumber = 1001;
using samplecompany::kCheckFormsMenuID;
using samplecompany::kRegistersMenuID;
const char* const kSampleEmployees[] = {"Carter, James", "Lopez, Maria", "Shah, Priya"};

inline DefaultBlock& Defaults() { return **TypedHandle<DefaultBlock>(GLOBALVARIABLES_THEDEFAULTS); }

// Every file below a folder with its bytes (by Linux path).
using Snapshot = std::map<std::string, std::string>;

inline std::string ReadLinuxFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The company of the run, made on first use.
struct Company {
    bool ready = false;
    std::string error;             // why it could not be made
    std::string home;              // the scratch home
    std::string printFolder;       // where the PDFs go (left out of the snapshot)
    LongInt employeeFolder = 0;    // folder id of the employee files
    std::vector<Str255> employees; // in the order of "Master List"
    Snapshot pristine;             // every file of the home before any pay run
    // The sample employees' files (both forks, by file name) before and after
    // the year's checks were posted to them (empty without gHistoryChecks).
    Snapshot unpaidSamples, paidSamples;
    std::vector<std::string> printDiagnostics;

    // The scratch home goes at the end of the run.
    ~Company() {
        std::error_code ec;
        if (!home.empty()) fs::remove_all(home, ec);
    }
};

inline Snapshot TakeSnapshot(const Company& c) {
    Snapshot out;
    for (const auto& e : fs::recursive_directory_iterator(c.home)) {
        if (!e.is_regular_file()) continue;
        const std::string path = e.path().string();
        if (path.rfind(c.printFolder, 0) == 0) continue;
        out[path] = ReadLinuxFile(e.path());
    }
    return out;
}

// Puts every file of the home back as the snapshot has it: changed files
// rewritten, new files removed, missing ones made again. Files that did not
// change are left alone (the tax tables stay open through the run).
inline void PutBack(const Company& c) {
    std::vector<fs::path> extra;
    for (const auto& e : fs::recursive_directory_iterator(c.home)) {
        if (!e.is_regular_file()) continue;
        const std::string path = e.path().string();
        if (path.rfind(c.printFolder, 0) == 0) continue;
        auto it = c.pristine.find(path);
        if (it == c.pristine.end()) {
            extra.push_back(e.path());
        } else if (ReadLinuxFile(e.path()) != it->second) {
            std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << it->second;
        }
    }
    for (const fs::path& p : extra) fs::remove(p);
    for (const auto& [path, bytes] : c.pristine)
        if (!fs::exists(path)) std::ofstream(path, std::ios::binary) << bytes;
}

// Keeps the bytes of the sample employees' files and pay histories (both
// forks) in samples, by file name.
inline bool KeepSamples(Company& c, Snapshot& samples) {
    const fs::path folder = platform::PathOfDirID(c.employeeFolder);
    if (folder.empty()) return c.error = "no employee folder", false;
    for (const std::string sample : kSampleEmployees)
        for (const std::string suffix : {"", kPayHistorySuffix})
            for (const std::string prefix : {"", "._"})
                if (const fs::path p = folder / (prefix + sample + suffix); fs::exists(p))
                    samples[prefix + sample + suffix] = ReadLinuxFile(p);
    return true;
}

// Gives every employee his sample's files as they were before the year's
// checks (paid false: a January company) or after them (paid true), and
// takes the pristine bytes again. An empty string, or what went wrong.
inline std::string SetHistories(Company& c, bool paid) {
    const Snapshot& samples = paid ? c.paidSamples : c.unpaidSamples;
    if (samples.empty()) return std::string();
    DISKUTILS_NEWCLOSEFILE();
    PutBack(c);
    const fs::path folder = platform::PathOfDirID(c.employeeFolder);
    for (std::size_t k = 0; k < c.employees.size(); ++k) {
        const std::string sample = kSampleEmployees[k % 3];
        const std::string name = c.employees[k].utf8();
        for (const std::string suffix : {"", kPayHistorySuffix})
            for (const std::string prefix : {"", "._"}) {
                const fs::path to = folder / (prefix + name + suffix);
                auto it = samples.find(prefix + sample + suffix);
                if (it == samples.end()) {
                    fs::remove(to);
                    continue;
                }
                std::ofstream out(to, std::ios::binary | std::ios::trunc);
                out << it->second;
                if (!out) return "could not write " + to.string();
            }
    }
    c.pristine = TakeSnapshot(c);
    return std::string();
}

// The starting data installed in a fresh home and the program's defaults
// loaded, as a new installation's first start does (the forms program
// missing is accepted with the alert's first button).
inline bool InstallStartingData(Company& c) {
    std::string tmpl = (fs::temp_directory_path() / "payroll-payrun-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return c.error = "no scratch home", false;
    c.home = tmpl;
    c.printFolder = c.home + "/Printed";
    setenv("HOME", c.home.c_str(), 1);
    platform::ResetForTesting();
    GLOBALVARIABLES_RESETALL();
    if (platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE) <= 0)
        return c.error = "no resource file " PAYROLL_RESOURCE_FILE, false;
    platform::SetClockForTesting(platform::MacSeconds(2026, 12, 12, 9, 0, 0));
    initutils::SetInstallationFolderForTesting(fs::path(PAYROLL_STARTING_DATA).parent_path().string());
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    FSSpec formsRef{}, dataRef{};
    bool formsMissing = false, restored = false;
    user.alertButton(1);
    if (!INITUTILS_CHECKFORFIRSTTIMERUNNING(formsRef, dataRef, formsMissing, restored))
        return c.error = "the starting data was not installed", false;
    if (!LocatePayrollFolders()) return c.error = "the payroll folders were not found", false;
    user.clear();
    user.alertButton(1);
    if (!LoadProgramDefaults()) return c.error = "the program defaults were not loaded", false;
    user.clear();
    INITUTILS_COMPANYFOLDER = "Sample Company:";
    if (!INITUTILS_GETALTVREFS(true)) return c.error = "the sample company's folders were not found", false;
    FSSpec tax{};
    if (FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[kRivodadiFolderSlot], kRivodadiFileName, &tax) != noErr ||
        RBInitRivodadi(nullptr, &tax) != noErr)
        return c.error = "the tax tables were not opened", false;
    RIVODADISUPPORT_G_RIVODADIVALID = true;
    c.employeeFolder = GLOBALVARIABLES_ALTVREFS[1];
    return true;
}

// The employees: each sample employee's file and pay history (both forks)
// copied under the new names, the originals removed, "Master List" rebuilt.
// employees: how many (the benchmarks' size unless a test asks for another).
inline bool MakeEmployees(Company& c, int employees = EmployeeCount()) {
    const fs::path folder = platform::PathOfDirID(c.employeeFolder);
    if (folder.empty()) return c.error = "no employee folder", false;
    auto copyBoth = [&](const std::string& from, const std::string& to) {
        std::error_code ec;
        for (const std::string prefix : {"", "._"}) {
            const fs::path source = folder / (prefix + from);
            if (!fs::exists(source)) continue;
            fs::copy_file(source, folder / (prefix + to), fs::copy_options::overwrite_existing, ec);
            if (ec) return false;
        }
        return true;
    };
    // The samples carry their seals, as files this version wrote do, so
    // each copy (made with its companion) carries its own.
    for (const std::string sample : kSampleEmployees)
        for (const std::string suffix : {"", kPayHistorySuffix}) {
            FSSpec spec{};
            if (FSMakeFSSpec(0, c.employeeFolder, Str255(sample + suffix), &spec) == noErr)
                platform::seal::SealIfUnsealed(spec);
        }
    for (int k = 1; k <= employees; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "Employee, %04d", k);
        const std::string sample = kSampleEmployees[(k - 1) % 3];
        if (!copyBoth(sample, name) || !copyBoth(sample + kPayHistorySuffix, std::string(name) + kPayHistorySuffix))
            return c.error = std::string("could not copy ") + sample, false;
    }
    for (const std::string sample : kSampleEmployees)
        for (const std::string suffix : {"", kPayHistorySuffix})
            for (const std::string prefix : {"", "._"}) fs::remove(folder / (prefix + sample + suffix));

    const Str255 master(kMasterListName);
    CARBONSUPPORT_FSDELETE(master, c.employeeFolder);
    if (CARBONSUPPORT_CREATE(master, c.employeeFolder, kEmployeeListCreator, kEmployeeListFileType) != noErr)
        return c.error = "\"Master List\" was not made", false;
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(master, c.employeeFolder, &ref) != noErr)
        return c.error = "\"Master List\" was not opened", false;
    UTILITIES_BUILDEMPLOYEELISTS(c.employeeFolder, kScanEmployeeFiles, ref, nullptr);
    FSClose(ref);
    Defaults().fileNames[kFileEmployeeList] = PStr<33>(kMasterListName);

    // The run's employees, in the list's order.
    if (HOpenDF(0, c.employeeFolder, master, fsRdPerm, &ref) != noErr)
        return c.error = "\"Master List\" cannot be read", false;
    for (;;) {
        EZEntryRec entry{};
        LongInt count = sizeof entry;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, Str255("EZEntryRec")) != noErr || count != sizeof entry) break;
        c.employees.push_back(Str255(entry.name));
    }
    FSClose(ref);
    if (c.employees.size() != std::size_t(employees))
        return c.error = "\"Master List\" has " + std::to_string(c.employees.size()) + " employees", false;
    return true;
}

// The company opened for the pay run: its register and check form (loaded),
// the menus of the check forms and the registers, its liability registers,
// the dates and the first check number; printing goes to the print folder
// and its dialogs are accepted.
inline bool OpenForPayRun(Company& c) {
    if (const std::string failed = samplecompany::OpenForms(); !failed.empty()) return c.error = failed, false;
    if (!GLOBALVARIABLES_FIRSTTEMPLATE) return c.error = "the check form was not loaded", false;
    LIABILITYREGS_DOWNLOADLIABREGS();

    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
    GLOBALVARIABLES_USEPP = false;
    GLOBALVARIABLES_CHECKNUMBER = kFirstCheckNumber;

    CARBONSUPPORT_INITIALIZEPRINTING();
    platform::SetPrintFolder(c.printFolder);
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
    platform::SetPrintDiagnosticSink([&c](const std::string& message) { c.printDiagnostics.push_back(message); });
    platform::ScriptedUser::Get().clear();
    return true;
}

inline std::string LoadAndCalculate(const Company& c, const Str255& name);
inline bool PostHistory(Company& c);

inline Company& TheCompany() {
    static Company c;
    static bool tried = false;
    if (!tried) {
        tried = true;
        c.ready = InstallStartingData(c) &&
                  (gHistoryChecks == 0 || (OpenForPayRun(c) && KeepSamples(c, c.unpaidSamples) && PostHistory(c) &&
                                           KeepSamples(c, c.paidSamples))) &&
                  MakeEmployees(c) && (gHistoryChecks > 0 || OpenForPayRun(c));
        if (c.ready) c.pristine = TakeSnapshot(c);
    }
    return c;
}

// The company with a year of biweekly pay history: 26 checks an employee.
inline Company& HistoryCompany() {
    gHistoryChecks = 26;
    return TheCompany();
}

// The check's pay run has gone wrong: the reason, or "" when all is well.
inline std::string NothingAsked() {
    return platform::ScriptedUser::Get().finished() ? std::string() : "the scripted user was asked something";
}

// Loads an employee and calculates his check, as the pay-run screen does.
inline std::string LoadAndCalculate(const Company& c, const Str255& name) {
    DISKUTILS_NEWCLOSEFILE();
    FSSpec spec{};
    spec.parID = c.employeeFolder;
    spec.name = Str63(name);
    DISKUTILS_NEWOPENFILE(false, spec);
    if (!GLOBALVARIABLES_ISOPEN) return name.utf8() + " was not opened";
    DISKUTILS_CHECKEDREWRITE = true;  // the rewrite question is answered for the run
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
    CALCUTILS_RECALCNET();
    return std::string();
}


// Makes the sample employee salaried at gPeriodPay a check, paid every two
// weeks. An empty string, or what went wrong.
inline std::string SetSalary(const Company& c, const char* sample) {
    SmallInt ref = 0;
    if (HOpenDF(0, c.employeeFolder, Str255(sample), fsRdWrPerm, &ref) != noErr) return std::string(sample) + " was not opened";
    NewRecord rec{};
    LongInt count = sizeof rec;
    bool ok = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord")) == noErr && count == LongInt(sizeof rec);
    if (ok) {
        rec.flags &= ~(LongInt(1) << efHourly);
        rec.payPeriod = kPayBiweekly;
        rec.payRate = gPeriodPay;
        count = sizeof rec;
        ok = SetFPos(ref, fsFromStart, 0) == noErr &&
             PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("NewRecord")) == noErr;
    }
    FSClose(ref);
    return ok ? std::string() : std::string(sample) + " was not paid a salary";
}

// A year of biweekly checks for each sample employee, from Friday 2 January
// 2026, numbered on from the first check number (gHistoryChecks of them).
inline bool PostHistory(Company& c) {
    if (gPeriodPay > 0)
        for (const char* sample : kSampleEmployees)
            if (std::string e = SetSalary(c, sample); !e.empty()) return c.error = e, false;
    const auto first = platform::MacSeconds(2026, 1, 2, 1, 1, 1);
    for (int k = 0; k < gHistoryChecks; ++k) {
        GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(first + int64_t(k) * 14 * 86400);
        for (const char* sample : kSampleEmployees) {
            if (std::string e = LoadAndCalculate(c, Str255(sample)); !e.empty()) return c.error = e, false;
            if (!SETPRINTUNIT_POSTCHECK()) return c.error = std::string(sample) + ": a check was not posted", false;
        }
    }
    DISKUTILS_NEWCLOSEFILE();
    GLOBALVARIABLES_TODAYSDATE = GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 12, 11, 1, 1, 1));
    GLOBALVARIABLES_CHECKNUMBER = kFirstCheckNumber;
    return true;
}

// ---- A check register grown through the year ------------------------------------------

// The last day the generated entries may fall on: the day before the pay run.
inline LongWord gLastEntryDate = LongWord(platform::MacSeconds(2026, 12, 10, 1, 1, 1));

// The k-th of `entries` dates spread evenly after first, up to the day
// before the pay run (k from 1 to entries).
inline LongWord DateThroughTheYear(LongWord first, std::size_t k, std::size_t entries) {
    const LongWord last = gLastEntryDate;
    const double step = double(last - first) / double(entries + 1);
    return LongWord(first + LongWord(step * double(k)));
}

// The liability registers as the company has them before any is grown, by name.
inline std::map<std::string, std::vector<LiabilityRegister>> gLiabilityRows;

// Makes every liability register its rows as they were (those dated up to
// the day before the pay run) followed by `entries` generated paycheck rows
// (one for each check of the check register) dated evenly through the year
// to the day before the pay run, in date order with their running balances.
// An empty string, or what went wrong.
inline std::string GrowLiabilityRegisters(std::size_t entries) {
    const LongInt folder = liabilityregs::RegistersFolder();
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(0, folder, index, Str255(), &info) != noErr) break;
        if (info.isFolder || info.finderInfo.fdType != kLiabilityRegisterFileType) continue;
        const Str255 name(info.name);
        SmallInt ref = 0;
        bool own = false;
        OSErr err = ledgerfiles::OpenShared(name, folder, ref, own);
        if (err != noErr) return name.utf8() + " was not opened (" + std::to_string(err) + ")";
        if (!gLiabilityRows.contains(name.utf8())) {
            bool damaged = false;
            std::vector<LiabilityRegister> original;
            err = liabilityregs::ReadRows(ref, original, damaged);
            if (err == noErr && damaged) err = ioErr;
            gLiabilityRows[name.utf8()] = original;
        }
        // (Rows the company had are kept up to the day before the pay run:
        // a week's register holds no row of a later week.)
        std::vector<LiabilityRegister> rows;
        for (const LiabilityRegister& row : gLiabilityRows[name.utf8()])
            if (row.date <= gLastEntryDate) rows.push_back(row);
        const LongWord first = LongWord(platform::MacSeconds(2026, 1, 1, 1, 1, 1));
        for (std::size_t k = 1; k <= entries; ++k) {
            LiabilityRegister row{};
            row.number = LongInt(100000 + k);
            row.date = DateThroughTheYear(first, k, entries);
            row.amount = 100;
            row.description = PStr<40>("Employee");
            rows.push_back(row);
        }
        std::stable_sort(rows.begin(), rows.end(),
                         [](const LiabilityRegister& a, const LiabilityRegister& b) { return a.date < b.date; });
        if (err == noErr && !liabilityregs::Rebalance(rows, 0)) err = paramErr;
        if (err == noErr) err = ledgerfiles::WriteTail(ref, "LiabilityRegister", rows, 0);
        const OSErr closed = ledgerfiles::CloseShared(ref, own);
        if (err == noErr) err = closed;
        if (err != noErr) return name.utf8() + " was not grown (" + std::to_string(err) + ")";
    }
    return std::string();
}

// Makes the current check register its first entry (the opening balance)
// followed by `entries` generated paychecks dated evenly from that entry's
// date to the day before the pay run, with their running balances, and the
// liability registers as many rows (above); every file's pristine bytes
// taken again. An empty string, or what went wrong.
// A paper paycheck of 10.00 the benchmarks add to the check register.
inline V9Register BenchPaycheck(LongInt number, LongWord date) {
    V9Register e{};
    e.number = number;
    e.date = date;
    e.flags = kPaperPaycheckFlags;
    e.amount = 1000;
    e.payee = PStr<40>("Employee");
    return e;
}

// Changes the check register's entries: edit gets them all and returns the
// first one it changed (or an error); those from there on are balanced again
// and written back. An empty string, or what went wrong.
inline std::string ChangeCheckRegister(
    const std::function<OSErr(std::vector<V9Register>& all, std::size_t& from)>& edit) {
    SmallInt ref = 0;
    bool own = false;
    OSErr err = ledgerfiles::OpenShared(newutils::CurrentRegisterName(), newutils::RegistersFolder(), ref, own);
    if (err != noErr) return "the check register was not opened (" + std::to_string(err) + ")";
    std::vector<V9Register> all;
    bool damaged = false;
    std::size_t from = 0;
    err = newutils::ReadEntries(ref, all, damaged);
    if (err == noErr) err = edit(all, from);
    if (err == noErr && !newutils::Rebalance(all, from)) err = paramErr;
    if (err == noErr) err = ledgerfiles::WriteTail(ref, "V9Register", all, from);
    const OSErr closed = ledgerfiles::CloseShared(ref, own);
    if (err == noErr) err = closed;
    return err == noErr ? std::string() : "the check register was not grown (" + std::to_string(err) + ")";
}

inline std::string GrowRegister(Company& c, std::size_t entries) {
    PutBack(c);
    if (std::string e = GrowLiabilityRegisters(entries); !e.empty()) return e;
    std::string e = ChangeCheckRegister([&](std::vector<V9Register>& all, std::size_t& from) {
        if (all.empty()) return OSErr(eofErr);
        all.resize(1);
        for (std::size_t k = 1; k <= entries; ++k)
            all.push_back(BenchPaycheck(LongInt(100000 + k), DateThroughTheYear(all[0].date, k, entries)));
        from = 1;
        return OSErr(noErr);
    });
    if (!e.empty()) return e;
    c.pristine = TakeSnapshot(c);
    return std::string();
}

// Flushes one file to the disk (a copy the baselines make).
inline void FlushFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies every file of the company's folder (the sample company) into a
// scratch folder beside it, plainly or with one fsync per file, and removes
// the copy; the seconds the copy took.

inline double CopyFolder(const fs::path& company, const fs::path& copy, bool fsyncEach) {
    fs::remove_all(copy);
    const auto start = Clock::now();
    for (const auto& e : fs::recursive_directory_iterator(company)) {
        const fs::path to = copy / fs::relative(e.path(), company);
        if (e.is_directory()) {
            fs::create_directories(to);
            continue;
        }
        if (!e.is_regular_file()) continue;
        fs::create_directories(to.parent_path());
        fs::copy_file(e.path(), to);
        if (fsyncEach) FlushFile(to);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fs::remove_all(copy);
    return seconds;
}
inline double CopyCompany(const Company& c, bool fsyncEach) {
    return CopyFolder(fs::path(platform::PathOfDirID(c.employeeFolder)).parent_path(), fs::path(c.home) / "company copy",
                      fsyncEach);
}

// The bytes this process has written so far (all its writes).
inline double BytesWritten() {
    std::ifstream in("/proc/self/io");
    std::string key;
    double value = 0;
    while (in >> key >> value)
        if (key == "wchar:") return value;
    return 0;
}

// The start on the company that the generated files make (the questions of
// the program's first start on them answered), up to the Employees tab.
inline const char* const kStartScript = R"(
if dialog 21090
click item 2
end
if alert "support files"
alert button 1
end
wait dialog 660
click item 1
if alert
alert button 2
end
wait dialog 735
type "payclerk"
key return
wait dialog 9403
click item 1
wait dialog 19004
click item 2
if alert
alert button 1
end
wait dialog 22000
click item 6
)";

// What a person does after the start, as a session script.

}  // namespace benchcompany

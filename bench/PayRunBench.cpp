// How fast a whole pay run is, for a company of 1,000 employees.
//
// The company is made once, in a scratch home: the starting data installed,
// the sample company's three employees copied under the names "Employee,
// 0001" … "Employee, 1000" (each with its empty pay history), the originals
// removed and "Master List" rebuilt from the folder; the company is then
// opened for a pay run of Friday 11 December 2026 on its check form, as the
// Process Payroll tab has it. The employees are taken in the order of
// "Master List".
//
//   BM_Baseline_ReadWriteEmployees  every employee file and its pay history
//       opened, read and written back unchanged: the master record and the
//       item settings through the record tables, and both resource forks —
//       the file work of a pay run without any calculation.
//   BM_PayRun_LoadCalculatePost     every employee loaded, his check
//       calculated and posted (pay history, check register, liability
//       registers, employee file). Every file is put back as it was between
//       iterations, so that each one posts the same 1,000 first checks.
//       Counter ratio_vs_baseline: its time over the baseline's, both
//       measured in this process (target: at most 3); fsyncs/check: the
//       flushes of files and folders per posted check (target: at most 4).
//       Each pass posts as the record pass of the payroll queue does: one
//       run of postings (postingjournal::Run), its files flushed at its end.
//   BM_PayRun100_WithoutJournal, BM_PayRun100_WithJournal
//                                   the pay run of the first 100 employees
//       without the posting journal and with it. Counter
//       ratio_vs_without_journal: the second's time over the first's
//       (target: at most 1.5).
//   BM_PostCheck_RegisterEntries/N the pay run of the first 100 employees
//       with N entries in the check register and N rows in each liability
//       register before it (0: January; 26000: the middle of the year of a
//       weekly company of 1,000). The entries are generated, dated through
//       the year before the pay run. At 0 the pay histories are as before
//       the year's first check (empty); at N > 0 each employee's own pay
//       history holds the year's 25 checks as well. Counters
//       ms/check, fsyncs/check, and at N > 0 ratio_vs_empty_register: the
//       time per check over the time per check with the empty register and
//       histories (target: at most 1.2).
//   BM_MidYearPayRun                the pay run of all employees with 26,000
//       entries in the check register and in each liability register, each
//       pass interleaved with the baselines measured in the same run: the
//       company's folder copied plainly (as cp -r, no flush) and copied with
//       one fsync per file. Every employee's pay history holds the year's
//       25 checks. Counters ratio_vs_copy_and_fsync (target: at most 3),
//       copy_s, copy_fsync_s, ms/check, fsyncs/check.
//   BM_FillQueue                    every employee's check added to the payroll
//       queue in turn (loading and calculating left out of the time); the
//       queue goes again after each pass. Counters ms/100_first,
//       ms/100_last and ratio_last_vs_first_100 (target: at most 1.2), fsyncs/add
//       and MB_written (the bytes the adds wrote).
//   BM_StartUpPaymentSummary        the payment summary of every start (what
//       each stored payment still owes this year) against reading every
//       pay history and the check register once. Counter
//       ratio_vs_reading_once.
//   BM_PrintChecksToPdf             the 1,000 calculated checks printed on the
//       check form into one PDF document, as a print-all pass does. Loading
//       and calculating each check is left out of the time. Counter
//       checks/s (target: at least 200).
//
//   BM_RegisterInsertsFirstAndLast100/N  the first 100 checks of a pay run of
//       N employees and its last 100, each timed on its own: the first 100
//       posted, then the check register given the entries of the run's
//       other N - 200 checks (generated, all of the pay run's date), then
//       100 more posted (N 200: nothing between the two, what the second
//       hundred costs without a longer register). Counters ms/100_first,
//       ms/100_last and ratio_last_vs_first_100 (target: at most 1.2).
//   BM_StartUpCompanyWork/H         what a start does with the company's
//       files: the next check number (the register and every pay history),
//       the payment summary, the employee list filled and drawn in its
//       window, and the first employee loaded; H 0 with the pay histories
//       of January (empty), 1 with the year's checks. Counters ms (and
//       number_ms, summary_ms, list_ms, load_ms for the four parts) and, at
//       1, ratio_vs_january (target: at most 1.5).
//   BM_ProgramStart/H               the whole program started on the
//       company and quit at once under the scripted user (the login with
//       fast password hashing, the payment summary closed, the start wizard
//       left, File > Quit), H 0 with January's pay histories, 1 with the
//       year's. Runs last (a start sets the program's whole state up anew).
//       Counters ms and, at 1, ratio_vs_january (target: at most 1.5).
//
// No dialog may come up (but those of BM_ProgramStart's script): the
// scripted user has no steps, so any alert or question ends the benchmark
// with an error naming it.
//
//   build/bench/payrun_bench
//   PAYROLL_BENCH_EMPLOYEES=100 build/bench/payrun_bench    (or 10000: the growth)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsPasswords.h"
#include "app/Program.h"
#include "calc/CalcUtils.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "company/MultiMainDLogs.h"
#include "layout/TemplateFiles.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/Payments.h"
#include "ledgers/RegisterFiles.h"
#include "payrun/LedgerUtils.h"
#include "payrun/PayCheckReports.h"
#include "payrun/QueueUtils.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/Journal.h"
#include "platform/Lists.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PostingJournal.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/engine/RivodadiEngine.h"
#include "bench/BenchCompany.h"
#include "bench/BenchSmoke.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/platform/PdfProbe.h"
#include "ui/Utilities.h"

#ifndef PAYROLL_STARTING_DATA
#error "PAYROLL_STARTING_DATA names the starting data the build makes"
#endif

namespace {

using namespace benchcompany;

// The company is in its December: every employee has been paid through the
// year (25 biweekly checks in his pay history, his loan and accrued-hours
// records written), before the pay run of 11 December.
[[maybe_unused]] const bool kPaidThroughTheYear = [] {
    gHistoryChecks = 25;
    return true;
}();

// One employee file and its pay history read and written back unchanged.
std::string ReadWriteEmployee(const Company& c, const Str255& name) {
    // The employee file's records: the master record and the item settings.
    SmallInt ref = 0;
    if (HOpenDF(0, c.employeeFolder, name, fsRdWrPerm, &ref) != noErr) return name.utf8() + " was not opened";
    NewRecord master{};
    LongInt count = sizeof master;
    OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &master, Str255("NewRecord"));
    std::vector<OtherRecord> items;
    for (;;) {
        OtherRecord item{};
        LongInt n = kOtherRecordSize;
        if (PAYROLLVARIABLES_ADJREAD(ref, &n, &item, Str255("OtherRecord")) != noErr || n != kOtherRecordSize) break;
        items.push_back(item);
    }
    if (err == noErr) err = SetFPos(ref, fsFromStart, 0);
    if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &master, Str255("NewRecord"));
    for (const OtherRecord& item : items) {
        LongInt n = kOtherRecordSize;
        if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &n, &item, Str255("OtherRecord"));
    }
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
    if (err != noErr) return name.utf8() + ": error " + std::to_string(err);

    // The pay history's rows.
    const Str255 history = DISKUTILS_RECSNAME(name);
    if (HOpenDF(0, c.employeeFolder, history, fsRdWrPerm, &ref) != noErr) return history.utf8() + " was not opened";
    std::vector<YTDRecord> rows;
    for (;;) {
        YTDRecord row{};
        LongInt n = sizeof row;
        if (PAYROLLVARIABLES_ADJREAD(ref, &n, &row, Str255("YTDRecord")) != noErr || n != LongInt(sizeof row)) break;
        rows.push_back(row);
    }
    err = SetFPos(ref, fsFromStart, 0);
    for (const YTDRecord& row : rows) {
        LongInt n = sizeof row;
        if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &n, &row, Str255("YTDRecord"));
    }
    const OSErr closedHistory = FSClose(ref);
    if (err == noErr) err = closedHistory;
    if (err != noErr) return history.utf8() + ": error " + std::to_string(err);

    // Both resource forks.
    for (const Str255& file : {name, history}) {
        FSSpec spec{};
        if (FSMakeFSSpec(0, c.employeeFolder, file, &spec) != noErr) return file.utf8() + " not found";
        std::vector<uint8_t> bytes;
        if ((err = platform::ReadResourceFork(spec, bytes)) != noErr ||
            (err = platform::WriteResourceFork(spec, bytes)) != noErr)
            return file.utf8() + ": resource fork error " + std::to_string(err);
    }
    return std::string();
}

// One pass of the baseline over the whole company; the seconds it took.
double BaselinePass(const Company& c, std::string& error) {
    const auto start = Clock::now();
    for (const Str255& name : c.employees) {
        error = ReadWriteEmployee(c, name);
        if (!error.empty()) break;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The baseline's seconds per pass, as BM_Baseline_ReadWriteEmployees
// measured it in this process (measured here when it was not run).
double gBaselineSeconds = 0;

double BaselineSeconds(const Company& c, std::string& error) {
    if (gBaselineSeconds <= 0) {
        BaselinePass(c, error);  // warm-up, as the benchmark's own first pass
        if (error.empty()) gBaselineSeconds = BaselinePass(c, error);
    }
    return gBaselineSeconds;
}

// Runs body, turning a question the script cannot answer into an error.
template <typename Body>
std::string Guarded(Body body) {
    try {
        return body();
    } catch (const std::exception& e) {
        return std::string("a dialog came up: ") + e.what();
    }
}

void BM_Baseline_ReadWriteEmployees(benchmark::State& state) {
    Company& c = TheCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    DISKUTILS_NEWCLOSEFILE();
    double seconds = 0;
    std::string error;
    platform::test::FailNthWrite(0);  // counts the disk steps, fails none
    for (auto _ : state) {
        error = Guarded([&] {
            std::string e;
            seconds += BaselinePass(c, e);
            return e;
        });
        if (!error.empty()) break;
    }
    if (!error.empty()) return state.SkipWithError(error.c_str());
    gBaselineSeconds = seconds / double(state.iterations());
    state.counters["disk_steps/employee"] =
        double(platform::test::WriteSteps()) / double(state.iterations()) / double(c.employees.size());
    state.counters["employees/s"] =
        benchmark::Counter(double(state.iterations()) * double(c.employees.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Baseline_ReadWriteEmployees)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(2))->UseRealTime();

// One pay run over the first `count` employees of the company: each loaded,
// calculated and posted; then (outside the time) every file put back as it
// was. The seconds it took; steps grows by its disk steps, flushes by the
// fsyncs of files and folders it asked for.
double PayRunPass(Company& c, std::size_t count, benchmark::State& state, long& steps, long& flushes,
                  std::string& error) {
    platform::test::FailNthWrite(0);  // counts the disk steps, fails none
    const long flushesBefore = platform::durable::FlushesAsked();
    const auto start = Clock::now();
    error = Guarded([&] {
        // One run of postings, as the record pass of the payroll queue posts them.
        postingjournal::Run run;
        for (std::size_t i = 0; i < count; ++i) {
            const Str255& name = c.employees[i];
            if (std::string e = LoadAndCalculate(c, name); !e.empty()) return e;
            if (!SETPRINTUNIT_POSTCHECK()) return name.utf8() + ": the check was not posted";
            if (std::string e = NothingAsked(); !e.empty()) return e;
        }
        if (!run.finish()) return std::string("the run's files could not be written to the disk");
        return std::string();
    });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    steps += platform::test::WriteSteps();
    flushes += platform::durable::FlushesAsked() - flushesBefore;
    state.PauseTiming();
    const LongInt next = GLOBALVARIABLES_CHECKNUMBER;
    DISKUTILS_NEWCLOSEFILE();
    PutBack(c);
    GLOBALVARIABLES_CHECKNUMBER = kFirstCheckNumber;
    state.ResumeTiming();
    if (error.empty() && next != kFirstCheckNumber + LongInt(count))
        error = "the run ended at check number " + std::to_string(next);
    return seconds;
}

void BM_PayRun_LoadCalculatePost(benchmark::State& state) {
    Company& c = TheCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    std::string error;
    const double baseline = BaselineSeconds(c, error);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    double seconds = 0;
    long steps = 0, flushes = 0;
    for (auto _ : state) {
        seconds += PayRunPass(c, c.employees.size(), state, steps, flushes, error);
        if (!error.empty()) break;
    }
    if (!error.empty()) return state.SkipWithError(error.c_str());
    state.counters["checks/s"] =
        benchmark::Counter(double(state.iterations()) * double(c.employees.size()), benchmark::Counter::kIsRate);
    state.counters["ratio_vs_baseline"] = seconds / double(state.iterations()) / baseline;
    state.counters["disk_steps/check"] = double(steps) / double(state.iterations()) / double(c.employees.size());
    state.counters["fsyncs/check"] = double(flushes) / double(state.iterations()) / double(c.employees.size());
}
BENCHMARK(BM_PayRun_LoadCalculatePost)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(1))->UseRealTime();

// The cost of the posting journal: a pay run of 100 employees without it,
// then with it (each posting's undo records written and flushed before its
// files change). Counter ratio_vs_without_journal (target: at most 1.5).
const std::size_t kJournalRunEmployees = benchsmoke::Few(100, 25);
double gWithoutJournalSeconds = 0;

void PayRunOf100(benchmark::State& state, bool journal) {
    Company& c = TheCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    const std::size_t count = std::min(kJournalRunEmployees, c.employees.size());
    platform::journal::SetJournalingForTesting(journal);
    std::string error;
    double seconds = 0;
    long steps = 0, flushes = 0;
    for (auto _ : state) {
        seconds += PayRunPass(c, count, state, steps, flushes, error);
        if (!error.empty()) break;
    }
    platform::journal::SetJournalingForTesting(true);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    const double perRun = seconds / double(state.iterations());
    state.counters["checks/s"] = double(count) / perRun;
    state.counters["disk_steps/check"] = double(steps) / double(state.iterations()) / double(count);
    state.counters["fsyncs/check"] = double(flushes) / double(state.iterations()) / double(count);
    if (!journal) gWithoutJournalSeconds = perRun;
    if (journal && gWithoutJournalSeconds > 0) state.counters["ratio_vs_without_journal"] = perRun / gWithoutJournalSeconds;
}
void BM_PayRun100_WithoutJournal(benchmark::State& state) { PayRunOf100(state, false); }
void BM_PayRun100_WithJournal(benchmark::State& state) { PayRunOf100(state, true); }
BENCHMARK(BM_PayRun100_WithoutJournal)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(3))->UseRealTime();
BENCHMARK(BM_PayRun100_WithJournal)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(3))->UseRealTime();

double gPerCheckEmptyRegister = 0;

void BM_PostCheck_RegisterEntries(benchmark::State& state) {
    Company& c = TheCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    const std::size_t count = std::min(kJournalRunEmployees, c.employees.size());
    // January: no check in any pay history yet; later, the year's checks.
    std::string error = SetHistories(c, state.range(0) > 0);
    if (error.empty()) error = GrowRegister(c, std::size_t(state.range(0)));
    if (!error.empty()) return state.SkipWithError(error.c_str());
    double seconds = 0;
    long steps = 0, flushes = 0;
    for (auto _ : state) {
        seconds += PayRunPass(c, count, state, steps, flushes, error);
        if (!error.empty()) break;
    }
    std::string shrunk = GrowRegister(c, 0);
    if (shrunk.empty()) shrunk = SetHistories(c, true);
    if (error.empty()) error = shrunk;
    if (!error.empty()) return state.SkipWithError(error.c_str());
    const double perCheck = seconds / double(state.iterations()) / double(count);
    state.counters["ms/check"] = perCheck * 1e3;
    state.counters["fsyncs/check"] = double(flushes) / double(state.iterations()) / double(count);
    if (state.range(0) == 0) gPerCheckEmptyRegister = perCheck;
    else if (gPerCheckEmptyRegister > 0) state.counters["ratio_vs_empty_register"] = perCheck / gPerCheckEmptyRegister;
}
BENCHMARK(BM_PostCheck_RegisterEntries)
    ->Apply(+[](benchmark::internal::Benchmark* b) { benchsmoke::Sizes(b, "BM_PostCheck_RegisterEntries", {0, 26000}); })
    ->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(3))->UseRealTime();

void BM_MidYearPayRun(benchmark::State& state) {
    Company& c = TheCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    std::string error = GrowRegister(c, benchsmoke::Few(26000, 2600));
    if (!error.empty()) return state.SkipWithError(error.c_str());
    double seconds = 0, copy = 0, copyFsync = 0;
    long steps = 0, flushes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copy += CopyCompany(c, false);
        copyFsync += CopyCompany(c, true);
        state.ResumeTiming();
        seconds += PayRunPass(c, c.employees.size(), state, steps, flushes, error);
        if (!error.empty()) break;
    }
    const std::string shrunk = GrowRegister(c, 0);
    if (error.empty()) error = shrunk;
    if (!error.empty()) return state.SkipWithError(error.c_str());
    const double n = double(state.iterations());
    state.counters["copy_s"] = copy / n;
    state.counters["copy_fsync_s"] = copyFsync / n;
    state.counters["ratio_vs_copy_and_fsync"] = seconds / copyFsync;
    state.counters["ms/check"] = seconds / n / double(c.employees.size()) * 1e3;
    state.counters["fsyncs/check"] = double(flushes) / n / double(c.employees.size());
}
BENCHMARK(BM_MidYearPayRun)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(1))->UseRealTime();

void BM_FillQueue(benchmark::State& state) {
    Company& c = TheCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    std::string error;
    std::vector<double> adds(c.employees.size(), 0.0);
    long flushes = 0;
    double written = 0;
    for (auto _ : state) {
        error = Guarded([&]() -> std::string {
            for (std::size_t i = 0; i < c.employees.size(); ++i) {
                state.PauseTiming();
                std::string e = LoadAndCalculate(c, c.employees[i]);
                state.ResumeTiming();
                if (!e.empty()) return e;
                const long flushesBefore = platform::durable::FlushesAsked();
                const double writtenBefore = BytesWritten();
                const auto start = Clock::now();
                if (!QUEUEUTILS_ADDTOQUEUE()) return c.employees[i].utf8() + ": the check was not queued";
                adds[i] += std::chrono::duration<double>(Clock::now() - start).count();
                flushes += platform::durable::FlushesAsked() - flushesBefore;
                written += BytesWritten() - writtenBefore;
                if (e = NothingAsked(); !e.empty()) return e;
            }
            return std::string();
        });
        state.PauseTiming();
        DISKUTILS_NEWCLOSEFILE();
        PutBack(c);  // the queue goes
        state.ResumeTiming();
        if (!error.empty()) break;
    }
    if (!error.empty()) return state.SkipWithError(error.c_str());
    const std::size_t block = std::min<std::size_t>(100, adds.size());
    double first = 0, last = 0;
    for (std::size_t i = 0; i < block; ++i) {
        first += adds[i];
        last += adds[adds.size() - 1 - i];
    }
    const double n = double(state.iterations());
    state.counters["ms/100_first"] = first / n * 1e3;
    state.counters["ms/100_last"] = last / n * 1e3;
    if (first > 0) state.counters["ratio_last_vs_first_100"] = last / first;
    state.counters["fsyncs/add"] = double(flushes) / n / double(adds.size());
    state.counters["MB_written"] = written / n / 1e6;
}
BENCHMARK(BM_FillQueue)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(1))->UseRealTime();

// The payment summary shown at every start: what each stored payment still
// owes this year, from every employee's pay history and the check register;
// against reading every pay history and the register once.
void BM_StartUpPaymentSummary(benchmark::State& state) {
    Company& c = TheCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    DISKUTILS_NEWCLOSEFILE();
    const LongWord date = GLOBALVARIABLES_TODAYSDATE;
    double summary = 0, once = 0;
    std::size_t payments = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        PAYMENTS_DOWNLOADPAYMENTVIEWS(date);
        summary += std::chrono::duration<double>(Clock::now() - start).count();
        payments = 0;
        for (PaymentViewHndl h = PAYMENTS_FIRSTPAYMENTVIEW; h; h = (**h).next) ++payments;
        PAYMENTS_DISPOSEPAYMENTVIEWS();
        start = Clock::now();
        std::size_t checks = 0;
        for (const Str255& name : c.employees) checks += setprintunit::ReadPayHistory(name, c.employeeFolder).size();
        SmallInt ref = 0;
        if (HOpenDF(0, newutils::RegistersFolder(), newutils::CurrentRegisterName(), fsRdPerm, &ref) == noErr) {
            std::vector<V9Register> entries;
            bool damaged = false;
            newutils::ReadEntries(ref, entries, damaged);
            FSClose(ref);
        }
        once += std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(checks);
    }
    const double n = double(state.iterations());
    state.counters["payments"] = double(payments);
    state.counters["summary_ms"] = summary / n * 1e3;
    state.counters["read_once_ms"] = once / n * 1e3;
    state.counters["ratio_vs_reading_once"] = summary / once;
}
BENCHMARK(BM_StartUpPaymentSummary)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(3))->UseRealTime();

void BM_PrintChecksToPdf(benchmark::State& state) {
    Company& c = TheCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    std::string error;
    double printing = 0;
    int pagesChecked = 0;
    for (auto _ : state) {
        error = Guarded([&]() -> std::string {
            // One document for the whole pass: the print dialog once, then a
            // page per check.
            PMPrintSettings settings = nullptr;
            if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) return "the print dialog was cancelled";
            SETPRINTUNIT_ONPAGE = 1;
            SETPRINTUNIT_MAXPAGES = 0;
            CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(settings);
            SETPRINTUNIT_RUNTHROUGHQUEUE = true;
            GLOBALVARIABLES_CANCELPRINT = false;
            SETPRINTUNIT_ABORTED = false;
            SETPRINTUNIT_PRINTINGALLQUEUE = true;
            std::string e;
            for (const Str255& name : c.employees) {
                state.PauseTiming();
                e = LoadAndCalculate(c, name);
                state.ResumeTiming();
                if (!e.empty()) break;
                const auto start = Clock::now();
                // The number stays: a drawn check is not posted here.
                const bool drawn = SETPRINTUNIT_STUFFTEMPREC(true, false, settings);
                printing += std::chrono::duration<double>(Clock::now() - start).count();
                if (!drawn) {
                    e = name.utf8() + ": the check was not printed";
                    break;
                }
            }
            const auto start = Clock::now();
            CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(settings);
            printing += std::chrono::duration<double>(Clock::now() - start).count();
            SETPRINTUNIT_PRINTINGALLQUEUE = false;
            SETPRINTUNIT_RUNTHROUGHQUEUE = false;
            if (e.empty()) e = NothingAsked();
            return e;
        });
        state.PauseTiming();
        const std::string pdf = platform::LastPrintedPDF();
        if (error.empty() && pdf.empty()) error = "no PDF was written";
        if (error.empty() && pagesChecked == 0) {
            // The document has a page per check (when pdfinfo is there to tell).
            if (const auto info = pdfprobe::Probe(pdf)) {
                pagesChecked = info->pages;
                if (pagesChecked != int(c.employees.size()))
                    error = "the PDF has " + std::to_string(pagesChecked) + " pages";
            }
            state.counters["pdf_MB"] = double(fs::file_size(pdf)) / 1e6;
        }
        if (!pdf.empty()) fs::remove(pdf);
        DISKUTILS_NEWCLOSEFILE();
        state.ResumeTiming();
        if (!error.empty()) break;
    }
    if (!error.empty()) return state.SkipWithError(error.c_str());
    if (!c.printDiagnostics.empty()) return state.SkipWithError(c.printDiagnostics.front().c_str());
    state.counters["pages"] = pagesChecked;
    state.counters["checks/s"] = double(state.iterations()) * double(c.employees.size()) / printing;
}
BENCHMARK(BM_PrintChecksToPdf)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(2))->UseRealTime();

// Gives the check register `entries` more paychecks dated like the pay run's
// checks after its last entry, with their running balances. An empty string,
// or what went wrong.
std::string AddChecksOfTheRunDate(std::size_t entries) {
    return ChangeCheckRegister([&](std::vector<V9Register>& all, std::size_t& from) {
        from = all.size();
        const LongWord date = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
        for (std::size_t k = 1; k <= entries; ++k) all.push_back(BenchPaycheck(LongInt(200000 + k), date));
        return OSErr(noErr);
    });
}

void BM_RegisterInsertsFirstAndLast100(benchmark::State& state) {
    Company& c = TheCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    const std::size_t kBlock = benchsmoke::Few(100, 25);
    const std::size_t run = std::size_t(state.range(0));
    if (c.employees.size() < 2 * kBlock || run < 2 * kBlock) return state.SkipWithError("too few employees");
    std::string error;
    double first = 0, last = 0;
    // Posts employees [from, from + kBlock), each check timed alone.
    const auto post = [&](std::size_t from, double& seconds) {
        return Guarded([&]() -> std::string {
            for (std::size_t i = from; i < from + kBlock; ++i) {
                state.PauseTiming();
                std::string e = LoadAndCalculate(c, c.employees[i]);
                state.ResumeTiming();
                if (!e.empty()) return e;
                const auto start = Clock::now();
                if (!SETPRINTUNIT_POSTCHECK()) return c.employees[i].utf8() + ": the check was not posted";
                seconds += std::chrono::duration<double>(Clock::now() - start).count();
                if (e = NothingAsked(); !e.empty()) return e;
            }
            return std::string();
        });
    };
    for (auto _ : state) {
        error = post(0, first);
        state.PauseTiming();
        if (error.empty()) error = AddChecksOfTheRunDate(run - 2 * kBlock);
        state.ResumeTiming();
        if (error.empty()) error = post(kBlock, last);
        state.PauseTiming();
        DISKUTILS_NEWCLOSEFILE();
        PutBack(c);
        GLOBALVARIABLES_CHECKNUMBER = kFirstCheckNumber;
        state.ResumeTiming();
        if (!error.empty()) break;
    }
    if (!error.empty()) return state.SkipWithError(error.c_str());
    const double n = double(state.iterations());
    state.counters["ms/100_first"] = first / n * 1e3;
    state.counters["ms/100_last"] = last / n * 1e3;
    if (first > 0) state.counters["ratio_last_vs_first_100"] = last / first;
}
BENCHMARK(BM_RegisterInsertsFirstAndLast100)
    ->Apply(+[](benchmark::internal::Benchmark* b) {
        benchsmoke::Sizes(b, "BM_RegisterInsertsFirstAndLast100", {200, 3000});
    })
    ->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(2))->UseRealTime();

// The seconds of each part of a start's company work, summed over the passes.
struct StartUpParts {
    double number = 0, summary = 0, list = 0, load = 0;
};

// What a start does with the company's files (see the list above); the
// seconds it took (each part added to parts), or an error.
double StartUpCompanyWork(const Company& c, std::string& error, StartUpParts& parts) {
    const Rect bounds{40, 40, 540, 640};
    WindowPtr window = NewCWindow(nullptr, &bounds, Str255("Employees"), true, documentProc, kFirstWindowOfClass, false, 0);
    const Rect view{10, 10, 410, 250};
    const ListBounds cells{0, 0, 0, 1};
    ListHandle list = window ? LNew(&view, &cells, Point{16, 0}, 0, window, true, false, false, true) : nullptr;
    if (!list) {
        error = "no list window";
        if (window) DisposeWindow(window);
        return 0;
    }
    DISKUTILS_NEWCLOSEFILE();
    const auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    const auto start = Clock::now();
    auto part = start;
    GLOBALVARIABLES_CHECKNUMBER = UTILITIES_GETHIGHCHECKNUM(newutils::CurrentRegisterName(), 0);
    parts.number += since(part);
    part = Clock::now();
    PAYMENTS_DOWNLOADPAYMENTVIEWS(GLOBALVARIABLES_TODAYSDATE);
    PAYMENTS_DISPOSEPAYMENTVIEWS();
    parts.summary += since(part);
    part = Clock::now();
    BuildEmpsList(list, nullptr, 3, 5);
    parts.list += since(part);
    part = Clock::now();
    FSSpec spec{};
    spec.parID = c.employeeFolder;
    spec.name = Str63(c.employees.front());
    DISKUTILS_NEWOPENFILE(false, spec);
    parts.load += since(part);
    const double seconds = since(start);
    if (!GLOBALVARIABLES_ISOPEN) error = c.employees.front().utf8() + " was not opened";
    if (LRowCount(list) != SmallInt(c.employees.size())) error = "the employee list has " + std::to_string(LRowCount(list)) + " rows";
    DISKUTILS_NEWCLOSEFILE();
    LDispose(list);
    DisposeWindow(window);
    GLOBALVARIABLES_CHECKNUMBER = kFirstCheckNumber;
    return seconds;
}

double gStartUpJanuary = 0;

void BM_StartUpCompanyWork(benchmark::State& state) {
    Company& c = TheCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    const bool paid = state.range(0) != 0;
    std::string error = SetHistories(c, paid);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    double seconds = 0;
    StartUpParts parts, warmUp;
    StartUpCompanyWork(c, error, warmUp);  // warm-up: the files in the cache, as at a second start
    for (auto _ : state) {
        if (!error.empty()) break;
        seconds += StartUpCompanyWork(c, error, parts);
    }
    const std::string back = SetHistories(c, true);
    if (error.empty()) error = back;
    if (!error.empty()) return state.SkipWithError(error.c_str());
    const double perStart = seconds / double(state.iterations());
    state.counters["ms"] = perStart * 1e3;
    const double n = double(state.iterations());
    state.counters["number_ms"] = parts.number / n * 1e3;
    state.counters["summary_ms"] = parts.summary / n * 1e3;
    state.counters["list_ms"] = parts.list / n * 1e3;
    state.counters["load_ms"] = parts.load / n * 1e3;
    if (!paid) gStartUpJanuary = perStart;
    else if (gStartUpJanuary > 0) state.counters["ratio_vs_january"] = perStart / gStartUpJanuary;
}
BENCHMARK(BM_StartUpCompanyWork)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(3))->UseRealTime();

// The whole program started on the company and quit at once, under the
// scripted user (the forms program missing, the company chosen, the login,
// the payment summary closed, the start wizard left, File > Quit). Runs
// last: a start sets up the program's whole state anew.
double gProgramStartJanuary = 0;

std::string StartAndQuit(bool firstStart, double& seconds) {
    using namespace programrun;
    platform::ResetForTesting();
    GLOBALVARIABLES_RESETALL();
    if (platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE) <= 0) return "no resource file";
    newprefs::SetFastPasswordHashingForTesting(true);
    initutils::SetEndRunHandlerForTesting(&CountEndRun);
    initutils::SetInstallationFolderForTesting(fs::path(PAYROLL_STARTING_DATA).parent_path().string());
    ScriptedUser& user = ScriptedUser::Get();
    user.clear();
    if (firstStart) user.waitDialog(kAgreementDialog).clickItem(2);
    // The company's files were made by starts of the program: whether the
    // missing forms program is said again depends on what they noted.
    OpenSampleCompany(user, firstStart, true);
    user.menu(15001, 20);
    int result = -1;
    const auto start = Clock::now();
    try {
        result = RunPayroll();
    } catch (const std::exception& e) {
        return std::string("the start stopped: ") + e.what() + "\n" + user.describeScreen();
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (result != 0 || gEndRuns != 0) return "the program ended early";
    if (!user.finished()) return "the script was not used up";
    return std::string();
}

void BM_ProgramStart(benchmark::State& state) {
    Company& c = TheCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    const bool paid = state.range(0) != 0;
    std::string error = SetHistories(c, paid);
    double seconds = 0, once = 0;
    // The first start on the files as made answers the first questions (the
    // agreement, this year's tax rates and holiday dates).
    if (error.empty()) error = StartAndQuit(true, once);
    for (auto _ : state) {
        if (!error.empty()) break;
        error = StartAndQuit(false, once);
        seconds += once;
    }
    if (error.empty()) error = SetHistories(c, true);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    const double perStart = seconds / double(state.iterations());
    state.counters["ms"] = perStart * 1e3;
    if (!paid) gProgramStartJanuary = perStart;
    else if (gProgramStartJanuary > 0) state.counters["ratio_vs_january"] = perStart / gProgramStartJanuary;
}

}  // namespace

BENCHMARK_MAIN();

// Registered after every other benchmark of this file: a start sets the
// program's whole state up anew, which the others rely on.
BENCHMARK(BM_ProgramStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(3))->UseRealTime();

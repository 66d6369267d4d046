// How fast the 941 summary is over a company of 1,000 employees with a year
// of biweekly checks each (26 posted checks, from the benchmarks' company
// generator), against reading those pay-history files once.
//
//   BM_Baseline_ReadPayHistories  every employee's pay history read once
//       by the program's own reader: every check's index and rows
//       (setprintunit::ReadPayHistory).
//   BM_Baseline_PlainReads        the same files (data fork and companion)
//       read once with plain reads, nothing done with their bytes.
//   BM_941Summary                 the 941 summary of the first quarter: the
//       list read, every pay history gone through, the page drawn; each
//       pass followed by a pass of plain reads, so that both are measured
//       under the same load. Counters ratio_vs_plain_reads: its time over the
//       plain reads' (target: at most 2), ratio_vs_reader: over the
//       program's own reader.
//   BM_DeductionsReportYear       the deductions report (report 6) over the
//       year 2026 of every employee of "Master List", written as a text
//       file, each pass followed by a pass of the program's own reader of
//       the pay histories. Counters ratio_vs_reader: its time over the
//       reader's (target: at most 3), writes (write calls to the report's
//       file per pass), KB (the report's size).
//
//   build/bench/report_bench
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/BenchCompany.h"
#include "bench/BenchSmoke.h"
#include "reports/standard/PayCheckReports.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/Nine41Utils.h"
#include "reports/standard/ReportFrame.h"

namespace {

using namespace benchcompany;

double gBaselineSeconds = 0;

double BaselinePass(const Company& c, long& checks) {
    const auto start = Clock::now();
    checks = 0;
    for (const Str255& name : c.employees) checks += long(setprintunit::ReadPayHistory(name, c.employeeFolder).size());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every pay history's data fork and companion read once with plain reads;
// the seconds it took (bytes: how many were read).
double PlainReadPass(const Company& c, double& bytes) {
    const fs::path folder = platform::PathOfDirID(c.employeeFolder);
    std::vector<char> buffer(1 << 16);
    bytes = 0;
    const auto start = Clock::now();
    for (const Str255& name : c.employees) {
        const std::string history = name.utf8() + kPayHistorySuffix;
        for (const std::string& file : {history, "._" + history}) {
            std::FILE* f = std::fopen((folder / file).c_str(), "rb");
            if (!f) continue;
            for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0;) bytes += double(n);
            std::fclose(f);
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_Baseline_PlainReads(benchmark::State& state) {
    Company& c = HistoryCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    double bytes = 0;
    for (auto _ : state) PlainReadPass(c, bytes);
    state.counters["MB"] = bytes / 1e6;
}
BENCHMARK(BM_Baseline_PlainReads)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(3))->UseRealTime();

void BM_Baseline_ReadPayHistories(benchmark::State& state) {
    Company& c = HistoryCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    double seconds = 0;
    long checks = 0;
    for (auto _ : state) seconds += BaselinePass(c, checks);
    gBaselineSeconds = seconds / double(state.iterations());
    state.counters["checks"] = double(checks);
}
BENCHMARK(BM_Baseline_ReadPayHistories)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(3))->UseRealTime();

// The employees the 941 counts: every one paid for the pay period of 12
// March (all of them are, by the biweekly check of 13 March) who is not a
// 1099 recipient.
LongInt EmployeesOnThe941(const Company& c) {
    return LongInt(std::count_if(c.employees.begin(), c.employees.end(),
                                 [&](const Str255& name) { return !nine41::Is1099Recipient(name, c.employeeFolder); }));
}

void BM_941Summary(benchmark::State& state) {
    Company& c = HistoryCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    const LongInt expected = EmployeesOnThe941(c);
    if (gBaselineSeconds <= 0) {
        long checks = 0;
        BaselinePass(c, checks);
        gBaselineSeconds = BaselinePass(c, checks);
    }
    double seconds = 0, plain = 0;
    for (auto _ : state) {
        state.PauseTiming();
        double bytes = 0;
        plain += PlainReadPass(c, bytes);
        state.ResumeTiming();
        const auto start = Clock::now();
        NFOData& data = NINE41UTILS_THE941DATA;
        data = NFOData{};
        data.year = 2026;
        data.quarter = 1;
        if (!NINE41UTILS_READIN941DATA(Str255(kMasterListName), c.employeeFolder))
            return state.SkipWithError("the 941 data was not read");
        GrafPtr saved = nullptr;
        GetPort(&saved);
        GrafPtr port = reportutils::NewReportDrawingPort();
        reportutils::StartReportPage();
        NINE41UTILS_ACTUALPRINTPC941(false, 0, reportframe::SetReportFont(false));
        reportutils::EndReportPage();
        reportutils::DisposeReportDrawingPort(port);
        SetPort(saved);
        reportutils::DisposePreviewChain();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (data.employees != expected)
            return state.SkipWithError(("the 941 counted " + std::to_string(data.employees) + " employees of " +
                                        std::to_string(expected))
                                           .c_str());
    }
    state.counters["ratio_vs_plain_reads"] = seconds / plain;
    state.counters["ratio_vs_reader"] = seconds / double(state.iterations()) / gBaselineSeconds;
    state.counters["employees/s"] =
        benchmark::Counter(double(state.iterations()) * double(c.employees.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_941Summary)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(3))->UseRealTime();

// Write calls this process has made so far.
double WriteCalls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0;
    while (io >> key >> value)
        if (key == "syscw:") return value;
    return 0;
}

void BM_DeductionsReportYear(benchmark::State& state) {
    Company& c = HistoryCompany();
    if (!c.ready) return state.SkipWithError(c.error.c_str());
    const std::string report = c.home + "/Deductions.txt";
    FSSpec list{};
    list.parID = c.employeeFolder;
    list.name = Str63(kMasterListName);
    GLOBALVARIABLES_THEDATEMODE = DateFormat{};
    GLOBALVARIABLES_THEDATEMODE.mode = DateMode::YTD;
    GLOBALVARIABLES_THEDATEMODE.year = 2026;
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    double seconds = 0, reader = 0, writes = 0;
    std::string error;
    for (auto _ : state) {
        state.PauseTiming();
        long checks = 0;
        reader += BaselinePass(c, checks);
        user.clear();
        user.answerSave(report).waitDialog(kTextProgramDialogID).key("return");
        state.ResumeTiming();
        const double writesBefore = WriteCalls();
        const auto start = Clock::now();
        try {
            PAYCHECKREPORTS_THEPCREPORT(TextFile, list, 0, 1);
        } catch (const std::exception& e) {
            error = std::string("a dialog came up: ") + e.what();
        }
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        writes += WriteCalls() - writesBefore;
        if (error.empty() && !user.finished()) error = "the report did not finish: " + user.describeScreen();
        user.clear();
        if (!error.empty()) break;
    }
    GLOBALVARIABLES_THEDATEMODE = DateFormat{};
    if (!error.empty()) return state.SkipWithError(error.c_str());
    const double n = double(state.iterations());
    state.counters["ratio_vs_reader"] = seconds / reader;
    state.counters["writes"] = writes / n;
    state.counters["KB"] = double(ReadLinuxFile(report).size()) / 1e3;
}
BENCHMARK(BM_DeductionsReportYear)->Unit(benchmark::kMillisecond)->Iterations(benchsmoke::Passes(3))->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

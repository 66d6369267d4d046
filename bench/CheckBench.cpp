// How fast the paycheck calculation is: one whole check of an employee with
// about ten items (salary, overtime, bonus, a pre-tax plan, dues, federal,
// state, Social Security and Medicare with their employer sides and FUTA,
// every tax through the 2026 tax tables), and the checks of 1,000 different
// employees in a row. The baseline, measured in the same run, is one federal
// income tax computed through the tax tables alone; compare the whole check's
// time with it as a ratio.
//
//   build/bench/check_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "calc/ProcessPayrollUnit.h"
#include "calc/V11CalcUtils.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "taxtables/engine/RivodadiEngine.h"

namespace {

namespace fs = std::filesystem;

constexpr LongInt Bits(std::initializer_list<int> bits) {
    LongWord w = 0;
    for (int b : bits) w |= LongWord(1) << b;
    return LongInt(w);
}

// The scratch home of the run, removed when the program ends.
struct ScratchHome {
    std::string path;
    ~ScratchHome() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// A scratch home with the 2026 tax tables loaded, for the whole run.
bool StartTaxTables() {
    static bool started = false;
    static ScratchHome home;
    if (started) return true;
    std::string tmpl = (fs::temp_directory_path() / "payroll-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return false;
    home.path = tmpl;
    setenv("HOME", tmpl.c_str(), 1);
    platform::ResetForTesting();
    GLOBALVARIABLES_RESETALL();
    platform::SetClockForTesting(platform::MacSeconds(2026, 12, 12, 9, 0, 0));
    std::ifstream in(PAYROLL_TAX_FILE, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    LongInt folder = 0;
    if (bytes.empty() || DirCreate(0, fsRtDirID, Str255("Tax Tables"), &folder) != noErr) return false;
    FSSpec spec{};
    FSMakeFSSpec(0, folder, Str255(kRivodadiFileName), &spec);
    if (FSpCreate(&spec, FourCC("DivA"), FourCC("RBtx"), 0) != noErr) return false;
    if (platform::WriteResourceFork(spec, bytes) != noErr) return false;
    GLOBALVARIABLES_ALTVREFS[kRivodadiFolderSlot] = folder;
    if (RBInitRivodadi(nullptr, &spec) != noErr) return false;
    RIVODADISUPPORT_G_RIVODADIVALID = true;
    started = true;
    return true;
}

// One employee in memory: the master record and the three item chains.
struct Employee {
    Handle master = nullptr;
    Str255 config;
    RecInMemHndl incomes = nullptr, deductions = nullptr, employer = nullptr;
};

RecInMemHndl Add(RecInMemHndl& head, SmallInt kind, SmallInt index, const char* title, LongInt typeWord,
                 LongInt methodWord, double rate, double entryValue, LongInt taxItem = -1, SmallInt claims = 0) {
    RecInMemHndl node = reinterpret_cast<RecInMemHndl>(NewHandleClear(sizeof(RecInMem)));
    RecInMem& n = **node;
    n.rec.kind = kind;
    n.rec.itemIndex = index;
    n.rec.typeWord = typeWord;
    n.rec.methodWord = methodWord;
    n.rec.amount = rate;
    n.rec.taxItemID = taxItem;
    n.rec.claims = claims;
    n.title = PStr<32>(title);
    n.entryValue = entryValue;
    RecInMemHndl* link = &head;
    while (*link) link = &(***link).next;
    *link = node;
    return node;
}

Employee MakeEmployee(int k) {
    Employee e;
    e.master = NewHandleClear(sizeof(NewRecord));
    NewRecord& m = **TypedHandle<NewRecord>(e.master);
    m.payPeriod = SmallInt(2 + k % 4);  // weekly, biweekly, semimonthly, monthly
    m.filingStatus = SmallInt(1 + k % 2);
    e.config = Str255(k % 3 == 0 ? "FSFE=2;" : k % 3 == 1 ? "FSFE=1;" : "FSFE=3;FXTRA=5;");
    const double pay = 1200.0 + 37.5 * (k % 97);
    RecInMemHndl salary = Add(e.incomes, kItemIncome, 0, "Salary", Bits({itSalary}), Bits({mwNormal}), pay, pay);
    (**salary).rec.extra = 80;
    Add(e.incomes, kItemIncome, 1, "Overtime", Bits({itHourly}), Bits({mwNormal}), 27.5, double(k % 9));
    Add(e.incomes, kItemIncome, 2, "Bonus", Bits({itBonus}), Bits({mwNormal}), 0, k % 5 == 0 ? 250.0 : 0.0);
    RecInMemHndl plan = Add(e.deductions, kItemDeduction, 3, "Plan", Bits({dtPension}), Bits({mwGrossPercent}), 4, 4);
    Handle list = NewHandleClear(8);
    SmallInt* p = reinterpret_cast<SmallInt*>(*list);
    p[0] = kItemDeduction, p[1] = 0, p[2] = kItemDeduction, p[3] = 4;
    (**plan).relatedItems = list;
    (**plan).rec.exemptionID = 128;
    Add(e.deductions, kItemDeduction, 0, "Federal Income Tax", Bits({dtFederal}), Bits({mwCode}), 0, 0, 1, SmallInt(k % 3));
    Add(e.deductions, kItemDeduction, 1, "Social Security", Bits({dtSocialSecurity}), Bits({mwGrossPercent}), 0, 0, 2);
    Add(e.deductions, kItemDeduction, 2, "Medicare", Bits({dtMedicare}), Bits({mwGrossPercent}), 0, 0, 3);
    Add(e.deductions, kItemDeduction, 4, "Illinois Income Tax", Bits({dtState}), Bits({mwCode}), 0, 0, 1401, 1);
    Add(e.deductions, kItemDeduction, 5, "Dues", Bits({dtMisc}), Bits({mwNormal}), 12.5, 12.5);
    Add(e.employer, kItemEmployer, 0, "Social Security Match", Bits({ctSocialSecurity}), Bits({mwGrossPercent}), 0, 0, 2);
    Add(e.employer, kItemEmployer, 1, "Medicare Match", Bits({ctMedicare}), Bits({mwGrossPercent}), 0, 0, 3);
    Add(e.employer, kItemEmployer, 2, "FUTA", Bits({ctFUTA}), Bits({mwGrossPercent}), 0, 0, 4);
    for (RecInMemHndl h : {e.deductions, e.employer})
        for (; h; h = (**h).next) (**h).ytdWages = (k % 7) * 100000;
    return e;
}

// Makes the employee the loaded one.
void Load(const Employee& e) {
    GLOBALVARIABLES_MAINBLOCK = e.master;
    GLOBALVARIABLES_G_TAXCONFIGSTRING = e.config;
    GLOBALVARIABLES_FIRSTINCOME = e.incomes;
    GLOBALVARIABLES_FIRSTWITHHOLDING = e.deductions;
    GLOBALVARIABLES_FIRSTEMPLOYER = e.employer;
}

void Store(Employee& e) {
    // The calculation may relink the chains (incomes sorted).
    e.incomes = GLOBALVARIABLES_FIRSTINCOME;
    e.deductions = GLOBALVARIABLES_FIRSTWITHHOLDING;
    e.employer = GLOBALVARIABLES_FIRSTEMPLOYER;
}

std::vector<Employee>& Employees() {
    static std::vector<Employee> all;
    if (all.empty()) {
        for (int k = 0; k < 1000; ++k) {
            all.push_back(MakeEmployee(k));
            Load(all.back());
            SortByShelters();
            Store(all.back());
        }
    }
    return all;
}

void BM_FederalTaxAlone(benchmark::State& state) {
    if (!StartTaxTables()) {
        state.SkipWithError("the tax tables cannot be loaded");
        return;
    }
    Employee& e = Employees()[1];
    Load(e);
    const std::string pairs = RivodadiWithholdingPairs(0, 0, 0, 0, 0, 0);
    for (auto _ : state) {
        double wages = 2000.0;
        bool rerun = false;
        benchmark::DoNotOptimize(RIVODADISUPPORT_CALCULATEFROMRIVODADI(1, true, wages, 2000.0, 0.0, Bits({dtFederal}), 0,
                                                                       0.0, pairs, rerun));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FederalTaxAlone);

void BM_OneWholeCheck(benchmark::State& state) {
    if (!StartTaxTables()) {
        state.SkipWithError("the tax tables cannot be loaded");
        return;
    }
    Employee& e = Employees()[1];
    Load(e);
    for (auto _ : state) {
        PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
        benchmark::DoNotOptimize(SETPRINTUNIT_NETPAY);
    }
    Store(e);
    state.SetItemsProcessed(state.iterations());
    state.counters["checks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneWholeCheck);

void BM_ThousandEmployeesInARow(benchmark::State& state) {
    if (!StartTaxTables()) {
        state.SkipWithError("the tax tables cannot be loaded");
        return;
    }
    std::vector<Employee>& all = Employees();
    for (auto _ : state) {
        for (Employee& e : all) {
            Load(e);
            PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS(false, false);
            benchmark::DoNotOptimize(SETPRINTUNIT_NETPAY);
            Store(e);
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(all.size()));
    state.counters["checks/s"] =
        benchmark::Counter(double(state.iterations()) * double(all.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ThousandEmployeesInARow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

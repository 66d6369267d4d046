// The formula language: the fuzzed bytes are the text of a complex method's
// formulas. A small tax-table file (made once, by the engine's own record
// layout) holds one complex tax with variables, option lines and two
// look-up tables; the fuzzed text replaces its pre-calculation, calculation
// and post-calculation formulas, and the tax is computed with fixed caller
// values, once quietly and once with every trace line.
// Invariants: the trace changes nothing (same tax, wages, rerun request and
// variable list), every variable keeps a name of at most 5 characters and a
// value of at most 29, and the formula handle is left as it was.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/ResourceFork.h"
#include "taxtables/engine/RivodadiEngine.h"

namespace {

constexpr LongInt kTaxItem = 40;

template <typename Rec>
std::vector<uint8_t> Stored(Rec rec) {
    RBLSwapRecord(rec);
    const auto* p = reinterpret_cast<const uint8_t*>(&rec);
    return std::vector<uint8_t>(p, p + sizeof rec);
}

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

void Add(platform::rfork::Fork& fork, ResType type, ResID id, std::vector<uint8_t> data) {
    for (auto& t : fork.types)
        if (t.type == type) {
            t.resources.push_back({id, false, {}, 0, std::move(data)});
            return;
        }
    fork.types.push_back({type, {{id, false, {}, 0, std::move(data)}}});
}

std::vector<uint8_t> Rows(const std::vector<RBTableRowRec>& rows) {
    std::vector<uint8_t> out;
    for (const RBTableRowRec& r : rows) {
        std::vector<uint8_t> b = Stored(r);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

// The fixed file: the tax item, its location, two tables and four variables.
std::vector<uint8_t> FixedFile() {
    platform::rfork::Fork fork;
    RBLocationRec loc{};
    loc.name = Str255("Federal");
    loc.locationID = 1;
    loc.jurisdiction = 2;
    Add(fork, kRBLocationType, 128, Stored(loc));
    RBBaseTaxRec tax{};
    tax.name = Str255("Formula tax");
    tax.displayName = Str255("Formula tax");
    tax.deductionSide = 2;
    tax.locationID = 1;
    tax.taxItemID = kTaxItem;
    Add(fork, kRBBaseTaxType, 128, Stored(tax));
    RBComplexMethodRec method{};
    method.pc = 1.5;
    method.fr = 10;
    method.sr = 3.07;
    method.taxItemID = kTaxItem;
    method.flags = (1 << kRBMethodAnnualize) | (1 << kRBMethodFormula) | (1 << kRBMethodDeannualize);
    Add(fork, kRBComplexMethodType, 128, Stored(method));
    for (LongInt number : {1, 2}) {
        RBTableSetRec t{};
        t.name = Str255(number == 1 ? "One" : "Two");
        t.tableNumber = number;
        t.taxItemID = kTaxItem;
        t.flags = number == 2 ? 1 : 0;
        Add(fork, kRBTableSetType, ResID(127 + number), Stored(t));
        Add(fork, kRBTableRowsType, ResID(127 + number),
            Rows({{0, 1000, 0, 0.1, 0, 0, 0}, {1000, 5000, 1000, 0.2, 100, 0, 0}, {5000, 0, 5000, 0.3, 900, 0, 0}}));
    }
    struct Var {
        const char* name;
        const char* title;
        const char* defaultText;
        SmallInt kind;
        const char* options;
    } vars[] = {
        {"FS", "Filing Status", "2", 5, "Single;;FSW=1;\rMarried;;FSW=2;X=7;\rHead;;FSW=3;"},
        {"ALW", "Allowances", "2", 1, nullptr},
        {"Tn", "Table", "1", 1, nullptr},
        {"EXTRA", "Extra", "1,250.50", 1, nullptr},
    };
    ResID id = 128;
    for (const Var& v : vars) {
        RBVariableRec r{};
        r.title = Str255(v.title);
        r.defaultValue = Str255(v.defaultText);
        std::strncpy(r.name, v.name, 5);
        r.entryKind = v.kind;
        r.taxItemID = kTaxItem;
        r.variableID = id;
        Add(fork, kRBVariableType, id, Stored(r));
        if (v.options) Add(fork, kRBVariableOptionsType, id, Text(v.options));
        ++id;
    }
    RBFileSettingsRec settings{};
    settings.year = 2026 + kRBTaxYearOffset;
    settings.build = 1;
    Add(fork, kRBFileSettingsType, 128, Stored(settings));
    std::vector<uint8_t> bytes;
    FUZZ_CHECK(platform::rfork::Serialize(fork, bytes) == noErr);
    return bytes;
}

void LoadFixedFile() {
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, fsRtDirID, Str255("Zeruvu Rivodadi.tax"), &spec);
    FUZZ_CHECK(FSpCreate(&spec, FourCC("DivA"), FourCC("RBtx"), 0) == noErr);
    FUZZ_CHECK(platform::WriteResourceFork(spec, FixedFile()) == noErr);
    FUZZ_CHECK(RBInitRivodadi(nullptr, &spec) == noErr);
    FUZZ_CHECK(ReturnComplexMethodFromID(kTaxItem) != nullptr);
}

struct Outcome {
    uint64_t tax = 0, wages = 0;
    bool rerun = false;
    std::vector<std::pair<std::string, std::string>> vars;
    bool operator==(const Outcome&) const = default;
};

uint64_t Bits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

Outcome Compute(LongInt options) {
    RBTaxCalculation block;
    RBInitCalcVarList(&block);
    block.taxItemID = kTaxItem;
    block.side = kRBSideDeduction;
    block.appWages = 1234.56;
    block.grossPay = 2000;
    block.ytdWages = 50000;
    block.variableText = "PP=3;F=150.25;S=40.10;O=7700;M=1800;C=2;B=12;";
    block.options = options;
    Outcome o;
    o.tax = Bits(RBCalculateTax(&block));
    o.wages = Bits(block.appWages);
    o.rerun = block.needsRerun;
    o.vars = rbengine::LastClearedVariableList();
    RBCleanUpCalcVarList(&block);
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool loaded = (LoadFixedFile(), true);
    (void)loaded;

    Handle formula = NewHandle(Size(size));
    FUZZ_CHECK(formula != nullptr);
    if (size > 0) std::memcpy(*formula, data, size);
    RBComplexMethodNode& method = **ReturnComplexMethodFromID(kTaxItem);
    method.preFormula = method.calcFormula = method.postFormula = formula;

    Outcome quiet = Compute(0);
    Outcome traced = Compute(kRBOptionTrace | kRBOptionDebug);
    FUZZ_CHECK(quiet == traced);
    for (const auto& [name, value] : quiet.vars) FUZZ_CHECK(name.size() <= 5 && value.size() <= 29);
    // The formula's text is only read.
    FUZZ_CHECK(GetHandleSize(formula) == Size(size));
    FUZZ_CHECK(size == 0 || std::memcmp(*formula, data, size) == 0);

    method.preFormula = method.calcFormula = method.postFormula = nullptr;
    DisposeHandle(formula);
    return 0;
}

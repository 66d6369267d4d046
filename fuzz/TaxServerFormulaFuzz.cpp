// The older tax calculator's formulas: the fuzzed bytes are a pay method and
// the variables it runs with. Byte 0 picks the calculation kind, byte 1 the
// option bits, byte 2 the pay period; the rest is split at line breaks into
// the pre-formula, the calculation formula, the post-formula and a
// configuration string of variables. The method is computed over a few
// bracket rows, twice, and every formula is also substituted and reduced on
// its own. The configuration string also sets up the pages of records of
// every kind of control and is written back from them.
// Invariants: every calculation returns; a reduced expression is a number
// text; the same method and variables give the same result, working amount
// and variable list; the kinds 1, 2, 3 and 5 always produce a result and
// kind 4 exactly when it has rows; every variable keeps a name of at most 5
// characters and a value of at most 32; a page's text keeps at most 32
// characters and its number is never 0; the string written back from the
// pages never passes 255 characters and ends with a whole entry; no memory is
// left behind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Memory.h"
#include "taxtables/TaxServerRuntime.h"

namespace {

std::string ListText(CalcVarsHndl list) {
    std::string out;
    for (CalcVarsHndl h = list; h; h = (**h).next) {
        FUZZ_CHECK((**h).name.size() <= 5 && (**h).value.size() <= 32);
        out += std::string((**h).name.bytes()) + "=" + std::string((**h).value.bytes()) + ";";
    }
    return out;
}

struct Outcome {
    bool produced = false;
    int64_t result = 0;
    int64_t amount = 0;
    std::string vars;
};

Outcome Calculate(const PayMethodRec& method, const std::string& config, LUTableHndl rows, SmallInt payPeriod,
                  LongInt wages) {
    CalcVarsHndl vars = nullptr;
    TAXSERVERRUNTIME_CONFIGSTRINGTOHANDLES(config, vars);
    auto item = reinterpret_cast<PayItemHndl>(NewHandleClear(sizeof(PayItemRec)));
    FUZZ_CHECK(item != nullptr);
    (**item).amount = wages;
    (**item).kind = 2;
    (**item).method = method;
    Outcome o;
    o.produced = TAXSERVERRUNTIME_CALCULATEITEM(item, rows, vars, false, payPeriod);
    o.result = (**item).result;
    o.amount = (**item).amount;
    o.vars = ListText(vars);
    DisposeHandle(reinterpret_cast<Handle>(item));
    TAXSERVERRUNTIME_KILLCALCHANDLES(vars);
    return o;
}

LUTableRec Row(SmallInt status, double upper, double subtract, double base, double multiplier) {
    LUTableRec r{};
    r.status = status;
    r.upper = upper;
    r.subtract = subtract;
    r.base = base;
    r.multiplier = multiplier;
    return r;
}

// The pages of one record of each kind of control over the string.
void CheckPages(const std::string& config) {
    const long before = platform::LiveMemoryBytes();
    PIConfigHndl* link = &TAXSERVERRUNTIME_FIRSTCONFIG;
    const char* names[] = {"CB", "RB", "PM", "TX"};
    const SmallInt kinds[] = {3, 4, 5, 1};
    for (int i = 0; i < 4; ++i) {
        auto h = reinterpret_cast<PIConfigHndl>(NewHandleClear(sizeof(PIConfigNode)));
        FUZZ_CHECK(h != nullptr);
        (**h).rec.name = PStr<5>(names[i]);
        (**h).rec.kind = kinds[i];
        (**h).rec.defaultValue = Str255("-1");
        *link = h;
        link = &(**h).next;
    }
    const Str255 text = Str255::fromBytes(config);
    TAXSERVERRUNTIME_CONFIGSTRINGTODEFHANDLES(text, TAXSERVERRUNTIME_FIRSTCONFIG);
    for (SmallInt k = 1; k <= 4; ++k) {
        PageSettingHndl s = TAXSERVERRUNTIME_RETURNPAGESETTINGS(k);
        FUZZ_CHECK(s != nullptr && (**s).text.size() <= 32 && (**s).number != 0);
    }
    Str255 back = text;
    TAXSERVERRUNTIME_DEFHANDLESTOCONFIGSTRING(back, TAXSERVERRUNTIME_FIRSTCONFIG);
    FUZZ_CHECK(back.size() <= 255);
    if (back.size() > text.size()) FUZZ_CHECK(back.bytes().back() == ';');
    TAXSERVERRUNTIME_CLEARPAGESETTINGS();
    TAXSERVERRUNTIME_MAKETABLECURRENT(nullptr);
    FUZZ_CHECK(platform::LiveMemoryBytes() == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        // Without the program's resources a marked statement's alert is not
        // shown and asks for nothing.
        fuzz::ResetPlatform(false);
        started = true;
    }
    if (size < 3) return 0;
    const SmallInt kind = SmallInt(data[0] % 7);
    LongInt options = 0;
    const int bits[] = {kPayMethodAnnualizeFirst, kPayMethodPostAnnual, kPayMethodRoundDollars,
                        kPayMethodTruncateDollars, kPayMethodSubtractBase};
    for (int i = 0; i < 5; ++i)
        if (data[1] & (1 << i)) options |= LongInt(1) << bits[i];
    const bool withRows = (data[1] & 0x20) == 0;
    const SmallInt payPeriod = SmallInt(data[2] % 12) - 1;

    std::vector<std::string> parts(4);
    std::size_t part = 0;
    for (std::size_t i = 3; i < size; ++i) {
        if (data[i] == '\n' && part < 3) ++part;
        else parts[part] += char(data[i]);
    }

    // Each formula on its own reduces to a number text.
    CalcVarsHndl vars = nullptr;
    TAXSERVERRUNTIME_CONFIGSTRINGTOHANDLES(parts[3], vars);
    for (std::size_t i = 0; i < 3; ++i) {
        std::string s = parts[i];
        TAXSERVERRUNTIME_SUBSTITUTEFORMULA(s, vars);
        const std::string reduced = taxserver::Reduce(s);
        FUZZ_CHECK(reduced.find_first_not_of("0123456789,.") == std::string::npos);
    }
    TAXSERVERRUNTIME_KILLCALCHANDLES(vars);
    CheckPages(parts[3]);

    const long before = platform::LiveMemoryBytes();
    TaxTableHndl item = nullptr;
    PayMethodRec method{};
    method.kind = kind;
    method.options = options;
    method.preFormula = Str255::fromBytes(parts[0]);
    method.calcFormula = Str255::fromBytes(parts[1]);
    method.postFormula = Str255::fromBytes(parts[2]);
    if (withRows) {
        item = taxserver::AddTableItem(1, 2, Str255("F"), Str255("F"), nullptr,
                                       {Row(1, 100, 0, 0, 0.1), Row(1, 5000, 100, 10, 0.2), Row(1, 0, 5000, 990, 0.3)},
                                       {});
        FUZZ_CHECK(item != nullptr);
    }
    LUTableHndl rows = item ? (**item).rows : nullptr;
    const LongInt wages = 123456;
    const Outcome first = Calculate(method, parts[3], rows, payPeriod, wages);
    const Outcome second = Calculate(method, parts[3], rows, payPeriod, wages);
    FUZZ_CHECK(first.produced == second.produced && first.result == second.result &&
               first.amount == second.amount && first.vars == second.vars);
    // A pay period without a number of periods a year (1 daily to 9 yearly) is refused.
    const bool expected = payPeriod >= 1 && payPeriod <= 9 &&
                          (kind == 1 || kind == 2 || kind == 3 || kind == 5 || (kind == 4 && rows));
    FUZZ_CHECK(first.produced == expected);
    if (!first.produced) FUZZ_CHECK(first.result == 0 || !method.postFormula.empty());

    TAXSERVERRUNTIME_SHUTDOWNTAXSERVER();
    FUZZ_CHECK(platform::LiveMemoryBytes() == before);
    return 0;
}

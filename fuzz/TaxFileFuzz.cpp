// The tax-table file: the fuzzed bytes are the resource fork of
// "Zeruvu Rivodadi.tax". When the engine loads it, every query the engine
// offers is asked about everything the file holds and every tax item is
// computed once. Invariants: loading and asking never change the file, and
// loading it again gives exactly the same answers; a company's own rate
// written into the file is read back after loading again.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "taxtables/engine/RivodadiEngine.h"

namespace {

// Every answer goes into one text; two walks of the same file give the same text.
class Answers {
public:
    template <typename T>
    Answers& operator<<(const T& v) {
        out_ << v << '|';
        return *this;
    }
    Answers& operator<<(double v) {
        // Doubles by their bits, so that NaNs compare too.
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        out_ << bits << '|';
        return *this;
    }
    Answers& text(const char* s) {
        FUZZ_CHECK(s != nullptr);
        out_ << s << '|';
        return *this;
    }
    std::string str() const { return out_.str(); }

private:
    std::ostringstream out_;
};

void Locales(Answers& a, RBLocaleHndl list) {
    for (RBLocaleHndl n = list; n != nullptr; n = (**n).next) {
        a << (**n).locationID << (**n).parentKey;
        a.text((**n).name);
    }
}

void TaxItems(Answers& a, RBTaxItemHndl list) {
    for (RBTaxItemHndl n = list; n != nullptr; n = (**n).next) {
        const RBTaxItem& t = **n;
        a << t.taxItemID;
        a.text(t.name).text(t.displayName);
        a << t.hasIncome << t.hasDeduction << t.hasEmployer << t.incomeType << t.deductionType << t.employerType
          << t.formsItemID << t.flag5;
    }
}

// The location key of an id (1024 + id) when it has one.
bool KeyOf(LongInt id, LongInt& key) {
    int64_t k = int64_t(id) + 1024;
    if (k > std::numeric_limits<LongInt>::max()) return false;
    key = LongInt(k);
    return true;
}

void AskAboutKey(Answers& a, LongInt key) {
    RBLocaleHndl list = nullptr;
    a << RBReturnSubLocations(key, &list) << RBLocationHasSublocations(key);
    for (RBLocaleHndl n = list; n != nullptr; n = (**n).next) FUZZ_CHECK((**n).parentKey == key);
    Locales(a, list);
    RBClearLocationList(&list);
    FUZZ_CHECK(list == nullptr);
}

void AskAboutLocation(Answers& a, LongInt id) {
    RBLocaleHndl list = nullptr;
    a << RBReturnParentLocations(id, &list);
    Locales(a, list);
    RBClearLocationList(&list);
    RBLongString name;
    RBReturnLocationName(id, name);
    FUZZ_CHECK(std::memchr(name, 0, sizeof name) != nullptr);
    a.text(name) << RBLocationHasItems(id);
    for (Boolean withParents : {false, true}) {
        RBTaxItemHndl items = nullptr;
        a << RBLocationReturnTaxItems(id, withParents, &items);
        TaxItems(a, items);
        RBClearTaxList(&items);
        FUZZ_CHECK(items == nullptr);
    }
}

void AskAboutTaxItem(Answers& a, LongInt id, int index) {
    a << RBTaxItemIsSupported(id) << RBTaxItemIsIncome(id) << RBTaxItemIsDeduction(id) << RBTaxItemIsEmployer(id);
    RBTaxItemHndl item = RBReturnTaxItem(id);
    FUZZ_CHECK(item != nullptr);
    TaxItems(a, item);
    RBClearTaxList(&item);
    RBShortString name = "";
    a << RBTaxItemReturnName(id, name);
    FUZZ_CHECK(std::memchr(name, 0, sizeof name) != nullptr);
    a.text(name);
    LongInt pim = RBReturnTaxItemPIMID(id);
    FUZZ_CHECK(pim >= -32768 && pim <= 32767);
    a << pim << RBTaxItemCanBeChanged(id);
    for (Boolean employee : {false, true}) {
        double rate = -7, limit = -7;
        a << RBReturnTaxItemRate(id, employee) << RBReturnTaxItemLimit(id, employee)
          << RBTaxReturnRateAndLimit(id, employee, &rate, &limit) << rate << limit;
    }
    a << RBReturnLocationFromRBItem(id) << RBReturnParentLocationFromRBItem(id) << RBReturnStateIDFromRBItem(id);
    LongInt state = RBReturnStateIDFromRBItem(id);
    char abbr[3] = {'x', 'x', 'x'};
    RBReturnStateAbbr(state, abbr);
    FUZZ_CHECK(abbr[2] == 0);
    RBVarDefHndl defs = nullptr;
    a << RBGetVariableDefinitions(id, &defs);
    for (RBVarDefHndl d = defs; d != nullptr; d = (**d).next) {
        const RBVarDef& v = **d;
        FUZZ_CHECK(std::memchr(v.name, 0, sizeof v.name) != nullptr && v.reserved == nullptr);
        a << v.variableID;
        a.text(v.title).text(v.text2).text(v.defaultValue).text(v.name) << v.value << v.entryKind;
        for (RBVarOptionHndl o = v.options; o != nullptr; o = (**o).next) {
            a.text((**o).title);
            a.text((**o).value ? (**o).value : "<nil>");
        }
    }
    RBClearVarDefList(&defs);
    FUZZ_CHECK(defs == nullptr);

    // One computation, each item on a side and with wages of its own.
    RBTaxCalculation block;
    RBInitCalcVarList(&block);
    block.taxItemID = id;
    block.side = SmallInt(1 + index % 3);
    block.appWages = index % 4 == 3 ? -1.0 : 1234.56 * (index % 5);
    block.grossPay = 2500.0;
    block.ytdWages = 100000.0 * (index % 3);
    block.variableText = "PP=2;F=150.25;S=40.10;O=7700;M=1800;Oy=0;My=0;C=2;";
    block.options = index % 2 == 0 ? kRBOptionTrace : 0;
    double tax = RBCalculateTax(&block);
    a << tax << block.appWages << block.needsRerun;
    RBCleanUpCalcVarList(&block);
}

std::string Walk(const FSSpec& spec) {
    Answers a;
    a << RBReturnRivodadiYear() << RBReturnRivodadiVersion() << RBReturnRivodadiVersionFSSpec(&spec);
    RBLongString copyright;
    RBReturnRivodadiCopyrightMessage(copyright);
    FUZZ_CHECK(std::memchr(copyright, 0, sizeof copyright) != nullptr);
    a.text(copyright);
    Handle dates = NewHandleClear(Size(sizeof(RBHolidayDatesRec)));
    if (RBReturnHolidayDates(dates)) a << std::string(*dates, sizeof(RBHolidayDatesRec));
    DisposeHandle(dates);
    a << RBReturnRootID();

    for (LongInt j = -1; j <= kRBJurisdictionCount; ++j) {
        char abbr[3];
        RBReturnStateAbbr(j, abbr);
        a << RBReturnStateID(abbr) << RBReturnLocationFromStateID(j + 2);
    }

    // Every location and every key once (a damaged file may repeat them).
    RBLocaleHndl all = nullptr;
    RBReturnAllLocations(&all);
    Locales(a, all);
    std::set<LongInt> locations, keys;
    for (RBLocaleHndl n = all; n != nullptr; n = (**n).next) {
        locations.insert((**n).locationID);
        keys.insert((**n).parentKey);
        LongInt key = 0;
        if (KeyOf((**n).locationID, key)) keys.insert(key);
    }
    RBClearLocationList(&all);
    for (LongInt key : keys) AskAboutKey(a, key);
    for (LongInt id : locations) AskAboutLocation(a, id);

    // Every tax item once, and one computation of each.
    std::set<LongInt> ids;
    for (Handle h = RBFirstBaseTax(); h != nullptr; h = (**reinterpret_cast<RBBaseTaxHndl>(h)).nextNode)
        ids.insert((**reinterpret_cast<RBBaseTaxHndl>(h)).rec.taxItemID);
    int index = 0;
    for (LongInt id : ids) AskAboutTaxItem(a, id, index++);
    // Ids the file does not hold answer quietly.
    a << RBTaxItemIsSupported(0) << RBReturnTaxItemPIMID(-1);
    return a.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    LongInt folder = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Tax Tables"), &folder) == noErr);
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, folder, Str255("Zeruvu Rivodadi.tax"), &spec);
    FUZZ_CHECK(FSpCreate(&spec, FourCC("DivA"), FourCC("RBtx"), 0) == noErr);
    const std::vector<uint8_t> fork(data, data + size);
    FUZZ_CHECK(platform::WriteResourceFork(spec, fork) == noErr);

    if (RBInitRivodadi(nullptr, &spec) != noErr) {
        // Nothing is loaded from a file that was refused.
        FUZZ_CHECK(RBFirstBaseTax() == nullptr && RBFirstLocation() == nullptr && RBFirstVariable() == nullptr);
        return 0;
    }
    std::string first = Walk(spec);
    RBCloseRivodadi();
    FUZZ_CHECK(RBFirstBaseTax() == nullptr && RBFirstLocation() == nullptr);

    // Loading and asking only read the file.
    std::vector<uint8_t> after;
    FUZZ_CHECK(platform::ReadResourceFork(spec, after) == noErr);
    FUZZ_CHECK(after == fork);

    FUZZ_CHECK(RBInitRivodadi(nullptr, &spec) == noErr);
    FUZZ_CHECK(Walk(spec) == first);

    // The one writer: a company's own rate of the first item whose rate may
    // be changed is stored in the file and read back after loading again;
    // another company keeps the rate it had.
    RBRegisterEIN("98-7654321");
    LongInt changeable = 0;
    bool found = false;
    for (Handle h = RBFirstBaseTax(); h != nullptr && !found; h = (**reinterpret_cast<RBBaseTaxHndl>(h)).nextNode) {
        changeable = (**reinterpret_cast<RBBaseTaxHndl>(h)).rec.taxItemID;
        found = RBTaxItemCanBeChanged(changeable);
    }
    if (found) {
        const double other = RBReturnTaxItemRate(changeable, true);
        RBRegisterEIN("12-3456789");
        if (RBChangeTaxItemRate(changeable, 4.25, true)) {
            FUZZ_CHECK(RBReturnTaxItemRate(changeable, true) == 4.25);
            FUZZ_CHECK(RBInitRivodadi(nullptr, &spec) == noErr);
            FUZZ_CHECK(RBReturnTaxItemRate(changeable, true) == 4.25);
            RBRegisterEIN("98-7654321");
            const double again = RBReturnTaxItemRate(changeable, true);
            FUZZ_CHECK(again == other || (again != again && other != other));
        }
    }
    RBCloseRivodadi();
    return 0;
}

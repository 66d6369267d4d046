// The tax-table compiler's source language: the fuzzed text is the main
// source file "Rivodadi.tax", in a folder that also holds the other sources
// of the delivered tax year (so that its includes resolve). When it
// compiles, the output is installed as the resource fork of the tax-table
// file, the engine loads it and every tax computes.
// Invariants: a source that does not compile says why and writes nothing; one
// that compiles gives the same bytes through the compiler as through its
// writer, and the engine finds in the file exactly what the source says (file
// settings, every tax with its method, formulas, locations, variables), no
// computation meets an error of the formula text, and none makes up a
// variable that the sources do not name.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/ResourceFork.h"
#include "taxtables/engine/RivodadiEngine.h"
#include "tools/taxc/TaxFileWriter.h"
#include "tools/taxc/TaxSource.h"

namespace fs = std::filesystem;

namespace {

// The folder of the sources: the delivered year's files, copied once and
// removed when the process ends.
struct Folder {
    std::string path;
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const std::string& SourceFolder() {
    static const Folder folder{[] {
        std::string tmpl = (fs::temp_directory_path() / "payroll-taxc-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) fuzz::Fail("cannot make the source folder");
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(PAYROLL_SOURCE_DIR "/taxtables/data/2026", ec))
            fs::copy_file(entry.path(), fs::path(tmpl) / entry.path().filename(), fs::copy_options::overwrite_existing,
                          ec);
        return tmpl;
    }()};
    return folder.path;
}

// Includes stay in the source folder: a name without a folder part.
bool IncludesStayInTheFolder(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t b = line.find_first_not_of(" \t\r\v\f");
        if (b == std::string::npos || line.compare(b, 7, "include") != 0) continue;
        std::string rest = line.substr(b + 7);
        if (rest.find('/') != std::string::npos || rest.find("..") != std::string::npos) return false;
    }
    return true;
}

bool IsFormulaError(const std::string& line) {
    return line.rfind("trace error:", 0) == 0 && line.find("cannot reduce") == std::string::npos;
}

std::string Mac(const std::string& utf8) { return Utf8ToMacRoman(utf8); }

void CheckTheEngineSeesTheSource(const taxc::TaxSource& source) {
    FUZZ_CHECK(RBReturnRivodadiYear() == source.settings.taxYear);
    FUZZ_CHECK(RBReturnRivodadiVersion() == source.settings.build);
    for (const taxc::Location& loc : source.locations) {
        RBLocationHndl l = ReturnLocationFromID(loc.id);
        FUZZ_CHECK(l != nullptr);
        if (l == nullptr) continue;
        const RBLocationRec rec = (**l).rec;
        FUZZ_CHECK(rec.jurisdiction == loc.jurisdictionCode);
        FUZZ_CHECK(rec.parent == (loc.parent == 0 ? 0 : 1024 + loc.parent));
    }
    for (const taxc::Tax& tax : source.taxes) {
        FUZZ_CHECK(RBTaxItemIsSupported(tax.id));
        FUZZ_CHECK(RBReturnLocationFromRBItem(tax.id) == tax.location);
        FUZZ_CHECK(RBTaxItemIsIncome(tax.id) == (tax.subtype[taxc::kSideIncome] >= 0));
        FUZZ_CHECK(RBTaxItemIsDeduction(tax.id) == (tax.subtype[taxc::kSideEmployee] >= 0));
        FUZZ_CHECK(RBTaxItemIsEmployer(tax.id) == (tax.subtype[taxc::kSideEmployer] >= 0));
        RBShortString name = "";
        FUZZ_CHECK(RBTaxItemReturnName(tax.id, name) && Mac(tax.display) == name);
        if (tax.isSimple) {
            RBSimpleMethodHndl m = ReturnSimpleMethodFromID(tax.id);
            FUZZ_CHECK(m != nullptr);
            FUZZ_CHECK(RBReturnTaxItemRate(tax.id, true) == tax.simple.rate[taxc::kEmployee]);
            FUZZ_CHECK(RBReturnTaxItemLimit(tax.id, false) == tax.simple.limit[taxc::kEmployer]);
            FUZZ_CHECK(RBTaxItemCanBeChanged(tax.id) == tax.simple.changeable);
        } else {
            RBComplexMethodHndl m = ReturnComplexMethodFromID(tax.id);
            FUZZ_CHECK(m != nullptr);
            const auto sameText = [](Handle h, const std::optional<std::string>& text) {
                if (!text) return h == nullptr;
                std::string mac = Mac(*text);
                return h != nullptr && std::string(*h, std::size_t(GetHandleSize(h))) == mac;
            };
            FUZZ_CHECK(sameText((**m).preFormula, tax.complex.pre));
            FUZZ_CHECK(sameText((**m).calcFormula, tax.complex.calc));
            FUZZ_CHECK(sameText((**m).postFormula, tax.complex.post));
            FUZZ_CHECK(LongInt((**m).rec.flags) == tax.complex.flags);
        }
        RBVarDefHndl defs = nullptr;
        RBGetVariableDefinitions(tax.id, &defs);
        std::size_t n = 0;
        for (RBVarDefHndl d = defs; d != nullptr; d = (**d).next, ++n) {
            FUZZ_CHECK(n < tax.variables.size());
            if (n >= tax.variables.size()) break;
            const taxc::Variable& v = tax.variables[n];
            FUZZ_CHECK(std::string((**d).name) == v.name && (**d).variableID == v.id);
            FUZZ_CHECK(std::string((**d).defaultValue) == Mac(v.defaultText) && (**d).entryKind == v.kind);
            std::size_t options = 0;
            for (RBVarOptionHndl o = (**d).options; o != nullptr; o = (**o).next) ++options;
            FUZZ_CHECK(options == v.options.size());
        }
        FUZZ_CHECK(n == tax.variables.size());
        RBClearVarDefList(&defs);
    }
}

// Every text of the sources (the main file and those it may include).
std::string AllSourceText() {
    std::string all;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(SourceFolder(), ec))
        if (entry.path().extension() == ".tax") all += fuzz::ReadFile(entry.path().string()) + "\n";
    return all;
}

void ComputeEveryTax(const taxc::TaxSource& source) {
    // The engine never makes up a variable: every name it holds after a
    // computation is its own, the caller's or written in the sources.
    static const std::set<std::string> kOwnNames = {"A", "Pc", "Fr", "Sr", "PP", "F", "S", "O", "M", "Oy", "My", "C"};
    // A statement is read with its spaces taken out (and a branch with its
    // parentheses too), so "ME N=5" sets MEN: names are looked for in the
    // text so squeezed as well.
    const std::string sources = AllSourceText();
    std::string squeezed;
    for (char c : sources)
        if (c != ' ' && c != '(' && c != ')' && c != '\0') squeezed += c;
    const std::string squeezedMac = Mac(squeezed);
    std::vector<std::string> trace;
    rbengine::CaptureTraceForTesting(&trace);
    for (const taxc::Tax& tax : source.taxes) {
        for (SmallInt side : {kRBSideDeduction, kRBSideEmployer}) {
            trace.clear();
            RBTaxCalculation block;
            RBInitCalcVarList(&block);
            block.taxItemID = tax.id;
            block.side = side;
            block.appWages = 2345.67;
            block.grossPay = 2500;
            block.ytdWages = 150000;
            block.variableText = "PP=2;F=150.25;S=40.10;O=7700;M=1800;Oy=0;My=0;C=2;";
            RBCalculateTax(&block);
            RBCleanUpCalcVarList(&block);
            for (const std::string& line : trace)
                if (IsFormulaError(line)) fuzz::Fail(("a compiled formula failed: " + line).c_str());
            for (const auto& entry : rbengine::LastClearedVariableList())
                if (!kOwnNames.count(entry.first) && sources.find(entry.first) == std::string::npos &&
                    squeezed.find(entry.first) == std::string::npos &&
                    squeezedMac.find(entry.first) == std::string::npos)
                    fuzz::Fail(("a computation made up the variable " + entry.first).c_str());
        }
    }
    rbengine::CaptureTraceForTesting(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!IncludesStayInTheFolder(text)) return -1;  // not kept in the corpus
    const std::string& folder = SourceFolder();
    const std::string main = folder + "/Rivodadi.tax";
    const std::string output = folder + "/out.tax";
    FUZZ_CHECK(fuzz::WriteFile(main, text));
    FUZZ_CHECK(fuzz::WriteFile(output, "old"));

    taxc::TaxSource source;
    std::vector<taxc::Diagnostic> diagnostics;
    bool ok = taxc::ReadTaxSource(main, source, diagnostics);
    std::ostringstream errors;
    int rc = taxc::CompileTaxFile(main, output, errors);
    FUZZ_CHECK(!fs::exists(output + ".tmp"));
    if (!ok) {
        // Said why, wrote nothing.
        FUZZ_CHECK(!diagnostics.empty());
        FUZZ_CHECK(rc == 1 && !errors.str().empty() && fuzz::ReadFile(output) == "old");
        return 0;
    }
    std::vector<uint8_t> bytes;
    if (platform::rfork::Serialize(taxc::BuildTaxFork(source), bytes) != noErr) {
        FUZZ_CHECK(rc == 1 && fuzz::ReadFile(output) == "old");
        return 0;
    }
    FUZZ_CHECK(rc == 0);
    FUZZ_CHECK(fuzz::ReadFile(output) == std::string(bytes.begin(), bytes.end()));

    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, fsRtDirID, Str255("Zeruvu Rivodadi.tax"), &spec);
    FUZZ_CHECK(FSpCreate(&spec, FourCC("DivA"), FourCC("RBtx"), 0) == noErr);
    FUZZ_CHECK(platform::WriteResourceFork(spec, bytes) == noErr);
    FUZZ_CHECK(RBInitRivodadi(nullptr, &spec) == noErr);
    CheckTheEngineSeesTheSource(source);
    ComputeEveryTax(source);
    RBCloseRivodadi();
    return 0;
}

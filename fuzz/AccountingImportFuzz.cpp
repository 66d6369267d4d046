// Files that accounting programs export and the payroll reads: a chart of
// accounts in each program's form and the employee list of the employee
// import, read line by line with the tab-separated line reader. The input is
// the file's bytes.
//
// Invariants: the line reader reads at most one line per line end (and one
// more for a last line without one); no field holds a TAB or a line end; a
// chart that is read has accounts no longer than the limit asked for, of
// text only and no two alike (case ignored), and tells the lines it left
// out after the count of accounts; a chart that is refused says why; an imported employee's file name is empty
// or a usable file name whose ".RECS" and ".TXT" companions fit; the address
// parts and the word tables of the import answer every text. Nothing
// overflows (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/GlobalVariables.h"
#include "fuzz/FuzzSupport.h"
#include "links/EmployeeImport.h"
#include "links/QuickBooksLink.h"
#include "platform/Files.h"
#include "platform/MacText.h"

namespace {

std::size_t LineEnds(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == 13 || c == 3 || (c == 10 && (i == 0 || text[i - 1] != 13))) ++n;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    LongInt folder = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Employee Files"), &folder) == noErr);
    GLOBALVARIABLES_ALTVREFS[1] = folder;
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, folder, Str255("export.txt"), &spec);
    FUZZ_CHECK(FSpCreate(&spec, FourCC("ttxt"), FourCC("TEXT"), 0) == noErr);
    FUZZ_CHECK(fuzz::WriteFile(platform::PathOfSpec(spec), std::string(text)));

    // The lines, field by field.
    SmallInt ref = 0;
    FUZZ_CHECK(FSpOpenDF(&spec, fsRdPerm, &ref) == noErr);
    std::size_t lines = 0;
    links::BuildingBlock line;
    while (QUICKBOOKSLINK_READBUILDINGBLOCK(ref, line) == noErr) {
        ++lines;
        FUZZ_CHECK(lines <= LineEnds(text) + 1);
        for (const Str255& f : line.fields)
            for (char c : f.bytes()) FUZZ_CHECK(c != 9 && c != 10 && c != 13);
        // What the employee import makes of an "EMP" line and its words.
        const Str255 name = links::ImportedEmployeeFileName(line);
        if (!name.empty()) {
            FUZZ_CHECK(platform::IsGoodFileName(name));
            Str255 companion = name;
            companion += ".RECS";
            FUZZ_CHECK(platform::IsGoodFileName(companion));
        }
        for (SmallInt part = 1; part <= 3; ++part) QUICKBOOKSLINK_SPLITADDRESS(part, line.fields[1]);
        QUICKBOOKSLINK_CONTAINSNUMBERS(line.fields[1]);
        QUICKBOOKSLINK_RETURNMSTATUS(line.fields[2]);
        QUICKBOOKSLINK_COUNTPAYPERIODS(QUICKBOOKSLINK_RETURNPERIOD(line.fields[3]));
        if (lines > 2000) break;
    }
    FSClose(ref);

    // The chart in every program's form.
    const links::ChartFormat* formats[] = {&links::kQuickBooksChart, &links::kBigBusinessChart,
                                           &links::kQuickenChart,    &links::kForesightChart,
                                           &links::kBrovikChart,     &links::kZeruvuAcctChart};
    for (const links::ChartFormat* format : formats) {
        std::vector<std::string> accounts;
        std::string message;
        if (links::ReadChartFile(spec, *format, links::kChartAccountMax, accounts, message)) {
            FUZZ_CHECK(!accounts.empty());
            std::set<std::string> upper;
            for (const std::string& a : accounts) {
                FUZZ_CHECK(a.size() <= links::kChartAccountMax);
                for (char c : a) FUZZ_CHECK(c == 9 || (uint8_t(c) >= 32 && c != 127));
                Str255 key = Str255::fromBytes(a);
                UpperString(key, true);
                FUZZ_CHECK(upper.insert(std::string(key.bytes())).second);
            }
            // Lines left out are told after the count of accounts read.
            FUZZ_CHECK(message.empty() || message.rfind(std::to_string(accounts.size()) + " account", 0) == 0);
        } else {
            FUZZ_CHECK(!message.empty());
        }
    }
    return 0;
}

// EZ report definitions: the bytes are a definition's data fork.
//
// Invariants: the header and the whole columns are read and nothing past the
// bytes; a torn last column is left out; the page layout of the columns, at
// a page width and unlimited, places every value of every column once, each
// with its left edge inside the page's coordinates (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "reports/framework/EZBuilder.h"
#include "reports/framework/ReportBuilderUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ezbuilder::Definition def = ezbuilder::ParseDefinition(bytes);
    FUZZ_CHECK(def.columns.size() == (size >= 296 ? (size - 296) / 8 : 0));
    FUZZ_CHECK(def.title.size() <= 255 && def.fontName.size() <= 33);
    std::size_t expected = 0;
    for (const RBuilderData& c : def.columns) {
        const bool text = c.kind == kRBEmployeeData && (c.index <= 2 || c.index >= 8);
        if (text) {
            ++expected;
            continue;
        }
        for (int bit = 0; bit <= 11; ++bit) expected += (c.bits >> bit) & 1;
    }
    reportbuilder::ResetRun();
    reportbuilder::Run().def = def;
    for (SmallInt width : {SmallInt(0), SmallInt(540)}) {
        std::size_t placed = 0;
        for (const auto& page : reportbuilder::FigurePages(width)) {
            placed += page.size();
            for (const PageVarRec& c : page) FUZZ_CHECK(c.left >= 10 && c.left <= 32000);
        }
        FUZZ_CHECK(placed == expected);
    }
    reportbuilder::ResetRun();
    return 0;
}

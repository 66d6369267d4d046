// The files of the report builders: the bytes are an EZ report definition's
// data fork and, read again, a report bundle's data fork.
//
// Invariants: a definition's header and whole columns are read and nothing
// past the bytes (a torn last column is left out); the page layout of the
// columns, at a page width and unlimited, places every value of every column
// once, each with its left edge inside the page's coordinates; a bundle
// holds one record per whole 44 bytes, and each record written again and
// read back is the same record (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "reports/framework/EZBuilder.h"
#include "reports/framework/RListCustom.h"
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
        for (int bit = 0; bit <= 11; ++bit) expected += (uint32_t(c.bits) >> bit) & 1;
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

    const std::vector<RList> records = rlistcustom::ParseBundle(bytes);
    FUZZ_CHECK(records.size() == size / sizeof(RList));
    for (const RList& r : records) {
        const std::vector<RList> again = rlistcustom::ParseBundle(rlistcustom::StoredRecord(r.name, r.kind, r.flags));
        FUZZ_CHECK(again.size() == 1 && again[0].name == r.name && again[0].kind == r.kind &&
                   again[0].flags == r.flags);
    }
    return 0;
}

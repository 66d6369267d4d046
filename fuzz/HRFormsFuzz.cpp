// The index of the forms program's HR forms ("HRForms.txt") as the HR tab
// reads it, line by line from the file and as a whole text. The input is the
// file's bytes.
//
// Invariants: every field holds at most 50 bytes and no separator (tab, CR,
// LF, byte 3); the file is read in at most one line per byte and the reading
// always ends; the lines read from the file give the same forms as the text
// read at once; a last line without a line end is read. Nothing overflows
// (the sanitizers watch).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/GlobalVariables.h"
#include "fuzz/FuzzSupport.h"
#include "hr/HRForms.h"
#include "platform/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, fsRtDirID, Str255(kHRFormsFileName), &spec);
    FUZZ_CHECK(FSpCreate(&spec, FourCC("RFrt"), FourCC("TEXT"), 0) == noErr);
    FUZZ_CHECK(fuzz::WriteFile(platform::PathOfSpec(spec), std::string(text)));
    SmallInt ref = 0;
    FUZZ_CHECK(FSpOpenDF(&spec, fsRdPerm, &ref) == noErr);
    std::vector<std::string> fromFile;
    BuildingBlock block;
    std::size_t lines = 0;
    while (HUMANRESOURCES_READBUILDINGBLOCK(ref, block) == noErr) {
        FUZZ_CHECK(++lines <= size);
        for (const PStr<50>& field : block.fields) {
            const std::string_view bytes = field.bytes();
            FUZZ_CHECK(bytes.size() <= 50);
            FUZZ_CHECK(bytes.find_first_of(std::string_view("\t\r\n\x03", 4)) == std::string_view::npos);
        }
        if (P7REPORTS_ISHRFORM(Str255(block.fields[3]))) fromFile.emplace_back(Str255(block.fields[1]).bytes());
    }
    FSClose(ref);
    std::vector<std::string> fromText;
    for (const hrforms::Form& f : hrforms::ReadForms(text)) fromText.emplace_back(f.shown.bytes());
    FUZZ_CHECK(fromFile == fromText);
    const bool endsLine = !text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == 3);
    if (!text.empty() && !endsLine) FUZZ_CHECK(lines >= 1);
    return 0;
}

// The posting file of the accounting link as the posting summary reads it,
// field by field. The input is the file's bytes.
//
// Invariants: every field holds at most 255 bytes and no tab or carriage
// return; a field is the bytes up to its separator, cut to 255; the field
// numbers count up within a transaction and restart after one ends; the read
// never passes the end given and always ends. Nothing overflows (the
// sanitizers watch).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "reports/standard/V95Reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    LongInt folder = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Posting"), &folder) == noErr);
    const Str255 name("Trenmoor");
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, folder, name, &spec);
    FUZZ_CHECK(FSpCreate(&spec, FourCC("DivA"), FourCC("temp"), 0) == noErr);
    FUZZ_CHECK(fuzz::WriteFile(platform::PathOfSpec(spec), std::string(text)));
    SmallInt ref = 0;
    FUZZ_CHECK(FSpOpenDF(&spec, fsRdPerm, &ref) == noErr);
    // Stop short of the end for half the inputs.
    const LongInt toPos = LongInt(size % 2 ? size : size / 2);
    std::size_t at = 0;
    SmallInt fieldNo = 0;
    for (std::size_t guard = 0; guard <= size + 1; ++guard) {
        LongInt mark = 0;
        FUZZ_CHECK(GetFPos(ref, &mark) == noErr);
        FUZZ_CHECK(std::size_t(mark) == at);
        if (mark >= toPos) break;
        const SmallInt before = fieldNo;
        Str255 field;
        const bool more = v95reports::READABIT(ref, toPos, field, fieldNo);
        FUZZ_CHECK(fieldNo == before + 1);
        const std::string_view bytes = field.bytes();
        FUZZ_CHECK(bytes.size() <= 255);
        FUZZ_CHECK(bytes.find('\t') == std::string_view::npos && bytes.find('\r') == std::string_view::npos);
        std::size_t end = at;
        while (end < std::size_t(toPos) && text[end] != '\t' && text[end] != '\r') ++end;
        FUZZ_CHECK(bytes == text.substr(at, std::min<std::size_t>(end - at, 255)));
        FUZZ_CHECK(more == (end < std::size_t(toPos) && text[end] == '\t'));
        at = end < std::size_t(toPos) ? end + 1 : end;
        if (!more) fieldNo = 0;
    }
    FSClose(ref);
    return 0;
}

// Hours-import files: the tab-separated hours file and the comma-separated
// time report, as the pay run reads them. The input is the file's bytes.
//
// Invariants: every line's fields fit and hold no line end; a tab-separated
// field holds no tab except field 10, which keeps the rest of its line; line
// numbers grow and never pass one more than the file's line ends; carriage
// returns, line feeds and both read alike; the file readers of one line read
// the same lines from a file as the text readers from memory; looking the
// first line's name up finds a line; applying the file to an empty queue
// changes nothing. Nothing overflows (the sanitizers watch).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "fuzz/FuzzSupport.h"
#include "payrun/ProcessPayrollHours.h"
#include "platform/Files.h"
#include "platform/ScriptedUser.h"
#include "timecards/ImportEmployees.h"

namespace {

namespace pp = processpayroll;

std::size_t LineEnds(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == 13 || c == 3 || (c == 10 && (i == 0 || text[i - 1] != 13))) ++n;
    }
    return n;
}

// The text with every line end written as a carriage return.
std::string CarriageReturns(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == 10 && i > 0 && text[i - 1] == 13) continue;
        out += (c == 10 || c == 3) ? char(13) : c;
    }
    return out;
}

bool SameFields(const std::vector<pp::ImportLine>& a, const std::vector<pp::ImportLine>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (int k = 1; k <= 10; ++k)
            if (!(a[i].fields[k] == b[i].fields[k])) return false;
    return true;
}

void CheckLines(const std::vector<pp::ImportLine>& lines, std::string_view text, bool tabs) {
    LongInt last = 0;
    for (const pp::ImportLine& line : lines) {
        FUZZ_CHECK(line.lineNumber > last);
        last = line.lineNumber;
        for (int k = 1; k <= 10; ++k) {
            const std::string_view f = line.fields[k].bytes();
            FUZZ_CHECK(f.size() <= 255);
            FUZZ_CHECK(f.find_first_of(std::string_view("\r\n\x03", 3)) == std::string_view::npos);
            if (tabs && k < 10) FUZZ_CHECK(f.find('\t') == std::string_view::npos);
        }
    }
    FUZZ_CHECK(std::size_t(last) <= LineEnds(text) + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto tabLines = pp::ParseTabText(text);
    const auto csvLines = pp::ParseCsvText(text);
    CheckLines(tabLines, text, true);
    CheckLines(csvLines, text, false);
    const std::string crText = CarriageReturns(text);
    FUZZ_CHECK(SameFields(tabLines, pp::ParseTabText(crText)));
    FUZZ_CHECK(SameFields(csvLines, pp::ParseCsvText(crText)));

    // The same file read from disk.
    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    LongInt folder = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("Employee Files"), &folder) == noErr);
    GLOBALVARIABLES_ALTVREFS[1] = folder;
    const Str255 name("hours.txt");
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, folder, name, &spec);
    FUZZ_CHECK(FSpCreate(&spec, FourCC("ttxt"), FourCC("TEXT"), 0) == noErr);
    FUZZ_CHECK(fuzz::WriteFile(platform::PathOfSpec(spec), std::string(text)));
    SmallInt ref = 0;
    FUZZ_CHECK(FSpOpenDF(&spec, fsRdPerm, &ref) == noErr);
    std::size_t n = 0;
    V17BBlockArray fields;
    while (PROCESSPAYROLL_V17READBUILDINGBLOCK(ref, fields) == noErr) {
        FUZZ_CHECK(n < tabLines.size());
        for (int k = 1; k <= 10; ++k) FUZZ_CHECK(fields[k] == tabLines[n].fields[k]);
        ++n;
    }
    FUZZ_CHECK(n == tabLines.size());
    FSClose(ref);

    pp::gImportHoursSpec = spec;
    IMPORTEMPLOYEES_IMPORTHOURSFROM = name;
    // A look-up by name finds its line, unless the reader of outside text
    // refuses lines of the file (a quote that a line end may split, bytes
    // that are no text of either encoding).
    const bool plain = text.find('"') == std::string_view::npos &&
                       std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    for (const pp::ImportLine& line : tabLines) {
        if (!plain) break;
        if (line.fieldCount < 2 || line.fields[1].size() == 0) continue;
        Str255 r, o, d, c, b;
        FUZZ_CHECK(ReadImport(line.fields[1], r, o, d, c, b));
        break;
    }
    // No queue: nothing to change, and no queue is made. Unreadable lines
    // are told in one message.
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.clear();
    user.alertButton(1);
    PROCESSPAYROLL_V17READIMPORTFILE();
    user.clear();
    FInfo info{};
    FUZZ_CHECK(HGetFInfo(kVolumeRefNum, folder, Str255("Payroll Queue"), &info) != noErr);
    return 0;
}

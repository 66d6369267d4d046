// The one reader of line-based outside files: the input is a file's bytes,
// read as a reader of names in quoted records reads them and as a reader of
// plain lines does; the first byte, when there is one, also picks a line at
// which a stop is asked for.
//
// Invariants: no line handed on holds a line end; a reader of names is never
// handed a control byte (TAB aside) nor a quote a line end splits (an odd
// count of quotes); the numbers of the lines handed on rise; no more lines
// are handed on and refused than were looked at; after a stop no line is
// handed on; the bytes held stay within a piece and a line. Nothing overflows
// (the sanitizers watch).
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/StopSignals.h"
#include "ui/OutsideText.h"

namespace {

const outsidetext::Reader kNames{"fuzzed names", 1 << 20, true, true};
const outsidetext::Reader kLines{"fuzzed lines", 1 << 20, false, false};

void ReadAs(std::string_view bytes, const outsidetext::Reader& reader, long stopAt) {
    outsidetext::ClearCounters();
    outsidetext::Damage damage;
    long last = 0, handed = 0;
    bool stopped = false;
    outsidetext::SetLineHookForTesting([stopAt](long line) {
        if (line == stopAt) std::raise(SIGTERM);
    });
    const outsidetext::Result result =
        outsidetext::ReadBytes(bytes, reader, "The file \"fuzz\"", damage, [&](const outsidetext::Line& line) {
            FUZZ_CHECK(!stopped);
            FUZZ_CHECK(line.number > last);
            last = line.number;
            ++handed;
            FUZZ_CHECK(line.text.find_first_of("\r\n") == std::string_view::npos);
            if (reader.takesNames) {
                FUZZ_CHECK(std::none_of(line.text.begin(), line.text.end(), [](char c) {
                    const auto b = static_cast<unsigned char>(c);
                    return (b < 0x20 && b != '\t') || b == 0x7F;
                }));
                FUZZ_CHECK(std::count(line.text.begin(), line.text.end(), '"') % 2 == 0);
            }
            stopped = platform::StopRequested();
            return true;
        });
    outsidetext::SetLineHookForTesting(nullptr);
    FUZZ_CHECK(uint64_t(handed) + damage.count() <= uint64_t(std::max(result.lines, 0L)) + 1);
    FUZZ_CHECK(outsidetext::ReadCounters().mostHeld <= outsidetext::kPieceBytes + outsidetext::kMostLineBytes);
    if (result.ending == outsidetext::Ending::Stopped) FUZZ_CHECK(stopAt > 0 && last < stopAt);
    platform::ClearStopRequestForTesting();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const long stopAt = size > 0 ? long(static_cast<unsigned char>(bytes[0]) % 16) : 0;
    const platform::StopSignalsCaught caught;
    ReadAs(bytes, kNames, stopAt);
    ReadAs(bytes, kLines, 0);
    return 0;
}

// The quick-help file: a help set read from its data fork and the pages of
// its resource fork, then each page's link and the set's movie name handled
// as the viewer handles them.
//
// Input: two bytes (big-endian) giving the data fork's length, the data fork,
// then resources, each a type index (HlpV, HpIx, Shrt, Long, Link, Flag), a
// two-byte id, a length byte and the bytes.
//
// Invariants: a set has no more pages than its page list has entries; every
// address handed to the opener is a web or mail address without control
// bytes; a movie is accepted only as a regular file directly in its folder.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "platform/Launch.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "ui/HMHelpManager.h"

namespace {

constexpr ResType kTypes[6] = {FourCC("HlpV"), FourCC("HpIx"), FourCC("Shrt"),
                               FourCC("Long"), FourCC("Link"), FourCC("Flag")};

OSStatus CheckLaunch(const std::vector<std::string>& argv) {
    FUZZ_CHECK(!argv.empty());
    const std::string& url = argv.back();
    FUZZ_CHECK(url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.rfind("mailto:", 0) == 0);
    for (unsigned char c : url) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
    return noErr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string& home = fuzz::ScratchHome();
    fuzz::ClearScratchHome();
    fuzz::ResetPlatform();
    platform::SetLaunchHookForTesting(&CheckLaunch);
    if (size < 2) return 0;
    const std::size_t dataLength = std::min<std::size_t>(std::size_t(data[0]) << 8 | data[1], size - 2);
    std::filesystem::create_directories(home + "/Help/Movies");
    const LongInt folder = platform::DirIDOfPath(home + "/Help");
    const LongInt movies = platform::DirIDOfPath(home + "/Help/Movies");
    const Str255 name("Help File");
    if (!fuzz::WriteFile(home + "/Help/Help File", std::string(reinterpret_cast<const char*>(data) + 2, dataLength)))
        return 0;
    HCreateResFile(0, folder, name);
    const SmallInt res = HOpenResFile(0, folder, name, fsRdWrPerm);
    if (res <= 0) return 0;
    std::size_t listBytes = 0;
    for (std::size_t at = 2 + dataLength; at + 4 <= size;) {
        const ResType type = kTypes[data[at] % 6];
        const SmallInt id = SmallInt(uint16_t(data[at + 1] << 8 | data[at + 2]));
        const std::size_t length = std::min<std::size_t>(data[at + 3], size - at - 4);
        Handle h = NewHandle(Size(length));
        if (length) std::memcpy(*h, data + at + 4, length);
        UseResFile(res);
        if (!Get1Resource(type, id)) {
            AddResource(h, type, id, Str255());
            if (type == kTypes[1]) listBytes += length;
        } else {
            DisposeHandle(h);
        }
        at += 4 + length;
    }
    CloseResFile(res);

    FSSpec file{};
    if (FSMakeFSSpec(0, folder, name, &file) != noErr) return 0;
    for (SmallInt setId : {SmallInt(0), SmallInt(1), SmallInt(7)}) {
        const hmhelp::HelpSet set = hmhelp::LoadHelpSet(file, setId);
        FUZZ_CHECK(set.pages.size() * 6 <= listBytes);
        FUZZ_CHECK(set.movie.size() <= 63);
        for (const hmhelp::Page& page : set.pages) hmhelp::OpenLink(page.link);
        FSSpec movie{};
        if (hmhelp::HelpFileInFolder(Str255(set.movie), 0, movies, movie)) {
            FUZZ_CHECK(movie.parID == movies);
            FUZZ_CHECK(std::filesystem::is_regular_file(platform::PathOfSpec(movie)));
        }
    }
    platform::ResetLaunchForTesting();
    return 0;
}

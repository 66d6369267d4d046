// Makes the seeds of the AppleDouble harness: companions written by the
// platform layer itself for files in a scratch home (Finder info, dates and
// resource forks, among them the program's own resource file), and one laid
// out as other systems write it (fork first, a real-name entry, Finder info
// longer than 32 bytes).
//   AppleDoubleSeeds <seed folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/AppleDouble.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"

namespace ad = platform::appledouble;
namespace fs = std::filesystem;

namespace {

std::string seedFolder;

void Keep(const FSSpec& spec, const char* seedName) {
    const std::string bytes = fuzz::ReadFile(platform::CompanionPathOfSpec(spec));
    if (bytes.empty()) fuzz::Fail("no companion was written");
    if (!fuzz::WriteFile(seedFolder + "/" + seedName, bytes)) fuzz::Fail("cannot write a seed");
}

FSSpec Spec(const char* name) {
    FSSpec spec{};
    const OSErr err = FSMakeFSSpec(0, fsRtDirID, Str255(name), &spec);
    if (err != noErr && err != fnfErr) fuzz::Fail("cannot name a scratch file");
    return spec;
}

void Add(const std::string& bytes, ResType type, ResID id, const char* name) {
    Handle h = nullptr;
    if (PtrToHand(bytes.data(), &h, Size(bytes.size())) != noErr) fuzz::Fail("no memory");
    AddResource(h, type, id, Str255(name));
    if (ResError() != noErr) fuzz::Fail("cannot add a resource");
}

}  // namespace

int main(int argc, char** argv) {
    seedFolder = fuzz::SeedFolderArgument(argc, argv);

    // Finder info alone.
    FSSpec plain = Spec("Plain");
    if (FSpCreate(&plain, FourCC("DivA"), FourCC("TEXT"), 0) != noErr) fuzz::Fail("cannot create a file");
    FInfo info{};
    FSpGetFInfo(&plain, &info);
    info.fdFlags = kIsInvisible | kHasCustomIcon;
    info.fdLocation = Point{40, -12};
    if (FSpSetFInfo(&plain, &info) != noErr) fuzz::Fail("cannot set Finder info");
    Keep(plain, "finder-info");

    // A small resource fork with named and unnamed resources.
    FSSpec small = Spec("Pay Defaults");
    FSpCreateResFile(&small, FourCC("DivA"), FourCC("PrDf"), 0);
    if (ResError() != noErr) fuzz::Fail("cannot create a resource file");
    const SmallInt ref = FSpOpenResFile(&small, fsRdWrPerm);
    if (ref <= 0) fuzz::Fail("cannot open the resource file");
    Add(std::string("\0\x01\0\0\0\x02", 6), FourCC("LkAp"), 128, "");
    Add("Help Prefs", FourCC("HpPf"), 129, "Help Prefs");
    Add(std::string(300, 'x'), FourCC("Path"), 128, "A path");
    CloseResFile(ref);
    if (ResError() != noErr) fuzz::Fail("cannot write the resource file");
    Keep(small, "resource-fork");

    // The program's own resource file as a fork.
    const std::string app = fuzz::ReadFile(PAYROLL_RESOURCE_FILE);
    FSSpec big = Spec("Payroll Resources");
    if (FSpCreate(&big, FourCC("DivA"), FourCC("rsrc"), 0) != noErr) fuzz::Fail("cannot create a file");
    if (platform::WriteResourceFork(big, std::vector<uint8_t>(app.begin(), app.end())) != noErr)
        fuzz::Fail("cannot write the program's resources as a fork");
    Keep(big, "program-resources");

    // As other systems write it: a filler text, the fork first, a real-name
    // entry, and Finder info longer than 32 bytes.
    std::string other;
    auto put32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) other.push_back(char(v >> shift));
    };
    put32(ad::kMagic);
    put32(ad::kVersion);
    other += std::string(16, ' ');  // filler
    other += std::string("\0\3", 2);
    std::vector<uint8_t> forkBytes;
    if (platform::ReadResourceFork(small, forkBytes) != noErr) fuzz::Fail("cannot read a fork back");
    const std::string realName = "Pay Defaults";
    std::string finder(40, '\0');
    finder.replace(0, 8, "PrDfDivA");
    uint32_t offset = uint32_t(ad::kHeaderSize + 3 * ad::kEntryDescriptorSize);
    for (auto [id, length] : {std::pair{ad::kResourceForkEntry, forkBytes.size()}, std::pair{3u, realName.size()},
                              std::pair{ad::kFinderInfoEntry, finder.size()}}) {
        put32(id);
        put32(offset);
        put32(uint32_t(length));
        offset += uint32_t(length);
    }
    other.append(forkBytes.begin(), forkBytes.end());
    other += realName + finder;
    if (!fuzz::WriteFile(seedFolder + "/other-system", other)) fuzz::Fail("cannot write a seed");

    fuzz::ResetPlatform();
    fuzz::ClearScratchHome();
    std::error_code ec;
    fs::remove(fuzz::ScratchHome(), ec);
    return 0;
}

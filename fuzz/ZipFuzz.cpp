// Raw bytes as an archive, unpacked into a scratch target folder: nothing is
// ever created outside the target, a refused archive leaves the target as it
// was, and an accepted one brings every member with its bytes (ZipChecks.h).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ZipChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fuzz::zipcheck::Places places = fuzz::zipcheck::Prepare();
    if (!fuzz::WriteFile(places.archive, std::string(reinterpret_cast<const char*>(data), size)))
        fuzz::Fail("the archive cannot be written");
    fuzz::zipcheck::UnpackAndCheck(places);
    return 0;
}

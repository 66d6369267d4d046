// The resource compiler: the fuzzed text is compiled as a source file of a
// scratch folder. A text that fails names each fault's file (at most 50). A
// text that compiles gives a fork that is written and read back unchanged;
// opened as the program's resource file, every resource is there with its
// bytes and name, and the dialogs, menus, alerts and string lists among them
// are built from it (an alert answered by the scripted user).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Dialogs.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/ResourceFork.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "tools/rez/RezCompiler.h"

namespace fs = std::filesystem;
namespace rfork = platform::rfork;

namespace {

// Includes and data files are read beside the source: a device or process
// file there would never end (or be another program's), so a text naming one
// is passed over.
bool NamesSystemFiles(const std::string& text) {
    for (const char* s : {"dev/", "proc/", "sys/", "dev\"", "proc\"", "sys\""})
        if (text.find(s) != std::string::npos) return true;
    return false;
}

void BuildFromResources(const rfork::Fork& fork) {
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    for (const rfork::Type& type : fork.types) {
        for (const rfork::Resource& res : type.resources) {
            if (type.type == FourCC("DLOG")) {
                if (DialogPtr d = GetNewDialog(res.id, nullptr, kFirstWindowOfClass)) {
                    DrawDialog(d);
                    DisposeDialog(d);
                }
            } else if (type.type == FourCC("MENU")) {
                if (MenuRef m = GetMenu(res.id)) {
                    for (SmallInt i = 1; i <= CountMenuItems(m); ++i) {
                        Str255 text;
                        GetMenuItemText(m, i, text);
                    }
                    DisposeMenu(m);
                }
            } else if (type.type == FourCC("ALRT")) {
                user.reset();
                user.setIdleLimit(5);
                user.parse("alert button 1\n");
                try {
                    Alert(res.id, nullptr);
                } catch (const platform::ScriptFailure&) {
                    // An alert without a first button, or none shown.
                }
                user.reset();
            } else if (type.type == FourCC("STR#")) {
                const std::size_t count = res.data.size() >= 2 ? (res.data[0] << 8 | res.data[1]) : 0;
                for (std::size_t i = 1; i <= count + 1 && i <= 300; ++i) {
                    Str255 s;
                    GetIndString(s, res.id, SmallInt(i));
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (NamesSystemFiles(text)) return 0;
    const std::string& home = fuzz::ScratchHome();
    const std::string source = home + "/rez/source.rez";
    const std::string output = home + "/out/Fuzz.rsrc";
    std::error_code ec;
    fs::create_directories(home + "/rez", ec);
    fs::create_directories(home + "/out", ec);
    fs::remove(output, ec);

    const rez::CompileResult r = rez::CompileText(text, source);
    if (!r.ok()) {
        FUZZ_CHECK(r.errors.size() <= 50);
        for (const rez::SourceError& e : r.errors) FUZZ_CHECK(!e.file.empty() && e.line >= 0 && !e.message.empty());
        return 0;
    }
    std::vector<uint8_t> bytes;
    if (rfork::Serialize(r.fork, bytes) != noErr) return 0;  // more than a fork can address
    rfork::Fork back;
    FUZZ_CHECK(rfork::Parse(bytes, back) == noErr);
    // Types without resources cannot be stored; everything else comes back.
    rfork::Fork expected = r.fork;
    std::erase_if(expected.types, [](const rfork::Type& t) { return t.resources.empty(); });
    if (back != expected) fuzz::Fail("a compiled fork read back differs");

    std::string error;
    if (!rez::WriteResourceFile(r.fork, output, error)) fuzz::Fail("a compiled fork cannot be written");
    fuzz::ResetPlatform(false);
    FUZZ_CHECK(platform::OpenApplicationResFile(output) > 0);
    for (const rfork::Type& type : expected.types) {
        FUZZ_CHECK(Count1Resources(type.type) == SmallInt(type.resources.size()));
        for (const rfork::Resource& res : type.resources) {
            Handle h = Get1Resource(type.type, res.id);
            if (!h) fuzz::Fail("a compiled resource cannot be fetched");
            if (GetHandleSize(h) != Size(res.data.size()) ||
                (!res.data.empty() && std::memcmp(*h, res.data.data(), res.data.size()) != 0))
                fuzz::Fail("a compiled resource has other bytes");
            ResID id = 0;
            ResType t = 0;
            Str255 name;
            GetResInfo(h, &id, &t, name);
            FUZZ_CHECK(id == res.id && t == type.type);
            if (std::string(name.bytes()) != (res.hasName ? res.name : std::string()))
                fuzz::Fail("a compiled resource has another name");
        }
    }
    BuildFromResources(expected);
    fs::remove(output, ec);
    return 0;
}

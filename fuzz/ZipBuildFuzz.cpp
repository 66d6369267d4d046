// Archives built from a fuzzed member list (names with "..", absolute paths,
// backslashes, control characters, long parts, links, special files,
// duplicates, folders against files, companions under "__MACOSX/"), unpacked
// into a scratch target folder. Besides the checks of ZipChecks.h, an
// archive of plainly good members (plain parts, no name given twice, no name
// both a file and a folder, nothing clashing with the target) is accepted.
//
// The archive is written here byte by byte (members stored, not compressed):
// libzip refuses to write a name twice, and the duplicates are the point.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/ZipChecks.h"

namespace {

struct Member {
    std::string name;   // as stored
    std::string bytes;  // empty for folders
    bool unix = false;  // a Unix mode is stored (else a DOS entry)
    uint32_t mode = 0;
    bool utf8Flag = true;
};

uint32_t Crc32(const std::string& bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void Put16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A zip archive of stored members: local headers and data, the central
// directory, its end record.
std::string Archive(const std::vector<Member>& members) {
    std::string out, central;
    for (const Member& m : members) {
        const uint32_t offset = uint32_t(out.size());
        const uint32_t crc = Crc32(m.bytes);
        const uint32_t flags = m.utf8Flag ? 0x0800 : 0;
        const uint32_t dosTime = 0x6000, dosDate = 0x5821;  // 2024-01-01 12:00
        out += "PK\x03\x04";
        Put16(out, 20);
        Put16(out, flags);
        Put16(out, 0);  // stored
        Put16(out, dosTime);
        Put16(out, dosDate);
        Put32(out, crc);
        Put32(out, uint32_t(m.bytes.size()));
        Put32(out, uint32_t(m.bytes.size()));
        Put16(out, uint32_t(m.name.size()));
        Put16(out, 0);
        out += m.name;
        out += m.bytes;

        central += "PK\x01\x02";
        Put16(central, m.unix ? (3u << 8) | 20 : 20);
        Put16(central, 20);
        Put16(central, flags);
        Put16(central, 0);
        Put16(central, dosTime);
        Put16(central, dosDate);
        Put32(central, crc);
        Put32(central, uint32_t(m.bytes.size()));
        Put32(central, uint32_t(m.bytes.size()));
        Put16(central, uint32_t(m.name.size()));
        Put16(central, 0);  // extra
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        const bool folder = !m.name.empty() && m.name.back() == '/';
        Put32(central, m.unix ? m.mode << 16 : (folder ? 0x10 : 0));
        Put32(central, offset);
        central += m.name;
    }
    const uint32_t centralOffset = uint32_t(out.size());
    out += central;
    out += "PK\x05\x06";
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint32_t(members.size()));
    Put16(out, uint32_t(members.size()));
    Put32(out, uint32_t(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

// Parts of names: plain ones first (kPlainParts of them), then the hostile.
constexpr std::size_t kPlainParts = 7;
const std::string kParts[] = {
    "a", "b", "Data", "Defaults \xC6\x92", "a:b", "._a", " x ",
    "..", ".", "", "__MACOSX", "x\\..\\y", "c\td", "\x01", "e\x7F", std::string(255, 'n'), std::string(256, 'n'),
    "\xFF\xFE", "keep", "link", std::string("z\0z", 3),
};
constexpr std::size_t kPartCount = sizeof kParts / sizeof kParts[0];

std::string Name(FuzzedDataProvider& in, const std::string& home, bool& plain) {
    std::string name;
    switch (in.ConsumeIntegralInRange<int>(0, 9)) {
        case 0: name = "/"; plain = false; break;
        case 1: name = home + "/outside/"; plain = false; break;
        case 2: name = "../"; plain = false; break;
        case 3: name = "__MACOSX/"; plain = false; break;
        default: break;
    }
    const int parts = in.ConsumeIntegralInRange<int>(1, 4);
    for (int k = 0; k < parts; ++k) {
        if (k) name += '/';
        const std::size_t pick = in.ConsumeIntegralInRange<std::size_t>(0, kPartCount - 1);
        // "keep" and "link" are plain names, but the target holds them already.
        if (pick >= kPlainParts) plain = false;
        name += kParts[pick];
    }
    return name;
}

// True when no name is given twice (libzip refuses such an archive) and none
// is both a file and a folder (the folders above every member included).
bool NoClash(const std::vector<Member>& members) {
    std::set<std::string> names, files, folders;
    for (const Member& m : members) {
        if (!names.insert(m.name).second) return false;
        std::string name = m.name;
        const bool folder = (!name.empty() && name.back() == '/') || (m.unix && (m.mode & S_IFMT) == S_IFDIR);
        if (!name.empty() && name.back() == '/') name.pop_back();
        for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
            folders.insert(name.substr(0, slash));
        if (folder)
            folders.insert(name);
        else if (!files.insert(name).second)
            return false;
    }
    for (const std::string& f : files)
        if (folders.count(f)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const fuzz::zipcheck::Places places = fuzz::zipcheck::Prepare();
    std::vector<Member> members;
    bool plain = true;
    const int count = in.ConsumeIntegralInRange<int>(0, 10);
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
        Member m;
        const int kind = in.ConsumeIntegralInRange<int>(0, 9);
        if (kind == 8 && !members.empty()) {
            // The name of an earlier member again.
            m.name = members[in.ConsumeIntegralInRange<std::size_t>(0, members.size() - 1)].name;
        } else if (kind == 9 && !members.empty()) {
            // A companion of an earlier member under "__MACOSX/".
            std::string of = members[in.ConsumeIntegralInRange<std::size_t>(0, members.size() - 1)].name;
            if (!of.empty() && of.back() == '/') of.pop_back();
            const std::size_t cut = of.rfind('/') == std::string::npos ? 0 : of.rfind('/') + 1;
            m.name = "__MACOSX/" + of.substr(0, cut) + "._" + of.substr(cut);
            plain = false;
        } else {
            m.name = Name(in, places.home, plain);
        }
        switch (in.ConsumeIntegralInRange<int>(0, 6)) {
            case 0:  // a folder by its name
                if (m.name.empty() || m.name.back() != '/') m.name += '/';
                break;
            case 1:  // a folder by its Unix mode
                m.unix = true;
                m.mode = S_IFDIR | 0755;
                break;
            case 2:  // a file with a Unix mode
                m.unix = true;
                m.mode = S_IFREG | 0644;
                break;
            case 3:  // a symbolic link: its bytes are where it points
                m.unix = true;
                m.mode = S_IFLNK | 0777;
                plain = false;
                break;
            case 4:  // a device, a pipe or a socket
                m.unix = true;
                m.mode = (in.ConsumeBool() ? S_IFCHR : in.ConsumeBool() ? S_IFIFO : S_IFSOCK) | 0644;
                plain = false;
                break;
            default: break;  // a plain DOS entry
        }
        const bool folder = (!m.name.empty() && m.name.back() == '/') || m.mode == (S_IFDIR | 0755);
        if (!folder) {
            if (m.mode == (S_IFLNK | 0777))
                m.bytes = in.ConsumeBool() ? "../../outside" : places.home + "/outside";
            else
                m.bytes = in.ConsumeRandomLengthString(64);
        }
        // A Unix folder without the slash still names a folder.
        if (m.unix && m.mode == (S_IFDIR | 0755) && !m.name.empty() && m.name.back() == '/') m.name.pop_back();
        m.utf8Flag = in.ConsumeBool();
        members.push_back(m);
    }
    if (!fuzz::WriteFile(places.archive, Archive(members))) fuzz::Fail("the archive cannot be written");
    std::string why;
    const OSErr err = fuzz::zipcheck::UnpackAndCheck(places, &why);
    if (plain && NoClash(members) && err != noErr) {
        std::fprintf(stderr, "refused: %s\n", why.c_str());
        fuzz::Fail("an archive of plainly good members was refused");
    }
    return 0;
}

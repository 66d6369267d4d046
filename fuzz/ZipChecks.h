// What the two zip harnesses check around one unpacking into a scratch
// target folder:
//   - nothing outside the target folder changes (the rest of the scratch home,
//     a folder "outside" that a link in the target points to included);
//   - a refused archive leaves the target exactly as it was, and says why;
//   - an accepted archive only adds new top-level entries (what was there
//     stays as it was), leaves no link, special file or scratch folder, and
//     every member arrives with its bytes as libzip reads them;
//   - an archive with an unsafe member (a name that could leave the folder, a
//     link, a special file) is never accepted.
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Zip.h"

namespace fuzz::zipcheck {

namespace fs = std::filesystem;

// Relative path -> what is there: "d" a folder, "f" + bytes a file, "l" + its
// target a link, "o" anything else.
using Tree = std::map<std::string, std::string>;

inline Tree Snapshot(const fs::path& root, const fs::path& skip = {}) {
    Tree tree;
    std::error_code ec;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        if (!skip.empty() && p == skip) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string rel = fs::relative(p, root, ec).string();
        const fs::file_status st = fs::symlink_status(p, ec);
        if (fs::is_symlink(st)) {
            tree[rel] = "l" + fs::read_symlink(p, ec).string();
        } else if (fs::is_directory(st)) {
            tree[rel] = "d";
        } else if (fs::is_regular_file(st)) {
            tree[rel] = "f" + ReadFile(p.string());
        } else {
            tree[rel] = "o";
        }
    }
    if (ec) Fail("the scratch home cannot be listed");
    return tree;
}

// The scratch places of one run: the target folder holds a file "keep" and a
// link "link" to the folder "outside" beside it.
struct Places {
    std::string home, target, outside, archive;
};

inline Places Prepare() {
    ClearScratchHome();
    Places p;
    p.home = ScratchHome();
    p.target = p.home + "/target";
    p.outside = p.home + "/outside";
    p.archive = p.home + "/in.zip";
    std::error_code ec;
    fs::create_directories(p.target, ec);
    fs::create_directories(p.outside, ec);
    if (ec || !WriteFile(p.target + "/keep", "kept") || !WriteFile(p.outside + "/file", "outside")) Fail("scratch setup");
    fs::create_directory_symlink("../outside", p.target + "/link", ec);
    if (ec) Fail("scratch link");
    return p;
}

// One member as libzip reads it, the way the unpacker reads it.
struct Member {
    std::string name;
    unsigned unixType = 0;  // S_IFMT bits, 0 when none is stored
    zip_uint64_t index = 0;
};

inline std::vector<Member> ReadMembers(zip_t* za) {
    std::vector<Member> out;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_uint64_t i = 0; count > 0 && i < zip_uint64_t(count); ++i) {
        const char* name = zip_get_name(za, i, ZIP_FL_ENC_GUESS);
        if (!name) continue;
        Member m{name, 0, i};
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX)
            m.unixType = (attributes >> 16) & S_IFMT;
        out.push_back(m);
    }
    return out;
}

// True when a member's name could reach outside the folder it is unpacked
// into or names no plain entry: absolute, a "." or ".." or empty part, a
// backslash or control character, or a link or special file.
inline bool PlainlyUnsafe(const Member& m) {
    if (m.unixType != 0 && m.unixType != S_IFREG && m.unixType != S_IFDIR) return true;
    std::string name = m.name;
    if (!name.empty() && name.back() == '/') name.pop_back();
    if (name.empty() || name.front() == '/') return true;
    // (A part left empty by a last slash, "Data//", is taken as "Data/".)
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        const std::string part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return true;
        for (unsigned char c : part)
            if (c < 0x20 || c == 0x7F || c == '\\') return true;
        start = slash + 1;
    }
    return false;
}

// Where a member goes, relative to the target: its name without the slash
// that marks a folder (nor the empty part a second one leaves, "Data//").
inline std::string PathOf(const std::string& name) {
    std::string path = name;
    for (int k = 0; k < 2 && !path.empty() && path.back() == '/'; ++k) path.pop_back();
    return path;
}

// The bytes of member m (false when libzip cannot read it).
inline bool MemberBytes(zip_t* za, const Member& m, std::string& bytes) {
    bytes.clear();
    zip_file_t* f = zip_fopen_index(za, m.index, 0);
    if (!f) return false;
    char buffer[65536];
    zip_int64_t got = 0;
    while ((got = zip_fread(f, buffer, sizeof buffer)) > 0) bytes.append(buffer, std::size_t(got));
    zip_fclose(f);
    return got == 0;
}

// Checks that every member arrived: files with their bytes, folders as
// folders, companions kept under "__MACOSX/" beside their files.
inline void CheckMembersArrived(const std::string& archive, const Tree& target) {
    int code = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) Fail("an accepted archive cannot be opened again");
    const std::vector<Member> members = ReadMembers(za);
    // Entries given directly (files, folders and the folders above them).
    std::set<std::string> direct;
    for (const Member& m : members) {
        if (m.name.rfind("__MACOSX/", 0) == 0) continue;
        for (std::size_t slash = m.name.find('/'); slash != std::string::npos; slash = m.name.find('/', slash + 1))
            direct.insert(m.name.substr(0, slash));
        direct.insert(PathOf(m.name));
    }
    for (const Member& m : members) {
        if (PlainlyUnsafe(m)) Fail("an archive with an unsafe member was accepted");
        std::string name = PathOf(m.name);
        const bool folder = (!m.name.empty() && m.name.back() == '/') || m.unixType == S_IFDIR;
        if (m.name.rfind("__MACOSX/", 0) == 0) {
            // Only "__MACOSX/…/._name" is kept, beside its file, unless an
            // entry of that name is given directly.
            name = name.size() > 9 ? name.substr(9) : std::string();
            const std::size_t slash = name.rfind('/');
            const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
            if (folder || name.empty() || last.rfind("._", 0) != 0 || direct.count(name)) continue;
        }
        auto it = target.find(name);
        if (it == target.end()) Fail("an accepted member did not arrive");
        if (folder) {
            if (it->second != "d") Fail("a folder member did not arrive as a folder");
            continue;
        }
        std::string bytes;
        if (!MemberBytes(za, m, bytes)) Fail("a member of an accepted archive cannot be read");
        if (it->second != "f" + bytes) Fail("a member arrived with other bytes");
    }
    zip_discard(za);
}

// Unpacks p.archive into p.target and checks everything above. Returns the
// unpacker's result; reason, when given, receives its description.
inline OSErr UnpackAndCheck(const Places& p, std::string* reason = nullptr) {
    const Tree outsideBefore = Snapshot(p.home, p.target);
    const Tree targetBefore = Snapshot(p.target);
    std::vector<std::string> top{"(not cleared)"};
    std::string local;
    std::string& why = reason ? *reason : local;
    const OSErr err = platform::zip::Unpack(p.archive, p.target, &top, &why);
    if (Snapshot(p.home, p.target) != outsideBefore) Fail("something outside the target folder changed");
    const Tree targetAfter = Snapshot(p.target);
    if (err != noErr) {
        if (targetAfter != targetBefore) Fail("a refused archive changed the target folder");
        if (!top.empty()) Fail("a refused archive reports entries moved");
        if (why.empty()) Fail("a refused archive gives no reason");
        return err;
    }
    const std::set<std::string> moved(top.begin(), top.end());
    for (const auto& [path, what] : targetBefore) {
        auto it = targetAfter.find(path);
        if (it == targetAfter.end() || it->second != what) Fail("an entry of the target folder was changed");
    }
    for (const auto& [path, what] : targetAfter) {
        if (targetBefore.count(path)) continue;
        const std::string first = path.substr(0, path.find('/'));
        if (!moved.count(first) || targetBefore.count(first)) Fail("an entry arrived that was not reported");
        if (what[0] != 'd' && what[0] != 'f') Fail("a link or special file arrived");
        if (first.rfind(".unpacking-", 0) == 0) Fail("the scratch folder was left behind");
    }
    CheckMembersArrived(p.archive, targetAfter);
    return err;
}

}  // namespace fuzz::zipcheck

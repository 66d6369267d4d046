// Seeds of the Zip harness beside the starting data: a few small archives
// made with libzip, each showing one kind of member (folders, compressed
// files, companions, Unix modes, an unsafe name, a link, no members).
#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace {

// One member to add. A name ending in "/" becomes a folder, and its bytes and deflate are then not
// used.
struct Entry {
    std::string name;
    std::string bytes;
    bool deflate = false;
    uint32_t unixMode = 0;  // 0: none stored
};

void Make(const std::string& path, const std::vector<Entry>& entries) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) fuzz::Fail("a seed archive cannot be made");
    for (const Entry& e : entries) {
        zip_int64_t index = -1;
        if (!e.name.empty() && e.name.back() == '/') {
            index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The last argument 0 leaves the buffer with the caller. libzip reads it only in
            // zip_close, so entries must stay alive and unchanged until then.
            zip_source_t* src = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
            index = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_UTF_8);
            if (index >= 0) zip_set_file_compression(za, zip_uint64_t(index), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        }
        if (index < 0) fuzz::Fail("a seed member cannot be added");
        // The Unix mode sits in the upper 16 bits: S_IFREG | 0644 is 0x81A4 and is stored as
        // 0x81A40000.
        if (e.unixMode) zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
        // A fixed time, so the seeds do not depend on when they are made.
        zip_file_set_mtime(za, zip_uint64_t(index), 1700000000, 0);
    }
    if (zip_close(za) != 0) fuzz::Fail("a seed archive cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED-FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    Make(dir + "/plain.zip", {{"Data/", ""}, {"Data/a", "alpha"}, {"Data/b", std::string(3000, 'b'), true}});
    // "__MACOSX/Forms/._Form" belongs beside "Forms/Form"; "notes" lacks the "._" and is to be
    // left out.
    Make(dir + "/companions.zip",
         {{"Forms/Form", "layout"}, {"Forms/._Other", "companion"}, {"__MACOSX/Forms/._Form", "companion", true},
          {"__MACOSX/Forms/notes", "skipped"}});
    Make(dir + "/unix.zip", {{"Unix/", "", false, S_IFDIR | 0755}, {"Unix/f", "file", false, S_IFREG | 0644},
                             {"Unix/Defaults \xC6\x92", "mapped name", true, S_IFREG | 0600}});
    Make(dir + "/unsafe.zip", {{"ok", "fine"}, {"../escaped", "no"}});
    // A link's bytes are its target, and the second member's path leads through that link.
    Make(dir + "/link.zip", {{"Data/link", "../../outside", false, S_IFLNK | 0777}, {"Data/link/x", "through"}});
    // An archive without members: only its end record.
    const std::string empty("PK\x05\x06" + std::string(18, '\0'));
    // Written by hand because zip_close leaves no file for an archive without members. The record
    // is 4 signature bytes and 18 zero bytes, 22 in all.
    if (!fuzz::WriteFile(dir + "/empty.zip", empty)) fuzz::Fail("a seed archive cannot be written");
    return 0;
}

/*
 * Reads and writes zip archives through libzip, and copies single files into the volume. Unpacking
 * plans the whole member list first, then writes the members below a scratch folder, then renames
 * the top-level entries into the destination; the running byte total is carried from one member to
 * the next. Packing walks a folder into an archive held in memory and only afterwards puts its
 * bytes on disk. Packing and copying end alike: write a scratch file, flush it, rename it, flush
 * the folder, and that order must stay. Nothing here is kept between calls, but unpacking and
 * copying tell the seal layer to forget what it knew.
 */
#include "platform/Zip.h"
#include "platform/SysCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include "platform/Durable.h"
#include "platform/DurableNames.h"
#include "platform/DurableOpen.h"
#include "platform/Files.h"
#include "platform/Seal.h"

namespace fs = std::filesystem;

namespace platform::zip {
namespace {

// Compared with the name as stored, trailing slash included, so the tree's own folder entry
// matches too, while a plain file called "__MACOSX" does not.
constexpr std::string_view kMacMetadataTree = "__MACOSX/";
// Counted in bytes, not characters: a part of 255 bytes passes, one of 256 is refused, and an
// accented letter in UTF-8 uses up two or more.
constexpr std::size_t kMaxNameBytes = 255;  // one part of a Linux path

// Callers may pass no error string, as ListMembers does, so messages go through here rather than
// being assigned directly.
void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// An archive opened for reading; closed (without writing) when it goes.
struct ReadArchive {
    // Stays null when the open fails, and the destructor then has nothing to discard.
    zip_t* za = nullptr;
    ~ReadArchive() {
        if (za) zip_discard(za);
    }
};

// Opens an archive for reading: fnfErr when there is no file, ioErr when it
// is no readable archive.
OSErr OpenForReading(const std::string& archivePath, ReadArchive& archive, std::string* error) {
    std::error_code ec;
    // The error code overload keeps a missing or unreachable path from throwing. A folder at that
    // path also counts as no archive.
    if (!fs::is_regular_file(archivePath, ec)) {
        SetError(error, "no archive at " + archivePath);
        return fnfErr;
    }
    int code = 0;
    // ZIP_CHECKCONS has libzip compare the archive's headers with one another and fail the open
    // when they disagree. A failed open gives no zip_t to ask for a message, so the text is built
    // from the code instead.
    archive.za = zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive.za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        SetError(error, archivePath + " is no readable archive: " + zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return ioErr;
    }
    return noErr;
}

// Splits a member name into its parts; false when the name could leave the
// folder it is unpacked into or is no plain name.
bool SafeParts(std::string_view name, std::vector<std::string>& parts) {
    // Cuts at each slash and tests the pieces one by one: "Folder/._File" gives two parts,
    // "a/../b" stops at its second part and "a//b" at the empty one. After a false return, parts
    // may hold the pieces accepted so far and must not be used.
    parts.clear();
    if (name.empty() || name.front() == '/') return false;
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        std::string_view part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == ".." || part.size() > kMaxNameBytes) return false;
        // Read as unsigned, or the bytes of UTF-8 letters (0x80 and up) would be negative where
        // char is signed and fail the control character test.
        for (unsigned char c : part)
            if (c < 0x20 || c == 0x7F || c == '\\') return false;
        parts.emplace_back(part);
        start = slash + 1;
    }
    return !parts.empty();
}

// Joins only the first count parts, which may not exceed the number there are. With parts A, B, C
// and count 2 the result is "A/B", which is how the parents of a member are formed.
std::string JoinParts(const std::vector<std::string>& parts, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) path += '/';
        path += parts[i];
    }
    return path;
}

// One member to write: its index in the archive, where it goes (relative to
// the scratch folder) and whether it is a folder.
struct Member {
    zip_uint64_t index = 0;
    std::string path;
    bool folder = false;
};

// The kind of entry a member's stored Unix mode names (0 when none is stored).
unsigned UnixFileType(zip_t* za, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return 0;
    if (opsys != ZIP_OPSYS_UNIX) return 0;
    // Archives made on Unix keep the file mode in the upper 16 bits. A stored 0x81A40000 gives
    // 0x81A4 (octal 100644), and the mask leaves 0x8000, which is S_IFREG.
    return (attributes >> 16) & S_IFMT;
}

// Reads the member list and checks every name before anything is written.
OSErr PlanMembers(zip_t* za, std::vector<Member>& members, std::string* error) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0) {
        SetError(error, "the archive's member list cannot be read");
        return ioErr;
    }
    // Both sets hold paths relative to the scratch folder. The second also takes in every parent
    // of a direct member, so an archive that lists no folder entries is still checked for names
    // used both ways.
    std::set<std::string> files;
    std::set<std::string> folders;
    std::vector<Member> companionsFromTree;
    std::vector<std::string> parts;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        const char* rawName = zip_get_name(za, i, ZIP_FL_ENC_GUESS);
        if (!rawName) {
            SetError(error, "member " + std::to_string(i) + " has no readable name");
            return ioErr;
        }
        std::string name(rawName);
        const unsigned type = UnixFileType(za, i);
        // Type 0 must pass: archives made on other systems, or without a mode, tell nothing about
        // the kind of entry.
        if (type != 0 && type != S_IFREG && type != S_IFDIR) {
            SetError(error, "member \"" + name + "\" is a link or special file");
            return bdNamErr;
        }
        // Zip marks a folder by a trailing slash. It is taken off so that "Folder/" and a "Folder"
        // implied by "Folder/File" become the same path.
        bool folder = !name.empty() && name.back() == '/';
        if (folder) name.pop_back();
        if (!SafeParts(name, parts)) {
            SetError(error, "member \"" + std::string(rawName) + "\" has an unsafe name");
            return bdNamErr;
        }
        // The mode may name a folder even where the name has no trailing slash; either sign is
        // enough.
        if (type == S_IFDIR) folder = true;
        Member m{i, JoinParts(parts, parts.size()), folder};
        // Tests rawName because name has lost its trailing slash by now; the entry "__MACOSX/"
        // itself would otherwise slip past and be made as a folder.
        if (std::string_view(rawName).substr(0, kMacMetadataTree.size()) == kMacMetadataTree) {
            // Only the companions of that tree are kept, beside their files.
            if (folder || parts.size() < 2 || parts.back().rfind("._", 0) != 0) continue;
            // Dropping the first part turns "__MACOSX/Folder/._File" into "Folder/._File". These
            // wait in their own list because a direct member of the same path, which has
            // precedence, may come later in the archive.
            parts.erase(parts.begin());
            m.path = JoinParts(parts, parts.size());
            companionsFromTree.push_back(m);
            continue;
        }
        // For "A/B/C" this records "A" and "A/B"; the full path is entered below as a file or a
        // folder.
        for (std::size_t k = 1; k < parts.size(); ++k) folders.insert(JoinParts(parts, k));
        if (folder) {
            // A folder named twice (or implied by a member below it) is one folder.
            folders.insert(m.path);
        } else if (!files.insert(m.path).second) {
            SetError(error, "member \"" + m.path + "\" is given twice");
            return bdNamErr;
        }
        members.push_back(m);
    }
    // Done after the loop because the order of members is free: "A/B" may come before or after a
    // file "A", and only the finished sets show the conflict.
    for (const std::string& f : files)
        if (folders.count(f)) {
            SetError(error, "member \"" + f + "\" is both a file and a folder");
            return bdNamErr;
        }
    // The members given directly; companions of the tree must not clash
    // with one another either, whatever their order.
    const std::set<std::string> directFiles = files;
    // Copies, because files and folders go on growing below. Tested against the growing sets
    // alone, the second of two equal companions from the tree would be skipped silently like one
    // that a direct member overrides, instead of being refused.
    const std::set<std::string> directFolders = folders;
    for (Member& m : companionsFromTree) {
        if (directFiles.count(m.path) || directFolders.count(m.path)) continue;  // the companion beside it wins
        if (files.count(m.path)) {
            SetError(error, "member \"" + m.path + "\" is given twice");
            return bdNamErr;
        }
        if (folders.count(m.path)) {
            SetError(error, "member \"" + m.path + "\" is both a file and a folder");
            return bdNamErr;
        }
        std::vector<std::string> p;
        // The result needs no test: these parts passed the same checks in the loop above.
        SafeParts(m.path, p);
        bool clash = false;
        // With a file "A" in the archive, "__MACOSX/A/._B" would need "A" to be a folder and is
        // refused. The parents are added to folders so that a later companion with the path of one
        // of them is caught too.
        for (std::size_t k = 1; k < p.size(); ++k) {
            const std::string parent = JoinParts(p, k);
            if (files.count(parent)) clash = true;
            folders.insert(parent);
        }
        if (clash) {
            SetError(error, "member \"" + m.path + "\" lies below a file");
            return bdNamErr;
        }
        files.insert(m.path);
        members.push_back(m);
    }
    return noErr;
}

// Writes one file member at path (which must not exist yet).
OSErr WriteMember(zip_t* za, const Member& m, const std::string& path, long long& total, std::string* error) {
    zip_stat_t st;
    zip_stat_init(&st);
    // st.valid tells which fields libzip filled in, so size and time are each looked at only
    // behind their flag.
    if (zip_stat_index(za, m.index, 0, &st) != 0) {
        SetError(error, "member \"" + m.path + "\" cannot be read");
        return ioErr;
    }
    // An early refusal by the declared size. total never exceeds the limit here, since Unpack
    // stops at the first error, so the difference is not negative when it is cast. With 2147483000
    // bytes unpacked, 648 remain: a member of 648 passes, one of 649 does not.
    if ((st.valid & ZIP_STAT_SIZE) && (st.size > zip_uint64_t(kMaxUnpackedBytes - total))) {
        SetError(error, "the archive unpacks to more than the allowed size");
        return ioErr;
    }
    zip_file_t* in = zip_fopen_index(za, m.index, 0);
    if (!in) {
        SetError(error, "member \"" + m.path + "\" cannot be read: " + zip_strerror(za));
        return ioErr;
    }
    // O_EXCL makes the open fail if the path exists, so two members that end up at one path on
    // disk cannot overwrite each other.
    const int fd = durable::OpenToWrite(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0) {
        zip_fclose(in);
        SetError(error, "\"" + m.path + "\" cannot be created: " + std::strerror(errno));
        return ioErr;
    }
    OSErr result = noErr;
    char buffer[65536];
    zip_uint64_t written = 0;
    for (;;) {
        // Reading on until 0 matters: libzip compares the checksum at the end of the data, and a
        // mismatch shows as a negative result.
        const zip_int64_t got = zip_fread(in, buffer, sizeof buffer);
        if (got < 0) {
            SetError(error, "member \"" + m.path + "\" is damaged: " + zip_file_strerror(in));
            result = ioErr;
            break;
        }
        if (got == 0) break;
        written += zip_uint64_t(got);
        total += got;
        // Counts what really comes out, since the declared size may be absent or too small. The
        // test stands before the write, so the chunk that goes over is not written.
        if (total > kMaxUnpackedBytes || ((st.valid & ZIP_STAT_SIZE) && written > st.size)) {
            SetError(error, "member \"" + m.path + "\" unpacks to more than it declares");
            result = ioErr;
            break;
        }
        // write may take only part of a chunk: if 40000 of 65536 bytes go out, the next turn
        // starts at offset 40000 with the remaining 25536.
        for (zip_int64_t off = 0; off < got;) {
            const ssize_t n = ::write(fd, buffer + off, std::size_t(got - off));
            if (n < 0) {
                if (errno == EINTR) continue;
                SetError(error, "\"" + m.path + "\" cannot be written: " + std::strerror(errno));
                result = errno == ENOSPC ? OSErr(dskFulErr) : OSErr(ioErr);
                break;
            }
            off += n;
        }
        // The break in the write loop leaves only that loop; this one ends the reading.
        if (result != noErr) break;
    }
    zip_fclose(in);
    // Set after the last write, which would otherwise move the time forward again. A failure is
    // ignored: the content is whole without it.
    if (result == noErr && (st.valid & ZIP_STAT_MTIME)) {
        const struct timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
        futimens(fd, times);
    }
    // Some file systems report a failed write only at close, so it counts as a write error, unless
    // an earlier error is already being reported.
    if (::close(fd) != 0 && result == noErr) {
        SetError(error, "\"" + m.path + "\" cannot be written: " + std::strerror(errno));
        result = ioErr;
    }
    return result;
}

// Moves the top-level entries of the scratch folder (scratchFd, named
// scratch) into destDir (destFd), never replacing one; on failure the
// entries already moved go back.
OSErr MoveIntoPlace(int scratchFd, const std::string& scratch, int destFd, const std::string& destDir,
                    std::vector<std::string>& moved, std::string* error) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(scratch, ec)) names.push_back(entry.path().filename().string());
    if (ec) {
        SetError(error, "the unpacked entries cannot be listed");
        return ioErr;
    }
    // Sorting fixes the order of the moves, and so the order of the names Unpack hands back in
    // topLevel.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat st;
        // All names are looked up before the first move, so an ordinary name clash costs no
        // rollback. Links are not followed: even one that points nowhere occupies its name.
        if (platform::sys::FStatAt(destFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            SetError(error, "\"" + name + "\" exists already in " + destDir);
            return dupFNErr;
        }
    }
    for (const std::string& name : names) {
        // RENAME_NOREPLACE leaves the decision to the kernel, which covers an entry that appeared
        // after the look-up above. The scratch folder lies inside the destination, so this is a
        // rename and not a copy.
        if (renameat2(scratchFd, name.c_str(), destFd, name.c_str(), RENAME_NOREPLACE) != 0) {
            // Kept before the moves back, which may set errno themselves.
            const int err = errno;
            for (const std::string& back : moved)
                renameat2(destFd, back.c_str(), scratchFd, back.c_str(), RENAME_NOREPLACE);
            moved.clear();
            SetError(error, "\"" + name + "\" cannot be moved into " + destDir + ": " + std::strerror(err));
            return err == EEXIST ? OSErr(dupFNErr) : OSErr(ioErr);
        }
        moved.push_back(name);
    }
    // Whole trees may have arrived under new names, so all known seals are dropped, where
    // CopyFileIntoVolume drops just the one of its target.
    platform::seal::ForgetKnownSeals();
    return noErr;
}

}  // namespace

OSErr Unpack(const std::string& archivePath, const std::string& destDir, std::vector<std::string>* topLevel,
             std::string* error) {
    // Cleared first and filled only on success, so after a failure the caller finds an empty list.
    if (topLevel) topLevel->clear();
    // The folder unpacked into, opened once: the scratch folder is made,
    // emptied into it and removed through it.
    const int destFd = durable::OpenFolderToChange(destDir);
    if (destFd < 0) {
        SetError(error, "no folder " + destDir);
        return fnfErr;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeDest{destFd};
    ReadArchive archive;
    OSErr err = OpenForReading(archivePath, archive, error);
    if (err != noErr) return err;
    // The plan is complete before the scratch folder exists; a refused archive therefore leaves
    // nothing to remove.
    std::vector<Member> members;
    err = PlanMembers(archive.za, members, error);
    if (err != noErr) return err;

    // A scratch folder that no listing shows (0700); what is unpacked into
    // it is the owner's alone.
    const std::string scratchName = durable::MakeScratchFolderAt(destFd, "._._unpacking-");
    // The name starts with "._._", the prefix AddTree leaves out, so a scratch folder left by an
    // interrupted run is not packed.
    if (scratchName.empty()) {
        SetError(error, "no scratch folder can be made in " + destDir + ": " + std::strerror(errno));
        return errno == ENOSPC ? OSErr(dskFulErr) : OSErr(ioErr);
    }
    const std::string scratch = destDir + "/" + scratchName;
    std::error_code ec;
    // Shared by all members: the limit holds for the archive as a whole, not for each file.
    long long total = 0;
    for (const Member& m : members) {
        const fs::path target = fs::path(scratch) / m.path;
        // A file needs its parent folder, whether or not the archive lists it. For a top-level
        // file that is the scratch folder itself, so MakeFolders is also asked for folders that
        // are there already.
        const std::string folder = m.folder ? target.string() : target.parent_path().string();
        ec.clear();
        if (!durable::MakeFolders(folder)) ec = std::error_code(errno, std::generic_category());
        if (!ec && !m.folder) err = WriteMember(archive.za, m, target.string(), total, error);
        if (ec) {
            SetError(error, "\"" + m.path + "\" cannot be made: " + ec.message());
            err = ioErr;
        }
        if (err != noErr) break;
    }
    std::vector<std::string> moved;
    if (err == noErr) {
        const int scratchFd = durable::OpenFolderToChange(scratch);
        if (scratchFd < 0) {
            SetError(error, "the unpacked entries cannot be reached: " + std::string(std::strerror(errno)));
            err = ioErr;
        } else {
            err = MoveIntoPlace(scratchFd, scratch, destFd, destDir, moved, error);
            ::close(scratchFd);
        }
    }
    // Runs on success as well, when the entries have been moved out. After a failure it takes away
    // what was written and what MoveIntoPlace moved back.
    durable::RemoveTreeAt(destFd, scratchName);
    if (err == noErr && topLevel) *topLevel = moved;
    return err;
}

OSErr ListMembers(const std::string& archivePath, std::vector<std::string>& names) {
    names.clear();
    ReadArchive archive;
    OSErr err = OpenForReading(archivePath, archive, nullptr);
    if (err != noErr) return err;
    const zip_int64_t count = zip_get_num_entries(archive.za, 0);
    // The test of count keeps a negative one from turning into a huge number in the cast. Names
    // are neither checked nor filtered here, unlike in Unpack, and an unreadable one becomes an
    // empty string so that positions still match the archive's.
    for (zip_uint64_t i = 0; count > 0 && i < zip_uint64_t(count); ++i) {
        const char* name = zip_get_name(archive.za, i, ZIP_FL_ENC_GUESS);
        names.emplace_back(name ? name : "");
    }
    return noErr;
}

namespace {

// Adds the folder at path (named name in the archive) and everything below it.
bool AddTree(zip_t* za, const fs::path& path, const std::string& name, std::string* error) {
    std::error_code ec;
    struct stat st{};
    // Does not follow links, so a link to a folder is not walked into and a link cannot lead the
    // recursion in a circle.
    if (platform::sys::LStat(path.c_str(), &st) != 0) {
        SetError(error, path.string() + " cannot be read");
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        const zip_int64_t index = zip_dir_add(za, name.c_str(), ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            SetError(error, "\"" + name + "\" cannot be added: " + zip_strerror(za));
            return false;
        }
        // The mode goes into the upper 16 bits, where UnixFileType looks for it; 0x10 is the
        // MS-DOS folder attribute for readers that ignore Unix modes. The mode is a fixed one, not
        // that of the folder on disk.
        zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         (zip_uint32_t(S_IFDIR | durable::kFolderMode) << 16) | 0x10);
        zip_file_set_mtime(za, zip_uint64_t(index), st.st_mtime, 0);
        std::vector<std::string> children;
        for (const auto& entry : fs::directory_iterator(path, ec)) {
            std::string child = entry.path().filename().string();
            // Scratch files of writes that never finished are no part of the folder.
            if (child.rfind("._._", 0) != 0) children.push_back(std::move(child));
        }
        if (ec) {
            SetError(error, path.string() + " cannot be listed");
            return false;
        }
        // A directory listing comes in no fixed order; sorting gives the same member order each
        // time, with each folder followed by everything below it before its next sibling.
        std::sort(children.begin(), children.end());
        for (const std::string& child : children)
            if (!AddTree(za, path / child, name + "/" + child, error)) return false;
        return true;
    }
    if (!S_ISREG(st.st_mode)) return true;  // links and special files stay behind
    // Only names the file: libzip reads its content at zip_close. The file must stay in place
    // until then, and a read error shows up in PackFolder rather than here.
    zip_source_t* source = zip_source_file(za, path.c_str(), 0, -1);
    if (!source) {
        SetError(error, path.string() + " cannot be read: " + zip_strerror(za));
        return false;
    }
    const zip_int64_t index = zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // zip_file_add takes over the source only when it succeeds, so after a failure it is still
        // ours to free.
        zip_source_free(source);
        SetError(error, "\"" + name + "\" cannot be added: " + zip_strerror(za));
        return false;
    }
    zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                     zip_uint32_t(S_IFREG | durable::kFileMode) << 16);
    zip_file_set_mtime(za, zip_uint64_t(index), st.st_mtime, 0);
    return true;
}

}  // namespace

OSErr PackFolder(const std::string& folderPath, const std::string& archivePath, std::string* error) {
    std::error_code ec;
    fs::path folder(folderPath);
    while (folder.has_relative_path() && folder.filename().empty()) folder = folder.parent_path();
    // Trailing slashes are gone by now ("/x/Data/" became "/x/Data"), so filename() gives "Data"
    // as the root name in the archive. A link to a folder is not followed and counts as no folder.
    if (!fs::is_directory(fs::symlink_status(folder, ec))) {
        SetError(error, "no folder " + folderPath);
        return fnfErr;
    }
    // The archive is made in memory, then written as a scratch file beside
    // its place (owner-only, under a name no listing shows), flushed, and
    // renamed over it when complete, all through its folder opened once;
    // the folder is flushed after.
    const fs::path archive(archivePath);
    // A bare "out.zip" has no parent path; "." stands for the current folder.
    const std::string dir = archive.parent_path().empty() ? "." : archive.parent_path().string();
    const std::string name = archive.filename().string();
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &ze);
    zip_t* za = memory ? zip_open_from_source(memory, ZIP_CREATE | ZIP_TRUNCATE, &ze) : nullptr;
    if (!za) {
        // Copied before zip_error_fini, which may free the text.
        const std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        if (memory) zip_source_free(memory);
        SetError(error, archivePath + " cannot be made: " + why);
        return ioErr;
    }
    zip_error_fini(&ze);
    // A successful open gave the source to za, and zip_close or zip_discard gives up that
    // reference. The extra one taken here keeps the bytes readable, and freed returns it on every
    // way out below.
    zip_source_keep(memory);  // the archive's bytes stay in it after the close
    struct Freed {
        zip_source_t* source;
        ~Freed() { zip_source_free(source); }
    } freed{memory};
    if (!AddTree(za, folder, folder.filename().string(), error)) {
        zip_discard(za);
        return ioErr;
    }
    // The files are read and compressed here. If it fails, za is still open and must be discarded,
    // and its message has to be copied before that.
    if (zip_close(za) != 0) {
        const std::string why = zip_strerror(za);
        zip_discard(za);
        SetError(error, archivePath + " cannot be written: " + why);
        return ioErr;
    }
    std::vector<char> bytes;
    if (zip_source_open(memory) != 0) {
        SetError(error, archivePath + " cannot be written: " + zip_error_strerror(zip_source_error(memory)));
        return ioErr;
    }
    // A positive count may be less than a full chunk; only 0 marks the end of the archive.
    for (char chunk[65536];;) {
        const zip_int64_t got = zip_source_read(memory, chunk, sizeof chunk);
        if (got < 0) {
            zip_source_close(memory);
            SetError(error, archivePath + " cannot be written: " + zip_error_strerror(zip_source_error(memory)));
            return ioErr;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    zip_source_close(memory);

    const int dirFd = durable::OpenFolderToChange(dir);
    if (dirFd < 0) {
        SetError(error, archivePath + " cannot be made: " + std::strerror(errno));
        return errno == ENOSPC ? OSErr(dskFulErr) : OSErr(ioErr);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeDir{dirFd};
    std::string scratchName;
    const int fd = durable::MakeScratchAt(dirFd, name, scratchName);
    if (fd < 0) {
        SetError(error, archivePath + " cannot be made: " + std::strerror(errno));
        return errno == ENOSPC ? OSErr(dskFulErr) : OSErr(ioErr);
    }
    // The data is flushed before the rename, so that after a crash the final name does not stand
    // for a half-written file. Sync is skipped when the write failed, and errno is kept at once
    // because close may change it.
    bool ok = durable::WriteAll(fd, bytes.data(), bytes.size()) && durable::Sync(fd);
    int e = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok) durable::AtNameStep("archive rename", dir);
    if (!ok || !durable::RenameAt(dirFd, scratchName, name)) {
        // If ok still holds, it was the rename that failed and errno is its own; otherwise e
        // already has the earlier reason. Both are settled before RemoveAt can disturb errno.
        if (ok) e = errno;
        durable::RemoveAt(dirFd, scratchName);
        SetError(error, archivePath + " cannot be written: " + std::strerror(e));
        return ioErr;
    }
    // The new name lasts through a crash only once the folder is flushed. On this error the
    // archive is already in place, and a former one of that name is gone.
    if (!durable::Sync(dirFd)) {
        SetError(error, archivePath + " is written, but its folder could not be flushed: " + std::strerror(errno));
        return ioErr;
    }
    return noErr;
}

OSErr CopyFileIntoVolume(const std::string& sourcePath, LongInt dirID, const Str255& name) {
    if (!platform::IsGoodFileName(name)) return bdNamErr;
    const std::string folder = platform::PathOfDirID(dirID);
    std::error_code ec;
    if (dirID == 0 || folder.empty() || !fs::is_directory(folder, ec)) return dirNFErr;
    if (!fs::is_regular_file(sourcePath, ec)) return fnfErr;
    FSSpec spec{};
    const OSErr specErr = FSMakeFSSpec(kVolumeRefNum, dirID, name, &spec);
    // fnfErr is the usual answer for a file that does not exist yet, and spec is used all the
    // same.
    if (specErr != noErr && specErr != fnfErr) return specErr;
    const std::string target = platform::PathOfSpec(spec);
    // Looks at the entry itself: a folder is refused, while a link, even one to a folder, is
    // replaced by the rename.
    if (fs::is_directory(fs::symlink_status(target, ec))) return dupFNErr;

    const int in = platform::sys::Open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return fnfErr;
    // The copy is made beside the target under a scratch name no listing
    // shows (owner-only), flushed, renamed over the target, and the folder
    // flushed.
    const std::string targetName = fs::path(target).filename().string();
    // All through the folder opened once.
    const int dirFd = durable::OpenFolderToChange(folder);
    if (dirFd < 0) {
        ::close(in);
        return dirNFErr;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeDir{dirFd};
    std::string scratchName;
    const int out = durable::MakeScratchAt(dirFd, targetName, scratchName);
    if (out < 0) {
        ::close(in);
        return errno == ENOSPC ? OSErr(dskFulErr) : OSErr(ioErr);
    }
    // A used-up quota (EDQUOT) is reported like a full disk.
    auto errOf = [](int e) { return e == ENOSPC || e == EDQUOT ? OSErr(dskFulErr) : OSErr(ioErr); };
    OSErr result = noErr;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            result = ioErr;
            break;
        }
        if (got == 0) break;
        if (!durable::WriteAll(out, buffer, std::size_t(got))) {
            result = errOf(errno);
            break;
        }
    }
    ::close(in);
    // Each step runs only if those before it succeeded, except the close, which must happen in any
    // case. As the rename comes last, a failure up to here leaves the old file untouched.
    if (result == noErr && !durable::Sync(out)) result = errOf(errno);
    if (::close(out) != 0 && result == noErr) result = ioErr;
    if (result == noErr && !durable::RenameAt(dirFd, scratchName, targetName)) result = errOf(errno);
    if (result != noErr) {
        durable::RemoveAt(dirFd, scratchName);
        return result;
    }
    // The new file is in place by now, so a failed flush changes only the result; the old
    // companion and the known seal still have to go. The companion is removed this late so that a
    // failed copy leaves the old file with its own.
    if (!durable::Sync(dirFd)) result = ioErr;
    // The old file's Finder information and resource fork do not belong to the copy.
    durable::RemoveAt(dirFd, "._" + targetName);
    platform::seal::ForgetKnownSeal(target);
    return result;
}

}  // namespace platform::zip

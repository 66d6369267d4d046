// The special folders, mapped to places under the user's home folder. $HOME
// is read at every call; an XDG base variable is used only when it names a
// folder inside the home folder, so the folders never leave the volume.
// Folders made here are the owner's alone (0700).
#include "platform/Folders.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/SysCalls.h"

namespace fs = std::filesystem;

namespace {

// Where a folder type lives: an XDG variable (or none) standing for a base
// below home, the base's default relative to home, and the part below the base.
struct FolderPlace {
    OSType type;
    const char* xdgVariable;
    const char* defaultBase;
    const char* below;
    bool ownFolder = false;  // the program's own, from its base down: no link stands in it
};

constexpr FolderPlace kPlaces[] = {
    {kDocumentsFolderType, "XDG_DOCUMENTS_DIR", "Documents", ""},
    {kDesktopFolderType, "XDG_DESKTOP_DIR", "Desktop", ""},
    {kPreferencesFolderType, "XDG_CONFIG_HOME", ".config", "", true},
    {kTrashFolderType, "XDG_DATA_HOME", ".local/share", "Trash/files"},
    {kChewableItemsFolderType, "XDG_CACHE_HOME", ".cache", "cleanup-at-startup", true},
    {kTemporaryFolderType, "XDG_CACHE_HOME", ".cache", "tmp", true},
    {kApplicationSupportFolderType, "XDG_DATA_HOME", ".local/share", ""},
    {kLogsFolderType, "XDG_STATE_HOME", ".local/state", "log"},
    {kSystemFolderType, "XDG_DATA_HOME", ".local/share", "system"},
    {kExtensionFolderType, "XDG_DATA_HOME", ".local/share", "system/Extensions"},
    {kControlPanelFolderType, "XDG_DATA_HOME", ".local/share", "system/Control Panels"},
};

// True when `inner` is a folder strictly inside `outer` (both absolute),
// after resolving what exists of them, so a link out of home does not count.
bool IsInside(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(inner, ec);
    if (ec) return false;
    const fs::path b = fs::weakly_canonical(outer, ec);
    if (ec) return false;
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty()) continue;  // trailing separator of the outer path
        if (ai == a.end() || *ai != *bi) return false;
    }
    for (; ai != a.end(); ++ai) {
        if (!ai->empty()) return true;
    }
    return false;
}

// The base folder of a place: the XDG variable's folder when it is set,
// absolute and inside home, otherwise the default below home.
fs::path BaseOf(const FolderPlace& place, const fs::path& home) {
    if (const char* v = std::getenv(place.xdgVariable); v && *v) {
        const fs::path p = fs::path(v).lexically_normal();
        if (p.is_absolute() && IsInside(p, home)) return p;
    }
    return home / place.defaultBase;
}

// The first link found from base down to folder (base and every folder
// below it, as far as they exist); empty when there is none.
std::string LinkOnTheWay(const fs::path& base, const fs::path& folder) {
    fs::path at = base;
    const fs::path rest = folder.lexically_relative(base);
    std::vector<fs::path> steps = {at};
    for (const fs::path& part : rest)
        if (!part.empty() && part != ".") steps.push_back(at /= part);
    for (const fs::path& step : steps) {
        struct stat st;
        if (::lstat(step.c_str(), &st) != 0) break;
        if (S_ISLNK(st.st_mode)) return step.string();
    }
    return {};
}

// Names a link that stands where the program would read or write, once a run.
void NameLink(const std::string& link, const char* what) {
    static std::set<std::string> named;
    if (named.insert(link).second)
        std::fprintf(stderr, "payroll: \"%s\" is a symbolic link: nothing is %s through it\n", link.c_str(), what);
}

OSErr ErrorOf(const std::error_code& ec) {
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) return permErr;
    if (ec == std::errc::read_only_file_system) return wPrErr;
    if (ec == std::errc::no_space_on_device) return dskFulErr;
    return ioErr;
}

}  // namespace

OSErr FindFolder(SmallInt /*vRefNum*/, OSType folderType, bool createFolder, SmallInt* foundVRefNum,
                 LongInt* foundDirID) {
    // Every domain and volume number means the one volume, the home folder.
    const FolderPlace* place = nullptr;
    for (const FolderPlace& p : kPlaces) {
        if (p.type == folderType) place = &p;
    }
    if (!place) return fnfErr;

    const char* homeVar = std::getenv("HOME");
    if (!homeVar || !*homeVar || !fs::path(homeVar).is_absolute()) return nsvErr;
    const fs::path home = fs::path(homeVar).lexically_normal();

    const fs::path base = BaseOf(*place, home).lexically_normal();
    fs::path folder = base;
    if (*place->below) folder /= place->below;
    folder = folder.lexically_normal();
    std::string linuxPath = folder.string();
    while (linuxPath.size() > 1 && linuxPath.back() == '/') linuxPath.pop_back();

    // A link standing for the program's own folder (or one above it, up to
    // its base) would have it read and write elsewhere: it is named, once a
    // run, and the folder is not used.
    if (place->ownFolder) {
        if (const std::string link = LinkOnTheWay(base, folder); !link.empty()) {
            NameLink(link, "read or written");
            return fnfErr;
        }
    }

    std::error_code ec;
    const fs::file_status st = fs::status(folder, ec);
    if (fs::exists(st)) {
        if (!fs::is_directory(st)) return fnfErr;  // something else is in the way
    } else {
        if (!createFolder) return fnfErr;
        if (!platform::durable::MakeFolders(linuxPath)) return ErrorOf(std::error_code(errno, std::generic_category()));
        if (folderType == kTrashFolderType) {
            // The trash keeps its notes about each item beside the items.
            platform::durable::MakeFolders((folder.parent_path() / "info").string());
        }
    }

    const LongInt dirID = platform::DirIDOfPath(linuxPath);
    if (dirID == 0) return fnfErr;
    if (foundVRefNum) *foundVRefNum = kVolumeRefNum;
    if (foundDirID) *foundDirID = dirID;
    return noErr;
}

namespace platform {

namespace {

// The home and the folders below it that may be links (the base folders of
// the user's places and the folders above them: a documents folder kept on
// another disk), as the environment gives them now. The program's own
// folders are its own from their base down.
struct FoldersThatMayBeLinks {
    std::string key;  // the environment they were made from
    std::string home;
    std::set<std::string> free;
};
const FoldersThatMayBeLinks& FoldersThatMayBeLinksNow() {
    static FoldersThatMayBeLinks made;
    std::string key;
    for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
        const char* v = std::getenv(name);
        key += v ? v : "";
        key.push_back('\0');
    }
    if (key == made.key) return made;
    made = FoldersThatMayBeLinks{key, {}, {}};
    const char* homeVar = std::getenv("HOME");
    if (!homeVar || !*homeVar || !fs::path(homeVar).is_absolute()) return made;
    const fs::path home = fs::path(homeVar).lexically_normal();
    made.home = home.string();
    while (made.home.size() > 1 && made.home.back() == '/') made.home.pop_back();
    for (const FolderPlace& p : kPlaces) {
        if (p.ownFolder) continue;
        for (fs::path b = BaseOf(p, home).lexically_normal(); b.string().size() > made.home.size(); b = b.parent_path())
            made.free.insert(b.string());
    }
    return made;
}

}  // namespace

std::string LinkAboveWritesIn(const std::string& dirPath) {
    const FoldersThatMayBeLinks& f = FoldersThatMayBeLinksNow();
    if (f.home.empty() || dirPath.size() <= f.home.size() + 1 || dirPath.compare(0, f.home.size(), f.home) != 0 ||
        dirPath[f.home.size()] != '/')
        return {};
    for (std::size_t end = dirPath.find('/', f.home.size() + 1);; end = dirPath.find('/', end + 1)) {
        const std::string at = dirPath.substr(0, end);
        if (!at.empty() && at.back() != '/' && f.free.count(at) == 0) {
            struct stat st;
            if (platform::sys::LStat(at.c_str(), &st) != 0) break;
            if (S_ISLNK(st.st_mode)) {
                NameLink(at, "written");
                return at;
            }
        }
        if (end == std::string::npos) break;
    }
    return {};
}

}  // namespace platform

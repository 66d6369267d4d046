// The special folders, mapped to places under the user's home folder. $HOME
// is read at every call; an XDG base variable is used only when it names a
// folder inside the home folder, so the folders never leave the volume.
// Folders made here are the owner's alone (0700).
#include "platform/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Durable.h"
#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

// Where a folder type lives: an XDG variable (or none) standing for a base
// below home, the base's default relative to home, and the part below the base.
struct FolderPlace {
    OSType type;
    const char* xdgVariable;
    const char* defaultBase;
    const char* below;
};

constexpr FolderPlace kPlaces[] = {
    {kDocumentsFolderType, "XDG_DOCUMENTS_DIR", "Documents", ""},
    {kDesktopFolderType, "XDG_DESKTOP_DIR", "Desktop", ""},
    {kPreferencesFolderType, "XDG_CONFIG_HOME", ".config", ""},
    {kTrashFolderType, "XDG_DATA_HOME", ".local/share", "Trash/files"},
    {kChewableItemsFolderType, "XDG_CACHE_HOME", ".cache", "cleanup-at-startup"},
    {kTemporaryFolderType, "XDG_CACHE_HOME", ".cache", "tmp"},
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

    fs::path folder = BaseOf(*place, home);
    if (*place->below) folder /= place->below;
    folder = folder.lexically_normal();
    std::string linuxPath = folder.string();
    while (linuxPath.size() > 1 && linuxPath.back() == '/') linuxPath.pop_back();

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

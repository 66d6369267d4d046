// The special folders of the platform, mapped under the user's home folder.
#pragma once

#include <string>

#include "MacTypes.h"

constexpr SmallInt kUserDomain = -32763;
constexpr SmallInt kLocalDomain = -32765;
constexpr bool kCreateFolder = true;
constexpr bool kDontCreateFolder = false;

enum : OSType {
    kDocumentsFolderType = FourCC("docs"),
    kPreferencesFolderType = FourCC("pref"),
    kDesktopFolderType = FourCC("desk"),
    kTrashFolderType = FourCC("trsh"),
    kChewableItemsFolderType = FourCC("flnt"),  // Cleanup At Startup
    kTemporaryFolderType = FourCC("temp"),
    kApplicationSupportFolderType = FourCC("asup"),
    kLogsFolderType = FourCC("logs"),
    kSystemFolderType = FourCC("macs"),
    kExtensionFolderType = FourCC("extn"),
    kControlPanelFolderType = FourCC("ctrl"),
};

// The folder of that type, under $HOME (read at each call): Documents and
// Desktop by name, Preferences .config, Trash .local/share/Trash/files,
// Cleanup At Startup .cache/cleanup-at-startup, Temporary .cache/tmp,
// Application Support .local/share, Logs .local/state/log, System, Extensions
// and Control Panels .local/share/system/…; an XDG variable moves its base
// only when it names a folder inside $HOME. Every domain or volume number
// means the one volume; *foundVRefNum is kVolumeRefNum. With createFolder
// it is made (with its parents, each 0700) when missing, otherwise a missing
// folder gives fnfErr.
OSErr FindFolder(SmallInt vRefNum, OSType folderType, bool createFolder, SmallInt* foundVRefNum,
                 LongInt* foundDirID);

namespace platform {
// The first folder from below $HOME down to dirPath (itself included) that
// is a symbolic link, named on the standard error once a run; empty when
// there is none or dirPath is not under $HOME. The base folders of the
// user's places (Documents, Desktop, …) may be links; those of the
// program's own (under ~/.cache and ~/.config) may not. Nothing is written
// into a folder reached through a link: what is written there would land
// wherever the link leads.
std::string LinkAboveWritesIn(const std::string& dirPath);
}  // namespace platform

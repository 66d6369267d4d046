// Changing the names in a folder (part of the Durable module): making,
// renaming, linking and removing an entry. Every change of a name the layer
// makes goes through a folder's descriptor, opened once without following a
// link at the folder's own name, and acts on a bare name in it: a folder
// swapped for a link once the change has begun changes nothing where the
// link leads, the change stays in the folder it began in.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform::durable {

// The folder at dirPath opened to change its names: as a folder, read only,
// never through a symbolic link at its own name (ELOOP), unless the link is
// one that may stand for a folder of the user's (the home, a documents
// folder kept on another disk: LinkAboveWritesIn, Folders.h). The
// descriptor, or -1 with errno set.
int OpenFolderToChange(const std::string& dirPath);

// The folder of an entry's path and its bare name ("." for a bare name).
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);

// Each acts on a bare name in the folder dirFd; false with errno set.
bool RemoveAt(int dirFd, const std::string& name);        // a file or a link
bool RemoveFolderAt(int dirFd, const std::string& name);  // an empty folder
bool MakeFolderAt(int dirFd, const std::string& name);    // 0700 whatever the umask
bool LinkAt(int dirFd, const std::string& from, const std::string& to);  // a second name, never replacing one
// Removes the entry name of the folder dirFd and, for a folder, everything
// in it, each through its own folder (links are removed, never followed).
bool RemoveTreeAt(int dirFd, const std::string& name);
// Makes a scratch folder "<prefix>XXXXXX" in the folder dirFd (0700); its
// name, or "" with errno set.
std::string MakeScratchFolderAt(int dirFd, const std::string& prefix);
// Makes a scratch file "._._<name>-XXXXXX" in the folder dirFd (made new,
// read and write, 0600); the descriptor and its name, or -1 with errno set.
int MakeScratchAt(int dirFd, const std::string& name, std::string& scratchName);
// OpenToWrite (DurableOpen.h) for the entry name of the folder dirFd.
int OpenToWriteAt(int dirFd, const std::string& name, int flags);

// The same for a whole path: the entry's folder opened as above, the change
// made there. RemoveName and RemoveFolderName take a name that is not there
// for done (ENOENT is no failure).
bool RemoveName(const std::string& path);
bool RemoveFolderName(const std::string& path);
// from and to may lie in different folders; each folder is opened as above.
bool RenameName(const std::string& from, const std::string& to);

// Tests see each named step of a change of names (the folder opened, the
// change not yet made) with its folder's path, and may swap the folder for
// a link there: "journal start", "journal clean-up", "journal undo",
// "document rename", "archive rename", "file rename", "file removal",
// "folder removal", "file making", "folder making". An empty function stops
// it.
void SetNameStepHookForTesting(std::function<void(std::string_view step, const std::string& dirPath)> hook);
void AtNameStep(std::string_view step, const std::string& dirPath);

}  // namespace platform::durable

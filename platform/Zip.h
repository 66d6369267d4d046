// Zip archives: packing a folder of the volume into an archive, and unpacking
// an archive safely into a folder.
//
// A file's resource fork and Finder information live in its AppleDouble
// companion "._name" beside it (Files.h). An archive keeps them the way the
// original platform's archives do: the companion is an ordinary member beside
// its file ("Folder/._File" next to "Folder/File"). Unpacking writes such a
// member back as the companion of its file, so both forks come back. Archives
// that keep companions under a "__MACOSX/" tree ("__MACOSX/Folder/._File")
// are unpacked the same way; every other member of that tree is skipped.
//
// Unpacking is safe against hostile archives: before anything is written,
// every member name is checked, and the whole archive is refused (bdNamErr)
// when one of them could leave the target folder or is no plain name: an
// absolute name, a "." or ".." part, an empty part, a backslash or a control
// character, a part longer than 255 bytes, a symbolic link or other special
// file, a file given twice, or a name that is both a file and a folder. Members are written into a new scratch folder inside the
// target folder; only when every member is written whole are the top-level
// entries moved into the target folder. An entry the target folder already
// holds is never replaced (dupFNErr, nothing moved). On any failure the
// scratch folder is removed and the target folder is as it was. What is
// unpacked is the owner's alone (files 0600, folders 0700): company data
// holds pay, bank accounts and Social Security numbers.
#pragma once

#include <string>
#include <vector>

#include "MacTypes.h"

namespace platform::zip {

// The most bytes an archive may unpack to (all members together).
constexpr long long kMaxUnpackedBytes = 1LL << 31;

// Packs the folder at folderPath (a Linux path) into a new archive at
// archivePath: the folder itself and everything below it, in name order,
// each member named from the folder's own name on ("Starting Data/Defaults ƒ/
// Pay Defaults"), companions included. Symbolic links are not followed and
// not packed, and neither are scratch files of writes that never finished
// (Durable.h). The archive is written beside archivePath (owner-only),
// flushed, and takes its place only when complete. fnfErr when the folder is
// missing; ioErr when the archive cannot be written. error, when given,
// receives a description.
OSErr PackFolder(const std::string& folderPath, const std::string& archivePath, std::string* error = nullptr);

// Unpacks the archive at archivePath into the folder destDir (both Linux
// paths), as described above. topLevel, when given, receives the names of the
// entries moved into destDir (companions of top-level files included).
// fnfErr: no archive, or no folder destDir; ioErr: the archive is damaged or a
// member cannot be written (or unpacks to more than kMaxUnpackedBytes);
// bdNamErr: an unsafe member; dupFNErr: a top-level entry exists already.
OSErr Unpack(const std::string& archivePath, const std::string& destDir,
             std::vector<std::string>* topLevel = nullptr, std::string* error = nullptr);

// The member names of an archive as stored, in the archive's order.
OSErr ListMembers(const std::string& archivePath, std::vector<std::string>& names);

// Copies a file given by Linux path (an archive delivered with the program,
// which need not lie in the volume) into the file name of folder dirID of the
// volume, replacing a file of that name: the copy is written beside it under a
// scratch name (owner-only), flushed and renamed into place only when
// complete, and the folder is flushed (Durable.h). The copy has no
// resource fork. fnfErr when the source is missing, dirNFErr when the folder
// is; bdNamErr for
// a name that is no plain file name; ioErr or dskFulErr when the copy fails
// (the old file then stays as it was).
OSErr CopyFileIntoVolume(const std::string& sourcePath, LongInt dirID, const Str255& name);

}  // namespace platform::zip

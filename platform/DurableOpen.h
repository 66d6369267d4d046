// Opening a file for writing (part of the Durable module): every file the
// layer writes in place, appends to or makes is opened here.
#pragma once

#include <functional>
#include <string>

namespace platform::durable {

// Opens a file for writing, the one way the layer does: flags are O_WRONLY
// or O_RDWR with any of O_CREAT, O_EXCL, O_APPEND and O_TRUNC. Never through
// a symbolic link in its last part (ELOOP): a file made here is made new
// (O_EXCL), and an existing one is opened without following a link. A
// regular file only (EISDIR otherwise), and the owner's alone: 0600, made so
// whatever the umask or a mode it was given since. The descriptor (blocking
// reads and writes), or -1 with errno set.
int OpenToWrite(const std::string& path, int flags);

// Puts an existing file back in place, as an undo does: opened as
// OpenToWrite opens it (a link at its name is refused, never written
// through), f applied to the descriptor, flushed, closed. False with errno
// set (ENOENT: the file is gone).
bool ChangeInPlace(const std::string& path, const std::function<bool(int fd)>& f);

}  // namespace platform::durable

/*
 * Words and shows the closing note of a command that writes a file. TellFileWritten chooses
 * between the two notes, taking the place from WrittenWhere and the cause from WriteCauseTail,
 * which falls back on WriteErrorTail. DiskWasFull decides for all the texts whether a full disk
 * was met.
 */
#include "ui/WrittenTold.h"

#include "platform/Platform.h"
#include "ui/Utilities.h"

namespace utilities {

DialogItemIndex TellWritten(const std::string& what, const std::string& where) {
    return MessageAlertWhole(MessageIcon::Note, what + " was written: " + where + ".");
}

DialogItemIndex TellNotWritten(const std::string& what, const std::string& why) {
    return MessageAlertWhole(MessageIcon::Note, "No " + what + " was written: " + why + ".");
}

std::string WrittenWhere(const FSSpec& file) {
    return "\"" + Str255(file.name).utf8() + "\" in the folder \"" + platform::PathOfDirID(file.parID) + "\"";
}

bool TellFileWritten(const std::string& what, const FSSpec& file, OSErr err, long fullBefore) {
    const bool written = err == noErr;
    if (written)
        TellWritten("The " + what, WrittenWhere(file));
    else
        TellNotWritten(what, WrittenWhere(file) + " could not be written" + WriteCauseTail(err, fullBefore));
    return written;
}

bool DiskWasFull(OSErr err, long fullBefore) {
    return err == dskFulErr || (fullBefore >= 0 && platform::FullDiskFailures() != fullBefore);
}

std::string ErrorText(OSErr err, std::string_view rest, long fullBefore) {
    const bool full = DiskWasFull(err, fullBefore);
    // A full disk met while err is noErr is reported as dskFulErr, so the text does not read
    // "Error #0 (the disk is full)".
    return "Error #" + std::to_string(full && err == noErr ? OSErr(dskFulErr) : err) +
           (full ? " (" + std::string(kDiskFullWords) + ")" : std::string()) + std::string(rest);
}

std::string WriteErrorTail(OSErr err, long fullBefore) {
    const bool full = DiskWasFull(err, fullBefore);
    return (full ? ": " + std::string(kDiskFullWords) : std::string()) + " (error " +
           std::to_string(full && err == noErr ? OSErr(dskFulErr) : err) + ")";
}

std::string WriteCauseTail(OSErr err, long fullBefore) {
    // A full disk takes precedence: a permission error is named as such only when no full disk was
    // met.
    if (!DiskWasFull(err, fullBefore) &&
        (err == permErr || err == wrPermErr || err == fLckdErr || err == wPrErr))
        return ": writing there is not permitted (error " + std::to_string(err) + ")";
    return WriteErrorTail(err, fullBefore);
}

}  // namespace utilities

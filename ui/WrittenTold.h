// How a command that writes a file tells the person how it ended, in one
// form for every such command.
#pragma once

#include <string>
#include <string_view>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"

namespace utilities {
// A note "<What> was written: <where>." (what starts the sentence, e.g.
// "The backup"; where says the file and its folder).
DialogItemIndex TellWritten(const std::string& what, const std::string& where);
// A note "No <what> was written: <why>." (e.g. "backup").
// A command the person cancels writes nothing and is told nothing.
DialogItemIndex TellNotWritten(const std::string& what, const std::string& why);
// The where of a file written: its name and its folder's path, quoted.
std::string WrittenWhere(const FSSpec& file);
// How a command that writes one file (a settings dialog's OK, a document
// saved) ended, in one form for them all: "The <what> was written: <where>."
// when err is noErr, else "No <what> was written: <where> could not be
// written<cause>." with the cause named (WriteCauseTail). True when it was
// written.
bool TellFileWritten(const std::string& what, const FSSpec& file, OSErr err, long fullBefore = -1);

// A write that failed on a full disk is told as such in every message, in
// these words, so that the person knows to free room and try again.
inline constexpr std::string_view kDiskFullWords = "the disk is full";
// Whether a failed write met a full disk: its error is the full disk's, or
// (fullBefore >= 0) a disk step made since platform::FullDiskFailures() was
// fullBefore met one, whoever made it.
bool DiskWasFull(OSErr err, long fullBefore = -1);
// "Error #<err>", with " (the disk is full)" when it was, then rest: the lead
// of a message about a file that could not be written.
std::string ErrorText(OSErr err, std::string_view rest, long fullBefore = -1);
// The cause of a failed write at the end of a sentence: ": the disk is full
// (error -34)" when it was one, else " (error <err>)".
std::string WriteErrorTail(OSErr err, long fullBefore = -1);
// As WriteErrorTail, and a folder or file the program may not write named
// as such: ": writing there is not permitted (error -54)".
std::string WriteCauseTail(OSErr err, long fullBefore = -1);
}  // namespace utilities

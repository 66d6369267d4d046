// How a command that writes a file tells the person how it ended, in one
// form for every such command.
#pragma once

#include <string>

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
}  // namespace utilities

#include "ui/WrittenTold.h"

#include "ui/Utilities.h"

namespace utilities {

DialogItemIndex TellWritten(const std::string& what, const std::string& where) {
    return NoteMessage(Str255(what + " was written: " + where + "."));
}

DialogItemIndex TellNotWritten(const std::string& what, const std::string& why) {
    return NoteMessage(Str255("No " + what + " was written: " + why + "."));
}

std::string WrittenWhere(const FSSpec& file) {
    return "\"" + Str255(file.name).utf8() + "\" in the folder \"" + platform::PathOfDirID(file.parID) + "\"";
}

}  // namespace utilities

// Texts that come from the user (employee and item names, memos) put into
// report output whose layout they must not change.
#pragma once

#include <string>
#include <string_view>

namespace reportutils {
// The MacRoman text as HTML character data (UTF-8): "&", "<", ">", '"' and
// "'" become entities, so the text can open no tag and close no attribute;
// a carriage return, a line feed or a tab becomes a blank and every other
// control byte is left out, so the text makes no line of its own.
std::string HTMLText(std::string_view macRoman);
}  // namespace reportutils

// Alert texts built from lists of names: the whole sense within what an
// alert's text holds.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace utilities {

// The characters an alert's text holds.
inline constexpr std::size_t kAlertTextRoom = 255;

// A message that names the items of a list and keeps its whole sense within
// room characters: before, then as many of names (in their order, joined by
// separator) as fit, the others counted (" and 3 more"), then after, which is
// always whole (the instruction, the question). With no room for even one
// name the count alone stands for them. Characters are counted as bytes of
// the UTF-8 text, never fewer than the alert shows. unlisted more names
// that names leaves out (a list kept short) count with the others.
std::string NamesWithin(const std::string& before, const std::vector<std::string>& names, const std::string& after,
                        std::size_t room = kAlertTextRoom, const std::string& separator = "; ",
                        std::size_t unlisted = 0);

}  // namespace utilities

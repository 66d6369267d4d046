// Counts as the program's messages write them.
#pragma once

#include <cstdint>
#include <string>

namespace utilities {
// A whole count with its thousands grouped: 1,048,576.
std::string GroupedCount(int64_t n);
}  // namespace utilities

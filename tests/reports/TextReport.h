// Reading a tab-separated text report back in tests: its lines, their
// fields, amounts in cents and the line that starts with a given field.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/MacTypes.h"

namespace textreport {

using Lines = std::vector<std::vector<std::string>>;

// A text report: its lines (carriage returns) split into fields (tabs).
inline Lines ReadReport(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    Lines lines;
    std::string field;
    std::vector<std::string> line;
    for (char c : bytes) {
        if (c == '\t' || c == '\r') {
            line.push_back(field);
            field.clear();
            if (c == '\r') {
                lines.push_back(line);
                line.clear();
            }
        } else {
            field += c;
        }
    }
    return lines;
}

// "1,234.56" or "-12.00" in cents.
inline LongInt Cents(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',' && c != '.') digits += c;
    return digits.empty() ? 0 : LongInt(std::stol(digits));
}

inline const std::vector<std::string>* LineStarting(const Lines& lines, const std::string& first) {
    for (const auto& l : lines)
        if (!l.empty() && l[0] == first) return &l;
    return nullptr;
}

}  // namespace textreport

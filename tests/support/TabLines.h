// The lines of a tab-separated text report (lines ended by carriage
// returns), each split into its fields; a line ended by a tab has an empty
// last field.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::vector<std::string>> TabLines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line, '\r')) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream f(line);
        while (std::getline(f, field, '\t')) fields.push_back(field);
        if (!line.empty() && line.back() == '\t') fields.push_back("");
        lines.push_back(fields);
    }
    return lines;
}

}  // namespace testsupport

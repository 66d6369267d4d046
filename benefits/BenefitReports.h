// What the benefit reports share: the lines of a report drawn on pages or
// written as tab-separated text lines with one field per column, the
// employees a report covers, and the run of a report to its destination.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "platform/QuickDraw.h"

namespace benefitreports {

inline LongInt Held(int64_t v) { return LongInt(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

// A cell of a report line: its column, its text, and whether it is drawn
// right-aligned at the column's edge.
struct LineCell {
    int column;
    Str255 text;
    bool right = false;
};

// The lines of a report, drawn on pages or written as text lines that each
// have one field per column (or, with padColumns off, fields up to the
// line's last cell, so that no text line ends in empty fields).
class Output {
public:
    Output(bool text, SmallInt fileRef, std::vector<SmallInt> edges, void (*header)(Output&))
        : text_(text), fileRef_(fileRef), edges_(std::move(edges)), header_(header) {}
    SmallInt y = 10;
    SmallInt lineHeight = 0;
    SmallInt pageEnd = 0;
    bool text() const { return text_; }

    void line(const std::vector<LineCell>& cells, Style face = normal, bool centred = false);
    void down(int lines) { y = SmallInt(y + lines * lineHeight); }
    void newPage();
    void startPage();
    void checkPage() {
        if (!text_ && y > pageEnd) newPage();
    }
    Str255 employee;
    bool padColumns = true;

private:
    bool text_;
    SmallInt fileRef_;
    std::vector<SmallInt> edges_;
    void (*header_)(Output&);
};

// The employees a report covers: one employee file, or those of a list file
// that pass the report criteria.
std::vector<Str255> Employees(const FSSpec& spec);
// The employee's name from his master record.
Str255 EmployeeName(const Str255& file);
// Runs a report to its destination (a text file is asked for first): body
// puts out its lines, the pages are delivered and let go.
void RunReport(uint8_t where, const char* title, std::vector<SmallInt> (*edges)(), void (*header)(Output&),
               const std::function<void(Output&)>& body);

}  // namespace benefitreports

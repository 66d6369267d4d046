// The human-resources forms of the forms program, listed from its index file
// "HRForms.txt": lines of tab-separated fields ending with CR, LF or byte 3;
// field 1 the form's identifier, 2 the name shown, 4 the title ("HR:" first
// for a human-resources form), 7 the form number. Fields hold at most 50
// characters, and the tenth takes any further ones.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Lists.h"
#include "platform/MacTypes.h"
#include "reports/framework/P7Reports.h"

inline constexpr const char* kHRFormsFileName = "HRForms.txt";

namespace hrforms {

// Gathers the fields of one line, byte by byte.
class LineReader {
public:
    LineReader() { clear(); }
    void clear();
    // Takes one byte; true when it ended the line.
    bool take(uint8_t byte);
    // The end of the file: the line gathered so far ends there; false when nothing was gathered.
    bool finish();
    const BuildingBlock& block() const { return block_; }

private:
    void closeField();
    BuildingBlock block_;
    std::string gathered_;
    int field_ = 0;
    bool any_ = false;
};

// One human-resources form of the index.
struct Form {
    Str255 shown, number, id;
};
// The human-resources forms of an index file's text, in its order.
std::vector<Form> ReadForms(std::string_view text);

}  // namespace hrforms

// Reads one line of an index file into the block: 0 when a line was read
// (also a last line without a line end), else the read error (eofErr at the end).
SmallInt HUMANRESOURCES_READBUILDINGBLOCK(SmallInt refNum, BuildingBlock& block);
// Fills the list (four columns: name shown, "4444", form number, identifier)
// from "HRForms.txt" of the forms program's support folder; left empty when
// the file is missing or unreadable.
void BuildHRFormsList(ListHandle list);
// Hands the form with the data named to the forms program (the HR history
// view when masterList).
void LaunchHRZavurozar(const Str255& formName, const Str255& dataName, bool masterList);
// Hands the form with the employee selected in the main window's list to the
// forms program; without a selected employee a note asks for one.
void LaunchHRFormForSelectedEmployee(const Str255& formName);

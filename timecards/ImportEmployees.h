// Imports into the pay run and the company: the hours file chosen for the
// pay run (its name shows in the File menu) and the job-cost hours file of
// the accounting program ('K7Tx'), read into the loaded employee's incomes.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"

// The name of the hours-import file chosen for the pay run; empty when none
// is chosen. The File menu shows it after "Importing from ".
extern Str255 IMPORTEMPLOYEES_IMPORTHOURSFROM;

// One row of an imported text file: up to ten fields (a further field
// replaces the tenth), each cut to 50 characters, MacRoman.
using BBlockArray = std::array<Str255, 11>;  // index 0 unused

// Reads the job-cost hours file chosen for the pay run into the loaded
// employee's income items: each row of this employee sets the rate (when
// not 0) and adds its quantity and extra quantities to the matching item.
// Rows of this employee with no matching item, rows whose numbers cannot be
// read and a file that cannot be read are told by line number; they change nothing.
void IMPORTEMPLOYEES_IMPORTJCHOURSTEXT();
// Drops the text up to and including the first "=", and every further "=".
void IMPORTEMPLOYEES_STRIPUPTOEQUALS(Str255& text);

namespace importemployees {
// The rows of an imported text: CR, LF and CR LF end a row, a last row
// without an end counts; TAB and ETX end a field. UTF-8 text (with or
// without a byte-order mark) is taken as UTF-8, any other as MacRoman.
struct Row {
    BBlockArray fields;
    int fieldCount = 0;
    long lineNumber = 0;  // from 1
};
std::vector<Row> ParseRows(std::string_view bytes);
// The text as MacRoman: UTF-8 (a byte-order mark dropped) converted, any
// other text taken as it is.
std::string AsMacRoman(std::string_view bytes);
// A decimal number of an imported field (blank is 0); false when it is none.
bool ReadNumber(const Str255& text, double& value);
}  // namespace importemployees

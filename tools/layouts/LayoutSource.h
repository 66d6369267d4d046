// The text form of a layout file, in which the program's own check forms are
// written (resources/checkforms/*.form). The starting data's builder reads
// each source and writes it as a layout file (layout/LayoutWriter.h).
//
// One statement per line; "#" starts a comment; texts are in double quotes
// (\" and \\ inside), UTF-8, stored as MacRoman. Coordinates are points from
// the top left corner of the page, vertical first, as the file stores them.
//
//   name "Voucher Check"                 the file name (required)
//   type PrLo | PyRP                     the file type (default PrLo)
//   page height 1100 width 850 [flags N] [total-after N]
//                                        page size in hundredths of an inch
//   default-font "Helvetica" 10 [STYLE…] the editor's font for new fields
//
// Fields, in drawing order:
//   variable CLASS NUMBER [kind K] at TOP LEFT [OPTIONS]
//                                        a variable (kind 1 unless given)
//   text "PAY TO THE ORDER OF" at TOP LEFT [OPTIONS]
//                                        fixed text (kind 198)
//   line | box | oval from TOP LEFT to BOTTOM RIGHT [pen N] [band B]
//                                        shapes (kinds 202, 200, 201)
//   field KIND at TOP LEFT [class C] [number N] [OPTIONS]
//                                        any other field, as stored
// OPTIONS:
//   font "Helvetica" 10 [plain bold italic underline outline shadow condense extend]
//   sample "TEXT"   the sample text (20 characters): what a test print shows;
//                   its width fixes the right edge of a right-aligned number
//   answer "TEXT"   the answer text (50 characters)
//   value "TEXT"    the value text (50 characters); a fixed text's own text
//   band N          0 body, 1 header, 2 footer
//   options N       the option bits
// A field without a font takes the default font.
#pragma once

#include <string>
#include <vector>

#include "layout/LayoutWriter.h"

namespace layoutsource {

struct Form {
    Str255 name;
    OSType fileType = kFormLayoutType;
    LayoutDocument doc;
};

// Parses the text of one source. Faults are added to errors as
// "LINE: message" and the result is false; every line is checked.
bool Parse(const std::string& text, Form& form, std::vector<std::string>& errors);
// Reads and parses a source file; faults are "PATH:LINE: error: message".
bool ParseFile(const std::string& path, Form& form, std::vector<std::string>& errors);

}  // namespace layoutsource

// Company requests of the accounting program: it hands over a chart of
// accounts as a file named "COA" and the company's federal EIN, left in the
// hand-off folder (Cleanup At Startup) and opened in this program. Only such
// a file is taken; the company it names is made the open one first.
#pragma once

#include <string>
#include <string_view>

#include "platform/Files.h"
#include "platform/MacTypes.h"

namespace links {

// The digits of an EIN as text ("12-3456789" gives "123456789").
std::string EINDigits(std::string_view ein);
// The EIN of a hand-off file's name: "COA" (any case) followed by exactly
// nine digits and nothing else; false (digits empty) for any other name.
bool HandOffEIN(const Str255& fileName, std::string& digits);
// The file lies in the hand-off folder (the folder is not created).
bool IsInHandOffFolder(const FSSpec& file);

}  // namespace links

// True when file is a chart hand-off and the company of its EIN is now the
// open one (switched to on the Company tab when another one was open). A
// file that is no hand-off gives false without a word; a hand-off name
// outside the hand-off folder, an EIN no company has and a switch that was
// refused give false with a note that says why. Nothing is deleted here.
bool QUICKBOOKSLINK_QBCHECKCOMPANY(const FSSpec& file);

// ein holds the digits of a federal EIN. True when a company file ('PayC' in
// the company folder) has that EIN (compared by its digits); ein is then the
// company file's name. A company file without its identity is passed over.
bool FindCompanyFromEIN(Str255& ein);

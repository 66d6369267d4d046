// The identity fields that several windows take (the Company and Employees
// tabs, the new-company wizard's pages, the W-2 form and the W-3): one check
// of each kind, and the message that names what was typed. What passes is
// stored as typed; each may be left empty.
#pragma once

#include "platform/MacTypes.h"

namespace utilities {
enum class IdentityField {
    ZipCode,               // digits, hyphens and blanks holding five or nine digits
    ZipExtension,          // the four digits typed in a field of their own
    EmployerID,            // digits, hyphens and blanks holding nine digits
    SocialSecurityNumber,  // nine digits, typed as 123456789 or 123-45-6789
    State,                 // two letters
    ControlNumber,         // up to eight digits
};
bool IdentityFieldAcceptable(IdentityField kind, const Str255& text);
// The message naming what was typed and what the field takes.
Str255 IdentityRefusedText(IdentityField kind, const Str255& typed);
// A ZIP code typed as two fields: the code alone, or five digits and the four
// of the extension. refused is set to the field at fault (ZipCode or
// ZipExtension) when false.
bool ZipCodePairAcceptable(const Str255& zip, const Str255& extension, IdentityField& refused);
}  // namespace utilities

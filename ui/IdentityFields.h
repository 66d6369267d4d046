// The identity fields that several windows take (the Company and Employees
// tabs, the new-company wizard's pages, the W-2 form and the W-3): one check
// of each kind, and the message that names what was typed. What passes is
// stored as typed; each may be left empty.
#pragma once

#include <string>
#include <string_view>

#include "platform/MacTypes.h"

namespace utilities {
enum class IdentityField {
    ZipCode,               // digits, hyphens and blanks holding five or nine digits
    ZipExtension,          // the four digits typed in a field of their own
    EmployerID,            // digits, hyphens and blanks: nine, an assigned prefix first (nine zeros: none)
    SocialSecurityNumber,  // nine digits, typed as 123456789 or 123-45-6789
    State,                 // the postal code of a state, DC or a territory, in capitals
    ControlNumber,         // up to eight digits
    Box12Code,             // a code of the W-2 instructions for box 12, in capitals
    EmailAddress,          // name@domain.tld, without blanks
};
bool IdentityFieldAcceptable(IdentityField kind, const Str255& text);
// The message naming what was typed and what the field takes.
Str255 IdentityRefusedText(IdentityField kind, const Str255& typed);
// Whether a code (a state, a box 12 code) is refused only for its small
// letters: in capitals the field would take it. Codes are taken in capitals
// or refused, never changed.
bool CodeTypedInSmallLetters(IdentityField kind, const Str255& typed);
// For nine digits whose prefix the IRS never assigns: the words that name
// the prefix and ask for the ID as given ("begins with 07, a prefix ...",
// without a full stop); empty for any other text.
std::string EmployerIDPrefixRefused(const Str255& typed);
// A ZIP code typed as two fields: the code alone, or five digits and the four
// of the extension. refused is set to the field at fault (ZipCode or
// ZipExtension) when false.
bool ZipCodePairAcceptable(const Str255& zip, const Str255& extension, IdentityField& refused);
// The lists the filing files are checked against, shared by every field that
// takes such a value: whether the first two digits of nine are a prefix the
// IRS assigns to employer IDs, and whether a code (any case) is the postal
// code of a state, the District of Columbia or a territory.
bool EmployerIDPrefixAssigned(std::string_view nineDigits);
bool KnownStateCode(std::string_view code);
// Whether a code is one the W-2 instructions give for box 12 (capitals).
bool KnownBox12Code(std::string_view code);
// For the nine digits of a social security number, the words that say why it
// was never issued and the filings refuse it ("has an area number (666)
// that is never issued", "has the group number 00", "has the serial number
// 0000"); empty for a number that can be filed, and for nine zeros (the
// number of an employee who has applied for one, which the filings take).
std::string SocialSecurityNumberNeverIssued(std::string_view nineDigits);
// What is wrong with a social security number as a field takes it ("is not
// nine digits", or the words above), for the messages that name it; empty
// when the field takes it.
std::string SocialSecurityNumberProblem(const Str255& typed);
}  // namespace utilities

/*
 * Checks what is typed into identity fields and words the refusals. IdentityFieldAcceptable sends
 * a kind to its form test and, for employer IDs, social security numbers, states and box 12 codes,
 * on to a list or rule of numbers and codes. IdentityRefusedText is meant for text that check has
 * refused; it runs the narrower tests again to pick the most exact wording. Nothing here keeps
 * state or changes the typed text: helpers that need bare digits or capitals work on copies. The
 * list functions expect bare values, so hyphens are stripped before they are called.
 */
#include "ui/IdentityFields.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

// Only digits, blanks and hyphens, with one of the counts of digits given.
bool DigitsWithDashes(const Str255& text, std::initializer_list<std::size_t> counts) {
    // Digits are only counted, so where the hyphens and blanks stand does not matter: "12345-6789"
    // and "123456789" both give nine. A count of 0 in the list lets an empty field through.
    std::size_t digits = 0;
    for (char ch : text.bytes()) {
        if (ch >= '0' && ch <= '9')
            ++digits;
        else if (ch != '-' && ch != ' ')
            return false;
    }
    return std::find(counts.begin(), counts.end(), digits) != counts.end();
}

bool AllDigits(std::string_view s) {
    // True for an empty string as well, so callers settle the length first or know there is
    // something to test.
    return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

bool IsLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

bool OnlyBlanks(const Str255& text) { return text.bytes().find_first_not_of(" \t") == std::string_view::npos; }

std::string DigitsOf(std::string_view s) {
    std::string d;
    for (char ch : s)
        if (ch >= '0' && ch <= '9') d += ch;
    return d;
}

// Nine digits, typed as 123456789 or 123-45-6789.
bool SocialSecurityNumberForm(std::string_view s) {
    // With eleven characters the hyphens must be at positions 3 and 6, leaving groups of 3, 2 and
    // 4 digits. Blanks or hyphens elsewhere fail, unlike in the ZIP code and employer ID tests.
    if (s.size() == 9) return AllDigits(s);
    return s.size() == 11 && s[3] == '-' && s[6] == '-' && AllDigits(s.substr(0, 3)) && AllDigits(s.substr(4, 2)) &&
           AllDigits(s.substr(7, 4));
}

bool UpperCaseCode(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; });
}

// Nine digits whose prefix is assigned; or none given: empty, or the
// placeholder of nine zeros (the sample company's), which the filing files
// refuse as they refuse an empty one.
bool EmployerIDAcceptable(const Str255& text) {
    if (!DigitsWithDashes(text, {0, 9})) return false;
    const std::string d = DigitsOf(text.bytes());
    // The nine zeros have to be let through by name, because EmployerIDPrefixAssigned answers
    // false for them.
    return d.empty() || d == "000000000" || utilities::EmployerIDPrefixAssigned(d);
}

// One "@" between a name and a domain of at least two parts, no blanks.
bool EmailAddressAcceptable(std::string_view s) {
    if (s.empty()) return true;
    const std::size_t at = s.find('@');
    // A second "@" is searched for from at + 1; finding none there is what makes the first one the
    // only one.
    if (at == 0 || at == std::string_view::npos || s.find('@', at + 1) != std::string_view::npos) return false;
    if (s.find_first_of(" \t\r\n") != std::string_view::npos) return false;
    const std::string_view domain = s.substr(at + 1);
    const std::size_t dot = domain.rfind('.');
    return dot != std::string_view::npos && dot > 0 && dot + 1 < domain.size() && domain.find("..") == std::string_view::npos;
}

}  // namespace

// A kind without a case falls through to false, so a newly added enumerator is refused until it
// gets a case here; it needs one in IdentityRefusedText too, which otherwise returns an empty
// message.
bool utilities::IdentityFieldAcceptable(IdentityField kind, const Str255& text) {
    const std::string_view s = text.bytes();
    switch (kind) {
    case IdentityField::ZipCode: return DigitsWithDashes(text, {0, 5, 9});
    case IdentityField::ZipExtension: return OnlyBlanks(text) || (s.size() == 4 && AllDigits(s));
    case IdentityField::EmployerID: return EmployerIDAcceptable(text);
    case IdentityField::SocialSecurityNumber:
        if (s.empty()) return true;
        // The form test comes first because SocialSecurityNumberNeverIssued also returns an empty
        // string for text that is not nine digits, which would read here as acceptance.
        return SocialSecurityNumberForm(s) && SocialSecurityNumberNeverIssued(DigitsOf(s)).empty();
    // KnownStateCode takes either case, so the capitals are required separately. Blanks around a
    // code are not trimmed here, unlike for box 12: " IL" has three characters and fails.
    case IdentityField::State: return OnlyBlanks(text) || (KnownStateCode(s) && UpperCaseCode(s));
    case IdentityField::Box12Code: {
        const std::size_t from = s.find_first_not_of(' ');
        if (from == std::string_view::npos) return true;
        // Blanks at both ends are left out of the comparison: for "  DD " from is 2 and the last
        // non-blank is at 3, giving a length of 2.
        const std::string_view code = s.substr(from, s.find_last_not_of(' ') + 1 - from);
        return KnownBox12Code(code) && UpperCaseCode(code);
    }
    case IdentityField::ControlNumber: {
        const std::size_t from = s.find_first_not_of(' ');
        if (from == std::string_view::npos) return true;
        const std::string_view digits = s.substr(from, s.find_last_not_of(' ') + 1 - from);
        // Blanks inside remain after the trimming, so "12 34" is refused, as is a ninth digit.
        return digits.size() <= 8 && AllDigits(digits);
    }
    case IdentityField::EmailAddress: return EmailAddressAcceptable(s);
    }
    return false;
}

Str255 utilities::IdentityRefusedText(IdentityField kind, const Str255& typed) {
    const std::string quoted = "\"" + typed.utf8() + "\"";
    switch (kind) {
    case IdentityField::ZipCode:
        return Str255("The ZIP code " + quoted +
                      " is not five or nine digits.  Please type a ZIP code such as 12345 or 12345-6789, or leave it "
                      "empty.");
    case IdentityField::ZipExtension:
        return Str255("The ZIP code extension " + quoted +
                      " is not four digits.  Please type the four digits after the ZIP code, such as 6789, or leave "
                      "it empty.");
    case IdentityField::EmployerID:
        // A nonempty prefix text means there were nine digits but an unassigned prefix; saying "is
        // not nine digits" would then be untrue, so this case goes first.
        if (const std::string prefix = EmployerIDPrefixRefused(typed); !prefix.empty())
            return Str255("The employer ID (EIN) " + quoted + " " + prefix + ", or leave it empty.");
        return Str255("The employer ID (EIN) " + quoted +
                      " is not nine digits.  Please type the employer ID such as 12-3456789, or leave it empty.");
    case IdentityField::SocialSecurityNumber:
        // A well-formed number such as 666-12-3456 gets the reason it is never issued; other text
        // gets the general message, which does not quote what was typed.
        if (SocialSecurityNumberForm(typed.bytes()))
            if (const std::string never = SocialSecurityNumberNeverIssued(DigitsOf(typed.bytes())); !never.empty())
                return Str255("The social security number " + quoted + " " + never +
                              ".  Please type the number on the employee's card, or leave it empty.");
        return Str255("The social security number must be nine digits, typed as 123-45-6789, or left empty.");
    case IdentityField::State:
        if (CodeTypedInSmallLetters(kind, typed))
            return Str255("The state " + quoted + " is typed in small letters.  Please type the state's code in "
                          "capitals, such as IL, as the filings take it.");
        return Str255("The state " + quoted +
                      " is not a two-letter state code.  Please type the state's code such as IL, or leave it empty.");
    case IdentityField::Box12Code:
        if (CodeTypedInSmallLetters(kind, typed))
            return Str255("The box 12 code " + quoted + " is typed in small letters.  Please type the code in "
                          "capitals, such as DD, as the filings take it.");
        return Str255("The box 12 code " + quoted +
                      " is not a code of the W-2 instructions.  Please type a code such as D, DD or W, or leave it "
                      "empty.");
    case IdentityField::ControlNumber:
        return Str255("The control number " + quoted +
                      " is not a number of up to eight digits.  Please type a number such as 100, or leave it empty.");
    case IdentityField::EmailAddress:
        return Str255("The e-mail address " + quoted +
                      " is not an address such as name@example.com.  Please type the whole address.");
    }
    return Str255();
}

bool utilities::CodeTypedInSmallLetters(IdentityField kind, const Str255& typed) {
    if (kind != IdentityField::State && kind != IdentityField::Box12Code) return false;
    // An accepted code has nothing to report. Otherwise a capitalised copy is tried: "il" becomes
    // "IL" and gives true, while "zz" becomes "ZZ", still unknown, and gives false.
    if (IdentityFieldAcceptable(kind, typed)) return false;
    std::string upper(typed.bytes());
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    return IdentityFieldAcceptable(kind, Str255::fromBytes(upper));
}

std::string utilities::EmployerIDPrefixRefused(const Str255& typed) {
    // Only a count of nine is passed on, since EmployerIDPrefixAssigned also answers false for
    // text of the wrong length and that must not be reported as a bad prefix.
    if (!DigitsWithDashes(typed, {9})) return std::string();
    const std::string d = DigitsOf(typed.bytes());
    if (d == "000000000" || utilities::EmployerIDPrefixAssigned(d)) return std::string();
    return "begins with " + d.substr(0, 2) +
           ", a prefix the IRS never assigns.  Please type the employer ID as the IRS gave it, such as 12-3456789";
}

bool utilities::ZipCodePairAcceptable(const Str255& zip, const Str255& extension, IdentityField& refused) {
    if (OnlyBlanks(extension)) {
        // refused is written before the check, so it holds a kind on success too; only the return
        // value tells whether there is a fault.
        refused = IdentityField::ZipCode;
        return IdentityFieldAcceptable(IdentityField::ZipCode, zip);
    }
    // With an extension present the code must have exactly five digits: an empty code, or
    // "12345-6789" beside a separate "6789", is refused as the ZIP code's fault.
    if (!DigitsWithDashes(zip, {5})) {
        refused = IdentityField::ZipCode;
        return false;
    }
    refused = IdentityField::ZipExtension;
    return IdentityFieldAcceptable(IdentityField::ZipExtension, extension);
}


bool utilities::EmployerIDPrefixAssigned(std::string_view d) {
    // False covers malformed text as well as unassigned prefixes, so callers that need to tell
    // them apart check for nine digits beforehand.
    if (d.size() != 9 || !AllDigits(d) || d == "000000000") return false;
    static constexpr std::string_view kUnassigned[] = {"00", "07", "08", "09", "17", "18", "19", "28", "29",
                                                       "49", "69", "70", "78", "79", "89", "96", "97"};
    return std::find(std::begin(kUnassigned), std::end(kUnassigned), d.substr(0, 2)) == std::end(kUnassigned);
}

bool utilities::KnownStateCode(std::string_view code) {
    static constexpr std::string_view kCodes[] = {
        "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS", "KY",
        "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "OH",
        "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY", "PR", "VI", "GU",
        "AS", "MP"};
    if (code.size() != 2 || !IsLetter(code[0]) || !IsLetter(code[1])) return false;
    // Clearing bit 0x20 turns an ASCII small letter into its capital ('i' 0x69 becomes 'I' 0x49)
    // and leaves capitals alone. The array has no terminating zero, hence the explicit length 2
    // below.
    const char upper[2] = {char(code[0] & ~0x20), char(code[1] & ~0x20)};
    return std::find(std::begin(kCodes), std::end(kCodes), std::string_view(upper, 2)) != std::end(kCodes);
}

bool utilities::KnownBox12Code(std::string_view code) {
    static constexpr std::string_view kCodes[] = {"A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "J",  "K",
                                                  "L",  "M",  "N",  "P",  "Q",  "R",  "S",  "T",  "V",  "W",
                                                  "Y",  "Z",  "AA", "BB", "DD", "EE", "FF", "GG", "HH", "II"};
    // The comparison is exact: "dd" or a code with blanks around it is not found, so callers trim
    // first.
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

std::string utilities::SocialSecurityNumberNeverIssued(std::string_view d) {
    // Nine zeros must leave here, before the area test below would report them for area 000.
    if (d.size() != 9 || !AllDigits(d) || d == "000000000") return std::string();
    const std::string_view area = d.substr(0, 3);
    // The first reason found is the one returned: 900-00-0000 is reported for its area, not for
    // its group or serial number. The '9' test covers areas 900 to 999.
    if (area == "000" || area == "666" || area[0] == '9')
        return "has an area number (" + std::string(area) + ") that is never issued";
    if (d.substr(3, 2) == "00") return "has the group number 00";
    if (d.substr(5, 4) == "0000") return "has the serial number 0000";
    return std::string();
}

std::string utilities::SocialSecurityNumberProblem(const Str255& typed) {
    if (IdentityFieldAcceptable(IdentityField::SocialSecurityNumber, typed)) return std::string();
    // Once the form is right, the only ground left for refusal is a never-issued number, so the
    // last line returns a nonempty reason.
    if (!SocialSecurityNumberForm(typed.bytes())) return "is not nine digits";
    return SocialSecurityNumberNeverIssued(DigitsOf(typed.bytes()));
}

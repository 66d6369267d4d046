// The W-2 electronic filing file (EFW2), written from "Payroll W2 Queue".
//
// Record positions (1-based, inclusive) as the administration publishes them
// for the current tax years. Every record is 512 characters; positions not
// listed are blanks. "T" text: left-justified, blank-filled, upper-case
// ASCII; "N" number: right-justified, zero-filled digits (money in cents).
//
// RA submitter                          RE employer
//   1-2     2  "RA"                       1-2     2  "RE"
//   3-11    9  T submitter EIN digits     3-6     4  T tax year
//   12-19   8  T user ID (BSO)            7       1  agent indicator (blank)
//   20-23   4  T software vendor code     8-16    9  T employer EIN digits
//   24-28   5  blank                      17-25   9  agent EIN (blank)
//   29      1  T resubmission 1/0         26      1  T terminating business 1/0
//   30-35   6  T resubmitted WFID         27-30   4  establishment number (blank)
//   36-37   2  T software code "99"       31-39   9  T other EIN digits
//   38-94  57  T company name             40-96  57  T employer name
//   95-116 22  T location address         97-118 22  T location address
//   117-138 22 T delivery address         119-140 22 T delivery address
//   139-160 22 T city                     141-162 22 T city
//   161-162 2  T state                    163-164 2  T state
//   163-167 5  T ZIP code                 165-169 5  T ZIP code
//   168-171 4  T ZIP extension            170-173 4  T ZIP extension
//   217-273 57 T submitter name           174     1  T kind of employer F/S/T/Y/N
//   274-295 22 T location address         219     1  T employment code
//   296-317 22 T delivery address         220     1  tax jurisdiction (blank: W-2)
//   318-339 22 T city                     221     1  T third party sick pay 1/0
//   340-341 2  T state                    222-248 27 T contact name
//   342-346 5  T ZIP code                 249-263 15 T contact telephone (digits)
//   347-350 4  T ZIP extension            269-278 10 T contact fax (digits)
//   396-422 27 T contact name             279-318 40 T contact e-mail
//   423-437 15 T contact telephone (digits)
//   446-485 40 T contact e-mail (as typed)
//   489-498 10 T contact fax (digits)
//   499     1  blank
//   500     1  T preparer code "O"
//
// RW employee wage (amounts N, 11 digits)          RT total (count 7, amounts 15)
//   1-2     "RW"                                     1-2     "RT"
//   3-11    T SSN digits                             3-9     N number of RW records
//   12-26   T first name        27-41  T middle      10-24   wages, tips, other compensation
//   42-61   T last name         62-65  T suffix      25-39   federal income tax withheld
//   66-87   T location address  88-109 T delivery    40-54   social security wages
//   110-131 T city 132-133 T state                   55-69   social security tax withheld
//   134-138 T ZIP code  139-142 T ZIP extension      70-84   Medicare wages and tips
//   188-198 wages, tips, other compensation (box 1)  85-99   Medicare tax withheld
//   199-209 federal income tax withheld (box 2)      100-114 social security tips
//   210-220 social security wages (box 3)            115-129 blank
//   221-231 social security tax withheld (box 4)     130-144 dependent care benefits
//   232-242 Medicare wages and tips (box 5)          145-219 D, E, F, G, H (15 each)
//   243-253 Medicare tax withheld (box 6)            220-234 blank
//   254-264 social security tips (box 7)             235-249 nonqualified plan, section 457
//   265-275 blank                                    250-264 W
//   276-286 dependent care benefits (box 10)         265-279 nonqualified plan, not 457
//   287-341 D, E, F, G, H (11 each)                  280-294 Q
//   342-352 blank                                    295-309 DD
//   353-363 nonqualified plan, section 457           310-324 C
//   364-374 W                                        325-339 income tax withheld by a third party payer
//   375-385 nonqualified plan, not section 457       340-354 V
//   386-396 Q                                        355-369 Y
//   397-407 blank                                    370-384 AA
//   408-418 C   419-429 V   430-440 Y                385-399 BB
//   441-451 AA  452-462 BB  463-473 DD               400-414 FF
//   474-484 FF
//   486 statutory employee  488 retirement plan  489 third party sick pay (1/0)
//
// RO employee optional (amounts N, 11)             RU total optional (count 7, amounts 15)
//   1-2     "RO"                                     1-2     "RU"
//   12-22   allocated tips (box 8)                   3-9     N number of RO records
//   23-33   uncollected employee tax on tips (A+B)   10-24   allocated tips
//   34-44   R   45-55 S   56-66 T   67-77 M          25-39   A+B
//   78-88   N   89-99 Z                              40-54 R  55-69 S  70-84 T
//   111-121 EE  122-132 GG  133-143 HH  144-154 II   85-99 M  100-114 N  115-129 Z
//   275-351 Puerto Rico amounts (7 x 11): zeros      145-159 EE  160-174 GG  175-189 HH  190-204 II
//   363-384 territory wages and tax (2 x 11): zeros  355-489 Puerto Rico and territory totals (9 x 15): zeros
//
// RF final
//   1-2 "RF"   8-16 N number of RW records (9)
//
// Box-12 codes without a field of their own in these records (B goes with A;
// J, K, L, P and newer codes) are not written; the confirmation of the
// written file names each of them with its employee.
//
// Refused before anything is written, every problem listed: a submitter or
// employer field the records require (name, delivery address, city, state,
// ZIP, an EIN of nine digits with an assigned prefix, the eight-character
// user ID, contact name, telephone with area code and e-mail, the wage file
// ID of a resubmission); per W-2 a social security number that is not nine
// digits or has an area never issued (000, 666, 900-999), group 00 or serial
// 0000 (all zeros stands for a number applied for, and is named in the
// confirmation); a name without first or last name or with characters other
// than letters, blanks, hyphens, apostrophes and periods; an amount text that
// does not read exactly (yearend::ExactCents); social security wages and
// tips above Medicare wages and tips.
#include "yearend/EFileW2s.h"

#include "platform/MacText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <limits>
#include <map>

#include "app/GlobalVariables.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/IdentityFields.h"
#include "ui/RCNFUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"
#include "yearend/EFileDialogs.h"

Boolean EFILEW2S_G_DONTASKEACHEMPLOYEE = false;
Boolean EFILEW2S_G_DROPOUTOFTHEWHOLETHING = false;
SmallInt EFILEW2S_G_BOX11CONTAINS = 1;
int64_t EFILEW2S_G_BOX11IS457TOTAL = 0;
int64_t EFILEW2S_G_BOX11ISNOT457TOTAL = 0;
int64_t EFILEW2S_G_THIRDPARTYSICKPAYTAX = 0;
LongInt EFILEW2S_G_CURRENTW2YEAR = 0;
W2EFCompanyInfo EFILEW2S_W2COMPANYINFO{};
W2EFCompanyTail EFILEW2S_W2COMPANYTAIL{};
FSSpec EFILEW2S_G_LASTFILE{};

namespace yearend::efile {

namespace {

constexpr int64_t kTooBig = 100000000000000000;  // 10^17 cents: fits no field

struct Box12Entry {
    std::string code;
    std::string amount;  // MacRoman text as stored
};

std::array<Box12Entry, 4> Box12Entries(const W2QData& w2) {
    std::array<Box12Entry, 4> e;
    e[0] = {NormalizeCode(w2.slots[kW2Box12aCode - 1].bytes()), std::string(w2.longs[3].bytes())};
    e[1] = {NormalizeCode(w2.slots[kW2Box12bCode - 1].bytes()), std::string(w2.slots[kW2Box12bAmount - 1].bytes())};
    e[2] = {NormalizeCode(w2.slots[kW2Box12cCode - 1].bytes()), std::string(w2.slots[kW2Box12cAmount - 1].bytes())};
    e[3] = {NormalizeCode(w2.slots[kW2Box12dCode - 1].bytes()), std::string(w2.slots[kW2Box12dAmount - 1].bytes())};
    return e;
}

std::string Slot(const W2QData& w2, int n) { return std::string(w2.slots[n - 1].bytes()); }

std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

// Cents as 1,234.56.
std::string MoneyText(int64_t cents) {
    const bool negative = cents < 0;
    uint64_t v = negative ? uint64_t(-cents) : uint64_t(cents);
    std::string whole = std::to_string(v / 100);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(std::size_t(i), ",");
    const unsigned c = unsigned(v % 100);
    return (negative ? "-" : "") + whole + "." + char('0' + c / 10) + char('0' + c % 10);
}

std::string Cut(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// One money field of a record: where it goes, how it is named in messages.
struct Amount {
    int first, last;
    int64_t cents;
    std::string box;  // "box 1", "box 12 code DD"
};

// A field the run checks before writing: negative or too wide is refused.
std::string CheckAmount(const Amount& a) {
    if (a.cents < 0) return a.box + " holds a negative amount";
    if (!FitsIn(a.cents, a.last - a.first + 1))
        return a.box + " holds more digits than the file's field of " + std::to_string(a.last - a.first + 1) +
               " allows";
    return {};
}

// Box-12 codes with their own fields, and where they go.
struct CodeField {
    const char* code;  // "A" also takes "B"
    int rw, rt;        // RW/RT first positions (0: none)
    int ro, ru;        // RO/RU first positions (0: none)
};
constexpr CodeField kCodeFields[] = {
    {"D", 287, 145, 0, 0},   {"E", 298, 160, 0, 0},   {"F", 309, 175, 0, 0},   {"G", 320, 190, 0, 0},
    {"H", 331, 205, 0, 0},   {"W", 364, 250, 0, 0},   {"Q", 386, 280, 0, 0},   {"DD", 463, 295, 0, 0},
    {"C", 408, 310, 0, 0},   {"V", 419, 340, 0, 0},   {"Y", 430, 355, 0, 0},   {"AA", 441, 370, 0, 0},
    {"BB", 452, 385, 0, 0},  {"FF", 474, 400, 0, 0},  {"A", 0, 0, 23, 25},     {"R", 0, 0, 34, 40},
    {"S", 0, 0, 45, 55},     {"T", 0, 0, 56, 70},     {"M", 0, 0, 67, 85},     {"N", 0, 0, 78, 100},
    {"Z", 0, 0, 89, 115},    {"EE", 0, 0, 111, 145},  {"GG", 0, 0, 122, 160},  {"HH", 0, 0, 133, 175},
    {"II", 0, 0, 144, 190},
};

// The wage fields of RW and RT: slot, RW position, RT position, box name.
struct SlotField {
    int slot, rw, rt;
    const char* box;
};
constexpr SlotField kSlotFields[] = {
    {kW2Wages, 188, 10, "box 1"},          {kW2FederalTax, 199, 25, "box 2"},   {kW2SSWages, 210, 40, "box 3"},
    {kW2SSTax, 221, 55, "box 4"},          {kW2MedicareWages, 232, 70, "box 5"}, {kW2MedicareTax, 243, 85, "box 6"},
    {kW2SSTips, 254, 100, "box 7"},        {kW2DependentCare, 276, 130, "box 10"},
};

std::string EmployeeName(const W2QData& w2) {
    std::string name = Trim(MacRomanToUtf8(w2.slots[kW2FirstName - 1].bytes()));
    const std::string last = Trim(MacRomanToUtf8(w2.slots[kW2LastName - 1].bytes()));
    if (!last.empty()) name += (name.empty() ? "" : " ") + last;
    if (name.empty()) name = "an employee without a name";
    const std::string ssn = Trim(MacRomanToUtf8(w2.slots[kW2SSN - 1].bytes()));
    if (!ssn.empty()) name += " (" + ssn + ")";
    return name;
}

void PutZip(std::string& record, std::string_view zipText, int first) {
    const std::string digits = DigitsOf(zipText);
    PutText(record, digits.substr(0, std::min<std::size_t>(5, digits.size())), first, first + 4, false);
    if (digits.size() > 5) PutText(record, std::string_view(digits).substr(5, 4), first + 5, first + 8, false);
}

std::string RARecord(const Input& in) {
    const W2EFCompanyInfo& c = in.company;
    std::string r = BlankRecord();
    std::string delivery, location;
    SplitAddress(c.address.bytes(), delivery, location);
    PutText(r, "RA", 1, 2);
    PutText(r, DigitsOf(c.ein.bytes()), 3, 11);
    PutText(r, c.userID.bytes(), 12, 19);
    PutText(r, DigitsOf(in.tail.vendorCode.bytes()), 20, 23);
    PutText(r, c.resubmission ? "1" : "0", 29, 29);
    if (c.resubmission) PutText(r, c.wageFileID.bytes(), 30, 35);
    PutText(r, "99", 36, 37);
    for (int base : {38, 217}) {  // the company, then the submitter (the same data)
        const int shift = base == 38 ? 0 : 179;
        PutText(r, c.name.bytes(), base, base + 56);
        PutText(r, location, 95 + shift, 116 + shift);
        PutText(r, delivery, 117 + shift, 138 + shift);
        PutText(r, c.city.bytes(), 139 + shift, 160 + shift);
        PutText(r, c.state.bytes(), 161 + shift, 162 + shift);
        PutZip(r, c.zip.bytes(), 163 + shift);
    }
    PutText(r, c.contactName.bytes(), 396, 422);
    PutText(r, DigitsOf(c.contactPhone.bytes()), 423, 437);
    PutText(r, c.contactEmail.bytes(), 446, 485, false);
    PutText(r, DigitsOf(c.contactFax.bytes()), 489, 498);
    PutText(r, "O", 500, 500);
    return r;
}

char KindOfEmployer(const W2EFCompanyTail& tail) {
    const char k = char(std::toupper(tail.kindOfEmployer));
    return std::strchr("FSTYN", k) && k ? k : 'N';
}

std::string RERecord(const Input& in, char employmentCode) {
    const W2EFCompanyInfo& c = in.company;
    std::string r = BlankRecord();
    std::string delivery, location;
    SplitAddress(c.address.bytes(), delivery, location);
    PutText(r, "RE", 1, 2);
    PutText(r, std::to_string(in.year), 3, 6);
    PutText(r, DigitsOf(c.ein.bytes()), 8, 16);
    PutText(r, c.terminating ? "1" : "0", 26, 26);
    PutText(r, DigitsOf(c.otherEIN.bytes()), 31, 39);
    PutText(r, c.name.bytes(), 40, 96);
    PutText(r, location, 97, 118);
    PutText(r, delivery, 119, 140);
    PutText(r, c.city.bytes(), 141, 162);
    PutText(r, c.state.bytes(), 163, 164);
    PutZip(r, c.zip.bytes(), 165);
    PutText(r, std::string(1, KindOfEmployer(in.tail)), 174, 174);
    PutText(r, std::string(1, employmentCode), 219, 219);
    PutText(r, c.thirdPartySickPay ? "1" : "0", 221, 221);
    PutText(r, c.contactName.bytes(), 222, 248);
    PutText(r, DigitsOf(c.contactPhone.bytes()), 249, 263);
    PutText(r, DigitsOf(c.contactFax.bytes()), 269, 278);
    PutText(r, c.contactEmail.bytes(), 279, 318, false);
    return r;
}

// Running totals of the W-2s written (cents, 64-bit).
struct Totals {
    std::map<int, int64_t> bySlot;
    std::map<std::string, int64_t> byCode;
};

// ---- What must be right before anything is written ------------------------------------------

std::string Quoted(std::string_view macRoman) { return "\"" + MacRomanToUtf8(macRoman) + "\""; }

// Only digits, blanks and hyphens, and exactly `count` digits.
bool DigitsWithDashes(std::string_view text, std::size_t count) {
    std::size_t digits = 0;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9')
            ++digits;
        else if (ch != '-' && ch != ' ')
            return false;
    }
    return digits == count;
}

// An EIN: nine digits whose first two the IRS assigns.
bool ValidEIN(std::string_view text) {
    return DigitsWithDashes(text, 9) && utilities::EmployerIDPrefixAssigned(DigitsOf(text));
}

bool Blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char ch) { return ch == ' ' || ch == '\t'; });
}

void CompanyProblems(const Input& in, std::vector<std::string>& problems) {
    const W2EFCompanyInfo& c = in.company;
    const auto need = [&problems](std::string_view text, const char* what) {
        if (Blank(text)) problems.push_back(std::string("The ") + what + " is missing.");
    };
    need(c.name.bytes(), "submitter and employer name");
    std::string delivery, location;
    SplitAddress(c.address.bytes(), delivery, location);
    need(delivery, "submitter and employer address");
    need(c.city.bytes(), "submitter and employer city");
    const std::string_view state = c.state.bytes();
    if (!utilities::KnownStateCode(state))
        problems.push_back("The state " + Quoted(state) + " is not a two-letter state code.");
    const std::string_view zip = c.zip.bytes();
    if (!DigitsWithDashes(zip, 5) && !DigitsWithDashes(zip, 9))
        problems.push_back("The ZIP code " + Quoted(zip) + " is not five or nine digits.");
    if (!ValidEIN(c.ein.bytes()))
        problems.push_back("The employer ID (EIN) " + Quoted(c.ein.bytes()) + " is not a valid EIN of nine digits.");
    if (!Blank(c.otherEIN.bytes()) && !ValidEIN(c.otherEIN.bytes()))
        problems.push_back("The other EIN " + Quoted(c.otherEIN.bytes()) + " is not a valid EIN of nine digits.");
    const std::string_view user = c.userID.bytes();
    if (Blank(user))
        problems.push_back("The user ID (the submitter's eight-character user ID for wage reports) is missing.");
    else if (user.size() != 8 || !std::all_of(user.begin(), user.end(),
                                              [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); }))
        problems.push_back("The user ID " + Quoted(user) + " is not eight letters and digits.");
    const std::string_view vendor = in.tail.vendorCode.bytes();
    if (!Blank(vendor) && (vendor.size() != 4 || DigitsOf(vendor).size() != 4))
        problems.push_back("The software vendor code " + Quoted(vendor) + " is not four digits.");
    if (c.resubmission && Blank(c.wageFileID.bytes()))
        problems.push_back("The file replaces one sent before, but the wage file ID of that file is missing.");
    need(c.contactName.bytes(), "contact name");
    const std::string_view phone = c.contactPhone.bytes();
    if (Blank(phone))
        problems.push_back("The contact telephone is missing.");
    else if (DigitsOf(phone).size() < 10 || DigitsOf(phone).size() > 15)
        problems.push_back("The contact telephone " + Quoted(phone) + " is not a number with its area code.");
    const std::string_view mail = c.contactEmail.bytes();
    const std::size_t at = mail.find('@');
    if (Blank(mail))
        problems.push_back("The contact e-mail address is missing.");
    else if (at == 0 || at == std::string_view::npos || mail.find('.', at) == std::string_view::npos ||
             mail.find(' ') != std::string_view::npos || mail.back() == '.')
        problems.push_back("The contact e-mail address " + Quoted(mail) + " is not an e-mail address.");
}

// A name field: letters (with or without marks), blanks, hyphens,
// apostrophes and periods; empty is fine here.
bool NameCharactersAllowed(std::string_view macRoman) {
    for (unsigned char ch : macRoman) {
        const std::string ascii = ToAscii(std::string_view(reinterpret_cast<const char*>(&ch), 1), true);
        if (ch >= 0x80 && ascii == " ") return false;  // no letter for it
        for (char a : ascii)
            if (!(a >= 'A' && a <= 'Z') && a != ' ' && a != '-' && a != '\'' && a != '.') return false;
    }
    return true;
}

void NameProblems(const std::string& who, const EmployeeFields& f, std::vector<std::string>& problems) {
    if (Blank(f.first)) problems.push_back(who + ": the first name is missing.");
    if (Blank(f.last)) problems.push_back(who + ": the last name is missing.");
    const std::pair<const char*, const std::string*> names[] = {
        {"first name", &f.first}, {"middle name", &f.middle}, {"last name", &f.last}, {"suffix", &f.suffix}};
    for (const auto& [what, text] : names)
        if (!NameCharactersAllowed(*text))
            problems.push_back(who + ": the " + what + " " + Quoted(*text) +
                               " holds characters a name may not (letters, blanks, hyphens, apostrophes and "
                               "periods only).");
}

// The SSN of a W-2: empty when it can be filed. allZero: 000-00-0000, the
// number of an employee who has none yet, which the file takes.
std::string SSNProblem(std::string_view text, bool& allZero) {
    allZero = false;
    if (!DigitsWithDashes(text, 9))
        return "the social security number " + Quoted(text) +
               " is not nine digits (for an employee who has applied for a number, enter 000-00-0000)";
    const std::string d = DigitsOf(text);
    if (d == "000000000") {
        allZero = true;
        return {};
    }
    // The same rules as every field that takes a social security number.
    if (const std::string never = utilities::SocialSecurityNumberNeverIssued(d); !never.empty())
        return "the social security number " + Quoted(text) + " " + never;
    return {};
}

// Every box that becomes an amount of the file, by its text.
struct BoxText {
    std::string box;
    std::string text;  // MacRoman, as queued
};
std::vector<BoxText> AmountTexts(const W2QData& w2) {
    std::vector<BoxText> boxes;
    for (const SlotField& s : kSlotFields) boxes.push_back({s.box, Slot(w2, s.slot)});
    boxes.push_back({"box 8", Slot(w2, kW2AllocatedTips)});
    boxes.push_back({"box 11", Slot(w2, kW2Nonqualified)});
    for (const Box12Entry& e : Box12Entries(w2))
        if (!e.code.empty()) boxes.push_back({"box 12 code " + e.code, e.amount});
    return boxes;
}

bool HasField(const std::string& code) {
    if (code == "B") return true;  // with A
    for (const CodeField& c : kCodeFields)
        if (code == c.code) return true;
    return false;
}

// The checks of one W-2 before any confirmation: problems refuse the file,
// notes go into its confirmation.
void W2Problems(const W2QData& w2, const EmployeeFields& f, std::vector<std::string>& problems,
                std::vector<std::string>& notes) {
    const std::string who = EmployeeName(w2);
    bool allZero = false;
    if (const std::string why = SSNProblem(w2.slots[kW2SSN - 1].bytes(), allZero); !why.empty())
        problems.push_back(who + ": " + why + ".");
    if (allZero)
        notes.push_back(who + " is filed without a social security number (000-00-0000): send a corrected W-2 "
                              "once the number is known.");
    NameProblems(who, f, problems);
    bool amountsRead = true;
    for (const BoxText& b : AmountTexts(w2)) {
        const std::optional<int64_t> cents = ExactCents(b.text);
        if (!cents) {
            problems.push_back(who + ": " + b.box + " holds " + Quoted(b.text) + ", which is not an amount.");
            amountsRead = false;
        } else if (const std::string why = CheckAmount({1, 11, *cents, b.box}); !why.empty()) {
            problems.push_back(who + ": " + why + ".");
        }
    }
    if (amountsRead) {
        const int64_t social = ParseCents(Slot(w2, kW2SSWages)) + ParseCents(Slot(w2, kW2SSTips));
        const int64_t medicare = ParseCents(Slot(w2, kW2MedicareWages));
        if (social > medicare)
            problems.push_back(who + ": social security wages and tips (boxes 3 and 7, " + MoneyText(social) +
                               ") are above Medicare wages and tips (box 5, " + MoneyText(medicare) + ").");
    }
    for (const Box12Entry& e : Box12Entries(w2))
        if (!e.code.empty() && !utilities::KnownBox12Code(e.code))
            problems.push_back(who + ": box 12 code " + e.code + " is not a code of the W-2 instructions.");
    for (const Box12Entry& e : Box12Entries(w2))
        if (!e.code.empty() && utilities::KnownBox12Code(e.code) && !HasField(e.code) && ParseCents(e.amount) != 0)
            notes.push_back(who + ": box 12 code " + e.code + " (" + MacRomanToUtf8(e.amount) +
                            ") has no field in the file and was not written.");
}

}  // namespace

std::string BlankRecord() { return std::string(kRecordLength, ' '); }

std::string ToAscii(std::string_view macRoman, bool upper) { return MacRomanToAscii(macRoman, upper, ' '); }

void PutText(std::string& record, std::string_view macRoman, int first, int last, bool upper) {
    if (first < 1 || last > int(record.size()) || last < first) return;
    const std::string ascii = ToAscii(macRoman, upper);
    for (int p = first; p <= last; ++p) {
        const std::size_t k = std::size_t(p - first);
        record[std::size_t(p - 1)] = k < ascii.size() ? ascii[k] : ' ';
    }
}

bool FitsIn(int64_t value, int width) {
    if (value < 0) return false;
    int64_t limit = 1;
    for (int i = 0; i < width && limit <= kTooBig; ++i) limit *= 10;
    return value < limit;
}

void PutNumber(std::string& record, int64_t value, int first, int last) {
    if (first < 1 || last > int(record.size()) || last < first) return;
    if (value < 0) value = 0;
    for (int p = last; p >= first; --p) {
        record[std::size_t(p - 1)] = char('0' + value % 10);
        value /= 10;
    }
}

std::string DigitsOf(std::string_view text) {
    std::string d;
    for (char ch : text)
        if (ch >= '0' && ch <= '9') d += ch;
    return d;
}

int64_t ParseCents(std::string_view text) {
    std::string s;
    for (char ch : text)
        if (ch != ' ' && ch != '\t' && ch != ',' && ch != '$') s += ch;
    bool negative = false;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int64_t whole = 0;
    int wholeDigits = 0, fraction = 0, fractionDigits = 0;
    bool point = false, any = false;
    for (; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch == '.' && !point) {
            point = true;
        } else if (ch >= '0' && ch <= '9') {
            any = true;
            if (point) {
                if (fractionDigits < 2) fraction = fraction * 10 + (ch - '0');
                ++fractionDigits;
            } else if (wholeDigits < 16 || whole == 0) {
                whole = whole * 10 + (ch - '0');
                if (whole) ++wholeDigits;
            } else {
                return negative ? -kTooBig : kTooBig;
            }
        } else {
            return 0;  // not a number
        }
    }
    if (!any) return 0;
    if (fractionDigits == 1) fraction *= 10;
    const int64_t cents = whole * 100 + fraction;
    return negative ? -cents : cents;
}

std::string NormalizeCode(std::string_view code) {
    std::string c;
    for (char ch : ToAscii(code, true))
        if (ch != ' ') c += ch;
    return c;
}

int64_t Box12Cents(const W2QData& w2, std::string_view code) {
    const std::string want = NormalizeCode(code);
    int64_t sum = 0;
    for (const Box12Entry& e : Box12Entries(w2))
        if (!want.empty() && e.code == want) sum += ParseCents(e.amount);
    return sum;
}

void SplitAddress(std::string_view text, std::string& first, std::string& second) {
    const std::size_t cr = text.find_first_of("\r\n");
    first = std::string(text.substr(0, cr));
    second.clear();
    if (cr == std::string_view::npos) return;
    for (char ch : text.substr(cr + 1))
        if (ch != '\r' && ch != '\n') second += ch;
}

EmployeeFields SplitEmployee(const W2QData& w2, SmallInt box11Contains) {
    EmployeeFields f;
    f.is457 = box11Contains != 2;

    // First and middle name: before the first blank, and the rest without blanks.
    const std::string given = Slot(w2, kW2FirstName);
    if (const std::size_t blank = given.find(' '); blank == std::string::npos) {
        f.first = given;
    } else {
        f.first = given.substr(0, blank);
        for (char ch : given.substr(blank + 1))
            if (ch != ' ') f.middle += ch;
    }
    // Last name and suffix: before the first comma, and the rest without
    // commas, left-justified.
    const std::string family = Slot(w2, kW2LastName);
    if (const std::size_t comma = family.find(','); comma == std::string::npos) {
        f.last = family;
    } else {
        f.last = family.substr(0, comma);
        std::string suffix;
        for (char ch : family.substr(comma + 1))
            if (ch != ',') suffix += ch;
        f.suffix = Trim(suffix);
    }

    // The address: at most five lines; the last non-empty line holds city,
    // state and ZIP (a ZIP alone on its line joins the line before).
    std::string text(w2.longs[1].bytes());
    std::array<std::string, 6> line;  // [1..5]
    int n = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (n < 5) ++n;
            continue;
        }
        line[std::size_t(n)] += ch;
    }
    int last = 1;
    for (int k = 5; k >= 2; --k)
        if (!line[std::size_t(k)].empty()) {
            last = k;
            break;
        }
    bool zipJoined = false;
    if (last > 1 && std::all_of(line[std::size_t(last)].begin(), line[std::size_t(last)].end(),
                                [](char ch) { return (ch >= '0' && ch <= '9') || ch == '-'; })) {
        line[std::size_t(last - 1)] += " " + line[std::size_t(last)];
        line[std::size_t(last)].clear();
        --last;
        zipJoined = true;
    }
    std::string cityLine;
    for (char ch : line[std::size_t(last)])
        if (ch != ',' && ch != '.') cityLine += ch;
    std::vector<std::string> words(1);
    for (char ch : cityLine) {
        if (ch == ' ') {
            if (words.size() < 10) words.emplace_back();
            continue;
        }
        words.back() += ch;
    }
    for (std::string& w : words) w = Cut(w, 30);
    std::size_t state = 0;
    for (std::size_t k = words.size(); k-- > 0;)
        if (words[k].size() == 2) {
            state = k;
            break;
        }
    f.state = words[state];
    for (std::size_t k = 0; k < state; ++k) f.city += (k ? " " : "") + words[k];
    f.zip = words.back();
    f.delivery = line[1];
    if (last > 3 || (last == 3 && !zipJoined)) f.location = line[2];

    f.first = Cut(f.first, 50);
    f.middle = Cut(f.middle, 50);
    f.last = Cut(f.last, 50);
    f.suffix = Cut(f.suffix, 50);
    f.delivery = Cut(f.delivery, 75);
    f.location = Cut(f.location, 75);
    f.city = Cut(f.city, 50);
    f.state = Cut(f.state, 2);
    f.zip = Cut(f.zip, 15);
    return f;
}

LongInt QueueYear(const std::vector<W2QData>& w2s) {
    LongInt year = 0;
    for (const W2QData& w : w2s) {
        if (year == 0) year = w.year;
        else if (w.year != year) return -1;
    }
    return year;
}

Result BuildEFW2(const Input& in) {
    Result res;
    auto fail = [&res](const std::string& why) {
        res.ok = false;
        res.error = why;
        res.records.clear();
        return res;
    };
    // Everything the file needs is checked before anyone is asked about an
    // employee: every problem is listed, and nothing is written until all are fixed.
    if (in.year < 1000 || in.year > 9999) res.problems.push_back("The tax year " + std::to_string(in.year) + " is not valid.");
    if (in.thirdPartySickPayTax < 0 || !FitsIn(in.thirdPartySickPayTax, 15))
        res.problems.push_back("The third party sick pay tax cannot be written in the file.");
    CompanyProblems(in, res.problems);
    for (const W2QData& w2 : in.w2s) W2Problems(w2, SplitEmployee(w2, in.box11Contains), res.problems, res.notes);
    const auto refuse = [&res, &fail]() {
        std::string text = "The electronic filing file was not written:";
        for (const std::string& p : res.problems) text += "\n" + p;
        const std::vector<std::string> problems = res.problems;
        fail(text);
        res.problems = problems;
        res.notes.clear();
        return res;
    };
    if (!res.problems.empty()) return refuse();

    char employmentCode = in.employmentCode ? in.employmentCode : 'R';
    if (!in.employmentCode) {
        static constexpr const char kCodes[] = "AHMQXRF";  // in the order of the popup
        const SmallInt idx = in.company.employmentCode;
        if (idx >= 1 && idx <= 7) employmentCode = kCodes[idx - 1];
    }
    res.records.push_back(RARecord(in));
    res.records.push_back(RERecord(in, employmentCode));

    Totals totals;
    for (const W2QData& w2 : in.w2s) {
        EmployeeFields f = SplitEmployee(w2, in.box11Contains);
        if (in.confirm && !in.confirm(w2, f)) {
            res.cancelled = true;
            res.notes.clear();
            return fail("");
        }
        const std::string who = EmployeeName(w2);
        if (in.confirm) NameProblems(who, f, res.problems);  // as confirmed

        // The amounts of this W-2, checked before anything is added.
        std::vector<Amount> rw, ro;
        for (const SlotField& s : kSlotFields)
            rw.push_back({s.rw, s.rw + 10, ParseCents(Slot(w2, s.slot)), s.box});
        const int64_t box11 = ParseCents(Slot(w2, kW2Nonqualified));
        rw.push_back({f.is457 ? 353 : 375, f.is457 ? 363 : 385, box11, "box 11"});
        rw.push_back({f.is457 ? 375 : 353, f.is457 ? 385 : 363, 0, "box 11"});
        ro.push_back({12, 22, ParseCents(Slot(w2, kW2AllocatedTips)), "box 8"});
        std::array<Box12Entry, 4> entries = Box12Entries(w2);
        for (const Box12Entry& e : entries)
            if (!e.code.empty() && ParseCents(e.amount) < 0)
                return fail("The W-2 of " + who + ": box 12 code " + e.code +
                            " holds a negative amount. The electronic filing file was not written.");
        for (const CodeField& c : kCodeFields) {
            int64_t cents = Box12Cents(w2, c.code);
            if (std::string_view(c.code) == "A") cents += Box12Cents(w2, "B");
            const std::string box = std::string("box 12 code ") + c.code;
            if (c.rw) rw.push_back({c.rw, c.rw + 10, cents, box});
            if (c.ro) ro.push_back({c.ro, c.ro + 10, cents, box});
        }
        for (const std::vector<Amount>* list : {&rw, &ro})
            for (const Amount& a : *list)
                if (const std::string why = CheckAmount(a); !why.empty())
                    return fail("The W-2 of " + who + ": " + why + ". The electronic filing file was not written.");

        std::string r = BlankRecord();
        PutText(r, "RW", 1, 2);
        PutText(r, DigitsOf(w2.slots[kW2SSN - 1].bytes()), 3, 11);
        PutText(r, f.first, 12, 26);
        PutText(r, f.middle, 27, 41);
        PutText(r, f.last, 42, 61);
        PutText(r, f.suffix, 62, 65);
        PutText(r, f.location, 66, 87);
        PutText(r, f.delivery, 88, 109);
        PutText(r, f.city, 110, 131);
        PutText(r, f.state, 132, 133);
        PutZip(r, f.zip, 134);
        for (const Amount& a : rw) PutNumber(r, a.cents, a.first, a.last);
        PutText(r, w2.flags[kW2CheckStatutory - 1] ? "1" : "0", 486, 486);
        PutText(r, w2.flags[kW2CheckRetirement - 1] ? "1" : "0", 488, 488);
        PutText(r, w2.flags[kW2CheckThirdPartySick - 1] ? "1" : "0", 489, 489);

        std::string o = BlankRecord();
        PutText(o, "RO", 1, 2);
        for (const Amount& a : ro) PutNumber(o, a.cents, a.first, a.last);
        for (int p = 275; p <= 341; p += 11) PutNumber(o, 0, p, p + 10);
        PutNumber(o, 0, 363, 373);
        PutNumber(o, 0, 374, 384);

        res.records.push_back(r);
        ++res.rwCount;
        if (std::any_of(o.begin() + 2, o.end(), [](char ch) { return ch != ' ' && ch != '0'; })) {
            res.records.push_back(o);
            ++res.roCount;
        }
        for (const SlotField& s : kSlotFields) totals.bySlot[s.slot] += ParseCents(Slot(w2, s.slot));
        totals.bySlot[kW2AllocatedTips] += ParseCents(Slot(w2, kW2AllocatedTips));
        for (const CodeField& c : kCodeFields) {
            int64_t cents = Box12Cents(w2, c.code);
            if (std::string_view(c.code) == "A") cents += Box12Cents(w2, "B");
            totals.byCode[c.code] += cents;
        }
        (f.is457 ? res.box11Is457 : res.box11IsNot457) += box11;
    }

    if (!res.problems.empty()) return refuse();

    // Totals: each must fit its 15 digits.
    std::vector<Amount> rt, ru;
    for (const SlotField& s : kSlotFields) rt.push_back({s.rt, s.rt + 14, totals.bySlot[s.slot], s.box});
    rt.push_back({235, 249, res.box11Is457, "box 11"});
    rt.push_back({265, 279, res.box11IsNot457, "box 11"});
    rt.push_back({325, 339, in.thirdPartySickPayTax, "the third party sick pay tax"});
    ru.push_back({10, 24, totals.bySlot[kW2AllocatedTips], "box 8"});
    for (const CodeField& c : kCodeFields) {
        const std::string box = std::string("box 12 code ") + c.code;
        if (c.rt) rt.push_back({c.rt, c.rt + 14, totals.byCode[c.code], box});
        if (c.ru) ru.push_back({c.ru, c.ru + 14, totals.byCode[c.code], box});
    }
    for (const std::vector<Amount>* list : {&rt, &ru})
        for (const Amount& a : *list)
            if (const std::string why = CheckAmount(a); !why.empty())
                return fail("The total of " + a.box + " over all W-2s is too large for the file (" + why +
                            "). The electronic filing file was not written.");
    if (!FitsIn(res.rwCount, 7)) return fail("There are too many W-2s for one file.");

    std::string t = BlankRecord();
    PutText(t, "RT", 1, 2);
    PutNumber(t, res.rwCount, 3, 9);
    for (const Amount& a : rt) PutNumber(t, a.cents, a.first, a.last);
    res.records.push_back(t);
    if (res.roCount > 0) {
        std::string u = BlankRecord();
        PutText(u, "RU", 1, 2);
        PutNumber(u, res.roCount, 3, 9);
        for (const Amount& a : ru) PutNumber(u, a.cents, a.first, a.last);
        for (int p = 355; p <= 475; p += 15) PutNumber(u, 0, p, p + 14);
        res.records.push_back(u);
    }
    std::string fin = BlankRecord();
    PutText(fin, "RF", 1, 2);
    PutNumber(fin, res.rwCount, 8, 16);
    res.records.push_back(fin);
    res.ok = true;
    return res;
}

// ---- Writing the file beside the chosen one ------------------------------------------------


OSErr WriteRecordsBeside(const FSSpec& target, const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    return carbonsupport::WriteFileBeside(target, bytes, FourCC("DivA"), FourCC("TEXT"));
}

}  // namespace yearend::efile

// ---- The per-employee confirmation (dialog 13503) ----------------------------------------------

namespace {

using yearend::efile::EmployeeFields;
using yearend::W2QData;

enum : DialogItemIndex {
    kEmpOK = 1,
    kEmpCancel = 2,
    kEmpFirstField = 13,  // first, middle, last, suffix, delivery, location, city, state, ZIP
    kEmpLastField = 21,
    kEmpRadio457 = 22,
    kEmpRadio457Label = 23,
    kEmpRadioNot457 = 24,
    kEmpRadioNot457Label = 25,
    kEmpDontAsk = 26,
    kEmpDontAskLabel = 27,
    kEmpFrame1 = 28,
    kEmpFrame2 = 29,
};
constexpr std::size_t kEmpLengths[9] = {50, 50, 50, 50, 75, 75, 50, 2, 15};

bool ConfirmEmployee(const W2QData& w2, EmployeeFields& f) {
    ParamText(Str255::fromBytes(w2.slots[yearend::kW2SSN - 1].bytes()), Str255(), Str255(), Str255());
    yearend::efile::FieldDialog fd;
    if (!fd.open(kEmployeeDialog, kEmpFirstField, kEmpLastField, {kEmpFrame1, kEmpFrame2})) return true;
    std::string* fields[9] = {&f.first, &f.middle, &f.last, &f.suffix, &f.delivery, &f.location, &f.city, &f.state, &f.zip};
    for (int i = 0; i < 9; ++i) fd.setField(i + 1, *fields[i], kEmpLengths[i]);
    const bool not457 = EFILEW2S_G_BOX11CONTAINS == 2;
    fd.setValue(kEmpRadio457, !not457);
    fd.setValue(kEmpRadioNot457, not457);
    fd.show();
    DialogItemIndex item = 0;
    while (item != kEmpOK && item != kEmpCancel) {
        item = fd.next();
        switch (item) {
            case kEmpRadio457:
            case kEmpRadio457Label:
                fd.setValue(kEmpRadio457, true);
                fd.setValue(kEmpRadioNot457, false);
                break;
            case kEmpRadioNot457:
            case kEmpRadioNot457Label:
                fd.setValue(kEmpRadio457, false);
                fd.setValue(kEmpRadioNot457, true);
                break;
            case kEmpDontAsk:
            case kEmpDontAskLabel: fd.setValue(kEmpDontAsk, !fd.value(kEmpDontAsk)); break;
            default: break;
        }
    }
    if (item == kEmpOK) {
        for (int i = 0; i < 9; ++i) *fields[i] = fd.field(i + 1, kEmpLengths[i]);
        f.is457 = fd.value(kEmpRadio457);
        EFILEW2S_G_DONTASKEACHEMPLOYEE = fd.value(kEmpDontAsk);
    } else {
        EFILEW2S_G_DROPOUTOFTHEWHOLETHING = true;
    }
    fd.close();
    return item == kEmpOK;
}

}  // namespace

// A heading and a list in as many alerts as the list needs, each holding
// whole items (an item too long for one alert is cut); the heading of each
// says which alert of how many it is.
void ShowInPages(utilities::MessageIcon icon, const std::string& heading, const std::vector<std::string>& items) {
    // Each item on a line of its own, after a blank: the text reads as words
    // where the line ends are not shown (a log, a transcript of the alert).
    constexpr const char* kBreak = " \r";
    const std::size_t room = 250 - std::min<std::size_t>(heading.size(), 150) - 10;  // " (nn/nn)"
    std::vector<std::string> pages;
    for (const std::string& whole : items) {
        const std::string item = whole.size() + 2 > room ? whole.substr(0, room - 5) + "..." : whole;
        if (pages.empty() || pages.back().size() + 2 + item.size() > room) pages.emplace_back();
        pages.back() += kBreak + item;
    }
    for (std::size_t k = 0; k < pages.size(); ++k) {
        std::string text = heading;
        if (pages.size() > 1) {
            const std::size_t at = !text.empty() && text.back() == ':' ? text.size() - 1 : text.size();
            text.insert(at, " (" + std::to_string(k + 1) + "/" + std::to_string(pages.size()) + ")");
        }
        utilities::MessageAlert(icon, Str255(text + pages[k]));
    }
}

// ---- The command -----------------------------------------------------------------------------

void EFILEW2S_HANDLEEFILEW2S() {
    EFILEW2S_G_DONTASKEACHEMPLOYEE = false;
    EFILEW2S_G_BOX11CONTAINS = 1;
    FSSpec file{};
    if (!CARBONSUPPORT_MYPUTFILE(Str255("Save \"W2REPORT\" as:"), Str255("W2REPORT"), FourCC("DivA"), FourCC("TEXT"),
                                 file))
        return;
    EFILEW2S_CONVERTW2STOEFILE(file);
}

bool EFILEW2S_CONVERTW2STOEFILE(const FSSpec& file) {
    EFILEW2S_LOADDEFAULTS();
    if (!EFILEW2S_CONFIRMCOMPANYINFO() || !EFILEW2S_CONFIRMFILEINFO()) return false;
    EFILEW2S_CHECKBOX11();
    EFILEW2S_G_BOX11IS457TOTAL = 0;
    EFILEW2S_G_BOX11ISNOT457TOTAL = 0;
    EFILEW2S_G_DROPOUTOFTHEWHOLETHING = false;

    yearend::efile::Input in;
    in.company = EFILEW2S_W2COMPANYINFO;
    in.tail = EFILEW2S_W2COMPANYTAIL;
    in.year = EFILEW2S_G_CURRENTW2YEAR;
    in.thirdPartySickPayTax = EFILEW2S_G_THIRDPARTYSICKPAYTAX;
    in.box11Contains = EFILEW2S_G_BOX11CONTAINS;
    Str255 code;
    GetIndString(code, kEmploymentCodeList, EFILEW2S_W2COMPANYINFO.employmentCode);
    if (!code.empty()) in.employmentCode = char(code[1]);
    yearend::ReadW2Queue(in.w2s);  // a missing queue is an empty one
    in.confirm = [](const W2QData& w2, EmployeeFields& f) {
        return EFILEW2S_G_DONTASKEACHEMPLOYEE || ConfirmEmployee(w2, f);
    };
    const yearend::efile::Result res = yearend::efile::BuildEFW2(in);
    InitCursor();
    if (res.cancelled) return false;
    if (!res.ok) {
        if (res.problems.empty())
            utilities::StopMessage(Str255(res.error));
        else
            ShowInPages(utilities::MessageIcon::Stop,
                        "The electronic filing file was not written.  Fix " +
                            (res.problems.size() == 1 ? std::string("this problem")
                                                      : "these " + std::to_string(res.problems.size()) + " problems") +
                            " and write it again:",
                        res.problems);
        return false;
    }
    if (const OSErr err = yearend::efile::WriteRecordsBeside(file, res.records); err != noErr) {
        GLOBALVARIABLES_THEERR = err;
        LogFailure("Writing the electronic filing file", err);
        utilities::StopMessage(Str255("Error #" + std::to_string(err) + " while writing the electronic filing file \"" +
                                      MacRomanToUtf8(file.name.bytes()) +
                                      "\".  The file was not written; a file of that name was left as it was."));
        return false;
    }
    EFILEW2S_G_BOX11IS457TOTAL = res.box11Is457;
    EFILEW2S_G_BOX11ISNOT457TOTAL = res.box11IsNot457;
    EFILEW2S_G_LASTFILE = file;
    utilities::NoteMessage(
        Str255("The electronic filing file was written to " + platform::PathOfSpec(file) + "."));
    if (!res.notes.empty())
        ShowInPages(utilities::MessageIcon::Caution, "Please note about the electronic filing file:", res.notes);
    return true;
}

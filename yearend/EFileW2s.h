// The W-2 electronic filing file: the W-2s waiting in "Payroll W2 Queue"
// written as the fixed 512-character records of the administration's EFW2
// format (RA submitter, RE employer, RW employee wages, RO employee optional,
// RT totals, RU optional totals, RF final), with the settings and
// confirmations that come before it (EFileSettings.cpp).
//
// The records are built in memory first (yearend::efile::BuildEFW2); the file
// is written only when every W-2 went through: beside the chosen file under a
// scratch name and swapped in at the end, owner-only (0600). A cancel, a
// refusal or a file error leaves a file already standing under the chosen
// name as it was. What the records need (submitter and employer fields,
// social security numbers, names, amounts that read exactly, see
// EFileW2s.cpp) is checked before anyone is asked about an employee, and
// every problem is listed.
//
// Only ASCII reaches the file: MacRoman letters with marks lose their marks,
// other characters become blanks; names and addresses are upper-cased.
// Amounts are in cents and 64-bit until written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "yearend/FormData.h"

#pragma pack(push, 2)
// The submitter and employer data (476 bytes, resource 'w2pf' 129 of "Pay
// Defaults", handle type name "W2EFCompanyInfoHndl"; the two SmallInts are
// stored big-endian).
struct W2EFCompanyInfo {
    PStr<50> name;               // 0: submitter and employer
    uint8_t pad51;
    PStr<100> address;           // 52: delivery line, a return, location line
    uint8_t pad153;
    PStr<50> city;               // 154
    uint8_t pad205;
    PStr<2> state;               // 206
    uint8_t pad209;
    PStr<12> zip;                // 210: ZIP code, optionally with its extension
    uint8_t pad223;
    PStr<15> ein;                // 224
    PStr<50> userID;             // 240: the submitter's user identification (8 characters are written)
    uint8_t pad291;
    PStr<15> otherEIN;           // 292
    PStr<50> contactName;        // 308
    uint8_t pad359;
    PStr<20> contactPhone;       // 360
    uint8_t pad381;
    PStr<20> contactFax;         // 382
    uint8_t pad403;
    PStr<50> contactEmail;       // 404
    uint8_t pad455;
    SmallInt notificationCode;   // 456: 1, 2 or 3
    Boolean resubmission;        // 458
    Boolean terminating;         // 459: terminating business
    Boolean thirdPartySickPay;   // 460
    uint8_t pad461;
    PStr<10> wageFileID;         // 462: of the resubmitted file
    uint8_t pad473;
    SmallInt employmentCode;     // 474: item of popup menu 13502 / string list 13500
};
// What today's records need beyond the 476 bytes, stored right after them in
// the same resource (484 bytes in all). A record of 476 bytes, written before
// the tail existed, reads as an empty tail: no vendor code and the kind of
// employer "N" (none of the others apply). Only single bytes: nothing to swap.
struct W2EFCompanyTail {
    PStr<4> vendorCode;          // 476: software vendor code (four digits), RA 20-23
    uint8_t kindOfEmployer;      // 481: 'F', 'S', 'T', 'Y' or 'N' (0: not chosen yet, read as 'N')
    uint8_t reserved[2];         // 482
};
#pragma pack(pop)
static_assert(sizeof(W2EFCompanyInfo) == 476, "W2EFCompanyInfo is stored as 476 bytes");
static_assert(offsetof(W2EFCompanyInfo, userID) == 240 && offsetof(W2EFCompanyInfo, notificationCode) == 456 &&
              offsetof(W2EFCompanyInfo, wageFileID) == 462 && offsetof(W2EFCompanyInfo, employmentCode) == 474);
static_assert(sizeof(W2EFCompanyTail) == 8);

inline constexpr ResType kW2EFResType = FourCC("w2pf");
inline constexpr SmallInt kW2EFResID = 129;
inline constexpr LongInt kW2EFStoredBytes = LongInt(sizeof(W2EFCompanyInfo) + sizeof(W2EFCompanyTail));

// Resources of the e-file dialogs.
inline constexpr SmallInt kEmploymentCodeList = 13500;   // 'STR#': one EFW2 employment code per popup item
inline constexpr SmallInt kCompanyInfoDialog = 13501;
inline constexpr SmallInt kEmploymentCodeMenu = 13502;
inline constexpr SmallInt kBox11Dialog = 13502;
inline constexpr SmallInt kEmployeeDialog = 13503;
inline constexpr SmallInt kFileInfoDialog = 13504;
inline constexpr SmallInt kKindOfEmployerMenu = 13505;
inline constexpr SmallInt kDefaultEmploymentCode = 6;     // "Regular" (R)

// ---- State of a run ------------------------------------------------------------------------

extern Boolean EFILEW2S_G_DONTASKEACHEMPLOYEE;
extern Boolean EFILEW2S_G_DROPOUTOFTHEWHOLETHING;
extern SmallInt EFILEW2S_G_BOX11CONTAINS;          // 1, 2 or 3; only 2: box 11 is not section 457
extern int64_t EFILEW2S_G_BOX11IS457TOTAL;         // cents
extern int64_t EFILEW2S_G_BOX11ISNOT457TOTAL;      // cents
extern int64_t EFILEW2S_G_THIRDPARTYSICKPAYTAX;    // cents, from the file dialog
extern LongInt EFILEW2S_G_CURRENTW2YEAR;           // the tax year, from the file dialog
extern W2EFCompanyInfo EFILEW2S_W2COMPANYINFO;
extern W2EFCompanyTail EFILEW2S_W2COMPANYTAIL;
// Where the last run wrote its file (empty when none was written).
extern FSSpec EFILEW2S_G_LASTFILE;

// ---- The command and its run ---------------------------------------------------------------

// The command: the save dialog (default name "W2REPORT") and the run.
void EFILEW2S_HANDLEEFILEW2S();
// The run with the chosen file: settings, confirmations, records, the file.
// True when the file was written (a note then says where it is).
bool EFILEW2S_CONVERTW2STOEFILE(const FSSpec& file);

// ---- Settings and confirmations (EFileSettings.cpp) ---------------------------------------

// Reads 'w2pf' 129 of "Pay Defaults" (476 or 484 bytes) into
// EFILEW2S_W2COMPANYINFO / TAIL, or fills them from the current company.
void EFILEW2S_LOADDEFAULTS();
// Writes both into 'w2pf' 129 (484 bytes).
void EFILEW2S_SAVEDEFAULTS();
// Dialog 13501; true for OK (the settings are then saved).
Boolean EFILEW2S_CONFIRMCOMPANYINFO();
// Dialog 13504: the tax year (offered from the queue; another year is
// refused) and the third party sick pay tax; true for OK.
Boolean EFILEW2S_CONFIRMFILEINFO();
// Dialog 13502, only when the queue's box-11 amounts add up to more than 0.
void EFILEW2S_CHECKBOX11();

// ---- The records, without files or dialogs -----------------------------------------------------

namespace yearend::efile {

inline constexpr std::size_t kRecordLength = 512;

// A record of 512 blanks (EFILEW2S_BLANKW2BLOCK).
std::string BlankRecord();
// MacRoman text as ASCII: letters with marks lose them (é -> e, Æ -> AE,
// ß -> ss), other characters outside ASCII and control characters become
// blanks; upper-cased when asked.
std::string ToAscii(std::string_view macRoman, bool upper);
// Text form (EFILEW2S_FORMATNONNUMERIC): positions first..last (1-based,
// inclusive) are blanked and the text (as ASCII, upper-cased when asked)
// copied from the first position, cut at the last.
void PutText(std::string& record, std::string_view macRoman, int first, int last, bool upper = true);
// Number form (EFILEW2S_FORMATNUMERIC) of a count or of cents: zero-filled,
// right-aligned. The caller has checked that it fits (FitsIn).
void PutNumber(std::string& record, int64_t value, int first, int last);
// Whether value (>= 0) has at most `width` digits.
bool FitsIn(int64_t value, int width);
// Only the digits of a text (EFILEW2S_STRIPNONNUMS).
std::string DigitsOf(std::string_view text);

// An amount text in cents: blanks, "$" and commas are passed over, two
// decimals are kept and further ones cut off; text that is not a number
// reads as 0. Negative amounts come back negative.
int64_t ParseCents(std::string_view text);

// A box-12 code as the queue holds it: blanks removed, upper case.
std::string NormalizeCode(std::string_view code);
// The sum in cents of the box-12 entries a..d whose whole code equals code
// (compared without case; "DD" never answers "D").
int64_t Box12Cents(const W2QData& w2, std::string_view code);

// The employer address: text before the first return, and the rest without returns.
void SplitAddress(std::string_view text, std::string& first, std::string& second);

// The employee's working fields (MacRoman), filled from the W-2 and shown in
// the per-employee confirmation.
struct EmployeeFields {
    std::string first, middle, last, suffix;
    std::string location, delivery, city, state, zip;
    bool is457 = true;  // box 11 holds section 457 amounts
};
// The split of names and address (PREDIALOGCONVERT): first and middle name
// from slot 18, last name and suffix from slot 34 (the suffix left-justified),
// the address from the second long string.
EmployeeFields SplitEmployee(const W2QData& w2, SmallInt box11Contains);

// Everything a file is built from.
struct Input {
    W2EFCompanyInfo company{};
    W2EFCompanyTail tail{};
    LongInt year = 0;
    int64_t thirdPartySickPayTax = 0;
    SmallInt box11Contains = 1;
    char employmentCode = 0;  // RE 219 (0: from the company's employment-code index)
    std::vector<W2QData> w2s;
    // The per-employee confirmation: may change the fields; false cancels the
    // whole file. Not set: every W-2 goes as split.
    std::function<bool(const W2QData&, EmployeeFields&)> confirm;
};
struct Result {
    bool ok = false;          // records built
    bool cancelled = false;   // the user cancelled a confirmation
    std::string error;        // why not (UTF-8), naming the employee and the box
    // What must be fixed before the file can be written (UTF-8, one sentence
    // each, naming the employee and the box or the company's field); error
    // then lists them all.
    std::vector<std::string> problems;
    // What the confirmation of a written file tells (UTF-8): W-2s filed
    // without a social security number, box-12 codes the file has no field for.
    std::vector<std::string> notes;
    std::vector<std::string> records;  // each kRecordLength bytes of ASCII
    int rwCount = 0;
    int roCount = 0;
    int64_t box11Is457 = 0;
    int64_t box11IsNot457 = 0;
};
// RA, RE, RW (RO) for each W-2, RT, RU when any RO, RF.
Result BuildEFW2(const Input& input);

// Writes the records into a new file beside target (type 'TEXT', creator
// 'DivA', owner-only) and swaps it in under target's name; on any failure the
// scratch file goes and a file standing under that name is left as it was.
OSErr WriteRecordsBeside(const FSSpec& target, const std::vector<std::string>& records);

// The year of the queued W-2s: 0 for an empty queue, -1 when they differ.
LongInt QueueYear(const std::vector<W2QData>& w2s);

}  // namespace yearend::efile

// Resets this unit's globals (the program's reset calls it).
void EFILEW2S_RESETGLOBALS();

// Year-end forms: the numbering of the W-2 and 1099 form fields, the two
// queued-form records and the queue files that hold them.
//
// A form on screen is a numbered set of text fields (from 1) and eight check
// boxes (1 to 8). The W-2 has 41 fields; the 1099 kinds 1 (Div), 2 (Int) and
// 3 (Misc) have 20, 15 and 25. Every field holds its text as shown: amounts as
// decimal text with a point, two decimals and no thousands separators,
// multi-line fields with a carriage return between lines.
//
// Queue files live in the company's data folder (folder-table slot 1), type
// 'PW2q', creator 'DivA', one fixed-size record after another from byte 0 with
// no header: record n (from 0) at n × record size. They hold social security
// numbers, so they are the owner's alone (0600); the platform writes every
// change beside the file and swaps it in at the close, so a failed write
// leaves the queue as it was.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"
#include "platform/TextEdit.h"

namespace yearend {

// ---- Field numbers --------------------------------------------------------------

// W-2 text fields (the comment gives the box printed on the form).
enum W2Field : int {
    kW2ControlNumber = 1,     // a
    kW2Employer = 2,          // c, several lines (first long string)
    kW2EmployerID = 3,        // b
    kW2StateID1 = 4,          // 15, employer's state ID, first state
    kW2SSN = 5,               // d
    kW2AllocatedTips = 6,     // 8
    kW2AdvanceEIC = 7,        // 9
    kW2FederalTax = 8,        // 2
    kW2Wages = 9,             // 1
    kW2SSTax = 10,            // 4
    kW2SSWages = 11,          // 3
    kW2SSTips = 12,           // 7
    kW2MedicareWages = 13,    // 5
    kW2MedicareTax = 14,      // 6
    kW2Nonqualified = 15,     // 11
    kW2Box14 = 16,            // 14, up to three lines (third long string)
    kW2Box12aAmount = 17,     // 12a amount (fourth long string)
    kW2FirstName = 18,        // e, first and middle name
    kW2StateTax1 = 19,        // 17
    kW2StateWages1 = 20,      // 16
    kW2State1 = 21,           // 15, postal abbreviation
    kW2StateTax2 = 22,
    kW2StateWages2 = 23,
    kW2State2 = 24,
    kW2LocalTax1 = 25,        // 19
    kW2LocalWages1 = 26,      // 18
    kW2Locality1 = 27,        // 20
    kW2LocalTax2 = 28,
    kW2LocalWages2 = 29,
    kW2Locality2 = 30,
    kW2DependentCare = 31,    // 10
    kW2Box12aCode = 32,
    kW2StateID2 = 33,         // 15, employer's state ID, second state
    kW2LastName = 34,         // e, last name (a suffix may follow after a comma)
    kW2EmployeeAddress = 35,  // f, several lines (second long string)
    kW2Box12bCode = 36,
    kW2Box12bAmount = 37,
    kW2Box12cCode = 38,
    kW2Box12cAmount = 39,
    kW2Box12dCode = 40,
    kW2Box12dAmount = 41,
};
inline constexpr int kW2FieldCount = 41;
// W-2 check boxes (4 to 7 are kept but not shown).
enum W2Check : int { kW2CheckStatutory = 1, kW2CheckThirdPartySick = 2, kW2CheckRetirement = 3, kW2CheckVoid = 8 };

// The code and amount fields of box 12 slot 1..4 (a..d).
inline constexpr int kW2Box12CodeField[5] = {0, kW2Box12aCode, kW2Box12bCode, kW2Box12cCode, kW2Box12dCode};
inline constexpr int kW2Box12AmountField[5] = {0, kW2Box12aAmount, kW2Box12bAmount, kW2Box12cAmount, kW2Box12dAmount};

// 1099 kinds and their field counts.
enum Form1099Kind : int { k1099Div = 1, k1099Int = 2, k1099Misc = 3 };
// The number of text fields of a 1099 kind (any kind above 2 is Misc: 25).
int FieldCountOf1099(int kind);
inline constexpr int k1099MaxFields = 33;  // fields a 1099 record can hold

// Fields 1 to 7, the same for every 1099 kind.
enum Form1099Field : int {
    k1099Payer = 1,            // name and address, several lines
    k1099PayerID = 2,
    k1099RecipientID = 3,
    k1099RecipientName = 4,
    k1099Street = 5,
    k1099CityStateZip = 6,
    k1099Account = 7,
};
// Box fields by kind (the comment gives the box printed on the form).
enum Form1099DivField : int {
    kDivOrdinary = 8,            // 1a
    kDivQualified = 9,           // 1b
    kDivCapitalGain = 10,        // 2a
    kDivSection1250 = 11,        // 2b
    kDivSection1202 = 12,        // 2c
    kDivCollectibles = 13,       // 2d
    kDivNondividend = 14,        // 3
    kDivFederalTax = 15,         // 4
    kDivInvestmentExpenses = 16, // 5
    kDivForeignTax = 17,         // 6
    kDivForeignCountry = 18,     // 7
    kDivCashLiquidation = 19,    // 8
    kDivNoncashLiquidation = 20, // 9
};
enum Form1099IntField : int {
    kIntRoutingNumber = 8,
    kIntInterest = 9,             // 1
    kIntEarlyWithdrawal = 10,     // 2
    kIntSavingsBonds = 11,        // 3
    kIntFederalTax = 12,          // 4
    kIntInvestmentExpenses = 13,  // 5
    kIntForeignTax = 14,          // 6
    kIntForeignCountry = 15,      // 7
};
enum Form1099MiscField : int {
    kMiscRents = 8,              // 1
    kMiscRoyalties = 9,          // 2
    kMiscOtherIncome = 10,       // 3
    kMiscFederalTax = 11,        // 4
    kMiscFishingBoat = 12,       // 5
    kMiscMedical = 13,           // 6
    kMiscNonemployee = 14,       // 7
    kMiscSubstitute = 15,        // 8
    kMiscCropInsurance = 16,     // 10
    kMiscGoldenParachute = 17,   // 13
    kMiscAttorney = 18,          // 14
    kMiscSection409A = 19,       // 15a and 15b
    kMiscStateTax1 = 20,         // 16, first line
    kMiscStateNumber1 = 21,      // 17, first line
    kMiscStateIncome1 = 22,      // 18, first line
    kMiscStateTax2 = 23,
    kMiscStateNumber2 = 24,
    kMiscStateIncome2 = 25,
};
// 1099 check boxes (5 to 8, and 3 outside Misc, are kept but not shown).
enum Form1099Check : int { k1099CheckVoid = 1, k1099CheckCorrected = 2, k1099CheckDirectSales = 3, k1099CheckSecondTIN = 4 };

// ---- Queue files ----------------------------------------------------------------

inline constexpr const char* kW2QueueName = "Payroll W2 Queue";
inline constexpr const char* kDivQueueName = "Payroll 1099 Div Queue";
inline constexpr const char* kIntQueueName = "Payroll 1099 Int Queue";
inline constexpr const char* kMiscQueueName = "Payroll 1099 Misc Queue";
// The name a queue takes while the queue window copies the kept entries.
inline constexpr const char* kBUQueueName = "BU Queue";
inline constexpr OSType kQueueFileType = FourCC("PW2q");
inline constexpr OSType kQueueCreator = FourCC("DivA");
// The queue of a 1099 kind (Misc for any kind above 2).
const char* QueueNameOf1099(int kind);

// ---- Stored records -------------------------------------------------------------

#pragma pack(push, 2)
// One queued W-2 (3634 bytes, type name "W2QData"; only the year is a number).
// Fields 2, 35, 16 and 17 are kept in the four long strings; every other field
// n in slot n (cut to 51 characters). Slots 2, 16, 17, 35 and 42 to 50 are empty.
struct W2QData {
    Str255 longs[4];        // 0: fields 2, 35, 16, 17
    PStr<51> slots[50];     // 1024: slot n at slots[n - 1]
    Boolean flags[8];       // 3624: check box n at flags[n - 1]
    SmallInt year;          // 3632: tax year of the form
};
// One queued 1099 (8470 bytes, type name "New1099QueueRec").
struct New1099QueueRec {
    SmallInt year;          // 0: tax year of the form
    Str255 strings[33];     // 2: field n at strings[n - 1]; beyond the kind's count empty
    Boolean flags[20];      // 8450: check box n at flags[n - 1] (1 to 8); 9 to 20 always false
};
#pragma pack(pop)
static_assert(sizeof(W2QData) == 3634, "W2QData is stored as 3634 bytes");
static_assert(offsetof(W2QData, slots) == 1024 && offsetof(W2QData, flags) == 3624 &&
              offsetof(W2QData, year) == 3632);
static_assert(sizeof(New1099QueueRec) == 8470, "New1099QueueRec is stored as 8470 bytes");
static_assert(offsetof(New1099QueueRec, strings) == 2 && offsetof(New1099QueueRec, flags) == 8450);
inline constexpr LongInt kW2QDataBytes = 3634;
inline constexpr LongInt kNew1099QueueRecBytes = 8470;

// ---- The form without its window ----------------------------------------------------

// A form's texts by field number (1..50; [0] unused) in UTF-8, its check boxes
// (1..8; [0] unused), the form's field count and tax year: what the form
// window shows, without the window.
struct FormTexts {
    std::array<std::string, 51> text;
    std::array<bool, 9> check{};
    int fieldCount = kW2FieldCount;
    SmallInt year = 0;
};

// The field-to-record mapping of a W-2: fields 2/35/16/17 to the long strings
// (255 characters at most), every other field 1..fieldCount to its slot (cut to
// 51 characters), check boxes 1..8 to the flags, the year.
W2QData W2QDataFromForm(const FormTexts& form);
// And back: field n from its long string or slot n for n = 1..41; fieldCount 41.
FormTexts FormFromW2QData(const W2QData& record);
// The text of W-2 field n as stored (long string or slot), UTF-8; empty
// outside 1..50.
std::string W2QField(const W2QData& record, int field);
// A 1099 record: strings 1..fieldCount from the fields (255 characters at
// most), the rest empty; flags 1..8 from the check boxes; the year.
New1099QueueRec Rec1099FromForm(const FormTexts& form);
// The text of 1099 field n (1..33) as stored, UTF-8; empty outside 1..33.
std::string Rec1099Field(const New1099QueueRec& record, int field);

// Writes one record into its queue in the company data folder: position -1
// appends, n >= 0 replaces record n (n may be at most the number of records).
// The file is created ('PW2q', 'DivA', 0600) when missing. False on any
// failure (create, open, position, write, flush, close); the queue is then as
// it was. No alert here.
bool WriteW2QueueRecord(const W2QData& record, SmallInt position);
bool Write1099QueueRecord(const std::string& queueName, const New1099QueueRec& record, SmallInt position);
// Appends all the records to the 1099 queue in one write: all of them or,
// on any failure, none (the queue is then as it was). An empty list creates
// the queue when it is missing.
bool Append1099QueueRecords(const std::string& queueName, const std::vector<New1099QueueRec>& records);
// Every whole record of the queue, in order (false: no file, or it cannot be
// read; out is then empty).
bool ReadW2Queue(std::vector<W2QData>& out);
// Every whole record of the W-2 queue file of that name in the company data
// folder; a read error ends the reading and keeps the records read before it.
// False only when the file cannot be opened.
bool ReadW2QueueFile(const Str255& name, std::vector<W2QData>& out);
// The long string (0..3) a W-2 field is kept in: fields 2, 35, 16 and 17;
// -1 for a field kept in its slot.
int W2LongStringOf(int field);
bool Read1099Queue(const std::string& queueName, std::vector<New1099QueueRec>& out);
// Whether the queue file exists in the company data folder.
bool QueueExists(const std::string& queueName);

// An amount text read exactly, in cents: blanks around it, a "$" and a
// leading "-" are allowed, thousands separators only as commas between groups
// of three digits, at most two decimals after a point. An empty text is 0.
// Anything else ("abc", "1.234,56", "12.345", "1,23") does not read: nullopt.
std::optional<int64_t> ExactCents(std::string_view text);

// The largest amount a box of a W-2 takes: what an amount field of the
// filing file holds (11 digits of cents, 999,999,999.99).
constexpr int64_t kLargestBoxCents = 99999999999;
// A box's amount text read strictly as money (blank is 0) into cents, from
// 0.00 to kLargestBoxCents; false for any other text.
bool ReadBoxCents(std::string_view text, int64_t& cents);
// The amount of a box's text in cents, summed in 64 bits; 0 for a text that
// is not an amount.
int64_t BoxCents(std::string_view text);

// The form on screen (W2REPORTUTILS_THETEXTS / THECHKBXS, fields 1 to
// W2REPORTUTILS_MAXIMUMFIELDS) as FormTexts; year as given.
FormTexts FormFromScreen(SmallInt year);
// Puts the form's texts and check boxes into the fields on screen.
void FormToScreen(const FormTexts& form);

}  // namespace yearend

// ---- The form window's fields (owned by the form windows, used here) -------------------

// The text fields of the form on screen, [1..50] ([0] unused); nil where none.
extern TEHandle W2REPORTUTILS_THETEXTS[51];
// The check boxes, [1..8] ([0] unused); nil where none.
extern ControlHandle W2REPORTUTILS_THECHKBXS[9];
// The number of text fields of the form on screen: 41, or 20/15/25 for a 1099.
extern SmallInt W2REPORTUTILS_MAXIMUMFIELDS;
// The form window's menu "Report" (nil while no form window is open).
extern MenuHandle W2REPORTUTILS_TEMPMENU;
// Queue positions: -1 appends, n >= 0 replaces record n.
extern SmallInt W2REPORTS_MAINQUEUEPOSITION;
extern SmallInt V11W2REPORTS_MAINQUEUEPOSITION;
// The queue of the 1099 kind on screen.
extern Str255 V11W2REPORTS_TEN99QUEUENAME;

// The "View/Print Queue…" item of the form window's menu.
inline constexpr SmallInt kViewQueueMenuItem = 7;

// get true: the field's text into text (at most 255 characters); get false:
// the field's text := text.
void W2REPORTS_W2STRINGFIELD(TEHandle field, Str255& text, Boolean get);
void V11W2REPORTS_W2STRINGFIELD(TEHandle field, Str255& text, Boolean get);
// Writes the W-2 on screen (with the year of the in-memory form,
// W2REPORTUTILS_THEW2DATA) at W2REPORTS_MAINQUEUEPOSITION of "Payroll W2
// Queue". A new form (position -1) of an employee already queued for that
// year (same social security number and name) takes the place of his first
// form, and any further ones are taken out; else it is appended. On success
// after an add, enables "View/Print Queue…". False (after a stop alert 1045
// saying the form was not added) when it could not be written.
Boolean W2REPORTS_ADDTOW2QUEUE(Boolean formFlag);
// The 1099 twin: V11W2REPORTS_PUTDATAINFILE.
Boolean V11W2REPORTS_ADDTOW2QUEUE(Boolean formFlag);
// Writes the 1099 on screen at V11W2REPORTS_MAINQUEUEPOSITION of
// V11W2REPORTS_TEN99QUEUENAME; a new form of a recipient already queued for
// that year (same identification number, name and account number) replaces
// his as the W-2 does. False (after the alert) on failure.
Boolean V11W2REPORTS_PUTDATAINFILE();
// Field (1..33) of record (from 1) of the current 1099 queue; empty on any failure.
Str255 V11W2REPORTS_RETURNDATAFROMFILE(SmallInt field, SmallInt record);
// "X" when flag (1..20) of record (from 1) of the current 1099 queue is set, else empty.
Str255 V11W2REPORTS_RETURNCHECKFROMFILE(SmallInt flag, SmallInt record);

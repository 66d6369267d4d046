// The forms-exchange file: the text file from which the separate forms
// program fills government forms. One record per line, fields separated by
// TAB, each line ended by CR (CR LF when RFUNIVERSALEXPORTER_G_SENDINGTOWINDOWS
// is set); the first field is the record's three-letter tag.
//
// Field text is MacRoman cut to 255 bytes after escaping: CR becomes "\r",
// TAB "\t", bytes 32-126 stay, every other byte is dropped.
//
// Values have one form whatever the locale of the machine or the program's
// date settings: money is cents written with a point and two decimals and
// thousands commas (none when the program's no-separator setting is on),
// hours thousandths with three decimals, dates "MM/DD/YY".
//
// The file holds Social Security numbers: it is made by the file layer (the
// owner's alone, 0600); files handed to another program go into the private
// exchange folder below and are deleted by whoever consumes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "company/DiskUtils.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"

struct EmployeeLine;

// Lines end CR LF instead of CR.
extern bool RFUNIVERSALEXPORTER_G_SENDINGTOWINDOWS;

// The escaping alone, in place.
void RFUNIVERSALEXPORTER_OUFCHECKLINEFORTEXT(Str255& text);
// Writes one escaped field at the mark of refNum, then TAB, or the line end
// when endOfLine. The result of the last write is left in GLOBALVARIABLES_THEERR;
// a failed write does not stop the writer.
void RFUNIVERSALEXPORTER_OUFPUTLINE(const Str255& text, SmallInt refNum, bool endOfLine);

// The record writers; each returns 0.
SmallInt RFUNIVERSALEXPORTER_WRITEVERSION(SmallInt refNum);
// "DAT": the period of GLOBALVARIABLES_THEDATEMODE, recomputed first.
SmallInt RFUNIVERSALEXPORTER_WRITEDATEINFO(SmallInt refNum);
// "CMP" from the open company (GLOBALVARIABLES_CURRENTCOMPANY and
// GLOBALVARIABLES_G_VERSION10COMPINFO) with employeeCount employees.
SmallInt RFUNIVERSALEXPORTER_WRITECOMPANYDATA(SmallInt refNum, LongInt employeeCount);
// "EMP" of one employee.
SmallInt RFUNIVERSALEXPORTER_WRITEEMPLOYEEDATA(SmallInt refNum, const EmployeeLine& line);
// "MAC": "0" when flag, else "1".
SmallInt RFUNIVERSALEXPORTER_WRITEMACLINE(SmallInt refNum, bool flag);

// Sets the bounds of GLOBALVARIABLES_THEDATEMODE from its mode (the time of
// day of both bounds is the current time, except in modes 4 and 5).
void RFUNIVERSALEXPORTER_RFFIGUREBETWEENDATES();
// The last day of month (1-12) of year; 31 for other month numbers.
SmallInt RFUNIVERSALEXPORTER_GETLASTDAYRF(SmallInt month, SmallInt year);

// Totals of one pay date (memory only), cents.
struct FJRec {
    LongWord payDate = 0;
    int64_t gross[3] = {};  // always equal
    int64_t ssWages = 0, ssTips = 0, ssTax = 0;
    int64_t medicareWages = 0;  // up to the threshold
    int64_t medicareTax = 0;
    int64_t federalWages = 0, federalTax = 0;
    int64_t futaWages = 0, futaTax = 0;
    int64_t sutaWages = 0, sutaTax = 0;
    int64_t stateWages = 0, stateTax = 0;
    int64_t advanceEIC = 0;
    int64_t employerSS = 0, employerMedicare = 0;
    int64_t additionalMedicare = 0;
    int64_t medicareWagesAbove = 0;  // above the threshold
};

// The employee's data of one "EMP" line besides the employee record.
struct EmployeeLine {
    NewRecord employee{};
    Str255 listName;  // the employee's file name
    int64_t gross = 0, net = 0;
    SmallInt months[3] = {};  // checks covering the 12th of each month of the quarter
    SmallInt stateAllowances = 0;
    LongInt hours = 0;  // thousandths
};

// One state-level (ESI) or local (ELI) record of an employee (memory only).
struct OUFESIRec {
    PStr<8> code;
    bool unemployment = false;
    LongWord payDate = 0;   // 0: not yet dated
    SmallInt sequence = 0;  // the item's "PIM" number
    LongInt subjectWages = 0, grossWages = 0, tips = 0, tax = 0;
    LongInt hours = 0;  // hundredths
    LongInt zero1 = 0, zero2 = 0;
    double rate = 0;
    LongWord periodStart = 0;
    LongWord payDate2 = 0;
};

// One company state-level (CSI) or local (CLI) total (memory only).
struct OUFCSIRec {
    PStr<8> code;
    LongWord payDate = 0;
    SmallInt sequence = 0;
    PStr<30> account;
    double rate = 0;
    LongInt subjectWages = 0, grossWages = 0, tips = 0, tax = 0;
    LongInt hours = 0;
    LongInt zero1 = 0, zero2 = 0;
    LongWord periodStart = 0;
    LongWord payDate2 = 0;
};

namespace yearend {

// The one forms of values in the file.
std::string ExchangeMoney(int64_t cents);
std::string ExchangeHours(int64_t thousandths);
std::string ExchangeDate(LongWord seconds);  // "MM/DD/YY"
// The escaping of one field (MacRoman bytes in, plain ASCII out as
// MacRomanToAscii spells it, cut to 255).
std::string EscapeExchangeField(std::string_view macRoman);
// Writes the fields as one line.
void WriteExchangeRecord(SmallInt refNum, const std::vector<std::string>& fields);

// "GTO" (over all employees, with the company's state, the period start and
// the two deposit totals) or "GEN" (one employee). Outside W-2 mode a GEN
// line's Medicare tax is net of the additional Medicare tax.
void WritePayDateLine(SmallInt refNum, const FJRec& totals, bool oneEmployee, bool w2Mode, LongWord periodStart,
                      const std::string& depositType4, const std::string& depositType3);
// "ESI" (stateLevel) or "ELI".
void WriteESILine(SmallInt refNum, const OUFESIRec& rec, bool stateLevel);
// "CSI" (stateLevel) or "CLI".
void WriteCSILine(SmallInt refNum, const OUFCSIRec& rec, bool stateLevel);
// The two comment lines of a file for a tax year: the year, then the EIN.
void WriteYearComments(SmallInt refNum, SmallInt year);

// The first failed write since the last clear (noErr when none).
OSErr FirstExchangeWriteError();
void ClearExchangeWriteError();

// While a capture lives, the writers append their bytes to it instead of
// writing them to the file (so that a section can be counted before it is
// written); an inner capture takes the bytes while it lives.
class ExchangeCapture {
public:
    ExchangeCapture();
    ~ExchangeCapture();
    ExchangeCapture(const ExchangeCapture&) = delete;
    ExchangeCapture& operator=(const ExchangeCapture&) = delete;
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    std::string* previous_;
};

// The private folder for exchange and start-up files handed to another
// program: "Forms Exchange" (0700) in the user's Cleanup At Startup folder,
// made when missing.
OSErr ExchangeFolder(LongInt& dirID);
// A file name for text that came from a company or form name: ':' and
// control characters become '-', a name that would be ".", ".." or begin
// with "._" gets a leading '_', and the text is cut so that it and
// extension fit in 31 characters. The file layer stores a '/' as ':' on
// disk, so the name never leaves its folder. "untitled" for empty text.
Str255 ExchangeFileName(std::string_view macRomanText, std::string_view extension);

}  // namespace yearend

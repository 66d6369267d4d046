// The forms-exchange file: field escaping, value forms and the record writers.
#include "yearend/ExchangeFile.h"

#include <algorithm>
#include <cstdio>

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "platform/Dates.h"
#include "platform/Folders.h"
#include "platform/MacText.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"
#include "yearend/ExchangeExport.h"

// Turns payroll values into text and writes them as tagged, tab-separated records. Each record
// writer builds a list of plain strings whose positions are the columns, and WriteExchangeRecord
// passes them one by one to RFUNIVERSALEXPORTER_OUFPUTLINE, which escapes the text, adds the
// separator and hands the bytes to WriteBytes. From there they go to the innermost live capture
// or, without one, to the file. Write errors do not interrupt this path; the first one is kept
// until it is cleared. Dates, money and hours are formatted here so that every record spells them
// alike.
bool RFUNIVERSALEXPORTER_G_SENDINGTOWINDOWS = false;

namespace {

// Applied twice: to the raw field before it becomes a Str255, and again after escaping, which can
// lengthen the text.
constexpr std::size_t kMaxField = 255;
constexpr const char* kFormatVersion = "2.64";
constexpr const char* kMakerName = "Small Business Payroll";
constexpr const char* kProductLine = "Payroll 2026";
constexpr const char* kPhonePlaceholder1 = "000-000-0000";
constexpr const char* kPhonePlaceholder2 = "000-000-0000";
constexpr const char* kExchangeFolderName = "Forms Exchange";

GlobalReset g_reset([] { RFUNIVERSALEXPORTER_G_SENDINGTOWINDOWS = false; });

// Bit 0 is the lowest: for the word 6, bits 1 and 2 are set and bit 0 is not. The bit number must
// be 0 to 31.
bool BitOf(LongInt word, int bit) { return ((uint32_t(word) >> bit) & 1u) != 0; }

// Points into the innermost live ExchangeCapture, which owns the string; null means that bytes go
// to the file.
std::string* g_capture = nullptr;
OSErr g_firstError = noErr;

// While a capture is active, refNum is ignored and neither error variable changes, so counting a
// section cannot disturb the error state.
void WriteBytes(SmallInt refNum, std::string_view bytes) {
    if (bytes.empty()) return;
    if (g_capture) {
        g_capture->append(bytes);
        return;
    }
    LongInt count = LongInt(bytes.size());
    // Each write overwrites GLOBALVARIABLES_THEERR, so a later success would hide an earlier
    // failure. g_firstError is set only while it is still noErr and therefore keeps the first
    // failure.
    GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(refNum, &count, bytes.data(), Str255("raw data"));
    if (GLOBALVARIABLES_THEERR != noErr && g_firstError == noErr) g_firstError = GLOBALVARIABLES_THEERR;
}

template <std::size_t N>
std::string Text(const PStr<N>& s) {
    return std::string(s.bytes());
}

std::string Number(long value) { return std::to_string(value); }

// A date field that is empty for the zero date.
std::string DateOrEmpty(LongWord seconds) { return seconds == 0 ? std::string() : yearend::ExchangeDate(seconds); }

// Starts from a copy of now and replaces only year, month and day, so the result keeps the time of
// day of now.
LongWord WithDate(const DateTimeRec& now, int year, int month, int day) {
    DateTimeRec d = now;
    d.year = SmallInt(year);
    d.month = SmallInt(month);
    d.day = SmallInt(day);
    unsigned long secs = 0;
    DateToSeconds(&d, &secs);
    return LongWord(secs);
}

}  // namespace

namespace yearend {

OSErr FirstExchangeWriteError() { return g_firstError; }
// Clear before an export starts; otherwise FirstExchangeWriteError still reports a failure from an
// earlier one.
void ClearExchangeWriteError() { g_firstError = noErr; }

// Saving the previous target lets captures nest. They must end in the reverse order of their
// creation, or the destructor would restore the wrong target. The bytes of an inner capture are
// not passed on to the outer one.
ExchangeCapture::ExchangeCapture() : previous_(g_capture) { g_capture = &bytes_; }
ExchangeCapture::~ExchangeCapture() { g_capture = previous_; }

std::string EscapeExchangeField(std::string_view macRoman) {
    std::string out;
    for (char c : macRoman) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 13) {
            out += "\\r";
        } else if (b == 9) {
            out += "\\t";
        } else {
            out += MacRomanToAscii(std::string_view(&c, 1), false);  // letters with marks without them
        }
    }
    // The cut has to follow the escaping: 200 TABs become 400 characters, of which 255 remain.
    if (out.size() > kMaxField) out.resize(kMaxField);
    return out;
}

// 123456 cents gives "1,234.56", or "1234.56" with the no-separator setting.
std::string ExchangeMoney(int64_t cents) {
    Str255 s;
    UTILITIES_DOLLARTOSTRING(cents, s, 2);
    return Text(s);
}

// The value is in thousandths of an hour: 37500 gives "37.500".
std::string ExchangeHours(int64_t thousandths) {
    Str255 s;
    UTILITIES_DOLLARTOSTRING(thousandths, s, 3);
    return Text(s);
}

// The remainders keep each part to two digits, so the year 2026 is written as 26. Zero gets no
// special treatment here; optional dates go through DateOrEmpty instead.
std::string ExchangeDate(LongWord seconds) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", int(d.month) % 100, int(d.day) % 100, int(d.year) % 100);
    return buf;
}

// The last field gets the line end and the others a TAB. Empty fields still get their separator,
// which keeps later columns in place. An empty list writes nothing, not even a line end.
void WriteExchangeRecord(SmallInt refNum, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i)
        RFUNIVERSALEXPORTER_OUFPUTLINE(Str255::fromBytes(fields[i].substr(0, kMaxField)), refNum,
                                       i + 1 == fields.size());
}

void WritePayDateLine(SmallInt refNum, const FJRec& t, bool oneEmployee, bool w2Mode, LongWord periodStart,
                      const std::string& depositType4, const std::string& depositType3) {
    const auto M = ExchangeMoney;
    // The totals hold Medicare wages split at the threshold, while the column wants them whole:
    // 200,000.00 below and 10,000.00 above give 210,000.00.
    const int64_t medicareWages = t.medicareWages + t.medicareWagesAbove;
    std::vector<std::string> f;
    if (!oneEmployee) {
        std::string state;
        if (GLOBALVARIABLES_CURRENTCOMPANY)
            state = Text(reinterpret_cast<NewCompRec*>(*GLOBALVARIABLES_CURRENTCOMPANY)->state);
        // Columns are known only by position. This layout has the state as its second field, which
        // the "GEN" layout lacks, so the columns of the two do not line up. The deposit texts
        // arrive already formatted, and w2Mode has no effect here.
        f = {"GTO",
             state,
             ExchangeDate(t.payDate),
             M(t.gross[0]),
             M(t.gross[1]),
             M(t.gross[2]),
             M(t.ssWages),
             M(t.ssTax),
             M(medicareWages),
             M(t.medicareTax),
             M(t.federalWages),
             M(t.federalTax),
             M(t.futaWages),
             M(t.futaTax),
             M(t.sutaWages),
             M(t.sutaTax),
             M(t.stateWages),
             M(t.stateTax),
             M(t.advanceEIC),
             M(t.ssTips),
             M(t.futaWages),
             ExchangeDate(periodStart),
             ExchangeDate(t.payDate),
             "0.00",
             "0.00",
             "0.00",
             depositType4,
             depositType3,
             "0.00",
             "0.00",
             M(t.employerSS),
             M(t.employerMedicare),
             "0.00",
             "0.00"};
    } else {
        // Outside W-2 mode the additional tax moves to its own column: a Medicare tax of 150.00
        // that includes 20.00 additional is written as 130.00 and 20.00. In W-2 mode the tax stays
        // whole and the separate column is zero. The deposit texts are not used in this layout.
        const int64_t additional = w2Mode ? 0 : t.additionalMedicare;
        f = {"GEN",
             ExchangeDate(t.payDate),
             M(t.gross[0]),
             M(t.gross[1]),
             M(t.gross[2]),
             M(t.ssWages),
             M(t.ssTax),
             M(medicareWages),
             M(t.medicareTax - additional),
             M(t.federalWages),
             M(t.federalTax),
             M(t.futaWages),
             M(t.futaTax),
             M(t.sutaWages),
             M(t.sutaTax),
             M(t.advanceEIC),
             M(t.ssTips),
             M(t.futaTax),
             M(t.futaWages),
             ExchangeDate(periodStart),
             ExchangeDate(t.payDate),
             M(t.employerSS),
             M(t.employerMedicare),
             M(additional),
             M(t.medicareWagesAbove)};
    }
    WriteExchangeRecord(refNum, f);
}

}  // namespace yearend

SmallInt RFUNIVERSALEXPORTER_WRITEEMPLOYEEDATA(SmallInt refNum, const EmployeeLine& line) {
    const NewRecord& e = line.employee;
    const std::string full = Text(e.name);
    // Without a space, find gives npos and substr returns the whole name, so a single word becomes
    // the first name.
    const std::string first = full.substr(0, full.find(' '));
    const std::string listName = Text(line.listName);
    // The last name comes from the list name, up to its comma: "Smith, Ann" gives "Smith". Without
    // a comma the whole list name is used.
    const std::string last = listName.substr(0, listName.find(','));
    const bool hourly = BitOf(e.flags, efHourly);
    const std::string state = Text(e.state);
    Str255 salary;
    UTILITIES_REALTOSTRING(e.payRate, salary, 2);
    // Columns that are not assigned stay empty but are still written, so the line has 66 fields
    // even though the last one filled is f[54]. Changing the size or an index shifts what the
    // reader finds.
    std::vector<std::string> f(66);
    f[0] = "EMP";
    f[1] = first;
    f[2] = Text(RFUNIVERSALEXPORTER_RETURNMIDDLENAMEFROMNAME(Str255(e.name)));
    f[3] = last;
    f[5] = Text(e.ssn);
    f[6] = Text(e.street);
    f[7] = Text(e.city);
    f[10] = state;
    f[11] = Text(e.zip);
    f[15] = "0";
    f[16] = "0";
    f[17] = yearend::ExchangeMoney(line.gross);
    f[18] = yearend::ExchangeMoney(line.net);
    for (int m = 0; m < 3; ++m) f[19 + m] = Number(line.months[m]);
    f[22] = BitOf(e.flags, efFemale) ? "X" : "";
    f[24] = DateOrEmpty(e.hireDate);
    // The flag decides, not the date: a termination date still stored for an employee who is not
    // marked as terminated stays out of the file.
    f[25] = BitOf(e.flags, efTerminated) ? yearend::ExchangeDate(e.termDate) : "";
    f[26] = yearend::ExchangeDate(e.hireDate + 86400u);
    f[27] = DateOrEmpty(e.birthDate);
    f[28] = Text(salary);
    f[29] = Number(line.stateAllowances);
    f[30] = hourly ? "H" : "S";
    f[31] = hourly ? "X" : "";
    f[33] = state;
    f[35] = yearend::ExchangeHours(line.hours);
    f[37] = Text(e.phone);
    f[41] = state;
    f[42] = (e.filingStatus == 2 || e.filingStatus == 3) ? "Married" : "Unmarried";
    f[43] = Text(e.idNumber);
    f[54] = "R";
    yearend::WriteExchangeRecord(refNum, f);
    return 0;
}

namespace yearend {

// Hours are in hundredths here, so the money form suits them: 4050 gives "40.50". A record without
// a pay date leaves all three date columns empty, even if the other two dates are set. State-level
// lines have 16 fields, local ones 15.
void WriteESILine(SmallInt refNum, const OUFESIRec& r, bool stateLevel) {
    const bool dated = r.payDate != 0;
    std::vector<std::string> f = {stateLevel ? "ESI" : "ELI",
                                  Text(r.code),
                                  DateOrEmpty(r.payDate),
                                  Number(r.sequence),
                                  ExchangeMoney(r.subjectWages),
                                  ExchangeMoney(r.grossWages),
                                  ExchangeMoney(r.tips),
                                  ExchangeMoney(r.tax),
                                  ExchangeMoney(r.hours),
                                  ExchangeMoney(r.zero1),
                                  ExchangeMoney(r.zero2),
                                  dated ? ExchangeDate(r.periodStart) : "",
                                  dated ? ExchangeDate(r.payDate2) : "",
                                  "0.00"};
    if (stateLevel) f.push_back("0.00");
    // An empty last field makes the line finish with a TAB directly before its line end.
    f.push_back("");
    WriteExchangeRecord(refNum, f);
}

// Both levels have the same 15 columns. A local line leaves the account empty instead of dropping
// the column. As in WriteESILine, the pay date decides whether the two later dates appear.
void WriteCSILine(SmallInt refNum, const OUFCSIRec& r, bool stateLevel) {
    const bool dated = r.payDate != 0;
    Str255 rate;
    UTILITIES_REALTOSTRING(r.rate, rate, 5);
    WriteExchangeRecord(refNum, {stateLevel ? "CSI" : "CLI", Text(r.code), DateOrEmpty(r.payDate), Number(r.sequence),
                                 stateLevel ? Text(r.account) : "", ExchangeMoney(r.subjectWages),
                                 ExchangeMoney(r.grossWages), ExchangeMoney(r.tips), ExchangeMoney(r.tax), Text(rate),
                                 ExchangeMoney(r.hours), ExchangeMoney(r.zero1), ExchangeMoney(r.zero2),
                                 dated ? ExchangeDate(r.periodStart) : "", dated ? ExchangeDate(r.payDate2) : ""});
}

void WriteYearComments(SmallInt refNum, SmallInt year) {
    std::string ein;
    if (GLOBALVARIABLES_CURRENTCOMPANY) ein = Text(reinterpret_cast<NewCompRec*>(*GLOBALVARIABLES_CURRENTCOMPANY)->ein);
    // Each comment is a record of a single field, so the line contains no TAB. Without an open
    // company the second line is just the marker.
    WriteExchangeRecord(refNum, {";; " + Number(year)});
    WriteExchangeRecord(refNum, {";; " + ein});
}

// Looks the folder up first and creates it only if it is missing. dirID should be used only when
// the result is noErr.
OSErr ExchangeFolder(LongInt& dirID) {
    SmallInt vRefNum = 0;
    LongInt cleanup = 0;
    OSErr err = FindFolder(kOnSystemDisk, kChewableItemsFolderType, true, &vRefNum, &cleanup);
    if (err != noErr) return err;
    CatInfo info{};
    err = GetCatInfo(vRefNum, cleanup, 0, Str255(kExchangeFolderName), &info);
    if (err == noErr) {
        // A plain file that already has the folder's name is reported as an error and left alone.
        if (!info.isFolder) return dupFNErr;
        dirID = info.dirID;
        return noErr;
    }
    if (err != fnfErr) return err;
    return DirCreate(vRefNum, cleanup, Str255(kExchangeFolderName), &dirID);
}

Str255 ExchangeFileName(std::string_view text, std::string_view extension) {
    std::string name;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        name += (b < 32 || c == ':' || b == 127) ? '-' : c;
    }
    // Must come before the next test, because front() needs a name that is not empty.
    if (name.empty()) name = "untitled";
    // Any leading dot gets the underscore, not just the special names: ".tax" becomes "_.tax".
    if (name == "." || name == ".." || name.rfind("._", 0) == 0 || name.front() == '.') name.insert(0, 1, '_');
    // The text is cut before the extension is added, so the extension survives whole. With a limit
    // of 31, ".txt" leaves room for 27 characters. The comparison keeps the unsigned subtraction
    // from wrapping when the extension is longer than the limit.
    const std::size_t room = kMaxFileNameLength > extension.size() ? kMaxFileNameLength - extension.size() : 0;
    if (name.size() > room) name.resize(room);
    name += extension;
    return Str255::fromBytes(name);
}

}  // namespace yearend

void RFUNIVERSALEXPORTER_OUFCHECKLINEFORTEXT(Str255& text) {
    text = Str255::fromBytes(yearend::EscapeExchangeField(text.bytes()));
}

void RFUNIVERSALEXPORTER_OUFPUTLINE(const Str255& text, SmallInt refNum, bool endOfLine) {
    // Escaping comes before the separator is added, so the only real TAB and line end bytes in the
    // output are the ones that structure it.
    std::string bytes = yearend::EscapeExchangeField(text.bytes());
    if (!endOfLine) {
        bytes += '\t';
    } else {
        bytes += '\r';
        if (RFUNIVERSALEXPORTER_G_SENDINGTOWINDOWS) bytes += '\n';
    }
    WriteBytes(refNum, bytes);
}

SmallInt RFUNIVERSALEXPORTER_WRITEVERSION(SmallInt refNum) {
    yearend::WriteExchangeRecord(refNum, {"VER", kFormatVersion, kMakerName, kProductLine});
    return 0;
}

SmallInt RFUNIVERSALEXPORTER_GETLASTDAYRF(SmallInt month, SmallInt year) {
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    // Century years are leap years only when divisible by 400: 2000 gives 29, 1900 gives 28 and
    // 2024 gives 29.
    case 2: return (year % 4 == 0 && (year % 400 == 0 || year % 100 != 0)) ? 29 : 28;
    default: return 31;
    }
}

// Day and Tween return before the clock is read, so the dates already stored keep their own time
// of day. The other modes calculate both bounds again at each call.
void RFUNIVERSALEXPORTER_RFFIGUREBETWEENDATES() {
    DateFormat& p = GLOBALVARIABLES_THEDATEMODE;
    if (p.mode == DateMode::Day) {
        p.lastDate = p.firstDate;
        return;
    }
    if (p.mode == DateMode::Tween) return;
    unsigned long nowSecs = 0;
    GetDateTime(&nowSecs);
    DateTimeRec now{};
    SecondsToDate(nowSecs, &now);
    switch (p.mode) {
    case DateMode::None:
        p.firstDate = WithDate(now, 1980, 1, 1);
        p.lastDate = LongWord(nowSecs);
        break;
    case DateMode::YTD:
        p.firstDate = WithDate(now, p.year, 1, 1);
        p.lastDate = WithDate(now, p.year, 12, 31);
        break;
    case DateMode::Quarter: {
        // A quarter outside 1 to 4 leaves the previous bounds unchanged.
        if (p.quarter < 1 || p.quarter > 4) break;
        // Quarter 3 gives month 7, so the period runs from July 1 to the last day of month 9,
        // September 30.
        const int first = (p.quarter - 1) * 3 + 1;
        p.firstDate = WithDate(now, p.year, first, 1);
        p.lastDate = WithDate(now, p.year, first + 2, RFUNIVERSALEXPORTER_GETLASTDAYRF(SmallInt(first + 2), p.year));
        break;
    }
    case DateMode::Month:
        p.firstDate = WithDate(now, p.year, p.month, 1);
        p.lastDate = WithDate(now, p.year, p.month, RFUNIVERSALEXPORTER_GETLASTDAYRF(p.month, p.year));
        break;
    default: break;
    }
}

SmallInt RFUNIVERSALEXPORTER_WRITEDATEINFO(SmallInt refNum) {
    // Must run before the record is built, since the last two fields are the bounds it sets.
    RFUNIVERSALEXPORTER_RFFIGUREBETWEENDATES();
    const DateFormat& p = GLOBALVARIABLES_THEDATEMODE;
    yearend::WriteExchangeRecord(refNum, {"DAT", Number(p.year), p.mode == DateMode::Quarter ? Number(p.quarter) : "0",
                                          p.mode == DateMode::Month ? Number(p.month) : "0",
                                          yearend::ExchangeDate(p.firstDate), yearend::ExchangeDate(p.lastDate)});
    return 0;
}

SmallInt RFUNIVERSALEXPORTER_WRITECOMPANYDATA(SmallInt refNum, LongInt employeeCount) {
    // Both records start zeroed, so without an open company the line still has all 39 columns.
    NewCompRec c{};
    version10CompInfoRec v{};
    if (GLOBALVARIABLES_CURRENTCOMPANY) c = *reinterpret_cast<NewCompRec*>(*GLOBALVARIABLES_CURRENTCOMPANY);
    if (GLOBALVARIABLES_G_VERSION10COMPINFO)
        v = *reinterpret_cast<version10CompInfoRec*>(*GLOBALVARIABLES_G_VERSION10COMPINFO);
    std::vector<std::string> f(39);
    f[0] = "CMP";
    f[1] = Text(c.name);
    f[2] = Text(c.name2);
    f[3] = Text(c.address);
    f[4] = Text(v.address2);
    f[5] = Text(c.city);
    f[6] = Text(c.state);
    f[9] = Text(c.zip);
    f[16] = Text(c.phone);
    f[18] = Text(v.fax);
    f[20] = Text(c.ein);
    f[21] = kPhonePlaceholder1;
    f[22] = kPhonePlaceholder2;
    f[23] = Text(v.contactTitle);
    f[24] = Text(v.contact);
    f[25] = Text(v.contactPhone);
    f[28] = Number(employeeCount);
    f[30] = Text(v.email);
    f[36] = "R";
    f[38] = "N";
    yearend::WriteExchangeRecord(refNum, f);
    return 0;
}

SmallInt RFUNIVERSALEXPORTER_WRITEMACLINE(SmallInt refNum, bool flag) {
    yearend::WriteExchangeRecord(refNum, {"MAC", flag ? "0" : "1"});
    return 0;
}

// Scans backwards and collects the second word from the end: counter falls by one at each space,
// and letters count only while it is 2. "Ann Marie Smith" gives "Marie", and a name of four words
// gives its third.
Str255 RFUNIVERSALEXPORTER_RETURNMIDDLENAMEFROMNAME(const Str255& name) {
    const std::string_view s = name.bytes();
    int counter = 3;
    std::string middle;
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] == ' ') {
            --counter;
            continue;
        }
        if (counter == 2) middle.insert(middle.begin(), s[i]);
    }
    // Still 2 at the end means the name had a single space, so the collected word is the first
    // name: "Ann Smith" has no middle name.
    if (counter == 2) middle.clear();
    return Str255::fromBytes(middle);
}

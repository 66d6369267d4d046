// Imports into the pay run: the job-cost hours file of the accounting program.
#include "timecards/ImportEmployees.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>
#include <string>

#include "app/GlobalVariables.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "payrun/ProcessPayrollHours.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

// Reads the chosen job-cost hours file and puts its figures into the income items of the loaded
// employee. The bytes go through AsMacRoman, are split into rows by ForEachRow and into fields by
// FillRow; the import then keeps the rows naming this employee and sums them by income item. Items
// are changed only after the last row is read, and the lines refused are told together at the end.
// The employee, the income list and the file's FSSpec come from globals, so all three must be set
// before the import is called.
Str255 IMPORTEMPLOYEES_IMPORTHOURSFROM;

namespace {
void Reset() { IMPORTEMPLOYEES_IMPORTHOURSFROM = Str255(); }
const GlobalReset kResetImportEmployees(&Reset);


// Tells UTF-8 from other text by the shape of its byte sequences. Plain ASCII also passes, with
// nonAscii false, so the caller can tell text that needs no conversion.
bool ValidUtf8(std::string_view s, bool& nonAscii) {
    nonAscii = false;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        // C0 and C1 could only begin an overlong form of an ASCII character, so they are refused.
        // The pair C3 A9 passes with one byte to follow.
        if ((c & 0xE0) == 0xC0 && c >= 0xC2) extra = 1;
        else if ((c & 0xF0) == 0xE0) extra = 2;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4) extra = 3;
        else return false;
        // A sequence cut off by the end of the text is refused before its bytes are read: a lone
        // C3 at the end gives i + 1 == size.
        if (i + std::size_t(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + std::size_t(k)]) & 0xC0) != 0x80) return false;
        i += std::size_t(extra) + 1;
    }
    return true;
}


NewRecord* LoadedEmployee() {
    return GLOBALVARIABLES_MAINBLOCK ? *reinterpret_cast<NewRecord**>(GLOBALVARIABLES_MAINBLOCK) : nullptr;
}

// The loaded employee's income item for a row: by income title, else the
// first income tied to the job of that title.
RecInMemHndl MatchingSource(const Str255& job, const Str255& income) {
    // The whole list is searched by title before the job is tried, so a title match late in the
    // list wins over a job match early in it. Upper and lower case and accents make no difference.
    for (RecInMemHndl i = GLOBALVARIABLES_FIRSTINCOME; i; i = (**i).next)
        if (EqualString(Str255((**i).title), income, false, false)) return i;
    const LongInt jobId = JOBCOSTING_SEARCHFORJOB(job);
    if (jobId < 0) return nullptr;
    // When several incomes share the job, only the first in the list receives the hours.
    for (RecInMemHndl i = GLOBALVARIABLES_FIRSTINCOME; i; i = (**i).next)
        if ((**i).jobId == jobId) return i;
    return nullptr;
}

std::string LineList(const std::vector<long>& lines) {
    std::string s;
    for (std::size_t k = 0; k < lines.size(); ++k) s += (k ? ", " : "") + std::to_string(lines[k]);
    return s;
}

}  // namespace

namespace importemployees {

std::string AsMacRoman(std::string_view bytes) {
    bool bom = bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (bom) bytes.remove_prefix(3);
    bool nonAscii = false;
    // ASCII is the same in both encodings and skips the conversion. Text that fails the check is
    // returned byte for byte, though without a leading byte-order mark.
    if (ValidUtf8(bytes, nonAscii) && (nonAscii || bom)) return Utf8ToMacRoman(bytes);
    return std::string(bytes);
}

void FillRow(std::string_view text, const RowFormat& format, Row& row) {
    // ForEachRow passes the same Row again and again, so every field is emptied first; otherwise a
    // short row would keep the cells of a longer one before it.
    row.fields.assign(std::size_t(format.maxFields) + 1, Str255());
    row.fieldCount = 0;
    std::string field;
    int index = 1;
    auto endField = [&] {
        if (index <= format.maxFields || format.laterFieldsReplaceLast) {
            // With maxFields 10, a twelfth field has index 12 but is stored at 10 over the earlier
            // one, and fieldCount stays 10.
            const int at = std::min(index, format.maxFields);
            row.fields[std::size_t(at)] = Str255::fromBytes(std::string_view(field).substr(0, format.fieldLength));
            row.fieldCount = std::max(row.fieldCount, at);
        }
        field.clear();
        ++index;
    };
    for (const char c : text) {
        if (c == '\t' || (c == 3 && format.etxEndsField)) endField();
        else if (field.size() < 255) field += c;
    }
    // The last field has no separator after it. An empty line therefore still counts as one field,
    // an empty one.
    endField();
}

// The row given to each is overwritten by the next line, so a callback that wants to keep it must
// copy it, as ParseRows does. Empty lines are handed over too, which keeps lineNumber in step with
// the file.
void ForEachRow(std::string_view raw, const RowFormat& format, const std::function<void(const Row&)>& each) {
    const std::string text = AsMacRoman(raw);
    Row row;
    long line = 1;
    // One row is held at a time, whatever the length of the file.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        FillRow(std::string_view(text).substr(start, i - start), format, row);
        // CR LF is one line end. In "A\r\nB" the CR at 1 ends row 1, i moves on to the LF at 2,
        // and the next row starts at 3.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        row.lineNumber = line++;
        row.ended = true;
        each(row);
        start = i + 1;
    }
    // Text that closes with a line end leaves start at its size, so no empty extra row follows.
    if (start < text.size()) {
        FillRow(std::string_view(text).substr(start), format, row);
        row.lineNumber = line;
        row.ended = false;
        each(row);
    }
}

std::vector<Row> ParseRows(std::string_view raw, const RowFormat& format) {
    std::vector<Row> rows;
    ForEachRow(raw, format, [&rows](const Row& row) { rows.push_back(row); });
    return rows;
}

std::string NoHoursText(const std::string& file, const std::string& why, const std::string& employee) {
    return file + why + "; no hours were imported for " + employee + ".";
}

// The failure is told here, so a caller only has to stop on false.
bool ReadHoursFile(const char* kind, const FSSpec& spec, std::string& bytes) {
    const OSErr err = carbonsupport::ReadWholeDataFork(spec.parID, Str255(spec.name), bytes);
    if (err == noErr) return true;
    utilities::StopMessage(Str255((std::string("The ") + kind + " " + utilities::Quoted(Str255(spec.name)).utf8() +
                                   " cannot be read (error #" + std::to_string(err) +
                                   "), so no hours were taken from it.")
                                      .c_str()));
    return false;
}

void TellUnusedLines(const char* kind, const FSSpec& spec, const std::vector<long>& unmatched,
                     const std::vector<long>& bad, const std::vector<long>& negative,
                     const std::vector<std::string>& tooLarge) {
    if (unmatched.empty() && bad.empty() && negative.empty() && tooLarge.empty()) return;
    std::string message =
        std::string("Some lines of the ") + kind + " " + utilities::Quoted(Str255(spec.name)).utf8() + " were not used.";
    if (!unmatched.empty()) message += "  No income item of the employee matches line " + LineList(unmatched) + ".";
    if (!bad.empty()) message += "  The numbers of line " + LineList(bad) + " cannot be read.";
    if (!negative.empty()) message += "  Line " + LineList(negative) + " gives a negative quantity.";
    // These refusals also go to the console; the other three kinds appear in the note alone.
    for (const std::string& refused : tooLarge) {
        message += "  " + refused + ".";
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("Hours import: " + refused));
    }
    utilities::NoteMessage(Str255(message.c_str()));
}

bool ReadNumber(const Str255& text, double& value) {
    std::string s(text.bytes());
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    value = 0;
    if (s.empty()) return true;
    // Read strictly ("40,5" and "1e5" are no numbers); hours, units and rates
    // of a row stay well inside what the check's fields hold.
    double read = 0;
    // The limits themselves are refused: 999999 passes, 1000000 does not. Negative numbers pass,
    // and the hours import sorts them out itself so they are told under their own reason.
    if (!utilities::ReadNumber(Str255::fromBytes(s), 5, read) || read <= -1e6 || read >= 1e6) return false;
    value = read;
    return true;
}

}  // namespace importemployees

// "I=1042" becomes "1042" and "I=10=42" becomes "1042"; text without "=" stays as it is.
void IMPORTEMPLOYEES_STRIPUPTOEQUALS(Str255& text) {
    std::string s(text.bytes());
    const std::size_t eq = s.find('=');
    if (eq != std::string::npos) s.erase(0, eq + 1);
    std::string out;
    for (char c : s)
        if (c != '=') out += c;
    text = Str255::fromBytes(out);
}

void IMPORTEMPLOYEES_IMPORTJCHOURSTEXT() {
    const NewRecord* employee = LoadedEmployee();
    if (!employee) return;
    const FSSpec& spec = processpayroll::gImportHoursSpec;
    std::string bytes;
    if (!importemployees::ReadHoursFile("hours file", spec, bytes)) return;
    // The rows of one income add up, and their sum replaces the quantities
    // the check was loaded with (so reading the file again changes nothing).
    struct Sum {
        RecInMemHndl item;
        double quantity = 0, rate = 0;   // the rate: the last one given (0 leaves the income's)
        // Each row is rounded to thousandths before adding, so fractions gather no floating-point
        // error: 1.25 and 0.5 give 1250 + 500 = 1750.
        int64_t extra1 = 0, extra2 = 0;  // thousandths of an hour, summed whole
        std::vector<long> lines;
    };
    std::vector<Sum> sums;
    std::vector<long> unmatched, bad, negative;
    std::vector<std::string> tooLarge;
    for (const importemployees::Row& row : importemployees::ParseRows(bytes)) {
        const std::string_view key = row.fields[1].bytes();
        if (key.empty()) continue;
        Str255 value = row.fields[1];
        IMPORTEMPLOYEES_STRIPUPTOEQUALS(value);
        Str255 own;
        // The first letter of the key says which of the employee's own values the rest is compared
        // with. Rows with any other letter, such as headings, are passed over without a message.
        switch (key[0]) {
        case 'I': case 'i': own = Str255(employee->idNumber); break;
        case 'S': case 's': own = Str255(employee->ssn); break;
        case 'N': case 'n': own = Str255(employee->name); break;
        default: continue;
        }
        // Rows of other employees drop out before their numbers are read, so the lines told at the
        // end concern this employee only.
        if (!EqualString(own, value, false, false)) continue;
        double rate = 0, quantity = 0, extra1 = 0, extra2 = 0;
        if (!importemployees::ReadNumber(row.fields[4], rate) || !importemployees::ReadNumber(row.fields[5], quantity) ||
            !importemployees::ReadNumber(row.fields[6], extra1) || !importemployees::ReadNumber(row.fields[7], extra2)) {
            bad.push_back(row.lineNumber);
            continue;
        }
        if (rate < 0 || quantity < 0 || extra1 < 0 || extra2 < 0) {
            negative.push_back(row.lineNumber);
            continue;
        }
        const Str255 job = Str255::fromBytes(row.fields[2].bytes().substr(0, 40));
        const Str255 income = Str255::fromBytes(row.fields[3].bytes().substr(0, 40));
        // The match comes after the number checks, so a line is listed under one reason only.
        RecInMemHndl item = MatchingSource(job, income);
        if (!item) {
            unmatched.push_back(row.lineNumber);
            continue;
        }
        auto sum = std::find_if(sums.begin(), sums.end(), [&](const Sum& s) { return s.item == item; });
        if (sum == sums.end()) sum = sums.insert(sums.end(), Sum{item});
        // Quantities add up but rates do not: rows giving 15, blank and 18 leave 18.
        if (rate != 0) sum->rate = rate;
        sum->quantity += quantity;
        sum->extra1 += UTILITIES_ROUND(extra1 * 1000.0);
        sum->extra2 += UTILITIES_ROUND(extra2 * 1000.0);
        sum->lines.push_back(row.lineNumber);
    }
    // The differential hours are kept in thousandths in a LongInt: a sum it
    // cannot hold is refused, naming its lines and the limit, and the income
    // keeps what it was loaded with.
    constexpr int64_t kMostThousandths = std::numeric_limits<LongInt>::max();
    // A refused sum skips its own item only; the others are still written. Incomes with no usable
    // row in the file are not touched.
    for (const Sum& sum : sums) {
        const int64_t largest = std::max(sum.extra1, sum.extra2);
        if (largest > kMostThousandths) {
            std::string where = sum.lines.size() == 1 ? "Line " : "Lines ";
            for (std::size_t i = 0; i < sum.lines.size(); ++i) where += (i ? ", " : "") + std::to_string(sum.lines[i]);
            tooLarge.push_back(where + " add up to " +
                               utilities::TooLargeText("differential hours", largest, kMostThousandths, 3) +
                               ", and were not imported");
            continue;
        }
        RecInMem& r = **sum.item;
        if (sum.rate != 0) r.rec.amount = sum.rate;
        // The quantity is set even when it is 0, unlike the rate, so a matching row with a blank
        // quantity clears what was loaded.
        r.entryValue = sum.quantity;
        r.diff1Hours = LongInt(sum.extra1);
        r.diff2Hours = LongInt(sum.extra2);
    }
    importemployees::TellUnusedLines("hours file", spec, unmatched, bad, negative, tooLarge);
}

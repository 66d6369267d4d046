#include "ledgers/NewEditYTD.h"

#include <cstdint>

#include "storage/V11Logger.h"
#include "ui/Utilities.h"

SmallInt NEWEDITYTD_P7NUMADDED = 0;
SmallInt NEWEDITYTD_VCRESID = -1;

namespace neweditytd {
namespace {

constexpr LongInt kHourlyBits = (1L << 1) | (1L << 18) | (1L << 19);

std::string Money(LongInt cents, SmallInt decimals = 2) {
    Str255 text;
    UTILITIES_DOLLARTOSTRINGFORCEDSIZE(cents, text, decimals);
    return text.utf8();
}

std::string Date(LongWord seconds) {
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(seconds, 0, text, nullptr);
    return text.utf8();
}

std::string Changed(const std::string& what, const std::string& from, const std::string& to) {
    return "  (Changed " + what + " from \"" + from + "\" to \"" + to + "\")";
}

bool IsPayLine(SmallInt kind) { return kind != ytdDeduction && kind != ytdEmployer; }

}  // namespace

LongInt RateOf(LongInt amount, LongInt hours) {
    if (amount == 0 || hours <= 0) return 0;
    return UTILITIES_ROUND(double(amount) * 1000.0 / double(hours));
}

std::string LineName(const YTDRecord& row) {
    if (row.kind == ytdGeneral) {
        static const char* const kNames[] = {"Regular Pay", "Overtime",  "Double Overtime",
                                             "Commission",  "Bonus",     "EIC Payment"};
        if (row.item >= 1 && row.item <= 6) return kNames[row.item - 1];
        return "Pay line " + std::to_string(row.item);
    }
    const char* kind = row.kind == ytdDeduction ? "Deduction " : row.kind == ytdEmployer ? "Employer item " : "Income ";
    return kind + std::to_string(row.item + 1);
}

OSErr LoadPostedCheck(const Str255& employeeFile, LongInt folder, SmallInt id, EditedCheck& check) {
    check = EditedCheck{};
    setprintunit::PostedCheck stored;
    if (OSErr err = setprintunit::ReadPostedCheck(employeeFile, folder, id, stored); err != noErr) return err;
    check.id = id;
    check.index = stored.index;
    for (const YTDRecord& row : stored.rows) {
        EditLine line;
        line.row = row;
        line.name = LineName(row);
        if (IsPayLine(row.kind)) {
            if ((row.typeWord & kHourlyBits) != 0 && line.row.hours <= 0 && row.amount > 0) line.row.hours = 1000;
            line.rate = (row.typeWord & kHourlyBits) != 0 ? RateOf(row.amount, line.row.hours) : row.amount;
        }
        line.overtimeRate = RateOf(row.amount2, row.hours2);
        line.doubleOvertimeRate = RateOf(row.amount3, row.hours3);
        check.lines.push_back(std::move(line));
    }
    return noErr;
}

namespace {
// Figure i (before, earned, taken, after) of an hours group, read by value:
// the stored records are packed.
LongInt HoursFigure(const YTDHoursGroup& h, int i) {
    switch (i) {
    case 0: return h.before;
    case 1: return h.earned;
    case 2: return h.taken;
    default: return h.after;
    }
}
}  // namespace

std::vector<std::string> ChangeLines(const setprintunit::PostedCheck& stored, const EditedCheck& edited) {
    std::vector<std::string> out;
    const YTDIndexRec& a = stored.index;
    const YTDIndexRec& b = edited.index;
    if (a.checkNumber != b.checkNumber)
        out.push_back(Changed("check number", std::to_string(a.checkNumber), std::to_string(b.checkNumber)));
    if (a.postingDate != b.postingDate) out.push_back(Changed("Date 1", Date(a.postingDate), Date(b.postingDate)));
    if (a.otherDate != b.otherDate) out.push_back(Changed("Date 2", Date(a.otherDate), Date(b.otherDate)));
    static const char* const kBlocks[] = {"Vacation ", "Sick ", "Personal ", "Other "};
    static const char* const kLabels[] = {"hours before", "hours earned", "hours taken", "hours after"};
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k) {
            const LongInt va = HoursFigure(a.hours[k], i);
            const LongInt vb = HoursFigure(b.hours[k], i);
            if (va != vb)
                out.push_back(Changed(std::string("\"") + kBlocks[k] + kLabels[i] + "\"", Money(va), Money(vb)));
        }
    }
    for (const YTDRecord& row : stored.rows) {
        const EditLine* line = nullptr;
        for (const EditLine& l : edited.lines)
            if (l.row.kind == row.kind && l.row.item == row.item) {
                line = &l;
                break;
            }
        if (!line) continue;
        const std::string name = "\"" + line->name + "\"";
        const bool pay = IsPayLine(row.kind);
        if (row.amount != line->row.amount)
            out.push_back(Changed(name + " amount", Money(row.amount), Money(line->row.amount)));
        if (row.hours != line->row.hours)
            out.push_back(Changed(name + (pay ? " hours" : " tips"), Money(row.hours, pay ? 3 : 2),
                                  Money(line->row.hours, pay ? 3 : 2)));
        if (row.rate != line->row.rate)
            out.push_back(Changed(name + (pay ? " " : " wages"), Money(row.rate), Money(line->row.rate)));
    }
    return out;
}

OSErr SavePostedCheck(const Str255& employeeFile, LongInt folder, const EditedCheck& edited,
                      const std::string& employeeName, const std::string& who) {
    V11LOGGER_ADDTOLOGFILE(Str255::fromBytes("Modified pay history record of " + Date(edited.index.otherDate) +
                                             " for \"" + employeeName + "\" by " + who));
    setprintunit::PostedCheck stored;
    if (OSErr err = setprintunit::ReadPostedCheck(employeeFile, folder, edited.id, stored); err != noErr) {
        V11LOGGER_ADDTOLOGFILE(Str255::fromBytes("  (Not saved: error " + std::to_string(err) + ")"));
        return err;
    }
    std::vector<YTDRecord> rows;
    rows.reserve(edited.lines.size());
    for (const EditLine& line : edited.lines) rows.push_back(line.row);
    const OSErr err = setprintunit::ReplacePostedCheck(employeeFile, folder, edited.id, rows, edited.index);
    if (err != noErr) {
        V11LOGGER_ADDTOLOGFILE(Str255::fromBytes("  (Not saved: error " + std::to_string(err) + ")"));
        return err;
    }
    for (const std::string& line : ChangeLines(stored, edited)) V11LOGGER_ADDTOLOGFILE(Str255::fromBytes(line));
    return noErr;
}

}  // namespace neweditytd

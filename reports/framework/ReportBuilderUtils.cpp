/*
 * Builds and delivers a report whose columns the user picked, one row per employee or per
 * department. The run state holds the definition, labels and pay dates; FigurePages turns the
 * definition into positioned columns, split over as many layout pages as the width needs. For each
 * layout page Body walks all rows, lets EmployeeRow or DepartmentRow add pay-history lines into
 * the columns, writes the cells and closes with the totals kept in those same columns. Drawing,
 * HTML and plain text share this path and part only where output is written. The global date limit
 * decides which checks count.
 */
#include "reports/framework/ReportBuilderUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "company/EZEntryEditor.h"
#include "storage/FileSortUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "payrun/CheckFormValues.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Launch.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/framework/ReportText.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

// What the report runs over: either one employee file (type 'Pr01') or a list file naming several;
// Employees tells them apart by the file type.
FSSpec REPORTBUILDERUTILS_INPUTFILE{};
// When above zero, every column starts this far from the one before; at zero FigurePages spaces
// the columns by the width of a sample text.
SmallInt REPORTBUILDERUTILS_GLOBALTABSIZE = 0;
bool REPORTBUILDERUTILS_ISHTML = false;
bool REPORTBUILDERUTILS_PREVIEWINBROWSER = false;

namespace {

// Stands in Output::file when the report is drawn instead of written; the output routines compare
// with it to choose their branch, so it must never be passed on as a real file reference.
constexpr SmallInt kNoFile = -666;
constexpr SmallInt kValueNamesMenu = 1241;
constexpr SmallInt kEmployeeDataLabels = 528;
constexpr const char* kDefaultTitle = "Zeruvu Payroll Report";

// Shared by label lookup, page figuring, period collection and printing. The definition, labels
// and periods must be filled in before printing starts, because nothing on the printing path loads
// them.
reportbuilder::RunState gRun;

SmallInt Volume() { return CARBONSUPPORT_ORIGINALVOLUME; }
LongInt DataFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }

void ResetModule() {
    gRun = reportbuilder::RunState{};
    REPORTBUILDERUTILS_INPUTFILE = FSSpec{};
    REPORTBUILDERUTILS_GLOBALTABSIZE = 0;
    REPORTBUILDERUTILS_ISHTML = false;
    REPORTBUILDERUTILS_PREVIEWINBROWSER = false;
}
const GlobalReset kResetModule(&ResetModule);

// Employee data 0 to 2 and 8 upward are shown as text; 3 to 7 are amounts summed from the pay
// history. FigurePages uses this to give a text variable one column and a number one column per
// chosen value.
bool IsTextVariable(SmallInt kind, SmallInt index) {
    return kind == kRBEmployeeData && (index <= 2 || index >= 8);
}

// The value is a whole number of the smallest unit: 1250 with 2 decimals reads as 12.50.
Str255 Number(int64_t v, SmallInt decimals) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(v, text, decimals);
    return text;
}

// Value codes count from 0 but menu items from 1, so code 0 takes item 1. The name stays empty
// when the menu cannot be loaded.
Str255 ValueName(SmallInt code) {
    Str255 text;
    if (MenuRef menu = GetMenu(kValueNamesMenu)) GetMenuItemText(menu, SmallInt(code + 1), text);
    return text;
}

// The first part is widened to 64 bits before adding, so the sum of the three parts cannot
// overflow a 32-bit integer.
int64_t LineAmount(const YTDRecord& l) { return int64_t(l.amount) + l.amount2 + l.amount3; }
int64_t LineHours(const YTDRecord& l) { return int64_t(l.hours) + l.hours2 + l.hours3; }

// The value and hours a pay-history line gives a column (employee rows, or
// department rows with department true).
void Offer(PageVarRec& c, const YTDRecord& line, bool department) {
    SmallInt kind = line.kind;
    // Any line that is not a deduction, employer item or fixed income counts as ordinary income,
    // so an unfamiliar kind still reaches the gross and net columns.
    if (kind != kRBDeduction && kind != kRBEmployer && kind != kRBFixedIncome) kind = kRBIncome;
    // Fixed income lines number their items from 1 while the columns count from 0: item 2 belongs
    // to the column with index 1, labelled "Regular OT".
    const SmallInt index = kind == kRBFixedIncome ? SmallInt(line.item - 1) : line.item;
    const bool same = kind == c.kind && index == c.index;
    const bool income = kind == kRBIncome || kind == kRBFixedIncome;
    int64_t value = 0, hours = 0;
    auto incomeValue = [&] {
        switch (c.code) {
            case 0: value = LineAmount(line); break;
            case 1: value = LineHours(line); break;
            case 2:
                // A line enters the hourly rate only with both flags clear and positive hours.
                // Amount and hours are taken together, so a line without hours cannot raise the
                // amount and distort the average.
                if (!(line.empFlags & (1L << 18)) && !(line.empFlags & (1L << 19)) && line.hours > 0) {
                    value = LineAmount(line);
                    hours = LineHours(line);
                }
                break;
            default: break;
        }
    };
    // A column for one deduction, employer item or income takes only lines of its own kind and
    // index; the employee data columns below gather from lines of many items instead.
    if (c.kind == kRBDeduction || c.kind == kRBEmployer) {
        if (!same) return;
        if (c.code == 0) value = line.amount;
        if (c.code == 3) value = line.rate;
        if (c.code == 4) value = LineTips(line);
    } else if (c.kind == kRBIncome || c.kind == kRBFixedIncome) {
        if (!same) return;
        incomeValue();
    } else if (c.kind == kRBEmployeeData) {
        switch (c.index) {
            case 3:  // gross pay
                if (income && !BITCHECKER_INCISANYREIMBURSEMENT(line.typeWord)) incomeValue();
                break;
            case 4:  // adjusted gross
                // A department's figure is built up as income less the deductions carrying the
                // flag. An employee's figure comes from the rate field of the federal deduction
                // lines, summed over the checks, and ignores income lines altogether.
                if (department) {
                    if (income) value = LineAmount(line);
                    else if (kind == kRBDeduction && (line.empFlags & (1L << 21))) value = -LineAmount(line);
                } else if (kind == kRBDeduction && BITCHECKER_DEDISFEDERAL(line.typeWord)) {
                    value = line.rate;
                }
                break;
            case 5:
                if (kind == kRBDeduction && c.code == 0) value = LineAmount(line);
                break;
            case 6:
                if (kind == kRBEmployer && c.code == 0) value = LineAmount(line);
                break;
            // Income of 100000 with deductions of 15000 and 5000 leaves 80000, shown as 800.00.
            // Employer items match neither branch and change nothing; flagged income counts as
            // zero.
            case 7:  // net pay: every part of a deduction's amount is taken off
                if (income) value = (line.empFlags & (1L << 11)) ? 0 : LineAmount(line);
                else if (kind == kRBDeduction) value = -LineAmount(line);
                break;
            default: break;
        }
    }
    // The cell belongs to the current row and is cleared by ResetCells, while the total runs on to
    // the foot of the report. A rate column keeps hours instead of a total, since adding up the
    // rates of several rows would mean nothing.
    c.cell += value;
    if (c.code == 2) {
        c.hours += hours;
    } else {
        c.total += value;
    }
}

// The cell text of a number column.
Str255 NumberCell(const PageVarRec& c) {
    if (c.code == 1) return Number(c.cell, 3);
    if (c.code == 2) {
        // Without hours there is nothing to divide by, so the cell says NA and the division below
        // is never reached with zero.
        if (c.hours == 0) return Str255("NA");
        const double rate = (double(c.cell) / 100.0) / (double(c.hours) / 1000.0) * 100.0;
        // The clamp keeps an extreme quotient, such as a large amount over a few thousandths of an
        // hour, within the range of a signed 32-bit integer before it is rounded.
        return Number(UTILITIES_ROUND(std::clamp(rate, -2.0e9, 2.0e9)), 2);
    }
    return Number(c.cell, 2);
}

// The employee files of a list file of the company data folder, in list order.
std::vector<Str255> ListedEmployees(const Str255& listName) {
    std::vector<Str255> names;
    std::vector<EZEntryRec> entries;
    if (!listName.empty() && EZReadList(listName, entries))
        for (const EZEntryRec& e : entries) names.emplace_back(e.name);
    return names;
}

// Succeeds only when the whole record was read. A short file counts as a failure, so callers never
// use a partly filled record.
bool ReadEmployee(const Str255& employee, LongInt folder, NewRecord& record) {
    SmallInt ref = 0;
    if (HOpenDF(Volume(), folder, employee, fsRdPerm, &ref) != noErr) return false;
    LongInt count = sizeof record;
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &record, Str255("NewRecord"));
    FSClose(ref);
    return err == noErr && count == LongInt(sizeof record);
}

// Name, SSN and ID come from the employee record alone. A page holding just those columns skips
// the pay history, which saves reading every check of every employee.
bool NeedsHistory(const std::vector<PageVarRec>& columns) {
    for (const PageVarRec& c : columns)
        if (!(c.kind == kRBEmployeeData && c.index <= 2)) return true;
    return false;
}

// Must run before each row, or the previous employee's sums would carry over into the next. The
// totals are deliberately left alone because they span all rows.
void ResetCells(std::vector<PageVarRec>& columns) {
    for (PageVarRec& c : columns) {
        if (c.kind == kRBEmployeeData && c.index <= 2) continue;
        c.cell = 0;
        c.hours = 0;
    }
}

// Offers the lines of the employee's paychecks in the date limit to the
// columns; counts them and notes the first one's number.
void AddHistory(std::vector<PageVarRec>& columns, const Str255& employee, LongInt folder, bool department,
                int& checks, LongInt& checkNumber) {
    Str255 recs = employee;
    recs.append(".RECS");
    FInfo info{};
    // An employee with no ".RECS" file has no pay history yet; the columns keep their zeros and
    // the check count stays as it was.
    if (HGetFInfo(Volume(), folder, recs, &info) != noErr) return;
    for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(employee, folder)) {
        if (!REPORTBUILDERUTILS_INCLUDEINRBREPORT(check.index.postingDate, false, false, true)) continue;
        // The number is kept from the first check only; the count lets EmployeeRow tell whether
        // that number speaks for the whole row.
        if (checks++ == 0) checkNumber = check.index.checkNumber;
        for (const YTDRecord& line : check.rows)
            for (PageVarRec& c : columns) Offer(c, line, department);
    }
}

}  // namespace

namespace reportbuilder {

RunState& Run() { return gRun; }
void ResetRun() { ResetModule(); }

std::string HtmlText(std::string_view macRoman) { return reportutils::HTMLText(macRoman); }

// The position of a label in the result is the index a column stores, so rows may not be reordered
// or dropped. HeadingLabel looks labels up by that position.
std::vector<Str255> VariableLabels(SmallInt kind, bool departmentMode) {
    std::vector<Str255> rows;
    if (kind >= 1 && kind <= 3) {
        // Six fixed incomes come before the company's own income items, so item 0 of the file
        // lands in row 6. HeadingLabel adds the same 6 for ordinary income; the two must change
        // together.
        if (kind == 1)
            for (const char* label : {"Regular Pay", "Regular OT", "Regular DOT", "Regular Commission", "Regular Bonus",
                                      "EIC Payment"})
                rows.emplace_back(label);
        if (!GLOBALVARIABLES_THEDEFAULTS) return rows;
        const Str255 file(TheDefaults().fileNames[kind == 1 ? kFileIncomeItems
                                                  : kind == 2 ? kFileDeductionItems
                                                              : kFileEmployerItems]);
        SmallInt ref = 0;
        if (HOpenDF(Volume(), GLOBALVARIABLES_ALTVREFS[18], file, fsRdPerm, &ref) != noErr) return rows;
        // The file is a run of fixed-size records without a count, so reading goes on until an
        // error or a short read marks the end.
        for (;;) {
            IncWithRec item{};
            LongInt count = sizeof item;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &item, Str255("IncWithRec")) != noErr ||
                count != LongInt(sizeof item))
                break;
            rows.emplace_back(Str255(item.title));
        }
        FSClose(ref);
        return rows;
    }
    // A leading return character marks a variable that makes no sense for a department. The row
    // stays in the list to keep later indexes in place, and HeadingLabel strips the mark before
    // showing the text.
    const auto unavailable = [](const Str255& s) {
        Str255 r = Str255::fromBytes("\r");
        r.append(s.bytes());
        return r;
    };
    if (departmentMode) {
        rows.emplace_back("Department name");
        rows.push_back(unavailable(Str255("Employee SSN")));
        rows.push_back(unavailable(Str255("Employee ID#")));
    } else {
        for (const char* s : {"Employee name", "Employee SSN", "Employee ID#"}) rows.emplace_back(s);
    }
    const CustomEFieldRec* fields =
        GLOBALVARIABLES_EFIELDSETUP ? reinterpret_cast<const CustomEFieldRec*>(*GLOBALVARIABLES_EFIELDSETUP) : nullptr;
    // Label i lands in row i + 2, after the three identity rows. The company's own fields start at
    // i = 7, which is row 9 and values[0]; EmployeeRow undoes this with index - 9. Birthday and
    // Gender then become rows 19 and 20.
    for (SmallInt i = 1; i <= 16; ++i) {
        Str255 label;
        GetIndString(label, kEmployeeDataLabels, i);
        // A custom field the company named shows its name.
        if (i >= 7 && fields && !fields->values[i - 7].empty() && fields->values[i - 7] != kUndefinedFieldTitle)
            label = Str255(fields->values[i - 7]);
        rows.push_back(i >= 7 && departmentMode ? unavailable(label) : label);
    }
    rows.emplace_back("Birthday");
    rows.emplace_back("Gender");
    return rows;
}

// Widths are measured with the current port's font, so the report font must be set first. A usable
// width of 0 means no limit and gives a single page, as a file needs. The columns are new on every
// call, which is why each layout starts with its own totals.
std::vector<std::vector<PageVarRec>> FigurePages(SmallInt usableWidth) {
    std::vector<std::vector<PageVarRec>> pages(1);
    const SmallInt tab = REPORTBUILDERUTILS_GLOBALTABSIZE;
    int x = 10;
    auto place = [&](PageVarRec c, int w, int margin) {
        // With no tab size, a width of 540 and numbers 80 wide, the lefts are 10, 165, 270 and
        // 375. The fifth would need 480 + 80 + 25 = 585, so it opens a new page. An empty page
        // always accepts its column, however wide, so the split cannot go on without end.
        if (usableWidth > 0 && !pages.back().empty() && x + w + margin > usableWidth) pages.emplace_back();
        if (pages.back().empty()) {
            c.left = 10;
            x = 10 + (tab > 0 ? tab : w + 75);
        } else {
            // The cap keeps the position within a 16-bit coordinate. It matters for files, where
            // nothing breaks the page and x grows with each column.
            c.left = SmallInt(std::min(x, 32000));
            x += tab > 0 ? tab : w + 25;
        }
        pages.back().push_back(c);
    };
    for (const RBuilderData& col : gRun.def.columns) {
        if (IsTextVariable(col.kind, col.index)) {
            // Fixed samples set the width instead of real data, so the layout is known before any
            // employee is read and stays the same for every period.
            const char* sample = col.index == 0                 ? "Abcdefghijklmnopqrstuvwxyzabcd"
                                 : col.index <= 2               ? "999-999-9999"
                                 : col.index == 8 || col.index >= 19 ? "999999"
                                                                : "012345678901234567890";
            PageVarRec c;
            c.kind = col.kind;
            c.index = col.index;
            c.text = true;
            place(c, StringWidth(Str255(sample)), 75);
            continue;
        }
        // Each set bit asks for one value of the variable and gets its own column, the bit number
        // becoming the code: bits 0 and 2 give an amount column and a rate column.
        for (SmallInt bit = 0; bit <= 11; ++bit) {
            if (!(col.bits & (LongInt(1) << bit))) continue;
            PageVarRec c;
            c.kind = col.kind;
            c.index = col.index;
            c.code = bit;
            place(c, StringWidth(Str255("999,999,999.00")), 25);
        }
    }
    if (pages.back().empty() && pages.size() > 1) pages.pop_back();
    return pages;
}

// Gives one cell per column, in column order. False means the criteria leave the employee out:
// cells is then empty and neither the row sums nor the totals have been touched. An unreadable
// record still gives a row, with its text cells blank.
bool EmployeeRow(std::vector<PageVarRec>& columns, const Str255& employee, LongInt folder,
                 std::vector<Str255>& cells) {
    cells.clear();
    NewRecord record{};
    const bool read = ReadEmployee(employee, folder, record);
    if (!MeetsCriteria(employee)) return false;
    CustomEFieldRec fields{};
    bool haveFields = false;
    const SmallInt res = HOpenResFile(Volume(), folder, employee, fsRdPerm);
    if (res != -1) {
        const SmallInt saved = CurResFile();
        UseResFile(res);
        if (Handle h = PAYROLLVARIABLES_ADJGETRESOURCE(kCompanyFieldsType, 128, Str255("CustomEFieldHndl"))) {
            // A smaller resource is ignored, as copying the full structure from it would read past
            // the end of the handle. The custom field cells then stay blank.
            if (GetHandleSize(h) >= LongInt(sizeof fields)) {
                std::memcpy(&fields, *h, sizeof fields);
                haveFields = true;
            }
            ReleaseResource(h);
        }
        UseResFile(saved);
        CloseResFile(res);
    }
    ResetCells(columns);
    LongInt checkNumber = -1;
    int checks = 0;
    if (NeedsHistory(columns)) AddHistory(columns, employee, folder, false, checks, checkNumber);
    for (const PageVarRec& c : columns) {
        if (!c.text) {
            cells.push_back(NumberCell(c));
            continue;
        }
        Str255 text;
        if (read) {
            switch (c.index) {
                case 0: text = Str255(record.name); break;
                case 1: text = Str255(record.ssn); break;
                case 2: text = Str255(record.idNumber); break;
                case 8:
                    // One number can only stand for one check: with several in the date limit the
                    // cell says N/A, and with none it stays blank.
                    if (checks > 1) text = Str255("N/A");
                    else if (checks == 1 && checkNumber >= 0) text = Str255(std::to_string(checkNumber));
                    break;
                case 19:
                    // A zero birth date means none was entered, so the cell is left blank instead
                    // of showing the start of the calendar.
                    if (record.birthDate != 0) text = utilities::ShortDateText(record.birthDate);
                    break;
                case 20: text = Str255(record.flags & (LongInt(1) << efFemale) ? "Female" : "Male"); break;
                default:
                    if (c.index >= 9 && c.index <= 18 && haveFields) text = Str255(fields.values[c.index - 9]);
                    break;
            }
        }
        cells.push_back(text);
    }
    return true;
}

// Every listed employee is read again for each department, so the work grows with departments
// times employees. An employee's pay counts wholly towards the department named in the employee
// record; the check lines are not asked for theirs.
void DepartmentRow(std::vector<PageVarRec>& columns, const Str255& listName, LongInt folder,
                   const Str255& departmentName, SmallInt departmentNumber, std::vector<Str255>& cells) {
    cells.clear();
    ResetCells(columns);
    if (NeedsHistory(columns)) {
        {
            for (const Str255& employee : ListedEmployees(listName)) {
                NewRecord record{};
                if (!ReadEmployee(employee, folder, record) || record.department != departmentNumber) continue;
                if (!MeetsCriteria(employee)) continue;
                int checks = 0;
                LongInt unused = -1;
                AddHistory(columns, employee, folder, true, checks, unused);
            }
        }
    }
    for (const PageVarRec& c : columns) {
        if (c.kind == kRBEmployeeData && c.index == 0) cells.push_back(departmentName);
        else if (c.kind == kRBEmployeeData && c.index <= 2) cells.emplace_back();
        else cells.push_back(NumberCell(c));
    }
}

}  // namespace reportbuilder

// Tests a check's posting date against the global date limit. Year-to-date and quarter-to-date
// requests are refused outright, and the last argument has no effect.
bool REPORTBUILDERUTILS_INCLUDEINRBREPORT(LongWord date, bool yearToDate, bool quarterToDate, bool) {
    if (yearToDate || quarterToDate) return false;
    DateTimeRec d{};
    SecondsToDate(date, &d);
    const DateFormat& limit = GLOBALVARIABLES_THEDATEMODE;
    switch (limit.mode) {
        case DateMode::None: return true;
        case DateMode::YTD: return d.year == limit.year;
        case DateMode::Quarter:
            return d.year == limit.year && limit.quarter >= 1 && limit.quarter <= 4 &&
                   (d.month - 1) / 3 + 1 == limit.quarter;
        case DateMode::Month: return d.year == limit.year && d.month == limit.month;
        case DateMode::Day: return d.year == limit.year && d.month == limit.month && d.day == limit.day;
        // Both ends are included and compared to the second, unlike the modes above, which compare
        // calendar parts.
        case DateMode::Tween: return limit.firstDate <= date && date <= limit.lastDate;
    }
    return false;
}

// Keeps the periods in ascending order with one entry per calendar day, so two checks posted on
// the same day do not give that day two reports. The first date seen stands for the day.
void REPORTBUILDERUTILS_CHECKFORDL(LongWord date) {
    auto& periods = gRun.periods;
    for (LongWord d : periods)
        if (UTILITIES_SAMEDAY(d, date)) return;
    // upper_bound relies on the list being sorted already, so dates should enter the periods only
    // through this routine.
    periods.insert(std::upper_bound(periods.begin(), periods.end(), date), date);
}

// Adds to the periods without clearing them, so a new run needs an empty list. It reads the date
// limit the user set and must therefore run before printing, which replaces that limit with one
// day at a time.
void REPORTBUILDERUTILS_DOWNLOADRBPERIODS(const FSSpec& selection) {
    const LongInt folder = DataFolder();
    auto addEmployee = [&](const Str255& employee) {
        for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(employee, folder))
            if (REPORTBUILDERUTILS_INCLUDEINRBREPORT(check.index.postingDate, false, false, true))
                REPORTBUILDERUTILS_CHECKFORDL(check.index.postingDate);
    };
    FInfo info{};
    const Str255 name(selection.name);
    if (HGetFInfo(Volume(), folder, name, &info) == noErr && info.fdType == FourCC("Pr01")) {
        addEmployee(name);
        return;
    }
    for (const Str255& employee : ListedEmployees(name))
        if (MeetsCriteria(employee)) addEmployee(employee);
}

// Ten units of overhang are allowed: for a width of 80, text measuring 89 stays whole, and from 90
// on it is cut until it fits 90 with the ellipsis. If not even one character fits, the ellipsis
// alone remains.
void REPORTBUILDERUTILS_RBSHRINKSTRING(Str255& text, SmallInt width) {
    if (StringWidth(text) < width + 10) return;
    std::string bytes(text.bytes());
    // The ellipsis character in Mac Roman, a single byte, so dropping bytes one by one never
    // splits a character.
    const std::string ellipsis("\xC9");
    while (!bytes.empty() && StringWidth(Str255::fromBytes(bytes + ellipsis)) > width + 10) bytes.pop_back();
    text = Str255::fromBytes(bytes + ellipsis);
}

// ---------------------------------------------------------------------------
// Output
// ---------------------------------------------------------------------------

namespace {

// One run's output: the text file (or kNoFile), and drawing state.
struct Output {
    SmallInt file = kNoFile;
    bool html = false;
    SmallInt lineHeight = 12;
    // The lowest y at which Body still starts a row, 50 above the page's end to leave room for the
    // footer.
    SmallInt pageBottom = 0;
    SmallInt y = 20;
    SmallInt pageNumber = 1;
    // Distance from a number column's left to its right edge; headings, cells and totals all end
    // there, which lines up their digits.
    SmallInt numberWidth = 0;  // W
    Rect page{};
};

Str255 Title() {
    return gRun.def.title.empty() ? Str255(kDefaultTitle) : gRun.def.title;
}

Str255 HeadingLabel(const PageVarRec& c) {
    // Fixed and ordinary income share the first label list: fixed incomes take rows 0 to 5,
    // ordinary ones follow from row 6. An index beyond the list, such as an item since removed,
    // gives an empty heading.
    const int list = c.kind == kRBFixedIncome ? 0 : c.kind - 1;
    int row = c.index;
    if (c.kind == kRBIncome) row += 6;
    Str255 label;
    if (list >= 0 && list < 4 && row >= 0 && std::size_t(row) < gRun.labels[list].size()) {
        label = gRun.labels[list][std::size_t(row)];
        if (!label.empty() && label.bytes()[0] == '\r') label = Str255::fromBytes(label.bytes().substr(1));
    }
    return label;
}

// HTML is made as UTF-8 (HtmlText); the cells of a tab-separated report are
// the program's text, written as UTF-8 too.
void Put(Output& out, const std::string& text, bool endOfLine) {
    reportutils::PutBytes(out.html ? text : MacRomanToUtf8(text), out.file, endOfLine);
}

Str255 Today() {
    unsigned long now = 0;
    GetDateTime(&now);
    return utilities::ShortDateText(LongWord(now));
}

void DrawCentred(Output& out, const Str255& text) {
    // Half the page less half the text: 540 wide with a text of 101 gives 219.5, cut to 219.
    const SmallInt x = SmallInt(std::trunc((out.page.right - out.page.left) / 2.0 - StringWidth(text) / 2.0));
    MoveTo(x, out.y);
    DrawString(text);
}

void Rule(Output& out, SmallInt y) {
    MoveTo(SmallInt(out.page.left + 10), y);
    LineTo(SmallInt(out.page.right - 10), y);
}

// The header of a page (or of the text file's report): title, date, limit, headings.
void Header(Output& out, const std::vector<PageVarRec>& columns) {
    Str255 limit;
    UTILITIES_GETLIMITSTRING(limit);
    const Str255 printed = Str255("Printed on ") + Today();
    // With a line height of 12 the title sits at 22, the date at 34, the limit at 46, the two
    // heading lines at 82 and 94, and the first row at 118. Leaving y at the first row is what
    // lets WriteRow carry on from here.
    out.y = 10;
    out.pageBottom = SmallInt(out.page.bottom - out.page.top - 50);
    if (out.file == kNoFile) {
        out.y = SmallInt(out.y + out.lineHeight);
        TextFace(bold);
        DrawCentred(out, Title());
        TextFace(normal);
        out.y = SmallInt(out.y + out.lineHeight);
        DrawCentred(out, printed);
        out.y = SmallInt(out.y + out.lineHeight);
        DrawCentred(out, limit);
        out.y = SmallInt(out.y + 2 * out.lineHeight);
        Rule(out, SmallInt(out.y - 2));
        out.y = SmallInt(out.y + out.lineHeight);
        for (const PageVarRec& c : columns) {
            Str255 label = HeadingLabel(c);
            if (c.text) {
                MoveTo(c.left, SmallInt(out.y + out.lineHeight));
                DrawString(label);
                continue;
            }
            REPORTBUILDERUTILS_RBSHRINKSTRING(label, out.numberWidth);
            Str255 value = ValueName(c.code);
            REPORTBUILDERUTILS_RBSHRINKSTRING(value, out.numberWidth);
            MoveTo(SmallInt(c.left + out.numberWidth - StringWidth(label)), out.y);
            DrawString(label);
            MoveTo(SmallInt(c.left + out.numberWidth - StringWidth(value)), SmallInt(out.y + out.lineHeight));
            DrawString(value);
        }
        out.y = SmallInt(out.y + out.lineHeight);
        Rule(out, SmallInt(out.y + 5));
        out.y = SmallInt(out.y + 2 * out.lineHeight);
        return;
    }
    // Opens the CENTER and TABLE elements that Body closes after the totals, so each header
    // written must be matched by one end of Body.
    if (out.html) {
        using reportbuilder::HtmlText;
        Put(out, "<CENTER><H1>" + HtmlText(Title().bytes()) + "</H1>", true);
        Put(out, "<H3>" + HtmlText(printed.bytes()) + "</H3>", true);
        Put(out, "<P>" + HtmlText(limit.bytes()) + "</P>", true);
        Put(out, "<TABLE BORDER=\"1\" CELLSPACING=\"3\" CELLPADDING=\"0\">", true);
        Put(out, "<TR ALIGN=\"CENTER\" VALIGN=\"MIDDLE\">", true);
        for (const PageVarRec& c : columns) {
            std::string cell = "<TH>" + HtmlText(HeadingLabel(c).bytes());
            if (!c.text) cell += "<br>" + HtmlText(ValueName(c.code).bytes());
            Put(out, cell + "</TH>", false);
        }
        Put(out, "</TR>", true);
        return;
    }
    PutLine(Title(), out.file, true);
    PutLine(printed, out.file, true);
    PutLine(limit, out.file, true);
    PutLine(Str255(), out.file, true);
    for (const PageVarRec& c : columns) {
        Str255 heading = HeadingLabel(c);
        // Variable and value name go into one cell, so the heading line has as many cells as the
        // rows below it.
        if (!c.text) heading = heading + " " + ValueName(c.code);
        PutLine(heading, out.file, false);
    }
    PutLine(Str255(), out.file, true);
}

// Places itself from the page height, not from the last row, so it stands at the same spot on a
// full and on a short page.
void Footer(Output& out) {
    out.y = SmallInt(out.page.bottom - out.page.top - 50);
    TextFace(bold);
    Rule(out, SmallInt(out.y - 2));
    out.y = SmallInt(out.y + out.lineHeight);
    DrawCentred(out, Str255("Page " + std::to_string(out.pageNumber)));
    TextFace(normal);
    ++out.pageNumber;
}

void WriteRow(Output& out, const std::vector<PageVarRec>& columns, const std::vector<Str255>& cells) {
    if (out.file == kNoFile) {
        for (std::size_t i = 0; i < columns.size() && i < cells.size(); ++i) {
            const PageVarRec& c = columns[i];
            // Text starts at the column's left, numbers end at its right edge: with left 165, a
            // number width of 70 and text 45 wide, drawing starts at 190.
            const SmallInt x = c.text ? c.left : SmallInt(c.left + out.numberWidth - StringWidth(cells[i]));
            MoveTo(x, out.y);
            DrawString(cells[i]);
        }
    } else if (out.html) {
        Put(out, "<TR ALIGN=\"CENTER\" VALIGN=\"MIDDLE\">", true);
        for (std::size_t i = 0; i < columns.size() && i < cells.size(); ++i)
            Put(out,
                std::string(columns[i].text ? "<TD ALIGN=\"LEFT\">" : "<TD ALIGN=\"RIGHT\">") +
                    reportbuilder::HtmlText(cells[i].bytes()) + "</TD>",
                false);
        Put(out, "</TR>", true);
    } else {
        for (const Str255& cell : cells) PutLine(cell, out.file, false);
        PutLine(Str255(), out.file, true);
    }
    // In a file no page break ever resets y, so it grows with every row; the cap keeps it from
    // overflowing its 16 bits in a long report.
    out.y = SmallInt(std::min(out.y + out.lineHeight, 32000));
}

void Totals(Output& out, const std::vector<PageVarRec>& columns) {
    const SmallInt y0 = out.y;
    const SmallInt y = SmallInt(y0 + out.lineHeight);
    if (out.html) Put(out, "<TR ALIGN=\"CENTER\" VALIGN=\"MIDDLE\">", true);
    bool first = true;
    for (const PageVarRec& c : columns) {
        Str255 text;
        // Text and rate columns have no total and leave the text empty. Files still write an empty
        // cell for them, or the later totals would slide under the wrong headings.
        if (!c.text && c.code != 2) text = Number(c.total, c.code == 1 || c.code == 6 || c.code == 10 ? 3 : 2);
        if (out.file == kNoFile) {
            if (!text.empty()) {
                MoveTo(SmallInt(c.left + 10), SmallInt(y0 - 2));
                LineTo(SmallInt(c.left + out.numberWidth), SmallInt(y0 - 2));
                MoveTo(SmallInt(c.left + out.numberWidth - StringWidth(text)), y);
                DrawString(text);
            }
        } else if (out.html) {
            // The word "Totals:" needs a free cell, so it appears only when the first column is
            // text.
            if (text.empty())
                Put(out, first && c.text ? "<TD ALIGN=\"LEFT\"><b>Totals:</b></TD>" : "<TD></TD>", false);
            else
                Put(out, "<TD ALIGN=\"RIGHT\"><b>" + reportbuilder::HtmlText(text.bytes()) + "</b></TD>", false);
        } else {
            PutLine(text, out.file, false);
        }
        first = false;
    }
    if (out.html) Put(out, "</TR>", true);
    out.y = SmallInt(std::min(y + out.lineHeight, 32000));
}

struct Department {
    Str255 name;
    SmallInt number = 0;
};

std::vector<Department> Departments() {
    std::vector<Department> list;
    std::vector<DivisionRecord> entries;
    if (GLOBALVARIABLES_THEDEFAULTS && ReadCompanyDivisions(entries))
        for (const DivisionRecord& d : entries)
            if (d.kind == 0) list.push_back({Str255(d.title), d.number});
    return list;
}

std::vector<Str255> Employees(bool& single) {
    std::vector<Str255> names;
    const Str255 name(REPORTBUILDERUTILS_INPUTFILE.name);
    FInfo info{};
    // Should the file information be unreadable, the name is treated as a list, which in turn
    // gives no employees if it cannot be read.
    single = HGetFInfo(Volume(), DataFolder(), name, &info) == noErr && info.fdType == FourCC("Pr01");
    if (single) {
        names.push_back(name);
        return names;
    }
    return ListedEmployees(name);
}

// One layout page of the report over every employee (or department).
void Body(Output& out, std::vector<PageVarRec>& columns) {
    bool started = false;
    // Called before each row is figured. The header waits for the first row, and a page is broken
    // only when another row is really coming, so a full last page is not followed by an empty one.
    auto startRow = [&] {
        if (out.file != kNoFile) {
            // Files never break pages: the header comes once.
            if (!started) Header(out, columns);
        } else if (!started) {
            Header(out, columns);
        } else if (out.y > out.pageBottom) {
            Footer(out);
            reportutils::EndReportPage();
            reportutils::StartReportPage();
            Header(out, columns);
        }
        started = true;
    };
    std::vector<Str255> cells;
    if (gRun.def.department) {
        for (const Department& d : Departments()) {
            startRow();
            reportbuilder::DepartmentRow(columns, Str255(REPORTBUILDERUTILS_INPUTFILE.name), DataFolder(), d.name,
                                         d.number, cells);
            WriteRow(out, columns, cells);
        }
    } else {
        bool single = false;
        for (const Str255& employee : Employees(single)) {
            // Tested before startRow so that an employee who is left out cannot cause a header or
            // a page break.
            if (!MeetsCriteria(employee)) continue;
            startRow();
            if (reportbuilder::EmployeeRow(columns, employee, DataFolder(), cells)) WriteRow(out, columns, cells);
        }
    }
    // A report without rows still gets its header in a file; in HTML that header opens the table
    // which the totals fill and the closing tags below end.
    if (out.file != kNoFile && !started) Header(out, columns);
    if (out.file != kNoFile && !out.html) PutLine(Str255(), out.file, true);
    Totals(out, columns);
    if (out.file == kNoFile) {
        Footer(out);
    } else if (out.html) {
        Put(out, "</TABLE></CENTER>", true);
    } else {
        PutLine(Str255(), out.file, true);
        PutLine(Str255(), out.file, true);
    }
}

// One layout of the report: its pages, each a picture.
void Layout(Output& out) {
    const SmallInt usable = out.file != kNoFile ? 0 : SmallInt(out.page.right - out.page.left);
    // A file gets a usable width of 0 and so one set of columns however many there are. On paper,
    // columns that do not fit go to a further layout page, and Body goes through all employees
    // again for it.
    auto pages = reportbuilder::FigurePages(usable);
    for (auto& columns : pages) {
        reportutils::StartReportPage();
        Body(out, columns);
        reportutils::EndReportPage();
    }
}

}  // namespace

// The order matters: choose the file, set up the port and font, measure, then lay out, since all
// spacing comes from the current font. In the destination bits, 4 means a file and is tested
// first, 2 the screen, and neither the printer.
void REPORTBUILDERUTILS_PRINTRBREPORT() {
    REPORTBUILDERUTILS_ISHTML = false;
    REPORTBUILDERUTILS_PREVIEWINBROWSER = false;
    Output out;
    const bool toFile = (gRun.where & 4) != 0;
    if (toFile) {
        // Leaving here on Cancel is harmless because neither the port nor any page has been set up
        // yet.
        if (!reportutils::AskForTextReportFile(Str255("Untitled"), out.file)) return;
        // The format follows the name chosen: ".html" or ".htm" make an HTML
        // page, which is opened in the browser once it is written.
        std::string lower = reportutils::PendingTextReportName(out.file).utf8();
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        const auto endsWith = [&](const char* s) {
            const std::string suffix(s);
            return lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
        };
        // The comparison is made in lower case, so "Pay.HTM" gives HTML as well; any other ending
        // gives plain text.
        REPORTBUILDERUTILS_ISHTML = REPORTBUILDERUTILS_PREVIEWINBROWSER = endsWith(".html") || endsWith(".htm");
        out.html = REPORTBUILDERUTILS_ISHTML;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // Needed for files too: FigurePages measures text in every case, and the measurements depend
    // on a port with the report font.
    GrafPtr port = reportutils::NewReportDrawingPort();
    SmallInt font = 0;
    if (GLOBALVARIABLES_THEDEFAULTS) {
        GetFNum(Str255(TheDefaults().reportFontName), &font);
        TextFont(font);
        TextSize(TheDefaults().reportFontSize > 0 ? TheDefaults().reportFontSize : 10);
    }
    FontInfo info{};
    GetFontInfo(&info);
    // At least 1, so that y moves on with every row even if the font reports no height.
    out.lineHeight = SmallInt(std::max(1, info.ascent + info.descent + info.leading));
    out.numberWidth = StringWidth(Str255("9,999,999.00"));
    out.page = CARBONSUPPORT_RETURNPRINTERPAGERECT();
    if (out.html) {
        const std::string title = reportbuilder::HtmlText(Title().bytes());
        Put(out,
            "<!DOCTYPE html><HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">"
            "<TITLE>" + title + "</TITLE></HEAD>",
            true);
        Put(out, "<BODY>", true);
    }
    if (gRun.periods.empty()) {
        Layout(out);
    } else {
        // Each pay date becomes a one-day limit, which both the check selection and the header's
        // limit line read. The result is a full report per date, in ascending order, inside the
        // same document.
        for (LongWord date : gRun.periods) {
            DateTimeRec d{};
            SecondsToDate(date, &d);
            GLOBALVARIABLES_THEDATEMODE.mode = DateMode::Day;
            GLOBALVARIABLES_THEDATEMODE.year = d.year;
            GLOBALVARIABLES_THEDATEMODE.month = d.month;
            GLOBALVARIABLES_THEDATEMODE.day = d.day;
            Layout(out);
        }
    }
    if (out.html) {
        Put(out, "<P ALIGN=\"CENTER\"><FONT SIZE=\"2\">Made with Zeruvu Payroll</FONT></P>", true);
        Put(out, "</BODY></HTML>", true);
    }
    reportutils::DisposeReportDrawingPort(port);
    SetPort(saved);
    InitCursor();
    if (toFile) {
        // Layout records pages for files as well; they are not wanted here and are dropped before
        // the file is delivered.
        reportutils::DisposePreviewChain();
        if (out.html) {
            FSSpec written{};
            // The browser is opened only after the file has been closed successfully, so it never
            // shows a half-written page.
            if (reportutils::CloseTextReport(out.file, &written)) platform::OpenDocument(written);
        } else {
            bool next = false;
            reportutils::DeliverReport(TextFile, next, out.file);
        }
        return;
    }
    bool next = false;
    reportutils::DeliverReport((gRun.where & 2) ? Screen : Printer, next, out.file);
    // The pages may go only after delivery, which still needs them to show or print the report.
    reportutils::DisposePreviewChain();
}

/*
 * Prints a pay history: a line per posted check, with month, quarter and total lines between and
 * below them. NEWREPORTS_YTDLINE first lets the user choose the kinds of line in a dialog, which
 * stores the choice in NEWREPORTS_LINEOPTIONS; Summary reads it there, so the dialog must come
 * first. Summary::Run opens the output and calls Section once for a whole list or once per
 * employee. Section collects and sorts the checks, sums them by period, and then prints checks and
 * period lines in one pass over the sorted lines.
 */
#include "reports/standard/NewReports.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "platform/Controls.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/PageFrame.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

// In lineKinds, bit 0 asks for check lines, bit 1 for months, bit 2 for quarters and bit 3 for the
// total. The three option words belong to months, quarters and total in that order: bit 1 leaves
// out empty periods, bits 4 to 6 choose the style.
HistoryLineOptions NEWREPORTS_LINEOPTIONS;

namespace {

void ResetLineOptions() { NEWREPORTS_LINEOPTIONS = {}; }
const GlobalReset kResetLineOptions(&ResetLineOptions);

constexpr SmallInt kLineOptionsDialog = 830;
constexpr SmallInt kMonthNames = 130;
constexpr SmallInt kQuarterNames = 131;
// The order is that of the printed columns and must match kColumnTitles. Rows test for kNet to
// recognise their last column, so it has to stay last before kColumns.
enum Column { kGross, kFederal, kState, kLocal, kFica, kMisc, kPension, kNet, kColumns };
const char* const kColumnTitles[kColumns] = {"Gross", "Federal", "State", "Local", "FICA", "Misc", "Pension", "Net Pay"};

// Serves both as one check and as the sum of a period; in a sum the date and number stay 0.
struct HistoryLine {
    int64_t v[kColumns] = {};
    LongWord date = 0;
    LongInt number = 0;
};

// The one column a deduction goes to: the first kind its type word names.
int DeductionColumn(LongInt type) {
    // The order of the tests decides when a type word names several kinds: one marked both federal
    // and pension counts as federal, so no amount lands in two columns.
    if (BITCHECKER_DEDISFEDERAL(type)) return kFederal;
    if (BITCHECKER_DEDISSS(type) || BITCHECKER_DEDISMEDICARE(type)) return kFica;
    if (BITCHECKER_DEDISPENSION(type)) return kPension;
    if (BITCHECKER_DEDISSTATE(type)) return kState;
    if (BITCHECKER_DEDISLOCAL(type)) return kLocal;
    for (SmallInt bit : {5, 12, 13, 14, 11})
        if (CARBONSUPPORT_BTST(type, bit)) return kMisc;
    // A deduction without a column is still taken off the net pay, so the columns shown need not
    // add up to the difference between gross and net.
    return -1;
}

// Zero and the negative numbers other than the two named here all print as "DD".
Str255 CheckNumberText(LongInt number) {
    if (number > 0) return Str255(std::to_string(number));
    if (number == -112) return Str255("EFTPS");
    if (number == -113) return Str255("Efiled");
    return Str255("DD");
}

int YearOf(LongWord date) {
    DateTimeRec d{};
    SecondsToDate(date, &d);
    return d.year;
}
int MonthOf(LongWord date) {
    DateTimeRec d{};
    SecondsToDate(date, &d);
    return d.month;
}

bool IncludeMonth(int m) {
    const DateFormat& f = GLOBALVARIABLES_THEDATEMODE;
    switch (f.mode) {
    case DateMode::None:
    case DateMode::YTD: return true;
    // May gives (5 - 1) / 3 + 1 = 2, the second quarter. A quarter outside 1 to 4 sets no limit on
    // the months.
    case DateMode::Quarter: return f.quarter < 1 || f.quarter > 4 || (m - 1) / 3 + 1 == f.quarter;
    case DateMode::Month:
    case DateMode::Day: return m == f.month;
    default: return true;
    }
}
bool IncludeQuarter(int q) {
    const DateFormat& f = GLOBALVARIABLES_THEDATEMODE;
    switch (f.mode) {
    case DateMode::None:
    case DateMode::YTD: return true;
    case DateMode::Quarter: return q == f.quarter;
    // A single month or day has no quarter line, in keeping with the boxes the options dialog
    // switches off for these modes.
    default: return false;
    }
}

// Carries the pen, the column positions and the current section's title from one page to the next,
// so that a page break in the middle of a section can print the headings again.
class Summary {
public:
    Summary(WhereMode where, const FSSpec& file) : where_(where), file_(file) { pen_.text = where == TextFile; }
    void Run();

private:
    void PageTitle();
    void SectionHeader();
    void CheckLineOver();
    void Section(const std::vector<std::pair<Str255, LongInt>>& employees, const Str255& title, const Str255& ssn);

    WhereMode where_;
    FSSpec file_;
    reportframe::Pen pen_;
    // This refers to the global itself, not to a copy, so the options must not change while a
    // report runs.
    const HistoryLineOptions& o_ = NEWREPORTS_LINEOPTIONS;
    SmallInt x_[kColumns + 2] = {};  // date, number, then the amounts
    SmallInt bottom_ = 0;
    Str255 title_, ssn_;
};

// The style of a summary line: bit 6 underline, else 5 italic, else 4 bold.
Style FaceOf(LongInt word) {
    if (word & (1 << 6)) return underline;
    if (word & (1 << 5)) return italic;
    if (word & (1 << 4)) return bold;
    return normal;
}

void Summary::PageTitle() {
    pen_.lineHeight = reportframe::SetReportFont(pen_.text);
    pen_.centred(Str255("Pay History Summary Report"), true);
    pen_.down();
    Str255 limit;
    UTILITIES_GETLIMITSTRING(limit);
    TextFace(underline);
    if (pen_.text)
        PutLine(limit, pen_.fileRef, true);
    else {
        MoveTo(Centre(limit), pen_.y);
        DrawString(limit);
    }
    pen_.down(2);
}

// Uses title_, ssn_ and x_, which Section must have set before. A whole-list report mixes
// employees and therefore shows neither SSN nor check number.
void Summary::SectionHeader() {
    pen_.down(2);
    if (pen_.text)
        PutLine(title_, pen_.fileRef, true);
    else {
        MoveTo(15, pen_.y);
        DrawString(title_);
    }
    if (!o_.wholeList) pen_.right(SmallInt(reportframe::PageRight() - 15), Str255("SSN: ") + ssn_, true);
    pen_.down(2);
    pen_.left(15, Str255("Date"), false, underline);
    if (!o_.wholeList) pen_.right(x_[1], Str255("Number"), false, underline);
    for (int c = 0; c < kColumns; ++c) pen_.right(x_[c + 2], Str255(kColumnTitles[c]), c == kNet, underline);
    pen_.down();
}

// Called after a line has been printed and the pen moved down, so the room below bottom_ must hold
// that last line.
void Summary::CheckLineOver() {
    if (pen_.y <= bottom_) return;
    reportutils::EndReportPage();
    reportutils::StartReportPage();
    pen_.y = 15;
    PageTitle();
    SectionHeader();
}

void Summary::Section(const std::vector<std::pair<Str255, LongInt>>& employees, const Str255& title,
                      const Str255& ssn) {
    title_ = title;
    ssn_ = ssn;
    std::vector<HistoryLine> lines;
    for (const auto& [name, folder] : employees) {
        reportframe::ForEachPostedCheck(
            name, folder, [](LongWord date) { return thisDateIncluded(date); },
            [&](const YTDIndexRec& index, const YTDRecord* rows, int count) {
                // An index entry with an empty row range makes no line.
                if (index.start >= index.end) return true;
                HistoryLine line;
                line.date = index.postingDate;
                line.number = index.checkNumber;
                int64_t gross = 0, deductions = 0, reimbursements = 0, notPaid = 0;
                for (int i = 0; i < count; ++i) {
                    const YTDRecord& r = rows[i];
                    // Deductions feed the total and one column, and employer-paid rows are left
                    // out altogether. Everything else is income or reimbursement.
                    if (r.kind == ytdDeduction) {
                        deductions += r.amount;
                        const int column = DeductionColumn(r.typeWord);
                        if (column >= 0) line.v[column] += r.amount;
                    } else if (r.kind != ytdEmployer) {
                        const int64_t full = pageframe::FullAmount(r);
                        if (BITCHECKER_INCISANYREIMBURSEMENT(r.typeWord))
                            reimbursements += full;
                        else {
                            gross += full;
                            // Income that isn't paid out counts in the gross and is taken off
                            // again in the net.
                            if (r.kind == ytdIncomeNotPaid) notPaid += full;
                        }
                    }
                }
                line.v[kGross] = gross;
                // Gross 100000 including 5000 not paid, reimbursements of 2000 and deductions of
                // 20000 give a net of 77000.
                line.v[kNet] = gross + reimbursements - deductions - notPaid;
                lines.push_back(line);
                return true;
            });
    }
    // Chronological, checks of the same moment in list order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const HistoryLine& a, const HistoryLine& b) { return a.date < b.date; });

    // The periods with a line: the months and quarters of the report's year,
    // or, over several years, those from the first check (or the range's
    // start) to the last (or the range's end); keyed year * 12 + month - 1
    // and year * 4 + quarter - 1.
    const DateFormat& f = GLOBALVARIABLES_THEDATEMODE;
    // These two modes can cross a year's end, so their periods come from dates instead of f.year,
    // and periodName adds the year.
    const bool severalYears = f.mode == DateMode::None || f.mode == DateMode::Tween;
    std::vector<int> months, quarters;
    if (!severalYears) {
        for (int m = 1; m <= 12; ++m)
            if (IncludeMonth(m)) months.push_back(f.year * 12 + m - 1);
        for (int q = 1; q <= 4; ++q)
            if (IncludeQuarter(q)) quarters.push_back(f.year * 4 + q - 1);
    } else if (!lines.empty() || f.mode == DateMode::Tween) {
        const LongWord first = f.mode == DateMode::Tween ? f.firstDate : lines.front().date;
        const LongWord last = f.mode == DateMode::Tween ? f.lastDate : lines.back().date;
        // March 2024 has the key 2024 * 12 + 3 - 1 = 24290. Dividing by 3 gives 8096 = 2024 * 4 +
        // 0, the first quarter of 2024, so month keys turn into quarter keys without a date
        // lookup.
        for (int k = YearOf(first) * 12 + MonthOf(first) - 1; k <= YearOf(last) * 12 + MonthOf(last) - 1; ++k)
            months.push_back(k);
        if (f.mode == DateMode::None)
            for (int k = months.front() / 3; k <= months.back() / 3; ++k) quarters.push_back(k);
    }
    std::map<int, HistoryLine> monthSums, quarterSums;
    HistoryLine total;
    for (const HistoryLine& l : lines) {
        const int mk = YearOf(l.date) * 12 + MonthOf(l.date) - 1;
        for (int c = 0; c < kColumns; ++c) {
            monthSums[mk].v[c] += l.v[c];
            quarterSums[mk / 3].v[c] += l.v[c];
            total.v[c] += l.v[c];
        }
    }
    // Periods marked done from the start are never printed; this is how empty ones are left out.
    // Empty means that gross and net are both zero, whatever the other columns hold.
    std::map<int, bool> monthDone, quarterDone;
    auto empty = [](const HistoryLine& s) { return s.v[kGross] == 0 && s.v[kNet] == 0; };
    for (int k : months) monthDone[k] = (o_.options[0] & 2) && empty(monthSums[k]);
    for (int k : quarters) quarterDone[k] = (o_.options[1] & 2) && empty(quarterSums[k]);

    // Layout.
    pen_.lineHeight = reportframe::SetReportFont(pen_.text);
    // Widths are measured in bold so that the columns also have room for bold summary lines.
    TextFace(bold);
    const SmallInt money = SmallInt(StringWidth(Str255("999,999.99")) + 3);
    x_[0] = 15;
    x_[1] = SmallInt(15 + StringWidth(Str255("Second quarter")) + StringWidth(Str255("999,999")));
    x_[2] = SmallInt(x_[1] + money);
    for (int c = 3; c < kColumns + 2; ++c) x_[c] = SmallInt(x_[c - 1] + money);
    SectionHeader();

    const bool checkLines = o_.lineKinds & 1, monthLines = o_.lineKinds & 2, quarterLines = o_.lineKinds & 4;
    // In a text file an empty field takes the place of the check number, which keeps the sums
    // under their columns.
    auto summaryLine = [&](const Str255& label, const HistoryLine& sums, LongInt word) {
        const Style face = FaceOf(word);
        pen_.left(15, label, false, face);
        if (!o_.wholeList && pen_.text) PutLine(Str255(), pen_.fileRef, false);
        for (int c = 0; c < kColumns; ++c)
            pen_.right(x_[c + 2], reportframe::Money(sums.v[c]), c == kNet, face);
        TextFace(normal);
        pen_.down();
        CheckLineOver();
    };
    auto periodName = [&](SmallInt list, int index, int year) {
        Str255 name;
        GetIndString(name, list, SmallInt(index));
        if (severalYears) name = name + Str255(" ") + Str255(std::to_string(year));
        return name;
    };
    // Both monthLine and the quarter loops come here, and the done mark keeps a quarter from
    // printing twice.
    auto quarterLine = [&](int k) {
        if (quarterDone[k]) return;
        quarterDone[k] = true;
        summaryLine(periodName(kQuarterNames, k % 4 + 1, k / 4), quarterSums[k], o_.options[1]);
    };
    auto monthLine = [&](int k) {
        if (!monthDone[k]) {
            monthDone[k] = true;
            summaryLine(periodName(kMonthNames, k % 12 + 1, k / 12), monthSums[k], o_.options[0]);
        }
        // Puts a quarter right under its last month, for March, June and September; fourth
        // quarters are left to the quarter loops. The test lies outside the block above, so a
        // month left out as empty still brings its quarter. Checking count first keeps a quarter
        // outside the report from being added to the map and printed.
        if (quarterLines && k % 12 + 1 <= 9 && (k % 12 + 1) % 3 == 0 && quarterDone.count(k / 3)) quarterLine(k / 3);
    };
    // These two positions only move forward, which relies on lines, months and quarters all being
    // in ascending order.
    std::size_t mi = 0, qi = 0;
    for (const HistoryLine& l : lines) {
        const int mk = YearOf(l.date) * 12 + MonthOf(l.date) - 1;
        // Before a check is printed, the months before its own are closed: if the first check of a
        // yearly report is in May, the lines for January to April come first. The check's own
        // month waits until a later month begins or the checks run out.
        if (monthLines)
            for (; mi < months.size() && months[mi] < mk; ++mi) monthLine(months[mi]);
        if (quarterLines)
            for (; qi < quarters.size() && quarters[qi] < mk / 3; ++qi) quarterLine(quarters[qi]);
        // The skip comes after the period loops, so month and quarter lines still appear when
        // check lines are off.
        if (!checkLines) continue;
        pen_.left(15, reportframe::ShortDate(l.date));
        if (!o_.wholeList) pen_.right(x_[1], CheckNumberText(l.number));
        for (int c = 0; c < kColumns; ++c)
            pen_.right(x_[c + 2], reportframe::Money(l.v[c]), c == kNet);
        pen_.down();
        CheckLineOver();
    }
    // Closes the month of the last check and any listed months after it.
    if (monthLines)
        for (; mi < months.size(); ++mi) monthLine(months[mi]);
    if (quarterLines)
        for (; qi < quarters.size(); ++qi) quarterLine(quarters[qi]);
    if (o_.lineKinds & 8) {
        pen_.down();
        CheckLineOver();
        summaryLine(Str255(f.mode == DateMode::YTD ? "Total" : "Totals"), total, o_.options[2]);
    }
}

void Summary::Run() {
    const Str255 fileName(file_.name);
    FInfo info{};
    const bool list = CARBONSUPPORT_GETFINFO(fileName, file_.parID, &info) == noErr &&
                      (info.fdType == FourCC("PrEz") || info.fdType == FourCC("temp"));
    // A cancelled file choice ends the run before a port or page exists that would need FinishRun.
    if (pen_.text && !reportutils::AskForTextReportFile(Str255("Pay History Summary"), pen_.fileRef)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    // CheckLineOver looks only after each line, so the lower margin leaves space for what is
    // printed between two checks.
    bottom_ = SmallInt(reportframe::PrinterPageBottom() - 80);
    reportutils::StartReportPage();
    pen_.y = 15;

    auto employeeSection = [&](const Str255& name, LongInt folder) {
        SmallInt ref = 0;
        NewRecord e{};
        // An employee file that can't be opened or read is passed over and the report goes on with
        // the next name. The file is closed before the read result is tested, so a failed read
        // leaves it closed too.
        if (HOpenDF(0, folder, name, fsRdPerm, &ref) != noErr) return;
        LongInt count = sizeof e;
        const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255("NewRecord"));
        FSClose(ref);
        if (err != noErr) return;
        Section({{name, folder}}, Str255(e.name), Str255(e.ssn));
    };
    if (o_.wholeList || list) {
        const std::vector<Str255> names = pageframe::ReadListNames(file_);
        if (o_.wholeList) {
            PageTitle();
            std::vector<std::pair<Str255, LongInt>> all;
            for (const Str255& n : names) all.push_back({n, file_.parID});
            // The list's file name, cut to 32 bytes, stands where an employee's name would be.
            Str255 title;
            title.assignBytes(fileName.bytes().substr(0, 32));
            Section(all, title, Str255());
        } else {
            // With a page per employee the title is printed in the loop instead, once for each
            // employee's page.
            if (!o_.newPagePerEmployee) PageTitle();
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (!MeetsCriteria(names[i])) continue;
                if (o_.newPagePerEmployee) {
                    pen_.y = 15;
                    PageTitle();
                }
                employeeSection(names[i], GLOBALVARIABLES_ALTVREFS[1]);
                // No page is started after the last name, which would otherwise leave a blank one
                // at the end.
                if (o_.newPagePerEmployee && i + 1 < names.size()) {
                    reportutils::EndReportPage();
                    reportutils::StartReportPage();
                }
            }
        }
    } else {
        PageTitle();
        employeeSection(fileName, file_.parID);
    }
    pageframe::FinishRun(where_, port, saved, pen_.fileRef);
}

}  // namespace

// False means that the user cancelled or the dialog could not be loaded; the stored options then
// stay as they were.
bool NEWREPORTS_GETLINEOPTIONS() {
    DialogPtr d = GetNewDialog(kLineOptionsDialog, nullptr, WindowPtr(-1));
    if (!d) return false;
    SetDialogDefaultItem(d, 1);
    HideDialogItem(d, 24);
    HistoryLineOptions o;
    for (DialogItemIndex i = 5; i <= 8; ++i) utilities::SetCheckBox(d, i, true);
    // These are the second buttons of the three style groups, the bold ones. Style bits change
    // only on a click, so the defaults in HistoryLineOptions have to agree with them.
    for (DialogItemIndex i : {13, 17, 21}) utilities::SetCheckBox(d, i, true);
    const DateMode mode = GLOBALVARIABLES_THEDATEMODE.mode;
    if (mode != DateMode::YTD) {
        ControlHandle total = nullptr;
        GetDialogItemAsControl(d, 8, &total);
        if (total) SetControlTitle(total, Str255("Totals"));
    }
    // Item 5 stands for bit 0 of lineKinds and item 8 for bit 3. Boxes are cleared as well as
    // dimmed because the OK step reads every box, dimmed or not.
    auto off = [&](std::initializer_list<DialogItemIndex> boxes, std::initializer_list<DialogItemIndex> dimmed) {
        for (DialogItemIndex i : boxes) utilities::SetCheckBox(d, i, false);
        for (DialogItemIndex i : dimmed) utilities::EnableDialogItem(d, i, false);
        for (DialogItemIndex i : boxes) o.lineKinds &= ~(1 << (i - 5));
    };
    // Items 7 and 10 are the quarter line and its option to leave out empty quarters; Section
    // lists no quarters for these modes. A single day loses the month line as well.
    if (mode == DateMode::Month || mode == DateMode::Tween) off({7}, {7, 10});
    if (mode == DateMode::Day) off({6, 7}, {6, 7, 9, 10});
    ShowWindow(GetDialogWindow(d));
    auto okEnabled = [&] {
        bool any = false;
        for (DialogItemIndex i = 5; i <= 8; ++i) any = any || utilities::CheckBoxOn(d, i);
        utilities::EnableDialogItem(d, 1, any);
        return any;
    };
    DialogItemIndex hit = 0;
    while (hit != 1 && hit != 2) {
        hit = utilities::NextModalDialogItem(d);
        if (hit == 27) {
            utilities::ToggleCheckBox(d, 27);
            const bool whole = utilities::CheckBoxOn(d, 27);
            // A whole-list report has no check lines and no page per employee, so both boxes go
            // off. Switching back makes them available again but does not tick them.
            for (DialogItemIndex i : {5, 25}) {
                if (whole) utilities::SetCheckBox(d, i, false);
                utilities::EnableDialogItem(d, i, !whole);
            }
            // Clearing item 5 may have removed the last kind of line, so the OK button has to be
            // looked at again.
            okEnabled();
        } else if (hit >= 9 && hit <= 11) {
            utilities::ToggleCheckBox(d, hit);
            o.options[hit - 9] ^= 1 << 1;
        } else if (hit >= 5 && hit <= 8) {
            utilities::ToggleCheckBox(d, hit);
            okEnabled();
        } else if (hit >= 12 && hit <= 23) {
            // Items 12 to 23 are three groups of four buttons. Item 18 gives group 1, first 16 and
            // which 2, so bit 5 is set in options[1] and quarter lines become italic.
            const int group = (hit - 12) / 4, first = 12 + 4 * group, which = hit - first;
            for (int i = 0; i < 4; ++i) utilities::SetCheckBox(d, DialogItemIndex(first + i), i == which);
            // The old style must go first: FaceOf takes the highest of the three bits, so a
            // leftover underline would hide a new bold.
            o.options[group] &= ~((1 << 4) | (1 << 5) | (1 << 6));
            if (which > 0) o.options[group] |= 1 << (3 + which);
        } else if (hit == 25) {
            // Only the box changes here; its state is read when the user confirms.
            utilities::ToggleCheckBox(d, 25);
        } else if (hit == 1 && !okEnabled()) {
            // A report without any kind of line is refused by staying in the loop.
            hit = 0;
        }
    }
    if (hit == 1) {
        // The line kinds are rebuilt from the boxes, while the option words were kept up to date
        // click by click.
        o.lineKinds = 0;
        for (DialogItemIndex i = 5; i <= 8; ++i)
            if (utilities::CheckBoxOn(d, i)) o.lineKinds |= 1 << (i - 5);
        o.wholeList = utilities::CheckBoxOn(d, 27);
        o.newPagePerEmployee = utilities::CheckBoxOn(d, 25);
        NEWREPORTS_LINEOPTIONS = o;
    }
    DisposeDialog(d);
    return hit == 1;
}

void NEWREPORTS_YTDLINE(WhereMode where, const FSSpec& listFile, bool) {
    if (!NEWREPORTS_GETLINEOPTIONS()) return;
    // Summary takes the choices from the global that the dialog has just filled.
    Summary(where, listFile).Run();
}

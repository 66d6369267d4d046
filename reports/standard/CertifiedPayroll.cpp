/*
 * Prints the certified payroll report: for each listed employee the pay, the hours of the week's
 * days, the chosen income and deduction items, and then totals for the run. A shared list of items
 * is built from the item files and the stored exclusions, edited in a dialog and saved on OK, and
 * it then decides which items get sums. Checks are read and summed for all employees before the
 * first page, because the header depends on them. The list is loaded before the dialog and emptied
 * when the report ends or is cancelled.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "calc/MoneyMath.h"
#include "app/InitUtils.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "items/BitChecker.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/FlexReports.h"
#include "reports/standard/PageFrame.h"
#include "storage/PayrollVariables.h"
#include "timecards/TCUtils.h"
#include "timecards/TimeCard.h"
#include "ui/Utilities.h"

// The selectable items, in the order in which the dialog shows them. The dialog's row numbers are
// indexes into this vector, so it must not be reordered while the dialog is open.
std::vector<CPIncludeRec> FLEXREPORTS_FIRSTDOWNLOAD;

namespace {

// These kinds are compared with the kind of posted lines and are stored in the preferences file,
// so their values must not change. General items are numbered from 1, those of the item files from
// 0.
constexpr SmallInt kKindGeneral = 8, kKindIncome = 1, kKindDeduction = 2;
constexpr int kVisibleRows = 12, kRowHeight = 14, kHeaderHeight = 22;

LongInt ReportsFolder() { return GLOBALVARIABLES_ALTVREFS[3]; }
Str255 ItemFile(SmallInt slot) {
    return GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[slot]) : Str255();
}

// The file holds only the excluded items. If it cannot be opened the result is empty, which means
// that everything is included.
std::vector<CPExceptions> ReadExceptions() {
    std::vector<CPExceptions> out;
    SmallInt ref = 0;
    if (HOpenDF(0, ReportsFolder(), Str255(kCertifiedPayrollPrefs), fsRdPerm, &ref) != noErr) return out;
    for (;;) {
        CPExceptions e{};
        LongInt count = sizeof e;
        // A failed or short read ends the loop, so the end of the file needs no test of its own
        // and a partial record is dropped.
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &e, Str255("CPExceptions")) != noErr || count != LongInt(sizeof e))
            break;
        out.push_back(e);
    }
    FSClose(ref);
    return out;
}

// The dialog's list view and scroll bar.
struct ListView {
    // The dialog and the control are only referred to here; this struct frees neither. The scroll
    // value is the index of the first visible entry.
    DialogPtr dialog = nullptr;
    Rect frame{};
    ControlHandle scroll = nullptr;
    SmallInt top() const { return scroll ? GetControlValue(scroll) : 0; }
};

// Redraws the whole list from the shared vector. Erasing first matters, because the header band is
// inverted and a second inversion over the old pixels would undo the first.
void DrawListView(const ListView& v) {
    const Rect& f = v.frame;
    const SmallInt t = f.top, l = f.left, r = f.right;
    UseThemeFont(kThemeSmallSystemFont, 0);
    EraseRect(&f);
    TextFace(bold);
    MoveTo(SmallInt(l + 4), SmallInt(t + 15));
    DrawString(Str255("Your state may only require certain items.  Select them here:"));
    TextFace(normal);
    Rect band{t, l, SmallInt(t + kHeaderHeight), r};
    // Comes after the text, so that the letters are inverted together with the band.
    InvertRect(&band);
    MoveTo(l, SmallInt(t + kHeaderHeight));
    LineTo(SmallInt(r - 1), SmallInt(t + kHeaderHeight));
    FrameRect(&f);
    for (int i = 1; i < kVisibleRows; ++i) {
        const SmallInt y = SmallInt(t + kHeaderHeight + kRowHeight * i);
        MoveTo(SmallInt(l + 1), y);
        // Stops 17 pixels short of the frame to leave the scroll bar's strip free.
        LineTo(SmallInt(r - 17), y);
    }
    const auto& list = FLEXREPORTS_FIRSTDOWNLOAD;
    for (int i = 0; i < kVisibleRows && v.top() + i < int(list.size()); ++i) {
        const CPIncludeRec& e = list[std::size_t(v.top() + i)];
        // The baseline lies 2 pixels above the line that closes the row: row 0 ends at 22 + 14 =
        // 36 and its text stands on 34.
        const SmallInt y = SmallInt(t + 34 + kRowHeight * i);
        if (e.include) {
            MoveTo(SmallInt(l + 4), y);
            DrawChar(0xC3);
        }
        MoveTo(SmallInt(l + 18), y);
        DrawString(e.title);
    }    if (v.scroll) Draw1Control(v.scroll);
}

// A click in the list: the entry of its row is switched; the header band and
// rows past the last entry change nothing.
void SwitchInclude(const ListView& v, Point p) {
    const int dv = p.v - v.frame.top;
    if (dv < kHeaderHeight + 1) return;
    // Rows count from 1 here. A click 40 pixels down gives (40 - 22) / 14 + 1 = 2; with the list
    // scrolled to entry 3, it switches index 2 + 3 - 1 = 4.
    const int row = (dv - kHeaderHeight) / kRowHeight + 1;
    const int at = row + v.top() - 1;
    if (row > kVisibleRows || at < 0 || at >= int(FLEXREPORTS_FIRSTDOWNLOAD.size())) return;
    FLEXREPORTS_FIRSTDOWNLOAD[std::size_t(at)].include = !FLEXREPORTS_FIRSTDOWNLOAD[std::size_t(at)].include;
    DrawListView(v);
}

}  // namespace

namespace flexreports {
Str255 MaskedSSN(const Str255& ssn) {
    // Gathers the digits first, so it does not matter how the number is punctuated. Fewer than
    // four digits give an empty text instead of a partly masked one.
    std::string digits;
    for (char c : ssn.bytes())
        if (c >= '0' && c <= '9') digits += c;
    if (digits.size() < 4) return Str255();
    return Str255("XXX-XX-" + digits.substr(digits.size() - 4));
}
}  // namespace flexreports

// General items take their titles from the fixed table, and a number outside 1 to 6 gives an empty
// one. Any kind other than general or deduction is looked up among the income items.
Str255 FLEXREPORTS_GETPROPERTITLE(SmallInt kind, SmallInt number) {
    static const char* const kGeneral[] = {"Regular Pay",        "Regular Overtime", "Regular Double Overtime",
                                           "Regular Commission", "Regular Bonus",    "EIC Payment"};
    if (kind == kKindGeneral) return number >= 1 && number <= 6 ? Str255(kGeneral[number - 1]) : Str255();
    return pageframe::ItemTitle(ItemFile(kind == kKindDeduction ? kFileDeductionItems : kFileIncomeItems), number);
}

// Answers from the stored file, which it reads anew on each call. Choices made in the dialog count
// here once they are written; OkToInclude answers from the list in memory.
bool FLEXREPORTS_CHECKCPINCLUDE(SmallInt kind, SmallInt number) {
    for (const CPExceptions& e : ReadExceptions())
        if (e.kind == kind && e.number == number) return false;
    return true;
}

// Rebuilds the list from nothing: the six general items, then the income items, then the
// deductions. An item without a stored exclusion starts as included, so a newly added one appears
// in the report by default.
void FLEXREPORTS_DOWNLOADLIST() {
    FLEXREPORTS_FIRSTDOWNLOAD.clear();
    const std::vector<CPExceptions> excluded = ReadExceptions();
    auto add = [&](SmallInt kind, SmallInt number, const Str255& title) {
        const bool out = std::any_of(excluded.begin(), excluded.end(),
                                     [&](const CPExceptions& e) { return e.kind == kind && e.number == number; });
        FLEXREPORTS_FIRSTDOWNLOAD.push_back({title, kind, number, !out});
    };
    for (SmallInt n = 1; n <= 6; ++n) add(kKindGeneral, n, FLEXREPORTS_GETPROPERTITLE(kKindGeneral, n));
    for (const auto& [kind, slot] : {std::pair{kKindIncome, kFileIncomeItems}, std::pair{kKindDeduction, kFileDeductionItems}}) {
        const std::vector<IncWithRec> items = pageframe::ReadItemFile(ItemFile(slot));
        // The position in the item file is the item's number, so inserting or removing an entry
        // there would shift which items the stored exclusions apply to.
        for (std::size_t i = 0; i < items.size(); ++i) add(kind, SmallInt(i), Str255(items[i].title));
    }
}

OSErr FLEXREPORTS_WRITEOUTCPINCLUDES() {
    // Rewritten in place: the open data fork is a private copy that replaces
    // the old file only when it is closed.
    const Str255 name(kCertifiedPayrollPrefs);
    // The result is ignored because creating a file that already exists fails harmlessly; the open
    // that follows decides whether writing can go on.
    HCreate(0, ReportsFolder(), name, FourCC("DivA"), FourCC("pref"));
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, ReportsFolder(), name, fsRdWrPerm, &ref);
    if (err != noErr) return GLOBALVARIABLES_THEERR = err;
    // Drops the old records first, so a shorter list leaves none of them behind.
    err = SetEOF(ref, 0);
    for (const CPIncludeRec& e : FLEXREPORTS_FIRSTDOWNLOAD) {
        if (err != noErr) break;
        // Included items are skipped, so an empty file means that everything is included.
        if (e.include) continue;
        CPExceptions rec{e.kind, e.number};
        LongInt count = sizeof rec;
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("CPExceptions"));
    }
    // The file is closed after a failed write too. The first error is the one returned, and a
    // close error counts only when nothing failed before it.
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
    if (err != noErr) GLOBALVARIABLES_THEERR = err;
    return err;
}

void FLEXREPORTS_KILLLIST() { FLEXREPORTS_FIRSTDOWNLOAD.clear(); }

// Lets the user switch items and choose whether employees without pay are printed. The reference
// parameter changes only on OK. Switched items change in the shared list at once, so after a
// cancel the caller has to discard that list.
bool FLEXREPORTS_LIMITCPREPORT(bool& printWithoutPay) {
    DialogPtr d = GetNewDialog(kCertifiedPayrollDialog, nullptr, WindowPtr(-1));
    if (!d) return false;
    SetDialogDefaultItem(d, 1);
    if (printWithoutPay) utilities::ToggleCheckBox(d, 3);
    ListView v;
    v.dialog = d;
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect bar{};
    GetDialogItem(d, 4, &type, &h, &v.frame);
    // Item 5 only supplies the scroll bar's rectangle. It is read before the item is hidden,
    // because hiding moves the item's rectangle out of the window.
    GetDialogItem(d, 5, &type, &h, &bar);
    // Item 4 stays: a disabled user item that draws nothing under the list.
    HideDialogItem(d, 5);
    // The highest first row: 30 entries give 18, so the last position shows entries 18 to 29. Up
    // to 12 entries give 0 and nothing to scroll.
    const int max = std::max<int>(0, int(FLEXREPORTS_FIRSTDOWNLOAD.size()) - kVisibleRows);
    v.scroll = NewControl(GetDialogWindow(d), &bar, Str255(), true, 0, 0, SmallInt(max), scrollBarProc, 0);
    ShowWindow(GetDialogWindow(d));
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // Clicks are converted to local coordinates of the current port, so this must be the dialog's
    // window. The earlier port is put back before the dialog is disposed of.
    SetPortWindowPort(GetDialogWindow(d));
    DrawListView(v);

    DialogItemIndex hit = 0;
    // The loop takes events itself so that clicks in the list or scroll bar can be handled here;
    // the continue keeps those from the dialog's own handler.
    while (hit != 1 && hit != 2) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        if (event.what == mouseDown) {
            WindowPtr window = nullptr;
            if (FindWindow(event.where, &window) == inContent && window == GetDialogWindow(d)) {
                Point p = event.where;
                GlobalToLocal(&p);
                if (PtInRect(p, &v.frame) || PtInRect(p, &bar)) {
                    ControlHandle c = nullptr;
                    const ControlPartCode part = FindControl(p, window, &c);
                    if (c == v.scroll && part != 0) {
                        // Dragging the thumb sets the control's value during tracking. For the
                        // other parts, tracking returns zero when the mouse is released outside
                        // the part, and the list then stays where it is.
                        if (part == inThumb) {
                            TrackControl(c, p, nullptr);
                        } else if (TrackControl(c, p, nullptr) != 0) {
                            utilities::StepScrollBar(c, part, kVisibleRows - 1, 1);
                        }
                        DrawListView(v);
                    } else if (PtInRect(p, &v.frame)) {
                        SwitchInclude(v, p);
                    }
                    continue;
                }
            }
        }
        // Noted before the event is handed on; the list is drawn after the dialog's own handling
        // so that it ends up on top.
        const bool update = event.what == updateEvt && EventWindow(event) == GetDialogWindow(d);
        hit = utilities::HandleModalDialogEvent(d, event);
        if (update) DrawListView(v);
        if (hit == 3) utilities::ToggleCheckBox(d, 3);
    }
    const bool ok = hit == 1;
    if (ok) {
        // The check box has to be read while the dialog still exists.
        printWithoutPay = utilities::CheckBoxOn(d, 3);
        FLEXREPORTS_WRITEOUTCPINCLUDES();
    }
    SetPort(saved);
    DisposeDialog(d);
    return ok;
}

namespace {

// The sums of one included item: the current employee's and the run's.
struct CPItemTotalRec {
    SmallInt kind = 0, number = 0;
    // Hours are in thousandths and amounts in cents. The copy held by an employee uses the first
    // pair, the run's own list the second.
    int64_t employeeHours = 0, employeeAmount = 0, totalHours = 0, totalAmount = 0;
};

// Looks in the list as the dialog left it. An item that is not on the list counts as included.
bool OkToInclude(SmallInt kind, SmallInt number) {
    bool include = true;
    for (const CPIncludeRec& e : FLEXREPORTS_FIRSTDOWNLOAD)
        if (e.kind == kind && e.number == number) include = e.include;
    return include;
}

// Amount per hour in cents, rounded to the cent ("N/A" without hours).
Str255 RateText(int64_t cents, int64_t thousandths) {
    if (thousandths == 0) return Str255("N/A");
    // The factor 1000 cancels the thousandths: 60000 cents over 40000 thousandths, or 40 hours,
    // give 1500 cents, an hourly rate of 15.00. The product is formed in the wider type.
    return reportframe::Money(money::RoundedQuotient(money::Wide(cents) * 1000, thousandths));
}

// One printed employee of the run, read before anything is drawn so that
// the header can name a project that every line shares.
struct PrintedEmployee {
    Str255 file;
    NewRecord rec{};
    // Both cover all of the employee's counted lines, including items that were switched off for
    // printing.
    int64_t gross = 0, net = 0;
    std::vector<CPItemTotalRec> incomes, deductions;  // the employee's sums
    std::vector<LongInt> jobs;                          // of the income lines, first seen first
    bool unjobbed = false;                              // a line without a job
    // Stays 0 when no check falls in the period; the hours grid is then left out.
    LongWord lastCheck = 0;
};

constexpr LongWord kDay = 86400;
// Right edges of the grid's columns: the days stand at 200, 245 and so on to 470, and the total at
// 520.
constexpr SmallInt kDayColumn = 200, kDayWidth = 45, kTotalColumn = 520;

// A job's title; its number when the job list has no such job.
Str255 ProjectTitle(LongInt job) {
    // Walks the linked list of jobs, which must have been loaded by then; otherwise each job falls
    // back to its number.
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next)
        if ((**j).jobId == job) return Str255((**j).title);
    return Str255("Job " + std::to_string(job));
}

// The titles of the jobs; a dash when there is none.
Str255 ProjectText(const std::vector<LongInt>& jobs) {
    Str255 text("Project:  ");
    for (std::size_t i = 0; i < jobs.size(); ++i) text += (i ? Str255(", ") : Str255()) + ProjectTitle(jobs[i]);
    if (jobs.empty()) text += "\u2014";
    return text;
}

// The weekday's name and the month/day of a day of the hours grid.
Str255 WeekdayName(LongWord day) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // The day number counts from 1 for Sunday: 1 + 6 = 7 gives index 0, and Saturday's 7 + 6 = 13
    // gives index 6.
    return Str255(kDays[(DayOfWeekOf(day) + 6) % 7]);
}
Str255 MonthDay(LongWord day) {
    DateTimeRec d{};
    SecondsToDate(day, &d);
    return Str255(std::to_string(d.month) + "/" + std::to_string(d.day));
}

}  // namespace

namespace flexreports {

// Returns the straight and overtime hours of the seven days ending with the day of the given time.
// After a read error, or without a punch in those days, the hours are left as they were
// initialized and the flags tell the caller which case it is.
WeekHours PunchedWeek(const Str255& employee, LongWord weekEnding) {
    WeekHours week;
    // Moves to the midnight after the given day. A time one hour into day 10 gives the start of
    // day 11 as the end and day 4 as the first day, so days 4 to 10 are covered.
    const LongWord end = weekEnding - weekEnding % kDay + kDay;
    week.firstDay = end - 7 * kDay;
    std::vector<P7TCRec> punches;
    week.readError = timecard::ReadPunches(employee, punches);
    if (week.readError != noErr) return week;
    week.punched = std::any_of(punches.begin(), punches.end(),
                               [&](const P7TCRec& p) { return p.timeIn >= week.firstDay && p.timeIn < end; });
    if (!week.punched) return week;
    // Sorted by the time cards' own rules as the pay run sorts a frame of
    // these days: each day is what it adds to the days before it, so that a
    // weekly limit counts them and the seven add up to the frame's hours.
    const TimeCardRec rules = tcutils::Rules();
    tcutils::Split before;
    // The frame grows by one day per pass and the previous result is subtracted. Under a weekly
    // limit of 40 hours, five days of 9 hours give 36 regular after four days and 40 after five,
    // so the fifth day shows 4 straight and 5 overtime.
    for (int d = 0; d < 7; ++d) {
        TCDateRec frame{};
        frame.choice = tcFrameBetween;
        frame.date12 = week.firstDay;
        frame.date16 = week.firstDay + LongWord(d) * kDay;
        const tcutils::Split s = tcutils::SortPunches(punches, frame, rules);
        week.straight[d] = s.regular - before.regular;
        // The grid has a single overtime row, so double overtime is added to it.
        week.overtime[d] = s.overtime + s.doubleOvertime - before.overtime - before.doubleOvertime;
        before = s;
    }
    return week;
}

}  // namespace flexreports

void FLEXREPORTS_CERTIFIEDPAYROLLREPORT(WhereMode where, const FSSpec& listSpec) {
    using reportframe::Money;
    FLEXREPORTS_DOWNLOADLIST();
    bool printWithoutPay = false;
    if (!FLEXREPORTS_LIMITCPREPORT(printWithoutPay)) {
        FLEXREPORTS_KILLLIST();
        return;
    }
    pageframe::PageRun run(where, Str255("Certified Payroll Report"), pageframe::LimitLine::Centred);
    reportframe::Pen& pen = run.pen;
    const bool text = where == TextFile;
    const NewCompRec company = pageframe::CurrentCompany();
    const Str255 address2 = pageframe::CompanyAddress2();
    Str255 limit;
    UTILITIES_GETLIMITSTRING(limit);
    bool headerWritten = false;
    std::vector<LongInt> sharedProject;  // the one project of every line, when there is one
    run.header = [&] {
        // A text file has no pages, so the header is written to it once, however often it is
        // called for.
        if (text && headerWritten) return;
        headerWritten = true;
        pen.lineHeight = reportframe::SetReportFont(text);
        pen.y = 25;
        TextSize(14);
        pen.centred(Str255("Certified Payroll Report"), true, bold);
        pen.y = 40;
        TextSize(10);
        if (run.pageNumber() == 1) {
            if (!text) {
                const SmallInt before = pen.y;
                SmallInt centre = SmallInt(reportframe::PageRight() / 2), lh = pen.lineHeight;
                PrintCriteria(pen.y, centre, lh);
                // When the criteria moved the pen, one line is taken back so that the limit text
                // follows without a gap.
                if (pen.y != before) pen.y = SmallInt(pen.y - pen.lineHeight);
            }
            pen.centred(limit, true);
            pen.down();
        }
        pen.centred(Str255(company.name), true, bold);
        pen.down();
        pen.centred(Str255("Employer ID: ") + Str255(company.ein), true, bold);
        pen.down();
        pen.centred(Str255(company.address), true, bold);
        pen.down();
        if (!address2.empty()) {
            pen.centred(address2, true, bold);
            pen.down();
        }
        pen.centred(Str255(company.city) + Str255(", ") + Str255(company.state) + Str255("  ") + Str255(company.zip),
                    true, bold);
        pen.down();
        // Still empty when this function is defined; it is filled before the run starts, and the
        // header sees the value through its reference.
        if (!sharedProject.empty()) {
            pen.centred(ProjectText(sharedProject), true, bold);
            pen.down();
        }
        pen.left(20, Str255("Printed on ") + reportframe::Today(), text);
        if (!text)
            pen.right(SmallInt(reportframe::PageRight() - 40),
                      Str255("Page ") + Str255(std::to_string(run.pageNumber())));
        pen.down(2);
    };
    // The run's lists, with all sums at zero. Each employee starts with a copy, so the same index
    // means the same item in both and the totals can be added by position.
    std::vector<CPItemTotalRec> incomes, deductions;
    for (const CPIncludeRec& e : FLEXREPORTS_FIRSTDOWNLOAD)
        if (OkToInclude(e.kind, e.number))
            (e.kind == kKindDeduction ? deductions : incomes).push_back({e.kind, e.number});

    // The employees to print, with their sums, read before the first page.
    std::vector<PrintedEmployee> printed;
    int64_t grossTotal = 0, netTotal = 0;
    LongWord lastCheck = 0;
    pageframe::ForEachListEmployee(listSpec, true, [&](const Str255& name, const NewRecord& e) {
        PrintedEmployee p;
        p.file = name;
        p.rec = e;
        p.incomes = incomes;
        p.deductions = deductions;
        reportframe::ForEachPostedCheck(
            name, GLOBALVARIABLES_ALTVREFS[1], [](LongWord date) { return thisDateIncluded(date); },
            [&](const YTDIndexRec& index, const YTDRecord* rows, int count) {
                p.lastCheck = std::max<LongWord>(p.lastCheck, index.postingDate);
                for (int i = 0; i < count; ++i) {
                    const YTDRecord& line = rows[i];
                    const int64_t amount = pageframe::FullAmount(line);
                    const SmallInt kind = line.kind, number = line.item;
                    if (kind == ytdEmployer) continue;
                    if (kind == ytdDeduction) {
                        // Every deduction lowers the net pay, whether or not its item was chosen
                        // for printing. The printed deductions therefore need not add up to the
                        // difference between gross and net.
                        p.net -= amount;
                        // The number alone is enough here, because this list holds deductions
                        // only.
                        for (CPItemTotalRec& r : p.deductions)
                            if (r.number == number) r.employeeAmount += amount;
                        continue;
                    }
                    const LongInt job = line.job;
                    // A line without a job is remembered, because it rules out naming one shared
                    // project in the header.
                    if (job <= 0) p.unjobbed = true;
                    else if (std::find(p.jobs.begin(), p.jobs.end(), job) == p.jobs.end()) p.jobs.push_back(job);
                    // Reimbursements raise the net pay but not the gross.
                    if (!BITCHECKER_INCISANYREIMBURSEMENT(line.typeWord)) p.gross += amount;
                    p.net += amount;
                    // With either bit set, the amount just added is taken out of the net again:
                    // such a line of 100.00 adds 100.00 to the gross, unless it is a
                    // reimbursement, and nothing to the net.
                    if (line.empFlags & ((1 << 11) | (1 << 15))) p.net -= amount;
                    const int64_t hours = pageframe::FullHours(line);
                    for (CPItemTotalRec& r : p.incomes)
                        if (r.kind == kind && r.number == number) {
                            r.employeeAmount += amount;
                            r.employeeHours += hours;
                        }
                }
                return true;
            });
        // The totals are those of the employees printed, items and pay alike.
        if (p.gross <= 0 && !printWithoutPay) return;
        grossTotal += p.gross;
        netTotal += p.net;
        lastCheck = std::max(lastCheck, p.lastCheck);
        for (std::size_t i = 0; i < incomes.size(); ++i) {
            incomes[i].totalAmount += p.incomes[i].employeeAmount;
            incomes[i].totalHours += p.incomes[i].employeeHours;
        }
        for (std::size_t i = 0; i < deductions.size(); ++i)
            deductions[i].totalAmount += p.deductions[i].employeeAmount;
        printed.push_back(std::move(p));
    });
    // Loaded only if not yet in memory, and before the start, since the header may already need a
    // job's title.
    if (!JOBCOSTING_FIRSTJOB) JOBCOSTING_DLJOBLIST();
    bool shared = !printed.empty();
    // The project moves to the header only if each employee has exactly one job, the same for all,
    // and no line without a job. A single exception puts the projects back beside the employees.
    for (const PrintedEmployee& p : printed)
        if (p.unjobbed || p.jobs.size() != 1 || p.jobs != printed.front().jobs) shared = false;
    if (shared) sharedProject = printed.front().jobs;

    if (!run.Start()) {
        FLEXREPORTS_KILLLIST();
        return;
    }

    // The items of one block: an employee's sums or the run's (totals).
    auto items = [&](const std::vector<CPItemTotalRec>& incomeSums, const std::vector<CPItemTotalRec>& deductionSums,
                     bool totals) {
        pen.left(20, Str255("Income Sources"), true, underline);
        run.NewLine();
        for (const CPItemTotalRec& r : incomeSums) {
            const int64_t amount = totals ? r.totalAmount : r.employeeAmount;
            const int64_t hours = totals ? r.totalHours : r.employeeHours;
            // Items that come to zero are skipped, in the employee's block and the totals alike.
            // Hours without an amount thus print no row.
            if (amount == 0) continue;
            pen.left(30, FLEXREPORTS_GETPROPERTITLE(r.kind, r.number));
            pen.left(190, Str255("Payrate:"));
            pen.right(270, RateText(amount, hours));
            // A text file's item rows hold the same five fields, an
            // employee's and the totals' alike.
            if (!text) pen.left(290, Str255("Hours:"));
            // With zero hours an empty field is still written, so that the amount stays in its
            // column.
            pen.right(390, hours != 0 ? reportframe::Hours(hours) : Str255());
            if (!text) pen.left(410, Str255("Amount:"));
            pen.right(520, Money(amount), true);
            run.NewLine();
        }
        pen.left(20, Str255("Deductions"), true, underline);
        run.NewLine();
        // Deductions are set two to a row. The line ends after the second one, and the check
        // behind the loop ends it when an odd number leaves the right half open.
        int column = 1;
        for (const CPItemTotalRec& r : deductionSums) {
            const int64_t amount = totals ? r.totalAmount : r.employeeAmount;
            if (amount == 0) continue;
            if (column == 1) {
                pen.left(30, FLEXREPORTS_GETPROPERTITLE(r.kind, r.number));
                pen.right(240, Money(amount));
                column = 2;
            } else {
                pen.left(270, FLEXREPORTS_GETPROPERTITLE(r.kind, r.number));
                pen.right(480, Money(amount), true);
                column = 1;
                run.NewLine();
            }
        }
        if (column == 2) {
            pen.endLine();
            run.NewLine();
        }
    };

    // The hours of each day of the employee's week from the time cards;
    // without punches in the week the cells stay blank.
    auto days = [&](const PrintedEmployee& p) {
        // The week is taken to end on the date of the employee's last check in the period, so a
        // longer period still shows just those seven days.
        const flexreports::WeekHours week = flexreports::PunchedWeek(p.file, p.lastCheck);
        pen.left(30, Str255("Week ending ") + reportframe::ShortDate(p.lastCheck), false, bold);
        for (int d = 0; d < 7; ++d)
            pen.right(SmallInt(kDayColumn + kDayWidth * d), WeekdayName(week.firstDay + LongWord(d) * kDay));
        pen.right(kTotalColumn, Str255("Total"), true);
        run.NewLine();
        // Empty cells at both ends keep the dates under their weekdays in a text file as well.
        pen.left(30, Str255());
        for (int d = 0; d < 7; ++d)
            pen.right(SmallInt(kDayColumn + kDayWidth * d), MonthDay(week.firstDay + LongWord(d) * kDay));
        pen.right(kTotalColumn, Str255(), true);
        run.NewLine();
        for (const auto& [title, hours] : {std::pair{"Straight time", week.straight}, std::pair{"Overtime", week.overtime}}) {
            pen.left(30, Str255(title));
            int64_t sum = 0;
            for (int d = 0; d < 7; ++d) {
                sum += hours[d];
                // A day without hours stays blank. The total is printed whenever the week has
                // punches, even if this row adds up to zero.
                pen.right(SmallInt(kDayColumn + kDayWidth * d),
                          week.punched && hours[d] != 0 ? reportframe::Hours(hours[d]) : Str255());
            }
            pen.right(kTotalColumn, week.punched ? reportframe::Hours(sum) : Str255(), true);
            run.NewLine();
        }
        if (week.readError != noErr) {
            pen.left(30, Str255("The time cards could not be read (error " + std::to_string(week.readError) + ")."), true);
            run.NewLine();
        }
    };

    for (const PrintedEmployee& p : printed) {
        pen.left(10, Str255(p.rec.name), false, bold);
        pen.left(180, flexreports::MaskedSSN(Str255(p.rec.ssn)));
        pen.left(270, Str255("Gross Pay:  ") + Money(p.gross));
        pen.left(410, Str255("Net Pay:  ") + Money(p.net));
        pen.left(20, Str255(), true);
        run.NewLine();
        // The field is left empty when the header already names the project, so the classification
        // keeps its place.
        pen.left(20, sharedProject.empty() ? ProjectText(p.jobs) : Str255());
        pen.left(270, Str255("Work Classification:"), true);
        run.NewLine();
        if (p.lastCheck != 0) days(p);
        items(p.incomes, p.deductions, false);
        run.NewLine();
    }

    // One totals block, of the employees printed.
    pen.down();
    pen.rule(pen.y, 20, 520);
    pen.down();
    pen.left(20, Str255("Total for:  ") + limit, true, bold);
    run.NewLine();
    // The totals are of the whole period: the last check's date is no week they belong to.
    if (lastCheck != 0) {
        pen.left(20, Str255("Last check:  ") + reportframe::ShortDate(lastCheck), true);
        run.NewLine();
    }
    pen.left(270, Str255("Gross Pay:  ") + Money(grossTotal));
    pen.left(410, Str255("Net Pay:  ") + Money(netTotal), true);
    run.NewLine();
    // The same layout as an employee's block, now with the run's sums; the rates are thus
    // averages, total amount over total hours.
    items(incomes, deductions, true);
    run.NewLine();
    pen.left(20, Str255("The payroll above is correct and complete; each laborer or mechanic was paid the full"), true);
    run.NewLine();
    pen.left(20, Str255("weekly wages earned, less only the deductions shown."), true);
    run.NewLine();
    run.Finish();
    FLEXREPORTS_KILLLIST();
}

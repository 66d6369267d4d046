// The time-card reports.
#include "timecards/TCReports.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "platform/Dates.h"
#include "platform/Fonts.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "reports/framework/ReportCriteria.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "timecards/Nimbler.h"
#include "timecards/TCUtils.h"
#include "timecards/TimeCard.h"
#include "ui/Utilities.h"

namespace {

constexpr LongWord kDay = 86400;
constexpr OSType kEmployeeFileType = FourCC("Pr01");
constexpr SmallInt kLineStep = 14;

const char* const kTitles[] = {"", "TimeCard Detail", "TimeCard Summary", "TimeCard Income Detail",
                               "TimeCard Income Summary"};

bool Bit(LongInt word, int bit) { return (LongWord(word) >> bit) & 1u; }
// Times here are plain second counts that begin at a midnight, so the remainder by 86,400 is the
// time of day: 90,000 holds 3,600 seconds of its day and gives 86,400.
LongWord StartOfDay(LongWord t) { return t - t % kDay; }

// The hour, minute and second stay 0, so the result is the midnight that opens the day.
// DateToSeconds fills an unsigned long, which can be wider than the 32-bit LongWord the punches
// use, hence the cast.
LongWord DaySeconds(int year, int month, int day) {
    DateTimeRec d{};
    d.year = SmallInt(year);
    d.month = SmallInt(month);
    d.day = SmallInt(day);
    unsigned long s = 0;
    DateToSeconds(&d, &s);
    return LongWord(s);
}

// The first second of the report period, when it has one.
bool PeriodStart(LongWord& start) {
    const DateFormat& m = GLOBALVARIABLES_THEDATEMODE;
    switch (m.mode) {
    case DateMode::YTD: start = DaySeconds(m.year, 1, 1); return true;
    // Quarter 3 starts in month 3 * (3 - 1) + 1 = 7. A quarter outside 1 to 4 still fills start,
    // so callers must go by the returned value.
    case DateMode::Quarter: start = DaySeconds(m.year, 3 * (m.quarter - 1) + 1, 1); return m.quarter >= 1 && m.quarter <= 4;
    case DateMode::Month: start = DaySeconds(m.year, m.month, 1); return true;
    case DateMode::Day: start = DaySeconds(m.year, m.month, m.day); return true;
    case DateMode::Tween: start = StartOfDay(m.firstDate); return true;
    // A report without a period lands here. It has no opening week, so Employee has no earlier
    // hours to take into account.
    default: return false;
    }
}

// The first second of the rules' week that holds t.
LongWord WeekOf(LongWord t, SmallInt weekStart) {
    // Steps back from the midnight of t one day at a time until the weekday matches. With weeks
    // starting on day 2 (Monday), a Wednesday goes back two days. The day >= kDay test keeps the
    // unsigned count from wrapping below 0.
    LongWord day = StartOfDay(t);
    while (DayOfWeekOf(day) != weekStart && day >= kDay) day -= kDay;
    return day;
}

// The rules keep the first day of the week as one bit per weekday, 1 for Sunday to 7 for Saturday.
// The lowest bit set wins, and with none set the week starts on Sunday.
SmallInt WeekStartDay(const TimeCardRec& rules) {
    for (SmallInt d = 1; d <= 7; ++d)
        if (Bit(rules.flags, tcFirstWeekDayBit + d)) return d;
    return 1;
}

// One report run: the drawing pen, the page chain and the text file.
struct Run {
    WhereMode where = Screen;
    SmallInt kind = 1;
    SmallInt fileRef = 0;
    // The baseline of the next line to draw. Each step that draws a row moves it down itself and
    // then calls check().
    SmallInt y = 15;
    SmallInt lineHeight = 12;
    SmallInt bottom = 0;
    // Counts from 1 once startPage has run. Employee compares it with the page on which it last
    // printed the name, so 0 there means not printed yet.
    SmallInt page = 0;
    TimeCardRec rules{};
    NimblHndl titles = nullptr;

    bool text() const { return where == TextFile; }

    // Draws one cell at x, its right edge there by default, and in a text report also writes it as
    // the next field of the row. The page is drawn in both cases, so y and the page breaks advance
    // alike. Since fields carry no column number, a cell left blank on paper must still be written
    // as an empty field.
    void value(SmallInt x, const Str255& s, bool right = true, Style face = normal) {
        TextFace(face);
        MoveTo(right ? SmallInt(x - StringWidth(s)) : x, y);
        DrawString(s);
        TextFace(normal);
        if (text()) PutLine(s, fileRef, false);
    }
    void endRow() {
        if (text()) PutLine(Str255(), fileRef, true);
    }
    void centred(const Str255& s) {
        MoveTo(Centre(s), y);
        DrawString(s);
    }
    void rule(SmallInt v, SmallInt x1, SmallInt x2) {
        MoveTo(x1, v);
        LineTo(x2, v);
    }
    // Sets the face of the rows and measures it, so lineHeight fits the font really in use. It
    // must run again after a heading has changed the size or style.
    void body() {
        TextFont(kFontIDGeneva);
        TextSize(9);
        TextFace(normal);
        FontInfo fi{};
        GetFontInfo(&fi);
        lineHeight = SmallInt(fi.ascent + fi.descent + fi.leading);
    }
    void header() {
        const SmallInt right = reportframe::PageRight();
        TextSize(10);
        rule(y, 10, SmallInt(right - 10));
        // The summaries get a deeper first step than the detail reports, 18 against 14.
        y = SmallInt(y + (kind == 2 || kind == 4 ? 18 : kLineStep));
        TextFace(bold);
        auto title = [this](SmallInt x, const char* t, bool centre = true) {
            const Str255 s(t);
            MoveTo(centre ? SmallInt(x - StringWidth(s) / 2) : x, y);
            DrawString(s);
        };
        // The Summary has a two-line heading: this title and its rule from 359 to 519 span the
        // Reg., OT and DOT columns, whose own titles follow one step lower.
        if (kind == 2) {
            title(439, "Number of Hours");
            TextFace(normal);
            rule(SmallInt(y + 2), 359, 519);
            TextFace(bold);
            y = SmallInt(y + kLineStep);
        }
        title(10, "Name", false);
        switch (kind) {
        case 1: title(200, "Date"); title(270, "Time In"); title(340, "Time Out"); title(410, "Hours"); break;
        case 2: title(230, "Days"); title(300, "Weeks"); title(370, "Reg."); title(440, "OT"); title(510, "DOT"); break;
        case 3:
            title(200, "Type"); title(300, "Date"); title(370, "Time In"); title(440, "Time Out"); title(510, "Hours");
            break;
        default: title(370, "Days"); title(440, "Weeks"); title(510, "Hours"); break;
        }
        TextFace(normal);
        y = SmallInt(y + 2);
        rule(y, 10, SmallInt(right - 10));
        y = SmallInt(y + kLineStep);
        body();
    }
    // Closes the page before, unless this is the first, and opens the next with its number, title,
    // period and column heads. It leaves y on the first row and the row font set, so a caller can
    // go on drawing at once.
    void startPage(bool first) {
        if (!first) reportutils::EndReportPage();
        ++page;
        reportutils::StartReportPage();
        y = 15;
        // The font must be set before the page number is measured, or the number would not end at
        // the right margin.
        body();
        const Str255 number("Page " + std::to_string(page));
        MoveTo(SmallInt(reportframe::PageRight() - StringWidth(number)), y);
        DrawString(number);
        TextSize(12);
        TextFace(bold);
        centred(Str255(kTitles[kind]));
        y = SmallInt(y + kLineStep);
        Str255 limit;
        UTILITIES_GETLIMITSTRING(limit);
        centred(limit);
        y = SmallInt(y + kLineStep);
        TextFace(normal);
        header();
    }
    // Called after y has moved on, so the break comes before the next row is drawn and not in the
    // middle of one.
    void check() {
        if (y > bottom) startPage(false);
    }
};

Str255 HoursText(long long thousandths) {
    Str255 s;
    // LongInt has 32 bits, so a larger sum is held at 2,000,000,000 thousandths instead of
    // wrapping. The 3 asks for three decimals, as the hours are thousandths.
    UTILITIES_DOLLARTOSTRING(LongInt(std::clamp<long long>(thousandths, -2000000000LL, 2000000000LL)), s, 3);
    return s;
}

Str255 CodeTitle(LongInt code, NimblHndl titles) {
    switch (code) {
    case kPunchRegular: return Str255("Regular Pay");
    case kPunchOvertime: return Str255("Overtime");
    case kPunchDoubleOvertime: return Str255("Dbl. Overtime");
    // Income codes are resource IDs and must fit a SmallInt. Any other code gets an empty title
    // rather than that of a truncated number.
    default: return code >= 0 && code <= 32767 ? NIMBLER_RETURNTITLEFROMRESID(SmallInt(code), titles) : Str255();
    }
}

// Tells the two kinds of file apart by their type. An employee file stands for itself, while
// anything else is read as a row of EZEntryRec entries until a read fails or comes up short. A
// list that cannot be opened gives no names, and the report then has its headings only.
std::vector<Str255> EmployeesOf(const FSSpec& file) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    const Str255 name(file.name);
    FInfo info{};
    if (HGetFInfo(kVolumeRefNum, folder, name, &info) == noErr && info.fdType == kEmployeeFileType) return {name};
    std::vector<Str255> names;
    SmallInt ref = 0;
    if (HOpenDF(kVolumeRefNum, folder, name, fsRdPerm, &ref) != noErr) return names;
    for (;;) {
        EZEntryRec entry{};
        LongInt count = sizeof entry;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, Str255("EZEntryRec")) != noErr || count != sizeof entry) break;
        names.emplace_back(entry.name);
    }
    FSClose(ref);
    return names;
}

Str255 PrintedName(const Str255& employee) {
    NewRecord rec{};
    return timecard::ReadMasterRecord(employee, rec) ? Str255(rec.name) : employee;
}

// One employee's report.
void Employee(Run& r, const Str255& name) {
    std::vector<P7TCRec> punches;
    timecard::ReadPunches(name, punches);  // a missing or unreadable file: no punches
    const SmallInt weekStart = WeekStartDay(r.rules);
    LongWord periodStart = 0;
    const bool hasStart = PeriodStart(periodStart);
    const LongWord firstWeek = hasStart ? WeekOf(periodStart, weekStart) : 0;

    // The codes to report: one pass over every punch, or one per code.
    std::vector<LongInt> codes;
    // The two income reports go through the punches once for each code found in the period, in the
    // order in which the codes first appear. The other two make a single pass, where the 0 pushed
    // below is only a placeholder and is not compared with any punch.
    const bool byCode = r.kind == 3 || r.kind == 4;
    if (byCode) {
        for (const P7TCRec& p : punches)
            if (TCREPORTS_TCTHISDATEINCLUDED(p.timeIn) && std::find(codes.begin(), codes.end(), p.code) == codes.end())
                codes.push_back(p.code);
    } else {
        codes.push_back(0);
    }
    const Str255 printed = PrintedName(name);
    SmallInt namePage = 0;
    for (LongInt code : codes) {
        long long earlier = 0, total = 0;
        tcutils::Split ruled;
        std::map<LongWord, long long> weekRegular;  // week start -> regular-bucket hours
        // Kept apart from weekRegular because a week whose punches all went to overtime by rule
        // still counts as a week worked but has no regular hours to split.
        std::map<LongWord, bool> weeks;             // weeks with counted punches
        std::vector<std::pair<LongWord, long long>> days;
        int counted = 0;
        bool firstRowOfCode = true;
        for (const P7TCRec& p : punches) {
            const long long h = tcutils::PunchThousandths(p);
            if (!TCREPORTS_TCTHISDATEINCLUDED(p.timeIn)) {
                // Worked earlier in the period's first week: counts towards its limit only.
                if (hasStart && p.timeIn >= firstWeek && p.timeIn < periodStart) earlier += h;
                continue;
            }
            if (byCode && p.code != code) continue;
            ++counted;
            const LongWord week = WeekOf(p.timeIn, weekStart);
            weeks[week] = true;
            const LongWord day = StartOfDay(p.timeIn);
            auto d = std::find_if(days.begin(), days.end(), [day](const auto& e) { return e.first == day; });
            if (d == days.end()) {
                // The search compares whole days, so several punches of one day share an entry and
                // days.size() is the number of days worked. Adding an entry can move the vector's
                // storage, so d is taken anew.
                days.emplace_back(day, 0);
                d = days.end() - 1;
            }
            bool taken = false;
            if (r.kind == 2) {
                // The rules of the pay run, in its order; the report has no paid-holiday rule.
                switch (tcutils::RuledBucket(p, r.rules)) {
                case tcutils::Ruled::Overtime: ruled.overtime += h; taken = true; break;
                case tcutils::Ruled::Double: ruled.doubleOvertime += h; taken = true; break;
                case tcutils::Ruled::None: break;
                }
            }
            // Hours that a rule has already sent to overtime or double overtime must not be split
            // again, so only the rest reaches the day and week sums. In the other reports nothing
            // is taken, and these sums hold all the hours.
            if (!taken) {
                weekRegular[week] += h;
                d->second += h;
            }
            total += h;
            if (r.kind == 2 || r.kind == 4) continue;
            // A row of the Detail or the Income Detail.
            if (namePage != r.page) {
                // The name is drawn on the employee's first row and again on the first row of each
                // new page. Other rows of a text report get an empty field, so that the later
                // fields stay in their columns.
                r.value(20, printed, false);
                namePage = r.page;
            } else if (r.text()) {
                PutLine(Str255(), r.fileRef, false);
            }
            if (r.kind == 3) {
                if (firstRowOfCode) r.value(150, CodeTitle(code, r.titles), false, italic);
                else if (r.text()) PutLine(Str255(), r.fileRef, false);
                firstRowOfCode = false;
            }
            // The Income Detail has the Type column in front, which moves the date and the columns
            // after it 100 to the right: the date ends at 320 instead of 220.
            const SmallInt shift = r.kind == 3 ? 100 : 0;
            r.value(SmallInt(220 + shift), timecard::DateText(p.timeIn));
            // A punch without a time out has no clock times to show. Both cells stay empty, while
            // its date and hours are still printed.
            r.value(SmallInt(290 + shift), p.timeOut ? timecard::ClockText(p.timeIn, p.inPart) : Str255());
            r.value(SmallInt(360 + shift), p.timeOut ? timecard::ClockText(p.timeOut, p.outPart) : Str255());
            r.value(SmallInt(430 + shift), timecard::HoursText(p.hours, p.hundredths));
            r.endRow();
            r.y = SmallInt(r.y + r.lineHeight);
            r.check();
        }
        // An employee without a punch in the period leaves no trace in the report, not even the
        // name.
        if (counted == 0) continue;
        const Str255 dayCount(std::to_string(days.size()).c_str());
        const Str255 weekCount(std::to_string(weeks.size()).c_str());
        if (r.kind == 1 || r.kind == 3) {
            r.y = SmallInt(r.y + kLineStep);
            r.value(179, Str255("Hours: ") + HoursText(total), false, bold);
            r.value(315, Str255("Days: ") + dayCount, false, bold);
            r.value(421, Str255("Weeks: ") + weekCount, false, bold);
            r.endRow();
            r.y = SmallInt(r.y + kLineStep + 5);
            const SmallInt from = r.kind == 3 ? SmallInt(148) : SmallInt(200 - StringWidth(Str255("Date")));
            r.rule(r.y, from, SmallInt(reportframe::PageRight() - 10));
            r.y = SmallInt(r.y + kLineStep);
            r.check();
        } else if (r.kind == 4) {
            if (namePage != r.page) {
                r.value(20, printed, false);
                namePage = r.page;
            } else if (r.text()) {
                PutLine(Str255(), r.fileRef, false);
            }
            r.value(150, CodeTitle(code, r.titles), false, italic);
            r.value(390, dayCount);
            r.value(460, weekCount);
            r.value(530, HoursText(total));
            r.endRow();
            r.y = SmallInt(r.y + kLineStep);
            r.check();
        } else {
            // The Summary: the regular hours split by day or by week.
            tcutils::Split totals = ruled;
            auto add = [&totals](const tcutils::Split& s) {
                totals.regular += s.regular;
                totals.overtime += s.overtime;
                totals.doubleOvertime += s.doubleOvertime;
            };
            // When split by day, each day's hours are measured against the limits alone, and the
            // hours worked before the period play no part.
            if (Bit(r.rules.flags, tcSplitByDay)) {
                for (const auto& [day, hours] : days)
                    add(tcutils::SplitHours(hours, r.rules.regularLimit, r.rules.overtimeBand));
            } else {
                for (const auto& [week, hours] : weekRegular) {
                    const long long before = hasStart && week == firstWeek ? earlier : 0;
                    // Only what the period adds to its first week may be reported, so the split of
                    // the earlier hours is taken off the split of the whole. With a limit of
                    // 40,000, a band of 20,000, 30,000 earlier and 20,000 now, 50,000 splits into
                    // 40,000 and 10,000. Less the earlier 30,000, that leaves 10,000 regular and
                    // 10,000 overtime.
                    tcutils::Split s = tcutils::SplitHours(hours + before, r.rules.regularLimit, r.rules.overtimeBand);
                    const tcutils::Split e = tcutils::SplitHours(before, r.rules.regularLimit, r.rules.overtimeBand);
                    s.regular -= e.regular;
                    s.overtime -= e.overtime;
                    s.doubleOvertime -= e.doubleOvertime;
                    add(s);
                }
            }
            r.value(10, printed, false);
            r.value(250, dayCount);
            r.value(305, weekCount);
            r.value(390, HoursText(totals.regular));
            r.value(460, HoursText(totals.overtime));
            r.value(530, HoursText(totals.doubleOvertime));
            r.endRow();
            r.y = SmallInt(r.y + kLineStep);
            r.check();
        }
    }
}

}  // namespace

// Decides by the day of the given moment. Callers pass a punch's time in, so a shift that runs
// past midnight belongs wholly to the day it began.
bool TCREPORTS_TCTHISDATEINCLUDED(LongWord date) {
    const DateFormat& m = GLOBALVARIABLES_THEDATEMODE;
    DateTimeRec d{};
    SecondsToDate(date, &d);
    switch (m.mode) {
    case DateMode::None: return true;
    case DateMode::YTD: return d.year == m.year;
    // Months 4 to 6 give quarter 2: for May, (5 - 1) / 3 + 1 = 2. A quarter outside 1 to 4
    // includes nothing.
    case DateMode::Quarter: return d.year == m.year && m.quarter >= 1 && m.quarter <= 4 && (d.month - 1) / 3 + 1 == m.quarter;
    case DateMode::Month: return d.year == m.year && d.month == m.month;
    case DateMode::Day: return d.year == m.year && d.month == m.month && d.day == m.day;
    case DateMode::Tween: {
        // Comparing the noon of the day makes both end days count in full, whatever time of day
        // firstDate, lastDate or the punch carries.
        const LongWord noon = StartOfDay(date) + kDay / 2;
        return noon >= StartOfDay(m.firstDate) + 1 && noon <= StartOfDay(m.lastDate) + kDay - 1;
    }
    default: return false;
    }
}

void TCREPORTS_TCDETAILREPORT(WhereMode where, const FSSpec& file, SmallInt kind) {
    if (kind < 1 || kind > 4) return;
    Run r;
    r.where = where;
    r.kind = kind;
    r.rules = tcutils::Rules();
    // Asked before anything is set up, so a cancelled file choice can simply return.
    if (r.text() && !reportutils::AskForTextReportFile(Str255("Timecard Detail"), r.fileRef)) return;
    const reportutils::PreviewName named{Str255(kTitles[kind])};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = reportutils::NewReportDrawingPort();
    // The 80 kept free hold what is drawn without a check in between: after the last row of a
    // detail report, the totals line lies 14 lower and its rule another 19, at most 33 below
    // bottom.
    r.bottom = SmallInt(reportframe::PrinterPageBottom() - 80);
    // Only the income reports print code titles, so the title list is loaded for them alone.
    r.titles = kind == 3 || kind == 4 ? NIMBLER_DLNIMBL(1) : nullptr;
    r.startPage(true);
    for (const Str255& name : EmployeesOf(file))
        if (MeetsCriteria(name)) Employee(r, name);
    // startPage closes a page only when it opens the next one, so the last page is closed here,
    // before its port is disposed of.
    reportutils::EndReportPage();
    reportutils::DisposeReportDrawingPort(port);
    NIMBLER_KILLNIMBL(r.titles);
    InitCursor();
    if (where == Screen) HiliteMenu(0);
    bool nextEmployee = false;
    reportutils::DeliverReport(where, nextEmployee, r.fileRef);
    reportutils::DisposePreviewChain();
    // The port current at the start is made current again only after delivery and the preview
    // chain are finished.
    SetPort(saved);
}

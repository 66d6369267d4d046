// The time sheet of one employee and the choice of a time-card report.
#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "platform/Dates.h"
#include "platform/Fonts.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/framework/ReportUtils.h"
#include "reports/standard/ReportFrame.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "timecards/TCReports.h"
#include "timecards/TCUtils.h"
#include "timecards/TimeCard.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kMonthNames = 130;
constexpr SmallInt kReportChoiceDialog = 9002;
constexpr const char* kMasterList = "Master List";
// The first four values are right edges, handed to DrawRight so that dates, times and hours line
// up at their ends; the job column is a left edge, since its text runs on to the right.
constexpr SmallInt kDateEnd = 100, kInEnd = 175, kOutEnd = 250, kHoursEnd = 325, kJobStart = 375;

// x is where the text ends. StringWidth measures in the port's current font and face, so both must
// be set before the call, or the column edge drifts.
void DrawRight(SmallInt x, SmallInt y, const Str255& s) {
    MoveTo(SmallInt(x - StringWidth(s)), y);
    DrawString(s);
}
void DrawLeft(SmallInt x, SmallInt y, const Str255& s) {
    MoveTo(x, y);
    DrawString(s);
}

// The year of the frame's month or quarter, as the frame test counts it.
SmallInt FrameYear(const TCDateRec& frame) {
    LongWord first = 0, end = 0;
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    // When FrameSpan yields a span, the year is that of its first second, which may differ from
    // the current year; without a span, today's year stands in.
    SecondsToDate(tcutils::FrameSpan(frame, first, end) ? first : LongWord(now), &d);
    return d.year;
}

}  // namespace

// Builds the caption from the shared frame. A choice outside the four cases, or a quarter outside
// 1 to 4, gives an empty title; the sheet's header still spends a line on it, so the layout below
// does not move.
Str255 TIMECARD_RETURNTCPERIODTITLE() {
    const TCDateRec& f = TCUTILS_GLOBALTCTIMEFRAME;
    std::string title;
    switch (f.choice) {
    case tcFrameMonth: {
        Str255 month;
        GetIndString(month, kMonthNames, f.month);
        title = "For the period:  " + month.utf8() + ", " + std::to_string(FrameYear(f));
        break;
    }
    case tcFrameQuarter: {
        static const char* const kQuarters[] = {"First Quarter, ", "Second Quarter, ", "Third Quarter, ",
                                                "Fourth Quarter, "};
        // The range test guards the array index: quarter 1 reads element 0 and quarter 4 reads
        // element 3.
        if (f.quarter >= 1 && f.quarter <= 4) title = "For the period:  " + std::string(kQuarters[f.quarter - 1]) +
                                                      std::to_string(FrameYear(f));
        break;
    }
    case tcFrameDay:
        title = "For the day:  " + utilities::ShortDateText(f.date8).utf8();
        break;
    case tcFrameBetween:
        title = "For the period:  " + utilities::ShortDateText(f.date12).utf8() + " to " +
                utilities::ShortDateText(f.date16).utf8();
        break;
    default:
        break;
    }
    return Str255(title.c_str());
}

// Prints the punches held in memory from TIMECARD_FIRSTENTRY on, not those in a file, so the
// caller must first move what is typed in the grid into that list, as the window does with
// DumpScreen. The employee's name serves just to fetch the master record for the heading.
void TIMECARD_PRINTTIMECARD(const Str255& employee) {
    NewRecord rec{};
    // Whatever a failed read left in rec is wiped, so the heading then shows a blank name and
    // number and the punches still print.
    if (!timecard::ReadMasterRecord(employee, rec)) rec = NewRecord{};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    PMPrintSettings settings = nullptr;
    // No page has been opened yet at this point, so giving up needs nothing more than the caller's
    // port back.
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) {
        SetPort(saved);
        return;
    }
    CARBONSUPPORT_READYPRINTINGSETPORT(settings);
    const SmallInt pageHeight =
        SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM() - CARBONSUPPORT_RETURNPRINTERPAGERECTTOP());
    const SmallInt left = CARBONSUPPORT_RETURNPRINTERPAGERECTLEFT();
    const SmallInt right = CARBONSUPPORT_RETURNPRINTERPAGERECTRIGHT();
    SmallInt y = 15, line = 12;
    // Draws the top of a page and resets both y and line for the rows that follow. The rows start
    // five lines below 15: with a line height of 12 the first punch is drawn at y = 75. It must
    // run again after each new page is opened.
    auto header = [&] {
        line = reportframe::SetReportFont(false);
        y = 15;
        const Str255 title("Time Sheet");
        DrawLeft(Centre(title), y, title);
        y = SmallInt(y + line);
        const Str255 period = TIMECARD_RETURNTCPERIODTITLE();
        DrawLeft(Centre(period), y, period);
        y = SmallInt(y + line);
        DrawLeft(SmallInt(left + 20), y, Str255(rec.name));
        DrawRight(SmallInt(right - 20), y, Str255(rec.ssn));
        y = SmallInt(y + 2 * line);
        TextFace(underline);
        DrawRight(kDateEnd, y, Str255("Date"));
        DrawRight(kInEnd, y, Str255("In"));
        DrawRight(kOutEnd, y, Str255("Out"));
        DrawRight(kHoursEnd, y, Str255("Hours"));
        DrawLeft(kJobStart, y, Str255("Job"));
        // Back to the plain face, or the punches below would be underlined like the column
        // headings.
        TextFace(normal);
        y = SmallInt(y + line);
    };
    header();
    for (P7TCHndl e = TIMECARD_FIRSTENTRY; e; e = (**e).next) {
        const P7TCRec p = (**e).rec;
        // Entries with timeIn 0 are the blank ones kept for new rows. They and the punches outside
        // the frame take up no line.
        if (p.timeIn != 0 && TCUTILS_BLOCKINPERIOD(p)) {
            DrawRight(kDateEnd, y, timecard::DateText(p.timeIn));
            // A punch with timeOut 0 was entered as a date and hours alone. Its timeIn is just
            // midnight of the day, so the In and Out columns stay empty rather than show 12:00 AM.
            if (p.timeOut != 0) {
                DrawRight(kInEnd, y, timecard::ClockText(p.timeIn, p.inPart));
                DrawRight(kOutEnd, y, timecard::ClockText(p.timeOut, p.outPart));
            }
            DrawRight(kHoursEnd, y, timecard::HoursText(p.hours, p.hundredths));
            DrawLeft(kJobStart, y, TIMECARD_RETURNTCJOB(SmallInt(p.code)));
            y = SmallInt(y + line);
        }
        // Tested after a row is drawn, to keep 40 units free at the foot. With a page height of
        // 700 and a line of 12, rows start at 75; after 49 rows y is 663, past 660, and the next
        // page begins.
        if (y > pageHeight - 40) {
            CARBONSUPPORT_PRINTINGCLOSEPAGE();
            CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
            header();
        }
    }
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    SetPort(saved);
}

// Carries the time-card frame over into the global date mode the reports work from. The year is
// first set to today's and then replaced for a month, a quarter or a day; a choice outside the
// four cases leaves the mode as it was.
void TIMECARD_CONVERTTCDATESTOREPORTDATES(const TCDateRec& frame) {
    DateFormat& m = GLOBALVARIABLES_THEDATEMODE;
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    m.year = today.year;
    switch (frame.choice) {
    case tcFrameMonth:
        m.mode = DateMode::Month;
        m.month = frame.month;
        m.year = FrameYear(frame);
        break;
    case tcFrameQuarter:
        m.mode = DateMode::Quarter;
        m.quarter = frame.quarter;
        // The same FrameYear the sheet's title uses, so the title and the report name the same
        // year.
        m.year = FrameYear(frame);
        break;
    case tcFrameDay: {
        DateTimeRec d{};
        SecondsToDate(frame.date8, &d);
        m.mode = DateMode::Day;
        m.year = d.year;
        m.month = d.month;
        m.day = d.day;
        m.firstDate = frame.date8;
        break;
    }
    case tcFrameBetween:
        m.mode = DateMode::Tween;
        m.firstDate = frame.date12;
        m.lastDate = frame.date16;
        break;
    default:
        break;
    }
}

void TIMECARD_PRINTTIMECARDREPORTS(TCDateRec frame) {
    // The window the report was asked from (the Time Cards dialog) steps
    // aside while the preview is open, so that the preview comes to the front
    // and can be used; it comes back in front afterwards.
    const WindowPtr askedFrom = FrontNonFloatingWindow();
    // A starting kind, which the dialog can change through the pointer. The frame is this
    // function's own copy, so what the dialog changes in it does not reach the caller's variable.
    SmallInt kind = 1;
    // Leaving here comes before the date mode, the global flag and the window are touched, so
    // there is nothing to undo.
    if (!tcutils::RunFrameDialog(kReportChoiceDialog, frame, &kind)) return;
    TIMECARD_CONVERTTCDATESTOREPORTDATES(frame);
    // Every employee of the list is reported, for this report only.
    const bool wasPassingAll = GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD;
    GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD = true;
    FSSpec list{};
    list.parID = GLOBALVARIABLES_ALTVREFS[1];
    list.name = Str63(kMasterList);
    // Remembered so that a window that was already hidden is not brought up by the report.
    const bool hide = askedFrom && IsWindowVisible(askedFrom);
    if (hide) HideWindow(askedFrom);
    TCREPORTS_TCDETAILREPORT(Screen, list, kind);
    if (hide) {
        ShowWindow(askedFrom);
        SelectWindow(askedFrom);
    }
    // The earlier value goes back, not plain false, so that a caller which had set the flag itself
    // still finds it set.
    GLOBALVARIABLES_G_PRINTINGREPORTSFROMV17WIZARD = wasPassingAll;
}

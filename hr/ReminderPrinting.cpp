// Printed reminders: month calendars with each day's reminder titles in the
// day boxes, and a running list of the reminders day by day.
#include <string>

#include "app/GlobalVariables.h"
#include "hr/Reminders.h"
#include "hr/RemindersCalendar.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Printing.h"
#include "platform/Fonts.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

// Prints reminders either as month calendars, one page a month, or as a running list that flows
// over as many pages as it needs. An options dialog yields a number from which the layout, the
// starting month and the count of months are worked out. Both layouts draw a day's reminders
// through one routine, which walks the in-memory list and reads the text of each matching reminder
// from the reminder file. The month being printed travels in the calendar's own current month and
// year globals, so these are set before a month is drawn and put back at the end.
constexpr SmallInt kMonthNames = 130;
constexpr SmallInt kWeekdayNames = 134;

// The title as printed: a disabled reminder's marking byte left out.
Str255 PrintedTitle(const ReminderRec& rec) {
    // IsDisabled is true only for a title of at least one byte, so the length less one below
    // cannot wrap round.
    if (!reminders::IsDisabled(rec)) return Str255(rec.title);
    return Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(rec.title.text + 1), rec.title.len - 1u));
}

void DrawRightAligned(const Str255& s, SmallInt right, SmallInt v) {
    MoveTo(SmallInt(right - StringWidth(s)), v);
    DrawString(s);
}

// The options dialog: the choice 1-6, 0 when cancelled.
SmallInt AskChoice() {
    DialogPtr dialog = GetNewDialog(kReminderPrintOptionsDialog, nullptr, kFirstWindowOfClass);
    // A dialog that can't be loaded counts as a cancel.
    if (!dialog) return 0;
    SetDialogDefaultItem(dialog, 1);
    auto radio = [&](DialogItemIndex item) {
        ControlHandle c = nullptr;
        return GetDialogItemAsControl(dialog, item, &c) == noErr ? c : nullptr;
    };
    SmallInt chosen = 4;
    for (DialogItemIndex i = 4; i <= 9; ++i)
        if (ControlHandle c = radio(i)) SetControlValue(c, i == chosen ? 1 : 0);
    ShowWindow(GetDialogWindow(dialog));
    DialogItemIndex hit = 0;
    do {
        ModalDialog(nullptr, &hit);
        if (hit >= 4 && hit <= 9) {
            chosen = hit;
            for (DialogItemIndex i = 4; i <= 9; ++i)
                if (ControlHandle c = radio(i)) SetControlValue(c, i == chosen ? 1 : 0);
        }
    } while (hit != 1 && hit != 2);
    DisposeDialog(dialog);
    // Items 4 to 9 become choices 1 to 6, so item 7 gives 4; leaving by item 2 gives 0 whatever
    // was chosen.
    return hit == 1 ? SmallInt(chosen - 3) : SmallInt(0);
}

// Draws the month held in the current month and year globals, opening and closing its own page.
void CalendarPage(PMPrintSettings settings) {
    const Rect page = CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
    const SmallInt w = SmallInt((page.right - page.left - 40) / 7);
    const SmallInt h = SmallInt((page.bottom - page.top - 60) / 6);
    // Built from seven whole column widths, not the page edge, because the division drops a
    // remainder. With left 0 and right 540, w is 71 and x reaches 517 after seven cells, which
    // starts a new row.
    const SmallInt gridRight = SmallInt(page.left + 20 + 7 * w);
    reminders::DrawMonthName(SmallInt(page.left + 20), 25);
    DrawRightAligned(Str255(std::to_string(REMINDERUTILS_CURRENTYEAR)), SmallInt(page.right - 20), 25);
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(9);
    for (SmallInt d = 1; d <= 7; ++d) {
        Str255 weekday;
        GetIndString(weekday, kWeekdayNames, d);
        const Rect column{0, SmallInt(20 + (d - 1) * w), 0, SmallInt(20 + d * w)};
        MoveTo(REMINDERS_CENTRESTRING(column, weekday), 38);
        DrawString(weekday);
    }
    TextFace(0);
    SmallInt x = 20, v = 40, day = 1;
    for (SmallInt cell = 1; cell <= 41; ++cell) {
        if (REMINDERUTILS_DISPLAYDAYRECTS[cell]) {
            // The extra point makes neighbouring boxes share one border line instead of drawing
            // two side by side.
            const Rect box{v, x, SmallInt(v + h + 1), SmallInt(x + w + 1)};
            FrameRect(&box);
            TextFace(italic);
            if (cell % 7 == 1) ForeColor(redColor);
            DrawRightAligned(Str255(std::to_string(day)), SmallInt(box.right - 3), SmallInt(box.top + 11));
            // Back to black before the titles, or those in the first column would print red too.
            ForeColor(blackColor);
            TextFace(0);
            SmallInt line = 0;
            if (REMINDERUTILS_DAYISVALID[cell]) REMINDERS_PRDUMPDAY(box, day, line, false);
            // Counts every displayed cell, with or without reminders, to keep the number in step
            // with the date.
            ++day;
        }
        x = SmallInt(x + w);
        if (x >= gridRight) {
            x = 20;
            v = SmallInt(v + h);
        }
    }
    CARBONSUPPORT_PRINTINGCLOSEPAGE();
}

}  // namespace

// The day is matched against the current month and year globals. In list mode v carries the
// running baseline in and out; otherwise its incoming value is ignored.
void REMINDERS_PRDUMPDAY(Rect r, SmallInt day, SmallInt& v, bool listMode) {
    // The titles may use the box's width plus 14 points, less the shortening's margin.
    const Rect allowed{r.top, r.left, r.bottom, SmallInt(r.right + 14)};
    if (!listMode) v = SmallInt(r.top + 20);
    SmallInt ref = 0;
    if (HOpenDF(0, reminders::FileFolder(), reminders::FileName(), fsRdPerm, &ref) != noErr) return;
    for (ReminderInMemHndl e = REMINDERUTILS_FIRSTREMINDER; e; e = (**e).next) {
        if (!REMINDERUTILS_HANDLEVALIDFORDATE(e, day)) continue;
        ReminderRec rec{};
        // An unreadable record is skipped and the rest of the day still prints.
        if (reminders::ReadAt(ref, (**e).position, rec) != noErr) continue;
        if (listMode) {
            TextFace(italic);
            DrawRightAligned(Str255(std::to_string(day)), 50, v);
            TextFace(0);
            MoveTo(60, v);
            DrawString(rec.description.empty() ? PrintedTitle(rec) : Str255(rec.description));
            v = SmallInt(v + 11);
            continue;
        }
        // Stops once the baseline is below the box: with top 40 and bottom 151, titles go at 60,
        // 71 and so on to 148, nine in all. Breaking out, not returning, still closes the file.
        if (v > r.bottom) break;
        Str255 title = PrintedTitle(rec);
        UTILITIES_SHRINKSTRING(title, allowed);
        MoveTo(SmallInt(r.left + 2), v);
        DrawString(title);
        v = SmallInt(v + 11);
    }
    FSClose(ref);
}

void REMINDERS_PRINTREMINDERS() {
    const SmallInt shownMonth = REMINDERUTILS_CURRENTMONTH, shownYear = REMINDERUTILS_CURRENTYEAR;
    const SmallInt choice = AskChoice();
    if (choice == 0) return;
    auto restore = [&] {
        REMINDERUTILS_CURRENTMONTH = shownMonth;
        REMINDERUTILS_CURRENTYEAR = shownYear;
        REMINDERUTILS_RECONFIGUREMONTH();
    };
    PMPrintSettings settings = nullptr;
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) {
        restore();
        return;
    }
    PMSetJobName(settings, "Reminders");
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // Odd choices print calendars, even ones the list.
    const bool list = choice % 2 == 0;
    CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(settings);
    const SmallInt limit = SmallInt(CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM() - 40);
    // The list's page stays open across months, while CalendarPage handles its own pages.
    if (list) CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
    SmallInt v = 30;
    // Choices 1 and 2 print the shown month, 3 and 4 January to December of the shown year, 5 and
    // 6 twelve months from the shown one.
    SmallInt month = choice <= 2 ? shownMonth : choice <= 4 ? SmallInt(1) : shownMonth;
    SmallInt year = shownYear;
    const SmallInt months = choice <= 2 ? 1 : 12;
    for (SmallInt n = 0; n < months && year <= kLastCalendarYear; ++n) {
        REMINDERUTILS_CURRENTMONTH = month;
        REMINDERUTILS_CURRENTYEAR = year;
        REMINDERUTILS_RECONFIGUREMONTH();
        if (!list) {
            CalendarPage(settings);
        } else {
            // The heading waits for the first day with reminders, so a month without them prints
            // nothing.
            bool headed = false;
            SmallInt day = 0;
            for (SmallInt cell = 1; cell <= 42; ++cell) {
                if (!REMINDERUTILS_DISPLAYDAYRECTS[cell]) continue;
                ++day;
                if (!REMINDERUTILS_DAYISVALID[cell]) continue;
                if (!headed) {
                    Str255 name;
                    GetIndString(name, kMonthNames, month);
                    v = SmallInt(v + 12);
                    TextFont(GLOBALVARIABLES_GENEVAFNUM);
                    TextFace(bold);
                    TextSize(10);
                    MoveTo(20, v);
                    DrawString(name + ", " + Str255(std::to_string(year)));
                    v = SmallInt(v + 12);
                    headed = true;
                }
                TextFont(GLOBALVARIABLES_GENEVAFNUM);
                TextFace(0);
                TextSize(9);
                REMINDERS_PRDUMPDAY(Rect{}, day, v, true);
                // Tested after a whole day, so a day's lines aren't split between pages. Clearing
                // headed repeats the month's heading if more days follow.
                if (v > limit) {
                    CARBONSUPPORT_PRINTINGCLOSEPAGE();
                    CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
                    v = 30;
                    headed = false;
                }
            }
        }
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    if (list) CARBONSUPPORT_PRINTINGCLOSEPAGE();
    CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(settings);
    SetPort(saved);
    restore();
}

/*
 * Runs the reminder calendar as a modal window with its own menu bar. OpenReminders loads the
 * in-memory list, works out the month grid, serves events until gClosing is set and then puts the
 * previous menus back. The shown year and month, the list and the cell arrays are shared globals:
 * REMINDERUTILS_RECONFIGUREMONTH derives the cells from the others and must run after either
 * changes. Changes are not drawn directly; they invalidate an area, and REMINDERS_UPDATEREMINDERS
 * paints it when the update event arrives. A click on a day opens the editor and then reloads the
 * list, since the file may have changed.
 */
#include "hr/RemindersCalendar.h"

#include <string>

#include "app/GlobalVariables.h"
#include "hr/Reminders.h"
#include "platform/MenuBarService.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

DialogPtr REMINDERUTILS_REMINDERSDLOG = nullptr;
// Months are used as indexes 1 to 12 and cells as 1 to 42, six weeks of seven days; slot 0 of each
// array has no place on screen.
Rect REMINDERUTILS_MONTHRECTS[13] = {};
Rect REMINDERUTILS_DAYRECTS[43] = {};
bool REMINDERUTILS_DISPLAYDAYRECTS[43] = {};
// True when at least one reminder falls on the cell's day. It only affects how the number is
// drawn; a greyed day can still be clicked.
bool REMINDERUTILS_DAYISVALID[43] = {};

namespace {

enum : DialogItemIndex {
    kPreviousYear = 3,
    kNextYear = 4,
    kPictureFrame = 5,
    kPrint = 6,
    kClose = 7,
};
constexpr SmallInt kMonthNames = 130;
constexpr SmallInt kWeekdayNames = 134;
// The month number is added to this base, so month 1 uses picture 9111 and month 12 uses 9122.
constexpr SmallInt kFirstMonthPicture = 9110;
constexpr SmallInt kAppleMenuID = 15000;
// Rect values run top, left, bottom, right. These three areas are what ShowMonth invalidates: the
// grid area encloses the 42 day cells, whose outer edges are 62, 80, 277 and 414.
constexpr Rect kMonthNameArea{0, 73, 47, 271};
constexpr Rect kDayGridArea{59, 73, 291, 421};
constexpr Rect kYearArea{8, 281, 37, 354};

PicHandle gPicture = nullptr;
// Set by the close item, the close box and item 1 of the File menu; the event loop ends after the
// current event.
bool gClosing = false;

void Reset() {
    REMINDERUTILS_REMINDERSDLOG = nullptr;
    for (Rect& r : REMINDERUTILS_MONTHRECTS) r = Rect{};
    for (Rect& r : REMINDERUTILS_DAYRECTS) r = Rect{};
    for (bool& b : REMINDERUTILS_DISPLAYDAYRECTS) b = false;
    for (bool& b : REMINDERUTILS_DAYISVALID) b = false;
    gPicture = nullptr;
    gClosing = false;
}
const GlobalReset kResetRemindersCalendar(&Reset);

WindowPtr CalendarWindow() { return GetDialogWindow(REMINDERUTILS_REMINDERSDLOG); }

// Only marks the area for redrawing, so state may still be changed between this call and the next
// update event.
void Invalidate(const Rect& r) { InvalWindowRect(CalendarWindow(), &r); }

void LoadPicture() {
    // The old picture is released before the pointer is overwritten. If the new one cannot be
    // loaded the pointer is null and the update routine draws none.
    if (gPicture) ReleaseResource(reinterpret_cast<Handle>(gPicture));
    gPicture = GetPicture(SmallInt(kFirstMonthPicture + REMINDERUTILS_CURRENTMONTH));
}

Rect ItemRect(DialogItemIndex item) {
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(REMINDERUTILS_REMINDERSDLOG, item, &type, &h, &box);
    return box;
}

// The day whose displayed cell holds the point, 0 for none.
SmallInt DayAt(Point p) {
    SmallInt day = 0;
    for (SmallInt cell = 1; cell <= 42; ++cell) {
        // Days are counted by displayed cells, so no weekday offset is needed: if cell 4 holds day
        // 1, cell 10 gives day 7. A point in the gap between two cells matches nothing and gives
        // 0.
        if (REMINDERUTILS_DISPLAYDAYRECTS[cell]) ++day;
        if (REMINDERUTILS_DISPLAYDAYRECTS[cell] && PtInRect(p, &REMINDERUTILS_DAYRECTS[cell])) return day;
    }
    return 0;
}

void ReloadList() {
    // The old entries must be disposed of first, because loading resets the list head without
    // freeing anything. The grid comes last, as it reads the new list.
    REMINDERS_KILLREMINDERS();
    REMINDERS_DLREMINDERS();
    REMINDERUTILS_RECONFIGUREMONTH();
}

void HandleContentClick(Point where) {
    // GlobalToLocal converts for the current port, so the calendar's port has to be set first.
    // where is a copy, so the caller's event is not changed.
    SetPortWindowPort(CalendarWindow());
    GlobalToLocal(&where);
    if (const SmallInt day = DayAt(where)) {
        // The editor takes its day from this global, so it is set before the call.
        REMINDERUTILS_CURRENTDAY = day;
        REMINDERS_OPENREMINDEREDIT();
        ReloadList();
        Invalidate(kDayGridArea);
        return;
    }
    for (SmallInt m = 1; m <= 12; ++m) {
        if (!PtInRect(where, &REMINDERUTILS_MONTHRECTS[m])) continue;
        if (m != REMINDERUTILS_CURRENTMONTH) {
            // The highlight is painted by the update routine, so both the old and the new month
            // name need redrawing. The old one is marked before ShowMonth replaces
            // REMINDERUTILS_CURRENTMONTH.
            Invalidate(REMINDERUTILS_MONTHRECTS[REMINDERUTILS_CURRENTMONTH]);
            Invalidate(REMINDERUTILS_MONTHRECTS[m]);
            reminders::ShowMonth(REMINDERUTILS_CURRENTYEAR, m);
        }
        return;
    }
}

void HandleItem(DialogItemIndex item) {
    switch (item) {
    case kPreviousYear:
        // ShowMonth limits the year as well; testing here also avoids recomputing and redrawing
        // when the first year is already shown.
        if (REMINDERUTILS_CURRENTYEAR > kFirstCalendarYear)
            reminders::ShowMonth(SmallInt(REMINDERUTILS_CURRENTYEAR - 1), REMINDERUTILS_CURRENTMONTH);
        break;
    case kNextYear:
        if (REMINDERUTILS_CURRENTYEAR < kLastCalendarYear)
            reminders::ShowMonth(SmallInt(REMINDERUTILS_CURRENTYEAR + 1), REMINDERUTILS_CURRENTMONTH);
        break;
    case kPrint:
        REMINDERS_PRINTREMINDERS();
        {
            Rect bounds{};
            GetWindowPortBounds(CalendarWindow(), &bounds);
            Invalidate(bounds);
        }
        break;
    case kClose: gClosing = true; break;
    default: break;
    }
}

}  // namespace

namespace reminders {
// Draws into the current port at the given baseline and leaves the font, bold face and size 24
// set; the update routine goes on drawing with that font and face.
void DrawMonthName(SmallInt h, SmallInt v) {
    SmallInt font = 0;
    // GetFNum gives 0 for a font that is not installed, and font 0 is the system font, so the name
    // is still drawn.
    GetFNum(Str255("Nadianne"), &font);
    TextFont(font);
    TextFace(bold);
    TextSize(24);
    Str255 monthName;
    GetIndString(monthName, kMonthNames, REMINDERUTILS_CURRENTMONTH);
    MoveTo(h, v);
    DrawString(monthName);
}

// The year is held within the calendar's limits, but the month is taken as given and must be 1 to
// 12, since it indexes the month rectangles.
void ShowMonth(SmallInt year, SmallInt month) {
    if (year < kFirstCalendarYear) year = kFirstCalendarYear;
    if (year > kLastCalendarYear) year = kLastCalendarYear;
    // Compared before the assignment below, after which the old month is no longer known.
    const bool monthChanged = month != REMINDERUTILS_CURRENTMONTH;
    REMINDERUTILS_CURRENTYEAR = year;
    REMINDERUTILS_CURRENTMONTH = month;
    REMINDERUTILS_RECONFIGUREMONTH();
    // Without an open window only the shared state is updated; there is nothing to invalidate.
    if (!REMINDERUTILS_REMINDERSDLOG) return;
    if (monthChanged) {
        LoadPicture();
        Invalidate(kMonthNameArea);
    }
    Invalidate(kYearArea);
    Invalidate(kDayGridArea);
}
}  // namespace reminders

void REMINDERUTILS_SETUPRECTS() {
    for (SmallInt k = 0; k < 6; ++k) {
        // Months 1 to 6 form the left column and 7 to 12 the right one, 49 pixels apart. Month 1
        // spans 11 to 48 vertically and month 6 spans 256 to 293.
        REMINDERUTILS_MONTHRECTS[k + 1] = Rect{SmallInt(11 + 49 * k), 0, SmallInt(48 + 49 * k), 71};
        REMINDERUTILS_MONTHRECTS[k + 7] = Rect{SmallInt(11 + 49 * k), 423, SmallInt(48 + 49 * k), 494};
    }
    for (SmallInt i = 1; i <= 42; ++i) {
        // Column and row count from 0. Cell 10 gives column 2 and row 1, so its rectangle is top
        // 99, left 178, bottom 129, right 218.
        const SmallInt c = SmallInt((i - 1) % 7), r = SmallInt((i - 1) / 7);
        REMINDERUTILS_DAYRECTS[i] =
            Rect{SmallInt(62 + 37 * r), SmallInt(80 + 49 * c), SmallInt(92 + 37 * r), SmallInt(120 + 49 * c)};
        REMINDERUTILS_DISPLAYDAYRECTS[i] = false;
    }
}

void REMINDERUTILS_RECONFIGUREMONTH() {
    // Cells from the previous month must be cleared first, because the loop below only sets the
    // ones in use.
    for (SmallInt i = 0; i <= 42; ++i) REMINDERUTILS_DISPLAYDAYRECTS[i] = REMINDERUTILS_DAYISVALID[i] = false;
    DateTimeRec first{};
    first.year = REMINDERUTILS_CURRENTYEAR;
    first.month = REMINDERUTILS_CURRENTMONTH;
    first.day = 1;
    unsigned long secs = 0;
    DateToSeconds(&first, &secs);
    const SmallInt w = DayOfWeekOf(secs);
    const SmallInt n = REMINDERUTILS_GETLASTDAY(first);
    // w is the weekday of the 1st, counted from 1, and is also the cell that day falls in. A
    // 31-day month with w = 7 fills cells 7 to 37, so the sixth row is needed; cell 37 then holds
    // day 31.
    for (SmallInt cell = w; cell <= w + n - 1 && cell <= 42; ++cell) {
        REMINDERUTILS_DISPLAYDAYRECTS[cell] = true;
        REMINDERUTILS_DAYISVALID[cell] = REMINDERUTILS_CHECKDAY(SmallInt(cell - w + 1));
    }
}

// Stops at the first reminder that falls on the day; an empty list gives false. The test uses the
// shown year and month, so both must be set beforehand.
bool REMINDERUTILS_CHECKDAY(SmallInt day) {
    for (ReminderInMemHndl e = REMINDERUTILS_FIRSTREMINDER; e; e = (**e).next)
        if (REMINDERUTILS_HANDLEVALIDFORDATE(e, day)) return true;
    return false;
}

// StringWidth measures in the port's current font, size and face, so these must be set before the
// call. For a cell from 80 to 120 and a 12-pixel string the result is 80 + 20 - 6 = 94.
SmallInt REMINDERS_CENTRESTRING(Rect r, const Str255& s) {
    return SmallInt(r.left + (r.right - r.left) / 2 - StringWidth(s) / 2);
}

void REMINDERS_UPDATEREMINDERS() {
    WindowPtr window = CalendarWindow();
    SetPortWindowPort(window);
    // Limits drawing to the invalid part of the window and clears that region. It must be paired
    // with EndUpdate, so this function has no early return in between.
    BeginUpdate(window);
    DrawDialog(REMINDERUTILS_REMINDERSDLOG);
    Rect bounds{};
    GetWindowPortBounds(window, &bounds);
    PenSize(2, 2);
    MoveTo(71, bounds.top);
    LineTo(71, bounds.bottom);
    MoveTo(421, bounds.top);
    LineTo(421, bounds.bottom);
    MoveTo(71, 47);
    LineTo(421, 47);
    PenNormal();
    const Rect frame = ItemRect(kPictureFrame);
    if (gPicture) DrawPicture(gPicture, &frame);

    reminders::DrawMonthName(126, 33);

    TextSize(20);
    SmallInt day = 0;
    for (SmallInt cell = 1; cell <= 42; ++cell) {
        if (!REMINDERUTILS_DISPLAYDAYRECTS[cell]) continue;
        // Counts only displayed cells, the same way DayAt does, so the number drawn is the day a
        // click on it returns.
        ++day;
        const Rect& r = REMINDERUTILS_DAYRECTS[cell];
        EraseRect(&r);
        FrameRect(&r);
        const Str255 number(std::to_string(day));
        // The first column, cells 1, 8, 15 and so on, is drawn in red. The text mode greys days
        // without reminders, and both settings are put back before the shadow is drawn.
        ForeColor(cell % 7 == 1 ? redColor : blackColor);
        TextMode(REMINDERUTILS_DAYISVALID[cell] ? srcOr : grayishTextOr);
        MoveTo(REMINDERS_CENTRESTRING(r, number), SmallInt(r.bottom - 7));
        DrawString(number);
        ForeColor(blackColor);
        TextMode(srcOr);
        // A two-pixel line along the right and bottom edges, starting 2 pixels in, gives the cell
        // a shadow.
        PenSize(2, 2);
        MoveTo(r.right, SmallInt(r.top + 2));
        LineTo(r.right, r.bottom);
        LineTo(SmallInt(r.left + 2), r.bottom);
        PenNormal();
    }

    TextSize(24);
    const Str255 year(std::to_string(REMINDERUTILS_CURRENTYEAR));
    // Centred on 318, the middle of the year area from 281 to 354.
    MoveTo(SmallInt(318 - StringWidth(year) / 2), 33);
    DrawString(year);

    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(9);
    for (SmallInt d = 1; d <= 7; ++d) {
        Str255 name;
        GetIndString(name, kWeekdayNames, d);
        // The rectangles of the first row also give the horizontal centres of the weekday columns,
        // even when those cells are not displayed.
        MoveTo(REMINDERS_CENTRESTRING(REMINDERUTILS_DAYRECTS[d], name), 60);
        DrawString(name);
    }
    // The month names in their two columns.
    TextSize(10);
    for (SmallInt m = 1; m <= 12; ++m) {
        Str255 name;
        GetIndString(name, kMonthNames, m);
        const Rect& r = REMINDERUTILS_MONTHRECTS[m];
        // The baseline lies 4 below the middle of the rectangle: for month 1 it is (11 + 48) / 2 +
        // 4 = 33.
        MoveTo(REMINDERS_CENTRESTRING(r, name), SmallInt((r.top + r.bottom) / 2 + 4));
        DrawString(name);
    }
    TextFace(0);
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(9);
    MoveTo(75, 294);
    DrawString(Str255("Greyed days indicate no events. Click a day to add or edit!"));
    // Inverting comes after the names are drawn, so the current month's name is reversed along
    // with its background.
    InvertRect(&REMINDERUTILS_MONTHRECTS[REMINDERUTILS_CURRENTMONTH]);
    TextFont(0);
    TextSize(0);
    EndUpdate(window);
}

void REMINDERS_OPENREMINDERS_HANDLEREMINDERMENU(LongInt menuResult) {
    // The menu number is in the high 16 bits and the item in the low 16. When nothing was chosen
    // the menu number is 0, neither test matches, and only the title highlight is removed.
    const SmallInt menu = SmallInt(menuResult >> 16), item = SmallInt(menuResult & 0xFFFF);
    if (menu == kReminderFileMenu) {
        if (item == 1) gClosing = true;
        if (item == 3) CARBONSUPPORT_HANDLEPAGESETUP();
        if (item == 4) HandleItem(kPrint);
    }
    if (menu == kAppleMenuID && item == 1) UTILITIES_DOABOUT(false);
    HiliteMenu(0);
}

void OpenReminders() {
    REMINDERUTILS_CFMENU = GLOBALVARIABLES_NEWP7MENUS[8];
    REMINDERUTILS_RGMENU = GLOBALVARIABLES_NEWP7MENUS[9];
    // Keeps the current bar before it is cleared; restoreMenus sets it again and disposes of this
    // handle, so it may run only once per opening.
    Handle savedBar = GetMenuBar();
    ClearMenuBar();
    // The window's own bar: Apple, its File menu, Edit (dimmed as a whole),
    // and the check-form and register menus as submenus.
    MenuRef appleMenu = GLOBALVARIABLES_NEWP7MENUS[0];
    MenuRef editMenu = GLOBALVARIABLES_NEWP7MENUS[2];
    if (appleMenu) InsertMenu(appleMenu, 0);
    MenuRef fileMenu = GetMenu(kReminderFileMenu);
    if (fileMenu) InsertMenu(fileMenu, 0);
    if (editMenu) {
        InsertMenu(editMenu, 0);
        // Item 0 stands for the whole menu. The same menu belongs to the application's bar, so
        // restoreMenus has to enable it again.
        DisableMenuItem(editMenu, 0);
    }
    // hierMenu adds a menu as a submenu only, so it does not appear as a title in the bar.
    if (REMINDERUTILS_CFMENU) InsertMenu(REMINDERUTILS_CFMENU, hierMenu);
    if (REMINDERUTILS_RGMENU) InsertMenu(REMINDERUTILS_RGMENU, hierMenu);
    DrawMenuBar();
    auto restoreMenus = [&] {
        ClearMenuBar();
        if (editMenu) EnableMenuItem(editMenu, 0);
        if (savedBar) {
            SetMenuBar(savedBar);
            DisposeHandle(savedBar);
        }
        DrawMenuBar();
    };
    // False means there is no file to work with, so no window is opened. The menus were already
    // replaced and must be restored on each way out from here on.
    if (!REMINDERS_DLREMINDERS()) {
        restoreMenus();
        return;
    }
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    // Only the year is limited; month and day stay today's even when the clock lies outside the
    // calendar's years.
    REMINDERUTILS_CURRENTYEAR = std::min<SmallInt>(std::max<SmallInt>(today.year, kFirstCalendarYear), kLastCalendarYear);
    REMINDERUTILS_CURRENTMONTH = today.month;
    REMINDERUTILS_CURRENTDAY = today.day;
    // The rectangles come first because this call also clears the displayed flags that the next
    // one sets.
    REMINDERUTILS_SETUPRECTS();
    REMINDERUTILS_RECONFIGUREMONTH();
    REMINDERUTILS_REMINDERSDLOG = GetNewDialog(kRemindersCalendarDialog, nullptr, kFirstWindowOfClass);
    if (!REMINDERUTILS_REMINDERSDLOG) {
        REMINDERS_KILLREMINDERS();
        restoreMenus();
        return;
    }
    // ShowMonth loads a picture only when the month changes, so the first one is loaded here.
    LoadPicture();
    // Its loop serves the window's own bar.
    platform::ServeMenuBarIn(CalendarWindow());
    ShowWindow(CalendarWindow());
    gClosing = false;
    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::Ignored;
    while (!gClosing) {
        EventRecord event{};
        if (!WaitNextEvent(everyEvent, &event, 0, nullptr)) continue;
        // Command keys are treated as menu keys and never reach the dialog handler.
        if ((event.what == keyDown || event.what == autoKey) && (event.modifiers & cmdKey)) {
            REMINDERS_OPENREMINDERS_HANDLEREMINDERMENU(MenuKey(char(event.message & charCodeMask)));
            continue;
        }
        // Updates of the calendar window are painted here; those of other windows go on to the
        // dialog handler below.
        if (event.what == updateEvt && reinterpret_cast<WindowPtr>(event.message) == CalendarWindow()) {
            REMINDERS_UPDATEREMINDERS();
            continue;
        }
        if (event.what == mouseDown) {
            WindowPtr window = nullptr;
            const WindowPartCode part = FindWindow(event.where, &window);
            if (part == inMenuBar) {
                REMINDERS_OPENREMINDERS_HANDLEREMINDERMENU(MenuSelect(event.where));
                continue;
            }
            if (window == CalendarWindow() && part == inGoAway) {
                if (TrackGoAway(window, event.where)) gClosing = true;
                continue;
            }
            if (window == CalendarWindow() && part == inContent) {
                Point local = event.where;
                SetPortWindowPort(CalendarWindow());
                GlobalToLocal(&local);
                bool onItem = false;
                // Clicks on items 3 to 7 are left to the dialog handler, except for the picture
                // frame, which counts as background. Any other place is tested against the days
                // and months.
                for (DialogItemIndex item = kPreviousYear; item <= kClose; ++item) {
                    const Rect r = ItemRect(item);
                    if (item != kPictureFrame && PtInRect(local, &r)) onItem = true;
                }
                if (!onItem) {
                    // Passes the original global point, because HandleContentClick does its own
                    // conversion.
                    HandleContentClick(event.where);
                    continue;
                }
            }
        }
        const DialogItemIndex item = utilities::HandleModalDialogEvent(REMINDERUTILS_REMINDERSDLOG, event, options);
        if (item > 0) HandleItem(item);
    }
    // Closing undoes the opening: list, picture and dialog are released and their globals cleared,
    // so a later ShowMonth finds no window, and the menus are restored last.
    REMINDERS_KILLREMINDERS();
    if (gPicture) ReleaseResource(reinterpret_cast<Handle>(gPicture));
    gPicture = nullptr;
    DisposeDialog(REMINDERUTILS_REMINDERSDLOG);
    REMINDERUTILS_REMINDERSDLOG = nullptr;
    restoreMenus();
}

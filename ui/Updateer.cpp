#include "ui/Updateer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>

#include "items/V11VEAssistantTab.h"
#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "items/BitChecker.h"
#include "payrun/SetPrintUnit.h"
#include "platform/MenuBarService.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "storage/CarbonSupport.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

// The main window's tabs with drawing of their own here.
constexpr SmallInt kLiabilitiesMode = 8;
constexpr SmallInt kHRMode = 11;
// The slot of 'ppat' 135, the dark edge of the pane frames.
constexpr int kFrameEdgePatternSlot = 12;
// The room of a list's vertical scroll bar.
constexpr SmallInt kScrollBarWidth = 15;

struct Drawers {
    WindowIconsDrawer icons = nullptr;
    UpdateDrawer mainWindow = nullptr;
    void (*hrBalances)() = nullptr;
    std::map<WindowPtr, void (*)(WindowPtr)> windows;
};
Drawers& TheDrawers() {
    static Drawers d;
    return d;
}

const GlobalReset kResetDrawers(&UPDATEER_RESETGLOBALS);

WindowPtr MainWindow() { return static_cast<WindowPtr>(GLOBALVARIABLES_EZWINDOW); }
WindowPtr WindowOfDialog(DialogPtr dialog) { return dialog != nullptr ? GetDialogWindow(dialog) : nullptr; }

void DrawIconButtons(WindowPtr window) {
    if (TheDrawers().icons != nullptr)
        TheDrawers().icons(window);
    else
        MYICONUTILS_UPDATEWINDOWICONS(window);
}

// The window's erase background: the active dialog background when it is the
// front window, else the inactive one.
void SetEraseBackground(WindowPtr window) {
    SetThemeWindowBackground(window,
                             window == FrontNonFloatingWindow() ? kThemeBrushDialogBackgroundActive
                                                                : kThemeBrushDialogBackgroundInactive,
                             false);
}

// Erases r of the window with its erase background and adds it to the
// window's update region; the port and drawing state stay as they were.
void InvalidateWindowRect(WindowPtr window, const Rect& r) {
    GrafPtr saved = GetQDGlobalsThePort();
    ThemeDrawingState state = nullptr;
    SetPortWindowPort(window);
    GetThemeDrawingState(&state);
    SetEraseBackground(window);
    EraseRect(&r);
    InvalWindowRect(window, &r);
    if (state != nullptr) SetThemeDrawingState(state, true);
    SetPort(saved);
}

// The toolbar and the wizard: the dialog and its icon buttons.
void UpdateNamedDialog(DialogPtr dialog) {
    WindowPtr window = GetDialogWindow(dialog);
    GrafPtr saved = GetQDGlobalsThePort();
    SetPortWindowPort(window);
    BeginUpdate(window);
    DrawDialog(dialog);
    DrawIconButtons(window);
    EndUpdate(window);
    SetPort(saved);
}

void DrawLiabilitiesGrid() {
    const Rect& f2 = GLOBALVARIABLES_G_MAINFRAMES[2];
    const Rect& f3 = GLOBALVARIABLES_G_MAINFRAMES[3];
    const Rect& f4 = GLOBALVARIABLES_G_MAINFRAMES[4];
    for (int line = 0; line < 7; ++line) {
        const SmallInt v = SmallInt(f3.top + 25 * line);
        MoveTo(f4.left, v);
        LineTo(SmallInt(f4.right - (line == 0 ? 1 : 17)), v);
    }
    PenSize(2, 2);
    const Rect box{f2.top, f3.left, f3.bottom, f3.right};
    FrameRect(&box);
    PenNormal();
    MoveTo(f2.left, SmallInt(f2.top + 1));
    LineTo(SmallInt(f2.right - 1), SmallInt(f2.top + 1));
}

}  // namespace

void DotheUpdate(const EventRecord& event) {
    WindowPtr window = EventWindow(event);
    if (window == nullptr || !IsValidWindowPtr(window)) return;

    // The toolbar and the process-payroll wizard.
    for (DialogPtr named : {GLOBALVARIABLES_G_TOOLBARWINDOW, GLOBALVARIABLES_V17WIZARDWINDOW}) {
        if (named != nullptr && WindowOfDialog(named) == window) {
            UpdateNamedDialog(named);
            return;
        }
    }

    const bool isMain = window == MainWindow();
    // 1.
    GrafPtr savedPort = GetQDGlobalsThePort();
    SetPortWindowPort(window);
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    ThemeDrawingState state = nullptr;
    GetThemeDrawingState(&state);

    // 2. The employee list's scroll bar is always redrawn with the main window.
    if (isMain && GLOBALVARIABLES_EZEMPLIST != nullptr) {
        Rect view;
        GetListViewBounds(GLOBALVARIABLES_EZEMPLIST, &view);
        const Rect strip{SmallInt(view.top - 1), SmallInt(view.right - 1), SmallInt(view.bottom + 1),
                         SmallInt(view.right + kScrollBarWidth + 1)};
        InvalidateWindowRect(window, strip);
    }

    // 3.
    BeginUpdate(window);
    // 4.
    if (isMain) {
        UPDATEER_CARBONPREDIALOGDRAW(event);
        UseThemeFont(kThemeSmallSystemFont, smRoman);
        if (DialogPtr dialog = GetDialogFromWindow(window)) DrawDialog(dialog);
        DrawIconButtons(window);
    }
    // 5.
    DrawControls(window);
    // 6.
    if (isMain) {
        if (TheDrawers().mainWindow != nullptr)
            TheDrawers().mainWindow(event);
        else
            UPDATEER_CARBONDRAWEZWINDOW(event);
        UPDATEER_CARBONPOSTDIALOGDRAW(event);
    } else {
        auto found = TheDrawers().windows.find(window);
        if (found != TheDrawers().windows.end() && found->second != nullptr) {
            SetPortWindowPort(window);
            found->second(window);
        }
    }
    // 7.
    EndUpdate(window);

    // 8.
    SetPortWindowPort(window);
    SetClip(savedClip);
    DisposeRgn(savedClip);
    UseThemeFont(kThemeSystemFont, smRoman);
    if (state != nullptr) SetThemeDrawingState(state, true);
    NormalizeThemeDrawingState();
    SetPort(savedPort);
}

void UPDATEER_CARBONPREDIALOGDRAW(const EventRecord&) {
    WindowPtr main = MainWindow();
    if (main == nullptr) return;
    GrafPtr savedPort = GetQDGlobalsThePort();
    SetPortWindowPort(main);
    ThemeDrawingState state = nullptr;
    GetThemeDrawingState(&state);
    PenNormal();
    const SmallInt count = std::clamp<SmallInt>(GLOBALVARIABLES_G_MAXMAINFRAMES, 0, kMainFrameSlots);
    for (SmallInt i = 1; i <= count; ++i) UPDATEER_RFRTFRAMERECT(GLOBALVARIABLES_G_MAINFRAMES[i]);
    // The Liabilities tab's grid is drawn from its frames 2 to 4.
    if (GLOBALVARIABLES_G_CURRENTMODE == kLiabilitiesMode && count >= 4) DrawLiabilitiesGrid();
    if (state != nullptr) SetThemeDrawingState(state, true);
    SetPort(savedPort);
}

void UPDATEER_CARBONPOSTDIALOGDRAW(const EventRecord&) {
    if (GLOBALVARIABLES_G_CURRENTMODE == kHRMode && TheDrawers().hrBalances != nullptr) TheDrawers().hrBalances();
}

void UPDATEER_RFRTFRAMERECT(const Rect& r) {
    FrameRect(&r);
    RGBColor ink{};
    GetForeColor(&ink);
    if (PixPatHandle edge = GLOBALVARIABLES_THEPPATS[kFrameEdgePatternSlot]) {
        PenPixPat(edge);
    } else {
        // Without the colour pattern the shadow edge is a solid dark grey (the
        // dark grey pattern would draw it dotted).
        const RGBColor darkGrey{0x5555, 0x5555, 0x5555};
        RGBForeColor(&darkGrey);
    }
    MoveTo(SmallInt(r.left - 1), SmallInt(r.top - 1));
    LineTo(SmallInt(r.left - 1), r.bottom);
    MoveTo(SmallInt(r.left - 1), SmallInt(r.top - 1));
    LineTo(r.right, SmallInt(r.top - 1));
    Pattern white;
    PenPat(GetQDGlobalsWhite(&white));
    MoveTo(r.left, r.bottom);
    LineTo(r.right, r.bottom);
    LineTo(r.right, r.top);
    PenNormal();
    RGBForeColor(&ink);
}

void UPDATEER_INVALTHEWINDOWS() {}
void UPDATEER_PLOTTHESICN(const Rect&, DialogPtr, SmallInt) {}

void UPDATEER_SETICONBUTTONDRAWER(WindowIconsDrawer drawer) { TheDrawers().icons = drawer; }
void UPDATEER_SETMAINWINDOWDRAWER(UpdateDrawer drawer) { TheDrawers().mainWindow = drawer; }
void UPDATEER_SETHRBALANCESDRAWER(void (*drawer)()) { TheDrawers().hrBalances = drawer; }

void UPDATEER_REGISTERWINDOWDRAWER(WindowPtr window, void (*drawer)(WindowPtr window)) {
    if (window == nullptr) return;
    if (drawer == nullptr)
        TheDrawers().windows.erase(window);
    else
        TheDrawers().windows[window] = drawer;
}

void UPDATEER_UNREGISTERWINDOW(WindowPtr window) { TheDrawers().windows.erase(window); }

HMRuntimeDataRec** UPDATEER_G_HMMAINHELPDATA = nullptr;

void UPDATEER_RESETGLOBALS() {
    TheDrawers() = Drawers{};
    UPDATEER_G_HMMAINHELPDATA = nullptr;
    UPDATEER_G_PPPAGERECT = Rect{};
}

// ===========================================================================
// The paycheck preview
// ===========================================================================

Rect UPDATEER_G_PPPAGERECT{};

namespace {

// Tabs and print modes of the preview.
constexpr SmallInt kPayRunMode = 2;
constexpr SmallInt kPayRunWizardMode = 9;
constexpr SmallInt kPayHistoryMode = 4;
constexpr SmallInt kPrintingPostedCheckMode = -7;
constexpr SmallInt kLowestScreenMode = -5;  // any mode below prints

// Places on the line, in pixels.
constexpr SmallInt kLineHeight = 12;
constexpr SmallInt kScreenFirstLine = 174;
constexpr SmallInt kPageFirstLine = 135;
constexpr SmallInt kHeadingX = 210;
constexpr SmallInt kNameX = 212;
constexpr SmallInt kNameRight = 336;  // the least room of a name: up to the widest numbers of the first column
constexpr SmallInt kNameGap = 6;      // between a name and the first number drawn right of it
constexpr SmallInt kSubLineX = 219;
constexpr SmallInt kUnitX = 379;
constexpr SmallInt kColumnEnd[3] = {380, 446, 530};
// The page heading: two centred lines, and the room kept free at the bottom.
constexpr SmallInt kPageTitleBaseline = 10;
constexpr SmallInt kPagePrintedOnBaseline = 30;
constexpr SmallInt kPageBottomMargin = 20;
// Room the hours calculators need before the page limit.
constexpr SmallInt kCalculatorsRoom = 48;

// Line-flag bits of the rate's unit.
constexpr SmallInt kPerHourBit = 1;
constexpr SmallInt kPerUnitBit = 18;
constexpr SmallInt kPerOtherUnitBit = 19;

// Line kinds of the sections after the wage lines.
bool IsExtraIncomeKind(SmallInt kind) { return kind == 1 || kind == 4 || kind == 5; }
constexpr SmallInt kDeductionKind = 2;
constexpr SmallInt kEmployerKind = 3;

void DrawAt(SmallInt h, SmallInt v, const Str255& text) {
    MoveTo(h, v);
    DrawString(text);
}
void DrawAt(SmallInt h, SmallInt v, const char* text) { DrawAt(h, v, Str255(text)); }

// Text right-aligned to end at x = right.
void DrawRight(SmallInt right, SmallInt v, const Str255& text) {
    MoveTo(SmallInt(right - StringWidth(text)), v);
    DrawString(text);
}
void DrawRight(SmallInt right, SmallInt v, const char* text) { DrawRight(right, v, Str255(text)); }

Str255 FixedText(int64_t value, SmallInt decimals) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(value, text, decimals);
    return text;
}
Str255 ForcedText(LongInt value, SmallInt decimals) {
    Str255 text;
    UTILITIES_DOLLARTOSTRINGFORCEDSIZE(value, text, decimals);
    return text;
}
Str255 ShortDateText(LongWord seconds) {
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(seconds, 0, text, nullptr);
    return text;
}

// A heading: its title at x = 210 and the titles of the three columns (an
// empty title leaves its column blank), bold and underlined; then plain.
void DrawHeading(SmallInt v, const char* title, const char* first, const char* second, const char* third) {
    TextFace(StyleParameter(bold | underline));
    DrawAt(kHeadingX, v, title);
    const char* columns[3] = {first, second, third};
    for (int c = 0; c < 3; ++c)
        if (columns[c][0] != '\0') DrawRight(kColumnEnd[c], v, columns[c]);
    TextFace(normal);
}

// A line's name at x = 212, shortened only where it would run into the first
// number drawn on its line, which ends at column end firstColumn (the room
// before the first column when none is given).
void DrawLineName(SmallInt v, const Str255& name, int firstColumn = -1, const Str255& firstNumber = Str255()) {
    Str255 text = name;
    const SmallInt right =
        firstColumn < 0
            ? kNameRight
            : std::max(kNameRight, SmallInt(kColumnEnd[firstColumn] - StringWidth(firstNumber) - kNameGap));
    UTILITIES_SHRINKSTRING(text, Rect{SmallInt(v - kLineHeight), kNameX, v, right});
    DrawAt(kNameX, v, text);
}

// The LongInt at byte offset of a handle's block; 0 when the handle is nil
// or its block is too short.
LongInt LongAt(Handle h, std::size_t offset) {
    if (h == nullptr || *h == nullptr || GetHandleSize(h) < Size(offset + sizeof(LongInt))) return 0;
    LongInt value = 0;
    std::memcpy(&value, *h + offset, sizeof value);
    return value;
}

// The printing state of one drawing of the preview.
struct PrintState {
    SmallInt h = 0;
    SmallInt v = 0;
    SmallInt pageLimit = 0;  // a line below it goes to the next page
};

// The page heading: the employee's name and the date of printing, centred
// on the page in the report font; lines go on at y = 135.
void DrawPageHeading(PrintState& print, SmallInt& y) {
    if (GLOBALVARIABLES_THEDEFAULTS != nullptr) {
        const DefaultBlock& defaults = TheDefaults();
        SmallInt font = 0;
        GetFNum(Str255(defaults.reportFontName), &font);
        TextFont(font);
        TextSize(defaults.reportFontSize);
    }
    TextFace(normal);
    const Rect& page = UPDATEER_G_PPPAGERECT;
    const SmallInt halfPage = SmallInt((page.right - page.left) / 2);
    auto centred = [&](SmallInt baseline, const Str255& text) {
        DrawAt(SmallInt(halfPage - StringWidth(text) / 2), baseline, text);
    };
    Str255 title;
    if (GLOBALVARIABLES_EZDATAHANDLE != nullptr) title = TheTabData().title;
    title += Str255(" ");
    title += Str255("paycheck");
    title += Str255(" preview");
    centred(kPageTitleBaseline, title);
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 printedOn("Printed on: ");
    printedOn += ShortDateText(LongWord(now));
    centred(kPagePrintedOnBaseline, printedOn);
    print.pageLimit = SmallInt(page.bottom - page.top - kPageBottomMargin);
    y = kPageFirstLine;
}

// Ends the page and goes on on the next one under the page heading. Each
// page is a port of its own, so the drawing origin is set again on it.
void NewPage(PrintState& print, SmallInt& y) {
    CARBONSUPPORT_PRINTINGCLOSEPAGE();
    UPDATEER_G_PPPAGERECT = CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(nullptr);
    SetOrigin(print.h, print.v);
    DrawPageHeading(print, y);
}

// The number shown for a posted check.
Str255 CheckNumberText(LongInt number) {
    switch (number) {
    case -111: return Str255("DD");
    case -112: return Str255("EFTPS");
    case -113: return Str255("Efiled");
    default: {
        Str255 text;
        NumToString(number, text);
        return text;
    }
    }
}

// The header of a posted check: its number and both dates.
void DrawPostedCheckHeader(SmallInt h, SmallInt& y) {
    y = SmallInt(y + kLineHeight);
    TextFace(bold);
    DrawAt(200, y, "Number:");
    TextFace(normal);
    DrawAt(250, y, CheckNumberText(GLOBALVARIABLES_CHECKNUMBER));

    const bool payPeriodFirst = !GLOBALVARIABLES_USEPP;
    TextFace(bold);
    if (payPeriodFirst)
        DrawAt(300, y, "Pay period ending:");
    else
        DrawAt(330, y, "Paycheck date:");
    TextFace(normal);
    DrawAt(416, y, ShortDateText(GLOBALVARIABLES_TODAYSDATE));

    const char* secondLabel = payPeriodFirst ? "Paycheck date:" : "Pay period ending:";
    SmallInt labelX = payPeriodFirst ? 500 : 470;
    SmallInt dateX = 591;
    if (h != 0) {
        y = SmallInt(y + kLineHeight);
        labelX = 300;
        dateX = 416;
    }
    TextFace(bold);
    DrawAt(labelX, y, secondLabel);
    TextFace(normal);
    DrawAt(dateX, y, ShortDateText(GLOBALVARIABLES_TODAYSDATE2));
    y = SmallInt(y + 2 * kLineHeight);
}

}  // namespace

void UPDATEER_DRAWCOLS(LongInt, int64_t hoursTotal, LongInt, int64_t amountTotal, SmallInt& y) {
    TextFace(bold);
    auto total = [y](int64_t value, SmallInt decimals, SmallInt right) {
        const Str255 text = FixedText(value, decimals);
        const SmallInt start = SmallInt(right - StringWidth(text));
        MoveTo(SmallInt(start - 5), SmallInt(y - 9));
        LineTo(SmallInt(right + 1), SmallInt(y - 9));
        DrawAt(start, y, text);
    };
    if (hoursTotal != 0) total(hoursTotal, 3, kColumnEnd[1]);
    if (amountTotal != 0) total(amountTotal, 2, kColumnEnd[2]);
    y = SmallInt(y + kLineHeight);
    TextFace(normal);
}

SmallInt updateer::CheckRowsShown(SmallInt portBottom) {
    // A line's text reaches 3 pixels below its base line.
    constexpr SmallInt kDescent = 3;
    const int room = portBottom - 14 - (kScreenFirstLine + kDescent);
    return SmallInt(room < 0 ? 1 : room / kLineHeight + 1);
}

void UPDATEER_DRAWPPEZWINDOW(SmallInt h, SmallInt v) {
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    const bool printing = mode < kLowestScreenMode;
    const bool posted = mode == kPayHistoryMode || mode == kPrintingPostedCheckMode;
    const bool hasLines = GLOBALVARIABLES_FIRSTYTD != nullptr;
    VOVudDLogRec* tab = GLOBALVARIABLES_EZDATAHANDLE != nullptr ? &TheTabData() : nullptr;

    // 1. and 2.
    SetOrigin(h, v);
    PrintState print{h, v, 0};
    SmallInt y = 0;
    // On screen the lines scroll beside the tab's scroll bar and end where
    // it ends: a line that runs past its bottom is cut there, never drawn on
    // the window's bottom edge under it.
    RgnHandle callersClip = nullptr;
    if (printing) {
        DrawPageHeading(print, y);
    } else {
        UseThemeFont(kThemeSmallSystemFont, smRoman);
        const ControlHandle scrollBar = tab != nullptr ? static_cast<ControlHandle>(tab->scrollBar) : nullptr;
        const SmallInt scrolled = scrollBar != nullptr ? GetControlValue(scrollBar) : 0;
        y = SmallInt(kScreenFirstLine - kLineHeight * scrolled);
        if (scrollBar != nullptr) {
            const Rect bar = (*scrollBar)->contrlRect;
            callersClip = NewRgn();
            GetClip(callersClip);
            const Rect lines{-32767, -32767, bar.bottom, bar.left};
            RgnHandle area = NewRgn();
            RectRgn(area, &lines);
            SectRgn(area, callersClip, area);
            SetClip(area);
            DisposeRgn(area);
        }
    }

    // 3. and 4.
    if (posted && hasLines) DrawPostedCheckHeader(h, y);
    if (hasLines) {
        DrawHeading(y, "Income:", "Pay Rate:", "Hours:", "Amount:");
        y = SmallInt(y + kLineHeight);
    }

    // 5. and 6.
    int64_t hoursTotal = 0;  // sums of the lines, in 64 bits
    int64_t amountTotal = 0;
    bool extraIncomeDrawn = false;
    bool deductionsDrawn = false;
    bool employerDrawn = false;
    // The totals row of the section so far, and the next section's heading.
    auto nextSection = [&](int64_t hours, const char* title, const char* first, const char* second) {
        UPDATEER_DRAWCOLS(0, hours, 0, amountTotal, y);
        hoursTotal = 0;
        amountTotal = 0;
        y = SmallInt(y + kLineHeight);
        DrawHeading(y, title, first, second, "Amount:");
        y = SmallInt(y + kLineHeight);
    };
    const bool twoDecimalRates = mode == kPayHistoryMode || GLOBALVARIABLES_IMREPRINTINGACHECK;
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line != nullptr; line = (**line).next) {
        // Copied out: the drawing may move memory.
        const YTDRecinMem l = **line;
        const YTDRecord& r = l.rec;
        // a. to c.
        if (IsExtraIncomeKind(r.kind) && !extraIncomeDrawn) {
            nextSection(hoursTotal, "Extra Income:", "Pay Rate:", "Hours:");
            extraIncomeDrawn = true;
        } else if (r.kind == kDeductionKind && !deductionsDrawn) {
            nextSection(hoursTotal, "Deductions:", "Tips:", "Wages:");
            deductionsDrawn = true;
        } else if (r.kind == kEmployerKind && !employerDrawn) {
            nextSection(deductionsDrawn ? 0 : hoursTotal, "Employer Paid:", "", "Wages:");
            employerDrawn = true;
        }
        // d. (the name's room reaches the first number drawn on the line)
        if (r.kind == kDeductionKind || r.kind == kEmployerKind) {
            // e. The tips of the social-security and Medicare taxes, and the
            // wages the item applies to.
            const bool tips =
                r.kind == kDeductionKind && (BITCHECKER_DEDISSS(r.typeWord) || BITCHECKER_DEDISMEDICARE(r.typeWord));
            DrawLineName(y, Str255(l.title), tips ? 0 : 1, tips ? FixedText(r.hours, 2) : FixedText(r.rate, 2));
            if (tips) DrawRight(kColumnEnd[0], y, FixedText(r.hours, 2));
            DrawRight(kColumnEnd[1], y, FixedText(r.rate, 2));
        } else {
            DrawLineName(y, Str255(l.title), 0, ForcedText(r.rate, twoDecimalRates ? 2 : 3));
            // f. Every other kind is drawn as a wage line: the rate with its
            // unit, and the hours.
            if (CARBONSUPPORT_BTST(r.empFlags, kPerHourBit)) DrawAt(kUnitX, y, "/hr");
            if (CARBONSUPPORT_BTST(r.empFlags, kPerUnitBit)) DrawAt(kUnitX, y, "/unt");
            if (CARBONSUPPORT_BTST(r.empFlags, kPerOtherUnitBit)) DrawAt(kUnitX, y, "/otr");
            DrawRight(kColumnEnd[0], y, ForcedText(r.rate, twoDecimalRates ? 2 : 3));
            DrawRight(kColumnEnd[1], y, FixedText(r.hours, 3));
            hoursTotal += r.hours;
        }
        // g.
        ForeColor(r.kind == kDeductionKind ? redColor : r.kind == kEmployerKind ? greenColor : blueColor);
        // What the line earned, whole, also past what a check holds (such a check is refused).
        const int64_t amount = LineAmount(l, LineField::amount);
        DrawRight(kColumnEnd[2], y, FixedText(amount, 2));
        ForeColor(blackColor);
        amountTotal += amount;
        y = SmallInt(y + kLineHeight);
        // h. and i.
        auto subLine = [&](const char* name, LongInt rate, LongInt hours, int64_t subAmount) {
            TextFace(italic);
            DrawAt(kSubLineX, y, name);
            TextFace(normal);
            DrawRight(kColumnEnd[0], y, ForcedText(rate, 2));
            DrawAt(kUnitX, y, "/hr");
            DrawRight(kColumnEnd[1], y, FixedText(hours, 3));
            ForeColor(blueColor);
            DrawRight(kColumnEnd[2], y, FixedText(subAmount, 2));
            ForeColor(blackColor);
            hoursTotal += hours;
            amountTotal += subAmount;
            y = SmallInt(y + kLineHeight);
        };
        if (l.diff1On) subLine("Overtime", l.diff1Rate, r.hours2, LineAmount(l, LineField::amount2));
        if (l.diff2On) subLine("Double Overtime", l.diff2Rate, r.hours3, LineAmount(l, LineField::amount3));
        // j.
        if (printing && y > print.pageLimit) NewPage(print, y);
    }

    // 7.
    if (hasLines) UPDATEER_DRAWCOLS(0, deductionsDrawn || employerDrawn ? 0 : hoursTotal, 0, amountTotal, y);

    // 8. The vacation hours of this check.
    if (hasLines && GLOBALVARIABLES_THEDEFAULTS != nullptr &&
        CARBONSUPPORT_BTST(TheDefaults().prefFlags, pfHoursAccumulator)) {
        y = SmallInt(y + kLineHeight);
        const bool showsAvailable = mode == kPayRunMode || mode == kPayHistoryMode || mode == kPayRunWizardMode;
        DrawHeading(y, "Hours Accumulator:", "Earned:", "Taken:", showsAvailable ? "Available:" : "");
        y = SmallInt(y + kLineHeight);
        DrawLineName(y, Str255("Vacation hours:"));
        const LongInt earned = LongAt(GLOBALVARIABLES_CURRENTVACATION, offsetof(VCHoursRec, accrued));
        const LongInt taken = LongAt(GLOBALVARIABLES_CURRENTVACATION, offsetof(VCHoursRec, used));
        LongInt available = LongAt(GLOBALVARIABLES_EMPLOYEEVACATION, offsetof(VacationRec, amounts));
        if (mode == kPayRunMode || mode == kPayRunWizardMode) available += earned;
        DrawRight(kColumnEnd[0], y, FixedText(earned, 3));
        DrawRight(kColumnEnd[1], y, FixedText(taken, 3));
        DrawRight(kColumnEnd[2], y, FixedText(available, 3));
    }

    // 9. The hours calculators of a posted check.
    if (posted && hasLines) {
        y = SmallInt(y + 2 * kLineHeight);
        if (printing && y > print.pageLimit - kCalculatorsRoom) NewPage(print, y);
        DrawHeading(y, "Hours Calculators:", "Earned:", "Taken:", "Available:");
        y = SmallInt(y + kLineHeight);
        static constexpr struct {
            const char* name;
            int group;  // its hours group of the check's index
        } kCalculators[] = {{"Vacation", 0}, {"Sick", 1}, {"Personal Time", 3}};
        for (const auto& c : kCalculators) {
            const std::size_t group = offsetof(YTDIndexRec, hours) + std::size_t(c.group) * sizeof(YTDHoursGroup);
            Handle index = GLOBALVARIABLES_THECURRENTYTDINDEX;
            DrawAt(kNameX, y, c.name);
            DrawRight(kColumnEnd[0], y, FixedText(LongAt(index, group + offsetof(YTDHoursGroup, earned)), 2));
            DrawRight(kColumnEnd[1], y, FixedText(LongAt(index, group + offsetof(YTDHoursGroup, taken)), 3));
            DrawRight(kColumnEnd[2], y, FixedText(LongAt(index, group + offsetof(YTDHoursGroup, after)), 2));
            y = SmallInt(y + kLineHeight);
        }
    }

    // 10. The field being edited stays on top.
    if (!printing && tab != nullptr && tab->activeText != nullptr) {
        TEHandle te = static_cast<TEHandle>(tab->activeText);
        const Rect view = (**te).viewRect;
        TEUpdate(&view, te);
    }
    if (callersClip != nullptr) {
        SetClip(callersClip);
        DisposeRgn(callersClip);
    }
}

// ===========================================================================
// The main window's own drawing
// ===========================================================================

namespace {

// An item's rectangle as the dialog holds it (a hidden item's lies far right).
Rect ItemBox(DialogPtr dialog, DialogItemIndex item) {
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box{};
    GetDialogItem(dialog, item, &type, &handle, &box);
    return box;
}

// Line-flag bits of an income line that is kept out of net pay.
constexpr SmallInt kNotInNetBit1 = 11;
constexpr SmallInt kNotInNetBit2 = 15;
// The Liabilities tab's box of the company's name and address.
constexpr DialogItemIndex kCompanyBlockItem = 31;
// The Company tab's state-ID list: rows shown and their spacing.
constexpr int kStateRows = 5;
constexpr SmallInt kStateRowHeight = 13;
constexpr SmallInt kStateFirstBaseline = 9;  // below the box's top

// The totals bar: the places of its rules, labels and figures.
constexpr SmallInt kBarLeft = 198;
constexpr SmallInt kBarColumnRules[3] = {281, 369, 456};
constexpr SmallInt kBarLabelX[4] = {202, 285, 373, 460};
constexpr SmallInt kBarFigureEnd[4] = {278, 366, 453, 540};
constexpr SmallInt kPreviewLeft = 199;

// While a queued check is edited the list pop-up and the employee list
// (items 4 and 5) are shown dimmed.
void DimListItems(DialogPtr dialog) {
    Pattern gray;
    GetQDGlobalsGray(&gray);
    Rect popup = ItemBox(dialog, kMainListPopupItem);
    InsetRect(&popup, 1, 1);
    popup.right = SmallInt(popup.right - 3);
    popup.bottom = SmallInt(popup.bottom - 3);
    PenMode(patBic);
    PenPat(&gray);
    PaintRect(&popup);
    PenNormal();
    const Rect list = ItemBox(dialog, kMainEmployeeListItem);
    PenMode(patBic);
    PenPat(&gray);
    PaintRect(&list);
    PenNormal();
}

// The Liabilities tab: the company's name and address in italics in item 31.
void DrawCompanyBlock(DialogPtr dialog) {
    if (GLOBALVARIABLES_CURRENTCOMPANY == nullptr ||
        GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) < Size(sizeof(NewCompRec)))
        return;
    // Copied out: the drawing may move memory.
    const NewCompRec company = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    Str255 secondLine;
    if (GLOBALVARIABLES_G_VERSION10COMPINFO != nullptr &&
        GetHandleSize(GLOBALVARIABLES_G_VERSION10COMPINFO) >= Size(sizeof(version10CompInfoRec)))
        secondLine = Str255((**TypedHandle<version10CompInfoRec>(GLOBALVARIABLES_G_VERSION10COMPINFO)).address2);
    Str255 cityLine(company.city);
    cityLine += Str255(", ");
    cityLine += Str255(company.state);
    cityLine += Str255("  ");
    cityLine += Str255(company.zip);

    const Rect box = ItemBox(dialog, kCompanyBlockItem);
    UseThemeFont(kThemeSmallSystemFont, smRoman);
    TextFace(italic);
    DrawAt(box.left, SmallInt(box.top + 9), Str255(company.name));
    DrawAt(box.left, SmallInt(box.top + 19), Str255(company.address));
    SmallInt v = SmallInt(box.top + 29);
    if (!secondLine.empty()) {
        DrawAt(box.left, v, secondLine);
        v = SmallInt(v + 10);
    }
    DrawAt(box.left, v, cityLine);
    TextFace(normal);
}

// The Company tab's separator above frame 4, in gray.
void DrawCompanySeparator() {
    const Rect& f1 = GLOBALVARIABLES_G_MAINFRAMES[1];
    const SmallInt v = SmallInt(GLOBALVARIABLES_G_MAINFRAMES[4].top - 8);
    Pattern gray;
    PenPat(GetQDGlobalsGray(&gray));
    MoveTo(SmallInt(f1.left + 1), v);
    LineTo(SmallInt(f1.right - 2), v);
    PenNormal();
}

// Each text field of the tab on white in a sunken frame, its text redrawn.
void FrameTextFields(WindowPtr window) {
    SetThemeWindowBackground(window, kThemeBrushWhite, false);
    if (GLOBALVARIABLES_EZDATAHANDLE != nullptr) {
        for (VOVudTextHndl field = TheTabData().firstText; field != nullptr; field = (**field).next) {
            TEHandle te = static_cast<TEHandle>((**field).te);
            if (te == nullptr) continue;
            const Rect view = (**te).viewRect;
            if (view.right <= view.left) continue;
            Rect frame = view;
            InsetRect(&frame, -1, -1);
            EraseRect(&frame);
            UPDATEER_RFRTFRAMERECT(frame);
            TEUpdate(&view, te);
        }
    }
    CARBONSUPPORT_CARBONSETERASEBACKGROUND(window);
}

// The totals bar of a check tab with the paycheck preview under it.
void DrawTotalsBar(WindowPtr window, SmallInt mode) {
    SetPortWindowPort(window);
    Rect port;
    GetWindowPortBounds(window, &port);
    const bool payHistory = mode == kModePayHistory;
    const SmallInt top = payHistory ? 131 : 96;
    const SmallInt bottom = payHistory ? 157 : 122;

    if (mode == kModeWizardPayroll) {
        UseThemeFont(kThemeSystemFont, smRoman);
        DrawAt(100, 15, "You are editing this check in the queue.  Click Done to return to the queue.");
        UseThemeFont(kThemeSmallSystemFont, smRoman);
    }
    if (payHistory) {
        const Rect box{68, 140, 85, port.right};
        DrawThemeTextBox(
            Str255("You are editing this check in Pay History.  Click Done to return to the main screen."),
            kThemeSystemFont, kThemeStateActive, false, &box, teFlushLeft, nullptr);
    }

    PenSize(2, 2);
    MoveTo(kBarLeft, top);
    LineTo(port.right, top);
    MoveTo(kBarLeft, bottom);
    LineTo(SmallInt(port.right - 16), bottom);
    // The bar's right end is closed at the window's edge, down to the
    // scroll bar.
    MoveTo(SmallInt(port.right - 2), top);
    LineTo(SmallInt(port.right - 2), bottom);
    for (SmallInt x : kBarColumnRules) {
        MoveTo(x, top);
        LineTo(x, bottom);
    }
    PenNormal();

    UseThemeFont(kThemeSmallSystemFont, smRoman);
    const char* labels[4] = {"Gross Pay", "Deductions", "Employer Paid", "Net Pay"};
    for (int i = 0; i < 4; ++i) DrawAt(kBarLabelX[i], SmallInt(bottom - 15), labels[i]);

    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    const Rect clip{SmallInt(bottom + 2), kPreviewLeft, SmallInt(port.bottom + 40), SmallInt(port.right + 14)};
    ClipRect(&clip);
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    const RGBColor whiteColor{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&whiteColor);
    const Rect erase{SmallInt(bottom + 4), kPreviewLeft, SmallInt(port.bottom + 40), SmallInt(port.right - 16)};
    EraseRect(&erase);
    UPDATEER_DRAWPPEZWINDOW(0, 0);
    SetClip(savedClip);
    DisposeRgn(savedClip);

    UseThemeFont(kThemeSystemFont, smRoman);
    int64_t totals[4] = {};  // whole, as the check's lines earned them
    updateer::WideGrossNet(totals[0], totals[3], totals[1], totals[2]);
    const LongInt colours[4] = {blueColor, redColor, greenColor, blackColor};
    for (int i = 0; i < 4; ++i) {
        ForeColor(colours[i]);
        DrawRight(kBarFigureEnd[i], SmallInt(bottom - 3), FixedText(totals[i], 2));
    }
    ForeColor(blackColor);
}

// Whether the item is one of a list of items.
bool OneOf(SmallInt item, std::initializer_list<SmallInt> items) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

void UPDATEER_CARBONDRAWEZWINDOW(const EventRecord& event) {
    DialogPtr dialog = EZDialog();
    if (dialog == nullptr) return;
    WindowPtr window = GetDialogWindow(dialog);
    const SmallInt mode = GLOBALVARIABLES_G_CURRENTMODE;
    GrafPtr savedPort = GetQDGlobalsThePort();
    ThemeDrawingState state = nullptr;
    GetThemeDrawingState(&state);
    SetPortWindowPort(window);

    if (mode == kModePayrollItems) {
        EventRecord copy = event;
        UpdateVariableEditor(&copy);  // the Payroll Items tab's grid
    }
    if (mode == kModeWizardPayroll) DimListItems(dialog);
    if (mode == kModeLiabilities) {
        DrawCompanyBlock(dialog);
        FrameTextFields(window);
    }
    if (mode == kModeCompany) {
        UPDATEER_UPDATESTATELIST();
        DrawCompanySeparator();
        FrameTextFields(window);
    }
    if (IsCheckMode(mode) && GLOBALVARIABLES_EZDATAHANDLE != nullptr) DrawTotalsBar(window, mode);

    if (state != nullptr) SetThemeDrawingState(state, true);
    SetPort(savedPort);
}

void updateer::WideGrossNet(int64_t& gross, int64_t& net, int64_t& deductions, int64_t& employerPaid) {
    // Summed wide: a damaged check cannot overflow the sums.
    int64_t sums[4] = {};  // gross, net, deductions, employer paid
    const bool kind4Counts = GLOBALVARIABLES_THEDEFAULTS != nullptr &&
                             CARBONSUPPORT_BTST(TheDefaults().prefFlags, pfKind4InGrossNet);
    for (YTDRecInMemHndl line = GLOBALVARIABLES_FIRSTYTD; line != nullptr; line = (**line).next) {
        const YTDRecord r = (**line).rec;
        switch (r.kind) {
        case ytdIncomeNotPaid:
            if (!kind4Counts) break;
            [[fallthrough]];
        case ytdIncome:
        case 5:
        case ytdGeneral: {
            const int64_t sum = LineAmountsTotal(**line);  // what the line earned, whole
            if (!BITCHECKER_INCISANYREIMBURSEMENT(r.typeWord)) sums[0] += sum;
            if (!CARBONSUPPORT_BTST(r.empFlags, kNotInNetBit1) && !CARBONSUPPORT_BTST(r.empFlags, kNotInNetBit2))
                sums[1] += sum;
            break;
        }
        case ytdDeduction: {
            const int64_t amount = LineAmount(**line, LineField::amount);
            sums[2] += amount;
            sums[1] -= amount;
            break;
        }
        case ytdEmployer: sums[3] += LineAmount(**line, LineField::amount); break;
        default: break;
        }
    }
    gross = sums[0];
    net = sums[1];
    deductions = sums[2];
    employerPaid = sums[3];
}

void UPDATEER_GETGROSSNET(LongInt& gross, LongInt& net, LongInt& deductions, LongInt& employerPaid) {
    // A check beyond 32 bits is refused before it goes out (setprintunit::CheckFitsPayHistory).
    int64_t sums[4] = {};
    updateer::WideGrossNet(sums[0], sums[1], sums[2], sums[3]);
    auto narrow = [](int64_t v) {
        return LongInt(std::clamp<int64_t>(v, std::numeric_limits<LongInt>::min(), std::numeric_limits<LongInt>::max()));
    };
    gross = narrow(sums[0]);
    net = narrow(sums[1]);
    deductions = narrow(sums[2]);
    employerPaid = narrow(sums[3]);
}

void UPDATEER_UPDATESTATELIST() {
    DialogPtr dialog = EZDialog();
    if (dialog == nullptr) return;
    WindowPtr window = GetDialogWindow(dialog);
    GrafPtr savedPort = GetQDGlobalsThePort();
    SetPortWindowPort(window);
    // The rows are drawn in their font; the window keeps its own.
    ThemeDrawingState savedStyle = nullptr;
    GetThemeDrawingState(&savedStyle);
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    const RGBColor whiteColor{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&whiteColor);
    for (int f = 5; f <= 7; ++f) {
        Rect r = GLOBALVARIABLES_G_MAINFRAMES[f];
        InsetRect(&r, 1, 1);
        EraseRect(&r);
    }
    // The first row shown follows the list's scroll bar.
    SmallInt skip = 0;
    if (GLOBALVARIABLES_EZDATAHANDLE != nullptr && TheTabData().scrollBar != nullptr)
        skip = GetControlValue(static_cast<ControlHandle>(TheTabData().scrollBar));
    StateIDinMemHndl node = GLOBALVARIABLES_V10FIRSTSTATE;
    for (SmallInt i = 0; i < skip && node != nullptr; ++i) node = (**node).next;

    UseThemeFont(kThemeSmallSystemFont, smRoman);
    const Rect& f5 = GLOBALVARIABLES_G_MAINFRAMES[5];
    const Rect& f6 = GLOBALVARIABLES_G_MAINFRAMES[6];
    const Rect& f7 = GLOBALVARIABLES_G_MAINFRAMES[7];
    // Each text keeps to its column: a long ID is cut at the column's edge
    // rather than drawn over the next one.
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    auto drawInColumn = [&](const Rect& column, SmallInt v, const Str255& text) {
        Rect inside = column;
        InsetRect(&inside, 1, 1);
        RgnHandle clip = NewRgn();
        RectRgn(clip, &inside);
        SectRgn(clip, savedClip, clip);
        SetClip(clip);
        DisposeRgn(clip);
        DrawAt(SmallInt(column.left + 2), v, text);
        SetClip(savedClip);
    };
    SmallInt v = SmallInt(f5.top + kStateFirstBaseline);
    for (int row = 0; row < kStateRows && node != nullptr; ++row) {
        // Copied out: the drawing may move memory.
        const NewStateIDRec state = (**node).rec;
        drawInColumn(f5, v, Str255(state.state));
        drawInColumn(f6, v, Str255(state.firstID));
        drawInColumn(f7, v, Str255(state.secondID));
        node = (**node).next;
        v = SmallInt(v + kStateRowHeight);
    }
    DisposeRgn(savedClip);
    if (savedStyle != nullptr) SetThemeDrawingState(savedStyle, true);
    CARBONSUPPORT_CARBONSETERASEBACKGROUND(window);
    SetPort(savedPort);
}

bool UPDATEER_REQUIRESWHITE(SmallInt item) {
    if (item == kMainListPopupItem) return true;
    switch (GLOBALVARIABLES_G_CURRENTMODE) {
    case kModeEmployees: return OneOf(item, {16, 17, 45, 46});
    case kModeReports: return OneOf(item, {21, 25, 27, 34, 39, 44});
    case kModePayHistory: return item == 18;
    case kModeCompany: return OneOf(item, {29, 30, 31, 35, 36, 37});
    default: return false;
    }
}

bool UPDATEER_REQUIRESCHICAGO(SmallInt item) {
    if (item >= 1 && item <= 8) return true;
    switch (GLOBALVARIABLES_G_CURRENTMODE) {
    case kModeProcessPayroll:
    case kModeWizardPayroll: return item == 17;
    case kModePayHistory: return true;
    default: return false;
    }
}

bool UPDATEER_REQUIRESBOLD(SmallInt item) {
    switch (GLOBALVARIABLES_G_CURRENTMODE) {
    case kModeEmployees: return OneOf(item, {51, 62, 63, 64});
    case kModeCompany: return OneOf(item, {16, 17, 18});
    case kModeLiabilities: return OneOf(item, {17, 18, 20, 22, 24, 38, 39, 40});
    default: return false;
    }
}

bool UPDATEER_ITSAPOPUPMENU(SmallInt item) {
    return GLOBALVARIABLES_G_CURRENTMODE == kModeEmployees && OneOf(item, {16, 17, 45, 46});
}

bool HandleOwnLoopEvent(EventRecord& event, WindowPtr window, void (*redraw)(), void (*mouse)(EventRecord& event)) {
    // The loop serves the Edit menu (UTILITIES_HANDLEMMMDOWN) and no other.
    platform::ServeMenusIn(window, {kEditMenuID, kMainEditMenuID});
    switch (event.what) {
        case keyDown:
        case autoKey: {
            const uint8_t ch = uint8_t(event.message & charCodeMask);
            const bool command = (event.modifiers & cmdKey) != 0;
            return ch == kEscapeCharCode || ch == kReturnCharCode || ch == kEnterCharCode ||
                   (command && (ch == 'w' || ch == 'W'));
        }
        case mouseDown: mouse(event); return false;
        case updateEvt:
            if (EventWindow(event) == window)
                redraw();
            else
                DotheUpdate(event);
            return false;
        case activateEvt:
            if (EventWindow(event) != window && IsDialogEvent(&event)) {
                DialogPtr which = nullptr;
                DialogItemIndex item = 0;
                DialogSelect(&event, &which, &item);
            }
            return false;
        case osEvt:
            if (((event.message >> 24) & 0xFF) == suspendResumeMessage && (event.message & resumeFlag))
                CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
            return false;
        default: return false;
    }
}

void HandleRowWindowMouse(EventRecord& event, const RowWindowMouse& w) {
    WindowPtr window = w.dialog ? GetDialogWindow(w.dialog) : nullptr;
    WindowPtr hitWindow = nullptr;
    const WindowPartCode part = FindWindow(event.where, &hitWindow);
    if (part == inMenuBar || (part == inDrag && hitWindow == window)) {
        UTILITIES_HANDLEMMMDOWN(event, w.dialog);
        return;
    }
    if (!window || hitWindow != window || part != inContent) return;
    SmallInt command = 0;
    Point where = event.where;
    if (MYICONUTILS_CHECKICONCLICK(command, where, window)) {
        w.doItem(DialogItemIndex(command - w.iconBase));
        return;
    }
    SetPortWindowPort(window);
    Point local = event.where;
    GlobalToLocal(&local);
    ControlHandle control = nullptr;
    const ControlPartCode hit = FindControl(local, window, &control);
    if (control && control == w.scroll) {
        // A scroll leaves the selected line showing another row: it goes.
        w.clearSelection();
        if (hit == kControlIndicatorPart) {
            TrackControl(control, local, nullptr);
            w.redrawRows();
        } else if (hit != kControlNoPart) {
            TrackControl(control, local, NewControlActionUPP(w.scrollAction));
        }
        return;
    }
    if (PtInRect(local, &w.rows)) {
        w.clickRows(local);
        return;
    }
    DialogPtr which = nullptr;
    DialogItemIndex item = 0;
    if (DialogSelect(&event, &which, &item) && which == w.dialog) w.doItem(item);
}

namespace rowwindow {

Rect LineBand(WindowPtr window, SmallInt top, SmallInt line) {
    Rect r{};
    GetWindowPortBounds(window, &r);
    return Rect{SmallInt(top + 1 + kLineHeight * (line - 1)), 0, SmallInt(top + 16 + kLineHeight * (line - 1)),
                SmallInt(r.right - r.left - 36)};
}

void DrawRight(const Str255& text, SmallInt right, SmallInt v) {
    MoveTo(SmallInt(right - StringWidth(text)), v);
    DrawString(text);
}

void RedrawWindow(DialogPtr dialog, void (*draw)()) {
    WindowPtr window = GetDialogWindow(dialog);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    BeginUpdate(window);
    DrawDialog(dialog);
    DrawControls(window);
    MYICONUTILS_UPDATEWINDOWICONS(window);
    draw();
    EndUpdate(window);
    SetPort(saved);
}

void RedrawRows(WindowPtr window, SmallInt top, SmallInt bottom, void (*draw)()) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    Rect r{};
    GetWindowPortBounds(window, &r);
    const Rect rows{SmallInt(top + 1), 0, bottom, SmallInt(r.right - r.left - 36)};
    EraseRect(&rows);
    draw();
    SetPort(saved);
}

void EnableIcons(std::initializer_list<SmallInt> commands, bool on) {
    for (SmallInt command : commands) on ? MYICONUTILS_ENABLEICON(command) : MYICONUTILS_DISABLEICON(command);
}

}  // namespace rowwindow

// The process-payroll wizard's check view and its in-place editing.
#include "payrun/V17WizardCheckView.h"
#include "ui/EditUndo.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "benefits/HoursCalculators.h"
#include "calc/MoneyMath.h"
#include "calc/ProcessPayrollUnit.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/V17Wizard.h"
#include "platform/Appearance.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

// Shows the loaded check as a scrolling table and edits its cells in place through a single text
// field. The table is not stored: Rows() builds it from the linked list at
// GLOBALVARIABLES_FIRSTYTD whenever drawing, a click or a Tab needs it, so all three count rows
// alike. Opening a field records its line, column and row kind in the globals below; closing it
// reads the text back into that line, recalculates where needed and has the view redrawn.
// checkview::Open must come before anything else here, and checkview::Close ends the use of the
// window.
std::array<Rect, 4> V17WIZARD_G_PPWIZARDSTAGE1DRAWRECTS{};
std::array<SmallInt, 5> V17WIZARD_G_PPTABS{};
// Its value is the index in Rows() of the first row shown, so scrolling counts in rows, not
// pixels.
ControlHandle V17WIZARD_G_PPWIZARDSTAGE1SCROLL = nullptr;
TEHandle V17WIZARD_G_V17PROCESSPAYROLLTEEDIT = nullptr;
// The line the field stands on. It stays set after the field is disposed, because the
// recalculation and the next Tab both start from it.
YTDRecInMemHndl V17WIZARD_G_V17PPWIZ_EDITING = nullptr;
// Columns count from 1; only 2 to 4 can hold a field, and which of them depends on the line.
SmallInt V17WIZARD_G_V17PPWIZ_COLEDITING = 0;
bool V17WIZARD_G_EDITINGOT = false;
bool V17WIZARD_G_EDITINGDOT = false;
// Set when a committed text really differs from the stored value. Neither Open nor Close clears
// it.
bool V17WIZARD_G_V17CHANGEDQUEUE = false;

namespace {

// The window the view is open in. While it is nil the drawing, redraw and event functions return
// without doing anything.
DialogPtr gWindow = nullptr;

// Handles are only forgotten here, not disposed; disposing the field and the scroll bar is the
// work of Close.
void ResetCheckView() {
    V17WIZARD_G_PPWIZARDSTAGE1DRAWRECTS = {};
    V17WIZARD_G_PPTABS = {};
    V17WIZARD_G_PPWIZARDSTAGE1SCROLL = nullptr;
    V17WIZARD_G_V17PROCESSPAYROLLTEEDIT = nullptr;
    V17WIZARD_G_V17PPWIZ_EDITING = nullptr;
    V17WIZARD_G_V17PPWIZ_COLEDITING = 0;
    V17WIZARD_G_EDITINGOT = V17WIZARD_G_EDITINGDOT = false;
    V17WIZARD_G_V17CHANGEDQUEUE = false;
    gWindow = nullptr;
}
const GlobalReset kResetCheckView(&ResetCheckView);

constexpr LongInt kIncomeColour = blueColor;
constexpr LongInt kDeductionColour = redColor;
constexpr LongInt kEmployerColour = greenColor;
constexpr DialogItemIndex kDontPayItem = 16;
constexpr DialogItemIndex kSaveItem = 17;
// A page click moves this fixed number of rows, whatever the height of the view; the scroll bar's
// range cuts the move short at either end.
constexpr SmallInt kPageRows = 20;

const Rect& View() { return V17WIZARD_G_PPWIZARDSTAGE1DRAWRECTS[0]; }

enum class Group { Income, Deductions, Employer };
// Whatever is neither a deduction nor an employer line counts as income, so a new kind of line
// would land among the incomes.
Group GroupOf(YTDRecInMemHndl line) {
    const SmallInt kind = (**line).rec.kind;
    return kind == ytdDeduction ? Group::Deductions : kind == ytdEmployer ? Group::Employer : Group::Income;
}
bool IsCost(YTDRecInMemHndl line) { return GroupOf(line) != Group::Income; }

// One row of the view as it is drawn.
struct Row {
    enum Kind { Blank, Header, Line, Overtime, DoubleOvertime } kind;
    Group group;
    // A blank or header row carries the first line of the group it introduces, so line is set in
    // every row.
    YTDRecInMemHndl line;
};

// The rows of the loaded check in drawing order: a header before the first
// line when it is an income, a blank row and a header where the deductions
// and the employer contributions begin, a row per line, and after an income
// line its overtime and double-overtime rows.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    bool deductions = false, employer = false;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next) {
        const Group g = GroupOf(h);
        if (h == GLOBALVARIABLES_FIRSTYTD && g == Group::Income) rows.push_back({Row::Header, g, h});
        // The two flags give each group one header even if its lines were not adjacent. An income
        // with overtime followed by one deduction gives six rows: header, line, overtime, blank,
        // header, line.
        if ((g == Group::Deductions && !deductions) || (g == Group::Employer && !employer)) {
            rows.push_back({Row::Blank, g, h});
            rows.push_back({Row::Header, g, h});
            (g == Group::Deductions ? deductions : employer) = true;
        }
        rows.push_back({Row::Line, g, h});
        if (g == Group::Income) {
            if ((**h).diff1On) rows.push_back({Row::Overtime, g, h});
            if ((**h).diff2On) rows.push_back({Row::DoubleOvertime, g, h});
        }
    }
    return rows;
}

// The row number of a line's own (1), overtime (2) or double-overtime (3) row; -1 when none.
SmallInt RowNumberOf(YTDRecInMemHndl line, SmallInt rowKind) {
    // The result is an index into the whole table, in the same unit as the scroll bar's value;
    // subtract the scroll value to get a visible row.
    const std::vector<Row> rows = Rows();
    const Row::Kind want = rowKind == 2 ? Row::Overtime : rowKind == 3 ? Row::DoubleOvertime : Row::Line;
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (rows[k].line == line && rows[k].kind == want) return SmallInt(k);
    return -1;
}

SmallInt ScrollValue() {
    return V17WIZARD_G_PPWIZARDSTAGE1SCROLL ? GetControlValue(V17WIZARD_G_PPWIZARDSTAGE1SCROLL) : SmallInt(0);
}

// The box of column c (1 to 5) on the view's k-th visible row.
Rect CellRect(SmallInt visibleRow, SmallInt column) {
    // visibleRow counts from 0. A column ends 20 pixels before the next tab: with the view's left
    // edge at 0, column 2 runs from 200 to 280. Column 5 has no next tab, so it ends 20 pixels
    // inside the view's right edge.
    const auto& t = V17WIZARD_G_PPTABS;
    const SmallInt top = SmallInt(View().top + kCheckViewFirstRow + kCheckViewRowHeight * visibleRow);
    const SmallInt right = column >= 5 ? SmallInt(View().right - 20) : SmallInt(t[std::size_t(column)] - 20);
    return Rect{top, t[std::size_t(column - 1)], SmallInt(top + 14), right};
}

Rect RowRect(SmallInt visibleRow) {
    Rect r = CellRect(visibleRow, 1);
    r.right = SmallInt(View().right - 20);
    return r;
}

Str255 Fixed(int64_t value, SmallInt decimals) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(value, text, decimals);
    return text;
}

// On the deduction lines accepted here the hours field holds tips; on every cost line the rate
// field holds wages.
bool TipsShown(const YTDRecinMem& l) {
    return l.rec.kind == ytdDeduction && (BITCHECKER_DEDISSS(l.itemTypeWord) || BITCHECKER_DEDISMEDICARE(l.itemTypeWord));
}

void Invalidate(Rect r) {
    if (!gWindow) return;
    // The frame around the text field is drawn one pixel outside its box, so the area is widened
    // by one to take the frame along.
    InsetRect(&r, -1, -1);
    InvalWindowRect(GetDialogWindow(gWindow), &r);
}

// Makes the window's port current for the length of a scope and puts the earlier one back on every
// way out, early returns included.
struct PortOfWindow {
    GrafPtr saved = nullptr;
    PortOfWindow() {
        GetPort(&saved);
        if (gWindow) SetPortWindowPort(GetDialogWindow(gWindow));
    }
    ~PortOfWindow() { SetPort(saved); }
};

// The cell's text and precision of column c of a row (rowKind 1, 2, 3);
// false when the cell cannot be edited.
bool EditableCell(YTDRecInMemHndl line, SmallInt rowKind, SmallInt column, Str255& text) {
    const YTDRecinMem& l = **line;
    // rowKind plays no part for cost lines, as Rows() gives them no overtime rows. Their amount
    // can be typed, while an income's amount is worked out from rate and hours and so has no
    // field.
    if (IsCost(line)) {
        if (column == 2 && TipsShown(l)) text = Fixed(l.rec.hours, 2);
        else if (column == 3) text = Fixed(l.rec.rate, 2);
        else if (column == 4) text = Fixed(LineAmount(l, LineField::amount), 2);
        else return false;
        return true;
    }
    if (column == 2) {
        // The decimals shown must match those V17WIZARD_CLOSEV17PPEDIT reads back: 2 for the two
        // overtime rates, 3 for the line's own rate and for all hours. With a mismatch, opening
        // and closing a field would change its value by itself.
        if (rowKind == 2) text = Fixed(l.diff1Rate, 2);
        else if (rowKind == 3) text = Fixed(l.diff2Rate, 2);
        else UTILITIES_DOLLARTOSTRINGTHREE(l.rec.rate, text, 3);
        return true;
    }
    if (column == 3) {
        text = Fixed(rowKind == 2 ? l.rec.hours2 : rowKind == 3 ? l.rec.hours3 : l.rec.hours, 3);
        return true;
    }
    return false;
}

// Opens the field over cell (column) of the row drawn in rowRect.
bool OpenField(YTDRecInMemHndl line, SmallInt rowKind, SmallInt column, const Rect& rowRect) {
    Str255 text;
    if (!line || !EditableCell(line, rowKind, column, text)) {
        // With no line remembered, a Tab pressed afterwards finds no starting place and does
        // nothing.
        V17WIZARD_G_V17PPWIZ_EDITING = nullptr;
        return false;
    }
    PortOfWindow port;
    const auto& t = V17WIZARD_G_PPTABS;
    // EditableCell lets only columns 2 to 4 through, so the tab after the column always exists.
    // The box has the same sides as CellRect gives, which puts the field exactly over the drawn
    // text.
    Rect r{rowRect.top, t[std::size_t(column - 1)], rowRect.bottom, SmallInt(t[std::size_t(column)] - 20)};
    // TENew takes its font from the current port, so the font has to be set before the field is
    // made.
    UseThemeFont(kThemeSmallSystemFont, smRoman);
    TEHandle te = TENew(&r, &r);
    if (!te) return false;
    TESetAlignment(teFlushRight, te);
    TESetText(text.bytes().data(), long(text.size()), te);
    // The whole text is selected, so the first digit typed replaces the old value.
    TESetSelect(0, 32767, te);
    TEActivate(te);
    V17WIZARD_G_V17PROCESSPAYROLLTEEDIT = te;
    // Recorded only once the field exists. These four values are all that closing has to tell
    // which number the text belongs to.
    V17WIZARD_G_V17PPWIZ_EDITING = line;
    V17WIZARD_G_V17PPWIZ_COLEDITING = column;
    V17WIZARD_G_EDITINGOT = rowKind == 2;
    V17WIZARD_G_EDITINGDOT = rowKind == 3;
    Invalidate(r);
    return true;
}

// Opens the field on cell (column) of row number row of the view, scrolling
// it into the visible rows first.
bool OpenFieldOnRow(YTDRecInMemHndl line, SmallInt rowKind, SmallInt column, SmallInt row) {
    if (row < 0) return false;
    const SmallInt visible = V17WIZARD_VISIBLEROWS();
    SmallInt scroll = ScrollValue();
    // Scrolls just far enough. With 10 visible rows, scroll 0 and row 14, scroll becomes 14 - 10 +
    // 1 = 5 and the row is the last one shown, at visible row 9.
    if (row < scroll) scroll = row;
    else if (row >= scroll + visible) scroll = SmallInt(row - visible + 1);
    if (scroll != ScrollValue()) V17WIZARD_MANUALLYSHIFTPPSCROLL(scroll);
    // The scroll value is read again, because the control may have held the requested one to its
    // range.
    return OpenField(line, rowKind, column, RowRect(SmallInt(row - ScrollValue())));
}

// One line of text in the port's font and colour, left or right in the box.
void DrawCell(const Str255& text, const Rect& box, SmallInt just) {
    FontInfo info{};
    GetFontInfo(&info);
    const SmallInt h = just == teFlushRight ? SmallInt(box.right - StringWidth(text)) : box.left;
    // A text wider than its box starts at the left edge instead of running into the column before.
    MoveTo(std::max(h, box.left), SmallInt(box.top + info.ascent));
    DrawString(text);
}

// The field lies inside the visible rows.
bool FieldVisible() {
    // The field moves along with the rows and may lie above or below them; it must then be neither
    // drawn nor blinked, or it would paint over the rest of the window.
    TEHandle te = V17WIZARD_G_V17PROCESSPAYROLLTEEDIT;
    if (!te) return false;
    const Rect r = (**te).viewRect;
    return r.top >= View().top + kCheckViewFirstRow && r.bottom <= View().bottom;
}

void MoveField(SmallInt rows) {
    TEHandle te = V17WIZARD_G_V17PROCESSPAYROLLTEEDIT;
    if (!te || rows == 0) return;
    // Scrolling down by one row moves the field up by one row height. Both rectangles move
    // together; moving only one would shift the text inside the field.
    const SmallInt dv = SmallInt(-rows * kCheckViewRowHeight);
    OffsetRect(&(**te).viewRect, 0, dv);
    OffsetRect(&(**te).destRect, 0, dv);
}

void ScrollBy(SmallInt rows) {
    ControlHandle bar = V17WIZARD_G_PPWIZARDSTAGE1SCROLL;
    if (!bar) return;
    // The control holds its value to its range, so the real move is measured: from 8 with a
    // maximum of 10, a page of 20 moves 2 rows, and the field must follow by 2, not 20.
    const SmallInt before = GetControlValue(bar);
    SetControlValue(bar, SmallInt(before + rows));
    const SmallInt moved = SmallInt(GetControlValue(bar) - before);
    MoveField(moved);
    Invalidate(View());
}

// Called by the control again and again while the mouse is held on an arrow or page part, so those
// scroll continuously.
void ScrollAction(ControlHandle control, ControlPartCode part) { V17WIZARD_HANDLEV17PPPAGE1SCROLL(control, part); }

// The line a Tab moves to after line (wrapping to the first).
YTDRecInMemHndl NextLine(YTDRecInMemHndl line) {
    return line && (**line).next ? (**line).next : GLOBALVARIABLES_FIRSTYTD;
}

// The line's fields are packed, so they are compared and set by value.
LongInt Changed(LongInt old, LongInt value, bool& changed) {
    // The flag is only ever set, not cleared, so the caller must start it at false.
    if (old != value) changed = true;
    return value;
}

}  // namespace

void V17WIZARD_SETPPTABS() {
    // Left edges of the five columns in window coordinates. They follow from the view's rectangle,
    // which must be known first.
    const SmallInt left = View().left;
    V17WIZARD_G_PPTABS = {SmallInt(left + 20), SmallInt(left + 200), SmallInt(left + 300), SmallInt(left + 400),
                          SmallInt(left + 500)};
}

SmallInt V17WIZARD_COUNTLINES() {
    // An upper bound rather than the exact count. Rows() adds at most five headers and blanks (1
    // for income, 2 each for deductions and employer lines), so 8 covers them and leaves at least
    // 3 spare rows at the end.
    SmallInt rows = 8;
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h; h = (**h).next)
        rows = SmallInt(rows + 1 + ((**h).diff1On ? 1 : 0) + ((**h).diff2On ? 1 : 0));
    return rows;
}

SmallInt V17WIZARD_VISIBLEROWS() {
    const SmallInt height = SmallInt(View().bottom - View().top - kCheckViewFirstRow);
    // At least 1, even in a very low view. With 0, OpenFieldOnRow would scroll one row past its
    // target and place the field above the first row.
    return std::max<SmallInt>(SmallInt(height / kCheckViewRowHeight), 1);
}

void V17WIZARD_SETPPSCROLLRANGE() {
    ControlHandle bar = V17WIZARD_G_PPWIZARDSTAGE1SCROLL;
    if (!bar) return;
    const SmallInt visible = V17WIZARD_VISIBLEROWS();
    // Puts the view back to its top before the range changes. An open field is not moved along, so
    // the range is to be set while none is open.
    SetControlValue(bar, 0);
    SetControlMaximum(bar, std::max<SmallInt>(SmallInt(V17WIZARD_COUNTLINES() - visible), 0));
    SetControlViewSize(bar, visible);
}

void V17WIZARD_GETGROSSNET(LongInt& gross, LongInt& net, LongInt& deductions, LongInt& employer) {
    // The screen's own sums, held to a LongInt: a check past them is refused before it goes out.
    int64_t sums[4] = {};
    // The sums come back in the order gross, net, deductions, employer. The drawing takes them
    // from the same function but shows them without narrowing.
    updateer::WideGrossNet(sums[0], sums[1], sums[2], sums[3]);
    gross = money::HeldCents(sums[0]);
    net = money::HeldCents(sums[1]);
    deductions = money::HeldCents(sums[2]);
    employer = money::HeldCents(sums[3]);
}

void V17WIZARD_DRAWPPSTAGE1() {
    if (!gWindow) return;
    PortOfWindow port;
    // The order of drawing matters: frames, name and totals, then the rows, and the field last,
    // since drawing the rows erases the cells beneath it.
    for (const Rect& r : V17WIZARD_G_PPWIZARDSTAGE1DRAWRECTS) UPDATEER_RFRTFRAMERECT(r);
    if (GLOBALVARIABLES_FIRSTYTD) {
        Str255 name;
        if (GLOBALVARIABLES_MAINBLOCK) name = Str255(reinterpret_cast<const NewRecord*>(*GLOBALVARIABLES_MAINBLOCK)->name);
        Rect box = V17WIZARD_G_PPWIZARDSTAGE1DRAWRECTS[1];
        OffsetRect(&box, 10, 10);
        DrawThemeTextBox(name, kThemeSystemFont, kThemeStateActive, false, &box, teFlushLeft, nullptr);
        int64_t gross = 0, net = 0, deductions = 0, employer = 0;
        updateer::WideGrossNet(gross, net, deductions, employer);  // shown whole
        UseThemeFont(kThemeSystemFont, smRoman);
        for (int k : {2, 3}) {
            box = V17WIZARD_G_PPWIZARDSTAGE1DRAWRECTS[std::size_t(k)];
            // The box moves 20 pixels left so that right-aligned figures keep clear of the frame,
            // and 10 down.
            OffsetRect(&box, -20, 10);
            ForeColor(k == 2 ? kIncomeColour : blackColor);
            DrawCell(Fixed(k == 2 ? gross : net, 2), box, teFlushRight);
        }
        ForeColor(blackColor);
    }
    V17WIZARD_DRAWPPCONTENT();
    // A field scrolled out of the rows is skipped. The rest of its box is erased first, because
    // the cell's old text was just drawn beneath it.
    if (TEHandle te = V17WIZARD_G_V17PROCESSPAYROLLTEEDIT; te && FieldVisible()) {
        Rect r = (**te).viewRect;
        EraseRect(&r);
        TEUpdate(&r, te);
        InsetRect(&r, -1, -1);
        FrameRect(&r);
    }
}

void V17WIZARD_DRAWPPCONTENT() {
    if (!gWindow) return;
    PortOfWindow port;
    const SmallInt scroll = ScrollValue();
    const std::vector<Row> rows = Rows();
    TextFont(applFont);
    TextSize(10);
    for (std::size_t k = std::size_t(scroll); k < rows.size(); ++k) {
        const SmallInt visibleRow = SmallInt(k - std::size_t(scroll));
        // A row that would only partly fit is left out, so nothing is drawn below the view's
        // frame.
        if (RowRect(visibleRow).bottom > View().bottom) break;
        std::array<Rect, 5> boxes{};
        // Each cell is erased before its text is drawn; otherwise the text of the row shown there
        // before would remain beneath.
        for (SmallInt c = 1; c <= 5; ++c) {
            boxes[std::size_t(c - 1)] = CellRect(visibleRow, c);
            EraseRect(&boxes[std::size_t(c - 1)]);
        }
        const Row& row = rows[k];
        std::array<Str255, 5> texts{};
        // Set anew on each pass, because header and overtime rows leave another style behind.
        TextFace(normal);
        if (row.kind == Row::Blank) continue;
        if (row.kind == Row::Header) {
            TextFace(StyleParameter(bold | underline));
            // Indents show the structure: headers stand 10 pixels left of the lines, overtime rows
            // 20 pixels to their right.
            OffsetRect(&boxes[0], -10, 0);
            const char* const income[] = {"Income:", "Pay Rate:", "Hours:", "Amount:"};
            const char* const deduction[] = {"Deductions:", "Tips:", "Wages:", "Amount:"};
            const char* const employerPaid[] = {"Employer Paid:", "", "Wages:", "Amount:"};
            const char* const* titles = row.group == Group::Income       ? income
                                        : row.group == Group::Deductions ? deduction
                                                                         : employerPaid;
            for (std::size_t c = 0; c < 4; ++c) texts[c] = Str255(titles[c]);
        } else {
            const YTDRecinMem& l = **row.line;
            if (row.kind == Row::Overtime || row.kind == Row::DoubleOvertime) {
                const bool ot = row.kind == Row::Overtime;
                TextFace(italic);
                OffsetRect(&boxes[0], 20, 0);
                texts[0] = Str255(ot ? "Overtime" : "Double overtime");
                texts[1] = Fixed(ot ? l.diff1Rate : l.diff2Rate, 2);
                texts[2] = Fixed(ot ? l.rec.hours2 : l.rec.hours3, 3);
                texts[3] = Fixed(LineAmount(l, ot ? LineField::amount2 : LineField::amount3), 2);
            } else {
                texts[0] = Str255(l.title);
                if (l.rec.kind == ytdEmployer) {
                    texts[2] = Fixed(l.rec.rate, 2);
                } else if (l.rec.kind == ytdDeduction) {
                    // Deductions without tips leave the second cell empty, and EditableCell
                    // refuses a field there by the same test.
                    if (TipsShown(l)) texts[1] = Fixed(l.rec.hours, 2);
                    texts[2] = Fixed(l.rec.rate, 2);
                } else {
                    UTILITIES_DOLLARTOSTRINGTHREE(l.rec.rate, texts[1], 3);
                    texts[2] = Fixed(l.rec.hours, 3);
                }
                texts[3] = Fixed(LineAmount(l, LineField::amount), 2);  // what was earned, whole
            }
        }
        for (std::size_t c = 0; c < 5; ++c) {
            // Only amounts below the headers take their group's colour. The fifth text is never
            // filled, so column 5 stays empty in every row.
            const bool colour = c == 3 && row.kind != Row::Header;
            ForeColor(!colour ? blackColor
                      : row.group == Group::Income     ? kIncomeColour
                      : row.group == Group::Deductions ? kDeductionColour
                                                       : kEmployerColour);
            DrawCell(texts[c], boxes[c], c == 0 || c == 4 ? teFlushLeft : teFlushRight);
        }
        ForeColor(blackColor);
    }
    TextFace(normal);
}

bool V17WIZARD_HANDLEV17STEP1PPAREACLICK(const EventRecord&, Point point) {
    // Tested before the division, which cuts toward zero: a point 3 pixels above the first row
    // would otherwise count as row 0.
    if (point.v < View().top + kCheckViewFirstRow) return false;
    const SmallInt visibleRow = SmallInt((point.v - View().top - kCheckViewFirstRow) / kCheckViewRowHeight);
    const std::vector<Row> rows = Rows();
    const std::size_t k = std::size_t(visibleRow + ScrollValue());
    if (k >= rows.size()) return false;
    const Row& row = rows[k];
    SmallInt rowKind = 0;
    switch (row.kind) {
    case Row::Line: rowKind = 1; break;
    case Row::Overtime: rowKind = 2; break;
    case Row::DoubleOvertime: rowKind = 3; break;
    // Blank and header rows hold nothing to edit. An open field is left as it is, since nothing
    // has been committed yet.
    default: return false;
    }
    const bool opened = V17WIZARD_HANDLEV17STEP1PPSINGLELINECLICK(row.line, point, RowRect(visibleRow), rowKind);
    V17WIZARD_G_EDITINGOT = rowKind == 2;
    V17WIZARD_G_EDITINGDOT = rowKind == 3;
    return opened;
}

bool V17WIZARD_HANDLEV17STEP1PPSINGLELINECLICK(YTDRecInMemHndl line, Point point, const Rect& rowRect,
                                               SmallInt rowKind) {
    // Committing the open field may calculate the deductions and employer
    // lines anew: such a line is found again by its kind and item.
    const SmallInt kind = (**line).rec.kind, index = (**line).rec.item;
    const bool cost = IsCost(line);
    V17WIZARD_CLOSEV17PPEDIT(false, false);
    // Income lines keep their handle through a commit, so only cost lines are looked up again. If
    // no line comes back, OpenField opens nothing.
    if (cost) line = PROCESSPAYROLL_GETBACKYTDHNDL(kind, index);
    const auto& t = V17WIZARD_G_PPTABS;
    // The gap after a column belongs to that column, and a point exactly on a tab to the one
    // before it. With the view's left edge at 0, a click at 290 is past 200 but not past 300,
    // which gives column 2.
    const SmallInt column = point.h > t[4] ? 5 : point.h > t[3] ? 4 : point.h > t[2] ? 3 : point.h > t[1] ? 2 : 1;
    return OpenField(line, rowKind, column, rowRect);
}

void V17WIZARD_SELECTFIRSTV17LINE() {
    // The old field is only forgotten here, not disposed, so it must have been closed before this
    // call.
    V17WIZARD_G_V17PROCESSPAYROLLTEEDIT = nullptr;
    V17WIZARD_G_V17PPWIZ_EDITING = nullptr;
    if (!GLOBALVARIABLES_FIRSTYTD) return;
    // Column 3 is the hours of an income line and the wages of a cost line, so the field can open
    // on either.
    OpenFieldOnRow(GLOBALVARIABLES_FIRSTYTD, 1, 3, RowNumberOf(GLOBALVARIABLES_FIRSTYTD, 1));
}

namespace {

// A place the open field can stand on: a line, its row (1 the line, 2 its
// overtime, 3 its double overtime) and a column.
struct Stop {
    YTDRecInMemHndl line = nullptr;
    SmallInt kind = 1;
    SmallInt column = 0;
    // Compares line, row kind and column; PreviousStop relies on all three to recognise a place.
    bool operator==(const Stop&) const = default;
};

// The place Tab goes to from a place.
Stop NextStop(const Stop& from) {
    const YTDRecInMemHndl line = from.line;
    // Column 0 means no place found yet on this line. An income with both overtimes goes rate,
    // hours, overtime hours, double-overtime hours, then on to the next line; the overtime rates
    // are reached only by a click.
    Stop next{line, from.kind, 0};
    if (IsCost(line) && (from.column == 2 || from.column == 3)) {
        next.column = SmallInt(from.column + 1);
    } else if (!IsCost(line) && from.column == 2) {
        next.column = 3;
    } else if (!IsCost(line) && (**line).diff1On && from.kind == 1) {
        next.column = 3;
        next.kind = 2;
    } else if (!IsCost(line) && (**line).diff2On && from.kind != 3) {
        next.column = 3;
        next.kind = 3;
    }
    if (next.column == 0) {
        next.line = NextLine(line);
        next.kind = 1;
        // A cost line is entered at its amount, so Tab passes over its tips and wages unless one
        // of them was clicked. An income line starts at its rate, or directly at its hours when
        // the item test says so.
        next.column = IsCost(next.line) ? 4 : BITCHECKER_INCISPERSOMETHING((**next.line).itemTypeWord) ? 3 : 2;
    }
    return next;
}

// The place Shift-Tab goes to: the one whose next place is this one, found
// by going round the check from here.
Stop PreviousStop(const Stop& from) {
    LongInt lines = 0;
    for (YTDRecInMemHndl l = GLOBALVARIABLES_FIRSTYTD; l; l = (**l).next) ++lines;
    Stop at = from;
    // A line has at most four places on the Tab path, so the limit covers more than a full round
    // and the loop always ends. A place no Tab leads to, such as a clicked overtime rate, is never
    // met again, and the field stays where it was.
    for (LongInt step = 0; step < 8 * (lines + 1); ++step) {
        const Stop next = NextStop(at);
        if (next == from) return at;
        at = next;
    }
    return from;
}

}  // namespace

void V17WIZARD_FINDNEXTV17PPEDIT(const Rect&) { checkview::TabToField(false); }

void checkview::TabToField(bool backwards) {
    YTDRecInMemHndl line = V17WIZARD_G_V17PPWIZ_EDITING;
    // The line outlives its field, so this works after the commit that a Tab makes first.
    if (!line) return;
    const Stop here{line, SmallInt(V17WIZARD_G_EDITINGOT ? 2 : V17WIZARD_G_EDITINGDOT ? 3 : 1),
                    V17WIZARD_G_V17PPWIZ_COLEDITING};
    const Stop to = backwards ? PreviousStop(here) : NextStop(here);
    // Wrapped to the first line: the view goes back to its top.
    const bool wrapped = to.line != line || (to.kind <= here.kind && to.column <= here.column);
    // In a check with a single line the line never changes, so the wrap shows in the place: going
    // from column 3 back to column 2 on the same row kind counts as wrapped, going from 2 to 3
    // does not.
    if (!backwards && wrapped && to.line == GLOBALVARIABLES_FIRSTYTD) V17WIZARD_MANUALLYSHIFTPPSCROLL(0);
    // If the place has no row, the row number is -1 and no field opens.
    OpenFieldOnRow(to.line, to.kind, to.column, RowNumberOf(to.line, to.kind));
}

// Drops the typed text without storing it; V17WIZARD_CLOSEV17PPEDIT is the way to keep it. Line
// and column stay remembered. The rectangle is read before TEDispose frees the record that holds
// it.
void V17WIZARD_DISPOSEV17PPEDIT() {
    if (TEHandle te = V17WIZARD_G_V17PROCESSPAYROLLTEEDIT) {
        Rect r = (**te).viewRect;
        InsetRect(&r, -2, -2);
        Invalidate(r);
        TEDispose(te);
    }
    V17WIZARD_G_V17PROCESSPAYROLLTEEDIT = nullptr;
}

// Commits the field: takes its text, disposes it, then parses and stores the number. The field is
// gone before any message appears, so a refused text leaves the old value in place and no field
// open. Without an open field nothing happens, so calling it twice does no harm.
void V17WIZARD_CLOSEV17PPEDIT(bool, bool noRedraw) {
    TEHandle te = V17WIZARD_G_V17PROCESSPAYROLLTEEDIT;
    if (!te) return;
    Str255 text = processpayroll::FieldText(te);
    V17WIZARD_DISPOSEV17PPEDIT();
    YTDRecInMemHndl line = V17WIZARD_G_V17PPWIZ_EDITING;
    if (!line) return;
    // Column and row kind are copied at the start, so that the rest works from the place the text
    // was typed in.
    const SmallInt column = V17WIZARD_G_V17PPWIZ_COLEDITING;
    const bool ot = V17WIZARD_G_EDITINGOT, dot = V17WIZARD_G_EDITINGDOT;
    YTDRecinMem& l = **line;
    bool changed = false;
    auto redraw = [&] {
        if (!noRedraw) V17WIZARD_RESETV17PPWINDOW(false);
    };
    // A text that is not a number is named and nothing is taken from it.
    auto read = [&](int decimals, LongInt& value) {
        if (utilities::ReadFieldNumber(text, decimals, value)) return true;
        // A number written rightly that is too large is told so.
        double written = 0;
        if (utilities::ReadNumber(text, decimals, written)) {
            std::string most = std::to_string(std::numeric_limits<LongInt>::max());
            // The limit is shown in the field's own unit. For a 32-bit LongInt, 2147483647 becomes
            // 21474836.47 with two decimals and 2147483.647 with three.
            if (decimals > 0) most.insert(most.size() - std::size_t(decimals), ".");
            utilities::StopMessage(Str255("\"" + text.utf8() + "\" is too large for the check.  It holds at most " +
                                          (written < 0 ? "-" : "") + most + "."));
            return false;
        }
        utilities::StopMessage(Str255("\"" + text.utf8() +
                                      "\" is not a number the check can hold.  Please type a number such as 40.00: "
                                      "digits, one point, no more decimals than the field has."));
        return false;
    };
    if (IsCost(line)) {
        LongInt value = 0;
        if (!read(2, value)) return;
        if (column == 2 || column == 3) {
            // Tips and wages are kept as typed; nothing is recalculated.
            if (column == 2)
                l.rec.hours = Changed(l.rec.hours, value, changed);
            else
                l.rec.rate = Changed(l.rec.rate, value, changed);
        } else if (column == 4) {
            l.rec.amount = Changed(l.rec.amount, value, changed);
            // The typed amount is already stored when the recalculation starts. Employer lines and
            // deductions that need no recalculation only keep the new figure.
            if (changed && l.rec.kind == ytdDeduction && PROCESSPAYROLL_HAVETORECALC(line)) {
                // Kind and item are copied first, because the recalculation may replace the line.
                // It is then looked up again, so that the Tab following this commit starts from a
                // line that still exists.
                const SmallInt kind = l.rec.kind, index = l.rec.item;
                PROCESSPAYROLL_HANDLETHERECALC(line, true);
                V17WIZARD_G_V17PPWIZ_EDITING = PROCESSPAYROLL_GETBACKYTDHNDL(kind, index);
            }
        }
        if (changed) {
            V17WIZARD_G_V17CHANGEDQUEUE = true;
            redraw();
        }
        return;
    }
    if (column == 2) {
        LongInt value = 0;
        if (!read(ot || dot ? 2 : 3, value)) return;
        // A rate below zero would take pay back through the check.
        if (value < 0) {
            utilities::StopMessage(Str255(processpayroll::kNegativeRateText));
            return;
        }
        if (ot)
            l.diff1Rate = Changed(l.diff1Rate, value, changed);
        else if (dot)
            l.diff2Rate = Changed(l.diff2Rate, value, changed);
        else
            l.rec.rate = Changed(l.rec.rate, value, changed);
    } else if (column == 3) {
        if (!ot && !dot) {
            // Only the line's own hours take this path, not the overtime rows. The call may change
            // the text before it is read; if it leaves kDropHoursText, the entry ends and the old
            // hours stay.
            HOURSCALCULATORS_CHECKTHESPECIALHOURS(line, text);
            if (text == kDropHoursText) return;
        }
        LongInt hours = 0;
        if (!read(3, hours)) return;
        // Hours below zero would take pay back through the check.
        if (hours < 0) {
            utilities::StopMessage(Str255(processpayroll::kNegativeHoursText));
            return;
        }
        if (ot)
            l.rec.hours2 = Changed(l.rec.hours2, hours, changed);
        else if (dot)
            l.rec.hours3 = Changed(l.rec.hours3, hours, changed);
        else
            l.rec.hours = Changed(l.rec.hours, hours, changed);
    }
    // Tabbing through unchanged fields ends here, so it neither recalculates the check nor marks
    // the queue as changed.
    if (!changed) return;
    V17WIZARD_G_V17CHANGEDQUEUE = true;
    // The order counts: first the edited income's own amounts, then the calculation that builds on
    // them, then the redraw. The first step finds its line through V17WIZARD_G_V17PPWIZ_EDITING,
    // which must still be set.
    V17WIZARD_V17PPRECALCULATEINCOME();
    PROCESSPAYROLLUNIT_PAYROLLCALCULATIONS2(true, false);
    redraw();
    // An income past what a check holds: the check is refused as it is entered.
    if (!setprintunit::IncomesFitACheck()) setprintunit::CheckFitsPayHistory(GLOBALVARIABLES_G_CURRENTFILENAME);
}

namespace {

// Recalculates the income lines from the first up to (not including) the
// first deduction or employer line, all of them or only the one given.
void RecalculateIncomes(bool all, YTDRecInMemHndl only) {
    // Relies on the incomes standing first in the list: the loop ends at the first cost line, and
    // an income after it would not be reached.
    for (YTDRecInMemHndl h = GLOBALVARIABLES_FIRSTYTD; h && !IsCost(h); h = (**h).next) {
        if (!all && h != only) continue;
        // The amounts and differential amounts whole, as the calculation works them out.
        processpayroll::RecomputeIncomeLine(h, 1000, true);
    }
    // These two run once after the loop, even when no line was recalculated.
    PROCESSPAYROLLUNIT_KILLYEARTODATECHNDLS();
    PROCESSPAYROLLUNIT_CALCULATEMINIMUMS();
}

}  // namespace

void V17WIZARD_V17PPRECALCULATEALLINCOME() { RecalculateIncomes(true, nullptr); }

void V17WIZARD_V17PPRECALCULATEINCOME() { RecalculateIncomes(false, V17WIZARD_G_V17PPWIZ_EDITING); }

void V17WIZARD_RESETV17PPWINDOW(bool disableButtons) {
    if (!gWindow) return;
    // Only marks the areas as needing a redraw; the drawing itself comes with the window's next
    // update.
    for (const Rect& r : V17WIZARD_G_PPWIZARDSTAGE1DRAWRECTS) Invalidate(r);
    // The two buttons are switched off here, and nothing in the check view switches them on again.
    if (disableButtons)
        for (DialogItemIndex item : {kDontPayItem, kSaveItem}) {
            ControlHandle control = nullptr;
            if (GetDialogItemAsControl(gWindow, item, &control) == noErr && control) DeactivateControl(control);
        }
}

// Unlike ScrollBy this leaves an open field where it is. The callers here use it between closing
// one field and opening the next.
void V17WIZARD_MANUALLYSHIFTPPSCROLL(SmallInt value) {
    if (V17WIZARD_G_PPWIZARDSTAGE1SCROLL) SetControlValue(V17WIZARD_G_PPWIZARDSTAGE1SCROLL, value);
    Invalidate(View());
}

void V17WIZARD_HANDLEV17PPPAGE1SCROLL(ControlHandle control, ControlPartCode part) {
    if (!control) return;
    SmallInt rows = 0;
    switch (part) {
    case kControlUpButtonPart: rows = -1; break;
    case kControlDownButtonPart: rows = 1; break;
    case kControlPageUpPart: rows = -kPageRows; break;
    case kControlPageDownPart: rows = kPageRows; break;
    // Other parts, the indicator among them, are left alone; checkview::HandleEvent deals with a
    // dragged indicator itself.
    default: return;
    }
    const SmallInt value = GetControlValue(control);
    // Already at the end in that direction: returning here saves a redraw on every repeat while
    // the mouse is held.
    if ((rows < 0 && value <= GetControlMinimum(control)) || (rows > 0 && value >= GetControlMaximum(control))) return;
    ScrollBy(rows);
}

void V17WIZARD_CHECKV17PPTEEDITVISIBILITY() {
    TEHandle te = V17WIZARD_G_V17PROCESSPAYROLLTEEDIT;
    ControlHandle bar = V17WIZARD_G_PPWIZARDSTAGE1SCROLL;
    if (!te || !bar) return;
    while ((**te).viewRect.bottom > View().bottom && GetControlValue(bar) < GetControlMaximum(bar)) ScrollBy(1);
    // Each step moves the field by one row height, so the loop comes nearer its goal; the test
    // against the bar's minimum ends it when the field cannot be brought in.
    while ((**te).viewRect.top < View().top + kCheckViewFirstRow && GetControlValue(bar) > GetControlMinimum(bar))
        ScrollBy(-1);
}

void checkview::IdleField() {
    // Also covers the case of no field at all.
    if (!FieldVisible()) return;
    PortOfWindow port;
    TEIdle(V17WIZARD_G_V17PROCESSPAYROLLTEEDIT);
}

namespace checkview {

namespace {

void DrawView(DialogPtr, DialogItemIndex) { V17WIZARD_DRAWPPSTAGE1(); }

bool TypedIntoField(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Comma, minus and point are neighbours in the character set, so one range covers the three.
    // The comparison is unsigned, so that characters above 127 do not turn negative.
    return u == kBackspaceCharCode || (u >= kLeftArrowCharCode && u <= kDownArrowCharCode) || (u >= ',' && u <= '.') ||
           (u >= '0' && u <= '9');
}

}  // namespace

void Open(DialogPtr window, DialogItemIndex viewItem, DialogItemIndex nameItem, DialogItemIndex grossItem,
          DialogItemIndex netItem, DialogItemIndex scrollItem) {
    gWindow = window;
    V17WIZARD_G_V17PROCESSPAYROLLTEEDIT = nullptr;
    V17WIZARD_G_V17PPWIZ_EDITING = nullptr;
    V17WIZARD_G_V17PPWIZ_COLEDITING = 0;
    V17WIZARD_G_EDITINGOT = V17WIZARD_G_EDITINGDOT = false;
    const DialogItemIndex items[4] = {viewItem, nameItem, grossItem, netItem};
    // The rectangles are kept in the order view, name, gross, net, which the drawing relies on.
    // The last three items only mark places and are hidden.
    for (std::size_t k = 0; k < 4; ++k) {
        DialogItemType type = 0;
        Handle h = nullptr;
        GetDialogItem(window, items[k], &type, &h, &V17WIZARD_G_PPWIZARDSTAGE1DRAWRECTS[k]);
        if (k > 0) HideDialogItem(window, items[k]);
    }
    // The view item draws the whole view.
    SetDialogItem(window, viewItem, userItem | itemDisable, UserItemHandle(NewUserItemUPP(&DrawView)),
                  &V17WIZARD_G_PPWIZARDSTAGE1DRAWRECTS[0]);
    // Must follow the loop above, as the tabs are measured from the view's rectangle.
    V17WIZARD_SETPPTABS();
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect bar{};
    GetDialogItem(window, scrollItem, &type, &h, &bar);
    HideDialogItem(window, scrollItem);
    // Starts with the empty range 0 to 0, so nothing scrolls until V17WIZARD_SETPPSCROLLRANGE has
    // been called for a loaded check.
    V17WIZARD_G_PPWIZARDSTAGE1SCROLL = NewControl(GetDialogWindow(window), &bar, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    if (V17WIZARD_G_PPWIZARDSTAGE1SCROLL) SetControlAction(V17WIZARD_G_PPWIZARDSTAGE1SCROLL, NewControlActionUPP(&ScrollAction));
}

void Close() {
    // Text not yet committed is lost here. This goes first because marking the field's area for
    // redraw still needs gWindow, which is cleared last.
    V17WIZARD_DISPOSEV17PPEDIT();
    if (V17WIZARD_G_PPWIZARDSTAGE1SCROLL) DisposeControl(V17WIZARD_G_PPWIZARDSTAGE1SCROLL);
    V17WIZARD_G_PPWIZARDSTAGE1SCROLL = nullptr;
    V17WIZARD_G_V17PPWIZ_EDITING = nullptr;
    gWindow = nullptr;
}

bool EditCommand(EventRecord& event) {
    TEHandle te = V17WIZARD_G_V17PROCESSPAYROLLTEEDIT;
    if (!gWindow || !te || (event.what != keyDown && event.what != autoKey)) return false;
    // Plain typing is left to HandleEvent; only command keys and the Clear key are edit commands.
    if (!(event.modifiers & cmdKey) && !IsClearKey(event)) return false;
    // Brings a field that was scrolled away back into view, so the user sees what the command
    // changes.
    if (!FieldVisible()) V17WIZARD_CHECKV17PPTEEDITVISIBILITY();
    // A paste is typed character by character: the field takes only what
    // typing puts in it (digits, comma, minus, point).
    const bool taken = utilities::OwnFieldEditCommand(gWindow, te, event, nullptr, [te](uint8_t ch) {
        // Backspace and arrow codes are typing keys but must not act when they come from pasted
        // text, where they would delete or move. Pasting 1a2 enters 12.
        if (ch == kBackspaceCharCode || (ch >= kLeftArrowCharCode && ch <= kDownArrowCharCode) ||
            !TypedIntoField(char(ch)))
            return;
        PortOfWindow port;
        TEKey(SmallInt(ch), te);
    });
    if (taken) Invalidate((**te).viewRect);
    return taken;
}

bool EditMenuItem(SmallInt item) {
    char key = 0;
    switch (item) {
    case kEditUndoItem: key = 'z'; break;
    case kEditCutItem: key = 'x'; break;
    case kEditCopyItem: key = 'c'; break;
    case kEditPasteItem: key = 'v'; break;
    case kEditSelectAllItem: key = 'a'; break;
    default: break;
    }
    // Clear has no letter key, so an empty key is refused only for the other items.
    if (key == 0 && item != kEditClearItem) return false;
    // The menu item is turned into the matching key event, so menu and keyboard share one path
    // through EditCommand.
    EventRecord event = utilities::KeyEvent(uint8_t(key));
    if (item == kEditClearItem) {
        // The low byte holds the character and the next byte the key code. The key code is what
        // tells Clear from the Escape key, which sends the same character.
        event.message = kEscapeCharCode | (LongInt(kVK_ANSI_KeypadClear) << 8);
    } else {
        event.modifiers = EventModifiers(event.modifiers | cmdKey);
    }
    return EditCommand(event);
}

bool HandleEvent(EventRecord& event) {
    if (!gWindow) return false;
    if ((event.what == keyDown || event.what == autoKey) && !(event.modifiers & cmdKey)) {
        TEHandle te = V17WIZARD_G_V17PROCESSPAYROLLTEEDIT;
        // Plain keys count as handled even when no field is open, so they go no further.
        if (!te) return true;
        const char c = char(event.message & charCodeMask);
        const auto u = static_cast<unsigned char>(c);
        if (u == kReturnCharCode || u == kEnterCharCode) {
            // Return and Enter commit the value and leave no field open; a click opens the next
            // one.
            V17WIZARD_CLOSEV17PPEDIT(false, false);
        } else if (u == kTabCharCode) {
            // Tab goes on to the next field, Shift-Tab back to the one before.
            V17WIZARD_CLOSEV17PPEDIT(true, false);
            // Runs after the commit above, because a recalculation may have replaced the line, and
            // the commit leaves the current one remembered.
            checkview::TabToField(platform::TabGoesBack(event));
        } else if (TypedIntoField(c)) {
            V17WIZARD_CHECKV17PPTEEDITVISIBILITY();
            PortOfWindow port;
            TEKey(SmallInt(u), te);
            Invalidate((**te).viewRect);
        }
        return true;
    }
    if (event.what != mouseDown) return false;
    WindowPtr hit = nullptr;
    if (FindWindow(event.where, &hit) != inContent || hit != GetDialogWindow(gWindow)) return false;
    PortOfWindow port;
    Point local = event.where;
    GlobalToLocal(&local);
    ControlHandle bar = V17WIZARD_G_PPWIZARDSTAGE1SCROLL;
    ControlHandle control = nullptr;
    if (bar && FindControl(local, GetDialogWindow(gWindow), &control) != 0 && control == bar) {
        const SmallInt before = GetControlValue(bar);
        const ControlPartCode part = TrackControl(bar, local, kControlUseOwnActionProc);
        // Arrow and page parts have already moved the field through ScrollAction. A dragged
        // indicator has not, so the field follows here by the difference in value.
        if (part == kControlIndicatorPart) {
            MoveField(SmallInt(GetControlValue(bar) - before));
            Invalidate(View());
        }
        return true;
    }
    // Tested before the view, in which the field lies; otherwise a click meant to place the caret
    // would commit the field and open it again.
    if (TEHandle te = V17WIZARD_G_V17PROCESSPAYROLLTEEDIT; te && PtInRect(local, &(**te).viewRect)) {
        TEClick(local, (event.modifiers & shiftKey) != 0, te);
        return true;
    }
    if (PtInRect(local, &View())) {
        // The result is not used: a click in the view counts as handled even when it opens no
        // field.
        V17WIZARD_HANDLEV17STEP1PPAREACLICK(event, local);
        return true;
    }
    return false;
}

}  // namespace checkview

/*
 * Draws list boxes whose rows carry leading marker characters that choose their look, and runs a
 * payroll list with three check boxes on each row. A kind picks a list definition; the List
 * Manager calls it, and every definition leads through ListDefinition to DrawCell or HiliteCell,
 * differing only by Family. The payroll boxes are real controls held in a global chain beside the
 * list, while their state lives in the list's cells as "X" or "O". INITPPLIST must run before rows
 * are added, and after each scroll the boxes have to be moved and then shown or hidden to match
 * the rows.
 */
#include "ui/CustomLists.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "platform/Appearance.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

// The four variables describe a single payroll list, so two such lists cannot be in use at once.
// The vertical offset is the top of the next row's boxes, the "starts at" value is where it
// returns to, and the horizontal offset is the right edge of the rightmost box.
PPListRowHndl CUSTOMLISTS_G_FIRSTPPLISTHNDL = nullptr;
SmallInt CUSTOMLISTS_G_PPLISTVOFFSET = 0;
SmallInt CUSTOMLISTS_G_PPLISTVOFFSETSTARTSAT = 0;
SmallInt CUSTOMLISTS_G_PPLISTHOFFSET = 0;

namespace {

// ---- Small platform steps -----------------------------------------------------

// The check mark ("√" in MacRoman).
constexpr char kCheckMark = char(0xC3);
constexpr uint8_t kTab = 9;
constexpr uint8_t kLoanIncomeMarker = 1;
constexpr const char* kNewEmployeeSettings = "New Employee Settings";

// Rows of the process-payroll list and its boxes.
constexpr SmallInt kPPRowHeight = 18;
constexpr SmallInt kPPBoxSize = 16;
constexpr SmallInt kPPSlotSpacing = 38;
// Three boxes 16 wide, set 38 apart, span 2 * 38 + 16 = 92 pixels, which fits in this room.
constexpr SmallInt kPPBoxesWidth = 94;  // the room of a row's three boxes at its right
constexpr SmallInt kPPFirstStateColumn = 2;
// What a tab in a row's text shows as.
constexpr const char* kTabGap = "   ";

// The window's erase background: the active dialog background when it is the
// front window, else the inactive one.
void SetEraseBackground(WindowPtr window) {
    if (window == nullptr) return;
    // The final false asks for no update event; one would have the cells drawn again, and each
    // drawing would cause the next.
    SetThemeWindowBackground(window,
                             window == FrontNonFloatingWindow() ? kThemeBrushDialogBackgroundActive
                                                                : kThemeBrushDialogBackgroundInactive,
                             false);
}

// GetPixel: whether the pixel at the local point of the current port is set
// (anything but the white background).
bool PixelIsSet(SmallInt h, SmallInt v) {
    // One component below 0xF000 is enough, so a pale tint counts as set: red 0xB000 with full
    // green and blue does, pure white does not.
    const RGBColor c = platform::PortPixel(GetQDGlobalsThePort(), h, v);
    return c.red < 0xF000 || c.green < 0xF000 || c.blue < 0xF000;
}

// One line of text in a box, as a theme text box without wrapping: the
// baseline at the box's top plus the font's ascent, flush left or right,
// clipped to the box. The port's font, face and colour are used as they are.
void DrawTextInBox(std::string_view text, const Rect& box, bool flushRight) {
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle boxRgn = NewRgn();
    RectRgn(boxRgn, &box);
    RgnHandle clip = NewRgn();
    // The box is intersected with the port's clip and does not replace it, so that text of a
    // half-scrolled row stays inside the clip DrawCell has set.
    SectRgn(saved, boxRgn, clip);
    SetClip(clip);
    FontInfo fi;
    GetFontInfo(&fi);
    const SmallInt width = platform::MacRomanWidth(text);
    // Flush right in a box ending at 200, text 45 wide starts at 155. Text wider than the box
    // starts left of it and loses its beginning to the clip.
    MoveTo(flushRight ? SmallInt(box.right - width) : box.left, SmallInt(box.top + fi.ascent));
    platform::DrawMacRoman(text);
    SetClip(saved);
    DisposeRgn(clip);
    DisposeRgn(boxRgn);
    DisposeRgn(saved);
}

// ---- Cell drawing ------------------------------------------------------------

enum class Family { Check, AntiCheck, NoSel, CheckWithSel, Basic, Employees, ProcessPayroll, Disabled, Preferences, Loan };

// CheckWithSel is left out on purpose: it has a box to tick but shows a selection as well.
bool IsCheckFamily(Family f) { return f == Family::Check || f == Family::AntiCheck || f == Family::NoSel; }

std::string CellText(ListHandle list, Cell cell) {
    std::string s = platform::ListCellText(list, cell);
    // Cut to what a Str255 holds, because later steps turn the text into one.
    if (s.size() > 255) s.resize(255);
    return s;
}

bool IsMarker(uint8_t c) { return c == kRowMarkerStyle2 || c == kRowMarkerOn || c == kRowMarkerOff; }

// Removes up to two leading characters that are each a row marker.
void StripCheckMarkers(std::string& s) {
    for (int i = 0; i < 2 && !s.empty() && IsMarker(uint8_t(s[0])); ++i) s.erase(0, 1);
}
// Removes one leading character 3 or carriage return.
void StripStyleMarker(std::string& s) {
    if (!s.empty() && (uint8_t(s[0]) == kRowMarkerStyle2 || uint8_t(s[0]) == kRowMarkerOn)) s.erase(0, 1);
}

// The two false arguments make the match ignore case and diacritical marks.
bool IsNewEmployeeSettings(const std::string& s) {
    return EqualString(Str255::fromBytes(s), Str255(kNewEmployeeSettings), false, false);
}

SmallInt TextWidthOf(std::string_view s) { return platform::MacRomanWidth(s); }

// The loan rows: four columns from the row's pieces 2 to 5.
void DrawLoanRow(const std::string& text, const Rect& r) {
    const Str255 row = Str255::fromBytes(text);
    const Str255 marker = CUSTOMLISTS_GETSTRPIECE(row, 1);
    // Five edges bound four columns, and the third takes the slack. In a cell from 0 to 500 the
    // edges are 0, 90, 180, 380 and 500; with the inset of 5, piece 3 is drawn between 95 and 175.
    const SmallInt edges[5] = {r.left, SmallInt(r.left + 90), SmallInt(r.left + 180), SmallInt(r.right - 120),
                               r.right};
    // Piece 1 is never drawn: its first character only chooses green or red for piece 3.
    for (SmallInt piece = 2; piece <= 5; ++piece) {
        const Rect box{r.top, SmallInt(edges[piece - 2] + 5), r.bottom, SmallInt(edges[piece - 1] - 5)};
        if (piece == 3)
            ForeColor(!marker.empty() && marker[1] == kLoanIncomeMarker ? greenColor : redColor);
        else
            ForeColor(blackColor);
        // Piece 4, in the wide column, is flush left; the others are flush right.
        DrawTextInBox(CUSTOMLISTS_GETSTRPIECE(row, piece).bytes(), box, piece != 4);
    }
    ForeColor(blackColor);
}

void Highlight(const Rect& r) {
    // This mode exchanges the background and highlight colours and leaves other pixels alone, so
    // it has to come after the cell is erased to white and its text drawn.
    PenMode(hilite);  // the system's highlight colour behind the text
    PaintRect(&r);
    PenMode(patCopy);
}

// DOHILITE: draws one cell of a list of the family, highlighted when selected
// and the family shows a selection.
void DrawCell(Family family, bool selected, const Rect& cellRect, Cell cell, ListHandle list) {
    GrafPtr port = GetListPort(list);
    if (port == nullptr) return;
    SetPort(port);
    // From here to step 7 there is no return. One added in between would have to restore the
    // port's settings and dispose of the saved region itself.
    PenState pen;
    GetPenState(&pen);
    const SmallInt savedFont = port->txFont, savedSize = port->txSize;
    RGBColor savedFore;
    GetForeColor(&savedFore);
    const Style savedFace = port->txFace;
    const SmallInt savedTextMode = port->txMode;
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);

    // 1. Clip to the cell (within the view), erase it on white, small system font.
    Rect view;
    GetListViewBounds(list, &view);
    Rect within;
    // A row scrolled partly out has a rectangle reaching beyond the view; without this it would
    // draw over its neighbours in the window.
    SectRect(&cellRect, &view, &within);
    RgnHandle clip = NewRgn();
    RectRgn(clip, &within);
    SectRgn(savedClip, clip, clip);
    SetClip(clip);
    // SetClip copies the region, so this one can go at once.
    DisposeRgn(clip);
    SetThemeBackground(kThemeBrushWhite, 32, true);
    EraseRect(&cellRect);
    // Set before any measuring, since the widths compared in step 4 depend on the port's font.
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);

    // 2. The cell's text.
    std::string text = CellText(list, cell);
    // Kept apart from the text because the marker is stripped below, while the disabled rows are
    // still tested for it afterwards.
    const uint8_t first = text.empty() ? 0 : uint8_t(text[0]);

    // 3. The family's marker rules.
    Style face = normal;       // plain face
    Style condensedFace = condense;
    SmallInt indent = 5;
    bool highlights = true;
    bool separator = false;
    bool drawText = true;
    Rect measure = cellRect;   // the rectangle the text is fitted to
    ForeColor(blackColor);
    switch (family) {
        case Family::Check:
        case Family::AntiCheck:
        case Family::NoSel:
            // These families show their state by the check mark alone. The indent of 15 leaves
            // room for the mark, drawn 4 pixels in from the left.
            highlights = false;
            indent = 15;
            if (text.empty()) {
                drawText = false;
                break;
            }
            // Check marks the rows that start with the "on" marker, AntiCheck marks all other rows
            // with text, and NoSel marks none.
            if ((family == Family::Check && first == kRowMarkerOn) ||
                (family == Family::AntiCheck && first != kRowMarkerOn)) {
                MoveTo(SmallInt(cellRect.left + 4), SmallInt(cellRect.bottom - 2));
                DrawChar(uint8_t(kCheckMark));
            }
            StripCheckMarkers(text);
            break;
        case Family::CheckWithSel: {
            indent = 15;
            // In a cell 18 pixels tall the box runs from 4 to 16 down and from 4 to 12 across.
            Rect box{SmallInt(cellRect.top + 4), SmallInt(cellRect.left + 4), SmallInt(cellRect.bottom - 2),
                     SmallInt(cellRect.left + 12)};
            if (first == kRowMarkerOn) {
                Pattern gray;
                PenPat(GetQDGlobalsGray(&gray));
                FrameRect(&box);
                // Takes the gray pattern off the pen again, or later lines would be drawn with it.
                PenNormal();
                TextFace(bold);
                MoveTo(SmallInt(cellRect.left + 4), SmallInt(cellRect.bottom - 2));
                DrawChar(uint8_t(kCheckMark));
                TextFace(normal);
            } else {
                FrameRect(&box);
            }
            StripCheckMarkers(text);
            break;
        }
        case Family::Basic:
            break;
        case Family::Employees:
            if (first == kRowMarkerStyle2) {
                face = italic;
                condensedFace = italic | condense;
            } else if (first == kRowMarkerOn) {
                face = bold;
                condensedFace = bold | condense;
                ForeColor(redColor);
            } else if (IsNewEmployeeSettings(text)) {
                // Reached only when neither marker is present, so the text is compared as it
                // stands, before stripping.
                face = bold;
                condensedFace = bold | condense;
                ForeColor(greenColor);
            } else {
                ForeColor(blueColor);
            }
            StripStyleMarker(text);
            break;
        case Family::ProcessPayroll:
            if (first == kRowMarkerOn) {
                ForeColor(greenColor);
                // Only the condensed face is changed for this family. A row that fits is drawn
                // plain in its colour; bold or italic comes in when step 4 has to condense it.
                condensedFace = bold | condense;
            } else if (first == kRowMarkerStyle2) {
                ForeColor(redColor);
                condensedFace = italic | condense;
            } else {
                ForeColor(blueColor);
                if (IsNewEmployeeSettings(text)) condensedFace = bold | condense;
            }
            StripStyleMarker(text);
            // Narrows only the width the text is fitted to, so that it does not run under the
            // boxes: a cell 300 wide leaves 206.
            measure.right = SmallInt(measure.right - kPPBoxesWidth);
            break;
        case Family::Disabled:
        case Family::Preferences:
            if (!CARBONSUPPORT_G_IMRUNNINGUNDEROSX) indent = 4;
            StripStyleMarker(text);
            // Tested after stripping, so a lone hyphen becomes a dividing line with or without a
            // marker before it.
            if (text == "-") {
                separator = true;
                highlights = false;
            }
            if (first == kRowMarkerOn) {
                TextMode(grayishTextOr);
                highlights = false;
            }
            break;
        case Family::Loan:
            break;
    }
    TextFace(face);

    if (family == Family::Loan) {
        DrawLoanRow(text, cellRect);
    } else if (separator) {
        PenMode(grayishTextOr);
        // The middle of the row: top 20 and bottom 36 give 36 - 8 - 1 = 27.
        const SmallInt y = SmallInt(cellRect.bottom - (cellRect.bottom - cellRect.top) / 2 - 1);
        MoveTo(cellRect.left, y);
        LineTo(cellRect.right, y);
        PenMode(patCopy);
    } else if (drawText) {
        // 4. A tab between the pieces of a row shows as a gap; condensed
        // when too wide, then shortened.
        std::string spaced;
        for (char c : text) spaced += c == '\t' ? std::string(kTabGap) : std::string(1, c);
        Str255 shown = Str255::fromBytes(spaced);
        // In a cell 200 wide, text over 180 is condensed. If it is still over 180 it goes to the
        // shrink routine, whose own limit is 190, so a condensed width between the two is left
        // whole.
        if (TextWidthOf(shown.bytes()) > (measure.right - measure.left) - 20) {
            TextFace(condensedFace);
            if (TextWidthOf(shown.bytes()) > (measure.right - measure.left) - 20)
                CUSTOMLISTS_CUSTOMLISTSHRINKSTRING(shown, measure);
        }
        // 5. The text.
        if (CARBONSUPPORT_G_IMRUNNINGUNDEROSX) {
            Rect box = cellRect;
            box.left = SmallInt(box.left + indent);
            // The payroll rows have a fixed height, not one taken from the font, so the text is
            // lowered by two pixels.
            if (family == Family::ProcessPayroll) box.top = SmallInt(box.top + 2);
            DrawTextInBox(shown.bytes(), box, false);
        } else {
            MoveTo(SmallInt(cellRect.left + indent), SmallInt(cellRect.bottom - 2));
            DrawString(shown);
        }
    }

    // 6. The selection.
    if (highlights && selected) Highlight(cellRect);

    // 7. The port's text style and pen back: the window's own fields and
    // texts are not drawn in the list's font.
    TextFont(savedFont);
    TextSize(savedSize);
    TextFace(savedFace);
    RGBForeColor(&savedFore);
    TextMode(savedTextMode);
    SetPenState(&pen);
    SetClip(savedClip);
    DisposeRgn(savedClip);

    // Comes last because erasing the cell wiped the boxes in it, and after the clip is restored
    // because the routine sets its own. Cells count from 0, the chain's rows from 1.
    if (family == Family::ProcessPayroll) CUSTOMLISTS_V17DRAWPPCONTROLS(SmallInt(cell.v + 1), list);
}

// The highlight message of the families that show a selection.
void HiliteCell(Family family, bool selected, const Rect& cellRect, Cell cell, ListHandle list) {
    if (IsCheckFamily(family)) return;
    GrafPtr port = GetListPort(list);
    if (port == nullptr) return;
    SetPort(port);
    // Deselecting a disabled row brings another highlight message for the same cell, this time
    // with selected false, so it ends here without a further call.
    if (family == Family::Disabled || family == Family::Preferences) {
        const std::string text = CellText(list, cell);
        if (!text.empty() && uint8_t(text[0]) == kRowMarkerOn) {
            // A disabled row never stays selected; a preference row may stay
            // selected without showing it.
            if (family == Family::Disabled && selected) LSetSelect(false, cell, list);
            return;
        }
    }
    // Nothing records whether a cell shows its highlight, so the screen is asked. The highlight
    // fills the whole cell, and a point two pixels in from the corner lies left of where any text
    // begins.
    const bool set = PixelIsSet(SmallInt(cellRect.left + 2), SmallInt(cellRect.top + 2));
    if (selected != set) {
        DrawCell(family, selected, cellRect, cell, list);  // draws or removes the highlight
        return;
    }
    if (!selected) {
        // Not selected and showing no highlight: drawn afresh, so that the row
        // never shows a highlight it does not have.
        DrawCell(family, false, cellRect, cell, list);
        return;
    }
    // Reached when the row is selected and already shows it: the text stays and only the boxes are
    // refreshed.
    if (family == Family::ProcessPayroll) CUSTOMLISTS_V17DRAWPPCONTROLS(SmallInt(cell.v + 1), list);
}

// What every list definition does with a message.
void ListDefinition(Family family, SmallInt message, bool selected, Rect* cellRect, Cell cell, ListHandle list) {
    if (message != lDrawMsg && message != lHiliteMsg) return;  // initialise and close do nothing
    if (list == nullptr || cellRect == nullptr) return;
    // The port and the theme state are taken before drawing and put back at the end, so the List
    // Manager's caller notices no change in either.
    GrafPtr savedPort = GetQDGlobalsThePort();
    ThemeDrawingState state = nullptr;
    GetThemeDrawingState(&state);
    if (message == lDrawMsg)
        DrawCell(family, selected, *cellRect, cell, list);
    else
        HiliteCell(family, selected, *cellRect, cell, list);
    WindowPtr window = list->window != nullptr ? list->window : GetWindowFromPort(GetListPort(list));
    SetEraseBackground(window);
    // The true argument also disposes of the saved state, so it must not be used again.
    if (state != nullptr) SetThemeDrawingState(state, true);
    SetPort(savedPort);
}

// The list definition, scroll bar and cell height of each kind.
struct KindSpec {
    ListDefUPP definition;
    bool verticalScroll;
    SmallInt cellHeight;  // 0: from the font
};

// An unknown kind gives false and leaves spec alone; the list creator then stops before touching
// the dialog.
bool SpecOfKind(SmallInt kind, KindSpec& spec) {
    switch (kind) {
        case kCheckListKind: spec = {CUSTOMLISTS_CHECKLIST, true, 0}; return true;
        case kEmployeesListKind: spec = {CUSTOMLISTS_EMPLOYEESLIST, true, 0}; return true;
        case kBasicListKind: spec = {CUSTOMLISTS_BASICLIST, true, 0}; return true;
        case kDisabledListKind: spec = {CUSTOMLISTS_DISABLEDLIST, true, 0}; return true;
        case kDisabledListNoScrollKind: spec = {CUSTOMLISTS_DISABLEDLIST, false, 0}; return true;
        case kAntiCheckListKind: spec = {CUSTOMLISTS_ANTICHECKLIST, true, 0}; return true;
        case kNoSelListKind: spec = {CUSTOMLISTS_NOSELLIST, true, 0}; return true;
        case kCheckListWithSelKind: spec = {CUSTOMLISTS_CHECKLISTWITHSEL, false, 0}; return true;
        case kPreferencesListKind: spec = {CUSTOMLISTS_PREFERENCESLIST, false, 0}; return true;
        case kLoanManagerListKind: spec = {CUSTOMLISTS_LOANMANAGERLIST, true, 0}; return true;
        // The only kind with a fixed cell height: its boxes are placed 18 pixels apart, and rows
        // sized by the font would drift away from them.
        case kProcessPayrollListKind: spec = {CUSTOMLISTS_V17PROCESSPAYROLLLIST, true, kPPRowHeight}; return true;
        default: return false;
    }
}

// ---- The process-payroll list ---------------------------------------------------

bool ControlInView(ControlRef control, const Rect& view) {
    Rect r;
    GetControlBounds(control, &r);
    // Both comparisons are strict, so a box that is cut by an edge, or only touches it, counts as
    // out and is hidden whole. In a view from 50 to 230, a box from 51 to 67 is in; moved up one
    // row, to 33 to 49, it is out.
    return r.top > view.top && r.bottom < view.bottom;
}

// Without a list the rectangle is empty, so ClipToView then lets nothing be drawn.
Rect ViewOf(ListHandle list) {
    Rect view{};
    if (list != nullptr) GetListViewBounds(list, &view);
    return view;
}

// Clips the list's port to its view until the object goes.
class ClipToView {
public:
    explicit ClipToView(ListHandle list) : savedPort_(GetQDGlobalsThePort()), saved_(NewRgn()) {
        if (GrafPtr port = list ? GetListPort(list) : nullptr) SetPort(port);
        GetClip(saved_);
        const Rect view = ViewOf(list);
        ClipRect(&view);
    }
    ~ClipToView() {
        // The clip goes back while the list's port is still current; after SetPort it would be set
        // in the wrong port.
        SetClip(saved_);
        DisposeRgn(saved_);
        SetPort(savedPort_);
    }
    // A copy would restore the clip and dispose of the same region a second time.
    ClipToView(const ClipToView&) = delete;
    ClipToView& operator=(const ClipToView&) = delete;

private:
    GrafPtr savedPort_;
    RgnHandle saved_;
};

// The link to the next node is read after the calls, so f may dispose of a control but must not
// free the nodes.
template <typename F>
void ForEachPPControl(F&& f) {
    for (PPListRowHndl node = CUSTOMLISTS_G_FIRSTPPLISTHNDL; node != nullptr; node = (**node).next)
        for (ControlRef c : (**node).controls)
            if (c != nullptr) f(c);
}

// Only an exact "X" reads as on; an empty cell, like "O", is off.
bool CellReadsOn(ListHandle list, SmallInt column, SmallInt row) {
    Str255 s;
    UTILITIES_GETSTRINGINLIST(list, Cell{row, column}, s);
    return s == "X";
}

void WriteState(ListHandle list, SmallInt column, SmallInt row, const char* state) {
    UTILITIES_SETSTRINGINLIST(list, Cell{row, column}, Str255(state), false);
}

// Leaves the controls alone. Where they must go too, they have to be disposed of first, because
// the nodes hold the handles to them.
void FreeNodes() {
    PPListRowHndl node = CUSTOMLISTS_G_FIRSTPPLISTHNDL;
    while (node != nullptr) {
        PPListRowHndl next = (**node).next;
        DisposeHandle(reinterpret_cast<Handle>(node));
        node = next;
    }
    CUSTOMLISTS_G_FIRSTPPLISTHNDL = nullptr;
}

void ResetPPList() {
    CUSTOMLISTS_G_FIRSTPPLISTHNDL = nullptr;  // the window layer's reset frees the controls
    CUSTOMLISTS_G_PPLISTVOFFSET = 0;
    CUSTOMLISTS_G_PPLISTVOFFSETSTARTSAT = 0;
    CUSTOMLISTS_G_PPLISTHOFFSET = 0;
}
const GlobalReset kResetPPList(&ResetPPList);

}  // namespace

// ---- Creating a list box ------------------------------------------------------------

bool CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(DialogPtr dialog, SmallInt item, SmallInt kind, SmallInt rows) {
    KindSpec spec{};
    if (dialog == nullptr || !SpecOfKind(kind, spec)) return false;
    if (item < 1 || item > CountDITL(dialog)) return false;

    GrafPtr savedPort = GetQDGlobalsThePort();
    SetPortWindowPort(GetDialogWindow(dialog));
    ThemeDrawingState state = nullptr;
    GetThemeDrawingState(&state);
    // Set before the list is made because a cell height of 0 is taken from the font in use.
    UseThemeFont(kThemeSmallSystemFont, smSystemScript);

    bool ok = false;
    DialogItemType type = 0;
    Handle itemHandle = nullptr;
    Rect box{};
    GetDialogItem(dialog, item, &type, &itemHandle, &box);
    ListDefSpec def;
    def.defType = kListDefUserProcType;
    def.u.userProc = NewListDefUPP(spec.definition);
    ControlHandle control = nullptr;
    // The list starts with one column and no rows; the rows asked for are added once the control
    // has its place in the dialog.
    if (CreateListBoxControl(GetDialogWindow(dialog), &box, false, 0, 1, false, spec.verticalScroll, spec.cellHeight,
                             0, false, &def, &control) == noErr &&
        control != nullptr) {
        // The list box takes the placeholder's place under the same item
        // number; a control the placeholder had goes with it.
        ControlHandle old = nullptr;
        if (GetDialogItemAsControl(dialog, item, &old) == noErr && old != nullptr && old != control)
            DisposeControl(old);
        SetDialogItem(dialog, item, DialogItemType(ctrlItem + resCtrl), reinterpret_cast<Handle>(control), &box);
        if (ListHandle list = GetListBoxListHandle(control)) LAddRow(rows, 0, list);
        ok = true;
    }

    // The font is set back before the theme state, and on failure as well as success, since both
    // cases run through here.
    UseThemeFont(kThemeSystemFont, smSystemScript);
    if (state != nullptr) SetThemeDrawingState(state, true);
    SetPort(savedPort);
    return ok;
}

// Gives nil for a missing dialog or an item without a control, so callers have to test the result.
ListHandle CUSTOMLISTS_LISTOFITEM(DialogPtr dialog, SmallInt item) {
    ControlHandle control = nullptr;
    if (dialog == nullptr || GetDialogItemAsControl(dialog, item, &control) != noErr) return nullptr;
    return GetListBoxListHandle(control);
}

// ---- The list definitions -----------------------------------------------------------

#define CUSTOMLISTS_DEFINITION(name, family)                                                                \
    void name(SmallInt message, bool selected, Rect* cellRect, Cell cell, SmallInt, SmallInt, ListHandle list) { \
        ListDefinition(Family::family, message, selected, cellRect, cell, list);                            \
    }
// Each line makes the procedure that the List Manager calls for one family. The two unnamed
// parameters, the offset and length of the cell's data, go unused because CellText asks the list
// for the text itself.
CUSTOMLISTS_DEFINITION(CUSTOMLISTS_CHECKLIST, Check)
CUSTOMLISTS_DEFINITION(CUSTOMLISTS_EMPLOYEESLIST, Employees)
CUSTOMLISTS_DEFINITION(CUSTOMLISTS_BASICLIST, Basic)
CUSTOMLISTS_DEFINITION(CUSTOMLISTS_DISABLEDLIST, Disabled)
CUSTOMLISTS_DEFINITION(CUSTOMLISTS_ANTICHECKLIST, AntiCheck)
CUSTOMLISTS_DEFINITION(CUSTOMLISTS_NOSELLIST, NoSel)
CUSTOMLISTS_DEFINITION(CUSTOMLISTS_CHECKLISTWITHSEL, CheckWithSel)
CUSTOMLISTS_DEFINITION(CUSTOMLISTS_PREFERENCESLIST, Preferences)
CUSTOMLISTS_DEFINITION(CUSTOMLISTS_LOANMANAGERLIST, Loan)
CUSTOMLISTS_DEFINITION(CUSTOMLISTS_V17PROCESSPAYROLLLIST, ProcessPayroll)
#undef CUSTOMLISTS_DEFINITION

// ---- Text helpers -------------------------------------------------------------------

void CUSTOMLISTS_CUSTOMLISTSHRINKSTRING(Str255& text, const Rect& r) {
    // A rectangle 110 wide gives a limit of 100. If the three dots take 12, characters are dropped
    // until the rest measures 88 or less. Text of exactly 100 is shortened too, as only narrower
    // text returns early.
    const int limit = int(r.right) - int(r.left) - 10;
    if (TextWidthOf(text.bytes()) < limit) return;
    const int ellipsis = TextWidthOf("...");
    std::string s(text.bytes());
    while (!s.empty()) {
        s.pop_back();
        if (TextWidthOf(s) + ellipsis <= limit) break;
    }
    // When no character fits, the dots stand alone; when even they are too wide, the result is
    // empty.
    if (s.empty() && ellipsis > limit) {
        text = Str255();
        return;
    }
    s += "...";
    text = Str255::fromBytes(s);
}

// Pieces count from 1 and may be empty: of "a", tab, tab, "b", piece 2 is empty and piece 3 is
// "b". A number past the last piece gives an empty string.
Str255 CUSTOMLISTS_GETSTRPIECE(const Str255& text, SmallInt n) {
    SmallInt piece = 1;
    std::string out;
    for (char c : text.bytes()) {
        if (uint8_t(c) == kTab) {
            ++piece;
            continue;
        }
        if (piece == n) out += c;
    }
    return Str255::fromBytes(out);
}

// ---- The process-payroll list ---------------------------------------------------------

void CUSTOMLISTS_V17INITPPLIST(const Rect& view) {
    // The controls of an earlier list belong to their window (which may be
    // gone): only the nodes are freed.
    FreeNodes();
    // One pixel below the top of the view, because the visibility test is strict and boxes
    // starting right at the edge would be hidden.
    CUSTOMLISTS_G_PPLISTVOFFSET = SmallInt(view.top + 1);
    CUSTOMLISTS_G_PPLISTVOFFSETSTARTSAT = CUSTOMLISTS_G_PPLISTVOFFSET;
    CUSTOMLISTS_G_PPLISTHOFFSET = SmallInt(view.right - 18);
}

void CUSTOMLISTS_V17PPLISTADDROW(WindowPtr window, bool allEnabled, const Rect& view) {
    PPListRowHndl node = reinterpret_cast<PPListRowHndl>(NewHandleClear(sizeof(PPListRow)));
    if (node == nullptr) return;
    // Builds the record in the cleared block, so that its members get their declared starting
    // values.
    new (*node) PPListRow();
    PPListRowHndl last = CUSTOMLISTS_G_FIRSTPPLISTHNDL;
    while (last != nullptr && (**last).next != nullptr) last = (**last).next;
    (**node).row = SmallInt(last != nullptr ? (**last).row + 1 : 1);
    if (last != nullptr)
        (**last).next = node;
    else
        CUSTOMLISTS_G_FIRSTPPLISTHNDL = node;

    // With a view whose top is 50 and right 300, the offsets are 51 and 282. The third box then
    // spans 266 to 282, the second 228 to 244 and the first 190 to 206, and the next row's boxes
    // start at 69.
    Rect r{CUSTOMLISTS_G_PPLISTVOFFSET, SmallInt(CUSTOMLISTS_G_PPLISTHOFFSET - kPPBoxSize),
           SmallInt(CUSTOMLISTS_G_PPLISTVOFFSET + kPPBoxSize), CUSTOMLISTS_G_PPLISTHOFFSET};
    CUSTOMLISTS_G_PPLISTVOFFSET = SmallInt(CUSTOMLISTS_G_PPLISTVOFFSET + kPPRowHeight);
    // Runs from the right because the horizontal offset is the right edge of slot 3.
    for (int slot = 3; slot >= 1; --slot) {
        // The same test as ControlInView. Rows beyond the bottom still get their boxes, but
        // hidden, until scrolling brings them into view.
        const bool visible = r.top > view.top && r.bottom < view.bottom;
        ControlRef c = NewControl(window, &r, Str255(), visible, 0, 0, 1, checkBoxProc, 0);
        (**node).controls[slot - 1] = c;
        // Only the middle box is made inactive; the click routine passes over it because its
        // highlight state is no longer 0.
        if (!allEnabled && slot == 2 && c != nullptr) HiliteControl(c, kControlInactivePart);
        OffsetRect(&r, SmallInt(-kPPSlotSpacing), 0);
    }
}

// Here row counts from 0, unlike in the drawing routine. Boxes are only ever turned on, never off,
// so this suits boxes that have just been made.
void CUSTOMLISTS_V17UPDATEPPCONTROLS(ListHandle list, SmallInt row) {
    PPListRowHndl node = CUSTOMLISTS_G_FIRSTPPLISTHNDL;
    for (SmallInt i = 0; node != nullptr && i < row; ++i) node = (**node).next;
    if (node == nullptr || row < 0) return;
    for (int slot = 1; slot <= 3; ++slot)
        if (CellReadsOn(list, SmallInt(kPPFirstStateColumn + slot - 1), row) && (**node).controls[slot - 1])
            SetControlValue((**node).controls[slot - 1], 1);
}

// True means that a box was changed. The row comes back counted from 1, and the column is 0 when
// the click turned the box off and the row has no choice left.
bool CUSTOMLISTS_V17CHECKPPCONTROLS(Point where, WindowPtr, ListHandle list, SmallInt& row, SmallInt& column) {
    row = 0;
    column = 0;
    for (PPListRowHndl node = CUSTOMLISTS_G_FIRSTPPLISTHNDL; node != nullptr; node = (**node).next) {
        for (int slot = 1; slot <= 3; ++slot) {
            ControlRef c = (**node).controls[slot - 1];
            if (c == nullptr || GetControlHilite(c) != 0) continue;
            Rect bounds;
            GetControlBounds(c, &bounds);
            if (!PtInRect(where, &bounds)) continue;
            // The button was released outside the box: nothing has been written yet, so nothing
            // needs undoing.
            if (TrackControl(c, where, nullptr) == kControlNoPart) continue;

            const SmallInt listRow = SmallInt((**node).row - 1);
            for (int other = 1; other <= 3; ++other)
                if (other != slot && (**node).controls[other - 1]) SetControlValue((**node).controls[other - 1], 0);
            // All three cells are cleared before one is set, so a row never holds two "X" states.
            for (int col = 0; col < 3; ++col) WriteState(list, SmallInt(kPPFirstStateColumn + col), listRow, "O");
            // The clicked box was left out of the clearing above, so its old value is still there
            // to be reversed. With box 2 on, a click on box 3 turns 2 off and 3 on and gives
            // column 3; a second click on box 3 turns it off.
            const SmallInt value = SmallInt(1 - GetControlValue(c));
            SetControlValue(c, value);
            if (value == 1) {
                WriteState(list, SmallInt(kPPFirstStateColumn + slot - 1), listRow, "X");
                column = SmallInt(slot);
            }
            row = (**node).row;
            return true;
        }
    }
    return false;
}

bool CUSTOMLISTS_V17CONTROLISINLIST(ControlRef control, ListHandle list) {
    return control != nullptr && list != nullptr && ControlInView(control, ViewOf(list));
}

void CUSTOMLISTS_V17DRAWPPCONTROLS(SmallInt row, ListHandle list) {
    PPListRowHndl node = CUSTOMLISTS_G_FIRSTPPLISTHNDL;
    while (node != nullptr && (**node).row != row) node = (**node).next;
    // Rows can be drawn before their boxes exist, as DrawCell calls this for each payroll cell;
    // such a row is passed over.
    if (node == nullptr || list == nullptr) return;
    ClipToView clip(list);
    for (int slot = 1; slot <= 3; ++slot) {
        ControlRef c = (**node).controls[slot - 1];
        if (c == nullptr) continue;
        // The list's cell decides and the control follows, even for a box out of view, so it is
        // right when scrolled back in.
        SetControlValue(c, CellReadsOn(list, SmallInt(kPPFirstStateColumn + slot - 1), SmallInt(row - 1)) ? 1 : 0);
        if (CUSTOMLISTS_V17CONTROLISINLIST(c, list)) Draw1Control(c);
    }
}

// Draws the boxes with the values they already have; the cells are not read again here.
void CUSTOMLISTS_V17DRAWALLPPCONTROLS(ListHandle list) {
    if (list == nullptr) return;
    ClipToView clip(list);
    ForEachPPControl([&](ControlRef c) {
        if (CUSTOMLISTS_V17CONTROLISINLIST(c, list)) Draw1Control(c);
    });
}

void CUSTOMLISTS_V17MOVEPPCONTROLS(SmallInt previousScroll, ListHandle list) {
    ControlHandle bar = list != nullptr ? GetListVerticalScrollBar(list) : nullptr;
    if (bar == nullptr) return;
    // previousScroll is the bar's value before the scroll. From 2 to 5 the difference is 3 rows,
    // so every box moves up 54 pixels. Calling this twice for one scroll would shift the boxes
    // twice.
    const int delta = GetControlValue(bar) - previousScroll;
    // Moving a visible control draws it, so the clip keeps boxes that leave the view from marking
    // the window around the list.
    ClipToView clip(list);
    ForEachPPControl([&](ControlRef c) {
        Rect r;
        GetControlBounds(c, &r);
        MoveControl(c, r.left, SmallInt(r.top - delta * kPPRowHeight));
    });
}

// Judges by the boxes' present positions, so it has to follow any move.
void CUSTOMLISTS_V17SETPPCONTROLDISPLAY(ListHandle list) {
    if (list == nullptr) return;
    ClipToView clip(list);
    ForEachPPControl([&](ControlRef c) {
        if (CUSTOMLISTS_V17CONTROLISINLIST(c, list))
            ShowControl(c);
        else
            HideControl(c);
    });
}

void CUSTOMLISTS_V17CHECKLISTSCROLL(SmallInt previousScroll, ListHandle list) {
    ControlHandle bar = list != nullptr ? GetListVerticalScrollBar(list) : nullptr;
    // An unmoved bar leaves the boxes as they are, so this can be called after an event that may
    // not have scrolled.
    if (bar == nullptr || GetControlValue(bar) == previousScroll) return;
    CUSTOMLISTS_V17MOVEPPCONTROLS(previousScroll, list);
    CUSTOMLISTS_V17SETPPCONTROLDISPLAY(list);
}

void CUSTOMLISTS_V17KILLPPLIST() {
    // The window must still exist at this point, since the controls belong to it. They go before
    // the nodes, which are needed to find them.
    ForEachPPControl([](ControlRef c) { DisposeControl(c); });
    FreeNodes();
    // Back to the first row's place, so that rows added to the same view start at its top again.
    CUSTOMLISTS_G_PPLISTVOFFSET = CUSTOMLISTS_G_PPLISTVOFFSETSTARTSAT;
}

/*
 * Prints mailing labels for the company or for chosen employees, and edits the stored label layout
 * they are placed by. The print dialog copies the employee list, opens the layout dialog on
 * request and hands the chosen rows, or a null list for the company, to the print routine. That
 * routine gathers the text of every label first, has all positions computed in one pass, and only
 * then opens pages as the positions call for them. The stored layout resource links the two
 * dialogs: printing from the dialog stays disabled until one can be read. Distances are held in
 * thousandths of an inch and turned into points only for placement.
 */
#include "layout/V8MiscUtils.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kLabelsDialog = 1042;
constexpr SmallInt kLabelLayoutDialog = 1043;
// When this bit is set, rows of labels fill a page before the next one opens; when it is clear,
// each row gets a page of its own.
constexpr LongInt kSheetLabels = 1L << 10;

// Converts thousandths of an inch to points, dropping any fraction: 2625 gives 2625 * 72 / 1000 =
// 189. The product is formed in 64 bits because it can exceed a LongInt before the division.
int Points(LongInt thousandths) { return int((long long)thousandths * 72 / 1000); }

// Bit 0 wins over bit 1, and with neither set the answer is 3, so bit 2 (the third choice in the
// layout dialog) needs no test of its own.
int Columns(const LabelSetupRec& s) { return (s.options & 1) ? 1 : (s.options & 2) ? 2 : 3; }

// The lines of one label.
using Lines = std::vector<std::string>;

// Builds the company's label from the identity resource in its file, plus the second address when
// that record is loaded. The result is empty only when no defaults are loaded; if the file or
// resource can't be read, the lines are built from the zeroed record.
Lines CompanyLines() {
    Lines lines;
    if (!GLOBALVARIABLES_THEDEFAULTS) return lines;
    const Str255 company(TheDefaults().companyName);
    NewCompRec identity{};
    const SmallInt previous = CurResFile();
    const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], company, fsRdPerm);
    if (ref > 0) {
        // Get1Resource searches the current resource file only, so the company file has to be
        // current before the lookup.
        UseResFile(ref);
        if (Handle h = Get1Resource(kCompanyInfoType, 128); h && GetHandleSize(h) >= Size(sizeof identity)) {
            Handle copy = h;
            // The bytes are swapped in a private copy, which leaves the loaded resource in its
            // stored big-endian order. The copy belongs to this function and is disposed of once
            // the record is filled.
            if (HandToHand(&copy) == noErr) {
                PAYROLLVARIABLES_ADJRECORDBIGTOHOST(copy, Str255("NewCompHndl"));
                std::memcpy(&identity, *copy, sizeof identity);
                DisposeHandle(copy);
            }
        }
        CloseResFile(ref);
        // Closing the file changes which one is current, so the caller's file is put back
        // afterwards.
        if (previous > 0) UseResFile(previous);
    }
    std::string street = Str255(identity.address).utf8();
    if (GLOBALVARIABLES_G_VERSION10COMPINFO) {
        const auto& more = **TypedHandle<version10CompInfoRec>(GLOBALVARIABLES_G_VERSION10COMPINFO);
        if (!more.address2.empty()) street += "\r" + Str255(more.address2).utf8();
    }
    std::vector<std::string> parts;
    std::size_t at = 0;
    // Cuts the street at its first two carriage returns at most, giving up to three lines; later
    // returns are removed and their text runs together. "A\rB\rC\rD" becomes "A", "B" and "CD".
    while (parts.size() < 2) {
        const std::size_t cr = street.find('\r', at);
        if (cr == std::string::npos) break;
        parts.push_back(street.substr(at, cr - at));
        at = cr + 1;
    }
    std::string rest = street.substr(at);
    rest.erase(std::remove(rest.begin(), rest.end(), '\r'), rest.end());
    parts.push_back(rest);
    lines.push_back(Str255(identity.name).utf8());
    // The first street line is kept even when empty, while later empty ones are dropped so they
    // leave no gap: "12 Main\r\rSuite 4" prints as two lines.
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (i == 0 || !parts[i].empty()) lines.push_back(parts[i]);
    lines.push_back(Str255(identity.city).utf8() + ", " + Str255(identity.state).utf8() + "  " + Str255(identity.zip).utf8());
    return lines;
}

// Reads the single record at the start of the employee's data file. On false, lines is left
// untouched and the caller skips that employee. The name is checked before the open, so one that
// fails the check is never tried as a file.
bool EmployeeLines(const Str255& file, Lines& lines) {
    SmallInt ref = 0;
    if (!platform::IsGoodFileName(file) || HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], file, fsRdPerm, &ref) != noErr)
        return false;
    NewRecord rec{};
    LongInt count = sizeof rec;
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
    FSClose(ref);
    // A file shorter than one record is turned down even if the read itself reports no error.
    if (err != noErr || count != LongInt(sizeof rec)) return false;
    lines = {Str255(rec.name).utf8(), Str255(rec.street).utf8(),
             Str255(rec.city).utf8() + ", " + Str255(rec.state).utf8() + "  " + Str255(rec.zip).utf8()};
    return true;
}

// Only the answer whether a layout is stored matters here; the values read are thrown away.
bool StoredLayout() {
    LabelSetupRec setup{};
    return labels::ReadLabelSetup(setup);
}

}  // namespace

// Fills setup with the defaults first, so it is usable even when false returns. The result says
// only whether a stored layout replaced them, which lets printing ignore it while the print dialog
// uses it to enable its button.
bool labels::ReadLabelSetup(LabelSetupRec& setup) {
    setup = kDefaultLabelSetup;
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) return false;
    Handle h = Get1Resource(kLabelSetupType, kLabelSetupID);
    // A resource shorter than the record is treated as missing, since the copy below reads the
    // full size.
    if (!h || GetHandleSize(h) < Size(sizeof setup)) return false;
    Handle copy = h;
    if (HandToHand(&copy) != noErr) return false;
    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(copy, Str255("LabelSetupHndl"));
    std::memcpy(&setup, *copy, sizeof setup);
    DisposeHandle(copy);
    return true;
}

// Works out page, x and first baseline for count labels, left to right and then down. Page numbers
// start at 0 and rise by one without gaps, which the print loop relies on to open one page per
// change. With 3 columns, labels 0 to 2 share a row and label 3 starts the next.
std::vector<labels::Place> labels::Places(const LabelSetupRec& s, int pageTop, int pageHeight, int lineHeight,
                                          int count) {
    std::vector<Place> places;
    const int columns = Columns(s);
    const int down = Points(s.labelPitchDown);
    const int top = Points(s.topMargin);
    int rowsPerPage = 1;
    // Only whole rows count: with a height of 734, a top margin of 36 and a pitch of 72 points,
    // 698 / 72 gives 9 rows. At least one row is kept when the pitch is larger than the page, and
    // the test on down avoids dividing by zero.
    if ((s.options & kSheetLabels) && down > 0) rowsPerPage = std::max(1, int((pageHeight - top) / double(down)));
    const int firstBaseline = pageTop + lineHeight + 4 + top;
    int page = 0, row = 1, onRow = 0, baseline = firstBaseline, x = Points(s.leftMargin);
    for (int n = 0; n < count; ++n) {
        places.push_back(Place{page, x, baseline});
        x += Points(s.labelPitchAcross);
        if (++onRow == columns) {
            onRow = 0;
            baseline += down;
            x = Points(s.leftMargin);
            // A full page sends the next row back to the first baseline. Without the sheet option
            // rowsPerPage is 1, so this happens after every row.
            if (++row > rowsPerPage) {
                ++page;
                row = 1;
                baseline = firstBaseline;
            }
        }
    }
    return places;
}

// A null list means company labels; otherwise each selected row names an employee file. Copies of
// one label are consecutive, and count applies to each employee rather than to the whole run.
void V8MISCUTILS_PRINTTHELABELS(ListHandle list, SmallInt count) {
    LabelSetupRec setup{};
    labels::ReadLabelSetup(setup);
    std::vector<Lines> all;
    if (!list) {
        const Lines company = CompanyLines();
        for (int i = 0; i < count; ++i) all.push_back(company);
    } else {
        Cell cell{0, 0};
        while (LGetSelect(true, &cell, list)) {
            Lines lines;
            const Str255 file = Str255::fromBytes(platform::ListCellText(list, cell));
            if (EmployeeLines(file, lines))
                for (int i = 0; i < count; ++i) all.push_back(lines);
            // LGetSelect starts its search at the given cell, so without this step it would find
            // the same row forever.
            ++cell.v;
        }
    }
    PMPrintSettings settings = nullptr;
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    const Rect page = CARBONSUPPORT_RETURNPRINTERPAGERECT();
    SmallInt font = 0;
    Str255 fontName;
    SmallInt size = 10;
    if (GLOBALVARIABLES_THEDEFAULTS) {
        fontName = Str255(TheDefaults().reportFontName);
        size = TheDefaults().reportFontSize;
    }
    GetFNum(fontName, &font);
    // The line height is needed to place the labels before any page is open, so the metrics are
    // asked for by font and size instead of being taken from a port.
    const FontInfo info = platform::FontInfoIn(font, size, 0);
    const int lineHeight = info.ascent + info.descent + info.leading;
    const std::vector<labels::Place> places =
        labels::Places(setup, page.top, page.bottom - page.top, lineHeight, int(all.size()));
    int openPage = -1;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const labels::Place& place = places[i];
        // The document is opened with the first label, not earlier, so a run with nothing to print
        // opens none. Later page changes close the current page before opening the next.
        if (place.page != openPage) {
            if (openPage < 0) {
                CARBONSUPPORT_READYPRINTINGSETPORT(settings);
            } else {
                CARBONSUPPORT_PRINTINGCLOSEPAGE();
                CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
            }
            openPage = place.page;
            // Font and size belong to the current port, so they are set again after each page is
            // opened.
            TextFont(font);
            TextSize(size);
        }
        int baseline = place.baseline;
        for (const std::string& line : all[i]) {
            MoveTo(SmallInt(place.x), SmallInt(baseline));
            DrawString(Str255(line));
            baseline += lineHeight;
        }
    }
    // If no label was drawn there is no document to close, and the print settings are released
    // directly.
    if (openPage >= 0)
        CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    else if (settings)
        PMRelease(settings);
    Cursor arrow{};
    SetCursor(GetQDGlobalsArrow(&arrow));
    SetPort(saved);
}

// Edits a copy of the layout and writes it back only after OK passes every check. Each refusal
// keeps the dialog open with the typed text in place; Cancel leaves the resource as it was.
void V8MISCUTILS_LABELSETUP() {
    LabelSetupRec setup{};
    labels::ReadLabelSetup(setup);
    DialogPtr dialog = GetNewDialog(kLabelLayoutDialog, nullptr, WindowPtr(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    HideDialogItem(dialog, 16);
    // Items 4, 5 and 6 stand for option bits 0, 1 and 2, the choice of columns.
    for (DialogItemIndex b : {4, 5, 6}) utilities::SetCheckBox(dialog, b, (setup.options & (1L << (b - 4))) != 0);
    utilities::SetCheckBox(dialog, 13, (setup.options & kSheetLabels) != 0);
    // Shows thousandths as inches with three decimals, so 2625 appears as 2.625.
    auto show = [dialog](DialogItemIndex item, LongInt value) {
        Str255 text;
        UTILITIES_DOLLARTOSTRING(value, text, 3);
        utilities::SetDialogItemString(dialog, item, text);
    };
    show(8, setup.labelPitchAcross);
    show(10, setup.labelPitchDown);
    show(12, setup.topMargin);
    show(18, setup.leftMargin);
    SelectDialogItemText(dialog, 8, 0, 32767);
    bool save = false;
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        if (item == 2) break;
        if (item >= 4 && item <= 6)
            for (DialogItemIndex b : {4, 5, 6}) utilities::SetCheckBox(dialog, b, b == item);
        if (item == 13) utilities::ToggleCheckBox(dialog, 13);
        if (item != 1) continue;
        // Every distance is read strictly before anything is taken; one that
        // is not a number is named and selected.
        DialogItemIndex refused = 0;
        for (DialogItemIndex field : {8, 10, 12, 18}) {
            LongInt value = 0;
            // Once a field is refused the rest are not read, so the message names the first bad
            // one.
            if (!refused && !utilities::ReadFieldNumber(utilities::DialogItemString(dialog, field), 3, value)) refused = field;
        }
        if (refused) {
            utilities::StopMessage(Str255("The distance \"" + utilities::DialogItemString(dialog, refused).utf8() +
                                          "\" is not a number.  Please type inches such as 2.625."));
            SelectDialogItemText(dialog, refused, 0, 32767);
            continue;
        }
        // A margin that leaves no room on the printable page would print
        // blank pages: refused, naming the room there is.
        {
            const Rect page = CARBONSUPPORT_RETURNPRINTERPAGERECT();
            const struct {
                DialogItemIndex field;
                const char* name;
                int points;
            } margins[] = {{12, "top margin", page.bottom - page.top}, {18, "left margin", page.right - page.left}};
            for (const auto& m : margins) {
                LongInt thousandths = 0;
                const Str255 text = utilities::DialogItemString(dialog, m.field);
                // The largest margin that still starts inside the page: for 540 points, 539 * 1000
                // / 72 gives 7486, or 7.486 inches, which converts back to 538 points.
                const LongInt most = LongInt(std::max(0, m.points - 1)) * 1000 / 72;
                if (utilities::ReadFieldNumber(text, 3, thousandths, 0, most)) continue;
                Str255 room;
                UTILITIES_DOLLARTOSTRING(most, room, 3);
                utilities::StopMessage(Str255("The " + std::string(m.name) + " \"" + text.utf8() +
                                              "\" leaves no room for a label on the page.  Please type inches from "
                                              "0.000 to " + room.utf8() + "."));
                SelectDialogItemText(dialog, m.field, 0, 32767);
                refused = m.field;
                break;
            }
            // The break above leaves only the loop over the margins; this returns to the dialog.
            if (refused) continue;
        }
        // Starting from the current setup carries over option bits that this dialog does not show.
        LabelSetupRec typed = setup;
        typed.labelPitchAcross = UTILITIES_STRINGTODOLLAR(utilities::DialogItemString(dialog, 8), 3);
        typed.labelPitchDown = UTILITIES_STRINGTODOLLAR(utilities::DialogItemString(dialog, 10), 3);
        typed.topMargin = UTILITIES_STRINGTODOLLAR(utilities::DialogItemString(dialog, 12), 3);
        typed.leftMargin = UTILITIES_STRINGTODOLLAR(utilities::DialogItemString(dialog, 18), 3);
        // A pitch of 0 or less would stack every label in one place (and a
        // row pitch of 0 divide by zero): refused.
        if (typed.labelPitchAcross <= 0 || typed.labelPitchDown <= 0) {
            utilities::StopMessage(Str255("The distances from one label to the next (\"" +
                                          utilities::DialogItemString(dialog, 8).utf8() + "\" across, \"" +
                                          utilities::DialogItemString(dialog, 10).utf8() +
                                          "\" down) must be more than 0."));
            continue;
        }
        const bool on[] = {utilities::CheckBoxOn(dialog, 4), utilities::CheckBoxOn(dialog, 5),
                           utilities::CheckBoxOn(dialog, 6)};
        for (int b = 0; b < 3; ++b) typed.options = on[b] ? (typed.options | (1L << b)) : (typed.options & ~(1L << b));
        typed.options = utilities::CheckBoxOn(dialog, 13) ? (typed.options | kSheetLabels) : (typed.options & ~kSheetLabels);
        setup = typed;
        save = true;
        break;
    }
    DisposeDialog(dialog);
    if (!save) return;
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) return;
    Handle h = Get1Resource(kLabelSetupType, kLabelSetupID);
    if (!h) {
        h = NewHandle(Size(sizeof setup));
        if (!h) return;
        // Once added, the handle belongs to the resource file, so it is disposed of here only when
        // adding fails.
        AddResource(h, kLabelSetupType, kLabelSetupID, Str255());
        if (ResError() != noErr) {
            DisposeHandle(h);
            return;
        }
    }
    // An existing resource may have another size, so it is brought to the record's size before the
    // copy.
    SetHandleSize(h, Size(sizeof setup));
    std::memcpy(*h, &setup, sizeof setup);
    PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, Str255("LabelSetupHndl"));
    // WriteResource writes only a resource marked as changed, so this call has to come first.
    ChangedResource(h);
    WriteResource(h);
}

// Runs the print dialog until item 2 is chosen. Several runs can be made from one opening, with
// the selection and count kept between them.
void V8MISCUTILS_PRINTMAILINGLABELS() {
    DialogPtr dialog = GetNewDialog(kLabelsDialog, nullptr, WindowPtr(-1));
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    ListHandle list = UTILITIES_CREATESMALLLIST(dialog, 5, 0, 0);
    if (list) SetListSelectionFlags(list, SignedByte(lExtendDrag));
    if (list && GLOBALVARIABLES_EZEMPLIST) {
        for (SmallInt r = 0; r < LRowCount(GLOBALVARIABLES_EZEMPLIST); ++r) {
            std::string name = platform::ListCellText(GLOBALVARIABLES_EZEMPLIST, Cell{r, 0});
            // One leading marker character is removed, because the cell text is later used as the
            // employee's file name and is compared with the settings entry just below.
            if (!name.empty() && (name[0] == '\r' || name[0] == 3 || name[0] == '\t')) name.erase(0, 1);
            if (EqualString(Str255::fromBytes(name), Str255("New Employee Settings"), false, false)) continue;
            const SmallInt row = LAddRow(1, LRowCount(list), list);
            LSetCell(name.data(), SmallInt(name.size()), Cell{row, 0}, list);
            // Every employee starts out selected, so printing without touching the list covers all
            // of them.
            LSetSelect(true, Cell{row, 0}, list);
        }
    }
    HideDialogItem(dialog, 10);
    utilities::SetDialogItemString(dialog, 7, Str255("1"));
    SelectDialogItemText(dialog, 7, 0, 32767);
    utilities::SetCheckBox(dialog, 9, true);
    bool stored = StoredLayout();
    utilities::EnableDialogItem(dialog, 1, stored);
    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        utilities::RedrawDialogList(dialog, list);
        if (item == 2) break;
        if (item == 8 || item == 9) {
            utilities::SetCheckBox(dialog, 8, item == 8);
            utilities::SetCheckBox(dialog, 9, item == 9);
        } else if (item == 5 && list) {
            EventRecord none{};
            Point mouse{};
            GetMouse(&mouse);
            LClick(mouse, none.modifiers, list);
        } else if (item == 3) {
            V8MISCUTILS_LABELSETUP();
            // The layout dialog may have been cancelled or may have saved a first layout, so the
            // stored state is read again rather than assumed.
            stored = StoredLayout();
            utilities::EnableDialogItem(dialog, 1, stored);
        } else if (item == 1 && stored) {
            const Str255 countText = utilities::DialogItemString(dialog, 7);
            LongInt typedCount = 0;
            // As many labels of each as the label run prints: 1 to 999 (none
            // or a negative number would print nothing without a word).
            if (!utilities::ReadWholeNumber(countText, typedCount, 1, 999)) {
                utilities::StopMessage(Str255("The number of labels of each \"" + countText.utf8() +
                                              "\" is not a whole number from 1 to 999.  Please type a number such as 2."));
                SelectDialogItemText(dialog, 7, 0, 32767);
                continue;
            }
            const long count = typedCount;
            Cell first{0, 0};
            const bool company = utilities::CheckBoxOn(dialog, 8);
            // Searching from the first cell finds any selected row; the cell it returns is not
            // used. Company labels need no selection.
            if (!company && (!list || !LGetSelect(true, &first, list))) {
                utilities::StopMessage(Str255("Please select at least one employee to print a label for before going on!"));
                continue;
            }
            HideWindow(GetDialogWindow(dialog));
            // The count was limited to 999 above, so it fits a SmallInt.
            V8MISCUTILS_PRINTTHELABELS(company ? nullptr : list, SmallInt(count));
            SetControlTitle(reinterpret_cast<ControlHandle>(utilities::DialogItemHandle(dialog, 2)), Str255("Done"));
            ShowWindow(GetDialogWindow(dialog));
            SelectWindow(GetDialogWindow(dialog));
        }
    }
    if (list) LDispose(list);
    DisposeDialog(dialog);
}

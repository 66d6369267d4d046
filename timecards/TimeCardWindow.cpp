// The time-card window: the employees on one side, a grid of punch rows
// (Date, In, Out, Hours, Income Source) on the other, with its own event loop.
#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainLoopsRights.h"
#include "platform/AppleEvents.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Sound.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "timecards/Nimbler.h"
#include "timecards/RemoteTC.h"
#include "timecards/TCUtils.h"
#include "timecards/TimeCard.h"
#include "ui/BassTextSupport.h"
#include "ui/HMHelpManager.h"
#include "ui/RCNFUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

// Head of the grid's fields, linked row by row with five to a row: date, in, out, hours, income
// source. Code all over this window finds a cell by its place in this order, so row r, column c is
// field 5 * r + c.
BassTextHndl TIMECARD_FIRSTTCTEXT = nullptr;
// The field with the caret, one of the grid's list, or null when no field has it.
BassTextHndl TIMECARD_CURRTCTEXT = nullptr;
NimblHndl TIMECARD_FIRSTSEARCH = nullptr;
// Punches typed but not saved. Change it through MakeDirty, which keeps the Revert and Save
// buttons in step.
bool TIMECARD_TCISDIRTY = false;
// False while no employee is shown; typing, backspace, cut, paste and the income popup are then
// held back.
bool TIMECARD_TCCANEDIT = false;

namespace {

constexpr SmallInt kTimeCardDialog = 9000;
constexpr SmallInt kFirstColumnResource = 9000;
constexpr SmallInt kIncomePopupMenu = 147;
constexpr SmallInt kEmployeeListsMenu = 148;
constexpr SmallInt kNotLoadedAlert = 541;
constexpr SmallInt kRevertAlert = 542;
constexpr SmallInt kSaveChangesAlert = 1000;
constexpr SmallInt kColumns = 5;
constexpr SmallInt kRowStep = 14;
constexpr SmallInt kFirstRowOffset = 30;
// Used to work out how far the scroll bar may go. It has to agree with the number of rows
// PrepareGrid fits into the grid's frame, which depends on the dialog and the column resources.
constexpr SmallInt kVisibleRows = 14;
constexpr SmallInt kHelpPage = 22;  // the quick-help set of the time cards
constexpr const char* kNewEmployeeSettings = "New Employee Settings";
constexpr const char* kEmployeeListSettings = "Employee List Settings";
// Item numbers of the dialog resource; they must change together with it.
enum : DialogItemIndex {
    kListsPopup = 1,
    kEmployeeList = 2,
    kHelpItem = 3,
    kCloseItem = 4,
    kNameItem = 6,
    kGridFrame = 20,
    kScrollPlace = 21,
    kRevertItem = 22,
    kReportsItem = 23,
    kSaveItem = 24,
    kImportItem = 25,
};

// The state of the one open window. RunLoop turns events into item numbers, Dispatch acts on them,
// and closing ends the loop; Close then disposes of what is held here and resets the struct.
// Because there is a single g, two time-card windows cannot be open at once.
struct Window {
    DialogPtr dialog = nullptr;
    ControlHandle scroll = nullptr;
    ListHandle employees = nullptr;
    HMRuntimeDataHndl help = nullptr;  // the window's quick help; nil when the file is missing
    // Setting this does not take the window down at once: RunLoop finishes the event in hand and
    // then leaves, so code further up the call can still use the dialog.
    bool closing = false;
    bool quitAsked = false;  // Command-Q: the program quits once the window has closed
};
Window g;

// Forgets the window's pointers without disposing of anything; releasing is Close's work.
void ResetTimeCardWindow() {
    TIMECARD_FIRSTTCTEXT = TIMECARD_CURRTCTEXT = nullptr;
    TIMECARD_FIRSTSEARCH = nullptr;
    TIMECARD_TCISDIRTY = TIMECARD_TCCANEDIT = false;
    g = Window{};
}
const GlobalReset kResetTimeCardWindow(&ResetTimeCardWindow);

bool Bit(LongInt word, int bit) { return (LongWord(word) >> bit) & 1u; }

WindowPtr Win() { return GetDialogWindow(g.dialog); }

void InvalidateWindow() {
    Rect all{};
    GetWindowPortBounds(Win(), &all);
    InvalWindowRect(Win(), &all);
}

ControlHandle ItemControl(DialogItemIndex item) {
    ControlHandle c = nullptr;
    GetDialogItemAsControl(g.dialog, item, &c);
    return c;
}

void EnableButton(DialogItemIndex item, bool on) {
    // A dialog without the item gives a null control, and the call then does nothing.
    if (ControlHandle c = ItemControl(item)) HiliteControl(c, on ? 0 : kControlInactivePart);
}

void MakeDirty(bool dirty) {
    // The buttons are touched just when the state changes, so a caller that needs them set
    // regardless must first make the flag differ, as the opening code does.
    if (dirty == TIMECARD_TCISDIRTY) return;
    TIMECARD_TCISDIRTY = dirty;
    EnableButton(kRevertItem, dirty);
    EnableButton(kSaveItem, dirty);
}

Str255 TextOf(BassTextHndl field) {
    Str255 text;
    // The last argument picks the direction: true reads the field into text, false writes text
    // into the field.
    UTILITIES_TEXTFIELDSTRING((**field).te, text, true);
    return text;
}
void SetTextOf(BassTextHndl field, Str255 text) { UTILITIES_TEXTFIELDSTRING((**field).te, text, false); }

// A snapshot of the linked list that can be indexed by row and column. It must be taken again if
// fields are added or disposed of.
std::vector<BassTextHndl> Fields() {
    std::vector<BassTextHndl> all;
    for (BassTextHndl f = TIMECARD_FIRSTTCTEXT; f; f = (**f).next) all.push_back(f);
    return all;
}

// Does not switch off the field that had the caret, so call Deactivate first when moving. The
// whole text is selected, which makes the next key typed replace it.
void Activate(BassTextHndl field) {
    TIMECARD_CURRTCTEXT = field;
    if (!field) return;
    TEActivate((**field).te);
    TESetSelect(0, 32767, (**field).te);
}

void Deactivate() {
    if (TIMECARD_CURRTCTEXT) TEDeactivate((**TIMECARD_CURRTCTEXT).te);
}

// Index 0 is the first entry, and blank entries count too. Past the end the result is null, which
// callers use as the end of their loop.
P7TCHndl EntryAt(SmallInt index) {
    P7TCHndl e = TIMECARD_FIRSTENTRY;
    while (e && index-- > 0) e = (**e).next;
    return e;
}

SmallInt ScrollValue() { return g.scroll ? GetControlValue(g.scroll) : SmallInt(0); }

// ---- The grid ------------------------------------------------------------------

bool PrepareGrid() {
    std::vector<RectRec> columns;
    // The five columns come from consecutive resources, ids 9000 to 9004. A missing one stops the
    // loop short, and the window then does not open.
    for (SmallInt id = kFirstColumnResource; columns.size() < kColumns; ++id) {
        Handle res = PAYROLLVARIABLES_ADJGETRESOURCEMAKECOPY(kRCnfType, id, Str255("SURectHndl"));
        if (!res) break;
        RectRec rec{};
        // A resource shorter than the record is not copied, so nothing is read past its end and
        // the column keeps its zeros.
        if (GetHandleSize(res) >= Size(sizeof rec)) BlockMoveData(*res, &rec, sizeof rec);
        DisposeHandle(res);
        columns.push_back(rec);
    }
    if (columns.size() != kColumns) return false;
    const Rect frame = platform::DialogItemRect(g.dialog, kGridFrame);
    HideDialogItem(g.dialog, kGridFrame);
    SetPortWindowPort(Win());
    TextFont(kFontIDGeneva);
    TextSize(9);
    for (SmallInt row = 0;; ++row) {
        const SmallInt dv = SmallInt(kFirstRowOffset + row * kRowStep);
        // Row 0 is made regardless; a further row is made while the row above it ends short of the
        // frame's bottom. With a column bottom of 100 and a frame bottom of 310, row 0 ends at 130
        // and row 12 at 298, so row 13 is still made, but row 14 is not, as row 13 ends at 312: 14
        // rows.
        if (row > 0 && columns[0].rect.bottom + dv - kRowStep + 1 >= frame.bottom) break;
        for (const RectRec& c : columns) {
            Rect r = c.rect;
            OffsetRect(&r, 0, dv);
            const Byte display = Byte(c.displayKind & 0xFF);
            BassTextHndl field = basstext::NewField(r, Byte(c.inputKind & 0xFF), Byte(c.maxLength & 0xFF), display,
                                                    display == kIncomeSourceDisplayKind ? teFlushLeft : teCenter);
            if (!field) {
                // The fields already made stay linked from TIMECARD_FIRSTTCTEXT; the opening code
                // calls Close, which takes them down.
                utilities::StopMessage(Str255("Out of memory!"));
                return false;
            }
            // Appending column by column within a row is what gives the list the order the rest of
            // the window counts on.
            basstext::AppendField(TIMECARD_FIRSTTCTEXT, field);
        }
    }
    const Rect bar = platform::DialogItemRect(g.dialog, kScrollPlace);
    HideDialogItem(g.dialog, kScrollPlace);
    // The range is 0 to 0 until SetScroll is told how many entries there are.
    g.scroll = NewControl(Win(), &bar, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    return true;
}

void BlankScreen() {
    for (BassTextHndl f : Fields()) SetTextOf(f, Str255());
}

// Writes the entries into the grid, starting at the one the scroll bar points to. It overwrites
// what the fields hold, so typed text must have gone through DumpScreen first. With keepFocus the
// caret stays in its field; otherwise it moves to the next free row.
void FillScreen(bool keepFocus) {
    const std::vector<BassTextHndl> fields = Fields();
    std::size_t k = 0;
    for (P7TCHndl e = EntryAt(ScrollValue()); e && k + kColumns <= fields.size(); e = (**e).next) {
        const P7TCRec rec = (**e).rec;
        // A blank entry takes no row here, while DumpScreen pairs rows and entries strictly by
        // position. The two agree as long as the blank entries stand behind the punches.
        if (rec.timeIn == 0) continue;
        SetTextOf(fields[k], timecard::DateText(rec.timeIn));
        SetTextOf(fields[k + 1], rec.timeOut ? timecard::ClockText(rec.timeIn, rec.inPart) : Str255());
        SetTextOf(fields[k + 2], rec.timeOut ? timecard::ClockText(rec.timeOut, rec.outPart) : Str255());
        SetTextOf(fields[k + 3], timecard::HoursText(rec.hours, rec.hundredths));
        SetTextOf(fields[k + 4], TIMECARD_RETURNTCJOB(SmallInt(rec.code)));
        k += kColumns;
    }
    // Rows left over are emptied, or they would go on showing the punches of the last fill.
    for (; k < fields.size(); ++k) SetTextOf(fields[k], Str255());
    if (keepFocus || fields.empty()) return;
    Deactivate();
    // The caret waits in the first empty row, where the next punch goes (the
    // first row when every row shown holds a punch).
    std::size_t row = 0;
    while (row + kColumns <= fields.size() && TextOf(fields[row]).size() != 0) row += kColumns;
    Activate(row + kColumns <= fields.size() ? fields[row] : fields[0]);
}

// What is wrong with the text of a field that does not read, naming it.
std::string FieldProblem(BassTextHndl field) {
    const Str255 text = TextOf(field);
    switch ((**field).inputKind) {
    case tcFieldDate: return timecard::DateProblem(text);
    case tcFieldHours:
        return "The hours \"" + text.utf8() + "\" are not hours of one day.  Please type 0 to 23.99.";
    case tcFieldTime:
        // TimeProblem gives an empty string for a text that does read, and the general message
        // below then serves.
        if (std::string why = timecard::TimeProblem(text); !why.empty()) return why;
        break;
    default: break;
    }
    return "The current text field cannot be converted to a correct value and must be corrected before going on.";
}

// The field with the caret reads (and is rewritten as it reads); otherwise
// the message names its text, which stays in the field, selected, for the
// person to correct.
bool FocusTextValid() {
    // No caret field counts as valid. TIMECARD_RESETTEXT does more than test: it writes the tidied
    // text back, so typing 8:5 comes out as 8:05 with its AM or PM on the 12-hour clock.
    if (!TIMECARD_CURRTCTEXT || TIMECARD_RESETTEXT(TIMECARD_CURRTCTEXT)) return true;
    BassTextHndl field = TIMECARD_CURRTCTEXT;
    utilities::StopMessage(Str255(FieldProblem(field)));
    // Checked again after the message, so the selection is put back just when the same field still
    // has the caret and the window still exists.
    if (TIMECARD_CURRTCTEXT == field && Win()) {
        SetPortWindowPort(Win());
        TESetSelect(0, 32767, (**field).te);
    }
    return false;
}

// The day of a date text at 00:00:00; false when it is no date.
bool DayOf(const Str255& text, LongWord& day) {
    DateTimeRec d{};
    if (!UTILITIES_MYSTRINGTODATE(text, d)) return false;
    // Midnight is needed because ReadClock adds the hours and minutes to this value as seconds.
    d.hour = d.minute = d.second = 0;
    unsigned long s = 0;
    DateToSeconds(&d, &s);
    day = LongWord(s);
    return true;
}

// Looks at the letter before a closing M: in "5:30 PM" that is P. upper must be a capital, as the
// small letter is worked out from it. A text shorter than two characters gives false.
bool NextToLastIs(const Str255& text, char upper) {
    const std::string_view s = text.bytes();
    return s.size() >= 2 && (s[s.size() - 2] == upper || s[s.size() - 2] == upper + ('a' - 'A'));
}

// Reads a time text into seconds after day and its minute field.
void ReadClock(const Str255& text, LongWord day, LongWord& seconds, SmallInt& part) {
    SmallInt hour = 0, minute = 0;
    timecard::SplitTime(text, hour, minute);
    const bool decimal = Bit(timecard::RuleFlags(), tcDecimalHours);
    if (decimal) {
        // The typed hundredths are kept as they are, since whole minutes cannot give them back: 33
        // becomes 20 minutes, and ClockText shows part in decimal mode.
        part = minute;
        minute = SmallInt(UTILITIES_ROUND(double(minute) / 100.0 * 60.0));
    } else {
        part = SmallInt(UTILITIES_ROUND(double(minute) / 60.0 * 100.0));
    }
    seconds = day + LongWord(std::clamp<int>(hour, 0, 23)) * 3600 + LongWord(std::clamp<int>(minute, 0, 59)) * 60;
}

// Returns false so that a check can show its message and leave in one statement.
bool Refuse(const char* text) {
    utilities::StopMessage(Str255(text));
    return false;
}

// Moves the grid's texts back into the entries, beginning at the entry the scroll bar points to.
// It stops at the first row that does not read, tells why and returns false; the rows above it are
// stored by then. Scrolling, saving and printing call it first, because they work from the
// entries. It does not touch the dirty flag.
bool DumpScreen() {
    if (!FocusTextValid()) return false;
    if (!TIMECARD_FIRSTENTRY) return true;
    const std::vector<BassTextHndl> fields = Fields();
    P7TCHndl e = EntryAt(ScrollValue());
    for (std::size_t k = 0; e && k + kColumns <= fields.size(); k += kColumns) {
        const Str255 date = TextOf(fields[k]), in = TextOf(fields[k + 1]), out = TextOf(fields[k + 2]),
                     hours = TextOf(fields[k + 3]), income = TextOf(fields[k + 4]);
        // An empty date means an empty row, whatever the other four fields hold.
        if (date.size() == 0) {
            // Fetched before the entry may be disposed of, since its link goes with it.
            P7TCHndl next = (**e).next;
            if ((**e).rec.timeIn != 0) {
                // The punch was erased: its entry goes and a blank one is added at the end.
                P7TCHndl* link = &TIMECARD_FIRSTENTRY;
                while (*link != e) link = &(**(*link)).next;
                *link = next;
                DisposeHandle(reinterpret_cast<Handle>(e));
                // One blank entry takes the place of the one removed, so the length of the list
                // stays the same and the scroll range still fits.
                timecard::AppendBlankEntry();
            }
            e = next;
            continue;
        }
        // The row is worked out on a copy and stored after the last check, so a row that is
        // refused leaves its entry as it was.
        P7TCRec rec = (**e).rec;
        LongWord day = 0;
        if (!DayOf(date, day)) {
            Str255 message("The date \"");
            message.append(date.bytes());
            message += "\" can't be turned into a regular date.  Please use the MM/DD/YY format.";
            utilities::StopMessage(message);
            return false;
        }
        if (in.size() > 0) {
            if (out.size() == 0) return Refuse("All \"In\" entries must have corresponding \"Out\" entries before going on!");
            // A time left in a field without Tab has not been read yet.
            for (const Str255& time : {in, out})
                if (const std::string why = timecard::TimeProblem(time); !why.empty()) return Refuse(why.c_str());
            ReadClock(in, day, rec.timeIn, rec.inPart);
            ReadClock(out, day, rec.timeOut, rec.outPart);
            // A time out before the time in belongs to the next day. In at 10:00 PM and out at
            // 6:00 AM are 79200 and 21600 seconds into the day; adding 86400 makes the second
            // 108000, eight hours later. Both tests lead to the same single addition, so a day is
            // not added twice. Equal times stay on one day.
            if ((NextToLastIs(in, 'P') && NextToLastIs(out, 'A')) || rec.timeOut < rec.timeIn) rec.timeOut += 86400;
        } else {
            if (hours.size() == 0) return Refuse("All entries with a date must also have a time before going on!");
            // The check runs on a copy because ReadHoursText rewrites its argument, and the field
            // should keep what was typed.
            if (Str255 checked = hours; !timecard::ReadHoursText(checked)) {
                Str255 message("The hours \"");
                message.append(hours.bytes());
                message += "\" are not hours of one day.  Please type 0 to 23.99.";
                utilities::StopMessage(message);
                return false;
            }
            // Midnight of the date keeps timeIn from being 0, which would mark the entry as blank;
            // timeOut 0 marks it as hours without clock times, and FillScreen and the printed
            // sheet go by that.
            rec.timeIn = day;
            rec.timeOut = 0;
            rec.inPart = rec.outPart = 0;
        }
        // The hours stored are the ones the Hours field shows, for rows with clock times too;
        // HandleTab is what figures them from In and Out. "8.5" is stored as 8 and 50, and an
        // empty text as 0 and 0.
        timecard::SplitDuration(hours, rec.hours, rec.hundredths);
        // The entry holds the code, not the text, so a name that matches no income source cannot
        // be stored and the row is refused.
        const SmallInt code = TIMECARD_RETURNTCJOBNUM(income);
        if (code == kNimblNoMatch) {
            Str255 message("\"");
            message.append(income.bytes());
            message += "\" is not one of the company's income sources.  Please choose one before going on.";
            utilities::StopMessage(message);
            return false;
        }
        rec.code = code;
        (**e).rec = rec;
        e = (**e).next;
    }
    return true;
}

void SetScroll(SmallInt maximum, SmallInt value) {
    if (!g.scroll) return;
    // The maximum goes first, because a control holds its value within its range and would cut a
    // higher new value down to the old maximum.
    SetControlMaximum(g.scroll, maximum);
    SetControlValue(g.scroll, value);
}

// Moves the caret to the next field that needs typing, filling in those it passes. A caret field
// that does not read keeps the caret where it is.
void HandleTab(bool backwards) {
    if (!TIMECARD_CURRTCTEXT || !FocusTextValid()) return;
    Deactivate();
    const std::vector<BassTextHndl> fields = Fields();
    const auto at = std::find(fields.begin(), fields.end(), TIMECARD_CURRTCTEXT);
    long index = at == fields.end() ? 0 : long(at - fields.begin());
    const bool straightIntoIncome = Bit(timecard::RuleFlags(), tcHoursByCode);
    auto step = [&] { index += backwards ? -1 : 1; };
    step();
    // Going back from the very first field wraps round to the last one on the screen.
    if (backwards && index < 0) index = long(fields.size()) - 1;
    for (;;) {
        if (index < 0 || index >= long(fields.size())) break;
        BassTextHndl c = fields[std::size_t(index)];
        // Two places before Hours is In. When In is filled the hours follow from the clock times,
        // so they are figured and the field is passed by; with In empty the caret stops here for
        // the hours to be typed.
        if ((**c).inputKind == tcFieldHours && index >= 2 && TextOf(fields[std::size_t(index - 2)]).size() > 0) {
            TIMECARD_CALCTCHOURS(c);
            step();
            continue;
        }
        // Without the tcHoursByCode rule the income source is not a tab stop: an empty one becomes
        // "Regular Pay" and a chosen one is kept.
        if ((**c).inputKind == tcFieldText && !straightIntoIncome) {
            if (TextOf(c).size() == 0) SetTextOf(c, Str255("Regular Pay"));
            step();
            continue;
        }
        break;
    }
    if (index < 0) index = 0;
    if (index >= long(fields.size())) {
        DumpScreen();
        // Tabbing past the last row moves the grid on by one entry: range and position both go up
        // by 1, the refill frees the bottom row, and the caret goes to its date. With 14 rows
        // there are 70 fields, so that is field 65.
        SetScroll(SmallInt(GetControlMaximum(g.scroll) + 1), SmallInt(ScrollValue() + 1));
        FillScreen(true);
        index = long(fields.size()) - kColumns;
        // The freed row needs an entry of its own, or DumpScreen would run out of entries before
        // reaching it and the punch typed there would not be stored.
        timecard::AppendBlankEntry();
    }
    Activate(fields[std::size_t(index)]);
}

// Called again and again by TrackControl while the mouse is held on an arrow or a page area. It
// refills the grid without reading it, so HandleMouse calls DumpScreen before the tracking starts.
void Prescroll(ControlHandle control, ControlPartCode part) {
    const SmallInt value = GetControlValue(control), maximum = GetControlMaximum(control);
    SmallInt next = value;
    switch (part) {
    case kControlDownButtonPart: next = SmallInt(value + 1); break;
    case kControlUpButtonPart: next = SmallInt(value - 1); break;
    // A page is 10 entries, fewer than the 14 rows shown, so some rows stay in view to go by.
    case kControlPageDownPart: next = SmallInt(value + 10); break;
    case kControlPageUpPart: next = SmallInt(value - 10); break;
    default: return;
    }
    // Held within the range: a page up from 3 would give -7 and stops at 0. At either end nothing
    // changes, and the test below then saves the refill.
    next = SmallInt(std::clamp<int>(next, 0, maximum));
    if (next == value) return;
    SetControlValue(control, next);
    FillScreen(true);
}

// ---- Employees ---------------------------------------------------------------------

Str255 Unmarked(const Str255& name) {
    std::string_view s = name.bytes();
    // One leading character 3 or 13 is dropped, so that a marked row compares equal to the plain
    // name and can serve to find the employee's file.
    if (!s.empty() && (s[0] == 3 || s[0] == 13)) s.remove_prefix(1);
    return Str255::fromBytes(s);
}

// A row of the main list that names no employee: "New Employee Settings" and
// the HR tab's "Employee List Settings".
bool IsSettingsRow(const Str255& text) {
    const Str255 name = Unmarked(text);
    return name == Str255(kNewEmployeeSettings) || name == Str255(kEmployeeListSettings);
}

// The search starts at the top row, so the first selected row is the answer; -1 stands for no
// selection and for no list.
SmallInt SelectedRow(ListHandle list) {
    Cell cell{0, 0};
    return list && LGetSelect(true, &cell, list) ? cell.v : SmallInt(-1);
}

Str255 RowName(ListHandle list, SmallInt row) {
    Str255 text;
    UTILITIES_GETSTRINGINLIST(list, Cell{row, 0}, text);
    return Unmarked(text);
}

// The name caption (item 6), always in the window's own system font,
// whatever font the grid's drawing left in the port.
void ShowName(const Str255& name) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(Win());
    TextFont(systemFont);
    TextSize(0);
    TextFace(0);
    utilities::SetDialogItemString(g.dialog, kNameItem, name);
    SetPort(saved);
}

// The state without an employee: nothing to scroll, empty fields, and typing refused until one is
// chosen. It does not release entries; callers do that beforehand.
void NoEmployee() {
    SetScroll(0, 0);
    BlankScreen();
    TIMECARD_TCCANEDIT = false;
    ShowName(Str255());
}

// Loads an employee's punches; false (alert 541, the window closing) when that fails.
bool LoadEmployee(const Str255& name) {
    // The entries of the employee shown before go first. Unsaved punches are lost here, so callers
    // settle them beforehand, except Revert, which means to drop them.
    TIMECARD_BAGHANDLES();
    ShowName(name);
    // Stays set for as long as the employee is shown; Save names the written file from it.
    TIMECARD_TCCURFILE = timecard::PunchFileName(name);
    if (!TIMECARD_DLCURRENTTCRECS()) {
        TIMECARD_BAGHANDLES();
        StopAlert(kNotLoadedAlert, nullptr);
        // RunLoop ends on this. When the first load during opening fails, the loop is entered and
        // left without waiting for an event.
        g.closing = true;
        return false;
    }
    // The card opens at its top: its first punches show, the later ones a scroll away.
    const SmallInt n = timecard::CountEntries();
    // With 20 entries and 14 rows the bar runs from 0 to 6, and at 6 the last entry stands in the
    // last row. With 14 or fewer there is nothing to scroll.
    SetScroll(SmallInt(std::max(0, n - kVisibleRows)), 0);
    MakeDirty(false);
    FillScreen(false);
    TIMECARD_TCCANEDIT = true;
    return true;
}

// The punches shown written to the employee's punch file, and that told (a
// file that could not be written is told by the writer).
bool Save() {
    // The order matters: the grid is read into the entries, the entries are written, and the flag
    // is cleared after both have worked. A failure on the way leaves the punches marked as
    // unsaved.
    if (!DumpScreen()) return false;
    if (!TIMECARD_SAVETCRECORDS()) return false;
    MakeDirty(false);
    FSSpec file{};
    FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[1], TIMECARD_TCCURFILE, &file);
    utilities::TellWritten("The time card of " + utilities::DialogItemString(g.dialog, kNameItem).utf8(),
                           utilities::WrittenWhere(file));
    return true;
}

// Alert 1000 over unsaved punches: true when the action may go on.
bool SettleChanges(const char* action) {
    if (!TIMECARD_TCISDIRTY) return true;
    ParamText(Str255("time records"), Str255(action), Str255(), Str255());
    switch (CautionAlert(kSaveChangesAlert, nullptr)) {
    // A save that fails answers false as well, so the switch, close or import does not go ahead
    // and lose the punches.
    case 1: return Save();
    // Giving up the punches just clears the flag; the changed entries stay in memory until the
    // caller reloads or closes.
    case 2: MakeDirty(false); return true;
    default: return false;
    }
}

// Runs after the list has already moved its selection, which is why the row selected before the
// click has to be passed in.
void SwitchEmployee(SmallInt previousRow) {
    const SmallInt row = SelectedRow(g.employees);
    // A click on the employee already shown must not reload, as that would drop punches still
    // being typed.
    if (row == previousRow) return;
    if (!SettleChanges("switching")) {
        // The action was called off, so the selection goes back to the employee whose punches are
        // still in the grid.
        if (row >= 0) LSetSelect(false, Cell{row, 0}, g.employees);
        if (previousRow >= 0) LSetSelect(true, Cell{previousRow, 0}, g.employees);
        return;
    }
    // Needed for the case without a row, since NoEmployee leaves the entries alone.
    TIMECARD_BAGHANDLES();
    if (row >= 0) LoadEmployee(RowName(g.employees, row));
    else NoEmployee();
    EnableButton(kReportsItem, true);
}

void Revert() {
    ParamText(utilities::DialogItemString(g.dialog, kNameItem), Str255(), Str255(), Str255());
    if (CautionAlert(kRevertAlert, nullptr) != 1) return;
    // Loading the same employee again replaces the typed punches with those in the file and clears
    // the dirty flag.
    LoadEmployee(utilities::DialogItemString(g.dialog, kNameItem));
}

// ---- Drawing ------------------------------------------------------------------------

void DrawCentred(SmallInt x, SmallInt y, const char* text) {
    const Str255 s(text);
    MoveTo(SmallInt(x - StringWidth(s) / 2), y);
    DrawString(s);
}

void DrawWindow() {
    SetPortWindowPort(Win());
    // The font is set again on every redraw because the port keeps whatever was used last: the
    // dialog's captions need the system font, the grid and its headings Geneva 9, and the system
    // font is left behind for later dialog drawing.
    TextFont(systemFont);  // the dialog's captions in its own font
    TextSize(0);
    TextFace(0);
    DrawDialog(g.dialog);
    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(0);
    // The headings stand at fixed window positions, so they must be moved by hand when a column
    // resource changes.
    DrawCentred(192, 105, "Date:");
    DrawCentred(248, 105, "In:");
    DrawCentred(307, 105, "Out:");
    DrawCentred(357, 105, "Hours:");
    DrawCentred(424, 105, "Income Source:");
    for (BassTextHndl f : Fields()) basstext::DrawField(f);
    if (g.employees) UTILITIES_UPDATESMALLLIST(g.employees);
    DrawControls(Win());
    TextFont(systemFont);
    TextSize(0);
}

// ---- Events ------------------------------------------------------------------------

void IncomePopup(BassTextHndl field, Point local) {
    MenuRef menu = GetMenu(kIncomePopupMenu);
    if (!menu) return;
    // PopUpMenuSelect needs the menu in the menu list; hierMenu puts it there without showing it
    // in the menu bar. It is taken out again after the choice.
    InsertMenu(menu, hierMenu);
    const Str255 current = TextOf(field);
    SmallInt marked = 1;
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 item;
        GetMenuItemText(menu, i, item);
        // Capitals make no difference but accents do. The match gets the mark and opens under the
        // mouse; without a match the first item does.
        const bool same = EqualString(item, current, false, true);
        SetItemMark(menu, i, same ? 165 : noMark);
        if (same) marked = i;
    }
    Point global = local;
    // The click came in window coordinates, while the popup is placed on the screen.
    LocalToGlobal(&global);
    const long choice = PopUpMenuSelect(menu, global.v, global.h, marked);
    DeleteMenu(kIncomePopupMenu);
    // The low half of the result is the item number, 0 when nothing was chosen. The menu itself is
    // still there after DeleteMenu, which just takes it off the list, so its text can be read
    // below.
    const SmallInt item = SmallInt(choice & 0xFFFF);
    if (item <= 0) return;
    Str255 text;
    GetMenuItemText(menu, item, text);
    SetTextOf(field, text);
    MakeDirty(true);
}

void TypeChar(BassTextHndl field, uint8_t ch, bool shift);

// Command-A, C, X and V and the Clear key on the field with the caret: the
// text is selected, copied, cut or cleared, and a paste is typed character
// by character through the field's key filter. True when the key was one.
bool EditCommand(EventRecord& event) {
    BassTextHndl field = TIMECARD_CURRTCTEXT;
    if (!field) return false;
    const char c = char(event.message & charCodeMask);
    // The Command key is not tested here: HandleKey calls this for Command keys and for Clear
    // alone, and a plain x or v must not be sent in.
    const bool changes = IsClearKey(event) || c == 'x' || c == 'X' || c == 'v' || c == 'V';
    // Only Select All and Copy leave the punches alone.
    if (changes && !TIMECARD_TCCANEDIT) return false;
    bool changed = false;
    if (!utilities::OwnFieldEditCommand(g.dialog, (**field).te, event, &changed,
                                        [field](uint8_t typed) { TypeChar(field, typed, false); }))
        return false;
    // Marked as unsaved just when the text was really altered, so Copy and Select All do not
    // enable Save.
    if (changed) MakeDirty(true);
    return true;
}

// Sorts a key in a fixed order: Command keys, Clear, the test for an employee, then moving,
// erasing and typing. A key that closes the window just sets hit, and RunLoop passes it to
// Dispatch as if the Close button had been clicked.
void HandleKey(EventRecord& event, DialogItemIndex& hit) {
    const uint8_t ch = uint8_t(event.message & charCodeMask);
    const bool shift = (event.modifiers & shiftKey) != 0;
    if (event.modifiers & cmdKey) {
        // The editing keys are tried first; those the field takes do not reach the commands below.
        if (EditCommand(event)) return;
        if ((ch == 'P' || ch == 'p') && SelectedRow(g.employees) >= 0) {
            // The time sheet of the employee shown, for a frame the person confirms.
            TCUTILS_GLOBALTCTIMEFRAME.kind = tcPurposePrint;
            // DumpScreen comes first because the sheet is printed from the entries, not from the
            // fields. A row that does not read, or a cancelled frame dialog, means no printing.
            if (DumpScreen() && TCUTILS_TCDATEOPTIONS(TCUTILS_GLOBALTCTIMEFRAME))
                TIMECARD_PRINTTIMECARD(utilities::DialogItemString(g.dialog, kNameItem));
            InvalidateWindow();
        }
        if ((ch == 'S' || ch == 's') && TIMECARD_TCISDIRTY) Save();
        if ((ch == 'L' || ch == 'l') && TIMECARD_TCCANEDIT && TIMECARD_CURRTCTEXT &&
            (**TIMECARD_CURRTCTEXT).displayKind == kIncomeSourceDisplayKind) {
            if (NIMBLER_DISPLAYNIMBL((**TIMECARD_CURRTCTEXT).te, TIMECARD_FIRSTSEARCH) != kNimblNoMatch) MakeDirty(true);
            hit = 0;
        }
        if (ch == '.' || ch == 'W' || ch == 'w') {
            hit = kCloseItem;
            return;
        }
        // Quit is every login's own command: the window closes as at
        // Command-W (asking about punches not saved), then the program quits.
        if (ch == 'Q' || ch == 'q') {
            g.quitAsked = true;
            hit = kCloseItem;
            return;
        }
        // Any other key stands for its menu command, which the window does
        // not run: a command the login may not use is refused with the one
        // message, as at every other window.
        const bool own = ch == 'P' || ch == 'p' || ch == 'S' || ch == 's' || ch == 'L' || ch == 'l';
        if (!own) {
            const long choice = mainloops::MenuKeyForLogin(SmallInt(ch));
            // The high half of the choice is the menu and the low half the item; 0 means the key
            // stands for no command.
            if (choice != 0) mainloops::RefuseCommand(SmallInt(choice >> 16), SmallInt(choice & 0xFFFF));
            HiliteMenu(0);
        }
        return;
    }
    if (IsClearKey(event) && EditCommand(event)) return;
    // Placed after the Command keys, so the window can be closed or the program quit with no
    // employee chosen.
    if (!TIMECARD_TCCANEDIT) {
        utilities::StopMessage(Str255("Please select an employee from the list before working with this screen!"));
        return;
    }
    BassTextHndl field = TIMECARD_CURRTCTEXT;
    if (!field) return;
    // Enter moves on just as Tab does. Return is another character and falls among the control
    // keys below, which type nothing.
    if (ch == kEnterCharCode || ch == kTabCharCode) {
        HandleTab(platform::TabGoesBack(event));
        return;
    }
    if (ch == kBackspaceCharCode) {
        MakeDirty(true);
        // Goes straight to the field, since the key filter judges characters to be typed and would
        // turn this one away.
        TEKey(ch, (**field).te);
        return;
    }
    if (ch >= kLeftArrowCharCode && ch <= kDownArrowCharCode) {
        TEKey(ch, (**field).te);  // the caret moves; the punches stay as they are
        return;
    }
    // Escape and the other control keys type nothing.
    if (ch < kSpaceCharCode) return;
    TypeChar(field, ch, shift);
}

// The one way in for typed and pasted characters. What the filter turns away changes neither the
// field nor the dirty flag.
void TypeChar(BassTextHndl field, uint8_t ch, bool shift) {
    if (!TIMECARD_CHECKTEXT(field, ch, shift)) return;
    const bool time = (**field).inputKind == tcFieldTime;
    // One key can stand for two letters: + types PM and - types AM in a time field. On the 24-hour
    // clock the filter does not let them get this far.
    std::string typed = time && ch == '+' ? "PM" : time && ch == '-' ? "AM" : std::string(1, char(ch));
    if ((**field).inputKind == tcFieldDate && (ch == 'T' || ch == 't')) {
        unsigned long now = 0;
        GetDateTime(&now);
        typed = std::string(utilities::ShortDateText(LongWord(now)).bytes());
    }
    for (char c : typed) TEKey(uint8_t(c), (**field).te);
    MakeDirty(true);
    if ((**field).displayKind == kIncomeSourceDisplayKind) NIMBLER_SEARCHNIMBL((**field).te, TIMECARD_FIRSTSEARCH);
}

// Tries the places a click can land in order: the title bar, the scroll bar, the employee list,
// the grid, and last the dialog's own items, which come back through hit.
void HandleMouse(const EventRecord& event, DialogItemIndex& hit) {
    WindowPtr w = nullptr;
    const WindowPartCode part = FindWindow(event.where, &w);
    if (w != Win()) return;
    if (part == inDrag) {
        DragWindow(w, event.where, &GLOBALVARIABLES_DRAGRECT);
        return;
    }
    if (part != inContent) return;
    // GlobalToLocal works on the current port, so the window's port must be set before the point
    // is converted.
    SetPortWindowPort(w);
    Point local = event.where;
    GlobalToLocal(&local);
    ControlHandle control = nullptr;
    const ControlPartCode cpart = FindControl(local, w, &control);
    if (control && control == g.scroll) {
        // Scrolling refills the fields, so their texts are stored first; a row that does not read
        // stops the scroll.
        if (!DumpScreen()) return;
        if (cpart == kControlIndicatorPart) {
            // Dragging the indicator has no action routine, so the grid is refilled once, when the
            // mouse is let go. Arrows and page areas refill through Prescroll while the button is
            // down.
            TrackControl(control, local, nullptr);
            FillScreen(true);
        } else if (cpart != 0) {
            TrackControl(control, local, NewControlActionUPP(&Prescroll));
        }
        if (TIMECARD_CURRTCTEXT) TESetSelect(0, 32767, (**TIMECARD_CURRTCTEXT).te);
        return;
    }
    const Rect listRect = platform::DialogItemRect(g.dialog, kEmployeeList);
    if (g.employees && PtInRect(local, &listRect)) {
        // Read before LClick, which changes the selection itself.
        const SmallInt before = SelectedRow(g.employees);
        LClick(local, event.modifiers, g.employees);
        SwitchEmployee(before);
        return;
    }
    for (BassTextHndl f : Fields()) {
        const Rect view = (**(**f).te).viewRect;
        if (!PtInRect(local, &view)) continue;
        // Where the rules keep the income source out of the tab order, a click opens the menu of
        // sources; with tcHoursByCode the field takes the caret for typing.
        if ((**f).displayKind == kIncomeSourceDisplayKind && TIMECARD_TCCANEDIT &&
            !Bit(timecard::RuleFlags(), tcHoursByCode)) {
            IncomePopup(f, local);
            return;
        }
        if ((**f).displayKind == 2 || (**f).displayKind == 3) return;
        // The field being left is not read here. DumpScreen checks the rows again later, which is
        // why it tests times and hours itself.
        Deactivate();
        Activate(f);
        // Comes after Activate, which selects the whole text; the click then puts the caret where
        // the mouse is.
        TEClick(local, (event.modifiers & shiftKey) != 0, (**f).te);
        return;
    }
    DialogPtr which = nullptr;
    DialogItemIndex item = 0;
    if (DialogSelect(&event, &which, &item) && which == g.dialog) hit = item;
}

// Carries out an item, whether it was clicked or stood in for by a key.
void Dispatch(DialogItemIndex hit) {
    switch (hit) {
    case kHelpItem:
        hmhelp::ShowDialogHelp(g.help, Win(), kHelpPage);
        break;
    case kCloseItem:
        // Just asks for the end; the window is taken down after RunLoop has returned.
        if (SettleChanges("closing")) g.closing = true;
        break;
    case kRevertItem:
        if (TIMECARD_TCISDIRTY) Revert();
        break;
    case kReportsItem: {
        TIMECARD_PRINTTIMECARDREPORTS(TCUTILS_GLOBALTCTIMEFRAME);
        InvalidateWindow();
        break;
    }
    case kSaveItem:
        if (TIMECARD_TCISDIRTY) Save();
        break;
    case kImportItem: {
        // Typed punches are saved or given up first: the import rewrites the punch files.
        if (!SettleChanges("importing")) break;
        RemoteTimeCard();
        // The entries in memory date from before the import, so the selected employee is loaded
        // again, or saving later would write the old punches over the imported ones.
        const SmallInt row = SelectedRow(g.employees);
        TIMECARD_BAGHANDLES();
        if (row >= 0) LoadEmployee(RowName(g.employees, row));
        else NoEmployee();
        InvalidateWindow();
        break;
    }
    default:
        break;
    }
}

void RunLoop() {
    while (!g.closing) {
        if (TIMECARD_CURRTCTEXT) TEIdle((**TIMECARD_CURRTCTEXT).te);
        EventRecord event{};
        // The window runs its own loop, so the events of the whole program arrive here while it is
        // open. A sleep of 0 brings the loop round quickly enough for TEIdle to blink the caret.
        WaitNextEvent(everyEvent, &event, 0, nullptr);
        // An event the help has dealt with goes no further.
        if (HMHELPMANAGER_HMPROCESSEVENT(event, g.help)) continue;
        DialogItemIndex hit = 0;
        switch (event.what) {
        case keyDown:
        case autoKey:
            SetPortWindowPort(Win());
            HandleKey(event, hit);
            break;
        case mouseDown:
            HandleMouse(event, hit);
            break;
        case updateEvt:
            if (EventWindow(event) == Win()) {
                // BeginUpdate and EndUpdate must enclose the drawing: they clear the update
                // region, and without them the same update event would keep coming back.
                BeginUpdate(Win());
                DrawWindow();
                EndUpdate(Win());
            } else {
                // Other windows still need drawing, and the program's usual loop is not running to
                // do it.
                DotheUpdate(event);
            }
            break;
        case osEvt:
            if (((event.message >> 24) & 0xFF) == suspendResumeMessage && (event.message & resumeFlag))
                CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
            break;
        default:
            break;
        }
        if (hit != 0) Dispatch(hit);
        if (!g.closing) g.quitAsked = false;  // the close was cancelled: so is the quit
    }
}

// Takes everything down, parts before the dialog that holds them. The scroll bar is not disposed
// of here because it goes with its window. keepMainWindow must be the value the window was opened
// with, so that a main window hidden then is shown again.
void Close(bool keepMainWindow) {
    TIMECARD_BAGHANDLES();
    NIMBLER_KILLNIMBL(TIMECARD_FIRSTSEARCH);
    RCNFUTILS_KILLRCNFS(TIMECARD_FIRSTTCTEXT);
    TIMECARD_FIRSTTCTEXT = TIMECARD_CURRTCTEXT = nullptr;
    if (g.employees) LDispose(g.employees);
    HMHELPMANAGER_HMSHUTDOWN(g.help);
    DisposeDialog(g.dialog);
    DeleteMenu(kEmployeeListsMenu);
    if (!keepMainWindow && GLOBALVARIABLES_EZWINDOW) {
        WindowPtr main = static_cast<WindowPtr>(GLOBALVARIABLES_EZWINDOW);
        ShowWindow(main);
        SelectWindow(main);
    }
    // Comes last because the steps above still need the handles in g. It clears quitAsked too, so
    // that has to be read before this call.
    g = Window{};
    TIMECARD_TCISDIRTY = TIMECARD_TCCANEDIT = false;
}

}  // namespace

// Null while no time-card window is open, so callers must test the result.
ListHandle timecard::WindowEmployeeList() { return g.dialog ? g.employees : nullptr; }
ControlHandle timecard::WindowGridScrollBar() { return g.dialog ? g.scroll : nullptr; }

// Opens the window, runs it until it closes and puts the caller's port back; the call does not
// return while the window is open.
void TIMECARD_ACCESSTIMECARD(bool keepMainWindow) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    g = Window{};
    TIMECARD_FIRSTENTRY = nullptr;
    TIMECARD_FIRSTSEARCH = NIMBLER_DLNIMBL(1);
    if (!keepMainWindow && GLOBALVARIABLES_EZWINDOW) HideWindow(static_cast<WindowPtr>(GLOBALVARIABLES_EZWINDOW));
    g.dialog = GetNewDialog(kTimeCardDialog, nullptr, kFirstWindowOfClass);
    if (!g.dialog || !PrepareGrid()) {
        // Close can cope with a window half built, since the parts not yet made are still null in
        // g or in the globals.
        if (g.dialog) Close(keepMainWindow);
        SetPort(saved);
        return;
    }
    SetDialogDefaultItem(g.dialog, 0);
    // Set by hand so that MakeDirty sees a change and really switches the Revert and Save buttons
    // off.
    TIMECARD_TCISDIRTY = true;
    MakeDirty(false);

    // The employees of the main window's list, without its settings rows
    // (the stationery row, and the HR tab's list settings).
    ListHandle main = GLOBALVARIABLES_EZEMPLIST;
    const SmallInt mainRows = main ? LRowCount(main) : SmallInt(0);
    const SmallInt mainSelected = SelectedRow(main);
    std::vector<Str255> names;
    SmallInt selected = -1;
    for (SmallInt r = 0; r < mainRows; ++r) {
        Str255 text;
        UTILITIES_GETSTRINGINLIST(main, Cell{r, 0}, text);
        if (IsSettingsRow(text)) continue;
        // The selection is counted in the shortened list. With a settings row on top and the
        // second employee chosen, the main list's row 2 becomes row 1 here.
        if (r == mainSelected) selected = SmallInt(names.size());
        // The text goes in with its leading mark, if it has one; RowName takes the mark off when
        // the name is used.
        names.push_back(text);
    }
    g.employees = UTILITIES_CREATESMALLLIST(g.dialog, kEmployeeList, SmallInt(names.size()), 0);
    for (std::size_t r = 0; r < names.size() && g.employees; ++r)
        UTILITIES_SETSTRINGINLIST(g.employees, Cell{SmallInt(r), 0}, names[r], false);

    TIMECARD_TCCANEDIT = true;
    g.help = hmhelp::OpenDialogHelp(Win());
    ShowWindow(Win());
    SelectWindow(Win());
    // The employee selected in the main window is opened at once, so the selection must be made
    // before RowName reads it.
    if (selected >= 0 && g.employees) {
        LSetSelect(true, Cell{selected, 0}, g.employees);
        LAutoScroll(g.employees);
        LoadEmployee(RowName(g.employees, selected));
        EnableButton(kReportsItem, true);
    } else {
        NoEmployee();
        // The caret is shown, but typing is answered with a message until an employee is chosen.
        Activate(TIMECARD_FIRSTTCTEXT);
    }
    UTILITIES_SETUPMM(g.dialog);
    RunLoop();
    // Kept aside because Close resets g.
    const bool quit = g.quitAsked;
    Close(keepMainWindow);
    SetPort(saved);
    // The quit goes the way every quit request goes, to the program's own
    // Quit (which the time-card login's end of run makes needless).
    if (quit && !GLOBALVARIABLES_SECONDARYSEC.signedIn) platform::PostAppleEvent(kCoreEventClass, kAEQuitApplication);
}

// The job list editor: a resizable window listing the company's jobs in two
// columns (title and description), one text field at a time over the cell
// being edited, a scroll bar, and in its choosing mode a first column in
// which the jobs that share a check line are ticked.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "calc/JobCosting.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/BassTextSupport.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

DialogPtr JOBCOSTING_V14JOBSDIALOG = nullptr;
ControlHandle JOBCOSTING_V14JOBSSCROLL = nullptr;
Rect JOBCOSTING_V14JOBSAREA{};
Rect JOBCOSTING_V14JOBSHEADERAREA{};
Rect JOBCOSTING_V14JOBSLEFTAREA{};
Rect JOBCOSTING_V14JOBSRIGHTAREA{};
Rect JOBCOSTING_V14JOBSHEADERLEFT{};
Rect JOBCOSTING_V14JOBSHEADERRIGHT{};
JobListHndl JOBCOSTING_V14JOBSCURRENTHNDL = nullptr;
bool JOBCOSTING_V14JOBSEDITINGRIGHT = false;
bool JOBCOSTING_V14SHOWASSIGNCOLUMN = false;
SmallInt JOBCOSTING_V14GLOBALLINESELECTED = -1;

namespace {

// The one text field of the editor and whether it was typed in.
BassTextHndl gField = nullptr;
bool gEdited = false;

void ResetJobEditorGlobals() {
    JOBCOSTING_V14JOBSDIALOG = nullptr;
    JOBCOSTING_V14JOBSSCROLL = nullptr;
    JOBCOSTING_V14JOBSAREA = JOBCOSTING_V14JOBSHEADERAREA = JOBCOSTING_V14JOBSLEFTAREA = Rect{};
    JOBCOSTING_V14JOBSRIGHTAREA = JOBCOSTING_V14JOBSHEADERLEFT = JOBCOSTING_V14JOBSHEADERRIGHT = Rect{};
    JOBCOSTING_V14JOBSCURRENTHNDL = nullptr;
    JOBCOSTING_V14JOBSEDITINGRIGHT = false;
    JOBCOSTING_V14SHOWASSIGNCOLUMN = false;
    JOBCOSTING_V14GLOBALLINESELECTED = -1;
    gField = nullptr;
    gEdited = false;
}
const GlobalReset kResetJobEditorGlobals(&ResetJobEditorGlobals);

constexpr SmallInt kJobsDialog = 15300;
enum : DialogItemIndex {
    kOKItem = 1,
    kCancelItem = 2,
    kDeleteItem = 3,
    kListItem = 5,
    kHeadsItem = 6,
    kDescriptionItem = 8,
    kTitleItem = 9,
    kChoosingNote = 10,
};
constexpr SmallInt kLineHeight = 17;
constexpr SmallInt kAssignWidth = 40;
constexpr SmallInt kScrollWidth = 16;
constexpr SmallInt kPageLines = 20;
constexpr SmallInt kMinWidth = 520;
constexpr SmallInt kMinHeight = 311;
constexpr Byte kTitleLength = 50;
constexpr Byte kDescriptionLength = 200;
constexpr uint8_t kCheckMark = 195;  // √ in MacRoman
constexpr LongInt kChosenBit = LongInt(0x80000000u);

WindowPtr Window() { return GetDialogWindow(JOBCOSTING_V14JOBSDIALOG); }

SmallInt JobCount() {
    SmallInt n = 0;
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next) ++n;
    return n;
}

SmallInt PositionOf(JobListHndl job) {
    SmallInt k = 0;
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next, ++k)
        if (j == job) return k;
    return JobCount();  // nil: the empty line below the last job
}

JobListHndl JobAtPosition(SmallInt position) {
    JobListHndl j = JOBCOSTING_FIRSTJOB;
    for (SmallInt k = 0; j && k < position; ++k) j = (**j).next;
    return position >= 0 ? j : nullptr;
}

SmallInt FirstVisible() { return JOBCOSTING_V14JOBSSCROLL ? GetControlValue(JOBCOSTING_V14JOBSSCROLL) : 0; }

void UseListFont() { jobcosting::UseJobListFont(); }
Str255 Fitted(const Str255& text, SmallInt width) { return jobcosting::FittedText(text, width); }

// The cell of a visible line (1-based) in a column.
Rect CellRect(SmallInt line, bool right) {
    const Rect& column = right ? JOBCOSTING_V14JOBSRIGHTAREA : JOBCOSTING_V14JOBSLEFTAREA;
    const SmallInt top = SmallInt(JOBCOSTING_V14JOBSHEADERAREA.bottom + (line - 1) * kLineHeight);
    return Rect{top, column.left, SmallInt(top + kLineHeight), column.right};
}

Rect AssignCell(SmallInt line) {
    const SmallInt top = SmallInt(JOBCOSTING_V14JOBSHEADERAREA.bottom + (line - 1) * kLineHeight);
    return Rect{top, JOBCOSTING_V14JOBSAREA.left, SmallInt(top + kLineHeight),
                SmallInt(JOBCOSTING_V14JOBSAREA.left + kAssignWidth)};
}

void DrawCheckMark(SmallInt line, bool on) {
    Rect cell = AssignCell(line);
    InsetRect(&cell, 1, 1);
    EraseRect(&cell);
    if (!on) return;
    UseListFont();
    const Str255 mark = Str255::fromBytes(std::string(1, char(kCheckMark)));
    MoveTo(SmallInt((cell.left + cell.right - StringWidth(mark)) / 2), SmallInt(cell.bottom - 4));
    DrawString(mark);
}

// Takes the field away (its text is not stored here).
void RemoveField() {
    if (!gField) return;
    basstext::DisposeField(gField);
    gField = nullptr;
    gEdited = false;
}

// Stores the field when it was typed in, then takes it away.
void StoreAndRemoveField() {
    if (gField && gEdited) JOBCOSTING_V14SAVEJOBUPDATE();
    RemoveField();
}

}  // namespace

void jobcosting::UseJobListFont() {
    TextFont(kFontIDGeneva);
    TextSize(10);
    TextFace(normal);
}

Str255 jobcosting::FittedText(const Str255& text, SmallInt width) {
    std::string bytes(text.bytes());
    while (!bytes.empty() && StringWidth(Str255::fromBytes(bytes)) > width) bytes.pop_back();
    return Str255::fromBytes(bytes);
}

BassTextHndl jobcosting::OpenCellField(const Rect& cell, Byte inputKind, Byte maxLength, SmallInt just,
                                       const Str255& text) {
    UseJobListFont();
    BassTextHndl field = basstext::NewField(cell, inputKind, maxLength, 0, just);
    if (!field) return nullptr;
    const std::string bytes(text.bytes());
    TEHandle te = (**field).te;
    TESetText(bytes.data(), long(bytes.size()), te);
    TESetSelect(0, 32767, te);
    TEActivate(te);
    return field;
}

bool jobcosting::TypeIntoField(BassTextHndl field, const EventRecord& event) {
    const uint8_t ch = uint8_t(event.message & charCodeMask);
    if (!field || !BASSTEXTSUPPORT_CHECKBASSTEXT(field, ch, (event.modifiers & shiftKey) != 0)) return false;
    TEKey(SmallInt(ch), (**field).te);
    basstext::DrawField(field);
    return true;
}

void jobcosting::TrackListScroll(ControlHandle bar, Point local, ControlPartCode hit, ControlActionUPP action,
                                 void (*redraw)()) {
    if (hit == kControlIndicatorPart) {
        TrackControl(bar, local, nullptr);
        redraw();
    } else if (hit != 0) {
        TrackControl(bar, local, action);
    }
}

void jobcosting::HandleWindowEvent(const EventRecord& event, WindowPtr own, void (*draw)()) {
    if (event.what == updateEvt) {
        if (EventWindow(event) != own) {
            DotheUpdate(event);
            return;
        }
        BeginUpdate(own);
        draw();
        EndUpdate(own);
    } else if (event.what == osEvt && ((event.message >> 24) & 0xFF) == suspendResumeMessage &&
               (event.message & resumeFlag)) {
        CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
    }
}

// ---- Layout --------------------------------------------------------------------------------

void JOBCOSTING_V14SETUPJOBTEXTS() {
    DialogPtr d = JOBCOSTING_V14JOBSDIALOG;
    JOBCOSTING_V14JOBSAREA = platform::DialogItemRect(d, kListItem);
    JOBCOSTING_V14JOBSHEADERAREA = platform::DialogItemRect(d, kHeadsItem);
    JOBCOSTING_V14JOBSRIGHTAREA = platform::DialogItemRect(d, kDescriptionItem);
    JOBCOSTING_V14JOBSLEFTAREA = platform::DialogItemRect(d, kTitleItem);
    for (DialogItemIndex i : {kListItem, kHeadsItem, kDescriptionItem, kTitleItem}) HideDialogItem(d, i);
    Rect& left = JOBCOSTING_V14JOBSHEADERLEFT;
    Rect& right = JOBCOSTING_V14JOBSHEADERRIGHT;
    left = right = JOBCOSTING_V14JOBSHEADERAREA;
    left.right = right.left = JOBCOSTING_V14JOBSRIGHTAREA.left;
    if (JOBCOSTING_V14SHOWASSIGNCOLUMN) {
        for (Rect* r : {&JOBCOSTING_V14JOBSLEFTAREA, &left}) {
            r->left = SmallInt(r->left + kAssignWidth);
            r->right = SmallInt(r->right + kAssignWidth / 2);
        }
        for (Rect* r : {&JOBCOSTING_V14JOBSRIGHTAREA, &right}) r->left = SmallInt(r->left + kAssignWidth / 2);
    }
}

SmallInt JOBCOSTING_V14COUNTMAXJOBSINWINDOW(bool countOnly) {
    const SmallInt height = SmallInt(JOBCOSTING_V14JOBSAREA.bottom - JOBCOSTING_V14JOBSAREA.top);
    const SmallInt visible = SmallInt(std::max(0, height / kLineHeight - 1));
    if (!countOnly && JobCount() >= visible && JOBCOSTING_V14JOBSSCROLL) {
        // The empty line below the last job is brought into view.
        const SmallInt max = SmallInt(JobCount() - visible + 1);
        SetControlMaximum(JOBCOSTING_V14JOBSSCROLL, max);
        SetControlValue(JOBCOSTING_V14JOBSSCROLL, max);
    }
    return visible;
}

void JOBCOSTING_V14SETJOBSCROLLVALUE() {
    if (!JOBCOSTING_V14JOBSSCROLL) return;
    const SmallInt max = SmallInt(std::max(0, JobCount() - JOBCOSTING_V14COUNTMAXJOBSINWINDOW(true)));
    SetControlMaximum(JOBCOSTING_V14JOBSSCROLL, max);
    if (GetControlValue(JOBCOSTING_V14JOBSSCROLL) > max) SetControlValue(JOBCOSTING_V14JOBSSCROLL, max);
}

namespace {
Rect ScrollBarRect() {
    return Rect{JOBCOSTING_V14JOBSHEADERAREA.bottom, SmallInt(JOBCOSTING_V14JOBSAREA.right - kScrollWidth),
                JOBCOSTING_V14JOBSAREA.bottom, JOBCOSTING_V14JOBSAREA.right};
}
}  // namespace

void JOBCOSTING_V14SETUPJOBSCROLL() {
    const Rect bar = ScrollBarRect();
    JOBCOSTING_V14JOBSSCROLL = NewControl(Window(), &bar, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    JOBCOSTING_V14SETJOBSCROLLVALUE();
}

void JOBCOSTING_V14RESETJOBSWINDOW() {
    Rect port{};
    GetPortBounds(GetWindowPort(Window()), &port);
    const SmallInt w = SmallInt(port.right - port.left);
    const SmallInt h = SmallInt(port.bottom - port.top);
    JOBCOSTING_V14JOBSAREA.right = JOBCOSTING_V14JOBSHEADERAREA.right = JOBCOSTING_V14JOBSHEADERRIGHT.right =
        SmallInt(w - 25);
    JOBCOSTING_V14JOBSRIGHTAREA.right = SmallInt(w - 41);
    JOBCOSTING_V14JOBSAREA.bottom = JOBCOSTING_V14JOBSLEFTAREA.bottom = JOBCOSTING_V14JOBSRIGHTAREA.bottom =
        SmallInt(h - 65);
    if (JOBCOSTING_V14JOBSSCROLL) {
        const Rect bar = ScrollBarRect();
        MoveControl(JOBCOSTING_V14JOBSSCROLL, bar.left, bar.top);
        SizeControl(JOBCOSTING_V14JOBSSCROLL, SmallInt(bar.right - bar.left), SmallInt(bar.bottom - bar.top));
    }
    const struct {
        DialogItemIndex item;
        SmallInt left;
    } buttons[] = {{kOKItem, SmallInt(w - 105)}, {kCancelItem, SmallInt(w - 210)}, {kDeleteItem, 25}};
    // Each button's item moves with its control, so that a click where it is
    // drawn finds it.
    for (const auto& b : buttons)
        UTILITIES_MOVECONTROLASDIALOGITEM(JOBCOSTING_V14JOBSDIALOG, b.item, b.left, SmallInt(h - 45));
    JOBCOSTING_V14SETJOBSCROLLVALUE();
    InvalWindowRect(Window(), &port);
}

// ---- Lines and jobs --------------------------------------------------------------------------

SmallInt JOBCOSTING_V14FIGUREDISPLAYLINEFROMJOBHNDL(JobListHndl job) {
    const SmallInt line = SmallInt(PositionOf(job) - FirstVisible() + 1);
    if (line < 1 || line > JOBCOSTING_V14COUNTMAXJOBSINWINDOW(true)) return 0;
    return line;
}

JobListHndl JOBCOSTING_V14FIGUREJOBHNDLFROMDISPLAYLINE(SmallInt line) {
    const SmallInt position = SmallInt(std::min<int>(FirstVisible() + line - 1, JobCount()));
    JOBCOSTING_V14GLOBALLINESELECTED = std::max<SmallInt>(position, 0);
    return JobAtPosition(JOBCOSTING_V14GLOBALLINESELECTED);
}

// ---- Drawing ------------------------------------------------------------------------------

void JOBCOSTING_V14DRAWJOBAREA() {
    if (!JOBCOSTING_V14JOBSDIALOG) return;
    SetPortWindowPort(Window());
    Rect area = JOBCOSTING_V14JOBSAREA;
    Rect rows = area;
    rows.top = JOBCOSTING_V14JOBSHEADERAREA.bottom;
    rows.right = SmallInt(rows.right - kScrollWidth);
    EraseRect(&rows);
    DrawThemeListBoxFrame(&area, kThemeStateActive);
    Rect heads = JOBCOSTING_V14JOBSHEADERAREA;
    DrawThemeWindowHeader(&heads, kThemeStateActive);
    UseListFont();
    const SmallInt headBase = SmallInt(heads.bottom - 5);
    auto head = [&](SmallInt left, const char* text) {
        MoveTo(SmallInt(left + 4), headBase);
        DrawString(Str255(text));
    };
    if (JOBCOSTING_V14SHOWASSIGNCOLUMN) head(area.left, "Asgn");
    head(JOBCOSTING_V14JOBSHEADERLEFT.left, "Job Title");
    head(JOBCOSTING_V14JOBSHEADERRIGHT.left, "Description");
    // Separators between the columns.
    auto separator = [&](SmallInt h) {
        MoveTo(h, heads.top);
        LineTo(h, SmallInt(area.bottom - 1));
    };
    if (JOBCOSTING_V14SHOWASSIGNCOLUMN) separator(JOBCOSTING_V14JOBSLEFTAREA.left);
    separator(JOBCOSTING_V14JOBSRIGHTAREA.left);

    const SmallInt visible = JOBCOSTING_V14COUNTMAXJOBSINWINDOW(true);
    SmallInt line = 1;
    for (JobListHndl j = JobAtPosition(FirstVisible()); j && line <= visible; j = (**j).next, ++line) {
        if (JOBCOSTING_V14SHOWASSIGNCOLUMN) DrawCheckMark(line, ((**j).flags & kChosenBit) != 0);
        UseListFont();
        for (bool right : {false, true}) {
            const Rect cell = CellRect(line, right);
            const Str255 text = right ? Str255((**j).description) : Str255((**j).title);
            MoveTo(SmallInt(cell.left + 4), SmallInt(cell.bottom - 5));
            DrawString(Fitted(text, SmallInt(cell.right - cell.left - 8)));
        }
    }
    if (gField) basstext::DrawField(gField);
    DrawControls(Window());
}

namespace {
void DrawWindow() {
    SetPortWindowPort(Window());
    DrawDialog(JOBCOSTING_V14JOBSDIALOG);
    JOBCOSTING_V14DRAWJOBAREA();
}
}  // namespace

// ---- The text field -------------------------------------------------------------------------

void JOBCOSTING_V14CREATEJOBBASSTEXT(JobListHndl job, bool right) {
    RemoveField();
    SetPortWindowPort(Window());
    JOBCOSTING_V14JOBSCURRENTHNDL = job;
    JOBCOSTING_V14JOBSEDITINGRIGHT = right;
    SmallInt line = JOBCOSTING_V14FIGUREDISPLAYLINEFROMJOBHNDL(job);
    if (line == 0) {
        // Scrolled out of view: the list is moved so that the line shows.
        if (!job) {
            JOBCOSTING_V14COUNTMAXJOBSINWINDOW(false);
        } else if (JOBCOSTING_V14JOBSSCROLL) {
            const SmallInt position = PositionOf(job);
            const SmallInt visible = JOBCOSTING_V14COUNTMAXJOBSINWINDOW(true);
            SetControlValue(JOBCOSTING_V14JOBSSCROLL,
                            SmallInt(position < FirstVisible() ? position : position - visible + 1));
        }
        line = JOBCOSTING_V14FIGUREDISPLAYLINEFROMJOBHNDL(job);
        if (line == 0) return;
    }
    Rect cell = CellRect(line, right);
    InsetRect(&cell, 2, 2);
    const Str255 text = !job ? Str255() : right ? Str255((**job).description) : Str255((**job).title);
    gField = jobcosting::OpenCellField(cell, 0, right ? kDescriptionLength : kTitleLength, teFlushLeft, text);
    gEdited = false;
    JOBCOSTING_V14DRAWJOBAREA();
}

void JOBCOSTING_V14SAVEJOBUPDATE() {
    if (!gField) return;
    const Str255 text = Str255::fromBytes(platform::TEText((**gField).te));
    const bool right = JOBCOSTING_V14JOBSEDITINGRIGHT;
    if (!right && text.empty()) return;
    JobListHndl job = JOBCOSTING_V14JOBSCURRENTHNDL;
    if (!job) {
        job = reinterpret_cast<JobListHndl>(NewHandleClear(sizeof(JobListRec)));
        if (!job) return;
        (**job).jobId = -1;
        JobListHndl* link = &JOBCOSTING_FIRSTJOB;
        while (*link) link = &(***link).next;
        *link = job;
        JOBCOSTING_V14JOBSCURRENTHNDL = job;
        JOBCOSTING_V14SETJOBSCROLLVALUE();
    }
    if (right) (**job).description = PStr<200>(text);
    else (**job).title = PStr<50>(text);
}

// ---- Scrolling ----------------------------------------------------------------------------

void JOBCOSTING_V14HANDLEJOBSCROLL(ControlHandle control, ControlPartCode part) {
    if (utilities::StepScrollBar(control, part, kPageLines, 1)) JOBCOSTING_V14DRAWJOBAREA();
}

// ---- The editor -----------------------------------------------------------------------------

namespace {

enum class Outcome { None, OK, Cancel };

void Relayout() {
    RemoveField();
    JOBCOSTING_V14JOBSCURRENTHNDL = nullptr;
    JOBCOSTING_V14RESETJOBSWINDOW();
    DrawWindow();
}

// Delete: the job on the line last clicked, after the question.
void DeleteSelected() {
    const SmallInt position = JOBCOSTING_V14GLOBALLINESELECTED;
    if (position < 0 || position >= JobCount()) {
        utilities::StopMessage(Str255("Please click on the job that you'd like to delete!"));
        return;
    }
    if (!utilities::AskQuestion(Str255("Are you sure that you want to delete that job?"))) return;
    StoreAndRemoveField();
    if (!JOBCOSTING_V14DELETEJOB(position)) return;
    JOBCOSTING_V14GLOBALLINESELECTED = -1;
    JOBCOSTING_DLJOBLIST();
    Relayout();
}

void ClickInList(Point local) {
    const SmallInt line = SmallInt((local.v - JOBCOSTING_V14JOBSHEADERAREA.bottom) / kLineHeight + 1);
    if (local.v < JOBCOSTING_V14JOBSHEADERAREA.bottom) return;
    if (JOBCOSTING_V14SHOWASSIGNCOLUMN && local.h < JOBCOSTING_V14JOBSLEFTAREA.left) {
        // What was typed is stored first, so that a job typed on the empty
        // line is in the list for its tick; its field stays open.
        if (gField && gEdited) JOBCOSTING_V14SAVEJOBUPDATE();
        const SmallInt position = SmallInt(FirstVisible() + line - 1);
        if (JobListHndl j = position < JobCount() ? JobAtPosition(position) : nullptr) {
            (**j).flags ^= kChosenBit;
            DrawCheckMark(line, ((**j).flags & kChosenBit) != 0);
        }
        return;
    }
    StoreAndRemoveField();
    JobListHndl job = JOBCOSTING_V14FIGUREJOBHNDLFROMDISPLAYLINE(line);
    JOBCOSTING_V14CREATEJOBBASSTEXT(job, local.h >= JOBCOSTING_V14JOBSRIGHTAREA.left);
}

// Tab: from a title to its description, from a description to the next job's title.
// Shift-Tab: from a job's description back to its name, from a name to the
// description of the job before (the first job's name stays; from the
// empty line below the last job, to that job's description).
void TabToCellBefore() {
    if (gEdited) JOBCOSTING_V14SAVEJOBUPDATE();
    JobListHndl job = JOBCOSTING_V14JOBSCURRENTHNDL;
    if (JOBCOSTING_V14JOBSEDITINGRIGHT) {
        JOBCOSTING_V14CREATEJOBBASSTEXT(job, false);
        return;
    }
    JobListHndl before = nullptr;
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j && j != job; j = (**j).next) before = j;  // nil: the empty line
    if (!before) {
        JOBCOSTING_V14CREATEJOBBASSTEXT(job, false);
        return;
    }
    JOBCOSTING_V14GLOBALLINESELECTED = PositionOf(before);
    JOBCOSTING_V14CREATEJOBBASSTEXT(before, true);
}

void TabToNextCell() {
    if (gEdited) JOBCOSTING_V14SAVEJOBUPDATE();
    JobListHndl job = JOBCOSTING_V14JOBSCURRENTHNDL;
    if (!JOBCOSTING_V14JOBSEDITINGRIGHT) {
        JOBCOSTING_V14CREATEJOBBASSTEXT(job, true);
        return;
    }
    if (job && JOBCOSTING_V14JOBSSCROLL &&
        JOBCOSTING_V14FIGUREDISPLAYLINEFROMJOBHNDL(job) == JOBCOSTING_V14COUNTMAXJOBSINWINDOW(true)) {
        // The job is on the last visible line: one line down first.
        if (GetControlValue(JOBCOSTING_V14JOBSSCROLL) >= GetControlMaximum(JOBCOSTING_V14JOBSSCROLL))
            SetControlMaximum(JOBCOSTING_V14JOBSSCROLL, SmallInt(GetControlMaximum(JOBCOSTING_V14JOBSSCROLL) + 1));
        SetControlValue(JOBCOSTING_V14JOBSSCROLL, SmallInt(GetControlValue(JOBCOSTING_V14JOBSSCROLL) + 1));
    }
    JobListHndl next = job ? (**job).next : nullptr;
    JOBCOSTING_V14GLOBALLINESELECTED = PositionOf(next);
    JOBCOSTING_V14CREATEJOBBASSTEXT(next, false);
}

// The edit keys and the Edit menu on the cell being edited (pasting types the
// clipboard through the cell's check); true when the event was one.
bool EditCommand(EventRecord& event) {
    bool changed = false;
    BassTextHndl field = gField;
    if (!utilities::OwnFieldEditCommand(JOBCOSTING_V14JOBSDIALOG, field ? (**field).te : nullptr, event, &changed,
                                        [field](uint8_t ch) {
                                            jobcosting::TypeIntoField(field, utilities::KeyEvent(ch));
                                        }))
        return false;
    if (changed) gEdited = true;
    return true;
}

Outcome HandleKey(const EventRecord& event) {
    const uint8_t ch = uint8_t(event.message & charCodeMask);
    if (EventRecord edit = event; EditCommand(edit)) return Outcome::None;
    if (event.modifiers & cmdKey) {
        if (ch == '.' || ch == 'w' || ch == 'W') return Outcome::Cancel;
        return Outcome::None;
    }
    if (ch == kReturnCharCode || ch == kEnterCharCode) return Outcome::OK;
    if (!gField) return Outcome::None;
    SetPortWindowPort(Window());
    if (ch == kTabCharCode) {
        if (platform::TabGoesBack(event))
            TabToCellBefore();
        else
            TabToNextCell();
        return Outcome::None;
    }
    if (jobcosting::TypeIntoField(gField, event)) gEdited = true;
    return Outcome::None;
}

Outcome HandleMouse(EventRecord& event) {
    WindowPtr w = nullptr;
    const WindowPartCode part = FindWindow(event.where, &w);
    if (w != Window()) {
        EditCommand(event);
        return Outcome::None;
    }
    switch (part) {
    case inDrag: DragWindow(w, event.where, &GLOBALVARIABLES_DRAGRECT); return Outcome::None;
    case inGrow: {
        const Rect limits{kMinHeight, kMinWidth, platform::kScreenHeight, platform::kScreenWidth};
        if (const long size = GrowWindow(w, event.where, &limits); size != 0) {
            StoreAndRemoveField();
            SizeWindow(w, SmallInt(size & 0xFFFF), SmallInt((size >> 16) & 0xFFFF), true);
            Relayout();
        }
        return Outcome::None;
    }
    case inZoomIn:
    case inZoomOut:
        if (TrackBox(w, event.where, part)) {
            StoreAndRemoveField();
            ZoomWindow(w, part, false);
            Relayout();
        }
        return Outcome::None;
    case inContent: break;
    default: return Outcome::None;
    }
    SetPortWindowPort(w);
    Point local = event.where;
    GlobalToLocal(&local);
    ControlHandle control = nullptr;
    const ControlPartCode hit = FindControl(local, w, &control);
    if (control && control == JOBCOSTING_V14JOBSSCROLL) {
        StoreAndRemoveField();
        jobcosting::TrackListScroll(control, local, hit, NewControlActionUPP(&JOBCOSTING_V14HANDLEJOBSCROLL),
                                    &JOBCOSTING_V14DRAWJOBAREA);
        return Outcome::None;
    }
    if (gField && PtInRect(local, &(**(**gField).te).viewRect)) {
        TEClick(local, (event.modifiers & shiftKey) != 0, (**gField).te);
        return Outcome::None;
    }
    if (PtInRect(local, &JOBCOSTING_V14JOBSAREA)) {
        ClickInList(local);
        return Outcome::None;
    }
    DialogPtr which = nullptr;
    DialogItemIndex item = 0;
    if (!DialogSelect(&event, &which, &item) || which != JOBCOSTING_V14JOBSDIALOG) return Outcome::None;
    if (item == kOKItem) return Outcome::OK;
    if (item == kCancelItem) return Outcome::Cancel;
    if (item == kDeleteItem) DeleteSelected();
    return Outcome::None;
}

Outcome NextEvent() {
    EventRecord event{};
    WaitNextEvent(everyEvent, &event, 15, nullptr);
    if (gField) TEIdle((**gField).te);
    switch (event.what) {
    case keyDown:
    case autoKey: return HandleKey(event);
    case mouseDown: return HandleMouse(event);
    default: jobcosting::HandleWindowEvent(event, Window(), &DrawWindow); return Outcome::None;
    }
}

// The ticked jobs, in list order, keeping the shares they had.
JobAssignHndl ChosenAllocation(JobAssignHndl old) {
    JobAssignHndl head = nullptr;
    JobAssignHndl* link = &head;
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next) {
        // A job added on a cancelled list has no id to be charged to.
        if (!((**j).flags & kChosenBit) || (**j).jobId < 1) continue;
        LongInt share = 0, shareFlags = 0;
        for (JobAssignHndl e = old; e; e = (**e).next)
            if ((**e).jobId == (**j).jobId) {
                share = (**e).share;
                shareFlags = (**e).shareFlags;
                break;
            }
        JobAssignHndl entry = JOBCOSTING_NEWJOBASSIGNMENT((**j).jobId, share, shareFlags);
        if (!entry) break;
        *link = entry;
        link = &(**entry).next;
    }
    return head;
}

}  // namespace

void JOBCOSTING_V14EDITJOBSLIST(bool choosing, JobAssignHndl& allocation) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    JOBCOSTING_V14GLOBALLINESELECTED = -1;
    JOBCOSTING_DLJOBLIST();
    JOBCOSTING_V14JOBSDIALOG = GetNewDialog(kJobsDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!JOBCOSTING_V14JOBSDIALOG) {
        SetPort(saved);
        return;
    }
    SetDialogDefaultItem(JOBCOSTING_V14JOBSDIALOG, kOKItem);
    JOBCOSTING_V14SHOWASSIGNCOLUMN = choosing;
    if (!choosing) HideDialogItem(JOBCOSTING_V14JOBSDIALOG, kChoosingNote);
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next) {
        (**j).flags &= ~kChosenBit;
        for (JobAssignHndl e = allocation; e; e = (**e).next)
            if ((**e).jobId == (**j).jobId) (**j).flags |= kChosenBit;
    }
    SetPortWindowPort(Window());
    JOBCOSTING_V14SETUPJOBTEXTS();
    JOBCOSTING_V14SETUPJOBSCROLL();
    JOBCOSTING_V14RESETJOBSWINDOW();
    gField = nullptr;
    gEdited = false;
    JOBCOSTING_V14JOBSCURRENTHNDL = nullptr;
    ShowWindow(Window());
    SelectWindow(Window());
    DrawWindow();

    for (Outcome outcome = Outcome::None; outcome == Outcome::None;) {
        outcome = NextEvent();
        if (outcome != Outcome::OK) continue;
        if (gField && gEdited) JOBCOSTING_V14SAVEJOBUPDATE();
        gEdited = false;
        if (!JOBCOSTING_V14SAVEJOBSLIST()) {
            // Nothing is lost: the list stays open for another try or Cancel.
            utilities::StopMessage(Str255("I couldn't save the job list in the company file."));
            outcome = Outcome::None;
        }
    }

    if (choosing) {
        JobAssignHndl chosen = ChosenAllocation(allocation);
        JOBCOSTING_V14DELETEJOBCOSTLIST(allocation);
        allocation = chosen;
    }
    RemoveField();
    if (JOBCOSTING_V14JOBSSCROLL) DisposeControl(JOBCOSTING_V14JOBSSCROLL);
    JOBCOSTING_V14JOBSSCROLL = nullptr;
    DisposeDialog(JOBCOSTING_V14JOBSDIALOG);
    JOBCOSTING_V14JOBSDIALOG = nullptr;
    JOBCOSTING_V14JOBSCURRENTHNDL = nullptr;
    JOBCOSTING_V14SHOWASSIGNCOLUMN = false;
    SetPort(saved);
    // The list as the company file holds it: unsaved changes are dropped.
    JOBCOSTING_DLJOBLIST();
}

void JOBCOSTING_EDITJOBLIST() {
    JobAssignHndl none = nullptr;
    JOBCOSTING_V14EDITJOBSLIST(false, none);
}

// The allocation window: one check line divided among jobs, each job's share
// typed as an amount or a percent of the line, with what is left to divide
// and the sum of the shares kept up to date.
#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "calc/JobCosting.h"
#include "payrun/ProcessPayroll.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/BassTextSupport.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kAllocationDialog = 15301;
enum : DialogItemIndex {
    kOKItem = 1,
    kCancelItem = 2,
    kChooseJobsItem = 3,
    kAmountsRadio = 7,
    kPercentsRadio = 8,
    kRemainderItem = 15,
    kSumItem = 16,
    kListItem = 19,
    kHeadsItem = 20,
    kTitleItem = 22,
    kShareItem = 23,
};
constexpr SmallInt kLineHeight = 17;
constexpr SmallInt kScrollWidth = 16;
constexpr SmallInt kPageLines = 10;
constexpr Byte kAmountInput = 2;  // digits, comma, hyphen, full stop
constexpr Byte kShareLength = 12;

// The open window.
struct AllocationWindow {
    DialogPtr dialog = nullptr;
    ControlHandle scroll = nullptr;
    Rect area{}, heads{}, titles{}, shares{};
    JobAssignHndl work = nullptr;  // the chain being edited
    JobAssignHndl current = nullptr;
    BassTextHndl field = nullptr;
    bool edited = false;
    LongInt lineAmount = 0;
};
AllocationWindow g;

void ResetAllocationWindow() { g = AllocationWindow{}; }
const GlobalReset kResetAllocationWindow(&ResetAllocationWindow);

WindowPtr Window() { return GetDialogWindow(g.dialog); }

SmallInt EntryCount() {
    SmallInt n = 0;
    for (JobAssignHndl e = g.work; e; e = (**e).next) ++n;
    return n;
}

SmallInt PositionOf(JobAssignHndl entry) {
    SmallInt k = 0;
    for (JobAssignHndl e = g.work; e; e = (**e).next, ++k)
        if (e == entry) return k;
    return -1;
}

JobAssignHndl EntryAt(SmallInt position) {
    JobAssignHndl e = g.work;
    for (SmallInt k = 0; e && k < position; ++k) e = (**e).next;
    return position >= 0 ? e : nullptr;
}

SmallInt FirstVisible() { return g.scroll ? GetControlValue(g.scroll) : 0; }

bool Percents() { return utilities::CheckBoxOn(g.dialog, kPercentsRadio); }

Str255 ShareText(LongInt share) {
    Str255 text;
    UTILITIES_DOLLARTOSTRINGFORCEDSIZE(share, text, 2);
    return text;
}

Rect CellRect(SmallInt line, const Rect& column) {
    const SmallInt top = SmallInt(g.heads.bottom + (line - 1) * kLineHeight);
    return Rect{top, column.left, SmallInt(top + kLineHeight), column.right};
}

void RemoveField() {
    if (g.field) basstext::DisposeField(g.field);
    g.field = nullptr;
    g.edited = false;
}

// Whether the open field's share can be taken; one that is not a number, or
// is below zero, is named and its text selected, and the field stays open.
bool FieldReadable() {
    if (!g.field || !g.edited) return true;
    const Str255 text = Str255::fromBytes(platform::TEText((**g.field).te));
    LongInt share = 0;
    const bool number = utilities::ReadFieldNumber(text, 2, share);
    if (number && share >= 0) return true;
    utilities::StopMessage(Str255(
        "The share \"" + text.utf8() +
        (number ? "\" is below zero: a job's share is 0.00 or more.  Please type an amount or a percentage such as "
                  "25.00."
                : "\" is not a number.  Please type an amount or a percentage such as 25.00.")));
    TESetSelect(0, 32767, (**g.field).te);
    return false;
}

// False, with the field kept open, when its share is not a number.
bool StoreAndRemoveField() {
    if (!FieldReadable()) return false;
    if (g.field && g.edited) JOBCOSTING_V14SAVEJOBCOSTUPDATE();
    RemoveField();
    return true;
}

void SetRadios(bool percents) {
    utilities::SetCheckBox(g.dialog, kAmountsRadio, !percents);
    utilities::SetCheckBox(g.dialog, kPercentsRadio, percents);
}

}  // namespace

// ---- Look-ups and conversions ---------------------------------------------------------------

Str255 JOBCOSTING_V14GETJOBCOSTJOBTITLE(LongInt id) {
    Str255 title;
    for (JobListHndl j = JOBCOSTING_FIRSTJOB; j; j = (**j).next)
        if ((**j).jobId == id) title = Str255((**j).title);
    return title;
}

SmallInt JOBCOSTING_V14COUNTMAXJOBCOSTSINWINDOW() {
    return SmallInt(std::max(0, (g.area.bottom - g.area.top) / kLineHeight - 1));
}

SmallInt JOBCOSTING_V14FIGUREDISPLAYLINEFROMJOBCOSTHNDL(JobAssignHndl entry) {
    const SmallInt position = PositionOf(entry);
    const SmallInt line = SmallInt(position - FirstVisible() + 1);
    if (position < 0 || line < 1 || line > JOBCOSTING_V14COUNTMAXJOBCOSTSINWINDOW()) return 0;
    return line;
}

JobAssignHndl JOBCOSTING_V14FIGUREJOBCOSTHNDLFROMDISPLAYLINE(SmallInt line) {
    return line < 1 ? nullptr : EntryAt(SmallInt(FirstVisible() + line - 1));
}

void JOBCOSTING_V14JOBCOSTBELOWJOBCREATIONABOVE() {}

// ---- Totals ----------------------------------------------------------------------------------

void JOBCOSTING_V14JOBCOSTRECALCULATE() {
    int64_t sum = 0;
    for (JobAssignHndl e = g.work; e; e = (**e).next) sum += (**e).share;
    const int64_t whole = Percents() ? int64_t(kWholeShare) : int64_t(g.lineAmount);
    const auto held = [](int64_t v) { return LongInt(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    utilities::SetDialogItemString(g.dialog, kRemainderItem, ShareText(held(whole - sum)));
    utilities::SetDialogItemString(g.dialog, kSumItem, ShareText(held(sum)));
}

void JOBCOSTING_V14SAVEJOBCOSTUPDATE() {
    if (!g.field || !g.current) return;
    // A text that is not (yet) a number leaves the share as it was.
    const Str255 text = Str255::fromBytes(platform::TEText((**g.field).te));
    LongInt share = 0;
    if (utilities::ReadFieldNumber(text, 2, share)) (**g.current).share = share;
}

// ---- Layout and drawing ---------------------------------------------------------------------

void JOBCOSTING_V14SETJOBCOSTSCROLLVALUE() {
    if (!g.scroll) return;
    const SmallInt max = SmallInt(std::max(0, EntryCount() - JOBCOSTING_V14COUNTMAXJOBCOSTSINWINDOW()));
    SetControlMaximum(g.scroll, max);
    if (GetControlValue(g.scroll) > max) SetControlValue(g.scroll, max);
}

void JOBCOSTING_V14SETUPJOBCOSTSCROLL() {
    const Rect bar{g.heads.bottom, SmallInt(g.area.right - kScrollWidth), g.area.bottom, g.area.right};
    g.scroll = NewControl(Window(), &bar, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    JOBCOSTING_V14SETJOBCOSTSCROLLVALUE();
}

void JOBCOSTING_V14INITJOBCOSTWINDOW() {
    g.area = platform::DialogItemRect(g.dialog, kListItem);
    g.heads = platform::DialogItemRect(g.dialog, kHeadsItem);
    g.titles = platform::DialogItemRect(g.dialog, kTitleItem);
    g.shares = platform::DialogItemRect(g.dialog, kShareItem);
    for (DialogItemIndex i : {kListItem, kHeadsItem, kTitleItem, kShareItem}) HideDialogItem(g.dialog, i);
    JOBCOSTING_V14SETUPJOBCOSTSCROLL();
}

void JOBCOSTING_V14DRAWJOBCOSTAREA() {
    if (!g.dialog) return;
    SetPortWindowPort(Window());
    Rect rows = g.area;
    rows.top = g.heads.bottom;
    rows.right = SmallInt(rows.right - kScrollWidth);
    EraseRect(&rows);
    DrawThemeListBoxFrame(&g.area, kThemeStateActive);
    DrawThemeWindowHeader(&g.heads, kThemeStateActive);
    jobcosting::UseJobListFont();
    MoveTo(SmallInt(g.titles.left + 4), SmallInt(g.heads.bottom - 5));
    DrawString(Str255("Job Title"));
    MoveTo(SmallInt(g.shares.left + 4), SmallInt(g.heads.bottom - 5));
    DrawString(Str255("Alloc. Amount"));
    MoveTo(g.shares.left, g.heads.top);
    LineTo(g.shares.left, SmallInt(g.area.bottom - 1));
    SmallInt line = 1;
    const SmallInt visible = JOBCOSTING_V14COUNTMAXJOBCOSTSINWINDOW();
    for (JobAssignHndl e = EntryAt(FirstVisible()); e && line <= visible; e = (**e).next, ++line) {
        const Rect title = CellRect(line, g.titles);
        MoveTo(SmallInt(title.left + 4), SmallInt(title.bottom - 5));
        DrawString(jobcosting::FittedText(JOBCOSTING_V14GETJOBCOSTJOBTITLE((**e).jobId),
                                          SmallInt(title.right - title.left - 8)));
        const Rect share = CellRect(line, g.shares);
        const Str255 text = ShareText((**e).share);
        MoveTo(SmallInt(share.right - 4 - StringWidth(text)), SmallInt(share.bottom - 5));
        DrawString(text);
    }
    if (g.field) basstext::DrawField(g.field);
    DrawControls(Window());
}

void JOBCOSTING_V14RESETJOBCOSTWINDOW() {
    RemoveField();
    g.current = nullptr;
    JOBCOSTING_V14SETJOBCOSTSCROLLVALUE();
    JOBCOSTING_V14JOBCOSTRECALCULATE();
    SetPortWindowPort(Window());
    DrawDialog(g.dialog);
    JOBCOSTING_V14DRAWJOBCOSTAREA();
}

void JOBCOSTING_V14CREATEJOBCOSTBASSTEXT(JobAssignHndl entry) {
    RemoveField();
    g.current = entry;
    if (!entry) return;
    if (JOBCOSTING_V14FIGUREDISPLAYLINEFROMJOBCOSTHNDL(entry) == 0 && g.scroll) {
        const SmallInt position = PositionOf(entry);
        SetControlValue(g.scroll, SmallInt(position < FirstVisible()
                                               ? position
                                               : position - JOBCOSTING_V14COUNTMAXJOBCOSTSINWINDOW() + 1));
    }
    const SmallInt line = JOBCOSTING_V14FIGUREDISPLAYLINEFROMJOBCOSTHNDL(entry);
    if (line == 0) return;
    SetPortWindowPort(Window());
    Rect cell = CellRect(line, g.shares);
    InsetRect(&cell, 2, 2);
    g.field = jobcosting::OpenCellField(cell, kAmountInput, kShareLength, teFlushRight, ShareText((**entry).share));
    JOBCOSTING_V14DRAWJOBCOSTAREA();
}

void JOBCOSTING_V14HANDLEJOBCOSTSCROLL(ControlHandle control, ControlPartCode part) {
    if (utilities::StepScrollBar(control, part, kPageLines, 1)) JOBCOSTING_V14DRAWJOBCOSTAREA();
}

// ---- The window -----------------------------------------------------------------------------

namespace {

enum class Outcome { None, OK, Cancel };

void DrawWindow() {
    DrawDialog(g.dialog);
    JOBCOSTING_V14DRAWJOBCOSTAREA();
}

void ChooseJobs() {
    if (!StoreAndRemoveField()) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    JOBCOSTING_V14EDITJOBSLIST(true, g.work);
    SetPort(saved);
    SelectWindow(Window());
    JOBCOSTING_V14RESETJOBCOSTWINDOW();
}

// Tab: the next share (after the last, the first); Shift-Tab: the one before
// (before the first, the last).
void TabToNextShare(bool backwards) {
    if (!FieldReadable()) return;
    if (g.edited) {
        JOBCOSTING_V14SAVEJOBCOSTUPDATE();
        JOBCOSTING_V14JOBCOSTRECALCULATE();
    }
    if (backwards) {
        JobAssignHndl before = nullptr, last = nullptr;
        for (JobAssignHndl e = g.work; e; e = (**e).next) {
            if ((**e).next == g.current && g.current) before = e;
            last = e;
        }
        JOBCOSTING_V14CREATEJOBCOSTBASSTEXT(before ? before : last);
        return;
    }
    JobAssignHndl next = g.current ? (**g.current).next : nullptr;
    JOBCOSTING_V14CREATEJOBCOSTBASSTEXT(next ? next : g.work);
}

// A share's text changed: the totals follow.
void ShareEdited() {
    g.edited = true;
    JOBCOSTING_V14SAVEJOBCOSTUPDATE();
    JOBCOSTING_V14JOBCOSTRECALCULATE();
}

// The edit keys and the Edit menu on the share being typed (pasting types the
// clipboard through the share's check); true when the event was one.
bool EditCommand(EventRecord& event) {
    bool changed = false;
    BassTextHndl field = g.field;
    if (!utilities::OwnFieldEditCommand(g.dialog, field ? (**field).te : nullptr, event, &changed,
                                        [field](uint8_t ch) {
                                            jobcosting::TypeIntoField(field, utilities::KeyEvent(ch));
                                        }))
        return false;
    if (changed) ShareEdited();
    return true;
}

Outcome HandleKey(const EventRecord& event) {
    const uint8_t ch = uint8_t(event.message & charCodeMask);
    if (EventRecord edit = event; EditCommand(edit)) return Outcome::None;
    if ((event.modifiers & cmdKey) && (ch == 'w' || ch == 'W' || ch == '.')) return Outcome::Cancel;
    if (event.modifiers & cmdKey) return Outcome::None;
    if (ch == kReturnCharCode || ch == kEnterCharCode) return Outcome::OK;
    if (ch == kEscapeCharCode) return Outcome::Cancel;
    if (!g.field) return Outcome::None;
    SetPortWindowPort(Window());
    if (ch == kTabCharCode) {
        TabToNextShare(platform::TabGoesBack(event));
        return Outcome::None;
    }
    // The totals follow every edited share.
    if (jobcosting::TypeIntoField(g.field, event)) ShareEdited();
    return Outcome::None;
}

Outcome HandleMouse(EventRecord& event) {
    if (EditCommand(event)) return Outcome::None;
    WindowPtr w = nullptr;
    if (FindWindow(event.where, &w) != inContent || w != Window()) return Outcome::None;
    SetPortWindowPort(w);
    Point local = event.where;
    GlobalToLocal(&local);
    ControlHandle control = nullptr;
    const ControlPartCode hit = FindControl(local, w, &control);
    if (control && control == g.scroll) {
        if (!StoreAndRemoveField()) return Outcome::None;
        jobcosting::TrackListScroll(control, local, hit, NewControlActionUPP(&JOBCOSTING_V14HANDLEJOBCOSTSCROLL),
                                    &JOBCOSTING_V14DRAWJOBCOSTAREA);
        return Outcome::None;
    }
    if (g.field && PtInRect(local, &(**(**g.field).te).viewRect)) {
        TEClick(local, (event.modifiers & shiftKey) != 0, (**g.field).te);
        return Outcome::None;
    }
    if (PtInRect(local, &g.area)) {
        if (!StoreAndRemoveField()) return Outcome::None;
        if (local.v >= g.heads.bottom)
            JOBCOSTING_V14CREATEJOBCOSTBASSTEXT(
                JOBCOSTING_V14FIGUREJOBCOSTHNDLFROMDISPLAYLINE(SmallInt((local.v - g.heads.bottom) / kLineHeight + 1)));
        return Outcome::None;
    }
    DialogPtr which = nullptr;
    DialogItemIndex item = 0;
    if (!DialogSelect(&event, &which, &item) || which != g.dialog) return Outcome::None;
    switch (item) {
    case kOKItem: return Outcome::OK;
    case kCancelItem: return Outcome::Cancel;
    case kChooseJobsItem: ChooseJobs(); break;
    case kAmountsRadio:
    case kPercentsRadio:
        SetRadios(item == kPercentsRadio);
        JOBCOSTING_V14JOBCOSTRECALCULATE();
        break;
    default: break;
    }
    return Outcome::None;
}

Outcome NextEvent() {
    EventRecord event{};
    WaitNextEvent(everyEvent, &event, 15, nullptr);
    if (g.field) TEIdle((**g.field).te);
    switch (event.what) {
    case keyDown:
    case autoKey: return HandleKey(event);
    case mouseDown: return HandleMouse(event);
    default: jobcosting::HandleWindowEvent(event, Window(), &DrawWindow); return Outcome::None;
    }
}

}  // namespace

bool JOBCOSTING_V14HANDLEJOBCOSTING(JobAssignHndl& chain, const YTDRecord& line) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    g = AllocationWindow{};
    g.lineAmount = line.amount;
    g.dialog = GetNewDialog(kAllocationDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!g.dialog) return false;
    g.work = JOBCOSTING_COPYJOBCOSTLIST(chain);
    SetDialogDefaultItem(g.dialog, kOKItem);
    SetPortWindowPort(Window());
    SetRadios(g.work && ((**g.work).shareFlags & kShareIsPercent));
    JOBCOSTING_V14INITJOBCOSTWINDOW();
    ShowWindow(Window());
    SelectWindow(Window());
    JOBCOSTING_V14RESETJOBCOSTWINDOW();

    Outcome outcome = Outcome::None;
    while (outcome == Outcome::None) {
        outcome = NextEvent();
        if (outcome == Outcome::OK && !FieldReadable()) outcome = Outcome::None;
    }
    if (outcome == Outcome::OK) {
        StoreAndRemoveField();
        const bool percents = Percents();
        for (JobAssignHndl e = g.work; e; e = (**e).next)
            (**e).shareFlags = percents ? ((**e).shareFlags | kShareIsPercent) : ((**e).shareFlags & ~kShareIsPercent);
        // What is left to divide need not be 0.
        JOBCOSTING_V14DELETEJOBCOSTLIST(chain);
        chain = g.work;
        g.work = nullptr;
    } else {
        JOBCOSTING_V14DELETEJOBCOSTLIST(g.work);
    }
    RemoveField();
    if (g.scroll) DisposeControl(g.scroll);
    DisposeDialog(g.dialog);
    g = AllocationWindow{};
    SetPort(saved);
    if (outcome == Outcome::OK && GLOBALVARIABLES_G_CURRENTMODE == kModePayHistory) PROCESSPAYROLL_DIRTYPROCESS();
    return outcome == Outcome::OK;
}

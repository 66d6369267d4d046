// The custom reports list: the offer of every report, the check-list view of
// dialog 412, the exclusions file "Custom Reports List", and the one-report
// chooser (dialog 22050).
#include "reports/framework/RListCustom.h"

#include <algorithm>
#include <string>

#include "app/GlobalVariables.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/framework/P7Reports.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

// Gathers the reports on offer into one linked chain of records, from which it runs a scrolling
// check list and a one-report chooser. Both entry points first free the chain, then refill it from
// the built-in strings, the report folders and the forms index. For the check list, the exclusions
// file is then matched against the chain to set flags; clicks toggle those flags, and OK writes
// the flagged records back. Drawing, clicking and scrolling share the window, frame, scroll bar
// and mode flag held in globals, so the chain and the mode must be set before the dialog is made.
RListHndl RLISTCUSTOM_FIRSTDOWNLOAD = nullptr;
// Mode of the check-list view. True edits the Reports list, where a check mark means "not
// excluded"; false edits a report bundle, where it means "in the bundle" and kinds 4 and 5 are
// left out.
bool RLISTCUSTOM_BIT0 = true;
DialogPtr RLISTCUSTOM_RLISTWINDOW = nullptr;
Rect RLISTCUSTOM_RLISTFRAME{};
ControlHandle RLISTCUSTOM_RLISTSCROLL = nullptr;

namespace {

constexpr SmallInt kCustomListDialog = 412;
constexpr SmallInt kChooserDialog = 22050;
constexpr SmallInt kBuiltInReportList = 133;
constexpr const char* kExclusionsFile = "Custom Reports List";
// View geometry: row n starts at 22 + 14 * (n - 1) below the frame's top. The drawing, paging and
// header test also use the literals 12, 23 and 34, which depend on these three values and have to
// change with them.
constexpr SmallInt kHeaderHeight = 22;
constexpr SmallInt kRowHeight = 14;
constexpr SmallInt kVisibleRows = 13;

void ResetCustomList() {
    DisposeHandleChain(RLISTCUSTOM_FIRSTDOWNLOAD);
    RLISTCUSTOM_BIT0 = true;
    RLISTCUSTOM_RLISTWINDOW = nullptr;
    RLISTCUSTOM_RLISTFRAME = Rect{};
    RLISTCUSTOM_RLISTSCROLL = nullptr;
}
const GlobalReset kResetCustomList(&ResetCustomList);

LongInt ReportsFolder() { return GLOBALVARIABLES_ALTVREFS[3]; }

// Returns a detached record owned by the caller, or nil when memory runs out. The link is nil, so
// it can go straight to the end of a chain.
RListHndl NewReportRecord(const Str255& name, SmallInt kind, LongInt flags) {
    auto record = TypedHandle<RListRec>(NewHandleClear(sizeof(RListRec)));
    if (!record) return nullptr;
    (**record).name = PStr<32>(name);
    (**record).kind = kind;
    (**record).flags = flags;
    (**record).next = nullptr;
    return record;
}

// The report number a kind code stands for in a numbered offer.
SmallInt NumberOfKind(SmallInt kind) {
    // Shared reports (6 and 7) take the negated number of their unshared counterparts (2 and 3),
    // so the sign alone tells the two apart.
    switch (kind) {
        case 2: return kReportFreeForm;
        case 3: return kReportEZ;
        case 4: return kReportBundle;
        case 5: return kReportForm;
        case 6: return -kReportFreeForm;
        case 7: return -kReportEZ;
        default: return 0;
    }
}

// Whether the view shows a record in its current mode, and whether it carries a check mark.
bool Shown(RListHndl r) { return RLISTCUSTOM_BIT0 || ((**r).kind != 4 && (**r).kind != 5); }
// The two modes read opposite senses: a record with flags 0 is checked in the Reports list but
// unchecked in a bundle. SWITCHINCLUDE flips the same bit that is tested here.
bool Checked(RListHndl r) {
    return RLISTCUSTOM_BIT0 ? ((**r).flags & kRListExcluded) == 0 : ((**r).flags & kRListInBundle) != 0;
}

// The n-th shown record (from 1), nil past the last.
RListHndl ShownRecord(SmallInt position) {
    // Hidden records don't advance the count. In bundle mode, with kinds 1, 4, 2 in the chain,
    // position 2 is the record of kind 2. A position of 0 or less also gives nil.
    SmallInt n = 0;
    for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next)
        if (Shown(r) && ++n == position) return r;
    return nullptr;
}

// Reads the records of "Custom Reports List"; each goes to take(record).
template <typename Take>
void ReadExclusions(Take take) {
    // A file that cannot be opened leaves its error in GLOBALVARIABLES_THEERR and take is not
    // called, so callers see the same as an empty list.
    SmallInt ref = 0;
    OSErr err = HOpenDF(CARBONSUPPORT_ORIGINALVOLUME, ReportsFolder(), Str255(kExclusionsFile), fsRdPerm, &ref);
    if (err != noErr) {
        GLOBALVARIABLES_THEERR = err;
        return;
    }
    for (;;) {
        RList record{};
        LongInt count = sizeof(RList);
        err = PAYROLLVARIABLES_ADJREAD(ref, &count, &record, Str255("RList"));
        // A short record at the end is dropped rather than passed on half filled.
        if (err != noErr || count != LongInt(sizeof(RList))) break;
        take(record);
    }
    if (err != noErr) GLOBALVARIABLES_THEERR = err;
    FSClose(ref);
}

// The area of the rows: the frame without its header and the 16-pixel scroll bar strip, inset by 1
// to spare the border. A frame of top 0, left 0, bottom 206, right 400 gives 23, 1, 205, 383.
Rect RowsArea() {
    Rect r = RLISTCUSTOM_RLISTFRAME;
    r.top = SmallInt(r.top + kHeaderHeight);
    r.right = SmallInt(r.right - 16);
    InsetRect(&r, 1, 1);
    return r;
}

void InvalidateRows() {
    if (!RLISTCUSTOM_RLISTWINDOW) return;
    const Rect rows = RowsArea();
    InvalWindowRect(GetDialogWindow(RLISTCUSTOM_RLISTWINDOW), &rows);
}

SmallInt ScrollValue() { return RLISTCUSTOM_RLISTSCROLL ? GetControlValue(RLISTCUSTOM_RLISTSCROLL) : 0; }

}  // namespace

// ---- The offer ----------------------------------------------------------------------------------

void RLISTCUSTOM_ADDREPORTTODL(const Str255& name, SmallInt kind) {
    // Appends at the tail, so the chain keeps the order in which reports are added. When no record
    // can be allocated the report is left out without notice.
    RListHndl record = NewReportRecord(name, kind, 0);
    if (!record) return;
    if (!RLISTCUSTOM_FIRSTDOWNLOAD) {
        RLISTCUSTOM_FIRSTDOWNLOAD = record;
        return;
    }
    RListHndl last = RLISTCUSTOM_FIRSTDOWNLOAD;
    while ((**last).next) last = (**last).next;
    (**last).next = record;
}

// Adds the files of one kind, sorted by the file sort list before they join the chain. Kinds 6 and
// 7 have the same file types as 2 and 3 but come from another folder. A folder of 0 adds nothing.
void RLISTCUSTOM_SEARCHFORREPORTS(SmallInt kind, bool reportNumbers) {
    const LongInt folder = (kind == 6 || kind == 7) ? GLOBALVARIABLES_ALTVREFS[17] : ReportsFolder();
    OSType type = FourCC("PyRP");
    if (kind == 3 || kind == 7) type = FourCC("PyRB");
    if (kind == 4) type = FourCC("Bndl");
    // The sort list is shared global state: it is emptied before use so that leftover names don't
    // join the offer, and again once the names have been copied into the chain.
    FILESORTUTILS_CLEANUPFILESORT();
    FILESORTUTILS_INITFILESORT();
    for (SmallInt index = 1; folder != 0; ++index) {
        CatInfo info;
        // The index counts all entries of the folder, skipped ones included; the first error ends
        // the scan.
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, index, Str255(), &info) != noErr) break;
        if (info.isFolder || info.finderInfo.fdCreator != FourCC("DivA") || info.finderInfo.fdType != type) continue;
        FILESORTUTILS_ADDTOFILESORT(Str255(info.name));
    }
    // From here the record's kind holds either the kind code or a report number, as the caller
    // asked.
    const SmallInt recorded = reportNumbers ? NumberOfKind(kind) : kind;
    for (FileSortHandle f = FILESORTUTILS_FIRSTFILESORT; f; f = (**f).next) RLISTCUSTOM_ADDREPORTTODL((**f).name, recorded);
    FILESORTUTILS_CLEANUPFILESORT();
}

// Adds the forms of the index in file order, without sorting. Nothing is added when the forms
// folder or its index cannot be reached.
void RLISTCUSTOM_READFORMSDOTTXT(bool hrForms, bool reportNumbers) {
    SmallInt volume = 0;
    LongInt folder = 0;
    if (!P7REPORTS_GETZERUVUFORMSFOLDER(volume, folder)) return;
    SmallInt ref = 0;
    if (HOpenDF(volume, folder, Str255("Forms.txt"), fsRdPerm, &ref) != noErr) return;
    BuildingBlock block;
    while (P7REPORTS_READBUILDINGBLOCK(ref, block) == noErr) {
        if (P7REPORTS_ISHRFORM(Str255(block.fields[3])) && !hrForms) continue;
        RLISTCUSTOM_ADDREPORTTODL(Str255(block.fields[0]), reportNumbers ? kReportForm : 5);
    }
    FSClose(ref);
}

// Appends the whole offer: built-in reports, own files, forms, then shared files. It doesn't clear
// the chain, so a second call without KILLEXCLUSIONS would double the entries. With reportNumbers
// true the kind field holds report numbers, which Shown and GETTITLEFROMINDEX would misread as
// kind codes.
void RLISTCUSTOM_DOWNLOADREPORTS(bool reportNumbers) {
    for (SmallInt index = 1;; ++index) {
        Str255 item;
        GetIndString(item, kBuiltInReportList, index);
        const std::string_view bytes = item.bytes();
        // Each string is a four-character number, one separator and the title: "0012 Summary"
        // gives code 12 and "Summary". A string of five characters or fewer has no title and ends
        // the loop, as does the empty string past the last one.
        const Str255 title = Str255::fromBytes(bytes.size() > 5 ? bytes.substr(5) : std::string_view());
        if (title.empty()) break;
        long code = 0;
        StringToNum(Str255::fromBytes(bytes.substr(0, 4)), &code);
        RLISTCUSTOM_ADDREPORTTODL(title, reportNumbers ? SmallInt(code) : 1);
    }
    for (SmallInt kind : {2, 3, 4}) RLISTCUSTOM_SEARCHFORREPORTS(kind, reportNumbers);
    RLISTCUSTOM_READFORMSDOTTXT(true, reportNumbers);
    for (SmallInt kind : {6, 7}) RLISTCUSTOM_SEARCHFORREPORTS(kind, reportNumbers);
}

// Frees the chain of offered reports in memory; the exclusions file is not touched.
void RLISTCUSTOM_KILLEXCLUSIONS() { DisposeHandleChain(RLISTCUSTOM_FIRSTDOWNLOAD); }

// ---- Exclusions ---------------------------------------------------------------------------------

RListHndl RLISTCUSTOM_BUILDEXCEPTIONLIST() {
    // Builds a separate chain in file order and leaves the offer alone. The caller owns the
    // result, which is nil when the file is absent or empty.
    RListHndl head = nullptr, last = nullptr;
    ReadExclusions([&](const RList& record) {
        RListHndl copy = NewReportRecord(Str255(record.name), record.kind, record.flags);
        if (!copy) return;
        if (last)
            (**last).next = copy;
        else
            head = copy;
        last = copy;
    });
    return head;
}

// Needs an offer loaded with kind codes, not report numbers. The inner loop doesn't stop at the
// first match, so duplicates are all flagged. An exclusion that matches no offered report has no
// effect here and drops out of the file at the next save.
void RLISTCUSTOM_DOWNLOADEXCLUSIONS() {
    ReadExclusions([](const RList& record) {
        for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next)
            if (p7reports::SavedReportIs(Str255(record.name), record.kind, Str255((**r).name), (**r).kind))
                (**r).flags |= kRListExcluded;
    });
}

void RLISTCUSTOM_SAVEEXCLUSIONS() {
    const LongInt folder = ReportsFolder();
    const SmallInt volume = CARBONSUPPORT_ORIGINALVOLUME;
    const Str255 name(kExclusionsFile);
    // HCreate fails on an existing name, so the old file goes first. The result is ignored because
    // there is no file before the first save.
    HDelete(volume, folder, name);
    OSErr err = HCreate(volume, folder, name, FourCC("DivA"), FourCC("RLst"));
    SmallInt ref = 0;
    if (err == noErr) err = HOpenDF(volume, folder, name, fsRdWrPerm, &ref);
    if (err != noErr) {
        GLOBALVARIABLES_THEERR = err;
        return;
    }
    // Only excluded records are written, so a list with everything checked leaves an empty file.
    // The first write error stops the loop.
    for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r && err == noErr; r = (**r).next) {
        if (!((**r).flags & kRListExcluded)) continue;
        RList record{};
        record.name = (**r).name;
        record.kind = (**r).kind;
        record.flags = (**r).flags;
        LongInt count = sizeof(RList);
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &record, Str255("RList"));
    }
    // The file is closed even after a failed write; the close error counts only if nothing failed
    // earlier.
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
    if (err != noErr) GLOBALVARIABLES_THEERR = err;
}

// ---- The check-list view ------------------------------------------------------------------------

SmallInt RLISTCUSTOM_RETURNTOTALREPORTS() {
    // Counts what the current mode shows, so the scroll bar's maximum depends on RLISTCUSTOM_BIT0
    // being set beforehand.
    SmallInt n = 0;
    for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next)
        if (Shown(r)) ++n;
    return n;
}

Str255 RLISTCUSTOM_GETTITLEFROMINDEX(RListHndl record) {
    // A nil record is treated as kind 1 and falls to the default title.
    switch (record ? (**record).kind : 1) {
        case 2: return Str255("Freeform report");
        case 3: return Str255("EZ report");
        case 4: return Str255("Report bundle");
        case 5: return Str255("Government form");
        case 6: return Str255("Shared freeform");
        case 7: return Str255("Shared EZ report");
        default: return Str255("Pre-designed");
    }
}

// Expects a point measured from the frame's top. The limit is 23, not 22, so that the line drawn
// under the header belongs to it.
bool RLISTCUSTOM_CLICKINHEADER(Point point) { return point.v < 23; }

// Redraws the whole view at once, without waiting for an update event, and restores the caller's
// port. Does nothing while no dialog is up.
void RLISTCUSTOM_UPDATERLISTVIEW() {
    DialogPtr dialog = RLISTCUSTOM_RLISTWINDOW;
    if (!dialog) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(dialog));
    const Rect frame = RLISTCUSTOM_RLISTFRAME;
    EraseRect(&frame);
    TextFont(GLOBALVARIABLES_GENEVAFNUM);
    TextSize(10);
    TextFace(bold);
    MoveTo(SmallInt(frame.left + 4), SmallInt(frame.top + 15));
    DrawString(Str255(RLISTCUSTOM_BIT0 ? "Check the reports you want displayed in the Reports list:"
                                       : "Check the reports you want included in this Report Bundle:"));
    TextFace(normal);
    Rect header = frame;
    header.bottom = SmallInt(frame.top + kHeaderHeight);
    // The title is drawn before this, so inverting turns it into white text on black.
    InvertRect(&header);
    MoveTo(frame.left, SmallInt(frame.top + kHeaderHeight));
    LineTo(SmallInt(frame.right - 1), SmallInt(frame.top + kHeaderHeight));
    FrameRect(&frame);
    const RGBColor grey{0xC000, 0xC000, 0xC000}, black{0, 0, 0};
    RGBForeColor(&grey);
    // Twelve lines separate thirteen rows. They stop 17 pixels short of the right edge to stay
    // clear of the scroll bar.
    for (SmallInt i = 1; i <= 12; ++i) {
        const SmallInt y = SmallInt(frame.top + kHeaderHeight + kRowHeight * i);
        MoveTo(SmallInt(frame.left + 1), y);
        LineTo(SmallInt(frame.right - 17), y);
    }
    RGBForeColor(&black);
    // The scroll value is the number of shown records above the first row: at 3, row 1 displays
    // the fourth.
    const SmallInt first = ScrollValue();
    for (SmallInt row = 1; row <= kVisibleRows; ++row) {
        RListHndl r = ShownRecord(SmallInt(first + row));
        if (!r) break;
        const SmallInt baseline = SmallInt(frame.top + 34 + kRowHeight * (row - 1));
        if (Checked(r)) {
            MoveTo(SmallInt(frame.left + 4), baseline);
            DrawString(Str255::fromBytes("\xC3"));  // the check mark of MacRoman
        }
        MoveTo(SmallInt(frame.left + 18), baseline);
        DrawString(Str255((**r).name));
        MoveTo(SmallInt(frame.left + 304), baseline);
        DrawString(RLISTCUSTOM_GETTITLEFROMINDEX(r));
    }
    if (RLISTCUSTOM_RLISTSCROLL) Draw1Control(RLISTCUSTOM_RLISTSCROLL);
    SetPort(saved);
}

void RLISTCUSTOM_RLISTSCROLLTEXT(ControlHandle control, SmallInt part) {
    if (!control) return;
    // Values stay within 0 and the maximum. A page moves 12 of the 13 rows, keeping one in sight;
    // with value 5 and maximum 7, page down stops at 7 and page up at 0.
    const SmallInt value = GetControlValue(control), max = GetControlMaximum(control);
    SmallInt next = value;
    switch (part) {
        case kControlUpButtonPart: next = value == 0 ? value : SmallInt(value - 1); break;
        case kControlDownButtonPart: next = value >= max ? value : SmallInt(value + 1); break;
        case kControlPageUpPart: next = SmallInt(std::max(0, value - 12)); break;
        case kControlPageDownPart: next = SmallInt(std::min<int>(max, value + 12)); break;
        default: return;
    }
    SetControlValue(control, next);
    InvalidateRows();
    RLISTCUSTOM_UPDATERLISTVIEW();
}

// Toggles the record on the clicked line; the horizontal position isn't tested, so a click on the
// name works too. The caller redraws afterwards.
void RLISTCUSTOM_SWITCHINCLUDE(Point point) {
    const SmallInt dy = SmallInt(point.v - RLISTCUSTOM_RLISTFRAME.top);
    if (RLISTCUSTOM_CLICKINHEADER(Point{dy, point.h})) return;
    // With the frame's top at 50, a click at 90 gives dy 40 and row (40 - 22) / 14 + 1 = 2. At
    // scroll value 3 that is the fifth shown record.
    const SmallInt row = SmallInt((dy - kHeaderHeight) / kRowHeight + 1);
    Rect cell{SmallInt(RLISTCUSTOM_RLISTFRAME.top + kHeaderHeight + kRowHeight * (row - 1)), RLISTCUSTOM_RLISTFRAME.left,
              0, SmallInt(RLISTCUSTOM_RLISTFRAME.left + 14)};
    cell.bottom = SmallInt(cell.top + kRowHeight);
    InsetRect(&cell, 1, 1);
    if (RLISTCUSTOM_RLISTWINDOW) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(GetDialogWindow(RLISTCUSTOM_RLISTWINDOW));
        EraseRect(&cell);
        InvalWindowRect(GetDialogWindow(RLISTCUSTOM_RLISTWINDOW), &cell);
        SetPort(saved);
    }
    RListHndl r = ShownRecord(SmallInt(row + ScrollValue()));
    // A click below the last record changes no flag.
    if (!r) return;
    (**r).flags ^= RLISTCUSTOM_BIT0 ? kRListExcluded : kRListInBundle;
}

// ---- The custom-list dialog ---------------------------------------------------------------------

namespace {

}  // namespace

// Load the chain and set the mode first, since the scroll range is computed here. On failure the
// view's globals are left as they were. The new scroll bar starts at 0.
DialogPtr rlistcustom::MakeCheckListDialog(SmallInt dialogID) {
    DialogPtr dialog = GetNewDialog(dialogID, nullptr, kFirstWindowOfClass);
    if (!dialog) return nullptr;
    SetDialogDefaultItem(dialog, 1);
    RLISTCUSTOM_RLISTWINDOW = dialog;
    // Items 4 and 5 serve only as placeholders for the positions of the view and its scroll bar;
    // they are hidden because both are drawn and tracked by the code here.
    RLISTCUSTOM_RLISTFRAME = platform::DialogItemRect(dialog, 4);
    const Rect bar = platform::DialogItemRect(dialog, 5);
    HideDialogItem(dialog, 4);
    HideDialogItem(dialog, 5);
    // Twenty shown records give a maximum of 7, which puts records 8 to 20 in the thirteen rows.
    // Thirteen or fewer give 0.
    const SmallInt max = SmallInt(std::max(0, RLISTCUSTOM_RETURNTOTALREPORTS() - kVisibleRows));
    RLISTCUSTOM_RLISTSCROLL =
        NewControl(GetDialogWindow(dialog), &bar, Str255(), true, 0, 0, max, kControlScrollBarProc, 0);
    return dialog;
}

namespace {

// Makes dialog 412 with its view and scroll bar (hidden).
DialogPtr MakeCustomListDialog() { return rlistcustom::MakeCheckListDialog(kCustomListDialog); }

void DisposeCustomListDialog() {
    // The scroll bar goes before its window, since disposing the dialog would take the control
    // with it and leave a stale handle. Clearing both globals makes a second call do nothing.
    if (RLISTCUSTOM_RLISTSCROLL) DisposeControl(RLISTCUSTOM_RLISTSCROLL);
    RLISTCUSTOM_RLISTSCROLL = nullptr;
    if (RLISTCUSTOM_RLISTWINDOW) DisposeDialog(RLISTCUSTOM_RLISTWINDOW);
    RLISTCUSTOM_RLISTWINDOW = nullptr;
}

}  // namespace

// True means the click was used up and the caller should fetch the next event; false leaves the
// event to ordinary dialog handling.
bool rlistcustom::HandleViewClick(DialogPtr dialog, const EventRecord& event) {
    if (event.what != mouseDown) return false;
    WindowPtr window = nullptr;
    if (FindWindow(event.where, &window) != inContent || window != GetDialogWindow(dialog)) return false;
    // The frame is in window coordinates while the event carries screen coordinates, hence the
    // conversion before the test.
    const Point local = carbonsupport::LocalPoint(window, event.where);
    if (!PtInRect(local, &RLISTCUSTOM_RLISTFRAME)) return false;
    ClickInView(local);
    return true;
}

// Takes a point in window coordinates, with the view's dialog already made.
void rlistcustom::ClickInView(Point local) {
    ControlHandle control = nullptr;
    const ControlPartCode part = FindControl(local, GetDialogWindow(RLISTCUSTOM_RLISTWINDOW), &control);
    if (control && control == RLISTCUSTOM_RLISTSCROLL) {
        if (part == kControlIndicatorPart) {
            // TrackControl sets the new value itself while the thumb is dragged, so just the
            // redraw remains. Arrows and page areas move one step per click through
            // RLISTSCROLLTEXT.
            TrackControl(control, local, nullptr);
            const Rect rows = RowsArea();
            EraseRect(&rows);
            InvalidateRows();
            RLISTCUSTOM_UPDATERLISTVIEW();
        } else if (part != 0) {
            RLISTCUSTOM_RLISTSCROLLTEXT(control, part);
        }
        return;
    }
    RLISTCUSTOM_SWITCHINCLUDE(local);
    RLISTCUSTOM_UPDATERLISTVIEW();
}

// Returns whether something was saved. In bundle mode the offer is loaded first and the rest is
// left to EDITABUNDLE. Otherwise toggles live only in the chain until OK, and Cancel drops them by
// freeing it.
bool RLISTCUSTOM_CONFIGUREREPORTSLIST(const Str255& name, bool bundleMode) {
    RLISTCUSTOM_BIT0 = true;
    RLISTCUSTOM_KILLEXCLUSIONS();
    RLISTCUSTOM_DOWNLOADREPORTS(false);
    RLISTCUSTOM_DOWNLOADEXCLUSIONS();
    if (bundleMode) {
        const bool saved = RLISTCUSTOM_EDITABUNDLE(name);
        RLISTCUSTOM_KILLEXCLUSIONS();
        return saved;
    }
    bool bundlesChanged = false;
    DialogPtr dialog = MakeCustomListDialog();
    if (!dialog) {
        RLISTCUSTOM_KILLEXCLUSIONS();
        return false;
    }
    ShowWindow(GetDialogWindow(dialog));
    RLISTCUSTOM_UPDATERLISTVIEW();
    DialogItemIndex hit = 0;
    while (hit != 1 && hit != 2) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        if (rlistcustom::HandleViewClick(dialog, event)) continue;
        hit = utilities::HandleModalDialogEvent(dialog, event);
        // The view is not a live dialog item, so it is drawn here after the dialog has handled its
        // own update.
        if (event.what == updateEvt && reinterpret_cast<WindowPtr>(event.message) == GetDialogWindow(dialog))
            RLISTCUSTOM_UPDATERLISTVIEW();
        if (hit == 3) {
            // The bundle list runs alone; the check list comes back as it was.
            DisposeCustomListDialog();
            if (RLISTCUSTOM_EDITBUNDLELIST()) bundlesChanged = true;
            dialog = MakeCustomListDialog();
            // The hit is still 3 here, so the exclusions are not saved, but a change to the
            // bundles is still reported.
            if (!dialog) break;
            ShowWindow(GetDialogWindow(dialog));
            Rect whole{};
            GetWindowPortBounds(GetDialogWindow(dialog), &whole);
            InvalWindowRect(GetDialogWindow(dialog), &whole);
            RLISTCUSTOM_UPDATERLISTVIEW();
            hit = 0;
        }
    }
    if (dialog) HideWindow(GetDialogWindow(dialog));
    if (hit == 1) RLISTCUSTOM_SAVEEXCLUSIONS();
    RLISTCUSTOM_KILLEXCLUSIONS();
    DisposeCustomListDialog();
    // Changed bundles count even after Cancel, which discards the check marks alone.
    return hit == 1 || bundlesChanged;
}

// ---- The one-report chooser ---------------------------------------------------------------------

bool RLISTCUSTOM_SELECTONEREPORT(Str255& name, LongInt& number) {
    // Loads the offer with report numbers in the kind fields, because the number is what the
    // caller gets back. Name and number stay unchanged on Cancel or when the dialog cannot be
    // made.
    RLISTCUSTOM_BIT0 = true;
    RLISTCUSTOM_KILLEXCLUSIONS();
    RLISTCUSTOM_DOWNLOADREPORTS(true);
    ParamText(Str255("add"), Str255(), Str255(), Str255());
    DialogPtr dialog = GetNewDialog(kChooserDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) {
        RLISTCUSTOM_KILLEXCLUSIONS();
        return false;
    }
    SetDialogDefaultItem(dialog, 1);
    CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, 4, 3, 0);
    ListHandle list = CUSTOMLISTS_LISTOFITEM(dialog, 4);
    if (list) {
        // The added second column carries each report's number as text beside its title, so a
        // chosen row yields both without going back to the chain.
        LAddColumn(1, LColumnCount(list), list);
        for (RListHndl r = RLISTCUSTOM_FIRSTDOWNLOAD; r; r = (**r).next) {
            const SmallInt row = LAddRow(1, LRowCount(list), list);
            const std::string_view title = (**r).name.bytes();
            LSetCell(title.data(), SmallInt(title.size()), Cell{row, 0}, list);
            const std::string numberText = std::to_string((**r).kind);
            LSetCell(numberText.data(), SmallInt(numberText.size()), Cell{row, 1}, list);
        }
    }
    ShowWindow(GetDialogWindow(dialog));
    DialogItemIndex hit = 0;
    Cell chosen{0, 0};
    while (hit != 1 && hit != 2) {
        hit = utilities::NextModalDialogItem(dialog);
        if (hit == 1) {
            // LGetSelect searches onward from the cell it is given, so the search restarts at the
            // first cell on each try. OK without a selection is ignored and the dialog stays up;
            // without a list, Cancel is the way out.
            chosen = Cell{0, 0};
            if (!list || !LGetSelect(true, &chosen, list)) hit = 0;
        }
    }
    HideWindow(GetDialogWindow(dialog));
    if (hit == 1) {
        // The selected cell may lie in either column, so its row alone is used. The cells are read
        // before the dialog is disposed.
        name = Str255::fromBytes(platform::ListCellText(list, Cell{chosen.v, 0}));
        long n = 0;
        StringToNum(Str255::fromBytes(platform::ListCellText(list, Cell{chosen.v, 1})), &n);
        number = LongInt(n);
    }
    DisposeDialog(dialog);
    RLISTCUSTOM_KILLEXCLUSIONS();
    return hit == 1;
}

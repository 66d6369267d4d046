/*
 * Keeps finished reports in a resource file on disk so they can be listed, previewed, printed or
 * removed later. An entry is one index record plus a run of page pictures; index ids stay
 * contiguous from kFirstReportQueueID, which is what lets a row of the list stand for an id.
 * Queueing copies the pictures of the current preview chain into the file, and showing an entry
 * rebuilds such a chain and lends it to the preview and print code through
 * GLOBALVARIABLES_FIRSTPREVIEW. The resource calls work on the current resource file, so an
 * OpenQueue must be alive around the helpers that read entries or pages. The window at the end
 * reads its rows once and then keeps them in step with the file by itself.
 */
#include "reports/framework/ReportQueue.h"

#include <algorithm>
#include <cstring>

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "platform/Dates.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "platform/Lists.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"
#include "ui/Utilities.h"

namespace {

// Record fields are stored high byte first whatever the processor's own order: 0x1234 becomes
// 0x12, 0x34.
void PutBE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void PutBE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}
uint16_t GetBE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
// The bytes are widened to unsigned before shifting, because a first byte of 0x80 or more shifted
// by 24 would not fit a signed int.
uint32_t GetBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The queue's resource fork, open for shared reading and writing and made
// the current resource file while this lives; the previous one is current
// again afterwards.
class OpenQueue {
public:
    // The previous file is noted before opening, since opening a resource file makes the new one
    // current.
    explicit OpenQueue(const FSSpec& spec) : saved_(CurResFile()) {
        ref_ = FSpOpenResFile(&spec, fsRdWrShPerm);
        if (ref_ > 0) UseResFile(ref_);
    }
    // Closing comes first and writes out pending resource changes; only then is the earlier file
    // made current again.
    ~OpenQueue() {
        if (ref_ > 0) CloseResFile(ref_);
        if (saved_ > 0) UseResFile(saved_);
    }
    // A copy would close the same file a second time, so copying is ruled out.
    OpenQueue(const OpenQueue&) = delete;
    OpenQueue& operator=(const OpenQueue&) = delete;
    bool ok() const { return ref_ > 0; }

private:
    SmallInt saved_ = 0;
    SmallInt ref_ = -1;
};

// Looks in the current resource file only. On failure it returns false and leaves rec as it was;
// on success the bytes are unpacked before the resource is released, so rec holds nothing that
// points into it.
bool ReadIndex(SmallInt id, ReportQueueRec& rec) {
    Handle h = Get1Resource(kReportQueueIndexType, id);
    if (!h || !*h) return false;
    rec = UnpackReportQueueRec(reinterpret_cast<const uint8_t*>(*h), std::size_t(GetHandleSize(h)));
    ReleaseResource(h);
    return true;
}

// Returns a plain handle, nil when memory is short; AddResource later hands it over to the
// resource file.
Handle IndexHandle(const ReportQueueRec& rec) {
    const auto bytes = PackReportQueueRec(rec);
    Handle h = NewHandle(Size(bytes.size()));
    if (h) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// The highest 'Rpgs' id in the current file, 127 when there is none: the
// next report's pages start above it, so ids stay unique after removals.
SmallInt HighestPageID() { return carbonsupport::HighestResourceID(kReportQueuePageType, kFirstReportQueueID - 1); }

// A page chain (ReportUtils.h) of the entry's stored pages, each
// picture detached from the file; nil when the entry is missing.
PreviewHndl BuildChain(SmallInt entryID) {
    ReportQueueRec rec;
    if (!ReadIndex(entryID, rec)) return nullptr;
    PreviewHndl head = nullptr, last = nullptr;
    // Pages are numbered from 0 by their place in the stored run. A page that cannot be read is
    // skipped and leaves a gap in the numbers, while the chain itself stays linked.
    for (SmallInt id = rec.firstPage; id < rec.firstPage + rec.pages; ++id) {
        Handle page = Get1Resource(kReportQueuePageType, id);
        if (!page) continue;
        // Without detaching, closing the queue file would dispose the picture the chain still
        // refers to.
        DetachResource(page);
        auto node = reinterpret_cast<PreviewHndl>(NewHandleClear(sizeof(PreviewRec)));
        // When memory runs out the page in hand is released, and the chain built so far is still
        // returned.
        if (!node) {
            DisposeHandle(page);
            break;
        }
        (**node).picture = reinterpret_cast<PicHandle>(page);
        (**node).pageNumber = Byte(id - rec.firstPage);
        (**node).next = nullptr;
        if (last)
            (**last).next = node;
        else
            head = node;
        last = node;
    }
    return head;
}

// Gives an empty string when no company is loaded.
Str255 CompanyName() {
    if (!GLOBALVARIABLES_CURRENTCOMPANY || !*GLOBALVARIABLES_CURRENTCOMPANY) return Str255();
    const auto* company = reinterpret_cast<const NewCompRec*>(*GLOBALVARIABLES_CURRENTCOMPANY);
    return Str255::fromBytes(company->name.bytes());
}

Str255 Quoted(std::string_view macRoman) { return Str255("\"") + Str255::fromBytes(macRoman) + Str255("\""); }

}  // namespace

// Layout: report name at 0 and company name at 52, each a length byte with up to 50 characters;
// the time at 104, the first page id at 108 and the page count at 110. The array starts zeroed, so
// unused bytes are written as zero. Changing an offset makes existing queue files unreadable and
// must be matched in UnpackReportQueueRec.
std::array<uint8_t, kReportQueueRecSize> PackReportQueueRec(const ReportQueueRec& rec) {
    std::array<uint8_t, kReportQueueRecSize> b{};
    const auto putString = [&b](std::size_t at, const PStr<50>& s) {
        b[at] = uint8_t(s.size());
        std::memcpy(&b[at + 1], s.bytes().data(), s.size());
    };
    putString(0, rec.reportName);
    putString(52, rec.companyName);
    PutBE32(&b[104], rec.queued);
    PutBE16(&b[108], uint16_t(rec.firstPage));
    PutBE16(&b[110], uint16_t(rec.pages));
    return b;
}

// Accepts a record of another size: a short one is padded with zeros and a long one is cut, so the
// fixed offsets below stay inside the array.
ReportQueueRec UnpackReportQueueRec(const uint8_t* bytes, std::size_t size) {
    std::array<uint8_t, kReportQueueRecSize> b{};
    std::memcpy(b.data(), bytes, std::min(size, b.size()));
    const auto getString = [&b](std::size_t at) {
        // The length byte comes from the file, so it is limited to the field: a stored 200 is read
        // as 50 and cannot run into the next field.
        const std::size_t n = std::min<std::size_t>(b[at], 50);
        return PStr<50>::fromBytes(std::string_view(reinterpret_cast<const char*>(&b[at + 1]), n));
    };
    ReportQueueRec rec;
    rec.reportName = getString(0);
    rec.companyName = getString(52);
    rec.queued = GetBE32(&b[104]);
    rec.firstPage = SmallInt(GetBE16(&b[108]));
    rec.pages = SmallInt(GetBE16(&b[110]));
    return rec;
}

namespace reportqueue {

FSSpec QueueFileSpec() {
    FSSpec spec{};
    FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_SYSVREFNUM, Str255("Report Queue"), &spec);
    return spec;
}

// Tests for the file, not for entries: a queue whose entries were removed one by one still exists.
bool QueueExists() {
    FSSpec spec = QueueFileSpec();
    FInfo info{};
    return FSpGetFInfo(&spec, &info) == noErr;
}

// Row r of the result comes from id kFirstReportQueueID + r, which relies on the ids having no
// holes; removal closes the gap it makes.
std::vector<ReportQueueRec> Entries() {
    std::vector<ReportQueueRec> entries;
    if (!QueueExists()) return entries;
    OpenQueue queue(QueueFileSpec());
    if (!queue.ok()) return entries;
    const SmallInt n = Count1Resources(kReportQueueIndexType);
    for (SmallInt r = 0; r < n; ++r) {
        ReportQueueRec rec;
        if (ReadIndex(SmallInt(kFirstReportQueueID + r), rec)) entries.push_back(rec);
    }
    return entries;
}

// Builds a line such as "Checks" for "Shop", 3 pages on, followed by the short form of the date.
std::string RowText(const ReportQueueRec& rec) {
    Str255 date;
    UTILITIES_DATESTRINGWRAPPER(rec.queued, shortDate, date, nullptr);
    const Str255 row = Quoted(rec.reportName.bytes()) + Str255(" for ") + Quoted(rec.companyName.bytes()) +
                       Str255(", " + std::to_string(rec.pages) + " pages on ") + date;
    return std::string(row.bytes());
}

}  // namespace reportqueue

// ---------------------------------------------------------------------------
// Adding a report
// ---------------------------------------------------------------------------

void REPORTUTILS_QUEUETHISREPORT() {
    // The file is created on first use; a failure there is reported and nothing is queued.
    FSSpec spec = reportqueue::QueueFileSpec();
    if (!reportqueue::QueueExists()) {
        FSpCreateResFile(&spec, kReportQueueCreator, kReportQueueType, 0);
        if (const OSErr err = ResError(); err != noErr) {
            GLOBALVARIABLES_THEERR = err;
            utilities::NoteMessage(
                Str255("Error #" + std::to_string(err) + " while creating the queue file.  Operation aborted."));
            return;
        }
    }
    ReportQueueRec rec;
    {
        // The inner block closes the queue file before the closing message is shown.
        OpenQueue queue(spec);
        if (!queue.ok()) {
            GLOBALVARIABLES_THEERR = ResError();
            utilities::NoteMessage(Str255("Error #" + std::to_string(GLOBALVARIABLES_THEERR) +
                                          " while opening the queue file.  Operation aborted."));
            return;
        }
        // Counted before anything is added, so the new index takes the id just after the last:
        // with 2 entries present it becomes kFirstReportQueueID + 2.
        const SmallInt entries = Count1Resources(kReportQueueIndexType);
        rec.reportName = PStr<50>::fromBytes(REPORTUTILS_GLOBALREPORTNAME.bytes().substr(0, 32));
        rec.companyName = PStr<50>::fromBytes(CompanyName().bytes());
        unsigned long now = 0;
        GetDateTime(&now);
        rec.queued = uint32_t(now);
        // In an empty file the highest id counts as 127, so a report of three pages takes 128 to
        // 130 and the next one starts at 131.
        rec.firstPage = SmallInt(HighestPageID() + 1);
        for (PreviewHndl p = GLOBALVARIABLES_FIRSTPREVIEW; p; p = (**p).next) {
            // HandToHand replaces this variable with a duplicate. The duplicate goes to the
            // resource file, and the preview chain keeps its own picture.
            Handle copy = reinterpret_cast<Handle>((**p).picture);
            if (!copy || HandToHand(&copy) != noErr) continue;
            // The running page count doubles as the offset of the next id. A picture that could
            // not be copied does not raise it, so the stored ids stay consecutive.
            AddResource(copy, kReportQueuePageType, SmallInt(rec.firstPage + rec.pages), Str255());
            WriteResource(copy);
            ++rec.pages;
        }
        Handle index = IndexHandle(rec);
        AddResource(index, kReportQueueIndexType, SmallInt(kFirstReportQueueID + entries), Str255());
        WriteResource(index);
        // Read before the block ends, because closing the file sets a new resource error.
        GLOBALVARIABLES_THEERR = ResError();
    }
    utilities::NoteMessage(Str255("Queued the report ") + Quoted(rec.reportName.bytes()) +
                           Str255(" for the company ") + Quoted(rec.companyName.bytes()) + Str255("."));
}

// ---------------------------------------------------------------------------
// Printing, viewing and removing
// ---------------------------------------------------------------------------

void REPORTQUEUE_PRINTQUEUEREPORT(SmallInt entry, bool all, bool preview) {
    // Here entry counts from 0, while REPORTQUEUE_DELETEREPORTQUEUEENTRY counts from 1. With all
    // set, entry and preview are ignored and the whole queue is printed in order.
    if (!reportqueue::QueueExists()) return;
    OpenQueue queue(reportqueue::QueueFileSpec());
    if (!queue.ok()) return;
    const auto run = [](SmallInt id, bool show) {
        PreviewHndl chain = BuildChain(id);
        if (!chain) return;
        // A report may already be open in a chain of its own, so that chain is set aside and put
        // back after this one has been shown or printed.
        PreviewHndl saved = GLOBALVARIABLES_FIRSTPREVIEW;
        GLOBALVARIABLES_FIRSTPREVIEW = chain;
        // This name marks a report that comes from the queue, which the preview does not offer to
        // queue again.
        REPORTUTILS_GLOBALREPORTNAME = Str255(kNoQueueingName);
        if (show) {
            ReportQueueRec rec;
            // The index is read again for its title, as BuildChain returns only the pages. The
            // object has to outlive the HandlePreview call below.
            const reportutils::PreviewName named(ReadIndex(id, rec) ? Str255(rec.reportName) : Str255());
            bool nextEmployee = false;
            HandlePreview(nextEmployee);
        } else {
            PrintthePicts(true);
        }
        // Must run while the global still points at the chain built here; restoring the saved
        // chain first would put the wrong one up for disposal.
        reportutils::DisposePreviewChain();
        GLOBALVARIABLES_FIRSTPREVIEW = saved;
    };
    if (all) {
        const SmallInt n = Count1Resources(kReportQueueIndexType);
        for (SmallInt id = kFirstReportQueueID; id < kFirstReportQueueID + n; ++id) run(id, false);
    } else {
        run(SmallInt(kFirstReportQueueID + entry), preview);
    }
}

void REPORTQUEUE_DELETEREPORTQUEUEENTRY(SmallInt entry) {
    if (!reportqueue::QueueExists()) return;
    {
        OpenQueue queue(reportqueue::QueueFileSpec());
        if (!queue.ok()) return;
        const SmallInt n = Count1Resources(kReportQueueIndexType);
        // Entry 1 maps to kFirstReportQueueID itself.
        const SmallInt id = SmallInt(kFirstReportQueueID - 1 + entry);
        ReportQueueRec rec;
        if (entry >= 1 && entry <= n && ReadIndex(id, rec)) {
            for (SmallInt page = rec.firstPage; page < rec.firstPage + rec.pages; ++page) {
                // With loading off, the page's handle is obtained without reading its picture from
                // disk, which is enough for removing it. The setting is global, so it is turned
                // back on at once; otherwise later index reads would get empty handles.
                SetResLoad(false);
                Handle h = Get1Resource(kReportQueuePageType, page);
                SetResLoad(true);
                if (h) RemoveResource(h);
            }
            // Removing the index first frees its id for the next entry. With four entries 128 to
            // 131, removing the second drops 129, then 130 becomes 129 and 131 becomes 130; going
            // upwards means each new id is already free.
            if (Handle h = Get1Resource(kReportQueueIndexType, id)) RemoveResource(h);
            // The later entries move up one id; the pages keep theirs. The
            // whole fork is written once, when the file closes.
            for (SmallInt later = SmallInt(id + 1); later < kFirstReportQueueID + n; ++later)
                if (Handle h = Get1Resource(kReportQueueIndexType, later)) SetResInfo(h, SmallInt(later - 1), Str255());
        }
        GLOBALVARIABLES_THEERR = ResError();
    }
    InitCursor();
}

// ---------------------------------------------------------------------------
// The queue window
// ---------------------------------------------------------------------------

namespace {

// Item numbers in the dialog resource. Those of the icons also serve as the commands that an icon
// click reports.
enum : DialogItemIndex {
    kQueueDone = 1,
    kQueueList = 2,
    kQueuePrint = 3,
    kQueuePrintAll = 4,
    kQueueRemove = 5,
    kQueueRemoveAll = 6,
    kQueueSeparator = 7,
    kQueueHeading = 8,
    kQueuePreview = 9,
};

struct QueueIcon {
    DialogItemIndex item;
    const char* label;
    SmallInt family;
};
constexpr QueueIcon kQueueIcons[] = {
    {kQueuePrint, "Print", 1303},    {kQueuePrintAll, "Print All", 1306}, {kQueueRemove, "Remove", 1311},
    {kQueueRemoveAll, "Remove All", 1312}, {kQueuePreview, "Preview", 1411},
};

// Print, Remove and Preview act on the selected row, so they are enabled only while there is one;
// the two "All" commands do not depend on it.
void EnableRowIcons(bool on) {
    for (SmallInt icon : {kQueuePrint, kQueueRemove, kQueuePreview})
        on ? MYICONUTILS_ENABLEICON(icon) : MYICONUTILS_DISABLEICON(icon);
}

// The selected row of the list, -1 when none.
SmallInt SelectedRow(ListHandle list) {
    // LGetSelect searches onwards from the first cell and moves cell to the selected one it finds.
    // The list allows a single selection, so the first found is the only one.
    Cell cell{0, 0};
    return list && LGetSelect(true, &cell, list) ? cell.v : SmallInt(-1);
}

// Deleting the file drops index and pages together; the next report queued creates it anew.
void DeleteQueueFile() {
    FSSpec spec = reportqueue::QueueFileSpec();
    GLOBALVARIABLES_THEERR = FSpDelete(&spec);
}

void DrawQueueWindow(DialogPtr dialog, ListHandle list, const Rect& separator) {
    WindowPtr w = GetDialogWindow(dialog);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    // BeginUpdate and EndUpdate clear the window's update region; without them the same update
    // event would keep coming back.
    BeginUpdate(w);
    DrawDialog(dialog);
    MYICONUTILS_UPDATEWINDOWICONS(w);
    // The separator item is hidden, and a line along the top of its rectangle is drawn in its
    // place.
    MoveTo(separator.left, separator.top);
    LineTo(separator.right, separator.top);
    if (list) LUpdate(nullptr, list);
    EndUpdate(w);
    SetPort(saved);
}

}  // namespace

void REPORTQUEUE_HANDLEREPORTQUEUE() {
    if (!reportqueue::QueueExists()) {
        utilities::NoteMessage(
            "There are no entries in the report queue at this time.  Entries are added with the \"Add to Queue\" "
            "command in the Preview Report area.");
        return;
    }
    DialogPtr dialog = GetNewDialog(kReportQueueDialogID, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    WindowPtr w = GetDialogWindow(dialog);
    SetDialogDefaultItem(dialog, kQueueDone);
    for (const QueueIcon& i : kQueueIcons)
        MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(dialog, i.family, i.item, Str255(i.label), i.item);
    Rect separator{};
    {
        DialogItemType type = 0;
        Handle h = nullptr;
        GetDialogItem(dialog, kQueueSeparator, &type, &h, &separator);
        // The rectangle is fetched before hiding, because HideDialogItem moves the item's
        // rectangle out of the window.
        HideDialogItem(dialog, kQueueSeparator);
    }
    // A copy taken once: the queue file is closed again by the time the window runs.
    const std::vector<ReportQueueRec> entries = reportqueue::Entries();
    ListHandle list = nullptr;
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kQueueList, kBasicListKind, SmallInt(entries.size())))
        list = CUSTOMLISTS_LISTOFITEM(dialog, kQueueList);
    if (list) {
        SetListSelectionFlags(list, lOnlyOne);
        for (std::size_t r = 0; r < entries.size(); ++r)
            UTILITIES_SETSTRINGINLIST(list, Cell{SmallInt(r), 0}, Str255::fromBytes(reportqueue::RowText(entries[r])),
                                      false);
    }
    EnableRowIcons(false);
    ShowWindow(w);
    SelectWindow(w);

    // The window is out of sight while the report prints or is previewed. The row counts from 0,
    // as REPORTQUEUE_PRINTQUEUEREPORT expects, and with no selection nothing is run. The whole
    // window is then invalidated so that it is redrawn.
    const auto hideAndRun = [&](bool preview) {
        const SmallInt row = SelectedRow(list);
        HideWindow(w);
        if (row >= 0) REPORTQUEUE_PRINTQUEUEREPORT(row, false, preview);
        ShowWindow(w);
        SelectWindow(w);
        CARBONSUPPORT_INVALIDATEWINDOW(w);
    };

    // Icon clicks and updates of this window are dealt with first and skip the rest of the loop;
    // other events, including clicks that hit no icon, go on to the dialog handling below.
    for (bool open = true; open;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        if (event.what == mouseDown) {
            SmallInt command = 0;
            Point where = event.where;
            if (MYICONUTILS_CHECKICONCLICK(command, where, w)) {
                switch (command) {
                case kQueuePrint: hideAndRun(false); break;
                case kQueuePreview: hideAndRun(true); break;
                case kQueuePrintAll:
                    REPORTQUEUE_PRINTQUEUEREPORT(0, true, false);
                    if (utilities::AskQuestion(Str255("Do you want to delete all of the reports now?"))) {
                        DeleteQueueFile();
                        // With the file gone the rows shown stand for nothing, so the window
                        // closes too.
                        open = false;
                    }
                    break;
                case kQueueRemove:
                    if (utilities::AskQuestion(Str255("Are you sure that you want to remove that report?"))) {
                        const SmallInt row = SelectedRow(list);
                        if (row >= 0) {
                            // The row becomes an entry counted from 1. Deleting the same row from
                            // the list keeps rows and renumbered ids matched without reading the
                            // file again.
                            REPORTQUEUE_DELETEREPORTQUEUEENTRY(SmallInt(row + 1));
                            LDelRow(1, row, list);
                        }
                        // The selection went with the deleted row, so the row commands are turned
                        // off until another is picked.
                        EnableRowIcons(false);
                    }
                    break;
                case kQueueRemoveAll:
                    if (utilities::AskQuestion(Str255("Are you sure that you want to delete all of the reports?"))) {
                        DeleteQueueFile();
                        open = false;
                    }
                    break;
                default: break;
                }
                continue;
            }
        } else if (event.what == updateEvt && EventWindow(event) == w) {
            DrawQueueWindow(dialog, list, separator);
            continue;
        }
        const DialogItemIndex item =
            utilities::HandleModalDialogEvent(dialog, event, {utilities::EscapeKey::OK});
        if (item == kQueueDone) open = false;
        // The selection is looked up afresh, since a click in the list can also leave no row
        // selected.
        if (item == kQueueList) EnableRowIcons(SelectedRow(list) >= 0);
    }
    // The icons are looked up by window, so they are released before the dialog is disposed.
    MYICONUTILS_KILLICONS(w);
    DisposeDialog(dialog);
}

// The restore window and the restore run: an archive's members listed and
// marked, the whole archive checked before anything is written, each member
// written beside its place and moved in when whole, and the two folder sets a
// restore can make (a new company, a fresh employee folder).
#include "company/BackupRestoreRestore.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <zlib.h>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainJob.h"
#include "app/MainLoops.h"
#include "company/CompanyWizard.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "company/MultiMainDLogs.h"
#include "ledgers/ACHSupport.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Navigation.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Snapshot.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/PostingJournal.h"
#include "storage/V11Logger.h"
#include "ui/CheckNumbers.h"
#include "ui/Updateer.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"
#include "platform/Platform.h"
#include "ui/WrittenTold.h"

Handle BACKUPRESTORE_FIRSTRESTORERECORD = nullptr;
SmallInt BACKUPRESTORE_RESTOREFILECOUNT = 0;
LongInt BACKUPRESTORE_RESTOREBYTECOUNT = 0;
Str255 BACKUPRESTORE_G_RESTOREALLCOMPANYNAME;

namespace {

constexpr SmallInt kRestoreDialog = 11115;
constexpr SmallInt kStatusDialog = 11111;
constexpr SmallInt kNewFolderDialog = 11116;
constexpr SmallInt kForcedNewFolderDialog = 11118;
constexpr SmallInt kCleanQuestionAlert = 11180;
constexpr SmallInt kQuestionAlert = 1059;
constexpr LongInt kRowHeight = 11;
constexpr LongInt kRowsShown = 21;
constexpr SmallInt kPageRows = 20;  // rows a page part of the scroll bar moves

enum : DialogItemIndex {
    kRestoreItem = 1,
    kArchivePopup = 3,
    kMarkAll = 5,
    kClearAll = 6,
    kListItem = 7,
    kScrollItem = 8,
    kCancelItem = 9,
    kMarkTypeItem = 11,
    kCleanItem = 12,
    kNewFolderItem = 13,
    kOptionsCaption = 14,
    kOptionsFrame = 15,
    kClearTypeItem = 17,
    kStatusItem = 25,
    kHiddenItem = 26,
};
enum : DialogItemIndex { kFolderOK = 1, kFolderCancel = 2, kOpenCompanyRadio = 4, kNewCompanyRadio = 5, kNameField = 6 };

constexpr SmallInt kCategoryMenu[19] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 20, 22, 25, 28, 30, 32, 35, 40, 41};

const char* const kEmployeeFolder = "Employee Files ƒ";

RestoreRec& Rec(Handle h) { return **TypedHandle<RestoreRec>(h); }

DefaultBlock* Defaults() { return GLOBALVARIABLES_THEDEFAULTS ? &TheDefaults() : nullptr; }
Str255 OpenCompanyFileName() {
    return Defaults() ? Str255(Defaults()->fileNames[kFileCompany]) : Str255();
}

// Where the members of a new-company run go that do not go to the employee
// folder: the new company's own file and folders, never the open company's.
struct NewCompanyTargets {
    bool active = false;
    Str255 companyFile;
    LongInt registers = 0, reports = 0, checkForms = 0;
};
NewCompanyTargets gNewCompany;

void Tell(utilities::MessageIcon icon, const std::string& utf8) { utilities::MessageAlert(icon, Str255(utf8)); }

bool Ask(SmallInt alertID, const Str255& question) {
    ParamText(question, Str255(), Str255(), Str255());
    return CautionAlert(alertID, nullptr) == 2;
}

// An archive's index as stored: its entries in id order, its 'Isum' 128,
// and the CRC-32 of its 'Indx' resources' bytes in id order.
struct ArchiveIndex {
    std::vector<BackupIndex> entries;
    SmallInt resources = 0;  // 'Indx' resources
    SmallInt missing = 0;    // ids without a whole entry (or run of entries)
    bool sumPresent = false;
    bool sumWhole = false;  // 'Isum' 128 has the size of its version
    LongInt sumCount = 0;
    uLong sumCrc = 0;
    uLong indexCrc = 0;
};

// Reads the index of an archive; false when its resource map cannot be
// opened or it lists more members than a restore can. 'Isum' 128 of
// version 2 says that each 'Indx' holds a run of entries; else each holds one.
bool ReadIndex(const Str255& archiveName, LongInt dirID, ArchiveIndex& index) {
    index = ArchiveIndex();
    const SmallInt previous = CurResFile();
    const SmallInt ref = HOpenResFile(0, dirID, archiveName, fsRdPerm);
    if (ref <= 0) return false;
    UseResFile(ref);
    bool inRuns = false;
    if (Handle h = Get1Resource(kBackupSumType, kBackupSumId)) {
        index.sumPresent = true;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
        const std::size_t size = std::size_t(GetHandleSize(h));
        const auto big32 = [p](std::size_t at) {
            return uLong(p[at]) << 24 | uLong(p[at + 1]) << 16 | uLong(p[at + 2]) << 8 | uLong(p[at + 3]);
        };
        if (size >= 2 && p[0] == 0 && p[1] == kBackupSumVersionInRuns) {
            inRuns = true;
            if (size == kBackupSumInRunsSize) {
                index.sumWhole = true;
                index.sumCount = LongInt(big32(2));
                index.sumCrc = big32(6);
            }
        } else if (size == kBackupSumSize && p[0] == 0 && p[1] == 1) {
            index.sumWhole = true;
            index.sumCount = SmallInt(p[2] << 8 | p[3]);
            index.sumCrc = big32(4);
        }
        ReleaseResource(h);
    }
    index.indexCrc = crc32(0L, Z_NULL, 0);
    index.resources = Count1Resources(kBackupIndexType);
    bool listable = true;
    Handle one = NewHandle(sizeof(BackupIndex));
    for (SmallInt i = 0; i < index.resources && listable && one; ++i) {
        Handle h = Get1Resource(kBackupIndexType, SmallInt(kFirstBackupIndexId + i));
        const std::size_t size = h ? std::size_t(GetHandleSize(h)) : 0;
        if (h) index.indexCrc = crc32(index.indexCrc, reinterpret_cast<const Bytef*>(*h), uInt(size));
        const bool whole = inRuns ? size > 0 && size % sizeof(BackupIndex) == 0 : size == sizeof(BackupIndex);
        if (!whole) {
            ++index.missing;
            if (h) ReleaseResource(h);
            continue;
        }
        for (std::size_t at = 0; at < size; at += sizeof(BackupIndex)) {
            if (index.entries.size() == kMaxBackupArchiveMembers) {
                listable = false;
                break;
            }
            BackupIndex entry{};
            std::memcpy(*one, *h + at, sizeof entry);
            PAYROLLVARIABLES_ADJRECORDBIGTOHOST(one, Str255("BackupIndexHndl"));
            std::memcpy(&entry, *one, sizeof entry);
            index.entries.push_back(entry);
        }
        ReleaseResource(h);
    }
    if (one) DisposeHandle(one);
    CloseResFile(ref);
    UseResFile(previous);
    return listable && one;
}

const BackupIndex* EntryOf(const std::vector<BackupIndex>& entries, SmallInt index) {
    return index >= 0 && std::size_t(index) < entries.size() ? &entries[std::size_t(index)] : nullptr;
}

// The folder and name a member goes to.
struct Target {
    LongInt folder = 0;
    Str255 name;
};
Target TargetOf(const BackupIndex& entry, bool clean) {
    Target t;
    t.name = Str255(entry.name);
    const bool storedPayments = entry.name.bytes() == "Stored Payments";
    if (entry.category == kBackupCompanyFile) {
        t.folder = GLOBALVARIABLES_ALTVREFS[0];
        if (gNewCompany.active)
            t.name = gNewCompany.companyFile;
        else if (clean)
            t.name = Str255(PStr<32>(OpenCompanyFileName()));
    } else if (entry.category == kBackupRegister || storedPayments) {
        t.folder = gNewCompany.active ? gNewCompany.registers : GLOBALVARIABLES_ALTVREFS[2];
    } else if (entry.category == kBackupCheckForm) {
        t.folder = gNewCompany.active ? gNewCompany.checkForms : GLOBALVARIABLES_ALTVREFS[4];
    } else if (entry.category == kBackupFreeFormReport || entry.category == kBackupEZReport) {
        t.folder = gNewCompany.active ? gNewCompany.reports : GLOBALVARIABLES_ALTVREFS[3];
    } else {
        t.folder = GLOBALVARIABLES_ALTVREFS[1];
    }
    return t;
}

// The names of the files (not the folders) of a folder.
std::vector<Str255> FolderFiles(LongInt folder) {
    std::vector<Str255> names;
    for (SmallInt i = 1;; ++i) {
        CatInfo info;
        if (GetCatInfo(0, folder, i, Str255(), &info) != noErr) break;
        if (!info.isFolder) names.emplace_back(info.name);
    }
    return names;
}

DialogPtr OpenStatus(const char* what) {
    ParamText(Str255(what), Str255(), Str255(), Str255());
    DialogPtr status = GetNewDialog(kStatusDialog, nullptr, WindowPtr(-1));
    if (status) DrawDialog(status);
    return status;
}
void ShowStatus(DialogPtr status, const Str255& text) {
    if (!status) return;
    utilities::SetDialogItemString(status, 2, text);
    DrawDialog(status);
}

// ---- The window ----------------------------------------------------------------------

struct Window {
    bool restoreAll = false;
    DialogPtr dialog = nullptr;
    ControlHandle scroll = nullptr;
    Rect list{}, status{}, options{};
    DialogItemIndex sortColumn = 19;
    SmallInt tabs[6]{};
    Str255 archiveName;
    LongInt archiveDirID = 0;
    bool newCompany = false;
    Str255 newName;
    bool clean = false;
    std::vector<LongInt> datedFolders;  // by popup item (index 0 = item 3)
    LongInt companyBackups = 0;
};

// The folder of the backups of the company whose company file is named company
// ("Payroll Backups/<company>" under Documents); 0 when there is none.
LongInt DocumentsBackupFolder(bool create, const Str255& companyFile = OpenCompanyFileName()) {
    SmallInt vRef = 0;
    LongInt docs = 0;
    if (FindFolder(kOnSystemDisk, kDocumentsFolderType, create, &vRef, &docs) != noErr) return 0;
    LongInt backups = 0;
    if (BACKUPRESTORE_RETURNFOLDERVREFNUM(backups, vRef, docs, Str255("Payroll Backups"), create) != noErr)
        return 0;
    LongInt company = 0;
    if (BACKUPRESTORE_RETURNFOLDERVREFNUM(company, vRef, backups, companyFile, create) != noErr) return 0;
    return company;
}

Handle FirstShown(const Window& w) {
    SmallInt skip = w.scroll ? GetControlValue(w.scroll) : 0;
    Handle h = BACKUPRESTORE_FIRSTRESTORERECORD;
    Handle first = h;
    while (h && skip > 0) {
        h = Rec(h).next;
        --skip;
    }
    return h ? h : first;
}

Str255 Kilobytes(LongInt size, bool one) {
    Str255 s;
    NumToString(size / 1024, s);
    if (s == "0" && size > 0) s = Str255(one ? "1" : "< 1");
    return s;
}

void DrawRight(const Str255& s, SmallInt right, SmallInt v) {
    MoveTo(SmallInt(right - StringWidth(s)), v);
    DrawString(s);
}

void DrawWindow(Window& w, bool listOnly) {
    GrafPtr previous = nullptr;
    GetPort(&previous);
    SetPortWindowPort(GetDialogWindow(w.dialog));
    if (!listOnly) {
        BeginUpdate(GetDialogWindow(w.dialog));
        DrawDialog(w.dialog);
        TextFont(kFontIDGeneva);
        TextSize(9);
        FrameRect(&w.status);
        if (!w.restoreAll) FrameRect(&w.options);
        const SmallInt mid = SmallInt(w.status.right - (w.status.right - w.status.left) / 2);
        Str255 count;
        NumToString(BACKUPRESTORE_RESTOREFILECOUNT, count);
        DrawRight(count, SmallInt(mid - 5), SmallInt(w.status.top + 20));
        MoveTo(mid, SmallInt(w.status.top + 20));
        DrawString(Str255(BACKUPRESTORE_RESTOREFILECOUNT == 1 ? "file" : "files"));
        DrawRight(Kilobytes(BACKUPRESTORE_RESTOREBYTECOUNT, false), SmallInt(mid - 5), SmallInt(w.status.top + 32));
        MoveTo(mid, SmallInt(w.status.top + 32));
        DrawString(Str255("k"));
    }
    TextFont(kFontIDGeneva);
    TextSize(9);
    EraseRect(&w.list);
    FrameRect(&w.list);
    SmallInt v = SmallInt(w.list.top + kRowHeight);
    for (Handle h = FirstShown(w); h && v <= w.list.bottom; h = Rec(h).next, v = SmallInt(v + kRowHeight)) {
        const RestoreRec& r = Rec(h);
        if (r.marked) {
            MoveTo(w.tabs[0], v);
            DrawString(Str255("√"));
        }
        MoveTo(w.tabs[1], v);
        DrawString(Str255(r.name));
        Str255 size = Kilobytes(r.size, true);
        size += "k";
        DrawRight(size, w.tabs[2], v);
        Str255 date;
        DateString(r.created, shortDate, date);
        DrawRight(date, w.tabs[3], v);
        DateString(r.modified, shortDate, date);
        DrawRight(date, w.tabs[4], v);
        MoveTo(w.tabs[5], v);
        DrawString(BACKUPRESTORE_RETURNFILETYPE(r.category));
    }
    if (!listOnly) EndUpdate(GetDialogWindow(w.dialog));
    SetPort(previous);
}

void InvalidateList(Window& w) {
    Rect inside = w.list;
    InsetRect(&inside, 1, 1);
    InvalWindowRect(GetDialogWindow(w.dialog), &inside);
    InvalWindowRect(GetDialogWindow(w.dialog), &w.status);
}

void LoadArchive(Window& w) {
    SmallInt count = 0;
    BACKUPRESTORE_DOWNLOADRESTORERECORDS(w.archiveName, 0, w.archiveDirID, count);
    if (w.scroll) {
        SetControlMaximum(w.scroll, SmallInt(std::max<LongInt>(0, count - kRowsShown)));
        SetControlValue(w.scroll, 0);
    }
    BACKUPRESTORE_CALCSELECTED();
}

Handle RecordOnRow(const Window& w, SmallInt y) {
    const LongInt row = (y - w.list.top) / kRowHeight;  // from 0
    if (y < w.list.top || row < 0) return nullptr;
    Handle h = FirstShown(w);
    for (LongInt i = 0; h && i < row; ++i) h = Rec(h).next;
    return h;
}

// The file dialog for an archive file; true and the file in spec when one was chosen.
bool BACKUPRESTORE_HANDLEHARDDISKRESTOREOPTIONS(FSSpec& spec) {
    NavDialogOptions options;
    NavGetDefaultDialogOptions(&options);
    options.message = Str255();
    NavReplyRecord reply;
    const std::vector<OSType> types{kBackupArchiveType};
    const bool chosen = NavGetFile(nullptr, &reply, &options, &types) == noErr && reply.validRecord &&
                        !reply.selection.empty();
    if (chosen) spec = reply.selection.front();
    NavDisposeReply(&reply);
    return chosen;
}

void ChooseArchive(Window& w) {
    ControlHandle popup = nullptr;
    GetDialogItemAsControl(w.dialog, kArchivePopup, &popup);
    const SmallInt value = popup ? GetControlValue(popup) : 0;
    if (value == 1) {
        FSSpec spec{};
        if (!BACKUPRESTORE_HANDLEHARDDISKRESTOREOPTIONS(spec)) return;
        w.archiveName = Str255(spec.name);
        w.archiveDirID = spec.parID;
        if (BACKUPRESTORE_NOTTHESAMECOMPANY(w.archiveName, 0, w.archiveDirID)) {
            w.newCompany = true;
            utilities::SetCheckBox(w.dialog, kNewFolderItem, true);
            if (!w.restoreAll)
                Tell(utilities::MessageIcon::Caution,
                     "This appears to be a different company.  To avoid erasing the existing company, I will restore "
                     "it to a new folder.");
        }
    } else if (value >= 3 && std::size_t(value - 3) < w.datedFolders.size()) {
        w.archiveName = BackupArchiveName();
        w.archiveDirID = w.datedFolders[std::size_t(value - 3)];
    } else {
        return;
    }
    LoadArchive(w);
    InvalidateList(w);
}

void MarkCategory(Window& w, DialogItemIndex item) {
    ControlHandle button = nullptr;
    GetDialogItemAsControl(w.dialog, item, &button);
    const SmallInt value = button ? GetControlValue(button) : 0;
    if (value < 1 || value > 19) return;
    BACKUPRESTORE_MARKSPECIFICTYPES(kCategoryMenu[value - 1], item == kMarkTypeItem);
    BACKUPRESTORE_CALCSELECTED();
    InvalidateList(w);
}

// True when the person confirmed Restore; the clean flag is then final.
bool ConfirmRestore(Window& w) {
    if (!BACKUPRESTORE_ANYTHING()) {
        // An archive whose index cannot be read lists nothing: it is damaged.
        const std::string damage = w.archiveDirID ? CheckRestoreArchive(w.archiveName, w.archiveDirID) : std::string();
        if (!damage.empty())
            Tell(utilities::MessageIcon::Stop, damage + "  Nothing was restored.");
        else
            Tell(utilities::MessageIcon::Stop, "Please select something to restore!");
        return false;
    }
    w.clean = utilities::CheckBoxOn(w.dialog, kCleanItem);
    if (w.clean && BACKUPRESTORE_NOTEVERYTHING()) {
        const DialogItemIndex answer = CautionAlert(kCleanQuestionAlert, nullptr);
        if (answer == 2) return false;
        if (answer == 1) w.clean = false;
    }
    return true;
}

void HandleItem(Window& w, DialogItemIndex item, bool& done, bool& accepted) {
    switch (item) {
    case kArchivePopup:
        ChooseArchive(w);
        break;
    case kMarkAll:
    case kClearAll:
        BACKUPRESTORE_MARKRECORDS(item == kMarkAll);
        BACKUPRESTORE_CALCSELECTED();
        InvalidateList(w);
        break;
    case kMarkTypeItem:
    case kClearTypeItem:
        MarkCategory(w, item);
        break;
    case kCleanItem:
        if (utilities::CheckBoxOn(w.dialog, kCleanItem)) {
            utilities::SetCheckBox(w.dialog, kCleanItem, false);
        } else if (Ask(kQuestionAlert, Str255("Warning!  If you do a clean install, everything in the \"Employee "
                                              "Files ƒ\" folder will be deleted before restoration.  Are you sure "
                                              "you want to do that?"))) {
            utilities::SetCheckBox(w.dialog, kCleanItem, true);
        }
        break;
    case kNewFolderItem:
        if (utilities::CheckBoxOn(w.dialog, kNewFolderItem)) {
            utilities::SetCheckBox(w.dialog, kNewFolderItem, false);
            w.newCompany = false;
        } else if (BACKUPRESTORE_GETNEWFOLDEROPTIONS(w.newCompany, w.newName, false)) {
            utilities::SetCheckBox(w.dialog, kNewFolderItem, true);
        }
        break;
    case kRestoreItem:
        if (ConfirmRestore(w)) done = accepted = true;
        break;
    case kCancelItem:
        done = true;
        break;
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
        if (item != w.sortColumn) {
            BACKUPRESTORE_HANDLESORT(item);
            w.sortColumn = item;
            InvalidateList(w);
        }
        break;
    default:
        break;
    }
}

// Scrolls the list by delta rows within the scroll bar's range; true when it moved.
bool ScrollList(Window& w, SmallInt delta) {
    if (!w.scroll) return false;
    const SmallInt before = GetControlValue(w.scroll);
    const SmallInt value = std::clamp<SmallInt>(SmallInt(before + delta), GetControlMinimum(w.scroll),
                                                GetControlMaximum(w.scroll));
    if (value == before) return false;
    SetControlValue(w.scroll, value);
    return true;
}

// Marking by click and drag: the clicked row is toggled and its new mark is
// given to every row the mouse passes over while the button is held; above
// or below the list the list scrolls a row at a time. A click below the last
// record toggles nothing and the drag clears the rows it passes over.
void ClickInList(Window& w, Point local) {
    WindowPtr window = GetDialogWindow(w.dialog);
    bool state = false;
    if (Handle h = RecordOnRow(w, local.v)) {
        Rec(h).marked = !Rec(h).marked;
        state = Rec(h).marked;
    }
    DrawWindow(w, true);
    LongInt currentRow = (local.v - w.list.top) / kRowHeight;
    GrafPtr previous = nullptr;
    GetPort(&previous);
    while (StillDown()) {
        SetPortWindowPort(window);
        Point mouse{};
        GetMouse(&mouse);
        SetPort(previous);
        if (mouse.v < w.list.top) {
            if (ScrollList(w, -1)) currentRow = -1;
            mouse.v = SmallInt(w.list.top + 5);
        } else if (mouse.v > w.list.bottom) {
            if (ScrollList(w, 1)) currentRow = -1;
            mouse.v = SmallInt(w.list.bottom - 5);
        }
        const LongInt row = (mouse.v - w.list.top) / kRowHeight;
        if (row == currentRow) continue;
        currentRow = row;
        if (Handle h = RecordOnRow(w, mouse.v)) Rec(h).marked = state;
        DrawWindow(w, true);
    }
    BACKUPRESTORE_CALCSELECTED();
    InvalidateList(w);
}

// The scroll bar's action: arrows move a row, the page parts a page, and the
// list is redrawn at once while the button is held.
Window* gTrackedWindow = nullptr;
void BACKUPRESTORE_HANDLERESTORESCROLL(ControlHandle control, ControlPartCode part) {
    if (!gTrackedWindow || control != gTrackedWindow->scroll) return;
    SmallInt delta = 0;
    if (part == kControlUpButtonPart) delta = -1;
    if (part == kControlDownButtonPart) delta = 1;
    if (part == kControlPageUpPart) delta = -kPageRows;
    if (part == kControlPageDownPart) delta = kPageRows;
    if (delta != 0 && ScrollList(*gTrackedWindow, delta)) DrawWindow(*gTrackedWindow, true);
}

// Runs the window; true when the person chose Restore.
bool RunWindow(Window& w) {
    bool done = false, accepted = false;
    while (!done) {
        EventRecord event{};
        if (!WaitNextEvent(everyEvent, &event, 15, nullptr)) continue;
        WindowPtr window = GetDialogWindow(w.dialog);
        if (event.what == updateEvt) {
            if (EventWindow(event) == window) {
                DrawWindow(w, false);
                continue;
            }
            DotheUpdate(event);
            continue;
        }
        if (event.what == mouseDown) {
            WindowPtr hit = nullptr;
            const WindowPartCode part = FindWindow(event.where, &hit);
            if (hit == window && part == inContent) {
                GrafPtr previous = nullptr;
                GetPort(&previous);
                SetPortWindowPort(window);
                Point local = event.where;
                GlobalToLocal(&local);
                SetPort(previous);
                ControlHandle control = nullptr;
                const ControlPartCode controlPart = FindControl(local, window, &control);
                // Nothing but the hidden list item lies in the list frame.
                if (control != w.scroll && PtInRect(local, &w.list)) {
                    ClickInList(w, local);
                    continue;
                }
                if (control && control == w.scroll) {
                    gTrackedWindow = &w;
                    TrackControl(w.scroll, local,
                                 controlPart == kControlIndicatorPart ? nullptr : &BACKUPRESTORE_HANDLERESTORESCROLL);
                    gTrackedWindow = nullptr;
                    InvalidateList(w);
                    continue;
                }
            } else if (hit == window && part == inDrag) {
                Rect limit{};
                GetRegionBounds(GetGrayRgn(), &limit);
                DragWindow(window, event.where, &limit);
                continue;
            }
        }
        DialogPtr dialog = nullptr;
        DialogItemIndex item = 0;
        if (IsDialogEvent(&event) && DialogSelect(&event, &dialog, &item) && dialog == w.dialog)
            HandleItem(w, item, done, accepted);
    }
    return accepted;
}

bool OpenWindow(Window& w) {
    w.dialog = GetNewDialog(kRestoreDialog, nullptr, WindowPtr(-1));
    if (!w.dialog) return false;
    SetDialogDefaultItem(w.dialog, kRestoreItem);
    if (w.restoreAll)
        for (DialogItemIndex item : {kCleanItem, kNewFolderItem, kOptionsCaption, kOptionsFrame})
            HideDialogItem(w.dialog, item);
    HideDialogItem(w.dialog, kHiddenItem);
    DialogItemType type = 0;
    Handle handle = nullptr;
    GetDialogItem(w.dialog, kStatusItem, &type, &handle, &w.status);
    HideDialogItem(w.dialog, kStatusItem);

    ControlHandle popup = nullptr;
    GetDialogItemAsControl(w.dialog, kArchivePopup, &popup);
    MenuRef menu = popup ? GetControlPopupMenuHandle(popup) : nullptr;
    // A whole-company restore makes no backup folder for the company it may never make.
    w.companyBackups = DocumentsBackupFolder(!w.restoreAll);
    if (w.companyBackups) {
        for (SmallInt i = 1;; ++i) {
            CatInfo info;
            if (GetCatInfo(0, w.companyBackups, i, Str255(), &info) != noErr) break;
            if (!info.isFolder) continue;
            std::string name(info.name.bytes());
            name = name.substr(0, std::min<std::size_t>(name.find(' '), 12));
            w.datedFolders.push_back(info.dirID);
            if (menu) {
                AppendMenu(menu, Str255("x"));
                SetMenuItemText(menu, CountMenuItems(menu), Str255::fromBytes(name));
            }
        }
    }
    if (menu && popup) {
        const SmallInt items = CountMenuItems(menu);
        if (items > 2) CheckMenuItem(menu, items, true);
        SetControlMaximum(popup, items);
        SetControlValue(popup, items > 2 ? items : 1);
    }
    w.archiveName = BackupArchiveName();
    if (!w.datedFolders.empty()) {
        w.archiveDirID = w.datedFolders.back();
        SmallInt count = 0;
        BACKUPRESTORE_DOWNLOADRESTORERECORDS(w.archiveName, 0, w.archiveDirID, count);
    }

    GetDialogItem(w.dialog, kListItem, &type, &handle, &w.list);
    HideDialogItem(w.dialog, kListItem);
    GetDialogItem(w.dialog, kOptionsFrame, &type, &handle, &w.options);
    HideDialogItem(w.dialog, kOptionsFrame);
    Rect box{};
    w.tabs[0] = SmallInt(w.list.left + 5);
    for (DialogItemIndex item = 19; item <= 23; ++item) {
        GetDialogItem(w.dialog, item, &type, &handle, &box);
        const int tab = item - 18;
        w.tabs[tab] = (item == 19 || item == 23) ? SmallInt(box.left + 5) : SmallInt(box.right - 5);
    }
    GetDialogItem(w.dialog, kScrollItem, &type, &handle, &box);
    SmallInt members = 0;
    for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = Rec(h).next) ++members;
    w.scroll = NewControl(GetDialogWindow(w.dialog), &box, Str255(), true, 0, 0,
                          SmallInt(std::max<LongInt>(0, members - kRowsShown)), scrollBarProc, 0);
    ShowWindow(GetDialogWindow(w.dialog));
    return true;
}

void CloseWindow(Window& w) {
    if (w.scroll) DisposeControl(w.scroll);
    if (w.dialog) DisposeDialog(w.dialog);
    BACKUPRESTORE_KILLRESTORERECORDS();
}

}  // namespace

// ---- The member list ---------------------------------------------------------------------

Str255 BackupArchiveName() { return Str255(kBackupArchiveName); }

bool CompanyFileInNewestBackup(const Str255& company, LongInt* dataLength, std::string* dated) {
    const LongInt backups = DocumentsBackupFolder(false, company);
    if (backups == 0) return false;
    // The archive written last, among the dated folders.
    LongInt newest = 0;
    LongWord newestDate = 0;
    std::string newestName;
    for (SmallInt n = 1; n > 0; ++n) {
        CatInfo folder;
        if (GetCatInfo(0, backups, n, Str255(), &folder) != noErr) break;
        CatInfo archive;
        if (!folder.isFolder || GetCatInfo(0, folder.dirID, 0, BackupArchiveName(), &archive) != noErr ||
            archive.isFolder || (newest != 0 && archive.modDate < newestDate))
            continue;
        newest = folder.dirID;
        newestDate = archive.modDate;
        const std::string name = Str255(folder.name).utf8();
        newestName = name.substr(0, name.find(' '));
    }
    ArchiveIndex index;
    if (newest == 0 || !ReadIndex(BackupArchiveName(), newest, index)) return false;
    for (const BackupIndex& entry : index.entries)
        if (entry.category == kBackupCompanyFile && EqualString(Str255(entry.name), company, false, false)) {
            *dataLength = entry.dataEnd - entry.dataStart;
            *dated = newestName;
            return true;
        }
    return false;
}

Str255 BACKUPRESTORE_RETURNFILETYPE(SmallInt category) {
    switch (category) {
    case kBackupEmployeeData: return Str255("Employee data");
    case kBackupPayHistory: return Str255("Pay history");
    case kBackupTimeCardLogs: return Str255("Time card logs");
    case kBackupMiscEmployeeData: return Str255("Misc. employee data");
    case kBackupEvaluation: return Str255("Employee evaluation");
    case kBackupText: return Str255("Text file");
    case kBackupEncryptedText: return Str255("Encrypted text file");
    case kBackupIncomes: return Str255("Income sources");
    case kBackupDeductions: return Str255("Deductions");
    case kBackupEmployerItems: return Str255("Employer paid items");
    case kBackupCompanyFile: return Str255("Company file");
    case kBackupEmployeeList: return Str255("Employee list");
    case kBackupPreferences: return Str255("Preferences file");
    case kBackupDefaults: return Str255("Default Information");
    case kBackupQueue: return Str255("Temporary queue file");
    case kBackupRegister: return Str255("Register file");
    case kBackupCheckForm: return Str255("Checkform");
    case kBackupFreeFormReport: return Str255("Free Form Report");
    case kBackupEZReport: return Str255("EZ Report file");
    default: return Str255("Unknown");
    }
}

void BACKUPRESTORE_KILLRESTORERECORDS() {
    for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h;) {
        Handle next = Rec(h).next;
        DisposeHandle(h);
        h = next;
    }
    BACKUPRESTORE_FIRSTRESTORERECORD = nullptr;
}

void BACKUPRESTORE_DOWNLOADRESTORERECORDS(const Str255& archiveName, SmallInt, LongInt dirID, SmallInt& count) {
    BACKUPRESTORE_KILLRESTORERECORDS();
    ArchiveIndex archive;
    count = 0;
    if (!ReadIndex(archiveName, dirID, archive)) return;
    Handle* tail = &BACKUPRESTORE_FIRSTRESTORERECORD;
    SmallInt index = 0;
    for (const BackupIndex& e : archive.entries) {
        Handle h = NewHandleClear(sizeof(RestoreRec));
        RestoreRec& r = Rec(h);
        r.name = e.name;
        r.size = LongInt((int64_t(e.dataEnd) - e.dataStart) + (int64_t(e.resEnd) - e.resStart));
        r.created = e.created;
        r.modified = e.modified;
        r.category = e.category;
        r.index = index++;
        *tail = h;
        tail = &Rec(h).next;
    }
    count = index;
}

void BACKUPRESTORE_MARKRECORDS(bool on) {
    for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = Rec(h).next) Rec(h).marked = on;
}
void BACKUPRESTORE_MARKSPECIFICTYPES(SmallInt category, bool on) {
    for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = Rec(h).next)
        if (Rec(h).category == category) Rec(h).marked = on;
}
bool BACKUPRESTORE_ANYTHING() {
    for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = Rec(h).next)
        if (Rec(h).marked) return true;
    return false;
}
bool BACKUPRESTORE_NOTEVERYTHING() {
    for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = Rec(h).next)
        if (!Rec(h).marked) return true;
    return false;
}
void BACKUPRESTORE_CALCSELECTED() {
    BACKUPRESTORE_RESTOREFILECOUNT = 0;
    BACKUPRESTORE_RESTOREBYTECOUNT = 0;
    for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = Rec(h).next)
        if (Rec(h).marked) {
            ++BACKUPRESTORE_RESTOREFILECOUNT;
            BACKUPRESTORE_RESTOREBYTECOUNT += Rec(h).size;
        }
}

void BACKUPRESTORE_DOTHERESTORESORT(bool byCreated, bool byModified, bool bySize, bool byCategory, bool byName) {
    // Each record with its name upper-cased once: an archive lists thousands.
    struct Keyed {
        Handle h;
        std::string name;
    };
    std::vector<Keyed> records;
    for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = Rec(h).next) {
        Str255 name(Rec(h).name);
        UpperString(name, false);
        records.push_back({h, std::string(name.bytes())});
    }
    // Whether a comes before b; equal keys keep the records' order.
    const auto better = [&](const Keyed& a, const Keyed& b) {
        const RestoreRec &x = Rec(a.h), &y = Rec(b.h);
        if (bySize) return x.size > y.size;
        if (byCreated) return x.created > y.created;
        if (byModified) return x.modified > y.modified;
        if (byCategory) return x.category < y.category;
        if (byName) return a.name < b.name;
        return false;
    };
    std::stable_sort(records.begin(), records.end(), better);
    Handle* tail = &BACKUPRESTORE_FIRSTRESTORERECORD;
    for (const Keyed& r : records) {
        *tail = r.h;
        tail = &Rec(r.h).next;
    }
    *tail = nullptr;
}

void BACKUPRESTORE_REMOVERESTOREHANDLE(Handle record) {
    for (Handle* link = &BACKUPRESTORE_FIRSTRESTORERECORD; *link; link = &Rec(*link).next)
        if (*link == record) {
            *link = Rec(record).next;
            return;
        }
}

void BACKUPRESTORE_HANDLESORT(SmallInt item) {
    if (item != 19) BACKUPRESTORE_DOTHERESTORESORT(false, false, false, false, true);
    BACKUPRESTORE_DOTHERESTORESORT(item == 21, item == 22, item == 20, item == 23, item == 19);
}

bool BACKUPRESTORE_NOTTHESAMECOMPANY(const Str255& archiveName, LongInt, LongInt) {
    const Str255 company = Defaults() ? Str255(Defaults()->companyName) : Str255();
    return !EqualString(archiveName, company, false, false);
}

namespace {
// A name that another system would take for a path: "/" at its start, or a
// part between slashes that is "." or "..". The layer would keep such a name
// inside its folder, but no backup ever makes one, so the archive is damaged.
bool LooksLikeAPath(std::string_view name) {
    if (!name.empty() && name.front() == '/') return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part == "." || part == "..") return true;
        if (slash == std::string_view::npos) return false;
        start = slash + 1;
    }
}
}  // namespace

namespace {
// The CRC-32 of a member's two forks as the archive holds them, read through
// buffer; false when they cannot be read.
bool MemberCrc(SmallInt archiveRef, const BackupIndex& e, uLong& crc, std::vector<uint8_t>& buffer) {
    crc = crc32(0L, Z_NULL, 0);
    for (const auto& [start, end] : {std::pair{e.dataStart, e.dataEnd}, std::pair{e.resStart, e.resEnd}})
        if (SetFPos(archiveRef, fsFromStart, start) != noErr || !ContinueCrc(archiveRef, end - start, crc, buffer))
            return false;
    return true;
}
}  // namespace

std::optional<BackupCopy> NewestWholeCopy(const Str255& company, const Str255& name, SmallInt category) {
    const LongInt backups = DocumentsBackupFolder(false, company);
    if (backups == 0) return std::nullopt;
    // The dated folders ("12/04/26 backup"), newest first.
    struct Dated {
        int year = 0, month = 0, day = 0;
        LongInt dirID = 0;
        std::string text;
    };
    std::vector<Dated> folders;
    for (SmallInt n = 1; n > 0; ++n) {
        CatInfo folder;
        if (GetCatInfo(0, backups, n, Str255(), &folder) != noErr) break;
        if (!folder.isFolder) continue;
        const std::string text = Str255(folder.name).utf8();
        Dated d;
        char slash1 = 0, slash2 = 0;
        if (std::sscanf(text.c_str(), "%d%c%d%c%d", &d.month, &slash1, &d.day, &slash2, &d.year) != 5 ||
            slash1 != '/' || slash2 != '/')
            continue;
        if (d.year < 100) d.year += d.year < 40 ? 2000 : 1900;
        d.dirID = folder.dirID;
        d.text = text.substr(0, text.find(' '));
        folders.push_back(d);
    }
    std::stable_sort(folders.begin(), folders.end(), [](const Dated& a, const Dated& b) {
        return std::tie(a.year, a.month, a.day) > std::tie(b.year, b.month, b.day);
    });
    std::vector<uint8_t> buffer(64 * 1024);
    for (const Dated& d : folders) {
        ArchiveIndex index;
        if (!ReadIndex(BackupArchiveName(), d.dirID, index)) continue;
        for (const BackupIndex& entry : index.entries) {
            if (entry.category != category || !EqualString(Str255(entry.name), name, false, false)) continue;
            // Only a copy the archive's checksum vouches for.
            if (entry.reserved76 == 0) continue;
            SmallInt ref = 0;
            if (HOpenDF(0, d.dirID, BackupArchiveName(), fsRdPerm, &ref) != noErr) continue;
            uLong crc = 0;
            const bool whole = MemberCrc(ref, entry, crc, buffer) && crc == uLong(LongWord(entry.reserved76));
            FSClose(ref);
            if (whole) return BackupCopy{d.dirID, entry, d.text};
        }
    }
    return std::nullopt;
}

OSErr PutBackFromCopy(const BackupCopy& copy, LongInt dirID) {
    Str255 work;
    if (const OSErr err = RetrieveMemberBeside(BackupArchiveName(), copy.archiveDirID, 0, dirID, copy.entry, work);
        err != noErr)
        return err;
    Str255 failed;
    const OSErr err = PlaceRestoredMembers(postingjournal::CompanyFolderPath(), BackupArchiveName(),
                                           {RestoredMember{dirID, work, Str255(copy.entry.name)}}, failed);
    if (err != noErr) HDelete(0, dirID, work);
    return err;
}

std::string CheckRestoreArchive(const Str255& archiveName, LongInt dirID, bool* verified) {
    if (verified) *verified = false;
    CatInfo info;
    if (GetCatInfo(0, dirID, 0, archiveName, &info) != noErr || info.isFolder)
        return "The backup file could not be found.";
    ArchiveIndex index;
    if (!ReadIndex(archiveName, dirID, index) || index.resources == 0)
        return "The backup file is damaged: its index is missing or cannot be read.";
    if (index.missing > 0) return "The backup file is damaged: an entry of its index is missing or damaged.";
    const std::vector<BackupIndex>& entries = index.entries;
    const int64_t size = info.dataLength;
    for (const BackupIndex& e : entries) {
        const Str255 name(e.name);
        if (e.name.len > 32 || !platform::IsGoodFileName(name) || LooksLikeAPath(e.name.bytes()))
            return "The backup holds a file with a name that cannot be restored (\"" + name.utf8() + "\").";
        const bool inside = e.dataStart >= 0 && e.dataStart <= e.dataEnd && e.dataEnd <= size && e.resStart >= 0 &&
                            e.resStart <= e.resEnd && e.resEnd <= size;
        if (!inside) return "The backup is damaged or cut short: \"" + name.utf8() + "\" lies past its end.";
    }
    // The checksums: of every member, then of the index as a whole.
    if (!index.sumPresent) {
        for (const BackupIndex& e : entries)
            if (e.reserved76 != 0) return "The backup file is damaged: the checksum of its index is missing.";
        return std::string();  // written before the checksums: restored unverified
    }
    // Members first, so that a damaged one is named.
    SmallInt archiveRef = 0;
    if (HOpenDF(0, dirID, archiveName, fsRdPerm, &archiveRef) != noErr) return "The backup file could not be read.";
    std::string damage;
    std::vector<uint8_t> buffer(64 * 1024);
    for (const BackupIndex& e : entries) {
        uLong crc = 0;
        if (!MemberCrc(archiveRef, e, crc, buffer) || crc != uLong(LongWord(e.reserved76))) {
            damage = "The backup file is damaged: \"" + Str255(e.name).utf8() + "\" does not match its checksum.";
            break;
        }
    }
    FSClose(archiveRef);
    if (damage.empty() && (!index.sumWhole || std::size_t(index.sumCount) != entries.size() ||
                           index.sumCrc != index.indexCrc))
        damage = "The backup file is damaged: its index does not match its checksum.";
    if (damage.empty() && verified) *verified = true;
    return damage;
}

// ---- Folder sets and the run ----------------------------------------------------------

namespace {

// What a restore run made or moved before its members took their places, so
// that a run that restores nothing leaves the payroll folder as it found it.
struct RunChanges {
    enum Kind { kMadeFolder, kMadeFile, kRenamed };
    struct Change {
        Kind kind;
        LongInt folder;
        Str255 name;     // what was made, or the old name of what was renamed
        Str255 newName;  // kRenamed: the name it was given
    };
    std::vector<Change> changes;
    bool slot1Moved = false;
    LongInt slot1 = 0;  // folder-table slot 1 before the run
    // A whole-company run makes its company the open one: the open company
    // as it stood before, and the files of "Defaults ƒ", where the company
    // creation rewrites the lists.
    bool companySaved = false;
    LongInt altVRefs[std::size(GLOBALVARIABLES_ALTVREFS)]{};
    std::vector<char> defaults;
    bool hadCompany = false;
    std::vector<char> company;
    Str255 companyFolder;
    std::unique_ptr<platform::FileSnapshot> defaultsFolder;
    // The journal of a run that makes folders (a fresh employee folder, a
    // new company, a whole company): begun before the first folder or file
    // is made (or rewritten, in "Defaults ƒ"), each of
    // them recorded in it before it is made, the members' renames joined to
    // it; its removal, once every member is in place, is the commit of the
    // whole run. A stop anywhere before leaves it for the next start, which
    // puts everything back as it was before the run.
    std::unique_ptr<platform::journal::Journal> journal;
    std::string journalFolder;
};
RunChanges gRunChanges;

// The open journal of the run, if any.
platform::journal::Journal* RunJournal() {
    return gRunChanges.journal && gRunChanges.journal->open() ? gRunChanges.journal.get() : nullptr;
}

// Begins the run's journal in the folder at path (the open company's
// folder, or "Defaults ƒ" for a whole company), its subject what the run
// makes. True without a journal when journaling is off.
bool BeginRunJournal(const std::string& folder, const std::string& subject) {
    if (!platform::journal::JournalingOn()) return true;
    auto journal = std::make_unique<platform::journal::Journal>();
    if (folder.empty() || !journal->begin(folder, "restoring files from a backup", subject)) return false;
    gRunChanges.journal = std::move(journal);
    gRunChanges.journalFolder = folder;
    return true;
}

// The Linux path of name in folder dirID (there or not); "" when it has none.
std::string PathIn(LongInt dirID, const Str255& name, bool companion = false) {
    FSSpec spec{};
    const OSErr err = FSMakeFSSpec(0, dirID, name, &spec);
    if (err != noErr && err != fnfErr) return {};
    return companion ? platform::CompanionPathOfSpec(spec) : platform::PathOfSpec(spec);
}

// Records in the run's journal, before it is made, the folder name of
// parent; false when that could not be written (nothing may be made then).
bool NoteFolderComing(LongInt parent, const Str255& name) {
    platform::journal::Journal* journal = RunJournal();
    if (!journal) return true;
    const std::string path = PathIn(parent, name);
    if (path.empty() || !journal->recordFolder(path)) return false;
    journal->flushAtCommit(platform::PathOfDirID(parent));
    return true;
}

// Records in the run's journal the file name of folder dirID (and its
// companion) that the run is about to rewrite: kept whole, or as made when
// it is not there. False when that could not be written.
bool NoteRewriteComing(LongInt dirID, const Str255& name) {
    platform::journal::Journal* journal = RunJournal();
    if (!journal) return true;
    for (const bool companion : {false, true}) {
        const std::string path = PathIn(dirID, name, companion);
        if (path.empty()) return false;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            if (!journal->recordNews({path})) return false;
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!in.good() && !in.eof()) return false;
        if (!journal->recordWhole(path, bytes)) return false;
    }
    return true;
}

// Records in the run's journal, before they are made, the copies the run
// makes into folder dirID (names, each with its companion, and the scratch
// file a copy is written into before it takes its name).
bool NoteCopiesComing(LongInt dirID, const std::vector<Str255>& names) {
    platform::journal::Journal* journal = RunJournal();
    if (!journal) return true;
    std::vector<std::string> paths;
    for (const Str255& name : names) {
        FSSpec destination{}, scratch{};
        const OSErr err = FSMakeFSSpec(0, dirID, name, &destination);
        if ((err != noErr && err != fnfErr) || carbonsupport::CopyScratchSpec(destination, &scratch) != noErr)
            return false;
        for (const FSSpec& spec : {destination, scratch}) {
            paths.push_back(platform::PathOfSpec(spec));
            paths.push_back(platform::CompanionPathOfSpec(spec));
        }
    }
    return journal->recordNews(paths);
}

void NoteChange(RunChanges::Kind kind, LongInt folder, const Str255& name, const Str255& newName = Str255()) {
    gRunChanges.changes.push_back({kind, folder, name, newName});
}
void NoteSlot1() {
    if (gRunChanges.slot1Moved) return;
    gRunChanges.slot1Moved = true;
    gRunChanges.slot1 = GLOBALVARIABLES_ALTVREFS[1];
}

std::vector<char> HandleBytes(Handle h) {
    if (!h) return {};
    return std::vector<char>(*h, *h + GetHandleSize(h));
}

// Removes folder `name` of `parent` with everything in it (a folder the run
// made, so everything in it is the run's); noErr when it is gone.
OSErr RemoveTree(LongInt parent, const Str255& name) {
    CatInfo info;
    const OSErr err = GetCatInfo(0, parent, 0, name, &info);
    if (err == fnfErr) return noErr;
    if (err != noErr) return err;
    if (!info.isFolder) return HDelete(0, parent, name);
    for (SmallInt i = 1;;) {
        CatInfo entry;
        if (GetCatInfo(0, info.dirID, i, Str255(), &entry) != noErr) break;
        const Str255 entryName(entry.name);
        const OSErr gone = entry.isFolder ? RemoveTree(info.dirID, entryName) : HDelete(0, info.dirID, entryName);
        if (gone != noErr) ++i;  // it stays: go on with the next
    }
    return HDelete(0, parent, name);
}

// The names between quotes, for a message built around them.
std::vector<std::string> QuotedNames(const std::vector<std::string>& names) {
    std::vector<std::string> quoted;
    for (const std::string& n : names) quoted.push_back("\"" + n + "\"");
    return quoted;
}

// Puts back what the run made or moved, newest first, and the open company
// of a whole-company run; names to the person what could not be put back.
void UndoRunChanges() {
    RunChanges& c = gRunChanges;
    std::vector<std::string> left;
    // A journaled run is undone by its journal (already, when the placing of
    // its members failed): every folder and file it made or moved.
    if (c.journal) {
        c.journal->abandon();
        const platform::journal::Recovery r = platform::journal::Recover(c.journalFolder);
        if (r.outcome == platform::journal::Outcome::kUnreadable || r.outcome == platform::journal::Outcome::kFailed ||
            r.outcome == platform::journal::Outcome::kBlocked) {
            LogFailure("A restore could not be undone now; the next start undoes it: " + r.failedPath, ioErr);
            left.push_back(std::filesystem::path(r.failedPath.empty() ? c.journalFolder : r.failedPath)
                               .filename()
                               .string());
        }
        c.changes.clear();
    }
    for (auto it = c.changes.rbegin(); it != c.changes.rend(); ++it) {
        switch (it->kind) {
        case RunChanges::kMadeFolder:
            if (RemoveTree(it->folder, it->name) != noErr) left.push_back(it->name.utf8());
            break;
        case RunChanges::kMadeFile: {
            const OSErr err = HDelete(0, it->folder, it->name);
            if (err != noErr && err != fnfErr) left.push_back(it->name.utf8());
            break;
        }
        case RunChanges::kRenamed:
            if (HRename(0, it->folder, it->newName, it->name) != noErr) left.push_back(it->newName.utf8());
            break;
        }
    }
    if (c.slot1Moved) GLOBALVARIABLES_ALTVREFS[1] = c.slot1;
    if (c.companySaved) {
        std::copy(std::begin(c.altVRefs), std::end(c.altVRefs), GLOBALVARIABLES_ALTVREFS);
        if (GLOBALVARIABLES_THEDEFAULTS && std::size_t(GetHandleSize(GLOBALVARIABLES_THEDEFAULTS)) == c.defaults.size())
            std::memcpy(*GLOBALVARIABLES_THEDEFAULTS, c.defaults.data(), c.defaults.size());
        if (GLOBALVARIABLES_CURRENTCOMPANY) DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
        GLOBALVARIABLES_CURRENTCOMPANY = nullptr;
        if (c.hadCompany) {
            GLOBALVARIABLES_CURRENTCOMPANY = NewHandle(Size(c.company.size()));
            if (GLOBALVARIABLES_CURRENTCOMPANY && !c.company.empty())
                std::memcpy(*GLOBALVARIABLES_CURRENTCOMPANY, c.company.data(), c.company.size());
        }
        INITUTILS_COMPANYFOLDER = c.companyFolder;
        if (c.defaultsFolder && c.defaultsFolder->restore() != noErr) left.push_back("Defaults ƒ");
    }
    gRunChanges = RunChanges();
    if (!left.empty())
        Tell(utilities::MessageIcon::Stop,
             utilities::NamesWithin("The restore could not remove or put back everything it had changed: ",
                                    QuotedNames(left), ".", utilities::kAlertTextRoom, ", "));
}

// Makes the company of a whole-company run: its folders, and it becomes the
// open company. What that changes is noted for UndoRunChanges.
bool MakeRestoreAllCompany(const Str255& name) {
    RunChanges& c = gRunChanges;
    c.companySaved = true;
    std::copy(std::begin(GLOBALVARIABLES_ALTVREFS), std::end(GLOBALVARIABLES_ALTVREFS), c.altVRefs);
    c.defaults = HandleBytes(GLOBALVARIABLES_THEDEFAULTS);
    c.hadCompany = GLOBALVARIABLES_CURRENTCOMPANY != nullptr;
    c.company = HandleBytes(GLOBALVARIABLES_CURRENTCOMPANY);
    c.companyFolder = INITUTILS_COMPANYFOLDER;
    c.defaultsFolder = std::make_unique<platform::FileSnapshot>();
    c.defaultsFolder->addFolder(GLOBALVARIABLES_ALTVREFS[0]);
    CatInfo info;
    const bool folderWasThere = GetCatInfo(0, GLOBALVARIABLES_ORIGINALVREFNUM, 0, name, &info) == noErr;
    // The run's journal lives in "Defaults ƒ" (the company has no folder yet,
    // and none need be open): the list of the payroll folder's files that
    // the new company rewrites there is kept whole in it, and the company's
    // folders are recorded each before it is made.
    const auto refused = [&](const char* what) {
        const OSErr err = errno == EEXIST ? OSErr(fBsyErr) : errno == ENOSPC ? OSErr(dskFulErr) : OSErr(ioErr);
        UndoRunChanges();
        Tell(utilities::MessageIcon::Stop,
             utilities::ErrorText(err, " " + std::string(what) + " the record of the restore.  Restore cancelled."));
        return false;
    };
    if (!folderWasThere) {
        if (!BeginRunJournal(platform::PathOfDirID(GLOBALVARIABLES_ALTVREFS[0]), name.utf8()))
            return refused("beginning");
        if (!NoteRewriteComing(GLOBALVARIABLES_ALTVREFS[0], Str255(kPayrollListsName))) return refused("writing");
        LongInt folder = 0;
        if (!NoteFolderComing(GLOBALVARIABLES_ORIGINALVREFNUM, name)) return refused("writing");
        if (BACKUPRESTORE_CREATEONEFOLDER(0, GLOBALVARIABLES_ORIGINALVREFNUM, folder, name))
            for (const char* sub : {kEmployeeFilesFolderName, kRegistersFolderName, kReportsFolderName,
                                    kCheckFormsFolderName}) {
                LongInt made = 0;
                if (!NoteFolderComing(folder, Str255(sub))) return refused("writing");
                BACKUPRESTORE_CREATEONEFOLDER(0, folder, made, Str255(sub));
            }
    }
    const bool made = v10CreateNewCompany(name, false);
    if (!folderWasThere && GetCatInfo(0, GLOBALVARIABLES_ORIGINALVREFNUM, 0, name, &info) == noErr)
        NoteChange(RunChanges::kMadeFolder, GLOBALVARIABLES_ORIGINALVREFNUM, name);
    if (!made) UndoRunChanges();
    return made;
}

// Whether the last restore run restored its members (for RestoreAll).
bool gRunRestored = false;
// The names the last restore run put in place, in the order restored.
std::vector<std::string> gRestoredNames;
// Whether the last restore run put the company file in place.
bool gRestoredCompanyFile = false;

void ResetRunGlobals() {
    gNewCompany = NewCompanyTargets();
    gRunChanges = RunChanges();
    gRunRestored = false;
    gRestoredNames.clear();
    gRestoredCompanyFile = false;
}
const GlobalReset kResetRunGlobals(&ResetRunGlobals);

}  // namespace

namespace {

std::string DateText(LongWord seconds) {
    Str255 text;
    DateString(seconds, shortDate, text);
    return text.utf8();
}
std::string Dollars(long cents) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(LongInt(cents), text, 2);
    return "$" + text.utf8();
}

// The checks of the main job's record that the pay histories of the company
// folder no longer hold: "check 103 of Carter, James dated 12/18/26
// ($878.75)". An employee without a file in the folder is of another company.
// The main job's record ("Main Job Record.txt"); empty when there is none or
// it cannot be read.
mainjob::Record MainJobRecord() {
    mainjob::Record record;
    std::string why;
    const std::string payroll = mainjob::PayrollFolderPath();
    if (payroll.empty() ||
        !mainjob::ReadRecord((std::filesystem::path(payroll) / mainjob::kRecordFileName).string(), &record, &why))
        return {};
    return record;
}

// The highest number given out before the restore could not be kept in the
// restored company's folder (".check-numbers" cannot be written): the
// person is told, since the restored books do not hold it. fullBefore: the
// count of full-disk failures before the counter was written.
void TellCounterNotKept(LongInt highest, long fullBefore) {
    LogFailure("The highest check number given out could not be kept after the restore", ioErr);
    const bool full = utilities::DiskWasFull(noErr, fullBefore);
    Tell(utilities::MessageIcon::Stop,
         "The highest check number given out before the restore, " + std::to_string(highest) +
             ", could not be kept in the check-number counter \".check-numbers\" of the company folder" +
             (full ? ": " + std::string(utilities::kDiskFullWords) : std::string()) +
             ".  Check numbers up to it may be proposed again: please give the next check a number above it.");
}

std::vector<std::string> RecordedChecksNotInTheBooks(LongInt folder, std::vector<std::string>& depositsNamed) {
    std::vector<std::string> out;
    const mainjob::Record record = MainJobRecord();
    std::map<std::string, std::vector<setprintunit::PostedCheck>> histories;
    for (const mainjob::RecordedCheck& c : record.checks) {
        const Str255 employee(c.employee.c_str());
        FInfo info{};
        if (HGetFInfo(0, folder, employee, &info) != noErr) continue;
        if (!histories.count(c.employee)) {
            OSErr err = noErr;
            std::vector<setprintunit::PostedCheck> history = setprintunit::ReadPayHistory(employee, folder, &err);
            if (err != noErr && err != fnfErr) continue;  // a pay history that cannot be read tells nothing
            histories[c.employee] = std::move(history);
        }
        const bool held = std::any_of(histories[c.employee].begin(), histories[c.employee].end(),
                                      [&](const setprintunit::PostedCheck& p) {
                                          DateTimeRec d{};
                                          SecondsToDate(p.index.postingDate, &d);
                                          const LongInt number = p.index.checkNumber;
                                          return mainjob::Day{d.year, d.month, d.day} == c.date &&
                                                 (c.checkNumber == 0 ? number == kDirectDepositCheckNumber
                                                                     : number == c.checkNumber);
                                      });
        if (held) continue;
        const std::string date = mainjob::RunDateText(c.date);
        const std::string deposit = "the direct deposit of " + c.employee + " dated " + date;
        if (c.checkNumber == 0 &&
            std::find(depositsNamed.begin(), depositsNamed.end(), deposit) != depositsNamed.end())
            continue;
        out.push_back((c.checkNumber == 0 ? deposit
                                          : "check " + std::to_string(c.checkNumber) + " of " + c.employee + " dated " +
                                                date) +
                      " (" + Dollars(c.net) + ")");
    }
    return out;
}

// ---- The books before and after a restore ----------------------------------------------

// One posted check or deposit of a pay history.
struct BookEntry {
    std::string employee;
    LongInt checkNumber = 0;  // kDirectDepositCheckNumber for a deposit
    LongWord postingDate = 0;
    long net = 0;
};

// Every posted check and deposit of the pay histories (every file whose name
// ends in ".RECS") of folder: the books of its company.
std::vector<BookEntry> ReadBooks(LongInt folder) {
    std::vector<BookEntry> books;
    for (const Str255& employee : setprintunit::PayHistoryEmployees(folder))
        for (const setprintunit::PostedCheck& c : setprintunit::ReadPayHistory(employee, folder))
            books.push_back({employee.utf8(), LongInt(c.index.checkNumber), LongWord(c.index.postingDate),
                             long(neweditytd::NetPayOfRows(c.rows))});
    return books;
}

// The text before " (" of a named item: what it names, without its amount.
std::string NamedPart(const std::string& item) { return item.substr(0, item.find(" (")); }

// Adds to items those of more that name something items does not name yet.
void AddUnnamed(std::vector<std::string>& items, const std::vector<std::string>& more) {
    for (const std::string& m : more)
        if (std::none_of(items.begin(), items.end(), [&](const std::string& i) { return NamedPart(i) == NamedPart(m); }))
            items.push_back(m);
}

// The checks and deposits of the books before that the books after no longer
// hold (the same employee, check number and date; each posting once):
// "check 103 of Carter, James dated 12/18/26 ($878.75)", "the direct deposit
// of Carter, James dated 12/18/26 ($878.75)". The deposits named are added to
// depositsNamed (as the waiting files and the main job's record name them).
std::vector<std::string> TakenOutOfTheBooks(const std::vector<BookEntry>& before, const std::vector<BookEntry>& after,
                                            std::vector<std::string>& depositsNamed) {
    std::vector<std::string> out;
    using Key = std::tuple<std::string, LongInt, LongWord>;
    std::map<Key, int> held;
    for (const BookEntry& a : after) ++held[Key{a.employee, a.checkNumber, a.postingDate}];
    for (const BookEntry& b : before) {
        if (int& count = held[Key{b.employee, b.checkNumber, b.postingDate}]; count > 0) {
            --count;
            continue;
        }
        const std::string date = DateText(b.postingDate);
        if (b.checkNumber == kDirectDepositCheckNumber) {
            const std::string deposit = "the direct deposit of " + b.employee + " dated " + date;
            depositsNamed.push_back(deposit);
            out.push_back(deposit + " (" + Dollars(b.net) + ")");
        } else {
            out.push_back("check " + std::to_string(b.checkNumber) + " of " + b.employee + " dated " + date + " (" +
                          Dollars(b.net) + ")");
        }
    }
    return out;
}

// Tells the person the list of what was posted after the backup was made and
// is not in the books now (lead says whose books), in as many messages as the
// list needs; the Payroll Log keeps it.
void TellWhatTheBooksLack(const std::string& lead, const std::vector<std::string>& items) {
    if (items.empty()) return;
    for (const std::string& item : items)
        V11LOGGER_ADDTOLOGFILE(Str255(("The restore took out of the books " + item).c_str()));
    // A message holds 255 characters: the list goes on in further messages.
    std::string text = lead + "; void these or pay them again: ";
    bool first = true;
    for (const std::string& item : items) {
        const std::string next = (first ? "" : "; ") + item;
        if (!first && Str255(text.c_str()).size() + next.size() + 1 > 255) {
            Tell(utilities::MessageIcon::Caution, text + ".");
            text = "The restore also took out: " + item;
        } else {
            text += next;
        }
        first = false;
    }
    Tell(utilities::MessageIcon::Caution, text + ".");
}

// The waiting transmit files of the company folder (slot 1) are checked
// against its pay histories, just put back from a backup: a file holding
// deposits they do not hold is set aside, so that it is not sent. The
// deposits it held are added to items and to deposits (as the main job's
// record names them).
void CheckWaitingFilesAfterRestore(std::vector<std::string>& items, std::vector<std::string>& deposits) {
    const achsupport::WaitingFilesCheck files = achsupport::CheckWaitingTransmitFiles(true);
    for (const achsupport::HeldDeposit& d : files.withoutCheck) {
        const std::string deposit =
            "the direct deposit of " + d.check.employee.utf8() + " dated " + DateText(d.check.postingDate);
        deposits.push_back(deposit);
        items.push_back(deposit + " (" + Dollars(d.check.net) + ", in \"" + d.file + "\")");
    }
}

// After a restore into the open company the books are those of the backup.
// The waiting transmit files are checked against them: a file holding
// deposits that the restored pay histories do not hold is set aside, so that
// it is not sent. The person is told which checks and deposits posted after
// the backup was made the restore took out of the books (from the transmit
// files' lists of checks and the main job's record), to void them or pay
// them again; the Payroll Log keeps the list.
// takenOut: what the pay histories held before the restore and do not hold
// now (the truth: every one of them is named, a deposit of a waiting file
// with that file), deposits: the deposits it names.
void CheckTheBooksAfterRestore(const std::vector<std::string>& takenOut, std::vector<std::string> deposits) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    if (folder == 0) return;
    // The open period's transmit file is completed first, to be checked with the others.
    ACHSUPPORT_ACHSHUTDOWN(false);
    std::vector<std::string> items;
    CheckWaitingFilesAfterRestore(items, deposits);
    AddUnnamed(items, takenOut);
    AddUnnamed(items, RecordedChecksNotInTheBooks(folder, deposits));
    TellWhatTheBooksLack("The restore took out of the books what was posted after its backup was made", items);
}

// After a restore into a new company (slot 1 still names its employee folder,
// openEmployees the open company's): the new company's books are those of the
// backup. Its waiting transmit files are checked against them as after any
// restore; the open company's period stays open. The person is told which
// checks and deposits of the open company, posted after the backup was made,
// the new company's books do not hold (from the open company's waiting
// transmit files and the main job's record), to void them or pay them again
// should the new company carry on from the backup.
void CheckTheNewCompanysBooks(const Str255& name, LongInt openEmployees) {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    if (folder == 0 || openEmployees == 0) return;
    std::vector<std::string> items, deposits;
    const achsupport::PeriodState open = achsupport::SaveState();
    achsupport::RestoreState(achsupport::PeriodState{});
    CheckWaitingFilesAfterRestore(items, deposits);
    achsupport::RestoreState(open);
    GLOBALVARIABLES_ALTVREFS[1] = openEmployees;
    const std::vector<achsupport::HeldDeposit> held = achsupport::DepositsOfWaitingFiles();
    GLOBALVARIABLES_ALTVREFS[1] = folder;
    for (const achsupport::HeldDeposit& d : held) {
        FInfo info{};
        if (HGetFInfo(0, folder, d.check.employee, &info) != noErr) continue;  // not an employee of the new company
        OSErr err = noErr;
        const std::vector<setprintunit::PostedCheck> history = setprintunit::ReadPayHistory(d.check.employee, folder, &err);
        if (err != noErr && err != fnfErr) continue;  // a pay history that cannot be read tells nothing
        const bool inTheBooks =
            std::any_of(history.begin(), history.end(), [&](const setprintunit::PostedCheck& c) {
                return c.index.postingDate == d.check.postingDate && neweditytd::NetPayOfRows(c.rows) == d.check.net;
            });
        const std::string deposit =
            "the direct deposit of " + d.check.employee.utf8() + " dated " + DateText(d.check.postingDate);
        if (inTheBooks || std::find(deposits.begin(), deposits.end(), deposit) != deposits.end()) continue;
        deposits.push_back(deposit);
        items.push_back(deposit + " (" + Dollars(d.check.net) + ", in \"" + d.file + "\" of \"" +
                        OpenCompanyFileName().utf8() + "\")");
    }
    for (const std::string& c : RecordedChecksNotInTheBooks(folder, deposits)) items.push_back(c);
    TellWhatTheBooksLack("The new company \"" + name.utf8() +
                             "\" holds the books of the backup, not what was posted after it was made",
                         items);
}

}  // namespace

bool BACKUPRESTORE_GETNEWFOLDEROPTIONS(bool& newCompany, Str255& name, bool forced) {
    DialogPtr dialog = GetNewDialog(forced ? kForcedNewFolderDialog : kNewFolderDialog, nullptr, WindowPtr(-1));
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kFolderOK);
    bool second = newCompany || forced;
    utilities::SetCheckBox(dialog, kNewCompanyRadio, second);
    utilities::SetCheckBox(dialog, kOpenCompanyRadio, !second);
    utilities::SetDialogItemString(dialog, kNameField, name);
    SelectDialogItemText(dialog, kNameField, 0, 32767);
    Str255 tested = name;
    DialogItemIndex item = 0;
    for (;;) {
        ModalDialog(nullptr, &item);
        if (item == kOpenCompanyRadio || item == kNewCompanyRadio) {
            second = item == kNewCompanyRadio;
            utilities::SetCheckBox(dialog, kNewCompanyRadio, second);
            utilities::SetCheckBox(dialog, kOpenCompanyRadio, !second);
        } else if (item == kFolderCancel) {
            break;
        } else if (item == kFolderOK) {
            if (!second) break;
            tested = utilities::DialogItemString(dialog, kNameField);
            for (std::size_t i = 1; i <= tested.size(); ++i)
                if (tested[i] == ':') tested[i] = '-';
            // The name becomes a company file and folder: the new-company
            // wizard's rules for its length and characters hold.
            CatInfo info;
            const Str255 problem = EDITCOMPINFO_COMPANYNAMEPROBLEM(tested, false, false);
            if (tested.empty()) {
                Tell(utilities::MessageIcon::Stop, "If you want to create a new company, please enter a name!");
            } else if (tested.size() > kMaxWizardCompanyName) {
                Tell(utilities::MessageIcon::Stop, "Please enter a company name with " +
                                                       std::to_string(kMaxWizardCompanyName) + " characters or less.");
            } else if (!problem.empty()) {
                utilities::MessageAlert(utilities::MessageIcon::Stop, problem);
            } else if (GetCatInfo(0, GLOBALVARIABLES_ALTVREFS[0], 0, tested, &info) == noErr ||
                       GetCatInfo(0, GLOBALVARIABLES_ORIGINALVREFNUM, 0, tested, &info) == noErr) {
                Tell(utilities::MessageIcon::Stop, "There is a conflict with that name.  Please use another.");
            } else {
                break;
            }
        }
    }
    DisposeDialog(dialog);
    if (item != kFolderOK) return false;
    newCompany = second;
    if (second) name = tested;
    return true;
}

bool BACKUPRESTORE_CREATENEWRESTOREFOLDERSET(bool newCompany, const Str255& name, LongInt& savedEmployeeDirID) {
    gNewCompany = NewCompanyTargets();
    gRunChanges = RunChanges();
    // A folder set that cannot be made whole is taken away again.
    const auto cancel = [](const std::string& message) {
        UndoRunChanges();
        Tell(utilities::MessageIcon::Stop, message);
        return false;
    };
    // The folders and files the run makes are recorded, each before it is
    // made, in the journal of the open company's folder.
    const auto notBegun = [&] {
        const OSErr err = errno == EEXIST ? OSErr(fBsyErr) : errno == ENOSPC ? OSErr(dskFulErr) : OSErr(ioErr);
        return cancel(utilities::ErrorText(err, " beginning the record of the restore.  Restore cancelled."));
    };
    const auto notRecorded = [&] {
        const OSErr err = errno == ENOSPC ? OSErr(dskFulErr) : OSErr(ioErr);
        return cancel(utilities::ErrorText(err, " writing the record of the restore.  Restore cancelled."));
    };
    if (newCompany) {
        savedEmployeeDirID = GLOBALVARIABLES_ALTVREFS[1];
        if (name.empty() || !platform::IsGoodFileName(name))
            return cancel("Please name the new company.  Restore cancelled.");
        if (!BeginRunJournal(postingjournal::CompanyFolderPath(), name.utf8())) return notBegun();
        if (!NoteCopiesComing(GLOBALVARIABLES_ALTVREFS[0], {name})) return notRecorded();
        const SmallInt dup = CARBONSUPPORT_FSDUPLICATE(OpenCompanyFileName(), name, GLOBALVARIABLES_ALTVREFS[0]);
        if (dup != noErr) return cancel(utilities::ErrorText(dup, " duplicating the company file.  Restore cancelled."));
        NoteChange(RunChanges::kMadeFile, GLOBALVARIABLES_ALTVREFS[0], name);
        LongInt folder = 0;
        if (!NoteFolderComing(GLOBALVARIABLES_ORIGINALVREFNUM, name)) return notRecorded();
        if (!BACKUPRESTORE_CREATEONEFOLDER(0, GLOBALVARIABLES_ORIGINALVREFNUM, folder, name)) {
            const OSErr err = DirCreate(0, GLOBALVARIABLES_ORIGINALVREFNUM, name, &folder);
            return cancel(utilities::ErrorText(err, " creating the company folder.  Restore cancelled."));
        }
        NoteChange(RunChanges::kMadeFolder, GLOBALVARIABLES_ORIGINALVREFNUM, name);
        gNewCompany.companyFile = name;
        struct Copy {
            const char* folder;
            int slot;
            LongInt* id;
        } copies[] = {{"CheckForms ƒ", 4, &gNewCompany.checkForms},
                      {"Registers ƒ", 2, &gNewCompany.registers},
                      {"Reports ƒ", 3, &gNewCompany.reports}};
        for (const Copy& c : copies) {
            if (!NoteFolderComing(folder, Str255(c.folder))) return notRecorded();
            if (!BACKUPRESTORE_CREATEONEFOLDER(0, folder, *c.id, Str255(c.folder))) continue;
            const std::vector<Str255> files = FolderFiles(GLOBALVARIABLES_ALTVREFS[c.slot]);
            if (!NoteCopiesComing(*c.id, files)) return notRecorded();
            for (const Str255& file : files) CARBONSUPPORT_FSCOPYFILE(file, GLOBALVARIABLES_ALTVREFS[c.slot], *c.id);
        }
        LongInt employees = 0;
        if (!NoteFolderComing(folder, Str255(kEmployeeFolder))) return notRecorded();
        if (!BACKUPRESTORE_CREATEONEFOLDER(0, folder, employees, Str255(kEmployeeFolder))) {
            gNewCompany = NewCompanyTargets();
            return cancel("Error creating the employee files folder.  Restore cancelled.");
        }
        NoteSlot1();
        GLOBALVARIABLES_ALTVREFS[1] = employees;
        // Members with no folder of the new company go nowhere rather than into the open company.
        gNewCompany.active = true;
        return true;
    }
    CatInfo info;
    const bool found = GetCatInfo(0, GLOBALVARIABLES_ORIGINALVREFNUM, 0, OpenCompanyFileName(), &info) == noErr &&
                       info.isFolder;
    bool renamed = false;
    Str255 newName;
    if (found) {
        if (!BeginRunJournal(platform::PathOfDirID(info.dirID), kEmployeeFolder)) return notBegun();
        for (LongInt n = 1; n <= 32759 && !renamed; ++n) {
            newName = Str255(std::string(kEmployeeFolder) + ".");
            Str255 number;
            NumToString(n, number);
            newName += number;
            CatInfo taken;
            if (GetCatInfo(0, info.dirID, 0, newName, &taken) == noErr) continue;
            // The folder and its companion keep their old name in the journal first.
            if (platform::journal::Journal* journal = RunJournal()) {
                const Str255 employees(kEmployeeFolder);
                if (!journal->recordMoves({{PathIn(info.dirID, employees), PathIn(info.dirID, newName)},
                                           {PathIn(info.dirID, employees, true), PathIn(info.dirID, newName, true)}}))
                    return notRecorded();
                journal->flushAtCommit(platform::PathOfDirID(info.dirID));
            }
            renamed = HRename(0, info.dirID, Str255(kEmployeeFolder), newName) == noErr;
            if (!renamed) {
                CatInfo old;
                if (GetCatInfo(0, info.dirID, 0, Str255(kEmployeeFolder), &old) != noErr) break;
            }
        }
    }
    if (!renamed)
        return cancel("Sorry, but I can't rename the existing \"Employee Files ƒ\" folder.  Restore cancelled.");
    NoteChange(RunChanges::kRenamed, info.dirID, Str255(kEmployeeFolder), newName);
    LongInt employees = 0;
    if (!NoteFolderComing(info.dirID, Str255(kEmployeeFolder))) return notRecorded();
    if (!BACKUPRESTORE_CREATEONEFOLDER(0, info.dirID, employees, Str255(kEmployeeFolder)))
        return cancel("Error creating the employee files folder.  Restore cancelled.");
    NoteChange(RunChanges::kMadeFolder, info.dirID, Str255(kEmployeeFolder));
    NoteSlot1();
    GLOBALVARIABLES_ALTVREFS[1] = employees;
    return true;
}

void BACKUPRESTORE_CLEANDIRECTORY() {}

bool BACKUPRESTORE_RESTORETHEFILES(SmallInt vRefNum, LongInt dirID, bool clean, const Str255& archiveName) {
    // The whole archive is checked before anything is written.
    const std::string damage = CheckRestoreArchive(archiveName, dirID);
    if (!damage.empty()) {
        Tell(utilities::MessageIcon::Stop, damage + "  Nothing was restored.");
        return false;
    }
    ArchiveIndex index;
    ReadIndex(archiveName, dirID, index);
    const std::vector<BackupIndex>& entries = index.entries;
    DialogPtr status = OpenStatus("restoring");
    if (clean) {
        ShowStatus(status, Str255("Cleaning out directory"));
        BACKUPRESTORE_CLEANDIRECTORY();
    }
    // Every marked member is written beside its place first; only when all
    // of them are whole do they take their places, all together as one
    // change of the company (its journal), the files they replace kept
    // aside until the last one is in.
    std::vector<RestoredMember> written;
    // The passing names of each folder are numbered on from the last one given.
    std::map<LongInt, int> workNumbers;
    std::vector<std::string> failed;
    OSErr firstError = noErr;
    const auto fail = [&](const Str255& member, OSErr err) {
        failed.push_back(member.utf8());
        if (firstError == noErr) firstError = err;
        GLOBALVARIABLES_THEERR = err;
    };
    for (Handle h = BACKUPRESTORE_FIRSTRESTORERECORD; h; h = Rec(h).next) {
        if (!Rec(h).marked) continue;
        const BackupIndex* entry = EntryOf(entries, Rec(h).index);
        if (!entry) continue;
        ShowStatus(status, Str255(entry->name));
        const Target target = TargetOf(*entry, clean);
        if (target.folder == 0) continue;
        BackupIndex placed = *entry;
        placed.name = PStr<32>(target.name);
        RestoredMember w{target.folder, Str255(), target.name};
        const OSErr err = RetrieveMemberBeside(archiveName, dirID, vRefNum, target.folder, placed, w.work,
                                               &workNumbers[target.folder], RunJournal());
        GLOBALVARIABLES_THEERR = err;
        if (err != noErr)
            fail(Str255(entry->name), err);
        else
            written.push_back(w);
    }
    if (failed.empty()) {
        Str255 member;
        if (const OSErr err =
                PlaceRestoredMembers(postingjournal::CompanyFolderPath(), archiveName, written, member, RunJournal());
            err != noErr)
            fail(member, err);
        // (Its commit ends the run's journal.)
        else {
            gRunChanges.journal.reset();
            for (const RestoredMember& w : written) {
                gRestoredNames.push_back(w.name.utf8());
                gRestoredCompanyFile |= w.dirID == GLOBALVARIABLES_ALTVREFS[0] && !gNewCompany.active;
            }
        }
    }
    // A run that restores nothing leaves nothing of its members.
    if (!failed.empty())
        for (const RestoredMember& w : written) HDelete(0, w.dirID, w.work);
    if (status) DisposeDialog(status);
    if (failed.empty()) return true;
    const std::string message =
        utilities::NamesWithin("", QuotedNames(failed),
                               " could not be restored" + utilities::WriteErrorTail(firstError) + ".  Nothing was restored.",
                               utilities::kAlertTextRoom, ", ");
    Tell(utilities::MessageIcon::Stop, message);
    return false;
}

void BACKUPRESTORE_REBUILDEMPLOYEELIST() {
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    const Str255 master("Master List");
    FInfo info{};
    if (HGetFInfo(0, folder, master, &info) != noErr) HCreate(0, folder, master, kBackupArchiveCreator, FourCC("PrEz"));
    SmallInt ref = 0;
    if (HOpenDF(0, folder, master, fsRdWrPerm, &ref) != noErr) return;
    UTILITIES_BUILDEMPLOYEELISTS(folder, 7, ref, nullptr);
    FSClose(ref);
    if (GLOBALVARIABLES_EZDATAHANDLE) {
        auto& tab = **TypedHandle<VOVudDLogRec>(GLOBALVARIABLES_EZDATAHANDLE);
        if (tab.list) BuildEmpsList(tab.list, nullptr, 5, 0);
    }
}

namespace {

// After a restore into the open company the person sees what was restored,
// not what the window held: the tab shown lets go of what it held of the
// files and reads them again (its edits were of the files the restore
// replaced, so that no save may write them over them), the company's records
// too when its file was restored, and the person is told which files were
// restored.
void ShowTheRestoredFiles() {
    const char* tab = mainloops::ReloadFromFiles(gRestoredCompanyFile);
    Tell(utilities::MessageIcon::Note,
         utilities::NamesWithin("Restored ", QuotedNames(gRestoredNames),
                                tab ? ".  The " + std::string(tab) + " tab shows the restored files." : ".",
                                utilities::kAlertTextRoom, ", "));
}

}  // namespace

void BACKUPRESTORE_RESTORERECORDS(bool restoreAll) {
    Window w;
    w.restoreAll = restoreAll;
    BACKUPRESTORE_RESTOREFILECOUNT = 0;
    BACKUPRESTORE_RESTOREBYTECOUNT = 0;
    BACKUPRESTORE_KILLRESTORERECORDS();
    ResetRunGlobals();
    if (!OpenWindow(w)) return;
    const bool accepted = RunWindow(w);
    bool restored = false;
    bool intoNewCompanyRun = false;
    if (accepted) {
        HideWindow(GetDialogWindow(w.dialog));
        // The whole archive is checked before anything is made, moved or written.
        bool verified = false;
        const std::string damage = CheckRestoreArchive(w.archiveName, w.archiveDirID, &verified);
        bool goOn = damage.empty();
        if (!goOn) Tell(utilities::MessageIcon::Stop, damage + "  Nothing was restored.");
        if (goOn && !verified)
            Tell(utilities::MessageIcon::Caution,
                 "This backup was made without checksums, so its files could not be verified before they are "
                 "restored.");
        if (goOn && restoreAll) {
            w.clean = true;
            w.newName = BACKUPRESTORE_G_RESTOREALLCOMPANYNAME;
            goOn = MakeRestoreAllCompany(w.newName);
        }
        const LongInt savedSlot1 = GLOBALVARIABLES_ALTVREFS[1];
        LongInt saved = savedSlot1;
        const bool newFolder = !restoreAll && utilities::CheckBoxOn(w.dialog, kNewFolderItem);
        // Older files put back into the open company (its folder or a fresh
        // employee folder of it), or made a new company: the numbers given
        // out since the backup are kept outside it, never handed out again.
        const bool intoOpenCompany = !restoreAll && !(newFolder && w.newCompany);
        const bool intoNewCompany = newFolder && w.newCompany;
        intoNewCompanyRun = intoNewCompany;
        const LongInt givenOut = goOn && !restoreAll ? checknumbers::HighestGivenOut() : 0;
        // A fresh employee folder takes the place of the one that holds the
        // open period's transmit file: that file is completed where it is.
        if (goOn && newFolder && !w.newCompany) ACHSUPPORT_ACHSHUTDOWN(false);
        // The books the restore puts other files in place of (none for a new
        // company), read before anything is put back: what they hold and the
        // restored books do not is named, whoever restores and whatever the
        // main job's record holds.
        const std::vector<BookEntry> booksBefore =
            goOn && !intoNewCompany ? ReadBooks(GLOBALVARIABLES_ALTVREFS[1]) : std::vector<BookEntry>{};
        if (goOn && newFolder) goOn = BACKUPRESTORE_CREATENEWRESTOREFOLDERSET(w.newCompany, w.newName, saved);
        if (goOn) restored = BACKUPRESTORE_RESTORETHEFILES(0, w.archiveDirID, w.clean, w.archiveName);
        std::vector<std::string> depositsTakenOut;
        const std::vector<std::string> takenOut =
            restored && !intoNewCompany
                ? TakenOutOfTheBooks(booksBefore, ReadBooks(GLOBALVARIABLES_ALTVREFS[1]), depositsTakenOut)
                : std::vector<std::string>{};
        // (Into a new company slot 1 names its employee folder still: the
        // number is kept in its company folder.)
        if (const long fullBefore = platform::FullDiskFailures();
            restored && !restoreAll && !checknumbers::KeepAfterRestore(givenOut))
            TellCounterNotKept(givenOut, fullBefore);
        // The books (of the open company, or of the new one) are now those of the backup.
        if (restored && intoOpenCompany) CheckTheBooksAfterRestore(takenOut, depositsTakenOut);
        if (restored && intoNewCompany) CheckTheNewCompanysBooks(w.newName, saved);
        // A whole company restored from the company choice (opened next, when
        // its waiting transmit files are checked as at every start): the
        // numbers given out since the backup that are known outside it are
        // the main job's record's.
        if (restored && restoreAll) {
            const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
            const LongInt recorded = checknumbers::HighestRecordedNumber(folder);
            const long fullBefore = platform::FullDiskFailures();
            if (!checknumbers::KeepAfterRestore(recorded)) TellCounterNotKept(recorded, fullBefore);
            std::vector<std::string> items = takenOut, deposits = depositsTakenOut;
            AddUnnamed(items, RecordedChecksNotInTheBooks(folder, deposits));
            TellWhatTheBooksLack("The restore took out of the books what was posted after its backup was made", items);
        }
        // A run that restored nothing takes away what it made for the members.
        if (goOn && !restored) UndoRunChanges();
        if (newFolder && w.newCompany && gNewCompany.active) {
            GLOBALVARIABLES_ALTVREFS[1] = saved;
            if (restored) {
                // The restored company joins the companies menus (and the
                // Company tab's list when it shows), the open one checked.
                editcompinfo::ShowCompanies();
                // (A restored company whose file is not listed is offered all the same.)
                if (MenuRef companies = GLOBALVARIABLES_THEMENU[13]) {
                    bool listed = false;
                    for (SmallInt i = 1; i <= CountMenuItems(companies) && !listed; ++i) {
                        Str255 text;
                        GetMenuItemText(companies, i, text);
                        listed = EqualString(text, w.newName, false, false);
                    }
                    if (!listed) AppendMenuItemText(companies, w.newName);
                }
                Tell(utilities::MessageIcon::Note, "I have created a new company, called \"" + w.newName.utf8() +
                                                       "\".  Go to the Company tab to switch to the restored data.");
            }
        }
        gNewCompany = NewCompanyTargets();
        gRunChanges = RunChanges();
    }
    gRunRestored = restored;
    // A run that restored nothing changed no employee file: the lists stand as they were.
    if (restored && !restoreAll && GLOBALVARIABLES_G_CURRENTMODE != 7) BACKUPRESTORE_REBUILDEMPLOYEELIST();
    CloseWindow(w);
    if (restored && !restoreAll && !intoNewCompanyRun) ShowTheRestoredFiles();
}

bool RestoreAll(Str255& companyName) {
    BACKUPRESTORE_G_RESTOREALLCOMPANYNAME = companyName;
    bool flag = false;
    if (!BACKUPRESTORE_GETNEWFOLDEROPTIONS(flag, BACKUPRESTORE_G_RESTOREALLCOMPANYNAME, true)) return false;
    const Str255 before = OpenCompanyFileName();
    if (Defaults()) Defaults()->fileNames[kFileCompany] = PStr<33>(BACKUPRESTORE_G_RESTOREALLCOMPANYNAME);
    BACKUPRESTORE_RESTORERECORDS(true);
    // A window closed without a restore, a damaged archive or a restore that
    // failed part-way leaves no company of that name: the defaults keep
    // naming the company they named before.
    if (!gRunRestored) {
        if (Defaults()) Defaults()->fileNames[kFileCompany] = PStr<33>(before);
        return false;
    }
    companyName = BACKUPRESTORE_G_RESTOREALLCOMPANYNAME;
    return true;
}

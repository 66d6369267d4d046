#include "platform/Navigation.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "platform/Sound.h"

namespace {

enum class Mode { Open, Save, Folder };

// Item numbers of the layer's own dialog.
enum : DialogItemIndex {
    kAction = 1,
    kCancel = 2,
    kPrompt = 3,
    kList = 4,
    kWhere = 5,
    kUp = 6,
    kName = 7,
};
constexpr SmallInt kRowHeight = 16;

struct Row {
    Str63 name;
    bool folder = false;
    LongInt dirID = 0;
};

struct NavState {
    Mode mode = Mode::Open;
    LongInt dirID = fsRtDirID;
    std::vector<Row> rows;
    int selected = -1;
    int top = 0;
    uint32_t lastClick = 0;
    int lastRow = -1;
};
NavState& N() {
    static NavState s;
    return s;
}

void Fill(LongInt dirID) {
    auto& st = N();
    st.dirID = dirID;
    st.rows.clear();
    st.selected = -1;
    st.top = 0;
    for (SmallInt i = 1;; ++i) {
        CatInfo info;
        if (GetCatInfo(0, dirID, i, Str255(), &info) != noErr) break;
        if (info.finderInfo.fdFlags & kIsInvisible) continue;
        if (!info.name.empty() && info.name[1] == '.') continue;
        Row r;
        r.name = info.name;
        r.folder = info.isFolder;
        r.dirID = info.dirID;
        st.rows.push_back(r);
    }
}

std::string FolderName(LongInt dirID) {
    CatInfo info;
    if (GetCatInfo(0, dirID, -1, Str255(), &info) != noErr) return std::string();
    return info.name.utf8();
}

void DrawList(DialogPtr d, DialogItemIndex item) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(d, item, &type, &h, &box);
    EraseRect(&box);
    FrameRect(&box);
    auto& st = N();
    TextFont(systemFont);
    TextSize(12);
    const int visible = (box.bottom - box.top - 2) / kRowHeight;
    for (int i = 0; i < visible && st.top + i < int(st.rows.size()); ++i) {
        const Row& r = st.rows[std::size_t(st.top + i)];
        Rect row{SmallInt(box.top + 1 + i * kRowHeight), SmallInt(box.left + 1), SmallInt(box.top + 1 + (i + 1) * kRowHeight),
                 SmallInt(box.right - 1)};
        if (r.folder) {
            Rect icon{SmallInt(row.top + 4), SmallInt(row.left + 4), SmallInt(row.top + 12), SmallInt(row.left + 14)};
            PaintRect(&icon);
        }
        MoveTo(SmallInt(row.left + 20), SmallInt(row.top + 12));
        DrawString(Str255(r.name));
        if (st.top + i == st.selected) InvertRect(&row);
    }
}

void Redraw(DialogPtr d) {
    GrafPtr save;
    GetPort(&save);
    SetPort(d);
    DrawList(d, kList);
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(d, kWhere, &type, &h, &box);
    SetDialogItemText(h, Str255(FolderName(N().dirID)));
    SetPort(save);
}

// Row `row` selected, by a click or a key: saving, a file gives its name to
// the name field.
void Select(DialogPtr d, int row) {
    auto& st = N();
    st.selected = row;
    if (const Row& r = st.rows[std::size_t(row)]; st.mode == Mode::Save && !r.folder) {
        DialogItemType type;
        Handle h;
        Rect box;
        GetDialogItem(d, kName, &type, &h, &box);
        SetDialogItemText(h, Str255(r.name));
    }
    Redraw(d);
}

// The arrow keys move the selection a row up or down, and the list follows
// it: every entry of a folder can be reached, however many it holds.
bool ListKeys(DialogPtr d, EventRecord* event, DialogItemIndex* itemHit) {
    if (event->what != keyDown && event->what != autoKey) return false;
    const char c = char(event->message & charCodeMask);
    if (c != kUpArrowCharCode && c != kDownArrowCharCode) return false;
    auto& st = N();
    if (!st.rows.empty()) {
        const int last = int(st.rows.size()) - 1;
        st.selected = c == kDownArrowCharCode ? std::min(st.selected + 1, last) : std::max(st.selected - 1, 0);
        const Rect box = platform::DialogItemRect(d, kList);
        const int visible = std::max(1, (box.bottom - box.top - 2) / kRowHeight);
        if (st.selected < st.top) st.top = st.selected;
        if (st.selected >= st.top + visible) st.top = st.selected - visible + 1;
        Select(d, st.selected);
    }
    *itemHit = 0;
    return true;
}

LongInt StartFolder(const FSSpec* defaultLocation) {
    if (defaultLocation) {
        CatInfo info;
        if (GetCatInfo(defaultLocation->vRefNum, defaultLocation->parID, 0, Str255(defaultLocation->name), &info) ==
                noErr &&
            info.isFolder)
            return info.dirID;
    }
    SmallInt vRef = 0;
    LongInt dir = 0;
    if (FindFolder(kOnSystemDisk, kDocumentsFolderType, false, &vRef, &dir) == noErr) return dir;
    return fsRtDirID;
}

// The layer's own dialog; noErr with spec, or userCanceledErr.
OSErr RunOwnDialog(Mode mode, const FSSpec* defaultLocation, const NavDialogOptions* options, FSSpec* out) {
    using platform::DITLItemSpec;
    auto& st = N();
    st = NavState{};
    st.mode = mode;
    const char* action = mode == Mode::Save ? "Save" : mode == Mode::Folder ? "Choose" : "Open";
    std::string prompt = options && !options->message.empty() ? options->message.utf8()
                         : mode == Mode::Save                 ? "Save as:"
                         : mode == Mode::Folder               ? "Choose a folder:"
                                                              : "Choose a file:";
    if (options && !options->actionButtonLabel.empty()) action = nullptr;
    std::vector<DITLItemSpec> items = {
        {ctrlItem + btnCtrl, Rect{290, 350, 310, 424},
         action ? std::string(action) : options->actionButtonLabel.utf8(), 0},
        {ctrlItem + btnCtrl, Rect{290, 266, 310, 340},
         options && !options->cancelButtonLabel.empty() ? options->cancelButtonLabel.utf8() : "Cancel", 0},
        {statText | itemDisable, Rect{10, 16, 26, 424}, prompt, 0},
        {userItem, Rect{56, 16, 248, 424}, "", 0},
        {statText | itemDisable, Rect{34, 16, 50, 340}, "", 0},
        {ctrlItem + btnCtrl, Rect{32, 350, 50, 424}, "Up", 0},
    };
    if (mode == Mode::Save) {
        std::string name = options ? options->savedFileName.utf8() : std::string();
        items.push_back({editText, Rect{260, 19, 276, 421}, name, 0});
    }
    const std::string bytes = platform::EncodeDITL(items);
    Handle h = nullptr;
    PtrToHand(bytes.data(), &h, Size(bytes.size()));
    Rect bounds{0, 0, 322, 440};
    OffsetRect(&bounds, SmallInt((platform::kScreenWidth - 440) / 2), 80);
    Str255 title = options && !options->windowTitle.empty() ? options->windowTitle : Str255(action ? action : "");
    DialogPtr d = NewDialog(nullptr, &bounds, title, false, movableDBoxProc, kFirstWindowOfClass, false, 0, h);
    DisposeHandle(h);
    if (!d) return userCanceledErr;
    d->resourceID = mode == Mode::Save ? platform::kNavSaveDialogID : platform::kNavOpenDialogID;
    SetDialogItem(d, kList, userItem, UserItemHandle(&DrawList), nullptr);
    SetDialogDefaultItem(d, kAction);
    SetDialogCancelItem(d, kCancel);
    Fill(StartFolder(defaultLocation));
    ShowWindow(d);
    SelectWindow(d);
    Redraw(d);
    OSErr result = userCanceledErr;
    while (true) {
        DialogItemIndex item = 0;
        ModalDialog(&ListKeys, &item);
        if (item == kCancel) break;
        if (item == kUp) {
            CatInfo info;
            if (st.dirID != fsRtDirID && GetCatInfo(0, st.dirID, -1, Str255(), &info) == noErr &&
                info.parID != fsRtParID) {
                Fill(info.parID);
                Redraw(d);
            }
            continue;
        }
        if (item == kList) {
            Point p = platform::Mouse().where;
            GrafPtr save;
            GetPort(&save);
            SetPort(d);
            GlobalToLocal(&p);
            SetPort(save);
            Rect box = platform::DialogItemRect(d, kList);
            const int row = st.top + (p.v - box.top - 1) / kRowHeight;
            const uint32_t now = uint32_t(TickCount());
            const bool dbl = row == st.lastRow && now - st.lastClick <= GetDblTime();
            st.lastClick = now;
            st.lastRow = row;
            if (row < 0 || row >= int(st.rows.size())) {
                st.selected = -1;
                Redraw(d);
                continue;
            }
            Select(d, row);
            const Row r = st.rows[std::size_t(row)];
            if (!dbl) continue;
            if (r.folder) {
                Fill(r.dirID);
                Redraw(d);
                continue;
            }
            if (mode == Mode::Open) {
                FSMakeFSSpec(0, st.dirID, Str255(r.name), out);
                result = noErr;
                break;
            }
            continue;
        }
        if (item != kAction) continue;
        if (mode == Mode::Save) {
            DialogItemType type;
            Handle th;
            Rect box;
            GetDialogItem(d, kName, &type, &th, &box);
            Str255 name;
            GetDialogItemText(th, name);
            if (!platform::IsGoodFileName(name)) {
                SysBeep(1);
                continue;
            }
            CatInfo info;
            if (GetCatInfo(0, st.dirID, 0, name, &info) == noErr && info.isFolder) {
                Fill(info.dirID);
                Redraw(d);
                continue;
            }
            OSErr e = FSMakeFSSpec(0, st.dirID, name, out);
            if (e != noErr && e != fnfErr) {
                SysBeep(1);
                continue;
            }
            result = noErr;
            break;
        }
        if (st.selected < 0) {
            if (mode == Mode::Folder) {
                CatInfo info;
                if (GetCatInfo(0, st.dirID, -1, Str255(), &info) == noErr) {
                    FSMakeFSSpec(0, info.parID, Str255(info.name), out);
                    result = noErr;
                    break;
                }
            }
            SysBeep(1);
            continue;
        }
        const Row r = st.rows[std::size_t(st.selected)];
        if (r.folder && mode == Mode::Open) {
            Fill(r.dirID);
            Redraw(d);
            continue;
        }
        if (!r.folder && mode == Mode::Folder) {
            SysBeep(1);
            continue;
        }
        FSMakeFSSpec(0, st.dirID, Str255(r.name), out);
        result = noErr;
        break;
    }
    DisposeDialog(d);
    return result;
}

OSErr Answer(Mode mode, const FSSpec* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* options) {
    if (!reply) return paramErr;
    *reply = NavReplyRecord{};
    platform::FileAnswer a;
    FSSpec spec{};
    const bool save = mode == Mode::Save;
    if (platform::ScriptedUser::Get().takeFileAnswer(save, &a)) {
        if (a.cancel) return userCanceledErr;
        OSErr e = platform::SpecOfLinuxPath(a.linuxPath, &spec);
        if (e != noErr && !(save && e == fnfErr))
            throw platform::ScriptFailure(std::string(save ? "save " : "open ") + "\"" + a.linuxPath +
                                          "\": no such " + (save ? "folder" : "file") + " in the volume");
        if (mode == Mode::Folder) {
            CatInfo info;
            if (GetCatInfo(spec.vRefNum, spec.parID, 0, Str255(spec.name), &info) != noErr || !info.isFolder)
                throw platform::ScriptFailure("open \"" + a.linuxPath + "\": no such folder in the volume");
        }
    } else {
        OSErr e = RunOwnDialog(mode, defaultLocation, options, &spec);
        if (e != noErr) return e;
    }
    reply->validRecord = true;
    reply->selection.push_back(spec);
    reply->saveFileName = Str255(spec.name);
    if (save) {
        FInfo fi;
        CatInfo info;
        reply->replacing = FSpGetFInfo(&spec, &fi) == noErr ||
                           GetCatInfo(spec.vRefNum, spec.parID, 0, Str255(spec.name), &info) == noErr;
    }
    return noErr;
}

}  // namespace

OSErr NavGetDefaultDialogOptions(NavDialogOptions* options) {
    if (!options) return paramErr;
    *options = NavDialogOptions{};
    return noErr;
}

OSErr NavGetFile(const FSSpec* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* options,
                 const std::vector<OSType>*) {
    return Answer(Mode::Open, defaultLocation, reply, options);
}

OSErr NavChooseFolder(const FSSpec* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* options) {
    return Answer(Mode::Folder, defaultLocation, reply, options);
}

OSErr NavPutFile(const FSSpec* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* options,
                 OSType fileType, OSType fileCreator) {
    OSErr e = Answer(Mode::Save, defaultLocation, reply, options);
    if (reply) {
        reply->fileType = fileType;
        reply->fileCreator = fileCreator;
    }
    return e;
}

OSErr NavCompleteSave(NavReplyRecord* reply, uint32_t) { return reply ? noErr : paramErr; }

OSErr NavDisposeReply(NavReplyRecord* reply) {
    if (!reply) return paramErr;
    *reply = NavReplyRecord{};
    return noErr;
}

namespace platform {

OSErr SpecOfLinuxPath(const std::string& linuxPath, FSSpec* spec) {
    if (!spec) return paramErr;
    std::string path = linuxPath;
    if (path.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (!home) return bdNamErr;
        path = std::string(home) + path.substr(1);
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (path.empty() || path[0] != '/') return bdNamErr;
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    std::string name = path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return bdNamErr;
    const LongInt dirID = DirIDOfPath(parent);
    if (dirID == 0) return dirNFErr;
    // A ":" in a name on disk is a "/" in the platform's name.
    for (char& c : name)
        if (c == ':') c = '/';
    const Str255 macName(name);
    if (!IsGoodFileName(macName)) return bdNamErr;
    return FSMakeFSSpec(0, dirID, macName, spec);
}

}  // namespace platform

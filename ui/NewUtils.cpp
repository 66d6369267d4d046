#include "ui/NewUtils.h"

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"

namespace {

// Makes the dialog's window the current port and restores the caller's port
// and the clip when done.
class DialogPortAndClip {
public:
    explicit DialogPortAndClip(DialogPtr dialog) : clip_(NewRgn()) {
        GetPort(&saved_);
        SetPortWindowPort(GetDialogWindow(dialog));
        GetClip(clip_);
    }
    ~DialogPortAndClip() {
        SetClip(clip_);
        DisposeRgn(clip_);
        SetPort(saved_);
    }
    DialogPortAndClip(const DialogPortAndClip&) = delete;
    DialogPortAndClip& operator=(const DialogPortAndClip&) = delete;

private:
    GrafPtr saved_ = nullptr;
    RgnHandle clip_;
};

// Saves the theme drawing state of the current port and puts it back.
class ThemeStateSaver {
public:
    ThemeStateSaver() { GetThemeDrawingState(&state_); }
    ~ThemeStateSaver() {
        if (state_) SetThemeDrawingState(state_, true);
    }
    ThemeStateSaver(const ThemeStateSaver&) = delete;
    ThemeStateSaver& operator=(const ThemeStateSaver&) = delete;

private:
    ThemeDrawingState state_ = nullptr;
};

// Redraws the dialog within the item's rectangle only.
void RedrawWithinItem(DialogPtr dialog, const Rect& r) {
    DialogPortAndClip port(dialog);
    ClipRect(&r);
    RgnHandle area = NewRgn();
    RectRgn(area, &r);
    UpdateDialog(dialog, area);
    DisposeRgn(area);
}

void HiliteItemControl(DialogPtr dialog, SmallInt item, ControlPartCode part) {
    ControlHandle control = nullptr;
    if (GetDialogItemAsControl(dialog, item, &control) == noErr && control) HiliteControl(control, part);
}

// The two looks of a picture button being clicked.
struct PictureLooks {
    PicHandle pressed = nullptr;
    PicHandle normal = nullptr;
    bool shifted = false;
};

void DrawNormalLook(const PictureLooks& looks, const Rect& r) {
    if (looks.normal) DrawPicture(looks.normal, &r);
}

void DrawPressedLook(const PictureLooks& looks, const Rect& r) {
    if (!looks.shifted) {
        DrawPicture(looks.pressed, &r);
        return;
    }
    PixPatHandle background = GLOBALVARIABLES_THEPPATS[1];
    if (GLOBALVARIABLES_COLOUROK() && background) {
        // The strips the moved picture uncovers, 3 points along the top and the left.
        const Rect top{r.top, r.left, SmallInt(r.top + 3), r.right};
        const Rect left{r.top, r.left, r.bottom, SmallInt(r.left + 3)};
        PenPixPat(background);
        PaintRect(&top);
        PaintRect(&left);
        PenNormal();
    } else {
        EraseRect(&r);
    }
    Rect moved = r;
    OffsetRect(&moved, 3, 3);
    DrawPicture(looks.pressed, &moved);
}

bool IsLetterOrDigit(uint8_t c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // The accented letters and ligatures of MacRoman.
    if (c >= 0x80 && c <= 0x9F) return true;
    switch (c) {
        case 0xAE: case 0xAF: case 0xBE: case 0xBF: case 0xCB: case 0xCC: case 0xCD: case 0xCE: case 0xCF:
        case 0xD8: case 0xD9:
        case 0xE5: case 0xE6: case 0xE7: case 0xE8: case 0xE9: case 0xEA: case 0xEB: case 0xEC: case 0xED:
        case 0xEE: case 0xEF: case 0xF1: case 0xF2: case 0xF3: case 0xF4:
            return true;
        default:
            return false;
    }
}

// Whether an entry of that name (file or folder) is in the folder.
bool EntryExists(LongInt folder, const Str255& name) {
    CatInfo info;
    return GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, folder, 0, name, &info) == noErr;
}

// The folder of that name inside parent, made when it is missing; its id in
// dirID. An error when it cannot be made or a file has the name.
OSErr FolderInside(LongInt parent, const Str255& name, LongInt* dirID) {
    OSErr err = CARBONSUPPORT_CREATEFOLDER(name, parent, dirID);
    if (err != dupFNErr) return err;
    CatInfo info;
    err = GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, parent, 0, name, &info);
    if (err != noErr) return err;
    if (!info.isFolder) return dupFNErr;
    *dirID = info.dirID;
    return noErr;
}

// A company file goes into the defaults folder under its name without a
// marker, never over a file that is there. refused is set when it is left out.
OSErr CopyCompanyFile(const Str255& name, LongInt source, OSErr& refused) {
    const LongInt defaultsFolder = GLOBALVARIABLES_ALTVREFS[0];
    if (source == defaultsFolder) return noErr;  // it is there already
    const Str255 target = newutils::CompanyNameWithoutMarker(name);
    const bool renamed = !(target == name);
    if (EntryExists(defaultsFolder, target) || (renamed && EntryExists(defaultsFolder, name))) {
        refused = dupFNErr;
        GLOBALVARIABLES_THEERR = dupFNErr;
        return noErr;
    }
    OSErr err = CARBONSUPPORT_FSCOPYFILE(name, source, defaultsFolder);
    if (err != noErr) return err;
    if (renamed) GLOBALVARIABLES_THEERR = CARBONSUPPORT_RENAME(name, defaultsFolder, target);
    return noErr;
}

// Copies the entries of one folder; the first failed copy ends it with its code.
OSErr ENUMERATECATALOG(LongInt source, LongInt destination, bool copySubfolders, bool copyDeeper,
                       OSErr& refused) {
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, source, index, Str255(), &info) != noErr) break;
        const Str255 name(info.name);
        if (info.isFolder) {
            // A folder is never copied into itself.
            if (!copySubfolders || info.dirID == destination) continue;
            LongInt newFolder = 0;
            OSErr err = FolderInside(destination, name, &newFolder);
            if (err == noErr) err = ENUMERATECATALOG(info.dirID, newFolder, copyDeeper, copyDeeper, refused);
            if (err != noErr) return err;
            continue;
        }
        OSErr err = noErr;
        if (info.finderInfo.fdType == kCompanyFileType)
            err = CopyCompanyFile(name, source, refused);
        else
            err = CARBONSUPPORT_FSCOPYFILE(name, source, destination);
        if (err != noErr) return err;
    }
    return noErr;
}

}  // namespace

SmallInt NEWUTILS_RETURNITEMSELECTED(MenuRef menu) {
    if (!menu) return 0;
    SmallInt selected = 0;
    const SmallInt n = CountMenuItems(menu);
    for (SmallInt i = 1; i <= n; ++i) {
        SmallInt mark = noMark;
        GetItemMark(menu, i, &mark);
        if (mark != noMark) selected = i;
    }
    return selected;
}

void NEWUTILS_DRAWMINIMENU(DialogPtr, DialogItemIndex) {}

void NEWUTILS_DISABLEPICTURE(DialogPtr dialog, SmallInt item) {
    if (!dialog) return;
    ThemeStateSaver theme;
    DialogItemType kind = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dialog, item, &kind, &h, &r);
    if (kind == kEnabledPictureItem) {
        SetDialogItem(dialog, item, kDisabledPictureItem, h, &r);
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(GetDialogWindow(dialog));
        // Every other pixel of the picture is cleared.
        Rect dim = r;
        dim.right = SmallInt(dim.right - 3);
        dim.bottom = SmallInt(dim.bottom - 3);
        PenPat(&CARBONSUPPORT_G_MYQD.gray);
        PenMode(patBic);
        PaintRect(&dim);
        PenNormal();
        SetPort(saved);
    } else if (kind != kDisabledPictureItem) {
        HiliteItemControl(dialog, item, kControlInactivePart);
        RedrawWithinItem(dialog, r);
    }
}

void NEWUTILS_ENABLEPICTURE(DialogPtr dialog, SmallInt item) {
    if (!dialog) return;
    DialogItemType kind = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dialog, item, &kind, &h, &r);
    if (kind == kDisabledPictureItem) {
        SetDialogItem(dialog, item, kEnabledPictureItem, h, &r);
        RedrawWithinItem(dialog, r);
    } else if (kind != kEnabledPictureItem) {
        HiliteItemControl(dialog, item, kControlNoPart);
        RedrawWithinItem(dialog, r);
    }
}

bool NEWUTILS_HANDLEPICTURE(DialogPtr dialog, SmallInt item, bool redrawAtOnce, bool shiftLook,
                            PicHandle pressedPicture) {
    if (!dialog) return true;
    DialogItemType kind = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dialog, item, &kind, &h, &r);
    if (kind != kEnabledPictureItem) return true;  // controls track themselves

    PictureLooks looks;
    looks.normal = reinterpret_cast<PicHandle>(h);
    looks.shifted = shiftLook;
    looks.pressed = shiftLook ? (pressedPicture ? pressedPicture : looks.normal) : pressedPicture;
    if (!looks.pressed) return true;  // nothing to track with

    DialogPortAndClip port(dialog);
    ClipRect(&r);
    DrawPressedLook(looks, r);
    bool inside = true;
    // WaitMouseUp is StillDown that also takes the click's mouse-up at the end.
    while (WaitMouseUp()) {
        Point mouse;
        GetMouse(&mouse);
        const bool over = PtInRect(mouse, &r);
        if (!over && inside) {
            inside = false;
            DrawNormalLook(looks, r);
        } else if (over && !inside) {
            inside = true;
            DrawPressedLook(looks, r);
        }
    }
    if (redrawAtOnce) {
        DrawNormalLook(looks, r);
    } else {
        // Erased now and drawn again by the next update event.
        CARBONSUPPORT_INVALIDATEWINDOWRECT(GetDialogWindow(dialog), r);
    }
    return inside;
}

SmallInt NEWUTILS_FSCOPYFOLDER(LongInt sourceFolder, LongInt destinationFolder, bool copySubfolders,
                               bool copyDeeper) {
    OSErr refused = noErr;
    const OSErr failed = ENUMERATECATALOG(sourceFolder, destinationFolder, copySubfolders, copyDeeper, refused);
    Cursor arrow;
    SetCursor(GetQDGlobalsArrow(&arrow));
    return failed != noErr ? failed : refused;
}

SmallInt NEWUTILS_CREATEONEFOLDER(SmallInt, SmallInt, const Str255&) { return 0; }

namespace newutils {

Str255 CompanyNameWithoutMarker(const Str255& fileName) {
    if (fileName.size() < 2 || IsLetterOrDigit(fileName[1])) return fileName;
    return Str255::fromBytes(fileName.bytes().substr(1));
}

}  // namespace newutils

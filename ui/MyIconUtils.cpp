#include "ui/MyIconUtils.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Appearance.h"
#include "platform/Events.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/TextEdit.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"

CustomIconHndl MYICONUTILS_G_FIRSTICON = nullptr;
SmallInt MYICONUTILS_G_ICONREGINDEX = 1;
FSSpec MYICONUTILS_G_RESOURCESFILE = {};
FSSpec MYICONUTILS_G_THISAPPLICATION = {};
CustomIconHndl MYICONUTILS_MAINWINDOWHELPICON = nullptr;

namespace {

constexpr ResType kIconFamilyType = FourCC("icns");
// The registration type of the fallback picture while it is plotted (never
// a counter's type, which is made of digits).
constexpr OSType kFallbackRegistration = FourCC("Fall");

void ResetIconGlobals() {
    MYICONUTILS_G_FIRSTICON = nullptr;
    MYICONUTILS_G_ICONREGINDEX = 1;
    MYICONUTILS_G_RESOURCESFILE = FSSpec{};
    MYICONUTILS_G_THISAPPLICATION = FSSpec{};
    MYICONUTILS_MAINWINDOWHELPICON = nullptr;
}
const GlobalReset kResetIconGlobals(&ResetIconGlobals);

// Draws in a window's port and leaves it as it was: the current port, and
// the window's pen, font and colours (the buttons draw their labels in the
// small system font, which the window's own drawing must not inherit).
class PortSaver {
public:
    explicit PortSaver(WindowPtr window) {
        GetPort(&saved_);
        if (!window) return;
        SetPortWindowPort(window);
        window_ = GetQDGlobalsThePort();
        GetThemeDrawingState(&state_);
    }
    ~PortSaver() {
        if (state_) {
            SetPort(window_);
            SetThemeDrawingState(state_, true);
        }
        SetPort(saved_);
    }
    PortSaver(const PortSaver&) = delete;
    PortSaver& operator=(const PortSaver&) = delete;

private:
    GrafPtr saved_ = nullptr;
    GrafPtr window_ = nullptr;
    ThemeDrawingState state_ = nullptr;
};

void Log(const char* text) { PAYROLLVARIABLES_CONSOLEWRITE(Str255(text)); }

// "<text><number><tail>" on one line.
void LogWithNumber(const char* text, LongInt n, const char* tail) {
    PAYROLLVARIABLES_CONSOLEWRITENONEWLINE(Str255(text));
    PAYROLLVARIABLES_CONSOLEWRITENUMBERNONEWLINE(n);
    PAYROLLVARIABLES_CONSOLEWRITE(Str255(tail));
}

void LogMissing(const char* routine, SmallInt id) {
    const std::string text = std::string("*********** ERROR ") + routine + " ID = ";
    LogWithNumber(text.c_str(), id, " ***********");
}

WindowPtr MainWindow() { return static_cast<WindowPtr>(GLOBALVARIABLES_EZWINDOW); }

// The file spec of the running program (the process information of the
// platform). The platform layer keeps no process information and runs the
// program from outside its one volume, so there is none to give: the answer
// is always fnfErr until the layer can say where the program lies.
OSErr CurrentApplicationSpec(FSSpec* spec) {
    *spec = FSSpec{};
    return fnfErr;
}

// Registers the picture of a button. The icon file is used when it was
// found; the program's own resource file stands in for it otherwise (its
// 'icns' resources are the same pictures).
OSErr RegisterPicture(LongWord regType, SmallInt familyID, IconRef* ref) {
    *ref = nullptr;
    OSErr fileErr = resFNotFound;
    if (!MYICONUTILS_G_RESOURCESFILE.name.empty()) {
        fileErr = RegisterIconRefFromResource(kIconCreator, regType, &MYICONUTILS_G_RESOURCESFILE, familyID, ref);
        if (fileErr == noErr) return noErr;
        *ref = nullptr;
    }
    Handle family = GetResource(kIconFamilyType, familyID);
    if (!family) return fileErr != resFNotFound ? fileErr : OSErr(resNotFound);
    OSErr err = RegisterIconRefFromIconFamily(kIconCreator, regType, family, ref);
    if (err != noErr) *ref = nullptr;
    return err;
}

// The program's own icon family 'icns' 130, plotted where a button's picture
// could not be.
void PlotFallback(const Rect& r, IconTransformType transform) {
    Handle family = GetResource(kIconFamilyType, kFallbackIconFamily);
    if (!family) return;
    IconRef ref = nullptr;
    if (RegisterIconRefFromIconFamily(kIconCreator, kFallbackRegistration, family, &ref) != noErr || !ref) return;
    PlotIconRef(&r, kAlignNone, transform, kIconServicesNormalUsageFlag, ref);
    ReleaseIconRef(ref);
    UnregisterIconRef(kIconCreator, kFallbackRegistration);
}

void PlotPicture(CustomIconHndl b, IconTransformType transform) {
    const CustomIconRec& icon = **b;
    OSErr err = paramErr;
    if (icon.iconRef) err = PlotIconRef(&icon.rect, kAlignNone, transform, kIconServicesNormalUsageFlag, icon.iconRef);
    if (err != noErr) PlotFallback(icon.rect, transform);
}

// A label is drawn centred under its picture on the window's own background.
// Only the strip the text covers is erased, so that the labels of buttons
// closer together than their label boxes do not wipe out each other's ends.
void DrawLabel(CustomIconHndl b, ThemeDrawState state) {
    const Rect box = IconLabelBox((**b).rect);
    const Str255 label((**b).label);
    Point size{0, SmallInt(box.right - box.left)};
    SmallInt baseline = 0;
    GetThemeTextDimensions(label, kThemeSmallSystemFont, state, false, &size, &baseline);
    const SmallInt width = std::min<SmallInt>(SmallInt(size.h + 2), SmallInt(box.right - box.left));
    const SmallInt left = SmallInt(box.left + (box.right - box.left - width) / 2);
    const Rect strip{box.top, left, box.bottom, SmallInt(left + width)};
    EraseRect(&strip);
    DrawThemeTextBox(label, kThemeSmallSystemFont, state, false, &box, teCenter, nullptr);
}

// The look of a button being pressed: the selected picture and the active label.
void DrawPressed(CustomIconHndl b) {
    PlotPicture(b, kTransformSelected);
    DrawLabel(b, kThemeStateActive);
}

// The look of a button at rest, in the current port: its label in the
// inactive state whether it is enabled or not (only a pressed button's label
// is active; a disabled button shows by its picture).
void DrawNormal(CustomIconHndl b) {
    PlotPicture(b, (**b).enabled ? kTransformNone : kTransformDisabled);
    DrawLabel(b, kThemeStateInactive);
}

// A button is its picture's whole square and its label: a click between the
// lines of an outlined picture (a page, a ring of arrows, a gear's teeth)
// presses it as well as one on the lines.
bool IsOverButton(CustomIconHndl b, Point where) {
    const CustomIconRec& icon = **b;
    const Rect box = IconLabelBox(icon.rect);
    return PtInRect(where, &box) || PtInRect(where, &icon.rect);
}

// Appends a new, empty button at the end of the chain; nil when memory ran out.
CustomIconHndl AppendButton() {
    CustomIconHndl b = TypedHandle<CustomIconRec>(NewHandleClear(sizeof(CustomIconRec)));
    if (!b) return nullptr;
    if (!MYICONUTILS_G_FIRSTICON) {
        MYICONUTILS_G_FIRSTICON = b;
    } else {
        CustomIconHndl last = MYICONUTILS_G_FIRSTICON;
        while ((**last).next) last = (**last).next;
        (**last).next = b;
    }
    return b;
}

// What one load of a button is given.
struct ButtonSpec {
    WindowPtr window = nullptr;
    Rect rect{};
    SmallInt iconFamilyID = 0;
    SmallInt commandNumber = 0;
    Str255 label;
    SmallInt coveredItem = 0;
    const char* logName = "LoadIcon";  // names the load in the diagnostic log
    bool logRegType = false;
};

// Registers and appends one button, then draws the window's buttons.
void AddButton(const ButtonSpec& spec) {
    CustomIconHndl b = AppendButton();
    if (!b) {
        LogWithNumber("*********** Out of memory loading icon ", spec.iconFamilyID, " ***********");
        return;
    }
    const LongWord regType = myiconutils::RegistrationType(MYICONUTILS_G_ICONREGINDEX);
    MYICONUTILS_G_ICONREGINDEX = MYICONUTILS_G_ICONREGINDEX == 32767 ? 1 : SmallInt(MYICONUTILS_G_ICONREGINDEX + 1);
    (**b).rect = spec.rect;
    (**b).commandNumber = spec.commandNumber;
    MYICONUTILS_CHECKICONRECT(b);

    IconRef ref = nullptr;
    const OSErr err = RegisterPicture(regType, spec.iconFamilyID, &ref);
    if (err != noErr) {
        Log((std::string("*********** ") + spec.logName).c_str());
        PAYROLLVARIABLES_CONSOLEWRITENUMBER(err);
        PAYROLLVARIABLES_CONSOLEWRITENUMBER(spec.iconFamilyID);
        if (spec.logRegType) PAYROLLVARIABLES_CONSOLEWRITE(Str255(FourCCToString(regType)));
        Log("***********");
    }
    CustomIconRec& icon = **b;
    icon.iconRef = ref;
    icon.coveredItem = spec.coveredItem;
    icon.iconFamilyID = spec.iconFamilyID;
    icon.enabled = true;
    icon.unusedFlag = false;
    icon.regType = regType;
    icon.label = PStr<32>(spec.label);
    icon.window = spec.window;
    icon.ownerWindow = spec.window;
    icon.menuID = 0;
    icon.menu = nullptr;
    icon.next = nullptr;

    PortSaver port(spec.window);
    MYICONUTILS_UPDATEWINDOWICONS(spec.window);
}

// Reads an 'IcCf' (converted, the caller's copy); false when it is missing.
bool ReadIconResource(SmallInt iconID, IconRefRec& rec) {
    Handle h = PAYROLLVARIABLES_ADJGETRESOURCEMAKECOPY(kIconButtonType, iconID, Str255("IconRefHndl"));
    if (!h) return false;
    rec = IconRefRec{};
    BlockMoveData(*h, &rec, std::min<Size>(GetHandleSize(h), Size(sizeof(IconRefRec))));
    DisposeHandle(h);
    return true;
}

void DrawWindowButtons(WindowPtr window) {
    PortSaver port(window);
    MYICONUTILS_UPDATEWINDOWICONS(window);
}

// The 'IcCf' ids of a group (every word after the first, converted), or
// false when the group is missing.
bool ReadGroup(SmallInt groupID, std::vector<std::pair<SmallInt, SmallInt>>& words) {
    Handle h = PAYROLLVARIABLES_ADJGETRESOURCEMAKECOPY(kIconGroupType, groupID, Str255("raw data"));
    if (!h) return false;
    const Size n = GetHandleSize(h) / 2;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*h);
    for (Size i = 1; i < n; ++i) {
        SmallInt unconverted = 0;
        std::memcpy(&unconverted, bytes + 2 * i, 2);
        const SmallInt id = SmallInt(uint16_t((bytes[2 * i] << 8) | bytes[2 * i + 1]));
        words.emplace_back(unconverted, id);
    }
    DisposeHandle(h);
    return true;
}

void LogNegativeGroupWord(SmallInt groupID, SmallInt unconverted, SmallInt id) {
    Log("********* LoadIconGroup");
    LogWithNumber("iconGroupID = ", groupID, "");
    LogWithNumber("subIndex^ = ", unconverted, "");
    LogWithNumber("iconID = ", id, "");
    Log("***********************");
}

// Releases what a removed button holds.
void ReleaseButton(CustomIconHndl b, CustomIconHndl stayingFirst) {
    CustomIconRec& icon = **b;
    if (icon.window) {
        const Rect area = IconClearingArea(icon.rect);
        CARBONSUPPORT_INVALIDATEWINDOWRECT(icon.window, area);
        if (icon.coveredItem > 0) {
            if (DialogPtr d = GetDialogFromWindow(icon.window)) ShowDialogItem(d, icon.coveredItem);
        }
    }
    if (icon.commandNumber != kPermanentMainWindowIcon) {
        if (icon.iconRef) ReleaseIconRef(icon.iconRef);
        if (MYICONUTILS_OKAYTODISCARDICON(icon.regType, b, stayingFirst) &&
            MYICONUTILS_OKAYTODISCARDICON(icon.regType, b, icon.next))
            UnregisterIconRef(kIconCreator, icon.regType);
    }
    if (icon.menu) {
        // A menu shared with a button that stays is left to it.
        bool shared = false;
        for (CustomIconHndl s = stayingFirst; s; s = (**s).next) shared = shared || (**s).menu == icon.menu;
        for (CustomIconHndl s = icon.next; s; s = (**s).next) shared = shared || (**s).menu == icon.menu;
        if (!shared) {
            DeleteMenu(icon.menuID);
            DisposeMenu(icon.menu);
        }
    }
    DisposeHandle(reinterpret_cast<Handle>(b));
}

}  // namespace

Rect IconLabelBox(const Rect& r) {
    return Rect{SmallInt(r.bottom + 1), SmallInt(r.left - 18), SmallInt(r.bottom + 14), SmallInt(r.right + 18)};
}

Rect IconClearingArea(const Rect& r) {
    return Rect{r.top, SmallInt(r.left - 16), SmallInt(r.bottom + 14), SmallInt(r.right + 16)};
}

void MYICONUTILS_INITIALIZEICONS() {
    MYICONUTILS_G_FIRSTICON = nullptr;
    MYICONUTILS_G_ICONREGINDEX = 1;
    MYICONUTILS_MAINWINDOWHELPICON = nullptr;
    MYICONUTILS_G_RESOURCESFILE = FSSpec{};
    if (CurrentApplicationSpec(&MYICONUTILS_G_THISAPPLICATION) != noErr) {
        // No file of the program on the volume: its own resource file, open
        // at the bottom of the resource chain, stands in for the icon file.
        MYICONUTILS_G_THISAPPLICATION = FSSpec{};
        return;
    }
    Str255 folderPath;
    const FSSpec& app = MYICONUTILS_G_THISAPPLICATION;
    CARBONSUPPORT_RETURNPATHNAME(folderPath, app.parID, app.vRefNum);
    FSSpec spec{};
    const OSErr err = FSMakeFSSpec(0, 0, myiconutils::IconFilePath(folderPath), &spec);
    if (err == noErr || err == fnfErr) MYICONUTILS_G_RESOURCESFILE = spec;
}

void MYICONUTILS_LOADICONGROUP(WindowPtr window, SmallInt groupID) {
    std::vector<std::pair<SmallInt, SmallInt>> words;
    if (!ReadGroup(groupID, words)) {
        LogMissing("LoadIconGroup", groupID);
    } else {
        for (const auto& [unconverted, id] : words) {
            if (id < 0) LogNegativeGroupWord(groupID, unconverted, id);
            MYICONUTILS_LOADICON(window, id);
        }
    }
    DrawWindowButtons(window);
}

void MYICONUTILS_LOADICONGROUPNORECT(WindowPtr window, SmallInt groupID) {
    std::vector<std::pair<SmallInt, SmallInt>> words;
    if (!ReadGroup(groupID, words)) {
        LogMissing("LoadIconGroupNoRect", groupID);
    } else {
        Rect r{10, 10, 58, 58};
        for (const auto& entry : words) {
            MYICONUTILS_LOADICONNORECT(window, entry.second, r);
            OffsetRect(&r, 20, 0);
        }
    }
    DrawWindowButtons(window);
}

void MYICONUTILS_LOADICONGROUPSUBSTITUTE(WindowPtr window, SmallInt groupID, SmallInt firstItem) {
    std::vector<std::pair<SmallInt, SmallInt>> words;
    if (!ReadGroup(groupID, words)) {
        LogMissing("LoadIconGroupSubstitute", groupID);
    } else if (DialogPtr dialog = GetDialogFromWindow(window)) {
        SmallInt item = firstItem;
        for (const auto& entry : words) MYICONUTILS_LOADICONSUBSTITUTE(dialog, entry.second, item++);
    }
    DrawWindowButtons(window);
}

void MYICONUTILS_LOADICON(WindowPtr window, SmallInt iconID) {
    IconRefRec rec;
    if (!ReadIconResource(iconID, rec)) {
        LogMissing("LoadIcon", iconID);
        DrawWindowButtons(window);
        return;
    }
    if (rec.iconFamilyID < 0) {
        LogWithNumber("Possible CFSwap error on iconID = ", iconID, "");
        return;
    }
    ButtonSpec spec;
    spec.window = window;
    spec.rect = rec.rect;
    OffsetRect(&spec.rect, 10, -32);
    spec.iconFamilyID = rec.iconFamilyID;
    spec.commandNumber = rec.commandNumber;
    spec.label = rec.label;
    spec.logName = "LoadIcon";
    AddButton(spec);
}

void MYICONUTILS_LOADICONNORECT(WindowPtr window, SmallInt iconID, const Rect& r) {
    IconRefRec rec;
    if (!ReadIconResource(iconID, rec)) {
        LogMissing("LoadIconNoRect", iconID);
        DrawWindowButtons(window);
        return;
    }
    ButtonSpec spec;
    spec.window = window;
    spec.rect = r;
    spec.iconFamilyID = rec.iconFamilyID;
    spec.commandNumber = rec.commandNumber;
    spec.label = rec.label;
    spec.logName = "LoadIconNoRect";
    AddButton(spec);
}

void MYICONUTILS_LOADICONSUBSTITUTE(DialogPtr dialog, SmallInt iconID, SmallInt item) {
    WindowPtr window = dialog ? GetDialogWindow(dialog) : nullptr;
    IconRefRec rec;
    if (!ReadIconResource(iconID, rec)) {
        LogMissing("LoadIconSubstitute", iconID);
        DrawWindowButtons(window);
        return;
    }
    ButtonSpec spec;
    spec.window = window;
    DialogItemType kind = 0;
    Handle h = nullptr;
    GetDialogItem(dialog, item, &kind, &h, &spec.rect);
    HideDialogItem(dialog, item);
    spec.coveredItem = item;
    spec.iconFamilyID = rec.iconFamilyID;
    spec.commandNumber = rec.commandNumber;
    spec.label = rec.label;
    spec.logName = "LoadIconSubstitute";
    spec.logRegType = true;
    AddButton(spec);
}

void MYICONUTILS_LOADICONNORESOURCE(WindowPtr window, SmallInt iconFamilyID, const Rect& r, const Str255& label,
                                    SmallInt commandNumber) {
    ButtonSpec spec;
    spec.window = window;
    spec.rect = r;
    spec.iconFamilyID = iconFamilyID;
    spec.commandNumber = commandNumber;
    spec.label = label;
    spec.logName = "LoadIconNoResource";
    AddButton(spec);
}

void MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(DialogPtr dialog, SmallInt iconFamilyID, SmallInt item,
                                              const Str255& label, SmallInt commandNumber) {
    ButtonSpec spec;
    spec.window = dialog ? GetDialogWindow(dialog) : nullptr;
    DialogItemType kind = 0;
    Handle h = nullptr;
    GetDialogItem(dialog, item, &kind, &h, &spec.rect);
    HideDialogItem(dialog, item);
    spec.coveredItem = item;
    spec.iconFamilyID = iconFamilyID;
    spec.commandNumber = commandNumber;
    spec.label = label;
    spec.logName = "LoadIconSubstituteNoResource";
    AddButton(spec);
}

void MYICONUTILS_CHECKICONRECT(CustomIconHndl button) {
    if (!button) return;
    Rect& r = (**button).rect;
    const Rect screen = CARBONSUPPORT_GETDRAGRECT();
    if (r.right <= screen.right) return;
    const SmallInt w = SmallInt(r.right - r.left);
    const SmallInt command = (**button).commandNumber;
    if (command == 1 || command == 2)
        r.right = SmallInt(screen.right - 10);
    else
        r.right = SmallInt(screen.right - 10 - 2 * (w + 10));
    r.left = SmallInt(r.right - w);
}

void MYICONUTILS_UPDATEONEICON(CustomIconHndl button) {
    if (!button || !(**button).window) return;
    // Drawn on the window's own background, which the button leaves as it is.
    PortSaver port((**button).window);
    DrawNormal(button);
}

void MYICONUTILS_UPDATEWINDOWICONS(WindowPtr window) {
    for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next)
        if ((**b).window == window) MYICONUTILS_UPDATEONEICON(b);
}

namespace {
void SetEnabled(SmallInt commandNumber, bool enabled) {
    for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next) {
        if ((**b).commandNumber != commandNumber) continue;
        (**b).enabled = enabled;
        WindowPtr window = (**b).window;
        // A hidden window's buttons are drawn as they stand when it is shown.
        if (!window || !IsWindowVisible(window)) continue;
        // The button's area is erased to the window's own background, the
        // one the rest of the window shows, and drawn again.
        PortSaver port(window);
        const Rect area = IconClearingArea((**b).rect);
        EraseRect(&area);
        InvalWindowRect(window, &area);
        MYICONUTILS_UPDATEONEICON(b);
    }
}
}  // namespace

void MYICONUTILS_ENABLEICON(SmallInt commandNumber) { SetEnabled(commandNumber, true); }

void MYICONUTILS_DISABLEICON(SmallInt commandNumber) { SetEnabled(commandNumber, false); }

void MYICONUTILS_LOCKICON(SmallInt commandNumber) {
    for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next)
        if ((**b).commandNumber == commandNumber) (**b).ownerWindow = nullptr;
}

void MYICONUTILS_UNLOCKICON(SmallInt commandNumber) {
    for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next)
        if ((**b).commandNumber == commandNumber) (**b).ownerWindow = (**b).window;
}

Rect MYICONUTILS_GETICONLOCATION(SmallInt commandNumber) {
    Rect r{};
    for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next)
        if ((**b).commandNumber == commandNumber) r = (**b).rect;
    return r;
}

void MYICONUTILS_RELOCATEICON(SmallInt commandNumber, const Rect& r) {
    for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next) {
        if ((**b).commandNumber != commandNumber) continue;
        WindowPtr window = (**b).window;
        if (window) {
            PortSaver port(window);
            CARBONSUPPORT_CARBONSETERASEBACKGROUND(window);
            Rect old = IconClearingArea((**b).rect);
            EraseRect(&old);
        }
        (**b).rect = r;
        if (window) {
            InvalWindowRect(window, &r);
            MYICONUTILS_UPDATEONEICON(b);
        }
    }
}

void MYICONUTILS_ATTACHMENUTOICON(WindowPtr window, SmallInt commandNumber, SmallInt menuID) {
    for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next) {
        if ((**b).window != window || (**b).commandNumber != commandNumber) continue;
        (**b).menuID = menuID;
        MenuRef menu = GetMenu(menuID);
        (**b).menu = menu;
        if (menu) InsertMenu(menu, hierMenu);
    }
}

void MYICONUTILS_KILL1ICON(WindowPtr window, SmallInt /*commandNumber*/) {
    CARBONSUPPORT_CARBONSETERASEBACKGROUND(window);
}

bool MYICONUTILS_OKAYTODISCARDICON(LongWord regType, CustomIconHndl button, CustomIconHndl first) {
    for (CustomIconHndl b = first; b; b = (**b).next)
        if (b != button && (**b).regType == regType) return false;
    return true;
}

void MYICONUTILS_KILLICONS(WindowPtr window) {
    const bool isMainWindow = window && window == MainWindow();
    CustomIconHndl newFirst = nullptr;
    CustomIconHndl newLast = nullptr;
    CustomIconHndl b = MYICONUTILS_G_FIRSTICON;
    // The old chain is taken apart as it is walked; MYICONUTILS_G_FIRSTICON
    // always names what is still to be walked, so drawing in between sees no
    // disposed button.
    while (b) {
        CustomIconHndl next = (**b).next;
        MYICONUTILS_G_FIRSTICON = next;
        const bool stays = (**b).ownerWindow != window ||
                           (isMainWindow && (**b).commandNumber == kPermanentMainWindowIcon);
        if (stays) {
            // A staying button moves into a new block of its own.
            CustomIconHndl keep = b;
            Handle copy = reinterpret_cast<Handle>(b);
            if (HandToHand(&copy) == noErr && copy) {
                keep = TypedHandle<CustomIconRec>(copy);
                DisposeHandle(reinterpret_cast<Handle>(b));
            }
            (**keep).next = nullptr;
            if (newLast)
                (**newLast).next = keep;
            else
                newFirst = keep;
            newLast = keep;
        } else {
            ReleaseButton(b, newFirst);
        }
        b = next;
    }
    MYICONUTILS_G_FIRSTICON = newFirst;
}

bool MYICONUTILS_CHECKICONCLICK(SmallInt& commandNumber, Point& where, WindowPtr window) {
    commandNumber = 0;
    if (!window) return false;
    PortSaver port(window);
    GlobalToLocal(&where);
    for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next) {
        if ((**b).window != window) continue;
        UseThemeFont(kThemeSmallSystemFont, smSystemScript);
        if (!(**b).enabled || !IsOverButton(b, where)) continue;
        DrawPressed(b);
        if (MenuRef menu = (**b).menu) {
            const Rect box = IconLabelBox((**b).rect);
            Point at{SmallInt(box.bottom + 8), box.left};
            LocalToGlobal(&at);
            const long choice = PopUpMenuSelect(menu, at.v, at.h, 0);
            PlotPicture(b, kTransformNone);
            DrawLabel(b, kThemeStateInactive);
            const SmallInt item = SmallInt(choice & 0xFFFF);
            where.v = item;
            if (item == 0) return false;
            commandNumber = (**b).commandNumber;
            return true;
        }
        // Follow the mouse while the button is held; WaitMouseUp takes the
        // click's mouse-up when it is let go.
        bool pressed = true;
        while (WaitMouseUp()) {
            Point mouse;
            GetMouse(&mouse);
            const bool over = IsOverButton(b, mouse);
            if (over && !pressed)
                DrawPressed(b);
            else if (!over && pressed)
                DrawNormal(b);
            pressed = over;
        }
        if (!pressed) return false;
        DrawNormal(b);
        commandNumber = (**b).commandNumber;
        return true;
    }
    return false;
}

bool MYICONUTILS_HANDLEICONTRACK(Point, SmallInt) { return true; }

namespace myiconutils {

LongWord RegistrationType(SmallInt n) {
    std::string digits = std::to_string(n < 0 ? -LongInt(n) : LongInt(n));
    while (digits.size() < 4) digits.insert(digits.begin(), '0');
    return (LongWord(uint8_t(digits[0])) << 24) | (LongWord(uint8_t(digits[1])) << 16) |
           (LongWord(uint8_t(digits[2])) << 8) | LongWord(uint8_t(digits[3]));
}

int IconCount() {
    int n = 0;
    for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next) ++n;
    return n;
}

int WindowIconCount(WindowPtr window) {
    int n = 0;
    for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next)
        if ((**b).window == window) ++n;
    return n;
}

CustomIconHndl FindIcon(SmallInt commandNumber) {
    for (CustomIconHndl b = MYICONUTILS_G_FIRSTICON; b; b = (**b).next)
        if ((**b).commandNumber == commandNumber) return b;
    return nullptr;
}

Str255 IconFilePath(const Str255& executableFolderPath) {
    std::string path(executableFolderPath.bytes());
    if (!path.empty()) path.pop_back();
    const std::size_t colon = path.rfind(':');
    path.erase(colon == std::string::npos ? 0 : colon + 1);
    Str255 result = Str255::fromBytes(path);
    result += "Resources:";
    result += kIconFileName;
    return result;
}

}  // namespace myiconutils

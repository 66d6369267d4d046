#include "ui/HMHelpManager.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <system_error>

#include "app/GlobalVariables.h"
#include "app/ICSupport.h"
#include "app/InitUtils.h"
#include "app/MainMenus.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

constexpr ResType kVersionType = FourCC("HlpV");
constexpr ResID kVersionID = 128;
constexpr ResType kPageListType = FourCC("HpIx");
constexpr ResType kTitleType = FourCC("Shrt");
constexpr ResType kTextType = FourCC("Long");
constexpr ResType kLinkType = FourCC("Link");
constexpr ResType kFlagsType = FourCC("Flag");
constexpr std::size_t kPageEntrySize = 6;
constexpr std::size_t kMovieNameLength = 63;

// The help file's own resource fork, open for reading while this lives; the
// resource file that was current before is current again afterwards.
class HelpFork {
public:
    explicit HelpFork(const FSSpec& file) : previous_(CurResFile()) {
        const std::vector<SmallInt> before = platform::OpenResFileRefNums();
        ref_ = HOpenResFile(file.vRefNum, file.parID, Str255(file.name), fsRdPerm);
        ownOpen_ = ref_ > 0 && std::find(before.begin(), before.end(), ref_) == before.end();
        if (ref_ > 0) UseResFile(ref_);
    }
    ~HelpFork() {
        if (ownOpen_) CloseResFile(ref_);
        if (previous_ > 0 && previous_ != ref_) UseResFile(previous_);
    }
    HelpFork(const HelpFork&) = delete;
    HelpFork& operator=(const HelpFork&) = delete;
    bool ok() const { return ref_ > 0; }

private:
    SmallInt previous_;
    SmallInt ref_ = -1;
    bool ownOpen_ = false;
};

// The bytes of a resource of the current file only ("" when it is missing).
std::string ResourceBytes(ResType type, ResID id) {
    Handle h = Get1Resource(type, id);
    if (!h) return std::string();
    HLock(h);
    std::string bytes(*h, std::size_t(std::max<Size>(GetHandleSize(h), 0)));
    HUnlock(h);
    ReleaseResource(h);
    return bytes;
}

LongInt BigEndianLong(const std::string& b, std::size_t at) {
    return LongInt(LongWord(uint8_t(b[at])) << 24 | LongWord(uint8_t(b[at + 1])) << 16 |
                   LongWord(uint8_t(b[at + 2])) << 8 | LongWord(uint8_t(b[at + 3])));
}

SmallInt BigEndianShort(const std::string& b, std::size_t at) {
    return SmallInt(uint16_t(uint16_t(uint8_t(b[at])) << 8 | uint8_t(b[at + 1])));
}

// A length-prefixed string resource; a length beyond the resource is cut to it.
Str255 StringResource(ResType type, ResID id) {
    const std::string b = ResourceBytes(type, id);
    if (b.empty()) return Str255();
    const std::size_t length = std::min<std::size_t>(uint8_t(b[0]), b.size() - 1);
    return Str255::fromBytes(b.substr(1, length));
}

}  // namespace

LongInt HMHELPMANAGER_HMCHECKHELPFILEVERSION(const FSSpec& helpFile) {
    HelpFork fork(helpFile);
    if (!fork.ok()) return 1;
    const std::string b = ResourceBytes(kVersionType, kVersionID);
    return b.size() >= 4 ? BigEndianLong(b, 0) : 1;
}

namespace hmhelp {

HelpSet LoadHelpSet(const FSSpec& helpFile, SmallInt setId) {
    HelpSet set;
    const bool version2 = HMHELPMANAGER_HMCHECKHELPFILEVERSION(helpFile) != 1;
    SmallInt pageList = -1;
    bool matched = false;
    SmallInt ref = 0;
    if (HOpenDF(helpFile.vRefNum, helpFile.parID, Str255(helpFile.name), fsRdPerm, &ref) != noErr) return set;
    for (;;) {
        if (version2) {
            HMHelpSetRec rec{};
            LongInt count = sizeof rec;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("HMHelpSetRec")) != noErr || count != LongInt(sizeof rec))
                break;
            if (rec.setId != setId) continue;
            matched = true;
            pageList = rec.pageListId;
            set.movie = Str63::fromBytes(rec.movie.bytes().substr(0, kMovieNameLength));
        } else {
            HMV1HelpSetRec rec{};
            LongInt count = sizeof rec;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("HMV1HelpSetRec")) != noErr ||
                count != LongInt(sizeof rec))
                break;
            if (rec.setId != setId) continue;
            matched = true;
            pageList = rec.pageListId;
            set.movie = Str63();
        }
    }
    FSClose(ref);
    if (!matched) return set;

    HelpFork fork(helpFile);
    if (!fork.ok()) return set;
    const std::string entries = ResourceBytes(kPageListType, pageList);
    if (entries.empty()) return set;
    set.found = true;
    for (std::size_t at = 0; at + kPageEntrySize <= entries.size(); at += kPageEntrySize) {
        Page page;
        page.id = BigEndianShort(entries, at);
        page.title = StringResource(kTitleType, page.id);
        page.text = ResourceBytes(kTextType, page.id);
        page.link = StringResource(kLinkType, page.id);
        const std::string flags = ResourceBytes(kFlagsType, page.id);
        page.flags = flags.size() >= 4 ? BigEndianLong(flags, 0) : 0;
        set.pages.push_back(std::move(page));
    }
    return set;
}

Str255 LinkAddress(const Str255& link) {
    const std::string b(link.bytes());
    if ((b.size() > 1 && b[1] == ';') || (b.size() > 2 && b[2] == ';')) return Str255::fromBytes(b.substr(b.find(';') + 1));
    return link;
}

SmallInt LinkCaptionIndex(const Str255& link) {
    const std::string b(link.bytes());
    SmallInt n = 0;
    for (char c : b.substr(0, b.find(';')))
        if (c >= '0' && c <= '9' && n < 1000) n = SmallInt(n * 10 + (c - '0'));
    return n;
}

LongInt OpenLink(const Str255& link) {
    // The address goes whole to the opener, which takes web and mail addresses only.
    return LaunchURLString(LinkAddress(link));
}

bool HelpFileInFolder(const Str255& name, SmallInt volume, LongInt folder, FSSpec& file) {
    if (folder == 0 || !platform::IsGoodFileName(name)) return false;
    FSSpec spec{};
    if (FSMakeFSSpec(volume, folder, name, &spec) != noErr || spec.parID != folder) return false;
    std::error_code ec;
    const std::filesystem::path path = platform::PathOfSpec(spec);
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (ec) return false;
    const std::filesystem::path root = std::filesystem::canonical(path.parent_path(), ec);
    // The file itself (links followed) must be a regular file directly in its folder.
    if (ec || real.parent_path() != root || !std::filesystem::is_regular_file(real, ec) || ec) return false;
    file = spec;
    return true;
}

}  // namespace hmhelp

// ---- The viewer -------------------------------------------------------------

namespace {

LongInt gMovieFolder = 0;
LongInt gManualFolder = 0;
SmallInt gHelpVolume = 0;
// The viewer whose scroll bar is being tracked (the live scroll reaches it here).
HMRuntimeDataHndl HMHELPMANAGER_G_HMLOCALGLOBALDATA = nullptr;

constexpr SmallInt kButtonBar = 26;
constexpr SmallInt kTriangle = 15;
constexpr SmallInt kMinWidth = 192;
constexpr SmallInt kMinHeight = 300;
constexpr SmallInt kManualNames = 142;
constexpr SmallInt kDocumentationNames = 151;
constexpr SmallInt kLinkCaptions = 5591;
constexpr const char* kMakerWebAddress = "https://www.zeruvu.example/";
constexpr RGBColor kDefaultColours[5] = {
    {0xDFDE, 0xFFFE, 0xEFEE}, {0xFFFE, 0xFFFE, 0xFFFE}, {0, 0, 0}, {0xFFFE, 0, 0}, {0, 0, 0xFFFE}};
constexpr RGBColor kBlack = {0, 0, 0};

Rect PortRect(WindowPtr w) {
    Rect r{};
    GetWindowPortBounds(w, &r);
    return r;
}

// The text area A.
Rect TextArea(WindowPtr w) {
    const Rect p = PortRect(w);
    return Rect{kButtonBar, 5, p.bottom, SmallInt(p.right - 17)};
}

SmallInt TextHeight(std::string_view bytes, SmallInt width, ThemeFontID font = kThemeSmallSystemFont) {
    if (bytes.empty()) return 0;
    Point size{0, width};
    SmallInt baseline = 0;
    platform::ThemeTextDimensionsBytes(bytes, font, true, &size, &baseline);
    return size.v;
}

void PlaceScrollBar(HMRuntimeDataRec& v) {
    const Rect p = PortRect(v.dialog);
    MoveControl(v.scrollBar, SmallInt(p.right - 11), 25);
    SizeControl(v.scrollBar, 12, SmallInt(p.bottom - 35));
}

// A viewer that would cover part of its parent window (whose controls it
// would hide) goes where it covers none of it: left of the parent, else under
// it, as tall as the room there allows (at least kLowestClearHeight); where
// neither has room it stays where it is.
void KeepClearOfParent(HMRuntimeDataRec& v, WindowPtr parent, const Rect& desktop) {
    constexpr SmallInt kGap = 4, kLowestClearHeight = 120;
    Rect parentFrame{}, frame{}, content{};
    GetWindowBounds(parent, kWindowStructureRgn, &parentFrame);
    GetWindowBounds(v.dialog, kWindowStructureRgn, &frame);
    GetWindowBounds(v.dialog, kWindowContentRgn, &content);
    Rect common{};
    if (!SectRect(&frame, &parentFrame, &common)) return;
    // The frame's edges around the content.
    const SmallInt above = SmallInt(content.top - frame.top), leftEdge = SmallInt(content.left - frame.left);
    const SmallInt width = SmallInt(frame.right - frame.left), height = SmallInt(frame.bottom - frame.top);
    const SmallInt left = SmallInt(parentFrame.left - kGap - width);
    if (left >= desktop.left + kGap) {
        MoveWindow(v.dialog, SmallInt(left + leftEdge), content.top, false);
        return;
    }
    const SmallInt top = SmallInt(parentFrame.bottom + kGap);
    const SmallInt room = SmallInt(std::min<int>(desktop.bottom - kGap - top, height));
    if (room < kLowestClearHeight) return;
    const SmallInt h = std::max<SmallInt>(SmallInt(desktop.left + kGap),
                                          SmallInt(std::min<int>(parentFrame.right, desktop.right - kGap) - width));
    MoveWindow(v.dialog, SmallInt(h + leftEdge), SmallInt(top + above), false);
    if (room < height) {
        SizeWindow(v.dialog, SmallInt(content.right - content.left), SmallInt(room - (height - (content.bottom - content.top))),
                   true);
        PlaceScrollBar(v);
    }
}

void SetScrollMaximum(HMRuntimeDataRec& v) {
    const Rect area = TextArea(v.dialog);
    const std::vector<hmhelp::PageBox> boxes = hmhelp::LayoutPages(v, false);
    LongInt bottom = area.top;
    for (const hmhelp::PageBox& b : boxes) bottom += b.rect.bottom - b.rect.top;
    const LongInt visible = PortRect(v.dialog).bottom - kButtonBar;
    if (bottom > visible) {
        const SmallInt maximum = SmallInt(std::min<LongInt>(bottom - visible, 32767));
        SetControlMaximum(v.scrollBar, maximum);
        if (GetControlValue(v.scrollBar) > maximum) {
            SetControlValue(v.scrollBar, maximum);
            InvalWindowRect(v.dialog, &area);
        }
    } else {
        SetControlMaximum(v.scrollBar, 0);
        SetControlValue(v.scrollBar, 0);
    }
}

Str255 LinkCaption(const Str255& link) {
    const SmallInt n = hmhelp::LinkCaptionIndex(link);
    Str255 caption;
    if (n > 0) GetIndString(caption, kLinkCaptions, n);
    return caption.empty() ? Str255("(Click here for more info)") : caption;
}

void DrawPages(HMRuntimeDataRec& v) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(v.dialog);
    RgnHandle clip = NewRgn();
    GetClip(clip);
    const Rect p = PortRect(v.dialog);
    const Rect below{kButtonBar, 0, p.bottom, p.right};
    ClipRect(&below);
    const Rect area = TextArea(v.dialog);
    EraseRect(&area);
    if (v.set.pages.empty()) {
        DrawThemeTextBox(Str255("Help on this topic not found."), kThemeSmallSystemFont, kThemeStateActive, true,
                         &area, teFlushLeft, nullptr);
    } else {
        const std::vector<hmhelp::PageBox> boxes = hmhelp::LayoutPages(v, false);
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            const hmhelp::Page& page = v.set.pages[k];
            const hmhelp::PageBox& b = boxes[k];
            const bool unfolded = (page.flags & 1) != 0;
            RGBForeColor(&v.colours[k % 2]);
            PaintRect(&b.rect);
            if (!page.text.empty()) {
                const Rect tri{b.rect.top, b.rect.left, SmallInt(b.rect.top + kTriangle),
                               SmallInt(b.rect.left + kTriangle)};
                ThemeButtonDrawInfo info;
                info.value = unfolded ? kThemeDisclosureDown : kThemeDisclosureRight;
                info.adornment = kThemeAdornmentDrawIndicatorOnly;
                RGBForeColor(&kBlack);
                DrawThemeButton(&tri, kThemeDisclosureButton, &info, nullptr, nullptr, nullptr, 0);
            }
            Rect text{b.rect.top, SmallInt(b.rect.left + kTriangle), b.rect.bottom, b.rect.right};
            RGBForeColor(&v.colours[2]);
            platform::DrawThemeTextBoxBytes(page.title.bytes(), kThemeSmallSystemFont, kThemeStateActive, true, &text,
                                            teFlushLeft);
            if (unfolded) {
                text.top = SmallInt(b.rect.top + b.titleHeight);
                RGBForeColor(&v.colours[3]);
                platform::DrawThemeTextBoxBytes(page.text, kThemeSmallSystemFont, kThemeStateActive, true, &text,
                                                teFlushLeft);
                if (b.linkOffset != 0) {
                    text.top = SmallInt(b.rect.top + b.linkOffset);
                    RGBForeColor(&v.colours[4]);
                    platform::DrawThemeTextBoxBytes(LinkCaption(page.link).bytes(), kThemeLabelFont,
                                                    kThemeStateActive, true, &text, teFlushLeft);
                }
            }
            RGBForeColor(&kBlack);
        }
    }
    SetClip(clip);
    DisposeRgn(clip);
    SetPort(saved);
}

void DrawViewer(HMRuntimeDataRec& v) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(v.dialog);
    BeginUpdate(v.dialog);
    DrawControls(v.dialog);
    DrawPages(v);
    EndUpdate(v.dialog);
    SetPort(saved);
}

void LiveScroll(ControlHandle control, ControlPartCode part) {
    if (HMHELPMANAGER_G_HMLOCALGLOBALDATA == nullptr) return;
    HMRuntimeDataRec& v = **HMHELPMANAGER_G_HMLOCALGLOBALDATA;
    SmallInt delta = 0;
    switch (part) {
    case kControlUpButtonPart: delta = -1; break;
    case kControlDownButtonPart: delta = 1; break;
    case kControlPageUpPart: delta = -20; break;
    case kControlPageDownPart: delta = 20; break;
    default: return;
    }
    const SmallInt value = GetControlValue(control);
    const SmallInt next = SmallInt(std::clamp<LongInt>(value + delta, GetControlMinimum(control),
                                                       GetControlMaximum(control)));
    if (next == value) return;
    SetControlValue(control, next);
    const Rect area = TextArea(v.dialog);
    InvalWindowRect(v.dialog, &area);
    DrawPages(v);
}

// A click in the triangle square of a page folds or unfolds it.
bool CheckTriangles(HMRuntimeDataRec& v, Point local) {
    if (local.h >= 16) return false;
    const std::vector<hmhelp::PageBox> boxes = hmhelp::LayoutPages(v, false);
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        const Rect tri{boxes[k].rect.top, boxes[k].rect.left, SmallInt(boxes[k].rect.top + kTriangle),
                       SmallInt(boxes[k].rect.left + kTriangle)};
        if (!PtInRect(local, &tri)) continue;
        v.set.pages[k].flags ^= 1;
        const Rect p = PortRect(v.dialog);
        const Rect below{std::max(boxes[k].rect.top, kButtonBar), 0, p.bottom, p.right};
        InvalWindowRect(v.dialog, &below);
        SetScrollMaximum(v);
        DrawPages(v);
        return true;
    }
    return false;
}

// A click on a page's link line opens its address (web and mail only).
bool CheckLinks(HMRuntimeDataRec& v, Point local) {
    const std::vector<hmhelp::PageBox> boxes = hmhelp::LayoutPages(v, false);
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        if (boxes[k].linkOffset == 0) continue;
        Rect link = boxes[k].rect;
        link.top = SmallInt(link.top + boxes[k].linkOffset);
        if (!PtInRect(local, &link)) continue;
        hmhelp::OpenLink(v.set.pages[k].link);
        return true;
    }
    return false;
}

void OpenHelpFile(FSSpec file, bool isMovie) {
    if (HMHELPMANAGER_HMCHECKSPEC(file, isMovie)) PopFinderItem(file);
}

void LoadSet(HMRuntimeDataRec& v, SmallInt setId) {
    v.set = hmhelp::LoadHelpSet(v.helpFile, setId);
    if (!v.set.found) v.set.pages.clear();
    v.movieFile = FSSpec{gHelpVolume, gMovieFolder, Str63()};
    v.manualFile = FSSpec{gHelpVolume, gManualFolder, Str63()};
    if (v.set.found) {
        v.movieFile.name = v.set.movie;
        Str255 manual;
        GetIndString(manual, kManualNames, 1);
        v.manualFile.name = Str63::fromBytes(manual.bytes().substr(0, 63));
    }
    if (v.videoButton) HiliteControl(v.videoButton, v.movieFile.name.empty() ? 255 : 0);
    if (v.manualButton) HiliteControl(v.manualButton, v.manualFile.name.empty() ? 255 : 0);
    SetControlValue(v.scrollBar, 0);
    SetScrollMaximum(v);
}

void SetPage(HMRuntimeDataHndl& viewer, SmallInt setId, bool show) {
    if (viewer == nullptr) return;
    HMRuntimeDataRec& v = **viewer;
    LoadSet(v, setId);
    if (show) ShowWindow(v.dialog);
    const Rect p = PortRect(v.dialog);
    InvalWindowRect(v.dialog, &p);
    DrawViewer(v);
}

}  // namespace

void HMHELPMANAGER_HMINITHELPMANAGER(LongInt movieFolder, LongInt manualFolder, SmallInt volume) {
    if (movieFolder != -1) gMovieFolder = movieFolder;
    if (manualFolder != -1) gManualFolder = manualFolder;
    gHelpVolume = volume;
}

HMRuntimeDataHndl HMHELPMANAGER_HMINITIALIZE(const FSSpec& helpFile, WindowPtr parent, SmallInt position, bool show,
                                             bool withVideo, bool withManual) {
    auto* rec = new HMRuntimeDataRec;
    HMRuntimeDataHndl viewer = new HMRuntimeDataRec*(rec);
    HMRuntimeDataRec& v = *rec;
    const Rect bounds{51, 587, 467, 779};
    v.dialog = NewCWindow(nullptr, &bounds, Str255(helpFile.name), false, floatZoomGrowProc, kFirstWindowOfClass,
                          true, 0);
    const SmallInt w = SmallInt(bounds.right - bounds.left), h = SmallInt(bounds.bottom - bounds.top);
    const Rect bar{kButtonBar, SmallInt(w - 11), SmallInt(h - 11), w};
    v.scrollBar = NewControl(v.dialog, &bar, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    SmallInt x = 0;
    auto button = [&](const char* title, SmallInt width) {
        const Rect r{0, x, 25, SmallInt(x + width)};
        x = SmallInt(x + width);
        return NewControl(v.dialog, &r, Str255(title), true, 0, 0, 0, kControlBevelButtonNormalBevelProc, 0);
    };
    v.printButton = button("Print ", 62);
    if (withVideo) v.videoButton = button("Video ", 62);
    if (withManual) v.manualButton = button("Manual ", 70);
    v.helpFile = helpFile;
    for (int k = 0; k < 5; ++k) v.colours[k] = kDefaultColours[k];
    {
        HelpFork fork(helpFile);
        const std::string c = fork.ok() ? ResourceBytes(FourCC("Clrs"), 128) : std::string();
        if (c.size() >= 30)
            for (int k = 0; k < 5; ++k)
                v.colours[k] = RGBColor{uint16_t(BigEndianShort(c, std::size_t(6 * k))),
                                        uint16_t(BigEndianShort(c, std::size_t(6 * k + 2))),
                                        uint16_t(BigEndianShort(c, std::size_t(6 * k + 4)))};
    }
    if (parent != nullptr) {
        const Rect pr = PortRect(parent);
        Point at{pr.top, SmallInt(pr.right + 20)};
        switch (position) {
        case 0: at.h = SmallInt(pr.left - 20 - w); break;
        case 2: case 4: at.h = SmallInt(pr.left + 20); break;
        case 3: case 5: at.h = SmallInt(pr.right - 20 - w); break;
        default: break;
        }
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(parent);
        LocalToGlobal(&at);
        SetPort(saved);
        // Beside a wide parent the place is off the screen: the viewer is
        // kept whole on the screen, along its nearest edge.
        Rect desktop{};
        GetRegionBounds(GetGrayRgn(), &desktop);
        const SmallInt width = SmallInt(position == 4 || position == 5 ? 2 * w : w);
        constexpr SmallInt kEdgeGap = 4;
        at.h = std::max<SmallInt>(SmallInt(desktop.left + kEdgeGap),
                                  std::min<SmallInt>(at.h, SmallInt(desktop.right - kEdgeGap - width)));
        MoveWindow(v.dialog, at.h, at.v, false);
        if (position == 4 || position == 5) {
            SizeWindow(v.dialog, SmallInt(2 * w), SmallInt(h - kButtonBar), true);
            PlaceScrollBar(v);
        } else {
            KeepClearOfParent(v, parent, desktop);
        }
    }
    if (show) ShowWindow(v.dialog);
    SetScrollMaximum(v);
    utilities::SetHelpViewerService(HMHELPMANAGER_HMPROCESSEVENT);
    return viewer;
}

void HMHELPMANAGER_HMSETHELPPAGE(HMRuntimeDataHndl& viewer, SmallInt setId) { SetPage(viewer, setId, true); }

void HMHELPMANAGER_HMSETHELPPAGENOAUTOSHOW(HMRuntimeDataHndl& viewer, SmallInt setId) {
    SetPage(viewer, setId, false);
}

bool HMHELPMANAGER_HMPROCESSEVENT(EventRecord& event, HMRuntimeDataHndl& viewer) {
    if (viewer == nullptr) return false;
    HMRuntimeDataRec& v = **viewer;
    if (event.what == updateEvt) {
        if (EventWindow(event) != v.dialog) return false;
        DrawViewer(v);
        return true;
    }
    if (event.what != mouseDown) return false;
    WindowPtr window = nullptr;
    const WindowPartCode part = FindWindow(event.where, &window);
    if (window != v.dialog) return false;
    switch (part) {
    case inGoAway:
        if (TrackGoAway(v.dialog, event.where)) HMHELPMANAGER_HMSHUTDOWN(viewer);
        return true;
    case inDrag: {
        const Rect drag = CARBONSUPPORT_GETDRAGRECT();
        DragWindow(v.dialog, event.where, &drag);
        return true;
    }
    case inGrow: {
        const Rect drag = CARBONSUPPORT_GETDRAGRECT();
        const Rect limits{kMinHeight, kMinWidth, drag.bottom, drag.right};
        const long size = GrowWindow(v.dialog, event.where, &limits);
        if (size != 0) {
            SizeWindow(v.dialog, SmallInt(size & 0xFFFF), SmallInt(size >> 16), true);
            PlaceScrollBar(v);
            SetScrollMaximum(v);
            const Rect p = PortRect(v.dialog);
            InvalWindowRect(v.dialog, &p);
        }
        return true;
    }
    case inZoomIn:
    case inZoomOut:
        if (TrackBox(v.dialog, event.where, part)) {
            ZoomWindow(v.dialog, part, true);
            PlaceScrollBar(v);
            SetScrollMaximum(v);
            const Rect p = PortRect(v.dialog);
            InvalWindowRect(v.dialog, &p);
        }
        return true;
    case inContent: break;
    default: return true;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(v.dialog);
    Point local = event.where;
    GlobalToLocal(&local);
    SetPort(saved);
    ControlHandle control = nullptr;
    const ControlPartCode hit = FindControl(local, v.dialog, &control);
    if (control == nullptr || hit == kControlNoPart) {
        if (!CheckTriangles(v, local)) CheckLinks(v, local);
        return true;
    }
    if (control == v.scrollBar) {
        HMHELPMANAGER_G_HMLOCALGLOBALDATA = viewer;
        if (hit == kControlIndicatorPart) {
            if (TrackControl(control, local, nullptr) != kControlNoPart) {
                const Rect p = PortRect(v.dialog);
                const Rect below{kButtonBar, 0, p.bottom, SmallInt(p.right - 16)};
                InvalWindowRect(v.dialog, &below);
                DrawPages(v);
            }
        } else {
            TrackControl(control, local, NewControlActionUPP(LiveScroll));
        }
        HMHELPMANAGER_G_HMLOCALGLOBALDATA = nullptr;
        return true;
    }
    if (TrackControl(control, local, nullptr) == kControlNoPart) return true;
    if (control == v.printButton)
        HMHELPMANAGER_HMPRINTHELP(viewer);
    else if (control == v.videoButton)
        OpenHelpFile(v.movieFile, true);
    else if (control == v.manualButton)
        OpenHelpFile(v.manualFile, false);
    return true;
}

void HMHELPMANAGER_HMPROCESSMANUALCLICK(HMRuntimeDataHndl& viewer) {
    if (viewer == nullptr) return;
    OpenHelpFile((**viewer).manualFile, false);
}

void HMHELPMANAGER_HMHIDEHELPWINDOW(HMRuntimeDataHndl viewer) {
    if (viewer != nullptr) HideWindow((**viewer).dialog);
}

void HMHELPMANAGER_HMSHUTDOWN(HMRuntimeDataHndl& viewer) {
    if (viewer == nullptr) return;
    if (HMHELPMANAGER_G_HMLOCALGLOBALDATA == viewer) HMHELPMANAGER_G_HMLOCALGLOBALDATA = nullptr;
    HMRuntimeDataRec* rec = *viewer;
    if (rec->dialog) DisposeWindow(rec->dialog);
    delete rec;
    delete viewer;
    viewer = nullptr;
}

// Every page of the shown set, folded or not, prints its title and its text
// on the print job's own port, in the viewer's font; a block that would run
// past the page's foot starts the next page.
void HMHELPMANAGER_HMPRINTHELP(HMRuntimeDataHndl viewer) {
    if (viewer == nullptr) return;
    HMRuntimeDataRec& v = **viewer;
    PMPrintSettings settings = nullptr;
    if (!CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    constexpr SmallInt kMargin = 36;
    auto inset = [](Rect r) {
        return Rect{SmallInt(r.top + kMargin), SmallInt(r.left + kMargin), SmallInt(r.bottom - kMargin),
                    SmallInt(r.right - kMargin)};
    };
    Rect page = inset(CARBONSUPPORT_READYPRINTINGSETPORT(settings));
    const SmallInt width = SmallInt(page.right - page.left - kTriangle);
    LongInt y = page.top;
    // One block: the title, or a paragraph of the text.
    auto print = [&](std::string_view bytes, ThemeFontID font) {
        if (bytes.empty()) return;
        const SmallInt height = TextHeight(bytes, width, font);
        if (y > page.top && y + height > page.bottom) {
            CARBONSUPPORT_PRINTINGCLOSEPAGE();
            page = inset(CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings));
            y = page.top;
        }
        const Rect box{SmallInt(y), SmallInt(page.left + kTriangle), SmallInt(std::min<LongInt>(y + height, 32000)),
                       page.right};
        RGBForeColor(&kBlack);
        platform::DrawThemeTextBoxBytes(bytes, font, kThemeStateActive, true, &box, teFlushLeft);
        y += height;
    };
    for (const hmhelp::Page& p : v.set.pages) {
        print(p.title.bytes(), kThemeEmphasizedSystemFont);
        std::string_view text(p.text);
        while (!text.empty()) {
            const std::size_t end = text.find('\r');
            print(text.substr(0, end), kThemeSmallSystemFont);
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
        y += 6;
    }
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    SetPort(saved);
}

bool HMHELPMANAGER_HMCHECKSPEC(FSSpec& file, bool isMovie) {
    if (!isMovie) {
        Str255 name;
        GetIndString(name, kDocumentationNames, 1);
        file = FSSpec{gHelpVolume, gManualFolder, Str63::fromBytes(name.bytes().substr(0, 63))};
    }
    FSSpec checked{};
    if (hmhelp::HelpFileInFolder(Str255(file.name), file.vRefNum, file.parID, checked)) {
        file = checked;
        return true;
    }
    const std::string web(kMakerWebAddress);
    if (isMovie)
        utilities::StopMessage(Str255(
            "Movie file not installed.  You can download this movie at " + web +
            " by clicking the Payroll Movies link and selecting the movie you wish to view from the list of Payroll "
            "Movies available."));
    else
        utilities::StopMessage(Str255("File \"" + std::string(Str255(file.name).bytes()) +
                                      "\" is missing.  You can download it from our web site at " + web));
    return false;
}

namespace hmhelp {

std::vector<PageBox> LayoutPages(const HMRuntimeDataRec& v, bool unfoldAll) {
    std::vector<PageBox> boxes;
    const Rect area = TextArea(v.dialog);
    const SmallInt width = SmallInt(area.right - area.left - kTriangle);
    LongInt y = area.top - GetControlValue(v.scrollBar);
    for (const Page& page : v.set.pages) {
        PageBox b;
        b.titleHeight = TextHeight(page.title.bytes(), width);
        LongInt height = b.titleHeight;
        if (unfoldAll || (page.flags & 1) != 0) {
            const SmallInt textHeight = TextHeight(page.text, width);
            height += textHeight;
            if (page.link.size() != 0) {
                b.linkOffset = SmallInt(b.titleHeight + textHeight);
                height += TextHeight(page.link.bytes(), width);
            }
        }
        b.rect = Rect{SmallInt(std::clamp<LongInt>(y, -32000, 32000)), area.left,
                      SmallInt(std::clamp<LongInt>(y + height, -32000, 32000)), area.right};
        y += height;
        boxes.push_back(b);
    }
    return boxes;
}

bool DefaultHelpFile(FSSpec& file) {
    FInfo info{};
    return GLOBALVARIABLES_ALTVREFS[0] != 0 &&
           FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[0], Str255(kQuickHelpFileName),
                        &file) == noErr &&
           FSpGetFInfo(&file, &info) == noErr;
}

void ShowViewer(HMRuntimeDataHndl viewer) {
    if (viewer != nullptr) ShowWindow((**viewer).dialog);
}

MainHelpHidden::MainHelpHidden() : unwinding_(std::uncaught_exceptions()) {
    HMHELPMANAGER_HMHIDEHELPWINDOW(UPDATEER_G_HMMAINHELPDATA);
}
MainHelpHidden::~MainHelpHidden() {
    if (std::uncaught_exceptions() == unwinding_) ShowViewer(UPDATEER_G_HMMAINHELPDATA);
}

HMRuntimeDataHndl OpenDialogHelp(WindowPtr dialogWindow) {
    FSSpec file{};
    if (!DefaultHelpFile(file)) return nullptr;
    return HMHELPMANAGER_HMINITIALIZE(file, dialogWindow, 1, false, true, true);
}

void ShowDialogHelp(HMRuntimeDataHndl& viewer, WindowPtr dialogWindow, SmallInt setId) {
    if (viewer == nullptr) viewer = OpenDialogHelp(dialogWindow);
    HMHELPMANAGER_HMSETHELPPAGE(viewer, setId);
}

}  // namespace hmhelp

namespace hmhelp {

namespace {

struct SourcePage {
    SmallInt id = 0;
    std::string title, text, link;
    bool open = false;
};
struct SourceSet {
    SmallInt id = 0;
    std::string name, movie;
    std::vector<SourcePage> pages;
};

bool ParseId(const std::string& word, SmallInt& id) {
    if (word.empty() || word.size() > 5 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    const long n = std::stol(word);
    if (n < 1 || n > 32767) return false;
    id = SmallInt(n);
    return true;
}

std::string Rest(const std::string& line, std::size_t from) {
    const std::size_t at = line.find_first_not_of(' ', from);
    return at == std::string::npos ? std::string() : line.substr(at);
}

}  // namespace

bool BuildHelpFile(const std::string& source, const FSSpec& file, std::string* why) {
    std::vector<SourceSet> sets;
    std::set<SmallInt> setIds, pageIds;
    std::size_t lineNumber = 0, from = 0;
    auto fail = [&](const std::string& message) {
        if (why) *why = "line " + std::to_string(lineNumber) + ": " + message;
        return false;
    };
    while (from <= source.size()) {
        std::size_t end = source.find('\n', from);
        if (end == std::string::npos) end = source.size();
        const std::string line = source.substr(from, end - from);
        from = end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        std::string rest = space == std::string::npos ? std::string() : Rest(line, space);
        if (word == "set") {
            SourceSet set;
            const std::size_t sp = rest.find(' ');
            if (!ParseId(rest.substr(0, sp), set.id)) return fail("a set needs an id of 1 to 32767");
            if (!setIds.insert(set.id).second) return fail("set " + std::to_string(set.id) + " is there twice");
            set.name = sp == std::string::npos ? std::string() : Rest(rest, sp);
            sets.push_back(set);
            continue;
        }
        if (sets.empty()) return fail("\"" + word + "\" before the first set");
        SourceSet& set = sets.back();
        if (word == "movie") {
            set.movie = rest;
        } else if (word == "page") {
            SourcePage page;
            std::size_t sp = rest.find(' ');
            if (!ParseId(rest.substr(0, sp), page.id)) return fail("a page needs an id of 1 to 32767");
            if (!pageIds.insert(page.id).second) return fail("page " + std::to_string(page.id) + " is there twice");
            rest = sp == std::string::npos ? std::string() : Rest(rest, sp);
            if (rest.rfind("open ", 0) == 0) {
                page.open = true;
                rest = Rest(rest, 5);
            }
            if (rest.empty()) return fail("a page needs a title");
            page.title = rest;
            set.pages.push_back(page);
        } else if (word == "|" || line == "|") {
            if (set.pages.empty()) return fail("text before the set's first page");
            std::string& text = set.pages.back().text;
            if (!text.empty()) text += '\r';
            text += line.size() > 2 ? line.substr(2) : std::string();
        } else if (word == "link") {
            if (set.pages.empty()) return fail("a link before the set's first page");
            set.pages.back().link = rest;
        } else {
            return fail("unknown line \"" + word + "\"");
        }
    }
    const Str255 name(file.name);
    HDelete(file.vRefNum, file.parID, name);
    if (HCreate(file.vRefNum, file.parID, name, FourCC("DivA"), FourCC("HLPF")) != noErr)
        return fail("the help file cannot be made");
    SmallInt ref = 0;
    if (HOpenDF(file.vRefNum, file.parID, name, fsRdWrPerm, &ref) != noErr) return fail("the help file cannot be opened");
    for (const SourceSet& s : sets) {
        HMHelpSetRec rec{};
        rec.name = Str255(s.name);
        rec.movie = Str255(s.movie);
        rec.setId = s.id;
        rec.pageListId = s.id;
        LongInt count = sizeof rec;
        if (PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("HMHelpSetRec")) != noErr) {
            FSClose(ref);
            return fail("the help file cannot be written");
        }
    }
    FSClose(ref);
    HCreateResFile(file.vRefNum, file.parID, name);
    const SmallInt previous = CurResFile();
    const SmallInt res = HOpenResFile(file.vRefNum, file.parID, name, fsRdWrPerm);
    if (res <= 0) return fail("the help file's resources cannot be opened");
    UseResFile(res);
    auto add = [](ResType type, SmallInt id, const std::string& bytes) {
        Handle h = NewHandle(Size(bytes.size()));
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        AddResource(h, type, id, Str255());
        WriteResource(h);
        ReleaseResource(h);
    };
    auto be = [](LongWord value, int bytes) {
        std::string out;
        for (int k = bytes - 1; k >= 0; --k) out.push_back(char((value >> (8 * k)) & 0xFF));
        return out;
    };
    auto pstring = [](const std::string& utf8) {
        const std::string b(Str255(utf8).bytes());
        return char(b.size()) + b;
    };
    add(kVersionType, kVersionID, be(2, 4));
    for (const SourceSet& s : sets) {
        std::string list;
        for (const SourcePage& p : s.pages) {
            list += be(uint16_t(p.id), 2) + std::string(4, '\0');
            add(kTitleType, p.id, pstring(p.title));
            if (!p.text.empty()) add(kTextType, p.id, Utf8ToMacRoman(p.text));
            if (!p.link.empty()) add(kLinkType, p.id, pstring(p.link));
            add(kFlagsType, p.id, be(p.open ? 1 : 0, 4));
        }
        add(kPageListType, s.id, list);
    }
    const OSErr err = ResError();
    CloseResFile(res);
    if (previous > 0) UseResFile(previous);
    return err == noErr || fail("the help file's resources cannot be written");
}

}  // namespace hmhelp

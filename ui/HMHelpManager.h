// The quick-help file: help sets in its data fork, the pages of each set in
// its resource fork. This part reads a set and opens what a page links to;
// every name and address in the file is outside data and is checked first.
#pragma once

#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// A help set of a version-2 file (776 bytes, "HMHelpSetRec").
struct HMHelpSetRec {
    PStr<255> name;       // 0: not used by the viewer
    PStr<255> movie;      // 256: the topic's movie file (63 characters used); empty: none
    PStr<255> unused;     // 512
    SmallInt setId;       // 768
    SmallInt pageListId;  // 770: the 'HpIx' resource listing the pages
    uint32_t next;        // 772: placeholder; ignored in the file
};
// A help set of a version-1 file (264 bytes, "HMV1HelpSetRec"): no movie.
struct HMV1HelpSetRec {
    PStr<255> name;       // 0
    SmallInt setId;       // 256
    SmallInt pageListId;  // 258
    uint32_t next;        // 260
};
#pragma pack(pop)
static_assert(sizeof(HMHelpSetRec) == 776, "HMHelpSetRec is 776 bytes");
static_assert(sizeof(HMV1HelpSetRec) == 264, "HMV1HelpSetRec is 264 bytes");

// The file's format version: 'HlpV' 128 of its own resource fork, 1 without it.
LongInt HMHELPMANAGER_HMCHECKHELPFILEVERSION(const FSSpec& helpFile);

namespace hmhelp {

// One page of a set.
struct Page {
    SmallInt id = 0;
    Str255 title;      // 'Shrt'
    std::string text;  // 'Long': MacRoman bytes
    Str255 link;       // 'Link': an optional caption index and ";", then the address
    LongInt flags = 0; // 'Flag': bit 0, shown unfolded
};
// A help set as the viewer shows it.
struct HelpSet {
    bool found = false;  // a record with the set's id and its page list were there
    Str63 movie;         // the topic's movie file name; empty: none
    std::vector<Page> pages;
};
// Reads set setId of the help file (the last record of that id wins).
HelpSet LoadHelpSet(const FSSpec& helpFile, SmallInt setId);

// A page link without its caption index ("12;https://..." gives the address).
Str255 LinkAddress(const Str255& link);
// The caption index of a link: the number its digits form up to the first ";".
SmallInt LinkCaptionIndex(const Str255& link);
// Opens a page link through the platform's opener: http, https and mailto
// addresses only. The opener's status; paramErr for any other address.
LongInt OpenLink(const Str255& link);
// The movie (or manual) file a help set names inside its folder: a single
// file name of that folder that is a regular file. False for anything else.
bool HelpFileInFolder(const Str255& name, SmallInt volume, LongInt folder, FSSpec& file);

}  // namespace hmhelp

// ---- The viewer -------------------------------------------------------------
struct ControlRecord;
using ControlHandle = ControlRecord**;
struct EventRecord;
struct WindowRecord;
using WindowPtr = WindowRecord*;

// One viewer: a floating window showing the pages of one help set.
struct HMRuntimeDataRec {
    WindowPtr dialog = nullptr;
    FSSpec helpFile{};
    FSSpec movieFile{};
    FSSpec manualFile{};
    SmallInt unused = 0;
    hmhelp::HelpSet set;  // the loaded set; no pages when none is loaded
    RGBColor colours[5]{};
    ControlHandle scrollBar = nullptr;
    ControlHandle printButton = nullptr;
    ControlHandle videoButton = nullptr;  // nil when not wanted
    ControlHandle manualButton = nullptr; // nil when not wanted
};
using HMRuntimeDataHndl = HMRuntimeDataRec**;

// The movie and manual folders (-1 leaves one unchanged) and their volume.
void HMHELPMANAGER_HMINITHELPMANAGER(LongInt movieFolder, LongInt manualFolder, SmallInt volume);
// A viewer on the help file placed against parent by position (0 to 5).
HMRuntimeDataHndl HMHELPMANAGER_HMINITIALIZE(const FSSpec& helpFile, WindowPtr parent, SmallInt position, bool show,
                                             bool withVideo, bool withManual);
// Loads set setId, shows the viewer (not the no-show form) and draws it; nothing for nil.
void HMHELPMANAGER_HMSETHELPPAGE(HMRuntimeDataHndl& viewer, SmallInt setId);
void HMHELPMANAGER_HMSETHELPPAGENOAUTOSHOW(HMRuntimeDataHndl& viewer, SmallInt setId);
// True when the event concerned the viewer and is used up; the close box
// shuts the viewer down (viewer becomes nil).
bool HMHELPMANAGER_HMPROCESSEVENT(EventRecord& event, HMRuntimeDataHndl& viewer);
// Opens the program's manual, as the "Manual " button does.
void HMHELPMANAGER_HMPROCESSMANUALCLICK(HMRuntimeDataHndl& viewer);
// Hides the viewer's window (it stays loaded); nothing for nil.
void HMHELPMANAGER_HMHIDEHELPWINDOW(HMRuntimeDataHndl viewer);
// Closes the window, frees everything, viewer becomes nil; nothing for nil.
void HMHELPMANAGER_HMSHUTDOWN(HMRuntimeDataHndl& viewer);
// Prints every page of the loaded set unfolded (after the print dialog).
void HMHELPMANAGER_HMPRINTHELP(HMRuntimeDataHndl viewer);
// The movie (isMovie) or manual file exists; else alert 1045 tells and false.
bool HMHELPMANAGER_HMCHECKSPEC(FSSpec& file, bool isMovie);

namespace hmhelp {
// The page rectangles of the loaded set as laid out from the scroll value
// (window coordinates), with each page's link line offset (0: none).
struct PageBox {
    Rect rect{};
    SmallInt titleHeight = 0;
    SmallInt linkOffset = 0;
};
std::vector<PageBox> LayoutPages(const HMRuntimeDataRec& viewer, bool unfoldAll);
// Builds a help file from its text source (see resources/quickhelp.txt);
// false with the line's fault in *why.
bool BuildHelpFile(const std::string& source, const FSSpec& file, std::string* why);
// The help file of the defaults folder.
bool DefaultHelpFile(FSSpec& file);
// Shows a viewer's window again after HMHELPMANAGER_HMHIDEHELPWINDOW; nothing for nil.
void ShowViewer(HMRuntimeDataHndl viewer);
// The main window's quick help is hidden while one of these lives (a command
// or an editor runs) and shown again when the work returns, by whatever
// return; a stop that unwinds it (the program is ending) leaves it hidden.
class MainHelpHidden {
public:
    MainHelpHidden();
    ~MainHelpHidden();
    MainHelpHidden(const MainHelpHidden&) = delete;
    MainHelpHidden& operator=(const MainHelpHidden&) = delete;

private:
    int unwinding_;
};
// A hidden viewer on that file beside a dialog's window, as dialogs open it;
// nil when the file is missing.
HMRuntimeDataHndl OpenDialogHelp(WindowPtr dialogWindow);
// Turns the viewer to set setId, opening it beside the window first when it
// is not open yet (nothing when the file is missing).
void ShowDialogHelp(HMRuntimeDataHndl& viewer, WindowPtr dialogWindow, SmallInt setId);
}  // namespace hmhelp

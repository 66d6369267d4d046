// The thin layer between the program's file addressing (a name and the
// directory id of its folder, normally from the folder table) and the
// platform's file and resource services: opening, creating, renaming and
// deleting files, Finder information, resource files, whole-file and
// resource-fork copies, folder paths, and the small bit, word and byte-order
// helpers used on flag words, points, rectangles and pictures.
//
// Results are the platform's result codes (0 = success) unless a routine says
// otherwise. Wrappers whose name begins with MF take an explicit volume
// reference as their second argument; the others address the default volume.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "platform/MacTypes.h"

// The volume of the payroll folders, set at start-up.
extern SmallInt CARBONSUPPORT_ORIGINALVOLUME;
// Set once at start-up: the program runs on the current generation of the platform.
extern bool CARBONSUPPORT_G_IMRUNNINGUNDEROSX;

// Resets the module's globals to their start-up values.
void CARBONSUPPORT_RESETGLOBALS();

// ---- File wrappers --------------------------------------------------------
// Opens the data fork for reading and writing.
SmallInt CARBONSUPPORT_FSOPEN(const Str255& name, LongInt dirID, SmallInt* refNum);
SmallInt CARBONSUPPORT_MFFSOPEN(const Str255& name, SmallInt vRefNum, LongInt dirID, SmallInt* refNum);
// Opens the resource fork as a plain file for reading and writing
// (CARBONSUPPORT_OPENRF on the payroll volume CARBONSUPPORT_ORIGINALVOLUME).
SmallInt CARBONSUPPORT_OPENRF(const Str255& name, LongInt dirID, SmallInt* refNum);
SmallInt CARBONSUPPORT_MFOPENRF(const Str255& name, SmallInt vRefNum, LongInt dirID, SmallInt* refNum);
SmallInt CARBONSUPPORT_FSDELETE(const Str255& name, LongInt dirID);
SmallInt CARBONSUPPORT_MFFSDELETE(const Str255& name, SmallInt vRefNum, LongInt dirID);
// Reads the Finder information; callers use it as the test whether a file exists.
SmallInt CARBONSUPPORT_GETFINFO(const Str255& name, LongInt dirID, FInfo* info);
SmallInt CARBONSUPPORT_MFGETFINFO(const Str255& name, SmallInt vRefNum, LongInt dirID, FInfo* info);
SmallInt CARBONSUPPORT_SETFINFO(const Str255& name, LongInt dirID, const FInfo& info);
SmallInt CARBONSUPPORT_SETFINFO(const Str255& name, LongInt dirID, const FInfo* info);
// Renames the file inside its folder.
SmallInt CARBONSUPPORT_RENAME(const Str255& oldName, LongInt dirID, const Str255& newName);
SmallInt CARBONSUPPORT_MFRENAME(const Str255& oldName, SmallInt vRefNum, LongInt dirID, const Str255& newName);
// Creates the file with an empty data fork and an empty resource map, only when
// it does not exist yet (an existing file is left as it is and 0 returned).
// The result is 0 or the resource manager's code when the map could not be made.
SmallInt CARBONSUPPORT_CREATE(const Str255& name, LongInt dirID, OSType creator, OSType fileType);
SmallInt CARBONSUPPORT_MFCREATE(const Str255& name, SmallInt vRefNum, LongInt dirID, OSType creator,
                                OSType fileType);
// Opens the file as a resource file with the permission; the result is its
// resource-file reference number, 0 when the file cannot be specified (it does
// not exist) and -1 when it exists but is no resource file.
SmallInt CARBONSUPPORT_MYOPENRFPERM(const Str255& name, LongInt dirID, SignedByte permission);
SmallInt CARBONSUPPORT_MFMYOPENRFPERM(const Str255& name, SmallInt vRefNum, LongInt dirID, SignedByte permission);
// Closes a resource file; 0 (and the failure codes above) are ignored.
void CARBONSUPPORT_MYCLOSERESFILE(SmallInt refNum);

// ---- Copies ---------------------------------------------------------------
// Every copy routine needs a buffer (10,000, else 5,000, else 1,000 bytes) and
// returns 108 before touching anything when none can be had. A whole-file copy
// is written into a temporary file beside the destination and swapped in only
// when complete: a failed copy leaves the old destination as it was.

// The resource fork of name onto the resource fork of newName (which must exist)
// in the same folder, written from its start and not shortened.
SmallInt CARBONSUPPORT_COPYRESFORK(const Str255& name, const Str255& newName, LongInt dirID);
// Both forks, type and creator of name into the same name in another folder;
// nothing at all is done (result 0) when the two folders are the same.
SmallInt CARBONSUPPORT_FSCOPYFILE(const Str255& name, LongInt srcDirID, LongInt dstDirID);
// Both forks, type and creator of name into newName in the same folder.
SmallInt CARBONSUPPORT_FSDUPLICATE(const Str255& name, const Str255& newName, LongInt dirID);
namespace carbonsupport {
// The scratch file (a free name of its folder) that a whole-file copy to
// destination is written into before it takes the destination's name: a
// change that must be able to take back a copy cut short names it first.
OSErr CopyScratchSpec(const FSSpec& destination, FSSpec* scratch);
// Reads the whole data fork of name in folder dirID through the file layer,
// a piece at a time, as its readers do: a part that does not match the
// file's seal is found (seal::LastDamage names it). noErr when it reads to
// its end, else the error.
OSErr ReadThroughDataFork(LongInt dirID, const Str255& name);
// What of the file name in folder dirID does not match its seal, read
// through as above: "block 2, bytes 512-1023" or "its length"; nothing when
// it matches, carries no seal, cannot be read for another reason, or seals
// are off.
std::optional<std::string> SealDamageOf(LongInt dirID, const Str255& name);
// The whole data fork of name in folder dirID of the program's volume into
// bytes: noErr, fnfErr for a missing file, eofErr when it reads short.
// A file from outside may give a limit: one of more than limit bytes is
// not read (bytes stay empty), its length goes to *tooLong and the answer
// is noErr; *tooLong is 0 for a file read whole.
template <class Bytes>
OSErr ReadWholeDataFork(LongInt dirID, const Str255& name, Bytes& bytes, LongInt limit = 0,
                        LongInt* tooLong = nullptr) {
    bytes.clear();
    if (tooLong) *tooLong = 0;
    SmallInt ref = 0;
    if (OSErr err = HOpenDF(kVolumeRefNum, dirID, name, fsRdPerm, &ref); err != noErr) return err;
    LongInt length = 0;
    OSErr err = GetEOF(ref, &length);
    if (err == noErr && limit > 0 && length > limit) {
        if (tooLong) *tooLong = length;
        FSClose(ref);
        return tooLong ? OSErr(noErr) : OSErr(memFullErr);
    }
    if (err == noErr && length > 0) {
        bytes.resize(std::size_t(length));
        LongInt count = length;
        err = FSRead(ref, &count, bytes.data());
        if (err == noErr && count != length) err = eofErr;
    }
    FSClose(ref);
    return err;
}
}  // namespace carbonsupport
// Both forks, type and creator of name into the same name in a folder of any volume.
SmallInt CARBONSUPPORT_CMCOPYFILE(const Str255& name, LongInt srcDirID, LongInt dstDirID, SmallInt srcVRefNum,
                                  SmallInt dstVRefNum);
SmallInt CARBONSUPPORT_MYFSCOPYFILE(const Str255& name, LongInt srcDirID, LongInt dstDirID);
SmallInt CARBONSUPPORT_MFFSCOPYFILE(const Str255& name, SmallInt srcVRefNum, LongInt srcDirID, SmallInt dstVRefNum,
                                    LongInt dstDirID);

// ---- Paths and folders ----------------------------------------------------
// The full path of a folder: the volume name and each folder name, each
// followed by ":" ("Macintosh HD:Payroll:"); at most 255 characters.
Str255 CARBONSUPPORT_INITPATH(LongInt dirID, SmallInt vRefNum);
// The same path in path; always 0.
SmallInt CARBONSUPPORT_RETURNPATHNAME(Str255& path, LongInt dirID, SmallInt vRefNum);
// The directory id of the folder named by a full path; 0 on failure.
SmallInt CARBONSUPPORT_GETDIRIDFROMPATH(const Str255& path, LongInt* dirID);
// The same for a path relative to the folder parentDirID.
SmallInt CARBONSUPPORT_GETDIRIDFROMPARTIALPATH(const Str255& partialPath, LongInt* dirID, LongInt parentDirID);
// Creates a folder on the default volume; newDirID is set only on success.
SmallInt CARBONSUPPORT_CREATEFOLDER(const Str255& name, LongInt parentDirID, LongInt* newDirID);
// The volume of the user's Documents folder and the directory id of the folder
// "Zeruvu Varezev" inside it (0 when it does not exist); always 0.
SmallInt CARBONSUPPORT_RETURNBASEVOLUME(LongInt* dirID, SmallInt* vRefNum);
// Always 0.
SmallInt CARBONSUPPORT_DIRIDTOREFNUM(LongInt dirID, SmallInt vRefNum);

// ---- Bits, words and byte order --------------------------------------------
// Bit number `bit` (taken modulo 32, bit 0 the least significant) of value.
bool CARBONSUPPORT_BTST(LongInt value, SmallInt bit);
Word CARBONSUPPORT_HIWRD(LongWord value);
Word CARBONSUPPORT_LOWRD(LongWord value);
// Swap the bytes of each SmallInt in place (stored big-endian <-> host).
void CARBONSUPPORT_CFSWAPPOINTBIGTOHOST(Point* p);
void CARBONSUPPORT_CFSWAPPOINTHOSTTOBIG(Point* p);
void CARBONSUPPORT_CFSWAPRECTBIGTOHOST(Rect* r);
void CARBONSUPPORT_CFSWAPRECTHOSTTOBIG(Rect* r);
// The frame of a picture (bytes 2 to 9 of its data, big-endian) in host order.
void CARBONSUPPORT_QDGETPICTUREBOUNDS(Handle picture, Rect* frame);

namespace carbonsupport {
// Test hook: called with the byte count of every write of a fork copy (the
// last write of a fork may be short or empty), after the write. A non-zero
// answer is taken as that write's failure, so tests can play a full disk.
// nullptr removes it; the reset of the module's globals removes it too.
using CopyWriteHook = OSErr (*)(LongInt count);
void SetCopyWriteHookForTesting(CopyWriteHook hook);

// Writes bytes as the data fork of a new file (creator, type) under a free
// name beside target, then swaps it in for target (which need not exist):
// the old file is moved aside, the new one takes its name, the old one goes.
// On any failure target is as it was and no scratch file is left.
OSErr WriteFileBeside(const FSSpec& target, std::string_view bytes, OSType creator, OSType type);
}  // namespace carbonsupport

// ===========================================================================
// Printing session and the platform's drawing start-up
// ===========================================================================
// Everything the program prints goes through one print session and one page
// format, made at start-up and kept for the life of the program. A print job
// runs: CARBONSUPPORT_HANDLEPRINTWINDOW; when accepted, CARBONSUPPORT_READYPRINTING
// (or CARBONSUPPORT_READYPRINTINGNOPAGEOPEN then CARBONSUPPORT_PRINTINGOPENNEXTPAGE);
// draw; for each further page CARBONSUPPORT_PRINTINGCLOSEPAGE then
// CARBONSUPPORT_PRINTINGOPENNEXTPAGE; at the end CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT
// (or CARBONSUPPORT_PRINTINGCLOSEPAGE and CARBONSUPPORT_PRINTINGCLOSEDOCUMENT).
// The routines make the session on first use when start-up has not. Printed
// documents go to the folder "Printed" in the payroll folder (see
// platform/Printing.h for the file and the print command); failures of the
// printing system go to the diagnostic log.

#include "platform/Printing.h"
#include "platform/QuickDraw.h"

// The program's copy of the standard patterns and of the arrow cursor, at
// offsets 0, 8, 16, 24, 32 and 40.
#pragma pack(push, 2)
struct OldQDGlobals {
    Pattern white;
    Pattern black;
    Pattern dkGray;
    Pattern ltGray;
    Pattern gray;
    Cursor arrow;
};
#pragma pack(pop)
static_assert(sizeof(OldQDGlobals) == 40 + sizeof(Cursor));

extern PMPrintSession CARBONSUPPORT_G_PRINTSESSION;
extern PMPageFormat CARBONSUPPORT_G_PAGEFORMAT;
extern OldQDGlobals CARBONSUPPORT_G_MYQD;
// True when the menu bar has the application-menu layout (it always has here).
extern bool CARBONSUPPORT_G_AQUAACTIVE;

// Start-up: the print session, the patterns and the menu layout flag. menuId
// 0 (as start-up passes) changes no menu.
void CARBONSUPPORT_INITIALIZECARBONSUPPORT(SmallInt menuId);
// Makes the session and the page format (the session's default) when they
// are missing, and points the platform's printing at the "Printed" folder and
// the diagnostic log.
void CARBONSUPPORT_INITIALIZEPRINTING();
// The page setup dialog on the shared page format; true when accepted.
bool CARBONSUPPORT_HANDLEPAGESETUP();
// New default settings named "Zeruvu Payroll" and the print dialog; true when
// accepted, and settings holds the new settings. settings is set to nil first
// (the caller's old object is not released here); when the user cancels, the
// new settings are released and settings stays nil.
bool CARBONSUPPORT_HANDLEPRINTWINDOW(PMPrintSettings& settings);
// Default settings when settings is nil; begins the document and its first
// page; the page port's bounds (the truncated paper rectangle).
Rect CARBONSUPPORT_READYPRINTING(PMPrintSettings& settings);
// The same, and makes the page's port current.
Rect CARBONSUPPORT_READYPRINTINGSETPORT(PMPrintSettings& settings);
// Begins the document only (with default settings, not kept, when nil).
void CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(PMPrintSettings settings);
// Begins the next page; its port's bounds with the right edge 20 points to the left.
Rect CARBONSUPPORT_PRINTINGOPENNEXTPAGE(PMPrintSettings settings);
Rect CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(PMPrintSettings settings);
void CARBONSUPPORT_PRINTINGCLOSEPAGE();
// End the page (first form) and the document; release settings, set it to nil.
void CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(PMPrintSettings& settings);
void CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(PMPrintSettings& settings);
// The adjusted paper rectangle of the shared page format, each edge truncated
// toward zero, the right edge moved 20 points to the left.
Rect CARBONSUPPORT_RETURNPRINTERPAGERECT();
SmallInt CARBONSUPPORT_RETURNPRINTERPAGERECTTOP();
SmallInt CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM();
SmallInt CARBONSUPPORT_RETURNPRINTERPAGERECTLEFT();
// That rectangle's right edge minus another 20 (the paper's right edge minus 40).
SmallInt CARBONSUPPORT_RETURNPRINTERPAGERECTRIGHT();
// Sets the adjusted page rectangle (the marked area) of the shared page format.
void CARBONSUPPORT_SETPRINTERPAGERECT(const Rect& rect);
// Resets the printing globals (releases the session and page format).
void CARBONSUPPORT_RESETPRINTING();

// ===========================================================================
// Open and save dialogs, windows and controls
// ===========================================================================
// The open and save dialogs, the choice of the program that opens a saved
// text file, the erasing and invalidating of windows with the theme
// background, clipping, the front window, list-cell text, dialog items as
// controls and the system version.
//
// The theme background of a window is the background colour of its port:
// the active dialog background while it is the active window (or a floating
// window), the inactive one otherwise, or white. The "theme drawing state"
// saved and restored around the invalidating routines is the port's
// background colour and pattern.

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/Windows.h"

// The file last chosen in CARBONSUPPORT_OPENFILEDIALOG or CARBONSUPPORT_SAVEFILEDIALOG.
extern FSSpec CARBONSUPPORT_G_MOSTRECENTFSSPEC;

// The dialog that asks which program opens a saved text file: item 4 the
// program pop-up, item 5 "make this the default", item 6 "open the file now".
constexpr SmallInt kTextProgramDialogID = 15350;
// The stop alert that refuses to replace a file of another type (its text is ^0).
constexpr SmallInt kCantReplaceAlertID = 128;

// ---- Open and save dialogs -------------------------------------------------
// The open dialog: every file is shown (typeList, typeCount and creator are
// accepted but no type filter is applied; typeList may be nil). True with the
// chosen file in spec; false when the user cancelled.
bool CARBONSUPPORT_MYGETFILE(OSType creator, const OSType* typeList, SmallInt typeCount, const Str255& prompt,
                             FSSpec& spec);
// The same, but application packages are not opened as folders.
bool CARBONSUPPORT_MYGETFILENOPACKAGES(OSType creator, const OSType* typeList, SmallInt typeCount,
                                       const Str255& prompt, FSSpec& spec);
// The save dialog proposing defaultName. True with the chosen file in spec
// (it may not exist yet). When an entry of that name exists and is not a file
// of type fileType, stop alert 128 says "I can't write over that file, sorry.
// Please use a different name." and the result is false; false also when the
// user cancelled.
bool CARBONSUPPORT_MYPUTFILE(const Str255& prompt, const Str255& defaultName, OSType creator, OSType fileType,
                             FSSpec& spec);
// The open dialog (creator 'DivA'); true when a file was chosen and its data
// fork opened for reading and writing into refNum. The file is remembered in
// CARBONSUPPORT_G_MOSTRECENTFSSPEC.
bool CARBONSUPPORT_OPENFILEDIALOG(SmallInt& refNum, const OSType* typeList, SmallInt typeCount,
                                  const Str255& prompt);
// The save dialog; the file chosen is remembered in
// CARBONSUPPORT_G_MOSTRECENTFSSPEC and made afresh, empty, with an empty
// resource map, the creator and the type, and its data fork is opened for
// reading and writing into refNum. The new file is made beside the old one
// and takes its place only once it exists and is open, so a failure leaves an
// existing file as it was. False when the user cancelled, the file was
// refused or could not be made.
bool CARBONSUPPORT_SAVEFILEDIALOG(SmallInt& refNum, const Str255& prompt, const Str255& defaultName, OSType creator,
                                  OSType fileType);
// Called right after a text file was saved through CARBONSUPPORT_SAVEFILEDIALOG
// (and closed): dialog 15350 asks which program owns it. OK gives the file
// that program's creator (and type 'XMLS' for a spreadsheet, creator 'XCEL'),
// optionally makes the choice the default (GLOBALVARIABLES_G_GLOBALTEXTFILELINK
// and bits 10 to 20 of GLOBALVARIABLES_G_EXTERNALTEXTAPP), keeps "open now" in
// option bit 0 and, when it is set, opens the file in its program. Cancel
// deletes the file.
void CARBONSUPPORT_LAUNCHHELPERTEXTAPP();
// Always nil: no type list is built.
Handle CARBONSUPPORT_NEWOPENHANDLE(OSType creator, SmallInt typeCount, const OSType* typeList);
// The event callback of the dialogs: does nothing.
void CARBONSUPPORT_MYEVENTPROC(SmallInt selector, void* callbackParams, void* userData);

// ---- Windows ---------------------------------------------------------------
// The front window that is not a floating window (nil when none).
WindowPtr CARBONSUPPORT_MYGETFRONTWINDOW();
// The bounds of the main screen, the limit for dragging windows.
Rect CARBONSUPPORT_GETDRAGRECT();
// The bounds of the window's port.
Rect CARBONSUPPORT_GETWINDOWPORTRECT(WindowPtr window);
// Sets the window's background: the active dialog background when it is the
// active window (or floats), else the inactive one.
void CARBONSUPPORT_CARBONSETERASEBACKGROUND(WindowPtr window);
// Each erases with the background named and adds the area to the window's
// update region; the current port and the background are restored.
// The whole port, with the window's theme background.
void CARBONSUPPORT_INVALIDATEWINDOW(WindowPtr window);
// One rectangle (local), with the theme background.
void CARBONSUPPORT_INVALIDATEWINDOWRECT(WindowPtr window, const Rect& rect);
// One rectangle, with white.
void CARBONSUPPORT_INVALIDATEWINDOWRECTNB(WindowPtr window, const Rect& rect);
// One rectangle erased with white; the theme background is set afterwards.
void CARBONSUPPORT_INVALIDATEWINDOWRECTONWHITE(WindowPtr window, const Rect& rect);
// The port bounds with each edge moved by subtracting its amount, with the
// theme background (…NBOFFSET: with white).
void CARBONSUPPORT_INVALIDATEWINDOWOFFSET(WindowPtr window, SmallInt dTop, SmallInt dBottom, SmallInt dLeft,
                                          SmallInt dRight);
void CARBONSUPPORT_INVALIDATEWINDOWNBOFFSET(WindowPtr window, SmallInt dTop, SmallInt dBottom, SmallInt dLeft,
                                            SmallInt dRight);
// The whole port erased with white, then as CARBONSUPPORT_INVALIDATEWINDOWRECTONWHITE.
void CARBONSUPPORT_INVALIDATEWINDOWNB(WindowPtr window);
// Sets the clip region of the window's port to rect (the current port is kept).
void CARBONSUPPORT_SETWINDOWCLIPRECT(WindowPtr window, const Rect& rect);

// ---- Lists and controls ----------------------------------------------------
// text := the cell's data (at most 255 bytes; empty for a cell outside the list).
void CARBONSUPPORT_GETSTRINGINLIST(ListHandle list, Cell cell, Str255& text);
// Stores text in the cell; with addRow, first appends one row at the end of
// the list and stores the text in column 0 of that new row instead.
void CARBONSUPPORT_SETSTRINGINLIST(ListHandle list, Cell cell, const Str255& text, bool addRow);
// The value (the selected item) of the item's control; 0 when it has none.
SmallInt CARBONSUPPORT_RETURNPOPUPCONTROLSELECTION(DialogPtr dialog, SmallInt item);
// True when the event's position lies in the content of window and on one of
// its (visible, active) controls, which is then in control.
bool CARBONSUPPORT_ISCONTROLEVENT(WindowPtr window, const EventRecord& event, ControlHandle& control);

namespace carbonsupport {
// A global (screen) point in window's local coordinates; the current port is kept.
Point LocalPoint(WindowPtr window, Point global);
// The highest id of the resources of the type in the current resource file
// (not loaded for it); floor when there is none above it.
SmallInt HighestResourceID(ResType type, SmallInt floor);
}  // namespace carbonsupport
// True when an item of the dialog has that control; item is then its number
// (the last such item).
bool CARBONSUPPORT_FINDDIALOGCONTROL(DialogPtr dialog, ControlHandle control, SmallInt& item);
void CARBONSUPPORT_MYHILITECONTROL(ControlHandle control, ControlPartCode part);

// ---- The program and the system ----------------------------------------------
// Brings the program to the front (it is the only program the platform
// layer runs, so it always is).
void CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
// The system version is 10.0 or later / 10.2 or later.
bool CARBONSUPPORT_RUNNINGUNDEROSX();
bool CARBONSUPPORT_RUNNINGLATEOSX();

namespace carbonsupport {
// The background colours of the theme brushes.
constexpr RGBColor kActiveDialogBackground{0xEEEE, 0xEEEE, 0xEEEE};
constexpr RGBColor kInactiveDialogBackground{0xF6F6, 0xF6F6, 0xF6F6};
constexpr RGBColor kWhiteBackground{0xFFFF, 0xFFFF, 0xFFFF};
// The system version as the platform reports it (BCD: 0x1049 is 10.4.9).
// Tests may set another one; the reset of the module's globals restores it.
LongInt SystemVersion();
void SetSystemVersionForTesting(LongInt version);
}  // namespace carbonsupport

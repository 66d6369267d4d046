// The notes editor: a small styled-text word processor in a window of its
// own, for free-form notes about an employee (the employee's name followed by
// ".TXT" in the employee files folder). It runs its own menu bar and event
// loop until the user closes it.
//
// Notes may be locked with a password; such files have the type 'EnTX'. A
// locked file holds a versioned header (magic, version, algorithm, the key
// derivation's cost, salt and nonce) followed by the text encrypted and
// authenticated with XChaCha20-Poly1305 under a key derived from the password
// with Argon2id. A wrong password or a changed byte is refused and nothing is
// written. Files in the older scrambled form are still read (they cannot be
// checked, so text that no person types is refused as a wrong password) and
// are written in the sealed form when saved. The text never goes through the
// clipboard, and the password is wiped from memory when done with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Controls.h"
#include "platform/MacTypes.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"

// Menus of the editor's menu bar.
enum : SmallInt {
    kNotesFileMenu = 2600,
    kNotesFontMenu = 2601,
    kNotesStyleMenu = 2602,
    kNotesSizeMenu = 2603,
    kNotesDateMenu = 2604,
    kNotesEditMenu = 2605,
};
// Dialogs and alerts.
enum : SmallInt {
    kNotesPrintingDialog = 2602,
    kNotesMarginsDialog = 2603,
    kNotesPasswordDialog = 2605,
    kNotesExplainDialog = 2606,
    kNotesLockQuestionAlert = 2607,
    kNotesSaveChangesAlert = 1000,
};
constexpr SmallInt kNotesPasswordItem = 3;
constexpr SmallInt kNotesTabWidthItem = 17;
constexpr OSType kNotesPlainType = FourCC("TEXT");
constexpr OSType kNotesLockedType = FourCC("EnTX");
constexpr ResType kNotesSettingsType = FourCC("tabS");
constexpr ResID kNotesSettingsID = 1000;
// The most characters the editor holds.
constexpr long kNotesMostChars = 30000;
inline constexpr const char* kNotesUntitled = "Untitled";

// The editor's state (one document at a time).
extern WindowPtr TEDITOR_MYWIND;
extern TEHandle TEDITOR_TEH;
extern ControlHandle TEDITOR_VSCROLL;
extern Str255 TEDITOR_THEFILENM;
extern LongInt TEDITOR_THEVREFNUM;
extern bool TEDITOR_TEDIRTY;
extern bool TEDITOR_ENCRYPT;
extern bool TEDITOR_DONE;
// Top, left, bottom, right margins in points.
extern Rect TEDITOR_MARGRECT;
extern SmallInt TEDITOR_TABWIDTH;

// Opens the editor on fileName + ".TXT" in folder dirID, or on a new untitled
// document when fileName is empty; returns the quit choice (0 or 1), 255 when
// Shift and Option were held while quitting.
uint8_t TEDITOR_TMEDIT(const Str255& fileName, LongInt dirID);
// The window is the editor's.
bool TEDITOR_OURS(WindowPtr window);
// One event of the editor's loop.
void TEDITOR_MAINEVENT();
// A menu choice (MenuSelect's or MenuKey's result).
void TEDITOR_DOCOMMANDER(long menuResult, const EventRecord& event);
// Saves the document into the file name in dirID; false when it could not be
// written (the user was told; the document stays open and changed).
bool TEDITOR_SAVEFILE(const Str255& name, LongInt dirID);
// Closes the document, asking first when it is changed; false when cancelled
// or when the save asked for could not be made.
bool TEDITOR_DOCLOSE();
// The margins and tabs dialog.
void TEDITOR_GETMARGININFO(Rect& margins, SmallInt& tabWidth);

namespace teditor {
// The longest notes file that is opened (a note holds kNotesMostChars
// characters; a longer plain text is cut to them): a longer one is refused
// unread, named with its length.
inline constexpr int64_t kNotesMostBytes = int64_t(1) << 20;

// Runs the editor for the loaded employee's notes with the main window and
// the toolbar hidden meanwhile.
void EditEmployeeNotes(const Str255& employee, LongInt dirID);

// The date stamp of the moment secs under the Date menu's marks (the
// defaults' noteDateFlags): day, date and time as they are marked.
std::string DateStamp(unsigned long secs, LongInt flags);

// The sealed form.
constexpr std::size_t kSealedHeaderSize = 56;
bool IsSealedNotes(std::string_view bytes);
// The sealed bytes of text; empty when they could not be made.
std::string SealNotes(std::string_view text, std::string_view password);
// True with the text when the password opens the bytes and not one byte was changed.
bool OpenSealedNotes(std::string_view bytes, std::string_view password, std::string& text);
// The older scrambled form (the same routine scrambles and unscrambles).
void OldScramble(std::string& bytes, std::string_view password);
// Text a person could have typed: no control characters but returns and tabs.
bool LooksLikeNotesText(std::string_view text);
}  // namespace teditor

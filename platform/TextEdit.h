// TextEdit: editable text in a rectangle of a port, with a selection, the
// keys of a text field, word wrap, scrolling, cut, copy and paste through the
// TextEdit scrap and the desk scrap, and (for records made by TEStyleNew)
// runs of styles: font, face, size and colour.
//
// A TEHandle is a real handle: (**te).selStart. The text is MacRoman in the
// handle hText (teLength bytes). Offsets count characters from 0; the
// selection is [selStart, selEnd). The text is laid out in destRect (its
// width is the width lines wrap at; its top is where the first line starts,
// so scrolling moves destRect) and shown within viewRect. Lines break after
// carriage returns and, when the text is wider than destRect, after the last
// space that fits (a word wider than the line is cut where it stops fitting).
// A plain record whose view is less than two lines high is a one-line field:
// its text breaks only at carriage returns and scrolls sideways so that the
// caret (or the start of the selection) stays in view; text wider than the
// field is drawn from its left edge whatever the alignment, and the field
// shows the start of its text again when it is deactivated or given a new
// text. Every other plain record scrolls up and down so that the selection's
// start stays in view after keys, clicks and pastes.
// nLines lines begin at lineStarts[0 .. nLines - 1]; lineStarts[nLines] is
// teLength. Lines of a plain record are lineHeight high with the baseline
// fontAscent below their top; lines of a styled record are as high as their
// tallest style (TEGetHeight, TEGetStyle).
//
// Keys (TEKey): printable characters replace the selection; Backspace (8)
// deletes the selection or the character before the caret; forward delete
// (127) the one after; the left and right arrows move the caret (or collapse
// the selection to its start or end), up and down move a line; Home and End
// go to the start and end of the text; carriage return breaks the line, but
// a one-line field (TEIsOneLine) never takes a line break, typed or pasted.
// Other control characters are ignored. Typing takes the style of the character before the
// caret (of a style set on the empty selection, when one was).
//
// Clicks (TEClick): a click places the caret, Shift extends the selection
// from its anchor, a second click within GetDblTime on the same place
// selects a word; dragging extends to where the button is let go.
// The caret blinks on TEIdle every GetCaretTime ticks (the platform's clock).
// With TEAutoView on, a styled record too scrolls to show the selection
// after keys, clicks and pastes.
//
// Style scraps ('styl'): the platform's stored layout, big-endian, exactly as
// a 'styl' resource holds it and as the desk scrap's 'styl' flavour carries
// it: the number of runs (2 bytes), then for each run 20 bytes: the offset
// where it starts (4), line height (2), ascent (2), font (2), face (1), a
// filler byte, size (2) and colour (red, green, blue: 2 each). A StScrpHandle
// holds those bytes (a loaded 'styl' resource can be passed as it stands);
// platform::DecodeStyleScrap and EncodeStyleScrap read and write them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "MacTypes.h"
#include "QuickDraw.h"

using CharsHandle = Handle;

// Alignment (TESetAlignment, TETextBox).
enum : SmallInt { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2 };
enum : SmallInt { teJustLeft = 0, teJustCenter = 1, teJustRight = -1, teForceLeft = -2 };

// The style of a run of characters.
struct TextStyle {
    SmallInt tsFont = 0;
    Style tsFace = 0;
    SmallInt tsSize = 0;
    RGBColor tsColor{0, 0, 0};
};
using TextStylePtr = TextStyle*;

// What TESetStyle and TEContinuousStyle look at.
enum : SmallInt {
    doFont = 1,
    doFace = 2,
    doSize = 4,
    doColor = 8,
    doAll = 15,
    addSize = 16,  // tsSize is added to each run's size
    doToggle = 32, // faces: removed where every character has them, else added
};

// One run of a style scrap, in host order (DecodeStyleScrap).
struct ScrpSTElement {
    LongInt scrpStartChar = 0;
    SmallInt scrpHeight = 0;
    SmallInt scrpAscent = 0;
    SmallInt scrpFont = 0;
    Style scrpFace = 0;
    SmallInt scrpSize = 0;
    RGBColor scrpColor{0, 0, 0};
};
// A handle of a style scrap in its stored (big-endian) form, see above.
using StScrpHandle = Handle;

// A run of a styled record: from startChar to the next run's start.
struct TEStyleRun {
    SmallInt startChar = 0;
    TextStyle style;
};

struct TERec;
using TEPtr = TERec*;
using TEHandle = TERec**;
// Called while TEClick follows the mouse; false ends the click.
using TEClickLoopProcPtr = bool (*)(TEPtr te);
using TEClickLoopUPP = TEClickLoopProcPtr;

struct TERec {
    TERec* self = nullptr;  // the master pointer: a TEHandle is &self
    Rect destRect{};
    Rect viewRect{};
    SmallInt lineHeight = 0;  // plain records; styled: -1 (lines as high as their styles)
    SmallInt fontAscent = 0;
    SmallInt selStart = 0;
    SmallInt selEnd = 0;
    SmallInt just = teFlushDefault;
    SmallInt teLength = 0;
    Handle hText = nullptr;
    SmallInt txFont = 0;
    Style txFace = 0;
    SmallInt txMode = srcOr;
    SmallInt txSize = 0;
    GrafPtr inPort = nullptr;
    SmallInt nLines = 0;
    bool active = false;
    bool caretState = false;   // the caret is shown now
    uint32_t caretTime = 0; // when the caret last changed
    std::vector<SmallInt> lineStarts;  // offset where each line begins (nLines + 1 entries, the last teLength)
    SmallInt clickAnchor = 0;          // where a selection started (shift-clicks extend from it)
    uint32_t lastClickTime = 0;
    SmallInt lastClickOffset = -1;
    long clickTime = 0;                // TickCount of the last click
    SmallInt clickLoc = -1;            // the offset it was at
    long refCon = 0;
    TEClickLoopUPP clickLoop = nullptr;
    bool autoView = false;             // TEAutoView
    SmallInt hScroll = 0;              // a one-line field: how far its text is scrolled to the left
    // A plain record's text colour: the port's foreground colour when it is
    // made and each time its owner draws it (TEUpdate), so that what TextEdit
    // redraws by itself (typing, clicks, the caret, activation, cut and paste)
    // stays in the colour the field is shown in.
    RGBColor txColor{0, 0, 0};

    // Styled records (TEStyleNew).
    bool styled = false;
    std::vector<TEStyleRun> runs;      // sorted by startChar, the first at 0
    std::vector<SmallInt> lineHeights; // height of each line
    std::vector<SmallInt> lineAscents; // ascent of each line
    bool nullStyleSet = false;         // a style set on an empty selection, used by the next typing
    TextStyle nullStyle;
};

void TEInit();
// A new, empty, inactive record drawing in the current port with its text
// settings and its foreground colour.
TEHandle TENew(const Rect* destRect, const Rect* viewRect);
// The same with styles: one run, the port's font, face and size in black.
TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle hTE);
// Replaces the text (the selection goes to the end); nothing is drawn. A
// styled record keeps one run of the style at the start of the text.
void TESetText(const void* text, long length, TEHandle hTE);
// The text handle itself (not a copy).
CharsHandle TEGetText(TEHandle hTE);
void TESetSelect(long selStart, long selEnd, TEHandle hTE);
void TEActivate(TEHandle hTE);
void TEDeactivate(TEHandle hTE);
// Blinks the caret of an active record with an empty selection.
void TEIdle(TEHandle hTE);
void TEKey(SmallInt key, TEHandle hTE);
// A click at a local point: places the caret, extends the selection with
// extend (shift), and selects a word on a double click.
void TEClick(Point pt, bool extend, TEHandle hTE);
// Draws the text (and the selection of an active record) within rUpdate; a
// plain record in the port's foreground colour, which it keeps (txColor).
void TEUpdate(const Rect* rUpdate, TEHandle hTE);
// Inserts text before the selection, without replacing it.
void TEInsert(const void* text, long length, TEHandle hTE);
// Deletes the selection.
void TEDelete(TEHandle hTE);
// Replaces the selection with text and selects past it.
void TEReplaceSelection(std::string_view macRoman, TEHandle hTE);
// Cut and copy put the selection in the TextEdit scrap and the desk scrap
// ('TEXT', and 'styl' for a styled record). Paste replaces the selection with
// the desk scrap's text (in the style at the selection); TEStylePaste also
// takes the desk scrap's styles.
void TECut(TEHandle hTE);
void TECopy(TEHandle hTE);
void TEPaste(TEHandle hTE);
void TEStylePaste(TEHandle hTE);
// The TextEdit scrap and the desk scrap ('TEXT').
OSErr TEFromScrap();
OSErr TEToScrap();
long TEGetScrapLength();
Handle TEScrapHandle();
void TESetScrapLength(long length);
void TECalText(TEHandle hTE);
void TESetAlignment(SmallInt just, TEHandle hTE);
// Draws text wrapped in box (erased first), aligned by just.
void TETextBox(const void* text, long length, const Rect* box, SmallInt just);
// The height of lines startLine to endLine (from 1, either order).
long TEGetHeight(long endLine, long startLine, TEHandle hTE);
// Scrolls the text by dh, dv pixels (destRect moves; positive dv moves the text down).
void TEScroll(SmallInt dh, SmallInt dv, TEHandle hTE);
// As TEScroll, but never past the ends: the text's top stays at or above the
// view's top, and the last line's bottom at or below the view's bottom
// (nothing moves when the whole text fits).
void TEPinScroll(SmallInt dh, SmallInt dv, TEHandle hTE);
// Turns automatic scrolling to the selection on or off.
void TEAutoView(bool fAuto, TEHandle hTE);
// With TEAutoView on: scrolls (pinned) so that the selection's start is in view.
void TESelView(TEHandle hTE);
// The offset of the character nearest to a local point.
SmallInt TEGetOffset(Point pt, TEHandle hTE);
// The local point (baseline start) of the character at offset.
Point TEGetPoint(SmallInt offset, TEHandle hTE);
void TESetClickLoop(TEClickLoopUPP clikProc, TEHandle hTE);
void SetTERefCon(TEHandle hTE, long refCon);
long GetTERefCon(TEHandle hTE);

// Styles. TESetStyle changes the selection's runs as mode says (on an empty
// selection it sets the style the next typing takes) and redraws with
// fRedraw. TEGetStyle gives the style of the character at offset and the
// height and ascent of its line. TEContinuousStyle clears the bits of *mode
// for the attributes that change within the selection and gives the common
// values in *aStyle. TENumStyles: the number of runs between two offsets.
void TESetStyle(SmallInt mode, const TextStyle* newStyle, bool fRedraw, TEHandle hTE);
void TEGetStyle(SmallInt offset, TextStyle* theStyle, SmallInt* lineHeight, SmallInt* fontAscent, TEHandle hTE);
bool TEContinuousStyle(SmallInt* mode, TextStyle* aStyle, TEHandle hTE);
long TENumStyles(long rangeStart, long rangeEnd, TEHandle hTE);
// Gives the characters of [rangeStart, rangeEnd) the styles of a style scrap
// (run offsets counted from rangeStart).
void TEUseStyleScrap(long rangeStart, long rangeEnd, StScrpHandle newStyles, bool fRedraw, TEHandle hTE);
// Inserts text before the selection with the styles of a style scrap (nil:
// the style at the selection), as TEInsert.
void TEStyleInsert(const void* text, long length, StScrpHandle hST, TEHandle hTE);
// A new style scrap of the selection (nil for a plain record or an empty
// selection); the caller disposes of it.
StScrpHandle GetStylScrap(TEHandle hTE);
inline StScrpHandle TEGetStyleScrapHandle(TEHandle hTE) { return GetStylScrap(hTE); }

namespace platform {
// The text of a record as bytes (MacRoman).
std::string TEText(TEHandle hTE);
// A plain record whose view is less than two lines high (see above).
bool TEIsOneLine(TEHandle hTE);
// The tick (TickCount) at which the caret of an active record with an empty
// selection next blinks, the earliest of them; false when no caret blinks (a
// caret that missed two blinks is not being blinked by TEIdle).
bool NextCaretBlink(uint32_t* tick);
// The lines a text breaks into in the given width with the current port's
// font: each line's [start, end) without the breaking return.
struct TextLine {
    std::size_t start;
    std::size_t end;
};
std::vector<TextLine> WrapText(std::string_view macRoman, SmallInt width);
// The stored style scrap: decoding gives no runs for damaged bytes (fewer
// bytes than the count says).
std::vector<ScrpSTElement> DecodeStyleScrap(const void* bytes, std::size_t size);
std::vector<ScrpSTElement> DecodeStyleScrap(StScrpHandle h);
std::string EncodeStyleScrap(const std::vector<ScrpSTElement>& runs);
// A new handle holding EncodeStyleScrap(runs).
StScrpHandle NewStyleScrap(const std::vector<ScrpSTElement>& runs);
// The runs of a record as they stand (a plain record: one run of its style).
std::vector<TEStyleRun> TEStyleRuns(TEHandle hTE);
void ResetTextEditForTesting();
}  // namespace platform

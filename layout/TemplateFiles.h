// Layout files (check forms, other forms, free-form report layouts) and the
// loaded layout that the check and report printers draw.
//
// A layout file's data fork is a 49-byte header (page size and flags, the
// editor's default font) followed by one 174-byte TemplateRec per field, in
// drawing order, big-endian. Its resource fork holds the formulas of total
// fields ('Acum'), the pictures placed on the page ('PICT' 257 and above, the
// background picture 'PICT' -1), the data file reference ('DfDt' 0) and the
// version stamp ('PyVs' 0).
//
// The three texts of a field, by the names the printers use for them:
//   label     (offset 40, string[20])  the "sample text": the editor's text
//             for the field; its width fixes the right edge of a number
//             drawn right-aligned; for shapes the bottom coordinate;
//   valueText (offset 62, string[50])  the "answer text": a prompt's answer,
//             the right coordinate of a shape, the 'Acum'/'PICT' resource id;
//   nameText  (offset 114, string[50]) the "value text": what is printed for
//             the field; filled in for each check; fixed text's own text, a
//             prompt's question, a total field's formula reference.
// group is the field's variable class and itemNumber its variable number
// (the pen size of a shape).
#pragma once

#include <string_view>

#include "app/GlobalVariables.h"
#include "platform/MacTypes.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"

#pragma pack(push, 2)
// One field of a layout, as stored (174 bytes, host order in memory).
struct TemplateRec {
    SmallInt top;         // anchor point, points from the page's top left corner
    SmallInt left;
    SmallInt kind;        // field kind (kTemplate… below, or a variable kind)
    SmallInt group;       // variable class
    LongInt itemNumber;   // variable number; pen size of a shape
    SmallInt band;        // 0 body, 1 header band, 2 footer band
    PStr<20> fontName;
    uint8_t pad1;
    SmallInt fontSize;
    int8_t fontStyle;     // QuickDraw style bits
    uint8_t pad2;
    PStr<20> label;       // sample text
    uint8_t pad3;
    PStr<50> valueText;   // answer text
    uint8_t pad4;
    PStr<50> nameText;    // value text
    uint8_t pad5;
    uint32_t nextLink;    // meaningless in the file; written as 0
    LongInt options;      // option bits (0, 1, 5, 6 on kind 0 fields)
};
// A total field's formula ('Acum'): term j is (termKind[j], termGroup[j], termItem[j]).
struct AccumulatorRec {
    SmallInt termKind[50];
    SmallInt termGroup[50];
    SmallInt termItem[50];
};
// The header of a layout file's data fork as read (49 bytes on disk, unaligned).
#pragma pack(pop)
static_assert(sizeof(TemplateRec) == 174, "TemplateRec is stored as 174 bytes");
static_assert(offsetof(TemplateRec, fontName) == 14 && offsetof(TemplateRec, fontSize) == 36 &&
              offsetof(TemplateRec, fontStyle) == 38 && offsetof(TemplateRec, label) == 40 &&
              offsetof(TemplateRec, valueText) == 62 && offsetof(TemplateRec, nameText) == 114 &&
              offsetof(TemplateRec, nextLink) == 166 && offsetof(TemplateRec, options) == 170);
static_assert(sizeof(AccumulatorRec) == 300);

constexpr LongInt kTemplateHeaderSize = 49;
// The most field records a layout file may hold: a field's index is a
// SmallInt. A file of more is refused before any of it is read.
constexpr LongInt kMaxTemplateFields = 32767;

// Field kinds with a fixed meaning.
enum : SmallInt {
    kTemplatePartTotal = 0,    // parts of an item line chosen by options bits 0, 1, 5, 6
    kTemplateCurrent = 1,      // this check's value
    kTemplateYTD = 2,          // year-to-date value
    kTemplateHours = 3,
    kTemplateAccumulator = 5,  // total of other fields ('Acum' formula)
    kTemplatePrompt = 6,       // asked when printed
    kTemplateFYTD = 7,
    kTemplateFixedText = 198,  // 198 and 199
    kTemplateFixedText2 = 199,
    kTemplateBox = 200,
    kTemplateOval = 201,
    kTemplateLine = 202,
    kTemplateSentinel = 250,   // end of the filled copies in a fill list; never stored
    kTemplatePicture = 254,
};

// One loaded field: the stored record and what the reader loaded for it.
struct TemplateNode;
using TemplateHndl = TemplateNode**;
struct TemplateNode {
    TemplateRec rec;
    Handle formula = nullptr;    // kind 5: an AccumulatorRec (host order), owned; nil when missing
    PicHandle picture = nullptr; // kind 254: the picture, owned; nil when missing
    int64_t total = 0;           // kind 5 of a report: the totals line's sum (3 decimals), in 64 bits
    TemplateHndl next = nullptr;
};

// The loaded layout (GLOBALVARIABLES_FIRSTTEMPLATE) and its page globals
// (GLOBALVARIABLES_PAGEHT, _PAGEWD, _PAGEFLAG, _TOTALON) are in
// app/GlobalVariables.h.

// File identity and resources of a layout file.
constexpr OSType kLayoutCreator = FourCC("DivA");
constexpr OSType kFormLayoutType = FourCC("PrLo");    // check forms and other forms
constexpr OSType kReportLayoutType = FourCC("PyRP");  // free-form report layouts
constexpr ResType kAccumulatorResType = FourCC("Acum");
constexpr ResType kLayoutPictureResType = FourCC("PICT");
constexpr ResType kLayoutVersionResType = FourCC("PyVs");  // id 0, "VersionHndl", 1
constexpr ResType kLayoutDataFileResType = FourCC("DfDt"); // id 0, "EZEntryHndl"
constexpr ResID kLayoutVersionResID = 0;
constexpr ResID kLayoutDataFileResID = 0;
constexpr ResID kBackgroundPictureResID = -1;
// Formulas and pictures of the fields take ids above this one.
constexpr ResID kLastReservedLayoutResID = 256;

// Loads the named layout for printing into GLOBALVARIABLES_FIRSTTEMPLATE and
// the page globals, after freeing the layout loaded before. An empty name
// lets the user choose a check form (ReturnOptionalTempFile, dialog 3507):
// the choice becomes the defaults' current check form and is read from the
// check-forms folder. Callers test GLOBALVARIABLES_FIRSTTEMPLATE for nil.
// A total field whose nameText is digits only gets its 'Acum' formula and
// the nameText of a reference to it (its number among the layout's
// formulas, "0" for none); a picture field gets its 'PICT'. Both are looked
// up only when the layout's resource fork could be opened, are copies owned
// by the node, and are at least whole (a short formula is completed with
// unused terms; a picture without a whole frame counts as missing). A name
// that is no plain file name (a path) is not opened.
// A file that cannot be opened gives an empty list with no message; a file
// that is short or damaged (a data fork shorter than its header, a partial
// last record, a field record of nothing but zero bytes, a text longer than
// its field, a page without a height or width) or that holds more than
// kMaxTemplateFields records is refused as a whole: the list stays empty,
// the user is told in stop alert 1045 which file and why, and the
// diagnostic log gets the same line.
void ReadTemplateFile(const Str255& name, LongInt folderId);

// Whether the loaded check form (GLOBALVARIABLES_FIRSTTEMPLATE) shows what
// a check must show, whatever its file says: exactly one amount in words
// (class 4, variable 8), and exactly one amount in figures of this check's
// net pay (class 4, variable 7 of a current field, or variable 13) beside it,
// within kCheckReach points above or below it; both drawn as text and on
// the form's page; and, on a form with stubs (detail columns, class 4
// variables 14 to 19, or income slots, class 11), every stub field drawn as
// text on the page; and a voucher form (one whose name says "voucher", in
// any case) has a stub field at all. A form that does not is refused: the
// person is told in stop alert 1045 which form (the one ReadTemplateFile
// loaded last), which field and why, the diagnostic log gets the same line,
// and false returns.
bool LoadedCheckFormShowsACheck();

// The check forms refused since the program started (by ReadTemplateFile or
// LoadedCheckFormShowsACheck), each path once with the first reason: the
// run's closing lines name them, since no check was printed on them.
struct RefusedCheckForm {
    std::string path;
    std::string why;
};
const std::vector<RefusedCheckForm>& RefusedCheckForms();

// The alert of a print that finds no check form in the company's check-forms
// folder, which it names (the folder is kept among the refused forms by its
// path).
std::string NoCheckFormsText();

// How far from the amount in words the amount in figures of the same check
// may stand (1 3/4 inches: half the shortest check); the stub's net pay of a
// voucher lies further.
constexpr SmallInt kCheckReach = 126;

// Frees every field of a loaded layout with its formula and picture; head is
// nil afterwards.
void FreeTemplateList(TemplateHndl& head);

// The formula that the reader loaded for a total field (kind 5) whose
// nameText is the digit reference the reader gave it; nil when the field has
// none (no 'Acum' resource, or a formula written out as text in nameText).
const AccumulatorRec* LoadedFormula(TemplateHndl field);

// Whether a text consists of the digits 0 to 9 only (the empty text does).
bool DigitsOnly(std::string_view text);

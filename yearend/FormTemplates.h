// Form templates and page printing: W-2s, W-3s, 1099s and 1096s are printed
// by drawing text on a form template, a layout file of the government forms
// folder (folder-table slot 7, type 'PyRP', creator 'DivA').
//
// One template is loaded at a time, shared by the W-2 unit (W2REPORTS_…, W-2s
// and the W-3) and the 1099 unit (V11W2REPORTS_…, 1099s and the 1096); it is
// the list the summaries fill (yearend::SummaryTemplate()). Each template item
// belongs to one copy of the sheet (up to four forms a sheet): the last
// character of its format text (the sample text, TemplateRec::label) is the
// copy digit. An item's variable number (itemNumber) names the box it shows;
// its value text (nameText) is what is printed for the sheet being drawn.
//
// Item kinds on form templates: 198/199 text (a fixed text is kind 199 of
// group 199 and keeps its own text), 200 rectangle, 201 oval, 202 line,
// 210-229 W-2 field (220 gets its box value), 230 data field (a 1099 box, or
// a summary field of the W-3 and 1096), 231 check-box field, 254 picture.
//
// Sheets of 1099s are counted with the template's own forms per sheet (the
// highest copy digit of its data fields, V11W2REPORTS_G_EMPSPERPAGE): the
// records a sheet shows and the number of sheets of a run come from that one
// count, so no form is skipped or printed twice.
#pragma once

#include <string>
#include <string_view>

#include "layout/TemplateFiles.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"
#include "yearend/FormData.h"

namespace yearend {

// Item kinds of form templates besides those of layout/TemplateFiles.h.
enum : SmallInt {
    kFormFieldFirst = 210,  // 210-229: W-2 fields
    kFormW2Field = 220,
    kFormFieldLast = 229,
    kFormDataField = 230,
    kFormCheckField = 231,
};

// The government forms folder's slot in the folder table.
inline constexpr int kGovernmentFormsSlot = 7;
inline constexpr SmallInt kAlignDialogID = 502;

// The loaded template (the first item; nil when none).
TemplateHndl& LoadedFormTemplate();

// The copy digit of a format text: its last character as a decimal digit
// (0 for an empty text or a last character that is no digit).
SmallInt CopyDigit(std::string_view formatText);
// The copy a per-copy text is chosen by: the digit, or 1 outside 1..4.
SmallInt PerCopyIndex(std::string_view formatText);

// What a sheet prints, for the right-aligned numbers.
enum class SheetKind { W2, W3, Form1096, Form1099 };
// Whether the variable is printed right-aligned on a sheet of that kind
// (which1099: 1 Div, 2 Int, 3 Misc).
bool RightAligned(SheetKind kind, int variable, int which1099 = 0);

// The text a W-2 field item (kind 220) prints for a W-2, UTF-8: the box its
// variable number names (a check box gives "X" or nothing). A fixed text
// keeps its own text; any other item and variable gives empty text.
std::string W2ItemValue(const TemplateRec& item, const FormTexts& form);

// Adds the amounts of the box-14 lines (a W-2's field 16) to the box-14 code
// sums W2REPORTUTILS_THESUBTOTALS[1..3]: a line whose code equals box-14 code
// k of the mapping (ignoring case) adds to entry k; a line without a code adds
// nothing.
void AddBox14Sums(const Str255& box14);

// The number of sheets a run of count forms takes at perSheet forms a sheet
// (pass 3, the employee copy, takes one sheet per form); 0 without forms.
SmallInt SheetCount(LongInt count, SmallInt perSheet, SmallInt pass);
// The queue record (from 1) that copy `copy` of sheet `page` (from 1) shows:
// `page` itself on pass 3, else (page - 1) × perSheet + copy.
LongInt SheetRecord(SmallInt page, SmallInt copy, SmallInt pass, SmallInt perSheet);
// The forms per sheet of the loaded 1099 template (V11W2REPORTS_G_EMPSPERPAGE):
// the count both the sheet drawing and the print run use.
SmallInt Forms1099PerSheet();

}  // namespace yearend

// ---- The loaded template ---------------------------------------------------------

// The page size (inches) and flag of the loaded template.
extern double W2REPORTUTILS_W2PAGEHT;
extern double W2REPORTUTILS_W2PAGEWD;
extern LongInt W2REPORTUTILS_W2PAGEFLAG;
// The item being drawn (nil between sheets).
extern TemplateHndl W2REPORTUTILS_W2THETEMPLATE;
// The highest copy digit of the loaded template's data fields (kind 230):
// the 1099 forms per sheet; 0 when it has none.
extern SmallInt V11W2REPORTS_G_EMPSPERPAGE;

// Reads the named template of the folder into the loaded template, after
// releasing the one loaded before (every item and picture). A name that
// cannot be opened or read (an empty name too) leaves an empty list; a
// damaged file is refused as a whole with a stop alert. The loaded check
// form and its page globals are not touched.
void W2REPORTS_READW2TEMP(const Str255& name, LongInt folder);
// The same, and sets V11W2REPORTS_G_EMPSPERPAGE.
void V11W2REPORTS_READW2TEMP(const Str255& name, LongInt folder);

// Appends to the menu the sorted names of the templates of the folder
// ('PyRP', 'DivA', files only) whose names contain the pattern.
void W2REPORTS_BUILDFILELIST(LongInt folder, MenuRef menu, const Str255& pattern);
void V11W2REPORTS_BUILDFILELIST(LongInt folder, MenuRef menu, const Str255& pattern);
// The pattern occurs in the text, ignoring case and diacritical marks (an
// empty pattern never matches).
bool W2REPORTS_STRINGMATCHES(const Str255& text, const Str255& pattern);
bool V11W2REPORTS_STRINGMATCHES(const Str255& text, const Str255& pattern);

// ---- Page alignment ---------------------------------------------------------------

// Print offsets in points, downward and rightward, added to every item drawn.
extern SmallInt W2REPORTS_VADJUSTMENT;
extern SmallInt W2REPORTS_HADJUSTMENT;
extern SmallInt V11W2REPORTS_VADJUSTMENT;
extern SmallInt V11W2REPORTS_HADJUSTMENT;
// The page alignment dialog (502): changes both offsets on OK only. Item 7
// the vertical amount with radio buttons 9 (up) and 10 (down), item 12 the
// horizontal amount with 14 (left) and 15 (right).
void W2REPORTS_GETADJUSTMENTS(SmallInt& vertical, SmallInt& horizontal);
void V11W2REPORTS_GETADJUSTMENTS(SmallInt& vertical, SmallInt& horizontal);

// ---- Copies and field values ----------------------------------------------------------

SmallInt W2REPORTS_RETURNINDEX(const Str255& text);
bool W2REPORTS_VALIDINDEX(const Str255& text, SmallInt copy);
SmallInt V11W2REPORTS_RETURNINDEX(const Str255& text);
bool V11W2REPORTS_VALIDINDEX(const Str255& text, SmallInt copy);
// Right-aligned on the sheet being printed (W-3 while W2REPORTS_G_PRINTINGW3).
bool W2REPORTS_ITSAW2NUMBER(SmallInt variable);
// Right-aligned on the 1099 unit's sheet (1096 while V11W2REPORTS_G_PRINTING1096,
// else the 1099 kind W2REPORTUTILS_WHICH1099).
bool V11W2REPORTS_ITSAW2NUMBER(SmallInt variable);

// Per-copy texts of the W-2 unit, [1..4] ([0] unused), MacRoman: field 2
// (employer), 35 (employee's address), 16 (box 14), 17 (box 12a amount), 4 and
// 33 (the two employer's state IDs) of the form in that copy.
extern Str255 W2REPORTS_CNAME[5];
extern Str255 W2REPORTS_ENAME[5];
extern Str255 W2REPORTS_FIELD16[5];
extern Str255 W2REPORTS_FIELD17[5];
extern Str255 W2REPORTS_STATEID[5];
extern Str255 W2REPORTS_STATEID2[5];
// The 1099 unit's: only V11W2REPORTS_CNAME is printed (the 1096's payer block).
extern Str255 V11W2REPORTS_CNAME[5];

// The value of a W-2 field item from the form on screen (W2REPORTUTILS_THETEXTS
// and THECHKBXS), MacRoman.
void W2REPORTS_GETTHEFIELD(TemplateHndl item, Str255& text, bool is1099);
// Adds the box-14 lines of the W-2 on screen to the box-14 code sums
// (W2REPORTUTILS_THESUBTOTALS[1..3], by the mapping's box-14 code letters).
void W2REPORTS_ADDTOFIELD16TOTALS();

// Prepares copy `copy` (1..4) of a W-2 sheet from one queued W-2: its per-copy
// texts (all four copies on the employee pass), the form window's fields, the
// box-14 code sums (not on the employee pass) and the value texts of the
// copy's items (every item on the employee pass). The 1099 side does nothing:
// its sheet reads its records from the queue.
void W2REPORTS_FILLONEW2PAGE(const yearend::W2QData& rec, SmallInt copy, bool employeeCopy, bool is1099);
// Empties one copy (all four on the employee pass): per-copy texts and value
// texts; fixed texts keep theirs.
void W2REPORTS_BLANKONEW2PAGE(SmallInt copy, bool employeeCopy);

// ---- Drawing a sheet --------------------------------------------------------------

// Draws every item of the loaded template once, in list order, into the
// current port, moved by the W-2 unit's offsets. pass: 1 federal, 2 employer,
// 3 employee (1 for summaries). tally has no visible effect.
void W2REPORTS_PRINTONEFROMQUEUE(bool is1099, bool tally, SmallInt pass);
// The 1099 unit's sheet `page` (from 1) of the run: its boxes read from the
// current 1099 queue (V11W2REPORTS_TEN99QUEUENAME) by SheetRecord with the
// template's forms per sheet; during a 1096 the value texts.
void V11W2REPORTS_PRINTONEFROMQUEUE(bool is1099, bool tally, SmallInt pass, SmallInt page);

// Year-end forms: gathering one employee's W-2 or 1099 amounts from the
// pay history (W2Gather.cpp), the box-line texts of boxes 12 and 14
// (W2BoxLines.cpp), and the Get Value command that links a form field to a
// payroll item (W2GetValue.cpp).
//
// The employee shown is held in W2REPORTUTILS_THEW2DATA (a W2Data, memory
// only); the form window copies it into its fields (W2REPORTUTILS_FILLTHEFORM,
// or yearend::FormFromW2Data without a window). Money is in cents. Box texts
// hold amounts as decimal text with a point and two decimals, no thousands
// separators. A box line text holds up to three lines separated by carriage
// returns, each a code, a blank and an amount.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "yearend/FormData.h"

// ---------------------------------------------------------------------------
// The in-memory form.

// The twelve totals of W2Data, in cents.
enum W2Total : int {
    w2tFederalTax = 0,
    w2tFederalWages,
    w2tSocSecTax,
    w2tSocSecWages,
    w2tSocSecTips,
    w2tMedicareTax,
    w2tMedicareWages,  // Medicare wages and tips
    w2tAdvanceEIC,
    w2tAllocatedTips,
    w2tDependentCare,
    w2tBox11,
    w2tSpare,  // only ever cleared
    w2tCount
};

// The employee shown in a form window (memory only).
struct W2Data {
    Str255 firstText;    // the W-2's field 2 / the 1099's field 1 (filled by the form window)
    Str255 address;      // street, carriage return, city line (W-2 field 35)
    Str255 box14;        // the box-14 text (W-2 field 16)
    Str255 fourthText;   // emptied before each employee
    PStr<50> box[51];    // box texts by field number 1..50 ([0] unused)
    SmallInt year = 0;   // the form year
    LongInt totals[w2tCount] = {};
    SmallInt stateIndex[2] = {-1, -1};  // deduction index of state 1, 2; -1 = not yet found
    SmallInt localIndex[2] = {-1, -1};  // locality 1, 2
    LongInt stateTax[2] = {}, stateWages[2] = {};
    LongInt localTax[2] = {}, localWages[2] = {};
    PStr<12> stateName[2], localName[2];
    bool check[9] = {};  // the eight W-2 check boxes, [1..8]
};

// A field's link to a payroll item (W2REPORTUTILS_THELINKS).
enum : Byte { lkNone = 0, lkIncome = 1, lkDeduction = 2, lkEmployer = 3, lkGeneral = 8 };
// The general-line codes of a kind-8 link: 1..6 match the pay-history lines
// of kind 8 with that code; 7..9 are the check totals.
enum : SmallInt { glRegularPay = 1, glEICPayment = 6, glGrossPay = 7, glAdjGrossPay = 8, glNetPay = 9 };
struct LinkVar {
    Byte kind = lkNone;
    SmallInt item = 0;  // kinds 1..3: the item's record index from 0; kind 8: the general-line code
};

extern W2Data W2REPORTUTILS_THEW2DATA;
extern LinkVar W2REPORTUTILS_THELINKS[51];  // [1..50]
// The pay history of the employee gathered last (folder id and name).
extern FSSpec W2REPORTUTILS_CURRFILE;
extern PStr<15> W2REPORTUTILS_STATESTRING1;
extern PStr<15> W2REPORTUTILS_STATESTRING2;
// Position of the current employee in "Master List", from 0.
extern SmallInt W2REPORTUTILS_ONFILENUMBER;
extern bool W2REPORTUTILS_NOWONLASTONE;
// The walk of the W-2 window goes back (Previous): contractors of the list
// are passed over towards its start.
extern bool W2REPORTUTILS_WALKSBACK;
// The employee list chosen; the name "NONE" makes the list walk ask for one.
extern FSSpec W2REPORTUTILS_EZREPLY;
// W2REPORTUTILS_TEMPMENU (FormData.h): item 1 next, item 2 previous employee.
// The 1099 kind of the form window: 1 Div, 2 Int, 3 Misc.
extern SmallInt W2REPORTUTILS_WHICH1099;
// The form window (nil without one) and its active field.
extern WindowPtr W2REPORTUTILS_W2PREVWINDOW;
extern Byte W2REPORTUTILS_CURRENTTEXT;

// ---------------------------------------------------------------------------
// Gathering.

// Reads the employee at W2REPORTUTILS_ONFILENUMBER of the employee list
// (the one chosen in W2REPORTUTILS_EZREPLY, else "Master List"; the name
// "NONE" asks for one) into W2REPORTUTILS_THEW2DATA, emptying the boxes of
// the employee before; false when the list cannot be opened or the position
// is past its end. At the start of a 1099 run (position 0) the federal-form
// items are loaded first.
bool W2REPORTUTILS_READW2DATA(bool is1099);
// Gather one employee, named by the employee file, into W2REPORTUTILS_THEW2DATA;
// false when the employee file or its pay history cannot be opened. Every
// field linked in W2REPORTUTILS_THELINKS shows its link total (a W-2's box 14
// as a line under the box-14 text); a 1099's federal withholding goes into
// the federal tax box of its kind (W2REPORTUTILS_WHICH1099).
bool W2REPORTUTILS_READTHEW2(const Str255& fileName, LongInt dirID);
bool W2REPORTUTILS_READTHE1099(const Str255& fileName, LongInt dirID);
// Copies W2REPORTUTILS_THEW2DATA into the form window's fields and check boxes.
void W2REPORTUTILS_FILLTHEFORM(bool is1099);
// Whether the calendar year of date is the form year.
bool W2REPORTUTILS_THISDATEINCLUDED(LongWord date);
// "Last, First M": firstPart false gives what stands before the first comma
// (the whole name without one); true what follows ", " (empty without a comma).
Str255 W2REPORTUTILS_RETURNNAMEPART(const Str255& name, bool firstPart);
// The name shown for a state or locality deduction (record index item): the
// state's two-letter abbreviation for a state income tax of the tax tables,
// else the item's title.
void W2REPORTUTILS_GETTHETITLE(SmallInt item, Str255& title);
// Asks for one employee file and gathers its W-2; false when the user cancels.
bool W2REPORTUTILS_OPEN1FILE();
// Asks for an employee list and gathers its first employee; false on cancel.
bool W2REPORTUTILS_SWITCHW2EZENTRY(bool is1099);

// ---------------------------------------------------------------------------
// Box lines.

void W2REPORTUTILS_SPLITINTOLINES(const Str255& s, Str255& line1, Str255& line2, Str255& line3);
// Line lineNo (1..3) of s: its code (empty for an empty line) and amount; the result is the amount.
LongInt W2REPORTUTILS_SPLITBOXLINE(const Str255& s, LongInt& amount, Str255& code, SmallInt lineNo);
// Line lineNo of s becomes code, a blank and (its amount + amount) (BoxLine).
void W2REPORTUTILS_STUFFBOXLINE(Str255& s, LongInt amount, const Str255& code, SmallInt lineNo);
// Adds amount into the box-12 slot of code in W2REPORTUTILS_THEW2DATA (the
// slot with that whole code, else the first empty one; dropped when none).
void W2REPORTUTILS_STUFFBOX12(LongInt amount, const Str255& code);
// The lines of s whose amount is not 0, rebuilt (BoxLine) and joined without a trailing return.
Str255 W2REPORTUTILS_YANKOUTZEROS(const Str255& s);
// The sum of the amounts of lines 1..3.
LongInt W2REPORTUTILS_PULLDOLLARAMOUNTS(const Str255& s);

// ---------------------------------------------------------------------------
// Get Value (dialog 1229).

inline constexpr SmallInt kGetValueDialogID = 1229;
enum : SmallInt {
    gvOK = 1,
    gvCancel = 2,
    gvList = 4,
    gvKeepLink = 5,
    gvAdd = 6,
    gvReplace = 7,
    gvPeriod = 8,
    gvPeriodText = 9,
    gvNewLine = 10,
    gvHelp = 11,
};
inline constexpr SmallInt kGetValueHelpPage = 164;

extern DialogPtr W2REPORTUTILS_W2VARLISTDIALOG;
extern ListHandle W2REPORTUTILS_W2VARLISTLIST;
// Rows of the list: first income, last income (the general lines follow it),
// first deduction, first employer contribution.
extern SmallInt W2REPORTUTILS_W2FINCLINE;
extern SmallInt W2REPORTUTILS_W2FGENLINE;
extern SmallInt W2REPORTUTILS_W2FWITHLINE;
extern SmallInt W2REPORTUTILS_W2FEMPLINE;

// Builds the list of dialog 1229 and shows the report period.
void W2REPORTUTILS_LOADINLISTOFVARS();
// Runs dialog 1229 for field W2REPORTUTILS_CURRENTTEXT.
void W2REPORTUTILS_GETVAR();
// Computes the value of the current field's link and writes it into the field.
void W2REPORTUTILS_READTHEVAR();

namespace yearend {

// Cents as form text: "1234.56", "-0.05", "0.00" (no thousands separators).
std::string CentsText(int64_t cents);
// The cents of a typed amount: an optional "-", digits, commas (ignored) and
// at most one point; decimals past two are cut. 0 for any other text.
int64_t ParseCents(std::string_view text);
// PULLDOLLARAMOUNTS without the 32-bit limit.
int64_t BoxLineSum(const Str255& s);
// The code and amount of one box line ("DD 250.00"): the code is what
// stands before the first blank; a line of an amount alone ("100.00") has no
// code; any other line without a blank: its first character, the amount
// after the second.
void ParseBoxLine(std::string_view line, std::string& code, int64_t& amount);
// One box line: the code, a blank and the amount; the amount alone without a code.
std::string BoxLine(const std::string& code, int64_t amount);
// A LongInt from a 64-bit total, held at the ends of the LongInt range.
LongInt ClampToLongInt(int64_t value);

// The form texts of the in-memory form, as W2REPORTUTILS_FILLTHEFORM fills them.
FormTexts FormFromW2Data(const W2Data& data, bool is1099);

// The total of a link over the checks of the year in a pay history
// (recsFile names the ".RECS" file, as W2REPORTUTILS_CURRFILE does): the full
// amounts of the lines of the linked item or general line, or the gross,
// adjusted gross or net pay for general lines 7 to 9. 0 when the file
// cannot be read.
int64_t LinkValue(const LinkVar& link, const FSSpec& recsFile, SmallInt year);

// The federal withholding field of a 1099 kind (1 Div, 2 Int, 3 Misc).
int FederalTaxField1099(int which1099);

// Makes dialog 1229 hidden, its list built (W2REPORTUTILS_W2VARLISTDIALOG);
// the form window calls it when it opens. False when it cannot be made.
bool CreateGetValueDialog();
// Disposes of dialog 1229.
void DisposeGetValueDialog();

// The field texts of the form on screen, by field number: the form window's
// text fields, or, without a form window, this in-memory copy.
std::string FieldText(int field);
void SetFieldText(int field, const std::string& text);

}  // namespace yearend

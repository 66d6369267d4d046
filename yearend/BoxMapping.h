// The W-2 box mapping (which payroll items go into which W-2 box, kept once
// per company), the form print options and the federal-form item set.
//
// The mapping is 'W2mt' 129 in the resource fork of the open company's file
// (type name "W2MatchHndl"). Every item choice is the item number of a popup
// of the mapping dialog 3505: 1 means none; the payroll items start at 3, in
// the order of their records, so the record index is the choice minus 3.
//
// Box-12 and box-14 codes are whole codes of up to two characters ("D", "DD",
// "AA"). The first 248 bytes keep the older stored layout, whose code fields
// hold one character; the whole codes follow in a tail (bytes 248 to 269).
// A record written by this program carries both (the older fields hold the
// first character); an older 248-byte record is read with its one-character
// codes copied into the tail. Everyone reads the codes through Box12Code and
// Box14Code.
#pragma once

#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
struct W2MatchRec {
    LongInt nextControl;        // 0: next control number for box a; 0 = none
    SmallInt federal;           // 4: federal income tax deduction
    SmallInt socialSecurity;    // 6: social security tax deduction
    SmallInt medicare;          // 8: Medicare tax deduction
    SmallInt allocatedTips;     // 10: allocated tips income
    SmallInt otherIncome;       // 12: a further income choice (kept, not gathered)
    SmallInt dependentCare;     // 14: dependent care benefits income
    SmallInt box11;             // 16: nonqualified plans deduction
    SmallInt box12a;            // 18: box 12a deduction, always equal to box12[0]
    SmallInt box12[4];          // 20: box 12a-12d deductions
    PStr<1> box12Letters[4];    // 28: first character of each box-12 code (older layout)
    SmallInt box14[3];          // 36: box 14 line 1-3 deductions
    PStr<1> box14Letters[3];    // 42: first character of each box-14 code (older layout)
    PStr<15> stateIDs[10];      // 48: employer's state ID number of state rows 1-10
    SmallInt stateTax[10];      // 208: state income tax deduction of rows 1-10
    SmallInt localTax[10];      // 228: local income tax deduction of rows 1-10
    // ---- the tail (missing from older records) ----
    PStr<2> box12Codes[4];      // 248: whole box-12 codes
    PStr<2> box14Codes[3];      // 260: whole box-14 codes
    uint8_t spare269;           // 269: 0
};
// Form print options ('W2Df' 1 for the W-2 window, 2 for the 1099 window, in
// "Pay Defaults"; type name "W2DefHndl").
struct POptions {
    FSSpec templateFile;        // 0: the form template last used
    Boolean flag1;              // 70: initially true
    Boolean flag2;              // 71: initially true
    SmallInt number;            // 72: initially 41
};
// The federal-form item set ('FdFr' 1000 in "Pay Defaults", type name
// "FedFormHndl"): entries 1-3 the social security, Medicare and federal income
// tax deductions as 1-based positions in the deduction list (32766 none).
struct FedFormRec {
    LongInt entries[5];
};
#pragma pack(pop)
static_assert(sizeof(W2MatchRec) == 270, "W2MatchRec is stored as 248 bytes plus the 22-byte code tail");
static_assert(offsetof(W2MatchRec, box12) == 20 && offsetof(W2MatchRec, box12Letters) == 28 &&
              offsetof(W2MatchRec, box14) == 36 && offsetof(W2MatchRec, box14Letters) == 42 &&
              offsetof(W2MatchRec, stateIDs) == 48 && offsetof(W2MatchRec, stateTax) == 208 &&
              offsetof(W2MatchRec, localTax) == 228 && offsetof(W2MatchRec, box12Codes) == 248 &&
              offsetof(W2MatchRec, box14Codes) == 260);
static_assert(sizeof(POptions) == 74, "POptions is stored as 74 bytes");
static_assert(sizeof(FedFormRec) == 20, "FedFormRec is stored as 20 bytes");

// The mapping of the open company (loaded by W2REPORTUTILS_SELECTVARIABLES or
// yearend::LoadW2Match; the gathering advances nextControl in memory).
extern W2MatchRec W2REPORTUTILS_THEW2MATCH;
// The print options of the open form window.
extern POptions W2REPORTUTILS_THEPOPTIONS;
// The federal-form choices (entries 1-3 of 'FdFr' 1000): 0 at start-up.
extern SmallInt W2REPORTUTILS_W2FICAIS;
extern SmallInt W2REPORTUTILS_W2MEDICAREIS;
extern SmallInt W2REPORTUTILS_W2FEDERALIS;

// Loads the mapping and runs dialog 3505; true when the user clicked OK (the
// mapping is then saved; a failed save is told and the mapping in memory
// serves the run), false on Cancel, or after a message when the company
// file's mapping cannot be read.
Boolean W2REPORTUTILS_SELECTVARIABLES(Boolean is1099);
// The action routine of the mapping dialog's scroll bar: one row per click.
void W2REPORTUTILS_SCROLLW2SETUP(ControlHandle control, ControlPartCode part);
// Loads W2REPORTUTILS_THEPOPTIONS from 'W2Df' id (save false) or stores it
// there (save true); a missing resource is created.
void W2REPORTUTILS_GETTHEDEFAULTS(SmallInt id, Boolean save);
// The federal-form items dialog 820 over 'FdFr' 1000; true when OK was clicked.
Boolean W2REPORTUTILS_SETYEAR(Boolean b);

namespace yearend {

inline constexpr ResType kW2MatchType = FourCC("W2mt");
inline constexpr SmallInt kW2MatchID = 129;
inline constexpr LongInt kW2MatchOldBytes = 248;
inline constexpr LongInt kW2MatchBytes = LongInt(sizeof(W2MatchRec));
inline constexpr ResType kPOptionsType = FourCC("W2Df");
inline constexpr ResType kFedFormType = FourCC("FdFr");
inline constexpr SmallInt kFedFormID = 1000;
inline constexpr LongInt kFedFormNone = 32766;
// The popup choice that means none.
inline constexpr SmallInt kNoChoice = 1;

// The mapping with nothing chosen: control number 0, every choice 1, no codes.
W2MatchRec DefaultW2Match();
// The record index of a popup choice (choice - 3), or -1 for none.
inline int ChoiceIndex(SmallInt choice) { return choice >= 3 ? choice - 3 : -1; }

// Loads 'W2mt' 129 of the open company into W2REPORTUTILS_THEW2MATCH, creating
// it with the default mapping when missing (no dialog). False when the
// company file cannot be opened or the new resource not written.
bool LoadW2Match();
// Writes the whole in-memory mapping into 'W2mt' 129.
bool SaveW2Match();

// The 1099 box links of a form kind (1 Div, 2 Int, 3 Misc), kept with the
// company like the W-2 box mapping: 'T9lk' 128 + kind in the company file,
// 150 bytes, for the form's fields 1 to 50 in order the link's kind (one
// byte, lkNone for none) and item (two bytes, big-endian), as Get Value makes
// them. The 1099 form window starts from them, and a link kept in Get Value
// is saved in them. A missing or short resource gives no links.
inline constexpr ResType k1099LinksType = FourCC("T9lk");
inline constexpr ResID k1099LinksBaseID = 128;
// kinds[field] and items[field] for fields 1..50 (index 0 unused).
struct Form1099Links {
    Byte kinds[51] = {};
    SmallInt items[51] = {};
};
Form1099Links Load1099Links(int which1099);
bool Save1099Links(int which1099, const Form1099Links& links);
// Writes only the in-memory next control number into the stored 'W2mt' 129,
// leaving the rest of the stored mapping as it stands (a missing mapping is
// created with the defaults and this number). The end of a W-2 run calls it.
bool SaveNextControlNumber();
// Loads 'FdFr' 1000 of "Pay Defaults" into W2REPORTUTILS_W2FICAIS,
// W2MEDICAREIS and W2FEDERALIS (created with 32766 in every entry when
// missing; a record that cannot be added is logged and the globals still
// set). False only when "Pay Defaults" cannot be opened. A 1099 run calls it
// before gathering.
bool LoadFedFormItems();
// Dialog 820 over 'FdFr' id of "Pay Defaults" (made when missing: no
// choice, and for the unemployment form the unused third choice 1): the
// first, second and third choices (entries 2, 0 and 1) as positions from 1 in
// the deduction list, or in the employer-paid list for the unemployment form
// (which relabels its first two choices and hides the third). deductions
// chooses the dialog's wording. True when OK was clicked and the choices
// saved; Cancel gives back the stored choices.
bool RunFedFormItems(SmallInt id, bool unemployment, bool deductions, SmallInt& first, SmallInt& second,
                     SmallInt& third);

// The whole code of box-12 slot 1..4 (a..d) / box-14 line 1..3 of
// W2REPORTUTILS_THEW2MATCH as typed (compare them ignoring case); empty
// outside the range.
std::string Box12Code(int slot);
std::string Box14Code(int line);
// Sets them (cut to two characters; the older one-character field gets the first).
void SetBox12Code(W2MatchRec& match, int slot, const std::string& code);
void SetBox14Code(W2MatchRec& match, int line, const std::string& code);
// RETURNSTATEIDLOC of the mapping dialog: the company's employer ID number
// for the state whose postal abbreviation begins text (the title of a state
// tax item); empty when it has none.
Str255 ReturnStateIDLoc(const Str255& text);
// The W-2 boxes that take the figures of a deduction item the mapping
// chooses: the federal income tax (boxes 1-2), social security (3-4), its
// tips (7), Medicare (5-6), the state (15-17) and local (18-20) income taxes.
enum W2TaxBoxes { w2bFederal, w2bSocialSecurity, w2bSocialSecurityTips, w2bMedicare, w2bState, w2bLocal, w2bCount };
// The deduction items (record indexes) that a year's pay holds figures of,
// for each of those groups of boxes: lines withheld or with wages, and for
// box 7 social security lines with tips.
struct W2YearFigures {
    std::vector<SmallInt> items[w2bCount];
};
// The W-2 boxes that print 0.00 or empty while the year holds figures for
// them, because the mapping takes none of those items for them; as they are
// named to the person ("boxes 3-4 (social security), 7 (tips) and 15-17
// (state)"); empty when none.
std::string UnmappedW2Boxes(const W2MatchRec& match, const W2YearFigures& figures);
// What the pay histories of the W-2 run's employees (its list, 1099
// recipients left out) hold for those boxes in the year.
W2YearFigures YearW2Figures(SmallInt year);
// Fills the tail of a record read in the older 248-byte form from its
// one-character codes.
void UpgradeOldW2Match(W2MatchRec& match);

}  // namespace yearend

// The W-3 and 1096 summaries: the employer's fields of the W-3 dialog kept in
// the company file ('W3pf' 128), the totals over a group of queued forms, the
// two summary dialogs and the filling of a summary sheet and of a W-2
// subtotal copy.
//
// Totals are summed in 64-bit cents and only become text at the end, so a
// large queue never wraps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/TemplateFiles.h"
#include "platform/Dialogs.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// The W-3 dialog's employer fields (520 bytes, "W3DataHandle", no numbers):
// texts 1-4 are items 12, 33, 36, 37 (5-10 stay empty); flags 1-7 are check
// boxes 27, 38, 40, 42, 44, 46, 48 (the kinds of payer); flag 8 is the kind
// of employer, set for radio button 8 ("501c non-govt.") and clear for 7
// ("None apply", so a record of an earlier version reads as none apply);
// flags 9-10 stay false.
struct W3DataRec {
    PStr<50> texts[10];
    Boolean flags[10];
};
#pragma pack(pop)
static_assert(sizeof(W3DataRec) == 520);

namespace yearend {
struct W2QData;
struct New1099QueueRec;

inline constexpr ResType kW3DataType = FourCC("W3pf");
inline constexpr SmallInt kW3DataID = 128;
inline constexpr SmallInt kW3DialogID = 174;
inline constexpr SmallInt k1096DialogID = 175;
inline constexpr SmallInt kFormsMenuID = 1227;

// Template item kinds of summary sheets.
enum : SmallInt { kSummaryW2Field = 220, kSummaryDataField = 230, kSummaryCheckField = 231 };

// The records [first, end) (from 0) of the group that ends at record `last`
// (from 1): from the start of the block of 32766 records holding `last` up to
// it; -1 stands for the first 32766 records. Clipped to count.
struct QueueGroup {
    std::size_t first = 0, end = 0;
};
QueueGroup GroupOf(SmallInt last, std::size_t count);

// Cents as money text with two decimals, the way UTILITIES_DOLLARTOSTRING
// writes it, for any 64-bit amount.
std::string TotalText(int64_t cents);

// The sum in cents of one W-2 field over a group (field: a slot number, or
// -17 / 17 for the box 12a amount kept in the fourth long string).
int64_t W3FieldTotal(const std::vector<W2QData>& queue, int field, SmallInt last = -1);
// The sum in cents of one 1099 string (1..33) over a group.
int64_t Field1099Total(const std::vector<New1099QueueRec>& queue, int field, SmallInt last = -1);
// The first non-empty text of a W-2 slot over a group (empty when none has one).
std::string W3FirstText(const std::vector<W2QData>& queue, int field, SmallInt last = -1);
// The sum in cents of the box-12 amounts (12a-12d) whose code is one of
// `codes`, matched whole and ignoring case and blanks ("DD" is never "D").
int64_t Box12CodeTotal(const std::vector<W2QData>& queue, const std::vector<std::string>& codes,
                       SmallInt last = -1);
// The codes whose amounts make the W-3's box 12a, deferred compensation.
const std::vector<std::string>& W3Box12aCodes();
// True when the forms of the queue name more than one distinct state (the
// first- and second-state abbreviations, fields 21 and 24, ignoring case).
bool MoreThanOneState(const std::vector<W2QData>& queue);

// The 1096's totals over a 1099 queue of kind (1 Div, 2 Int, 3 Misc): the
// federal income tax withheld and the total amount reported.
int64_t Total1096FederalTax(const std::vector<New1099QueueRec>& queue, int kind);
int64_t Total1096Reported(const std::vector<New1099QueueRec>& queue, int kind);

// The employer block: name, street, second address line (when there is one),
// "city, state  zip", lines separated by carriage returns (MacRoman).
std::string EmployerBlock();

// What a summary's template items are filled from, besides the queue: the
// dialog's texts by item number and its check boxes and radio button.
struct SummaryInputs {
    std::array<std::string, 52> item;  // MacRoman texts of dialog items 1..51
    std::array<bool, 11> flag{};       // W-3: 1..7 the kinds of payer (check boxes), 8 "None apply", 9 "501c non-govt." (box b)
    bool federalIDChosen = true;       // 1096: radio button 7 (else 8)
};
// The text of one template item on the W-3 (kinds 230, 231 and 220; every
// other kind gives empty text), over the whole W-2 queue.
std::string W3ItemText(const TemplateRec& item, const std::vector<W2QData>& queue, const SummaryInputs& in);
// The text of one template item on the 1096 of kind which1099.
std::string Item1096Text(const TemplateRec& item, int which1099, const SummaryInputs& in);
// The value of a W-2 field item (kind 220) on a summary or a subtotal copy
// for the group ending at last.
std::string W3W2FieldText(const TemplateRec& item, const std::vector<W2QData>& queue, SmallInt last);

// The W-3 dialog's employer fields of the open company ('W3pf' 128 of the
// company file): a missing resource or company gives an empty record.
W3DataRec LoadW3Data();
// Writes them back (the resource is made when missing); false on failure.
bool SaveW3Data(const W3DataRec& data);

// The template a summary fills and draws (nil when none is loaded).
TemplateHndl& SummaryTemplate();
// Fills every item of the summary template with its value text (cut to 50);
// fixed texts are drawn into the current port at once (W-3 only).
void FillSummaryTemplate(bool is1096, const SummaryInputs& in);
}  // namespace yearend

// The W-3 dialog (dialog 174): runs until Cancel.
void W2REPORTS_PRINTW31096SUMMARY(bool is1096, DialogPtr parent, const Str255& title);
// The 1096 dialog (dialog 175): runs until Cancel.
void V11W2REPORTS_V11PRINTW31096SUMMARY(bool is1096, DialogPtr parent, const Str255& title);
// Fills the loaded template from the dialog and the queue and draws the sheet.
void W2REPORTS_HANDLESUMMARYPRINT(bool is1096, DialogPtr dialog);
void V11W2REPORTS_HANDLESUMMARYPRINT(bool is1096, DialogPtr dialog);
// The sum of one W-2 field over the group ending at last, as money text.
void W2REPORTS_GETW3TOTALS(SmallInt field, SmallInt last, Str255& text);
// The same over the current 1099 queue (V11W2REPORTS_TEN99QUEUENAME).
void V11W2REPORTS_GET1099TOTALS(SmallInt field, SmallInt last, Str255& text);
// The first non-empty text of a slot over the group; text unchanged when none.
void W2REPORTS_GETW3TEXTVALUE(SmallInt field, SmallInt last, Str255& text);
// The W-2 queue's forms name more than one distinct state.
bool W2REPORTS_MORETHANONESTATE();
// Sets the state ID numbers of both units from W2REPORTUTILS_MATCHSTATE1/2.
void W2REPORTS_GETMFSTATEIDS();
// The value of a W-2 field item (kind 220) for the group ending at last.
void W2REPORTS_GETTHEW3FIELD(TemplateHndl item, Str255& text, SmallInt last);
// The box-14 text of a subtotal copy from W2REPORTUTILS_THESUBTOTALS.
Str255 W2REPORTS_GETFIELD16SUBTOTALS();
// Fills copy `copy` (1..4) of the summary template as a subtotal copy.
void W2REPORTS_FILLONEW2SUMMARYPAGE(SmallInt copy, SmallInt last);

extern bool W2REPORTS_G_PRINTINGW3;
extern bool V11W2REPORTS_G_PRINTING1096;
extern PStr<30> W2REPORTS_MFSTATEID1;
extern PStr<30> W2REPORTS_MFSTATEID2;
extern PStr<30> V11W2REPORTS_MFSTATEID1;
extern PStr<30> V11W2REPORTS_MFSTATEID2;
// The two states whose employer IDs the summaries print (nothing sets them).
extern Str255 W2REPORTUTILS_MATCHSTATE1;
extern Str255 W2REPORTUTILS_MATCHSTATE2;
// The box-14 code sums of the W-2s placed since last cleared, cents, [1..3].
extern int64_t W2REPORTUTILS_THESUBTOTALS[4];

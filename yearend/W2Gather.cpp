// Gathering one employee's W-2 or 1099 amounts from the pay history: the
// year's totals of the mapped items, the box-12 and box-14 lines, at most two
// states and two localities, the linked fields, and the employee's name,
// number and address. Totals are summed in 64 bits; the W2Data record keeps
// LongInt totals, held at the ends of their range.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "payrun/SetPrintUnit.h"
#include "reports/standard/Nine41Utils.h"
#include "reports/standard/PageFrame.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "taxtables/engine/RBQueries.h"
#include "ui/Utilities.h"
#include "yearend/BoxMapping.h"
#include "yearend/FormData.h"
#include "yearend/W2ReportUtils.h"

// Walks an employee list, turns one person's pay-history lines into form amounts, and copies the
// result into the window's text fields. READW2DATA finds the entry at ONFILENUMBER that suits the
// form, clears the boxes and calls READTHEW2 or READTHE1099. Both run WalkIncludedLines into a
// local Sums, add the linked totals, and then write the texts into THEW2DATA, which FILLTHEFORM
// shows through FormFromW2Data. The globals below carry the state between calls, so the year in
// THEW2DATA, THELINKS and MAXIMUMFIELDS must be set before an employee is gathered.
W2Data W2REPORTUTILS_THEW2DATA;
LinkVar W2REPORTUTILS_THELINKS[51];
FSSpec W2REPORTUTILS_CURRFILE{};
PStr<15> W2REPORTUTILS_STATESTRING1;
PStr<15> W2REPORTUTILS_STATESTRING2;
SmallInt W2REPORTUTILS_ONFILENUMBER = 0;
bool W2REPORTUTILS_NOWONLASTONE = false;
bool W2REPORTUTILS_WALKSBACK = false;
FSSpec W2REPORTUTILS_EZREPLY{};
SmallInt W2REPORTUTILS_WHICH1099 = yearend::k1099Misc;
WindowPtr W2REPORTUTILS_W2PREVWINDOW = nullptr;
Byte W2REPORTUTILS_CURRENTTEXT = 0;

namespace {

// Puts the globals above back to their starting values, so a global added there needs a line here
// too. The starting values must agree in both places, for example k1099Misc for the 1099 kind.
void ResetGatherState() {
    W2REPORTUTILS_THEW2DATA = W2Data{};
    for (LinkVar& link : W2REPORTUTILS_THELINKS) link = LinkVar{};
    W2REPORTUTILS_CURRFILE = FSSpec{};
    W2REPORTUTILS_STATESTRING1 = PStr<15>();
    W2REPORTUTILS_STATESTRING2 = PStr<15>();
    W2REPORTUTILS_ONFILENUMBER = 0;
    W2REPORTUTILS_NOWONLASTONE = false;
    W2REPORTUTILS_WALKSBACK = false;
    W2REPORTUTILS_EZREPLY = FSSpec{};
    W2REPORTUTILS_WHICH1099 = yearend::k1099Misc;
    W2REPORTUTILS_W2PREVWINDOW = nullptr;
    W2REPORTUTILS_CURRENTTEXT = 0;
}
const GlobalReset kResetGather(&ResetGatherState);

// The highest field number the arrays can hold: THELINKS has 51 entries with entry 0 unused. Loops
// take the smaller of this and MAXIMUMFIELDS, so a larger field count cannot run past the arrays.
constexpr int kLastField = 50;
// Bits of a pay-history line's flag word.
constexpr int kNotAdjustedGrossBit = 21;
// This bit and the next one are tested by the 1099 gathering alone. The W-2 gathering recognises
// state and local tax by the mapped items instead.
constexpr int kStateTaxLineBit = 3;
constexpr int kLocalTaxLineBit = 4;
// Bit of the 'v10d' flag word that marks third-party sick pay.
constexpr int kThirdPartySickBit = 5;
// Box-12 codes of retirement plans (check box 3, retirement plan).
constexpr const char* kRetirementCodes[] = {"D", "E", "F", "G", "H", "S", "AA", "BB", "EE"};
// Box-14 codes that mark check box 7 (kept but not shown on the form).
constexpr const char* kBox7Codes[] = {"D", "E", "F", "G", "H", "S"};

// Counts bits from 0 at the low end. The cast to an unsigned word comes before the shift, so a
// word with its top bit set does not bring sign bits down.
bool Bit(LongInt word, int bit) { return (LongWord(word) >> bit) & 1u; }

// Changes the letters a to z and leaves other bytes as they are, so the result does not depend on
// the locale.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}
// Compares whole codes after raising the typed one to capitals: "aa" matches "AA", but "DD" does
// not match "D". The lists must therefore be written in capitals.
bool CodeIn(const std::string& code, const char* const* list, std::size_t count) {
    const std::string u = Upper(code);
    return std::any_of(list, list + count, [&u](const char* c) { return u == c; });
}

// A line's full amount: the amounts at both further rates belong to it.
int64_t FullAmount(const YTDRecord& row) {
    // The amounts are widened before they are added, so three large values cannot overflow on the
    // way to the 64-bit result.
    return int64_t(row.amount) + int64_t(row.amount2) + int64_t(row.amount3);
}
// The kind an item link names for a line: incomes paid outside the check
// and minimums are lines of income items too.
SmallInt LinkKindOfLine(const YTDRecord& row) {
    // Callers compare the result directly with LinkVar.kind, so the link kinds and the line kinds
    // must keep the same numbers. A link to an income item thus matches lines of three kinds.
    return row.kind == ytdIncomeNotPaid || row.kind == 5 ? SmallInt(ytdIncome) : row.kind;
}
// Works by exclusion: a line kind that is not a deduction, employer or general line counts as
// income, and so would a kind added later.
bool IsIncomeLine(const YTDRecord& row) {
    return row.kind != ytdDeduction && row.kind != ytdEmployer && row.kind != ytdGeneral;
}

// The totals of one gathering, in 64 bits.
struct Sums {
    // The totals are indexed by W2Total, the state and local pairs by the slot PlaceOf returns,
    // and link by field number. The zero initialisers matter because the walk only adds to them.
    int64_t totals[w2tCount] = {};
    int64_t stateTax[2] = {}, stateWages[2] = {}, localTax[2] = {}, localWages[2] = {};
    int64_t gross = 0, adjustedGross = 0, net = 0;
    int64_t link[kLastField + 1] = {};
    // The fields that receive the gross, adjusted gross and net pay (0: none).
    int grossField = 0, adjustedField = 0, netField = 0;
};

// The check totals and the links of one line (the part the W-2 and the 1099
// share with the Get Value command).
void AddCheckTotals(const YTDRecord& row, int64_t& gross, int64_t& adjusted, int64_t& net) {
    // A deduction lowers net pay by its first amount and leaves gross and adjusted gross alone.
    // With 1000.00 of regular pay and 200.00 of deductions, gross is 1000.00 and net is 800.00.
    if (row.kind == ytdDeduction) {
        net -= row.amount;
        return;
    }
    // Employer lines are no part of the check, so they change none of the three totals. AddLinks
    // still counts them for a field linked to such an item.
    if (row.kind == ytdEmployer) return;
    const int64_t full = FullAmount(row);
    net += full;
    // The line is already in net pay at this point, and leaving here keeps a reimbursement out of
    // both gross totals. Adding a 50.00 reimbursement to the example above gives net 850.00 with
    // gross still 1000.00.
    if (BITCHECKER_INCISANYREIMBURSEMENT(row.typeWord)) return;
    gross += full;
    // Adjusted gross is gross without the lines that carry this flag. Deductions are not
    // subtracted from it.
    if (!Bit(row.empFlags, kNotAdjustedGrossBit)) adjusted += full;
}

// Runs for each line of an included check and adds the line to the fields linked to its item. Two
// fields linked to the same item both receive the full amount.
void AddLinks(const YTDRecord& row, Sums& sums) {
    const int last = std::min<int>(W2REPORTUTILS_MAXIMUMFIELDS, kLastField);
    for (int field = 1; field <= last; ++field) {
        const LinkVar& link = W2REPORTUTILS_THELINKS[field];
        if (link.kind == lkNone) continue;
        // Gross, adjusted gross and net pay are complete only after the last line, so the field is
        // just remembered here and FinishLinks adds the total once. The range test needs the three
        // item codes to stay next to each other, in the order gross, adjusted, net.
        if (link.kind == lkGeneral && link.item >= glGrossPay && link.item <= glNetPay) {
            // The highest-numbered field linked to a total receives it.
            (link.item == glGrossPay ? sums.grossField : link.item == glAdjGrossPay ? sums.adjustedField
                                                                                   : sums.netField) = field;
            continue;
        }
        if (link.kind == LinkKindOfLine(row) && link.item == row.item) sums.link[field] += FullAmount(row);
    }
}

// Must run once, after the walk and before sums.link is read. A second call would add the totals
// again. Field 0 is unused, so 0 can mean that no field is linked to that total; this is also the
// case when no line was walked.
void FinishLinks(Sums& sums) {
    if (sums.grossField) sums.link[sums.grossField] += sums.gross;
    if (sums.adjustedField) sums.link[sums.adjustedField] += sums.adjustedGross;
    if (sums.netField) sums.link[sums.netField] += sums.net;
}

// The state or locality assignment of one tax line: slot 0 or 1 of the two
// found, -1 when both are taken by other items (warned once per employee).
int PlaceOf(SmallInt item, SmallInt (&found)[2], PStr<12> (&names)[2], bool& warned, const char* warning) {
    // Slots fill in order of appearance, and -1 marks a free one, so ClearPlaces must have run
    // first. Items 7, 9, 7 and 12 give slots 0, 1, 0 and -1: the second 7 joins the first, and 12
    // finds no room.
    for (int k = 0; k < 2; ++k) {
        if (found[k] == item) return k;
        if (found[k] == -1) {
            found[k] = item;
            Str255 title;
            W2REPORTUTILS_GETTHETITLE(item, title);
            // The name is looked up once, when the item takes the slot, and later lines of the
            // same item reuse it.
            names[k] = PStr<12>(title);
            return k;
        }
    }
    // The flag belongs to the caller and lasts for one gathering, so further lines of a third
    // state pass silently. Their amounts go into neither slot.
    if (!warned) {
        warned = true;
        utilities::StopMessage(Str255(warning));
    }
    return -1;
}

constexpr const char* kMoreStatesText =
    "The current employee has apparently paid state tax to more than two states.  I am only going to work with "
    "the first two I found.";
constexpr const char* kMoreLocalitiesText =
    "The current employee has apparently paid local tax to more than two cities.  I am only going to work with "
    "the first two I found.";

// A field number outside 1 to 50 is ignored, so field 0 or a number past the record writes
// nothing.
void PutText(int field, const std::string& text) {
    if (field >= 1 && field <= kLastField) W2REPORTUTILS_THEW2DATA.box[field] = PStr<50>::fromBytes(text);
}
void PutCents(int field, int64_t cents) { PutText(field, yearend::CentsText(cents)); }

// Reads the employee's record; the alert of a file that cannot be opened.
bool ReadEmployee(const Str255& fileName, LongInt dirID, NewRecord& rec, bool tell) {
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, dirID, fileName, fsRdPerm, &ref);
    if (err == noErr) {
        // The read takes the count by address, so it needs a variable that starts at the full
        // record size.
        LongInt count = sizeof rec;
        err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
        // Closing comes before the error is looked at, so the file does not stay open after a
        // failed read.
        FSClose(ref);
    }
    if (err != noErr && tell)
        utilities::StopMessage(Str255("Error #" + std::to_string(err) + " opening \"") + fileName +
                               "\".  I am skipping this file.");
    return err == noErr;
}

// Bit 5 of the employee's 'v10d' flag word (third-party sick pay).
bool ThirdPartySick(const Str255& fileName, LongInt dirID) {
    // Opening a resource file can change the current one, which the rest of the program relies on.
    // It is remembered here and put back at the end on both paths, whether or not the open
    // succeeded.
    const SmallInt saved = CurResFile();
    const SmallInt ref = CARBONSUPPORT_MYOPENRFPERM(fileName, dirID, fsRdPerm);
    bool on = false;
    if (ref > 0) {
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kVersion10ResType, kEmployeeResID, Str255("version10DataHndl"))) {
            // A resource shorter than the present record may lack the flag word, so it is not read
            // and the answer stays false, the same as for a missing resource.
            if (GetHandleSize(h) >= LongInt(sizeof(version10DataRec)))
                on = Bit(reinterpret_cast<const version10DataRec*>(*h)->flags, kThirdPartySickBit);
            // The flag is copied out before the handle is released. After this line the pointer
            // into the resource is no longer valid.
            ReleaseResource(h);
        }
        CloseResFile(ref);
    }
    UseResFile(saved);
    return on;
}

// The posted checks of the employee's pay history (name ".RECS"), which
// W2REPORTUTILS_CURRFILE then names; false when it cannot be read.
bool ReadHistory(const Str255& fileName, LongInt dirID, std::vector<setprintunit::PostedCheck>& checks) {
    DISKUTILS_CHECKRECSFILE(fileName, dirID);
    W2REPORTUTILS_CURRFILE = FSSpec{};
    // The spec is filled in before the read. LinkValue takes a spec of this form and removes the
    // suffix again to get the employee's file name.
    W2REPORTUTILS_CURRFILE.parID = dirID;
    W2REPORTUTILS_CURRFILE.name = Str63(fileName + kPayHistorySuffix);
    OSErr err = noErr;
    checks = setprintunit::ReadPayHistory(fileName, dirID, &err);
    // An error counts as failure only when no check came back with it, so a history that was read
    // in part is still used. An empty history without an error is also accepted and yields a form
    // with zero amounts.
    return err == noErr || !checks.empty();
}

// Fills the numeric record only. The box texts are made from the 64-bit sums themselves, so a
// total too large for a LongInt is held at the limit here while its box text keeps the full value.
void StoreSums(const Sums& sums) {
    W2Data& d = W2REPORTUTILS_THEW2DATA;
    for (int t = 0; t < w2tCount; ++t) d.totals[t] = yearend::ClampToLongInt(sums.totals[t]);
    for (int k = 0; k < 2; ++k) {
        d.stateTax[k] = yearend::ClampToLongInt(sums.stateTax[k]);
        d.stateWages[k] = yearend::ClampToLongInt(sums.stateWages[k]);
        d.localTax[k] = yearend::ClampToLongInt(sums.localTax[k]);
        d.localWages[k] = yearend::ClampToLongInt(sums.localWages[k]);
    }
}

// Gives two lines split by a carriage return, such as "12 Oak Street", then "Springfield, IL
// 62701" with two blanks before the zip code.
std::string AddressText(const NewRecord& rec) {
    return std::string(rec.street.bytes()) + "\r" + std::string(rec.city.bytes()) + ", " +
           std::string(rec.state.bytes()) + "  " + std::string(rec.zip.bytes());
}

// Empties the boxes before the next employee of a list walk (the W-2 keeps
// fields 3 and 4, the 1099 fields 2 and 18).
void ClearForNextEmployee(bool is1099) {
    // Touches texts only. The year and the employer text in firstText stay for the next form,
    // while totals, places and W-2 check boxes are reset by the gathering functions.
    W2Data& d = W2REPORTUTILS_THEW2DATA;
    d.address = Str255();
    d.box14 = Str255();
    d.fourthText = Str255();
    const int last = std::min<int>(W2REPORTUTILS_MAXIMUMFIELDS, kLastField);
    for (int field = 1; field <= last; ++field) {
        const bool kept = is1099 ? (field == 2 || field == 18) : (field == 3 || field == 4);
        if (!kept) d.box[field] = PStr<50>();
    }
}

void EnableMenuItemIf(SmallInt item, bool on) {
    // Without a menu there is nothing to set, so the gathering also works when none is loaded. In
    // the form window's menu, item 1 is the next employee and item 2 the previous one.
    if (!W2REPORTUTILS_TEMPMENU) return;
    if (on)
        EnableMenuItem(W2REPORTUTILS_TEMPMENU, item);
    else
        DisableMenuItem(W2REPORTUTILS_TEMPMENU, item);
}

}  // namespace

// ---------------------------------------------------------------------------

bool W2REPORTUTILS_THISDATEINCLUDED(LongWord date) {
    // The calendar year of the posting date decides alone: a check posted on January 2 belongs to
    // the new year even when it pays for December work.
    DateTimeRec d{};
    SecondsToDate(date, &d);
    return d.year == W2REPORTUTILS_THEW2DATA.year;
}

// Splits names written as "Last, First": "Smith, John" gives "John" for the first part and "Smith"
// for the other. For "Smith," the start two places past the comma lies beyond the text, and the
// length test returns an empty first name instead of letting substr throw.
Str255 W2REPORTUTILS_RETURNNAMEPART(const Str255& name, bool firstPart) {
    const std::string_view text = name.bytes();
    const std::size_t comma = text.find(',');
    if (!firstPart) return Str255::fromBytes(comma == std::string_view::npos ? text : text.substr(0, comma));
    // A name without a comma counts as a last name as a whole, so its first-name part is empty.
    if (comma == std::string_view::npos) return Str255();
    // Every character after the comma but the one right after it.
    return Str255::fromBytes(comma + 2 <= text.size() ? text.substr(comma + 2) : std::string_view());
}

// Gives the name shown for a state or locality. The title is empty when the item cannot be read. A
// state tax item gets its state abbreviation instead of its title, and the title stays when the
// tax item or the abbreviation cannot be found.
void W2REPORTUTILS_GETTHETITLE(SmallInt item, Str255& title) {
    title = Str255();
    IncWithRec rec{};
    if (ReadItemRecord(kItemDeduction, item, rec) != noErr) return;
    title = Str255(rec.title);
    if (!BITCHECKER_DEDISSTATE(rec.typeWord)) return;
    // The tax item is fetched just to learn whether the table knows it. The list is given back at
    // once, and the abbreviation is then looked up by the table ID.
    RBTaxItemHndl taxItem = RBReturnTaxItem(rec.taxTableID);
    if (!taxItem) return;
    RBClearTaxList(&taxItem);
    char abbr[3] = {};
    RBReturnStateAbbr(RBReturnStateIDFromRBItem(rec.taxTableID), abbr);
    if (abbr[0]) title = Str255::fromBytes(abbr);
}

namespace {

// Forgets the states and localities of the form in memory.
void ClearPlaces(W2Data& d) {
    // The free mark is -1 because 0 is a real item number, the first in the deduction list.
    for (int k = 0; k < 2; ++k) {
        d.stateIndex[k] = d.localIndex[k] = -1;
        d.stateTax[k] = d.stateWages[k] = d.localTax[k] = d.localWages[k] = 0;
        d.stateName[k] = d.localName[k] = PStr<12>();
    }
}

// Adds a deduction line to the federal, social security and Medicare totals
// when its item is the one mapped to that tax.
void AddFederalLine(const YTDRecord& row, int federal, int socialSecurity, int medicare, Sums& sums) {
    // The three tests are independent, so an item mapped to more than one tax counts for each of
    // them. On a tax line, amount is the tax and rate holds the wages it was figured on.
    if (row.item == federal) {
        sums.totals[w2tFederalTax] += row.amount;
        sums.totals[w2tFederalWages] += row.rate;
    }
    if (row.item == socialSecurity) {
        sums.totals[w2tSocSecTax] += row.amount;
        sums.totals[w2tSocSecWages] += row.rate;
        // Tips are kept apart from social security wages but belong to Medicare wages. Wages of
        // 2000.00 with 300.00 of tips give social security wages 2000.00 and tips 300.00, and
        // Medicare wages 2300.00.
        sums.totals[w2tSocSecTips] += LineTips(row);
    }
    if (row.item == medicare) {
        sums.totals[w2tMedicareTax] += row.amount;
        sums.totals[w2tMedicareWages] += int64_t(row.rate) + int64_t(LineTips(row));
    }
}

// Every line of the checks posted in the form's period: the check totals,
// the links and the EIC payments take it first, then lineFn.
template <typename LineFn>
void WalkIncludedLines(const std::vector<setprintunit::PostedCheck>& checks, Sums& sums, LineFn&& lineFn) {
    // Adds to the Sums it is given, so each walk needs a fresh one. The date is tested once per
    // check, which means a check's lines are taken or left together.
    for (const setprintunit::PostedCheck& check : checks) {
        if (!W2REPORTUTILS_THISDATEINCLUDED(check.index.postingDate)) continue;
        for (const YTDRecord& row : check.rows) {
            AddCheckTotals(row, sums.gross, sums.adjustedGross, sums.net);
            AddLinks(row, sums);
            if (row.kind == ytdGeneral && row.item == ytdCodeEICPayment) sums.totals[w2tAdvanceEIC] += FullAmount(row);
            lineFn(row);
        }
    }
}

}  // namespace

// Fills the W-2 in memory for one employee file and returns false when the record or history
// cannot be read or the person is a 1099 contractor. The steps depend on their order: clear the
// totals and places, walk the lines, add the linked totals, then write the texts, with linked
// fields written last so that they win.
bool W2REPORTUTILS_READTHEW2(const Str255& fileName, LongInt dirID) {
    W2Data& d = W2REPORTUTILS_THEW2DATA;
    const W2MatchRec& match = W2REPORTUTILS_THEW2MATCH;
    Sums sums;
    W2REPORTUTILS_STATESTRING1 = PStr<15>();
    W2REPORTUTILS_STATESTRING2 = PStr<15>();

    NewRecord rec{};
    if (!ReadEmployee(fileName, dirID, rec, true)) return false;
    // A 1099 contractor has his 1099, never a W-2.
    if (CARBONSUPPORT_BTST(rec.flags, ef1099Recipient)) {
        utilities::StopMessage(Str255("\"" + fileName.utf8() + "\" is a 1099 contractor: contractors get a 1099, not a W-2."));
        return false;
    }
    const bool sickPay = ThirdPartySick(fileName, dirID);
    d.box[yearend::kW2SSN] = PStr<50>(rec.ssn);
    // The first and last name come from the file name, which has the form "Last, First". The 1099
    // takes the name from the employee's record instead.
    d.box[yearend::kW2FirstName] = PStr<50>(W2REPORTUTILS_RETURNNAMEPART(fileName, true));
    d.box[yearend::kW2LastName] = PStr<50>(W2REPORTUTILS_RETURNNAMEPART(fileName, false));
    d.address = Str255::fromBytes(AddressText(rec));

    std::vector<setprintunit::PostedCheck> checks;
    if (!ReadHistory(fileName, dirID, checks)) return false;

    // A fresh employee: totals, states and localities, check boxes.
    std::fill(std::begin(d.totals), std::end(d.totals), 0);
    ClearPlaces(d);
    std::fill(std::begin(d.check), std::end(d.check), false);
    // Has to follow the clearing of the check boxes, which would wipe it.
    d.check[yearend::kW2CheckThirdPartySick] = sickPay;
    // Box 12 is added up slot by slot: it starts empty, also when the same
    // employee is gathered again.
    for (int slot = 1; slot <= 4; ++slot) {
        d.box[yearend::kW2Box12CodeField[slot]] = PStr<50>();
        d.box[yearend::kW2Box12AmountField[slot]] = PStr<50>();
    }

    // Box 14 starts with a zero line for each mapped code.
    std::string box14;
    for (int line = 1; line <= 3; ++line) {
        const std::string code = yearend::Box14Code(line);
        if (!code.empty()) box14 += code + " 0.00";
        box14 += '\r';
    }
    d.box14 = Str255::fromBytes(box14);
    d.fourthText = Str255();

    using yearend::ChoiceIndex;
    bool warnedStates = false, warnedLocalities = false;
    WalkIncludedLines(checks, sums, [&](const YTDRecord& row) {
        if (row.kind == ytdDeduction) {
            const int item = row.item;
            // The mapping stores menu choices, and ChoiceIndex turns them into the item numbers
            // the lines carry.
            AddFederalLine(row, ChoiceIndex(match.federal), ChoiceIndex(match.socialSecurity),
                           ChoiceIndex(match.medicare), sums);
            if (item == ChoiceIndex(match.box11)) sums.totals[w2tBox11] += row.amount;
            for (int line = 1; line <= 3; ++line)
                if (item == ChoiceIndex(match.box14[line - 1]))
                    W2REPORTUTILS_STUFFBOXLINE(d.box14, row.amount, Str255(yearend::Box14Code(line)), SmallInt(line));
            for (int slot = 1; slot <= 4; ++slot)
                if (item == ChoiceIndex(match.box12[slot - 1]))
                    W2REPORTUTILS_STUFFBOX12(row.amount, Str255(yearend::Box12Code(slot)));
            // At most two states and two localities; a row's item counts once.
            for (int r = 0; r < 10; ++r) {
                // The state is recognised by its mapped item. The first of the ten rows with this
                // item supplies the state ID number.
                if (item != ChoiceIndex(match.stateTax[r])) continue;
                const int k = PlaceOf(row.item, d.stateIndex, d.stateName, warnedStates, kMoreStatesText);
                // A line that found no slot is left out of both tax and wages, so the two stay a
                // matching pair for the states that are shown.
                if (k >= 0) {
                    (k == 0 ? W2REPORTUTILS_STATESTRING1 : W2REPORTUTILS_STATESTRING2) = match.stateIDs[r];
                    sums.stateTax[k] += row.amount;
                    sums.stateWages[k] += row.rate;
                }
                // Stops at the first matching row. Without it, an item mapped in two rows would
                // have its tax and wages added twice.
                break;
            }
            for (int r = 0; r < 10; ++r) {
                if (item != ChoiceIndex(match.localTax[r])) continue;
                const int k = PlaceOf(row.item, d.localIndex, d.localName, warnedLocalities, kMoreLocalitiesText);
                if (k >= 0) {
                    sums.localTax[k] += row.amount;
                    sums.localWages[k] += row.rate;
                }
                break;
            }
        }
        // Incomes and deductions are numbered in separate lists, so item 3 can be either. This
        // test keeps deduction, employer and general lines with the same number out of tips and
        // dependent care.
        if (IsIncomeLine(row)) {
            if (row.item == ChoiceIndex(match.allocatedTips)) sums.totals[w2tAllocatedTips] += FullAmount(row);
            if (row.item == ChoiceIndex(match.dependentCare)) sums.totals[w2tDependentCare] += row.amount;
        }
    });
    FinishLinks(sums);
    StoreSums(sums);

    // Box 14 keeps its non-zero lines.
    d.box14 = W2REPORTUTILS_YANKOUTZEROS(d.box14);
    // Check box 3 (retirement plan) follows the box-12 codes of retirement plans.
    for (int slot = 1; slot <= 4; ++slot) {
        // The box-12 amounts exist only as form text, so they are read back from there once the
        // walk has finished. Code D with 500.00 ticks the box; the same code with 0.00 does not.
        const std::string code(d.box[yearend::kW2Box12CodeField[slot]].bytes());
        const int64_t amount = yearend::ParseCents(d.box[yearend::kW2Box12AmountField[slot]].bytes());
        if (amount != 0 && CodeIn(code, kRetirementCodes, std::size(kRetirementCodes)))
            d.check[yearend::kW2CheckRetirement] = true;
    }
    // Removing the zero lines may have moved the others up, so a line number here no longer tells
    // which mapped code it was. The code is taken from the line itself.
    for (int line = 1; line <= 3; ++line) {
        LongInt amount = 0;
        Str255 code;
        W2REPORTUTILS_SPLITBOXLINE(d.box14, amount, code, SmallInt(line));
        if (amount != 0 && CodeIn(std::string(code.bytes()), kBox7Codes, std::size(kBox7Codes))) d.check[7] = true;
    }

    // The mapped boxes; a linked field takes its link total instead.
    auto unlinked = [](int field) { return W2REPORTUTILS_THELINKS[field].kind == lkNone; };
    const struct {
        int field;
        W2Total total;
    } mapped[] = {
        {yearend::kW2FederalTax, w2tFederalTax},      {yearend::kW2Wages, w2tFederalWages},
        {yearend::kW2SSTax, w2tSocSecTax},            {yearend::kW2SSWages, w2tSocSecWages},
        {yearend::kW2SSTips, w2tSocSecTips},          {yearend::kW2MedicareWages, w2tMedicareWages},
        {yearend::kW2MedicareTax, w2tMedicareTax},    {yearend::kW2AdvanceEIC, w2tAdvanceEIC},
        {yearend::kW2AllocatedTips, w2tAllocatedTips}, {yearend::kW2DependentCare, w2tDependentCare},
        {yearend::kW2Nonqualified, w2tBox11},
    };
    // A link changes only the text of the box. The mapped total remains in the record's totals,
    // where StoreSums has put it.
    for (const auto& m : mapped)
        if (unlinked(m.field)) PutCents(m.field, sums.totals[m.total]);

    // Zero turns control numbers off. With 41 as the next number, this form gets 41 and the
    // following one 42. An employee turned away above has not reached this point and uses up no
    // number.
    if (W2REPORTUTILS_THEW2MATCH.nextControl != 0) {
        PutText(yearend::kW2ControlNumber, std::to_string(W2REPORTUTILS_THEW2MATCH.nextControl));
        ++W2REPORTUTILS_THEW2MATCH.nextControl;
    }

    d.box[yearend::kW2StateID1] = PStr<50>(W2REPORTUTILS_STATESTRING1);
    d.box[yearend::kW2StateID2] = PStr<50>(W2REPORTUTILS_STATESTRING2);
    const struct {
        const SmallInt* found;
        const int64_t* tax;
        const int64_t* wages;
        const PStr<12>* name;
        int taxField, wagesField, nameField;
    } places[] = {
        {&d.stateIndex[0], &sums.stateTax[0], &sums.stateWages[0], &d.stateName[0], 19, 20, 21},
        {&d.stateIndex[1], &sums.stateTax[1], &sums.stateWages[1], &d.stateName[1], 22, 23, 24},
        {&d.localIndex[0], &sums.localTax[0], &sums.localWages[0], &d.localName[0], 25, 26, 27},
        {&d.localIndex[1], &sums.localTax[1], &sums.localWages[1], &d.localName[1], 28, 29, 30},
    };
    for (const auto& p : places) {
        // A slot that found no item leaves its boxes empty rather than showing 0.00.
        if (*p.found == -1) continue;
        if (unlinked(p.taxField)) PutCents(p.taxField, *p.tax);
        if (unlinked(p.wagesField)) PutCents(p.wagesField, *p.wages);
        PutText(p.nameField, std::string(p.name->bytes()));
    }

    // Every linked field shows its link total; box 14, whose field shows the
    // box-14 text, takes it as a line of its own under the mapped lines.
    const int last = std::min<int>(W2REPORTUTILS_MAXIMUMFIELDS, kLastField);
    for (int field = 1; field <= last; ++field)
        if (!unlinked(field)) PutCents(field, sums.link[field]);
    // The loop above wrote the amount into box[kW2Box14], but FormFromW2Data takes that field's
    // text from d.box14. The amount must be added there too or it would not show.
    if (last >= yearend::kW2Box14 && !unlinked(yearend::kW2Box14)) {
        const std::string line = yearend::CentsText(sums.link[yearend::kW2Box14]);
        d.box14 = Str255::fromBytes(d.box14.empty() ? line : std::string(d.box14.bytes()) + "\r" + line);
    }
    return true;
}

// Fills the 1099 in memory for one recipient. It does not test whether the person is a contractor:
// READW2DATA passes over the others before calling. Most amounts come from links, while federal,
// state and local tax are found from the lines themselves.
bool W2REPORTUTILS_READTHE1099(const Str255& fileName, LongInt dirID) {
    W2Data& d = W2REPORTUTILS_THEW2DATA;
    Sums sums;
    W2REPORTUTILS_STATESTRING1 = PStr<15>();
    W2REPORTUTILS_STATESTRING2 = PStr<15>();

    NewRecord rec{};
    if (!ReadEmployee(fileName, dirID, rec, true)) return false;
    PutText(yearend::k1099RecipientID, std::string(rec.ssn.bytes()));
    PutText(yearend::k1099RecipientName, std::string(rec.name.bytes()));
    PutText(yearend::k1099Street, std::string(rec.street.bytes()));
    PutText(yearend::k1099CityStateZip, std::string(rec.city.bytes()) + ", " + std::string(rec.state.bytes()) +
                                            "  " + std::string(rec.zip.bytes()));

    std::vector<setprintunit::PostedCheck> checks;
    if (!ReadHistory(fileName, dirID, checks)) return false;
    for (int t = w2tFederalTax; t <= w2tAdvanceEIC; ++t) d.totals[t] = 0;
    ClearPlaces(d);

    // The federal-form items are 1-based positions in the deduction list.
    auto deduction = [](SmallInt position) {
        // Position 4 becomes item 3. The value for none, and positions below 1, become -1, which
        // matches no item. LoadFedFormItems must have set the positions before the first
        // recipient.
        return position >= 1 && position < yearend::kFedFormNone ? position - 1 : -1;
    };
    bool warnedStates = false, warnedLocalities = false;
    WalkIncludedLines(checks, sums, [&](const YTDRecord& row) {
        if (row.kind != ytdDeduction) return;
        AddFederalLine(row, deduction(W2REPORTUTILS_W2FEDERALIS), deduction(W2REPORTUTILS_W2FICAIS),
                       deduction(W2REPORTUTILS_W2MEDICAREIS), sums);
        // The flags on the line itself tell a state tax from a local one, so no mapping is needed
        // here. A line with both bits set counts as state tax only.
        if (Bit(row.empFlags, kStateTaxLineBit)) {
            const int k = PlaceOf(row.item, d.stateIndex, d.stateName, warnedStates, kMoreStatesText);
            if (k >= 0) {
                sums.stateTax[k] += row.amount;
                sums.stateWages[k] += row.rate;
            }
        } else if (Bit(row.empFlags, kLocalTaxLineBit)) {
            const int k = PlaceOf(row.item, d.localIndex, d.localName, warnedLocalities, kMoreLocalitiesText);
            if (k >= 0) {
                sums.localTax[k] += row.amount;
                sums.localWages[k] += row.rate;
            }
        }
    });
    FinishLinks(sums);
    StoreSums(sums);

    // The linked boxes take their link totals; the Misc form's money boxes
    // without a link read 0.00; the kind's federal withholding box takes the
    // federal tax total unless it is linked.
    const int federalField = yearend::FederalTaxField1099(W2REPORTUTILS_WHICH1099);
    const int last = std::min<int>(W2REPORTUTILS_MAXIMUMFIELDS, kLastField);
    const bool misc = W2REPORTUTILS_WHICH1099 >= yearend::k1099Misc;
    // Starts after the account number because the fields up to it hold text. Writing amounts there
    // would overwrite the payer and recipient.
    for (int field = yearend::k1099Account + 1; field <= last; ++field) {
        const bool linked = W2REPORTUTILS_THELINKS[field].kind != lkNone;
        // An unlinked field has a link sum of zero, which is what puts 0.00 in these boxes. The
        // federal tax box is left out because the next statement fills it from the tax total.
        const bool miscMoneyBox = misc && field <= 16 && field != federalField;
        if (linked || miscMoneyBox) PutCents(field, sums.link[field]);
    }
    // The comparison with the last field keeps the amount out when the form on screen has no such
    // field.
    if (federalField <= last && W2REPORTUTILS_THELINKS[federalField].kind == lkNone)
        PutCents(federalField, sums.totals[w2tFederalTax]);

    // A recipient paid in the year whose pay, or part of it, lies in no box
    // of the form is told which items of pay no box is linked to (and when
    // the form would show nothing but 0.00, that too).
    bool anyAmount = federalField <= last && W2REPORTUTILS_THELINKS[federalField].kind == lkNone &&
                     sums.totals[w2tFederalTax] != 0;
    // A box linked to gross, adjusted gross or net pay stands for the pay as a whole. With such a
    // link, no single line is reported as missing from the form.
    bool totalLinked = false;
    for (int field = yearend::k1099Account + 1; field <= last; ++field) {
        const LinkVar& link = W2REPORTUTILS_THELINKS[field];
        if (link.kind != lkNone && sums.link[field] != 0) anyAmount = true;
        if (link.kind == lkGeneral && link.item >= glGrossPay && link.item <= glNetPay) totalLinked = true;
    }
    const auto inABox = [&](const YTDRecord& row) {
        if (totalLinked) return true;
        for (int field = yearend::k1099Account + 1; field <= last; ++field) {
            const LinkVar& link = W2REPORTUTILS_THELINKS[field];
            // This is the test AddLinks uses for a line. The two must stay alike, or the message
            // would name pay that is in a box or stay silent about pay that is not.
            if (link.kind != lkNone && link.kind == LinkKindOfLine(row) && link.item == row.item) return true;
        }
        return false;
    };
    std::vector<std::pair<std::string, int64_t>> unlinked;  // each line paid, by name, in the order first paid
    if (sums.gross > 0) {
        // The second walk is made for its lines, but WalkIncludedLines also adds up totals. A
        // separate Sums keeps the figures already gathered from doubling.
        Sums again;
        WalkIncludedLines(checks, again, [&](const YTDRecord& row) {
            // Deductions and employer lines are not pay, and a line of zero has nothing to report.
            if (row.kind == ytdDeduction || row.kind == ytdEmployer || FullAmount(row) == 0 || inABox(row)) return;
            std::string name;
            if (row.kind == ytdGeneral) {
                static const char* const kLines[] = {"Regular Pay", "Overtime", "Double Overtime", "Commission",
                                                     "Bonus", "EIC Payment"};
                // General lines have no item record, so codes 1 to 6 pick a fixed name here. Other
                // codes leave the name empty and get the general wording below.
                if (row.item >= 1 && row.item <= 6) name = kLines[row.item - 1];
            } else if (IncWithRec item{}; ReadItemRecord(kItemIncome, row.item, item) == noErr) {
                name = item.title.utf8();
            }
            if (name.empty()) name = "an income item";
            // Lines are joined by name: two bonuses of 500.00 and 250.00 become one entry of
            // 750.00. Different items with the same title are joined as well.
            auto at = std::find_if(unlinked.begin(), unlinked.end(), [&](const auto& p) { return p.first == name; });
            if (at == unlinked.end())
                unlinked.emplace_back(name, FullAmount(row));
            else
                at->second += FullAmount(row);
        });
    }
    if (!unlinked.empty()) {
        std::string lines;
        for (const auto& [name, cents] : unlinked)
            lines += (lines.empty() ? "" : ", ") + name + " (" + yearend::CentsText(cents) + ")";
        const std::string what = anyAmount ? "no box of this 1099 is linked to part of what was paid, so that part "
                                             "is on no box of the form"
                                           : "no box of this 1099 is linked to what was paid, so every amount on it is "
                                             "0.00";
        // The message informs only. The form keeps its amounts and the function still returns
        // true.
        utilities::MessageAlert(utilities::MessageIcon::Caution,
                                Str255(Str255(rec.name).utf8() + " was paid " + yearend::CentsText(sums.gross) +
                                       " in the year, but " + what + ".  Link a box with Get Value.  Not linked: " +
                                       lines + "."));
    }
    return true;
}

namespace yearend {

// A kind other than Div or Int gets the Misc field, in step with the gathering, which treats kinds
// from k1099Misc upward as Misc.
int FederalTaxField1099(int which1099) {
    if (which1099 == k1099Div) return kDivFederalTax;
    if (which1099 == k1099Int) return kIntFederalTax;
    return kMiscFederalTax;
}

}  // namespace yearend

namespace {

// The employee list of a W-2 or 1099 run: the one chosen, else "Master
// List", in the employee folder.
void RunListFile(LongInt& listFolder, Str255& listFile) {
    // An empty name and "NONE" both lead to the master list here. READW2DATA asks for a list
    // before it calls this when the name is "NONE", so there the fallback serves the empty name.
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    const std::string listName(W2REPORTUTILS_EZREPLY.name.bytes());
    const bool ownList = !listName.empty() && listName != "NONE";
    // A chosen list without a folder of its own is looked for in the employee folder.
    listFolder = ownList && W2REPORTUTILS_EZREPLY.parID ? W2REPORTUTILS_EZREPLY.parID : folder;
    listFile = ownList ? Str255(W2REPORTUTILS_EZREPLY.name) : Str255(kMasterListName);
}

}  // namespace

// Finds which deduction items carried money of each tax type in the year, over the employees of
// the current list. It works from the type of each item rather than the mapping, and it leaves the
// form in memory alone, so it can run at any point of a walk.
yearend::W2YearFigures yearend::YearW2Figures(SmallInt year) {
    W2YearFigures figures;
    LongInt listFolder = 0;
    Str255 listFile;
    RunListFile(listFolder, listFile);
    FSSpec list{};
    list.parID = listFolder;
    list.name = Str63(listFile);
    const std::vector<Str255> names = pageframe::ReadListNames(list);
    // Keeps each item once per group, in the order first met.
    const auto note = [&figures](W2TaxBoxes group, SmallInt item) {
        std::vector<SmallInt>& items = figures.items[group];
        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    };
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    for (const Str255& name : names) {
        if (nine41::Is1099Recipient(name, folder)) continue;  // no W-2
        for (const setprintunit::PostedCheck& check : setprintunit::ReadPayHistory(name, folder)) {
            DateTimeRec date{};
            SecondsToDate(check.index.postingDate, &date);
            if (date.year != year) continue;
            for (const YTDRecord& row : check.rows) {
                if (row.kind != ytdDeduction) continue;
                const LongInt type = row.typeWord;
                // Tips are looked at before lines without tax and wages are skipped, so a line
                // that holds nothing but tips still counts.
                if (LineTips(row) != 0 && BITCHECKER_DEDISSS(type)) note(w2bSocialSecurityTips, row.item);
                if (row.amount == 0 && row.rate == 0) continue;
                // The tests do not exclude each other: an item whose type answers to two taxes is
                // noted in both groups.
                if (BITCHECKER_DEDISFEDERAL(type)) note(w2bFederal, row.item);
                if (BITCHECKER_DEDISSS(type)) note(w2bSocialSecurity, row.item);
                if (BITCHECKER_DEDISMEDICARE(type)) note(w2bMedicare, row.item);
                if (BITCHECKER_DEDISSTATE(type)) note(w2bState, row.item);
                if (BITCHECKER_DEDISLOCAL(type)) note(w2bLocal, row.item);
            }
        }
    }
    return figures;
}

// Gathers the list entry at ONFILENUMBER, or the nearest one that suits the form, and sets the
// Next and Previous items to match. It returns false when no list is chosen or opened, or when no
// suitable entry is left.
bool W2REPORTUTILS_READW2DATA(bool is1099) {
    // A 1099 run starts at the first employee: its federal-form items first.
    if (is1099 && W2REPORTUTILS_ONFILENUMBER == 0) yearend::LoadFedFormItems();
    const std::string chosen(W2REPORTUTILS_EZREPLY.name.bytes());
    if (chosen == "NONE") {
        const OSType types[] = {kEmployeeListFileType};
        FSSpec spec{};
        if (!CARBONSUPPORT_MYGETFILE(kEmployeeListCreator, types, 1, Str255("Please select an employee list:"), spec))
            return false;
        // Remembering the choice keeps the next call from asking again. Cancel returns above with
        // the old state unchanged.
        W2REPORTUTILS_EZREPLY = spec;
    }
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[1];
    LongInt listFolder = 0;
    Str255 listFile;
    RunListFile(listFolder, listFile);
    SmallInt ref = 0;
    // Opened before the boxes are cleared, so a list that cannot be opened leaves the form on
    // screen as it was.
    if (HOpenDF(0, listFolder, listFile, fsRdPerm, &ref) != noErr) return false;

    ClearForNextEmployee(is1099);

    // A W-2 is for employees: a 1099 contractor of the list is passed over
    // (he has his 1099), in the direction of the walk; a 1099 is for the 1099
    // recipients, so the employees are passed over in its walk (their form
    // would be empty and could be queued by mistake).
    const auto entryAt = [&](SmallInt position, EZEntryRec& entry) {
        // The list is a row of records of equal size, so entry 3 starts at three times that size.
        // A position past the end fails or reads short and gives false, which is what ends the
        // loops below.
        LongInt count = sizeof entry;
        OSErr err = SetFPos(ref, fsFromStart, LongInt(sizeof entry) * position);
        if (err == noErr) err = PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, Str255("EZEntryRec"));
        return err == noErr && count == LongInt(sizeof entry);
    };
    // Serves both forms: it is true for a contractor in a 1099 run and for anyone else in a W-2
    // run.
    const auto takesW2 = [&](const EZEntryRec& entry) {
        return nine41::Is1099Recipient(Str255(entry.name), folder) == is1099;
    };
    EZEntryRec entry{};
    // Steps back over unsuitable entries but stops at 0. If entry 0 does not suit either, the
    // forward search below takes over: with a contractor at 0 and an employee at 1, a W-2 walk
    // back to 0 ends at 1.
    if (W2REPORTUTILS_WALKSBACK) {
        EZEntryRec before{};
        while (W2REPORTUTILS_ONFILENUMBER > 0 && entryAt(W2REPORTUTILS_ONFILENUMBER, before) && !takesW2(before))
            --W2REPORTUTILS_ONFILENUMBER;
    }
    bool found = false;
    while (entryAt(W2REPORTUTILS_ONFILENUMBER, entry)) {
        if (takesW2(entry)) {
            found = true;
            break;
        }
        ++W2REPORTUTILS_ONFILENUMBER;
    }
    if (!found) {
        // The boxes have been cleared by now and the position is past the end of the list, so
        // there is nothing to step on to.
        EnableMenuItemIf(1, false);
        W2REPORTUTILS_NOWONLASTONE = true;
        FSClose(ref);
        return false;
    }
    bool earlier = false, more = false;
    EZEntryRec other{};
    // Looks for a suitable earlier entry, not just an earlier one. At position 2 with two
    // contractors before it, Previous is off in a W-2 run because stepping back would find no
    // employee.
    for (SmallInt before = 0; !earlier && before < W2REPORTUTILS_ONFILENUMBER; ++before)
        earlier = entryAt(before, other) && takesW2(other);
    EnableMenuItemIf(2, earlier);
    for (SmallInt next = SmallInt(W2REPORTUTILS_ONFILENUMBER + 1); !more && entryAt(next, other); ++next)
        more = takesW2(other);
    EnableMenuItemIf(1, more);
    // Set from the same search as the Next item, so entries of the wrong sort at the end of the
    // list do not hide that this is the last form.
    W2REPORTUTILS_NOWONLASTONE = !more;
    FSClose(ref);

    // The entry's name is also the employee's file name, looked up in the employee folder even
    // when the list lies elsewhere.
    const Str255 name(entry.name);
    if (is1099)
        W2REPORTUTILS_READTHE1099(name, folder);
    else
        W2REPORTUTILS_READTHEW2(name, folder);
    return true;
}

// Makes a W-2 from one employee file outside a list. Next and Previous are turned off and the form
// counts as the last one, while the chosen list and the position in it are kept.
bool W2REPORTUTILS_OPEN1FILE() {
    const OSType types[] = {FourCC("Pr01")};
    FSSpec spec{};
    if (!CARBONSUPPORT_MYGETFILE(kEmployeeListCreator, types, 1, Str255("Please select an employee file:"), spec))
        return false;
    EnableMenuItemIf(1, false);
    EnableMenuItemIf(2, false);
    W2REPORTUTILS_NOWONLASTONE = true;
    ClearForNextEmployee(false);
    return W2REPORTUTILS_READTHEW2(Str255(spec.name), spec.parID);
}

bool W2REPORTUTILS_SWITCHW2EZENTRY(bool is1099) {
    const OSType types[] = {kEmployeeListFileType};
    FSSpec spec{};
    if (!CARBONSUPPORT_MYGETFILE(kEmployeeListCreator, types, 1, Str255("Please select an employee list:"), spec))
        return false;
    // Reached only after a list was picked, so Cancel keeps the former list and position.
    W2REPORTUTILS_EZREPLY = spec;
    // The new list is walked from its start. In a 1099 run, position 0 also makes READW2DATA load
    // the federal-form items again.
    W2REPORTUTILS_ONFILENUMBER = 0;
    return W2REPORTUTILS_READW2DATA(is1099);
}

// ---------------------------------------------------------------------------
// The form.

namespace yearend {

// Copies the boxes by number and then replaces the fields whose text is kept outside them because
// it can be longer than 50 characters: the payer on a 1099; the employer, box 14 and address on a
// W-2. Check boxes are copied for the W-2 alone.
FormTexts FormFromW2Data(const W2Data& data, bool is1099) {
    FormTexts form;
    form.year = data.year;
    form.fieldCount = is1099 ? FieldCountOf1099(W2REPORTUTILS_WHICH1099) : kW2FieldCount;
    for (int field = 1; field <= kLastField; ++field) form.text[field] = data.box[field].utf8();
    if (is1099) {
        form.text[k1099Payer] = data.firstText.utf8();
        return form;
    }
    form.text[kW2Employer] = data.firstText.utf8();
    form.text[kW2Box14] = data.box14.utf8();
    form.text[kW2EmployeeAddress] = data.address.utf8();
    for (int k = 1; k <= 8; ++k) form.check[k] = data.check[k];
    return form;
}

namespace {
// Tells the forms apart by field count, so a 1099 kind must not have as many fields as the W-2.
bool FormOnScreenIs1099() { return W2REPORTUTILS_MAXIMUMFIELDS != kW2FieldCount; }
}  // namespace

// The text field on screen comes first, since it may hold typing that is not in the record.
// Without one, the text comes from the form in memory. A number outside 1 to 50 gives an empty
// text.
std::string FieldText(int field) {
    if (field < 1 || field > kLastField) return std::string();
    if (TEHandle te = W2REPORTUTILS_THETEXTS[field]) {
        Str255 text;
        UTILITIES_TEXTFIELDSTRING(te, text, true);
        return text.utf8();
    }
    return FormFromW2Data(W2REPORTUTILS_THEW2DATA, FormOnScreenIs1099()).text[field];
}

void SetFieldText(int field, const std::string& text) {
    if (field < 1 || field > kLastField) return;
    // When the field is on screen, only its text field changes and the record in memory keeps its
    // old text.
    if (TEHandle te = W2REPORTUTILS_THETEXTS[field]) {
        Str255 s(text);
        UTILITIES_TEXTFIELDSTRING(te, s, false);
        return;
    }
    // Sends long texts to the same places FormFromW2Data reads them from. A change in one of the
    // two functions needs the same change in the other.
    W2Data& d = W2REPORTUTILS_THEW2DATA;
    const bool is1099 = FormOnScreenIs1099();
    if (is1099 && field == k1099Payer)
        d.firstText = Str255(text);
    else if (!is1099 && field == kW2Employer)
        d.firstText = Str255(text);
    else if (!is1099 && field == kW2Box14)
        d.box14 = Str255(text);
    else if (!is1099 && field == kW2EmployeeAddress)
        d.address = Str255(text);
    else
        d.box[field] = PStr<50>(text);
}

}  // namespace yearend

void W2REPORTUTILS_FILLTHEFORM(bool is1099) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // Erasing draws in the current port, so the form window is made current first and the caller's
    // port is put back at the end.
    if (W2REPORTUTILS_W2PREVWINDOW) SetPortWindowPort(W2REPORTUTILS_W2PREVWINDOW);
    const yearend::FormTexts form = yearend::FormFromW2Data(W2REPORTUTILS_THEW2DATA, is1099);
    const int last = std::min<int>(W2REPORTUTILS_MAXIMUMFIELDS, kLastField);
    for (int field = 1; field <= last; ++field) {
        TEHandle te = W2REPORTUTILS_THETEXTS[field];
        if (!te) continue;
        // The rectangle is copied because the record behind a handle can move in memory. The old
        // text is erased first, or a shorter new one could leave its end visible.
        Rect view = (**te).viewRect;
        EraseRect(&view);
        Str255 text(form.text[field]);
        UTILITIES_TEXTFIELDSTRING(te, text, false);
    }
    if (!is1099)
        for (int k = 1; k <= 8; ++k)
            if (ControlHandle box = W2REPORTUTILS_THECHKBXS[k]) SetControlValue(box, form.check[k] ? 1 : 0);
    if (saved) SetPort(saved);
}

namespace yearend {

// Works out what one link is worth for an employee and year, reading the history anew. It shares
// AddCheckTotals and LinkKindOfLine with the gathering, so both arrive at the same amount for the
// same link.
int64_t LinkValue(const LinkVar& link, const FSSpec& recsFile, SmallInt year) {
    std::string name(recsFile.name.bytes());
    const std::string suffix(kPayHistorySuffix);
    // "Smith, John.RECS" becomes "Smith, John". A name without the suffix, or with nothing before
    // it, gives 0 because no employee can be told from it.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    else
        return 0;
    const std::vector<setprintunit::PostedCheck> checks =
        setprintunit::ReadPayHistory(Str255::fromBytes(name), recsFile.parID);
    int64_t value = 0, gross = 0, adjusted = 0, net = 0;
    for (const setprintunit::PostedCheck& check : checks) {
        DateTimeRec d{};
        SecondsToDate(check.index.postingDate, &d);
        if (d.year != year) continue;
        for (const YTDRecord& row : check.rows) {
            AddCheckTotals(row, gross, adjusted, net);
            if (link.kind != lkNone && link.kind == LinkKindOfLine(row) && link.item == row.item)
                value += FullAmount(row);
        }
    }
    // The three pay totals are general links without a line of their own, so they are answered
    // from the check totals. Other links return the sum of their matching lines, which is 0 for an
    // empty link.
    if (link.kind == lkGeneral && link.item == glGrossPay) return gross;
    if (link.kind == lkGeneral && link.item == glAdjGrossPay) return adjusted;
    if (link.kind == lkGeneral && link.item == glNetPay) return net;
    return value;
}

}  // namespace yearend

// The layouts of the form windows: the field rectangles, which fields take
// only amounts and which can be linked with Get Value, the tab order, and
// the pictures of the forms (box outlines with today's captions, recorded
// at run time). The 1099-MISC window shows nonemployee compensation where
// Form 1099-NEC has it (box 1); its field numbers stay the Misc ones.
#include <iterator>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "yearend/FormData.h"
#include "yearend/W2FormWindow.h"

namespace {

// Holds the geometry and captions of the W-2 and 1099 form windows in constant tables, answers
// questions about single fields, and records the picture of a form. Table turns a form kind, 0 for
// the W-2 and 1 to 3 for the 1099s, into a field table and its field count. Slot 0 of a table is
// an empty filler, so a field number is its own index. The rectangle methods and MakeFormPicture
// read the same tables, so changing a rectangle moves both the area handed out and the box drawn
// around it.
struct FieldBox {
    Rect rect;            // top, left, bottom, right
    const char* caption;  // UTF-8, drawn above the field
};

// W-2 fields 1..41 (window coordinates).
constexpr FieldBox kW2[42] = {
    {},
    {{13, 24, 25, 86}, "d Control number"},
    {{65, 24, 121, 243}, "c Employer's name, address and ZIP code"},
    {{42, 24, 54, 240}, "b Employer identification number (EIN)"},
    {{256, 46, 268, 132}, "Employer's state ID number"},
    {{133, 24, 145, 242}, "a Employee's social security number"},
    {{109, 432, 121, 514}, "8 Allocated tips"},
    {{133, 316, 145, 398}, "9"},
    {{42, 432, 54, 514}, "2 Federal income tax withheld"},
    {{42, 316, 54, 398}, "1 Wages, tips, other comp."},
    {{64, 432, 76, 514}, "4 Social security tax withheld"},
    {{64, 316, 76, 398}, "3 Social security wages"},
    {{109, 316, 121, 398}, "7 Social security tips"},
    {{86, 316, 98, 398}, "5 Medicare wages and tips"},
    {{86, 432, 98, 514}, "6 Medicare tax withheld"},
    {{156, 316, 168, 398}, "11 Nonqualified plans"},
    {{203, 316, 239, 406}, "14 Other"},
    {{156, 478, 168, 537}, "Amount"},
    {{156, 24, 168, 140}, "e Employee's first name and initial"},
    {{256, 233, 268, 283}, "17 State tax"},
    {{256, 142, 268, 202}, "16 State wages"},
    {{256, 13, 268, 33}, "15"},
    {{280, 233, 292, 283}, ""},
    {{280, 142, 292, 202}, ""},
    {{280, 13, 292, 33}, ""},
    {{256, 410, 268, 470}, "19 Local tax"},
    {{256, 313, 268, 373}, "18 Local wages"},
    {{256, 482, 268, 532}, "20 Locality"},
    {{280, 410, 292, 470}, ""},
    {{280, 313, 292, 373}, ""},
    {{280, 482, 292, 532}, ""},
    {{133, 432, 145, 514}, "10 Dependent care benefits"},
    {{156, 432, 168, 460}, "12a"},
    {{280, 46, 292, 127}, ""},
    {{156, 165, 168, 285}, "Last name"},
    {{180, 24, 210, 285}, "f Employee's address and ZIP code"},
    {{179, 432, 191, 460}, "12b"},
    {{179, 478, 191, 537}, ""},
    {{203, 432, 215, 460}, "12c"},
    {{203, 478, 215, 537}, ""},
    {{227, 432, 239, 460}, "12d"},
    {{227, 478, 239, 537}, ""},
};

// 1099 fields by kind (1 Div, 2 Int, 3 Misc); {} past the kind's count.
constexpr FieldBox kDiv[21] = {
    {},
    {{23, 5, 83, 230}, "PAYER'S name, address and ZIP code"},
    {{93, 6, 106, 116}, "PAYER'S TIN"},
    {{93, 121, 106, 231}, "RECIPIENT'S TIN"},
    {{115, 4, 137, 231}, "RECIPIENT'S name"},
    {{143, 4, 159, 231}, "Street address"},
    {{165, 4, 181, 231}, "City, state and ZIP code"},
    {{192, 4, 208, 168}, "Account number"},
    {{24, 244, 38, 338}, "1a Total ordinary dividends"},
    {{47, 244, 61, 338}, "1b Qualified dividends"},
    {{70, 244, 84, 338}, "2a Total capital gain distr."},
    {{92, 244, 106, 338}, "2b Unrecap. Sec. 1250 gain"},
    {{92, 352, 106, 440}, "2c Section 1202 gain"},
    {{123, 244, 137, 338}, "2d Collectibles (28%) gain"},
    {{123, 352, 137, 440}, "3 Nondividend distributions"},
    {{145, 244, 159, 338}, "4 Federal income tax withheld"},
    {{145, 352, 159, 440}, "6 Investment expenses"},
    {{169, 244, 183, 338}, "7 Foreign tax paid"},
    {{169, 352, 183, 440}, "8 Foreign country"},
    {{197, 244, 211, 338}, "9 Cash liquidation distr."},
    {{197, 352, 211, 440}, "10 Noncash liquidation distr."},
};
// The array size of 16 is the filler plus 15 fields. It has to change together with the count that
// Table gives for this kind, or a field is lost or a loop reads past the end.
constexpr FieldBox kInt[16] = {
    {},
    {{31, 9, 89, 222}, "PAYER'S name, address and ZIP code"},
    {{103, 8, 115, 105}, "PAYER'S TIN"},
    {{103, 113, 115, 217}, "RECIPIENT'S TIN"},
    {{141, 7, 153, 223}, "RECIPIENT'S name"},
    {{169, 6, 181, 224}, "Street address"},
    {{192, 6, 204, 224}, "City, state and ZIP code"},
    {{221, 8, 233, 156}, "Account number"},
    {{29, 231, 89, 320}, "Payer's RTN"},
    {{103, 236, 115, 426}, "1 Interest income"},
    {{141, 238, 153, 319}, "2 Early withdrawal penalty"},
    {{141, 340, 153, 421}, "3 Int. on U.S. Savings Bonds"},
    {{169, 238, 181, 319}, "4 Federal income tax withheld"},
    {{169, 340, 181, 421}, "5 Investment expenses"},
    {{222, 238, 234, 319}, "6 Foreign tax paid"},
    {{222, 340, 234, 421}, "7 Foreign country"},
};
// The numbers in the captions are not those of the enum comments in FormData.h: field 16 is
// captioned 9 where the enum says 10, and field 18 is captioned 10 where it says 14. Look a field
// up by its index, not by its printed number. Fields 23 to 25 repeat 20 to 22 one row (14 units)
// lower, without captions.
constexpr FieldBox kMisc[26] = {
    {},
    {{25, 10, 73, 222}, "PAYER'S name, address and ZIP code"},
    {{85, 7, 97, 110}, "PAYER'S TIN"},
    {{85, 119, 97, 222}, "RECIPIENT'S TIN"},
    {{107, 7, 119, 220}, "RECIPIENT'S name"},
    {{134, 7, 146, 220}, "Street address"},
    {{158, 7, 170, 220}, "City, state and ZIP code"},
    {{182, 7, 194, 170}, "Account number"},
    {{23, 235, 35, 330}, "1 Rents"},
    {{43, 235, 55, 330}, "2 Royalties"},
    {{64, 235, 76, 330}, "3 Other income"},
    {{65, 342, 77, 437}, "4 Federal income tax withheld"},
    {{85, 235, 97, 330}, "5 Fishing boat proceeds"},
    {{85, 342, 97, 437}, "6 Medical, health care"},
    {{111, 235, 123, 330}, "1099-NEC 1 Nonemployee comp."},
    {{111, 342, 123, 437}, "8 Substitute payments"},
    {{138, 342, 150, 437}, "9 Crop insurance proceeds"},
    {{187, 236, 199, 331}, "14 Excess golden parachute"},
    {{187, 344, 199, 439}, "10 Gross proceeds, attorney"},
    {{208, 6, 232, 220}, "15 Nonqualified deferred comp."},
    {{206, 236, 218, 331}, "16 State tax withheld"},
    {{206, 338, 218, 433}, "17 State/Payer's state no."},
    {{206, 449, 218, 544}, "18 State income"},
    {{220, 236, 232, 331}, ""},
    {{220, 338, 232, 433}, ""},
    {{220, 449, 232, 544}, ""},
};

// Captions of the check boxes that are shown: {rect of the box, caption}.
struct CheckCaption {
    // Only the left and top edges are used, to place the caption; the check box itself is not
    // drawn from this rectangle.
    Rect box;
    const char* caption;
};
// The entries follow no check box numbering: retirement (3) stands before sick pay (2). Do not
// index this array with a W2Check value.
constexpr CheckCaption kW2Checks[] = {{{179, 303, 191, 323}, "13 Stat."},
                                      {{179, 347, 191, 359}, "Ret."},
                                      {{179, 384, 191, 396}, "Sick"},
                                      {{11, 202, 23, 216}, "Void"}};

// A permutation of the fields 1 to 41, each exactly once. NextTabField looks a field up by value,
// so a field left out could not be tabbed from, and a repeated one would continue from its first
// place.
constexpr int kW2TabOrder[] = {1,  3,  2,  5,  18, 34, 35, 9,  8,  11, 10, 13, 14, 12, 6,  7,  31, 15, 32, 17, 36,
                               37, 38, 39, 40, 41, 16, 21, 4,  20, 19, 24, 33, 23, 22, 26, 25, 27, 29, 28, 30};

// Sets count in every case, to 0 with a null table for an unknown kind, so callers can test either
// one. Kind 0 yields the W-2 table, which is why Form1099FieldRect has to refuse it separately.
const FieldBox* Table(int kind, int& count) {
    switch (kind) {
        case 0: count = yearend::kW2FieldCount; return kW2;
        case yearend::k1099Div: count = 20; return kDiv;
        case yearend::k1099Int: count = 15; return kInt;
        case yearend::k1099Misc: count = 25; return kMisc;
        default: count = 0; return nullptr;
    }
}

}  // namespace

// Any kind other than the three 1099s gets the W-2 frame, including unknown ones; MakeFormPicture
// turns those away through Table before it asks for a frame.
Rect yearend::FormPictureFrame(int kind) {
    switch (kind) {
        case yearend::k1099Div: return Rect{0, 0, 225, 452};
        case yearend::k1099Int: return Rect{0, 0, 248, 436};
        case yearend::k1099Misc: return Rect{0, 0, 245, 556};
        default: return Rect{0, 0, 305, 548};
    }
}

namespace {

const char* FormTitle(int kind) {
    switch (kind) {
        case yearend::k1099Div: return "Form 1099-DIV  Dividends and Distributions";
        case yearend::k1099Int: return "Form 1099-INT  Interest Income";
        case yearend::k1099Misc: return "Form 1099-MISC  Miscellaneous Information  (nonemployee compensation: 1099-NEC)";
        default: return "Form W-2  Wage and Tax Statement";
    }
}

// v is the baseline, so the letters stand above it. The text is converted to Str255 just as the
// callers do when they measure it, which keeps the measured and the drawn width the same.
void Caption(SmallInt h, SmallInt v, const char* utf8) {
    const Str255 text(utf8);
    MoveTo(h, v);
    DrawString(text);
}

}  // namespace

namespace yearend {

Rect W2FieldRect(int field) { return field >= 1 && field <= kW2FieldCount ? kW2[field].rect : Rect{}; }

// An unknown kind, kind 0 or a field past the kind's count gives an empty rectangle; field 16 of a
// 1099-INT, for example, is past its 15.
Rect Form1099FieldRect(int kind, int field) {
    int count = 0;
    const FieldBox* table = Table(kind, count);
    return table && kind != 0 && field >= 1 && field <= count ? table[field].rect : Rect{};
}

bool FormFieldNumeric(int kind, int field) {
    // The foreign country of a 1099-INT (field 15) is a name, not an amount.
    if (kind == yearend::k1099Int && field == yearend::kIntForeignCountry) return false;
    // One range serves the three 1099 kinds and is not checked against the field count. It takes
    // in the routing number of a 1099-INT (field 8), which FormFieldAmountName therefore has to
    // leave out again.
    if (kind != 0) return field >= 8 && field <= 17;
    // Allocated tips (6) and the box 12 amounts (17, 37, 39, 41) are not in this list, so
    // FormFieldAmountName picks them out by itself.
    switch (field) {
        case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15:
        case 19: case 20: case 22: case 23: case 25: case 26: case 28: case 29: case 31:
            return true;
        default:
            return false;
    }
}

bool FormFieldTakesValue(int kind, int field) {
    if (field < 1) return false;
    // Fields 1 to 7 are the names, numbers and addresses common to the 1099 kinds. There is no
    // upper limit here, so the caller has to keep field within the kind's count.
    if (kind != 0) return field > 7 && field != 18;
    switch (field) {
        case 1: case 2: case 3: case 4: case 5: case 18: case 21: case 24: case 27: case 30:
            return false;
        default:
            return field <= kW2FieldCount;
    }
}

// Gives the name under which an amount field can be mentioned to the user, and an empty string for
// a field that is not treated as an amount. An empty result thus also serves as the test for
// whether a field is one.
std::string FormFieldAmountName(int kind, int field) {
    int count = 0;
    const FieldBox* table = Table(kind, count);
    if (!table || field < 1 || field > count) return std::string();
    if (kind != 0) {
        // The payer's routing number of a 1099-INT is typed as digits but is no amount.
        // The liquidation distributions of a 1099-DIV take any text as typed, but are amounts.
        const bool liquidation =
            kind == k1099Div && (field == kDivCashLiquidation || field == kDivNoncashLiquidation);
        if ((!FormFieldNumeric(kind, field) && !liquidation) || (kind == k1099Int && field == kIntRoutingNumber))
            return std::string();
        return table[field].caption;
    }
    // The amount fields of box 12 are named after the code field beside them: field 37 belongs to
    // slot 2, whose code field 36 is captioned "12b", giving "12b amount". This has to come before
    // the numeric test, which would reject them.
    for (int box = 1; box <= 4; ++box)
        if (field == kW2Box12AmountField[box]) return std::string(table[kW2Box12CodeField[box]].caption) + " amount";
    if (field != kW2AllocatedTips && !FormFieldNumeric(kind, field)) return std::string();
    // The second state and locality rows have no captions of their own.
    const std::string caption = table[field].caption;
    // The fields that reach this without a caption are 22, 23, 28 and 29, and each has its
    // first-row twin three numbers lower: field 22 takes "17 State tax" from field 19 and becomes
    // "17 State tax (second line)".
    return caption.empty() ? std::string(table[field - 3].caption) + " (second line)" : caption;
}

// A 1099 is tabbed in field number order, a W-2 in the order of kW2TabOrder. A field the form does
// not have starts at the first field, or at the last when going backwards.
int NextTabField(int kind, int field, bool backwards) {
    if (kind != 0) {
        int count = 0;
        Table(kind, count);
        if (count < 1) return 1;
        if (field < 1 || field > count) return backwards ? count : 1;
        // TabStep works on positions from 0 while fields count from 1, hence the shift down and up
        // again.
        return platform::TabStep(field - 1, count, backwards) + 1;
    }
    constexpr int n = int(std::size(kW2TabOrder));
    for (int i = 0; i < n; ++i)
        if (kW2TabOrder[i] == field) return kW2TabOrder[platform::TabStep(i, n, backwards)];
    // Forwards this is field 1, the first entry of the order; backwards it is field 30, the last.
    return backwards ? kW2TabOrder[n - 1] : 1;
}

// Records the drawing calls between OpenPicture and ClosePicture into a new picture. It returns
// null for an unknown kind or when recording cannot start. Once the picture is open there must be
// no early return, or the port would be left recording.
PicHandle MakeFormPicture(int kind) {
    int count = 0;
    const FieldBox* table = Table(kind, count);
    if (!table) return nullptr;
    const Rect frame = FormPictureFrame(kind);
    PicHandle pic = OpenPicture(&frame);
    if (!pic) return nullptr;
    // Sets the clip inside the recording, so that the picture carries the form's own frame as its
    // clip and not whatever the port had before.
    ClipRect(&frame);
    PenNormal();
    TextFont(kFontIDGeneva);
    TextFace(normal);
    TextSize(7);
    // The outline of the form and its name at the foot.
    Rect outline = frame;
    InsetRect(&outline, 1, 1);
    FrameRect(&outline);
    TextFace(bold);
    TextSize(9);
    Caption(8, SmallInt(frame.bottom - 4), FormTitle(kind));
    TextFace(normal);
    TextSize(7);
    // Every field in a box with its caption above it.
    for (int field = 1; field <= count; ++field) {
        const Rect& r = table[field].rect;
        // A second line of a box (no caption of its own) sits right under the first.
        const SmallInt above = *table[field].caption ? 9 : 1;
        // For W-2 field 1, at {13, 24, 25, 86}, this gives {4, 21, 26, 89}: nine units above for
        // the caption, one below and three at either side. An uncaptioned field gets just one unit
        // above.
        Rect box{SmallInt(r.top - above), SmallInt(r.left - 3), SmallInt(r.bottom + 1), SmallInt(r.right + 3)};
        FrameRect(&box);
        // A caption wider than its box is set a size or two smaller.
        if (*table[field].caption) {
            const Str255 caption(table[field].caption);
            // StringWidth measures in the port's current size, so every TextSize here changes the
            // next test. The loop stops at size 5 even if the caption is still too wide.
            for (SmallInt size = 7; size > 5 && StringWidth(caption) > box.right - box.left - 2;) TextSize(--size);
            Caption(SmallInt(r.left - 1), SmallInt(r.top - 2), table[field].caption);
            // The next caption's loop assumes that the port is at size 7 when it starts.
            TextSize(7);
        }
    }
    TextSize(6);
    if (kind == 0) {
        // Box 13 over its three check boxes; the void box beside control number.
        for (const CheckCaption& c : kW2Checks) Caption(c.box.left, SmallInt(c.box.top - 2), c.caption);
    } else {
        // Indexed by check box number, so slot 0 is a filler.
        static constexpr const char* kCaptions[5] = {"", "VOID", "CORRECTED", "7 Direct sales", "2nd TIN not."};
        for (SmallInt box = 1; box <= 4; ++box) {
            Rect r{};
            // The call is given the box number but not the kind, so which form's rectangles it
            // returns is settled outside this method.
            V11W2REPORTS_GET1099CTLRECT(r, box);
            // A negative left edge marks a box that gets no caption.
            if (r.left < 0) continue;
            const Str255 text(kCaptions[box]);
            if (box == yearend::k1099CheckDirectSales)  // left of its box
                Caption(SmallInt(r.left - 2 - StringWidth(text)), SmallInt(r.bottom - 2), kCaptions[box]);
            else if (box == yearend::k1099CheckSecondTIN)  // above its box
                Caption(SmallInt(r.right - StringWidth(text)), SmallInt(r.top - 2), kCaptions[box]);
            else
                Caption(SmallInt(r.right + 2), SmallInt(r.bottom - 2), kCaptions[box]);
        }
    }
    ClosePicture();
    return pic;
}

}  // namespace yearend

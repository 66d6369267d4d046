// Mailing labels: the label layout kept in "Pay Defaults" ('Lbls' 128), the
// mailing-labels dialog and the printing of company or employee labels.
#pragma once

#include <vector>

#include "platform/Lists.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// The label layout (20 bytes, "LabelSetupHndl"); lengths in thousandths of an inch.
struct LabelSetupRec {
    LongInt labelPitchDown;
    LongInt labelPitchAcross;
    LongInt topMargin;
    LongInt leftMargin;
    LongInt options;  // bit 0 one column, bit 1 two (neither: three); bit 10 sheet labels
};
#pragma pack(pop)
static_assert(sizeof(LabelSetupRec) == 20, "LabelSetupRec is stored as 20 bytes");

constexpr ResType kLabelSetupType = FourCC("Lbls");
constexpr ResID kLabelSetupID = 128;
constexpr LabelSetupRec kDefaultLabelSetup{1250, 3000, 250, 250, (1 << 0) | (1 << 10)};

void V8MISCUTILS_PRINTMAILINGLABELS();
void V8MISCUTILS_LABELSETUP();
// Prints count company labels (list nil) or count labels of each selected employee of list.
void V8MISCUTILS_PRINTTHELABELS(ListHandle list, SmallInt count);

namespace labels {
// The stored layout; false (and the defaults) when none is stored.
bool ReadLabelSetup(LabelSetupRec& setup);
// Where one label goes: its page (from 0), its left edge and its first baseline.
struct Place {
    int page;
    int x;
    int baseline;
};
// The places of labels labels on pages whose printable area starts at
// pageTop and is pageHeight high, with lines lineHeight apart. A row pitch
// of 0 or less puts one row on each page (nothing is divided by it).
std::vector<Place> Places(const LabelSetupRec& setup, int pageTop, int pageHeight, int lineHeight, int labels);
}  // namespace labels

// The 1099 side of the form window: the kind chooser, the field and check-box
// rectangles of each kind and the picture numbers of the kinds.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/Resources.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"
#include "yearend/FormData.h"
#include "yearend/W2FormWindow.h"
#include "yearend/W2ReportUtils.h"

namespace {

SmallInt SelectedRow(ListHandle list) {
    Cell cell{0, 0};
    return list && LGetSelect(true, &cell, list) ? cell.v : SmallInt(-1);
}

void SetOKActive(DialogPtr d, bool on) {
    if (ControlHandle c = UTILITIES_GETCHANDLE(d, 1)) HiliteControl(c, on ? 0 : 255);
}

}  // namespace

SmallInt V11W2REPORTS_V11RETURNWHICH1099() {
    DialogPtr d = GetNewDialog(kWhich1099Dialog, nullptr, WindowPtr(-1));
    if (!d) return 0;
    SmallInt rows = 0;
    for (SmallInt i = 1;; ++i) {
        Str255 s;
        GetIndString(s, kWhich1099Strings, i);
        if (s.empty()) break;
        ++rows;
    }
    ListHandle list = nullptr;
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(d, kWhich1099ListItem, kBasicListKind, rows))
        list = CUSTOMLISTS_LISTOFITEM(d, kWhich1099ListItem);
    if (!list) {
        DisposeDialog(d);
        return 0;
    }
    for (SmallInt i = 1; i <= rows; ++i) {
        Str255 s;
        GetIndString(s, kWhich1099Strings, i);
        const std::string_view text = s.bytes().substr(std::min<std::size_t>(2, s.size()));
        LSetCell(text.data(), SmallInt(text.size()), Cell{SmallInt(i - 1), 0}, list);
    }
    SetDialogDefaultItem(d, 1);
    SetOKActive(d, false);
    SmallInt result = 0;
    for (;;) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 1, nullptr);  // waits for the person, as a dialog does
        SmallInt hit = 0;
        if (event.what == keyDown || event.what == autoKey) {
            const uint8_t c = uint8_t(event.message & charCodeMask);
            if (c == kReturnCharCode || c == kEnterCharCode)
                hit = 1;
            else if (c == kEscapeCharCode)
                hit = 2;
        } else {
            hit = utilities::HandleModalDialogEvent(d, event, {utilities::EscapeKey::Cancel});
        }
        if (hit == 1 && SelectedRow(list) >= 0) {
            result = SmallInt(SelectedRow(list) + 1);
            break;
        }
        if (hit == 2) break;
        if (hit == kWhich1099ListItem) {
            const bool selected = SelectedRow(list) >= 0;
            SetOKActive(d, selected);
            if (selected && platform::ListBoxDoubleClicked(GetListBoxControl(list))) {
                result = SmallInt(SelectedRow(list) + 1);
                break;
            }
        }
    }
    DisposeDialog(d);
    return result;
}

SmallInt W2REPORTS_RETURNWHICH1099() { return V11W2REPORTS_V11RETURNWHICH1099(); }

SmallInt V11W2REPORTS_GET1099TEXTRECTS(SmallInt kind) {
    for (int field = 1; field <= yearend::k1099MaxFields; ++field) W2REPORTUTILS_TEXTRECTS[field] = Rect{};
    if (kind < yearend::k1099Div || kind > yearend::k1099Misc) return 0;
    const int count = yearend::FieldCountOf1099(kind);
    for (int field = 1; field <= count; ++field) W2REPORTUTILS_TEXTRECTS[field] = yearend::Form1099FieldRect(kind, field);
    return SmallInt(count);
}

void V11W2REPORTS_GET1099CTLRECT(Rect& rect, SmallInt box) {
    rect = Rect{-100, -100, -100, -100};
    struct Boxes {
        Rect voided, corrected, directSales, secondTIN;
    };
    static constexpr Boxes kBoxes[4] = {
        {},
        {{2, 117, 14, 130}, {3, 209, 15, 222}, {-100, -100, -100, -100}, {200, 195, 212, 208}},
        {{3, 133, 15, 144}, {3, 215, 15, 226}, {-100, -100, -100, -100}, {223, 191, 235, 202}},
        {{2, 110, 14, 122}, {2, 197, 14, 209}, {137, 315, 149, 327}, {184, 193, 196, 205}},
    };
    const SmallInt kind = W2REPORTUTILS_WHICH1099;
    if (kind < 1 || kind > 3) return;
    const Boxes& b = kBoxes[kind];
    switch (box) {
        case yearend::k1099CheckVoid: rect = b.voided; break;
        case yearend::k1099CheckCorrected: rect = b.corrected; break;
        case yearend::k1099CheckDirectSales: rect = b.directSales; break;
        case yearend::k1099CheckSecondTIN: rect = b.secondTIN; break;
        default: break;
    }
}

SmallInt V11W2REPORTS_RETURN1099PICTID(SmallInt kind, SmallInt variant) {
    static constexpr SmallInt kIDs[4][4] = {
        {8501, 8503, 8504, 350},  // the W-2
        {8510, 8511, 8512, 352},
        {8513, 8514, 8515, 353},
        {8502, 8505, 8506, 351},
    };
    const int column = variant == 0 ? 0 : variant >= 2 && variant <= 4 ? variant - 1 : -1;
    if (column < 0 || kind < 0 || kind > 3) return 0;
    return kIDs[kind][column];
}

SmallInt W2REPORTS_RETURN1099PICTID(SmallInt kind, SmallInt variant) { return V11W2REPORTS_RETURN1099PICTID(kind, variant); }

#include "ui/FontSizeDialog.h"

#include <algorithm>
#include <string_view>

#include "platform/Dialogs.h"
#include "platform/MacText.h"
#include "platform/Windows.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kFontSizeDialogID = 141;
constexpr DialogItemIndex kSizeOK = 1;
constexpr DialogItemIndex kSizeCancel = 2;
constexpr DialogItemIndex kSizeField = 4;
constexpr long kSmallestSize = 5;
constexpr long kLargestSize = 254;

Handle ItemHandle(DialogPtr d, DialogItemIndex item) { return utilities::DialogItemHandle(d, item); }

// The number of the typed text by the platform's rules (an optional sign, then
// every character taken as a digit by its low four bits), except that a long
// run of digits is held at a large value instead of wrapping round into the
// range of sizes.
long SizeOfText(const Str255& text) {
    std::string_view s = text.bytes();
    std::size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        i = 1;
    }
    long value = 0;
    for (; i < s.size(); ++i) value = std::min<long>(value * 10 + (uint8_t(s[i]) & 0x0F), 1000000);
    return negative ? -value : value;
}

}  // namespace

bool GetAnotherFontSize(SmallInt& size) {
    DialogPtr d = GetNewDialog(kFontSizeDialogID, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetDialogDefaultItem(d, kSizeOK);
    Str255 text;
    NumToString(size, text);
    if (Handle h = ItemHandle(d, kSizeField)) SetDialogItemText(h, text);
    SelectDialogItemText(d, kSizeField, 0, 32767);

    DialogItemIndex item = 0;
    for (;;) {
        ModalDialog(nullptr, &item);
        if (item == kSizeCancel) break;
        if (item != kSizeOK) continue;
        Str255 typed;
        if (Handle h = ItemHandle(d, kSizeField)) GetDialogItemText(h, typed);
        long n = SizeOfText(typed);
        if (n >= kSmallestSize && n <= kLargestSize) {
            size = SmallInt(n);
            break;
        }
        utilities::StopMessage(Str255("Please restrict yourself to the size range of 5 to 254 points (although the "
                                      "range 7 to 14 would probably work best.)"));
    }
    DisposeDialog(d);
    return item == kSizeOK;
}

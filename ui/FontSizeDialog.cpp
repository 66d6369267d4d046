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

// The size typed, read strictly as a whole number; 0 (no size) for any other
// text: "1e" is never 15.
long SizeOfText(const Str255& text) {
    LongInt n = 0;
    return utilities::ReadWholeNumber(text, n) ? long(n) : 0;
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

// The check register window's view options and limits, its find command and
// the criteria's storage in "Pay Defaults".
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "app/NewPrefsStorage.h"
#include "ledgers/V9Registers.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

// Comparisons of a criterion word: bit 0 active, bits 1 to 4 the comparison.
constexpr LongInt kActiveBit = 1;
// These numbers do three jobs: the bit of the criterion word, the item of the comparison pop-up,
// and for texts the mode handed to V9REGISTERS_ITSINTHERE. Changing one means changing all three.
// They are bit numbers, while kActiveBit is a mask.
constexpr int kEqual = 1;
constexpr int kLess = 2;
constexpr int kGreater = 3;
constexpr int kBetween = 4;
// Bit 1 is set and bit 0 is clear; switching the criterion on with the same comparison makes the
// word 3.
constexpr LongInt kDefaultWord = 2;  // equal, inactive

bool Active(LongInt word) { return (word & kActiveBit) != 0; }
bool HasComparison(LongInt word, int comparison) { return CARBONSUPPORT_BTST(word, SmallInt(comparison)); }

// Both ends of "between" are excluded and may be given in either order: 100 and 200, or 200 and
// 100, admit 101 to 199.
template <class T>
bool Compares(T value, int comparison, T first, T second) {
    switch (comparison) {
    case kEqual: return value == first;
    case kLess: return value < first;
    case kGreater: return value > first;
    case kBetween: return value > std::min(first, second) && value < std::max(first, second);
    default: return true;
    }
}

// False when the word is active and one of its set comparisons fails.
template <class T>
bool PassesNumeric(LongInt word, T value, T first, T second) {
    if (!Active(word)) return true;
    // All set comparison bits must hold together, so a word of 3 asks only for value == first. An
    // active word with none of bits 1 to 4 set lets every value through.
    for (int c = kEqual; c <= kBetween; ++c)
        if (HasComparison(word, c) && !Compares(value, c, first, second)) return false;
    return true;
}

// The text counterpart of PassesNumeric. The comparison number goes on as the mode, so for texts 1
// to 4 mean contains, begins with, ends with and is equal to.
template <std::size_t N, std::size_t M>
bool PassesText(LongInt word, const PStr<N>& pattern, const PStr<M>& text) {
    if (!Active(word)) return true;
    for (int c = kEqual; c <= kBetween; ++c)
        if (HasComparison(word, c) && !V9REGISTERS_ITSINTHERE(Str255(pattern), Str255(text), uint8_t(c)))
            return false;
    return true;
}

// Case is raised first and the accent removed after, so an accented small letter and its plain
// capital compare equal. Only the "contains" search folds this way.
uint8_t Folded(uint8_t c) { return MacRomanStripDiacritic(MacRomanUpper(c)); }

}  // namespace

// Tells whether text matches pattern under mode, ignoring case. Mode 1 looks for the pattern
// anywhere and ignores accents too; modes 2, 3 and 4 compare the start, the end and the whole.
// UpperString's true keeps the accents, so in those three modes an accented letter differs from a
// plain one.
bool V9REGISTERS_ITSINTHERE(const Str255& pattern, const Str255& text, uint8_t mode) {
    // A mode outside 1 to 4 sets no condition, so everything matches.
    if (mode == 0 || mode > 4) return true;
    Str255 p = pattern;
    Str255 t = text;
    UpperString(p, true);
    UpperString(t, true);
    const std::string_view pb = p.bytes();
    const std::string_view tb = t.bytes();
    // Besides saving work, this keeps the unsigned subtraction in mode 3 from wrapping round when
    // the pattern is the longer string.
    if (pb.size() > tb.size()) return false;
    switch (mode) {
    case 1: {
        // The order of these two tests decides the empty cases: an empty text contains nothing,
        // not even an empty pattern, while an empty pattern is found in any other text.
        if (tb.empty()) return false;
        if (pb.empty()) return true;
        // Tries each start at which the whole pattern still fits: "RENT" in "MAY RENT" is tried at
        // 0 to 4 and found at 4.
        for (std::size_t i = 0; i + pb.size() <= tb.size(); ++i) {
            bool found = true;
            for (std::size_t j = 0; j < pb.size() && found; ++j)
                found = Folded(uint8_t(pb[j])) == Folded(uint8_t(tb[i + j]));
            if (found) return true;
        }
        return false;
    }
    case 2: return tb.substr(0, pb.size()) == pb;
    case 3: return tb.substr(tb.size() - pb.size()) == pb;
    default: return tb == pb;
    }
}

// Decides whether an entry belongs in the list under the view options and limits. Each test can
// only exclude, so an entry must pass them all; a limit whose word is inactive excludes nothing.
bool V9REGISTERS_VALIDREGINCLUSION(const V9Register& entry) {
    const IncludeCriteria& c = RECONCILER_REGCRITERIA;
    const auto flag = [&](SmallInt bit) { return CARBONSUPPORT_BTST(entry.flags, bit); };
    if (c.hideCleared && flag(kRegFlagCleared)) return false;
    // Together with hideCleared this leaves no entry at all, since each one is either cleared or
    // not.
    if (c.hideUncleared && !flag(kRegFlagCleared)) return false;
    if (c.hidePaychecks && flag(kRegFlagCheck)) return false;
    if (c.hideWithdrawals && flag(kRegFlagWithdrawal)) return false;
    if (c.hideDeposits && flag(kRegFlagDeposit)) return false;
    // Unlike the hide options, this one demands a flag: entries that are not void drop out.
    if (c.voidsOnly && !flag(kRegFlagVoid)) return false;
    if (!PassesText(c.descWord, c.descText, entry.payee)) return false;
    if (!PassesText(c.memoWord, c.memoText, entry.memo)) return false;
    // Dates are compared as LongWord because seconds counted from 1904 passed the signed 32-bit
    // range in 1972; as LongInt, later dates would sort before earlier ones.
    return PassesNumeric<LongInt>(c.amountWord, entry.amount, c.amount1, c.amount2) &&
           PassesNumeric<LongWord>(c.dateWord, entry.date, c.date1, c.date2) &&
           PassesNumeric<LongInt>(c.numberWord, entry.number, c.number1, c.number2);
}

// The same tests as for the limits, but against the find criteria. When no criterion is active
// every entry passes, so the search stops at the first entry it reads.
bool V9REGISTERS_VALIDFIND(const V9Register& entry) {
    const FindCriteria& f = RECONCILER_THEFIND;
    return PassesText(f.descWord, f.descText, entry.payee) && PassesText(f.memoWord, f.memoText, entry.memo) &&
           PassesNumeric<LongInt>(f.amountWord, entry.amount, f.amount1, f.amount2) &&
           PassesNumeric<LongWord>(f.dateWord, entry.date, f.date1, f.date2) &&
           PassesNumeric<LongInt>(f.numberWord, entry.number, f.number1, f.number2);
}

// Puts both criteria records back to inactive words with comparison 1. V9REGISTERS_GETFINDERPREFS
// falls back on it when the stored records cannot be used.
void V9REGISTERS_INITCRITERIA() {
    IncludeCriteria& c = RECONCILER_REGCRITERIA;
    c = IncludeCriteria{};
    c.amountWord = c.dateWord = c.numberWord = c.descWord = c.memoWord = kDefaultWord;
    FindCriteria& f = RECONCILER_THEFIND;
    // Kept aside because the assignment of an empty record below would clear it; the starting
    // point of a find is not part of the reset.
    const bool fromFirst = f.fromFirst;
    f = FindCriteria{};
    f.descWord = f.memoWord = f.categoryWord = f.numberWord = f.dateWord = f.amountWord = kDefaultWord;
    f.fromFirst = fromFirst;
}

// ---- Dialogs -------------------------------------------------------------------------------

namespace {

constexpr SmallInt kFindDialog = 401;
constexpr SmallInt kLimitDialog = 403;
constexpr SmallInt kLimitWordingStrings = 403;
constexpr SmallInt kTextComparisonMenu = 400;
constexpr SmallInt kNumberComparisonMenu = 402;
constexpr SmallInt kAmountComparisonMenu = 403;
constexpr SmallInt kFirstFindMenu = 400;
constexpr SmallInt kLastFindMenu = 405;
constexpr const char* kNothingFound = "Sorry, nothing was found that matched what you searched for.";
constexpr const char* kBadDate = "I don't understand your date entry.  Please use the MM/DD/YY format.";

// The comparison chosen in a word (the lowest of bits 1 to 4), 1 when none is.
SmallInt ComparisonOf(LongInt word) {
    for (SmallInt c = kEqual; c <= kBetween; ++c)
        if (HasComparison(word, c)) return c;
    return kEqual;
}

// Comparison 4 gives 1 + 16 = 17. The clamp keeps the shift within bits 1 to 4, so a pop-up value
// of 0 becomes comparison 1 instead of setting bit 0 twice.
LongInt ActiveWord(SmallInt comparison) { return kActiveBit | (LongInt(1) << std::clamp<SmallInt>(comparison, 1, 4)); }

Str255 NumberText(LongInt n) {
    Str255 s;
    NumToString(n, s);
    return s;
}
// A date of 0 stands for no date and gives an empty text, not the first day of the calendar.
Str255 DateText(LongWord date) {
    Str255 s;
    if (date != 0) DateString(date, shortDate, s);
    return s;
}

// The value of a criterion as typed, read strictly: a whole number, money
// with two decimals or a date. The message that names a text that does not
// read, empty when it reads (value is then set).
enum class ValueKind { Number, Amount, Date };
std::string ReadValue(ValueKind kind, const Str255& text, LongInt& value) {
    switch (kind) {
    case ValueKind::Number:
        if (utilities::ReadWholeNumber(text, value)) return std::string();
        return "The check number \"" + text.utf8() + "\" is not a whole number.  Please type a number such as 1042.";
    case ValueKind::Amount:
        if (utilities::ReadFixedPoint(text, 2, value)) return std::string();
        return "The amount \"" + text.utf8() + "\" is not an amount of money.  Please type an amount such as 1,250.00.";
    case ValueKind::Date: {
        LongWord date = 0;
        if (!UTILITIES_STRINGTOSECONDS(text, date)) return kBadDate;
        // The date travels as a LongInt so that one out parameter serves all three kinds. Callers
        // convert it back to LongWord, which restores the same 32 bits.
        value = LongInt(date);
        return std::string();
    }
    }
    return std::string();
}

// Null when the item has no control; callers test for that before they use the result.
ControlHandle ItemControl(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    GetDialogItemAsControl(d, item, &c);
    return c;
}

// The pop-up shows the comparison of word, its menu's items 1 to 4 checked from the word's bits.
void SetPopupFromWord(ControlHandle popup, LongInt word) {
    if (!popup) return;
    if (MenuRef m = GetControlPopupMenuHandle(popup))
        for (SmallInt i = 1; i <= 4; ++i) CheckMenuItem(m, i, HasComparison(word, i));
    // A control holds one value, so when a word has several comparison bits the lowest is shown:
    // bits 2 and 4 give item 2.
    SetControlValue(popup, ComparisonOf(word));
}

void ShowItems(DialogPtr d, std::initializer_list<DialogItemIndex> items, bool show) {
    for (DialogItemIndex i : items) show ? ShowDialogItem(d, i) : HideDialogItem(d, i);
}

// Takes the menu out of the menu list before disposing of it, so that the list never refers to
// freed memory. An ID that is not in the list is passed over.
void RemoveMenu(SmallInt id) {
    if (MenuRef m = GetMenuHandle(id)) {
        DeleteMenu(id);
        DisposeMenu(m);
    }
}

// One event of a dialog that runs over the register window: that window's
// updates are drawn here, the rest as every dialog of the program does.
DialogItemIndex NextItem(DialogPtr d, EventRecord& event) {
    WaitNextEvent(everyEvent, &event, 15, nullptr);
    if (event.what == updateEvt && RECONCILER_REGISTERWINDOW &&
        EventWindow(event) == GetDialogWindow(RECONCILER_REGISTERWINDOW)) {
        // The update has to be answered here, because the system goes on sending an update event
        // until the window's region is validated. The 0 returned means that no dialog item was
        // hit.
        RECONCILER_UPDATEREGISTERVIEW();
        return 0;
    }
    return utilities::HandleModalDialogEvent(d, event);
}

}  // namespace

// Runs the dialog for one limit, chosen by item 9 to 13, and changes the include criteria only
// after the dialog has ended. The result is true for OK and for item 3, which switches the limit
// off; it is false for Cancel, for another item, or when the dialog cannot be made. Showing the
// list again is left to the caller.
bool V9REGISTERS_GETLIMITCRITERIA(SmallInt item) {
    IncludeCriteria& c = RECONCILER_REGCRITERIA;
    enum Kind { Amount, Date, Number, Description, Memo };
    if (item < 9 || item > 13) return false;
    // The order of Kind must follow items 9 to 13: item 11 gives 2, Number. The three numeric
    // kinds must also stay first, as the next line tests for them by order.
    const Kind kind = Kind(item - 9);
    const bool numeric = kind <= Number;
    // The record is packed: its words are copied, never referred to.
    const auto storeWord = [kind](LongInt w) {
        IncludeCriteria& limits = RECONCILER_REGCRITERIA;
        switch (kind) {
        case Amount: limits.amountWord = w; break;
        case Date: limits.dateWord = w; break;
        case Number: limits.numberWord = w; break;
        case Description: limits.descWord = w; break;
        case Memo: limits.memoWord = w; break;
        }
    };
    LongInt word = kind == Amount ? c.amountWord
                   : kind == Date ? c.dateWord
                   : kind == Number ? c.numberWord
                   : kind == Description ? c.descWord
                                         : c.memoWord;
    Str255 wording;
    // Strings count from 1, so item 9 takes the first wording and item 13 the fifth.
    GetIndString(wording, kLimitWordingStrings, SmallInt(item - 8));
    ParamText(wording, Str255(), Str255(), Str255());
    DialogPtr d = GetNewDialog(kLimitDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetDialogDefaultItem(d, 1);
    SetDialogCancelItem(d, 2);
    const SmallInt menuID = kind == Amount ? kAmountComparisonMenu
                            : numeric      ? kNumberComparisonMenu
                                           : kTextComparisonMenu;
    ControlHandle popup = ItemControl(d, 5);
    MenuRef menu = GetMenu(menuID);
    if (popup && menu) {
        if (menuID != kAmountComparisonMenu) InsertMenu(menu, hierMenu);
        SetControlPopupMenuHandle(popup, menu);
        // The maximum must be set before SetPopupFromWord runs, because the Control Manager limits
        // a control's value to its maximum.
        SetControlMaximum(popup, CountMenuItems(menu));
    }
    SetPopupFromWord(popup, word);
    if (kind == Description || kind == Memo) platform::SetDialogItemLimit(d, 6, 41);  // what the criteria keep
    if (kind == Description) utilities::SetDialogItemString(d, 6, Str255(c.descText));
    if (kind == Memo) utilities::SetDialogItemString(d, 6, Str255(c.memoText));
    if (kind == Amount) {
        utilities::SetDialogItemString(d, 7, utilities::MoneyText(c.amount1));
        utilities::SetDialogItemString(d, 9, utilities::MoneyText(c.amount2));
    } else if (kind == Date) {
        utilities::SetDialogItemString(d, 7, DateText(c.date1));
        utilities::SetDialogItemString(d, 9, DateText(c.date2));
    } else if (kind == Number) {
        utilities::SetDialogItemString(d, 7, NumberText(c.number1));
        utilities::SetDialogItemString(d, 9, NumberText(c.number2));
    }
    // Item 3 switches the limit off, so it is dimmed (255) while the limit is not on.
    if (!Active(word))
        if (ControlHandle remove = ItemControl(d, 3)) HiliteControl(remove, 255);
    if (numeric) {
        HideDialogItem(d, 6);
        // Items 8 and 9, the second value and its label, matter only to "between" and stay hidden
        // for the other comparisons.
        ShowItems(d, {8, 9}, ComparisonOf(word) == kBetween);
        SelectDialogItemText(d, 7, 0, 32767);
    } else {
        ShowItems(d, {7, 8, 9}, false);
        SelectDialogItemText(d, 6, 0, 32767);
    }
    ShowWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);
    // Remembers the last comparison seen, so that the loop shows or hides the second value only on
    // a change to or from "between".
    SmallInt comparison = popup ? GetControlValue(popup) : kEqual;
    DialogItemIndex hit = 0;
    LongInt first = 0, second = 0;  // the values read on OK
    while (hit != 1 && hit != 2 && hit != 3) {
        EventRecord event{};
        hit = NextItem(d, event);
        // OK reads the value (and the second one of "between"): a text that
        // does not read is named, selected, and the dialog stays.
        if (hit == 1 && numeric) {
            const ValueKind valueKind = kind == Amount ? ValueKind::Amount
                                        : kind == Date ? ValueKind::Date
                                                       : ValueKind::Number;
            const bool between = popup && GetControlValue(popup) == kBetween;
            // Starts from the stored second value. Without "between" field 9 is not read, and OK
            // then writes the old value back unchanged.
            second = kind == Amount ? c.amount2 : kind == Date ? LongInt(c.date2) : c.number2;
            for (DialogItemIndex field : {DialogItemIndex(7), DialogItemIndex(9)}) {
                if (field == 9 && !between) break;
                // The conditional picks which variable ReadValue fills. A first value that reads
                // before a bad second one does no harm, since the criteria are set only after the
                // loop.
                const std::string why =
                    ReadValue(valueKind, utilities::DialogItemString(d, field), field == 7 ? first : second);
                if (why.empty()) continue;
                utilities::StopMessage(Str255(why));
                SelectDialogItemText(d, field, 0, 32767);
                hit = 0;
                break;
            }
            // Goes to the loop's condition: a hit still at 1 ends the dialog, while one set back
            // to 0 keeps it open for correction.
            continue;
        }
        if (hit == 5 && popup) {
            const SmallInt now = GetControlValue(popup);
            if (numeric && now != comparison) {
                if (now == kBetween) ShowItems(d, {8, 9}, true);
                if (comparison == kBetween) ShowItems(d, {8, 9}, false);
            }
            comparison = now;
        }
    }
    if (hit == 1) {
        // Replaces the active bit and the four comparison bits (0x1F) and keeps any higher bits. A
        // word of 2 with "between" chosen becomes 17.
        word = (word & ~LongInt(0x1F)) | ActiveWord(comparison);
        switch (kind) {
        case Amount:
            c.amount1 = first;
            c.amount2 = second;
            break;
        case Date:
            c.date1 = LongWord(first);
            c.date2 = LongWord(second);
            break;
        case Number:
            c.number1 = first;
            c.number2 = second;
            break;
        case Description: c.descText = PStr<41>(utilities::DialogItemString(d, 6)); break;
        case Memo: c.memoText = PStr<41>(utilities::DialogItemString(d, 6)); break;
        }
    } else if (hit == 3) {
        // Only the active bit goes. The comparison and the stored values stay and are offered
        // again when the dialog is next opened; what was typed this time is not kept.
        word &= ~kActiveBit;
    }
    // Reached after Cancel too, where word is still the value read at the start and storing it
    // changes nothing.
    storeWord(word);
    DisposeDialog(d);
    // The menus go after the dialog, whose pop-up uses them. When menuID is itself the amount
    // menu, the second call finds nothing and does nothing.
    RemoveMenu(kAmountComparisonMenu);
    RemoveMenu(menuID);
    // Item 3 counts as a change just as OK does, because the list may now take in more entries.
    return hit != 2;
}

namespace {

// The find dialog's criteria, in the order they are read.
struct FindCriterion {
    // An offset is kept instead of a member pointer because a member of a packed record may be
    // misaligned; WordOf and SetWord copy the bytes.
    std::size_t word;  // offset of the criterion word in the (packed) record
    DialogItemIndex box;
    DialogItemIndex popup;
    DialogItemIndex field;
    DialogItemIndex secondField;  // 0 for texts
    const char* missing;
    const char* boxName;  // the box's title
};
enum : DialogItemIndex { kFromFirstBox = 28 };
// One row ties a criterion's word to its dialog items. The row order also decides which field gets
// the focus and the order of complaints. DownloadFind and KindOf recognise rows by their box
// number, so renumbering a box means changing them as well.
const FindCriterion kCriteria[] = {
    {offsetof(FindCriteria, descWord), 4, 10, 16, 0,
     "Please type in a description to search for, or uncheck the \"Description\" box.", "Description"},
    {offsetof(FindCriteria, memoWord), 5, 11, 17, 0,
     "Please type in a memo to search for, or uncheck the \"Memo\" box.", "Memo"},
    {offsetof(FindCriteria, numberWord), 6, 12, 18, 20,
     "Please type in a check number to search for, or uncheck the \"Check Number\" box.", "Check Number"},
    {offsetof(FindCriteria, amountWord), 7, 13, 21, 23,
     "Please type in an amount to search for, or uncheck the \"Amount\" box.", "Amount"},
    {offsetof(FindCriteria, dateWord), 8, 14, 24, 26,
     "Please type in a date to search for, or uncheck the \"Date\" box.", "Date"},
    {offsetof(FindCriteria, categoryWord), 9, 15, 27, 0,
     "Please type in a category to search for, or uncheck the \"Category\" box.", "Category"},
};

// A value typed beside a box that is not ticked is not searched for; one
// that does not read is no value at all, and is named rather than passed
// over.
ValueKind KindOf(const FindCriterion& k) {
    // Meaningful only for rows with a second field; a text row would come out as Date, so callers
    // test secondField first.
    return k.box == 6 ? ValueKind::Number : k.box == 7 ? ValueKind::Amount : ValueKind::Date;
}
// Judges the fields beside an unticked box. On false, at names the field that does not read; on
// true it is left as it was.
bool UnusedValueReads(DialogPtr d, const FindCriterion& k, DialogItemIndex& at) {
    if (!k.secondField) return true;
    for (DialogItemIndex field : {k.field, k.secondField}) {
        // A hidden second value is skipped, since the person could neither see nor correct it.
        if (platform::IsDialogItemHidden(d, field)) continue;
        const Str255 text = utilities::DialogItemString(d, field);
        LongInt value = 0;
        if (text.bytes().find_first_not_of(' ') == std::string_view::npos || ReadValue(KindOf(k), text, value).empty())
            continue;
        at = field;
        return false;
    }
    return true;
}

LongInt WordOf(const FindCriteria& f, const FindCriterion& k) {
    LongInt w = 0;
    std::memcpy(&w, reinterpret_cast<const uint8_t*>(&f) + k.word, sizeof w);
    return w;
}
void SetWord(FindCriteria& f, const FindCriterion& k, LongInt w) {
    std::memcpy(reinterpret_cast<uint8_t*>(&f) + k.word, &w, sizeof w);
}

void ShowSecondValue(DialogPtr d, const FindCriterion& k, bool show) {
    if (!k.secondField) return;
    // The label of a second value is the item just before it: field 20 goes with label 19, 23 with
    // 22 and 26 with 25.
    ShowItems(d, {DialogItemIndex(k.secondField - 1), k.secondField}, show);
}

// Fills the dialog from the stored criteria, so a new find starts from the last one. Each pop-up
// is dimmed while its box is not ticked.
void SetupFindDialog(DialogPtr d) {
    FindCriteria& f = RECONCILER_THEFIND;
    for (const FindCriterion& k : kCriteria) {
        const LongInt word = WordOf(f, k);
        utilities::SetCheckBox(d, k.box, Active(word));
        ControlHandle popup = ItemControl(d, k.popup);
        SetPopupFromWord(popup, word);
        if (popup) HiliteControl(popup, Active(word) ? 0 : 255);
        ShowSecondValue(d, k, ComparisonOf(word) == kBetween);
    }
    utilities::SetDialogItemString(d, 16, Str255(f.descText));
    utilities::SetDialogItemString(d, 17, Str255(f.memoText));
    const bool numberOn = Active(f.numberWord), amountOn = Active(f.amountWord);
    // A zero nobody searches for is shown as an empty field; with the criterion active, 0 is a
    // real search value and is shown. The amount is treated alike.
    utilities::SetDialogItemString(d, 18, !numberOn && f.number1 == 0 ? Str255() : NumberText(f.number1));
    utilities::SetDialogItemString(d, 20, NumberText(f.number2));
    utilities::SetDialogItemString(d, 21, !amountOn && f.amount1 == 0 ? Str255() : utilities::MoneyText(f.amount1));
    utilities::SetDialogItemString(d, 23, utilities::MoneyText(f.amount2));
    utilities::SetDialogItemString(d, 24, DateText(f.date1));
    utilities::SetDialogItemString(d, 26, DateText(f.date2));
    utilities::SetDialogItemString(d, 27, Str255(f.categoryText));
    // The category is kept but not offered.
    ShowItems(d, {30, 9, 15, 27}, false);
    // Ticked each time the dialog opens, whatever the record holds.
    utilities::SetCheckBox(d, kFromFirstBox, true);
    // The first active criterion in table order gets the focus, otherwise the description. Box 9
    // is left out because its field is hidden.
    DialogItemIndex focus = 16;
    for (const FindCriterion& k : kCriteria)
        if (Active(WordOf(f, k)) && k.box != 9) {
            focus = k.field;
            break;
        }
    SelectDialogItemText(d, focus, 0, 32767);
}

// Reads the dialog into the find criteria; false (with the person told why)
// when a criterion that is on has no value or one that does not read.
bool DownloadFind(DialogPtr d) {
    FindCriteria& f = RECONCILER_THEFIND;
    bool ok = true;
    const auto refuse = [&](const char* text, DialogItemIndex field) {
        utilities::StopMessage(Str255(text));
        SelectDialogItemText(d, field, 0, 32767);
        ok = false;
    };
    // A refusal does not end the loop: each bad row brings its own message, and the last one
    // refused keeps the selection.
    for (const FindCriterion& k : kCriteria) {
        const LongInt word = WordOf(f, k);
        if (!utilities::CheckBoxOn(d, k.box)) {
            DialogItemIndex at = 0;
            if (!UnusedValueReads(d, k, at)) {
                const std::string why = std::string("The \"") + k.boxName + "\" box is not ticked, and \"" +
                                        utilities::DialogItemString(d, at).utf8() +
                                        "\" beside it cannot be read.  Please tick the box to find by it, or clear "
                                        "the field.";
                refuse(why.c_str(), at);
                continue;
            }
            // The comparison and the value in the record are kept and only the active bit is
            // cleared; a value typed beside the unticked box is not stored.
            SetWord(f, k, word & ~kActiveBit);
            continue;
        }
        const Str255 first = utilities::DialogItemString(d, k.field);
        if (first.empty()) {
            refuse(k.missing, k.field);
            continue;
        }
        ControlHandle popup = ItemControl(d, k.popup);
        if (k.secondField) {
            // A value and, for "between", the second one, each read strictly.
            const ValueKind kind = KindOf(k);
            const bool between = popup && GetControlValue(popup) == kBetween;
            // As in the limit dialog, the second value begins as the stored one, so it survives a
            // find that does not use "between".
            LongInt one = 0, two = k.box == 6 ? f.number2 : k.box == 7 ? f.amount2 : LongInt(f.date2);
            std::string why = ReadValue(kind, first, one);
            DialogItemIndex at = k.field;
            if (why.empty() && between) {
                why = ReadValue(kind, utilities::DialogItemString(d, k.secondField), two);
                at = k.secondField;
            }
            if (!why.empty()) {
                refuse(why.c_str(), at);
                continue;
            }
            if (k.box == 6) {
                f.number1 = one;
                f.number2 = two;
            } else if (k.box == 7) {
                f.amount1 = one;
                f.amount2 = two;
            } else {
                f.date1 = LongWord(one);
                f.date2 = LongWord(two);
            }
        } else if (k.box == 4) {
            f.descText = PStr<32>(first);
        } else if (k.box == 5) {
            f.memoText = PStr<32>(first);
        } else if (k.box == 9) {
            f.categoryText = PStr<32>(first);
        }
        // Set only once the row's value has been stored. With a word of 2 and pop-up item 3 the
        // result is 1 + 8 = 9.
        SetWord(f, k, (word & ~LongInt(0x1F)) | ActiveWord(popup ? GetControlValue(popup) : kEqual));
    }
    f.fromFirst = utilities::CheckBoxOn(d, kFromFirstBox);
    return ok;
}

}  // namespace

// Runs the find dialog and returns true only when OK was given and DownloadFind accepted every
// row. It has its own event loop instead of NextItem because Command-B must be caught before the
// general dialog handling sees the key.
bool V9REGISTERS_GETFINDCRITERIA() {
    DialogPtr d = GetNewDialog(kFindDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetDialogDefaultItem(d, 1);
    SetDialogCancelItem(d, 2);
    SetupFindDialog(d);
    ShowWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);
    bool confirmed = false;
    for (;;) {
        EventRecord event{};
        DialogItemIndex hit = 0;
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        const uint8_t key = uint8_t(event.message & charCodeMask);
        const bool commandKey = (event.what == keyDown || event.what == autoKey) && (event.modifiers & cmdKey);
        // Both cases are tested because Shift or Caps Lock may change the character that comes
        // with the Command key.
        if (commandKey && (key == 'b' || key == 'B')) {
            utilities::ToggleCheckBox(d, kFromFirstBox);
            continue;
        }
        if (event.what == updateEvt && RECONCILER_REGISTERWINDOW &&
            EventWindow(event) == GetDialogWindow(RECONCILER_REGISTERWINDOW)) {
            RECONCILER_UPDATEREGISTERVIEW();
            continue;
        }
        hit = utilities::HandleModalDialogEvent(d, event);
        if (hit == 2) break;
        if (hit == 1) {
            if (DownloadFind(d)) {
                confirmed = true;
                break;
            }
            // The person has already been told why; the dialog stays open with the field selected.
            continue;
        }
        if (hit == kFromFirstBox) utilities::ToggleCheckBox(d, hit);
        for (const FindCriterion& k : kCriteria) {
            if (hit == k.box) {
                utilities::ToggleCheckBox(d, hit);
                if (ControlHandle popup = ItemControl(d, k.popup))
                    HiliteControl(popup, utilities::CheckBoxOn(d, hit) ? 0 : 255);
            } else if (hit == k.popup) {
                // The second value follows the pop-up at once, so the field is visible before OK
                // asks for it.
                ControlHandle popup = ItemControl(d, k.popup);
                ShowSecondValue(d, k, popup && GetControlValue(popup) == kBetween);
            }
        }
    }
    DisposeDialog(d);
    // As with the limit dialog, the pop-up menus may go only after the dialog that uses them.
    for (SmallInt id = kFirstFindMenu; id <= kLastFindMenu; ++id) RemoveMenu(id);
    return confirmed;
}

// Searches from the file's current mark, which must lie on an entry boundary. The result is the
// matching entry's index plus 1, because index is raised before the test: a match on the entry at
// index 3 returns 4. At the end of the file, on a read error or on a short entry it is -1.
LongInt V9REGISTERS_FINDENTRYINSCRATCH(SmallInt refNum) {
    LongInt mark = 0;
    if (GetFPos(refNum, &mark) != noErr) return -1;
    LongInt index = mark / kV9RegisterBytes;
    for (;;) {
        V9Register e{};
        LongInt count = kV9RegisterBytes;
        const OSErr err = PAYROLLVARIABLES_ADJREAD(refNum, &count, &e, Str255("V9Register"));
        if (err != noErr || count != kV9RegisterBytes) return -1;
        ++index;
        if (V9REGISTERS_VALIDFIND(e)) return index;
    }
}

// Finds the next matching entry and selects it, scrolling where needed. With again the dialog is
// skipped and the stored criteria are used from the current position onward.
void V9REGISTERS_FINDENTRY(bool again) {
    // Cleared before the dialog can set it from its box, so that a repeated find goes on from the
    // selection and does not return to the first entry.
    RECONCILER_THEFIND.fromFirst = false;
    if (!again && !V9REGISTERS_GETFINDCRITERIA()) return;
    const LongInt top = v9registers::FirstVisibleIndex();
    // Rows count from 1 and entries from 0, so top plus row is the entry after the selected one:
    // top 10 and row 3 select entry 12, and the search starts at 13. With no row selected it
    // starts at the top visible entry.
    const LongInt start = RECONCILER_THEFIND.fromFirst ? 0 : top + std::max<SmallInt>(0, RECONCILER_REGLINESELECTED);
    LongInt found = -1;
    SmallInt ref = 0;
    if (KeepTheErr(OpenRegisterScratch(ref, fsRdPerm)) == noErr) {
        // If the selection is the last entry, the mark lands at the end of the file, the first
        // read fails and found is -1.
        if (SetFPos(ref, fsFromStart, start * kV9RegisterBytes) == noErr) found = V9REGISTERS_FINDENTRYINSCRATCH(ref);
        FSClose(ref);
    }
    WindowPtr w = v9registers::RegisterWindow();
    // A repeated find only beeps, while one made through the dialog gets a message and the whole
    // window is redrawn.
    if (found < 1) {
        if (again) {
            SysBeep(1);
        } else {
            utilities::NoteMessage(Str255(kNothingFound));
            if (w) {
                Rect r{};
                GetWindowPortBounds(w, &r);
                InvalWindowRect(w, &r);
            }
        }
        return;
    }
    const LongInt index = found - 1;
    const LongInt maximum = v9registers::ScrollMaximum();
    const SmallInt oldRow = RECONCILER_REGLINESELECTED;
    // The found entry goes to the top row when the list can scroll that far. Otherwise the list
    // stops at its maximum and the row moves down: with maximum 20 and index 23, found is 24 and
    // the row is 4.
    LongInt newTop = index;
    SmallInt row = 1;
    if (index > maximum) {
        newTop = maximum;
        row = SmallInt(found - maximum);
    }
    v9registers::SetTopRow(newTop);
    RECONCILER_REGLINESELECTED = row;
    v9registers::EnableEntryButtons(true);
    // The rows are loaded again only when the top has moved; otherwise redrawing the old and the
    // new selected row is enough.
    if (newTop != top) {
        V9REGISTERS_DOWNLOADREGISTER();
        v9registers::InvalRowsArea(15);
    } else if (w) {
        for (SmallInt r : {oldRow, row}) {
            // A row of 0 or less means that nothing was selected before, so there is nothing to
            // redraw.
            if (r <= 0) continue;
            Rect rr = v9registers::RowRect(r);
            InvalWindowRect(w, &rr);
        }
    }
}

// ---- Preferences ------------------------------------------------------------------------------

namespace {
constexpr ResType kFinderPrefsType = FourCC("Fpfs");
constexpr SmallInt kIncludeID = 128;
constexpr SmallInt kFindID = 129;
constexpr const char* kIncludeTypeName = "IncludeCriteriaHndl";
constexpr const char* kFindTypeName = "FindCriteriaHndl";

// Copies one stored record into into, which stays untouched when the resource is missing or
// smaller than T. A larger resource is accepted and its first bytes are used.
template <class T>
bool ReadPrefs(SmallInt id, const char* typeName, T& into) {
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kFinderPrefsType, id, Str255(typeName));
    if (!h) return false;
    const bool whole = GetHandleSize(h) >= Size(sizeof(T));
    if (whole) std::memcpy(&into, *h, sizeof(T));
    // Released only after the copy, since the handle's memory is no longer valid afterwards.
    ReleaseResource(h);
    return whole;
}
}  // namespace

// Loads both criteria records or neither: if one cannot be read, both are reset.
void V9REGISTERS_GETFINDERPREFS() {
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) {
        V9REGISTERS_INITCRITERIA();
        return;
    }
    // Read into local copies first, so that a failure on the second record cannot leave the live
    // criteria half replaced.
    IncludeCriteria include{};
    FindCriteria find{};
    if (!ReadPrefs(kIncludeID, kIncludeTypeName, include) || !ReadPrefs(kFindID, kFindTypeName, find)) {
        V9REGISTERS_INITCRITERIA();
        return;
    }
    RECONCILER_REGCRITERIA = include;
    RECONCILER_THEFIND = find;
}

void V9REGISTERS_SAVEFINDERPREFS() {
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) return;
    OSErr err = newprefs::PutResource(kFinderPrefsType, kIncludeID, "Finder Prefs A", &RECONCILER_REGCRITERIA,
                                      sizeof(IncludeCriteria), kIncludeTypeName);
    // Written even when the first record failed, so one error does not cost both.
    const OSErr second = newprefs::PutResource(kFinderPrefsType, kFindID, "Finder Prefs B", &RECONCILER_THEFIND,
                                               sizeof(FindCriteria), kFindTypeName);
    // When both writes fail, the first error is the one kept.
    KeepTheErr(err != noErr ? err : second);
}

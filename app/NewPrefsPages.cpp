// The preferences dialog's pages besides Program (part of the preferences
// module): Security, Time card, Payroll, Printing, Holiday and Employee, and
// the additional-holidays dialog. Every page works on the dialog's working
// state (newprefs::Work() and the DefaultBlock copy); only OK puts it in place.
#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "app/NewPrefsDialog.h"
#include "app/NewPrefsPasswords.h"
#include "app/NewPrefsStorage.h"
#include "calc/ErrorChecker.h"
#include "company/EditCompInfoScreen.h"
#include "payrun/V8MiscUtils.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/KeyText.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/FontSizeDialog.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

using newprefs::Bit;
using newprefs::EnableItem;
using newprefs::ItemControl;
using newprefs::ItemValue;
using newprefs::SetItemValue;
using newprefs::WithBit;

namespace {

Str255 Text(DialogPtr dialog, DialogItemIndex item) { return utilities::DialogItemString(dialog, item); }
void SetText(DialogPtr dialog, DialogItemIndex item, const Str255& text) {
    utilities::SetDialogItemString(dialog, item, text);
}
// Both ends are included, and a last item before the first changes nothing. The Security page
// passes CountDITL as the last item, so its range runs to the end of the dialog's item list.
void EnableRange(DialogPtr dialog, DialogItemIndex first, DialogItemIndex last, bool on) {
    for (DialogItemIndex k = first; k <= last; ++k) EnableItem(dialog, k, on);
}
// One button of a radio group on, the others off.
void SetRadio(DialogPtr dialog, DialogItemIndex first, int count, DialogItemIndex on) {
    // An item outside the group as "on" switches the whole group off; the Employee page relies on
    // this when it passes 0 with a group of one.
    for (int k = 0; k < count; ++k)
        utilities::SetCheckBox(dialog, DialogItemIndex(first + k), DialogItemIndex(first + k) == on);
}
// Tells whether item lies in the group of count consecutive items from first, and moves the mark
// if so. With first 24 and count 3 it answers for items 24, 25 and 26. The result lets a handler
// try one group after another until one claims the hit.
bool RadioHit(DialogPtr dialog, DialogItemIndex first, int count, DialogItemIndex item) {
    if (item < first || item >= first + count) return false;
    SetRadio(dialog, first, count, item);
    return true;
}
// The result is false in every case, so a download routine can show the alert and keep the user on
// the page with one return statement.
bool Refuse(const char* text) {
    utilities::StopMessage(Str255(text));
    return false;
}
// Whether the number typed in item can be taken (real: an amount kept as a
// double, with up to five decimals and no "$" or "%"); each is 0 or more and
// no larger than its field holds. One that cannot is named, with its range,
// and selected.
bool Typed(DialogPtr dialog, DialogItemIndex item, int decimals, bool real, const char* title) {
    // Nothing is stored here: the download routines call this before they convert the text and
    // change the record, so a refused entry leaves the old values in place.
    const Str255 text = utilities::DialogItemString(dialog, item);
    // The upper limit depends on how the value is kept: a double has the fixed limit for typed
    // amounts, a fixed-point integer the largest value that fits with that many decimals.
    const double high = real ? utilities::kLargestTypedAmount : utilities::LargestFixedPoint(decimals);
    double value = 0.0;
    if (real ? utilities::ReadFieldAmount(text, 5, value, 0.0, high)
             : utilities::FieldInRange(text, decimals, 0.0, high))
        return true;
    // The range is worded with at least two decimals even when decimals is smaller. A real amount
    // ignores decimals when it is read, so the pay rate can pass 0 here and still be read with
    // five.
    utilities::StopMessage(Str255("Your \"" + std::string(title) + "\" entry \"" + text.utf8() + "\" is not a number " +
                                  utilities::RangeText(0.0, high, std::max(decimals, 2)) +
                                  ".  Please fix before going on."));
    // The whole text is selected, 32767 standing for "to the end", so that the next key replaces
    // the refused entry.
    SelectDialogItemText(dialog, item, 0, 32767);
    return false;
}
Str255 Number(long n) {
    Str255 s;
    NumToString(n, s);
    return s;
}
// The amount is a fixed-point integer with the given number of decimals: 4000 with 2 decimals
// stands for 40.00, and 40000 with 3 stands for 40.000.
Str255 Amount(LongInt amount, SmallInt decimals) {
    Str255 s;
    UTILITIES_DOLLARTOSTRING(amount, s, decimals);
    return s;
}

// There is no nil check here, so the handle must exist. Both Time card routines that use it return
// first when NEWPREFS_XTRATCHNDL is nil. The reference leads into the working copy itself, so an
// assignment through it changes that copy at once.
TimeCardRec& Rules() { return **TypedHandle<TimeCardRec>(NEWPREFS_XTRATCHNDL); }

// Wipes the texts of the password fields.
// A password field shows one bullet for each character typed into it.
void ShowPasswordBullets(DialogPtr dialog, DialogItemIndex item, std::size_t count) {
    // 0xA5 is the bullet in MacRoman, so the string is built from raw bytes and not from UTF-8
    // text, where that byte alone would be invalid.
    SetText(dialog, item, Str255::fromBytes(std::string(count, char(0xA5))));
}
// The item must be one of the three password fields, since any other gives slot -1 and would index
// before the array.
void ClearPasswordField(DialogPtr dialog, DialogItemIndex item) {
    std::string& typed = newprefs::Work().typedPasswords[newprefs::SecurityPasswordSlot(item)];
    // The bytes are overwritten before clear(), which sets the length to zero but leaves the
    // characters in the buffer. sodium_memzero is used because a plain memset on data that is not
    // read again may be optimized away.
    if (!typed.empty()) sodium_memzero(typed.data(), typed.size());
    typed.clear();
    ShowPasswordBullets(dialog, item, 0);
}

// Periods per year of a pay period (0 for a period outside 1 to 9).
double PeriodsPerYear(LongInt payPeriod, bool hourly) {
    static constexpr double kPeriods[9] = {365, 52, 26, 24, 12, 10, 4, 2, 1};
    // An hourly rate is multiplied by 2080 whatever the pay period is, so this test comes first:
    // an hourly employee with a period outside 1 to 9 still gets an annual amount.
    if (hourly) return 2080;
    // Callers must test for this 0 before they divide by the result; both figure routines return 0
    // themselves in that case.
    if (payPeriod < 1 || payPeriod > 9) return 0;
    // The periods count from 1 and the table from 0: period 3 reads kPeriods[2], which is 26.
    return kPeriods[payPeriod - 1];
}

}  // namespace

// ---- Security ------------------------------------------------------------------------------

void NEWPREFS_V14UPLOADSECURITYPREFS(DialogPtr dialog, const DefaultBlock& block) {
    // The flag says that there are no passwords, so the check box shows its opposite. The download
    // routine inverts it again.
    const bool on = !Bit(block.prefFlags, pfNoPassword);
    utilities::SetCheckBox(dialog, kSecPasswordsOnItem, on);
    // The range begins just after the check box itself, which has to stay clickable so that
    // passwords can be switched on again.
    EnableRange(dialog, kSecPasswordsOnItem + 1, CountDITL(dialog), on);
    for (int n = 0; n < 4; ++n)
        utilities::SetCheckBox(dialog, DialogItemIndex(kSecFirstAccessItem + n), Bit(newprefs::Work().accessBits, n));
    for (DialogItemIndex item : {kSecFullAccessItem, kSecRestrictedItem, kSecTimeCardItem})
        ShowPasswordBullets(dialog, item, newprefs::Work().typedPasswords[newprefs::SecurityPasswordSlot(item)].size());
}

// True means the key was dealt with and must not reach the dialog, which would otherwise put the
// real character into the visible field. The stored text is changed first and the field is then
// redrawn from its length.
bool newprefs::TypePasswordKey(DialogPtr dialog, const EventRecord& event) {
    if (event.what != keyDown && event.what != autoKey) return false;
    // The slot is taken from the field that has the focus at this moment, so each field fills its
    // own string without any state kept between keys.
    const DialogItemIndex item = GetDialogKeyboardFocusItem(dialog);
    const int slot = newprefs::SecurityPasswordSlot(item);
    if (slot < 0) return false;
    const uint8_t c = uint8_t(event.message & charCodeMask);
    // These keys confirm, cancel or move between fields, so they are left to the dialog and do not
    // become part of a password.
    if (c == kReturnCharCode || c == kEnterCharCode || c == kTabCharCode || c == kEscapeCharCode) return false;
    // Command keys: closing the dialog goes on; copy, cut and paste do nothing here.
    if (event.modifiers & cmdKey) return !(c == '.' || c == 'w' || c == 'W');
    // The text exactly as typed (UTF-8, a character MacRoman lacks too), one
    // character past the longest password at most: a longer one is refused
    // when the page is accepted, never cut.
    std::string& typed = newprefs::Work().typedPasswords[slot];
    // A UTF-8 character takes at most four bytes, so this holds one character more than the
    // longest password even if each one needs all four.
    constexpr std::size_t kRoom = 4 * (newprefs::kLongestPassword + 1);
    if (typed.capacity() < kRoom) typed.reserve(kRoom);  // never moved, so never left behind in freed memory
    if (c == kBackspaceCharCode || c == kDeleteCharCode) {
        // The last character, with all its bytes.
        while (!typed.empty()) {
            // UTF-8 continuation bytes have the form 10xxxxxx. For "é", stored as C3 A9, the A9 is
            // removed and the loop goes on; C3 is a lead byte, so it is removed too and the loop
            // ends. Stopping after one byte would leave half a character behind.
            const bool lead = (uint8_t(typed.back()) & 0xC0) != 0x80;
            // The byte is zeroed before it is popped, because pop_back shortens the string without
            // clearing what stays in the buffer.
            typed.back() = 0;
            typed.pop_back();
            if (lead) break;
        }
    } else if (c >= 32) {
        std::string character = TypedCharacterUtf8(event);
        // The test is made before the character is added, so a text of exactly the longest length
        // can still take one more. That extra character is what lets the page check see that the
        // password is too long. The size test keeps the string within its reserved buffer.
        if (Utf8Length(typed) <= newprefs::kLongestPassword && typed.size() + character.size() <= kRoom)
            typed += character;
        // This temporary copy holds a password character, so it is wiped whether or not it was
        // added.
        sodium_memzero(character.data(), character.size());
    } else {
        return true;  // arrows and other control keys do not move within bullets
    }
    // The count is in characters, not bytes, so "é" gives one bullet. It is capped at 255 because
    // a Str255 holds no more.
    ShowPasswordBullets(dialog, item, std::min<std::size_t>(Utf8Length(typed), 255));
    // Replacing the field's text can move the insertion point, so it is put back at the end, where
    // the next character is added.
    SelectDialogItemText(dialog, item, 32767, 32767);
    return true;
}

void NEWPREFS_V14HANDLESECURITYPREFS(DialogPtr dialog, const EventRecord*, DialogItemIndex item) {
    if (item == kSecPasswordsOnItem) {
        utilities::ToggleCheckBox(dialog, item);
        // The state is read after the toggle, so the items below follow the new setting.
        EnableRange(dialog, kSecPasswordsOnItem + 1, CountDITL(dialog), utilities::CheckBoxOn(dialog, item));
    } else if (item >= kSecFirstAccessItem && item < kSecFirstAccessItem + 4) {
        utilities::ToggleCheckBox(dialog, item);
    }
}

bool NEWPREFS_V14DOWNLOADSECURITYPREFS(DialogPtr dialog, DefaultBlock& block) {
    newprefs::PrefsWork& work = newprefs::Work();
    if (!utilities::CheckBoxOn(dialog, kSecPasswordsOnItem)) {
        // With passwords off nothing else on the page is read: the access bits and any typed texts
        // stay in the working state as they were, and missing passwords do not hold the user on
        // the page.
        block.prefFlags = WithBit(block.prefFlags, pfNoPassword, true);
        return true;
    }
    std::string typed[3] = {work.typedPasswords[0], work.typedPasswords[1], work.typedPasswords[2]};
    // The check runs on the three texts together, before anything is stored, so a refusal leaves
    // both the working state and the block unchanged.
    const newprefs::SecurityStore check = newprefs::CheckSecurityPage(typed[0], typed[1], typed[2]);
    bool accepted = true;
    switch (check) {
        case newprefs::SecurityStore::Incomplete:
            accepted = Refuse("If you want to assign ANY password, you must provide all three passwords before "
                              "continuing!");
            break;
        case newprefs::SecurityStore::Shared:
            accepted = Refuse("Each of the three passwords must be different: the password tells who signs in.");
            break;
        case newprefs::SecurityStore::TooLong:
            accepted = Refuse("A password can be at most 255 characters long.");
            break;
        default:
            break;
    }
    if (accepted) {
        // An empty full-access field on an accepted page means that no new passwords were typed.
        // The ones in the working state and the newPasswords flag then stay as they are, and just
        // the access bits and the password flag are stored.
        if (!typed[0].empty()) {
            for (int k = 0; k < 3; ++k) {
                // The old text is wiped before the assignment, which may move to a larger buffer
                // and free the old one with its contents, or overwrite a longer text only in part.
                if (!work.passwords[k].empty()) sodium_memzero(work.passwords[k].data(), work.passwords[k].size());
                work.passwords[k] = typed[k];
            }
            // Set once a full set of passwords has been taken over. It stays set when the page is
            // left again with empty fields, since this routine does not reset it.
            work.newPasswords = true;
        }
        LongInt bits = work.accessBits;
        for (int n = 0; n < 4; ++n)
            bits = WithBit(bits, SmallInt(n), utilities::CheckBoxOn(dialog, DialogItemIndex(kSecFirstAccessItem + n)));
        work.accessBits = bits;
        block.prefFlags = WithBit(block.prefFlags, pfNoPassword, false);
    }
    // The local copies are wiped on the accepted and the refused path alike; the early return
    // above comes before they exist.
    for (std::string& t : typed)
        if (!t.empty()) sodium_memzero(t.data(), t.size());
    // After a refusal the typed texts are kept, so the user can correct one field without typing
    // the other two again.
    if (accepted)
        for (DialogItemIndex item : {kSecFullAccessItem, kSecRestrictedItem, kSecTimeCardItem})
            ClearPasswordField(dialog, item);
    return accepted;
}

// ---- Time card -----------------------------------------------------------------------------

void NEWPREFS_V14UPLOADTCPREFS(DialogPtr dialog, const DefaultBlock&) {
    if (!NEWPREFS_XTRATCHNDL) return;
    const TimeCardRec& r = Rules();
    // Both limits are kept in thousandths of an hour, so 40 hours is stored as 40000. The download
    // routine converts with the same three decimals.
    SetText(dialog, kTcLimitItem, Amount(r.regularLimit, 3));
    SetText(dialog, kTcBandItem, Amount(r.overtimeBand, 3));
    // The bit and the menu run in opposite directions: a set bit chooses item 1, a clear bit item
    // 2.
    SetItemValue(dialog, kTcLimitByItem, Bit(r.flags, 0) ? 1 : 2);
    SetItemValue(dialog, kTcBandByItem, Bit(r.flags, 1) ? 1 : 2);
    // Two bits describe three buttons. Neither bit gives the first button, bit 10 the second and
    // bit 11 the third; if both are set, bit 10 wins. Sunday uses bits 12 and 13 in the same way.
    SetRadio(dialog, kTcSaturdayItem, 3,
             DialogItemIndex(kTcSaturdayItem + (Bit(r.flags, 10) ? 1 : Bit(r.flags, 11) ? 2 : 0)));
    SetRadio(dialog, kTcSundayItem, 3, DialogItemIndex(kTcSundayItem + (Bit(r.flags, 12) ? 1 : Bit(r.flags, 13) ? 2 : 0)));
    const LongInt holidayFlags = newprefs::Work().holidays.flags;
    // The holiday choice is not part of the time-card record: it lives in bits 1 and 2 of the
    // holiday record's flags, which the Holiday page also edits.
    SetRadio(dialog, kTcHolidayItem, 3,
             DialogItemIndex(kTcHolidayItem + (Bit(holidayFlags, 1) ? 1 : Bit(holidayFlags, 2) ? 2 : 0)));
    // Bit 19 means that the rules are off, so the check box shows its opposite.
    const bool rules = !Bit(r.flags, 19);
    utilities::SetCheckBox(dialog, kTcRulesItem, rules);
    SetRadio(dialog, kTcDecimalItem, 2, Bit(r.flags, 20) ? kTcClockItem : kTcDecimalItem);
    SetRadio(dialog, kTcExactItem, 2, Bit(r.flags, 21) ? kTcRoundedItem : kTcExactItem);
    if (ControlHandle days = ItemControl(dialog, kTcFirstDayItem)) {
        // The maximum is set from the menu's length before the value, because the Control Manager
        // pins a value to the control's current maximum.
        if (MenuRef menu = GetControlPopupMenuHandle(days)) SetControlMaximum(days, CountMenuItems(menu));
        SmallInt day = 1;
        // Bits 24 to 30 stand for menu items 1 to 7, so bit 26 selects item 3. With none set, item
        // 1 is shown; with several, the highest bit wins because the loop does not stop.
        for (SmallInt bit = 24; bit <= 30; ++bit)
            if (Bit(r.flags, bit)) day = SmallInt(bit - 23);
        SetControlValue(days, day);
    }
    EnableRange(dialog, kTcRulesItem + 1, kTcLastItem, rules);
    SelectDialogItemText(dialog, kTcLimitItem, 0, 32767);
}

void NEWPREFS_V14HANDLETCPREFS(DialogPtr dialog, const EventRecord*, DialogItemIndex item) {
    if (item == kTcRulesItem) {
        utilities::ToggleCheckBox(dialog, item);
        EnableRange(dialog, kTcRulesItem + 1, kTcLastItem, utilities::CheckBoxOn(dialog, item));
        return;
    }
    // The || chain is used for its short circuit: RadioHit changes a group when the item belongs
    // to it and returns true, which ends the search. An item in no group leaves the dialog as it
    // is.
    RadioHit(dialog, kTcDecimalItem, 2, item) || RadioHit(dialog, kTcExactItem, 2, item) ||
        RadioHit(dialog, kTcSaturdayItem, 3, item) || RadioHit(dialog, kTcSundayItem, 3, item) ||
        RadioHit(dialog, kTcHolidayItem, 3, item);
}

bool NEWPREFS_V14DOWNLOADTCPREFS(DialogPtr dialog, DefaultBlock&) {
    if (!NEWPREFS_XTRATCHNDL) return true;
    TimeCardRec& r = Rules();
    LongInt flags = r.flags;
    // The seven day bits exclude one another, so the old one is cleared before the new one is set.
    // The changes go into a local copy of the flags until the entries below have been checked.
    for (SmallInt bit = 24; bit <= 30; ++bit) flags = WithBit(flags, bit, false);
    const SmallInt day = ItemValue(dialog, kTcFirstDayItem);
    // Item 3 sets bit 26. A missing control reads as 0, which the clamp turns into 1 and so into
    // bit 24, so that exactly one day bit is set.
    flags = WithBit(flags, SmallInt(std::clamp<int>(day, 1, 7) + 23), true);
    flags = WithBit(flags, 19, !utilities::CheckBoxOn(dialog, kTcRulesItem));
    // Both entries are checked before either is stored, and the flags are still local here, so a
    // refusal leaves the record untouched. The check is made even when the rules are switched off.
    if (!Typed(dialog, kTcLimitItem, 3, false, "Regular hours") || !Typed(dialog, kTcBandItem, 3, false, "Overtime hours"))
        return false;
    r.regularLimit = UTILITIES_STRINGTODOLLAR(Text(dialog, kTcLimitItem), 3);
    r.overtimeBand = UTILITIES_STRINGTODOLLAR(Text(dialog, kTcBandItem), 3);
    flags = WithBit(flags, 0, ItemValue(dialog, kTcLimitByItem) == 1);
    flags = WithBit(flags, 1, ItemValue(dialog, kTcBandByItem) == 1);
    // The first button of the Saturday and Sunday groups has no bit of its own. Clearing all four
    // bits first makes it the result when neither of the other two buttons is on.
    for (SmallInt bit = 10; bit <= 13; ++bit) flags = WithBit(flags, bit, false);
    if (utilities::CheckBoxOn(dialog, kTcSaturdayItem + 1)) flags = WithBit(flags, 10, true);
    if (utilities::CheckBoxOn(dialog, kTcSaturdayItem + 2)) flags = WithBit(flags, 11, true);
    if (utilities::CheckBoxOn(dialog, kTcSundayItem + 1)) flags = WithBit(flags, 12, true);
    if (utilities::CheckBoxOn(dialog, kTcSundayItem + 2)) flags = WithBit(flags, 13, true);
    flags = WithBit(flags, 20, utilities::CheckBoxOn(dialog, kTcClockItem));
    flags = WithBit(flags, 21, utilities::CheckBoxOn(dialog, kTcRoundedItem));
    r.flags = flags;
    LongInt holidayFlags = newprefs::Work().holidays.flags;  // a packed field: changed through a copy
    // Just bits 1 and 2 are replaced. Bits 0 and 3 of the same word belong to the Holiday page and
    // must survive.
    holidayFlags = WithBit(holidayFlags, 1, utilities::CheckBoxOn(dialog, kTcHolidayItem + 1));
    holidayFlags = WithBit(holidayFlags, 2, utilities::CheckBoxOn(dialog, kTcHolidayItem + 2));
    newprefs::Work().holidays.flags = holidayFlags;
    return true;
}

// ---- Payroll -------------------------------------------------------------------------------

void NEWPREFS_V14UPLOADPAYROLLPREFS(DialogPtr dialog, const DefaultBlock& block) {
    const newprefs::PrefsWork& work = newprefs::Work();
    SetRadio(dialog, kPayUsePPItem, 2, work.usePP ? kPayUsePPItem : kPayNoPPItem);
    utilities::SetCheckBox(dialog, kPayQuickCalcItem, work.quickCalc);
    utilities::SetCheckBox(dialog, kPayBit29Item, Bit(block.prefFlags, 29));
    SetRadio(dialog, kPayImportLaterItem, 2, Bit(block.prefFlags2, 18) ? kPayImportAtOnceItem : kPayImportLaterItem);
    utilities::SetCheckBox(dialog, kPaySaveHoursItem, work.saveHours);
    const bool alternate = Bit(block.prefFlags, 23);
    utilities::SetCheckBox(dialog, kPayAltHoursOnItem, alternate);
    if (alternate) {
        Str255 hours(block.optionTexts[1]);
        const double value = UTILITIES_TOREAL(hours);
        // A stored text that reads as less than 0 or more than 400 is shown as "80", so the page
        // does not open with an entry that its own range check would refuse. The block changes
        // when the page is left.
        if (value < 0 || value > 400) hours = Str255("80");
        SetText(dialog, kPayAltHoursItem, hours);
    }
    // The limit matches the 33 characters of the option text this field is stored in, so what can
    // be typed also fits.
    platform::SetDialogItemLimit(dialog, kPayOtherUnitItem, 33);
    SetText(dialog, kPayOtherUnitItem, Str255(block.optionTexts[2]));
    EnableItem(dialog, kPayAltHoursItem, alternate);
    SelectDialogItemText(dialog, kPayOtherUnitItem, 0, 32767);
}

void NEWPREFS_V14HANDLEPAYROLLPREFS(DialogPtr dialog, const EventRecord*, DialogItemIndex item) {
    // The two radio groups are tried first; a hit in either is finished here and needs no case
    // below.
    if (RadioHit(dialog, kPayUsePPItem, 2, item) || RadioHit(dialog, kPayImportLaterItem, 2, item)) return;
    switch (item) {
        case kPayAltHoursOnItem:
            utilities::ToggleCheckBox(dialog, item);
            EnableItem(dialog, kPayAltHoursItem, utilities::CheckBoxOn(dialog, item));
            break;
        case kPaySaveHoursItem:
        case kPayQuickCalcItem:
        case kPayBit29Item:
            utilities::ToggleCheckBox(dialog, item);
            break;
        case kPayErrorRulesItem:
            OpenErrorChecker();
            break;
        case kPayCheckStockItem:
            CheckStockSetup();
            break;
        default:
            break;
    }
}

// The alternate hours are the one entry that can be refused, so they are checked before the block
// or the working state changes.
bool NEWPREFS_V14DOWNLOADPAYROLLPREFS(DialogPtr dialog, DefaultBlock& block) {
    newprefs::PrefsWork& work = newprefs::Work();
    if (utilities::CheckBoxOn(dialog, kPayAltHoursOnItem)) {
        // Blanks around the number are dropped, as every number field does.
        std::string hours(Text(dialog, kPayAltHoursItem).bytes());
        // For a text of blanks, find_first_not_of returns npos and the min turns that into the
        // full length, so the text becomes empty and is refused below.
        hours.erase(0, std::min(hours.size(), hours.find_first_not_of(" \t")));
        while (!hours.empty() && (hours.back() == ' ' || hours.back() == '\t')) hours.pop_back();
        double value = 0.0;
        if (hours.empty() || !utilities::ReadFieldAmount(Str255::fromBytes(hours), 3, value, 0.0, 400.0)) {
            SelectDialogItemText(dialog, kPayAltHoursItem, 0, 32767);
            return Refuse("Your \"Alternate Hours\" entry must be a number from 0 to 400.  Please fix before going on.");
        }
        block.prefFlags = WithBit(block.prefFlags, 23, true);
        // The trimmed text itself is stored, not the number read from it, so "37.5" stays "37.5".
        // The upload routine turns it into a number again for its range check.
        block.optionTexts[1] = PStr<33>::fromBytes(hours);
    } else {
        // Just the flag is cleared: the hours text stays in the block, but the upload routine does
        // not show it while the flag is off.
        block.prefFlags = WithBit(block.prefFlags, 23, false);
    }
    work.usePP = utilities::CheckBoxOn(dialog, kPayUsePPItem);
    work.saveHours = utilities::CheckBoxOn(dialog, kPaySaveHoursItem);
    block.optionTexts[2] = PStr<33>(Text(dialog, kPayOtherUnitItem));
    block.prefFlags = WithBit(block.prefFlags, 29, utilities::CheckBoxOn(dialog, kPayBit29Item));
    block.prefFlags2 = WithBit(block.prefFlags2, 18, utilities::CheckBoxOn(dialog, kPayImportAtOnceItem));
    work.quickCalc = utilities::CheckBoxOn(dialog, kPayQuickCalcItem);
    return true;
}

// ---- Printing ------------------------------------------------------------------------------

namespace {

// The sizes of pop-up items 1 to 5, in menu order: size 10 is at index 2 and so is item 3. A
// change of the menu's order must be made here too.
constexpr SmallInt kReportSizes[5] = {7, 9, 10, 12, 14};
constexpr SmallInt kOtherSizeItem = 7;
// The most checks a printed page holds.
constexpr LongInt kMostChecksPerPage = 5;
constexpr ResType kCheckWordsType = FourCC("PrCd");

Str255 OtherSizeText(SmallInt size) {
    Str255 s("Other… [");
    s += Number(size);
    s += "]";
    return s;
}

// The title is set from the menu text of the current value, so this must be called after the value
// or the item's text has changed. A missing menu or a value outside it gives an empty title.
void ShowPopupTitle(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle control = ItemControl(dialog, item);
    if (!control) return;
    MenuRef menu = GetControlPopupMenuHandle(control);
    Str255 title;
    const SmallInt v = GetControlValue(control);
    if (menu && v >= 1 && v <= CountMenuItems(menu)) GetMenuItemText(menu, v, title);
    SetControlTitle(control, title);
}

void FillLanguages(DialogPtr dialog, AccDefsRec& defs) {
    ControlHandle control = ItemControl(dialog, kPrintLanguageItem);
    if (!control) return;
    MenuRef menu = GetControlPopupMenuHandle(control);
    if (!menu) return;
    while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, 1);
    InsertMenuItemText(menu, Str255("English"), 0);
    // The languages are numbered from 129 without a gap: the search ends at the first missing
    // resource, so with 129, 130 and 132 present the last one is not listed.
    for (SmallInt id = 129;; ++id) {
        Handle h = GetResource(kCheckWordsType, id);
        if (!h) break;
        ResID rid = 0;
        ResType type = 0;
        Str255 name;
        GetResInfo(h, &rid, &type, name);
        // The resource is released after GetResInfo, which needs the handle to find the name. Just
        // the name is used here, not the contents.
        ReleaseResource(h);
        InsertMenuItemText(menu, name, CountMenuItems(menu));
    }
    SetControlMaximum(control, CountMenuItems(menu));
    // wordsModule is a menu position: 1 is English, 2 is resource 129, 3 is resource 130. A stored
    // choice whose resource is gone goes back to English, and this is written into the working
    // copy, not just shown.
    if (defs.wordsModule < 1 || defs.wordsModule > CountMenuItems(menu)) defs.wordsModule = 1;
    SetControlValue(control, defs.wordsModule);
    ShowPopupTitle(dialog, kPrintLanguageItem);
}

void FillFonts(DialogPtr dialog, const DefaultBlock& block) {
    ControlHandle control = ItemControl(dialog, kPrintFontItem);
    if (!control) return;
    MenuRef menu = GetControlPopupMenuHandle(control);
    if (!menu) return;
    // The fonts are added when the menu is empty, so a second visit to the page does not list them
    // twice.
    if (CountMenuItems(menu) == 0) AppendResMenu(menu, FourCC("FONT"));
    SetControlMaximum(control, CountMenuItems(menu));
    const Str255 stored(block.reportFontName);
    SmallInt value = 1;
    for (SmallInt k = 1; k <= CountMenuItems(menu); ++k) {
        Str255 text;
        GetMenuItemText(menu, k, text);
        // The names are compared without regard to case but with regard to accents. The loop does
        // not stop at a match, so the last one counts.
        if (EqualString(text, stored, false, true)) value = k;
    }
    SetControlValue(control, value);
    SetControlTitle(control, stored);
}

// A size from the table selects its item, so 12 gives item 4. Another size, such as 11, selects
// item 7, is remembered in otherFontSize and appears as "Other… [11]".
void ShowSize(DialogPtr dialog, SmallInt size) {
    ControlHandle control = ItemControl(dialog, kPrintSizeItem);
    if (!control) return;
    MenuRef menu = GetControlPopupMenuHandle(control);
    if (menu) SetControlMaximum(control, CountMenuItems(menu));
    SmallInt value = kOtherSizeItem;
    for (int k = 0; k < 5; ++k)
        if (kReportSizes[k] == size) value = SmallInt(k + 1);
    if (value == kOtherSizeItem) {
        newprefs::Work().otherFontSize = size;
        // The item is renamed before ShowPopupTitle below, which copies the title from the menu
        // text.
        if (menu) SetMenuItemText(menu, kOtherSizeItem, OtherSizeText(size));
    }
    SetControlValue(control, value);
    ShowPopupTitle(dialog, kPrintSizeItem);
}

}  // namespace

void NEWPREFS_V14UPLOADPRINTINGPREFS(DialogPtr dialog, const DefaultBlock& block) {
    newprefs::PrefsWork& work = newprefs::Work();
    // The two hidden boxes are still filled below and read by the download routine, so their flags
    // pass through a visit to the page unchanged.
    HideDialogItem(dialog, kPrintBit25Item);
    HideDialogItem(dialog, kPrintFormsProgramItem);
    // Without the accounting definitions the four texts and the language menu are left alone; the
    // download routine makes the same test and so does not store blank fields over them.
    if (work.haveAccDefs) {
        const PStr<10>* names[4] = {&work.accDefs.beforeAmount, &work.accDefs.afterAmount, &work.accDefs.fillText1,
                                    &work.accDefs.fillText2};
        for (int k = 0; k < 4; ++k) {
            // Ten characters is what each of the four fields in the record holds.
            platform::SetDialogItemLimit(dialog, DialogItemIndex(kPrintFirstNameItem + k), 10);
            SetText(dialog, DialogItemIndex(kPrintFirstNameItem + k), Str255(*names[k]));
        }
        FillLanguages(dialog, work.accDefs);
    }
    FillFonts(dialog, block);
    ShowSize(dialog, block.reportFontSize);
    utilities::SetCheckBox(dialog, kPrintBit17Item, Bit(block.prefFlags, 17));
    const Str255 perPage(block.optionTexts[0]);
    // There is no separate flag for this option: an empty text means that it is off, and the
    // download routine stores an empty text to switch it off.
    utilities::SetCheckBox(dialog, kPrintChecksPerPageOnItem, !perPage.empty());
    SetText(dialog, kPrintChecksPerPageItem, perPage);
    EnableItem(dialog, kPrintChecksPerPageItem, !perPage.empty());
    // Bits 25 and 3 of the first flag word and bit 15 of the second are shown inverted, and the
    // download routine inverts them back. A change to one side needs the same change on the other.
    utilities::SetCheckBox(dialog, kPrintBit25Item, !Bit(block.prefFlags, 25));
    utilities::SetCheckBox(dialog, kPrintMicrItem, work.micr);
    EnableItem(dialog, kPrintBankItem, work.micr);
    utilities::SetCheckBox(dialog, kPrintSeparatorsItem, !Bit(block.prefFlags, 3));
    utilities::SetCheckBox(dialog, kPrintStubDetailItem, Bit(block.prefFlags2, 10));
    utilities::SetCheckBox(dialog, kPrintFormsProgramItem, !Bit(block.prefFlags2, 15));
    SelectDialogItemText(dialog, kPrintFirstNameItem, 0, 32767);
}

void NEWPREFS_V14HANDLEPRINTINGPREFS(DialogPtr dialog, const EventRecord*, DialogItemIndex item) {
    switch (item) {
        case kPrintBit17Item:
        case kPrintSeparatorsItem:
        case kPrintBit25Item:
        case kPrintStubDetailItem:
            utilities::ToggleCheckBox(dialog, item);
            break;
        case kPrintFormsProgramItem:
            utilities::ToggleCheckBox(dialog, item);
            NEWPREFS_G_CHANGEDGOVERNMENTFORMSFOLDER = true;
            break;
        case kPrintChecksPerPageOnItem:
            utilities::ToggleCheckBox(dialog, item);
            EnableItem(dialog, kPrintChecksPerPageItem, utilities::CheckBoxOn(dialog, item));
            break;
        case kPrintMicrItem:
            utilities::ToggleCheckBox(dialog, item);
            EnableItem(dialog, kPrintBankItem, utilities::CheckBoxOn(dialog, item));
            break;
        case kPrintBankItem:
            EditBankInfo();
            break;
        case kPrintLanguageItem:
        case kPrintFontItem:
            ShowPopupTitle(dialog, item);
            break;
        case kPrintSizeItem:
            if (ItemValue(dialog, kPrintSizeItem) == kOtherSizeItem) {
                SmallInt size = newprefs::Work().otherFontSize;
                // When this returns true, ShowSize takes the new size, which may also be one from
                // the table: 12 then selects item 4 and leaves the "Other" entry alone. When it
                // returns false the pop-up goes to item 2, which is size 9.
                if (GetAnotherFontSize(size)) {
                    ShowSize(dialog, size);
                } else {
                    SetItemValue(dialog, kPrintSizeItem, 2);
                    ShowPopupTitle(dialog, kPrintSizeItem);
                }
            } else {
                ShowPopupTitle(dialog, kPrintSizeItem);
            }
            break;
        default:
            break;
    }
}

bool NEWPREFS_V14DOWNLOADPRINTINGPREFS(DialogPtr dialog, DefaultBlock& block) {
    newprefs::PrefsWork& work = newprefs::Work();
    if (utilities::CheckBoxOn(dialog, kPrintChecksPerPageOnItem)) {
        // A whole number from 1 to the most a page holds, stored as read (its
        // digits alone), so that the queue printer and the next start read
        // the same number.
        LongInt n = 0;
        // This is the one entry of the page that can be refused, so it is read before anything
        // else is stored.
        if (!utilities::ReadWholeNumber(Text(dialog, kPrintChecksPerPageItem), n, 1, kMostChecksPerPage)) {
            SelectDialogItemText(dialog, kPrintChecksPerPageItem, 0, 32767);
            return Refuse(
                "Your \"Checks per page\" entry must be a whole number from 1 to 5.  Please fix before going on.");
        }
        block.optionTexts[0] = PStr<33>(Number(n));
    } else {
        block.optionTexts[0] = PStr<33>();
    }
    if (work.haveAccDefs) {
        PStr<10>* names[4] = {&work.accDefs.beforeAmount, &work.accDefs.afterAmount, &work.accDefs.fillText1,
                              &work.accDefs.fillText2};
        for (int k = 0; k < 4; ++k) *names[k] = PStr<10>(Text(dialog, DialogItemIndex(kPrintFirstNameItem + k)));
        work.accDefs.wordsModule = ItemValue(dialog, kPrintLanguageItem);
    }
    if (ControlHandle fonts = ItemControl(dialog, kPrintFontItem)) {
        MenuRef menu = GetControlPopupMenuHandle(fonts);
        const SmallInt v = GetControlValue(fonts);
        if (menu && v >= 1 && v <= CountMenuItems(menu)) {
            Str255 name;
            GetMenuItemText(menu, v, name);
            block.reportFontName = PStr<32>(name);
        }
    }
    const SmallInt size = ItemValue(dialog, kPrintSizeItem);
    // Items 1 to 5 map back to the table, so item 4 gives 12. Any other value takes otherFontSize,
    // which ShowSize set when it last showed a size outside the table.
    block.reportFontSize = size >= 1 && size <= 5 ? kReportSizes[size - 1] : work.otherFontSize;
    block.prefFlags = WithBit(block.prefFlags, 17, utilities::CheckBoxOn(dialog, kPrintBit17Item));
    block.prefFlags = WithBit(block.prefFlags, 25, !utilities::CheckBoxOn(dialog, kPrintBit25Item));
    block.prefFlags = WithBit(block.prefFlags, 3, !utilities::CheckBoxOn(dialog, kPrintSeparatorsItem));
    block.prefFlags2 = WithBit(block.prefFlags2, 10, utilities::CheckBoxOn(dialog, kPrintStubDetailItem));
    block.prefFlags2 = WithBit(block.prefFlags2, 15, !utilities::CheckBoxOn(dialog, kPrintFormsProgramItem));
    work.micr = utilities::CheckBoxOn(dialog, kPrintMicrItem);
    return true;
}

// ---- Holidays ------------------------------------------------------------------------------

namespace {

// The months of the ten federal holidays, for checking a day.
constexpr int kHolidayMonths[kFederalHolidays] = {1, 1, 2, 5, 7, 9, 10, 11, 11, 12};

// The month must be 1 to 12, as there is no check here. February counts 29 days because the
// holiday record holds a day without a year.
int DaysIn(int month) {
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[month - 1];
}

// The separator line is made in code and is not an item of the page's own list, so the download
// routine has to dispose of it when the page is left.
ControlHandle gHolidaySeparator = nullptr;

}  // namespace

void NEWPREFS_V14UPLOADHOLIDAYPREFS(DialogPtr dialog, const DefaultBlock&) {
    const AutoHolidayRec& h = newprefs::Work().holidays;
    for (int k = 0; k < kFederalHolidays; ++k) {
        // The sign carries the check box: 25 is the 25th with the box on, -25 the same day with
        // the box off, and 0 no day at all. This way a day is remembered while its holiday is
        // switched off.
        const SmallInt day = h.holidayDays[k];
        const auto text = DialogItemIndex(kHolFirstDayItem + k);
        SetText(dialog, text, day != 0 ? Number(std::abs(day)) : Str255());
        utilities::SetCheckBox(dialog, DialogItemIndex(kHolFirstPaidItem + k), day > 0);
        EnableItem(dialog, text, day > 0);
    }
    utilities::SetCheckBox(dialog, kHolAutoItem, Bit(h.flags, 0));
    utilities::SetCheckBox(dialog, kHolSalariedItem, Bit(h.flags, 3));
    EnableItem(dialog, kHolSalariedItem, Bit(h.flags, 0));
    SelectDialogItemText(dialog, kHolFirstDayItem, 0, 32767);
    HideDialogItem(dialog, kHolSeparatorItem);
    // The hidden item serves as a placeholder: its rectangle tells where the separator control is
    // drawn.
    Rect box = platform::DialogItemRect(dialog, kHolSeparatorItem);
    gHolidaySeparator = NewControl(GetDialogWindow(dialog), &box, Str255(), true, 0, 0, 0,
                                   kControlSeparatorLineProc, 0);
}

void NEWPREFS_V14HANDLEHOLIDAYPREFS(DialogPtr dialog, const EventRecord*, DialogItemIndex item) {
    if (item >= kHolFirstPaidItem && item < kHolFirstPaidItem + kFederalHolidays) {
        utilities::ToggleCheckBox(dialog, item);
        // Check boxes 6 to 15 and day fields 16 to 25 run in step, so a box's day field is 10
        // items further on: box 9 controls field 19.
        EnableItem(dialog, DialogItemIndex(item + 10), utilities::CheckBoxOn(dialog, item));
    } else if (item == kHolAutoItem) {
        utilities::ToggleCheckBox(dialog, item);
        EnableItem(dialog, kHolSalariedItem, utilities::CheckBoxOn(dialog, item));
    } else if (item == kHolSalariedItem) {
        utilities::ToggleCheckBox(dialog, item);
    } else if (item == kHolMoreItem) {
        NEWPREFS_V14GETADDLHOLIDAYS();
    }
}

bool NEWPREFS_V14DOWNLOADHOLIDAYPREFS(DialogPtr dialog, DefaultBlock&) {
    // The days are gathered here and copied to the working state after the last one has been
    // checked, so a bad tenth day does not leave the first nine changed.
    SmallInt days[kFederalHolidays] = {};
    for (int k = 0; k < kFederalHolidays; ++k) {
        // A day is a day of the holiday's month (empty or 0: not set), read
        // as every whole-number field reads (blanks around it dropped).
        LongInt day = 0;
        // The limit follows the holiday's month: the third one is in February, so 29 is accepted
        // and 30 refused. The check also covers holidays whose box is off, since their day is
        // stored too.
        if (!utilities::ReadFieldWholeNumber(Text(dialog, DialogItemIndex(kHolFirstDayItem + k)), day, 0,
                                             DaysIn(kHolidayMonths[k]))) {
            Str255 title;
            // The holiday's name in the message comes from the title of its check box, so the
            // names need not be repeated in the code.
            if (ControlHandle box = ItemControl(dialog, DialogItemIndex(kHolFirstPaidItem + k)))
                GetControlTitle(box, title);
            Str255 m("The day of \"");
            m += title;
            m += "\" must be a day of its month (1 to ";
            m += Number(DaysIn(kHolidayMonths[k]));
            m += "), or empty.";
            utilities::StopMessage(m);
            SelectDialogItemText(dialog, DialogItemIndex(kHolFirstDayItem + k), 0, 32767);
            return false;
        }
        // The counterpart of the sign rule in the upload routine. A checked box with an empty day
        // gives 0, so that holiday shows as off when the page is opened again.
        days[k] = SmallInt(utilities::CheckBoxOn(dialog, DialogItemIndex(kHolFirstPaidItem + k)) ? day : -day);
    }
    AutoHolidayRec& h = newprefs::Work().holidays;
    for (int k = 0; k < kFederalHolidays; ++k) h.holidayDays[k] = days[k];
    // Bits 0 and 3 are replaced one at a time; bits 1 and 2 hold the holiday choice of the Time
    // card page and are kept.
    h.flags = WithBit(h.flags, 0, utilities::CheckBoxOn(dialog, kHolAutoItem));
    h.flags = WithBit(h.flags, 3, utilities::CheckBoxOn(dialog, kHolSalariedItem));
    if (gHolidaySeparator) DisposeControl(gHolidaySeparator);
    // Set to nil so that leaving the page again cannot dispose of the same control twice.
    gHolidaySeparator = nullptr;
    return true;
}

namespace {

constexpr DialogItemIndex kAddlFirstRow = 11;

// Each row has four items: part 0 is the check box, 1 the name, 2 the date and 3 the hours. Row 2
// begins at 11 + 8 = 19, so its hours are item 22.
DialogItemIndex RowItem(int row, int part) { return DialogItemIndex(kAddlFirstRow + 4 * row + part); }

void EnableRow(DialogPtr dialog, int row, bool on) {
    // Part 0 is left out, because a disabled check box could not switch its row on again.
    for (int part = 1; part <= 3; ++part) EnableItem(dialog, RowItem(row, part), on);
}

}  // namespace

// Runs its own modal loop over the Holiday page. OK writes into the working copy of the holidays,
// so a later Cancel of the preferences dialog still drops these changes; Cancel here leaves the
// copy as it was.
void NEWPREFS_V14GETADDLHOLIDAYS() {
    AutoHolidayRec& h = newprefs::Work().holidays;
    ParamText(Str255("MM/DD/YY"), Str255(), Str255(), Str255());
    DialogPtr dialog = GetNewDialog(kAddlHolidaysDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    for (int row = 0; row < kExtraHolidays; ++row) {
        // A date of 0 marks an unused row. Such a row's fields are not filled from the record,
        // even if a name or hours are still stored there.
        const bool on = h.extraDates[row] != 0;
        utilities::SetCheckBox(dialog, RowItem(row, 0), on);
        if (on) {
            Str255 date;
            UTILITIES_DATESTRINGWRAPPER(h.extraDates[row], 0, date, nullptr);
            platform::SetDialogItemLimit(dialog, RowItem(row, 1), 21);
            SetText(dialog, RowItem(row, 1), Str255(h.extraNames[row]));
            SetText(dialog, RowItem(row, 2), date);
            SetText(dialog, RowItem(row, 3), Amount(h.extraHours[row], 2));
        }
        EnableRow(dialog, row, on);
    }
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);
    SelectDialogItemText(dialog, RowItem(0, 1), 0, 32767);
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        if (item == 2) break;
        // The check boxes are every fourth item from 11: 11, 15, 19 and so on. Item 19 gives (19 -
        // 11) / 4, which is row 2.
        if (item >= kAddlFirstRow && (item - kAddlFirstRow) % 4 == 0) {
            const int row = (item - kAddlFirstRow) / 4;
            utilities::ToggleCheckBox(dialog, item);
            EnableRow(dialog, row, utilities::CheckBoxOn(dialog, item));
            continue;
        }
        if (item != 1) continue;
        // Every date of a row that is on must be a date: none is dropped unseen.
        LongWord dates[kExtraHolidays] = {};
        // One number tells which row failed and how: -1 is none, 0 to 5 a row with a bad date, and
        // 6 to 11 a row with bad hours, so 8 means the hours of row 2. The hours are checked once
        // the dates have passed.
        int bad = -1;
        for (int row = 0; row < kExtraHolidays && bad < 0; ++row) {
            if (!utilities::CheckBoxOn(dialog, RowItem(row, 0))) continue;
            if (!UTILITIES_STRINGTOSECONDS(Text(dialog, RowItem(row, 2)), dates[row])) bad = row;
        }
        for (int row = 0; row < kExtraHolidays && bad < 0; ++row)
            if (utilities::CheckBoxOn(dialog, RowItem(row, 0)) && !Typed(dialog, RowItem(row, 3), 2, false, "Hours"))
                bad = kExtraHolidays + row;
        // Typed has already shown its message and selected the field, so a second alert here would
        // be one too many.
        if (bad >= kExtraHolidays) continue;  // named and selected
        if (bad >= 0) {
            Str255 m("\"");
            m += Text(dialog, RowItem(bad, 2));
            m += "\" is not a date.  Please type the holiday's date as MM/DD/YY.";
            utilities::StopMessage(m);
            SelectDialogItemText(dialog, RowItem(bad, 2), 0, 32767);
            continue;
        }
        // The record is changed once every row that is on has passed both checks, so a refused
        // entry does not leave it half updated.
        for (int row = 0; row < kExtraHolidays; ++row) {
            if (utilities::CheckBoxOn(dialog, RowItem(row, 0))) {
                h.extraNames[row] = PStr<21>(Text(dialog, RowItem(row, 1)));
                h.extraDates[row] = dates[row];
                h.extraHours[row] = UTILITIES_STRINGTODOLLAR(Text(dialog, RowItem(row, 3)), 2);
            } else {
                // Clearing the date is enough to switch the row off; the name and hours stay in
                // the record unused.
                h.extraDates[row] = 0;
            }
        }
        break;
    }
    DisposeDialog(dialog);
}

// ---- Employee ------------------------------------------------------------------------------

LongInt NEWPREFS_V14PREFSFIGUREANNUAL(LongInt amount, LongInt payPeriod, bool hourly) {
    const double periods = PeriodsPerYear(payPeriod, hourly);
    if (periods == 0) return 0;
    // (A year of the largest rate is more than 32 bits hold: shown at the most.)
    const double annual = std::trunc((double(amount) / 100.0) * periods * 100.0);
    // The clamp has to come before the conversion, since converting a double outside the integer's
    // range is undefined in C++.
    return LongInt(std::clamp(annual, double(INT32_MIN), double(INT32_MAX)));
}

LongInt NEWPREFS_V14PREFSFIGUREFROMANNUAL(LongInt annual, LongInt payPeriod, bool hourly) {
    const double periods = PeriodsPerYear(payPeriod, hourly);
    if (periods == 0) return 0;
    // The result is cut to whole cents, so the two routines are not exact inverses: 10,000.00 a
    // year over 26 periods gives 384.61, and 26 times that falls short of 10,000.00. No clamp is
    // needed, because the divisor is at least 1.
    return LongInt(std::trunc((double(annual) / 100.0) / periods * 100.0));
}

OSErr newprefs::ReadStationery(NewRecord& rec) {
    // Cleared before the file is opened, so the caller gets an empty record even when the open
    // fails.
    rec = NewRecord{};
    SmallInt ref = 0;
    OSErr err = HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(kStationeryFileName), fsRdPerm, &ref);
    if (err != noErr) return err;
    LongInt count = sizeof rec;
    err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "NewRecord");
    // A read that ends early without an error still counts as a failure, so that a partly filled
    // record is not taken for a whole one.
    if (err == noErr && count != LongInt(sizeof rec)) err = eofErr;
    FSClose(ref);
    // The read may have filled part of the record before it failed, so it is cleared again.
    if (err != noErr) rec = NewRecord{};
    return err;
}

OSErr newprefs::WriteStationery(const NewRecord& rec) {
    SmallInt ref = 0;
    // This opens an existing file and does not create one, so a missing file is reported as an
    // error. The file's length is not set, and what follows the record stays in place.
    OSErr err = HOpenDF(0, GLOBALVARIABLES_ALTVREFS[1], Str255(kStationeryFileName), fsRdWrPerm, &ref);
    if (err == noErr) {
        LongInt count = sizeof rec;
        err = SetFPos(ref, fsFromStart, 0);
        if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "NewRecord");
        // The file is closed even when positioning or writing failed. An error from closing counts
        // if nothing failed before, since data may still be written at that point.
        const OSErr closed = FSClose(ref);
        if (err == noErr) err = closed;
    }
    if (err != noErr) {
        Str255 m("The new-employee settings could not be written to \"Default Stationery\" (Error #");
        m += Number(err);
        m += ").";
        utilities::StopMessage(m);
    }
    return err;
}

namespace {

// Works from what the dialog shows, not from the record, so the rate, the pay period and the
// hourly button must be set before it is called.
void ShowAnnual(DialogPtr dialog) {
    const bool hourly = utilities::CheckBoxOn(dialog, kEmpHourlyItem);
    // A rate that is not a number gives no annual amount: the shown one stays.
    double rate = 0.0;
    if (!utilities::ReadFieldAmount(Text(dialog, kEmpRateItem), 5, rate, 0.0, utilities::kLargestTypedAmount)) return;
    // The rate may have five decimals, but the annual amount is figured from whole cents: 12.34567
    // becomes 1235.
    const LongInt cents = UTILITIES_ROUND(rate * 100.0);
    SetText(dialog, kEmpAnnualItem,
            Amount(NEWPREFS_V14PREFSFIGUREANNUAL(cents, ItemValue(dialog, kEmpPeriodItem), hourly), 2));
}

}  // namespace

void NEWPREFS_V14UPLOADEMPLOYEEPREFS(DialogPtr dialog, const DefaultBlock&) {
    newprefs::PrefsWork& work = newprefs::Work();
    // The file is read until it has succeeded once while the dialog is open. Later visits show the
    // working copy, so earlier edits are not replaced by the file's contents; after a failure the
    // next visit tries again.
    if (!work.stationeryShown) {
        const OSErr err = newprefs::ReadStationery(work.stationery);
        if (err != noErr) {
            Str255 m("The new-employee settings in \"Default Stationery\" could not be read (Error #");
            m += Number(err);
            m += ").  Changes made on this page will not be saved.";
            utilities::StopMessage(m);
        } else {
            work.stationeryShown = true;
        }
    }
    const NewRecord& rec = work.stationery;
    // The three limits match the lengths of the record's city, state and zip fields.
    platform::SetDialogItemLimit(dialog, kEmpCityItem, 30);
    platform::SetDialogItemLimit(dialog, kEmpStateItem, 3);
    platform::SetDialogItemLimit(dialog, kEmpZipItem, 10);
    SetText(dialog, kEmpCityItem, Str255(rec.city));
    SetText(dialog, kEmpStateItem, Str255(rec.state));
    SetText(dialog, kEmpZipItem, Str255(rec.zip));
    // A stored value outside the menu's range is moved to the nearest choice, so a pay period of 0
    // shows as the first item.
    SetItemValue(dialog, kEmpPeriodItem, SmallInt(std::clamp<int>(rec.payPeriod, 1, 9)));
    SetItemValue(dialog, kEmpStatusItem, SmallInt(std::clamp<int>(rec.filingStatus, 1, 4)));
    for (DialogItemIndex popup : {kEmpPeriodItem, kEmpStatusItem}) {
        ControlHandle c = ItemControl(dialog, popup);
        if (MenuRef menu = c ? GetControlPopupMenuHandle(c) : nullptr) SetControlMaximum(c, CountMenuItems(menu));
    }
    const bool hourly = Bit(rec.flags, 1);
    // The hourly and salaried buttons are items 16 and 20, with others between them, so they
    // cannot form one SetRadio group and are set one by one.
    SetRadio(dialog, kEmpHourlyItem, 1, hourly ? kEmpHourlyItem : 0);
    utilities::SetCheckBox(dialog, kEmpSalariedItem, !hourly);
    SetText(dialog, kEmpRateItem, Amount(UTILITIES_ROUND(rec.payRate * 100.0), 2));
    // Called after the period, the buttons and the rate are filled in, because it reads them back
    // from the dialog.
    ShowAnnual(dialog);
    SelectDialogItemText(dialog, kEmpCityItem, 0, 32767);
}

void NEWPREFS_V14HANDLEEMPLOYEEPREFS(DialogPtr dialog, const EventRecord*, DialogItemIndex item) {
    if (item == kEmpHourlyItem || item == kEmpSalariedItem) {
        // A click chooses the button instead of toggling it, so exactly one of the two is on
        // afterwards.
        utilities::SetCheckBox(dialog, kEmpHourlyItem, item == kEmpHourlyItem);
        utilities::SetCheckBox(dialog, kEmpSalariedItem, item == kEmpSalariedItem);
    }
    double typedAnnual = 0.0;
    // Typing an annual amount works backwards to the rate. While the text is not a valid amount,
    // for instance half typed, the rate keeps its last value.
    if (item == kEmpAnnualItem &&
        utilities::ReadFieldAmount(Text(dialog, kEmpAnnualItem), 2, typedAnnual, 0.0, utilities::LargestFixedPoint(2))) {
        const LongInt annual = UTILITIES_ROUND(typedAnnual * 100.0);
        const LongInt rate = NEWPREFS_V14PREFSFIGUREFROMANNUAL(annual, ItemValue(dialog, kEmpPeriodItem),
                                                                utilities::CheckBoxOn(dialog, kEmpHourlyItem));
        SetText(dialog, kEmpRateItem, Amount(rate, 2));
    }
    // The annual field is left out of this test: figuring it again from the rate just derived
    // would overwrite what the user is typing, often with a slightly smaller number.
    if (item == kEmpPeriodItem || item == kEmpHourlyItem || item == kEmpRateItem || item == kEmpSalariedItem)
        ShowAnnual(dialog);
}

bool NEWPREFS_V14DOWNLOADEMPLOYEEPREFS(DialogPtr dialog, DefaultBlock&) {
    // Checked before the first field is stored, so a refused rate leaves the working copy
    // unchanged.
    if (!Typed(dialog, kEmpRateItem, 0, true, "Pay Rate")) return false;
    newprefs::PrefsWork& work = newprefs::Work();
    NewRecord& rec = work.stationery;
    rec.city = PStr<30>(Text(dialog, kEmpCityItem));
    rec.state = PStr<3>(Text(dialog, kEmpStateItem));
    rec.zip = PStr<10>(Text(dialog, kEmpZipItem));
    rec.payPeriod = ItemValue(dialog, kEmpPeriodItem);
    rec.filingStatus = ItemValue(dialog, kEmpStatusItem);
    double rate = 0.0;
    // The result can be ignored because Typed has just accepted the same text with the same
    // decimals and range.
    utilities::ReadFieldAmount(Text(dialog, kEmpRateItem), 5, rate, 0.0, utilities::kLargestTypedAmount);
    rec.payRate = rate;
    // Just bit 1 is replaced, so the record's other flags come through as they were read from the
    // file.
    rec.flags = WithBit(rec.flags, 1, utilities::CheckBoxOn(dialog, kEmpHourlyItem));
    return true;
}

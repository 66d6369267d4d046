// The bank and MICR dialog of the Company tab and the printing preferences.
#include <cctype>
#include <cstring>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfoScreen.h"
#include "company/EditCompInfoSwitch.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

// Runs a modal dialog on the bank record that editcompinfo::MICRBankInfo() keeps in memory and,
// when it is accepted, stores that record in the company file's resource fork. EditBankInfo fills
// the controls from the record, lets the user toggle and type, and copies the values back only
// after both number checks pass. WriteBankRecord then writes the whole record out, so it must run
// after the copy. The small helpers translate between dialog items and single bits of the record's
// flags word.
ControlHandle Control(DialogPtr dialog, SmallInt item) { return UTILITIES_GETCHANDLE(dialog, item); }
bool On(DialogPtr dialog, SmallInt item) { return GetControlValue(Control(dialog, item)) != 0; }
void Set(DialogPtr dialog, SmallInt item, bool on) { SetControlValue(Control(dialog, item), on ? 1 : 0); }
// The three radio buttons of a group have every second item number: first, first + 2 and first +
// 4. Hilite 255 makes a control inactive but leaves its value, so a disabled group keeps its
// choice.
void EnableGroup(DialogPtr dialog, SmallInt first, bool on) {
    for (SmallInt item = first; item <= first + 4; item += 2) HiliteControl(Control(dialog, item), on ? 0 : 255);
}
void ChooseRadio(DialogPtr dialog, SmallInt first, SmallInt chosen) {
    for (SmallInt item = first; item <= first + 4; item += 2) Set(dialog, item, item == chosen);
}
bool Bit(LongInt flags, int bit) { return (uint32_t(flags) >> bit) & 1u; }
// Works on an unsigned copy, so the bit operations never touch a sign bit; bits other than the
// given one stay as they were.
void PutBit(LongInt& flags, int bit, bool on) {
    uint32_t f = uint32_t(flags);
    f = on ? (f | (1u << bit)) : (f & ~(1u << bit));
    flags = LongInt(f);
}
Str255 Text(DialogPtr dialog, SmallInt item) { return utilities::DialogItemString(dialog, item); }

// Copies the record in memory over 'MICR' 128, adding the resource if the file has none. When the
// file cannot be opened the edit stays in memory only, and saving the Company tab writes the same
// record again.
void WriteBankRecord() {
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    const SmallInt previous = CurResFile();
    const SmallInt ref = CARBONSUPPORT_MYOPENRFPERM(Str255(TheDefaults().fileNames[kFileCompany]),
                                                    GLOBALVARIABLES_ALTVREFS[0], fsRdWrShPerm);
    if (ref <= 0) return;
    const MICRBankInfoRec& bank = editcompinfo::MICRBankInfo();
    Handle h = Get1Resource(kMICRBankInfoType, kCompanyResID);
    const bool added = h == nullptr;
    if (added) h = NewHandle(Size(sizeof bank));
    else SetHandleSize(h, Size(sizeof bank));
    if (h && GetHandleSize(h) == Size(sizeof bank)) {
        std::memcpy(*h, &bank, sizeof bank);
        bool ok = true;
        if (added) {
            AddResource(h, kMICRBankInfoType, kCompanyResID, Str255());
            ok = ResError() == noErr;
            // Until AddResource succeeds the handle belongs to this function, so it is disposed of
            // here; afterwards it belongs to the resource file and is released instead.
            if (!ok) DisposeHandle(h);
        }
        if (ok) {
            PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("MICRBankInfoHndl"));
            WriteResource(h);
            ReleaseResource(h);
        }
    }
    CARBONSUPPORT_MYCLOSERESFILE(ref);
    // The caller's current resource file is put back, as later resource calls depend on it.
    if (previous != 0) UseResFile(previous);
}

}  // namespace

namespace editcompinfo {

// The digits are weighted 3, 7, 1 in turn and the sum must be a multiple of 10. For 123456780 the
// three groups give 20 + 53 + 77 = 150, which passes; a last digit of 1 gives 151 and fails.
bool ValidRoutingNumber(const Str255& text) {
    if (text.size() != 9) return false;
    static constexpr int kWeights[3] = {3, 7, 1};
    int sum = 0;
    for (std::size_t i = 1; i <= 9; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isdigit(c)) return false;
        sum += (c - '0') * kWeights[(i - 1) % 3];
    }
    return sum % 10 == 0;
}

// Only digits count toward the 4 to 17; dashes and spaces are skipped, so "12-34 5" has five. Any
// other character refuses the text.
bool ValidAccountNumber(const Str255& text) {
    int digits = 0;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isdigit(c)) ++digits;
        else if (c != '-' && c != ' ') return false;
    }
    return digits >= 4 && digits <= 17;
}

}  // namespace editcompinfo

void EditBankInfo() {
    DialogPtr dialog = GetNewDialog(kBankInfoDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    // This is a reference to the live record, so nothing may be assigned to it before the checks
    // under item 1 have passed.
    MICRBankInfoRec& bank = editcompinfo::MICRBankInfo();
    // Each text takes no more than the bank record keeps of it.
    platform::SetDialogItemLimit(dialog, 8, 255);
    platform::SetDialogItemLimit(dialog, 9, 100);
    platform::SetDialogItemLimit(dialog, 10, 15);
    platform::SetDialogItemLimit(dialog, 11, 25);
    utilities::SetDialogItemString(dialog, 8, Str255(bank.text102));
    utilities::SetDialogItemString(dialog, 9, Str255(bank.text0));
    utilities::SetDialogItemString(dialog, 10, Str255(bank.text358));
    utilities::SetDialogItemString(dialog, 11, Str255(bank.text374));
    const LongInt flags = bank.flags;
    Set(dialog, 12, Bit(flags, 0));
    EnableGroup(dialog, 13, Bit(flags, 0));
    // The first set bit wins and the third button is the fallback; bit 3 is not consulted. Flags
    // of 5 (bits 0 and 2) turn item 12 on and choose item 15.
    ChooseRadio(dialog, 13, Bit(flags, 1) ? 13 : Bit(flags, 2) ? 15 : 17);
    Set(dialog, 19, Bit(flags, 10));
    EnableGroup(dialog, 20, Bit(flags, 10));
    ChooseRadio(dialog, 20, Bit(flags, 11) ? 20 : Bit(flags, 12) ? 22 : 24);
    Set(dialog, 26, Bit(flags, 20));
    ShowWindow(GetDialogWindow(dialog));
    UTILITIES_SETUPMM(dialog);
    SelectDialogItemText(dialog, 8, 0, 32767);

    for (;;) {
        const DialogItemIndex item = utilities::NextModalDialogItem(dialog);
        // Leaving here skips both the copy and the write, so the record stays as it was.
        if (item == 2) break;
        if (item == 12 || item == 19) {
            const bool on = !On(dialog, item);
            Set(dialog, item, on);
            EnableGroup(dialog, SmallInt(item + 1), on);
        } else if (item >= 13 && item <= 18) {
            // Odd and even items pair up through the integer division: 15 and 16 both choose 15,
            // and 18 chooses 17.
            ChooseRadio(dialog, 13, SmallInt(13 + ((item - 13) / 2) * 2));
        } else if (item >= 20 && item <= 25) {
            ChooseRadio(dialog, 20, SmallInt(20 + ((item - 20) / 2) * 2));
        } else if (item == 26) {
            Set(dialog, 26, !On(dialog, 26));
        } else if (item == 1) {
            // Numbers are checked before anything is kept: a half-typed
            // number never reaches a check.
            const Str255 routing = Text(dialog, 10), account = Text(dialog, 11);
            // An empty number is accepted, so a company can leave it out; a refused one keeps the
            // dialog open with its text selected.
            if (!routing.empty() && !editcompinfo::ValidRoutingNumber(routing)) {
                utilities::StopMessage(Str255("The routing number must be nine digits with a valid check digit."));
                SelectDialogItemText(dialog, 10, 0, 32767);
                continue;
            }
            if (!account.empty() && !editcompinfo::ValidAccountNumber(account)) {
                utilities::StopMessage(
                    Str255("The account number must be 4 to 17 digits (dashes and spaces may separate them)."));
                SelectDialogItemText(dialog, 11, 0, 32767);
                continue;
            }
            // Starting from the stored flags keeps the bits this dialog doesn't show. The radio
            // bits are written even while their group is disabled: accepting an untouched record
            // with flags 0 sets bits 3 and 13, giving 8200.
            LongInt f = bank.flags;
            PutBit(f, 0, On(dialog, 12));
            PutBit(f, 1, On(dialog, 13));
            PutBit(f, 2, On(dialog, 15));
            PutBit(f, 3, On(dialog, 17));
            PutBit(f, 10, On(dialog, 19));
            PutBit(f, 11, On(dialog, 20));
            PutBit(f, 12, On(dialog, 22));
            PutBit(f, 13, On(dialog, 24));
            PutBit(f, 20, On(dialog, 26));
            bank.flags = f;
            bank.text102 = PStr<255>(Text(dialog, 8));
            bank.text0 = PStr<100>(Text(dialog, 9));
            bank.text358 = PStr<15>(routing);
            // The account is kept as typed, with its dashes and spaces.
            bank.text374 = PStr<25>(account);
            WriteBankRecord();
            break;
        }
    }
    DisposeDialog(dialog);
}

// The option dialogs of the send/post set-up: Zarb (352), IIF (354) and QIF (351).
#include "links/ExportOptions.h"

#include <array>
#include <utility>

#include "app/GlobalVariables.h"
#include "app/NewPrefsStorage.h"
#include "links/ExportSetup.h"
#include "links/ExportUpdateUtils.h"
#include "links/IIFExport.h"
#include "links/QIFExport.h"
#include "links/ZarbSupport.h"
#include "platform/Events.h"
#include "platform/FieldLimits.h"
#include "platform/Fonts.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
#include "ui/Utilities.h"

namespace {

// Edits the export settings held in global variables through three modal dialogs. Each entry point
// loads its dialog's fields and check boxes from the globals, hands it to one shared event loop,
// and copies the items back only when that loop ended with OK. The IIF and QIF dialogs work on the
// same memo texts and the same flag word, so a change made in one shows up in the other. Disposing
// of the dialog comes last, after its items were read. The drawing routine also serves the set-up
// dialog that opens these.
constexpr int kBackgroundPattern = 7;  // slot of the program's background pattern

using Item = std::pair<SmallInt, int>;  // check box item, bit of the option word

// The QIF dialog edits this same word. Only the bits listed here are written back, so bits 10, 11,
// 12 and 16 keep what the QIF dialog gave them.
constexpr std::array<Item, 4> kIIFBits{{{ioSSNInMemo, 13}, {ioMemoText, 14}, {ioSplitMemo, 15},
                                        {ioNegativeDeductions, 17}}};
// Item numbers and bit numbers do not run in step (bit 12 is item 13, bit 13 is item 6), so each
// pair is spelled out.
constexpr std::array<Item, 8> kQIFBits{{{qoBit10, 10}, {qoBit11, 11}, {qoBit12, 12}, {qoBit13, 13},
                                        {qoBit14, 14}, {qoBit15, 15}, {qoBit16, 16}, {qoBit17, 17}}};

bool BitOn(LongInt word, int bit) { return (uint32_t(word) >> bit) & 1u; }
// Changes one bit and leaves the other 31 as they were: 0x2000 with bit 14 on gives 0x6000, and
// with bit 13 off gives 0. The work is done unsigned so that the sign bit is treated like the
// rest; bit must lie between 0 and 31.
LongInt WithBit(LongInt word, int bit, bool on) {
    const uint32_t mask = uint32_t(1) << bit;
    return LongInt(on ? (uint32_t(word) | mask) : (uint32_t(word) & ~mask));
}

// The items whose rectangle is framed on every redraw (0: none).
void FrameItem(DialogPtr dialog, SmallInt item) {
    if (item == 0) return;
    Rect r = platform::DialogItemRect(dialog, item);
    PenNormal();
    FrameRect(&r);
}

// Runs an option dialog that the caller has filled: shows it, selects the
// first field's text and takes events until OK or Cancel. frame: the item
// framed on every redraw; toggles: the check boxes that a click turns over.
template <std::size_t N>
bool RunOptionDialog(DialogPtr dialog, SmallInt firstField, SmallInt frame, const std::array<SmallInt, N>& toggles) {
    WindowPtr window = GetDialogWindow(dialog);
    ShowWindow(window);
    SelectWindow(window);
    SetPortWindowPort(window);
    // The range 0 to 32767 covers the whole text, so that typing replaces it.
    SelectDialogItemText(dialog, firstField, 0, 32767);
    UTILITIES_SETUPMM(dialog);
    DialogItemIndex hit = 0;
    while (hit != 1 && hit != 2) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        // Updates are drawn here and not by the dialog handler, because the pattern, white fields
        // and frame are not part of the dialog itself. The BeginUpdate and EndUpdate pair clears
        // the update region; without it the same event would keep coming back.
        if (event.what == updateEvt && EventWindow(event) == window) {
            GrafPtr saved = nullptr;
            GetPort(&saved);
            SetPortWindowPort(window);
            BeginUpdate(window);
            links::options::DrawDialogInStyle(dialog);
            FrameItem(dialog, frame);
            EndUpdate(window);
            SetPort(saved);
            continue;
        }
        hit = utilities::HandleModalDialogEvent(dialog, event);
        // A click turns over only the boxes in this list, so a caller that leaves out one of its
        // check boxes gets a box that does not react.
        for (SmallInt item : toggles)
            if (hit == item) utilities::ToggleCheckBox(dialog, item);
    }
    return hit == 1;
}

// Items 1 and 2 must be OK and Cancel in each dialog made here, since the loop ends on those two
// numbers. Returns null when the dialog cannot be made; otherwise the caller disposes of it.
DialogPtr NewOptionDialog(SmallInt id) {
    DialogPtr dialog = GetNewDialog(id, nullptr, kFirstWindowOfClass);
    if (!dialog) return nullptr;
    SetDialogDefaultItem(dialog, 1);
    SetDialogCancelItem(dialog, 2);
    return dialog;
}

Str255 Field(DialogPtr dialog, SmallInt item) { return utilities::DialogItemString(dialog, item); }

}  // namespace

namespace links::options {

void DrawDialogInStyle(DialogPtr dialog) {
    WindowPtr window = GetDialogWindow(dialog);
    Rect bounds{};
    GetWindowPortBounds(window, &bounds);
    PixPatHandle background = GLOBALVARIABLES_THEPPATS[kBackgroundPattern];
    if (GLOBALVARIABLES_USECOLOUR && GLOBALVARIABLES_COLOUROK() && background) {
        PenPixPat(background);
        PaintRect(&bounds);
        PenNormal();
        const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&white);
        for (DialogItemIndex item = 1; item <= CountDITL(dialog); ++item) {
            if (platform::IsDialogItemHidden(dialog, item)) continue;
            // The high bit of an item's type marks it disabled. Masking it off lets a disabled
            // static text, 128 + 8 = 136, still compare equal to statText, 8.
            const DialogItemType kind = DialogItemType(platform::DialogItemKind(dialog, item) & 0x7F);
            if (kind != statText && kind != editText) continue;
            Rect r = platform::DialogItemRect(dialog, item);
            // The frame round an edit field lies 3 pixels outside its rectangle, so the white has
            // to reach that far.
            if (kind == editText) InsetRect(&r, -3, -3);
            PaintRect(&r);
        }
        // Back to black before DrawDialog, which would otherwise draw the texts white on white.
        const RGBColor black{0, 0, 0};
        RGBForeColor(&black);
    } else {
        EraseRect(&bounds);
    }
    DrawDialog(dialog);
    UTILITIES_DRAWLILDEFAULT(dialog);
}

}  // namespace links::options

bool EXPORTUPDATE_ZARBOPTIONS() {
    ParamText(links::setup::LinkKindName(kZarbLinkKind), Str255(), Str255(), Str255());
    DialogPtr dialog = NewOptionDialog(kZarbOptionsDialogID);
    if (!dialog) return false;
    ZarbLinkRec& z = EXPORTUPDATEUTILS_THEZARBBLOCK;
    // One table drives both loading and storing, so an account added here is handled in both
    // directions. The pointers lead straight into the global block, which stays untouched until
    // OK.
    const std::array<std::pair<SmallInt, PStr<32>*>, 7> fields{{{zoIncomeCredit, &z.incomeCredit},
                                                               {zoIncomeDebit, &z.incomeDebit},
                                                               {zoDeductionCredit, &z.deductionCredit},
                                                               {zoDeductionDebit, &z.deductionDebit},
                                                               {zoEmployerCredit, &z.employerCredit},
                                                               {zoEmployerDebit, &z.employerDebit},
                                                               {zoBankAccount, &z.bankAccount}}};
    for (const auto& [item, text] : fields) {
        platform::SetDialogItemLimit(dialog, item, 32);  // what the link keeps of an account
        utilities::SetDialogItemString(dialog, item, Str255(*text));
    }
    utilities::SetCheckBox(dialog, zoNameInMemo, BitOn(z.options, 0));
    HideDialogItem(dialog, zoFrame);
    const bool ok = RunOptionDialog(dialog, zoBankAccount, zoFrame, std::array<SmallInt, 1>{zoNameInMemo});
    if (ok) {
        for (const auto& [item, text] : fields) *text = PStr<32>(Field(dialog, item));
        z.options = WithBit(z.options, 0, utilities::CheckBoxOn(dialog, zoNameInMemo));
    }
    DisposeDialog(dialog);
    return ok;
}

bool EXPORTUPDATE_IFFOPTIONS(SmallInt) {
    DialogPtr dialog = NewOptionDialog(kIIFOptionsDialogID);
    if (!dialog) return false;
    utilities::SetDialogItemString(dialog, ioMemo, EXPORTUPDATEUTILS_THEQIFMEMO);
    utilities::SetDialogItemString(dialog, ioSplitMemoText, EXPORTUPDATEUTILS_THESPLITMEMO);
    platform::SetDialogItemLimit(dialog, ioAccountName, 32);  // what the preferences keep of the account
    utilities::SetDialogItemString(dialog, ioAccountName, Str255(NEWPREFS_QBACCOUNTNAME));
    for (const auto& [item, bit] : kIIFBits) utilities::SetCheckBox(dialog, item, BitOn(EXPORTUPDATEUTILS_THEQIFFLAGS, bit));
    const bool ok = RunOptionDialog(dialog, ioAccountName, 0,
                                    std::array<SmallInt, 4>{ioSSNInMemo, ioMemoText, ioSplitMemo, ioNegativeDeductions});
    if (ok) {
        EXPORTUPDATEUTILS_THEQIFMEMO = Field(dialog, ioMemo);
        EXPORTUPDATEUTILS_THESPLITMEMO = Field(dialog, ioSplitMemoText);
        NEWPREFS_QBACCOUNTNAME = Str32(Field(dialog, ioAccountName));
        for (const auto& [item, bit] : kIIFBits)
            EXPORTUPDATEUTILS_THEQIFFLAGS = WithBit(EXPORTUPDATEUTILS_THEQIFFLAGS, bit, utilities::CheckBoxOn(dialog, item));
    }
    DisposeDialog(dialog);
    return ok;
}

bool EXPORTUPDATE_QIFOPTIONS(SmallInt linkKind) {
    DialogPtr dialog = NewOptionDialog(kQIFOptionsDialogID);
    if (!dialog) return false;
    utilities::SetDialogItemString(dialog, qoMemo, EXPORTUPDATEUTILS_THEQIFMEMO);
    utilities::SetDialogItemString(dialog, qoSplitMemo, EXPORTUPDATEUTILS_THESPLITMEMO);
    utilities::SetCheckBox(dialog, qoQuickLink, NEWPREFS_QUICKLINK);
    for (const auto& [item, bit] : kQIFBits) utilities::SetCheckBox(dialog, item, BitOn(EXPORTUPDATEUTILS_THEQIFFLAGS, bit));
    // Hiding an item leaves its text or check mark in place. The code after OK therefore reads
    // back the values loaded above and stores them unchanged.
    if (linkKind == 3 || linkKind == 4)
        for (SmallInt item : {qoBit10, qoBit15, qoBit16, qoSplitMemo}) HideDialogItem(dialog, item);
    const bool ok = RunOptionDialog(
        dialog, qoMemo, qoQuickLink,
        std::array<SmallInt, 9>{qoBit10, qoBit11, qoBit13, qoBit14, qoBit15, qoBit16, qoQuickLink, qoBit12, qoBit17});
    if (ok) {
        EXPORTUPDATEUTILS_THEQIFMEMO = Field(dialog, qoMemo);
        EXPORTUPDATEUTILS_THESPLITMEMO = Field(dialog, qoSplitMemo);
        NEWPREFS_QUICKLINK = utilities::CheckBoxOn(dialog, qoQuickLink);
        for (const auto& [item, bit] : kQIFBits)
            EXPORTUPDATEUTILS_THEQIFFLAGS = WithBit(EXPORTUPDATEUTILS_THEQIFFLAGS, bit, utilities::CheckBoxOn(dialog, item));
    }
    DisposeDialog(dialog);
    return ok;
}

// The About box and the supplies order (part of the Utilities module).
#include <string>

#include "app/GlobalVariables.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "ui/Utilities.h"

namespace {

constexpr ResType kVersionType = FourCC("DivA");
constexpr ResType kTaxYearType = FourCC("RbYr");
inline constexpr const char* kProductName = "Zeruvu Varezev";
inline constexpr const char* kTaxTableFile = "Zeruvu Rivodadi.tax";
inline constexpr const char* kResourcesFile = "Zeruvu Payroll Resources";
inline constexpr const char* kOrderTelephone = "1-800-555-0199";

// Opens the tax table file only long enough to read one string from it. The previously current
// resource file is noted first and made current again afterwards, so later lookups by the caller
// search where they did before. When the string is not found the result is empty, without the "v."
// lead.
Str255 TaxTableVersion() {
    Str255 year;
    const SmallInt saved = CurResFile();
    const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[6], Str255(kTaxTableFile), fsRdPerm);
    const bool found = utilities::ResourceString(kTaxYearType, 128, year);
    if (ref != -1) CloseResFile(ref);
    UseResFile(saved);
    if (!found) return Str255();
    Str255 text("Rivodadi v. ");
    text += year;
    return text;
}

}  // namespace

// Reads a resource laid out as a Pascal string: a length byte, then the characters. A missing
// resource returns false and leaves text untouched; an empty one returns true with empty text. A
// 5-byte resource whose length byte says 9 yields min(9, 4) = 4 characters.
bool utilities::ResourceString(ResType type, ResID id, Str255& text) {
    Handle h = GetResource(type, id);
    if (!h) return false;
    const Size size = GetHandleSize(h);
    text = Str255();
    // With a size of 0 there is no length byte to read, and size - 1 would turn into a huge
    // unsigned number.
    if (size > 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
        // A length byte that claims more than the resource holds reads only what is there.
        const std::size_t length = std::min<std::size_t>(bytes[0], std::size_t(size - 1));
        text.assignBytes(std::string_view(reinterpret_cast<const char*>(bytes + 1), length));
    }
    // The characters have been copied into text by now; the handle must not be used after this.
    ReleaseResource(h);
    return true;
}

void UTILITIES_DOABOUT(bool orderSupplies) {
    if (orderSupplies) {
        UTILITIES_ORDERSUPPLIES(0);
        return;
    }
    // The drawing port is changed further down, so the caller's port is kept and set again once
    // the dialog is gone.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    DialogPtr dialog = GetNewDialog(kAboutDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    ControlFontStyleRec small{};
    // The flags say which fields of the record count; those left at zero are ignored, not applied.
    small.flags = kControlUseSizeMask;
    small.size = 10;
    for (DialogItemIndex item = 12; item <= 15; ++item)
        if (ControlHandle c = UTILITIES_GETCHANDLE(dialog, item)) SetControlFontStyle(c, &small);
    ControlFontStyleRec title{};
    title.flags = kControlUseSizeMask | kControlUseFaceMask;
    title.size = 18;
    title.style = bold;
    if (ControlHandle c = UTILITIES_GETCHANDLE(dialog, kAboutProductItem)) SetControlFontStyle(c, &title);
    utilities::SetDialogItemString(dialog, kAboutProductItem, Str255(kProductName));
    Str255 version;
    if (utilities::ResourceString(kVersionType, 1, version)) {
        Str255 note;
        // The note is optional: "5.0" with the note "b2" shows as "5.0 (b2)", and without a note
        // as plain "5.0".
        if (utilities::ResourceString(kVersionType, 129, note)) {
            version += " (";
            version += note;
            version += ")";
        }
        utilities::SetDialogItemString(dialog, kAboutVersionItem, version);
    } else {
        // Without a version string the label is hidden too, so that it does not stand beside an
        // empty value.
        HideDialogItem(dialog, kAboutVersionLabelItem);
    }
    utilities::SetDialogItemString(dialog, kAboutTaxTableItem, TaxTableVersion());
    ShowWindow(GetDialogWindow(dialog));
    SetPortWindowPort(GetDialogWindow(dialog));
    // The wait below asks for mouse and key events only, so no update event would draw the
    // contents; they are drawn here.
    DrawDialog(dialog);
    for (;;) {
        EventRecord event{};
        // After 15 ticks, a quarter of a second, without a click or key the call returns false and
        // the wait starts again. The first click or key of any kind closes the box.
        if (!WaitNextEvent(mDownMask | keyDownMask, &event, 15, nullptr)) continue;
        DialogPtr hit = nullptr;
        DialogItemIndex item = 0;
        if (IsDialogEvent(&event)) DialogSelect(&event, &hit, &item);
        break;
    }
    FlushEvents(everyEvent, 0);
    DisposeDialog(dialog);
    SetPort(saved);
}

void UTILITIES_ORDERSUPPLIES(SmallInt form) {
    // The number of the alert button pressed becomes the form number; a caller that passes 1 or 2
    // skips the question.
    if (form == 0) form = SmallInt(NoteAlert(kOrderFormAlert, nullptr));
    if (form != 1 && form != 2) return;
    const SmallInt saved = CurResFile();
    const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255(kResourcesFile), fsRdPerm);
    if (ref == -1) {
        UseResFile(saved);
        utilities::StopMessage(Str255("Can't open the \"Zeruvu Payroll Resources\" file.  This must be in \"Defaults "
                                      "\xC6\x92\" folder."));
        return;
    }
    UseResFile(ref);
    // Get1Resource looks in the current file only, which is why ref is made current first. Forms 1
    // and 2 are pictures 151 and 152.
    Handle picture = Get1Resource(FourCC("PICT"), ResID(150 + form));
    // Closing a resource file frees the resources it loaded. Detaching makes the picture an
    // ordinary handle that outlives the file and is this function's to dispose of at the end.
    if (picture) DetachResource(picture);
    CloseResFile(ref);
    UseResFile(saved);
    if (!picture) {
        Str255 m("Could not load order form.  Please call Zeruvu at ");
        m += kOrderTelephone;
        m += " to place your order.";
        utilities::StopMessage(m);
        if (GLOBALVARIABLES_EZWINDOW) CARBONSUPPORT_INVALIDATEWINDOW(static_cast<WindowPtr>(GLOBALVARIABLES_EZWINDOW));
        return;
    }
    GrafPtr port = nullptr;
    GetPort(&port);
    PMPrintSettings settings = nullptr;
    // When either step returns false nothing is printed, but control still reaches the clean-up
    // below.
    if (CARBONSUPPORT_HANDLEPAGESETUP() && CARBONSUPPORT_HANDLEPRINTWINDOW(settings)) {
        CARBONSUPPORT_READYPRINTING(settings);
        Rect frame{};
        CARBONSUPPORT_QDGETPICTUREBOUNDS(picture, &frame);
        DrawPicture(reinterpret_cast<PicHandle>(picture), &frame);
        CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    }
    if (GLOBALVARIABLES_EZWINDOW) CARBONSUPPORT_INVALIDATEWINDOW(static_cast<WindowPtr>(GLOBALVARIABLES_EZWINDOW));
    SetPort(port);
    DisposeHandle(picture);
}

/*
 * Runs a modal dialog for the date, cash account, check register and duplicates setting of a
 * posting, and hands the answers back through reference parameters, which change only when the
 * result is true. The account's number and name are kept as string resources in a link file picked
 * by the brovik flag; they are read before the dialog opens and written back after OK. Both steps
 * hold that file open through a scoped LinkResources object, because the string helpers work on
 * whichever resource file is current.
 */
#include "links/LiabPostOptions.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "links/DesignateAccounts.h"
#include "links/QuickBooksLink.h"
#include "platform/Appearance.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

using namespace links::liabposting;

Str255 LinkFileName(bool brovik) { return Str255(brovik ? "BrovikLinks" : "QBLinks"); }

bool LinkFileExists(const Str255& name) {
    FSSpec spec{};
    return FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[links::kLinkListFolderSlot], name, &spec) == noErr;
}

// The resource fork of the link-list file as the current resource file while
// it lives; closed again unless it was open before.
class LinkResources {
public:
    LinkResources(const Str255& name, SignedByte permission) : previous_(CurResFile()) {
        FSSpec spec{};
        // A failed lookup leaves ref_ at 0, so open() gives false and the destructor closes
        // nothing.
        if (FSMakeFSSpec(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[links::kLinkListFolderSlot], name, &spec) != noErr)
            return;
        // This must be asked before the open: FSpOpenResFile on a fork that is already open can
        // return the existing reference, and the destructor would then close a file still in use
        // elsewhere.
        wasOpen_ = platform::OpenResFileRefNum(spec) != 0;
        ref_ = FSpOpenResFile(&spec, permission);
        if (ref_ <= 0 && permission != fsRdPerm) {
            // A file without a resource fork gets an empty one.
            FSpCreateResFile(&spec, FourCC("DivA"), FourCC("pref"), smSystemScript);
            ref_ = FSpOpenResFile(&spec, permission);
        }
        if (ref_ > 0) UseResFile(ref_);
    }
    ~LinkResources() {
        if (ref_ > 0 && !wasOpen_) CloseResFile(ref_);
        if (ref_ != previous_) UseResFile(previous_);
    }
    // A copy would close the same fork a second time.
    LinkResources(const LinkResources&) = delete;
    LinkResources& operator=(const LinkResources&) = delete;
    bool open() const { return ref_ > 0; }

private:
    SmallInt previous_;
    SmallInt ref_ = 0;
    bool wasOpen_ = false;
};

Str255 ReadString(ResID id) {
    Str255 text;
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kAccountResource, id, Str255("StringHandle"));
    if (!h || !*h || GetHandleSize(h) < 1) return text;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    // The first byte gives the length but is held to what the handle contains: with 6 bytes in the
    // handle and a length byte of 9, five characters are read.
    const std::size_t length = std::min<std::size_t>(bytes[0], std::size_t(GetHandleSize(h) - 1));
    text = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(bytes + 1), length));
    ReleaseResource(h);
    return text;
}

OSErr WriteString(ResID id, const Str255& text) {
    const Size size = Size(text.size() + 1);
    // The handle can have two owners: one from Get1Resource belongs to the resource file, one from
    // NewHandle is this function's until AddResource succeeds. The failure paths therefore dispose
    // of it only when it was newly made.
    Handle h = Get1Resource(kAccountResource, id);
    const bool added = h == nullptr;
    if (added) h = NewHandle(size);
    else SetHandleSize(h, size);
    // SetHandleSize returns no error, so the size itself shows whether the memory was there.
    if (!h || GetHandleSize(h) != size) {
        if (h && added) DisposeHandle(h);
        return memFullErr;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(*h);
    bytes[0] = uint8_t(text.size());
    if (!text.empty()) std::memcpy(bytes + 1, text.bytes().data(), text.size());
    if (added) {
        AddResource(h, kAccountResource, id, Str255());
        if (const OSErr err = ResError(); err != noErr) {
            DisposeHandle(h);
            return err;
        }
    }
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("StringHandle"));
    WriteResource(h);
    // Kept before ReleaseResource, which sets ResError afresh.
    const OSErr err = ResError();
    ReleaseResource(h);
    return err;
}

Str255 ItemText(DialogPtr d, DialogItemIndex item) {
    Str255 text;
    if (Handle h = utilities::DialogItemHandle(d, item)) GetDialogItemText(h, text);
    return text;
}

void SetItemText(DialogPtr d, DialogItemIndex item, const Str255& text) {
    if (Handle h = utilities::DialogItemHandle(d, item)) SetDialogItemText(h, text);
}

ControlHandle ItemControl(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    GetDialogItemAsControl(d, item, &c);
    return c;
}

// The names of the company's check registers, as the registers menu lists them.
std::vector<Str255> RegisterNames() {
    std::vector<Str255> names;
    MenuRef menu = GLOBALVARIABLES_THEMENU[10];
    if (!menu) return names;
    for (SmallInt i = kFirstRegisterItem; i <= CountMenuItems(menu); ++i) {
        Str255 name;
        GetMenuItemText(menu, i, name);
        // Dividers and names beginning with a parenthesis are left out. The test for an empty name
        // comes first, because front() needs a character.
        if (!name.empty() && name != "-" && name.bytes().front() != '(') names.push_back(name);
    }
    return names;
}

// Fills the register pop-up and shows wanted (case and diacritics ignored), else the first.
void FillRegisters(DialogPtr d, const std::vector<Str255>& names, const Str255& wanted) {
    ControlHandle popup = ItemControl(d, kRegisterPopup);
    MenuRef menu = popup ? GetControlPopupMenuHandle(popup) : nullptr;
    if (!menu) return;
    while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, 1);
    // Item 1 stands unless wanted matches. With three names and a match on the second, chosen
    // becomes 2, the item count just after that name is added. The maximum is set before the
    // value, since the control limits its value to its range.
    SmallInt chosen = 1;
    for (const Str255& name : names) {
        AppendMenuItemText(menu, name);
        if (!wanted.empty() && EqualString(name, wanted, false, false)) chosen = CountMenuItems(menu);
    }
    SetControlMaximum(popup, CountMenuItems(menu));
    SetControlValue(popup, chosen);
}

// Reads the live control, so it must be called before the dialog is disposed of.
Str255 ChosenRegister(DialogPtr d) {
    Str255 name;
    ControlHandle popup = ItemControl(d, kRegisterPopup);
    MenuRef menu = popup ? GetControlPopupMenuHandle(popup) : nullptr;
    if (menu) GetMenuItemText(menu, GetControlValue(popup), name);
    return name;
}

}  // namespace

bool QUICKBOOKSLINK_GETLIABPOSTOPTIONS(bool brovik, bool& allowDuplicates, Str255& accountName, Str255& registerName,
                                       Str255& accountNumber, LongWord& date) {
    const Str255 linkFile = LinkFileName(brovik);
    if (!LinkFileExists(linkFile)) {
        Str255 question("You haven't designated accounts for ");
        question += QUICKBOOKSLINK_LINKTOAPPNAME;
        question += Str255(", which you must do before posting.  Do you want to do this now?");
        if (utilities::AskQuestion(question)) DesignateBrovikAccounts();
        // Looked up again, because the question may have been declined or the designation left
        // without a file.
        if (!LinkFileExists(linkFile)) return false;
    }
    const std::vector<Str255> registers = RegisterNames();
    if (registers.empty()) {
        utilities::StopMessage(Str255("You have no check registers to export from!"));
        return false;
    }
    Str255 number, name;
    {
        // The block closes the file again before the dialog opens. If the file cannot be opened,
        // both strings stay empty and the fields start blank.
        const LinkResources resources(linkFile, fsRdPerm);
        if (resources.open()) {
            number = ReadString(kAccountNumberID);
            name = ReadString(kAccountNameID);
        }
    }

    DialogPtr d = GetNewDialog(kDialogID, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetDialogDefaultItem(d, kOK);
    SetDialogCancelItem(d, kCancel);
    FillRegisters(d, registers, registerName);
    Str255 dateText;
    // A date of 0 means none was given, and today's is proposed instead.
    UTILITIES_DATESTRINGWRAPPER(date != 0 ? date : GLOBALVARIABLES_TODAYSDATE, 0, dateText, nullptr);
    SetItemText(d, kDateField, dateText);
    SetItemText(d, kNumberField, number);
    SetItemText(d, kNameField, name);
    if (ControlHandle box = ItemControl(d, kAllowPosted)) SetControlValue(box, allowDuplicates ? 1 : 0);
    ShowWindow(GetDialogWindow(d));
    SelectDialogItemText(d, kDateField, 0, 32767);

    DialogItemIndex item = 0;
    LongWord chosenDate = 0;
    for (;;) {
        ModalDialog(nullptr, &item);
        if (item == kCancel) break;
        if (item == kAllowPosted) {
            // The Dialog Manager only reports the click on a check box; flipping its value is left
            // to this loop.
            if (ControlHandle box = ItemControl(d, kAllowPosted)) SetControlValue(box, GetControlValue(box) ? 0 : 1);
            continue;
        }
        if (item != kOK) continue;
        if (!UTILITIES_STRINGTOSECONDS(ItemText(d, kDateField), chosenDate)) {
            utilities::StopMessage(Str255("I can't read the date you entered.  Please use the MM/DD/YY format."));
            SelectDialogItemText(d, kDateField, 0, 32767);
            continue;
        }
        number = ItemText(d, kNumberField);
        name = ItemText(d, kNameField);
        // True when exactly one of the two is blank: a number of 1020 without a name is sent back,
        // while both filled or both blank pass. The selection then goes to the blank field.
        if (number.empty() != name.empty()) {
            utilities::StopMessage(Str255("You must provide both the cash account number and name!  If you don't "
                                          "have them both, leave both fields blank."));
            SelectDialogItemText(d, number.empty() ? kNumberField : kNameField, 0, 32767);
            continue;
        }
        break;
    }
    const Str255 chosenRegister = ChosenRegister(d);
    ControlHandle box = ItemControl(d, kAllowPosted);
    const bool allow = box && GetControlValue(box) != 0;
    DisposeDialog(d);
    if (item != kOK) return false;

    OSErr err = noErr;
    {
        const LinkResources resources(linkFile, fsRdWrPerm);
        // ioErr stands in when the open failed but ResError reports nothing, so that the failure
        // cannot pass for noErr.
        if (!resources.open()) err = ResError() != noErr ? ResError() : OSErr(ioErr);
        if (err == noErr) err = WriteString(kAccountNumberID, number);
        if (err == noErr) err = WriteString(kAccountNameID, name);
    }
    if (err != noErr)
        utilities::StopMessage(Str255::fromBytes("Error #" + std::to_string(err) + " saving the cash account in \"" +
                                                 std::string(linkFile.bytes()) +
                                                 "\".  It is used for this posting, but not kept."));
    // A failed save has only been reported by now; the caller still gets the values typed and a
    // true result.
    allowDuplicates = allow;
    accountNumber = number;
    accountName = name;
    registerName = chosenRegister;
    date = chosenDate;
    return true;
}

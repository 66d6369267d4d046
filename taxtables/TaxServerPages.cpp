// The configuration pages of the older tax calculator: the value being
// edited for each configuration record (page settings), their exchange with
// a configuration string, and the page of one record appended to a dialog.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "company/DiskUtils.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "taxtables/TaxServerRuntime.h"
#include "ui/Utilities.h"

// The head of the chain of page settings. A setting is paired with its configuration record by
// place alone, the first setting with the first record and so on, so both chains must keep the
// same order and length.
PageSettingHndl TAXSERVERRUNTIME_FIRSTPAGESETTING = nullptr;

namespace {

// The pop-up menu of a page of kind 5 (one at a time: a new page replaces it).
MenuRef gPagePopupMenu = nullptr;

// Drops both references without disposing what they lead to. CLEARPAGESETTINGS is the routine that
// releases the memory.
void ResetPages() {
    TAXSERVERRUNTIME_FIRSTPAGESETTING = nullptr;
    gPagePopupMenu = nullptr;
}
const GlobalReset kResetPages(&ResetPages);

// The menu is taken out of the menu list before it is disposed, since the list would otherwise
// still refer to a menu that no longer exists.
void DisposePagePopupMenu() {
    if (!gPagePopupMenu) return;
    DeleteMenu(GetMenuID(gPagePopupMenu));
    DisposeMenu(gPagePopupMenu);
    gPagePopupMenu = nullptr;
}

// The page's items relative to its first item.
enum : DialogItemIndex { kFrame = 1, kNext = 2, kPrevious = 3, kPrompt = 4, kFirstControl = 5, kControls = 10 };
// HiliteControl takes 255 as the inactive state, in which a control is drawn dimmed and takes no
// clicks.
constexpr SmallInt kDimmed = 255;
constexpr SmallInt kPopupMenuMaxEntries = 12;

// Gives 0 when no employee block is loaded or the block is too small to hold the record. NumberOf
// later turns such a 0 into 1.
SmallInt FilingStatus() {
    Handle h = GLOBALVARIABLES_MAINBLOCK;
    if (!h || !*h || GetHandleSize(h) < Size(sizeof(NewRecord))) return 0;
    return SmallInt(uint8_t(reinterpret_cast<const NewRecord*>(*h)->filingStatus));
}

// The value of a record in the string, else its default.
std::string ValueOf(const PIConfigRec& rec, const Str255& config, bool statusDefault) {
    // The look-up works in place: it takes the name in this string and leaves the value there.
    Str255 value = Str255(rec.name);
    if (TAXSERVERRUNTIME_STRINGINCONFIGURE(value, config)) return std::string(value.bytes());
    std::string fallback(rec.defaultValue.bytes());
    // A default of "-1" stands for the loaded employee's filing status, but just for callers that
    // ask for it, which are the numbered pages of kinds 4 and 5.
    if (statusDefault && fallback == "-1") fallback = std::to_string(FilingStatus());
    return fallback;
}

// A value read as a decimal number; 1 for 0 and for a text that is no number.
SmallInt NumberOf(const std::string& text) {
    // The digits without a leading minus sign: "-12" has three characters and two digits, and the
    // search below then starts at the second character.
    const std::size_t digits = text.size() - (!text.empty() && text[0] == '-' ? 1 : 0);
    if (digits == 0 || digits > 5 || text.find_first_not_of("0123456789", text.size() - digits) != std::string::npos)
        return 1;
    long n = 0;
    StringToNum(Str255::fromBytes(text), &n);
    // Five digits can still exceed a SmallInt: "99999" passes the test above, is set to 0 here and
    // comes back as 1.
    if (n < -32768 || n > 32767) n = 0;
    return n == 0 ? SmallInt(1) : SmallInt(n);
}

ControlHandle ItemControl(DialogPtr d, DialogItemIndex item) { return UTILITIES_GETCHANDLE(d, item); }

SmallInt ControlValue(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = ItemControl(d, item);
    return c ? GetControlValue(c) : 0;
}

SmallInt CountRecords(PIConfigHndl first) {
    SmallInt n = 0;
    for (PIConfigHndl c = first; c; c = (**c).next) ++n;
    return n;
}

// Gives nil for the first record, which has none before it. The record must belong to the chain,
// because the walk would otherwise end with the last record as the answer.
PIConfigHndl RecordBefore(PIConfigHndl record, PIConfigHndl first) {
    PIConfigHndl before = nullptr;
    for (PIConfigHndl c = first; c && c != record; c = (**c).next) before = c;
    return before;
}

// The value of a record's page setting as the string keeps it.
std::string SettingText(const PIConfigRec& rec, const PageSettingRec& s) {
    switch (rec.kind) {
    case 3: {
        // One letter for each box in order, X for on and O for off, so a page with just its first
        // and third boxes on starts with "XOX". SETPAGEDEFAULTS reads the same letters back.
        std::string boxes;
        for (bool on : s.boxes) boxes += on ? 'X' : 'O';
        return boxes;
    }
    case 4:
    case 5: return std::to_string(s.number);
    default: return std::string(s.text.bytes());
    }
}

}  // namespace

// ---- Page settings ------------------------------------------------------------------------

void TAXSERVERRUNTIME_CLEARPAGESETTINGS() {
    for (PageSettingHndl s = TAXSERVERRUNTIME_FIRSTPAGESETTING; s;) {
        PageSettingHndl next = (**s).next;
        DisposeHandle(reinterpret_cast<Handle>(s));
        s = next;
    }
    TAXSERVERRUNTIME_FIRSTPAGESETTING = nullptr;
    DisposePagePopupMenu();
}

// Builds one setting for each record, from the configuration string or the record's default. The
// new settings go after those already in the chain, so CLEARPAGESETTINGS has to run first when the
// chain is meant to match the records from its start.
void TAXSERVERRUNTIME_SETPAGEDEFAULTS(const Str255& config, PIConfigHndl records) {
    PageSettingHndl last = TAXSERVERRUNTIME_FIRSTPAGESETTING;
    while (last && (**last).next) last = (**last).next;
    for (PIConfigHndl c = records; c; c = (**c).next) {
        auto s = reinterpret_cast<PageSettingHndl>(NewHandleClear(sizeof(PageSettingRec)));
        // When memory runs out, this record and those after it stay without a setting. The
        // routines that look a setting up therefore test for nil.
        if (!s) return;
        const PIConfigRec& rec = (**c).rec;
        PageSettingRec& page = **s;
        page.number = 1;
        switch (rec.kind) {
        case 3: {
            const std::string value = ValueOf(rec, config, false);
            // At most ten letters are read. A shorter value leaves the remaining boxes off, as the
            // cleared block has them.
            for (std::size_t i = 0; i < value.size() && i < 10; ++i) page.boxes[i] = value[i] == 'X';
            break;
        }
        case 4:
        case 5: page.number = NumberOf(ValueOf(rec, config, true)); break;
        default: page.text = PStr<32>::fromBytes(ValueOf(rec, config, false)); break;
        }
        (last ? (**last).next : TAXSERVERRUNTIME_FIRSTPAGESETTING) = s;
        last = s;
    }
}

void TAXSERVERRUNTIME_CONFIGSTRINGTODEFHANDLES(const Str255& config, PIConfigHndl records) {
    TAXSERVERRUNTIME_SETPAGEDEFAULTS(config, records);
}

// Positions count from 1. A position below 1 or past the end of the chain gives nil.
PageSettingHndl TAXSERVERRUNTIME_RETURNPAGESETTINGS(SmallInt position) {
    PageSettingHndl s = TAXSERVERRUNTIME_FIRSTPAGESETTING;
    for (SmallInt i = 1; s && i < position; ++i) s = (**s).next;
    return position >= 1 ? s : nullptr;
}

// The place of a record counted from 1, which is the position RETURNPAGESETTINGS expects. A record
// that is not in the chain counts as the first.
SmallInt TAXSERVERRUNTIME_COUNTHNDLPLACE(PIConfigHndl record, PIConfigHndl first) {
    SmallInt place = 1;
    for (PIConfigHndl c = first; c; c = (**c).next, ++place)
        if (c == record) return place;
    return 1;
}

// Writes the settings back into the string: a name already there gets its value replaced, any
// other is added at the end. Entries of the string that belong to no record stay in it.
void TAXSERVERRUNTIME_DEFHANDLESTOCONFIGSTRING(Str255& config, PIConfigHndl records) {
    for (PIConfigHndl c = records; c; c = (**c).next) {
        PageSettingHndl s = TAXSERVERRUNTIME_RETURNPAGESETTINGS(TAXSERVERRUNTIME_COUNTHNDLPLACE(c, records));
        if (!s) continue;
        const PIConfigRec& rec = (**c).rec;
        const std::string value = SettingText(rec, **s);
        const Str255 name(rec.name);
        // A true result means that the name is in the string, even if the new value was too long
        // to go in. Skipping on it keeps a second entry of the same name from being added.
        if (TAXSERVERRUNTIME_REPLACEVALUEINCONFIGURE(config, name, Str255::fromBytes(value))) continue;
        // A new entry is added only when it fits whole.
        if (config.size() + name.size() + value.size() + 2 > 255) continue;
        config += name;
        config += "=";
        config += Str255::fromBytes(value);
        config += ";";
    }
}

// ---- The page in a dialog -------------------------------------------------------------------

void TAXSERVERRUNTIME_SETUPCONFIGDIALOG(DialogPtr dialog, DialogItemIndex firstItem, PIConfigHndl record,
                                        PIConfigHndl records, Rect& area) {
    if (!dialog) return;
    const DialogItemIndex count = CountDITL(dialog);
    // Everything after firstItem belongs to the page shown before. With 30 items and firstItem 12,
    // the last 18 are removed.
    if (count > firstItem) ShortenDITL(dialog, SmallInt(count - firstItem));
    // The menu goes after the items have been removed, so that no pop-up control is left using it.
    DisposePagePopupMenu();
    if (!record) return;
    const PIConfigRec rec = (**record).rec;
    // DOWNLOADCONFIG finds the value controls by counting back from the dialog's last item. Each
    // of these lists therefore has to end with them: ten boxes or buttons for kinds 3 and 4, a
    // single field or pop-up for the others.
    const SmallInt list = rec.kind == 3 ? 18052 : rec.kind == 4 ? 18051 : rec.kind == 5 ? 18053 : 18050;
    Handle items = GetResource(FourCC("DITL"), list);
    if (!items) return;
    AppendDITL(dialog, items, overlayDITL);
    ReleaseResource(items);
    for (DialogItemIndex i = DialogItemIndex(firstItem + 1); i <= CountDITL(dialog); ++i)
        if (ControlHandle c = ItemControl(dialog, i)) {
            ControlFontStyleRec style{};
            style.flags = kControlUseFontMask;
            style.font = -2;  // the small system font
            SetControlFontStyle(c, &style);
        }
    auto item = [&](DialogItemIndex offset) { return DialogItemIndex(firstItem + offset); };
    // The frame item serves as a measure of the page. Its rectangle goes back to the caller, who
    // hands it in again to have the page redrawn, and the item itself is hidden.
    area = platform::DialogItemRect(dialog, item(kFrame));
    HideDialogItem(dialog, item(kFrame));
    if (CountRecords(records) <= 1) {
        HideDialogItem(dialog, item(kNext));
        HideDialogItem(dialog, item(kPrevious));
    } else {
        // The ends of the chain have nowhere to go: Previous is dimmed on the first record and
        // Next on the last.
        HiliteControl(ItemControl(dialog, item(kPrevious)), record == records ? kDimmed : 0);
        HiliteControl(ItemControl(dialog, item(kNext)), (**record).next ? 0 : kDimmed);
    }
    utilities::SetDialogItemString(dialog, item(kPrompt), Str255(rec.prompt));
    // This may be nil, and the page then shows empty boxes, the first menu entry or an empty
    // field.
    PageSettingHndl s = TAXSERVERRUNTIME_RETURNPAGESETTINGS(TAXSERVERRUNTIME_COUNTHNDLPLACE(record, records));
    switch (rec.kind) {
    case 3:
    case 4:
        for (DialogItemIndex k = 0; k < kControls; ++k) {
            const DialogItemIndex i = item(DialogItemIndex(kFirstControl + k));
            ControlHandle c = ItemControl(dialog, i);
            if (!c) continue;
            const Str255 title(rec.optionTitles[k]);
            SetControlTitle(c, title);
            if (title.empty()) HideDialogItem(dialog, i);
            // A button's number counts from 1 while k counts from 0, so number 3 turns on the
            // button at k = 2.
            const bool on = s && (rec.kind == 3 ? (**s).boxes[k] : (**s).number == k + 1);
            SetControlValue(c, on ? 1 : 0);
        }
        break;
    case 5: {
        ControlHandle c = ItemControl(dialog, item(kFirstControl));
        if (!c) break;
        gPagePopupMenu = NewMenu(18053, Str255("Choices"));
        if (!gPagePopupMenu) break;
        // With hierMenu the menu enters the menu list without appearing in the menu bar.
        InsertMenu(gPagePopupMenu, hierMenu);
        for (SmallInt k = 0; k < kPopupMenuMaxEntries; ++k) {
            const Str255 title(rec.optionTitles[k]);
            // Empty titles leave no gap, so the stored number is the place in the menu and not in
            // the titles. If the second title is empty, the third becomes entry 2.
            if (title.empty()) continue;
            AppendMenuItemText(gPagePopupMenu, Str255("-"));
            SetMenuItemText(gPagePopupMenu, CountMenuItems(gPagePopupMenu), title);
        }
        const SmallInt entries = CountMenuItems(gPagePopupMenu);
        SmallInt chosen = s ? (**s).number : 1;
        // A stored number that the menu does not have selects the first entry.
        if (chosen < 1 || chosen > entries) chosen = 1;
        utilities::AttachPopupMenu(c, gPagePopupMenu, chosen);
        SetControlMaximum(c, entries);
        SetControlValue(c, chosen);
        break;
    }
    default:
        // The page keeps 32 characters of its text: the field takes no more.
        platform::SetDialogItemLimit(dialog, item(kFirstControl), 32);
        utilities::SetDialogItemString(dialog, item(kFirstControl), s ? Str255((**s).text) : Str255());
        SelectDialogItemText(dialog, item(kFirstControl), 0, 32767);
        break;
    }
}

// Reads the page on show back into the record's setting. The record has to be in the chain at
// TAXSERVERRUNTIME_FIRSTCONFIG, and the page's items have to be the last in the dialog.
void TAXSERVERRUNTIME_DOWNLOADCONFIG(PIConfigHndl record, DialogPtr dialog) {
    if (!record || !dialog) return;
    PageSettingHndl s =
        TAXSERVERRUNTIME_RETURNPAGESETTINGS(TAXSERVERRUNTIME_COUNTHNDLPLACE(record, TAXSERVERRUNTIME_FIRSTCONFIG));
    if (!s) return;
    const DialogItemIndex last = CountDITL(dialog);
    // With 25 items in the dialog, the ten controls are items 16 to 25.
    const DialogItemIndex firstOfTen = DialogItemIndex(last - kControls + 1);
    PageSettingRec& page = **s;
    switch ((**record).rec.kind) {
    case 3:
        for (DialogItemIndex k = 0; k < kControls; ++k) page.boxes[k] = ControlValue(dialog, DialogItemIndex(firstOfTen + k)) != 0;
        break;
    case 4:
        // With no button on, the number stays 1. If several were on, the last of them would count.
        page.number = 1;
        for (DialogItemIndex k = 0; k < kControls; ++k)
            if (ControlValue(dialog, DialogItemIndex(firstOfTen + k)) != 0) page.number = SmallInt(k + 1);
        break;
    case 5: page.number = ControlValue(dialog, last); break;
    default: page.text = PStr<32>::fromBytes(utilities::DialogItemString(dialog, last).bytes()); break;
    }
}

void TAXSERVERRUNTIME_TSFORCECONFIGDOWNLOAD(PIConfigHndl record, DialogPtr dialog) {
    TAXSERVERRUNTIME_DOWNLOADCONFIG(record, dialog);
}

// Handles a click on the page: Next and Previous change the record, and boxes and buttons change
// their state. Text fields and pop-ups need nothing here, as their values are read when the page
// is left or stored.
void TAXSERVERRUNTIME_TSHANDLECONFIGDIALOG(PIConfigHndl& record, DialogItemIndex item, Rect& area, DialogPtr dialog,
                                           DialogItemIndex firstItem) {
    if (!record || !dialog || item <= firstItem) return;
    const DialogItemIndex offset = DialogItemIndex(item - firstItem);
    if (offset == kNext || offset == kPrevious) {
        PIConfigHndl to = offset == kNext ? (**record).next : RecordBefore(record, TAXSERVERRUNTIME_FIRSTCONFIG);
        // There is no record in that direction, so the page stays as it is.
        if (!to) return;
        // The order matters from here on. The old area is marked for redrawing before the set-up
        // overwrites it, and the values are read before the old controls are removed.
        InvalWindowRect(GetDialogWindow(dialog), &area);
        TAXSERVERRUNTIME_DOWNLOADCONFIG(record, dialog);
        // The caller's own record changes with this, so its next call works on the page now on
        // show.
        record = to;
        TAXSERVERRUNTIME_SETUPCONFIGDIALOG(dialog, firstItem, record, TAXSERVERRUNTIME_FIRSTCONFIG, area);
        return;
    }
    if (offset < kFirstControl || offset >= kFirstControl + kControls) return;
    const SmallInt kind = (**record).rec.kind;
    if (kind == 3) {
        utilities::ToggleCheckBox(dialog, item);
    } else if (kind == 4) {
        // Only one button may be on, so the whole group is cleared before the clicked one is set.
        for (DialogItemIndex k = 0; k < kControls; ++k)
            if (ControlHandle c = ItemControl(dialog, DialogItemIndex(firstItem + kFirstControl + k)))
                SetControlValue(c, 0);
        if (ControlHandle c = ItemControl(dialog, item)) SetControlValue(c, 1);
    }
}

bool TAXSERVERRUNTIME_STORECONFIGSTRING(const Str255& config, const Str255& file, LongInt folder) {
    diskutils::EmployeeResFork fork(file, folder, fsRdWrPerm);
    if (!fork.ok() && !fork.reopenWithNewMap()) return false;
    fork.use();
    // A length byte and up to 255 characters, which is the full size of a Str255.
    constexpr Size kConfigSize = 256;
    Handle h = Get1Resource(kTaxConfigResType, 128);
    if (!h) {
        h = NewHandleClear(kConfigSize);
        if (!h) return false;
        AddResource(h, kTaxConfigResType, 128, Str255());
        if (ResError() != noErr) {
            // The block has not become a resource, so it is disposed as a plain handle. Once it
            // has been added, ReleaseResource is the right call.
            DisposeHandle(h);
            return false;
        }
    }
    // A resource that was already in the file may have another size.
    SetHandleSize(h, kConfigSize);
    if (MemError() != noErr) {
        ReleaseResource(h);
        return false;
    }
    // Clearing the whole block first leaves no remains of a longer earlier string behind the new
    // one.
    std::memset(*h, 0, std::size_t(kConfigSize));
    (*h)[0] = char(config.size());
    std::memcpy(*h + 1, config.bytes().data(), config.size());
    ChangedResource(h);
    WriteResource(h);
    // The result is taken at once, because the release that follows sets ResError anew.
    const OSErr written = ResError();
    ReleaseResource(h);
    // The fork is closed whether or not the write succeeded, since close stands first in the
    // condition.
    return fork.close() == noErr && written == noErr;
}

// The supplemental dialogs of the loaded employee: supplemental data, the
// custom-field labels, the bonus tax rates and the other overtime rates.
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/TEditor.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/MultiMainDLogs.h"
#include "platform/MenuBarService.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kSupplementalDialog = 620;
constexpr SmallInt kCustomFieldsDialog = 623;
constexpr SmallInt kBonusRatesDialog = 653;
constexpr SmallInt kOtherRateDialog = 370;
constexpr SmallInt kDepartmentsMenu = 30187;
constexpr SmallInt kEthnicsMenu = 30188;
// What is stored when no department or group is chosen. DivisionPopup finds no entry for it,
// unless a division is numbered 255, and so shows "Not Assigned" again.
constexpr SmallInt kNotAssigned = 255;


Str255 ItemText(DialogPtr dialog, DialogItemIndex item) { return utilities::DialogItemString(dialog, item); }

// Whether the number typed in item can be taken (decimals 0: a rate kept as a
// double); one that cannot is named and selected, and nothing is taken.
bool Readable(DialogPtr dialog, DialogItemIndex item, int decimals, const char* name) {
    const Str255 text = ItemText(dialog, item);
    // The rates kept as doubles are percentages; multipliers and amounts are
    // 0 or more.
    const double high = decimals == 0 ? utilities::kLargestPercentage : utilities::LargestFixedPoint(decimals);
    // The callers test their fields with this before they store anything, so a refusal leaves the
    // record as it was and the dialog open with the bad field selected.
    if (utilities::FieldInRange(text, decimals, 0.0, high)) return true;
    utilities::StopMessage(utilities::NumberRefusedText(name, text, 0.0, high, decimals));
    SelectDialogItemText(dialog, item, 0, 32767);
    return false;
}
void SetItemText(DialogPtr dialog, DialogItemIndex item, const Str255& text) {
    utilities::SetDialogItemString(dialog, item, text);
}

ControlHandle Control(DialogPtr dialog, DialogItemIndex item) {
    // Starts as nullptr because the call's result is not looked at: if no control is filled in,
    // null is the answer, and Value and SetValue both test for it.
    ControlHandle control = nullptr;
    GetDialogItemAsControl(dialog, item, &control);
    return control;
}

// A missing control reads as 0, the same as a radio that is off or a pop-up with no choice.
SmallInt Value(DialogPtr dialog, DialogItemIndex item) {
    ControlHandle c = Control(dialog, item);
    return c ? GetControlValue(c) : SmallInt(0);
}

void SetValue(DialogPtr dialog, DialogItemIndex item, SmallInt value) {
    if (ControlHandle c = Control(dialog, item)) SetControlValue(c, value);
}

// Turns `on` on and the other radios of the group off.
void Radio(DialogPtr dialog, std::initializer_list<DialogItemIndex> group, DialogItemIndex on) {
    for (DialogItemIndex item : group) SetValue(dialog, item, item == on ? 1 : 0);
}

// Cuts by bytes, not characters, so that the text fits the record's fixed-length field: a contact
// of 50 bytes loses its last 10 in Cut<40>.
template <std::size_t N>
PStr<N> Cut(const Str255& text) {
    return PStr<N>(Str255::fromBytes(std::string(text.bytes()).substr(0, N)));
}

// Gives a reference straight into the block of the loaded employee, without a null test: callers
// must have checked GLOBALVARIABLES_MAINBLOCK first, and must not keep the reference once the
// block is disposed of or resized.
NewRecord& Master() { return **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK); }

// Changes one bit and keeps the others. Bits count from 0 at the low end (bit 10 is 1024) and must
// lie in 0 to 31; the shift is done unsigned so that bit 31 works as well.
void SetBit(LongInt& word, int bit, bool on) {
    if (on)
        word |= LongInt(uint32_t(1) << bit);
    else
        word &= ~LongInt(uint32_t(1) << bit);
}

// The company's departments (kind 0) or ethnic groups (kind 1): titles and
// ids in file order; false when the company file cannot be opened.
bool Divisions(SmallInt kind, std::vector<DivisionRecord>& out) {
    std::vector<DivisionRecord> all;
    // Emptied before the file is read, so after a failure the caller holds an empty list and the
    // pop-up shows its "None Defined" lines.
    out.clear();
    if (!ReadCompanyDivisions(all)) return false;
    for (const DivisionRecord& entry : all)
        if (entry.kind == kind) out.push_back(entry);
    return true;
}

// A pop-up of departments or groups: the entries (or the two "none defined"
// lines), a separator and "Not Assigned"; shows the entry of id.
MenuRef DivisionPopup(DialogPtr dialog, DialogItemIndex item, SmallInt menuID, const char* title,
                      const std::vector<DivisionRecord>& entries, SmallInt id) {
    MenuRef menu = NewMenu(menuID, Str255(title));
    SmallInt shown = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // AppendMenu reads characters such as "(", ";" and "/" as menu commands, so a title passed
        // to it could be split or dimmed. A placeholder is appended instead and then gets its text
        // from SetMenuItemText, which takes it literally.
        AppendMenu(menu, Str255("Deruvud"));
        SetMenuItemText(menu, CountMenuItems(menu), Str255(entries[i].title));
        // Menu items count from 1, entries from 0. Should two entries have the same number, the
        // later one is shown.
        if (entries[i].number == id) shown = SmallInt(i + 1);
    }
    if (entries.empty()) {
        // The leading "(" dims the line, so these two lines can be read but not chosen.
        AppendMenu(menu, Str255("(None Defined, Use Edit"));
        AppendMenu(menu, Str255("(Company Info to create."));
    }
    AppendMenu(menu, Str255("(-"));
    AppendMenuItemText(menu, Str255("Not Assigned"));
    // An id that names no entry shows "Not Assigned" too.
    if (shown == 0) shown = CountMenuItems(menu);
    // -1 puts the menu in the menu list without a title in the menu bar, as pop-ups need. The
    // caller has to take it out with DeleteMenu and dispose of it afterwards.
    InsertMenu(menu, -1);
    if (ControlHandle c = Control(dialog, item)) {
        SetControlPopupMenuHandle(c, menu);
        // The maximum is raised before the value is set, since a control's value is held within
        // its range. With three entries the menu has five items: the entries, the separator and
        // "Not Assigned" as item 5.
        SetControlMaximum(c, CountMenuItems(menu));
        SetControlValue(c, shown);
    }
    return menu;
}

// Turns the pop-up's choice back into an id; entries must be the list the menu was built from, in
// the same order. With three entries, choices 1 to 3 give entries[0] to entries[2], and 5 ("Not
// Assigned") gives 255. With none, item 4 is "Not Assigned" and gives 255 too.
SmallInt ChosenDivision(DialogPtr dialog, DialogItemIndex item, const std::vector<DivisionRecord>& entries) {
    const SmallInt choice = Value(dialog, item);
    if (choice >= 1 && std::size_t(choice) <= entries.size()) return entries[std::size_t(choice - 1)].number;
    return kNotAssigned;
}

// An empty text passes, so the ID number may be left blank.
bool DigitsOnly(const Str255& text) {
    for (char c : std::string(text.bytes()))
        if (c < '0' || c > '9') return false;
    return true;
}

// Items of the supplemental data dialog.
enum : DialogItemIndex {
    kSupplOK = 1,
    kSupplCancel = 2,
    kSupplButton3 = 3,
    kSupplName = 12,
    kSupplPhone = 13,
    kSupplContact = 14,
    kSupplContactPhone = 15,
    kSupplID = 16,
    kSupplBirth = 17,
    kSupplDepartment = 18,
    kSupplEthnic = 19,
    kSupplMale = 21,
    kSupplFemale = 22,
    kSupplGeneralTab = 23,
    kSupplCustomTab = 24,
    kSupplFirstLabel = 25,
    kSupplFirstValue = 35,
    kSupplPage = 45,
};

// Items 4 to 23 make up the general page and 24 to 44 the custom one. Item 3 serves both pages:
// its title changes here, and the dialog's loop must be told the same page so that the button does
// what it says.
void ShowPage(DialogPtr dialog, bool custom) {
    for (DialogItemIndex i = 4; i <= 23; ++i) custom ? HideDialogItem(dialog, i) : ShowDialogItem(dialog, i);
    for (DialogItemIndex i = 24; i <= 44; ++i) custom ? ShowDialogItem(dialog, i) : HideDialogItem(dialog, i);
    if (ControlHandle c = Control(dialog, kSupplButton3)) SetControlTitle(c, Str255(custom ? "Setup…" : "Notes…"));
    // The selection moves to a field of the page now shown; otherwise typing could go on into a
    // hidden one.
    SelectDialogItemText(dialog, custom ? kSupplFirstValue : kSupplContact, 0, 32767);
}

// The separator of the bonus-rate dialog, drawn where its hidden item 15 lies:
// item 5 covers that place, one pixel above and below, and carries the drawing.
constexpr DialogItemIndex kBonusSeparatorPlace = 15;
constexpr DialogItemIndex kBonusSeparatorDrawer = 5;
// Draws horizontal lines across the item's box, `downs` pixels below its top,
// with a plain black pen and clipped to the box, whatever the items drawn
// before left in the port.
void DrawLinesInItem(DialogPtr dialog, DialogItemIndex item, std::initializer_list<SmallInt> downs) {
    const Rect box = platform::DialogItemRect(dialog, item);
    PenState pen;
    GetPenState(&pen);
    RgnHandle clip = NewRgn();
    if (clip) GetClip(clip);
    ClipRect(&box);
    PenNormal();
    ForeColor(blackColor);
    for (SmallInt down : downs) {
        MoveTo(box.left, SmallInt(box.top + down));
        // The pen also marks the pixel it ends on, so the line stops at right - 1: a box from 10
        // to 110 is drawn from 10 to 109.
        LineTo(SmallInt(box.right - 1), SmallInt(box.top + down));
    }
    if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
    }
    SetPenState(&pen);
}
// Item 5 starts one pixel above item 15, so 1 pixel down is the top row of the hidden separator's
// place.
void DrawBonusSeparator(DialogPtr dialog, DialogItemIndex item) { DrawLinesInItem(dialog, item, {1}); }

// The two lines under the title (item 3) of the other-rate dialog, 3 and 5
// pixels below its bottom edge, across its width: item 14 covers that band
// (from 3 pixels below item 3) and carries the drawing.
constexpr DialogItemIndex kOtherRateLines = 14;
// Item 14 starts 3 pixels below item 3, so offsets 0 and 2 give the lines at 3 and 5 pixels.
void DrawOtherRateLines(DialogPtr dialog, DialogItemIndex item) { DrawLinesInItem(dialog, item, {0, 2}); }

// Gives a user item of the dialog its drawing routine.
void SetDrawer(DialogPtr dialog, DialogItemIndex item, UserItemProcPtr draw) {
    DialogItemType type = 0;
    Handle handle = nullptr;
    Rect box{};
    // Read first only to keep the item's box, because SetDialogItem replaces the type, the handle
    // and the box together.
    GetDialogItem(dialog, item, &type, &handle, &box);
    SetDialogItem(dialog, item, userItem | itemDisable, UserItemHandle(draw), &box);
}

// The employee's name field of the main window's Employees tab.
constexpr DialogItemIndex kMainNameField = 20;

// Makes the label block on first use, cleared to zero, so callers can read labels before any have
// been set up.
CustomEFieldRec& Labels() {
    if (!GLOBALVARIABLES_EFIELDSETUP) GLOBALVARIABLES_EFIELDSETUP = NewHandleClear(sizeof(CustomEFieldRec));
    return **TypedHandle<CustomEFieldRec>(GLOBALVARIABLES_EFIELDSETUP);
}

}  // namespace

namespace multimaindlogs {

// Besides Return, Enter, Escape and Command-W: Command-A, C, X and V and the
// Clear key select, copy, cut, paste or clear in the text item with the
// caret (and return that item); other Command keys choose nothing.
DialogItemIndex ModalStep(DialogPtr dialog, DialogItemIndex okItem, DialogItemIndex cancelItem) {
    // Handles one event for each call and returns the item hit, or 0 when nothing was chosen.
    // Callers therefore loop, and must let 0 pass without effect.
    EventRecord event{};
    platform::ServeMenusIn(GetDialogWindow(dialog), {kEditMenuID, kMainEditMenuID});
    // Waits at most 15 ticks, about a quarter of a second. The null event that then comes goes on
    // to DialogSelect below, which keeps the caret blinking.
    WaitNextEvent(everyEvent, &event, 15, nullptr);
    switch (event.what) {
        case keyDown:
        case autoKey: {
            const char c = char(event.message & charCodeMask);
            if (c == char(kReturnCharCode) || c == char(kEnterCharCode)) return okItem;
            // The Clear key sends the same character code as Escape, so the code alone would make
            // Clear cancel the dialog.
            const bool escape = c == char(kEscapeCharCode) && !IsClearKey(event);
            // With cancelItem 0 there is no cancelling by key: Escape is dropped further down and
            // Command-W is treated like the other Command keys.
            if (cancelItem && (escape || ((event.modifiers & cmdKey) && (c == 'w' || c == 'W')))) return cancelItem;
            // Command-A, C, X and V (and the Clear key) act on the text item
            // with the caret; other Command keys choose nothing.
            if ((event.modifiers & cmdKey) || IsClearKey(event)) {
                DialogPtr hit = nullptr;
                DialogItemIndex item = 0;
                if (DialogSelect(&event, &hit, &item) && hit == dialog) return item;
                return 0;
            }
            if (escape) return 0;  // types nothing
            break;
        }
        case mouseDown:
            if (UTILITIES_HANDLEMMMDOWN(event, dialog)) return 0;
            break;
        case updateEvt:
            // Another window's update has to be served here too: the event comes back until that
            // window's update region is cleared, and would crowd out the others.
            if (EventWindow(event) != GetDialogWindow(dialog)) {
                DotheUpdate(event);
                return 0;
            }
            break;
        case osEvt:
            if (((event.message & osEvtMessageMask) >> 24) == suspendResumeMessage && (event.message & resumeFlag))
                CARBONSUPPORT_MAKEMETHEFRONTPROCESS();
            return 0;
        default:
            break;
    }
    DialogPtr hit = nullptr;
    DialogItemIndex item = 0;
    // Item numbers mean something only within their own dialog, so a hit in another one, such as
    // the main window, must not be returned as an item of this one.
    if (IsDialogEvent(&event) && DialogSelect(&event, &hit, &item) && hit == dialog) return item;
    return 0;
}

}  // namespace multimaindlogs

using multimaindlogs::ModalStep;

// Returns true only after OK has stored the fields in the loaded employee's block. It doesn't mark
// the employee as changed: HANDLEEMPLOYEEICONCOMMAND does that on true, so that the switch to
// another employee asks to save.
bool MULTIMAINDLOGS_GETSUPPLDATA() {
    if (!GLOBALVARIABLES_MAINBLOCK) return false;
    if (!GLOBALVARIABLES_CURRENTEFIELDS) GLOBALVARIABLES_CURRENTEFIELDS = NewHandleClear(sizeof(CustomEFieldRec));
    DialogPtr dialog = GetNewDialog(kSupplementalDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, kSupplOK);
    CustomEFieldRec& values = **TypedHandle<CustomEFieldRec>(GLOBALVARIABLES_CURRENTEFIELDS);
    for (int i = 0; i < 10; ++i) {
        SetItemText(dialog, DialogItemIndex(kSupplFirstLabel + i), Str255(Labels().values[i]));
        SetItemText(dialog, DialogItemIndex(kSupplFirstValue + i), Str255(values.values[i]));
    }
    // rec and values point into their blocks for as long as the dialog runs, so nothing called
    // from the loop may dispose of or resize those blocks.
    NewRecord& rec = Master();
    // The name, phone, department and group as they stand on the Employees
    // tab (what is typed there and not yet saved); the record's without it.
    if (EZDialog()) SetItemText(dialog, kSupplName, ItemText(EZDialog(), kMainNameField));
    // The screen's values go into a copy, so Cancel leaves the record without the unsaved text of
    // the tab.
    NewRecord shown = rec;
    diskutils::SupplementalFieldsFromScreen(shown);
    SetItemText(dialog, kSupplPhone, Str255(shown.phone));
    SetItemText(dialog, kSupplContact, Str255(rec.contact));
    SetItemText(dialog, kSupplContactPhone, Str255(rec.contactPhone));
    Radio(dialog, {kSupplMale, kSupplFemale}, CARBONSUPPORT_BTST(rec.flags, efFemale) ? kSupplFemale : kSupplMale);
    SetItemText(dialog, kSupplID, Str255(rec.idNumber));
    // 0 stands for no birth date; the field is then left empty instead of showing a date made from
    // 0.
    if (rec.birthDate != 0) {
        Str255 date;
        UTILITIES_DATESTRINGWRAPPER(rec.birthDate, 0, date, nullptr);
        SetItemText(dialog, kSupplBirth, date);
    }
    std::vector<DivisionRecord> departments, ethnics;
    Divisions(0, departments);
    Divisions(1, ethnics);
    MenuRef departmentMenu = DivisionPopup(dialog, kSupplDepartment, kDepartmentsMenu, "Departments", departments,
                                           shown.department);
    MenuRef ethnicMenu = DivisionPopup(dialog, kSupplEthnic, kEthnicsMenu, "Ethnics", ethnics, shown.group);
    // The page is set up before ShowWindow, so the window doesn't appear with the items of both
    // pages.
    SetValue(dialog, kSupplPage, 1);
    ShowPage(dialog, false);
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));

    bool custom = false;
    bool accepted = false;
    for (;;) {
        const DialogItemIndex item = ModalStep(dialog, kSupplOK, kSupplCancel);
        if (item == kSupplCancel) break;
        if (item == kSupplMale || item == kSupplFemale) {
            Radio(dialog, {kSupplMale, kSupplFemale}, item);
        } else if (item == kSupplPage || item == kSupplGeneralTab || item == kSupplCustomTab) {
            // Item 23 belongs to the general page and item 24 to the custom one, so a click on
            // either leads to the other page: 23 turns custom on, 24 turns it off. The page
            // control is read by its value, where 1 is the general page.
            custom = item == kSupplPage ? Value(dialog, kSupplPage) != 1 : item == kSupplGeneralTab;
            ShowPage(dialog, custom);
        } else if (item == kSupplButton3) {
            if (custom) {
                MULTIMAINDLOGS_SETUPCUSTOMFIELDS();
                // The labels are read again because the setup dialog may just have changed them;
                // after a Cancel there the same texts are set once more.
                for (int i = 0; i < 10; ++i)
                    SetItemText(dialog, DialogItemIndex(kSupplFirstLabel + i), Str255(Labels().values[i]));
                DrawDialog(dialog);
            } else if (EqualString(GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().title : Str255(kUntitledName),
                                   Str255(kUntitledName), false, false)) {
                // Also reached when there is no tab data: the name then falls back to
                // kUntitledName, which matches itself. The notes branch can thus use TheTabData()
                // freely.
                utilities::StopMessage(Str255("You must save the current employee before making notes."));
            } else {
                // The dialog is hidden, not closed, while the notes are edited, so what was typed
                // in it is still there afterwards.
                HideWindow(GetDialogWindow(dialog));
                teditor::EditEmployeeNotes(TheTabData().title, GLOBALVARIABLES_ALTVREFS[1]);
                ShowWindow(GetDialogWindow(dialog));
                SelectWindow(GetDialogWindow(dialog));
            }
        } else if (item == kSupplOK) {
            const Str255 id = ItemText(dialog, kSupplID);
            // The ID and the date are both checked before the first store into rec; a refusal
            // returns to the loop with the record unchanged.
            if (!DigitsOnly(id)) {
                Str255 m("\"");
                m += id;
                m += "\" isn't a valid ID number because an ID number can only include numbers.";
                utilities::StopMessage(m);
                continue;
            }
            const Str255 birth = ItemText(dialog, kSupplBirth);
            if (!birth.empty()) {
                DateTimeRec date{};
                if (!UTILITIES_MYSTRINGTODATE(birth, date)) {
                    utilities::StopMessage(
                        Str255("The birthday date is not in the correct MM/DD/YY format.  Please fix it before going on."));
                    continue;
                }
                unsigned long seconds = 0;
                DateToSeconds(&date, &seconds);
                rec.birthDate = LongWord(seconds);
            }
            for (int i = 0; i < 10; ++i) values.values[i] = Cut<21>(ItemText(dialog, DialogItemIndex(kSupplFirstValue + i)));
            rec.phone = Cut<14>(ItemText(dialog, kSupplPhone));
            rec.contact = Cut<40>(ItemText(dialog, kSupplContact));
            rec.contactPhone = Cut<14>(ItemText(dialog, kSupplContactPhone));
            rec.idNumber = Cut<32>(id);
            SetBit(rec.flags, efFemale, Value(dialog, kSupplFemale) != 0);
            rec.department = ChosenDivision(dialog, kSupplDepartment, departments);
            rec.group = ChosenDivision(dialog, kSupplEthnic, ethnics);
            // The tab shows what the dialog stored, so that the save takes it.
            diskutils::ShowSupplementalFields(rec);
            accepted = true;
            break;
        }
    }
    // The order matters: the menus leave the menu list first, then the dialog goes with the pop-up
    // controls that still refer to them, and the menus themselves are disposed of last.
    DeleteMenu(kEthnicsMenu);
    DeleteMenu(kDepartmentsMenu);
    DisposeDialog(dialog);
    DisposeMenu(ethnicMenu);
    DisposeMenu(departmentMenu);
    return accepted;
}

// Edits the ten custom-field labels in items 4 to 13. OK changes the block in memory first, which
// the supplemental dialog shows on return, and then the copy in the company file if the defaults
// name one and it opens.
void MULTIMAINDLOGS_SETUPCUSTOMFIELDS() {
    DialogPtr dialog = GetNewDialog(kCustomFieldsDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    for (int i = 0; i < 10; ++i) SetItemText(dialog, DialogItemIndex(4 + i), Str255(Labels().values[i]));
    SelectDialogItemText(dialog, 4, 0, 32767);
    DialogItemIndex item = 0;
    do {
        ModalDialog(nullptr, &item);
    } while (item != 1 && item != 2);
    if (item == 1) {
        CustomEFieldRec& labels = Labels();
        for (int i = 0; i < 10; ++i) labels.values[i] = Cut<21>(ItemText(dialog, DialogItemIndex(4 + i)));
        if (GLOBALVARIABLES_THEDEFAULTS) {
            const Str255 company(TheDefaults().fileNames[kFileCompany]);
            const SmallInt ref = company.empty() ? SmallInt(-1) : HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], company, fsRdWrPerm);
            if (ref > 0) {
                // Get1Resource looks only in the file just opened; a plain search could find a
                // resource of the same type and id in another open file.
                Handle h = Get1Resource(kCustomFieldsResType, kEmployeeResID);
                if (!h) {
                    h = NewHandleClear(sizeof(CustomEFieldRec));
                    // From here the resource belongs to the file, and CloseResFile releases it; it
                    // must not be disposed of separately.
                    AddResource(h, kCustomFieldsResType, kEmployeeResID, Str255());
                }
                // A resource shorter than the record is left alone, since the copy would run past
                // its end.
                if (h && GetHandleSize(h) >= Size(sizeof labels)) {
                    std::memcpy(*h, &labels, sizeof labels);
                    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("CustomEFieldHndl"));
                    WriteResource(h);
                }
                CloseResFile(ref);
            }
        }
    }
    DisposeDialog(dialog);
}

// Whether an employee (or the new-employee settings) is loaded: a blank
// employee that no file holds yet ("Untitled") is none.
static bool EmployeeLoaded() {
    if (!GLOBALVARIABLES_MAINBLOCK || !GLOBALVARIABLES_ISOPEN) return false;
    const Str255 name = GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().title : Str255(GLOBALVARIABLES_G_CURRENTFILENAME);
    // Case is ignored, so "untitled" counts as no employee too.
    return !EqualString(name, Str255(kUntitledName), false, false);
}

void MULTIMAINDLOGS_SETBONUSTAXRATE() {
    if (!EmployeeLoaded()) {
        utilities::StopMessage(Str255("Please select an employee from the list to set the bonus tax rates."));
        return;
    }
    ParamText(GLOBALVARIABLES_EZDATAHANDLE ? TheTabData().title : Str255(GLOBALVARIABLES_G_CURRENTFILENAME), Str255(),
              Str255(), Str255());
    DialogPtr dialog = GetNewDialog(kBonusRatesDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return;
    SetDialogDefaultItem(dialog, 1);
    HideDialogItem(dialog, kBonusSeparatorPlace);
    SetDrawer(dialog, kBonusSeparatorDrawer, DrawBonusSeparator);
    NewRecord& rec = Master();
    Radio(dialog, {6, 7}, CARBONSUPPORT_BTST(rec.flags, efFedBonusRate) ? 7 : 6);
    Radio(dialog, {10, 11}, CARBONSUPPORT_BTST(rec.flags, efStateBonusRate) ? 11 : 10);
    Str255 text;
    UTILITIES_REALTOSTRING(rec.fedBonusRate, text, 2);
    SetItemText(dialog, 8, text);
    UTILITIES_REALTOSTRING(rec.stateBonusRate, text, 2);
    SetItemText(dialog, 12, text);
    SelectDialogItemText(dialog, 8, 0, 32767);
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    for (;;) {
        const DialogItemIndex item = ModalStep(dialog, 1, 2);
        if (item == 6 || item == 7) Radio(dialog, {6, 7}, item);
        if (item == 10 || item == 11) Radio(dialog, {10, 11}, item);
        if (item == 2) break;
        if (item == 1) {
            // Both rates must be readable, even one whose radio (7 or 11) is off, because both are
            // stored. The first that fails is reported and the second is not looked at until the
            // next OK.
            if (!Readable(dialog, 8, 0, "federal bonus rate") || !Readable(dialog, 12, 0, "state bonus rate")) continue;
            SetBit(rec.flags, efFedBonusRate, Value(dialog, 7) != 0);
            SetBit(rec.flags, efStateBonusRate, Value(dialog, 11) != 0);
            rec.fedBonusRate = UTILITIES_TOREAL(ItemText(dialog, 8));
            rec.stateBonusRate = UTILITIES_TOREAL(ItemText(dialog, 12));
            // The changed flag is what makes a later switch of employee ask to save, and icon 1005
            // is the tab's save icon. Both are left alone when an earlier change has already set
            // them.
            if (GLOBALVARIABLES_EZDATAHANDLE && !TheTabData().changed) {
                TheTabData().changed = true;
                MYICONUTILS_ENABLEICON(1005);
            }
            break;
        }
    }
    DisposeDialog(dialog);
}

// Edits either the overtime or the double overtime half of DISKUTILS_CURRENTOT in one dialog; the
// references below pick the half, so the rest of the code is shared. Returns true only after OK
// has stored a choice.
bool MULTIMAINDLOGS_RETURNOTHEROT(bool overtime) {
    if (!DISKUTILS_CURRENTOT) DISKUTILS_CURRENTOT = NewHandleClear(sizeof(OTInfoRec));
    if (!DISKUTILS_CURRENTOT) return false;
    ParamText(Str255(overtime ? "Overtime" : "Double overtime"), Str255(), Str255(), Str255());
    DialogPtr dialog = GetNewDialog(kOtherRateDialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return false;
    SetDialogDefaultItem(dialog, 1);
    OTInfoRec& ot = **TypedHandle<OTInfoRec>(DISKUTILS_CURRENTOT);
    LongInt& word = overtime ? ot.overtimeWord : ot.doubleOvertimeWord;
    LongInt& multiplier = overtime ? ot.overtimeMultiplier : ot.doubleMultiplier;
    LongInt& extra = overtime ? ot.overtimeExtra : ot.doubleExtra;
    bool any = false;
    // Bits 10 to 13 of the word match radios 4 to 7 (bit - 6): bit 11, for example, turns on item
    // 5.
    for (int b = 10; b <= 13; ++b) {
        const bool on = CARBONSUPPORT_BTST(word, SmallInt(b));
        SetValue(dialog, DialogItemIndex(b - 6), on ? 1 : 0);
        any = any || on;
    }
    Str255 text;
    // One stored multiplier serves two choices, so it fills the fields of both, items 8 and 9; the
    // extra amount likewise fills items 10 and 11. A 0 leaves the fields as the dialog has them.
    if (multiplier != 0) {
        UTILITIES_DOLLARTOSTRING(multiplier, text, 4);
        SetItemText(dialog, 8, text);
        SetItemText(dialog, 9, text);
    }
    if (extra != 0) {
        UTILITIES_DOLLARTOSTRING(extra, text, 2);
        SetItemText(dialog, 10, text);
        SetItemText(dialog, 11, text);
    }
    // With no choice stored yet, the first radio is offered with 1.5 or 2.0. This is only on
    // screen: Cancel leaves the word without a choice.
    if (!any) {
        SetValue(dialog, 4, 1);
        const Str255 standard(overtime ? "1.5" : "2.0");
        SetItemText(dialog, 8, standard);
        SetItemText(dialog, 9, standard);
    }
    SelectDialogItemText(dialog, 8, 0, 32767);
    SetDrawer(dialog, kOtherRateLines, DrawOtherRateLines);
    ShowWindow(GetDialogWindow(dialog));
    SelectWindow(GetDialogWindow(dialog));
    bool accepted = false;
    for (;;) {
        const DialogItemIndex item = ModalStep(dialog, 1, 2);
        if (item >= 4 && item <= 7) Radio(dialog, {4, 5, 6, 7}, item);
        if (item == 2) break;
        if (item != 1) continue;
        // The fields of the choice made are read before anything is taken.
        if ((Value(dialog, 4) && !Readable(dialog, 8, 4, "multiplier")) ||
            (Value(dialog, 5) && (!Readable(dialog, 9, 4, "multiplier") || !Readable(dialog, 10, 2, "amount"))) ||
            (Value(dialog, 7) && !Readable(dialog, 11, 2, "amount")))
            continue;
        // Clears the four choice bits in turn and sets the chosen one; the word's other bits stay.
        // Choosing item 5 sets bit 11 and takes the multiplier from item 9 and the amount from
        // item 10. A value the choice doesn't use keeps its former content: item 6 changes
        // neither.
        for (int b = 10; b <= 13; ++b) {
            SetBit(word, b, false);
            if (Value(dialog, DialogItemIndex(b - 6)) == 0) continue;
            SetBit(word, b, true);
            if (b == 10) multiplier = UTILITIES_STRINGTODOLLAR(ItemText(dialog, 8), 4);
            if (b == 11) {
                multiplier = UTILITIES_STRINGTODOLLAR(ItemText(dialog, 9), 4);
                extra = UTILITIES_STRINGTODOLLAR(ItemText(dialog, 10), 2);
            }
            if (b == 13) extra = UTILITIES_STRINGTODOLLAR(ItemText(dialog, 11), 2);
        }
        accepted = true;
        break;
    }
    DisposeDialog(dialog);
    return accepted;
}

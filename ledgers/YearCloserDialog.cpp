// The "Close out year" command: its warning, dialog 621 and confirmation.
#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/YearCloser.h"
#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "storage/FileSortUtils.h"
#include "ui/Utilities.h"

namespace {

// Collects the choices for a close-out and hands them over as one yearcloser::Plan. A first
// warning can end the command before anything is built. Then four pop-up menus are filled, the
// dialog is set up from the current defaults, and a loop keeps the radio groups and the dimming in
// step with each hit. The close-out button reads the controls into a new plan, and a second alert
// either returns to the dialog or ends the loop. The controls are the store of the choices while
// the dialog is open, and Run is called only after the dialog is hidden.
constexpr SmallInt kWarningAlert = 11400;
constexpr SmallInt kConfirmAlert = 545;
constexpr SmallInt kQuestionAlert = 1059;
constexpr SmallInt kCloseOutDialog = 621;
constexpr SmallInt kListMenu = 420;  // the register menus are 420 + kind

enum : DialogItemIndex {
    kCancel = 1,
    kCloseOut = 2,
    kAllRecords = 7,
    kDatedBefore = 8,
    kDate = 9,
    kEmployeeList = 10,
    kCurrentEmployee = 11,
    kListPopup = 12,
    kRemoveFromList = 13,
    kRemoveAndDelete = 14,
    kIgnoreMarked = 15,
    kTimeRecords = 19,
    kPayHistory = 23,
    kCheckRegister = 24,
    kLiabilityRegisters = 25,
    kFlexRegisters = 26,
    // Items 27 to 29 must stay consecutive and in the order of menus 421 to 423, because the
    // set-up loop reaches them as kCheckRegisterPopup + k with k from 0 to 2.
    kCheckRegisterPopup = 27,
    kLiabilityPopup = 28,
    kFlexPopup = 29,
};
constexpr SmallInt kFirstListEntry = 8;  // the first employee list of the shared lists menu
constexpr SmallInt kListsMenuSlot = 14;
constexpr SmallInt kFirstRegisterOfAll = 3;  // menus 422, 423: item 1 all, 2 a separator
constexpr const char* kMasterList = "Master List";

// Stays null when the dialog has no control at that item, which is why the helpers below test the
// result before using it.
ControlHandle Control(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    GetDialogItemAsControl(d, item, &c);
    return c;
}
// A missing control reads as off, so an item absent from the dialog can never add anything to the
// plan.
bool On(DialogPtr d, DialogItemIndex item) { return Control(d, item) && GetControlValue(Control(d, item)) != 0; }
void Set(DialogPtr d, DialogItemIndex item, bool on) {
    if (ControlHandle c = Control(d, item)) SetControlValue(c, on ? 1 : 0);
}
// Highlight 255 is the Control Manager's inactive state and 0 the normal one. Dimmed tests for the
// same 255, so the two must change together.
void Dim(DialogPtr d, DialogItemIndex item, bool dim) {
    if (ControlHandle c = Control(d, item)) HiliteControl(c, dim ? 255 : 0);
}
bool Dimmed(DialogPtr d, DialogItemIndex item) { return Control(d, item) && GetControlHilite(Control(d, item)) == 255; }
// Writes every button of the group, so the one passed as on ends up as the only one set, whatever
// was set before.
void Radio(DialogPtr d, std::initializer_list<DialogItemIndex> group, DialogItemIndex on) {
    for (DialogItemIndex item : group) Set(d, item, item == on);
}

// Gives an empty string for a null menu or an item outside 1..count, so a pop-up value of 0 yields
// no name instead of a bad menu call.
Str255 MenuItem(MenuRef menu, SmallInt item) {
    Str255 text;
    if (menu && item >= 1 && item <= CountMenuItems(menu)) GetMenuItemText(menu, item, text);
    return text;
}

// A fresh popup menu `id` (its resource's items first).
MenuRef FreshMenu(SmallInt id) {
    // A menu of this ID left in the menu list would be found by later ID lookups in place of the
    // new one, so it is taken out first.
    if (GetMenuHandle(id)) DeleteMenu(id);
    MenuRef menu = GetMenu(id);
    if (!menu) menu = NewMenu(id, Str255());
    // hierMenu puts the menu into the menu list without showing it in the menu bar. disposeMenus
    // later finds it there by its ID.
    InsertMenu(menu, hierMenu);
    return menu;
}

void AppendName(MenuRef menu, const Str255& name) {
    // Set as the item's text, so that characters with a meaning in menu texts show as they are.
    AppendMenu(menu, Str255("Deruvud"));
    SetMenuItemText(menu, CountMenuItems(menu), name);
}

// The registers folder's files of creator 'DivA', sorted by upper-cased
// name, into menus 421 (check registers), 422 (liability) and 423 (flexible plan).
void FillRegisterMenus(MenuRef menus[3]) {
    // One register file: the upper-cased name it sorts by, the name shown, and its kind, where 1,
    // 2 and 3 stand for menus 421, 422 and 423.
    struct Named {
        std::string key;
        Str255 name;
        int kind;
    };
    std::vector<Named> files;
    const LongInt folder = newutils::RegistersFolder();
    CatInfo info{};
    // Catalog indexes start at 1, and the first index that gives an error ends the walk. A folder
    // ID of 0 skips the walk, which leaves the menus with their resource items only.
    for (SmallInt index = 1; folder != 0 && GetCatInfo(kVolumeRefNum, folder, index, Str255(), &info) == noErr; ++index) {
        if (info.isFolder || info.finderInfo.fdCreator != FourCC("DivA")) continue;
        int kind = 0;
        // The types 'PReg' and 'Preg' differ only in the case of one letter, so this comparison
        // must stay case-sensitive or liability registers would land among the check registers.
        if (info.finderInfo.fdType == FourCC("PReg")) kind = 1;
        else if (info.finderInfo.fdType == FourCC("Preg")) kind = 2;
        else if (info.finderInfo.fdType == FourCC("Flex")) kind = 3;
        if (kind == 0) continue;
        Str255 upper(info.name);
        UpperString(upper, true);
        files.push_back({std::string(upper.bytes()), Str255(info.name), kind});
    }
    // All kinds are sorted together and then dealt out in that order, which leaves each menu
    // sorted. Names that differ only in case have equal keys and keep their folder order.
    std::stable_sort(files.begin(), files.end(), [](const Named& a, const Named& b) { return a.key < b.key; });
    for (const Named& f : files) AppendName(menus[f.kind - 1], f.name);
}

void AttachPopup(DialogPtr d, DialogItemIndex item, MenuRef menu) {
    // A popup whose menu is empty is left alone.
    if (menu && CountMenuItems(menu) > 0) utilities::AttachPopupMenu(Control(d, item), menu, 1);
}

// The chosen registers of a popup: item 1 of the liability and flexible-plan
// menus is every register listed from item 3 on.
std::vector<Str255> ChosenRegisters(DialogPtr d, DialogItemIndex item, MenuRef menu, bool firstIsAll) {
    std::vector<Str255> names;
    const SmallInt value = Control(d, item) ? GetControlValue(Control(d, item)) : 0;
    if (!menu || value < 1) return names;
    // Item 1 stands for the whole list: in a menu of five items, items 3, 4 and 5 are returned.
    // Item 2, the separator, passes neither branch and returns nothing.
    if (firstIsAll && value == 1) {
        for (SmallInt k = kFirstRegisterOfAll; k <= CountMenuItems(menu); ++k) names.push_back(MenuItem(menu, k));
    } else if (!firstIsAll || value >= kFirstRegisterOfAll) {
        names.push_back(MenuItem(menu, value));
    }
    return names;
}

// Decides whether the close-out button is live, so an item that should enable it on its own has to
// be in this list.
bool AnyFileChosen(DialogPtr d) {
    for (DialogItemIndex item : {kTimeRecords, kPayHistory, kCheckRegister, kLiabilityRegisters, kFlexRegisters})
        if (On(d, item)) return true;
    return false;
}

// Brings the dialog into its "employee list" state, both at the start and whenever the list button
// or the list pop-up is hit. It undoes the dimming that choosing the current employee causes.
void ListChosen(DialogPtr d, MenuRef lists) {
    Radio(d, {kEmployeeList, kCurrentEmployee}, kEmployeeList);
    for (DialogItemIndex item : {kRemoveFromList, kRemoveAndDelete, kIgnoreMarked}) Dim(d, item, false);
    const bool master = MenuItem(lists, GetControlValue(Control(d, kListPopup))) == kMasterList;
    // Simple removal is not offered for the "Master List", so its button is dimmed below and the
    // choice falls back to ignoring marked employees. A simple removal chosen for an earlier list
    // is also reset when another list is picked, so it has to be chosen again.
    if (master || On(d, kRemoveFromList)) Radio(d, {kRemoveFromList, kRemoveAndDelete, kIgnoreMarked}, kIgnoreMarked);
    Dim(d, kRemoveFromList, master);
}

std::string Quoted(const Str255& s) { return "\"" + s.utf8() + "\""; }

}  // namespace

bool YEARCLOSER_DELETETOYEAR() {
    // 1.
    if (CautionAlert(kWarningAlert, nullptr) == 1) return false;
    // 2.
    MenuRef registers[3] = {FreshMenu(kListMenu + 1), FreshMenu(kListMenu + 2), FreshMenu(kListMenu + 3)};
    FillRegisterMenus(registers);
    MenuRef lists = FreshMenu(kListMenu);
    // The shared menu's entries from item 8 on are copied into menu 420, so the dialog can attach
    // and dispose of its own menu without touching the program's.
    if (MenuRef source = GLOBALVARIABLES_NEWP7MENUS[kListsMenuSlot]; source && lists)
        for (SmallInt k = kFirstListEntry; k <= CountMenuItems(source); ++k) AppendName(lists, MenuItem(source, k));
    DialogPtr d = GetNewDialog(kCloseOutDialog, nullptr, kFirstWindowOfClass);
    // Looks the menus up by ID rather than by the local variables, so the same clean-up serves the
    // early return and the normal end. Each menu leaves the menu list before its memory is
    // released.
    auto disposeMenus = [&] {
        for (SmallInt id = kListMenu; id <= kListMenu + 3; ++id)
            if (MenuRef m = GetMenuHandle(id)) {
                DeleteMenu(id);
                DisposeMenu(m);
            }
    };
    if (!d) {
        disposeMenus();
        return false;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(d));
    SetDialogDefaultItem(d, kCloseOut);
    SetDialogCancelItem(d, kCancel);

    // 3.
    const DefaultBlock* defaults = GLOBALVARIABLES_THEDEFAULTS ? &TheDefaults() : nullptr;
    const Str255 currentList = defaults ? Str255(defaults->fileNames[kFileEmployeeList]) : Str255();
    // Without loaded defaults the employee is "NONE", which dims the current-employee button below
    // and leaves the employee list as the only choice.
    const Str255 currentEmployee = defaults ? Str255(defaults->fileNames[kFileEmployee]) : Str255("NONE");
    // The first list is chosen unless the current list's name is found. "NO FILE" marks that no
    // list is open and is never looked up.
    SmallInt listChoice = 1;
    for (SmallInt k = 1; lists && k <= CountMenuItems(lists); ++k)
        if (currentList != Str255("NO FILE") && MenuItem(lists, k) == currentList) listChoice = k;
    utilities::AttachPopupMenu(Control(d, kListPopup), lists, listChoice);
    Radio(d, {kEmployeeList, kCurrentEmployee}, kEmployeeList);
    if (ControlHandle c = Control(d, kCurrentEmployee)) SetControlTitle(c, currentEmployee);
    Dim(d, kCurrentEmployee, currentEmployee == Str255("NONE") || currentEmployee.empty());
    Radio(d, {kAllRecords, kDatedBefore}, kDatedBefore);
    Radio(d, {kRemoveFromList, kRemoveAndDelete, kIgnoreMarked}, kIgnoreMarked);
    // The cut-off offered is the end of the previous year, whatever the month:
    // records dated before 1 January of this year.
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    {
        // Two digits with a leading zero: 2026 gives "1/1/26" and 2005 gives "1/1/05".
        const int yy = today.year % 100;
        utilities::SetDialogItemString(d, kDate, Str255(std::string("1/1/") + (yy < 10 ? "0" : "") + std::to_string(yy)));
    }
    // Run only after the pop-up has its value, because it reads the chosen name to see whether it
    // is the "Master List".
    ListChosen(d, lists);
    for (int k = 0; k < 3; ++k) AttachPopup(d, DialogItemIndex(kCheckRegisterPopup + k), registers[k]);
    Dim(d, kCloseOut, true);
    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));

    // 4. and 5.
    bool go = false;
    yearcloser::Plan plan;
    for (;;) {
        DialogItemIndex item = 0;
        ModalDialog(nullptr, &item);
        if (item == kCancel) break;
        switch (item) {
        case kAllRecords:
        case kDatedBefore: Radio(d, {kAllRecords, kDatedBefore}, item); break;
        case kEmployeeList: ListChosen(d, lists); break;
        case kCurrentEmployee:
            Radio(d, {kEmployeeList, kCurrentEmployee}, kCurrentEmployee);
            // Marked employees are handled only for a list, so the three buttons are cleared as
            // well as dimmed. ListChosen makes them available again.
            for (DialogItemIndex r : {kRemoveFromList, kRemoveAndDelete, kIgnoreMarked}) {
                Set(d, r, false);
                Dim(d, r, true);
            }
            break;
        case kListPopup: ListChosen(d, lists); break;
        case kRemoveFromList:
        case kRemoveAndDelete:
        case kIgnoreMarked: Radio(d, {kRemoveFromList, kRemoveAndDelete, kIgnoreMarked}, item); break;
        case kTimeRecords:
        case kPayHistory:
        case kCheckRegister:
        case kLiabilityRegisters:
        case kFlexRegisters: Set(d, item, !On(d, item)); break;
        default: break;
        }
        // Recomputed after every hit and before the test below, so that test sees the button's
        // present state and not that of the previous hit.
        Dim(d, kCloseOut, !AnyFileChosen(d));
        if (item != kCloseOut || Dimmed(d, kCloseOut)) continue;

        // The cut-off: 01:01:01 of the date typed, or 0 for all records.
        const Str255 dateText = utilities::DialogItemString(d, kDate);
        LongWord cutOff = 0;
        // A date that comes out as 0 is refused like an unreadable one, because a cut-off of 0
        // means all records and would remove far more than was asked for. The dialog stays open
        // with its settings.
        if (On(d, kDatedBefore) && (!UTILITIES_STRINGTOSECONDS(dateText, cutOff) || cutOff == 0)) {
            utilities::StopMessage(Str255("Incorrect date!  Please use the MM/DD/YY format."));
            continue;
        }
        if (!On(d, kDatedBefore)) cutOff = 0;
        const bool forList = On(d, kEmployeeList);
        const Str255 listName = MenuItem(lists, GetControlValue(Control(d, kListPopup)));
        // Starts from an empty plan at each press, so registers gathered before a declined
        // confirmation do not pile up in the next attempt.
        plan = yearcloser::Plan{};
        plan.tellDone = true;
        plan.cutOff = cutOff;
        plan.payHistory = On(d, kPayHistory);
        plan.timeRecords = On(d, kTimeRecords);
        // Registers, the log line and the treatment of marked employees belong to a plan for a
        // list. For a single employee these fields keep their defaults, so no register is trimmed.
        if (forList) {
            plan.logCommand = true;
            if (On(d, kCheckRegister)) plan.checkRegisters = ChosenRegisters(d, kCheckRegisterPopup, registers[0], false);
            if (On(d, kLiabilityRegisters)) plan.liabilityRegisters = ChosenRegisters(d, kLiabilityPopup, registers[1], true);
            plan.listName = listName;
            plan.removeMarked = On(d, kRemoveFromList) ? 1 : On(d, kRemoveAndDelete) ? 2 : 0;
        }
        // The registers trimmed, named in the question.
        std::string registersText;
        for (const Str255& r : plan.checkRegisters) registersText += (registersText.empty() ? "" : ", ") + Quoted(r);
        if (!plan.liabilityRegisters.empty()) {
            const bool every = GetControlValue(Control(d, kLiabilityPopup)) == 1;
            registersText += (registersText.empty() ? "" : ", ") +
                             (every ? std::string("every liability register") : Quoted(plan.liabilityRegisters.front()));
        }
        // With check register "Main" and all liability registers chosen, this reads: Registers:
        // records dated before 1/1/26 of "Main", every liability register.
        if (!registersText.empty()) registersText = "Registers: " + yearcloser::CutOffText(cutOff) + " of " + registersText + ".";
        if (plan.payHistory) {
            // A cut-off inside this year removes checks whose pay the
            // year-to-date totals of the next checks are built from.
            DateTimeRec c{};
            SecondsToDate(cutOff, &c);
            // With today in 2026, 1/1/26 gives no warning because only earlier years lie before
            // it, while 1/2/26 and any date in 2027 do. A cut-off of 0 is excluded first, since it
            // is no real date.
            const bool inThisYear =
                cutOff != 0 && (c.year > today.year || (c.year == today.year && !(c.month == 1 && c.day == 1)));
            if (inThisYear)
                registersText = std::string("This date lies in the current year: the year-to-date totals of "
                                            "later checks will leave out the checks removed.") +
                                (registersText.empty() ? "" : "  " + registersText);
            std::string who = cutOff == 0 ? "All records " : "Records dated before " + dateText.utf8() + " ";
            if (plan.timeRecords) who += "and time records ";
            who += forList ? "for the employee list " + Quoted(listName) + "." : "for the employee file " + Quoted(currentEmployee) + ".";
            const char* marked = !forList ? "Ignored."
                                 : plan.removeMarked == 1 ? "Simply removed from the \"Master List\"."
                                 : plan.removeMarked == 2 ? "Removed from the \"Master List\" and deleted from the hard disk."
                                                          : "Ignored.";
            // ParamText has to come before the alert, which fills its placeholders from these
            // strings as it is drawn.
            ParamText(Str255(who), Str255(marked), Str255(registersText), Str255());
            // Button 2 goes back to the dialog here, but in the question alert below it is button
            // 1. The two tests cannot be merged or swapped.
            if (CautionAlert(kConfirmAlert, nullptr) == 2) continue;
        } else {
            std::string question = "Are you sure that you want to delete the selected items?  " +
                                   std::string(cutOff == 0 ? "All records" : "Records dated before " + dateText.utf8()) +
                                   (plan.timeRecords ? " of the time records" : "") + " will be removed.";
            if (!registersText.empty()) question += "  " + registersText;
            ParamText(Str255(question), Str255(), Str255(), Str255());
            if (CautionAlert(kQuestionAlert, nullptr) == 1) continue;
        }
        // The list is read only after the confirmation, so a declined alert costs no reading of
        // the list file.
        if (forList) {
            for (const EZEntryRec& e : yearcloser::EmployeesOf(listName)) plan.employees.push_back(Str255(e.name));
        } else {
            plan.employees = {currentEmployee};
        }
        go = true;
        break;
    }
    // 6. and 7.
    HideWindow(GetDialogWindow(d));
    if (go) yearcloser::Run(plan);
    // The dialog goes first because its pop-up controls still refer to the menus. The saved port
    // is restored last, so drawing does not continue in a window that no longer exists.
    DisposeDialog(d);
    disposeMenus();
    SetPort(saved);
    return go;
}

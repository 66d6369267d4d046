/*
 * Runs the human-resources tab: switches between its six sub-tabs, passes clicks and button
 * commands to the section they belong to, and saves or reloads that section's set-up. The popup's
 * value names the sub-tab wanted, while HUMANRESOURCES_G_PREVIOUSHRMODE remembers the one to tidy
 * up when the next is shown. An edit sets the tab data's changed flag and turns on the section's
 * Save button; the switches and the quit look at that flag before edits are dropped. A switch
 * therefore saves first, then clears away the old section's icons and lists, then shows the new
 * items, and loads their data last. The helpers in hrtab serve the sections' own code for popups,
 * balances, the changed state and the choice of employee.
 */
#include "hr/HumanResources.h"
#include "hr/AppraisalUtils.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/ToolbarSupport.h"
#include "benefits/BenefitFiles.h"
#include "benefits/FlexPlan.h"
#include "company/MultiMainDLogs.h"
#include "items/V11VEAssistant.h"
#include "platform/Appearance.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "storage/CarbonSupport.h"
#include "platform/Lists.h"
#include "platform/Windows.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"
#include "ui/Updateer.h"
#include "ui/TypingKeys.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

// Entries 0 to 3 go with sub-tabs 1 to 4, and entry 4 is the second one of the evaluations. An
// entry may be null, so each use tests it.
ControlHandle HUMANRESOURCES_G_HRTABSEPARATORS[kHRTabSeparators] = {};
// The sub-tab shown last, or -1 before there is one; a switch tidies up by this number and not by
// the popup, which already holds the new choice.
SmallInt HUMANRESOURCES_G_PREVIOUSHRMODE = -1;
V14HRTabDataRec HUMANRESOURCES_G_HRTABDATA;

namespace {

// Puts the three globals back to their starting values. The control handles are only forgotten
// here, not disposed.
void Reset() {
    for (ControlHandle& c : HUMANRESOURCES_G_HRTABSEPARATORS) c = nullptr;
    HUMANRESOURCES_G_PREVIOUSHRMODE = -1;
    HUMANRESOURCES_G_HRTABDATA = V14HRTabDataRec{};
}
const GlobalReset kResetHumanResources(&Reset);

// The popup's control value is the sub-tab number itself, 1 to 6, in the order of the constants
// below.
constexpr SmallInt kSubTabPopup = 9;
// Items below 12, the popup among them, stay as they are whichever sub-tab is shown.
constexpr SmallInt kFirstSubTabItem = 12;
constexpr SmallInt kFlexSubTab = 1;
constexpr SmallInt kPensionSubTab = 2;
constexpr SmallInt kPTOSubTab = 3;
constexpr SmallInt kEvaluationsSubTab = 4;
constexpr SmallInt kLoanSubTab = 5;
constexpr SmallInt kHRFormsSubTab = 6;
// The folders of the folder set that the sections' settings are kept in.
constexpr int kRegistersSlot = 2;
constexpr int kItemsSlot = 18;

// Saves the section; false when it refused (nothing was written).
bool SaveSection(SmallInt subTab) {
    switch (subTab) {
    case kFlexSubTab: return HUMANRESOURCES_V14SAVEFLEXSCREEN();
    case kPensionSubTab: return HUMANRESOURCES_V14SAVEPENSIONSCREEN();
    case kPTOSubTab: return HUMANRESOURCES_V14SAVEPTOSCREEN();
    case kEvaluationsSubTab: return HUMANRESOURCES_V14SAVEEVALUATESCREEN();
    case kLoanSubTab: return HUMANRESOURCES_V15SAVELOANMANAGERSCREEN();
    // A section with nothing to save counts as saved, so it does not hold up a switch or a quit.
    default: return true;
    }
}

// What the save of a section writes, as the person is told of it: the
// set-up and whose it is, and where it went. Nothing for a section whose
// save writes nothing (the HR forms, and the evaluations' settings).
struct SectionWritten {
    std::string what, where;
};
// The file is worked out from the section and SettingsMode, not reported by the save itself, so a
// save function that starts writing elsewhere needs the same change here.
std::optional<SectionWritten> WrittenBySection(SmallInt subTab) {
    const V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    const bool defaults = hr.SettingsMode;
    const Str255 employee(hr.EmployeeName);
    // The employee's own file, or where the settings for new employees are kept.
    benefitfiles::File file{employee, GLOBALVARIABLES_ALTVREFS[1]};
    const benefitfiles::File company{benefitfiles::FileTableEntry(kFileCompany), GLOBALVARIABLES_ALTVREFS[0]};
    const benefitfiles::File flexRegister{Str255(kFlexRegisterName), GLOBALVARIABLES_ALTVREFS[kRegistersSlot]};
    std::string what;
    switch (subTab) {
    case kFlexSubTab:
        what = "flexible plan set-up";
        if (defaults) file = flexRegister;
        break;
    case kPensionSubTab:
        what = "pension set-up";
        if (defaults) file = company;
        break;
    case kPTOSubTab:
        what = "paid time off set-up";
        if (defaults) file = {Str255(kIncomeSourcesName), GLOBALVARIABLES_ALTVREFS[kItemsSlot]};
        break;
    case kEvaluationsSubTab:
        if (defaults) return std::nullopt;
        what = "evaluations set-up";
        break;
    case kLoanSubTab:
        what = "loan set-up";
        if (defaults) file = company;
        break;
    default: return std::nullopt;
    }
    auto where = [](const benefitfiles::File& f) {
        FSSpec spec{};
        FSMakeFSSpec(0, f.folder, f.name, &spec);
        return utilities::WrittenWhere(spec);
    };
    // A pension set-up reads "The pension set-up for new employees" in settings mode, and
    // otherwise ends in "of" and the employee's name.
    SectionWritten told{"The " + what + (defaults ? " for new employees" : " of " + employee.utf8()), where(file)};
    // An employee's flexible plan is linked in the flex register as well.
    if (subTab == kFlexSubTab && !defaults) told.where += ", with its link in the flex register";
    return told;
}

// The save of the section shown by the person's own door (File > Save, its
// Command key, the section's Save button): the set-up written is told, with
// its file. A save that fails or refuses tells why itself; the save offered
// on the way to another section, employee or tab is told only then.
void SaveSectionTelling(SmallInt subTab) {
    if (!SaveSection(subTab)) return;
    if (const std::optional<SectionWritten> told = WrittenBySection(subTab))
        utilities::TellWritten(told->what, told->where);
}

// The numbers differ, so at most one load runs; a number outside 1 to 6 loads nothing.
void LoadSection(SmallInt subTab) {
    if (subTab == kFlexSubTab) HUMANRESOURCES_V14LOADFLEXSCREEN();
    if (subTab == kPensionSubTab) HUMANRESOURCES_V14LOADPENSIONSCREEN();
    if (subTab == kPTOSubTab) HUMANRESOURCES_V14LOADPTOSCREEN();
    if (subTab == kEvaluationsSubTab) HUMANRESOURCES_V14LOADEVALUATESCREEN();
    if (subTab == kLoanSubTab) HUMANRESOURCES_V15LOADLOANMANAGERSCREEN(false);
    if (subTab == kHRFormsSubTab) HUMANRESOURCES_V15LOADHRFORMSSCREEN();
}

// One button of a sub-tab: its command, caption and picture.
struct SubTabButton {
    // The number is both what the icon is enabled and disabled by and what
    // HUMANRESOURCES_HANDLEHUMANRESOURCESICONCOMMAND acts on, so the two places must agree.
    SmallInt command;
    // Not just a label: MarkShownSectionChanged and HUMANRESOURCES_RELOADFROMFILES find the Save
    // button by comparing this text with "Save", so a reworded caption would no longer be enabled
    // or disabled by them.
    const char* caption;
    SmallInt icon;
};
struct SubTab {
    // Dialog item numbers, both ends included. HUMANRESOURCES_V14HANDLEHRTABEVENT tests ranges of
    // its own, so items added to a section have to be covered there as well.
    SmallInt firstItem, lastItem;
    std::vector<SubTabButton> buttons;
};
// n is clamped before it becomes an index: 0 or less gives the first sub-tab and 7 or more the
// sixth, so an odd popup value cannot read past the table.
const SubTab& SubTabOf(SmallInt n) {
    static const SubTab tabs[6] = {
        {12, 25,
         {{2101, "Update", 9571},
          {2102, "Clear File", 9576},
          {2103, "Pay Claim", 9402},
          {2104, "Make Claim", 1508},
          {2105, "Register", 1500},
          {2106, "Save", 140}}},
        {27, 54,
         {{2111, "Edit Titles", 1201},
          {2112, "Update", 9571},
          {2113, "Clear File", 9576},
          {2114, "Register", 1500},
          {2115, "Save", 140}}},
        {56, 77, {{2121, "Save", 140}}},
        {78, 99,
         {{2131, "Print", 1406},
          {2132, "Remind", 1105},
          {2133, "Evaluate", 1703},
          {2134, "Clear File", 1142},
          {2135, "Form Setup", 1713},
          {2136, "Save", 140}}},
        {100, 124, {{2141, "Advance", 1406}, {2143, "Details", 1500}, {2142, "Save", 140}}},
        {125, 127, {}},
    };
    return tabs[std::clamp<int>(n, 1, 6) - 1];
}

// The buttons of a sub-tab stand in a row in the band above the tab's items,
// 48 pixels square and 80 apart (right of the window's left column).
constexpr SmallInt kFirstButtonLeft = 200;
constexpr SmallInt kButtonTop = 7;
constexpr SmallInt kButtonSize = 48;
// Button k, counted from 0, starts at 200 + 80 * k; the sixth of the flex section runs from 600 to
// 648.
constexpr SmallInt kButtonStep = 80;

// The placeholders lie inside the sections' item ranges: 13 in flex, 28 in pension, 70 in paid
// time off, 81 and 88 in the evaluations. The loop that shows a section has to pass over them.
bool IsSeparatorItem(SmallInt item) {
    return item == 13 || item == 28 || item == 70 || item == 81 || item == 88;
}

// Puts back the two rows that the HR forms sub-tab takes out of the employee list. With them in
// place the employees start at row 2, which hrtab::ChooseEmployee counts on.
void InsertSettingsRows() {
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    if (!list) return;
    LAddRow(2, 0, list);
    const std::string settings = std::string(1, char(13)) + "Employee List Settings";
    const std::string newEmployee = "New Employee Settings";
    LSetCell(settings.data(), SmallInt(settings.size()), Cell{0, 0}, list);
    LSetCell(newEmployee.data(), SmallInt(newEmployee.size()), Cell{1, 0}, list);
}

}  // namespace

// Leaves the section shown and brings up subTab, or with -1 only clears the tab away and shows
// nothing new. The order matters: the old section is saved while its items and data are still
// there, and the new one is loaded only after its items are shown.
void HUMANRESOURCES_V14SWITCHHRSUBTAB(SmallInt subTab) {
    DialogPtr dialog = EZDialog();
    if (!dialog || !GLOBALVARIABLES_EZDATAHANDLE) return;
    WindowPtr window = EZWindow();
    const SmallInt leaving = HUMANRESOURCES_G_PREVIOUSHRMODE;
    // 1. A save that is refused keeps the section and its edits on screen.
    if (TheTabData().changed) {
        InitCursor();
        // Answering no drops the edits. Answering yes to a save that is refused stops a change of
        // sub-tab, and the popup is set back to the section still on screen; with -1 the tab is
        // cleared away all the same.
        if (utilities::AskQuestion(Str255("Save changes to setup?")) && !SaveSection(leaving)) {
            if (subTab != -1 && leaving >= 1) {
                if (ControlHandle popup = EZControl(kSubTabPopup)) SetControlValue(popup, leaving);
                return;
            }
        }
        TheTabData().changed = false;
    }
    // 2.
    for (ControlHandle separator : HUMANRESOURCES_G_HRTABSEPARATORS)
        if (separator) HideControl(separator);
    // 3.
    if (leaving == kFlexSubTab) HUMANRESOURCES_V14ERASEFLEXBALANCES();
    if (leaving == kPensionSubTab) HUMANRESOURCES_V14ERASEPENSIONBALANCES();
    // 4.
    MYICONUTILS_KILLICONS(window);
    // 5.
    if (subTab == -1) {
        APPRAISER_DISPOSEMENUOFFORMS();
        // The tab's lists go with its items.
        HUMANRESOURCES_G_HRTABDATA.EvaluationList = nullptr;
        HUMANRESOURCES_G_HRTABDATA.HRFormsList = nullptr;
        return;
    }
    // 6. The menu of survey forms goes when the evaluations sub-tab is left.
    if (leaving == kEvaluationsSubTab) {
        APPRAISER_DISPOSEMENUOFFORMS();
        // With drawing off, the list does not paint its cells over the section that takes its
        // place.
        if (ListHandle list = HUMANRESOURCES_G_HRTABDATA.EvaluationList) LSetDrawingMode(false, list);
        HideDialogItem(dialog, 82);
    }
    // 7.
    if (leaving == kHRFormsSubTab) {
        if (ListHandle list = HUMANRESOURCES_G_HRTABDATA.HRFormsList) LSetDrawingMode(false, list);
        HideDialogItem(dialog, 125);
        InsertSettingsRows();
    }
    // 8.
    const SubTab& shown = SubTabOf(subTab);
    SmallInt left = kFirstButtonLeft;
    for (const SubTabButton& b : shown.buttons) {
        const Rect r{kButtonTop, left, SmallInt(kButtonTop + kButtonSize), SmallInt(left + kButtonSize)};
        MYICONUTILS_LOADICONNORESOURCE(window, b.icon, r, Str255(b.caption), b.command);
        // These two start off because nothing has been edited yet; MarkChanged or
        // MarkShownSectionChanged turns them on.
        if (b.command == 2106 || b.command == 2142) MYICONUTILS_DISABLEICON(b.command);
        left = SmallInt(left + kButtonStep);
    }
    if (subTab == kHRFormsSubTab && GLOBALVARIABLES_EZEMPLIST) {
        // Both calls delete row 0: once the first settings row has gone, the second has moved up
        // into its place.
        LDelRow(1, 0, GLOBALVARIABLES_EZEMPLIST);
        LDelRow(1, 0, GLOBALVARIABLES_EZEMPLIST);
    }
    // 9.
    const DialogItemIndex count = CountDITL(dialog);
    // Hides the items of all sections, not just the one left, so the result does not depend on
    // what was shown before. The loop that follows stops at the dialog's own item count in case it
    // is shorter than the table says.
    for (DialogItemIndex item = kFirstSubTabItem; item <= count; ++item) HideDialogItem(dialog, item);
    // (The separators' placeholder items stay hidden: the separators stand in their place.)
    for (SmallInt item = shown.firstItem; item <= std::min<SmallInt>(shown.lastItem, count); ++item)
        if (!IsSeparatorItem(item)) ShowDialogItem(dialog, item);
    // 10. (The evaluations also show the fifth, between their two panes.)
    if (subTab >= 1 && subTab <= 4 && HUMANRESOURCES_G_HRTABSEPARATORS[subTab - 1])
        ShowControl(HUMANRESOURCES_G_HRTABSEPARATORS[subTab - 1]);
    if (subTab == 4 && HUMANRESOURCES_G_HRTABSEPARATORS[4]) ShowControl(HUMANRESOURCES_G_HRTABSEPARATORS[4]);
    // 11.
    HUMANRESOURCES_G_PREVIOUSHRMODE = subTab;
    // 12. The balance rectangles stay hidden items; the balances are drawn in them.
    if (subTab == 1)
        for (SmallInt item : {23, 24}) HideDialogItem(dialog, item);
    if (subTab == 2)
        for (SmallInt item : {35, 39, 43, 47, 51}) HideDialogItem(dialog, item);
    UPDATEER_SETHRBALANCESDRAWER(&HUMANRESOURCES_V14DRAWHRBALANCES);
    LoadSection(subTab);
    // 13.
    const SmallInt focus = subTab == 3 ? 62 : subTab == 4 ? 79 : 0;
    // Puts the typing in item 62 of paid time off or 79 of the evaluations, with the text
    // selected; the other sections leave the focus alone.
    if (focus > 0) SelectDialogItemText(dialog, focus, 0, 255);
    Rect port{};
    GetWindowPortBounds(window, &port);
    InvalWindowRect(window, &port);
}

// Sorts a hit by item number alone. The ranges do not overlap, so the order of the tests below
// does not matter, and a number in none of them is ignored.
void HUMANRESOURCES_V14HANDLEHRTABEVENT(EventRecord& event, SmallInt item) {
    if (item == kSubTabPopup) {
        ControlHandle popup = nullptr;
        if (GetDialogItemAsControl(EZDialog(), kSubTabPopup, &popup) == noErr && popup)
            HUMANRESOURCES_V14SWITCHHRSUBTAB(GetControlValue(popup));
        // The open quick help turns to the sub-tab's page.
        if (UPDATEER_G_HMMAINHELPDATA != nullptr) HandleIconHelp(false, false);
        return;
    }
    if (item >= 55 && item <= 77) {
        hrtab::HandlePTOItem(event, item, GLOBALVARIABLES_G_GLOBALMAINSCREENSAVEDCONTROLVALUE);
        return;
    }
    if (item >= 12 && item <= 25) {
        hrtab::HandleFlexItem(item);
        return;
    }
    if (item >= 27 && item <= 54) {
        hrtab::HandlePensionItem(item);
        return;
    }
    if (item >= 100 && item <= 124) {
        hrtab::HandleLoanItem(event, item);
        return;
    }
    if (item >= 78 && item <= 99) {
        hrtab::HandleEvaluationItem(event, item);
        return;
    }
    if (item >= 125 && item <= 127) hrtab::HandleHRFormsItem(item);
}

// Returns false when the save is refused, and then neither clears the changed flag nor loads the
// new employee, so the edits stay on screen.
bool HUMANRESOURCES_V14HANDLEHREMPLOYEESWITCH() {
    const SmallInt shown = EZControlValue(kSubTabPopup);
    if (shown == kLoanSubTab) {
        // The loan shown is saved for the employee shown before, without a question.
        if (!HUMANRESOURCES_V15SAVELOANMANAGERSCREEN()) return false;
        HUMANRESOURCES_V15LOADLOANMANAGERSCREEN(false);
        return true;
    }
    if (shown == kHRFormsSubTab) return true;
    // Read from left to right: without changes nothing is asked, and a no skips the save, lets the
    // switch go on and drops the edits.
    if (TheTabData().changed && utilities::AskQuestion(Str255("Save changes to setup?")) && !SaveSection(shown))
        return false;
    TheTabData().changed = false;
    LoadSection(shown);
    return true;
}

bool HUMANRESOURCES_V14CHECKKEYEVENT(const EventRecord& event) {
    // Escape, the arrows and the other keys that type nothing change nothing.
    return typingkeys::KeyEditsText(event);
}

void HUMANRESOURCES_HANDLEHUMANRESOURCESICONCOMMAND(SmallInt command) {
    switch (command) {
    // The sections' Save buttons.
    case 2106: SaveSectionTelling(kFlexSubTab); break;
    case 2115: SaveSectionTelling(kPensionSubTab); break;
    case 2121: SaveSectionTelling(kPTOSubTab); break;
    case 2136: SaveSectionTelling(kEvaluationsSubTab); break;
    case 2142: SaveSectionTelling(kLoanSubTab); break;
    case 2101: HUMANRESOURCES_V14UPDATEALLFLEX(); break;
    case 2102: HUMANRESOURCES_V14CLOSEOUTFLEX(GLOBALVARIABLES_EZEMPLIST); break;
    case 2103: HUMANRESOURCES_V14MAKEFLEXPAYMENT(); break;
    case 2104: HUMANRESOURCES_V14MAKEFLEXCLAIM(); break;
    case 2105: HUMANRESOURCES_V14SHOWFLEXREGISTER(); break;
    case 2141: HUMANRESOURCES_V15HANDLEADVANCE(); break;
    case 2143: HUMANRESOURCES_V15VIEWLOANMANAGERDETAILS(); break;
    default:
        // 2115 and 2136 have cases of their own above, so only 2111 to 2114 get here for the
        // pension and 2131 to 2135 for the evaluations.
        if (command >= 2111 && command <= 2115) HUMANRESOURCES_V14PENSIONCOMMAND(command);
        if (command >= 2131 && command <= 2136) HUMANRESOURCES_V14EVALUATIONSCOMMAND(command);
        break;
    }
}

void HUMANRESOURCES_HANDLEHUMANRESOURCESSAVECOMMAND(bool tellWritten) {
    const SmallInt shown = EZControlValue(kSubTabPopup);
    if (tellWritten)
        SaveSectionTelling(shown);
    else
        SaveSection(shown);
}

// Unsaved edits are dropped without a question: the flag is cleared and the Save button turned off
// before the load puts the stored values on screen.
void HUMANRESOURCES_RELOADFROMFILES() {
    if (!EZDialog() || !GLOBALVARIABLES_EZDATAHANDLE) return;
    const SmallInt shown = EZControlValue(kSubTabPopup);
    TheTabData().changed = false;
    for (const SubTabButton& b : SubTabOf(shown).buttons)
        if (std::string_view(b.caption) == "Save") MYICONUTILS_DISABLEICON(b.command);
    LoadSection(shown);
}

// True means the quit may go on, also when the person chose not to save; only a refused save gives
// false.
bool HUMANRESOURCES_SAVEBEFOREQUIT() {
    if (!EZDialog() || !TheTabData().changed) return true;
    InitCursor();
    if (!utilities::AskQuestion(Str255("Save changes to setup?"))) return true;
    return SaveSection(EZControlValue(kSubTabPopup));
}

namespace hrtab {

void ShowPopup(SmallInt item, SmallInt value) {
    ControlHandle c = EZControl(item);
    if (!c) return;
    // A control's value cannot go above its maximum, so the maximum is first brought up to the
    // menu's present length; otherwise a later item could not be chosen.
    if (MenuRef menu = GetControlPopupMenuHandle(c)) SetControlMaximum(c, CountMenuItems(menu));
    SetControlValue(c, value);
}

// Item 1 stands for no choice, item 2 is never returned, and the entries start at item 3: index 0
// gives 3, index 4 gives 7, and a negative index gives 1.
SmallInt PopupValueOf(LongInt index) { return SmallInt(index < 0 ? 1 : index + 3); }

// Turns PopupValueOf round: item 3 gives 0 and item 7 gives 4. Item 1 gives -2, so an index of -1
// that was shown as item 1 comes back as -2.
SmallInt PopupIndex(SmallInt item) {
    const SmallInt v = EZControlValue(item);
    return v <= 1 ? SmallInt(-2) : SmallInt(v - 3);
}

// Without a window draw is not called at all. The port in use before is put back afterwards, so
// callers may draw from anywhere.
void InMainWindow(const std::function<void(WindowPtr)>& draw) {
    WindowPtr window = EZWindow();
    if (!window) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    draw(window);
    SetPort(saved);
}

namespace {
// Erases rects with the window's own ground (box false: nothing is left, as
// the next update leaves it) or in the theme's grey (box true: the box a
// balance is shown in); the window's background is as before afterwards.
void EraseRects(const std::vector<Rect>& rects, bool box) {
    InMainWindow([&](WindowPtr window) {
        ThemeDrawingState state = nullptr;
        // Taken before the background is changed, so that it holds the window's own ground; the
        // true passed on restoring also disposes of the state.
        GetThemeDrawingState(&state);
        if (box) CARBONSUPPORT_CARBONSETERASEBACKGROUND(window);
        for (const Rect& r : rects) EraseRect(&r);
        if (state != nullptr) SetThemeDrawingState(state, true);
    });
}
}  // namespace

void EraseItems(std::initializer_list<SmallInt> items) {
    std::vector<Rect> rects;
    for (SmallInt item : items) rects.push_back(platform::DialogItemRect(EZDialog(), item));
    EraseRects(rects, false);
}

// Shows an amount flush right in the item's rectangle, which is also handed back in where. The
// item itself is hidden, so the box is erased here first or the new amount would be drawn over the
// old one. A value of -1 shows as "$ 0.00".
void DrawBalance(SmallInt item, LongInt cents, Rect& where) {
    where = platform::DialogItemRect(EZDialog(), item);
    EraseRects({where}, true);
    InMainWindow([&](WindowPtr) {
        Str255 amount("0.00");
        if (cents != -1) UTILITIES_DOLLARTOSTRING(cents, amount, 2);
        DrawThemeTextBox(Str255("$ " + std::string(amount.bytes())), kThemeSystemFont, kThemeStateActive, false,
                         &where, teFlushRight, nullptr);
    });
}

void MarkChanged(SmallInt saveCommand) {
    TheTabData().changed = true;
    MYICONUTILS_ENABLEICON(saveCommand);
}

// For callers that do not know their section's Save command: it is looked up through the popup's
// value. The HR forms have no buttons, so there only the flag is set.
void MarkShownSectionChanged() {
    TheTabData().changed = true;
    for (const SubTabButton& b : SubTabOf(EZControlValue(kSubTabPopup)).buttons)
        if (std::string_view(b.caption) == "Save") MYICONUTILS_ENABLEICON(b.command);
}

// Clears the flag and turns the button off together; with the flag left on, the next switch would
// ask about edits already saved.
void MarkSaved(SmallInt saveCommand) {
    TheTabData().changed = false;
    MYICONUTILS_DISABLEICON(saveCommand);
}

// Takes over the main list's selection: row 2 and below are employees, while rows 0 and 1 mean
// settings mode. In settings mode EmployeeName is not touched and may still hold an earlier
// employee, so SettingsMode has to be tested before the name is used.
void ChooseEmployee(bool settingsForNewEmployees) {
    V14HRTabDataRec& hr = HUMANRESOURCES_G_HRTABDATA;
    ListHandle list = GLOBALVARIABLES_EZEMPLIST;
    Cell cell{0, 0};
    // The search starts at the cell passed in and moves it to the first selected one, hence the
    // start at row 0.
    if (list && LGetSelect(true, &cell, list)) {
        hr.SelectedRow = cell.v;
        if (cell.v >= 2) {
            Str255 name;
            UTILITIES_GETSTRINGINLIST(list, cell, name);
            std::string text(name.bytes());
            // A leading byte 3 or 13 is a mark of the list and not part of the name; left in, it
            // would end up in the employee's file name.
            if (!text.empty() && (text[0] == 3 || text[0] == 13)) text.erase(0, 1);
            name = Str255::fromBytes(text);
            if (GLOBALVARIABLES_THEDEFAULTS) TheDefaults().fileNames[kFileEmployee] = PStr<33>(name);
            TheTabData().title = name;
            hr.SettingsMode = false;
            hr.EmployeeName = PStr<32>(name);
        } else {
            hr.SettingsMode = true;
        }
    } else {
        hr.SettingsMode = true;
        // With nothing selected, the first row is selected so that the list agrees with the
        // settings mode just set.
        if (list) LSetSelect(true, Cell{0, 0}, list);
    }
    // Both settings rows are recorded as row 0, so a selection on row 1 is not kept as 1.
    if (hr.SettingsMode) hr.SelectedRow = 0;
    if (!hr.SettingsMode)
        ShowSettingsCaption(SettingsCaption::Employee, Str255(hr.EmployeeName));
    else
        ShowSettingsCaption(settingsForNewEmployees ? SettingsCaption::NewEmployees : SettingsCaption::CurrentList);
}

}  // namespace hrtab

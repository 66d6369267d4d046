// The income item editor (dialog 11302): creates an income source or changes
// one, for the company's definition, the new-employee settings, the employees
// of a list or the loaded employee alone, depending on where the Payroll Items
// tab opened it (the editing scope, fixed at opening):
//   1 the new-employee settings ("Default Stationery") only;
//   2 the item definition, the employees of the list chosen when saving and
//     the loaded employee;
//   3 the same and the new-employee settings;
//   4 the loaded employee only.
// The employee's bonus tax-rate overrides (flags and rates of the master
// record) belong to the employee the dialog shows: they are written to that
// employee's file only, never to the other files of the scope.
#include <string>
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "benefits/HoursCalculators.h"
#include "calc/JobCosting.h"
#include "company/DiskUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssign.h"
#include "items/V11VEAssistant.h"
#include "items/V11VEAssistantTab.h"
#include "items/V11VariableEditors.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"
#include "storage/MoreUtilities.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "ui/BassTextSupport.h"
#include "ui/HMHelpManager.h"
#include "ui/MyIconUtils.h"
#include "ui/NewUtils.h"
#include "ui/RCNFUtils.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

namespace {

constexpr SmallInt kIncomeEditorDialog = 11302;
constexpr SmallInt kHelpIconFamily = 19620;

enum : DialogItemIndex {
    kOK = 1,
    kCancel = 2,
    kHelpButton = 3,
    kTypePopup = 7,
    kMethodPopup = 8,
    kAccountPopup = 9,
    kTitlePlace = 10,
    kAccountCaption = 11,
    kAccountHeading = 12,
    kAccountFrame = 13,
    kTypeArea = 14,
    kFedBox = 15,
    kFedCaption = 16,
    kField2Place = 17,
    kField2Unit = 18,
    kStateBox = 19,
    kStateCaption = 20,
    kField3Place = 21,
    kField3Unit = 22,
    kAmountCaption = 23,
    kAmountPlace = 24,
    kDiff1Caption = 25,
    kDiff1Popup = 26,
    kDiff2Caption = 27,
    kDiff2Popup = 28,
    kTablePopup = 29,
    kMethodArea = 30,
    kJobCaption = 31,
    kJobPopup = 32,
    kScopeCaption = 33,
    kScopeText = 34,
    kAccruedButton = 35,
    kHelpPlace = 36,
};

enum : SmallInt {
    kCodeFilesMenu = 18002,
    kTablesMenu = 18003,
    kAccountsMenu = 18006,
    kScopeMenu = 18009,
    kTypesMenu = 18010,
    kMethodsMenu = 18011,
    kDiff1Menu = 18012,
    kDiff2Menu = 18013,
    kJobsMenu = 9400,
};

// The four fields, numbered as in the field list.
enum : SmallInt { kTitleField = 1, kField2 = 2, kField3 = 3, kAmountField = 4 };
constexpr Byte kTitleMaxLength = 24;
constexpr Byte kNumberMaxLength = 32;
constexpr SmallInt kNumberInputKind = 2;  // digits, comma, minus sign, full stop
constexpr SmallInt kAnyInputKind = 0;
// A field of this display kind is drawn but takes no clicks, keys or insertion point;
// HANDLEGLOBALLOCALSWAP gives it to the title in scope 4.
constexpr Byte kDisplayOnly = 2;

// Editing scopes.
enum : SmallInt { kScopeNewEmployee = 1, kScopeList = 2, kScopeListAndNewEmployee = 3, kScopeEmployee = 4 };

// Type-menu items by layout group, and the method items.
constexpr SmallInt kBonusItem = 4;
constexpr SmallInt kDiff1TypeItem = 8;
constexpr SmallInt kDiff2TypeItem = 9;
constexpr SmallInt kDiff4TypeItem = 11;
constexpr SmallInt kPerOtherItem = 15;
constexpr SmallInt kVacationItem = 16;
constexpr SmallInt kSickItem = 19;
constexpr SmallInt kTableMethodItem = 3;
// Method pop-up item n stands for entry n - 1, in both directions: BuildMenus turns the bits into
// an item and Save turns the item back into a bit. The order must therefore follow the menu, and
// kTableMethodItem (3) must stay the place of the table bit.
constexpr SmallInt kMethodBits[5] = {mwNormal, mwGrossPercent, mwFederalPercent, mwTable, mwCode};
constexpr SmallInt kIncomeTableBit = mwFederalPercent;  // bit 12: an income's look-up table method

constexpr const char* kNewTitle = "New Income Item";
constexpr const char* kEditTitle = "Edit Income Item";
constexpr const char* kStationeryFile = "Default Stationery";
constexpr const char* kNoneInstalled = "None installed";
constexpr const char* kPerPrefix = "Per ";
constexpr const char* kRegularRateTimes = "              Regular rate times";
constexpr const char* kPaidAtRegularRate = "            Paid at regular rate";
constexpr const char* kPlusPerHour = "Plus this amount per hour";
constexpr const char* kOverrideFederal = "Override federal tax rate at";
constexpr const char* kOverrideState = "Override state tax rate at";
constexpr const char* kCurrentEmployee = "Current employee";
// The item file is a plain run of these records, so a record's offset is its index times this
// size.
constexpr LongInt kRecordSize = LongInt(sizeof(IncWithRec));
constexpr LongInt kOtherSize = LongInt(sizeof(OtherRecord));
constexpr int kEmployeeFolderSlot = 1;
constexpr int kItemFolderSlot = 18;

// The shift is done unsigned so that bit 31 does not overflow a signed value.
constexpr LongInt Bit(int b) { return LongInt(LongWord(1) << b); }
// Type bits 0-19 of an income, and the method bits 10-15.
constexpr LongInt kTypeBits = 0x000FFFFF;
constexpr LongInt kMethodMask = 0x0000FC00;
// Both differentials' choice bits (0-4 and 15-19) of an override record.
constexpr LongInt kOverrideChoiceBits = 0x1F | (0x1F << kOverrideDiff2Shift);

// Types whose change of layout needs no new layout (plain ones), and methods
// that all show the amount area.
bool PlainType(SmallInt item) {
    // ItemAction skips SETWINDOWFORTYPE when both the old and the new type are in this list. A
    // type that gets a control, caption or field of its own must leave the list, or its layout
    // would not appear on a change from another plain type.
    switch (item) {
    case 1: case 2: case 3: case 5: case 6: case 7: case 12: case 13: case 14: return true;
    default: return false;
    }
}
// These are the methods other than the table method (3). A change between two of them leaves the
// amount area as it is, so ItemAction does not call SETWINDOWFORMETHOD for it.
bool AmountMethod(SmallInt item) { return item == 1 || item == 2 || item == 4 || item == 5; }
// The range takes in item 10, which has no constant of its own: it shows the regular-rate caption
// but neither the factor nor the hourly amount.
bool FactorType(SmallInt item) { return item >= kDiff1TypeItem && item <= kDiff4TypeItem; }

Str255 RealText(double value, SmallInt decimals) {
    Str255 text;
    UTILITIES_REALTOSTRING(value, text, decimals);
    return text;
}
Str255 MoneyText(LongInt cents) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(cents, text, 2);
    return text;
}
Str255 MenuText(MenuRef menu, SmallInt item) {
    Str255 text;
    if (menu) GetMenuItemText(menu, item, text);
    return text;
}
ControlHandle ItemControl(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = nullptr;
    if (GetDialogItemAsControl(d, item, &c) != noErr) return nullptr;
    return c;
}
// Gives 0 when the item has no control. No menu item has that number, so comparisons with an item
// number fail, and Save clamps the value before it shifts by it.
SmallInt PopupValue(DialogPtr d, DialogItemIndex item) {
    ControlHandle c = ItemControl(d, item);
    return c ? GetControlValue(c) : 0;
}
void SetPopupValue(DialogPtr d, DialogItemIndex item, SmallInt value) {
    if (ControlHandle c = ItemControl(d, item)) SetControlValue(c, value);
}
// Gives the pop-up of item the menu, its value the chosen item.
void AttachMenu(DialogPtr d, DialogItemIndex item, MenuRef menu, SmallInt choice) {
    utilities::AttachPopupMenu(ItemControl(d, item), menu, choice);
}
// Marks item alone in menu.
void MarkOnly(MenuRef menu, SmallInt item) {
    if (!menu) return;
    const SmallInt n = CountMenuItems(menu);
    for (SmallInt i = 1; i <= n; ++i) CheckMenuItem(menu, i, i == item);
}
void ShowItems(DialogPtr d, std::initializer_list<DialogItemIndex> items, bool show) {
    for (DialogItemIndex item : items) {
        if (show)
            ShowDialogItem(d, item);
        else
            HideDialogItem(d, item);
    }
}
// The lowest bit of low..high set in word, or -1.
int LowestBit(LongInt word, int low, int high) {
    // For example, word 0x12 has bits 1 and 4 set, so the range 0 to 3 gives 1; word 0x10 gives -1
    // for the same range.
    for (int b = low; b <= high; ++b)
        if (CARBONSUPPORT_BTST(word, SmallInt(b))) return b;
    return -1;
}

// Nil when no defaults are loaded. Save and UpdateEmployeeFile ask for the pointer again after
// calling out to other routines instead of keeping the one they had.
DefaultBlock* Defaults() {
    return GLOBALVARIABLES_THEDEFAULTS ? &TheDefaults() : nullptr;
}

// The name the main window shows ("Untitled" when none).
Str255 CurrentName() {
    if (!GLOBALVARIABLES_EZDATAHANDLE || TheTabData().title.empty()) return Str255(kUntitledName);
    return TheTabData().title;
}

// One object serves one opening of the dialog. Run calls Load, which fills the working copies,
// then Open, then loops over NextItem and ItemAction until Save or Cancel, and ends with Close.
// The item and employee files are written from Save only; the job list and the accrued-hours
// settings are edited by routines of their own as soon as their controls are used.
class IncomeEditor {
public:
    // A negative index asks for a new item; AppendItem then supplies the real one. The entry in
    // current is refreshed after a save, and listHead is the display list a new entry is added to.
    IncomeEditor(SmallInt index, VERecInMemHndl current, VERecInMemHndl listHead)
        : index_(index), isNew_(index < 0), current_(current), listHead_(listHead) {}

    // Runs the dialog; true after a confirmed save.
    bool Run(SmallInt& index, Str255& title);

private:
    // ---- Opening -------------------------------------------------------------
    bool Load();
    bool Open();
    void BuildMenus();
    void ChooseScope();
    void BuildFields();

    // ---- Layouts --------------------------------------------------------------
    void SETWINDOWFORTYPE(SmallInt previousTypeItem);
    void SETWINDOWFORMETHOD();
    void HANDLEGLOBALLOCALSWAP(bool toLocal);
    // The accrued-hours settings are reached by the item's index, which a new item does not have
    // yet, and are offered only if the shown employee has the item.
    bool OKTOSHOW35() const { return !isNew_ && employeeItem_ != nullptr; }
    void ShowField(SmallInt n, const Str255& text);
    void HideField(SmallInt n);
    void SetCaption(DialogItemIndex item, const char* text) {
        utilities::SetDialogItemString(dialog_, item, Str255(text));
    }
    void Invalidate(DialogItemIndex item) {
        Rect r = platform::DialogItemRect(dialog_, item);
        InvalWindowRect(GetDialogWindow(dialog_), &r);
    }

    // ---- The loop -------------------------------------------------------------
    DialogItemIndex NextItem();
    void HandleKey(const EventRecord& event, DialogItemIndex& item);
    bool HandleFieldClick(const EventRecord& event);
    void Draw();
    bool TypeAreaHoldsSettings() const;
    void ItemAction(DialogItemIndex item);

    // ---- Saving ---------------------------------------------------------------
    enum class SaveResult { Saved, Stay, Failed };
    // Stay returns to the open dialog with the user's entries intact; Saved and Failed both end
    // it, and Run reports success for Saved alone.
    SaveResult Save(Str255& title);
    bool NumbersReadable();
    bool AppendItem();
    void WriteItem();
    void UpdateEmployeeFile(const Str255& name, bool isCurrent, SmallInt& sharedOverrideID);
    void UpdateListEmployees(const Str255& currentFile, SmallInt& sharedOverrideID);
    void WRITEACCOUNTINGLINK(SmallInt linkNumber);
    void AddDisplayEntry();

    void Close();

    BassTextHndl Field(SmallInt n) const { return RCNFUTILS_RETURNTFIELD(fields_, n); }
    Str255 FieldText(SmallInt n) const { return RCNFUTILS_RCNFGETTEXT(n, fields_); }
    bool IsStationeryShown() const { return EqualString(name_, Str255(kNewEmployeeSettingsName), true, true); }
    bool IsUntitled() const { return EqualString(name_, Str255(kUntitledName), true, true); }
    // The file of the employee the dialog shows: the employee's own, or the
    // new-employee settings when those are loaded.
    Str255 CurrentFile() const { return IsStationeryShown() ? Str255(kStationeryFile) : name_; }

    // Counts records of the item file from 0; negative for a new item until AppendItem has written
    // it.
    SmallInt index_;
    bool isNew_;
    VERecInMemHndl current_;
    // When nil, AddDisplayEntry falls back to the global income list.
    VERecInMemHndl listHead_;

    DialogPtr dialog_ = nullptr;
    HMRuntimeDataHndl help_ = nullptr;  // the dialog's quick help; nil when the file is missing
    // The record as read, except that Load puts the shown employee's table name into it; Save
    // fills it in again from the controls before anything is written.
    IncWithRec item_{};
    // The type and method words as loaded. Save changes only the bits of the pop-ups and carries
    // the other bits over from here.
    LongInt typeWord_ = 0;
    LongInt methodWord_ = 0;
    // The company's override record. Save also collects the differential choices and the job here
    // in scope 4, and UpdateEmployeeFile then copies just those parts into the employee's own
    // record.
    IncomeOverrideRec companyOverride_ = JOBCOSTING_DEFAULTINCOMEOVERRIDE();
    IncomeOverrideRec employeeOverride_ = JOBCOSTING_DEFAULTINCOMEOVERRIDE();
    // Fields 2 and 3 are shared between layouts: field 2 holds the federal bonus rate or the
    // factor, field 3 the state bonus rate or the hourly amount. These texts keep what was typed
    // for a layout that is not on screen.
    Str255 bonusFedText_, bonusStateText_, factorText_, perHourText_, amountText_;
    // Stays empty for a new item. Run checks the title again only if it differs from this.
    Str255 openTitle_;
    double shownAmount_ = 0;  // the number in the amount text as the dialog opened
    // Set by Save. While false, the settings in the employee files keep the amounts they have.
    bool amountChanged_ = false;
    // The pop-up values before the latest choice. ItemAction needs them because a control reports
    // only its new value, and the old type tells which texts have to be kept.
    SmallInt lastType_ = 2, lastMethod_ = 1;
    SmallInt openType_ = 2;  // the type pop-up as the dialog opened
    // A node of the global income chain, only borrowed here; nil when nobody is loaded or the item
    // is new.
    RecInMemHndl employeeItem_ = nullptr;
    bool bonusShown_ = false;  // the bonus boxes and rates are the shown employee's own
    bool fedBox_ = false, stateBox_ = false;
    SmallInt scope_ = kScopeListAndNewEmployee;
    Str255 name_;
    // The employee list named in the defaults at opening. Save may put another list there for its
    // own pass, and Close restores this one.
    Str255 savedListName_;
    // The number of the company's override record for the item; 0 for a new item until Save has
    // stored one.
    LongInt overrideID_ = 0;

    // Menus the editor loads or builds itself; Close removes and disposes them. jobsMenu_ stays
    // nil when the jobs menu was already in the menu list, so that a borrowed menu is not
    // disposed.
    MenuRef typeMenu_ = nullptr, methodMenu_ = nullptr, codeMenu_ = nullptr, tableMenu_ = nullptr,
            accountMenu_ = nullptr, diff1Menu_ = nullptr, diff2Menu_ = nullptr, scopeMenu_ = nullptr,
            jobsMenu_ = nullptr;
    // Tells real table names from the "None installed" line, which must not be saved as a file
    // name.
    bool tablesInstalled_ = false;
    BassTextHndl fields_ = nullptr;
    // Points into the list of fields_, so it has to be cleared together with it; nil means that no
    // field takes keys.
    BassTextHndl currentField_ = nullptr;
    GrafPtr savedPort_ = nullptr;
};

// ---------------------------------------------------------------------------
// Opening.

bool IncomeEditor::Load() {
    name_ = CurrentName();
    if (isNew_) {
        typeWord_ = Bit(itHourly);
        methodWord_ = Bit(mwNormal);
        item_.exemptionListID = 0;
        amountText_ = Str255("0.00");
        bonusFedText_ = Str255("36.0");
        bonusStateText_ = Str255();
        factorText_ = Str255("2");
        perHourText_ = Str255("0.00");
        overrideID_ = 0;
        companyOverride_ = JOBCOSTING_DEFAULTINCOMEOVERRIDE();
        shownAmount_ = 0;
        return true;
    }
    // An item that cannot be read is not opened.
    if (ReadItemRecord(kItemIncome, index_, item_) != noErr) return false;
    openTitle_ = Str255(item_.title);
    typeWord_ = item_.typeWord;
    methodWord_ = item_.methodWord;
    // Only the low 16 bits are kept, as the override routines take a SmallInt: 0x00010005 becomes
    // 5.
    overrideID_ = item_.overrideID & 0xFFFF;
    amountText_ = RealText(item_.amount, 5);
    companyOverride_ = JOBCOSTING_RETURNINCOMEOVERRIDE(SmallInt(overrideID_), true, Str255());

    // The shown employee's setting: the last income setting of this item.
    for (RecInMemHndl h = GLOBALVARIABLES_FIRSTINCOME; h; h = (**h).next)
        if ((**h).rec.kind == kItemIncome && (**h).rec.itemIndex == index_) employeeItem_ = h;
    // The table menu opens on the employee's table instead of the one in the definition.
    if (employeeItem_) item_.fileName = (**employeeItem_).rec.table;

    // With an employee loaded, the dialog shows that employee's setting and cannot open without
    // one. With nobody loaded it falls back to the values of the definition.
    if (!IsUntitled() && !employeeItem_) {
        utilities::StopMessage(Str255("Please assign this item to \"") + name_ +
                               Str255("\" by clicking the leftmost column before editing it."));
        return false;
    }
    if (employeeItem_) {
        // A copy, so that no reference into the handle is held across the calls that follow.
        const OtherRecord setting = (**employeeItem_).rec;
        employeeOverride_ = JOBCOSTING_RETURNINCOMEOVERRIDE(SmallInt(setting.overrideID), false, CurrentFile());
        // Without a loaded master record bonusShown_ stays false: the bonus layout offers no
        // rates, and UpdateEmployeeFile leaves the master record alone.
        if (GLOBALVARIABLES_MAINBLOCK) {
            const NewRecord& master = *reinterpret_cast<const NewRecord*>(*GLOBALVARIABLES_MAINBLOCK);
            bonusFedText_ = RealText(master.fedBonusRate, 2);
            bonusStateText_ = RealText(master.stateBonusRate, 2);
            fedBox_ = CARBONSUPPORT_BTST(master.flags, efFedBonusRate);
            stateBox_ = CARBONSUPPORT_BTST(master.flags, efStateBonusRate);
            bonusShown_ = true;
        }
        amountText_ = RealText(setting.amount, 2);
        factorText_ = RealText(setting.limitOrFactor, 2);
        perHourText_ = MoneyText(setting.diffAmount);
    } else {
        // Nobody is loaded, so the factor and the hourly amount come from the definition, where
        // they are kept as limit and extraPerHour.
        factorText_ = RealText(item_.limit, 2);
        perHourText_ = MoneyText(item_.extraPerHour);
    }
    // The number is read back from the shown text, not taken from the record. A setting of 12.345
    // is shown with two decimals, so comparing with the stored value would count an untouched
    // field as changed and overwrite the employees' amounts with the rounded one.
    shownAmount_ = UTILITIES_TOREAL(amountText_);
    return true;
}

void IncomeEditor::BuildMenus() {
    DialogPtr d = dialog_;
    // Types: one item per type bit, the one of the highest bit set chosen.
    typeMenu_ = GetMenu(kTypesMenu);
    if (typeMenu_) {
        // The hierarchical part of the menu list makes a menu available to a pop-up without
        // showing it in the menu bar; Close has to take it out again.
        InsertMenu(typeMenu_, hierMenu);
        if (DefaultBlock* defaults = Defaults()) {
            // The unit the user named completes the item, so "Mile" gives "Per Mile". With no unit
            // the text from the resource stays.
            const Str255 unit(defaults->optionTexts[2]);
            if (!unit.empty()) SetMenuItemText(typeMenu_, kPerOtherItem, Str255(kPerPrefix) + unit);
        }
    }
    // Bit b belongs to item b + 1. With bits 1 and 3 set, items 2 and 4 are both marked and the
    // pop-up shows 4, because the last one found wins; the first choice the user makes leaves a
    // single mark.
    SmallInt typeItem = 0;
    for (SmallInt b = 0; b <= itLastBit; ++b) {
        const bool set = CARBONSUPPORT_BTST(typeWord_, b);
        if (typeMenu_) CheckMenuItem(typeMenu_, SmallInt(b + 1), set);
        if (set) typeItem = SmallInt(b + 1);
    }
    // A word without any type bit is shown as hourly. typeWord_ itself is not changed; Save sets
    // the bit from the pop-up.
    if (typeItem == 0) {
        typeItem = SmallInt(itHourly + 1);
        if (typeMenu_) CheckMenuItem(typeMenu_, typeItem, true);
    }
    AttachMenu(d, kTypePopup, typeMenu_, typeItem);

    methodMenu_ = GetMenu(kMethodsMenu);
    if (methodMenu_) InsertMenu(methodMenu_, hierMenu);
    // As with the types, the last matching entry wins, and a word without a method bit is shown as
    // the first method.
    SmallInt methodItem = 0;
    for (SmallInt i = 0; i < 5; ++i)
        if (CARBONSUPPORT_BTST(methodWord_, kMethodBits[i])) methodItem = SmallInt(i + 1);
    if (methodItem == 0) methodItem = 1;
    MarkOnly(methodMenu_, methodItem);
    AttachMenu(d, kMethodPopup, methodMenu_, methodItem);

    // The code files and the look-up tables of the Tax Tables folder, then of the Plug-Ins folder.
    codeMenu_ = GetMenu(kCodeFilesMenu);
    tableMenu_ = GetMenu(kTablesMenu);
    for (MenuRef m : {codeMenu_, tableMenu_}) {
        if (!m) continue;
        InsertMenu(m, hierMenu);
        const SmallInt kind = m == codeMenu_ ? 4 : 3;
        V11VARIABLEEDITORS_FILLSCANMENU(GLOBALVARIABLES_ALTVREFS[6], m, kind);
        V11VARIABLEEDITORS_FILLSCANMENU(GLOBALVARIABLES_ALTVREFS[5], m, kind);
        // The disabled line keeps the menu from being empty. tablesInstalled_ stays false in that
        // case, so the line is neither compared with the item's table nor saved.
        if (CountMenuItems(m) == 0) {
            AppendMenu(m, Str255("x"));
            SetMenuItemText(m, 1, Str255(kNoneInstalled));
            DisableMenuItem(m, 1);
        } else if (m == tableMenu_) {
            tablesInstalled_ = true;
        }
    }
    if (tableMenu_) {
        // Names are compared without regard to case or diacritical marks; item 1 is marked if none
        // matches.
        SmallInt tableItem = 1;
        const Str255 file(item_.fileName);
        const SmallInt n = CountMenuItems(tableMenu_);
        for (SmallInt i = 1; i <= n; ++i) {
            if (tablesInstalled_ && EqualString(MenuText(tableMenu_, i), file, false, false)) {
                tableItem = i;
                break;
            }
        }
        // The mark alone carries the choice for now: SETWINDOWFORMETHOD looks for the marked item
        // when it attaches this menu to its pop-up.
        MarkOnly(tableMenu_, tableItem);
    }

    accountMenu_ = GetMenu(kAccountsMenu);
    if (accountMenu_) {
        InsertMenu(accountMenu_, hierMenu);
        V11VARIABLEEDITORS_LOADACCOUNTINGLINKMENUS(accountMenu_, nullptr);
    }
    AttachMenu(d, kAccountPopup, accountMenu_, 1);

    // The differential choices: the company's unless the employee's own are shown (scope 4).
    diff1Menu_ = GetMenu(kDiff1Menu);
    diff2Menu_ = GetMenu(kDiff2Menu);
    for (MenuRef m : {diff1Menu_, diff2Menu_})
        if (m) InsertMenu(m, hierMenu);
    AttachMenu(d, kDiff1Popup, diff1Menu_, 1);
    AttachMenu(d, kDiff2Popup, diff2Menu_, 1);

    // Jobs: the override's job passes through the hidden job pop-up. The
    // tab's jobs menu is used when it has one; else the dialog builds its own.
    MenuRef jobs = GetMenuHandle(kJobsMenu);
    // A menu found here belongs to the tab and is only borrowed; one built here is kept in
    // jobsMenu_, which makes Close dispose it.
    if (!jobs) {
        jobsMenu_ = NewMenu(kJobsMenu, Str255("Jobs"));
        V11InsertJobsMenu(jobsMenu_);
        InsertMenu(jobsMenu_, hierMenu);
        jobs = jobsMenu_;
    }
    // The list's menu numbers keep the menu in step while the editor is open.
    GLOBALVARIABLES_EDITVARIABLEJOBSMENU = jobs;
    AttachMenu(d, kJobPopup, jobs, 1);
}

void IncomeEditor::ChooseScope() {
    scopeMenu_ = GetMenu(kScopeMenu);
    const bool stationery = IsStationeryShown();
    if (scopeMenu_) {
        InsertMenu(scopeMenu_, hierMenu);
        SetMenuItemText(scopeMenu_, kScopeEmployee, IsUntitled() ? Str255(kCurrentEmployee) : name_);
    }
    if (isNew_) {
        // For a new item the scope has little effect on saving: Save's branch for new items
        // returns before the passes over the employee files.
        scope_ = kScopeListAndNewEmployee;
        if (scopeMenu_)
            for (SmallInt i = 2; i <= CountMenuItems(scopeMenu_); ++i) DisableMenuItem(scopeMenu_, i);
    } else {
        // Later lines override earlier ones. For an item the loaded employee has, the scope is
        // first 3 and then 4, and it goes back to 3 if all employees are being edited. With the
        // new-employee settings loaded it stays 1 throughout.
        scope_ = stationery ? kScopeNewEmployee : kScopeListAndNewEmployee;
        if (employeeItem_ && !stationery) scope_ = kScopeEmployee;
        if (!employeeItem_ && scopeMenu_) DisableMenuItem(scopeMenu_, kScopeEmployee);
        if (V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES && !stationery) scope_ = kScopeListAndNewEmployee;
    }
    // The type belongs to the company's definition, which Save does not write in these two scopes,
    // so it cannot be chosen here.
    if ((scope_ == kScopeNewEmployee || scope_ == kScopeEmployee) && typeMenu_)
        for (SmallInt i = 1; i <= CountMenuItems(typeMenu_); ++i) DisableMenuItem(typeMenu_, i);
    MarkOnly(scopeMenu_, scope_);
    ShowItems(dialog_, {kScopeCaption, kScopeText}, false);
    utilities::SetDialogItemString(dialog_, kScopeText, MenuText(scopeMenu_, scope_));
}

void IncomeEditor::BuildFields() {
    // The order of the places gives the fields their numbers 1 to 4, by which the rest of the
    // class finds them. The dialog item only lends its rectangle and is then hidden.
    for (DialogItemIndex place : {kTitlePlace, kField2Place, kField3Place, kAmountPlace}) {
        const Rect r = platform::DialogItemRect(dialog_, place);
        const bool title = place == kTitlePlace;
        RCNFUTILS_SETUPRCNFFIELD(dialog_, r, title ? kAnyInputKind : kNumberInputKind, fields_);
        HideDialogItem(dialog_, place);
    }
    for (SmallInt n = kTitleField; n <= kAmountField; ++n)
        if (BassTextHndl f = Field(n)) (**f).maxLength = n == kTitleField ? kTitleMaxLength : kNumberMaxLength;
    if (BassTextHndl title = Field(kTitleField)) RCNFUTILS_RCNFSETJUSTIFICATION(title, true, false, false);
    // Fields 2 and 3 stay hidden until a layout shows them.
    for (SmallInt n : {kField2, kField3})
        if (BassTextHndl f = Field(n)) (**f).hidden = true;
}

// The steps depend on each other: the fields must exist before texts are set, the menus must be
// attached before the type can be read from its pop-up, and ChooseScope needs the type menu to
// disable it. Load must have run before, since the texts, words and boxes come from there.
bool IncomeEditor::Open() {
    dialog_ = GetNewDialog(kIncomeEditorDialog, nullptr, kFirstWindowOfClass);
    if (!dialog_) return false;
    DialogPtr d = dialog_;
    SetPortWindowPort(GetDialogWindow(d));
    SetDialogDefaultItem(d, kOK);
    ShowItems(d, {kHelpButton, kJobCaption, kJobPopup}, false);
    // The type area is only a frame the editor draws: hidden, it stands in
    // front of none of the boxes and captions inside it, which take clicks.
    HideDialogItem(d, kTypeArea);
    MYICONUTILS_LOADICONSUBSTITUTENORESOURCE(d, kHelpIconFamily, kHelpPlace, Str255(), kHelpButton);
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseSizeMask;
    style.font = -2;  // the small system font
    style.size = 10;
    for (DialogItemIndex item = 1; item <= CountDITL(d); ++item)
        if (ControlHandle c = ItemControl(d, item)) SetControlFontStyle(c, &style);
    HideDialogItem(d, kAccruedButton);
    utilities::SetCheckBox(d, kFedBox, fedBox_);
    utilities::SetCheckBox(d, kStateBox, stateBox_);
    // The account pop-up serves only a new item, because Save writes an accounting link only when
    // it appends one.
    if (!isNew_) ShowItems(d, {kAccountPopup, kAccountCaption, kAccountHeading, kAccountFrame}, false);
    SetWTitle(GetDialogWindow(d), Str255(isNew_ ? kNewTitle : kEditTitle));
    BuildFields();

    BuildMenus();
    RCNFUTILS_SETRCNFTEXTFROMINDEX(fields_, kTitleField, openTitle_);
    // The type decides which pair of texts the two shared fields start with.
    const SmallInt typeItem = PopupValue(d, kTypePopup);
    RCNFUTILS_SETRCNFTEXTFROMINDEX(fields_, kField2, FactorType(typeItem) ? factorText_ : bonusFedText_);
    RCNFUTILS_SETRCNFTEXTFROMINDEX(fields_, kField3, FactorType(typeItem) ? perHourText_ : bonusStateText_);
    RCNFUTILS_SETRCNFTEXTFROMINDEX(fields_, kAmountField, amountText_);
    ChooseScope();
    // The company's differential choices; in scope 4 the employee's own replace them below.
    if (scope_ != kScopeEmployee) HANDLEGLOBALLOCALSWAP(false);
    lastType_ = PopupValue(d, kTypePopup);
    lastMethod_ = PopupValue(d, kMethodPopup);
    help_ = hmhelp::OpenDialogHelp(GetDialogWindow(d));

    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));
    SETWINDOWFORMETHOD();
    // Item 1 is passed as the type being left because it is a plain one. Passing the real type
    // would make the routine read the fields back into the working texts as if the user had left
    // that layout.
    SETWINDOWFORTYPE(1);
    currentField_ = RCNFUTILS_RETURNFIRSTAPPLICABLEFIELD(fields_);
    // Showing fields can leave several text records active, so only the current one stays so. Its
    // whole text is then selected, so that typing replaces it.
    for (BassTextHndl f = fields_; f; f = (**f).next)
        if (f != currentField_ && (**f).te) TEDeactivate((**f).te);
    if (currentField_) {
        TESetSelect(0, 32767, (**currentField_).te);
        TEActivate((**currentField_).te);
    }
    // This comes after the current field has been chosen, because it locks the title and has to
    // move the insertion point if that is where it stands.
    if (scope_ == kScopeEmployee) HANDLEGLOBALLOCALSWAP(true);
    UTILITIES_SETUPMM(d);
    return true;
}

// ---------------------------------------------------------------------------
// Layouts.

void IncomeEditor::ShowField(SmallInt n, const Str255& text) {
    // The text is replaced in any case. A hidden field is then brought up, a visible one becomes
    // the current field with its text selected, and a display-only one gets nothing more than the
    // text.
    RCNFUTILS_SETRCNFTEXTFROMINDEX(fields_, n, text);
    BassTextHndl f = Field(n);
    if (f && (**f).hidden) {
        RCNFUTILS_SHOWRCNFFIELD(dialog_, fields_, currentField_, n);
    } else if (f && (**f).displayKind != kDisplayOnly) {
        if (currentField_ && currentField_ != f && (**currentField_).te) TEDeactivate((**currentField_).te);
        currentField_ = f;
        TESetSelect(0, 32767, (**f).te);
        TEActivate((**f).te);
    }
}

void IncomeEditor::HideField(SmallInt n) { RCNFUTILS_HIDERCNFFIELD(dialog_, fields_, currentField_, n); }

// First saves the texts of the layout being left, then sets up the one now chosen. If a factor of
// 1.5 was typed for item 9 and the user goes to the bonus type and back, field 2 shows the federal
// rate in between and 1.5 again afterwards.
void IncomeEditor::SETWINDOWFORTYPE(SmallInt previousTypeItem) {
    DialogPtr d = dialog_;
    // The texts of the layout being left.
    if (previousTypeItem == kBonusItem && bonusShown_) {
        // Only while bonusShown_ is set do the fields hold bonus rates; otherwise they were hidden
        // for this type and their texts mean something else.
        bonusFedText_ = FieldText(kField2);
        bonusStateText_ = FieldText(kField3);
    } else if (previousTypeItem == kDiff1TypeItem) {
        factorText_ = FieldText(kField2);
    } else if (previousTypeItem == kDiff2TypeItem) {
        factorText_ = FieldText(kField2);
        perHourText_ = FieldText(kField3);
    } else if (previousTypeItem == kDiff4TypeItem) {
        perHourText_ = FieldText(kField3);
    }
    HideDialogItem(d, kAccruedButton);
    const SmallInt type = PopupValue(d, kTypePopup);
    if (type == kBonusItem && !bonusShown_) {
        // The flat rates of bonus wages are the shown employee's own, kept in
        // his record: with no employee whose setting of this item is shown
        // (a new item, nobody loaded) there is nobody to keep them for, and
        // the boxes are not offered.
        ShowItems(d, {kFedBox, kFedCaption, kField2Place, kField2Unit, kStateBox, kStateCaption, kField3Place,
                      kField3Unit},
                  false);
        HideField(kField2);
        HideField(kField3);
    } else if (type == kBonusItem) {
        ShowItems(d, {kFedBox, kFedCaption, kField2Unit, kStateBox, kStateCaption, kField3Unit}, true);
        SetCaption(kFedCaption, kOverrideFederal);
        SetCaption(kStateCaption, kOverrideState);
        ShowField(kField2, bonusFedText_);
        ShowField(kField3, bonusStateText_);
    } else if (FactorType(type)) {
        // Item 8 shows the factor, 9 the factor and an hourly amount, 10 only the regular-rate
        // caption, and 11 that caption with an hourly amount.
        const bool perHour = type == kDiff2TypeItem || type == kDiff4TypeItem;
        ShowItems(d, {kFedBox, kField2Unit, kStateBox, kField3Unit, kTablePopup}, false);
        ShowItems(d, {kFedCaption}, true);
        ShowItems(d, {kStateCaption}, perHour);
        const bool factor = type == kDiff1TypeItem || type == kDiff2TypeItem;
        SetCaption(kFedCaption, factor ? kRegularRateTimes : kPaidAtRegularRate);
        if (perHour) SetCaption(kStateCaption, kPlusPerHour);
        if (factor)
            ShowField(kField2, factorText_);
        else
            HideField(kField2);
        if (perHour)
            ShowField(kField3, perHourText_);
        else
            HideField(kField3);
    } else {
        ShowItems(d, {kFedBox, kFedCaption, kField2Place, kField2Unit, kStateBox, kStateCaption, kField3Place,
                      kField3Unit},
                  false);
        HideField(kField2);
        HideField(kField3);
        if (type >= kVacationItem && type <= kSickItem && OKTOSHOW35()) ShowDialogItem(d, kAccruedButton);
    }
    // Draw frames this area only when it holds settings, so the frame has to be painted or erased
    // after each change of layout.
    Invalidate(kTypeArea);
}

// The table method puts the table pop-up in place of the amount and the differentials. The
// amount's text stays in its hidden field, so it is back when another method is chosen, and Save
// still reads it.
void IncomeEditor::SETWINDOWFORMETHOD() {
    DialogPtr d = dialog_;
    if (PopupValue(d, kMethodPopup) == kTableMethodItem) {
        // The choice is taken from the menu's mark, which outlasts the hiding of the pop-up;
        // without a mark the first item is used.
        AttachMenu(d, kTablePopup, tableMenu_, std::max<SmallInt>(NEWUTILS_RETURNITEMSELECTED(tableMenu_), 1));
        ShowDialogItem(d, kTablePopup);
        ShowItems(d, {kAmountCaption, kDiff1Caption, kDiff1Popup, kDiff2Caption, kDiff2Popup}, false);
        HideField(kAmountField);
    } else {
        HideDialogItem(d, kTablePopup);
        ShowItems(d, {kAmountCaption, kDiff1Caption, kDiff1Popup, kDiff2Caption, kDiff2Popup}, true);
        // The field is given its own text again: the call is made for its other effect, which is
        // to show the field and make it current.
        ShowField(kAmountField, FieldText(kAmountField));
    }
    Invalidate(kMethodArea);
}

// One set of pop-ups serves both override records; this loads them from the employee's record or
// the company's. For the employee's record it also locks the title and the type, which belong to
// the definition.
void IncomeEditor::HANDLEGLOBALLOCALSWAP(bool toLocal) {
    DialogPtr d = dialog_;
    const IncomeOverrideRec& o = toLocal ? employeeOverride_ : companyOverride_;
    // The first choice is kept in bits 0 to 3, the second in the same way from kOverrideDiff2Shift
    // up. With bit 2 and the second group's bit 1 set, the pop-ups show items 3 and 2; a group
    // without a set bit shows item 1. Save does the reverse.
    const int first = LowestBit(o.overrideFlags, 0, 3);
    const int second = LowestBit(o.overrideFlags, kOverrideDiff2Shift, kOverrideDiff2Shift + 3);
    SetPopupValue(d, kDiff1Popup, SmallInt(first >= 0 ? first + 1 : 1));
    SetPopupValue(d, kDiff2Popup, SmallInt(second >= 0 ? second - kOverrideDiff2Shift + 1 : 1));
    MarkOnly(diff1Menu_, PopupValue(d, kDiff1Popup));
    MarkOnly(diff2Menu_, PopupValue(d, kDiff2Popup));
    // Part code 255 makes a control inactive, 0 active again.
    if (ControlHandle type = ItemControl(d, kTypePopup)) HiliteControl(type, toLocal ? 255 : 0);
    BassTextHndl title = Field(kTitleField);
    // The insertion point has to leave the title before the title becomes display-only, as
    // HandleKey drops the keys typed into such a field.
    if (toLocal && title && currentField_ == title) RCNFUTILS_HANDLERCNFTAB(false, currentField_, fields_);
    if (title) {
        (**title).displayKind = toLocal ? kDisplayOnly : 0;
        if (toLocal && (**title).te) TEDeactivate((**title).te);
    }
    // The override's job by its menu number; item 1 (None) for no job or one not in the list.
    const SmallInt jobItem = JOBCOSTING_RETURNMENUITEMFROMJOB(o.jobId);
    SetPopupValue(d, kJobPopup, jobItem > 0 ? jobItem : 1);
    Invalidate(kTitlePlace);
}

// ---------------------------------------------------------------------------
// The loop.

// Whether the type's layout shows a box or caption of its own in the type area.
bool IncomeEditor::TypeAreaHoldsSettings() const {
    for (DialogItemIndex item : {kFedBox, kFedCaption, kStateBox, kStateCaption})
        if (!platform::IsDialogItemHidden(dialog_, item)) return true;
    return false;
}

// The frames come before DrawDialog so that the items are drawn over them, and the fields come
// last because they are not dialog items and DrawDialog does not draw them. BeginUpdate and
// EndUpdate must stay paired, or the window's update region is not handled properly.
void IncomeEditor::Draw() {
    WindowPtr w = GetDialogWindow(dialog_);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    BeginUpdate(w);
    Rect all{};
    GetPortBounds(GetWindowPort(w), &all);
    EraseRect(&all);
    if (!platform::IsDialogItemHidden(dialog_, kAccountFrame))
        UTILITIES_FRAMERECT3D(platform::DialogItemRect(dialog_, kAccountFrame));
    // The type's own settings are framed whole; a type without any leaves
    // no empty frame.
    if (TypeAreaHoldsSettings()) UTILITIES_FRAMERECT3D(platform::DialogItemRect(dialog_, kTypeArea));
    DrawDialog(dialog_);
    MYICONUTILS_UPDATEWINDOWICONS(w);
    for (BassTextHndl f = fields_; f; f = (**f).next) {
        if ((**f).hidden || !(**f).te) continue;
        if ((**f).displayKind == kDisplayOnly) {
            Rect view = (**(**f).te).viewRect;
            EraseRect(&view);
            TEUpdate(&view, (**f).te);
        } else {
            basstext::DrawField(f);
        }
    }
    EndUpdate(w);
    SetPort(saved);
}

// Sets item only for keys that press a button and leaves it at 0 otherwise. Those keys are tested
// first so that they work even when no field can take typing.
void IncomeEditor::HandleKey(const EventRecord& event, DialogItemIndex& item) {
    const uint8_t ch = uint8_t(event.message & charCodeMask);
    const bool command = (event.modifiers & cmdKey) != 0;
    const bool shift = (event.modifiers & shiftKey) != 0;
    if (ch == kEnterCharCode || ch == kReturnCharCode) {
        item = kOK;
        return;
    }
    // The Clear key sends the same character code as Escape, so it is told apart here and left for
    // the field.
    if ((ch == kEscapeCharCode && !IsClearKey(event)) || (command && (ch == 'w' || ch == 'W'))) {
        item = kCancel;
        return;
    }
    if (!currentField_ || (**currentField_).displayKind == kDisplayOnly) return;
    // Command-A, C, X, V and Clear act on the field; other Command keys do nothing.
    if (command || IsClearKey(event)) {
        platform::TextFieldEditKey((**currentField_).te, event);
        return;
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(dialog_));
    // Backspace and the arrow keys go straight to the field. Other characters have to pass the
    // field's input check first, which keeps letters out of the number fields.
    if (ch == kTabCharCode) {
        RCNFUTILS_HANDLERCNFTAB(shift, currentField_, fields_);
    } else if (ch == kBackspaceCharCode || (ch >= kLeftArrowCharCode && ch <= kDownArrowCharCode) ||
               RCNFUTILS_CHECKRCNFTEXT(currentField_, ch, shift)) {
        TEKey(SmallInt(ch), (**currentField_).te);
    }
    SetPort(saved);
}

// True means that the click has been dealt with and must not reach the dialog as well.
bool IncomeEditor::HandleFieldClick(const EventRecord& event) {
    WindowPtr w = nullptr;
    if (FindWindow(event.where, &w) != inContent || w != GetDialogWindow(dialog_)) return false;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    // The event gives global coordinates while the fields' rectangles are local to the window, so
    // its port has to be current for the conversion.
    Point local = event.where;
    GlobalToLocal(&local);
    SetPort(saved);
    for (BassTextHndl f = fields_; f; f = (**f).next) {
        if ((**f).hidden || !(**f).te || !PtInRect(local, &(**(**f).te).viewRect)) continue;
        // A display-only field takes no clicks.
        if ((**f).displayKind == kDisplayOnly) return true;
        return RCNFUTILS_CHECKMDRCNF(dialog_, event, currentField_, fields_);
    }
    return false;
}

// Handles one event and returns the item hit, or 0 when there is nothing for ItemAction to do.
DialogItemIndex IncomeEditor::NextItem() {
    EventRecord event{};
    // Waits at most 15 ticks, a quarter of a second, so that TEIdle is called often enough to
    // blink the insertion point.
    WaitNextEvent(everyEvent, &event, 15, nullptr);
    if (currentField_ && (**currentField_).te) TEIdle((**currentField_).te);
    DialogItemIndex item = 0;
    switch (event.what) {
    case keyDown:
    case autoKey:
        HandleKey(event, item);
        return item;
    case updateEvt:
        // Only the editor's own window is drawn here; updates of other windows go on to the
        // general handler below.
        if (EventWindow(event) == GetDialogWindow(dialog_)) {
            Draw();
            return 0;
        }
        break;
    case mouseDown:
        // The text record is handed over only if the current field can be edited, so a
        // display-only title is left out.
        if (UTILITIES_HANDLEMMMDOWN(event, dialog_,
                                    currentField_ && (**currentField_).displayKind != kDisplayOnly
                                        ? (**currentField_).te
                                        : nullptr))
            return 0;
        if (HandleFieldClick(event)) return 0;
        break;
    default: break;
    }
    SmallInt command = 0;
    utilities::ModalEventOptions options;
    options.helpViewer = &help_;
    item = utilities::HandleModalDialogEvent(dialog_, event, options, &command);
    // A hit on an icon button is reported by one shared code, and the item that was hit comes back
    // in command.
    if (item == utilities::kIconButtonHit) item = command;
    return item;
}

void IncomeEditor::ItemAction(DialogItemIndex item) {
    DialogPtr d = dialog_;
    switch (item) {
    case kHelpButton:
        hmhelp::ShowDialogHelp(help_, GetDialogWindow(d), isNew_ ? 24 : 26);
        break;
    case kTypePopup: {
        const SmallInt now = PopupValue(d, kTypePopup);
        MarkOnly(typeMenu_, now);
        // lastType_ has to be updated after this call, since the texts being left are saved
        // according to the old type.
        if (!(PlainType(lastType_) && PlainType(now))) SETWINDOWFORTYPE(lastType_);
        lastType_ = now;
        break;
    }
    case kMethodPopup: {
        const SmallInt now = PopupValue(d, kMethodPopup);
        MarkOnly(methodMenu_, now);
        if (!(AmountMethod(lastMethod_) && AmountMethod(now))) SETWINDOWFORMETHOD();
        lastMethod_ = now;
        break;
    }
    case kTablePopup: MarkOnly(tableMenu_, PopupValue(d, kTablePopup)); break;
    case kDiff1Popup: MarkOnly(diff1Menu_, PopupValue(d, kDiff1Popup)); break;
    case kDiff2Popup: MarkOnly(diff2Menu_, PopupValue(d, kDiff2Popup)); break;
    case kFedBox:
    case kFedCaption: utilities::ToggleCheckBox(d, kFedBox); break;
    case kStateBox:
    case kStateCaption: utilities::ToggleCheckBox(d, kStateBox); break;
    case kAccruedButton: {
        // The accrued-hours settings of the item: vacation, holiday, personal
        // and sick items are kinds 1, 3, 4 and 2.
        static constexpr SmallInt kKinds[] = {1, 3, 4, 2};
        const SmallInt type = PopupValue(d, kTypePopup);
        // The range check keeps the index inside the table of four: item 17 takes entry 1, which
        // is kind 3, while a missing control gives 0 and is refused.
        if (type >= kVacationItem && type <= kSickItem) {
            HOURSCALCULATORS_HOURSCONFIGURATION(kKinds[type - kVacationItem], index_);
            SetPortWindowPort(GetDialogWindow(d));
        }
        break;
    }
    case kJobPopup:
        // Item 2 of the jobs menu is a command and not a job, so the pop-up is put back to item 1
        // afterwards.
        if (PopupValue(d, kJobPopup) == 2) {
            // The job list is edited; the jobs menu is built again from it.
            JOBCOSTING_EDITJOBLIST();
            MenuRef jobs = GLOBALVARIABLES_EDITVARIABLEJOBSMENU;
            // Only a menu the editor built is replaced here. The global must then point to the new
            // menu, because the old one has been disposed.
            if (jobs && jobs == jobsMenu_) {
                DeleteMenu(GetMenuID(jobsMenu_));
                DisposeMenu(jobsMenu_);
                jobsMenu_ = NewMenu(kJobsMenu, Str255("Jobs"));
                V11InsertJobsMenu(jobsMenu_);
                InsertMenu(jobsMenu_, hierMenu);
                jobs = GLOBALVARIABLES_EDITVARIABLEJOBSMENU = jobsMenu_;
            }
            AttachMenu(d, kJobPopup, jobs, 1);
            SetPopupValue(d, kJobPopup, 1);
        }
        break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Saving.

bool IncomeEditor::AppendItem() {
    // Adds item_ as the last record of the item file and takes its position as the index.
    const Str255 file = ItemFileNameOfKind(kItemIncome);
    SmallInt ref = 0;
    if (file.empty() || CARBONSUPPORT_FSOPEN(file, GLOBALVARIABLES_ALTVREFS[kItemFolderSlot], &ref) != noErr)
        return false;
    LongInt end = 0;
    GetEOF(ref, &end);
    end -= end % kRecordSize;  // a cut record at the end is written over
    GLOBALVARIABLES_THEERR = SetFPos(ref, fsFromStart, end);
    if (GLOBALVARIABLES_THEERR == noErr) {
        LongInt count = kRecordSize;
        GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(ref, &count, &item_, "IncWithRec");
    }
    // An error on closing counts as a failed write, but does not replace an earlier error.
    const OSErr closed = FSClose(ref);
    if (GLOBALVARIABLES_THEERR == noErr) GLOBALVARIABLES_THEERR = closed;
    if (GLOBALVARIABLES_THEERR != noErr) return false;
    // Set only after the write and the close have succeeded. A file with three whole records and
    // part of a fourth is written from the end of the third, and the new item gets index 3.
    index_ = SmallInt(end / kRecordSize);
    return true;
}

void IncomeEditor::WriteItem() {
    const Str255 file = ItemFileNameOfKind(kItemIncome);
    SmallInt ref = 0;
    if (file.empty() || CARBONSUPPORT_FSOPEN(file, GLOBALVARIABLES_ALTVREFS[kItemFolderSlot], &ref) != noErr) return;
    // The record is overwritten in place, so index_ must already be valid: AppendItem is the way
    // for a new item.
    GLOBALVARIABLES_THEERR = SetFPos(ref, fsFromStart, LongInt(index_) * kRecordSize);
    if (GLOBALVARIABLES_THEERR == noErr) {
        LongInt count = kRecordSize;
        GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(ref, &count, &item_, "IncWithRec");
    }
    const OSErr closed = FSClose(ref);
    if (GLOBALVARIABLES_THEERR == noErr) GLOBALVARIABLES_THEERR = closed;
}

// An employee file starts with one NewRecord, followed by OtherRecords up to its end. The pass
// rewrites in place each income setting that names this item. sharedOverrideID goes in and out: it
// carries one override number from file to file for settings that have none.
void IncomeEditor::UpdateEmployeeFile(const Str255& name, bool isCurrent, SmallInt& sharedOverrideID) {
    // A name read from a list becomes a file name only when it is one plain name.
    if (!platform::IsGoodFileName(name)) return;
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot];
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(name, folder, &ref) != noErr) return;
    NewRecord master{};
    LongInt count = LongInt(sizeof master);
    // Without a complete master record the settings behind it cannot be located, so the file is
    // left untouched.
    if (PAYROLLVARIABLES_ADJREAD(ref, &count, &master, "NewRecord") != noErr || count != LongInt(sizeof master)) {
        FSClose(ref);
        return;
    }
    // The bonus overrides are the shown employee's own: nobody else's change.
    if (isCurrent && bonusShown_) {
        auto setBit = [](LongInt& word, SmallInt bit, bool on) {
            word = on ? (word | Bit(bit)) : (word & ~Bit(bit));
        };
        setBit(master.flags, efFedBonusRate, fedBox_);
        setBit(master.flags, efStateBonusRate, stateBox_);
        // The rates are stored only for the bonus type. For other types Save has filled the same
        // two texts with the factor and the hourly amount, which would otherwise end up as tax
        // rates.
        if (PopupValue(dialog_, kTypePopup) == kBonusItem) {
            master.fedBonusRate = UTILITIES_TOREAL(bonusFedText_);
            master.stateBonusRate = UTILITIES_TOREAL(bonusStateText_);
        }
        // Rewriting the master record leaves the file mark at the first setting, just where
        // reading it had left it, and the loop below starts from there.
        if (SetFPos(ref, fsFromStart, 0) == noErr) {
            count = LongInt(sizeof master);
            GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(ref, &count, &master, "NewRecord");
        }
        // The loaded master record follows, so that a later save keeps it.
        if (GLOBALVARIABLES_MAINBLOCK) {
            NewRecord& loaded = *reinterpret_cast<NewRecord*>(*GLOBALVARIABLES_MAINBLOCK);
            setBit(loaded.flags, efFedBonusRate, fedBox_);
            setBit(loaded.flags, efStateBonusRate, stateBox_);
            if (PopupValue(dialog_, kTypePopup) == kBonusItem) {
                loaded.fedBonusRate = master.fedBonusRate;
                loaded.stateBonusRate = master.stateBonusRate;
            }
        }
    }
    // The employee's override record: the employee's own in scope 4, else the company's.
    IncomeOverrideRec written = companyOverride_;
    // The employee's own record keeps its remaining flags and values. Only the differential
    // choices and the job come from companyOverride_, where Save has put what the dialog shows.
    if (scope_ == kScopeEmployee && isCurrent) {
        written = employeeOverride_;
        written.overrideFlags = (written.overrideFlags & ~kOverrideChoiceBits) |
                                (companyOverride_.overrideFlags & kOverrideChoiceBits);
        written.jobId = companyOverride_.jobId;
    }
    for (;;) {
        // A short or failed read ends the pass, so a cut record at the end is neither interpreted
        // nor written.
        OtherRecord setting{};
        count = kOtherSize;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &setting, "OtherRecord") != noErr || count != kOtherSize) break;
        if (setting.kind != kItemIncome || setting.itemIndex != index_) continue;
        // Each employee may have an amount of their own, so it is replaced only if the user
        // changed the number in the dialog.
        if (amountChanged_) setting.amount = item_.amount;
        setting.methodWord = item_.methodWord;
        setting.typeWord = item_.typeWord;
        setting.exemptionID = item_.exemptionListID;
        setting.table = item_.fileName;
        // The factor and the hourly amount on show are the current employee's; other employees
        // keep theirs.
        if (isCurrent) {
            setting.limitOrFactor = item_.limit;
            setting.diffAmount = item_.extraPerHour;
        }
        // A setting with an override number keeps it; one without takes the shared number. If that
        // is still 0, the number the update gives back becomes the shared one, and the settings
        // that follow use it too.
        SmallInt id = SmallInt(setting.overrideID != 0 ? setting.overrideID : sharedOverrideID);
        if (DefaultBlock* defaults = Defaults()) {
            // The update routine is not told which file to use, so the employee file named in the
            // defaults is switched to this one for the call. The old name and folder must be put
            // back, because they belong to the loaded employee.
            const PStr<33> savedName = defaults->fileNames[kFileEmployee];
            const LongInt savedFolder = defaults->fileDirIDs[kFileEmployee];
            defaults->fileNames[kFileEmployee] = PStr<33>(name);
            defaults->fileDirIDs[kFileEmployee] = folder;
            JOBCOSTING_UPDATEINCOMEOVERRIDE(id, false, written);
            defaults = Defaults();
            defaults->fileNames[kFileEmployee] = savedName;
            defaults->fileDirIDs[kFileEmployee] = savedFolder;
        }
        if (setting.overrideID == 0 && sharedOverrideID == 0) sharedOverrideID = id;
        setting.overrideID = id;
        // Steps back over the record just read, so that the write replaces it and leaves the mark
        // at the next one.
        if (SetFPos(ref, fsFromMark, -kOtherSize) != noErr) break;
        count = kOtherSize;
        GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(ref, &count, &setting, "OtherRecord");
        if (GLOBALVARIABLES_THEERR != noErr) break;
    }
    const OSErr closed = FSClose(ref);
    if (GLOBALVARIABLES_THEERR == noErr) GLOBALVARIABLES_THEERR = closed;
}

void IncomeEditor::UpdateListEmployees(const Str255& currentFile, SmallInt& sharedOverrideID) {
    DefaultBlock* defaults = Defaults();
    if (!defaults) return;
    const Str255 list(defaults->fileNames[kFileEmployeeList]);
    if (!platform::IsGoodFileName(list)) return;
    // The names are collected and the list file is closed before any employee file is opened, so
    // the two are not open together.
    std::vector<Str255> names;
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(list, GLOBALVARIABLES_ALTVREFS[kEmployeeFolderSlot], &ref) != noErr) return;
    for (;;) {
        EZEntryRec entry{};
        LongInt count = LongInt(sizeof entry);
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, "EZEntryRec") != noErr || count != LongInt(sizeof entry))
            break;
        names.emplace_back(entry.name);
    }
    FSClose(ref);
    // The shown employee's file is written once, as the current employee's.
    for (const Str255& n : names)
        if (!EqualString(n, currentFile, false, false)) UpdateEmployeeFile(n, false, sharedOverrideID);
}

void IncomeEditor::WRITEACCOUNTINGLINK(SmallInt linkNumber) {
    // Items 1 and 2 of the menu are not accounts, so there is no link to write for them.
    if (!dialog_ || PopupValue(dialog_, kAccountPopup) <= 2) return;
    Str255 account = MenuText(accountMenu_, PopupValue(dialog_, kAccountPopup));
    Str255 fileName;
    const char* typeName = "QBLinkRec";
    switch (GLOBALVARIABLES_MENULINKTO) {
    case 1: fileName = Str255("BrovikLinks"); typeName = "BrovikLinkRec"; break;
    case 2: fileName = Str255("Foresight Links"); break;
    case 3: fileName = Str255("QBLinks"); break;
    default: return;
    }
#pragma pack(push, 2)
    // These structures are the record formats of the link files, hence the fixed packing and the
    // explicit pad byte.
    struct QBLink {
        SmallInt kind;
        SmallInt number;
        PStr<81> account;
        bool debit;
        uint8_t pad;
        LongInt amount;
        uint32_t next;
    };
    struct BrovikLink {
        SmallInt kind;
        SmallInt number;
        PStr<33> account;
        PStr<33> second;
        bool flag;
        uint8_t pad;
        LongInt amount;
        uint32_t next;
    };
#pragma pack(pop)
    // Appending relies on whole multiples of these sizes; a change of size would put new records
    // out of step with those already in a file.
    static_assert(sizeof(QBLink) == 96 && sizeof(BrovikLink) == 82);
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[kItemFolderSlot];
    SmallInt ref = 0;
    // A file that does not open is created and tried once more; if that fails too, no link is
    // written.
    if (CARBONSUPPORT_FSOPEN(fileName, folder, &ref) != noErr) {
        CARBONSUPPORT_CREATE(fileName, folder, FourCC("DivA"), FourCC("pref"));
        if (CARBONSUPPORT_FSOPEN(fileName, folder, &ref) != noErr) return;
    }
    // After the last whole record: a torn tail is never a record's start.
    if (SetMarkForAppend(ref, GLOBALVARIABLES_MENULINKTO == 1 ? LongInt(sizeof(BrovikLink)) : LongInt(sizeof(QBLink)),
                         "The link file \"" + Str255(fileName).utf8() + "\"") != noErr) {
        FSClose(ref);
        return;
    }
    if (GLOBALVARIABLES_MENULINKTO == 1) {
        BrovikLink link{};
        Str255 second;
        V11VARIABLEEDITORS_BROVIKSPLITSTRING(account, second);
        link.kind = kItemIncome;
        link.number = linkNumber;
        link.account = PStr<33>(account);
        link.second = PStr<33>(second);
        LongInt count = LongInt(sizeof link);
        GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(ref, &count, &link, typeName);
    } else {
        QBLink link{};
        link.kind = kItemIncome;
        link.number = linkNumber;
        link.account = PStr<81>(account);
        link.debit = true;
        LongInt count = LongInt(sizeof link);
        GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(ref, &count, &link, typeName);
    }
    FSClose(ref);
}

void IncomeEditor::AddDisplayEntry() {
    auto entry = reinterpret_cast<VERecInMemHndl>(NewHandleClear(Size(sizeof(VERecInMemRec))));
    if (!entry) return;
    // The list given by the caller goes first, then the global one. If both are empty, the new
    // entry becomes the head of the global list.
    VERecInMemHndl head = listHead_ ? listHead_ : GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME;
    PutDataInDisplayHandle(entry, item_, index_, kItemIncome);
    (**entry).next = nullptr;
    if (!head) {
        GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME = entry;
    } else {
        VERecInMemHndl last = head;
        while ((**last).next) last = (**last).next;
        (**last).next = entry;
    }
    // Unless all employees are being edited, the new item is assigned at once, and its entry is
    // marked to match.
    if (!V11VARIABLEEDITORS_G_EDITTINGALLEMPLOYEES) {
        V11AssignOne(entry);
        (**entry).assigned = true;
    }
}

bool IncomeEditor::NumbersReadable() {
    // Every number is read strictly before anything is asked or written; a
    // field refused is named and the dialog stays open.
    const bool bonus = PopupValue(dialog_, kTypePopup) == kBonusItem;
    // Fields 2 and 3 change their meaning with the type, and with it the name used in the message
    // and the upper limit. The hourly amount alone is kept as fixed point with two decimals, so
    // its limit is that of the cents value.
    const struct {
        SmallInt field;
        int decimals;  // 0: a rate or amount kept as a double
        const char* name;
        double high;   // each is 0 or more
    } numbers[] = {{kField2, 0, bonus ? "federal bonus rate" : "factor",
                    bonus ? utilities::kLargestPercentage : utilities::kLargestTypedAmount},
                   {kField3, bonus ? 0 : 2, bonus ? "state bonus rate" : "amount per hour",
                    bonus ? utilities::kLargestPercentage : utilities::LargestFixedPoint(2)},
                   {kAmountField, 0, "amount", utilities::kLargestTypedAmount}};
    // Fields the present layout hides are checked as well, because Save converts the texts of all
    // three whatever the type and method are.
    for (const auto& n : numbers) {
        const Str255 text = FieldText(n.field);
        if (utilities::FieldInRange(text, n.decimals, 0.0, n.high)) continue;
        utilities::StopMessage(utilities::NumberRefusedText(n.name, text, 0.0, n.high, n.decimals));
        rcnfutils::SelectWholeField(fields_, n.field, currentField_);
        return false;
    }
    return true;
}

IncomeEditor::SaveResult IncomeEditor::Save(Str255& title) {
    DialogPtr d = dialog_;
    if (!NumbersReadable()) return SaveResult::Stay;
    DefaultBlock* defaults = Defaults();
    // The question about the list comes before any change to the item, so declining it returns to
    // the dialog with nothing written.
    if (scope_ == kScopeListAndNewEmployee && !isNew_) {
        Str255 listName = defaults ? Str255(defaults->fileNames[kFileEmployeeList]) : Str255();
        bool update = true;
        const bool changed = PopupValue(d, kTypePopup) != openType_ ||
                             !EqualString(title, openTitle_, false, false);
        if (!V11VARIABLEEDITORS_RETURNUPDATELIST(listName, update, changed, title)) {
            SelectWindow(GetDialogWindow(d));
            CARBONSUPPORT_INVALIDATEWINDOW(GetDialogWindow(d));
            return SaveResult::Stay;
        }
        // UpdateListEmployees reads the list's name from the defaults, so the choice has to be
        // stored there for the passes below; Close puts the former name back.
        if ((defaults = Defaults())) defaults->fileNames[kFileEmployeeList] = PStr<33>(listName);
        if (!update) scope_ = kScopeList;
    }

    // The differential choices and the job of the override record.
    const SmallInt diff1 = PopupValue(d, kDiff1Popup);
    const SmallInt diff2 = PopupValue(d, kDiff2Popup);
    // Flags outside the two groups of choices are kept. With items 3 and 2 chosen, bit 2 and the
    // second group's bit 1 are set. If the first pop-up stands at item 1, both groups get their
    // first bit and the second pop-up is not consulted.
    LongInt flags = companyOverride_.overrideFlags & ~kOverrideChoiceBits;
    if (diff1 <= 1)
        flags |= Bit(0) | Bit(kOverrideDiff2Shift);
    else
        flags |= Bit(diff1 - 1) | Bit(diff2 + kOverrideDiff2Shift - 1);
    companyOverride_.overrideFlags = flags;
    // The job of a chosen jobs-menu item (above 2); None is no job. A job
    // that is not in the job list (shown as None) stays as it was.
    const LongInt shownJob = scope_ == kScopeEmployee ? employeeOverride_.jobId : companyOverride_.jobId;
    const SmallInt jobItem = PopupValue(d, kJobPopup);
    if (jobItem > 2) companyOverride_.jobId = JOBCOSTING_RETURNJOBFROMMENUITEM(jobItem);
    else if (jobItem == 1 && JOBCOSTING_RETURNMENUITEMFROMJOB(shownJob) != 0) companyOverride_.jobId = 0;
    else companyOverride_.jobId = shownJob;

    // The working texts.
    bonusFedText_ = factorText_ = FieldText(kField2);
    // The shared fields go into both sets of texts here; the type decides later which set counts.
    // The bonus rates are used only when the bonus type is chosen, while the record's limit and
    // extraPerHour are filled from the other set.
    bonusStateText_ = perHourText_ = FieldText(kField3);
    amountText_ = FieldText(kAmountField);
    fedBox_ = utilities::CheckBoxOn(d, kFedBox);
    stateBox_ = utilities::CheckBoxOn(d, kStateBox);

    // The record.
    item_.title = PStr<32>(title);
    item_.amount = UTILITIES_TOREAL(amountText_);
    // An exact comparison works because both numbers come from the same conversion of a text: an
    // unchanged text gives the identical value.
    amountChanged_ = item_.amount != shownAmount_;
    // The clamp turns the 0 of a missing control into 1, so that the shift in the next line is
    // never negative.
    const SmallInt type = std::clamp<SmallInt>(PopupValue(d, kTypePopup), 1, SmallInt(itLastBit + 1));
    item_.typeWord = (typeWord_ & ~kTypeBits) | Bit(type - 1);
    const SmallInt method = std::clamp<SmallInt>(PopupValue(d, kMethodPopup), 1, 5);
    item_.methodWord = (methodWord_ & ~kMethodMask) | Bit(kMethodBits[method - 1]);
    item_.position = 0;
    item_.description = PStr<255>();
    // The table name is kept only for the table method, and only if the menu lists real files; any
    // other method clears the old name.
    item_.fileName = PStr<32>();
    if (CARBONSUPPORT_BTST(item_.methodWord, kIncomeTableBit) && tablesInstalled_)
        item_.fileName = PStr<32>(MenuText(tableMenu_, PopupValue(d, kTablePopup)));
    item_.extraPerHour = UTILITIES_STRINGTODOLLAR(perHourText_, 2);
    item_.limit = UTILITIES_TOREAL(factorText_);
    item_.overrideID = overrideID_;
    item_.taxTableID = -1;
    std::memset(&item_.reserved, 0, sizeof item_.reserved);

    if (isNew_) {
        SmallInt id = 0;
        // The override record is stored first because the item record has to contain the number it
        // is given.
        JOBCOSTING_UPDATEINCOMEOVERRIDE(id, true, companyOverride_);
        overrideID_ = id;
        item_.overrideID = id;
        // This sets index_, which the accounting link and the display entry both need; neither is
        // made if the item could not be written.
        if (!AppendItem()) return SaveResult::Failed;
        WRITEACCOUNTINGLINK(SmallInt(index_ + 8));
        AddDisplayEntry();
        return SaveResult::Saved;
    }
    // Scopes 1 and 4 leave the company's definition and its override record as they are.
    if (scope_ == kScopeList || scope_ == kScopeListAndNewEmployee) {
        SmallInt id = SmallInt(overrideID_);
        JOBCOSTING_UPDATEINCOMEOVERRIDE(id, true, companyOverride_);
        overrideID_ = id;
        item_.overrideID = id;
        WriteItem();
    }
    // Starts as the company's override number, so a setting without one gets the same number in
    // its own file. The variable is passed on from file to file below.
    SmallInt sharedOverrideID = SmallInt(overrideID_);
    const Str255 currentFile = CurrentFile();
    if (scope_ == kScopeNewEmployee || scope_ == kScopeListAndNewEmployee)
        UpdateEmployeeFile(Str255(kStationeryFile), IsStationeryShown(), sharedOverrideID);
    if (scope_ == kScopeList || scope_ == kScopeListAndNewEmployee) UpdateListEmployees(currentFile, sharedOverrideID);
    // The shown employee's file is written last and only here, as UpdateListEmployees leaves it
    // out. If the new-employee settings are shown, the pass above has already treated them as the
    // current employee.
    if (scope_ != kScopeNewEmployee && !IsUntitled() && !IsStationeryShown())
        UpdateEmployeeFile(currentFile, true, sharedOverrideID);
    if (current_) PutDataInDisplayHandleNoReset(current_, item_, (**current_).index);
    return SaveResult::Saved;
}

// Also runs when Open could not create the dialog, so whatever may not exist yet is tested first.
// The fields go before the window they are drawn in.
void IncomeEditor::Close() {
    RCNFUTILS_KILLRCNFS(fields_);
    fields_ = nullptr;
    currentField_ = nullptr;
    if (dialog_) {
        MYICONUTILS_KILLICONS(GetDialogWindow(dialog_));
        DisposeDialog(dialog_);
        dialog_ = nullptr;
    }
    HMHELPMANAGER_HMSHUTDOWN(help_);
    // The global may point to jobsMenu_, which is disposed just below, so it is cleared first.
    GLOBALVARIABLES_EDITVARIABLEJOBSMENU = nullptr;
    for (MenuRef* m : {&jobsMenu_, &scopeMenu_, &diff2Menu_, &diff1Menu_, &accountMenu_, &tableMenu_, &codeMenu_,
                       &methodMenu_, &typeMenu_}) {
        if (!*m) continue;
        // A menu has to leave the menu list before it is disposed, or the list would keep a handle
        // that is no longer valid.
        DeleteMenu(GetMenuID(*m));
        DisposeMenu(*m);
        *m = nullptr;
    }
    if (DefaultBlock* defaults = Defaults()) defaults->fileNames[kFileEmployeeList] = PStr<33>(savedListName_);
    if (savedPort_) SetPort(savedPort_);
}

bool IncomeEditor::Run(SmallInt& index, Str255& title) {
    GetPort(&savedPort_);
    title = Str255();
    // Nothing has been opened or changed at this point, so a refusal needs no Close.
    if (!Load()) return false;
    if (DefaultBlock* defaults = Defaults()) savedListName_ = Str255(defaults->fileNames[kFileEmployeeList]);
    if (!Open()) {
        Close();
        return false;
    }
    // Read only now, because the pop-up has no value before Open has attached its menu.
    openType_ = PopupValue(dialog_, kTypePopup);
    bool saved = false;
    for (;;) {
        const DialogItemIndex item = NextItem();
        if (item == kCancel) break;
        if (item != kOK) {
            ItemAction(item);
            continue;
        }
        Str255 typed = FieldText(kTitleField);
        // The comparison is exact, so a change of case alone also has the title checked. An
        // unchanged title of an existing item is accepted as it is.
        const bool titleChanged = !(typed == openTitle_);
        if ((isNew_ || titleChanged) && !V11VARIABLEEDITORS_TITLEOK(typed, current_)) {
            CARBONSUPPORT_INVALIDATEWINDOW(GetDialogWindow(dialog_));
            continue;
        }
        const SaveResult result = Save(typed);
        if (result == SaveResult::Stay) continue;
        // A new item that the item file cannot take ends the dialog unsaved.
        saved = result == SaveResult::Saved;
        if (saved) title = typed;
        break;
    }
    Close();
    // The caller's index changes only when a new item was saved; title, by contrast, is emptied at
    // the start and filled only by a save.
    if (saved && isNew_) index = index_;
    return saved;
}

}  // namespace

bool V11EditIncome(SmallInt& index, Str255& title, VERecInMemHndl current, VERecInMemHndl listHead) {
    IncomeEditor editor(index, current, listHead);
    return editor.Run(index, title);
}

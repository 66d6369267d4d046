#include "taxtables/RivodadiSupportMenus.h"

#include <string>
#include <utility>
#include <vector>

#include "app/GlobalVariables.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Menus.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/engine/RBQueries.h"
#include "ui/Utilities.h"

LongInt RIVODADISUPPORT_G_FEDERALLOCATIONID = 0;
LongInt RIVODADISUPPORT_G_STATELOCATIONID = 0;
LongInt RIVODADISUPPORT_G_LOCALSTATELOCATIONID = 0;
LongInt RIVODADISUPPORT_G_LOCALLOCALLOCATIONID = 0;
LongInt RIVODADISUPPORT_G_LASTFEDSELECT = -1;
LongInt RIVODADISUPPORT_G_LASTSTATESELECT = -1;
LongInt RIVODADISUPPORT_G_LASTLOCALSELECT = -1;
bool RIVODADISUPPORT_G_CHANGEDSOMETHING = false;
bool RIVODADISUPPORT_G_RBEDITDEDUCTION = false;
bool RIVODADISUPPORT_G_RBLIMITBYTYPE = false;

void RIVODADISUPPORT_RESETMENUGLOBALS() {
    RIVODADISUPPORT_G_FEDERALLOCATIONID = 0;
    RIVODADISUPPORT_G_STATELOCATIONID = 0;
    RIVODADISUPPORT_G_LOCALSTATELOCATIONID = 0;
    RIVODADISUPPORT_G_LOCALLOCALLOCATIONID = 0;
    RIVODADISUPPORT_G_LASTFEDSELECT = -1;
    RIVODADISUPPORT_G_LASTSTATESELECT = -1;
    RIVODADISUPPORT_G_LASTLOCALSELECT = -1;
    RIVODADISUPPORT_G_CHANGEDSOMETHING = false;
    RIVODADISUPPORT_G_RBEDITDEDUCTION = false;
    RIVODADISUPPORT_G_RBLIMITBYTYPE = false;
}
namespace {
const GlobalReset kResetMenuGlobals(&RIVODADISUPPORT_RESETMENUGLOBALS);
}  // namespace

namespace {

// The placeholder text of a new menu item, replaced at once by the real one.
const Str255 kPlaceholder("deruvud");

// The engine's lists, given back when they go out of scope.
struct TaxList {
    RBTaxItemHndl head = nullptr;
    explicit TaxList(LongInt locationID) { RBLocationReturnTaxItems(locationID, false, &head); }
    ~TaxList() { RBClearTaxList(&head); }
    TaxList(const TaxList&) = delete;
    TaxList& operator=(const TaxList&) = delete;
};
struct LocationList {
    RBLocaleHndl head = nullptr;
    explicit LocationList(LongInt parentKey) { RBReturnSubLocations(parentKey, &head); }
    ~LocationList() { RBClearLocationList(&head); }
    LocationList(const LocationList&) = delete;
    LocationList& operator=(const LocationList&) = delete;
};

// The parent key of a location's sub-locations.
constexpr LongInt kSubLocationKey = 1024;

LongInt FederalLocation() { return RBReturnLocationFromStateID(RBReturnStateID("FE")); }
LongInt StatesKey() { return FederalLocation() + 1 + kSubLocationKey; }

MenuRef MenuOf(ControlHandle popup) { return popup ? GetControlPopupMenuHandle(popup) : nullptr; }

void EmptyMenu(MenuRef menu) {
    for (SmallInt k = CountMenuItems(menu); k >= 1; --k) DeleteMenuItem(menu, k);
}

void AppendText(MenuRef menu, const char* text) {
    AppendMenu(menu, kPlaceholder);
    SetMenuItemText(menu, CountMenuItems(menu), Str255::fromBytes(text ? text : ""));
}

// An empty pop-up whose one disabled item says why (shown as its value).
void LoadNote(ControlHandle popup, const char* note) {
    MenuRef menu = MenuOf(popup);
    if (!menu) return;
    EmptyMenu(menu);
    AppendMenu(menu, Str255(note));  // "(" makes it a disabled item
    SetControlMaximum(popup, CountMenuItems(menu));
}

// An empty pop-up: nothing to choose until the level above is chosen.
void ClearPopup(ControlHandle popup) {
    MenuRef menu = MenuOf(popup);
    if (!menu) return;
    EmptyMenu(menu);
    SetControlValue(popup, 0);
    SetControlMaximum(popup, 0);
}

bool Offered(RBTaxItemHndl item) {
    if (!RIVODADISUPPORT_G_RBLIMITBYTYPE) return true;
    return RIVODADISUPPORT_G_RBEDITDEDUCTION ? (**item).hasDeduction : (**item).hasEmployer;
}

// Shows item as the pop-up's choice: the one check mark, the value and the title.
void MarkChoice(ControlHandle popup, SmallInt item) {
    MenuRef menu = MenuOf(popup);
    if (!menu || item < 1 || item > CountMenuItems(menu)) return;
    for (SmallInt k = CountMenuItems(menu); k >= 1; --k) CheckMenuItem(menu, k, k == item);
    SetControlValue(popup, item);
    Str255 text;
    GetMenuItemText(menu, item, text);
    SetControlTitle(popup, text);
}

// The 1-based position of a location in a list, 0 when it is not there.
SmallInt PositionOf(RBLocaleHndl list, LongInt locationID) {
    SmallInt n = 0;
    for (RBLocaleHndl node = list; node != nullptr; node = (**node).next) {
        ++n;
        if ((**node).locationID == locationID) return n;
    }
    return 0;
}

LongInt TaxAt(LongInt locationID, SmallInt index) {
    TaxList taxes(locationID);
    RBTaxItemHndl item = RIVODADISUPPORT_RETURNTAXITEMFROMLIST(index, taxes.head);
    return item ? (**item).taxItemID : -1;
}

}  // namespace

// ---- Filling the pop-ups -----------------------------------------------------------

void RIVODADISUPPORT_LOADLOCATIONLIST(ControlHandle popup, RBLocaleHndl list) {
    MenuRef menu = MenuOf(popup);
    if (!menu) return;
    EmptyMenu(menu);
    for (RBLocaleHndl node = list; node != nullptr; node = (**node).next) AppendText(menu, (**node).name);
    SetControlMaximum(popup, CountMenuItems(menu));
}

void RIVODADISUPPORT_LOADSTATEMENU(ControlHandle popup) {
    LocationList states(StatesKey());
    RIVODADISUPPORT_LOADLOCATIONLIST(popup, states.head);
}

void RIVODADISUPPORT_LOADFEDMENU(ControlHandle popup) {
    RIVODADISUPPORT_G_FEDERALLOCATIONID = FederalLocation() + 1;
    RIVODADISUPPORT_LOADLOCATIONITEMS(popup, RIVODADISUPPORT_G_FEDERALLOCATIONID);
}

void RIVODADISUPPORT_LOADLOCATIONITEMS(ControlHandle popup, LongInt locationID) {
    MenuRef menu = MenuOf(popup);
    if (!menu) return;
    EmptyMenu(menu);
    TaxList taxes(locationID);
    for (RBTaxItemHndl node = taxes.head; node != nullptr; node = (**node).next)
        if (Offered(node)) AppendText(menu, (**node).displayName);
    if (CountMenuItems(menu) == 0) AppendMenu(menu, Str255("(Nothing available"));
    SetControlMaximum(popup, CountMenuItems(menu));
    SetControlValue(popup, 0);
}

void RIVODADISUPPORT_SELECTSTATEINMENU(ControlHandle popup, LongInt locationID) {
    LocationList states(StatesKey());
    if (SmallInt at = PositionOf(states.head, locationID)) MarkChoice(popup, at);
}

void RIVODADISUPPORT_SELECTLOCALITYINMENU(ControlHandle popup, LongInt locationID) {
    LocationList localities(RIVODADISUPPORT_G_LOCALSTATELOCATIONID + kSubLocationKey);
    if (SmallInt at = PositionOf(localities.head, locationID)) MarkChoice(popup, at);
}

void RIVODADISUPPORT_SHOWSTATETYPES(SmallInt index, ControlHandle popup) {
    LocationList states(StatesKey());
    if (RBLocaleHndl state = RIVODADISUPPORT_RETURNLOCATIONFROMLIST(index, states.head)) {
        RIVODADISUPPORT_G_STATELOCATIONID = (**state).locationID;
        RIVODADISUPPORT_LOADLOCATIONITEMS(popup, RIVODADISUPPORT_G_STATELOCATIONID);
    } else {
        ClearPopup(popup);
    }
    RIVODADISUPPORT_G_LASTSTATESELECT = -1;
}

void RIVODADISUPPORT_SHOWSTATELOCALITIES(SmallInt index, ControlHandle popup) {
    LocationList states(StatesKey());
    if (RBLocaleHndl state = RIVODADISUPPORT_RETURNLOCATIONFROMLIST(index, states.head)) {
        LocationList localities((**state).locationID + kSubLocationKey);
        if (localities.head) {
            RIVODADISUPPORT_G_LOCALSTATELOCATIONID = (**state).locationID;
            RIVODADISUPPORT_LOADLOCATIONLIST(popup, localities.head);
            SetControlValue(popup, 0);
        } else {
            LoadNote(popup, "(No localities defined");
            SetControlValue(popup, 1);
        }
    } else {
        ClearPopup(popup);
    }
    RIVODADISUPPORT_G_LASTLOCALSELECT = -1;
}

void RIVODADISUPPORT_SHOWLOCALTYPES(SmallInt index, ControlHandle popup) {
    LocationList localities(RIVODADISUPPORT_G_LOCALSTATELOCATIONID + kSubLocationKey);
    if (RBLocaleHndl locality = RIVODADISUPPORT_RETURNLOCATIONFROMLIST(index, localities.head)) {
        RIVODADISUPPORT_G_LOCALLOCALLOCATIONID = (**locality).locationID;
        RIVODADISUPPORT_LOADLOCATIONITEMS(popup, RIVODADISUPPORT_G_LOCALLOCALLOCATIONID);
    } else {
        ClearPopup(popup);
    }
    RIVODADISUPPORT_G_LASTLOCALSELECT = -1;
}

void RIVODADISUPPORT_HANDLEFEDERALTYPESELECT(SmallInt index) {
    RIVODADISUPPORT_G_LASTFEDSELECT = TaxAt(RIVODADISUPPORT_G_FEDERALLOCATIONID, index);
}

void RIVODADISUPPORT_HANDLESTATETYPESELECT(SmallInt index) {
    RIVODADISUPPORT_G_LASTSTATESELECT = TaxAt(RIVODADISUPPORT_G_STATELOCATIONID, index);
}

void RIVODADISUPPORT_HANDLELOCALTYPESELECT(SmallInt index) {
    RIVODADISUPPORT_G_LASTLOCALSELECT = TaxAt(RIVODADISUPPORT_G_LOCALLOCALLOCATIONID, index);
}

// ---- Lists -------------------------------------------------------------------------

RBLocaleHndl RIVODADISUPPORT_RETURNLOCATIONFROMLIST(SmallInt index, RBLocaleHndl list) {
    if (index < 1) return nullptr;
    RBLocaleHndl node = list;
    for (SmallInt n = 1; node != nullptr && n < index; ++n) node = (**node).next;
    return node;
}

RBTaxItemHndl RIVODADISUPPORT_RETURNTAXITEMFROMLIST(SmallInt index, RBTaxItemHndl list) {
    if (index < 1) return nullptr;
    SmallInt n = 0;
    for (RBTaxItemHndl node = list; node != nullptr; node = (**node).next)
        if (Offered(node) && ++n == index) return node;
    return nullptr;
}

SmallInt RIVODADISUPPORT_RETURNINDEXFROMTAXITEM(LongInt taxItemID, RBTaxItemHndl list) {
    SmallInt n = 0;
    for (RBTaxItemHndl node = list; node != nullptr; node = (**node).next) {
        if (!Offered(node)) continue;
        ++n;
        if ((**node).taxItemID == taxItemID) return n;
    }
    return -1;
}

void RIVODADISUPPORT_GETCONTROLTITLEFROMMENU(ControlHandle popup, Str255& title) {
    MenuRef menu = MenuOf(popup);
    if (!menu) return;
    GetMenuItemText(menu, GetControlValue(popup), title);
}

// ---- The tax picker ------------------------------------------------------------------

namespace {

constexpr SmallInt kPickerDialog = 14602;
constexpr SmallInt kFirstPickerMenu = 14601;
constexpr int kPickerMenuCount = 6;

enum : DialogItemIndex {
    kOK = 1,
    kCancel = 2,
    kRowLabel1 = 4,  // captions of the pop-up rows, set for the level shown
    kRowLabel2 = 5,
    kRowLabel3 = 6,
    kFederalRadio = 7,
    kStateRadio = 8,
    kLocalRadio = 9,
    kFederalTaxes = 10,
    kStates = 11,
    kStateTaxes = 12,
    kLocalStates = 13,
    kLocalities = 14,
    kLocalTaxes = 15,
};

enum class Level { Federal = 1, State = 2, Local = 3 };

const char* const kInvalidTablesText =
    "The Zeruvu Rivodadi which is currently installed is invalid and needs to be updated before you can select a "
    "tax from it.";
const char* const kSelectAllMenusText =
    "You need to select something from all menus beneath the tax type you've chosen.  If you can't find the tax, "
    "just select \"Not a tax\".";

void ProgramNameParam() { ParamText(Str255("Varezev"), Str255(), Str255(), Str255()); }

class TaxPicker {
public:
    TaxPicker(LongInt currentID, LongInt level) : currentID_(currentID), currentLevel_(level) {}
    ~TaxPicker() {
        if (dialog_) DisposeDialog(dialog_);
        for (MenuRef menu : menus_) {
            if (!menu) continue;
            DeleteMenu(GetMenuID(menu));
            DisposeMenu(menu);
        }
    }
    TaxPicker(const TaxPicker&) = delete;
    TaxPicker& operator=(const TaxPicker&) = delete;

    // The chosen id (currentID when nothing was chosen) and the chosen tax's name.
    LongInt run(Str255& title) {
        for (int k = 0; k < kPickerMenuCount; ++k) {
            menus_[k] = NewMenu(SmallInt(kFirstPickerMenu + k), Str255("none"));
            if (menus_[k]) InsertMenu(menus_[k], hierMenu);
        }
        ProgramNameParam();
        dialog_ = GetNewDialog(kPickerDialog, nullptr, kFirstWindowOfClass);
        if (!dialog_) return currentID_;
        for (int k = 0; k < kPickerMenuCount; ++k) {
            ControlHandle popup = Popup(DialogItemIndex(kFederalTaxes + k));
            if (!popup || !menus_[k]) continue;
            SetControlPopupMenuHandle(popup, menus_[k]);
            SetControlMinimum(popup, 0);  // value 0: nothing chosen yet
            SetControlValue(popup, 0);
        }
        RIVODADISUPPORT_LOADFEDMENU(Popup(kFederalTaxes));
        RIVODADISUPPORT_LOADSTATEMENU(Popup(kStates));
        RIVODADISUPPORT_LOADSTATEMENU(Popup(kLocalStates));
        SetDialogDefaultItem(dialog_, kOK);
        SetDialogCancelItem(dialog_, kCancel);
        select(Level::Federal);
        preselect();
        ShowWindow(GetDialogWindow(dialog_));
        SelectWindow(GetDialogWindow(dialog_));

        LongInt result = currentID_;
        DialogItemIndex item = 0;
        for (;;) {
            ModalDialog(nullptr, &item);
            if (item == kCancel) return currentID_;
            if (item == kOK) {
                if (accept(result, title)) return result;
                continue;
            }
            handle(item);
        }
    }

private:
    ControlHandle Popup(DialogItemIndex item) const { return UTILITIES_GETCHANDLE(dialog_, item); }

    void handle(DialogItemIndex item) {
        switch (item) {
        case kFederalRadio:
        case kStateRadio:
        case kLocalRadio:
            RIVODADISUPPORT_G_CHANGEDSOMETHING = true;
            select(Level(item - kFederalRadio + 1));
            break;
        case kFederalTaxes:
            RIVODADISUPPORT_G_CHANGEDSOMETHING = true;
            MarkChoice(Popup(item), GetControlValue(Popup(item)));
            RIVODADISUPPORT_HANDLEFEDERALTYPESELECT(GetControlValue(Popup(item)));
            break;
        case kStates:
            RIVODADISUPPORT_G_CHANGEDSOMETHING = true;
            MarkChoice(Popup(item), GetControlValue(Popup(item)));
            RIVODADISUPPORT_SHOWSTATETYPES(GetControlValue(Popup(item)), Popup(kStateTaxes));
            break;
        case kStateTaxes:
            RIVODADISUPPORT_G_CHANGEDSOMETHING = true;
            MarkChoice(Popup(item), GetControlValue(Popup(item)));
            RIVODADISUPPORT_HANDLESTATETYPESELECT(GetControlValue(Popup(item)));
            break;
        case kLocalStates:
            RIVODADISUPPORT_G_CHANGEDSOMETHING = true;
            MarkChoice(Popup(item), GetControlValue(Popup(item)));
            RIVODADISUPPORT_SHOWSTATELOCALITIES(GetControlValue(Popup(item)), Popup(kLocalities));
            // The taxes of the locality chosen before belong to another state.
            ClearPopup(Popup(kLocalTaxes));
            break;
        case kLocalities:
            RIVODADISUPPORT_G_CHANGEDSOMETHING = true;
            MarkChoice(Popup(item), GetControlValue(Popup(item)));
            RIVODADISUPPORT_SHOWLOCALTYPES(GetControlValue(Popup(item)), Popup(kLocalTaxes));
            break;
        case kLocalTaxes:
            RIVODADISUPPORT_G_CHANGEDSOMETHING = true;
            MarkChoice(Popup(item), GetControlValue(Popup(item)));
            RIVODADISUPPORT_HANDLELOCALTYPESELECT(GetControlValue(Popup(item)));
            break;
        default:
            break;
        }
    }

    // The level's radio button on, the other two off; its pop-ups shown with
    // their captions, the others hidden.
    void select(Level level) {
        level_ = LongInt(level);
        for (DialogItemIndex radio = kFederalRadio; radio <= kLocalRadio; ++radio)
            SetControlValue(Popup(radio), radio - kFederalRadio + 1 == level_ ? 1 : 0);
        struct Row {
            DialogItemIndex popup;
            const char* caption;
        };
        Row rows[3] = {};
        switch (level) {
        case Level::Federal: rows[0] = {kFederalTaxes, "Tax:"}; break;
        case Level::State:
            rows[0] = {kStates, "State:"};
            rows[1] = {kStateTaxes, "Tax:"};
            break;
        case Level::Local:
            rows[0] = {kLocalStates, "State:"};
            rows[1] = {kLocalities, "Locality:"};
            rows[2] = {kLocalTaxes, "Tax:"};
            break;
        }
        for (DialogItemIndex item = kFederalTaxes; item <= kLocalTaxes; ++item) {
            bool shown = false;
            for (const Row& row : rows) shown = shown || row.popup == item;
            if (shown)
                ShowDialogItem(dialog_, item);
            else
                HideDialogItem(dialog_, item);
        }
        for (int k = 0; k < 3; ++k) {
            const DialogItemIndex label = DialogItemIndex(kRowLabel1 + k);
            utilities::SetDialogItemString(dialog_, label, Str255(rows[k].caption ? rows[k].caption : ""));
        }
    }

    // Shows the current tax: its level, and its place in the menus.
    void preselect() {
        RIVODADISUPPORT_G_LASTFEDSELECT = -1;
        RIVODADISUPPORT_G_LASTSTATESELECT = -1;
        RIVODADISUPPORT_G_LASTLOCALSELECT = -1;
        switch (currentLevel_) {
        case 1: {
            select(Level::Federal);
            TaxList taxes(RIVODADISUPPORT_G_FEDERALLOCATIONID);
            MarkChoice(Popup(kFederalTaxes), RIVODADISUPPORT_RETURNINDEXFROMTAXITEM(currentID_, taxes.head));
            RIVODADISUPPORT_G_LASTFEDSELECT = currentID_;
            break;
        }
        case 2:
            select(Level::State);
            checkStateTaxes();
            RIVODADISUPPORT_G_LASTSTATESELECT = currentID_;
            break;
        case 3:
            select(Level::Local);
            checkLocalTaxes();
            RIVODADISUPPORT_G_LASTLOCALSELECT = currentID_;
            break;
        default:
            break;
        }
        RIVODADISUPPORT_G_CHANGEDSOMETHING = false;
    }

    void checkStateTaxes() {
        RIVODADISUPPORT_G_STATELOCATIONID = RBReturnLocationFromRBItem(currentID_);
        if (RIVODADISUPPORT_G_STATELOCATIONID <= 0) return;
        RIVODADISUPPORT_SELECTSTATEINMENU(Popup(kStates), RIVODADISUPPORT_G_STATELOCATIONID);
        RIVODADISUPPORT_SHOWSTATETYPES(GetControlValue(Popup(kStates)), Popup(kStateTaxes));
        TaxList taxes(RIVODADISUPPORT_G_STATELOCATIONID);
        MarkChoice(Popup(kStateTaxes), RIVODADISUPPORT_RETURNINDEXFROMTAXITEM(currentID_, taxes.head));
    }

    void checkLocalTaxes() {
        RIVODADISUPPORT_G_LOCALSTATELOCATIONID = RBReturnParentLocationFromRBItem(currentID_);
        if (RIVODADISUPPORT_G_LOCALSTATELOCATIONID <= 0) return;
        RIVODADISUPPORT_SELECTSTATEINMENU(Popup(kLocalStates), RIVODADISUPPORT_G_LOCALSTATELOCATIONID);
        RIVODADISUPPORT_SHOWSTATELOCALITIES(GetControlValue(Popup(kLocalStates)), Popup(kLocalities));
        RIVODADISUPPORT_G_LOCALLOCALLOCATIONID = RBReturnLocationFromRBItem(currentID_);
        if (RIVODADISUPPORT_G_LOCALLOCALLOCATIONID <= 0) return;
        RIVODADISUPPORT_SELECTLOCALITYINMENU(Popup(kLocalities), RIVODADISUPPORT_G_LOCALLOCALLOCATIONID);
        RIVODADISUPPORT_SHOWLOCALTYPES(GetControlValue(Popup(kLocalities)), Popup(kLocalTaxes));
        TaxList taxes(RIVODADISUPPORT_G_LOCALLOCALLOCATIONID);
        MarkChoice(Popup(kLocalTaxes), RIVODADISUPPORT_RETURNINDEXFROMTAXITEM(currentID_, taxes.head));
    }

    // OK: nothing changed keeps the current id; otherwise the level shown
    // must have a tax chosen, whose id and name are taken.
    bool accept(LongInt& result, Str255& title) {
        if (!RIVODADISUPPORT_G_CHANGEDSOMETHING) {
            result = currentID_;
            return true;
        }
        LongInt chosen = -1;
        DialogItemIndex taxPopup = kFederalTaxes;
        switch (level_) {
        case 2:
            chosen = RIVODADISUPPORT_G_LASTSTATESELECT;
            taxPopup = kStateTaxes;
            break;
        case 3:
            chosen = RIVODADISUPPORT_G_LASTLOCALSELECT;
            taxPopup = kLocalTaxes;
            break;
        default: chosen = RIVODADISUPPORT_G_LASTFEDSELECT; break;
        }
        if (chosen == -1) {
            utilities::StopMessage(Str255(kSelectAllMenusText));
            ProgramNameParam();
            return false;
        }
        result = chosen;
        // The name of the tax taken (not of one chosen at another level).
        title = Str255();
        RIVODADISUPPORT_GETCONTROLTITLEFROMMENU(Popup(taxPopup), title);
        return true;
    }

    LongInt currentID_;
    LongInt currentLevel_;  // the current tax's level
    LongInt level_ = 1;     // the level shown
    DialogPtr dialog_ = nullptr;
    MenuRef menus_[kPickerMenuCount] = {};
};

}  // namespace

LongInt RIVODADISUPPORT_GETRIVODADIID(LongInt currentID, LongInt level, bool deduction, Str255& title) {
    title = Str255();
    if (!RIVODADISUPPORT_G_RIVODADIVALID) {
        // The item keeps its tax: nothing can be chosen from tables that are not loaded.
        utilities::StopMessage(Str255(kInvalidTablesText));
        return currentID;
    }
    RIVODADISUPPORT_G_RBEDITDEDUCTION = deduction;
    RIVODADISUPPORT_G_RBLIMITBYTYPE = true;
    TaxPicker picker(currentID, level);
    Str255 chosenTitle;
    const LongInt result = picker.run(chosenTitle);
    title = chosenTitle;
    return result;
}

// ---- The start-up conversion wizard (dialog 14601) ------------------------------------

namespace {

constexpr SmallInt kWizardDialog = 14601;
constexpr DialogItemIndex kWizardNext = 1, kWizardBack = 2, kWizardTitle = 5, kNotATaxRadio = 6;
constexpr LongInt kItemBytes = LongInt(sizeof(IncWithRec));

// The side's sub-type of a tax that matches the item's type bit, 0 for none.
SmallInt WantedSubType(bool deduction, bool federal, LongInt typeWord) {
    const auto has = [typeWord](SmallInt bit) { return CARBONSUPPORT_BTST(typeWord, bit); };
    if (federal) {
        if (deduction) return has(dtFederal) ? 1 : has(dtSocialSecurity) ? 2 : has(dtMedicare) ? 3 : 0;
        return has(ctFUTA) ? 1 : has(ctSocialSecurity) ? 2 : has(ctMedicare) ? 3 : 0;
    }
    if (deduction)
        return has(dtState) ? 4 : has(dtPension) ? 7 : has(dtDisability) ? 8 : has(dtTraining) ? 9
               : has(dtUnemployment) ? 16 : 0;
    return has(ctSUTA) ? 4 : has(ctPension) ? 7 : has(ctDisability) ? 5 : has(ctTraining) ? 6 : 0;
}

// The items the wizard walks: every deduction, then every employer contribution.
struct WizardPage {
    SmallInt kind;
    SmallInt index;
};

class ConversionWizard {
public:
    ConversionWizard() = default;
    ~ConversionWizard() {
        if (dialog_) DisposeDialog(dialog_);
        for (MenuRef menu : menus_) {
            if (!menu) continue;
            DeleteMenu(GetMenuID(menu));
            DisposeMenu(menu);
        }
    }
    ConversionWizard(const ConversionWizard&) = delete;
    ConversionWizard& operator=(const ConversionWizard&) = delete;

    void run(const std::vector<WizardPage>& pages) {
        pages_ = pages;
        if (pages_.empty()) return;
        for (int k = 0; k < kPickerMenuCount; ++k) {
            menus_[k] = NewMenu(SmallInt(kFirstPickerMenu + k), Str255("none"));
            if (menus_[k]) InsertMenu(menus_[k], hierMenu);
        }
        RIVODADISUPPORT_G_RBLIMITBYTYPE = true;
        ProgramNameParam();
        dialog_ = GetNewDialog(kWizardDialog, nullptr, kFirstWindowOfClass);
        if (!dialog_) return;
        for (int k = 0; k < kPickerMenuCount; ++k) {
            ControlHandle popup = Popup(DialogItemIndex(kFederalTaxes + k));
            if (!popup || !menus_[k]) continue;
            SetControlPopupMenuHandle(popup, menus_[k]);
            SetControlMinimum(popup, 0);
            SetControlValue(popup, 0);
        }
        RIVODADISUPPORT_LOADFEDMENU(Popup(kFederalTaxes));
        RIVODADISUPPORT_LOADSTATEMENU(Popup(kStates));
        RIVODADISUPPORT_LOADSTATEMENU(Popup(kLocalStates));
        SetDialogDefaultItem(dialog_, kWizardNext);
        page_ = 0;
        show();
        ShowWindow(GetDialogWindow(dialog_));
        SelectWindow(GetDialogWindow(dialog_));
        // The wizard has no cancel: it ends with "Finish".
        for (;;) {
            DialogItemIndex item = 0;
            ModalDialog(nullptr, &item);
            if (item == kWizardNext) {
                if (!store()) continue;
                if (page_ + 1 >= pages_.size()) break;
                ++page_;
                show();
            } else if (item == kWizardBack) {
                if (page_ == 0 || !store()) continue;
                --page_;
                show();
            } else if (item == kNotATaxRadio) {
                RIVODADISUPPORT_G_CHANGEDSOMETHING = true;
                select(0);
            } else if (item >= kFederalRadio && item <= kLocalRadio) {
                RIVODADISUPPORT_G_CHANGEDSOMETHING = true;
                select(LongInt(item - kFederalRadio + 1));
            } else {
                handlePopup(item);
            }
        }
    }

private:
    ControlHandle Popup(DialogItemIndex item) const { return UTILITIES_GETCHANDLE(dialog_, item); }

    void handlePopup(DialogItemIndex item) {
        if (item < kFederalTaxes || item > kLocalTaxes) return;
        RIVODADISUPPORT_G_CHANGEDSOMETHING = true;
        const SmallInt value = SmallInt(GetControlValue(Popup(item)));
        MarkChoice(Popup(item), value);
        switch (item) {
        case kFederalTaxes: RIVODADISUPPORT_HANDLEFEDERALTYPESELECT(value); break;
        case kStates: RIVODADISUPPORT_SHOWSTATETYPES(value, Popup(kStateTaxes)); break;
        case kStateTaxes: RIVODADISUPPORT_HANDLESTATETYPESELECT(value); break;
        case kLocalStates:
            RIVODADISUPPORT_SHOWSTATELOCALITIES(value, Popup(kLocalities));
            ClearPopup(Popup(kLocalTaxes));
            break;
        case kLocalities: RIVODADISUPPORT_SHOWLOCALTYPES(value, Popup(kLocalTaxes)); break;
        default: RIVODADISUPPORT_HANDLELOCALTYPESELECT(value); break;
        }
    }

    // Level 0 not a tax (the pop-ups hidden), else federal, state or local.
    void select(LongInt level) {
        level_ = level;
        SetControlValue(Popup(kNotATaxRadio), level == 0 ? 1 : 0);
        for (DialogItemIndex radio = kFederalRadio; radio <= kLocalRadio; ++radio)
            SetControlValue(Popup(radio), radio - kFederalRadio + 1 == level ? 1 : 0);
        for (DialogItemIndex item = kFederalTaxes; item <= kLocalTaxes; ++item) {
            const bool shown = (level == 1 && item == kFederalTaxes) ||
                               (level == 2 && (item == kStates || item == kStateTaxes)) ||
                               (level == 3 && item >= kLocalStates);
            if (shown)
                ShowDialogItem(dialog_, item);
            else
                HideDialogItem(dialog_, item);
        }
    }

    bool readPage(IncWithRec& rec) const {
        return ReadItemRecord(pages_[page_].kind, pages_[page_].index, rec) == noErr;
    }

    // SETWINDOW: the page's item with the tax the tables propose for it.
    void show() {
        select(0);
        RIVODADISUPPORT_G_LASTFEDSELECT = RIVODADISUPPORT_G_LASTSTATESELECT = RIVODADISUPPORT_G_LASTLOCALSELECT = -1;
        RIVODADISUPPORT_G_CHANGEDSOMETHING = false;
        HiliteControl(Popup(kWizardBack), page_ == 0 ? 255 : 0);
        SetControlTitle(Popup(kWizardNext), Str255(page_ + 1 == pages_.size() ? "Finish" : "Next"));
        IncWithRec rec{};
        if (!readPage(rec)) return;
        const bool deduction = pages_[page_].kind == kItemDeduction;
        RIVODADISUPPORT_G_RBEDITDEDUCTION = deduction;
        RIVODADISUPPORT_LOADFEDMENU(Popup(kFederalTaxes));
        const LongInt type = rec.typeWord;
        const std::string title(Str255(rec.title).bytes());
        if (WantedSubType(deduction, true, type) != 0) {
            select(1);
            const SmallInt guess = RIVODADISUPPORT_MAKEAGUESS(deduction, true, Str255(), type);
            if (guess != -1) {
                MarkChoice(Popup(kFederalTaxes), guess);
                RIVODADISUPPORT_G_CHANGEDSOMETHING = true;
                RIVODADISUPPORT_HANDLEFEDERALTYPESELECT(guess);
            }
        } else if (const SmallInt sub = WantedSubType(deduction, false, type); sub != 0 && sub != 7) {
            select(2);
            const Str255 abbreviation = Str255::fromBytes(title.substr(0, 2));
            RIVODADISUPPORT_G_STATELOCATIONID = RBReturnLocationFromStateID(RBReturnStateID(abbreviation.utf8().c_str()));
            if (RIVODADISUPPORT_G_STATELOCATIONID > 0) {
                RIVODADISUPPORT_SELECTSTATEINMENU(Popup(kStates), RIVODADISUPPORT_G_STATELOCATIONID);
                RIVODADISUPPORT_SHOWSTATETYPES(SmallInt(GetControlValue(Popup(kStates))), Popup(kStateTaxes));
                const SmallInt guess = RIVODADISUPPORT_MAKEAGUESS(deduction, false, abbreviation, type);
                if (guess != -1) {
                    MarkChoice(Popup(kStateTaxes), guess);
                    RIVODADISUPPORT_G_CHANGEDSOMETHING = true;
                    RIVODADISUPPORT_HANDLESTATETYPESELECT(guess);
                }
            }
        } else if (deduction && BITCHECKER_DEDISLOCAL(type)) {
            select(3);
        }
        utilities::SetDialogItemString(dialog_, kWizardTitle, Str255(rec.title));
    }

    // GETWINDOW: the page's choice into its item; false keeps the page.
    bool store() {
        if (level_ == 0 || !RIVODADISUPPORT_G_CHANGEDSOMETHING) return true;
        const LongInt id = level_ == 1   ? RIVODADISUPPORT_G_LASTFEDSELECT
                           : level_ == 2 ? RIVODADISUPPORT_G_LASTSTATESELECT
                                         : RIVODADISUPPORT_G_LASTLOCALSELECT;
        if (id == -1) {
            utilities::StopMessage(Str255("You need to select something from all menus beneath the tax type you've chosen."));
            ProgramNameParam();
            return false;
        }
        IncWithRec rec{};
        if (!readPage(rec)) return true;
        rec.taxTableID = id;
        for (SmallInt bit = 10; bit <= 16; ++bit) rec.methodWord &= ~(LongInt(1) << bit);
        rec.methodWord |= LongInt(1) << 15;
        SmallInt ref = 0;
        if (HOpenDF(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[18], ItemFileNameOfKind(pages_[page_].kind), fsRdWrPerm,
                    &ref) == noErr) {
            LongInt count = kItemBytes;
            if (SetFPos(ref, fsFromStart, LongInt(pages_[page_].index) * kItemBytes) == noErr)
                KeepTheErr(PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("IncWithRec")));
            KeepTheErr(FSClose(ref));
        }
        return true;
    }

    std::vector<WizardPage> pages_;
    std::size_t page_ = 0;
    LongInt level_ = 0;
    DialogPtr dialog_ = nullptr;
    MenuRef menus_[kPickerMenuCount] = {};
};

}  // namespace

SmallInt RIVODADISUPPORT_MAKEAGUESS(bool deduction, bool federal, const Str255& state, LongInt typeWord) {
    const SmallInt wanted = WantedSubType(deduction, federal, typeWord);
    if (wanted == 0) return -1;
    const LongInt location = federal ? RIVODADISUPPORT_G_FEDERALLOCATIONID
                                     : RBReturnLocationFromStateID(RBReturnStateID(state.utf8().c_str()));
    if (location <= 0) return -1;
    const bool saved = RIVODADISUPPORT_G_RBEDITDEDUCTION;
    RIVODADISUPPORT_G_RBEDITDEDUCTION = deduction;
    TaxList taxes(location);
    SmallInt position = 0, guess = -1;
    for (RBTaxItemHndl item = taxes.head; item; item = (**item).next) {
        if (!Offered(item)) continue;
        ++position;
        const SmallInt subType = deduction ? (**item).deductionType : (**item).employerType;
        if (subType == wanted) guess = position;
    }
    RIVODADISUPPORT_G_RBEDITDEDUCTION = saved;
    return guess;
}

void RIVODADISUPPORT_RUNCONVERSIONWIZARD(const std::vector<std::pair<SmallInt, SmallInt>>& items) {
    std::vector<WizardPage> pages;
    for (const auto& [kind, index] : items) pages.push_back({kind, index});
    ConversionWizard().run(pages);
}

// The W-2 box mapping and its dialog (3505), the form print options and the
// federal-form item set with its dialog (820).
#include "yearend/BoxMapping.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "items/V11VEAssistant.h"
#include "platform/Dialogs.h"
#include "platform/Events.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/IdentityFields.h"
#include "ui/HMHelpManager.h"
#include "ui/Updateer.h"
#include "ui/Utilities.h"

W2MatchRec W2REPORTUTILS_THEW2MATCH{};
POptions W2REPORTUTILS_THEPOPTIONS{};
SmallInt W2REPORTUTILS_W2FICAIS = 0;
SmallInt W2REPORTUTILS_W2MEDICAREIS = 0;
SmallInt W2REPORTUTILS_W2FEDERALIS = 0;

namespace {

void ResetBoxMappingGlobals() {
    W2REPORTUTILS_THEW2MATCH = W2MatchRec{};
    W2REPORTUTILS_THEPOPTIONS = POptions{};
    W2REPORTUTILS_W2FICAIS = 0;
    W2REPORTUTILS_W2MEDICAREIS = 0;
    W2REPORTUTILS_W2FEDERALIS = 0;
}
const GlobalReset kResetBoxMapping(&ResetBoxMappingGlobals);

constexpr int kItemsSlot = 18;
constexpr int kGovernmentFormsSlot = 7;
constexpr const char* kW2MatchTypeName = "W2MatchHndl";
constexpr const char* kPOptionsTypeName = "W2DefHndl";
constexpr const char* kFedFormTypeName = "FedFormHndl";

// ---- Codes ---------------------------------------------------------------------------

// A code as stored: MacRoman, blanks around it dropped, at most two characters.
PStr<2> CodeOf(const std::string& utf8) {
    std::string bytes = Utf8ToMacRoman(utf8);
    const auto first = bytes.find_first_not_of(' ');
    if (first == std::string::npos) return PStr<2>();
    bytes = bytes.substr(first, bytes.find_last_not_of(' ') + 1 - first);
    return PStr<2>::fromBytes(bytes);
}

void SetCode(PStr<2>& whole, PStr<1>& letter, const std::string& code) {
    whole = CodeOf(code);
    letter = PStr<1>(whole);
}

using newprefs::CompanyFork;

// The stored mapping of the current resource file (an older record with its
// codes carried into the tail); false when there is none.
bool FetchW2Match(W2MatchRec& match) {
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(yearend::kW2MatchType, yearend::kW2MatchID, Str255(kW2MatchTypeName));
    if (!h) return false;
    const std::size_t size = std::size_t(std::max<Size>(GetHandleSize(h), 0));
    match = yearend::DefaultW2Match();
    std::memcpy(&match, *h, std::min(size, sizeof match));
    if (size < sizeof match) yearend::UpgradeOldW2Match(match);
    ReleaseResource(h);
    return true;
}

// Replaces or adds 'W2mt' 129 of the current resource file with match.
OSErr StoreW2Match(const W2MatchRec& match) {
    Handle h = Get1Resource(yearend::kW2MatchType, yearend::kW2MatchID);
    if (h) {
        SetHandleSize(h, Size(sizeof match));
        if (MemError() != noErr) {
            ReleaseResource(h);
            return memFullErr;
        }
    } else {
        h = NewHandle(Size(sizeof match));
        if (!h) return memFullErr;
        AddResource(h, yearend::kW2MatchType, yearend::kW2MatchID, Str255());
        if (const OSErr err = ResError(); err != noErr) {
            DisposeHandle(h);
            return err;
        }
    }
    std::memcpy(*h, &match, sizeof match);
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(kW2MatchTypeName));
    OSErr err = ResError();
    WriteResource(h);
    if (err == noErr) err = ResError();
    ReleaseResource(h);
    return err;
}

// ---- Item titles ---------------------------------------------------------------

// The titles of the item file named by defaults entry `entry`, in file order.
std::vector<Str255> ItemTitles(SmallInt entry) {
    std::vector<Str255> titles;
    if (!GLOBALVARIABLES_THEDEFAULTS) return titles;
    const Str255 name(TheDefaults().fileNames[entry]);
    SmallInt ref = 0;
    if (name.empty() || HOpenDF(kVolumeRefNum, GLOBALVARIABLES_ALTVREFS[kItemsSlot], name, fsRdPerm, &ref) != noErr)
        return titles;
    for (;;) {
        IncWithRec rec{};
        LongInt count = LongInt(sizeof rec);
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("IncWithRec")) != noErr || count != LongInt(sizeof rec))
            break;
        titles.push_back(Str255(rec.title));
    }
    FSClose(ref);
    return titles;
}

// Appends a title so that none of its characters is read as a menu command.
void AppendTitle(MenuRef menu, const Str255& title, const char* placeholder) {
    AppendMenu(menu, Str255(placeholder));
    SetMenuItemText(menu, CountMenuItems(menu), title);
}

// ---- The mapping dialog ---------------------------------------------------------------

constexpr SmallInt kMappingDialog = 3505;
constexpr SmallInt kFirstPopupMenu = 3511;  // menu 3510 + k for popup item 32 + k
constexpr DialogItemIndex kOK = 1, kCancel = 2;
// The largest next control number: eight digits, so that numbering on
// stays within the field of a W-2.
constexpr LongInt kLargestControlNumber = 99999999;
constexpr DialogItemIndex kFirstHidden = 3, kLastHidden = 13, kScrollPlace = 14;
constexpr DialogItemIndex kStateIDRow1 = 31, kStateIDRow2 = 32;
constexpr DialogItemIndex kFirstPopup = 33, kLastPopup = 50;
constexpr DialogItemIndex kStateRow1 = 47, kLocalRow1 = 48, kStateRow2 = 49, kLocalRow2 = 50;
constexpr DialogItemIndex kFirstBox12Code = 51, kFirstBox14Code = 55;
constexpr DialogItemIndex kControlNumberItem = 58, kHelpItem = 59;
constexpr DialogItemIndex kRowLabel1 = 60;  // and 61 for the second visible row
constexpr SmallInt kRowCount = 10, kVisibleRows = 2;

struct MappingDialog {
    HMRuntimeDataHndl help = nullptr;  // the dialog's quick help; nil when the file is missing
    DialogPtr dialog = nullptr;
    ControlHandle scroll = nullptr;
    MenuRef menus[kLastPopup - kFirstPopup + 1] = {};
    WindowPtr window() const { return GetDialogWindow(dialog); }
    ControlHandle popup(DialogItemIndex item) const {
        ControlHandle c = nullptr;
        return GetDialogItemAsControl(dialog, item, &c) == noErr ? c : nullptr;
    }
    MenuRef menuOf(DialogItemIndex item) const { return menus[item - kFirstPopup]; }
    SmallInt top() const { return scroll ? GetControlValue(scroll) : 0; }
};
MappingDialog g;

// The mapping's choice that popup `item` shows (rows as the scroll bar stands).
SmallInt& ChoiceOf(W2MatchRec& m, DialogItemIndex item, SmallInt top) {
    switch (item) {
    case 33: return m.federal;
    case 34: return m.socialSecurity;
    case 35: return m.medicare;
    case 36: return m.allocatedTips;
    case 37: return m.otherIncome;
    case 38: return m.dependentCare;
    case 39: return m.box11;
    case 40: return m.box12a;
    case 41: return m.box12[1];
    case 42: return m.box12[2];
    case 43: return m.box12[3];
    case 44: return m.box14[0];
    case 45: return m.box14[1];
    case 46: return m.box14[2];
    case kStateRow1: return m.stateTax[top];
    case kLocalRow1: return m.localTax[top];
    case kStateRow2: return m.stateTax[top + 1];
    default: return m.localTax[top + 1];
    }
}

// Shows `choice` in popup item: value and title (the pop-up marks its
// current item with a check mark while it is open). A choice that the menu
// no longer holds shows as none.
void ShowChoice(DialogItemIndex item, SmallInt choice) {
    ControlHandle c = g.popup(item);
    MenuRef menu = g.menuOf(item);
    if (!c || !menu) return;
    const SmallInt count = CountMenuItems(menu);
    if (choice < 1 || choice > count) choice = yearend::kNoChoice;
    SetControlMaximum(c, count);
    SetControlValue(c, choice);
    Str255 title;
    GetMenuItemText(menu, choice, title);
    SetControlTitle(c, title);
}

SmallInt PopupValue(DialogItemIndex item) {
    ControlHandle c = g.popup(item);
    return c ? GetControlValue(c) : yearend::kNoChoice;
}

Str255 PopupTitle(DialogItemIndex item) {
    Str255 title;
    if (MenuRef menu = g.menuOf(item)) GetMenuItemText(menu, PopupValue(item), title);
    return title;
}

// The four row popups into the mapping, for the rows the scroll bar shows.
void StoreVisibleRows(SmallInt top) {
    for (DialogItemIndex item : {kStateRow1, kLocalRow1, kStateRow2, kLocalRow2})
        ChoiceOf(W2REPORTUTILS_THEW2MATCH, item, top) = PopupValue(item);
}

void ShowVisibleRows() {
    const SmallInt top = g.top();
    for (DialogItemIndex item : {kStateRow1, kLocalRow1, kStateRow2, kLocalRow2})
        ShowChoice(item, ChoiceOf(W2REPORTUTILS_THEW2MATCH, item, top));
    utilities::SetDialogItemString(g.dialog, kStateIDRow1, Str255(W2REPORTUTILS_THEW2MATCH.stateIDs[top]));
    utilities::SetDialogItemString(g.dialog, kStateIDRow2, Str255(W2REPORTUTILS_THEW2MATCH.stateIDs[top + 1]));
    for (int k = 0; k < kVisibleRows; ++k)
        utilities::SetDialogItemString(g.dialog, DialogItemIndex(kRowLabel1 + k),
                                       Str255("Row " + std::to_string(top + k + 1) + ":"));
}

// The state ID of the row that state popup `item` shows, from its title.
void UpdateStateID(DialogItemIndex item) {
    const SmallInt row = SmallInt(g.top() + (item == kStateRow1 ? 0 : 1));
    const Str255 id = yearend::ReturnStateIDLoc(PopupTitle(item));
    W2REPORTUTILS_THEW2MATCH.stateIDs[row] = PStr<15>(id);
    utilities::SetDialogItemString(g.dialog, item == kStateRow1 ? kStateIDRow1 : kStateIDRow2, id);
}

// DOWNLOADVARSTOMENUS: menus 3511 to 3528 for popups 33 to 50, the income
// titles appended to those of popups 36 to 38 and the deduction titles to
// the other fifteen, in file order.
void DownloadVarsToMenus() {
    const std::vector<Str255> incomes = ItemTitles(kFileIncomeItems);
    const std::vector<Str255> deductions = ItemTitles(kFileDeductionItems);
    for (DialogItemIndex item = kFirstPopup; item <= kLastPopup; ++item) {
        MenuRef menu = GetMenu(SmallInt(kFirstPopupMenu + item - kFirstPopup));
        if (!menu) continue;
        InsertMenu(menu, hierMenu);
        g.menus[item - kFirstPopup] = menu;
        const bool income = item >= 36 && item <= 38;
        for (const Str255& title : income ? incomes : deductions) AppendTitle(menu, title, "deruvud");
        if (ControlHandle c = g.popup(item)) SetControlPopupMenuHandle(c, menu);
    }
}

// Builds the hidden dialog; false when it could not be made.
bool BuildMappingDialog() {
    g.dialog = GetNewDialog(kMappingDialog, nullptr, kFirstWindowOfClass);
    if (!g.dialog) return false;
    SetPortWindowPort(g.window());
    SetDialogDefaultItem(g.dialog, kOK);
    SetDialogCancelItem(g.dialog, kCancel);
    for (DialogItemIndex item = kFirstHidden; item <= CountDITL(g.dialog); ++item) {
        ControlHandle c = nullptr;
        if (item == kControlNumberItem || GetDialogItemAsControl(g.dialog, item, &c) != noErr || !c) continue;
        ControlFontStyleRec style{};
        style.flags = kControlUseSizeMask;
        style.size = 10;
        SetControlFontStyle(c, &style);
    }
    for (DialogItemIndex item = kFirstHidden; item <= kLastHidden; ++item) HideDialogItem(g.dialog, item);
    const Rect bar = platform::DialogItemRect(g.dialog, kScrollPlace);
    HideDialogItem(g.dialog, kScrollPlace);
    g.scroll = NewControl(g.window(), &bar, Str255(), true, 0, 0, kRowCount - kVisibleRows, scrollBarProc, 0);

    DownloadVarsToMenus();
    for (DialogItemIndex item = kFirstPopup; item <= kLastPopup; ++item)
        ShowChoice(item, ChoiceOf(W2REPORTUTILS_THEW2MATCH, item, 0));
    for (int k = 0; k < 4; ++k)
        utilities::SetDialogItemString(g.dialog, DialogItemIndex(kFirstBox12Code + k),
                                       Str255(W2REPORTUTILS_THEW2MATCH.box12Codes[k]));
    for (int k = 0; k < 3; ++k)
        utilities::SetDialogItemString(g.dialog, DialogItemIndex(kFirstBox14Code + k),
                                       Str255(W2REPORTUTILS_THEW2MATCH.box14Codes[k]));
    Str255 number;
    NumToString(W2REPORTUTILS_THEW2MATCH.nextControl, number);
    utilities::SetDialogItemString(g.dialog, kControlNumberItem, number);
    // The state ID numbers of rows 1 and 2 follow the states chosen there.
    UpdateStateID(kStateRow1);
    UpdateStateID(kStateRow2);
    ShowVisibleRows();
    return true;
}

// The next control number as typed: empty (no control numbers) or a whole
// number that a W-2's control number field holds. A refused text is named
// and selected.
bool ReadControlNumber(LongInt& n) {
    return utilities::TakeWholeNumberItem(g.dialog, kControlNumberItem, "W-2 control number", 0, kLargestControlNumber,
                                          n, true);
}

// The box 12 codes as typed: each empty or a code of the W-2 instructions.
// The first refused is named and selected: false.
bool Box12CodesRead() {
    for (int k = 0; k < 4; ++k) {
        const DialogItemIndex item = DialogItemIndex(kFirstBox12Code + k);
        const Str255 text = utilities::DialogItemString(g.dialog, item);
        if (utilities::IdentityFieldAcceptable(utilities::IdentityField::Box12Code, text)) continue;
        utilities::StopMessage(utilities::IdentityRefusedText(utilities::IdentityField::Box12Code, text));
        SelectDialogItemText(g.dialog, item, 0, 32767);
        return false;
    }
    return true;
}

// The box 14 codes as typed: each no longer than the mapping holds. The
// first refused is named with the limit, and selected: false.
bool Box14CodesRead() {
    constexpr std::size_t kRoom = sizeof(W2MatchRec{}.box14Codes[0].text);
    for (int k = 0; k < 3; ++k) {
        const DialogItemIndex item = DialogItemIndex(kFirstBox14Code + k);
        const Str255 text = utilities::DialogItemString(g.dialog, item);
        if (text.size() <= kRoom) continue;
        utilities::StopMessage(Str255("The box 14 code \"" + text.utf8() + "\" is longer than " +
                                      std::to_string(kRoom) + " characters, the most a code holds.  Please type a "
                                      "shorter code, such as " + std::string(kRoom, 'A') + ", or leave it empty."));
        SelectDialogItemText(g.dialog, item, 0, 32767);
        return false;
    }
    return true;
}

// OK: every entry of the dialog into the mapping.
void TakeMappingEntries() {
    W2MatchRec& m = W2REPORTUTILS_THEW2MATCH;
    LongInt n = 0;
    if (ReadControlNumber(n)) m.nextControl = n;
    for (DialogItemIndex item = kFirstPopup; item <= kLastPopup; ++item)
        ChoiceOf(m, item, g.top()) = PopupValue(item);
    m.box12[0] = m.box12a;
    for (int k = 0; k < 4; ++k)
        yearend::SetBox12Code(m, k + 1, utilities::DialogItemString(g.dialog, DialogItemIndex(kFirstBox12Code + k)).utf8());
    for (int k = 0; k < 3; ++k)
        yearend::SetBox14Code(m, k + 1, utilities::DialogItemString(g.dialog, DialogItemIndex(kFirstBox14Code + k)).utf8());
}

void CloseMappingDialog() {
    HMHELPMANAGER_HMSHUTDOWN(g.help);
    for (DialogItemIndex item = kFirstPopup; item <= kLastPopup; ++item) {
        if (ControlHandle c = g.popup(item)) SetControlPopupMenuHandle(c, nullptr);
        if (MenuRef menu = g.menuOf(item)) {
            DeleteMenu(GetMenuID(menu));
            DisposeMenu(menu);
        }
    }
    if (g.scroll) DisposeControl(g.scroll);
    DisposeDialog(g.dialog);
    g = MappingDialog{};
}

// The dialog's items and the scroll bar, which is no item of it.
void UpdateMappingDialog() {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(g.window());
    BeginUpdate(g.window());
    DrawDialog(g.dialog);
    if (g.scroll) Draw1Control(g.scroll);
    EndUpdate(g.window());
    SetPort(saved);
}

// A mouse-down on the scroll bar; false when the click was elsewhere.
bool HandleScrollClick(const EventRecord& event) {
    WindowPtr w = nullptr;
    if (FindWindow(event.where, &w) != inContent || w != g.window() || !g.scroll) return false;
    SetPortWindowPort(w);
    Point local = event.where;
    GlobalToLocal(&local);
    ControlHandle control = nullptr;
    const ControlPartCode part = FindControl(local, w, &control);
    if (control != g.scroll || part == 0) return false;
    const SmallInt before = g.top();
    StoreVisibleRows(before);
    if (part == kControlIndicatorPart)
        TrackControl(control, local, nullptr);
    else
        TrackControl(control, local, NewControlActionUPP(&W2REPORTUTILS_SCROLLW2SETUP));
    if (g.top() != before) ShowVisibleRows();
    return true;
}

}  // namespace

namespace yearend {

W2MatchRec DefaultW2Match() {
    W2MatchRec m{};
    m.nextControl = 0;
    for (SmallInt* choice : {&m.federal, &m.socialSecurity, &m.medicare, &m.allocatedTips, &m.otherIncome,
                             &m.dependentCare, &m.box11, &m.box12a})
        *choice = kNoChoice;
    std::fill(std::begin(m.box12), std::end(m.box12), kNoChoice);
    std::fill(std::begin(m.box14), std::end(m.box14), kNoChoice);
    std::fill(std::begin(m.stateTax), std::end(m.stateTax), kNoChoice);
    std::fill(std::begin(m.localTax), std::end(m.localTax), kNoChoice);
    return m;
}

void UpgradeOldW2Match(W2MatchRec& match) {
    for (int k = 0; k < 4; ++k) match.box12Codes[k] = PStr<2>(match.box12Letters[k]);
    for (int k = 0; k < 3; ++k) match.box14Codes[k] = PStr<2>(match.box14Letters[k]);
    match.spare269 = 0;
}

std::string Box12Code(int slot) {
    return slot >= 1 && slot <= 4 ? W2REPORTUTILS_THEW2MATCH.box12Codes[slot - 1].utf8() : std::string();
}

std::string Box14Code(int line) {
    return line >= 1 && line <= 3 ? W2REPORTUTILS_THEW2MATCH.box14Codes[line - 1].utf8() : std::string();
}

void SetBox12Code(W2MatchRec& match, int slot, const std::string& code) {
    if (slot >= 1 && slot <= 4) SetCode(match.box12Codes[slot - 1], match.box12Letters[slot - 1], code);
}

void SetBox14Code(W2MatchRec& match, int line, const std::string& code) {
    if (line >= 1 && line <= 3) SetCode(match.box14Codes[line - 1], match.box14Letters[line - 1], code);
}

bool LoadW2Match() {
    CompanyFork fork;
    if (!fork.ok()) return false;
    if (FetchW2Match(W2REPORTUTILS_THEW2MATCH)) return true;
    W2REPORTUTILS_THEW2MATCH = DefaultW2Match();
    OSErr err = StoreW2Match(W2REPORTUTILS_THEW2MATCH);
    const OSErr closed = fork.close();
    if (err == noErr) err = closed;
    if (err != noErr) LogFailure("The W-2 box mapping could not be added to the company file", err);
    return err == noErr;
}

bool SaveW2Match() {
    CompanyFork fork;
    if (!fork.ok()) return false;
    OSErr err = StoreW2Match(W2REPORTUTILS_THEW2MATCH);
    const OSErr closed = fork.close();
    if (err == noErr) err = closed;
    if (err != noErr) LogFailure("The W-2 box mapping could not be saved", err);
    return err == noErr;
}

Form1099Links Load1099Links(int which1099) {
    Form1099Links links;
    CompanyFork fork;
    if (!fork.ok()) return links;
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(k1099LinksType, ResID(k1099LinksBaseID + which1099), Str255("raw data"));
    if (!h) return links;
    if (GetHandleSize(h) >= 150) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
        for (int field = 1; field <= 50; ++field) {
            const uint8_t* at = bytes + 3 * (field - 1);
            links.kinds[field] = at[0];
            links.items[field] = SmallInt(uint16_t((uint16_t(at[1]) << 8) | at[2]));
        }
    }
    ReleaseResource(h);
    return links;
}

bool Save1099Links(int which1099, const Form1099Links& links) {
    uint8_t bytes[150] = {};
    for (int field = 1; field <= 50; ++field) {
        uint8_t* at = bytes + 3 * (field - 1);
        at[0] = links.kinds[field];
        at[1] = uint8_t(uint16_t(links.items[field]) >> 8);
        at[2] = uint8_t(uint16_t(links.items[field]) & 0xFF);
    }
    OSErr err = noErr;
    {
        // The fork is written once, when it closes: a failure leaves it as it was.
        const newprefs::DeferredWrites deferred;
        CompanyFork fork;
        if (!fork.ok()) return false;
        err = newprefs::PutResource(k1099LinksType, ResID(k1099LinksBaseID + which1099), "", bytes, sizeof bytes,
                                    "raw data");
        const OSErr closed = fork.close();
        if (err == noErr) err = closed;
    }
    if (err != noErr) LogFailure("The 1099 box links could not be saved", err);
    return err == noErr;
}

std::string UnmappedW2Boxes(const W2MatchRec& match, const W2YearFigures& figures) {
    const std::vector<SmallInt> states(std::begin(match.stateTax), std::end(match.stateTax));
    const std::vector<SmallInt> localities(std::begin(match.localTax), std::end(match.localTax));
    // In the order of the boxes.
    const struct {
        W2TaxBoxes group;
        std::vector<SmallInt> chosen;
        const char* boxes;
    } groups[] = {{w2bFederal, {match.federal}, "1-2 (federal income tax)"},
                  {w2bSocialSecurity, {match.socialSecurity}, "3-4 (social security)"},
                  {w2bMedicare, {match.medicare}, "5-6 (Medicare)"},
                  {w2bSocialSecurityTips, {match.socialSecurity}, "7 (tips)"},
                  {w2bState, states, "15-17 (state)"},
                  {w2bLocal, localities, "18-20 (local)"}};
    std::vector<std::string> named;
    for (const auto& g : groups) {
        const auto taken = [&g](SmallInt item) {
            return std::any_of(g.chosen.begin(), g.chosen.end(),
                               [item](SmallInt choice) { return ChoiceIndex(choice) == item; });
        };
        const std::vector<SmallInt>& held = figures.items[g.group];
        if (!std::all_of(held.begin(), held.end(), taken)) named.emplace_back(g.boxes);
    }
    if (named.empty()) return std::string();
    std::string text = named.size() == 1 && named[0][0] == '7' ? "box " : "boxes ";
    for (std::size_t i = 0; i < named.size(); ++i)
        text += (i == 0 ? "" : i + 1 == named.size() ? " and " : ", ") + named[i];
    return text;
}

bool SaveNextControlNumber() {
    CompanyFork fork;
    if (!fork.ok()) return false;
    W2MatchRec stored{};
    if (!FetchW2Match(stored)) stored = DefaultW2Match();
    stored.nextControl = W2REPORTUTILS_THEW2MATCH.nextControl;
    OSErr err = StoreW2Match(stored);
    const OSErr closed = fork.close();
    if (err == noErr) err = closed;
    if (err != noErr) LogFailure("The next W-2 control number could not be saved", err);
    return err == noErr;
}

bool LoadFedFormItems() {
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) return false;
    FedFormRec rec{};
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kFedFormType, kFedFormID, Str255(kFedFormTypeName));
    OSErr err = noErr;
    if (h) {
        std::memcpy(&rec, *h, std::min<std::size_t>(sizeof rec, std::size_t(std::max<Size>(GetHandleSize(h), 0))));
        ReleaseResource(h);
    } else {
        std::fill(std::begin(rec.entries), std::end(rec.entries), kFedFormNone);
        err = newprefs::PutResource(kFedFormType, kFedFormID, "Federal Form Stuff", &rec, Size(sizeof rec),
                                    kFedFormTypeName);
    }
    W2REPORTUTILS_W2FICAIS = SmallInt(rec.entries[0]);
    W2REPORTUTILS_W2MEDICAREIS = SmallInt(rec.entries[1]);
    W2REPORTUTILS_W2FEDERALIS = SmallInt(rec.entries[2]);
    const OSErr closed = fork.close();
    if (err == noErr) err = closed;
    if (err != noErr) LogFailure("The federal-form items could not be added to \"Pay Defaults\"", err);
    return true;
}

Str255 ReturnStateIDLoc(const Str255& text) {
    Str255 second;
    return UTILITIES_RETURNSTATEID(Str255::fromBytes(text.bytes().substr(0, 2)), second);
}

}  // namespace yearend

Boolean W2REPORTUTILS_SELECTVARIABLES(Boolean /*is1099*/) {
    if (g.dialog) return false;
    if (!yearend::LoadW2Match()) {
        utilities::StopMessage(Str255("The W-2 box mapping could not be read from the company file, so the W-2 "
                                      "forms cannot be gathered now."));
        return false;
    }
    if (!BuildMappingDialog()) {
        g = MappingDialog{};
        return false;
    }
    g.help = hmhelp::OpenDialogHelp(g.window());
    ShowWindow(g.window());
    SelectWindow(g.window());
    SelectDialogItemText(g.dialog, kControlNumberItem, 0, 32767);
    DialogItemIndex hit = 0;
    while (hit != kOK && hit != kCancel) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        if (HMHELPMANAGER_HMPROCESSEVENT(event, g.help)) continue;
        if (event.what == mouseDown && HandleScrollClick(event)) continue;
        if (event.what == updateEvt && EventWindow(event) == g.window()) {
            UpdateMappingDialog();
            continue;
        }
        hit = utilities::HandleModalDialogEvent(g.dialog, event);
        LongInt typed = 0;
        if (hit == kOK && (!ReadControlNumber(typed) || !Box12CodesRead() || !Box14CodesRead())) hit = 0;
        if (hit == kStateRow1 || hit == kStateRow2) {
            UpdateStateID(hit);
        } else if (hit == kHelpItem) {
            hmhelp::ShowDialogHelp(g.help, g.window(), 510);
        }
    }
    // Cancel leaves the company file as it was; rows scrolled out of view
    // are already in the mapping in memory.
    if (hit == kOK) TakeMappingEntries();
    CloseMappingDialog();
    if (hit == kOK && !yearend::SaveW2Match())
        utilities::StopMessage(Str255("The W-2 box mapping could not be saved with the company; it is used for "
                                      "this run only."));
    return hit == kOK;
}

void W2REPORTUTILS_SCROLLW2SETUP(ControlHandle control, ControlPartCode part) {
    if (!control) return;
    const SmallInt value = GetControlValue(control);
    if ((part == kControlDownButtonPart || part == kControlPageDownPart) && value < GetControlMaximum(control))
        SetControlValue(control, SmallInt(value + 1));
    else if ((part == kControlUpButtonPart || part == kControlPageUpPart) && value > GetControlMinimum(control))
        SetControlValue(control, SmallInt(value - 1));
}

void W2REPORTUTILS_GETTHEDEFAULTS(SmallInt id, Boolean save) {
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) return;
    POptions& options = W2REPORTUTILS_THEPOPTIONS;
    if (save) {
        if (const OSErr err = newprefs::PutResource(yearend::kPOptionsType, id, "", &options, Size(sizeof options),
                                                    kPOptionsTypeName);
            err != noErr)
            LogFailure("The form print options could not be saved", err);
        return;
    }
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(yearend::kPOptionsType, id, Str255(kPOptionsTypeName))) {
        std::memcpy(&options, *h, std::min<std::size_t>(sizeof options, std::size_t(std::max<Size>(GetHandleSize(h), 0))));
        ReleaseResource(h);
    } else {
        // A missing record is made from the options in memory.
        newprefs::PutResource(yearend::kPOptionsType, id, "", &options, Size(sizeof options), kPOptionsTypeName);
    }
    // The template is looked for in the government forms folder.
    options.templateFile.parID = GLOBALVARIABLES_ALTVREFS[kGovernmentFormsSlot];
    FInfo info{};
    GLOBALVARIABLES_THEERR =
        CARBONSUPPORT_GETFINFO(Str255(options.templateFile.name), GLOBALVARIABLES_ALTVREFS[kGovernmentFormsSlot], &info);
}

namespace {

constexpr SmallInt kFedFormDialog = 820;
constexpr SmallInt kWithsMenu = 666;
constexpr DialogItemIndex kFirstChoiceItem = 7;  // 7 first, 8 second, 9 third choice
constexpr DialogItemIndex kLabelOffset = 3;      // the label of item k is item k - 3

// The three choices of a run of the dialog, by item.
struct FedChoices {
    SmallInt* at[3];
    bool unemployment;
    SmallInt& of(DialogItemIndex item) const { return *at[item - kFirstChoiceItem]; }
};

bool FedChoiceMade(SmallInt choice, SmallInt count) { return choice >= 1 && choice <= count; }

void ShowFedChoice(DialogPtr d, MenuRef menu, const FedChoices& c, DialogItemIndex item) {
    const SmallInt choice = c.of(item);
    Str255 text("None Selected");
    if (FedChoiceMade(choice, CountMenuItems(menu))) GetMenuItemText(menu, choice, text);
    UTILITIES_SHRINKSTRING(text, platform::DialogItemRect(d, item));
    utilities::SetDialogItemString(d, item, text);
}

bool AllFedChoicesMade(MenuRef menu, const FedChoices& c) {
    const SmallInt count = CountMenuItems(menu);
    for (DialogItemIndex item = kFirstChoiceItem; item < kFirstChoiceItem + 3; ++item)
        if (!(c.unemployment && item == kFirstChoiceItem + 2) && !FedChoiceMade(c.of(item), count)) return false;
    return true;
}

void EnableFedOK(DialogPtr d, MenuRef menu, const FedChoices& c) {
    ControlHandle ok = nullptr;
    if (GetDialogItemAsControl(d, kOK, &ok) == noErr && ok) HiliteControl(ok, AllFedChoicesMade(menu, c) ? 0 : 255);
}

// Pops the menu up at item; a choice goes into the item's choice.
void ChooseFedItem(DialogPtr d, MenuRef menu, const FedChoices& c, DialogItemIndex item) {
    SmallInt& choice = c.of(item);
    const Rect at = platform::DialogItemRect(d, item);
    const Rect label = platform::DialogItemRect(d, DialogItemIndex(item - kLabelOffset));
    Point corner{at.top, at.left};
    LocalToGlobal(&corner);
    const bool marked = FedChoiceMade(choice, CountMenuItems(menu));
    if (marked) CheckMenuItem(menu, choice, true);
    InvertRect(&label);
    const long picked = PopUpMenuSelect(menu, corner.v, corner.h, marked ? choice : 1);
    InvertRect(&label);
    if (marked) CheckMenuItem(menu, choice, false);
    if (const SmallInt chosen = SmallInt(picked & 0xFFFF); chosen > 0) {
        choice = chosen;
        ShowFedChoice(d, menu, c, item);
        EnableFedOK(d, menu, c);
    }
}

// A label moved so that it still ends where it ended, for its new text.
void Relabel(DialogPtr d, DialogItemIndex item, const char* text) {
    DialogItemType type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &type, &h, &r);
    r.left = SmallInt(r.right - StringWidth(Str255(text)));
    SetDialogItem(d, item, type, h, &r);
    utilities::SetDialogItemString(d, item, Str255(text));
}

}  // namespace

namespace yearend {

bool RunFedFormItems(SmallInt id, bool unemployment, bool deductions, SmallInt& first, SmallInt& second,
                     SmallInt& third) {
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) return false;
    FedFormRec rec{};
    std::fill(std::begin(rec.entries), std::end(rec.entries), yearend::kFedFormNone);
    if (unemployment) rec.entries[1] = 1;
    if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(yearend::kFedFormType, id, Str255(kFedFormTypeName))) {
        std::memcpy(&rec, *h, std::min<std::size_t>(sizeof rec, std::size_t(std::max<Size>(GetHandleSize(h), 0))));
        ReleaseResource(h);
    } else {
        newprefs::PutResource(yearend::kFedFormType, id, "Federal Form Stuff", &rec, Size(sizeof rec),
                              kFedFormTypeName);
    }
    second = SmallInt(rec.entries[0]);
    third = SmallInt(rec.entries[1]);
    first = SmallInt(rec.entries[2]);
    const FedChoices choices{{&first, &second, &third}, unemployment};

    ParamText(Str255(deductions ? "deductions" : "employer paid items"),
              Str255(unemployment ? "the federal and the state unemployment tax"
                                  : "the federal income tax, social security and Medicare withheld"),
              Str255(), Str255());
    DialogPtr d = GetNewDialog(kFedFormDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetPortWindowPort(GetDialogWindow(d));
    SetDialogDefaultItem(d, kOK);
    MenuRef menu = NewMenu(kWithsMenu, Str255("Withs"));
    for (const Str255& title : ItemTitles(unemployment ? kFileEmployerItems : kFileDeductionItems))
        AppendTitle(menu, title, "Deruvud");
    InsertMenu(menu, hierMenu);
    if (unemployment) {
        Relabel(d, 4, "Federal Unemp: ");
        Relabel(d, 5, "State Unemp: ");
        HideDialogItem(d, 6);
        HideDialogItem(d, 9);
    }
    for (DialogItemIndex item = kFirstChoiceItem; item < kFirstChoiceItem + 3; ++item)
        ShowFedChoice(d, menu, choices, item);
    EnableFedOK(d, menu, choices);
    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));
    DialogItemIndex hit = 0;
    while (hit != kOK && hit != kCancel) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        hit = utilities::HandleModalDialogEvent(d, event);
        if (hit == kOK && !AllFedChoicesMade(menu, choices)) hit = 0;  // Return and Enter too
        if (hit >= kFirstChoiceItem && hit < kFirstChoiceItem + 3) ChooseFedItem(d, menu, choices, hit);
    }
    bool saved = false;
    if (hit == kOK) {
        rec.entries[0] = second;
        rec.entries[1] = third;
        rec.entries[2] = first;
        const OSErr err = newprefs::PutResource(yearend::kFedFormType, id, "Federal Form Stuff", &rec,
                                                Size(sizeof rec), kFedFormTypeName);
        if (err != noErr) LogFailure("The federal-form items could not be saved", err);
        saved = err == noErr;
    } else {
        // Cancel keeps the choices that were stored.
        second = SmallInt(rec.entries[0]);
        third = SmallInt(rec.entries[1]);
        first = SmallInt(rec.entries[2]);
    }
    DisposeDialog(d);
    DeleteMenu(kWithsMenu);
    DisposeMenu(menu);
    return hit == kOK && saved;
}

}  // namespace yearend

Boolean W2REPORTUTILS_SETYEAR(Boolean /*b*/) {
    return yearend::RunFedFormItems(yearend::kFedFormID, false, true, W2REPORTUTILS_W2FEDERALIS,
                                    W2REPORTUTILS_W2FICAIS, W2REPORTUTILS_W2MEDICAREIS);
}

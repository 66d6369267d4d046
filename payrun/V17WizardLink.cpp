/*
 * Runs the wizard page on which payroll amounts are tied to accounts and a run is exported.
 * Opening fills the page state g: the variables list and its group boundaries first, then the
 * links, whose texts are built from both. Item hits then edit the links list, whose rows are both
 * the display and the working record: posting looks up accounts there and saves what it reads back
 * from it. The export reports through shared QUICKBOOKSLINK flags, which decide whether the wizard
 * moves on. The page has to be opened before its items are handled.
 */
#include "payrun/V17WizardLink.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "links/BrovikLink.h"
#include "links/BrovikPosting.h"
#include "links/DesignateAccounts.h"
#include "links/LinkListReport.h"
#include "links/PostingDrivers.h"
#include "links/QuickBooksLink.h"
#include "links/QuickenSupport.h"
#include "links/ZarbSupport.h"
#include "payrun/V17Wizard.h"
#include "payrun/V17WizardReports.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacText.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "storage/V11Logger.h"
#include "ui/CustomLists.h"
#include "ui/Utilities.h"

namespace {

// Compact and Full sweep the items by number from kImportChartItem to the dialog's last, so an
// item added above 21 is hidden and shown with the links unless both loops make an exception for
// it.
enum : DialogItemIndex {
    kAreaItem = 16,
    kNextItem = 17,
    kPostItem = 18,
    kDateLabelItem = 19,
    kDateItem = 21,
    kImportChartItem = 22,
    kHiddenItem = 23,
    kLinkItem = 32,
    kUnlinkItem = 33,
    kPrintLinksItem = 34,
    kSideItem = 35,
    kVariablesItem = 36,
    kAccountsItem = 37,
    kLinksItem = 38,
    kSwitchItem = 42,
    kCashLabelItem = 43,
    kCashItem = 44,
    kProgramItem = 46,
    kAltEditionItem = 47,
    kShowLinksItem = 48,
    kHideLinksItem = 49,
};
constexpr SmallInt kLinkLimitAlert = 1059;
constexpr SmallInt kLinkLimitText = 20;  // of STR# 527

struct Page {
    bool forPaychecks = true;
    SmallInt target = 0;
    Str255 fileName;
    // In links, column 0 is the text shown, 1 the kind, 2 the index, 3 the side (Y for debit, N
    // for credit), 4 the account and 5 the text put after the account. All three handles stay null
    // when their list can't be made.
    ListHandle variables = nullptr, accounts = nullptr, links = nullptr;
    // Boundaries between the kinds in the variables list, worked out on opening. They turn a row
    // into a kind and index and back, so they must match the order in which the list was filled.
    SmallInt firstGen = 0, firstInc = 0, firstWith = 0, firstCont = 0;
};
Page g;

void ResetPage() { g = Page{}; }
const GlobalReset kResetPage(&ResetPage);

DialogPtr Window() { return V17WIZARD_G_V17PROCESSPAYROLLWINDOW; }
bool IsQIFTarget() { return g.target == 5 || g.target == 98; }

void Hide(DialogItemIndex item) { HideDialogItem(Window(), item); }
void Show(DialogItemIndex item) { ShowDialogItem(Window(), item); }
void Dim(DialogItemIndex item, bool dim) { utilities::EnableDialogItem(Window(), item, !dim); }
Str255 Text(DialogItemIndex item) { return utilities::DialogItemString(Window(), item); }
void SetText(DialogItemIndex item, const Str255& text) { utilities::SetDialogItemString(Window(), item, text); }
ControlHandle Control(DialogItemIndex item) {
    ControlHandle c = nullptr;
    GetDialogItemAsControl(Window(), item, &c);
    return c;
}
void Redraw() {
    WindowPtr w = GetDialogWindow(Window());
    Rect bounds{};
    GetWindowPortBounds(w, &bounds);
    InvalWindowRect(w, &bounds);
}

Str255 Number(LongInt n) { return Str255(std::to_string(n)); }
// Text that is not a number gives 0, which is also a real index.
SmallInt NumberOf(const Str255& text) { return SmallInt(std::atoi(std::string(text.bytes()).c_str())); }
Str255 Cell(ListHandle list, SmallInt row, SmallInt column) {
    Str255 text;
    if (list) UTILITIES_GETSTRINGINLIST(list, ::Cell{row, column}, text);
    return text;
}
void SetCell(ListHandle list, SmallInt row, SmallInt column, const Str255& text) {
    if (list) LSetCell(text.bytes().data(), SmallInt(text.size()), ::Cell{row, column}, list);
}
// Searches from the top and gives the first selected row. When nothing is selected or the list is
// null, row keeps its old value, so callers must test the result first.
bool Selected(ListHandle list, SmallInt& row) {
    ::Cell cell{0, 0};
    if (!list || !LGetSelect(true, &cell, list)) return false;
    row = cell.v;
    return true;
}
// Each pass finds the first row still selected and deselects it, until none is left. It clears
// column 0 alone, so it is meant for the one-column variables and accounts lists.
void ClearSelection(ListHandle list) {
    SmallInt row = 0;
    while (Selected(list, row)) LSetSelect(false, ::Cell{row, 0}, list);
}
ListHandle MakeList(DialogItemIndex item, SmallInt columns) {
    // A null result is passed on to g, where Cell, SetCell and Selected accept it.
    if (!CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(Window(), item, kBasicListKind, 0)) return nullptr;
    ListHandle list = CUSTOMLISTS_LISTOFITEM(Window(), item);
    if (!list) return nullptr;
    SetListSelectionFlags(list, lOnlyOne);
    // columns is the total wanted, counting the one the list starts with: 6 for the links list
    // adds 5.
    if (columns > 1) LAddColumn(SmallInt(columns - 1), LColumnCount(list), list);
    return list;
}

// RETURNBROVIKNETACCT and RETURNBROVIKDEFINCOMEACCT: column 4 of the last
// net-pay link, of the last other totals link.
Str255 LastTotalsAccount(bool net) {
    Str255 account;
    for (SmallInt row = 0; g.links && row < LRowCount(g.links); ++row)
        if (Cell(g.links, row, 1) == "1" && (Cell(g.links, row, 2) == "0") == net) account = Cell(g.links, row, 4);
    return account;
}

Str255 VariableName(SmallInt kind, SmallInt index) {
    // Needs the variables list filled and the four boundaries set; before that the row computed
    // here would name the wrong variable or none.
    return Cell(g.variables, links::VariableRowOfLink(kind, index, g.firstGen, g.firstInc, g.firstWith, g.firstCont), 0);
}

void AppendLink(const links::DesignatedLink& l) { links::AppendDesignatedLinkRow(g.links, l); }

// saved reads back the chart kept from before, while false imports one afresh from the program. A
// target in the default case has nothing to import, so false leaves its accounts list alone.
void ReadChart(bool saved) {
    switch (g.target) {
        case 1:
            if (saved)
                ReadQuickBooksList(g.accounts, Window(), true);
            else
                ReadBrovikList(g.accounts, Window(), false, GLOBALVARIABLES_ALTVREFS[1]);
            break;
        case 2: ReadForesightList(g.accounts, Window(), saved); break;
        case 3: ReadQuickBooksList(g.accounts, Window(), saved); break;
        case 5: QUICKENSUPPORT_READQUICKENLIST(g.accounts, Window(), saved); break;
        case 6:
        case 7: ZARBSUPPORT_READZARBLIST(g.accounts, Window(), saved); break;
        default:
            // Big Business and the programs without a chart reader read only the saved chart.
            if (saved) ReadQuickBooksList(g.accounts, Window(), true);
            break;
    }
}

// The compact form: the date and Post, and the button that shows the links.
void Compact(bool keepCash) {
    Hide(kHideLinksItem);
    // Starts at 22, so the date, Next and Post items below it are untouched. The upper end is
    // counted afresh because the dialog's item count is not fixed here.
    for (DialogItemIndex item = kImportChartItem; item <= CountDITL(Window()); ++item) {
        if (item == 25 || item == 41 || item == kProgramItem) continue;
        // keepCash leaves the cash items as they are rather than showing them, so a page for
        // paychecks that has already hidden them keeps them hidden.
        if (keepCash && (item == kCashLabelItem || item == kCashItem)) continue;
        Hide(item);
    }
    // Must follow the loop, which has just hidden this button along with the rest.
    Show(kShowLinksItem);
    Redraw();
}

void Full() {
    Show(kHideLinksItem);
    for (DialogItemIndex item = kImportChartItem; item <= CountDITL(Window()); ++item) {
        // The excepted items keep whatever state they had: the cash items, for one, are hidden
        // when the page opens for paychecks and must not come back when the links are shown.
        if (item == kHiddenItem || item == 24 || item == 25 || item == 40 || item == 41 || item == kCashLabelItem ||
            item == kCashItem || item == kProgramItem || item == kAltEditionItem || item == kShowLinksItem)
            continue;
        Show(item);
    }
    Hide(kShowLinksItem);
    Redraw();
}

void MakeLink() {
    SmallInt r = 0, accountRow = 0;
    if (!Selected(g.variables, r) || !Selected(g.accounts, accountRow)) return;
    ControlHandle side = Control(kSideItem);
    // The pop-up's first choice is debit; without the control the link is made as a debit too.
    const bool debit = !side || GetControlValue(side) == 1;
    const Str255 accountText = Cell(g.accounts, accountRow, 0);
    SmallInt kind = 0, index = 0;
    // The row number is all the list gives, so kind and index are recovered from the boundaries;
    // VariableName does the reverse.
    links::KindOfVariableRow(r, g.firstGen, g.firstInc, g.firstWith, g.firstCont, kind, index);
    Str255 text = Cell(g.variables, r, 0);
    text += links::LinkConnector(g.target, debit, false);
    text += accountText;
    // An employer contribution may be linked twice, every other amount once.
    SmallInt count = 0;
    for (SmallInt row = 0; row < LRowCount(g.links); ++row)
        if (Cell(g.links, row, 1) == Number(kind) && Cell(g.links, row, 2) == Number(index)) ++count;
    // The count covers links already in the list, so the alert comes on the third link of an
    // employer contribution and on the second of another amount. It is a warning: button 2 adds
    // the link all the same.
    if (count >= (kind == kLinkKindEmployer ? 2 : 1)) {
        Str255 message;
        GetIndString(message, 527, kLinkLimitText);
        ParamText(message, Str255(), Str255(), Str255());
        const bool keep = CautionAlert(kLinkLimitAlert, nullptr) == 2;
        Redraw();
        if (!keep) return;
    }
    links::DesignatedLink l;
    l.text = std::string(text.bytes());
    l.kind = kind;
    l.index = index;
    l.debit = debit;
    // account goes in as the whole text of the chosen row, and the link's account and name are
    // taken from the two strings after the split.
    Str255 account = accountText, name;
    links::SplitAccountText(account, name);
    l.account = std::string(account.bytes());
    l.name = std::string(name.bytes());
    AppendLink(l);
    ClearSelection(g.variables);
    ClearSelection(g.accounts);
    // Both selections have just been cleared, and Link needs one in each list.
    Dim(kLinkItem, true);
}

void SwitchSide() {
    SmallInt row = 0;
    if (!Selected(g.links, row)) return;
    const Str255 side = Cell(g.links, row, 3);
    // debit is the side after the switch, not before: a stored N makes it true, the cell becomes Y
    // and the connector is the one for a debit. Anything other than N or n counts as debit and
    // turns into N.
    const bool debit = side == "N" || side == "n";
    SetCell(g.links, row, 3, Str255(debit ? "Y" : "N"));
    // The text is rebuilt from the other columns, since the connector sits between the variable
    // and the account and its wording depends on the side.
    Str255 text = VariableName(NumberOf(Cell(g.links, row, 1)), NumberOf(Cell(g.links, row, 2)));
    text += links::LinkConnector(g.target, debit, true);
    text += Cell(g.links, row, 4);
    text += Str255(" ");
    text += Cell(g.links, row, 5);
    SetCell(g.links, row, 0, text);
}

// SAVETHELINKS: beside the old link file and swapped in; a failure is told.
bool SaveTheLinks() {
    const OSErr err = links::SaveDesignatedLinks(g.target, g.fileName, links::DesignatedLinksOfList(g.links));
    if (err == noErr) return true;
    utilities::StopMessage(Str255("The account links could not be saved (error #") + Number(err) +
                           Str255(").  The links saved before are kept, and nothing was posted."));
    return false;
}

// what must end with a space, because the program's name and a period are put straight after it.
void LogPosting(const char* what) {
    Str255 entry(what);
    entry += Str255(QUICKBOOKSLINK_LINKTOAPPNAME);
    entry += Str255(".");
    V11LOGGER_ADDTOLOGFILE(entry);
}

void Post() {
    bool refused = false;
    const Str255 net = LastTotalsAccount(true);
    // The two QIF targets may post without a net-pay link; the cash account is then set to an
    // empty name.
    if (net.empty() && !IsQIFTarget()) {
        utilities::StopMessage(Str255("You must link \"Net Pay\" to the account which ") +
                               Str255(QUICKBOOKSLINK_LINKTOAPPNAME) +
                               Str255(" uses to track the account payroll checks are written from."));
        refused = true;
    } else {
        QUICKBOOKSLINK_BROVIKCASHACCT = Str32::fromBytes(net.bytes());
    }
    // Asked even after the refusal above, so one press of Post can bring up both messages.
    // Answering yes stops the posting so that the link can be made; answering no goes on without
    // it.
    if (LastTotalsAccount(false).empty() &&
        utilities::AskQuestion(Str255("You should link \"Gross Pay (Not assigned or all)\" to your payroll expenses "
                                      "account.\r\rDo you want to do so before posting?")))
        refused = true;
    if (refused) return;
    const Str255 typed = Text(kDateItem);
    LongWord date = 0;
    if (!UTILITIES_STRINGTOSECONDS(typed, date)) {
        utilities::StopMessage(Str255("I can't convert \"") + typed +
                               Str255("\" into a valid date.  Please use the MM/DD/YY format."));
        return;
    }
    // Comes after the checks that can stop the posting, so a refused net-pay link or a bad date
    // leaves the link file as it was.
    if (!SaveTheLinks()) return;
    // Both flags are reset before the export and read after it. A value left from an earlier
    // posting would otherwise open the next stage or the full page wrongly.
    QUICKBOOKSLINK_QB_EXPORTISVALID = true;
    QUICKBOOKSLINK_G_EXPORTEDLINKFILE = false;
    const bool qbFamily = g.target == 3 || g.target == 5 || g.target == 6 || g.target == 7 || g.target == 98;
    if (!g.forPaychecks) {
        // For the other targets, Post on the liabilities page ends here with the links saved and
        // no checks exported.
        if (!qbFamily) return;
        // Replaces the net-pay account set above: liability checks are drawn on the account typed
        // in the cash item.
        QUICKBOOKSLINK_BROVIKCASHACCT = Str32::fromBytes(Text(kCashItem).bytes());
        const Str255 registerName =
            GLOBALVARIABLES_THEDEFAULTS ? Str255(TheDefaults().fileNames[kFileRegister]) : Str255();
        if (BROVIKLINK_POSTQBLIABS(LongInt(date), LongInt(date), Str255(QUICKBOOKSLINK_BROVIKCASHACCT), registerName,
                                   true)) {
            LogPosting("Posted liability checks to ");
            V17WIZARD_OPENV17PPSTEP(5);
            return;
        }
        // Sends a failed liability posting to the test below, which opens the full page so the
        // links can be looked over.
        QUICKBOOKSLINK_QB_EXPORTISVALID = false;
    } else {
        const Str255 list("Master List");
        switch (g.target) {
            case 1:
                BROVIKLINK_POSTBROVIKPAYROLL(false, list, date, date, Str255(), Text(kCashItem), false, false);
                break;
            case 2: BROVIKLINK_POSTK7PAYROLLV10(date, date, list, true, true); break;
            default:
                // Clearing the flag after a failure keeps the wizard from going on to stage 3,
                // whatever the export had set before it gave up.
                if (qbFamily && !BROVIKLINK_POSTQBPAYROLL(date, date, list)) QUICKBOOKSLINK_G_EXPORTEDLINKFILE = false;
                break;
        }
    }
    // There are three outcomes: an invalid export shows the links, a finished one is logged and
    // opens stage 3, and a valid one that exported nothing leaves the page as it stands.
    if (!QUICKBOOKSLINK_QB_EXPORTISVALID) {
        Full();
    } else if (QUICKBOOKSLINK_G_EXPORTEDLINKFILE) {
        LogPosting("Posted payroll records to ");
        V17WIZARD_OPENV17PPSTEP(3);
    }
}

}  // namespace

void V17WIZARD_OPENPPWIZARDLINKPAGE(bool forPaychecks) {
    DialogPtr window = Window();
    if (!window) return;
    // Drops the handles and boundaries of an earlier opening, since stages 2 and 4 share this one
    // state.
    g = Page{};
    g.forPaychecks = forPaychecks;
    g.target = GLOBALVARIABLES_MENULINKTO;
    g.fileName = links::LinkListFileName(g.target);
    if (g.fileName.empty()) g.fileName = Str255(links::brovik::kLinkFileName);
    BROVIKLINK_SETRIGHTLINKS();
    Redraw();

    Str255 dateText;
    UTILITIES_DATESTRINGWRAPPER(V17WIZARD_RUNDATE(), 0, dateText, nullptr);
    SetText(kDateItem, dateText);
    Hide(kAreaItem);
    Hide(kAltEditionItem);
    if (!forPaychecks) {
        if (ControlHandle post = Control(kPostItem)) SetControlTitle(post, Str255("Post All Checks"));
    }
    const Str255 program(QUICKBOOKSLINK_LINKTOAPPNAME);
    SetText(kProgramItem, program.empty() ? Str255("No accounting program is chosen in the preferences.")
                                          : Str255("Posting to ") + program + Str255("."));

    V17WIZARD_SETPOPUPCHOICE(Control(kSideItem), 1);

    // Cleared before the links are loaded because the cash item is filled from the second of these
    // further down; an account left by an earlier posting would show up there.
    QUICKBOOKSLINK_BROVIKCONAME = PStr<50>();
    QUICKBOOKSLINK_BROVIKCASHACCT = Str32();
    g.accounts = MakeList(kAccountsItem, 1);
    g.variables = MakeList(kVariablesItem, 1);
    SmallInt departments = 0, incomes = 0, deductions = 0;
    for (const links::PayrollVariable& v : links::PayrollVariables()) {
        // Totals with index 0 and 1 are the fixed ones, net pay being 0; those from 2 on are
        // counted as departments.
        if (v.kind == kLinkKindTotals && v.index >= 2) ++departments;
        if (v.kind == kLinkKindIncome) ++incomes;
        if (v.kind == kLinkKindDeduction) ++deductions;
        if (g.variables) UTILITIES_SETSTRINGINLIST(g.variables, ::Cell{0, 0}, v.name, true);
    }
    // With 2 departments, 4 incomes and 3 deductions the boundaries are 5, 10, 14 and 17. A change
    // in the order or number of the payroll variables has to be matched here, or links will name
    // the wrong amounts.
    g.firstGen = SmallInt(departments + 3);
    g.firstInc = SmallInt(g.firstGen + 5);
    g.firstWith = SmallInt(g.firstInc + incomes);
    g.firstCont = SmallInt(g.firstWith + deductions);

    g.links = MakeList(kLinksItem, 6);
    // The text is built anew rather than taken from the file, so it follows the present variable
    // names. Account 1010 named Checking reads "1010 Checking" for a target with Brovik links and
    // "1010" for the others.
    for (links::DesignatedLink& l : links::LoadDesignatedLinks(g.target, g.fileName)) {
        Str255 text = VariableName(l.kind, l.index);
        text += links::LinkConnector(g.target, l.debit, false);
        text += Str255::fromBytes(links::UsesBrovikLinks(g.target) ? l.account + " " + l.name : l.account);
        l.text = std::string(text.bytes());
        AppendLink(l);
    }
    if (IsQIFTarget())
        if (ControlHandle side = Control(kSideItem))
            if (MenuRef menu = GetControlPopupMenuHandle(side)) {
                SetMenuItemText(menu, 1, Str255("Debit"));
                SetMenuItemText(menu, 2, Str255("Credit"));
            }
    // Nothing is selected yet, and these three buttons act on a selection.
    for (DialogItemIndex item : {kLinkItem, kUnlinkItem, kSwitchItem}) Dim(item, true);
    Hide(kHiddenItem);
    if (forPaychecks) {
        Hide(kCashLabelItem);
        Hide(kCashItem);
    }
    SetText(kCashItem, Str255(QUICKBOOKSLINK_BROVIKCASHACCT));
    std::vector<std::string> saved;
    // The names read here serve just to tell whether a chart was saved; ReadChart fills the
    // accounts list itself.
    if (links::ReadChartList(saved)) ReadChart(true);

    // Without a net-pay link the page stays open for making one, since most targets can't post
    // until it exists.
    if (LastTotalsAccount(true).empty()) {
        Hide(kShowLinksItem);
        Show(kHideLinksItem);
    } else {
        Compact(true);
    }
    if (IsQIFTarget()) {
        if (ControlHandle c = Control(kImportChartItem)) SetControlTitle(c, Str255("Import Categories…"));
        if (ControlHandle c = Control(kSideItem)) SetControlTitle(c, Str255("Negative…"));
    }
    // The range covers the whole date, so typing replaces it.
    SelectDialogItemText(window, kDateItem, 0, 32767);
}

void V17WIZARD_CHANGEPPWIZARDLINKTOLIABILITIES() {
    if (Window()) SetText(kDateLabelItem, Str255("Send liability checks for date"));
}

// Puts back null handles, which the list helpers accept. The lists themselves are not disposed of
// here.
void V17WIZARD_CLOSEPPWIZARDLINKPAGE() { g = Page{}; }

void V17WIZARD_HANDLEV17PPWIZARDSTEP2ITEM(SmallInt item) {
    if (!Window()) return;
    SmallInt row = 0;
    switch (item) {
        case kNextItem: V17WIZARD_OPENV17PPSTEP(3); break;
        case kPostItem: Post(); break;
        case kImportChartItem:
            ReadChart(false);
            // The import may have put its own windows over this one.
            Redraw();
            break;
        case kLinkItem: MakeLink(); break;
        case kUnlinkItem:
            // The selection goes with the deleted row, so Unlink and Switch are dimmed whether or
            // not a row was removed.
            if (Selected(g.links, row)) LDelRow(1, row, g.links);
            Dim(kUnlinkItem, true);
            Dim(kSwitchItem, true);
            break;
        case kPrintLinksItem:
            // The wizard window is out of sight while the links are printed and comes back
            // afterwards.
            HideWindow(GetDialogWindow(Window()));
            BROVIKLINK_PRINTEXPORTLIST(g.variables, g.links, g.firstGen, g.firstInc, g.firstWith, g.firstCont);
            ShowWindow(GetDialogWindow(Window()));
            break;
        case kVariablesItem:
        case kAccountsItem: {
            SmallInt other = 0;
            // Link is enabled when both lists have a selection; the row numbers themselves are not
            // used.
            Dim(kLinkItem, !(Selected(g.variables, row) && Selected(g.accounts, other)));
            break;
        }
        case kLinksItem: {
            const bool selected = Selected(g.links, row);
            Dim(kUnlinkItem, !selected);
            Dim(kSwitchItem, !selected);
            break;
        }
        // The row stays selected after the switch, so the buttons need no change and a second
        // press turns it back.
        case kSwitchItem: SwitchSide(); break;
        case kShowLinksItem: Full(); break;
        // Unlike on opening, the cash items are hidden too.
        case kHideLinksItem: Compact(false); break;
        default: break;
    }
}

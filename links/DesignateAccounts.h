// The account designation and posting dialog of the accounting link (dialog
// 527): its upper panel posts one day's paychecks or liability checks to the
// link target; its lower panel keeps the target's link list, linking payroll
// variables to accounts of the target's chart of accounts.
#pragma once

#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"

// Set once at start-up for one customer edition: the dialog offers to add a
// Foresight Financials account by hand and shows full Foresight account
// names; the printed summary takes the account number from the link's text.
extern bool GLOBALVARIABLES_G_FERLOWVERSIONON;

// Runs the dialog until the user leaves it (Done, the close box, Escape or
// Command-W). The link list is saved before every posting and when the
// dialog closes.
void DesignateBrovikAccounts();

// Dialog 999: a new Foresight Financials account. On OK the result is the
// account code, a TAB and the account name (at most 90 characters), and the
// account is appended to "Link Chart List"; empty when cancelled.
Str255 BROVIKLINK_ADDFORESIGHTACCOUNT();
// The first account of "Link Chart List" whose code (the text before its
// first TAB) equals account, ignoring case and diacritics, as the code, a
// space and the name; account itself when there is none.
Str255 BROVIKLINK_GETFULLFORESIGHTACCOUNT(const Str255& account);
// A two-column list in the rectangle of a dialog item (15 pixels narrower for
// the scroll bar), cells 11 pixels high, one cell selectable, the item framed;
// list definition 130 leaves drawing off.
ListHandle BROVIKLINK_CREATEK7SMALLLIST(DialogPtr dialog, SmallInt item, SmallInt rows, SmallInt listDefinition);

// Dialog 527's item numbers.
enum : DialogItemIndex {
    kDesignatePost = 1,
    kDesignateDone = 2,
    kDesignateImportChart = 4,
    kDesignateListPopup = 7,
    kDesignateHowTo = 8,
    kDesignateAddLink = 14,
    kDesignateDeleteLink = 15,
    kDesignatePrint = 16,
    kDesignateSidePopup = 17,
    kDesignateVariables = 18,
    kDesignateAccounts = 19,
    kDesignateLinks = 20,
    kDesignateHelp = 23,
    kDesignateSwitchSide = 24,
    kDesignateCashField = 26,
    kDesignatePaycheckRadio = 29,
    kDesignatePaycheckLabel = 30,
    kDesignateLiabilityRadio = 31,
    kDesignateLiabilityLabel = 32,
    kDesignatePostDateBox = 34,
    kDesignatePostDateLabel = 35,
    kDesignateListLabel = 36,
    kDesignateLiabilityNote1 = 37,
    kDesignateLiabilityNote2 = 38,
    kDesignateOptionBox = 39,
    kDesignateOptionLabel = 40,
    kDesignateCheckDate = 41,
    kDesignatePostDate = 42,
    kDesignateLiabilityCash = 43,
    kDesignateRegisterPopup = 44,
    kDesignateExpand = 45,
    kDesignateCollapse = 46,
    kDesignatePerCheckRadio = 47,
    kDesignateSummaryRadio = 49,
    kDesignateAddForesight = 51,
};
constexpr SmallInt kDesignateDialogID = 527;
constexpr SmallInt kAddForesightDialogID = 999;
constexpr SmallInt kDesignateListMenuID = 3505;
// The expanded size of the dialog (with the link panel) and the collapsed one.
constexpr SmallInt kDesignateWidth = 615;
constexpr SmallInt kDesignateExpandedHeight = 421;
constexpr SmallInt kDesignateCollapsedHeight = 118;

namespace links {

// The six columns of a row of the dialog's links list.
struct DesignatedLink {
    std::string text;     // column 0: as shown
    SmallInt kind = 0;    // column 1
    SmallInt index = 0;   // column 2
    bool debit = false;   // column 3 "Y"
    std::string account;  // column 4
    std::string name;     // column 5
    bool operator==(const DesignatedLink&) const = default;
};

// The link list of the target (what the dialog would save from its links
// list) written as the target's link-list file: beside the old file and
// swapped in, so that a failed write leaves the old list whole. The file
// keeps the company name and cash account as 'ConM' 128 and 129 of its
// resource fork. An empty list removes the file. The platform error.
OSErr SaveDesignatedLinks(SmallInt target, const Str255& fileName, const std::vector<DesignatedLink>& links);

// The row of the variables list a link of that kind and index names, given
// the first rows of the summary lines, incomes, deductions and employer
// contributions; row 0 (net pay) for any other kind.
SmallInt VariableRowOfLink(SmallInt kind, SmallInt index, SmallInt firstGen, SmallInt firstInc, SmallInt firstWith,
                           SmallInt firstCont);

// The target's link-list file read back as rows (text left empty), with the
// company name and cash account kept beside the links ('ConM' 128 and 129)
// put into QUICKBOOKSLINK_BROVIKCONAME and QUICKBOOKSLINK_BROVIKCASHACCT, and
// the liability cash account ('Acct' 998) into liabilityCash when given.
std::vector<DesignatedLink> LoadDesignatedLinks(SmallInt target, const Str255& fileName,
                                                Str255* liabilityCash = nullptr);
// The six columns of a links list: a row appended, and every row read back.
void AppendDesignatedLinkRow(ListHandle list, const DesignatedLink& link);
std::vector<DesignatedLink> DesignatedLinksOfList(ListHandle list);
// The kind and index of row r of the variables list (the inverse of
// VariableRowOfLink).
void KindOfVariableRow(SmallInt r, SmallInt firstGen, SmallInt firstInc, SmallInt firstWith, SmallInt firstCont,
                       SmallInt& kind, SmallInt& index);
// The words between a variable and its account in a link's text: " debit to "
// or " credit to "; for Quicken and Big Business " as negative to " or
// " as positive to " (" negative to " or " positive to " after a switch).
Str255 LinkConnector(SmallInt target, bool debit, bool switched);
// Splits a chart row's text at its first TAB: text keeps what stands before
// it, name gets the rest without TABs (empty, and text whole, without a TAB).
void SplitAccountText(Str255& text, Str255& name);

// The list of the open dialog over item 18 (variables), 19 (accounts) or 20
// (links); nil when the dialog is not open.
ListHandle DesignateDialogList(DialogItemIndex item);

}  // namespace links

// The item editors of the Payroll Items tab: the income editor, the
// deduction and employer-contribution editor with its calculation settings,
// exemption lists and accounting links, the limit dialogs and the routines
// they share.
#pragma once

#include "items/V11VEAssistant.h"
#include "platform/Dialogs.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"

// ---- Income editor (V11IncomeEditor.cpp) -----------------------------------------
// index: the item's index, -1 for a new one (then the new index); title: the
// title typed on OK, empty on Cancel; current: the tab's entry of the item
// (nil for a new one); listHead: the tab's income chain for a new item.
bool V11EditIncome(SmallInt& index, Str255& title, VERecInMemHndl current, VERecInMemHndl listHead);

// ---- Limit dialogs (V11LimitDialogs.cpp) -------------------------------------------
bool V11VARIABLEEDITORS_NEWLOWERLIMIT(LongInt& flags, double& limit, DialogPtr unused1, DialogPtr unused2,
                                      bool isContribution);
bool V11VARIABLEEDITORS_NEWUPPERLIMIT(bool isContribution, LongInt& flags, double& limit, double amount,
                                      bool isPercent, LongInt reserved1, LongInt reserved2);

// ---- Shared routines (V11VariableEditorsShared.cpp) -----------------------------------
// The text fields of the open item editor: the first of its list and the
// focused one (nil when no editor is open / no field has the focus).
extern VOVudTextHndl V11VARIABLEEDITORS_G_FIRSTTF;
extern VOVudTextHndl V11VARIABLEEDITORS_G_CURRENTTF;
// The file kinds of V11VARIABLEEDITORS_FILLSCANMENU: look-up tables ('PLTw',
// 'PLTi', 'PLTe') and code files ('PCDw'/'PMPw', 'PCDi'/'PMPi', 'PCDe'/'PMPe')
// of deductions, incomes and employer contributions.
enum : SmallInt {
    kScanDeductionTables = 1,
    kScanDeductionCode = 2,
    kScanIncomeTables = 3,
    kScanIncomeCode = 4,
    kScanEmployerTables = 5,
    kScanEmployerCode = 6,
};
// Whether title may be used for an item: not empty and unique among the
// items; own, when given, is the item being edited and is left out.
bool V11VARIABLEEDITORS_TITLEOK(const Str255& title, VERecInMemHndl own = nullptr);
// Dialog 11305: which employee list a changed item goes to (listName, in and
// out) and whether the new-employee settings follow (update). With changed
// (a new type or title) only "Master List" with the settings is offered.
// True for OK; Cancel leaves both outputs alone.
bool V11VARIABLEEDITORS_RETURNUPDATELIST(Str255& listName, bool& update, bool changed, const Str255& title);
// Appends to menu, in alphabetical order, the names of the files of folder
// folderID (not of its sub-folders) whose type belongs to kind.
void V11VARIABLEEDITORS_FILLSCANMENU(LongInt folderID, MenuRef menu, SmallInt kind);
// "None", a separator and the accounts of the company's "Link Chart List"
// in each menu that is not nil.
void V11VARIABLEEDITORS_LOADACCOUNTINGLINKMENUS(MenuRef first, MenuRef second);
// text keeps what stood before its first tab; second gets the rest, tabs dropped.
void V11VARIABLEEDITORS_BROVIKSPLITSTRING(Str255& text, Str255& second);
void V11VARIABLEEDITORS_GETFEDSTATECODEZ(MenuRef menu);
void V11VARIABLEEDITORS_GETLOCALCODEZ(MenuRef menu);
// Dialog 11205: the incomes an item applies to, as a packed list of incomes
// (in and out; nil: none chosen). True when a list is set.
bool V11VARIABLEEDITORS_SELECTAPPLICABLEINCOME(Handle& packedList);
// menu as a pop-up at (left, top) in Geneva 9 with item under the mouse: the choice.
LongInt V11VARIABLEEDITORS_HANDLELOCALGMENU(MenuRef menu, SmallInt top, SmallInt left, SmallInt item);

// ---- Deduction and employer-contribution editor (V11DeductionEditor.cpp) -------------
// itemIndex -1, row nil and the tab's chain head for a new item; the
// item's index, its row and nil to edit. True after OK.
bool V11VARIABLEEDITORS_V11EDITDEDUCTIONCONTRIBUTION(SmallInt& itemIndex, bool isDeduction, VERecInMemHndl row,
                                                     VERecInMemHndl listHead);

namespace deductioneditor {
// Edit scopes: what an OK of the editor writes.
enum : SmallInt {
    kScopeNewEmployees = 1,     // the settings in "Default Stationery" only
    kScopeCompany = 2,          // the definition, the listed employees and the loaded one
    kScopeCompanyAndNew = 3,    // the same and the settings in "Default Stationery"
    kScopeCurrentEmployee = 4,  // the loaded employee only
};
// The values an OK of the editor stores, as the dialog leaves them.
struct Edit {
    bool isDeduction = true;
    SmallInt itemIndex = -1;  // -1: a new item (then its new index)
    SmallInt scope = kScopeCompanyAndNew;
    Str255 title;
    double amount = 0.0;
    double limit = 0.0;
    LongInt typeWord = 0;
    LongInt methodWord = 0;
    LongInt taxID = 0;
    Str255 table;              // look-up table, code file or jurisdiction number
    Handle exemptions = nullptr;  // the packed list (host order), nil for none; the caller's
    Str255 employeeList;       // scopes 2 and 3: the list whose employees are updated
    bool updateAll = false;    // every setting in scope takes every value, changed or not
    // The values shown when the dialog opened (an employee setting takes a
    // value only when it differs from these, or with updateAll).
    double openAmount = 0.0;
    double openLimit = 0.0;
    LongInt openMethodWord = 0;
    LongInt openTypeWord = 0;
    LongInt openTaxID = -1;
    Str255 openTable;
    // Accounting links of a new item: the account texts chosen (empty: none).
    Str255 account1;
    Str255 account2;
};
// Writes an edit: the definition, the exemption lists and the settings of
// the scope, the loaded employee's node, and the tab's row (row for an
// existing item; a new row appended to listHead's chain for a new one, with
// its liability register). True when the definition could be written (or
// was not in scope).
bool StoreEdit(Edit& edit, VERecInMemHndl row, VERecInMemHndl listHead);
// The method-word bit of an entry (1 to 8) of the method pop-up.
SmallInt MethodBitOfEntry(bool isDeduction, SmallInt entry);
}  // namespace deductioneditor

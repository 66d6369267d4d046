// The payroll item files and the item table of the Payroll Items tab.
//
// A company defines its items in three files of the item folder (folder-table
// slot 18): "Income Sources" (kind 1), "Deduction Types" (kind 2) and
// "Employer Contributions" (kind 3), named by entries kFileIncomeItems,
// kFileDeductionItems and kFileEmployerItems of the DefaultBlock's file-name
// table. Each data fork is a flat run of 382-byte IncWithRec records with no
// header; an item's index is its record number (0 for the first), and every
// other stored record of the company names an item by (kind, index). Records
// are never reordered here: a new item is appended at the end.
//
// The item table: three singly linked chains of handles to VERecInMemRec, one
// per kind, headed by GLOBALVARIABLES_EDITVARIABLEFIRSTINCOME, …FIRSTWITH and
// …FIRSTCONT, one entry per record, in display order.
#pragma once

#include <cstddef>

#include "app/GlobalVariables.h"
#include "platform/MacTypes.h"

constexpr OSType kItemFileCreator = FourCC("DivA");
constexpr OSType kIncomeItemsFileType = FourCC("Pr06");
constexpr OSType kDeductionItemsFileType = FourCC("Pr05");
constexpr OSType kEmployerItemsFileType = FourCC("Pr04");
inline constexpr const char* kIncomeSourcesName = "Income Sources";
inline constexpr const char* kDeductionTypesName = "Deduction Types";
inline constexpr const char* kEmployerContributionsName = "Employer Contributions";
// 'Ivrs' 128 ("IntHandle"): the layout version of an item file.
constexpr ResType kItemVersionType = FourCC("Ivrs");
constexpr ResID kItemVersionID = 128;
constexpr SmallInt kCurrentItemVersion = 2;
// 'IcOR': an income item's override record (IncomeOverrideRec, "IncomeOverrideHndl").
constexpr ResType kIncomeOverrideType = FourCC("IcOR");
// The text of a title that cannot be read.
inline constexpr const char* kErrorInFileText = "error in file";

#pragma pack(push, 2)
// One payroll item definition (382 bytes, type name "IncWithRec").
struct IncWithRec {
    PStr<32> title;           // 0
    uint8_t pad33;
    double amount;            // 34: amount or rate (dollars, or percent for percentage methods)
    double limit;             // 42: deductions/contributions: limit; differentials 1-2: rate multiplier
    LongInt methodWord;       // 50
    SmallInt position;        // 54: place in the alphabetical order of the file's titles, from 0
    PStr<255> description;    // 56
    PStr<32> fileName;        // 312: table or code file, or (state/local tax) jurisdiction number
    uint8_t pad345;
    LongInt extraPerHour;     // 346: differentials 2 and 4: extra amount per hour, cents
    LongInt overrideID;       // 350: incomes: 'IcOR' id in "Income Sources" (0 none)
    LongInt typeWord;         // 354
    LongInt exemptionListID;  // 358: 'peXp' id in the same item file (0 none)
    LongInt taxTableID;       // 362: tax-table item id (-1 or 0 none)
    LongInt reserved[4];      // 366: 0
};
#pragma pack(pop)
static_assert(sizeof(IncWithRec) == 382, "IncWithRec is stored as 382 bytes");
static_assert(offsetof(IncWithRec, amount) == 34 && offsetof(IncWithRec, limit) == 42 &&
              offsetof(IncWithRec, methodWord) == 50 && offsetof(IncWithRec, position) == 54 &&
              offsetof(IncWithRec, description) == 56 && offsetof(IncWithRec, fileName) == 312);
static_assert(offsetof(IncWithRec, extraPerHour) == 346 && offsetof(IncWithRec, overrideID) == 350 &&
              offsetof(IncWithRec, typeWord) == 354 && offsetof(IncWithRec, exemptionListID) == 358 &&
              offsetof(IncWithRec, taxTableID) == 362 && offsetof(IncWithRec, reserved) == 366);

// An item attached to another on the Payroll Items tab (memory only).
struct VEAttachedItemRec {
    SmallInt kind;
    SmallInt index;
    VEAttachedItemRec** next;
};
using VEAttachedItemHndl = VEAttachedItemRec**;

// One row of the item table (memory only).
struct VERecInMemRec {
    PStr<50> title;
    LongInt methodWord;
    LongInt typeWord;
    LongInt exemptionListID;
    LongInt spare;  // always 0
    uint8_t kind;   // 1 income, 2 deduction, 3 employer contribution
    double amount;
    double limit;
    SmallInt index;  // record number in the item file
    LongInt overrideID;
    PStr<32> fileName;       // table or code file
    PStr<64> linkedAccount;  // from V11VEASSISTANT_LOOKUPLINKEDACCOUNT
    bool assigned;           // assigned to the employee shown
    bool differs;            // the employee's setting differs from the definition
    VEAttachedItemHndl attachments;
    LongInt jobID;  // the default job of the item's income-override record
    bool flag;      // always false
    LongInt taxTableID;
    VERecInMemRec** next;
};
using VERecInMemHndl = VERecInMemRec**;

// ---------------------------------------------------------------------------
// Item files.

// The DefaultBlock file-name entry of the item file of a kind (1, 2 or 3);
// -1 for any other kind.
SmallInt ItemFileEntry(SmallInt kind);
// The name of the item file of a kind, from the DefaultBlock (empty for any
// other kind or before the defaults are loaded).
Str255 ItemFileNameOfKind(SmallInt kind);
// Reads record index of the item file of kind: noErr, or the code of the
// step that failed (an index at or beyond the end fails; nothing is read).
OSErr ReadItemRecord(SmallInt kind, SmallInt index, IncWithRec& rec);
// The number of whole records of the item file of kind (0 when it cannot be opened).
SmallInt CountItemRecords(SmallInt kind);

// ---------------------------------------------------------------------------
// The item table.

// Builds the three chains from the three files, each sorted by title.
void V11VEASSISTANT_DOWNLOADVARIABLES();
// Fills every field of an entry from a record (flags false, links nil).
void PutDataInDisplayHandle(VERecInMemHndl entry, const IncWithRec& rec, SmallInt index, SmallInt kind);
// Refreshes an entry after its item was edited (kind, index, flags,
// attachments, job id, tax-table id and next are kept) and hands the change
// to the payroll queue.
void PutDataInDisplayHandleNoReset(VERecInMemHndl entry, const IncWithRec& rec, SmallInt index);
// Sort orders of a chain.
enum : SmallInt {
    kSortByTitle = 0,
    kSortByType = 1,
    kSortByMethod = 2,
    kSortByLimit = 3,
    kSortByExemptions = 4,
};
// Reorders one chain (stable: equal keys keep their title order) and stores
// the order in GLOBALVARIABLES_EDITVARIABLESORTTYPE.
void V11VEASSISTANT_SORTEDITVARIABLEDATA(VERecInMemHndl* head, SmallInt order, SmallInt kind);
// Unlinks entry from the chain; the entry stays allocated.
void V11VEASSISTANT_REMOVEDISPLAYHANDLE(VERecInMemHndl entry, VERecInMemHndl* head);
// Frees every entry of the three chains and clears the heads.
void V11VEASSISTANT_KILLEDITVARIABLES();
// Rebuilds the table keeping the sort order of the chain of kind (2, 3, else
// incomes); the other two chains are sorted by title.
void V11VEASSISTANT_RELOADVARIABLEHANDLES(SmallInt kind);
// The title of record index of the file of DefaultBlock file-name entry
// fileEntry counted from 1 (4, 5 or 6); "error in file" when it cannot be read.
Str255 V11VEASSISTANT_GETVARIABLETITLE(SmallInt index, SmallInt fileEntry);
// The text of an entry's table column (see the item table).
Str255 V11VEASSISTANT_GETVEFILENAME(VERecInMemHndl entry, SmallInt kind);
// The older tax calculator's name of a jurisdiction given as decimal text
// ("Unknown" when it has no table item of that number and level).
Str255 V11VEASSISTANT_DIGOUTTABLENAME(const Str255& number, SmallInt level);
// The account text the item is linked to in the link file of the installed
// accounting link; empty when none.
Str255 V11VEASSISTANT_LOOKUPLINKEDACCOUNT(SmallInt index, SmallInt kind);
// Writes a changed entry back: its item record when the tab shows item
// definitions, else the shown employee's setting.
void V11VEASSISTANT_WRITEOUTCURRENTVEHANDLE(VERecInMemHndl entry);
// The kind of the chain holding the entry: 2, 3, otherwise 1.
SmallInt V11VEASSISTANT_RETURNVARIABLETYPEFROMHANDLE(VERecInMemHndl entry);
SmallInt V11VEASSISTANT_RETURNVARIABLETYPE();

// The names of the accounting link files by GLOBALVARIABLES_MENULINKTO; empty
// for a link without a QBLinkRec file.
Str255 LinkFileName(SmallInt menuLinkTo);

// ---------------------------------------------------------------------------
// Deleting an item (V11VEDelete.cpp).

// Deletes item index of kind and renumbers every file of the company that
// names items of the kind, showing the stages in progress dialog 1081. It is
// refused (stop alert 1045, nothing changed, false) while the loaded
// employee, an employee file or pension plan, a pay history, the new-employee
// settings or a queued check uses the item. A failure while renumbering puts
// every file back, is told to the user and gives false. On success the
// loaded employee's chains follow (and it is read again when it has no
// unsaved changes); the caller rebuilds the item table.
bool V11VEASSISTANT_DELETEVARIABLE(SmallInt kind, SmallInt index);
bool V11VEASSISTANT_DELETEINCWITHREC(SmallInt kind, SmallInt index);
// The loaded employee is read again from its file (item chains and master
// record) after a change of its stored items, unless it has unsaved changes
// or is no employee file (a new one, the new-employee settings).
void ReloadLoadedEmployee();
// Stop alert 1045: "You can't delete that item because <reason> before trying this again."
void V11VEASSISTANT_REPORTMESSUP(const Str255& reason);

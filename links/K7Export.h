// The K7 export: one text line per paycheck of a day with a fixed sequence
// of amounts (the day's and the year's pay by pay kind, four chosen income
// items, taxes, two chosen deductions, four more tax groups, net pay and nine
// chosen employer contributions), and the "K7 Setup" dialog that chooses the
// items of the configurable columns.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"

// ---- The column choices ("K7 Setup") ---------------------------------------------------------

// The file of the column choices, in the employee files folder.
inline constexpr const char* kK7SetupFileName = "K7 Setup";
constexpr OSType kK7SetupType = FourCC("pref");

// Entries of K7Configure::choices (from 0): the income columns 1-4, the
// deduction columns 10-11 and the employer-paid columns 20-28 of the record.
constexpr int kK7FirstIncomeColumn = 0;      // entries 0..3
constexpr int kK7FirstDeductionColumn = 9;   // entries 9..10
constexpr int kK7FirstEmployerColumn = 19;   // entries 19..27
constexpr int kK7IncomeColumns = 4;
constexpr int kK7DeductionColumns = 2;
constexpr int kK7EmployerColumns = 9;

#pragma pack(push, 2)
// The column choices (72 bytes, record type "K7Configure"): the menu item
// chosen for each column; 1 (or less) is none, item 4 the first record of
// the column's item file.
struct K7Configure {
    SmallInt choices[35];
    SmallInt madeDefaults;  // 70: 1 when the defaults were made
};
#pragma pack(pop)
static_assert(sizeof(K7Configure) == 72, "K7Configure is stored as 72 bytes");
static_assert(offsetof(K7Configure, madeDefaults) == 70);

// The item menus of the columns.
constexpr SmallInt kK7IncomeMenu = 800;
constexpr SmallInt kK7DeductionMenu = 801;
constexpr SmallInt kK7EmployerMenu = 802;
// The fixed items before the first item record of an item menu.
constexpr SmallInt kK7FixedMenuItems = 3;

// The "K7 Setup" dialog and its items.
constexpr SmallInt kK7SetupDialog = 156;
enum : SmallInt {
    kK7SetupOK = 1,
    kK7SetupCancel = 2,
    kK7FirstIncomePopup = 22,     // 22..25
    kK7FirstDeductionPopup = 26,  // 26..27
    kK7FirstEmployerPopup = 28,   // 28..36
    kK7LastPopup = 36,
    kK7FirstFrame = 37,           // 37..39
};

namespace links::k7 {
// The record entry a pop-up of the dialog (22..36) stands for.
int EntryOfPopup(SmallInt item);
// The item index of the item file that a column choice names; -1 for none.
SmallInt ItemIndexOfChoice(SmallInt choice);
// Reads "K7 Setup"; false (every entry 1) when it cannot be read.
bool ReadConfigure(K7Configure& config);
// Writes "K7 Setup" beside the old one (creator 'DivA', type 'pref').
OSErr WriteConfigure(const K7Configure& config);
}  // namespace links::k7

// ---- Sums over a pay history ------------------------------------------------------------------
// The "check" sums read the lines of one check; the year sums walk every
// check of the history whose date lies in the calendar year of date and is
// not later than it (EXPORTUPDATEUTILS_INCURRENTYEAR). Amounts are the line
// totals (the three amount parts), hours the three hours parts.

// True when d falls in the calendar year of limit and d <= limit.
bool EXPORTUPDATEUTILS_INCURRENTYEAR(LongWord d, LongWord limit);
// Lines with item index index whose kind is kind (for kind 1 also kind 4).
void EXPORTUPDATEUTILS_GETK7AMOUNT(const std::vector<YTDRecord>& lines, SmallInt kind, SmallInt index, LongInt& amount,
                                   LongInt& hours);
// Deduction lines whose line flag word has bit set.
void EXPORTUPDATEUTILS_GETK7BITAMOUNT(const std::vector<YTDRecord>& lines, SmallInt bit, LongInt& amount,
                                      LongInt& hours);
// The year's lines of exactly kind and index.
void EXPORTUPDATEUTILS_GETK7YTD(const std::vector<setprintunit::PostedCheck>& history, SmallInt kind, SmallInt index,
                                int64_t& total, LongWord date);
// The year's deduction lines with bit set.
void EXPORTUPDATEUTILS_GETK7BITYTD(const std::vector<setprintunit::PostedCheck>& history, SmallInt bit,
                                   int64_t& total, LongWord date);
// The year's gross (lines of kinds other than 2 and 3, no reimbursements,
// no lines with bit 21) and net (the same less the year's deductions).
void EXPORTUPDATEUTILS_GETK7GROSSNET(const std::vector<setprintunit::PostedCheck>& history, int64_t& gross,
                                     int64_t& net, LongWord date);

// ---- The export and the dialogs ---------------------------------------------------------------

// Exports every check of date's calendar day of the employees of the list
// file (list.name in the employee files folder) as one line each, into a
// file chosen in the save dialog (proposed name: the short date of nameDate,
// or of date when nameDate is 0, followed by " Export.K7"). The file carries
// social security numbers: it is the owner's alone, and it is written beside
// any old one and swapped in. A day without checks writes nothing and says
// so. True when the file was written.
bool EXPORTUPDATEUTILS_EXPORTK7(const FSSpec& list, LongWord date, LongWord nameDate);

// The "K7 Setup" dialog (OK saves the choices, Cancel changes nothing); the
// older set-up's options and the old K7 menu's first item.
void EXPORTUPDATEUTILS_K7OPTIONS();
void BROVIKLINK_DESIGNATEOLDK7ACCOUNTS();

// The old K7 menu's posting: the link target set, the dates and the list
// asked for (dialog 526), then the export of the check date's checks with
// the posting date naming the file.
void BROVIKLINK_POSTOLDK7PAYROLL();
void BROVIKLINK_POSTK7PAYROLL();

// The employee file and the employee in memory.
//
// An employee file (type 'Pr01', creator 'DivA', in the employees folder,
// folder-table slot 1) holds in its data fork one NewRecord followed by one
// OtherRecord per payroll item of the employee, and in its resource fork the
// employee's small records (below). The new-employee templates "Default
// Stationery" (employees folder) and "MC Default Stationery" (defaults folder)
// have the same layout. The pay history lies beside it in the file named by
// the employee's file name followed by ".RECS".
//
// Loading (DISKUTILS_NEWOPENFILE, DISKUTILS_READINDATA) fills the
// current-employee globals: the master record (GLOBALVARIABLES_MAINBLOCK),
// the item chains (GLOBALVARIABLES_FIRSTINCOME and the others, RecInMem
// nodes), the small records, and the year-to-date totals gathered from the
// pay history (company/NewTypes.h).
//
// Every employee name that becomes a file name passes through
// DISKUTILS_EMPLOYEEFILESPEC, which refuses any name that is not one plain
// name of the platform (empty, longer than the platform allows, ".", "..",
// control characters, ":"), so that a name read from a list or typed by the
// user can never address a file outside its folder.
#pragma once

#include <cstddef>

#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Files.h"
#include "platform/MacTypes.h"
#include "platform/Menus.h"

// The company file's type.
constexpr OSType kCompanyFileType = FourCC("PayC");

// Creator and file types of the employee's files.
constexpr OSType kEmployeeFileCreator = FourCC("DivA");
constexpr OSType kEmployeeFileType = FourCC("Pr01");      // the employee file
constexpr OSType kStationeryFileType = FourCC("PrSA");    // the new-employee templates
constexpr OSType kPayHistoryFileType = FourCC("Pr08");    // the employee's ".RECS" pay history

// Bit numbers of the employee flag word (NewRecord::flags, bit 0 the least significant).
enum : SmallInt {
    efOpened = 0,            // set on every file the open routine loads
    efHourly = 1,            // the pay rate is per hour, not per pay period
    efFedBonusRate = 2,      // federal income tax of bonus income at fedBonusRate
    efStateBonusRate = 3,    // state income tax of bonus income at stateBonusRate
    ef1099Recipient = 5,     // a 1099 recipient, not an employee
    efFemale = 7,
    efNewStationery = 9,     // set in a new stationery
    efExemptFederal = 10,
    efExemptState = 11,
    efExemptLocal = 12,
    efTerminated = 18,       // inactive: the termination date is termDate
    efSecondInactive = 19,   // second inactive status (its date is in the 'v10d' record)
    efDirectDeposit = 20,
    efEICChoice1 = 30,
    efEICChoice2 = 31,
};

// Pay periods (NewRecord::payPeriod); any other value names none.
enum : SmallInt {
    kPayDaily = 1,
    kPayWeekly = 2,
    kPayBiweekly = 3,
    kPaySemimonthly = 4,
    kPayMonthly = 5,
    kPayTenMonthly = 6,
    kPayQuarterly = 7,
    kPaySemiannually = 8,
    kPayAnnually = 9,
};

#pragma pack(push, 2)
// The employee master record: the first 806 bytes of the data fork (type name
// "NewRecord"). Dates are seconds since 1 January 1904, 0 meaning none.
struct NewRecord {
    PStr<40> name;          // 0: the name as typed (first name, a blank, last name)
    uint8_t pad41;
    PStr<12> ssn;           // 42: social security number
    uint8_t pad55;
    PStr<50> street;        // 56
    uint8_t pad107;
    PStr<30> city;          // 108
    uint8_t pad139;
    PStr<3> state;          // 140: two-letter code
    PStr<3> state2;         // 144: second state code
    PStr<3> state3;         // 148: third state code
    PStr<10> zip;           // 152
    uint8_t pad163;
    PStr<14> phone;         // 164
    uint8_t pad179;
    PStr<40> contact;       // 180: the person to reach for the employee
    uint8_t pad221;
    PStr<14> contactPhone;  // 222
    uint8_t pad237;
    SmallInt group;         // 238: ethnic group entry id of the company file, 255 none
    SmallInt department;    // 240: department entry id of the company file, 255 none
    PStr<32> idNumber;      // 242: ID number (digits only)
    uint8_t pad275;
    SmallInt filingStatus;  // 276: 1 single, 2 married, 3 married filing separately, 4 head of household
    SmallInt payPeriod;     // 278: kPayDaily … kPayAnnually
    LongInt flags;          // 280: employee flag word (ef… bits)
    LongWord hireDate;      // 284
    LongWord termDate;      // 288: meaningful while efTerminated is set
    LongWord secondDate;    // 292: set to the hire date by the full save when 0
    LongWord birthDate;     // 296
    LongInt reserved300[3]; // 300
    double reserved312;     // 312
    double fedBonusRate;    // 320: percent
    double stateBonusRate;  // 328: percent
    SmallInt reserved336[3];// 336
    double payRate;         // 342: dollars per hour (efHourly) or per pay period
    PStr<33> fileNames[12]; // 350: the employee's copy of the file-name table
    LongInt fileDirIDs[12]; // 758: the folder ids of those names
};
#pragma pack(pop)
static_assert(sizeof(NewRecord) == 806, "NewRecord is stored as 806 bytes");
static_assert(offsetof(NewRecord, ssn) == 42 && offsetof(NewRecord, street) == 56 && offsetof(NewRecord, city) == 108);
static_assert(offsetof(NewRecord, state) == 140 && offsetof(NewRecord, state2) == 144 &&
              offsetof(NewRecord, state3) == 148 && offsetof(NewRecord, zip) == 152);
static_assert(offsetof(NewRecord, phone) == 164 && offsetof(NewRecord, contact) == 180 &&
              offsetof(NewRecord, contactPhone) == 222);
static_assert(offsetof(NewRecord, group) == 238 && offsetof(NewRecord, department) == 240 &&
              offsetof(NewRecord, idNumber) == 242);
static_assert(offsetof(NewRecord, filingStatus) == 276 && offsetof(NewRecord, payPeriod) == 278 &&
              offsetof(NewRecord, flags) == 280);
static_assert(offsetof(NewRecord, hireDate) == 284 && offsetof(NewRecord, termDate) == 288 &&
              offsetof(NewRecord, secondDate) == 292 && offsetof(NewRecord, birthDate) == 296);
static_assert(offsetof(NewRecord, reserved300) == 300 && offsetof(NewRecord, reserved312) == 312 &&
              offsetof(NewRecord, fedBonusRate) == 320 && offsetof(NewRecord, stateBonusRate) == 328);
static_assert(offsetof(NewRecord, reserved336) == 336 && offsetof(NewRecord, payRate) == 342);
static_assert(offsetof(NewRecord, fileNames) == 350 && offsetof(NewRecord, fileDirIDs) == 758);

// ---------------------------------------------------------------------------
// The employee's item settings and small records.

// Item kinds of OtherRecord::kind are kItemIncome, kItemDeduction and
// kItemEmployer (items/BitChecker.h); the built-in pay lines of the income
// chain have kind kItemGeneral and a ytdCode… (payrun/SetPrintUnit.h) as
// their item index. They are never stored in an employee file.
constexpr SmallInt kItemGeneral = 8;

#pragma pack(push, 2)
// The employee's setting of one payroll item (type name "OtherRecord", 104
// bytes), stored after the NewRecord from byte 806 on.
struct OtherRecord {
    SmallInt kind;          // 0: kItemIncome, kItemDeduction, kItemEmployer
    LongInt methodWord;     // 2: the item's method word as assigned to this employee
    SmallInt itemIndex;     // 6: record number (from 0) of the item in its item file
    SmallInt claims;        // 8: allowances of the income-tax deductions
    double amount;          // 10: amount or rate
    double limitOrFactor;   // 18: deductions: limit; incomes: factor of the regular rate
    double extra;           // 26: extra withholding; incomes: hours, units or the sum paid
    PStr<32> table;         // 34: look-up table or code file name, or jurisdiction number
    uint8_t pad67;
    LongInt diffAmount;     // 68: incomes: extra amount per hour in cents
    LongInt overrideID;     // 72: incomes: 'IcOR' id (0 none); others: a copy from the item
    LongInt typeWord;       // 76: the item's type word
    LongInt exemptionID;    // 80: 'peXp' id of the setting's exemption (shelter) list, 0 none
    LongInt taxItemID;      // 84: tax-table item id, -1 or 0 none
    LongInt reserved88[4];  // 88: always 0
};

// 'OTCf' 128 (handle type "OTInfoHndl", 24 bytes): overtime choices.
struct OTInfoRec {
    LongInt overtimeWord;        // 0: the overtime choice (bits 1-7, 10-13)
    LongInt doubleOvertimeWord;  // 4: the double-overtime choice
    LongInt overtimeMultiplier;  // 8: four implied decimals (15000 = 1.5)
    LongInt overtimeExtra;       // 12: cents per hour
    LongInt doubleMultiplier;    // 16: four implied decimals
    LongInt doubleExtra;         // 20: cents per hour
};

// 'Vaca' 128 (handle type "VacationHndl", 138 bytes): accrued-time balances.
struct VacationRec {
    PStr<33> names[3];       // 0: the names of the three kinds of accrued time
    LongInt amounts[3][3];   // 102, 114, 126
};

// 'Efld' 128 (handle type "CustomEFieldHndl", 220 bytes): the values of the
// company's ten custom employee fields.
struct CustomEFieldRec {
    PStr<21> values[10];
};

// 'PycH' 0, 1, 2 … (handle type "PayChangeHndl", 50 bytes): one pay change.
struct PayChangeRec {
    LongWord date;       // 0: the day of the change at 01:01:01
    LongInt oldAmount;   // 4: cents, truncated toward zero
    LongInt newAmount;   // 8: cents, truncated toward zero
    PStr<32> item;       // 12: "Regular Pay"
    uint8_t pad45;
    uint32_t nextLink;   // 46: a link of the original in-memory chain; stored value meaningless
};

// 'V14h' 128 (handle type "V14HRDataHndl", 20 bytes): HR data.
struct V14HRDataRec {
    LongInt word;        // 0
    LongWord dates[4];   // 4
};

// 'ACHd' 128 (handle type "ACHEmployeeHndl", 46 bytes): direct-deposit data.
struct ACHEmployeeRec {
    PStr<20> account;    // 0
    uint8_t pad21;
    PStr<15> routing;    // 22
    LongInt flags;       // 38
    LongInt netAmount;   // 42: net of the current check in cents
};

// 'v10d' 128 (handle type "version10DataHndl", 88 bytes): further employee data.
struct version10DataRec {
    LongInt raiseAmount;     // 0: scheduled raise, cents (per hour for an hourly employee, else per year)
    LongWord raiseDate;      // 4: when the scheduled raise takes effect
    LongWord reviewDate;     // 8: next review
    PStr<32> text12;         // 12: carried unchanged
    uint8_t pad45;
    PStr<32> text46;         // 46: carried unchanged
    uint8_t pad79;
    LongInt flags;           // 80: bit 0, bit 5, bit 10 (raise scheduled)
    LongWord secondDate;     // 84: date of the second inactive status
};

// 'PyVs' 0 (handle type "VersionHndl"): the layout version of the pay history.
struct VersionRec {
    SmallInt version;  // 1 old, 2 current
};

#pragma pack(pop)
static_assert(sizeof(OtherRecord) == 104, "OtherRecord is stored as 104 bytes");
static_assert(offsetof(OtherRecord, methodWord) == 2 && offsetof(OtherRecord, itemIndex) == 6 &&
              offsetof(OtherRecord, claims) == 8 && offsetof(OtherRecord, amount) == 10 &&
              offsetof(OtherRecord, limitOrFactor) == 18 && offsetof(OtherRecord, extra) == 26 &&
              offsetof(OtherRecord, table) == 34 && offsetof(OtherRecord, diffAmount) == 68 &&
              offsetof(OtherRecord, overrideID) == 72 && offsetof(OtherRecord, typeWord) == 76 &&
              offsetof(OtherRecord, exemptionID) == 80 && offsetof(OtherRecord, taxItemID) == 84 &&
              offsetof(OtherRecord, reserved88) == 88);
static_assert(sizeof(OTInfoRec) == 24);
static_assert(sizeof(VacationRec) == 138 && offsetof(VacationRec, amounts) == 102);
static_assert(sizeof(CustomEFieldRec) == 220);
static_assert(sizeof(PayChangeRec) == 50 && offsetof(PayChangeRec, item) == 12 && offsetof(PayChangeRec, nextLink) == 46);
static_assert(sizeof(V14HRDataRec) == 20);
static_assert(sizeof(ACHEmployeeRec) == 46 && offsetof(ACHEmployeeRec, routing) == 22 &&
              offsetof(ACHEmployeeRec, flags) == 38 && offsetof(ACHEmployeeRec, netAmount) == 42);
static_assert(sizeof(version10DataRec) == 88 && offsetof(version10DataRec, text12) == 12 &&
              offsetof(version10DataRec, text46) == 46 && offsetof(version10DataRec, flags) == 80 &&
              offsetof(version10DataRec, secondDate) == 84);
static_assert(sizeof(VersionRec) == 2);

// Resource types and ids of the employee file.
constexpr ResType kVersionResType = FourCC("PyVs");     // id 0
constexpr ResType kCustomFieldsResType = FourCC("Efld");
constexpr ResType kVacationResType = FourCC("Vaca");
constexpr ResType kOvertimeResType = FourCC("OTCf");
constexpr ResType kEmailResType = FourCC("Emal");
constexpr ResType kPayChangeResType = FourCC("PycH");   // ids 0, 1, 2 …
constexpr ResType kTaxConfigResType = FourCC("Txcf");
constexpr ResType kHRDataResType = FourCC("V14h");
constexpr ResType kACHResType = FourCC("ACHd");
constexpr ResType kVersion10ResType = FourCC("v10d");
constexpr ResType kHoursRulesResType = FourCC("HRlz");  // ids 128 to 135
constexpr ResType kFlexConfigResType = FourCC("Flex");
constexpr ResType kEvaluationResType = FourCC("Evls");  // in the employee's ".EVAL" file, from 128
constexpr ResID kEmployeeResID = 128;
constexpr ResID kVersionResID = 0;
// The layout version of a current pay history ('PyVs' 0).
constexpr SmallInt kCurrentRecsVersion = 2;

// The record sizes of the data fork.
constexpr LongInt kNewRecordSize = 806;
constexpr LongInt kOtherRecordSize = 104;

// Special names.
inline constexpr const char* kDefaultStationeryName = "Default Stationery";
inline constexpr const char* kOldStationeryName = "Default Stationary";
inline constexpr const char* kMCStationeryName = "MC Default Stationery";
inline constexpr const char* kNewEmployeeSettingsName = "New Employee Settings";
inline constexpr const char* kUntitledName = "Untitled";
inline constexpr const char* kEvaluationSuffix = ".EVAL";
inline constexpr const char* kRegularPayTitle = "Regular Pay";
// The longest employee file name.
constexpr std::size_t kMaxEmployeeNameLength = 25;

// ---------------------------------------------------------------------------
// The employee in memory.

// One payroll item of the loaded employee (memory only). The chains of the
// used and of the ignored items are singly linked through `next`.
struct RecInMem;
using RecInMemPtr = RecInMem*;
using RecInMemHndl = RecInMem**;
struct RecInMem {
    OtherRecord rec;          // the employee's setting (kind 8 for the built-in pay lines)
    PStr<32> title;           // the item's title from its item file
    double entryValue;        // this check's value: an income's amount, or its hours or units when paid
                              // per hour or unit; for a deduction or contribution the rate used with
                              // method bit 20
    double entryUnits;        // a second value: an income's extra (hours per period) when not paid per
                              // unit; -1 on a formula deduction after the calculation
    // The year-to-date sums of the pay history, in 64 bits (a year's sum can pass what one row holds).
    int64_t ytdAmount;        // amount of the calendar year to date, cents (differentials included)
    int64_t fytdAmount;       // amount of the fiscal year to date, cents
    int64_t ytdHours;         // hours of the year (or the anniversary year) to date, thousandths
    int64_t fytdHours;        // hours of the fiscal year to date, thousandths
    int64_t ytdWages;         // applicable wages of the year to date, cents (the rows' rate field)
    int64_t ytdSpare;         // cleared with the totals
    bool diff1On;             // shift differential 1 applies to this income on this check
    bool diff2On;             // shift differential 2
    LongInt diff1Hours;       // differential hours, thousandths
    LongInt diff2Hours;
    LongInt diff1Rate;        // differential rate per hour, cents
    LongInt diff2Rate;
    LongInt diffSpare1;       // cleared with the differentials
    LongInt diffSpare2;
    RecInMemHndl linkedItem;  // the state-tax deduction an income is tied to by its work state
    LongInt jobId;            // job key: above 0 a job, below 0 minus a job allocation's id, 0 none
    Handle relatedItems;      // packed item list (host order): shelters of a deduction or employer
                              // item, excluded incomes of any item
    Handle overrideData;      // an income's job allocation chain
    bool engineDeferred;      // the tax-table engine asked for the tax again after the other taxes
    bool tableAborted;        // this calculation found no table file for the item: it counts 0
                              // until the next calculation (never stored)
    RecInMemHndl next;
};

// One waiting pay change (memory only): GLOBALVARIABLES_FIRSTPAYCHANGE.
struct PayChangeNode;
using PayChangeNodeHndl = PayChangeNode**;
struct PayChangeNode {
    PayChangeRec rec;
    PayChangeNodeHndl next;
};

// Globals of this module (the others are in app/GlobalVariables.h and company/NewTypes.h).
extern double DISKUTILS_ORIGGENERALPAY;       // the pay rate when the employee was opened
extern SmallInt DISKUTILS_LASTPERIOD;         // pay period when opened (marked in menu 20)
extern SmallInt DISKUTILS_LASTSTATUS;         // filing status when opened (marked in menu 19)
extern Handle DISKUTILS_CURRENTOT;            // OTInfoRec
// The two overtime menus (141 and 142), hierarchical menus installed at start-up.
extern MenuRef DISKUTILS_OTMENUS[2];
extern Handle DISKUTILS_G_V14HRDATA;          // V14HRDataRec
extern bool DISKUTILS_G_WARNEDONCEOFIMPENDINGDOOM;

// ---------------------------------------------------------------------------
// File names.

// The file spec of an employee's file (or of a companion name such as
// name + ".RECS") in folder dirID: bdNamErr, with nothing looked up, when the
// name is not one plain name of the platform; otherwise FSMakeFSSpec's result.
OSErr DISKUTILS_EMPLOYEEFILESPEC(const Str255& name, LongInt dirID, FSSpec* spec);
// The name of an employee's pay history: name followed by ".RECS".
Str255 DISKUTILS_RECSNAME(const Str255& name);

// ---------------------------------------------------------------------------
// Opening and closing the current employee.

// Makes the employee named by spec (its folder id and name) the current one;
// newEmployee asks for a new employee from "Default Stationery". On a failure
// the user is told and no employee is open.
void DISKUTILS_NEWOPENFILE(bool newEmployee, const FSSpec& spec);
// Releases the current employee and puts the menus in the closed state.
void DISKUTILS_NEWCLOSEFILE();

// Loads the employee file name in folder into the globals and rec. noErr on
// success; otherwise the data fork could not be read (the user was told) and
// rec and the item chains are as they were.
OSErr DISKUTILS_READINDATA(const Str255& name, LongInt folder, NewRecord& rec);
// The scheduled raise of the loaded version-10 record, applied to rec when due
// (true), with a pay-change record added to the employee file.
bool CHECKFORRAISE(const Str255& name, LongInt folder, NewRecord& rec);
// Builds the three chains of the company's items the employee does not have.
void DISKUTILS_DLUNUSEDITEMS();
// A node of the used chain of kind (1, 2 or 3) has the item's own index.
bool DISKUTILS_ITEMALREADYASSIGNED(const IncWithRec& item, SmallInt kind);
// Sets a node to the empty general item (kind 8).
void DISKUTILS_BLANKIT(RecInMemHndl node);
// Clears the part of a node that belongs to the check being calculated.
void DISKUTILS_BLANKRECINMEMHNDL(RecInMemHndl node);
// Releases the check-line chains GLOBALVARIABLES_FIRSTYTD and GLOBALVARIABLES_G_IGNOREDFIRSTYTD.
void DISKUTILS_DISPOSYTDS();
// The tax-table item id of the first federal (1), state (2) or local (3)
// income-tax deduction; -1 when none or for any other kind.
LongInt DISKUTILS_GETRIVODADIIDFROMMEMHNDLS(SmallInt kind);
// The 1-based position of a department (or group) among its kind in the company file; -1 when none.
SmallInt DISKUTILS_V14CONVERTDEPTGROUP(SmallInt number, bool department);
// Sets GLOBALVARIABLES_G_LASTREVIEWDATE from the employee's ".EVAL" file.
void DISKUTILS_CHECKEVALUATIONS(const Str255& name);
// Does nothing.
void DISKUTILS_GRABPAGESETUP(bool flag);
// Gives every employee of the current list the item-file entries 3 to 5 of rec.
void DISKUTILS_UPDATEFLS(const NewRecord& rec);

// Brings the pay history name + ".RECS" in folder to the current layout once.
void DISKUTILS_CHECKRECSFILE(const Str255& name, LongInt folder);
// Lets the user locate a file of fileType; name becomes the chosen file's name.
void DISKUTILS_GETTHENEWFILELOC(Str255& name, LongInt folder, OSType fileType);

// Builds the five built-in pay items at the head of GLOBALVARIABLES_FIRSTINCOME
// and returns the last of them in last. DISKUTILS_CURRENTOT must be loaded.
void DISKUTILS_STUFFINGENERAL(const NewRecord& rec, RecInMemHndl& last);
// The annual pay of the employee in GLOBALVARIABLES_MAINBLOCK, in cents.
LongInt DISKUTILS_FIGUREANNUAL();

// Puts the loaded employee into the items of the main window's Employees tab
// (the argument is not used).
void DISKUTILS_V14LOADEZDIALOG(SmallInt page);
// Takes the Employees tab's items into the loaded records; false when the
// screen refuses them (an empty name, a social security number that is not
// nine digits, an amount too large for its field: a message says so and
// nothing is taken over). Without the tab on screen there is nothing to take
// and the answer is true. A test may stand in for the screen with
// diskutils::SetEmployeeScreenSave.
bool DISKUTILS_V14SAVEEZDIALOG();

// Layout files need no conversion: both do nothing. The layout reader calls
// the first before opening a layout and the second after loading one.
void DISKUTILS_CONVERTTEMPFILE(const Str255& name, LongInt folderId);
void DISKUTILS_CONVERTPOSITIONS();

namespace diskutils {
// Frees a chain of check lines (each line only: its lists belong to its item).
void DisposeCheckLines(YTDRecInMemHndl& head);
// One pay-history row added to the totals of every item of the chain with the
// row's item index (amount, hours, wages; fiscal year; anniversary-year hours),
// as loading adds it but without touching the goal items' counted wages.
void AddPayHistoryRowToItems(RecInMemHndl head, const YTDRecord& row, LongWord date, bool inYTD, bool inFYTD);
// The wages a posted row's item was applied to (cents), which its item's
// year-to-date wages gather: the row's rate field, and on a Social Security
// or Medicare deduction row the tips its hours field holds as well.
LongInt WagesOfRow(const YTDRecord& row);
// A built-in pay line's row added to the totals of its code (NEWTYPES_GEN…).
void AddPayHistoryGeneralTotals(const YTDRecord& row, bool inYTD, bool inFYTD);
// A pay-history row added to the employee's gross and net totals (NEWTYPES_…GROSS, …NET), as loading adds it.
void AddPayHistoryGrossAndNet(const YTDRecord& row, bool inYTD, bool inFYTD);
// The totals of the built-in pay lines put on the five built-in income items.
void PutGeneralTotalsOnItems();
// Item index of the item file of kind (1 incomes, 2 deductions, 3 employer
// contributions); item is left as it was unless the whole record was read.
OSErr ReadItemDefinition(SmallInt kind, SmallInt index, IncWithRec& item);
}  // namespace diskutils

namespace diskutils {
// The annual pay of a record (periods per year × rate, or 2080 hours ×
// rate), in cents, rounded to the cent.
LongInt AnnualPay(const NewRecord& rec);
// The hours of a pay period as the general pay items count them (0 for none).
double PayPeriodHours(SmallInt payPeriod);
// Pay periods per year (365, 52, 26, 24, 12, 10, 4, 2, 1); 0 outside 1 to 9.
SmallInt PeriodsPerYear(SmallInt payPeriod);
// The multiplier of an overtime choice word.
double OvertimeMultiplier(LongInt word, LongInt storedMultiplier);
// The item settings (OtherRecord) stored after the NewRecord of the employee
// file in the employee folder, in file order; none when it cannot be read.
std::vector<OtherRecord> ReadItemSettings(const Str255& employee);
// Releases one item chain node by node (shelter lists and job assignments too).
void DisposeItemChain(RecInMemHndl& head);
// An item setting that is a payroll tax of an employee: a deduction or
// employer item computed through the tax tables, or whose type is federal,
// Social Security, Medicare, state, local or unemployment tax (employer:
// FUTA, Social Security, Medicare, state unemployment). A 1099 recipient has
// none of them.
bool IsEmployeeTaxItem(const OtherRecord& rec);
// Removes every employee tax item from the open employee's deduction and
// employer chains; the number removed.
int DropEmployeeTaxItems();
// The exemption (shelter) list 'peXp' id of an employee file as a packed
// item list in host order (the caller disposes of it); nil for id 0 or when
// the file has no such list.
Handle LoadEmployeeShelterList(LongInt id, const Str255& employee, LongInt folder);

// The Employees tab's text fields take no more than the employee record keeps
// of each (typing and pasting past it are left out with a beep).
void LimitScreenFields();
// The employee screen's save step (see DISKUTILS_V14SAVEEZDIALOG); nullptr removes it.
using ScreenSave = bool (*)();
void SetEmployeeScreenSave(ScreenSave hook);
ScreenSave EmployeeScreenSave();
// The fields of the master record that both the Employees tab and the
// supplemental data dialog show (phone, department, group): as the tab shows
// them, into rec (false, rec untouched, without the tab on the screen); and
// the tab made to show rec's, so that the save takes what the dialog stored.
bool SupplementalFieldsFromScreen(NewRecord& rec);
void ShowSupplementalFields(const NewRecord& rec);
// An amount in dollars whose cents fit in a LongInt.
bool AmountFitsInCents(double dollars);
// The most allowances an employee can claim on one tax item.
constexpr LongInt kMostAllowances = 99;
// The allowances typed in a field, a whole number from 0 to kMostAllowances
// (an empty field is 0); false for any other text.
bool ReadAllowances(const Str255& text, SmallInt& count);
// The message for allowances typed that ReadAllowances refuses. Every field
// that takes a count of allowances checks it with these two.
Str255 AllowancesRefusedText(const Str255& text);

}  // namespace diskutils

namespace diskutils {
// An employee file's resource fork (or that of a file beside it, such as its
// ".RECS"), opened for the time of a scope. A file that was open already (a
// resource file is shared with whoever opened it) is only updated at the end,
// not closed; the resource file that was current before is current again.
// One opened to hold the file (holdWrites) keeps it read once for its scope:
// the scopes inside it that open the same file leave their changes to it,
// and it writes them when it closes (with newprefs::DeferredWrites around
// those scopes, the file is written once).
class EmployeeResFork {
public:
    EmployeeResFork(const Str255& name, LongInt dirID, SignedByte permission = fsRdWrPerm, bool holdWrites = false);
    ~EmployeeResFork() { close(); }
    EmployeeResFork(const EmployeeResFork&) = delete;
    EmployeeResFork& operator=(const EmployeeResFork&) = delete;

    bool ok() const { return ref_ > 0; }
    SmallInt ref() const { return ref_; }
    void use() const;
    // Gives an existing file a resource map when it has none and opens it again.
    bool reopenWithNewMap();
    // Writes the fork's changes and lets it go; the result is that of the write.
    OSErr close();

private:
    FSSpec spec_{};
    SignedByte permission_ = fsRdWrPerm;
    SmallInt previous_ = 0;
    SmallInt ref_ = 0;
    bool wasOpen_ = false;
    bool holds_ = false;
};
}  // namespace diskutils

// Opening a company in place of the open one, and the small per-company
// routines that every way of opening a company shares: the remembered stage of
// the process-payroll wizard, the yearly tax-rate question, the standard names
// of the item files, and the loading of the company's resources into the
// shared company state.
#pragma once

#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfo.h"
#include "platform/Lists.h"
#include "platform/MacTypes.h"

constexpr ResType kCustomFieldsType = FourCC("Efld");
// Alerts of opening a company.
enum : SmallInt {
    kNoCompanyIdentityAlert = 546,  // note: the identity was rebuilt from the company record
    kRateChangeAlert = 9982,        // the yearly rate question: item 2 accepts, item 4 informs
    kRateChangeInfoAlert = 9983,
    kSwitchMessageAlert = 1045,
};
enum : SmallInt { kRateChangeAccept = 2, kRateChangeMoreInfo = 4 };
// GLOBALVARIABLES_G_CURRENTMODE when the Company tab is showing.
constexpr SmallInt kCompanyTabMode = 7;
inline constexpr const char* kEmployeeRecordsFolderName = "Employee Records ƒ";
inline constexpr const char* kUndefinedFieldTitle = "< undefined >";
inline constexpr const char* kNoDDCheckForm = "None";


// The row last selected in the process-payroll wizard (-1: none).
extern SmallInt EDITCOMPINFO_G_PPWIZARD_LASTROWSELECTED;

// Closes the open company (saving its register, check form and identity into
// its file) and opens the company named by spec.name (spec's folder is not
// used). A company without a folder is refused with a message; nothing changes.
void EDITCOMPINFO_NEWSWITCHCOMPANY(const FSSpec& spec);
// The wizard's stored stage of the open company ('LpST' 128), 1 when none.
// Resets EDITCOMPINFO_G_PPWIZARD_LASTROWSELECTED to -1.
SmallInt GetCompanyLastState();
// Stores GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE as 'LpST' 128 of the open company.
void EDITCOMPINFO_SETCOMPANYLASTSTATE();
// Registers the company's EIN with the tax tables and asks, once a year per
// company, whether the year's rates are accepted. An Accept before the
// start-up's login is held (nothing is written before the login) until
// editcompinfo::AfterStartUpLogin; after it, the acceptance is recorded for
// a login that may change the company's tax rates (Door::CompanyTaxRates),
// and a login that may not is told so, with nothing written.
void CheckUpOnRateChange();
// Records that this year's rates are accepted ('RtUd' with the year's id).
void EDITCOMPINFO_ACCEPTRATECHANGEFORTHISYEAR();
// Gives the three item files their standard names.
void CheckSourceFileNames();
// The file lists of "Payroll Lists" and of the companies list. Kind 99 fills
// list (when given) with the companies of folder dirID, the open company's
// row selected and no other, and fills both companies menus with the same
// names, the open company checked.
void EDITCOMPINFO_BUILDFILELIST(LongInt dirID, SmallInt kind, SmallInt refNum, ListHandle list);
// Older registers are listed as they are: always true.
bool EDITCOMPINFO_CONVERTTOV9REGISTER(const Str255& name);

namespace editcompinfo {
// The start-up's login has signed in: an Accept of the yearly rate question
// held since the company's opening is recorded now when the login may change
// the company's tax rates, else the login is told it may not (and the
// question comes back at the next opening). Later questions record at once.
void AfterStartUpLogin();
// Checks the open company (file-table entry 6, ignoring case and diacritical
// marks) in both companies menus and unchecks every other company there.
void MarkOpenCompany();
// The companies of the payroll folder again in both companies menus and, when
// the Company tab shows them, in the main window's list: the open company
// checked and its row selected.
void ShowCompanies();
// The first part of a switch: writes the open company's register and check
// form into its company record and its identity into its resource fork, and
// lets the identity in memory go. A write that fails goes to the diagnostic
// log; the result is the first failure, or noErr.
OSErr SaveOutgoingCompany();
// The last part of opening a company, by a switch or by the new-company
// wizard: the jobs, the employee finder and the report catalogue are the
// company's, and the main window's employee is "Untitled" (nothing of the
// company before is shown or edited as if it were this one's).
void ShowNoEmployeeOfTheOldCompany();
// Reads the company file's first record (506 bytes); false (rec cleared) when
// the file cannot be opened or the record is short.
bool ReadCompanyRec(const Str255& companyName, CompanyRec& rec);
// The identity of a company file without one, built from its company record.
void IdentityFromCompanyRec(const CompanyRec& rec, NewCompRec& identity);
// The company record a company's identity stands for, as a company file's
// data fork holds it: the name; the street address's first line; its second
// line (or, for a one-line street address, secondStreetLine: the second
// street line the Company tab keeps apart); "City, ST  ZIP"; the EIN; and the
// identity's file names as the names of the seven pairs.
CompanyRec CompanyRecFromIdentity(const NewCompRec& identity, const Str255& secondStreetLine);
// A company record read from a company file whose data fork holds none (the
// read left it empty), or a blank one (no name, address, EIN or second ID):
// its name, address lines and EIN come from the open company's identity
// (GLOBALVARIABLES_CURRENTCOMPANY, with the second street line of
// GLOBALVARIABLES_G_VERSION10COMPINFO), its name from the company file's name
// when the identity has none, and each empty pair name from the identity's
// file name. A record that holds any of its own is left exactly as it is.
void CompleteCompanyRec(CompanyRec& rec, const Str255& companyFileName);
// Loads the open company's resources from the resource file resRef (opened by
// the caller; 0 or -1 when it could not be opened: then everything is built in
// memory and nothing is written anywhere) into GLOBALVARIABLES_EFIELDSETUP,
// GLOBALVARIABLES_CURRENTCOMPANY, GLOBALVARIABLES_G_DDCHECKFORM,
// GLOBALVARIABLES_G_MICRBANKINFO and GLOBALVARIABLES_G_VERSION10COMPINFO.
// A missing 'Efld' or 'v10C' is added; a 'CmpI' or 'v10C' shorter than its
// record is padded with zeros and kept; a longer 'v10C' stays in the file and
// its first 244 bytes are used.
void LoadCompanyResources(SmallInt resRef, const CompanyRec& rec);
// Loads 'DDfm' 128 of the current resource file into
// GLOBALVARIABLES_G_DDCHECKFORM, kNoDDCheckForm when it is missing.
void LoadDDCheckForm();
// The MICR record held by GLOBALVARIABLES_G_MICRBANKINFO.
MICRBankInfoRec& MICRBankInfo();
// The bank record of a 'MICR' 128 resource (host order, as read with
// PAYROLLVARIABLES_ADJGET1RESOURCE), all empty when h is nil. The bank's
// name and address is the text at 102 and the one-line bank text the one at
// 0; a record of the older arrangement, the several lines of the name and
// address at 0 and a line of one at 102, is read with the two put back.
MICRBankInfoRec BankInfoOf(Handle h);
}  // namespace editcompinfo

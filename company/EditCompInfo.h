// The company file and the creation of a company.
//
// A company is a file and a folder of the same name. The company file lies in
// "Defaults ƒ" (folder-table slot 0), creator 'DivA', type 'PayC': its data
// fork holds one CompanyRec and then DivisionRecord entries; its resource fork
// the company's identity (NewCompRec) and further records. The company folder
// lies in the payroll folder and holds "Employee Files ƒ" (slots 1 and 18:
// the employee files, the lists, the item files), "Registers ƒ" (slot 2),
// "Reports ƒ" (slot 3) and "CheckForms ƒ" (slot 4).
//
// The company's name becomes the name of its file and of its folder through
// the platform's name mapping only: a name that is no plain file name is
// refused.
#pragma once

#include <vector>

#include <cstddef>

#include "company/DiskUtils.h"
#include "items/V11VEAssistant.h"
#include "platform/MacTypes.h"

constexpr OSType kCompanyCreator = FourCC("DivA");
constexpr OSType kCheckRegisterFileType = FourCC("PReg");
// Resources of the company file.
constexpr ResType kCompanyInfoType = FourCC("CmpI");       // 128, "NewCompHndl", 536
constexpr ResType kCompanyMarkerType = FourCC("v10v");     // 128, "IntHandle", 2
constexpr ResType kCompanyInfo10Type = FourCC("v10C");     // 128, "version10CompInfoHndl", 244
constexpr ResType kMICRBankInfoType = FourCC("MICR");      // 128, "MICRBankInfoHndl", 404
constexpr ResType kDDFormType = FourCC("DDfm");            // 128, "DDFormHndl", 33
constexpr ResType kCompanyFieldsType = FourCC("Efld");     // 128, "CustomEFieldHndl", 220
constexpr ResType kStateIDType = FourCC("17ID");           // 128…, "NewStateIDHndl", 72
constexpr ResType kOlderStateIDType = FourCC("10ID");      // 128…
constexpr ResType kRateUpdateType = FourCC("RtUd");        // the year, "LongHandle", 4
constexpr ResType kLastStateType = FourCC("LpST");         // 128, "LongHandle", 4
constexpr ResID kCompanyResID = 128;

// Names of the folder set and of the files of a new company.
inline constexpr const char* kEmployeeFilesFolderName = "Employee Files ƒ";
inline constexpr const char* kRegistersFolderName = "Registers ƒ";
inline constexpr const char* kReportsFolderName = "Reports ƒ";
inline constexpr const char* kCheckFormsFolderName = "CheckForms ƒ";
inline constexpr const char* kCheckRegisterName = "Check Register";
inline constexpr const char* kMasterListFileName = "Master List";
inline constexpr const char* kQuickBooksCheckForm = "QuickBooks Laser";
inline constexpr const char* kStandardCheckForm = "Zeruvu Tesk";
// The check form the sample company prints on, which every payroll folder's
// "CheckForms ƒ" holds.
inline constexpr const char* kSampleCheckForm = "Voucher Check";
// The longest company name.
constexpr std::size_t kMaxCompanyNameLength = 28;
// The alerts of company creation.
enum : SmallInt { kCompanyCreatedAlert = 9981 };

#pragma pack(push, 2)
// A file name and the id of its folder.
struct CompanyFilePair {
    PStr<32> name;
    uint8_t pad33;
    LongInt dirID;
};
// The data fork's first record (506 bytes, type name "CompanyRec").
struct CompanyRec {
    PStr<50> name;             // 0
    uint8_t pad51;
    PStr<50> address1;         // 52
    uint8_t pad103;
    PStr<50> address2;         // 104
    uint8_t pad155;
    PStr<50> address3;         // 156
    uint8_t pad207;
    PStr<15> ein;              // 208: federal employer identification number
    PStr<15> secondID;         // 224
    CompanyFilePair pairs[7];  // 240: 1 reserved, 2 register, 3-5 item files, 6 check form, 7 employee list
};
// One department or group (56 bytes, type name "DivisionRecord").
struct DivisionRecord {
    PStr<50> title;   // 0
    uint8_t pad51;
    SmallInt kind;    // 52: 0 department, 1 group
    SmallInt number;  // 54
};
// A file name of the company's identity (a string[32] and its pad byte).
struct NewCompFileName {
    PStr<32> name;
    uint8_t pad;
};
// The company's identity ('CmpI' 128, 536 bytes, "NewCompHndl").
struct NewCompRec {
    PStr<50> name;         // 0
    uint8_t pad51;
    PStr<50> name2;        // 52: second name line
    uint8_t pad103;
    PStr<100> address;     // 104: street address, lines separated by carriage returns
    uint8_t pad205;
    PStr<30> city;         // 206
    uint8_t pad237;
    PStr<5> state;         // 238
    PStr<15> zip;          // 244
    PStr<15> ein;          // 260
    NewCompFileName fileNames[7];  // 276: the names of the CompanyRec pairs, 34-byte steps
    PStr<20> phone;        // 514
    uint8_t pad535;
};
// Further company data ('v10C' 128, 244 bytes, "version10CompInfoHndl").
struct version10CompInfoRec {
    PStr<32> contact;       // 0
    uint8_t pad33;
    PStr<15> contactPhone;  // 34
    PStr<15> fax;           // 50
    PStr<50> email;         // 66
    uint8_t pad117;
    PStr<50> contactTitle;  // 118
    uint8_t pad169;
    PStr<20> field13;       // 170
    uint8_t pad191;
    PStr<50> address2;      // 192: second street-address line
    uint8_t pad243;
};
// One state of the company's state-ID list ('17ID', 72 bytes, "NewStateIDHndl").
struct NewStateIDRec {
    PStr<3> state;     // 0
    PStr<32> firstID;  // 4
    uint8_t pad37;
    PStr<32> secondID; // 38
    uint8_t pad71;
};
// Bank and MICR data ('MICR' 128, 404 bytes, "MICRBankInfoHndl").
struct MICRBankInfoRec {
    PStr<100> text0;   // 0
    uint8_t pad101;
    PStr<255> text102; // 102
    PStr<15> text358;  // 358
    PStr<25> text374;  // 374
    LongInt flags;     // 400
};
#pragma pack(pop)
static_assert(sizeof(CompanyFilePair) == 38);
static_assert(sizeof(CompanyRec) == 506, "CompanyRec is stored as 506 bytes");
static_assert(offsetof(CompanyRec, address1) == 52 && offsetof(CompanyRec, address2) == 104 &&
              offsetof(CompanyRec, address3) == 156 && offsetof(CompanyRec, ein) == 208 &&
              offsetof(CompanyRec, secondID) == 224 && offsetof(CompanyRec, pairs) == 240);
static_assert(sizeof(DivisionRecord) == 56, "DivisionRecord is stored as 56 bytes");
static_assert(offsetof(DivisionRecord, kind) == 52 && offsetof(DivisionRecord, number) == 54);
// The departments and groups of the open company: the DivisionRecord entries
// that follow the CompanyRec in the company file, in file order (none for a
// new company). False when the company file cannot be opened.
bool ReadCompanyDivisions(std::vector<DivisionRecord>& entries);
static_assert(sizeof(NewCompRec) == 536, "NewCompRec is stored as 536 bytes");
static_assert(offsetof(NewCompRec, name2) == 52 && offsetof(NewCompRec, address) == 104 &&
              offsetof(NewCompRec, city) == 206 && offsetof(NewCompRec, state) == 238 &&
              offsetof(NewCompRec, zip) == 244 && offsetof(NewCompRec, ein) == 260 &&
              offsetof(NewCompRec, fileNames) == 276 && offsetof(NewCompRec, phone) == 514);
static_assert(sizeof(version10CompInfoRec) == 244, "version10CompInfoRec is stored as 244 bytes");
static_assert(offsetof(version10CompInfoRec, contactPhone) == 34 && offsetof(version10CompInfoRec, fax) == 50 &&
              offsetof(version10CompInfoRec, email) == 66 && offsetof(version10CompInfoRec, contactTitle) == 118 &&
              offsetof(version10CompInfoRec, field13) == 170 && offsetof(version10CompInfoRec, address2) == 192);
static_assert(sizeof(NewStateIDRec) == 72 && offsetof(NewStateIDRec, firstID) == 4 &&
              offsetof(NewStateIDRec, secondID) == 38);
static_assert(sizeof(MICRBankInfoRec) == 404 && offsetof(MICRBankInfoRec, text102) == 102 &&
              offsetof(MICRBankInfoRec, text358) == 358 && offsetof(MICRBankInfoRec, text374) == 374 &&
              offsetof(MICRBankInfoRec, flags) == 400);

// The company's state-ID list in memory while the Company tab is open: one
// node per state, then one blank node for a new entry; nil when the list is
// not loaded (company/EditCompInfoScreen.h loads, edits and saves it).
struct StateIDinMemRec {
    NewStateIDRec rec;
    StateIDinMemRec** next;
};
using StateIDinMemHndl = StateIDinMemRec**;
extern StateIDinMemHndl GLOBALVARIABLES_V10FIRSTSTATE;

// One payroll item waiting to be created (memory only): its employee-side
// setting, its title and description, whether to install it.
struct InstallIncWithRec {
    OtherRecord rec;
    PStr<32> title;
    Str255 description;
    bool install;
    InstallIncWithRec** next;
};
using InstallIncWithHndl = InstallIncWithRec**;
// A look-up table or code module to install as a deduction (memory only).
struct InstallTableRec {
    PStr<32> fileName;
    bool flag1;
    bool flag2;
    SmallInt value;
    InstallTableRec** next;
};
using InstallTableHndl = InstallTableRec**;

// Creates the company `name` (asks for one when empty). With createFiles
// false (a restore) the company file, the item files, "Check Register", the
// check-form copies, "Master List" and the stationery are not made. False when
// the user cancels, and when the company cannot be made (its name is in use,
// is no file name, or its folders cannot be created); nothing is changed then.
bool v10CreateNewCompany(const Str255& name, bool createFiles);
// Builds the six standard items and (with writeItemFiles) puts them into the
// item files; writes the item-file versions and the stationery.
void CreateNewStationery(bool writeItemFiles);
// The item definition of an install node, or (item nil) of a table node.
void EDITCOMPINFO_CONVERTTODIRIWREC(InstallIncWithHndl item, InstallTableHndl table, IncWithRec& rec, SmallInt folder);
// The employee's deduction setting for a table node.
void EDITCOMPINFO_CONVERTTOEMP(InstallTableHndl table, OtherRecord& rec, SmallInt folder);
// Copies every file of the payroll folder's "CheckForms ƒ" into the company's
// (companyPart: the company's name followed by ":"). Errors are ignored.
void SetupAndDupeReports(const Str255& payrollPath, const Str255& companyPart);
// Appends the company files ('PayC' with 'v10v' 128) of dirID to the
// companies menu, sorted by name, the open company checked.
void EDITCOMPINFO_BUILDCOMPSLIST(LongInt dirID);
// Does nothing (creating a file already makes its resource fork).
void EDITCOMPINFO_MYCREATERESFORM(const Str255& name, SmallInt dirID);
// The name of the folder just below the volume's root on the way up from dirID.
Str255 EDITCOMPINFO_XXGETFOLDERNAME(LongInt dirID, SmallInt vRefNum);

// ---------------------------------------------------------------------------
// Items in bulk.

// Inserts a new item into the item file of kind: its display position is the
// smallest position of the records whose upper-cased title sorts after its
// own (else the number of records); the records at that position or above
// move up by one; the item is appended with that position. index becomes its
// record number. The result is the first failing step's code.
OSErr InsertItemIntoItemFile(SmallInt kind, IncWithRec& rec, SmallInt& index);
// Writes 'Ivrs' 128 = 2 into a file of folder dirID.
OSErr WriteItemVersion(const Str255& fileName, LongInt dirID);

// ---------------------------------------------------------------------------
// Pieces of company creation that the new-company wizard's build shares.

// Why name cannot name a new company: longer than kMaxCompanyNameLength
// (checkLength), no plain file name, or (checkExisting) a company file in
// "Defaults ƒ" or a folder in the payroll folder of that name exists. Empty
// when it can.
Str255 EDITCOMPINFO_COMPANYNAMEPROBLEM(const Str255& name, bool checkLength, bool checkExisting);
// Creates folder name in parent (or finds it when allowExisting); 0 on failure.
LongInt EDITCOMPINFO_MAKEFOLDER(LongInt parent, const Str255& name, bool allowExisting);
// Replaces or adds resource (type, id) of the file (name, dirID) with size
// bytes in host order, converted to stored order under typeName.
OSErr EDITCOMPINFO_PUTRESOURCE(const Str255& name, LongInt dirID, ResType type, ResID id, const void* data, Size size,
                               const char* typeName);
// Saves and drops the open company's state-ID list, writes its identity
// into its file and lets it go (nothing when no company is open).
void EDITCOMPINFO_PUTAWAYOPENCOMPANY();
// Writes the opening entry of the new "Check Register" of folder registers.
OSErr EDITCOMPINFO_WRITEOPENINGENTRY(LongInt registers);
// The folder ids of the file table from the folder table.
void EDITCOMPINFO_SETCOMPANYFOLDERIDS();
// The check form a new company starts with, of the check forms (files of
// type 'PrLo') its check-forms folder holds: the one named, else the sample
// company's (kSampleCheckForm), else the first by name; the name given when
// the folder holds none. A company so made opens and prints its checks on a
// form of its own, as the sample company does, without asking for one.
Str255 EDITCOMPINFO_STARTINGCHECKFORM(const Str255& named, LongInt checkForms);
// The names and folder ids of the file table as pairs 2 to 7 of a company
// record (pair 1 is reserved and left as it is).
void EDITCOMPINFO_SETCOMPANYRECPAIRS(CompanyRec& rec);
// Writes a new company's record at the start of its company file's data fork
// (the file name in the defaults folder). Only an empty data fork is written:
// a record a company file already holds is never written over (dupFNErr).
OSErr EDITCOMPINFO_WRITENEWCOMPANYREC(const Str255& name, const CompanyRec& rec);

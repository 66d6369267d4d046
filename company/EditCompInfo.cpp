/*
 * Creates a payroll company on disk and in memory, and supplies the helpers that other code shares
 * for names, folders, resources, item files and company lists. v10CreateNewCompany drives the
 * work: it checks the name, makes the folder set, points the global folder table and file table at
 * it, then fills the folders with item files, a check register, check forms and stationery. State
 * passes between the steps through GLOBALVARIABLES_ALTVREFS, TheDefaults() and
 * GLOBALVARIABLES_CURRENTCOMPANY, so the order of calls matters: folder slots before file folder
 * IDs, and both before the company record is filled. Once the folders exist, later failures are
 * left in GLOBALVARIABLES_THEERR and the creation carries on.
 */
#include "company/EditCompInfo.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "calc/JobCosting.h"
#include "company/CompanyWizard.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfoScreen.h"
#include "company/EditCompInfoSwitch.h"
#include "items/BitChecker.h"
#include "layout/TemplateFiles.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/NewUtilsRegisters.h"
#include "ledgers/Payments.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Windows.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace {

// The slot constants index GLOBALVARIABLES_ALTVREFS. During creation the items slot gets the same
// folder as the employees slot, so the item files lie beside the employee files.
constexpr int kDefaultsSlot = 0;
constexpr int kEmployeesSlot = 1;
constexpr int kRegistersSlot = 2;
constexpr int kReportsSlot = 3;
constexpr int kCheckFormsSlot = 4;
constexpr int kModulesSlot = 5;
constexpr int kTaxTablesSlot = 6;
constexpr int kItemsSlot = 18;
// Serves both as the byte count of a read or write and as the stride of record offsets in an item
// file, so record i starts at i * kIncWithRecSize.
constexpr LongInt kIncWithRecSize = LongInt(sizeof(IncWithRec));
// The QuickBooks link of GLOBALVARIABLES_MENULINKTO.
constexpr SmallInt kQuickBooksLink = 3;
// Menu entries of GLOBALVARIABLES_NEWP7MENUS.
constexpr int kCompaniesMenu = 7;
constexpr int kCheckFormsMenu = 8;
constexpr int kRegistersMenu = 9;
constexpr int kListsMenu = 14;

bool PlainName(const Str255& name) { return platform::IsGoodFileName(name); }

LongInt Slot(int k) { return GLOBALVARIABLES_ALTVREFS[k]; }

// Folds every failure into 0: no parent, a name that is not plain, a missing entry, or an entry
// that is a file. Callers can therefore chain lookups and test just the last result.
LongInt LookUpFolder(LongInt parent, const Str255& name) {
    if (parent == 0 || !PlainName(name)) return 0;
    CatInfo info;
    if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, parent, 0, name, &info) != noErr || !info.isFolder) return 0;
    return info.dirID;
}

// Files and folders both count as existing. The name goes to the catalog call as it stands, so
// NameProblem tests that it is plain before coming here.
bool EntryExists(LongInt parent, const Str255& name) {
    if (parent == 0) return false;
    CatInfo info;
    return GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, parent, 0, name, &info) == noErr;
}

// Creates folder name in parent (or finds it when allowExisting); 0 on failure.
LongInt MakeFolder(LongInt parent, const Str255& name, bool allowExisting) {
    if (parent == 0 || !PlainName(name)) return 0;
    LongInt made = 0;
    // The ID returned in made is not used; the folder is looked up again by name. With
    // allowExisting any creation error leads to that same lookup, so a file that already has the
    // name still gives 0.
    const OSErr err = CARBONSUPPORT_CREATEFOLDER(name, parent, &made);
    if (err == noErr) return LookUpFolder(parent, name);
    return allowExisting ? LookUpFolder(parent, name) : 0;
}

// Replaces or adds resource (type, id) of the file (name, dirID) with a copy of
// `size` bytes in host order, converted to stored order under typeName.
OSErr PutResource(const Str255& name, LongInt dirID, ResType type, ResID id, const void* data, Size size,
                  const char* typeName) {
    if (dirID == 0 || !PlainName(name)) return fnfErr;
    const SmallInt previous = CurResFile();
    // Remembers which resource files were open beforehand. Opening a file that is already open can
    // yield its existing reference number, and closing that one would take the file away from its
    // other user.
    const std::vector<SmallInt> openBefore = platform::OpenResFileRefNums();
    const SmallInt ref = CARBONSUPPORT_MYOPENRFPERM(name, dirID, fsRdWrPerm);
    if (ref == 0) return fnfErr;
    if (ref == -1) return mapReadErr;
    OSErr err = noErr;
    Handle h = Get1Resource(type, id);
    if (h) {
        // The resource may have had another size, so it is resized before the copy. The handle is
        // dereferenced after the resize because resizing can move the block.
        SetHandleSize(h, size);
        err = MemError();
        if (err == noErr) std::memcpy(*h, data, std::size_t(size));
    } else {
        err = PtrToHand(data, &h, size);
        if (err == noErr) {
            // After a successful AddResource the handle belongs to the resource file and must not
            // be disposed of here. After a failed one it is still this function's own, hence the
            // DisposeHandle below.
            AddResource(h, type, id, Str255());
            err = ResError();
            if (err != noErr) {
                DisposeHandle(h);
                h = nullptr;
            }
        }
    }
    if (err == noErr && h) {
        // The conversion to stored order works on the copy inside the resource, so the caller's
        // data stays in host order and can go on being used.
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(typeName));
        WriteResource(h);
        err = ResError();
        ReleaseResource(h);
    }
    // Closes the file only when this call opened it. A close error is reported only if nothing
    // failed earlier.
    if (std::find(openBefore.begin(), openBefore.end(), ref) == openBefore.end()) {
        CloseResFile(ref);
        if (err == noErr) err = ResError();
    }
    if (previous != 0) UseResFile(previous);
    return err;
}

Str255 Quoted(const char* before, const Str255& name, const char* after) {
    Str255 text(before);
    text += "\"";
    text += name;
    text += "\"";
    text += after;
    return text;
}

Str255 AlreadyExistsText(const Str255& name) {
    return Quoted("A file with the name ", name, " already exists.  Please provide another name.");
}

// Why a company name cannot be used; empty when it can. The existence tests
// look for the company file in "Defaults ƒ" and for the company folder in the
// payroll folder (names compared as the file system compares them).
Str255 NameProblem(const Str255& name, bool checkLength, bool checkExisting) {
    // The first problem found is the one reported, in the order length, plain name, existence. The
    // length test is optional because v10CreateNewCompany skips it for a name it was given rather
    // than asked for.
    if (checkLength && name.size() > kMaxCompanyNameLength)
        return Quoted("The name ", name, " is too long.  Please provide another name, which is 28 characters or less.");
    if (!PlainName(name))
        return Quoted("The name ", name, " can't be used as a file name.  Please provide another name.");
    if (checkExisting && (EntryExists(Slot(kDefaultsSlot), name) || EntryExists(GLOBALVARIABLES_ORIGINALVREFNUM, name)))
        return AlreadyExistsText(name);
    return Str255();
}

// The company's folder set, made before anything else of the company.
struct FolderSet {
    // In each field 0 means that the folder could not be made. MakeFolderSet insists on company
    // and employees; the other three may be 0 in a set it reports as made.
    LongInt company = 0;
    LongInt employees = 0;
    LongInt registers = 0;
    LongInt reports = 0;
    LongInt checkForms = 0;
};

// Returns false only when the company folder or its employees folder is missing, with dirNFErr in
// err. allowExisting governs the company folder alone; the subfolders inside it are accepted
// whether new or already there.
bool MakeFolderSet(const Str255& name, bool allowExisting, FolderSet& set, OSErr& err) {
    set.company = MakeFolder(GLOBALVARIABLES_ORIGINALVREFNUM, name, allowExisting);
    if (set.company == 0) {
        err = dirNFErr;
        return false;
    }
    set.employees = MakeFolder(set.company, kEmployeeFilesFolderName, true);
    if (set.employees == 0) {
        // A company folder made here and left empty goes again.
        if (!allowExisting) HDelete(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ORIGINALVREFNUM, name);
        err = dirNFErr;
        return false;
    }
    // Failures of these three do not stop the creation, so code that writes into them has to test
    // for 0 first, as the check register step does.
    set.registers = MakeFolder(set.company, kRegistersFolderName, true);
    set.reports = MakeFolder(set.company, kReportsFolderName, true);
    set.checkForms = MakeFolder(set.company, kCheckFormsFolderName, true);
    return true;
}

// Writes the open company's identity into its file before another company
// takes its place, and lets it go.
void PutAwayOpenCompany() {
    if (!GLOBALVARIABLES_CURRENTCOMPANY) return;
    KillStateList(true);
    // The file table must still name the old company here. Run after SetCompanyFileTable, this
    // would write the old identity into the new company's file.
    const Str255 file(TheDefaults().fileNames[kFileCompany]);
    // A handle shorter than NewCompRec is not written, since the copy would read past its end. It
    // is disposed of all the same, and so is one whose write failed.
    if (GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) >= Size(sizeof(NewCompRec)))
        GLOBALVARIABLES_THEERR = PutResource(file, Slot(kDefaultsSlot), kCompanyInfoType, kCompanyResID,
                                             *GLOBALVARIABLES_CURRENTCOMPANY, Size(sizeof(NewCompRec)), "NewCompHndl");
    DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
    GLOBALVARIABLES_CURRENTCOMPANY = nullptr;
}

// The opening entry of a new check register.
OSErr WriteOpeningEntry(LongInt registers) {
    SmallInt ref = 0;
    OSErr err = CARBONSUPPORT_FSOPEN(kCheckRegisterName, registers, &ref);
    if (err != noErr) return err;
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    SecondsToDate(now, &d);
    // Moves the date to 1 January of the current year and leaves the time of day as it was: 15
    // June at 14:30 becomes 1 January at 14:30 of the same year.
    d.month = 1;
    d.day = 1;
    unsigned long newYear = 0;
    DateToSeconds(&d, &newYear);
    V9Register entry{};
    entry.number = -111;
    entry.date = LongWord(newYear);
    entry.flags = 0x400A;
    entry.payee = PStr<40>("Opening Balance");
    entry.memo = PStr<40>("Added during register create");
    // Empties the register before writing, so the opening entry becomes its sole record. Calling
    // this on a register in use would discard its entries; the file itself must already exist, as
    // it is only opened here.
    err = SetEOF(ref, 0);
    LongInt count = LongInt(sizeof(entry));
    if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &entry, "V9Register");
    FSClose(ref);
    return err;
}

}  // namespace

// Picks the check form a company starts with: the named form if the folder has it, else the sample
// form, else the first in alphabetical order. The name returned is spelled as the file is. With no
// forms, or with checkForms 0, the named form comes back unchanged although no such file was
// found.
Str255 EDITCOMPINFO_STARTINGCHECKFORM(const Str255& named, LongInt checkForms) {
    std::vector<Str255> forms;
    // Catalog indexes start at 1 and the walk ends at the first error. The test index > 0 also
    // ends it should the SmallInt counter wrap to a negative value.
    for (SmallInt index = 1; checkForms != 0 && index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, checkForms, index, Str255(), &info) != noErr) break;
        if (!info.isFolder && info.finderInfo.fdType == kFormLayoutType) forms.emplace_back(info.name);
    }
    // The outer loop runs over the wanted names, so a match for named beats the sample form
    // wherever the two stand in the folder. Case and diacritical marks are ignored.
    for (const Str255& wanted : {named, Str255(kSampleCheckForm)})
        for (const Str255& form : forms)
            if (EqualString(form, wanted, false, false)) return form;
    if (forms.empty()) return named;
    return *std::min_element(forms.begin(), forms.end(), [](const Str255& a, const Str255& b) {
        return RelString(a, b, false, false) < 0;
    });
}

// Copies names and folders from the file table into pairs 1 to 6, so the table must already
// describe the company. Pair 0 is left as the caller had it.
void EDITCOMPINFO_SETCOMPANYRECPAIRS(CompanyRec& rec) {
    const DefaultBlock& d = TheDefaults();
    // The -1 is a placeholder for pair 0, which the loop skips; it makes the position in this
    // array equal the pair number. Pair 5, for example, is the check form.
    const SmallInt pairEntries[7] = {-1, kFileRegister, kFileIncomeItems, kFileDeductionItems,
                                     kFileEmployerItems, kFileCheckForm, kFileEmployeeList};
    for (int p = 1; p < 7; ++p) {
        rec.pairs[p].name = PStr<32>(d.fileNames[pairEntries[p]]);
        rec.pairs[p].dirID = UTILITIES_REFNUMTOID(d.fileDirIDs[pairEntries[p]]);
    }
}

// Writes the first CompanyRec of a company whose file already exists. It refuses a data fork that
// holds anything with dupFNErr, so an existing company's record cannot be overwritten through this
// call.
OSErr EDITCOMPINFO_WRITENEWCOMPANYREC(const Str255& name, const CompanyRec& rec) {
    SmallInt ref = 0;
    OSErr err = CARBONSUPPORT_FSOPEN(name, Slot(kDefaultsSlot), &ref);
    if (err != noErr) return err;
    LongInt length = 0;
    err = GetEOF(ref, &length);
    if (err == noErr && length != 0) err = dupFNErr;
    LongInt count = LongInt(sizeof rec);
    if (err == noErr) err = SetFPos(ref, fsFromStart, 0);
    if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("CompanyRec"));
    // A write that reports no error but moved fewer bytes than the record counts as a failure too.
    if (err == noErr && count != LongInt(sizeof rec)) err = ioErr;
    // The file is closed on the failing paths as well. The close's own error is returned only when
    // no earlier step failed.
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

namespace {

// Sets the file table to the files of the new company.
void SetCompanyFileTable(const Str255& name, bool quickBooks) {
    // v10CreateNewCompany calls this twice: early, because the company records copy their file
    // names from this table, and again after the check forms have been copied, so that the form is
    // chosen from the company's own folder.
    DefaultBlock& d = TheDefaults();
    d.fileNames[kFileRegister] = PStr<33>(kCheckRegisterName);
    // A form of the company's own check forms once they are there (the
    // second call, after the folders are made and filled).
    d.fileNames[kFileCheckForm] = PStr<33>(EDITCOMPINFO_STARTINGCHECKFORM(
        Str255(quickBooks ? kQuickBooksCheckForm : kStandardCheckForm), Slot(kCheckFormsSlot)));
    d.fileNames[kFileEmployeeList] = PStr<33>(kMasterListFileName);
    d.fileNames[kFileIncomeItems] = PStr<33>(kIncomeSourcesName);
    d.fileNames[kFileDeductionItems] = PStr<33>(kDeductionTypesName);
    d.fileNames[kFileEmployerItems] = PStr<33>(kEmployerContributionsName);
    d.fileNames[kFileCompany] = PStr<33>(name);
}

// Copies the current folder slots into the file table, so the new company's folders must be in
// GLOBALVARIABLES_ALTVREFS before the call. A slot changed later is not followed.
void SetCompanyFolderIDs() {
    DefaultBlock& d = TheDefaults();
    d.fileDirIDs[kFileRegister] = Slot(kRegistersSlot);
    d.fileDirIDs[kFileCheckForm] = Slot(kCheckFormsSlot);
    d.fileDirIDs[kFileEmployeeList] = Slot(kEmployeesSlot);
    // Relies on the income, deduction and employer entries having consecutive numbers; a new entry
    // placed between them would be given the items folder as well.
    for (SmallInt e = kFileIncomeItems; e <= kFileEmployerItems; ++e) d.fileDirIDs[e] = Slot(kItemsSlot);
    d.fileDirIDs[kFileCompany] = Slot(kDefaultsSlot);
}

// Rebuilds "Payroll Lists" (in the defaults folder) from the folders.
void RebuildPayrollLists() {
    const LongInt folder = Slot(kDefaultsSlot);
    if (folder == 0) return;
    // The result is ignored because the file may not exist yet. Deleting it first makes the
    // registry a fresh one, without entries for files that are gone.
    CARBONSUPPORT_FSDELETE(kPayrollListsName, folder);
    GLOBALVARIABLES_THEERR = CARBONSUPPORT_CREATE(kPayrollListsName, folder, kCompanyCreator, kPayrollListsFileType);
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(kPayrollListsName, folder, &ref) != noErr) return;
    const struct {
        int slot;
        SmallInt kind;
    } groups[] = {{kDefaultsSlot, 1}, {kRegistersSlot, 2}, {kEmployeesSlot, 3},
                  {kModulesSlot, 4}, {kTaxTablesSlot, 5}, {kCheckFormsSlot, 6}};
    for (const auto& g : groups) {
        Str255 unused;
        INITUTILS_INITBUILDFILELIST(Slot(g.slot), g.kind, ref, nullptr, false, unused);
    }
    FSClose(ref);
}

// Deletes the items of a menu from `first` on.
void TrimMenu(MenuRef menu, SmallInt first) {
    // Items are removed from the end, so the ones before first keep their numbers. With 9 items
    // and first 5, items 9, 8, 7, 6 and 5 go and 1 to 4 remain.
    if (!menu) return;
    while (CountMenuItems(menu) >= first) DeleteMenuItem(menu, CountMenuItems(menu));
}

// Checks exactly the items from `first` on whose text equals name.
void CheckMatching(MenuRef menu, SmallInt first, const Str255& name) {
    if (!menu) return;
    for (SmallInt item = first; item <= CountMenuItems(menu); ++item) {
        Str255 text;
        GetMenuItemText(menu, item, text);
        // Called for a mismatch as well, which clears the mark of the previously open file. Names
        // are compared without regard to case or diacritical marks.
        CheckMenuItem(menu, item, EqualString(text, name, false, false));
    }
}

// ---- The standard items -------------------------------------------------------------------

struct StandardItem {
    const char* title;
    SmallInt kind;
    // A bit number, not a mask; NewInstallNode turns it into the type word with Bits. methodWord
    // below is already a finished mask.
    SmallInt typeBit;
    LongInt methodWord;
    double rate;   // percent
    double limit;  // dollars
    // Used as it stands when no item files are written. Otherwise CreateNewStationery replaces it
    // with the record number the item gets in its item file.
    SmallInt itemNumber;  // the item number a node is built with
    const char* table;
};

// Builds a word from bit numbers: {0, 3} gives 1 | 8 = 9, and an empty list gives 0. The shifts
// are done on the unsigned LongWord so that the top bit can be set without signed overflow.
constexpr LongInt Bits(std::initializer_list<int> bits) {
    LongWord w = 0;
    for (int b : bits) w |= LongWord(1) << b;
    return LongInt(w);
}

// The order here is the order of the records in the stationery and, within each kind, in the item
// files. There is no income item, so a new income file gets its version resource and no records.
const StandardItem kStandardItems[] = {
    {"Federal Income Tax", kItemDeduction, dtFederal, Bits({mwCode}), 0.0, 0.0, 1, "0"},
    {"Medicare", kItemDeduction, dtMedicare, Bits({mwGrossPercent}), 1.45, 0.0, 3, ""},
    {"Social Security", kItemDeduction, dtSocialSecurity,
     Bits({mwGrossPercent, mwUpperLimit, mwLimitOption, mwWageBase}), 6.2, 90000.0, 2, ""},
    {"FUTA", kItemEmployer, ctFUTA, Bits({mwGrossPercent, mwUpperLimit, mwLimitOption, mwWageBase}), 0.8, 7000.0, 2,
     ""},
    {"Medicare Match", kItemEmployer, ctMedicare, Bits({mwGrossPercent}), 1.45, 0.0, 2, ""},
    {"Social Security Match", kItemEmployer, ctSocialSecurity,
     Bits({mwGrossPercent, mwUpperLimit, mwLimitOption, mwWageBase}), 6.2, 90000.0, 1, ""},
};

// Returns a handle the caller must dispose of, or null when memory is short. The block starts
// cleared, so whatever is not set here, such as the description, stays zero.
InstallIncWithHndl NewInstallNode(const StandardItem& item) {
    auto node = reinterpret_cast<InstallIncWithHndl>(NewHandleClear(Size(sizeof(InstallIncWithRec))));
    if (!node) return nullptr;
    InstallIncWithRec& n = **node;
    OtherRecord& r = n.rec;
    r.kind = item.kind;
    r.methodWord = item.methodWord;
    r.itemIndex = item.itemNumber;
    r.amount = item.rate;
    r.limitOrFactor = item.limit;
    r.table = PStr<32>(item.table);
    LongInt type = 0;
    type |= Bits({item.typeBit});
    r.typeWord = type;
    r.taxItemID = -1;
    n.title = PStr<32>(item.title);
    n.install = true;
    return node;
}

// The stationery's master record: every text empty, no group or department,
// single, semimonthly, flag bits 0 and 9, dated now.
NewRecord NewStationeryRecord() {
    NewRecord master{};
    master.group = 255;
    master.department = 255;
    master.filingStatus = 1;
    master.payPeriod = kPaySemimonthly;
    master.flags = 0x201;
    unsigned long now = 0;
    GetDateTime(&now);
    master.hireDate = LongWord(now);
    return master;
}

// Writes one NewRecord followed by an OtherRecord for each node, in the order of nodes. The item
// numbers are copied from the nodes, so they must be final by now. The first failing write ends
// the run and its code is returned.
OSErr WriteStationery(const std::vector<InstallIncWithHndl>& nodes) {
    const LongInt folder = Slot(kEmployeesSlot);
    if (folder == 0) return dirNFErr;
    OSErr err = CARBONSUPPORT_CREATE(kDefaultStationeryName, folder, kEmployeeFileCreator, kStationeryFileType);
    SmallInt ref = 0;
    if (err == noErr) err = CARBONSUPPORT_FSOPEN(kDefaultStationeryName, folder, &ref);
    if (err != noErr) return err;
    const NewRecord master = NewStationeryRecord();
    LongInt count = kNewRecordSize;
    // count is set again before each write because the call receives it by address and may change
    // it.
    err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &master, "NewRecord");
    for (InstallIncWithHndl node : nodes) {
        if (err != noErr) break;
        const OtherRecord rec = (**node).rec;
        count = kOtherRecordSize;
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "OtherRecord");
    }
    LongInt end = 0;
    // The end of the file is set to the position after the last record, which cuts off anything
    // longer that stood there. After a failed write the length is left alone.
    if (err == noErr) err = GetFPos(ref, &end);
    if (err == noErr) err = SetEOF(ref, end);
    FSClose(ref);
    return err;
}

// The type word of a table item named name.
LongInt TableTypeWord(const Str255& name) {
    Str255 federalName;
    GetIndString(federalName, 128, 3);
    Str255 upper(name);
    UpperString(upper, false);
    const std::string_view text = upper.bytes();
    LongInt type = 0;
    // The tests run in this order, so a name with both FEDERAL and CITY counts as federal. "New
    // York City" becomes local, and "California", which matches neither word, becomes state. The
    // string from the list is compared only when it is not empty.
    if ((!federalName.empty() && EqualString(name, federalName, false, false)) || text.find("FEDERAL") != text.npos)
        BITCHECKER_CHANGEDEDFEDERALBIT(type, true);
    else if (text.find("CITY") != text.npos)
        BITCHECKER_CHANGEDEDLOCALBIT(type, true);
    else
        BITCHECKER_CHANGEDEDSTATEBIT(type, true);
    return type;
}

// The method word of a table item: the look-up table method for a bracket
// table file ('PLTw'), the code method otherwise.
LongInt TableMethodWord(const Str255& name, SmallInt folder) {
    FInfo info{};
    const LongInt dir = UTILITIES_IDTOREFNUM(0, folder);
    // A folder that cannot be resolved, or a file whose information cannot be read, ends in the
    // code method just like a file of another type.
    const bool bracketTable = dir != 0 && CARBONSUPPORT_GETFINFO(name, dir, &info) == noErr && info.fdType == FourCC("PLTw");
    return Bits({bracketTable ? mwTable : mwCode});
}

}  // namespace

// ---- Pieces shared with the new-company wizard's build ------------------------------------

Str255 EDITCOMPINFO_COMPANYNAMEPROBLEM(const Str255& name, bool checkLength, bool checkExisting) {
    return NameProblem(name, checkLength, checkExisting);
}
LongInt EDITCOMPINFO_MAKEFOLDER(LongInt parent, const Str255& name, bool allowExisting) {
    return MakeFolder(parent, name, allowExisting);
}
OSErr EDITCOMPINFO_PUTRESOURCE(const Str255& name, LongInt dirID, ResType type, ResID id, const void* data, Size size,
                               const char* typeName) {
    return PutResource(name, dirID, type, id, data, size, typeName);
}
void EDITCOMPINFO_PUTAWAYOPENCOMPANY() { PutAwayOpenCompany(); }
OSErr EDITCOMPINFO_WRITEOPENINGENTRY(LongInt registers) { return WriteOpeningEntry(registers); }
void EDITCOMPINFO_SETCOMPANYFOLDERIDS() { SetCompanyFolderIDs(); }

// ---- Items in bulk --------------------------------------------------------------------------

OSErr WriteItemVersion(const Str255& fileName, LongInt dirID) {
    // The version goes into the resource fork, so the records in the data fork still begin at
    // offset 0. The file must exist, since PutResource only opens it.
    const SmallInt version = kCurrentItemVersion;
    return PutResource(fileName, dirID, kItemVersionType, kItemVersionID, &version, Size(sizeof(version)), "IntHandle");
}

// Adds rec at the end of the item file and gives its alphabetical place in the position field, so
// existing records keep their record numbers. With A at position 0 and C at 1, adding B writes it
// as record 2 with position 1, moves C to position 2 and returns index 2. index counts from 0 and
// is left unchanged on failure; rec.position may be set even then.
OSErr InsertItemIntoItemFile(SmallInt kind, IncWithRec& rec, SmallInt& index) {
    const Str255 name = ItemFileNameOfKind(kind);
    const LongInt folder = Slot(kItemsSlot);
    if (folder == 0 || !PlainName(name)) return fnfErr;
    SmallInt ref = 0;
    OSErr err = CARBONSUPPORT_FSOPEN(name, folder, &ref);
    if (err != noErr) return err;

    std::vector<IncWithRec> records;
    // Stops at the first error or short read. A partial record at the end is not kept: the new
    // record is written at a whole multiple of the record size, over it.
    for (;;) {
        IncWithRec r;
        LongInt count = kIncWithRecSize;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &r, "IncWithRec") != noErr || count != kIncWithRecSize) break;
        records.push_back(r);
    }
    Str255 key(rec.title);
    UpperString(key, true);
    // Starts from the place after all records, which is right when no title sorts later. Every
    // record has to be looked at, because file order is not alphabetical order.
    SmallInt position = SmallInt(records.size());
    for (const IncWithRec& r : records) {
        Str255 title(r.title);
        UpperString(title, true);
        // Only a strictly greater title lowers the position, so a new item goes after those with
        // an equal title. Case is levelled by the upper-casing, while diacritical marks still
        // count.
        if (RelString(title, key, true, true) > 0) position = std::min(position, r.position);
    }

    // The new record goes first, so that a file that cannot grow keeps its
    // old positions; the positions at or above the new one then move up.
    rec.position = position;
    err = SetFPos(ref, fsFromStart, LongInt(records.size()) * kIncWithRecSize);
    if (err == noErr) {
        LongInt count = kIncWithRecSize;
        err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "IncWithRec");
    }
    for (std::size_t i = 0; err == noErr && i < records.size(); ++i) {
        // Records before the insertion place are already right and are not rewritten.
        if (records[i].position < position) continue;
        ++records[i].position;
        err = SetFPos(ref, fsFromStart, LongInt(i) * kIncWithRecSize);
        LongInt count = kIncWithRecSize;
        if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &records[i], "IncWithRec");
    }
    const OSErr flushed = UTILITIES_MYFLUSHFILE(ref);
    // The records reach the file only at the close, which reports a failure.
    const OSErr closed = FSClose(ref);
    // The earliest failure wins: a write error first, then the flush, then the close.
    if (err == noErr) err = flushed != noErr ? flushed : closed;
    if (err == noErr) index = SmallInt(records.size());
    return err;
}

// Fills rec from item if there is one, else from table; folder matters only for a table. With
// neither, the result is an empty record whose position and taxTableID are -1. The position is
// provisional until InsertItemIntoItemFile sets it.
void EDITCOMPINFO_CONVERTTODIRIWREC(InstallIncWithHndl item, InstallTableHndl table, IncWithRec& rec, SmallInt folder) {
    rec = IncWithRec{};
    rec.position = -1;
    rec.taxTableID = -1;
    if (item) {
        const InstallIncWithRec& node = **item;
        rec.title = node.title;
        rec.amount = node.rec.amount;
        rec.limit = node.rec.limitOrFactor;
        rec.methodWord = node.rec.methodWord;
        rec.description = node.description;
        rec.typeWord = node.rec.typeWord;
        return;
    }
    if (!table) return;
    const Str255 name((**table).fileName);
    rec.title = PStr<32>(name);
    rec.fileName = PStr<32>(name);
    rec.methodWord = TableMethodWord(name, folder);
    rec.typeWord = TableTypeWord(name);
}

// The employee-record counterpart of EDITCOMPINFO_CONVERTTODIRIWREC for tables. The result is a
// deduction in every case, and a null table leaves it without name, method or type.
void EDITCOMPINFO_CONVERTTOEMP(InstallTableHndl table, OtherRecord& rec, SmallInt folder) {
    rec = OtherRecord{};
    rec.kind = kItemDeduction;
    rec.taxItemID = -1;
    if (!table) return;
    const Str255 name((**table).fileName);
    rec.table = PStr<32>(name);
    rec.methodWord = TableMethodWord(name, folder);
    rec.typeWord = TableTypeWord(name);
}

// Builds the standard items as nodes, enters them in the item files if asked, then makes their
// registers and the stationery. The order matters because the item files decide the numbers that
// the other two use. Without writeItemFiles the item files stay untouched and the nodes keep the
// numbers of the standard table.
void CreateNewStationery(bool writeItemFiles) {
    std::vector<InstallIncWithHndl> nodes;
    for (const StandardItem& item : kStandardItems) {
        InstallIncWithHndl node = NewInstallNode(item);
        // An item whose node could not be allocated is left out of the item files, the registers
        // and the stationery alike.
        if (!node) continue;
        nodes.push_back(node);
    }

    if (writeItemFiles) {
        const LongInt items = Slot(kItemsSlot);
        GLOBALVARIABLES_THEERR = WriteItemVersion(ItemFileNameOfKind(kItemIncome), items);
        // Goes kind by kind, so each file gets its version and then just the items that belong to
        // it.
        for (SmallInt kind : {kItemDeduction, kItemEmployer}) {
            GLOBALVARIABLES_THEERR = WriteItemVersion(ItemFileNameOfKind(kind), items);
            for (InstallIncWithHndl node : nodes) {
                if ((**node).rec.kind != kind) continue;
                IncWithRec rec;
                EDITCOMPINFO_CONVERTTODIRIWREC(node, nullptr, rec, kItemsSlot + 1);
                SmallInt index = (**node).rec.itemIndex;
                GLOBALVARIABLES_THEERR = InsertItemIntoItemFile(kind, rec, index);
                // The node takes over the record number it was really given. In an empty
                // deductions file Federal Income Tax, Medicare and Social Security become 0, 1 and
                // 2 instead of the preset 1, 3 and 2. A failed insertion keeps the preset.
                if (GLOBALVARIABLES_THEERR == noErr) (**node).rec.itemIndex = index;
            }
        }
        GLOBALVARIABLES_THEERR = WriteItemVersion(kDefaultStationeryName, Slot(kEmployeesSlot));
    }

    // Each item's liability register, made once the item has its number in
    // its item file (the number a register follows); the register of "Social
    // Security Match" only with the item files.
    for (InstallIncWithHndl node : nodes) {
        const InstallIncWithRec& n = **node;
        if (!writeItemFiles && n.title == "Social Security Match") continue;
        LIABILITYREGS_CREATEREGISTER(Str255(n.title), n.rec.kind, n.rec.itemIndex, false);
    }

    GLOBALVARIABLES_THEERR = WriteStationery(nodes);
    // The nodes are owned here and were needed until the stationery was written; neither
    // WriteStationery nor the conversion disposes of them.
    for (InstallIncWithHndl node : nodes) DisposeHandle(reinterpret_cast<Handle>(node));
}

// ---- Company creation ---------------------------------------------------------------------

namespace {
// A refusal or failure told in the stop alert 1045.
using utilities::StopMessage;
}  // namespace

namespace {
// The main window shows the company just made: its title, and on the
// Company tab its fields, its row of the companies list and its (empty)
// department list.
void ShowNewCompanyInMainWindow(const Str255& name) {
    if (!GLOBALVARIABLES_EZWINDOW) return;
    SetWTitle(EZWindow(), name);
    // The window title changes on whichever tab is showing; the rest touches controls and lists of
    // the Company tab and would be out of place elsewhere.
    if (GLOBALVARIABLES_G_CURRENTMODE != kModeCompany || !GLOBALVARIABLES_EZDATAHANDLE) return;
    EDITCOMPINFO_FILLCOMPANYEZSCREEN();
    // The tab's companies with the new one selected. A company whose file a
    // restore is still to bring is shown at the end of the list until then.
    editcompinfo::ShowCompanies();
    if (ListHandle companies = GLOBALVARIABLES_EZEMPLIST) {
        Cell cell{0, 0};
        if (!LGetSelect(true, &cell, companies)) {
            const SmallInt row = LAddRow(1, LRowCount(companies), companies);
            LSetCell(name.bytes().data(), SmallInt(name.size()), Cell{row, 0}, companies);
            LSetSelect(true, Cell{row, 0}, companies);
        }
    }
    if (ListHandle departments = TheTabData().list) {
        // A count of 0 makes the List Manager delete every row, so the department list is refilled
        // from empty.
        LDelRow(0, 0, departments);
        EDITCOMPINFO_BUILDDEPTGROUPLIST(false);
    }
    DialogPtr dialog = EZDialog();
    if (ControlHandle c = UTILITIES_GETCHANDLE(dialog, 46)) SetControlValue(c, 1);
    if (ControlHandle c = UTILITIES_GETCHANDLE(dialog, 48)) SetControlValue(c, 0);
    // Part code 255 makes the control inactive.
    if (ControlHandle c = UTILITIES_GETCHANDLE(dialog, 51)) HiliteControl(c, 255);
}
}  // namespace

// An empty givenName asks for a name; a given one is used without a dialog. With createFiles false
// only folders and the state in memory are set up, and a company folder that already exists is
// accepted. False means that the open company is still in place: the returns of false all come
// before it is let go. After that the result is true, even when a later file step failed.
bool v10CreateNewCompany(const Str255& givenName, bool createFiles) {
    if (!GLOBALVARIABLES_THEDEFAULTS) return false;
    Str255 name(givenName);
    const bool asked = name.empty();
    FolderSet folders;
    OSErr err = noErr;
    if (asked) {
        // Repeats until a name passes all checks or the dialog is cancelled. Cancelling leaves no
        // folder behind, because none has been made yet.
        for (;;) {
            Str255 typed;
            if (!COMPANYWIZARD_EDITCIGROUP(typed, "Save company as:", "You must provide a company name!",
                                           SmallInt(kMaxCompanyNameLength))) {
                InvalEZWindow();
                return false;
            }
            const Str255 problem = NameProblem(typed, true, true);
            if (!problem.empty()) {
                StopMessage(problem);
                continue;
            }
            name = typed;
            break;
        }
    } else {
        // A given name that is in use would mix two companies' files.
        const Str255 problem = NameProblem(name, false, createFiles);
        if (!problem.empty()) {
            StopMessage(problem);
            return false;
        }
    }
    // The folders come first: without them nothing of the company has a place.
    if (!MakeFolderSet(name, !createFiles, folders, err)) {
        Str255 number;
        NumToString(err, number);
        StopMessage(Str255("Error number ") + number + " creating the company folder.  Operation failed.");
        return false;
    }

    // A company named by the user replaces the open one only after that one's identity has been
    // saved. With a given name the open identity is dropped unwritten, so a caller who wants it
    // kept has to call EDITCOMPINFO_PUTAWAYOPENCOMPANY first.
    if (asked) {
        PutAwayOpenCompany();
    } else if (GLOBALVARIABLES_CURRENTCOMPANY) {
        DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
        GLOBALVARIABLES_CURRENTCOMPANY = nullptr;
    }

    const bool quickBooks = GLOBALVARIABLES_MENULINKTO == kQuickBooksLink;
    SetCompanyFileTable(name, quickBooks);
    // From here Slot() answers with the new company's folders. The defaults slot is not changed,
    // because company files of all companies share that folder.
    GLOBALVARIABLES_ALTVREFS[kEmployeesSlot] = folders.employees;
    GLOBALVARIABLES_ALTVREFS[kItemsSlot] = folders.employees;
    GLOBALVARIABLES_ALTVREFS[kRegistersSlot] = folders.registers;
    GLOBALVARIABLES_ALTVREFS[kReportsSlot] = folders.reports;
    GLOBALVARIABLES_ALTVREFS[kCheckFormsSlot] = folders.checkForms;
    SetCompanyFolderIDs();
    // The trailing colon marks a folder in a path; SetupAndDupeReports takes it off again before
    // looking the folder up.
    INITUTILS_COMPANYFOLDER = name;
    INITUTILS_COMPANYFOLDER += ":";

    const LongInt defaults = Slot(kDefaultsSlot);
    if (createFiles) {
        // The file has to be created before the marker is put in, as PutResource opens but does
        // not create. Its data fork stays empty, which EDITCOMPINFO_WRITENEWCOMPANYREC insists on
        // later.
        GLOBALVARIABLES_THEERR = CARBONSUPPORT_CREATE(name, defaults, kCompanyCreator, kCompanyFileType);
        const SmallInt marker = 0;
        GLOBALVARIABLES_THEERR = PutResource(name, defaults, kCompanyMarkerType, kCompanyResID, &marker,
                                             Size(sizeof(marker)), "IntHandle");
    }

    // The company's records in memory. The CompanyRec reaches the data fork
    // at its first save; the identity starts empty but for its file names.
    DefaultBlock& d = TheDefaults();
    CompanyRec company{};
    company.name = PStr<50>(name);
    // Reads the file table, so it has to come after both SetCompanyFileTable and
    // SetCompanyFolderIDs.
    EDITCOMPINFO_SETCOMPANYRECPAIRS(company);
    GLOBALVARIABLES_CURRENTCOMPANY = NewHandleClear(Size(sizeof(NewCompRec)));
    if (GLOBALVARIABLES_CURRENTCOMPANY) {
        NewCompRec& identity = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
        identity = NewCompRec{};
        identity.ein = company.ein;
        // Pair 0 is copied too; its name is still empty, because EDITCOMPINFO_SETCOMPANYRECPAIRS
        // does not fill it.
        for (int p = 0; p < 7; ++p) identity.fileNames[p].name = company.pairs[p].name;
    }
    d.companyName = PStr<32>(company.name);
    d.companyLine2 = PStr<32>();
    d.companyLine3 = PStr<32>();
    d.companyLine4 = PStr<32>();
    d.companyEIN = PStr<12>();
    d.companyID2 = PStr<12>();

    if (createFiles) {
        // The three item files must exist before CreateNewStationery runs, since inserting an item
        // and writing a version both only open them.
        GLOBALVARIABLES_THEERR = CARBONSUPPORT_CREATE(kIncomeSourcesName, folders.employees, kItemFileCreator,
                                                      kIncomeItemsFileType);
        GLOBALVARIABLES_THEERR = CARBONSUPPORT_CREATE(kDeductionTypesName, folders.employees, kItemFileCreator,
                                                      kDeductionItemsFileType);
        GLOBALVARIABLES_THEERR = CARBONSUPPORT_CREATE(kEmployerContributionsName, folders.employees,
                                                      kItemFileCreator, kEmployerItemsFileType);
        if (folders.registers != 0) {
            GLOBALVARIABLES_THEERR =
                CARBONSUPPORT_CREATE(kCheckRegisterName, folders.registers, kCompanyCreator, kCheckRegisterFileType);
            if (GLOBALVARIABLES_THEERR == noErr) GLOBALVARIABLES_THEERR = WriteOpeningEntry(folders.registers);
        }

        const LongInt payroll = GLOBALVARIABLES_ORIGINALVREFNUM;
        // Copies the payroll folder's check forms into the company's. This has to happen before
        // the second SetCompanyFileTable, which picks the starting form from that folder.
        SetupAndDupeReports(CARBONSUPPORT_INITPATH(payroll, CARBONSUPPORT_ORIGINALVOLUME), INITUTILS_COMPANYFOLDER);
        GLOBALVARIABLES_THEERR =
            CARBONSUPPORT_CREATE(kMasterListFileName, folders.employees, kEmployeeListCreator, kEmployeeListFileType);
        GLOBALVARIABLES_THEERR =
            CARBONSUPPORT_CREATE(kDefaultStationeryName, folders.employees, kEmployeeFileCreator, kStationeryFileType);
        CreateNewStationery(true);
        if (folders.registers != 0) CreateDefaultPayments();
        // EDITCOMPINFO_BUILDCOMPSLIST appends to the menu, so without trimming first the companies
        // would be listed twice. Items 1 to 4 stay.
        TrimMenu(GLOBALVARIABLES_NEWP7MENUS[kCompaniesMenu], 5);
        TrimMenu(GLOBALVARIABLES_NEWP7MENUS[kRegistersMenu], 7);
        EDITCOMPINFO_BUILDCOMPSLIST(defaults);
    }

    EDITCOMPINFO_DOWNLOADSTATELIST();
    ShowNewCompanyInMainWindow(name);
    JOBCOSTING_DLJOBLIST();
    // Runs after the files are made, because the registry is rebuilt from what the folders
    // contain.
    RebuildPayrollLists();

    // The check form may differ from the first choice now that the folder is filled. The record
    // below and the menu marks further down use this final name.
    SetCompanyFileTable(name, quickBooks);
    if (createFiles) {
        // The company's record: its name and its files, as the file table
        // now names them. Every later open of the company reads its name here.
        EDITCOMPINFO_SETCOMPANYRECPAIRS(company);
        GLOBALVARIABLES_THEERR = EDITCOMPINFO_WRITENEWCOMPANYREC(name, company);
    }
    GLOBALVARIABLES_CHECKNUMBER = UTILITIES_GETHIGHCHECKNUM(Str255(d.fileNames[kFileRegister]), 0);
    if (GLOBALVARIABLES_NEWP7MENUS[kCompaniesMenu]) INITUTILS_FILLMENUS();
    LIABILITYREGS_DOWNLOADLIABREGS();
    editcompinfo::MarkOpenCompany();
    CheckMatching(GLOBALVARIABLES_NEWP7MENUS[kCheckFormsMenu], 1, Str255(d.fileNames[kFileCheckForm]));
    CheckMatching(GLOBALVARIABLES_NEWP7MENUS[kRegistersMenu], 7, Str255(d.fileNames[kFileRegister]));
    CheckMatching(GLOBALVARIABLES_NEWP7MENUS[kListsMenu], 8, Str255(d.fileNames[kFileEmployeeList]));
    // The Company tab's pop-ups list the new company's forms, registers and lists.
    EDITCOMPINFO_REFILLCOMPANYPOPUPS();

    if (asked) {
        ParamText(name, Str255(), Str255(), Str255());
        NoteAlert(kCompanyCreatedAlert, nullptr);
    }
    ReadTemplateFile(Str255(TheDefaults().fileNames[kFileCheckForm]), Slot(kCheckFormsSlot));
    InvalEZWindow();
    return true;
}

// Copies the files of the payroll folder's check forms folder into the folder of the same name in
// the company. A path that cannot be resolved leaves the ID at 0, and every lookup from there
// gives 0 as well.
void SetupAndDupeReports(const Str255& payrollPath, const Str255& companyPart) {
    LongInt payroll = 0;
    CARBONSUPPORT_GETDIRIDFROMPATH(payrollPath, &payroll);
    std::string_view companyName = companyPart.bytes();
    // INITUTILS_COMPANYFOLDER ends in a colon, so "Acme:" is looked up as "Acme". A name without
    // one is taken as it is.
    if (!companyName.empty() && companyName.back() == ':') companyName.remove_suffix(1);
    const LongInt company = LookUpFolder(payroll, Str255::fromBytes(companyName));
    const LongInt source = LookUpFolder(payroll, kCheckFormsFolderName);
    const LongInt destination = LookUpFolder(company, kCheckFormsFolderName);
    // Equal folders would mean copying each file onto itself.
    if (source == 0 || destination == 0 || source == destination) return;
    std::vector<Str255> files;
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, source, index, Str255(), &info) != noErr) break;
        if (!info.isFolder) files.emplace_back(info.name);
    }
    // Files of every type are copied, not just layouts. The results are ignored, so one file that
    // cannot be copied does not keep back the rest.
    for (const Str255& file : files) CARBONSUPPORT_FSCOPYFILE(file, source, destination);
}

// Appends the company names to the companies menu and marks the open one. Old names are not
// removed, so the caller trims the menu first. The list is a temporary collector without a window
// and is disposed of at the end.
void EDITCOMPINFO_BUILDCOMPSLIST(LongInt dirID) {
    MenuRef menu = GLOBALVARIABLES_NEWP7MENUS[kCompaniesMenu];
    if (!menu) return;
    ListHandle companies = LNewSimple(0, 1);
    if (!companies) return;
    Str255 unused;
    INITUTILS_INITBUILDFILELIST(dirID, 99, 0, companies, false, unused);
    const Str255 open(TheDefaults().fileNames[kFileCompany]);
    for (SmallInt row = 0; row < LRowCount(companies); ++row) {
        char text[256];
        // Goes in as the room in text and comes back as the length of the cell's contents. Names
        // are taken by this length, as cell data has no end mark.
        SmallInt len = 255;
        LGetCell(text, &len, Cell{row, 0}, companies);
        const Str255 name = Str255::fromBytes(std::string_view(text, std::size_t(std::max<SmallInt>(len, 0))));
        AppendMenuItemText(menu, name);
        CheckMenuItem(menu, CountMenuItems(menu), EqualString(name, open, false, false));
    }
    LDispose(companies);
}

void EDITCOMPINFO_MYCREATERESFORM(const Str255&, SmallInt) {}

// Climbs from dirID to the root and returns the name of the topmost folder below it, not of dirID
// itself: for Payroll:Acme:Reports the answer is "Payroll". The root itself or an ID below it
// gives an empty name, and an error on the way gives the last name reached.
Str255 EDITCOMPINFO_XXGETFOLDERNAME(LongInt dirID, SmallInt vRefNum) {
    Str255 name;
    LongInt current = dirID;
    // The limit of 256 levels ends the climb even if the parent IDs should form a loop.
    for (int depth = 0; depth < 256 && current > fsRtDirID; ++depth) {
        CatInfo info;
        // A negative index asks for the directory given by its ID, so no name is needed.
        if (GetCatInfo(vRefNum, current, -1, Str255(), &info) != noErr) break;
        name = Str255(info.name);
        if (info.parID == fsRtDirID) break;
        current = info.parID;
    }
    return name;
}

StateIDinMemHndl GLOBALVARIABLES_V10FIRSTSTATE = nullptr;
namespace {
// Restores the same null that the definition above starts with, so the two have to be kept in
// step.
const GlobalReset kResetStateList([] { GLOBALVARIABLES_V10FIRSTSTATE = nullptr; });
}  // namespace

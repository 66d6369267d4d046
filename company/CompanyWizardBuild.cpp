// Building a new company from the wizard's answers: the company file with
// its identity, the folder set with its empty item files and check register,
// the chosen payroll items in their item files and in "Default Stationery",
// and one employee file (with its pay history) per employee typed.
//
// The company's name reaches the file system only as one plain file name: a
// name that is no file name, or whose company file or folder exists already,
// is refused before anything is written. Employee file names are made plain
// file names too; an employee whose file cannot be made is told about and
// skipped, never written over another file.
#include "company/CompanyWizard.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfoSwitch.h"
#include "items/BitChecker.h"
#include "ledgers/LiabilityRegs.h"
#include "ledgers/Payments.h"
#include "links/QuickBooksLink.h"
#include "platform/Dates.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/MoreUtilities.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/RivodadiSupportPayroll.h"
#include "taxtables/engine/RBQueries.h"
#include "ui/Utilities.h"
#include "yearend/BoxMapping.h"
#include "yearend/FormData.h"
#include "yearend/W2ReportUtils.h"

namespace {

constexpr int kDefaultsSlot = 0;
constexpr int kEmployeesSlot = 1;
constexpr int kRegistersSlot = 2;
constexpr int kReportsSlot = 3;
constexpr int kCheckFormsSlot = 4;
constexpr int kItemsSlot = 18;
constexpr SmallInt kQuickBooksLink = 3;
// The longest employee file name (its pay history adds ".RECS").
constexpr std::size_t kEmployeeFileNameLength = 25;
constexpr SmallInt kNoDivision = 255;
constexpr SmallInt kStateAbbreviationList = 901;
constexpr SmallInt kStateAbbreviationCount = 52;
constexpr LongInt kItemRecordSize = LongInt(sizeof(IncWithRec));

using utilities::StopMessage;

LongInt Slot(int k) { return GLOBALVARIABLES_ALTVREFS[k]; }

LongInt Bit(int b) { return LongInt(LongWord(1) << b); }

const Str255& Answer(int entry) { return (**COMPANYWIZARD_WIZARDCOMPANY).entries[entry]; }

Str255 CompanyName() { return COMPANYWIZARD_WIZARDCOMPANY ? Answer(kCWName) : Str255(); }

SmallInt CurrentYear() {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec d{};
    SecondsToDate(now, &d);
    return d.year;
}

// ---- Item nodes -------------------------------------------------------------------------------

// The tax-table kind of a tax item: its employee (deduction) or employer
// side's sub-type; 0 when the tables do not know the item.
SmallInt TaxKind(LongInt taxID, bool employee) {
    RBTaxItemHndl item = RBReturnTaxItem(taxID);
    if (!item) return 0;
    const SmallInt kind = employee ? (**item).deductionType : (**item).employerType;
    RBClearTaxList(&item);
    return kind;
}

// Type-word bit of a deduction choice; -1 sets none.
int DeductionTypeBit(LongInt taxID) {
    if (taxID == kCWPensionTaxID) return dtPension;
    if (taxID == kCWHealthTaxID) return dtGroup3;
    const SmallInt kind = TaxKind(taxID, true);
    if (kind == 0) return dtMisc;
    if (kind == 16) return dtUnemployment;
    if (kind >= 1 && kind <= 15) return kind - 1;  // federal .. SG3 follow the tax-table kinds
    return -1;
}

// Type-word bit of an employer choice; -1 sets none.
int EmployerTypeBit(LongInt taxID) {
    if (taxID == kCWPensionTaxID) return ctPension;
    if (taxID == kCWHealthTaxID) return ctGroup3;
    const SmallInt kind = TaxKind(taxID, false);
    if (kind == 0) return ctMisc;
    if (kind >= 1 && kind <= 12) return kind - 1;  // FUTA .. SG3 follow the tax-table kinds
    return -1;
}

// Type-word bits of the income choices 2 to 6.
constexpr int kIncomeTypeBits[] = {itVacation, itSick, itHoliday, itTips, itReimbursement};

InstallIncWithHndl NewNode(SmallInt kind, int entry, const CWItemOptionRec& option) {
    auto node = reinterpret_cast<InstallIncWithHndl>(NewHandleClear(Size(sizeof(InstallIncWithRec))));
    if (!node) return nullptr;
    InstallIncWithRec& n = **node;
    OtherRecord& r = n.rec;
    r = OtherRecord{};
    r.kind = kind;
    r.amount = option.amount;
    int typeBit = -1;
    if (kind == kItemIncome) {
        r.methodWord = Bit(mwNormal);
        r.itemIndex = SmallInt(entry - 2);
        typeBit = kIncomeTypeBits[entry - 2];
    } else {
        const bool planChoice = option.taxID == kCWPensionTaxID || option.taxID == kCWHealthTaxID;
        if (planChoice)
            r.methodWord = Bit((option.flags & kCWOptionPerHour) ? mwGrossPercent : mwNormal);
        else
            r.methodWord = Bit(mwCode);
        r.itemIndex = SmallInt(entry - 1);
        r.taxItemID = option.taxID;
        typeBit = kind == kItemDeduction ? DeductionTypeBit(option.taxID) : EmployerTypeBit(option.taxID);
    }
    if (typeBit >= 0) r.typeWord = Bit(typeBit);
    n.title = PStr<32>(option.title);
    n.install = true;
    return node;
}

void DisposeNodes(std::vector<InstallIncWithHndl>& nodes) {
    for (InstallIncWithHndl node : nodes) DisposeHandle(reinterpret_cast<Handle>(node));
    nodes.clear();
}

// Puts the nodes into the item file of kind (versioned), each at its
// alphabetical position; a node's item number becomes its record number.
void InsertNodes(SmallInt kind, const std::vector<InstallIncWithHndl>& nodes) {
    GLOBALVARIABLES_THEERR = WriteItemVersion(ItemFileNameOfKind(kind), Slot(kItemsSlot));
    for (InstallIncWithHndl node : nodes) {
        IncWithRec rec;
        COMPANYWIZARD_CONVERTIWRECORD(node, rec);
        SmallInt index = (**node).rec.itemIndex;
        GLOBALVARIABLES_THEERR = InsertItemIntoItemFile(kind, rec, index);
        if (GLOBALVARIABLES_THEERR == noErr) (**node).rec.itemIndex = index;
    }
}

// Each item's liability register, numbered as the item in its item file.
void CreateRegisters(const std::vector<InstallIncWithHndl>& nodes) {
    for (InstallIncWithHndl node : nodes) {
        const InstallIncWithRec& n = **node;
        LIABILITYREGS_CREATEREGISTER(Str255(n.title), n.rec.kind, n.rec.itemIndex, false);
    }
}

// A tax rate typed on an item page that differs from the tables' rate for
// the new company becomes the company's own rate. An amount of 0 is a rate
// the person never saw (the fixed rows have no rate field) and changes nothing.
void ApplyRateOverride(const OtherRecord& rec) {
    const LongInt id = rec.taxItemID;
    if (id == -1 || rec.amount == 0.0 || !RBTaxItemCanBeChanged(id)) return;
    const bool deduction = rec.kind == kItemDeduction;
    RIVODADISUPPORT_REGISTEREIN(Answer(kCWEIN));
    const double tables = UTILITIES_TOREAL(RIVODADISUPPORT_GETRIVODADIRATEFROMID(id, deduction));
    if (std::fabs(rec.amount - tables) >= 0.000005) RIVODADISUPPORT_SETRIVODADIRATEFORID(id, deduction, rec.amount);
    Str255 ein;
    if (GLOBALVARIABLES_CURRENTCOMPANY && GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) >= Size(sizeof(NewCompRec)))
        ein = Str255((**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).ein);
    RIVODADISUPPORT_REGISTEREIN(ein);
}

// The stationery's master record.
NewRecord WizardStationeryRecord() {
    NewRecord master{};
    master.group = kNoDivision;
    master.department = kNoDivision;
    master.filingStatus = 1;
    const SmallInt period = COMPANYWIZARD_WIZARDPAYPERIODSELECTED;
    master.payPeriod = (period >= kPayDaily && period <= kPayMonthly) ? period : SmallInt(kPaySemimonthly);
    master.flags = Bit(efOpened) | Bit(efNewStationery);
    unsigned long now = 0;
    GetDateTime(&now);
    master.hireDate = LongWord(now);
    if (GLOBALVARIABLES_MENULINKTO == kQuickBooksLink) master.fileNames[kFileCheckForm] = PStr<33>(kQuickBooksCheckForm);
    master.fileNames[kFileIncomeItems] = PStr<33>(kIncomeSourcesName);
    master.fileNames[kFileDeductionItems] = PStr<33>(kDeductionTypesName);
    master.fileNames[kFileEmployerItems] = PStr<33>(kEmployerContributionsName);
    return master;
}

OSErr WriteWizardStationery(const std::vector<const std::vector<InstallIncWithHndl>*>& chains) {
    SmallInt ref = 0;
    OSErr err = CARBONSUPPORT_FSOPEN(kDefaultStationeryName, Slot(kEmployeesSlot), &ref);
    if (err != noErr) return err;
    const NewRecord master = WizardStationeryRecord();
    LongInt count = kNewRecordSize;
    err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &master, "NewRecord");
    for (const auto* chain : chains) {
        for (InstallIncWithHndl node : *chain) {
            if (err != noErr) break;
            const OtherRecord rec = (**node).rec;
            count = kOtherRecordSize;
            err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "OtherRecord");
            if (rec.kind != kItemIncome) ApplyRateOverride(rec);
        }
    }
    LongInt end = 0;
    if (err == noErr) err = GetFPos(ref, &end);
    if (err == noErr) err = SetEOF(ref, end);
    FSClose(ref);
    return err;
}

// ---- Employees --------------------------------------------------------------------------------

// The file name of an employee: the converted name cut to 25 characters, as
// one plain file name (":" separates the parts of a path and becomes "-";
// control characters go). Empty when no usable name is left.
Str255 EmployeeFileName(const Str255& typed) {
    std::string name(COMPANYWIZARD_CWCONVERTNAME(typed).bytes());
    if (name.size() > kEmployeeFileNameLength) name.resize(kEmployeeFileNameLength);
    std::string plain;
    for (char c : name) {
        if (uint8_t(c) < 0x20) continue;
        plain += c == ':' ? '-' : c;
    }
    const Str255 result = Str255::fromBytes(plain);
    if (!platform::IsGoodFileName(result) || !platform::IsGoodFileName(DISKUTILS_RECSNAME(result))) return Str255();
    return result;
}

bool FileExists(const Str255& name, LongInt dirID) {
    FInfo info{};
    return CARBONSUPPORT_GETFINFO(name, dirID, &info) == noErr;
}

// The employee's answers into the master record copied from the stationery.
void FillMasterRecord(const CWEmployeeRec& e, NewRecord& r) {
    r.name = PStr<40>(e.name);
    r.ssn = PStr<12>(e.ssn);
    r.street = PStr<50>(e.address);
    r.city = PStr<30>(e.city);
    r.state = PStr<3>(e.state);
    r.state2 = PStr<3>(e.state);
    r.state3 = PStr<3>(e.state);
    Str255 zip(e.zip);
    if (!e.zip4.empty()) zip = zip + "-" + e.zip4;
    r.zip = PStr<10>(zip);
    r.phone = PStr<14>(e.phone);
    r.department = e.department < 0 ? kNoDivision : e.department;
    r.filingStatus = e.filingStatus;
    r.payPeriod = e.payPeriod;
    r.payRate = double(e.wage) / 100.0;
    LongInt flags = r.flags;
    const struct {
        bool on;
        int bit;
    } bits[] = {{e.hourly, efHourly},        {e.eic1, efEICChoice1},          {e.eic2, efEICChoice2},
                {e.eicOther, ef1099Recipient}, {e.exempt[0], efExemptFederal}, {e.exempt[1], efExemptState},
                {e.exempt[2], efExemptLocal}};
    for (const auto& b : bits)
        if (b.on) flags |= Bit(b.bit);
    r.flags = flags;
}

// The employee's data fork: the master record, then the allowances and extra
// withholding of the federal and state income-tax deductions, each record
// changed in place. A 1099 recipient keeps none of the payroll tax items:
// the records after them move up and the file ends after the last one kept.
OSErr FillEmployeeData(const CWEmployeeRec& e, const Str255& file, LongInt folder) {
    SmallInt ref = 0;
    OSErr err = CARBONSUPPORT_FSOPEN(file, folder, &ref);
    if (err != noErr) return err;
    NewRecord master{};
    LongInt count = kNewRecordSize;
    err = PAYROLLVARIABLES_ADJREAD(ref, &count, &master, "NewRecord");
    if (err == noErr && count == kNewRecordSize) {
        FillMasterRecord(e, master);
        err = SetFPos(ref, fsFromStart, 0);
        count = kNewRecordSize;
        if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &master, "NewRecord");
    }
    LongInt kept = kNewRecordSize;
    bool dropped = false;
    for (LongInt at = kNewRecordSize; err == noErr; at += kOtherRecordSize) {
        OtherRecord rec{};
        count = kOtherRecordSize;
        if (SetFPos(ref, fsFromStart, at) != noErr || PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, "OtherRecord") != noErr ||
            count != kOtherRecordSize)
            break;
        if (e.eicOther && diskutils::IsEmployeeTaxItem(rec)) {
            dropped = true;
            continue;
        }
        int side = -1;
        if (rec.kind == kItemDeduction && BITCHECKER_DEDISFEDERAL(rec.typeWord))
            side = 0;
        else if (rec.kind == kItemDeduction && BITCHECKER_DEDISSTATE(rec.typeWord))
            side = 1;
        if (side >= 0) {
            rec.claims = e.allowances[side];
            rec.extra = double(e.extraWithholding[side]) / 100.0;
        }
        if (side >= 0 || kept != at) {
            count = kOtherRecordSize;
            err = SetFPos(ref, fsFromStart, kept);
            if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "OtherRecord");
        }
        kept += kOtherRecordSize;
    }
    if (err == noErr && dropped) err = SetEOF(ref, kept);
    const OSErr flushed = UTILITIES_MYFLUSHFILE(ref);
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = flushed != noErr ? flushed : closed;
    return err;
}

// One employee's file and pay history; false (and nothing written) when
// its file cannot be made.
bool BuildEmployee(const CWEmployeeRec& e) {
    const LongInt folder = Slot(kEmployeesSlot);
    const Str255 file = EmployeeFileName(e.name);
    if (file.empty()) {
        StopMessage(Str255("The employee \"") + e.name +
                    "\" was not added: the name can't be used as a file name.  Please add the employee on the "
                    "Employees tab.");
        return false;
    }
    const Str255 history = DISKUTILS_RECSNAME(file);
    if (FileExists(file, folder) || FileExists(history, folder)) {
        StopMessage(Str255("The employee \"") + e.name + "\" was not added: a file named \"" + file +
                    "\" already exists.  Please add the employee on the Employees tab.");
        return false;
    }
    GLOBALVARIABLES_THEERR = CARBONSUPPORT_FSDUPLICATE(kDefaultStationeryName, file, folder);
    if (GLOBALVARIABLES_THEERR != noErr) return false;
    FInfo info{};
    if (CARBONSUPPORT_GETFINFO(file, folder, &info) == noErr) {
        info.fdType = kEmployeeFileType;
        GLOBALVARIABLES_THEERR = CARBONSUPPORT_SETFINFO(file, folder, info);
    }
    GLOBALVARIABLES_THEERR =
        EDITCOMPINFO_PUTRESOURCE(file, folder, kEmailResType, 128, &e.email, Size(sizeof(Str255)), "StringHandle");
    GLOBALVARIABLES_THEERR = FillEmployeeData(e, file, folder);
    GLOBALVARIABLES_THEERR = EDITCOMPINFO_PUTRESOURCE(file, folder, kTaxConfigResType, 128, &e.taxConfig,
                                                      Size(sizeof(Str255)), "StringHandle");
    GLOBALVARIABLES_THEERR = CARBONSUPPORT_CREATE(history, folder, kEmployeeFileCreator, kPayHistoryFileType);
    return true;
}

// ---- The unemployment and state-tax items ------------------------------------------------------

// Appends rec at the end of the item file of kind; its record number, or -1.
SmallInt AppendItem(SmallInt kind, const IncWithRec& rec) {
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(ItemFileNameOfKind(kind), Slot(kItemsSlot), &ref) != noErr) return -1;
    LongInt end = 0;
    OSErr err = GetEOF(ref, &end);
    const SmallInt index = SmallInt(end / kItemRecordSize);
    if (err == noErr) err = SetFPos(ref, fsFromStart, LongInt(index) * kItemRecordSize);
    LongInt count = kItemRecordSize;
    if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "IncWithRec");
    const OSErr closed = FSClose(ref);
    GLOBALVARIABLES_THEERR = err != noErr ? err : closed;
    return GLOBALVARIABLES_THEERR == noErr ? index : SmallInt(-1);
}

void AppendToStationery(const OtherRecord& rec) {
    SmallInt ref = 0;
    if (CARBONSUPPORT_FSOPEN(kDefaultStationeryName, Slot(kEmployeesSlot), &ref) != noErr) return;
    // After the last whole record: a torn tail is never a record's start.
    OSErr err = SetMarkForAppend(ref, kOtherRecordSize, "\"Default Stationery\"", nullptr, kNewRecordSize);
    LongInt count = kOtherRecordSize;
    if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "OtherRecord");
    FSClose(ref);
    GLOBALVARIABLES_THEERR = err;
}

// One appended item: its definition, its liability register and its
// setting at the end of the stationery.
void AppendStateItem(SmallInt kind, IncWithRec& item, OtherRecord& setting) {
    item.position = -1;
    item.taxTableID = -1;
    const SmallInt index = AppendItem(kind, item);
    if (index < 0) return;
    LIABILITYREGS_CREATEREGISTER(Str255(item.title), kind, index, false);
    setting.kind = kind;
    setting.itemIndex = index;
    setting.methodWord = item.methodWord;
    setting.typeWord = item.typeWord;
    setting.taxItemID = -1;
    AppendToStationery(setting);
}

// The company's check form is one its check-forms folder holds, now that
// the payroll folder's forms are copied into it: the company's file table,
// its identity and the identity stored in its file name it.
void KeepAStartingCheckForm(const Str255& name) {
    DefaultBlock& d = TheDefaults();
    const Str255 form = EDITCOMPINFO_STARTINGCHECKFORM(Str255(d.fileNames[kFileCheckForm]), Slot(kCheckFormsSlot));
    d.fileNames[kFileCheckForm] = PStr<33>(form);
    if (!GLOBALVARIABLES_CURRENTCOMPANY || GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) < Size(sizeof(NewCompRec)))
        return;
    NewCompRec identity = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    if (Str255(identity.fileNames[5].name) == form) return;
    identity.fileNames[5].name = PStr<32>(form);
    **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY) = identity;
    GLOBALVARIABLES_THEERR = EDITCOMPINFO_PUTRESOURCE(name, Slot(kDefaultsSlot), kCompanyInfoType, kCompanyResID,
                                                      &identity, Size(sizeof(identity)), "NewCompHndl");
}

// The company's record at the start of its company file's data fork, as
// complete as the sample company's: the name, address lines and EIN the
// identity holds (the second street line with them) and the company's files.
// Every later open of the company reads its name and address from here.
void WriteTheCompanyRecord(const Str255& name) {
    NewCompRec identity{};
    if (GLOBALVARIABLES_CURRENTCOMPANY && GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) >= Size(sizeof(NewCompRec)))
        identity = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    CompanyRec rec = editcompinfo::CompanyRecFromIdentity(identity, Answer(kCWAddress2));
    EDITCOMPINFO_SETCOMPANYRECPAIRS(rec);
    GLOBALVARIABLES_THEERR = EDITCOMPINFO_WRITENEWCOMPANYREC(name, rec);
}

}  // namespace

// ---- The build ------------------------------------------------------------------------------

bool COMPANYWIZARD_CWBUILDCOMPANY() {
    if (!COMPANYWIZARD_CWBUILDCOMPANYFILE()) return false;
    if (!COMPANYWIZARD_CWBUILDCOMPANYTREE()) return false;
    return COMPANYWIZARD_CWBUILDEMPLOYEEFOLDER();
}

bool COMPANYWIZARD_CWBUILDCOMPANYFILE() {
    if (!GLOBALVARIABLES_THEDEFAULTS || !COMPANYWIZARD_WIZARDCOMPANY) return false;
    const Str255 name = CompanyName();
    const LongInt defaults = Slot(kDefaultsSlot);
    // An existing company of that name is never written over: the person
    // is told and chooses another name.
    if (name.empty()) {
        StopMessage("You must provide a company name!");
        return false;
    }
    if (defaults == 0 || GLOBALVARIABLES_ORIGINALVREFNUM == 0) {
        StopMessage("The payroll folders could not be found.  The company was not created.");
        return false;
    }
    const Str255 problem = EDITCOMPINFO_COMPANYNAMEPROBLEM(name, false, true);
    if (!problem.empty()) {
        StopMessage(problem);
        return false;
    }

    EDITCOMPINFO_PUTAWAYOPENCOMPANY();

    DefaultBlock& d = TheDefaults();
    d.fileNames[kFileRegister] = PStr<33>(kCheckRegisterName);
    d.fileNames[kFileEmployeeList] = PStr<33>(kMasterListFileName);
    d.fileNames[kFileCompany] = PStr<33>(name);
    d.fileNames[kFileCheckForm] = PStr<33>(kQuickBooksCheckForm);
    d.fileNames[kFileIncomeItems] = PStr<33>(kIncomeSourcesName);
    d.fileNames[kFileDeductionItems] = PStr<33>(kDeductionTypesName);
    d.fileNames[kFileEmployerItems] = PStr<33>(kEmployerContributionsName);
    d.fileDirIDs[kFileCompany] = defaults;

    GLOBALVARIABLES_THEERR = CARBONSUPPORT_CREATE(name, defaults, kCompanyCreator, kCompanyFileType);
    const SmallInt marker = 0;
    GLOBALVARIABLES_THEERR = EDITCOMPINFO_PUTRESOURCE(name, defaults, kCompanyMarkerType, kCompanyResID, &marker,
                                                      Size(sizeof(marker)), "IntHandle");

    GLOBALVARIABLES_CURRENTCOMPANY = NewHandleClear(Size(sizeof(NewCompRec)));
    NewCompRec identity{};
    identity.name = PStr<50>(name);
    identity.name2 = PStr<50>(Answer(kCWName2));
    identity.address = PStr<100>(Answer(kCWAddress));
    identity.city = PStr<30>(Answer(kCWCity));
    identity.state = PStr<5>(Answer(kCWState));
    Str255 zip(Answer(kCWZip));
    if (!Answer(kCWZip4).empty()) zip = zip + "-" + Answer(kCWZip4);
    identity.zip = PStr<15>(zip);
    identity.ein = PStr<15>(Answer(kCWEIN));
    const char* const fileNames[7] = {"", kCheckRegisterName, kIncomeSourcesName, kDeductionTypesName,
                                      kEmployerContributionsName, kQuickBooksCheckForm, kMasterListFileName};
    for (int k = 1; k < 7; ++k) identity.fileNames[k].name = PStr<32>(fileNames[k]);
    if (GLOBALVARIABLES_CURRENTCOMPANY) **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY) = identity;

    GLOBALVARIABLES_THEERR = EDITCOMPINFO_PUTRESOURCE(name, defaults, kCompanyInfoType, kCompanyResID, &identity,
                                                      Size(sizeof(identity)), "NewCompHndl");
    version10CompInfoRec more{};
    more.address2 = PStr<50>(Answer(kCWAddress2));
    GLOBALVARIABLES_THEERR = EDITCOMPINFO_PUTRESOURCE(name, defaults, kCompanyInfo10Type, kCompanyResID, &more,
                                                      Size(sizeof(more)), "version10CompInfoHndl");
    // The file is new: this year's rate change counts as accepted.
    const LongInt accepted = 1;
    GLOBALVARIABLES_THEERR = EDITCOMPINFO_PUTRESOURCE(name, defaults, kRateUpdateType, ResID(CurrentYear()), &accepted,
                                                      Size(sizeof(accepted)), "LongHandle");
    NewStateIDRec state{};
    state.state = PStr<3>(Answer(kCWUnemploymentState));
    state.firstID = PStr<32>(Answer(kCWStateID1));
    state.secondID = PStr<32>(Answer(kCWStateID2));
    GLOBALVARIABLES_THEERR = EDITCOMPINFO_PUTRESOURCE(name, defaults, kStateIDType, kCompanyResID, &state,
                                                      Size(sizeof(state)), "NewStateIDHndl");
    // A contractor's pay is his nonemployee compensation (box 1 of the
    // 1099-NEC): the Misc form's box links start so, as the sample company's.
    yearend::Form1099Links ten99;
    ten99.kinds[yearend::kMiscNonemployee] = lkGeneral;
    ten99.items[yearend::kMiscNonemployee] = glGrossPay;
    if (!yearend::Save1099Links(yearend::k1099Misc, ten99)) GLOBALVARIABLES_THEERR = ioErr;
    return true;
}

bool COMPANYWIZARD_CWBUILDCOMPANYTREE() {
    const Str255 name = CompanyName();
    const LongInt company = EDITCOMPINFO_MAKEFOLDER(GLOBALVARIABLES_ORIGINALVREFNUM, name, false);
    const LongInt employees = company != 0 ? EDITCOMPINFO_MAKEFOLDER(company, kEmployeeFilesFolderName, true) : 0;
    if (employees == 0) {
        // Without its folder the company has no place: the company file
        // made a moment ago goes again and the person is told.
        if (company != 0) HDelete(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ORIGINALVREFNUM, name);
        CARBONSUPPORT_FSDELETE(name, Slot(kDefaultsSlot));
        StopMessage(Str255("The folder of the company \"") + name + "\" could not be created.  Operation failed.");
        return false;
    }
    GLOBALVARIABLES_ALTVREFS[kEmployeesSlot] = employees;
    GLOBALVARIABLES_ALTVREFS[kItemsSlot] = employees;
    GLOBALVARIABLES_THEERR =
        CARBONSUPPORT_CREATE(kIncomeSourcesName, employees, kItemFileCreator, kIncomeItemsFileType);
    GLOBALVARIABLES_THEERR =
        CARBONSUPPORT_CREATE(kDeductionTypesName, employees, kItemFileCreator, kDeductionItemsFileType);
    GLOBALVARIABLES_THEERR =
        CARBONSUPPORT_CREATE(kEmployerContributionsName, employees, kItemFileCreator, kEmployerItemsFileType);

    const LongInt registers = EDITCOMPINFO_MAKEFOLDER(company, kRegistersFolderName, true);
    GLOBALVARIABLES_ALTVREFS[kRegistersSlot] = registers;
    if (registers != 0) {
        GLOBALVARIABLES_THEERR =
            CARBONSUPPORT_CREATE(kCheckRegisterName, registers, kCompanyCreator, kCheckRegisterFileType);
        TheDefaults().fileNames[kFileRegister] = PStr<33>(kCheckRegisterName);
        if (GLOBALVARIABLES_THEERR == noErr) GLOBALVARIABLES_THEERR = EDITCOMPINFO_WRITEOPENINGENTRY(registers);
    }
    GLOBALVARIABLES_ALTVREFS[kReportsSlot] = EDITCOMPINFO_MAKEFOLDER(company, kReportsFolderName, true);
    GLOBALVARIABLES_ALTVREFS[kCheckFormsSlot] = EDITCOMPINFO_MAKEFOLDER(company, kCheckFormsFolderName, true);
    EDITCOMPINFO_SETCOMPANYFOLDERIDS();
    INITUTILS_COMPANYFOLDER = name;
    INITUTILS_COMPANYFOLDER += ":";

    SetupAndDupeReports(CARBONSUPPORT_INITPATH(GLOBALVARIABLES_ORIGINALVREFNUM, CARBONSUPPORT_ORIGINALVOLUME),
                        INITUTILS_COMPANYFOLDER);
    KeepAStartingCheckForm(name);
    WriteTheCompanyRecord(name);
    return true;
}

bool COMPANYWIZARD_CWBUILDEMPLOYEEFOLDER() {
    const LongInt folder = Slot(kEmployeesSlot);
    GLOBALVARIABLES_THEERR =
        CARBONSUPPORT_CREATE(kDefaultStationeryName, folder, kEmployeeFileCreator, kStationeryFileType);
    COMPANYWIZARD_BUILDFILESFROMOPTIONS();
    for (CWEmployeeHndl e = COMPANYWIZARD_WIZARDFIRSTEMP; e; e = (**e).next) BuildEmployee(**e);
    return true;
}

void COMPANYWIZARD_BUILDFILESFROMOPTIONS() {
    std::vector<InstallIncWithHndl> incomes, deductions, employer;
    for (int entry = 2; entry <= 6; ++entry)
        if (COMPANYWIZARD_INCOPTIONS[entry].selected)
            if (InstallIncWithHndl node = NewNode(kItemIncome, entry, COMPANYWIZARD_INCOPTIONS[entry]))
                incomes.push_back(node);
    for (int entry = 1; entry <= 8; ++entry) {
        if (COMPANYWIZARD_DEDOPTIONS[entry].selected)
            if (InstallIncWithHndl node = NewNode(kItemDeduction, entry, COMPANYWIZARD_DEDOPTIONS[entry]))
                deductions.push_back(node);
    }
    for (int entry = 1; entry <= 8; ++entry) {
        if (COMPANYWIZARD_EMPOPTIONS[entry].selected)
            if (InstallIncWithHndl node = NewNode(kItemEmployer, entry, COMPANYWIZARD_EMPOPTIONS[entry]))
                employer.push_back(node);
    }

    InsertNodes(kItemIncome, incomes);
    if (COMPANYWIZARD_WIZARDCREATEQBLINKFILE()) COMPANYWIZARD_WIZARDCREATEQBNETLINK();
    COMPANYWIZARD_WIZARDCREATEQBLINK(1, kItemIncome, 0, Str255());
    InsertNodes(kItemDeduction, deductions);
    for (InstallIncWithHndl node : deductions)
        COMPANYWIZARD_WIZARDCREATEQBLINK((**node).rec.itemIndex, kItemDeduction, (**node).rec.typeWord,
                                         Str255((**node).title));
    InsertNodes(kItemEmployer, employer);
    for (InstallIncWithHndl node : employer)
        COMPANYWIZARD_WIZARDCREATEQBLINK((**node).rec.itemIndex, kItemEmployer, (**node).rec.typeWord,
                                         Str255((**node).title));
    // The registers follow the items' numbers in their item files.
    CreateRegisters(deductions);
    CreateRegisters(employer);

    GLOBALVARIABLES_THEERR = WriteWizardStationery({&incomes, &deductions, &employer});
    DisposeNodes(incomes);
    DisposeNodes(deductions);
    DisposeNodes(employer);

    if (!GLOBALVARIABLES_G_CONVERTINGQUICKBOOKS) CreateDefaultPayments();
    // The chart of accounts of the link pane, when there is one, becomes the
    // company's "Link Chart List".
    if (FInfo chart{}; FSpGetFInfo(&COMPANYWIZARD_G_QBLINKSPEC, &chart) == noErr)
        QUICKBOOKSLINK_QBREADCOA(COMPANYWIZARD_G_QBLINKSPEC);
}

void COMPANYWIZARD_CONVERTIWRECORD(InstallIncWithHndl node, IncWithRec& rec) {
    rec = IncWithRec{};
    if (!node) return;
    const InstallIncWithRec& n = **node;
    rec.title = n.title;
    rec.amount = n.rec.amount;
    rec.limit = n.rec.limitOrFactor;
    rec.position = -1;
    rec.methodWord = n.rec.methodWord;
    rec.description = PStr<255>(n.description);
    rec.typeWord = n.rec.typeWord;
    rec.exemptionListID = n.rec.exemptionID;
    rec.taxTableID = n.rec.taxItemID;
}

Str255 COMPANYWIZARD_CWCONVERTNAME(const Str255& name) {
    const std::string_view text = name.bytes();
    for (std::size_t p = text.size(); p >= 1; --p) {
        if (p == text.size() || text[p - 1] != ' ') continue;
        // The last name (after the space), a comma and a blank, the first names.
        std::string result(text.substr(p));
        result += ", ";
        result += text.substr(0, p - 1);
        return Str255::fromBytes(result);
    }
    return name;
}

void COMPANYWIZARD_CWCREATESUTAANDSTATE() {
    if (!COMPANYWIZARD_WIZARDCOMPANY) return;
    const Str255 state = Answer(kCWUnemploymentState);
    if (state.empty()) return;

    IncWithRec suta{};
    suta.title = PStr<32>(state + " SUTA");
    double rate = UTILITIES_TOREAL(Answer(kCWUnemploymentRate));
    if (rate <= 0.11) rate *= 100.0;  // typed as a fraction
    suta.amount = rate;
    suta.limit = UTILITIES_TOREAL(Answer(kCWUnemploymentLimit));
    suta.methodWord = Bit(mwGrossPercent) | Bit(mwUpperLimit) | Bit(mwLimitOption) | Bit(mwWageBase);
    suta.typeWord = Bit(ctSUTA);
    OtherRecord sutaSetting{};
    sutaSetting.amount = suta.amount;
    sutaSetting.limitOrFactor = suta.limit;
    AppendStateItem(kItemEmployer, suta, sutaSetting);

    IncWithRec tax{};
    tax.title = PStr<32>(state + " State Taxes");
    tax.methodWord = Bit(mwCode);
    tax.typeWord = Bit(dtState);
    Str255 jurisdiction;
    NumToString(COMPANYWIZARD_CWLOOKUPSTATEINDEX(state), jurisdiction);
    tax.fileName = PStr<32>(jurisdiction);
    OtherRecord taxSetting{};
    taxSetting.table = PStr<32>(jurisdiction);
    AppendStateItem(kItemDeduction, tax, taxSetting);
}

SmallInt COMPANYWIZARD_CWLOOKUPSTATEINDEX(const Str255& abbreviation) {
    SmallInt found = -1;
    for (SmallInt k = 1; k <= kStateAbbreviationCount; ++k) {
        Str255 entry;
        GetIndString(entry, kStateAbbreviationList, k);
        if (EqualString(entry, abbreviation, false, false)) found = k;
    }
    return found;
}

// startingdata: builds "Starting Data.zip", the payroll folder that a first
// start of the program installs. The folder is made by the program's own code
// in a scratch home folder: the folder set, "Pay Defaults", the tax-table file
// delivered with the program and one sample company with a salaried, an
// hourly and a 1099 employee, which prints its checks on the "Voucher Check"
// form. The program's own check forms, compiled from their text sources, lie
// in "CheckForms ƒ" (and so in the sample company's own check-forms folder).
// The folder is then named "Starting Data" and packed with the companions
// that hold its files' resource forks.
//
//   startingdata --home SCRATCH --tax-file FILE --resources FILE
//                [--checkforms DIR] [--govforms DIR] -o ARCHIVE
//
// SCRATCH is emptied and used as HOME; FILE of --tax-file holds the bytes of
// the tax-table file's resource fork (the tax-table compiler's output); DIR
// holds the check forms' sources (*.form, tools/layouts/LayoutSource.h), DIR
// of --govforms those of the form templates of "Government Forms ƒ".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "company/MultiMainDLogs.h"
#include "layout/LayoutWriter.h"
#include "platform/AppleDouble.h"
#include "ledgers/LiabilityRegs.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "platform/Zip.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "ui/HMHelpManager.h"
#include "ui/Help.h"
#include "yearend/BoxMapping.h"
#include "yearend/FormData.h"
#include "yearend/W2ReportUtils.h"
#include "tools/layouts/LayoutSource.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSampleCompany = "Sample Company";
// The check form the sample company prints on (resources/checkforms/).
constexpr const char* kSampleCheckForm = "Voucher Check";
// Folders of the payroll folder that company creation and the folder look-up
// do not make themselves.
constexpr const char* kSharedFolders[] = {"Defaults ƒ", "Tax Tables ƒ", "CheckForms ƒ", "Government Forms ƒ",
                                          "Zeruvu EFTPS ƒ"};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "startingdata: %s\n", what.c_str());
    std::exit(1);
}

void Check(bool ok, const std::string& what) {
    if (!ok) Fail(what);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Check(bool(in), "cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every record of a file of fixed-size records (type name typeName), from offset on.
template <typename T>
std::vector<T> ReadRecords(const Str255& name, LongInt folder, const char* typeName, LongInt offset = 0) {
    std::vector<T> records;
    SmallInt ref = 0;
    Check(CARBONSUPPORT_FSOPEN(name, folder, &ref) == noErr, "cannot open " + name.utf8());
    Check(SetFPos(ref, fsFromStart, offset) == noErr, "cannot read " + name.utf8());
    for (;;) {
        T r{};
        LongInt count = sizeof r;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &r, Str255(typeName)) != noErr) break;
        records.push_back(r);
    }
    FSClose(ref);
    return records;
}

template <typename T>
void WriteRecords(const Str255& name, LongInt folder, const char* typeName, const std::vector<T>& records,
                  LongInt offset = 0) {
    SmallInt ref = 0;
    Check(CARBONSUPPORT_FSOPEN(name, folder, &ref) == noErr, "cannot open " + name.utf8());
    OSErr err = SetFPos(ref, fsFromStart, offset);
    for (const T& r : records) {
        LongInt count = sizeof r;
        if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &r, Str255(typeName));
    }
    LongInt end = 0;
    if (err == noErr) err = GetFPos(ref, &end);
    if (err == noErr) err = SetEOF(ref, end);
    const OSErr closed = FSClose(ref);
    Check(err == noErr && closed == noErr, "cannot write " + name.utf8());
}

// The folder set of a new payroll folder, found by the program's own look-up.
void MakePayrollFolder() {
    // The forms program's government forms, which reading the defaults looks
    // for (in the scratch home only: they are not part of the payroll folder).
    LongInt parent = fsRtDirID;
    for (const char* name : {"Library", "Application Support", "Zavurozar", "Forms"}) {
        parent = INITUTILS_CREATENAMEDFOLDER(parent, name);
        Check(parent != 0, std::string("cannot make ") + name);
    }
    SmallInt vol = 0;
    LongInt docs = 0;
    Check(FindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &vol, &docs) == noErr, "no Documents folder");
    const LongInt payroll = INITUTILS_CREATENAMEDFOLDER(docs, kPayrollFolderName);
    Check(payroll != 0, "the payroll folder cannot be made");
    for (const char* name : kSharedFolders)
        Check(INITUTILS_CREATENAMEDFOLDER(payroll, name) != 0, std::string("cannot make ") + name);
    Check(LocatePayrollFolders(), "the folder set is not found");
    Check(LoadProgramDefaults(), "\"Pay Defaults\" cannot be made");
}

// The tax-table file delivered with the program, in "Tax Tables ƒ".
void InstallTaxTables(const std::string& taxFile) {
    const std::vector<uint8_t> bytes = ReadBytes(taxFile);
    Check(!bytes.empty(), "the tax-table file " + taxFile + " is empty");
    FSSpec spec{};
    FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[kRivodadiFolderSlot], Str255(kRivodadiFileName),
                 &spec);
    Check(FSpCreate(&spec, FourCC("DivA"), FourCC("RBtx"), 0) == noErr, "the tax-table file cannot be made");
    Check(platform::WriteResourceFork(spec, bytes) == noErr, "the tax-table file cannot be written");
}

// The program's own check forms, compiled from their sources into the
// payroll folder's "CheckForms ƒ", from which every new company copies them.
void InstallCheckForms(const std::string& sourceDir) {
    std::vector<std::string> sources;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sourceDir, ec))
        if (entry.path().extension() == ".form") sources.push_back(entry.path().string());
    Check(!ec, "cannot read " + sourceDir);
    std::sort(sources.begin(), sources.end());
    CatInfo info;
    const bool found = GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ORIGINALVREFNUM, 0,
                                  Str255(kCheckFormsFolderName), &info) == noErr && info.isFolder;
    Check(found, std::string("no ") + kCheckFormsFolderName);
    const LongInt folder = info.dirID;
    bool sampleFormFound = false;
    for (const std::string& source : sources) {
        layoutsource::Form form;
        std::vector<std::string> errors;
        if (!layoutsource::ParseFile(source, form, errors)) {
            for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
            Fail("the check form " + source + " has faults");
        }
        const OSErr err = WriteLayoutFile(form.name, folder, form.fileType, form.doc);
        Check(err == noErr, "the check form " + form.name.utf8() + " cannot be written (error " +
                                std::to_string(err) + ")");
        if (form.name == kSampleCheckForm) sampleFormFound = true;
    }
    Check(sampleFormFound, std::string("no source makes the check form ") + kSampleCheckForm);
}

// The program's own form templates (W-2, W-3), compiled from their sources
// into the payroll folder's "Government Forms ƒ" (folder-table slot 7).
void InstallGovernmentForms(const std::string& sourceDir) {
    std::vector<std::string> sources;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sourceDir, ec))
        if (entry.path().extension() == ".form") sources.push_back(entry.path().string());
    Check(!ec, "cannot read " + sourceDir);
    std::sort(sources.begin(), sources.end());
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[7];
    Check(folder != 0, "no government forms folder");
    for (const std::string& source : sources) {
        layoutsource::Form form;
        std::vector<std::string> errors;
        if (!layoutsource::ParseFile(source, form, errors)) {
            for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
            Fail("the form template " + source + " has faults");
        }
        const OSErr err = WriteLayoutFile(form.name, folder, form.fileType, form.doc);
        Check(err == noErr, "the form template " + form.name.utf8() + " cannot be written (error " +
                                std::to_string(err) + ")");
    }
}

// The sample company's record at the start of its company file's data fork,
// which the company switch reads the company's file names from.
void WriteCompanyRecord(const NewCompRec& identity) {
    const CompanyRec rec = editcompinfo::CompanyRecFromIdentity(identity, Str255());
    WriteRecords(Str255(kSampleCompany), GLOBALVARIABLES_ALTVREFS[0], "CompanyRec", std::vector<CompanyRec>{rec});
}

// The sample company's bank ('MICR' 128): a fictitious bank whose transit
// number has a valid check digit, so that the check form's MICR line prints.
MICRBankInfoRec SampleBank() {
    MICRBankInfoRec bank{};
    bank.text0 = "Example Community Bank, Springfield, IL";
    bank.text102 = "Example Community Bank\r200 Commerce Avenue\rSpringfield, IL 62701";
    bank.text358 = "123456780";
    bank.text374 = "1234-5678";
    // The transit number between transit symbols, the account number and
    // the check number between on-us symbols.
    bank.flags = LongInt((1u << 0) | (1u << 1) | (1u << 10) | (1u << 20));
    return bank;
}

// Adds (or replaces) a resource of the current resource file, converted to stored order.
void AddRecordResource(ResType type, SmallInt id, const void* bytes, std::size_t size, const char* typeName,
                       const std::string& what) {
    Handle h = NewHandle(Size(size));
    Check(h != nullptr, "out of memory");
    std::memcpy(*h, bytes, size);
    if (Handle old = Get1Resource(type, id)) {
        RemoveResource(old);
        DisposeHandle(old);
    }
    AddResource(h, type, id, Str255());
    Check(ResError() == noErr, what + " cannot be added");
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255(typeName));
    WriteResource(h);
    Check(ResError() == noErr, what + " cannot be written");
}

// The sample company's identity ('CmpI' 128 of its company file), its
// record, its bank and its check form.
void WriteCompanyIdentity() {
    NewCompRec& identity = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    identity.name = kSampleCompany;
    identity.address = "100 Main Street";
    identity.city = "Springfield";
    identity.state = "IL";
    identity.zip = "62701";
    identity.ein = "00-0000000";
    identity.phone = "(217) 555-0100";
    // The check form: the identity's sixth file name, the record's sixth
    // pair and the defaults' file-table entry, which are kept in step.
    identity.fileNames[5].name = kSampleCheckForm;
    TheDefaults().fileNames[kFileCheckForm] = PStr<33>(kSampleCheckForm);
    WriteCompanyRecord(identity);
    const LongInt defaults = GLOBALVARIABLES_ALTVREFS[0];
    const SmallInt ref = HOpenResFile(CARBONSUPPORT_ORIGINALVOLUME, defaults, Str255(kSampleCompany), fsRdWrPerm);
    Check(ref > 0, "the company file cannot be opened");
    AddRecordResource(kCompanyInfoType, kCompanyResID, &identity, sizeof identity, "NewCompHndl",
                      "the company's identity");
    const MICRBankInfoRec bank = SampleBank();
    AddRecordResource(kMICRBankInfoType, kCompanyResID, &bank, sizeof bank, "MICRBankInfoHndl",
                      "the company's bank");
    CloseResFile(ref);
}

// ---- The sample company's taxes -------------------------------------------------------

// Tax-table items of the delivered tax-table file that the sample company's
// items compute through.
struct TaxTie {
    SmallInt kind;
    const char* title;
    LongInt taxItem;
};
const TaxTie kTaxTies[] = {
    {kItemDeduction, "Federal Income Tax", 1}, {kItemDeduction, "Social Security", 2},
    {kItemDeduction, "Medicare", 3},           {kItemEmployer, "Social Security Match", 2},
    {kItemEmployer, "Medicare Match", 3},      {kItemEmployer, "FUTA", 4},
};
// The federal unemployment tax after the credit for state unemployment
// taxes paid, as the delivered tax tables compute it (percent).
constexpr double kFutaNetRate = 0.6;
constexpr const char* kStateTaxTitle = "Illinois Income Tax";
constexpr LongInt kStateTaxItem = 1401;
// Illinois unemployment insurance: the rate of a new employer for 2026 (one
// secondary source; a company's own rate comes with its notice from the
// state) on the confirmed 2026 wage base.
constexpr const char* kStateUnemploymentTitle = "Illinois Unemployment";
constexpr double kStateUnemploymentRate = 3.175;   // percent
constexpr double kStateUnemploymentBase = 14250.0;  // dollars

LongInt TaxItemOf(SmallInt kind, const PStr<32>& title) {
    for (const TaxTie& t : kTaxTies)
        if (t.kind == kind && title.utf8() == t.title) return t.taxItem;
    return -1;
}

// A new item of the company, added as the item editor adds one: into its
// item file and with its liability register, so that what the paychecks
// withhold or owe for it is tracked until it is paid. Its record number.
SmallInt AddItemWithRegister(SmallInt kind, IncWithRec& item) {
    SmallInt index = 0;
    Check(InsertItemIntoItemFile(kind, item, index) == noErr, "the item " + item.title.utf8() + " cannot be added");
    Check(LIABILITYREGS_CREATEREGISTER(Str255(item.title), kind, index, false),
          "the liability register of " + item.title.utf8() + " cannot be made");
    return index;
}

// An employee's setting of a company item: its kind, number and words.
OtherRecord SettingOf(SmallInt kind, SmallInt index, const IncWithRec& item) {
    OtherRecord setting{};
    setting.kind = kind;
    setting.itemIndex = index;
    setting.methodWord = item.methodWord;
    setting.typeWord = item.typeWord;
    return setting;
}

// The company's standard tax items compute through the tax-table file, and
// the company withholds Illinois income tax and pays Illinois unemployment
// insurance; new employees get the same.
void TieItemsToTaxTables() {
    const LongInt items = GLOBALVARIABLES_ALTVREFS[18];
    for (SmallInt kind : {kItemDeduction, kItemEmployer}) {
        const Str255 file(kind == kItemDeduction ? kDeductionTypesName : kEmployerContributionsName);
        std::vector<IncWithRec> defs = ReadRecords<IncWithRec>(file, items, "IncWithRec");
        for (IncWithRec& d : defs) {
            if (const LongInt id = TaxItemOf(kind, d.title); id > 0) d.taxTableID = id;
            // The rate the item shows is the one its checks post.
            if (kind == kItemEmployer && (d.typeWord >> ctFUTA) & 1) d.amount = kFutaNetRate;
        }
        WriteRecords(file, items, "IncWithRec", defs);
    }
    IncWithRec state{};
    state.title = PStr<32>(kStateTaxTitle);
    state.methodWord = LongInt(1) << mwCode;
    state.typeWord = LongInt(1) << dtState;
    state.taxTableID = kStateTaxItem;
    const SmallInt stateIndex = AddItemWithRegister(kItemDeduction, state);
    IncWithRec unemployment{};
    unemployment.title = PStr<32>(kStateUnemploymentTitle);
    unemployment.methodWord = LongInt((1u << mwGrossPercent) | (1u << mwUpperLimit) | (1u << mwLimitOption) |
                                      (1u << mwWageBase));
    unemployment.typeWord = LongInt(1) << ctSUTA;
    unemployment.amount = kStateUnemploymentRate;
    unemployment.limit = kStateUnemploymentBase;
    unemployment.taxTableID = -1;
    const SmallInt unemploymentIndex = AddItemWithRegister(kItemEmployer, unemployment);

    // The stationery's settings: its master record, then one OtherRecord per item.
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    const Str255 stationery(kDefaultStationeryName);
    std::vector<OtherRecord> settings = ReadRecords<OtherRecord>(stationery, employees, "OtherRecord", kNewRecordSize);
    std::vector<IncWithRec> deductions = ReadRecords<IncWithRec>(Str255(kDeductionTypesName), items, "IncWithRec");
    std::vector<IncWithRec> employer = ReadRecords<IncWithRec>(Str255(kEmployerContributionsName), items, "IncWithRec");
    for (OtherRecord& o : settings) {
        const std::vector<IncWithRec>& defs = o.kind == kItemDeduction ? deductions : employer;
        if (o.itemIndex >= 0 && std::size_t(o.itemIndex) < defs.size()) {
            o.taxItemID = defs[o.itemIndex].taxTableID;
            if (o.kind == kItemEmployer && (o.typeWord >> ctFUTA) & 1) o.amount = kFutaNetRate;
        }
    }
    OtherRecord stateSetting = SettingOf(kItemDeduction, stateIndex, state);
    stateSetting.taxItemID = kStateTaxItem;
    stateSetting.claims = 1;  // one basic allowance
    settings.push_back(stateSetting);
    OtherRecord unemploymentSetting = SettingOf(kItemEmployer, unemploymentIndex, unemployment);
    unemploymentSetting.amount = kStateUnemploymentRate;
    unemploymentSetting.limitOrFactor = kStateUnemploymentBase;
    unemploymentSetting.taxItemID = -1;
    settings.push_back(unemploymentSetting);
    WriteRecords(stationery, employees, "OtherRecord", settings, kNewRecordSize);
}

struct SampleEmployee {
    const char* typedName;
    const char* ssn;
    SmallInt payPeriod;
    bool hourly;
    bool contractor;  // a 1099 recipient: no withholding, no employer taxes
    double payRate;
    SmallInt filingStatus;
    const char* taxConfig;  // the employee's choices of the tax tables' variables
};

// A new employee from the company's stationery, saved as the Employees tab saves one.
void AddEmployee(const SampleEmployee& e, LongWord hireDate) {
    VOVudDLogRec& tab = TheTabData();
    tab = VOVudDLogRec{};
    tab.title = Str255(kUntitledName);
    tab.untitled = true;
    tab.changed = true;
    FSSpec none{};
    none.parID = GLOBALVARIABLES_ALTVREFS[1];
    DISKUTILS_NEWOPENFILE(true, none);
    Check(GLOBALVARIABLES_ISOPEN && GLOBALVARIABLES_MAINBLOCK, std::string("no new employee for ") + e.typedName);
    NewRecord& rec = **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK);
    rec.name = e.typedName;
    rec.ssn = e.ssn;
    rec.street = "1 Elm Street";
    rec.city = "Springfield";
    rec.state = "IL";
    rec.zip = "62701";
    rec.filingStatus = e.filingStatus;
    rec.payPeriod = e.payPeriod;
    const LongInt hourly = LongInt(LongWord(1) << efHourly);
    const LongInt contractor = LongInt(LongWord(1) << ef1099Recipient);
    rec.flags = e.hourly ? (rec.flags | hourly) : (rec.flags & ~hourly);
    rec.flags = e.contractor ? (rec.flags | contractor) : (rec.flags & ~contractor);
    rec.hireDate = hireDate;
    rec.payRate = e.payRate;
    GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255(e.taxConfig);
    if (e.contractor) {
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTWITHHOLDING);
        diskutils::DisposeItemChain(GLOBALVARIABLES_FIRSTEMPLOYER);
    }
    multimaindlogs::NameFieldText() = Str255(e.typedName);
    // The rates he was hired at are his pay since the hire date: no change of
    // pay, dated the day the starting data was built.
    DISKUTILS_ORIGGENERALPAY = rec.payRate;
    for (PayChangeNodeHndl change = GLOBALVARIABLES_FIRSTPAYCHANGE; change;) {
        const PayChangeNodeHndl next = (**change).next;
        DisposeHandle(reinterpret_cast<Handle>(change));
        change = next;
    }
    GLOBALVARIABLES_FIRSTPAYCHANGE = nullptr;
    // The note that the file was saved is answered.
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.alertButton(1);
    Check(MULTIMAINDLOGS_SAVEEMPDATA(), std::string("the employee ") + e.typedName + " cannot be saved");
    user.clear();
    DISKUTILS_NEWCLOSEFILE();
}

// A text file of the payroll folder, as another program exported it.
void WriteSampleFile(const char* name, const std::string& text, OSType creator) {
    FSSpec spec{};
    FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ORIGINALVREFNUM, Str255(name), &spec);
    Check(FSpCreate(&spec, creator, FourCC("TEXT"), 0) == noErr, std::string("cannot make ") + name);
    SmallInt ref = 0;
    Check(FSpOpenDF(&spec, fsRdWrPerm, &ref) == noErr, std::string("cannot open ") + name);
    LongInt count = LongInt(text.size());
    const OSErr err = FSWrite(ref, &count, text.data());
    FSClose(ref);
    Check(err == noErr && count == LongInt(text.size()), std::string("cannot write ") + name);
}

// The accounts the sample company's paychecks are posted to, as the two
// kinds of accounting program export them: a chart of accounts
// (tab-separated lines) and a category list.
void WriteSampleCharts() {
    WriteSampleFile("Sample Chart of Accounts.iif",
                    "!HDR\tPROD\tVER\tREL\tIIFVER\tDATE\tTIME\r\n"
                    "HDR\tAccounting\tVersion 1\tRelease 1\t1\t12/01/26\t0\r\n"
                    "!ACCNT\tNAME\tACCNTTYPE\tDESC\r\n"
                    "ACCNT\tChecking\tBANK\tOperating account\r\n"
                    "ACCNT\tPayroll Expenses\tEXP\tWages and salaries\r\n"
                    "ACCNT\tPayroll Tax Expense\tEXP\tEmployer taxes\r\n"
                    "ACCNT\tPayroll Liabilities\tOCLIAB\tTaxes and deductions withheld\r\n",
                    FourCC("ttxt"));
    WriteSampleFile("Sample Categories.qif",
                    "!Type:Cat\r\n"
                    "NPayroll Expenses\r\nDWages and salaries\r\nE\r\n^\r\n"
                    "NPayroll Liabilities\r\nDTaxes and deductions withheld\r\nE\r\n^\r\n",
                    FourCC("ttxt"));
}

// The quick-help file of the defaults folder, built from its text source.
void InstallQuickHelp(const std::string& source) {
    std::ifstream in(source, std::ios::binary);
    Check(bool(in), "cannot read " + source);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FSSpec file{};
    FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[0], Str255(kQuickHelpFileName), &file);
    std::string why;
    Check(hmhelp::BuildHelpFile(text, file, &why), source + ": " + why);
}

// The older help window's file "Duridad 10 Irad" of the defaults folder: its
// resource fork is the compiled topics.
void InstallOlderHelp(const std::string& compiled) {
    std::ifstream in(compiled, std::ios::binary);
    Check(bool(in), "cannot read " + compiled);
    const std::vector<uint8_t> fork((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Str255 name(kOlderHelpFileName);
    Check(HCreate(0, GLOBALVARIABLES_ALTVREFS[0], name, FourCC("DivA"), FourCC("rsrc")) == noErr,
          std::string("cannot make ") + kOlderHelpFileName);
    FSSpec file{};
    FSMakeFSSpec(0, GLOBALVARIABLES_ALTVREFS[0], name, &file);
    const std::string companion = platform::CompanionPathOfSpec(file);
    platform::appledouble::Companion c;
    platform::appledouble::ReadCompanion(companion, c);
    c.resourceFork = fork;
    Check(platform::appledouble::WriteCompanion(companion, c) == noErr,
          std::string("cannot write ") + kOlderHelpFileName);
}

void AddSampleCompany() {
    Check(v10CreateNewCompany(Str255(kSampleCompany), true), "the sample company cannot be made");
    // The folders the company's opening makes: plug-ins, shared reports, help.
    Check(INITUTILS_GETALTVREFS(true), "the folder set is not found");
    WriteCompanyIdentity();
    TieItemsToTaxTables();

    GLOBALVARIABLES_EZDATAHANDLE = NewHandleClear(sizeof(VOVudDLogRec));
    Check(GLOBALVARIABLES_EZDATAHANDLE != nullptr, "out of memory");
    const SampleEmployee employees[] = {
        {"Maria Lopez", "000-00-0001", kPayBiweekly, false, false, 2100.00, 2, "FSFE=2;"},
        {"James Carter", "000-00-0002", kPayWeekly, true, false, 18.50, 1, "FSFE=1;"},
        {"Priya Shah", "000-00-0003", kPayMonthly, true, true, 65.00, 1, ""},
    };
    const LongWord hired = LongWord(platform::MacSeconds(2024, 3, 4, 1, 1, 1));
    for (const SampleEmployee& e : employees) AddEmployee(e, hired);
    DisposeHandle(GLOBALVARIABLES_EZDATAHANDLE);
    GLOBALVARIABLES_EZDATAHANDLE = nullptr;
    // The contractor's pay is his 1099's nonemployee compensation (box 1 of
    // the 1099-NEC): the Misc form's box links start so.
    yearend::Form1099Links ten99;
    ten99.kinds[yearend::kMiscNonemployee] = lkGeneral;
    ten99.items[yearend::kMiscNonemployee] = glGrossPay;
    Check(yearend::Save1099Links(yearend::k1099Misc, ten99), "the 1099 box links cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
    std::string home, taxFile, resources, checkForms, govForms, quickHelp, olderHelp, output;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--home")
            home = argv[i + 1];
        else if (option == "--tax-file")
            taxFile = argv[i + 1];
        else if (option == "--resources")
            resources = argv[i + 1];
        else if (option == "--checkforms")
            checkForms = argv[i + 1];
        else if (option == "--govforms")
            govForms = argv[i + 1];
        else if (option == "--quickhelp")
            quickHelp = argv[i + 1];
        else if (option == "--olderhelp")
            olderHelp = argv[i + 1];
        else if (option == "-o")
            output = argv[i + 1];
        else
            Fail("unknown option " + option);
    }
    if (home.empty() || taxFile.empty() || output.empty() || argc % 2 == 0)
        Fail("usage: startingdata --home SCRATCH --tax-file FILE [--resources FILE] [--checkforms DIR] [--govforms DIR] [--quickhelp FILE] [--olderhelp FILE] -o ARCHIVE");

    std::error_code ec;
    fs::remove_all(home, ec);
    Check(fs::create_directories(home, ec) && !ec, "cannot make the scratch home " + home);
    home = fs::canonical(home).string();
    setenv("HOME", home.c_str(), 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                 "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR", kDefaultWordVariable})
        unsetenv(variable);
    GLOBALVARIABLES_RESETALL();
    if (!resources.empty()) Check(platform::OpenApplicationResFile(resources) > 0, "cannot open " + resources);

    MakePayrollFolder();
    InstallTaxTables(taxFile);
    if (!checkForms.empty()) InstallCheckForms(checkForms);
    if (!govForms.empty()) InstallGovernmentForms(govForms);
    AddSampleCompany();
    WriteSampleCharts();
    if (!quickHelp.empty()) InstallQuickHelp(quickHelp);
    if (!olderHelp.empty()) InstallOlderHelp(olderHelp);
    WriteDefaults(true);

    // Every file written, the folder is packed under its archive name.
    for (SmallInt ref : platform::OpenResFileRefNums()) CloseResFile(ref);
    SmallInt vol = 0;
    LongInt docs = 0;
    Check(FindFolder(kUserDomain, kDocumentsFolderType, kDontCreateFolder, &vol, &docs) == noErr, "no Documents folder");
    Check(HRename(vol, docs, Str255(kPayrollFolderName), Str255(kStartingDataFolderName)) == noErr,
          "the payroll folder cannot be renamed");
    std::string why;
    const std::string folder = platform::PathOfDirID(docs) + "/" + kStartingDataFolderName;
    if (platform::zip::PackFolder(folder, output, &why) != noErr) Fail(why);
    return 0;
}

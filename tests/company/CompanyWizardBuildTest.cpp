// Building a company from the new-company wizard's answers: the company file
// and its resources, the folder set, the chosen items in their item files and
// in the stationery, the liability registers, the employees' files, the
// company's own tax rates; a company of the same name is never written over,
// employee names never leave the employee folder, and the new company opens
// with the program's loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/CompanyWizard.h"
#include "company/EditCompInfo.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "layout/TemplateFiles.h"
#include "ledgers/LiabilityRegs.h"
#include "links/QuickBooksLink.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "taxtables/engine/RBQueries.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/support/Packed.h"
#include "tests/taxtables/TaxFile2026.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;

// Relative to the fixture's home folder, as are the paths that company() and employees() build
// from it. The readFile and writeFile helpers take such paths as they are, while direct filesystem
// calls must put home() in front.
const std::string kPayroll = "Documents/Zeruvu Varezev";
const std::string kDefaultsDir = kPayroll + "/Defaults ƒ";

// Tax-table item ids of the 2026 file.
enum : LongInt { kFederal = 1, kSocialSecurity = 2, kMedicare = 3, kFUTA = 4, kColoradoTax = 601, kColoradoUI = 602 };

// The shift is done on an unsigned word and only then converted, so that bit 31 can be asked for
// without overflowing a signed integer.
LongInt Bit(int b) { return LongInt(LongWord(1) << b); }
// Reads two bytes, high byte first. The uint8_t casts keep bytes of 0x80 and above from being
// sign-extended into the upper half, and the final cast makes the result signed, so FF FF reads as
// -1. The index isn't checked, so the string must already be known to reach at + 1.
SmallInt BE16(const std::string& s, std::size_t at) { return SmallInt(uint16_t(uint8_t(s[at]) << 8 | uint8_t(s[at + 1]))); }
// The four-byte counterpart of BE16, assembled unsigned and converted last. The bytes FF FF FF 91
// give -111, the value expected at the start of the check register.
LongInt BE32(const std::string& s, std::size_t at) {
    return LongInt(LongWord(uint8_t(s[at])) << 24 | LongWord(uint8_t(s[at + 1])) << 16 |
                   LongWord(uint8_t(s[at + 2])) << 8 | LongWord(uint8_t(s[at + 3])));
}
// Collects eight bytes, the most significant first, into an integer and reinterprets its bits as a
// double. The host's byte order therefore doesn't matter: 40 2F followed by six zero bytes gives
// 15.5 on any IEEE machine.
double BEDouble(const std::string& s, std::size_t at) {
    uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v = v << 8 | uint8_t(s[at + std::size_t(k)]);
    return std::bit_cast<double>(v);
}
// Decodes a Pascal string: the byte at the offset is the length and the text follows in Mac Roman.
// On an empty string, such as resource() returns for a missing resource, substr throws
// out_of_range for offset 0, so the test fails instead of comparing garbage.
std::string PString(const std::string& s, std::size_t at) {
    return MacRomanToUtf8(s.substr(at + 1, uint8_t(s[at])));
}

// Makes a choice as the wizard's pages would leave it. It is always offered; passing selected as
// false gives one that was shown but not taken. The amount serves both for a plan's figure and, on
// the employer page, for a tax rate.
CWItemOptionRec Choice(const char* title, LongInt taxID, bool selected = true, double amount = 0, LongInt flags = 0) {
    CWItemOptionRec o{};
    o.selected = selected;
    o.offered = true;
    o.title = Str255(title);
    o.taxID = taxID;
    o.amount = amount;
    o.flags = flags;
    return o;
}

// Gives each test a payroll folder skeleton, loaded program defaults and a filled-in wizard. The
// wizard's answers live in globals, so a test adjusts those globals, calls
// COMPANYWIZARD_CWBUILDCOMPANY, which takes no arguments, and then inspects the bytes of the files
// written.
class CompanyWizardBuild : public taxtest::TaxFile2026 {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    // The order matters: the base class comes first, the folders must exist before
    // LocatePayrollFolders looks for them, and the defaults are loaded after that. The alert count
    // is taken last, so that alerts() reports only what the test itself raised.
    void SetUp() override {
        TaxFile2026::SetUp();
        // A value inherited from the shell that runs the tests must not influence the defaults
        // loaded below.
        unsetenv(kDefaultWordVariable);
        fs::create_directories(home() + "/" + kDefaultsDir);
        fs::create_directories(home() + "/" + kPayroll + "/Tax Tables ƒ");
        // The text is arbitrary but is compared later: the build test expects to find the same
        // bytes in the new company's own CheckForms folder.
        writeFile(kPayroll + "/CheckForms ƒ/Standard Check", "check form");
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        GLOBALVARIABLES_MENULINKTO = 0;
        answers("Acme Tools", "84-1234567");
        defaultChoices();
        alertsBefore = scriptedanswers::AlertCount();  // those of the start-up
    }
    std::size_t alertsBefore = 0;
    std::vector<std::string> alerts() const { return scriptedanswers::AlertMessages(alertsBefore); }
    // Frees what the wizard's globals hold before the base class takes its part down. Each
    // employee's next link is read before its handle is disposed of, since the record can't be
    // used afterwards.
    void TearDown() override {
        while (COMPANYWIZARD_WIZARDFIRSTEMP) {
            CWEmployeeHndl next = (**COMPANYWIZARD_WIZARDFIRSTEMP).next;
            DisposeHandle(reinterpret_cast<Handle>(COMPANYWIZARD_WIZARDFIRSTEMP));
            COMPANYWIZARD_WIZARDFIRSTEMP = next;
        }
        DisposeHandle(reinterpret_cast<Handle>(COMPANYWIZARD_WIZARDCOMPANY));
        // answers() allocates only when this is null, so a stale pointer here would make the next
        // test write into freed memory.
        COMPANYWIZARD_WIZARDCOMPANY = nullptr;
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_THEACCDEFS, &GLOBALVARIABLES_CURRENTCOMPANY,
                          &GLOBALVARIABLES_EFIELDSETUP, &GLOBALVARIABLES_G_VERSION10COMPINFO})
            if (*h) DisposeHandle(*h);
        TaxFile2026::TearDown();
    }

    // The company page's answers (Colorado, biweekly).
    void answers(const char* name, const char* ein) {
        // Allocated once and reused, because some tests call answers() again for a second or third
        // company within the same run.
        if (!COMPANYWIZARD_WIZARDCOMPANY)
            COMPANYWIZARD_WIZARDCOMPANY =
                reinterpret_cast<CWCompanyInfoHndl>(NewHandleClear(Size(sizeof(CWCompanyInfoRec))));
        CWCompanyInfoRec& c = **COMPANYWIZARD_WIZARDCOMPANY;
        // The order is that of the entry indices, so a value moved here lands in another field.
        // Too many values fail to compile, but too few would leave null pointers at the end of the
        // array. The ZIP code and its four-digit extension are separate answers, which the build
        // joins to "80202-1234".
        const char* const values[kCWCompanyEntries] = {name, "Tooling Division", "1 Main St", "Suite 200", "Denver",
                                                        "CO", "80202", "1234", ein, "", "CO", "123-4567",
                                                        "SUTA-9", "", ""};
        for (int k = 0; k < kCWCompanyEntries; ++k) c.entries[k] = Str255(values[k]);
        COMPANYWIZARD_WIZARDPAYPERIODSELECTED = kPayBiweekly;
    }
    // The default choices of a state without state taxes: the three federal
    // deductions and employer taxes, pension and health insurance offered.
    void defaultChoices() {
        // The three option arrays are globals, so every slot is cleared first, slot 0 included, to
        // keep one test's choices from reaching the next. The choices themselves start at slot 1,
        // which is why the loop runs up to and including kCWOptionCount.
        for (int k = 0; k <= kCWOptionCount; ++k) {
            COMPANYWIZARD_INCOPTIONS[k] = CWItemOptionRec{};
            COMPANYWIZARD_DEDOPTIONS[k] = CWItemOptionRec{};
            COMPANYWIZARD_EMPOPTIONS[k] = CWItemOptionRec{};
        }
        const char* const incomes[] = {"Vacation", "Sick", "Holiday", "Tips", "Reimbursement"};
        // The incomes start at slot 2, with slot 1 left blank: Vacation is 2, Sick 3, Holiday 4,
        // Tips 5 and Reimbursement 6. None is selected, so the default build makes no income
        // items.
        for (int k = 2; k <= 6; ++k) COMPANYWIZARD_INCOPTIONS[k] = Choice(incomes[k - 2], 0, false);
        CWItemOptionRec* d = COMPANYWIZARD_DEDOPTIONS;
        d[1] = Choice("Federal Withholding", kFederal);
        d[2] = Choice("Social Security", kSocialSecurity);
        d[3] = Choice("Medicare", kMedicare);
        d[4] = Choice("Pension", kCWPensionTaxID, false);
        d[5] = Choice("Health Insurance", kCWHealthTaxID, false);
        // Social Security and Medicare carry the same tax-table ids as among the deductions. Only
        // the array they stand in tells the employer's match from the employee's deduction, which
        // is why the tests check the item kind along with the id.
        CWItemOptionRec* e = COMPANYWIZARD_EMPOPTIONS;
        e[1] = Choice("FUTA", kFUTA);
        e[2] = Choice("Social Security Employer", kSocialSecurity);
        e[3] = Choice("Medicare Employer", kMedicare);
        e[4] = Choice("Pension", kCWPensionTaxID, false);
        e[5] = Choice("Health Insurance", kCWHealthTaxID, false);
    }
    // Appends an employee typed on the employee page.
    CWEmployeeRec& addEmployee(const char* name) {
        // The block comes cleared, so next is null and the new record ends the list; answers a
        // test doesn't set stay zero or empty. Wages and extra withholding are whole cents here,
        // as the files' values show: 1550 becomes 15.5.
        auto h = reinterpret_cast<CWEmployeeHndl>(NewHandleClear(Size(sizeof(CWEmployeeRec))));
        CWEmployeeRec& e = **h;
        e.name = Str255(name);
        e.department = -1;
        e.payPeriod = kPayWeekly;
        e.hourly = true;
        e.filingStatus = 1;
        // Walks along the link fields themselves, starting with the list's head, so that an empty
        // list needs no special case. Appending at the end keeps the order of typing, on which the
        // test of two equal names relies to know which employee comes first.
        CWEmployeeHndl* link = &COMPANYWIZARD_WIZARDFIRSTEMP;
        while (*link) link = &(***link).next;
        *link = h;
        return e;
    }

    std::string company(const std::string& name) const { return kPayroll + "/" + name; }
    std::string employees(const std::string& name) const { return company(name) + "/Employee Files ƒ"; }
    // The stored bytes of a resource of a file below home; empty when missing.
    std::string resource(const std::string& relPath, ResType type, ResID id) {
        // The file is addressed as the program does it, by directory id and platform name, so the
        // path is split into its parent folder and its last component.
        const LongInt dir = platform::DirIDOfPath(fs::path(home() + "/" + relPath).parent_path().string());
        const SmallInt ref = HOpenResFile(0, dir, Str255(fs::path(relPath).filename().string()), fsRdPerm);
        if (ref == -1) return {};
        std::string bytes;
        // Get1Resource searches only the current resource file, the one just opened, so a resource
        // of the same type and id in another open file can't answer in its place. The bytes are
        // copied before CloseResFile, which releases the handles of that file's resources.
        if (Handle h = Get1Resource(type, id)) bytes.assign(*h, std::size_t(GetHandleSize(h)));
        CloseResFile(ref);
        return bytes;
    }
    OSType fileType(const std::string& relPath) {
        const LongInt dir = platform::DirIDOfPath(fs::path(home() + "/" + relPath).parent_path().string());
        FInfo info{};
        CARBONSUPPORT_GETFINFO(Str255(fs::path(relPath).filename().string()), dir, &info);
        return info.fdType;
    }
    // The platform names of a folder's entries.
    std::set<std::string> entries(const std::string& relPath) {
        std::set<std::string> names;
        const LongInt dir = platform::DirIDOfPath(home() + "/" + relPath);
        CatInfo info;
        // Catalog entries are numbered from 1, and the first index that returns an error ends the
        // listing. The names are the platform's, not those on the Linux disk, so a name such as
        // "Jones, A/B" comes back with its slash.
        for (SmallInt i = 1; GetCatInfo(0, dir, i, Str255(), &info) == noErr; ++i) names.insert(Str255(info.name).utf8());
        return names;
    }
    // Every Linux path below home, for checks that nothing went elsewhere.
    std::set<std::string> allPaths() const {
        std::set<std::string> paths;
        // Unlike entries(), this lists the raw disk names, so the "._" companion of a file counts
        // as a path of its own.
        for (const auto& e : fs::recursive_directory_iterator(home())) paths.insert(e.path().string());
        return paths;
    }
    // The tax-table file's resource fork (the companies' own rates live there).
    std::vector<uint8_t> taxFileFork() {
        std::vector<uint8_t> bytes;
        platform::ReadResourceFork(userFile_, bytes);
        return bytes;
    }
    // (kind, item number) of a liability register's configuration.
    std::pair<SmallInt, SmallInt> registerConfig(const std::string& companyName, const std::string& title) {
        const std::string cnfg =
            resource(company(companyName) + "/Registers ƒ/" + title, kRegisterConfigType, kRegisterConfigID);
        // A missing register or one without the resource gives an empty string and so {-1, -1}, a
        // pair no test expects, instead of a read past the end.
        if (cnfg.size() < 4) return {-1, -1};
        return {BE16(cnfg, 0), BE16(cnfg, 2)};
    }
};

TEST_F(CompanyWizardBuild, BuildsTheCompanyFileFoldersItemFilesAndStationery) {
    ASSERT_TRUE(COMPANYWIZARD_CWBUILDCOMPANY());
    EXPECT_TRUE(alerts().empty());

    // The company file: its record (as complete as the sample company's)
    // and its resources hold the answers.
    const std::string file = kDefaultsDir + "/Acme Tools";
    EXPECT_EQ(fileType(file), kCompanyFileType);
    const std::string record = readFile(file);
    // The size is the sum of the layout: 240 bytes of header, then seven file names in slots of 38
    // bytes, 240 + 7 * 38 = 506. Slot 1 therefore starts at 278, slot 5 at 430 and slot 6 at 468.
    ASSERT_EQ(record.size(), 506u);
    EXPECT_EQ(PString(record, 0), "Acme Tools");
    EXPECT_EQ(PString(record, 52), "1 Main St");
    EXPECT_EQ(PString(record, 104), "Suite 200");
    // One line put together from four answers: city, state, ZIP code and extension, with two
    // spaces before the ZIP code.
    EXPECT_EQ(PString(record, 156), "Denver, CO  80202-1234");
    EXPECT_EQ(PString(record, 208), "84-1234567");
    EXPECT_EQ(PString(record, 240 + 38), "Check Register");
    EXPECT_EQ(PString(record, 240 + 38 * 5), "QuickBooks Laser");
    EXPECT_EQ(PString(record, 240 + 38 * 6), "Master List");
    EXPECT_EQ(resource(file, kCompanyMarkerType, 128).size(), 2u);
    const std::string cmpi = resource(file, kCompanyInfoType, 128);
    // This resource keeps the address parts separate. Its seven file names stand in slots of 34
    // bytes from 276, narrower than the 38 of the company record, and end at 276 + 7 * 34 = 514,
    // where the next field is expected to be empty.
    ASSERT_EQ(cmpi.size(), 536u);
    EXPECT_EQ(PString(cmpi, 0), "Acme Tools");
    EXPECT_EQ(PString(cmpi, 52), "Tooling Division");
    EXPECT_EQ(PString(cmpi, 104), "1 Main St");
    EXPECT_EQ(PString(cmpi, 206), "Denver");
    EXPECT_EQ(PString(cmpi, 238), "CO");
    EXPECT_EQ(PString(cmpi, 244), "80202-1234");
    EXPECT_EQ(PString(cmpi, 260), "84-1234567");
    EXPECT_EQ(PString(cmpi, 514), "");
    const char* const names[7] = {"", "Check Register", "Income Sources", "Deduction Types",
                                  "Employer Contributions", "QuickBooks Laser", "Master List"};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(PString(cmpi, 276 + 34 * std::size_t(k)), names[k]) << k;
    const std::string v10c = resource(file, kCompanyInfo10Type, 128);
    ASSERT_EQ(v10c.size(), 244u);
    EXPECT_EQ(PString(v10c, 192), "Suite 200");
    EXPECT_EQ(PString(v10c, 0), "");
    // The explicit length is needed because the text starts with a zero byte: without it the
    // string would be built up to the first zero and come out empty. The four bytes are a
    // big-endian 1.
    EXPECT_EQ(resource(file, kRateUpdateType, 2026), std::string("\0\0\0\1", 4));
    const std::string ids = resource(file, kStateIDType, 128);
    // One state's entry: the state at 0, then two numbers in fields of 34 bytes at 4 and 38, which
    // makes 38 + 34 = 72.
    ASSERT_EQ(ids.size(), 72u);
    EXPECT_EQ(PString(ids, 0), "CO");
    EXPECT_EQ(PString(ids, 4), "123-4567");
    EXPECT_EQ(PString(ids, 38), "SUTA-9");

    // The folder set with its files (the accounting-link file among them);
    // no employee files and no "Master List".
    for (const char* sub : {"Registers ƒ", "Reports ƒ", "CheckForms ƒ"})
        EXPECT_TRUE(fs::is_directory(home() + "/" + company("Acme Tools") + "/" + sub)) << sub;
    // Sets are compared, so an extra file fails the test just as a missing one does.
    EXPECT_EQ(entries(employees("Acme Tools")),
              (std::set<std::string>{"Default Stationery", "Deduction Types", "Employer Contributions",
                                     "Income Sources", "QBLinks"}));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[18], platform::DirIDOfPath(home() + "/" + employees("Acme Tools")));
    EXPECT_EQ(fileType(employees("Acme Tools") + "/Income Sources"), kIncomeItemsFileType);
    EXPECT_EQ(fileType(employees("Acme Tools") + "/Deduction Types"), kDeductionItemsFileType);
    EXPECT_EQ(fileType(employees("Acme Tools") + "/Employer Contributions"), kEmployerItemsFileType);
    EXPECT_EQ(fileType(employees("Acme Tools") + "/Default Stationery"), kStationeryFileType);
    const std::string reg = readFile(company("Acme Tools") + "/Registers ƒ/Check Register");
    ASSERT_EQ(reg.size(), 284u);
    EXPECT_EQ(BE32(reg, 0), -111);
    EXPECT_EQ(PString(reg, 20), "Opening Balance");
    EXPECT_EQ(readFile(company("Acme Tools") + "/CheckForms ƒ/Standard Check"), "check form");

    // The default items, titled as chosen, in alphabetical display positions;
    // each with its liability register under its record number.
    struct Expected {
        const char* title;
        // The display position is not the record number. Social Security is record 1 and Medicare
        // record 2, but sorted by title Medicare comes before Social Security, so their positions
        // are 2 and 1.
        SmallInt position;
        LongInt type, taxID;
    };
    const struct {
        SmallInt kind;
        const char* file;
        std::vector<Expected> items;
    } files[] = {
        {kItemDeduction, "Deduction Types",
         {{"Federal Withholding", 0, Bit(dtFederal), kFederal},
          {"Social Security", 2, Bit(dtSocialSecurity), kSocialSecurity},
          {"Medicare", 1, Bit(dtMedicare), kMedicare}}},
        {kItemEmployer, "Employer Contributions",
         {{"FUTA", 0, Bit(ctFUTA), kFUTA},
          {"Social Security Employer", 2, Bit(ctSocialSecurity), kSocialSecurity},
          {"Medicare Employer", 1, Bit(ctMedicare), kMedicare}}},
    };
    for (const auto& f : files) {
        EXPECT_EQ(resource(employees("Acme Tools") + "/" + f.file, kItemVersionType, 128), std::string("\0\2", 2));
        // Item files are plain runs of 382-byte records without a header, so the size alone shows
        // that exactly three items were written.
        EXPECT_EQ(readFile(employees("Acme Tools") + "/" + f.file).size(), 3u * 382u);
        for (SmallInt i = 0; i < 3; ++i) {
            const Expected& x = f.items[std::size_t(i)];
            SCOPED_TRACE(x.title);
            IncWithRec rec;
            ASSERT_EQ(ReadItemRecord(f.kind, i, rec), noErr);
            EXPECT_EQ(rec.title.utf8(), Packed(x.title));
            EXPECT_EQ(Packed(rec.position), Packed(x.position));
            EXPECT_EQ(Packed(rec.methodWord), Bit(mwCode));
            EXPECT_EQ(Packed(rec.typeWord), Packed(x.type));
            EXPECT_EQ(Packed(rec.taxTableID), Packed(x.taxID));
            // The register refers to its item by kind and record number, not by title or display
            // position. Medicare's register must therefore hold 2, although the item is shown at
            // position 1.
            EXPECT_EQ(registerConfig("Acme Tools", x.title), std::make_pair(f.kind, i));
        }
    }
    // No income was selected, yet the file must exist: the folder listing above names it, and here
    // it has no records.
    EXPECT_EQ(readFile(employees("Acme Tools") + "/Income Sources"), "");

    // The stationery: the master record, then the six settings in item order.
    const std::string st = readFile(employees("Acme Tools") + "/Default Stationery");
    // A master record of 806 bytes is followed by one setting of 104 bytes for each item: 806 + 6
    // * 104 = 1430.
    ASSERT_EQ(st.size(), 806u + 6u * 104u);
    EXPECT_EQ(BE16(st, 238), 255);
    EXPECT_EQ(BE16(st, 240), 255);
    EXPECT_EQ(BE16(st, 276), 1);
    EXPECT_EQ(BE16(st, 278), kPayBiweekly);
    EXPECT_EQ(BE32(st, 280), 0x201);
    EXPECT_EQ(PString(st, 384), "");  // no QuickBooks link: no check form
    EXPECT_EQ(PString(st, 452), "Income Sources");
    EXPECT_EQ(PString(st, 486), "Deduction Types");
    EXPECT_EQ(PString(st, 520), "Employer Contributions");
    const LongInt taxIDs[6] = {kFederal, kSocialSecurity, kMedicare, kFUTA, kSocialSecurity, kMedicare};
    for (int k = 0; k < 6; ++k) {
        // Within a setting the item kind is at 0, the method word at 2, the record number at 6 and
        // the tax-table id at 84. The number starts again for each kind, hence k % 3: setting 4
        // begins at 806 + 416 = 1222 and is employer item 1, the Social Security match.
        const std::size_t at = 806 + 104 * std::size_t(k);
        EXPECT_EQ(BE16(st, at), k < 3 ? kItemDeduction : kItemEmployer) << k;
        EXPECT_EQ(BE32(st, at + 2), Bit(mwCode)) << k;
        EXPECT_EQ(BE16(st, at + 6), k % 3) << k;
        EXPECT_EQ(BE32(st, at + 84), taxIDs[k]) << k;
    }
}

TEST_F(CompanyWizardBuild, ChosenIncomesAndPlansBecomeItemsNumberedByRecord) {
    COMPANYWIZARD_INCOPTIONS[3].selected = true;  // Sick
    COMPANYWIZARD_INCOPTIONS[5].selected = true;  // Tips
    // Leaves a gap in the middle of the choices, so that slot numbers and record numbers part
    // ways: Medicare stays in slot 3 but becomes record 1, and everything after it moves up as
    // well.
    COMPANYWIZARD_DEDOPTIONS[2].selected = false;  // no social security
    COMPANYWIZARD_DEDOPTIONS[4] = Choice("Pension", kCWPensionTaxID, true, 5.0, kCWOptionPerHour);
    COMPANYWIZARD_DEDOPTIONS[5] = Choice("Health Insurance", kCWHealthTaxID, true, 42.5);
    GLOBALVARIABLES_MENULINKTO = 3;
    ASSERT_TRUE(COMPANYWIZARD_CWBUILDCOMPANY());

    // Incomes: amount method, their kind's type bit, records in entry order.
    IncWithRec rec;
    ASSERT_EQ(ReadItemRecord(kItemIncome, 0, rec), noErr);
    EXPECT_EQ(rec.title.utf8(), "Sick");
    EXPECT_EQ(Packed(rec.methodWord), Bit(mwNormal));
    EXPECT_EQ(Packed(rec.typeWord), Bit(itSick));
    ASSERT_EQ(ReadItemRecord(kItemIncome, 1, rec), noErr);
    EXPECT_EQ(rec.title.utf8(), "Tips");
    EXPECT_EQ(Packed(rec.typeWord), Bit(itTips));

    // Deductions: Medicare is record 1 (its entry number would say 2), the
    // plans follow with their methods and kinds.
    const struct {
        const char* title;
        LongInt method, type;
        double amount;
    } deductions[] = {{"Federal Withholding", Bit(mwCode), Bit(dtFederal), 0},
                      {"Medicare", Bit(mwCode), Bit(dtMedicare), 0},
                      {"Pension", Bit(mwGrossPercent), Bit(dtPension), 5.0},
                      {"Health Insurance", Bit(mwNormal), Bit(dtGroup3), 42.5}};
    for (SmallInt i = 0; i < 4; ++i) {
        SCOPED_TRACE(deductions[i].title);
        ASSERT_EQ(ReadItemRecord(kItemDeduction, i, rec), noErr);
        EXPECT_EQ(rec.title.utf8(), Packed(deductions[i].title));
        EXPECT_EQ(Packed(rec.methodWord), Packed(deductions[i].method));
        EXPECT_EQ(Packed(rec.typeWord), Packed(deductions[i].type));
        EXPECT_EQ(Packed(rec.amount), Packed(deductions[i].amount));
        // The cast gives the pair the same type as registerConfig's result; the bare enumerator
        // would make a pair of another type.
        EXPECT_EQ(registerConfig("Acme Tools", deductions[i].title), std::make_pair(SmallInt(kItemDeduction), i));
    }

    // The stationery carries the record numbers; with the QuickBooks link in
    // use its check form is "QuickBooks Laser".
    const std::string st = readFile(employees("Acme Tools") + "/Default Stationery");
    // Two incomes, four deductions and three employer items make nine settings, in that order of
    // kinds.
    ASSERT_EQ(st.size(), 806u + 9u * 104u);
    EXPECT_EQ(PString(st, 384), "QuickBooks Laser");
    const SmallInt kinds[9] = {1, 1, 2, 2, 2, 2, 3, 3, 3};
    const SmallInt numbers[9] = {0, 1, 0, 1, 2, 3, 0, 1, 2};
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(BE16(st, 806 + 104 * std::size_t(k)), kinds[k]) << k;
        EXPECT_EQ(BE16(st, 806 + 104 * std::size_t(k) + 6), numbers[k]) << k;
    }
    // Setting 5 is the health insurance: two incomes come first, and it is deduction 3. Its amount
    // lies 10 bytes into the setting, at 806 + 520 + 10 = 1336.
    EXPECT_EQ(BEDouble(st, 806 + 104 * 5 + 10), 42.5);
}

TEST_F(CompanyWizardBuild, TheUnemploymentAndStateTaxItemsAreAppended) {
    // The company has to exist first, since the call below appends to its item files and its
    // stationery. The rate and limit are filled in only afterwards, so the build itself saw them
    // empty.
    ASSERT_TRUE(COMPANYWIZARD_CWBUILDCOMPANY());
    (**COMPANYWIZARD_WIZARDCOMPANY).entries[kCWUnemploymentRate] = Str255("0.034");  // a fraction: per cent
    (**COMPANYWIZARD_WIZARDCOMPANY).entries[kCWUnemploymentLimit] = Str255("13,000");
    COMPANYWIZARD_CWCREATESUTAANDSTATE();

    IncWithRec rec;
    // The default build wrote employer records 0 to 2, so the appended item is record 3. The same
    // holds for the state tax among the deductions.
    ASSERT_EQ(ReadItemRecord(kItemEmployer, 3, rec), noErr);
    EXPECT_EQ(rec.title.utf8(), "CO SUTA");
    // Unlike the items made by the build, the appended ones get no place in the alphabetical
    // display order.
    EXPECT_EQ(Packed(rec.position), -1);
    // Compared with a tolerance of a few units in the last place, since turning 0.034 into per
    // cent need not give exactly the double nearest to 3.4. The limit is a whole number, typed
    // with a comma that must be dropped, and is compared exactly.
    EXPECT_DOUBLE_EQ(Packed(rec.amount), 3.4);
    EXPECT_EQ(Packed(rec.limit), 13000.0);
    EXPECT_EQ(Packed(rec.methodWord), Bit(mwGrossPercent) | Bit(mwUpperLimit) | Bit(mwLimitOption) | Bit(mwWageBase));
    EXPECT_EQ(Packed(rec.typeWord), Bit(ctSUTA));
    EXPECT_EQ(registerConfig("Acme Tools", "CO SUTA"), std::make_pair(SmallInt(kItemEmployer), SmallInt(3)));
    ASSERT_EQ(ReadItemRecord(kItemDeduction, 3, rec), noErr);
    EXPECT_EQ(rec.title.utf8(), "CO State Taxes");
    EXPECT_EQ(Packed(rec.typeWord), Bit(dtState));
    Str255 jurisdiction;
    // The state tax item names its state by the index of the state table, written as text. The
    // lookup is given "co" in lower case while the answers hold "CO", so this also shows that case
    // doesn't matter.
    NumToString(COMPANYWIZARD_CWLOOKUPSTATEINDEX(Str255("co")), jurisdiction);
    EXPECT_EQ(rec.fileName.utf8(), jurisdiction.utf8());

    // Their settings close the stationery.
    const std::string st = readFile(employees("Acme Tools") + "/Default Stationery");
    // The six settings of the build end at 1430. The unemployment item takes the 104 bytes from
    // there, and the state tax those from 1534, with its jurisdiction text 34 bytes into the
    // setting.
    ASSERT_EQ(st.size(), 806u + 8u * 104u);
    EXPECT_EQ(BE16(st, 806 + 6 * 104), kItemEmployer);
    EXPECT_EQ(BE16(st, 806 + 6 * 104 + 6), 3);
    EXPECT_DOUBLE_EQ(BEDouble(st, 806 + 6 * 104 + 10), 3.4);
    EXPECT_EQ(BEDouble(st, 806 + 6 * 104 + 18), 13000.0);
    EXPECT_EQ(BE16(st, 806 + 7 * 104), kItemDeduction);
    EXPECT_EQ(PString(st, 806 + 7 * 104 + 34), jurisdiction.utf8());
}

TEST_F(CompanyWizardBuild, EmployeesGetTheirFilesWithTheAnswersTyped) {
    // Takes over slot 4, which held the unselected pension. The deductions are then federal,
    // Social Security, Medicare and Colorado, in that order, as the table of settings further down
    // expects.
    COMPANYWIZARD_DEDOPTIONS[4] = Choice("Colorado Income Tax", kColoradoTax);
    CWEmployeeRec& mary = addEmployee("Mary Ann Smith");
    mary.address = Str255("5 Elm St");
    mary.city = Str255("Boulder");
    mary.state = Str255("CO");
    mary.zip = Str255("80301");
    mary.zip4 = Str255("0042");
    mary.phone = Str255("303-555-0101");
    mary.ssn = Str255("123-45-6789");
    mary.payPeriod = kPayWeekly;
    mary.wage = 1550;
    mary.allowances[0] = 2;
    // Index 0 of the allowances and of the extra withholding is federal and index 1 is the state,
    // as the settings checked below show.
    mary.allowances[1] = 1;
    mary.extraWithholding[0] = 1000;
    mary.extraWithholding[1] = 525;
    mary.exempt[2] = true;
    mary.email = Str255("mary@example.com");
    mary.taxConfig = Str255("FSFE=2;");
    CWEmployeeRec& long_ = addEmployee("Maximilian Fitzgerald-Worthington");
    long_.hourly = false;
    long_.wage = 250000;
    ASSERT_TRUE(COMPANYWIZARD_CWBUILDCOMPANY());

    const std::string dir = employees("Acme Tools");
    const std::string file = dir + "/Smith, Mary Ann";
    EXPECT_EQ(fileType(file), kEmployeeFileType);
    EXPECT_EQ(fileType(dir + "/Smith, Mary Ann.RECS"), kPayHistoryFileType);
    EXPECT_EQ(readFile(dir + "/Smith, Mary Ann.RECS"), "");
    const std::string e = readFile(file);
    // Four deductions and three employer items: 806 + 7 * 104 = 1534 bytes, the same layout as the
    // stationery.
    ASSERT_EQ(e.size(), 806u + 7u * 104u);
    EXPECT_EQ(PString(e, 0), "Mary Ann Smith");
    EXPECT_EQ(PString(e, 42), "123-45-6789");
    EXPECT_EQ(PString(e, 56), "5 Elm St");
    EXPECT_EQ(PString(e, 108), "Boulder");
    for (std::size_t at : {140u, 144u, 148u}) EXPECT_EQ(PString(e, at), "CO");
    EXPECT_EQ(PString(e, 152), "80301-0042");
    EXPECT_EQ(PString(e, 164), "303-555-0101");
    EXPECT_EQ(BE16(e, 240), 255);
    EXPECT_EQ(BE16(e, 276), 1);
    EXPECT_EQ(BE16(e, 278), kPayWeekly);
    // The whole flag word is compared, so a stray flag fails too. The hourly flag comes from
    // addEmployee's default, and the local exemption from exempt[2].
    EXPECT_EQ(BE32(e, 280), Bit(efOpened) | Bit(efHourly) | Bit(efNewStationery) | Bit(efExemptLocal));
    EXPECT_EQ(BEDouble(e, 342), 15.5);
    // Allowances and extra withholding: federal and state income tax only.
    const struct {
        SmallInt claims;
        double extra;
    } settings[4] = {{2, 10.0}, {0, 0}, {0, 0}, {1, 5.25}};
    for (int k = 0; k < 4; ++k) {
        // Claims lie 8 bytes into a setting and the extra withholding 26 bytes. The Colorado
        // setting is number 3 and starts at 806 + 312 = 1118, so its 1 allowance is read at 1126
        // and its 5.25 at 1144.
        EXPECT_EQ(BE16(e, 806 + 104 * std::size_t(k) + 8), Packed(settings[k].claims)) << k;
        EXPECT_EQ(BEDouble(e, 806 + 104 * std::size_t(k) + 26), Packed(settings[k].extra)) << k;
    }
    const std::string email = resource(file, kEmailResType, 128);
    ASSERT_EQ(email.size(), 256u);
    EXPECT_EQ(PString(email, 0), "mary@example.com");
    EXPECT_EQ(PString(resource(file, kTaxConfigResType, 128), 0), "FSFE=2;");

    // A converted name over 25 characters is cut for the file, not inside it.
    const std::string cut = dir + "/Fitzgerald-Worthington, M";
    // The converted name is "Fitzgerald-Worthington, Maximilian". The last name has 22 characters,
    // the comma and space make 24, and so only the "M" still fits into 25. The ".RECS" ending is
    // added after the cut and doesn't shorten the name further.
    ASSERT_TRUE(exists(cut));
    EXPECT_TRUE(exists(cut + ".RECS"));
    const std::string l = readFile(cut);
    EXPECT_EQ(PString(l, 0), "Maximilian Fitzgerald-Worthington");
    EXPECT_EQ(BE32(l, 280) & Bit(efHourly), 0);
    EXPECT_EQ(BEDouble(l, 342), 2500.0);
}

// A 1099 recipient typed in the wizard gets none of the payroll tax items
// (federal, Social Security, Medicare, state tax; FUTA and the employer's
// matches), only the other items chosen; an employee gets them all. The
// company's 1099-MISC/NEC links put a contractor's gross pay in box 1
// (nonemployee compensation), as the sample company's do.
TEST_F(CompanyWizardBuild, AContractorGetsNoTaxItemsAndHisPayIsBoxOneOfHis1099) {
    COMPANYWIZARD_DEDOPTIONS[4] = Choice("Colorado Income Tax", kColoradoTax);
    COMPANYWIZARD_DEDOPTIONS[5] = Choice("Health Insurance", kCWHealthTaxID, true, 50.0);
    // eicOther is what marks the recipient as a contractor; it must come out as the
    // ef1099Recipient flag in the employee's file.
    addEmployee("Gail Grant").eicOther = true;
    addEmployee("Hal Hire");
    ASSERT_TRUE(COMPANYWIZARD_CWBUILDCOMPANY());
    EXPECT_TRUE(alerts().empty());
    const auto settings = [&](const std::string& file) {
        const std::string e = readFile(employees("Acme Tools") + "/" + file);
        std::vector<std::pair<SmallInt, LongInt>> kinds;  // kind, tax-table id
        // Goes through whole settings only. The remainder check after the loop catches a partial
        // one at the end, which the loop would pass over silently.
        for (std::size_t at = 806; at + 104 <= e.size(); at += 104) kinds.emplace_back(BE16(e, at), BE32(e, at + 84));
        EXPECT_EQ((e.size() - 806) % 104, 0u) << file;
        return kinds;
    };
    const std::vector<std::pair<SmallInt, LongInt>> employee = {
        {kItemDeduction, kFederal}, {kItemDeduction, kSocialSecurity}, {kItemDeduction, kMedicare},
        {kItemDeduction, kColoradoTax}, {kItemDeduction, kCWHealthTaxID}, {kItemEmployer, kFUTA},
        {kItemEmployer, kSocialSecurity}, {kItemEmployer, kMedicare}};
    EXPECT_EQ(settings("Hire, Hal"), employee);
    // Of the eight settings the employee gets, just the health insurance is left, because it is
    // the one choice here that isn't a payroll tax.
    EXPECT_EQ(settings("Grant, Gail"), (std::vector<std::pair<SmallInt, LongInt>>{{kItemDeduction, kCWHealthTaxID}}));
    EXPECT_NE(BE32(readFile(employees("Acme Tools") + "/Grant, Gail"), 280) & Bit(ef1099Recipient), 0);

    // Box 1 of the Misc form is linked to gross pay, the other fields to nothing.
    const std::string links = resource(kDefaultsDir + "/Acme Tools", FourCC("T9lk"), 131);
    // Fifty fields of three bytes each: one byte, then a two-byte number. Box 1 is field 14, so
    // its link starts at 3 * 13 = 39 and reads 8, then 7.
    ASSERT_EQ(links.size(), 150u);
    for (int field = 1; field <= 50; ++field) {
        const std::size_t at = 3 * std::size_t(field - 1);
        const bool box1 = field == 14;
        EXPECT_EQ(uint8_t(links[at]), box1 ? 8 : 0) << field;
        EXPECT_EQ(BE16(links, at + 1), box1 ? 7 : 0) << field;
    }
}

TEST_F(CompanyWizardBuild, EmployeeFileNamesComeFromTheLastNameAndStayInTheFolder) {
    // The last word moves to the front. A name without a space stays as it is, and so does "Cher
    // ", whose space is followed by no last name. The slash survives the conversion.
    const struct {
        const char* typed;
        const char* converted;
    } kNames[] = {{"John Smith", "Smith, John"},
                  {"Mary Ann Smith", "Smith, Mary Ann"},
                  {"Cher", "Cher"},
                  {"Cher ", "Cher "},
                  {"A/B Jones", "Jones, A/B"}};
    for (const auto& n : kNames) EXPECT_EQ(COMPANYWIZARD_CWCONVERTNAME(Str255(n.typed)).utf8(), Packed(n.converted)) << n.typed;

    addEmployee("A/B Jones");
    // A colon separates folders in the platform's paths, so in the file name it becomes a hyphen:
    // "Brown, x-y".
    addEmployee("x:y Brown");
    addEmployee("..");
    // The two wages differ so that the file shows whose it is: 1.0 at the end means that the first
    // employee was kept and not overwritten by the second, who would have left 2.0.
    addEmployee("John Smith").wage = 100;
    addEmployee("John Smith").wage = 200;  // the same file name: told, the first kept
    const std::set<std::string> before = allPaths();
    // One answer for each of the two refusals expected below. finished() then confirms that both
    // were used, so a missing alert fails the test as well as a surplus one.
    user.waitAlert().alertButton(1).waitAlert().alertButton(1);
    ASSERT_TRUE(COMPANYWIZARD_CWBUILDCOMPANY());
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(alerts(),
              (std::vector<std::string>{
                  "The employee \"..\" was not added: the name can't be used as a file name.  Please add the "
                  "employee on the Employees tab.",
                  "The employee \"John Smith\" was not added: a file named \"Smith, John\" already exists.  Please "
                  "add the employee on the Employees tab."}));

    const std::set<std::string> files = entries(employees("Acme Tools"));
    for (const char* f : {"Jones, A/B", "Jones, A/B.RECS", "Brown, x-y", "Brown, x-y.RECS", "Smith, John"})
        EXPECT_TRUE(files.count(f)) << f;
    // The five files of a company without employees, plus a file and its ".RECS" for each of the
    // three employees who could be added.
    EXPECT_EQ(files.size(), 5u + 6u);
    EXPECT_EQ(BEDouble(readFile(employees("Acme Tools") + "/Smith, John"), 342), 1.0);
    // Nothing new outside the company's file and folder.
    for (const std::string& p : allPaths()) {
        if (before.count(p)) continue;
        // rfind with position 0 can match only at the start, so this asks whether the path begins
        // with the company's folder.
        const bool inCompany = p.rfind(home() + "/" + company("Acme Tools"), 0) == 0;
        const bool companyFile = p == home() + "/" + kDefaultsDir + "/Acme Tools" ||
                                 p == home() + "/" + kDefaultsDir + "/._Acme Tools";
        EXPECT_TRUE(inCompany || companyFile) << p;
    }
}

TEST_F(CompanyWizardBuild, AChangedRateBecomesTheCompanysOwnRate) {
    // Read before any company has rates of its own, so these are the tables' figures; the cases
    // below and the final check compare against them.
    const double futa = RBReturnTaxItemRate(kFUTA, false);
    const double unemployment = RBReturnTaxItemRate(kColoradoUI, false);
    ASSERT_DOUBLE_EQ(futa, 0.6);
    // The rates on the employer page: 0 is a rate the page never showed.
    const struct {
        const char* company;
        const char* ein;
        double futa, unemployment;
        bool written;  // a rate of the company's own is stored in the tax-table file
        // A stored rate is expected only where the page's rate is neither 0 nor equal to the
        // tables'. "Changed" leaves FUTA at the table rate because its 0 is ignored, and stores
        // 2.75 for unemployment; "Unchanged" repeats both table rates and must leave the file as
        // it was.
        double futaAfter, unemploymentAfter;
    } kCases[] = {{"Changed", "84-0000001", 0.0, 2.75, true, futa, 2.75},
                  {"Lower FUTA", "84-0000002", 0.4, 0.0, true, 0.4, unemployment},
                  {"Unchanged", "84-0000003", futa, unemployment, false, futa, unemployment}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.company);
        // Each case needs a name of its own, because an existing company is refused, and an
        // employer number of its own, because the stored rates are looked up by that number.
        answers(c.company, c.ein);
        COMPANYWIZARD_EMPOPTIONS[1].amount = c.futa;
        COMPANYWIZARD_EMPOPTIONS[4] = Choice("Colorado UI", kColoradoUI, true, c.unemployment);
        const std::vector<uint8_t> before = taxFileFork();
        ASSERT_TRUE(COMPANYWIZARD_CWBUILDCOMPANY());
        EXPECT_EQ(taxFileFork() != before, Packed(c.written));
        // Selects the company whose rates the next queries answer with. Without it they would
        // still speak for the previously registered number.
        RIVODADISUPPORT_REGISTEREIN(Str255(c.ein));
        EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(kFUTA, false), Packed(c.futaAfter));
        EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(kColoradoUI, false), Packed(c.unemploymentAfter));
    }
    // Other companies keep the tables' rates.
    RIVODADISUPPORT_REGISTEREIN(Str255("99-9999999"));
    EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(kFUTA, false), futa);
    EXPECT_DOUBLE_EQ(RBReturnTaxItemRate(kColoradoUI, false), unemployment);
}

TEST_F(CompanyWizardBuild, AnExistingCompanyOfThatNameIsRefusedAndLeftAlone) {
    ASSERT_TRUE(v10CreateNewCompany("Acme", true));
    // A folder without a company file: the name must count as taken even when only one of the two
    // exists.
    fs::create_directories(home() + "/" + company("Orphan"));
    const Handle open = GLOBALVARIABLES_CURRENTCOMPANY;
    const struct {
        const char* name;
        const char* message;
    } kCases[] = {
        {"ACME", "A file with the name \"ACME\" already exists.  Please provide another name."},
        {"Orphan", "A file with the name \"Orphan\" already exists.  Please provide another name."},
        {"Bad:Name", "The name \"Bad:Name\" can't be used as a file name.  Please provide another name."},
        {"", "You must provide a company name!"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        answers(c.name, "84-1234567");
        const std::set<std::string> before = allPaths();
        const std::string deductions = readFile(employees("Acme") + "/Deduction Types");
        // Counted anew for each case, so that the comparison below sees this case's message alone
        // and not those of earlier rounds.
        const std::size_t alerts = scriptedanswers::AlertCount();
        user.waitAlert().alertButton(1);
        EXPECT_FALSE(COMPANYWIZARD_CWBUILDCOMPANY());
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(scriptedanswers::AlertMessages(alerts), std::vector<std::string>{c.message});
        EXPECT_EQ(Packed(scriptedanswers::LastAlert().alertID), 1045);
        EXPECT_EQ(allPaths(), before);
        EXPECT_EQ(readFile(employees("Acme") + "/Deduction Types"), deductions);
        // The same handle, not merely equal contents: a refused build must leave the open
        // company's block in place, just as the defaults must still name "Acme".
        EXPECT_EQ(GLOBALVARIABLES_CURRENTCOMPANY, open);
        EXPECT_EQ(TheDefaults().fileNames[kFileCompany].utf8(), "Acme");
    }
}

TEST_F(CompanyWizardBuild, TheNewCompanyOpensWithTheProgramsLoader) {
    addEmployee("John Smith").wage = 2000;
    ASSERT_TRUE(COMPANYWIZARD_CWBUILDCOMPANY());
    // Whatever the build left behind, the loader starts afresh.
    for (int k : {1, 2, 3, 4, 18}) GLOBALVARIABLES_ALTVREFS[k] = 0;
    INITUTILS_LOADSTARTUPCOMPANY("Acme Tools", true);  // no question may come: none is scripted
    EXPECT_TRUE(alerts().empty());

    const DefaultBlock& d = TheDefaults();
    EXPECT_EQ(d.fileNames[kFileCompany].utf8(), "Acme Tools");
    EXPECT_EQ(d.companyEIN.utf8(), "84-1234567");
    EXPECT_EQ(d.fileNames[kFileRegister].utf8(), "Check Register");
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[18], platform::DirIDOfPath(home() + "/" + employees("Acme Tools")));
    ASSERT_NE(GLOBALVARIABLES_CURRENTCOMPANY, nullptr);
    EXPECT_EQ((**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).city.utf8(), "Denver");
    ASSERT_NE(GLOBALVARIABLES_G_VERSION10COMPINFO, nullptr);
    EXPECT_EQ((**TypedHandle<version10CompInfoRec>(GLOBALVARIABLES_G_VERSION10COMPINFO)).address2.utf8(), "Suite 200");
    IncWithRec rec;
    // Record 2 as built, counted from 0 after Federal Withholding and Social Security.
    ASSERT_EQ(ReadItemRecord(kItemDeduction, 2, rec), noErr);
    EXPECT_EQ(rec.title.utf8(), "Medicare");

    // Its employee opens too.
    FSSpec spec{};
    // Converts the typed order of names into the file's: "John Smith" is stored as "Smith, John".
    // Opening fills GLOBALVARIABLES_MAINBLOCK, which is checked for null before the record is
    // read, and the closing call at the end pairs with it.
    ASSERT_EQ(DISKUTILS_EMPLOYEEFILESPEC(Str255("Smith, John"), GLOBALVARIABLES_ALTVREFS[1], &spec), noErr);
    DISKUTILS_NEWOPENFILE(false, spec);
    ASSERT_NE(GLOBALVARIABLES_MAINBLOCK, nullptr);
    const NewRecord& master = **reinterpret_cast<NewRecord**>(GLOBALVARIABLES_MAINBLOCK);
    EXPECT_EQ(master.name.utf8(), "John Smith");
    EXPECT_EQ(Packed(master.payRate), 20.0);
    DISKUTILS_NEWCLOSEFILE();
}

// The chart of accounts chosen on the link pane becomes the new company's
// "Link Chart List"; the chart file itself is the user's and stays.
TEST_F(CompanyWizardBuild, TheLinkPanesChartBecomesTheCompanysChartList) {
    // Lines that start with "!" are headers and must not turn up as accounts. Of the two ACCNT
    // lines only the second tab-separated column, the name, is kept.
    writeFile("Chart of Accounts.iif", "!ACCNT\tNAME\r\n!CLASS\r\n!X\r\nACCNT\tChecking\tBANK\r\nACCNT\tPayroll\tEXP\r\n");
    ASSERT_EQ(FSMakeFSSpec(0, platform::DirIDOfPath(home()), Str255("Chart of Accounts.iif"), &COMPANYWIZARD_G_QBLINKSPEC),
              noErr);
    ASSERT_TRUE(COMPANYWIZARD_CWBUILDCOMPANY());
    EXPECT_TRUE(alerts().empty());
    std::vector<std::string> accounts;
    ASSERT_TRUE(links::ReadChartList(accounts));
    EXPECT_EQ(accounts, (std::vector<std::string>{"Checking", "Payroll"}));
    EXPECT_TRUE(exists("Chart of Accounts.iif"));
    // The spec is a global, so it is emptied for the tests that follow, which expect no chart to
    // be chosen.
    COMPANYWIZARD_G_QBLINKSPEC = FSSpec{};
}

// The company starts with a check form of its own folder, as the sample
// company does: the form named when the payroll folder's check forms hold it,
// else the sample company's "Voucher Check", else the first by name; the
// company's file table and the identity in its file name it. Without any
// check form the name stays as it was.
TEST_F(CompanyWizardBuild, TheCompanyKeepsACheckFormOfItsOwnFolder) {
    const struct {
        std::vector<const char*> forms;
        LongInt link;
        const char* kept;
    } cases[] = {
        {{"Three Checks per Page", "Voucher Check"}, 0, "Voucher Check"},
        {{"Three Checks per Page", "Voucher Check", "QuickBooks Laser"}, 3 /* QuickBooks */, "QuickBooks Laser"},
        {{"Three Checks per Page", "Payroll Stub"}, 0, "Payroll Stub"},
        {{}, 0, "QuickBooks Laser"},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        const LongInt forms = platform::DirIDOfPath(home() + "/" + kPayroll + "/CheckForms ƒ");
        // The forms are created with the layout type, unlike the plain "Standard Check" that SetUp
        // writes into the same folder. That file is there in all the cases but isn't picked, not
        // even in the last one, which adds no form.
        for (const char* form : c.forms)
            ASSERT_EQ(HCreate(0, forms, Str255(form), kLayoutCreator, kFormLayoutType), noErr);
        GLOBALVARIABLES_MENULINKTO = c.link;
        // Numbered names keep the cases apart, since a second build under the same name would be
        // refused.
        const std::string name = "Company " + std::to_string(++made);
        answers(name.c_str(), "84-1234567");
        ASSERT_TRUE(COMPANYWIZARD_CWBUILDCOMPANY());
        EXPECT_EQ(Str255(TheDefaults().fileNames[kFileCheckForm]).utf8(), c.kept);
        const std::string cmpi = resource(kDefaultsDir + "/" + name, kCompanyInfoType, 128);
        ASSERT_EQ(cmpi.size(), 536u);
        // Slot 5 of the name table, at 276 + 170 = 446, is the check form. The resource in the
        // file and the defaults in memory must agree on it.
        EXPECT_EQ(PString(cmpi, 276 + 34 * 5), c.kept);
        // Removed again so that the next case finds only its own forms; otherwise "Voucher Check"
        // from the first case would win in the third.
        for (const char* form : c.forms) HDelete(0, forms, Str255(form));
    }
    GLOBALVARIABLES_MENULINKTO = 0;
}

// The net pay is linked to the bank account the link pane chose; with none
// chosen the link file starts empty, so that the net pay can still be linked
// to an account later.
TEST_F(CompanyWizardBuild, NoLinkToNoAccountIsWritten) {
    for (const char* account : {"", "Checking"}) {
        SCOPED_TRACE(account);
        COMPANYWIZARD_G_QBCHECKINGACCOUNT = Str255(account);
        const std::string name = std::string("Links ") + (*account ? "Chosen" : "None");
        answers(name.c_str(), "84-1234567");
        ASSERT_TRUE(COMPANYWIZARD_CWBUILDCOMPANY());
        const std::string links = readFile(employees(name) + "/QBLinks");
        // The file must still be there, as the folder listing of the first test shows, but without
        // a link naming an empty account.
        if (!*account) {
            EXPECT_EQ(links, "");
            continue;
        }
        ASSERT_EQ(links.size(), 96u);
        EXPECT_EQ(BE16(links, 0), 1);
        EXPECT_EQ(PString(links, 4), "Checking");
    }
    // Another global that outlives the test; the other builds expect no account to be chosen.
    COMPANYWIZARD_G_QBCHECKINGACCOUNT = Str255();
}

}  // namespace

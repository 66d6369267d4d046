// Creating a company: its file, its folder set, the standard items in their
// display positions, the item-file versions, the stationery, the first check
// register and the check forms; names that are in use, too long or no file
// names are refused; the stored company records agree with the record store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/CompanyWizard.h"
#include "company/EditCompInfo.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/support/ScratchHome.h"
#include "tests/support/Packed.h"

namespace {

namespace fs = std::filesystem;
using namespace scriptedanswers;
using platform::ScriptedUser;

const std::string kPayroll = "Documents/Zeruvu Varezev";
const std::string kDefaultsDir = kPayroll + "/Defaults ƒ";

// The shift is done on an unsigned value so that bit 31 does not run into the sign of a signed
// one. Bit(11), for instance, is 0x800.
LongInt Bit(int b) { return LongInt(LongWord(1) << b); }

// Numbers in the company's files are stored high byte first, whatever the machine. Each char goes
// through uint8_t because a signed char of 0x80 or more would spread its sign over the higher
// bytes. The bytes 00 00 40 0A read as 0x400A. The caller must know that four bytes are there, so
// the tests assert the file's size first.
LongInt BE32(const std::string& bytes, std::size_t at) {
    return LongInt(LongWord(uint8_t(bytes[at])) << 24 | LongWord(uint8_t(bytes[at + 1])) << 16 |
                   LongWord(uint8_t(bytes[at + 2])) << 8 | LongWord(uint8_t(bytes[at + 3])));
}
// The result is turned into a signed number last, so FF FF reads as -1.
SmallInt BE16(const std::string& bytes, std::size_t at) {
    return SmallInt(uint16_t(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1])));
}
// A stored text is a length byte followed by that many Mac Roman characters. What follows them in
// the field is ignored, and the result is UTF-8 so that it can be compared with the literals of
// the tests.
std::string PString(const std::string& bytes, std::size_t at) {
    return MacRomanToUtf8(bytes.substr(at + 1, uint8_t(bytes[at])));
}

class CompanyCreation : public ScratchHome {
protected:
    // Answers are queued here before the code under test runs and are used up in the order given.
    // finished() then tells whether that queue was used up.
    ScriptedUser& user = ScriptedUser::Get();

    // The folders have to exist before LocatePayrollFolders looks for them, and the folders have
    // to be located before the defaults are loaded.
    void SetUp() override {
        ScratchHome::SetUp();
        // A value set in the environment of the test run must not influence the defaults.
        unsetenv(kDefaultWordVariable);
        fs::create_directories(home() + "/" + kDefaultsDir);
        fs::create_directories(home() + "/" + kPayroll + "/Tax Tables ƒ");
        // The content is a recognisable text, because creation is expected to copy this form into
        // the new company's own check-form folder.
        writeFile(kPayroll + "/CheckForms ƒ/Standard Check", "check form");
        // The forms program is installed (its folder is looked up at start-up).
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        // The clock stands still so that the times written into the stationery and the register
        // can be compared to the second.
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 14, 10, 30, 0));
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
    }
    // These handles are globals and would outlive the test, so they are released before the
    // scratch home goes. A test that failed early may have left some of them null.
    void TearDown() override {
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_THEACCDEFS, &GLOBALVARIABLES_CURRENTCOMPANY})
            if (*h) DisposeHandle(*h);
        ScratchHome::TearDown();
    }
    std::string company(const std::string& name) const { return kPayroll + "/" + name; }
    std::string employees(const std::string& name) const { return company(name) + "/Employee Files ƒ"; }
    // Creation with the name typed into the name prompt; the note that the
    // company was made is answered.
    bool createAsked(const std::string& name) {
        // The queue must match the order of events: the name prompt first, then the note shown
        // once the company exists.
        Answer(user.waitDialog(kTitleDialog), name).waitAlert().alertButton(1);
        // An empty name makes the creation ask for one. With a name given by the caller there is
        // no prompt.
        const bool created = v10CreateNewCompany(Str255(), true);
        EXPECT_TRUE(user.finished());
        return created;
    }
    std::vector<std::string> alertTexts() const { return AlertMessages(); }
    // The bytes of resource (type, id) of a file below home, in stored order; empty when missing.
    std::string resource(const std::string& relPath, ResType type, ResID id) {
        // The file calls take a directory ID and a bare file name, so the path is split into its
        // folder and its last part.
        const LongInt dir = platform::DirIDOfPath(fs::path(home() + "/" + relPath).parent_path().string());
        const Str255 name(fs::path(relPath).filename().string());
        const SmallInt ref = HOpenResFile(0, dir, name, fsRdPerm);
        if (ref == -1) return {};
        std::string bytes;
        // The bytes are copied out while the file is open, because closing a resource file also
        // releases the resources read from it.
        if (Handle h = Get1Resource(type, id)) bytes.assign(*h, std::size_t(GetHandleSize(h)));
        CloseResFile(ref);
        return bytes;
    }
    OSType fileType(const std::string& relPath) {
        const LongInt dir = platform::DirIDOfPath(fs::path(home() + "/" + relPath).parent_path().string());
        // The record starts zeroed, so a lookup that fills in nothing yields type 0, which equals
        // none of the types the tests expect.
        FInfo info{};
        CARBONSUPPORT_GETFINFO(Str255(fs::path(relPath).filename().string()), dir, &info);
        return info.fdType;
    }
};

TEST_F(CompanyCreation, MakesTheCompanyFileFolderSetItemsAndStationery) {
    GLOBALVARIABLES_MENULINKTO = 0;  // no accounting link
    ASSERT_TRUE(createAsked("Acme Tools"));

    // The company file: type 'PayC', marked with 'v10v' 128, its data fork
    // the company's record: its name and its files.
    const std::string file = kDefaultsDir + "/Acme Tools";
    ASSERT_TRUE(exists(file));
    EXPECT_EQ(fileType(file), kCompanyFileType);
    EXPECT_EQ(resource(file, kCompanyMarkerType, 128).size(), 2u);
    const std::string record = readFile(file);
    // The company's name and other texts take the first 240 bytes. Seven file entries of 38 bytes
    // follow, a 34-byte name and a 4-byte directory ID each: 240 + 7 * 38 = 506.
    ASSERT_EQ(record.size(), 506u);
    EXPECT_EQ(PString(record, 0), "Acme Tools");
    // Entry p begins at 240 + 38 * p, so the register (1) is at 278, the check form (5) at 430 and
    // the employee list (6) at 468.
    EXPECT_EQ(PString(record, 240 + 38), "Check Register");
    EXPECT_EQ(PString(record, 240 + 38 * 5), "Zeruvu Tesk");
    EXPECT_EQ(PString(record, 240 + 38 * 6), "Master List");

    // The folder set and the folder table.
    for (const char* sub : {"Employee Files ƒ", "Registers ƒ", "Reports ƒ", "CheckForms ƒ"})
        EXPECT_TRUE(fs::is_directory(home() + "/" + company("Acme Tools") + "/" + sub)) << sub;
    // The directory ID is looked up from the path, independently of the creation. Slots 1 and 18
    // of the folder table both have to lead to the employee folder.
    const LongInt employeeFolder = platform::DirIDOfPath(home() + "/" + employees("Acme Tools"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[1], employeeFolder);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[18], employeeFolder);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[2], platform::DirIDOfPath(home() + "/" + company("Acme Tools") + "/Registers ƒ"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[4], platform::DirIDOfPath(home() + "/" + company("Acme Tools") + "/CheckForms ƒ"));
    EXPECT_EQ(INITUTILS_COMPANYFOLDER.utf8(), "Acme Tools:");

    // The standard items in their files, in alphabetical display positions.
    struct Expected {
        const char* title;
        double rate, limit;
        LongInt method, type;
    };
    // The method word shared by the items that have a wage limit. The four bits add up to
    // 0x40060800. The two Medicare items have no limit and carry bit 11 alone.
    const LongInt wageBase = Bit(11) | Bit(17) | Bit(18) | Bit(30);
    const std::vector<std::pair<std::string, std::vector<Expected>>> files = {
        {"Deduction Types",
         {{"Federal Income Tax", 0, 0, Bit(15), Bit(dtFederal)},
          {"Medicare", 1.45, 0, Bit(11), Bit(dtMedicare)},
          {"Social Security", 6.2, 90000.0, wageBase, Bit(dtSocialSecurity)}}},
        {"Employer Contributions",
         {{"FUTA", 0.8, 7000.0, wageBase, Bit(ctFUTA)},
          {"Medicare Match", 1.45, 0, Bit(11), Bit(ctMedicare)},
          {"Social Security Match", 6.2, 90000.0, wageBase, Bit(ctSocialSecurity)}}},
    };
    for (SmallInt kind : {kItemDeduction, kItemEmployer}) {
        // The deduction and employer kinds follow each other, so subtracting the first gives index
        // 0 or 1 into the table above.
        const auto& [fileName, items] = files[std::size_t(kind - kItemDeduction)];
        // An item file has no header: three records of 382 bytes make the whole 1146 bytes.
        EXPECT_EQ(readFile(employees("Acme Tools") + "/" + fileName).size(), 3u * 382u);
        for (SmallInt i = 0; i < 3; ++i) {
            SCOPED_TRACE(items[std::size_t(i)].title);
            IncWithRec rec;
            ASSERT_EQ(ReadItemRecord(kind, i, rec), noErr);
            EXPECT_EQ(rec.title.utf8(), items[std::size_t(i)].title);
            // The standard items are written in alphabetical order, so here the record number and
            // the display position agree. They part as soon as an item is inserted later.
            EXPECT_EQ(rec.position, i);
            EXPECT_EQ(Packed(rec.amount), items[std::size_t(i)].rate);
            EXPECT_EQ(Packed(rec.limit), items[std::size_t(i)].limit);
            EXPECT_EQ(Packed(rec.methodWord), items[std::size_t(i)].method);
            EXPECT_EQ(Packed(rec.typeWord), items[std::size_t(i)].type);
            EXPECT_EQ(Packed(rec.taxTableID), -1);
            EXPECT_TRUE(rec.description.empty());
        }
    }
    // No standard incomes exist, yet the file must be there with its type and, as checked below,
    // its version.
    EXPECT_EQ(readFile(employees("Acme Tools") + "/Income Sources"), "");
    EXPECT_EQ(fileType(employees("Acme Tools") + "/Income Sources"), kIncomeItemsFileType);
    EXPECT_EQ(fileType(employees("Acme Tools") + "/Deduction Types"), kDeductionItemsFileType);
    EXPECT_EQ(fileType(employees("Acme Tools") + "/Employer Contributions"), kEmployerItemsFileType);
    // The length is given because the literal begins with a zero byte. Without it the string would
    // end there and the comparison would be with an empty text.
    for (const char* f : {"Income Sources", "Deduction Types", "Employer Contributions", "Default Stationery"})
        EXPECT_EQ(resource(employees("Acme Tools") + "/" + f, kItemVersionType, 128), std::string("\x00\x02", 2)) << f;

    // The stationery: the master record, then one setting per standard item.
    const std::string stationery = readFile(employees("Acme Tools") + "/Default Stationery");
    // An 806-byte master record and six settings of 104 bytes: 806 + 624 = 1430.
    ASSERT_EQ(stationery.size(), 806u + 6u * 104u);
    EXPECT_EQ(fileType(employees("Acme Tools") + "/Default Stationery"), FourCC("PrSA"));
    EXPECT_EQ(BE16(stationery, 238), 255);
    EXPECT_EQ(BE16(stationery, 240), 255);
    EXPECT_EQ(BE16(stationery, 276), 1);
    EXPECT_EQ(BE16(stationery, 278), 4);
    EXPECT_EQ(BE32(stationery, 280), 0x201);
    // Compared as unsigned numbers, since the seconds of this clock lie above 2147483647 and would
    // be negative as a LongInt.
    EXPECT_EQ(LongWord(BE32(stationery, 284)), LongWord(platform::MacSeconds(2026, 5, 14, 10, 30, 0)));
    // The three deductions (kind 2) come first, then the three employer contributions (kind 3).
    const SmallInt kinds[6] = {2, 2, 2, 3, 3, 3};
    for (int k = 0; k < 6; ++k) {
        // Setting k starts at 806 + 104 * k: the first at 806, the second at 910 and the last at
        // 1326, which ends exactly at the file's 1430 bytes.
        const std::size_t at = 806 + 104 * std::size_t(k);
        EXPECT_EQ(BE16(stationery, at), kinds[k]) << k;
        // The numbering starts again at 0 for the employer items because they live in a file of
        // their own. The setting finds its item by this record number, so records must keep their
        // places in the item files.
        EXPECT_EQ(BE16(stationery, at + 6), k % 3) << k;  // the record number in its item file
        EXPECT_EQ(BE32(stationery, at + 84), -1) << k;
    }
    // The text at offset 34 of a setting is "0" for the federal tax, while the Medicare setting
    // that follows has it empty.
    EXPECT_EQ(PString(stationery, 806 + 34), "0");  // Federal Income Tax
    EXPECT_EQ(PString(stationery, 910 + 34), "");

    // The check register with its opening entry.
    const std::string reg = readFile(company("Acme Tools") + "/Registers ƒ/Check Register");
    // The register holds a single entry of 284 bytes and no header.
    ASSERT_EQ(reg.size(), 284u);
    EXPECT_EQ(BE32(reg, 0), -111);
    // The opening entry is dated the first day of the clock's year, with the time of day kept,
    // rather than the moment of creation.
    EXPECT_EQ(LongWord(BE32(reg, 4)), LongWord(platform::MacSeconds(2026, 1, 1, 10, 30, 0)));
    EXPECT_EQ(BE32(reg, 8), 0x400A);
    EXPECT_EQ(BE32(reg, 12), 0);
    EXPECT_EQ(PString(reg, 20), "Opening Balance");
    EXPECT_EQ(PString(reg, 62), "Added during register create");
    // A register without checks starts at number 100.
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 100);

    // "Master List", the check forms and "Payroll Lists".
    EXPECT_EQ(readFile(employees("Acme Tools") + "/Master List"), "");
    EXPECT_EQ(fileType(employees("Acme Tools") + "/Master List"), FourCC("PrEz"));
    EXPECT_EQ(readFile(company("Acme Tools") + "/CheckForms ƒ/Standard Check"), "check form");
    const std::string lists = readFile(kDefaultsDir + "/Payroll Lists");
    std::vector<std::pair<std::string, SmallInt>> listed;
    // Each list entry takes 42 bytes: the name from offset 0 and its kind as a 16-bit number at
    // offset 40. The condition admits whole entries alone, so reading stays inside the file even
    // if its length is no multiple of 42.
    for (std::size_t at = 0; at + 42 <= lists.size(); at += 42) listed.emplace_back(PString(lists, at), BE16(lists, at + 40));
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, SmallInt>>{
                          {"Acme Tools", 1}, {"Check Register", 2}, {"Master List", 3}}));

    // The file table and the identity in memory.
    const DefaultBlock& d = TheDefaults();
    EXPECT_EQ(d.fileNames[kFileRegister].utf8(), "Check Register");
    EXPECT_EQ(d.fileNames[kFileCheckForm].utf8(), "Zeruvu Tesk");
    EXPECT_EQ(d.fileNames[kFileEmployeeList].utf8(), "Master List");
    EXPECT_EQ(d.fileNames[kFileIncomeItems].utf8(), "Income Sources");
    EXPECT_EQ(d.fileNames[kFileCompany].utf8(), "Acme Tools");
    // The company file lies in the defaults folder, which is slot 0 of the folder table, and not
    // in the company's own folder.
    EXPECT_EQ(d.fileDirIDs[kFileCompany], GLOBALVARIABLES_ALTVREFS[0]);
    ASSERT_NE(GLOBALVARIABLES_CURRENTCOMPANY, nullptr);
    const NewCompRec& identity = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    // The identity's name is what the user fills in on the Company tab. It stays empty after
    // creation, although the company file's record already bears the name. The file names use the
    // same indexes as the entries of that record: 1, 5 and 6.
    EXPECT_TRUE(identity.name.empty());
    EXPECT_EQ(identity.fileNames[1].name.utf8(), "Check Register");
    EXPECT_EQ(identity.fileNames[5].name.utf8(), "Zeruvu Tesk");
    EXPECT_EQ(identity.fileNames[6].name.utf8(), "Master List");

    // Asserted before the alert is read, so that a missing alert ends the test here.
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(LastAlert().alertID, kCompanyCreatedAlert);
    EXPECT_EQ(LastAlert().kind, kAlertNoteAlert);
    EXPECT_EQ(LastAlert().texts,
              std::vector<std::string>{"The company \"Acme Tools\" has been created and is now the open company."});
}

TEST_F(CompanyCreation, ASecondCompanyOfTheSameNameIsRefused) {
    ASSERT_TRUE(v10CreateNewCompany("Acme", true));
    // The bytes are kept to show later that a refused creation has not rewritten the item file of
    // the existing company.
    const std::string before = readFile(employees("Acme") + "/Deduction Types");

    // Asked: the name is refused (compared as the file system compares names)
    // and asked again; cancelling then creates nothing.
    user.waitDialog(kTitleDialog).expectItemText(3, "Save company as:");
    // "ACME" differs from "Acme" in case alone and still counts as taken.
    Answer(user, "ACME").waitAlert().alertButton(1);
    // After the refusal the prompt comes back with an empty name, and escape leaves it.
    user.waitDialog(kTitleDialog).expectItemText(4, "").key("escape");
    EXPECT_FALSE(v10CreateNewCompany(Str255(), true));
    EXPECT_TRUE(user.finished());
    // The single message also shows that "Acme", created with a name given by the caller, put up
    // no note of its creation.
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{
                                "A file with the name \"ACME\" already exists.  Please provide another name."}));

    // Given by the caller: refused at once, the existing company untouched.
    user.waitAlert().alertButton(1);
    EXPECT_FALSE(v10CreateNewCompany("acme", true));
    EXPECT_EQ(readFile(employees("Acme") + "/Deduction Types"), before);
    EXPECT_EQ(TheDefaults().fileNames[kFileCompany].utf8(), "Acme");

    // A company folder left without its file also keeps its name taken.
    fs::create_directories(home() + "/" + company("Orphan"));
    user.waitAlert().alertButton(1);
    EXPECT_FALSE(v10CreateNewCompany("Orphan", true));
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(exists(kDefaultsDir + "/Orphan"));
}

TEST_F(CompanyCreation, NamePromptChecksLengthAndFileNames) {
    // The longest name allowed has 28 characters. The 29 characters tried first are refused as 1
    // too many.
    const std::string name28(28, 'c');
    // The refused names cover the length, the empty name and two names that lead out of a folder:
    // "::" goes up one level in a Mac path and ".." does so in a Unix path. Each refusal brings
    // the prompt back, so the one call below works through all of them before it takes the valid
    // name.
    for (const std::string& refused : {std::string(29, 'c'), std::string(), std::string("::Escape"), std::string("..")})
        Answer(user.waitDialog(kTitleDialog), refused).waitAlert().alertButton(1);
    Answer(user.waitDialog(kTitleDialog), name28).waitAlert().alertButton(1);
    ASSERT_TRUE(v10CreateNewCompany(Str255(), true));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{
                                "Your title is 1 characters too long.  Please shorten it.",
                                "You must provide a company name!",
                                "The name \"::Escape\" can't be used as a file name.  Please provide another name.",
                                "The name \"..\" can't be used as a file name.  Please provide another name.",
                                "The company \"" + name28 + "\" has been created and is now the open company."}));
    EXPECT_TRUE(exists(kDefaultsDir + "/" + name28));
    EXPECT_TRUE(fs::is_directory(home() + "/" + employees(name28)));
    // Nothing was made outside the payroll folder by the refused names.
    EXPECT_FALSE(exists("Documents/Escape"));
    EXPECT_FALSE(exists("Escape"));
}

TEST_F(CompanyCreation, CancellingTheNamePromptChangesNothing) {
    // Collects every path below the payroll folder. They are sorted because the order of a
    // directory walk is not defined, and two equal trees could otherwise compare as different.
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(home() + "/" + kPayroll)) names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();
    const std::string companyBefore = TheDefaults().fileNames[kFileCompany].utf8();
    // Closing the prompt with cmd-w counts as cancelling, even with a usable name already typed.
    user.waitDialog(kTitleDialog).type("Never Made").key("cmd-w");
    EXPECT_FALSE(v10CreateNewCompany(Str255(), true));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(TheDefaults().fileNames[kFileCompany].utf8(), companyBefore);
}

TEST_F(CompanyCreation, TheQuickBooksLinkGivesItsCheckForm) {
    // With link 0 a new company gets "Zeruvu Tesk" as its check form. Link 3 selects another one,
    // which has to arrive both in the file table and in the identity.
    GLOBALVARIABLES_MENULINKTO = 3;
    ASSERT_TRUE(v10CreateNewCompany("Books Co", true));
    EXPECT_EQ(TheDefaults().fileNames[kFileCheckForm].utf8(), "QuickBooks Laser");
    const NewCompRec& identity = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    EXPECT_EQ(identity.fileNames[5].name.utf8(), "QuickBooks Laser");
}

TEST_F(CompanyCreation, CompaniesMenuListsTheCompaniesWithTheOpenOneChecked) {
    MenuRef menu = NewMenu(68, "Companies");
    // These four entries stand for the fixed part of the menu, which the rebuilding of the company
    // list has to leave in place.
    for (const char* fixed : {"New", "Open", "Backup", "-"}) AppendMenuItemText(menu, fixed);
    GLOBALVARIABLES_NEWP7MENUS[7] = menu;
    // Created in the order Beta, Acme, so that the alphabetical listing cannot come from the order
    // of creation. Acme is made last and is therefore the open, checked company.
    ASSERT_TRUE(v10CreateNewCompany("Beta", true));
    ASSERT_TRUE(v10CreateNewCompany("Acme", true));
    std::vector<std::pair<std::string, bool>> items;
    for (SmallInt i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        SmallInt mark = 0;
        GetItemMark(menu, i, &mark);
        items.emplace_back(text.utf8(), mark != noMark);
    }
    EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{
                         {"New", false}, {"Open", false}, {"Backup", false}, {"-", false}, {"Acme", true}, {"Beta", false}}));
    // The global is cleared before the menu is disposed of, so that it does not point to a
    // released menu.
    GLOBALVARIABLES_NEWP7MENUS[7] = nullptr;
    DisposeMenu(menu);
}

TEST_F(CompanyCreation, TheOutgoingCompanysIdentityIsWrittenToItsFile) {
    ASSERT_TRUE(v10CreateNewCompany("First Co", true));
    NewCompRec& identity = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    // The change is made in memory alone. That it turns up in the file of "First Co" shows that
    // creating the next company saves the identity before replacing it.
    identity.name = PStr<50>("First Company, Inc.");
    ASSERT_TRUE(createAsked("Second Co"));
    const std::string cmpi = resource(kDefaultsDir + "/First Co", kCompanyInfoType, 128);
    // The resource has the size of NewCompRec, which the layout test below fixes at 536 bytes.
    ASSERT_EQ(cmpi.size(), 536u);
    EXPECT_EQ(PString(cmpi, 0), "First Company, Inc.");
    EXPECT_EQ(TheDefaults().fileNames[kFileCompany].utf8(), "Second Co");
}

TEST_F(CompanyCreation, RestorePathMakesOnlyTheFolders) {
    // With false as the second argument the folders are made and the files are left out, since a
    // restore brings its own.
    ASSERT_TRUE(v10CreateNewCompany("Restored", false));
    EXPECT_TRUE(fs::is_directory(home() + "/" + employees("Restored")));
    EXPECT_FALSE(exists(kDefaultsDir + "/Restored"));
    EXPECT_FALSE(exists(employees("Restored") + "/Deduction Types"));
    EXPECT_FALSE(exists(employees("Restored") + "/Default Stationery"));
    EXPECT_FALSE(exists(company("Restored") + "/Registers ƒ/Check Register"));
}

TEST_F(CompanyCreation, InsertingAnItemShiftsTheDisplayPositions) {
    ASSERT_TRUE(v10CreateNewCompany("Positions", true));
    // "Employer Contributions" holds FUTA (0), Medicare Match (1), Social Security Match (2).
    IncWithRec bonus{};
    bonus.title = PStr<32>("Bonus Tax");
    SmallInt index = -1;
    // The new record is appended, so its index is the old number of records, 3. Its place in the
    // display is kept in the position field instead.
    ASSERT_EQ(InsertItemIntoItemFile(kItemEmployer, bonus, index), noErr);
    EXPECT_EQ(index, 3);
    // "Bonus Tax" sorts before "FUTA" and takes position 0, which moves the other three up by one:
    // 0, 1, 2 become 1, 2, 3. The records themselves stay where they were.
    const std::vector<std::pair<const char*, SmallInt>> expected = {
        {"FUTA", 1}, {"Medicare Match", 2}, {"Social Security Match", 3}, {"Bonus Tax", 0}};
    for (SmallInt i = 0; i < 4; ++i) {
        IncWithRec rec;
        ASSERT_EQ(ReadItemRecord(kItemEmployer, i, rec), noErr);
        EXPECT_EQ(rec.title.utf8(), expected[std::size_t(i)].first);
        EXPECT_EQ(rec.position, expected[std::size_t(i)].second);
    }
    // A title after all others takes the number of records as its position.
    IncWithRec last{};
    last.title = PStr<32>("Zone Tax");
    ASSERT_EQ(InsertItemIntoItemFile(kItemEmployer, last, index), noErr);
    EXPECT_EQ(index, 4);
    // Five records now exist, and "Zone Tax" comes last with position 4. The position is written
    // back into the caller's record as well.
    EXPECT_EQ(last.position, 4);
}

TEST_F(CompanyCreation, TitleDialogTakesAValidTitleOrCancels) {
    Str255 title("Old");
    // The prompt and the title are shown, the title selected; Cancel keeps it.
    user.waitDialog(kTitleDialog).expectItemText(3, "Department:").type("Yard").clickItem(2);
    EXPECT_FALSE(COMPANYWIZARD_EDITCIGROUP(title, "Department:", "You must give a title!", 10));
    EXPECT_EQ(title.utf8(), "Old");
    EXPECT_FALSE(GLOBALVARIABLES_G_CHANGEDDEPTGROUP);
    // The title allows 10 characters. "Warehouse East" has 14 and is refused as 4 too long, while
    // "Warehouse" with 9 is taken.
    user.waitDialog(kTitleDialog).expectItemText(4, "Old").type("Warehouse East").key("return");
    user.waitAlert().alertButton(1);
    Answer(user.waitDialog(kTitleDialog), "Warehouse");
    EXPECT_TRUE(COMPANYWIZARD_EDITCIGROUP(title, "Department:", "You must give a title!", 10));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(title.utf8(), "Warehouse");
    EXPECT_TRUE(GLOBALVARIABLES_G_CHANGEDDEPTGROUP);
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Your title is 4 characters too long.  Please shorten it."}));
}

// ---- Stored layouts -------------------------------------------------------------------

const recordstore::Layout* RecordLayout(std::string_view name, LongInt& size) {
    for (const auto& t : recordstore::RecordTypes())
        if (t.name == name) {
            size = t.size;
            return &t.layout;
        }
    return nullptr;
}

// The store's field list of a record type, as (offset, width) pairs.
std::vector<std::pair<unsigned, unsigned>> Fields(const recordstore::Layout& layout) {
    // The store describes neighbouring fields of equal width as one run. A run of nine 4-byte
    // fields at 346 becomes the pairs 346, 350 and so on up to 378, which allows a comparison
    // field by field however the runs are cut.
    std::vector<std::pair<unsigned, unsigned>> out;
    for (const auto& run : layout.fields())
        for (unsigned k = 0; k < run.count; ++k) out.emplace_back(run.offset + k * run.width, run.width);
    return out;
}

// The store keeps a list of the number fields of each record apart from the struct itself. If a
// field is moved, added or widened in one place and not in the other, numbers are read from the
// wrong bytes, so a change to a struct has to be made in both.
TEST(CompanyLayouts, RecordsAgreeWithTheStore) {
    LongInt size = 0;
    const recordstore::Layout* company = RecordLayout("CompanyRec", size);
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(size, LongInt(sizeof(CompanyRec)));
    std::vector<std::pair<unsigned, unsigned>> pairs;
    // The directory ID of entry p lies at 274 + 38 * p, which gives 274 for the first and 502 for
    // the last. The names in between are texts and are not listed.
    for (int p = 0; p < 7; ++p)
        pairs.emplace_back(unsigned(offsetof(CompanyRec, pairs) + sizeof(CompanyFilePair) * std::size_t(p) +
                                    offsetof(CompanyFilePair, dirID)),
                           4u);
    EXPECT_EQ(Fields(*company), pairs);
    EXPECT_EQ(pairs.front().first, 274u);
    EXPECT_EQ(pairs.back().first, 502u);

    const recordstore::Layout* division = RecordLayout("DivisionRecord", size);
    ASSERT_NE(division, nullptr);
    EXPECT_EQ(size, LongInt(sizeof(DivisionRecord)));
    // The title of a department is a text, so its two 16-bit numbers are the whole list.
    EXPECT_EQ(Fields(*division), (std::vector<std::pair<unsigned, unsigned>>{
                                     {unsigned(offsetof(DivisionRecord, kind)), 2u},
                                     {unsigned(offsetof(DivisionRecord, number)), 2u}}));

    const recordstore::Layout* item = RecordLayout("IncWithRec", size);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(size, LongInt(sizeof(IncWithRec)));
    // After the title come two 8-byte numbers, one of 4 bytes and one of 2. Nine 4-byte numbers
    // from 346 to 378 close the record at 382. The gap between 56 and 346 has no numbers.
    std::vector<std::pair<unsigned, unsigned>> itemFields = {{34, 8}, {42, 8}, {50, 4}, {54, 2}};
    for (unsigned at = 346; at < 382; at += 4) itemFields.emplace_back(at, 4u);
    EXPECT_EQ(Fields(*item), itemFields);

    // The identity resource holds texts only: it is stored as it stands.
    EXPECT_EQ(PAYROLLVARIABLES_STOREDSIZE("NewCompHndl"), -1);
    EXPECT_EQ(sizeof(NewCompRec), 536u);
}

}  // namespace

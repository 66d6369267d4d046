// Switching the open company: the outgoing company's register, check form and
// identity are saved into its file; the incoming company's records fill the
// shared state, and the folder table points at its folders (an older company
// keeps its employees in "Employee Records ƒ"). A company without a folder is
// refused and nothing changes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;

// Relative to the scratch home, so home() has to be put in front wherever the file system is used
// directly, while writeFile takes it as it stands.
const std::string kPayroll = "Documents/Zeruvu Varezev";

// Each test starts with two companies on disk, Acme and Beta, and with Beta open. Their records
// differ in name, street and EIN, so a value that lands in the wrong company shows up in the
// comparisons.
class CompanySwitch : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        // A value left in the environment of whoever runs the tests must not influence the
        // defaults loaded below.
        unsetenv(kDefaultWordVariable);
        // The folders and the standard check form have to be in place before LocatePayrollFolders
        // and LoadProgramDefaults run further down.
        fs::create_directories(home() + "/" + kPayroll + "/Defaults ƒ");
        fs::create_directories(home() + "/" + kPayroll + "/Tax Tables ƒ");
        writeFile(kPayroll + "/CheckForms ƒ/Standard Check", "check form");
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        // Pins the clock to 14 May 2026, 10:30, so that nothing depending on the date varies from
        // run to run.
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 14, 10, 30, 0));
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        // The order matters: the company created last is the one left open, so Beta must come
        // second.
        for (const char* name : {"Acme", "Beta"}) {
            ASSERT_TRUE(v10CreateNewCompany(name, true));
            CompanyRec rec{};
            rec.name = PStr<50>(name);
            rec.address1 = PStr<50>(std::string(name) + " Street");
            rec.address2 = PStr<50>("Floor 2");
            rec.address3 = PStr<50>("Townsville");
            rec.ein = PStr<15>(std::string(name) == "Acme" ? "11-1111111" : "22-2222222");
            // Pair 1 holds the register name and pair 5 the check form name. The first test reads
            // the same two indexes back from both the record and the identity.
            rec.pairs[1].name = PStr<32>("Check Register");
            rec.pairs[5].name = PStr<32>("Zeruvu Tesk");
            SmallInt ref = 0;
            ASSERT_EQ(CARBONSUPPORT_FSOPEN(Str255(name), GLOBALVARIABLES_ALTVREFS[0], &ref), noErr);
            LongInt count = sizeof rec;
            PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, Str255("CompanyRec"));
            FSClose(ref);
        }
        // Beta is open; its identity is the one in memory.
        (**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).name = PStr<50>("Beta Ltd");
    }
    void TearDown() override {
        // These handles are globals and outlive the fixture object, so they are released here; one
        // that was never allocated is null and is skipped.
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_THEACCDEFS, &GLOBALVARIABLES_CURRENTCOMPANY,
                          &GLOBALVARIABLES_EFIELDSETUP, &GLOBALVARIABLES_G_VERSION10COMPINFO})
            if (*h) DisposeHandle(*h);
        ScratchHome::TearDown();
    }
    // Returns a copy of one resource from a company's file, or an empty string if the file can't
    // be opened or the resource is absent. Opening a resource file makes it the current one, so
    // the previous one is put back afterwards.
    std::string resource(const std::string& company, ResType type, ResID id) {
        std::string bytes;
        const SmallInt previous = CurResFile();
        const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255(company), fsRdPerm);
        if (ref <= 0) return bytes;
        // The bytes must be copied before CloseResFile, which frees the handles belonging to that
        // file. Get1Resource searches just the current file, so a resource of the same type and id
        // in another open file can't be picked up.
        if (Handle h = Get1Resource(type, id)) bytes.assign(*h, std::size_t(GetHandleSize(h)));
        CloseResFile(ref);
        UseResFile(previous);
        return bytes;
    }
    // The record starts zeroed, so if nothing is read the fields stay blank and the comparisons
    // fail.
    CompanyRec companyRec(const std::string& company) {
        CompanyRec rec{};
        editcompinfo::ReadCompanyRec(Str255(company), rec);
        return rec;
    }
    LongInt dirOf(const std::string& rel) { return platform::DirIDOfPath(home() + "/" + rel); }
    // Fills in the name alone; volume and parent directory stay zero.
    static FSSpec Spec(const std::string& name) {
        FSSpec spec{};
        spec.name = Str63(name);
        return spec;
    }
};

TEST_F(CompanySwitch, SavesTheOutgoingAndOpensTheIncomingCompany) {
    // Acme is an older company: its employees live in "Employee Records ƒ".
    fs::rename(home() + "/" + kPayroll + "/Acme/Employee Files ƒ", home() + "/" + kPayroll + "/Acme/Employee Records ƒ");
    // A queue with its resource map (a data fork alone is a queue file half
    // made, which the opening of the company removes).
    writeFile(kPayroll + "/Acme/Employee Records ƒ/Payroll Queue", "");
    HCreateResFile(0, dirOf(kPayroll + "/Acme/Employee Records ƒ"), Str255("Payroll Queue"));
    ASSERT_EQ(ResError(), noErr);
    {  // Beta's file holds an older, 500-byte identity.
        const SmallInt previous = CurResFile();
        const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255("Beta"), fsRdWrPerm);
        ASSERT_GT(ref, 0);
        UseResFile(ref);
        // The 500 zeroed bytes are told apart from a fresh save by size, since the test later
        // expects 536. After AddResource the handle belongs to the resource file, and CloseResFile
        // disposes of it, so there is no DisposeHandle here.
        Handle h = NewHandleClear(500);
        AddResource(h, kCompanyInfoType, 128, Str255());
        WriteResource(h);
        CloseResFile(ref);
        UseResFile(previous);
    }
    // A reference to the shared defaults, so the checks at the end see what the switch wrote. The
    // two names set here differ from those in Beta's record on disk, which proves the outgoing
    // save took place.
    DefaultBlock& d = TheDefaults();
    d.fileNames[kFileRegister] = PStr<33>("Register 2026");
    d.fileNames[kFileCheckForm] = PStr<33>("Laser Form");

    // Answers are queued before the call because the alerts come up inside it, and they are used
    // in this order.
    user.waitAlert().alertButton(1);  // the note that Acme's identity was built
    user.waitAlert().alertButton(1);  // the yearly rate question: later
    EDITCOMPINFO_NEWSWITCHCOMPANY(Spec("Acme"));
    EXPECT_TRUE(user.finished());

    // The outgoing company's record and identity carry its register and check form.
    const CompanyRec beta = companyRec("Beta");
    EXPECT_EQ(beta.pairs[1].name.utf8(), "Register 2026");
    EXPECT_EQ(beta.pairs[5].name.utf8(), "Laser Form");
    EXPECT_EQ(beta.address1.utf8(), "Beta Street");
    const std::string cmpi = resource("Beta", kCompanyInfoType, 128);
    // Has to stop the test on a wrong size, because the memcpy below reads a whole NewCompRec from
    // the string.
    ASSERT_EQ(cmpi.size(), 536u);
    NewCompRec saved{};
    std::memcpy(&saved, cmpi.data(), sizeof saved);
    // Beta's record says "Beta" while the identity in memory says "Beta Ltd", so this shows that
    // the one in memory was saved.
    EXPECT_EQ(saved.name.utf8(), "Beta Ltd");
    EXPECT_EQ(saved.fileNames[1].name.utf8(), "Register 2026");
    EXPECT_EQ(saved.fileNames[5].name.utf8(), "Laser Form");

    // The incoming company's globals: Acme has no identity yet, so one is built.
    ASSERT_NE(GLOBALVARIABLES_CURRENTCOMPANY, nullptr);
    const NewCompRec& acme = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    EXPECT_EQ(acme.name.utf8(), "Acme");
    // The three address lines of the record are joined with carriage returns into one field.
    EXPECT_EQ(acme.address.utf8(), "Acme Street\rFloor 2\rTownsville");
    EXPECT_EQ(acme.ein.utf8(), "11-1111111");
    bool noted = false;
    for (const auto& a : platform::ShownAlerts()) noted = noted || a.alertID == kNoCompanyIdentityAlert;
    EXPECT_TRUE(noted);
    ASSERT_NE(GLOBALVARIABLES_EFIELDSETUP, nullptr);
    ASSERT_NE(GLOBALVARIABLES_G_VERSION10COMPINFO, nullptr);
    EXPECT_EQ(resource("Acme", kCompanyInfo10Type, 128).size(), 244u);
    EXPECT_EQ(GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE, 1);
    EXPECT_EQ(EDITCOMPINFO_G_PPWIZARD_LASTROWSELECTED, -1);
    EXPECT_TRUE(GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES);

    // Its folder slots and defaults.
    const LongInt employees = dirOf(kPayroll + "/Acme/Employee Records ƒ");
    // Without this check, a missing folder with id 0 could match empty slots and the next two
    // comparisons would pass for nothing.
    ASSERT_NE(employees, 0);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[1], employees);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[18], employees);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[2], dirOf(kPayroll + "/Acme/Registers ƒ"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[3], dirOf(kPayroll + "/Acme/Reports ƒ"));
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[4], dirOf(kPayroll + "/Acme/CheckForms ƒ"));
    EXPECT_EQ(d.fileNames[kFileCompany].utf8(), "Acme");
    EXPECT_EQ(d.fileDirIDs[kFileCompany], GLOBALVARIABLES_ALTVREFS[0]);
    EXPECT_EQ(d.companyName.utf8(), "Acme");
    EXPECT_EQ(d.companyLine2.utf8(), "Acme Street");
    // Comes from pair 1 of Acme's record and replaces the "Register 2026" set for Beta above.
    EXPECT_EQ(d.fileNames[kFileRegister].utf8(), "Check Register");
    EXPECT_EQ(d.fileNames[kFileEmployeeList].utf8(), "Master List");
    EXPECT_EQ(d.fileNames[kFileIncomeItems].utf8(), "Income Sources");
    EXPECT_TRUE(fs::exists(home() + "/" + kPayroll + "/Acme/Employee Records ƒ/Master List"));
}

TEST_F(CompanySwitch, ACompanyWithoutAFolderIsRefusedAndNothingChanges) {
    // The handle itself is kept, not its contents, so the later comparison also catches an
    // identity that was disposed of and rebuilt with equal values.
    const Handle before = GLOBALVARIABLES_CURRENTCOMPANY;
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    fs::remove_all(home() + "/" + kPayroll + "/Acme");
    user.waitAlert().alertButton(1);
    EDITCOMPINFO_NEWSWITCHCOMPANY(Spec("Acme"));
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(scriptedanswers::AlertMessages().back(), "Sorry, but the company folder for that company cannot be found.");
    EXPECT_EQ(GLOBALVARIABLES_CURRENTCOMPANY, before);
    EXPECT_EQ(GLOBALVARIABLES_ALTVREFS[1], employees);
    // Beta was opened by SetUp, so its name must still be in the company slot after the refusal.
    EXPECT_EQ(TheDefaults().fileNames[kFileCompany].utf8(), "Beta");
}

}  // namespace

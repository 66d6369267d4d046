// Loading the company chosen at start-up: the shared company state, the folder
// table and the defaults describe it; an older company file is completed
// without losing what it holds; a company file that cannot be opened changes
// no other file.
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

const std::string kPayroll = "Documents/Zeruvu Varezev";
const std::string kDefaultsDir = kPayroll + "/Defaults ƒ";

class CompanyLoad : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        unsetenv(kDefaultWordVariable);
        fs::create_directories(home() + "/" + kDefaultsDir);
        fs::create_directories(home() + "/" + kPayroll + "/Tax Tables ƒ");
        writeFile(kPayroll + "/CheckForms ƒ/Standard Check", "check form");
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 14, 10, 30, 0));
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
        ASSERT_TRUE(v10CreateNewCompany("Acme", true));
        // The company's record and identity as a saved company holds them.
        company.name = PStr<50>("Acme");
        company.address1 = PStr<50>("1 Main St");
        company.address2 = PStr<50>("Suite 2");
        company.address3 = PStr<50>("Springfield");
        company.ein = PStr<15>("12-3456789");
        company.secondID = PStr<15>("X-1");
        company.pairs[1].name = PStr<32>("Check Register");
        company.pairs[5].name = PStr<32>("Zeruvu Tesk");
        company.pairs[6].name = PStr<32>("Master List");
        SmallInt ref = 0;
        ASSERT_EQ(CARBONSUPPORT_FSOPEN(Str255("Acme"), GLOBALVARIABLES_ALTVREFS[0], &ref), noErr);
        LongInt count = sizeof company;
        PAYROLLVARIABLES_ADJWRITE(ref, &count, &company, Str255("CompanyRec"));
        FSClose(ref);
        NewCompRec id{};
        editcompinfo::IdentityFromCompanyRec(company, id);
        id.name = PStr<50>("Acme Inc");
        putResource("Acme", kCompanyInfoType, 128, std::string(reinterpret_cast<const char*>(&id), sizeof id));
    }
    CompanyRec company{};
    void TearDown() override {
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_THEACCDEFS, &GLOBALVARIABLES_CURRENTCOMPANY,
                          &GLOBALVARIABLES_EFIELDSETUP, &GLOBALVARIABLES_G_VERSION10COMPINFO})
            if (*h) DisposeHandle(*h);
        ScratchHome::TearDown();
    }
    // Opens the company file's resource fork, runs fn, closes it.
    template <typename Fn>
    void withFork(const std::string& company, Fn fn) {
        const SmallInt previous = CurResFile();
        const SmallInt ref = HOpenResFile(0, GLOBALVARIABLES_ALTVREFS[0], Str255(company), fsRdWrPerm);
        ASSERT_GT(ref, 0);
        UseResFile(ref);
        fn();
        CloseResFile(ref);
        UseResFile(previous);
    }
    // The stored bytes of a resource of the company file; empty when missing.
    std::string resource(const std::string& company, ResType type, ResID id) {
        std::string bytes;
        withFork(company, [&] {
            if (Handle h = Get1Resource(type, id)) bytes.assign(*h, std::size_t(GetHandleSize(h)));
        });
        return bytes;
    }
    void removeResource(const std::string& company, ResType type, ResID id) {
        withFork(company, [&] {
            if (Handle h = Get1Resource(type, id)) {
                RemoveResource(h);
                DisposeHandle(h);
            }
        });
    }
    // Replaces (or adds) a resource with the given stored bytes.
    void putResource(const std::string& company, ResType type, ResID id, const std::string& bytes) {
        withFork(company, [&] {
            if (Handle old = Get1Resource(type, id)) {
                RemoveResource(old);
                DisposeHandle(old);
            }
            Handle h = NewHandle(Size(bytes.size()));
            std::memcpy(*h, bytes.data(), bytes.size());
            AddResource(h, type, id, Str255());
            WriteResource(h);
        });
    }
    NewCompRec& identity() { return **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY); }
};

TEST_F(CompanyLoad, OlderFileIsCompletedAndKeepsWhatItHolds) {
    // An older file: no custom fields, a short identity, a short contact record.
    removeResource("Acme", kCompanyFieldsType, 128);
    std::string cmpi = resource("Acme", kCompanyInfoType, 128);
    ASSERT_EQ(cmpi.size(), 536u);
    cmpi.resize(535);
    putResource("Acme", kCompanyInfoType, 128, cmpi);
    std::string contact(200, '\0');
    contact[0] = 5;
    std::memcpy(&contact[1], "Alice", 5);
    putResource("Acme", kCompanyInfo10Type, 128, contact);
    removeResource("Acme", kDDFormType, 128);

    INITUTILS_LOADSTARTUPCOMPANY("Acme", false);  // no alert is scripted: none may appear
    EXPECT_TRUE(scriptedanswers::AlertMessages().empty());

    const std::string fields = resource("Acme", kCompanyFieldsType, 128);
    ASSERT_EQ(fields.size(), 220u);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(fields.substr(22 * k, 14), std::string("\x0d< undefined >")) << k;
    // The short identity is completed with zeros and stays in the file.
    const std::string cmpiAfter = resource("Acme", kCompanyInfoType, 128);
    ASSERT_EQ(cmpiAfter.size(), 536u);
    EXPECT_EQ(cmpiAfter.substr(0, 535), cmpi);
    EXPECT_EQ(identity().name.utf8(), "Acme Inc");
    // So is the short contact record, with its contact kept.
    const std::string contactAfter = resource("Acme", kCompanyInfo10Type, 128);
    ASSERT_EQ(contactAfter.size(), 244u);
    EXPECT_EQ(contactAfter.substr(0, 200), contact);
    ASSERT_NE(GLOBALVARIABLES_G_VERSION10COMPINFO, nullptr);
    EXPECT_EQ((**TypedHandle<version10CompInfoRec>(GLOBALVARIABLES_G_VERSION10COMPINFO)).contact.utf8(), "Alice");
    EXPECT_EQ(GLOBALVARIABLES_G_DDCHECKFORM.utf8(), "None");

    // The folder table and the defaults describe the company.
    const DefaultBlock& d = TheDefaults();
    EXPECT_EQ(INITUTILS_COMPANYFOLDER.utf8(), "Acme:");
    EXPECT_EQ(d.fileNames[kFileCompany].utf8(), "Acme");
    EXPECT_EQ(d.companyName.utf8(), "Acme");
    EXPECT_EQ(d.companyLine4.utf8(), "Springfield");
    EXPECT_EQ(d.companyEIN.utf8(), "12-3456789");
    EXPECT_EQ(d.fileNames[kFileRegister].utf8(), "Check Register");
    EXPECT_EQ(d.fileDirIDs[kFileRegister], GLOBALVARIABLES_ALTVREFS[2]);
    for (int k : {kFileIncomeItems, kFileDeductionItems, kFileEmployerItems})
        EXPECT_EQ(d.fileDirIDs[k], GLOBALVARIABLES_ALTVREFS[18]) << k;
    EXPECT_NE(GLOBALVARIABLES_ALTVREFS[18], 0);

    // Loading again leaves the repaired resources as they are.
    const std::string fieldsBefore = resource("Acme", kCompanyFieldsType, 128);
    INITUTILS_LOADSTARTUPCOMPANY("Acme", false);
    EXPECT_EQ(resource("Acme", kCompanyFieldsType, 128), fieldsBefore);
    EXPECT_EQ(resource("Acme", kCompanyInfoType, 128), cmpiAfter);
}

TEST_F(CompanyLoad, MissingIdentityIsBuiltFromTheCompanyRecordWithANote) {
    removeResource("Acme", kCompanyInfoType, 128);
    user.waitAlert().alertButton(1);
    INITUTILS_LOADSTARTUPCOMPANY("Acme", false);
    EXPECT_TRUE(user.finished());
    ASSERT_FALSE(platform::ShownAlerts().empty());
    EXPECT_EQ(platform::ShownAlerts().back().alertID, kNoCompanyIdentityAlert);
    EXPECT_EQ(identity().name.utf8(), "Acme");
    EXPECT_EQ(identity().address.utf8(), "1 Main St\rSuite 2\rSpringfield");
    EXPECT_EQ(identity().ein.utf8(), "12-3456789");
    EXPECT_EQ(identity().fileNames[1].name.utf8(), "Check Register");
    // Built in memory only.
    EXPECT_TRUE(resource("Acme", kCompanyInfoType, 128).empty());
}

TEST_F(CompanyLoad, ACompanyFileThatCannotBeOpenedChangesNoOtherFile) {
    const SmallInt current = CurResFile();
    const bool hadFields = Get1Resource(kCompanyFieldsType, 128) != nullptr;
    const bool hadContact = Get1Resource(kCompanyInfo10Type, 128) != nullptr;
    fs::create_directories(home() + "/" + kPayroll + "/Ghost");
    user.waitAlert().alertButton(1);  // the identity is missing
    INITUTILS_LOADSTARTUPCOMPANY("Ghost", false);
    EXPECT_TRUE(user.finished());
    UseResFile(current);
    EXPECT_EQ(Get1Resource(kCompanyFieldsType, 128) != nullptr, hadFields);
    EXPECT_EQ(Get1Resource(kCompanyInfo10Type, 128) != nullptr, hadContact);
    // The company state is still complete, in memory.
    ASSERT_NE(GLOBALVARIABLES_EFIELDSETUP, nullptr);
    ASSERT_NE(GLOBALVARIABLES_G_VERSION10COMPINFO, nullptr);
    EXPECT_EQ(GetHandleSize(GLOBALVARIABLES_G_VERSION10COMPINFO), 244);
}

TEST_F(CompanyLoad, ChecksAskTheRateQuestionOnlyWhenOn) {
    // Checks on: the yearly question comes; accepting it is held until the
    // login (nothing is written before it), then remembered for the year.
    user.waitAlert().alertButton(kRateChangeAccept);
    INITUTILS_LOADSTARTUPCOMPANY("Acme", true);
    EXPECT_TRUE(user.finished());
    ASSERT_FALSE(platform::ShownAlerts().empty());
    EXPECT_EQ(platform::ShownAlerts().back().alertID, kRateChangeAlert);
    EXPECT_EQ(GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE, 1);
    EXPECT_TRUE(resource("Acme", kRateUpdateType, 2026).empty());
    const std::size_t shown = platform::ShownAlerts().size();
    INITUTILS_LOADSTARTUPCOMPANY("Acme", true);  // same year, held: nothing asked
    EXPECT_EQ(platform::ShownAlerts().size(), shown);
    editcompinfo::AfterStartUpLogin();  // passwords off: full access
    EXPECT_FALSE(resource("Acme", kRateUpdateType, 2026).empty());
    INITUTILS_LOADSTARTUPCOMPANY("Acme", true);  // same year, recorded: nothing asked
    EXPECT_EQ(platform::ShownAlerts().size(), shown);
    // The next year it is asked again; with checks off never.
    platform::SetClockForTesting(platform::MacSeconds(2027, 1, 4, 9, 0, 0));
    INITUTILS_LOADSTARTUPCOMPANY("Acme", false);
    EXPECT_EQ(platform::ShownAlerts().size(), shown);
    user.waitAlert().alertButton(1);
    INITUTILS_LOADSTARTUPCOMPANY("Acme", true);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(platform::ShownAlerts().size(), shown + 1);
}

}  // namespace

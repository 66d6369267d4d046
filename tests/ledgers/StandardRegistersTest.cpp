// A new company gets one liability register per standard item, each
// following the item's number in its item file, and lists them at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/CompanyWizard.h"
#include "company/EditCompInfo.h"
#include "items/V11VEAssistant.h"
#include "ledgers/LiabilityRegs.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "storage/PayrollVariables.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/support/Packed.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptedUser;

const std::string kPayroll = "Documents/Zeruvu Varezev";

class StandardRegisters : public ScratchHome {
protected:
    ScriptedUser& user = ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        unsetenv(kDefaultWordVariable);
        fs::create_directories(home() + "/" + kPayroll + "/Defaults ƒ");
        fs::create_directories(home() + "/" + kPayroll + "/Tax Tables ƒ");
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 14, 10, 30, 0));
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
    }
    void TearDown() override {
        DisposeLiabilityRegisterList();
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_THEACCDEFS, &GLOBALVARIABLES_CURRENTCOMPANY})
            if (*h) DisposeHandle(*h);
        ScratchHome::TearDown();
    }
    // The titles of an item file, by item number.
    std::vector<std::string> titles(const char* file) {
        std::vector<std::string> out;
        SmallInt ref = 0;
        if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], Str255(file), fsRdPerm, &ref) != noErr) return out;
        for (;;) {
            IncWithRec item{};
            LongInt count = sizeof item;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &item, Str255("IncWithRec")) != noErr) break;
            out.push_back(item.title.utf8());
        }
        FSClose(ref);
        return out;
    }
};

TEST_F(StandardRegisters, EachFollowsItsItemsNumberInTheItemFile) {
    scriptedanswers::Answer(user.waitDialog(kTitleDialog), "Acme Tools").waitAlert().alertButton(1);
    ASSERT_TRUE(v10CreateNewCompany(Str255(), true));
    EXPECT_TRUE(user.finished());

    const std::vector<std::string> deductions = titles(kDeductionTypesName);
    const std::vector<std::string> employer = titles(kEmployerContributionsName);
    ASSERT_EQ(deductions.size(), 3u);
    ASSERT_EQ(employer.size(), 3u);
    // Listed at once, in the folder's order; each names the item of its number.
    std::vector<std::string> names;
    for (RegisterConfigHndl n = GLOBALVARIABLES_FIRSTLIABREGISTER; n; n = (**n).next) {
        const RegisterConfig c = (**n).rec;
        names.push_back(c.name.utf8());
        SCOPED_TRACE(names.back());
        const std::vector<std::string>& file = c.kind == 2 ? deductions : employer;
        ASSERT_TRUE(c.kind == 2 || c.kind == 3);
        ASSERT_GE(c.item, 0);
        ASSERT_LT(std::size_t(c.item), file.size());
        EXPECT_EQ(file[std::size_t(c.item)], names.back());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Federal Income Tax", "FUTA", "Medicare", "Medicare Match",
                                               "Social Security", "Social Security Match"}));
    FInfo info{};
    ASSERT_EQ(HGetFInfo(0, GLOBALVARIABLES_ALTVREFS[2], Str255("Medicare Match"), &info), noErr);
    EXPECT_EQ(info.fdType, kLiabilityRegisterFileType);
}

}  // namespace

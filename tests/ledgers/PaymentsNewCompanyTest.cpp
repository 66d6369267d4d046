// A new company starts with the default stored payments, whose 941 payment
// settles the federal withholding and both shares of Social Security and
// Medicare of the company's own item files.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "ledgers/Payments.h"
#include "platform/Dates.h"
#include "platform/Memory.h"
#include "platform/ScriptedUser.h"
#include "tests/company/ScriptedAnswers.h"
#include "tests/support/ScratchHome.h"

namespace {

namespace fs = std::filesystem;

// Runs the new-company wizard in a scratch home folder with scripted dialog answers, then reads
// the stored payments back from disk. The item codes in those payments are looked up in the
// company's item files and compared by title, so a payment that points at the wrong item fails
// even when its numbers look plausible.
const std::string kPayroll = "Documents/Zeruvu Varezev";

class NewCompanyPayments : public ScratchHome {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        ScratchHome::SetUp();
        // A value inherited from the shell would otherwise carry over into the test.
        unsetenv(kDefaultWordVariable);
        fs::create_directories(home() + "/" + kPayroll + "/Defaults ƒ");
        fs::create_directories(home() + "/" + kPayroll + "/Tax Tables ƒ");
        fs::create_directories(home() + "/Library/Application Support/Zavurozar/Forms");
        platform::SetClockForTesting(platform::MacSeconds(2026, 5, 14, 10, 30, 0));
        ASSERT_TRUE(LocatePayrollFolders());
        ASSERT_TRUE(LoadProgramDefaults());
    }
    void TearDown() override {
        user.clear();
        DisposeLiabilityRegisterList();
        // These globals outlive the test, and a failed assertion in SetUp can leave some of them
        // null.
        for (Handle* h : {&GLOBALVARIABLES_THEDEFAULTS, &GLOBALVARIABLES_THEACCDEFS, &GLOBALVARIABLES_CURRENTCOMPANY})
            if (*h) DisposeHandle(*h);
        ScratchHome::TearDown();
    }
    // The title of the item an item code names.
    static std::string TitleOf(SmallInt code) {
        IncWithRec item{};
        const SmallInt kind = code < 0 ? kItemEmployer : kItemDeduction;
        // The sign picks the file and the magnitude is one-based: -2 reads employer record 1, 4
        // reads deduction record 3. A failed read gives "?", which matches no expected title.
        if (ReadItemRecord(kind, SmallInt((code < 0 ? -code : code) - 1), item) != noErr) return "?";
        return item.title.utf8();
    }
};

TEST_F(NewCompanyPayments, TheNewCompanyHasTheDefaultPaymentsAndThe941CoversTheFederalItems) {
    // The answers are queued first because the wizard runs its dialogs inside the call below.
    scriptedanswers::Answer(user.waitDialog(kTitleDialog), "Acme Tools").waitAlert().alertButton(1);
    ASSERT_TRUE(v10CreateNewCompany(Str255(), true));
    EXPECT_TRUE(user.finished());

    std::vector<PaymentRec> rows;
    ASSERT_EQ(payments::ReadPayments(rows), noErr);
    ASSERT_EQ(rows.size(), 4u);
    std::vector<std::string> covered;
    // Zero marks an unused slot; TitleOf would turn it into record -1.
    for (SmallInt code : rows[0].items)
        if (code != 0) covered.push_back(TitleOf(code));
    // Sorting makes slot order irrelevant, while a duplicate or extra item still fails.
    std::sort(covered.begin(), covered.end());
    EXPECT_EQ(covered, (std::vector<std::string>{"Federal Income Tax", "Medicare", "Medicare Match", "Social Security",
                                                 "Social Security Match"}));
    EXPECT_EQ(TitleOf(rows[1].items[0]), "FUTA");
}

}  // namespace

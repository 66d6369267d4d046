// The e-file settings: 'w2pf' 129 of "Pay Defaults" (round trip, records of
// the old size, the company's data when there is none) and the confirmations
// before the file: the company dialog, the tax year of the queued W-2s and
// the box-11 question, driven by the scripted user.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "tests/support/Screens.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "yearend/EFileW2s.h"
#include "yearend/FormData.h"

namespace {

class EFileSettings : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
    }
    static void queue(SmallInt year, const char* box11 = "") {
        yearend::FormTexts form;
        form.year = year;
        form.text[yearend::kW2SSN] = "123456789";
        form.text[yearend::kW2Nonqualified] = box11;
        ASSERT_TRUE(yearend::WriteW2QueueRecord(yearend::W2QDataFromForm(form), -1));
    }
    // Puts raw bytes as 'w2pf' 129 of "Pay Defaults" (stored order).
    static void putRaw(const std::vector<char>& bytes) {
        const SmallInt ref = initutils::OpenPayDefaultsResourceFork();
        ASSERT_GT(ref, 0);
        Handle h = nullptr;
        ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
        AddResource(h, kW2EFResType, kW2EFResID, Str255());
        WriteResource(h);
        ReleaseResource(h);
        UpdateResFile(ref);
    }
    // Types over the selected text of the front dialog's field (an empty
    // text deletes it).
    platform::ScriptedUser& replaceSelection(const char* typed) {
        return *typed ? user.type(typed) : user.key("delete");
    }
};

TEST_F(EFileSettings, TheRecordRoundTripsAndAnOldShortRecordLoads) {
    EFILEW2S_LOADDEFAULTS();  // none stored: the company's data
    const NewCompRec& company = *reinterpret_cast<const NewCompRec*>(*GLOBALVARIABLES_CURRENTCOMPANY);
    EXPECT_EQ(EFILEW2S_W2COMPANYINFO.name, company.name);
    EXPECT_EQ(EFILEW2S_W2COMPANYINFO.employmentCode, kDefaultEmploymentCode);
    EXPECT_EQ(EFILEW2S_W2COMPANYINFO.notificationCode, 1);

    EFILEW2S_W2COMPANYINFO.userID = PStr<50>("QWER5678");
    EFILEW2S_W2COMPANYINFO.employmentCode = 3;
    EFILEW2S_W2COMPANYTAIL.vendorCode = PStr<4>("4321");
    EFILEW2S_W2COMPANYTAIL.kindOfEmployer = 'S';
    const W2EFCompanyInfo saved = EFILEW2S_W2COMPANYINFO;
    EFILEW2S_SAVEDEFAULTS();
    EFILEW2S_RESETGLOBALS();
    EFILEW2S_LOADDEFAULTS();
    EXPECT_EQ(std::memcmp(&saved, &EFILEW2S_W2COMPANYINFO, sizeof saved), 0);
    EXPECT_EQ(EFILEW2S_W2COMPANYTAIL.vendorCode, PStr<4>("4321"));
    EXPECT_EQ(EFILEW2S_W2COMPANYTAIL.kindOfEmployer, 'S');

    // A record of the old size: its SmallInts big-endian, its user
    // identification holding the vendor code after eight characters.
    const SmallInt ref = initutils::OpenPayDefaultsResourceFork();
    if (Handle h = Get1Resource(kW2EFResType, kW2EFResID)) {
        RemoveResource(h);
        DisposeHandle(h);
    }
    UpdateResFile(ref);
    W2EFCompanyInfo old{};
    old.name = PStr<50>("Old Name");
    old.userID = PStr<50>("PIN12345" "9876" "     ");
    old.employmentCode = 2;
    std::vector<char> bytes(sizeof old);
    std::memcpy(bytes.data(), &old, sizeof old);
    std::swap(bytes[474], bytes[475]);
    putRaw(bytes);
    EFILEW2S_RESETGLOBALS();
    EFILEW2S_LOADDEFAULTS();
    EXPECT_EQ(EFILEW2S_W2COMPANYINFO.name, PStr<50>("Old Name"));
    EXPECT_EQ(EFILEW2S_W2COMPANYINFO.employmentCode, 2);
    EXPECT_EQ(EFILEW2S_W2COMPANYINFO.userID, PStr<50>("PIN12345"));
    EXPECT_EQ(EFILEW2S_W2COMPANYTAIL.vendorCode, PStr<4>("9876"));
    EXPECT_EQ(EFILEW2S_W2COMPANYTAIL.kindOfEmployer, 0);
}

// Tab goes through the fields in their order on the screen: the vendor code
// comes right after the user ID beside it.
TEST_F(EFileSettings, TheCompanyDialogStoresWhatWasTyped) {
    EFILEW2S_LOADDEFAULTS();
    user.waitDialog(kCompanyInfoDialog)
        .key("tab").key("tab").key("tab").key("tab").key("tab").key("tab")  // to the user ID
        .type("BSO12345")
        .key("tab")  // the software vendor code, beside the user ID
        .type("7777")
        .key("tab")  // the other EIN, on the row above, then the contact below
        .type("98-7654321")
        .key("shift-tab").key("shift-tab")  // back to the user ID
        .type("BSO12346")
        .popup(52, 4)   // tax exempt employer
        .clickItem(20)  // problems by mail
        .clickItem(48)  // third party sick pay
        .screenshot(testsupport::ScreensFolder("yearend") + "/efile-company.png")
        .clickItem(1);
    EXPECT_TRUE(EFILEW2S_CONFIRMCOMPANYINFO());
    EFILEW2S_RESETGLOBALS();
    EFILEW2S_LOADDEFAULTS();
    EXPECT_EQ(EFILEW2S_W2COMPANYINFO.userID, PStr<50>("BSO12346"));
    EXPECT_EQ(EFILEW2S_W2COMPANYTAIL.vendorCode, PStr<4>("7777"));
    EXPECT_EQ(EFILEW2S_W2COMPANYINFO.otherEIN, PStr<15>("98-7654321"));
    EXPECT_EQ(EFILEW2S_W2COMPANYTAIL.kindOfEmployer, 'T');
    EXPECT_EQ(EFILEW2S_W2COMPANYINFO.notificationCode, 2);
    EXPECT_TRUE(EFILEW2S_W2COMPANYINFO.thirdPartySickPay);

    user.waitDialog(kCompanyInfoDialog).clickItem(2);
    EXPECT_FALSE(EFILEW2S_CONFIRMCOMPANYINFO());
}

TEST_F(EFileSettings, TheTaxYearIsTheQueuesYear) {
    queue(2026);
    struct Case {
        const char* typed;
        const char* message;  // in the alert; nullptr: accepted
    } cases[] = {
        {"2025", "The W-2s in the queue are for 2026, not 2025."},
        {"13", "The W-2s in the queue are for 2026, not 2013."},
        {"2084", "must be in the range 1984-2083"},
        {"26", nullptr},
    };
    for (const Case& c : cases) {
        user.clear();
        user.waitDialog(kFileInfoDialog).expectItemText(5, "2026");
        if (std::string(c.typed) == "2025") user.screenshot(testsupport::ScreensFolder("yearend") + "/efile-file.png");
        user.type(c.typed).clickItem(1);  // the year's text is selected
        if (c.message)
            user.alertButton(1).clickItem(2);
        const bool ok = EFILEW2S_CONFIRMFILEINFO();
        EXPECT_EQ(ok, c.message == nullptr) << c.typed;
        if (c.message) {
            ASSERT_NE(user.lastAlert(), nullptr);
            EXPECT_NE(user.lastAlert()->texts.front().find(c.message), std::string::npos)
                << user.lastAlert()->texts.front();
        } else {
            EXPECT_EQ(EFILEW2S_G_CURRENTW2YEAR, 2026);
        }
    }
}

TEST_F(EFileSettings, ANegativeSickPayTaxIsRefused) {
    queue(2026);
    user.waitDialog(kFileInfoDialog).key("tab").type("-0.01").clickItem(1).alertButton(1);
    user.type("12.50").clickItem(1);  // the refused tax is selected
    EXPECT_TRUE(EFILEW2S_CONFIRMFILEINFO());
    EXPECT_NE(user.lastAlert()->texts.front().find("must not be less than zero"), std::string::npos);
    EXPECT_EQ(EFILEW2S_G_THIRDPARTYSICKPAYTAX, 1250);
}

// The year and the sick pay tax as typed: anything but a whole year or an
// amount is refused with its field's message, the field is selected again,
// and nothing is taken until both are right.
TEST_F(EFileSettings, TheYearAndTheSickPayTaxAreReadStrictly) {
    queue(2026);
    const char* const kYearMessage = "Your \"tax year\" value must be in the range 1984-2083.";
    const char* const kTaxMessage = "Your \"Third party sick pay tax\" value must be an amount, such as 12.50.";
    const char* const kNegativeMessage = "must not be less than zero";
    struct Case {
        const char* typed;
        const char* yearMessage;  // nullptr: the year is accepted
        const char* taxMessage;   // nullptr: the tax is accepted
        int64_t cents;
    } cases[] = {
        {"", kYearMessage, nullptr, 0},
        {" ", kYearMessage, nullptr, 0},
        {"1,2,3", kYearMessage, kTaxMessage, 0},
        {"12.345", kYearMessage, kTaxMessage, 0},
        {"-5", kYearMessage, kNegativeMessage, 0},
        {"--1", kYearMessage, kTaxMessage, 0},
        {"1e5", kYearMessage, kTaxMessage, 0},
        {"99999999999", kYearMessage, kTaxMessage, 0},
        {"0x10", kYearMessage, kTaxMessage, 0},
        {"12abc", kYearMessage, kTaxMessage, 0},
        {"2026", nullptr, nullptr, 202600},
        {" 1,234.5 ", kYearMessage, nullptr, 123450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EFILEW2S_G_CURRENTW2YEAR = 7;
        EFILEW2S_G_THIRDPARTYSICKPAYTAX = 7;
        // The year typed, with the tax at its 0.00.
        user.clear();
        user.waitDialog(kFileInfoDialog);
        replaceSelection(c.typed).clickItem(1);
        if (c.yearMessage) user.alertButton(1).expectItemText(5, c.typed).clickItem(2);
        EXPECT_EQ(EFILEW2S_CONFIRMFILEINFO(), c.yearMessage == nullptr);
        EXPECT_TRUE(user.finished());
        if (c.yearMessage) {
            ASSERT_NE(user.lastAlert(), nullptr);
            EXPECT_NE(user.lastAlert()->texts.front().find(c.yearMessage), std::string::npos);
            EXPECT_EQ(EFILEW2S_G_CURRENTW2YEAR, 7);
        } else {
            EXPECT_EQ(EFILEW2S_G_CURRENTW2YEAR, 2026);
        }
        // The tax typed, with the year right.
        EFILEW2S_G_THIRDPARTYSICKPAYTAX = 7;
        user.clear();
        user.waitDialog(kFileInfoDialog).key("tab");
        replaceSelection(c.typed).clickItem(1);
        if (c.taxMessage) user.alertButton(1).type("1.25").clickItem(1);  // the tax field is selected again
        EXPECT_TRUE(EFILEW2S_CONFIRMFILEINFO());
        EXPECT_TRUE(user.finished());
        if (c.taxMessage) {
            ASSERT_NE(user.lastAlert(), nullptr);
            EXPECT_NE(user.lastAlert()->texts.front().find(c.taxMessage), std::string::npos);
            EXPECT_EQ(EFILEW2S_G_THIRDPARTYSICKPAYTAX, 125);
        } else {
            EXPECT_EQ(EFILEW2S_G_THIRDPARTYSICKPAYTAX, c.cents);
        }
    }
}

TEST_F(EFileSettings, TheBox11QuestionComesOnlyWithBox11Amounts) {
    queue(2026, "0.00");
    EFILEW2S_CHECKBOX11();  // nothing asked: the script is empty
    EXPECT_EQ(EFILEW2S_G_BOX11CONTAINS, 1);
    queue(2026, "1500.00");
    user.waitDialog(kBox11Dialog).clickItem(5).screenshot(testsupport::ScreensFolder("yearend") + "/efile-box11.png").clickItem(1);
    EFILEW2S_CHECKBOX11();
    EXPECT_EQ(EFILEW2S_G_BOX11CONTAINS, 2);
}

}  // namespace

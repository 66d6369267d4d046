// The payment coupon of a state's tax payment: remembered for the liability
// item, or found among the payment coupons of the forms program's index.
#include <gtest/gtest.h>

#include <string>

#include "platform/Dialogs.h"
#include "platform/ScriptedUser.h"
#include "reports/framework/RListCustom.h"
#include "tests/company/EmployeeFixture.h"

namespace {

using employeetest::EmployeeFixture;

// Tests one look-up, RLISTCUSTOM_GETSTATEPAYMENTCOUPON, against an index that each test writes for
// itself. SetUp names a company and creates its file, with a resource fork, before a look-up runs.
// Alerts and dialogs come up inside the look-up, so the user's answers are queued before the call,
// and TearDown fails a test whose queue was not used up.
class PaymentCoupon : public EmployeeFixture {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();

    void SetUp() override {
        EmployeeFixture::SetUp();
        user.clear();
        TheDefaults().fileNames[kFileCompany] = PStr<33>("Test Co");
        ASSERT_EQ(HCreate(0, defaults_, Str255("Test Co"), FourCC("DivA"), FourCC("PayC")), noErr);
        HCreateResFile(0, defaults_, Str255("Test Co"));
    }
    void TearDown() override {
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        user.clear();
        EmployeeFixture::TearDown();
    }
    // "Forms.txt": one line per (short name, sixth field).
    void writeIndex(const std::vector<std::pair<std::string, std::string>>& lines) {
        std::string text;
        // The pair {"CA 2", "1"} becomes seven tab-separated fields with the kind sixth, and a
        // carriage return ends the line.
        for (const auto& [name, kind] : lines) text += name + "\tForm\t-\tState\t-\t" + kind + "\t0\r";
        writeFile("Library/Application Support/Zavurozar/Forms.txt", text);
    }
};

TEST_F(PaymentCoupon, OneMatchingCouponIsTakenAndOthersNeverCount) {
    // Only the last line counts for "ca": the others have another kind, no kind, another state or
    // a colon in the name. With one match left, no dialog is scripted.
    writeIndex({{"CA DE 88", "2"}, {"CA DE 9", ""}, {"NY IT 2", "1"}, {"CA:..:x", "1"}, {"CA DE 88 ALL", "1"}});
    EXPECT_EQ(RLISTCUSTOM_GETSTATEPAYMENTCOUPON(Str255("ca"), 7).utf8(), "CA DE 88 ALL");
}

TEST_F(PaymentCoupon, NoCouponIsToldAndGivesNothing) {
    writeIndex({{"NY IT 2", "1"}});
    user.alertButton(1);
    EXPECT_EQ(RLISTCUSTOM_GETSTATEPAYMENTCOUPON(Str255("CA"), 7).utf8(), "");
}

TEST_F(PaymentCoupon, TheChoiceAmongTheFirstTenIsRememberedForTheItem) {
    std::vector<std::pair<std::string, std::string>> lines;
    for (int i = 1; i <= 12; ++i) lines.push_back({"CA " + std::to_string(i), "1"});
    writeIndex(lines);
    SmallInt offered = 0;
    user.waitDialog(7650)
        .then([&] {
            ControlHandle popup = nullptr;
            GetDialogItemAsControl(GetDialogFromWindow(FrontWindow()), 4, &popup);
            // Twelve coupons match, but the pop-up's maximum must be 10.
            offered = popup ? GetControlMaximum(popup) : SmallInt(0);
        })
        .popup(4, 2)
        .clickItem(5)
        .clickItem(1);
    EXPECT_EQ(RLISTCUSTOM_GETSTATEPAYMENTCOUPON(Str255("CA"), 7).utf8(), "CA 2");
    EXPECT_EQ(offered, 10);
    // Later look-ups for the item take the remembered coupon, without the index.
    writeIndex({});
    EXPECT_EQ(RLISTCUSTOM_GETSTATEPAYMENTCOUPON(Str255("CA"), 7).utf8(), "CA 2");
    // Cancel gives nothing, without a word.
    writeIndex(lines);
    // Item 8 has no remembered coupon, so the dialog opens again; item 7 would be answered without
    // it.
    user.waitDialog(7650).clickItem(2);
    EXPECT_EQ(RLISTCUSTOM_GETSTATEPAYMENTCOUPON(Str255("CA"), 8).utf8(), "");
}

}  // namespace

// Paper time cards for the sample company: the dialog's first state (the
// first preset, the hourly employees chosen), a card per chosen employee in
// one print job with the period and the name, a blank card, the refusal
// without a chosen employee, and the preset kept for the next time.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/Lists.h"
#include "platform/Printing.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"
#include "timecards/V8MiscUtilsCards.h"

namespace {

class TimeCardForms : public payruntest::SampleCompanyFolders {
protected:
    void SetUp() override {
        SampleCompanyFolders::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::create_directories(home() + "/Printed");
        platform::SetPrintFolder(home() + "/Printed");
        const char* rows[] = {"New Employee Settings", "Carter, James", "Lopez, Maria", "Shah, Priya"};
        GLOBALVARIABLES_EZEMPLIST = LNewSimple(4, 1);
        for (SmallInt r = 0; r < 4; ++r)
            LSetCell(rows[r], SmallInt(std::strlen(rows[r])), Cell{r, 0}, GLOBALVARIABLES_EZEMPLIST);
    }
    void TearDown() override {
        LDispose(GLOBALVARIABLES_EZEMPLIST);
        GLOBALVARIABLES_EZEMPLIST = nullptr;
        SampleCompanyFolders::TearDown();
    }
    static int Pages(const std::string& pdf) {
        const auto info = pdfprobe::Probe(pdf);
        return info ? info->pages : -1;
    }
};

TEST_F(TimeCardForms, ACardPerChosenEmployeeAndAPresetKept) {
    // The first state: the first preset, card 1, the number; James Carter
    // and Priya Shah (paid by the hour) chosen.
    user.waitDialog(9570).expectItemValue(6, 3).expectItemValue(8, 1).expectItemValue(12, 1);
    user.screenshot(testsupport::ScreensFolder("timecards") + "/cards.png");
    user.type("Week of 12/7/26").popup(6, 4).clickItem(1);
    user.waitDialog(9570).clickItem(22).waitDialog(9570).clickItem(2);
    V8MISCUTILS_PRINTTIMECARDS();
    const auto& printed = platform::PrintedPDFs();
    ASSERT_GE(printed.size(), 2u);
    const std::string cards = printed[printed.size() - 2];
    EXPECT_EQ(Pages(cards), 2);
    std::filesystem::copy_file(cards, testsupport::ScreensFolder("timecards") + "/cards.pdf",
                               std::filesystem::copy_options::overwrite_existing);
    const auto text = pdfprobe::Text(cards);
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("Week of 12/7/26"), std::string::npos) << *text;
    EXPECT_NE(text->find("James Carter"), std::string::npos) << *text;
    EXPECT_NE(text->find("Priya Shah"), std::string::npos) << *text;
    EXPECT_EQ(text->find("Maria Lopez"), std::string::npos);
    EXPECT_EQ(Pages(printed.back()), 1);  // the blank card
    const TCPrintSetupRec kept = v8miscutils::ReadTimeCardOptions();
    EXPECT_EQ(kept.entry, 4);
    EXPECT_EQ(kept.vOffset, 20);  // the second preset
}

TEST_F(TimeCardForms, NoChosenEmployeeIsRefused) {
    // A list of no employee: nothing can be chosen.
    LDelRow(3, 1, GLOBALVARIABLES_EZEMPLIST);
    const std::size_t before = platform::PrintedPDFs().size();
    user.waitDialog(9570).clickItem(1).waitAlert().alertButton(1).waitDialog(9570).clickItem(2);
    V8MISCUTILS_PRINTTIMECARDS();
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts[0], "Please select at least one employee to print a time card for before going on!");
    EXPECT_EQ(platform::PrintedPDFs().size(), before);
}

}  // namespace

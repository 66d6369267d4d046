// Paper time cards for the sample company: the dialog's first state (the
// first preset, the hourly employees chosen), a card per chosen employee in
// one print job with the period and the name, a blank card, the refusal
// without a chosen employee, and the preset kept for the next time.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/Windows.h"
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

namespace {

// The custom set-up's numbers as typed: whole numbers from -9999 to 9999.
// Anything else is named, the dialog stays with the text selected, and
// Cancel then keeps the options as they were.
TEST_F(TimeCardForms, TheCustomSetUpReadsItsNumbersStrictly) {
    struct Case {
        DialogItemIndex item;
        const char* typed;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {8, "", "The vertical offset must be a whole number from -9999 to 9999."},
        {8, " ", "The vertical offset must be a whole number from -9999 to 9999."},
        {8, "1,2,3", "The vertical offset must be a whole number from -9999 to 9999."},
        {8, "12.345", "The vertical offset must be a whole number from -9999 to 9999."},
        {8, "--1", "The vertical offset must be a whole number from -9999 to 9999."},
        {8, "1e5", "The vertical offset must be a whole number from -9999 to 9999."},
        {8, "99999999999", "The vertical offset must be a whole number from -9999 to 9999."},
        {8, "0x10", "The vertical offset must be a whole number from -9999 to 9999."},
        {8, "12abc", "The vertical offset must be a whole number from -9999 to 9999."},
        {8, "10000", "The vertical offset must be a whole number from -9999 to 9999."},
        {10, "12abc", "The horizontal offset must be a whole number from -9999 to 9999."},
        {9, "1e5", "The first further number must be a whole number from -9999 to 9999."},
        {11, "0x10", "The second further number must be a whole number from -9999 to 9999."},
        {8, "-5", nullptr},
        {10, " 9999 ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " \"" + c.typed + "\"");
        TCPrintSetupRec options{1, 3, 10, 20, 72, 80};
        const TCPrintSetupRec before = options;
        user.clear();
        user.waitDialog(9571).then([item = c.item] {
            SelectDialogItemText(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()), item, 0, 32767);
        });
        if (*c.typed)
            user.type(c.typed);
        else
            user.key("delete");
        user.clickItem(1);
        if (c.message) user.alertButton(1).expectItemText(c.item, c.typed).clickItem(2);
        EXPECT_EQ(V8MISCUTILS_CUSTOMTCPRINT(options), c.message == nullptr);
        EXPECT_TRUE(user.finished());
        if (c.message) {
            ASSERT_NE(user.lastAlert(), nullptr);
            EXPECT_EQ(user.lastAlert()->texts.front(), c.message);
            EXPECT_EQ(std::memcmp(&options, &before, sizeof options), 0);
        } else if (c.item == 8) {
            EXPECT_EQ(options.vOffset, -5);
        } else {
            EXPECT_EQ(options.hOffset, 9999);
        }
    }
}

// The employee list (the small list every such dialog makes: rows 11 points
// high in Times 10 condensed) shows each name whole in its row: the text,
// descenders included, ends inside the row, above the next one.
TEST_F(TimeCardForms, EachNameOfTheListFitsItsRow) {
    std::vector<platform::DrawOp> names;
    Rect list{};
    user.waitDialog(9570).then([&] {
        DialogPtr d = GetDialogFromWindow(FrontWindow());
        list = platform::DialogItemRect(d, 4);
        // Each name as it was drawn last, which is what the row shows.
        for (const char* name : {"Carter, James", "Lopez, Maria", "Shah, Priya"}) {
            const platform::DrawOp* last = nullptr;
            for (const platform::DrawOp& op : platform::DrawOps(GetWindowPort(FrontWindow())))
                if (op.op == "Text" && op.text == name) last = &op;
            if (last) names.push_back(*last);
        }
    });
    user.clickItem(2);
    V8MISCUTILS_PRINTTIMECARDS();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(names.size(), 3u);
    for (std::size_t row = 0; row < names.size(); ++row) {
        const platform::DrawOp& op = names[row];
        SCOPED_TRACE(op.text);
        const int top = list.top + 11 * int(row), bottom = top + 11;
        EXPECT_GE(op.rect.top, top - 1) << "the capitals";
        EXPECT_LE(op.rect.bottom, bottom) << "the descenders";
        EXPECT_GT(op.from.v, top + 5) << "the baseline in the lower part of the row";
    }
}

}  // namespace

// Mailing labels: where the labels go on the page, the label layout dialog
// (a distance of 0 or less is refused) and printed company and employee labels.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "layout/V8MiscUtils.h"
#include "platform/Dialogs.h"
#include "platform/Lists.h"
#include "platform/Printing.h"
#include "tests/payrun/SampleCompanyFixture.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Packed.h"
#include "tests/support/Screens.h"
#include "ui/Utilities.h"

namespace {

TEST(LabelPlaces, SheetLabelsFillAPageRowByRow) {
    // One column of sheet labels on a printable page 720 points high:
    // (720 - 18) / 90 = 7.8 rows, so 7.
    const auto places = labels::Places(kDefaultLabelSetup, 0, 720, 12, 8);
    ASSERT_EQ(places.size(), 8u);
    EXPECT_EQ(places[0].baseline, 12 + 4 + 18);
    EXPECT_EQ(places[0].x, 18);
    EXPECT_EQ(places[1].baseline - places[0].baseline, 90);
    EXPECT_EQ(places[6].page, 0);
    EXPECT_EQ(places[7].page, 1);
    EXPECT_EQ(places[7].baseline, places[0].baseline);
    // Seven labels exactly fill the page: no label on a second one.
    EXPECT_EQ(labels::Places(kDefaultLabelSetup, 0, 720, 12, 7).back().page, 0);
    EXPECT_TRUE(labels::Places(kDefaultLabelSetup, 0, 720, 12, 0).empty());
}

TEST(LabelPlaces, ColumnsRowsAndPitchesOfNoSize) {
    struct Case {
        LongInt options, pitchDown;
        int labels;
        int lastPage, lastX;
    };
    const Case cases[] = {
        {1 << 1 | 1 << 10, 1250, 3, 0, 18},        // two columns: the third label starts row 2
        {1 << 10, 1250, 5, 0, 18 + 216},           // three columns: the fifth is second on row 2
        {1 << 0, 1250, 2, 1, 18},                  // one row per page without sheet labels
        {1 << 0 | 1 << 10, 0, 3, 2, 18},           // a row pitch of 0 is one row per page, no division
        {1 << 0 | 1 << 10, -500, 2, 1, 18},
    };
    for (const Case& c : cases) {
        LabelSetupRec setup = kDefaultLabelSetup;
        setup.options = c.options;
        setup.labelPitchDown = c.pitchDown;
        const auto places = labels::Places(setup, 0, 720, 12, c.labels);
        ASSERT_EQ(places.size(), std::size_t(c.labels));
        EXPECT_EQ(places.back().page, c.lastPage) << c.options << " " << c.pitchDown;
        EXPECT_EQ(places.back().x, c.lastX) << c.options << " " << c.pitchDown;
    }
}

class MailingLabels : public payruntest::SampleCompany {
protected:
    static void setItem(DialogItemIndex item, const std::string& text) {
        utilities::SetDialogItemString(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()), item,
                                       Str255(text));
    }
};

TEST_F(MailingLabels, TheLayoutDialogRefusesADistanceOfNothingAndStoresAGoodOne) {
    LabelSetupRec setup{};
    ASSERT_FALSE(labels::ReadLabelSetup(setup));
    user.waitDialog(1043).then([] { setItem(10, "0"); }).clickItem(1).alertButton(1).clickItem(2);
    V8MISCUTILS_LABELSETUP();
    EXPECT_TRUE(user.finished());
    EXPECT_FALSE(labels::ReadLabelSetup(setup));
    user.waitDialog(1043).then([] { setItem(10, "1.5"); }).clickItem(5).clickItem(13).clickItem(1);
    V8MISCUTILS_LABELSETUP();
    ASSERT_TRUE(labels::ReadLabelSetup(setup));
    EXPECT_EQ(Packed(setup.labelPitchDown), 1500);
    EXPECT_EQ(Packed(setup.options), 1 << 1);
}

// A distance that is not a number is named and selected; nothing is stored
// until every distance reads.
TEST_F(MailingLabels, ADistanceThatIsNoNumberIsNamedAndNothingIsStored) {
    LabelSetupRec setup{};
    for (const auto& [item, typed] : {std::pair{12, "0.5.0"}, {18, "1,5"}, {8, "2.6255"}}) {
        SCOPED_TRACE(typed);
        const DialogItemIndex field = DialogItemIndex(item);
        const std::string text = typed;
        user.waitDialog(1043).then([field, text] {
            setItem(10, "1.5");
            setItem(field, text);
        });
        user.clickItem(1).alertButton(1).clickItem(2);
        V8MISCUTILS_LABELSETUP();
        EXPECT_TRUE(user.finished());
        EXPECT_FALSE(labels::ReadLabelSetup(setup));
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0),
                  "The distance \"" + text + "\" is not a number.  Please type inches such as 2.625.");
    }
    user.waitDialog(1043).then([] {
        setItem(10, "1.5");
        setItem(12, "0.5.0");
    });
    user.clickItem(1).alertButton(1).type("0.5").clickItem(1);
    V8MISCUTILS_LABELSETUP();
    ASSERT_TRUE(labels::ReadLabelSetup(setup));
    EXPECT_EQ(Packed(setup.topMargin), 500);
}

// A margin that leaves no room for a label on the printable page would print
// blank pages: it is named with the room there is, and nothing is stored.
TEST_F(MailingLabels, AMarginBeyondThePageIsNamed) {
    LabelSetupRec setup{};
    for (const auto& [item, name] : {std::pair{12, "top margin"}, {18, "left margin"}}) {
        SCOPED_TRACE(name);
        const DialogItemIndex field = DialogItemIndex(item);
        user.waitDialog(1043).then([field] {
            setItem(10, "1.5");
            setItem(field, "99");
        });
        user.clickItem(1).alertButton(1).clickItem(2);
        V8MISCUTILS_LABELSETUP();
        EXPECT_TRUE(user.finished());
        EXPECT_FALSE(labels::ReadLabelSetup(setup));
        const std::string message = platform::ShownAlerts().back().texts.at(0);
        EXPECT_EQ(message.substr(0, message.find("0.000 to")),
                  "The " + std::string(name) + " \"99\" leaves no room for a label on the page.  Please type inches from ");
    }
}

// The number of labels of each is a whole number from 1 to 999: anything
// else is named where it was typed, and nothing is printed.
TEST_F(MailingLabels, LabelsOfEachOutsideOneTo999AreNamed) {
    GLOBALVARIABLES_EZEMPLIST = LNewSimple(0, 1);
    const std::string name = "Lopez, Maria";
    LSetCell(name.data(), SmallInt(name.size()), Cell{LAddRow(1, 0, GLOBALVARIABLES_EZEMPLIST), 0},
             GLOBALVARIABLES_EZEMPLIST);
    user.waitDialog(1042).clickItem(3).waitDialog(1043).clickItem(1);
    const std::size_t alerts = platform::ShownAlerts().size();
    for (const char* typed : {"-3x", "-3", "0", "1000"}) {
        const std::string text = typed;
        user.then([text] { setItem(7, text); }).clickItem(1).alertButton(1);
    }
    user.clickItem(2);
    const std::string before = platform::LastPrintedPDF();
    V8MISCUTILS_PRINTMAILINGLABELS();
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(platform::LastPrintedPDF(), before) << "nothing printed";
    std::vector<std::string> shown;
    for (std::size_t i = alerts; i < platform::ShownAlerts().size(); ++i) shown.push_back(platform::ShownAlerts()[i].texts.at(0));
    std::vector<std::string> expected;
    for (const char* typed : {"-3x", "-3", "0", "1000"})
        expected.push_back(std::string("The number of labels of each \"") + typed +
                           "\" is not a whole number from 1 to 999.  Please type a number such as 2.");
    EXPECT_EQ(shown, expected);
    LDispose(GLOBALVARIABLES_EZEMPLIST);
    GLOBALVARIABLES_EZEMPLIST = nullptr;
}

TEST_F(MailingLabels, CompanyAndEmployeeLabelsArePrinted) {
    V8MISCUTILS_PRINTTHELABELS(nullptr, 2);
    if (const auto text = pdfprobe::Text(platform::LastPrintedPDF())) {
        EXPECT_NE(text->find("Sample Company"), std::string::npos) << *text;
        EXPECT_NE(text->find("Springfield, IL"), std::string::npos) << *text;
    }
    ListHandle list = LNewSimple(2, 1);
    const std::string names[] = {"Lopez, Maria", "Nobody, Here"};
    for (SmallInt r = 0; r < 2; ++r) {
        LSetCell(names[r].data(), SmallInt(names[r].size()), Cell{r, 0}, list);
        LSetSelect(true, Cell{r, 0}, list);
    }
    V8MISCUTILS_PRINTTHELABELS(list, 1);
    LDispose(list);
    if (const auto text = pdfprobe::Text(platform::LastPrintedPDF())) {
        EXPECT_NE(text->find("Maria Lopez"), std::string::npos) << *text;
        EXPECT_NE(text->find("1 Elm Street"), std::string::npos) << *text;
    }
}

TEST_F(MailingLabels, TheDialogPrintsOnlyWithAStoredLayoutAndASelection) {
    GLOBALVARIABLES_EZEMPLIST = LNewSimple(0, 1);
    for (const std::string& name : {std::string("\rLopez, Maria"), std::string("New Employee Settings")}) {
        const SmallInt row = LAddRow(1, LRowCount(GLOBALVARIABLES_EZEMPLIST), GLOBALVARIABLES_EZEMPLIST);
        LSetCell(name.data(), SmallInt(name.size()), Cell{row, 0}, GLOBALVARIABLES_EZEMPLIST);
    }
    const std::string screens = testsupport::ScreensFolder("layout-editor");
    // Print is dimmed until a layout is stored; the layout dialog stores one.
    user.waitDialog(1042)
        .screenshot(screens + "/mailing-labels.png")
        .clickItem(3)
        .waitDialog(1043)
        .screenshot(screens + "/label-layout.png")
        .clickItem(1)
        .clickItem(1)
        .clickItem(2);
    V8MISCUTILS_PRINTMAILINGLABELS();
    EXPECT_TRUE(user.finished());
    if (const auto text = pdfprobe::Text(platform::LastPrintedPDF())) {
        EXPECT_NE(text->find("Maria Lopez"), std::string::npos) << *text;
    }
    LDispose(GLOBALVARIABLES_EZEMPLIST);
    GLOBALVARIABLES_EZEMPLIST = nullptr;
}

}  // namespace

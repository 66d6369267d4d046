// The W-3 and 1096 summaries: totals over the queue groups (64-bit), box 12a
// by whole code, the more-than-one-state test, the values of the template
// items, and the W-3 dialog's employer fields kept with the company.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "layout/LayoutWriter.h"
#include "layout/SGlobalVariables.h"
#include "layout/TemplateFiles.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Menus.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/support/Screens.h"
#include "tests/yearend/ReportsFixture.h"
#include "ui/MyIconUtils.h"
#include "yearend/BoxMapping.h"
#include "yearend/FormData.h"
#include "yearend/W2ReportUtils.h"
#include "yearend/W3Summary.h"

namespace {

using namespace yearend;
using yearendtest::Fields;
using yearendtest::Ten99;
using yearendtest::W2;

TEST(W3Totals, SumEveryFieldOfTheGroupIn64Bits) {
    struct Case {
        const char* what;
        std::vector<W2QData> queue;
        int field;
        SmallInt last;
        int64_t cents;
        const char* text;
    };
    const std::vector<W2QData> three = {W2({{9, "1000.00"}, {17, "10.50"}}), W2({{9, "2,000.25"}, {17, "5"}}),
                                        W2({{9, "not a number"}, {17, ""}})};
    const std::vector<W2QData> big(3, W2({{9, "20000000.00"}, {8, "-1.00"}}));
    const std::vector<W2QData> huge = {W2({{9, "29167144.00"}}), W2({{9, "29,167,144.00"}}), W2({{9, "999999999.99"}})};
    const Case cases[] = {
        {"empty queue", {}, 9, -1, 0, "0.00"},
        {"wages of three", three, 9, -1, 300025, "3,000.25"},
        {"box 12a in the fourth long string", three, -17, -1, 1550, "15.50"},
        {"group ending at record 2", three, 9, 2, 300025, "3,000.25"},
        {"group ending at record 1", three, 9, 1, 100000, "1,000.00"},
        {"past 21,474,836.47", big, 9, -1, 6000000000LL, "60,000,000.00"},
        {"negative amounts", big, 8, -1, -300, "-3.00"},
        {"boxes each past 21,474,836.47", huge, 9, -1, 5833428800LL + 99999999999LL, "1,058,334,287.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(W3FieldTotal(c.queue, c.field, c.last), c.cents);
        EXPECT_EQ(TotalText(W3FieldTotal(c.queue, c.field, c.last)), c.text);
    }
}

TEST(W3Totals, GroupsAreBlocksOf32766RecordsEndingAtLast) {
    struct Case {
        SmallInt last;
        std::size_t count, first, end;
    } cases[] = {{-1, 5, 0, 5}, {3, 5, 0, 3}, {9, 5, 0, 5}, {0, 5, 0, 0}, {-1, 40000, 0, 32766}, {32767, 40000, 32766, 32767}};
    for (const Case& c : cases) {
        const QueueGroup g = GroupOf(c.last, c.count);
        EXPECT_EQ(g.first, c.first) << c.last;
        EXPECT_EQ(g.end, c.end) << c.last;
    }
}

// Box 12: D 250.00 in 12a, DD 10.00 in 12b, lower-case d 5.00 in 12c, EE 7.00 in 12d.
std::vector<W2QData> Box12Queue() {
    return {W2({{32, "D"}, {17, "250.00"}, {36, "DD"}, {37, "10.00"}, {38, " d"}, {39, "5.00"}, {40, "EE"}, {41, "7.00"}}),
            W2({{32, "DD"}, {17, "1.00"}, {36, "W"}, {37, "100.00"}})};
}

TEST(W3Totals, Box12AddsOnlyTheCodesAskedForMatchedWhole) {
    const auto queue = Box12Queue();
    EXPECT_EQ(Box12CodeTotal(queue, {"D"}), 25500);
    EXPECT_EQ(Box12CodeTotal(queue, {"dd"}), 1100);
    EXPECT_EQ(Box12CodeTotal(queue, {"W"}), 10000);
    EXPECT_EQ(Box12CodeTotal(queue, {"X"}), 0);
    // The W-3's box 12a (deferred compensation) takes D and EE, never DD or W.
    TemplateRec item{};
    item.kind = kSummaryDataField;
    item.itemNumber = 22;
    EXPECT_EQ(W3ItemText(item, queue, SummaryInputs{}), "262.00");
}

TEST(W3Totals, MoreThanOneStateMeansTheFormsNameTwoDistinctStates) {
    struct Case {
        const char* what;
        std::vector<W2QData> queue;
        bool many;
    } cases[] = {
        {"one state", {W2({{21, "CA"}, {19, "10.00"}}), W2({{21, "CA"}})}, false},
        {"the same state in another case", {W2({{21, "CA"}}), W2({{21, "ca "}})}, false},
        {"a second state without tax", {W2({{21, "CA"}, {24, "NY"}})}, true},
        {"two employees in two states", {W2({{21, "CA"}, {19, "10.00"}}), W2({{21, "NY"}, {19, "5.00"}})}, true},
        {"second-state tax for the same state", {W2({{21, "CA"}, {24, "CA"}, {22, "4.00"}})}, false},
        {"no states", {W2({{9, "1.00"}})}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MoreThanOneState(c.queue), c.many) << c.what;
        // Variables 7 and 8 of the W-3: "X" and nothing, or the first state ID and state.
        TemplateRec id{}, state{};
        id.kind = state.kind = kSummaryDataField;
        id.itemNumber = 7;
        state.itemNumber = 8;
        std::vector<W2QData> queue = c.queue;
        queue.front().slots[kW2StateID1 - 1] = PStr<51>("ID-1");
        EXPECT_EQ(W3ItemText(id, queue, {}), c.many ? "X" : "ID-1") << c.what;
        EXPECT_EQ(W3ItemText(state, queue, {}), c.many ? "" : W3FirstText(queue, kW2State1)) << c.what;
    }
}

TEST(W3Totals, TheW3VariablesAddTheirFields) {
    const std::vector<W2QData> queue = {
        W2({{9, "100.00"}, {20, "90.00"}, {23, "10.00"}, {19, "3.00"}, {22, "1.00"}, {26, "5.00"}, {29, "6.00"}}),
        W2({{9, "200.00"}, {20, "200.00"}, {25, "0.50"}, {28, "0.25"}})};
    SummaryInputs in;
    in.item[12] = "EST-9";
    in.flag[2] = true;
    struct Case {
        SmallInt kind;
        LongInt variable;
        const char* text;
    } cases[] = {{kSummaryDataField, 2, "2"},        {kSummaryDataField, 3, "EST-9"},  {kSummaryDataField, 11, "300.00"},
                 {kSummaryDataField, 25, "300.00"},  {kSummaryDataField, 26, "4.00"},  {kSummaryDataField, 27, "11.00"},
                 {kSummaryDataField, 28, "0.75"},    {kSummaryDataField, 99, ""},      {kSummaryCheckField, 2, "X"},
                 {kSummaryCheckField, 3, ""},        {kSummaryW2Field, 19, "300.00"},  {kSummaryW2Field, 9, ""},
                 {kSummaryW2Field, 11, "Subtotal"},  {kTemplateBox, 11, ""}};
    for (const Case& c : cases) {
        TemplateRec item{};
        item.kind = c.kind;
        item.itemNumber = c.variable;
        EXPECT_EQ(W3ItemText(item, queue, in), c.text) << c.kind << "/" << c.variable;
    }
    // A subtotal copy (last is not -1) marks variable 9.
    TemplateRec nine{};
    nine.kind = kSummaryW2Field;
    nine.itemNumber = 9;
    EXPECT_EQ(W3W2FieldText(nine, queue, 1), "X");
}

TEST(W3Totals, The1096AddsTheBoxesOfItsKindAndNeverTheFederalTaxIntoTheTotal) {
    Fields misc;
    for (int f = 8; f <= 22; ++f) misc.push_back({f, "1.00"});
    misc.push_back({11, "50.00"});  // box 4, federal tax
    const std::vector<New1099QueueRec> queue(2, Ten99(misc));
    EXPECT_EQ(Total1096FederalTax(queue, k1099Misc), 10000);
    EXPECT_EQ(Total1096Reported(queue, k1099Misc), 2 * 1000);  // fields 8-10, 12-18
    EXPECT_EQ(Total1096Reported(queue, k1099Div), 2 * 500);    // 8, 9, 14, 19, 20
    EXPECT_EQ(Total1096Reported(queue, k1099Int), 2 * 5100);   // 9 and 11
    EXPECT_EQ(Total1096FederalTax(queue, k1099Div), 200);      // field 15
    // Check-box items: "X" for the kind summed, a blank for the others.
    TemplateRec box{};
    box.kind = kSummaryCheckField;
    box.itemNumber = k1099Div;
    EXPECT_EQ(Item1096Text(box, k1099Div, {}), "X");
    box.itemNumber = k1099Int;
    EXPECT_EQ(Item1096Text(box, k1099Div, {}), " ");
}

// ---- With the sample company ---------------------------------------------------------

class W3Dialog : public yearendtest::SampleCompanyReports {
protected:
    // The W-3 dialog run by the script given, to its end.
    void runW3() {
        W2REPORTS_PRINTW31096SUMMARY(false, nullptr, Str255());
        EXPECT_TRUE(user.finished());
    }
};

// The dialog opens with the caret in its first field, the control number.
TEST_F(W3Dialog, EmployerFieldsAreKeptWithTheCompanyEvenOnCancel) {
    EXPECT_EQ(LoadW3Data().texts[0].size(), 0u);
    const std::string png = testsupport::ScreensFolder("yearend") + "/w3-summary.png";
    user.clear();
    DialogItemIndex first = 0, second = 0;
    user.waitDialog(kW3DialogID)
        .then([&first] { first = GetDialogKeyboardFocusItem(GetDialogFromWindow(FrontWindow())); })
        .key("tab")  // from the control number to the establishment number below it
        .then([&second] { second = GetDialogKeyboardFocusItem(GetDialogFromWindow(FrontWindow())); })
        .type("EST-42")
        .clickItem(38)   // Military
        .clickItem(41)   // the text of 943 toggles box 40 (and, one kind of payer, clears Military)
        .clickItem(33)
        .type("12-3456789")
        .screenshot(png)
        .clickItem(2);
    runW3();
    EXPECT_EQ(first, 10);  // the caret starts in the first field
    EXPECT_EQ(second, 12);
    const W3DataRec saved = LoadW3Data();
    EXPECT_EQ(saved.texts[0].utf8(), "EST-42");
    EXPECT_EQ(saved.texts[1].utf8(), "12-3456789");
    const bool expected[10] = {false, false, true, false, false, false, false, false, false, false};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(saved.flags[k], expected[k]) << "flag " << k + 1;

    // The next time they come back.
    user.clear();
    user.waitDialog(kW3DialogID)
        .expectItemText(12, "EST-42")
        .expectItemText(33, "12-3456789")
        .expectItemValue(40, 1)
        .expectItemValue(38, 0)
        .expectItemValue(27, 0)
        .clickItem(2);
    runW3();
}

// The kind of payer is one choice, as the form says ("check one"): ticking
// a box clears the others, ticking it again leaves none; a record that holds
// several shows the first only.
TEST_F(W3Dialog, OneKindOfPayerIsTicked) {
    constexpr DialogItemIndex kBoxes[7] = {27, 38, 40, 42, 44, 46, 48};
    std::vector<std::vector<int>> seen;
    auto look = [&] {
        user.then([&] {
            std::vector<int> on;
            for (DialogItemIndex box : kBoxes) on.push_back(int(user.itemValue(box)));
            seen.push_back(on);
        });
    };
    user.clear();
    user.waitDialog(kW3DialogID).clickItem(27);  // 941
    look();
    user.clickItem(39);  // the text of Military
    look();
    user.clickItem(42);  // 944
    look();
    user.clickItem(42);  // 944 again: none
    look();
    user.clickItem(48).clickItem(2);
    runW3();
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 0, 0, 0, 0, 0, 0},
                                                    {0, 1, 0, 0, 0, 0, 0},
                                                    {0, 0, 0, 1, 0, 0, 0},
                                                    {0, 0, 0, 0, 0, 0, 0}}));
    W3DataRec saved = LoadW3Data();
    const bool expected[7] = {false, false, false, false, false, false, true};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(saved.flags[k], expected[k]) << "flag " << k + 1;
    // A record with 941, Military and 944 all set (an older one) shows 941 only.
    saved.flags[0] = saved.flags[1] = saved.flags[3] = true;
    saved.flags[6] = false;
    SaveW3Data(saved);
    user.clear();
    user.waitDialog(kW3DialogID).expectItemValue(27, 1).expectItemValue(38, 0).expectItemValue(42, 0).clickItem(2);
    runW3();
    EXPECT_EQ(LoadW3Data().flags[1], false);
}

// The control number (10) and the other EIN used this year (33) take what
// the W-2 takes: a refused one is named when Print is chosen and keeps the
// caret, and nothing is printed; an other EIN refused is not kept on Cancel.
TEST_F(W3Dialog, ControlNumberAndOtherEINAreCheckedBeforePrinting) {
    const struct {
        DialogItemIndex item;
        const char* typed;
        const char* message;
    } cases[] = {
        {10, "abc-100.555", "The control number \"abc-100.555\" is not a number of up to eight digits.  Please type a "
                            "number such as 100, or leave it empty."},
        {33, "-5", "The employer ID (EIN) \"-5\" is not nine digits.  Please type the employer ID such as "
                   "12-3456789, or leave it empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const DialogItemIndex item = c.item;
        DialogItemIndex focus = 0;
        bool visible = false;
        user.clear();
        user.waitDialog(kW3DialogID)
            .clickItem(item)
            .type(c.typed)
            .key("return")  // Print
            .alertButton(1)
            .then([&] {
                focus = GetDialogKeyboardFocusItem(GetDialogFromWindow(user.frontWindow()));
                visible = IsWindowVisible(user.frontWindow());
            })
            .clickItem(2);
        runW3();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(focus, item);
        EXPECT_TRUE(visible) << "nothing printed";
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0), c.message);
    }
    EXPECT_EQ(LoadW3Data().texts[1].utf8(), "");
}

// The third-party sick pay (34) and the tax its payer withheld (35) are
// amounts of money of 0 or more, as on the W-2 form: one that is not is named
// when Print is chosen, keeps the caret, and nothing is printed.
TEST_F(W3Dialog, SickPayThatIsNoAmountIsRefusedBeforePrinting) {
    const struct {
        DialogItemIndex item;
        const char* typed;
        const char* name;
    } cases[] = {{34, "12abc", "third-party sick pay"},
                 {34, "-5", "third-party sick pay"},
                 {35, "99999999999", "tax withheld by its payer"},
                 {35, "1,2,3", "tax withheld by its payer"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const DialogItemIndex item = c.item;
        user.clear();
        user.waitDialog(kW3DialogID)
            .clickItem(item)
            .type(c.typed)
            .key("return")  // Print
            .alertButton(1)
            .then([item] {
                EXPECT_EQ(GetDialogKeyboardFocusItem(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow())),
                          item);
                EXPECT_TRUE(IsWindowVisible(platform::ScriptedUser::Get().frontWindow())) << "nothing printed";
                // The message shown over it leaves its heading as it was.
                EXPECT_EQ(platform::DialogItemTextUtf8(
                              GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()), 3),
                          "Print the W3 summary of the queued forms");
            })
            .clickItem(2);
        runW3();
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_EQ(platform::ShownAlerts().back().texts.at(0),
                  "The " + std::string(c.name) + " \"" + c.typed +
                      "\" is not an amount of money from 0.00 to 21,474,836.47.  Please type an amount such as "
                      "1,250.00, or leave it empty.");
    }
}

TEST_F(W3Dialog, PrintFillsEveryTemplateItemFromTheQueueAndTheDialog) {
    queueW2s({W2({{9, "1000.00"}, {21, "CA"}, {4, "CA-77"}}), W2({{9, "21474836.47"}, {21, "CA"}})});
    // The Forms menu lists the W-3 templates of the government forms folder.
    if (GLOBALVARIABLES_ALTVREFS[7] == 0) GTEST_SKIP() << "the sample installation has no government forms folder";
    for (const char* name : {"W3 Plain", "1096 Plain"})
        ASSERT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[7], Str255(name), FourCC("DivA"), FourCC("PyRP")), noErr);
    ASSERT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[7], Str255("W3 Check Form"), FourCC("DivA"), FourCC("PrLo")), noErr);
    // The template printed: read from its file when Print is chosen.
    LayoutDocument doc;
    for (const auto& [kind, variable] : std::vector<std::pair<SmallInt, LongInt>>{
             {kSummaryDataField, 11}, {kSummaryDataField, 3}, {kSummaryDataField, 7}, {kSummaryCheckField, 1},
             {kSummaryDataField, 2}, {kTemplateBox, 0}}) {
        LayoutField f;
        f.rec.kind = kind;
        f.rec.itemNumber = variable;
        f.rec.nameText = PStr<50>("old");
        doc.fields.push_back(f);
    }
    ASSERT_EQ(WriteLayoutFile(Str255("A W3 Copy"), GLOBALVARIABLES_ALTVREFS[7], kReportLayoutType, doc), noErr);
    W2REPORTUTILS_THEPOPTIONS.templateFile.name = Str63("W3 Plain");
    TemplateHndl& list = SummaryTemplate();
    user.clear();
    user.waitDialog(kW3DialogID)
        .key("tab")  // from the control number to the establishment number
        .type("EST-1")
        .clickItem(27)
        .then([] {
            ControlHandle popup = nullptr;
            GetDialogItemAsControl(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()), 4, &popup);
            ASSERT_NE(popup, nullptr);
            // "A W3 Copy", the program's own "W3" and "W3 Plain".
            EXPECT_EQ(CountMenuItems(GetControlPopupMenuHandle(popup)), 3);
            EXPECT_EQ(GetControlValue(popup), 3) << "the remembered template";
        })
        .popup(4, "A W3 Copy")
        .key("return")  // Print
        .waitDialog(kW3DialogID)
        .clickItem(2);
    runW3();
    std::vector<std::string> texts;
    for (TemplateHndl i = list; i; i = (**i).next) texts.push_back((**i).rec.nameText.utf8());
    const std::vector<std::string> expected = {"21,475,836.47", "EST-1", "CA-77", "X", "2", ""};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(Str255(W2REPORTUTILS_THEPOPTIONS.templateFile.name).utf8(), "A W3 Copy");
}

// Box b: the kinds of payer and the kind of employer chosen in the dialog
// are kept with the company and marked on the program's own W-3 template.
TEST_F(W3Dialog, TheKindsOfPayerAndOfEmployerAreKeptAndMarkedInBoxB) {
    queueW2s({W2({{9, "1000.00"}, {21, "IL"}})});
    if (GLOBALVARIABLES_ALTVREFS[7] == 0) GTEST_SKIP() << "the sample installation has no government forms folder";
    W2REPORTUTILS_THEPOPTIONS.templateFile.name = Str63("W3");
    TemplateHndl& list = SummaryTemplate();
    // The marks of the sheet printed last, by variable number.
    const auto marks = [&list] {
        std::string out;
        for (TemplateHndl i = list; i; i = (**i).next)
            if ((**i).rec.kind == kSummaryCheckField)
                out += std::to_string((**i).rec.itemNumber) + ":" + (**i).rec.nameText.utf8() + " ";
        return out;
    };
    const struct {
        const char* what;
        DialogItemIndex employer;  // 7 none apply, 8 501c
        const char* printed;
        bool stored501c;
    } cases[] = {
        {"941 and none apply", 7, "1:X 2: 3: 4: 5: 6: 7: 8:X 9: ", false},
        {"941 and 501c", 8, "1:X 2: 3: 4: 5: 6: 7: 8: 9:X ", true},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        user.clear();
        user.waitDialog(kW3DialogID);
        if (first) user.clickItem(27);  // 941, kept from then on
        user.clickItem(c.employer)
            .key("return")  // Print
            .waitDialog(kW3DialogID)
            .clickItem(2);
        runW3();
        first = false;
        EXPECT_EQ(marks(), c.printed);
        const W3DataRec saved = LoadW3Data();
        EXPECT_TRUE(saved.flags[0]);
        EXPECT_EQ(saved.flags[7] != 0, c.stored501c);
        // The dialog opens on them the next time.
        user.clear();
        user.waitDialog(kW3DialogID)
            .expectItemValue(27, 1)
            .expectItemValue(7, c.stored501c ? 0 : 1)
            .expectItemValue(8, c.stored501c ? 1 : 0)
            .clickItem(2);
        runW3();
    }
}

TEST_F(W3Dialog, EditTemplateOpensThePopupsTemplateInTheLayoutEditor) {
    if (GLOBALVARIABLES_ALTVREFS[7] == 0) GTEST_SKIP() << "the sample installation has no government forms folder";
    ASSERT_EQ(WriteLayoutFile(Str255("A W3 Copy"), GLOBALVARIABLES_ALTVREFS[7], kReportLayoutType, LayoutDocument{}),
              noErr);
    user.clear();
    user.waitDialog(kW3DialogID).popup(4, "A W3 Copy").then([this] {
        // The "Edit Template" icon button (command 17400 + item 25).
        const Rect r = MYICONUTILS_GETICONLOCATION(17425);
        Point at{SmallInt((r.top + r.bottom) / 2), SmallInt((r.left + r.right) / 2)};
        WindowPtr dialog = user.frontWindow();
        SetPortWindowPort(dialog);
        LocalToGlobal(&at);
        user.clickAt(at).then([this, dialog] {
            ASSERT_NE(SGLOBALVARIABLES_SETUPWINDOW, nullptr);
            Str255 title;
            GetWTitle(SGLOBALVARIABLES_SETUPWINDOW, title);
            EXPECT_EQ(title.utf8(), "A W3 Copy");
            EXPECT_FALSE(IsWindowVisible(dialog)) << "the dialog hides while the editor runs";
            user.key("cmd-q").waitDialog(kW3DialogID).clickItem(2);
        });
    });
    runW3();
    EXPECT_EQ(SGLOBALVARIABLES_SETUPWINDOW, nullptr);
}

TEST_F(W3Dialog, The1096ShowsTheCountAndTotalsOfItsQueue) {
    Fields misc = {{8, "100.00"}, {11, "20.00"}, {14, "300.00"}};
    ASSERT_TRUE(Write1099QueueRecord(kMiscQueueName, Ten99(misc), -1));
    ASSERT_TRUE(Write1099QueueRecord(kMiscQueueName, Ten99(misc), -1));
    V11W2REPORTS_TEN99QUEUENAME = Str255(kMiscQueueName);
    W2REPORTUTILS_WHICH1099 = k1099Misc;
    user.clear();
    user.waitDialog(k1096DialogID)
        .expectItemText(18, "2")
        .expectItemText(19, "40.00")
        .expectItemText(20, "800.00")
        .expectItemValue(7, 1)
        .screenshot(testsupport::ScreensFolder("yearend") + "/1096-summary.png")
        .clickItem(2);
    V11W2REPORTS_V11PRINTW31096SUMMARY(true, nullptr, Str255());
    EXPECT_TRUE(user.finished());
}

}  // namespace

// Drawing a filled check form: where each kind of field lands, several checks
// on one page in a print-all pass, and what a cancelled or failed print job
// leaves behind.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoSwitch.h"
#include "ledgers/NewUtilsRegisters.h"
#include "payrun/LedgerUtils.h"
#include "payrun/SetPrintUnit.h"
#include "payrun/SetPrintUtils.h"
#include "platform/ScriptedUser.h"
#include "tests/payrun/FormFixture.h"
#include "tests/platform/PdfProbe.h"
#include "ui/Utilities.h"

namespace {

using formtest::Field;
using formtest::LineHeight;
using formtest::TextOp;
using formtest::Width;
using platform::ScriptedUser;

// The bank text below joins three lines with this character, and the tests expect each piece to be
// drawn as its own text.
constexpr char kCR = '\r';

// Gives a rectangle as "top,left,bottom,right", so that two can be compared with one EXPECT_EQ and
// a failure shows all four edges.
std::string R(const Rect& r) {
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

class CheckFormRender : public formtest::FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        AccDefsRec& a = TheAccDefs();
        // The first two texts go around the amount in words ("*** ... ***"), the fill texts around
        // the amount in figures, so 1,234.56 prints as "$1,234.56**". The expected positions
        // depend on the width of these additions.
        a.beforeAmount = PStr<10>("*** ");
        a.afterAmount = PStr<10>(" ***");
        a.fillText1 = PStr<10>("$");
        a.fillText2 = PStr<10>("**");
        editcompinfo::MICRBankInfo().text102 = PStr<255>(std::string("First Bank") + kCR + "12 Main Street" + kCR +
                                                          "Springfield");
        // Amounts are whole hundredths: 123456 is the 1,234.56 that is spelled out in words, and
        // 250000 prints as "2,500.00" for loan amount 1.
        SETPRINTUNIT_NETPAY = 123456;
        GLOBALVARIABLES_G_LMGLOBALAMOUNTS[0] = 250000;
        GLOBALVARIABLES_PAGEHT = 3.499;  // 251.928 points: 251 per check (truncated, not rounded)
    }
    // Draws the form into the recording port (a preview) and gives its calls.
    std::vector<platform::DrawOp> drawn(TemplateHndl form) {
        // Earlier drawings are cleared first, so the result holds this form's calls alone. The
        // checks are EXPECTs because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        platform::ClearDrawOps(port_);
        PMPrintSettings settings = nullptr;
        EXPECT_TRUE(SETPRINTUNIT_PREPARETOPRINT(form, true, settings));
        EXPECT_EQ(GetQDGlobalsThePort(), port_);
        return platform::DrawOps(port_);
    }
};

// One check with a field of every kind the renderer treats on its own.
std::vector<Field> OneCheck() {
    // Each row starts with the vertical and then the horizontal position, followed by kind, group
    // and variable, the sample text, a second text and the field's own value. Rectangle, oval and
    // line keep their bottom and right in the two texts: 20, 20 with "50" and "200" is drawn as
    // the rectangle 20,20,50,200. Tests reach the picture by its index 15, so a new row belongs at
    // the end.
    return {
        {100, 40, 1, 3, 11, "Payee name sample", "", "Jane Q. Payee"},           // 0 payee
        {100, 400, 1, 4, 7, "999,999.99", "", "1,234.56"},                      // 1 amount in figures
        {130, 400, 1, 4, 7, "9", "", "1,234.56"},                               // 2 amount wider than its sample
        {130, 40, 1, 4, 8, "Words", "", "ignored"},                             // 3 amount in words
        {60, 420, 1, 4, 9, "12/31/99", "", "05/14/26"},                         // 4 date
        {220, 60, 1, 20, 1, "C0000C", "", "C1001C", "E-13B", 12},               // 5 MICR check number
        {10, 300, 1, 20, 13, "Bank", "", "ignored"},                            // 6 bank name and address
        {20, 20, 200, 0, 2, "50", "200", ""},                                   // 7 rectangle, pen 2
        {20, 220, 201, 0, 1, "60", "300", ""},                                  // 8 oval
        {180, 40, 202, 0, 1, "180", "500", ""},                                 // 9 line
        {150, 40, 6, 3, 1, "Memo", "\x1B" "For services", "Memo?"},             // 10 prompt answered for the batch
        {160, 40, 1, 11, 2, "999.99", "", "b) 0.00"},                           // 11 income slot at zero
        {160, 200, 1, 11, 3, "999.99", "", "c) 12.50"},                         // 12 income slot with an amount
        {80, 40, 198, 0, 0, "", "", "PAY TO THE ORDER OF"},                     // 13 fixed text
        {190, 400, 1, 4, 21, "999,999.99", "", ""},                             // 14 loan amount 1
        {200, 300, 254, 0, 0, "", "", ""},                                      // 15 picture
    };
}

// The MICR line's fields (the layout's own, every variable of the line's
// class) print on a paycheck and on a register check only while the Printing
// preferences print the MICR line; the other fields print either way.
TEST_F(CheckFormRender, TheMicrLinePrintsOnlyWhenThePreferencesSay) {
    // Two fields of group 20, the check number and the bank text, stand beside two ordinary ones,
    // so the test sees both what disappears and what stays.
    form_ = formtest::Form({
        {100, 40, 1, 3, 11, "Payee name sample", "", "Jane Q. Payee"},
        {220, 60, 1, 20, 1, "C0000C", "", "C1001C", "E-13B", 12},
        {10, 300, 1, 20, 13, "Bank", "", "ignored"},
        {80, 40, 198, 0, 0, "", "", "PAY TO THE ORDER OF"},
    });
    for (const bool micr : {true, false}) {
        SCOPED_TRACE(micr ? "MICR line on" : "MICR line off");
        // Set before each drawing, because the preference decides at drawing time; the form itself
        // is the same in both rounds.
        GLOBALVARIABLES_G_MICRCHECKPRINTENABLED = micr;
        // The paycheck.
        drawn(form_);
        EXPECT_NE(TextOp(port_, "PAY TO THE ORDER OF"), nullptr);
        EXPECT_EQ(TextOp(port_, "C1001C") != nullptr, micr);
        EXPECT_EQ(TextOp(port_, "First Bank") != nullptr, micr);
        // The same form drawn for a register entry.
        V9Register entry{};
        entry.number = 1001;
        entry.amount = 5000;
        // This drawing does not go through drawn(), so the port is cleared here. Otherwise the
        // paycheck's texts would still be there and could satisfy the checks below.
        platform::ClearDrawOps(port_);
        LEDGERUTILS_PRINTFORM(form_, entry);
        EXPECT_NE(TextOp(port_, "PAY TO THE ORDER OF"), nullptr);
        EXPECT_EQ(TextOp(port_, "First Bank") != nullptr, micr);
    }
}

// A picture 20 high and 30 wide. Its field has no size of its own, so at 200, 300 the picture's
// frame gives the expected rectangle 200,300,220,330.
PicHandle SmallPicture() {
    const Rect frame{0, 0, 20, 30};
    PicHandle pic = OpenPicture(&frame);
    FrameRect(&frame);
    ClosePicture();
    return pic;
}

// Draws one check as a preview and compares the recorded calls with positions worked out from the
// font's line height and text widths, so no pixel values of a particular font are built in.
TEST_F(CheckFormRender, EachFieldLandsWhereItsKindSays) {
    form_ = formtest::Form(OneCheck());
    (**formtest::Nth(form_, 15)).picture = SmallPicture();
    const std::vector<platform::DrawOp> ops = drawn(form_);
    const SmallInt lh = LineHeight();
    auto text = [&](const std::string& t) { return TextOp(port_, t); };

    // h is the left edge of the drawn text. The baseline is one line height below the field's top,
    // so a field at 100 with a line height of 12 has its baseline at 112.
    struct Expect {
        const char* text;
        long h, baseline;
    };
    // The right edge of the sample "999,999.99" in a field at 400. Numbers end there, so the left
    // edge of each is this value less the width of the finished text, decoration included.
    const long wide = 400 + Width("999,999.99");
    // The bank field makes three lines, each lh + 2 below the one before: with a line height of 12
    // and the field at 10 the baselines are 22, 36 and 50.
    const std::vector<Expect> expected = {
        {"Jane Q. Payee", 40, 100 + lh},
        {"$1,234.56**", wide - Width("$1,234.56**"), 100 + lh},
        {"$1,234.56**", 400 + Width("9") - Width("$1,234.56**"), 130 + lh},
        {"05/14/26", 420, 60 + lh},
        {"First Bank", 300, 10 + lh},
        {"12 Main Street", 300, 10 + lh + lh + 2},
        {"Springfield", 300, 10 + 2 * (lh + 2) + lh},
        {"For services", 40, 150 + lh},
        {"c) 12.50", 200 + Width("999.99") - Width("c) 12.50"), 160 + lh},
        {"PAY TO THE ORDER OF", 40, 80 + lh},
        {"2,500.00", wide - Width("2,500.00"), 190 + lh},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.text);
        const platform::DrawOp* op = nullptr;
        // The text alone does not identify a call: "$1,234.56**" is drawn by two fields, at
        // heights 100 and 130, and only the baseline tells them apart.
        for (const platform::DrawOp& o : ops)
            if (o.op == "Text" && o.text == e.text && o.from.v == e.baseline) op = &o;
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->from.h, e.h);
    }
    // A number ends at the sample text's right edge, also when it is wider.
    EXPECT_LT(400 + Width("9") - Width("$1,234.56**"), 400);

    // The amount in words, with its decoration texts, at the field's left.
    Str255 words;
    // The expected words come from the same routine the program offers, so this checks decoration
    // and position, not the wording. The stored string must hold the plain words without the
    // asterisks.
    UTILITIES_GETPAYSTRING(1234.56, words);
    EXPECT_EQ(SETPRINTUNIT_CHECKTEXTSTR.utf8(), words.utf8());
    const platform::DrawOp* w = text("*** " + words.utf8() + " ***");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->from.h, 40);
    EXPECT_EQ(w->from.v, 130 + lh);

    // The MICR line in its own font.
    const platform::DrawOp* micr = text("C1001C");
    ASSERT_NE(micr, nullptr);
    EXPECT_EQ(micr->font, "E-13B");
    EXPECT_EQ(micr->from.h, 60);

    // Nothing for a slot at zero, a prompt's question or a field's own value
    // where the renderer makes the text.
    EXPECT_EQ(text("b) 0.00"), nullptr);
    EXPECT_EQ(text("Memo?"), nullptr);
    EXPECT_EQ(text("ignored"), nullptr);

    // Looking up a shape that was never drawn gives an empty rectangle, which then fails the
    // comparison instead of stopping the test.
    std::map<std::string, Rect> shapes;
    for (const platform::DrawOp& o : ops)
        if (o.op != "Text") shapes.emplace(o.op, o.rect);  // the first of each
    EXPECT_EQ(R(shapes["FrameRect"]), R(Rect{20, 20, 50, 200}));
    EXPECT_EQ(R(shapes["FrameOval"]), R(Rect{20, 220, 60, 300}));
    EXPECT_EQ(R(shapes["DrawPicture"]), R(Rect{200, 300, 220, 330}));
    for (const platform::DrawOp& o : ops)
        if (o.op == "Line") {
            EXPECT_EQ(o.from.h, 40);
            EXPECT_EQ(o.from.v, 180);
            EXPECT_EQ(o.to.h, 500);
            EXPECT_EQ(o.to.v, 180);
        }
}

// Draws the same form as the first and as the third check of a page and compares the two
// recordings call by call. Only the vertical positions may differ.
TEST_F(CheckFormRender, ALowerCheckOfASharedPageMovesEveryFieldByWholeLayoutHeights) {
    form_ = formtest::Form(OneCheck());
    (**formtest::Nth(form_, 15)).picture = SmallPicture();
    // In a print-all pass ONPAGE is the check's place on the sheet, counted from 1, and MAXPAGES
    // the number of checks a sheet takes. The shift is ONPAGE - 1 layout heights: none for the
    // first, two for the third.
    SETPRINTUNIT_PRINTINGALLQUEUE = true;
    SETPRINTUNIT_MAXPAGES = 3;
    SETPRINTUNIT_ONPAGE = 1;
    const std::vector<platform::DrawOp> first = drawn(form_);
    SETPRINTUNIT_ONPAGE = 3;
    const std::vector<platform::DrawOp> third = drawn(form_);
    EXPECT_EQ(SETPRINTUNIT_ONPAGE, 3) << "a preview does not move on";

    // The loop below uses one index for both recordings, so their lengths must agree before it
    // starts. Sixteen fields give 17 drawings here: the slot at zero draws nothing and the bank
    // field draws three lines.
    ASSERT_EQ(first.size(), third.size());
    ASSERT_GT(first.size(), 15u);
    // The first check of a page stands where the layout puts it.
    EXPECT_EQ(first.front().text, "Jane Q. Payee");
    EXPECT_EQ(first.front().from.v, 100 + LineHeight());
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].op + " " + first[i].text);
        // Shapes are compared by their rectangle, a line by its starting point and a text by both.
        if (first[i].op == "DrawPicture" || first[i].op.find("Rect") != std::string::npos ||
            first[i].op.find("Oval") != std::string::npos || first[i].op == "Text") {
            // Two heights are 2 * 251 = 502 points. Truncating only after multiplying would give
            // 503 (2 * 251.928 = 503.856), so this also fixes that each height is cut to whole
            // points first.
            EXPECT_EQ(third[i].rect.top - first[i].rect.top, 2 * 251);
            EXPECT_EQ(third[i].rect.left, first[i].rect.left);
        }
        if (first[i].op == "Line" || first[i].op == "Text") {
            EXPECT_EQ(third[i].from.v - first[i].from.v, 2 * 251);
            EXPECT_EQ(third[i].from.h, first[i].from.h);
        }
    }
}

// The print succeeds and gives a page, but the only field of the list is not drawn. That is why
// the other forms printed in these tests have at least two fields.
TEST_F(CheckFormRender, AOneFieldListDrawsNothingButStillTakesItsPage) {
    form_ = formtest::Form({{100, 40, 198, 0, 0, "", "", "Alone"}});
    PMPrintSettings settings = nullptr;
    ASSERT_TRUE(SETPRINTUNIT_PREPARETOPRINT(form_, false, settings));
    EXPECT_EQ(settings, nullptr) << "the settings go with the document";
    EXPECT_EQ(GetQDGlobalsThePort(), port_);
    const auto info = pdfprobe::Probe(platform::LastPrintedPDF());
    // Reading the PDF needs outside tools. The checks that do without them come first, so they
    // still count where the tools are not installed.
    if (!info) GTEST_SKIP() << "pdfinfo is not installed";
    EXPECT_EQ(info->pages, 1);
    EXPECT_EQ(pdfprobe::Text(platform::LastPrintedPDF())->find("Alone"), std::string::npos);
}

// Four checks to a sheet, five checks: the first four share page 1 at
// heights 0, 1, 2 and 3 layout heights; the fifth starts page 2.
TEST_F(CheckFormRender, APrintAllPassPutsFourChecksOnASheet) {
    // The head field is the payee whose value changes from check to check; the fixed text stays
    // the same.
    form_ = formtest::Form({{20, 40, 1, 3, 11, "Payee", "", ""}, {20, 300, 198, 0, 0, "", "", "VOID AFTER 90 DAYS"}});
    // With the payee field at 20, the four checks of a sheet have it at 20, 200, 380 and 560, each
    // a line height above its baseline.
    GLOBALVARIABLES_PAGEHT = 2.5;  // 180 points
    SETPRINTUNIT_PRINTINGALLQUEUE = true;
    SETPRINTUNIT_RUNTHROUGHQUEUE = true;
    SETPRINTUNIT_MAXPAGES = 4;
    SETPRINTUNIT_ONPAGE = 1;
    PMPrintSettings settings = nullptr;
    // Opens the one job that all five checks share, without a page. The first check then opens the
    // page itself, and the same settings are handed to each call.
    CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(settings);

    struct Step {
        uint8_t onPageAfter;
        bool pageOpenAfter;
    };
    // The place and the page after each check. The fourth fills the sheet, so the place returns to
    // 1 and the page is closed; the fifth opens a new page and leaves it open at place 2.
    const Step steps[] = {{2, true}, {3, true}, {4, true}, {1, false}, {2, true}};
    std::vector<GrafPtr> pages;
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n + 1);
        (**form_).rec.nameText = PStr<50>("Check number " + std::to_string(n + 1));
        ASSERT_TRUE(SETPRINTUNIT_PREPARETOPRINT(form_, false, settings));
        EXPECT_EQ(SETPRINTUNIT_ONPAGE, steps[n].onPageAfter);
        EXPECT_EQ(PageOpen(), steps[n].pageOpenAfter);
        EXPECT_EQ(GetQDGlobalsThePort(), port_);
    }
    // Printing a check of the pass does not end the job, so it is closed here, after the last one.
    // The five checks then make one document.
    CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(settings);
    ASSERT_EQ(printed().size(), 1u);
    // A check of the pass after its job has ended has no page: not printed.
    EXPECT_FALSE(SETPRINTUNIT_PREPARETOPRINT(form_, false, settings));
    EXPECT_TRUE(SETPRINTUNIT_ABORTED);
    EXPECT_EQ(GetQDGlobalsThePort(), port_);

    const auto text = pdfprobe::Text(platform::LastPrintedPDF());
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_EQ(pdfprobe::Probe(platform::LastPrintedPDF())->pages, 2);
    // pdftotext puts a form feed after each page, so a position before the first one means page 1.
    const std::size_t pageBreak = text->find('\f');
    ASSERT_NE(pageBreak, std::string::npos);
    std::size_t last = 0;
    // The positions must not go backwards, which shows the order down the sheet. A text that is
    // missing is found at npos and fails the comparison with the page break.
    for (int n = 1; n <= 4; ++n) {  // page 1, top to bottom
        const std::size_t at = text->find("Check number " + std::to_string(n));
        EXPECT_LT(at, pageBreak);
        EXPECT_GE(at, last);
        last = at;
    }
    EXPECT_GT(text->find("Check number 5"), pageBreak);
}

TEST_F(CheckFormRender, ACancelledPrintDialogPrintsNothing) {
    form_ = formtest::Form({{20, 40, 1, 3, 11, "Payee", "", "Jane"}, {40, 40, 198, 0, 0, "", "", "Memo"}});
    int asked = 0;
    // Answers the dialog with false, which is Cancel, and counts the questions. One is expected:
    // after the refusal nothing further is asked.
    platform::SetPrintDialogAnswerer([&](platform::PrintDialogKind) { return ++asked, false; });
    PMPrintSettings settings = nullptr;
    EXPECT_FALSE(SETPRINTUNIT_PREPARETOPRINT(form_, false, settings));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(GLOBALVARIABLES_CANCELPRINT);
    EXPECT_TRUE(SETPRINTUNIT_ABORTED);
    EXPECT_EQ(GetQDGlobalsThePort(), port_);
    EXPECT_TRUE(printed().empty());
    EXPECT_EQ(platform::LastPrintedPDF(), "");
}

TEST_F(CheckFormRender, AFailedJobIsNoPrintedCheckAndIsEndedAnyway) {
    form_ = formtest::Form({{20, 40, 1, 3, 11, "Payee", "", "Jane"}, {40, 40, 198, 0, 0, "", "", "Memo"}});
    // A plain file cannot hold a folder, so the print folder below it cannot be made and the job
    // fails although nobody cancelled it.
    writeFile("blocker", "a file where the print folder should be");
    platform::SetPrintFolder(home() + "/blocker/Printed");
    PMPrintSettings settings = nullptr;
    // A failure is reported like a cancel: false, with both flags set. The page must be closed and
    // the settings released as well, or the next job would start on top of this one.
    EXPECT_FALSE(SETPRINTUNIT_PREPARETOPRINT(form_, false, settings));
    EXPECT_TRUE(GLOBALVARIABLES_CANCELPRINT);
    EXPECT_TRUE(SETPRINTUNIT_ABORTED);
    EXPECT_FALSE(PageOpen());
    EXPECT_EQ(settings, nullptr);

    // No half-open job was left: the next check prints.
    GLOBALVARIABLES_CANCELPRINT = false;
    platform::SetPrintFolder(printFolder());
    EXPECT_TRUE(SETPRINTUNIT_PREPARETOPRINT(form_, false, settings));
    EXPECT_FALSE(SETPRINTUNIT_ABORTED);
    // One document in all: the failed job left none.
    EXPECT_EQ(printed().size(), 1u);
}

// A test print draws the sample texts in place of the check's values, so the payee shows as
// "Sample Payee" and not as "Jane".
TEST_F(CheckFormRender, ATestPrintShowsTheSampleTexts) {
    // Without a form it only offers to open one.
    ScriptedUser::Get().waitAlert().alertButton(2);
    SETPRINTUNIT_TESTTHEPRINT();
    ASSERT_NE(ScriptedUser::Get().lastAlert(), nullptr);
    EXPECT_EQ(ScriptedUser::Get().lastAlert()->alertID, 1041);
    EXPECT_EQ(ScriptedUser::Get().lastAlert()->texts.at(0), "There is no current checkform!  Do you want to open one?");
    EXPECT_TRUE(printed().empty());

    GLOBALVARIABLES_FIRSTTEMPLATE =
        formtest::Form({{20, 40, 1, 3, 11, "Sample Payee", "", "Jane"}, {40, 40, 1, 4, 7, "9,999.99", "", "12.00"}});
    // Set as if left over from a queue run, so that the check below shows the test print switching
    // it off.
    SETPRINTUNIT_RUNTHROUGHQUEUE = true;
    SETPRINTUNIT_TESTTHEPRINT();
    EXPECT_FALSE(SETPRINTUNIT_RUNTHROUGHQUEUE) << "a test print asks for the printer";
    EXPECT_FALSE(SETPRINTUNIT_TESTPRINTING);
    const auto text = pdfprobe::Text(platform::LastPrintedPDF());
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    EXPECT_NE(text->find("Sample Payee"), std::string::npos);
    EXPECT_NE(text->find("9,999.99"), std::string::npos);
    EXPECT_EQ(text->find("Jane"), std::string::npos);
}

// Twelve TAB-ended pieces: ten are drawn; a piece that does not fit goes to
// the next line at the left, without a leading ";".
TEST_F(CheckFormRender, ALongExplanationDrawsTenPiecesAndWraps) {
    std::string text;
    // Builds "a)Item number 1", TAB, ";b)Item number 2", TAB and so on up to l: the separator
    // stands at the start of each piece but the first.
    for (int n = 1; n <= 12; ++n) text += std::string(n == 1 ? "" : ";") + char('a' + n - 1) + ")Item number " +
                                          std::to_string(n) + "\t";
    SETPRINTUTILS_INCEXPLAINSSTR = Str255(text);
    // The second field is there because a list of one field draws nothing. Its "x" is left out
    // when the pieces are collected.
    form_ = formtest::Form({{300, 100, 1, 11, 11, "", "", ""}, {10, 10, 198, 0, 0, "", "", "x"}});
    const std::vector<platform::DrawOp> all = drawn(form_);
    std::vector<platform::DrawOp> pieces;
    for (const platform::DrawOp& op : all)
        if (op.op == "Text" && op.text != "x") pieces.push_back(op);
    ASSERT_EQ(pieces.size(), 10u);

    const SmallInt limit = CARBONSUPPORT_RETURNPRINTERPAGERECT().right;
    const SmallInt lh = LineHeight();
    // Follows the pen as the renderer should move it: h is where the next piece starts, v the
    // baseline of the current line.
    long h = 100, v = 300 + lh;
    int lines = 1;
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(n);
        std::string piece = std::string(n == 1 ? "" : ";") + char('a' + n - 1) + ")Item number " + std::to_string(n);
        // The piece is measured with its ";", and one that ends exactly at the limit still fits.
        // With pieces 100 wide and a limit of 540, starts at 100, 200, 300 and 400 fit; the next
        // would end at 600, so it moves down a line, back to 100, and loses its ";".
        if (h + Width(piece) > limit) {
            h = 100;
            v += lh;
            ++lines;
            piece.erase(0, 1);
        }
        EXPECT_EQ(pieces[std::size_t(n - 1)].text, piece);
        EXPECT_EQ(pieces[std::size_t(n - 1)].from.h, h);
        EXPECT_EQ(pieces[std::size_t(n - 1)].from.v, v);
        h += Width(piece);
    }
    // On a page wide enough for all ten pieces the loop would pass without ever trying the wrap.
    EXPECT_GE(lines, 2) << "the test must wrap";
    EXPECT_EQ(TextOp(port_, "k)Item number 11"), nullptr);

    // A piece is at most 32 characters; the text after the last TAB is none.
    SETPRINTUTILS_INCEXPLAINSSTR = Str255(std::string(40, 'W') + "\tafter the last tab");
    drawn(form_);
    int drawnTexts = 0;
    // Calls with an empty text are not counted, because they put nothing on the page.
    for (const platform::DrawOp& op : formtest::Texts(port_)) drawnTexts += op.text.empty() ? 0 : 1;
    EXPECT_EQ(drawnTexts, 2) << "one piece and the fixed text";
    EXPECT_NE(TextOp(port_, std::string(32, 'W')), nullptr);
    EXPECT_EQ(TextOp(port_, "after the last tab"), nullptr);
}

TEST_F(CheckFormRender, WhichFieldsAreNumbers) {
    struct Case {
        SmallInt kind, group;
        LongInt var;
        bool number;
    };
    // In these cases kinds 5, 13 and 14 are numbers, while for kind 1 the group and variable
    // decide. Group 4 has both: variable 7, the amount in figures, is a number, and variable 8,
    // the amount in words, is not. The explanation (group 11, variable 11) and the MICR check
    // number (group 20) are texts too.
    const Case cases[] = {
        {5, 0, 0, true},   {13, 3, 1, true},  {14, 3, 1, true},  {1, 5, 1, true},   {1, 9, 1, true},
        {1, 4, 1, true},   {1, 4, 7, true},   {1, 4, 8, false},  {1, 4, 11, true},  {1, 4, 12, true},
        {1, 4, 13, false}, {1, 10, 3, true},  {1, 18, 3, true},  {1, 11, 10, true}, {1, 11, 11, false},
        {1, 3, 11, false}, {1, 8, 1, false},  {1, 20, 1, false}, {6, 3, 1, false},  {1, 13, 7, false},
    };
    for (const Case& c : cases) {
        TemplateHndl f = formtest::NewField({0, 0, c.kind, c.group, c.var});
        EXPECT_EQ(SETPRINTUNIT_ITSANUMBER(f), c.number) << c.kind << " " << c.group << " " << c.var;
        formtest::DisposeForm(f);
    }
    // A missing field is simply not a number, so callers may ask without checking first.
    EXPECT_FALSE(SETPRINTUNIT_ITSANUMBER(nullptr));

    // Only digits remain; the decimal point goes as well, so "34.5" turns into 345 and not into a
    // rounded number.
    Str255 s("No. 12-34.5a");
    SETPRINTUNIT_REMOVENONNUMS(s);
    EXPECT_EQ(s.utf8(), "12345");
}

// ---- The dialogs no command calls ---------------------------------------------------

class CheckFormDialogs : public formtest::FormFixture {
protected:
    // The one scripted user of the process. A test queues the whole session before it calls the
    // dialog, because the call returns only when the dialog is over; finished() then tells whether
    // each step was used.
    ScriptedUser& user = ScriptedUser::Get();
};

// A reprint prints the typed number and the check keeps it: reprinting the
// same check again does not use up another number.
TEST_F(CheckFormDialogs, AReprintKeepsTheTypedNumber) {
    // The check number appears twice, in the first and the third field, with the payee between
    // them, so the test can see that both are updated and nothing else is.
    GLOBALVARIABLES_FIRSTTEMPLATE = formtest::Form(
        {{20, 40, 1, 4, 5, "99999", "", "1001"}, {40, 40, 1, 3, 11, "Payee", "", "Jane"}, {60, 40, 1, 4, 5, "9", "", "1001"}});
    GLOBALVARIABLES_CHECKNUMBER = 1001;
    // Item 9 holds the number and item 2 prints again. Typing "1x0!05" leaves 1005, both reprints
    // use it, and Return ends the dialog with answer 1.
    user.waitDialog(kAfterPrintDialog)
        .expectItemText(9, "1001")
        .type("1x0!05")  // letters and signs are swallowed
        .clickItem(2)
        .expectItemText(9, "1005")
        .clickItem(2)
        .expectItemText(9, "1005")
        .key("return");
    PMPrintSettings settings = nullptr;
    EXPECT_EQ(SETPRINTUNIT_HANDLEAFTERPRINT(settings), 1);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1005);
    EXPECT_EQ(printed().size(), 2u);
    for (TemplateHndl f : {GLOBALVARIABLES_FIRSTTEMPLATE, formtest::Nth(GLOBALVARIABLES_FIRSTTEMPLATE, 2)})
        EXPECT_EQ(Str255((**f).rec.nameText).utf8(), "1005");
    EXPECT_EQ(Str255((**formtest::Nth(GLOBALVARIABLES_FIRSTTEMPLATE, 1)).rec.nameText).utf8(), "Jane");
}

TEST_F(CheckFormDialogs, AReprintThatIsNotPrintedKeepsTheNumberAndKeysAnswer) {
    GLOBALVARIABLES_FIRSTTEMPLATE = formtest::Form({{20, 40, 1, 4, 5, "99999", "", "1001"}, {40, 40, 198, 0, 0, "", "", "x"}});
    // The print dialog is refused, so clicking item 2 in the script prints nothing.
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return false; });
    struct Case {
        const char* key;
        SmallInt answer;
    };
    // Escape and Command-W give answer 3, Enter gives 1. The refused reprint before the key does
    // not change the answer.
    for (const Case& c : {Case{"escape", 3}, Case{"cmd-w", 3}, Case{"enter", 1}}) {
        SCOPED_TRACE(c.key);
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        // The typed 1002 stays in the dialog after the refusal, yet the stored number must still
        // be 1001: it follows a successful print, not the typing.
        user.waitDialog(kAfterPrintDialog).type("1002").clickItem(2).expectItemText(9, "1002").key(c.key);
        PMPrintSettings settings = nullptr;
        EXPECT_EQ(SETPRINTUNIT_HANDLEAFTERPRINT(settings), c.answer);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001) << "a cancelled reprint changes no number";
    }
    EXPECT_TRUE(printed().empty());
}

TEST_F(CheckFormDialogs, CheckDatesAreCheckedBeforeAnythingIsStored) {
    GLOBALVARIABLES_TODAYSDATE = LongWord(platform::MacSeconds(2026, 5, 1));
    GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 4, 30));
    GLOBALVARIABLES_CHECKNUMBER = 1001;
    GLOBALVARIABLES_USEPP = false;
    // Each refused entry is followed directly by new typing, without a Tab, so the cursor must
    // return to the field that was refused. The fields are tried in the order paycheck date, pay
    // period, number. Item 6 is on while GLOBALVARIABLES_USEPP is false, and clicking item 7 turns
    // it on.
    user.waitDialog(kCheckDatesDialog)
        .expectItemText(10, "1001")
        .expectItemValue(6, 1)
        .type("13/45/26")
        .clickItem(1)
        .waitAlert()
        .alertButton(1)
        .type("5/14/26")
        .key("tab")
        .type("5/10")
        .clickItem(1)
        .waitAlert()
        .alertButton(1)
        .type("5/10/26")
        .key("tab")
        .type("20a1")
        .clickItem(1)
        .waitAlert()
        .alertButton(1)
        .type("2,001.")
        .clickItem(1)
        .waitAlert()
        .alertButton(1)
        .type("2001.")  // a number with a point in it is no check number
        .clickItem(1)
        .waitAlert()
        .alertButton(1)
        .type("2001")
        .clickItem(7)
        .clickItem(14)
        .clickItem(1);
    // The boxes go in with their starting state and come back as the user left them: 11 is not
    // touched and stays on, 14 is clicked once and goes from off to on.
    bool box11 = true, box14 = false;
    ASSERT_TRUE(SETPRINTUNIT_GETCHECKDATES(&box11, &box14));
    EXPECT_TRUE(user.finished());
    std::vector<std::string> alerts;
    for (const platform::ShownAlert& a : platform::ShownAlerts())
        if (a.alertID == utilities::kMessageAlert && !a.texts.empty()) alerts.push_back(a.texts.front());
    // Five alerts in this order: one for each date and three for the number, from "20a1", "2,001."
    // and "2001.".
    EXPECT_EQ(alerts, (std::vector<std::string>{"Sorry, but your \"Paycheck Date\" is in the incorrect format.",
                                                "Sorry, but your \"Pay Period\" is in the incorrect format.",
                                                "Invalid check number!  Please retry.",
                                                "Invalid check number!  Please retry.",
                                                "Invalid check number!  Please retry."}));
    EXPECT_TRUE(UTILITIES_SAMEDAY(GLOBALVARIABLES_TODAYSDATE, LongWord(platform::MacSeconds(2026, 5, 14))));
    EXPECT_TRUE(UTILITIES_SAMEDAY(GLOBALVARIABLES_TODAYSDATE2, LongWord(platform::MacSeconds(2026, 5, 10))));
    // The accepted pay period date is stored a second time as the period's end, so the two must
    // agree.
    EXPECT_EQ(GLOBALVARIABLES_PAYPERIODENDING, GLOBALVARIABLES_TODAYSDATE2);
    EXPECT_TRUE(GLOBALVARIABLES_USEPP);
    EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 2001);
    EXPECT_TRUE(box11);
    EXPECT_TRUE(box14);

    // Cancel stores nothing.
    user.waitDialog(kCheckDatesDialog).type("1/1/27").clickItem(6).clickItem(2);
    EXPECT_FALSE(SETPRINTUNIT_GETCHECKDATES());
    EXPECT_TRUE(GLOBALVARIABLES_USEPP);
    EXPECT_TRUE(UTILITIES_SAMEDAY(GLOBALVARIABLES_TODAYSDATE, LongWord(platform::MacSeconds(2026, 5, 14))));
}

// The check number and the dates as typed in the check-dates dialog: a
// whole number from 1 to 99999999 and dates on the calendar; anything else
// is refused with its field's message and Cancel then stores nothing.
TEST_F(CheckFormDialogs, CheckDatesDialogReadsTheNumberAndDatesStrictly) {
    const std::string kNumber = "Invalid check number!  Please retry.";
    const std::string kCheckDate = "Sorry, but your \"Paycheck Date\" is in the incorrect format.";
    // Each case changes one item, 10 for the number or 8 for the paycheck date, and leaves the
    // rest valid, so an alert can only come from that item. The number's upper limit is tried on
    // both sides: 99999999 passes and 100000000 does not. 99999999999 is too large for 32 bits and
    // must be refused, not wrapped to some smaller number.
    struct Case {
        const char* typed;
        DialogItemIndex item;
        const std::string* message;  // nullptr: accepted
    } cases[] = {
        {"", 10, &kNumber},          {" ", 10, &kNumber},        {"1,2,3", 10, &kNumber},      {"12.345", 10, &kNumber},
        {"-5", 10, &kNumber},        {"--1", 10, &kNumber},      {"1e5", 10, &kNumber},        {"99999999999", 10, &kNumber},
        {"0x10", 10, &kNumber},      {"12abc", 10, &kNumber},    {"0", 10, &kNumber},          {"100000000", 10, &kNumber},
        {"99999999", 10, nullptr},   {"02/30/26", 8, &kCheckDate}, {"13/01/26", 8, &kCheckDate}, {"00/10/26", 8, &kCheckDate},
        {"2/28/26", 8, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        GLOBALVARIABLES_TODAYSDATE = LongWord(platform::MacSeconds(2026, 5, 1));
        GLOBALVARIABLES_TODAYSDATE2 = LongWord(platform::MacSeconds(2026, 4, 30));
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        // Each case starts with an empty script and its own starting values, so steps left by a
        // failed case cannot run in the next dialog.
        user.clear();
        // The selection is made as a step of the script because the dialog does not exist yet at
        // this point. Selecting the whole text makes the typing replace it, whichever field has
        // the cursor at the start.
        user.waitDialog(kCheckDatesDialog).then([item = c.item] {
            SelectDialogItemText(GetDialogFromWindow(ScriptedUser::Get().frontWindow()), item, 0, 32767);
        });
        // Typing an empty text would leave the old value standing, so the empty case deletes the
        // selection instead.
        if (*c.typed)
            user.type(c.typed);
        else
            user.key("delete");
        user.clickItem(1);
        // After the alert the refused text is still in its field, so the user can correct it; here
        // item 2 cancels. "12abc" stays complete, unlike in the reprint dialog, where letters are
        // dropped while typing.
        if (c.message) user.waitAlert().alertButton(1).expectItemText(c.item, c.typed).clickItem(2);
        EXPECT_EQ(SETPRINTUNIT_GETCHECKDATES(), c.message == nullptr);
        EXPECT_TRUE(user.finished());
        if (c.message) {
            ASSERT_NE(user.lastAlert(), nullptr);
            EXPECT_EQ(user.lastAlert()->texts.front(), *c.message);
            EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1001);
            EXPECT_EQ(GLOBALVARIABLES_TODAYSDATE, LongWord(platform::MacSeconds(2026, 5, 1)));
        } else if (c.item == 10) {
            EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 99999999);
        } else {
            EXPECT_TRUE(UTILITIES_SAMEDAY(GLOBALVARIABLES_TODAYSDATE, LongWord(platform::MacSeconds(2026, 2, 28))));
        }
    }
}

}  // namespace

// Printing the queue: the printing instructions and pass tables, the W-2
// queue of the sample company printed pass by pass to PDF (sheets, boxes at
// their template positions, the text of the pages), a 1099 queue printed
// with a two-copy template (each form once), a printed selection file, the
// e-file start from the print dialog and a cancelled print.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "layout/LayoutWriter.h"
#include "layout/TemplateFiles.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Printing.h"
#include "platform/QuickDraw.h"
#include "platform/ScriptedUser.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"
#include "tests/yearend/ReportsFixture.h"
#include "tests/yearend/YearEndFixture.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"
#include "yearend/FormData.h"
#include "yearend/FormTemplates.h"
#include "yearend/QueuePrint.h"
#include "yearend/QueueWindow.h"
#include "yearend/W3Summary.h"
#include "yearend/W2ReportUtils.h"

namespace {

using namespace yearend;

// ---- Rules without the program -------------------------------------------------------

TEST(QueuePrintRules, PassesTakeTheirFormsPicturesAndTemplatePatterns) {
    struct Case {
        SmallInt pass;
        bool is1099;
        SmallInt kind;
        SmallInt perSheet, picture, extra;
        const char* pattern;
    } cases[] = {
        {1, false, 0, 2, 0, 25, "W2 Federal"},           {2, false, 0, 4, 8503, 25, "W2 Employer"},
        {3, false, 0, 1, 8504, 25, "W2 Employee"},       {1, true, 1, 3, 0, 0, "1099 Div Federal"},
        {1, true, 2, 3, 0, 0, "1099 Int Federal"},       {1, true, 3, 2, 0, 15, "1099 Misc Federal"},
        {2, true, 3, 4, 8505, 15, "1099 Misc Employer"}, {3, true, 1, 1, 8512, 0, "1099 Div Employee"},
        {2, true, 2, 4, 8514, 0, "1099 Int Employer"},   {4, true, 3, 2, 351, 15, "1099 Misc Federal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + std::string(" pass ") + std::to_string(c.pass));
        EXPECT_EQ(PassFormsPerSheet(c.pass, c.is1099, c.kind), c.perSheet);
        EXPECT_EQ(PassPictureID(c.pass, c.is1099, c.kind), c.picture);
        EXPECT_EQ(PictureExtraDown(c.is1099, c.kind), c.extra);
        if (c.pass <= 3) {
            EXPECT_EQ(PassTemplatePattern(c.pass, c.is1099, c.kind), c.pattern);
        }
    }
}

TEST(QueuePrintRules, InstructionsCarryTheSheetCountAndThePaper) {
    std::vector<std::string> strings;
    for (int i = 1; i <= 14; ++i) strings.push_back("s" + std::to_string(i));
    struct Case {
        SmallInt pass, sheets;
        std::map<std::size_t, std::string> rows;  // index from 1
    } cases[] = {
        {1, 3, {{13, "s13 3 sheets"}, {14, "of RED Copy As14"}, {6, "s6"}}},
        {2, 1, {{13, "s13 1 sheet"}, {14, "of precut papers14"}}},
        {3, 5, {{13, "s13 5 sheets"}, {14, "of precut papers14"}}},
        {4, 1, {{6, "Put 1s6"}, {8, "sheets8"}, {13, "s13"}}},
        {4, 2, {{6, "Put 2s6"}, {8, "sheetss8"}}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> rows = InstructionRows(strings, c.pass, c.sheets);
        ASSERT_EQ(rows.size(), 14u);
        for (const auto& [index, text] : c.rows) EXPECT_EQ(rows[index - 1], text) << "pass " << c.pass;
    }
    // The rows stop at the first empty string.
    strings[4].clear();
    EXPECT_EQ(InstructionRows(strings, 1, 2).size(), 4u);
}

// ---- With the sample company ------------------------------------------------------------

class QueuePrint : public yearendtest::YearEnd {
protected:
    using Step = std::function<void()>;

    void SetUp() override {
        YearEnd::SetUp();
        if (HasFatalFailure()) return;
        forms = GLOBALVARIABLES_ALTVREFS[kGovernmentFormsSlot];
        ASSERT_NE(forms, 0) << "the government forms folder";
        SetSheetObserverForTesting([this](SmallInt sheet) {
            GrafPtr page = nullptr;
            GetPort(&page);
            Sheet s;
            s.number = sheet;
            for (const platform::DrawOp& op : platform::DrawOps(page))
                if (op.op == "Text") s.texts.push_back(op);
            s.items = loaded();
            for (const TemplateRec& rec : s.items) {
                SmallInt family = 0;
                GetFNum(Str255(rec.fontName), &family);
                TextFont(family);
                TextSize(rec.fontSize);
                TextFace(Style(uint8_t(rec.fontStyle)));
                FontInfo info{};
                GetFontInfo(&info);
                s.lineHeights.push_back(SmallInt(info.ascent + info.leading));
                s.labelWidths.push_back(StringWidth(Str255(rec.label)));
            }
            sheets.push_back(std::move(s));
        });
    }
    void TearDown() override {
        SetSheetObserverForTesting(nullptr);
        W2REPORTS_VADJUSTMENT = W2REPORTS_HADJUSTMENT = 0;
        YearEnd::TearDown();
    }

    struct Sheet {
        SmallInt number = 0;
        std::vector<platform::DrawOp> texts;
        std::vector<TemplateRec> items;
        std::vector<SmallInt> lineHeights;
        std::vector<SmallInt> labelWidths;
        std::vector<std::string> words() const {
            std::vector<std::string> out;
            for (const platform::DrawOp& op : texts) out.push_back(op.text);
            return out;
        }
    };

    static std::vector<TemplateRec> loaded() {
        std::vector<TemplateRec> out;
        for (TemplateHndl i = LoadedFormTemplate(); i; i = (**i).next) out.push_back((**i).rec);
        return out;
    }

    // The steps run one after another, each when the one before is done;
    // a step appends what the user does next.
    void play(std::vector<Step> steps) {
        auto all = std::make_shared<std::vector<Step>>(std::move(steps));
        chain(all, 0);
    }
    void chain(const std::shared_ptr<std::vector<Step>>& all, std::size_t i) {
        if (i >= all->size()) return;
        user.then([this, all, i] {
            (*all)[i]();
            chain(all, i + 1);
        });
    }
    // A click on an icon button of the print dialog in front.
    Step clickIcon(DialogItemIndex item) {
        return [this, item] {
            const Rect r = MYICONUTILS_GETICONLOCATION(SmallInt(kQueuePrintIconBase + item));
            user.clickAt(GlobalOf(user.frontWindow(), Point{SmallInt((r.top + r.bottom) / 2), SmallInt((r.left + r.right) / 2)}));
        };
    }
    Step waitPrintDialog() {
        return [this] { user.waitDialog(kQueuePrintDialogID); };
    }
    static Point GlobalOf(WindowPtr window, Point local) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(window);
        LocalToGlobal(&local);
        SetPort(saved);
        return local;
    }
    // The printing instructions shown (item 22).
    static std::vector<std::string> instructionRows() {
        std::vector<std::string> rows;
        ListHandle list = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(platform::ScriptedUser::Get().frontWindow()), 22);
        if (!list) return rows;
        for (SmallInt r = 0; r < list->dataBounds.bottom; ++r) {
            char buf[256] = {};
            SmallInt len = sizeof buf;
            LGetCell(buf, &len, Cell{r, 0}, list);
            rows.emplace_back(buf, std::size_t(len));
        }
        return rows;
    }

    // Every filled W-2 box of the sheet is drawn at its template position
    // moved down by dv (left-aligned from its left, numbers ending at the
    // width of their format text); the number of boxes checked.
    static int checkPositions(const Sheet& sheet, SmallInt dv) {
        int checked = 0;
        for (std::size_t k = 0; k < sheet.items.size(); ++k) {
            const TemplateRec& rec = sheet.items[k];
            if (rec.kind != kFormW2Field) continue;
            const std::string value = Str255(rec.nameText).utf8();
            const std::string first = value.substr(0, value.find('\r'));
            if (first.empty()) continue;
            SCOPED_TRACE("variable " + std::to_string(rec.itemNumber) + " " + first);
            const SmallInt baseline = SmallInt(rec.top + dv + sheet.lineHeights[k]);
            const bool right =
                RightAligned(SheetKind::W2, int(rec.itemNumber)) && rec.itemNumber != 17 && rec.itemNumber != 39;
            const auto at = std::find_if(sheet.texts.begin(), sheet.texts.end(), [&](const platform::DrawOp& op) {
                if (op.text != first || op.from.v != baseline) return false;
                return right ? op.to.h == rec.left + sheet.labelWidths[k] : op.from.h == rec.left;
            });
            EXPECT_NE(at, sheet.texts.end());
            ++checked;
        }
        return checked;
    }

    // A template of two forms a sheet showing each form's recipient name.
    void writeTwoUpTemplate(const char* name) {
        ASSERT_EQ(WriteLayoutFile(Str255(name), forms, kReportLayoutType, yearendtest::TwoUpRecipientTemplate()), noErr);
    }
    // Three queued 1099-DIV forms for R1, R2, R3 (in `queue`).
    static void queueThreeDivs(const char* queue) {
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE(Write1099QueueRecord(
                queue,
                yearendtest::Ten99({{k1099RecipientName, "R" + std::to_string(n)}, {kDivOrdinary, std::to_string(100 * n) + ".00"}}),
                -1));
    }

    LongInt forms = 0;
    std::vector<Sheet> sheets;
};

// Each pass in turn on the company's two W-2s: the dialog comes back on the
// next pass, and a run of pass p prints sheets of its forms per sheet.
TEST_F(QueuePrint, TheW2QueuePrintsPassByPassToPDF) {
    ASSERT_EQ(QueueEveryW2("Sample Company\r12 Main St\rSpringfield, IL  62701", "36-1234567"), 2);
    std::vector<W2QData> queue;
    ASSERT_TRUE(ReadW2Queue(queue));
    std::vector<std::string> pdfs;
    std::vector<std::size_t> sheetsAfter;
    const std::string screens = testsupport::ScreensFolder("yearend");
    auto afterRun = [&] {
        pdfs.push_back(platform::LastPrintedPDF());
        sheetsAfter.push_back(sheets.size());
    };
    user.clear();
    play({waitPrintDialog(),
          [&] {
              user.expectItemValue(11, 1).expectItemValue(13, 0).expectItemText(23, "Pass 1: Federal copy");
              user.screenshot(screens + "/queue-print-dialog.png");
              const std::vector<std::string> rows = instructionRows();
              ASSERT_GE(rows.size(), 14u);
              // The instructions show whole lines: the last one is not cut in half.
              if (ListHandle list = CUSTOMLISTS_LISTOFITEM(GetDialogFromWindow(user.frontWindow()), 22)) {
                  ASSERT_GT(list->cellSize.v, 0);
                  EXPECT_EQ((list->rView.bottom - list->rView.top) % list->cellSize.v, 0);
              }
              EXPECT_EQ(rows[12], "this pass needs 1 sheet");
              EXPECT_EQ(rows[13], "of RED Copy A, and a few spares.");
          },
          clickIcon(2), waitPrintDialog(),
          [&] {
              afterRun();
              user.expectItemValue(13, 1).expectItemValue(11, 0).expectItemText(23, "Pass 2: Employer copy");
          },
          clickIcon(2), waitPrintDialog(),
          [&] {
              afterRun();
              user.expectItemValue(15, 1);
              EXPECT_EQ(instructionRows().at(12), "this pass needs 2 sheets");
          },
          clickIcon(2), waitPrintDialog(),
          [&] {
              afterRun();
              user.expectItemValue(15, 1).clickItem(1);
          }});
    W2REPORTS_PRINTW2QUEUE(false, nullptr);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(sheetsAfter, (std::vector<std::size_t>{1, 2, 4})) << "pass 1 one sheet, pass 2 one, pass 3 one a form";

    // Pass 1: both forms on the sheet, every filled box at its template position.
    const Sheet& federal = sheets[0];
    EXPECT_GT(checkPositions(federal, 0), 30) << "the boxes of two W-2s";
    for (const W2QData& w2 : queue) {
        const std::vector<std::string> words = federal.words();
        EXPECT_NE(std::find(words.begin(), words.end(), W2QField(w2, kW2SSN)), words.end()) << W2QField(w2, kW2SSN);
    }
    // Pass 3: one employee a sheet, that employee in all four copies.
    for (std::size_t s = 0; s < 2; ++s) {
        const std::vector<std::string> words = sheets[2 + s].words();
        const std::string ssn = W2QField(queue[s], kW2SSN);
        EXPECT_EQ(std::count(words.begin(), words.end(), ssn), 4) << ssn;
        EXPECT_EQ(std::count(words.begin(), words.end(), W2QField(queue[1 - s], kW2SSN)), 0);
    }

    // The documents: as many pages as sheets, the forms' texts on them.
    const std::vector<int> pages = {1, 1, 2};
    for (std::size_t run = 0; run < pdfs.size(); ++run) {
        ASSERT_FALSE(pdfs[run].empty());
        const auto info = pdfprobe::Probe(pdfs[run]);
        if (!info) GTEST_SKIP() << "pdfinfo is not installed";
        EXPECT_EQ(info->pages, pages[run]) << "run " << run + 1;
    }
    int exitCode = 0;
    pdfprobe::Run({"pdftoppm", "-r", "80", "-png", "-f", "1", "-singlefile", pdfs[0], screens + "/queue-print-federal"},
                  &exitCode);
    pdfprobe::Run({"pdftoppm", "-r", "80", "-png", "-f", "1", "-singlefile", pdfs[2], screens + "/queue-print-employee"},
                  &exitCode);
    const auto text = pdfprobe::Text(pdfs[0]);
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    for (const W2QData& w2 : queue)
        for (int field : {kW2SSN, kW2LastName})
            EXPECT_NE(text->find(W2QField(w2, field)), std::string::npos) << W2QField(w2, field);
    EXPECT_NE(text->find("36-1234567"), std::string::npos);
}

// Three 1099-DIV forms with a template of two forms a sheet: two sheets, each
// form exactly once, counted by the template and not by the paper's three.
TEST_F(QueuePrint, A1099QueuePrintsEachFormOnceWithTheTemplatesCount) {
    writeTwoUpTemplate("1099 Div Federal Two Up");
    if (HasFatalFailure()) return;
    ASSERT_EQ(HDelete(0, forms, Str255("1099 Div Employer")), noErr) << "the shipped employer copy";
    queueThreeDivs(kDivQueueName);
    V11W2REPORTS_TEN99QUEUENAME = Str255(kDivQueueName);
    W2REPORTUTILS_WHICH1099 = k1099Div;
    user.clear();
    play({waitPrintDialog(),
          [&] {
              user.popup(19, "1099 Div Federal Two Up");
          },
          [&] {
              EXPECT_EQ(instructionRows().at(12), "this pass needs 2 sheets");
          },
          clickIcon(25), waitPrintDialog(),
          // Pass 2 has no "1099 Div Employer" template: nothing to edit.
          [&] { user.expectItemValue(13, 1).expectItemValue(20, 0); }, clickIcon(6),
          [&] { user.waitAlert().alertButton(1); }, waitPrintDialog(),
          // The alert's text took the text parameters: the heading names the queue again.
          [&] { user.expectItemText(8, "Print the 1099 queue").clickItem(1); }});
    V11W2REPORTS_PRINTW2QUEUE(true, nullptr);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_NE(user.lastAlert(), nullptr);
    const std::vector<std::string>& said = user.lastAlert()->texts;
    EXPECT_NE(std::find_if(said.begin(), said.end(),
                           [](const std::string& t) { return t.find("haven't selected") != std::string::npos; }),
              said.end());
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].words(), (std::vector<std::string>{"R1", "R2"}));
    EXPECT_EQ(sheets[1].words(), (std::vector<std::string>{"R3"}));
    const auto info = pdfprobe::Probe(platform::LastPrintedPDF());
    if (info) {
        EXPECT_EQ(info->pages, 2);
    }
}

// A selection file prints only its forms; the current 1099 queue stays.
TEST_F(QueuePrint, ASelectionFilePrintsOnlyItsFormsAndLeavesTheQueueName) {
    writeTwoUpTemplate("1099 Div Federal Two Up");
    if (HasFatalFailure()) return;
    queueThreeDivs(kDivQueueName);
    for (const char* name : {"R1", "R3"})
        ASSERT_TRUE(Write1099QueueRecord(kQueueSelectionName, yearendtest::Ten99({{k1099RecipientName, name}}), -1));
    V11W2REPORTS_TEN99QUEUENAME = Str255(kDivQueueName);
    W2REPORTUTILS_WHICH1099 = k1099Div;
    user.clear();
    play({waitPrintDialog(), [&] { user.popup(19, "1099 Div Federal Two Up"); }, clickIcon(25), waitPrintDialog(),
          [&] {
              EXPECT_EQ(Str255(V11W2REPORTS_TEN99QUEUENAME).utf8(), kQueueSelectionName) << "while it prints";
              user.clickItem(1);
          }});
    V11W2REPORTS_PRINTW2QUEUE(true, nullptr, Str255(kQueueSelectionName));
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].words(), (std::vector<std::string>{"R1", "R3"}));
    EXPECT_EQ(Str255(V11W2REPORTS_TEN99QUEUENAME).utf8(), kDivQueueName);

    // Also when the run ends early.
    user.clear();
    user.waitDialog(kQueuePrintDialogID);
    EXPECT_THROW(V11W2REPORTS_PRINTW2QUEUE(true, nullptr, Str255(kQueueSelectionName)), platform::ScriptFailure);
    EXPECT_EQ(Str255(V11W2REPORTS_TEN99QUEUENAME).utf8(), kDivQueueName);
}

// "eFile W2s" starts the electronic filing (its save dialog, cancelled here);
// the print dialog comes back on the same pass.
TEST_F(QueuePrint, EFileStartsTheElectronicFiling) {
    ASSERT_EQ(QueueEveryW2("Sample Company", "36-1234567"), 2);
    user.clear();
    play({waitPrintDialog(),
          [&] {
              clickIcon(26)();
              user.cancelSave();
          },
          waitPrintDialog(),
          [&] { user.expectItemValue(11, 1).clickItem(1); }});
    W2REPORTS_PRINTW2QUEUE(false, nullptr);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_TRUE(sheets.empty());
}

// A cancelled print dialog prints nothing and the dialog comes back on the
// next pass; Page Align moves the print; Sample prints one sheet and keeps
// the pass.
TEST_F(QueuePrint, CancelledPrintMovesOnAlignedSampleKeepsThePass) {
    ASSERT_EQ(QueueEveryW2("Sample Company", "36-1234567"), 2);
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind kind) { return kind != platform::PrintDialogKind::Print; });
    user.clear();
    play({waitPrintDialog(), clickIcon(2), waitPrintDialog(),
          [&] {
              EXPECT_TRUE(sheets.empty());
              user.expectItemValue(13, 1);
              platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return true; });
          },
          clickIcon(4),
          [&] { user.waitDialog(kAlignDialogID).type("10").clickItem(10).clickItem(1); },
          waitPrintDialog(), clickIcon(3), waitPrintDialog(), [&] { user.expectItemValue(13, 1).clickItem(1); }});
    W2REPORTS_PRINTW2QUEUE(false, nullptr);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    ASSERT_EQ(sheets.size(), 1u) << "the sample";
    // The employer sheet of the first forms, 10 points lower.
    EXPECT_EQ(W2REPORTS_VADJUSTMENT, 10);
    EXPECT_GT(checkPositions(sheets[0], 10), 30);
    const auto info = pdfprobe::Probe(platform::LastPrintedPDF());
    if (info) {
        EXPECT_EQ(info->pages, 1);
    }
}

// The box-14 sums of the W-2s placed add in 64 bits: two W-2s of
// 15,000,000.00 under code D make a subtotal of 30,000,000.00, shown whole.
TEST_F(QueuePrint, Box14SubtotalsPassingThirtyTwoBitsAreWhole) {
    SetBox14Code(W2REPORTUTILS_THEW2MATCH, 1, "D");
    std::fill(std::begin(W2REPORTUTILS_THESUBTOTALS), std::end(W2REPORTUTILS_THESUBTOTALS), 0);
    for (int i = 0; i < 2; ++i) yearend::AddBox14Sums(Str255("D 15,000,000.00"));
    EXPECT_EQ(W2REPORTUTILS_THESUBTOTALS[1], int64_t(3000000000));
    EXPECT_EQ(W2REPORTS_GETFIELD16SUBTOTALS().utf8(), "D 30,000,000.00\r");
}

// A subtotal copy of a federal sheet: box 14 shows the code sums, the
// employee's address, box 12a and the state IDs are empty, the employer stays.
TEST_F(QueuePrint, ASubtotalCopyShowsTheBox14SumsOnly) {
    W2REPORTS_READW2TEMP(Str255("W2 Federal"), forms);
    ASSERT_NE(LoadedFormTemplate(), nullptr);
    SetBox14Code(W2REPORTUTILS_THEW2MATCH, 1, "A");
    SetBox14Code(W2REPORTUTILS_THEW2MATCH, 3, "C");
    W2REPORTUTILS_THESUBTOTALS[1] = 1500;
    W2REPORTUTILS_THESUBTOTALS[2] = 0;
    W2REPORTUTILS_THESUBTOTALS[3] = 250;
    for (Str255* table : {W2REPORTS_CNAME, W2REPORTS_ENAME, W2REPORTS_FIELD16, W2REPORTS_FIELD17, W2REPORTS_STATEID,
                          W2REPORTS_STATEID2}) {
        table[1] = Str255("keep");
        table[2] = Str255("old");
    }
    W2REPORTS_FILLONEW2SUMMARYPAGE(2, 5);
    EXPECT_EQ(W2REPORTS_CNAME[2].utf8(), "old");
    EXPECT_EQ(W2REPORTS_FIELD16[2].utf8(), "A 15.00\rC 2.50\r");
    for (Str255* table : {W2REPORTS_ENAME, W2REPORTS_FIELD17, W2REPORTS_STATEID, W2REPORTS_STATEID2})
        EXPECT_TRUE(table[2].empty());
    EXPECT_EQ(W2REPORTS_ENAME[1].utf8(), "keep") << "other copies untouched";
}

}  // namespace

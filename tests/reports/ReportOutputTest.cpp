/*
 * Drives report output from both ends: fields written to a text file, and recorded pages printed
 * to PDF, shown on screen or saved as text. The tests fill a global chain of page pictures or an
 * open file, call the delivery code, then look at the files left under the test's home folder.
 * Answers to dialogs are scripted before the call that brings the dialog up, because the call does
 * not return until it has been answered. The chain, the last error, the print-dialog counter and
 * the scripted user are shared state, so the order of steps within a test matters. Checks on PDF
 * contents depend on an external tool and are skipped without it.
 */
#include "reports/framework/ReportUtils.h"
#include "reports/framework/ReportText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Fonts.h"
#include "platform/Pictures.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "tests/platform/PdfProbe.h"
#include "tests/reports/ReportPrintFixture.h"

namespace fs = std::filesystem;

namespace {

// Adds to the print fixture the helpers that count printed PDFs, open a Mac text file in Documents
// and list what is left there.
class ReportOutputTest : public ReportPrintFixture {
protected:
    void SetUp() override {
        ReportPrintFixture::SetUp();
        // Cleared after the base set-up so that values inherited from the shell running the tests
        // cannot reach the printing code; the tests expect their PDFs under the test's own home.
        unsetenv("PAYROLL_PRINT_FOLDER");
        unsetenv("PAYROLL_PRINT_COMMAND");
    }

    // Records a report of n pages the way generators do; page i shows "Page i".
    static void RecordReport(int n) {
        // The words matter: the chain-order test searches the PDF's text for "Page 1", "Page 2"
        // and "Page 3".
        RecordPages(n, [](int i) { return "Page " + std::to_string(i); });
    }

    std::string printedFolder() const { return home() + "/Documents/Zeruvu Varezev/Printed"; }
    int pdfCount() const {
        int n = 0;
        // With an error code, a folder that does not exist yields an empty iteration instead of an
        // exception, so a test in which nothing was printed gets 0.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(printedFolder(), ec))
            if (e.path().extension() == ".pdf") ++n;
        return n;
    }

    // Opens a new text file in Documents for writing (or reading only).
    SmallInt OpenTextFile(SignedByte permission = fsRdWrPerm) {
        SmallInt vRefNum = 0;
        LongInt dirID = 0;
        EXPECT_EQ(FindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &vRefNum, &dirID), noErr);
        // The result is not checked here; the open below decides whether the helper succeeded.
        // With fsRdPerm this still creates the file, and the reference returned refuses writes.
        HCreate(vRefNum, dirID, Str255("report.txt"), GLOBALVARIABLES_G_GLOBALTEXTFILELINK, FourCC("TEXT"));
        SmallInt ref = 0;
        EXPECT_EQ(HOpenDF(vRefNum, dirID, Str255("report.txt"), permission, &ref), noErr);
        return ref;
    }
    std::string textFile() const { return readFile("Documents/report.txt"); }

    // A text report of last month in Documents/report.txt.
    void MakeOldReport() {
        // Made through the File Manager first, so that the file exists with its creator and type
        // before its contents are put in from outside.
        SmallInt ref = OpenTextFile();
        FSClose(ref);
        writeFile("Documents/report.txt", "last month\r");
    }

    // The names in Documents (scratch files included).
    std::vector<std::string> DocumentsListing() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home() + "/Documents", ec)) {
            const std::string name = e.path().filename().string();
            // Leaves out "._name" companions, which hold the resource fork and Finder information
            // of a file already listed. A name starting with "._._" is kept, so the companion of a
            // dot-underscore file still shows up as a leftover.
            if (name.rfind("._", 0) != 0 || name.rfind("._._", 0) == 0) names.push_back(name);
        }
        // Directory order is unspecified; sorting lets the result be compared with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // One scripted user for the process, not one per test: steps queued here are used up by the
    // dialogs that follow, and finished() tells whether any are left.
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
};

// ---------------------------------------------------------------------------
// Text fields
// ---------------------------------------------------------------------------

TEST_F(ReportOutputTest, PutLineWritesEscapedFieldAndTerminator) {
    struct Case {
        std::string line;
        bool endOfLine;
        std::string written;
    };
    const std::string accented = "\x8E";  // a MacRoman accented letter, written as UTF-8
    // The terminator is a tab between fields and a carriage return at the end of a line, even for
    // an empty field. Inside a field, a return or tab becomes a backslash and a letter, while a
    // line feed and the DEL byte are dropped.
    const std::vector<Case> cases = {
        {"", false, "\t"},
        {"", true, "\r"},
        {"A\rB\tC", false, "A\\rB\\tC\t"},
        {"x\ny\x7F" + accented + "z", true, "xy\xC3\xA9z\r"},
        {"Gross Pay", true, "Gross Pay\r"},
    };
    SmallInt ref = OpenTextFile();
    std::string expected;
    for (const Case& c : cases) {
        PutLine(Str255::fromBytes(c.line), ref, c.endOfLine);
        EXPECT_EQ(GLOBALVARIABLES_THEERR, noErr);
        expected += c.written;
    }
    FSClose(ref);
    EXPECT_EQ(textFile(), expected);
    Str255 plain = Str255::fromBytes("x" + accented + "y");
    // Called directly, the check edits its argument in place and drops the accented letter that
    // PutLine had written as UTF-8 above.
    REPORTUTILS_CHECKLINEFORTEXT(plain);
    EXPECT_EQ(std::string(plain.bytes()), "xy") << "a plain-text export keeps ASCII only";
}

TEST_F(ReportOutputTest, EscapedFieldStopsAtTheCapWithoutHalfAnEscape) {
    // 255 carriage returns: 127 whole escapes fit; the 128th would leave a
    // lone backslash at byte 255 and is left out.
    Str255 returns = Str255::fromBytes(std::string(255, '\r'));
    // Works on a copy, because the check changes its argument and the unescaped returns are needed
    // again for PutLine below.
    Str255 escaped = returns;
    REPORTUTILS_CHECKLINEFORTEXT(escaped);
    std::string pairs;
    // 127 escapes of two bytes make 254, one short of the 255-byte cap.
    for (int i = 0; i < 127; ++i) pairs += "\\r";
    EXPECT_EQ(std::string(escaped.bytes()), pairs);

    // A field that reaches the cap on a plain byte keeps all 255 bytes; one
    // that reaches it in the middle of an escape stops before the escape.
    Str255 plainThenTab = Str255::fromBytes(std::string(254, 'a') + "\tb");
    // After 254 plain bytes the tab's escape would need bytes 255 and 256. The field ends there:
    // the "b" is not moved up into the one free byte.
    REPORTUTILS_CHECKLINEFORTEXT(plainThenTab);
    EXPECT_EQ(std::string(plainThenTab.bytes()), std::string(254, 'a'));
    // Here 253 plain bytes and a two-byte escape make exactly 255, so the escape is kept whole and
    // the "b" has no room.
    Str255 exact = Str255::fromBytes(std::string(253, 'a') + "\tb");
    REPORTUTILS_CHECKLINEFORTEXT(exact);
    EXPECT_EQ(std::string(exact.bytes()), std::string(253, 'a') + "\\t");

    SmallInt ref = OpenTextFile();
    // The same cap holds through PutLine, and the terminator is added after the capped text, not
    // counted in it.
    PutLine(returns, ref, false);
    REPORTUTILS_PUTLINENOCHECK(Str255::fromBytes("A\rB"), ref, true);  // unescaped
    FSClose(ref);
    EXPECT_EQ(textFile(), pairs + "\t" + "A\rB\r");
}

// The file is opened for reading only, so writing fails; PutLine returns nothing to its caller
// here, and the failure is read from the global error.
TEST_F(ReportOutputTest, PutLineKeepsTheTerminatorsStatus) {
    SmallInt ref = OpenTextFile(fsRdPerm);
    PutLine(Str255("abc"), ref, true);
    EXPECT_NE(GLOBALVARIABLES_THEERR, noErr);
    FSClose(ref);
    EXPECT_EQ(textFile(), "");
}

// ---------------------------------------------------------------------------
// Printing the chain
// ---------------------------------------------------------------------------

TEST_F(ReportOutputTest, ThreePagesPrintAsOneDocumentInChainOrder) {
    RecordReport(3);
    ASSERT_EQ(reportutils::PreviewPageCount(), 3);
    Rect frame{};
    QDGetPictureBounds((**GLOBALVARIABLES_FIRSTPREVIEW).picture, &frame);
    // The frame is 592 wide and 792 high with its origin at -18, -18: 574 + 18 and 774 + 18.
    EXPECT_TRUE(frame.top == -18 && frame.left == -18 && frame.bottom == 774 && frame.right == 574);

    // Printing draws into a port of its own, so the caller's current port has to be put back
    // afterwards.
    GrafPtr before = GetQDGlobalsThePort();
    PrintthePicts(true);
    EXPECT_EQ(GetQDGlobalsThePort(), before);
    EXPECT_EQ(printDialogs_, 1);
    EXPECT_EQ(pdfCount(), 1);
    EXPECT_EQ(reportutils::PreviewPageCount(), 3);  // printing releases nothing
    const std::string pdf = platform::LastPrintedPDF();
    // The file name is the job name followed by the test clock's date and time, which is why a
    // later print in the same second needs another job name or an advanced clock.
    EXPECT_EQ(pdf, printedFolder() + "/Zeruvu Payroll 2026-12-12 093000.pdf");

    auto info = pdfprobe::Probe(pdf);
    // Skipping leaves the test at this point, so everything that does not need the tool is checked
    // before it.
    if (!info) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: the PDF's pages were not checked";
    EXPECT_EQ(info->pages, 3);
    ASSERT_EQ(info->sizes.size(), 3u);
    // US Letter in points: 8.5 by 11 inches at 72 to the inch.
    for (const auto& [w, h] : info->sizes) {
        EXPECT_DOUBLE_EQ(w, 612);
        EXPECT_DOUBLE_EQ(h, 792);
    }
    if (auto text = pdfprobe::Text(pdf)) {
        // Only p3 needs its own check: npos is the largest value, so a lost "Page 1" or "Page 2"
        // would fail the comparison below.
        std::size_t p1 = text->find("Page 1"), p2 = text->find("Page 2"), p3 = text->find("Page 3");
        ASSERT_NE(p3, std::string::npos) << *text;
        EXPECT_TRUE(p1 < p2 && p2 < p3) << *text;
    }
}

TEST_F(ReportOutputTest, DialogOnlyWhenAskedAndNoBundleIsPrinting) {
    RecordReport(2);
    struct Case {
        bool bypass;
        bool showDialog;
        int dialogs;
    };
    // The remaining combination, no bundle and a dialog asked for, is the one that does show a
    // dialog and is covered by the tests around this one.
    const Case cases[] = {{true, true, 0}, {false, false, 0}, {true, false, 0}};
    int pdfs = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bypass) + " " + std::to_string(c.showDialog));
        printDialogs_ = 0;
        acceptPrint_ = false;  // a dialog, were one shown, would cancel
        GLOBALVARIABLES_BYPASSPRINTDLOG = c.bypass;
        platform::AdvanceClockForTesting(60);  // a new second, a new file name
        PrintthePicts(c.showDialog);
        EXPECT_EQ(printDialogs_, c.dialogs);
        // The folder is not emptied between cases, so the expected count grows by one each time:
        // 1, 2, 3.
        EXPECT_EQ(pdfCount(), ++pdfs);
    }
    // Default settings leave the job unnamed.
    EXPECT_EQ(fs::path(platform::LastPrintedPDF()).filename().string().rfind("Untitled ", 0), 0u);
}

TEST_F(ReportOutputTest, CancelledPrintDialogPrintsNothing) {
    RecordReport(2);
    acceptPrint_ = false;
    GrafPtr before = GetQDGlobalsThePort();
    PrintthePicts(true);
    EXPECT_EQ(printDialogs_, 1);
    EXPECT_EQ(GetQDGlobalsThePort(), before);
    EXPECT_EQ(pdfCount(), 0);
    EXPECT_TRUE(platform::LastPrintedPDF().empty());
    EXPECT_EQ(reportutils::PreviewPageCount(), 2);

    // The single-picture route puts up its own dialog when it is given no settings, and cancelling
    // that one must print nothing either.
    PrintPict((**GLOBALVARIABLES_FIRSTPREVIEW).picture, nullptr);
    EXPECT_EQ(printDialogs_, 2);
    EXPECT_EQ(pdfCount(), 0);
}

// No pages are recorded. The dialog is still shown and accepted, yet a document without pages must
// not leave a PDF behind.
TEST_F(ReportOutputTest, EmptyChainAfterTheDialogLeavesNoFile) {
    PrintthePicts(true);
    EXPECT_EQ(printDialogs_, 1);
    EXPECT_EQ(pdfCount(), 0);
}

TEST_F(ReportOutputTest, PrintPictPrintsOnePageAndLeavesCallersSettings) {
    RecordReport(1);
    REPORTUTILS_THEPICFRAME = Rect{0, 0, 792, 592};
    PrintPict((**GLOBALVARIABLES_FIRSTPREVIEW).picture, nullptr);
    EXPECT_EQ(printDialogs_, 1);
    EXPECT_EQ(pdfCount(), 1);

    // While a bundle prints: no dialog, and the caller's settings are used
    // and stay the caller's.
    GLOBALVARIABLES_BYPASSPRINTDLOG = true;
    PMPrintSettings mine = nullptr;
    ASSERT_EQ(PMCreatePrintSettings(&mine), noErr);
    PMSetJobName(mine, "Bundle");
    PrintPict((**GLOBALVARIABLES_FIRSTPREVIEW).picture, mine);
    EXPECT_EQ(printDialogs_, 1);
    EXPECT_EQ(fs::path(platform::LastPrintedPDF()).filename().string(), "Bundle 2026-12-12 093000.pdf");
    std::string name;
    // Reading the name back shows that PrintPict neither released nor renamed the settings it was
    // lent; the caller still has to release them.
    EXPECT_EQ(PMGetJobName(mine, &name), noErr);
    EXPECT_EQ(name, "Bundle");
    PMRelease(mine);

    auto info = pdfprobe::Probe(platform::LastPrintedPDF());
    if (!info) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: the PDF's pages were not checked";
    EXPECT_EQ(info->pages, 1);
}

// ---------------------------------------------------------------------------
// Destinations and the chain
// ---------------------------------------------------------------------------

TEST_F(ReportOutputTest, DestinationsAndRelease) {
    RecordReport(2);
    // Passed by reference and starts as true, so an unwanted reset to false would be noticed.
    bool nextEmployee = true;
    user.waitWindowStarting("Report Preview:").clickCloseBox();  // the close box keeps the answer
    reportutils::DeliverReport(Screen, nextEmployee, 0);
    EXPECT_TRUE(user.finished());
    EXPECT_TRUE(nextEmployee);
    ASSERT_EQ(reportutils::ScreenPreviews().size(), 1u);
    ASSERT_EQ(reportutils::ScreenPreviews()[0].size(), 2u);
    // Follows the chain by hand from the first page to the next, to compare the second page on
    // screen with the recorded picture byte for byte.
    PicHandle second = (**(**GLOBALVARIABLES_FIRSTPREVIEW).next).picture;
    EXPECT_EQ(reportutils::ScreenPreviews()[0][1], platform::PictureBytes(second));
    EXPECT_EQ(pdfCount(), 0);

    // The same chain goes to a second destination: delivering to the screen must not have used it
    // up. It lives until DisposePreviewChain.
    reportutils::DeliverReport(Printer, nextEmployee, 0);
    EXPECT_EQ(printDialogs_, 1);
    EXPECT_EQ(pdfCount(), 1);

    reportutils::DisposePreviewChain();
    EXPECT_EQ(GLOBALVARIABLES_FIRSTPREVIEW, nullptr);
    HandlePreview(nextEmployee);  // an empty chain shows nothing
    EXPECT_EQ(reportutils::ScreenPreviews().size(), 1u);

    // A text file is handed to the user's text program: the program-choice
    // dialog comes up once the file is closed.
    SmallInt ref = 0;
    // The whole conversation is queued in advance: the save dialog is answered by
    // AskForTextReportFile, the program choice by DeliverReport. The check runs while the second
    // dialog is up, before Return is pressed.
    user.answerSave(home() + "/Documents/report.txt").waitDialog(kTextProgramDialogID).then([this] {
        EXPECT_EQ(textFile(), "Total\r");  // closed and in place before the dialog
    }).key("return");
    ASSERT_TRUE(reportutils::AskForTextReportFile(Str255("Payroll Summary"), ref));
    PutLine(Str255("Total"), ref, true);
    reportutils::DeliverReport(TextFile, nextEmployee, ref);
    EXPECT_TRUE(user.finished());
    // DeliverReport takes over the open file and closes it, so a caller must not use the reference
    // again.
    EXPECT_EQ(FSClose(ref), rfNumErr);  // already closed
    EXPECT_EQ(textFile(), "Total\r");
}

// ---------------------------------------------------------------------------
// The text-file destination
// ---------------------------------------------------------------------------

// The report is written beside the file the user chose and replaces it only
// when it is finished; then the program-choice dialog gives it its program,
// or, on Cancel, leaves it as saved without opening it.
TEST_F(ReportOutputTest, TextReportReplacesTheOldFileOnlyWhenFinished) {
    struct Case {
        const char* name;
        const char* answer;  // the key that ends the program-choice dialog
        bool kept;
    };
    for (const Case& c : {Case{"ok", "return", true}, Case{"cancel", "escape", true}}) {
        SCOPED_TRACE(c.name);
        // Put back for each case, since the pass before has replaced the old report with the new
        // one.
        MakeOldReport();
        SmallInt ref = 0;
        user.answerSave(home() + "/Documents/report.txt");
        ASSERT_TRUE(reportutils::AskForTextReportFile(Str255("Payroll Summary"), ref));
        PutLine(Str255("this month"), ref, true);
        EXPECT_EQ(textFile(), "last month\r") << "the old report stands while the new one is written";
        user.waitDialog(kTextProgramDialogID).key(c.answer);
        bool nextEmployee = false;
        reportutils::DeliverReport(TextFile, nextEmployee, ref);
        EXPECT_TRUE(user.finished());
        EXPECT_EQ(exists("Documents/report.txt"), c.kept);
        if (c.kept) {
            EXPECT_EQ(textFile(), "this month\r");
        }
        // Catches a temporary file left beside the report, which comparing the report's own text
        // would not show.
        EXPECT_EQ(DocumentsListing(), c.kept ? std::vector<std::string>{"report.txt"} : std::vector<std::string>{})
            << "no scratch file is left";
    }
}

// Markup characters become entities, each converted once, so the ampersand of a new entity is not
// escaped again. Returns, line feeds and tabs become spaces to keep the words apart, and other
// control bytes vanish.
TEST(ReportTextTest, EmployeeTextsInHTMLOpenNoTagAndMakeNoLine) {
    const struct {
        std::string macRoman;
        std::string html;
    } cases[] = {
        {"Smith & Sons", "Smith &amp; Sons"},
        {"<b>Bob</b>", "&lt;b&gt;Bob&lt;/b&gt;"},
        {"O'Neil \"Jr\"", "O&#39;Neil &quot;Jr&quot;"},
        {"Line\rtwo\nthree\tfour", "Line two three four"},
        {"bell\a\x7F", "bell"},
        {"Caf\x8E", "Caf\xC3\xA9"},  // MacRoman e-acute as UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(reportutils::HTMLText(c.macRoman), c.html) << c.macRoman;
}

// A person opens the text report with a text program of the desktop: it is
// written as UTF-8 ("\xD1" is the dash of the program's own text).
TEST_F(ReportOutputTest, TextReportIsWrittenAsUTF8) {
    SmallInt ref = 0;
    user.answerSave(home() + "/Documents/report.txt");
    ASSERT_TRUE(reportutils::AskForTextReportFile(Str255("Payroll Summary"), ref));
    PutLine(Str255::fromBytes("Caf\x8E \xD1 Jos\x8E"), ref, false);
    // Skipping the escapes does not skip the conversion: the MacRoman bullet is still written as
    // its three UTF-8 bytes.
    REPORTUTILS_PUTLINENOCHECK(Str255::fromBytes("\xA5"), ref, true);
    user.waitDialog(kTextProgramDialogID).key("return");
    bool nextEmployee = false;
    reportutils::DeliverReport(TextFile, nextEmployee, ref);
    EXPECT_EQ(textFile(), "Caf\xC3\xA9 \xE2\x80\x94 Jos\xC3\xA9\t\xE2\x80\xA2\r");
}

TEST_F(ReportOutputTest, TextReportThatCannotBeWrittenLeavesTheOldFile) {
    MakeOldReport();
    SmallInt ref = 0;
    user.answerSave(home() + "/Documents/report.txt").alertButton(1);
    ASSERT_TRUE(reportutils::AskForTextReportFile(Str255("Payroll Summary"), ref));
    PutLine(Str255("this month"), ref, true);
    // Armed after PutLine, so the write that fails is the first one made during DeliverReport.
    platform::test::FailNthWrite(1);  // the file's bytes never reach the disk
    bool nextEmployee = false;
    reportutils::DeliverReport(TextFile, nextEmployee, ref);
    EXPECT_TRUE(user.finished()) << "no program-choice dialog for a report that was not saved";
    // An assertion, because calling back() on an empty list would be undefined.
    ASSERT_FALSE(platform::ShownAlerts().empty());
    EXPECT_NE(platform::ShownAlerts().back().texts[0].find("The report was not saved"), std::string::npos);
    EXPECT_EQ(textFile(), "last month\r");
    EXPECT_EQ(DocumentsListing(), std::vector<std::string>{"report.txt"});

    // A cancelled save dialog: no file, no report.
    user.cancelSave();
    // Cancelling is reported as false, and the folder must look as it did before the question was
    // asked.
    EXPECT_FALSE(reportutils::AskForTextReportFile(Str255("Payroll Summary"), ref));
    EXPECT_EQ(DocumentsListing(), std::vector<std::string>{"report.txt"});
}

// Names and memos are the user's text: whatever they hold, a row of the
// text report keeps its lines and fields.
TEST_F(ReportOutputTest, EmployeeTextsNeverChangeTheLinesOrFields) {
    // Covers tabs, returns, a Windows line end, backslashes, a text longer than a Str255 and
    // control bytes. The last literal is split in pieces because a hex escape takes in every hex
    // digit after it: the "c" of "clair" would otherwise join \x8E.
    const std::vector<std::string> names = {
        "Ann\tMarie", "Line one\rline two", "Win\r\ndows", "back\\slash\\", std::string(300, '\r'),
        "Tab at end\t", "\x8E" "clair \x7F" "bell\a",
    };
    SmallInt ref = OpenTextFile();
    for (const std::string& name : names) {
        PutLine(Str255::fromBytes(name), ref, false);
        PutLine(Str255("12.50"), ref, true);
    }
    FSClose(ref);
    // Starts with one open row, and each return read below closes a row and opens another.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    for (char ch : textFile()) {
        if (ch == '\t' || ch == '\r') {
            rows.back().push_back(field);
            field.clear();
            if (ch == '\r') rows.emplace_back();
        } else {
            field += ch;
        }
    }
    // The file ends with a return, which leaves an empty row open at the end.
    rows.pop_back();
    ASSERT_EQ(rows.size(), names.size());
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[1], "12.50");
        EXPECT_LE(row[0].size(), 255u);
        if (!row[0].empty()) {
            // A backslash at the end would be half an escape cut off by the cap. One name is
            // exempt because it ends in a backslash of its own, which is written unchanged.
            EXPECT_TRUE(row[0].back() != '\\' || row[0] == "back\\slash\\") << row[0];
        }
        // The cast is needed where char is signed: the bytes of a UTF-8 letter would be negative
        // and fail the comparison with 32.
        for (char ch : row[0]) EXPECT_TRUE(uint8_t(ch) >= 32 && uint8_t(ch) != 127) << int(uint8_t(ch));
    }
    EXPECT_EQ(rows[0][0], "Ann\\tMarie");
    // The return is escaped and the line feed after it dropped, so a Windows line end gives one
    // mark, not two.
    EXPECT_EQ(rows[2][0], "Win\\rdows");
    EXPECT_EQ(rows[6][0], "\xC3\xA9" "clair bell") << "an accented letter stays, as UTF-8";
}

TEST_F(ReportOutputTest, CentreOnThePage) {
    GrafPtr port = platform::NewRecordingPort(Rect{0, 0, 100, 100});
    // Widths are measured with the current port's font and size, so the port and font are set
    // before any text is centred.
    SetPort(port);
    TextFont(kFontIDCourier);
    TextSize(10);
    // Default page: L = -18, R = 594 - 40 = 554.
    const Str255 title("Payroll Register");
    const double w = StringWidth(title);
    // Half the page width less half the text's, with the page 554 + 18 = 572 wide.
    EXPECT_EQ(Centre(title), SmallInt(std::trunc(572 / 2.0 - w / 2.0)));
    // Wider than the page: negative, truncated toward zero.
    Str255 wide = Str255::fromBytes(std::string(120, 'M'));
    const double ww = StringWidth(wide);
    ASSERT_GT(ww, 572);
    // Truncation differs from rounding down for negative results: a text 573 wide would give 286 -
    // 286.5 = -0.5, which becomes 0, not -1.
    EXPECT_EQ(Centre(wide), SmallInt(std::trunc(286 - ww / 2.0)));

    // R - L of 583 (paper right edge 605) and a text 100 wide give 241.
    platform::SetPrintDialogAnswerer([](platform::PrintDialogRequest& r) {
        // R becomes 605 - 40 = 565, and 565 + 18 = 583. Then 291.5 - 50 = 241.5, truncated to 241,
        // so the odd page width tests the half point.
        r.paperRect.right = 605;
        return true;
    });
    // Runs the page setup through the answerer above, so that the new paper edge is in force
    // before the text is centred.
    ASSERT_TRUE(CARBONSUPPORT_HANDLEPAGESETUP());
    Str255 hundred;
    // Looks for a size and length that measure exactly 100 instead of relying on one font's
    // metrics. A string already wider than 100 ends the inner loop, as more letters only widen it.
    for (SmallInt size = 6; size <= 40 && hundred.empty(); ++size) {
        TextSize(size);
        for (int n = 1; n <= 60; ++n) {
            Str255 s = Str255::fromBytes(std::string(std::size_t(n), 'x'));
            if (StringWidth(s) == 100) {
                hundred = s;
                break;
            }
            if (StringWidth(s) > 100) break;
        }
    }
    ASSERT_FALSE(hundred.empty()) << "no Courier text 100 points wide";
    EXPECT_EQ(Centre(hundred), 241);
    EXPECT_EQ(REPORTUTILS_V9REPHEADER(120, 5), 120);
    platform::DisposePort(port);
}

}  // namespace

#include "platform/Printing.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/FrontEnd.h"
#include "platform/PrintDialogs.h"
#include "platform/ScriptedUser.h"
#include "platform/Windows.h"
#include "tests/platform/PdfProbe.h"
#include "tests/support/Screens.h"
#include "tests/support/ScratchHome.h"

namespace fs = std::filesystem;

namespace {

class PrintingTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        unsetenv("PAYROLL_PRINT_FOLDER");
        unsetenv("PAYROLL_PRINT_COMMAND");
        platform::ResetPrintingForTesting();
        platform::SetPrintDiagnosticSink([this](const std::string& m) { diagnostics_.push_back(m); });
        ASSERT_EQ(PMCreateSession(&session_), noErr);
        ASSERT_EQ(PMCreatePageFormat(&format_), noErr);
        ASSERT_EQ(PMSessionDefaultPageFormat(session_, format_), noErr);
        ASSERT_EQ(PMCreatePrintSettings(&settings_), noErr);
        ASSERT_EQ(PMSessionDefaultPrintSettings(session_, settings_), noErr);
    }
    void TearDown() override {
        PMRelease(settings_);
        PMRelease(format_);
        PMRelease(session_);
        platform::ResetPrintingForTesting();
        unsetenv("PAYROLL_PRINT_FOLDER");
        unsetenv("PAYROLL_PRINT_COMMAND");
        ScratchHome::TearDown();
    }

    // Prints a document of n pages, each with a line of text; the result of ending it.
    OSStatus PrintPages(int n, std::vector<Rect>* bounds = nullptr) {
        OSStatus err = PMSessionBeginDocument(session_, settings_, format_);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(PMSessionBeginPage(session_, format_, nullptr), err);
            GrafPtr port = nullptr;
            EXPECT_EQ(PMSessionGetGraphicsContext(session_, &port), noErr);
            EXPECT_NE(port, nullptr);
            if (!port) continue;
            SetPort(port);
            Rect r{};
            GetPortBounds(port, &r);
            if (bounds) bounds->push_back(r);
            MoveTo(36, 36);
            DrawString(Str255("Page " + std::to_string(i + 1)));
            EXPECT_EQ(PMSessionEndPage(session_), noErr);
        }
        return PMSessionEndDocument(session_);
    }

    std::vector<std::string> FilesIn(const std::string& folder) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    PMPrintSession session_ = nullptr;
    PMPageFormat format_ = nullptr;
    PMPrintSettings settings_ = nullptr;
    std::vector<std::string> diagnostics_;
};

TEST_F(PrintingTest, DefaultFormatIsUSLetterWithQuarterInchMargins) {
    PMRect paper{}, page{};
    ASSERT_EQ(PMGetAdjustedPaperRect(format_, &paper), noErr);
    ASSERT_EQ(PMGetAdjustedPageRect(format_, &page), noErr);
    EXPECT_EQ(paper.top, -18);
    EXPECT_EQ(paper.left, -18);
    EXPECT_EQ(paper.bottom, 774);
    EXPECT_EQ(paper.right, 594);
    EXPECT_EQ(page.bottom, 756);
    EXPECT_EQ(page.right, 576);

    // Moving the marked area keeps the paper where it is on the sheet.
    PMRect moved{10, 20, 700, 500};
    ASSERT_EQ(PMSetAdjustedPageRect(format_, &moved), noErr);
    PMGetAdjustedPaperRect(format_, &paper);
    PMGetAdjustedPageRect(format_, &page);
    EXPECT_EQ(paper.top, -28);
    EXPECT_EQ(paper.left, -38);
    EXPECT_EQ(paper.bottom, 764);
    EXPECT_EQ(paper.right, 574);
    EXPECT_EQ(page.bottom, 690);
    EXPECT_EQ(page.right, 480);
    PMRect empty{10, 10, 10, 20};
    EXPECT_EQ(PMSetAdjustedPageRect(format_, &empty), paramErr);
}

TEST_F(PrintingTest, DocumentBecomesOnePdfNamedFromJobAndClock) {
    PMSetJobName(settings_, "Quarterly Report");
    std::vector<Rect> bounds;
    ASSERT_EQ(PrintPages(2, &bounds), noErr);
    const std::string folder = home() + "/Documents/Printed";
    EXPECT_EQ(platform::LastPrintedPDF(), folder + "/Quarterly Report 2026-12-12 093000.pdf");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"Quarterly Report 2026-12-12 093000.pdf"});
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_TRUE(bounds[1].top == -18 && bounds[1].left == -18 && bounds[1].bottom == 774 && bounds[1].right == 594);

    // The same job at the same moment gets a numbered name; the first stays.
    ASSERT_EQ(PrintPages(1), noErr);
    EXPECT_EQ(platform::LastPrintedPDF(), folder + "/Quarterly Report 2026-12-12 093000 2.pdf");
    EXPECT_EQ(FilesIn(folder).size(), 2u);

    auto info = pdfprobe::Probe(folder + "/Quarterly Report 2026-12-12 093000.pdf");
    if (!info) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: the PDF's pages were not checked";
    EXPECT_EQ(info->pages, 2);
    ASSERT_EQ(info->sizes.size(), 2u);
    EXPECT_DOUBLE_EQ(info->sizes[0].first, 612);
    EXPECT_DOUBLE_EQ(info->sizes[0].second, 792);
}

TEST_F(PrintingTest, JobNameCannotLeaveTheFolderAndEmptyDocumentLeavesNoFile) {
    PMSetJobName(settings_, "../../etc/passwd\n");
    ASSERT_EQ(PrintPages(1), noErr);
    const std::string folder = home() + "/Documents/Printed";
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{":..:etc:passwd 2026-12-12 093000.pdf"});

    PMSetJobName(settings_, "");
    ASSERT_EQ(PrintPages(0), noErr);
    EXPECT_EQ(FilesIn(folder).size(), 1u);  // no file, no temporary left behind
}

TEST_F(PrintingTest, PageSetupAnswerChangesTheFormatAndThePaper) {
    int dialogs = 0;
    platform::SetPrintDialogAnswerer([&](platform::PrintDialogRequest& r) {
        ++dialogs;
        EXPECT_EQ(r.kind, platform::PrintDialogKind::PageSetup);
        r.paperRect.right = 593.6;
        return true;
    });
    Boolean accepted = false;
    ASSERT_EQ(PMSessionPageSetupDialog(session_, format_, &accepted), noErr);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(dialogs, 1);
    PMRect paper{};
    PMGetAdjustedPaperRect(format_, &paper);
    EXPECT_DOUBLE_EQ(paper.right, 593.6);

    std::vector<Rect> bounds;
    ASSERT_EQ(PrintPages(1, &bounds), noErr);
    ASSERT_EQ(bounds.size(), 1u);
    EXPECT_EQ(bounds[0].right, 593);  // truncated

    // A cancelled page setup keeps the format.
    platform::SetPrintDialogAnswerer([](platform::PrintDialogRequest& r) {
        r.paperRect.right = 300;
        return false;
    });
    ASSERT_EQ(PMSessionPageSetupDialog(session_, format_, &accepted), noErr);
    EXPECT_FALSE(accepted);
    PMGetAdjustedPaperRect(format_, &paper);
    EXPECT_DOUBLE_EQ(paper.right, 593.6);

    auto info = pdfprobe::Probe(platform::LastPrintedPDF());
    if (!info) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: the PDF's page size was not checked";
    ASSERT_EQ(info->sizes.size(), 1u);
    EXPECT_NEAR(info->sizes[0].first, 611.6, 0.01);
}

TEST_F(PrintingTest, PrintDialogAnswers) {
    Boolean accepted = false;
    // No answerer: accepted with what it shows.
    PMSetJobName(settings_, "Checks");
    ASSERT_EQ(PMSessionPrintDialog(session_, settings_, format_, &accepted), noErr);
    EXPECT_TRUE(accepted);

    std::vector<platform::PrintDialogKind> seen;
    platform::SetPrintDialogAnswerer(std::function<bool(platform::PrintDialogKind)>(
        [&](platform::PrintDialogKind k) {
            seen.push_back(k);
            return false;
        }));
    ASSERT_EQ(PMSessionPrintDialog(session_, settings_, format_, &accepted), noErr);
    EXPECT_FALSE(accepted);
    ASSERT_EQ(PMSessionPageSetupDialog(session_, format_, &accepted), noErr);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(seen, (std::vector<platform::PrintDialogKind>{platform::PrintDialogKind::Print,
                                                             platform::PrintDialogKind::PageSetup}));
    platform::SetPrintDialogAnswerer(nullptr);
    ASSERT_EQ(PMSessionPrintDialog(session_, settings_, format_, &accepted), noErr);
    EXPECT_TRUE(accepted);
}

TEST_F(PrintingTest, CallsOutOfTurnAreRefused) {
    GrafPtr port = nullptr;
    EXPECT_EQ(PMSessionBeginPage(session_, format_, nullptr), paramErr);
    EXPECT_EQ(PMSessionGetGraphicsContext(session_, &port), paramErr);
    EXPECT_EQ(port, nullptr);
    EXPECT_EQ(PMSessionEndPage(session_), paramErr);
    EXPECT_EQ(PMSessionEndDocument(session_), paramErr);
    ASSERT_EQ(PMSessionBeginDocument(session_, settings_, format_), noErr);
    EXPECT_EQ(PMSessionBeginDocument(session_, settings_, format_), paramErr);
    ASSERT_EQ(PMSessionBeginPage(session_, format_, nullptr), noErr);
    EXPECT_EQ(PMSessionBeginPage(session_, format_, nullptr), paramErr);
    // Ending the document ends the open page; the page's port stops being current.
    PMSessionGetGraphicsContext(session_, &port);
    SetPort(port);
    EXPECT_EQ(PMSessionEndDocument(session_), noErr);
    EXPECT_NE(GetQDGlobalsThePort(), port);
    EXPECT_FALSE(platform::LastPrintedPDF().empty());
}

TEST_F(PrintingTest, UnwritableFolderPrintsNothingButPagesStillTakeDrawing) {
    writeFile("blocker", "a file where the folder should be");
    setenv("PAYROLL_PRINT_FOLDER", (home() + "/blocker/Printed").c_str(), 1);
    EXPECT_NE(PrintPages(2), noErr);
    EXPECT_NE(PMSessionError(session_), noErr);
    EXPECT_TRUE(platform::LastPrintedPDF().empty());
    ASSERT_FALSE(diagnostics_.empty());
    EXPECT_NE(diagnostics_[0].find("nothing is printed"), std::string::npos);

    // The next document, to a good folder, prints again.
    setenv("PAYROLL_PRINT_FOLDER", (home() + "/out").c_str(), 1);
    EXPECT_EQ(PrintPages(1), noErr);
    EXPECT_EQ(PMSessionError(session_), noErr);
    EXPECT_EQ(FilesIn(home() + "/out").size(), 1u);
}

// The document reaches its file in large pieces: a file that cannot take it
// all, whether it fails in the middle of the document or with its last
// piece, is told as not written and leaves no PDF and no scratch file.
TEST_F(PrintingTest, ADocumentTheFileCannotTakeWholeLeavesNoPdf) {
    const std::string folder = home() + "/out";
    setenv("PAYROLL_PRINT_FOLDER", folder.c_str(), 1);
    struct Case {
        int pages;
        rlim_t limit;  // bytes the file may have
    };
    for (const Case c : {Case{400, 20000}, Case{1, 600}}) {
        SCOPED_TRACE(c.pages);
        diagnostics_.clear();
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        rlimit small = before;
        small.rlim_cur = c.limit;
        auto* const oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const OSStatus err = PrintPages(c.pages);
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, oldHandler);
        EXPECT_NE(err, noErr);
        EXPECT_NE(PMSessionError(session_), noErr);
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{});
        EXPECT_TRUE(std::any_of(diagnostics_.begin(), diagnostics_.end(), [](const std::string& m) {
            return m.find("could not be written") != std::string::npos;
        }));
    }
    // With room, the same document is written whole.
    ASSERT_EQ(PrintPages(400), noErr);
    EXPECT_EQ(FilesIn(folder).size(), 1u);
    auto info = pdfprobe::Probe(platform::LastPrintedPDF());
    if (!info) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed: the PDF's pages were not checked";
    EXPECT_EQ(info->pages, 400);
}

// Pages are drawn while the ones before them are still going into the file:
// a document longer than the pages that may wait keeps every page, in order,
// and a document dropped before its end (the session released with pages
// still waiting) leaves neither a PDF nor a scratch file.
TEST_F(PrintingTest, PagesDrawnWhileEarlierOnesAreWrittenKeepTheirOrder) {
    const std::string folder = home() + "/out";
    setenv("PAYROLL_PRINT_FOLDER", folder.c_str(), 1);
    ASSERT_EQ(PrintPages(25), noErr);
    auto text = pdfprobe::Text(platform::LastPrintedPDF());
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the pages were not read";
    std::size_t at = 0;
    for (int page = 1; page <= 25; ++page) {
        SCOPED_TRACE(page);
        const std::size_t found = text->find("Page " + std::to_string(page) + "\n", at);
        ASSERT_NE(found, std::string::npos);
        at = found + 1;
    }

    ASSERT_EQ(PMSessionBeginDocument(session_, settings_, format_), noErr);
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(PMSessionBeginPage(session_, format_, nullptr), noErr);
        GrafPtr port = nullptr;
        ASSERT_EQ(PMSessionGetGraphicsContext(session_, &port), noErr);
        SetPort(port);
        MoveTo(36, 36);
        DrawString(Str255("Dropped"));
        ASSERT_EQ(PMSessionEndPage(session_), noErr);
    }
    ASSERT_EQ(PMSessionBeginPage(session_, format_, nullptr), noErr);  // a page left open
    PMRelease(session_);
    session_ = nullptr;
    ASSERT_EQ(PMCreateSession(&session_), noErr);
    EXPECT_EQ(FilesIn(folder).size(), 1u);  // the first document alone
}

// Pages drawn in many fonts and sizes while the earlier pages are written
// by the other thread: every page's text reaches the document, and the font
// library is never left to let a font go on one thread while the other uses
// it (which stopped the program with an assertion of the library).
TEST_F(PrintingTest, PagesOfManyFontsDrawnWhileOthersAreWrittenAllReachTheDocument) {
    const std::string folder = home() + "/out";
    setenv("PAYROLL_PRINT_FOLDER", folder.c_str(), 1);
    constexpr int kPages = 60;
    ASSERT_EQ(PMSessionBeginDocument(session_, settings_, format_), noErr);
    for (int page = 1; page <= kPages; ++page) {
        ASSERT_EQ(PMSessionBeginPage(session_, format_, nullptr), noErr);
        GrafPtr port = nullptr;
        ASSERT_EQ(PMSessionGetGraphicsContext(session_, &port), noErr);
        SetPort(port);
        // Each run in a size and width of its own, so that each needs a font
        // of its own and the fonts of the run before are let go.
        for (int i = 0; i < 40; ++i) {
            TextFont(i % 2 == 0 ? kFontIDGeneva : kFontIDMonaco);
            TextSize(SmallInt(6 + (page * 7 + i) % 60));
            TextFace(Style(i % 3 == 0 ? condense : i % 3 == 1 ? extend : normal));
            MoveTo(20, SmallInt(20 + i * 15));
            DrawString(Str255("x" + std::to_string(i)));
        }
        TextFont(kFontIDGeneva);
        TextSize(12);
        TextFace(normal);
        MoveTo(36, 700);
        DrawString(Str255("Page " + std::to_string(page)));
        ASSERT_EQ(PMSessionEndPage(session_), noErr);
    }
    ASSERT_EQ(PMSessionEndDocument(session_), noErr);
    auto text = pdfprobe::Text(platform::LastPrintedPDF());
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the pages were not read";
    for (int page = 1; page <= kPages; ++page)
        EXPECT_NE(text->find("Page " + std::to_string(page) + "\n"), std::string::npos) << page;
}

// A relative print folder would be made under wherever the program was
// started: it is refused, said, and nothing is made or printed there.
TEST_F(PrintingTest, ARelativePrintFolderIsRefusedNeverMadeInTheWorkingFolder) {
    fs::create_directories(home() + "/start");
    const fs::path before = fs::current_path();
    fs::current_path(home() + "/start");
    setenv("PAYROLL_PRINT_FOLDER", "relative/pf", 1);
    const OSStatus printed = PrintPages(1);
    fs::current_path(before);
    EXPECT_NE(printed, noErr);
    EXPECT_TRUE(platform::LastPrintedPDF().empty());
    EXPECT_TRUE(fs::is_empty(home() + "/start"));
    ASSERT_FALSE(diagnostics_.empty());
    EXPECT_NE(diagnostics_[0].find("PAYROLL_PRINT_FOLDER (\"relative/pf\") is not a full path"), std::string::npos)
        << diagnostics_[0];
}

// A symbolic link planted where the print folder belongs is not followed:
// the document is not printed into the link's target.
TEST_F(PrintingTest, ALinkAtThePrintFolderReceivesNothing) {
    fs::create_directories(home() + "/elsewhere");
    fs::create_directories(home() + "/payroll");
    fs::create_directory_symlink(home() + "/elsewhere", home() + "/payroll/Printed");
    platform::SetPrintFolder(home() + "/payroll/Printed");
    EXPECT_NE(PrintPages(1), noErr);
    EXPECT_TRUE(platform::LastPrintedPDF().empty());
    EXPECT_TRUE(fs::is_empty(home() + "/elsewhere"));
    ASSERT_FALSE(diagnostics_.empty());
    EXPECT_NE(diagnostics_[0].find("nothing is printed"), std::string::npos);
}

TEST_F(PrintingTest, PrintCommandGetsThePdfAsItsOneArgument) {
    const std::string record = home() + "/args.txt";
    writeFile("print.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record + "'\n");
    fs::permissions(home() + "/print.sh", fs::perms::owner_all);
    setenv("PAYROLL_PRINT_COMMAND", (home() + "/print.sh").c_str(), 1);
    PMSetJobName(settings_, "Pay $(touch hacked); `id` 'x'");
    ASSERT_EQ(PrintPages(1), noErr);
    const std::string pdf = platform::LastPrintedPDF();
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(readFile("args.txt"), "1\n" + pdf + "\n");
    EXPECT_FALSE(exists("hacked"));
    EXPECT_TRUE(diagnostics_.empty());
}

TEST_F(PrintingTest, PrintCommandFailuresGoToTheDiagnostics) {
    struct Case {
        const char* script;  // nullptr: a program that does not exist
        const char* expected;
    };
    const Case cases[] = {
        {"#!/bin/sh\nexit 3\n", "ended with status 3"},
        {nullptr, "could not be started"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        diagnostics_.clear();
        std::string program = home() + "/missing-print-program";
        if (c.script) {
            program = home() + "/fail.sh";
            writeFile("fail.sh", c.script);
            fs::permissions(program, fs::perms::owner_all);
        }
        setenv("PAYROLL_PRINT_COMMAND", program.c_str(), 1);
        const std::size_t unprinted = platform::DocumentsNotPrinted().size();
        EXPECT_EQ(PrintPages(1), noErr);  // the document itself was printed
        EXPECT_TRUE(fs::exists(platform::LastPrintedPDF()));
        ASSERT_EQ(diagnostics_.size(), 1u);
        EXPECT_NE(diagnostics_[0].find(c.expected), std::string::npos) << diagnostics_[0];
        // The document is among those not printed, with why.
        ASSERT_EQ(platform::DocumentsNotPrinted().size(), unprinted + 1);
        EXPECT_EQ(platform::DocumentsNotPrinted().back().path, platform::LastPrintedPDF());
        EXPECT_EQ(platform::DocumentsNotPrinted().back().why, "the print command \"" + program + "\" " + c.expected);
    }
    // No print command: the PDF alone was asked for, and nothing is missing.
    unsetenv("PAYROLL_PRINT_COMMAND");
    const std::size_t unprinted = platform::DocumentsNotPrinted().size();
    EXPECT_EQ(PrintPages(1), noErr);
    EXPECT_EQ(platform::DocumentsNotPrinted().size(), unprinted);
}

// A front end on a display, as far as the printing layer asks: a person
// watches the window. Each wait gives the Return key (the alert's OK).
class WatchedFrontEnd final : public platform::FrontEnd {
public:
    bool live() const override { return true; }
    void present() override {}
    bool waitForInput(UInt32) override {
        if (++waits > 20) return false;
        platform::Input key;
        key.kind = platform::Input::Kind::KeyDown;
        key.charCode = 13;
        platform::DeliverInput(key);
        return true;
    }
    void idle(UInt32) override {}
    bool pollButton() override { return false; }
    int waits = 0;
};

// A document sent to the print command without the print dialog (the
// printer not chosen there) that the command refuses: a person who watches
// the window is told; a scripted run is not asked, and the document is named
// among those not printed either way.
TEST_F(PrintingTest, AFailedPrintWithoutThePrintDialogIsToldWhereAPersonWatches) {
    writeFile("fail.sh", "#!/bin/sh\nexit 1\n");
    fs::permissions(home() + "/fail.sh", fs::perms::owner_all);
    setenv("PAYROLL_PRINT_COMMAND", (home() + "/fail.sh").c_str(), 1);
    ASSERT_NE(settings_->destination, platform::PrintDestination::Printer);
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "scripted");
        WatchedFrontEnd frontEnd;
        if (watched) platform::SetFrontEnd(&frontEnd);
        const std::size_t alerts = platform::ShownAlerts().size();
        const std::size_t unprinted = platform::DocumentsNotPrinted().size();
        const OSStatus ended = PrintPages(1);
        if (watched) platform::SetFrontEnd(nullptr);
        ASSERT_EQ(ended, noErr);
        ASSERT_EQ(platform::DocumentsNotPrinted().size(), unprinted + 1);
        EXPECT_EQ(platform::DocumentsNotPrinted().back().path, platform::LastPrintedPDF());
        if (!watched) {
            EXPECT_EQ(platform::ShownAlerts().size(), alerts);
            continue;
        }
        ASSERT_EQ(platform::ShownAlerts().size(), alerts + 1);
        const platform::ShownAlert& told = platform::ShownAlerts().back();
        std::string text;
        for (const std::string& t : told.texts) text += t + "\n";
        EXPECT_NE(text.find("The document could not be sent to the printer."), std::string::npos) << text;
        EXPECT_NE(text.find("The document was saved as a PDF file: " + platform::LastPrintedPDF()), std::string::npos)
            << text;
    }
    unsetenv("PAYROLL_PRINT_COMMAND");
}

// The outside reader every printed PDF goes through (qpdf --check) finds a
// printed document whole and refuses one that is damaged.
TEST_F(PrintingTest, TheOutsideReaderTakesAPrintedPdfAndRefusesADamagedOne) {
    ASSERT_EQ(PrintPages(2), noErr);
    const std::string pdf = platform::LastPrintedPDF();
    const std::optional<std::string> whole = pdfprobe::QpdfRefusal(pdf);
    ASSERT_TRUE(whole) << "qpdf is not installed (scripts/deps.sh installs it)";
    EXPECT_EQ(*whole, "");
    std::string bytes = readFile(fs::path(pdf).lexically_relative(home()).string());
    bytes.resize(bytes.size() / 2);  // cut short, as a write that stopped leaves it
    writeFile("cut.pdf", bytes);
    const std::optional<std::string> cut = pdfprobe::QpdfRefusal(home() + "/cut.pdf");
    ASSERT_TRUE(cut);
    EXPECT_NE(*cut, "");
}

// The system's print queue ("lp" or "lpr", found on PATH or named by a path)
// is given the paper the document was laid out on and no scaling, so that a
// queue whose own paper is another prints the page at its size; any other
// print command gets the PDF alone.
TEST_F(PrintingTest, ThePrintQueueIsGivenTheDocumentsPaperAndNoScaling) {
    for (const char* name : {"lp", "lpr", "myprint"}) {
        writeFile(std::string("bin/") + name, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + home() + "/args.txt'\n");
        fs::permissions(home() + "/bin/" + name, fs::perms::owner_all);
    }
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string options = "-o\nprint-scaling=none\n-o\nfit-to-page=false\n";
    const struct {
        const char* command;  // PAYROLL_PRINT_COMMAND; nullptr: none (the printer chosen: the queue "lp")
        PMRect paper;
        std::string before;  // the arguments before the PDF's path
    } cases[] = {
        {nullptr, {-18, -18, 774, 594}, "-o\nmedia=Letter\n" + options},
        {"lp", {-18, -18, 824, 577}, "-o\nmedia=A4\n" + options},
        {"lpr", {-18, -18, 990, 594}, "-o\nmedia=Legal\n" + options},
        {"bin/lp", {-18, -18, 594, 774}, "-o\nmedia=Letter\n" + options},  // landscape: the same paper
        {"lp", {-18, -18, 414, 270}, "-o\nmedia=Custom.288x432\n" + options},  // 4 x 6 in
        {"myprint", {-18, -18, 824, 577}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command ? c.command : "(printer)") + " " + std::to_string(c.paper.bottom));
        fs::remove(home() + "/args.txt");
        setenv("PATH", (home() + "/bin").c_str(), 1);
        settings_->destination = platform::PrintDestination::Printer;
        if (!c.command)
            unsetenv("PAYROLL_PRINT_COMMAND");
        else if (c.command[0] == 'b')
            setenv("PAYROLL_PRINT_COMMAND", (home() + "/" + c.command).c_str(), 1);
        else
            setenv("PAYROLL_PRINT_COMMAND", c.command, 1);
        format_->paperRect = c.paper;
        format_->pageRect = PMRect{0, 0, c.paper.bottom - 18, c.paper.right - 18};
        const OSStatus ended = PrintPages(1);
        setenv("PATH", oldPath.c_str(), 1);
        ASSERT_EQ(ended, noErr);
        EXPECT_EQ(readFile("args.txt"), c.before + platform::LastPrintedPDF() + "\n");
        EXPECT_TRUE(diagnostics_.empty()) << diagnostics_[0];
        EXPECT_TRUE(platform::DocumentsNotPrinted().empty());
    }
}

// A print command named without "/" is looked for in the folders of PATH
// given by full paths only: an empty or relative entry (the folder the
// program was started in) is never searched, and a command found nowhere is
// named in the diagnostics.
TEST_F(PrintingTest, APrintCommandIsFoundOnlyInTheFullPathsOfPATH) {
    for (const char* folder : {"start", "start/bin", "tools"}) {
        writeFile(std::string(folder) + "/lp", "#!/bin/sh\necho " + std::string(folder) + " >> '" + home() + "/ran'\n");
        fs::permissions(home() + "/" + folder + "/lp", fs::perms::owner_all);
    }
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const fs::path before = fs::current_path();
    fs::current_path(home() + "/start");
    const struct {
        std::string path;
        const char* ran;  // the folder whose lp ran; nullptr: none
    } cases[] = {
        {":/nonexistent", nullptr},
        {"/nonexistent:", nullptr},
        {"/nonexistent::/also-nonexistent", nullptr},
        {"bin:.", nullptr},
        {"bin:" + home() + "/tools", "tools"},
        {home() + "/tools/", "tools"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        fs::remove(home() + "/ran");
        diagnostics_.clear();
        setenv("PATH", c.path.c_str(), 1);
        setenv("PAYROLL_PRINT_COMMAND", "lp", 1);
        EXPECT_EQ(PrintPages(1), noErr);
        setenv("PATH", oldPath.c_str(), 1);
        if (c.ran) {
            EXPECT_EQ(readFile("ran"), std::string(c.ran) + "\n");
            EXPECT_TRUE(diagnostics_.empty());
        } else {
            EXPECT_FALSE(exists("ran")) << readFile("ran");
            ASSERT_EQ(diagnostics_.size(), 1u);
            EXPECT_NE(diagnostics_[0].find("the print command \"lp\" could not be started"), std::string::npos)
                << diagnostics_[0];
        }
    }
    fs::current_path(before);
}

// ---- The layer's own dialogs -------------------------------------------------------

class PrintDialogsTest : public PrintingTest {
protected:
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    void SetUp() override {
        PrintingTest::SetUp();
        platform::SetPrintDialogAnswerer(platform::PrintDialogAnswerer(platform::ShowPrintDialog));
        writeFile("print.sh", "#!/bin/sh\necho \"$1\" >> '" + home() + "/printed.txt'\n");
        fs::permissions(home() + "/print.sh", fs::perms::owner_all);
        setenv("PAYROLL_PRINT_COMMAND", (home() + "/print.sh").c_str(), 1);
    }
    // How many times the print command was handed a PDF.
    int Handed() {
        const std::string text = exists("printed.txt") ? readFile("printed.txt") : "";
        return int(std::count(text.begin(), text.end(), '\n'));
    }
};

// The print dialog sends the document to the printer once for each copy, or
// keeps it as a PDF file alone; a range keeps only its pages.
TEST_F(PrintDialogsTest, PrintDialogChoosesThePrinterOrAPdfFilePagesAndCopies) {
    using namespace platform;
    Boolean accepted = false;
    PMSetJobName(settings_, "Checks");
    user.waitDialog(kPrintDialogID)
        .clickItem(kPrintCopies).key("cmd-a").type("2")
        .screenshot(testsupport::ScreensFolder("printing") + "/print-dialog.png")
        .clickItem(kPrintOK);
    ASSERT_EQ(PMSessionPrintDialog(session_, settings_, format_, &accepted), noErr);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(settings_->destination, PrintDestination::Printer);
    EXPECT_EQ(settings_->copies, 2);
    ASSERT_EQ(PrintPages(3), noErr);
    EXPECT_EQ(Handed(), 2);

    user.waitDialog(kPrintDialogID)
        .clickItem(kPrintToPDF)
        .clickItem(kPrintFromPage).type("2")
        .clickItem(kPrintToPage).type("3")
        .clickItem(kPrintOK);
    ASSERT_EQ(PMSessionPrintDialog(session_, settings_, format_, &accepted), noErr);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(settings_->destination, PrintDestination::PDFFile);
    EXPECT_EQ(settings_->firstPage, 2);
    EXPECT_EQ(settings_->lastPage, 3);
    ASSERT_EQ(PrintPages(4), noErr);
    EXPECT_EQ(Handed(), 2) << "a PDF file alone goes to no printer";
    EXPECT_TRUE(user.finished());
    if (auto info = pdfprobe::Probe(platform::LastPrintedPDF()); info && info->pages >= 0) {
        EXPECT_EQ(info->pages, 2);
    }
}

// The printer chosen where no printer takes the document: the person is told
// so and where its PDF is (no print queue installed, or the print command
// refusing it).
TEST_F(PrintDialogsTest, APrinterThatIsNotThereIsToldWithWhereThePdfIs) {
    using namespace platform;
    writeFile("bin/refuse.sh", "#!/bin/sh\nexit 1\n");
    fs::permissions(home() + "/bin/refuse.sh", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const struct {
        const char* command;  // PAYROLL_PRINT_COMMAND; nullptr: none, and no print queue on PATH
        const char* message;
    } cases[] = {
        {nullptr, "No printer was found."},
        {"bin/refuse.sh", "The document could not be sent to the printer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.command) {
            setenv("PAYROLL_PRINT_COMMAND", (home() + "/" + c.command).c_str(), 1);
        } else {
            unsetenv("PAYROLL_PRINT_COMMAND");
            setenv("PATH", (home() + "/bin").c_str(), 1);
        }
        Boolean accepted = false;
        user.waitDialog(kPrintDialogID).clickItem(kPrintToPrinter).clickItem(kPrintOK);
        ASSERT_EQ(PMSessionPrintDialog(session_, settings_, format_, &accepted), noErr);
        ASSERT_TRUE(accepted);
        const std::size_t alerts = ShownAlerts().size();
        user.waitAlert().screenshot(testsupport::ScreensFolder("printing") + "/no-printer.png").alertButton(1);
        EXPECT_EQ(PrintPages(1), noErr);
        setenv("PATH", oldPath.c_str(), 1);
        EXPECT_TRUE(user.finished());
        ASSERT_EQ(ShownAlerts().size(), alerts + 1);
        const std::string pdf = LastPrintedPDF();
        EXPECT_TRUE(fs::exists(pdf));
        EXPECT_EQ(ShownAlerts().back().kind, kAlertNoteAlert);
        EXPECT_EQ(ShownAlerts().back().texts[0], c.message);
        EXPECT_EQ(ShownAlerts().back().texts[1], "The document was saved as a PDF file: " + pdf);
    }
    // A PDF file alone is what was asked for: nothing is said.
    const std::size_t alerts = ShownAlerts().size();
    Boolean accepted = false;
    user.waitDialog(kPrintDialogID).clickItem(kPrintToPDF).clickItem(kPrintOK);
    ASSERT_EQ(PMSessionPrintDialog(session_, settings_, format_, &accepted), noErr);
    EXPECT_EQ(PrintPages(1), noErr);
    EXPECT_EQ(ShownAlerts().size(), alerts);
    EXPECT_TRUE(user.finished());
}

// Copies and pages that are no whole numbers, or a range that ends before it
// begins, are refused in the dialog; Cancel leaves the settings.
TEST_F(PrintDialogsTest, PrintDialogRefusesBadNumbersAndCancelLeavesTheSettings) {
    using namespace platform;
    Boolean accepted = true;
    // Each value refused is named in the dialog's message line (item 15).
    constexpr DialogItemIndex kPrintMessage = 15;
    user.waitDialog(kPrintDialogID)
        .clickItem(kPrintCopies).key("cmd-a").type("0").clickItem(kPrintOK)
        .expectItemText(kPrintMessage, "The number of copies \"0\" is not a whole number from 1 to 9999.")
        .clickItem(kPrintCopies).key("cmd-a").type("-0abc").clickItem(kPrintOK)
        .expectItemText(kPrintMessage, "The number of copies \"-0abc\" is not a whole number from 1 to 9999.")
        .clickItem(kPrintCopies).key("cmd-a").type("1")
        .clickItem(kPrintFromPage).type("x").clickItem(kPrintOK)
        .expectItemText(kPrintMessage, "The first page \"x\" is not a page number from 1 to 9999.")
        .clickItem(kPrintFromPage).key("cmd-a").type("5").clickItem(kPrintToPage).type("2").clickItem(kPrintOK)
        .expectItemText(kPrintMessage, "The pages 5 to 2 end before they begin.  Please give the first page first.")
        .clickItem(kPrintCancel);
    ASSERT_EQ(PMSessionPrintDialog(session_, settings_, format_, &accepted), noErr);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(settings_->copies, 1);
    EXPECT_EQ(settings_->firstPage, 1);
    EXPECT_EQ(settings_->destination, PrintDestination::Default);
}

// Page setup: A4 turned sideways gives the format A4's paper, wide, with
// quarter-inch margins; the dialog shows the format it was given.
TEST_F(PrintDialogsTest, PageSetupDialogChoosesPaperAndOrientation) {
    using namespace platform;
    Boolean accepted = false;
    user.waitDialog(kPageSetupDialogID)
        .clickItem(kPageSetupA4)
        .clickItem(kPageSetupLandscape)
        .screenshot(testsupport::ScreensFolder("printing") + "/page-setup-dialog.png")
        .clickItem(kPageSetupOK);
    ASSERT_EQ(PMSessionPageSetupDialog(session_, format_, &accepted), noErr);
    ASSERT_TRUE(accepted);
    PMRect paper{}, page{};
    PMGetAdjustedPaperRect(format_, &paper);
    PMGetAdjustedPageRect(format_, &page);
    EXPECT_EQ(paper.right - paper.left, 842);
    EXPECT_EQ(paper.bottom - paper.top, 595);
    EXPECT_EQ(page.right, 842 - 36);
    EXPECT_EQ(page.bottom, 595 - 36);
    // Shown again, it starts from A4 landscape: OK keeps it.
    user.waitDialog(kPageSetupDialogID).then([&] {
        EXPECT_EQ(DialogItemValue(GetDialogFromWindow(FrontWindow()), kPageSetupA4), 1);
        EXPECT_EQ(DialogItemValue(GetDialogFromWindow(FrontWindow()), kPageSetupLandscape), 1);
    }).clickItem(kPageSetupOK);
    ASSERT_EQ(PMSessionPageSetupDialog(session_, format_, &accepted), noErr);
    PMGetAdjustedPaperRect(format_, &paper);
    EXPECT_EQ(paper.right - paper.left, 842);
    EXPECT_TRUE(user.finished());
}

}  // namespace

namespace {

// A clip smaller than the paper cuts what is drawn on the printed page; with
// the clip holding the whole paper, drawing reaches the paper's edges.
TEST_F(PrintingTest, ThePortsClipCutsThePrintedPageAndAWideOneReachesItsEdges) {
    ASSERT_EQ(PMSessionBeginDocument(session_, settings_, format_), noErr);
    for (const bool clipped : {true, false}) {
        ASSERT_EQ(PMSessionBeginPage(session_, format_, nullptr), noErr);
        GrafPtr port = nullptr;
        ASSERT_EQ(PMSessionGetGraphicsContext(session_, &port), noErr);
        SetPort(port);
        Rect paper{};
        GetPortBounds(port, &paper);
        const Rect clip{100, 100, 172, 172};  // an inch square
        ClipRect(clipped ? &clip : &paper);
        PaintRect(&paper);
        ASSERT_EQ(PMSessionEndPage(session_), noErr);
    }
    ASSERT_EQ(PMSessionEndDocument(session_), noErr);
    const std::string pdf = platform::LastPrintedPDF();

    for (const int page : {1, 2}) {
        SCOPED_TRACE(page);
        auto gray = pdfprobe::RenderGray(pdf, 72, page, home() + "/page");
        if (!gray) GTEST_SKIP() << "poppler-utils is not installed: the pages were not looked at";
        ASSERT_GT(gray->width, 0);
        long inked = 0;
        for (unsigned char g : gray->pixels) inked += g < 128;
        if (page == 1) {
            // The square alone, at paper pixels 118 to 190 (the port's 0 is
            // 18 points in from the paper's edge).
            EXPECT_NEAR(double(inked), 72.0 * 72.0, 2 * 72.0 + 2);
            EXPECT_TRUE(gray->dark(136, 136));
            EXPECT_FALSE(gray->dark(10, 10));
        } else {
            EXPECT_EQ(inked, long(gray->width) * long(gray->height));  // the whole paper
        }
    }
}

}  // namespace

namespace {
// A page of text runs in several fonts, sizes, faces and colours, with
// shapes drawn between them (one erasing part of a run drawn before it), a
// clip that cuts a run, condensed and underlined runs.
void DrawMixedTextPage() {
    TextFont(kFontIDHelvetica);
    TextSize(12);
    MoveTo(36, 40);
    DrawString(Str255("Pay to the order of"));
    TextSize(10);
    MoveTo(200, 40);
    DrawString(Str255("Priya Shah"));
    TextSize(12);
    TextFace(bold);
    MoveTo(36, 60);
    DrawString(Str255("Net Pay"));
    TextFace(normal);
    TextSize(9);
    MoveTo(120, 60);
    DrawString(Str255("1,234.56"));
    TextFont(kFontIDTimes);
    TextSize(14);
    MoveTo(36, 90);
    DrawString(Str255("One thousand two hundred"));
    // A rectangle that erases the end of the run just drawn, then more text.
    const Rect erased{78, 120, 95, 200};
    EraseRect(&erased);
    MoveTo(210, 90);
    DrawString(Str255("and 56/100"));
    const Rect frame{100, 30, 130, 300};
    FrameRect(&frame);
    TextFont(kFontIDCourier);
    TextSize(10);
    MoveTo(36, 120);
    DrawString(Str255("Regular Pay   40.00"));
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    MoveTo(36, 145);
    DrawString(Str255("VOID"));
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    MoveTo(80, 145);
    DrawString(Str255("after the colour"));
    // A clip that cuts a run in two, and runs on either side of it.
    const Rect clip{150, 36, 175, 90};
    ClipRect(&clip);
    TextFont(kFontIDHelvetica);
    TextSize(18);
    MoveTo(36, 170);
    DrawString(Str255("Clipped words"));
    const Rect all{-32767, -32767, 32767, 32767};
    ClipRect(&all);
    MoveTo(200, 170);
    DrawString(Str255("Whole"));
    TextSize(10);
    TextFace(condense);
    MoveTo(36, 195);
    DrawString(Str255("Condensed column"));
    TextFace(underline);
    MoveTo(200, 195);
    DrawString(Str255("Underlined"));
    TextFace(normal);
    MoveTo(300, 195);
    DrawString(Str255("plain again"));
}
}  // namespace

// Text runs that follow one another on a page go to the document together:
// the page looks and reads exactly as when each run is drawn on its own.
TEST_F(PrintingTest, TextRunsJoinedOnAPageLookAsEachDrawnAlone) {
    const std::string folder = home() + "/out";
    setenv("PAYROLL_PRINT_FOLDER", folder.c_str(), 1);
    std::string pdfs[2];
    for (int joined = 0; joined < 2; ++joined) {
        ASSERT_EQ(PMSessionBeginDocument(session_, settings_, format_), noErr);
        ASSERT_EQ(PMSessionBeginPage(session_, format_, nullptr), noErr);
        GrafPtr port = nullptr;
        ASSERT_EQ(PMSessionGetGraphicsContext(session_, &port), noErr);
        SetPort(port);
        platform::JoinTextRuns(port, joined == 1);
        DrawMixedTextPage();
        ASSERT_EQ(PMSessionEndPage(session_), noErr);
        ASSERT_EQ(PMSessionEndDocument(session_), noErr);
        pdfs[joined] = platform::LastPrintedPDF();
    }
    ASSERT_NE(pdfs[0], pdfs[1]);
    const auto alone = pdfprobe::RenderGray(pdfs[0], 150, 1, home() + "/alone");
    const auto joined = pdfprobe::RenderGray(pdfs[1], 150, 1, home() + "/joined");
    if (!alone || !joined) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the pages were not compared";
    ASSERT_GT(alone->width, 0);
    EXPECT_EQ(std::count_if(alone->pixels.begin(), alone->pixels.end(), [](unsigned char v) { return v < 128; }) > 500,
              true);
    EXPECT_EQ(joined->width, alone->width);
    EXPECT_EQ(joined->height, alone->height);
    EXPECT_TRUE(joined->pixels == alone->pixels);
    const auto aloneText = pdfprobe::Text(pdfs[0]);
    const auto joinedText = pdfprobe::Text(pdfs[1]);
    ASSERT_TRUE(aloneText && joinedText);
    EXPECT_NE(aloneText->find("Priya Shah"), std::string::npos);
    EXPECT_EQ(*joinedText, *aloneText);
}

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Dialogs.h"
#include "platform/PrintDialogs.h"
#include "platform/Printing.h"
#include "platform/ScriptedUser.h"
#include "platform/QuickDraw.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "tests/support/ScratchHome.h"

namespace fs = std::filesystem;

namespace {

class PrintSessionTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        unsetenv("PAYROLL_PRINT_FOLDER");
        unsetenv("PAYROLL_PRINT_COMMAND");
        platform::ResetPrintingForTesting();
        CARBONSUPPORT_INITIALIZECARBONSUPPORT(0);
    }
    void TearDown() override {
        platform::ResetPrintingForTesting();
        unsetenv("PAYROLL_PRINT_COMMAND");
        ScratchHome::TearDown();
    }
    // Answers the page setup dialog by setting the paper's right edge.
    static void SetPaperRight(double right) {
        platform::SetPrintDialogAnswerer([right](platform::PrintDialogRequest& r) {
            r.paperRect.right = right;
            return true;
        });
        ASSERT_TRUE(CARBONSUPPORT_HANDLEPAGESETUP());
        platform::SetPrintDialogAnswerer(nullptr);
    }
    std::string printedFolder() const { return home() + "/Documents/Zeruvu Varezev/Printed"; }
};

bool SameRect(const Rect& r, SmallInt top, SmallInt left, SmallInt bottom, SmallInt right) {
    return r.top == top && r.left == left && r.bottom == bottom && r.right == right;
}

TEST_F(PrintSessionTest, StartUpMakesSessionPatternsAndFlag) {
    ASSERT_NE(CARBONSUPPORT_G_PRINTSESSION, nullptr);
    ASSERT_NE(CARBONSUPPORT_G_PAGEFORMAT, nullptr);
    EXPECT_TRUE(CARBONSUPPORT_G_AQUAACTIVE);
    Pattern gray{}, dkGray{};
    GetQDGlobalsGray(&gray);
    GetQDGlobalsDarkGray(&dkGray);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&CARBONSUPPORT_G_MYQD);
    EXPECT_EQ(bytes[8], 0xFF);                                     // black
    EXPECT_EQ(std::memcmp(bytes + 16, dkGray.pat, 8), 0);          // dark gray
    EXPECT_EQ(std::memcmp(bytes + 32, gray.pat, 8), 0);            // gray
    EXPECT_EQ(offsetof(OldQDGlobals, arrow), 40u);
}

TEST_F(PrintSessionTest, PageRectangleOfThePageFormat) {
    struct Case {
        double paperRight;
        SmallInt right;       // CARBONSUPPORT_RETURNPRINTERPAGERECT().right
        SmallInt rightEdge;   // CARBONSUPPORT_RETURNPRINTERPAGERECTRIGHT()
    };
    const Case cases[] = {
        {594, 574, 554},    // US Letter
        {593.6, 573, 553},  // truncated before the 20 points come off
        {-0.5, -20, -40},   // truncated toward zero, not down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paperRight);
        SetPaperRight(c.paperRight);
        Rect r = CARBONSUPPORT_RETURNPRINTERPAGERECT();
        EXPECT_TRUE(SameRect(r, -18, -18, 774, c.right));
        EXPECT_EQ(CARBONSUPPORT_RETURNPRINTERPAGERECTTOP(), -18);
        EXPECT_EQ(CARBONSUPPORT_RETURNPRINTERPAGERECTLEFT(), -18);
        EXPECT_EQ(CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM(), 774);
        EXPECT_EQ(CARBONSUPPORT_RETURNPRINTERPAGERECTRIGHT(), c.rightEdge);
    }
}

TEST_F(PrintSessionTest, PageSetupChangesEveryLaterJob) {
    PMPrintSettings settings = nullptr;
    ASSERT_TRUE(CARBONSUPPORT_HANDLEPRINTWINDOW(settings));
    Rect first = CARBONSUPPORT_READYPRINTING(settings);
    EXPECT_TRUE(SameRect(first, -18, -18, 774, 594));  // the port's bounds, right edge as it is
    CARBONSUPPORT_PRINTINGCLOSEPAGE();
    Rect second = CARBONSUPPORT_PRINTINGOPENNEXTPAGE(settings);
    EXPECT_TRUE(SameRect(second, -18, -18, 774, 574));
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    EXPECT_EQ(settings, nullptr);

    SetPaperRight(593.6);
    for (int job = 0; job < 2; ++job) {
        ASSERT_TRUE(CARBONSUPPORT_HANDLEPRINTWINDOW(settings));
        CARBONSUPPORT_READYPRINTINGNOPAGEOPEN(settings);
        Rect page = CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
        EXPECT_TRUE(SameRect(page, -18, -18, 774, 573));
        Rect port{};
        GetPortBounds(GetQDGlobalsThePort(), &port);
        EXPECT_EQ(port.right, 593);
        CARBONSUPPORT_PRINTINGCLOSEPAGE();
        CARBONSUPPORT_PRINTINGCLOSEDOCUMENT(settings);
        EXPECT_EQ(settings, nullptr);
    }
}

TEST_F(PrintSessionTest, AcceptedJobIsNamedAndPrintedIntoThePayrollFolder) {
    std::string jobName;
    platform::SetPrintDialogAnswerer([&](platform::PrintDialogRequest& r) {
        jobName = r.jobName;
        return true;
    });
    PMPrintSettings settings = nullptr;
    ASSERT_TRUE(CARBONSUPPORT_HANDLEPRINTWINDOW(settings));
    EXPECT_EQ(jobName, "Zeruvu Payroll");
    CARBONSUPPORT_READYPRINTINGSETPORT(settings);
    MoveTo(0, 20);
    DrawString(Str255("Payroll Register"));
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    EXPECT_EQ(platform::LastPrintedPDF(), printedFolder() + "/Zeruvu Payroll 2026-12-12 093000.pdf");
    EXPECT_TRUE(fs::exists(platform::LastPrintedPDF()));
}

// Pages chosen in the print dialog that the document does not have print
// nothing, and the person is told why rather than left with nothing.
TEST_F(PrintSessionTest, ARangeOutsideTheDocumentSaysWhyNothingIsPrinted) {
    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    platform::SetPrintDialogAnswerer(platform::PrintDialogAnswerer(platform::ShowPrintDialog));
    const struct {
        const char* from;
        const char* to;
        int pages;
        const char* message;  // nullptr: printed, nothing said
    } cases[] = {
        {"3", "9", 1, "Pages 3 to 9 were chosen, but the document has 1 page, so nothing was printed."},
        {"3", "", 2, "Pages 3 on were chosen, but the document has 2 pages, so nothing was printed."},
        {"1", "9", 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        user.clear();
        const std::size_t alerts = platform::ShownAlerts().size();
        user.waitDialog(platform::kPrintDialogID).clickItem(platform::kPrintToPDF).clickItem(platform::kPrintFromPage).type(c.from);
        if (*c.to) user.clickItem(platform::kPrintToPage).type(c.to);
        user.clickItem(platform::kPrintOK);
        if (c.message) user.alertButton(1);
        PMPrintSettings settings = nullptr;
        ASSERT_TRUE(CARBONSUPPORT_HANDLEPRINTWINDOW(settings));
        CARBONSUPPORT_READYPRINTINGSETPORT(settings);
        for (int page = 1; page <= c.pages; ++page) {
            if (page > 1) {
                CARBONSUPPORT_PRINTINGCLOSEPAGE();
                CARBONSUPPORT_PRINTINGOPENNEXTPAGESETPORT(settings);
            }
            MoveTo(0, 20);
            DrawString(Str255("Payroll Register"));
        }
        CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        if (c.message) {
            ASSERT_EQ(platform::ShownAlerts().size(), alerts + 1);
            EXPECT_EQ(platform::ShownAlerts().back().texts.at(0), c.message);
        } else {
            EXPECT_EQ(platform::ShownAlerts().size(), alerts);
        }
    }
}

TEST_F(PrintSessionTest, CancelledPrintDialogPrintsNothing) {
    platform::SetPrintDialogAnswerer([](platform::PrintDialogKind) { return false; });
    PMPrintSettings settings = nullptr;
    EXPECT_FALSE(CARBONSUPPORT_HANDLEPRINTWINDOW(settings));
    EXPECT_EQ(settings, nullptr);
    EXPECT_FALSE(CARBONSUPPORT_HANDLEPAGESETUP());
    EXPECT_TRUE(platform::LastPrintedPDF().empty());
    EXPECT_FALSE(fs::exists(printedFolder()));
}

TEST_F(PrintSessionTest, PrintCommandFailureGoesToTheDiagnosticLog) {
    PAYROLLVARIABLES_INITCONSOLELOGFILE();
    setenv("PAYROLL_PRINT_COMMAND", (home() + "/no-such-print-program").c_str(), 1);
    PMPrintSettings settings = nullptr;
    CARBONSUPPORT_READYPRINTING(settings);  // default settings, no dialog
    ASSERT_NE(settings, nullptr);
    CARBONSUPPORT_PRINTINGCLOSEPAGEANDDOCUMENT(settings);
    EXPECT_TRUE(fs::exists(platform::LastPrintedPDF()));
    const std::string log = readFile("Documents/Zeruvu Debug Log.txt");
    EXPECT_NE(log.find("no-such-print-program\" could not be started"), std::string::npos) << log;
}

}  // namespace

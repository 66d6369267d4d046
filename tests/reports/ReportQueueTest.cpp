// The report queue: reports kept as page pictures in "Report Queue".
#include "reports/framework/ReportQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainMenus.h"
#include "platform/Folders.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/Printing.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "reports/framework/P7Reports.h"
#include "reports/framework/ReportPreview.h"
#include "storage/CarbonSupport.h"
#include "ui/MyIconUtils.h"
#include "tests/platform/PdfProbe.h"
#include "tests/reports/ReportPrintFixture.h"

namespace fs = std::filesystem;

namespace {

using platform::ScriptedUser;

// Queues small named reports through the program's own calls, then reads the result in two ways:
// reportqueue::Entries() gives the list, and Pages() opens the queue file and reads its pictures,
// so an entry's firstPage and pages can be held against what is stored. SetUp first points
// GLOBALVARIABLES_SYSVREFNUM at the Documents folder, where the queue file is kept. Alerts and
// windows come up inside the calls under test, so a test has to queue the answers on user
// beforehand.
class ReportQueueTest : public ReportPrintFixture {
protected:
    void SetUp() override {
        // The base sets up the scratch home first; FindFolder then gives the Documents folder and,
        // because of the true, makes it if needed.
        ReportPrintFixture::SetUp();
        SmallInt vRef = 0;
        ASSERT_EQ(FindFolder(kOnSystemDisk, kDocumentsFolderType, true, &vRef, &GLOBALVARIABLES_SYSVREFNUM), noErr);
    }

    // Records a report of n pages whose page i shows "<name> page i", and
    // queues it under that name (the note that it was queued is answered).
    void Queue(const std::string& name, int n) {
        // An assert in RecordPages leaves only RecordPages; this stops Queue as well.
        ASSERT_NO_FATAL_FAILURE(RecordPages(n, [&name](int i) { return name + " page " + std::to_string(i); }));
        // The report is queued under the name in this global.
        REPORTUTILS_GLOBALREPORTNAME = Str255(name);
        user.alertButton(1);
        REPORTUTILS_QUEUETHISREPORT();
        EXPECT_TRUE(user.finished());
        ASSERT_FALSE(platform::ShownAlerts().empty());
        EXPECT_EQ(platform::ShownAlerts().back().texts[0], "Queued the report \"" + name + "\" for the company \"\".");
        // Empties the chain, so the next report queued holds its own pages alone.
        reportutils::DisposePreviewChain();
    }

    // Every 'Rpgs' id of the queue file, with the text its picture draws.
    std::vector<std::pair<SmallInt, std::string>> Pages() {
        std::vector<std::pair<SmallInt, std::string>> pages;
        FSSpec spec = reportqueue::QueueFileSpec();
        const SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
        // FSpOpenResFile gives -1 when there is no file to open: no pages.
        if (ref <= 0) return pages;
        // Counts in the file just opened alone, as opening it made it the current one.
        const SmallInt n = Count1Resources(kReportQueuePageType);
        for (SmallInt i = 1; i <= n; ++i) {
            Handle h = Get1IndResource(kReportQueuePageType, i);
            ResID id = 0;
            ResType type = 0;
            Str255 name;
            GetResInfo(h, &id, &type, name);
            // The text is taken while the file is open; CloseResFile lets go of its handles.
            pages.emplace_back(id, PictureText(reinterpret_cast<PicHandle>(h)));
        }
        CloseResFile(ref);
        // The index follows the order in the file, which need not be that of the ids. Once sorted,
        // front() and back() are the lowest and the highest page id.
        std::sort(pages.begin(), pages.end());
        return pages;
    }
    static std::string PictureText(PicHandle pic) {
        std::string text;
        for (const auto& op : platform::ListPictureOps(pic))
            if (!op.text.empty()) text += op.text;
        return text;
    }

    ScriptedUser& user = ScriptedUser::Get();
};

// The first name has its length in byte 0 and room for 50 characters after it, 51 bytes and one of
// padding; the second starts at 52 in the same way. The date is at 104 to 107, firstPage at 108
// and pages at 110, which ends the record at 112.
TEST_F(ReportQueueTest, RecordIsStoredBigEndianIn112Bytes) {
    ReportQueueRec rec;
    rec.reportName = PStr<50>("Payroll Summary");
    rec.companyName = PStr<50>("Sample Company");
    // Four different bytes with the top bit set, so a wrong byte order or a signed reading would
    // show.
    rec.queued = 0xE1A2B3C4;
    rec.firstPage = 131;
    rec.pages = 2;
    const auto bytes = PackReportQueueRec(rec);
    EXPECT_EQ(bytes[0], 15);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[1]), 15), "Payroll Summary");
    EXPECT_EQ(bytes[52], 14);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[53]), 14), "Sample Company");
    EXPECT_EQ(bytes[104], 0xE1);
    EXPECT_EQ(bytes[107], 0xC4);
    EXPECT_EQ(bytes[108], 0);
    // 131 is 0x0083: a zero byte, then one above 127, which read back as a signed byte would give
    // -125.
    EXPECT_EQ(bytes[109], 131);
    EXPECT_EQ(bytes[111], 2);
    const ReportQueueRec back = UnpackReportQueueRec(bytes.data(), bytes.size());
    EXPECT_EQ(back.reportName, rec.reportName);
    EXPECT_EQ(back.companyName, rec.companyName);
    EXPECT_EQ(back.queued, rec.queued);
    EXPECT_EQ(back.firstPage, 131);
    EXPECT_EQ(back.pages, 2);
}

TEST_F(ReportQueueTest, QueuedReportsGetConsecutivePages) {
    Queue("Payroll Summary", 3);
    Queue("941 Summary", 2);
    FSSpec spec = reportqueue::QueueFileSpec();
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdCreator, kReportQueueCreator);
    EXPECT_EQ(info.fdType, kReportQueueType);
    const auto entries = reportqueue::Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].reportName, "Payroll Summary");
    EXPECT_EQ(entries[0].firstPage, 128);
    EXPECT_EQ(entries[0].pages, 3);
    // 128 + 3: the second report starts right after the first one's ids 128, 129 and 130.
    EXPECT_EQ(entries[1].firstPage, 131);
    EXPECT_EQ(entries[1].pages, 2);
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_EQ(pages.front().first, 128);
    EXPECT_EQ(pages.back(), std::make_pair(SmallInt(132), std::string("941 Summary page 2")));
    EXPECT_EQ(reportqueue::RowText(entries[1]), "\"941 Summary\" for \"\", 2 pages on 12/12/26");
}

TEST_F(ReportQueueTest, RemovingTheFirstKeepsTheSecondsPages) {
    Queue("Payroll Summary", 3);
    Queue("941 Summary", 2);
    // Entries count from 1 here. The second report keeps ids 131 and 132; moving its pages down to
    // fill the gap would make the firstPage in its record wrong.
    REPORTQUEUE_DELETEREPORTQUEUEENTRY(1);
    const auto entries = reportqueue::Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].reportName, "941 Summary");
    EXPECT_EQ(entries[0].firstPage, 131);
    EXPECT_EQ(entries[0].pages, 2);
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], std::make_pair(SmallInt(131), std::string("941 Summary page 1")));
}

// After a removal, counting the pages would give the new report ids that
// the last report still uses; its pages must not be written over.
TEST_F(ReportQueueTest, PageIdsStayUniqueAfterARemoval) {
    // First gets 128 and 129, Second 130 to 132 and Third 133, so removing entry 2 leaves a gap
    // below 133. The test asks that no id be used twice, not where Fourth starts.
    Queue("First", 2);
    Queue("Second", 3);
    Queue("Third", 1);
    REPORTQUEUE_DELETEREPORTQUEUEENTRY(2);
    Queue("Fourth", 2);

    const auto entries = reportqueue::Entries();
    ASSERT_EQ(entries.size(), 3u);
    std::vector<std::string> names;
    std::set<SmallInt> ids;
    for (const ReportQueueRec& e : entries) {
        names.emplace_back(e.reportName.bytes());
        for (SmallInt id = e.firstPage; id < e.firstPage + e.pages; ++id)
            EXPECT_TRUE(ids.insert(id).second) << "page id " << id << " used twice";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"First", "Third", "Fourth"}));
    const auto pages = Pages();
    // 2 + 1 + 2: the removed report's three pictures are gone from the file too.
    ASSERT_EQ(pages.size(), 5u);
    for (const ReportQueueRec& e : entries)
        for (SmallInt i = 0; i < e.pages; ++i) {
            // Looked up by id rather than by position, since a gap may lie between two reports;
            // page i + 1 is at firstPage + i.
            auto at = std::find_if(pages.begin(), pages.end(),
                                   [&](const auto& p) { return p.first == e.firstPage + i; });
            ASSERT_NE(at, pages.end());
            EXPECT_EQ(at->second, std::string(e.reportName.bytes()) + " page " + std::to_string(i + 1));
        }

    // Printing the queue: one print dialog and one document per report.
    REPORTQUEUE_PRINTQUEUEREPORT(0, true, false);
    // With 0 and true the one call prints all three entries.
    EXPECT_EQ(printDialogs_, 3);
    EXPECT_EQ(GLOBALVARIABLES_FIRSTPREVIEW, nullptr);
    // Nothing of the last entry stays behind: the chain is empty and the name is set back.
    EXPECT_EQ(REPORTUTILS_GLOBALREPORTNAME, kNoQueueingName);
    std::size_t pdfs = 0;
    for (const auto& e : fs::directory_iterator(home() + "/Documents/Zeruvu Varezev/Printed"))
        pdfs += e.path().extension() == ".pdf";
    EXPECT_GE(pdfs, 1u);  // documents printed in the same second share a file name
    // Checked only when pdfprobe can give the text; the last PDF is that of the last entry.
    if (auto text = pdfprobe::Text(platform::LastPrintedPDF())) {
        EXPECT_NE(text->find("Fourth page 2"), std::string::npos) << *text;
    }
}

TEST_F(ReportQueueTest, PreviewOfAnEntryOffersNoNextEmployee) {
    Queue("First", 1);
    Queue("Second", 2);
    user.waitWindowStarting("Report Preview:").then([this] {
        // Nine items mean that "Exit Viewing" is the last: an entry seen from the queue is offered
        // neither the next employee nor a second queueing.
        EXPECT_EQ(CountMenuItems(GetMenuHandle(kPreviewMenuID)), 9);
        EXPECT_EQ(user.frontTitle(), "Report Preview: Second");  // the name it was queued by
    });
    user.key("cmd-w");
    // Entries count from 0 here, not from 1 as in REPORTQUEUE_DELETEREPORTQUEUEENTRY, so 1 is
    // "Second". False and true ask for the screen and not the printer.
    REPORTQUEUE_PRINTQUEUEREPORT(1, false, true);
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(printDialogs_, 0);
    ASSERT_EQ(reportutils::ScreenPreviews().size(), 1u);
    ASSERT_EQ(reportutils::ScreenPreviews()[0].size(), 2u);
    EXPECT_EQ(PictureText(platform::PictureFromBytes(reportutils::ScreenPreviews()[0][1])), "Second page 2");
    // A missing entry shows nothing.
    REPORTQUEUE_PRINTQUEUEREPORT(5, false, true);
    EXPECT_EQ(reportutils::ScreenPreviews().size(), 1u);
}

// A report run from the Reports tab is kept in the queue from its preview:
// Preview > "Add to Queue" queues its pages under its name, with or without
// "Next Employee..." offered; a report seen without a name is not offered it.
TEST_F(ReportQueueTest, AddToQueueInThePreviewQueuesTheReportShown) {
    for (bool nextEmployee : {false, true}) {
        SCOPED_TRACE(nextEmployee);
        const std::string name = nextEmployee ? "Paycheck Detail" : "Payroll Summary";
        ASSERT_NO_FATAL_FAILURE(RecordPages(2, [&name](int i) { return name + " page " + std::to_string(i); }));
        REPORTUTILS_GLOBALREPORTNAME = Str255(name);
        // Has to live until the preview has ended: the menu has "Add to Queue" while it exists,
        // and the last part of the test, without one, sees nine items.
        const reportutils::PreviewName named(REPORTUTILS_GLOBALREPORTNAME);
        const SmallInt item = nextEmployee ? kPreviewAddToQueueWithEmployee : kPreviewAddToQueue;
        user.waitWindowStarting("Report Preview:").then([item] {
            MenuRef menu = GetMenuHandle(kPreviewMenuID);
            ASSERT_EQ(CountMenuItems(menu), item);
            Str255 text;
            GetMenuItemText(menu, item, text);
            EXPECT_EQ(text.utf8(), "Add to Queue");
        });
        // Queueing leaves the preview open, so Command-W has to end it, which answers false even
        // with an employee offered.
        user.menu(kPreviewMenuID, item).alertButton(1).key("cmd-w");
        bool next = nextEmployee;
        REPORTUTILS_HANDLEPREVIEW(next);
        EXPECT_TRUE(user.finished()) << user.describeScreen();
        EXPECT_FALSE(next);
        EXPECT_EQ(platform::ShownAlerts().back().texts[0], "Queued the report \"" + name + "\" for the company \"\".");
        reportutils::DisposePreviewChain();
    }
    const auto entries = reportqueue::Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].reportName, "Payroll Summary");
    EXPECT_EQ(entries[1].reportName, "Paycheck Detail");
    EXPECT_EQ(entries[1].pages, 2);
    const auto pages = Pages();
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[3].second, "Paycheck Detail page 2");

    // Without a name (a report shown from elsewhere) the menu ends at "Exit Viewing".
    ASSERT_NO_FATAL_FAILURE(RecordPages(1, [](int) { return std::string("Other"); }));
    user.waitWindowStarting("Report Preview:").then([] {
        EXPECT_EQ(CountMenuItems(GetMenuHandle(kPreviewMenuID)), 9);
    });
    user.key("cmd-w");
    bool next = false;
    REPORTUTILS_HANDLEPREVIEW(next);
    EXPECT_TRUE(user.finished());
    reportutils::DisposePreviewChain();
    EXPECT_EQ(reportqueue::Entries().size(), 2u);
}

// A "temprepqueue" left in the folder by an older program is not the queue.
TEST_F(ReportQueueTest, LeftOverScratchFileIsNeverTheQueue) {
    Queue("Stale", 2);
    FSSpec queue = reportqueue::QueueFileSpec();
    // The renamed file is a real queue file with pages in it, so only its name can keep it out.
    ASSERT_EQ(FSpRename(&queue, Str255("temprepqueue")), noErr);
    EXPECT_FALSE(reportqueue::QueueExists());
    EXPECT_TRUE(reportqueue::Entries().empty());

    user.alertButton(1);
    // With no queue the call shows one alert in place of the window.
    REPORTQUEUE_HANDLEREPORTQUEUE();
    EXPECT_TRUE(user.finished());
    EXPECT_EQ(platform::ShownAlerts().back().texts[0],
              "There are no entries in the report queue at this time.  Entries are added with the \"Add to "
              "Queue\" command in the Preview Report area.");

    Queue("Fresh", 1);
    REPORTQUEUE_DELETEREPORTQUEUEENTRY(2);  // no such entry: nothing changes
    const auto entries = reportqueue::Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].reportName, "Fresh");
    // The numbering starts afresh at 128; the two pages of "Stale" are not counted.
    EXPECT_EQ(entries[0].firstPage, 128);
    EXPECT_TRUE(exists("Documents/temprepqueue")) << "another program's file is left alone";
}

// The queue window (File > "Print/View Report Queue") lists the reports; a
// row selected and "Remove" takes it out of the list and the file; Return
// closes the window.
TEST_F(ReportQueueTest, QueueWindowRemovesTheSelectedReport) {
    Queue("First", 1);
    Queue("Second", 2);
    Queue("Third", 1);
    const std::string shots = std::getenv("PAYROLL_TEST_SCREENS") ? std::getenv("PAYROLL_TEST_SCREENS") : home();
    fs::create_directories(shots);
    user.waitDialog(kReportQueueDialogID).then([] {
        const auto entries = reportqueue::Entries();
        EXPECT_EQ(entries.size(), 3u);
    });
    user.screenshot(shots + "/report-queue.png");
    user.clickItemAt(2, Point{SmallInt(20), SmallInt(40)});  // the second row
    // The rest is queued from inside the script, because the button's place on the screen can be
    // worked out only once the dialog is up.
    user.then([this, shots] {
        // "Remove" (the icon button over item 5), and yes.
        const Rect r = MYICONUTILS_GETICONLOCATION(5);
        Point p{SmallInt((r.top + r.bottom) / 2), SmallInt((r.left + r.right) / 2)};
        // LocalToGlobal works from the current port, which therefore has to be the dialog's.
        SetPortWindowPort(FrontWindow());
        LocalToGlobal(&p);
        user.clickAt(p).alertButton(1);
        user.screenshot(shots + "/report-queue-removed.png").key("return");
    });
    // The menu command returns only when the window has closed, so the whole script stands above
    // it.
    MAINMENUS_HANDLEFILE(6);
    EXPECT_TRUE(user.finished()) << user.describeScreen();
    EXPECT_EQ(FrontWindow(), nullptr);
    const auto entries = reportqueue::Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].reportName, "First");
    EXPECT_EQ(entries[1].reportName, "Third");
    EXPECT_EQ(platform::ShownAlerts().back().texts[0], "Are you sure that you want to remove that report?");
}

TEST_F(ReportQueueTest, QueueThatCannotBeCreatedQueuesNothing) {
    GLOBALVARIABLES_SYSVREFNUM = 999999;  // no such folder
    user.alertButton(1);
    REPORTUTILS_GLOBALREPORTNAME = Str255("Lost");
    GrafPtr port = reportutils::NewReportDrawingPort();
    // One page with nothing drawn on it is enough to have something to queue.
    reportutils::StartReportPage();
    reportutils::EndReportPage();
    reportutils::DisposeReportDrawingPort(port);
    REPORTUTILS_QUEUETHISREPORT();
    EXPECT_TRUE(user.finished());
    const std::string text = platform::ShownAlerts().back().texts[0];
    // rfind with position 0 matches only at the start; the error's number is left open.
    EXPECT_EQ(text.rfind("Error #", 0), 0u) << text;
    EXPECT_NE(text.find(" while creating the queue file.  Operation aborted."), std::string::npos) << text;
    EXPECT_EQ(reportutils::PreviewPageCount(), 1) << "the chain stays its owner's";
}

}  // namespace

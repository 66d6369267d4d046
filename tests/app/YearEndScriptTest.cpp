// The year-end example of the run command: after the main job has paid the
// sample company, a later start plays year-end.script, which makes the W-2s
// from the pay history, queues them, prints their federal copies from the
// queue window and writes the W-2 electronic filing file into the payroll
// folder; then the day's paychecks go to the accounting programs as an IIF
// file and a QIF file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/MainJob.h"
#include "links/ExportedFiles.h"
#include "links/QuickBooksLink.h"
#include "items/V11VEAssistant.h"
#include "storage/PayrollVariables.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Dialogs.h"
#include "platform/Durable.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "tests/app/ProgramRunFixture.h"
#include "tests/links/QIFReader.h"
#include "tests/support/FileTree.h"
#include "tests/platform/PdfProbe.h"
#include "tests/yearend/YearEndFixture.h"
#include "yearend/EFileW2s.h"
#include "yearend/FormData.h"
#include "yearend/W2ReportUtils.h"
#include "tests/support/LeanFork.h"

namespace {

using namespace programrun;
using setprintunit::PostedCheck;

constexpr const char* kPayrollFolder = "Documents/Zeruvu Varezev";
constexpr const char* kPrinted = "Documents/Zeruvu Varezev/Printed";

class YearEndScript : public ProgramRun {
protected:
    void TearDown() override {
        unsetenv("PAYROLL_RUN_DATE");
        ProgramRun::TearDown();
    }
    // One run of the program: the start script, then the job; between, when
    // given, runs after the start, with the company open.
    void run(const char* start, const char* job, std::function<void()> between = {}) {
        setenv("PAYROLL_RUN_DATE", "12/11/26", 1);
        const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
        user.clear();
        user.loadFile((beside / start).string());
        if (between) user.then(between);
        PayEveryFrequency(user);
        user.loadFile((beside / job).string());
        runToEnd();
    }
    // One session of the year-end example in a child process of its own, on the
    // home as it is, with between run once the company is open: its exit status
    // and closing lines.
    int yearEndSession(const std::function<void()>& between, std::string* closing) {
        const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
        const std::string out = home() + ".out";
        NewProcess();  // the folder lock of the run before goes with it
        std::fflush(nullptr);
        const pid_t pid = testsupport::Fork();
        if (pid == 0) {
            setenv("PAYROLL_RUN_DATE", "12/11/26", 1);
            user.clear();
            user.loadFile((beside / "start-again.script").string());
            if (between) user.then(between);
            user.loadFile((beside / "year-end.script").string());
            if (!std::freopen(out.c_str(), "w", stdout)) ::_exit(99);
            const int status = mainjob::RunSession({});
            std::fflush(nullptr);
            ::_exit(status);
        }
        int waited = 0;
        ::waitpid(pid, &waited, 0);
        std::ifstream lines(out);
        *closing = std::string(std::istreambuf_iterator<char>(lines), {});
        fs::remove(out);
        return WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    }
    std::vector<fs::path> pdfs() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(home() + "/" + kPrinted))
            if (e.path().extension() == ".pdf") out.push_back(e.path());
        return out;
    }
    // The employee's withheld federal income tax of the year, in cents, from the pay history.
    static int64_t FederalTaxOf(const char* employee, SmallInt federal) {
        int64_t cents = 0;
        for (const PostedCheck& check : setprintunit::ReadPayHistory(Str255(employee), GLOBALVARIABLES_ALTVREFS[1]))
            for (const YTDRecord& row : check.rows)
                if (row.kind == ytdDeduction && row.item == federal) cents += row.amount;
        return cents;
    }
};

TEST_F(YearEndScript, QueuesPrintsAndFilesTheW2sOfTheCompanyTheMainJobLeft) {
    run("start-first.script", "payrun.script");
    if (HasFatalFailure()) return;
    const std::size_t printedBefore = pdfs().size();
    NewProcess();
    SmallInt federal = -1;
    run("start-again.script", "year-end.script", [&] { federal = yearendtest::DeductionIndex("Federal Income Tax"); });
    if (HasFatalFailure()) return;
    ASSERT_GE(federal, 0);

    // The two W-2 employees are queued, in the order of the employee list,
    // with the federal tax their pay history withheld; the 1099 contractor is not.
    std::vector<yearend::W2QData> queue;
    ASSERT_TRUE(yearend::ReadW2Queue(queue));
    ASSERT_EQ(queue.size(), 2u);
    const char* const employees[] = {"Carter, James", "Lopez, Maria"};
    const char* const lastNames[] = {"Carter", "Lopez"};
    for (std::size_t k = 0; k < queue.size(); ++k) {
        SCOPED_TRACE(employees[k]);
        EXPECT_EQ(yearend::W2QField(queue[k], yearend::kW2LastName), lastNames[k]);
        const yearend::W2QData record = queue[k];
        EXPECT_EQ(SmallInt(record.year), 2026);
        const int64_t tax = FederalTaxOf(employees[k], federal);
        EXPECT_GT(tax, 0);
        EXPECT_EQ(yearend::ParseCents(yearend::W2QField(queue[k], yearend::kW2FederalTax)), tax);
    }

    // The federal copies: one sheet, two W-2s up.
    const std::vector<fs::path> printed = pdfs();
    ASSERT_EQ(printed.size(), printedBefore + 1);
    fs::path sheet;
    for (const fs::path& p : printed)
        if (sheet.empty() || fs::last_write_time(p) > fs::last_write_time(sheet)) sheet = p;
    if (const auto info = pdfprobe::Probe(sheet.string()); info && info->pages >= 0) {
        EXPECT_EQ(info->pages, 1);
    }
    if (const auto text = pdfprobe::Text(sheet.string())) {
        EXPECT_NE(text->find("Carter"), std::string::npos);
        EXPECT_NE(text->find("Lopez"), std::string::npos);
        EXPECT_EQ(text->find("Shah"), std::string::npos);
    }

    // The filing file in the payroll folder: RA, RE, an RW per W-2, RT, RF,
    // 512 bytes each; RF counts the RW records. The run knows where it is.
    const std::string efw2 = bytesOf((std::string(kPayrollFolder) + "/W2REPORT").c_str());
    ASSERT_EQ(efw2.size(), 6u * 512u);
    std::string kinds;
    for (std::size_t at = 0; at < efw2.size(); at += 512) kinds += efw2.substr(at, 2) + " ";
    EXPECT_EQ(kinds, "RA RE RW RW RT RF ");
    EXPECT_EQ(efw2.substr(5 * 512 + 7, 9), "000000002");
    EXPECT_EQ(platform::PathOfSpec(EFILEW2S_G_LASTFILE), home() + "/" + kPayrollFolder + "/W2REPORT");

    // The day's paychecks for the accounting programs, in the payroll folder;
    // the run names both files.
    const std::string iifPath = home() + "/" + kPayrollFolder + "/Zeruvu Varezev Export.iif";
    const std::string qifPath = home() + "/" + kPayrollFolder + "/Zeruvu Export.QIF";
    std::vector<std::string> named;
    for (const FSSpec& f : links::ExportedFiles()) named.push_back(platform::PathOfSpec(f));
    EXPECT_EQ(named, (std::vector<std::string>{iifPath, qifPath}));

    // IIF: CR LF lines, the three header lines, a CHECK transaction per
    // paycheck on the chart's accounts, dated MM/DD/YYYY, summing to zero.
    const std::string iif = bytesOf((std::string(kPayrollFolder) + "/Zeruvu Varezev Export.iif").c_str());
    ASSERT_FALSE(iif.empty());
    EXPECT_EQ(iif.substr(iif.size() - 2), "\r\n");
    std::vector<std::vector<std::string>> rows;
    for (std::size_t at = 0; at < iif.size();) {
        const std::size_t end = iif.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = iif.substr(at, end - at);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        std::vector<std::string> fields(1);
        for (char c : line) {
            if (c == '\t')
                fields.emplace_back();
            else
                fields.back().push_back(c);
        }
        rows.push_back(fields);
        at = end + 2;
    }
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "!TRNS");
    EXPECT_EQ(rows[1][0], "!SPL");
    EXPECT_EQ(rows[2][0], "!ENDTRNS");
    const std::vector<std::string> chart = {"Checking", "Payroll Expenses", "Payroll Liabilities"};
    int transactions = 0;
    long long sum = 0;
    for (std::size_t i = 3; i < rows.size(); ++i) {
        const std::vector<std::string>& f = rows[i];
        if (f[0] == "ENDTRNS") {
            EXPECT_EQ(sum, 0) << "transaction " << transactions;
            continue;
        }
        ASSERT_GE(f.size(), 6u);
        if (f[0] == "TRNS") {
            ++transactions;
            sum = 0;
        }
        EXPECT_EQ(f[2], "12/11/2026");
        EXPECT_NE(std::find(chart.begin(), chart.end(), f[3]), chart.end()) << f[3];
        const std::size_t dot = f[5].find('.');
        ASSERT_EQ(dot + 3, f[5].size()) << f[5];
        sum += std::stoll(f[5].substr(0, dot) + f[5].substr(dot + 1));
    }
    EXPECT_EQ(transactions, 3);

    // QIF: read back by an independent reader; every paycheck's splits add
    // up to its amount.
    const auto qif = qifreader::Read(qifPath);
    if (!qif) GTEST_SKIP() << qifreader::kReaderMissing;
    ASSERT_EQ(qif->size(), 3u);
    for (const qifreader::ReadBack& r : *qif) {
        EXPECT_EQ(r.date, "12/11/2026");
        EXPECT_GT(r.splits, 0) << r.payee;
        EXPECT_EQ(r.splitSum, r.total) << r.payee;
    }
}

TEST_F(YearEndScript, AFullDiskDuringTheQuickenPostingIsNamedInTheClosingLinesWithAFailingStatus) {
    run("start-first.script", "payrun.script");
    if (HasFatalFailure()) return;
    // The home as the pay run left it (the payroll folder, the preferences).
    const filetree::Files kept = filetree::Below(home());

    // The year-end script as the run command plays it, cut where Post is
    // clicked in Quicken's accounting link (its last posting): the program
    // tells the person of a failure with an alert, which the script answers
    // as it answers the one of a posting that went well.
    const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
    std::ifstream in(beside / "year-end.script");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string post = "click item 1\nwait alert\n";
    const std::size_t at = script.rfind(post + "alert button 1\nclick item 2\n");
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(script.rfind("menu 15014 1", at), std::string::npos);
    const std::string qifPath = home() + "/" + kPayrollFolder + "/Zeruvu Export.QIF";

    // One session on the home the pay run left, in a child process of its
    // own, the disk failing at the failAt-th disk step from the click on Post
    // (0: never): its exit status and closing lines. Without a failure,
    // postSteps gets the steps up to the posting's alert and flushStep the
    // step at which the new file is flushed.
    long postSteps = 0, flushStep = 0;
    const std::string out = home() + ".out";
    const auto session = [&](long failAt, std::string* closing) {
        filetree::PutBack(kept, home());
        NewProcess();  // the folder lock of the run before goes with it
        std::fflush(nullptr);
        const pid_t pid = testsupport::Fork();
        if (pid == 0) {
            setenv("PAYROLL_RUN_DATE", "12/11/26", 1);
            user.clear();
            user.loadFile((beside / "start-again.script").string());
            user.parse(script.substr(0, at));
            user.then([failAt, &out] {
                platform::test::FailNthWrite(failAt);
                // The disk step at which the new file is flushed, before its rename.
                platform::durable::SetFlushObserverForTesting([&out](int fd) {
                    char path[4096] = {};
                    const std::string link = "/proc/self/fd/" + std::to_string(fd);
                    if (::readlink(link.c_str(), path, sizeof path - 1) > 0 &&
                        std::string(path).find("Zeruvu Export.QIF") != std::string::npos)
                        std::ofstream(out + ".flush") << platform::test::WriteSteps();
                });
            });
            user.parse(post);
            user.then([&] { std::ofstream(out + ".steps") << platform::test::WriteSteps(); });
            user.parse(script.substr(at + post.size()));
            if (!std::freopen(out.c_str(), "w", stdout)) ::_exit(99);
            const int status = mainjob::RunSession({});
            std::fflush(nullptr);
            ::_exit(status);
        }
        int waited = 0;
        ::waitpid(pid, &waited, 0);
        std::ifstream lines(out);
        *closing = std::string(std::istreambuf_iterator<char>(lines), {});
        if (failAt == 0) {
            std::ifstream(out + ".steps") >> postSteps;
            std::ifstream(out + ".flush") >> flushStep;
        }
        return WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    };
    struct Gone {
        std::string out;
        ~Gone() {
            fs::remove(out);
            fs::remove(out + ".steps");
            fs::remove(out + ".flush");
        }
    } gone{out};
    std::string closing;
    ASSERT_EQ(session(0, &closing), mainjob::kStatusOK) << closing;
    ASSERT_TRUE(fs::exists(qifPath));
    ASSERT_GT(flushStep, 0);
    ASSERT_LE(flushStep, postSteps);
    // The disk failing at the steps around the flush of the new file.
    int withoutQif = 0;
    for (long k = std::max(1L, flushStep - 2); k <= std::min(postSteps, flushStep + 2); ++k) {
        SCOPED_TRACE("disk step " + std::to_string(k) + " of " + std::to_string(postSteps));
        const int status = session(k, &closing);
        if (status == mainjob::kStatusScript) continue;  // the program asked what the script does not answer
        if (!fs::exists(qifPath)) {
            ++withoutQif;
            EXPECT_EQ(status, mainjob::kStatusFilesNotWritten) << closing;
            EXPECT_NE(closing.find("Not written:      " + qifPath + " (error"), std::string::npos) << closing;
        }
        if (status == mainjob::kStatusOK) {
            EXPECT_NE(closing.find("The run ended normally"), std::string::npos) << closing;
            EXPECT_EQ(closing.find("Not written:"), std::string::npos) << closing;
        } else {
            EXPECT_EQ(status, mainjob::kStatusFilesNotWritten) << closing;
            EXPECT_EQ(closing.find("The run ended normally"), std::string::npos) << closing;
            EXPECT_NE(closing.find("Not written:"), std::string::npos) << closing;
        }
        // What was written is named as before.
        EXPECT_NE(closing.find("Accounting file:  " + home() + "/" + kPayrollFolder + "/Zeruvu Varezev Export.iif"),
                  std::string::npos)
            << closing;
    }
    EXPECT_GT(withoutQif, 0);
}


// The disk full when QuickBooks' accounting link posts (its links made, Post
// clicked): the links cannot be saved, and the person is told so, with the
// file and the full disk, instead of being asked to link the Net Pay; the
// posting that would read the links from their file is not made, and the
// closing lines name the files not written, also when the script stops.
TEST_F(YearEndScript, AFullDiskWhenTheAccountLinksAreSavedIsNamedWithTheFile) {
    run("start-first.script", "payrun.script");
    if (HasFatalFailure()) return;
    const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
    std::ifstream in(beside / "year-end.script");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t link = script.find("menu 15012 1");
    ASSERT_NE(link, std::string::npos);
    const std::size_t at = script.find("click item 1\nwait alert\nalert button 1\nclick item 2\n", link);
    ASSERT_NE(at, std::string::npos);
    const std::string out = home() + ".out";
    NewProcess();
    std::fflush(nullptr);
    const pid_t pid = testsupport::Fork();
    if (pid == 0) {
        setenv("PAYROLL_RUN_DATE", "12/11/26", 1);
        user.clear();
        user.loadFile((beside / "start-again.script").string());
        user.parse(script.substr(0, at));
        user.then([] { platform::test::FillDiskAtNthWrite(1); });
        user.parse(script.substr(at));
        if (!std::freopen(out.c_str(), "w", stdout)) ::_exit(99);
        const int status = mainjob::RunSession({});
        std::fflush(nullptr);
        std::ofstream alerts(out + ".alerts");
        for (const auto& alert : platform::ShownAlerts()) {
            for (const std::string& t : alert.texts) alerts << t;
            alerts << "\n";
        }
        alerts.close();
        ::_exit(status);
    }
    int waited = 0;
    ::waitpid(pid, &waited, 0);
    const auto read = [](const std::string& path) {
        std::ifstream f(path);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    const std::string closing = read(out), alerts = read(out + ".alerts");
    fs::remove(out);
    fs::remove(out + ".alerts");
    ASSERT_TRUE(WIFEXITED(waited));
    EXPECT_NE(WEXITSTATUS(waited), mainjob::kStatusOK) << closing;
    EXPECT_NE(alerts.find("No list of account links was written: \"QBLinks\" in the folder \""), std::string::npos)
        << alerts;
    EXPECT_NE(alerts.find("\" could not be written: the disk is full (error -34)."), std::string::npos)
        << alerts;
    EXPECT_EQ(alerts.find("Please link the Net Pay"), std::string::npos) << alerts;
    EXPECT_NE(closing.find("/QBLinks (error -34)"), std::string::npos) << closing;
    EXPECT_NE(closing.find("Not written:      " + home() + "/" + kPayrollFolder +
                           "/Zeruvu Varezev Export.iif (refused: the account links could not be saved)"),
              std::string::npos)
        << closing;
}

// A year end cut short (its process ended at a disk step) leaves the
// company and the preferences as far as it got: the QuickBooks exports
// going to a file, or Quicken the accounting program. The example played
// again runs to its end: it sets what its exports need whatever an earlier
// run left, and puts the preferences back as they were.
TEST_F(YearEndScript, AYearEndCutShortRunsAgainToItsEnd) {
    run("start-first.script", "payrun.script");
    if (HasFatalFailure()) return;
    const filetree::Files kept = filetree::Below(home());
    const fs::path beside = fs::path(PAYROLL_RESOURCE_FILE).parent_path();
    std::ifstream in(beside / "year-end.script");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string out = home() + ".out";
    // One session on the home as it is: the year-end script, cut where
    // before ends, the rest played after stop; its exit status (a signal
    // as its negative).
    const auto session = [&](std::size_t cut, const std::function<void()>& stop, std::string* closing) {
        NewProcess();  // the folder lock of the run before goes with it
        std::fflush(nullptr);
        const pid_t pid = testsupport::Fork();
        if (pid == 0) {
            setenv("PAYROLL_RUN_DATE", "12/11/26", 1);
            user.clear();
            user.loadFile((beside / "start-again.script").string());
            user.parse(script.substr(0, cut));
            if (stop) user.then(stop);
            user.parse(script.substr(cut));
            if (!std::freopen(out.c_str(), "w", stdout)) ::_exit(99);
            const int status = mainjob::RunSession({});
            std::fflush(nullptr);
            ::_exit(status);
        }
        int waited = 0;
        ::waitpid(pid, &waited, 0);
        std::ifstream lines(out);
        *closing = std::string(std::istreambuf_iterator<char>(lines), {});
        return WIFEXITED(waited) ? WEXITSTATUS(waited) : WIFSIGNALED(waited) ? -WTERMSIG(waited) : -1000;
    };
    struct Gone {
        std::string out;
        ~Gone() { fs::remove(out); }
    } gone{out};
    const auto after = [&](const std::string& text, bool last = false) {
        const std::size_t at = last ? script.rfind(text) : script.find(text);
        return at == std::string::npos ? at : at + text.size();
    };
    const std::function<void()> kill = [] { platform::test::StopAtNthWrite(1, SIGKILL); };
    struct Case {
        const char* what;
        std::size_t cut;
        std::function<void()> stop;
    } cases[] = {
        {"killed at the QuickBooks posting", after("menu 15012 1\nwait dialog 527\ntype run date\n"), kill},
        {"killed at the Quicken posting", after("menu 15014 1\nwait dialog 527\ntype run date\n"), kill},
        {"killed when the preferences are put back", after("popup item 10 \"QuickBooks\"\n", true), kill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.cut, std::string::npos);
        filetree::PutBack(kept, home());
        std::string closing;
        const int cutShort = session(c.cut, c.stop, &closing);
        EXPECT_NE(cutShort, mainjob::kStatusOK) << closing;
        const int again = session(0, {}, &closing);
        EXPECT_EQ(again, mainjob::kStatusOK) << closing;
    }
}


// Links of an earlier year end that leave the paychecks unbalanced (only Net
// Pay is linked): the script keeps them, the QuickBooks posting is refused
// (the person asked to link Gross Pay first says yes), and
// the run names the export among the files not written and ends with 7; the
// Quicken export is still written.
TEST_F(YearEndScript, AnExportThatIsRefusedIsNamedAsNotWrittenAndTheRunEndsWithStatus7) {
    run("start-first.script", "payrun.script");
    if (HasFatalFailure()) return;
    std::string closing;
    const int status = yearEndSession(
        [] {
            QBLinkHndl chain = nullptr;
            QBLinkRec net{};
            net.kind = kLinkKindTotals;
            net.index = 0;
            net.account = PStr<81>("Checking");
            links::AppendQBLink(chain, net);
            const OSErr err = links::SaveQBLinks(links::LinkListFileName(3), chain);
            links::DisposeQBLinks(chain);
            if (err != noErr) ::_exit(98);
        },
        &closing);
    const std::string iifPath = home() + "/" + kPayrollFolder + "/Zeruvu Varezev Export.iif";
    const std::string qifPath = home() + "/" + kPayrollFolder + "/Zeruvu Export.QIF";
    EXPECT_EQ(status, mainjob::kStatusFilesNotWritten) << closing;
    EXPECT_EQ(closing.find("The run ended normally"), std::string::npos) << closing;
    EXPECT_NE(closing.find("Not written:      " + iifPath + " (refused: \"Gross Pay (Not assigned or all)\" has no link)"),
              std::string::npos)
        << closing;
    EXPECT_FALSE(fs::exists(iifPath));
    EXPECT_NE(closing.find("Accounting file:  " + qifPath), std::string::npos) << closing;
}

// A company with two more income items than the sample's: the rows of the
// withheld taxes lie lower in the variables list; the script finds every row
// by its name, so both exports are written and balance.
TEST_F(YearEndScript, TheScriptFindsTheRowsOfTheAccountLinksByTheirNames) {
    run("start-first.script", "payrun.script");
    if (HasFatalFailure()) return;
    std::string closing;
    const int status = yearEndSession(
        [] {
            SmallInt ref = 0;
            if (HOpenDF(0, GLOBALVARIABLES_ALTVREFS[18], ItemFileNameOfKind(1), fsRdWrPerm, &ref) != noErr) ::_exit(97);
            for (const char* title : {"Bonus", "Reported Tips"}) {
                IncWithRec rec{};
                rec.title = PStr<32>(title);
                LongInt count = LongInt(sizeof rec);
                if (SetFPos(ref, fsFromLEOF, 0) != noErr ||
                    PAYROLLVARIABLES_ADJWRITE(ref, &count, &rec, "IncWithRec") != noErr)
                    ::_exit(97);
            }
            FSClose(ref);
        },
        &closing);
    EXPECT_EQ(status, mainjob::kStatusOK) << closing;
    const std::string iif = bytesOf((std::string(kPayrollFolder) + "/Zeruvu Varezev Export.iif").c_str());
    EXPECT_NE(iif.find("\tPayroll Liabilities\t"), std::string::npos);
    EXPECT_EQ(iif.find("\tBonus\t"), std::string::npos);
    EXPECT_TRUE(fs::exists(home() + "/" + kPayrollFolder + "/Zeruvu Export.QIF"));
}

}  // namespace

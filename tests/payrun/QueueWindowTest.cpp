// The check queue on the sample company: recording and printing the whole
// queue (each check posted once, a check that cannot be posted kept), the
// queue summary, writing an edited check back in its place, and the window's
// empty-queue message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "payrun/PrintQueueUnit.h"
#include "payrun/ProcessPayrollAuto.h"
#include "payrun/QueueUtils.h"
#include "platform/Dialogs.h"
#include "ui/Utilities.h"
#include "tests/support/Packed.h"
#include "tests/payrun/SampleCompanyFixture.h"

namespace {

const char* const kEmployees[] = {"Lopez, Maria", "Carter, James", "Shah, Priya"};

class QueueWindow : public payruntest::SampleCompany {
protected:
    void SetUp() override {
        SampleCompany::SetUp();
        if (HasFatalFailure()) return;
        for (const char* name : kEmployees) {
            open(name);
            ASSERT_TRUE(QUEUEUTILS_ADDTOQUEUE()) << name;
        }
        DISKUTILS_NEWCLOSEFILE();
    }
    void TearDown() override {
        SETPRINTUNIT_JUSTENTER = false;
        PRINTQUEUEUNIT_REMOVEFROMQUEUE = false;
        SampleCompany::TearDown();
    }
    static LongInt folder() { return GLOBALVARIABLES_ALTVREFS[1]; }
    static std::vector<queueutils::QueuedCheck> queue() { return queueutils::ReadQueue(folder()); }
    static bool queueExists() {
        FSSpec spec{};
        return FSMakeFSSpec(0, folder(), Str255(kPayrollQueueName), &spec) == noErr;
    }
    static std::string alertText() {
        const platform::ShownAlert* a = platform::ScriptedUser::Get().lastAlert();
        return a && !a->texts.empty() ? a->texts.front() : std::string();
    }
    // Records the whole queue: the record options (the remove box, on at
    // first, as given), then the summary's destination is cancelled, then
    // the message that follows (if any) is answered.
    void recordAll(bool remove, bool message = false) {
        if (!remove) user.clickItem(16);
        user.clickItem(1).clickItem(2);
        if (message) user.alertButton(1);
        SETPRINTUNIT_JUSTENTER = true;
        PRINTQUEUEUNIT_PRINTQUEUE(true);
        SETPRINTUNIT_JUSTENTER = false;
    }
};

// Every check is posted once, numbered in order, and the queue goes when the
// record options ask for it; without that box the queue stays whole.
TEST_F(QueueWindow, RecordingTheWholeQueuePostsEachCheckOnce) {
    for (bool remove : {false, true}) {
        SCOPED_TRACE(remove);
        GLOBALVARIABLES_CHECKNUMBER = 1001;
        for (const char* name : kEmployees)
            for (const auto& c : history(name)) setprintunit::RemovePostedCheck(Str255(name), folder(), c.id);
        recordAll(remove);
        std::vector<LongInt> numbers;
        for (const char* name : kEmployees) {
            const auto posted = history(name);
            ASSERT_EQ(posted.size(), 1u) << name;
            numbers.push_back(LongInt(posted[0].index.checkNumber));
        }
        EXPECT_EQ(numbers, (std::vector<LongInt>{1001, 1002, 1003}));
        EXPECT_EQ(GLOBALVARIABLES_CHECKNUMBER, 1004);
        EXPECT_EQ(queueExists(), !remove);
        if (!remove) {
            for (const auto& c : queue()) EXPECT_GT(QueueRowCount(c.entry), 0);
        }
    }
}

// A check whose employee file is gone cannot be posted: it stays in the
// queue with its lines, the posted ones leave it, and the user is told.
TEST_F(QueueWindow, ACheckThatIsNotPostedStaysInTheQueue) {
    const std::string carter = platform::PathOfDirID(folder()) + "/Carter, James";
    const std::string aside = home() + "/carter-aside";
    std::filesystem::rename(carter, aside);
    recordAll(true, true);
    std::filesystem::rename(aside, carter);
    EXPECT_NE(alertText().find("could not be recorded"), std::string::npos) << alertText();
    ASSERT_TRUE(queueExists());
    const auto entries = queue();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(QueueRowCount(entries[0].entry), 0);
    EXPECT_GT(QueueRowCount(entries[1].entry), 0);
    EXPECT_EQ(QueueRowCount(entries[2].entry), 0);
    EXPECT_EQ(history("Lopez, Maria").size(), 1u);
    EXPECT_EQ(history("Shah, Priya").size(), 1u);
    // Recording again posts only the check that was left.
    recordAll(true);
    EXPECT_FALSE(queueExists());
    EXPECT_EQ(history("Lopez, Maria").size(), 1u);
    EXPECT_EQ(history("Carter, James").size(), 1u);
}

// The summary lists every queued check that has lines, whatever its process
// choice (checks queued from the pay-run screen have none), the first one
// included, and a totals line.
TEST_F(QueueWindow, TheSummaryListsEveryQueuedCheck) {
    ASSERT_EQ(PRINTQUEUEUNIT_DELETEAQUEUEENTRY(2), noErr);
    QUEUEUTILS_CHANGEQUEUEPROCESS(3, qpPrint);
    const std::string path = home() + "/Queue Summary.txt";
    user.answerSave(path);
    PRINTQUEUEUNIT_AFTERQUEUELINE(TextFile);
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    ASSERT_EQ(lines.size(), 4u) << text;  // header, two checks, totals
    EXPECT_EQ(lines[0].substr(0, 20), "Queue Summary Report");
    EXPECT_NE(lines[1].find("Maria"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("Priya"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].substr(0, 7), "Totals:");
    // Its net total is the two checks' nets.
    const auto entries = queue();
    Str255 net;
    UTILITIES_DOLLARTOSTRING(entries[0].entry.net + entries[2].entry.net, net, 2);
    EXPECT_EQ(lines[3].substr(lines[3].rfind('\t') + 1), std::string(net.bytes()));
}

// Writing an edited check back keeps its id, number, process choice,
// changed marks and hours record; the other entries keep theirs, an emptied
// one stays empty.
TEST_F(QueueWindow, AnEditedCheckIsWrittenBackInItsPlace) {
    ASSERT_EQ(PRINTQUEUEUNIT_DELETEAQUEUEENTRY(3), noErr);
    auto before = queue();
    before[1].entry.checkNumber = 4321;
    before[1].entry.process = qpRecordOnly;
    before[1].entry.recalculate = true;
    ASSERT_EQ(queueutils::WriteQueueEntry(folder(), 2, before[1].entry), noErr);
    const VCHoursRec hours{123, 4000, 500};
    ASSERT_EQ(queueutils::WriteQueueHours(folder(), 2, hours), noErr);

    user.clear();
    PRINTQUEUEUNIT_READYEDITCHECK(1, nullptr);
    EXPECT_EQ(GLOBALVARIABLES_G_CHECKENTRYEDITTING, 2);
    ASSERT_TRUE(GLOBALVARIABLES_FIRSTYTD);
    (**GLOBALVARIABLES_FIRSTYTD).rec.amount += 5000;  // the edit
    ASSERT_TRUE(PRINTQUEUEUNIT_SAVEEDITTEDCHECK());

    const auto after = queue();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[1].id, 2);
    EXPECT_EQ(Packed(after[1].entry.checkNumber), 4321);
    EXPECT_EQ(Packed(after[1].entry.process), qpRecordOnly);
    EXPECT_TRUE(after[1].entry.recalculate);
    ASSERT_TRUE(after[1].hours.has_value());
    EXPECT_EQ(Packed(after[1].hours->accrued), 4000);
    EXPECT_EQ(Packed(after[1].rows.front().amount), before[1].rows.front().amount + 5000);
    EXPECT_EQ(after[0].rows.size(), before[0].rows.size());
    EXPECT_EQ(Packed(after[0].entry.net), Packed(before[0].entry.net));
    EXPECT_EQ(QueueRowCount(after[2].entry), 0);
    FSSpec spec{};
    EXPECT_NE(FSMakeFSSpec(0, folder(), Str255("old queue temp 1011"), &spec), noErr);
    // Ending the edit without changes goes back to the queue window, which
    // Escape closes.
    DISKUTILS_DISPOSYTDS();
    GLOBALVARIABLES_G_EDITCHECKINQUEUEDATA.edited = false;
    user.key("escape");
    PRINTQUEUEUNIT_SHUTDOWNEDITCHECK();
}

// Removing the only check that still has lines deletes the queue; without a
// queue the window only says so.
TEST_F(QueueWindow, RemovingTheLastCheckDeletesTheQueue) {
    EXPECT_FALSE(PRINTQUEUEUNIT_NOTHINGBUTDELETEDEMPS());
    for (SmallInt id : {1, 2}) ASSERT_EQ(PRINTQUEUEUNIT_DELETEAQUEUEENTRY(id), noErr);
    EXPECT_FALSE(PRINTQUEUEUNIT_NOTHINGBUTDELETEDEMPS());
    ASSERT_EQ(PRINTQUEUEUNIT_DELETEAQUEUEENTRY(3), noErr);
    EXPECT_TRUE(PRINTQUEUEUNIT_NOTHINGBUTDELETEDEMPS());
    EXPECT_FALSE(queueExists());
    user.alertButton(1);
    PRINTQUEUEUNIT_HANDLEPRINTQUEUE();
    EXPECT_EQ(alertText(),
              "There are no entries in the check queue at this time.  Entries are added with the \"Add to Queue\" "
              "command in the Process Payroll area.");
}

}  // namespace

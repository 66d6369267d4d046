// The 1099 import from the accounting program's exchange file: each block
// becomes a queued 1099-MISC; the automatic import removes the file only when
// every block reached the queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "tests/yearend/ReportsFixture.h"
#include "yearend/FormData.h"
#include "yearend/Import1099.h"

namespace {

using namespace yearend;
namespace fs = std::filesystem;

Zeruvu1099ExchangeBlock Block(const std::string& recipient, const std::string& payerID = "11-1111111") {
    Zeruvu1099ExchangeBlock b{};
    b.payer = PStr<255>("Vendor Payer\r1 Road");
    b.payerID = PStr<21>(payerID);
    b.recipientID = PStr<21>("123-45-6789");
    b.recipientName = PStr<51>(recipient);
    b.street = PStr<51>("2 Lane");
    b.cityStateZip = PStr<51>("Town, ST 00001");
    b.account = PStr<51>("ACC-1");
    for (int k = 0; k < 9; ++k) b.boxes[k] = PStr<21>(std::to_string(k + 1) + ".00");
    b.stateTax = PStr<21>("16.00");
    b.stateNumber = PStr<20>("ST-17");
    b.directSales = 1;
    return b;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
std::string Bytes(const std::vector<Zeruvu1099ExchangeBlock>& blocks) {
    std::string s;
    for (const auto& b : blocks) s.append(reinterpret_cast<const char*>(&b), sizeof b);
    return s;
}

TEST(Convert1099Block, CopiesEachFieldToItsQueuedField) {
    const New1099QueueRec r = Convert1099Block(Block("Rita Recipient"));
    const struct {
        int field;
        const char* text;
    } cases[] = {{1, "Vendor Payer\r1 Road"}, {2, "11-1111111"}, {3, "123-45-6789"}, {4, "Rita Recipient"},
                 {5, "2 Lane"},  {6, "Town, ST 00001"}, {7, "ACC-1"},  {8, "1.00"},  {15, "8.00"},
                 {16, "9.00"},   {17, ""},  {19, ""},  {20, "16.00"}, {21, "ST-17"}, {22, ""}, {33, ""}};
    for (const auto& c : cases) EXPECT_EQ(Rec1099Field(r, c.field), c.text) << c.field;
    for (int f = 0; f < 20; ++f) EXPECT_EQ(r.flags[f], f == 2) << "flag " << f + 1;
}

class Import1099 : public yearendtest::SampleCompanyReports {
protected:
    std::string prefsFolder;

    void SetUp() override {
        SampleCompanyReports::SetUp();
        if (HasFatalFailure()) return;
        // The accounting link is set up and its preferences folder lies beside "Pay Defaults".
        ASSERT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[18], Str255(kBrovikLinksFile), FourCC("DivA"), FourCC("BLnk")),
                  noErr);
        LongInt prefs = 0;
        ASSERT_EQ(DirCreate(0, GLOBALVARIABLES_PDVREFNUM, Str255("Brovik Preferences Folder"), &prefs), noErr);
        prefsFolder = platform::PathOfDirID(prefs);
    }
    std::string exchangeFile() const { return prefsFolder + "/" + kExchangeFileName; }
    static std::vector<New1099QueueRec> queue() {
        std::vector<New1099QueueRec> q;
        Read1099Queue(kMiscQueueName, q);
        return q;
    }
};

TEST_F(Import1099, TheAutomaticImportQueuesEveryBlockThenRemovesTheFile) {
    ASSERT_TRUE(Write1099QueueRecord(kMiscQueueName, yearendtest::Ten99({{4, "Already Queued"}}), -1));
    WriteBytes(exchangeFile(), Bytes({Block("A"), Block("B", ""), Block("C")}));
    V11W2REPORTS_CHECKANDCONVERTBROVIK1099(false);
    const auto q = queue();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(Rec1099Field(q[0], 4), "Already Queued");
    EXPECT_EQ(Rec1099Field(q[1], 4), "A");
    EXPECT_EQ(Rec1099Field(q[3], 4), "C");
    // An empty payer ID takes the company's.
    const NewCompRec& company = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    EXPECT_EQ(Rec1099Field(q[2], 2), Str255(company.ein).utf8());
    EXPECT_FALSE(fs::exists(exchangeFile()));
    // No link file: nothing happens.
    WriteBytes(exchangeFile(), Bytes({Block("D")}));
    ASSERT_EQ(HDelete(0, GLOBALVARIABLES_ALTVREFS[18], Str255(kBrovikLinksFile)), noErr);
    V11W2REPORTS_CHECKANDCONVERTBROVIK1099(false);
    EXPECT_EQ(queue().size(), 4u);
    EXPECT_TRUE(fs::exists(exchangeFile()));
}

TEST_F(Import1099, TheSourceStaysWhenAWriteFailsOrTheFileEndsInPartOfABlock) {
    struct Case {
        const char* what;
        std::string queueBytes;     // what the queue holds before ("" for none)
        std::string exchange;
        std::size_t queued;         // entries in the queue afterwards
    } cases[] = {
        {"a queue the writer refuses (not whole records)", std::string(10, 'x'), Bytes({Block("A"), Block("B")}), 0},
        {"a file ending in part of a block", "", Bytes({Block("A"), Block("B")}) + std::string(100, 'y'), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string queuePath = dataFolder() + "/" + kMiscQueueName;
        fs::remove(queuePath);
        if (!c.queueBytes.empty()) {
            ASSERT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[1], Str255(kMiscQueueName), kQueueCreator, kQueueFileType),
                      noErr);
            WriteBytes(queuePath, c.queueBytes);
        }
        WriteBytes(exchangeFile(), c.exchange);
        V11W2REPORTS_CHECKANDCONVERTBROVIK1099(false);
        EXPECT_EQ(queue().size(), c.queued);
        EXPECT_TRUE(fs::exists(exchangeFile()));
        EXPECT_EQ(fs::file_size(exchangeFile()), c.exchange.size());
    }
}

TEST_F(Import1099, TheChosenFileIsKeptAndAnEmptyOneMakesAnEmptyQueue) {
    const std::string chosen = prefsFolder + "/chosen";
    WriteBytes(chosen, "");
    user.clear();
    user.answerOpen(chosen);
    V11W2REPORTS_CHECKANDCONVERTBROVIK1099(true);
    EXPECT_TRUE(QueueExists(kMiscQueueName));
    EXPECT_TRUE(queue().empty());

    WriteBytes(chosen, Bytes({Block("A"), Block("B")}));
    user.clear();
    user.answerOpen(chosen);
    V11W2REPORTS_CHECKANDCONVERTBROVIK1099(true);
    EXPECT_EQ(queue().size(), 2u);
    EXPECT_TRUE(fs::exists(chosen));

    user.clear();
    user.cancelOpen();
    V11W2REPORTS_CHECKANDCONVERTBROVIK1099(true);
    EXPECT_EQ(queue().size(), 2u);
    EXPECT_TRUE(user.finished());
}

}  // namespace

// The 1099 import from the accounting program's exchange file: each block
// becomes a queued 1099-MISC; the automatic import removes the file only when
// every block reached the queue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "company/EditCompInfo.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "tests/yearend/ReportsFixture.h"
#include "yearend/FormData.h"
#include "yearend/Import1099.h"

namespace {

using namespace yearend;
namespace fs = std::filesystem;

// Builds a well-formed block from fixed values; only the recipient and the payer ID vary. Two
// calls with the same arguments therefore agree in every field, which the tests of repeated forms
// depend on. The recipient's ID is a nine-digit TIN, so a test that wants a refusal has to spoil
// one field itself.
Zeruvu1099ExchangeBlock Block(const std::string& recipient, const std::string& payerID = "11-1111111") {
    Zeruvu1099ExchangeBlock b{};
    b.payer = PStr<255>("Vendor Payer\r1 Road");
    b.payerID = PStr<21>(payerID);
    b.recipientID = PStr<21>("123-45-6789");
    b.recipientName = PStr<51>(recipient);
    b.street = PStr<51>("2 Lane");
    b.cityStateZip = PStr<51>("Town, ST 00001");
    b.account = PStr<51>("ACC-1");
    // Each box gets its own amount, 1.00 for index 0 up to 9.00 for index 8, so a box copied to
    // the wrong field shows up. The conversion test finds index 0 in field 8 and index 8 in field
    // 16.
    for (int k = 0; k < 9; ++k) b.boxes[k] = PStr<21>(std::to_string(k + 1) + ".00");
    b.stateTax = PStr<21>("16.00");
    b.stateNumber = PStr<20>("ST-17");
    b.directSales = 1;
    return b;
}

// Replaces whatever the file held, so one case leaves nothing for the next. Binary mode keeps CR
// and NUL bytes as they are, and the stream closes on return, so the bytes are written out before
// the importer opens the file.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
// Lays the blocks end to end as their raw memory, with no header or separator. A block takes 750
// bytes, so the file's length alone tells how many forms it holds; a change to the struct's layout
// changes the file that the tests write.
std::string Bytes(const std::vector<Zeruvu1099ExchangeBlock>& blocks) {
    std::string s;
    for (const auto& b : blocks) s.append(reinterpret_cast<const char*>(&b), sizeof b);
    return s;
}

// Works on one block in memory, with no company or queue file, so a failure here lies in the field
// mapping alone. The fields expected empty matter as much as the filled ones: nothing from the
// block may spill into them.
TEST(Convert1099Block, CopiesEachFieldToItsQueuedField) {
    const New1099QueueRec r = Convert1099Block(Block("Rita Recipient"));
    const struct {
        int field;
        const char* text;
    } cases[] = {{1, "Vendor Payer\r1 Road"}, {2, "11-1111111"}, {3, "123-45-6789"}, {4, "Rita Recipient"},
                 {5, "2 Lane"},  {6, "Town, ST 00001"}, {7, "ACC-1"},  {8, "1.00"},  {15, "8.00"},
                 {16, "9.00"},   {17, ""},  {19, ""},  {20, "16.00"}, {21, "ST-17"}, {22, ""}, {33, ""}};
    for (const auto& c : cases) EXPECT_EQ(Rec1099Field(r, c.field), c.text) << c.field;
    // The loop counts flags from 0 and the message from 1, so the single flag expected set is
    // index 2, reported as "flag 3". Block sets directSales to 1, and the other nineteen flags
    // must stay clear.
    for (int f = 0; f < 20; ++f) EXPECT_EQ(r.flags[f], f == 2) << "flag " << f + 1;
}

class Import1099 : public yearendtest::SampleCompanyReports {
protected:
    // Full path of the preferences folder, empty until SetUp has made the folder; exchangeFile()
    // builds on it.
    std::string prefsFolder;

    // Prepares what the automatic import looks for: the link file first, then the folder that will
    // hold the exchange file. No exchange file is written here, so each test chooses its own.
    void SetUp() override {
        SampleCompanyReports::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // stop by itself before it uses a company that was not opened.
        if (HasFatalFailure()) return;
        // The accounting link is set up and its preferences folder lies beside "Pay Defaults".
        ASSERT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[18], Str255(kBrovikLinksFile), FourCC("DivA"), FourCC("BLnk")),
                  noErr);
        LongInt prefs = 0;
        ASSERT_EQ(DirCreate(0, GLOBALVARIABLES_PDVREFNUM, Str255("Brovik Preferences Folder"), &prefs), noErr);
        prefsFolder = platform::PathOfDirID(prefs);
    }
    std::string exchangeFile() const { return prefsFolder + "/" + kExchangeFileName; }
    // Reads the queue afresh from its file at each call. The outcome of the read is not passed on,
    // so a test that must tell an absent queue from an empty one asks QueueExists or compares the
    // bytes.
    static std::vector<New1099QueueRec> queue() {
        std::vector<New1099QueueRec> q;
        Read1099Queue(kMiscQueueName, q);
        return q;
    }
};

TEST_F(Import1099, TheAutomaticImportQueuesEveryBlockThenRemovesTheFile) {
    // An entry already in the queue shows that the import appends: it must stay at index 0, with
    // A, B and C following at 1 to 3.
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
    // Without the link file the automatic import must leave both sides alone: the queue stays at
    // four entries and the file with block D is not removed.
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
        // The whole file is refused: not even its whole blocks are queued.
        {"a file ending in part of a block", "", Bytes({Block("A"), Block("B")}) + std::string(100, 'y'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string queuePath = dataFolder() + "/" + kMiscQueueName;
        // The cases share one company folder, so the queue of the case before has to go first.
        fs::remove(queuePath);
        if (!c.queueBytes.empty()) {
            // The file is created through the platform call so that it carries the queue's creator
            // and type; WriteBytes then fills in only its data. With ten bytes it holds no whole
            // record.
            ASSERT_EQ(HCreate(0, GLOBALVARIABLES_ALTVREFS[1], Str255(kMiscQueueName), kQueueCreator, kQueueFileType),
                      noErr);
            WriteBytes(queuePath, c.queueBytes);
        }
        WriteBytes(exchangeFile(), c.exchange);
        user.clear();
        // The answer is scripted before the import starts, because the alert is answered while the
        // import is still running.
        user.alertButton(1);  // the refusal
        V11W2REPORTS_CHECKANDCONVERTBROVIK1099(false);
        EXPECT_EQ(queue().size(), c.queued);
        EXPECT_TRUE(fs::exists(exchangeFile()));
        // The size shows that the source was not cut short either. In the second case it is two
        // blocks of 750 bytes and 100 more, 1600 in all.
        EXPECT_EQ(fs::file_size(exchangeFile()), c.exchange.size());
    }
}

// Passing true lets the user pick the file. Three runs share one fixture: an empty file, a good
// file and a cancelled choice, so the queue's count carries over from the second run to the third.
TEST_F(Import1099, TheChosenFileIsKeptAndAnEmptyOneIsTold) {
    const std::string chosen = prefsFolder + "/chosen";
    WriteBytes(chosen, "");
    user.clear();
    user.answerOpen(chosen).alertButton(1);
    V11W2REPORTS_CHECKANDCONVERTBROVIK1099(true);
    EXPECT_TRUE(user.finished());
    ASSERT_NE(user.lastAlert(), nullptr);
    EXPECT_EQ(user.lastAlert()->texts.front(),
              "The 1099 file \"chosen\" holds no 1099 forms, so nothing was added to the queue.");
    // An empty import must not even create the queue file.
    EXPECT_FALSE(QueueExists(kMiscQueueName));
    EXPECT_TRUE(fs::exists(chosen));

    WriteBytes(chosen, Bytes({Block("A"), Block("B")}));
    user.clear();
    user.answerOpen(chosen);
    V11W2REPORTS_CHECKANDCONVERTBROVIK1099(true);
    EXPECT_EQ(queue().size(), 2u);
    EXPECT_TRUE(fs::exists(chosen));

    user.clear();
    // Cancelling adds nothing, so the two forms of the run before are still the whole queue.
    user.cancelOpen();
    V11W2REPORTS_CHECKANDCONVERTBROVIK1099(true);
    EXPECT_EQ(queue().size(), 2u);
    EXPECT_TRUE(user.finished());
}

// An empty optional means the text is no amount, which differs from blank text, read as 0. One
// decimal digit counts tens of cents, so "1,234,567.8" gives 123456780. Commas are accepted only
// between full groups of three, and a third decimal is refused instead of rounded.
TEST(ExactCents, OnlyAmountsThatReadExactly) {
    const struct {
        const char* text;
        std::optional<int64_t> cents;
    } cases[] = {
        {"", 0},           {"  ", 0},          {"0", 0},          {"1234.56", 123456}, {"1,234.56", 123456},
        {"1,234,567.8", 123456780},            {" $12.5 ", 1250}, {"-0.01", -1},       {"-$7", -700},
        {".5", 50},        {"5.", 500},        {"abc", {}},       {"1.234,56", {}},    {"12.345", {}},
        {"1,23", {}},      {"1234,567", {}},   {",123", {}},      {"12a", {}},         {"1 000", {}},
        {".", {}},         {"-", {}},          {"--1", {}},       {"1.2.3", {}},       {"12,345,", {}},
        {"1234567890123456", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ExactCents(c.text), c.cents) << '"' << c.text << '"';
}

// Each case spoils one thing and looks for the part of the alert that names it. Good blocks placed
// before the bad one show that the whole file is checked before the first form is queued.
TEST_F(Import1099, AFileThatIsNotFormsIsRefusedWholeBeforeAnythingIsQueued) {
    // The fixed seed gives the same noise on every run. Its length is exactly two blocks, so it
    // passes the length check and is refused for what form 1 holds.
    std::mt19937 random(46);
    std::string noise(2 * sizeof(Zeruvu1099ExchangeBlock), '\0');
    for (char& ch : noise) ch = char(random() & 0xFF);
    Zeruvu1099ExchangeBlock longName = Block("B");
    // The length byte is set directly to 200, more than the field can hold, which text given to
    // Block would not produce.
    longName.recipientName.len = 200;
    Zeruvu1099ExchangeBlock direct = Block("B");
    direct.directSales = 7;
    // The index counts from 0 and the alert from 1, so withBox(6, "abc") is reported as box 7.
    const auto withBox = [](int box, const char* text) {
        Zeruvu1099ExchangeBlock b = Block("B");
        b.boxes[box] = PStr<21>(text);
        return b;
    };
    const auto tin = [](const char* text) {
        Zeruvu1099ExchangeBlock b = Block("B");
        b.recipientID = PStr<21>(text);
        return b;
    };
    // A text with a byte that is no text in it (each would split a printed line or end a name).
    const auto named = [](std::string recipient, std::string street) {
        Zeruvu1099ExchangeBlock b = Block("B");
        // fromBytes takes a std::string that knows its own length, so a NUL inside the name
        // survives. In "Bo\0 Lee" it is the third character, as the alert says.
        b.recipientName = PStr<51>::fromBytes(recipient);
        b.street = PStr<51>::fromBytes(street);
        return b;
    };
    // Every amount has to be nothing for this refusal: the nine boxes read 0.00, the state tax is
    // blank and the direct sales mark is 0. The ID and names stay valid, so no other reason comes
    // first.
    Zeruvu1099ExchangeBlock zero = Block("Z");
    for (auto& box : zero.boxes) box = PStr<21>("0.00");
    zero.stateTax = PStr<21>("");
    zero.directSales = 0;
    const struct {
        const char* what;
        std::string exchange;
        const char* reason;  // in the message
    } cases[] = {
        {"random bytes", noise, "form 1 of 2"},
        {"part of a block", Bytes({Block("A")}) + "xyz", "not a whole number of 1099 forms"},
        {"a length beyond its field", Bytes({Block("A"), longName}), "form 2 of 2: the length of the recipient's name"},
        {"letters in an amount", Bytes({Block("A"), withBox(6, "abc")}), "box 7 (\"abc\") is not an amount"},
        {"a decimal comma", Bytes({withBox(0, "1.234,56")}), "box 1 (\"1.234,56\") is not an amount"},
        {"a box-9 byte", Bytes({Block("A"), direct}), "box 9 holds 7"},
        {"a negative amount", Bytes({Block("A"), withBox(2, "-250.00")}), "box 3 (\"-250.00\") is negative"},
        {"a TIN with letters", Bytes({Block("A"), tin("ABC-DE-FGHI")}),
         "form 2 of 2: the recipient's ID (\"ABC-DE-FGHI\") is not a TIN of nine digits"},
        {"a TIN too short", Bytes({tin("12-345")}), "is not a TIN of nine digits"},
        {"an all-zero form", Bytes({Block("A"), zero}), "form 2 of 2: it holds no amount at all"},
        {"a NUL in the recipient's name", Bytes({Block("A"), named(std::string("Bo\0 Lee", 7), "1 Elm St")}),
         "form 2 of 2: the recipient's name holds a control byte (0) at character 3, which is no text"},
        {"a CR in the recipient's name", Bytes({named("Two\rLines", "1 Elm St")}),
         "form 1 of 1: the recipient's name holds a control byte (13) at character 4, which is no text"},
        {"a control byte in the street", Bytes({named("Bo Lee", "1 Elm\x01St")}),
         "form 1 of 1: the street holds a control byte (1) at character 6, which is no text"},
        {"several refused forms", Bytes({zero, Block("A"), tin("x"), zero}),
         "form 1 of 4: it holds no amount at all (3 forms are refused; the Payroll Log lists each)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dataFolder() + "/" + kMiscQueueName);
        // Seeded anew for each case, so the comparison below has real contents to protect, not
        // just an absent file.
        ASSERT_TRUE(Write1099QueueRecord(kMiscQueueName, yearendtest::Ten99({{4, "Already Queued"}}), -1));
        const std::string before = [&] {
            std::ifstream in(dataFolder() + "/" + kMiscQueueName, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
        WriteBytes(exchangeFile(), c.exchange);
        user.clear();
        user.alertButton(1);
        V11W2REPORTS_CHECKANDCONVERTBROVIK1099(false);
        ASSERT_NE(user.lastAlert(), nullptr);
        const std::string said = user.lastAlert()->texts.front();
        EXPECT_NE(said.find("cannot be imported"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        std::ifstream in(dataFolder() + "/" + kMiscQueueName, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
        EXPECT_TRUE(fs::exists(exchangeFile()));
    }
}

// Files damaged as files are, and forms given twice: cut inside the last
// form, zeroed at their own length, more forms than a company files, a form
// repeated in the file or already queued. Each is refused with what it is
// named; the queue and the file stay as they were.
TEST_F(Import1099, DamagedAndRepeatedFormsAreRefusedByName) {
    // Two blocks make 1500 bytes; dropping the last one gives the 1499 named in the first case.
    // The zeroed case keeps the full length, so it gets past the length check and fails on its
    // empty ID. The oversized case is all zeros too, yet its count of 1,001 is what gets reported,
    // so the count is checked before the forms.
    const std::string two = Bytes({Block("A"), Block("B")});
    const struct {
        const char* what;
        std::string exchange;
        const char* reason;
    } cases[] = {
        {"cut inside the last form", two.substr(0, two.size() - 1),
         "its length of 1499 bytes is not a whole number of 1099 forms of 750 bytes"},
        {"zeroed", std::string(two.size(), '\0'), "form 1 of 2: the recipient's ID (\"\") is not a TIN of nine digits (2 forms are refused; the Payroll "
         "Log lists each)"},
        {"more forms than a company files", std::string(std::size_t(kMost1099Forms + 1) * 750, '\0'),
         "it holds 1,001 forms, more than the 1,000 a company files"},
        {"a form twice", Bytes({Block("A"), Block("B"), Block("A")}),
         "form 3 of 3 (A, 123-45-6789) repeats form 1 box for box"},
        {"a form queued already", Bytes({Block("C"), Block("Queued")}),
         "form 2 of 2 (Queued, 123-45-6789) is already in \"Payroll 1099 Misc Queue\" as form 1"},
    };
    // The queue is filled by a real import, so its entry matches Block("Queued") exactly and the
    // last case meets a true repeat.
    WriteBytes(exchangeFile(), Bytes({Block("Queued")}));
    V11W2REPORTS_CHECKANDCONVERTBROVIK1099(false);
    const std::string queuePath = dataFolder() + "/" + kMiscQueueName;
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = read(queuePath);
    ASSERT_EQ(queue().size(), 1u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(exchangeFile(), c.exchange);
        user.clear();
        user.alertButton(1);
        V11W2REPORTS_CHECKANDCONVERTBROVIK1099(false);
        EXPECT_TRUE(user.finished());
        ASSERT_NE(user.lastAlert(), nullptr);
        // The whole alert is compared, so any change to its wording or to the number of forms or
        // bytes it names has to be made here as well.
        EXPECT_EQ(user.lastAlert()->texts.front(), "The 1099 file \"Zeruvu 1099 Exchange\" cannot be imported: " +
                                                       std::string(c.reason) + ".  Nothing was added to the queue.");
        EXPECT_EQ(read(queuePath), before);
        EXPECT_EQ(read(exchangeFile()), c.exchange);
    }
}

// Fails the first write of the import, then the second and so on, until a run gets through. Each
// failed run must leave the queue's bytes unchanged, so the next one starts from the same state.
TEST_F(Import1099, AFailedQueueWriteLeavesTheQueueAsItWas) {
    ASSERT_TRUE(Write1099QueueRecord(kMiscQueueName, yearendtest::Ten99({{4, "Already Queued"}}), -1));
    const std::string queuePath = dataFolder() + "/" + kMiscQueueName;
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes(queuePath);
    const std::string exchange = Bytes({Block("A"), Block("B"), Block("C")});
    for (long n = 1;; ++n) {
        WriteBytes(exchangeFile(), exchange);
        user.clear();
        // Scripted for every run, though the one that succeeds shows no refusal; that is why this
        // test does not ask whether the script was used up.
        user.alertButton(1);
        // Set after the exchange file is written and turned off right after the import, so that
        // the test's own file work stays outside the count.
        platform::test::FailNthWrite(n);
        V11W2REPORTS_CHECKANDCONVERTBROVIK1099(false);
        platform::test::FailNthWrite(0);
        // Changed bytes mean that the import went through. Four entries, the seeded one and three
        // new ones, show that no earlier failed run left a form behind.
        if (bytes(queuePath) != before) {  // went through: all three, once
            EXPECT_EQ(queue().size(), 4u);
            break;
        }
        SCOPED_TRACE("step " + std::to_string(n));
        EXPECT_EQ(bytes(queuePath), before);
        ASSERT_NE(user.lastAlert(), nullptr);
        EXPECT_NE(user.lastAlert()->texts.front().find("left as it was"), std::string::npos);
        // The loop has no end condition of its own; this bound stops it if no run gets through
        // within 100 steps.
        ASSERT_LT(n, 100);
    }
}

}  // namespace

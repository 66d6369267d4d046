// What a pass of many changes reads again and again is read once while its
// file stays as it was; a change of the file, by the program or by anyone,
// shows at the next read, and nothing is kept once the pass goes.
#include "platform/KeptCopies.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScratchHome.h"

namespace {

class KeptCopiesTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        writeFile("Items", "first");
        ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("Items"), &spec_), noErr);
        // Every file counts as changed well before it is read (as those a
        // pay run reads were).
        platform::SetKeptCopiesReadLaterForTesting(int64_t(5) * 1000000000);
    }
    void TearDown() override {
        platform::SetKeptCopiesReadLaterForTesting(0);
        ScratchHome::TearDown();
    }
    // Puts the file's times back to 1 January 2020 (as another program can).
    void PutTimesBack() {
        struct timespec times[2] = {{1577836800, 0}, {1577836800, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (home() + "/Items").c_str(), times, 0), 0);
    }
    // The file's bytes through the pass's copy, and how many times the file
    // itself was read.
    std::string Read() {
        std::vector<uint8_t> bytes;
        auto stamp = [&](platform::ForkStamp& s) { return platform::StampDataFork(spec_, s); };
        auto read = [&](std::vector<uint8_t>& b) {
            ++reads_;
            const std::string text = readFile("Items");
            b.assign(text.begin(), text.end());
            return true;
        };
        EXPECT_TRUE(platform::ReadThroughKeptCopy("items", stamp, read, bytes));
        return std::string(bytes.begin(), bytes.end());
    }
    // Overwrites the file in place, its length kept, through the program.
    void WriteThroughProgram(const std::string& bytes) {
        SmallInt ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec_, fsRdWrPerm, &ref), noErr);
        LongInt count = LongInt(bytes.size());
        ASSERT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
    }
    FSSpec spec_{};
    int reads_ = 0;
};

TEST_F(KeptCopiesTest, APassReadsAnUnchangedFileOnce) {
    {
        const platform::KeptCopiesOfOnePass pass;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(), "first");
        EXPECT_EQ(reads_, 1);
    }
    // The next pass (and what runs outside one) reads the file again.
    EXPECT_EQ(Read(), "first");
    const platform::KeptCopiesOfOnePass pass;
    EXPECT_EQ(Read(), "first");
    EXPECT_EQ(reads_, 3);
}

// A change inside the pass, of the same length, shows at once: made by the
// program or by another (even one that puts the file's times back), or the
// file replaced by another file.
TEST_F(KeptCopiesTest, AChangedFileIsReadAfresh) {
    const platform::KeptCopiesOfOnePass pass;
    EXPECT_EQ(Read(), "first");
    WriteThroughProgram("again");
    EXPECT_EQ(Read(), "again");
    EXPECT_EQ(Read(), "again");
    EXPECT_EQ(reads_, 2);

    writeFile("Items", "other");  // another program's, its times put back
    PutTimesBack();
    EXPECT_EQ(Read(), "other");

    writeFile("Items.new", "fifth");
    ASSERT_EQ(::rename((home() + "/Items.new").c_str(), (home() + "/Items").c_str()), 0);
    EXPECT_EQ(Read(), "fifth");
    EXPECT_EQ(Read(), "fifth");
    EXPECT_EQ(reads_, 4);
}

// A file read just after its last change is not kept: a change in the same
// tick of the file system's clock would leave the same times.
TEST_F(KeptCopiesTest, AFileChangedJustBeforeIsNotKept) {
    platform::SetKeptCopiesReadLaterForTesting(-int64_t(5) * 1000000000);
    const platform::KeptCopiesOfOnePass pass;
    EXPECT_EQ(Read(), "first");
    EXPECT_EQ(Read(), "first");
    EXPECT_EQ(reads_, 2);
}

// A file that is not there is read (and answered) each time.
TEST_F(KeptCopiesTest, AMissingFileIsNeverKept) {
    ASSERT_EQ(FSpDelete(&spec_), noErr);
    const platform::KeptCopiesOfOnePass pass;
    int reads = 0;
    auto stamp = [&](platform::ForkStamp& s) { return platform::StampDataFork(spec_, s); };
    auto read = [&](std::vector<uint8_t>&) { return ++reads, false; };
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(platform::ReadThroughKeptCopy("items", stamp, read, bytes));
    EXPECT_FALSE(platform::ReadThroughKeptCopy("items", stamp, read, bytes));
    EXPECT_EQ(reads, 2);
}

// A check's copy holds while the check's scope lives and each file (or fork)
// it came from is as when it was read: a change of any of them is read
// afresh, the pass's copies are not the check's, and the next check reads
// again.
TEST_F(KeptCopiesTest, ACheckReadsWhatItsFilesHoldOnceWhileTheCheckLasts) {
    writeFile("Other", "index");
    FSSpec other{};
    ASSERT_EQ(FSMakeFSSpec(0, fsRtDirID, Str255("Other"), &other), noErr);
    int reads = 0;
    auto stamps = [&](std::vector<platform::ForkStamp>& s) {
        return platform::StampDataFork(spec_, s.emplace_back()) && platform::StampDataFork(other, s.emplace_back());
    };
    auto read = [&](std::shared_ptr<const void>& object) {
        ++reads;
        object = std::make_shared<const std::string>(readFile("Items") + "+" + readFile("Other"));
        return true;
    };
    auto checkRead = [&] {
        std::shared_ptr<const void> object;
        EXPECT_TRUE(platform::ReadThroughCheckCopy("both", stamps, read, object));
        return object ? *static_cast<const std::string*>(object.get()) : std::string();
    };
    const platform::KeptCopiesOfOnePass pass;
    {
        const platform::KeptCopiesOfOneCheck check;
        EXPECT_EQ(checkRead(), "first+index");
        EXPECT_EQ(checkRead(), "first+index");
        EXPECT_EQ(reads, 1);
        writeFile("Other", "later!");  // the second file alone changes
        EXPECT_EQ(checkRead(), "first+later!");
        EXPECT_EQ(reads, 2);
        WriteThroughProgram("again");
        EXPECT_EQ(checkRead(), "again+later!");
        EXPECT_EQ(checkRead(), "again+later!");
        EXPECT_EQ(reads, 3);
    }
    // The next check, and a read outside any check (the pass alone), read the files.
    EXPECT_EQ(checkRead(), "again+later!");
    const platform::KeptCopiesOfOneCheck next;
    EXPECT_EQ(checkRead(), "again+later!");
    EXPECT_EQ(reads, 5);
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "app/GlobalVariables.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Sound.h"
#include "storage/CarbonSupport.h"
#include "storage/MoreUtilities.h"
#include "tests/support/ScratchHome.h"

namespace {

constexpr LongInt kSize = 4;
const std::string kRecords = "AAAABBBBCCCCDDDD";

class RecordDeletionTest : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        GLOBALVARIABLES_RESETALL();
        CARBONSUPPORT_RESETGLOBALS();
        ASSERT_EQ(noErr, CARBONSUPPORT_CREATE("Items", fsRtDirID, FourCC("DivA"), FourCC("PrIt")));
        ASSERT_EQ(noErr, CARBONSUPPORT_FSOPEN("Items", fsRtDirID, &ref));
        LongInt count = LongInt(kRecords.size());
        ASSERT_EQ(noErr, FSWrite(ref, &count, kRecords.data()));
    }
    void TearDown() override {
        FSClose(ref);
        ScratchHome::TearDown();
    }

    std::string Contents() const {
        LongInt mark = 0;
        GetFPos(ref, &mark);
        LongInt length = 0;
        GetEOF(ref, &length);
        std::string bytes(std::size_t(length), '\0');
        SetFPos(ref, fsFromStart, 0);
        FSRead(ref, &length, bytes.data());
        SetFPos(ref, fsFromStart, mark);
        return bytes;
    }
    LongInt Mark() const {
        LongInt mark = -1;
        GetFPos(ref, &mark);
        return mark;
    }

    SmallInt ref = 0;
};

struct DeletionCase {
    const char* what;
    int record;
    std::string after;
};

class DeleteOneRecord : public RecordDeletionTest, public ::testing::WithParamInterface<DeletionCase> {};

TEST_P(DeleteOneRecord, ClosesTheGapAndLeavesTheMarkWhereTheRecordWas) {
    const DeletionCase& c = GetParam();
    ASSERT_EQ(noErr, SetFPos(ref, fsFromStart, c.record * kSize));
    EXPECT_EQ(noErr, MOREUTILITIES_DELETEARECORD(ref, kSize));
    EXPECT_EQ(noErr, GLOBALVARIABLES_THEERR);
    EXPECT_EQ(c.after, Contents());
    EXPECT_EQ(c.record * kSize, Mark());
}

INSTANTIATE_TEST_SUITE_P(Records, DeleteOneRecord,
                         ::testing::Values(DeletionCase{"First", 0, "BBBBCCCCDDDD"},
                                           DeletionCase{"Second", 1, "AAAACCCCDDDD"},
                                           DeletionCase{"Last", 3, "AAAABBBBCCCC"}),
                         [](const auto& p) { return std::string(p.param.what); });

// Bytes after the last whole record (a file cut inside a record) move with
// the records and stay; only the deleted record goes.
TEST_F(RecordDeletionTest, APieceAfterTheLastRecordMovesWithTheOthers) {
    ASSERT_EQ(noErr, SetFPos(ref, fsFromLEOF, 0));
    LongInt count = 2;
    ASSERT_EQ(noErr, FSWrite(ref, &count, "EE"));
    for (const auto& [record, after] : {std::pair{1, "AAAACCCCDDDDEE"}, std::pair{2, "AAAACCCCEE"}}) {
        ASSERT_EQ(noErr, SetFPos(ref, fsFromStart, record * kSize));
        EXPECT_EQ(noErr, MOREUTILITIES_DELETEARECORD(ref, kSize));
        EXPECT_EQ(after, Contents());
        EXPECT_EQ(record * kSize, Mark());
    }
}

TEST_F(RecordDeletionTest, NoRecordAtTheMarkChangesNothing) {
    ASSERT_EQ(noErr, SetFPos(ref, fsFromLEOF, 0));
    EXPECT_EQ(eofErr, MOREUTILITIES_DELETEARECORD(ref, kSize));
    EXPECT_EQ(eofErr, GLOBALVARIABLES_THEERR);
    EXPECT_EQ(kRecords, Contents());
}

TEST_F(RecordDeletionTest, WithoutMemoryForOneRecordNothingChanges) {
    ASSERT_EQ(noErr, SetFPos(ref, fsFromStart, kSize));
    platform::SetMemoryLimitForTesting(platform::LiveMemoryBytes() + kSize - 1);
    const int beeps = platform::BeepCount();
    EXPECT_EQ(memFullErr, MOREUTILITIES_DELETEARECORD(ref, kSize));
    EXPECT_EQ(platform::BeepCount(), beeps + 1);  // one beep
    platform::SetMemoryLimitForTesting(-1);
    EXPECT_EQ(memFullErr, GLOBALVARIABLES_THEERR);
    EXPECT_EQ(kRecords, Contents());
}

TEST_F(RecordDeletionTest, AFailingWriteIsReported) {
    FSSpec spec;
    ASSERT_EQ(noErr, FSMakeFSSpec(0, fsRtDirID, "Items", &spec));
    SmallInt readOnly = 0;
    ASSERT_EQ(noErr, FSpOpenDF(&spec, fsRdPerm, &readOnly));
    ASSERT_EQ(noErr, SetFPos(readOnly, fsFromStart, kSize));
    OSErr err = MOREUTILITIES_DELETEARECORD(readOnly, kSize);
    FSClose(readOnly);
    EXPECT_NE(noErr, err);
    EXPECT_EQ(err, GLOBALVARIABLES_THEERR);
    EXPECT_EQ(kRecords, Contents());
}

}  // namespace

#include "platform/Resources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Platform.h"
#include "platform/ResourceFork.h"
#include "platform/Snapshot.h"
#include "tests/support/ScratchHome.h"

namespace {

const OSType kTest = FourCC("TEST");

struct Res {
    ResType type;
    ResID id;
    const char* name;
    std::string data;
};

class ResourcesTest : public ScratchHome {
protected:
    static FSSpec Spec(const char* name) {
        FSSpec s{};
        OSErr err = FSMakeFSSpec(0, fsRtDirID, Str255(name), &s);
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return s;
    }
    static Handle H(const std::string& bytes) {
        Handle h = nullptr;
        EXPECT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
        return h;
    }
    static std::string Text(Handle h) { return h ? std::string(*h, std::size_t(GetHandleSize(h))) : "<nil>"; }

    // A resource file holding the given resources, written and closed.
    static FSSpec MakeFile(const char* name, const std::vector<Res>& resources) {
        FSSpec spec = Spec(name);
        FSpCreateResFile(&spec, FourCC("Tstr"), FourCC("RSRC"), 0);
        EXPECT_EQ(ResError(), noErr);
        SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
        EXPECT_GT(ref, 0);
        for (const Res& r : resources) {
            AddResource(H(r.data), r.type, r.id, Str255(r.name));
            EXPECT_EQ(ResError(), noErr);
        }
        CloseResFile(ref);
        EXPECT_EQ(ResError(), noErr);
        return spec;
    }
    static std::vector<uint8_t> ForkBytesOf(const platform::rfork::Fork& fork) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(platform::rfork::Serialize(fork, bytes), noErr);
        return bytes;
    }
    static std::vector<uint8_t> ForkBytes(const FSSpec& spec) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(platform::ReadResourceFork(spec, bytes), noErr);
        return bytes;
    }
    std::string Get1(ResType type, ResID id) { return Text(Get1Resource(type, id)); }
    std::string Get(ResType type, ResID id) { return Text(GetResource(type, id)); }
};

uint32_t Be32(const std::vector<uint8_t>& b, std::size_t pos) {
    return (uint32_t(b[pos]) << 24) | (uint32_t(b[pos + 1]) << 16) | (uint32_t(b[pos + 2]) << 8) | b[pos + 3];
}

}  // namespace

TEST_F(ResourcesTest, WrittenFileIsAStandardForkAndReadsBack) {
    FSSpec spec = MakeFile("Alpha", {{kTest, 128, "first", "hello"}, {kTest, 129, "", "world"}, {FourCC("LONG"), 5, "", std::string("\0\0\0\7", 4)}});

    const std::vector<uint8_t> bytes = ForkBytes(spec);
    ASSERT_GE(bytes.size(), 256u + 30u);
    const uint32_t dataOff = Be32(bytes, 0), mapOff = Be32(bytes, 4), dataLen = Be32(bytes, 8), mapLen = Be32(bytes, 12);
    EXPECT_EQ(dataOff, 256u);
    EXPECT_EQ(mapOff, 256u + dataLen);
    EXPECT_EQ(dataLen, 3 * 4u + 5 + 5 + 4);
    EXPECT_EQ(std::size_t(mapOff) + mapLen, bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 16, bytes.begin() + mapOff));  // the map's header copy
    EXPECT_EQ(bytes[mapOff + 24], 0);
    EXPECT_EQ(bytes[mapOff + 25], 28);  // type list right after the map header

    platform::rfork::Fork fork;
    ASSERT_EQ(platform::rfork::Parse(bytes, fork), noErr);
    platform::rfork::Fork expected;
    expected.types = {{kTest, {{128, true, "first", 0, {'h', 'e', 'l', 'l', 'o'}}, {129, false, "", 0, {'w', 'o', 'r', 'l', 'd'}}}},
                      {FourCC("LONG"), {{5, false, "", 0, {0, 0, 0, 7}}}}};
    EXPECT_EQ(fork, expected);
    std::vector<uint8_t> again;
    ASSERT_EQ(platform::rfork::Serialize(fork, again), noErr);
    EXPECT_EQ(again, bytes);

    // Opened, read and closed without a change: the fork is not rewritten.
    SmallInt ref = FSpOpenResFile(&spec, fsRdWrShPerm);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(Get1(kTest, 128), "hello");
    EXPECT_EQ(Get1(kTest, 129), "world");
    EXPECT_EQ(Get1(FourCC("LONG"), 5), std::string("\0\0\0\7", 4));
    CloseResFile(ref);
    EXPECT_EQ(ForkBytes(spec), bytes);
}

TEST_F(ResourcesTest, ChainIsSearchedFromTheCurrentFileDown) {
    platform::ResetResourcesForTesting();  // this test brings its own program file
    platform::rfork::Fork appFork;
    appFork.types = {{kTest, {{128, false, "", 0, {'A', 'P', 'P'}}}}, {FourCC("APPR"), {{1, false, "", 0, {'a', 'p', 'p'}}}}};
    std::vector<uint8_t> appBytes;
    ASSERT_EQ(platform::rfork::Serialize(appFork, appBytes), noErr);
    writeFile("app.rsrc", std::string(appBytes.begin(), appBytes.end()));

    FSSpec a = MakeFile("A", {{kTest, 128, "", "A"}, {FourCC("ONLY"), 1, "", "onlyA"}});
    FSSpec b = MakeFile("B", {{kTest, 128, "", "B"}});
    FSSpec c = MakeFile("C", {{kTest, 128, "", "C"}});

    SmallInt app = platform::OpenApplicationResFile(home() + "/app.rsrc");
    ASSERT_GT(app, 0);
    EXPECT_EQ(CurResFile(), app);
    SmallInt ra = FSpOpenResFile(&a, fsRdWrShPerm);
    SmallInt rb = FSpOpenResFile(&b, fsRdWrShPerm);
    SmallInt rc = FSpOpenResFile(&c, fsRdWrShPerm);
    ASSERT_GT(ra, 0);
    ASSERT_GT(rb, 0);
    ASSERT_GT(rc, 0);
    EXPECT_TRUE(ra != rb && rb != rc && ra != rc && ra != app);
    EXPECT_EQ(CurResFile(), rc);  // the newest file is current

    EXPECT_EQ(Get(kTest, 128), "C");
    EXPECT_EQ(Get1Resource(FourCC("ONLY"), 1), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Get(FourCC("ONLY"), 1), "onlyA");
    EXPECT_EQ(Get(FourCC("APPR"), 1), "app");
    EXPECT_EQ(CountResources(kTest), 4);
    EXPECT_EQ(Count1Resources(kTest), 1);
    std::string order;
    for (SmallInt i = 1; i <= 4; ++i) order += Text(GetIndResource(kTest, i)) + " ";
    EXPECT_EQ(order, "C B A APP ");
    EXPECT_EQ(CountTypes(), 3);
    EXPECT_EQ(Count1Types(), 1);

    UseResFile(rb);  // the search now starts at B
    EXPECT_EQ(CurResFile(), rb);
    Handle hb = GetResource(kTest, 128);
    EXPECT_EQ(Text(hb), "B");
    EXPECT_EQ(HomeResFile(hb), rb);
    EXPECT_EQ(CountResources(kTest), 3);
    EXPECT_EQ(Get(FourCC("ONLY"), 1), "onlyA");
    EXPECT_EQ(Get1Resource(FourCC("ONLY"), 1), nullptr);

    // Opening an open file again gives its number and makes it current.
    EXPECT_EQ(FSpOpenResFile(&a, fsRdWrShPerm), ra);
    EXPECT_EQ(CurResFile(), ra);
    EXPECT_EQ(Get(kTest, 128), "A");

    // Closing the current file makes the next one down current.
    CloseResFile(ra);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(CurResFile(), app);
    EXPECT_EQ(Get(kTest, 128), "APP");
    UseResFile(rc);
    CloseResFile(rc);
    EXPECT_EQ(CurResFile(), rb);
    CloseResFile(rc);
    EXPECT_EQ(ResError(), resFNotFound);
    UseResFile(rc);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), rb);
}

TEST_F(ResourcesTest, SameHandleWhileLoadedAndReleaseGivesFreshData) {
    FSSpec spec = MakeFile("Loaded", {{kTest, 128, "", "original"}});
    SmallInt ref = FSpOpenResFile(&spec, fsRdWrShPerm);
    ASSERT_GT(ref, 0);

    Handle h = Get1Resource(kTest, 128);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetResource(kTest, 128), h);
    (*h)[0] = 'X';  // changed in memory only, never marked
    EXPECT_EQ(Get1Resource(kTest, 128), h);
    EXPECT_EQ(Text(h), "Xriginal");
    ReleaseResource(h);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Get1(kTest, 128), "original");

    // A changed resource is not released before it is written.
    h = Get1Resource(kTest, 128);
    (*h)[0] = 'Y';
    ChangedResource(h);
    ReleaseResource(h);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Get1Resource(kTest, 128), h);
    EXPECT_EQ(Text(h), "Yriginal");

    // Without loading: an empty handle, filled by LoadResource.
    ReleaseResource(Get1Resource(kTest, 128));  // still changed: stays
    CloseResFile(ref);
    ref = FSpOpenResFile(&spec, fsRdWrShPerm);
    SetResLoad(false);
    h = Get1Resource(kTest, 128);
    SetResLoad(true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 0);
    EXPECT_EQ(GetResourceSizeOnDisk(h), 8);
    LoadResource(h);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Text(h), "Yriginal");  // written when the file was closed
    EXPECT_EQ(Get1Resource(kTest, 128), h);
}

TEST_F(ResourcesTest, AddChangeWriteRemoveDetachSurviveCloseAndReopen) {
    FSSpec spec = Spec("Round");
    FSpCreateResFile(&spec, FourCC("Tstr"), FourCC("RSRC"), 0);
    ASSERT_EQ(ResError(), noErr);
    SmallInt ref = FSpOpenResFile(&spec, fsRdWrShPerm);
    ASSERT_GT(ref, 0);

    Handle one = H("one");
    AddResource(one, kTest, 200, Str255("One"));
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(HomeResFile(one), ref);
    EXPECT_TRUE(GetResAttrs(one) & resChanged);
    EXPECT_EQ(Get1Resource(kTest, 200), one);
    WriteResource(one);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_FALSE(GetResAttrs(one) & resChanged);
    EXPECT_EQ(GetResourceSizeOnDisk(one), 3);
    {
        platform::rfork::Fork onDisk;  // written at once, while the file stays open
        ASSERT_EQ(platform::rfork::Parse(ForkBytes(spec), onDisk), noErr);
        ASSERT_EQ(onDisk.types.size(), 1u);
        EXPECT_EQ(onDisk.types[0].resources[0].name, "One");
    }

    AddResource(one, kTest, 300, Str255(""));  // already a resource
    EXPECT_EQ(ResError(), addResFailed);
    AddResource(nullptr, kTest, 300, Str255(""));
    EXPECT_EQ(ResError(), addResFailed);

    Handle two = H("two");
    AddResource(two, kTest, 201, Str255(""));
    UpdateResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(ForkBytes(spec).size(), 256u + (4 + 3) * 2 + 28 + 2 + 8 + 12 * 2 + 4);

    SetHandleSize(one, 10);
    std::memcpy(*one, "one-longer", 10);
    ChangedResource(one);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(GetMaxResourceSize(one), 10);
    EXPECT_EQ(GetResourceSizeOnDisk(one), 3);
    CloseResFile(ref);  // writes the change
    EXPECT_EQ(ResError(), noErr);

    ref = FSpOpenResFile(&spec, fsRdWrShPerm);
    ASSERT_GT(ref, 0);
    one = Get1Resource(kTest, 200);
    EXPECT_EQ(Text(one), "one-longer");
    ResID id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(one, &id, &type, name);
    EXPECT_EQ(id, 200);
    EXPECT_EQ(type, kTest);
    EXPECT_EQ(name, "One");

    two = Get1Resource(kTest, 201);
    EXPECT_EQ(Text(two), "two");
    RemoveResource(two);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(HomeResFile(two), -1);  // an ordinary handle now, still holding its data
    EXPECT_EQ(Text(two), "two");
    ChangedResource(two);
    EXPECT_EQ(ResError(), resNotFound);
    WriteResource(two);
    EXPECT_EQ(ResError(), resNotFound);
    RemoveResource(two);
    EXPECT_EQ(ResError(), rmvResFailed);
    DisposeHandle(two);
    EXPECT_EQ(Get1Resource(kTest, 201), nullptr);

    DetachResource(one);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(HomeResFile(one), -1);
    Handle fresh = Get1Resource(kTest, 200);
    EXPECT_NE(fresh, one);
    EXPECT_EQ(Text(fresh), "one-longer");
    CloseResFile(ref);  // writes the removal; the detached handle is the caller's
    EXPECT_EQ(Text(one), "one-longer");
    DisposeHandle(one);

    ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(Count1Resources(kTest), 1);
    EXPECT_EQ(Get1(kTest, 200), "one-longer");
    EXPECT_EQ(Get1Resource(kTest, 201), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
}

TEST_F(ResourcesTest, DetachingAChangedResourceKeepsTheChange) {
    FSSpec spec = MakeFile("Detach", {{kTest, 128, "", "before"}});
    SmallInt ref = FSpOpenResFile(&spec, fsRdWrShPerm);
    Handle h = Get1Resource(kTest, 128);
    std::memcpy(*h, "after!", 6);
    ChangedResource(h);
    DetachResource(h);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(HomeResFile(h), -1);
    EXPECT_EQ(Get1(kTest, 128), "after!");  // a fresh copy holds the change
    CloseResFile(ref);
    EXPECT_EQ(Text(h), "after!");  // the caller's handle outlives the file
    DisposeHandle(h);

    ref = FSpOpenResFile(&spec, fsRdPerm);
    EXPECT_EQ(Get1(kTest, 128), "after!");
}

TEST_F(ResourcesTest, AddingAnIdInUseReplacesTheOldResource) {
    FSSpec spec = MakeFile("Replace", {{kTest, 128, "old", "old data"}});
    SmallInt ref = FSpOpenResFile(&spec, fsRdWrShPerm);
    Handle old = Get1Resource(kTest, 128);
    Handle now = H("new data");
    AddResource(now, kTest, 128, Str255(""));
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(Count1Resources(kTest), 1);
    EXPECT_EQ(Get1Resource(kTest, 128), now);
    EXPECT_EQ(HomeResFile(old), -1);  // the old one left the map; its handle is the caller's
    EXPECT_EQ(Text(old), "old data");
    DisposeHandle(old);
    CloseResFile(ref);

    platform::rfork::Fork onDisk;
    ASSERT_EQ(platform::rfork::Parse(ForkBytes(spec), onDisk), noErr);
    ASSERT_EQ(onDisk.types.size(), 1u);
    ASSERT_EQ(onDisk.types[0].resources.size(), 1u);
    EXPECT_FALSE(onDisk.types[0].resources[0].hasName);
    EXPECT_EQ(std::string(onDisk.types[0].resources[0].data.begin(), onDisk.types[0].resources[0].data.end()), "new data");
}

TEST_F(ResourcesTest, UniqueIdsNamedAndIndexedLookUps) {
    FSSpec low = MakeFile("Low", {{kTest, 128, "Alpha", "a"},
                                  {kTest, 129, "Beta", "b"},
                                  {kTest, 131, "Gämma", "g"},
                                  {FourCC("OTHR"), 7, "", "o"}});
    FSSpec high = MakeFile("High", {{kTest, 130, "Delta", "d"}});
    SmallInt rl = FSpOpenResFile(&low, fsRdWrShPerm);
    EXPECT_EQ(Unique1ID(kTest), 130);
    EXPECT_EQ(Unique1ID(FourCC("NONE")), 128);
    SmallInt rh = FSpOpenResFile(&high, fsRdWrShPerm);
    EXPECT_EQ(Unique1ID(kTest), 128);
    EXPECT_EQ(UniqueID(kTest), 132);  // unused in every open file
    UseResFile(rl);
    EXPECT_EQ(UniqueID(kTest), 130);  // only the files from the current one down
    UseResFile(rh);

    // Names compare ignoring case but not diacritical marks.
    EXPECT_EQ(Text(GetNamedResource(kTest, Str255("bETA"))), "b");
    EXPECT_EQ(Get1NamedResource(kTest, Str255("beta")), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Text(Get1NamedResource(kTest, Str255("DELTA"))), "d");
    EXPECT_EQ(Text(GetNamedResource(kTest, Str255("gÄmma"))), "g");
    EXPECT_EQ(GetNamedResource(kTest, Str255("Gamma")), nullptr);

    UseResFile(rl);
    std::string order;
    for (SmallInt i = 1; i <= 3; ++i) order += Text(Get1IndResource(kTest, i));
    EXPECT_EQ(order, "abg");
    for (SmallInt bad : {SmallInt(0), SmallInt(4), SmallInt(-1)}) {
        EXPECT_EQ(Get1IndResource(kTest, bad), nullptr);
        EXPECT_EQ(ResError(), resNotFound);
    }
    EXPECT_EQ(Count1Types(), 2);
    ResType t = 0;
    Get1IndType(&t, 2);
    EXPECT_EQ(t, FourCC("OTHR"));
    Get1IndType(&t, 3);
    EXPECT_EQ(ResError(), resNotFound);

    Handle g = Get1Resource(kTest, 131);
    ResID id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(g, &id, &type, name);
    EXPECT_EQ(id, 131);
    EXPECT_EQ(type, kTest);
    EXPECT_EQ(name, "Gämma");
    SetResInfo(g, 140, Str255("Renamed"));
    EXPECT_EQ(ResError(), noErr);
    CloseResFile(rl);
    rl = FSpOpenResFile(&low, fsRdPerm);
    EXPECT_EQ(Text(Get1NamedResource(kTest, Str255("renamed"))), "g");
    EXPECT_EQ(Get1Resource(kTest, 131), nullptr);
    EXPECT_EQ(Get1(kTest, 140), "g");
}

TEST_F(ResourcesTest, FilesWithoutAValidMapCannotBeOpened) {
    FSSpec good = MakeFile("Good", {{kTest, 128, "name", "some data"}});
    const std::vector<uint8_t> bytes = ForkBytes(good);

    struct Case {
        const char* name;
        std::vector<uint8_t> fork;
    };
    std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 5);
    std::vector<uint8_t> outside = bytes;
    outside[4] = 0x7F;  // map offset far past the end
    std::vector<uint8_t> badRef = bytes;
    badRef[Be32(bytes, 4) + 28 + 2 + 6] = 0x70;  // reference list past the map
    const Case cases[] = {{"Empty fork", {}}, {"Truncated", truncated}, {"Outside", outside}, {"Bad reference", badRef}};

    SmallInt ref = FSpOpenResFile(&good, fsRdWrShPerm);
    ASSERT_GT(ref, 0);
    for (const Case& c : cases) {
        FSSpec spec = Spec(c.name);
        ASSERT_EQ(FSpCreate(&spec, FourCC("Tstr"), FourCC("RSRC"), 0), noErr);
        if (!c.fork.empty()) {
            ASSERT_EQ(platform::WriteResourceFork(spec, c.fork), noErr);
        }
        EXPECT_EQ(FSpOpenResFile(&spec, fsRdWrShPerm), -1) << c.name;
        EXPECT_EQ(ResError(), mapReadErr) << c.name;
        EXPECT_EQ(CurResFile(), ref) << c.name;  // the chain is unchanged
        EXPECT_EQ(ForkBytes(spec), c.fork) << c.name;  // and the file untouched
    }
    FSSpec missing = Spec("Missing");
    EXPECT_EQ(FSpOpenResFile(&missing, fsRdWrShPerm), -1);
    EXPECT_EQ(ResError(), fnfErr);
    EXPECT_EQ(HOpenResFile(0, fsRtDirID, Str255("Missing"), fsRdWrShPerm), -1);
    EXPECT_EQ(ResError(), fnfErr);
    EXPECT_EQ(HOpenResFile(0, fsRtDirID, Str255("Good"), fsRdPerm), ref);

    writeFile("bad-app.rsrc", std::string(truncated.begin(), truncated.end()));
    EXPECT_EQ(platform::OpenApplicationResFile(home() + "/bad-app.rsrc"), -1);
    EXPECT_EQ(ResError(), mapReadErr);
    EXPECT_EQ(platform::OpenApplicationResFile(home() + "/no-such.rsrc"), -1);
    EXPECT_EQ(ResError(), fnfErr);
}

TEST_F(ResourcesTest, ReadOnlyFilesRefuseChanges) {
    FSSpec spec = MakeFile("Locked", {{kTest, 128, "", "keep"}});
    const std::vector<uint8_t> before = ForkBytes(spec);
    SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(ref, 0);
    Handle h = Get1Resource(kTest, 128);
    std::memcpy(*h, "lost", 4);
    ChangedResource(h);
    EXPECT_EQ(ResError(), wrPermErr);
    WriteResource(h);
    EXPECT_EQ(ResError(), wrPermErr);
    Handle extra = H("extra");
    AddResource(extra, kTest, 129, Str255(""));
    EXPECT_EQ(ResError(), addResFailed);
    EXPECT_EQ(HomeResFile(extra), -1);
    DisposeHandle(extra);
    RemoveResource(h);
    EXPECT_EQ(ResError(), rmvResFailed);
    SetResInfo(h, 5, Str255("x"));
    EXPECT_EQ(ResError(), wrPermErr);
    CloseResFile(ref);
    EXPECT_EQ(ForkBytes(spec), before);

    // A map marked read-only refuses changes too, whatever the permission.
    ref = FSpOpenResFile(&spec, fsRdWrShPerm);
    SetResFileAttrs(ref, mapReadOnly);
    EXPECT_EQ(GetResFileAttrs(ref) & mapReadOnly, mapReadOnly);
    ChangedResource(Get1Resource(kTest, 128));
    EXPECT_EQ(ResError(), wrPermErr);
    CloseResFile(ref);
    EXPECT_EQ(ForkBytes(spec), before);
}

TEST_F(ResourcesTest, AFailedWriteLeavesTheFileAndKeepsTheChange) {
    FSSpec spec = MakeFile("Busy", {{kTest, 128, "", "safe"}});
    const std::vector<uint8_t> before = ForkBytes(spec);
    SmallInt ref = FSpOpenResFile(&spec, fsRdWrShPerm);
    Handle h = Get1Resource(kTest, 128);
    std::memcpy(*h, "next", 4);
    ChangedResource(h);

    SmallInt plain = 0;  // the fork open as a plain file for writing blocks the rewrite
    ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &plain), noErr);
    WriteResource(h);
    EXPECT_NE(ResError(), noErr);
    EXPECT_TRUE(GetResAttrs(h) & resChanged);
    EXPECT_EQ(ForkBytes(spec), before);
    ASSERT_EQ(FSClose(plain), noErr);

    WriteResource(h);
    EXPECT_EQ(ResError(), noErr);
    CloseResFile(ref);
    ref = FSpOpenResFile(&spec, fsRdPerm);
    EXPECT_EQ(Get1(kTest, 128), "next");
}

TEST_F(ResourcesTest, CreateResFileAddsAMapOnlyWhereThereIsNone) {
    FSSpec fresh = Spec("Fresh");
    FSpCreateResFile(&fresh, FourCC("Crea"), FourCC("Type"), 0);
    EXPECT_EQ(ResError(), noErr);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&fresh, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("Type"));
    EXPECT_EQ(info.fdCreator, FourCC("Crea"));
    EXPECT_EQ(ForkBytes(fresh), platform::rfork::EmptyForkBytes());

    FSSpec plain = Spec("Plain");
    ASSERT_EQ(FSpCreate(&plain, FourCC("Mine"), FourCC("Data"), 0), noErr);
    HCreateResFile(0, fsRtDirID, Str255("Plain"));
    EXPECT_EQ(ResError(), noErr);
    ASSERT_EQ(FSpGetFInfo(&plain, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("Data"));  // an existing file keeps its type
    SmallInt ref = FSpOpenResFile(&plain, fsRdWrShPerm);
    EXPECT_GT(ref, 0);
    EXPECT_EQ(Count1Types(), 0);
    CloseResFile(ref);

    FSSpec full = MakeFile("Full", {{kTest, 128, "", "kept"}});
    const std::vector<uint8_t> before = ForkBytes(full);
    FSpCreateResFile(&full, FourCC("Crea"), FourCC("Type"), 0);
    EXPECT_EQ(ResError(), dupFNErr);
    EXPECT_EQ(ForkBytes(full), before);
}

TEST_F(ResourcesTest, ResetForgetsWithoutWriting) {
    FSSpec spec = MakeFile("Forgotten", {{kTest, 128, "", "disk"}});
    const std::vector<uint8_t> before = ForkBytes(spec);
    FSpOpenResFile(&spec, fsRdWrShPerm);
    AddResource(H("memory"), kTest, 129, Str255(""));
    platform::ResetResourcesForTesting();
    EXPECT_EQ(CurResFile(), 0);
    EXPECT_EQ(GetResource(kTest, 128), nullptr);
    EXPECT_EQ(ForkBytes(spec), before);
}

// The resources of one type as a report reads them without opening the
// file: from disk when it is closed, with the changes not yet written while
// it is open; a fork that is not a resource fork gives nothing.
TEST_F(ResourcesTest, ResourcesOfOneTypeAreReadAsTheyStandNow) {
    FSSpec spec = MakeFile("Visit", {{kTest, 128, "one", "first"}, {FourCC("OTHR"), 1, "", "other"},
                                     {kTest, 129, "", "second"}});
    auto visit = [&](ResType type) {
        std::vector<std::string> seen;
        const OSErr err = platform::VisitResourcesOfType(spec, type, [&](const platform::rfork::Resource& r) {
            seen.push_back(std::to_string(r.id) + ":" + r.name + ":" + std::string(r.data.begin(), r.data.end()));
        });
        EXPECT_EQ(err, noErr);
        return seen;
    };
    EXPECT_EQ(visit(kTest), (std::vector<std::string>{"128:one:first", "129::second"}));
    EXPECT_TRUE(visit(FourCC("NONE")).empty());

    const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle h = Get1Resource(kTest, 129);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(PtrAndHand("!", h, 1), noErr);
    ChangedResource(h);
    AddResource(H("third"), kTest, 130, Str255());
    EXPECT_EQ(visit(kTest), (std::vector<std::string>{"128:one:first", "129::second!", "130::third"}));
    // Closing without the change: the file's own again.
    platform::ResetResourcesForTesting();
    EXPECT_EQ(visit(kTest), (std::vector<std::string>{"128:one:first", "129::second"}));

    std::vector<uint8_t> damaged = ForkBytes(spec);
    damaged.resize(damaged.size() - 3);
    ASSERT_EQ(platform::WriteResourceFork(spec, damaged), noErr);
    bool visited = false;
    EXPECT_EQ(platform::VisitResourcesOfType(spec, kTest, [&](const platform::rfork::Resource&) { visited = true; }),
              mapReadErr);
    EXPECT_FALSE(visited);
}

// A file of some size written again grows at the end of its companion (the
// same file, written in place) with what changed and a new map; the space of
// the old maps and blocks is taken back by writing the fork whole once it
// holds more unused bytes than used ones. Every fork on the way reads back
// whole.
TEST_F(ResourcesTest, AFileWrittenAgainGrowsInPlaceAndIsWrittenWholeNowAndThen) {
    const FSSpec spec = MakeFile("Grows", {{kTest, 1, "", std::string(12000, 'a')}});
    const std::string companion = platform::CompanionPathOfSpec(spec);
    struct stat st{};
    ASSERT_EQ(::stat(companion.c_str(), &st), 0);
    std::map<ResID, std::string> expected{{1, std::string(12000, 'a')}};
    int grown = 0, whole = 0;
    // Each change: the resource's new bytes.
    auto write = [&](ResID id, const std::string& bytes) {
        const ino_t inode = st.st_ino;
        const off_t size = st.st_size;
        const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        if (Handle h = Get1Resource(kTest, id)) {
            SetHandleSize(h, Size(bytes.size()));
            std::memcpy(*h, bytes.data(), bytes.size());
            ChangedResource(h);
        } else {
            AddResource(H(bytes), kTest, id, Str255());
        }
        ASSERT_EQ(ResError(), noErr);
        CloseResFile(ref);
        ASSERT_EQ(ResError(), noErr);
        expected[id] = bytes;
        ASSERT_EQ(::stat(companion.c_str(), &st), 0);
        if (st.st_ino == inode) {
            ++grown;
            EXPECT_GT(st.st_size, size) << id;
        } else {
            ++whole;
        }
        platform::rfork::Fork fork;
        ASSERT_EQ(platform::rfork::Parse(ForkBytes(spec), fork), noErr) << id;
        ASSERT_EQ(fork.types.size(), 1u);
        std::map<ResID, std::string> read;
        for (const auto& r : fork.types[0].resources) read[r.id] = std::string(r.data.begin(), r.data.end());
        EXPECT_EQ(read, expected) << id;
    };
    for (ResID id = 2; id <= 20; ++id) write(id, std::string(400, char('a' + id)));
    EXPECT_GE(grown, 8);  // from 16 KB on
    EXPECT_GE(whole, 4);  // below it
    grown = whole = 0;
    for (char c = 'b'; c <= 'g'; ++c) write(1, std::string(12000, c));
    EXPECT_GE(grown, 2);
    EXPECT_GE(whole, 2);  // taken back
    EXPECT_LT(st.st_size, 3 * (12000 + 20 * 420));

    // A changed resource and a removed one, through a file that stays open.
    const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle h = Get1Resource(kTest, 3);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(PtrAndHand("!", h, 1), noErr);
    ChangedResource(h);
    WriteResource(h);
    EXPECT_EQ(ResError(), noErr);
    RemoveResource(Get1Resource(kTest, 4));
    UpdateResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    platform::ResetResourcesForTesting();
    const SmallInt again = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(again, 0);
    EXPECT_EQ(Get1(kTest, 3), std::string(400, char('a' + 3)) + "!");
    EXPECT_EQ(Get1(kTest, 4), "<nil>");
    EXPECT_EQ(Count1Resources(kTest), 19);
    CloseResFile(again);
}

// A companion that another writer made longer than its fork (or whose fork
// no longer has the header the map was read with) is written whole: nothing
// is appended after bytes the fork does not own.
TEST_F(ResourcesTest, ACompanionChangedBehindTheMapIsWrittenWhole) {
    const FSSpec spec = MakeFile("Changed", {{kTest, 1, "", std::string(20000, 'x')}});
    const std::string companion = platform::CompanionPathOfSpec(spec);
    const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    {
        std::FILE* out = std::fopen(companion.c_str(), "ab");
        ASSERT_NE(out, nullptr);
        std::fputs("stray", out);
        std::fclose(out);
    }
    struct stat st{};
    ASSERT_EQ(::stat(companion.c_str(), &st), 0);
    const ino_t inode = st.st_ino;
    AddResource(H("second"), kTest, 2, Str255());
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    ASSERT_EQ(::stat(companion.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, inode);
    platform::rfork::Fork fork;
    ASSERT_EQ(platform::rfork::Parse(ForkBytes(spec), fork), noErr);
    ASSERT_EQ(fork.types.size(), 1u);
    EXPECT_EQ(fork.types[0].resources.size(), 2u);
}

// A file closed and opened again (a large fork or a small one) reads as its
// companion stands: the same resources when nothing changed it, another
// writer's fork when one replaced it meanwhile, and nothing of a change that
// was never written.
TEST_F(ResourcesTest, AFileOpenedAgainReadsAsItsCompanionStands) {
    for (const std::size_t size : {std::size_t(20000), std::size_t(100)}) {  // a large fork and a small one
        SCOPED_TRACE(size);
        const std::string name = "Kept " + std::to_string(size);
        const FSSpec spec = MakeFile(name.c_str(), {{kTest, 1, "", std::string(size, 'a')}, {kTest, 2, "", "two"}});
        auto reopen = [&](std::vector<std::string> want) {
            const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
            ASSERT_GT(ref, 0);
            std::vector<std::string> seen;
            for (ResID id = 1; id <= 3; ++id) seen.push_back(Get1(kTest, id).substr(0, 8));
            EXPECT_EQ(seen, want);
            CloseResFile(ref);
            EXPECT_EQ(ResError(), noErr);
        };
        reopen({"aaaaaaaa", "two", "<nil>"});
        reopen({"aaaaaaaa", "two", "<nil>"});

        platform::rfork::Fork other;
        other.types.push_back({kTest, {{1, false, "", 0, std::vector<uint8_t>(size, 'b')}, {3, false, "", 0, {'x'}}}});
        std::vector<uint8_t> bytes;
        ASSERT_EQ(platform::rfork::Serialize(other, bytes), noErr);
        ASSERT_EQ(platform::WriteResourceFork(spec, bytes), noErr);
        reopen({"bbbbbbbb", "<nil>", "x"});

        // A change released without being written is not kept.
        SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
        ASSERT_GT(ref, 0);
        Handle h = Get1Resource(kTest, 3);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(PtrAndHand("!", h, 1), noErr);
        CloseResFile(ref);
        reopen({"bbbbbbbb", "<nil>", "x"});
        ref = FSpOpenResFile(&spec, fsRdPerm);
        ASSERT_GT(ref, 0);
        ChangedResource(Get1Resource(kTest, 3));
        CloseResFile(ref);
        reopen({"bbbbbbbb", "<nil>", "x"});

        // Another writer's fork written while the file is open (taken back
        // from the kept ones) is read at the next opening, for reading or
        // for writing.
        for (const SignedByte permission : {SignedByte(fsRdPerm), SignedByte(fsRdWrPerm)}) {
            SCOPED_TRACE(int(permission));
            ref = FSpOpenResFile(&spec, permission);
            ASSERT_GT(ref, 0);
            EXPECT_EQ(Get1(kTest, 1).substr(0, 8), "bbbbbbbb");
            platform::rfork::Fork third;
            third.types.push_back({kTest, {{1, false, "", 0, std::vector<uint8_t>(size, char('c' + permission))}}});
            ASSERT_EQ(platform::rfork::Serialize(third, bytes), noErr);
            ASSERT_EQ(platform::WriteResourceFork(spec, bytes), noErr);
            CloseResFile(ref);
            EXPECT_EQ(ResError(), noErr);
            reopen({std::string(8, char('c' + permission)), "<nil>", "<nil>"});
            ASSERT_EQ(platform::WriteResourceFork(spec, ForkBytesOf(other)), noErr);
            reopen({"bbbbbbbb", "<nil>", "x"});
        }
    }
}

// A change of one resource's bytes that keeps its length is written where the
// bytes lie: the companion keeps its length and inode and costs one write and
// one flush. Anything more (another length, two resources, a new one, bytes
// across a sector of the companion) is grown or written whole as before. A
// failing write leaves the fork as it was and keeps the change.
TEST_F(ResourcesTest, AChangeOfOneResourcesBytesIsWrittenWhereTheyLie) {
    const std::string record(120, 'r');
    struct Case {
        const char* what;
        std::map<ResID, std::string> changes;  // id -> new bytes (added when not there)
        bool inPlace;
        const char* renamed = nullptr;  // record 2's new name
        bool purgeable = false;         // record 2 made purgeable
    };
    std::string fewBytes = record;
    fewBytes.replace(10, 4, "1234");
    std::string bothEnds(20000, 'a');
    bothEnds.front() = bothEnds.back() = 'z';
    const Case cases[] = {
        {"a few bytes of one record", {{2, fewBytes}}, true},
        {"the same bytes again", {{2, record}}, true},
        {"a longer record", {{2, record + "+"}}, false},
        {"two records", {{2, fewBytes}, {3, "3333"}}, false},
        {"one changed and one added", {{2, fewBytes}, {4, "four"}}, false},
        {"bytes across a sector", {{1, bothEnds}}, false},
        {"a few bytes of one record that is renamed", {{2, fewBytes}}, false, "two"},
        {"a few bytes of one record made purgeable", {{2, fewBytes}}, false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ResetResourcesForTesting();
        const FSSpec spec =
            MakeFile("InPlace", {{kTest, 1, "", std::string(20000, 'a')}, {kTest, 2, "", record}, {kTest, 3, "", "3"}});
        const std::string companion = platform::CompanionPathOfSpec(spec);
        struct stat before{};
        ASSERT_EQ(::stat(companion.c_str(), &before), 0);
        const std::vector<uint8_t> bytesBefore = ForkBytes(spec);
        std::map<ResID, std::string> expected{{1, std::string(20000, 'a')}, {2, record}, {3, "3"}};

        const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        for (const auto& [id, bytes] : c.changes) {
            if (Handle h = Get1Resource(kTest, id)) {
                SetHandleSize(h, Size(bytes.size()));
                std::memcpy(*h, bytes.data(), bytes.size());
                ChangedResource(h);
            } else {
                AddResource(H(bytes), kTest, id, Str255());
            }
            expected[id] = bytes;
        }
        if (c.renamed) SetResInfo(Get1Resource(kTest, 2), 2, Str255(c.renamed));
        if (c.purgeable) SetResAttrs(Get1Resource(kTest, 2), resPurgeable | resChanged);
        platform::test::FailNthWrite(0);  // counts the disk steps, fails none
        CloseResFile(ref);
        ASSERT_EQ(ResError(), noErr);
        const long steps = platform::test::WriteSteps();

        struct stat after{};
        ASSERT_EQ(::stat(companion.c_str(), &after), 0);
        const bool samePlace = after.st_ino == before.st_ino && after.st_size == before.st_size;
        EXPECT_EQ(samePlace, c.inPlace);
        if (c.inPlace) {
            const bool differs = c.changes.at(2) != record;
            EXPECT_EQ(steps, differs ? 2 : 0);  // the bytes and their flush
            std::vector<uint8_t> want = bytesBefore;
            const auto at = std::search(want.begin(), want.end(), record.begin(), record.end());
            ASSERT_NE(at, want.end());
            std::copy(c.changes.at(2).begin(), c.changes.at(2).end(), at);
            EXPECT_EQ(ForkBytes(spec), want);  // only the record's bytes differ
        }
        platform::ResetResourcesForTesting();
        const SmallInt again = FSpOpenResFile(&spec, fsRdPerm);
        ASSERT_GT(again, 0);
        for (const auto& [id, bytes] : expected) EXPECT_EQ(Get1(kTest, id), bytes) << id;
        if (c.renamed) {
            Str255 name;
            ResID id = 0;
            ResType type = 0;
            GetResInfo(Get1Resource(kTest, 2), &id, &type, name);
            EXPECT_EQ(name.utf8(), c.renamed);
        }
        if (c.purgeable) {
            EXPECT_EQ(GetResAttrs(Get1Resource(kTest, 2)) & resPurgeable, resPurgeable);
        }
        CloseResFile(again);
        FSpDelete(&spec);
    }

    // The write fails: the fork stands as it was, the change waits.
    platform::ResetResourcesForTesting();
    const FSSpec spec = MakeFile("Fails", {{kTest, 1, "", std::string(20000, 'a')}, {kTest, 2, "", record}});
    const std::vector<uint8_t> bytesBefore = ForkBytes(spec);
    const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
    Handle h = Get1Resource(kTest, 2);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "next", 4);
    ChangedResource(h);
    platform::test::FailNthWrite(1);
    WriteResource(h);
    EXPECT_NE(ResError(), noErr);
    platform::test::FailNthWrite(0);
    EXPECT_TRUE(GetResAttrs(h) & resChanged);
    EXPECT_EQ(ForkBytes(spec), bytesBefore);
    CloseResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    platform::ResetResourcesForTesting();
    const SmallInt again = FSpOpenResFile(&spec, fsRdPerm);
    EXPECT_EQ(Get1(kTest, 2), "next" + record.substr(4));
    CloseResFile(again);
}

// Under a journaled change that remembers the file (its companion kept whole,
// as a pay run keeps the queue's, or by the ranges a change writes) one
// resource's changed bytes are written where they lie wherever they lie:
// bytes across a sector of the companion cost what bytes inside one cost,
// not a grown or rewritten fork, and the journal puts the old bytes back
// when the change stops before its commit.
TEST_F(ResourcesTest, AChangeOfOneResourceUnderAJournalIsWrittenWhereItLiesAcrossSectors) {
    const std::string big(20000, 'a');
    std::string fewBytes = big;
    fewBytes.replace(10, 4, "1234");
    std::string bothEnds = big;
    bothEnds.front() = bothEnds.back() = 'z';
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "companion kept whole" : "companion kept by ranges");
        long stepsOf[2] = {0, 0};
        for (const bool acrossSectors : {false, true}) {
            SCOPED_TRACE(acrossSectors ? "bytes across a sector" : "bytes inside one sector");
            platform::ResetResourcesForTesting();
            const FSSpec spec = MakeFile("Journaled", {{kTest, 1, "", big}, {kTest, 2, "", "two"}});
            const std::string companion = platform::CompanionPathOfSpec(spec);
            struct stat before{};
            ASSERT_EQ(::stat(companion.c_str(), &before), 0);
            const std::vector<uint8_t> bytesBefore = ForkBytes(spec);
            {
                platform::FileSnapshot change;
                whole ? change.addWithCompanionWhole(spec) : change.add(spec);
                ASSERT_TRUE(change.journal(home(), "changing the payroll queue", ""));
                const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
                ASSERT_GT(ref, 0);
                Handle h = Get1Resource(kTest, 1);
                ASSERT_NE(h, nullptr);
                const std::string& bytes = acrossSectors ? bothEnds : fewBytes;
                std::memcpy(*h, bytes.data(), bytes.size());
                ChangedResource(h);
                platform::test::FailNthWrite(0);  // counts the disk steps, fails none
                WriteResource(h);
                ASSERT_EQ(ResError(), noErr);
                stepsOf[acrossSectors] = platform::test::WriteSteps();
                CloseResFile(ref);
                ASSERT_EQ(ResError(), noErr);
                struct stat after{};
                ASSERT_EQ(::stat(companion.c_str(), &after), 0);
                EXPECT_EQ(after.st_ino, before.st_ino) << "written where the bytes lie";
                EXPECT_EQ(after.st_size, before.st_size);
                platform::ResetResourcesForTesting();
                const SmallInt again = FSpOpenResFile(&spec, fsRdPerm);
                ASSERT_GT(again, 0);
                EXPECT_EQ(Get1(kTest, 1), bytes);
                CloseResFile(again);
                // The change stops before its commit: its journal is left as a
                // process that stopped leaves it, and the next start undoes it.
                ASSERT_NO_THROW(std::filesystem::copy_file(home() + "/" + platform::journal::kJournalName,
                                                           home() + "/saved journal"));
                change.clear();
            }
            std::filesystem::rename(home() + "/saved journal", home() + "/" + platform::journal::kJournalName);
            EXPECT_EQ(platform::journal::Recover(home()).outcome, platform::journal::Outcome::kUndone);
            EXPECT_EQ(ForkBytes(spec), bytesBefore);
            platform::ResetResourcesForTesting();
            FSpDelete(&spec);
        }
        EXPECT_EQ(stepsOf[1], stepsOf[0]) << "bytes across a sector cost what bytes inside one cost";
    }
}

namespace {

// A resource is found by its id however the ids of its type stand: in order
// from their first, with gaps, out of order, below zero, after a removal.
TEST_F(ResourcesTest, AResourceIsFoundByItsIdInAnyOrderOfIds) {
    const std::vector<std::vector<ResID>> orders = {
        {1, 2, 3, 4, 5}, {1, 3, 4, 9}, {5, 4, 3, 2, 1}, {128, 130, 129, -5, 7}, {-3, -2, -1, 0, 1}};
    int n = 0;
    for (const std::vector<ResID>& ids : orders) {
        SCOPED_TRACE(::testing::PrintToString(ids));
        std::vector<Res> resources;
        for (ResID id : ids) resources.push_back({kTest, id, "", "r" + std::to_string(id)});
        const std::string name = "Order " + std::to_string(++n);
        const FSSpec spec = MakeFile(name.c_str(), resources);
        const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        for (ResID id : ids) EXPECT_EQ(Get1(kTest, id), "r" + std::to_string(id));
        for (ResID missing : {ResID(6), ResID(-4), ResID(131), ResID(2000)})
            if (std::find(ids.begin(), ids.end(), missing) == ids.end()) {
                EXPECT_EQ(Get1(kTest, missing), "<nil>") << missing;
            }
        // The first one removed: the others are found where they now stand.
        Handle first = Get1Resource(kTest, ids.front());
        ASSERT_NE(first, nullptr);
        RemoveResource(first);
        DisposeHandle(first);
        EXPECT_EQ(Get1(kTest, ids.front()), "<nil>");
        for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(Get1(kTest, ids[i]), "r" + std::to_string(ids[i]));
        CloseResFile(ref);
    }
}

}  // namespace

/*
 * Checks that resource forks survive the way from a Fork through Serialize to bytes and through
 * Parse back, and that malformed bytes are refused with an error and an empty Fork. GoldenBytes
 * and GoldenFork describe one small fork as bytes and as a tree; the damage tests start from
 * copies of those bytes, while SharedBlockFork builds forks whose references share data. Growing a
 * fork has its own order: Parse supplies a Layout, SerializeTail makes a tail and a header, the
 * tail is appended, and the header is copied over the old one last.
 */
#include "platform/ResourceFork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace platform::rfork;

namespace {

// Joins all the hex digits before pairing them, so spaces may stand anywhere and serve only the
// eye; a last digit without a partner is dropped.
std::vector<uint8_t> Hex(const std::string& text) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A tiny fork laid out by hand: 'STR ' 128 "Hi" (purgeable) "abc", 'STR ' 129
// (no name) 01 02, 'ABCD' -1 (no name) FF.
std::vector<uint8_t> GoldenBytes() {
    // Four big-endian longs: data at 0x100, map at 0x112, data length 0x12, map length 0x55. The
    // data is 7 + 6 + 5 = 18 bytes, so the map starts at 256 + 18 = 274, and the whole fork is 274
    // + 85 = 359 bytes.
    std::vector<uint8_t> b = Hex("00000100 00000112 00000012 00000055");
    b.resize(256, 0);
    auto add = [&](const std::string& hex) {
        auto more = Hex(hex);
        b.insert(b.end(), more.begin(), more.end());
    };
    // Each block is a four-byte length and then its bytes. References count from the start of the
    // data to the length, not to the first byte: 4 + 3 puts the second block at 7, and 4 + 2 more
    // puts the third at 13.
    add("00000003 616263");  // data offset 0
    add("00000002 0102");    // 7
    add("00000001 FF");      // 13
    // Map at 0x112: header copy, next-map handle, file ref, attributes, type list at 28, names at 82.
    add("00000100 00000112 00000012 00000055  00000000 0000 0000 001C 0052");
    // Counts in the map are stored less one, here and in the type entries, so 0001 means two.
    add("0001");                                   // two types
    // Reference lists are found by their offset from the type list's start: the count word and two
    // 8-byte entries end at 2 + 16 = 18, and two 12-byte references later comes 42.
    add("53545220 0001 0012   41424344 0000 002A");  // 'STR ' x2 at 18, 'ABCD' x1 at 42
    // A reference is the ID, the name's offset in the name list, one attribute byte, a three-byte
    // data offset and four zero bytes. FFFF in place of a name offset means no name, since 0 is
    // the offset of the first name.
    add("0080 0000 20 000000 00000000");
    add("0081 FFFF 00 000007 00000000");
    add("FFFF FFFF 00 00000D 00000000");
    add("02 4869");  // "Hi"
    return b;
}

// The same fork as GoldenBytes, as a tree. Types and resources must stand in the order of the map,
// because the tests compare whole forks and whole byte strings.
Fork GoldenFork() {
    Fork f;
    f.types.push_back(Type{FourCC("STR "),
                           {Resource{128, true, "Hi", 0x20, Bytes("abc")}, Resource{129, false, "", 0, {1, 2}}}});
    f.types.push_back(Type{FourCC("ABCD"), {Resource{-1, false, "", 0, {0xFF}}}});
    return f;
}

// Overwrites two bytes in place, high byte first. The vector does not grow, so pos + 1 must
// already lie inside it.
void Put16(std::vector<uint8_t>& b, std::size_t pos, uint16_t v) {
    b[pos] = uint8_t(v >> 8);
    b[pos + 1] = uint8_t(v);
}
void Put32(std::vector<uint8_t>& b, std::size_t pos, uint32_t v) {
    Put16(b, pos, uint16_t(v >> 16));
    Put16(b, pos + 2, uint16_t(v));
}

}  // namespace

TEST(ResourceFork, HandBuiltForkParsesAndIsWrittenByteForByte) {
    Fork parsed;
    ASSERT_EQ(Parse(GoldenBytes(), parsed), noErr);
    EXPECT_EQ(parsed, GoldenFork());

    std::vector<uint8_t> written;
    ASSERT_EQ(Serialize(GoldenFork(), written), noErr);
    EXPECT_EQ(written, GoldenBytes());
}

TEST(ResourceFork, EmptyMapIsTheStandard286Bytes) {
    std::vector<uint8_t> b = EmptyForkBytes();
    std::vector<uint8_t> expected = Hex("00000100 00000100 00000000 0000001E");
    expected.resize(256, 0);
    // The map header takes 28 bytes and the type count two, which makes 30 (0x1E) and 256 + 30 =
    // 286 in all. The count is FFFF because zero types less one wraps, and the name list's offset
    // equals the map's length because there are no names.
    auto map = Hex("00000100 00000100 00000000 0000001E 00000000 0000 0000 001C 001E FFFF");
    expected.insert(expected.end(), map.begin(), map.end());
    EXPECT_EQ(b, expected);
    Fork f;
    ASSERT_EQ(Parse(b, f), noErr);
    EXPECT_TRUE(f.types.empty());
}

TEST(ResourceFork, WrittenForkReadsBackIdenticallyAndRewritesByteIdentical) {
    Fork f;
    f.fileAttrs = 0x0080;
    for (std::size_t i = 0; i < f.reserved.size(); ++i) f.reserved[i] = uint8_t(i * 7);
    for (int t = 0; t < 5; ++t) {
        Type type{FourCC("RS00") + OSType(t), {}};
        for (int r = 0; r < 40; ++r) {
            Resource res;
            // IDs run from -1000 to 2783, so negative ones have to survive the 16-bit field too.
            res.id = ResID(r * 97 - 1000);
            res.hasName = r % 3 != 0;
            // The name stays empty when hasName is false, as a fork has no place for the text of
            // an absent name. Named resources get up to 38 * 6 = 228 characters, within the
            // one-byte length.
            res.name = res.hasName ? std::string(std::size_t(r * 6 % 256), char('A' + r % 26)) : "";
            res.attrs = uint8_t(r % 2 ? 0x20 : 0x14);  // purgeable; locked and preload
            // The first resource of each type has no data at all. The fill byte t * 40 + r runs
            // from 0 to 199 without repeating, so a block read back under the wrong reference
            // would show.
            res.data.assign(std::size_t(r * 13), uint8_t(t * 40 + r));
            type.resources.push_back(res);
        }
        f.types.push_back(type);
    }
    std::vector<uint8_t> first;
    ASSERT_EQ(Serialize(f, first), noErr);
    Fork back;
    ASSERT_EQ(Parse(first, back), noErr);
    EXPECT_EQ(back, f);
    std::vector<uint8_t> second;
    ASSERT_EQ(Serialize(back, second), noErr);
    EXPECT_EQ(second, first);
}

// A fork grown at its end keeps its unchanged resources where they were and
// reads back (through Parse and ParseType, as any reader reads a fork) as the
// new map says; written whole again it is the canonical fork.
TEST(ResourceFork, AGrownForkReadsAsItsNewMapAndKeepsTheOldBlocks) {
    Fork f;
    f.types.push_back({FourCC("QEnt"), {{1, false, "", 0, Bytes("one")}, {2, true, "two", 0x20, Bytes("second")}}});
    std::vector<uint8_t> bytes;
    ASSERT_EQ(Serialize(f, bytes), noErr);
    Layout layout;
    Fork parsed;
    ASSERT_EQ(Parse(bytes, parsed, layout), noErr);
    EXPECT_EQ(layout.dataOffset, kDataStart);
    // Layout lists the data offsets in the order of the resources, across all types: "one" takes 4
    // + 3 bytes, so the second block starts at 7.
    EXPECT_EQ(layout.offsets, (std::vector<uint32_t>{0, 7}));

    struct Step {
        const char* what;
        std::function<void(Fork&)> change;
        std::vector<bool> fresh;  // per resource in list order: its data appended now
    };
    const std::vector<Step> steps = {
        {"an added resource", [](Fork& g) { g.types[0].resources.push_back({3, false, "", 0, Bytes("third")}); },
         {false, false, true}},
        {"a new type and a changed block",
         [](Fork& g) {
             g.types[0].resources[1].data = Bytes("second, longer");
             g.types.push_back({FourCC("VCHr"), {{3, false, "", 0, Bytes("hours")}}});
         },
         {false, true, false, true}},
        {"a removed resource", [](Fork& g) { g.types[0].resources.erase(g.types[0].resources.begin()); },
         {false, false, false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Fork next = parsed;
        step.change(next);
        // Offsets: the kept ones as they were, the fresh ones after the fork's end.
        std::vector<uint32_t> offsets;
        std::vector<uint8_t> fresh;
        std::size_t i = 0;
        for (const Type& t : next.types)
            for (const Resource& r : t.resources) {
                if (step.fresh[i++]) {
                    // New blocks go after the old map, yet their offsets still count from the
                    // start of the data. The first fork is 256 + 17 + 66 = 339 bytes long, so the
                    // added resource gets 339 - 256 = 83.
                    offsets.push_back(uint32_t(bytes.size() - kDataStart + fresh.size()));
                    const uint32_t n = uint32_t(r.data.size());
                    for (int shift = 24; shift >= 0; shift -= 8) fresh.push_back(uint8_t(n >> shift));
                    fresh.insert(fresh.end(), r.data.begin(), r.data.end());
                } else {
                    // The same resource's block in the fork before.
                    std::size_t j = 0;
                    bool found = false;
                    for (const Type& u : parsed.types)
                        for (const Resource& q : u.resources) {
                            // The type has to match as well as the ID, since from the second step
                            // on QEnt and VCHr both hold a resource 3. The index j runs on over
                            // every resource of the old fork to stay in step with layout.offsets.
                            if (!found && u.type == t.type && q.id == r.id) {
                                offsets.push_back(layout.offsets[j]);
                                found = true;
                            }
                            ++j;
                        }
                    ASSERT_TRUE(found);
                }
            }
        std::vector<uint8_t> tail;
        std::array<uint8_t, kHeaderSize> header{};
        // The offsets must match the resources of next in number and order, and fresh must hold
        // the new blocks laid end to end as those offsets assume. After a mere removal fresh is
        // empty.
        ASSERT_EQ(SerializeTail(next, offsets, bytes.size(), fresh, tail, header), noErr);
        std::vector<uint8_t> grown = bytes;
        grown.insert(grown.end(), tail.begin(), tail.end());
        // Until the header changes, the fork is the old one.
        Fork before;
        ASSERT_EQ(Parse(grown, before), noErr);
        EXPECT_EQ(before, parsed);
        // Only this copy makes the new map the current one, which is why the tail has to be in
        // place before it.
        std::copy(header.begin(), header.end(), grown.begin());
        Fork after;
        Layout grownLayout;
        ASSERT_EQ(Parse(grown, after, grownLayout), noErr);
        EXPECT_EQ(after, next);
        EXPECT_EQ(grownLayout.offsets, offsets);
        std::vector<std::string> seen;
        ASSERT_EQ(ParseType(grown, FourCC("QEnt"),
                            [&](const Resource& r) { seen.push_back(std::string(r.data.begin(), r.data.end())); }),
                  noErr);
        EXPECT_EQ(seen.size(), next.types[0].resources.size());
        // Writing the fork whole packs it again: the old maps and the replaced or removed blocks
        // that growing left behind are gone.
        std::vector<uint8_t> whole;
        ASSERT_EQ(Serialize(after, whole), noErr);
        std::vector<uint8_t> canonical;
        ASSERT_EQ(Serialize(next, canonical), noErr);
        EXPECT_EQ(whole, canonical);
        // The next step grows the fork already grown, so kept offsets may point at blocks appended
        // in an earlier step, and old maps pile up between them.
        bytes = grown;
        parsed = after;
        layout = grownLayout;
    }
}

// Offsets that three bytes cannot hold are refused, nothing written.
TEST(ResourceFork, AGrownForkPastThreeBytesOfDataIsRefused) {
    Fork f;
    f.types.push_back({FourCC("QEnt"), {{1, false, "", 0, Bytes("one")}}});
    std::vector<uint8_t> tail;
    std::array<uint8_t, kHeaderSize> header{};
    EXPECT_EQ(SerializeTail(f, {uint32_t(kMaxDataOffset + 1)}, 400, {}, tail, header), dskFulErr);
    EXPECT_TRUE(tail.empty());
    // One resource without an offset for it: the list must have an entry for each resource.
    EXPECT_EQ(SerializeTail(f, {}, 400, {}, tail, header), paramErr);
}

TEST(ResourceFork, EveryTruncationIsAMapReadError) {
    const std::vector<uint8_t> good = GoldenBytes();
    // The map ends at the fork's last byte, so even the longest cut, 358 of 359 bytes, leaves the
    // map short of its stated length.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(n));
        Fork f;
        EXPECT_EQ(Parse(cut, f), mapReadErr) << "length " << n;
        EXPECT_TRUE(f.types.empty());
    }
}

TEST(ResourceFork, DamagedForksAreMapReadErrors) {
    // Places in GoldenBytes. A type entry starts at typeList + 2 and holds its count at + 4 and
    // its list offset at + 6; the second entry is 8 bytes on. refs is the first 12-byte reference,
    // so refs + 12 + 7 is the low byte of the second one's data offset.
    const std::size_t map = 0x112, typeList = map + 28, refs = typeList + 18;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Most cases change one field and leave the rest whole, so that a single check has to catch
    // it. Some miss by little: a map length of 0x56 is one byte too many, and a data length of
    // 0x20 ends at 288, past the map's start at 274.
    const Case cases[] = {
        {"map offset past the end", [](auto& b) { Put32(b, 4, 0x1000); }},
        {"map length past the end", [](auto& b) { Put32(b, 12, 0x56); }},
        {"data length past the end", [](auto& b) { Put32(b, 8, 0x10000); }},
        {"data offset past the end", [](auto& b) { Put32(b, 0, 0xFFFFFF00); }},
        {"map inside the header", [](auto& b) { Put32(b, 4, 4); }},
        {"data overlapping the map", [](auto& b) { Put32(b, 8, 0x20); }},
        {"map too short for its header", [](auto& b) { Put32(b, 12, 20); }},
        {"type list outside the map", [=](auto& b) { Put16(b, map + 24, 0x0100); }},
        {"type list inside the map header", [=](auto& b) { Put16(b, map + 24, 4); }},
        {"name list outside the map", [=](auto& b) { Put16(b, map + 26, 0x0100); }},
        {"too many types", [=](auto& b) { Put16(b, typeList, 9); }},
        {"too many references", [=](auto& b) { Put16(b, typeList + 2 + 4, 30); }},
        {"reference list outside the map", [=](auto& b) { Put16(b, typeList + 2 + 6, 0x4000); }},
        {"reference lists overlapping", [=](auto& b) { Put16(b, typeList + 2 + 8 + 6, 0x0012); }},
        {"reference list over the type list", [=](auto& b) { Put16(b, typeList + 2 + 6, 0x0004); }},
        {"type listed twice", [=](auto& b) { Put32(b, typeList + 2 + 8, FourCC("STR ")); }},
        {"name offset outside the map", [=](auto& b) { Put16(b, refs + 2, 0x0100); }},
        {"name running past the map", [=](auto& b) { b[map + 0x52] = 0x40; }},
        {"data offset outside the data", [=](auto& b) { b[refs + 12 + 7] = 0x40; }},
        {"data length past the data", [](auto& b) { Put32(b, 256, 0x100); }},
        {"huge data length", [](auto& b) { Put32(b, 256, 0xFFFFFFFF); }},
    };
    for (const Case& c : cases) {
        // Each case damages a new copy, so no damage carries over to the next.
        std::vector<uint8_t> b = GoldenBytes();
        c.damage(b);
        Fork f;
        EXPECT_EQ(Parse(b, f), mapReadErr) << c.what;
        EXPECT_TRUE(f.types.empty()) << c.what;
    }
}

namespace {

// A fork of one type whose `refs` references all point at the same data
// block of `dataSize` bytes and, when nameSize > 0, at the same name.
std::vector<uint8_t> SharedBlockFork(std::size_t dataSize, std::size_t refs, std::size_t nameSize) {
    const std::size_t dataLen = 4 + dataSize;
    // The count word and the single type entry: the references follow 10 bytes into the type list.
    const std::size_t refLists = 2 + 8;
    const std::size_t nameList = kMapHeaderSize + refLists + refs * kRefEntrySize;
    const std::size_t mapLen = nameList + (nameSize ? 1 + nameSize : 0);
    std::vector<uint8_t> b(kDataStart + dataLen + mapLen, 0);
    const std::size_t mapOff = kDataStart + dataLen;
    // The header stands both at the start of the fork and at the start of the map, with the same
    // four values.
    for (std::size_t at : {std::size_t(0), mapOff}) {
        Put32(b, at, uint32_t(kDataStart));
        Put32(b, at + 4, uint32_t(mapOff));
        Put32(b, at + 8, uint32_t(dataLen));
        Put32(b, at + 12, uint32_t(mapLen));
    }
    Put32(b, kDataStart, uint32_t(dataSize));
    for (std::size_t i = 0; i < dataSize; ++i) b[kDataStart + 4 + i] = uint8_t(i * 31 + 7);
    Put16(b, mapOff + 24, uint16_t(kMapHeaderSize));
    // With 65,536 references the name list would start at 38 + 65,536 * 12 = 786,470, beyond a
    // 16-bit offset, so the field is capped. That case has no names to look up.
    Put16(b, mapOff + 26, uint16_t(std::min<std::size_t>(nameList, 0xFFFF)));
    const std::size_t typeList = mapOff + kMapHeaderSize;
    Put16(b, typeList, 0);  // one type
    Put32(b, typeList + 2, FourCC("DATA"));
    // Stored less one, so refs must be from 1 to 65,536; the largest gives FFFF.
    Put16(b, typeList + 6, uint16_t(refs - 1));
    Put16(b, typeList + 8, uint16_t(refLists));
    for (std::size_t i = 0; i < refs; ++i) {
        const std::size_t ref = typeList + refLists + i * kRefEntrySize;
        Put16(b, ref, uint16_t(i));
        Put16(b, ref + 2, nameSize ? 0 : kNoName);
        // attributes 0, data offset 0: every reference names the one block
    }
    if (nameSize) {
        // One byte holds the length, so nameSize may be 255 at most.
        b[mapOff + nameList] = uint8_t(nameSize);
        for (std::size_t i = 0; i < nameSize; ++i) b[mapOff + nameList + 1 + i] = uint8_t('a' + i % 26);
    }
    return b;
}

// The bytes a parsed fork holds for its resources' data and names.
uint64_t HeldBytes(const Fork& f) {
    uint64_t held = 0;
    for (const Type& t : f.types)
        for (const Resource& r : t.resources) held += r.data.size() + r.name.size();
    return held;
}

}  // namespace

TEST(ResourceFork, SharedBlocksCannotMultiplyTheFork) {
    // References may share a block or a name as long as what the resources
    // hold stays within the fork's size; a map that multiplies one block into
    // more than that is refused before anything is copied.
    struct Case {
        const char* what;
        std::size_t dataSize, refs, nameSize;
        bool accepted;
    };
    // The first case would hold 16 * 64 = 1,024 bytes from a fork of 256 + 68 + 38 + 192 = 554,
    // and the second 10 * 255 = 2,550 from 674. The accepted ones share as well, but hold only 16
    // and 14 bytes.
    const Case cases[] = {
        {"64-byte block under 16 references", 64, 16, 0, false},
        {"255-byte name under 10 references", 0, 10, 255, false},
        {"8-byte block under 2 references", 8, 2, 0, true},
        {"4-byte name under 2 references", 3, 2, 4, true},
        {"1 MiB block under 65,536 references (64 GiB)", std::size_t(1) << 20, 65536, 0, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = SharedBlockFork(c.dataSize, c.refs, c.nameSize);
        Fork f;
        const OSErr err = Parse(bytes, f);
        if (!c.accepted) {
            EXPECT_EQ(err, mapReadErr) << c.what;
            EXPECT_TRUE(f.types.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(err, noErr) << c.what;
        ASSERT_EQ(f.types.size(), 1u) << c.what;
        ASSERT_EQ(f.types[0].resources.size(), c.refs) << c.what;
        for (const Resource& r : f.types[0].resources) {
            EXPECT_EQ(r.data.size(), c.dataSize) << c.what;
            EXPECT_EQ(r.name.size(), c.nameSize) << c.what;
        }
        EXPECT_LE(HeldBytes(f), bytes.size()) << c.what;
        // Written back, every resource gets its own block and name.
        std::vector<uint8_t> written;
        ASSERT_EQ(Serialize(f, written), noErr) << c.what;
        Fork again;
        ASSERT_EQ(Parse(written, again), noErr) << c.what;
        EXPECT_EQ(again, f) << c.what;
    }
}

TEST(ResourceFork, RandomDamageNeverReadsOutside) {
    // Every outcome is allowed but a crash; a successful parse must be internally
    // consistent enough to be written again.
    std::mt19937 rng(12345);
    const std::vector<uint8_t> good = GoldenBytes();
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> b = good;
        int flips = 1 + int(rng() % 4);
        for (int i = 0; i < flips; ++i) {
            // Half the hits fall in the 16 header bytes and half in the data and map from 256 on.
            // The bytes between are left alone, as they carry no offsets or lengths.
            std::size_t pos = rng() % 2 ? rng() % 16 : 256 + rng() % (b.size() - 256);
            b[pos] = uint8_t(rng());
        }
        Fork f;
        if (Parse(b, f) == noErr) {
            EXPECT_LE(HeldBytes(f), b.size());
            std::vector<uint8_t> again;
            EXPECT_EQ(Serialize(f, again), noErr);
        }
    }
}

TEST(ResourceFork, WriteRefusesWhatTheLayoutCannotHold) {
    Fork longName;
    // One character more than a name's length byte can count.
    longName.types.push_back(Type{FourCC("TEXT"), {Resource{1, true, std::string(256, 'x'), 0, {}}}});
    std::vector<uint8_t> out;
    EXPECT_EQ(Serialize(longName, out), paramErr);

    Fork bigMap;  // 6000 references do not fit 16-bit map offsets
    Type t{FourCC("LONG"), {}};
    // 6000 references of 12 bytes take 72,000 bytes, more than the 65,535 that the 16-bit offset
    // of the name list behind them can reach.
    for (int i = 0; i < 6000; ++i) t.resources.push_back(Resource{ResID(i), false, "", 0, {}});
    bigMap.types.push_back(t);
    EXPECT_EQ(Serialize(bigMap, out), dskFulErr);

    Fork emptyType;  // a type without resources is left out
    emptyType.types.push_back(Type{FourCC("NONE"), {}});
    ASSERT_EQ(Serialize(emptyType, out), noErr);
    EXPECT_EQ(out, EmptyForkBytes());
}

// One type's resources are those Parse lists for it, in its order; a damaged
// fork gives Parse's error and none.
TEST(ResourceFork, OneTypeIsWhatTheWholeParseGives) {
    const Fork golden = GoldenFork();
    std::vector<uint8_t> bytes;
    ASSERT_EQ(Serialize(golden, bytes), noErr);
    for (const Type& t : golden.types) {
        std::vector<Resource> seen;
        ASSERT_EQ(ParseType(bytes, t.type, [&](const Resource& r) { seen.push_back(r); }), noErr);
        EXPECT_EQ(seen, t.resources);
    }
    bool visited = false;
    // A type the fork lacks is no error; the visitor is simply not called.
    EXPECT_EQ(ParseType(bytes, FourCC("none"), [&](const Resource&) { visited = true; }), noErr);
    EXPECT_FALSE(visited);
    // Losing the last byte harms only the map's end, while the first type's data is still whole.
    // ParseType must nevertheless refuse the fork before it hands over any resource.
    bytes.resize(bytes.size() - 1);
    EXPECT_EQ(ParseType(bytes, golden.types.front().type, [&](const Resource&) { visited = true; }), mapReadErr);
    EXPECT_FALSE(visited);
}

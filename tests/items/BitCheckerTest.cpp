// The flag words of payroll items (every predicate and setter over its bit,
// the composite predicates, the range scans and the exemption word) and the
// packed item lists (byte order, walking, queries and packing from list-box rows).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "items/BitChecker.h"
#include "platform/Lists.h"
#include "platform/Memory.h"

namespace {

using Predicate = bool (*)(LongInt);
using Setter = void (*)(LongInt&, bool);

struct TypeBit {
    const char* name;
    Predicate is;
    Setter change;
    SmallInt bit;
};

#define ROW(PRED, SET, BIT) {#PRED, PRED, SET, BIT}
const TypeBit kTypeBits[] = {
    ROW(BITCHECKER_DEDISFEDERAL, BITCHECKER_CHANGEDEDFEDERALBIT, 0),
    ROW(BITCHECKER_DEDISSS, BITCHECKER_CHANGEDEDSSBIT, 1),
    ROW(BITCHECKER_DEDISMEDICARE, BITCHECKER_CHANGEDEDMEDICAREBIT, 2),
    ROW(BITCHECKER_DEDISSTATE, BITCHECKER_CHANGEDEDSTATEBIT, 3),
    ROW(BITCHECKER_DEDISLOCAL, BITCHECKER_CHANGEDEDLOCALBIT, 4),
    ROW(BITCHECKER_DEDISMISC, BITCHECKER_CHANGEDEDMISCBIT, 5),
    ROW(BITCHECKER_DEDISPENSION, BITCHECKER_CHANGEDEDPENSIONBIT, 6),
    ROW(BITCHECKER_DEDISDISABILITY, BITCHECKER_CHANGEDEDDISABILITYBIT, 7),
    ROW(BITCHECKER_DEDISTRAINING, BITCHECKER_CHANGEDEDTRAININGBIT, 8),
    ROW(BITCHECKER_DEDISGARNISHMENT, BITCHECKER_CHANGEDEDGARNISHMENTBIT, 9),
    ROW(BITCHECKER_DEDISCHILDSUPPORT, BITCHECKER_CHANGEDEDCHILDSUPPORTBIT, 10),
    ROW(BITCHECKER_DEDISFLEX, BITCHECKER_CHANGEDEDFLEXBIT, 11),
    ROW(BITCHECKER_DEDISSG1, BITCHECKER_CHANGEDEDSG1BIT, 12),
    ROW(BITCHECKER_DEDISSG2, BITCHECKER_CHANGEDEDSG2BIT, 13),
    ROW(BITCHECKER_DEDISSG3, BITCHECKER_CHANGEDEDSG3BIT, 14),
    ROW(BITCHECKER_DEDISADVANCE, BITCHECKER_CHANGEDEDADVANCEBIT, 15),
    ROW(BITCHECKER_DEDISUNEMP, BITCHECKER_CHANGEDEDUNEMPBIT, 16),
    ROW(BITCHECKER_CONTISFUTA, BITCHECKER_CHANGECONTFUTABIT, 0),
    ROW(BITCHECKER_CONTISSS, BITCHECKER_CHANGECONTSSBIT, 1),
    ROW(BITCHECKER_CONTISMEDICARE, BITCHECKER_CHANGECONTMEDICAREBIT, 2),
    ROW(BITCHECKER_CONTISSUTA, BITCHECKER_CHANGECONTSUTABIT, 3),
    ROW(BITCHECKER_CONTISDISABILITY, BITCHECKER_CHANGECONTDISABILITYBIT, 4),
    ROW(BITCHECKER_CONTISTRAINING, BITCHECKER_CHANGECONTTRAININGBIT, 5),
    ROW(BITCHECKER_CONTISPENSION, BITCHECKER_CHANGECONTPENSIONBIT, 6),
    ROW(BITCHECKER_CONTISMISC, BITCHECKER_CHANGECONTMISCBIT, 7),
    ROW(BITCHECKER_CONTISFLEX, BITCHECKER_CHANGECONTFLEXBIT, 8),
    ROW(BITCHECKER_CONTISSG1, BITCHECKER_CHANGECONTSG1BIT, 9),
    ROW(BITCHECKER_CONTISSG2, BITCHECKER_CHANGECONTSG2BIT, 10),
    ROW(BITCHECKER_CONTISSG3, BITCHECKER_CHANGECONTSG3BIT, 11),
    ROW(BITCHECKER_INCISSALARY, BITCHECKER_CHANGEINCSALARYBIT, 0),
    ROW(BITCHECKER_INCISHOURLY, BITCHECKER_CHANGEINCHOURLYBIT, 1),
    ROW(BITCHECKER_INCISCOMMISSION, BITCHECKER_CHANGEINCCOMMISSIONBIT, 2),
    ROW(BITCHECKER_INCISBONUS, BITCHECKER_CHANGEINCBONUSBIT, 3),
    ROW(BITCHECKER_INCISMINIMUMPAY, BITCHECKER_CHANGEINCMINIMUMPAYBIT, 4),
    ROW(BITCHECKER_INCISMINIMUMPERHOUR, BITCHECKER_CHANGEINCMINIMUMPERHOURBIT, 5),
    ROW(BITCHECKER_INCISTIPS, BITCHECKER_CHANGEINCTIPSBIT, 6),
    ROW(BITCHECKER_INCISDIFFERENTIAL1, BITCHECKER_CHANGEINCDIFFERENTIALBIT1, 7),
    ROW(BITCHECKER_INCISDIFFERENTIAL2, BITCHECKER_CHANGEINCDIFFERENTIALBIT2, 8),
    ROW(BITCHECKER_INCISDIFFERENTIAL3, BITCHECKER_CHANGEINCDIFFERENTIALBIT3, 9),
    ROW(BITCHECKER_INCISDIFFERENTIAL4, BITCHECKER_CHANGEINCDIFFERENTIALBIT4, 10),
    ROW(BITCHECKER_INCISREIMBURSEMENT, BITCHECKER_CHANGEINCREIMBURSEMENTBIT, 11),
    ROW(BITCHECKER_INCISJOB, BITCHECKER_CHANGEINCJOBBIT, 12),
    ROW(BITCHECKER_INCISUNITS, BITCHECKER_CHANGEINCUNITSBIT, 13),
    ROW(BITCHECKER_INCISPEROTHER, BITCHECKER_CHANGEINCPEROTHERBIT, 14),
    ROW(BITCHECKER_INCISVACATION, BITCHECKER_CHANGEINCVACATIONBIT, 15),
    ROW(BITCHECKER_INCISHOLIDAY, BITCHECKER_CHANGEINCHOLIDAYBIT, 16),
    ROW(BITCHECKER_INCISPERSONAL, BITCHECKER_CHANGEINCPERSONALBIT, 17),
    ROW(BITCHECKER_INCISSICK, BITCHECKER_CHANGEINCSICKBIT, 18),
    ROW(BITCHECKER_INCISREIMUNIT, BITCHECKER_CHANGEINCREIMUNITBIT, 19),
    // The method predicates have no setters.
    ROW(BITCHECKER_DEDISNORMAL, nullptr, 10),
    ROW(BITCHECKER_DEDISGROSSPERC, nullptr, 11),
    ROW(BITCHECKER_DEDISFEDPERC, nullptr, 12),
    ROW(BITCHECKER_DEDISSTATEPERC, nullptr, 13),
    ROW(BITCHECKER_DEDISTABLE, nullptr, 14),
    ROW(BITCHECKER_DEDISCODE, nullptr, 15),
    ROW(BITCHECKER_DEDISPERHOUR, nullptr, 16),
    ROW(BITCHECKER_DEDISNETPERC, nullptr, 24),
    ROW(BITCHECKER_CONTISNORMAL, nullptr, 10),
    ROW(BITCHECKER_CONTISGROSSPERC, nullptr, 11),
    ROW(BITCHECKER_CONTISFEDPERC, nullptr, 12),
    ROW(BITCHECKER_CONTISSTATEPERC, nullptr, 13),
    ROW(BITCHECKER_CONTISTABLE, nullptr, 14),
    ROW(BITCHECKER_CONTISCODE, nullptr, 15),
    ROW(BITCHECKER_CONTISPERHOUR, nullptr, 16),
    ROW(BITCHECKER_CONTISNETPERC, nullptr, 24),
};
#undef ROW

LongInt Mask(int bit) { return LongInt(LongWord(1) << bit); }

TEST(FlagWords, EveryPredicateAndSetterWorksOnItsOwnBitOnly) {
    for (const TypeBit& row : kTypeBits) {
        SCOPED_TRACE(row.name);
        const LongInt mask = Mask(row.bit);
        EXPECT_FALSE(row.is(0));
        EXPECT_TRUE(row.is(mask));
        EXPECT_TRUE(row.is(-1));
        EXPECT_FALSE(row.is(~mask));
        if (!row.change) continue;
        // On sets just the bit, also among others; setting twice changes nothing.
        const LongInt others = LongInt(0x5A5A5A5A) & ~mask;
        LongInt word = others;
        row.change(word, true);
        EXPECT_EQ(word, others | mask);
        row.change(word, true);
        EXPECT_EQ(word, others | mask);
        // Off clears just the bit; clearing a clear bit changes nothing.
        row.change(word, false);
        EXPECT_EQ(word, others);
        row.change(word, false);
        EXPECT_EQ(word, others);
    }
}

TEST(FlagWords, CompositePredicates) {
    EXPECT_TRUE(BITCHECKER_DEDISFICA(Mask(1)));
    EXPECT_TRUE(BITCHECKER_DEDISFICA(Mask(2)));
    EXPECT_FALSE(BITCHECKER_DEDISFICA(Mask(0) | Mask(3)));
    // Any non-zero exemption-list id, negative included.
    EXPECT_FALSE(BITCHECKER_DEDISEXEMPT(0));
    EXPECT_TRUE(BITCHECKER_DEDISEXEMPT(128));
    EXPECT_TRUE(BITCHECKER_DEDISEXEMPT(-5));
    for (int bit = 0; bit < 32; ++bit) {
        SCOPED_TRACE(bit);
        EXPECT_EQ(BITCHECKER_INCISPERSOMETHING(Mask(bit)), bit == 1 || bit == 13 || bit == 14 || bit == 19);
        EXPECT_EQ(BITCHECKER_INCISANYREIMBURSEMENT(Mask(bit)), bit == 11 || bit == 19);
    }
    // Net percent and per hour are different bits.
    EXPECT_TRUE(BITCHECKER_CONTISPERHOUR(Mask(16)));
    EXPECT_FALSE(BITCHECKER_CONTISNETPERC(Mask(16)));
}

TEST(FlagWords, RangeScansGiveTheHighestSetBitOr31) {
    EXPECT_EQ(BITCHECKER_RETURNDEDTYPEBIT(0), 31);
    EXPECT_EQ(BITCHECKER_RETURNCONTTYPEBIT(0), 31);
    EXPECT_EQ(BITCHECKER_RETURNINCTYPEBIT(0), 31);
    EXPECT_EQ(BITCHECKER_RETURNBITWITHINRANGE(0, 10, 15), 31);
    // Two type bits (only possible by direct writes): the higher one, and both predicates true.
    const LongInt two = Mask(3) | Mask(9);
    EXPECT_EQ(BITCHECKER_RETURNDEDTYPEBIT(two), 9);
    EXPECT_TRUE(BITCHECKER_DEDISSTATE(two) && BITCHECKER_DEDISGARNISHMENT(two));
    // Each scan stops at the top of its kind's bits.
    EXPECT_EQ(BITCHECKER_RETURNDEDTYPEBIT(Mask(16) | Mask(17)), 16);
    EXPECT_EQ(BITCHECKER_RETURNCONTTYPEBIT(Mask(11) | Mask(12)), 11);
    EXPECT_EQ(BITCHECKER_RETURNINCTYPEBIT(Mask(19) | Mask(20)), 19);
    EXPECT_EQ(BITCHECKER_RETURNBITWITHINRANGE(Mask(17), 17, 17), 17);
    EXPECT_EQ(BITCHECKER_RETURNBITWITHINRANGE(Mask(18), 17, 17), 31);
    EXPECT_EQ(BITCHECKER_RETURNBITWITHINRANGE(Mask(11) | Mask(15) | Mask(16), 10, 15), 15);
    EXPECT_EQ(BITCHECKER_RETURNBITWITHINRANGE(-1, 15, 10), 31);
}

TEST(FlagWords, ExemptionWordAndBitSwitch) {
    LongInt word = 0;
    BITCHECKER_MAKEINCBITSEXEMPT(word, true, false, 0);
    EXPECT_EQ(word, 0x1FFFF);  // bits 0-16 only, though incomes use bits up to 19
    BITCHECKER_MAKEDEDBITSEXEMPT(word, false, true, 4);
    EXPECT_FALSE(BITCHECKER_CHECKEXEMPTIONBIT(word, 4));
    EXPECT_TRUE(BITCHECKER_CHECKEXEMPTIONBIT(word, 5));
    // Bit 31 is never touched, neither by a single bit nor by all types.
    word = Mask(31);
    BITCHECKER_MAKEDEDBITSEXEMPT(word, false, true, 31);
    BITCHECKER_MAKEDEDBITSEXEMPT(word, true, true, 0);
    EXPECT_EQ(word, Mask(31));
    BITCHECKER_MAKEDEDBITSEXEMPT(word, true, false, 0);
    EXPECT_EQ(word, LongInt(Mask(31) | 0x1FFFF));

    LongInt flags = 0x12345678;
    BITCHECKER_BITSWITCH(flags, 31);
    EXPECT_EQ(flags, LongInt(0x92345678));
    BITCHECKER_BITSWITCH(flags, 31);
    EXPECT_EQ(flags, 0x12345678);
}

// ---- Packed item lists ----------------------------------------------------------------

Handle MakeList(std::initializer_list<std::pair<SmallInt, SmallInt>> entries, Size extraBytes = 0) {
    Handle h = NewHandleClear(Size(entries.size() * 4) + extraBytes);
    Size at = 0;
    for (const auto& [kind, index] : entries) {
        std::memcpy(*h + at, &kind, 2);
        std::memcpy(*h + at + 2, &index, 2);
        at += 4;
    }
    return h;
}

std::vector<std::pair<SmallInt, SmallInt>> Walk(Handle list) {
    std::vector<std::pair<SmallInt, SmallInt>> out;
    SmallInt position = 1, kind = 0, index = 0;
    while (BITCHECKER_RETURNNEXTITEMINPACKEDHANDLE(list, position, kind, index)) out.emplace_back(kind, index);
    return out;
}

TEST(PackedLists, StoredFormIsBigEndianAndConvertingTwiceRestores) {
    Handle list = MakeList({{1, 258}, {3, 7}});
    BITCHECKER_PACKEDHANDLEHOSTTOBIG(list);
    const unsigned char expected[] = {0x00, 0x01, 0x01, 0x02, 0x00, 0x03, 0x00, 0x07};
    EXPECT_EQ(std::memcmp(*list, expected, sizeof expected), 0);
    BITCHECKER_PACKEDHANDLEBIGTOHOST(list);
    EXPECT_EQ(Walk(list), (std::vector<std::pair<SmallInt, SmallInt>>{{1, 258}, {3, 7}}));
    DisposeHandle(list);
    // A nil list is left alone.
    BITCHECKER_PACKEDHANDLEHOSTTOBIG(nullptr);
}

TEST(PackedLists, NilListsAndPartialEntries) {
    SmallInt position = 1, kind = 9, index = 9;
    EXPECT_FALSE(BITCHECKER_RETURNNEXTITEMINPACKEDHANDLE(nullptr, position, kind, index));
    EXPECT_EQ(position, 1);
    EXPECT_FALSE(BITCHECKER_ITEMISINPACKEDHANDLE(nullptr, 1, 0));
    EXPECT_FALSE(BITCHECKER_INCLUDESINCOME(nullptr));
    EXPECT_EQ(BITCHECKER_REMOVEALLBUTINCOME(nullptr), nullptr);

    // A 6-byte block holds one entry; the last two bytes are no entry.
    Handle six = MakeList({{2, 5}}, 2);
    std::memset(*six + 4, 0x7F, 2);
    EXPECT_EQ(Walk(six), (std::vector<std::pair<SmallInt, SmallInt>>{{2, 5}}));
    EXPECT_FALSE(BITCHECKER_INCLUDESINCOME(six));
    // Walking from position 0 or below returns false without advancing.
    for (SmallInt start : {SmallInt(0), SmallInt(-3)}) {
        position = start;
        kind = index = 99;
        EXPECT_FALSE(BITCHECKER_RETURNNEXTITEMINPACKEDHANDLE(six, position, kind, index));
        EXPECT_EQ(position, start);
        EXPECT_EQ(kind, 99);
    }
    DisposeHandle(six);
}

TEST(PackedLists, QueriesAndTheIncomePart) {
    Handle onlyShelters = MakeList({{2, 0}, {3, 1}});
    EXPECT_FALSE(BITCHECKER_INCLUDESINCOME(onlyShelters));
    EXPECT_EQ(BITCHECKER_REMOVEALLBUTINCOME(onlyShelters), nullptr);  // nil, not an empty block

    Handle mixed = MakeList({{2, 0}, {1, 4}, {3, 1}, {1, 2}, {1, 4}});
    EXPECT_TRUE(BITCHECKER_INCLUDESINCOME(mixed));
    EXPECT_TRUE(BITCHECKER_ITEMISINPACKEDHANDLE(mixed, 1, 4));
    EXPECT_FALSE(BITCHECKER_ITEMISINPACKEDHANDLE(mixed, 2, 4));
    Handle incomes = BITCHECKER_REMOVEALLBUTINCOME(mixed);
    ASSERT_NE(incomes, nullptr);
    EXPECT_EQ(Walk(incomes), (std::vector<std::pair<SmallInt, SmallInt>>{{1, 4}, {1, 2}, {1, 4}}));
    EXPECT_EQ(GetHandleSize(mixed), 20);  // the argument is untouched
    for (Handle h : {onlyShelters, mixed, incomes}) DisposeHandle(h);
}

// A list box of item rows: a mark character, a group code, the title.
ListHandle Rows(std::initializer_list<std::pair<bool, uint8_t>> rows) {
    ListHandle list = LNewSimple(SmallInt(rows.size()), 1);
    SmallInt row = 0;
    for (const auto& [marked, group] : rows) {
        std::string text;
        text += char(marked ? kRowMarked : kRowUnmarked);
        text += char(group);
        text += "Item";
        LSetCell(text.data(), SmallInt(text.size()), Cell{row++, 0}, list);
    }
    return list;
}

TEST(PackedLists, PackingListBoxRows) {
    // Incomes (group 3) packed from their unmarked rows are kind 1.
    ListHandle incomes = Rows({{true, 3}, {false, 3}, {true, 3}, {false, 3}});
    EXPECT_EQ(BITCHECKER_COUNTSELECTIONSINLIST(incomes), 2);
    EXPECT_EQ(BITCHECKER_COUNTNOTSELECTIONSINLIST(incomes), 2);
    Handle packed = BITCHECKER_PACKITEMLISTHANDLE(incomes, nullptr, true);
    EXPECT_EQ(Walk(packed), (std::vector<std::pair<SmallInt, SmallInt>>{{1, 1}, {1, 3}}));

    // Marked deductions (group CR) and contributions (group blank) append to
    // the existing list, duplicates included.
    ListHandle shelters = Rows({{false, 0x0D}, {true, 0x0D}, {true, ' '}, {false, ' '}, {true, ' '}});
    Handle same = BITCHECKER_PACKITEMLISTHANDLE(shelters, packed, false);
    EXPECT_EQ(same, packed);
    EXPECT_EQ(Walk(packed), (std::vector<std::pair<SmallInt, SmallInt>>{{1, 1}, {1, 3}, {2, 1}, {3, 0}, {3, 2}}));
    Handle again = BITCHECKER_PACKITEMLISTHANDLE(shelters, packed, false);
    EXPECT_EQ(Walk(again).size(), 8u);
    EXPECT_TRUE(BITCHECKER_ITEMISINPACKEDHANDLE(again, 2, 1));

    // Without deduction rows the contributions are still kind 3, from index 0.
    ListHandle onlyEmployer = Rows({{true, ' '}, {false, ' '}, {true, ' '}});
    Handle employer = BITCHECKER_PACKITEMLISTHANDLE(onlyEmployer, nullptr, false);
    EXPECT_EQ(Walk(employer), (std::vector<std::pair<SmallInt, SmallInt>>{{3, 0}, {3, 2}}));

    // Nothing to pack: the existing list comes back, nil included.
    ListHandle none = Rows({{false, 0x0D}});
    EXPECT_EQ(BITCHECKER_PACKITEMLISTHANDLE(none, nullptr, false), nullptr);
    EXPECT_EQ(BITCHECKER_PACKITEMLISTHANDLE(none, employer, false), employer);
    EXPECT_EQ(Walk(employer).size(), 2u);

    DisposeHandle(packed);
    DisposeHandle(employer);
    for (ListHandle l : {incomes, shelters, onlyEmployer, none}) LDispose(l);
}


// ---- The one-word layout --------------------------------------------------------------

LongInt Bits(std::initializer_list<int> bits) {
    LongInt w = 0;
    for (int b : bits) w |= LongInt(uint32_t(1) << b);
    return w;
}

TEST(OneWordFlags, EachConversionMovesItsBitsAndLeavesTheRest) {
    using Convert = void (*)(LongInt&, LongInt&);
    struct Case {
        const char* name;
        Convert convert;
        LongInt old;
        LongInt word;
        LongInt left;
    };
    const auto dedSS = [](LongInt& w, LongInt& o) { BITCHECKER_CONVERTDEDTOTYPEFLAGS(w, o, true); };
    const auto dedMed = [](LongInt& w, LongInt& o) { BITCHECKER_CONVERTDEDTOTYPEFLAGS(w, o, false); };
    const auto contMed = [](LongInt& w, LongInt& o) { BITCHECKER_CONVERTCONTTOTYPEFLAGS(w, o, false); };
    const Case cases[] = {
        {"zero", BITCHECKER_CONVERTINCTOTYPEFLAGS, 0, 0, 0},
        {"deduction medicare", dedMed, Bits({1, 22, 9}), Bits({dtMedicare}), Bits({22, 9})},
        {"deduction social security", dedSS, Bits({1, 28}), Bits({dtSocialSecurity, dtFlex}), 0},
        {"deduction exemptions", BITCHECKER_CONVERTDEDTOEXEMPTFLAGS, Bits({1, 22, 26}), Bits({1, 2, 31}), Bits({1})},
        {"contribution medicare", contMed, Bits({1, 6, 12}), Bits({2, 8}), Bits({12})},
        {"contribution exemptions", BITCHECKER_CONVERTCONTTOEXEMPTFLAGS, Bits({21, 22}), 0, Bits({21, 22})},
        {"differential 4", BITCHECKER_CONVERTINCTOTYPEFLAGS, Bits({16, 20}), Bits({10}), Bits({10, 20})},
        // Tips: bit 11 leaves the word, where it would mean percent of gross pay.
        {"tips", BITCHECKER_CONVERTINCTOTYPEFLAGS, Bits({11, 13}), Bits({6}), Bits({13})},
        {"income exemptions", BITCHECKER_CONVERTINCTOEXEMPTFLAGS, Bits({22, 30, 15}), Bits({1, 2, 31}), Bits({15})},
    };
    for (const Case& c : cases) {
        LongInt word = 12345, old = c.old;
        c.convert(word, old);
        EXPECT_EQ(word, c.word) << c.name;
        EXPECT_EQ(old, c.left) << c.name;
    }
}

}  // namespace

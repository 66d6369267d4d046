#include "reports/standard/ReportFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace reportframe {

SmallInt SetReportFont(bool textMode) {
    const DefaultBlock* d =
        GLOBALVARIABLES_THEDEFAULTS ? *reinterpret_cast<DefaultBlock**>(GLOBALVARIABLES_THEDEFAULTS) : nullptr;
    SmallInt family = systemFont;
    if (d) GetFNum(Str255(d->reportFontName), &family);
    TextFont(family);
    TextSize(d && d->reportFontSize > 0 ? d->reportFontSize : 10);
    TextFace(normal);
    FontInfo fi{};
    GetFontInfo(&fi);
    return textMode ? 0 : SmallInt(fi.ascent + fi.descent + fi.leading);
}

SmallInt PageRight() { return CARBONSUPPORT_RETURNPRINTERPAGERECTRIGHT(); }
SmallInt PrinterPageBottom() { return CARBONSUPPORT_RETURNPRINTERPAGERECTBOTTOM(); }

Str255 Money(int64_t cents) { return utilities::MoneyText(cents); }

Str255 Hours(int64_t thousandths) {
    const long long v = thousandths;
    const unsigned long long a = v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%llu.%03llu", v < 0 ? "-" : "", a / 1000, a % 1000);
    return Str255(buf);
}

Str255 ShortDate(LongWord seconds) { return utilities::ShortDateText(seconds); }

Str255 Today() {
    unsigned long now = 0;
    GetDateTime(&now);
    return ShortDate(LongWord(now));
}

Str255 HoursHeading(const Str255& unit) {
    if (unit.empty()) return Str255("Hours/Units:");
    return Str255("Hours/Units/") + unit + Str255("s:");
}

void Pen::left(SmallInt x, const Str255& s, bool endOfLine, Style face) {
    if (text) return PutLine(s, fileRef, endOfLine);
    TextFace(face);
    MoveTo(x, y);
    DrawString(s);
    TextFace(normal);
}

void Pen::right(SmallInt x, const Str255& s, bool endOfLine, Style face) {
    if (text) return PutLine(s, fileRef, endOfLine);
    TextFace(face);
    MoveTo(SmallInt(x - StringWidth(s)), y);
    DrawString(s);
    TextFace(normal);
}

void Pen::centred(const Str255& s, bool endOfLine, Style face) {
    if (text) return PutLine(s, fileRef, endOfLine);
    TextFace(face);
    MoveTo(Centre(s), y);
    DrawString(s);
    TextFace(normal);
}

void Pen::endLine() {
    if (text) PutLine(Str255(), fileRef, true);
}

void Pen::rule(SmallInt v, SmallInt x1, SmallInt x2) const {
    if (text) return;
    MoveTo(x1, v);
    LineTo(x2, v);
}

namespace {

// A stretch of a pay history's data fork read in one go: the rows of
// checks that lie close together.
struct RowBlock {
    LongInt start = 0;
    LongInt end = 0;  // before the read; afterwards start + the bytes read
    std::vector<uint8_t> bytes;
};

// Checks further apart than this are read in separate blocks.
constexpr LongInt kLargestGapInBlock = 4096;
// A block longer than this is first cut at the fork's length.
constexpr LongInt kUncheckedBlock = 1 << 20;

// The blocks that hold the spans [start, end) of the checks, each cut at the
// fork's length, in order of their start.
std::vector<RowBlock> BlocksOf(const std::vector<YTDIndexRec>& indexes, LongInt length) {
    std::vector<std::pair<LongInt, LongInt>> spans;
    for (const YTDIndexRec& index : indexes) {
        const LongInt start = index.start, end = index.end;  // copies: the record is packed
        if (start >= 0 && start < end && start < length) spans.emplace_back(start, std::min(end, length));
    }
    std::sort(spans.begin(), spans.end());
    std::vector<RowBlock> blocks;
    for (const auto& [start, end] : spans) {
        if (!blocks.empty() && int64_t(start) <= int64_t(blocks.back().end) + kLargestGapInBlock) {
            blocks.back().end = std::max(blocks.back().end, end);
        } else {
            RowBlock block;
            block.start = start;
            block.end = end;
            blocks.push_back(std::move(block));
        }
    }
    return blocks;
}

}  // namespace

bool ForEachPostedCheck(const Str255& employeeFile, LongInt folder, const std::function<bool(LongWord)>& include,
                        const CheckVisitor& visit, OSErr* err,
                        const std::function<void(const CheckDates&)>& everyIndex) {
    auto fail = [&](OSErr e) {
        if (err) *err = e;
        return false;
    };
    const Str255 recsName = DISKUTILS_RECSNAME(employeeFile);
    FSSpec spec{};
    if (OSErr e = DISKUTILS_EMPLOYEEFILESPEC(recsName, folder, &spec); e != noErr) return fail(e);

    // The indexes, all read with the fork in one go: ids 1..n (n of them).
    // (ids 1..n, n the number of indexes: an id's first index)
    struct StoredIndex {
        ResID id = 0;
        bool whole = false;  // false: too short to be an index
        YTDIndexRec index{};
    };
    std::vector<StoredIndex> stored;
    stored.reserve(64);
    static const Str255 kIndexTypeName("YTDIndexHndl");
    static const Str255 kRowTypeName("YTDRecord");
    const OSErr read = platform::VisitResourcesOfType(spec, kYTDIndexType, [&](const platform::rfork::Resource& r) {
        StoredIndex& s = stored.emplace_back();
        s.id = r.id;
        s.whole = r.data.size() >= sizeof s.index;
        if (s.whole) std::memcpy(&s.index, r.data.data(), sizeof s.index);
    });
    if (read != noErr) return fail(read);
    const std::size_t count = std::min<std::size_t>(stored.size(), INT16_MAX);
    std::vector<int> byId(count + 1, -1);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const ResID id = stored[i].id;
        if (id >= 1 && std::size_t(id) <= count && byId[std::size_t(id)] < 0) byId[std::size_t(id)] = int(i);
    }
    std::vector<YTDIndexRec> indexes;
    indexes.reserve(count);
    for (std::size_t id = 1; id <= count; ++id) {
        if (byId[id] < 0 || !stored[std::size_t(byId[id])].whole) continue;
        YTDIndexRec index = stored[std::size_t(byId[id])].index;
        // Only the checks the report takes are converted whole: the date
        // (like every field of an index a big-endian 4-byte number) first.
        auto field = [&index](std::size_t offset) {
            uint32_t value = 0;
            std::memcpy(&value, reinterpret_cast<const uint8_t*>(&index) + offset, sizeof value);
            return __builtin_bswap32(value);
        };
        const LongWord date = field(offsetof(YTDIndexRec, postingDate));
        if (everyIndex)
            everyIndex({date, field(offsetof(YTDIndexRec, otherDate)),
                        LongInt(field(offsetof(YTDIndexRec, start))) < LongInt(field(offsetof(YTDIndexRec, end)))});
        if (!include(date)) continue;
        PayrollResourceToHost(&index, Size(sizeof index), kIndexTypeName);
        indexes.push_back(index);
    }

    // The rows, read a block at a time.
    SmallInt ref = 0;
    if (OSErr e = FSpOpenDF(&spec, fsRdPerm, &ref); e != noErr) return fail(e);
    // A read stops at the fork's end by itself; its length is asked only when
    // the indexes reach so far that a damaged one could make a huge buffer.
    std::vector<RowBlock> blocks = BlocksOf(indexes, INT32_MAX);
    if (std::any_of(blocks.begin(), blocks.end(), [](const RowBlock& b) { return b.end - b.start > kUncheckedBlock; })) {
        LongInt length = 0;
        if (GetEOF(ref, &length) != noErr) length = 0;
        blocks = BlocksOf(indexes, length);
    }
    LongInt mark = 0;  // where the fork's mark stands (-1: not known)
    for (RowBlock& block : blocks) {
        block.bytes.resize(std::size_t(block.end - block.start));
        LongInt got = LongInt(block.bytes.size());
        if (block.start != mark && SetFPos(ref, fsFromStart, block.start) != noErr) got = 0;
        else if (FSRead(ref, &got, block.bytes.data()) != noErr && got < 0) got = 0;
        block.end = block.start + got;
        mark = got == LongInt(block.bytes.size()) ? block.end : -1;
    }
    FSClose(ref);

    std::vector<YTDRecord> rows;
    for (const YTDIndexRec& index : indexes) {
        rows.clear();
        const LongInt start = index.start, end = index.end;  // copies: the record is packed
        const LongInt wanted =
            start < end ? LongInt((int64_t(end) - int64_t(start)) / int64_t(sizeof(YTDRecord))) : 0;
        // The block that holds the check's start, when the fork reaches it.
        const auto block = std::upper_bound(blocks.begin(), blocks.end(), start,
                                            [](LongInt at, const RowBlock& b) { return at < b.start; });
        if (wanted > 0 && block != blocks.begin() && start < std::prev(block)->end) {
            const RowBlock& b = *std::prev(block);
            const LongInt got = LongInt(std::min<int64_t>(int64_t(wanted) * LongInt(sizeof(YTDRecord)), b.end - start));
            rows.resize((std::size_t(got) + sizeof(YTDRecord) - 1) / sizeof(YTDRecord));
            std::memcpy(rows.data(), b.bytes.data() + (start - b.start), std::size_t(got));
            LongInt whole = 0;
            PayrollRecordsRead(rows.data(), got, LongInt(sizeof(YTDRecord)), wanted, kRowTypeName, whole);
            rows.resize(std::size_t(whole));
        }
        if (!visit(index, rows.data(), int(rows.size()))) break;
    }
    if (err) *err = noErr;
    return true;
}

}  // namespace reportframe

/*
 * Turns a checked tax model into big-endian, fixed-size records and writes them out as the bytes
 * of a resource fork. CompileTaxFile drives the work: it has the source read and checked, passes
 * the model to BuildTaxFork, serializes the fork, and replaces the output file by renaming a
 * temporary one over it. BuildTaxFork lays out records by byte offset and hands them to a builder
 * that groups them by resource type. Records that belong together share one resource id, so a
 * counter moves on only after the last record of its group. The checksum is computed over the
 * finished tables and appended after them.
 */
#include "tools/taxc/TaxFileWriter.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/MacTypes.h"
// Only the engine's constant of the stored tax year, so that the two agree.
#include "taxtables/engine/RBTypes.h"
// The checksum of the tables, as the engine checks it.
#include "taxtables/engine/RBChecksum.h"

namespace taxc {

int32_t TaxYearOffset() { return kRBTaxYearOffset; }

namespace {

// Bytes of one record, numbers big-endian.
class Record {
public:
    // Zero-filled from the start: offsets that no put call touches are stored as zero, and
    // putCString relies on this for its terminator.
    explicit Record(std::size_t size) : bytes_(size, 0) {}

    // Most significant byte first, whatever the host's order: 1024 (0x400) is stored as 00 00 04
    // 00. The at() calls throw when an offset runs past the record.
    void putLong(std::size_t at, int32_t v) {
        uint32_t u = uint32_t(v);
        for (int i = 0; i < 4; ++i) bytes_.at(at + i) = uint8_t(u >> (24 - 8 * i));
    }
    void putShort(std::size_t at, int16_t v) {
        uint16_t u = uint16_t(v);
        bytes_.at(at) = uint8_t(u >> 8);
        bytes_.at(at + 1) = uint8_t(u);
    }
    void putDouble(std::size_t at, double v) {
        uint64_t u = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) bytes_.at(at + i) = uint8_t(u >> (56 - 8 * i));
    }
    // A length-prefixed MacRoman string in a field of `field` bytes.
    void putString(std::size_t at, std::size_t field, const std::string& utf8) {
        // Lengths are counted after the conversion, since a letter of two bytes in UTF-8 can be
        // one byte in MacRoman. Longer text is cut: a 256-byte field keeps 255 characters, which
        // is also the most its length byte can express.
        std::string mac = Utf8ToMacRoman(utf8);
        std::size_t n = std::min(mac.size(), field - 1);
        bytes_.at(at) = uint8_t(n);
        std::memcpy(bytes_.data() + at + 1, mac.data(), n);
    }
    // Zero-terminated text in a field of `field` bytes.
    void putCString(std::size_t at, std::size_t field, const std::string& text) {
        // The last byte of the field is left at zero, so a 6-byte field holds 5 characters and
        // their terminator. The text is copied unconverted, which suits variable names because the
        // checks admit ASCII letters only.
        std::size_t n = std::min(text.size(), field - 1);
        std::memcpy(bytes_.data() + at, text.data(), n);
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> TextBytes(const std::string& utf8) {
    std::string mac = Utf8ToMacRoman(utf8);
    return std::vector<uint8_t>(mac.begin(), mac.end());
}

// Collects resources by type. Types keep the order in which they were first declared or added, and
// resources keep the order of their add calls.
class ForkBuilder {
public:
    void add(const char (&type)[5], ResID id, std::vector<uint8_t> data) {
        ResType t = FourCC(type);
        platform::rfork::Type* slot = nullptr;
        for (auto& existing : fork_.types)
            if (existing.type == t) slot = &existing;
        if (!slot) {
            fork_.types.push_back({t, {}});
            slot = &fork_.types.back();
        }
        platform::rfork::Resource r;
        r.id = id;
        r.data = std::move(data);
        slot->resources.push_back(std::move(r));
    }
    // Fixes the order of the type list before anything is added.
    void declare(const char (&type)[5]) { fork_.types.push_back({FourCC(type), {}}); }
    platform::rfork::Fork take() {
        // A declared type that received no resource is dropped here, so a source without tables,
        // for instance, yields no empty 'Tbls' entry. The builder's fork is moved out, so this is
        // the last call on it.
        std::erase_if(fork_.types, [](const platform::rfork::Type& t) { return t.resources.empty(); });
        return std::move(fork_);
    }

private:
    platform::rfork::Fork fork_;
};

constexpr ResID kFirstID = 128;

}  // namespace

platform::rfork::Fork BuildTaxFork(const TaxSource& source) {
    ForkBuilder fork;
    for (const char* t : {"SMts", "Cmts", "peFm", "caFm", "ptFm", "Lcls", "Tbls", "TblD", "Vars", "Vopt", "BTxs",
                          "FlSt", "RbYr", "Hldy"}) {
        // FourCC and declare take an array of exactly five characters, not a pointer, so the four
        // letters and their terminating zero are copied into one.
        char code[5];
        std::memcpy(code, t, 5);
        fork.declare(code);
    }

    // One counter per numbered list. A formula, a table's rows or a variable's options are added
    // under the current number, and the counter advances with the main record that follows;
    // advancing earlier would pair them with the wrong record.
    ResID simpleID = kFirstID, complexID = kFirstID, tableID = kFirstID, variableID = kFirstID;
    for (const Tax& tax : source.taxes) {
        if (tax.isSimple) {
            const SimpleMethod& m = tax.simple;
            Record r(kSimpleMethodSize);
            r.putDouble(0, m.rate[kEmployee]);
            r.putDouble(8, m.rate[kEmployer]);
            r.putDouble(16, m.limit[kEmployee]);
            r.putDouble(24, m.limit[kEmployer]);
            r.putDouble(32, m.rateAbove[kEmployee]);
            r.putDouble(40, m.rateAbove[kEmployer]);
            r.putLong(48, tax.id);
            r.putLong(52, m.changeable ? 1 << 10 : 0);
            fork.add("SMts", simpleID++, std::move(r.bytes()));
        } else {
            const ComplexMethod& m = tax.complex;
            Record r(kComplexMethodSize);
            r.putDouble(0, m.percentOfBase);
            r.putDouble(8, m.percentOfFederal);
            r.putDouble(16, m.percentOfState);
            r.putLong(36, tax.id);
            r.putLong(40, m.flags);
            // An absent formula adds nothing, so these lists may have gaps: if only the second
            // complex tax has a pre-formula, 'peFm' holds 129 alone.
            if (m.pre) fork.add("peFm", complexID, TextBytes(*m.pre));
            if (m.calc) fork.add("caFm", complexID, TextBytes(*m.calc));
            if (m.post) fork.add("ptFm", complexID, TextBytes(*m.post));
            fork.add("Cmts", complexID++, std::move(r.bytes()));
        }
        for (const Table& t : tax.tables) {
            Record r(kTableSetSize);
            r.putString(0, 256, t.name);
            r.putLong(256, t.number);
            r.putLong(268, tax.id);
            r.putLong(276, t.reverseAdd ? 1 : 0);
            // The rows are packed end to end into a single resource, 48 bytes apiece, so three
            // rows make 144 bytes. The five doubles fill 40 bytes and the rest of a row stays
            // zero.
            std::vector<uint8_t> rows;
            for (const TableRow& row : t.rows) {
                Record rr(kTableRowSize);
                rr.putDouble(0, row.from);
                rr.putDouble(8, row.through);
                rr.putDouble(16, row.subtract);
                rr.putDouble(24, row.multiply);
                rr.putDouble(32, row.add);
                rows.insert(rows.end(), rr.bytes().begin(), rr.bytes().end());
            }
            fork.add("TblD", tableID, std::move(rows));
            fork.add("Tbls", tableID++, std::move(r.bytes()));
        }
        for (const Variable& v : tax.variables) {
            Record r(kVariableSize);
            r.putString(0, 256, v.title);
            r.putString(256, 256, v.prompt);
            r.putString(512, 256, v.defaultText);
            r.putCString(768, 6, v.name);
            r.putShort(774, v.clientValue);
            r.putShort(776, v.kind);
            r.putLong(782, tax.id);
            r.putLong(786, v.id);
            if (!v.options.empty()) {
                // Option lines are joined by carriage returns. The source reader refuses a
                // carriage return inside a line, so an option cannot split into two here.
                std::string text;
                for (const std::string& o : v.options) {
                    if (!text.empty()) text += '\r';
                    text += o;
                }
                fork.add("Vopt", variableID, TextBytes(text));
            }
            fork.add("Vars", variableID++, std::move(r.bytes()));
        }
    }

    ResID locationID = kFirstID;
    for (const Location& loc : source.locations) {
        Record r(kLocationSize);
        r.putString(0, 256, loc.name);
        r.putLong(256, loc.id);
        // A parent is stored as its id plus 1024, so parent 3 becomes 1027, while 0 for "no
        // parent" stays 0. The location's own id is stored without the addition. The reader caps
        // ids at 0x7FFFFFFF - 1024 so that this sum cannot overflow.
        r.putLong(260, loc.parent == 0 ? 0 : 1024 + loc.parent);
        r.putLong(268, loc.jurisdictionCode);
        fork.add("Lcls", locationID++, std::move(r.bytes()));
    }

    ResID baseID = kFirstID;
    for (const Tax& tax : source.taxes) {
        Record r(kBaseTaxSize);
        r.putString(0, 256, tax.name);
        r.putString(256, 256, tax.display);
        // The stored subtype is shifted by 2 and a side the tax does not have becomes 0: -1 gives
        // 0, 0 gives 2, 5 gives 7. Without the shift, subtype 0 would look like a missing side.
        for (int side = 0; side < 3; ++side) r.putLong(512 + 4 * side, tax.subtype[side] < 0 ? 0 : tax.subtype[side] + 2);
        r.putLong(524, tax.location);
        r.putLong(528, tax.id);
        r.putLong(532, tax.formsItem);
        r.putLong(540, tax.isSimple ? 1 : 0);
        fork.add("BTxs", baseID++, std::move(r.bytes()));
    }

    const Settings& s = source.settings;
    Record settings(kFileSettingsSize);
    settings.putString(0, 256, s.description);
    settings.putString(256, 256, s.note);
    settings.putString(512, 256, s.copyright);
    settings.putString(768, 256, s.reserved);
    settings.putLong(1024, s.flags);
    settings.putLong(1028, s.taxYear + TaxYearOffset());
    settings.putLong(1032, s.build);
    fork.add("FlSt", kFirstID, std::move(settings.bytes()));
    // The year of the tables as text, which the About box shows.
    {
        const std::string year = std::to_string(s.taxYear);
        // A length byte comes first, then the digits: a four-digit year takes five bytes.
        std::vector<uint8_t> text(1, uint8_t(year.size()));
        text.insert(text.end(), year.begin(), year.end());
        fork.add("RbYr", kFirstID, std::move(text));
    }

    if (!source.holidays.empty()) {
        Record h(kHolidayDatesSize);
        // Slot n has the two bytes at 2 * (n - 1), so slot 15 ends at byte 29. Only the day is
        // stored; the month serves the checks alone.
        for (const Holiday& d : source.holidays) h.putShort(2 * std::size_t(d.slot - 1), int16_t(d.day));
        h.putLong(60, int32_t(source.holidays.size()));
        fork.add("Hldy", kFirstID, std::move(h.bytes()));
    }
    // The sum is taken before its own resource joins the fork, so it covers the tables without
    // itself. Anything added between these steps and the return would not be covered.
    platform::rfork::Fork tables = fork.take();
    platform::rfork::Resource sum;
    sum.id = kRBChecksumID;
    sum.data = RBChecksumBytes(RBTablesChecksum(tables));
    tables.types.push_back({kRBChecksumType, {std::move(sum)}});
    return tables;
}

int CompileTaxFile(const std::string& sourcePath, const std::string& outputPath, std::ostream& errors) {
    TaxSource source;
    std::vector<Diagnostic> diagnostics;
    if (!ReadTaxSource(sourcePath, source, diagnostics)) {
        for (const Diagnostic& d : diagnostics) errors << d.text() << "\n";
        return 1;
    }
    std::vector<uint8_t> bytes;
    // Serialization happens entirely in memory, so a fork that cannot be represented is reported
    // before any file is touched.
    if (OSErr err = platform::rfork::Serialize(BuildTaxFork(source), bytes); err != noErr) {
        errors << sourcePath << ": the resources do not fit in a resource fork (error " << err << ")\n";
        return 1;
    }
    std::string temp = outputPath + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Buffered bytes may fail only when they reach the disk; flushing first lets the test
        // below see such an error. The enclosing block then closes the stream before the rename.
        out.flush();
        if (!out) {
            errors << outputPath << ": cannot write \"" << temp << "\"\n";
            out.close();
            std::remove(temp.c_str());
            return 1;
        }
    }
    std::error_code ec;
    // Until this point the previous output file is intact. The temporary file lies in the same
    // directory, so the rename need not copy between volumes.
    std::filesystem::rename(temp, outputPath, ec);
    if (ec) {
        errors << outputPath << ": cannot replace the file: " << ec.message() << "\n";
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}

}  // namespace taxc

// Stored records through the record store, the type chosen by the input's
// first byte (record types, then handle types; a byte past them picks the
// same type by its name in capitals). The rest of the input is a record in
// stored (big-endian) form, of any size.
//   Record types: read from a data fork into a buffer of exactly the input's
//   size: each numeric field the read delivered whole is reversed, every other
//   byte stands; written back, a read of the whole record (or more) gives the
//   stored bytes again. A type that can only be read is written as it stands.
//   Handle types: a handle of the input's size converted to host order and
//   back gives its bytes again; fields reaching past the handle stand.
// Sizes that do not match are handled without touching bytes outside the
// buffers (the sanitizers watch).
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "storage/PayrollVariables.h"

namespace {

namespace rs = recordstore;

// The stored bytes with every field of layout that lies wholly inside the
// first `available` bytes reversed.
std::vector<uint8_t> Converted(std::vector<uint8_t> bytes, const rs::Layout& layout, std::size_t available) {
    for (const rs::FieldRun& run : layout.fields())
        for (std::size_t k = 0; k < run.count; ++k) {
            const std::size_t at = run.offset + k * run.width;
            if (at + run.width <= available) std::reverse(bytes.begin() + long(at), bytes.begin() + long(at + run.width));
        }
    return bytes;
}

// The bytes of layout's fields that lie wholly inside the first `available`
// bytes, and the bytes no field covers: the ones a short write keeps.
std::vector<bool> WholeBytes(const rs::Layout& layout, std::size_t size, std::size_t available) {
    std::vector<bool> whole(size, true);
    for (const rs::FieldRun& run : layout.fields())
        for (std::size_t k = 0; k < run.count; ++k) {
            const std::size_t at = run.offset + k * run.width;
            if (at + run.width > available)
                for (std::size_t b = at; b < at + run.width && b < size; ++b) whole[b] = false;
        }
    return whole;
}

SmallInt Scratch() {
    static const SmallInt ref = [] {
        fuzz::ResetPlatform();
        const LongInt dir = platform::DirIDOfPath(fuzz::ScratchHome());
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, dir, "Records", &spec);
        FSpCreate(&spec, FourCC("DivA"), FourCC("TEXT"), 0);
        SmallInt r = 0;
        if (FSpOpenDF(&spec, fsRdWrPerm, &r) != noErr) fuzz::Fail("the scratch file cannot be opened");
        return r;
    }();
    return ref;
}

// Replaces the scratch file's bytes.
void Store(const std::vector<uint8_t>& bytes) {
    const SmallInt ref = Scratch();
    FUZZ_CHECK(SetEOF(ref, 0) == noErr && SetFPos(ref, fsFromStart, 0) == noErr);
    LongInt count = LongInt(bytes.size());
    FUZZ_CHECK(FSWrite(ref, &count, bytes.data()) == noErr && count == LongInt(bytes.size()));
    FUZZ_CHECK(SetFPos(ref, fsFromStart, 0) == noErr);
}

std::vector<uint8_t> Stored() {
    const SmallInt ref = Scratch();
    LongInt size = 0;
    FUZZ_CHECK(GetEOF(ref, &size) == noErr && SetFPos(ref, fsFromStart, 0) == noErr);
    std::vector<uint8_t> bytes(std::size_t(size) + 1);
    LongInt count = size;
    FSRead(ref, &count, bytes.data());
    FUZZ_CHECK(count == size);
    bytes.resize(std::size_t(size));
    return bytes;
}

void CheckRecord(const rs::RecordType& t, const Str255& name, const std::vector<uint8_t>& stored) {
    FUZZ_CHECK(PAYROLLVARIABLES_STOREDSIZE(name) == t.size);
    const std::size_t size = std::size_t(t.size);
    Store(stored);
    std::vector<uint8_t> host(stored.size());
    LongInt count = LongInt(stored.size());
    PAYROLLVARIABLES_ADJREAD(Scratch(), &count, host.data(), name);
    FUZZ_CHECK(count == LongInt(stored.size()));
    if (host != Converted(stored, t.layout, std::min(stored.size(), size))) fuzz::Fail("a read converted the wrong bytes");

    // Back: the writer reads a whole record from its buffer.
    std::vector<uint8_t> buffer(host);
    buffer.resize(std::max(host.size(), size), 0);
    Store({});
    count = LongInt(stored.size());
    FUZZ_CHECK(PAYROLLVARIABLES_ADJWRITE(Scratch(), &count, buffer.data(), name) == noErr);
    FUZZ_CHECK(count == LongInt(stored.size()));
    const std::vector<uint8_t> back = Stored();
    FUZZ_CHECK(back.size() == stored.size());
    if (!t.hasWriter) {
        if (back != host) fuzz::Fail("a read-only type was not written as it stands");
        return;
    }
    if (stored.size() >= size) {
        if (back != stored) fuzz::Fail("a record read and written back changed");
        return;
    }
    // A short record: the fields it holds whole, and the bytes of no field, come back.
    const std::vector<bool> whole = WholeBytes(t.layout, size, stored.size());
    for (std::size_t b = 0; b < stored.size(); ++b)
        if (whole[b] && back[b] != stored[b]) fuzz::Fail("a short record read and written back changed");
}

void CheckHandle(const rs::HandleType& t, const Str255& name, const std::vector<uint8_t>& stored) {
    FUZZ_CHECK(PAYROLLVARIABLES_STOREDSIZE(name) == t.size);
    Handle h = NewHandle(Size(stored.size()));
    FUZZ_CHECK(h != nullptr);
    if (!stored.empty()) std::memcpy(*h, stored.data(), stored.size());
    PAYROLLVARIABLES_ADJRECORDBIGTOHOST(h, name);
    FUZZ_CHECK(GetHandleSize(h) == Size(stored.size()));
    auto bytes = [&] {
        const auto* p = reinterpret_cast<const uint8_t*>(*h);
        return p ? std::vector<uint8_t>(p, p + stored.size()) : std::vector<uint8_t>();
    };
    if (bytes() != Converted(stored, t.layout, stored.size())) fuzz::Fail("a handle was converted wrongly");
    PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(h, name);
    if (bytes() != stored) fuzz::Fail("a handle converted there and back changed");
    DisposeHandle(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto records = rs::RecordTypes();
    const auto handles = rs::HandleTypes();
    const std::size_t types = records.size() + handles.size();
    const std::size_t pick = data[0] % types;
    const bool capitals = data[0] >= types;
    const std::vector<uint8_t> stored(data + 1, data + size);
    auto nameOf = [&](std::string_view n) {
        std::string s(n);
        if (capitals)
            for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return Str255::fromBytes(s);
    };
    if (pick < records.size())
        CheckRecord(records[pick], nameOf(records[pick].name), stored);
    else
        CheckHandle(handles[pick - records.size()], nameOf(handles[pick - records.size()].name), stored);
    return 0;
}

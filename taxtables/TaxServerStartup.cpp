// The older calculator's start-up: the table items of the older tax file
// "Zeruvu Rivodadi" in the tax-tables folder, read into memory. Its data fork
// lists the items (86-byte TSRec records); its resource fork holds each item's
// pay method ('Pmth'), bracket rows ('Tabl') and configuration records
// ('Cnfg'), all big-endian. Every length byte read from the file is held to
// its field, so a damaged file can never make a text run past its field.
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "items/BitChecker.h"
#include "items/V11VEAssistant.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/TaxServerRuntime.h"

namespace {

constexpr const char* kOlderTaxFileName = "Zeruvu Rivodadi";
constexpr std::size_t kTSRecSize = 86;

// Each byte is joined as unsigned and only the finished 16 bits turn signed, so FF FE reads as -2.
SmallInt Be16(const uint8_t* p) { return SmallInt(uint16_t(uint16_t(p[0]) << 8 | p[1])); }
// Every byte is widened to 32 unsigned bits before its shift; a first byte of 80 or more would
// otherwise be shifted into the sign of an int.
LongInt Be32(const uint8_t* p) {
    return LongInt(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]));
}
// The eight bytes are gathered into an integer, highest first, and its bits copied into the
// double, so p needs no alignment. 40 59 followed by six zero bytes gives 100.0.
double BeDouble(const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | p[i];
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// A text of capacity n at p: its length byte held to n.
template <std::size_t N>
PStr<N> TextAt(const uint8_t* p) {
    // The caller must supply N + 1 readable bytes. With N = 32, a length byte of 200 yields 32
    // characters.
    return PStr<N>::fromBytes(std::string_view(reinterpret_cast<const char*>(p + 1), std::min<std::size_t>(p[0], N)));
}
template <std::size_t N>
void HoldLength(PStr<N>& s) {
    if (s.len > N) s.len = uint8_t(N);
}

// The whole record is copied first, then its numbers are read again from the stored bytes, which
// replaces the big-endian copies. The caller checks that p has sizeof(PayMethodRec) bytes.
PayMethodRec MethodOf(const uint8_t* p) {
    PayMethodRec m{};
    std::memcpy(&m, p, sizeof m);
    m.kind = Be16(p + 768);
    m.options = Be32(p + 1026);
    m.value32 = Be32(p + 1030);
    return m;
}

LUTableRec RowOf(const uint8_t* p) {
    LUTableRec r{};
    r.status = Be16(p);
    r.tableNumber = Be16(p + 2);
    r.lower = BeDouble(p + 4);
    r.upper = BeDouble(p + 12);
    r.subtract = BeDouble(p + 20);
    r.base = BeDouble(p + 28);
    r.multiplier = BeDouble(p + 36);
    // The links are set here and not taken from the file, where a stored value would mean nothing
    // in memory.
    r.nextLink = 0;
    return r;
}

PIConfigRec ConfigOf(const uint8_t* p) {
    PIConfigRec c{};
    std::memcpy(&c, p, sizeof c);
    // The copy brought the length bytes in as stored, so each text is cut to its capacity before
    // use.
    HoldLength(c.title);
    HoldLength(c.name);
    for (PStr<50>& t : c.optionTitles) HoldLength(t);
    for (PStr<50>& v : c.optionValues) HoldLength(v);
    c.value16 = Be16(p + 294);
    c.kind = Be16(p + 552);
    c.value32 = Be32(p + 2086);
    c.nextLink = 0;
    return c;
}

// The stored bytes of a resource of the current file; empty when missing.
std::vector<uint8_t> ResourceBytes(ResType type, ResID id) {
    std::vector<uint8_t> bytes;
    // Get1Resource searches the current resource file only, so the caller must select the file
    // first.
    Handle h = Get1Resource(type, id);
    if (!h) return bytes;
    bytes.resize(std::size_t(GetHandleSize(h)));
    // The bytes are copied out before the release, after which the handle must not be used.
    if (!bytes.empty()) std::memcpy(bytes.data(), *h, bytes.size());
    ReleaseResource(h);
    return bytes;
}

}  // namespace

void TAXSERVERRUNTIME_INITIALIZETAXSERVER() {
    // Clearing comes before the early returns, so a start-up without a folder or file adds no
    // items to what the shutdown leaves.
    TAXSERVERRUNTIME_SHUTDOWNTAXSERVER();
    TAXSERVERRUNTIME_CLEARPAGESETTINGS();
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[6];
    if (folder == 0) return;
    const Str255 name(kOlderTaxFileName);
    SmallInt ref = 0;
    if (HOpenDF(kVolumeRefNum, folder, name, fsRdPerm, &ref) != noErr) return;
    std::vector<uint8_t> list;
    LongInt length = 0;
    if (GetEOF(ref, &length) == noErr && length > 0) {
        list.resize(std::size_t(length));
        LongInt count = length;
        // A failed read counts as an empty list; a partly read one is not used.
        if (FSRead(ref, &count, list.data()) != noErr) count = 0;
        list.resize(std::size_t(count));
    }
    FSClose(ref);

    const SmallInt previous = CurResFile();
    const SmallInt res = HOpenResFile(kVolumeRefNum, folder, name, fsRdPerm);
    // A short tail is ignored: 200 bytes give two records and leave 28 unread.
    for (std::size_t at = 0; at + kTSRecSize <= list.size(); at += kTSRecSize) {
        const uint8_t* r = list.data() + at;
        const ResID id = Be16(r + 72);
        const SmallInt level = Be16(r + 74);
        const SmallInt number = Be16(r + 80);
        PayMethodRec method{};
        bool hasMethod = false;
        std::vector<LUTableRec> rows;
        std::vector<PIConfigRec> configs;
        // Without a resource file the items are still added, with no method, rows or
        // configurations.
        if (res > 0) {
            UseResFile(res);
            // A resource shorter than the record is treated as missing, and AddTableItem then gets
            // a null method.
            if (const std::vector<uint8_t> m = ResourceBytes(FourCC("Pmth"), id); m.size() >= sizeof(PayMethodRec)) {
                method = MethodOf(m.data());
                hasMethod = true;
            }
            const std::vector<uint8_t> t = ResourceBytes(FourCC("Tabl"), id);
            // The struct's size is also the stride through the stored rows, so its layout must
            // keep matching the file.
            for (std::size_t i = 0; i + sizeof(LUTableRec) <= t.size(); i += sizeof(LUTableRec))
                rows.push_back(RowOf(t.data() + i));
            const std::vector<uint8_t> c = ResourceBytes(FourCC("Cnfg"), id);
            for (std::size_t i = 0; i + sizeof(PIConfigRec) <= c.size(); i += sizeof(PIConfigRec))
                configs.push_back(ConfigOf(c.data() + i));
        }
        taxserver::AddTableItem(number, level, Str255(TextAt<32>(r)), Str255(TextAt<3>(r + 68)),
                                hasMethod ? &method : nullptr, rows, configs);
    }
    if (res > 0) CloseResFile(res);
    // Puts back the resource file that was current on entry.
    UseResFile(previous);
}

std::vector<Str255> taxserver::UnservedCodeItems() {
    std::vector<Str255> titles;
    for (SmallInt kind : {SmallInt(kItemDeduction), SmallInt(kItemEmployer)}) {
        const SmallInt count = CountItemRecords(kind);
        for (SmallInt i = 0; i < count; ++i) {
            IncWithRec item{};
            if (ReadItemRecord(kind, i, item) != noErr) continue;
            // Only items with method bit 15 set and no tax table of their own are checked.
            if (!CARBONSUPPORT_BTST(item.methodWord, 15) || item.taxTableID > 0) continue;
            const bool federal = kind == kItemDeduction ? BITCHECKER_DEDISFEDERAL(item.typeWord)
                                                        : CARBONSUPPORT_BTST(item.typeWord, 0);
            const bool local = kind == kItemDeduction && BITCHECKER_DEDISLOCAL(item.typeWord);
            long number = 0;
            StringToNum(Str255(item.fileName), &number);
            // The level is 1 for federal, 3 for local and 2 otherwise; an employer item is never
            // local here. Federal wins if both tests hold.
            if (!TAXSERVERRUNTIME_RETURNTAXHANDLE(SmallInt(number), SmallInt(federal ? 1 : local ? 3 : 2)))
                titles.push_back(Str255(item.title));
        }
    }
    return titles;
}

void taxserver::StartOlderCalculator() {
    // Loading must come first, because the check looks for tables by the number and level the load
    // registers.
    TAXSERVERRUNTIME_INITIALIZETAXSERVER();
    for (const Str255& title : UnservedCodeItems())
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("The older tax tables have no table for the code item \"" + title.utf8() +
                                             "\"; it computes 0 until it is given a tax-table tax."));
}

#include "platform/Icons.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <set>

#include "platform/Memory.h"
#include "platform/QuickDrawInternal.h"
#include "platform/Resources.h"

namespace {

// One member of a family: its type and its stored bytes.
struct Member {
    ResType type;
    std::string bytes;
};
using Family = std::vector<Member>;

// A decoded picture: size x size pixels, straight RGB and alpha.
struct Picture {
    int size = 0;
    std::string type;
    std::vector<std::array<uint8_t, 4>> px;  // r, g, b, a
};

struct IconsState {
    std::map<Handle, Family> suites;
    std::set<IconRefRecord*> refs;
    std::map<std::pair<OSType, OSType>, IconRefRecord*> registered;
};
IconsState& St() {
    static IconsState s;
    return s;
}

// ---------------------------------------------------------------------------
// Members: sizes, depths and decoding
// ---------------------------------------------------------------------------

struct TypeInfo {
    ResType type;
    int size;
    int rank;  // higher is preferred among members of one size
};

const std::vector<TypeInfo>& Types() {
    static const std::vector<TypeInfo> t = {
        {FourCC("ICN#"), 32, 1}, {FourCC("ICON"), 32, 0}, {FourCC("icl4"), 32, 2}, {FourCC("icl8"), 32, 3},
        {FourCC("il32"), 32, 4}, {FourCC("ics#"), 16, 1}, {FourCC("ics4"), 16, 2}, {FourCC("ics8"), 16, 3},
        {FourCC("is32"), 16, 4}, {FourCC("ih32"), 48, 4}, {FourCC("icp4"), 16, 5}, {FourCC("icp5"), 32, 5},
        {FourCC("icp6"), 64, 5}, {FourCC("ic07"), 128, 5}, {FourCC("ic08"), 256, 5}, {FourCC("ic09"), 512, 5},
        {FourCC("ic10"), 1024, 5}, {FourCC("ic11"), 32, 6}, {FourCC("ic12"), 64, 6}, {FourCC("ic13"), 256, 6},
        {FourCC("ic14"), 512, 6},
    };
    return t;
}

const TypeInfo* InfoOf(ResType type) {
    for (const TypeInfo& t : Types())
        if (t.type == type) return &t;
    return nullptr;
}

OSType Code(const char* s) {
    return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) |
           OSType(uint8_t(s[3]));
}

const Member* Find(const Family& f, ResType type) {
    for (const Member& m : f)
        if (m.type == type) return &m;
    return nullptr;
}

bool Bit(const std::string& bytes, std::size_t offset, int size, int x, int y) {
    const std::size_t i = offset + std::size_t(y * (size / 8) + x / 8);
    return i < bytes.size() && (uint8_t(bytes[i]) & (0x80 >> (x % 8))) != 0;
}

// The 1-bit mask of a size: from the family's ICN# or ics#; nullptr when missing.
const Member* MaskMember(const Family& f, int size) {
    const Member* m = Find(f, size == 32 ? FourCC("ICN#") : FourCC("ics#"));
    if (m && m->bytes.size() >= std::size_t(size * size / 4)) return m;
    return nullptr;
}

std::size_t Expected(ResType type) {
    if (type == FourCC("ICN#")) return 256;
    if (type == FourCC("ics#")) return 64;
    if (type == FourCC("ICON")) return 128;
    if (type == FourCC("icl8")) return 1024;
    if (type == FourCC("ics8")) return 256;
    if (type == FourCC("icl4")) return 512;
    if (type == FourCC("ics4")) return 128;
    return 0;
}

// The run-length coded channels of the 32-bit members.
bool DecodeRLE(const std::string& data, int size, Picture& p) {
    const std::size_t n = std::size_t(size * size);
    std::size_t pos = 0;
    if (data.size() == 3 * n) {
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c) p.px[i][std::size_t(c)] = uint8_t(data[std::size_t(c) * n + i]);
        return true;
    }
    for (int c = 0; c < 3; ++c) {
        std::size_t i = 0;
        while (i < n) {
            if (pos >= data.size()) return false;
            const uint8_t b = uint8_t(data[pos++]);
            if (b & 0x80) {
                const std::size_t count = std::size_t(b) - 125;
                if (pos >= data.size()) return false;
                const uint8_t v = uint8_t(data[pos++]);
                for (std::size_t k = 0; k < count && i < n; ++k) p.px[i++][std::size_t(c)] = v;
            } else {
                const std::size_t count = std::size_t(b) + 1;
                for (std::size_t k = 0; k < count && i < n; ++k) {
                    if (pos >= data.size()) return false;
                    p.px[i++][std::size_t(c)] = uint8_t(data[pos++]);
                }
            }
        }
    }
    return true;
}

struct PngReader {
    const std::string* data;
    std::size_t pos;
};
cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->pos + length > r->data->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data->data() + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

bool DecodePng(const std::string& data, Picture& p) {
    if (data.size() < 8 || std::memcmp(data.data(), "\x89PNG", 4) != 0) return false;
    PngReader reader{&data, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                                       cairo_image_surface_get_height(s));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(argb);
    const int w = cairo_image_surface_get_width(argb), h = cairo_image_surface_get_height(argb);
    p.size = std::min(w, h);
    p.px.assign(std::size_t(p.size * p.size), {0, 0, 0, 0});
    const unsigned char* base = cairo_image_surface_get_data(argb);
    const int stride = cairo_image_surface_get_stride(argb);
    for (int y = 0; y < p.size; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(base + y * stride);
        for (int x = 0; x < p.size; ++x) {
            const uint32_t v = row[x];
            const uint8_t a = uint8_t(v >> 24);
            // Cairo's pixels are premultiplied.
            auto un = [&](uint32_t c) {
                return a ? uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)) : uint8_t(0);
            };
            p.px[std::size_t(y * p.size + x)] = {un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF), a};
        }
    }
    cairo_surface_destroy(argb);
    cairo_surface_destroy(s);
    return true;
}

// Decodes one member (with the family for masks); false when damaged.
bool Decode(const Family& f, const Member& m, Picture& p) {
    const TypeInfo* info = InfoOf(m.type);
    if (!info) return false;
    p.type = FourCCToString(m.type);
    p.size = info->size;
    const int n = p.size;
    p.px.assign(std::size_t(n * n), {0, 0, 0, 0});
    const std::size_t expected = Expected(m.type);
    if (expected && m.bytes.size() < expected) return false;
    const ResType t = m.type;
    if (t == FourCC("ICN#") || t == FourCC("ics#") || t == FourCC("ICON")) {
        const bool masked = t != FourCC("ICON");
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const bool on = Bit(m.bytes, 0, n, x, y);
                const bool in = !masked || Bit(m.bytes, std::size_t(n * n / 8), n, x, y);
                const uint8_t v = on ? 0 : 255;
                p.px[std::size_t(y * n + x)] = {v, v, v, uint8_t(in || on ? 255 : 0)};
            }
        return true;
    }
    if (t == FourCC("icl8") || t == FourCC("ics8") || t == FourCC("icl4") || t == FourCC("ics4")) {
        const bool eight = t == FourCC("icl8") || t == FourCC("ics8");
        const Member* mask = MaskMember(f, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const std::size_t i = std::size_t(y * n + x);
                uint8_t index;
                if (eight) {
                    index = uint8_t(m.bytes[i]);
                } else {
                    const uint8_t b = uint8_t(m.bytes[i / 2]);
                    index = (i % 2) ? uint8_t(b & 15) : uint8_t(b >> 4);
                }
                const RGBColor c = platform::qd::StandardColor(eight ? 8 : 4, index);
                const bool in = mask ? Bit(mask->bytes, std::size_t(n * n / 8), n, x, y) : true;
                p.px[i] = {uint8_t(c.red >> 8), uint8_t(c.green >> 8), uint8_t(c.blue >> 8), uint8_t(in ? 255 : 0)};
            }
        return true;
    }
    if (t == FourCC("is32") || t == FourCC("il32") || t == FourCC("ih32")) {
        if (!DecodeRLE(m.bytes, n, p)) return false;
        const ResType maskType = n == 16 ? FourCC("s8mk") : n == 32 ? FourCC("l8mk") : FourCC("h8mk");
        const Member* mask = Find(f, maskType);
        for (std::size_t i = 0; i < p.px.size(); ++i)
            p.px[i][3] = mask && mask->bytes.size() >= p.px.size() ? uint8_t(mask->bytes[i]) : uint8_t(255);
        return true;
    }
    // The PNG members; their pictures may be of any size.
    Picture png;
    if (!DecodePng(m.bytes, png)) return false;
    png.type = p.type;
    p = std::move(png);
    return true;
}

// The member plotted in a rectangle of the given shorter side.
const Member* Choose(const Family& f, int side) {
    const Member* best = nullptr;
    int bestSize = 0, bestRank = -1;
    auto better = [&](int size, int rank) {
        if (!best) return true;
        const bool fits = size <= side, bestFits = bestSize <= side;
        if (fits != bestFits) return fits;
        if (size != bestSize) return fits ? size > bestSize : size < bestSize;
        return rank > bestRank;
    };
    for (const Member& m : f) {
        const TypeInfo* info = InfoOf(m.type);
        if (!info) continue;
        if (better(info->size, info->rank)) {
            best = &m;
            bestSize = info->size;
            bestRank = info->rank;
        }
    }
    return best;
}

bool PictureFor(const Family& f, const Rect& r, Picture& p) {
    const int side = std::min(r.right - r.left, r.bottom - r.top);
    if (side <= 0) return false;
    // Members that fail to decode are passed over.
    Family left = f;
    while (!left.empty()) {
        const Member* m = Choose(left, side);
        if (!m) return false;
        if (Decode(f, *m, p)) return true;
        const ResType bad = m->type;
        left.erase(std::remove_if(left.begin(), left.end(), [&](const Member& x) { return x.type == bad; }),
                   left.end());
    }
    return false;
}

void Transform(Picture& p, IconTransformType transform) {
    const int base = transform & 0xFF;
    const bool selected = (transform & kTransformSelected) != 0;
    for (auto& px : p.px) {
        if (base == kTransformOpen) {
            if (px[3]) px = {0xCC, 0xCC, 0xCC, 255};
        } else if (base == kTransformDisabled || base == kTransformOffline) {
            for (int c = 0; c < 3; ++c) px[std::size_t(c)] = uint8_t((px[std::size_t(c)] + 255 + 1) / 2);
        }
        if (selected)
            for (int c = 0; c < 3; ++c) px[std::size_t(c)] = uint8_t(px[std::size_t(c)] / 2);
    }
}

void LogPlot(GrafPtr port, const Rect& r, IconAlignmentType align, IconTransformType transform, const Picture& p) {
    if (!port || !port->backing || !port->backing->logOps || port->pnVis < 0) return;
    platform::DrawOp d;
    d.op = "PlotIcon";
    d.rect = r;
    d.a = transform;
    d.b = align;
    d.size = SmallInt(p.size);
    d.text = p.type;
    d.mode = srcCopy;
    d.color = port->rgbFgColor;
    d.backColor = port->rgbBkColor;
    port->backing->ops.push_back(std::move(d));
}

OSErr Plot(const Family& f, const Rect* theRect, IconAlignmentType align, IconTransformType transform) {
    if (!theRect) return paramErr;
    Picture p;
    if (!PictureFor(f, *theRect, p)) return noSuchIconErr;
    Transform(p, transform);
    const Rect dst = platform::IconPlotRect(*theRect, align, p.size);
    GrafPtr port = GetQDGlobalsThePort();
    LogPlot(port, dst, align, transform, p);
    const Rect src{0, 0, SmallInt(p.size), SmallInt(p.size)};
    GrafPtr off = platform::NewOffscreenPort(src);
    cairo_surface_t* s = platform::PortSurface(off);
    if (!s) {
        platform::DisposePort(off);
        return noErr;
    }
    cairo_surface_flush(s);
    unsigned char* base = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.size; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + y * stride);
        for (int x = 0; x < p.size; ++x) {
            const auto& c = p.px[std::size_t(y * p.size + x)];
            const uint32_t a = c[3];
            auto pre = [&](uint32_t v) { return (v * a + 127) / 255; };
            row[x] = (a << 24) | (pre(c[0]) << 16) | (pre(c[1]) << 8) | pre(c[2]);
        }
    }
    cairo_surface_mark_dirty(s);
    CopyBits(GetPortBitMapForCopyBits(off), GetPortBitMapForCopyBits(port), &src, &dst, srcCopy, nullptr);
    platform::DisposePort(off);
    return noErr;
}

bool Hit(const Family& f, Point pt, const Rect* iconRect, IconAlignmentType align) {
    if (!iconRect) return false;
    Picture p;
    if (!PictureFor(f, *iconRect, p)) return false;
    const Rect dst = platform::IconPlotRect(*iconRect, align, p.size);
    if (!PtInRect(pt, &dst)) return false;
    const int side = dst.right - dst.left;
    const int x = (pt.h - dst.left) * p.size / side, y = (pt.v - dst.top) * p.size / side;
    return p.px[std::size_t(y * p.size + x)][3] != 0;
}

// Members of an 'icns' block; false when damaged.
bool ParseFamily(const std::string& bytes, Family& out) {
    auto be32 = [&](std::size_t at) {
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    if (bytes.size() < 8 || be32(0) != FourCC("icns") || be32(4) != bytes.size()) return false;
    const std::size_t total = bytes.size();
    std::size_t pos = 8;
    while (pos + 8 <= total) {
        const uint32_t type = be32(pos), len = be32(pos + 4);
        if (len < 8 || pos + len > total) return false;
        out.push_back(Member{type, bytes.substr(pos + 8, len - 8)});
        pos += len;
    }
    return pos == total;
}

// The classic members with an id, from the current file and those below it (one: the current file only).
Family ClassicMembers(SmallInt id, bool oneFile, IconSelectorValue selector) {
    Family f;
    struct Want {
        const char* type;
        IconSelectorValue bit;
    } wants[] = {{"ICN#", kSelectorLarge1Bit}, {"icl4", kSelectorLarge4Bit}, {"icl8", kSelectorLarge8Bit},
                 {"ics#", kSelectorSmall1Bit}, {"ics4", kSelectorSmall4Bit}, {"ics8", kSelectorSmall8Bit},
                 {"ICON", kSelectorLarge1Bit}};
    for (const Want& w : wants) {
        if (!(selector & w.bit)) continue;
        const ResType t = Code(w.type);
        if (t == FourCC("ICON") && Find(f, FourCC("ICN#"))) continue;
        Handle h = oneFile ? Get1Resource(t, id) : GetResource(t, id);
        if (h && *h) f.push_back(Member{t, std::string(*h, std::size_t(GetHandleSize(h)))});
    }
    return f;
}

const Family* SuiteOf(IconSuiteRef suite) {
    auto it = St().suites.find(suite);
    return it == St().suites.end() ? nullptr : &it->second;
}

}  // namespace

struct IconRefRecord {
    Family family;
    int refCount = 1;
};

namespace {

bool LiveRef(IconRef r) { return r && St().refs.count(r) != 0; }

OSErr NewRef(OSType creator, OSType iconType, Family family, IconRef* out) {
    auto* r = new IconRefRecord;
    r->family = std::move(family);
    St().refs.insert(r);
    const auto key = std::make_pair(creator, iconType);
    auto old = St().registered.find(key);
    if (old != St().registered.end()) ReleaseIconRef(old->second);
    St().registered[key] = r;
    r->refCount = out ? 2 : 1;  // the registration's own reference, and the caller's
    if (out) *out = r;
    return noErr;
}

}  // namespace

OSErr GetIconSuite(IconSuiteRef* theIconSuite, SmallInt theResID, IconSelectorValue theSelector) {
    if (!theIconSuite) return paramErr;
    *theIconSuite = nullptr;
    Family f = ClassicMembers(theResID, false, theSelector);
    if (f.empty()) return resNotFound;
    Handle h = NewHandle(4);
    St().suites[h] = std::move(f);
    *theIconSuite = h;
    return noErr;
}

OSErr NewIconSuite(IconSuiteRef* theIconSuite) {
    if (!theIconSuite) return paramErr;
    Handle h = NewHandle(4);
    St().suites[h] = Family();
    *theIconSuite = h;
    return noErr;
}

OSErr AddIconToSuite(Handle theIconData, IconSuiteRef theSuite, ResType theType) {
    auto it = St().suites.find(theSuite);
    if (it == St().suites.end() || !theIconData || !*theIconData) return paramErr;
    Family& f = it->second;
    f.erase(std::remove_if(f.begin(), f.end(), [&](const Member& m) { return m.type == theType; }), f.end());
    f.push_back(Member{theType, std::string(*theIconData, std::size_t(GetHandleSize(theIconData)))});
    return noErr;
}

OSErr GetIconFromSuite(Handle* theIconData, IconSuiteRef theSuite, ResType theType) {
    if (!theIconData) return paramErr;
    *theIconData = nullptr;
    const Family* f = SuiteOf(theSuite);
    if (!f) return paramErr;
    const Member* m = Find(*f, theType);
    if (!m) return noSuchIconErr;
    PtrToHand(m->bytes.data(), theIconData, Size(m->bytes.size()));
    return noErr;
}

OSErr DisposeIconSuite(IconSuiteRef theIconSuite, bool) {
    auto it = St().suites.find(theIconSuite);
    if (it == St().suites.end()) return paramErr;
    St().suites.erase(it);
    DisposeHandle(theIconSuite);
    return noErr;
}

OSErr PlotIconSuite(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                    IconSuiteRef theIconSuite) {
    const Family* f = SuiteOf(theIconSuite);
    if (!f) return paramErr;
    return Plot(*f, theRect, align, transform);
}

OSErr PlotIconID(const Rect* theRect, IconAlignmentType align, IconTransformType transform, SmallInt theResID) {
    const Family f = ClassicMembers(theResID, false, kSelectorAllAvailableData);
    if (f.empty()) return resNotFound;
    return Plot(f, theRect, align, transform);
}

bool PtInIconSuite(Point testPt, const Rect* iconRect, IconAlignmentType align, IconSuiteRef theIconSuite) {
    const Family* f = SuiteOf(theIconSuite);
    return f && Hit(*f, testPt, iconRect, align);
}

bool PtInIconID(Point testPt, const Rect* iconRect, IconAlignmentType align, SmallInt iconID) {
    const Family f = ClassicMembers(iconID, false, kSelectorAllAvailableData);
    return !f.empty() && Hit(f, testPt, iconRect, align);
}

OSErr RegisterIconRefFromResource(OSType creator, OSType iconType, const FSSpec* resourceFile, SmallInt resourceID,
                                  IconRef* theIconRef) {
    if (theIconRef) *theIconRef = nullptr;
    if (!resourceFile) return paramErr;
    const SmallInt saved = CurResFile();
    const bool wasOpen = platform::OpenResFileRefNum(*resourceFile) != 0;
    const SmallInt ref = FSpOpenResFile(resourceFile, fsRdPerm);
    if (ref == -1) {
        const OSErr err = ResError();
        return err != noErr ? err : OSErr(fnfErr);
    }
    Family f;
    Handle h = Get1Resource(FourCC("icns"), resourceID);
    bool damaged = false;
    if (h && *h) damaged = !ParseFamily(std::string(*h, std::size_t(GetHandleSize(h))), f);
    if (f.empty() && !damaged) f = ClassicMembers(resourceID, true, kSelectorAllAvailableData);
    if (!wasOpen) CloseResFile(ref);
    if (saved != 0) UseResFile(saved);
    if (damaged) return invalidIconRefErr;
    if (f.empty()) return resNotFound;
    return NewRef(creator, iconType, std::move(f), theIconRef);
}

OSErr RegisterIconRefFromIconFamily(OSType creator, OSType iconType, IconFamilyHandle iconFamily,
                                    IconRef* theIconRef) {
    if (theIconRef) *theIconRef = nullptr;
    if (!iconFamily || !*iconFamily) return paramErr;
    Family f;
    if (!ParseFamily(std::string(*iconFamily, std::size_t(GetHandleSize(iconFamily))), f)) return invalidIconRefErr;
    return NewRef(creator, iconType, std::move(f), theIconRef);
}

OSErr GetIconRef(SmallInt, OSType creator, OSType iconType, IconRef* theIconRef) {
    if (!theIconRef) return paramErr;
    *theIconRef = nullptr;
    auto it = St().registered.find(std::make_pair(creator, iconType));
    if (it == St().registered.end()) return noSuchIconErr;
    ++it->second->refCount;
    *theIconRef = it->second;
    return noErr;
}

OSErr AcquireIconRef(IconRef theIconRef) {
    if (!LiveRef(theIconRef)) return invalidIconRefErr;
    ++theIconRef->refCount;
    return noErr;
}

OSErr ReleaseIconRef(IconRef theIconRef) {
    if (!LiveRef(theIconRef)) return invalidIconRefErr;
    if (--theIconRef->refCount > 0) return noErr;
    for (auto it = St().registered.begin(); it != St().registered.end();) {
        if (it->second == theIconRef)
            it = St().registered.erase(it);
        else
            ++it;
    }
    St().refs.erase(theIconRef);
    delete theIconRef;
    return noErr;
}

OSErr UnregisterIconRef(OSType creator, OSType iconType) {
    auto it = St().registered.find(std::make_pair(creator, iconType));
    if (it == St().registered.end()) return noSuchIconErr;
    IconRef r = it->second;
    St().registered.erase(it);
    // The registration's own reference goes.
    if (--r->refCount <= 0) {
        St().refs.erase(r);
        delete r;
    }
    return noErr;
}

OSErr PlotIconRef(const Rect* theRect, IconAlignmentType align, IconTransformType transform, IconServicesUsageFlags,
                  IconRef theIconRef) {
    if (!LiveRef(theIconRef)) return invalidIconRefErr;
    return Plot(theIconRef->family, theRect, align, transform);
}

bool PtInIconRef(const Point* testPt, const Rect* iconRect, IconAlignmentType align, IconServicesUsageFlags,
                 IconRef theIconRef) {
    return testPt && LiveRef(theIconRef) && Hit(theIconRef->family, *testPt, iconRect, align);
}

namespace platform {

static std::vector<std::string> Names(const Family& f) {
    std::vector<const Member*> ms;
    for (const Member& m : f) ms.push_back(&m);
    std::stable_sort(ms.begin(), ms.end(), [](const Member* a, const Member* b) {
        const TypeInfo* ia = InfoOf(a->type);
        const TypeInfo* ib = InfoOf(b->type);
        const int sa = ia ? ia->size : 0, sb = ib ? ib->size : 0;
        if (sa != sb) return sa > sb;
        return (ia ? ia->rank : -1) > (ib ? ib->rank : -1);
    });
    std::vector<std::string> out;
    for (const Member* m : ms) out.push_back(FourCCToString(m->type));
    return out;
}

std::vector<std::string> IconSuiteMembers(IconSuiteRef suite) {
    const Family* f = SuiteOf(suite);
    return f ? Names(*f) : std::vector<std::string>();
}

std::vector<std::string> IconRefMembers(IconRef ref) {
    return LiveRef(ref) ? Names(ref->family) : std::vector<std::string>();
}

Rect IconPlotRect(const Rect& r, IconAlignmentType align, int memberSize) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    int side = std::max(0, std::min(w, h));
    if (align != kAlignNone && memberSize > 0) side = std::min(side, memberSize);
    int left = r.left + (w - side) / 2, top = r.top + (h - side) / 2;
    switch (align & 0x03) {
    case 0x02: top = r.top; break;
    case 0x03: top = r.bottom - side; break;
    default: break;
    }
    switch (align & 0x0C) {
    case 0x08: left = r.left; break;
    case 0x0C: left = r.right - side; break;
    default: break;
    }
    return Rect{SmallInt(top), SmallInt(left), SmallInt(top + side), SmallInt(left + side)};
}

std::string EncodeIconFamily(const std::vector<std::pair<ResType, std::string>>& members) {
    std::string body;
    auto put32 = [](std::string& s, uint32_t v) {
        s.push_back(char(v >> 24));
        s.push_back(char((v >> 16) & 0xFF));
        s.push_back(char((v >> 8) & 0xFF));
        s.push_back(char(v & 0xFF));
    };
    for (const auto& [type, bytes] : members) {
        put32(body, type);
        put32(body, uint32_t(bytes.size() + 8));
        body += bytes;
    }
    std::string out;
    put32(out, FourCC("icns"));
    put32(out, uint32_t(body.size() + 8));
    return out + body;
}

std::size_t IconRefCount() { return St().refs.size(); }

void ResetIconsForTesting() {
    for (IconRefRecord* r : St().refs) delete r;
    St().refs.clear();
    St().registered.clear();
    St().suites.clear();  // their handles went with the memory of the test
}

}  // namespace platform

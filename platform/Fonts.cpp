#include "platform/Fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

#include "platform/MicrFont.h"
#include "platform/QuickDrawInternal.h"

namespace {

// Micr is the magnetic-ink font, drawn from outlines of our own (MicrFont.h).
enum class Family { Sans = 0, Serif = 1, Mono = 2, Micr = 3 };

struct KnownFont {
    const char* name;
    SmallInt number;
    Family family;
};

// Names and numbers, in the order GetFontName looks a number up.
constexpr KnownFont kFonts[] = {
    {"Chicago", systemFont, Family::Sans},
    {"Geneva", kFontIDGeneva, Family::Sans},
    {"New York", kFontIDNewYork, Family::Serif},
    {"Monaco", kFontIDMonaco, Family::Mono},
    {"Palatino", kFontIDPalatino, Family::Serif},
    {"Times", kFontIDTimes, Family::Serif},
    {"Helvetica", kFontIDHelvetica, Family::Sans},
    {"Courier", kFontIDCourier, Family::Mono},
    {"Charcoal", kFontIDCharcoal, Family::Sans},
    {"Arial", kFontIDArial, Family::Sans},
    {"Times New Roman", kFontIDTimesNewRoman, Family::Serif},
    {"Courier New", kFontIDCourierNew, Family::Mono},
    {"E-13B", kFontIDE13B, Family::Micr},
};

// Second names that GetFNum knows; GetFontName and FontNames give the first.
struct FontAlias {
    const char* name;
    SmallInt number;
};
constexpr FontAlias kAliases[] = {
    {"MICR", kFontIDE13B},
};

const char* FamilyName(Family f) {
    switch (f) {
        case Family::Serif: return "Liberation Serif";
        case Family::Mono: return "Liberation Mono";
        case Family::Micr: return "E-13B";
        case Family::Sans: break;
    }
    return "Liberation Sans";
}

const KnownFont* FindNumber(SmallInt num) {
    if (num == applFont) num = kFontIDGeneva;
    for (const KnownFont& f : kFonts)
        if (f.number == num) return &f;
    return nullptr;
}

Family FamilyOf(SmallInt num) {
    const KnownFont* f = FindNumber(num);
    return f ? f->family : Family::Sans;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

// The Unicode character of each MacRoman byte.
const std::array<char32_t, 256>& UnicodeTable() {
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        for (int c = 0; c < 256; ++c) {
            std::string u = MacRomanToUtf8(std::string(1, char(c)));
            const auto* b = reinterpret_cast<const uint8_t*>(u.data());
            char32_t cp = 0;
            if (u.size() == 1)
                cp = b[0];
            else if (u.size() == 2)
                cp = char32_t(((b[0] & 0x1F) << 6) | (b[1] & 0x3F));
            else if (u.size() == 3)
                cp = char32_t(((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F));
            else if (u.size() == 4)
                cp = char32_t(((b[0] & 0x07) << 18) | ((b[1] & 0x3F) << 12) | ((b[2] & 0x3F) << 6) | (b[3] & 0x3F));
            t[std::size_t(c)] = cp;
        }
        return t;
    }();
    return table;
}

bool IsControl(uint8_t c) { return c < 32 || c == 127; }

// A font file loaded for one family and one of its four styles.
struct LoadedFont {
    bool ok = false;
    FT_Face ft = nullptr;
    std::string file;
    int upem = 2048;
    long ascender = 0, descender = 0, height = 0;  // font units
    std::array<long, 256> advance{};                // font units
    platform::fonts::StyledFont styled;
};

FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            std::fprintf(stderr, "platform/fonts: FreeType could not be started; text will have estimated widths\n");
            l = nullptr;
        }
        return l;
    }();
    return lib;
}

// Finds the file of family+style through fontconfig. Empty when none; a
// match of another family is reported and used.
std::pair<std::string, int> FindFontFile(const char* family, bool isBold, bool isItalic) {
    static bool fcReady = FcInit() == FcTrue;
    if (!fcReady) return {};
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pat, FC_WEIGHT, isBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, isItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    std::pair<std::string, int> found;
    if (match) {
        FcChar8* file = nullptr;
        FcChar8* gotFamily = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            found.first = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            found.second = index;
        }
        FcPatternGetString(match, FC_FAMILY, 0, &gotFamily);
        std::string got = gotFamily ? reinterpret_cast<const char*>(gotFamily) : "";
        if (!EqualIgnoringCase(got, family))
            std::fprintf(stderr,
                         "platform/fonts: font family \"%s\" is not installed (package fonts-liberation2); "
                         "using \"%s\" (%s), so text widths will differ\n",
                         family, got.c_str(), found.first.c_str());
        FcPatternDestroy(match);
    } else {
        std::fprintf(stderr, "platform/fonts: no font found for \"%s\"\n", family);
    }
    return found;
}

LoadedFont& Load(Family family, bool isBold, bool isItalic) {
    static std::map<int, std::unique_ptr<LoadedFont>> cache;
    const int key = int(family) * 4 + (isBold ? 1 : 0) + (isItalic ? 2 : 0);
    auto it = cache.find(key);
    if (it != cache.end()) return *it->second;
    auto lf = std::make_unique<LoadedFont>();
    auto [file, index] = FindFontFile(FamilyName(family), isBold, isItalic);
    FT_Library lib = Library();
    if (!file.empty() && lib && FT_New_Face(lib, file.c_str(), index, &lf->ft) == 0 && FT_IS_SCALABLE(lf->ft)) {
        lf->ok = true;
        lf->file = file;
        lf->upem = lf->ft->units_per_EM > 0 ? lf->ft->units_per_EM : 2048;
        lf->ascender = lf->ft->ascender;
        lf->descender = lf->ft->descender;
        lf->height = lf->ft->height;
        const auto& uni = UnicodeTable();
        for (int c = 0; c < 256; ++c) {
            if (IsControl(uint8_t(c))) continue;
            FT_UInt glyph = FT_Get_Char_Index(lf->ft, FT_ULong(uni[std::size_t(c)]));
            FT_Fixed adv = 0;
            FT_Get_Advance(lf->ft, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &adv);
            lf->advance[std::size_t(c)] = long(adv);
            lf->styled.glyphs[std::size_t(c)] = glyph;
        }
        lf->styled.face = cairo_ft_font_face_create_for_ft_face(lf->ft, FT_LOAD_NO_HINTING);
    } else {
        if (lf->ft) FT_Done_Face(lf->ft);
        lf->ft = nullptr;
        std::fprintf(stderr, "platform/fonts: cannot load \"%s\"%s%s; text will have estimated widths\n",
                     FamilyName(family), isBold ? " bold" : "", isItalic ? " italic" : "");
        // Estimated metrics: half an em per character, a common line.
        lf->upem = 1000;
        lf->ascender = 800;
        lf->descender = -200;
        lf->height = 1000;
        lf->advance.fill(500);
        lf->styled.face = cairo_toy_font_face_create(family == Family::Mono    ? "monospace"
                                                     : family == Family::Serif ? "serif"
                                                                               : "sans-serif",
                                                     isItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                                     isBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    LoadedFont& ref = *lf;
    cache.emplace(key, std::move(lf));
    return ref;
}

LoadedFont& LoadFor(SmallInt fontNum, uint8_t face) {
    // The magnetic-ink font has no file and no cairo face: text in it is
    // filled from its outlines.
    static LoadedFont outlinesOnly;
    if (FamilyOf(fontNum) == Family::Micr) return outlinesOnly;
    return Load(FamilyOf(fontNum), (face & bold) != 0, (face & italic) != 0);
}

// value * size / upem rounded to the nearest whole number, halves up (exact integers).
long Scale(long value, int size, int upem) {
    const long long num = static_cast<long long>(value) * size * 2 + upem;
    const long long den = 2LL * upem;
    long long q = num / den;
    if (num % den != 0 && num < 0) --q;  // floor division
    return long(q);
}

int StyleExtra(uint8_t face) {
    int extra = 0;
    if (face & shadow)
        extra += 2;
    else if (face & outline)
        extra += 1;
    if (face & condense) extra -= 1;
    if (face & extend) extra += 1;
    return extra;
}

struct SizedMetrics {
    std::array<int16_t, 256> widths{};
    FontInfo info{};
};

const SizedMetrics& Metrics(SmallInt fontNum, SmallInt size, uint8_t face) {
    static std::map<std::tuple<int, int, int>, SizedMetrics> cache;
    // Text is measured a character at a time, mostly in the font measured
    // last: that one is at hand without a search (the cache only grows, so
    // an entry stays where it is).
    static const SizedMetrics* last = nullptr;
    static SmallInt lastFontNum = 0, lastSize = 0;
    static uint8_t lastFace = 0;
    if (last && fontNum == lastFontNum && size == lastSize && face == lastFace) return *last;
    const SmallInt askedSize = size;
    size = platform::fonts::EffectiveSize(size);
    const uint8_t styleBits = face & (bold | italic | outline | shadow | condense | extend);
    const auto key = std::make_tuple(int(FamilyOf(fontNum)), int(size), int(styleBits));
    auto it = cache.find(key);
    if (it != cache.end()) {
        last = &it->second;
        lastFontNum = fontNum;
        lastSize = askedSize;
        lastFace = face;
        return it->second;
    }
    SizedMetrics m;
    if (FamilyOf(fontNum) == Family::Micr) {
        for (int c = 0; c < 256; ++c) m.widths[std::size_t(c)] = platform::micr::CharAdvance(size, uint8_t(c));
        m.info = platform::micr::Info(size);
        return cache.emplace(key, m).first->second;
    }
    const LoadedFont& lf = LoadFor(fontNum, face);
    const int extra = StyleExtra(face);
    int widest = 0;
    for (int c = 0; c < 256; ++c) {
        if (IsControl(uint8_t(c))) continue;
        long w = Scale(lf.advance[std::size_t(c)], size, lf.upem) + extra;
        w = std::clamp(w, 0L, 32767L);
        m.widths[std::size_t(c)] = int16_t(w);
        if (c >= 32) widest = std::max(widest, int(w));
    }
    m.widths[platform::qd::kCommandKeyChar] = int16_t(platform::qd::CommandKeyAdvance(size) + extra);
    m.info.ascent = SmallInt(Scale(lf.ascender, size, lf.upem));
    m.info.descent = SmallInt(Scale(-lf.descender, size, lf.upem));
    m.info.leading = SmallInt(std::max(0L, Scale(lf.height - lf.ascender + lf.descender, size, lf.upem)));
    m.info.widMax = SmallInt(widest);
    return cache.emplace(key, m).first->second;
}

}  // namespace

void GetFNum(const Str255& name, SmallInt* familyID) {
    if (!familyID) return;
    *familyID = 0;
    const std::string utf8 = name.utf8();
    for (const KnownFont& f : kFonts) {
        if (EqualIgnoringCase(utf8, f.name)) {
            *familyID = f.number;
            return;
        }
    }
    for (const FontAlias& a : kAliases) {
        if (EqualIgnoringCase(utf8, a.name)) {
            *familyID = a.number;
            return;
        }
    }
}

void GetFontName(SmallInt familyID, Str255& name) {
    const KnownFont* f = FindNumber(familyID);
    name = Str255(f ? f->name : "");
}

bool RealFont(SmallInt fontNum, SmallInt /*size*/) { return FindNumber(fontNum) != nullptr; }

namespace platform {
std::vector<std::string> FontNames() {
    std::vector<std::string> names;
    for (const KnownFont& f : kFonts) names.emplace_back(f.name);
    std::sort(names.begin(), names.end());
    return names;
}

std::string RealFamilyOf(SmallInt fontNum) { return FamilyName(FamilyOf(fontNum)); }

std::string FontFileOf(SmallInt fontNum, uint8_t face) { return LoadFor(fontNum, face).file; }

SmallInt CharWidthIn(SmallInt fontNum, SmallInt size, uint8_t face, uint8_t macRomanChar) {
    return Metrics(fontNum, size, face).widths[macRomanChar];
}

LongInt TextWidthIn(SmallInt fontNum, SmallInt size, uint8_t face, std::string_view macRoman) {
    const SizedMetrics& m = Metrics(fontNum, size, face);
    LongInt total = 0;
    for (char c : macRoman) total += m.widths[uint8_t(c)];
    return total;
}

FontInfo FontInfoIn(SmallInt fontNum, SmallInt size, uint8_t face) { return Metrics(fontNum, size, face).info; }

namespace fonts {
const StyledFont& Styled(SmallInt fontNum, uint8_t face) { return LoadFor(fontNum, face).styled; }

SmallInt EffectiveSize(SmallInt size) { return size <= 0 ? SmallInt(12) : size; }

std::string NameOf(SmallInt fontNum) {
    const KnownFont* f = FindNumber(fontNum);
    return f ? f->name : "Font " + std::to_string(fontNum);
}
}  // namespace fonts
}  // namespace platform

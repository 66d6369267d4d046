// The layout reader for printing (ReadTemplateFile) over a layout file whose
// data fork is the input. The file's resource fork is fixed: a formula
// ('Acum' 257, cut short), a picture ('PICT' 257) and a picture too short to
// have a frame ('PICT' 258), so that fields naming them exercise the loading.
// Invariants: a data fork that holds a whole header with a page of some
// height and width and whole records, none of nothing but zero bytes and
// none of whose texts is longer than its field, loads one field per record
// with the record's stored values (big-endian, decoded here by hand) and
// sets the page globals from the header, silently; any other data fork
// loads nothing and is told in stop alert 1045; a loaded formula is a whole AccumulatorRec,
// a loaded picture has at least its frame, and only fields that name them by
// a decimal id get them; the file's bytes are left as they were.
// The editor's reader (ReadLayoutFile) takes the same files (a page without
// a height or width too) whole or not at all, keeps every value within its
// bounds, and what it read is written and
// read back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "fuzz/FuzzSupport.h"
#include "layout/LayoutWriter.h"
#include "layout/TemplateFiles.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"

namespace {

constexpr const char* kFormName = "Fuzzed Form";
constexpr std::size_t kRecord = 174;

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
int16_t Be16(const uint8_t* p) { return int16_t(uint16_t(p[0] << 8 | p[1])); }

// The stored string at p of capacity n, as bytes; false when its length byte says more.
bool StoredText(const uint8_t* p, std::size_t n, std::string& text) {
    if (p[0] > n) return false;
    text.assign(reinterpret_cast<const char*>(p + 1), p[0]);
    return true;
}

void AddBytes(ResType type, ResID id, const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    FUZZ_CHECK(h != nullptr);
    std::memcpy(*h, bytes.data(), bytes.size());
    AddResource(h, type, id, Str255());
    FUZZ_CHECK(ResError() == noErr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetPlatform(true);
    fuzz::ClearScratchHome();
    LongInt folder = 0;
    FUZZ_CHECK(DirCreate(kVolumeRefNum, fsRtDirID, Str255("CheckForms ƒ"), &folder) == noErr);
    GLOBALVARIABLES_ALTVREFS[4] = folder;
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, folder, Str255(kFormName), &spec);
    FUZZ_CHECK(FSpCreate(&spec, kLayoutCreator, kFormLayoutType, 0) == noErr);
    FSpCreateResFile(&spec, kLayoutCreator, kFormLayoutType, 0);
    {
        const SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
        FUZZ_CHECK(ref > 0);
        AddBytes(kAccumulatorResType, 257, std::vector<uint8_t>(100, 0x01));
        std::vector<uint8_t> picture = {0, 42, 0, 0, 0, 0, 0, 20, 0, 30, 0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00};
        picture.resize(40, 0);
        picture.insert(picture.end(), {0x00, 0xFF});
        AddBytes(kLayoutPictureResType, 257, picture);
        AddBytes(kLayoutPictureResType, 258, {0, 8, 0, 0, 0, 0});
        CloseResFile(ref);
        FUZZ_CHECK(ResError() == noErr);
    }
    SmallInt ref = 0;
    FUZZ_CHECK(FSpOpenDF(&spec, fsRdWrPerm, &ref) == noErr);
    LongInt count = LongInt(size);
    if (count > 0) FUZZ_CHECK(FSWrite(ref, &count, data) == noErr);
    FUZZ_CHECK(FSClose(ref) == noErr);
    const std::string before =
        fuzz::ReadFile(platform::PathOfSpec(spec)) + "|" + fuzz::ReadFile(platform::CompanionPathOfSpec(spec));

    // What the bytes say.
    bool whole = size >= std::size_t(kTemplateHeaderSize) && (size - kTemplateHeaderSize) % kRecord == 0;
    std::string text;
    if (whole) whole = StoredText(data + 12, 31, text);
    const std::size_t records = whole ? (size - kTemplateHeaderSize) / kRecord : 0;
    for (std::size_t n = 0; whole && n < records; ++n) {
        const uint8_t* r = data + kTemplateHeaderSize + n * kRecord;
        whole = StoredText(r + 14, 20, text) && StoredText(r + 40, 20, text) && StoredText(r + 62, 50, text) &&
                StoredText(r + 114, 50, text) && std::any_of(r, r + kRecord, [](uint8_t b) { return b != 0; });
    }
    whole = whole && records <= std::size_t(kMaxTemplateFields);
    const bool paged = whole && int32_t(Be32(data)) > 0 && int32_t(Be32(data + 4)) > 0;

    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    user.clear();
    user.alertButton(1);
    const std::size_t alerts = platform::ShownAlerts().size();
    ReadTemplateFile(Str255(kFormName), folder);
    const bool told = platform::ShownAlerts().size() == alerts + 1;
    FUZZ_CHECK(told || platform::ShownAlerts().size() == alerts);
    FUZZ_CHECK(told == !paged);
    if (told) {
        FUZZ_CHECK(platform::ShownAlerts().back().alertID == 1045);
        FUZZ_CHECK(GLOBALVARIABLES_FIRSTTEMPLATE == nullptr);
    } else {
        FUZZ_CHECK(GLOBALVARIABLES_PAGEHT == LongInt(Be32(data)) / 100.0);
        FUZZ_CHECK(GLOBALVARIABLES_PAGEWD == LongInt(Be32(data + 4)) / 100.0);
        FUZZ_CHECK(GLOBALVARIABLES_PAGEFLAG == LongInt(Be32(data + 8)));
        FUZZ_CHECK(GLOBALVARIABLES_TOTALON == Be16(data + 44));
        std::size_t n = 0;
        for (TemplateHndl h = GLOBALVARIABLES_FIRSTTEMPLATE; h; h = (**h).next, ++n) {
            FUZZ_CHECK(n < records);
            const uint8_t* r = data + kTemplateHeaderSize + n * kRecord;
            const TemplateNode& node = **h;
            const TemplateRec& rec = node.rec;
            FUZZ_CHECK(rec.top == Be16(r) && rec.left == Be16(r + 2) && rec.kind == Be16(r + 4) &&
                       rec.group == Be16(r + 6) && rec.itemNumber == LongInt(Be32(r + 8)) &&
                       rec.band == Be16(r + 12) && rec.fontSize == Be16(r + 36) &&
                       rec.options == LongInt(Be32(r + 170)));
            FUZZ_CHECK(std::memcmp(&rec.fontName, r + 14, 22) == 0 && std::memcmp(&rec.fontStyle, r + 38, 76) == 0);
            FUZZ_CHECK(rec.nextLink == 0);
            std::string stored;
            StoredText(r + 114, 50, stored);
            const bool reference = rec.kind == kTemplateAccumulator && DigitsOnly(stored);
            if (reference) {
                FUZZ_CHECK(DigitsOnly(rec.nameText.bytes()) && !rec.nameText.empty());
                FUZZ_CHECK((rec.nameText == "0") == (node.formula == nullptr));
            } else {
                FUZZ_CHECK(std::memcmp(&rec.nameText, r + 114, 52) == 0);
                FUZZ_CHECK(node.formula == nullptr);
            }
            if (node.formula) {
                FUZZ_CHECK(GetHandleSize(node.formula) >= Size(sizeof(AccumulatorRec)));
                FUZZ_CHECK(LoadedFormula(h) != nullptr);
            }
            if (node.picture) {
                FUZZ_CHECK(rec.kind == kTemplatePicture);
                FUZZ_CHECK(GetHandleSize(reinterpret_cast<Handle>(node.picture)) >= 10);
            }
        }
        FUZZ_CHECK(n == records);
    }
    // The editor's reader.
    LayoutDocument doc;
    const OSErr read = ReadLayoutFile(Str255(kFormName), folder, doc);
    FUZZ_CHECK((read == noErr) == whole);
    if (read == noErr) {
        FUZZ_CHECK(doc.fields.size() == records);
        FUZZ_CHECK(doc.page.pageHeight >= 0 && doc.page.pageHeight <= kMaxLayoutPageSide);
        FUZZ_CHECK(doc.page.pageWidth >= 0 && doc.page.pageWidth <= kMaxLayoutPageSide);
        FUZZ_CHECK(doc.page.totalAfter >= 0 && doc.page.totalAfter <= kMaxTotalAfter);
        FUZZ_CHECK(doc.page.defaultFontSize >= 1 && doc.page.defaultFontSize <= kMaxLayoutFontSize);
        for (const LayoutField& field : doc.fields) {
            FUZZ_CHECK(field.rec.fontSize >= 0 && field.rec.fontSize <= kMaxLayoutFontSize);
            FUZZ_CHECK(!field.formula || field.rec.kind == kTemplateAccumulator);
            FUZZ_CHECK(field.picture.empty() || field.rec.kind == kTemplatePicture);
        }
        FUZZ_CHECK(WriteLayoutFile(Str255("Copy"), folder, kFormLayoutType, doc) == noErr);
        LayoutDocument back;
        FUZZ_CHECK(ReadLayoutFile(Str255("Copy"), folder, back) == noErr);
        FUZZ_CHECK(back.fields.size() == doc.fields.size());
        FUZZ_CHECK(std::memcmp(&back.page.pageHeight, &doc.page.pageHeight, 12) == 0);
        for (std::size_t i = 0; i < doc.fields.size(); ++i) {
            TemplateRec a = doc.fields[i].rec, b = back.fields[i].rec;
            a.valueText = b.valueText = PStr<50>();  // resource ids are given anew
            FUZZ_CHECK(std::memcmp(&a, &b, sizeof a) == 0);
            FUZZ_CHECK(back.fields[i].picture == doc.fields[i].picture);
            FUZZ_CHECK(back.fields[i].formula.has_value() == doc.fields[i].formula.has_value());
        }
    }
    FUZZ_CHECK(fuzz::ReadFile(platform::PathOfSpec(spec)) + "|" + fuzz::ReadFile(platform::CompanionPathOfSpec(spec)) ==
               before);
    FreeTemplateList(GLOBALVARIABLES_FIRSTTEMPLATE);
    user.clear();
    return 0;
}

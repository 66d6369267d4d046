#include "ui/HMHelpManager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/ICSupport.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"

namespace {

constexpr ResType kVersionType = FourCC("HlpV");
constexpr ResID kVersionID = 128;
constexpr ResType kPageListType = FourCC("HpIx");
constexpr ResType kTitleType = FourCC("Shrt");
constexpr ResType kTextType = FourCC("Long");
constexpr ResType kLinkType = FourCC("Link");
constexpr ResType kFlagsType = FourCC("Flag");
constexpr std::size_t kPageEntrySize = 6;
constexpr std::size_t kMovieNameLength = 63;

// The help file's own resource fork, open for reading while this lives; the
// resource file that was current before is current again afterwards.
class HelpFork {
public:
    explicit HelpFork(const FSSpec& file) : previous_(CurResFile()) {
        const std::vector<SmallInt> before = platform::OpenResFileRefNums();
        ref_ = HOpenResFile(file.vRefNum, file.parID, Str255(file.name), fsRdPerm);
        ownOpen_ = ref_ > 0 && std::find(before.begin(), before.end(), ref_) == before.end();
        if (ref_ > 0) UseResFile(ref_);
    }
    ~HelpFork() {
        if (ownOpen_) CloseResFile(ref_);
        if (previous_ > 0 && previous_ != ref_) UseResFile(previous_);
    }
    HelpFork(const HelpFork&) = delete;
    HelpFork& operator=(const HelpFork&) = delete;
    bool ok() const { return ref_ > 0; }

private:
    SmallInt previous_;
    SmallInt ref_ = -1;
    bool ownOpen_ = false;
};

// The bytes of a resource of the current file only ("" when it is missing).
std::string ResourceBytes(ResType type, ResID id) {
    Handle h = Get1Resource(type, id);
    if (!h) return std::string();
    HLock(h);
    std::string bytes(*h, std::size_t(std::max<Size>(GetHandleSize(h), 0)));
    HUnlock(h);
    ReleaseResource(h);
    return bytes;
}

LongInt BigEndianLong(const std::string& b, std::size_t at) {
    return LongInt(LongWord(uint8_t(b[at])) << 24 | LongWord(uint8_t(b[at + 1])) << 16 |
                   LongWord(uint8_t(b[at + 2])) << 8 | LongWord(uint8_t(b[at + 3])));
}

SmallInt BigEndianShort(const std::string& b, std::size_t at) {
    return SmallInt(uint16_t(uint16_t(uint8_t(b[at])) << 8 | uint8_t(b[at + 1])));
}

// A length-prefixed string resource; a length beyond the resource is cut to it.
Str255 StringResource(ResType type, ResID id) {
    const std::string b = ResourceBytes(type, id);
    if (b.empty()) return Str255();
    const std::size_t length = std::min<std::size_t>(uint8_t(b[0]), b.size() - 1);
    return Str255::fromBytes(b.substr(1, length));
}

}  // namespace

LongInt HMHELPMANAGER_HMCHECKHELPFILEVERSION(const FSSpec& helpFile) {
    HelpFork fork(helpFile);
    if (!fork.ok()) return 1;
    const std::string b = ResourceBytes(kVersionType, kVersionID);
    return b.size() >= 4 ? BigEndianLong(b, 0) : 1;
}

namespace hmhelp {

HelpSet LoadHelpSet(const FSSpec& helpFile, SmallInt setId) {
    HelpSet set;
    const bool version2 = HMHELPMANAGER_HMCHECKHELPFILEVERSION(helpFile) != 1;
    SmallInt pageList = -1;
    bool matched = false;
    SmallInt ref = 0;
    if (HOpenDF(helpFile.vRefNum, helpFile.parID, Str255(helpFile.name), fsRdPerm, &ref) != noErr) return set;
    for (;;) {
        if (version2) {
            HMHelpSetRec rec{};
            LongInt count = sizeof rec;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("HMHelpSetRec")) != noErr || count != LongInt(sizeof rec))
                break;
            if (rec.setId != setId) continue;
            matched = true;
            pageList = rec.pageListId;
            set.movie = Str63::fromBytes(rec.movie.bytes().substr(0, kMovieNameLength));
        } else {
            HMV1HelpSetRec rec{};
            LongInt count = sizeof rec;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("HMV1HelpSetRec")) != noErr ||
                count != LongInt(sizeof rec))
                break;
            if (rec.setId != setId) continue;
            matched = true;
            pageList = rec.pageListId;
            set.movie = Str63();
        }
    }
    FSClose(ref);
    if (!matched) return set;

    HelpFork fork(helpFile);
    if (!fork.ok()) return set;
    const std::string entries = ResourceBytes(kPageListType, pageList);
    if (entries.empty()) return set;
    set.found = true;
    for (std::size_t at = 0; at + kPageEntrySize <= entries.size(); at += kPageEntrySize) {
        Page page;
        page.id = BigEndianShort(entries, at);
        page.title = StringResource(kTitleType, page.id);
        page.text = ResourceBytes(kTextType, page.id);
        page.link = StringResource(kLinkType, page.id);
        const std::string flags = ResourceBytes(kFlagsType, page.id);
        page.flags = flags.size() >= 4 ? BigEndianLong(flags, 0) : 0;
        set.pages.push_back(std::move(page));
    }
    return set;
}

Str255 LinkAddress(const Str255& link) {
    const std::string b(link.bytes());
    if ((b.size() > 1 && b[1] == ';') || (b.size() > 2 && b[2] == ';')) return Str255::fromBytes(b.substr(b.find(';') + 1));
    return link;
}

SmallInt LinkCaptionIndex(const Str255& link) {
    const std::string b(link.bytes());
    SmallInt n = 0;
    for (char c : b.substr(0, b.find(';')))
        if (c >= '0' && c <= '9' && n < 1000) n = SmallInt(n * 10 + (c - '0'));
    return n;
}

LongInt OpenLink(const Str255& link) {
    // The address goes whole to the opener, which takes web and mail addresses only.
    return LaunchURLString(LinkAddress(link));
}

bool HelpFileInFolder(const Str255& name, SmallInt volume, LongInt folder, FSSpec& file) {
    if (folder == 0 || !platform::IsGoodFileName(name)) return false;
    FSSpec spec{};
    if (FSMakeFSSpec(volume, folder, name, &spec) != noErr || spec.parID != folder) return false;
    std::error_code ec;
    const std::filesystem::path path = platform::PathOfSpec(spec);
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (ec) return false;
    const std::filesystem::path root = std::filesystem::canonical(path.parent_path(), ec);
    // The file itself (links followed) must be a regular file directly in its folder.
    if (ec || real.parent_path() != root || !std::filesystem::is_regular_file(real, ec) || ec) return false;
    file = spec;
    return true;
}

}  // namespace hmhelp

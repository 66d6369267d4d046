/*
 * Translates between the scrap and the clipboard's named formats in both directions, keeping no
 * state beyond two constant target lists. Going out, text changes its line ends and character set,
 * and a picture is offered both raw and rendered. Coming in, the order of the text targets decides
 * which text wins, and everything is decoded before the scrap is touched, so a refusal costs
 * nothing. The display itself is not spoken to here.
 */
#include "platform/DesktopClipboard.h"

#include <optional>

#include "platform/MacTypes.h"
#include "platform/Memory.h"
#include "platform/Pictures.h"
#include "platform/Scrap.h"

namespace platform {

namespace {

constexpr char kPictTarget[] = "image/x-pict";
constexpr char kPngTarget[] = "image/png";
constexpr char kUtf8Target[] = "UTF8_STRING";
constexpr char kPlainUtf8Target[] = "text/plain;charset=utf-8";
constexpr char kLatin1Target[] = "STRING";

// A picture's bytes as they stand: at least the size and frame, a frame
// with room in it, and a version opcode after it.
bool LooksLikePicture(const std::string& bytes) {
    // Fourteen bytes cover a 2-byte size, four 2-byte frame edges (top, left, bottom, right at
    // offsets 2 to 9) and the four bytes read for the version, so the reads below stay inside the
    // string.
    if (bytes.size() < 14) return false;
    auto be16 = [&](std::size_t at) { return int16_t(uint16_t(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]))); };
    const bool version2 = be16(10) == 0x0011 && uint16_t(be16(12)) == 0x02FF;
    const bool version1 = uint8_t(bytes[10]) == 0x11 && uint8_t(bytes[11]) == 0x01;
    return (version1 || version2) && be16(6) > be16(2) && be16(8) > be16(4);
}

// Latin-1 to UTF-8.
std::string Latin1ToUtf8(const std::string& latin1) {
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // The lead byte carries the top two bits, the second the low six: 0xE9 becomes 0xC3
            // 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

const std::vector<std::string>& ClipboardPictureTargets() {
    static const std::vector<std::string> targets{kPictTarget, kPngTarget};
    return targets;
}

const std::vector<std::string>& ClipboardTextTargets() {
    static const std::vector<std::string> targets{kUtf8Target, kPlainUtf8Target, kLatin1Target};
    return targets;
}

ClipboardOffer ClipboardOfferOfScrap() {
    ClipboardOffer offer;
    if (ScrapHas(kScrapFlavorTypeText)) {
        std::string text = ScrapBytes(kScrapFlavorTypeText);
        for (char& c : text)
            if (c == '\r') c = '\n';
        offer[kUtf8Target] = offer[kPlainUtf8Target] = MacRomanToUtf8(text);
    }
    if (ScrapHas(kScrapFlavorTypePicture)) {
        const std::string bytes = ScrapBytes(kScrapFlavorTypePicture);
        if (LooksLikePicture(bytes)) {
            offer[kPictTarget] = bytes;
            PicHandle pic = PictureFromBytes(bytes);
            std::string png = PicturePNGBytes(pic);
            // The PNG is in a string of its own by now, so the temporary picture goes whether or
            // not drawing gave anything.
            KillPicture(pic);
            if (!png.empty()) offer[kPngTarget] = std::move(png);
        }
    }
    return offer;
}

bool TakeClipboardIntoScrap(const ClipboardOffer& received) {
    std::optional<std::string> text, picture;
    for (const std::string& target : ClipboardTextTargets()) {
        const auto it = received.find(target);
        if (it == received.end()) continue;
        std::string macRoman = Utf8ToMacRoman(target == kLatin1Target ? Latin1ToUtf8(it->second) : it->second);
        // Line ends LF or CR LF become CR.
        std::string cr;
        for (std::size_t i = 0; i < macRoman.size(); ++i) {
            // Only the CR of a pair is dropped; its LF then turns into CR, so "a\r\nb" gives
            // "a\rb" and a lone CR stays.
            if (macRoman[i] == '\r' && i + 1 < macRoman.size() && macRoman[i + 1] == '\n') continue;
            cr += macRoman[i] == '\n' ? '\r' : macRoman[i];
        }
        // Empty text still counts as taken: the optional is set, so the scrap is replaced.
        text = std::move(cr);
        break;
    }
    if (const auto it = received.find(kPictTarget); it != received.end() && LooksLikePicture(it->second))
        picture = it->second;
    if (const auto it = received.find(kPngTarget); !picture && it != received.end()) {
        if (PicHandle pic = PictureFromPNGBytes(it->second)) {
            picture = PictureBytes(pic);
            KillPicture(pic);
        }
    }
    if (!text && !picture) return false;
    // Cleared once, before both puts, so that text and picture can stand side by side.
    ZeroScrap();
    if (text) PutScrap(long(text->size()), kScrapFlavorTypeText, text->data());
    if (picture) PutScrap(long(picture->size()), kScrapFlavorTypePicture, picture->data());
    return true;
}

}  // namespace platform

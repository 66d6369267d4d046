// What another program puts on the desktop's clipboard, taken into the scrap:
// the first byte chooses the targets offered (bit 0 UTF8_STRING, 1 STRING,
// 2 image/x-pict, 3 image/png), the rest is the bytes of each.
//
// Invariants: the offer replaces the scrap exactly when something of it can
// be taken (else the scrap is as it was); text taken has no LF; a picture
// taken has a frame with room in it and is played without harm; the scrap
// taken is offered again (text as UTF-8, the picture as itself).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/DesktopClipboard.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Scrap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::ResetPlatform();
    platform::ResetScrapForTesting();
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    platform::ClipboardOffer offer;
    const char* targets[] = {"UTF8_STRING", "STRING", "image/x-pict", "image/png"};
    for (int bit = 0; bit < 4; ++bit)
        if (data[0] & (1 << bit)) offer[targets[bit]] = bytes;
    PutScrap(4, FourCC("styl"), "kept");
    const bool taken = platform::TakeClipboardIntoScrap(offer);
    FUZZ_CHECK(platform::ScrapHas(FourCC("styl")) == !taken);
    if (!taken) return 0;
    FUZZ_CHECK(platform::ScrapHas(kScrapFlavorTypeText) || platform::ScrapHas(kScrapFlavorTypePicture));
    FUZZ_CHECK(platform::ScrapBytes(kScrapFlavorTypeText).find('\n') == std::string::npos);
    const platform::ClipboardOffer again = platform::ClipboardOfferOfScrap();
    FUZZ_CHECK(platform::ScrapHas(kScrapFlavorTypeText) == (again.count("UTF8_STRING") == 1));
    if (platform::ScrapHas(kScrapFlavorTypePicture)) {
        const std::string pict = platform::ScrapBytes(kScrapFlavorTypePicture);
        FUZZ_CHECK(again.count("image/x-pict") == 1 && again.at("image/x-pict") == pict);
        PicHandle pic = platform::PictureFromBytes(pict);
        Rect frame{};
        QDGetPictureBounds(pic, &frame);
        FUZZ_CHECK(frame.bottom > frame.top && frame.right > frame.left);
        KillPicture(pic);
    }
    return 0;
}

// The desktop's clipboard: the program's scrap (Scrap.h) offered to other
// programs, and what they put there taken into the scrap. A live front end on
// an X11 display uses its CLIPBOARD selection; elsewhere nothing is exchanged.
//
// What crosses. The scrap's 'TEXT' goes as UTF-8 text (UTF8_STRING and
// text/plain;charset=utf-8, line ends LF); its 'PICT' as image/x-pict (the
// picture's own bytes, for another copy of this program or a program that
// reads pictures) and as image/png (the picture drawn at its frame's size on
// white). Taken from another program: text as 'TEXT' (MacRoman, line ends CR),
// an image/x-pict that is a picture as it stands, else a PNG as a picture of
// its pixels, as 'PICT'.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Target names (the clipboard's formats) and their bytes.
using ClipboardOffer = std::map<std::string, std::string>;

// The scrap as other programs are offered it (empty when it holds neither
// 'TEXT' nor a 'PICT' that can be drawn; a picture too large to draw goes as
// image/x-pict alone).
ClipboardOffer ClipboardOfferOfScrap();
// The targets asked of another program, in the order of preference: the
// first picture target it offers and the first text target are fetched.
const std::vector<std::string>& ClipboardPictureTargets();
const std::vector<std::string>& ClipboardTextTargets();
// Puts what another program offered into the scrap, in place of what it held;
// false, the scrap as it was, when nothing of it can be taken (no text, no
// picture, or one that is damaged).
bool TakeClipboardIntoScrap(const ClipboardOffer& received);

// The largest offer fetched from another program, all targets together
// (larger ones are not taken).
constexpr std::size_t kClipboardMaxBytes = 64u << 20;

// The exchange with the display's clipboard, served on a thread of its own so
// that another program's paste is answered while this one waits.
class DesktopClipboard {
public:
    virtual ~DesktopClipboard() = default;
    // The scrap changed: from now on other programs are offered this (an
    // empty offer gives the clipboard up). What was fetched from another
    // program and not yet taken is dropped: the program's copy is newer.
    virtual void offer(ClipboardOffer offer) = 0;
    // What another program put on the clipboard since the last look, fetched
    // (true and *received), else false.
    virtual bool take(ClipboardOffer* received) = 0;
};

// Before the display is first opened: lets the clipboard's thread speak to
// the display beside the front end.
void PrepareX11Clipboard();
// The clipboard of the X11 display named by DISPLAY; changed is called (from
// the clipboard's thread) when something fetched can be taken. nullptr, with
// the reason in *why, where there is none.
std::unique_ptr<DesktopClipboard> OpenX11Clipboard(std::function<void()> changed, std::string* why);

}  // namespace platform

// Makes the seeds of the clipboard harness: text (UTF-8 and Latin-1, line
// ends of each kind), a PNG of a box, the box as a picture, and both.
//   ClipboardSeeds <seed folder>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/Pictures.h"
#include "platform/QuickDraw.h"

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: ClipboardSeeds <seed folder>");
    const std::string folder = argv[1];
    fuzz::ResetPlatform();
    const Rect frame{0, 0, 12, 16}, box{2, 3, 9, 12};
    GrafPtr port = platform::NewOffscreenPort(frame);
    SetPort(port);
    EraseRect(&frame);
    PicHandle pic = OpenPicture(&frame);
    PaintRect(&box);
    ClosePicture();
    DrawPicture(pic, &frame);
    const std::string png = platform::PortPNGBytes(port), pict = platform::PictureBytes(pic);
    KillPicture(pic);
    platform::DisposePort(port);
    const std::pair<const char*, std::string> seeds[] = {
        {"utf8", "\x01Net pay\r\nfor \xC3\xA9t\xC3\xA9\n"},
        {"latin1", "\x02" "caf\xE9\rmenu"},
        {"pict", "\x04" + pict},
        {"png", "\x08" + png},
        {"png-and-text", "\x09" + png},
    };
    for (const auto& [name, bytes] : seeds)
        if (!fuzz::WriteFile(folder + "/" + name, bytes)) fuzz::Fail("cannot write a seed");
    return 0;
}

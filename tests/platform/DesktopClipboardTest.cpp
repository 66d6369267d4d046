// The scrap as the desktop's clipboard offers it and takes it back (text and
// pictures, PNG both ways), and the exchange with another program over an
// X11 display (Xvfb, with xclip as the other program; skipped without them).
#include "platform/DesktopClipboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Pictures.h"
#include "platform/QuickDraw.h"
#include "platform/Scrap.h"
#include "tests/support/LiveDisplay.h"

namespace {

using platform::ClipboardOffer;

constexpr Rect kFrame{0, 0, 30, 40};
constexpr Rect kInk{5, 10, 15, 30};

class DesktopClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetDrawingForTesting();
        platform::ResetScrapForTesting();
    }
    void TearDown() override {
        platform::ResetScrapForTesting();
        platform::ResetDrawingForTesting();
    }

    // A picture of a black box (kInk) on white, kFrame in size, as bytes.
    static std::string BoxPicture() {
        GrafPtr port = platform::NewOffscreenPort(kFrame);
        SetPort(port);
        PicHandle pic = OpenPicture(&kFrame);
        PaintRect(&kInk);
        ClosePicture();
        std::string bytes = platform::PictureBytes(pic);
        KillPicture(pic);
        platform::DisposePort(port);
        return bytes;
    }

    // Whether a picture played at its size is black inside kInk and white outside it.
    static void ExpectBox(const std::string& bytes) {
        PicHandle pic = platform::PictureFromBytes(bytes);
        Rect frame{};
        QDGetPictureBounds(pic, &frame);
        EXPECT_EQ(frame.bottom - frame.top, kFrame.bottom);
        EXPECT_EQ(frame.right - frame.left, kFrame.right);
        GrafPtr port = platform::NewOffscreenPort(kFrame);
        SetPort(port);
        DrawPicture(pic, &kFrame);
        KillPicture(pic);
        for (const auto& [h, v, black] : {std::tuple{15, 8, true}, std::tuple{29, 14, true}, std::tuple{5, 8, false},
                                          std::tuple{35, 25, false}, std::tuple{20, 20, false}}) {
            const RGBColor c = platform::PortPixel(port, SmallInt(h), SmallInt(v));
            EXPECT_EQ(c.red, black ? 0 : 0xFFFF) << h << "," << v;
        }
        platform::DisposePort(port);
    }

    static void Put(ScrapFlavorType type, const std::string& bytes) {
        PutScrap(long(bytes.size()), type, bytes.data());
    }
};

TEST_F(DesktopClipboardTest, TheScrapsTextAndPictureAreOffered) {
    EXPECT_TRUE(platform::ClipboardOfferOfScrap().empty());
    Put(kScrapFlavorTypeText, "Net\rPay \x8E");
    const std::string box = BoxPicture();
    Put(kScrapFlavorTypePicture, box);
    const ClipboardOffer offer = platform::ClipboardOfferOfScrap();
    EXPECT_EQ(offer.at("UTF8_STRING"), "Net\nPay \xC3\xA9");
    EXPECT_EQ(offer.at("text/plain;charset=utf-8"), "Net\nPay \xC3\xA9");
    EXPECT_EQ(offer.at("image/x-pict"), box);
    // The PNG is the picture drawn: read back, it draws the same box.
    PicHandle fromPng = platform::PictureFromPNGBytes(offer.at("image/png"));
    ASSERT_NE(fromPng, nullptr);
    ExpectBox(platform::PictureBytes(fromPng));
    KillPicture(fromPng);

    // A damaged picture is not offered.
    ZeroScrap();
    Put(kScrapFlavorTypePicture, std::string("\0\x10\0\0\0\0\0\0\0\0", 10));
    EXPECT_TRUE(platform::ClipboardOfferOfScrap().empty());
}

TEST_F(DesktopClipboardTest, WhatAnotherProgramOffersReplacesTheScrapOnlyWhenItCanBeTaken) {
    GrafPtr port = platform::NewOffscreenPort(kFrame);
    SetPort(port);
    EraseRect(&kFrame);
    PaintRect(&kInk);
    const std::string png = platform::PortPNGBytes(port);
    platform::DisposePort(port);
    std::string huge = png;  // the header of a PNG of 100000 x 100000 pixels
    huge[16] = huge[20] = 0;
    huge[17] = huge[21] = 1;
    huge[18] = huge[22] = char(0x86);
    huge[19] = huge[23] = char(0xA0);

    struct Case {
        const char* what;
        ClipboardOffer offer;
        bool taken;
        const char* text;  // nullptr: no 'TEXT'
        bool picture;
    };
    const std::string box = BoxPicture();
    const Case cases[] = {
        {"UTF-8 text, LF and CR LF", {{"UTF8_STRING", "a\r\nb\nc \xC3\xA9"}}, true, "a\rb\rc \x8E", false},
        {"Latin-1 text", {{"STRING", "caf\xE9"}}, true, "caf\x8E", false},
        {"UTF-8 before Latin-1", {{"STRING", "x"}, {"text/plain;charset=utf-8", "y"}}, true, "y", false},
        {"a PNG", {{"image/png", png}}, true, nullptr, true},
        {"a picture as it stands", {{"image/x-pict", box}, {"image/png", "not a png"}}, true, nullptr, true},
        {"a damaged picture, a good PNG", {{"image/x-pict", "damaged"}, {"image/png", png}}, true, nullptr, true},
        {"text and a PNG", {{"UTF8_STRING", "t"}, {"image/png", png}}, true, "t", true},
        {"a damaged PNG", {{"image/png", png.substr(0, png.size() / 2)}}, false, nullptr, false},
        {"a PNG too large", {{"image/png", huge}}, false, nullptr, false},
        {"nothing known", {{"application/octet-stream", "x"}}, false, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ResetScrapForTesting();
        Put(FourCC("styl"), "kept");
        EXPECT_EQ(platform::TakeClipboardIntoScrap(c.offer), c.taken);
        // Taken: the offer replaces the scrap; not taken: the scrap is as it was.
        EXPECT_EQ(platform::ScrapHas(FourCC("styl")), !c.taken);
        EXPECT_EQ(platform::ScrapHas(kScrapFlavorTypeText), c.text != nullptr);
        EXPECT_EQ(platform::ScrapBytes(kScrapFlavorTypeText), c.text ? c.text : "");
        EXPECT_EQ(platform::ScrapHas(kScrapFlavorTypePicture), c.picture);
        if (c.picture) ExpectBox(platform::ScrapBytes(kScrapFlavorTypePicture));
    }
}

TEST_F(DesktopClipboardTest, ScrapChangesAreCounted) {
    const uint64_t start = platform::ScrapGeneration();
    ZeroScrap();
    Put(kScrapFlavorTypeText, "x");
    EXPECT_EQ(platform::ScrapGeneration(), start + 2);
    GetScrap(nullptr, kScrapFlavorTypeText, nullptr);
    EXPECT_EQ(platform::ScrapGeneration(), start + 2);
}

// The exchange with another program over a virtual display.
class X11ClipboardTest : public DesktopClipboardTest {
protected:
    void TearDown() override {
        livedisplay::Stop(other_);
        livedisplay::Stop(xvfb_);
        DesktopClipboardTest::TearDown();
    }

    // Runs xclip to its end; its output.
    std::string xclip(const std::vector<std::string>& args) {
        std::vector<std::string> argv{xclip_};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::string out = ::testing::TempDir() + "xclip-out";
        pid_t pid = livedisplay::Spawn(argv, {{"DISPLAY", display_}}, out);
        if (livedisplay::WaitFor(pid, std::chrono::seconds(20)) < 0) livedisplay::Stop(pid);
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string xclip_, display_;
    pid_t xvfb_ = -1, other_ = -1;
};

TEST_F(X11ClipboardTest, AnotherProgramPastesTheOfferAndWhatItCopiesIsFetched) {
    xclip_ = livedisplay::FindOnPath("xclip");
    if (xclip_.empty()) GTEST_SKIP() << "xclip is not installed (scripts/deps.sh installs it)";
    std::string why;
    if (!livedisplay::StartXvfb(&xvfb_, &display_, &why)) GTEST_SKIP() << "no virtual display: " << why;
    const char* before = std::getenv("DISPLAY");
    const std::string saved = before ? before : "";
    ::setenv("DISPLAY", display_.c_str(), 1);
    std::mutex m;
    std::condition_variable cv;
    int changes = 0;
    auto clipboard = platform::OpenX11Clipboard(
        [&] {
            std::lock_guard<std::mutex> lock(m);
            ++changes;
            cv.notify_all();
        },
        &why);
    if (before)
        ::setenv("DISPLAY", saved.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    ASSERT_NE(clipboard, nullptr) << why;

    // Offered: the other program lists the targets and pastes each.
    Put(kScrapFlavorTypeText, "Clipped\rtwice");
    Put(kScrapFlavorTypePicture, BoxPicture());
    clipboard->offer(platform::ClipboardOfferOfScrap());
    // The clipboard's thread takes the selection over: asked until it answers.
    std::string text;
    for (int attempt = 0; attempt < 50 && text != "Clipped\ntwice"; ++attempt)
        text = xclip({"-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
    EXPECT_EQ(text, "Clipped\ntwice");
    const std::string targets = xclip({"-o", "-selection", "clipboard", "-t", "TARGETS"});
    for (const char* t : {"TARGETS", "UTF8_STRING", "text/plain;charset=utf-8", "image/x-pict", "image/png"}) {
        EXPECT_NE(targets.find(t), std::string::npos) << t << " in " << targets;
    }
    const std::string png = xclip({"-o", "-selection", "clipboard", "-t", "image/png"});
    PicHandle pasted = platform::PictureFromPNGBytes(png);
    ASSERT_NE(pasted, nullptr);
    ExpectBox(platform::PictureBytes(pasted));
    KillPicture(pasted);

    // Copied in the other program: fetched, and the callback says so.
    const std::string file = ::testing::TempDir() + "xclip-in.png";
    {
        std::ofstream out(file, std::ios::binary);
        out << png;
    }
    other_ = livedisplay::Spawn({xclip_, "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", file},
                                {{"DISPLAY", display_}}, ::testing::TempDir() + "xclip-in.txt");
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return changes > 0; }))
            << "nothing fetched from the other program";
    }
    ClipboardOffer received;
    ASSERT_TRUE(clipboard->take(&received));
    EXPECT_FALSE(clipboard->take(&received)) << "taken once";
    ZeroScrap();
    ASSERT_TRUE(platform::TakeClipboardIntoScrap(received));
    ExpectBox(platform::ScrapBytes(kScrapFlavorTypePicture));
    clipboard.reset();
}

}  // namespace

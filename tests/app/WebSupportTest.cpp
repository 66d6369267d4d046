// Web addresses and the web-server event: only http, https and mailto
// addresses reach the platform's opener, escaped; every form post is answered
// with the same whole HTTP reply whose attributes are quoted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/ICSupport.h"
#include "app/WebSupport.h"
#include "platform/AppleEvents.h"
#include "platform/Launch.h"
#include "tests/support/ScratchHome.h"

namespace {

std::vector<std::string> gOpened;
OSStatus RecordLaunch(const std::vector<std::string>& argv) {
    if (argv.size() > 1) gOpened.push_back(argv.back());
    return noErr;
}

class WebSupport : public ScratchHome {
protected:
    void SetUp() override {
        ScratchHome::SetUp();
        gOpened.clear();
        setenv("PAYROLL_OPEN_COMMAND", "/usr/bin/xdg-open", 1);
        platform::SetLaunchHookForTesting(&RecordLaunch);
    }
    void TearDown() override {
        unsetenv("PAYROLL_OPEN_COMMAND");
        platform::ResetLaunchForTesting();
        ScratchHome::TearDown();
    }
};

TEST_F(WebSupport, OnlyWebAndMailAddressesAreOpenedEscaped) {
    const struct {
        const char* url;
        const char* opened;  // nullptr: refused
    } cases[] = {
        {"file:///etc/passwd", nullptr},
        {"javascript:x", nullptr},
        {"http://example.com/\x01x", nullptr},
        {"ftp://example.com/", nullptr},
        {"", nullptr},
        {"mailto:help@example.com?subject=Pay day", "mailto:help@example.com?subject=Pay%20day"},
        {"HTTPS://Example.com/a b\"<", "https://Example.com/a%20b%22%3C"},
        {"http://example.com/café", "http://example.com/caf%C3%A9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        gOpened.clear();
        const LongInt result = LaunchURLString(Str255(c.url));
        if (c.opened) {
            EXPECT_EQ(result, noErr);
            ASSERT_EQ(gOpened.size(), 1u);
            EXPECT_EQ(gOpened[0], c.opened);
        } else {
            EXPECT_EQ(result, paramErr);
            EXPECT_TRUE(gOpened.empty());
        }
    }
}

TEST_F(WebSupport, EveryPostIsAnsweredWithTheSameWholeReply) {
    WEBSUPPORT_INSTALLWEBSUPPORTAES();
    std::string replies[2];
    for (int k = 0; k < 2; ++k) {
        AppleEvent event{}, reply{};
        ASSERT_EQ(AECreateAppleEvent(kWebServerEventClass, kWebServerSendDocument, nullptr, 0, 0, &event), noErr);
        ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, 0, 0, &reply), noErr);
        const std::string post = k == 0 ? "name=A&qty=1" : std::string(40000, 'x');
        AEPutParamPtr(&event, keyDirectObject, typeChar, "/order.acgi", 11);
        AEPutParamPtr(&event, kWebPostKey, typeChar, post.data(), Size(post.size()));
        EXPECT_EQ(WEBSUPPORT_HANDLESDOC(&event, &reply, 0), noErr);
        char text[kWebBufferSize] = {};
        Size size = 0;
        DescType type = 0;
        ASSERT_EQ(AEGetParamPtr(&reply, keyDirectObject, typeChar, &type, text, sizeof text, &size), noErr);
        replies[k] = std::string(text, std::size_t(size));
        AEDisposeDesc(&event);
        AEDisposeDesc(&reply);
    }
    EXPECT_EQ(replies[0], replies[1]);
    const std::string& r = replies[0];
    EXPECT_EQ(r.rfind("HTTP/1.0 200 OK\r\nContent-Type: text/html", 0), 0u);
    const std::string page = r.substr(r.find("\r\n\r\n") + 4);
    EXPECT_NE(r.find("Content-Length: " + std::to_string(page.size()) + "\r\n"), std::string::npos);
    EXPECT_NE(page.find("Please click the \"BACK\" button"), std::string::npos);
    EXPECT_NE(page.find("ALIGN=\"RIGHT\" BORDER=\"0\" ALT=\""), std::string::npos);
    EXPECT_EQ(websupport::EscapeAttribute("a\"b<c>&'"), "a&quot;b&lt;c&gt;&amp;&#39;");
    WEBSUPPORT_WEBCLEANUP();
    EXPECT_EQ(WEBSUPPORT_RESPONSEHANDLE, nullptr);
}

}  // namespace

// The web-server event: a web server that runs this program as the handler of
// an order form sends the common-gateway event (class 'WWWΩ', id 'sdoc') with
// the posted form; every post is answered with one fixed page that reports an
// error with the order form. The reply is a whole HTTP answer: a status line,
// its content type and length, then the page, whose attribute values are
// quoted and escaped.
#pragma once

#include <string>

#include "platform/AppleEvents.h"
#include "platform/MacTypes.h"
#include "platform/Memory.h"

// The event's class ('WWW' followed by the MacRoman Omega, 0xBD) and id.
constexpr AEEventClass kWebServerEventClass = AEEventClass((uint32_t('W') << 24) | (uint32_t('W') << 16) |
                                                           (uint32_t('W') << 8) | 0xBDu);
constexpr AEEventID kWebServerSendDocument = FourCC("sdoc");
constexpr AEKeyword kWebClientAddressKey = FourCC("addr");
constexpr AEKeyword kWebPostKey = FourCC("post");
constexpr Size kWebBufferSize = 32767;

// The posted form and the reply page being built (32767 bytes each, nil
// outside the run's life).
extern Handle WEBSUPPORT_THEWEBHANDLE;
extern Handle WEBSUPPORT_RESPONSEHANDLE;

// Installs the handler and makes the two buffers; the result goes to
// GLOBALVARIABLES_THEERR.
void WEBSUPPORT_INSTALLWEBSUPPORTAES();
// The handler: reads the path, the client address and the post, puts the
// reply page into the reply as its direct parameter; always 0.
OSErr WEBSUPPORT_HANDLESDOC(const AppleEvent* event, AppleEvent* reply, long refcon);
// Builds the reply in WEBSUPPORT_RESPONSEHANDLE (ended by a 0 byte).
void WEBSUPPORT_HANDLEPOST(LongInt postLength, const Str255& clientAddress, const Str255& path);
// Appends text at index of the reply buffer (never past its end).
void WEBSUPPORT_PUTSTRINGINHANDLE(SmallInt& index, const std::string& text);
// Frees the two buffers.
void WEBSUPPORT_WEBCLEANUP();

namespace websupport {
// The reply as it is sent.
std::string ReplyPage();
// Text made safe inside an HTML attribute value in double quotes.
std::string EscapeAttribute(const std::string& text);
}  // namespace websupport

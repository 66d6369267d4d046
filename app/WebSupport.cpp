/*
 * Answers a web server's Apple event with a fixed error page. WEBSUPPORT_INSTALLWEBSUPPORTAES
 * registers the handler and makes the two buffers; for each event WEBSUPPORT_HANDLESDOC reads the
 * parameters, lets WEBSUPPORT_HANDLEPOST write the reply into WEBSUPPORT_RESPONSEHANDLE and copies
 * it into the reply event. Either buffer may be nil, and the code that uses them tests for that.
 */
#include "app/WebSupport.h"

#include <cstring>
#include <string>

#include "app/GlobalVariables.h"
#include "platform/Sound.h"

Handle WEBSUPPORT_THEWEBHANDLE = nullptr;
Handle WEBSUPPORT_RESPONSEHANDLE = nullptr;

namespace {

inline constexpr const char* kHomePage = "https://www.zeruvu.example/";
inline constexpr const char* kPicture = "../PagePicts/zeruvu-logo.gif";
inline constexpr const char* kPictureText = "Zeruvu Varezev home page";

void ResetWebSupport() {
    WEBSUPPORT_THEWEBHANDLE = nullptr;
    WEBSUPPORT_RESPONSEHANDLE = nullptr;
}
const GlobalReset kResetWebSupport(&ResetWebSupport);

Handle NewBuffer() {
    Handle h = NewHandleClear(kWebBufferSize);
    // Locked until WEBSUPPORT_WEBCLEANUP, so that pointers taken from the handle stay good while
    // other memory is moved.
    if (h) HLock(h);
    return h;
}

std::string Page() {
    return "<HTML><HEAD><TITLE> Order Results </TITLE></HEAD><BODY BGCOLOR=\"#FFFFFF\"><P>There was an error with "
           "your request which has prevented it from being processed.  Please click the \"BACK\" button and make "
           "sure you have filled in all fields.</P><HR><A HREF=\"" +
           websupport::EscapeAttribute(kHomePage) + "\"><IMG SRC=\"" + websupport::EscapeAttribute(kPicture) +
           "\" ALIGN=\"RIGHT\" BORDER=\"0\" ALT=\"" + websupport::EscapeAttribute(kPictureText) +
           "\"></A></BODY></HTML>";
}

}  // namespace

std::string websupport::EscapeAttribute(const std::string& text) {
    std::string out;
    // Each input character is handled once, so the ampersand of an entity just written is not
    // escaped again.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c); break;
        }
    }
    return out;
}

std::string websupport::ReplyPage() {
    // Built first because Content-Length needs its size in bytes, without the header lines.
    const std::string page = Page();
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=macintosh\r\nContent-Length: " +
           std::to_string(page.size()) + "\r\n\r\n" + page;
}

void WEBSUPPORT_PUTSTRINGINHANDLE(SmallInt& index, const std::string& text) {
    if (!WEBSUPPORT_RESPONSEHANDLE) return;
    // The highest place written is 32765, so index ends at 32766 at most, which leaves room for
    // the 0 and fits a SmallInt; text beyond that is dropped.
    for (char c : text) {
        // The last byte stays for the ending 0.
        if (index >= kWebBufferSize - 1) return;
        (*WEBSUPPORT_RESPONSEHANDLE)[index++] = c;
    }
}

void WEBSUPPORT_HANDLEPOST(LongInt, const Str255&, const Str255&) {
    SmallInt index = 0;
    WEBSUPPORT_PUTSTRINGINHANDLE(index, websupport::ReplyPage());
    // WEBSUPPORT_HANDLESDOC finds the reply's length by this 0.
    if (WEBSUPPORT_RESPONSEHANDLE) (*WEBSUPPORT_RESPONSEHANDLE)[index] = 0;
}

OSErr WEBSUPPORT_HANDLESDOC(const AppleEvent* event, AppleEvent* reply, long) {
    char text[256] = {};
    Size size = 0;
    DescType type = 0;
    Str255 path, address;
    // AEGetParamPtr gives the parameter's full size even when it copied less: for 400 bytes size
    // is 400 while text holds 255, so the length is cut to 255. A missing parameter leaves the
    // string empty.
    if (AEGetParamPtr(event, keyDirectObject, typeChar, &type, text, sizeof text - 1, &size) == noErr)
        path = Str255::fromBytes(std::string_view(text, std::size_t(std::min<Size>(size, 255))));
    if (AEGetParamPtr(event, kWebClientAddressKey, typeChar, &type, text, sizeof text - 1, &size) == noErr)
        address = Str255::fromBytes(std::string_view(text, std::size_t(std::min<Size>(size, 255))));
    LongInt postLength = 0;
    if (WEBSUPPORT_THEWEBHANDLE &&
        AEGetParamPtr(event, kWebPostKey, typeChar, &type, *WEBSUPPORT_THEWEBHANDLE, kWebBufferSize, &size) == noErr)
        postLength = LongInt(std::min<Size>(size, kWebBufferSize));
    // WEBSUPPORT_HANDLEPOST names none of its parameters, so post length, address and path do not
    // alter the reply.
    WEBSUPPORT_HANDLEPOST(postLength, address, path);
    if (WEBSUPPORT_RESPONSEHANDLE && reply) {
        const char* bytes = *WEBSUPPORT_RESPONSEHANDLE;
        const Size length = Size(strnlen(bytes, std::size_t(kWebBufferSize)));
        AEPutParamPtr(reply, keyDirectObject, typeChar, bytes, length);
    }
    SysBeep(1);
    return noErr;
}

void WEBSUPPORT_INSTALLWEBSUPPORTAES() {
    GLOBALVARIABLES_THEERR = AEInstallEventHandler(kWebServerEventClass, kWebServerSendDocument,
                                                   NewAEEventHandlerUPP(&WEBSUPPORT_HANDLESDOC), 0, false);
    if (!WEBSUPPORT_THEWEBHANDLE) WEBSUPPORT_THEWEBHANDLE = NewBuffer();
    if (!WEBSUPPORT_RESPONSEHANDLE) WEBSUPPORT_RESPONSEHANDLE = NewBuffer();
}

void WEBSUPPORT_WEBCLEANUP() {
    // The loop goes over the addresses of the globals so that it can set them to nil; a second
    // call then finds nothing to free.
    for (Handle* h : {&WEBSUPPORT_THEWEBHANDLE, &WEBSUPPORT_RESPONSEHANDLE}) {
        if (!*h) continue;
        HUnlock(*h);
        DisposeHandle(*h);
        *h = nullptr;
    }
}

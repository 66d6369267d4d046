/*
 * Filters control bytes while the text is still MacRoman, then converts it to UTF-8 and escapes
 * that.
 */
#include "reports/framework/ReportText.h"

#include "platform/MacTypes.h"

namespace reportutils {

std::string HTMLText(std::string_view macRoman) {
    std::string plain;
    for (char ch : macRoman) {
        // Where char is signed, bytes above 127 would compare as negative and be dropped below.
        const auto c = static_cast<unsigned char>(ch);
        if (c == 9 || c == 10 || c == 13)
            plain += ' ';
        else if (c >= 32 && c != 127)
            plain += ch;
    }
    std::string out;
    // Bytewise matching works: multibyte UTF-8 characters contain no byte below 128.
    for (char ch : MacRomanToUtf8(plain)) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += ch; break;
        }
    }
    return out;
}

}  // namespace reportutils

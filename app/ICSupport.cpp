/*
 * Turns an address into the percent-escaped UTF-8 text that the platform's opener receives, or
 * refuses it with an empty string when it holds a control character or lacks a listed scheme.
 */
#include "app/ICSupport.h"

#include <cctype>
#include <string>

#include "platform/Launch.h"

namespace {

// Entries must be lower case: only the address's side of the comparison is lowered.
constexpr const char* kSchemes[] = {"http://", "https://", "mailto:"};

bool AllowedScheme(const std::string& url) {
    for (const char* scheme : kSchemes) {
        const std::string s(scheme);
        // Keeps url[k] below within the address.
        if (url.size() < s.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < s.size(); ++k)
            same = same && std::tolower(static_cast<unsigned char>(url[k])) == s[k];
        if (same) return true;
    }
    return false;
}

// Characters that stand in an address as they are (the reserved and
// unreserved characters and "%" of an escape already made).
bool Plain(unsigned char c) {
    if (std::isalnum(c)) return true;
    static const std::string kKept = "-._~:/?#[]@!$&'()*+,;=%";
    return kKept.find(char(c)) != std::string::npos;
}

}  // namespace

std::string icsupport::EscapedURL(const Str255& url) {
    const std::string utf8 = url.utf8();
    for (unsigned char c : utf8)
        if (c < 0x20 || c == 0x7F) return std::string();
    if (!AllowedScheme(utf8)) return std::string();
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : utf8) {
        if (Plain(c)) {
            out.push_back(char(c));
        } else {
            // Each byte is escaped by itself, high half first: a space (0x20) gives %20, and é (C3
            // A9) gives %C3%A9.
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    // The opener knows the scheme in lower case.
    for (std::size_t k = 0; k < out.size() && out[k] != ':'; ++k)
        out[k] = char(std::tolower(static_cast<unsigned char>(out[k])));
    return out;
}

LongInt LaunchURLString(const Str255& url) {
    const std::string escaped = icsupport::EscapedURL(url);
    // An accepted address keeps at least its scheme, so empty can only mean refused.
    if (escaped.empty()) return paramErr;
    return platform::OpenURL(escaped);
}

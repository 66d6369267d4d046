#include "platform/KeyText.h"

#include <cstdint>

#include "platform/MacTypes.h"

std::vector<EventMessage> KeyMessagesOfText(std::string_view utf8) {
    // The characters: a lead byte and its continuation bytes.
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t end = i + 1;
        while (end < utf8.size() && (uint8_t(utf8[end]) & 0xC0) == 0x80) ++end;
        chars.push_back(utf8.substr(i, end - i));
        i = end;
    }
    std::vector<EventMessage> out;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        // A letter and the combining mark after it that MacRoman has as one letter.
        if (k + 1 < chars.size() && uint8_t(chars[k + 1][0]) >= 0x80) {
            const std::string both = std::string(chars[k]) + std::string(chars[k + 1]);
            const std::string mac = Utf8ToMacRoman(both);
            if (mac.size() == 1 && mac[0] != '?') {
                out.push_back(EventMessage(uint8_t(mac[0])));
                ++k;
                continue;
            }
        }
        const std::string mac = Utf8ToMacRoman(chars[k]);
        if (mac.size() == 1 && (mac[0] != '?' || chars[k] == "?")) {
            out.push_back(EventMessage(uint8_t(mac[0])));
            continue;
        }
        // Outside MacRoman: the character itself rides along.
        const std::string_view c = chars[k];
        const uint8_t lead = uint8_t(c[0]);
        const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t u = extra == 0 ? 0xFFFD : char32_t(lead & (0x3F >> extra));
        if (c.size() != std::size_t(extra) + 1) u = 0xFFFD;
        for (std::size_t j = 1; u != 0xFFFD && j < c.size(); ++j) u = (u << 6) | (uint8_t(c[j]) & 0x3F);
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) u = 0xFFFD;
        out.push_back(EventMessage('?') | (EventMessage(u) << kKeyCharacterShift));
    }
    return out;
}

std::string TypedCharacterUtf8(const EventRecord& event) {
    const char32_t u = char32_t((event.message >> kKeyCharacterShift) & 0x1FFFFF);
    if (u == 0) return MacRomanToUtf8(std::string(1, char(event.message & charCodeMask)));
    std::string out;
    if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
    }
    out += char(0x80 | (u & 0x3F));
    return out;
}

std::size_t Utf8Length(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) n += (uint8_t(c) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

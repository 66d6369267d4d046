// The text a key types. A key that typed a character MacRoman lacks has the
// char code '?' (what a text field shows) and carries the character itself,
// its Unicode value, from bit 32 of the event's message up, so that what was
// typed can be kept exactly where it matters (a password); every other key
// carries nothing there. Both front ends type text through KeyMessagesOfText.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Events.h"

constexpr int kKeyCharacterShift = 32;
static_assert(sizeof(EventMessage) * 8 >= kKeyCharacterShift + 21, "key messages carry a Unicode character");

// The key-down messages that type a text (UTF-8): one for each character,
// its char code the character in MacRoman (a letter followed by a combining
// mark that MacRoman has as one letter is that letter), a character MacRoman
// lacks carried whole.
std::vector<EventMessage> KeyMessagesOfText(std::string_view utf8);
// The character a key event typed, in UTF-8: the one it carries, else its
// char code read as MacRoman.
std::string TypedCharacterUtf8(const EventRecord& event);
// How many characters a UTF-8 text holds.
std::size_t Utf8Length(std::string_view utf8);

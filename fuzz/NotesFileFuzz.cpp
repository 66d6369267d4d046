// A locked notes file: the bytes are its data fork. The reader checks the
// header (magic, version, algorithm, the key derivation's cost within the
// program's bounds) and opens the text only when the password is right and
// not one byte was changed.
//
// Invariants: a file that opens gives text no longer than the file; the
// older form's check accepts only text without control characters but
// returns and tabs; sealing the opened text again opens to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/NewPrefsPasswords.h"
#include "app/TEditor.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    newprefs::SetFastPasswordHashingForTesting(true);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string text;
    if (teditor::OpenSealedNotes(bytes, "fuzz", text)) {
        FUZZ_CHECK(text.size() < bytes.size());
        std::string again;
        FUZZ_CHECK(teditor::OpenSealedNotes(teditor::SealNotes(text, "fuzz"), "fuzz", again) && again == text);
    }
    std::string old = bytes;
    teditor::OldScramble(old, "fuzz");
    if (teditor::LooksLikeNotesText(old))
        for (char c : old) FUZZ_CHECK(uint8_t(c) >= 32 || c == 13 || c == 10 || c == 9);
    return 0;
}

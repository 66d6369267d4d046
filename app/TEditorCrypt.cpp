// The notes editor's locking of notes (part of the TEditor module): the
// sealed form (a key derived from the password with Argon2id, the text
// encrypted and authenticated with XChaCha20-Poly1305 behind a versioned
// header) and the older scrambled form, which is only read.
#include <sodium.h>

#include <cstring>
#include <string>
#include <string_view>

#include "app/NewPrefsPasswords.h"
#include "app/TEditor.h"

namespace teditor {

namespace {

// Seals note text under a password, opens it again, and carries the older XOR scrambling.
// SealNotes writes the costs, salt and nonce into the header in the clear and OpenSealedNotes
// reads them back, so DeriveKey gets the same inputs on both sides and gives the same key. Header
// numbers are big-endian. A failed seal gives an empty string; a failed opening gives false and
// leaves the text empty.
constexpr char kMagic[4] = {'N', 't', 'S', 'l'};
constexpr uint16_t kVersion = 1;
constexpr uint16_t kAlgorithm = 1;  // Argon2id 1.3 and XChaCha20-Poly1305 (IETF)
// The mark takes 4 bytes, version and algorithm 2 each, operations and memory 4 each, which makes
// 16; libsodium's 16-byte salt then puts the nonce at 32, and its 24 bytes end the header at 56.
constexpr std::size_t kSaltOffset = 16;
constexpr std::size_t kNonceOffset = kSaltOffset + crypto_pwhash_SALTBYTES;
static_assert(kNonceOffset + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kSealedHeaderSize);
// The costs a file may ask for: a damaged or hostile header cannot make the
// program spend more than this on a password.
constexpr unsigned long long kMostOps = crypto_pwhash_OPSLIMIT_MODERATE;
constexpr std::size_t kMostMemory = crypto_pwhash_MEMLIMIT_MODERATE;

// The older scrambling's fixed key values.
constexpr uint16_t kOldSeed = 0x5A17;
constexpr uint16_t kOldMultiplier = 0x6F4D;

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void PutBE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void PutBE32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = uint8_t(v >> (24 - 8 * k));
}
uint16_t BE16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t BE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool DeriveKey(uint8_t* key, std::string_view password, const uint8_t* salt, unsigned long long ops,
               std::size_t memory) {
    return crypto_pwhash(key, crypto_aead_xchacha20poly1305_ietf_KEYBYTES, password.data(), password.size(), salt,
                         ops, memory, crypto_pwhash_ALG_ARGON2ID13) == 0;
}

}  // namespace

bool IsSealedNotes(std::string_view bytes) {
    // The size test comes first so that memcmp has its four bytes to read. Version and algorithm
    // are left to OpenSealedNotes, so a note with other values still counts as sealed.
    return bytes.size() >= kSealedHeaderSize && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

std::string SealNotes(std::string_view text, std::string_view password) {
    if (!SodiumReady() || password.empty()) return std::string();
    unsigned long long ops = 0;
    std::size_t memory = 0;
    newprefs::PasswordHashCost(ops, memory);
    std::string out(kSealedHeaderSize + text.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    auto* h = reinterpret_cast<uint8_t*>(out.data());
    std::memcpy(h, kMagic, sizeof kMagic);
    PutBE16(h + 4, kVersion);
    PutBE16(h + 6, kAlgorithm);
    PutBE32(h + 8, uint32_t(ops));
    // Kept in KiB, since the reader multiplies by 1024: 67108864 bytes are stored as 65536. A cost
    // that is no whole number of KiB would give another key on opening.
    PutBE32(h + 12, uint32_t(memory / 1024));
    randombytes_buf(h + kSaltOffset, crypto_pwhash_SALTBYTES);
    randombytes_buf(h + kNonceOffset, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    uint8_t key[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    if (!DeriveKey(key, password, h + kSaltOffset, ops, memory)) return std::string();
    unsigned long long written = 0;
    // The whole header goes in as additional data, so it must be complete by now; a header byte
    // changed later makes the opening fail.
    crypto_aead_xchacha20poly1305_ietf_encrypt(h + kSealedHeaderSize, &written,
                                               reinterpret_cast<const uint8_t*>(text.data()), text.size(), h,
                                               kSealedHeaderSize, nullptr, h + kNonceOffset, key);
    sodium_memzero(key, sizeof key);
    out.resize(kSealedHeaderSize + std::size_t(written));
    return out;
}

bool OpenSealedNotes(std::string_view bytes, std::string_view password, std::string& text) {
    text.clear();
    if (!SodiumReady() || !IsSealedNotes(bytes) ||
        bytes.size() < kSealedHeaderSize + crypto_aead_xchacha20poly1305_ietf_ABYTES)
        return false;
    const auto* h = reinterpret_cast<const uint8_t*>(bytes.data());
    if (BE16(h + 4) != kVersion || BE16(h + 6) != kAlgorithm) return false;
    const unsigned long long ops = BE32(h + 8);
    const std::size_t memory = std::size_t(BE32(h + 12)) * 1024;
    // These numbers are not yet authenticated, and DeriveKey would spend them before the tag is
    // checked, so the bounds come first.
    if (ops < crypto_pwhash_OPSLIMIT_MIN || ops > kMostOps || memory < crypto_pwhash_MEMLIMIT_MIN ||
        memory > kMostMemory)
        return false;
    uint8_t key[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    if (!DeriveKey(key, password, h + kSaltOffset, ops, memory)) return false;
    std::string plain(bytes.size() - kSealedHeaderSize, '\0');
    unsigned long long length = 0;
    const int result = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<uint8_t*>(plain.data()), &length, nullptr, h + kSealedHeaderSize,
        bytes.size() - kSealedHeaderSize, h, kSealedHeaderSize, h + kNonceOffset, key);
    sodium_memzero(key, sizeof key);
    if (result != 0) {
        sodium_memzero(plain.data(), plain.size());
        return false;
    }
    plain.resize(std::size_t(length));
    text = std::move(plain);
    return true;
}

void OldScramble(std::string& bytes, std::string_view password) {
    if (password.empty()) return;
    uint16_t key = kOldSeed;
    // Weighting by place makes the order of the characters count: "ab" adds 97 + 2 * 98 = 293,
    // "ba" adds 292.
    for (std::size_t i = 0; i < password.size(); ++i) key = uint16_t(key + uint8_t(password[i]) * (i + 1));
    // The key stream depends on the password and the position alone, so a second pass with the
    // same password restores the bytes. With "A" the key starts at 0x5A58, and the first byte is
    // XORed with 0xB9, the low byte of the next key.
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const uint8_t c = uint8_t(password[k % password.size()]);
        key = uint16_t(key * kOldMultiplier + c);
        bytes[k] = char(uint8_t(bytes[k]) ^ uint8_t(key));
    }
}

bool LooksLikeNotesText(std::string_view text) {
    for (char c : text) {
        const auto b = uint8_t(c);
        // Tab, line feed and carriage return are the control bytes let through. Bytes from 128 up
        // pass too, and so does empty text.
        if (b < 32 && b != 13 && b != 10 && b != 9) return false;
        if (b == 127) return false;
    }
    return true;
}

}  // namespace teditor

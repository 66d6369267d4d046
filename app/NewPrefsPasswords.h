// The passwords of the program's own login (the preferences module).
//
// The three passwords (full access, restricted user, time-card user) are kept
// as salted, deliberately slow hashes (Argon2id) in 'SpPw' 128 "Password
// Hashes" of "Pay Defaults", and the typed text is compared whole. The
// number-and-mask words of the older 'SpPf' records are read only to carry an
// older installation's passwords over: such a password is kept as the hash of
// its number (every text with that number still signs in, as it did) until
// its owner signs in with it, when the hash of the typed text replaces it.
// Passwords and typed texts are never logged and are wiped from memory after use.
//
// Stored form of 'SpPw' 128 (394 bytes, big-endian): SmallInt version (1),
// SmallInt count of entries (3), then per role (full access, restricted,
// time-card user) one byte kind (0 none, 1 text, 2 number), one byte flags
// (bit 0: the default password; bit 1: hashed from the text as typed, in
// UTF-8, else from its MacRoman bytes) and the encoded hash as text, padded with
// zero bytes to 128; then the seal: the tag 'SpCk', one byte of flags (bit 0:
// the "no password" setting, which the login follows; bit 1: the next byte
// holds the restricted user's four boxes), the boxes (bits 0 to 3 of the
// access bits of 'SpPf' 128, which they overrule; zero in a seal written
// before they were kept there) and a BLAKE2b-256 checksum of every byte
// before it (432 bytes in all). A resource of 394 bytes was written before
// the seal and is read as it is; any other resource whose checksum does not
// match is damaged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "platform/MacTypes.h"

namespace newprefs {

enum class PasswordRole : int { FullAccess = 0, Restricted = 1, TimeCard = 2 };
constexpr int kPasswordRoles = 3;

constexpr ResType kPasswordResType = FourCC("SpPw");
constexpr ResID kPasswordResID = 128;
inline constexpr const char* kPasswordResName = "Password Hashes";
constexpr std::size_t kPasswordHashBytes = 128;
constexpr std::size_t kPasswordResSize = 4 + 3 * (2 + kPasswordHashBytes);
// With the seal (what the program writes).
constexpr std::size_t kSealedPasswordResSize = kPasswordResSize + 4 + 2 + 32;

// The setting that names the default password (the password of every role of
// a new installation); without it (or when it is empty) the program's own
// default word is the default password.
inline constexpr const char* kDefaultPasswordVariable = "PAYROLL_DEFAULT_PASSWORD";
// The default password (UTF-8, 1 to kLongestPassword characters).
std::string DefaultPassword();
// What is wrong with the setting of the default password (it is longer than
// a password can be): "" when nothing.
std::string DefaultPasswordSettingProblem();

// How one role's password is kept.
enum class PasswordKind : uint8_t {
    None = 0,    // no password: nobody signs in in this role
    Text = 1,    // the hash of the whole typed text
    Number = 2,  // carried over from the older form: the hash of the text's number
};
struct PasswordEntry {
    PasswordKind kind = PasswordKind::None;
    bool isDefault = false;  // the default password, not one of the user's choice
    std::string hash;        // the encoded hash (algorithm, cost, salt and hash)
    // Hashed from the text as typed (UTF-8); else from its MacRoman bytes
    // (how the program kept passwords before).
    bool asTyped = true;
};
// The passwords in memory.
const PasswordEntry& Password(PasswordRole role);

// The longest password, in characters: a longer one is refused, never cut.
constexpr std::size_t kLongestPassword = 255;

// Whether typed (UTF-8, exactly as typed) is the role's password. A
// password hashed before passwords were kept as typed (from its MacRoman
// bytes) is still accepted from a text MacRoman holds whole. A carried-over password
// that matches is replaced by the hash of the typed text, which is written to
// "Pay Defaults" at once.
bool PasswordMatches(PasswordRole role, std::string_view typed);
// Replaces the role's password in memory by the hash of typed (UTF-8, 1 to
// kLongestPassword characters); false, with nothing changed, for an empty or
// longer text or when hashing fails.
bool SetPassword(PasswordRole role, std::string_view typed, bool isDefault = false);
// Every role gets the default password; false when hashing failed.
bool SetDefaultPasswords();
// Whether some role is still without a password of the user's own choice.
bool PasswordsNeeded();

// The Security preferences page when its check box "passwords on" is on.
enum class SecurityStore {
    Accepted,       // passwords are on; the texts given replaced the old passwords
    Incomplete,     // one or two of the three texts are empty
    Shared,         // one password given for two roles
    TooLong,        // a password longer than kLongestPassword characters
    Failed,         // a password could not be hashed or written; nothing changed
};
// fullAccess, restricted, timeCard: the typed texts (UTF-8; empty keeps the
// password). All three or none must be given; none keeps the passwords as
// they are. When accepted, pfNoPassword of
// block is cleared; the passwords are written with the other preferences
// (WriteDefaults).
SecurityStore StoreSecurityPage(std::string_view fullAccess, std::string_view restricted, std::string_view timeCard,
                                DefaultBlock& block);
// What StoreSecurityPage would say of the texts (Accepted, Incomplete,
// Shared or TooLong), changing nothing.
SecurityStore CheckSecurityPage(std::string_view fullAccess, std::string_view restricted, std::string_view timeCard);

// The password sets of "Pay Defaults" ('SpPf', type name "SecurityHndl").
constexpr ResType kSecurityResType = FourCC("SpPf");
constexpr ResID kMainSecurityID = 128;
constexpr ResID kSecondSecurityID = 130;

// Whether the passwords are in memory (loaded, carried over or set).
bool PasswordsLoaded();
// Where LoadPasswords found the passwords.
enum class PasswordSource { Stored, Migrated, Default };
// Loads the passwords from 'SpPw' 128 of the current resource file; when it
// is missing or damaged, carries over the older passwords of the given sets
// (nil: the set is missing) and gives the roles of a set without older
// passwords (all four words 0) the default password. Nothing is written.
PasswordSource LoadPasswords(const SecurityRec* mainSet, const SecurityRec* secondSet);
// Makes sure the passwords are in memory before a login that comes before the
// supplemental preferences are loaded (the company choice at start-up): they
// are read from "Pay Defaults" as LoadPasswords does, without writing anything.
bool EnsurePasswordsLoaded();
// Whether a set holds passwords of the older form (any of its four words is not 0).
bool HoldsOlderPasswords(const SecurityRec& rec);

// Reads 'SpPw' 128 of the current resource file into memory: false when it
// is missing or damaged (memory is then left as it was).
bool ReadPasswordResource();
// At start-up, once the passwords are loaded: the restricted user's boxes of
// the main set read from 'SpPf' 128 are checked against those the seal of the
// passwords keeps; when they differ the sealed ones stand (a change outside
// the seal gives no box) and the "Payroll Log" says so. From then on the
// boxes of the set in memory are what the seal keeps when the passwords are
// written (a seal that held none takes them at its next write).
void SettleAccessBits(SecurityRec& mainSet);
// Writes the passwords into 'SpPw' 128 of the current resource file (created
// when missing) and writes the resource.
OSErr WritePasswordResource();
// Opens "Pay Defaults" and writes the passwords at once.
OSErr WritePasswordsNow();
// Carries the passwords of the older form over: main set second = full
// access, main set first = restricted user, second set first = time-card user.
bool MigrateOlderPasswords(const SecurityRec& mainSet, const SecurityRec& secondSet);
// The older form's words of a record are cleared (they are never stored again).
void ClearOlderPasswordWords(SecurityRec& rec);
// Forgets the passwords in memory.
void ForgetPasswords();

// What is wrong with the passwords of "Pay Defaults" (empty when nothing): its
// companion or resource fork cannot be read, or its passwords are damaged;
// and, once a password has been set (a copy of the settings was kept at a
// quit), the file, its resource fork or its passwords are missing, or its
// settings block is empty or cut short. Its
// passwords are then unknown: nobody signs in (the default password never
// stands in for them) and the "no password" setting is off.
std::string PayDefaultsDamage();
bool PayDefaultsDamaged();
// The passwords in memory are none and unknown: nobody signs in, the login
// is not turned off, and no passwords are written over the damaged ones.
void LoadNoPasswords();

// The copy of the settings that a normal quit keeps beside "Pay Defaults".
inline constexpr const char* kPayDefaultsBackupName = "Pay Defaults Backup";
// After the settings were saved at quit: both forks of a sound "Pay
// Defaults" are copied to the backup (written beside it and swapped in).
OSErr KeepPayDefaultsBackup();
// At start, before the settings are read: when "Pay Defaults" is damaged or
// missing and a whole backup copy is there (both forks, its passwords sound),
// the person is asked whether to put it back (the damaged file is then
// replaced by the copy, the log says so and the person is told that the copy
// is in use). True when it was put back.
bool OfferPayDefaultsRestore();

// Tests: hashes made from now on use the smallest cost (fast); false restores
// the program's cost. Existing hashes keep the cost they were made with.
void SetFastPasswordHashingForTesting(bool fast);
// The cost of deriving a key from a password (Argon2id), the same as the
// login's hashes: the operations and the memory in bytes.
void PasswordHashCost(unsigned long long& ops, std::size_t& memory);

}  // namespace newprefs

#include "app/NewPrefsPasswords.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "platform/KeyText.h"
#include "platform/Files.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/ResourceFork.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

namespace newprefs {
namespace {

// The program's own default password when no setting names one (eight characters).
constexpr const char* kBuiltInDefaultPassword = "payclerk";
constexpr SmallInt kPasswordResVersion = 1;
// The bits of an entry's flags byte.
constexpr uint8_t kDefaultFlag = 1;
constexpr uint8_t kAsTypedFlag = 2;

std::array<PasswordEntry, kPasswordRoles> gPasswords;
bool gFastHashing = false;
// The passwords in memory are none because those of "Pay Defaults" cannot be
// trusted: they are never written over the damaged ones.
bool gPasswordsUnknown = false;
// The restricted user's boxes (the access bits of 'SpPf' 128) as the seal of
// the passwords keeps them: read from a seal that holds them; and whether
// the boxes of the main set in memory are settled (read and checked against
// the seal at start-up, or set since), so that the seal written holds them.
std::optional<uint8_t> gSealedAccess;
bool gAccessSettled = false;

bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Wipes a text that held a password.
void Wipe(std::string& text) {
    if (!text.empty()) sodium_memzero(text.data(), text.size());
    text.clear();
}

// The encoded hash of a text; "" when it cannot be made.
std::string HashOf(std::string_view text) {
    if (!SodiumReady()) return std::string();
    char out[crypto_pwhash_STRBYTES] = {};
    unsigned long long ops = 0;
    std::size_t mem = 0;
    newprefs::PasswordHashCost(ops, mem);
    if (crypto_pwhash_str(out, text.data(), text.size(), ops, mem) != 0) return std::string();
    return std::string(out);
}

bool HashMatches(const std::string& hash, std::string_view text) {
    if (hash.empty() || hash.size() >= kPasswordHashBytes || !SodiumReady()) return false;
    return crypto_pwhash_str_verify(hash.c_str(), text.data(), text.size()) == 0;
}

// The text whose hash keeps a password of the older form: the decimal text of its number.
std::string NumberText(LongInt number) { return std::to_string(number); }

// The number a password of the older form is typed as: an optional "-" and
// digits only, nothing else; false for any other text (which is no such
// password: "1a" never stands for 11).
bool NumberOfText(std::string_view typed, LongInt& n) {
    const std::size_t digitsFrom = !typed.empty() && typed[0] == '-' ? 1 : 0;
    if (typed.size() == digitsFrom || typed.find_first_not_of("0123456789", digitsFrom) != std::string_view::npos)
        return false;
    Str255 text = Str255::fromBytes(typed);
    const bool read = utilities::ReadWholeNumber(text, n);
    sodium_memzero(&text, sizeof text);
    return read;
}

PasswordEntry& Entry(PasswordRole role) { return gPasswords[std::size_t(role)]; }

bool gLoaded = false;

void Reset() {
    for (auto& e : gPasswords) e = PasswordEntry{};
    gLoaded = false;
    gFastHashing = false;
    gPasswordsUnknown = false;
    gSealedAccess.reset();
    gAccessSettled = false;
}
const GlobalReset kResetPasswords(&Reset);

void PutBE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
uint16_t GetBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// The seal after the entries: a tag, the flags (bit 0: the "no password"
// setting; bit 1: the next byte holds the restricted user's four boxes,
// bits 0 to 3; a seal written before the boxes were kept in it has a zero
// byte there) and a BLAKE2b-256 checksum of every byte before it. A
// resource of exactly kPasswordResSize bytes was written before the seal
// existed.
constexpr uint8_t kSealTag[4] = {'S', 'p', 'C', 'k'};
constexpr std::size_t kSealFlagsAt = kPasswordResSize + 4;
constexpr std::size_t kSealAccessAt = kSealFlagsAt + 1;
constexpr uint8_t kSealNoPasswordFlag = 1;
constexpr uint8_t kSealAccessFlag = 2;
constexpr uint8_t kAccessBoxes = 0x0F;
constexpr std::size_t kSealSumAt = kSealFlagsAt + 2;
constexpr std::size_t kSealedResSize = kSealSumAt + crypto_generichash_BYTES;
static_assert(kSealedResSize == kSealedPasswordResSize);

void SealSum(const uint8_t* bytes, uint8_t* sum) {
    crypto_generichash(sum, crypto_generichash_BYTES, bytes, kSealSumAt, nullptr, 0);
}

// What the bytes of 'SpPw' 128 hold.
struct PasswordBytes {
    bool sound = false;
    bool sealed = false;       // carries the seal (and so the "no password" setting)
    bool noPassword = false;   // the sealed "no password" setting
    std::optional<uint8_t> access;  // the sealed boxes, when the seal holds them
    std::array<PasswordEntry, kPasswordRoles> entries;
};
PasswordBytes ParsePasswordBytes(const uint8_t* p, std::size_t size) {
    PasswordBytes out;
    if (size != kPasswordResSize && size != kSealedResSize) return out;
    if (size == kSealedResSize) {
        uint8_t sum[crypto_generichash_BYTES];
        if (!SodiumReady() || std::memcmp(p + kPasswordResSize, kSealTag, sizeof kSealTag) != 0) return out;
        SealSum(p, sum);
        const uint8_t flags = p[kSealFlagsAt];
        const uint8_t access = p[kSealAccessAt];
        if (sodium_memcmp(sum, p + kSealSumAt, sizeof sum) != 0 ||
            (flags & ~(kSealNoPasswordFlag | kSealAccessFlag)) != 0 ||
            (access & ~((flags & kSealAccessFlag) ? kAccessBoxes : 0)) != 0)
            return out;
        out.sealed = true;
        out.noPassword = (flags & kSealNoPasswordFlag) != 0;
        if (flags & kSealAccessFlag) out.access = access;
    }
    if (GetBE16(p) != kPasswordResVersion || GetBE16(p + 2) != kPasswordRoles) return out;
    for (int role = 0; role < kPasswordRoles; ++role) {
        const uint8_t* entry = p + 4 + std::size_t(role) * (2 + kPasswordHashBytes);
        const uint8_t kind = entry[0];
        const char* text = reinterpret_cast<const char*>(entry + 2);
        const std::size_t length = strnlen(text, kPasswordHashBytes);
        if (kind > uint8_t(PasswordKind::Number) || length == kPasswordHashBytes || (kind != 0) != (length != 0))
            return out;
        out.entries[std::size_t(role)] = PasswordEntry{PasswordKind(kind), (entry[1] & kDefaultFlag) != 0,
                                                       std::string(text, length), (entry[1] & kAsTypedFlag) != 0};
    }
    out.sound = true;
    return out;
}

// The "no password" setting in memory follows the sealed one: damage to the
// settings block cannot turn the login off.
void ApplySealedNoPassword(bool noPassword) {
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    DefaultBlock& block = TheDefaults();
    const bool inBlock = (LongWord(block.prefFlags) >> pfNoPassword) & 1;
    if (inBlock == noPassword) return;
    PAYROLLVARIABLES_CONSOLEWRITE(Str255("Program defaults: the \"no password\" setting of the settings block did not "
                                         "match the one kept with the passwords, which stands"));
    block.prefFlags = noPassword ? LongInt(LongWord(block.prefFlags) | (LongWord(1) << pfNoPassword))
                                 : LongInt(LongWord(block.prefFlags) & ~(LongWord(1) << pfNoPassword));
}

FSSpec PayDefaultsSpec(const char* name) {
    FSSpec spec{};
    FSMakeFSSpec(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255(name), &spec);
    return spec;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// What is wrong with the passwords kept in a settings file (empty when they
// are sound). kept: a password has been set for this installation (a copy
// was kept at quit), so missing passwords are damage, not a new installation.
std::string PasswordDataDamage(const FSSpec& spec, bool kept) {
    if (platform::ResourceForkDamaged(spec)) return "its resource fork cannot be read";
    const bool dataThere = Exists(platform::PathOfSpec(spec));
    const bool companionThere = Exists(platform::CompanionPathOfSpec(spec));
    if (!dataThere && !companionThere) return kept ? "it is missing" : std::string();
    if (!companionThere) return kept ? "its resource fork is missing" : std::string();
    if (!dataThere && kept) return "its settings block is missing";
    // A block cut short (or emptied) once the settings were kept: its values
    // are lost, not those of a new installation.
    struct stat data {};
    if (kept && ::stat(platform::PathOfSpec(spec).c_str(), &data) == 0 && data.st_size < off_t(sizeof(DefaultBlock)))
        return data.st_size == 0 ? "its settings block is empty" : "its settings block is cut short";
    bool found = false;
    bool sound = false;
    platform::VisitResourcesOfType(spec, kPasswordResType, [&](const platform::rfork::Resource& r) {
        if (r.id != kPasswordResID) return;
        found = true;
        sound = ParsePasswordBytes(r.data.data(), r.data.size()).sound;
    });
    if (found && !sound) return "the passwords kept in it are damaged";
    if (!found && kept) return "the passwords kept in it are missing";
    return std::string();
}

}  // namespace

std::string DefaultPassword() {
    // Taken whole, as typed: a setting longer than a password can be stops
    // the start (DefaultPasswordSettingProblem), it is never cut.
    if (const char* setting = std::getenv(kDefaultPasswordVariable); setting && *setting) return setting;
    return kBuiltInDefaultPassword;
}

std::string DefaultPasswordSettingProblem() {
    const char* setting = std::getenv(kDefaultPasswordVariable);
    if (!setting || Utf8Length(setting) <= kLongestPassword) return std::string();
    return std::string("the setting ") + kDefaultPasswordVariable + " is longer than a password can be (" +
           std::to_string(kLongestPassword) + " characters)";
}

const PasswordEntry& Password(PasswordRole role) { return Entry(role); }

bool PasswordsLoaded() { return gLoaded; }

bool PasswordMatches(PasswordRole role, std::string_view typed) {
    // No password is empty (an empty entry would be the number 0 of the older form).
    if (typed.empty()) return false;
    PasswordEntry& e = Entry(role);
    switch (e.kind) {
        case PasswordKind::Text: {
            if (e.asTyped) return HashMatches(e.hash, typed);
            // Kept from its MacRoman bytes: only a text MacRoman holds whole
            // can be that password (never one whose letters became "?").
            std::string mac = Utf8ToMacRoman(typed);
            std::string back = MacRomanToUtf8(mac);
            const bool whole = back == typed;
            const bool match = whole && HashMatches(e.hash, mac);
            Wipe(mac);
            Wipe(back);
            return match;
        }
        case PasswordKind::Number: {
            LongInt typedNumber = 0;
            if (!NumberOfText(typed, typedNumber)) return false;
            std::string number = NumberText(typedNumber);
            const bool match = HashMatches(e.hash, number);
            Wipe(number);
            // Its owner has typed it: from now on the text itself is the password.
            if (match && SetPassword(role, typed, e.isDefault)) WritePasswordsNow();
            return match;
        }
        case PasswordKind::None:
            break;
    }
    return false;
}

bool SetPassword(PasswordRole role, std::string_view typed, bool isDefault) {
    if (typed.empty() || Utf8Length(typed) > kLongestPassword) return false;
    std::string hash = HashOf(typed);
    if (hash.empty()) return false;
    PasswordEntry& e = Entry(role);
    e.kind = PasswordKind::Text;
    e.isDefault = isDefault;
    e.hash = std::move(hash);
    e.asTyped = true;
    gLoaded = true;
    return true;
}

bool SetDefaultPasswords() {
    std::string text = DefaultPassword();
    bool ok = true;
    for (int role = 0; role < kPasswordRoles; ++role) ok = SetPassword(PasswordRole(role), text, true) && ok;
    Wipe(text);
    return ok;
}

bool PasswordsNeeded() {
    for (const PasswordEntry& e : gPasswords)
        if (e.kind == PasswordKind::None || e.isDefault) return true;
    return false;
}

SecurityStore CheckSecurityPage(std::string_view fullAccess, std::string_view restricted, std::string_view timeCard) {
    const std::string_view texts[kPasswordRoles] = {fullAccess, restricted, timeCard};
    int given = 0;
    for (std::string_view t : texts) given += t.empty() ? 0 : 1;
    if (given != 0 && given != kPasswordRoles) return SecurityStore::Incomplete;
    // The login tells the roles apart by the password alone.
    if (given == kPasswordRoles && (fullAccess == restricted || fullAccess == timeCard || restricted == timeCard))
        return SecurityStore::Shared;
    for (std::string_view t : texts)
        if (Utf8Length(t) > kLongestPassword) return SecurityStore::TooLong;
    return SecurityStore::Accepted;
}

SecurityStore StoreSecurityPage(std::string_view fullAccess, std::string_view restricted, std::string_view timeCard,
                                DefaultBlock& block) {
    const std::string_view texts[kPasswordRoles] = {fullAccess, restricted, timeCard};
    if (const SecurityStore check = CheckSecurityPage(fullAccess, restricted, timeCard); check != SecurityStore::Accepted)
        return check;
    int given = 0;
    for (std::string_view t : texts) given += t.empty() ? 0 : 1;
    if (given == kPasswordRoles) {
        // All three are hashed before any of them replaces its password.
        std::array<std::string, kPasswordRoles> hashes;
        for (int role = 0; role < kPasswordRoles; ++role) {
            hashes[std::size_t(role)] = HashOf(texts[role]);
            if (hashes[std::size_t(role)].empty()) return SecurityStore::Failed;
        }
        for (int role = 0; role < kPasswordRoles; ++role)
            gPasswords[std::size_t(role)] = PasswordEntry{PasswordKind::Text, false, hashes[std::size_t(role)], true};
        gLoaded = true;
    }
    block.prefFlags = LongInt(LongWord(block.prefFlags) & ~(LongWord(1) << pfNoPassword));
    return SecurityStore::Accepted;
}

bool ReadPasswordResource() {
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kPasswordResType, kPasswordResID, "raw data");
    if (!h) return false;
    const PasswordBytes read =
        ParsePasswordBytes(reinterpret_cast<const uint8_t*>(*h), std::size_t(std::max<Size>(0, GetHandleSize(h))));
    ReleaseResource(h);
    if (!read.sound) return false;
    gPasswords = read.entries;
    gLoaded = true;
    gPasswordsUnknown = false;
    if (read.sealed) ApplySealedNoPassword(read.noPassword);
    if (read.access) gSealedAccess = read.access;
    return true;
}

void SettleAccessBits(SecurityRec& mainSet) {
    if (gSealedAccess && LongInt(*gSealedAccess) != mainSet.accessBits) {
        // The boxes outside the seal were changed or damaged: the sealed ones stand.
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("Program defaults: the restricted user's access boxes of the password "
                                             "set did not match the ones kept with the passwords, which stand"));
        mainSet.accessBits = LongInt(*gSealedAccess);
    }
    gAccessSettled = true;
}

OSErr WritePasswordResource() {
    // Unknown passwords never take the place of the damaged ones.
    if (gPasswordsUnknown) return ioErr;
    std::array<uint8_t, kSealedResSize> bytes{};
    PutBE16(bytes.data(), kPasswordResVersion);
    PutBE16(bytes.data() + 2, kPasswordRoles);
    for (int role = 0; role < kPasswordRoles; ++role) {
        const PasswordEntry& e = gPasswords[std::size_t(role)];
        uint8_t* entry = bytes.data() + 4 + std::size_t(role) * (2 + kPasswordHashBytes);
        const bool usable = e.kind != PasswordKind::None && !e.hash.empty() && e.hash.size() < kPasswordHashBytes;
        entry[0] = usable ? uint8_t(e.kind) : 0;
        entry[1] = usable ? uint8_t((e.isDefault ? kDefaultFlag : 0) | (e.asTyped ? kAsTypedFlag : 0)) : 0;
        if (usable) std::memcpy(entry + 2, e.hash.data(), e.hash.size());
    }
    if (!SodiumReady()) return ioErr;
    std::memcpy(bytes.data() + kPasswordResSize, kSealTag, sizeof kSealTag);
    bytes[kSealFlagsAt] =
        GLOBALVARIABLES_THEDEFAULTS && ((LongWord(TheDefaults().prefFlags) >> pfNoPassword) & 1) ? kSealNoPasswordFlag : 0;
    // The restricted user's boxes, once those in memory are settled (else
    // the ones the seal held); a seal written before any were known holds none.
    if (gAccessSettled || gSealedAccess) {
        bytes[kSealFlagsAt] |= kSealAccessFlag;
        bytes[kSealAccessAt] = uint8_t((gAccessSettled ? GLOBALVARIABLES_THESECURITY.accessBits : LongInt(*gSealedAccess)) &
                                       kAccessBoxes);
    }
    SealSum(bytes.data(), bytes.data() + kSealSumAt);
    Handle h = Get1Resource(kPasswordResType, kPasswordResID);
    if (h) {
        SetHandleSize(h, Size(bytes.size()));
        if (MemError() != noErr) return MemError();
        std::memcpy(*h, bytes.data(), bytes.size());
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, "raw data");
    } else {
        if (PtrToHand(bytes.data(), &h, Size(bytes.size())) != noErr) return memFullErr;
        AddResource(h, kPasswordResType, kPasswordResID, kPasswordResName);
        if (ResError() != noErr) {
            const OSErr err = ResError();
            DisposeHandle(h);
            return err;
        }
    }
    OSErr err = noErr;
    if (!WritesDeferred()) {
        WriteResource(h);
        err = ResError();
    }
    ReleaseResource(h);
    return err;
}

OSErr WritePasswordsNow() {
    PayDefaultsFork fork;
    if (!fork.ok()) return fnfErr;
    return WritePasswordResource();
}

bool MigrateOlderPasswords(const SecurityRec& mainSet, const SecurityRec& secondSet) {
    const LongInt numbers[kPasswordRoles] = {
        mainSet.oldSecond ^ mainSet.oldSecondMask,   // full access
        mainSet.oldFirst ^ mainSet.oldFirstMask,     // restricted user
        secondSet.oldFirst ^ secondSet.oldFirstMask  // time-card user
    };
    std::string defaultText = DefaultPassword();
    LongInt defaultNumber = 0;
    const bool defaultIsNumber = NumberOfText(defaultText, defaultNumber);
    Wipe(defaultText);
    bool ok = true;
    for (int role = 0; role < kPasswordRoles; ++role) {
        std::string text = NumberText(numbers[role]);
        std::string hash = HashOf(text);
        Wipe(text);
        if (hash.empty()) {
            ok = false;
            continue;
        }
        gPasswords[std::size_t(role)] = PasswordEntry{PasswordKind::Number, defaultIsNumber && numbers[role] == defaultNumber, hash, true};
    }
    gLoaded = true;
    return ok;
}

void ClearOlderPasswordWords(SecurityRec& rec) {
    rec.oldFirst = rec.oldSecond = rec.oldFirstMask = rec.oldSecondMask = 0;
}

void ForgetPasswords() {
    for (auto& e : gPasswords) e = PasswordEntry{};
    gLoaded = false;
}

bool HoldsOlderPasswords(const SecurityRec& rec) {
    return rec.oldFirst != 0 || rec.oldSecond != 0 || rec.oldFirstMask != 0 || rec.oldSecondMask != 0;
}

PasswordSource LoadPasswords(const SecurityRec* mainSet, const SecurityRec* secondSet) {
    if (ReadPasswordResource()) return PasswordSource::Stored;
    const bool olderMain = mainSet && HoldsOlderPasswords(*mainSet);
    const bool olderSecond = secondSet && HoldsOlderPasswords(*secondSet);
    if (!olderMain && !olderSecond) {
        SetDefaultPasswords();
        return PasswordSource::Default;
    }
    const SecurityRec none{};
    MigrateOlderPasswords(olderMain ? *mainSet : none, olderSecond ? *secondSet : none);
    // A set without older passwords gets the default password, as a new set would.
    std::string text = DefaultPassword();
    if (!olderMain) {
        SetPassword(PasswordRole::FullAccess, text, true);
        SetPassword(PasswordRole::Restricted, text, true);
    }
    if (!olderSecond) SetPassword(PasswordRole::TimeCard, text, true);
    Wipe(text);
    return PasswordSource::Migrated;
}

bool PasswordCopyKept() {
    if (GLOBALVARIABLES_PDVREFNUM == 0) return false;
    const FSSpec backup = PayDefaultsSpec(kPayDefaultsBackupName);
    return Exists(platform::PathOfSpec(backup)) || Exists(platform::CompanionPathOfSpec(backup));
}

std::string PayDefaultsDamage() {
    if (GLOBALVARIABLES_PDVREFNUM == 0) return std::string();
    return PasswordDataDamage(PayDefaultsSpec(kPayDefaultsName), PasswordCopyKept());
}

bool PayDefaultsDamaged() { return !PayDefaultsDamage().empty(); }

OSErr KeepPayDefaultsBackup() {
    if (GLOBALVARIABLES_PDVREFNUM == 0 || PayDefaultsDamaged()) return paramErr;
    const OSErr err = CARBONSUPPORT_FSDUPLICATE(Str255(kPayDefaultsName), Str255(kPayDefaultsBackupName),
                                                GLOBALVARIABLES_PDVREFNUM);
    if (err != noErr) LogFailure("Program defaults: the backup copy of \"Pay Defaults\" could not be kept", err);
    return err;
}

bool OfferPayDefaultsRestore() {
    const std::string damage = PayDefaultsDamage();
    if (damage.empty()) return false;
    // Only a whole copy is offered: both forks there, its passwords sound.
    const FSSpec backup = PayDefaultsSpec(kPayDefaultsBackupName);
    FInfo info{};
    if (FSpGetFInfo(&backup, &info) != noErr || !Exists(platform::PathOfSpec(backup)) ||
        !PasswordDataDamage(backup, true).empty())
        return false;
    if (!utilities::AskQuestion(Str255("The settings file \"Pay Defaults\" is damaged (" + damage +
                                       "): without it nobody can log in.  Put back the copy of the settings that the "
                                       "program kept when it last quit normally?")))
        return false;
    const OSErr err = CARBONSUPPORT_FSDUPLICATE(Str255(kPayDefaultsBackupName), Str255(kPayDefaultsName),
                                                GLOBALVARIABLES_PDVREFNUM);
    if (err != noErr) {
        LogFailure("Program defaults: the backup copy of \"Pay Defaults\" could not be put back", err);
        return false;
    }
    PAYROLLVARIABLES_CONSOLEWRITE(Str255("Program defaults: \"Pay Defaults\" was damaged (" + damage +
                                         ") and was replaced by its backup copy"));
    utilities::NoteMessage(Str255("The copy of \"Pay Defaults\" kept when the program last quit normally is now in "
                                  "use.  Settings changed after that quit are lost."));
    return true;
}

void LoadNoPasswords() {
    for (auto& e : gPasswords) e = PasswordEntry{};
    gSealedAccess.reset();
    gLoaded = true;
    gPasswordsUnknown = true;
    // Nor can the damage turn the login off.
    if (GLOBALVARIABLES_THEDEFAULTS)
        TheDefaults().prefFlags = LongInt(LongWord(TheDefaults().prefFlags) & ~(LongWord(1) << pfNoPassword));
}

bool EnsurePasswordsLoaded() {
    if (gLoaded) return true;
    if (PayDefaultsDamaged()) {
        LoadNoPasswords();
        return true;
    }
    PayDefaultsFork fork;
    if (!fork.ok()) return SetDefaultPasswords();
    SecurityRec sets[2];
    bool found[2] = {false, false};
    const ResID ids[2] = {kMainSecurityID, kSecondSecurityID};
    for (int k = 0; k < 2; ++k) {
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kSecurityResType, ids[k], "SecurityHndl")) {
            std::memcpy(&sets[k], *h, std::min<std::size_t>(sizeof(SecurityRec), std::size_t(GetHandleSize(h))));
            found[k] = true;
            ReleaseResource(h);
        }
    }
    // Carried over in memory only: the loading of the supplemental
    // preferences stores the result for good.
    LoadPasswords(found[0] ? &sets[0] : nullptr, found[1] ? &sets[1] : nullptr);
    return gLoaded;
}

void SetFastPasswordHashingForTesting(bool fast) { gFastHashing = fast; }

void PasswordHashCost(unsigned long long& ops, std::size_t& memory) {
    ops = gFastHashing ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    memory = gFastHashing ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
}

}  // namespace newprefs

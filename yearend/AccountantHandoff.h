// Sending the year's payroll data to the company's accountant (the Reports
// window's command 1409, dialog 19200): the forms-exchange file of the year
// for the employees of "Master List", either saved where the user chooses
// (plain) or enciphered and handed to the mail program, which opens a new
// message to the accountant with the enciphered file attached.
//
// The encipherment is the one the accountant's program reads, and must not
// change: DES (Des.h) in electronic-codebook use, every whole 8-byte block
// of the file on its own, no chaining; a last part of 1 to 7 bytes (the
// file's length modulo 8) is left as it is, so the enciphered file has the
// plain file's length. The key is the password: one of 1 to 7 characters is
// padded to 8 with the fixed filler of each missing position (kKeyFiller),
// then the text is upper-cased with its diacritical marks removed and its
// first 8 bytes are the DES key, so passwords that differ only in case give
// the same key. The enciphered copy takes the plain file's name with the two
// characters before the last one made "E" and "O" (".OUF" becomes ".EOF").
//
// The password is asked for every time and is never stored: there is no
// built-in key, and an empty password is refused when mailing. The stored
// settings keep the password field of their layout, always empty; a record
// written by an older version with a password in it is blanked when read.
//
// The mail program is not part of this system. It is the program that the
// setting PAYROLL_APP_mail names (platform/Launch.h), started with this
// argument vector, each value a separate argument exactly as stored:
//   --to ADDRESS --to-name NAME --subject SUBJECT --body MESSAGE
//   --attach PATH [--send]
// "--send" comes last when the user did not ask to review the message first.
// Nothing is mailed when the export or the encipherment failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// 'Acnt' 128 of "Pay Defaults" (type name "AccountantInfoHndl").
struct AccountantInfoRec {
    LongInt flags;        // 0: bit 0 send by mail (clear: save to a file); bit 5 review before sending
    PStr<100> email;      // 4
    uint8_t pad105;
    PStr<100> name;       // 106
    uint8_t pad207;
    PStr<100> subject;    // 208
    uint8_t pad309;
    PStr<100> message;    // 310
    uint8_t pad411;
    PStr<8> password;     // 412: never stored; always empty
    uint8_t pad421;
};
#pragma pack(pop)
static_assert(sizeof(AccountantInfoRec) == 422, "'Acnt' is stored as 422 bytes");

inline constexpr ResType kAccountantResType = FourCC("Acnt");
inline constexpr SmallInt kAccountantResID = 128;
inline constexpr SmallInt kAccountantDialog = 19200;
inline constexpr LongInt kAccountantMailBit = 0;
inline constexpr LongInt kAccountantReviewBit = 5;
// The mail program's signature: its setting is PAYROLL_APP_mail.
inline constexpr OSType kMailProgramSignature = FourCC("mail");
// The filler characters of key positions 2 to 8.
inline constexpr char kKeyFiller[8] = "K7QZ3XW";

// The command: the dialog, then the export and the hand-off.
void P7REPORTS_FILEREPORTSTOACCOUNTANT();

// The stored settings, or the defaults when there are none; the password
// always comes back empty.
void P7REPORTS_GETACCOUNTANTINFO(AccountantInfoRec& info);
// Stores the settings with an empty password field.
void P7REPORTS_SAVEACCOUNTANTINFO(const AccountantInfoRec& info);

// Every double quote becomes a single quote.
void P7REPORTS_REMOVEQUOTES(Str255& text);

// Enciphers the exchange file under password and starts the mail program
// on the copy. False, with the user told and nothing started, when the
// encipherment failed (the plain file is removed either way); false too
// when the mail program could not be started (the enciphered copy stays).
bool P7REPORTS_PASSOFFTOAPPLEMAIL(FSSpec& file, const AccountantInfoRec& info, const Str255& password);

// Enciphers the file into its ".EOF" copy in the same folder (replacing one
// there), deletes the plain file and leaves the copy in spec. paramErr for
// an empty password; on any other failure the copy is removed, the plain
// file and spec are left as they were, and the error is returned.
OSErr P7REPORTS_OUFENCRYPTFILE(FSSpec& spec, const Str255& password);

// Every whole 8-byte block of the buffer, in place; a tail of 1 to 7 bytes
// is left alone.
void P7REPORTS_OUFENCRYPTMEMORY(uint8_t* buffer, const uint8_t* schedule, LongInt count);
void P7REPORTS_OUFEDECRYPTMEMORY(uint8_t* buffer, const uint8_t* schedule, LongInt count);

namespace yearend {
// The DES key of a password (see the top); false for an empty password.
bool AccountantKey(const Str255& password, uint8_t key[8]);
// The name of the enciphered copy of a file name.
Str255 EncipheredName(const Str255& plainName);
// The mail program's arguments (see the top) for a file at linuxPath.
std::vector<std::string> MailArguments(const AccountantInfoRec& info, const std::string& linuxPath);
}  // namespace yearend

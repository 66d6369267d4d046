// Direct deposit: the company's direct-deposit settings ("ACH Prefs"), the
// employees' bank accounts ('ACHd' resources of the employee file), the
// routing-number and banking-day rules, and the NACHA files handed to the
// bank: "ACH Transmit File.txt" (the deposits of the paychecks posted while a
// company is open, or of a payroll date already posted) and "ACH Prenote
// File.txt" (zero-amount pre-notifications of accounts not yet announced).
// All of them lie in the company's employee-files folder (folder-table slot 1).
//
// The transmit file of an open company (the open period, from
// ACHSUPPORT_ACHINITIALIZE to ACHSUPPORT_ACHSHUTDOWN) is begun by its first
// entry: the dates are asked for, the file is made anew with its file header
// and batch header, and each direct-deposit paycheck appends its entries. It
// is completed (offset entry, batch control, file control, '9' filler to a
// multiple of ten records) when the company is closed or the program quits.
// Its batch's effective entry date is that of its first deposit's check (or
// the settings' lead time, when that is later): a deposit whose check gives
// another date completes the file and begins one of its own, so that no
// deposit reaches the account before its payday. Before each deposit is
// added, and before the file is completed, it is read whole and compared
// with the running totals; a file that fails is set aside and its deposits
// written again from the pay histories.
//
// The files follow the published NACHA layout: 94-character records each
// followed by CR LF, one PPD batch, blocking factor 10. Text fields hold
// upper-case printable ASCII only (MacRoman letters lose their marks, other
// characters are dropped); numeric fields are zero-filled and right-justified.
// The trace numbers and the batch's originating bank are the originating DFI
// of the settings. The file ID modifier runs A-Z then 0-9 through the files
// one company makes in one day and is kept in the file "ACH File IDs" of the
// employee-files folder, so that a restart of the program does not use a
// letter again. Running totals are 64-bit until written.
//
// An employee may deposit into several accounts: 'ACHd' 128 is the main
// account, which gets whatever is left of the net pay; 'ACHd' 129, 130 …
// (consecutive ids) are further accounts, whose amount field holds the fixed
// amount in cents that each paycheck deposits there, in id order, as far as
// the net pay goes. Every account must be pre-noted (flag bit 10) before
// money is sent to it: an account that is not gets a pre-notification entry
// instead, and its share stays in the main account.
//
// Every file is written through the platform layer, which writes a copy
// beside the old file and puts it in place when the file is closed, owner-only
// (0600). A write that fails leaves the file and the running totals as they
// were; the failure is kept in GLOBALVARIABLES_THEERR and written to the
// diagnostic log.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "company/DiskUtils.h"
#include "platform/Dates.h"
#include "platform/MacTypes.h"

#pragma pack(push, 2)
// The company's direct-deposit settings (148 bytes, the whole data fork of
// "ACH Prefs", type 'pref', creator 'DivA'; type name "ACHPrefs").
struct ACHPrefs {
    PStr<9> routing;           // 0: the company's bank routing number (offset entry)
    PStr<20> account;          // 10: the company's bank account number (offset entry)
    uint8_t pad31;
    LongInt flags;             // 32: achPrefs… bits
    PStr<10> entryDescription; // 36: company entry description (batch header 54-63)
    uint8_t pad47;
    PStr<30> discretionary;    // 48: company discretionary data (batch header 21-40)
    uint8_t pad79;
    PStr<10> destination;      // 80: immediate destination, the routing number of the receiving bank
    uint8_t pad91;
    PStr<20> destinationName;  // 92: immediate destination name
    uint8_t pad113;
    PStr<10> originDFI;        // 114: originating DFI identification (8 digits)
    uint8_t pad125;
    PStr<20> originName;       // 126: immediate origin name
    uint8_t pad147;
};
#pragma pack(pop)
static_assert(sizeof(ACHPrefs) == 148, "ACHPrefs is stored as 148 bytes");
static_assert(offsetof(ACHPrefs, account) == 10 && offsetof(ACHPrefs, flags) == 32 &&
              offsetof(ACHPrefs, entryDescription) == 36 && offsetof(ACHPrefs, discretionary) == 48 &&
              offsetof(ACHPrefs, destination) == 80 && offsetof(ACHPrefs, destinationName) == 92 &&
              offsetof(ACHPrefs, originDFI) == 114 && offsetof(ACHPrefs, originName) == 126);

// Bits of ACHPrefs::flags.
enum : SmallInt {
    achPrefsSavings = 0,      // the company account is a savings account
    achPrefsLeadNone = 10,    // effective date: the transmission date itself
    achPrefsLead3 = 11,       // … 3 days after it
    achPrefsLead4 = 12,       // … 4 days
    achPrefsLead5 = 13,       // … 5 days
    achPrefsCreditsOnly = 20, // no offset entry, service class 220
};
// Bits of ACHEmployeeRec::flags.
enum : SmallInt {
    achEmpSavings = 0,    // a savings account (transaction codes 32 and 33)
    achEmpPrenoted = 10,  // the account was announced: deposits may be sent
};

// The resource id of an employee's main account; further accounts follow it.
constexpr ResID kACHMainAccountID = 128;
// At most this many further accounts are read.
constexpr SmallInt kACHMaxFurtherAccounts = 8;

// One record of an ACH file: 94 characters, no line end.
using ACHBlock = std::array<char, 94>;

inline constexpr const char* kACHTransmitFileName = "ACH Transmit File.txt";
inline constexpr const char* kACHPrenoteFileName = "ACH Prenote File.txt";
inline constexpr const char* kACHPrefsFileName = "ACH Prefs";
inline constexpr const char* kACHFileIDsName = "ACH File IDs";

// ---------------------------------------------------------------------------
// State of the open period.

extern ACHPrefs ACHSUPPORT_G_ACH_PREFS;
// -1: no transmit file begun in this open period; else the running entry hash
// (the sum of the entries' 8-digit bank identifications, ten rightmost digits).
extern int64_t ACHSUPPORT_G_ACH_MASTERHASH;
extern int64_t ACHSUPPORT_G_ACH_MASTERAMOUNT;  // sum of the entries' amounts, cents
extern LongInt ACHSUPPORT_G_ACH_MASTERCOUNT;   // entry records written (the offset entry too)
extern LongInt ACHSUPPORT_G_ACH_MASTERINDEX;   // sequence number of the next trace number, from 1
extern bool ACHSUPPORT_G_ACH_PRENOTE;          // the pre-note file is being written
// The transmit file of this open period was completed (by the late file): the
// end of the period leaves it as it is, and a later entry begins a new file.
extern bool ACHSUPPORT_G_ACH_COMPLETED;
extern DateTimeRec ACHSUPPORT_G_ACHTRANSMITDATE;
extern DateTimeRec ACHSUPPORT_G_ACHEFFECTIVEDATE;
extern Str255 ACHSUPPORT_G_ACHDESCDATE;  // the company descriptive date as typed

// ---------------------------------------------------------------------------
// Settings, accounts and checks.

// Reads "ACH Prefs" (defaults when it cannot be read: every text empty, 3 days'
// lead time), resets the open-period state and sets the default dates; then
// finishes transmit files that an earlier run left unfinished.
void ACHSUPPORT_ACHINITIALIZE();
// The company settings dialog (11310).
void ACHSUPPORT_ACHSETUP();
// The loaded employee's direct-deposit dialog (11311); true when confirmed.
bool ACHSUPPORT_ACHEMPLOYEESETUP();
// The loaded employee has a direct-deposit record that is pre-noted.
bool ACHSUPPORT_ACHEMPLOYEEDDOK();
// The named employee file's 'ACHd' 128 is pre-noted.
bool ACHSUPPORT_V17EMPLOYEECANDD(const Str255& employeeFile);
// Puts the named employee's 'ACHd' 128 (a copy; nil when missing) in place of
// the loaded employee's record, and puts that back.
void ACHSUPPORT_LOADTEMPACHSETTINGS(const Str255& employeeFile);
void ACHSUPPORT_RESTORETEMPACHSETTINGS();

// The check digit (weights 3, 7, 1) of the first eight characters, which must
// be digits; '?' otherwise.
char ACHSUPPORT_ACHGETCHECKDIG(const Str255& text);
// A routing number that may be used: exactly nine digits, not all zeros, the
// ninth the check digit of the first eight.
bool ACHSUPPORT_ACHHANDLECHECKSUM(const Str255& text);
// The text with every character but '0' to '9' removed.
Str255 ACHSUPPORT_ACHSTRIPNONNUMS(const Str255& text);

// Banking days: the holidays of a year are the Federal Reserve's holidays
// (achsupport::BankHolidays) and the strings of the 'STR#' resource whose id
// is the year, each beginning with the month and day (MMDD). A date is moved
// a day at a time past weekends and holidays until it is a banking day (the
// time of day is kept).
bool ACHSUPPORT_ACTHOLIDAYCHECK(const DateTimeRec& date);
LongWord ACHSUPPORT_ACHNEXTVALIDDAY(LongWord seconds);
// The dates dialog (11312), asked before the first entry of a transmit file
// (not while a script drives the program).
void ACHSUPPORT_ACHGETDATES();

// ---------------------------------------------------------------------------
// The files.

// Appends the loaded employee's entries for the net pay in the amount field
// of GLOBALVARIABLES_G_EMPLOYEEACHDATA to the transmit file, beginning the
// file first when none is begun. True when the main account's entry is a
// deposit (false when it was a pre-notification, and when nothing could be
// written: GLOBALVARIABLES_THEERR then holds the reason, and an account that
// cannot be used was named to the user).
bool ACHSUPPORT_ACHWRITEINFO();
// Begins the transmit or pre-note file: takes the day's next file ID
// modifier, makes the file anew with its file header and batch header, and
// resets the running totals.
OSErr ACHSUPPORT_ACHWRITEHEADER(bool prenote);
// Completes the file: offset entry (unless credits only), batch control, file
// control and the '9' filler.
OSErr ACHSUPPORT_ACHWRITEFOOTER(bool prenote);
// Ends the open period's transmit file: completes it (nothing happens when
// nothing was written in this period: files waiting from before stay); with
// show the user is told where the completed file is and which other files
// wait there (and always when it failed).
void ACHSUPPORT_ACHSHUTDOWN(bool show);
// Builds the pre-note file for every direct-deposit employee whose accounts
// are not pre-noted, and marks them pre-noted once the file is complete.
void ACHSUPPORT_ACHGLOBALPRENOTE();
// The late transmit file: the direct-deposit paychecks posted on a payroll
// date the user gives, one set of entries for each check.
void ACHSUPPORT_CREATEACHAFTERTHEFACT();
// Sets the pre-noted bit of the loaded employee's record and writes the record
// into the loaded employee's file (or the named file) as 'ACHd' 128.
OSErr ACHSUPPORT_ACHUPDATEPRENOTESTATUS();
OSErr ACHSUPPORT_ACHUPDATEPRENOTESTATUSFIXEDFILE(const Str255& employeeFile);

// Record builders (each fills a record that starts as 94 blanks).
void ACHSUPPORT_FILLFILE(ACHBlock& record);
void ACHSUPPORT_FILLCOMPANY(ACHBlock& record);
// The loaded employee's main-account entry for its amount field; false, and
// nothing counted, for a deposit of 0.
bool ACHSUPPORT_FILLEMPLOYEE(ACHBlock& record, bool prenote);
void ACHSUPPORT_FILLCOMPDEBIT(ACHBlock& record);
void ACHSUPPORT_FILLBATCHCONTROL(ACHBlock& record);
void ACHSUPPORT_FILLFILECONTROL(ACHBlock& record);

// Places a value in positions first..last (from 1): a text left-justified and
// cut to the field, or a number zero-filled and right-justified (its
// rightmost digits kept). Text is made upper-case printable ASCII.
void ACHSUPPORT_FILLBLOCK(ACHBlock& record, const Str255& text, bool rightJustified, SmallInt first, SmallInt last);
void ACHSUPPORT_BLANKBLOCK(ACHBlock& record);
void ACHSUPPORT_FILLNINES(ACHBlock& record);
// Writes the record and CR LF at the mark; the first failing write's result.
SmallInt ACHSUPPORT_PUTBLOCK(SmallInt refNum, const ACHBlock& record);
// Adds the number of the digits of text to the entry hash (ten rightmost digits kept).
void ACHSUPPORT_ADDTOMASTERHASH(const Str255& text);
// YYMMDD and HHMM of a moment.
Str255 ACHSUPPORT_RETURNDATE(LongWord seconds);
Str255 ACHSUPPORT_RETURNTIME(LongWord seconds);

namespace achsupport {

// Why a routing number cannot be used, as the user is told; empty when it can.
// what names the number in the message ("bank routing number").
std::string RoutingProblem(const Str255& text, const std::string& what = "bank routing number");
// The text made upper-case printable ASCII (MacRomanToAscii): letters
// upper-cased without their marks, what has no ASCII spelling dropped.
std::string PrintableUpper(const Str255& text);
// The character of a file ID modifier (1 'A' … 26 'Z', 27 '0' … 36 '9').
char FileIDModifierChar(SmallInt number);
// The further accounts of an employee file ('ACHd' 129 …, consecutive ids).
std::vector<ACHEmployeeRec> ReadFurtherAccounts(const Str255& employeeFile, LongInt folder);
// Writes the further accounts (replacing any there were).
OSErr WriteFurtherAccounts(const Str255& employeeFile, LongInt folder, const std::vector<ACHEmployeeRec>& accounts);

// The days the Federal Reserve Banks are closed in a year, in date order: New
// Year's Day, the birthday of Martin Luther King Jr., Washington's Birthday,
// Memorial Day, Juneteenth (from 2021), Independence Day, Labor Day, Columbus
// Day, Veterans Day, Thanksgiving Day and Christmas Day, and the Monday after
// each of them that falls on a Sunday.
struct MonthDay {
    int month;
    int day;
};
std::vector<MonthDay> BankHolidays(int year);

// The entries one paycheck put into a transmit file. The paychecks of a file
// are kept with it (resource 'ACHc' 128 of the file), so that a posted check
// can be found in the file that holds its deposit.
struct PaycheckLink {
    Str255 employee;           // the employee file
    LongWord postingDate = 0;  // the check's posting date
    LongInt net = 0;           // its net pay, cents
    LongInt first = 0;         // the sequence number of its first entry
    LongInt count = 0;         // its entry records
};

// The open-period state, kept aside and put back around a step that may fail.
struct PeriodState {
    int64_t hash = -1;
    int64_t amount = 0;
    LongInt count = 0;
    LongInt index = 1;
    bool completed = false;
    std::string name;                 // the period's transmit file; empty before one is begun
    std::vector<PaycheckLink> links;  // the paychecks in it
    std::string effective;            // its batch's effective entry date, YYMMDD
};
PeriodState SaveState();
void RestoreState(const PeriodState& state);

// A place in the transmit file to go back to: posting marks it before a
// paycheck's entries are appended (or a replaced check's entries taken out)
// and goes back to it when a later step of the posting fails: the file's
// bytes as they were, and a file begun since goes.
struct TransmitMark {
    PeriodState state;
    LongInt length = -1;  // the file's length, -1 when there was none
    // Its contents: read only when something other than an append is about
    // to change the file (until then they are its first `length` bytes), so
    // that marking a file costs nothing however many deposits it holds.
    struct Kept {
        std::string name;
        LongInt length = -1;
        std::optional<std::string> bytes;
    };
    std::shared_ptr<Kept> kept;
};
TransmitMark MarkTransmitFile();
OSErr RollBackTransmitFile(const TransmitMark& mark);

// The transmit file of the open period: "ACH Transmit File.txt", or, when a
// file of that name is waiting to be sent already, "ACH Transmit File
// YYYY-MM-DD X.txt" with the day and the file ID modifier of the new file. A
// transmit file is never deleted or written over: the person sends it and
// then moves it out of the folder.
std::string TransmitFileName();
// The files of the company folder that a posting or a deletion may change
// through the open period: its transmit file (also "ACH Transmit File.txt"
// when that is another), the file IDs and the direct-deposit settings.
std::vector<std::string> DepositFilesOfThePeriod();
// The transmit files in the company folder, by name ("ACH Transmit File….txt",
// whatever the case of its letters).
std::vector<std::string> TransmitFilesInFolder();

// Where the deposit of a posted direct-deposit check is: in the open period's
// file (which can still change), in a completed file waiting in the folder,
// or in no file there. Of two deposits of the employee's checks of the same
// posting date, the one of the check's net pay; with exactNet only that one.
struct DepositPlace {
    enum Kind { Nowhere, OpenFile, CompletedFile } kind = Nowhere;
    std::string file;
};
DepositPlace FindPaycheckDeposit(const Str255& employee, LongWord postingDate, LongInt net, bool exactNet = false);
// Takes a paycheck's entries out of the open period's file: the later
// entries' trace numbers, the totals and the links follow; a file left
// without entries goes. noErr when the file holds none of them.
OSErr RemovePaycheckDeposit(const Str255& employee, LongWord postingDate, LongInt net);
// Why a check whose deposit is in a completed file cannot be replaced or deleted.
std::string CompletedDepositRefusal(const DepositPlace& place, const std::string& checkDate,
                                    const std::string& employee, bool replacing);
// The effective entry date of a deposit of a check dated checkDate: the
// check's date moved to a banking day, or the open period's effective date
// when that is later (a deposit never reaches the account before its payday).
LongWord DepositEffectiveDate(LongWord checkDate);
// The first effective date a live deposit to account may have when the
// company's pre-note file announces it: three banking days after the
// pre-note settles (its batch's effective date, given in *settles); 0 when
// the file (or the account in it) is not there.
LongWord FirstLiveDayAfterPrenote(const ACHEmployeeRec& account, LongWord* settles = nullptr);
// Why the loaded employee's deposit of the check being posted must wait for
// a pre-note of one of the accounts it goes to (as the posting names it);
// empty when it may be written. Until then the account is paid as one not
// yet pre-noted is: no deposit is posted.
std::string PrenoteWaitProblem();

// A deposit of the pay histories that a waiting transmit file held.
struct HeldDeposit {
    std::string file;  // the transmit file, by the name it had
    PaycheckLink check;
};

// What the check of the waiting transmit files found.
struct WaitingFilesCheck {
    std::vector<std::string> setAside;          // the names the files set aside got
    std::vector<std::string> written;           // the new files written from the pay histories
    std::vector<HeldDeposit> withoutCheck;      // deposits whose check no pay history holds
};

// Every transmit file waiting in the company folder is read whole (record
// lengths, counts, entry hash, totals, blocking) and the list of the checks
// whose deposits it holds is compared with the file and with the pay
// histories. A file left without its control records (the program stopped
// in an open period) is completed from its own entries. A file that fails is
// renamed so that it is not sent ("DO NOT SEND ACH …"), and the deposits it
// held whose checks the pay histories hold are written into a new file; the
// person is told. afterRestore: the pay histories were just put back from a
// backup (the messages say so). Run at every start (after the start-up's
// login: before it, nothing is checked) and after a restore.
// What it has to say is shown at its end, in one message when there is more
// than two things to say. It asks nothing: the late file of a file set aside
// with nothing to write again is offered by AskLateFileQuestion (after a
// restore at once).
WaitingFilesCheck CheckWaitingTransmitFiles(bool afterRestore = false);
// Offers the late Direct Deposit file that the last check of the waiting
// files could not ask for before the login ("Make a late Direct Deposit file
// now?"), when allowed (the login may make the late file); the offer goes
// either way.
void AskLateFileQuestion(bool allowed);
// The deposits of the transmit files waiting in the company folder, as the
// list of checks kept with each file names them.
std::vector<HeldDeposit> DepositsOfWaitingFiles();
// The files named "ACH Transmit File….txt" and "DO NOT SEND ACH ….txt" in the
// company folder, as paths, for the closing lines of a run: the transmit
// files ready to be sent (read whole, completed), those that are not (left
// unfinished by a run that stopped, or unreadable: the next start completes
// or sets them aside), and those set aside.
std::vector<std::string> WaitingTransmitFilePaths();
std::vector<std::string> UnfinishedTransmitFilePaths();
std::vector<std::string> SetAsideTransmitFilePaths();

}  // namespace achsupport

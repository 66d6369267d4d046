// What the files of direct deposit share, and nothing else includes: the
// open period's state beside the globals of ACHSupport.h, the constants of
// the NACHA files and of the dialogs, and the helpers that read and write
// the files of the company folder. The work is in four files:
//   ACHSupport.cpp              the settings, the accounts, the banking days,
//                               the dialogs and what these helpers share;
//   ACHSupportBankFiles.cpp     writing the bank files (the entries of a
//                               paycheck, the records, the late file, the
//                               pre-notes) and taking a deposit out again;
//   ACHSupportWaitingFiles.cpp  the state of the waiting files: which there
//                               are, what a posting may change, and their
//                               check and repair against the books;
//   ACHSupportFileIDs.cpp       the file ID modifiers of the day.
#pragma once

#include "ledgers/ACHSupport.h"
#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>
#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "company/DiskUtils.h"
#include "company/EZEntryEditor.h"
#include "company/EditCompInfo.h"
#include "company/EditCompInfoScreen.h"
#include "ledgers/NewEditYTD.h"
#include "payrun/SetPrintUnit.h"
#include "platform/Snapshot.h"
#include "storage/PostingJournal.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/FieldLimits.h"
#include "platform/Files.h"
#include "platform/FolderNames.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/Utilities.h"

namespace achsupport {
// Why the open period's transmit file is not as its running totals say (read
// whole before a deposit is added and before it is completed); empty when it is.
std::string OpenFileProblem();
// The program appended `records` records that its running totals count
// (they were counted from `before`) to the open period's transmit file
// `name`: what OpenFileProblem saw of the file holds for it still, when the
// file grew by exactly those records.
void OpenFileAppended(const std::string& name, const PeriodState& before, std::size_t records);
// Sets the open period's transmit file aside (it failed: why) and writes the
// deposits of its checks that the pay histories hold into a new file, which
// stays open; the person is told.
void ReplaceDamagedOpenFile(const std::string& why);
// The days of a month (1 to 12) of a year.
int DaysInMonth(int year, int month);
}  // namespace achsupport

namespace achshared {

// The loaded employee's record kept aside by ACHSUPPORT_LOADTEMPACHSETTINGS,
// and the employee file whose record stands in its place.
extern Handle g_keptRecord;
extern bool g_tempLoaded;
extern Str255 g_tempFile;
// The open period's transmit file and the paychecks whose entries it holds.
extern std::string g_transmitName;
extern std::vector<achsupport::PaycheckLink> g_links;
// The posting date of the paycheck whose entries are written next; 0: the
// posting date of the check being posted.
extern LongWord g_entryDate;
// The effective entry date (YYMMDD) that the deposits of the open period's
// transmit file share; empty when none is begun.
extern std::string g_effective;
// The period's effective date as the settings give it (the transmission date
// plus the lead time): no deposit's batch is dated before it.
extern LongWord g_defaultEffective;
// While the dates dialog is asked for a deposit: the earliest effective date
// it may take (the deposit's own date).
extern LongWord g_earliestEffective;
// Deposits are written again from the pay histories: their files take the
// default dates without asking (the dates of the files they replace were
// asked when those were begun).
extern bool g_writingFromBooks;
// While the waiting files are checked at a start, what the person is told
// is gathered and shown together at the end (a start says what it did in
// one message when it has more than two things to say).
struct GatheredMessage {
    std::string text;
    bool stop;
};
extern std::vector<GatheredMessage>* g_gathered;
// The question a start could not ask before the login: a late file of the
// checks of a file set aside (the text that leads to it). Asked after a
// login that may make the late file.
extern std::string g_lateFileQuestion;
// Whether the person was told in this run that "ACH File IDs" cannot be kept.
extern bool g_toldFileIDs;
// While the waiting files are checked at a start: what their repair changes
// (a file set aside and its deposits written again with their lists and the
// day's file IDs, a list made again, an unfinished file completed or its
// deposits without a check taken out, an empty file deleted) is one change
// of the company's files, journaled from its first write, so that a stop
// anywhere in it leaves them as they were and the next start repairs them
// again: never a deposit in two sendable files, or in none.
struct WaitingFilesRepair {
    platform::FileSnapshot snapshot;
    bool begun = false;
    bool journaled = false;
};
extern WaitingFilesRepair* g_repair;

void ResetACHSupport();

// Reads the settings, resets the open period and sets its default dates.
void InitializePeriod();
// The batch's service class: "220" for credits only, else "200".
const char* ServiceClass();

constexpr OSType kACHCreator = FourCC("DivA");
constexpr OSType kTextFileType = FourCC("TEXT");
constexpr OSType kPrefsFileType = FourCC("pref");
constexpr ResType kHolidayListType = FourCC("STR#");
constexpr LongWord kSecondsPerDay = 86400;
constexpr LongInt kRecordBytes = 96;     // 94 characters, CR, LF
constexpr LongInt kBlockBytes = 960;     // ten records
constexpr SmallInt kFileIDCount = 36;    // A-Z, 0-9
// The widest numbers the records hold: the offset entry's amount (10 digits)
// bounds the batch total, the batch control's count (6 digits) the entries.
constexpr int64_t kMaxBatchAmount = 9999999999LL;
constexpr LongInt kMaxEntries = 999999;

constexpr SmallInt kPrefsDialog = 11310;
constexpr SmallInt kEmployeeDialog = 11311;
constexpr SmallInt kDatesDialog = 11312;
constexpr SmallInt kPayrollDateDialog = 19002;
constexpr SmallInt kReplaceAlert = 1059;
constexpr SmallInt kQuestionAlert = 1041;
constexpr SmallInt kPrenoteQuestionAlert = 13200;

// Items of the company settings dialog.
enum : DialogItemIndex {
    kPrefsOK = 1,
    kPrefsCancel = 2,
    kPrefsSavings = 8,
    kPrefsRouting = 9,
    kPrefsAccount = 10,
    kPrefsEntryDescription = 14,
    kPrefsDiscretionary = 15,
    kPrefsPrenote = 27,
    kPrefsDestination = 28,
    kPrefsDestinationName = 29,
    kPrefsOriginDFI = 30,
    kPrefsOriginName = 31,
    kPrefsSeparator1 = 33,
    kPrefsSeparator2 = 34,
    kPrefsLeadTime = 36,
    kPrefsCreditsOnly = 38,
};
// The settings dialog's explanations beside the fields, in the small system font.
constexpr DialogItemIndex kPrefsSmallTexts[] = {16, 17, 20, 24, 37};
// Items of the employee dialog.
enum : DialogItemIndex {
    kEmpOK = 1,
    kEmpCancel = 2,
    kEmpSavings = 7,
    kEmpPrenoted = 8,
    kEmpFrame = 15,
    kEmpRouting = 16,
    kEmpAccount = 17,
};
// Items of the dates dialog.
enum : DialogItemIndex { kDatesOK = 1, kDatesTransmit = 6, kDatesEffective = 7, kDatesDescriptive = 8 };
// Items of the payroll-date dialog.
enum : DialogItemIndex { kDateOK = 1, kDatePrompt = 2, kDateText = 3, kDateHidden4 = 4, kDateHidden5 = 5 };

inline constexpr const char* kFolderName = "Employee Files ƒ";

LongInt CompanyFolder();

// The names of the company folder's entries that begin with prefix (case
// ignored): looked up among the names alone, so that the cost does not grow
// with the employees' files beside them.
std::vector<std::string> NamesInFolderBeginningWith(const std::string& prefix);

// A file of the company folder is about to be changed by the repair of the
// waiting files (when one is under way): its journal begins now, before the
// first change, and keeps every file of the folder that the repair changes
// or makes. (Nothing is journaled for a check that changes nothing.)
void RepairComing();

bool Bit(LongInt word, SmallInt bit);
LongInt WithBit(LongInt word, SmallInt bit, bool on);

std::string Quoted(const std::string& s);

std::string DecimalText(int64_t n);

// n as exactly `width` digits (leading zeros; the rightmost digits when longer).
std::string Digits(int64_t n, std::size_t width);

ACHEmployeeRec* CurrentRecord();

Str255 LoadedEmployeeName();

NewCompRec Company();

// "1" followed by the digits of the company's federal EIN.
Str255 CompanyIdentification();

// The first eight digits of the originating DFI identification.
Str255 OriginDFI();

Str255 FirstEight(const Str255& routing);

// The employee file of the record that stands as the loaded one.
struct EmployeeFileRef {
    Str255 name;
    LongInt folder = 0;
};
EmployeeFileRef CurrentEmployeeFile();

// The 'ACHd' record of an employee file; nothing when missing or unreadable.
std::optional<ACHEmployeeRec> ReadAccount(const Str255& file, LongInt folder, ResID id);

// Adds or replaces resource (type, id) of the current resource file.
OSErr PutAccountResource(ResID id, const ACHEmployeeRec& rec);

// Whether the name is taken in the company folder: by a file (whether or not
// its companion can be read) or by a folder.
bool FileExists(const char* name);

OSErr DeleteFile(const char* name);

// A file of the company folder is about to be changed other than by an
// append (written whole, cut, deleted or renamed): the live marks of it
// (achsupport::MarkTransmitFile) keep its bytes as they were at the mark now.
void KeepMarkedBytes(const char* name);

// Opens a file of the company folder for reading and writing, made (with
// the given type) when missing.
OSErr OpenOrCreate(LongInt folder, const Str255& name, OSType type, SmallInt* ref);

// Writes the records at the end of the file (or, with fromStart, as its whole
// contents), each followed by CR LF. The file is created when missing. The
// platform puts the written copy in place at the close, so a failure leaves
// the file as it was. The first failing step's result.
OSErr WriteRecords(const char* name, const std::vector<ACHBlock>& records, bool fromStart);

// The length of a file of the company folder; -1 when it cannot be read.
LongInt FileLength(const char* name);

// Cuts a file of the company folder back to a length.
OSErr CutFile(const char* name, LongInt length);

// The file's Finder information as a transmit file's: 'TEXT', 'DivA', not invisible.
void MakeVisibleTextFile(const char* name);

std::string FileName(bool prenote);

// The whole data fork of a file of the company folder; nothing when it cannot be read.
std::optional<std::string> ReadWhole(const char* name);

// Whether the companion of a file of the company folder (its Finder
// information and resource fork) is there but cannot be read.
bool CompanionDamaged(const std::string& name);

// Writes a file of the company folder whole (made when missing).
OSErr WriteWhole(const char* name, const std::string& bytes);

constexpr ResType kLinksType = FourCC("ACHc");
constexpr ResID kLinksID = 128;

void PutBE(std::string& out, uint32_t v, int bytes);
uint32_t GetBE(const std::string& in, std::size_t& at, int bytes);

// The stored form: a 16-bit count, then for each paycheck the employee file
// name (length byte and text), the posting date, the net pay, the first
// sequence number (32 bits each) and the number of entries (16 bits).
std::string LinksBytes(const std::vector<achsupport::PaycheckLink>& links);

std::vector<achsupport::PaycheckLink> LinksOf(const std::string& in);

std::vector<achsupport::PaycheckLink> LoadLinks(const std::string& file);

// Keeps the paychecks with their file; a failure is logged (the file itself
// is sound without them).
void SaveLinks(const std::string& file, const std::vector<achsupport::PaycheckLink>& links);

bool SameLinks(const std::vector<achsupport::PaycheckLink>& a, const std::vector<achsupport::PaycheckLink>& b);

// Appends records that the running totals already count (they were counted
// from `before`). When the disk reports a failure the file is put back to
// its old length and the totals with it; should the new records stay in the
// file all the same (a failure after they reached it that cannot be undone),
// the totals keep counting them, so that the file and its totals always agree.
OSErr AppendCounted(const char* name, const std::vector<ACHBlock>& records, const achsupport::PeriodState& before);

void Tell(const std::string& text, bool stop);

// The file is ready; other transmit files in the folder are named too, for
// they may not have been sent yet.
std::string ReadyText(const std::string& file);

// The day of a moment as YYYYMMDD.
std::string DayKey(LongWord seconds);

SmallInt NumberOfModifier(char c);

// The highest file ID modifier of the day among the names of the files in
// the company folder ("ACH Transmit File 261218A.txt", "DO NOT SEND ACH
// 261218B.txt", whatever the case of their letters); 0 for none. Only the
// names of the day are looked at, not the employees' files beside them.
SmallInt LastModifierInFolder(LongWord now);

// The number of the day's last file ID modifier given out; 0 for none. The
// file that keeps it is a side file: the files of the folder count too.
SmallInt LastFileIDModifier(LongWord now);

// Writes the day's last file ID modifier into "ACH File IDs". A file there
// that cannot be read or written (its companion damaged) is made again.
OSErr RecordFileIDModifier(const std::string& record);

// Takes the next file ID modifier of the day for a new file and records it
// in "ACH File IDs" before the file is written, so that no later file of the
// day (in this run or another) uses it again. When it cannot be recorded
// (a folder at its name), the person is told what to do and the file is
// made all the same: the files of the folder keep the day's letters too.
OSErr TakeFileIDModifier(LongWord now, SmallInt& number);

// The name of a new transmit file: "ACH Transmit File.txt" when no file of
// that name waits in the folder, else one with the day (YYMMDD) and the file
// ID modifier (and a digit, should that be taken too).
std::string NewTransmitFileName(LongWord now, SmallInt modifier);

// The name the next transmit file begun now would get; empty when the day's
// file ID modifiers are used up.
std::string NextTransmitFileName();

// One entry of an account, counted into the running totals.
void FillEntry(ACHBlock& record, const ACHEmployeeRec& account, LongInt amount, bool prenote, const Str255& name);

// Why an originating DFI identification cannot be used; empty when it can:
// eight digits (not all zeros), or a whole routing number that passes its check.
std::string OriginDFIProblem(const Str255& dfi);

// Why the settings cannot make a file; empty when they can.
std::string PrefsProblem(const ACHPrefs& prefs);

// Why an account cannot be paid into; empty when it can.
std::string AccountProblem(const ACHEmployeeRec& account, const Str255& employee);

// One entry to write: the account, its amount and whether it is a pre-notification.
struct PlannedEntry {
    ACHEmployeeRec account;
    LongInt amount;
    bool prenote;
    SmallInt accountIndex;  // -1 the main account, else the further account's index
};

enum class WriteOutcome { Written, Refused, Failed };

// The entries of one paycheck: further accounts first (their fixed amounts as
// far as the net goes), then the main account with the rest.
std::vector<PlannedEntry> PlanEntries(const ACHEmployeeRec& main, const std::vector<ACHEmployeeRec>& further);

bool PeriodFileOpen();

// The effective entry date of a deposit as the batch header writes it.
std::string EffectiveText(LongWord checkDate);

// Makes the open period's transmit file ready for a deposit of a check dated
// checkDate: a file that is not as its totals say is set aside first (its
// deposits written again from the pay histories), and a file whose batch has
// another effective date is completed, so that the deposit begins a file of
// its own.
OSErr ReadyOpenFileFor(LongWord checkDate);

// Begins the transmit file of the open period when none is begun (or the one
// begun was completed already), its batch dated for a deposit of a check
// dated checkDate.
OSErr BeginTransmitFileIfNeeded(LongWord checkDate);

// The check date the loaded employee's deposit is written for.
LongWord EntryCheckDate();
// Marks accounts pre-noted once their pre-notification is in a written file.
void MarkPrenoted(const EmployeeFileRef& file, bool mainAccount, std::vector<ACHEmployeeRec> further,
                  const std::vector<SmallInt>& furtherIndexes);

// The loaded employee's entries for one paycheck (ACHSUPPORT_ACHWRITEINFO).
WriteOutcome WriteEmployeeEntries(bool& deposit);

Str255 DateText(LongWord seconds);

LongWord SecondsOf(const DateTimeRec& d);

// Checks one typed date of the dates dialog; true with the date when it is a
// banking day. Otherwise the user is told, the field shows the next banking
// day (when it was a date) and is selected.
bool CheckTypedDate(DialogPtr d, DialogItemIndex item, const char* what, DateTimeRec& date);

// Why the typed routing number of a settings dialog cannot be kept; empty when it can.
std::string TypedRoutingProblem(const Str255& text, bool emptyAllowed);

// The lead-time bit of the settings' flags (10 to 13); 10 (no lead time) when none is set.
SmallInt LeadBit(LongInt flags);

void DefaultPrefs(ACHPrefs& prefs);

OSErr WritePrefs(const ACHPrefs& prefs);

// The master record of an employee file; false when it cannot be read.
bool ReadMasterRecord(const Str255& name, NewRecord& rec);

// The employees of the company's list of all employees, in list order.
std::vector<EZEntryRec> AllEmployees();

// Employees looked at for a direct-deposit file that was not made, who share
// what kept them out of it: label ("Pre-noted already: ") and their names.
struct EmployeesLeftOut {
    std::string label;
    std::vector<std::string> names;
};
// The name an employee is shown by in a message: his master record's, else
// his file's.
std::string ShownName(const Str255& file, const NewRecord& rec);
// The message that says why a direct-deposit file was not made: lead, then
// each group that has employees, its label and their names (as many as the
// alert holds, the others counted), in the order given.
std::string NoFileText(const std::string& lead, const std::vector<EmployeesLeftOut>& groups);

// Every check of an employee's pay history posted on the day of `day`: its
// posting date and net pay.
struct CheckOfDay {
    LongWord postingDate;
    LongInt net;
};
std::vector<CheckOfDay> ChecksOfDay(const Str255& employee, LongWord day);

// Puts a master record in the place of the loaded one for the length of a scope.
class MasterRecordStandIn {
public:
    explicit MasterRecordStandIn(const NewRecord& rec) : kept_(GLOBALVARIABLES_MAINBLOCK) {
        standIn_ = NewHandle(sizeof rec);
        if (standIn_) {
            std::memcpy(*standIn_, &rec, sizeof rec);
            GLOBALVARIABLES_MAINBLOCK = standIn_;
        }
    }
    ~MasterRecordStandIn() {
        GLOBALVARIABLES_MAINBLOCK = kept_;
        if (standIn_) DisposeHandle(standIn_);
    }
    MasterRecordStandIn(const MasterRecordStandIn&) = delete;
    MasterRecordStandIn& operator=(const MasterRecordStandIn&) = delete;

private:
    Handle kept_;
    Handle standIn_ = nullptr;
};

}  // namespace achshared

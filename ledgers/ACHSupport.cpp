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

// ---------------------------------------------------------------------------
// State.

ACHPrefs ACHSUPPORT_G_ACH_PREFS{};
int64_t ACHSUPPORT_G_ACH_MASTERHASH = -1;
int64_t ACHSUPPORT_G_ACH_MASTERAMOUNT = 0;
LongInt ACHSUPPORT_G_ACH_MASTERCOUNT = 0;
LongInt ACHSUPPORT_G_ACH_MASTERINDEX = 1;
bool ACHSUPPORT_G_ACH_PRENOTE = false;
bool ACHSUPPORT_G_ACH_COMPLETED = false;
DateTimeRec ACHSUPPORT_G_ACHTRANSMITDATE{};
DateTimeRec ACHSUPPORT_G_ACHEFFECTIVEDATE{};
Str255 ACHSUPPORT_G_ACHDESCDATE;

namespace achsupport {
namespace {
// Why the open period's transmit file is not as its running totals say (read
// whole before a deposit is added and before it is completed); empty when it is.
std::string OpenFileProblem();
// Sets the open period's transmit file aside (it failed: why) and writes the
// deposits of its checks that the pay histories hold into a new file, which
// stays open; the person is told.
void ReplaceDamagedOpenFile(const std::string& why);
// The check of the waiting files (CheckWaitingTransmitFiles), its messages
// gathered by the caller: their repair is one change of the company's files.
WaitingFilesCheck CheckEachWaitingFile(bool afterRestore);
// Its checks and repairs, file by file.
WaitingFilesCheck RepairEachWaitingFile(bool afterRestore);
}  // namespace
}  // namespace achsupport

namespace {

// The loaded employee's record kept aside by ACHSUPPORT_LOADTEMPACHSETTINGS,
// and the employee file whose record stands in its place.
Handle g_keptRecord = nullptr;
bool g_tempLoaded = false;
Str255 g_tempFile;
// The open period's transmit file and the paychecks whose entries it holds.
std::string g_transmitName;
std::vector<achsupport::PaycheckLink> g_links;
// The posting date of the paycheck whose entries are written next; 0: the
// posting date of the check being posted.
LongWord g_entryDate = 0;
// The effective entry date (YYMMDD) that the deposits of the open period's
// transmit file share; empty when none is begun.
std::string g_effective;
// The period's effective date as the settings give it (the transmission date
// plus the lead time): no deposit's batch is dated before it.
LongWord g_defaultEffective = 0;
// While the dates dialog is asked for a deposit: the earliest effective date
// it may take (the deposit's own date).
LongWord g_earliestEffective = 0;
// Deposits are written again from the pay histories: their files take the
// default dates without asking (the dates of the files they replace were
// asked when those were begun).
bool g_writingFromBooks = false;
// While the waiting files are checked at a start, what the person is told
// is gathered and shown together at the end (a start says what it did in
// one message when it has more than two things to say).
struct GatheredMessage {
    std::string text;
    bool stop;
};
std::vector<GatheredMessage>* g_gathered = nullptr;
// The question a start could not ask before the login: a late file of the
// checks of a file set aside (the text that leads to it). Asked after a
// login that may make the late file.
std::string g_lateFileQuestion;
// Whether the person was told in this run that "ACH File IDs" cannot be kept.
bool g_toldFileIDs = false;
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
WaitingFilesRepair* g_repair = nullptr;

void ResetACHSupport() {
    ACHSUPPORT_G_ACH_PREFS = ACHPrefs{};
    ACHSUPPORT_G_ACH_MASTERHASH = -1;
    ACHSUPPORT_G_ACH_MASTERAMOUNT = 0;
    ACHSUPPORT_G_ACH_MASTERCOUNT = 0;
    ACHSUPPORT_G_ACH_MASTERINDEX = 1;
    ACHSUPPORT_G_ACH_PRENOTE = false;
    ACHSUPPORT_G_ACH_COMPLETED = false;
    ACHSUPPORT_G_ACHTRANSMITDATE = DateTimeRec{};
    ACHSUPPORT_G_ACHEFFECTIVEDATE = DateTimeRec{};
    ACHSUPPORT_G_ACHDESCDATE = Str255();
    g_keptRecord = nullptr;  // the handles belong to the memory layer, which is reset too
    g_tempLoaded = false;
    g_tempFile = Str255();
    g_transmitName.clear();
    g_links.clear();
    g_entryDate = 0;
    g_effective.clear();
    g_defaultEffective = 0;
    g_earliestEffective = 0;
    g_writingFromBooks = false;
    g_gathered = nullptr;
    g_lateFileQuestion.clear();
    g_toldFileIDs = false;
    g_repair = nullptr;
}
const GlobalReset kResetACHSupport(&ResetACHSupport);

// Reads the settings, resets the open period and sets its default dates.
void InitializePeriod();
// The batch's service class: "220" for credits only, else "200".
const char* ServiceClass();

// ---- Constants ----------------------------------------------------------------------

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

// ---- Small helpers -----------------------------------------------------------------------

LongInt CompanyFolder() { return GLOBALVARIABLES_ALTVREFS[1]; }

// The names of the company folder's entries that begin with prefix (case
// ignored): looked up among the names alone, so that the cost does not grow
// with the employees' files beside them.
std::vector<std::string> NamesInFolderBeginningWith(const std::string& prefix) {
    std::vector<std::string> out;
    std::vector<Str255> names;
    if (CompanyFolder() == 0 || platform::NamesBeginningWith(CompanyFolder(), Str255(prefix.c_str()), names) != noErr)
        return out;
    for (const Str255& name : names) out.push_back(name.utf8());
    return out;
}

// A file of the company folder is about to be changed by the repair of the
// waiting files (when one is under way): its journal begins now, before the
// first change, and keeps every file of the folder that the repair changes
// or makes. (Nothing is journaled for a check that changes nothing.)
void RepairComing() {
    WaitingFilesRepair* const repair = g_repair;
    if (!repair || repair->begun) return;
    repair->begun = true;
    repair->snapshot.addFolder(CompanyFolder());
    std::string whyNot;
    repair->journaled =
        postingjournal::Begin(repair->snapshot, "repairing the waiting Direct Deposit files", "", whyNot);
    // (As before the journal: the repair is still made, each of its steps named.)
    if (!repair->journaled)
        LogFailure("Direct deposit: the repair of the waiting files is made without its journal: " + whyNot, ioErr);
}

bool Bit(LongInt word, SmallInt bit) { return CARBONSUPPORT_BTST(word, bit); }
LongInt WithBit(LongInt word, SmallInt bit, bool on) {
    const LongInt mask = LongInt(uint32_t(1) << bit);
    return on ? (word | mask) : (word & ~mask);
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string DecimalText(int64_t n) { return std::to_string(n); }

// n as exactly `width` digits (leading zeros; the rightmost digits when longer).
std::string Digits(int64_t n, std::size_t width) {
    std::string s = std::to_string(n < 0 ? 0 : n);
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s.substr(s.size() - width);
}

ACHEmployeeRec* CurrentRecord() {
    if (!GLOBALVARIABLES_G_EMPLOYEEACHDATA) return nullptr;
    return *TypedHandle<ACHEmployeeRec>(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
}

Str255 LoadedEmployeeName() {
    if (!GLOBALVARIABLES_MAINBLOCK) return Str255();
    const NewRecord& r = **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK);
    return Str255(r.name);
}

NewCompRec Company() {
    if (!GLOBALVARIABLES_CURRENTCOMPANY) return NewCompRec{};
    return **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
}

// "1" followed by the digits of the company's federal EIN.
Str255 CompanyIdentification() {
    Str255 id("1");
    id += ACHSUPPORT_ACHSTRIPNONNUMS(Str255(Company().ein));
    return id;
}

// The first eight digits of the originating DFI identification.
Str255 OriginDFI() {
    const Str255 digits = ACHSUPPORT_ACHSTRIPNONNUMS(Str255(ACHSUPPORT_G_ACH_PREFS.originDFI));
    return Str255::fromBytes(digits.bytes().substr(0, 8));
}

Str255 FirstEight(const Str255& routing) {
    const Str255 digits = ACHSUPPORT_ACHSTRIPNONNUMS(routing);
    return Str255::fromBytes(digits.bytes().substr(0, 8));
}

// The employee file of the record that stands as the loaded one.
struct EmployeeFileRef {
    Str255 name;
    LongInt folder = 0;
};
EmployeeFileRef CurrentEmployeeFile() {
    if (g_tempLoaded) return {g_tempFile, CompanyFolder()};
    const LongInt folder = GLOBALVARIABLES_MAINVREFNUM ? GLOBALVARIABLES_MAINVREFNUM : CompanyFolder();
    return {Str255(GLOBALVARIABLES_G_CURRENTFILENAME), folder};
}

// The 'ACHd' record of an employee file; nothing when missing or unreadable.
std::optional<ACHEmployeeRec> ReadAccount(const Str255& file, LongInt folder, ResID id) {
    diskutils::EmployeeResFork fork(file, folder, fsRdPerm);
    if (!fork.ok()) return std::nullopt;
    fork.use();
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kACHResType, id, Str255("ACHEmployeeHndl"));
    if (!h) return std::nullopt;
    ACHEmployeeRec rec{};
    std::memcpy(&rec, *h, std::min<std::size_t>(sizeof rec, std::size_t(GetHandleSize(h))));
    ReleaseResource(h);
    return rec;
}

// Adds or replaces resource (type, id) of the current resource file.
OSErr PutAccountResource(ResID id, const ACHEmployeeRec& rec) {
    Handle h = Get1Resource(kACHResType, id);
    bool added = false;
    if (h) {
        SetHandleSize(h, sizeof rec);
        if (MemError() != noErr) {
            ReleaseResource(h);
            return memFullErr;
        }
    } else {
        h = NewHandle(sizeof rec);
        if (!h) return memFullErr;
        added = true;
    }
    std::memcpy(*h, &rec, sizeof rec);
    if (added) {
        AddResource(h, kACHResType, id, Str255());
        if (const OSErr err = ResError(); err != noErr) {
            DisposeHandle(h);
            return err;
        }
    }
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("ACHEmployeeHndl"));
    OSErr err = ResError();
    WriteResource(h);
    if (err == noErr) err = ResError();
    ReleaseResource(h);
    return err;
}

// ---- Files -----------------------------------------------------------------------------

// Whether the name is taken in the company folder: by a file (whether or not
// its companion can be read) or by a folder.
bool FileExists(const char* name) {
    CatInfo info;
    return CompanyFolder() != 0 && GetCatInfo(kVolumeRefNum, CompanyFolder(), 0, Str255(name), &info) == noErr;
}

OSErr DeleteFile(const char* name) {
    const OSErr err = HDelete(kVolumeRefNum, CompanyFolder(), Str255(name));
    return err == fnfErr ? OSErr(noErr) : err;
}

// Opens a file of the company folder for reading and writing, made (with
// the given type) when missing.
OSErr OpenOrCreate(LongInt folder, const Str255& name, OSType type, SmallInt* ref) {
    FInfo info{};
    if (HGetFInfo(kVolumeRefNum, folder, name, &info) != noErr) {
        if (const OSErr err = HCreate(kVolumeRefNum, folder, name, kACHCreator, type); err != noErr) return err;
    }
    return HOpenDF(kVolumeRefNum, folder, name, fsRdWrPerm, ref);
}

// Writes the records at the end of the file (or, with fromStart, as its whole
// contents), each followed by CR LF. The file is created when missing. The
// platform puts the written copy in place at the close, so a failure leaves
// the file as it was. The first failing step's result.
OSErr WriteRecords(const char* name, const std::vector<ACHBlock>& records, bool fromStart) {
    const LongInt folder = CompanyFolder();
    if (folder == 0) return dirNFErr;
    SmallInt ref = 0;
    if (const OSErr err = OpenOrCreate(folder, Str255(name), kTextFileType, &ref); err != noErr) return err;
    OSErr err = fromStart ? SetEOF(ref, 0) : SetFPos(ref, fsFromLEOF, 0);
    for (const ACHBlock& r : records) {
        if (err != noErr) break;
        err = ACHSUPPORT_PUTBLOCK(ref, r);
    }
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

// The length of a file of the company folder; -1 when it cannot be read.
LongInt FileLength(const char* name) {
    SmallInt ref = 0;
    if (HOpenDF(kVolumeRefNum, CompanyFolder(), Str255(name), fsRdPerm, &ref) != noErr) return -1;
    LongInt length = -1;
    if (GetEOF(ref, &length) != noErr) length = -1;
    FSClose(ref);
    return length;
}

// Cuts a file of the company folder back to a length.
OSErr CutFile(const char* name, LongInt length) {
    SmallInt ref = 0;
    OSErr err = HOpenDF(kVolumeRefNum, CompanyFolder(), Str255(name), fsRdWrPerm, &ref);
    if (err != noErr) return err;
    err = SetEOF(ref, std::max<LongInt>(length, 0));
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

// The file's Finder information as a transmit file's: 'TEXT', 'DivA', not invisible.
void MakeVisibleTextFile(const char* name) {
    FInfo info{};
    if (HGetFInfo(kVolumeRefNum, CompanyFolder(), Str255(name), &info) != noErr) return;
    const FInfo before = info;
    info.fdType = kTextFileType;
    info.fdCreator = kACHCreator;
    info.fdFlags = uint16_t(info.fdFlags & ~kIsInvisible);
    if (std::memcmp(&before, &info, sizeof info) != 0) HSetFInfo(kVolumeRefNum, CompanyFolder(), Str255(name), &info);
}

std::string FileName(bool prenote) { return prenote ? std::string(kACHPrenoteFileName) : achsupport::TransmitFileName(); }

// The whole data fork of a file of the company folder; nothing when it cannot be read.
std::optional<std::string> ReadWhole(const char* name) {
    std::string bytes;
    if (CompanyFolder() == 0 || carbonsupport::ReadWholeDataFork(CompanyFolder(), Str255(name), bytes) != noErr)
        return std::nullopt;
    return bytes;
}

// Whether the companion of a file of the company folder (its Finder
// information and resource fork) is there but cannot be read.
bool CompanionDamaged(const std::string& name) {
    FSSpec spec{};
    if (CompanyFolder() == 0 || FSMakeFSSpec(kVolumeRefNum, CompanyFolder(), Str255(name.c_str()), &spec) != noErr)
        return false;
    return platform::ResourceForkDamaged(spec);
}

// Writes a file of the company folder whole (made when missing).
OSErr WriteWhole(const char* name, const std::string& bytes) {
    const LongInt folder = CompanyFolder();
    if (folder == 0) return dirNFErr;
    SmallInt ref = 0;
    if (const OSErr err = OpenOrCreate(folder, Str255(name), kTextFileType, &ref); err != noErr) return err;
    OSErr err = SetEOF(ref, 0);
    LongInt count = LongInt(bytes.size());
    if (err == noErr && count > 0) err = FSWrite(ref, &count, bytes.data());
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

// ---- The paychecks of a transmit file -------------------------------------------------

constexpr ResType kLinksType = FourCC("ACHc");
constexpr ResID kLinksID = 128;

void PutBE(std::string& out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
uint32_t GetBE(const std::string& in, std::size_t& at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes && at < in.size(); ++i) v = (v << 8) | uint8_t(in[at++]);
    return v;
}

// The stored form: a 16-bit count, then for each paycheck the employee file
// name (length byte and text), the posting date, the net pay, the first
// sequence number (32 bits each) and the number of entries (16 bits).
std::string LinksBytes(const std::vector<achsupport::PaycheckLink>& links) {
    std::string out;
    PutBE(out, uint32_t(links.size()), 2);
    for (const achsupport::PaycheckLink& l : links) {
        const std::string name(l.employee.bytes().substr(0, 63));
        out.push_back(char(name.size()));
        out += name;
        PutBE(out, l.postingDate, 4);
        PutBE(out, uint32_t(l.net), 4);
        PutBE(out, uint32_t(l.first), 4);
        PutBE(out, uint32_t(l.count), 2);
    }
    return out;
}

std::vector<achsupport::PaycheckLink> LinksOf(const std::string& in) {
    std::vector<achsupport::PaycheckLink> links;
    std::size_t at = 0;
    const uint32_t n = GetBE(in, at, 2);
    for (uint32_t i = 0; i < n && at < in.size(); ++i) {
        achsupport::PaycheckLink l;
        const std::size_t length = uint8_t(in[at++]);
        if (at + length + 14 > in.size()) break;
        l.employee = Str255::fromBytes(in.substr(at, length));
        at += length;
        l.postingDate = GetBE(in, at, 4);
        l.net = LongInt(GetBE(in, at, 4));
        l.first = LongInt(GetBE(in, at, 4));
        l.count = LongInt(GetBE(in, at, 2));
        links.push_back(l);
    }
    return links;
}

std::vector<achsupport::PaycheckLink> LoadLinks(const std::string& file) {
    FSSpec spec{};
    if (FSMakeFSSpec(kVolumeRefNum, CompanyFolder(), Str255(file.c_str()), &spec) != noErr) return {};
    const SmallInt previous = CurResFile();
    const SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
    if (ref <= 0) return {};
    std::vector<achsupport::PaycheckLink> links;
    UseResFile(ref);
    if (Handle h = Get1Resource(kLinksType, kLinksID)) {
        links = LinksOf(std::string(*h, std::size_t(GetHandleSize(h))));
        ReleaseResource(h);
    }
    CloseResFile(ref);
    UseResFile(previous);
    return links;
}

// Keeps the paychecks with their file; a failure is logged (the file itself
// is sound without them).
void SaveLinks(const std::string& file, const std::vector<achsupport::PaycheckLink>& links) {
    FSSpec spec{};
    if (FSMakeFSSpec(kVolumeRefNum, CompanyFolder(), Str255(file.c_str()), &spec) != noErr) return;
    const SmallInt previous = CurResFile();
    SmallInt ref = FSpOpenResFile(&spec, fsRdWrPerm);
    if (ref <= 0) {
        FSpCreateResFile(&spec, kACHCreator, kTextFileType, 0);
        ref = FSpOpenResFile(&spec, fsRdWrPerm);
    }
    if (ref <= 0) {
        LogFailure("Direct deposit: the paychecks of " + file + " could not be kept with it", ResError());
        return;
    }
    UseResFile(ref);
    const std::string bytes = LinksBytes(links);
    Handle h = Get1Resource(kLinksType, kLinksID);
    OSErr err = noErr;
    if (h) {
        SetHandleSize(h, Size(bytes.size()));
        err = MemError();
    } else {
        h = NewHandle(Size(bytes.size()));
        if (h) {
            AddResource(h, kLinksType, kLinksID, Str255());
            err = ResError();
        } else {
            err = memFullErr;
        }
    }
    if (err == noErr && h) {
        std::memcpy(*h, bytes.data(), bytes.size());
        ChangedResource(h);
        WriteResource(h);
        err = ResError();
    }
    CloseResFile(ref);
    if (err == noErr) err = ResError();
    UseResFile(previous);
    if (err != noErr) LogFailure("Direct deposit: the paychecks of " + file + " could not be kept with it", err);
}

bool SameLinks(const std::vector<achsupport::PaycheckLink>& a, const std::vector<achsupport::PaycheckLink>& b) {
    return LinksBytes(a) == LinksBytes(b);
}

// Appends records that the running totals already count (they were counted
// from `before`). When the disk reports a failure the file is put back to
// its old length and the totals with it; should the new records stay in the
// file all the same (a failure after they reached it that cannot be undone),
// the totals keep counting them, so that the file and its totals always agree.
OSErr AppendCounted(const char* name, const std::vector<ACHBlock>& records, const achsupport::PeriodState& before) {
    const LongInt oldLength = FileLength(name);
    const OSErr err = WriteRecords(name, records, false);
    if (err == noErr) return noErr;
    LongInt now = FileLength(name);
    if (now != oldLength && oldLength >= 0 && CutFile(name, oldLength) == noErr) now = FileLength(name);
    if (now == oldLength) achsupport::RestoreState(before);
    return err;
}

// ---- Messages ------------------------------------------------------------------------

void Tell(const std::string& text, bool stop) {
    if (g_gathered) {
        g_gathered->push_back({text, stop});
        return;
    }
    if (stop)
        utilities::StopMessage(Str255(text));
    else
        utilities::NoteMessage(Str255(text));
}

// The file is ready; other transmit files in the folder are named too, for
// they may not have been sent yet.
std::string ReadyText(const std::string& file) {
    std::string text = "Your Direct Deposit file (" + Quoted(file) + ") is ready for transmission and is located in the " +
                       Quoted(kFolderName) + " folder of the current company folder.";
    std::string others;
    int count = 0;
    for (const std::string& name : achsupport::TransmitFilesInFolder()) {
        if (EqualString(Str255(name.c_str()), Str255(file.c_str()), false, false)) continue;
        others += (others.empty() ? "" : ", ") + Quoted(name);
        ++count;
    }
    if (count == 0) return text;
    // (The message holds 255 characters.)
    const std::string named = "  Not yet sent?  Also waiting there: " + others + ".";
    if (Str255(text.c_str()).size() + Str255(named.c_str()).size() <= 255) return text + named;
    return text + "  Not yet sent?  " + std::to_string(count) + " earlier Direct Deposit files wait there too.";
}

// ---- File ID modifier ------------------------------------------------------------------

// The day of a moment as YYYYMMDD.
std::string DayKey(LongWord seconds) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return Digits(d.year, 4) + Digits(d.month, 2) + Digits(d.day, 2);
}

SmallInt NumberOfModifier(char c) {
    if (c >= 'A' && c <= 'Z') return SmallInt(c - 'A' + 1);
    if (c >= '0' && c <= '9') return SmallInt(c - '0' + 27);
    return 0;
}

// The highest file ID modifier of the day among the names of the files in
// the company folder ("ACH Transmit File 261218A.txt", "DO NOT SEND ACH
// 261218B.txt", whatever the case of their letters); 0 for none. Only the
// names of the day are looked at, not the employees' files beside them.
SmallInt LastModifierInFolder(LongWord now) {
    const std::string day = DayKey(now).substr(2);
    SmallInt last = 0;
    for (const std::string prefix : {"ACH Transmit File ", "DO NOT SEND ACH "}) {
        for (const std::string& name : NamesInFolderBeginningWith(prefix + day)) {
            if (name.size() < prefix.size() + 7) continue;
            const char c = name[prefix.size() + 6];
            last = std::max(last, NumberOfModifier(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c));
        }
    }
    return last;
}

// The number of the day's last file ID modifier given out; 0 for none. The
// file that keeps it is a side file: the files of the folder count too.
SmallInt LastFileIDModifier(LongWord now) {
    SmallInt last = 0;
    SmallInt ref = 0;
    if (CompanyFolder() != 0 &&
        HOpenDF(kVolumeRefNum, CompanyFolder(), Str255(kACHFileIDsName), fsRdPerm, &ref) == noErr) {
        char buffer[16] = {};
        LongInt count = sizeof buffer;
        FSRead(ref, &count, buffer);
        FSClose(ref);
        if (count >= 9 && std::string(buffer, 8) == DayKey(now)) last = NumberOfModifier(buffer[8]);
    }
    return std::max(last, LastModifierInFolder(now));
}

// Writes the day's last file ID modifier into "ACH File IDs". A file there
// that cannot be read or written (its companion damaged) is made again.
OSErr RecordFileIDModifier(const std::string& record) {
    const LongInt folder = CompanyFolder();
    const Str255 name(kACHFileIDsName);
    const auto write = [&]() -> OSErr {
        SmallInt ref = 0;
        if (const OSErr err = OpenOrCreate(folder, name, kPrefsFileType, &ref); err != noErr) return err;
        OSErr err = SetEOF(ref, 0);
        LongInt count = LongInt(record.size());
        if (err == noErr) err = FSWrite(ref, &count, record.data());
        const OSErr closed = FSClose(ref);
        return err != noErr ? err : closed;
    };
    OSErr err = write();
    if (err == noErr) return noErr;
    CatInfo info;
    const bool isFile = GetCatInfo(kVolumeRefNum, folder, 0, name, &info) == noErr && !info.isFolder;
    if (isFile && HDelete(kVolumeRefNum, folder, name) == noErr) {
        err = write();
        if (err == noErr) {
            V11LOGGER_ADDTOLOGFILE(Str255("Made the file \"ACH File IDs\" again: it could not be read or written"));
            return noErr;
        }
    }
    return err;
}

// Takes the next file ID modifier of the day for a new file and records it
// in "ACH File IDs" before the file is written, so that no later file of the
// day (in this run or another) uses it again. When it cannot be recorded
// (a folder at its name), the person is told what to do and the file is
// made all the same: the files of the folder keep the day's letters too.
OSErr TakeFileIDModifier(LongWord now, SmallInt& number) {
    const LongInt folder = CompanyFolder();
    if (folder == 0) return dirNFErr;
    const std::string today = DayKey(now);
    const SmallInt last = LastFileIDModifier(now);
    if (last >= kFileIDCount) {
        Tell("Thirty-six Direct Deposit files have been made for this company today, which is as many as a bank "
             "accepts from one company in one day.  Please make the next one tomorrow.",
             true);
        return dupFNErr;
    }
    number = SmallInt(last + 1);
    const std::string record = today + achsupport::FileIDModifierChar(number);
    if (const OSErr err = RecordFileIDModifier(record); err != noErr) {
        LogFailure("Direct deposit: the file ID modifier could not be kept in \"ACH File IDs\"", err);
        if (!g_toldFileIDs) {
            g_toldFileIDs = true;
            Tell("The file " + Quoted(kACHFileIDsName) + " of the " + Quoted(kFolderName) +
                     " folder, which keeps the letters of the day's Direct Deposit files, cannot be written (error " +
                     DecimalText(err) + ").  Please move whatever is at that name out of the folder.  The Direct " +
                     "Deposit files are made all the same.",
                 true);
        }
    }
    return noErr;
}

// The name of a new transmit file: "ACH Transmit File.txt" when no file of
// that name waits in the folder, else one with the day (YYMMDD) and the file
// ID modifier (and a digit, should that be taken too).
std::string NewTransmitFileName(LongWord now, SmallInt modifier) {
    if (!FileExists(kACHTransmitFileName)) return kACHTransmitFileName;
    // "ACH Transmit File YYMMDDX.txt" (a file name holds 31 characters).
    const std::string base = "ACH Transmit File " + DayKey(now).substr(2) + achsupport::FileIDModifierChar(modifier);
    std::string name = base + ".txt";
    for (int n = 2; FileExists(name.c_str()) && n < 10; ++n) name = base + std::to_string(n) + ".txt";
    return name;
}

// The name the next transmit file begun now would get; empty when the day's
// file ID modifiers are used up.
std::string NextTransmitFileName() {
    unsigned long now = 0;
    GetDateTime(&now);
    const SmallInt last = LastFileIDModifier(LongWord(now));
    if (last >= kFileIDCount) return {};
    return NewTransmitFileName(LongWord(now), SmallInt(last + 1));
}

// ---- Entries -----------------------------------------------------------------------------

// One entry of an account, counted into the running totals.
void FillEntry(ACHBlock& record, const ACHEmployeeRec& account, LongInt amount, bool prenote, const Str255& name) {
    ACHSUPPORT_BLANKBLOCK(record);
    const bool savings = Bit(account.flags, achEmpSavings);
    const char* code = prenote ? (savings ? "33" : "23") : (savings ? "32" : "22");
    const Str255 bank = FirstEight(Str255(account.routing));
    ACHSUPPORT_FILLBLOCK(record, Str255("6"), false, 1, 1);
    ACHSUPPORT_FILLBLOCK(record, Str255(code), true, 2, 3);
    ACHSUPPORT_FILLBLOCK(record, bank, true, 4, 11);
    const char check[2] = {ACHSUPPORT_ACHGETCHECKDIG(bank), '\0'};
    ACHSUPPORT_FILLBLOCK(record, Str255(check), true, 12, 12);
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_ACHSTRIPNONNUMS(Str255(account.account)), false, 13, 29);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(prenote ? 0 : amount)), true, 30, 39);
    ACHSUPPORT_FILLBLOCK(record, name, false, 55, 76);
    ACHSUPPORT_FILLBLOCK(record, Str255("00"), true, 77, 78);
    ACHSUPPORT_FILLBLOCK(record, Str255("0"), true, 79, 79);
    ACHSUPPORT_FILLBLOCK(record, OriginDFI(), true, 80, 87);
    ACHSUPPORT_FILLBLOCK(record, Str255(Digits(ACHSUPPORT_G_ACH_MASTERINDEX, 7)), true, 88, 94);
    if (!prenote) ACHSUPPORT_G_ACH_MASTERAMOUNT += amount;
    ACHSUPPORT_ADDTOMASTERHASH(bank);
    ++ACHSUPPORT_G_ACH_MASTERINDEX;
}

// Why an originating DFI identification cannot be used; empty when it can:
// eight digits (not all zeros), or a whole routing number that passes its check.
std::string OriginDFIProblem(const Str255& dfi) {
    const bool digitsOnly = ACHSUPPORT_ACHSTRIPNONNUMS(dfi).size() == dfi.size();
    const bool good = digitsOnly && ((dfi.size() == 8 && dfi.bytes() != "00000000") ||
                                     (dfi.size() == 9 && ACHSUPPORT_ACHHANDLECHECKSUM(dfi)));
    if (good) return {};
    if (dfi.empty())
        return "The originating DFI identification is empty.  Please enter the first eight digits of your bank's "
               "routing number.";
    return "The originating DFI identification that you entered (" + dfi.utf8() +
           ") isn't the first eight digits of a bank routing number.  Please check it.";
}

// Why the settings cannot make a file; empty when they can.
std::string PrefsProblem(const ACHPrefs& prefs) {
    if (std::string p = achsupport::RoutingProblem(Str255(prefs.destination), "immediate destination"); !p.empty())
        return p;
    if (std::string p = OriginDFIProblem(Str255(prefs.originDFI)); !p.empty()) return p;
    const Str255 routing(prefs.routing);
    if (!(Bit(prefs.flags, achPrefsCreditsOnly) && routing.empty())) {
        if (std::string p = achsupport::RoutingProblem(routing); !p.empty()) return p;
    }
    return {};
}

// Why an account cannot be paid into; empty when it can.
std::string AccountProblem(const ACHEmployeeRec& account, const Str255& employee) {
    const std::string problem =
        achsupport::RoutingProblem(Str255(account.routing), "bank routing number of " + employee.utf8() + "'s account");
    if (!problem.empty()) return problem;
    if (ACHSUPPORT_ACHSTRIPNONNUMS(Str255(account.account)).empty())
        return "The bank account number of " + employee.utf8() +
               "'s Direct Deposit has no digits.  Please check it.";
    return {};
}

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
std::vector<PlannedEntry> PlanEntries(const ACHEmployeeRec& main, const std::vector<ACHEmployeeRec>& further) {
    std::vector<PlannedEntry> plan;
    const LongInt net = main.netAmount;  // packed fields are read by value
    int64_t remaining = std::max<LongInt>(net, 0);
    for (std::size_t i = 0; i < further.size(); ++i) {
        const ACHEmployeeRec& f = further[i];
        if (!Bit(f.flags, achEmpPrenoted)) {
            plan.push_back({f, 0, true, SmallInt(i)});
            continue;
        }
        const LongInt fixed = f.netAmount;
        const int64_t share = std::min<int64_t>(std::max<LongInt>(fixed, 0), remaining);
        if (share > 0) plan.push_back({f, LongInt(share), false, SmallInt(i)});
        remaining -= share;
    }
    if (!Bit(main.flags, achEmpPrenoted))
        plan.push_back({main, 0, true, -1});
    else if (remaining > 0)
        plan.push_back({main, LongInt(remaining), false, -1});
    return plan;
}

bool PeriodFileOpen() { return ACHSUPPORT_G_ACH_MASTERHASH != -1 && !ACHSUPPORT_G_ACH_COMPLETED; }

// The effective entry date of a deposit as the batch header writes it.
std::string EffectiveText(LongWord checkDate) {
    return std::string(ACHSUPPORT_RETURNDATE(achsupport::DepositEffectiveDate(checkDate)).bytes());
}

// Makes the open period's transmit file ready for a deposit of a check dated
// checkDate: a file that is not as its totals say is set aside first (its
// deposits written again from the pay histories), and a file whose batch has
// another effective date is completed, so that the deposit begins a file of
// its own.
OSErr ReadyOpenFileFor(LongWord checkDate) {
    if (!PeriodFileOpen()) return noErr;
    if (const std::string why = achsupport::OpenFileProblem(); !why.empty()) achsupport::ReplaceDamagedOpenFile(why);
    if (!PeriodFileOpen() || g_effective.empty() || g_effective == EffectiveText(checkDate)) return noErr;
    if (const OSErr err = ACHSUPPORT_ACHWRITEFOOTER(false); err != noErr) return err;
    V11LOGGER_ADDTOLOGFILE(Str255(("Completed the Direct Deposit file \"" + achsupport::TransmitFileName() +
                                   "\": the next deposit has another effective date")
                                      .c_str()));
    ACHSUPPORT_G_ACH_COMPLETED = true;
    return noErr;
}

// Begins the transmit file of the open period when none is begun (or the one
// begun was completed already), its batch dated for a deposit of a check
// dated checkDate.
OSErr BeginTransmitFileIfNeeded(LongWord checkDate) {
    if (PeriodFileOpen()) return noErr;
    const LongWord effective = achsupport::DepositEffectiveDate(checkDate);
    SecondsToDate(effective, &ACHSUPPORT_G_ACHEFFECTIVEDATE);
    if (!GLOBALVARIABLES_G_SCRIPTINGON && !g_writingFromBooks) {
        g_earliestEffective = effective;
        ACHSUPPORT_ACHGETDATES();
        g_earliestEffective = 0;
    }
    ACHSUPPORT_G_ACH_MASTERHASH = -1;
    ACHSUPPORT_G_ACH_COMPLETED = false;
    const OSErr err = ACHSUPPORT_ACHWRITEHEADER(false);
    if (err == noErr) g_effective = EffectiveText(checkDate);
    return err;
}

// Marks accounts pre-noted once their pre-notification is in a written file.
void MarkPrenoted(const EmployeeFileRef& file, bool mainAccount, std::vector<ACHEmployeeRec> further,
                  const std::vector<SmallInt>& furtherIndexes) {
    if (mainAccount) {
        const OSErr err = g_tempLoaded ? ACHSUPPORT_ACHUPDATEPRENOTESTATUSFIXEDFILE(file.name)
                                       : ACHSUPPORT_ACHUPDATEPRENOTESTATUS();
        if (err != noErr)
            LogFailure("Direct deposit: the pre-noted mark of " + file.name.utf8() + " was not saved", err);
    }
    if (furtherIndexes.empty()) return;
    for (SmallInt i : furtherIndexes) {
        ACHEmployeeRec& account = further[std::size_t(i)];
        account.flags = WithBit(account.flags, achEmpPrenoted, true);
    }
    if (const OSErr err = achsupport::WriteFurtherAccounts(file.name, file.folder, further); err != noErr)
        LogFailure("Direct deposit: the pre-noted marks of " + file.name.utf8() + "'s further accounts were not saved",
                   err);
}

// The loaded employee's entries for one paycheck (ACHSUPPORT_ACHWRITEINFO).
WriteOutcome WriteEmployeeEntries(bool& deposit) {
    deposit = false;
    GLOBALVARIABLES_THEERR = noErr;
    const ACHEmployeeRec* current = CurrentRecord();
    const Str255 employee = LoadedEmployeeName();
    if (!current) {
        KeepTheErr(paramErr);
        return WriteOutcome::Refused;
    }
    const ACHEmployeeRec main = *current;
    const EmployeeFileRef file = CurrentEmployeeFile();
    const std::vector<ACHEmployeeRec> further =
        file.name.empty() ? std::vector<ACHEmployeeRec>{} : achsupport::ReadFurtherAccounts(file.name, file.folder);

    std::string problem = AccountProblem(main, employee);
    for (const ACHEmployeeRec& f : further)
        if (problem.empty()) problem = AccountProblem(f, employee);
    if (problem.empty()) {
        if (const std::string p = PrefsProblem(ACHSUPPORT_G_ACH_PREFS); !p.empty())
            problem = p + "  (Direct Deposit settings of the company.)";
    }
    if (!problem.empty()) {
        Tell(problem + "  No Direct Deposit entry was written for " + employee.utf8() + ".", true);
        KeepTheErr(paramErr);
        return WriteOutcome::Refused;
    }

    const std::vector<PlannedEntry> plan = PlanEntries(main, further);
    // A net pay of zero or less deposits nothing: no entry, and no file is
    // begun for it.
    if (plan.empty()) {
        deposit = Bit(main.flags, achEmpPrenoted);
        return WriteOutcome::Written;
    }
    const LongWord checkDate = g_entryDate != 0       ? g_entryDate
                               : GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2
                                                       : GLOBALVARIABLES_TODAYSDATE;
    if (const OSErr err = ReadyOpenFileFor(checkDate); err != noErr) {
        KeepTheErr(err);
        LogFailure("Direct deposit: the transmit file could not be completed before a deposit of another date", err);
        return WriteOutcome::Failed;
    }
    int64_t adding = 0;
    for (const PlannedEntry& p : plan) adding += p.amount;
    const bool begun = ACHSUPPORT_G_ACH_MASTERHASH != -1 && !ACHSUPPORT_G_ACH_COMPLETED;
    const int64_t total = (begun ? ACHSUPPORT_G_ACH_MASTERAMOUNT : 0) + adding;
    const LongInt entries = (begun ? ACHSUPPORT_G_ACH_MASTERCOUNT : 0) + LongInt(plan.size()) + 1;
    if (total > kMaxBatchAmount || entries > kMaxEntries) {
        Tell("The Direct Deposit file cannot hold the deposit of " + employee.utf8() +
                 ": a file holds at most $99,999,999.99 and 999,999 entries.  Please send the file that is there "
                 "first.",
             true);
        KeepTheErr(paramErr);
        return WriteOutcome::Refused;
    }

    if (const OSErr err = BeginTransmitFileIfNeeded(checkDate); err != noErr) {
        KeepTheErr(err);
        LogFailure("Direct deposit: the transmit file could not be begun", err);
        return WriteOutcome::Failed;
    }
    deposit = Bit(main.flags, achEmpPrenoted);

    const achsupport::PeriodState before = achsupport::SaveState();
    std::vector<ACHBlock> records;
    for (const PlannedEntry& p : plan) {
        ACHBlock r{};
        FillEntry(r, p.account, p.amount, p.prenote, employee);
        ++ACHSUPPORT_G_ACH_MASTERCOUNT;
        records.push_back(r);
    }
    const std::string transmit = achsupport::TransmitFileName();
    if (const OSErr err = AppendCounted(transmit.c_str(), records, before); err != noErr) {
        deposit = false;
        KeepTheErr(err);
        LogFailure("Direct deposit: the entries of " + employee.utf8() + " were not written", err);
        return WriteOutcome::Failed;
    }
    // The paycheck is kept with the file, to be found there again.
    achsupport::PaycheckLink link;
    link.employee = file.name;
    link.postingDate = checkDate;
    link.net = main.netAmount;
    link.first = before.index;
    link.count = LongInt(records.size());
    g_links.push_back(link);
    SaveLinks(transmit, g_links);

    bool mainPrenote = false;
    std::vector<SmallInt> furtherPrenotes;
    for (const PlannedEntry& p : plan) {
        if (!p.prenote) continue;
        if (p.accountIndex < 0)
            mainPrenote = true;
        else
            furtherPrenotes.push_back(p.accountIndex);
    }
    if (mainPrenote || !furtherPrenotes.empty()) MarkPrenoted(file, mainPrenote, further, furtherPrenotes);
    return WriteOutcome::Written;
}

// ---- Dialog helpers ----------------------------------------------------------------------

Str255 DateText(LongWord seconds) {
    Str255 text;
    UTILITIES_DATESTRINGWRAPPER(seconds, 0, text, nullptr);
    return text;
}

LongWord SecondsOf(const DateTimeRec& d) {
    unsigned long s = 0;
    DateToSeconds(&d, &s);
    return LongWord(s);
}

// Checks one typed date of the dates dialog; true with the date when it is a
// banking day. Otherwise the user is told, the field shows the next banking
// day (when it was a date) and is selected.
bool CheckTypedDate(DialogPtr d, DialogItemIndex item, const char* what, DateTimeRec& date) {
    const Str255 typed = utilities::DialogItemString(d, item);
    DateTimeRec parsed{};
    if (!UTILITIES_MYSTRINGTODATE(typed, parsed)) {
        Tell("The " + Quoted(what) + " that you entered (" + typed.utf8() + ") isn't in the required MM/DD/YY" +
                 " format.  Please check it.",
             true);
        SelectDialogItemText(d, item, 0, 32767);
        return false;
    }
    const LongWord seconds = SecondsOf(parsed);
    const LongWord next = ACHSUPPORT_ACHNEXTVALIDDAY(seconds);
    if (!UTILITIES_SAMEDAY(seconds, next)) {
        Tell("The " + Quoted(what) + " that you entered (" + typed.utf8() +
                 ") isn't a valid banking day and has been updated to the next valid day.  Please check it.",
             true);
        utilities::SetDialogItemString(d, item, DateText(next));
        SelectDialogItemText(d, item, 0, 32767);
        return false;
    }
    SecondsToDate(seconds, &date);
    return true;
}

// Why the typed routing number of a settings dialog cannot be kept; empty when it can.
std::string TypedRoutingProblem(const Str255& text, bool emptyAllowed) {
    if (text.empty() && emptyAllowed) return {};
    return achsupport::RoutingProblem(text);
}

// The lead-time bit of the settings' flags (10 to 13); 10 (no lead time) when none is set.
SmallInt LeadBit(LongInt flags) {
    for (SmallInt b = achPrefsLeadNone; b <= achPrefsLead5; ++b)
        if (Bit(flags, b)) return b;
    return achPrefsLeadNone;
}

void DefaultPrefs(ACHPrefs& prefs) {
    prefs = ACHPrefs{};
    prefs.flags = WithBit(0, achPrefsLead3, true);
}

OSErr WritePrefs(const ACHPrefs& prefs) {
    const LongInt folder = CompanyFolder();
    if (folder == 0) return dirNFErr;
    const Str255 name(kACHPrefsFileName);
    FInfo info{};
    if (HGetFInfo(kVolumeRefNum, folder, name, &info) != noErr) {
        const OSErr err = HCreate(kVolumeRefNum, folder, name, kACHCreator, kPrefsFileType);
        if (err != noErr) return err;
    }
    SmallInt ref = 0;
    if (const OSErr err = HOpenDF(kVolumeRefNum, folder, name, fsRdWrPerm, &ref); err != noErr) return err;
    OSErr err = SetEOF(ref, 0);
    LongInt count = sizeof prefs;
    if (err == noErr) err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &prefs, Str255("ACHPrefs"));
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

// The master record of an employee file; false when it cannot be read.
bool ReadMasterRecord(const Str255& name, NewRecord& rec) {
    FSSpec spec{};
    if (DISKUTILS_EMPLOYEEFILESPEC(name, CompanyFolder(), &spec) != noErr) return false;
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return false;
    LongInt count = sizeof rec;
    const OSErr err = PAYROLLVARIABLES_ADJREAD(ref, &count, &rec, Str255("NewRecord"));
    FSClose(ref);
    return err == noErr && count == LongInt(sizeof rec);
}

// The employees of the company's list of all employees, in list order.
std::vector<EZEntryRec> AllEmployees() {
    Str255 list("Master List");
    if (GLOBALVARIABLES_THEDEFAULTS && !TheDefaults().fileNames[kFileEmployeeList].empty())
        list = Str255(TheDefaults().fileNames[kFileEmployeeList]);
    std::vector<EZEntryRec> entries;
    EZReadList(list, entries);
    return entries;
}

// Every check of an employee's pay history posted on the day of `day`: its
// posting date and net pay.
struct CheckOfDay {
    LongWord postingDate;
    LongInt net;
};
std::vector<CheckOfDay> ChecksOfDay(const Str255& employee, LongWord day) {
    std::vector<CheckOfDay> nets;
    const Str255 recs = DISKUTILS_RECSNAME(employee);
    FSSpec spec{};
    if (DISKUTILS_EMPLOYEEFILESPEC(recs, CompanyFolder(), &spec) != noErr) return nets;
    std::vector<YTDIndexRec> checks;
    {
        diskutils::EmployeeResFork fork(recs, CompanyFolder(), fsRdPerm);
        if (!fork.ok()) return nets;
        fork.use();
        const SmallInt count = Count1Resources(kYTDIndexType);
        for (SmallInt id = 1; id > 0 && id <= count; ++id) {
            Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kYTDIndexType, id, Str255("YTDIndexHndl"));
            if (!h) continue;
            YTDIndexRec index{};
            std::memcpy(&index, *h, std::min<std::size_t>(sizeof index, std::size_t(GetHandleSize(h))));
            ReleaseResource(h);
            if (UTILITIES_SAMEDAY(index.postingDate, day)) checks.push_back(index);
        }
    }
    if (checks.empty()) return nets;
    SmallInt ref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &ref) != noErr) return nets;
    for (const YTDIndexRec& c : checks) {
        LongInt gross = 0, net = 0;
        CalcGrossAndNet(gross, net, c.start, c.end, ref);
        nets.push_back({c.postingDate, net});
    }
    FSClose(ref);
    return nets;
}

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

}  // namespace

// ===========================================================================
// achsupport
// ===========================================================================

namespace achsupport {

std::string RoutingProblem(const Str255& text, const std::string& what) {
    if (text.empty()) return "The " + what + " is empty.  Please enter its nine digits.";
    const std::string shown = text.utf8();
    if (text.size() != 9 || ACHSUPPORT_ACHSTRIPNONNUMS(text).size() != 9)
        return "The " + what + " that you entered (" + shown + ") isn't nine digits.  Please check it.";
    if (!ACHSUPPORT_ACHHANDLECHECKSUM(text))
        return "The " + what + " that you entered (" + shown + ") failed the checksum.  Please check it.";
    return {};
}

std::string PrintableUpper(const Str255& text) {
    Str255 folded = text;
    UpperString(folded, false);
    std::string out;
    for (char ch : folded.bytes()) {
        const uint8_t c = uint8_t(ch);
        if (c >= 32 && c <= 126) out.push_back(char(c));
    }
    return out;
}

char FileIDModifierChar(SmallInt number) {
    if (number >= 1 && number <= 26) return char('A' + number - 1);
    if (number >= 27 && number <= 36) return char('0' + number - 27);
    return 'A';
}

std::vector<ACHEmployeeRec> ReadFurtherAccounts(const Str255& employeeFile, LongInt folder) {
    std::vector<ACHEmployeeRec> accounts;
    diskutils::EmployeeResFork fork(employeeFile, folder, fsRdPerm);
    if (!fork.ok()) return accounts;
    fork.use();
    for (SmallInt i = 1; i <= kACHMaxFurtherAccounts; ++i) {
        const ResID id = ResID(kACHMainAccountID + i);
        Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kACHResType, id, Str255("ACHEmployeeHndl"));
        if (!h) break;
        ACHEmployeeRec rec{};
        std::memcpy(&rec, *h, std::min<std::size_t>(sizeof rec, std::size_t(GetHandleSize(h))));
        ReleaseResource(h);
        accounts.push_back(rec);
    }
    return accounts;
}

OSErr WriteFurtherAccounts(const Str255& employeeFile, LongInt folder, const std::vector<ACHEmployeeRec>& accounts) {
    if (accounts.size() > std::size_t(kACHMaxFurtherAccounts)) return paramErr;
    diskutils::EmployeeResFork fork(employeeFile, folder, fsRdWrPerm);
    if (!fork.ok() && !fork.reopenWithNewMap()) return fnfErr;
    fork.use();
    OSErr err = noErr;
    for (SmallInt i = 1; i <= kACHMaxFurtherAccounts; ++i) {
        const ResID id = ResID(kACHMainAccountID + i);
        if (std::size_t(i) <= accounts.size()) {
            if (err == noErr) err = PutAccountResource(id, accounts[std::size_t(i) - 1]);
        } else if (Handle h = Get1Resource(kACHResType, id)) {
            RemoveResource(h);
            if (err == noErr) err = ResError();
            DisposeHandle(h);
        }
    }
    const OSErr closed = fork.close();
    return err != noErr ? err : closed;
}

namespace {

// 0 Sunday … 6 Saturday, of the proleptic Gregorian calendar.
int Weekday(int year, int month, int day) {
    static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// The n-th given weekday of a month (n = -1: the last).
int NthWeekday(int year, int month, int weekday, int n) {
    if (n < 0) {
        const int last = DaysInMonth(year, month);
        return last - (Weekday(year, month, last) - weekday + 7) % 7;
    }
    const int first = 1 + (weekday - Weekday(year, month, 1) + 7) % 7;
    return first + 7 * (n - 1);
}

}  // namespace

std::vector<MonthDay> BankHolidays(int year) {
    constexpr int kMonday = 1, kThursday = 4;
    std::vector<MonthDay> fixed = {{1, 1}, {7, 4}, {11, 11}, {12, 25}};
    if (year >= 2021) fixed.push_back({6, 19});  // Juneteenth, from 2021
    std::vector<MonthDay> days = {
        {1, NthWeekday(year, 1, kMonday, 3)},    // Birthday of Martin Luther King, Jr.
        {2, NthWeekday(year, 2, kMonday, 3)},    // Washington's Birthday
        {5, NthWeekday(year, 5, kMonday, -1)},   // Memorial Day
        {9, NthWeekday(year, 9, kMonday, 1)},    // Labor Day
        {10, NthWeekday(year, 10, kMonday, 2)},  // Columbus Day
        {11, NthWeekday(year, 11, kThursday, 4)},  // Thanksgiving Day
    };
    for (const MonthDay& f : fixed) {
        days.push_back(f);
        // A holiday on a Sunday is kept on the Monday after; one on a
        // Saturday is not moved (the banks are open the Friday before).
        if (Weekday(year, f.month, f.day) == 0) days.push_back({f.month, f.day + 1});
    }
    std::sort(days.begin(), days.end(),
              [](const MonthDay& a, const MonthDay& b) { return a.month != b.month ? a.month < b.month : a.day < b.day; });
    return days;
}

PeriodState SaveState() {
    return {ACHSUPPORT_G_ACH_MASTERHASH, ACHSUPPORT_G_ACH_MASTERAMOUNT, ACHSUPPORT_G_ACH_MASTERCOUNT,
            ACHSUPPORT_G_ACH_MASTERINDEX, ACHSUPPORT_G_ACH_COMPLETED, g_transmitName, g_links, g_effective};
}

void RestoreState(const PeriodState& state) {
    ACHSUPPORT_G_ACH_MASTERHASH = state.hash;
    ACHSUPPORT_G_ACH_MASTERAMOUNT = state.amount;
    ACHSUPPORT_G_ACH_MASTERCOUNT = state.count;
    ACHSUPPORT_G_ACH_MASTERINDEX = state.index;
    ACHSUPPORT_G_ACH_COMPLETED = state.completed;
    g_transmitName = state.name;
    g_links = state.links;
    g_effective = state.effective;
}

std::string TransmitFileName() { return g_transmitName.empty() ? std::string(kACHTransmitFileName) : g_transmitName; }

namespace {
// The files of the company folder whose names begin with prefix and end in
// ".txt", whatever the case of their letters (a file the bank could be sent
// is one whatever its name's case): only those names are looked at.
std::vector<std::string> TextFilesNamed(const std::string& prefix) {
    std::vector<std::string> names;
    for (const std::string& name : NamesInFolderBeginningWith(prefix)) {
        if (name.size() < prefix.size() + 4 ||
            !EqualString(Str255(name.substr(name.size() - 4).c_str()), Str255(".txt"), false, true))
            continue;
        CatInfo info;
        if (GetCatInfo(kVolumeRefNum, CompanyFolder(), 0, Str255(name.c_str()), &info) == noErr && info.isFolder)
            continue;
        names.push_back(name);
    }
    return names;
}
// The Linux paths of files of the company folder.
std::vector<std::string> PathsOf(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        FSSpec spec{};
        FSMakeFSSpec(kVolumeRefNum, CompanyFolder(), Str255(name.c_str()), &spec);
        paths.push_back(platform::PathOfSpec(spec));
    }
    return paths;
}
}  // namespace

std::vector<std::string> TransmitFilesInFolder() { return TextFilesNamed("ACH Transmit File"); }

namespace {
// The paycheck among the links: of the employee and posting date, the one of
// the net pay when there are several, else (unless the net pay must fit) the last.
std::optional<std::size_t> FindLink(const std::vector<PaycheckLink>& links, const Str255& employee, LongWord date,
                                    LongInt net, bool exactNet = false) {
    std::optional<std::size_t> found;
    bool netFits = false;
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (links[i].postingDate != date || !EqualString(links[i].employee, employee, false, false)) continue;
        const bool fits = links[i].net == net;
        if (exactNet && !fits) continue;
        if (fits || !netFits) found = i;
        netFits = netFits || fits;
    }
    return found;
}
}  // namespace

DepositPlace FindPaycheckDeposit(const Str255& employee, LongWord postingDate, LongInt net, bool exactNet) {
    DepositPlace place;
    const bool open = ACHSUPPORT_G_ACH_MASTERHASH != -1 && !ACHSUPPORT_G_ACH_COMPLETED;
    if (open && FindLink(g_links, employee, postingDate, net, exactNet)) {
        place.kind = DepositPlace::OpenFile;
        place.file = TransmitFileName();
        return place;
    }
    for (const std::string& name : TransmitFilesInFolder()) {
        if (open && EqualString(Str255(name.c_str()), Str255(TransmitFileName().c_str()), false, false)) continue;
        if (FindLink(LoadLinks(name), employee, postingDate, net, exactNet)) {
            place.kind = DepositPlace::CompletedFile;
            place.file = name;
            return place;
        }
    }
    return place;
}

OSErr RemovePaycheckDeposit(const Str255& employee, LongWord postingDate, LongInt net) {
    const bool open = ACHSUPPORT_G_ACH_MASTERHASH != -1 && !ACHSUPPORT_G_ACH_COMPLETED;
    if (!open) return noErr;
    const std::optional<std::size_t> at = FindLink(g_links, employee, postingDate, net);
    if (!at) return noErr;
    const std::string name = TransmitFileName();
    const std::optional<std::string> bytes = ReadWhole(name.c_str());
    if (!bytes || bytes->size() % kRecordBytes != 0) return KeepTheErr(bytes ? ioErr : fnfErr);
    std::vector<std::string> records;
    for (std::size_t i = 0; i < bytes->size(); i += kRecordBytes) records.push_back(bytes->substr(i, kRecordBytes));
    const PaycheckLink gone = g_links[*at];
    // Record 0 is the file header, 1 the batch header, entry n is record n + 1.
    const std::size_t from = std::size_t(gone.first) + 1;
    const std::size_t to = from + std::size_t(gone.count);
    if (gone.first < 1 || to > records.size()) return KeepTheErr(ioErr);
    for (std::size_t i = from; i < to; ++i)
        if (records[i][0] != '6') return KeepTheErr(ioErr);
    records.erase(records.begin() + std::ptrdiff_t(from), records.begin() + std::ptrdiff_t(to));

    // The later entries move up: their sequence numbers and the totals follow.
    int64_t hash = 0, amount = 0;
    LongInt count = 0;
    for (std::size_t i = 2; i < records.size(); ++i) {
        std::string& r = records[i];
        if (r[0] != '6') break;
        ++count;
        r.replace(87, 7, Digits(count, 7));
        hash = (hash + std::stoll(r.substr(3, 8))) % 10000000000LL;
        const std::string code = r.substr(1, 2);
        if (code == "22" || code == "32") amount += std::stoll(r.substr(29, 10));
    }
    std::vector<PaycheckLink> links = g_links;
    links.erase(links.begin() + std::ptrdiff_t(*at));
    for (PaycheckLink& l : links)
        if (l.first > gone.first) l.first -= gone.count;

    if (count == 0) {
        // The file held only this paycheck: it goes, as if never begun.
        if (const OSErr err = DeleteFile(name.c_str()); err != noErr) return KeepTheErr(err);
        RestoreState(PeriodState{});
        return KeepTheErr(noErr);
    }
    std::string joined;
    for (const std::string& r : records) joined += r;
    if (const OSErr err = WriteWhole(name.c_str(), joined); err != noErr) return KeepTheErr(err);
    ACHSUPPORT_G_ACH_MASTERHASH = hash;
    ACHSUPPORT_G_ACH_MASTERAMOUNT = amount;
    ACHSUPPORT_G_ACH_MASTERCOUNT = count;
    ACHSUPPORT_G_ACH_MASTERINDEX = count + 1;
    g_links = links;
    SaveLinks(name, g_links);
    return KeepTheErr(noErr);
}

std::string CompletedDepositRefusal(const DepositPlace& place, const std::string& checkDate,
                                    const std::string& employee, bool replacing) {
    return "The direct deposit of " + checkDate + " of " + employee + " is in the Direct Deposit file " +
           Quoted(place.file) + ", which has been completed for sending to your bank, so the check cannot be " +
           (replacing ? "replaced" : "deleted") + ".  If the file has been sent, move it out of the " +
           Quoted(kFolderName) + " folder first; if it has not, delete it, change the check and make the file " +
           "again with the late Direct Deposit file command of the File menu.";
}

namespace {

// What a transmit file in the folder holds, read whole.
struct LeftFile {
    enum Kind { Complete, Unfinished, Empty, Damaged } kind = Complete;
    std::string why;        // Damaged: what is wrong
    bool controlled = false;  // it has control records (it was completed)
    PeriodState state;      // Unfinished: its entries' totals
    std::string serviceClass, originDFI;
    std::vector<int64_t> amounts;  // the amount of each employee's entry, in order (0: a pre-notification)
    std::vector<std::string> entries;  // the employees' entry records, in the same order
    std::string effective;             // the batch's effective entry date, YYMMDD
};

bool AllDigits(const std::string& t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

LeftFile ReadLeftFile(const std::string& bytes) {
    LeftFile f;
    auto damaged = [&](const std::string& why) {
        f.kind = LeftFile::Damaged;
        f.why = why;
        return f;
    };
    if (bytes.empty()) {
        f.kind = LeftFile::Empty;
        return f;
    }
    std::vector<std::string> records;
    for (std::size_t i = 0; i + kRecordBytes <= bytes.size(); i += kRecordBytes) records.push_back(bytes.substr(i, 94));
    for (const std::string& r : records)
        if (r[0] == '8' || r[0] == '9') f.controlled = true;
    if (bytes.size() % kRecordBytes != 0) return damaged("its last record is cut off");
    for (std::size_t i = 0; i < records.size(); ++i)
        if (bytes.compare(i * kRecordBytes + 94, 2, "\r\n") != 0) return damaged("a record has no line end");
    if (records.size() < 2 || records[0][0] != '1' || records[1][0] != '5')
        return damaged("it does not begin with its file header and batch header");
    f.serviceClass = records[1].substr(1, 3);
    f.originDFI = records[1].substr(79, 8);
    f.effective = records[1].substr(69, 6);
    // The entries: the employees' deposits and pre-notifications, then (in a
    // completed file) the offset entry.
    int64_t hash = 0, credit = 0, debit = 0;
    LongInt count = 0;
    bool offset = false;
    std::size_t i = 2;
    for (; i < records.size() && records[i][0] == '6'; ++i) {
        const std::string& r = records[i];
        const std::string bank = r.substr(3, 8), amount = r.substr(29, 10), sequence = r.substr(87, 7);
        const std::string entry = "entry " + std::to_string(count + 1);
        if (!AllDigits(bank) || !AllDigits(amount) || !AllDigits(sequence)) return damaged(entry + " cannot be read");
        if (std::stoll(sequence) != count + 1) return damaged("its entries are not in sequence");
        if (offset) return damaged("an entry follows its offset entry");
        const std::string code = r.substr(1, 2);
        if (code == "22" || code == "32") {
            credit += std::stoll(amount);
            f.amounts.push_back(std::stoll(amount));
            f.entries.push_back(r);
        } else if (code == "23" || code == "33") {
            f.amounts.push_back(0);
            f.entries.push_back(r);
        } else if (f.controlled && (code == "27" || code == "37")) {
            debit = std::stoll(amount);
            offset = true;
        } else {
            return damaged(entry + " is not a deposit");
        }
        hash = (hash + std::stoll(bank)) % 10000000000LL;
        ++count;
    }
    if (!f.controlled) {
        if (i < records.size()) return damaged("entry " + std::to_string(i - 1) + " cannot be read");
        PeriodState& st = f.state;
        st.hash = hash;
        st.amount = credit;
        st.count = count;
        st.index = count + 1;
        f.kind = count == 0 ? LeftFile::Empty : LeftFile::Unfinished;
        return f;
    }
    // A completed file: its control records must say what its entries hold.
    if (offset && debit != credit) return damaged("its offset entry does not balance its deposits");
    if (i >= records.size()) return damaged("it is cut short before its batch control record");
    const std::string& bc = records[i++];
    const auto number = [](const std::string& r, std::size_t first, std::size_t last) -> int64_t {
        const std::string t = r.substr(first - 1, last - first + 1);
        return AllDigits(t) ? std::stoll(t) : -1;
    };
    if (bc[0] != '8' || bc.substr(1, 3) != f.serviceClass || number(bc, 5, 10) != count ||
        number(bc, 11, 20) != hash || number(bc, 21, 32) != debit || number(bc, 33, 44) != credit ||
        bc.substr(87, 7) != records[1].substr(87, 7))
        return damaged("its batch control record does not agree with its entries");
    if (i >= records.size()) return damaged("it is cut short before its file control record");
    const std::string& fc = records[i++];
    if (fc[0] != '9' || number(fc, 2, 7) != 1 || number(fc, 14, 21) != count || number(fc, 22, 31) != hash ||
        number(fc, 32, 43) != debit || number(fc, 44, 55) != credit)
        return damaged("its file control record does not agree with its entries");
    for (; i < records.size(); ++i)
        if (records[i] != std::string(94, '9')) return damaged("a record follows its file control record");
    if (records.size() % 10 != 0 || number(fc, 8, 13) != int64_t(records.size() / 10))
        return damaged("it is cut short: it is not whole blocks of ten records");
    return f;
}

// Why a transmit file does not hold what its list of checks says was written
// into it (each check's entries its own); empty when it does, or when it has
// no list (its entries are then compared with the books).
std::string LinksProblem(const LeftFile& f, const std::vector<PaycheckLink>& links) {
    if (links.empty()) return {};
    if (f.amounts.empty())
        return "it is empty, though " + std::to_string(links.size()) +
               (links.size() == 1 ? " check's deposit was" : " checks' deposits were") + " written into it";
    std::vector<int> owners(f.amounts.size(), 0);
    for (const PaycheckLink& l : links) {
        Str255 date;
        DateString(l.postingDate, shortDate, date);
        const std::string which = "the deposit of " + l.employee.utf8() + " of " + date.utf8();
        if (l.first < 1 || l.count < 1 || std::size_t(l.first - 1 + l.count) > f.amounts.size())
            return "it no longer holds " + which;
        for (LongInt e = l.first - 1; e < l.first - 1 + l.count; ++e) ++owners[std::size_t(e)];
    }
    if (std::any_of(owners.begin(), owners.end(), [](int n) { return n != 1; }))
        return "its entries are not those of its checks";
    return {};
}

// The books as the waiting transmit files are compared with them: the
// direct-deposit checks of the pay histories, and which file holds the
// deposit of each. Every deposit of the books stands in one sendable file at
// most: the files are compared together.
class DepositBooks {
public:
    struct Check {
        SmallInt id = 0;
        LongWord postingDate = 0;
        LongInt net = 0;
    };
    // The direct-deposit checks of an employee's pay history; nullptr when it
    // cannot be read (a pay history that is not there holds none).
    const std::vector<Check>* checksOf(const Str255& employee) {
        for (Employee& e : employees_)
            if (EqualString(e.file, employee, false, false)) return e.readable ? &e.checks : nullptr;
        Employee e;
        e.file = employee;
        OSErr err = noErr;
        const std::vector<setprintunit::PostedCheck> history =
            setprintunit::ReadPayHistory(employee, CompanyFolder(), &err);
        e.readable = err == noErr || err == fnfErr;
        for (const setprintunit::PostedCheck& c : history)
            if (c.index.checkNumber == kDirectDepositCheckNumber)
                e.checks.push_back({c.id, c.index.postingDate, neweditytd::NetPayOfRows(c.rows)});
        employees_.push_back(e);
        return employees_.back().readable ? &employees_.back().checks : nullptr;
    }
    // The transmit file that holds the deposit of the check; empty when none does.
    std::string holder(const Str255& employee, SmallInt id) const {
        for (const Claim& c : claims_)
            if (c.id == id && EqualString(c.employee, employee, false, false)) return c.file;
        return {};
    }
    void claim(const Str255& employee, SmallInt id, const std::string& file) { claims_.push_back({employee, id, file}); }
    // The deposits a file held are now in another.
    void moveClaims(const std::string& from, const std::string& to) {
        for (Claim& c : claims_)
            if (c.file == from) c.file = to;
    }

    // The check of the books whose deposit the link names: of the employee,
    // posted that day, of that net pay, its deposit in no other file. The
    // file that holds it already goes to `elsewhere`. Nothing when there is
    // none (or when the pay history cannot be read: unreadable).
    std::optional<Check> checkOf(const PaycheckLink& l, std::string* elsewhere = nullptr, bool* unreadable = nullptr) {
        const std::vector<Check>* checks = checksOf(l.employee);
        if (unreadable) *unreadable = checks == nullptr;
        if (!checks) return std::nullopt;
        for (const Check& c : *checks) {
            if (c.postingDate != l.postingDate || c.net != l.net) continue;
            const std::string held = holder(l.employee, c.id);
            if (held.empty()) return c;
            if (elsewhere) *elsewhere = held;
        }
        return std::nullopt;
    }

    // The entry fields of an employee's accounts: the main one first.
    const std::vector<ACHEmployeeRec>& accountsOf(const Str255& employee) {
        for (Accounts& a : accounts_)
            if (EqualString(a.file, employee, false, false)) return a.accounts;
        Accounts a;
        a.file = employee;
        if (const std::optional<ACHEmployeeRec> main = ReadAccount(employee, CompanyFolder(), kACHMainAccountID)) {
            a.accounts.push_back(*main);
            for (const ACHEmployeeRec& f : ReadFurtherAccounts(employee, CompanyFolder())) a.accounts.push_back(f);
        }
        accounts_.push_back(a);
        return accounts_.back().accounts;
    }

private:
    struct Employee {
        Str255 file;
        bool readable = true;
        std::vector<Check> checks;
    };
    struct Accounts {
        Str255 file;
        std::vector<ACHEmployeeRec> accounts;
    };
    struct Claim {
        Str255 employee;
        SmallInt id = 0;
        std::string file;
    };
    std::deque<Employee> employees_;  // (what was handed out stays where it is)
    std::deque<Accounts> accounts_;
    std::vector<Claim> claims_;
};

// Whether an entry record pays into the account: its bank (routing number
// and check digit), its account number and its kind (checking or savings).
bool EntryIsOfAccount(const std::string& entry, const ACHEmployeeRec& account) {
    ACHBlock expected{};
    ACHSUPPORT_BLANKBLOCK(expected);
    const Str255 bank = FirstEight(Str255(account.routing));
    const char check[2] = {ACHSUPPORT_ACHGETCHECKDIG(bank), '\0'};
    ACHSUPPORT_FILLBLOCK(expected, bank, true, 4, 11);
    ACHSUPPORT_FILLBLOCK(expected, Str255(check), true, 12, 12);
    ACHSUPPORT_FILLBLOCK(expected, ACHSUPPORT_ACHSTRIPNONNUMS(Str255(account.account)), false, 13, 29);
    const std::string fields(expected.begin() + 3, expected.begin() + 29);
    const bool savings = entry[1] == '3';
    return entry.compare(3, 26, fields) == 0 && savings == Bit(account.flags, achEmpSavings);
}

// "entry 2 ($1,000.00 to MARIA LOPEZ)", as the person reads it.
std::string EntryText(const LeftFile& f, std::size_t e) {
    Str255 amount;
    UTILITIES_DOLLARTOSTRING(f.amounts[e], amount, 2);
    std::string name = f.entries[e].substr(54, 22);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return "entry " + std::to_string(e + 1) + " ($" + amount.utf8() + " to " + name + ")";
}

// The effective entry date no deposit of a check posted on postingDate may precede.
std::string PaydayText(LongWord postingDate) {
    return std::string(ACHSUPPORT_RETURNDATE(ACHSUPPORT_ACHNEXTVALIDDAY(postingDate)).bytes());
}

// Why the deposits of a waiting file are not exactly those of the checks of
// the books that wrote them (employee, accounts, amounts, date), or are in
// another waiting file already; empty when they are, and the checks are
// then the file's in the books.
std::string BooksProblem(const std::string& name, const LeftFile& f, const std::vector<PaycheckLink>& links,
                         DepositBooks& books) {
    std::vector<std::pair<Str255, SmallInt>> claims;
    for (const PaycheckLink& l : links) {
        Str255 date;
        DateString(l.postingDate, shortDate, date);
        const std::string which = "the deposit of " + l.employee.utf8() + " of " + date.utf8();
        // Its deposits add up to exactly its check's net pay (the employee's
        // main account, which every deposit reaches, takes what the further
        // accounts leave).
        int64_t sum = 0;
        for (LongInt e = l.first - 1; e < l.first - 1 + l.count; ++e) sum += f.amounts[std::size_t(e)];
        if (sum != l.net) return which + " is not the amount of its check";
        std::string elsewhere;
        bool unreadable = false;
        const std::optional<DepositBooks::Check> check = books.checkOf(l, &elsewhere, &unreadable);
        if (unreadable) continue;  // (named where the pay history is read)
        if (!check && !elsewhere.empty())
            return which + " is in " + Quoted(elsewhere) + " too";
        if (!check) return which + " is not that of a direct deposit in the pay history";
        for (const auto& [employee, id] : claims)
            if (id == check->id && EqualString(employee, l.employee, false, false))
                return which + " is in it twice";
        claims.emplace_back(l.employee, check->id);
        if (f.effective < PaydayText(l.postingDate)) return which + " is dated before its payday";
        const std::vector<ACHEmployeeRec>& accounts = books.accountsOf(l.employee);
        for (LongInt e = l.first - 1; e < l.first - 1 + l.count; ++e) {
            const std::string& entry = f.entries[std::size_t(e)];
            if (std::none_of(accounts.begin(), accounts.end(),
                             [&](const ACHEmployeeRec& a) { return EntryIsOfAccount(entry, a); }))
                return which + " goes to an account that is not the employee's";
        }
    }
    for (const auto& [employee, id] : claims) books.claim(employee, id, name);
    return {};
}

// The link of a check of the books to the run of a file's entries [first, end).
PaycheckLink LinkOfRun(const Str255& employee, const DepositBooks::Check& check, std::size_t first,
                       std::size_t end) {
    PaycheckLink l;
    l.employee = employee;
    l.postingDate = check.postingDate;
    l.net = check.net;
    l.first = LongInt(first + 1);
    l.count = LongInt(end - first);
    return l;
}

// The checks of the books whose deposits the entries of a file without its
// list of checks are: each run of entries into the accounts of one employee,
// up to his main account, is the deposit of a check of his of exactly that
// amount, paid before the batch's date, whose deposit no other file holds
// (the latest such). The entries that are the deposit of no check are named
// in why; a run into an employee's accounts of another amount than any check
// of his goes to changedOut as the deposit of the books it stands for (his
// latest check paid before the batch's date whose deposit no file holds).
std::vector<PaycheckLink> LinksFromEntries(const LeftFile& f, DepositBooks& books, std::string& why,
                                           std::vector<PaycheckLink>* changedOut = nullptr) {
    std::vector<PaycheckLink> links;
    std::vector<Str255> employees;
    for (const EZEntryRec& entry : AllEmployees()) employees.push_back(Str255::fromBytes(entry.name.bytes()));
    std::vector<std::pair<Str255, SmallInt>> taken;
    std::size_t e = 0;
    while (e < f.entries.size()) {
        // Whose account the entry pays into.
        const Str255* owner = nullptr;
        for (const Str255& employee : employees) {
            const std::vector<ACHEmployeeRec>& accounts = books.accountsOf(employee);
            if (std::any_of(accounts.begin(), accounts.end(),
                            [&](const ACHEmployeeRec& a) { return EntryIsOfAccount(f.entries[e], a); })) {
                owner = &employee;
                break;
            }
        }
        if (!owner) {
            if (why.empty()) why = EntryText(f, e) + " is to no employee's account";
            ++e;
            continue;
        }
        const std::vector<ACHEmployeeRec>& accounts = books.accountsOf(*owner);
        const std::size_t first = e;
        int64_t sum = 0;
        for (; e < f.entries.size(); ++e) {
            const auto of = [&](const ACHEmployeeRec& a) { return EntryIsOfAccount(f.entries[e], a); };
            if (std::none_of(accounts.begin(), accounts.end(), of)) break;
            sum += f.amounts[e];
            if (of(accounts.front())) {
                ++e;
                break;
            }
        }
        std::optional<DepositBooks::Check> found;
        // Of another amount: the employee's deposit of the books that the
        // run stands for (the latest paid before the batch's date that no
        // file holds), to be written again when the file is set aside.
        std::optional<DepositBooks::Check> changed;
        std::string elsewhere;
        if (const std::vector<DepositBooks::Check>* checks = books.checksOf(*owner))
            for (const DepositBooks::Check& c : *checks) {
                if (f.effective < PaydayText(c.postingDate)) continue;
                if (const std::string held = books.holder(*owner, c.id); !held.empty()) {
                    if (c.net == sum) elsewhere = held;
                    continue;
                }
                bool used = false;
                for (const auto& [employee, id] : taken)
                    if (id == c.id && EqualString(employee, *owner, false, false)) used = true;
                if (used) continue;
                if (c.net == sum && (!found || c.postingDate >= found->postingDate)) found = c;
                if (c.net != sum && (!changed || c.postingDate >= changed->postingDate)) changed = c;
            }
        if (!found) {
            if (why.empty())
                why = EntryText(f, first) +
                      (elsewhere.empty() ? " is no check's deposit" : " is in " + Quoted(elsewhere) + " already");
            if (elsewhere.empty() && changed && changedOut)
                changedOut->push_back(LinkOfRun(*owner, *changed, first, e));
            continue;
        }
        taken.emplace_back(*owner, found->id);
        links.push_back(LinkOfRun(*owner, *found, first, e));
    }
    return links;
}

// Why a transmit file (begun or completed) breaks the rules of its format
// as the program writes it, so that the bank would refuse it; empty when it
// does not. Its totals and sequence are ReadLeftFile's; this is the rest: the
// company identification of the file header and of the batch, the batch's
// originating bank in the batch records and in every trace number (those of
// the settings), the effective entry date (a date), and no addenda record
// (the program writes none).
std::string FormatProblem(const std::string& bytes) {
    std::vector<std::string> records;
    for (std::size_t i = 0; i + kRecordBytes <= bytes.size(); i += kRecordBytes) records.push_back(bytes.substr(i, 94));
    if (records.size() < 2) return {};
    const std::string& fh = records[0];
    const std::string& bh = records[1];
    const auto field = [](const std::string& r, std::size_t first, std::size_t last) {
        return r.substr(first - 1, last - first + 1);
    };
    const auto quoted = [](const std::string& t) {
        std::string trimmed = t;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        return Quoted(trimmed);
    };
    if (field(fh, 2, 3) != "01" || field(fh, 35, 37) != "094" || field(fh, 38, 39) != "10" || field(fh, 40, 40) != "1")
        return "its file header is not one the program writes";
    if (NumberOfModifier(fh[33]) == 0)
        return "its file ID modifier " + quoted(field(fh, 34, 34)) + " is not a letter or digit";
    const std::string company = field(bh, 41, 50);
    if (field(fh, 14, 23) != company)
        return "its file header's company identification " + quoted(field(fh, 14, 23)) + " is not its batch's " +
               quoted(company);
    ACHBlock expected{};
    ACHSUPPORT_BLANKBLOCK(expected);
    ACHSUPPORT_FILLBLOCK(expected, CompanyIdentification(), false, 41, 50);
    const std::string ours(expected.begin() + 40, expected.begin() + 50);
    if (CompanyIdentification().size() > 1 && company != ours)
        return "its company identification " + quoted(company) + " is not that of the company (" + quoted(ours) + ")";
    if (field(bh, 51, 53) != "PPD" || field(bh, 79, 79) != "1" || field(bh, 88, 94) != "0000001")
        return "its batch header is not one the program writes";
    const std::string effective = field(bh, 70, 75);
    const bool dateDigits = AllDigits(effective);
    const int month = dateDigits ? std::stoi(effective.substr(2, 2)) : 0;
    const int day = dateDigits ? std::stoi(effective.substr(4, 2)) : 0;
    if (!dateDigits || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(2000 + std::stoi(effective.substr(0, 2)), month))
        return "its effective entry date " + quoted(effective) + " is not a date";
    const std::string bank = field(bh, 80, 87);
    const std::string settings(OriginDFI().bytes());
    if (!settings.empty() && bank != settings)
        return "its batch's originating bank " + quoted(bank) + " is not that of the Direct Deposit settings (" +
               quoted(settings) + ")";
    for (std::size_t i = 2; i < records.size(); ++i) {
        const std::string& r = records[i];
        if (r[0] == '6') {
            const std::string entry = "entry " + std::to_string(i - 1);
            if (r[78] != '0') return entry + " says an addenda record follows it, but none does";
            if (field(r, 80, 87) != bank)
                return entry + "'s trace number is of the bank " + quoted(field(r, 80, 87)) + ", not the batch's " +
                       quoted(bank);
        } else if (r[0] == '8') {
            if (field(r, 45, 54) != company || field(r, 80, 87) != bank)
                return "its batch control record is not of its batch's company and bank";
        } else if (r[0] != '9') {
            return "record " + std::to_string(i + 1) + " is of no kind the program writes";
        }
    }
    return {};
}

// Why the settings of today cannot complete a file begun with others; empty when they can.
std::string CompletionProblem(const LeftFile& f) {
    if (f.serviceClass != ServiceClass() || f.originDFI != OriginDFI().bytes())
        return "the Direct Deposit settings have changed";
    if (const std::string p = PrefsProblem(ACHSUPPORT_G_ACH_PREFS); !p.empty()) return p;
    return {};
}

// A name beside the file that says it is not to be sent.
// "DO NOT SEND ACH Transmit.txt", "DO NOT SEND ACH 260310A.txt" … (a file
// name holds 31 characters).
std::string SetAsideName(const std::string& name) {
    const std::string prefix = "ACH Transmit File";
    std::string rest = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    const std::string base = "DO NOT SEND ACH " + (rest.empty() ? std::string("Transmit") : rest);
    std::string aside = base + ".txt";
    for (int n = 2; FileExists(aside.c_str()) && n < 10; ++n) aside = base + " " + std::to_string(n) + ".txt";
    return aside;
}

// The paychecks of an unfinished transmit file whose deposit no pay history
// holds (the program stopped while posting them, after their entries were
// written): of each employee and posting date, as many as the file has more
// than the pay history has checks, those whose net pay no check has first.
// A pay history that cannot be read keeps its paychecks.
std::vector<std::size_t> DepositsWithoutCheck(const std::vector<PaycheckLink>& links) {
    std::vector<std::size_t> out;
    std::vector<bool> seen(links.size(), false);
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (seen[i]) continue;
        std::vector<std::size_t> group;
        for (std::size_t j = i; j < links.size(); ++j)
            if (!seen[j] && links[j].postingDate == links[i].postingDate &&
                EqualString(links[j].employee, links[i].employee, false, false)) {
                seen[j] = true;
                group.push_back(j);
            }
        OSErr err = noErr;
        const std::vector<setprintunit::PostedCheck> history =
            setprintunit::ReadPayHistory(links[i].employee, CompanyFolder(), &err);
        if (err != noErr && err != fnfErr) continue;
        std::vector<LongInt> nets;
        for (const setprintunit::PostedCheck& c : history)
            if (c.index.postingDate == links[i].postingDate) nets.push_back(neweditytd::NetPayOfRows(c.rows));
        if (nets.size() >= group.size()) continue;
        std::size_t extra = group.size() - nets.size();
        // Those whose net pay is that of no check first, the later first.
        for (int pass = 0; pass < 2 && extra > 0; ++pass)
            for (auto g = group.rbegin(); g != group.rend() && extra > 0; ++g) {
                if (std::find(out.begin(), out.end(), *g) != out.end()) continue;
                const bool fits = std::find(nets.begin(), nets.end(), links[*g].net) != nets.end();
                if (pass == 0 && fits) continue;
                out.push_back(*g);
                --extra;
            }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Takes the entries of the paychecks `gone` out of the unfinished transmit
// file `name` (bytes): the later entries' sequence numbers and the links
// follow. The change of the file and its links goes through the company's
// journal. What was taken out is told; false when the file could not be
// changed (it is then as it was).
bool TakeOutDepositsWithoutCheck(const std::string& name, const std::string& bytes,
                                 const std::vector<PaycheckLink>& links, const std::vector<std::size_t>& gone) {
    std::vector<std::string> records;
    for (std::size_t i = 0; i + kRecordBytes <= bytes.size(); i += kRecordBytes) records.push_back(bytes.substr(i, kRecordBytes));
    std::vector<bool> drop(records.size(), false);
    for (std::size_t at : gone) {
        const PaycheckLink& l = links[at];
        // Record 0 is the file header, 1 the batch header, entry n is record n + 1.
        const std::size_t from = std::size_t(l.first) + 1, to = from + std::size_t(l.count);
        if (l.first < 1 || l.count < 1 || to > records.size()) return false;
        for (std::size_t i = from; i < to; ++i) {
            if (records[i][0] != '6') return false;
            drop[i] = true;
        }
    }
    std::vector<PaycheckLink> kept;
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (std::find(gone.begin(), gone.end(), i) != gone.end()) continue;
        PaycheckLink l = links[i];
        LongInt before = 0;
        for (std::size_t r = 2; r < std::size_t(l.first) + 1 && r < drop.size(); ++r) before += drop[r] ? 1 : 0;
        l.first -= before;
        kept.push_back(l);
    }
    std::string joined;
    LongInt sequence = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (drop[i]) continue;
        std::string r = records[i];
        if (i >= 2 && r[0] == '6') r.replace(87, 7, Digits(++sequence, 7));
        joined += r;
    }

    platform::FileSnapshot snapshot;
    FSSpec spec{};
    FSMakeFSSpec(kVolumeRefNum, CompanyFolder(), Str255(name.c_str()), &spec);
    snapshot.add(spec);
    std::string whyNot;
    if (!postingjournal::Begin(snapshot, "taking deposits without a check out of a Direct Deposit file", name, whyNot))
        return false;
    OSErr err = WriteWhole(name.c_str(), joined);
    if (err == noErr) {
        SaveLinks(name, kept);
        if (!SameLinks(LoadLinks(name), kept)) err = ioErr;
    }
    if (err == noErr && !snapshot.commit()) err = ioErr;
    if (err != noErr) {
        snapshot.restore();
        LogFailure("Direct deposit: deposits without a check could not be taken out of " + name, err);
        return false;
    }

    std::string which;
    for (std::size_t at : gone) {
        const PaycheckLink& l = links[at];
        Str255 amount, date;
        UTILITIES_DOLLARTOSTRING(l.net, amount, 2);
        DateString(l.postingDate, shortDate, date);
        which += std::string(which.empty() ? "" : ", ") + "$" + amount.utf8() + " to " + l.employee.utf8() +
                 " (check of " + date.utf8() + ")";
        V11LOGGER_ADDTOLOGFILE(Str255(("Took the deposit of the check of " + date.utf8() + " of \"" +
                                       l.employee.utf8() + "\" out of \"" + name + "\": no pay history holds the check")
                                          .c_str()));
    }
    Tell("The Direct Deposit file " + Quoted(name) + " held deposits whose checks are in no pay history (the " +
             "program stopped while posting them): " + which + ".  They were taken out of the file, so that they " +
             "are not paid.",
         true);
    return true;
}

// How a set-aside file came to fail, for the message.
enum class Failing { LeftUnfinished, Waiting, BreaksFormat, Disagrees, AfterRestore, OpenPeriod };

// The amount of deposits as the person reads it: "$1,754.82".
std::string Dollars(int64_t cents) {
    Str255 text;
    UTILITIES_DOLLARTOSTRING(cents, text, 2);
    return "$" + text.utf8();
}

// Writes the deposits of the checks into transmit files, as the pay run
// writes them (the employees' accounts of today, each check's own effective
// date); with complete, the last file is completed too. The names of the
// files written, in order; the checks whose deposit could not be written go
// to notWritten.
std::vector<std::string> WriteDepositsFromBooks(const std::vector<PaycheckLink>& checks, bool complete,
                                                std::vector<PaycheckLink>& notWritten) {
    std::vector<std::string> files;
    const bool wasWriting = g_writingFromBooks;
    g_writingFromBooks = true;
    for (const PaycheckLink& c : checks) {
        bool wrote = false;
        NewRecord rec{};
        if (ReadMasterRecord(c.employee, rec)) {
            MasterRecordStandIn standIn(rec);
            ACHSUPPORT_LOADTEMPACHSETTINGS(c.employee);
            if (ACHSUPPORT_ACHEMPLOYEEDDOK()) {
                CurrentRecord()->netAmount = c.net;
                g_entryDate = c.postingDate;
                bool deposit = false;
                wrote = WriteEmployeeEntries(deposit) == WriteOutcome::Written && deposit;
                g_entryDate = 0;
            }
            ACHSUPPORT_RESTORETEMPACHSETTINGS();
        }
        if (!wrote) {
            notWritten.push_back(c);
            continue;
        }
        const std::string name = TransmitFileName();
        if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
    }
    g_writingFromBooks = wasWriting;
    if (complete && PeriodFileOpen()) {
        if (const OSErr err = ACHSUPPORT_ACHWRITEFOOTER(false); err != noErr)
            LogFailure("Direct deposit: a transmit file written from the pay histories could not be completed", err);
        else
            ACHSUPPORT_G_ACH_COMPLETED = true;
    }
    return files;
}

// Sets the transmit file `name` aside (it failed: why), writes the deposits
// of its checks that the pay histories hold into new files and tells the
// person. complete: the new files are completed (else the last stays open,
// as the open period's file). A deposit that another waiting file holds
// already (books) is not written again.
void SetAsideAndRewrite(const std::string& name, const std::string& why, const std::vector<PaycheckLink>& links,
                        Failing failing, bool complete, WaitingFilesCheck& out, DepositBooks& books) {
    RepairComing();
    const std::string aside = SetAsideName(name);
    const OSErr renamed = HRename(kVolumeRefNum, CompanyFolder(), Str255(name.c_str()), Str255(aside.c_str()));
    if (renamed != noErr) LogFailure("Direct deposit: the transmit file " + name + " could not be set aside: " + why, renamed);
    if (renamed == noErr) {
        out.setAside.push_back(aside);
        V11LOGGER_ADDTOLOGFILE(Str255(("Set the Direct Deposit file \"" + name + "\" aside as \"" + aside +
                                       "\" so that it is not sent: " + why)
                                          .c_str()));
    }
    // Its deposits whose checks the pay histories hold go into a new file;
    // the others are not paid (their checks are not in the books).
    // (A deposit is written again exactly as its check of the books; one
    // that no check of a readable pay history is, is not.)
    std::vector<PaycheckLink> held;
    std::vector<std::size_t> gone = DepositsWithoutCheck(links);
    std::vector<std::pair<PaycheckLink, std::string>> elsewhere;
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (std::find(gone.begin(), gone.end(), i) != gone.end()) continue;
        std::string other;
        bool unreadable = false;
        if (const std::optional<DepositBooks::Check> c = books.checkOf(links[i], &other, &unreadable)) {
            held.push_back(links[i]);
            books.claim(links[i].employee, c->id, name);  // (until written again)
        } else if (!other.empty()) {
            elsewhere.emplace_back(links[i], other);
        } else if (unreadable) {
            held.push_back(links[i]);
        } else {
            gone.push_back(i);
        }
    }
    std::sort(gone.begin(), gone.end());
    for (std::size_t g : gone) out.withoutCheck.push_back({name, links[g]});
    std::vector<PaycheckLink> notWritten;
    std::vector<std::string> written;
    // (Were the file not renamed, its deposits could be sent twice.)
    if (renamed == noErr && !held.empty()) written = WriteDepositsFromBooks(held, complete, notWritten);
    for (const std::string& w : written) out.written.push_back(w);
    // The deposits written again are those files' in the books.
    if (!written.empty()) books.moveClaims(name, written.back());

    std::string text;
    switch (failing) {
    case Failing::LeftUnfinished:
        text = "The Direct Deposit file " + Quoted(name) + " was left unfinished and cannot be completed: ";
        break;
    case Failing::Waiting: text = "The Direct Deposit file " + Quoted(name) + " is damaged: "; break;
    case Failing::BreaksFormat:
        text = "The Direct Deposit file " + Quoted(name) + " would be refused by the bank: ";
        break;
    case Failing::Disagrees:
        text = "The Direct Deposit file " + Quoted(name) + " does not agree with the pay histories: ";
        break;
    case Failing::AfterRestore:
        text = "The Direct Deposit file " + Quoted(name) + " does not agree with the restored pay histories: ";
        break;
    case Failing::OpenPeriod:
        text = "Your Direct Deposit file (" + Quoted(name) + ") was changed since its deposits were written, so it " +
               "could not be completed: ";
        break;
    }
    text += why + ".  ";
    text += renamed == noErr ? "It is now " + Quoted(aside) + " so that it is not sent.  " : "Do not send it to your bank.  ";
    // (A message holds 255 characters: what became of its deposits may follow in a second one.)
    const std::string named = text;
    text.clear();
    if (written.empty() && notWritten.empty() && held.empty() && elsewhere.empty() &&
        failing == Failing::LeftUnfinished) {
        // Nothing to write again from its list: the person may make the late
        // file. A start asks it only after the login, of a login that may
        // make it; the start itself says what it did.
        if (g_gathered) {
            const std::string offer = "A login with full access can make a late Direct Deposit file of its checks.";
            Tell(Utf8ToMacRoman(named + offer).size() <= 255 ? named + offer : named, true);
            g_lateFileQuestion = "The Direct Deposit file " + Quoted(name) + " was left unfinished and could not be " +
                                 "completed" + (renamed == noErr ? "; it is now " + Quoted(aside) : std::string()) +
                                 ".  Make a late Direct Deposit file now?";
            return;
        }
        const std::string question = named + "Make a late Direct Deposit file now?";
        ParamText(Str255(question.c_str()), Str255(), Str255(), Str255());
        if (CautionAlert(kQuestionAlert, nullptr) == 1) ACHSUPPORT_CREATEACHAFTERTHEFACT();
        return;
    }
    if (!written.empty()) {
        int64_t total = 0;
        for (const PaycheckLink& l : held) total += l.net;
        for (const PaycheckLink& l : notWritten) total -= l.net;
        const std::size_t n = held.size() - notWritten.size();
        std::string files;
        for (const std::string& w : written) files += (files.empty() ? "" : ", ") + Quoted(w);
        text += "Its " + std::to_string(n) + (n == 1 ? " deposit" : " deposits") + " of checks in the pay histories (" +
                Dollars(total) + ") " + (n == 1 ? "is" : "are") + " now in " + files + ".  ";
    }
    if (!notWritten.empty()) {
        int64_t total = 0;
        for (const PaycheckLink& l : notWritten) total += l.net;
        text += std::to_string(notWritten.size()) + " of its deposits (" + Dollars(total) + ") " +
                (notWritten.size() == 1 ? "was" : "were") +
                " not written again: make them with the late Direct Deposit file.  ";
    }
    if (!elsewhere.empty()) {
        int64_t total = 0;
        for (const auto& [l, other] : elsewhere) total += l.net;
        text += std::to_string(elsewhere.size()) + " of its deposits (" + Dollars(total) + ") " +
                (elsewhere.size() == 1 ? "is" : "are") + " in " + Quoted(elsewhere.front().second) +
                " and " + (elsewhere.size() == 1 ? "was" : "were") + " not written again.  ";
    }
    if (!gone.empty() && !held.empty() && failing != Failing::AfterRestore) {
        int64_t total = 0;
        for (std::size_t g : gone) total += links[g].net;
        text += std::to_string(gone.size()) + " of its deposits (" + Dollars(total) + ") " +
                (gone.size() == 1 ? "is of a check in no pay history and was" : "are of checks in no pay history and were") +
                " left out.";
    }
    for (const PaycheckLink& l : notWritten) {
        Str255 date;
        DateString(l.postingDate, shortDate, date);
        V11LOGGER_ADDTOLOGFILE(Str255(("The deposit of the check of " + date.utf8() + " of \"" + l.employee.utf8() +
                                       "\" (" + Dollars(l.net) + ") could not be written again after \"" + name +
                                       "\" was set aside")
                                          .c_str()));
    }
    const auto trimmed = [](std::string t) {
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    };
    if (Str255((named + text).c_str()).size() + 1 < 255 || text.empty()) {
        Tell(trimmed(named + text), true);
    } else {
        Tell(trimmed(named), true);
        Tell(trimmed(text), false);
    }
}

}  // namespace

namespace {
// Whether a transmit file has a name the program gives: "ACH Transmit
// File.txt" or "ACH Transmit File YYMMDDX.txt" (not a copy of one).
bool OwnTransmitFileName(const std::string& name) {
    if (name == kACHTransmitFileName) return true;
    const std::string prefix = "ACH Transmit File ";
    if (name.size() != prefix.size() + 7 + 4 || name.compare(0, prefix.size(), prefix) != 0) return false;
    return AllDigits(name.substr(prefix.size(), 6)) && name.compare(name.size() - 4, 4, ".txt") == 0;
}
}  // namespace

namespace {

// Shows what the check of the waiting files had to say: up to two messages
// as they are (a start's script answers two), more in one message that says
// what was done; each of them goes to the Payroll Log.
void ShowGathered(const std::vector<GatheredMessage>& gathered, const WaitingFilesCheck& out) {
    if (gathered.size() <= 2) {
        for (const GatheredMessage& m : gathered) Tell(m.text, m.stop);
        return;
    }
    bool stop = false;
    for (const GatheredMessage& m : gathered) {
        stop = stop || m.stop;
        V11LOGGER_ADDTOLOGFILE(Str255(m.text.c_str()));
    }
    const auto names = [](const std::vector<std::string>& list) {
        std::string text;
        for (const std::string& n : list) text += (text.empty() ? "" : ", ") + Quoted(n);
        return text;
    };
    // The files by name as far as the message holds them, else counted.
    const auto build = [&](bool asideNamed, bool writtenNamed) {
        std::string text = "The Direct Deposit files were checked against the pay histories.";
        if (!out.setAside.empty())
            text += "  Set aside, not to be sent: " +
                    (asideNamed ? names(out.setAside) : std::to_string(out.setAside.size()) + " files") + ".";
        if (!out.written.empty())
            text += "  Their deposits are now in " +
                    (writtenNamed ? names(out.written)
                                  : std::to_string(out.written.size()) +
                                        (out.written.size() == 1 ? " new file" : " new files")) +
                    ".";
        return text + "  The Payroll Log has all " + std::to_string(gathered.size()) + " messages.";
    };
    std::string text = build(true, true);
    if (Utf8ToMacRoman(text).size() > 255) text = build(true, false);
    if (Utf8ToMacRoman(text).size() > 255) text = build(false, true);
    if (Utf8ToMacRoman(text).size() > 255) text = build(false, false);
    Tell(text, stop);
}

}  // namespace

WaitingFilesCheck CheckWaitingTransmitFiles(bool afterRestore) {
    std::vector<GatheredMessage> gathered;
    std::vector<GatheredMessage>* const outer = g_gathered;
    g_gathered = &gathered;
    const WaitingFilesCheck out = CheckEachWaitingFile(afterRestore);
    g_gathered = outer;
    ShowGathered(gathered, out);
    // After a restore the person is signed in already.
    if (afterRestore) AskLateFileQuestion(true);
    return out;
}

void AskLateFileQuestion(bool allowed) {
    const std::string question = g_lateFileQuestion;
    g_lateFileQuestion.clear();
    if (question.empty() || !allowed || CompanyFolder() == 0) return;
    ParamText(Str255(question.c_str()), Str255(), Str255(), Str255());
    if (CautionAlert(kQuestionAlert, nullptr) == 1) ACHSUPPORT_CREATEACHAFTERTHEFACT();
}

namespace {
WaitingFilesCheck CheckEachWaitingFile(bool afterRestore) {
    WaitingFilesRepair repair;
    WaitingFilesRepair* const outer = g_repair;
    // (A repair inside another one, or inside a change that keeps the
    // company's journal, is part of it.)
    if (!outer) g_repair = &repair;
    const PeriodState before = SaveState();
    WaitingFilesCheck out;
    try {
        out = RepairEachWaitingFile(afterRestore);
    } catch (...) {
        // A stop while it was under way: the snapshot puts the files back.
        g_repair = outer;
        throw;
    }
    g_repair = outer;
    if (!repair.journaled || repair.snapshot.commit()) return out;
    // Its end could not be made durable: it is undone now (else at the next
    // start), and the next start makes it again.
    const OSErr back = repair.snapshot.restore();
    RestoreState(before);
    LogFailure("Direct deposit: the repair of the waiting files could not be completed and was undone", back);
    Tell("The Direct Deposit files could not be repaired: the disk could not be written.  They are as they were, "
         "and are checked again at the next start; do not send them before then.",
         true);
    return WaitingFilesCheck{};
}

WaitingFilesCheck RepairEachWaitingFile(bool afterRestore) {
    WaitingFilesCheck out;
    if (CompanyFolder() == 0) return out;
    // The deposits of the books that files set aside held with another amount.
    std::vector<HeldDeposit> changedDeposits;
    // The waiting files are compared with the books together: a deposit of
    // the books stands in one of them at most. The open period's file holds
    // its deposits first, then the files named as the program names them
    // (a copy of one comes after it).
    DepositBooks books;
    if (PeriodFileOpen())
        for (const PaycheckLink& l : g_links)
            if (const std::optional<DepositBooks::Check> c = books.checkOf(l)) books.claim(l.employee, c->id, TransmitFileName());
    std::vector<std::string> names = TransmitFilesInFolder();
    // The earlier batches first: of two files that claim one deposit, the
    // one paid earlier is the deposit's (a file is never dated before it).
    std::vector<std::pair<std::string, std::string>> dated;  // (effective date, name)
    for (const std::string& name : names) {
        const std::optional<std::string> bytes = ReadWhole(name.c_str());
        dated.emplace_back(bytes && bytes->size() >= 2 * kRecordBytes ? bytes->substr(kRecordBytes + 69, 6) : "", name);
    }
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    names.clear();
    for (const auto& [effective, name] : dated) names.push_back(name);
    std::stable_partition(names.begin(), names.end(), OwnTransmitFileName);
    for (const std::string& name : names) {
        // The open period's file is checked before each deposit and at its end.
        if (PeriodFileOpen() && EqualString(Str255(name.c_str()), Str255(TransmitFileName().c_str()), false, false))
            continue;
        // A file written from the pay histories just now is sound.
        if (std::find(out.written.begin(), out.written.end(), name) != out.written.end()) continue;
        std::string read;
        if (const OSErr err = carbonsupport::ReadWholeDataFork(CompanyFolder(), Str255(name.c_str()), read);
            err != noErr) {
            // A file that cannot be read is never left to be sent unchecked:
            // it is set aside and named, and the deposits its list names are
            // written again from the books.
            SetAsideAndRewrite(name, "it cannot be read (error " + DecimalText(err) + ")", LoadLinks(name),
                               Failing::Waiting, true, out, books);
            continue;
        }
        std::optional<std::string> bytes = read;
        // A companion that cannot be read (cut short, emptied, garbage, a
        // folder at its name) holds no list of checks that can be trusted,
        // and none can be kept in it: the file is compared with the books by
        // its entries and made again from them.
        const bool companionDamaged = CompanionDamaged(name);
        std::vector<PaycheckLink> links = companionDamaged ? std::vector<PaycheckLink>{} : LoadLinks(name);
        // Never completed with a deposit that no pay history holds.
        std::string cannotTakeOut;
        if (ReadLeftFile(*bytes).kind == LeftFile::Unfinished) {
            const std::vector<std::size_t> gone = DepositsWithoutCheck(links);
            if (!gone.empty()) {
                RepairComing();
                if (TakeOutDepositsWithoutCheck(name, *bytes, links, gone)) {
                    bytes = ReadWhole(name.c_str());
                    if (!bytes) continue;
                    links = LoadLinks(name);
                } else {
                    cannotTakeOut = "it holds deposits whose checks are in no pay history, and they could not be "
                                    "taken out";
                }
            }
        }
        const LeftFile left = ReadLeftFile(*bytes);
        // A file whose list of checks is gone (its companion deleted) is
        // compared with the books by its entries: employee, account, amount.
        std::string listLost;
        std::vector<PaycheckLink> changedRuns;
        if (links.empty() && !left.entries.empty() &&
            (left.kind == LeftFile::Complete || left.kind == LeftFile::Unfinished)) {
            links = LinksFromEntries(left, books, listLost, &changedRuns);
            if (!listLost.empty()) listLost = "it lost its list of checks, and " + listLost;
        }
        if (left.kind == LeftFile::Empty && links.empty()) {
            // Begun, but no deposit reached it: nothing to send.
            RepairComing();
            if (const OSErr err = DeleteFile(name.c_str()); err != noErr)
                LogFailure("Direct deposit: an empty transmit file could not be deleted", err);
            else
                V11LOGGER_ADDTOLOGFILE(Str255(("Deleted the empty Direct Deposit file \"" + name + "\"").c_str()));
            continue;
        }
        const bool unfinished = !left.controlled && !bytes->empty();
        // (A file that cannot be completed is named for that first.)
        const std::string cannotComplete = left.kind == LeftFile::Unfinished ? CompletionProblem(left) : "";
        const std::string breaksFormat = left.kind == LeftFile::Damaged ? std::string() : FormatProblem(*bytes);
        std::string why = !cannotTakeOut.empty()           ? cannotTakeOut
                          : left.kind == LeftFile::Damaged ? left.why
                          : !cannotComplete.empty()        ? cannotComplete
                          : !breaksFormat.empty()          ? breaksFormat
                          : !listLost.empty()              ? listLost
                                                           : LinksProblem(left, links);
        bool disagrees = why == listLost && !listLost.empty();
        if (why.empty() && left.kind == LeftFile::Complete) {
            // Every deposit it holds is of a check of the pay histories.
            const std::vector<std::size_t> gone = DepositsWithoutCheck(links);
            if (!gone.empty()) {
                int64_t total = 0;
                for (std::size_t g : gone) total += links[g].net;
                why = "it holds " + std::to_string(gone.size()) + (gone.size() == 1 ? " deposit" : " deposits") +
                      " (" + Dollars(total) + ") of checks that are in no pay history";
            }
        }
        // Each deposit exactly that of its check, in no other waiting file.
        if (why.empty()) {
            why = BooksProblem(name, left, links, books);
            disagrees = !why.empty();
            // A list that names deposits of other checks (another file's list
            // copied onto it): when its entries are exactly deposits of the
            // books that no other file holds, the file is sound and its list
            // is made again from them.
            if (disagrees && listLost.empty() && !left.entries.empty() &&
                (left.kind == LeftFile::Complete || left.kind == LeftFile::Unfinished)) {
                std::string entriesWhy;
                const std::vector<PaycheckLink> fromEntries = LinksFromEntries(left, books, entriesWhy);
                if (entriesWhy.empty() && !fromEntries.empty() && BooksProblem(name, left, fromEntries, books).empty()) {
                    V11LOGGER_ADDTOLOGFILE(Str255(("The list of checks of the Direct Deposit file \"" + name +
                                                   "\" did not agree with the pay histories (" + why + ")")
                                                      .c_str()));
                    links = fromEntries;
                    why.clear();
                    disagrees = false;
                    RepairComing();
                    SaveLinks(name, links);
                    if (!SameLinks(LoadLinks(name), links))
                        why = "its list of checks did not agree with its entries, and could not be made again";
                    else
                        Tell("The Direct Deposit file " + Quoted(name) + " had a list of checks that is not its " +
                                 "own.  Its entries are exactly deposits of the pay histories that no other file " +
                                 "holds, so its list was made again from them.",
                             false);
                }
            }
        }
        if (why.empty() && !links.empty() && companionDamaged) {
            why = "its companion (the list of the checks whose deposits it holds) is damaged";
        } else if (why.empty() && !links.empty() && LoadLinks(name).empty()) {
            // Its list is made again from the books; said only once it is kept.
            RepairComing();
            SaveLinks(name, links);
            if (!SameLinks(LoadLinks(name), links)) {
                why = "it lost its list of checks, and the list could not be kept with it again";
            } else {
                int64_t total = 0;
                for (const PaycheckLink& l : links) total += l.net;
                V11LOGGER_ADDTOLOGFILE(Str255(("Made the list of checks of the Direct Deposit file \"" + name +
                                               "\" again from its entries and the pay histories")
                                                  .c_str()));
                Tell("The Direct Deposit file " + Quoted(name) + " had lost its list of the checks whose deposits " +
                         "it holds.  Its " + std::to_string(links.size()) +
                         (links.size() == 1 ? " deposit (" : " deposits (") + Dollars(total) + ") " +
                         (links.size() == 1 ? "is exactly that of a direct deposit"
                                            : "are exactly those of direct deposits") +
                         " of the pay histories, so the list was made again from them.",
                     false);
            }
        }
        if (why.empty() && left.kind == LeftFile::Complete) continue;
        if (why.empty() && left.kind == LeftFile::Unfinished) {
            // Completed from its own entries: the totals and hash are those of the file.
            const PeriodState kept = SaveState();
            PeriodState st = left.state;
            st.name = name;
            st.links = links;
            RestoreState(st);
            RepairComing();
            const OSErr err = ACHSUPPORT_ACHWRITEFOOTER(false);
            RestoreState(kept);
            if (err == noErr) {
                V11LOGGER_ADDTOLOGFILE(
                    Str255(("Completed the unfinished Direct Deposit file \"" + name + "\"").c_str()));
                Tell("The Direct Deposit file " + Quoted(name) + " was left unfinished when the program stopped.  It " +
                         "is now completed with its " + std::to_string(left.state.count) + " entries (" +
                         Dollars(left.state.amount) + ") in the " + Quoted(kFolderName) +
                         " folder: check it against the pay history before you send it.",
                     false);
                continue;
            }
            why = "it could not be written (error " + DecimalText(err) + ")";
        }
        const Failing failing = unfinished            ? Failing::LeftUnfinished
                                : why == breaksFormat ? Failing::BreaksFormat
                                : afterRestore        ? Failing::AfterRestore
                                : disagrees           ? Failing::Disagrees
                                                      : Failing::Waiting;
        // (Deposits it was taken to hold are no longer held by it.)
        books.moveClaims(name, std::string());
        SetAsideAndRewrite(name, why, links, failing, true, out, books);
        for (const PaycheckLink& l : changedRuns) changedDeposits.push_back({name, l});
    }
    // From the books toward the files: a deposit of the books that a file set
    // aside held with another amount, and that no sendable file holds after
    // all the files were checked, is written again as booked.
    std::vector<PaycheckLink> missing;
    std::vector<std::string> from;
    for (const HeldDeposit& d : changedDeposits) {
        if (const std::optional<DepositBooks::Check> c = books.checkOf(d.check)) {
            books.claim(d.check.employee, c->id, d.file);
            missing.push_back(d.check);
            if (std::find(from.begin(), from.end(), d.file) == from.end()) from.push_back(d.file);
        }
    }
    if (missing.empty()) return out;
    std::vector<PaycheckLink> notWritten;
    RepairComing();
    const std::vector<std::string> written = WriteDepositsFromBooks(missing, true, notWritten);
    for (const std::string& w : written) out.written.push_back(w);
    for (const std::string& f : from) books.moveClaims(f, written.empty() ? std::string() : written.back());
    std::string which, files, sources;
    int64_t total = 0;
    for (const PaycheckLink& l : missing) {
        if (std::any_of(notWritten.begin(), notWritten.end(), [&](const PaycheckLink& n) {
                return n.postingDate == l.postingDate && EqualString(n.employee, l.employee, false, false);
            }))
            continue;
        Str255 date;
        DateString(l.postingDate, shortDate, date);
        which += (which.empty() ? "" : ", ") + l.employee.utf8() + " of " + date.utf8();
        total += l.net;
    }
    for (const std::string& w : written) files += (files.empty() ? "" : ", ") + Quoted(w);
    for (const std::string& f : from) sources += (sources.empty() ? "" : ", ") + Quoted(f);
    if (!written.empty())
        Tell("The booked deposits of " + which + " (" + Dollars(total) + "), which " + sources +
                 " held with another amount, are now in " + files + ", as the pay histories hold them.",
             false);
    if (!notWritten.empty())
        Tell(std::to_string(notWritten.size()) + " booked deposits that " + sources +
                 " held with another amount could not be written again: make them with the late Direct Deposit file.",
             true);
    return out;
}

std::string OpenFileProblem() {
    const std::string name = TransmitFileName();
    const std::optional<std::string> bytes = ReadWhole(name.c_str());
    if (!bytes) return "it can no longer be read";
    if (bytes->empty()) return "it is empty";
    const LeftFile f = ReadLeftFile(*bytes);
    if (f.kind == LeftFile::Damaged) return f.why;
    if (f.controlled) return "it was completed by something else";
    if (f.state.count != ACHSUPPORT_G_ACH_MASTERCOUNT || f.state.amount != ACHSUPPORT_G_ACH_MASTERAMOUNT ||
        f.state.hash != std::max<int64_t>(ACHSUPPORT_G_ACH_MASTERHASH, 0))
        return "it no longer holds the entries written into it";
    return {};
}

void ReplaceDamagedOpenFile(const std::string& why) {
    const std::string name = TransmitFileName();
    const std::vector<PaycheckLink> links = g_links;
    // The period begins its file again, from the deposits of the books.
    RestoreState(PeriodState{});
    WaitingFilesCheck out;
    DepositBooks books;
    SetAsideAndRewrite(name, why, links, Failing::OpenPeriod, false, out, books);
}

}  // namespace

namespace {
// The transmit files of the folder that are whole and completed (ready), or
// not (a file the program stopped before completing, or cannot read).
std::vector<std::string> TransmitFilesThatAre(bool ready) {
    std::vector<std::string> names;
    for (const std::string& name : TransmitFilesInFolder()) {
        const std::optional<std::string> bytes = ReadWhole(name.c_str());
        const bool complete = bytes && ReadLeftFile(*bytes).kind == LeftFile::Complete;
        if (complete == ready) names.push_back(name);
    }
    return names;
}
}  // namespace

std::vector<std::string> WaitingTransmitFilePaths() { return PathsOf(TransmitFilesThatAre(true)); }
std::vector<std::string> UnfinishedTransmitFilePaths() { return PathsOf(TransmitFilesThatAre(false)); }

std::vector<HeldDeposit> DepositsOfWaitingFiles() {
    std::vector<HeldDeposit> out;
    for (const std::string& name : TransmitFilesInFolder())
        for (const PaycheckLink& link : LoadLinks(name)) out.push_back({name, link});
    return out;
}

std::vector<std::string> SetAsideTransmitFilePaths() { return PathsOf(TextFilesNamed("DO NOT SEND ACH ")); }

LongWord DepositEffectiveDate(LongWord checkDate) {
    const LongWord own = ACHSUPPORT_ACHNEXTVALIDDAY(checkDate);
    return own / kSecondsPerDay < g_defaultEffective / kSecondsPerDay ? g_defaultEffective : own;
}

std::vector<std::string> DepositFilesOfThePeriod() {
    std::vector<std::string> names{TransmitFileName(), kACHFileIDsName, kACHPrefsFileName};
    if (names.front() != kACHTransmitFileName) names.emplace_back(kACHTransmitFileName);
    // A deposit of another effective date begins a file of its own.
    if (const std::string next = NextTransmitFileName();
        !next.empty() && std::find(names.begin(), names.end(), next) == names.end())
        names.push_back(next);
    return names;
}

TransmitMark MarkTransmitFile() {
    TransmitMark mark;
    mark.state = SaveState();
    const std::string name = TransmitFileName();
    mark.length = FileLength(name.c_str());
    if (mark.length >= 0) mark.bytes = ReadWhole(name.c_str()).value_or(std::string());
    return mark;
}

OSErr RollBackTransmitFile(const TransmitMark& mark) {
    const PeriodState now = SaveState();
    const bool wasOpen = mark.state.hash != -1 && !mark.state.completed;
    const bool isOpen = now.hash != -1 && !now.completed;
    OSErr err = noErr;
    if (isOpen && (!wasOpen || now.name != mark.state.name)) {
        // The entries since the mark began the file: it goes with them.
        err = DeleteFile(TransmitFileName().c_str());
    }
    if (err == noErr && wasOpen) {
        const std::string name = mark.state.name.empty() ? std::string(kACHTransmitFileName) : mark.state.name;
        const std::optional<std::string> bytes = ReadWhole(name.c_str());
        if (!bytes || *bytes != mark.bytes) err = WriteWhole(name.c_str(), mark.bytes);
        if (err == noErr && !SameLinks(now.links, mark.state.links)) SaveLinks(name, mark.state.links);
    }
    if (err == noErr) RestoreState(mark.state);
    return KeepTheErr(err);
}

}  // namespace achsupport

// ===========================================================================
// Checks
// ===========================================================================

char ACHSUPPORT_ACHGETCHECKDIG(const Str255& text) {
    if (text.size() < 8) return '?';
    static constexpr int kWeights[8] = {3, 7, 1, 3, 7, 1, 3, 7};
    int sum = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const uint8_t c = text[i + 1];
        if (c < '0' || c > '9') return '?';
        sum += kWeights[i] * (c - '0');
    }
    return char('0' + (10 - sum % 10) % 10);
}

bool ACHSUPPORT_ACHHANDLECHECKSUM(const Str255& text) {
    if (text.size() != 9 || ACHSUPPORT_ACHSTRIPNONNUMS(text).size() != 9) return false;
    if (text.bytes() == "000000000") return false;
    return char(text[9]) == ACHSUPPORT_ACHGETCHECKDIG(text);
}

Str255 ACHSUPPORT_ACHSTRIPNONNUMS(const Str255& text) {
    std::string digits;
    for (char c : text.bytes())
        if (c >= '0' && c <= '9') digits.push_back(c);
    return Str255::fromBytes(digits);
}

bool ACHSUPPORT_ACTHOLIDAYCHECK(const DateTimeRec& date) {
    // The Federal Reserve's holidays of the year, by their rules.
    for (const achsupport::MonthDay& h : achsupport::BankHolidays(date.year))
        if (h.month == date.month && h.day == date.day) return true;
    // A year's list may name further days the banks are closed.
    Handle list = GetResource(kHolidayListType, ResID(date.year));
    if (!list || GetHandleSize(list) < 2) return false;
    const SmallInt count = SmallInt((uint8_t((*list)[0]) << 8) | uint8_t((*list)[1]));
    for (SmallInt i = 1; i <= count; ++i) {
        Str255 s;
        GetIndString(s, ResID(date.year), i);
        // MMDD, perhaps followed by the holiday's name.
        if (s.size() < 4 || ACHSUPPORT_ACHSTRIPNONNUMS(Str255::fromBytes(s.bytes().substr(0, 4))).size() != 4) continue;
        const int month = (s[1] - '0') * 10 + (s[2] - '0');
        const int day = (s[3] - '0') * 10 + (s[4] - '0');
        if (month == date.month && day == date.day) return true;
    }
    return false;
}

LongWord ACHSUPPORT_ACHNEXTVALIDDAY(LongWord seconds) {
    // Each step moves one day and the day reached is tested again, so a
    // holiday after a weekend (or a weekend after a holiday) is passed too.
    // A year of days that are all closed ends the search.
    for (int step = 0; step < 400; ++step) {
        DateTimeRec d{};
        SecondsToDate(seconds, &d);
        const bool weekend = d.dayOfWeek == 1 || d.dayOfWeek == 7;
        if (!weekend && !ACHSUPPORT_ACTHOLIDAYCHECK(d)) break;
        if (seconds > 0xFFFFFFFFu - kSecondsPerDay) break;
        seconds += kSecondsPerDay;
    }
    return seconds;
}

// ===========================================================================
// Settings and accounts
// ===========================================================================

void ACHSUPPORT_ACHINITIALIZE() {
    InitializePeriod();
    achsupport::CheckWaitingTransmitFiles();
}

namespace {
void InitializePeriod() {
    ACHPrefs prefs{};
    DefaultPrefs(prefs);
    SmallInt ref = 0;
    if (CompanyFolder() != 0 &&
        HOpenDF(kVolumeRefNum, CompanyFolder(), Str255(kACHPrefsFileName), fsRdPerm, &ref) == noErr) {
        ACHPrefs read{};
        LongInt count = sizeof read;
        if (PAYROLLVARIABLES_ADJREAD(ref, &count, &read, Str255("ACHPrefs")) == noErr && count == LongInt(sizeof read))
            prefs = read;
        FSClose(ref);
    }
    ACHSUPPORT_G_ACH_PREFS = prefs;

    achsupport::RestoreState(achsupport::PeriodState{});
    ACHSUPPORT_G_ACH_PRENOTE = false;

    unsigned long now = 0;
    GetDateTime(&now);
    const LongWord transmit = ACHSUPPORT_ACHNEXTVALIDDAY(LongWord(now));
    LongWord effective = transmit;
    switch (LeadBit(prefs.flags)) {
    case achPrefsLead3: effective += 3 * kSecondsPerDay; break;
    case achPrefsLead4: effective += 4 * kSecondsPerDay; break;
    case achPrefsLead5: effective += 5 * kSecondsPerDay; break;
    default: break;
    }
    effective = ACHSUPPORT_ACHNEXTVALIDDAY(effective);
    g_defaultEffective = effective;
    SecondsToDate(transmit, &ACHSUPPORT_G_ACHTRANSMITDATE);
    SecondsToDate(effective, &ACHSUPPORT_G_ACHEFFECTIVEDATE);
}
}  // namespace

bool ACHSUPPORT_ACHEMPLOYEEDDOK() {
    const ACHEmployeeRec* r = CurrentRecord();
    return r && Bit(r->flags, achEmpPrenoted);
}

bool ACHSUPPORT_V17EMPLOYEECANDD(const Str255& employeeFile) {
    const std::optional<ACHEmployeeRec> r = ReadAccount(employeeFile, CompanyFolder(), kACHMainAccountID);
    return r && Bit(r->flags, achEmpPrenoted);
}

void ACHSUPPORT_LOADTEMPACHSETTINGS(const Str255& employeeFile) {
    if (g_tempLoaded) ACHSUPPORT_RESTORETEMPACHSETTINGS();
    g_keptRecord = GLOBALVARIABLES_G_EMPLOYEEACHDATA;
    GLOBALVARIABLES_G_EMPLOYEEACHDATA = nullptr;
    if (const std::optional<ACHEmployeeRec> r = ReadAccount(employeeFile, CompanyFolder(), kACHMainAccountID)) {
        GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewHandle(sizeof(ACHEmployeeRec));
        if (GLOBALVARIABLES_G_EMPLOYEEACHDATA) std::memcpy(*GLOBALVARIABLES_G_EMPLOYEEACHDATA, &*r, sizeof *r);
    }
    g_tempLoaded = true;
    g_tempFile = employeeFile;
}

void ACHSUPPORT_RESTORETEMPACHSETTINGS() {
    if (!g_tempLoaded) return;
    if (GLOBALVARIABLES_G_EMPLOYEEACHDATA) DisposeHandle(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
    GLOBALVARIABLES_G_EMPLOYEEACHDATA = g_keptRecord;
    g_keptRecord = nullptr;
    g_tempLoaded = false;
    g_tempFile = Str255();
}

OSErr ACHSUPPORT_ACHUPDATEPRENOTESTATUSFIXEDFILE(const Str255& employeeFile) {
    ACHEmployeeRec* r = CurrentRecord();
    if (!r) return KeepTheErr(nilHandleErr);
    r->flags = WithBit(r->flags, achEmpPrenoted, true);
    const ACHEmployeeRec copy = *r;
    diskutils::EmployeeResFork fork(employeeFile, CompanyFolder(), fsRdWrPerm);
    if (!fork.ok()) return KeepTheErr(fnfErr);
    fork.use();
    const OSErr err = PutAccountResource(kACHMainAccountID, copy);
    const OSErr closed = fork.close();
    return KeepTheErr(err != noErr ? err : closed);
}

OSErr ACHSUPPORT_ACHUPDATEPRENOTESTATUS() {
    ACHEmployeeRec* r = CurrentRecord();
    if (!r) return KeepTheErr(nilHandleErr);
    r->flags = WithBit(r->flags, achEmpPrenoted, true);
    const ACHEmployeeRec copy = *r;
    const EmployeeFileRef file = CurrentEmployeeFile();
    diskutils::EmployeeResFork fork(file.name, file.folder, fsRdWrPerm);
    if (!fork.ok()) return KeepTheErr(fnfErr);
    fork.use();
    const OSErr err = PutAccountResource(kACHMainAccountID, copy);
    const OSErr closed = fork.close();
    return KeepTheErr(err != noErr ? err : closed);
}

// ===========================================================================
// Records
// ===========================================================================

void ACHSUPPORT_BLANKBLOCK(ACHBlock& record) { record.fill(' '); }
void ACHSUPPORT_FILLNINES(ACHBlock& record) { record.fill('9'); }

void ACHSUPPORT_FILLBLOCK(ACHBlock& record, const Str255& text, bool rightJustified, SmallInt first, SmallInt last) {
    if (first < 1 || last > SmallInt(record.size()) || first > last) return;
    const std::size_t width = std::size_t(last - first + 1);
    const std::size_t at = std::size_t(first - 1);
    const std::string value = achsupport::PrintableUpper(text);
    if (rightJustified) {
        std::fill_n(record.begin() + std::ptrdiff_t(at), width, '0');
        const std::string tail = value.size() > width ? value.substr(value.size() - width) : value;
        std::copy(tail.begin(), tail.end(), record.begin() + std::ptrdiff_t(at + width - tail.size()));
    } else {
        const std::string head = value.substr(0, width);
        std::copy(head.begin(), head.end(), record.begin() + std::ptrdiff_t(at));
    }
}

SmallInt ACHSUPPORT_PUTBLOCK(SmallInt refNum, const ACHBlock& record) {
    LongInt count = LongInt(record.size());
    OSErr err = PAYROLLVARIABLES_ADJWRITE(refNum, &count, record.data(), Str255("ACHBlock"));
    if (err == noErr && count != LongInt(record.size())) err = ioErr;
    if (err != noErr) return err;
    const char crlf[2] = {13, 10};
    count = 2;
    err = PAYROLLVARIABLES_ADJWRITE(refNum, &count, crlf, Str255("string data"));
    if (err == noErr && count != 2) err = ioErr;
    return err;
}

void ACHSUPPORT_ADDTOMASTERHASH(const Str255& text) {
    const Str255 digits = ACHSUPPORT_ACHSTRIPNONNUMS(text);
    int64_t n = 0;
    for (char c : digits.bytes()) n = (n * 10 + (c - '0')) % 10000000000LL;
    if (ACHSUPPORT_G_ACH_MASTERHASH < 0) ACHSUPPORT_G_ACH_MASTERHASH = 0;
    ACHSUPPORT_G_ACH_MASTERHASH = (ACHSUPPORT_G_ACH_MASTERHASH + n) % 10000000000LL;
}

Str255 ACHSUPPORT_RETURNDATE(LongWord seconds) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return Str255(Digits(d.year % 100, 2) + Digits(d.month, 2) + Digits(d.day, 2));
}

Str255 ACHSUPPORT_RETURNTIME(LongWord seconds) {
    DateTimeRec d{};
    SecondsToDate(seconds, &d);
    return Str255(Digits(d.hour, 2) + Digits(d.minute, 2));
}

void ACHSUPPORT_FILLFILE(ACHBlock& record) {
    ACHSUPPORT_BLANKBLOCK(record);
    unsigned long now = 0;
    GetDateTime(&now);
    const ACHPrefs& p = ACHSUPPORT_G_ACH_PREFS;
    Str255 destination(" ");
    destination += Str255(p.destination);
    const char modifier[2] = {achsupport::FileIDModifierChar(GLOBALVARIABLES_G_ACH_FILECOUNT), '\0'};
    ACHSUPPORT_FILLBLOCK(record, Str255("1"), false, 1, 1);
    ACHSUPPORT_FILLBLOCK(record, Str255("01"), true, 2, 3);
    ACHSUPPORT_FILLBLOCK(record, destination, false, 4, 13);
    ACHSUPPORT_FILLBLOCK(record, CompanyIdentification(), false, 14, 23);
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_RETURNDATE(LongWord(now)), true, 24, 29);
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_RETURNTIME(LongWord(now)), true, 30, 33);
    ACHSUPPORT_FILLBLOCK(record, Str255(modifier), false, 34, 34);
    ACHSUPPORT_FILLBLOCK(record, Str255("094"), true, 35, 37);
    ACHSUPPORT_FILLBLOCK(record, Str255("10"), true, 38, 39);
    ACHSUPPORT_FILLBLOCK(record, Str255("1"), true, 40, 40);
    ACHSUPPORT_FILLBLOCK(record, Str255(p.destinationName), false, 41, 63);
    ACHSUPPORT_FILLBLOCK(record, Str255(p.originName), false, 64, 86);
}

namespace {
const char* ServiceClass() { return Bit(ACHSUPPORT_G_ACH_PREFS.flags, achPrefsCreditsOnly) ? "220" : "200"; }
}  // namespace

void ACHSUPPORT_FILLCOMPANY(ACHBlock& record) {
    ACHSUPPORT_BLANKBLOCK(record);
    const ACHPrefs& p = ACHSUPPORT_G_ACH_PREFS;
    ACHSUPPORT_FILLBLOCK(record, Str255("5"), false, 1, 1);
    ACHSUPPORT_FILLBLOCK(record, Str255(ServiceClass()), true, 2, 4);
    ACHSUPPORT_FILLBLOCK(record, Str255(Company().name), false, 5, 20);
    ACHSUPPORT_FILLBLOCK(record, Str255(p.discretionary), false, 21, 40);
    ACHSUPPORT_FILLBLOCK(record, CompanyIdentification(), false, 41, 50);
    ACHSUPPORT_FILLBLOCK(record, Str255("PPD"), false, 51, 53);
    ACHSUPPORT_FILLBLOCK(record, Str255(p.entryDescription), false, 54, 63);
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_G_ACHDESCDATE, false, 64, 69);
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_RETURNDATE(SecondsOf(ACHSUPPORT_G_ACHEFFECTIVEDATE)), true, 70, 75);
    ACHSUPPORT_FILLBLOCK(record, Str255("1"), true, 79, 79);
    ACHSUPPORT_FILLBLOCK(record, OriginDFI(), true, 80, 87);
    ACHSUPPORT_FILLBLOCK(record, Str255("0000001"), true, 88, 94);
}

bool ACHSUPPORT_FILLEMPLOYEE(ACHBlock& record, bool prenote) {
    ACHSUPPORT_BLANKBLOCK(record);
    const ACHEmployeeRec* r = CurrentRecord();
    if (!r) return false;
    const LongInt amount = prenote ? 0 : r->netAmount;
    if (!prenote && amount <= 0) return false;
    FillEntry(record, *r, amount, prenote, LoadedEmployeeName());
    return true;
}

void ACHSUPPORT_FILLCOMPDEBIT(ACHBlock& record) {
    ACHSUPPORT_BLANKBLOCK(record);
    const ACHPrefs& p = ACHSUPPORT_G_ACH_PREFS;
    const bool savings = Bit(p.flags, achPrefsSavings);
    const bool prenote = ACHSUPPORT_G_ACH_PRENOTE;
    const char* code = prenote ? (savings ? "38" : "28") : (savings ? "37" : "27");
    const Str255 bank = FirstEight(Str255(p.routing));
    const char check[2] = {ACHSUPPORT_ACHGETCHECKDIG(bank), '\0'};
    ACHSUPPORT_FILLBLOCK(record, Str255("6"), false, 1, 1);
    ACHSUPPORT_FILLBLOCK(record, Str255(code), true, 2, 3);
    ACHSUPPORT_FILLBLOCK(record, bank, true, 4, 11);
    ACHSUPPORT_FILLBLOCK(record, Str255(check), true, 12, 12);
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_ACHSTRIPNONNUMS(Str255(p.account)), false, 13, 29);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(ACHSUPPORT_G_ACH_MASTERAMOUNT)), true, 30, 39);
    ACHSUPPORT_FILLBLOCK(record, ACHSUPPORT_ACHSTRIPNONNUMS(Str255(Company().ein)), false, 40, 54);
    ACHSUPPORT_FILLBLOCK(record, Str255(Company().name), false, 55, 76);
    ACHSUPPORT_FILLBLOCK(record, Str255("00"), true, 77, 78);
    ACHSUPPORT_FILLBLOCK(record, Str255("0"), true, 79, 79);
    ACHSUPPORT_FILLBLOCK(record, OriginDFI(), true, 80, 87);
    ACHSUPPORT_FILLBLOCK(record, Str255(Digits(ACHSUPPORT_G_ACH_MASTERINDEX, 7)), true, 88, 94);
    ACHSUPPORT_ADDTOMASTERHASH(bank);
    ++ACHSUPPORT_G_ACH_MASTERINDEX;
}

namespace {
int64_t DebitTotal() {
    if (ACHSUPPORT_G_ACH_PRENOTE || Bit(ACHSUPPORT_G_ACH_PREFS.flags, achPrefsCreditsOnly)) return 0;
    return ACHSUPPORT_G_ACH_MASTERAMOUNT;
}
int64_t HashValue() { return std::max<int64_t>(ACHSUPPORT_G_ACH_MASTERHASH, 0); }
}  // namespace

void ACHSUPPORT_FILLBATCHCONTROL(ACHBlock& record) {
    ACHSUPPORT_BLANKBLOCK(record);
    ACHSUPPORT_FILLBLOCK(record, Str255("8"), false, 1, 1);
    ACHSUPPORT_FILLBLOCK(record, Str255(ServiceClass()), true, 2, 4);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(ACHSUPPORT_G_ACH_MASTERCOUNT)), true, 5, 10);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(HashValue())), true, 11, 20);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(DebitTotal())), true, 21, 32);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(ACHSUPPORT_G_ACH_MASTERAMOUNT)), true, 33, 44);
    ACHSUPPORT_FILLBLOCK(record, CompanyIdentification(), false, 45, 54);
    ACHSUPPORT_FILLBLOCK(record, OriginDFI(), true, 80, 87);
    ACHSUPPORT_FILLBLOCK(record, Str255("0000001"), true, 88, 94);
}

void ACHSUPPORT_FILLFILECONTROL(ACHBlock& record) {
    ACHSUPPORT_BLANKBLOCK(record);
    const int64_t records = int64_t(ACHSUPPORT_G_ACH_MASTERCOUNT) + 4;
    const int64_t blocks = (records + 9) / 10;
    ACHSUPPORT_FILLBLOCK(record, Str255("9"), false, 1, 1);
    ACHSUPPORT_FILLBLOCK(record, Str255("1"), true, 2, 7);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(blocks)), true, 8, 13);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(ACHSUPPORT_G_ACH_MASTERCOUNT)), true, 14, 21);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(HashValue())), true, 22, 31);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(DebitTotal())), true, 32, 43);
    ACHSUPPORT_FILLBLOCK(record, Str255(DecimalText(ACHSUPPORT_G_ACH_MASTERAMOUNT)), true, 44, 55);
}

// ===========================================================================
// Files
// ===========================================================================

OSErr ACHSUPPORT_ACHWRITEHEADER(bool prenote) {
    unsigned long now = 0;
    GetDateTime(&now);
    SmallInt modifier = 0;
    if (const OSErr err = TakeFileIDModifier(LongWord(now), modifier); err != noErr) return KeepTheErr(err);
    GLOBALVARIABLES_G_ACH_FILECOUNT = modifier;

    // A transmit file waiting to be sent is never written over: the new one
    // gets a name of its own.
    const std::string name = prenote ? std::string(kACHPrenoteFileName) : NewTransmitFileName(LongWord(now), modifier);
    std::vector<ACHBlock> records(2);
    ACHSUPPORT_FILLFILE(records[0]);
    ACHSUPPORT_FILLCOMPANY(records[1]);
    if (const OSErr err = WriteRecords(name.c_str(), records, true); err != noErr) return KeepTheErr(err);
    MakeVisibleTextFile(name.c_str());
    achsupport::PeriodState fresh;
    fresh.hash = 0;
    if (!prenote) fresh.name = name;
    achsupport::RestoreState(fresh);
    return KeepTheErr(noErr);
}

OSErr ACHSUPPORT_ACHWRITEFOOTER(bool prenote) {
    const std::string fileName = FileName(prenote);
    const char* name = fileName.c_str();
    const LongInt length = FileLength(name);
    if (length < 0) return KeepTheErr(fnfErr);
    // A file that is not whole records was changed by something else: it
    // cannot be completed into a good file.
    if (length % kRecordBytes != 0) return KeepTheErr(ioErr);

    const achsupport::PeriodState before = achsupport::SaveState();
    const bool prenoteBefore = ACHSUPPORT_G_ACH_PRENOTE;
    ACHSUPPORT_G_ACH_PRENOTE = prenote;
    std::vector<ACHBlock> records;
    ACHBlock r{};
    // The offset entry balances the deposits; a transmit file without any
    // (pre-notifications only) gets no offset entry of 0.00.
    const bool offset = !Bit(ACHSUPPORT_G_ACH_PREFS.flags, achPrefsCreditsOnly) &&
                        (prenote || ACHSUPPORT_G_ACH_MASTERAMOUNT > 0);
    if (offset) {
        ACHSUPPORT_FILLCOMPDEBIT(r);
        ++ACHSUPPORT_G_ACH_MASTERCOUNT;
        records.push_back(r);
    }
    ACHSUPPORT_FILLBATCHCONTROL(r);
    records.push_back(r);
    ACHSUPPORT_FILLFILECONTROL(r);
    records.push_back(r);
    ACHSUPPORT_G_ACH_PRENOTE = prenoteBefore;
    LongInt total = length + LongInt(records.size()) * kRecordBytes;
    ACHSUPPORT_FILLNINES(r);
    while (total % kBlockBytes != 0) {
        records.push_back(r);
        total += kRecordBytes;
    }
    if (const OSErr err = AppendCounted(name, records, before); err != noErr) return KeepTheErr(err);
    MakeVisibleTextFile(name);
    return KeepTheErr(noErr);
}

void ACHSUPPORT_ACHSHUTDOWN(bool show) {
    if (CompanyFolder() == 0 || ACHSUPPORT_G_ACH_COMPLETED) return;
    // Nothing was written in this open period: a transmit file left from
    // before may not have been sent yet, and stays.
    if (ACHSUPPORT_G_ACH_MASTERHASH == -1) return;
    // A file that is not as its totals say is never completed: it is set
    // aside and its deposits are written again from the pay histories.
    if (const std::string why = achsupport::OpenFileProblem(); !why.empty()) {
        achsupport::ReplaceDamagedOpenFile(why);
        if (!PeriodFileOpen()) return;
    }
    const std::string name = achsupport::TransmitFileName();
    if (const OSErr err = ACHSUPPORT_ACHWRITEFOOTER(false); err != noErr) {
        LogFailure("Direct deposit: the transmit file could not be completed", err);
        Tell("Your Direct Deposit file (" + Quoted(name) + ") could not be completed (error " +
                 DecimalText(err) + "), so it must not be sent to your bank.  Please make it again with the late " +
                 "Direct Deposit file command of the File menu.",
             true);
        return;
    }
    ACHSUPPORT_G_ACH_COMPLETED = true;
    if (show) Tell(ReadyText(name), false);
}

bool ACHSUPPORT_ACHWRITEINFO() {
    bool deposit = false;
    WriteEmployeeEntries(deposit);
    return deposit;
}

void ACHSUPPORT_ACHGLOBALPRENOTE() {
    if (CompanyFolder() == 0) return;
    const achsupport::PeriodState kept = achsupport::SaveState();
    if (FileExists(kACHPrenoteFileName)) {
        ParamText(Str255("Caution!  A Direct Deposit pre-note file already exists!  Creating this pre-note will "
                         "overwrite it.  Are you sure that you want to do that?"),
                  Str255(), Str255(), Str255());
        if (CautionAlert(kReplaceAlert, nullptr) == 1) return;
    }
    if (const std::string p = PrefsProblem(ACHSUPPORT_G_ACH_PREFS); !p.empty()) {
        Tell(p + "  No pre-note file was made.", true);
        return;
    }

    // Every account that is to be announced, gathered before anything is written.
    struct Announced {
        Str255 file;
        Str255 name;
        ACHEmployeeRec main{};
        bool mainToo = false;
        std::vector<ACHEmployeeRec> further;
        std::vector<SmallInt> furtherIndexes;
    };
    std::vector<Announced> announced;
    for (const EZEntryRec& entry : AllEmployees()) {
        const Str255 file(entry.name);
        NewRecord rec{};
        if (!ReadMasterRecord(file, rec) || !Bit(rec.flags, efDirectDeposit)) continue;
        const std::optional<ACHEmployeeRec> main = ReadAccount(file, CompanyFolder(), kACHMainAccountID);
        if (!main) continue;
        Announced a;
        a.file = file;
        a.name = Str255(rec.name);
        a.main = *main;
        a.mainToo = !Bit(main->flags, achEmpPrenoted);
        a.further = achsupport::ReadFurtherAccounts(file, CompanyFolder());
        for (std::size_t i = 0; i < a.further.size(); ++i)
            if (!Bit(a.further[i].flags, achEmpPrenoted)) a.furtherIndexes.push_back(SmallInt(i));
        if (!a.mainToo && a.furtherIndexes.empty()) continue;
        std::string problem = a.mainToo ? AccountProblem(a.main, a.name) : std::string();
        for (SmallInt i : a.furtherIndexes)
            if (problem.empty()) problem = AccountProblem(a.further[std::size_t(i)], a.name);
        if (!problem.empty()) {
            Tell(problem + "  " + a.name.utf8() + " is left out of the pre-note file.", true);
            continue;
        }
        announced.push_back(a);
    }

    if (announced.empty()) {
        DeleteFile(kACHPrenoteFileName);
        Tell("There were no employees marked as " + Quoted("Direct Deposit") +
                 " employees, so no pre-note file could be created.",
             false);
        return;
    }

    ACHSUPPORT_G_ACH_PRENOTE = true;
    achsupport::RestoreState(achsupport::PeriodState{});
    OSErr err = ACHSUPPORT_ACHWRITEHEADER(true);
    if (err == noErr) {
        std::vector<ACHBlock> records;
        for (const Announced& a : announced) {
            ACHBlock r{};
            for (SmallInt i : a.furtherIndexes) {
                FillEntry(r, a.further[std::size_t(i)], 0, true, a.name);
                ++ACHSUPPORT_G_ACH_MASTERCOUNT;
                records.push_back(r);
            }
            if (a.mainToo) {
                FillEntry(r, a.main, 0, true, a.name);
                ++ACHSUPPORT_G_ACH_MASTERCOUNT;
                records.push_back(r);
            }
        }
        err = WriteRecords(kACHPrenoteFileName, records, false);
    }
    if (err == noErr) err = ACHSUPPORT_ACHWRITEFOOTER(true);
    ACHSUPPORT_G_ACH_PRENOTE = false;
    achsupport::RestoreState(kept);
    if (err != noErr) {
        // A pre-note file that is not whole must not reach the bank, and no
        // account counts as announced.
        DeleteFile(kACHPrenoteFileName);
        KeepTheErr(err);
        LogFailure("Direct deposit: the pre-note file could not be written", err);
        Tell("The pre-note file could not be written (error " + DecimalText(err) +
                 "), so no employee was marked as pre-noted.",
             true);
        return;
    }

    // The file is complete: now the accounts count as announced.
    const Handle keptRecord = GLOBALVARIABLES_G_EMPLOYEEACHDATA;
    const bool loadedAnnounced =
        std::any_of(announced.begin(), announced.end(), [](const Announced& a) {
            return a.mainToo && EqualString(a.file, Str255(GLOBALVARIABLES_G_CURRENTFILENAME), false, false);
        });
    GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewHandle(sizeof(ACHEmployeeRec));
    for (Announced& a : announced) {
        if (a.mainToo && GLOBALVARIABLES_G_EMPLOYEEACHDATA) {
            std::memcpy(*GLOBALVARIABLES_G_EMPLOYEEACHDATA, &a.main, sizeof a.main);
            if (const OSErr e = ACHSUPPORT_ACHUPDATEPRENOTESTATUSFIXEDFILE(a.file); e != noErr)
                LogFailure("Direct deposit: the pre-noted mark of " + a.file.utf8() + " was not saved", e);
        }
        if (!a.furtherIndexes.empty()) {
            for (SmallInt i : a.furtherIndexes)
                a.further[std::size_t(i)].flags = WithBit(a.further[std::size_t(i)].flags, achEmpPrenoted, true);
            if (const OSErr e = achsupport::WriteFurtherAccounts(a.file, CompanyFolder(), a.further); e != noErr)
                LogFailure("Direct deposit: the pre-noted marks of " + a.file.utf8() + " were not saved", e);
        }
    }
    if (GLOBALVARIABLES_G_EMPLOYEEACHDATA) DisposeHandle(GLOBALVARIABLES_G_EMPLOYEEACHDATA);
    GLOBALVARIABLES_G_EMPLOYEEACHDATA = keptRecord;
    // The loaded employee's record in memory says so too, or saving the
    // employee would take the mark back.
    if (loadedAnnounced) {
        if (ACHEmployeeRec* r = CurrentRecord()) r->flags = WithBit(r->flags, achEmpPrenoted, true);
    }
    Tell("Your pre-note file is called " + Quoted(kACHPrenoteFileName) + " and may be found in the " +
             Quoted(kFolderName) + " folder of the current company folder.",
         false);
}

void ACHSUPPORT_CREATEACHAFTERTHEFACT() {
    if (CompanyFolder() == 0) return;
    if (ACHSUPPORT_G_ACH_MASTERHASH != -1 && !ACHSUPPORT_G_ACH_COMPLETED && ACHSUPPORT_G_ACH_MASTERCOUNT > 0) {
        // A late file replaces the transmit file, and the deposits of this
        // session in it would never reach the bank.
        Tell("Direct deposits posted since this company was opened are waiting in " +
                 Quoted(achsupport::TransmitFileName()) +
                 ", which is completed when you switch companies or quit.  Please send that file to your bank " +
                 "first: a late file would replace it.",
             true);
        return;
    }

    // The payroll date.
    DialogPtr d = GetNewDialog(kPayrollDateDialog, nullptr, kFirstWindowOfClass);
    if (!d) return;
    SetDialogDefaultItem(d, kDateOK);
    HideDialogItem(d, kDateHidden4);
    HideDialogItem(d, kDateHidden5);
    HideDialogItem(d, kDateHidden5 + 1);  // Cancel: the file needs its date
    utilities::SetDialogItemString(d, kDatePrompt,
                                   Str255("Please enter the payroll date you would like to create the ACH file from."));
    unsigned long now = 0;
    GetDateTime(&now);
    utilities::SetDialogItemString(d, kDateText, DateText(LongWord(now)));
    SelectDialogItemText(d, kDateText, 0, 32767);
    ShowWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);
    LongWord day = 0;
    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::Ignored;
    for (;;) {
        if (utilities::NextModalDialogItem(d, options) != kDateOK) continue;
        const Str255 typed = utilities::DialogItemString(d, kDateText);
        DateTimeRec date{};
        if (UTILITIES_MYSTRINGTODATE(typed, date)) {
            date.hour = 23;
            date.minute = 59;
            date.second = 59;
            day = SecondsOf(date);
            break;
        }
        Tell("I can't turn " + Quoted(typed.utf8()) + " into a date.  Please use the MM/DD/YY format.", true);
        SelectDialogItemText(d, kDateText, 0, 32767);
    }
    DisposeDialog(d);

    InitializePeriod();
    if (const std::string p = PrefsProblem(ACHSUPPORT_G_ACH_PREFS); !p.empty()) {
        Tell(p + "  (Direct Deposit settings of the company.)", true);
        return;
    }
    LongInt counted = 0;
    OSErr failure = noErr;
    // Deposits waiting in a file of the folder already are not made twice.
    std::string waitingIn;
    for (const EZEntryRec& entry : AllEmployees()) {
        const Str255 file(entry.name);
        NewRecord rec{};
        if (!ReadMasterRecord(file, rec)) continue;
        MasterRecordStandIn standIn(rec);
        ACHSUPPORT_LOADTEMPACHSETTINGS(file);
        bool wrote = false;
        if (Bit(rec.flags, efDirectDeposit) && ACHSUPPORT_ACHEMPLOYEEDDOK()) {
            // Every check of the day gets its own deposit.
            for (const CheckOfDay& check : ChecksOfDay(file, day)) {
                if (check.net == 0) continue;
                const achsupport::DepositPlace place =
                    achsupport::FindPaycheckDeposit(file, check.postingDate, check.net, true);
                if (place.kind == achsupport::DepositPlace::CompletedFile) {
                    waitingIn = place.file;
                    continue;
                }
                CurrentRecord()->netAmount = check.net;
                bool deposit = false;
                g_entryDate = check.postingDate;
                const WriteOutcome outcome = WriteEmployeeEntries(deposit);
                g_entryDate = 0;
                if (outcome == WriteOutcome::Failed) {
                    failure = GLOBALVARIABLES_THEERR;
                    break;
                }
                if (outcome == WriteOutcome::Refused) break;
                wrote = true;
            }
        }
        ACHSUPPORT_RESTORETEMPACHSETTINGS();
        if (wrote) ++counted;
        if (failure != noErr) break;
    }

    if (failure != noErr) {
        // The file this run began is not whole: it goes.
        if (ACHSUPPORT_G_ACH_MASTERHASH != -1) DeleteFile(achsupport::TransmitFileName().c_str());
        achsupport::RestoreState(achsupport::PeriodState{});
        KeepTheErr(failure);
        Tell("The Direct Deposit file could not be written (error " + DecimalText(failure) +
                 "), so no file was created.",
             true);
        return;
    }
    const std::string name = achsupport::TransmitFileName();
    ACHSUPPORT_ACHSHUTDOWN(false);
    // (A transmit file already in the folder may not have been sent: it stays.)
    if (counted == 0 && !waitingIn.empty()) {
        Tell("The direct deposits of that date are waiting in " + Quoted(waitingIn) + " in the " + Quoted(kFolderName) +
                 " folder already, so no file was created.  Send that file to your bank.",
             false);
        return;
    }
    if (counted == 0) {
        Tell("There were no employees marked as " + Quoted("Direct Deposit") +
                 " employees that were paid on that date, so no file was created.",
             false);
        return;
    }
    if (ACHSUPPORT_G_ACH_COMPLETED) Tell(ReadyText(name), false);
}

// ===========================================================================
// Dialogs
// ===========================================================================

void ACHSUPPORT_ACHGETDATES() {
    DialogPtr d = GetNewDialog(kDatesDialog, nullptr, kFirstWindowOfClass);
    if (!d) return;
    SetDialogDefaultItem(d, kDatesOK);
    utilities::SetDialogItemString(d, kDatesTransmit, DateText(SecondsOf(ACHSUPPORT_G_ACHTRANSMITDATE)));
    utilities::SetDialogItemString(d, kDatesEffective, DateText(SecondsOf(ACHSUPPORT_G_ACHEFFECTIVEDATE)));
    SelectDialogItemText(d, kDatesTransmit, 0, 32767);
    ShowWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);
    utilities::ModalEventOptions options;
    options.escape = utilities::EscapeKey::Ignored;
    for (;;) {
        if (utilities::NextModalDialogItem(d, options) != kDatesOK) continue;
        DateTimeRec transmit{}, effective{};
        if (!CheckTypedDate(d, kDatesTransmit, "transmission date", transmit)) continue;
        if (!CheckTypedDate(d, kDatesEffective, "effective date", effective)) continue;
        // A deposit never reaches the account before its payday.
        if (g_earliestEffective != 0 && SecondsOf(effective) / kSecondsPerDay < g_earliestEffective / kSecondsPerDay) {
            Tell("The effective date cannot be before " + DateText(g_earliestEffective).utf8() +
                     ", the day the deposits of this file are paid.  Please enter a later date.",
                 true);
            SelectDialogItemText(d, kDatesEffective, 0, 32767);
            continue;
        }
        ACHSUPPORT_G_ACHTRANSMITDATE = transmit;
        ACHSUPPORT_G_ACHEFFECTIVEDATE = effective;
        ACHSUPPORT_G_ACHDESCDATE = utilities::DialogItemString(d, kDatesDescriptive);
        break;
    }
    DisposeDialog(d);
}

void ACHSUPPORT_ACHSETUP() {
    DialogPtr d = GetNewDialog(kPrefsDialog, nullptr, kFirstWindowOfClass);
    if (!d) return;
    SetDialogDefaultItem(d, kPrefsOK);
    HideDialogItem(d, kPrefsSeparator1);
    HideDialogItem(d, kPrefsSeparator2);
    for (DialogItemIndex item : kPrefsSmallTexts) {
        ControlHandle c = nullptr;
        if (GetDialogItemAsControl(d, item, &c) != noErr || !c) continue;
        ControlFontStyleRec style{};
        style.flags = kControlUseFontMask;
        style.font = -2;  // the small system font
        SetControlFontStyle(c, &style);
    }
    // Each text takes no more than its setting keeps; the discretionary data
    // no more than the bank file's batch header carries of it (20).
    for (const auto& [item, length] :
         {std::pair<DialogItemIndex, SmallInt>{kPrefsRouting, 9}, {kPrefsAccount, 20}, {kPrefsEntryDescription, 10},
          {kPrefsDiscretionary, 20}, {kPrefsDestination, 10}, {kPrefsDestinationName, 20}, {kPrefsOriginDFI, 10},
          {kPrefsOriginName, 20}})
        platform::SetDialogItemLimit(d, item, length);
    const ACHPrefs& p = ACHSUPPORT_G_ACH_PREFS;
    utilities::SetDialogItemString(d, kPrefsRouting, Str255(p.routing));
    utilities::SetDialogItemString(d, kPrefsAccount, Str255(p.account));
    utilities::SetDialogItemString(d, kPrefsEntryDescription, Str255(p.entryDescription));
    utilities::SetDialogItemString(d, kPrefsDiscretionary, Str255(p.discretionary));
    utilities::SetDialogItemString(d, kPrefsDestination, Str255(p.destination));
    utilities::SetDialogItemString(d, kPrefsDestinationName, Str255(p.destinationName));
    utilities::SetDialogItemString(d, kPrefsOriginDFI, Str255(p.originDFI));
    utilities::SetDialogItemString(d, kPrefsOriginName, Str255(p.originName));
    utilities::SetCheckBox(d, kPrefsSavings, Bit(p.flags, achPrefsSavings));
    utilities::SetCheckBox(d, kPrefsCreditsOnly, Bit(p.flags, achPrefsCreditsOnly));
    if (ControlHandle lead = UTILITIES_GETCHANDLE(d, kPrefsLeadTime))
        SetControlValue(lead, SmallInt(LeadBit(p.flags) - achPrefsLeadNone + 1));
    SelectDialogItemText(d, kPrefsRouting, 0, 32767);
    ShowWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);

    DialogItemIndex item = 0;
    for (;;) {
        item = utilities::NextModalDialogItem(d);
        if (item == kPrefsCancel) break;
        if (item == kPrefsSavings || item == kPrefsCreditsOnly) {
            utilities::ToggleCheckBox(d, item);
            continue;
        }
        if (item != kPrefsOK && item != kPrefsPrenote) continue;
        if (item == kPrefsPrenote && NoteAlert(kPrenoteQuestionAlert, nullptr) != 1) continue;

        ACHPrefs edited = p;
        edited.routing = PStr<9>(utilities::DialogItemString(d, kPrefsRouting));
        edited.account = PStr<20>(utilities::DialogItemString(d, kPrefsAccount));
        edited.entryDescription = PStr<10>(utilities::DialogItemString(d, kPrefsEntryDescription));
        edited.discretionary = PStr<30>(utilities::DialogItemString(d, kPrefsDiscretionary));
        edited.destination = PStr<10>(utilities::DialogItemString(d, kPrefsDestination));
        edited.destinationName = PStr<20>(utilities::DialogItemString(d, kPrefsDestinationName));
        edited.originDFI = PStr<10>(utilities::DialogItemString(d, kPrefsOriginDFI));
        edited.originName = PStr<20>(utilities::DialogItemString(d, kPrefsOriginName));
        LongInt flags = edited.flags;
        flags = WithBit(flags, achPrefsSavings, utilities::CheckBoxOn(d, kPrefsSavings));
        flags = WithBit(flags, achPrefsCreditsOnly, utilities::CheckBoxOn(d, kPrefsCreditsOnly));
        for (SmallInt b = achPrefsLeadNone; b <= achPrefsLead5; ++b) flags = WithBit(flags, b, false);
        SmallInt lead = 2;
        if (ControlHandle c = UTILITIES_GETCHANDLE(d, kPrefsLeadTime))
            lead = std::clamp<SmallInt>(GetControlValue(c), 1, 4);
        flags = WithBit(flags, SmallInt(lead + achPrefsLeadNone - 1), true);
        edited.flags = flags;

        // The typed routing numbers are checked whole (a longer text would be
        // cut by the field).
        const bool creditsOnly = Bit(flags, achPrefsCreditsOnly);
        struct Check {
            DialogItemIndex item;
            std::string problem;
        };
        const Check checks[] = {
            {kPrefsRouting, TypedRoutingProblem(utilities::DialogItemString(d, kPrefsRouting), creditsOnly)},
            {kPrefsDestination,
             achsupport::RoutingProblem(utilities::DialogItemString(d, kPrefsDestination), "immediate destination")},
            {kPrefsOriginDFI, OriginDFIProblem(utilities::DialogItemString(d, kPrefsOriginDFI))},
        };
        const Check* failed = nullptr;
        for (const Check& c : checks)
            if (!c.problem.empty()) {
                failed = &c;
                break;
            }
        if (failed) {
            Tell(failed->problem, true);
            SelectDialogItemText(d, failed->item, 0, 32767);
            continue;
        }

        if (const OSErr err = WritePrefs(edited); err != noErr) {
            KeepTheErr(err);
            LogFailure("Direct deposit: \"ACH Prefs\" could not be written", err);
            Tell("The Direct Deposit settings could not be saved (error " + DecimalText(err) + ").", true);
            continue;
        }
        ACHSUPPORT_G_ACH_PREFS = edited;
        break;
    }
    if (item == kPrefsPrenote) {
        HideWindow(GetDialogWindow(d));
        ACHSUPPORT_ACHGLOBALPRENOTE();
    }
    DisposeDialog(d);
}

bool ACHSUPPORT_ACHEMPLOYEESETUP() {
    DialogPtr d = GetNewDialog(kEmployeeDialog, nullptr, kFirstWindowOfClass);
    if (!d) return false;
    SetDialogDefaultItem(d, kEmpOK);
    HideDialogItem(d, kEmpFrame);
    const ACHEmployeeRec shown = CurrentRecord() ? *CurrentRecord() : ACHEmployeeRec{};
    platform::SetDialogItemLimit(d, kEmpRouting, 15);
    platform::SetDialogItemLimit(d, kEmpAccount, 20);
    utilities::SetDialogItemString(d, kEmpRouting, Str255(shown.routing));
    utilities::SetDialogItemString(d, kEmpAccount, Str255(shown.account));
    utilities::SetCheckBox(d, kEmpSavings, Bit(shown.flags, achEmpSavings));
    utilities::SetCheckBox(d, kEmpPrenoted, Bit(shown.flags, achEmpPrenoted));
    SelectDialogItemText(d, kEmpRouting, 0, 32767);
    ShowWindow(GetDialogWindow(d));
    UTILITIES_SETUPMM(d);

    DialogItemIndex item = 0;
    for (;;) {
        item = utilities::NextModalDialogItem(d);
        if (item == kEmpCancel) break;
        if (item == kEmpSavings || item == kEmpPrenoted) {
            utilities::ToggleCheckBox(d, item);
            continue;
        }
        if (item != kEmpOK) continue;
        const Str255 routing = utilities::DialogItemString(d, kEmpRouting);
        if (const std::string problem = achsupport::RoutingProblem(routing); !problem.empty()) {
            Tell(problem, true);
            SelectDialogItemText(d, kEmpRouting, 0, 32767);
            continue;
        }
        const Str255 account = utilities::DialogItemString(d, kEmpAccount);
        if (ACHSUPPORT_ACHSTRIPNONNUMS(account).empty()) {
            Tell("Please enter the bank account number that the deposits go to.", true);
            SelectDialogItemText(d, kEmpAccount, 0, 32767);
            continue;
        }
        // The account is read as the company's own is: digits only, with
        // dashes and blanks between them ("1,2,3" is none).
        if (!editcompinfo::ValidAccountNumber(account)) {
            Tell("The account number \"" + account.utf8() +
                     "\" must be 4 to 17 digits (dashes and spaces may separate them).",
                 true);
            SelectDialogItemText(d, kEmpAccount, 0, 32767);
            continue;
        }
        if (GLOBALVARIABLES_MAINBLOCK) {
            NewRecord& master = **TypedHandle<NewRecord>(GLOBALVARIABLES_MAINBLOCK);
            master.flags = WithBit(master.flags, efDirectDeposit, true);
        }
        if (!GLOBALVARIABLES_G_EMPLOYEEACHDATA)
            GLOBALVARIABLES_G_EMPLOYEEACHDATA = NewHandleClear(sizeof(ACHEmployeeRec));
        if (ACHEmployeeRec* r = CurrentRecord()) {
            r->routing = PStr<15>(routing);
            r->account = PStr<20>(account);
            r->flags = WithBit(r->flags, achEmpSavings, utilities::CheckBoxOn(d, kEmpSavings));
            r->flags = WithBit(r->flags, achEmpPrenoted, utilities::CheckBoxOn(d, kEmpPrenoted));
        }
        break;
    }
    DisposeDialog(d);
    return item == kEmpOK;
}

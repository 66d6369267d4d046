#include "ledgers/ACHSupport.h"
#include "ledgers/ACHSupportInternal.h"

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
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "platform/Windows.h"
#include "reports/standard/ZeruvuReportsII.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "storage/V11Logger.h"
#include "ui/AlertText.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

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

using namespace achshared;

namespace achshared {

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
std::vector<GatheredMessage>* g_gathered = nullptr;
// The question a start could not ask before the login: a late file of the
// checks of a file set aside (the text that leads to it). Asked after a
// login that may make the late file.
std::string g_lateFileQuestion;
// Whether the person was told in this run that "ACH File IDs" cannot be kept.
bool g_toldFileIDs = false;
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
    KeepMarkedBytes(name);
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
    if (fromStart) KeepMarkedBytes(name);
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
    KeepMarkedBytes(name);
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
    KeepMarkedBytes(name);
    SmallInt ref = 0;
    if (const OSErr err = OpenOrCreate(folder, Str255(name), kTextFileType, &ref); err != noErr) return err;
    OSErr err = SetEOF(ref, 0);
    LongInt count = LongInt(bytes.size());
    if (err == noErr && count > 0) err = FSWrite(ref, &count, bytes.data());
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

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
    std::vector<std::string> others;
    for (const std::string& name : achsupport::TransmitFilesInFolder()) {
        if (EqualString(Str255(name.c_str()), Str255(file.c_str()), false, false)) continue;
        others.push_back(Quoted(name));
    }
    if (others.empty()) return text;
    return utilities::NamesWithin(text + "  Not yet sent?  Also waiting there: ", others, ".",
                                  utilities::kAlertTextRoom, ", ");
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

std::string ShownName(const Str255& file, const NewRecord& rec) {
    const Str255 typed(rec.name);
    return typed.empty() ? file.utf8() : typed.utf8();
}

std::string NoFileText(const std::string& lead, const std::vector<EmployeesLeftOut>& groups) {
    std::vector<const EmployeesLeftOut*> named;
    for (const EmployeesLeftOut& g : groups)
        if (!g.names.empty()) named.push_back(&g);
    if (named.empty()) return lead + "  The list of all employees names nobody.";
    std::string text = lead;
    for (std::size_t i = 0; i < named.size(); ++i) {
        // The groups after this one keep room for their labels and counts at least.
        std::size_t later = 0;
        for (std::size_t j = i + 1; j < named.size(); ++j)
            later += 2 + named[j]->label.size() + std::to_string(named[j]->names.size()).size() + 1;
        const std::size_t used = text.size() + later;
        const std::size_t room = utilities::kAlertTextRoom > used ? utilities::kAlertTextRoom - used : 0;
        text += utilities::NamesWithin("  " + named[i]->label, named[i]->names, ".", room, ", ");
    }
    return text;
}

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

}  // namespace achshared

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

std::string PrintableUpper(const Str255& text) { return MacRomanToAscii(text.bytes(), true); }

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

}  // namespace

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

namespace {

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

namespace achshared {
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
}  // namespace achshared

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

        // What was written is told, and a failure leaves the dialog open.
        const long fullBefore = platform::FullDiskFailures();
        const OSErr err = WritePrefs(edited);
        FSSpec prefsFile{};
        FSMakeFSSpec(kVolumeRefNum, CompanyFolder(), Str255(kACHPrefsFileName), &prefsFile);
        if (err != noErr) {
            KeepTheErr(err);
            LogFailure("Direct deposit: \"ACH Prefs\" could not be written", err);
        }
        if (!utilities::TellFileWritten("direct deposit setup", prefsFile, err, fullBefore)) continue;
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

#include "app/InitUtils.h"
#include "app/InitUtilsFolderLock.h"
#include "app/InitUtilsRunEnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "app/CompanyDamage.h"
#include "app/NewPrefsPasswords.h"
#include "benefits/FlexPlan.h"
#include "company/DiskUtils.h"
#include "ledgers/Reconciler.h"
#include "ledgers/V9Registers.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Durable.h"
#include "platform/DurableScratch.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/FolderNames.h"
#include "platform/Folders.h"
#include "platform/Fonts.h"
#include "platform/MacText.h"
#include "platform/Resources.h"
#include "platform/Sound.h"
#include "platform/Zip.h"
#include "reports/framework/ReportScratchFiles.h"
#include "storage/CarbonSupport.h"
#include "storage/FileSortUtils.h"
#include "storage/PayrollVariables.h"
#include "company/BackupRestore.h"
#include "platform/Journal.h"
#include "storage/PostingJournal.h"
#include "storage/SUUtilities.h"
#include "ui/Utilities.h"

Str255 INITUTILS_COMPANYFOLDER;

namespace {

// ---- Names ----------------------------------------------------------------------
// Folder names are the system's own texts; "ƒ" is MacRoman 0xC4 once converted.
constexpr const char* kDefaultsFolder = "Defaults ƒ";
constexpr const char* kOlderDefaultsFolder = "Zeruvu ƒ";
constexpr const char* kModulesFolder = "Modules ƒ";
constexpr const char* kOlderModulesFolder = "Utility Modules ƒ";
constexpr const char* kEmployeeFilesFolder = "Employee Files ƒ";
constexpr const char* kEmployeeRecordsFolder = "Employee Records ƒ";
constexpr const char* kRegistersFolder = "Registers ƒ";
constexpr const char* kReportsFolder = "Reports ƒ";
constexpr const char* kCheckFormsFolder = "CheckForms ƒ";
constexpr const char* kPlugInsFolder = "Plug-Ins ƒ";
constexpr const char* kTaxTablesFolder = "Tax Tables ƒ";
constexpr const char* kGovernmentFormsFolder = "Government Forms ƒ";
constexpr const char* kOlderGovernmentFormsFolder = "Government Forms";
constexpr const char* kEftpsFolder = "Zeruvu EFTPS ƒ";
constexpr const char* kSharedReportsFolder = "Shared Reports ƒ";
constexpr const char* kEventsFolder = "Zeruvu Events";
constexpr const char* kHelpFolders[3] = {"Documentation Folder", "Help Documentation Folder", "Videos"};
constexpr const char* kProductName = "Zeruvu Varezev";

constexpr const char* kNoFile = "NO FILE";
constexpr const char* kCheckFormPlaceholder = "Zeruvu Whatever";
constexpr const char* kItemFileNames[3] = {"Income Sources", "Deduction Types", "Employer Contributions"};

// The word the scrambledWord of a new block is made from when no setting names one.
constexpr const char* kBuiltInDefaultWord = "payclerk";

constexpr ResType kPathType = FourCC("Path");
constexpr ResType kAccDefsType = FourCC("AcPf");
constexpr ResType kXtraPrefType = FourCC("Xprf");
constexpr ResType kXpfsType = FourCC("Xpfs");
constexpr ResType kCompanyMarkerType = FourCC("v10v");
constexpr ResID kPrefsID = 128;
constexpr ResID kMenuLinkToID = 135;
constexpr SmallInt kDefaultMenuLinkTo = 3;

constexpr SmallInt kGeneralAlert = 1045;
constexpr SmallInt kNoDefaultsFolderAlert = 716;

// This platform is always a system of version 10.2 or later.
constexpr bool kSystemIs102OrLater = true;

// ---- Alerts -----------------------------------------------------------------------
// Stop alert `id` with `text` as its first parameter (the others empty).
void ShowAlert(SmallInt id, const Str255& text) {
    ParamText(text, Str255(), Str255(), Str255());
    StopAlert(id, nullptr);
}

void ResetModule() {
    INITUTILS_COMPANYFOLDER = Str255();
}
const GlobalReset kResetInitUtils(&ResetModule);

// ---- Folders ----------------------------------------------------------------------

SmallInt PayrollVolume() { return CARBONSUPPORT_ORIGINALVOLUME; }

// The folder `name` directly inside `parent`; 0 when there is none. Only a
// single name is looked up: a text that is no good file name (a path among
// them) never leads anywhere.
LongInt LookUpFolder(LongInt parent, const Str255& name) {
    if (parent == 0 || !platform::IsGoodFileName(name)) return 0;
    CatInfo info;
    if (GetCatInfo(PayrollVolume(), parent, 0, name, &info) != noErr || !info.isFolder) return 0;
    return info.dirID;
}

// The company folder: the payroll folder itself while no company is open.
LongInt CompanyFolderID(LongInt payroll, const Str255& companyFolder) {
    if (companyFolder.empty()) return payroll;
    std::string_view text = companyFolder.bytes();
    if (text.back() == ':') text.remove_suffix(1);
    return LookUpFolder(payroll, Str255::fromBytes(text));
}

// The names of the entries of a folder, in catalog order, that pass `keep`.
template <typename Keep>
std::vector<Str255> FolderEntries(LongInt folder, Keep keep) {
    std::vector<Str255> names;
    if (folder == 0) return names;
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(PayrollVolume(), folder, index, Str255(), &info) != noErr) break;
        if (keep(info)) names.emplace_back(info.name);
    }
    return names;
}

// The names of the files (not the folders) of a folder, in catalog order,
// without reading any file's companion.
std::vector<Str255> FileNames(LongInt folder) {
    std::vector<Str255> names;
    if (folder != 0) platform::FileNamesIn(folder, names);
    return names;
}

bool FileExistsIn(LongInt folder, const Str255& name) {
    CatInfo info;
    return GetCatInfo(PayrollVolume(), folder, 0, name, &info) == noErr && !info.isFolder;
}

// MOVERFILES: copies every file (not the sub-folders) of source into
// destination. A file the destination already holds is kept as it is; a file
// that cannot be copied is skipped.
void MOVERFILES(LongInt source, LongInt destination) {
    if (source == 0 || destination == 0 || source == destination) return;
    for (const Str255& name : FileNames(source)) {
        if (FileExistsIn(destination, name)) continue;
        CARBONSUPPORT_MFFSCOPYFILE(name, PayrollVolume(), source, PayrollVolume(), destination);
    }
}

// The data-fork length of a file; -1 when it cannot be read.
LongInt DataLength(LongInt folder, const Str255& name) {
    CatInfo info;
    if (GetCatInfo(PayrollVolume(), folder, 0, name, &info) != noErr || info.isFolder) return -1;
    return info.dataLength;
}

// Copies the reminder records of one file into a new file of the same name
// in destination; true when the copy holds as many bytes as the original.
// An incomplete copy is removed again.
bool CopyReminderFile(LongInt source, LongInt destination, const Str255& name) {
    const SmallInt vol = PayrollVolume();
    if (HCreate(vol, destination, name, kProgramCreator, FourCC("Evnt")) != noErr) return false;
    bool whole = false;
    SmallInt from = 0;
    SmallInt to = 0;
    if (HOpenDF(vol, source, name, fsRdPerm, &from) == noErr) {
        if (HOpenDF(vol, destination, name, fsRdWrPerm, &to) == noErr) {
            constexpr LongInt kReminderSize = 132;
            uint8_t record[kReminderSize];
            for (;;) {
                LongInt count = kReminderSize;
                if (PAYROLLVARIABLES_ADJREAD(from, &count, record, "ReminderRec") != noErr) break;
                if (PAYROLLVARIABLES_ADJWRITE(to, &count, record, "ReminderRec") != noErr) break;
            }
            const OSErr closed = FSClose(to);
            const LongInt original = DataLength(source, name);
            whole = closed == noErr && original >= 0 && DataLength(destination, name) == original;
        }
        FSClose(from);
    }
    if (!whole) HDelete(vol, destination, name);
    return whole;
}

// MOVEEFILES: moves the reminder files (type 'Evnt') of source into
// destination. A file whose copy came out with a different length stays
// where it was and the user is told.
void MOVEEFILES(LongInt source, LongInt destination) {
    // The names are taken first: moving files changes the folder's indexes.
    const std::vector<Str255> reminders = FolderEntries(
        source, [](const CatInfo& info) { return !info.isFolder && info.finderInfo.fdType == FourCC("Evnt"); });
    for (const Str255& name : reminders) {
        if (CopyReminderFile(source, destination, name)) {
            HDelete(PayrollVolume(), source, name);
            continue;
        }
        Str255 text("I tried to move");
        text += " \"";
        text += name;
        text += "\" from the Defaults ƒ folder to the Zeruvu Events folder, but couldn't.  Please do it yourself.";
        ShowAlert(kGeneralAlert, text);
    }
}

// Looks a folder of the payroll folder up and, with create, makes it when missing.
LongInt PayrollSubFolder(LongInt payroll, const char* name, bool create) {
    LongInt id = LookUpFolder(payroll, name);
    if (id == 0 && create) id = INITUTILS_CREATENAMEDFOLDER(payroll, name);
    return id;
}

// ---- "Pay Defaults" ---------------------------------------------------------------

Str255 PayDefaultsName() { return Str255(kPayDefaultsName); }

PStr<32> DefaultWord() {
    if (const char* setting = std::getenv(kDefaultWordVariable)) {
        std::string word = Utf8ToMacRoman(setting);
        if (!word.empty() && word.size() <= 32) return PStr<32>::fromBytes(word);
    }
    return PStr<32>(kBuiltInDefaultWord);
}

void SetBit(LongInt& word, SmallInt bit, bool on) {
    const LongWord mask = LongWord(1) << (bit & 31);
    word = LongInt(on ? (LongWord(word) | mask) : (LongWord(word) & ~mask));
}

// The fiscal year of a missing 'Xprf' 128: the current calendar year.
void CurrentCalendarYear(LongWord* first, LongWord* last) {
    unsigned long now = 0;
    GetDateTime(&now);
    DateTimeRec today{};
    SecondsToDate(now, &today);
    DateTimeRec start{today.year, 1, 1, 0, 0, 1, 0};
    DateTimeRec end{today.year, 12, 31, 23, 59, 59, 0};
    unsigned long secs = 0;
    DateToSeconds(&start, &secs);
    *first = LongWord(secs);
    DateToSeconds(&end, &secs);
    *last = LongWord(secs);
}

// The reference numbers of the resource files open now. A file that is open
// already is shared with whoever opened it (opening it again gives the same
// number), so it must stay open when this module is done with it.
std::vector<SmallInt> OpenResourceFiles() { return platform::OpenResFileRefNums(); }

// Closes a resource file this module opened (one that was open before is
// left open) and makes the file that was current before current again.
void CloseResourcesAndRestore(SmallInt ref, SmallInt previous, const std::vector<SmallInt>& openBefore) {
    if (std::find(openBefore.begin(), openBefore.end(), ref) == openBefore.end()) CloseResFile(ref);
    if (previous != 0 && std::find(openBefore.begin(), openBefore.end(), previous) != openBefore.end())
        UseResFile(previous);
}

// Opens the resource fork of "Pay Defaults" (shared read and write); a file
// whose resource fork is empty first gets an empty resource map. -1 on failure.
SmallInt OpenPayDefaultsResources() {
    const Str255 name = PayDefaultsName();
    SmallInt ref = HOpenResFile(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, name, fsRdWrShPerm);
    if (ref != -1) return ref;
    CatInfo info;
    if (GetCatInfo(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, 0, name, &info) != noErr || info.isFolder ||
        info.resourceLength != 0)
        return -1;
    HCreateResFile(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, name);
    return HOpenResFile(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, name, fsRdWrShPerm);
}

// Replaces or adds resource (type, id) of the current resource file with a
// copy of `size` bytes in host order, converted to stored order under typeName.
void PutPrefsResource(ResType type, ResID id, const char* name, const void* data, Size size, const char* typeName) {
    Handle h = Get1Resource(type, id);
    if (h) {
        SetHandleSize(h, size);
        if (MemError() != noErr) return;
        std::memcpy(*h, data, std::size_t(size));
    } else {
        if (PtrToHand(data, &h, size) != noErr) return;
        AddResource(h, type, id, name);
        if (ResError() != noErr) {
            DisposeHandle(h);
            return;
        }
    }
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, typeName);
    WriteResource(h);
}

// The resources read at start-up (3 of them in the first opening of the fork,
// 'Xpfs' 135 afterwards); missing ones get their defaults.
void ReadPayDefaultsResources() {
    Str255 path;
    GLOBALVARIABLES_MENULINKTO = kDefaultMenuLinkTo;
    const SmallInt previous = CurResFile();
    const std::vector<SmallInt> openBefore = OpenResourceFiles();
    const SmallInt ref = OpenPayDefaultsResources();
    if (ref != -1) {
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kPathType, kPrefsID, "StringHandle")) {
            const Size size = GetHandleSize(h);
            if (size > 0) path = Str255::fromBytes(std::string_view(*h + 1, std::min<Size>(size - 1, uint8_t((*h)[0]))));
            ReleaseResource(h);
        }
        if (Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kAccDefsType, kPrefsID, "AccDefsHndl")) {
            DetachResource(h);
            const Size size = GetHandleSize(h);
            if (size < Size(sizeof(AccDefsRec))) {
                SetHandleSize(h, sizeof(AccDefsRec));
                if (MemError() == noErr) std::memset(*h + size, 0, sizeof(AccDefsRec) - std::size_t(size));
            }
            if (GetHandleSize(h) >= Size(sizeof(AccDefsRec)))
                GLOBALVARIABLES_THEACCDEFS = h;
            else
                DisposeHandle(h);
        }
        Handle fy = PAYROLLVARIABLES_ADJGET1RESOURCE(kXtraPrefType, kPrefsID, "XtraPrefHndl");
        if (fy && GetHandleSize(fy) >= Size(sizeof(XtraPrefRec))) {
            const XtraPrefRec& rec = **TypedHandle<XtraPrefRec>(fy);
            GLOBALVARIABLES_FY1 = rec.fiscalYearStart;
            GLOBALVARIABLES_FY2 = rec.fiscalYearEnd;
            ReleaseResource(fy);
        } else {
            if (fy) ReleaseResource(fy);
            CurrentCalendarYear(&GLOBALVARIABLES_FY1, &GLOBALVARIABLES_FY2);
            XtraPrefRec rec{GLOBALVARIABLES_FY1, GLOBALVARIABLES_FY2};
            PutPrefsResource(kXtraPrefType, kPrefsID, "Excess prefs", &rec, sizeof rec, "XtraPrefHndl");
        }
        if (Handle link = PAYROLLVARIABLES_ADJGET1RESOURCE(kXpfsType, kMenuLinkToID, "LongHandle")) {
            if (GetHandleSize(link) >= 4) {
                const SmallInt value = SmallInt(CARBONSUPPORT_LOWRD(LongWord(**TypedHandle<LongInt>(link))));
                GLOBALVARIABLES_MENULINKTO = value == 1 ? kDefaultMenuLinkTo : value;
            }
            ReleaseResource(link);
        }
        CloseResourcesAndRestore(ref, previous, openBefore);
    } else {
        // A fork that cannot be read (a damaged companion) is left as it is;
        // the values of a new installation stand in for this run.
        initutils::LogDefaultsFailure("the resource fork of \"Pay Defaults\" could not be read", ResError());
        CurrentCalendarYear(&GLOBALVARIABLES_FY1, &GLOBALVARIABLES_FY2);
    }
    UTILITIES_PATHTOFSSPEC(path, GLOBALVARIABLES_G_QUICKBOOKSISHERE);
}

// Writes the whole block (stored form) at the start of the data fork of "Pay
// Defaults" (created when missing). The file layer writes the new fork beside
// the file and puts it in the file's place at the close, so a failure at any
// point leaves the old block; the result is the first failure.
OSErr WriteDefaultBlockToFile(const DefaultBlock& block) {
    const SmallInt vol = GLOBALVARIABLES_SYSDRIVE;
    const LongInt dir = GLOBALVARIABLES_PDVREFNUM;
    const Str255 name = PayDefaultsName();
    OSErr err = CARBONSUPPORT_MFCREATE(name, vol, dir, kProgramCreator, kPayDefaultsType);
    if (err != noErr) return err;
    SmallInt ref = 0;
    err = HOpenDF(vol, dir, name, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    LongInt count = sizeof(DefaultBlock);
    err = PAYROLLVARIABLES_ADJWRITE(ref, &count, &block, "DefaultBlock");
    if (err == noErr && count != LongInt(sizeof(DefaultBlock))) err = ioErr;
    const OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

}  // namespace

// ---- Program defaults ---------------------------------------------------------------

PStr<32> ScrambleDefaultWord(std::string_view macRomanWord) {
    const PStr<32> word = PStr<32>::fromBytes(macRomanWord);
    const LongInt length = LongInt(word.size());
    if (length == 0) return word;
    LongInt sum = 0;
    for (std::size_t i = 1; i <= word.size(); ++i) sum += word[i];
    const LongInt shift = sum / length - length;
    PStr<32> scrambled = word;
    for (std::size_t i = 1; i <= scrambled.size(); ++i) scrambled[i] = uint8_t((scrambled[i] + shift) & 0xFF);
    return scrambled;
}

void FillNewDefaultBlock(DefaultBlock& block) {
    std::memset(static_cast<void*>(&block), 0, sizeof block);
    block.scrambledWord = ScrambleDefaultWord(DefaultWord().bytes());
    block.companyName = "Unknown";
    block.companyLine2 = "Unknown";
    block.companyLine3 = "Unknown";
    block.companyLine4 = "Unknown";
    block.reportFontName = "Times";
    block.reportFontSize = 9;
    LongInt flags = 0;
    for (SmallInt bit : {0, 4, 10, 16, 31}) SetBit(flags, bit, true);
    block.prefFlags = flags;
    for (auto& name : block.fileNames) name = kNoFile;
    for (int k = 0; k < 3; ++k) {
        block.fileNames[kFileIncomeItems + k] = kItemFileNames[k];
        block.fileDirIDs[kFileIncomeItems + k] = 1;
    }
    block.spare1148 = Point{250, 10};
    LongInt dateFlags = 0;
    for (SmallInt bit : {0, 1, 3, 7, 11, 13}) SetBit(dateFlags, bit, true);
    block.noteDateFlags = dateFlags;
}

void FillDefaultAccDefs(AccDefsRec& rec) {
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    rec.wordsModule = 1;
    rec.beforeAmount = "**** ";
    rec.afterAmount = " ****";
    rec.fillText1 = "****";
    rec.currencySign = "$";
    rec.longTexts[0] = "Dollars";
}

void INITUTILS_MFDUPEFILE(const Str255& name, LongInt srcDir, SmallInt srcVol, LongInt dstDir, SmallInt dstVol) {
    constexpr LongInt kChunk = 1024;
    Ptr buffer = NewPtr(kChunk);
    if (!buffer) {
        GLOBALVARIABLES_THEERR = memFullErr;
        return;
    }
    for (bool resourceFork : {false, true}) {
        SmallInt from = 0;
        SmallInt to = 0;
        GLOBALVARIABLES_THEERR = resourceFork ? CARBONSUPPORT_MFOPENRF(name, srcVol, srcDir, &from)
                                              : CARBONSUPPORT_MFFSOPEN(name, srcVol, srcDir, &from);
        if (GLOBALVARIABLES_THEERR != noErr) continue;
        GLOBALVARIABLES_THEERR = resourceFork ? CARBONSUPPORT_MFOPENRF(name, dstVol, dstDir, &to)
                                              : CARBONSUPPORT_MFFSOPEN(name, dstVol, dstDir, &to);
        if (GLOBALVARIABLES_THEERR != noErr) {
            FSClose(from);
            continue;
        }
        LongInt total = 0;
        for (;;) {
            LongInt count = kChunk;
            OSErr readErr = PAYROLLVARIABLES_ADJREAD(from, &count, buffer, "raw data");
            GLOBALVARIABLES_THEERR = readErr;
            if (count > 0) GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(to, &count, buffer, "raw data");
            total += count;
            if (readErr != noErr || GLOBALVARIABLES_THEERR != noErr) break;
        }
        // A copy that was longer before keeps none of its old bytes.
        if (GLOBALVARIABLES_THEERR == noErr || GLOBALVARIABLES_THEERR == eofErr)
            GLOBALVARIABLES_THEERR = SetEOF(to, total);
        FSClose(from);
        GLOBALVARIABLES_THEERR = FSClose(to);
    }
    DisposePtr(buffer);
}

SmallInt INITUTILS_CHECKANDMOVEPAYDEFAULTS() {
    const Str255 name = PayDefaultsName();
    const SmallInt vol = PayrollVolume();
    const LongInt defaults = GLOBALVARIABLES_ALTVREFS[0];
    FInfo info{};
    if (CARBONSUPPORT_MFGETFINFO(name, vol, defaults, &info) == noErr) return noErr;

    SmallInt prefsVol = 0;
    LongInt prefsDir = 0;
    OSErr err = FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &prefsVol, &prefsDir);
    if (err != noErr) return err;
    err = CARBONSUPPORT_MFGETFINFO(name, prefsVol, prefsDir, &info);
    if (err != noErr) return err;
    if (defaults == 0) return dirNFErr;

    err = HCreate(vol, defaults, name, kProgramCreator, kPayDefaultsType);
    if (err != noErr) return err;
    INITUTILS_MFDUPEFILE(name, prefsDir, prefsVol, defaults, vol);
    // The old file goes only when both forks arrived whole.
    CatInfo oldInfo;
    CatInfo newInfo;
    const bool whole = GetCatInfo(prefsVol, prefsDir, 0, name, &oldInfo) == noErr &&
                       GetCatInfo(vol, defaults, 0, name, &newInfo) == noErr &&
                       oldInfo.dataLength == newInfo.dataLength && oldInfo.resourceLength == newInfo.resourceLength;
    if (!whole) {
        HDelete(vol, defaults, name);
        return GLOBALVARIABLES_THEERR != noErr ? GLOBALVARIABLES_THEERR : OSErr(ioErr);
    }
    return HDelete(prefsVol, prefsDir, name);
}

namespace {
LongInt FindGovernmentFormsFolder(bool once);
}

bool LoadProgramDefaults() {
    GLOBALVARIABLES_THEDEFAULTS = NewHandleClear(sizeof(DefaultBlock));
    if (!GLOBALVARIABLES_THEDEFAULTS) return false;
    HLock(GLOBALVARIABLES_THEDEFAULTS);

    // Without its folder (0 would be the volume's root) the block is made
    // in memory only.
    const Str255 name = PayDefaultsName();
    const SmallInt vol = GLOBALVARIABLES_SYSDRIVE;
    const LongInt dir = GLOBALVARIABLES_PDVREFNUM;
    const bool hasFolder = dir != 0;
    // A damaged or missing file may be put back from the copy kept at the last quit.
    if (hasFolder) newprefs::OfferPayDefaultsRestore();
    FInfo info{};
    const bool isNew = !hasFolder || CARBONSUPPORT_MFGETFINFO(name, vol, dir, &info) == fnfErr;
    if (isNew && hasFolder) CARBONSUPPORT_MFCREATE(name, vol, dir, kProgramCreator, kPayDefaultsType);
    if (hasFolder) {
        ReadPayDefaultsResources();
    } else {
        GLOBALVARIABLES_MENULINKTO = kDefaultMenuLinkTo;
        CurrentCalendarYear(&GLOBALVARIABLES_FY1, &GLOBALVARIABLES_FY2);
        UTILITIES_PATHTOFSSPEC(Str255(), GLOBALVARIABLES_G_QUICKBOOKSISHERE);
    }
    if (!GLOBALVARIABLES_THEACCDEFS) {
        GLOBALVARIABLES_THEACCDEFS = NewHandleClear(sizeof(AccDefsRec));
        if (!GLOBALVARIABLES_THEACCDEFS) return false;
        FillDefaultAccDefs(TheAccDefs());
    }

    // The values of a new block stand wherever a stored block is cut short.
    DefaultBlock block;
    FillNewDefaultBlock(block);
    if (isNew) {
        PAYROLLVARIABLES_CONSOLEWRITENONEWLINE("**** defaults were reset ***");
    } else {
        SmallInt ref = 0;
        if (HOpenDF(vol, dir, name, fsRdPerm, &ref) == noErr) {
            LongInt count = sizeof(DefaultBlock);
            PAYROLLVARIABLES_ADJREAD(ref, &count, &block, "DefaultBlock");
            FSClose(ref);
        }
    }
    block.fileNames[kFileCheckForm] = kCheckFormPlaceholder;
    // A new file gets its block at once; a stored block is not written
    // back here, before the login (the placeholder check form is the
    // memory's until the company's own form replaces it).
    if (hasFolder && isNew) {
        const OSErr err = WriteDefaultBlockToFile(block);
        if (err != noErr)
            initutils::LogDefaultsFailure("the DefaultBlock of \"Pay Defaults\" could not be written back", err);
    }
    DefaultBlock& defaults = TheDefaults();
    defaults = block;

    // In memory only: these two never survive a restart.
    // (The packed block's words are read and written by value.)
    LongInt flags2 = defaults.prefFlags2;
    SetBit(flags2, pf2OwnFormsFolder, !kSystemIs102OrLater);
    defaults.prefFlags2 = flags2;
    LongInt flags = defaults.prefFlags;
    SetBit(flags, pfHoursAccumulator, false);
    defaults.prefFlags = flags;

    if (!CARBONSUPPORT_BTST(defaults.prefFlags2, pf2OwnFormsFolder) && CARBONSUPPORT_G_IMRUNNINGUNDEROSX)
        GLOBALVARIABLES_ALTVREFS[8] = FindGovernmentFormsFolder(true);
    else
        GLOBALVARIABLES_ALTVREFS[8] = GLOBALVARIABLES_ALTVREFS[7];
    return true;
}

void INITUTILS_CONVERTIDNUMS() {
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    static constexpr SmallInt kSlotOfEntry[12] = {2, 4, 1, 0, 0, 0, 0, 1, 3, 3, 3, 3};
    DefaultBlock& defaults = TheDefaults();
    for (int entry = 0; entry < 12; ++entry)
        defaults.fileDirIDs[entry] = UTILITIES_IDTOREFNUM(defaults.fileDirIDs[entry], SmallInt(kSlotOfEntry[entry] + 1));
}

void INITUTILS_RESOLVEFONTISSUE() {
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    DefaultBlock& defaults = TheDefaults();
    SmallInt fontNum = 0;
    GetFNum(Str255(defaults.reportFontName), &fontNum);
    if (fontNum == 0) defaults.reportFontName = "Times";
    if (defaults.reportFontSize < 3 || defaults.reportFontSize > 76) defaults.reportFontSize = 9;
}

void RepairDefaultsAtEndOfStartUp() {
    if (!GLOBALVARIABLES_THEDEFAULTS) return;
    DefaultBlock& defaults = TheDefaults();
    PStr<33>& perPage = defaults.optionTexts[0];
    const std::string_view digits = perPage.bytes();
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        perPage = PStr<33>();
    for (int k = 0; k < 3; ++k) defaults.fileNames[kFileIncomeItems + k] = kItemFileNames[k];
    if (!(defaults.fileNames[kFileRegister] == kNoFile))
        GLOBALVARIABLES_CHECKNUMBER = UTILITIES_GETHIGHCHECKNUM(Str255(defaults.fileNames[kFileRegister]), 0);
    INITUTILS_RESOLVEFONTISSUE();
}

// ---- Shared with the preferences' writer (app/NewPrefsStorage.cpp) ------------------

namespace initutils {
void LogDefaultsFailure(const std::string& what, OSErr err) {
    LogFailure("Program defaults: " + what, err);
}
OSErr WriteDefaultBlockFile(const DefaultBlock& block) { return WriteDefaultBlockToFile(block); }
SmallInt OpenPayDefaultsResourceFork() { return OpenPayDefaultsResources(); }
}  // namespace initutils

// ---- Folder set -----------------------------------------------------------------------

LongInt INITUTILS_CREATENAMEDFOLDER(LongInt parent, const Str255& name) {
    if (parent == 0 || !platform::IsGoodFileName(name)) return 0;
    LongInt created = 0;
    if (CARBONSUPPORT_CREATEFOLDER(name, parent, &created) != noErr) return 0;
    return LookUpFolder(parent, name);
}

void INITUTILS_SETUPANDDUPEREPORTS(const Str255& basePath, const Str255& companyFolder) {
    LongInt payroll = 0;
    CARBONSUPPORT_GETDIRIDFROMPATH(basePath, &payroll);
    const LongInt company = CompanyFolderID(payroll, companyFolder);
    if (payroll == 0 || company == 0) return;
    if (LongInt shared = LookUpFolder(payroll, kSharedReportsFolder)) {
        LongInt reports = LookUpFolder(company, kReportsFolder);
        if (reports == 0) reports = INITUTILS_CREATENAMEDFOLDER(company, kReportsFolder);
        MOVERFILES(shared, reports);
    }
    if (LongInt forms = LookUpFolder(payroll, kCheckFormsFolder)) {
        LongInt own = LookUpFolder(company, kCheckFormsFolder);
        if (own == 0) own = INITUTILS_CREATENAMEDFOLDER(company, kCheckFormsFolder);
        MOVERFILES(forms, own);
    }
}

LongInt INITUTILS_GETEVENTSF() {
    const LongInt defaults = GLOBALVARIABLES_ALTVREFS[0];
    if (LongInt events = LookUpFolder(defaults, kEventsFolder)) return events;
    const LongInt events = INITUTILS_CREATENAMEDFOLDER(defaults, kEventsFolder);
    if (events != 0) MOVEEFILES(defaults, events);
    return events;
}

namespace {
// The file in the folder of "Pay Defaults" whose presence records that the
// person was told that the forms program's support files are missing. It goes
// when they are found, so that losing them again is told again.
constexpr const char* kFormsMissingToldName = "Forms Support Missing";

bool FormsSupportMissingTold() {
    FInfo info{};
    return GLOBALVARIABLES_PDVREFNUM != 0 &&
           HGetFInfo(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255(kFormsMissingToldName), &info) ==
               noErr;
}

void RecordFormsSupportMissingTold(bool told) {
    if (GLOBALVARIABLES_PDVREFNUM == 0) return;
    if (told)
        HCreate(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255(kFormsMissingToldName), kProgramCreator,
                FourCC("pref"));
    else if (FormsSupportMissingTold())
        HDelete(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255(kFormsMissingToldName));
}

// The forms program's government-forms folder, or 0 after a message. With
// once (the start-up's look-up) the message is shown only the first time the
// folder is found missing, and written to the diagnostic log after that,
// until the folder has been found again.
LongInt FindGovernmentFormsFolder(bool once) {
    LongInt forms = 0;
    // The volume's root folder is the user's home folder.
    if (CARBONSUPPORT_GETDIRIDFROMPARTIALPATH("Library:Application Support:Zavurozar:Forms", &forms, fsRtDirID) ==
            noErr &&
        forms != 0) {
        RecordFormsSupportMissingTold(false);
        return forms;
    }
    SmallInt docsVol = 0;
    LongInt docs = 0;
    if (FindFolder(kUserDomain, kDocumentsFolderType, kCreateFolder, &docsVol, &docs) == noErr &&
        CARBONSUPPORT_GETDIRIDFROMPARTIALPATH("Zeruvu Zavurozar:Government Forms", &forms, docs) == noErr &&
        forms != 0) {
        RecordFormsSupportMissingTold(false);
        return forms;
    }
    const char* const missing =
        "Zeruvu Zavurozar support files are not installed in the user documents folder.  Mailright reports not "
        "available.";
    if (once && FormsSupportMissingTold()) {
        // Said at an earlier start; the Reports tab says it where the forms are missing.
        PAYROLLVARIABLES_CONSOLEWRITE(Str255(missing));
        return 0;
    }
    ShowAlert(kGeneralAlert, missing);
    if (once) RecordFormsSupportMissingTold(true);
    return 0;
}
}  // namespace

LongInt INITUTILS_FINDGOVERNMENTFORMSFOLDER() { return FindGovernmentFormsFolder(false); }

bool INITUTILS_GETALTVREFS(bool create) {
    LongInt* slots = GLOBALVARIABLES_ALTVREFS;
    const LongInt payroll = GLOBALVARIABLES_ORIGINALVREFNUM;
    if (payroll != 0) {
        // Older names of two folders (failures are of no account).
        CARBONSUPPORT_MFRENAME(kOlderDefaultsFolder, PayrollVolume(), payroll, kDefaultsFolder);
        CARBONSUPPORT_MFRENAME(kOlderModulesFolder, PayrollVolume(), payroll, kModulesFolder);
    }

    slots[0] = LookUpFolder(payroll, kDefaultsFolder);
    if (slots[0] == 0) {
        SUUTILITIES_SUCENTREALERT(kNoDefaultsFolderAlert);
        ShowAlert(kNoDefaultsFolderAlert, kProductName);
        GLOBALVARIABLES_DONEFLAG = true;
        return false;
    }

    const LongInt company = CompanyFolderID(payroll, INITUTILS_COMPANYFOLDER);
    slots[1] = LookUpFolder(company, kEmployeeFilesFolder);
    if (slots[1] == 0) slots[1] = LookUpFolder(company, kEmployeeRecordsFolder);
    if (slots[1] == 0 && create) slots[1] = INITUTILS_CREATENAMEDFOLDER(company, kEmployeeFilesFolder);

    slots[2] = LookUpFolder(company, kRegistersFolder);
    if (slots[2] == 0 && create) slots[2] = INITUTILS_CREATENAMEDFOLDER(company, kRegistersFolder);

    const Str255 basePath = CARBONSUPPORT_INITPATH(payroll, PayrollVolume());
    slots[3] = LookUpFolder(company, kReportsFolder);
    if (slots[3] == 0 && create) {
        INITUTILS_SETUPANDDUPEREPORTS(basePath, INITUTILS_COMPANYFOLDER);
        slots[3] = LookUpFolder(company, kReportsFolder);
    }
    slots[4] = LookUpFolder(company, kCheckFormsFolder);
    if (slots[4] == 0 && create) {
        INITUTILS_SETUPANDDUPEREPORTS(basePath, INITUTILS_COMPANYFOLDER);
        slots[4] = LookUpFolder(company, kCheckFormsFolder);
    }

    slots[5] = PayrollSubFolder(payroll, kPlugInsFolder, create);
    slots[6] = LookUpFolder(payroll, kTaxTablesFolder);
    slots[7] = LookUpFolder(payroll, kGovernmentFormsFolder);
    if (slots[7] == 0) slots[7] = LookUpFolder(payroll, kOlderGovernmentFormsFolder);
    if (slots[8] == 0) slots[8] = slots[7];
    slots[10] = LookUpFolder(payroll, kEftpsFolder);
    slots[17] = PayrollSubFolder(payroll, kSharedReportsFolder, create);
    slots[18] = slots[1];
    slots[19] = INITUTILS_GETEVENTSF();

    for (int k = 0; k < 3; ++k) GLOBALVARIABLES_G_HELPFOLDERS[k] = PayrollSubFolder(payroll, kHelpFolders[k], create);
    return true;
}

bool LocatePayrollFolders() {
    CARBONSUPPORT_RETURNBASEVOLUME(&GLOBALVARIABLES_ORIGINALVREFNUM, &CARBONSUPPORT_ORIGINALVOLUME);
    // The payroll folder holds pay, bank accounts and Social Security numbers:
    // it is the owner's alone, however it was made.
    if (GLOBALVARIABLES_ORIGINALVREFNUM != 0) platform::KeepFolderPrivate(GLOBALVARIABLES_ORIGINALVREFNUM);
    INITUTILS_GETDEFAULTSAPPFINFO();
    FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &GLOBALVARIABLES_SYSDRIVE,
               &GLOBALVARIABLES_PDVREFNUM);
    std::fill(std::begin(GLOBALVARIABLES_ALTVREFS), std::end(GLOBALVARIABLES_ALTVREFS), 0);
    if (!INITUTILS_GETALTVREFS(false)) return false;
    GLOBALVARIABLES_PDVREFNUM = GLOBALVARIABLES_ALTVREFS[0];
    GLOBALVARIABLES_SYSDRIVE = CARBONSUPPORT_ORIGINALVOLUME;
    return true;
}

// ---- Company file list ------------------------------------------------------------------

bool INITUTILS_CONVERTTOV9REGISTER(const Str255&) { return true; }

namespace {

// The companies of the last company listing that could not be read, and the
// names already written to the diagnostic log in this run.
std::vector<initutils::UnreadableCompany> gUnreadableCompanies;
std::vector<std::string> gUnreadableLogged;
// Those of them whose company folder is there and whose company file is not.
std::vector<std::string> gMissingCompanyFiles;

void ResetCompanyListModule() {
    gUnreadableCompanies.clear();
    gUnreadableLogged.clear();
    gMissingCompanyFiles.clear();
}
const GlobalReset kResetCompanyListModule(&ResetCompanyListModule);

// A company whose file cannot be read: kept for the company choice's message
// and written to the diagnostic log (once a run). Nothing of it is touched.
void NoteUnreadableCompany(const Str255& name, OSErr err, bool companyFileMissing = false) {
    gUnreadableCompanies.push_back({name, err});
    if (companyFileMissing) gMissingCompanyFiles.emplace_back(name.bytes());
    const std::string key(name.bytes());
    if (std::find(gUnreadableLogged.begin(), gUnreadableLogged.end(), key) != gUnreadableLogged.end()) return;
    gUnreadableLogged.push_back(key);
    PAYROLLVARIABLES_CONSOLEWRITE(initutils::UnreadableCompanyMessage(gUnreadableCompanies.back()));
}

// Whether a company file carries the marker 'v10v' 128 of the company layout.
// A resource fork that is there but cannot be read leaves its code in *why.
bool IsCompanyFile(LongInt folder, const Str255& name, const std::vector<SmallInt>& openBefore, OSErr* why) {
    *why = noErr;
    const SmallInt previous = CurResFile();
    const SmallInt ref = CARBONSUPPORT_MFMYOPENRFPERM(name, PayrollVolume(), folder, fsRdWrShPerm);
    if (ref == -1) *why = ResError() != noErr ? ResError() : OSErr(mapReadErr);
    if (ref == 0 || ref == -1) return false;
    Handle marker = PAYROLLVARIABLES_ADJGET1RESOURCE(kCompanyMarkerType, 128, "raw data");
    const bool found = marker != nullptr;
    if (marker) ReleaseResource(marker);
    CloseResourcesAndRestore(ref, previous, openBefore);
    return found;
}

// A folder of the payroll folder that holds the folder set of a company
// ("Employee Files ƒ") but has no company file of its name among files (the
// files of the defaults folder) is a company whose file is missing.
void NoteCompaniesWithoutFile(LongInt defaultsFolder, const std::vector<Str255>& files) {
    const LongInt payroll = GLOBALVARIABLES_ORIGINALVREFNUM;
    if (payroll == 0 || defaultsFolder == 0 || defaultsFolder != GLOBALVARIABLES_ALTVREFS[0]) return;
    const std::vector<Str255> folders = FolderEntries(payroll, [](const CatInfo& info) { return info.isFolder; });
    for (const Str255& folder : folders) {
        const LongInt id = LookUpFolder(payroll, folder);
        if (id == 0 || id == defaultsFolder || LookUpFolder(id, Str255(kEmployeeFilesFolder)) == 0) continue;
        const bool hasFile = std::any_of(files.begin(), files.end(),
                                         [&](const Str255& file) { return EqualString(file, folder, false, false); });
        if (!hasFile) NoteUnreadableCompany(folder, fnfErr, true);
    }
}

bool IsCalculationModule(OSType type) {
    return type == FourCC("PMPi") || type == FourCC("PMPw") || type == FourCC("PMPe") || type == FourCC("PyMd");
}

}  // namespace

namespace initutils {
const std::vector<UnreadableCompany>& UnreadableCompanies() { return gUnreadableCompanies; }

Str255 UnreadableCompanyMessage(const UnreadableCompany& company) {
    Str255 text("The company \"");
    text.append(company.name.bytes());
    text += "\" could not be read and is not listed: ";
    if (std::find(gMissingCompanyFiles.begin(), gMissingCompanyFiles.end(), std::string(company.name.bytes())) !=
        gMissingCompanyFiles.end()) {
        text += "its company file \"";
        text.append(company.name.bytes());
        text += "\" is missing from the \"";
        text += kDefaultsFolder;
        text += "\" folder";
    } else if (company.err == ioErr) {
        text += "the file \"._";
        text.append(company.name.bytes());
        text += "\" holding its resource fork is damaged";
    } else if (company.err == mapReadErr) {
        text += "its resource fork is damaged";
    } else if (company.err == fnfErr) {
        text += "the file \"._";
        text.append(company.name.bytes());
        text += "\" holding its resource fork is missing";
    } else {
        text += "its company file cannot be opened";
    }
    Str255 number;
    NumToString(company.err, number);
    text += " (error ";
    text += number;
    text += "). Its files have been left as they are.";
    return text;
}
}  // namespace initutils

void INITUTILS_INITBUILDFILELIST(LongInt folderId, SmallInt kind, SmallInt refNum, ListHandle list, bool firstOnly,
                                 Str255& name) {
    if (firstOnly) name = Str255();
    FILESORTUTILS_CLEANUPFILESORT();
    FILESORTUTILS_INITFILESORT();
    auto add = [&](const Str255& fileName, bool withFolder, SmallInt category) {
        FILESORTUTILS_ADDTOFILESORT(fileName);
        if (withFolder) FILESORTUTILS_ADDNUMBERTOFILESORT(folderId);
        if (category != 0) FILESORTUTILS_ADDNUMBERTOFILESORT(category);
    };
    const bool companies = kind == 1 || kind == 99;
    const std::vector<SmallInt> openBefore = companies ? OpenResourceFiles() : std::vector<SmallInt>();
    if (companies) {
        gUnreadableCompanies.clear();
        gMissingCompanyFiles.clear();
    }
    const std::vector<Str255> files = FileNames(folderId);
    // The folder is checked once and each name looked up once, until a file
    // is changed (a register converted).
    const platform::LookupsOfOneRun lookups;
    for (const Str255& fileName : files) {
        CatInfo info;
        if (GetCatInfo(PayrollVolume(), folderId, 0, fileName, &info) != noErr) continue;
        OSType type = info.finderInfo.fdType;
        switch (kind) {
            case 1:
            case 99: {
                if (type != FourCC("PayC")) {
                    // A file whose Finder information cannot be read (a
                    // damaged companion) beside a company folder of its name
                    // is a company that cannot be read.
                    FInfo finderInfo{};
                    const OSErr err = HGetFInfo(PayrollVolume(), folderId, fileName, &finderInfo);
                    if (err != noErr && err != fnfErr && LookUpFolder(GLOBALVARIABLES_ORIGINALVREFNUM, fileName) != 0)
                        NoteUnreadableCompany(fileName, err);
                    // So is one without any companion: its type and its
                    // resource fork are gone.
                    struct stat st{};
                    if (err == noErr && type == 0 && !platform::StatCompanionOfName(folderId, fileName, &st) &&
                        LookUpFolder(GLOBALVARIABLES_ORIGINALVREFNUM, fileName) != 0)
                        NoteUnreadableCompany(fileName, fnfErr);
                    break;
                }
                if (firstOnly && !EqualString(fileName, "Sample Company", false, false)) {
                    name = fileName;
                    FILESORTUTILS_CLEANUPFILESORT();
                    return;
                }
                OSErr why = noErr;
                if (IsCompanyFile(folderId, fileName, openBefore, &why)) {
                    if (kind == 1)
                        add(fileName, true, 1);
                    else
                        add(fileName, false, 0);
                } else if (why != noErr && info.resourceLength > 0) {
                    // (A company file without a resource fork is no company of this layout.)
                    NoteUnreadableCompany(fileName, why);
                }
                break;
            }
            case 2:
                if (type == FourCC("Pr07") && INITUTILS_CONVERTTOV9REGISTER(fileName)) type = FourCC("PReg");
                if (type == FourCC("PReg")) add(fileName, true, 2);
                break;
            case 3:
                if (type == FourCC("PrEz")) add(fileName, true, 3);
                break;
            case 4:
            case 5:
                if (IsCalculationModule(type)) add(fileName, true, 5);
                break;
            case 6:
                if (type == FourCC("PrLo")) add(fileName, true, 7);
                break;
            case 7:
                if (type == FourCC("Pr01")) add(fileName, true, 0);
                break;
            default:
                break;
        }
    }
    if (companies) NoteCompaniesWithoutFile(folderId, files);
    if (kind == 99) {
        if (list) FILESORTUTILS_POPULATEFILELIST(list);
    } else if (kind == 7) {
        FILESORTUTILS_FILESORTWRITEEZENTRYREC(refNum);
    } else if (kind >= 1 && kind <= 6) {
        FILESORTUTILS_FILESORTWRITEFILEDEFAULTS(refNum);
    }
    FILESORTUTILS_CLEANUPFILESORT();
    InitCursor();
}

// ===========================================================================
// First run, the forms program's files, and the default stationery.
// ===========================================================================

namespace {

constexpr const char* kFormsSupportPath = "Library:Application Support:Zavurozar";
constexpr const char* kFormsFolderName = "Zeruvu Zavurozar";
constexpr const char* kFormsListName = "Forms.txt";
constexpr const char* kFormsGovernmentFolder = "Government Forms";
constexpr const char* kFormsPrefsName = "Zeruvu Zavurozar Prefs";
constexpr ResType kFormsUpdateDateType = FourCC("RFud");
constexpr ResID kFormsUpdateDateID = 128;
constexpr SmallInt kFormsProgramNameItem = 2;

std::string gInstallationFolderForTesting;
initutils::EndRunHandler gEndRunHandler = nullptr;
bool gRunEnded = false;
int gEndRunStatus = 0;
initutils::EndRunCleanup gEndRunCleanup = nullptr;

void ResetFirstRunModule() {
    gInstallationFolderForTesting.clear();
    gEndRunHandler = nullptr;
    gRunEnded = false;
    gEndRunStatus = 0;
    gEndRunCleanup = nullptr;
}
const GlobalReset kResetFirstRunModule(&ResetFirstRunModule);

// Alert 1045 with text as its message, of the given kind.
void MessageAlert(SmallInt kind, const Str255& text) {
    ParamText(text, Str255(), Str255(), Str255());
    if (kind == kAlertNoteAlert)
        NoteAlert(kGeneralAlert, nullptr);
    else
        StopAlert(kGeneralAlert, nullptr);
}

Str255 ErrorNumber(OSErr err) {
    Str255 number;
    NumToString(err, number);
    return number;
}

// A folder of the volume given by a colon-separated path below parent; 0 when missing.
LongInt FolderAtPath(LongInt parent, const Str255& path) {
    if (parent == 0) return 0;
    LongInt found = 0;
    if (CARBONSUPPORT_GETDIRIDFROMPARTIALPATH(path, &found, parent) != noErr) return 0;
    return found;
}

// The folder `name` inside parent; 0 when missing.
LongInt FolderNamed(LongInt parent, const char* name) {
    if (parent == 0) return 0;
    CatInfo info;
    if (GetCatInfo(kVolumeRefNum, parent, 0, Str255(name), &info) != noErr || !info.isFolder) return 0;
    return info.dirID;
}

bool HasFile(SmallInt vol, LongInt folder, const Str255& name) {
    if (folder == 0) return false;
    CatInfo info;
    return GetCatInfo(vol, folder, 0, name, &info) == noErr && !info.isFolder;
}

// The user's Documents folder (made when missing and create is set); 0 when there is none.
LongInt DocumentsFolder(bool create) {
    SmallInt vol = 0;
    LongInt docs = 0;
    if (FindFolder(kUserDomain, kDocumentsFolderType, create, &vol, &docs) != noErr) return 0;
    return docs;
}

// The forms program's support folder in the user's home folder (the volume's root).
LongInt FormsSupportFolder() { return FolderAtPath(fsRtDirID, kFormsSupportPath); }
// The older support folder in the Documents folder.
LongInt OlderFormsFolder() { return FolderNamed(DocumentsFolder(false), kFormsFolderName); }

// Brings the archive `archiveName` of the installation folder into the
// Documents folder and unpacks it there. ref names the copy. fnfErr when the
// installation has no such archive; otherwise the first failing step's code
// (*copyFailed tells whether that was the copy).
OSErr InstallArchive(const char* archiveName, FSSpec& ref, bool* copyFailed) {
    if (copyFailed) *copyFailed = false;
    const std::string installation = initutils::InstallationFolder();
    if (installation.empty()) return fnfErr;
    const LongInt docs = DocumentsFolder(kCreateFolder);
    if (docs == 0) {
        if (copyFailed) *copyFailed = true;
        return dirNFErr;
    }
    const Str255 name(archiveName);
    const std::string source = installation + "/" + archiveName;
    OSErr err = platform::zip::CopyFileIntoVolume(source, docs, name);
    if (err != noErr) {
        // fnfErr: the installation has no such archive.
        if (copyFailed) *copyFailed = err != fnfErr;
        return err;
    }
    FSMakeFSSpec(kVolumeRefNum, docs, name, &ref);
    std::string why;
    err = platform::zip::Unpack(platform::PathOfSpec(ref), platform::PathOfDirID(docs), nullptr, &why);
    if (err != noErr) {
        Str255 line("Unpacking ");
        line += archiveName;
        line += " failed: ";
        line += why.c_str();
        PAYROLLVARIABLES_CONSOLEWRITE(line);
    }
    return err;
}

// Copies one fork of name from one folder into the same file in another, in
// chunks of the buffer's size under "raw data"; the copy is cut to the length
// written. True when every byte of the source arrived.
bool CopyForkInChunks(const Str255& name, SmallInt vol, LongInt from, LongInt to, bool resourceFork, Ptr buffer,
                      LongInt chunk) {
    SmallInt src = 0;
    SmallInt dst = 0;
    OSErr err = resourceFork ? CARBONSUPPORT_MFOPENRF(name, vol, from, &src) : CARBONSUPPORT_MFFSOPEN(name, vol, from, &src);
    if (err != noErr) return false;
    err = resourceFork ? CARBONSUPPORT_MFOPENRF(name, vol, to, &dst) : CARBONSUPPORT_MFFSOPEN(name, vol, to, &dst);
    if (err != noErr) {
        FSClose(src);
        return false;
    }
    LongInt sourceLength = -1;
    GetEOF(src, &sourceLength);
    LongInt total = 0;
    bool ok = true;
    for (;;) {
        LongInt count = chunk;
        const OSErr readErr = PAYROLLVARIABLES_ADJREAD(src, &count, buffer, "raw data");
        if (count > 0) {
            LongInt wanted = count;
            if (PAYROLLVARIABLES_ADJWRITE(dst, &count, buffer, "raw data") != noErr || count != wanted) {
                ok = false;
                break;
            }
            total += count;
        }
        if (readErr != noErr) {
            ok = readErr == eofErr;
            break;
        }
    }
    if (ok) ok = SetEOF(dst, total) == noErr;
    GLOBALVARIABLES_THEERR = FSClose(dst);
    FSClose(src);
    return ok && GLOBALVARIABLES_THEERR == noErr && total == sourceLength;
}

}  // namespace

namespace initutils {

std::string InstallationFolder() {
    if (!gInstallationFolderForTesting.empty()) return gInstallationFolderForTesting;
    // The process's own program file (the platform's process information
    // names no file, so the system's link to the running program is read).
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty()) return {};
    return program.parent_path().string();
}

void SetInstallationFolderForTesting(const std::string& linuxPath) { gInstallationFolderForTesting = linuxPath; }

void SetEndRunHandlerForTesting(EndRunHandler handler) { gEndRunHandler = handler; }

bool RunEnded() { return gRunEnded; }

void SetEndRunCleanup(EndRunCleanup cleanup) { gEndRunCleanup = cleanup; }

int EndRunStatus() { return gEndRunStatus; }

void EndRun(int status) {
    gRunEnded = true;
    gEndRunStatus = status;
    if (EndRunCleanup cleanup = gEndRunCleanup) {
        gEndRunCleanup = nullptr;
        cleanup();
    }
    if (gEndRunHandler) {
        gEndRunHandler();
        return;
    }
    std::exit(status);
}

}  // namespace initutils

namespace initutils {

bool TakePayrollFolderLock(std::string* refusal) {
    const std::string documents = platform::PathOfDirID(DocumentsFolder(kCreateFolder));
    if (documents.empty()) return true;  // no payroll folder can be made or read either
    const std::string payroll = documents + "/" + platform::DiskNameOf(Str255(kPayrollFolderName));
    std::error_code ec;
    platform::FolderLock result = platform::FolderLock::kTaken;
    std::string lockPath;
    const std::string besidePath = documents + "/." + platform::DiskNameOf(Str255(kPayrollFolderName)) + ".lock";
    if (!std::filesystem::is_directory(payroll, ec)) {
        lockPath = besidePath;
        result = platform::LockFileForProcess(lockPath);
    } else {
        // The lock file beside the folder, kept since the folder was made.
        platform::durable::KeepOwnersAlone(besidePath);
    }
    if (result == platform::FolderLock::kTaken && std::filesystem::is_directory(payroll, ec)) {
        lockPath = payroll + "/" + platform::kFolderLockName;
        result = platform::LockFolderForProcess(payroll);
    }
    if (result == platform::FolderLock::kTaken) return true;
    std::string text;
    if (result == platform::FolderLock::kNotTaken) {
        // Without the lock nothing tells this copy that it is the only one:
        // whatever stands at the lock's name (a link, a folder, a folder
        // that cannot be written), it does not start.
        const std::string why = std::strerror(errno);
        LogFailure("The payroll folder's lock could not be taken: " + lockPath + " (" + why + ")", ioErr);
        text = "The lock of the payroll folder \"" + payroll + "\" cannot be taken (" + lockPath + ": " + why +
               "), so another copy of the program may be working on it.  This copy quits without changing "
               "anything.";
    } else {
        text = "The payroll folder \"" + payroll +
               "\" is in use by another copy of the program.  This copy quits without changing anything.";
    }
    if (refusal) *refusal = text;
    return false;
}

bool LockPayrollFolder() {
    std::string text;
    if (TakePayrollFolderLock(&text)) return true;
    std::fprintf(stderr, "payroll: %s\n", text.c_str());
    MessageAlert(kAlertStopAlert, Str255(text));
    EndRun(kExitFolderInUse);
    return false;
}

namespace {

namespace fs = std::filesystem;

bool EndsWith(const std::string& name, const std::string& tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}
// Whether name is base followed by suffix and a number of none or more digits.
bool NumberedAfter(const std::string& name, const std::string& suffix, std::string* base) {
    std::size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    if (end < suffix.size() + 1 || name.compare(end - suffix.size(), suffix.size(), suffix) != 0) return false;
    if (base) *base = name.substr(0, end - suffix.size());
    return true;
}

// Whether a name on disk is that of one of the standard employee lists being
// rebuilt ("<list>.tmp", "<list> n.tmp"); other names ending so are not ours.
bool IsListScratchName(const std::string& name) {
    if (!EndsWith(name, ".tmp")) return false;
    std::string base = name.substr(0, name.size() - 4);
    if (const std::size_t space = base.rfind(' '); space != std::string::npos && space + 1 < base.size() &&
                                                   base.find_first_not_of("0123456789", space + 1) == std::string::npos)
        base.erase(space);
    for (const char* list : {kEmployeeListName, k1099ListName, kActiveListName, kInactiveListName})
        if (base == platform::DiskNameOf(Str255(list))) return true;
    for (SmallInt period = 1; period <= 9; ++period)
        if (base == platform::DiskNameOf(PayPeriodListName(period))) return true;
    return false;
}

// Whether a file name (as on disk) is that of a file the program writes for
// the moment only: a list being rebuilt, an archive or a file being written
// beside the one it replaces ("<name>.new", "<name>.newN", a report's
// ".payroll-report-N"), a member being restored, or a working copy that a
// window or a report makes and removes when done (the check register's view,
// the reconciliation's lists, the flex views, a report's employee lists).
bool IsScratchName(const std::string& name) {
    if (IsListScratchName(name) || name == std::string(kBackupArchiveName) + " (writing)" ||
        NumberedAfter(name, ".new", nullptr))
        return true;
    for (const char* prefix : {kRestoreWorkStem, kTextReportScratchPrefix, kDepartmentListPrefix})
        if (name.rfind(prefix, 0) == 0) return true;
    // (Their names on disk, made once: the start-up asks about every file of the payroll folder.)
    static const std::vector<std::string> kFixedOnDisk = [] {
        std::vector<std::string> names;
        for (const char* fixed : {kRegisterScratchName, kReconcileChecksName, kReconcileDepositsName, kMedicalViewName,
                                  kDependentCareViewName, kCriteriaListFile, kCurrentEmployeeFile})
            names.push_back(platform::DiskNameOf(Str255(fixed)));
        return names;
    }();
    return std::find(kFixedOnDisk.begin(), kFixedOnDisk.end(), name) != kFixedOnDisk.end();
}

// A file that a restore's member took the place of ("Replaced in a restore
// 3"), or its companion: the restore's journal puts it back while the
// restore is unfinished; once its journal is gone the file is no longer
// the company's.
bool IsRestoreAsideName(const std::string& name) {
    const std::string stem = kRestoreAsideStem;
    const std::string bare = name.rfind("._", 0) == 0 ? name.substr(2) : name;
    return bare.size() > stem.size() && bare.compare(0, stem.size(), stem) == 0 &&
           bare.find_first_not_of("0123456789", stem.size()) == std::string::npos;
}

// A file that stepped aside for a new one written beside it ("<name>.old",
// "<name>.oldN"): true with the name it stepped aside from, when that name
// is whole (a name cut to fit the suffix is not).
bool IsSetAsideName(const std::string& name, std::string& original) {
    if (!NumberedAfter(name, ".old", &original)) return false;
    return Utf8ToMacRoman(name).size() < std::size_t(kMaxFileNameLength);
}

// The files a run that stopped half way left in one folder of the payroll
// folder: scratch files go (known by their name alone, whatever is left of
// them: a data fork with or without its companion, or the companion alone);
// a file set aside takes its name again when the file that was to replace
// it never took its place, and goes when it did.
void RemoveLeftOversIn(const std::string& folder, const std::vector<std::string>& names) {
    std::error_code ec;
    const LongInt dirID = platform::DirIDOfPath(folder);
    if (dirID == 0) return;
    const auto spec = [&](const std::string& name, FSSpec& out) {
        return FSMakeFSSpec(kVolumeRefNum, dirID, Str255::fromBytes(Utf8ToMacRoman(name)), &out) == noErr;
    };
    for (const std::string& name : names) {
        std::string original;
        FSSpec file{};
        if (name.rfind("._", 0) == 0) {
            // The companion of a scratch file whose data fork is gone.
            if (IsScratchName(name.substr(2)) && !fs::exists(fs::path(folder) / name.substr(2), ec) &&
                fs::remove(fs::path(folder) / name, ec))
                PAYROLLVARIABLES_CONSOLEWRITE(Str255("Removed an unfinished file of an earlier run: " + name));
        } else if (IsScratchName(name)) {
            if (spec(name, file) && FSpDelete(&file) == noErr)
                PAYROLLVARIABLES_CONSOLEWRITE(Str255("Removed an unfinished file of an earlier run: " + name));
        } else if (IsSetAsideName(name, original)) {
            FSSpec stands{};
            if (!spec(name, file)) continue;
            if (spec(original, stands)) {
                if (FSpDelete(&file) == noErr)
                    PAYROLLVARIABLES_CONSOLEWRITE(Str255("Removed a file set aside by an earlier run: " + name));
            } else if (FSpRename(&file, Str255::fromBytes(Utf8ToMacRoman(original))) == noErr) {
                PAYROLLVARIABLES_CONSOLEWRITE(
                    Str255("Put back the file that an earlier run had set aside: " + folder + "/" + original));
            }
        }
    }
}

// Outside the payroll folder (the Preferences and the Documents folders,
// which hold the person's own files too) a scratch file is known by its name
// together with the type and creator the program gives its scratch files.
void RemoveTypedScratchIn(const std::string& folder, const std::vector<std::string>& names) {
    const LongInt dirID = platform::DirIDOfPath(folder);
    if (dirID == 0) return;
    for (const std::string& name : names) {
        if (!EndsWith(name, ".tmp") && !EndsWith(name, " (writing)")) continue;
        FSSpec spec{};
        if (FSMakeFSSpec(kVolumeRefNum, dirID, Str255::fromBytes(Utf8ToMacRoman(name)), &spec) != noErr) continue;
        FInfo info{};
        if (FSpGetFInfo(&spec, &info) != noErr || info.fdType != FourCC("temp") ||
            info.fdCreator != kEmployeeListCreator)
            continue;
        if (FSpDelete(&spec) == noErr)
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("Removed an unfinished file of an earlier run: " + name));
    }
}

}  // namespace

void CleanUpAfterEarlierRuns() {
    const LongInt payroll = GLOBALVARIABLES_ORIGINALVREFNUM;
    const std::string payrollPath = payroll != 0 ? platform::PathOfDirID(payroll) : std::string();
    if (payrollPath.empty()) return;
    // Everything the payroll folder keeps is the owner's alone, whatever
    // modes it was given since it was written.
    platform::durable::KeepTreeOwnersAlone(payrollPath);
    postingjournal::RecoverPayrollFolder(payrollPath);
    // The files a restore's members replaced are its to put back while its
    // journal waits (one that could not be undone now, kept for the opening
    // of its company): they stay as long as any company keeps a journal.
    bool journalKept = false;
    {
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(payrollPath, ec))
            if (entry.is_directory(ec) && fs::exists(entry.path() / platform::journal::kJournalName, ec))
                journalKept = true;
    }
    // Backups are written outside the payroll folder.
    backuprestore::CleanUpUnfinishedBackups();

    std::error_code ec;
    std::vector<std::string> folders{payrollPath};
    for (fs::recursive_directory_iterator it(payrollPath, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path().string());
    }
    const std::size_t insidePayroll = folders.size();
    // Files are rewritten beside themselves outside it too: in the
    // Preferences folder and in the Documents folder (not below it).
    for (const OSType type : {kPreferencesFolderType, kDocumentsFolderType}) {
        SmallInt vol = 0;
        LongInt dir = 0;
        if (FindFolder(kUserDomain, type, false, &vol, &dir) != noErr || dir == 0) continue;
        const std::string path = platform::PathOfDirID(dir);
        if (!path.empty() && std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
    }
    for (std::size_t k = 0; k < folders.size(); ++k) {
        const std::string& folder = folders[k];
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
            if (entry.is_regular_file(ec) && !entry.is_symlink(ec)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> rest;
        for (const std::string& name : names) {
            if (k < insidePayroll && !journalKept && IsRestoreAsideName(name)) {
                if (fs::remove(fs::path(folder) / name, ec))
                    PAYROLLVARIABLES_CONSOLEWRITE(Str255("Removed a file a restore had replaced: " + name));
                continue;
            }
            if (!platform::durable::IsScratchName(name)) {
                rest.push_back(name);
                continue;
            }
            fs::remove(fs::path(folder) / name, ec);
            PAYROLLVARIABLES_CONSOLEWRITE(Str255("Removed a scratch file of an earlier run: " + name));
        }
        if (k < insidePayroll)
            RemoveLeftOversIn(folder, rest);
        else
            RemoveTypedScratchIn(folder, rest);
    }
}

}  // namespace initutils

bool INITUTILS_CHECKFORFIRSTTIMERUNNING(FSSpec& formsRef, FSSpec& dataRef, bool& formsMissing, bool& restored) {
    formsMissing = false;
    restored = false;
    const std::string installation = initutils::InstallationFolder();
    if (installation.empty()) return true;

    FSSpec forms{};
    forms.vRefNum = kVolumeRefNum;
    forms.parID = platform::DirIDOfPath(installation);
    Str255 formsName;
    GetIndString(formsName, kProgramNamesList, kFormsProgramNameItem);
    forms.name = Str63(formsName);
    GLOBALVARIABLES_G_ZAVUROZARSPEC = forms;

    const bool formsFolderMissing = FormsSupportFolder() == 0 && OlderFormsFolder() == 0;
    const LongInt docs = DocumentsFolder(kCreateFolder);
    if (FolderNamed(docs, kPayrollFolderName) == 0) {
        Str255 text("Your \"");
        text += kPayrollFolderName;
        text += "\" folder is missing in your user Documents folder.  Install a new payroll folder or quit to find "
                "the original payroll folder.";
        ParamText(text, Str255(), Str255(), Str255());
        if (StopAlert(kPayrollFolderMissingAlert, nullptr) == 2) {
            initutils::EndRun();
            return false;
        }
        restored = true;
        if (!INITUTILS_RESTOREDEFAULTSFROMARCHIVE(formsFolderMissing, formsRef, dataRef)) {
            formsMissing = formsFolderMissing;
            initutils::EndRun(1);  // the program could not run
            return false;
        }
        // The new payroll folder's own lock.
        if (!initutils::LockPayrollFolder()) return false;
    } else if (formsFolderMissing) {
        INITUTILS_RESTOREFORMDEFAULTSFROMARCHIVE(formsRef);
    }
    formsMissing = formsFolderMissing;
    return true;
}

bool INITUTILS_RESTOREDEFAULTSFROMARCHIVE(bool restoreForms, FSSpec& formsRef, FSSpec& dataRef) {
    if (restoreForms) INITUTILS_RESTOREFORMDEFAULTSFROMARCHIVE(formsRef);
    bool copyFailed = false;
    const OSErr err = InstallArchive(kStartingDataArchiveName, dataRef, &copyFailed);
    if (err == fnfErr && !copyFailed) {
        MessageAlert(kAlertStopAlert, "Archive data missing, can't restore, sorry.");
        return false;
    }
    if (err != noErr) {
        Str255 text("Error ");
        text += ErrorNumber(err);
        text += copyFailed ? " trying to copy archive data, sorry." : " trying to unpack archive data, sorry.";
        MessageAlert(kAlertStopAlert, text);
        return false;
    }
    // An archive that holds no "Starting Data" leaves the payroll folder
    // missing; the folder look-up then stops start-up.
    HRename(kVolumeRefNum, DocumentsFolder(kCreateFolder), Str255(kStartingDataFolderName), Str255(kPayrollFolderName));
    return true;
}

void INITUTILS_RESTOREFORMDEFAULTSFROMARCHIVE(FSSpec& formsRef) { InstallArchive(kFormsArchiveName, formsRef, nullptr); }

void INITUTILS_LOOKFORGFORMSUPDATE() {
    const std::string installation = initutils::InstallationFolder();
    if (installation.empty()) return;
    const SmallInt vol = kVolumeRefNum;
    LongInt source = FormsSupportFolder();
    if (source == 0) source = FolderNamed(platform::DirIDOfPath(installation), kFormsFolderName);
    if (source == 0) return;
    LongInt destination = FormsSupportFolder();
    if (destination == 0) destination = OlderFormsFolder();
    if (destination == 0) return;

    const Str255 list(kFormsListName);
    if (!HasFile(vol, source, list)) return;
    if (HasFile(vol, destination, list)) {
        FSSpec newer{};
        FSSpec current{};
        FSMakeFSSpec(vol, source, list, &newer);
        FSMakeFSSpec(vol, destination, list, &current);
        if (INITUTILS_FILESSAME(newer, current)) return;
    }
    INITUTILS_COPYDIRTODIR(source, destination, vol, vol);
    CARBONSUPPORT_CMCOPYFILE(list, source, destination, vol, vol);
    INITUTILS_UPDATEFVLASTUPDATEDATE();
}

bool INITUTILS_GETFILEDATES(const FSSpec& spec, LongWord& created, LongWord& modified) {
    CatInfo info;
    if (GetCatInfo(spec.vRefNum, spec.parID, 0, Str255(spec.name), &info) != noErr || info.isFolder) return false;
    created = info.createDate;
    modified = info.modDate;
    return true;
}

bool INITUTILS_FILESSAME(const FSSpec& newer, const FSSpec& current) {
    SmallInt newerRef = 0;
    if (FSpOpenDF(&newer, fsRdPerm, &newerRef) != noErr) return false;
    LongInt newerLength = 0;
    GetEOF(newerRef, &newerLength);
    FSClose(newerRef);
    SmallInt currentRef = 0;
    if (FSpOpenDF(&current, fsRdPerm, &currentRef) != noErr) return true;
    LongInt currentLength = 0;
    GetEOF(currentRef, &currentLength);
    FSClose(currentRef);
    LongWord newerCreated = 0;
    LongWord newerModified = 0;
    LongWord currentCreated = 0;
    LongWord currentModified = 0;
    if (!INITUTILS_GETFILEDATES(newer, newerCreated, newerModified) ||
        !INITUTILS_GETFILEDATES(current, currentCreated, currentModified))
        return true;
    if (newerLength != currentLength) return newerCreated < currentCreated && newerModified < currentModified;
    return newerCreated <= currentCreated && newerModified <= currentModified;
}

void INITUTILS_COPYDIRTODIR(LongInt sourceDir, LongInt destDir, SmallInt sourceVol, SmallInt destVol) {
    auto governmentForms = [](SmallInt vol, LongInt parent) -> LongInt {
        if (parent == 0) return 0;
        CatInfo info;
        if (GetCatInfo(vol, parent, 0, Str255(kFormsGovernmentFolder), &info) != noErr || !info.isFolder) return 0;
        return info.dirID;
    };
    const LongInt from = governmentForms(sourceVol, sourceDir);
    const LongInt to = governmentForms(destVol, destDir);
    if (from == 0 || to == 0) return;
    for (SmallInt index = 1; index > 0; ++index) {
        CatInfo info;
        if (GetCatInfo(sourceVol, from, index, Str255(), &info) != noErr) break;
        if (info.isFolder) continue;
        if (CARBONSUPPORT_CMCOPYFILE(Str255(info.name), from, to, sourceVol, destVol) != noErr) break;
    }
}

void INITUTILS_UPDATEFVLASTUPDATEDATE() {
    const Str255 name(kFormsPrefsName);
    SmallInt vol = 0;
    LongInt dir = 0;
    bool found = FindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, &vol, &dir) == noErr &&
                 HasFile(vol, dir, name);
    if (!found)
        found = FindFolder(kOnSystemDisk, kPreferencesFolderType, kDontCreateFolder, &vol, &dir) == noErr &&
                HasFile(vol, dir, name);
    if (!found) {
        SysBeep(1);
        return;
    }
    const SmallInt previous = CurResFile();
    const std::vector<SmallInt> openBefore = OpenResourceFiles();
    const SmallInt ref = HOpenResFile(vol, dir, name, fsRdWrPerm);
    if (ref == -1) {
        OSErr err = ResError();
        if (err == noErr) err = ioErr;
        Str255 text("Error #");
        text += ErrorNumber(err);
        text += " opening the preferences file.";
        MessageAlert(kAlertNoteAlert, text);
        return;
    }
    UseResFile(ref);
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kFormsUpdateDateType, kFormsUpdateDateID, "UInt32Handle");
    if (!h) {
        h = NewHandleClear(sizeof(LongWord));
        if (h) {
            AddResource(h, kFormsUpdateDateType, kFormsUpdateDateID, Str255());
            if (ResError() != noErr) {
                DisposeHandle(h);
                h = nullptr;
            }
        }
    }
    if (h && GetHandleSize(h) < Size(sizeof(LongWord))) SetHandleSize(h, sizeof(LongWord));
    if (h && GetHandleSize(h) >= Size(sizeof(LongWord))) {
        unsigned long now = 0;
        GetDateTime(&now);
        DateTimeRec date{};
        SecondsToDate(now, &date);
        const SmallInt month = date.month;
        if (month % 3 != 0) {
            date.month = SmallInt((month + 2) / 3 * 3);
        } else if (date.day >= 20) {
            date.month = SmallInt(month + 3);  // December runs on into March of the next year
        }
        date.day = 20;
        unsigned long next = 0;
        DateToSeconds(&date, &next);
        **TypedHandle<LongWord>(h) = LongWord(next);
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, "UInt32Handle");
        WriteResource(h);
        ReleaseResource(h);
    }
    CloseResourcesAndRestore(ref, previous, openBefore);
}

void INITUTILS_GETDEFAULTSAPPFINFO() {
    GLOBALVARIABLES_G_TAXTABLESAPPFDISK = 0;
    GLOBALVARIABLES_G_TAXTABLESAPPFDIRID = 0;
    const std::string installation = initutils::InstallationFolder();
    if (installation.empty()) return;
    const LongInt application = platform::DirIDOfPath(installation);
    if (application == 0) return;  // outside the volume
    GLOBALVARIABLES_G_TAXTABLESAPPFDISK = kVolumeRefNum;
    Str255 path(kPayrollFolderName);
    path += ":";
    path += kTaxTablesFolderName;
    GLOBALVARIABLES_G_TAXTABLESAPPFDIRID = FolderAtPath(application, path);
}

void INITUTILS_CHECKSTATIONERY() {
    const SmallInt vol = CARBONSUPPORT_ORIGINALVOLUME;
    const LongInt payroll = GLOBALVARIABLES_ORIGINALVREFNUM;
    const LongInt employees = GLOBALVARIABLES_ALTVREFS[1];
    if (payroll == 0) return;
    const Str255 name(kDefaultStationeryName);
    FInfo info{};
    if (CARBONSUPPORT_MFGETFINFO(kOldStationeryName, vol, payroll, &info) == noErr)
        CARBONSUPPORT_MFRENAME(kOldStationeryName, vol, payroll, name);
    if (CARBONSUPPORT_MFGETFINFO(name, vol, payroll, &info) != noErr) return;
    // Without an employee folder there is no place for it (folder 0 would be the volume's root).
    if (employees == 0 || employees == payroll) return;
    FInfo existing{};
    if (CARBONSUPPORT_MFGETFINFO(name, vol, employees, &existing) == noErr) {
        CARBONSUPPORT_MFFSDELETE(name, vol, payroll);
        return;
    }
    LongInt chunk = 1024;
    Ptr buffer = NewPtr(chunk);
    if (!buffer) {
        chunk = 512;
        buffer = NewPtr(chunk);
    }
    if (!buffer) return;
    if (HCreate(vol, employees, name, info.fdCreator, info.fdType) != noErr) {
        DisposePtr(buffer);
        return;
    }
    const bool whole = CopyForkInChunks(name, vol, payroll, employees, false, buffer, chunk) &&
                       CopyForkInChunks(name, vol, payroll, employees, true, buffer, chunk);
    DisposePtr(buffer);
    if (!whole) {
        // The payroll folder's stationery stays; the incomplete copy goes.
        HDelete(vol, employees, name);
        return;
    }
    CARBONSUPPORT_MFFSDELETE(name, vol, payroll);
}

// ===========================================================================
// The agreement window, the splash window and the list menus.
// ===========================================================================

#include "app/Modulator.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Menus.h"
#include "platform/QuickDraw.h"
#include "platform/TextEdit.h"
#include "platform/Windows.h"

DialogPtr NEWTYPES_THEOPENINGDIALOG = nullptr;
DialogPtr INITUTILS_LICENSEAGWINDOW = nullptr;
TEHandle INITUTILS_LICENSEAGTEXT = nullptr;
Rect INITUTILS_LICENSEAGTEXTBOX{};
ControlHandle INITUTILS_LICENSEAGVSCROLL = nullptr;
SmallInt INITUTILS_TOPLINE = 0;
SmallInt INITUTILS_LINESINF = 1;
MenuRef INITUTILS_CHKSMENU = nullptr;

namespace {

void ResetStartupWindowGlobals() {
    NEWTYPES_THEOPENINGDIALOG = nullptr;
    INITUTILS_LICENSEAGWINDOW = nullptr;
    INITUTILS_LICENSEAGTEXT = nullptr;
    INITUTILS_LICENSEAGTEXTBOX = Rect{};
    INITUTILS_LICENSEAGVSCROLL = nullptr;
    INITUTILS_TOPLINE = 0;
    INITUTILS_LINESINF = 1;
    INITUTILS_CHKSMENU = nullptr;
    GLOBALVARIABLES_G_PVERSHNDL = nullptr;
}
const GlobalReset kResetStartupWindowGlobals(&ResetStartupWindowGlobals);

// Scrolls the agreement text so that the scroll bar's value moves by `lines`
// (positive: further down the text, which moves the text upward).
void ScrollAgreementLines(SmallInt lines) {
    if (lines != 0 && INITUTILS_LICENSEAGTEXT)
        TEScroll(0, static_cast<SmallInt>(-lines * kAgreementLineHeight), INITUTILS_LICENSEAGTEXT);
}

// Moves the scroll bar to newValue (kept within its limits) and the text with it.
void MoveAgreementTo(ControlHandle control, SmallInt newValue) {
    const SmallInt oldValue = GetControlValue(control);
    newValue = std::clamp(newValue, GetControlMinimum(control), GetControlMaximum(control));
    if (newValue == oldValue) return;
    SetControlValue(control, newValue);
    ScrollAgreementLines(static_cast<SmallInt>(newValue - oldValue));
}

// The Preferences-folder file that records the accepted agreement.
bool AgreementAccepted() {
    FInfo info{};
    return HGetFInfo(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255(kAgreementAcceptedName), &info) ==
           noErr;
}

void RecordAgreementAccepted() {
    HCreate(GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM, Str255(kAgreementAcceptedName), kProgramCreator,
            FourCC("pref"));
}

void DisposeAgreementWindow() {
    // The scroll bar is the one control made here; the dialog disposes of its own items.
    if (INITUTILS_LICENSEAGVSCROLL) DisposeControl(INITUTILS_LICENSEAGVSCROLL);
    if (INITUTILS_LICENSEAGTEXT) {
        HUnlock(reinterpret_cast<Handle>(INITUTILS_LICENSEAGTEXT));
        TEDispose(INITUTILS_LICENSEAGTEXT);
    }
    if (INITUTILS_LICENSEAGWINDOW) DisposeDialog(INITUTILS_LICENSEAGWINDOW);
    INITUTILS_LICENSEAGWINDOW = nullptr;
    INITUTILS_LICENSEAGTEXT = nullptr;
    INITUTILS_LICENSEAGVSCROLL = nullptr;
}

}  // namespace

namespace {
// The agreement accepted at this start, before the login: recorded (in the
// folder it was looked for in) once the login has signed in, since nothing
// is written before the login.
struct HeldAgreement {
    bool held = false;
    SmallInt volume = 0;
    LongInt folder = 0;
};
HeldAgreement gHeldAgreement;
const GlobalReset kResetHeldAgreement([] { gHeldAgreement = HeldAgreement{}; });
}  // namespace

bool INITUTILS_CHECKLICENSEAGREEMENT() {
    if (gHeldAgreement.held || AgreementAccepted()) return true;
    if (!INITUTILS_HANDLELICENSEAGREEMENT()) {
        initutils::EndRun();
        return false;
    }
    gHeldAgreement = HeldAgreement{true, GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM};
    return true;
}

void initutils::RecordAgreementAfterLogin() {
    if (!gHeldAgreement.held) return;
    const SmallInt volume = GLOBALVARIABLES_SYSDRIVE;
    const LongInt folder = GLOBALVARIABLES_PDVREFNUM;
    GLOBALVARIABLES_SYSDRIVE = gHeldAgreement.volume;
    GLOBALVARIABLES_PDVREFNUM = gHeldAgreement.folder;
    RecordAgreementAccepted();
    GLOBALVARIABLES_SYSDRIVE = volume;
    GLOBALVARIABLES_PDVREFNUM = folder;
    gHeldAgreement = HeldAgreement{};
}

void INITUTILS_SETSCRBAR() {
    if (!INITUTILS_LICENSEAGTEXT || !INITUTILS_LICENSEAGVSCROLL) return;
    const TERec& te = **INITUTILS_LICENSEAGTEXT;
    const SmallInt n = te.nLines;
    const SmallInt viewHeight = static_cast<SmallInt>(te.viewRect.bottom - te.viewRect.top);
    while (INITUTILS_TOPLINE + INITUTILS_LINESINF < n &&
           TEGetHeight(INITUTILS_TOPLINE + INITUTILS_LINESINF, INITUTILS_TOPLINE, INITUTILS_LICENSEAGTEXT) <
               viewHeight)
        ++INITUTILS_LINESINF;
    const SmallInt d = static_cast<SmallInt>(te.viewRect.top - te.destRect.top);
    INITUTILS_TOPLINE = 0;
    if (d > 0) {
        for (SmallInt step = static_cast<SmallInt>(n / 2); step > 0; step = static_cast<SmallInt>(step / 2)) {
            if (TEGetHeight(INITUTILS_TOPLINE, 0, INITUTILS_LICENSEAGTEXT) < d)
                INITUTILS_TOPLINE = static_cast<SmallInt>(INITUTILS_TOPLINE + step);
            else
                INITUTILS_TOPLINE = static_cast<SmallInt>(INITUTILS_TOPLINE - step);
        }
    }
    SmallInt maximum = static_cast<SmallInt>(n - INITUTILS_LINESINF + 1);
    // A text that fits in the view whole has nothing to scroll.
    if (maximum <= 0 || TEGetHeight(n, 0, INITUTILS_LICENSEAGTEXT) <= viewHeight) maximum = 0;
    if (d != 0) ++maximum;
    SetControlMaximum(INITUTILS_LICENSEAGVSCROLL, maximum);
    SetControlValue(INITUTILS_LICENSEAGVSCROLL, INITUTILS_TOPLINE);
}

void INITUTILS_LICENSEAGSCROLL(ControlHandle control, ControlPartCode part) {
    if (!control) return;
    const SmallInt value = GetControlValue(control);
    const bool down = part == kControlDownButtonPart || part == kControlPageDownPart;
    const bool up = part == kControlUpButtonPart || part == kControlPageUpPart;
    if (!down && !up) return;
    if (down && value == GetControlMaximum(control)) return;
    if (up && value == GetControlMinimum(control)) return;
    switch (part) {
        case kControlPageDownPart: MoveAgreementTo(control, static_cast<SmallInt>(value + kAgreementPageLines)); break;
        case kControlPageUpPart: MoveAgreementTo(control, static_cast<SmallInt>(value - kAgreementPageLines)); break;
        case kControlDownButtonPart: MoveAgreementTo(control, static_cast<SmallInt>(value + 1)); break;
        default: MoveAgreementTo(control, static_cast<SmallInt>(value - 1)); break;
    }
}

void INITUTILS_HANDLELICENSEAGSCROLL(const EventRecord& event) {
    if (!INITUTILS_LICENSEAGWINDOW) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    WindowPtr window = GetDialogWindow(INITUTILS_LICENSEAGWINDOW);
    SetPortWindowPort(window);
    Point where = event.where;
    GlobalToLocal(&where);
    ControlHandle control = nullptr;
    const ControlPartCode part = FindControl(where, window, &control);
    if (control == INITUTILS_LICENSEAGVSCROLL && control) {
        if (part >= kControlUpButtonPart && part <= kControlPageDownPart) {
            TrackControl(control, where, NewControlActionUPP(&INITUTILS_LICENSEAGSCROLL));
        } else if (part == kControlIndicatorPart) {
            const SmallInt before = GetControlValue(control);
            TrackControl(control, where, nullptr);
            ScrollAgreementLines(static_cast<SmallInt>(GetControlValue(control) - before));
        }
    }
    SetPort(saved);
}

namespace {
constexpr SmallInt kAgreementTextMargin = 4;  // pixels between the agreement's text and its frame
}  // namespace

bool INITUTILS_HANDLELICENSEAGREEMENT() {
    INITUTILS_LICENSEAGWINDOW = GetNewDialog(kAgreementDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!INITUTILS_LICENSEAGWINDOW) return true;  // nothing to show, nothing to accept
    WindowPtr window = GetDialogWindow(INITUTILS_LICENSEAGWINDOW);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    INITUTILS_LICENSEAGTEXTBOX = platform::DialogItemRect(INITUTILS_LICENSEAGWINDOW, 4);
    const Rect barBox = platform::DialogItemRect(INITUTILS_LICENSEAGWINDOW, 5);
    HideDialogItem(INITUTILS_LICENSEAGWINDOW, 4);
    HideDialogItem(INITUTILS_LICENSEAGWINDOW, 5);
    INITUTILS_LICENSEAGVSCROLL = NewControl(window, &barBox, Str255(), true, 0, 0, 0, scrollBarProc, 0);
    // The text keeps a margin inside its frame.
    Rect textView = INITUTILS_LICENSEAGTEXTBOX;
    InsetRect(&textView, kAgreementTextMargin, kAgreementTextMargin);
    INITUTILS_LICENSEAGTEXT = TEStyleNew(&textView, &textView);
    HLock(reinterpret_cast<Handle>(INITUTILS_LICENSEAGTEXT));
    INITUTILS_TOPLINE = 0;
    INITUTILS_LINESINF = 1;

    Handle text = PAYROLLVARIABLES_ADJGET1RESOURCE(FourCC("TEXT"), kAgreementDialog, Str255("StringHandle"));
    if (!text) text = GetResource(FourCC("TEXT"), kAgreementDialog);
    if (!text) {
        DisposeAgreementWindow();
        SetPort(saved);
        return true;
    }
    ShowWindow(window);
    Handle styles = GetResource(FourCC("styl"), kAgreementDialog);
    const long length = GetResourceSizeOnDisk(text);
    HLock(text);
    TEStyleInsert(*text, std::min<long>(length, GetHandleSize(text)), reinterpret_cast<StScrpHandle>(styles),
                  INITUTILS_LICENSEAGTEXT);
    HUnlock(text);
    INITUTILS_SETSCRBAR();

    DialogItemIndex itemHit = 0;
    while (itemHit != 2 && itemHit != 3) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
        ControlHandle bar = INITUTILS_LICENSEAGVSCROLL;
        if (event.what == keyDown || event.what == autoKey) {
            const SmallInt ch = static_cast<SmallInt>(event.message & charCodeMask);
            switch (ch) {
                case 12: INITUTILS_LICENSEAGSCROLL(bar, kControlPageDownPart); break;
                case 11: INITUTILS_LICENSEAGSCROLL(bar, kControlPageUpPart); break;
                case 31: INITUTILS_LICENSEAGSCROLL(bar, kControlDownButtonPart); break;
                case 30: INITUTILS_LICENSEAGSCROLL(bar, kControlUpButtonPart); break;
                case 1:
                    if (GetControlValue(bar) > 0) MoveAgreementTo(bar, 0);
                    break;
                case 4:
                    if (GetControlValue(bar) < GetControlMaximum(bar)) MoveAgreementTo(bar, GetControlMaximum(bar));
                    break;
                default:
                    if (IsDialogEvent(&event)) {
                        DialogPtr which = nullptr;
                        if (DialogSelect(&event, &which, &itemHit) && which != INITUTILS_LICENSEAGWINDOW) itemHit = 0;
                    }
                    break;
            }
            continue;
        }
        if (event.what == mouseDown) {
            WindowPtr hit = nullptr;
            const WindowPartCode where = FindWindow(event.where, &hit);
            if (hit == window && where == inContent) {
                Point local = event.where;
                SetPortWindowPort(window);
                GlobalToLocal(&local);
                ControlHandle control = nullptr;
                if (FindControl(local, window, &control) != kControlNoPart && control == bar) {
                    INITUTILS_HANDLELICENSEAGSCROLL(event);
                    continue;
                }
            } else if (hit == window && where == inDrag) {
                Rect desktop{};
                GetRegionBounds(GetGrayRgn(), &desktop);
                DragWindow(window, event.where, &desktop);
                continue;
            }
        }
        if ((event.what == updateEvt || event.what == activateEvt) && EventWindow(event) == window) {
            SetPortWindowPort(window);
            BeginUpdate(window);
            Rect frame = INITUTILS_LICENSEAGTEXTBOX;
            InsetRect(&frame, -1, -1);
            FrameRect(&frame);
            TEUpdate(&(**INITUTILS_LICENSEAGTEXT).viewRect, INITUTILS_LICENSEAGTEXT);
            DrawDialog(INITUTILS_LICENSEAGWINDOW);
            DrawGrowIcon(window);
            DrawControls(window);
            EndUpdate(window);
            continue;
        }
        if (IsDialogEvent(&event)) {
            DialogPtr which = nullptr;
            DialogItemIndex item = 0;
            if (DialogSelect(&event, &which, &item) && which == INITUTILS_LICENSEAGWINDOW) itemHit = item;
        }
    }
    DisposeAgreementWindow();
    SetPort(saved);
    return itemHit == 2;
}

void INITUTILS_DOSPLASH() {
    DialogPtr dialog = GetNewDialog(kSplashDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!dialog) return;
    NEWTYPES_THEOPENINGDIALOG = dialog;
    WindowPtr window = GetDialogWindow(dialog);
    ChangeWindowAttributes(window, kWindowNoActivatesAttribute, 0);
    for (DialogItemIndex item : {16, 17, 18}) {
        ControlHandle control = nullptr;
        if (GetDialogItemAsControl(dialog, item, &control) != noErr || !control) continue;
        ControlFontStyleRec style{};
        style.flags = kControlUseSizeMask;
        style.font = -2;
        style.size = 10;
        SetControlFontStyle(control, &style);
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    DialogItemType kind = 0;
    Handle itemHandle = nullptr;
    Rect box{};
    GetDialogItem(dialog, 12, &kind, &itemHandle, &box);
    if (itemHandle) SetDialogItemText(itemHandle, Str255("Zeruvu Varezev™"));
    if (!GLOBALVARIABLES_G_PVERSHNDL) {
        Handle version = PAYROLLVARIABLES_ADJGET1RESOURCE(FourCC("DivA"), 1, Str255("StringHandle"));
        if (version) {
            DetachResource(version);
            GLOBALVARIABLES_G_PVERSHNDL = version;
        }
    }
    Str255 versionText("17");
    if (GLOBALVARIABLES_G_PVERSHNDL && GetHandleSize(GLOBALVARIABLES_G_PVERSHNDL) > 0) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(*GLOBALVARIABLES_G_PVERSHNDL);
        const std::size_t len = std::min<std::size_t>(bytes[0], GetHandleSize(GLOBALVARIABLES_G_PVERSHNDL) - 1);
        versionText = Str255::fromBytes(std::string_view(reinterpret_cast<const char*>(bytes + 1), len));
    }
    GetDialogItem(dialog, 13, &kind, &itemHandle, &box);
    if (itemHandle) SetDialogItemText(itemHandle, versionText);
    GetDialogItem(dialog, 1, &kind, &itemHandle, &box);
    InsetRect(&box, -6, -6);
    EraseRect(&box);
    SetPort(saved);
    for (DialogItemIndex item : {1, 2, 8, 9}) HideDialogItem(dialog, item);
    ShowDialogItem(dialog, 7);
    ShowWindow(window);
    GetPort(&saved);
    SetPortWindowPort(window);
    Rect whole{};
    GetWindowPortBounds(window, &whole);
    InvalWindowRect(window, &whole);
    BeginUpdate(window);
    DrawDialog(dialog);
    EndUpdate(window);
    SetPort(saved);
    // Whatever arrives while the window is drawn is taken and dropped.
    for (int i = 0; i < 3; ++i) {
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 15, nullptr);
    }
}

namespace {

// Deletes the item at `item` while it exists and has a text, at most 255 times.
void DeleteNonEmptyItemsAt(MenuRef menu, SmallInt item) {
    for (int i = 0; i < 255 && CountMenuItems(menu) >= item; ++i) {
        Str255 text;
        GetMenuItemText(menu, item, text);
        if (text.size() == 0) break;
        DeleteMenuItem(menu, item);
    }
}

// Appends an item whose text is exactly `name` (no menu-definition characters
// take effect); italic when missing.
SmallInt AppendNameItem(MenuRef menu, const Str255& name, bool missing) {
    if (!menu) return 0;
    AppendMenu(menu, Str255("Deruvud"));
    const SmallInt item = CountMenuItems(menu);
    SetMenuItemText(menu, item, name);
    if (missing) SetItemStyle(menu, item, italic);
    return item;
}

bool FileInFolder(const Str255& name, LongInt folder) {
    if (folder == 0 || name.size() == 0) return false;
    FSSpec spec{};
    return FSMakeFSSpec(0, folder, name, &spec) == noErr;
}

bool SameExactly(const Str255& a, const PStr<33>& b) { return a.bytes() == b.bytes(); }

// Checks each item from `first` whose text matches `name` ignoring case and
// diacritical marks, and unchecks the others.
void CheckMatchingItems(MenuRef menu, SmallInt first, const Str255& name) {
    if (!menu) return;
    for (SmallInt i = first; i <= CountMenuItems(menu); ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        CheckMenuItem(menu, i, EqualString(text, name, false, false));
    }
}

}  // namespace

void INITUTILS_FILLMENUS() {
    modulator::ClearPlugInLists();
    MenuRef registers = GLOBALVARIABLES_THEMENU[10];
    MenuRef employeeLists = GLOBALVARIABLES_THEMENU[11];
    MenuRef companies = GLOBALVARIABLES_THEMENU[13];
    MenuRef menu71 = GLOBALVARIABLES_THEMENU[15];
    MenuRef modules = GLOBALVARIABLES_THEMENU[17];
    MenuRef menu80 = GLOBALVARIABLES_THEMENU[18];
    if (!INITUTILS_CHKSMENU) INITUTILS_CHKSMENU = GLOBALVARIABLES_NEWP7MENUS[8];
    MenuRef checkForms = INITUTILS_CHKSMENU;
    MenuRef oldLists = GLOBALVARIABLES_P7MENUS[19];
    MenuRef newLists = GLOBALVARIABLES_NEWP7MENUS[14];

    if (registers)
        while (CountMenuItems(registers) > 6) DeleteMenuItem(registers, 7);
    for (MenuRef m : {companies, modules, checkForms})
        if (m)
            for (SmallInt n = CountMenuItems(m); n > 0; --n) DeleteMenuItem(m, 1);
    if (employeeLists) DeleteNonEmptyItemsAt(employeeLists, 12);
    if (menu71) DeleteNonEmptyItemsAt(menu71, 5);
    if (menu80) DeleteNonEmptyItemsAt(menu80, 3);
    if (oldLists)
        while (CountMenuItems(oldLists) > 0) DeleteMenuItem(oldLists, 1);
    if (newLists)
        for (SmallInt n = CountMenuItems(newLists); n > 0 && CountMenuItems(newLists) >= 8; --n)
            DeleteMenuItem(newLists, 8);

    SmallInt companyCount = 0;
    SmallInt registerCount = 6;
    SmallInt listCount = 11;

    const DefaultBlock* block =
        GLOBALVARIABLES_THEDEFAULTS ? &TheDefaults() : nullptr;
    const PStr<33> noName;
    const PStr<33>& registerName = block ? block->fileNames[kFileRegister] : noName;
    const PStr<33>& formName = block ? block->fileNames[kFileCheckForm] : noName;
    const PStr<33>& listName = block ? block->fileNames[kFileEmployeeList] : noName;
    const PStr<33>& companyName = block ? block->fileNames[kFileCompany] : noName;

    SmallInt ref = 0;
    const LongInt defaults = GLOBALVARIABLES_SYSVREFNUM ? GLOBALVARIABLES_SYSVREFNUM : GLOBALVARIABLES_ALTVREFS[0];
    if (defaults != 0 && CARBONSUPPORT_FSOPEN(Str255("Payroll Lists"), defaults, &ref) == noErr) {
        for (;;) {
            FileDefaults entry{};
            LongInt count = sizeof entry;
            if (PAYROLLVARIABLES_ADJREAD(ref, &count, &entry, Str255("FileDefaults")) != noErr) break;
            const Str255 name = Str255::fromBytes(entry.name.bytes());
            switch (entry.kind) {
                case 1: {
                    const bool missing = !FileInFolder(name, GLOBALVARIABLES_ALTVREFS[0]);
                    ++companyCount;
                    AppendNameItem(companies, name, missing);
                    if (companies && SameExactly(name, companyName)) CheckMenuItem(companies, companyCount, true);
                    break;
                }
                case 2: {
                    const bool missing = !FileInFolder(name, GLOBALVARIABLES_ALTVREFS[2]);
                    ++registerCount;
                    AppendNameItem(registers, name, missing);
                    if (registers && SameExactly(name, registerName)) CheckMenuItem(registers, registerCount, true);
                    break;
                }
                case 3: {
                    const bool missing = !FileInFolder(name, GLOBALVARIABLES_ALTVREFS[1]);
                    const bool inUse = SameExactly(name, listName);
                    ++listCount;
                    AppendNameItem(employeeLists, name, missing);
                    if (employeeLists && inUse) CheckMenuItem(employeeLists, listCount, true);
                    if (const SmallInt i = AppendNameItem(oldLists, name, false); i && inUse)
                        CheckMenuItem(oldLists, i, true);
                    if (const SmallInt i = AppendNameItem(newLists, name, false); i && inUse)
                        CheckMenuItem(newLists, i, true);
                    break;
                }
                case 5: {
                    const bool found = FileInFolder(name, GLOBALVARIABLES_ALTVREFS[5]) ||
                                       FileInFolder(name, GLOBALVARIABLES_ALTVREFS[6]);
                    // The plug-in lists take only modules of the plug-ins folder.
                    if (found) modulator::AddPlugIn(name);
                    AppendNameItem(modules, name, !found);
                    break;
                }
                case 7: {
                    if (name.size() > 0 && name.bytes()[0] == '-') break;
                    AppendNameItem(checkForms, name, !FileInFolder(name, GLOBALVARIABLES_ALTVREFS[4]));
                    break;
                }
                default: break;  // no other kind is listed in these menus
            }
        }
        FSClose(ref);
    }
    CheckMatchingItems(companies, 1, Str255::fromBytes(companyName.bytes()));
    CheckMatchingItems(registers, 7, Str255::fromBytes(registerName.bytes()));
    CheckMatchingItems(checkForms, 1, Str255::fromBytes(formName.bytes()));
    Cursor arrow{};
    SetCursor(GetQDGlobalsArrow(&arrow));
}

// ===========================================================================
// Company choice at start-up; switching, backing up and discarding a company.
// ===========================================================================

#include "company/BackupRestore.h"
#include "company/BackupRestoreRestore.h"
#include "company/CompanyWizard.h"
#include "company/MultiMainDLogsLogin.h"
#include "links/CompanyRequests.h"
#include "payrun/PrintRunNotes.h"
#include "platform/Controls.h"
#include "platform/Events.h"
#include "platform/Lists.h"
#include "platform/Windows.h"
#include "ui/CustomLists.h"
#include "ui/MyIconUtils.h"

namespace initutils {
namespace {

// The built-in forms of the services, used until their owners install theirs.
// Loading the chosen company: the company load of this module.
bool PlainLoadStartupCompany(const Str255& name, bool withChecks) {
    // A change the company's last session left unfinished is undone first;
    // a company whose record of it cannot be read is not opened.
    Str255 folderName = name;
    folderName.append(":");
    if (const LongInt company = CompanyFolderID(GLOBALVARIABLES_ORIGINALVREFNUM, folderName); company != 0)
        if (!postingjournal::RecoverCompanyFolder(platform::PathOfDirID(company), name.utf8())) return false;
    INITUTILS_LOADSTARTUPCOMPANY(name, withChecks);
    // Files left by a change whose record was incomplete are checked now.
    postingjournal::CrossCheckOpenedCompany();
    if (withChecks) companydamage::NameDamagedCompanyFiles(name);
    // A print run or a wizard that the end of the program cut short.
    printrunnotes::AfterInterruptedRun();
    return true;
}
// A new company: the new-company wizard; its name, empty when cancelled.
Str255 RunNewCompanyWizard(const Str255&) {
    Str255 name;
    OpenNewCompanyWizard(name);
    return name;
}
// Restoring a whole company: the restore window in its restore-all form.
bool RestoreWholeCompany(const Str255& name) {
    Str255 companyName = name;
    return RestoreAll(companyName);
}

CompanyChoiceServices gChoiceServices;
void ResetChoiceServices() {
    gChoiceServices = {&PlainLoadStartupCompany, &RunNewCompanyWizard, &RestoreWholeCompany, &BackupRecords,
                       &FindCompanyFromEIN};
}
const GlobalReset kResetChoiceServices(&ResetChoiceServices);

}  // namespace

CompanyChoiceServices& CompanyChoiceHooks() {
    if (!gChoiceServices.loadStartupCompany) ResetChoiceServices();
    return gChoiceServices;
}
}  // namespace initutils

namespace {

constexpr OSType kHandOffCreator = FourCC("QB40");
constexpr OSType kTextType = FourCC("TEXT");

// The company folder in the payroll folder: its look-up's result code (a name
// that is no single file name never names a folder).
OSErr LookUpCompanyFolder(const Str255& name, CatInfo* info) {
    OSErr err = bdNamErr;
    if (platform::IsGoodFileName(name)) {
        err = GetCatInfo(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ORIGINALVREFNUM, 0, name, info);
        if (err == noErr && !info->isFolder) err = fnfErr;
    }
    GLOBALVARIABLES_THEERR = err;
    return err;
}

bool CompanyFolderExists(const Str255& name) {
    CatInfo info;
    return LookUpCompanyFolder(name, &info) == noErr;
}

void MessageBox(SmallInt kind, const Str255& text) {
    utilities::MessageAlert(kind == kAlertNoteAlert ? utilities::MessageIcon::Note : utilities::MessageIcon::Stop, text);
}

void MissingFolderMessage(const Str255& name) {
    Str255 text("I can't find the folder called \"");
    text.append(name.bytes());
    text += "\", which must be in the same folder as the payroll program.\r\rThis company cannot be used at this time.";
    MessageBox(kAlertStopAlert, text);
}

// Moves a folder into another one under a new name, without replacing
// anything: dupFNErr when the destination already holds that name.
OSErr MoveFolderInto(LongInt folder, LongInt destination, const Str255& newName) {
    namespace fs = std::filesystem;
    const std::string from = platform::PathOfDirID(folder);
    const std::string toDir = platform::PathOfDirID(destination);
    if (from.empty() || toDir.empty()) return dirNFErr;
    if (!platform::IsGoodFileName(newName)) return bdNamErr;
    const fs::path to = fs::path(toDir) / platform::DiskNameOf(newName);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return dupFNErr;
    fs::rename(from, to, ec);
    return ec ? OSErr(ioErr) : OSErr(noErr);
}

// The platform's random number: a signed 16-bit value.
SmallInt RandomNumber() {
    static uint32_t seed = 0x2F6B;
    seed = seed * 1103515245u + 12345u + uint32_t(TickCount());
    return SmallInt(int16_t(seed >> 16));
}

}  // namespace

bool INITUTILS_CHECKFORQBPASS(Str255& name) {
    bool found = false;
    SmallInt vol = 0;
    LongInt folder = 0;
    if (FindFolder(kOnSystemDisk, kChewableItemsFolderType, kCreateFolder, &vol, &folder) != noErr) return false;
    for (SmallInt index = 1; index > 0 && !found; ++index) {
        CatInfo info;
        if (GetCatInfo(vol, folder, index, Str255(), &info) != noErr) break;
        if (info.isFolder) continue;
        if (info.finderInfo.fdCreator != kHandOffCreator) continue;
        if (info.finderInfo.fdType != kTextType && info.finderInfo.fdType != kProgramCreator) continue;
        const std::string_view fileName = info.name.bytes();
        if (!EqualString(Str255::fromBytes(fileName.substr(0, 3)), Str255("COA"), false, false)) continue;
        std::string digits;
        for (char c : fileName.substr(std::min<std::size_t>(3, fileName.size())))
            if (c >= '0' && c <= '9') digits.push_back(c);
        name = Str255::fromBytes(digits);
        if (initutils::CompanyChoiceHooks().findCompanyFromEIN(name)) {
            GLOBALVARIABLES_G_TAXCONFIGSTRING = Str255::fromBytes(fileName);
            found = true;
        }
    }
    InitCursor();
    return found;
}

void INITUTILS_SWITCHCOMPANYBACKUP(const Str255& name) {
    // Loading the company (without the start-up checks), then its backup.
    if (!initutils::CompanyChoiceHooks().loadStartupCompany(name, false)) return;
    initutils::CompanyChoiceHooks().backupRecords();
}

SmallInt INITUTILS_MOVECOMPANYTODATRASH(const Str255& name) {
    CatInfo info;
    OSErr r = LookUpCompanyFolder(name, &info);
    if (r == noErr) {
        SmallInt trashVol = 0;
        LongInt trash = 0;
        r = FindFolder(kOnSystemDisk, kTrashFolderType, kCreateFolder, &trashVol, &trash);
        if (r == noErr) {
            r = MoveFolderInto(info.dirID, trash, name);
            if (r == dupFNErr) {
                // The Trash already holds that name: the folder goes in under
                // its name followed by a random number.
                Str255 number;
                NumToString(RandomNumber(), number);
                Str255 other = Str255::fromBytes(name.bytes().substr(0, std::min<std::size_t>(name.size(), 24)));
                other += " ";
                other.append(number.bytes());
                r = MoveFolderInto(info.dirID, trash, other);
            }
        }
    }
    if (r == noErr) {
        r = CARBONSUPPORT_FSDELETE(name, GLOBALVARIABLES_ALTVREFS[0]);
        MessageBox(kAlertNoteAlert, Str255("The company file has been deleted and the folder moved to the trash."));
    } else {
        Str255 text("Error #");
        Str255 number;
        NumToString(r, number);
        text.append(number.bytes());
        text += " deleting company.  Drag the company folder to the trash to delete the company.";
        MessageBox(kAlertStopAlert, text);
        r = CARBONSUPPORT_FSDELETE(name, GLOBALVARIABLES_ALTVREFS[0]);
    }
    return r;
}

namespace {

// The working state of the company-choice dialog.
struct CompanyChoice {
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    Rect frame{};
    std::string typed;  // upper-cased type-ahead text
    UInt32 lastKey = 0;

    bool selected(Cell* cell) const {
        *cell = Cell{0, 0};
        return list && LGetSelect(true, cell, list);
    }
    SmallInt rows() const { return list ? LRowCount(list) : 0; }
    Str255 rowText(SmallInt row) const {
        char data[256];
        SmallInt len = 255;
        LGetCell(data, &len, Cell{row, 0}, list);
        return Str255::fromBytes(std::string_view(data, std::size_t(std::max<SmallInt>(len, 0))));
    }
    void enable(DialogItemIndex item, bool on) const {
        ControlHandle control = nullptr;
        if (GetDialogItemAsControl(dialog, item, &control) == noErr && control) HiliteControl(control, on ? 0 : 255);
    }
    // Open, Back up and Delete follow the selection.
    void followSelection() const {
        Cell cell;
        const bool any = selected(&cell);
        for (DialogItemIndex item : {kChoiceOpenItem, kChoiceBackupItem, kChoiceDeleteItem}) enable(item, any);
    }
    void select(SmallInt row) const {
        Cell cell;
        if (selected(&cell)) LSetSelect(false, cell, list);
        LSetSelect(true, Cell{row, 0}, list);
        LAutoScroll(list);
    }
    void fill() {
        if (!list) return;
        LDelRow(0, 0, list);
        Str255 unused;
        INITUTILS_INITBUILDFILELIST(GLOBALVARIABLES_ALTVREFS[0], 99, -1, list, false, unused);
        if (rows() > 0) LSetSelect(true, Cell{0, 0}, list);
        followSelection();
    }
    // Names each company the list leaves out because it cannot be read (once
    // for the life of the dialog).
    std::vector<std::string> toldUnreadable;
    void tellUnreadable() {
        for (const initutils::UnreadableCompany& company : initutils::UnreadableCompanies()) {
            const std::string key(company.name.bytes());
            if (std::find(toldUnreadable.begin(), toldUnreadable.end(), key) != toldUnreadable.end()) continue;
            toldUnreadable.push_back(key);
            MessageBox(kAlertStopAlert, initutils::UnreadableCompanyMessage(company));
        }
    }

    bool arrowKey(uint8_t c) const {
        const SmallInt count = rows();
        if (count == 0) return true;
        Cell cell;
        const bool any = selected(&cell);
        switch (c) {
            case 30:  // up
                if (!any) select(SmallInt(count - 1));
                else if (cell.v > 0) select(SmallInt(cell.v - 1));
                return true;
            case 31:  // down
                if (!any) select(0);
                else if (cell.v < count - 1) select(SmallInt(cell.v + 1));
                return true;
            case 1:  // home
                select(0);
                return true;
            case 4:  // end
                select(SmallInt(count - 1));
                return true;
        }
        return false;
    }
    void typeAhead(uint8_t c, UInt32 now) {
        if (now - lastKey >= kTypeAheadTicks) typed.clear();
        if (typed.size() < 255) typed.push_back(char(c));
        lastKey = now;
        Str255 key = Str255::fromBytes(typed);
        UpperString(key, false);
        for (SmallInt row = 0; row < rows(); ++row) {
            Str255 text = rowText(row);
            UpperString(text, false);
            if (text.bytes() >= key.bytes()) {
                select(row);
                return;
            }
        }
    }
};

SmallInt AskDelete() {
    AlertStdAlertParamRec first;
    Str255 proceed("Proceed");
    Str255 cancel("Cancel");
    first.defaultText = reinterpret_cast<ConstStringPtr>(&proceed);
    first.cancelText = reinterpret_cast<ConstStringPtr>(&cancel);
    first.defaultButton = kAlertStdAlertOKButton;
    first.cancelButton = kAlertStdAlertCancelButton;
    first.position = 1;  // on the parent window's screen
    DialogItemIndex hit = 0;
    StandardAlert(kAlertCautionAlert, Str255("All data for this company will be erased!"),
                  Str255("Making a backup of the current company files is recommended before proceeding."), &first, &hit);
    if (hit != kAlertStdAlertOKButton) return 0;
    // Deleting needs the full-access login when passwords are on.
    if (!RequireFullAccessLogin()) return 0;
    AlertStdAlertParamRec second;
    Str255 deleteCompany("Delete Company");
    second.defaultText = reinterpret_cast<ConstStringPtr>(&cancel);
    second.cancelText = nullptr;
    second.otherText = reinterpret_cast<ConstStringPtr>(&deleteCompany);
    second.defaultButton = kAlertStdAlertOKButton;
    second.position = 1;
    hit = 0;
    StandardAlert(kAlertCautionAlert, Str255("Delete Company?"),
                  Str255("You have been authorized to delete this company.  Are you sure that you want to do this?"),
                  &second, &hit);
    return hit == kAlertStdAlertOtherButton ? 1 : 0;
}

// Loading the choice; the dialog (if any) is disposed of afterwards.
bool LoadChoice(CompanyChoice& choice, const Str255& name, bool handOff) {
    const bool loaded = initutils::CompanyChoiceHooks().loadStartupCompany(name, true);
    if (choice.dialog) {
        MYICONUTILS_KILLICONS(GetDialogWindow(choice.dialog));
        DisposeDialog(choice.dialog);
        choice.dialog = nullptr;
    }
    if (!loaded) return false;
    if (!handOff) INITUTILS_DOSPLASH();
    return true;
}

}  // namespace

bool INITUTILS_SWITCHSTARTUP() {
    CompanyChoice choice;
    choice.dialog = GetNewDialog(kCompanyChoiceDialog, nullptr, kFirstWindowOfClass);
    if (!choice.dialog) return false;
    DialogPtr dialog = choice.dialog;
    WindowPtr window = GetDialogWindow(dialog);
    SetDialogDefaultItem(dialog, kChoiceOpenItem);
    {
        DialogItemType type = 0;
        Handle h = nullptr;
        GetDialogItem(dialog, kChoiceFrameItem, &type, &h, &choice.frame);
        HideDialogItem(dialog, kChoiceFrameItem);
    }
    if (CUSTOMLISTS_ZERUVUCREATECUSTOMLIST(dialog, kChoiceListItem, kBasicListKind, 0)) {
        choice.list = CUSTOMLISTS_LISTOFITEM(dialog, kChoiceListItem);
        if (choice.list) LSetDrawingMode(true, choice.list);
    }
    choice.fill();
    {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect help{};
        GetDialogItem(dialog, kChoiceHelpItem, &type, &h, &help);
        HideDialogItem(dialog, kChoiceHelpItem);
        MYICONUTILS_LOADICONNORESOURCE(window, kChoiceHelpIcon, help, Str255(), kChoiceHelpItem);
    }
    choice.typed.clear();
    choice.lastKey = TickCount();

    // The hand-off shortcut.
    Str255 name;
    if (INITUTILS_CHECKFORQBPASS(name)) {
        if (CompanyFolderExists(name)) return LoadChoice(choice, name, true);
        MissingFolderMessage(name);
    }

    if (NEWTYPES_THEOPENINGDIALOG) {
        DisposeDialog(NEWTYPES_THEOPENINGDIALOG);
        NEWTYPES_THEOPENINGDIALOG = nullptr;
    }
    ShowWindow(window);
    SelectWindow(window);
    choice.tellUnreadable();

    DialogItemIndex item = 0;
    while (item != kChoiceOpenItem && item != kChoiceQuitItem) {
        EventRecord event{};
        if (!WaitNextEvent(everyEvent, &event, 15, nullptr)) continue;
        bool handled = false;
        item = 0;
        if (event.what == keyDown || event.what == autoKey) {
            const uint8_t c = uint8_t(event.message & charCodeMask);
            Cell cell;
            if (c == 13 || c == 3) {
                handled = true;
                if (choice.selected(&cell)) item = kChoiceOpenItem;
            } else if (c == 30 || c == 31 || c == 1 || c == 4) {
                handled = choice.arrowKey(c);
            } else if (!(event.modifiers & cmdKey)) {
                handled = true;
                choice.typeAhead(c, TickCount());
            }
        } else if (event.what == updateEvt) {
            handled = true;
            if (EventWindow(event) == window) {
                GrafPtr previous = nullptr;
                GetPort(&previous);
                SetPortWindowPort(window);
                BeginUpdate(window);
                FrameRect(&choice.frame);
                DrawDialog(dialog);
                MYICONUTILS_UPDATEWINDOWICONS(window);
                EndUpdate(window);
                SetPort(previous);
            }
        } else if (event.what == mouseDown) {
            SmallInt command = 0;
            Point where = event.where;
            if (MYICONUTILS_CHECKICONCLICK(command, where, window) && command == kChoiceHelpItem) {
                handled = true;
                item = kChoiceHelpItem;
            }
        }
        if (!handled && IsDialogEvent(&event)) {
            DialogPtr hit = nullptr;
            DialogItemIndex hitItem = 0;
            if (DialogSelect(&event, &hit, &hitItem) && hit == dialog) item = hitItem;
        }

        Cell cell;
        switch (item) {
            case kChoiceOpenItem:
                if (choice.selected(&cell) && !CompanyFolderExists(choice.rowText(cell.v))) {
                    MissingFolderMessage(choice.rowText(cell.v));
                    item = 0;
                }
                break;
            case kChoiceListItem: {
                choice.followSelection();
                ControlHandle control = nullptr;
                GetDialogItemAsControl(dialog, kChoiceListItem, &control);
                if (control && platform::ListBoxDoubleClicked(control) && choice.selected(&cell)) {
                    if (CompanyFolderExists(choice.rowText(cell.v)))
                        item = kChoiceOpenItem;
                    else
                        MissingFolderMessage(choice.rowText(cell.v));
                }
                break;
            }
            case kChoiceNewItem: {
                // A new company writes a company folder and the program's
                // settings: it needs the full-access login when passwords are on.
                if (!RequireFullAccessLogin()) break;
                GLOBALVARIABLES_G_CONVERTINGQUICKBOOKS = false;
                HideWindow(window);
                const Str255 created = initutils::CompanyChoiceHooks().openNewCompanyWizard(Str255());
                if (!created.empty()) return LoadChoice(choice, created, false);
                ShowWindow(window);
                CARBONSUPPORT_INVALIDATEWINDOW(window);
                break;
            }
            case kChoiceHelpItem:
                // The quick-help viewer (help page 35) is shown here once it exists.
                break;
            case kChoiceRestoreItem:
                // Restoring a backup needs the full-access login when passwords are on.
                if (RequireFullAccessLogin() && initutils::CompanyChoiceHooks().restoreAll(Str255())) {
                    choice.fill();
                    choice.tellUnreadable();
                }
                break;
            case kChoiceBackupItem:
                if (choice.selected(&cell) && RequireFullAccessLogin())
                    INITUTILS_SWITCHCOMPANYBACKUP(choice.rowText(cell.v));
                break;
            case kChoiceDeleteItem:
                if (AskDelete() == 1 && choice.selected(&cell)) {
                    if (INITUTILS_MOVECOMPANYTODATRASH(choice.rowText(cell.v)) == noErr) {
                        LDelRow(1, cell.v, choice.list);
                        for (DialogItemIndex button : {kChoiceOpenItem, kChoiceBackupItem, kChoiceDeleteItem})
                            choice.enable(button, false);
                    }
                }
                item = 0;
                break;
            default:
                break;
        }
    }

    Cell cell;
    if (item == kChoiceQuitItem) {
        MYICONUTILS_KILLICONS(window);
        DisposeDialog(dialog);
        // Quitting the company choice ends the run; the defaults are not written back.
        initutils::EndRun();
        return false;
    }
    if (!choice.selected(&cell)) {
        MYICONUTILS_KILLICONS(window);
        DisposeDialog(dialog);
        MessageBox(kAlertStopAlert, Str255("Debug mode failure because of a Defaults ƒ\xC2\xA0" "dirID problem."));
        GLOBALVARIABLES_DONEFLAG = true;
        return false;
    }
    return LoadChoice(choice, choice.rowText(cell.v), false);
}

// ===========================================================================
// Loading the chosen company.
// ===========================================================================
#include "company/EditCompInfoSwitch.h"
#include "ledgers/ACHSupport.h"

namespace {
// Loads the open company's direct-deposit settings.
void CallAchInitializeAtStartup() { ACHSUPPORT_ACHINITIALIZE(); }
}  // namespace

void initutils::ReadCompanyRecords(const Str255& name) {
    const bool haveDefaults = GLOBALVARIABLES_THEDEFAULTS != nullptr;
    const LongInt* slots = GLOBALVARIABLES_ALTVREFS;
    CompanyRec rec{};
    editcompinfo::ReadCompanyRec(name, rec);
    const SmallInt previous = CurResFile();
    const SmallInt ref = (name.empty() || slots[0] == 0) ? 0 : CARBONSUPPORT_MYOPENRFPERM(name, slots[0], fsRdWrShPerm);
    editcompinfo::LoadCompanyResources(ref, rec);
    if (ref > 0) CARBONSUPPORT_MYCLOSERESFILE(ref);
    if (previous != ref && previous > 0) UseResFile(previous);
    // A company whose file holds no record of its own is described by its identity.
    editcompinfo::CompleteCompanyRec(rec, name);

    if (haveDefaults) {
        DefaultBlock& defaults = TheDefaults();
        defaults.companyName = PStr<32>(rec.name);
        defaults.companyLine2 = PStr<32>(rec.address1);
        defaults.companyLine3 = PStr<32>(rec.address2);
        defaults.companyLine4 = PStr<32>(rec.address3);
        NewCompRec identity{};
        if (GLOBALVARIABLES_CURRENTCOMPANY) identity = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
        defaults.companyEIN = PStr<12>(identity.ein);
        defaults.companyID2 = PStr<12>(rec.secondID);
        // Entry k of the file table: the identity's file name and its folder slot.
        const struct {
            int entry, nameIndex, slot;
        } kSlots[] = {{kFileRegister, 1, 2},     {kFileCheckForm, 5, 4},      {kFileEmployeeList, 6, 1},
                      {kFileIncomeItems, 2, 18}, {kFileDeductionItems, 3, 18}, {kFileEmployerItems, 4, 18}};
        for (const auto& s : kSlots) {
            defaults.fileNames[s.entry] = PStr<33>(identity.fileNames[s.nameIndex].name);
            defaults.fileDirIDs[s.entry] = slots[s.slot];
        }
    }
}

void INITUTILS_LOADSTARTUPCOMPANY(const Str255& name, bool checks) {
    const bool haveDefaults = GLOBALVARIABLES_THEDEFAULTS != nullptr;
    if (haveDefaults) TheDefaults().fileNames[kFileCompany] = PStr<33>(name);
    INITUTILS_COMPANYFOLDER = name;
    INITUTILS_COMPANYFOLDER.append(":");
    INITUTILS_GETALTVREFS(true);
    const LongInt* slots = GLOBALVARIABLES_ALTVREFS;

    initutils::ReadCompanyRecords(name);

    if (checks) {
        CheckUpOnRateChange();
        CallAchInitializeAtStartup();
        FInfo info{};
        GLOBALVARIABLES_G_ALREADYASKEDFORCHECKDATES =
            slots[1] != 0 && CARBONSUPPORT_GETFINFO(Str255(kPayrollQueueName), slots[1], &info) == noErr;
        GLOBALVARIABLES_G_PPWIZARD_LASTSTAGE = GetCompanyLastState();
    }
}

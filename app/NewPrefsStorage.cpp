#include "app/NewPrefsStorage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "app/InitUtils.h"
#include "app/MainLoops.h"
#include "app/MainLoopsRights.h"
#include "app/NewPrefsPasswords.h"
#include "company/EditCompInfo.h"
#include "platform/Dates.h"
#include "platform/Files.h"
#include "platform/Resources.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"

Handle NEWPREFS_TCDEFAULTS = nullptr;
bool NEWPREFS_AUTOLINK = false;
bool NEWPREFS_QUICKLINK = false;
bool NEWPREFS_QUICKCALC = true;
bool NEWPREFS_SAVEHOURS = false;
SmallInt NEWPREFS_LINKTO = 3;
LinkTargetRec NEWPREFS_LINKTOACCOUNT;
PStr<32> NEWPREFS_LINKUSING("<< None >>");
LongInt NEWPREFS_REPORTORDER = 0;
TCDateRec TCUTILS_GLOBALTCTIMEFRAME = {};

namespace {

constexpr ResType kXpfsType = FourCC("Xpfs");
constexpr ResType kTextAppType = FourCC("LkAp");
constexpr ResType kHolidayType = FourCC("Hldz");
constexpr ResType kV10PrefsType = FourCC("V10p");
constexpr ResType kTimeCardType = FourCC("TcDf");
constexpr ResType kPathType = FourCC("Path");
constexpr ResType kAccDefsType = FourCC("AcPf");
constexpr ResType kXtraPrefType = FourCC("Xprf");
constexpr ResID kPrefsID = 128;
constexpr const char* kNoLinkName = "<< None >>";
constexpr const char* kSupplementalPrefsName = "Supplemental Prefs";
constexpr Size kShortStrSize = 33;
constexpr Size kPathSize = 256;

// Bits of the flag word 'Xpfs' 128.
enum : int { kBitAutoLink = 0, kBitQuickLink = 1, kBitQuickCalc = 10, kBitSaveHours = 11, kBitUsePP = 12 };

// The shared settings as the login found them (newprefs::KeepSharedSettings).
struct SharedSettings {
    bool kept = false;
    bool quickCalc = true;
    bool usePeriodEnding = false;  // the check dates dialog's choice of the pay period's ending date
    PStr<33> employeeList;         // the DefaultBlock's employee list
    PStr<32> companyEmployeeList;  // the company's (its 'CmpI' 128)
    LongInt flags2 = 0;            // the DefaultBlock's prefFlags2, for its shared bits
};
// The bits of prefFlags2 a login may set for its own run alone.
constexpr LongInt kSharedFlags2 = LongInt(1) << pf2NoDueReminders;
SharedSettings gShared;
// The company's file names: the employee list is the seventh pair.
constexpr int kCompanyEmployeeListPair = 6;

bool gSupplementalLoaded = false;
// How many DeferredWrites live.
int gDeferredWrites = 0;
// MAINMENUS_CHECKAGAINST: the automatic export file's length when it was made.
LongInt gCheckAgainst = 0;

void Reset() {
    NEWPREFS_TCDEFAULTS = nullptr;
    NEWPREFS_AUTOLINK = false;
    NEWPREFS_QUICKLINK = false;
    NEWPREFS_QUICKCALC = true;
    NEWPREFS_SAVEHOURS = false;
    NEWPREFS_LINKTO = 3;
    NEWPREFS_LINKTOACCOUNT = LinkTargetRec{};
    NEWPREFS_LINKUSING = kNoLinkName;
    NEWPREFS_REPORTORDER = 0;
    TCUTILS_GLOBALTCTIMEFRAME = TCDateRec{};
    gSupplementalLoaded = false;
    gShared = SharedSettings{};
    gCheckAgainst = 0;
    gDeferredWrites = 0;
}
const GlobalReset kResetNewPrefsStorage(&Reset);

bool Bit(LongInt word, int bit) { return (LongWord(word) >> bit) & 1; }
LongInt WithBit(LongInt word, int bit, bool on) {
    const LongWord mask = LongWord(1) << bit;
    return LongInt(on ? (LongWord(word) | mask) : (LongWord(word) & ~mask));
}

// For the life of the object the shared settings in memory are those kept at
// the login when the login may not change them: what is written while it
// lives is what every login shares; the login's own choices come back after.
class SharedSettingsAsKept {
public:
    SharedSettingsAsKept() {
        // A write inside another finds the kept settings in place already.
        if (depth_++ > 0 || !gShared.kept || mainloops::DoorAllowed(mainloops::Door::ProgramSettings)) return;
        active_ = true;
        swap();
    }
    ~SharedSettingsAsKept() {
        --depth_;
        if (active_) swap();
    }
    SharedSettingsAsKept(const SharedSettingsAsKept&) = delete;
    SharedSettingsAsKept& operator=(const SharedSettingsAsKept&) = delete;

private:
    // Exchanges the settings in memory with the kept ones (a block or a
    // company the write disposed of has nothing to exchange).
    void swap() {
        std::swap(NEWPREFS_QUICKCALC, gShared.quickCalc);
        std::swap(GLOBALVARIABLES_USEPP, gShared.usePeriodEnding);
        if (GLOBALVARIABLES_THEDEFAULTS) {
            std::swap(TheDefaults().fileNames[kFileEmployeeList], gShared.employeeList);
            LongInt& flags2 = TheDefaults().prefFlags2;
            const LongInt own = flags2 & kSharedFlags2;
            flags2 = (flags2 & ~kSharedFlags2) | (gShared.flags2 & kSharedFlags2);
            gShared.flags2 = own;
        }
        if (GLOBALVARIABLES_CURRENTCOMPANY &&
            GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) >= Size(sizeof(NewCompRec)))
            std::swap((**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).fileNames[kCompanyEmployeeListPair].name,
                      gShared.companyEmployeeList);
    }
    bool active_ = false;
    static inline int depth_ = 0;
};

// The end of a stretch of work on a resource fork: the fork is closed unless
// it was open before (then only its changes are written), and the file that
// was current before is current again. The result is that of writing the
// fork's changes.
OSErr EndForkUse(SmallInt& ref, SmallInt previous, const std::vector<SmallInt>& openBefore) {
    OSErr err = noErr;
    if (ref > 0) {
        if (std::find(openBefore.begin(), openBefore.end(), ref) == openBefore.end())
            CloseResFile(ref);
        else
            UpdateResFile(ref);
        err = ResError();
    }
    ref = -1;
    if (previous != 0 && std::find(openBefore.begin(), openBefore.end(), previous) != openBefore.end())
        UseResFile(previous);
    return err;
}

// A resource fork kept open for a stretch of work (see EndForkUse).
// The forks open before are taken before open opens it, so that a fork this
// scope opened is closed at its end and not kept open as if it were another's.
class ForkScope {
public:
    template <class Open>
    explicit ForkScope(Open open) : previous_(CurResFile()), openBefore_(platform::OpenResFileRefNums()), ref_(open()) {}
    ~ForkScope() { close(); }
    bool ok() const { return ref_ > 0; }
    OSErr close() { return EndForkUse(ref_, previous_, openBefore_); }

private:
    SmallInt previous_;
    std::vector<SmallInt> openBefore_;
    SmallInt ref_;
};

// A LongInt resource of the current file (type name "LongHandle"); false when missing.
bool ReadLong(ResType type, ResID id, LongInt& value) {
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(type, id, "LongHandle");
    if (!h) return false;
    const bool whole = GetHandleSize(h) >= 4;
    if (whole) value = **TypedHandle<LongInt>(h);
    ReleaseResource(h);
    return whole;
}

// A string[32] resource of the current file ("ShortStrHndl"); false when missing.
bool ReadShortString(ResType type, ResID id, PStr<32>& text) {
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(type, id, "ShortStrHndl");
    if (!h) return false;
    const Size size = GetHandleSize(h);
    text = PStr<32>();
    if (size > 0) {
        const std::size_t length = std::min<std::size_t>(uint8_t((*h)[0]), std::size_t(size - 1));
        text = PStr<32>::fromBytes(std::string_view(*h + 1, length));
    }
    ReleaseResource(h);
    return true;
}

OSErr WriteLong(ResType type, ResID id, const char* name, LongInt value) {
    return newprefs::PutResource(type, id, name, &value, sizeof value, "LongHandle");
}

OSErr WriteShortString(ResType type, ResID id, const char* name, const PStr<32>& text) {
    uint8_t bytes[kShortStrSize] = {};
    bytes[0] = uint8_t(text.size());
    std::memcpy(bytes + 1, text.bytes().data(), text.size());
    return newprefs::PutResource(type, id, name, bytes, kShortStrSize, "ShortStrHndl");
}

// Whether this run keeps an automatic export file.
bool WantsExportFile() {
    return NEWPREFS_AUTOLINK && NEWPREFS_QUICKLINK && NEWPREFS_LINKTO != 3 && NEWPREFS_LINKTO != 4;
}

// The folder id of a folder reference of the link target.
LongInt FolderOfRef(LongInt ref) { return ref == 0 ? 0 : UTILITIES_REFNUMTOID(ref); }

// The name of this run's automatic export file: the date, " @ ", the time and
// the ending; ':' becomes '.'. The file system takes names of at most 31
// characters, so the date and time are cut to leave the ending whole.
Str255 ExportFileName() {
    unsigned long now = 0;
    GetDateTime(&now);
    Str255 date;
    UTILITIES_DATESTRINGWRAPPER(LongWord(now), 0, date, nullptr);
    Str255 time;
    TimeString(now, false, time);
    std::string head(date.bytes());
    head += " @ ";
    head += time.bytes();
    const std::string ending = NEWPREFS_LINKTO == 99 ? " Payroll.EXP" : " Payroll.QIF";
    if (head.size() + ending.size() > kMaxFileNameLength) head.resize(kMaxFileNameLength - ending.size());
    std::string name = head + ending;
    std::replace(name.begin(), name.end(), ':', '.');
    return Str255::fromBytes(name);
}

// The creator of the export file: the first four characters of item
// NEWPREFS_LINKTO of 'STR#' 690 (blanks fill a shorter text).
OSType ExportCreator() {
    Str255 item;
    GetIndString(item, kLinkCreatorsList, NEWPREFS_LINKTO);
    std::string code(item.bytes().substr(0, 4));
    code.resize(4, ' ');
    return OSType(uint8_t(code[0])) << 24 | OSType(uint8_t(code[1])) << 16 | OSType(uint8_t(code[2])) << 8 |
           OSType(uint8_t(code[3]));
}

void PrepareExportFile() {
    const Str255 name = ExportFileName();
    GLOBALVARIABLES_EXPORTFNAME = name;
    const OSType creator = ExportCreator();
    auto make = [&]() -> OSErr {
        const LongInt folder = FolderOfRef(NEWPREFS_LINKTOACCOUNT.folderRef);
        if (folder == 0) return dirNFErr;
        HDelete(0, folder, name);
        return HCreate(0, folder, name, creator, FourCC("TEXT"));
    };
    GLOBALVARIABLES_THEERR = make();
    if (GLOBALVARIABLES_THEERR != noErr) {
        NEWPREFS_LINKTOACCOUNT.folderRef = GLOBALVARIABLES_ORIGINALVREFNUM;
        GLOBALVARIABLES_THEERR = make();
    }
    gCheckAgainst = 0;
    if (GLOBALVARIABLES_THEERR != noErr || NEWPREFS_LINKTO == 99) return;
    SmallInt ref = 0;
    if (HOpenDF(0, FolderOfRef(NEWPREFS_LINKTOACCOUNT.folderRef), name, fsRdWrPerm, &ref) != noErr) return;
    const char text[] = "!Type:Bank\r";
    for (std::size_t k = 0; k + 1 < sizeof text; ++k) {
        LongInt one = 1;
        FSWrite(ref, &one, &text[k]);
    }
    GetEOF(ref, &gCheckAgainst);
    FSClose(ref);
}

// Removes the automatic export file when it has not grown since start-up.
void RemoveEmptyExportFile() {
    if (GLOBALVARIABLES_EXPORTFNAME.empty()) return;
    const LongInt folder = FolderOfRef(NEWPREFS_LINKTOACCOUNT.folderRef);
    SmallInt ref = 0;
    if (folder == 0 || HOpenDF(0, folder, GLOBALVARIABLES_EXPORTFNAME, fsRdPerm, &ref) != noErr) return;
    LongInt length = 0;
    const OSErr err = GetEOF(ref, &length);
    FSClose(ref);
    if (err == noErr && length <= gCheckAgainst) HDelete(0, folder, GLOBALVARIABLES_EXPORTFNAME);
}

void ReadLinkSettings() {
    newprefs::PayDefaultsFork fork;
    LongInt flags = 0;
    const bool haveFlags = fork.ok() && ReadLong(kXpfsType, 128, flags);
    NEWPREFS_AUTOLINK = haveFlags && Bit(flags, kBitAutoLink);
    NEWPREFS_QUICKLINK = haveFlags && Bit(flags, kBitQuickLink);
    NEWPREFS_QUICKCALC = haveFlags ? Bit(flags, kBitQuickCalc) : true;
    NEWPREFS_SAVEHOURS = haveFlags && Bit(flags, kBitSaveHours);
    GLOBALVARIABLES_USEPP = haveFlags && Bit(flags, kBitUsePP);

    LongInt linkTo = 3;
    if (fork.ok()) ReadLong(kXpfsType, 129, linkTo);
    NEWPREFS_LINKTO = SmallInt(LongWord(linkTo) & 0xFFFF);

    NEWPREFS_LINKTOACCOUNT.name = PStr<63>();
    NEWPREFS_LINKTOACCOUNT.dirID = 0;
    PStr<32> name;
    if (fork.ok() && ReadShortString(kXpfsType, 130, name)) NEWPREFS_LINKTOACCOUNT.name = name;
    LongInt folder = 0;
    if (fork.ok()) ReadLong(kXpfsType, 131, folder);
    PStr<32> marker;
    if (fork.ok() && ReadShortString(kXpfsType, 132, marker)) {
        NEWPREFS_LINKTOACCOUNT.dirID = folder;
        // A folder reference of this system is the folder's id.
        NEWPREFS_LINKTOACCOUNT.folderRef = folder;
        FInfo info{};
        GLOBALVARIABLES_THEERR =
            folder == 0 ? OSErr(fnfErr) : HGetFInfo(0, folder, Str255(NEWPREFS_LINKTOACCOUNT.name), &info);
    } else {
        NEWPREFS_LINKTOACCOUNT.folderRef = 0;
    }
    PStr<32> using_;
    NEWPREFS_LINKUSING = fork.ok() && ReadShortString(kXpfsType, 133, using_) ? using_ : PStr<32>(kNoLinkName);
    LongInt order = 0;
    if (fork.ok()) ReadLong(kXpfsType, 134, order);
    NEWPREFS_REPORTORDER = order;
}

// A part of the save that failed goes to the diagnostic log with its code.
void LogSaveFailure(const char* what, OSErr err) {
    initutils::LogDefaultsFailure(std::string(what) + " could not be written", err);
}

// The accounting-link settings; the first failure, or noErr.
OSErr StoreLinkSettings() {
    const SharedSettingsAsKept shared;
    const newprefs::DeferredWrites deferred;
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) return fork.openError();
    OSErr failed = noErr;
    auto note = [&failed](OSErr err) {
        if (failed == noErr) failed = err;
    };
    LongInt flags = 0;
    flags = WithBit(flags, kBitAutoLink, NEWPREFS_AUTOLINK);
    flags = WithBit(flags, kBitQuickLink, NEWPREFS_QUICKLINK);
    flags = WithBit(flags, kBitQuickCalc, NEWPREFS_QUICKCALC);
    flags = WithBit(flags, kBitSaveHours, NEWPREFS_SAVEHOURS);
    flags = WithBit(flags, kBitUsePP, GLOBALVARIABLES_USEPP);
    note(WriteLong(kXpfsType, 128, "Version 7 Prefs", flags));
    note(WriteLong(kXpfsType, 129, "Version 7 Export Index", LongInt(NEWPREFS_LINKTO)));
    note(WriteShortString(kXpfsType, 130, "Version 7 Export FName", PStr<32>(NEWPREFS_LINKTOACCOUNT.name)));
    const OSErr markerErr = WriteShortString(kXpfsType, 132, "Version 7 Export Drive", PStr<32>());
    // The folder of the link target: its folder reference when the link set-up
    // gave one, else the folder read at start-up (never lost for want of a reference).
    const LongInt folder = NEWPREFS_LINKTOACCOUNT.folderRef != 0 ? UTILITIES_REFNUMTOID(NEWPREFS_LINKTOACCOUNT.folderRef)
                                                                  : NEWPREFS_LINKTOACCOUNT.dirID;
    const OSErr folderErr =
        newprefs::PutResource(kXpfsType, 131, "Version 7 Export Drive", &folder, sizeof folder, "LongHandle");
    note(markerErr);
    note(folderErr);
    if (markerErr == noErr && folderErr == noErr && WantsExportFile()) RemoveEmptyExportFile();
    note(WriteShortString(kXpfsType, 133, "Version 7 Link FName", NEWPREFS_LINKUSING));
    note(WriteLong(kXpfsType, 134, "Version 7 Report Order", NEWPREFS_REPORTORDER));
    note(WriteLong(kXpfsType, 135, "Version 9 Menu Link", LongInt(GLOBALVARIABLES_MENULINKTO)));
    note(fork.close());
    return failed;
}

// ---- The company-file side of WriteDefaults ---------------------------------------

// Steps 1 to 5: the CompanyRec's register and check-form names, the
// DefaultBlock's copies of the NewCompRec's names, 'CmpI' 128 and the EIN.
// The result is the first failure of the company file's record (a company
// file whose data fork holds no whole CompanyRec has none to update) or of
// its 'CmpI' 128, else noErr.
OSErr WriteCompanySide(bool dispose) {
    if (!GLOBALVARIABLES_CURRENTCOMPANY || GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) < Size(sizeof(NewCompRec)))
        return noErr;
    OSErr recordErr = noErr;
    OSErr infoErr = noErr;
    DefaultBlock& defaults = TheDefaults();
    const Str255 file(defaults.fileNames[kFileCompany]);
    const LongInt folder = GLOBALVARIABLES_ALTVREFS[0];

    // 1. The CompanyRec is written back only when it was read whole: a short
    // or failed read never overwrites the company's record.
    CompanyRec company;
    bool haveCompany = false;
    SmallInt ref = 0;
    GLOBALVARIABLES_THEERR = CARBONSUPPORT_FSOPEN(file, folder, &ref);
    if (GLOBALVARIABLES_THEERR == noErr) {
        LongInt count = sizeof(CompanyRec);
        GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJREAD(ref, &count, &company, "CompanyRec");
        if (GLOBALVARIABLES_THEERR == noErr) {
            haveCompany = true;
            company.pairs[1].name = PStr<32>(defaults.fileNames[kFileRegister]);
            company.pairs[5].name = PStr<32>(defaults.fileNames[kFileCheckForm]);
            GLOBALVARIABLES_THEERR = SetFPos(ref, fsFromStart, 0);
            count = sizeof(CompanyRec);
            if (GLOBALVARIABLES_THEERR == noErr)
                GLOBALVARIABLES_THEERR = PAYROLLVARIABLES_ADJWRITE(ref, &count, &company, "CompanyRec");
            if (GLOBALVARIABLES_THEERR == noErr && count != LongInt(sizeof(CompanyRec))) GLOBALVARIABLES_THEERR = ioErr;
            recordErr = GLOBALVARIABLES_THEERR;
        } else if (GLOBALVARIABLES_THEERR != eofErr) {
            recordErr = GLOBALVARIABLES_THEERR;
        }
        const OSErr closed = FSClose(ref);
        if (recordErr == noErr && haveCompany) recordErr = closed;
    } else if (GLOBALVARIABLES_THEERR != fnfErr) {
        recordErr = GLOBALVARIABLES_THEERR;
    }
    if (recordErr != noErr) LogSaveFailure("the company file's record", recordErr);

    // 2.
    const NewCompRec& identity = **TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY);
    defaults.fileNames[kFileRegister] = PStr<33>(identity.fileNames[1].name);
    defaults.fileNames[kFileCheckForm] = PStr<33>(identity.fileNames[5].name);

    // 3. 'CmpI' 128 (only in a company file that exists: nothing is created here).
    FInfo info{};
    const OSErr infoLookUp = CARBONSUPPORT_GETFINFO(file, folder, &info);
    if (infoLookUp == noErr) {
        // A fork that cannot be opened: the code the resource layer gave (a
        // missing file shows as the look-up's fnfErr).
        auto openFailure = [] { return ResError() != noErr ? ResError() : OSErr(fnfErr); };
        // The removal of a short record and the full one are written together,
        // when the fork closes: a failure leaves the old record.
        const newprefs::DeferredWrites deferred;
        ForkScope fork([&] { return CARBONSUPPORT_MYOPENRFPERM(file, folder, fsRdWrShPerm); });
        if (!fork.ok()) infoErr = openFailure();
        if (fork.ok()) {
            if (Handle old = Get1Resource(kCompanyInfoType, 128)) {
                if (GetResourceSizeOnDisk(old) < LongInt(sizeof(NewCompRec))) {
                    RemoveResource(old);
                    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(old, "resource delete");
                    DisposeHandle(old);
                } else {
                    ReleaseResource(old);
                }
            }
            infoErr = newprefs::PutResource(kCompanyInfoType, 128, "", *GLOBALVARIABLES_CURRENTCOMPANY,
                                            sizeof(NewCompRec), "NewCompHndl");
            const OSErr closed = fork.close();
            if (infoErr == noErr) infoErr = closed;
        }
    } else if (infoLookUp != fnfErr) {
        infoErr = infoLookUp;
    }
    if (infoErr != noErr) LogSaveFailure("the company file's 'CmpI' 128", infoErr);

    // 4.
    if (dispose) {
        DisposeHandle(GLOBALVARIABLES_CURRENTCOMPANY);
        GLOBALVARIABLES_CURRENTCOMPANY = nullptr;
    }
    // 5.
    if (haveCompany) defaults.companyEIN = PStr<12>(company.ein);
    return recordErr != noErr ? recordErr : infoErr;
}

// Step 7: the resources of "Pay Defaults". The first failure, or noErr; a
// fork that cannot be opened writes nothing (it is left as it is).
OSErr WritePayDefaultsResources(bool dispose) {
    OSErr failed = noErr;
    auto note = [&failed](OSErr err) {
        if (failed == noErr) failed = err;
    };
    const newprefs::DeferredWrites deferred;
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) note(fork.openError());
    if (fork.ok() && gSupplementalLoaded) {
        note(newprefs::PutResource(kTextAppType, 128, "", &GLOBALVARIABLES_G_EXTERNALTEXTAPP,
                                   sizeof(ExternalTEXTAppRec), "ExternalTEXTAppHndl"));
        note(newprefs::PutResource(kHolidayType, 129, "", &NEWPREFS_AUTOHOLIDAYS, sizeof(AutoHolidayRec),
                                   "AutoHolidayHndl"));
        note(WriteLong(kV10PrefsType, 128, "", GLOBALVARIABLES_G_V10PREFFLAGS));
        if (GLOBALVARIABLES_G_MICRCHECKPRINTENABLED) {
            note(WriteLong(kV10PrefsType, 129, "", 0));
        } else if (Handle micr = Get1Resource(kV10PrefsType, 129)) {
            RemoveResource(micr);
            PAYROLLVARIABLES_ADJCHANGEDRESOURCE(micr, "resource delete");
            DisposeHandle(micr);
        }
    }
    // The linked application's full path; an FSSpec that could not be made
    // from a path still carries that path as its name.
    if (fork.ok()) {
        const FSSpec& app = GLOBALVARIABLES_G_QUICKBOOKSISHERE;
        Str255 path;
        if (app.parID == 0)
            path = Str255(app.name);
        else
            UTILITIES_FSSPECTOPATH(path, app);
        note(newprefs::PutResource(kPathType, kPrefsID, "Linked App Path", &path, kPathSize, "StringHandle"));
    }
    if (fork.ok() && gSupplementalLoaded) {
        note(newprefs::PutResource(kTimeCardType, 129, "TimeCard Time Frame", &TCUTILS_GLOBALTCTIMEFRAME,
                                   sizeof(TCDateRec), "TCDateHndl"));
        if (NEWPREFS_TCDEFAULTS && GetHandleSize(NEWPREFS_TCDEFAULTS) >= Size(sizeof(TimeCardRec)))
            note(newprefs::PutResource(kTimeCardType, 128, "TimeCard Defaults", *NEWPREFS_TCDEFAULTS,
                                       sizeof(TimeCardRec), "TimeCardHndl"));
        // The password sets keep only their access bits and signed-in flags;
        // the passwords go to their own resource.
        for (auto [id, set] : {std::pair{newprefs::kMainSecurityID, GLOBALVARIABLES_THESECURITY},
                               std::pair{newprefs::kSecondSecurityID, GLOBALVARIABLES_SECONDARYSEC}}) {
            newprefs::ClearOlderPasswordWords(set);
            note(newprefs::PutResource(newprefs::kSecurityResType, id, kSupplementalPrefsName, &set, sizeof set,
                                       "SecurityHndl"));
        }
        if (newprefs::PasswordsLoaded()) note(newprefs::WritePasswordResource());
        note(newprefs::PutResource(newprefs::kSecurityResType, 129, kSupplementalPrefsName, &MAINLOOPS_EXPWINDOW,
                                   sizeof(Point), "PointHndl"));
    }
    if (fork.ok()) {
        if (GLOBALVARIABLES_THEACCDEFS && GetHandleSize(GLOBALVARIABLES_THEACCDEFS) >= Size(sizeof(AccDefsRec)))
            note(newprefs::PutResource(kAccDefsType, kPrefsID, "Accounting prefs", *GLOBALVARIABLES_THEACCDEFS,
                                       sizeof(AccDefsRec), "AccDefsHndl"));
        XtraPrefRec fiscalYear{GLOBALVARIABLES_FY1, GLOBALVARIABLES_FY2};
        note(newprefs::PutResource(kXtraPrefType, kPrefsID, "Excess prefs", &fiscalYear, sizeof fiscalYear,
                                   "XtraPrefHndl"));
        note(fork.close());
    }

    // At quit the time-card rules are done with.
    if (dispose && NEWPREFS_TCDEFAULTS) {
        DisposeHandle(NEWPREFS_TCDEFAULTS);
        NEWPREFS_TCDEFAULTS = nullptr;
    }
    if (failed != noErr) LogSaveFailure("the resources of \"Pay Defaults\"", failed);
    return failed;
}

}  // namespace

namespace newprefs {

PayDefaultsFork::PayDefaultsFork() : previous_(CurResFile()), openBefore_(platform::OpenResFileRefNums()) {
    if (GLOBALVARIABLES_PDVREFNUM != 0) {
        ref_ = initutils::OpenPayDefaultsResourceFork();
        if (ref_ <= 0) openErr_ = ResError() != noErr ? ResError() : OSErr(resFNotFound);
    }
    if (ref_ == 0) ref_ = -1;
}

PayDefaultsFork::~PayDefaultsFork() { close(); }

CompanyFork::CompanyFork() : previous_(CurResFile()), openBefore_(platform::OpenResFileRefNums()) {
    if (!GLOBALVARIABLES_THEDEFAULTS || GetHandleSize(GLOBALVARIABLES_THEDEFAULTS) < Size(sizeof(DefaultBlock))) return;
    const Str255 file(TheDefaults().fileNames[kFileCompany]);
    ref_ = CARBONSUPPORT_MYOPENRFPERM(file, GLOBALVARIABLES_ALTVREFS[0], fsRdWrShPerm);
    if (ref_ > 0)
        UseResFile(ref_);
    else
        ref_ = -1;
}

CompanyFork::~CompanyFork() { close(); }

OSErr CompanyFork::close() { return EndForkUse(ref_, previous_, openBefore_); }

OSErr PayDefaultsFork::close() { return EndForkUse(ref_, previous_, openBefore_); }

OSErr PutResource(ResType type, ResID id, const char* name, const void* data, Size size, const char* typeName) {
    Handle h = Get1Resource(type, id);
    if (h) {
        // A resource that holds these bytes already is not written again.
        Handle stored = nullptr;
        if (PtrToHand(data, &stored, size) != noErr) {
            ReleaseResource(h);
            return memFullErr;
        }
        PAYROLLVARIABLES_ADJRECORDHOSTTOBIG(stored, typeName);
        const bool same = GetHandleSize(h) == size && (size == 0 || std::memcmp(*h, *stored, std::size_t(size)) == 0);
        DisposeHandle(stored);
        if (same) {
            ReleaseResource(h);
            return noErr;
        }
        SetHandleSize(h, size);
        if (MemError() != noErr) {
            ReleaseResource(h);
            return memFullErr;
        }
        std::memcpy(*h, data, std::size_t(size));
    } else {
        if (PtrToHand(data, &h, size) != noErr) return memFullErr;
        AddResource(h, type, id, name);
        if (ResError() != noErr) {
            const OSErr err = ResError();
            DisposeHandle(h);
            return err;
        }
    }
    PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, typeName);
    OSErr err = noErr;
    if (!WritesDeferred()) {
        WriteResource(h);
        err = ResError();
    }
    ReleaseResource(h);
    return err;
}

DeferredWrites::DeferredWrites() { ++gDeferredWrites; }
DeferredWrites::~DeferredWrites() { --gDeferredWrites; }
bool WritesDeferred() { return gDeferredWrites > 0; }

LongInt ExportFileStartLength() { return gCheckAgainst; }
bool SupplementalPrefsLoaded() { return gSupplementalLoaded; }
void SetSupplementalPrefsLoaded(bool loaded) { gSupplementalLoaded = loaded; }

void KeepSharedSettings() {
    gShared = SharedSettings{};
    gShared.kept = true;
    gShared.quickCalc = NEWPREFS_QUICKCALC;
    gShared.usePeriodEnding = GLOBALVARIABLES_USEPP;
    if (GLOBALVARIABLES_THEDEFAULTS) {
        gShared.employeeList = TheDefaults().fileNames[kFileEmployeeList];
        gShared.flags2 = TheDefaults().prefFlags2;
    }
    if (GLOBALVARIABLES_CURRENTCOMPANY && GetHandleSize(GLOBALVARIABLES_CURRENTCOMPANY) >= Size(sizeof(NewCompRec)))
        gShared.companyEmployeeList =
            (**TypedHandle<NewCompRec>(GLOBALVARIABLES_CURRENTCOMPANY)).fileNames[kCompanyEmployeeListPair].name;
}

OSErr WriteCompanyFile() { return WriteCompanySide(false); }

Handle NewDefaultTimeCardRules() {
    Handle h = NewHandleClear(sizeof(TimeCardRec));
    if (!h) return nullptr;
    TimeCardRec& rules = **TypedHandle<TimeCardRec>(h);
    rules.flags = kDefaultTimeCardFlags;
    rules.regularLimit = kDefaultRegularLimit;
    rules.overtimeBand = kDefaultOvertimeBand;
    return h;
}

}  // namespace newprefs

OSErr NewPrefsIO(bool read, bool) {
    if (read) {
        ReadLinkSettings();
        GLOBALVARIABLES_EXPORTFNAME = Str255();
        gCheckAgainst = 0;
        if (WantsExportFile()) PrepareExportFile();
        return noErr;
    }
    const OSErr err = StoreLinkSettings();
    if (err != noErr) LogSaveFailure("the accounting-link settings of \"Pay Defaults\"", err);
    return err;
}

OSErr WriteDefaults(bool dispose) {
    if (!GLOBALVARIABLES_THEDEFAULTS) return noErr;
    const SharedSettingsAsKept shared;
    OSErr failed = WriteCompanySide(dispose);
    auto note = [&failed](OSErr err) {
        if (failed == noErr) failed = err;
    };
    if (GLOBALVARIABLES_PDVREFNUM != 0) {
        // 6. The file is made when missing; the block is taken now.
        CARBONSUPPORT_MFCREATE(Str255(kPayDefaultsName), GLOBALVARIABLES_SYSDRIVE, GLOBALVARIABLES_PDVREFNUM,
                               kProgramCreator, kPayDefaultsType);
        const DefaultBlock block = TheDefaults();
        note(WritePayDefaultsResources(dispose));
        const OSErr blockErr = initutils::WriteDefaultBlockFile(block);
        if (blockErr != noErr) LogSaveFailure("the DefaultBlock of \"Pay Defaults\"", blockErr);
        note(blockErr);
    } else if (dispose && NEWPREFS_TCDEFAULTS) {
        DisposeHandle(NEWPREFS_TCDEFAULTS);
        NEWPREFS_TCDEFAULTS = nullptr;
    }
    MAINLOOPS_CONVERTIDSBACK();
    return failed;
}

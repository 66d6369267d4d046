/*
 * Gets a usable tax-table file into the user's folder at start-up, has the engine load it and
 * decides whether payroll may calculate with it. RIVODADISUPPORT_INITIALIZERIVODADI drives this:
 * it compares builds, saves the user's overrides in a global chain, installs the delivered copy
 * with those overrides and then checks the tax year. What it cannot settle before a login it
 * leaves in gUpdaterOwed and gTablesOutdated, so rivodadisupport::AfterLogin has to run after it.
 * The alert list and the updater count are kept alongside until the module is reset.
 */
#include "taxtables/RivodadiSupportOpen.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoopsRights.h"
#include "app/MainMenus.h"
#include "platform/AppleDouble.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/MacText.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "platform/Zip.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiLibraryWrapper.h"
#include "taxtables/engine/RBTaxFile.h"
#include "ui/Utilities.h"

bool RIVODADISUPPORT_G_RIVODADIVALID = false;
bool RIVODADISUPPORT_G_STORERUNNING = false;
RivodadiCustomizationHndl RIVODADISUPPORT_G_RIVODADICUSTOMIZATIONS = nullptr;

namespace {

constexpr SmallInt kMessageAlert = 1045;
constexpr LongInt kCopyBlock = 10000;

// Grows with each ShowAlert call and is emptied by ResetModule; AlertsShown hands out a reference
// to this very list, not a copy.
std::vector<rivodadisupport::ShownAlert> gAlerts;
int gUpdaterStarts = 0;
// What the start-up found before the login: the updater is owed (no copy of
// the tables to install), the tables are a previous year's.
bool gUpdaterOwed = false;
// Start-up returns right after setting either flag, so one run of it sets at most one of the two.
bool gTablesOutdated = false;

// The next link is read before its node is disposed, since the node's memory is gone afterwards. A
// null resource means that CarryOverridesInto has already given the handle to a resource file, so
// it must not be disposed here as well. Clearing the head at the end makes a second call do
// nothing.
void DisposeCustomizations() {
    RivodadiCustomizationHndl node = RIVODADISUPPORT_G_RIVODADICUSTOMIZATIONS;
    while (node != nullptr) {
        RivodadiCustomizationHndl next = (**node).next;
        if ((**node).resource != nullptr) DisposeHandle((**node).resource);
        DisposeHandle(reinterpret_cast<Handle>(node));
        node = next;
    }
    RIVODADISUPPORT_G_RIVODADICUSTOMIZATIONS = nullptr;
}

// The gDelivered variables are left out on purpose of this reset's reach: their values belong to
// the DeliveredCopy objects that are alive at the moment.
void ResetModule() {
    DisposeCustomizations();
    RIVODADISUPPORT_G_RIVODADIVALID = false;
    RIVODADISUPPORT_G_STORERUNNING = false;
    gAlerts.clear();
    gUpdaterStarts = 0;
    gUpdaterOwed = false;
    gTablesOutdated = false;
}
const GlobalReset kReset(ResetModule);

// Alert 1045 with the message as its parameter text ^0 (and ^1, which the
// alert shows after it, when given); every alert is also kept in the
// module's list, as shown.
void ShowAlert(const char* kind, const std::string& text, const std::string& param1 = std::string()) {
    gAlerts.push_back({kMessageAlert, kind, text + param1});
    ParamText(Str255(text), Str255(param1), Str255(), Str255());
    // A kind other than "stop" or "note" is shown as a caution alert, while the recorded entry
    // keeps the kind as it was passed.
    std::string k(kind);
    if (k == "stop")
        StopAlert(kMessageAlert, nullptr);
    else if (k == "note")
        NoteAlert(kMessageAlert, nullptr);
    else
        CautionAlert(kMessageAlert, nullptr);
}

// The separate updater application, which downloads new tax tables; what
// it answers does not change the start-up (it tells the user itself when it
// cannot be started).
void StartUpdater() {
    ++gUpdaterStarts;
    LaunchUpdater();
}

std::string Decimal(long n) { return std::to_string(n); }

// For a file that does not exist yet FSMakeFSSpec answers fnfErr but still fills in the spec.
// InstallDeliveredCopy depends on that to name the new copy before it is created.
OSErr UserSpec(const char* name, FSSpec& spec) {
    return FSMakeFSSpec(CARBONSUPPORT_ORIGINALVOLUME, GLOBALVARIABLES_ALTVREFS[kRivodadiFolderSlot], Str255(name),
                        &spec);
}

// The file beside the program made into a tax-table file in the temporary
// folder: its bytes (the tax-table compiler's output) become the resource
// fork, its data fork is empty. On failure nothing of it is left.
OSErr StageFileBesideProgram(FSSpec& spec) {
    // DeliveredCopy reads fnfErr as "nothing beside the program" and then lets the result of its
    // own folder look-up stand; other errors replace that result.
    const std::string installation = initutils::InstallationFolder();
    if (installation.empty()) return fnfErr;
    SmallInt vol = 0;
    LongInt temp = 0;
    OSErr err = FindFolder(kUserDomain, kTemporaryFolderType, kCreateFolder, &vol, &temp);
    if (err != noErr) return err;
    const Str255 name(kRivodadiFileName);
    err = platform::zip::CopyFileIntoVolume(installation + "/" + kRivodadiFileName, temp, name);
    if (err != noErr) return err;
    err = FSMakeFSSpec(vol, temp, name, &spec);
    if (err != noErr) return err;
    // The data fork has to be in memory completely before the file is cut to length 0, because the
    // same file then receives these bytes as its resource fork.
    std::vector<uint8_t> fork;
    SmallInt ref = 0;
    err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err == noErr) {
        LongInt length = 0;
        err = GetEOF(ref, &length);
        if (err == noErr) {
            fork.resize(std::size_t(length));
            LongInt count = length;
            if (length > 0) err = FSRead(ref, &count, fork.data());
            // A short read counts as an error, so a partial table never goes on to become the
            // resource fork.
            if (err == noErr && count != length) err = eofErr;
        }
        if (err == noErr) err = SetEOF(ref, 0);
        // The file is closed whichever step failed, and the close result counts only if nothing
        // went wrong earlier, so the first error is the one reported.
        const OSErr closed = FSClose(ref);
        if (err == noErr) err = closed;
    }
    if (err == noErr) err = platform::WriteResourceFork(spec, fork);
    FInfo info{};
    // The existing Finder information is read first so that setting the type and creator leaves
    // its other fields as they are.
    if (err == noErr) err = FSpGetFInfo(&spec, &info);
    if (err == noErr) {
        info.fdType = kRivodadiFileType;
        info.fdCreator = kRivodadiCreator;
        err = FSpSetFInfo(&spec, &info);
    }
    if (err != noErr) FSpDelete(&spec);
    return err;
}

// The copy delivered with the program: in the program's own "Tax Tables ƒ"
// folder when the volume holds it there; otherwise the file the build puts
// beside the program, staged (StageFileBesideProgram) for as long as the
// outermost DeliveredCopy lives, and removed after.
int gDeliveredUses = 0;
bool gDeliveredStaged = false;
FSSpec gDeliveredSpec{};
OSErr gDeliveredErr = fnfErr;

// A counted guard over the shared gDelivered variables. Start-up holds one object while
// RIVODADISUPPORT_RIVODADIUPDATEREQUIRED makes a second: the count goes 1, 2, 1, the look-up and
// staging run once, and the staged file lasts until start-up's own object goes. A staged file is
// deleted when the count returns to 0.
class DeliveredCopy {
public:
    DeliveredCopy() {
        if (gDeliveredUses++ > 0) return;
        gDeliveredStaged = false;
        gDeliveredErr = fnfErr;
        if (GLOBALVARIABLES_G_TAXTABLESAPPFDIRID != 0) {
            gDeliveredErr = FSMakeFSSpec(GLOBALVARIABLES_G_TAXTABLESAPPFDISK, GLOBALVARIABLES_G_TAXTABLESAPPFDIRID,
                                         Str255(kRivodadiFileName), &gDeliveredSpec);
            // Success and errors other than fnfErr both end the search here; the file beside the
            // program is tried just when the folder has none.
            if (gDeliveredErr != fnfErr) return;
        }
        const OSErr staged = StageFileBesideProgram(gDeliveredSpec);
        // With neither, the look-up's answer stands (fnfErr when nothing is there).
        if (staged != fnfErr) gDeliveredErr = staged;
        gDeliveredStaged = staged == noErr;
    }
    ~DeliveredCopy() {
        // The count is lowered before the test, so an inner object leaves the file for the outer
        // one. A copy found in the program's own folder was not staged and is therefore not
        // deleted.
        if (--gDeliveredUses > 0 || !gDeliveredStaged) return;
        FSpDelete(&gDeliveredSpec);
        gDeliveredStaged = false;
    }
    // A copied object would lower the count in its destructor without having raised it, and the
    // staged file would vanish while still in use.
    DeliveredCopy(const DeliveredCopy&) = delete;
    DeliveredCopy& operator=(const DeliveredCopy&) = delete;
    OSErr spec(FSSpec& spec) const {
        spec = gDeliveredSpec;
        return gDeliveredErr;
    }
};

// Copies both forks and the type and creator of source into a new file dest
// (which must not exist). On failure nothing of dest is left.
OSErr CopyFileTo(const FSSpec& source, const FSSpec& dest) {
    FInfo info{};
    OSErr err = FSpGetFInfo(&source, &info);
    if (err != noErr) return err;
    // If creation fails the function returns without deleting dest, because a file already there
    // would not be one that this call made.
    err = FSpCreate(&dest, info.fdCreator, info.fdType, 0);
    if (err != noErr) return err;
    SmallInt in = 0, out = 0;
    err = FSpOpenDF(&source, fsRdPerm, &in);
    if (err == noErr) {
        err = FSpOpenDF(&dest, fsRdWrPerm, &out);
        if (err == noErr) {
            std::vector<char> buffer(static_cast<std::size_t>(kCopyBlock));
            for (;;) {
                // FSRead overwrites count with the number of bytes read, so it is set again for
                // each block. A fork of 25000 bytes arrives as 10000, 10000 and 5000, and the
                // short third block ends the loop.
                LongInt count = kCopyBlock;
                OSErr readErr = FSRead(in, &count, buffer.data());
                // eofErr is not a failure: the last partial block can come together with it and
                // still has to be written below.
                if (readErr != noErr && readErr != eofErr) {
                    err = readErr;
                    break;
                }
                if (count > 0) {
                    LongInt wrote = count;
                    err = FSWrite(out, &wrote, buffer.data());
                    if (err == noErr && wrote != count) err = dskFulErr;
                    if (err != noErr) break;
                }
                if (readErr == eofErr || count < kCopyBlock) break;
            }
            // Closing the written file can itself fail, so its result is kept. The source was
            // opened for reading, so its close result is ignored.
            OSErr closeErr = FSClose(out);
            if (err == noErr) err = closeErr;
        }
        FSClose(in);
    }
    if (err == noErr) {
        std::vector<uint8_t> fork;
        err = platform::ReadResourceFork(source, fork);
        if (err == noErr) err = platform::WriteResourceFork(dest, fork);
    }
    if (err == noErr) {
        FInfo destInfo = info;
        // Creation set just the type and creator; this brings over the rest of the source's Finder
        // information.
        err = FSpSetFInfo(&dest, &destInfo);
    }
    if (err != noErr) FSpDelete(&dest);
    return err;
}

// Adds the saved overrides to the file as 'SmOR' 128, 129, ... On failure the
// caller abandons the file.
OSErr CarryOverridesInto(const FSSpec& file) {
    if (RIVODADISUPPORT_G_RIVODADICUSTOMIZATIONS == nullptr) return noErr;
    // AddResource works on the current resource file, so the new copy is made current for the loop
    // and the caller's file is put back at the end.
    SmallInt saved = CurResFile();
    SmallInt refNum = FSpOpenResFile(&file, fsRdWrPerm);
    if (refNum == -1) {
        // If the open failed but ResError reports nothing, resFNotFound is returned, so that a
        // failure is not taken for success.
        OSErr err = ResError();
        return err != noErr ? err : OSErr(resFNotFound);
    }
    UseResFile(refNum);
    OSErr err = noErr;
    ResID id = kRBFirstResID;
    for (RivodadiCustomizationHndl node = RIVODADISUPPORT_G_RIVODADICUSTOMIZATIONS; node != nullptr && err == noErr;
         node = (**node).next, ++id) {
        Handle h = (**node).resource;
        if (h == nullptr) continue;
        // Once AddResource succeeds the handle belongs to the open file. If it fails, the node
        // keeps the handle and DisposeCustomizations frees it later.
        AddResource(h, kRBUserOverrideType, id, Str255());
        err = ResError();
        if (err != noErr) break;
        (**node).resource = nullptr;  // the resource manager has it now
        PAYROLLVARIABLES_ADJCHANGEDRESOURCE(h, Str255("raw data"));
        WriteResource(h);
        err = ResError();
        ReleaseResource(h);
    }
    CloseResFile(refNum);
    // ResError reports on the latest Resource Manager call, so the result of closing must be read
    // before UseResFile replaces it.
    if (err == noErr) err = ResError();
    if (CurResFile() != saved && saved != 0) UseResFile(saved);
    return err;
}

// The name a damaged tax-table file is kept under when it is replaced.
constexpr const char* kRivodadiDamagedName = "Damaged Zeruvu Rivodadi.tax";

// Builds the new copy beside the user's file, carries the overrides into it
// and only then puts it in the user's file's place. A damaged user's file is
// kept beside it (keepDamaged), never deleted.
OSErr InstallDeliveredCopy(const FSSpec& delivered, bool keepDamaged) {
    // In a normal swap the user's file becomes ".old", the ".new" copy takes the real name, and
    // ".old" is then removed. Up to the first rename the user's file is untouched, so errors
    // before it just drop the new copy.
    FSSpec newSpec{}, oldSpec{}, userSpec{};
    OSErr err = UserSpec(kRivodadiNewCopyName, newSpec);
    if (err == noErr) FSpDelete(&newSpec);  // a copy left by an earlier attempt
    else if (err != fnfErr) return err;
    err = CopyFileTo(delivered, newSpec);
    if (err != noErr) return err;
    err = CarryOverridesInto(newSpec);
    if (err != noErr) {
        PAYROLLVARIABLES_CONSOLEWRITE(Str255("Rivodadi: overrides could not be carried into the new copy; kept the old file"));
        FSpDelete(&newSpec);
        return err;
    }
    bool userExists = UserSpec(kRivodadiFileName, userSpec) == noErr;
    if (userExists) {
        // A leftover ".old" file would make the following rename fail because the name is taken.
        if (UserSpec(kRivodadiOldCopyName, oldSpec) == noErr) FSpDelete(&oldSpec);
        err = FSpRename(&userSpec, Str255(kRivodadiOldCopyName));
        if (err != noErr) {
            FSpDelete(&newSpec);
            return err;
        }
    }
    err = FSpRename(&newSpec, Str255(kRivodadiFileName));
    if (err != noErr) {
        // The real name is free at this point, so the old file is given it back before the error
        // is returned.
        if (userExists && UserSpec(kRivodadiOldCopyName, oldSpec) == noErr)
            FSpRename(&oldSpec, Str255(kRivodadiFileName));
        FSpDelete(&newSpec);
        return err;
    }
    if (userExists && UserSpec(kRivodadiOldCopyName, oldSpec) == noErr) {
        if (keepDamaged) {
            FSSpec kept{};
            if (UserSpec(kRivodadiDamagedName, kept) == noErr) FSpDelete(&kept);  // an earlier one
            if (FSpRename(&oldSpec, Str255(kRivodadiDamagedName)) == noErr) return noErr;
        }
        FSpDelete(&oldSpec);
    }
    return noErr;
}

}  // namespace

// Runs in a fixed order: judge the user's file, install if needed, load, check the year. Loading
// follows the installation so that the engine reads the new tables, and the year can be asked of
// the engine only once a file is loaded.
void RIVODADISUPPORT_INITIALIZERIVODADI(bool& installed) {
    installed = false;
    bool newCopy = false;
    FSSpec userSpec{};
    OSErr userErr = UserSpec(kRivodadiFileName, userSpec);
    // Must live until InstallDeliveredCopy has finished, since a staged file is deleted with the
    // last of these objects.
    const DeliveredCopy deliveredCopy;
    // A damaged file is named before anything replaces it, and kept.
    const bool damaged = userErr == noErr && (platform::ResourceForkDamaged(userSpec) ||
                                              RBCheckTablesChecksum(userSpec) == ioErr);
    if (damaged) {
        LogFailure("The tax-table file is damaged: " + platform::CompanionPathOfSpec(userSpec), ioErr);
        // One longer than a companion may be is refused unread, by its length.
        struct stat st{};
        // The bytes C6 92 are the UTF-8 form of the "ƒ" in the folder's name.
        const std::string file = "The tax-table file \"Zeruvu Rivodadi.tax\" in the Tax Tables \xC6\x92 folder";
        const std::string what =
            platform::StatCompanionOfName(userSpec.parID, Str255(userSpec.name), &st) &&
                    uint64_t(st.st_size) > platform::appledouble::kMostCompanionBytes
                ? utilities::FileTooLongText(file, int64_t(st.st_size),
                                             int64_t(platform::appledouble::kMostCompanionBytes)) +
                      " and cannot be read.  "
                : file + " is damaged and cannot be read.  ";
        ShowAlert("stop", what,
                  "It is replaced by the program's copy and kept as \"" + std::string(kRivodadiDamagedName) +
                      "\"; your company's own rates are not changed.");
    }
    // The order of the tests matters: for a missing or damaged file
    // RIVODADISUPPORT_RIVODADIUPDATEREQUIRED is not called, so no overrides are read out of a
    // damaged file.
    if (userErr == fnfErr || damaged || RIVODADISUPPORT_RIVODADIUPDATEREQUIRED()) {
        FSSpec delivered{};
        OSErr err = deliveredCopy.spec(delivered);
        if (err != noErr) {
            ShowAlert("stop", "Error #" + Decimal(err) +
                                  " accessing new Zeruvu Rivodadi.tax file.  The updater application is launched "
                                  "to download a new copy after a login with full access.");
            DisposeCustomizations();
            RIVODADISUPPORT_G_RIVODADIVALID = false;
            // Nobody has signed in yet, so the start is left to AfterLogin, which knows the
            // login's rights.
            gUpdaterOwed = true;
            return;
        }
        // A failed installation does not end the start-up; the steps below go on with whatever
        // file now carries the real name.
        err = InstallDeliveredCopy(delivered, damaged);
        if (err != noErr) {
            ShowAlert("stop", "Error #" + Decimal(err) + " copying new Zeruvu Rivodadi.tax file.");
        } else {
            installed = true;
            newCopy = true;
        }
        // After a successful installation the nodes have given up their handles and just the nodes
        // are freed; after a failure the handles still in the chain are freed too.
        DisposeCustomizations();
    }
    // Looked up again because the installation may have put a different file under this name.
    userErr = UserSpec(kRivodadiFileName, userSpec);
    OSErr err = userErr == noErr ? RBInitRivodadi(nullptr, &userSpec) : userErr;
    if (err != noErr) {
        RIVODADISUPPORT_G_RIVODADIVALID = false;
        ShowAlert("stop",
                  "The file \"Zeruvu Rivodadi.tax\" is missing from the Tax Tables \xC6\x92 folder.  Please re-install "
                  "it.  Tax table calculations are not available until you do.");
        return;
    }
    // The strict check refuses even January of the following year. Its own alerts are turned off
    // because the text below names the file and its year.
    if (!RIVODADISUPPORT_CHECKRIVODADITAXYEAR(false, true)) {
        // Named now; the updater is offered after the login, to a login with
        // full access, and the run then ends (rivodadisupport::AfterLogin).
        RIVODADISUPPORT_G_RIVODADIVALID = false;
        gTablesOutdated = true;
        ShowAlert("stop", "Your Tax Tables are a previous year's taxes which are outdated!  The file \"" +
                              std::string(kRivodadiFileName) + "\" in the Tax Tables \xC6\x92 folder holds the taxes of " +
                              Decimal(RBReturnRivodadiYear()) +
                              ".  Payroll cannot be run with them: after the login, a login with full access is "
                              "offered the updater.");
        return;
    }
    // Shown after loading and the year check, so the year in the text is that of the newly loaded
    // tables.
    if (newCopy)
        ShowAlert("note", "Your tax tables have been updated for the year ", Decimal(RBReturnRivodadiYear()));
    RIVODADISUPPORT_G_RIVODADIVALID = true;
}

bool RIVODADISUPPORT_RIVODADIUPDATEREQUIRED() {
    // Drops a chain left by an earlier call; otherwise its nodes would be lost when the head is
    // set again below.
    DisposeCustomizations();
    FSSpec userSpec{}, delivered{};
    bool userExists = UserSpec(kRivodadiFileName, userSpec) == noErr;
    // A copy that cannot be found counts as build -1. With no user file and a delivered build of
    // 5, -1 < 5 asks for an installation; with both absent, -1 < -1 is false.
    LongInt userBuild = userExists ? RIVODADISUPPORT_GETRIVODADIBUILDFSSPEC(userSpec) : -1;
    const DeliveredCopy deliveredCopy;
    LongInt appBuild = deliveredCopy.spec(delivered) == noErr ? RIVODADISUPPORT_GETRIVODADIBUILDFSSPEC(delivered) : -1;
    bool required = userBuild < appBuild;
    if (required && userExists) {
        SmallInt saved = CurResFile();
        SmallInt refNum = FSpOpenResFile(&userSpec, fsRdPerm);
        if (refNum != -1) {
            UseResFile(refNum);
            SmallInt n = Count1Resources(kRBUserOverrideType);
            RivodadiCustomizationHndl tail = nullptr;
            // Reads ids upward from kRBFirstResID, the numbering CarryOverridesInto writes. With n
            // = 3 that is 128, 129 and 130; an id that yields nothing is skipped.
            for (SmallInt i = 0; i < n; ++i) {
                Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kRBUserOverrideType, ResID(kRBFirstResID + i),
                                                            Str255("raw data"));
                if (h == nullptr) continue;
                // Detaching keeps the handle alive after CloseResFile, which would otherwise
                // release it with the file.
                DetachResource(h);
                auto node = reinterpret_cast<RivodadiCustomizationHndl>(
                    NewHandleClear(Size(sizeof(RivodadiCustomizationRec))));
                if (node == nullptr) {
                    DisposeHandle(h);
                    continue;
                }
                (**node).resource = h;
                (**node).next = nullptr;
                // Nodes are added at the tail so that the overrides keep their order, and with it
                // their ids, in the new copy.
                if (tail == nullptr)
                    RIVODADISUPPORT_G_RIVODADICUSTOMIZATIONS = node;
                else
                    (**tail).next = node;
                tail = node;
            }
            CloseResFile(refNum);
            if (saved != 0 && CurResFile() != saved) UseResFile(saved);
        }
        // The user's copy stays where it is until the new copy can take its place.
    }
    return required;
}

bool RIVODADISUPPORT_CHECKRIVODADITAXYEAR(bool alert, bool strict) {
    unsigned long date = GLOBALVARIABLES_USEPP ? GLOBALVARIABLES_TODAYSDATE2 : GLOBALVARIABLES_TODAYSDATE;
    // Without a date for the pay run the computer's clock decides.
    if (date == 0) GetDateTime(&date);
    DateTimeRec d{};
    SecondsToDate(date, &d);
    LongInt fileYear = RBReturnRivodadiYear();
    if (d.year <= fileYear) return true;
    if (strict) return false;
    // With a file for 2023, a date in January 2024 passes the lenient check with a caution, while
    // February 2024 and January 2025 are refused. Under strict all three have been refused above,
    // and a date in 2023 or earlier passes either way.
    if (d.year == fileYear + 1 && d.month == 1) {
        if (alert)
            ShowAlert("caution",
                      "Your copy of Rivodadi is not current, but may be used to calculate taxes for January.  Please "
                      "update your copy.");
        return true;
    }
    if (alert)
        ShowAlert("caution",
                  "Your copy of Rivodadi is not current, and cannot be used to calculate taxes.  Please update your "
                  "copy.");
    return false;
}

// Takes the build from the file given, which need not be the loaded one; the update check uses it
// on both copies before the engine is opened.
LongInt RIVODADISUPPORT_GETRIVODADIBUILDFSSPEC(const FSSpec& file) { return RBReturnRivodadiVersionFSSpec(&file); }

LongInt RIVODADISUPPORT_GETRIVODADIBUILD() { return RBReturnRivodadiVersion(); }

// Clearing the flag makes the tax and credit calculations return 0 instead of calling the closed
// engine.
void RIVODADISUPPORT_SHUTDOWNRIVODADI() {
    RBCloseRivodadi();
    RIVODADISUPPORT_G_RIVODADIVALID = false;
}

bool RIVODADISUPPORT_BUILDVARIABLETREE(LongInt) { return true; }

void RIVODADISUPPORT_DOWNLOADCODESMENU(bool, void*) {}

void RIVODADISUPPORT_REGISTEREIN(const Str255& ein) {
    RBShortString key;
    RIVODADILIBRARYWRAPPER_RBW_CONVERTTOSHORTSTRING(key, ein);
    RBRegisterEIN(key);
}

void RIVODADISUPPORT_RESETOPENGLOBALS() { ResetModule(); }

namespace rivodadisupport {
const std::vector<ShownAlert>& AlertsShown() { return gAlerts; }
int UpdaterStarts() { return gUpdaterStarts; }
// Outdated tables end the run whoever signed in; the rights decide just whether the updater is
// started first. That flag is not cleared, so a later call answers false again.
bool AfterLogin() {
    const bool fullAccess = mainloops::DoorAllowed(mainloops::Door::CheckForUpdates);
    if (gTablesOutdated) {
        if (fullAccess) {
            ShowAlert("stop",
                      "Your Tax Tables are a previous year's taxes which are outdated! Please click the \"OK\" button "
                      "to update to this year's tax tables.");
            StartUpdater();
        } else {
            ShowAlert("stop",
                      "Your Tax Tables are a previous year's taxes which are outdated!  Only a login with full access "
                      "can update them; the program ends.");
        }
        return false;
    }
    if (gUpdaterOwed && fullAccess) StartUpdater();
    // Cleared even when the login lacked full access, so a second login in the same run does not
    // start the updater.
    gUpdaterOwed = false;
    return true;
}
}  // namespace rivodadisupport

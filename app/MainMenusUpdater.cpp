// The updater hand-off and the opening of documents (part of the MainMenus module).
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/MainLoopsRights.h"
#include "app/MainMenus.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Launch.h"
#include "platform/MacText.h"
#include "platform/Platform.h"
#include "platform/Resources.h"
#include "reports/framework/ReportUtils.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "taxtables/RivodadiSupportOpen.h"
#include "ui/Utilities.h"
#include "ui/WrittenTold.h"

namespace {

// Builds a tab-separated text file that tells the updater which folders and component builds are
// installed, then starts the updater with that file's path. LaunchUpdater asks for permission
// first, then has MAINMENUS_WRITEUPDATECONFIGFILE collect the builds and write the file, and
// finally works out the same folder and name again to pass the path on. Builds are string
// resources, read either from a file opened briefly or from the resource files already open. In
// the helpers, directory id 0 stands for no folder. PopFinderItem stands apart and opens a single
// document.
constexpr LongInt kMissingBuild = 100;
constexpr ResType kBuildType = FourCC("DivA");
inline constexpr const char* kComponentTail = "175";
inline constexpr const char* kResourcesFileName = "Zeruvu Payroll Resources";
inline constexpr const char* kAddlResourcesName = "PayrollAddlRes";
inline constexpr const char* kHelpFileName = "Dodazer Ozeruroda";
inline constexpr const char* kTaxFileName = "Zeruvu Rivodadi.tax";

// A build number kept as a string resource of the current chain.
LongInt BuildOf(ResType type, ResID id) {
    Str255 text;
    // A missing string gives 100, the same number that most callers report for a missing file.
    if (!utilities::ResourceString(type, id, text)) return kMissingBuild;
    long n = 0;
    StringToNum(text, &n);
    return LongInt(n);
}

// The build kept in one file's resources (opened read-only, then closed).
LongInt BuildOfFile(const FSSpec& spec, ResType type, ResID id, LongInt missing) {
    const SmallInt saved = CurResFile();
    const SmallInt ref = FSpOpenResFile(&spec, fsRdPerm);
    // Returning here is harmless to the caller's resource state, since UseResFile has not yet
    // switched the current file.
    if (ref == -1) return missing;
    UseResFile(ref);
    LongInt build = missing;
    // Get1Resource looks in this file alone, while BuildOf can search the whole chain. Without
    // this test a file lacking the resource could report the build of another open file.
    if (Handle h = Get1Resource(type, id)) {
        ReleaseResource(h);
        build = BuildOf(type, id);
    }
    // Closing the current resource file makes another one current, so the saved file is put back
    // after the close.
    CloseResFile(ref);
    UseResFile(saved);
    return build;
}

LongInt InstallationDir() {
    const std::string folder = initutils::InstallationFolder();
    return folder.empty() ? 0 : platform::DirIDOfPath(folder);
}

// Succeeds only for a plain file; a folder of that name counts as missing. The spec may be used
// only after a true result.
bool FileExists(LongInt dirID, const Str255& name, FSSpec& spec) {
    if (dirID == 0 || !platform::IsGoodFileName(name)) return false;
    CatInfo info{};
    if (GetCatInfo(0, dirID, 0, name, &info) != noErr || info.isFolder) return false;
    return FSMakeFSSpec(0, dirID, name, &spec) == noErr;
}

// A missing folder, or a file of that name, gives 0, and 0 as input gives 0, so calls can be
// nested without a test at each level.
LongInt SubFolder(LongInt dirID, const char* name) {
    CatInfo info{};
    if (dirID == 0 || GetCatInfo(0, dirID, 0, Str255(name), &info) != noErr || !info.isFolder) return 0;
    return info.dirID;
}

// One line of the hand-off file: its fields separated by tabs.
OSErr WriteLine(SmallInt ref, const std::vector<std::string>& fields) {
    for (std::size_t k = 0; k < fields.size(); ++k) {
        PutLine(Str255(fields[k]), ref, k + 1 == fields.size());
        // PutLine reports failure through this global, so it is read after each field and the
        // first error ends the line.
        if (GLOBALVARIABLES_THEERR != noErr) return GLOBALVARIABLES_THEERR;
    }
    return noErr;
}

std::string Num(LongInt n) { return std::to_string(n); }

constexpr const char* kHandOffWhat = "update application's settings file";

}  // namespace

void MAINMENUS_GETANCILLARYBUILDS(LongInt& build1, LongInt& build2, LongInt& build3, LongInt& taxBuild) {
    FSSpec spec{};
    build1 = FileExists(GLOBALVARIABLES_ALTVREFS[0], Str255(kResourcesFileName), spec)
                 ? BuildOfFile(spec, kBuildType, 501, kMissingBuild)
                 : kMissingBuild;
    // No file is looked up here: the number comes from whichever open resource file supplies
    // string 502.
    build2 = BuildOf(kBuildType, 502);
    build3 = FileExists(GLOBALVARIABLES_ALTVREFS[0], Str255(kHelpFileName), spec)
                 ? BuildOfFile(spec, kBuildType, 503, kMissingBuild)
                 : kMissingBuild;
    taxBuild = RIVODADISUPPORT_GETRIVODADIBUILD();
}

// Tries the plain name first and then the name with ".app". withApp tells the caller which of the
// two was found, so that the hand-off file carries the real name.
SmallInt MAINMENUS_GETTIMECARDBUILD(FSSpec& spec, bool& withApp) {
    withApp = false;
    const LongInt folder = InstallationDir();
    if (FileExists(folder, Str255(kTimeCardProgramName), spec))
        return SmallInt(BuildOfFile(spec, kBuildType, 505, kMissingBuild));
    if (FileExists(folder, Str255(std::string(kTimeCardProgramName) + ".app"), spec)) {
        withApp = true;
        return SmallInt(BuildOfFile(spec, kBuildType, 505, kMissingBuild));
    }
    return SmallInt(kMissingBuild);
}

SmallInt MAINMENUS_GETZAVUROZARBUILD(const FSSpec&) {
    if (GLOBALVARIABLES_G_NEWVIEWERINSTALLED) return -1;
    // Each step passes its directory id to the next, so a missing package, Contents or Resources
    // folder ends as 0 and the FileExists below fails.
    const LongInt resources =
        SubFolder(SubFolder(SubFolder(InstallationDir(), kFormsProgramPackage), "Contents"), "Resources");
    FSSpec file{};
    if (!FileExists(resources, Str255(kFormsProgramResources), file)) return -1;
    return SmallInt(BuildOfFile(file, FourCC("Rfvs"), 128, -1));
}

bool MAINMENUS_WRITEUPDATECONFIGFILE() {
    FSSpec program{};
    bool withApp = false;
    const SmallInt timeCardBuild = MAINMENUS_GETTIMECARDBUILD(program, withApp);
    const SmallInt formsBuild = MAINMENUS_GETZAVUROZARBUILD(program);
    LongInt build1 = 0, build2 = 0, build3 = 0, taxBuild = 0;
    MAINMENUS_GETANCILLARYBUILDS(build1, build2, build3, taxBuild);

    SmallInt vRef = 0;
    LongInt cleanup = 0;
    // Counted before the first disk step, to give the failure messages a starting point for
    // judging whether the disk filled up.
    const long fullBefore = platform::FullDiskFailures();
    OSErr err = FindFolder(kOnSystemDisk, kChewableItemsFolderType, kCreateFolder, &vRef, &cleanup);
    if (err != noErr) {
        utilities::TellNotWritten(kHandOffWhat, "its folder could not be made" +
                                                    utilities::WriteCauseTail(err, fullBefore));
        return false;
    }
    FSSpec spec{};
    // The result is ignored because fnfErr is normal when no earlier file exists; the spec is
    // filled in all the same.
    FSMakeFSSpec(vRef, cleanup, Str255(kUpdateConfigName), &spec);
    PAYROLLVARIABLES_CONSOLEWRITE(Str255("Update settings: " + platform::PathOfSpec(spec)));
    // A file left from an earlier run would make FSpCreate fail with a duplicate name. Having
    // nothing to delete is no error here.
    FSpDelete(&spec);
    err = FSpCreate(&spec, FourCC("R*ch"), FourCC("TEXT"), 0);
    SmallInt ref = 0;
    if (err == noErr) err = FSpOpenDF(&spec, fsRdWrPerm, &ref);
    if (err != noErr) {
        utilities::TellFileWritten(kHandOffWhat, spec, err, fullBefore);
        return false;
    }
    const LongInt* slots = GLOBALVARIABLES_ALTVREFS;
    // Fields carry no labels, so their order is the format. The second line holds ten folder ids;
    // each component line holds its number, a code, two names, the build and the tail. If the
    // resources file is missing, its line reads 2, 2, the name twice, 100, 175.
    const std::vector<std::vector<std::string>> lines = {
        {"1"},
        {Num(GLOBALVARIABLES_ORIGINALVREFNUM), Num(slots[0]), Num(slots[4]), Num(GLOBALVARIABLES_G_HELPFOLDERS[0]),
         Num(slots[7]), Num(GLOBALVARIABLES_G_HELPFOLDERS[1]), Num(slots[5]), Num(slots[17]), Num(slots[6]),
         Num(GLOBALVARIABLES_G_HELPFOLDERS[2])},
        {"1", "1", "Zeruvu Varezev", kProgramFileName, GLOBALVARIABLES_G_PBUILD.utf8(), kComponentTail},
        {"2", "2", kResourcesFileName, kResourcesFileName, Num(build1), kComponentTail},
        {"3", "2", kAddlResourcesName, kAddlResourcesName, Num(build2), kComponentTail},
        {"4", "2", kHelpFileName, kHelpFileName, Num(build3), kComponentTail},
        {"5", "9", kTaxFileName, kTaxFileName, Num(taxBuild), kComponentTail},
    };
    for (const auto& line : lines)
        if (err == noErr) err = WriteLine(ref, line);
    // A forms build of -1 leaves this line out, and the numbering then skips 6 rather than closing
    // up.
    if (err == noErr && formsBuild != -1)
        err = WriteLine(ref, {"6", "1", kFormsProgramPackage, kFormsProgramPackage, Num(formsBuild), kComponentTail});
    if (err == noErr && timeCardBuild != -1) {
        const std::string name = withApp ? std::string(kTimeCardProgramName) + ".app" : kTimeCardProgramName;
        err = WriteLine(ref, {"7", "1", name, name, Num(timeCardBuild), kComponentTail});
    }
    // The file is closed even after a failed write. A close error counts as well, since data may
    // reach the disk only then, but it never replaces an earlier error.
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
    if (err != noErr) {
        // A partly written file is removed so that it cannot be taken for a complete one.
        FSpDelete(&spec);
        utilities::TellFileWritten(kHandOffWhat, spec, err, fullBefore);
        return false;
    }
    return true;
}

// Returns true only once the updater has started. The permission test comes before the writing, so
// a refused login leaves no file behind. A failed write has already been reported by the writer.
bool LaunchUpdater(bool tellWritten) {
    // The updater installs a program: the full-access login's alone, whatever starts it.
    if (mainloops::RefuseDoor(mainloops::Door::CheckForUpdates)) return false;
    if (!MAINMENUS_WRITEUPDATECONFIGFILE()) return false;
    SmallInt vRef = 0;
    LongInt cleanup = 0;
    // The folder need not be created, because the writer has just put the file there.
    FindFolder(kOnSystemDisk, kChewableItemsFolderType, kDontCreateFolder, &vRef, &cleanup);
    FSSpec spec{};
    FSMakeFSSpec(vRef, cleanup, Str255(kUpdateConfigName), &spec);
    const OSStatus status = platform::LaunchApplication(kUpdaterSignature, {platform::PathOfSpec(spec)});
    if (status == kNotInstalledErr) {
        Str255 m("Sorry, but the application \"");
        m += kUpdaterName;
        m += "\" must be in the same folder as payroll to run updates.";
        utilities::StopMessage(m);
        return false;
    }
    if (status != noErr) {
        Str255 m("Error #");
        m += Num(LongInt(status)).c_str();
        m += " running the update application.";
        utilities::StopMessage(m);
        return false;
    }
    // Success is reported only after the launch, since the message says that the updater was
    // started.
    if (tellWritten)
        utilities::TellWritten(std::string("The ") + kHandOffWhat,
                               utilities::WrittenWhere(spec) + "; the update application was started with it");
    return true;
}

// Returns an error code instead of showing a message. A bad name gives bdNamErr before the disk is
// touched, and a folder is answered with fnfErr as if no document were there.
OSErr PopFinderItem(const FSSpec& spec) {
    if (!platform::IsGoodFileName(Str255(spec.name))) return bdNamErr;
    CatInfo info{};
    const OSErr err = GetCatInfo(0, spec.parID, 0, Str255(spec.name), &info);
    if (err != noErr) return err;
    if (info.isFolder) return fnfErr;
    return OSErr(platform::OpenDocument(spec));
}

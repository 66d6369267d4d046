#include "yearend/FormsLauncher.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/NewPrefsStorage.h"
#include "company/EditCompInfo.h"
#include "platform/Folders.h"
#include "platform/Launch.h"
#include "platform/Memory.h"
#include "platform/Resources.h"
#include "storage/PayrollVariables.h"
#include "ui/Utilities.h"
#include "yearend/ExchangeExport.h"
#include "yearend/ExchangeFile.h"

Str255 RFINDER_G_OUFW2CONTROLNUM;

namespace {

void ResetLauncher() { RFINDER_G_OUFW2CONTROLNUM = Str255(); }
const GlobalReset kResetLauncher(&ResetLauncher);

constexpr const char* kRuntimeTypeName = "FSSpecHndl";
constexpr const char* kBatchFileName = "all_forms.ouf";
constexpr const char* kExchangeExtension = ".OUF";

// One line of the start-up file: characters outside 32-126 dropped, CR after.
void PutConfigLine(std::string& out, std::string_view macRoman) {
    for (char ch : macRoman)
        if (uint8_t(ch) >= 32 && uint8_t(ch) <= 126) out += ch;
    out += '\r';
}

// A line that names a file or folder: the path is kept whole (a folder
// whose name ends in "ƒ" must still be found), only control characters go.
void PutPathLine(std::string& out, std::string_view key, const std::string& utf8Path) {
    out += key;
    for (char ch : utf8Path)
        if (uint8_t(ch) >= 32 && uint8_t(ch) != 127) out += ch;
    out += '\r';
}

// The Linux path of a folder with a "/" after it.
std::string FolderPath(LongInt dirID) { return platform::PathOfDirID(dirID) + "/"; }

std::string Bytes(const Str255& s) { return std::string(s.bytes()); }

// The company's federal EIN (empty without an open company).
std::string CompanyEIN() {
    Handle h = GLOBALVARIABLES_CURRENTCOMPANY;
    if (!h || GetHandleSize(h) < Size(sizeof(NewCompRec))) return {};
    return std::string(reinterpret_cast<const NewCompRec*>(*h)->ein.bytes());
}

// The exchange file's name for a form: the batch file for no form.
Str255 ExchangeNameOf(const Str255& formName) {
    if (formName.empty()) return Str255(kBatchFileName);
    return yearend::ExchangeFileName(formName.bytes(), kExchangeExtension);
}

std::string StartupText(const Str255& formName, SmallInt mode, LongInt exchangeFolder) {
    std::string out;
    PutConfigLine(out, "[config]");
    if (formName.empty()) {
        SmallInt volume = 0;
        LongInt desktop = 0;
        FindFolder(kUserDomain, kDesktopFolderType, kCreateFolder, &volume, &desktop);
        PutConfigLine(out, "mode=batch");
        PutPathLine(out, "outputPath=", FolderPath(desktop));
        PutPathLine(out, "DataFile=", FolderPath(exchangeFolder) + kBatchFileName);
        PutPathLine(out, "formsTextPath=", FolderPath(GLOBALVARIABLES_ALTVREFS[7]) + "forms.txt");
        return out;
    }
    PutConfigLine(out, mode == 2 ? "Mode=HRHistory" : mode == 1 ? "Mode=History" : "Mode=Normal");
    PutConfigLine(out, "Form=" + Bytes(formName));
    PutConfigLine(out, "DataFile=" + Bytes(ExchangeNameOf(formName)));
    PutConfigLine(out, "Company=" + CompanyEIN());
    PutConfigLine(out, "CompanyDir=");
    PutConfigLine(out, "HelpFile=");
    if (!RFINDER_G_OUFW2CONTROLNUM.empty()) {
        PutConfigLine(out, "[Builder]");
        PutConfigLine(out, "SkipWizard=1");
        PutConfigLine(out, "ControlNumOption=1");
        PutConfigLine(out, "ControlNumStart=" + Bytes(RFINDER_G_OUFW2CONTROLNUM));
        PutConfigLine(out, "ControlNumPrefixName=0");
    }
    PutConfigLine(out, "[Info]");
    PutConfigLine(out, std::string("VendorCode=") + kFormsVendorCode);
    return out;
}

}  // namespace

// ---- The start-up file -----------------------------------------------------------------------

Str255 RFINDER_GETPOSIXPATH(LongInt dirID, SmallInt) {
    const std::string path = platform::PathOfDirID(dirID);
    if (path.empty()) return Str255();
    return Str255(path + "/");
}

OSErr RFINDER_MAKECONFIGREF(FSSpec& configSpec, const Str255& formName, SmallInt mode) {
    LongInt folder = 0;
    OSErr err = yearend::ExchangeFolder(folder);
    if (err != noErr) return err;
    const Str255 name(kFormsStartupFileName);
    FSMakeFSSpec(kVolumeRefNum, folder, name, &configSpec);
    HDelete(kVolumeRefNum, folder, name);
    err = HCreate(kVolumeRefNum, folder, name, kFormsProgramCreator, FourCC("TEXT"));
    if (err != noErr) return err;
    const std::string text = StartupText(formName, mode, folder);
    SmallInt ref = 0;
    err = HOpenDF(kVolumeRefNum, folder, name, fsRdWrPerm, &ref);
    if (err != noErr) return err;
    LongInt count = LongInt(text.size());
    err = FSWrite(ref, &count, text.data());
    const OSErr closed = FSClose(ref);
    if (err == noErr) err = closed;
    if (err != noErr) HDelete(kVolumeRefNum, folder, name);
    return err;
}

// ---- The forms program's location --------------------------------------------------------------

bool RFINDER_RFFINDRUNTIME(FSSpec& spec) {
    newprefs::PayDefaultsFork fork;
    if (!fork.ok()) return false;
    Handle h = PAYROLLVARIABLES_ADJGET1RESOURCE(kFormsRuntimeResType, kFormsRuntimeResID, Str255(kRuntimeTypeName));
    if (!h) return false;
    bool found = false;
    if (GetHandleSize(h) >= Size(sizeof(FSSpec))) {
        FSSpec saved{};
        std::memcpy(&saved, *h, sizeof saved);
        FSSpec check{};
        if (!Str255(saved.name).empty() &&
            FSMakeFSSpec(saved.vRefNum, saved.parID, Str255(saved.name), &check) == noErr) {
            spec = check;
            found = true;
        }
    }
    ReleaseResource(h);
    return found;
}

void RFINDER_RFSAVERUNTIME(const FSSpec& spec) {
    newprefs::PayDefaultsFork fork;
    if (fork.ok())
        newprefs::PutResource(kFormsRuntimeResType, kFormsRuntimeResID, "", &spec, Size(sizeof spec), kRuntimeTypeName);
}

SmallInt RFINDER_RUNZAVUROZARFROMAPPLICATIONPACKAGE() { return fnfErr; }

// ---- Launching ---------------------------------------------------------------------------------

bool LaunchZavurozarWithForm(const Str255& formName, SmallInt mode) {
    FSSpec config{};
    if (RFINDER_MAKECONFIGREF(config, formName, mode) != noErr) {
        utilities::StopMessage(Str255("The start-up file of the forms program could not be written."));
        return false;
    }
    const std::vector<std::string> args = {platform::PathOfSpec(config)};
    OSStatus result = platform::LaunchApplication(kFormsProgramCreator, args);
    FSSpec saved{};
    if (result != noErr && RFINDER_RFFINDRUNTIME(saved)) result = platform::LaunchProgramFile(saved, args);
    if (result == noErr) return true;
    FSpDelete(&config);
    const std::string form = formName.empty() ? std::string("the forms") : "the form \"" + formName.utf8() + "\"";
    if (result == kNotInstalledErr) {
        utilities::StopMessage(Str255("Zeruvu Zavurozar, the forms program, is not installed on this computer, so " +
                                      form + " cannot be opened."));
    } else {
        utilities::StopMessage(
            Str255("Zeruvu Zavurozar, the forms program, could not be started (error " + std::to_string(result) +
                   "), so " + form + " was not opened."));
    }
    return false;
}

bool RFINDER_TESTRFRUNTIME(const Str255& formName, const Str255& dataName, FSSpec& spec, bool useGivenFile,
                           SmallInt year, bool flag, SmallInt mode) {
    RFINDER_G_OUFW2CONTROLNUM = Str255();
    if (!useGivenFile) {
        yearend::RemoveHandOffFiles();
        LongInt folder = 0;
        if (yearend::ExchangeFolder(folder) != noErr) {
            utilities::StopMessage(Str255("The folder for the forms program's files could not be made."));
            return false;
        }
        FSMakeFSSpec(kVolumeRefNum, folder, ExchangeNameOf(formName), &spec);
    }
    // The export replaces a file of that name only once the new one is whole.
    FSSpec list{};
    list.vRefNum = kVolumeRefNum;
    list.parID = GLOBALVARIABLES_ALTVREFS[1];
    list.name = Str63(PStr<63>(dataName));
    if (!RFUniversalExistingFile(spec, list, year, formName, flag)) return true;  // the linking was cancelled
    if (yearend::LastExportError() != noErr) {
        if (!useGivenFile) FSpDelete(&spec);
        return false;
    }
    if (year != 0) return true;
    if (LaunchZavurozarWithForm(formName, mode)) return true;
    if (!useGivenFile) FSpDelete(&spec);
    return false;
}

bool RFINDER_STARTSIM(const Str255& dataName, const Str255& formName) {
    FSSpec spec{};
    return RFINDER_TESTRFRUNTIME(formName, dataName, spec, false, 0, false, 0);
}

namespace yearend {

void RemoveHandOffFiles() {
    LongInt folder = 0;
    if (ExchangeFolder(folder) != noErr) return;
    std::vector<Str255> doomed;
    CatInfo info{};
    for (SmallInt index = 1; GetCatInfo(kVolumeRefNum, folder, index, Str255(), &info) == noErr; ++index) {
        if (info.isFolder) continue;
        const std::string name(Str255(info.name).bytes());
        const bool exchange = name.size() >= 4 && (name.compare(name.size() - 4, 4, ".OUF") == 0 ||
                                                   name.compare(name.size() - 4, 4, ".ouf") == 0);
        if (exchange || name == kFormsStartupFileName) doomed.push_back(Str255(info.name));
    }
    for (const Str255& name : doomed) HDelete(kVolumeRefNum, folder, name);
}

}  // namespace yearend

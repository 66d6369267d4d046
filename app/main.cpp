// The payroll program. Without a window, the person at the keyboard is played
// by a session script (the scripted user of the platform layer), which
// answers the program's windows, dialogs, alerts and menus one step at a time.
// With --window the program's screen is shown in a window on the display and
// a person uses it with the mouse and keyboard; a script given with it plays
// in the window, where the person can watch it and take over when it ends.
//
//   payroll [--window] [--script FILE]...
//
// Without --window the script is FILE (several are played one after the
// other), else the file named by PAYROLL_SCRIPT, else "start-first.script"
// and then "payrun.script" beside the program: the program's main job on a
// fresh account. With --window only the scripts named by --script play.
// PAYROLL_SCALE sets the window's whole scale factor (1 to 4; by default 2
// where the display has room, else 1). The program's resources
// ("Payroll.rsrc"), its starting data ("Starting Data.zip") and its tax-table
// file ("Zeruvu Rivodadi.tax") lie beside the program; the payroll folder is
// made in the Documents folder of $HOME.
//
// Exit status: 0 after a normal run; 4 after a normal run whose program
// defaults could not all be written back (the closing line says so, the
// diagnostic log says which part and why); 1 when the program could not run
// (with --window: also when no display is available) or its start-up ended it
// early; 2 for wrong arguments; 3 when the session script did not fit what
// the program showed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GlobalVariables.h"
#include "app/InitUtils.h"
#include "app/Program.h"
#include "links/ExportedFiles.h"
#include "platform/Files.h"
#include "platform/FrontEnd.h"
#include "platform/Resources.h"
#include "platform/ScriptedUser.h"
#include "storage/CarbonSupport.h"
#include "storage/PayrollVariables.h"
#include "yearend/EFileW2s.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kResourceFileName = "Payroll.rsrc";
constexpr const char* kDefaultScriptNames[] = {"start-first.script", "payrun.script"};
constexpr const char* kScriptVariable = "PAYROLL_SCRIPT";

int Usage() {
    std::fprintf(stderr, "usage: payroll [--window] [--script FILE]...\n");
    return 2;
}

std::string FolderPath(LongInt dirID) { return dirID == 0 ? std::string("(none)") : platform::PathOfDirID(dirID); }

constexpr int kDefaultsNotSaved = 4;

// The closing lines; the exit status.
int Report() {
    std::printf("%s\n", ClosingLine().c_str());
    std::string company = INITUTILS_COMPANYFOLDER.utf8();
    if (!company.empty() && company.back() == ':') company.pop_back();
    if (!company.empty()) std::printf("Company opened:   %s\n", company.c_str());
    std::printf("Payroll folder:   %s\n", FolderPath(GLOBALVARIABLES_ORIGINALVREFNUM).c_str());
    std::printf("Pay Defaults:     %s/%s\n", FolderPath(GLOBALVARIABLES_ALTVREFS[0]).c_str(), kPayDefaultsName);
    if (PAYROLLVARIABLES_LOGFILESPEC.parID != 0)
        std::printf("Diagnostic log:   %s/%s\n", FolderPath(PAYROLLVARIABLES_LOGFILESPEC.parID).c_str(),
                    PAYROLLVARIABLES_LOGFILESPEC.name.utf8().c_str());
    if (!Str255(EFILEW2S_G_LASTFILE.name).empty())
        std::printf("W-2 filing file:  %s\n", platform::PathOfSpec(EFILEW2S_G_LASTFILE).c_str());
    for (const FSSpec& file : links::ExportedFiles())
        std::printf("Accounting file:  %s\n", platform::PathOfSpec(file).c_str());
    return DefaultsSaveResult() == noErr ? 0 : kDefaultsNotSaved;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> scripts;
    bool window = false;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--script") == 0 && k + 1 < argc)
            scripts.emplace_back(argv[++k]);
        else if (std::strcmp(argv[k], "--window") == 0)
            window = true;
        else
            return Usage();
    }
    const std::string installation = initutils::InstallationFolder();
    if (scripts.empty() && !window) {
        const char* setting = std::getenv(kScriptVariable);
        if (setting && *setting) {
            scripts.emplace_back(setting);
        } else {
            for (const char* name : kDefaultScriptNames) scripts.push_back((fs::path(installation) / name).string());
        }
    }

    // The window: the person's screen, mouse and keyboard instead of the headless front end.
    std::unique_ptr<platform::FrontEnd> live;
    if (window) {
        std::string why;
        live = platform::OpenLiveFrontEnd(0, &why);
        if (!live) {
            std::fprintf(stderr, "payroll: the window cannot be shown: %s\n", why.c_str());
            return 1;
        }
        platform::SetFrontEnd(live.get());
    }
    struct Uninstall {
        ~Uninstall() { platform::SetFrontEnd(nullptr); }
    } uninstall;

    const std::string resources = (fs::path(installation) / kResourceFileName).string();
    if (platform::OpenApplicationResFile(resources) <= 0) {
        std::fprintf(stderr, "payroll: the program's resources cannot be read from %s\n", resources.c_str());
        return 1;
    }

    platform::ScriptedUser& user = platform::ScriptedUser::Get();
    try {
        for (const std::string& script : scripts) {
            user.loadFile(script);
            std::printf("Session script:   %s\n", script.c_str());
        }
        const int result = RunPayroll();
        return result == 0 ? Report() : result;
    } catch (const platform::ScriptFailure& failure) {
        std::fprintf(stderr, "payroll: the session script stopped the run: %s\n  %s\n", failure.what(),
                     user.describeScreen().c_str());
        return 3;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "payroll: %s\n", failure.what());
        return 1;
    }
}

// The payroll program. Without a window, the person at the keyboard is played
// by session scripts (the scripted user of the platform layer), which answer
// the program's windows, dialogs, alerts and menus one step at a time. With
// --window the program's screen is shown in a window on the display and a
// person uses it with the mouse and keyboard; a script given with it plays in
// the window, where the person can watch it and take over when it ends.
//
//   payroll [--window] [--script FILE]...
//
// Without options (and without the setting PAYROLL_SCRIPT, which names one
// script to play) the program runs its main job (app/MainJob.h): a pay run of
// the sample company, the week after the last checks of its pay histories.
// With --script the scripts play one after the other; their date ("type run
// date", and the clock of the run) is PAYROLL_RUN_DATE, else the date of the
// last checks in the pay histories, and the pay frequencies of the employees
// whose next pay period ends that week (by their pay histories) are set for
// their "if set" blocks. With --window only the scripts named by --script
// play, on the real clock. PAYROLL_SCALE sets the window's whole scale factor
// (1 to 4; by default 2 where the display has room, else 1). The program's resources ("Payroll.rsrc"), its
// starting data ("Starting Data.zip"), its tax-table file ("Zeruvu
// Rivodadi.tax") and the main job's scripts lie beside the program; the
// payroll folder is made in the Documents folder of $HOME.
//
// Exit status: 0 after a normal run; 4 after a normal run whose program
// defaults could not all be written back (the closing line says so, the
// diagnostic log says which part and why); 1 when the program could not run
// (with --window: also when no display is available) or its start-up ended it
// early; 2 for wrong arguments or a bad run date (nothing is started); 3 when
// the session script did not fit what the program showed; 5 when the main
// job's date lies in a year whose tax tables the program does not have; 6
// when another copy of the program works on the payroll folder, or its lock
// cannot be taken (nothing of it is touched); 7 when the run ended without writing every file it was to
// write (an export, a PDF, the day's backup: the closing lines name each);
// 8 when the login was refused after three wrong passwords (the diagnostic
// log keeps the attempt, never what was typed). A setting that names a path
// (PAYROLL_PRINT_FOLDER, PAYROLL_REPORT_FILE, the programs) by a relative one
// is named and refused with 2 before anything starts (PAYROLL_SCRIPT too),
// and so is a PAYROLL_DEFAULT_PASSWORD longer than a password can be.
// A main job whose run date the pay histories already paid is refused with
// 2 before anything starts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/InitUtils.h"
#include "app/MainJob.h"
#include "platform/FrontEnd.h"

namespace {

constexpr const char* kOptions =
    "usage: payroll [--window] [--script FILE]...\n"
    "  --window       show the program in a window on the display, for a person\n"
    "  --script FILE  play the session script FILE (may be given more than once)\n"
    "Without options the program runs its main job: a pay run of the sample company.\n";

int Usage(const std::string& why) {
    std::fprintf(stderr, "payroll: %s\n%s", why.c_str(), kOptions);
    return mainjob::kStatusArguments;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> scripts;
    bool window = false;
    for (int k = 1; k < argc; ++k) {
        if (std::strcmp(argv[k], "--script") == 0) {
            if (k + 1 >= argc) return Usage("--script needs the file of a session script");
            scripts.emplace_back(argv[++k]);
        } else if (std::strcmp(argv[k], "--window") == 0) {
            window = true;
        } else if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) {
            std::printf("%s", kOptions);
            return 0;
        } else {
            return Usage(std::string("unknown option \"") + argv[k] + "\"");
        }
    }
    // Without the window: the routine the benchmarks enter by too.
    if (!window) return mainjob::RunHeadless(scripts);
    if (const int status = mainjob::CheckStartSettings(); status != mainjob::kStatusOK) return status;
    const std::string installation = initutils::InstallationFolder();

    // The window: the person's screen, mouse and keyboard instead of the headless front end.
    std::string why;
    const std::unique_ptr<platform::FrontEnd> live = platform::OpenLiveFrontEnd(0, &why);
    if (!live) {
        std::fprintf(stderr, "payroll: the window cannot be shown: %s\n", why.c_str());
        return mainjob::kStatusFailed;
    }
    platform::SetFrontEnd(live.get());
    struct Uninstall {
        ~Uninstall() { platform::SetFrontEnd(nullptr); }
    } uninstall;

    if (!mainjob::OpenProgramResources(installation)) return mainjob::kStatusFailed;
    return mainjob::RunSession(scripts);
}

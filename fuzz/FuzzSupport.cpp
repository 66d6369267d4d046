/*
 * Gives a fuzz process a throwaway HOME and puts the platform layer and globals back to a known
 * state between inputs. The scratch folder is made on first use; resetting and clearing both go
 * through ScratchHome, so HOME already points there when they do their work. Setup failures end in
 * Fail.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GlobalVariables.h"
#include "platform/Platform.h"
#include "platform/Resources.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {
void RemoveScratchHome() {
    std::error_code ec;
    fs::remove_all(ScratchHome(), ec);
}
}  // namespace

const std::string& ScratchHome() {
    // Kept for the life of the process: the folder is removed at exit.
    static const std::string* home = [] {
        // mkdtemp replaces the X's in place, so tmpl holds the real path afterwards.
        std::string tmpl = (fs::temp_directory_path() / "payroll-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) Fail("cannot make a scratch home");
        setenv("HOME", tmpl.c_str(), 1);
        auto* made = new std::string(tmpl);
        std::atexit(RemoveScratchHome);
        return made;
    }();
    return *home;
}

void ResetPlatform(bool withAppResources) {
    ScratchHome();
    platform::ResetForTesting();
    GLOBALVARIABLES_RESETALL();
    if (withAppResources && platform::OpenApplicationResFile(PAYROLL_RESOURCE_FILE) <= 0) {
        Fail("cannot open the program's resource file");
    }
}

void ClearScratchHome() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ScratchHome(), ec)) fs::remove_all(entry.path(), ec);
}

std::string WithCarriageReturns(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR before this LF is already written, so "a\r\nb\n" gives "a\rb\r", while "\n\r"
        // counts as two line ends.
        if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') continue;
        out += text[i] == '\n' ? '\r' : text[i];
    }
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing here lets a late write error reach the result; the destructor would swallow it.
    return bool(out.flush());
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    // abort runs no atexit handlers, so the scratch folder stays on disk after a failure.
    std::abort();
}

std::string SeedFolderArgument(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argc > 0 ? argv[0] : "seeds");
        std::exit(2);
    }
    ResetPlatform();
    return argv[1];
}

}  // namespace fuzz

// What the fuzz harnesses share: a scratch home for the process, a clean
// platform layer per input, and the program's own files as seeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Points HOME at a fresh scratch folder (made once per process) and returns it.
const std::string& ScratchHome();

// Resets the platform layer and the program's globals, as at start-up.
// With withAppResources the program's resource file is opened at the bottom
// of the chain.
void ResetPlatform(bool withAppResources = false);

// Empties the scratch home (keeps the folder itself).
void ClearScratchHome();

// The bytes of a Linux file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

// Writes bytes to a Linux file, replacing it; false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);

// The text with every line end (CR, LF or CR LF) written as one CR.
std::string WithCarriageReturns(const std::string& text);

// Stops the harness with a message when an invariant does not hold.
[[noreturn]] void Fail(const char* what);

// For a seed maker run as "<program> <seed folder>": the folder, with the
// platform layer reset; a usage message and exit status 2 otherwise.
std::string SeedFolderArgument(int argc, char** argv);

}  // namespace fuzz

#define FUZZ_CHECK(cond) \
    do {                 \
        if (!(cond)) ::fuzz::Fail(#cond); \
    } while (0)

// Makes the seeds of the notes-file harness: locked notes sealed with the
// harness's password, empty and long, and one in the older scrambled form.
//   NotesFileSeeds <seed folder>
#include <string>

#include "app/NewPrefsPasswords.h"
#include "app/TEditor.h"
#include "fuzz/FuzzSupport.h"

int main(int argc, char** argv) {
    if (argc != 2) fuzz::Fail("usage: NotesFileSeeds <seed folder>");
    newprefs::SetFastPasswordHashingForTesting(true);
    const std::string folder = argv[1];
    std::string old = "Older notes\rSecond line";
    teditor::OldScramble(old, "fuzz");
    const std::string seeds[] = {
        teditor::SealNotes("", "fuzz"),
        teditor::SealNotes("Review in March\rRaise approved", "fuzz"),
        teditor::SealNotes(std::string(3000, 'x'), "fuzz"),
        old,
    };
    int n = 0;
    for (const std::string& s : seeds)
        if (!fuzz::WriteFile(folder + "/notes-" + std::to_string(++n), s)) fuzz::Fail("cannot write a seed");
    return 0;
}

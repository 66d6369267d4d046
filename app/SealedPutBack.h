// Files of the books whose bytes do not match their seal, found at the start
// once the login has signed in: the program offers to put each back from the
// newest backup that holds a whole copy of it, as it mends the other damage
// the start finds. Nothing of such a file is used meanwhile (its readers
// refuse it), whatever the answer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/MacTypes.h"

namespace sealedputback {

// A file of the books whose data fork does not match its seal.
struct BrokenFile {
    LongInt folder = 0;
    Str255 name;
    std::string damage;  // which bytes, as the person reads it
};

// The files of the books of the open company whose seal does not match: of
// its employee folder and its registers, those the start's readers found so
// (a start does not read every book whole); every such file of its defaults
// and check forms folders. Nothing when seals are off.
std::vector<BrokenFile> BrokenFiles();

// Offers to put back each file of the books whose seal does not match: one
// question for all the files a backup holds whole, each from the newest
// such backup ("Put it back from the backup of 12/04/26?"); yes puts them
// back (each beside, then in its place through the company's journal) and
// says what was put back. The files no backup holds whole are named with
// what to do. allowed: whether the login may put files back (Restore…);
// without it the files are named, with who can.
void OfferToPutBack(bool allowed);

}  // namespace sealedputback

// What a pass of many changes (the checks recorded from the payroll queue)
// reads again and again from files it does not change (the payroll items,
// each liability register's set-up), read once and kept while the pass
// lives, each copy with the stamp of the file it came from.
//
// A kept copy is used only while its file's stamp (one stat) is the one
// taken when it was read, and it is kept only when the file's last change
// was well before the read: a change made after the read, by the program or
// by anyone else, then leaves a later time on the file, so that a copy is
// never trusted once its file changed. Nothing is kept once the last pass
// goes, so the next pass reads what others changed meanwhile.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/ForkGrowth.h"

namespace platform {

class KeptCopiesOfOnePass {
public:
    KeptCopiesOfOnePass();
    ~KeptCopiesOfOnePass();
    KeptCopiesOfOnePass(const KeptCopiesOfOnePass&) = delete;
    KeptCopiesOfOnePass& operator=(const KeptCopiesOfOnePass&) = delete;
};

// The bytes under key: the pass's copy when one is kept and stamp (taking
// the stamp of the file the bytes come from; false: the file has none to
// take, nothing is kept) gives the stamp it was kept with; otherwise what
// read gives (false: nothing read, nothing kept), kept for the rest of the
// pass as said above. Outside a pass, read alone.
bool ReadThroughKeptCopy(const std::string& key, const std::function<bool(ForkStamp&)>& stamp,
                         const std::function<bool(std::vector<uint8_t>&)>& read, std::vector<uint8_t>& bytes);

// What one check reads more than once of a file the pass changes check by
// check (his pay history, for his check's figures, its stub and the question
// about checks of the same date): kept as the pass's copies are, with the
// stamp of its file and only when the file's last change was well before the
// read, but only while the check's scope lives, so that a pass over every
// employee holds no more than one check's copies at a time.
class KeptCopiesOfOneCheck {
public:
    KeptCopiesOfOneCheck();
    ~KeptCopiesOfOneCheck();
    KeptCopiesOfOneCheck(const KeptCopiesOfOneCheck&) = delete;
    KeptCopiesOfOneCheck& operator=(const KeptCopiesOfOneCheck&) = delete;
};

// ReadThroughKeptCopy for the check's copies, which are the reader's own
// objects (shared, never changed once read) and may come from more than one
// file or fork: stamp gives the stamp of each (the copy is used only while
// every one is as when it was read). Outside a check's scope, read alone.
bool ReadThroughCheckCopy(const std::string& key, const std::function<bool(std::vector<ForkStamp>&)>& stamp,
                          const std::function<bool(std::shared_ptr<const void>&)>& read,
                          std::shared_ptr<const void>& object);

// Tests: reads are taken as made this many nanoseconds later than they
// are (a file a test just wrote then counts as changed well before).
void SetKeptCopiesReadLaterForTesting(int64_t nanoseconds);

}  // namespace platform

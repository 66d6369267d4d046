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

// Tests: reads are taken as made this many nanoseconds later than they
// are (a file a test just wrote then counts as changed well before).
void SetKeptCopiesReadLaterForTesting(int64_t nanoseconds);

}  // namespace platform

// The steps the program takes through lists that may grow with the company
// or with a pass (the checks a pass asked about before this one, the checks
// a run of postings posted before this one, the resources of a fork looked
// at to find the changed ones a write writes, the cells of a list looked at
// to find its selection), counted where it walks them,
// since the process started. Never reset: a test compares two readings to
// see what one check costs, as it does with the file layer's counts
// (FileCounts.h).
#pragma once

#include <atomic>

namespace platform {
inline std::atomic<long> gListSteps{0};
inline void CountListSteps(long steps) { gListSteps.fetch_add(steps, std::memory_order_relaxed); }
inline long ListStepsSoFar() { return gListSteps.load(std::memory_order_relaxed); }

// The slots of the file layer's tables of look-ups gone through when what
// they found is forgotten (each change the program makes forgets it).
inline std::atomic<long> gLookupSlots{0};
inline void CountLookupSlots(long slots) { gLookupSlots.fetch_add(slots, std::memory_order_relaxed); }
inline long LookupSlotsSoFar() { return gLookupSlots.load(std::memory_order_relaxed); }
}  // namespace platform

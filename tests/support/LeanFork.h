// fork() for the tests that start a child: a kill test's child that runs a
// change up to its stop, a program started with exec. In the sanitizer build
// the parent first empties its allocator's quarantine of freed blocks and
// hands the pages it no longer uses back to the system, so that the fork
// copies the page tables of the memory in use only, and the child, whose
// quarantine would otherwise start full of the parent's blocks, does not
// copy a page of them each time it frees one of its own. Every block the
// child allocates and frees is checked as before.
#pragma once

#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define LEANFORK_PURGES_ALLOCATOR 1
#endif
#endif

namespace testsupport {

inline pid_t Fork() {
#ifdef LEANFORK_PURGES_ALLOCATOR
    __sanitizer_purge_allocator();
#endif
    return ::fork();
}

}  // namespace testsupport

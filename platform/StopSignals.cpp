#include "platform/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>


namespace platform {
namespace {

volatile std::sig_atomic_t gStopSignal = 0;
bool gShutdownBegun = false;
int gMainLoopWaits = 0;
bool gMainLoopWaitedLast = true;
// The pipe that wakes a wait on the display: the handler writes a byte.
volatile int gWakeRead = -1;
volatile int gWakeWrite = -1;

extern "C" void OnStopSignal(int sig) {
    if (gStopSignal != 0) {
        // Asked twice: the process ends now, as the signal ends it by default.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    gStopSignal = sig;
    if (gWakeWrite >= 0) {
        const int saved = errno;
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(gWakeWrite, &byte, 1);
        errno = saved;
    }
}

}  // namespace

StopSignalsCaught::StopSignalsCaught() {
    StopWakeDescriptor();
    struct sigaction caught {};
    caught.sa_handler = &OnStopSignal;
    sigemptyset(&caught.sa_mask);
    // Reads, writes and waits go on where the signal found them.
    caught.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &caught, &oldInt_);
    ::sigaction(SIGTERM, &caught, &oldTerm_);
}

StopSignalsCaught::~StopSignalsCaught() {
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
}

bool StopRequested() { return gStopSignal != 0; }
int StopSignal() { return int(gStopSignal); }
void ClearStopRequestForTesting() {
    gStopSignal = 0;
    gShutdownBegun = false;
    gMainLoopWaits = 0;
    gMainLoopWaitedLast = true;
}

void BeginStopShutdown() { gShutdownBegun = true; }
bool StopShutdownBegun() { return gShutdownBegun; }

bool StopEndsWaits() {
    // A change of files under way when its wait ends is undone as the stop
    // unwinds it (FileSnapshot), so every wait ends.
    return StopRequested() && !gShutdownBegun;
}

MainLoopWait::MainLoopWait() { ++gMainLoopWaits; }
MainLoopWait::~MainLoopWait() { --gMainLoopWaits; }
bool InMainLoopWait() { return gMainLoopWaits > 0; }
bool MainLoopWaitedLast() { return gMainLoopWaitedLast; }
void NoteEventWait() { gMainLoopWaitedLast = InMainLoopWait(); }

void EndModalWaitOnStop() {
    if (!InMainLoopWait() && StopEndsWaits()) throw StopInModalWait();
}

int StopWakeDescriptor() {
    if (gWakeRead < 0) {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        gWakeWrite = ends[1];
        gWakeRead = ends[0];
    }
    return gWakeRead;
}

}  // namespace platform

#include "platform/StopSignals.h"

#include <csignal>

namespace platform {
namespace {

volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void OnStopSignal(int sig) {
    if (gStopSignal != 0) {
        // Asked twice: the process ends now, as the signal ends it by default.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    gStopSignal = sig;
}

}  // namespace

StopSignalsCaught::StopSignalsCaught() {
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
void ClearStopRequestForTesting() { gStopSignal = 0; }

}  // namespace platform

// ^C (SIGINT) and SIGTERM ask the program to stop: while a StopSignalsCaught
// lives they no longer end the process where it stands. The program looks at
// StopRequested() at its safe points (between two postings, after each event
// of the main loop) and ends there with its normal shutdown. A second such
// signal while the first waits ends the process at once, as before. SIGKILL
// cannot be caught: the posting journal covers it.
#pragma once

#include <csignal>

namespace platform {

class StopSignalsCaught {
public:
    StopSignalsCaught();
    ~StopSignalsCaught();  // the actions that were there come back (a request stays)
    StopSignalsCaught(const StopSignalsCaught&) = delete;
    StopSignalsCaught& operator=(const StopSignalsCaught&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// Whether a stop was asked for (for the rest of the process).
bool StopRequested();
// The signal that asked for it (0: none).
int StopSignal();
// Forgets the request (tests).
void ClearStopRequestForTesting();

}  // namespace platform

// ^C (SIGINT) and SIGTERM ask the program to stop: while a StopSignalsCaught
// lives they no longer end the process where it stands. The program looks at
// StopRequested() at its safe points (between two postings, after each event
// of the main loop) and ends there with its normal shutdown. A second such
// signal while the first waits ends the process at once, as before. SIGKILL
// cannot be caught: the posting journal covers it.
//
// Every other wait for input honours a request too: a modal loop (a dialog,
// an alert, a window of its own) that would wait for the person once a stop
// was asked for ends with StopInModalWait, thrown by the event layer, which
// the program catches where it runs its main loop and then shuts down as at
// a safe point. A wait during a change of files (a live FileSnapshot) ends
// too: the exception unwinds the change, whose snapshot puts every file back
// as it goes (the change under way is undone, never left half made). Once
// the program has begun the shutdown a stop asks for (StopShutdownBegun)
// waits are as usual again. A wait on the display (the live front end) is
// woken by the signal.
#pragma once

#include <csignal>
#include <stdexcept>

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

// The program has begun the shutdown a stop asks for: waits are as usual
// from here on (an alert of the shutdown waits for its answer).
void BeginStopShutdown();
bool StopShutdownBegun();
// Whether a change of files is under way: a FileSnapshot lives, or a
// JournalBatch that has not finished (Snapshot.cpp).
bool FileChangeUnderWay();
// Whether a stop ends the waits now: asked for and its shutdown not begun.
bool StopEndsWaits();

// The wait of the program's main loop, which looks at StopRequested() itself
// after each event: while one lives, a stop ends the wait with no event
// instead of throwing.
class MainLoopWait {
public:
    MainLoopWait();
    ~MainLoopWait();
    MainLoopWait(const MainLoopWait&) = delete;
    MainLoopWait& operator=(const MainLoopWait&) = delete;
};
bool InMainLoopWait();
// Whether the last wait for events (WaitNextEvent, GetNextEvent) was the main
// loop's, not a modal loop's: the loop running now is the main loop.
// NoteEventWait is told of each wait as it begins.
bool MainLoopWaitedLast();
void NoteEventWait();

// What ends a modal loop that waits once a stop was asked for.
class StopInModalWait : public std::runtime_error {
public:
    StopInModalWait() : std::runtime_error("the program was asked to stop while a window waited for input") {}
};
// Throws StopInModalWait when a stop ends the waits and this is not the
// main loop's wait (the event layer calls it before and after each wait).
void EndModalWaitOnStop();

// A descriptor that becomes readable when a stop is asked for (made on the
// first call; -1 when it cannot be made): a front end that waits on the
// display watches it to end its wait.
int StopWakeDescriptor();

}  // namespace platform

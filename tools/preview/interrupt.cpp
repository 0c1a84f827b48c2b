// Ctrl-C, SIGTERM and, on Windows, Ctrl-Break and a closed console window:
// the request is noted, and the run stops at its next statement and cleans up.
#include "tools/preview/preview.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace preview {

namespace {

volatile std::sig_atomic_t requested = 0;  // the signal's number, 0 while none came
std::atomic<bool> cleanedUp{false};

void onSignal(int signal) {
    requested = signal;
    // A second request ends the program at once.
    std::signal(signal, SIG_DFL);
}

}  // namespace

#ifdef _WIN32
int __stdcall onConsoleEvent(unsigned long event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            requested = SIGINT;
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            // Windows ends the process when this returns: wait (Windows gives
            // about five seconds) while the run stops and removes its partial files.
            requested = SIGTERM;
            for (int i = 0; i < 450 && !cleanedUp.load(); ++i) Sleep(10);
            return TRUE;
        default:
            return FALSE;
    }
}
#endif

void catchInterrupts() {
    requested = 0;
    cleanedUp = false;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#endif
}

void releaseInterrupts() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
#endif
    requested = 0;
}

int interruption() { return requested; }

void interruptionHandled() { cleanedUp = true; }

}  // namespace preview

/*
 * Ends the program in good order when a signal comes. handleEndingSignals makes each signal's line
 * ahead of time and installs one handler, which finishes the outputs, writes the line and lets the
 * signal kill the process. The other functions adjust single signals or the standard streams.
 * leaveClosingSignalsToTheWindow has an effect only after handleEndingSignals, as it releases only
 * signals that handler holds.
 */
#include "app/ending_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "app/output_file.h"
#include "frontends/status/last_words.h"

namespace {

// Each signal's line, made before any signal comes: a handler only writes it.
char endedBy[NSIG][48];

void onEndingSignal(int signal) {
    status::doLastAct();
    if (signal != SIGINT && signal != SIGPIPE) status::writeAll(STDERR_FILENO, endedBy[signal]);
    status::sayLastWords();
    // The default action must be back before the raise, or the handler would run again. The raised
    // signal is blocked while the handler runs, so it takes effect on return.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::string nameOf(int signal) {
    if (const char* abbreviation = sigabbrev_np(signal)) return std::string("SIG") + abbreviation;
    if (signal >= SIGRTMIN && signal <= SIGRTMAX) return "SIGRTMIN+" + std::to_string(signal - SIGRTMIN);
    return "signal " + std::to_string(signal);
}

}  // namespace

void handleEndingSignals() {
    status::setLastAct(finishOutputsAtSignal);
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<int> ending = {SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM,
                               SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) ending.push_back(s);
    for (const int s : ending) {
        const std::string line = "kelvano: ended by " + nameOf(s) + "\n";
        // The array starts zeroed and its last byte is never copied over, so a cut line still ends
        // in NUL.
        std::strncpy(endedBy[s], line.c_str(), sizeof endedBy[s] - 1);
        struct sigaction action{}, before{};
        action.sa_handler = onEndingSignal;
        sigfillset(&action.sa_mask);  // one signal's ending is not cut short by another's
        action.sa_flags = SA_RESTART;
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}

void leaveClosingSignalsToTheWindow() {
    for (const int s : {SIGINT, SIGTERM}) {
        struct sigaction before{};
        // A signal ignored from the start does not have this handler, and so stays ignored.
        if (sigaction(s, nullptr, &before) == 0 && before.sa_handler == onEndingSignal) std::signal(s, SIG_DFL);
    }
}

void keepTheStatusOnAClosedPipe() { std::signal(SIGPIPE, SIG_IGN); }

void openClosedStandardStreams() {
    // Must go upwards: with 0 and 2 closed, open returns 0 first, then 2.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            // The lowest free descriptor: this one, the ones below being open.
            [[maybe_unused]] const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        }
}

#include "frontends/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "frontends/status/last_words.h"
#include "pc/machine.h"

namespace terminal {

namespace {

// The alternate screen, the cursor hidden, and no wrapping at the right
// edge, so that a character in the last cell never scrolls the picture.
constexpr char ENTER_SCREEN[] = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[2J";
constexpr char LEAVE_SCREEN[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr int ANSWER_WAIT_MS = 300;  // for the device attributes
constexpr char DEVICE_ATTRIBUTES_QUERY[] = "\x1b[c";
// Whether the terminal takes an image of kitty's: one pixel, which it checks
// and then forgets. A terminal of kitty's protocol answers "OK" to it, others
// say nothing.
constexpr char KITTY_QUERY[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr char KITTY_QUERY_ID[] = ",i=31,";  // among the answer's keys

// What the signal handlers need, set before they are installed.
struct Saved {
    termios modes{};
    int input = STDIN_FILENO, output = STDOUT_FILENO;
    volatile sig_atomic_t active = 0;
    int wakeRead = -1, wakeWrite = -1;  // a resize or a return from a stop wakes the wait
    // Messages to stderr while the game runs would land in the picture: when
    // stderr is a terminal they are held in a file and written out after.
    int heldErrors = -1, errorsTerminal = -1;
    char farewell[4096] = {};
    size_t farewellSize = 0;
};
Saved saved;

// Every signal whose default ends the program, but those ignored when the
// session starts (nohup's SIGHUP, or SIGXFSZ when a file's size limit is to
// be a write fault), and the real-time ones, added when the session starts.
constexpr int ENDING_SIGNALS[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,   SIGBUS,  SIGFPE, SIGILL,
                                  SIGABRT, SIGTRAP, SIGSYS,  SIGUSR1, SIGUSR2,   SIGPIPE, SIGALRM, SIGXCPU,
                                  SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSTKFLT};
// What each signal did before the session: a program's own handler takes
// over once the terminal is restored.
struct sigaction before[NSIG];
bool caught[NSIG];

// Only async-signal-safe calls here and below: the handlers use them.
void holdErrors() {
    if (saved.heldErrors < 0) return;
    [[maybe_unused]] const int emptied = ftruncate(saved.heldErrors, 0);
    lseek(saved.heldErrors, 0, SEEK_SET);
    dup2(saved.heldErrors, STDERR_FILENO);
}

void releaseErrors() {
    if (saved.heldErrors < 0) return;
    dup2(saved.errorsTerminal, STDERR_FILENO);
    lseek(saved.heldErrors, 0, SEEK_SET);
    char buffer[512];
    ssize_t n;
    while ((n = read(saved.heldErrors, buffer, sizeof buffer)) > 0)
        status::writeAll(STDERR_FILENO, {buffer, static_cast<size_t>(n)});
}

void leaveScreen() {
    if (!saved.active) return;
    saved.active = 0;
    status::writeAll(saved.output, {LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1});
    tcsetattr(saved.input, TCSAFLUSH, &saved.modes);
    releaseErrors();
}

void enterScreen() {
    termios raw = saved.modes;
    // Characters one by one without echo; Ctrl+C and Ctrl+Z stay signals.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON | INLCR | IGNCR | ISTRIP);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(saved.input, TCSAFLUSH, &raw);
    status::writeAll(saved.output, {ENTER_SCREEN, sizeof ENTER_SCREEN - 1});
    holdErrors();
    saved.active = 1;
}

void wake() {
    const char c = 'w';
    const int keep = errno;
    [[maybe_unused]] const ssize_t n = ::write(saved.wakeWrite, &c, 1);
    errno = keep;
}

void onEndingSignal(int signal) {
    leaveScreen();
    if (signal == SIGINT) status::writeAll(STDOUT_FILENO, {saved.farewell, saved.farewellSize});
    const auto handler = before[signal].sa_handler;
    if (handler != SIG_DFL && handler != SIG_IGN && !(before[signal].sa_flags & SA_SIGINFO)) {
        handler(signal);
        return;
    }
    status::sayLastWords();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void catchEndingSignals() {
    struct sigaction action{};
    action.sa_handler = onEndingSignal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    const auto take = [&](int s) {
        caught[s] = sigaction(s, nullptr, &before[s]) == 0 && before[s].sa_handler != SIG_IGN &&
                    sigaction(s, &action, nullptr) == 0;
    };
    for (const int s : ENDING_SIGNALS) take(s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) take(s);
}

void giveBackEndingSignals() {
    for (int s = 1; s < NSIG; ++s)
        if (caught[s]) sigaction(s, &before[s], nullptr);
    std::fill(std::begin(caught), std::end(caught), false);
}

void onStop(int) {
    const bool wasActive = saved.active;
    leaveScreen();
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the program stops here until continued
    std::signal(SIGTSTP, onStop);
    if (wasActive) {
        enterScreen();
        wake();
    }
}

void onResize(int) { wake(); }

void restoreAtExit() { leaveScreen(); }

}  // namespace

bool TerminalSession::onStandardStreams() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

int TerminalSession::openControlling() { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); }

bool TerminalSession::available() {
    if (onStandardStreams()) return true;
    const int tty = openControlling();
    if (tty < 0) return false;
    close(tty);
    return true;
}

TerminalSession::TerminalSession(int input, int output) {
    saved.input = input;
    saved.output = output;
    tcgetattr(input, &saved.modes);
    int pipeEnds[2];
    if (pipe(pipeEnds) == 0) {
        for (const int fd : pipeEnds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        saved.wakeRead = pipeEnds[0];
        saved.wakeWrite = pipeEnds[1];
    }
    if (isatty(STDERR_FILENO)) {
        saved.heldErrors = memfd_create("kelvano-stderr", MFD_CLOEXEC);
        if (saved.heldErrors >= 0) saved.errorsTerminal = dup(STDERR_FILENO);
    }
    static bool registered = false;
    if (!registered) std::atexit(restoreAtExit);
    registered = true;
    catchEndingSignals();
    std::signal(SIGTSTP, onStop);
    std::signal(SIGWINCH, onResize);
    enterScreen();
}

TerminalSession::~TerminalSession() {
    restore();
    giveBackEndingSignals();
    std::signal(SIGTSTP, SIG_DFL);
    std::signal(SIGWINCH, SIG_DFL);
    for (int* fd : {&saved.wakeRead, &saved.wakeWrite, &saved.heldErrors, &saved.errorsTerminal}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void TerminalSession::restore() { leaveScreen(); }

std::string_view farewellWithin(std::string_view text, size_t room) {
    if (text.size() <= room) return text;
    const size_t cut = text.size() - room;
    if (text[cut - 1] == '\n') return text.substr(cut);
    const size_t next = text.find('\n', cut);
    return next == std::string_view::npos || next + 1 == text.size() ? text.substr(cut) : text.substr(next + 1);
}

void TerminalSession::setFarewell(std::string_view line) {
    const std::string_view kept = farewellWithin(line, sizeof saved.farewell);
    saved.farewellSize = kept.size();
    std::copy_n(kept.data(), kept.size(), saved.farewell);
}

void TerminalSession::write(std::string_view bytes) const { status::writeAll(saved.output, bytes); }

TerminalSession::Size TerminalSession::size() const {
    Size s;
    winsize w{};
    if (ioctl(saved.output, TIOCGWINSZ, &w) == 0 && w.ws_col > 0 && w.ws_row > 0) {
        // A terminal may claim any size up to 65535 x 65535: beyond what any
        // screen shows, the picture keeps to what one could.
        s.columns = std::min<int>(w.ws_col, Size::MOST_COLUMNS);
        s.rows = std::min<int>(w.ws_row, Size::MOST_ROWS);
        if (w.ws_xpixel > 0 && w.ws_ypixel > 0) {
            s.cellWidth = w.ws_xpixel / w.ws_col;
            s.cellHeight = w.ws_ypixel / w.ws_row;
        }
    }
    return s;
}

TerminalSession::Events TerminalSession::wait(int timeoutMs) {
    Events events;
    pollfd fds[2] = {{saved.input, POLLIN, 0}, {saved.wakeRead, POLLIN, 0}};
    const int n = poll(fds, saved.wakeRead >= 0 ? 2 : 1, timeoutMs);
    if (n <= 0) return events;  // the time is up, or a signal came between
    if (fds[1].revents & POLLIN) {
        char drain[64];
        while (read(saved.wakeRead, drain, sizeof drain) > 0) {
        }
        events.changed = true;
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[256];
        const ssize_t got = read(saved.input, buffer, sizeof buffer);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) throw RunEnded{1, "the terminal was closed"};
        if (got > 0) events.bytes.assign(buffer, static_cast<size_t>(got));
    }
    return events;
}

ImageProtocol TerminalSession::drawsImages(std::string& typeahead, bool askKitty) {
    write(std::string(askKitty ? KITTY_QUERY : "") + DEVICE_ATTRIBUTES_QUERY);
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(ANSWER_WAIT_MS);
    std::string got;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) break;
        got += wait(static_cast<int>(left)).bytes;
        if (const auto answer = readImageAnswer(got)) {
            typeahead += answer->typed;
            return answer->protocol;
        }
    }
    typeahead += got;
    return ImageProtocol::none;
}

std::optional<ImageAnswer> readImageAnswer(std::string_view got) {
    const size_t start = got.find("\x1b[?");
    if (start == std::string_view::npos) return std::nullopt;
    const size_t end = got.find('c', start);
    if (end == std::string_view::npos) return std::nullopt;
    ImageAnswer answer;
    // "ESC [ ? 62 ; 4 ; 22 c": attribute 4 is sixel graphics.
    const std::string attributes = ";" + std::string(got.substr(start + 3, end - start - 3)) + ";";
    if (attributes.find(";4;") != std::string::npos) answer.protocol = ImageProtocol::sixels;
    answer.typed = std::string(got.substr(0, start)) + std::string(got.substr(end + 1));
    // "ESC _ G i=31 ; OK ESC \\" to the query, or an error in place of OK.
    const size_t apc = answer.typed.find("\x1b_G");
    const size_t st = apc == std::string::npos ? apc : answer.typed.find("\x1b\\", apc);
    if (st != std::string::npos && st < start) {
        const std::string reply = answer.typed.substr(apc + 3, st - apc - 3);
        const size_t semicolon = reply.find(';');
        const std::string keys = "," + reply.substr(0, semicolon) + ",";
        if (semicolon != std::string::npos && reply.substr(semicolon + 1) == "OK" &&
            keys.find(KITTY_QUERY_ID) != std::string::npos)
            answer.protocol = ImageProtocol::kitty;
        answer.typed.erase(apc, st + 2 - apc);
    }
    return answer;
}

bool asksForKitty(const char* term, const char* tmux) {
    const std::string_view t = term ? term : "";
    return t != "linux" && t.rfind("screen", 0) != 0 && t.rfind("tmux", 0) != 0 && !(tmux && *tmux);
}

}  // namespace terminal

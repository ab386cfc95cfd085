/*
 * Starts an X server as a child process, learns its display number through a pipe, and keeps an
 * Xlib connection to it, separate from SDL's own. The queries about windows, the manager and the
 * pixels go over that connection, so they need a constructed object on which stop() has not yet
 * run. SDL's window is found by its X11 id, which means the same on either connection to the
 * server.
 */
#include "frontends/window/xvfb.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace window {

namespace {

Display* server(void* display) { return static_cast<Display*>(display); }

}  // namespace

Xvfb::Xvfb() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("no pipe for Xvfb");
    pid_ = fork();
    if (pid_ == 0) {
        close(pipeEnds[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(pipeEnds[1]);
        const std::string screen = std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + "x24";
        // The pipe's write end stays open across the exec, so its number can be handed over for
        // the server to report on.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // With this copy open, the read below would never see end of file if the child died without
    // writing, and would wait forever.
    close(pipeEnds[1]);
    // Xvfb writes its display's number once it takes connections.
    std::string number;
    char c;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipeEnds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) throw std::runtime_error("cannot reach Xvfb on " + name_);
}

Xvfb::~Xvfb() { stop(); }

void Xvfb::stop() {
    // Disconnects before the kill, since Xlib by default exits the whole process when it finds its
    // server gone. The cleared members make a second call, as from the destructor, do nothing.
    if (display_) XCloseDisplay(server(display_));
    display_ = nullptr;
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

Xvfb::Geometry Xvfb::geometry(SDL_Window* window) const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    Display* d = server(display_);
    XSync(d, False);
    XWindowAttributes a{};
    XGetWindowAttributes(d, info.info.x11.window, &a);
    int x = 0, y = 0;
    Window child;
    // The attributes' own x and y are relative to the parent, which may be a manager's frame. A
    // window at (4, 20) inside a borderless frame at (100, 50) comes out as (104, 70).
    XTranslateCoordinates(d, info.info.x11.window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

bool Xvfb::framed(SDL_Window* window) const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* d = server(display_);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, info.info.x11.window, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    return parent != root;
}

bool Xvfb::managed(bool namesItself) const {
    Display* d = server(display_);
    XWindowAttributes root{};
    // X grants this mask on the root to one client at a time, and all_event_masks gathers every
    // client's selection, so its presence shows a manager.
    if (!XGetWindowAttributes(d, DefaultRootWindow(d), &root) || !(root.all_event_masks & SubstructureRedirectMask))
        return false;
    if (!namesItself) return true;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* value = nullptr;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    // A missing property also returns Success, with a count of 0.
    const bool named = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format,
                                          &count, &left, &value) == Success && count == 1;
    if (value) XFree(value);
    return named;
}

std::vector<uint32_t> Xvfb::screen() const {
    Display* d = server(display_);
    XSync(d, False);
    XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, WIDTH, HEIGHT, AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels(static_cast<size_t>(WIDTH * HEIGHT));
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            pixels[static_cast<size_t>(y * WIDTH + x)] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixels;
}

}  // namespace window

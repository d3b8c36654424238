// SPDX-License-Identifier: GPL-3.0-or-later
// A keystroke as the learner feels it: from the key event the X server gets
// (synthesised with XTEST, as a keyboard would) to the first damage of the
// program's window (XDamage), that is, until new pixels are on their way to the
// screen. Also the time until the window is quiet again, and the time from Esc
// to the end of the process.
//
//   qinghe_keystroke_timer [--click X,Y] [--code CODE] [--rounds N] [--hold MS] [--close]
//                          -- program [args...]
//
// Also the start-up as seen from outside: launch to the window mapped
// (window_ms) and to the window settled, its last damage before 300 ms without
// any (settled_ms). --hold keeps the program running that long after settling;
// --close ends it with WM_DELETE_WINDOW instead of Esc (for programs that do not
// close on Esc). The program may be started through a wrapper such as
// /usr/bin/time: a window of the wrapper's child counts as the program's.
//
// The program is started, its first big window waited for and left to settle.
// --click presses the mouse there (window coordinates) to choose a list, then
// CODE (the code of every item of that list) is typed --rounds times: every
// letter but the last is an accepted keystroke, the last one completes the code
// and brings the next item. At the end Esc is pressed and the process's end
// timed. Prints key=value lines: medians, minima and maxima in ms.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

struct Session {
    Display* dpy = nullptr;
    int damageEvent = 0;
    Window window = 0;
    Damage damage = 0;
    pid_t child = -1;
};

[[noreturn]] void Fail(Session& s, const char* why) {
    std::fprintf(stderr, "keystroke_timer: %s\n", why);
    if (s.child > 0) kill(s.child, SIGKILL);
    std::exit(3);
}

// Waits for the next event until `deadline`; false on timeout.
bool NextEvent(Session& s, XEvent& ev, double deadline) {
    while (XPending(s.dpy) == 0) {
        const double left = deadline - NowMs();
        if (left <= 0) return false;
        pollfd p{ConnectionNumber(s.dpy), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left) + 1);
    }
    XNextEvent(s.dpy, &ev);
    return true;
}

bool IsDamage(const Session& s, const XEvent& ev) { return ev.type == s.damageEvent + XDamageNotify; }

// Damage seen so far is cleared, so the next change reports again.
void Rearm(Session& s) { XDamageSubtract(s.dpy, s.damage, None, None); }

// Time of the first damage after `start`, and of the last one before `quietMs` without any.
struct Response {
    double first = -1, last = -1;
};

Response Watch(Session& s, double start, double quietMs, double timeoutMs) {
    Response r;
    double deadline = start + timeoutMs;
    XEvent ev;
    while (NextEvent(s, ev, deadline)) {
        if (!IsDamage(s, ev)) continue;
        const double t = NowMs() - start;
        if (r.first < 0) r.first = t;
        r.last = t;
        Rearm(s);
        XFlush(s.dpy);
        deadline = NowMs() + quietMs;
    }
    return r;
}

void Settle(Session& s, double quietMs, double timeoutMs) {
    Rearm(s);
    XFlush(s.dpy);
    Watch(s, NowMs(), quietMs, timeoutMs);
}

void Key(Session& s, KeySym sym, bool press) {
    XTestFakeKeyEvent(s.dpy, XKeysymToKeycode(s.dpy, sym), press ? True : False, CurrentTime);
    XFlush(s.dpy);
}

pid_t ParentOf(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (f == nullptr) return -1;
    int ppid = -1;
    // pid (comm) state ppid: the name may hold spaces, so read past its closing parenthesis
    char buf[512];
    const size_t got = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[got] = '\0';
    if (const char* close = std::strrchr(buf, ')')) std::sscanf(close + 1, " %*c %d", &ppid);
    return ppid;
}

void AskToClose(Session& s) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = s.window;
    ev.xclient.message_type = XInternAtom(s.dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(s.dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(s.dpy, s.window, False, NoEventMask, &ev);
    XFlush(s.dpy);
}

Window FindProgramWindow(Session& s, double timeoutMs) {
    const Atom pidAtom = XInternAtom(s.dpy, "_NET_WM_PID", False);
    const double deadline = NowMs() + timeoutMs;
    XEvent ev;
    while (NextEvent(s, ev, deadline)) {
        if (ev.type != MapNotify) continue;
        const Window w = ev.xmap.window;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(s.dpy, w, &a) || a.width < 64 || a.height < 64) continue;
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, rest = 0;
        unsigned char* data = nullptr;
        bool ours = true;  // a program that does not say its pid is taken at its word
        if (XGetWindowProperty(s.dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &rest, &data) ==
                Success &&
            data != nullptr) {
            if (n == 1 && format == 32) {
                const auto pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
                ours = pid == s.child || ParentOf(pid) == s.child;
            }
            XFree(data);
        }
        if (ours) return w;
    }
    return 0;
}

struct Stats {
    std::vector<double> v;
    void add(double x) {
        if (x >= 0) v.push_back(x);
    }
    void print(const char* name) {
        if (v.empty()) {
            std::printf("%s_n=0\n", name);
            return;
        }
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        std::printf(
            "%s_ms=%.3f %s_min=%.3f %s_max=%.3f %s_n=%zu\n", name, median, name, v.front(), name, v.back(), name, n);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int clickX = -1, clickY = -1, rounds = 50, hold = 0;
    bool close = false;
    std::string code;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--click") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d,%d", &clickX, &clickY) != 2) return 2;
        } else if (std::strcmp(argv[i], "--code") == 0 && i + 1 < argc) {
            code = argv[++i];
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--hold") == 0 && i + 1 < argc) {
            hold = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--close") == 0) {
            close = true;
        } else {
            std::fprintf(stderr, "usage: %s [--click X,Y] [--code CODE] [--rounds N] -- program [args...]\n", argv[0]);
            return 2;
        }
    }
    if (i + 1 >= argc) return 2;
    char** command = argv + i + 1;

    Session s;
    s.dpy = XOpenDisplay(nullptr);
    if (s.dpy == nullptr) Fail(s, "cannot open the display");
    int error = 0, major = 0, minor = 0;
    if (!XDamageQueryExtension(s.dpy, &s.damageEvent, &error)) Fail(s, "no DAMAGE extension");
    if (!XTestQueryExtension(s.dpy, &error, &error, &major, &minor)) Fail(s, "no XTEST extension");
    XSelectInput(s.dpy, DefaultRootWindow(s.dpy), SubstructureNotifyMask);
    XSync(s.dpy, False);

    const double launched = NowMs();
    s.child = fork();
    if (s.child < 0) Fail(s, "fork failed");
    if (s.child == 0) {
        execvp(command[0], command);
        _exit(127);
    }
    s.window = FindProgramWindow(s, 10000);
    if (s.window == 0) Fail(s, "no window appeared");
    const double mapped = NowMs() - launched;
    s.damage = XDamageCreate(s.dpy, s.window, XDamageReportNonEmpty);
    XWindowAttributes a{};
    XGetWindowAttributes(s.dpy, s.window, &a);
    int rootX = 0, rootY = 0;
    Window ignored = 0;
    XTranslateCoordinates(s.dpy, s.window, DefaultRootWindow(s.dpy), 0, 0, &rootX, &rootY, &ignored);
    // The pointer over the window: without a window manager the focus follows it.
    XTestFakeMotionEvent(s.dpy, -1, rootX + a.width / 2, rootY + a.height - 8, CurrentTime);
    XFlush(s.dpy);
    const Response startup = Watch(s, launched, 300, 10000);  // start-up done, first item on screen
    std::printf("window_ms=%.3f settled_ms=%.3f\n", mapped, std::max(mapped, startup.last));
    std::fflush(stdout);
    if (hold > 0) usleep(static_cast<useconds_t>(hold) * 1000);
    XSetInputFocus(s.dpy, s.window, RevertToPointerRoot, CurrentTime);
    if (clickX >= 0) {
        XTestFakeMotionEvent(s.dpy, -1, rootX + clickX, rootY + clickY, CurrentTime);
        XTestFakeButtonEvent(s.dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(s.dpy, 1, False, CurrentTime);
        XFlush(s.dpy);
        Settle(s, 300, 5000);
    }

    Stats accepted, acceptedQuiet, completing, completingQuiet, exitTime;
    for (int round = 0; round < rounds && !code.empty(); ++round) {
        for (size_t k = 0; k < code.size(); ++k) {
            const KeySym sym = XStringToKeysym(std::string(1, code[k]).c_str());
            Rearm(s);
            XSync(s.dpy, False);
            const double start = NowMs();
            Key(s, sym, true);
            const Response r = Watch(s, start, 30, 2000);
            Key(s, sym, false);
            const bool last = k + 1 == code.size();
            (last ? completing : accepted).add(r.first);
            (last ? completingQuiet : acceptedQuiet).add(r.last);
            if (r.first < 0) std::fprintf(stderr, "keystroke_timer: no damage after '%c'\n", code[k]);
            Settle(s, 20, 1000);
        }
    }

    const double start = NowMs();
    if (close) {
        AskToClose(s);
    } else {
        Key(s, XK_Escape, true);
        Key(s, XK_Escape, false);
    }
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(s.child, &status, WNOHANG);
        if (done == s.child) break;
        if (NowMs() - start > 5000) Fail(s, "the program did not end after Esc");
        usleep(200);
    }
    exitTime.add(NowMs() - start);

    if (code.empty()) rounds = 0;
    accepted.print("accepted");
    acceptedQuiet.print("accepted_quiet");
    completing.print("completing");
    completingQuiet.print("completing_quiet");
    exitTime.print("exit");
    XCloseDisplay(s.dpy);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

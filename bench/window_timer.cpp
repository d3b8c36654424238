// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a command and reports how long it takes until its first top-level
// window is mapped on the X server named by DISPLAY. It watches the root
// window's structure events itself, so any program can be timed the same way,
// whatever toolkit it uses. Optionally it keeps the program running for a
// while after that, then asks the window to close (WM_DELETE_WINDOW) and waits
// for the command to end, so a wrapper such as /usr/bin/time -v can report.
//
//   qinghe_window_timer [--hold MS] [--timeout MS] -- command [args...]
//
// Prints "window_ms=<ms>" on stdout. Exit code: the command's, or 3 when no
// window appeared in time.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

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

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

// Small helper windows (selection owners, input-method stubs) are no "first window".
bool LooksLikeAppWindow(xcb_connection_t* c, xcb_window_t w) {
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const bool big = g && g->width >= 64 && g->height >= 64;
    std::free(g);
    return big;
}

void AskToClose(xcb_connection_t* c, xcb_window_t w) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = Atom(c, "WM_PROTOCOLS");
    m.data.data32[0] = Atom(c, "WM_DELETE_WINDOW");
    m.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(c);
}

// Waits for the child until the deadline; true when it has ended.
bool WaitChild(pid_t pid, double deadline, int& status) {
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0) return true;
        if (NowMs() >= deadline) return false;
        usleep(2000);
    }
}

int Usage() {
    std::fprintf(stderr, "usage: qinghe_window_timer [--hold MS] [--timeout MS] -- command [args...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int holdMs = 0;
    int timeoutMs = 20000;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string a = argv[first];
        if (a == "--") {
            ++first;
            break;
        }
        if ((a == "--hold" || a == "--timeout") && first + 1 < argc) {
            (a == "--hold" ? holdMs : timeoutMs) = std::atoi(argv[++first]);
            continue;
        }
        return Usage();
    }
    if (first >= argc) return Usage();

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "qinghe_window_timer: cannot connect to the X server\n");
        return 2;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t ck = xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t* e = xcb_request_check(c, ck)) {
        std::free(e);
        std::fprintf(stderr, "qinghe_window_timer: cannot watch the root window\n");
        return 2;
    }
    // Intern before the start, so no round trip falls inside the measurement.
    Atom(c, "WM_PROTOCOLS");
    Atom(c, "WM_DELETE_WINDOW");

    const double started = NowMs();
    const pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        setpgid(0, 0);  // its own group, so whatever it starts can be ended with it
        close(xcb_get_file_descriptor(c));
        execvp(argv[first], argv + first);
        std::perror("qinghe_window_timer: exec");
        _exit(127);
    }
    setpgid(pid, pid);

    const int fd = xcb_get_file_descriptor(c);
    xcb_window_t window = XCB_WINDOW_NONE;
    double mappedAt = 0;
    int status = 0;
    bool ended = false;
    while (window == XCB_WINDOW_NONE) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            if ((ev->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                auto* m = reinterpret_cast<xcb_map_notify_event_t*>(ev);
                const double at = NowMs();
                if (m->event == root && !m->override_redirect && LooksLikeAppWindow(c, m->window)) {
                    window = m->window;
                    mappedAt = at;
                }
            }
            std::free(ev);
            if (window != XCB_WINDOW_NONE) break;
        }
        if (window != XCB_WINDOW_NONE) break;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        if (NowMs() - started > timeoutMs) break;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 5);
        if (xcb_connection_has_error(c)) break;
    }

    if (window == XCB_WINDOW_NONE) {
        std::fprintf(stderr, "qinghe_window_timer: no window appeared\n");
        if (!ended) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        return 3;
    }
    std::printf("window_ms=%.2f\n", mappedAt - started);
    std::fflush(stdout);

    const double holdUntil = mappedAt + holdMs;
    while (NowMs() < holdUntil) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        usleep(5000);
    }
    if (!ended) {
        AskToClose(c, window);
        if (!WaitChild(pid, NowMs() + 5000, status)) {
            // It did not close on request: end its group, which leaves the wrapper to report.
            kill(-pid, SIGTERM);
            if (!WaitChild(pid, NowMs() + 3000, status)) {
                kill(-pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
    }
    xcb_disconnect(c);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

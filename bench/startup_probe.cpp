// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into qinghe_startup_bench beside the program's own entry (app/main.cpp),
// so the executable starts exactly like the program. This file only watches:
// an application event filter notes the steps of the start and, once the paint
// pass that first shows a diagram on the diagram canvas is done, prints the
// times and quits.
//
// Process start: before anything else the executable re-executes itself once,
// carrying the clock reading in the environment, so the measurement covers
// exec, dynamic loading and static initialisation of the timed process too.
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/widgets.h"

extern char** environ;

namespace {

constexpr const char* kClockVariable = "QINGHE_STARTUP_BENCH_T0_NS";

long long NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Marks {
    long long start = 0;        // just before the timed exec
    long long staticInit = 0;   // this file's static initialisation (libraries loaded)
    long long application = 0;  // QCoreApplication constructed
    long long shown = 0;        // main window shown
    long long activated = 0;    // main window activated
    long long diagram = 0;      // diagram canvas about to paint a diagram
    long long painted = 0;      // that paint pass done and flushed
} gMarks;

double Ms(long long at) { return at > 0 ? (at - gMarks.start) / 1e6 : -1.0; }

// Runs during static initialisation, before main.
struct ReExec {
    ReExec() {
        const char* t0 = std::getenv(kClockVariable);
        if (t0 == nullptr) {
            char value[32];
            std::snprintf(value, sizeof value, "%lld", NowNs());
            setenv(kClockVariable, value, 1);
            char self[4096];
            const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
            if (n > 0) {
                self[n] = '\0';
                // argv is not at hand yet; the program takes no arguments anyway.
                char* args[] = {self, nullptr};
                execve(self, args, environ);
            }
            std::fprintf(stderr, "qinghe_startup_bench: cannot re-execute; timing from static initialisation\n");
            gMarks.start = NowNs();
        } else {
            gMarks.start = std::atoll(t0);
            unsetenv(kClockVariable);  // not for anything the program starts
        }
        gMarks.staticInit = NowNs();
    }
} gReExec;

bool ShowsADiagram(const QImage& image) {
    if (image.isNull()) return false;
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != background) return true;
    }
    return false;
}

bool InMainWindow(const QObject* o) {
    const auto* w = qobject_cast<const QWidget*>(o);
    return w && w->window() && w->window()->objectName() == QLatin1String("MainWindow");
}

class StartupWatcher final : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (!gMarks.shown && object->objectName() == QLatin1String("MainWindow")) gMarks.shown = NowNs();
            break;
        case QEvent::WindowActivate:
            if (!gMarks.activated && object->objectName() == QLatin1String("MainWindow")) gMarks.activated = NowNs();
            break;
        case QEvent::Paint:
            if (!gMarks.diagram && object->objectName() == QString::fromUtf8("画板2") && InMainWindow(object)) {
                // The layout's canvases are our own class (no meta-object); 画板2 of the
                // main window is always one.
                const auto* canvas = static_cast<const platform::qt::detail::Canvas*>(object);
                if (ShowsADiagram(canvas->image())) {
                    gMarks.diagram = NowNs();
                    // The rest of this paint pass (the item, its code, the key frame) and
                    // its flush to the window system run before a posted call does.
                    QMetaObject::invokeMethod(
                        this,
                        [] {
                            gMarks.painted = NowNs();
                            Report();
                            QCoreApplication::quit();
                        },
                        Qt::QueuedConnection);
                }
            }
            break;
        default: break;
        }
        return false;
    }

    // Peak resident memory so far, from the kernel's own count.
    static long PeakRssKb() {
        long kb = -1;
        if (FILE* f = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f))
                if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
            std::fclose(f);
        }
        return kb;
    }

    static void Report() {
        std::printf(
            "startup_ms=%.2f libraries_ms=%.2f application_ms=%.2f shown_ms=%.2f activated_ms=%.2f "
            "diagram_ms=%.2f hwm_mb=%.1f\n",
            Ms(gMarks.painted),
            Ms(gMarks.staticInit),
            Ms(gMarks.application),
            Ms(gMarks.shown),
            Ms(gMarks.activated),
            Ms(gMarks.diagram),
            PeakRssKb() / 1024.0);
        std::fflush(stdout);
    }
};

void InstallWatcher() {
    gMarks.application = NowNs();
    QCoreApplication::instance()->installEventFilter(new StartupWatcher);
    // A start that never paints a diagram (no data, a message box) must not hang a benchmark run.
    QTimer::singleShot(20000, [] {
        std::fprintf(stderr, "qinghe_startup_bench: no diagram painted within 20 s\n");
        std::fflush(stderr);
        _exit(1);
    });
}

// Called by QCoreApplication's constructor, whoever creates it.
Q_COREAPP_STARTUP_FUNCTION(InstallWatcher)

struct ExitCheck {
    ~ExitCheck() {
        if (!gMarks.painted) {
            std::fprintf(stderr, "qinghe_startup_bench: the program ended before a diagram was painted\n");
            std::fflush(stderr);
            _exit(1);
        }
    }
} gExitCheck;

}  // namespace

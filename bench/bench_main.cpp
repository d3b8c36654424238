// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark entry: the program's own QApplication set-up (fonts, limits) on the
// offscreen platform, so no display is needed, then the registered benchmarks.
#include <benchmark/benchmark.h>

#include <QtGlobal>

#include "bench/drill_fixture.h"
#include "platform/qt/qt_toolkit.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    platform::qt::QtApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::ReleaseDrill();
    return 0;
}

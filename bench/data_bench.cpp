// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the twelve practice lists, choosing each list as its button does,
// and the data builder run as a whole on the Debian inputs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/drill_fixture.h"

extern char** environ;

namespace bench {
namespace {

// The bytes of one list as ChoosePracticeList takes them.
void ReadList(benchmark::State& state, const practice::PracticeList* list) {
    Drill& d = TheDrill();
    const std::string path = d.st.ProgramDir + practice::ListRelativePath(*list);
    std::string text;
    for (auto _ : state) {
        text = d.tk.readWholeFile(path);
        practice::CutAtTextEnd(text);
        benchmark::DoNotOptimize(text.data());
    }
    if (text.empty()) state.SkipWithError("the list is empty or missing");
    state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
    state.counters["items"] = list->mode == 99 ? static_cast<double>(practice::SplitListLines(text).size())
                                               : static_cast<double>(text.size() / (2 * list->mode));
}

// The click on a list button: read the list, reset the counters, show the first item.
void ChooseList(benchmark::State& state, const practice::PracticeList* list) {
    Drill& d = TheDrill();
    for (auto _ : state) d.choose(*list);
    if (d.st.CurrentItem.empty()) state.SkipWithError("no item was shown");
}

#ifdef QINGHE_BENCH_DATABUILDER
// The whole data builder into a fresh folder, as the build runs it.
void DataBuilder(benchmark::State& state) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "qinghe-bench-data";
    std::vector<std::string> args = {QINGHE_BENCH_DATABUILDER,
                                     "--rime",
                                     QINGHE_BENCH_RIME,
                                     "--unihan",
                                     QINGHE_BENCH_UNIHAN,
                                     "--font",
                                     QINGHE_BENCH_KAI_FONT,
                                     "--code-font",
                                     QINGHE_BENCH_CODE_FONT,
                                     "--roots",
                                     QINGHE_BENCH_ROOTS,
                                     "--out",
                                     out.string()};
    if (std::string(QINGHE_BENCH_SPLITS).size() > 0) {
        args.push_back("--splits");
        args.push_back(QINGHE_BENCH_SPLITS);
    }
    if (state.range(0) == 0) args.push_back("--no-pictures");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its summary line would break up the benchmark table; errors still show.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(out);
        state.ResumeTiming();
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the data builder failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
    std::filesystem::remove_all(out);
}
#endif

[[maybe_unused]] const bool registered = [] {
    for (const practice::PracticeList& list : practice::PracticeLists()) {
        const std::string name = std::string(list.folder) + "/" + list.file;
        benchmark::RegisterBenchmark(("ReadList/" + name).c_str(), ReadList, &list)->Unit(benchmark::kMicrosecond);
    }
    for (const practice::PracticeList& list : practice::PracticeLists()) {
        const std::string name = std::string(list.folder) + "/" + list.file;
        benchmark::RegisterBenchmark(("ChooseList/" + name).c_str(), ChooseList, &list)->Unit(benchmark::kMicrosecond);
    }
#ifdef QINGHE_BENCH_DATABUILDER
    benchmark::RegisterBenchmark("DataBuilder/whole", DataBuilder)
        ->ArgName("pictures")
        ->Arg(1)
        ->Arg(0)
        ->Iterations(3)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
#endif
    return true;
}();

}  // namespace
}  // namespace bench

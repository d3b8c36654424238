// SPDX-License-Identifier: GPL-3.0-or-later
// How the cost of a completing keystroke and of choosing a list grows with the
// list: lists of 1,000 to 1,000,000 items in every mode, made of the shipped
// list's items over and over, so that every item has its pictures and codes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/drill_fixture.h"
#include "platform/gbk.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kModeButtons[] = {"按钮7", "按钮10", "按钮11", "按钮12", "按钮14"};
constexpr const char* kFolder = "bench-scaling";  // beside the data, removed at the end

fs::path AppDir() { return fs::path(QINGHE_BENCH_APP_DIR); }

// Removes the made lists when the benchmark program ends.
struct MadeLists {
    ~MadeLists() {
        std::error_code ignored;
        fs::remove_all(AppDir() / kFolder, ignored);
    }
    std::map<std::string, std::string> made;  // name -> relative GBK path
};
MadeLists& Made() {
    static MadeLists m;
    return m;
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The list of `items` items for the list button's mode; made once per run.
const std::string& ScaledList(const practice::PracticeList& list, long items) {
    const std::string name = "mode" + std::to_string(list.mode) + "-" + std::to_string(items) + ".txt";
    auto& made = Made().made;
    if (auto it = made.find(name); it != made.end()) return it->second;

    std::string shipped = ReadAll(AppDir() / list.folder / list.file);
    practice::CutAtTextEnd(shipped);
    std::vector<std::string_view> pieces;
    if (list.mode == 99) {
        for (auto line : practice::SplitListLines(shipped))
            if (!line.empty()) pieces.push_back(line);
    } else {
        const size_t w = 2 * static_cast<size_t>(list.mode);
        for (size_t at = 0; at + w <= shipped.size(); at += w) pieces.emplace_back(shipped.data() + at, w);
    }
    if (pieces.empty()) {
        std::fprintf(stderr, "qinghe_bench: the shipped list %s has no items\n", list.folder);
        std::exit(1);
    }
    std::string text;
    for (long i = 0; i < items; ++i) {
        text += pieces[static_cast<size_t>(i) % pieces.size()];
        if (list.mode == 99) text += "\r\n";
    }
    fs::create_directories(AppDir() / kFolder);
    std::ofstream(AppDir() / kFolder / name, std::ios::binary) << text;
    return made[name] = std::string(kFolder) + platform::kPathSeparator + name;
}

void Completing(benchmark::State& state, const practice::PracticeList* list) {
    Drill& d = TheDrill();
    const std::string& path = ScaledList(*list, state.range(0));
    practice::ChoosePracticeList(d.st, d.sv, path, list->mode);
    const int before = d.st.CompletedCount;
    for (auto _ : state) {
        state.PauseTiming();
        d.nextItemWithCode(1);
        const char last = d.typeAllButLast();
        state.ResumeTiming();
        d.type(last);
    }
    if (d.st.CompletedCount < before + static_cast<int>(state.iterations()))
        state.SkipWithError("a keystroke did not complete its code");
}

// What a click on the list button does: read, index, reset, the first item.
void Choose(benchmark::State& state, const practice::PracticeList* list) {
    Drill& d = TheDrill();
    const std::string& path = ScaledList(*list, state.range(0));
    for (auto _ : state) practice::ChoosePracticeList(d.st, d.sv, path, list->mode);
    if (d.st.CurrentItem.empty()) state.SkipWithError("no item was picked");
}

[[maybe_unused]] const bool registered = [] {
    for (const char* button : kModeButtons) {
        const practice::PracticeList* list = &ListOf(button);
        const std::string mode = "/mode" + std::to_string(list->mode);
        benchmark::RegisterBenchmark(("Scaling/completing" + mode).c_str(), Completing, list)
            ->RangeMultiplier(10)
            ->Range(1000, 1000000)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Scaling/choose" + mode).c_str(), Choose, list)
            ->RangeMultiplier(10)
            ->Range(1000, 1000000)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
}  // namespace bench

// SPDX-License-Identifier: GPL-3.0-or-later
// The drill's hot paths on the real data folder: picking and showing an item,
// the code lookups, keystrokes in the code box, the lookup window, and the
// steps they are made of (table open, one lookup, one picture).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <memory>
#include <string>

#include "bench/drill_fixture.h"
#include "dictionary/dictionary.h"
#include "platform/gbk.h"

namespace bench {
namespace {

// One list per item mode: characters, words of two, three and four characters, longer words.
constexpr const char* kModeButtons[] = {"按钮7", "按钮10", "按钮11", "按钮12", "按钮14"};

std::string NameOf(const char* what, const practice::PracticeList& list) {
    return std::string(what) + "/" + list.folder + "(mode " + std::to_string(list.mode) + ")";
}

void ShowNextItem(benchmark::State& state, const practice::PracticeList* list) {
    Drill& d = TheDrill();
    d.choose(*list);
    for (auto _ : state) practice::ShowNextItem(d.st, d.sv);
    if (d.st.CurrentItem.empty() || d.st.ExpectedCode.empty()) state.SkipWithError("no item or no code was shown");
}

void ShowItemCode(benchmark::State& state, const practice::PracticeList* list) {
    Drill& d = TheDrill();
    const std::vector<std::string> items = PickItems(d, *list, 512);
    size_t i = 0;
    for (auto _ : state) dictionary::ShowItemCode(d.st, d.sv, items[i++ % items.size()]);
    if (d.st.ExpectedCode.empty()) state.SkipWithError("the last item got no code");
}

// A letter the code box takes without completing the code: every letter of a
// four-letter word code but the last.
void AcceptedKeystroke(benchmark::State& state, bool repaint) {
    Drill& d = TheDrill();
    d.choose(ListOf("按钮12"));
    d.nextItemWithCode(4);
    const std::string code = d.st.ExpectedCode;
    const int before = d.st.CompletedCount;
    d.tk.setContent(ui::main::kEdit1, "");
    size_t typed = 0;
    for (auto _ : state) {
        if (typed == code.size() - 1) {
            state.PauseTiming();
            d.tk.setContent(ui::main::kEdit1, "");
            typed = 0;
            state.ResumeTiming();
        }
        d.type(code[typed++]);
        if (repaint) d.settle();
    }
    if (d.st.CompletedCount != before || d.codeBox()->text().size() != static_cast<qsizetype>(typed))
        state.SkipWithError("a keystroke was refused or completed the code");
}

// The letter that completes the code: the next item comes with it.
void CompletingKeystroke(benchmark::State& state, const practice::PracticeList* list, bool repaint) {
    Drill& d = TheDrill();
    d.choose(*list);
    const int before = d.st.CompletedCount;
    for (auto _ : state) {
        state.PauseTiming();
        d.nextItemWithCode(1);
        const char last = d.typeAllButLast();
        state.ResumeTiming();
        d.type(last);
        if (repaint) d.settle();
    }
    if (d.st.CompletedCount < before + static_cast<int>(state.iterations()))
        state.SkipWithError("a keystroke did not complete its code");
    if (!d.codeBox()->text().isEmpty()) state.SkipWithError("the code box was not emptied");
}

// One lookup in the lookup window: the button click with a character in the box.
void LookupWindowLookup(benchmark::State& state) {
    Drill& d = TheDrill();
    const std::vector<std::string> characters = PickItems(d, ListOf("按钮7"), 512);
    d.openLookupWindow();
    size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.tk.setContent(ui::lookup::kEdit1, characters[i++ % characters.size()]);
        state.ResumeTiming();
        d.clickLookupButton();
    }
    if (d.tk.caption(ui::lookup::kFull).empty() || !d.tk.content(ui::lookup::kEdit1).empty())
        state.SkipWithError("the lookup showed no full code");
}

void TableOpenClose(benchmark::State& state) {
    Drill& d = TheDrill();
    const std::string path = dictionary::TablePath(d.st);
    for (auto _ : state) {
        if (!d.store.open(path)) {
            state.SkipWithError("the table did not open");
            break;
        }
        d.store.close();
    }
}

// One character looked up in an open table and its four code fields read.
void TableLookup(benchmark::State& state) {
    Drill& d = TheDrill();
    const std::vector<std::string> characters = PickItems(d, ListOf("按钮7"), 512);
    if (!d.store.open(dictionary::TablePath(d.st))) {
        state.SkipWithError("the table did not open");
        return;
    }
    size_t i = 0;
    benchmark::IterationCount found = 0;
    for (auto _ : state) {
        d.store.goFirst();
        if (d.store.find({1, characters[i++ % characters.size()]})) {
            ++found;
            for (int field = 2; field <= 5; ++field) benchmark::DoNotOptimize(d.store.readField(field));
        }
    }
    d.store.close();
    if (found != state.iterations()) state.SkipWithError("a character was not found");
}

// One diagram picture read from disk and decoded.
void LoadPicture(benchmark::State& state) {
    Drill& d = TheDrill();
    std::vector<std::string> paths;
    for (const std::string& c : PickItems(d, ListOf("按钮7"), 512))
        paths.push_back(practice::DiagramPath(d.st.ProgramDir, c));
    size_t i = 0;
    for (auto _ : state) {
        auto picture = d.tk.loadPicture(paths[i++ % paths.size()]);
        if (!picture) {
            state.SkipWithError("a picture did not load");
            break;
        }
    }
}

// One diagram picture loaded, drawn on the diagram canvas and released, as ShowNextItem does it.
void DrawPicture(benchmark::State& state) {
    Drill& d = TheDrill();
    std::vector<std::string> paths;
    for (const std::string& c : PickItems(d, ListOf("按钮7"), 512))
        paths.push_back(practice::DiagramPath(d.st.ProgramDir, c));
    size_t i = 0;
    for (auto _ : state) {
        if (auto picture = d.tk.loadPicture(paths[i++ % paths.size()]))
            d.tk.drawPicture(ui::main::kCanvasDiagrams, *picture, 0, 0);
    }
}

// Start-up steps that run once per process: the keyboard chart decoded from the
// program's resources, and a whole main window built and shown by a fresh toolkit
// (fonts are warm by then, so this is the widgets' own share).
void DecodeKeyboardChart(benchmark::State& state) {
    for (auto _ : state) {
        QImage chart(QStringLiteral(":/qinghe/keyboard_chart.ppm"));
        if (chart.isNull()) {
            state.SkipWithError("no keyboard chart among the resources");
            break;
        }
    }
}

void BuildMainWindow(benchmark::State& state) {
    for (auto _ : state) {
        platform::qt::QtToolkit tk;
        if (!tk.loadWindow(ui::WindowId::Main, false)) {
            state.SkipWithError("the main window did not load");
            break;
        }
        QCoreApplication::processEvents();  // shown and painted once
    }
}

[[maybe_unused]] const bool registered = [] {
    for (const char* button : kModeButtons) {
        const practice::PracticeList* list = &ListOf(button);
        benchmark::RegisterBenchmark(NameOf("ShowNextItem", *list).c_str(), ShowNextItem, list)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const char* button : kModeButtons) {
        const practice::PracticeList* list = &ListOf(button);
        benchmark::RegisterBenchmark(NameOf("ShowItemCode", *list).c_str(), ShowItemCode, list)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("Keystroke/accepted", AcceptedKeystroke, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Keystroke/accepted+repaint", AcceptedKeystroke, true)->Unit(benchmark::kMicrosecond);
    for (const char* button : {"按钮12", "按钮7"}) {
        const practice::PracticeList* list = &ListOf(button);
        benchmark::RegisterBenchmark(NameOf("Keystroke/completing", *list).c_str(), CompletingKeystroke, list, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(
            NameOf("Keystroke/completing+repaint", *list).c_str(), CompletingKeystroke, list, true)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("LookupWindow/lookup", LookupWindowLookup)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Steps/TableOpenClose", TableOpenClose)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Steps/TableLookup", TableLookup)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Steps/LoadPicture", LoadPicture)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Steps/LoadAndDrawPicture", DrawPicture)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Steps/DecodeKeyboardChart", DecodeKeyboardChart)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Steps/BuildMainWindow", BuildMainWindow)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace bench

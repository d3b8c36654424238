// SPDX-License-Identifier: GPL-3.0-or-later
// The road of one practice item, end to end, against the fakes: start-up with
// arbitrary settings, a list button with an arbitrary list file and table, code
// entry, clock ticks and the lookup window.
//
// Input (FuzzedDataProvider): table records, settings, the button, the list
// file, then random draws and typed bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "app/program.h"
#include "fakes/fakes.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_random.h"
#include "platform/gbk.h"
#include "practice/practice.h"
#include "shell/shell.h"

namespace {

using platform::Ctl;
using platform::WindowId;

struct World {
    explicit World(FuzzedDataProvider& in) : random(in) {
        tk.sink = &router;
        st.ProgramDir = tk.exeDir + "/";
    }
    app::ProgramState st;
    fakes::FakeToolkit tk;
    fakes::FakeTableStore store;
    fakes::FakeAudio audio;
    shell::MusicPlayer music{audio};
    FuzzRandom random;
    app::Services sv{tk, store, music, random, "www.example.cn"};
    app::EventRouter router{st, sv};
};

bool realCode(const std::string& code) {
    if (code.empty() || code.size() > 4) return false;
    for (char c : code)
        if (c < 'a' || c > 'z') return false;
    return true;
}

// What must hold after every handler, whatever the files held.
void checkScreen(World& w) {
    FUZZ_CHECK(!w.store.isOpen());
    FUZZ_CHECK(!w.store.overlapped);
    FUZZ_CHECK(w.tk.pane(0) == gbk::G("已完成：") + std::to_string(w.st.CompletedCount - 1));
    FUZZ_CHECK(w.st.CompletedCount >= 1);
    // The key frame is one clear and four lines, or nothing yet.
    const auto frame = w.tk.canvas.find("main/画板1");
    if (frame != w.tk.canvas.end()) FUZZ_CHECK(frame->second.size() == 5);
    // At most one picture per slot.
    FUZZ_CHECK(w.tk.sinceClear(ui::main::kCanvasDiagrams).size() <= 4);
    FUZZ_CHECK(w.st.ElapsedSeconds >= 0 && w.st.ElapsedSeconds < 60);
    FUZZ_CHECK(w.st.ElapsedMinutes >= 0 && w.st.ElapsedMinutes < 60);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    World w(in);

    const int records = in.ConsumeIntegralInRange(0, 6);
    for (int r = 0; r < records; ++r) {
        fakes::Record rec;
        for (auto& f : rec.f) f = in.ConsumeRandomLengthString(6);
        rec.nullField = in.ConsumeIntegralInRange(0, 12);  // mostly 6..12: no broken field
        w.store.records.push_back(rec);
    }
    w.store.available = in.ConsumeIntegralInRange(0, 7) != 0;
    w.tk.settings[gbk::G("设置") + "/" + gbk::G("标题")] = in.ConsumeRandomLengthString(24);
    w.tk.settings[gbk::G("设置") + "/" + gbk::G("网址")] = in.ConsumeRandomLengthString(24);
    const auto& lists = practice::PracticeLists();
    const auto& list = lists[in.ConsumeIntegralInRange<size_t>(0, lists.size() - 1)];
    const std::string file = in.ConsumeRandomLengthString(512);
    w.tk.files[w.st.ProgramDir + practice::ListRelativePath(list)] = file;
    // A few pictures exist, named by the first characters of the list.
    for (size_t i = 0; i + 2 <= file.size() && i < 8; i += 2)
        w.tk.pictures.insert(w.st.ProgramDir + "vorel/" + file.substr(i, 2) + ".wgph");

    w.router.onFirstActivation(WindowId::Main);
    checkScreen(w);
    w.router.onClick(Ctl{WindowId::Main, list.button});
    checkScreen(w);
    FUZZ_CHECK(w.st.ItemMode == list.mode);
    FUZZ_CHECK(w.st.CompletedCount == 1);

    for (int round = 0; round < 8 && in.remaining_bytes() > 0; ++round) {
        const int before = w.st.CompletedCount;
        switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0: {
            // The learner types the answer: a real code brings exactly one next item.
            const std::string code = w.st.ExpectedCode;
            const int beeps = w.tk.beeps;
            w.tk.contents["main/编辑框1"].clear();
            w.tk.type(code);
            if (realCode(code)) {
                FUZZ_CHECK(w.st.CompletedCount == before + 1);
                FUZZ_CHECK(w.tk.beeps == beeps);
                FUZZ_CHECK(w.tk.contents["main/编辑框1"].empty());
            }
            break;
        }
        case 1: {
            // A byte that is not the next letter is refused with a beep.
            const std::string typed = w.tk.contents["main/编辑框1"];
            const std::string next = gbk::Mid(w.st.ExpectedCode, static_cast<long>(typed.size()) + 1, 1);
            const auto b = in.ConsumeIntegral<uint8_t>();
            if (next != std::string(1, static_cast<char>(b))) {
                const int beeps = w.tk.beeps;
                w.tk.type(std::string(1, static_cast<char>(b)));
                FUZZ_CHECK(w.tk.beeps == beeps + 1);
                FUZZ_CHECK(w.st.CompletedCount == before);
                FUZZ_CHECK(w.tk.contents["main/编辑框1"] == typed);
            }
            break;
        }
        case 2:
            for (int t = in.ConsumeIntegralInRange(1, 200); t > 0; --t) w.router.onTick(ui::main::kTimer1);
            FUZZ_CHECK(w.st.ElapsedTotalSeconds ==
                       w.st.ElapsedHours * 3600 + w.st.ElapsedMinutes * 60 + w.st.ElapsedSeconds);
            break;
        case 3: {
            // The lookup window with whatever the learner types into it.
            const std::string typed = in.ConsumeRandomLengthString(4);
            w.tk.whileModal = [&](fakes::FakeToolkit& tk) {
                tk.contents["lookup/编辑框1"] = typed;
                w.router.onClick(ui::lookup::kButton1);
                FUZZ_CHECK(!w.store.isOpen());
            };
            w.router.onClick(ui::main::kButtonLookup);
            FUZZ_CHECK(w.st.CompletedCount == before);
            break;
        }
        default:
            w.router.onClick(Ctl{WindowId::Main, list.button});
            FUZZ_CHECK(w.st.CompletedCount == 1);
            break;
        }
        checkScreen(w);
    }
    app::ReleaseGlobals(w.st, w.sv);
    return 0;
}

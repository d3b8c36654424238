// SPDX-License-Identifier: GPL-3.0-or-later
// A hundred hours of practice without real time: the engine and the fake
// toolkit through 1,000,000 items and 360,000 clock ticks. Counters and panes
// stay exact, and neither the program's state nor memory grows with the run.
#include "support.h"

namespace reliability {
namespace {

// Deterministic, every value of the range reachable.
class SequenceRandom final : public practice::RandomSource {
public:
    void reseed() override {}
    int32_t uniform(int32_t lo, int32_t hi) override {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return lo + static_cast<int32_t>((state_ >> 33) % static_cast<uint64_t>(hi - lo + 1));
    }

private:
    uint64_t state_ = 42;
};

struct World {
    app::ProgramState st;
    fakes::FakeToolkit tk;
    fakes::FakeTableStore store;
    fakes::FakeAudio audio;
    shell::MusicPlayer music{audio};
    SequenceRandom random;
    app::Services sv{tk, store, music, random, "www.example.cn"};
    app::EventRouter router{st, sv};
    World() { tk.sink = &router; }
};

TEST(LongRun, MillionItemsAndHundredHoursStayExactAndBounded) {
    World w;
    const std::string dir = w.tk.exeDir + "/";
    std::string list;
    for (const auto& row : StandardRows()) {
        w.store.add(G(row.ch), row.s1, row.s2, row.s3, row.full);
        list += G(row.ch);
        w.tk.pictures.insert(dir + "vorel/" + G(row.ch) + ".wgph");
    }
    w.tk.files[dir + gbk::G("常用字/1.txt")] = list;
    w.tk.listing[dir + G("音乐")] = {"a.mp3"};
    w.router.onFirstActivation(WindowId::Main);
    ASSERT_EQ(w.st.CompletedCount, 1);
    ASSERT_TRUE(w.music.playing());

    constexpr int kItems = 1'000'000;
    constexpr int kTicks = 360'000;
    const double peakBefore = PeakMiB();
    int ticks = 0;
    for (int item = 1; item <= kItems; ++item) {
        const std::string code = w.st.ExpectedCode;
        ASSERT_FALSE(code.empty()) << "item " << item;
        w.tk.type(code);
        // Ticks spread evenly over the items, as a steady learner would see them.
        const int due = static_cast<int>(static_cast<int64_t>(item) * kTicks / kItems);
        for (; ticks < due; ++ticks) w.router.onTick(ui::main::kTimer1);
        if (item % 100'000 == 0) {
            ASSERT_EQ(w.tk.pane(0), DonePane(item));
            ASSERT_EQ(w.st.ElapsedTotalSeconds, ticks);
            ASSERT_EQ(w.st.ElapsedHours * 3600 + w.st.ElapsedMinutes * 60 + w.st.ElapsedSeconds, ticks);
            // The key frame and the diagram are of the current item only.
            ASSERT_EQ(w.tk.canvas["main/画板1"].size(), 5u);
            ASSERT_LE(w.tk.canvas["main/画板2"].size(), 2u);
        }
    }
    EXPECT_EQ(ticks, kTicks);
    EXPECT_EQ(w.st.CompletedCount, kItems + 1);
    EXPECT_EQ(w.tk.pane(0), DonePane(kItems));
    // 100 hours: the hours field keeps its last two digits.
    EXPECT_EQ(w.st.ElapsedHours, 100);
    EXPECT_EQ(w.tk.pane(1), G("已执行时间：00:00:00"));
    // 1,000,000 items in 360,000 s: 166.67 a minute, shown rounded down.
    EXPECT_EQ(w.tk.pane(2), G("速度： 166 个 / 分钟"));
    EXPECT_EQ(w.tk.beeps, 0);
    EXPECT_TRUE(w.tk.messages.empty());
    EXPECT_EQ(w.tk.timerStarts["main/时钟1"], 1);  // started once, never restarted
    EXPECT_EQ(w.store.opens, w.store.closes);
    EXPECT_FALSE(w.store.overlapped);
    EXPECT_EQ(w.st.PracticeText, list);
    EXPECT_LE(w.st.CurrentItem.size(), 2u);
    // The music plays on through the whole run.
    EXPECT_TRUE(w.music.playing());
    if (!kSanitized) {
        EXPECT_LT(PeakMiB() - peakBefore, 8.0) << "memory grew with the run";
    }

    // One more tick after the run: the speed keeps its formula.
    w.router.onTick(ui::main::kTimer1);
    EXPECT_EQ(w.tk.pane(1), G("已执行时间：00:00:01"));
}

}  // namespace
}  // namespace reliability

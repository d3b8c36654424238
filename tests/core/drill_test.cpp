// SPDX-License-Identifier: GPL-3.0-or-later
// Key marker, code entry and the practice clock.
#include <gtest/gtest.h>

#include "fakes/fakes.h"
#include "platform/gbk.h"
#include "practice/practice.h"

using fakes::CanvasOp;
using fakes::Rig;
using gbk::G;

namespace {

// The framed corner, from the four lines drawn since the last clear of the chart.
std::string frame(const Rig& r) {
    const auto ops = r.tk.sinceClear(ui::main::kCanvasKeyboard);
    if (ops.size() != 4) return "lines:" + std::to_string(ops.size());
    const auto& t = ops[0];
    return std::to_string(t.x1) + "," + std::to_string(t.y1) + "-" + std::to_string(ops[3].x2) + "," +
           std::to_string(ops[3].y2);
}

}  // namespace

TEST(MarkKey, FramesTheKeySquare) {
    struct Case {
        std::string letter, frame;
    } cases[] = {{"q", "23,10-86,73"},
                 {"m", "536,156-599,219"},
                 {"p", "680,10-743,73"},
                 {"", "23,10-86,73"},
                 {"g", "355,83-418,146"}};
    for (const auto& k : cases) {
        Rig r;
        practice::MarkKey(r.sv, k.letter);
        EXPECT_EQ(frame(r), k.frame) << k.letter;
    }
    Rig r;
    practice::MarkKey(r.sv, "a");
    const auto ops = r.tk.sinceClear(ui::main::kCanvasKeyboard);
    ASSERT_EQ(ops.size(), 4u);  // top, left, bottom, right
    EXPECT_EQ(ops[0], (CanvasOp{CanvasOp::Line, "", 63, 83, 126, 83}));
    EXPECT_EQ(ops[1], (CanvasOp{CanvasOp::Line, "", 63, 83, 63, 146}));
    EXPECT_EQ(ops[2], (CanvasOp{CanvasOp::Line, "", 63, 146, 126, 146}));
    EXPECT_EQ(ops[3], (CanvasOp{CanvasOp::Line, "", 126, 83, 126, 146}));
}

TEST(MarkKey, LettersTheTableLacksLeaveTheOldFrame) {
    Rig r;
    practice::MarkKey(r.sv, "a");
    practice::MarkKey(r.sv, "s");
    EXPECT_EQ(frame(r), "136,83-199,146");  // only s is framed
    const auto before = r.tk.canvasOps["main/画板1"];
    for (const std::string other : {"z", "Q", " ", "\xD6"}) practice::MarkKey(r.sv, other);
    EXPECT_EQ(r.tk.canvasOps["main/画板1"], before);
}

namespace {

// A rig with a one-item list whose answer is `code`.
void drillWith(Rig& r, const std::string& code) {
    r.store.add(G("中"), code, "", "", "khkh");
    r.file(G("常用字") + "/1.txt", G("中"));
    r.start();
}

}  // namespace

TEST(CodeEntry, TypingSequences) {
    struct Case {
        const char* name;
        std::string code;
        std::string pasted;  // content before typing (pasted, passes no filter)
        std::string typed;
        std::string box;  // content afterwards
        int completed;    // items completed
        int beeps;
    } cases[] = {
        {"two letters", "kh", "", "kh", "", 1, 0},
        {"first letter only", "kh", "", "k", "k", 0, 0},
        {"upper case refused", "kh", "", "K", "", 0, 1},
        {"wrong then right", "kh", "", "xkh", "", 1, 1},
        {"backspace refused", "kh", "", "k\x08", "k", 0, 1},
        {"editing shortcuts refused", "kh", "", "\x03\x16\x18\x1A", "", 0, 4},
        {"enter refused", "kh", "", "\r", "", 0, 1},
        {"one-letter answer", "k", "", "k", "", 1, 0},
        {"space answer", " ", "", " ", "", 1, 0},
        {"pasted as long as the code", "kh", "xy", "kh", "xy", 0, 2},
        {"pasted right beginning finished", "khkh", "khk", "h", "", 1, 0},
        {"space inside the answer completes", "kh q", "", "kh ", "", 1, 0},
        {"pasted junk before the code", "kh", "\xA1\xA1", "kh", "\xA1\xA1", 0, 2},
    };
    for (const auto& k : cases) {
        Rig r;
        drillWith(r, k.code);
        r.tk.contents["main/编辑框1"] = k.pasted;
        r.tk.type(k.typed);
        EXPECT_EQ(r.tk.contents["main/编辑框1"], k.box) << k.name;
        EXPECT_EQ(r.st.CompletedCount - 1, k.completed) << k.name;
        EXPECT_EQ(r.tk.beeps, k.beeps) << k.name;
    }
}

TEST(CodeEntry, TwoByteCharactersAreNeverCodeLetters) {
    // The box hands a GBK character over as lead * 256 + trail. Its trail byte may
    // spell the expected letter (乲 is 0x81 0x6B, 'k'); it is still a wrong key.
    Rig r;
    drillWith(r, "kh");
    const platform::Ctl box = ui::main::kEdit1;
    for (int code : {0x816B, 0x8168, 0xBABA, 0x6B6B}) {
        EXPECT_FALSE(r.router.onCharacter(box, code)) << std::hex << code;
    }
    EXPECT_EQ(r.tk.beeps, 4);
    EXPECT_EQ(r.st.CompletedCount, 1);
    EXPECT_EQ(frame(r), "574,83-637,146");  // the marker still waits on k
    EXPECT_TRUE(r.router.onCharacter(box, 'k'));
}

TEST(CodeEntry, MarkerFollowsTheNextLetterAndTheCountGrows) {
    Rig r;
    drillWith(r, "kh");
    EXPECT_EQ(frame(r), "574,83-637,146");  // k
    r.tk.type("k");
    EXPECT_EQ(frame(r), "428,83-491,146");  // h
    r.tk.type("h");
    EXPECT_EQ(r.tk.pane(0), G("已完成：") + "1");
    EXPECT_EQ(frame(r), "574,83-637,146");  // the next item's first letter
    EXPECT_EQ(r.tk.contents["main/编辑框1"], "");
}

TEST(CodeEntry, NoListChosenRefusesEverything) {
    Rig r;
    r.tk.type("aq ");
    EXPECT_EQ(r.tk.beeps, 3);
    EXPECT_EQ(r.tk.contents["main/编辑框1"], "");
}

TEST(CodeEntry, TrimmedContentCompletes) {
    // Pasted leading blanks do not count: the trimmed content is compared.
    Rig r;
    drillWith(r, "khkh");
    r.tk.contents["main/编辑框1"] = " ";
    r.tk.type("k");  // expected letter is at position 2 of the code: 'h'
    EXPECT_EQ(r.tk.beeps, 1);
    r.tk.contents["main/编辑框1"] = "khk";
    r.tk.type("h");
    EXPECT_EQ(r.st.CompletedCount, 2);
}

TEST(Clock, FieldsAndSpeed) {
    struct Case {
        int ticks, completedCount;
        std::string time, speed;
    } cases[] = {
        {59, 1, "00:00:59", "0"},
        {60, 1, "00:01:00", "0"},
        {3600, 1, "01:00:00", "0"},
        {30, 3, "00:00:30", "4"},
        {7, 2, "00:00:07", "8"},
        {20, 42, "00:00:20", "123"},
        {360000, 2, "00:00:00", "0"},  // 100 hours shows 00
    };
    for (const auto& k : cases) {
        Rig r;
        r.st.CompletedCount = k.completedCount;
        for (int i = 0; i < k.ticks; ++i) practice::TickPracticeClock(r.st, r.sv);
        EXPECT_EQ(r.tk.pane(1), G("已执行时间：") + k.time) << k.ticks;
        EXPECT_EQ(r.tk.pane(2), G("速度： ") + k.speed + G(" 个 / 分钟")) << k.ticks;
    }
    EXPECT_EQ(practice::TwoDigits(123), "23");
    EXPECT_EQ(practice::TwoDigits(7), "07");
}

TEST(Clock, ListChoiceResetsTheRunButNotTheTimer) {
    Rig r;
    drillWith(r, "k");
    for (int i = 0; i < 75; ++i) practice::TickPracticeClock(r.st, r.sv);
    r.click("按钮7");
    practice::TickPracticeClock(r.st, r.sv);
    EXPECT_EQ(r.tk.pane(1), G("已执行时间：") + "00:00:01");
    EXPECT_EQ(r.tk.timerStarts["main/时钟1"], 1);
}

TEST(LongRun, MillionItemsAndHundredHours) {
    Rig r;
    drillWith(r, "k");
    for (int i = 0; i < 1000000; ++i) r.tk.type("k");
    for (int i = 0; i < 360000; ++i) practice::TickPracticeClock(r.st, r.sv);
    EXPECT_EQ(r.tk.pane(0), G("已完成：") + "1000000");
    EXPECT_EQ(r.tk.pane(1), G("已执行时间：") + "00:00:00");
    EXPECT_EQ(r.st.ElapsedHours, 100);
    // 1,000,000 items in 360,000 s = 166.67 per minute, rounded down.
    EXPECT_EQ(r.tk.pane(2), G("速度： ") + "166" + G(" 个 / 分钟"));
    EXPECT_EQ(r.tk.beeps, 0);
    EXPECT_EQ(r.store.opens, r.store.closes);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Lists, item picking and diagrams, against the fake toolkit.
#include <gtest/gtest.h>

#include <random>

#include "fakes/fakes.h"
#include "platform/gbk.h"
#include "practice/practice.h"

using fakes::CanvasOp;
using fakes::Rig;
using gbk::G;

namespace {

const platform::Ctl kDiagrams = ui::main::kCanvasDiagrams;

std::vector<std::string> picturesDrawn(const Rig& r) {
    std::vector<std::string> out;
    for (const auto& op : r.tk.sinceClear(kDiagrams))
        if (op.kind == CanvasOp::Picture) out.push_back(op.what + "@" + std::to_string(op.x1));
    return out;
}

}  // namespace

TEST(ListText, EndsAtNulOr1A) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {std::string("ab\0cd", 5), "ab"},
        {"ab\x1A"
         "cd",
         "ab"},
        {std::string("\0", 1), ""},
        {"plain", "plain"},
        {std::string("a\x1A"
                     "b\0c",
                     5),
         "a"},  // whichever comes first
        {std::string("a\0b\x1A", 4), "a"},
        {"", ""},
    };
    for (auto& c : cases) {
        practice::CutAtTextEnd(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

// Which record each draw r gives, per mode: the r-th record, and r = 0 / 1 when n = 0.
TEST(PickItem, CutsRecordsByMode) {
    const std::string a = G("一"), b = G("地"), c = G("在");
    struct Case {
        int mode;
        std::string text;
        int32_t draw;
        std::string item;
        std::pair<int, int> range;
    } cases[] = {
        {1, a + b + c, 2, b, {1, 3}},
        {1, a + "x", 1, a, {1, 1}},                  // 3-byte list: one record, the third byte unused
        {2, a + b + c + b + "z", 2, c + b, {1, 2}},  // 9-byte two-character list: two items
        {3, a + b + c, 1, a + b + c, {1, 1}},
        {4, a + b + c + a + "q", 1, a + b + c + a, {1, 1}},
        {2, "", 0, "", {0, 1}},  // n = 0: r is 0 or 1
        {2, a, 1, a, {0, 1}},    // too short: the whole text
        {2, a, 0, "", {0, 1}},
        {1, a + "\r\n" + b + "\r\n", 2, "\r\n", {1, 4}},  // CR LF after every character
    };
    for (const auto& k : cases) {
        Rig r;
        r.st.ItemMode = k.mode;
        r.st.PracticeText = k.text;
        r.random.values = {k.draw};
        ASSERT_TRUE(practice::PickItem(r.st, r.random));
        EXPECT_EQ(r.st.CurrentItem, k.item) << "mode " << k.mode << " draw " << k.draw;
        ASSERT_EQ(r.random.ranges.size(), 1u);
        EXPECT_EQ(r.random.ranges[0], k.range);
        EXPECT_EQ(r.random.reseeds, 1);
    }
}

TEST(PickItem, MultiCharacterLines) {
    const std::string w1 = G("中华人民共和国"), w2 = G("一二三四五");
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {w1 + "\r\n" + w2 + "\r\n", {w1, w2}},
        {w1 + "\r\n" + w2, {w1, w2}},              // trailing text counts when not empty
        {"\r\n" + w1 + "\r\n\r\n", {"", w1, ""}},  // empty lines are items
        {w1 + "\n" + w2 + "\r\n", {w1 + "\n" + w2}},
        {w1, {}},  // no CR LF: nothing to pick
        {"", {}},
    };
    for (const auto& k : cases) {
        const auto lines = practice::SplitListLines(k.text);
        ASSERT_EQ(lines.size(), k.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(std::string(lines[i]), k.lines[i]);
    }
    Rig r;
    r.st.ItemMode = 99;
    r.st.PracticeText = w1 + "\r\n" + w2 + "\r\n";
    r.random.values = {2};
    ASSERT_TRUE(practice::PickItem(r.st, r.random));
    EXPECT_EQ(r.st.CurrentItem, w2);
    EXPECT_EQ(r.random.ranges.back(), (std::pair<int32_t, int32_t>{1, 2}));
}

// The line index must give, for every draw, the line the walk over the text gives,
// also where a lead byte swallows a CR or the CR LF is split by one.
TEST(PickItem, LineIndexGivesTheLineTheScanGives) {
    const std::string w = G("中华"), v = G("人民");
    const std::string texts[] = {
        w + "\r\n" + v + "\r\n",
        "\r\n\r\n" + w + "\r\n\r\n",   // empty lines are items
        w + "\r\n" + v,                // a last line without its break
        "\x81\r\n" + w + "\r\n" + v,   // the lead byte takes the CR: no break there
        "\x81\x81\r\n" + w + "\r\nx",  // two lead bytes make a character: a break
        w + "\x81\r\r\n\x81"
            "a\r\n",                // lead, CR, CR LF: one break, after the second CR
        "a\rb\r\nc\n\r\n\xFF\r\n",  // lone CR and LF are text; 0xFF is no lead byte
        G("一") + "\x81",           // no CR LF: nothing is picked
        "\r\n",
        "",
    };
    for (const auto& text : texts) {
        const auto lines = practice::SplitListLines(text);
        Rig r;
        r.st.ItemMode = 99;
        r.st.PracticeText = text;
        practice::IndexPracticeLines(r.st);
        const long count = static_cast<long>(lines.size());
        r.st.CurrentItem = "before";
        if (count == 0) {
            EXPECT_FALSE(practice::PickItem(r.st, r.random));
            EXPECT_EQ(r.st.CurrentItem, "before");
            EXPECT_TRUE(r.random.ranges.empty());
            continue;
        }
        for (long draw = 1; draw <= count; ++draw) {
            fakes::ScriptedRandom random;
            random.values = {static_cast<int32_t>(draw)};
            ASSERT_TRUE(practice::PickItem(r.st, random));
            EXPECT_EQ(r.st.CurrentItem, std::string(practice::ListLineByScan(text, draw))) << draw;
            EXPECT_EQ(r.st.CurrentItem, std::string(lines[static_cast<size_t>(draw - 1)])) << draw;
            EXPECT_EQ(random.ranges, (std::vector<std::pair<int32_t, int32_t>>{{1, static_cast<int32_t>(count)}}));
        }
    }
}

// Long texts go through the index 64 bytes at a time: runs of lead bytes across
// block edges, CRs swallowed by a lead byte, CR LF split over two blocks.
TEST(PickItem, LineIndexMatchesTheScanOnLongMixedTexts) {
    const unsigned char alphabet[] = {0x81, 0xB0, 0xFE, 0xD6, 0xFF, 0x80, 0x40, 'a', '\r', '\n', '\r', '\n'};
    std::mt19937 bytes(20261231);  // fixed: the same texts every run
    for (int t = 0; t < 60; ++t) {
        std::string text;
        const size_t length = 64 + bytes() % 900;
        // mostly lead bytes, as in Chinese lists, with the edge cases strewn in
        for (size_t k = 0; k < length; ++k)
            text += static_cast<char>(bytes() % 3 ? alphabet[bytes() % 4] : alphabet[bytes() % sizeof alphabet]);
        const auto lines = practice::SplitListLines(text);
        app::ProgramState st;
        st.ItemMode = 99;
        st.PracticeText = text;
        practice::IndexPracticeLines(st);
        if (lines.empty()) {
            fakes::ScriptedRandom random;
            EXPECT_FALSE(practice::PickItem(st, random)) << t;
            continue;
        }
        for (size_t draw = 1; draw <= lines.size(); ++draw) {
            fakes::ScriptedRandom random;
            random.values = {static_cast<int32_t>(draw)};
            ASSERT_TRUE(practice::PickItem(st, random));
            ASSERT_EQ(random.ranges.back().second, static_cast<int32_t>(lines.size())) << t;
            ASSERT_EQ(st.CurrentItem, std::string(lines[draw - 1])) << "text " << t << " line " << draw;
        }
    }
}

// The index belongs to the text it was built for: a list chosen again, another
// list in between, or a text put in place without the index all pick from the
// text that is there now.
TEST(PickItem, LineIndexFollowsTheText) {
    const std::string a = G("中华"), b = G("人民"), c = G("一二三");
    Rig r;
    const std::string path = G("多字词") + "/vorel.txt";
    r.file(path, a + "\r\n" + b + "\r\n");
    r.click("按钮14");
    r.file(path, c + "\r\n\r\n" + "xy");  // as many bytes, other breaks
    r.random = {};
    r.random.values = {3};
    r.click("按钮14");
    EXPECT_EQ(r.st.CurrentItem, "xy");
    EXPECT_EQ(r.random.ranges.back(), (std::pair<int32_t, int32_t>{1, 3}));

    r.file(G("四字词") + "/1.txt", a + b);
    r.click("按钮12");
    r.random = {};
    r.random.values = {2};
    r.click("按钮14");
    EXPECT_EQ(r.st.CurrentItem, "");

    r.st.PracticeText = b + "\r\n" + a + a + "\r\n";
    r.random = {};
    r.random.values = {2};
    ASSERT_TRUE(practice::PickItem(r.st, r.random));
    EXPECT_EQ(r.st.CurrentItem, a + a);
}

// The program's generator: every value of a range equally likely, the bounds included.
TEST(Random, UniformOverTheWholeRange) {
    auto random = practice::MakeClockSeededRandom();
    const int n = 70000;
    int counts[7] = {};
    for (int i = 0; i < n; ++i) {
        random->reseed();
        const int32_t v = random->uniform(1, 7);
        ASSERT_TRUE(v >= 1 && v <= 7) << v;
        ++counts[v - 1];
    }
    // sd = 92.6 for each count: 10 standard deviations
    for (int c : counts) EXPECT_NEAR(c, n / 7, 926);
    EXPECT_EQ(random->uniform(5, 5), 5);
    bool low = false, high = false;
    for (int i = 0; i < 200 && !(low && high); ++i) {
        const int32_t v = random->uniform(INT32_MAX - 1, INT32_MAX);
        low = low || v == INT32_MAX - 1;
        high = high || v == INT32_MAX;
        ASSERT_GE(v, INT32_MAX - 1);
    }
    EXPECT_TRUE(low && high);
    int negative = 0;  // the widest range: half of the draws below zero
    for (int i = 0; i < 1000; ++i) negative += random->uniform(INT32_MIN, INT32_MAX) < 0;
    EXPECT_NEAR(negative, 500, 160);
}

TEST(PickItem, BothWordsOfAnEightByteListComeUpAboutEqually) {
    app::ProgramState st;
    st.ItemMode = 2;
    const std::string w1 = G("中国"), w2 = G("人民");
    st.PracticeText = w1 + w2;
    auto random = practice::MakeClockSeededRandom();
    int first = 0, second = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        practice::PickItem(st, *random);
        if (st.CurrentItem == w1) ++first;
        if (st.CurrentItem == w2) ++second;
    }
    EXPECT_EQ(first + second, n);
    // 10 standard deviations (sd = 70.7): a fair source never fails this; a biased one does.
    EXPECT_NEAR(first, n / 2, 707);
}

TEST(DiagramPath, OnlyNamesFilesInsideThePictureFolder) {
    const std::string dir = "/p/";
    const std::string backslashTrail = "\x95\x5C";  // one character whose trail byte is 0x5C
    EXPECT_EQ(platform::data_layout::DiagramPath(dir, G("的")), "/p/vorel/" + G("的") + ".wgph");
    EXPECT_EQ(platform::data_layout::DiagramPath(dir, backslashTrail), "/p/vorel/" + backslashTrail + ".wgph");
    EXPECT_EQ(platform::data_layout::DiagramPath(dir, ""), "/p/vorel/.wgph");
    EXPECT_EQ(platform::data_layout::DiagramPath(dir, "\r\n"), "/p/vorel/\r\n.wgph");
    for (const std::string& bad : std::vector<std::string>{
             std::string("/x"), std::string("a/"), std::string(".."), std::string("\\a"), std::string("a\0", 2)})
        EXPECT_EQ(platform::data_layout::DiagramPath(dir, bad), "") << bad;
}

TEST(ShowNextItem, CountsStartsTheClockOnceAndFocuses) {
    Rig r;
    r.file(G("常用字") + "/1.txt", G("一地在"));
    r.click("按钮7");
    EXPECT_EQ(r.tk.pane(0), G("已完成：") + "0");
    EXPECT_EQ(r.tk.timerPeriods["main/时钟1"], 1000);
    EXPECT_EQ(r.tk.focus, "main/编辑框1");
    EXPECT_EQ(r.st.CompletedCount, 1);
    practice::ShowNextItem(r.st, r.sv);
    practice::ShowNextItem(r.st, r.sv);
    EXPECT_EQ(r.tk.pane(0), G("已完成：") + "2");
    // Choosing again restarts the count but not the clock's rhythm.
    r.click("按钮7");
    EXPECT_EQ(r.tk.pane(0), G("已完成：") + "0");
    EXPECT_EQ(r.tk.timerStarts["main/时钟1"], 1);
}

TEST(ShowNextItem, DrawsTheSlotsOfEachMode) {
    const std::string a = G("中"), b = G("华"), c = G("人"), d = G("民");
    struct Case {
        const char* button;
        std::string list;
        std::vector<std::string> drawn;  // piece @ x
    } cases[] = {
        {"按钮7", a, {a + "@0"}},
        {"按钮10", a + b, {a + "@0", b + "@220"}},
        {"按钮11", a + b + c, {a + "@0", b + "@110", c + "@220"}},
        {"按钮12", a + b + c + d, {a + "@0", b + "@110", c + "@220", d + "@330"}},
        {"按钮14", a + b + c + d + a + "\r\n", {a + "@0", b + "@110", c + "@220", a + "@330"}},
        {"按钮14", a + b + c + "\r\n", {a + "@0", b + "@110", c + "@220", c + "@330"}},
        {"按钮14", a + b + "\r\n", {a + "@0", b + "@110", b + "@330"}},  // slot 3 blank
    };
    for (const auto& k : cases) {
        Rig r;
        for (const auto& ch : {a, b, c, d}) r.picture(ch);
        const auto* list = practice::FindPracticeList(k.button);
        r.file(practice::ListRelativePath(*list), k.list);
        r.click(k.button);
        std::vector<std::string> expected;
        for (const auto& e : k.drawn)
            expected.push_back(r.dir() + "vorel/" + e.substr(0, e.find('@')) + ".wgph" + e.substr(e.find('@')));
        EXPECT_EQ(picturesDrawn(r), expected) << k.button;
    }
}

TEST(ShowNextItem, MissingPicturesAndListsLeaveSlotsBlank) {
    Rig r;
    r.file(G("两字词") + "/1.txt", G("中华"));
    r.picture(G("华"));
    r.click("按钮10");
    ASSERT_EQ(picturesDrawn(r).size(), 1u);
    EXPECT_EQ(r.tk.picturePaths.size(), 2u);  // both were tried

    // A missing list: an empty item, blank slots, ShowItemCode still runs.
    r.store.add(G("中"), "k", "kh", "khk", "khkh");
    r.tk.files.clear();
    r.click("按钮10");
    EXPECT_EQ(r.st.PracticeText, "");
    EXPECT_EQ(r.st.CurrentItem, "");
    EXPECT_TRUE(picturesDrawn(r).empty());
    EXPECT_EQ(r.tk.captions["main/标签2"], "");
    EXPECT_EQ(r.tk.pane(0), G("已完成：") + "0");
}

TEST(ShowNextItem, MultiCharacterListWithoutLineBreakPicksNothing) {
    Rig r;
    r.store.add(G("中"), "k", "", "", "khkh");
    r.file(G("常用字") + "/1.txt", G("中"));
    r.click("按钮7");
    ASSERT_EQ(r.st.ExpectedCode, "k");
    const auto framesBefore = r.tk.canvasOps["main/画板1"];
    r.file(G("多字词") + "/vorel.txt", G("中华人民共和国"));
    r.click("按钮14");
    EXPECT_EQ(r.st.CurrentItem, G("中"));
    EXPECT_EQ(r.st.ExpectedCode, "k");
    EXPECT_EQ(r.tk.captions["main/标签2"], G("中"));
    EXPECT_TRUE(r.tk.sinceClear(kDiagrams).empty());
    EXPECT_EQ(r.store.opens, 1);                                // the table was not visited
    EXPECT_EQ(r.tk.canvasOps["main/画板1"], framesBefore + 5);  // the k key framed again
    EXPECT_EQ(r.st.CompletedCount, 1);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Code categories, word codes, table visits and the lookup window.
#include <gtest/gtest.h>

#include "dictionary/dictionary.h"
#include "fakes/fakes.h"
#include "platform/gbk.h"

using fakes::Rig;
using gbk::G;

namespace {

std::string label1(Rig& r) { return r.tk.captions["main/标签1"]; }

void fixture(Rig& r) {
    r.store.add(G("工"), "a", "aa", "aaa", "aaaa");  // all three short codes
    r.store.add(G("经"), "", "xc", "xca", "xcag");   // level 2 and 3
    r.store.add(G("汉"), "", "", "", "icy");         // full code only
    r.store.add(G("空"), "", "", "", "");            // nothing at all
    r.store.add(G("格"), " ", "", "", "stkg");       // a short code that is a space
    r.store.add(G("的"), "", "", "rqy", "rqyy");
    r.store.add(G("的"), "r", "", "", "zzzz");       // duplicate: the first record counts
    r.store.add(G("中") + " ", "", "", "", "zzzz");  // trailing space never matches
    r.store.add(G("中"), "k", "kh", "khk", "khkh");
    r.store.add(G("国"), "l", "lg", "lgy", "lgyi");
    r.store.add(G("人"), "w", "", "", "wwww");
    r.store.add(G("民"), "n", "", "", "nnan");
    r.store.add(G("一"), "g", "", "", "g");  // a one-letter full code
}

void show(Rig& r, int mode, const std::string& item) {
    r.st.ItemMode = mode;
    dictionary::ShowItemCode(r.st, r.sv, item);
}

}  // namespace

TEST(ShowItemCode, SingleCharacterCategories) {
    struct Case {
        const char* ch;
        const char* category;
        std::string code;
    } cases[] = {
        {"工", "一级简码", "a"},
        {"经", "二级简码", "xc"},
        {"汉", "全码汉字", "icy"},
        {"空", "全码汉字", ""},
        {"格", "一级简码", " "},
        {"的", "三级简码", "rqy"},
    };
    for (const auto& k : cases) {
        Rig r;
        fixture(r);
        show(r, 1, G(k.ch));
        EXPECT_EQ(r.tk.captions["main/标签2"], G(k.ch));
        EXPECT_EQ(r.st.ExpectedCode, k.code) << k.ch;
        EXPECT_EQ(label1(r), G(k.category) + "\r\n" + k.code) << k.ch;
        EXPECT_EQ(r.store.opens, 1);
        EXPECT_EQ(r.store.closes, 1);
    }
}

TEST(ShowItemCode, WordRules) {
    struct Case {
        int mode;
        std::string item;
        const char* heading;
        std::string code;
    } cases[] = {
        {2, G("中国"), "两字词组", "khlg"},
        {3, G("中国人"), "三字词组", "klww"},
        {3, G("中国一"), "三字词组", "klg"},  // the third full code has one letter
        {4, G("中国人民"), "四字词组", "klwn"},
        {4, G("民人国中"), "四字词组", "nwlk"},  // reverse record order within one visit
        {99, G("中国人民中国"), "多字词组", "klwl"},
        {99, G("中国人"), "多字词组", "klww"},  // three characters: the third twice
        {99, G("中国"), "多字词组", "kll"},     // two: bytes 5-6 are empty, the second twice
    };
    for (const auto& k : cases) {
        Rig r;
        fixture(r);
        r.st.ExpectedCode = "old";
        show(r, k.mode, k.item);
        EXPECT_EQ(r.st.ExpectedCode, k.code) << gbk::ToUtf8(k.item);
        EXPECT_EQ(label1(r), G(k.heading) + "\r\n" + k.code);
        EXPECT_EQ(r.store.closes, 1);
    }
}

TEST(ShowItemCode, CharactersTheTableLacksLeaveNoStaleAnswer) {
    Rig r;
    fixture(r);
    show(r, 1, G("中"));
    ASSERT_EQ(r.st.ExpectedCode, "k");
    show(r, 1, G("龘"));
    EXPECT_EQ(r.st.ExpectedCode, "");
    EXPECT_EQ(label1(r), G("码表未收录") + "\r\n");
    show(r, 2, G("中龘"));
    EXPECT_EQ(r.st.ExpectedCode, "");
    EXPECT_EQ(label1(r), G("两字词组") + "\r\n" + G("码表未收录"));
    show(r, 2, "");  // an empty pick from an empty list
    EXPECT_EQ(r.st.ExpectedCode, "");
    EXPECT_EQ(label1(r), G("两字词组") + "\r\n");
}

TEST(ShowItemCode, OpenFailureShowsTheMessageAndKeepsTheAnswer) {
    Rig r;
    fixture(r);
    show(r, 1, G("中"));
    r.store.available = false;
    show(r, 1, G("工"));
    ASSERT_EQ(r.tk.messages.size(), 1u);
    EXPECT_EQ(r.tk.messages[0].first, G("打开数据库失败"));
    EXPECT_EQ(r.tk.messages[0].second, G("信息："));
    EXPECT_EQ(r.tk.captions["main/标签2"], G("工"));
    EXPECT_EQ(r.st.ExpectedCode, "k");
    EXPECT_EQ(label1(r), G("一级简码") + "\r\nk");
    show(r, 0, G("工"));  // no list chosen: the table is not touched
    EXPECT_EQ(r.tk.messages.size(), 1u);
}

TEST(ShowItemCode, BrokenFieldIsReportedWithTheFileAndAbandoned) {
    Rig r;
    fixture(r);
    r.store.records[0].nullField = 3;
    show(r, 1, G("工"));
    ASSERT_EQ(r.tk.messages.size(), 1u);
    EXPECT_NE(r.tk.messages[0].first.find(r.dir() + "data.edb"), std::string::npos);
    EXPECT_EQ(r.st.ExpectedCode, "");
    EXPECT_EQ(r.store.closes, 1);  // the visit still closes
    EXPECT_FALSE(r.store.isOpen());
}

TEST(LookupWindow, ShowsCodesAndDiagram) {
    Rig r;
    fixture(r);
    r.picture(G("中"));
    auto lookup = [&](const std::string& typed) {
        r.tk.contents["lookup/编辑框1"] = typed;
        r.router.onClick({platform::WindowId::Lookup, "按钮1"});
    };
    std::vector<std::string> seen;
    r.tk.whileModal = [&](fakes::FakeToolkit& tk) {
        EXPECT_EQ(tk.sinceClear(ui::lookup::kCanvas2).size(), 1u);  // the prompt
        EXPECT_EQ(tk.focus, "lookup/编辑框1");
        lookup("");  // ignored
        EXPECT_EQ(r.store.opens, 0);
        lookup(G("中国"));  // only the first character; the whole box is emptied
        EXPECT_EQ(tk.captions["lookup/标签2"], "k");
        EXPECT_EQ(tk.captions["lookup/标签3"], "kh");
        EXPECT_EQ(tk.captions["lookup/标签5"], "khk");
        EXPECT_EQ(tk.captions["lookup/标签7"], "khkh");
        EXPECT_EQ(tk.contents["lookup/编辑框1"], "");
        lookup(G("龘"));  // a miss: labels and text stay
        EXPECT_EQ(tk.captions["lookup/标签7"], "khkh");
        EXPECT_EQ(tk.contents["lookup/编辑框1"], G("龘"));
        lookup("a" + G("中"));  // an ASCII start gives a key no record has
        EXPECT_EQ(tk.captions["lookup/标签7"], "khkh");
        lookup(G("汉"));  // no short codes: those labels are cleared
        EXPECT_EQ(tk.captions["lookup/标签2"], "");
        EXPECT_EQ(tk.captions["lookup/标签5"], "");
        EXPECT_EQ(tk.captions["lookup/标签7"], "icy");
        // The canvas is never cleared: prompt, then the one picture that exists.
        const auto ops = tk.sinceClear(ui::lookup::kCanvas2);
        ASSERT_EQ(ops.size(), 2u);
        EXPECT_EQ(ops[1].what, r.dir() + "vorel/" + G("中") + ".wgph");
        EXPECT_EQ(ops[1].x1, 0);
        r.store.available = false;
        lookup(G("中"));
        EXPECT_EQ(tk.messages.back().first, G("打开数据库失败"));
        EXPECT_EQ(tk.contents["lookup/编辑框1"], G("中"));
    };
    r.click("按钮13");
    EXPECT_FALSE(r.tk.lookupOpen);
    // Reopening: a fresh window, the prompt again and empty labels.
    r.tk.whileModal = [&](fakes::FakeToolkit& tk) {
        EXPECT_EQ(tk.captions["lookup/标签7"], "");
        const auto ops = tk.sinceClear(ui::lookup::kCanvas2);
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(ops[0].what, G("请输入要查码的中文!"));
    };
    r.click("按钮13");
    EXPECT_EQ(r.tk.windowsLoaded.size(), 2u);
    EXPECT_FALSE(r.store.overlapped);
}

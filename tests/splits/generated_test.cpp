// SPDX-License-Identifier: GPL-3.0-or-later
// The generated split table, checked against the installed code table: every
// line must reproduce its character's full code by the 86 rules.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/gbk.h"
#include "tools/splits/rules.h"
#include "tools/splits/sources.h"
#include "tools/splits/utf8.h"

namespace splits {
namespace {

struct Line {
    char32_t ch = 0;
    std::string code, glyphs, keys, status, runs;
    std::vector<std::string> roots;
};

class GeneratedTable : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        codes_ = new CodeMap;
        strokes_ = new CodeMap;
        knowledge_ = new Knowledge;
        lines_ = new std::map<char32_t, Line>;
        ASSERT_TRUE(LoadFullCodes(QINGHE_RIME_WUBI, codes_, &error)) << error;
        ASSERT_TRUE(LoadStrokes(QINGHE_RIME_STROKE, strokes_, &error)) << error;
        ASSERT_TRUE(knowledge_->LoadRoots(std::string(QINGHE_SPLITS_DATA) + "/roots86.tsv", &error)) << error;
        std::string text;
        ASSERT_TRUE(ReadWholeFile(QINGHE_SPLITS_TSV, &text)) << QINGHE_SPLITS_TSV;
        std::istringstream in(text);
        std::string raw;
        char32_t previous = 0;
        while (std::getline(in, raw)) {
            const auto f = SplitFields(raw, '\t');
            ASSERT_EQ(f.size(), 6u) << raw;
            Line l;
            l.ch = SingleCodePoint(f[0]);
            ASSERT_NE(l.ch, 0u) << raw;
            ASSERT_GT(l.ch, previous) << "not in code point order at " << raw;
            previous = l.ch;
            l.code = f[1];
            l.glyphs = f[2];
            l.keys = f[3];
            l.status = f[4];
            l.runs = f[5];
            l.roots = SplitFields(f[2], ' ');
            (*lines_)[l.ch] = l;
        }
    }
    static void TearDownTestSuite() {
        delete codes_;
        delete strokes_;
        delete knowledge_;
        delete lines_;
    }

    static CodeMap* codes_;
    static CodeMap* strokes_;
    static Knowledge* knowledge_;
    static std::map<char32_t, Line>* lines_;
};

CodeMap* GeneratedTable::codes_ = nullptr;
CodeMap* GeneratedTable::strokes_ = nullptr;
Knowledge* GeneratedTable::knowledge_ = nullptr;
std::map<char32_t, Line>* GeneratedTable::lines_ = nullptr;

TEST_F(GeneratedTable, KnownSplits) {
    struct Case {
        const char* ch;
        const char* roots;
        const char* keys;
    } cases[] = {
        {"的", "白 勹 丶", "rqy"},
        {"我", "丿 扌 乙 丿", "trnt"},
        {"经", "纟 ス 工", "xca"},
        {"汉", "氵 又", "ic"},
        {"照", "日 刀 口 灬", "jvko"},
        {"想", "木 目 心", "shn"},
        {"国", "囗 王 丶", "lgy"},
        {"这", "文 辶", "yp"},
        {"青", "龶 月", "ge"},
        {"晴", "日 龶 月", "jge"},
        {"部", "立 口 阝", "ukb"},
        {"都", "土 丿 日 阝", "ftjb"},
        {"们", "亻 门", "wu"},
        {"说", "讠 丷 口 儿", "yukq"},
        {"会", "人 二 厶", "wfc"},
        {"去", "土 厶", "fc"},
        {"出", "凵 山", "bm"},
        {"分", "八 刀", "wv"},
        {"好", "女 子", "vb"},
        {"家", "宀 豕", "pe"},
        {"是", "日 一 龰", "jgh"},
        {"里", "日 土", "jf"},
        {"地", "土 也", "fb"},
        {"在", "𠂇 丨 土", "dhf"},
        {"有", "𠂇 月", "de"},
        {"不", "一 小", "gi"},
        {"发", "乙 丿 又 丶", "ntcy"},
        {"以", "乙 丶 人", "nyw"},
        {"为", "丶 力 丶", "yly"},
        {"同", "冂 一 口", "mgk"},
        {"包", "勹 巳", "qn"},
        {"抱", "扌 勹 巳", "rqn"},
        {"欢", "又 ⺈ 人", "cqw"},
        {"你", "亻 ⺈ 小", "wqi"},
        {"品", "口 口 口", "kkk"},
        {"男", "田 力", "ll"},
        {"王", "王", "g"},
        {"纟", "纟", "x"},
        {"五", "五", "g"},
    };
    for (const Case& c : cases) {
        const auto it = lines_->find(SingleCodePoint(c.ch));
        ASSERT_NE(it, lines_->end()) << c.ch << " has no split";
        EXPECT_EQ(it->second.glyphs, c.roots) << c.ch;
        EXPECT_EQ(it->second.keys, c.keys) << c.ch;
    }
    // Strokes fall to the roots in runs where the roots are written one after the
    // other; a frame around its contents, or roots written into each other, name
    // the root of each stroke instead.
    const std::pair<const char*, const char*> runs[] = {
        {"汉", "441 54"},
        {"好", "531 521"},
        {"想", "1234 25111 4544"},
        {"国", "=11222231"},
        {"王", "1121"},
        {"必", "=11121"},
        {"乘", "=1112223311"},
        {"兆", "=211211"},
        {"夜", "=11223343"},
        // the piece's own way of writing a root: 豕 around the dot of 豖, 小 around the two
        // short strokes of 肃, 又 with the dot of 犮, the stroke table's order of 㣺
        {"啄", "=11122222322"},
        {"肃", "=11122332"},
        {"临", "=112234444"},
        {"延", "=122233"},
        {"添", "441 1 134 2444"},
    };
    for (const auto& [ch, expected] : runs) {
        const auto it = lines_->find(SingleCodePoint(ch));
        ASSERT_NE(it, lines_->end()) << ch;
        EXPECT_EQ(it->second.runs, expected) << ch;
    }
}

// Standard splits of the classes the code alone cannot tell apart: look-alike
// roots of one key (the glyph that stands in the character), the top of 高 as one
// root, the largest root first, the hook of 戈 kept, 豸's three-stroke bottom, and
// characters the roots alone do not reach (parts written into each other, parts the
// stroke table writes in an order of its own).
TEST_F(GeneratedTable, StandardSplitsOfLookalikesAndLargestRoots) {
    const std::pair<const char*, const char*> cases[] = {
        // 卩, not 阝
        {"报", "扌 卩 又"},
        {"服", "月 卩 又"},
        {"印", "勹 一 卩"},
        {"节", "艹 卩"},
        {"即", "彐 厶 卩"},
        // 阝 stays 阝
        {"部", "立 口 阝"},
        {"都", "土 丿 日 阝"},
        // 龶, not 王
        {"傲", "亻 龶 勹 攵"},
        {"敖", "龶 勹 攵"},
        {"熬", "龶 勹 攵 灬"},
        {"嗷", "口 龶 勹 攵"},
        {"青", "龶 月"},
        {"王", "王"},
        // 𠂇, not 厂 (and 厂 / 丆 where they stand)
        {"尴", "𠂇 乙 〢 𠂉 丶 皿"},
        {"尤", "𠂇 乙"},
        {"有", "𠂇 月"},
        {"左", "𠂇 工"},
        {"原", "厂 白 小"},
        {"而", "丆 冂 〢"},
        {"页", "丆 贝"},
        // ⺆, not 几
        {"丹", "⺆ 亠"},
        {"周", "⺆ 土 口"},
        {"几", "几"},
        // 土, not 士, at the top of 先; 士 where the upper line is longer
        {"先", "丿 土 儿"},
        {"洗", "氵 丿 土 儿"},
        {"选", "丿 土 儿 辶"},
        {"赞", "丿 土 儿 丿 土 儿 贝"},
        {"吉", "士 口"},
        {"志", "士 心"},
        // the top of 高 is one root
        {"高", "亠口 冂 口"},
        {"京", "亠口 小"},
        {"亭", "亠口 冖 丁"},
        {"就", "亠口 小 𠂇 乙"},
        // the largest root first
        {"夜", "亠 亻 夂 丶"},
        {"液", "氵 亠 亻 夂 丶"},
        // the hook of 戈 kept
        {"咸", "厂 一 口 乙 丿"},
        {"感", "厂 一 口 乙 丿 心"},
        {"减", "冫 厂 一 口 乙 丿"},
        {"喊", "口 厂 一 口 乙 丿"},
        {"威", "厂 一 女 乙 丿"},
        // the bottom of 豸 is one root of three strokes; 爽 has four 乂
        {"豸", "爫 豸"},
        {"豹", "爫 豸 勹 丶"},
        {"貌", "爫 豸 白 儿"},
        {"爽", "大 乂 乂 乂 乂"},
        // roots written into each other
        {"兆", "兆 儿"},
        {"桃", "木 兆 儿"},
        {"跳", "口 止 兆 儿"},
        {"逃", "兆 儿 辶"},
        {"乘", "禾 丬 匕"},
        {"剩", "禾 丬 匕 刂"},
        {"燕", "廿 丬 口 匕 灬"},
        {"飞", "乙 冫"},
        // 豖: 豕 with the dot written into it
        {"啄", "口 豕 丶"},
        {"琢", "王 豕 丶"},
        {"冢", "冖 豕 丶"},
        {"涿", "氵 豕 丶"},
        // 㣺 written with its vertical hook first
        {"添", "氵 一 大 㣺"},
        {"忝", "一 大 㣺"},
        {"舔", "丿 古 一 大 㣺"},
        {"慕", "艹 日 大 㣺"},
        // 肃: 彐 小 and two short strokes
        {"肃", "彐 小 〢"},
        {"萧", "艹 彐 小 〢"},
        {"潇", "氵 艹 彐 小 〢"},
        {"啸", "口 彐 小 〢"},
        // 犮: 𠂇 and 又 with its dot, the dot a root of its own only where the code says so
        {"跋", "口 止 𠂇 又"},
        {"茇", "艹 𠂇 又"},
        {"魃", "白 儿 厶 𠂇 又"},
        {"拔", "扌 𠂇 又 丶"},
        // 戚, 延, 曳 as parts
        {"戚", "厂 上 小 乙 丿"},
        {"槭", "木 厂 上 小 乙 丿"},
        {"延", "丿 止 廴"},
        {"诞", "讠 丿 止 廴"},
        {"曳", "日 匕"},
        {"拽", "扌 日 匕"},
        // parts the stroke table writes in another order, or the code reads otherwise
        {"兜", "⺈ 白 コ 儿"},
        {"临", "〢 𠂉 丶 日"},
        {"丧", "十 丷 𧘇"},
        {"噩", "王 口 口 口 口"},
        {"燮", "火 言 火 又"},
        {"谀", "讠 臼 人"},
        {"龟", "⺈ 日 乙"},
        {"衡", "彳 ⺈ 大 丨"},
        // 一 over a 口 of its own, not 五 with the same strokes (畐 睘 遣 囊 畺 ...); 五 where it stands
        {"福", "礻 丶 一 口 田"},
        {"幅", "冂 丨 一 口 田"},
        {"副", "一 口 田 刂"},
        {"逼", "一 口 田 辶"},
        {"鲾", "⺈ 田 一 口 田"},
        {"寰", "宀 罒 一 口 𧘇"},
        {"澴", "氵 罒 一 口 𧘇"},
        {"圜", "囗 罒 一 口 𧘇"},
        {"鬟", "镸 彡 罒 一 口 𧘇"},
        {"遣", "口 丨 一 丨 コ コ 辶"},
        {"谴", "讠 口 丨 一 丨 コ コ 辶"},
        {"囔", "口 一 口 丨 冖 口 口 一 龷 𧘇"},
        {"攮", "扌 一 口 丨 冖 口 口 一 龷 𧘇"},
        {"鼍", "口 口 田 一 口 日 乙"},
        {"疆", "弓 土 一 田 一 田 一"},
        {"僵", "亻 一 田 一 田 一"},
        {"缰", "纟 一 田 一 田 一"},
        {"吾", "五 口"},
        {"语", "讠 五 口"},
        {"伍", "亻 五"},
        {"衙", "彳 五 口 二 丨"},
        {"悟", "忄 五 口"},
        // the flat 罒 where something stands below it, not 皿; 皿 for the dish at the bottom
        {"曼", "日 罒 又"},
        {"慢", "忄 日 罒 又"},
        {"鬘", "镸 彡 日 罒 又"},
        {"德", "彳 十 罒 一 心"},
        {"愣", "忄 罒 方"},
        {"瞢", "艹 罒 冖 目"},
        {"爵", "爫 罒 彐 又 寸"},
        {"蠛", "虫 艹 罒 厂 丶 乙 丿"},
        {"罗", "罒 夕"},
        {"蠲", "䒑 人 皿 罒 ⺆ 虫"},
        {"盂", "一 十 皿"},
        {"盆", "八 刀 皿"},
        {"温", "氵 日 皿"},
        {"监", "〢 𠂉 丶 皿"},
        {"血", "丿 皿"},
        {"勐", "子 皿 力"},
    };
    for (const auto& [ch, roots] : cases) {
        const auto it = lines_->find(SingleCodePoint(ch));
        ASSERT_NE(it, lines_->end()) << ch << " has no split";
        EXPECT_EQ(it->second.glyphs, roots) << ch;
    }
}

// Zones of the stroke types, kept apart from the generator's own table.
char Zone(char stroke, int position) {
    static const char* const kZones[] = {"gfdsa", "hjklm", "trewq", "yuiop", "nbvcx"};
    return kZones[stroke - '1'][position - 1];
}

// The strokes a character ending in this root may count as its last one.
std::set<char> LastStrokes(const Root& r) {
    if (r.last) return {r.last};
    std::set<char> out;
    for (const Variant& v : r.variants) out.insert(v.all().back());
    return out;
}

TEST_F(GeneratedTable, EveryLineReproducesItsFullCode) {
    ASSERT_GT(lines_->size(), 6000u);
    for (const auto& [ch, l] : *lines_) {
        const std::string where = Encode(ch) + " " + l.glyphs;
        ASSERT_TRUE(l.status == "verified" || l.status == "tie") << where;
        const auto code = codes_->find(ch);
        ASSERT_NE(code, codes_->end()) << where;
        EXPECT_EQ(l.code, code->second) << where;
        const size_t n = l.roots.size();
        ASSERT_EQ(l.keys.size(), n) << where;
        // Roots are known by glyph and key; a few glyphs stand for two roots of one key.
        std::vector<std::vector<const Root*>> roots(n);
        for (size_t i = 0; i < n; ++i) {
            for (const Root& r : knowledge_->roots())
                if (r.glyph == l.roots[i] && r.key == l.keys[i]) roots[i].push_back(&r);
            ASSERT_FALSE(roots[i].empty()) << where << ": no root " << l.roots[i] << " on key " << l.keys[i];
        }
        auto lastStrokes = [](const std::vector<const Root*>& candidates) {
            std::set<char> out;
            for (const Root* r : candidates) {
                const std::set<char> s = LastStrokes(*r);
                out.insert(s.begin(), s.end());
            }
            return out;
        };
        auto isWalk = [](const std::vector<const Root*>& candidates) {
            for (const Root* r : candidates)
                if (r->id == "辶" || r->id == "廴") return true;
            return false;
        };
        // A root number per stroke: every root gets exactly a way of writing it.
        if (!l.runs.empty() && l.runs[0] == '=') {
            const auto own = strokes_->find(ch);
            ASSERT_NE(own, strokes_->end()) << where;
            ASSERT_EQ(l.runs.size() - 1, own->second.size()) << where << ": " << l.runs;
            std::vector<std::string> parts(n);
            for (size_t s = 0; s < own->second.size(); ++s) {
                const char d = l.runs[s + 1];
                const size_t r = d >= '1' && d <= '9' ? static_cast<size_t>(d - '1') : static_cast<size_t>(d - 'a' + 9);
                ASSERT_LT(r, n) << where << ": " << l.runs;
                parts[r] += own->second[s];
            }
            for (size_t i = 0; i < n; ++i) {
                bool written = false;
                for (const Root* r : roots[i])
                    for (const Variant& v : r->variants) written = written || v.all() == parts[i];
                EXPECT_TRUE(written) << where << ": " << parts[i] << " is no way to write " << l.roots[i];
            }
        } else if (l.runs != "-") {
            // Stroke runs: one per root, a way of writing that root, together the character's strokes.
            const std::vector<std::string> runs = SplitFields(l.runs, ' ');
            ASSERT_EQ(runs.size(), n) << where << ": " << l.runs;
            std::string all;
            for (size_t i = 0; i < n; ++i) {
                bool written = false;
                for (const Root* r : roots[i])
                    for (const Variant& v : r->variants) written = written || v.all() == runs[i];
                EXPECT_TRUE(written) << where << ": " << runs[i] << " is no way to write " << l.roots[i];
                all += runs[i];
            }
            const auto own = strokes_->find(ch);
            ASSERT_NE(own, strokes_->end()) << where;
            EXPECT_EQ(all, own->second) << where;
        }
        if (n == 1) {
            bool itself = false;
            for (const Root* r : roots[0]) itself = itself || r->id == Encode(ch);
            EXPECT_TRUE(itself) << where << ": a single root must be the character itself";
            EXPECT_EQ(l.code[0], l.keys[0]) << where;
        } else if (n >= 4) {
            EXPECT_EQ(l.code, l.keys.substr(0, 3) + l.keys.back()) << where;
        } else {
            ASSERT_EQ(l.code.size(), n + 1) << where;
            EXPECT_EQ(l.code.substr(0, n), l.keys) << where;
            // The identification letter: the last stroke's zone, at the position of one structure.
            // It is the character's own last stroke, or the one its last root counts as such.
            std::set<char> last = lastStrokes(roots[n - 1]);
            if (isWalk(roots[n - 1])) {
                const std::set<char> held = lastStrokes(roots[n - 2]);
                if (n == 2)
                    last = held;
                else
                    last.insert(held.begin(), held.end());
            } else if (const auto own = strokes_->find(ch); own != strokes_->end()) {
                last.insert(own->second.back());
            }
            bool fits = false;
            for (char s : last)
                for (int position = 1; position <= 3; ++position) fits = fits || Zone(s, position) == l.code[n];
            EXPECT_TRUE(fits) << where << ": " << l.code[n] << " is no identification letter of its last stroke";
        }
    }
}

TEST_F(GeneratedTable, KeyNamesLevelOneAndRootCharactersAreCovered) {
    UnihanFields unihan;
    std::string error;
    ASSERT_TRUE(LoadUnihan(QINGHE_UNIHAN_DIR, &unihan, &error)) << error;
    const std::vector<char32_t> list = ListCharacters(unihan);
    const std::set<char32_t> inList(list.begin(), list.end());
    auto verified = [&](char32_t c) {
        const auto it = lines_->find(c);
        return it != lines_->end() && it->second.status == "verified";
    };
    int keyNames = 0;
    for (const Root& r : knowledge_->roots()) {
        const char32_t c = SingleCodePoint(r.id);
        if (c == 0 || !inList.count(c)) continue;
        EXPECT_TRUE(verified(c)) << r.id << " is a root without a verified split";
        keyNames += r.kind == 'N';
    }
    EXPECT_EQ(keyNames, 25);
    // Level-one characters: those with a one-letter code.
    std::string text;
    ASSERT_TRUE(ReadWholeFile(QINGHE_RIME_WUBI, &text));
    std::istringstream in(text);
    std::string raw;
    std::set<char32_t> levelOne;
    while (std::getline(in, raw)) {
        const auto f = SplitFields(raw, '\t');
        if (f.size() >= 2 && f[1].size() == 1 && f[1][0] >= 'a' && f[1][0] <= 'y' && raw[0] != '#')
            if (const char32_t c = SingleCodePoint(f[0])) levelOne.insert(c);
    }
    EXPECT_EQ(levelOne.size(), 25u);
    for (char32_t c : levelOne) EXPECT_TRUE(verified(c)) << Encode(c) << " (level one)";
}

TEST_F(GeneratedTable, CoverageOfGb2312) {
    int gb2312 = 0, verified = 0;
    for (unsigned lead = 0xB0; lead <= 0xF7; ++lead) {
        for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
            std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            std::string utf8;
            if (!gbk::ToUtf8Strict(bytes, utf8)) continue;
            ++gb2312;
            const auto it = lines_->find(SingleCodePoint(utf8));
            verified += it != lines_->end() && it->second.status == "verified";
        }
    }
    EXPECT_EQ(gb2312, 6763);
    // The figure the report gives; a drop below it is a regression.
    EXPECT_GE(verified * 1000, 985 * gb2312) << verified << " of " << gb2312;
}

}  // namespace
}  // namespace splits

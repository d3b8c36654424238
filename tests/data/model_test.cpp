// SPDX-License-Identifier: GPL-3.0-or-later
// The derivation rules of the data builder on small hand-made tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/gbk.h"
#include "tools/databuilder/model.h"
#include "tools/databuilder/splits.h"

using namespace databuilder;

namespace {

std::vector<SourceEntry> Parse(const std::string& text) {
    std::istringstream in(text);
    std::vector<SourceEntry> out;
    std::string error;
    EXPECT_TRUE(ParseDictionary(in, out, error)) << error;
    return out;
}

struct Fields {
    std::string s1, s2, s3, full;
    bool operator==(const Fields&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Fields& f) {
    return os << "[" << f.s1 << "|" << f.s2 << "|" << f.s3 << "|" << f.full << "]";
}

Fields Of(const CodeTable& t, const std::string& ch) {
    const CharRecord* r = t.find(ch);
    if (!r) return {"<missing>", "", "", ""};
    return {r->shortCode1, r->shortCode2, r->shortCode3, r->fullCode};
}

// Codes as the real table spells them, including the pitfalls the rules must handle.
const char* const kTable =
    "# header\n"
    "name: test\n"
    "...\n"
    "\n"
    "的\tr\t900\trq\n"
    "#王\tg\t899\n"
    "我\tq\t800\n"
    "经\tx\t700\n"
    "经\txc\t700\n"
    "汉\tic\t650\n"
    "的\trqy\t600\n"
    "经\txca\t600\n"
    "我\ttrn\t600\n"
    "汉\ticy\t600\n"
    "八\twty\t590\n"
    "振\trdf\t47500000\n"
    "翱\trdf\t1760000\n"
    "廛\tyjf\t496000\n"
    "斉\tyjf\t2190000\n"
    "纛\tgxf\t10.5\n"
    "的\trqyy\t500\n"
    "我\ttrnt\t500\n"
    "经\txcag\t500\n"
    "经\txcaf\t400\n"
    "振\trdfe\t1\n"
    "翱\trdfn\t1\n"
    "廛\tyjff\t1\n"
    "斉\tyjff\t1\n"
    "纛\tgxgi\t1\n"
    "丨\thhll\t1\n"
    "丨\tzzpp\t1\n"
    "〇\tzzll\t1\n"
    "𠀀\tgggg\t1\n"
    "乚\tnn\t1\n";

TEST(DataDictionary, ReadsEntriesAfterTheHeaderAndSkipsDisabledOnes) {
    const auto entries = Parse(kTable);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().text, "的");
    EXPECT_EQ(entries.front().code, "r");
    EXPECT_EQ(entries.front().line, 5);
    for (const auto& e : entries) EXPECT_NE(e.text, "#王");
    const auto it = std::find_if(entries.begin(), entries.end(), [](const SourceEntry& e) { return e.code == "gxf"; });
    ASSERT_NE(it, entries.end());
    EXPECT_DOUBLE_EQ(it->weight, 10.5);
}

TEST(DataDictionary, RejectsAMissingHeaderEndAndEntriesWithoutCode) {
    std::vector<SourceEntry> out;
    std::string error;
    std::istringstream noEnd("name: x\n的\tr\t1\n");
    EXPECT_FALSE(ParseDictionary(noEnd, out, error));
    std::istringstream noCode("...\n的\n");
    EXPECT_FALSE(ParseDictionary(noCode, out, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

// The stroke table: letters h s p n z to digits 1-5; a character given twice keeps
// its last entry; words and entries with other letters are no strokes.
TEST(DataDictionary, StrokeTableKeepsTheLastEntryOfACharacter) {
    std::vector<SourceEntry> entries;
    std::string error;
    std::istringstream in("...\n褐\tnhpspnszhhpzpnz\n褐\tnzspnszhhpzpnz\n国\tszhhshnh\n国家\tszh\n乂\tpx\n");
    ASSERT_TRUE(ParseDictionary(in, entries, error)) << error;
    const std::map<std::string, std::string> strokes = StrokeTable(entries);
    EXPECT_EQ(strokes, (std::map<std::string, std::string>{{"褐", "45234251135345"}, {"国", "25112141"}}));
}

TEST(DataCodeTable, DerivesTheFiveFieldsByTheRules) {
    const CodeTable t = DeriveCodeTable(Parse(kTable));
    const struct {
        const char* ch;
        Fields want;
    } cases[] = {
        {"的", {"r", "", "rqy", "rqyy"}},
        {"我", {"q", "", "trn", "trnt"}},    // level one is hand-assigned, not a prefix
        {"经", {"x", "xc", "xca", "xcag"}},  // the first four-letter code in file order
        {"汉", {"", "ic", "", "icy"}},       // a three-letter full code is no short code
        {"八", {"", "", "", "wty"}},
        {"振", {"", "", "rdf", "rdfe"}},  // the heavier of two candidates keeps the code
        {"翱", {"", "", "", "rdfn"}},
        {"廛", {"", "", "yjf", "yjff"}},  // GB2312 before a heavier GBK-only character
        {"斉", {"", "", "", "yjff"}},
        {"纛", {"", "", "", "gxgi"}},  // gxf is not a prefix: error tolerance only
        {"丨", {"", "", "", "hhll"}},  // z codes are symbols, not codes
    };
    for (const auto& c : cases) EXPECT_EQ(Of(t, c.ch), c.want) << c.ch;

    EXPECT_EQ(t.find("王"), nullptr);  // only a disabled entry
    EXPECT_EQ(t.find("〇"), nullptr);  // only a z code
    EXPECT_EQ(t.find("𠀀"), nullptr);  // not in GBK
    EXPECT_EQ(t.find("乚"), nullptr);  // no full code
    EXPECT_EQ(t.withoutFullCode, std::vector<std::string>{"乚"});
    EXPECT_EQ(t.toleranceCodes, (std::vector<std::pair<std::string, std::string>>{{"纛", "gxf"}}));
    EXPECT_EQ(t.lostShortCodes.size(), 2u);

    for (size_t i = 1; i < t.records.size(); ++i) EXPECT_LT(t.records[i - 1].gbk, t.records[i].gbk);
    EXPECT_TRUE(t.find("廛")->gb2312);
    EXPECT_FALSE(t.find("斉")->gb2312);
}

TEST(DataCodeTable, Gb2312HanziRange) {
    const struct {
        const char* ch;
        bool hanzi;
    } cases[] = {{"啊", true}, {"齄", true}, {"丂", false}, {"斉", false}, {"，", false}, {"亍", true}};
    for (const auto& c : cases) EXPECT_EQ(IsGb2312Hanzi(gbk::G(c.ch)), c.hanzi) << c.ch;
    EXPECT_FALSE(IsGb2312Hanzi("\xD7\xFA"));  // the empty cells at the end of row 55
    EXPECT_TRUE(IsGb2312Hanzi("\xD7\xF9"));
}

TEST(DataWords, CodeByRule) {
    const struct {
        std::vector<std::string> full;
        const char* code;
    } cases[] = {
        {{"wwww", "trnt"}, "wwtr"},
        {{"rqyy", "wwww", "xcag"}, "rwxc"},
        {{"rqyy", "xcag", "wty"}, "rxwt"},
        {{"gghg", "wwww", "xcag", "icy"}, "gwxi"},
        {{"gghg", "wwww", "xcag", "rqyy", "icy"}, "gwxi"},  // first three and the last
        {{"ic", "w"}, "icw"},                               // pieces clip at the end of a code
        {{"gghg"}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WordCodeByRule(c.full), c.code) << c.code;
}

std::string Items(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += x + " ";
    return s;
}

TEST(DataLists, WordsMatchTheRuleAreGb2312AndOrderedByWeight) {
    std::string table = kTable;
    table +=
        "人\tw\t1000\n人\twwww\t1\n"
        "一\tg\t1000\n一\tggll\t1\n"
        "人我\twwtr\t10\n"                 // kept
        "我人\tqqqq\t50\n"                 // table code differs from the rule: left out
        "的人\trqww\t20\n"                 // the rule's code, but
        "的人\tzzzz\t20\n"                 // a second, different one: ambiguous, left out
        "人的\twwrq\t30\n人的\twwrq\t5\n"  // the same code twice is one word
        "经斉\txcyj\t99\n"                 // a character outside GB2312
        "T恤\tgtnh\t99\n"                  // Latin letter
        "的人我\trwtr\t7\n"
        "一人我的\tgwtr\t8\n"
        "一人我的经\tgwtx\t9\n";
    const auto entries = Parse(table);
    const CodeTable t = DeriveCodeTable(entries);
    ListOptions o;
    const PracticeLists all = BuildLists(t, entries, {}, {}, o);
    EXPECT_EQ(Items(all.words2), "人的 人我 ");
    EXPECT_EQ(Items(all.words3), "的人我 ");
    EXPECT_EQ(Items(all.words4), "一人我的 ");
    EXPECT_EQ(Items(all.wordsLong), "一人我的经 ");
    EXPECT_EQ(all.ruleMismatches.size(), 2u) << Items(all.ruleMismatches);

    o.maxWords2 = 1;
    EXPECT_EQ(Items(BuildLists(t, entries, {}, {}, o).words2), "人的 ");
}

TEST(DataLists, CharacterListsByClassLevelAndRoots) {
    const std::string table = std::string(kTable) +
                              "人\tw\t1000\n人\twwww\t900\n"
                              "亻\twth\t5\n"
                              "金\tqqqq\t10\n"
                              "钅\tqtgn\t1\n"
                              "儿\tqtn\t3\n"
                              "夕\tqtny\t3\n"
                              "仁\twfg\t4\n";
    const auto entries = Parse(table);
    const CodeTable t = DeriveCodeTable(entries);
    // kTGH order: level 1 (common) up to 3500, then uncommon.
    const std::vector<TghEntry> tgh = {{"人", 1},
                                       {"八", 2},
                                       {"夕", 3},
                                       {"仁", 4},
                                       {"的", 5},
                                       {"金", 6},
                                       {"我", 7},
                                       {"儿", 8},
                                       {"翱", 3600},
                                       {"斉", 7000},
                                       {"𠀀", 7100},
                                       {"乚", 7200}};
    const std::map<std::string, char> roots = {
        {"亻", 'w'}, {"儿", 'q'}, {"夕", 'q'}, {"八", 'w'}, {"钅", 'q'}, {"我", 'n'}};
    const PracticeLists l = BuildLists(t, entries, tgh, roots, {});

    EXPECT_EQ(Items(l.level1), "的 人 我 经 ");  // by code in zone order: r w q x
    EXPECT_EQ(Items(l.level2), "汉 ");
    EXPECT_EQ(Items(l.level3), "振 廛 ");  // r before y
    // gxgi hhll rdfn wfg wth wty qtgn qtn qtny qqqq: letters in zone order, shorter first.
    EXPECT_EQ(Items(l.fullOnly), "纛 丨 翱 仁 亻 八 钅 儿 夕 金 ");
    EXPECT_EQ(Items(l.common), "人 八 夕 仁 的 金 我 儿 ");
    EXPECT_EQ(Items(l.uncommon), "翱 斉 ");
    // Roots (not key names), three-letter codes; 我 is listed on the wrong key and so is no root.
    EXPECT_EQ(Items(l.difficult), "八 夕 仁 儿 ");
    ASSERT_EQ(l.keyNames.size(), 2u);  // only 人 and 金 have a full code of their key four times
    EXPECT_EQ(Items(l.keyNames), "人 金 ");
    // Missing key names, the misplaced root and the GBK character without a code are reported.
    std::string problems = Items(l.problems);
    EXPECT_NE(problems.find("key g"), std::string::npos) << problems;
    EXPECT_NE(problems.find("root 我"), std::string::npos) << problems;
    EXPECT_NE(problems.find("kTGH character 乚"), std::string::npos) << problems;
    EXPECT_EQ(problems.find("𠀀"), std::string::npos) << problems;  // not in GBK: expected to be absent
}

TEST(DataLists, FileEncodingPerMode) {
    const std::vector<std::string> items = {"的", "人我", "𠀀", "一人我"};
    EXPECT_EQ(EncodeList(items, 1), gbk::G("的"));
    EXPECT_EQ(EncodeList(items, 2), gbk::G("人我"));
    EXPECT_EQ(EncodeList(items, 99), gbk::G("的\r\n人我\r\n一人我\r\n"));
    // A trail byte 0x5C stays inside its character.
    EXPECT_EQ(EncodeList({"乗", "俓"}, 1), std::string("\x81\x5C\x82\x5C"));

    PracticeLists l;
    l.level1 = {"的", "人"};
    l.words2 = {"人的", "的人"};
    l.wordsLong = {"一人我的经"};
    EXPECT_EQ(Items(ListCharacters(l)), "的 人 一 我 经 ");
    const auto files = ListFiles(l);
    ASSERT_EQ(files.size(), 12u);
    EXPECT_EQ(files.back().path, "多字词/vorel.txt");
    EXPECT_EQ(files.back().mode, 99);
}

TEST(DataUnihan, ReadsKtghLinesInIndexOrder) {
    std::istringstream in(
        "#\tkTGH\n"
        "U+4E00\tkTGH\t2013:1\n"
        "U+4E00\tkGB0\t5027\n"
        "U+9F98\tkTGH\t2013:8105\n"
        "U+4E59\tkTGH\t2013:2\n"
        "U+20000\tkTGH\t2013:7000\n");
    std::vector<TghEntry> out;
    std::string error;
    ASSERT_TRUE(ParseTgh(in, out, error)) << error;
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].utf8, "一");
    EXPECT_EQ(out[1].utf8, "乙");
    EXPECT_EQ(out[2].utf8, "𠀀");
    EXPECT_EQ(out[3].index, 8105);
    EXPECT_EQ(TghLevel(3500), 1);
    EXPECT_EQ(TghLevel(3501), 2);
    EXPECT_EQ(TghLevel(6501), 3);

    std::istringstream bad("U+ZZ\tkTGH\t2013:1\n");
    EXPECT_FALSE(ParseTgh(bad, out, error));
}

// The standard level-two grid overrides the source table's two-letter codes.
TEST(DataLevelTwo, GridGivesItsSlotsAndTheDisplacedCharactersChangeClass) {
    const CodeTable source =
        DeriveCodeTable(Parse("...\n"
                              "鼐\teh\t643000\n胩\tehh\t105000\n鼐\tehn\t643000\n胩\tehhy\t105000\n鼐\tehnn\t643000\n"
                              "咪\tko\t61900000\n咪\tkoy\t61900000\n噗\tkog\t8260000\n噗\tkogy\t8260000\n"
                              "经\txc\t700\n经\txcag\t500\n"));
    ASSERT_EQ(Of(source, "鼐"), (Fields{"", "eh", "ehn", "ehnn"}));
    std::map<std::string, std::string> grid;
    std::string error;
    std::istringstream in(
        "# comment\ne\t〇〇〇〇〇胩〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇\n"
        "k\t〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇\n");
    ASSERT_TRUE(ParseLevelTwoTable(in, grid, error)) << error;
    EXPECT_EQ(grid, (std::map<std::string, std::string>{{"eh", "胩"}}));

    CodeTable table = source;
    std::vector<std::string> changes;
    ASSERT_TRUE(ApplyLevelTwoTable(table, grid, changes, error)) << error;
    EXPECT_EQ(Of(table, "胩"), (Fields{"", "eh", "ehh", "ehhy"}));
    EXPECT_EQ(Of(table, "鼐"), (Fields{"", "", "ehn", "ehnn"}));
    EXPECT_EQ(Of(table, "咪"), (Fields{"", "", "", "koy"}));   // the grid leaves ko empty here
    EXPECT_EQ(Of(table, "经"), (Fields{"", "", "", "xcag"}));  // a slot the grid leaves empty
    EXPECT_NE(std::find(changes.begin(), changes.end(), "eh 胩, not 鼐"), changes.end());

    const PracticeLists lists = BuildLists(table, Parse("...\n"), {}, {}, {});
    EXPECT_EQ(lists.level2, (std::vector<std::string>{"胩"}));
    EXPECT_NE(std::find(lists.level3.begin(), lists.level3.end(), "鼐"), lists.level3.end());
    EXPECT_NE(std::find(lists.fullOnly.begin(), lists.fullOnly.end(), "咪"), lists.fullOnly.end());

    // A grid character whose code does not start with its slot, or one the table lacks.
    for (const auto& bad : std::vector<std::map<std::string, std::string>>{{{"eg", "胩"}}, {{"eh", "丂"}}}) {
        CodeTable t = source;
        EXPECT_FALSE(ApplyLevelTwoTable(t, bad, changes, error));
        EXPECT_FALSE(error.empty());
    }
    for (const char* text : {"e\t胩\n",
                             "e\t〇〇〇〇〇胩〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇\ne\t〇〇〇〇〇〇〇〇〇〇〇〇〇〇〇"
                             "〇〇〇〇〇〇〇〇〇〇\n",
                             "ee\t〇\n"}) {
        std::istringstream bad(text);
        EXPECT_FALSE(ParseLevelTwoTable(bad, grid, error)) << text;
    }
}

TEST(DataRoots, ReadsKeysAndRejectsMalformedLines) {
    std::map<std::string, char> roots;
    std::string error;
    std::istringstream good("# comment\nq\t儿 夕\nw\t八\n");
    ASSERT_TRUE(ParseCharRoots(good, roots, error)) << error;
    EXPECT_EQ(roots, (std::map<std::string, char>{{"儿", 'q'}, {"夕", 'q'}, {"八", 'w'}}));
    for (const char* text : {"z\t儿\n", "qq\t儿\n", "q\t儿夕\n", "q 儿\n"}) {
        std::istringstream in(text);
        EXPECT_FALSE(ParseCharRoots(in, roots, error)) << text;
    }
}

TEST(DataSplits, ReadsLinesAndNamesTheBadOne) {
    std::map<std::string, Split> out;
    std::string error;
    std::istringstream good("的\trqyy\t白 勹 丶\trqy\tverified\n我\ttrnt\t丿 扌 乙 丿\ttrnt\ttie\n");
    ASSERT_TRUE(ParseSplits(good, out, error)) << error;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out["的"].roots, (std::vector<std::string>{"白", "勹", "丶"}));
    EXPECT_EQ(out["的"].keys, "rqy");
    EXPECT_FALSE(out["的"].tie);
    EXPECT_TRUE(out["我"].tie);
    EXPECT_TRUE(out["的"].strokeRuns.empty());

    std::istringstream runs("汉\ticy\t氵 又\tic\tverified\t441 54\n国\tlgyi\t囗 王 丶\tlgy\tverified\t-\n");
    ASSERT_TRUE(ParseSplits(runs, out, error)) << error;
    EXPECT_EQ(out["汉"].strokeRuns, (std::vector<std::string>{"441", "54"}));
    EXPECT_TRUE(out["国"].strokeRuns.empty());

    const char* bad[] = {
        "的\trqyy\t白 勹 丶\trqy\n",                         // four fields
        "的的\trqyy\t白 勹 丶\trqy\tverified\n",             // two characters
        "的\trqyy\t白勹 丶\trq\tverified\n",                 // a root of two glyphs
        "的\trqyy\t白 勹 丶\trq\tverified\n",                // too few keys
        "的\trqyy\t白 勹 丶\trqz\tverified\n",               // not a key
        "的\trqyy\t白 勹 丶\trqy\tmaybe\n",                  // unknown status
        "的\trqyy\t\t\tverified\n",                          // no roots
        "的\trqyy\t白 勹 丶\trqy\tverified\t32511 35\n",     // a run short
        "的\trqyy\t白 勹 丶\trqy\tverified\t32511 35 4a\n",  // not a stroke digit
        "的\trqyy\t白 勹 丶\trqy\tverified\t-\textra\n",     // seven fields
    };
    for (const char* line : bad) {
        std::istringstream in(std::string("汉\ticy\t氵 又\tic\tverified\n") + line);
        EXPECT_FALSE(ParseSplits(in, out, error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
    std::istringstream twice("汉\ticy\t氵 又\tic\tverified\n汉\ticy\t氵 又\tic\ttie\n");
    EXPECT_FALSE(ParseSplits(twice, out, error));
}

}  // namespace

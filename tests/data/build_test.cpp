// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the data builder on the real Debian inputs and checks what it wrote
// against known answers of the Wubi 86 table.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/gbk.h"
#include "platform/ini.h"
#ifdef QINGHE_TEST_WITH_STORE
#include "platform/sqlite/sqlite_table_store.h"
#endif

namespace fs = std::filesystem;

namespace {

struct Record {
    std::string s1, s2, s3, full;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path MakeTempDir(const char* tag) {
    std::string pattern = (fs::temp_directory_path() / (std::string("qinghe-data-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

int RunBuilder(const fs::path& out, const std::string& splits = "") {
    std::string command = std::string("'") + QINGHE_TEST_BUILDER + "' --out '" + out.string() + "' --rime '" +
                          QINGHE_TEST_RIME + "' --unihan '" + QINGHE_TEST_UNIHAN + "' --font '" + QINGHE_TEST_KAI_FONT +
                          "'";
    if (!splits.empty()) command += " --splits '" + splits + "'";
    command += " > '" + out.string() + ".log' 2>&1";
    return std::system(command.c_str());
}

// The two-byte GBK characters of a list's records, or a failure message.
bool SplitCharacters(const std::string& bytes, std::vector<std::string>& chars, std::string& why) {
    for (size_t i = 0; i < bytes.size(); i += 2) {
        std::string utf8;
        if (i + 1 >= bytes.size() || !gbk::IsLeadByte(static_cast<unsigned char>(bytes[i])) ||
            !gbk::ToUtf8Strict(bytes.substr(i, 2), utf8)) {
            why = "byte " + std::to_string(i) + " does not start a two-byte GBK character";
            return false;
        }
        chars.push_back(utf8);
    }
    return true;
}

struct ListSpec {
    const char* path;
    int mode;
    size_t min, max;  // item count
};

// Counts measured on the Debian 12 packages, with room for small table updates.
const ListSpec kLists[] = {
    {"按码分类/1.txt", 1, 25, 25},
    {"按码分类/2.txt", 1, 600, 606},
    {"按码分类/3.txt", 1, 3250, 3320},
    {"按码分类/4.txt", 1, 2800, 2880},
    {"键名字/1.txt", 1, 25, 25},
    {"常用字/1.txt", 1, 3500, 3500},
    {"非常用字/1.txt", 1, 4300, 4329},
    {"疑难字/1.txt", 1, 500, 800},
    {"两字词/1.txt", 2, 10000, 10000},
    {"三字词/1.txt", 3, 4400, 4518},
    {"四字词/1.txt", 4, 7800, 7933},
    {"多字词/vorel.txt", 99, 290, 308},
};

class DataBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // ctest builds the folder once for all these tests (a fixture); run alone,
        // the test builds it itself.
        out_ = QINGHE_TEST_BUILT_DIR;
        if (!fs::exists(out_ / "data.edb")) {
            out_ = MakeTempDir("a");
            ownDir_ = true;
            ASSERT_FALSE(out_.empty());
            ASSERT_EQ(RunBuilder(out_), 0) << Slurp(out_.string() + ".log");
        }
        ASSERT_EQ(sqlite3_open_v2((out_ / "data.edb").c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "SELECT rowid, * FROM CharCodeTable ORDER BY rowid", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto text = [&](int i) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                return p ? std::string(p) : std::string("<NULL>");
            };
            order_.push_back(text(1));
            table_[text(1)] = {text(2), text(3), text(4), text(5)};
        }
        sqlite3_finalize(st);
        for (const ListSpec& entry : kLists) {
            std::vector<std::string>& items = lists_[entry.path];
            const std::string bytes = Slurp(out_ / entry.path);
            if (entry.mode == 99) {
                std::string utf8;
                gbk::ToUtf8Strict(bytes, utf8);
                for (size_t pos = 0, end; (end = utf8.find("\r\n", pos)) != std::string::npos; pos = end + 2)
                    items.push_back(utf8.substr(pos, end - pos));
            } else {
                std::vector<std::string> chars;
                std::string why;
                SplitCharacters(bytes, chars, why);
                for (size_t i = 0; i + entry.mode <= chars.size(); i += entry.mode) {
                    std::string item;
                    for (int k = 0; k < entry.mode; ++k) item += chars[i + k];
                    items.push_back(item);
                }
            }
        }
    }
    static void TearDownTestSuite() {
        if (db_) sqlite3_close(db_);
        std::error_code ec;
        if (ownDir_) {
            fs::remove_all(out_, ec);
            fs::remove(out_.string() + ".log", ec);
        }
    }
    static std::string Column(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        std::string result;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            result = p ? p : "";
        }
        sqlite3_finalize(st);
        return result;
    }
    static std::vector<std::string> Chars(const std::string& utf8) {
        std::vector<std::string> out;
        for (size_t i = 0; i < utf8.size();) {
            size_t n = 1;
            while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
            out.push_back(utf8.substr(i, n));
            i += n;
        }
        return out;
    }

    static inline fs::path out_;
    static inline bool ownDir_ = false;
    static inline sqlite3* db_ = nullptr;
    static inline std::vector<std::string> order_;
    static inline std::map<std::string, Record> table_;
    static inline std::map<std::string, std::vector<std::string>> lists_;
};

TEST_F(DataBuild, TableHasFiveTextColumnsAnIndexAndOneRecordPerCharacter) {
    EXPECT_EQ(Column("SELECT group_concat(name || ':' || type, ',') FROM pragma_table_info('CharCodeTable')"),
              "Character:TEXT,ShortCode1:TEXT,ShortCode2:TEXT,ShortCode3:TEXT,FullCode:TEXT");
    EXPECT_EQ(Column("SELECT count(*) FROM pragma_index_list('CharCodeTable')"), "1");
    EXPECT_EQ(Column("SELECT group_concat(name) FROM pragma_index_info((SELECT name FROM pragma_index_list("
                     "'CharCodeTable')))"),
              "Character");
    EXPECT_EQ(Column("SELECT count(*) FROM CharCodeTable WHERE typeof(Character) || typeof(ShortCode1) || "
                     "typeof(ShortCode2) || typeof(ShortCode3) || typeof(FullCode) <> 'texttexttexttexttext'"),
              "0");
    EXPECT_EQ(Column("SELECT max(rowid) = count(*) FROM CharCodeTable"), "1");
    EXPECT_GE(order_.size(), 20900u);
    EXPECT_LE(order_.size(), 20950u);
    EXPECT_EQ(table_.size(), order_.size()) << "a character has two records";
    for (const auto& [ch, r] : table_) {
        std::string gbkBytes;
        ASSERT_TRUE(gbk::FromUtf8Strict(ch, gbkBytes) && gbkBytes.size() == 2) << ch;
        ASSERT_TRUE(r.full.size() == 3 || r.full.size() == 4) << ch << " " << r.full;
        ASSERT_TRUE(r.s1.size() <= 1 && (r.s2.empty() || r.s2.size() == 2) && (r.s3.empty() || r.s3.size() == 3)) << ch;
        ASSERT_TRUE(r.s2.empty() || r.full.rfind(r.s2, 0) == 0) << ch;
        ASSERT_TRUE(r.s3.empty() || (r.full.size() == 4 && r.full.rfind(r.s3, 0) == 0)) << ch;
    }
}

TEST_F(DataBuild, KnownAnswers) {
    const std::vector<std::string> levelOne = Chars("一地在要工上是中国同和的有人我主产不为这民了发以经");
    const std::string keys = "gfdsahjklmtrewqyuiopnbvcx";
    ASSERT_EQ(levelOne.size(), 25u);
    for (size_t i = 0; i < 25; ++i) EXPECT_EQ(table_[levelOne[i]].s1, std::string(1, keys[i])) << levelOne[i];
    EXPECT_EQ(lists_["按码分类/1.txt"], levelOne);

    const std::map<std::string, std::string> full = {{"的", "rqyy"},
                                                     {"我", "trnt"},
                                                     {"经", "xcag"},
                                                     {"汉", "icy"},
                                                     {"五", "gghg"},
                                                     {"人", "wwww"},
                                                     {"八", "wty"},
                                                     {"发", "ntcy"}};
    for (const auto& [ch, code] : full) EXPECT_EQ(table_[ch].full, code) << ch;

    const std::vector<std::string> keyNames = Chars("王土大木工目日口田山禾白月人金言立水火之已子女又纟");
    for (size_t i = 0; i < 25; ++i) EXPECT_EQ(table_[keyNames[i]].full, std::string(4, keys[i])) << keyNames[i];
    EXPECT_EQ(lists_["键名字/1.txt"], keyNames);

    // Short codes: hand-assigned level one, three-letter full code, a lost tie, a tolerance code.
    EXPECT_EQ(table_["我"].s1, "q");
    EXPECT_EQ(table_["我"].s3, "trn");
    EXPECT_EQ(table_["经"].s2, "xc");
    EXPECT_EQ(table_["经"].s3, "xca");
    EXPECT_EQ(table_["汉"].s2, "ic");
    EXPECT_EQ(table_["汉"].s3, "");
    EXPECT_EQ(table_["振"].s3, "rdf");
    EXPECT_EQ(table_["翱"].s3, "");
    EXPECT_EQ(table_["纛"].full, "gxgi");
    EXPECT_EQ(table_["纛"].s3, "");
    EXPECT_EQ(table_["齰"].s2, "hb");
    // The standard level-two grid where the Debian table differs; the displaced
    // characters keep their other codes and change lists.
    for (const auto& [ch, code] : std::vector<std::pair<std::string, std::string>>{
             {"胩", "eh"}, {"噗", "ko"}, {"赕", "mo"}, {"镄", "qx"}, {"鼐", ""}, {"咪", ""}, {"嶙", ""}, {"镪", ""}})
        EXPECT_EQ(table_[ch].s2, code) << ch;
    const auto holds = [&](const std::string& list, const std::string& ch) {
        const std::vector<std::string>& items = lists_[list];
        return std::find(items.begin(), items.end(), ch) != items.end();
    };
    for (const char* ch : {"胩", "噗", "赕", "镄"}) EXPECT_TRUE(holds("按码分类/2.txt", ch)) << ch;
    for (const char* ch : {"鼐", "嶙", "镪"}) EXPECT_TRUE(holds("按码分类/3.txt", ch)) << ch;
    EXPECT_TRUE(holds("按码分类/4.txt", "咪"));

    size_t s1 = 0, s2 = 0;
    std::set<std::string> level2Codes;
    for (const auto& [ch, r] : table_) {
        s1 += !r.s1.empty();
        s2 += !r.s2.empty();
        if (!r.s2.empty()) {
            EXPECT_TRUE(level2Codes.insert(r.s2).second) << r.s2 << " given twice";
        }
    }
    EXPECT_EQ(s1, 25u);
    EXPECT_EQ(s2, 616u);
    for (const char* empty : {"ch", "ci", "co", "cx", "gp", "li", "mv", "ne", "pc"})
        EXPECT_EQ(level2Codes.count(empty), 0u);
}

TEST_F(DataBuild, EveryListFileIsValidForItsModeAndWithinTheMeasuredCounts) {
    for (const ListSpec& entry : kLists) {
        SCOPED_TRACE(entry.path);
        const std::string bytes = Slurp(out_ / entry.path);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.find('\0'), std::string::npos);
        EXPECT_EQ(bytes.find('\x1A'), std::string::npos);
        std::string why;
        if (entry.mode == 99) {
            ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
            for (const std::string& line : gbk::Split(bytes.substr(0, bytes.size() - 2), "\r\n")) {
                std::vector<std::string> chars;
                ASSERT_TRUE(SplitCharacters(line, chars, why)) << why;
                EXPECT_GE(chars.size(), 5u) << gbk::ToUtf8(line);
            }
        } else {
            EXPECT_EQ(bytes.size() % (2 * entry.mode), 0u);
            std::vector<std::string> chars;
            ASSERT_TRUE(SplitCharacters(bytes, chars, why)) << why;
        }
        const size_t n = lists_[entry.path].size();
        EXPECT_GE(n, entry.min);
        EXPECT_LE(n, entry.max);
        const std::set<std::string> distinct(lists_[entry.path].begin(), lists_[entry.path].end());
        EXPECT_EQ(distinct.size(), n) << "an item is listed twice";
    }
}

TEST_F(DataBuild, ListsHoldTheirCodeClass) {
    const auto check = [&](const char* list, auto rule) {
        for (const std::string& ch : lists_[list]) {
            ASSERT_TRUE(table_.count(ch)) << ch;
            EXPECT_TRUE(rule(table_[ch])) << list << " " << ch;
        }
    };
    check("按码分类/2.txt", [](const Record& r) { return r.s1.empty() && !r.s2.empty(); });
    check("按码分类/3.txt", [](const Record& r) { return r.s1.empty() && r.s2.empty() && !r.s3.empty(); });
    check("按码分类/4.txt", [](const Record& r) { return r.s1.empty() && r.s2.empty() && r.s3.empty(); });
    // The four code classes split GB2312 between them.
    size_t total = 0;
    for (const char* l : {"按码分类/1.txt", "按码分类/2.txt", "按码分类/3.txt", "按码分类/4.txt"})
        total += lists_[l].size();
    EXPECT_EQ(total, 6763u);
    // Difficult: characters needing an identification letter and roots such as 八 and 力.
    const std::set<std::string> difficult(lists_["疑难字/1.txt"].begin(), lists_["疑难字/1.txt"].end());
    const std::set<std::string> common(lists_["常用字/1.txt"].begin(), lists_["常用字/1.txt"].end());
    for (const char* ch : {"八", "力", "汉", "五", "雨", "一"}) EXPECT_TRUE(difficult.count(ch)) << ch;
    for (const char* ch : {"王", "的", "经"}) EXPECT_FALSE(difficult.count(ch)) << ch;
    for (const std::string& ch : difficult) EXPECT_TRUE(common.count(ch)) << ch;
    for (const std::string& ch : lists_["非常用字/1.txt"]) EXPECT_FALSE(common.count(ch)) << ch;
}

TEST_F(DataBuild, EveryListCharacterHasARecordAndAPictureAndNothingElseIsWritten) {
    std::set<std::string> characters;
    for (const auto& [path, items] : lists_)
        for (const std::string& item : items)
            for (const std::string& ch : Chars(item)) characters.insert(ch);
    std::set<std::string> pictures;
    for (const auto& e : fs::directory_iterator(out_ / "vorel")) pictures.insert(e.path().filename().string());
    for (const std::string& ch : characters) {
        ASSERT_TRUE(table_.count(ch)) << ch;
        ASSERT_TRUE(pictures.count(ch + ".wgph")) << ch;
    }
    EXPECT_EQ(pictures.size(), characters.size()) << "pictures of characters no list holds";

    // PNG signature and the 110 x 112 header of a sample.
    for (const char* ch : {"的", "纟", "乗", "鼹"}) {
        if (!characters.count(ch)) continue;
        const std::string png = Slurp(out_ / "vorel" / (std::string(ch) + ".wgph"));
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        const auto be32 = [&](size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
                   (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(be32(16), 110u) << ch;
        EXPECT_EQ(be32(20), 112u) << ch;
    }

    std::set<std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(out_)) {
        const std::string rel = fs::relative(e.path(), out_).string();
        if (rel.rfind("vorel/", 0) != 0) entries.insert(rel);
    }
    std::set<std::string> expected = {"data.edb", "vorel", "其他", "其他/设置.ini", "音乐"};
    for (const ListSpec& entry : kLists) {
        expected.insert(entry.path);
        expected.insert(fs::path(entry.path).parent_path().string());
    }
    EXPECT_EQ(entries, expected);

    const std::string ini = Slurp(out_ / "其他" / "设置.ini");
    EXPECT_EQ(gbk::ToUtf8(platform::ini::Lookup(ini, gbk::G("设置"), gbk::G("标题"))), "青禾五笔");
    EXPECT_EQ(platform::ini::Lookup(ini, gbk::G("设置"), gbk::G("电话")), "");
    EXPECT_FALSE(platform::ini::Lookup(ini, gbk::G("设置"), gbk::G("其他")).empty());
    EXPECT_EQ(platform::ini::Lookup(ini, gbk::G("设置"), gbk::G("网址")), "");
}

// The word codes the drill computes from data.edb are the codes of the source table.
TEST_F(DataBuild, WordCodesByRuleEqualTheSourceTable) {
    std::map<std::string, std::set<std::string>> source;
    std::istringstream in(Slurp(QINGHE_TEST_RIME));
    bool body = false;
    for (std::string line; std::getline(in, line);) {
        if (!body) {
            body = line == "...";
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        const size_t tab2 = line.find('\t', tab + 1);
        source[line.substr(0, tab)].insert(line.substr(tab + 1, tab2 - tab - 1));
    }
    const struct {
        const char* list;
        std::vector<std::pair<size_t, size_t>> pieces;  // (character index, letters); index 99 = last
    } rules[] = {
        {"两字词/1.txt", {{0, 2}, {1, 2}}},
        {"三字词/1.txt", {{0, 1}, {1, 1}, {2, 2}}},
        {"四字词/1.txt", {{0, 1}, {1, 1}, {2, 1}, {99, 1}}},
        {"多字词/vorel.txt", {{0, 1}, {1, 1}, {2, 1}, {99, 1}}},
    };
    for (const auto& rule : rules) {
        for (const std::string& word : lists_[rule.list]) {
            const std::vector<std::string> chars = Chars(word);
            std::string code;
            for (const auto& [index, letters] : rule.pieces)
                code += table_[chars[index == 99 ? chars.size() - 1 : index]].full.substr(0, letters);
            ASSERT_EQ(source[word], std::set<std::string>{code}) << rule.list << " " << word;
        }
    }
    EXPECT_EQ(lists_["两字词/1.txt"].front(), "网站");  // the heaviest two-character word of the table
}

#ifdef QINGHE_TEST_WITH_STORE
TEST_F(DataBuild, TheProgramsTableStoreReadsIt) {
    platform::sqlite::SqliteTableStore store;
    ASSERT_TRUE(store.open(gbk::G((out_ / "data.edb").string())));
    store.goFirst();
    ASSERT_TRUE(store.find({1, gbk::G("经")}));
    EXPECT_EQ(store.readField(2).text, "x");
    EXPECT_EQ(store.readField(3).text, "xc");
    EXPECT_EQ(store.readField(4).text, "xca");
    EXPECT_EQ(store.readField(5).text, "xcag");
    store.goFirst();
    ASSERT_TRUE(store.find({1, gbk::G("八")}));
    const platform::FieldValue empty = store.readField(2);
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.text, "");
    store.close();
}
#endif

// A second run, with a few root splits: every file is byte-identical to the first
// run except the pictures of the characters whose split matches their code.
TEST_F(DataBuild, SameInputsGiveByteIdenticalOutputAndSplitsChangeOnlyTheirPictures) {
    const fs::path again = MakeTempDir("b");
    ASSERT_FALSE(again.empty());
    ASSERT_EQ(RunBuilder(again, QINGHE_TEST_SPLITS), 0) << Slurp(again.string() + ".log");
    const std::set<std::string> changed = {"vorel/的.wgph", "vorel/汉.wgph", "vorel/我.wgph"};
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(out_)) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), out_);
        ASSERT_TRUE(fs::exists(again / rel)) << rel;
        if (changed.count(rel.string())) {
            EXPECT_NE(Slurp(e.path()), Slurp(again / rel)) << rel;
        } else {
            ASSERT_EQ(Slurp(e.path()), Slurp(again / rel)) << rel;  // 经's split has another code: ignored
        }
        ++files;
    }
    EXPECT_GT(files, 7000u);
    std::error_code ec;
    fs::remove_all(again, ec);
    fs::remove(again.string() + ".log", ec);
}

TEST(DataBuildInputs, AMalformedSplitsFileStopsTheBuildBeforeWriting) {
    const fs::path dir = MakeTempDir("c");
    ASSERT_FALSE(dir.empty());
    const fs::path bad = dir / "bad.tsv";
    std::ofstream(bad) << "的\trqyy\t白 勹 丶\trq\tverified\n";
    const fs::path out = dir / "out";
    EXPECT_NE(RunBuilder(out, bad.string()), 0);
    EXPECT_NE(Slurp(out.string() + ".log").find("line 1"), std::string::npos) << Slurp(out.string() + ".log");
    EXPECT_FALSE(fs::exists(out / "data.edb"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Readers of the installed reference data: the code table rule, the stroke
// table, Unihan lines, the hash database and its ideographic structures.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "tools/splits/bdb_hash.h"
#include "tools/splits/ids.h"
#include "tools/splits/sources.h"
#include "tools/splits/utf8.h"

namespace splits {
namespace {

std::string WriteTemp(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(FullCodes, FirstFourLetterCodeElseThreeLetterAndSkipsDisabledAndSymbols) {
    const std::string path = WriteTemp("codes.dict.yaml",
                                       "---\nname: wubi86\n...\n"
                                       "#王\tgggg\n"    // disabled entry
                                       "经\txca\t10\n"  // a short code before the full one
                                       "经\txcag\t5\n"
                                       "经\txcaa\t1\n"    // a later full code does not count
                                       "汉\ticy\t3\n"     // no four-letter code: the three-letter one
                                       "汉字\tipbf\t9\n"  // words are not characters
                                       "⿰\tzzzz\n"       // symbols live under z
                                       "王\tgggg\t1\n");
    CodeMap codes;
    std::string error;
    ASSERT_TRUE(LoadFullCodes(path, &codes, &error)) << error;
    EXPECT_EQ(codes[U'经'], "xcag");
    EXPECT_EQ(codes[U'汉'], "icy");
    EXPECT_EQ(codes[U'王'], "gggg");
    EXPECT_EQ(codes.count(U'⿰'), 0u);
    EXPECT_EQ(codes.size(), 3u);
}

TEST(FullCodes, MissingBodyMarkerIsAnError) {
    CodeMap codes;
    std::string error;
    EXPECT_FALSE(LoadFullCodes(WriteTemp("nobody.yaml", "经\txcag\n"), &codes, &error));
    EXPECT_FALSE(LoadFullCodes(testing::TempDir() + "/absent.yaml", &codes, &error));
}

TEST(Strokes, LettersBecomeDigitsAndTheLaterEntryWins) {
    const std::string path = WriteTemp("stroke.dict.yaml",
                                       "...\n汉\tszhhhshspnhszs\n的\tpszhhpzn\n"
                                       "#The following entries\n汉\tnnhzn\n坏\thsx\n");
    CodeMap strokes;
    std::string error;
    ASSERT_TRUE(LoadStrokes(path, &strokes, &error)) << error;
    EXPECT_EQ(strokes[U'汉'], "44154");
    EXPECT_EQ(strokes[U'的'], "32511354");
    EXPECT_EQ(strokes.count(U'坏'), 0u);  // an unknown letter spoils the entry
}

TEST(Unihan, LinesAndLevels) {
    char32_t cp = 0;
    std::string field, value;
    ASSERT_TRUE(ParseUnihanLine("U+7684\tkTGH\t2013:1155", &cp, &field, &value));
    EXPECT_EQ(cp, U'的');
    EXPECT_EQ(field, "kTGH");
    EXPECT_EQ(value, "2013:1155");
    EXPECT_FALSE(ParseUnihanLine("# comment", &cp, &field, &value));
    EXPECT_FALSE(ParseUnihanLine("U+XYZ\tkTGH\t2013:1", &cp, &field, &value));
    EXPECT_EQ(TghLevel("2013:1"), 1);
    EXPECT_EQ(TghLevel("2013:3500"), 1);
    EXPECT_EQ(TghLevel("2013:3501"), 2);
    EXPECT_EQ(TghLevel("2013:6500"), 2);
    EXPECT_EQ(TghLevel("2013:6501"), 3);
    EXPECT_EQ(TghLevel("2013:8105"), 3);
    EXPECT_EQ(TghLevel("2013:8106"), 0);
    EXPECT_EQ(TghLevel("1155"), 0);
}

TEST(ListMembership, Gb2312ByCodeClass) {
    EXPECT_TRUE(IsGb2312Hanzi(U'啊'));   // B0A1, the first
    EXPECT_TRUE(IsGb2312Hanzi(U'齄'));   // F7FE, the last
    EXPECT_FALSE(IsGb2312Hanzi(U'丂'));  // GBK only (8140)
    EXPECT_FALSE(IsGb2312Hanzi(U'、'));  // GB2312 punctuation, not a hanzi
    EXPECT_TRUE(IsGbk(U'丂'));
    EXPECT_FALSE(IsGbk(U'𠂇'));
}

// A hash database image: meta page, one hash page, one overflow page.
class HashImage {
public:
    explicit HashImage(bool big) : big_(big), bytes_(3 * kPage, '\0') {
        Put32(12, 0x061561);  // magic
        Put32(20, kPage);
    }
    // Two pairs on page 1; the second pair's data continues on page 2.
    std::string Build(const std::string& k1, const std::string& d1, const std::string& k2, const std::string& d2) {
        const size_t base = kPage;
        bytes_[base + 25] = 13;  // hash page
        Put16(base + 20, 4);
        size_t end = kPage;
        auto item = [&](int i, const std::string& body) {
            end -= body.size();
            bytes_.replace(base + end, body.size(), body);
            Put16(base + 26 + 2 * i, static_cast<uint16_t>(end));
        };
        item(0, "\x01" + k1);
        item(1, "\x01" + d1);
        item(2, "\x01" + k2);
        std::string off(12, '\0');
        off[0] = 3;  // off-page item: type, 3 unused, page number, length
        item(3, off);
        Put32(base + end + 4, 2);
        Put32(base + end + 8, static_cast<uint32_t>(d2.size()));
        const size_t ov = 2 * kPage;
        bytes_[ov + 25] = 7;  // overflow page
        Put16(ov + 22, static_cast<uint16_t>(d2.size()));
        bytes_.replace(ov + 26, d2.size(), d2);
        return bytes_;
    }

private:
    static constexpr size_t kPage = 512;
    void Put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[at + (big_ ? i : 3 - i)] = static_cast<char>(v >> (24 - 8 * i));
    }
    void Put16(size_t at, uint16_t v) {
        bytes_[at + (big_ ? 0 : 1)] = static_cast<char>(v >> 8);
        bytes_[at + (big_ ? 1 : 0)] = static_cast<char>(v);
    }
    bool big_;
    std::string bytes_;
};

TEST(HashDatabase, ReadsPairsOnPageAndThroughOverflowInBothByteOrders) {
    const std::string longValue(300, 'x');
    for (bool big : {true, false}) {
        const std::string image = HashImage(big).Build("?国", "(?⿴ ?囗 ?玉)", "?长", longValue);
        KeyValues pairs;
        std::string error;
        ASSERT_TRUE(ReadHashDatabase(image, &pairs, &error)) << error;
        ASSERT_EQ(pairs.size(), 2u);
        EXPECT_EQ(pairs[0].first, "?国");
        EXPECT_EQ(pairs[0].second, "(?⿴ ?囗 ?玉)");
        EXPECT_EQ(pairs[1].first, "?长");
        EXPECT_EQ(pairs[1].second, longValue);
    }
}

TEST(HashDatabase, RejectsOtherFiles) {
    KeyValues pairs;
    std::string error;
    std::string image = HashImage(true).Build("?a", "b", "?c", "d");
    image[13] = 0x7F;  // magic number spoiled
    EXPECT_FALSE(ReadHashDatabase(image, &pairs, &error));
    EXPECT_FALSE(ReadHashDatabase("short", &pairs, &error));
    image = HashImage(true).Build("?a", "b", "?c", "d");
    image[512 + 26 + 6] = 0x7F;  // the fourth item's offset points past the page
    EXPECT_FALSE(ReadHashDatabase(image, &pairs, &error));
}

TEST(Ids, PlainNestedAndUnusedForms) {
    auto plain = ParseIds("(?⿰ ?亻 ?吕)");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->op, U'⿰');
    ASSERT_EQ(plain->parts.size(), 2u);
    EXPECT_EQ(plain->parts[0].ch, U'亻');
    EXPECT_EQ(plain->parts[1].ch, U'吕');

    // A part given as a structure of its own, by code points.
    auto nested = ParseIds(
        "(?⿰ ?亻 ((ideographic-structure ((name . \"ABOVE TO BELOW\") (=ucs . 12273)) "
        "((=big5-cdp . 34939)) ((=ucs . 33390)))))");
    ASSERT_TRUE(nested);
    ASSERT_EQ(nested->parts.size(), 2u);
    ASSERT_TRUE(nested->parts[1].sub);
    EXPECT_EQ(nested->parts[1].sub->op, U'⿱');
    ASSERT_EQ(nested->parts[1].sub->parts.size(), 2u);
    EXPECT_EQ(nested->parts[1].sub->parts[0].ch, 0u);  // known only by another character set
    EXPECT_EQ(nested->parts[1].sub->parts[1].ch, char32_t{33390});

    EXPECT_FALSE(ParseIds("((:cdp-combinator 4) ?⺿ ?尸 ?力 ?人)"));
    EXPECT_FALSE(ParseIds("(?⿰ ?亻"));
    EXPECT_FALSE(ParseIds("(?a ?b ?c)"));
}

TEST(Utf8, ExtendedFormsStayDistinctIds) {
    // Six-byte form of a code point beyond Unicode, as the database writes its own characters.
    const std::string six = "\xFD\x80\x80\x80\x80\x80";
    size_t pos = 0;
    EXPECT_EQ(NextCodePoint(six, pos), char32_t{0x40000000});
    EXPECT_EQ(pos, 6u);
    pos = 0;
    const std::string cut = "\xE5\x9B";  // a truncated character
    EXPECT_EQ(NextCodePoint(cut, pos), char32_t{0xFFFD});
    EXPECT_EQ(Encode(Decode("国𠂇")), "国𠂇");
    EXPECT_EQ(SingleCodePoint("国"), U'国');
    EXPECT_EQ(SingleCodePoint("国家"), 0u);
}

}  // namespace
}  // namespace splits

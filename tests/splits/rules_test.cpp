// SPDX-License-Identifier: GPL-3.0-or-later
// The 86 encoding rules as the splitter applies them.
#include <gtest/gtest.h>

#include "tools/splits/rules.h"

namespace splits {
namespace {

TEST(IdentificationKey, ZoneOfTheLastStrokeAtThePositionOfTheStructure) {
    struct Case {
        char stroke;
        int structure;
        char key;
    } cases[] = {
        {'1', 1, 'g'},
        {'1', 2, 'f'},
        {'1', 3, 'd'},  // horizontal
        {'2', 1, 'h'},
        {'2', 2, 'j'},
        {'2', 3, 'k'},  // vertical
        {'3', 1, 't'},
        {'3', 2, 'r'},
        {'3', 3, 'e'},  // left-falling
        {'4', 1, 'y'},
        {'4', 2, 'u'},
        {'4', 3, 'i'},  // dot
        {'5', 1, 'n'},
        {'5', 2, 'b'},
        {'5', 3, 'v'},  // turning
    };
    for (const Case& c : cases) EXPECT_EQ(IdentificationKey(c.stroke, c.structure), c.key) << c.stroke << c.structure;
    EXPECT_EQ(IdentificationKey('6', 1), '?');
    EXPECT_EQ(IdentificationKey('1', 0), '?');
}

TEST(SplitCode, FirstThreeAndLastRootOrKeysWithTheIdentificationLetter) {
    EXPECT_EQ(SplitCode("rqyy", 0), "rqyy");   // 的: four roots
    EXPECT_EQ(SplitCode("ghgfd", 0), "ghgd");  // five roots: the fourth is skipped
    EXPECT_EQ(SplitCode("xca", 'g'), "xcag");  // 经: three roots and the letter
    EXPECT_EQ(SplitCode("ic", 'y'), "icy");    // 汉: two roots and the letter
}

Root MakeRoot(const std::string& line) {
    Knowledge k;
    std::string error;
    EXPECT_TRUE(k.AddRootLine(line, &error)) << error;
    return k.roots().front();
}

TEST(RootCharacterCode, KeyThenFirstSecondAndLastStroke) {
    struct Case {
        const char* line;
        const char* code;
    } cases[] = {
        {"x\t纟\t纟\t551\tN\t-\tL\t", "xxxx"},    // key name: the key four times
        {"g\t五\t五\t1251\tC\t-\t-\t", "gghg"},   // four strokes: first, second, last
        {"f\t干\t干\t112\tC\t-\t-\t", "fggh"},    // three strokes
        {"w\t八\t八\t34\tC\t-\t-\t", "wty"},      // two strokes: three letters
        {"g\t一\t一\t1\tS\t-\t-\t", "ggll"},      // a single stroke pads with ll
        {"g\t戋\t戋\t11534\tC\t3\t-\t", "gggt"},  // its last stroke counted as left-falling
    };
    for (const Case& c : cases) {
        const Root r = MakeRoot(c.line);
        EXPECT_EQ(RootCharacterCode(r, r.variants.front()), c.code) << c.line;
    }
}

TEST(RootTable, RejectsBrokenRows) {
    Knowledge k;
    std::string error;
    EXPECT_FALSE(k.AddRootLine("z\t某\t某\t12\tC\t-\t-\t", &error));    // z is no root key
    EXPECT_FALSE(k.AddRootLine("g\t某\t某\t16\tC\t-\t-\t", &error));    // 6 is no stroke
    EXPECT_FALSE(k.AddRootLine("g\t某\t某某\t12\tC\t-\t-\t", &error));  // glyph of two characters
    EXPECT_FALSE(k.AddRootLine("g\t某\t某\t12\tQ\t-\t-\t", &error));    // unknown kind
    EXPECT_FALSE(k.AddRootLine("g\t某\t某\t12", &error));               // too few fields
    EXPECT_TRUE(k.AddRootLine("g\t某\t某\t12|1+2|=21\tC\t-\tE\t", &error)) << error;
    EXPECT_FALSE(k.AddRootLine("g\t某\t某\t12\tC\t-\t-\t", &error));  // listed twice
    const Root& r = k.roots().front();
    ASSERT_EQ(r.variants.size(), 3u);
    EXPECT_EQ(r.variants[1].head, "1");
    EXPECT_EQ(r.variants[1].tail, "2");
    EXPECT_TRUE(r.variants[2].selfOnly);
}

}  // namespace
}  // namespace splits

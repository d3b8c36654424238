// SPDX-License-Identifier: GPL-3.0-or-later
// The data builder's reader of the split table: named multi-glyph roots and the
// stroke assignment form of the last field.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/databuilder/splits.h"

namespace databuilder {
namespace {

TEST(SplitsReader, NamedRootsAndStrokeAssignments) {
    std::map<std::string, Split> out;
    std::string error;
    std::istringstream good(
        "高\tymkf\t亠口 冂 口\tymk\tverified\t41251 25 251\n"
        "国\tlgyi\t囗 王 丶\tlgy\tverified\t=11222231\n"
        "汉\ticy\t氵 又\tic\tverified\t441 54\n");
    ASSERT_TRUE(ParseSplits(good, out, error)) << error;
    EXPECT_EQ(out["高"].roots, (std::vector<std::string>{"亠口", "冂", "口"}));
    EXPECT_EQ(out["高"].strokeRoots, (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 2, 2, 2}));
    // Roots written around each other keep no runs, so nothing reads them as runs.
    EXPECT_TRUE(out["国"].strokeRuns.empty());
    EXPECT_EQ(out["国"].strokeRoots, (std::vector<int>{0, 0, 1, 1, 1, 1, 2, 0}));
    EXPECT_EQ(out["汉"].strokeRoots, (std::vector<int>{0, 0, 0, 1, 1}));

    const char* bad[] = {
        "高\tymkf\t亠日 冂 口\tymk\tverified\n",           // two glyphs that name no root
        "国\tlgyi\t囗 王 丶\tlgy\tverified\t=11222241\n",  // a fourth root that is not there
        "国\tlgyi\t囗 王 丶\tlgy\tverified\t=11222221\n",  // 丶 gets no stroke
        "国\tlgyi\t囗 王 丶\tlgy\tverified\t=1122x231\n",  // not a root number
    };
    for (const char* line : bad) {
        std::istringstream in(line);
        EXPECT_FALSE(ParseSplits(in, out, error)) << line;
    }
}

}  // namespace
}  // namespace databuilder

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/gbk.h"

using gbk::G;

TEST(GbkCuts, ClipAtTheEnds) {
    const std::string s = "abcdef";
    EXPECT_EQ(gbk::Left(s, 2), "ab");
    EXPECT_EQ(gbk::Left(s, 99), "abcdef");
    EXPECT_EQ(gbk::Left(s, 0), "");
    EXPECT_EQ(gbk::Right(s, 2), "ef");
    EXPECT_EQ(gbk::Right(s, 99), "abcdef");
    EXPECT_EQ(gbk::Mid(s, 3, 2), "cd");
    EXPECT_EQ(gbk::Mid(s, 5, 9), "ef");
    EXPECT_EQ(gbk::Mid(s, 7, 2), "");
    EXPECT_EQ(gbk::Mid(s, 0, 2), "a");  // position 0 lies before the text
    EXPECT_EQ(gbk::Mid(s, -3, 2), "");
    EXPECT_EQ(gbk::Mid("", 1, 2), "");
}

TEST(GbkSearch, StepsOverTwoByteCharacters) {
    // 0xB0 0x61 is one character whose trail byte looks like 'a'.
    const std::string s =
        "\xB0"
        "a"
        "a";
    EXPECT_EQ(gbk::Find(s, "a"), 3);
    EXPECT_EQ(gbk::Find("qwerty", ""), 1);
    EXPECT_EQ(gbk::Find("qwerty", "t"), 5);
    EXPECT_EQ(gbk::Find("qwerty", "z"), 0);
    EXPECT_EQ(gbk::Find("", "a"), 0);
    // A trail byte 0x5C is part of its character, not a backslash.
    const std::string withBackslashTrail = G("昞") + "\\";
    ASSERT_EQ(static_cast<unsigned char>(withBackslashTrail[1]), 0x5C);
    EXPECT_EQ(gbk::Find(withBackslashTrail, "\\"), 3);
}

TEST(GbkSplit, EveryCrLfEndsAPiece) {
    const auto parts = gbk::Split("ab\r\n\r\ncd", "\r\n");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], "ab");
    EXPECT_EQ(parts[1], "");
    EXPECT_EQ(parts[2], "cd");
    // A lead byte swallows the byte after it, so this CR is not a separator.
    EXPECT_EQ(gbk::Split("\x81\r\n", "\r\n").size(), 1u);
}

TEST(GbkTrim, AsciiAndFullWidthSpacesOnly) {
    const std::string fw = "\xA1\xA1";
    EXPECT_EQ(gbk::TrimSpaces(" " + fw + "ab " + fw), "ab");
    EXPECT_EQ(gbk::TrimSpaces("\tab\r\n"), "\tab\r\n");
    EXPECT_EQ(gbk::TrimSpaces(fw + " "), "");
    // 0xB0 0xA1 is a character; the A1 after it must not pair with it.
    EXPECT_EQ(gbk::TrimSpaces("\xB0\xA1\xA1\xA1"), "\xB0\xA1");
}

TEST(GbkReplace, ContinuesAfterInsertedValue) {
    const std::string maker = G("云栈");
    EXPECT_EQ(gbk::ReplaceAll(G("青禾码坊 - 云栈"), maker, G("学习中心")), G("青禾码坊 - 学习中心"));
    EXPECT_EQ(gbk::ReplaceAll(maker, maker, G("大云栈")), G("大云栈"));
    EXPECT_EQ(gbk::ReplaceAll("aaa", "a", "aa"), "aaaaaa");
}

TEST(GbkCodec, RoundTripsAndMarksBadBytes) {
    const std::string utf8 = "的我经汉 abc 齰€";
    const std::string g = gbk::FromUtf8(utf8);
    EXPECT_EQ(g.substr(0, 2), "\xB5\xC4");  // 的
    EXPECT_EQ(gbk::ToUtf8(g), utf8);
    EXPECT_EQ(gbk::ToUtf8("a\xFF"
                          "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(gbk::ToUtf8("a\x81"), "a\xEF\xBF\xBD");  // lone lead byte at the end
    std::string out;
    EXPECT_FALSE(gbk::ToUtf8Strict("\x81", out));
    EXPECT_TRUE(gbk::ToUtf8Strict(G("昞"), out));
    EXPECT_EQ(out, "昞");
    EXPECT_FALSE(gbk::FromUtf8Strict("😀", out));
    EXPECT_EQ(gbk::FromUtf8("😀x"), "?x");
    EXPECT_EQ(gbk::FromUtf8("\xE4\xB8"), "??");  // truncated UTF-8: one mark per rejected byte
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader and the plain file services.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/ini.h"

using gbk::G;
using platform::ini::Lookup;

TEST(Ini, FindsValuesAsTheyStand) {
    const std::string file = "; comment\r\n[other]\r\n" + G("标题") + "=no\r\n[" + G("设置") + "]\r\n" + G("标题") +
                             "= " + G("学习中心") + "\r\n" + G("电话") + " = 123\r\n" + G("其他") + "=a=b\r\n" +
                             G("标题") + "=second\r\n[x]\r\n" + G("网址") + "=no";
    const std::string s = G("设置");
    EXPECT_EQ(Lookup(file, s, G("标题")), " " + G("学习中心"));  // the leading blank stays
    EXPECT_EQ(Lookup(file, s, G("电话")), " 123");
    EXPECT_EQ(Lookup(file, s, G("其他")), "a=b");
    EXPECT_EQ(Lookup(file, s, G("网址")), "");  // in another section
    EXPECT_EQ(Lookup(file, G("没有"), G("标题")), "");
    EXPECT_EQ(Lookup(file, "", G("标题")), "");
    EXPECT_EQ(Lookup(file, s, ""), "");
    EXPECT_EQ(Lookup("[A]\nKey=v", "a", "key"), "v");  // ASCII names ignore case, LF-only lines work
    EXPECT_EQ(Lookup("", s, G("标题")), "");
}

TEST(Ini, ValuesAreCutAt10239BytesOnACharacterBoundary) {
    const std::string exact(10239, 'x');
    EXPECT_EQ(Lookup("[s]\nk=" + exact + "\n", "s", "k"), exact);
    EXPECT_EQ(Lookup("[s]\nk=" + exact + "yy\n", "s", "k"), exact);
    const std::string chinese = std::string(10238, 'x') + G("中");  // 10,240 bytes: the character goes whole
    EXPECT_EQ(Lookup("[s]\nk=" + chinese, "s", "k"), std::string(10238, 'x'));
}

TEST(Files, ReadWholeAndListing) {
    const auto dir = std::filesystem::temp_directory_path() / ("qinghe-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "old.mp3");
    std::ofstream(dir / "b.mp3") << "b";
    std::ofstream(dir / "a.mp3") << std::string("a\0z", 3);
    std::ofstream(dir / "C.MP3") << "c";
    std::ofstream(dir / "notes.txt") << "n";
    EXPECT_EQ(platform::files::ReadWhole((dir / "a.mp3").string(), 16), std::string("a\0z", 3));
    EXPECT_EQ(platform::files::ReadWhole((dir / "missing").string(), 16), "");
    EXPECT_EQ(platform::files::ReadWhole(dir.string(), 16), "");  // a directory reads as nothing
    EXPECT_EQ(platform::files::ListMatching(dir.string(), "*.mp3"),
              (std::vector<std::string>{"C.MP3", "a.mp3", "b.mp3"}));  // the folder old.mp3 is skipped
    EXPECT_TRUE(platform::files::ListMatching((dir / "none").string(), "*").empty());
    std::filesystem::remove_all(dir);
}

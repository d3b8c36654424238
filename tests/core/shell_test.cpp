// SPDX-License-Identifier: GPL-3.0-or-later
// Display toggles, the music play list, the about box and the status messages.
#include <gtest/gtest.h>

#include "fakes/fakes.h"
#include "platform/gbk.h"
#include "shell/shell.h"

using fakes::Rig;
using gbk::G;

TEST(Toggles, ShowHideAndWindowHeight) {
    Rig r;
    auto toggle = [&](const char* box) {
        auto& on = r.tk.checkedState["main/" + std::string(box)];
        on = !on;  // the box has flipped before its click arrives
        r.click(box);
    };
    toggle("选择框4");
    EXPECT_FALSE(r.tk.visibleState["main/画板1"]);
    EXPECT_EQ(r.tk.height, 388);
    toggle("选择框4");
    EXPECT_TRUE(r.tk.visibleState["main/画板1"]);
    EXPECT_EQ(r.tk.height, 620);
    toggle("选择框3");
    toggle("选择框3");
    EXPECT_TRUE(r.tk.visibleState["main/标签1"]);
    // Hidden diagrams are still drawn, so showing them shows the current item.
    r.picture(G("中"));
    r.file(G("常用字") + "/1.txt", G("中"));
    toggle("选择框2");
    EXPECT_FALSE(r.tk.visibleState["main/画板2"]);
    r.click("按钮7");
    toggle("选择框2");
    EXPECT_TRUE(r.tk.visibleState["main/画板2"]);
    EXPECT_EQ(r.tk.sinceClear(ui::main::kCanvasDiagrams).size(), 1u);
    EXPECT_EQ(r.tk.height, 620);
}

TEST(MusicPlayer, PlaysInOrderForeverAndSkipsBadFiles) {
    fakes::FakeAudio audio;
    shell::MusicPlayer player(audio);
    audio.broken = {"b"};
    player.play({"a", "b", "c"}, -1);
    audio.finished();  // a ends: b cannot be decoded, c plays
    audio.finished();  // c ends: the list starts again
    const std::vector<std::string> expected = {"play a", "play b", "play c", "play a"};
    EXPECT_EQ(audio.log, expected);
    EXPECT_EQ(player.currentIndex(), 0);
}

TEST(MusicPlayer, PauseKeepsThePlaceAndNothingPlaysForAnEmptyOrBrokenList) {
    fakes::FakeAudio audio;
    shell::MusicPlayer player(audio);
    player.play({"a"}, -1);
    player.pause();
    player.resume();
    EXPECT_EQ(audio.log, (std::vector<std::string>{"play a", "pause", "resume"}));

    fakes::FakeAudio quiet;
    shell::MusicPlayer none(quiet);
    none.play({}, -1);
    none.pause();
    none.resume();
    EXPECT_TRUE(quiet.log.empty());

    fakes::FakeAudio bad;
    bad.broken = {"x", "y"};
    shell::MusicPlayer broken(bad);
    broken.play({"x", "y"}, -1);  // every file fails: no endless retrying
    EXPECT_EQ(bad.log, (std::vector<std::string>{"play x", "play y"}));
    EXPECT_FALSE(broken.playing());
}

TEST(Music, StartToggleAndFolder) {
    Rig r;
    const std::string dir = r.dir() + G("音乐");
    r.tk.listing[dir] = {"a.mp3", "b.mp3", "notes.txt", "C.MP3"};
    shell::StartMusic(r.st, r.sv);
    EXPECT_EQ(r.st.MusicOn, 1);
    ASSERT_EQ(r.st.MusicFiles.size(), 3u);
    EXPECT_EQ(r.st.MusicFiles[0], dir + "/a.mp3");
    EXPECT_EQ(r.audio.log.front(), "play " + dir + "/a.mp3");

    r.tk.checkedState["main/选择框1"] = false;
    r.click("选择框1");
    EXPECT_EQ(r.st.MusicOn, 0);
    EXPECT_FALSE(r.tk.checkedState["main/选择框1"]);
    EXPECT_EQ(r.audio.log.back(), "pause");
    r.click("选择框1");
    EXPECT_EQ(r.st.MusicOn, 1);
    EXPECT_TRUE(r.tk.checkedState["main/选择框1"]);
    EXPECT_EQ(r.audio.log.back(), "resume");

    r.click("按钮1");
    ASSERT_EQ(r.tk.openedItems.size(), 1u);
    EXPECT_EQ(r.tk.openedItems[0], "/opt/q/" + G("音乐"));
}

TEST(Music, EmptyFolderStillToggles) {
    Rig r;
    shell::StartMusic(r.st, r.sv);
    r.click("选择框1");
    r.click("选择框1");
    EXPECT_EQ(r.st.MusicOn, 1);
    EXPECT_TRUE(r.tk.checkedState["main/选择框1"]);
    EXPECT_TRUE(r.audio.log.empty());
}

TEST(About, TextCaptionAndAddress) {
    Rig r;
    r.st.TitleSetting = G("学习中心");
    r.st.PhoneSetting = "123";
    r.st.OtherSetting = G("其他");
    r.click("按钮16");
    ASSERT_EQ(r.tk.messages.size(), 1u);
    EXPECT_EQ(r.tk.messages[0].first, G("学习中心") + "\r\n\r\n123\r\n\r\n" + G("其他"));
    EXPECT_EQ(r.tk.messages[0].second, G("云栈提醒您："));
    EXPECT_EQ(r.tk.openedAddresses, (std::vector<std::string>{"http://www.example.cn/?wb2"}));
    EXPECT_EQ(r.st.WebAddressSetting, "http://www.example.cn/?wb2");

    Rig empty;
    empty.st.WebAddressSetting = "  ";
    empty.click("按钮16");
    EXPECT_EQ(empty.tk.messages[0].first, "\r\n\r\n\r\n\r\n");
    EXPECT_EQ(empty.tk.openedAddresses.back(), "http://www.example.cn/?wb2");
    empty.click("按钮16");
    EXPECT_EQ(empty.tk.openedAddresses.size(), 2u);

    Rig own;
    own.st.WebAddressSetting = "https://learn.example.org/wubi";
    own.click("按钮16");
    own.router.onDoubleClick(ui::main::kStatusBar);
    EXPECT_EQ(own.tk.openedAddresses,
              (std::vector<std::string>{"https://learn.example.org/wubi", "http://www.example.cn/?wb2"}));
}

TEST(About, OnlyWebAddressesAreOpened) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"http://a.cn/x", "http://a.cn/x"},
        {"HTTPS://a.cn", "HTTPS://a.cn"},
        {"www.a.cn/?q", "http://www.a.cn/?q"},
        {" www.a.cn ", "http://www.a.cn"},
        {"a.cn:8080/x", "http://a.cn:8080/x"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"/usr/bin/xterm", ""},
        {"./run.sh", ""},
        {"c:\\windows\\calc.exe", ""},
        {"mailto:x@y", ""},
        {"smb://host/share", ""},
        {"http://a.cn/\nx", ""},
        {"", ""},
    };
    for (const auto& k : cases) EXPECT_EQ(shell::SafeWebAddress(k.in), k.out) << k.in;
    Rig r;
    r.st.WebAddressSetting = "file:///etc/passwd";
    r.click("按钮16");
    EXPECT_TRUE(r.tk.openedAddresses.empty());
}

TEST(StatusMessages, RotateEveryTick) {
    Rig r;
    r.st.StatusMessageIndex = 1;
    r.st.TitleSetting = G("学习中心");
    r.st.PhoneSetting = "123";
    r.st.OtherSetting = G("欢迎");
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        r.router.onTick(ui::main::kTimer2);
        shown.push_back(r.tk.pane(3));
    }
    const std::vector<std::string> expected = {G("云栈") + " www.example.cn " + G("软件中心竭诚为您服务！"),
                                               G("学习中心") + " 123",
                                               G("欢迎"),
                                               G("青禾码坊助你快速成为五笔打字高手！"),
                                               G("云栈") + " www.example.cn " + G("软件中心竭诚为您服务！")};
    EXPECT_EQ(shown, expected);
    Rig blank;
    blank.st.StatusMessageIndex = 2;
    blank.router.onTick(ui::main::kTimer2);
    EXPECT_EQ(blank.tk.pane(3), " ");
}

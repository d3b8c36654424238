// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, settings, the title and shutdown.
#include <gtest/gtest.h>

#include "app/program.h"
#include "fakes/fakes.h"
#include "platform/gbk.h"

using fakes::Rig;
using gbk::G;

TEST(StartUp, RunsOnceAtFirstActivationAndShowsTheCommonList) {
    Rig r;
    r.st.ProgramDir.clear();
    r.tk.title = G("青禾码坊 - 云栈");
    r.store.add(G("的"), "r", "", "", "rqyy");
    r.file(G("常用字") + "/1.txt", G("的"));
    r.start();
    EXPECT_EQ(r.st.ProgramDir, "/opt/q/");
    EXPECT_EQ(r.st.ItemMode, 1);
    EXPECT_EQ(r.st.CurrentItem, G("的"));
    EXPECT_EQ(r.st.ExpectedCode, "r");
    EXPECT_EQ(r.st.MusicOn, 1);
    EXPECT_EQ(r.st.StatusMessageIndex, 1);
    EXPECT_EQ(r.tk.focus, "main/编辑框1");
    EXPECT_EQ(r.tk.title, G("青禾码坊 - 云栈"));  // no settings: the title stays
    r.st.CurrentItem = "x";
    r.start();  // a second activation does nothing
    EXPECT_EQ(r.st.CurrentItem, "x");
    EXPECT_EQ(r.store.opens, 1);
}

TEST(StartUp, TitleFromSettings) {
    struct Case {
        std::string setting, title;
    } cases[] = {
        {G("学习中心"), G("青禾码坊 - 学习中心")},
        {"   ", G("青禾码坊 - 云栈")},
        {"\xA1\xA1 ", G("青禾码坊 - 云栈")},
        {" " + G("学习中心"), G("青禾码坊 -  学习中心")},  // only the test trims
        {G("云栈学堂"), G("青禾码坊 - 云栈学堂")},         // not replaced again
    };
    for (const auto& k : cases) {
        Rig r;
        r.tk.title = G("青禾码坊 - 云栈");
        r.tk.settings[G("设置") + "/" + G("标题")] = k.setting;
        r.start();
        EXPECT_EQ(r.tk.title, k.title) << gbk::ToUtf8(k.setting);
        EXPECT_EQ(r.st.TitleSetting, k.setting);
    }
}

TEST(StartUp, ReadsTheFourSettings) {
    Rig r;
    const std::string s = G("设置") + "/";
    r.tk.settings[s + G("标题")] = "t";
    r.tk.settings[s + G("电话")] = "p";
    r.tk.settings[s + G("其他")] = "o";
    r.tk.settings[s + G("网址")] = "w";
    r.start();
    EXPECT_EQ(r.st.TitleSetting + r.st.PhoneSetting + r.st.OtherSetting + r.st.WebAddressSetting, "tpow");
}

TEST(Program, RunLoadsTheMainWindowAndReleasesEverything) {
    Rig r;
    r.tk.listing[r.dir() + G("音乐")] = {"a.mp3"};
    r.start();
    ASSERT_FALSE(r.st.MusicFiles.empty());
    EXPECT_EQ(app::RunProgram(r.st, r.sv), 0);
    EXPECT_EQ(r.tk.windowsLoaded.front(), "main");
    EXPECT_TRUE(r.st.MusicFiles.empty());
    EXPECT_TRUE(r.st.PracticeText.empty());
    EXPECT_EQ(r.audio.log.back(), "stop");
}

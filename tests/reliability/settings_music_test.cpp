// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file in the wrong encoding, and music that cannot be played:
// neither stops the program; the learner sees the built-in title and texts, or
// the bytes of the file read as GBK, and hears nothing.
#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <thread>

#include "platform/sdl/sdl_audio_output.h"
#include "support.h"

namespace reliability {
namespace {

const std::string kSettings = "其他/设置.ini";

TEST(SettingsFile, InAnotherEncodingGivesEmptySettingsAndTheBuiltInTitle) {
    const std::string utf8Text = "[设置]\r\n标题=学习中心\r\n电话=123\r\n其他=说明\r\n网址=www.x.cn\r\n";
    std::string utf16 = "\xFF\xFE";
    for (unsigned char c : std::string("[x]\r\nk=v\r\n")) utf16 += std::string{static_cast<char>(c), '\0'};
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8", utf8Text},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8Text},
        {"UTF-16", utf16},
        {"binary", std::string("\0\x01\x02[\xFF\xFE]\n=\n\x81", 10)},
    };
    for (const auto& c : cases) {
        ProgramRig rig;
        WriteFile(rig.utf8(kSettings), c.bytes);
        WriteFile(rig.listUtf8("按钮7"), G("中"));
        rig.start();
        EXPECT_EQ(rig.st.TitleSetting, "") << c.what;
        EXPECT_EQ(rig.st.PhoneSetting, "") << c.what;
        EXPECT_EQ(rig.st.OtherSetting, "") << c.what;
        EXPECT_EQ(rig.st.WebAddressSetting, "") << c.what;
        EXPECT_EQ(rig.screen.title, G("青禾码坊 - 云栈")) << c.what;
        EXPECT_EQ(rig.st.ExpectedCode, "k") << c.what;  // start-up went on to the first item
        rig.click("按钮16");
        ASSERT_EQ(rig.messages().size(), 1u) << c.what;
        EXPECT_EQ(rig.messages()[0].first, "\r\n\r\n\r\n\r\n") << c.what;
        EXPECT_EQ(rig.screen.openedAddresses, std::vector<std::string>{"http://www.example.cn/?wb2"}) << c.what;
    }
}

// GBK names with UTF-8 values: the values are taken as the bytes they are and
// shown decoded as GBK, whatever that gives; nothing breaks on the way.
TEST(SettingsFile, Utf8ValuesAreReadAsGbkBytes) {
    ProgramRig rig;
    const std::string title = "学习中心";  // UTF-8: 12 bytes that are not all GBK pairs
    const std::string other = "\xE4\xB8";  // a UTF-8 sequence cut short
    WriteFile(rig.utf8(kSettings), G("[设置]\r\n标题=") + title + "\r\n" + G("其他=") + other + "\r\n");
    WriteFile(rig.listUtf8("按钮7"), G("中"));
    rig.start();
    EXPECT_EQ(rig.st.TitleSetting, title);
    EXPECT_EQ(rig.st.OtherSetting, other);
    EXPECT_EQ(rig.screen.title, G("青禾码坊 - ") + title);
    for (int tick = 0; tick < 3; ++tick) rig.router.onTick(ui::main::kTimer2);
    EXPECT_EQ(rig.pane(3), other);

    // Through the real window: the title and the pane show the lenient decoding.
    ASSERT_TRUE(rig.real.loadWindow(WindowId::Main, false));
    rig.real.setWindowTitle(WindowId::Main, rig.screen.title);
    rig.real.setPaneText(ui::main::kStatusBar, 3, other);
    EXPECT_EQ(rig.real.window(WindowId::Main)->windowTitle().toStdString(), gbk::ToUtf8(rig.screen.title));
    EXPECT_EQ(rig.real.windowTitle(WindowId::Main).substr(0, G("青禾码坊 - ").size()), G("青禾码坊 - "));
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// An ID3 tag and nothing after it: starts like many MP3 files, holds no sound.
std::string Id3TagOnly() { return std::string("ID3\x03\x00\x00\x00\x00\x00\x0A", 10) + std::string(10, '\0'); }

ProgramRig::AudioMaker RealAudio() {
    return [](platform::qt::QtToolkit& tk) { return std::make_unique<platform::sdl::SdlAudioOutput>(tk.guiPoster()); };
}

// A short real MP3, made with sox and lame; empty when they are missing.
std::string MakeMp3(const std::string& dir) {
    const std::string wav = dir + "/tone.wav", mp3 = dir + "/tone.mp3";
    const std::string cmd = "sox -n -r 44100 -c 2 '" + wav + "' synth 0.3 sine 440 2>/dev/null && lame --silent '" +
                            wav + "' '" + mp3 + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return {};
    return ReadFile(mp3);
}

TEST(Music, FilesThatAreNotMp3PlayNothingAndTheProgramGoesOn) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ProgramRig rig(RealAudio());
    std::string noise(50000, '\0');
    unsigned s = 99;
    for (char& c : noise) c = static_cast<char>((s = s * 1103515245u + 12345u) >> 16);
    WriteFile(rig.utf8("音乐/a.mp3"), "this is a text file\n");
    WriteFile(rig.utf8("音乐/b.mp3"), noise);
    WriteFile(rig.utf8("音乐/c.mp3"), "");
    WriteFile(rig.utf8("音乐/d.mp3"), Id3TagOnly());
    WriteFile(rig.listUtf8("按钮7"), G("中"));

    const double took = SecondsOf([&] { rig.start(); });
    EXPECT_LT(took, 2.0 * kSlow);
    EXPECT_EQ(rig.st.MusicFiles.size(), 4u);
    EXPECT_FALSE(rig.music.playing());
    EXPECT_EQ(rig.st.MusicOn, 1);
    EXPECT_EQ(rig.st.ExpectedCode, "k");
    // The box still toggles, to no audible effect.
    rig.screen.checkedState["main/选择框1"] = false;
    rig.click("选择框1");
    EXPECT_EQ(rig.st.MusicOn, 0);
    rig.screen.checkedState["main/选择框1"] = true;
    rig.click("选择框1");
    EXPECT_EQ(rig.st.MusicOn, 1);
    EXPECT_TRUE(rig.screen.checkedState["main/选择框1"]);
    QApplication::processEvents();
    rig.screen.type("k");
    EXPECT_EQ(rig.pane(0), DonePane(1));
    // The device itself works: a real MP3 plays on it.
    const std::string mp3 = MakeMp3(rig.dir.path());
    if (!mp3.empty()) {
        WriteFile(rig.utf8("real.mp3"), mp3);
        EXPECT_TRUE(rig.audio->play(gbk::FromUtf8(rig.utf8("real.mp3"))));
        rig.audio->stop();
    }
}

TEST(Music, NoAudioDeviceLeavesTheProgramSilentAndWorking) {
    ScopedEnv driver("SDL_AUDIODRIVER", "nonexistent");
    ProgramRig rig(RealAudio());
    const std::string mp3 = MakeMp3(rig.dir.path());
    if (mp3.empty()) GTEST_SKIP() << "sox and lame are needed to make an MP3";
    WriteFile(rig.utf8("音乐/a.mp3"), mp3);
    WriteFile(rig.utf8("音乐/b.mp3"), mp3);
    WriteFile(rig.listUtf8("按钮7"), G("中国"));
    rig.random.values = {1, 2};

    const double took = SecondsOf([&] { rig.start(); });
    EXPECT_LT(took, 2.0 * kSlow);
    EXPECT_EQ(rig.st.MusicFiles.size(), 2u);
    // The device opens in the background; when none comes, the play list gives up.
    for (int i = 0; i < 200 && rig.music.playing(); ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(rig.music.playing());
    EXPECT_EQ(rig.st.MusicOn, 1);
    EXPECT_TRUE(rig.messages().empty());
    rig.click("选择框1");
    rig.click("选择框1");
    EXPECT_EQ(rig.st.MusicOn, 1);
    QApplication::processEvents();
    rig.screen.type("k");
    EXPECT_EQ(rig.pane(0), DonePane(1));
    EXPECT_EQ(rig.st.CurrentItem, G("国"));
}

}  // namespace
}  // namespace reliability

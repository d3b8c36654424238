// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL audio output against SDL's disk driver: the mixed sound goes to a raw
// file, so what was heard, and in which order, can be read back and measured.
// The fixtures are short sine tones made with sox and lame at run time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <QLoggingCategory>
#include <QString>

#include "platform/gbk.h"
#include "platform/sdl/sdl_audio_output.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::sdl::SdlAudioOutput;

namespace {

// Stands in for the GUI thread's event queue: filled from any thread, run by the test.
class GuiQueue {
public:
    std::function<void(std::function<void()>)> poster() {
        return [this](std::function<void()> call) {
            std::lock_guard lock(mutex_);
            calls_.push_back(std::move(call));
            posterThreads_.push_back(std::this_thread::get_id());
        };
    }
    void drain() {
        std::deque<std::function<void()>> now;
        {
            std::lock_guard lock(mutex_);
            now.swap(calls_);
        }
        for (auto& call : now) call();
    }
    size_t pending() {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }
    std::vector<std::thread::id> posterThreads() {
        std::lock_guard lock(mutex_);
        return posterThreads_;
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> calls_;
    std::vector<std::thread::id> posterThreads_;
};

// The test's own event loop: drains the queue until the condition holds or time runs out.
bool pumpUntil(GuiQueue& gui, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        gui.drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
}

void pumpFor(GuiQueue& gui, std::chrono::milliseconds time) {
    pumpUntil(
        gui, [] { return false; }, time);
}

// Waits without running anything, as a GUI thread busy elsewhere would.
bool waitForPosts(GuiQueue& gui, size_t count, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (gui.posterThreads().size() < count) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// What the output file held, one letter per 50 ms of the left channel:
// '.' silence, 'a' 440 Hz, 'b' 880 Hz, 'c' 660 Hz, '?' anything else (edges, mixtures).
std::string toneTrack(const fs::path& raw) {
    constexpr int kRate = 44100;
    constexpr size_t kFrames = kRate / 20;
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frames = bytes.size() / 4;
    std::string track;
    for (size_t start = 0; start + kFrames <= frames; start += kFrames) {
        double energy = 0;
        int crossings = 0;
        size_t firstCrossing = 0, lastCrossing = 0;
        int16_t previous = 0;
        for (size_t i = start; i < start + kFrames; ++i) {
            int16_t left;
            std::memcpy(&left, &bytes[i * 4], 2);
            energy += double(left) * left;
            if (i > start && (left < 0) != (previous < 0)) {
                if (crossings++ == 0) firstCrossing = i;
                lastCrossing = i;
            }
            previous = left;
        }
        const double rms = std::sqrt(energy / kFrames);
        // Measured between the first and the last crossing, so a block that is half
        // tone and half silence still shows the tone's own pitch.
        const double span = double(lastCrossing - firstCrossing) / kRate;
        const double hertz = crossings > 2 ? (crossings - 1) / (2 * span) : 0;
        auto near = [&](double f) { return std::abs(hertz - f) < f * 0.08; };
        track += rms < 300 ? '.' : near(440) ? 'a' : near(880) ? 'b' : near(660) ? 'c' : '?';
    }
    return track;
}

size_t longestRun(std::string_view track, char c) {
    size_t best = 0, run = 0;
    for (char t : track) best = std::max(best, run = (t == c) ? run + 1 : 0);
    return best;
}

size_t countOf(const std::string& track, char c) {
    return static_cast<size_t>(std::count(track.begin(), track.end(), c));
}

// Whether a library whose file name starts with `name` is mapped into this process.
bool Mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + name) != std::string::npos) return true;
    return false;
}

struct Fixtures {
    fs::path root;
    fs::path music;  // a folder with a Chinese name, so the GBK path conversion matters
    std::string missingTools;
};

Fixtures& fixtures() {
    static Fixtures f;
    return f;
}

class SdlAudioOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Fixtures& f = fixtures();
        if (std::system("command -v sox >/dev/null 2>&1 && command -v lame >/dev/null 2>&1") != 0) {
            f.missingTools = "sox and lame are needed to make the MP3 fixtures";
            return;
        }
        std::string pattern = (fs::temp_directory_path() / "qinghe-audio-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        f.root = pattern;
        f.music = f.root / "音乐";
        fs::create_directories(f.music);
        auto tone = [&](const char* name, const char* seconds, const char* hertz, const char* volume) {
            const fs::path wav = f.root / (std::string(name) + ".wav");
            const std::string cmd = std::string("sox -n -r 44100 -c 2 '") + wav.string() + "' synth " + seconds +
                                    " sine " + hertz + " vol " + volume + " && lame --quiet '" + wav.string() + "' '" +
                                    (f.music / (std::string(name) + ".mp3")).string() + "'";
            ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        };
        tone("a", "0.4", "440", "0.5");
        tone("b", "0.4", "880", "0.3");
        tone("long", "0.8", "660", "0.5");
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        if (!fixtures().root.empty()) fs::remove_all(fixtures().root, ignored);
    }

    void SetUp() override {
        if (!fixtures().missingTools.empty()) GTEST_SKIP() << fixtures().missingTools;
        output_ =
            fixtures().root / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".raw");
    }

    static std::string gbkPath(const fs::path& p) { return gbk::G(p.string()); }
    static std::string song(const char* name) { return gbkPath(fixtures().music / (std::string(name) + ".mp3")); }
    // The file is complete once the device is closed, which ends in the background.
    std::string heard() const {
        SdlAudioOutput::waitUntilClosed();
        return toneTrack(output_);
    }
    // The driver reads the file name when the device opens.
    void useOutputFile() { file_.emplace("SDL_DISKAUDIOFILE", output_.string()); }

    fs::path output_;
    // No test may reach a sound server: everything goes to the disk driver's file.
    ScopedEnv driver_{"SDL_AUDIODRIVER", "disk"};
    std::optional<ScopedEnv> file_;
};

// First in this file, so that when the tests run in one process nothing has
// loaded the libraries yet (ctest runs each test in its own).
TEST_F(SdlAudioOutputTest, LoadsNothingUntilAFileIsPlayed) {
    ASSERT_FALSE(Mapped("libSDL2")) << "the test program itself must not link the sound library";
    {
        GuiQueue gui;
        SdlAudioOutput out(gui.poster());
        out.pause();
        out.resume();
        out.stop();
        EXPECT_FALSE(out.play(gbkPath(fixtures().root / "missing.mp3")));
        EXPECT_FALSE(Mapped("libSDL2"));
        EXPECT_FALSE(Mapped("libmpg123"));
        EXPECT_FALSE(Mapped("libpulse"));
    }
    SdlAudioOutput::waitUntilClosed();
    EXPECT_FALSE(Mapped("libSDL2"));
}

// With no driver chosen and no sound server, the output writes nothing: the
// sound server's client would make its runtime folder while looking for one.
TEST_F(SdlAudioOutputTest, DefaultDriverWithoutServerWritesNothing) {
    const fs::path home = fixtures().root / "home", runtime = fixtures().root / "runtime";
    fs::create_directories(home);
    fs::create_directories(runtime);
    ::unsetenv("SDL_AUDIODRIVER");  // the fixture puts it back
    const char* server = std::getenv("PULSE_SERVER");
    const std::optional<std::string> oldServer = server ? std::optional<std::string>(server) : std::nullopt;
    ::unsetenv("PULSE_SERVER");
    {
        ScopedEnv homeEnv("HOME", home.string());
        ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.string());
        GuiQueue gui;
        SdlAudioOutput out(gui.poster());
        ::testing::internal::CaptureStderr();  // whatever driver is left may complain about missing hardware
        EXPECT_TRUE(out.play(song("a")));
        pumpFor(gui, 300ms);
        out.stop();
    }
    SdlAudioOutput::waitUntilClosed();
    ::testing::internal::GetCapturedStderr();
    if (oldServer) ::setenv("PULSE_SERVER", oldServer->c_str(), 1);
    std::vector<std::string> written;
    for (const auto& e : fs::recursive_directory_iterator(fixtures().root / "runtime"))
        written.push_back(e.path().string());
    for (const auto& e : fs::recursive_directory_iterator(home)) written.push_back(e.path().string());
    EXPECT_TRUE(written.empty()) << written.front();
}

TEST_F(SdlAudioOutputTest, FinishedHandlerStartsTheNextFileOnTheGuiThread) {
    useOutputFile();
    const auto gui_thread = std::this_thread::get_id();
    std::vector<std::thread::id> handlerThreads;
    std::vector<std::thread::id> posterThreads;
    {
        GuiQueue gui;
        SdlAudioOutput out(gui.poster());
        int finishes = 0;
        out.setFinishedHandler([&] {
            handlerThreads.push_back(std::this_thread::get_id());
            if (++finishes == 1) {
                EXPECT_TRUE(out.play(song("b")));
            }
        });
        // The analysis reads 16-bit stereo at 44.1 kHz: any other format reads as no tone.
        ASSERT_TRUE(out.play(song("a")));
        ASSERT_TRUE(pumpUntil(
            gui, [&] { return finishes == 2; }, 3000ms));
        posterThreads = gui.posterThreads();
    }
    ASSERT_EQ(posterThreads.size(), 2u);
    for (auto id : posterThreads) EXPECT_NE(id, gui_thread) << "the end of a file is noticed on the audio thread";
    for (auto id : handlerThreads) EXPECT_EQ(id, gui_thread);

    const std::string track = heard();
    RecordProperty("track", track);
    EXPECT_GE(countOf(track, 'a'), 6u) << track;
    EXPECT_GE(countOf(track, 'b'), 6u) << track;
    EXPECT_LT(track.rfind('a'), track.find('b')) << track;
}

// At start-up the device opens only once the window has painted: until the
// after-paint call runs nothing is played (so nothing finishes), and then the
// file plays from its first sample.
TEST_F(SdlAudioOutputTest, DeviceOpensOnlyAfterThePaint) {
    useOutputFile();
    GuiQueue gui, afterPaint;
    {
        SdlAudioOutput out(gui.poster(), afterPaint.poster());
        int finishes = 0;
        out.setFinishedHandler([&] { ++finishes; });
        ASSERT_TRUE(out.play(song("a")));
        EXPECT_TRUE(out.play(song("b"))) << "a file replaces the waiting one";
        ASSERT_EQ(afterPaint.pending(), 1u) << "one opening, however many files";
        pumpFor(gui, 400ms);
        EXPECT_EQ(finishes, 0) << "played before the paint";
        afterPaint.drain();
        ASSERT_TRUE(pumpUntil(
            gui, [&] { return finishes == 1; }, 3000ms));
        EXPECT_EQ(afterPaint.pending(), 0u);
    }
    const std::string track = heard();
    EXPECT_EQ(countOf(track, 'a'), 0u) << track;
    EXPECT_GE(countOf(track, 'b'), 6u) << track;
}

// Destroyed before the paint: the queued opening finds nothing to open.
TEST_F(SdlAudioOutputTest, OutputGoneBeforeThePaintOpensNothing) {
    GuiQueue gui, afterPaint;
    {
        SdlAudioOutput out(gui.poster(), afterPaint.poster());
        ASSERT_TRUE(out.play(song("a")));
    }
    afterPaint.drain();
    pumpFor(gui, 100ms);
    EXPECT_EQ(gui.pending(), 0u);
}

TEST_F(SdlAudioOutputTest, FinishedWaitsForTheGuiQueue) {
    useOutputFile();
    GuiQueue gui;
    SdlAudioOutput out(gui.poster());
    int finishes = 0;
    out.setFinishedHandler([&] { ++finishes; });
    ASSERT_TRUE(out.play(song("a")));
    ASSERT_TRUE(waitForPosts(gui, 1, 2000ms));  // the file has ended, but nobody drains the queue
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(finishes, 0);
    EXPECT_EQ(gui.pending(), 1u);
    gui.drain();
    EXPECT_EQ(finishes, 1);
}

TEST_F(SdlAudioOutputTest, CallQueuedBeforeDestructionIsHarmless) {
    useOutputFile();
    GuiQueue gui;
    int finishes = 0;
    {
        SdlAudioOutput out(gui.poster());
        out.setFinishedHandler([&] { ++finishes; });
        ASSERT_TRUE(out.play(song("a")));
        ASSERT_TRUE(waitForPosts(gui, 1, 2000ms));
    }
    gui.drain();
    EXPECT_EQ(finishes, 0);
}

TEST_F(SdlAudioOutputTest, StopAndReplaceGiveNoStaleFinished) {
    useOutputFile();
    GuiQueue gui;
    SdlAudioOutput out(gui.poster());
    int finishes = 0;
    out.setFinishedHandler([&] { ++finishes; });
    {
        SCOPED_TRACE("stopped before its end");
        ASSERT_TRUE(out.play(song("a")));
        out.stop();
        pumpFor(gui, 600ms);
        EXPECT_EQ(finishes, 0);
        EXPECT_TRUE(gui.posterThreads().empty()) << "a halt is not an end";
    }
    {
        SCOPED_TRACE("replaced before its end");
        ASSERT_TRUE(out.play(song("a")));
        ASSERT_TRUE(out.play(song("b")));
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(pumpUntil(
            gui, [&] { return finishes > 0; }, 2000ms));
        EXPECT_GT(std::chrono::steady_clock::now() - started, 300ms) << "the finished came from the replaced file";
        pumpFor(gui, 300ms);
        EXPECT_EQ(finishes, 1);
    }
    finishes = 0;
    {
        SCOPED_TRACE("replaced while its finished was on its way");
        ASSERT_TRUE(out.play(song("a")));
        ASSERT_TRUE(waitForPosts(gui, gui.posterThreads().size() + 1, 2000ms));
        ASSERT_TRUE(out.play(song("b")));
        gui.drain();
        EXPECT_EQ(finishes, 0) << "the queued finished belongs to the file that was replaced";
        ASSERT_TRUE(pumpUntil(
            gui, [&] { return finishes > 0; }, 2000ms));
        EXPECT_EQ(finishes, 1);
    }
}

TEST_F(SdlAudioOutputTest, PauseHoldsThePlaceAndResumeGoesOn) {
    useOutputFile();
    {
        GuiQueue gui;
        SdlAudioOutput out(gui.poster());
        int finishes = 0;
        out.setFinishedHandler([&] { ++finishes; });
        ASSERT_TRUE(out.play(song("long")));  // 0.8 s
        pumpFor(gui, 250ms);
        out.pause();
        pumpFor(gui, 900ms);  // longer than the rest of the file
        EXPECT_EQ(finishes, 0);
        EXPECT_TRUE(gui.posterThreads().empty()) << "the file went on while paused";
        out.resume();
        ASSERT_TRUE(pumpUntil(
            gui, [&] { return finishes == 1; }, 2000ms));
    }
    const std::string track = heard();
    RecordProperty("track", track);
    // Sound, a long silence, sound again; the two parts together make the file once:
    // a restart would add the part heard before the pause again, well over 18 blocks of tone.
    const size_t first = track.find('c'), last = track.rfind('c');
    ASSERT_NE(first, std::string::npos) << track;
    EXPECT_GE(longestRun(std::string_view(track).substr(first, last - first), '.'), 12u) << track;
    EXPECT_GE(countOf(track, 'c'), 12u) << track;
    EXPECT_LE(countOf(track, 'c'), 18u) << track;
}

TEST_F(SdlAudioOutputTest, RefusesWhatCannotBePlayedQuietlyUnlessAskedWhy) {
    useOutputFile();
    const fs::path dir = fixtures().root / "bad";
    fs::create_directories(dir / "folder.mp3");
    std::ofstream(dir / "text.mp3") << "this is a text file, not music\n";
    std::ofstream(dir / "empty.mp3");
    {
        std::ofstream noise(dir / "noise.mp3", std::ios::binary);
        unsigned state = 12345;
        for (int i = 0; i < 40000; ++i) noise.put(static_cast<char>((state = state * 1103515245u + 12345u) >> 16));
    }
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing file", gbkPath(dir / "missing.mp3")},
        {"text file", gbkPath(dir / "text.mp3")},
        {"empty file", gbkPath(dir / "empty.mp3")},
        {"random bytes", gbkPath(dir / "noise.mp3")},
        {"folder", gbkPath(dir / "folder.mp3")},
        {"empty path", ""},
        {"path that is not GBK", gbkPath(dir) + "/\x81\x20.mp3"},
        {"UTF-8 bytes given as the path", (fixtures().music / "a.mp3").string()},
    };

    GuiQueue gui;
    SdlAudioOutput out(gui.poster());
    int finishes = 0;
    out.setFinishedHandler([&] { ++finishes; });
    ASSERT_TRUE(out.play(song("a")));  // the device is open before stderr is watched
    ::testing::internal::CaptureStderr();
    for (const auto& c : cases) EXPECT_FALSE(out.play(c.path)) << c.what;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");

    // Switched on, the audio category says which file was refused and why.
    static std::vector<std::string> logged;
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (std::string_view(context.category ? context.category : "") == "qinghe.audio")
                logged.push_back(text.toStdString());
        });
    QLoggingCategory::setFilterRules(QStringLiteral("qinghe.audio=true"));
    EXPECT_FALSE(out.play(gbkPath(dir / "text.mp3")));
    EXPECT_FALSE(out.play(gbkPath(dir) + "/\x81\x20.mp3"));
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find((dir / "text.mp3").string()), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("no MP3 frames"), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find("not GBK"), std::string::npos) << logged[1];

    // A refused file leaves the one that plays alone.
    ASSERT_TRUE(pumpUntil(
        gui, [&] { return finishes == 1; }, 2000ms));
}

TEST_F(SdlAudioOutputTest, UnknownDriverFailsQuietlyAndLaterCallsDoNothing) {
    {
        ScopedEnv broken("SDL_AUDIODRIVER", "no_such_driver");
        GuiQueue gui;
        SdlAudioOutput out(gui.poster());
        int finishes = 0;
        out.setFinishedHandler([&] { ++finishes; });
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // The device opens in the background: the first file is taken, then ends
        // at once when no device comes, and nothing is taken from then on.
        ASSERT_TRUE(out.play(song("a")));
        EXPECT_TRUE(pumpUntil(
            gui, [&] { return finishes == 1; }, 2000ms));
        const bool refused = !out.play(song("b"));
        out.pause();
        out.resume();
        out.stop();
        const bool later = out.play(song("a"));
        pumpFor(gui, 100ms);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(refused);
        EXPECT_FALSE(later);
        EXPECT_LE(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(finishes, 1);
    }
    // The failed attempt left SDL clean: a new output with a working driver plays.
    useOutputFile();
    GuiQueue gui;
    SdlAudioOutput out(gui.poster());
    int finishes = 0;
    out.setFinishedHandler([&] { ++finishes; });
    EXPECT_TRUE(out.play(song("a")));
    EXPECT_TRUE(pumpUntil(
        gui, [&] { return finishes == 1; }, 2000ms));
}

// Each output has its own device; the sound system stays up while any output uses it.
TEST_F(SdlAudioOutputTest, SecondOutputLeavesTheFirstPlaying) {
    useOutputFile();
    GuiQueue gui;
    SdlAudioOutput first(gui.poster());
    int finishes = 0;
    first.setFinishedHandler([&] { ++finishes; });
    ASSERT_TRUE(first.play(song("long")));
    {
        SdlAudioOutput second(gui.poster());
        int secondFinishes = 0;
        second.setFinishedHandler([&] { ++secondFinishes; });
        EXPECT_TRUE(second.play(song("a")));
        EXPECT_TRUE(pumpUntil(
            gui, [&] { return secondFinishes == 1; }, 2000ms));
        EXPECT_EQ(finishes, 0) << "the first one's file is twice as long";
    }
    // The second one's end must not have closed the first one's device.
    ASSERT_TRUE(pumpUntil(
        gui, [&] { return finishes == 1; }, 2000ms));
    EXPECT_TRUE(first.play(song("b")));
    EXPECT_TRUE(pumpUntil(
        gui, [&] { return finishes == 2; }, 2000ms));
}

}  // namespace

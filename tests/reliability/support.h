// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fault-case tests share: a temporary program folder, files written
// into it, the peak memory of the process, and a rig that runs the drill logic
// with the real adapters where the fault is theirs (files, pictures, settings,
// the table store) and the fake toolkit where only the screen is looked at.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "fakes/fakes.h"
#include "platform/gbk.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/sqlite/sqlite_table_store.h"
#include "practice/practice.h"
#include "shell/shell.h"

namespace reliability {

namespace fs = std::filesystem;
using gbk::G;
using platform::Ctl;
using platform::WindowId;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "qinghe-reliability-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(path_, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& utf8Name) const { return path_ + "/" + utf8Name; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& utf8Path, const std::string& bytes) {
    fs::create_directories(fs::path(utf8Path).parent_path());
    std::ofstream out(utf8Path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << utf8Path;
}

inline std::string ReadFile(const std::string& utf8Path) {
    std::ifstream in(utf8Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Peak resident memory of this process so far, in MiB.
inline double PeakMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Peak virtual size of this process so far, in MiB: it grows with every big
// allocation, whether or not its pages were ever touched.
inline double PeakVirtualMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmPeak:", 0) == 0) return std::stod(line.substr(7)) / 1024.0;
    return 0;
}

// Bytes taken through operator new while a probe lives, at the highest point,
// beyond what was taken when it started. Counting is off in sanitizer builds,
// whose own allocator stands in for ours; available() tells.
class AllocationProbe {
public:
    AllocationProbe();
    static bool available();
    double peakMiB() const;

private:
    size_t start_;
};

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;  // shadow memory and quarantine blur the peak; time runs slower
#else
inline constexpr bool kSanitized = false;
#endif
inline constexpr double kSlow = kSanitized ? 3.0 : 1.0;

inline double SecondsOf(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The records every fixture table holds: character, three short codes, full code.
struct CodeRow {
    const char* ch;
    const char* s1;
    const char* s2;
    const char* s3;
    const char* full;
};
inline const std::vector<CodeRow>& StandardRows() {
    static const std::vector<CodeRow> rows = {
        {"中", "k", "kh", "khk", "khkk"},
        {"国", "", "l", "lgy", "lgyi"},
        {"人", "w", "", "", "wwww"},
        {"民", "", "", "na", "nav"},
        {"工", "a", "", "", "aaaa"},
        {"作", "", "wt", "", "wthf"},
    };
    return rows;
}

// Writes a data.edb as the data builder lays it out (UTF-8 texts, record order = rowid).
void MakeTable(const std::string& utf8Path, const std::vector<CodeRow>& rows = StandardRows(),
               const std::string& extraSql = "");
// Runs SQL on a file with a connection of its own; returns the error text, empty on success.
std::string RunSql(const std::string& utf8Path, const std::string& sql);

// Forwards the screen to a FakeToolkit (so the test can read what the learner
// sees) and everything that touches files to the real Qt toolkit.
class HybridToolkit final : public platform::Toolkit {
public:
    HybridToolkit(fakes::FakeToolkit& screen, platform::qt::QtToolkit& real) : screen_(screen), real_(real) {}

    struct Drawn {
        std::string canvas;
        int x, y, width, height;
    };
    std::vector<Drawn> drawn;  // pictures drawn since the diagram canvas was last cleared
    int picturesLoaded = 0;

    bool loadWindow(WindowId w, bool modal) override { return screen_.loadWindow(w, modal); }
    int runMessageLoop() override { return 0; }
    std::string windowTitle(WindowId w) override { return screen_.windowTitle(w); }
    void setWindowTitle(WindowId w, const std::string& t) override { screen_.setWindowTitle(w, t); }
    void setWindowHeight(WindowId w, int h) override { screen_.setWindowHeight(w, h); }
    std::string caption(const Ctl& c) override { return screen_.caption(c); }
    void setCaption(const Ctl& c, const std::string& t) override { screen_.setCaption(c, t); }
    std::string content(const Ctl& c) override { return screen_.content(c); }
    void setContent(const Ctl& c, const std::string& t) override { screen_.setContent(c, t); }
    bool checked(const Ctl& c) override { return screen_.checked(c); }
    void setChecked(const Ctl& c, bool on) override { screen_.setChecked(c, on); }
    void setVisible(const Ctl& c, bool v) override { screen_.setVisible(c, v); }
    void setTimerPeriod(const Ctl& c, int ms) override { screen_.setTimerPeriod(c, ms); }
    void setFocus(const Ctl& c) override { screen_.setFocus(c); }
    void setPaneText(const Ctl& c, int pane, const std::string& t) override { screen_.setPaneText(c, pane, t); }
    int messageBox(const std::string& text, const std::string& cap) override { return screen_.messageBox(text, cap); }
    void beep() override { screen_.beep(); }

    platform::PictureHandle loadPicture(const std::string& path) override {
        ++picturesLoaded;
        return real_.loadPicture(path);
    }
    void drawPicture(const Ctl& c, const platform::Picture& p, int x, int y) override {
        drawn.push_back({fakes::Key(c), x, y, p.width(), p.height()});
        screen_.record(c, {fakes::CanvasOp::Picture, "", x, y, 0, 0});
    }
    void clearCanvas(const Ctl& c) override {
        if (fakes::Key(c) == fakes::Key(ui::main::kCanvasDiagrams)) drawn.clear();
        screen_.clearCanvas(c);
    }
    void drawLine(const Ctl& c, int x1, int y1, int x2, int y2) override { screen_.drawLine(c, x1, y1, x2, y2); }
    void writeText(const Ctl& c, const std::string& t) override { screen_.writeText(c, t); }

    std::string executableDir() override { return screen_.executableDir(); }
    std::string readWholeFile(const std::string& path) override { return real_.readWholeFile(path); }
    std::vector<std::string> listFiles(const std::string& dir, const std::string& pattern) override {
        return real_.listFiles(dir, pattern);
    }
    std::string readSetting(const std::string& ini, const std::string& section, const std::string& key) override {
        return real_.readSetting(ini, section, key);
    }
    void openItem(const std::string& path) override { screen_.openItem(path); }
    void openWebAddress(const std::string& a) override { screen_.openWebAddress(a); }

private:
    fakes::FakeToolkit& screen_;
    platform::qt::QtToolkit& real_;
};

// The drill in a temporary program folder: real files, pictures, settings and
// table store; fake screen and random source; fake audio unless one is given.
struct ProgramRig {
    using AudioMaker = std::function<std::unique_ptr<platform::AudioOutput>(platform::qt::QtToolkit&)>;

    TempDir dir;
    app::ProgramState st;
    fakes::FakeToolkit screen;
    platform::qt::QtToolkit real;
    HybridToolkit tk{screen, real};
    platform::sqlite::SqliteTableStore store;
    std::unique_ptr<platform::AudioOutput> audio;
    shell::MusicPlayer music;
    fakes::ScriptedRandom random;
    app::Services sv{tk, store, music, random, "www.example.cn"};
    app::EventRouter router{st, sv};

    explicit ProgramRig(const AudioMaker& makeAudio = {})
        : audio(makeAudio ? makeAudio(real) : std::make_unique<fakes::FakeAudio>()), music(*audio) {
        screen.exeDir = gbk::FromUtf8(dir.path());
        screen.sink = &router;
        screen.title = G("青禾码坊 - 云栈");
        MakeTable(dir / "data.edb");
    }
    // A path under the program folder, as UTF-8 for the test's own file calls.
    std::string utf8(const std::string& relativeUtf8) const { return dir / relativeUtf8; }
    std::string listUtf8(std::string_view button) const {
        const auto* list = practice::FindPracticeList(button);
        return utf8(std::string(list->folder) + "/" + list->file);
    }
    void start() { router.onFirstActivation(WindowId::Main); }
    void click(std::string_view name) { router.onClick(Ctl{WindowId::Main, std::string(name)}); }
    std::string pane(int i) const { return screen.pane(i); }
    std::string label(const Ctl& c) { return screen.caption(c); }
    std::vector<std::pair<std::string, std::string>>& messages() { return screen.messages; }
};

struct ChildRun {
    int status = -1;  // as waitpid gives it
    std::string out;
};

// Runs argv[0] with extra environment, stdout and stderr into outFile; kills it
// after `seconds` (the way the real program has to be ended: nobody presses Esc).
ChildRun Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& outFile,
               double seconds, bool killWhenDue);

// GBK literal of "已完成：" and a count, as pane 0 shows it.
inline std::string DonePane(int n) { return G("已完成：") + std::to_string(n); }

}  // namespace reliability

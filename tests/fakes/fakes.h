// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Hand-written fakes of the outside world: a toolkit that records what was drawn
// and written, an in-memory table store, an audio output and a scripted random source.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/services.h"
#include "app/state.h"
#include "platform/audio_output.h"
#include "platform/table_store.h"
#include "platform/toolkit.h"
#include "practice/random.h"
#include "shell/shell.h"

namespace fakes {

std::string Key(const platform::Ctl& c);  // "window/name"

struct CanvasOp {
    enum Kind { Clear, Picture, Line, Text } kind;
    std::string what;  // picture path or text
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const CanvasOp&) const = default;
};

class FakePicture final : public platform::Picture {
public:
    FakePicture(std::string p, int width_, int height_) : path(std::move(p)), w(width_), h(height_) {}
    int width() const override { return w; }
    int height() const override { return h; }
    std::string path;
    int w, h;
};

class FakeToolkit final : public platform::Toolkit {
public:
    // Scripted world.
    std::string exeDir = "/opt/q";
    std::map<std::string, std::string> files;                 // path -> bytes
    std::set<std::string> pictures;                           // paths that decode
    std::map<std::string, std::vector<std::string>> listing;  // dir -> names (sorted)
    std::map<std::string, std::string> settings;              // "section/key" -> value (any ini path)
    std::function<void(FakeToolkit&)> whileModal;             // runs while a modal window is open
    platform::EventSink* sink = nullptr;

    // Recorded state.
    std::map<std::string, std::string> captions, contents;
    std::map<std::string, bool> checkedState, visibleState;
    std::map<std::string, int> timerPeriods;
    std::map<std::string, int> timerStarts;  // how often a timer was (re)started
    std::string focus;
    std::map<int, std::string> panes;
    std::map<std::string, std::vector<CanvasOp>> canvas;        // ops since (and including) the last clear
    std::map<std::string, long> canvasOps;                      // every op ever, per canvas
    std::vector<std::pair<std::string, std::string>> messages;  // text, caption
    int beeps = 0;
    std::string title = "";
    int height = 620;
    std::vector<std::string> openedItems, openedAddresses, readPaths;
    std::vector<std::string> picturePaths;  // pictures asked for since the diagrams were last cleared
    std::vector<std::string> windowsLoaded;
    bool lookupOpen = false;

    FakeToolkit();

    // Ops since the last clear of a canvas.
    std::vector<CanvasOp> sinceClear(const platform::Ctl& c) const;
    std::string pane(int i) const {
        auto it = panes.find(i);
        return it == panes.end() ? std::string() : it->second;
    }

    bool loadWindow(platform::WindowId window, bool modal) override;
    int runMessageLoop() override { return 0; }
    std::string windowTitle(platform::WindowId) override { return title; }
    void setWindowTitle(platform::WindowId, const std::string& t) override { title = t; }
    void setWindowHeight(platform::WindowId, int h) override { height = h; }
    std::string caption(const platform::Ctl& c) override { return captions[Key(c)]; }
    void setCaption(const platform::Ctl& c, const std::string& t) override { captions[Key(c)] = t; }
    std::string content(const platform::Ctl& c) override { return contents[Key(c)]; }
    void setContent(const platform::Ctl& c, const std::string& t) override { contents[Key(c)] = t; }
    bool checked(const platform::Ctl& c) override { return checkedState[Key(c)]; }
    void setChecked(const platform::Ctl& c, bool on) override { checkedState[Key(c)] = on; }
    void setVisible(const platform::Ctl& c, bool v) override { visibleState[Key(c)] = v; }
    void setTimerPeriod(const platform::Ctl& c, int ms) override;
    void setFocus(const platform::Ctl& c) override { focus = Key(c); }
    void setPaneText(const platform::Ctl&, int pane, const std::string& t) override {
        if (pane >= 0 && pane <= 3) panes[pane] = t;
    }
    int messageBox(const std::string& text, const std::string& cap) override {
        messages.emplace_back(text, cap);
        return 1;
    }
    void beep() override { ++beeps; }
    platform::PictureHandle loadPicture(const std::string& path) override;
    void drawPicture(const platform::Ctl& c, const platform::Picture& p, int x, int y) override;
    void clearCanvas(const platform::Ctl& c) override;
    void drawLine(const platform::Ctl& c, int x1, int y1, int x2, int y2) override {
        record(c, {CanvasOp::Line, "", x1, y1, x2, y2});
    }
    void writeText(const platform::Ctl& c, const std::string& t) override {
        record(c, {CanvasOp::Text, t, 0, 0, 0, 0});
    }
    void record(const platform::Ctl& c, CanvasOp op) {
        canvas[Key(c)].push_back(std::move(op));
        ++canvasOps[Key(c)];
    }
    std::string executableDir() override { return exeDir; }
    std::string readWholeFile(const std::string& path) override;
    std::vector<std::string> listFiles(const std::string& dir, const std::string& pattern) override;
    std::string readSetting(const std::string& ini, const std::string& section, const std::string& key) override;
    void openItem(const std::string& path) override { openedItems.push_back(path); }
    void openWebAddress(const std::string& a) override { openedAddresses.push_back(a); }

    // Drives the code box like a learner: each character through the filter,
    // accepted ones appended to the content.
    void type(const std::string& bytes);
};

struct Record {
    std::string f[5];
    int nullField = 0;  // 1..5: that field reads as broken
};

class FakeTableStore final : public platform::TableStore {
public:
    bool available = true;
    std::vector<Record> records;
    int opens = 0, closes = 0, finds = 0;
    bool overlapped = false;

    bool open(const std::string& path) override;
    void close() override;
    void goFirst() override { current_ = 0; }
    bool find(const platform::FieldEquals& c) override;
    platform::FieldValue readField(int n) override;
    std::string openPath() const override { return open_ ? path_ : std::string(); }
    bool isOpen() const { return open_; }

    void add(const std::string& ch, const std::string& s1, const std::string& s2, const std::string& s3,
             const std::string& full) {
        records.push_back({{ch, s1, s2, s3, full}, 0});
    }

private:
    bool open_ = false;
    std::string path_;
    size_t current_ = 0;
};

class FakeAudio final : public platform::AudioOutput {
public:
    std::set<std::string> broken;
    std::vector<std::string> log;  // "play X", "pause", "resume", "stop"
    std::function<void()> finished;
    bool play(const std::string& path) override {
        log.push_back("play " + path);
        return !broken.count(path);
    }
    void pause() override { log.push_back("pause"); }
    void resume() override { log.push_back("resume"); }
    void stop() override { log.push_back("stop"); }
    void setFinishedHandler(std::function<void()> h) override { finished = std::move(h); }
};

// Returns scripted values in turn (then the lowest value); records the ranges asked for.
class ScriptedRandom final : public practice::RandomSource {
public:
    std::vector<int32_t> values;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    int reseeds = 0;
    void reseed() override { ++reseeds; }
    int32_t uniform(int32_t lo, int32_t hi) override;

private:
    size_t next_ = 0;
};

// The whole program wired to fakes.
struct Rig {
    app::ProgramState st;
    FakeToolkit tk;
    FakeTableStore store;
    FakeAudio audio;
    shell::MusicPlayer music{audio};
    ScriptedRandom random;
    app::Services sv{tk, store, music, random, "www.example.cn"};
    app::EventRouter router{st, sv};

    Rig();
    std::string dir() const { return tk.exeDir + "/"; }
    void file(const std::string& relative, const std::string& bytes) { tk.files[dir() + relative] = bytes; }
    void picture(const std::string& gbkChar) { tk.pictures.insert(dir() + "vorel/" + gbkChar + ".wgph"); }
    void start() { router.onFirstActivation(platform::WindowId::Main); }
    void click(std::string_view name) { router.onClick({platform::WindowId::Main, name}); }
};

}  // namespace fakes

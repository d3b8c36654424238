// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes/fakes.h"

#include "platform/files.h"

namespace fakes {

std::string Key(const platform::Ctl& c) {
    return std::string(c.window == platform::WindowId::Main ? "main/" : "lookup/") + std::string(c.name);
}

FakeToolkit::FakeToolkit() {
    using namespace ui::main;
    for (const auto& box : {kCheckMusic, kCheckDiagrams, kCheckCategory, kCheckKeyboard}) checkedState[Key(box)] = true;
    timerPeriods[Key(kTimer2)] = 10000;
}

std::vector<CanvasOp> FakeToolkit::sinceClear(const platform::Ctl& c) const {
    std::vector<CanvasOp> out;
    auto it = canvas.find(Key(c));
    if (it == canvas.end()) return out;
    for (const auto& op : it->second) {
        if (op.kind == CanvasOp::Clear)
            out.clear();
        else
            out.push_back(op);
    }
    return out;
}

bool FakeToolkit::loadWindow(platform::WindowId window, bool modal) {
    windowsLoaded.push_back(window == platform::WindowId::Main ? "main" : "lookup");
    if (window == platform::WindowId::Lookup) {
        // A fresh window each time: its labels, box and canvas start empty.
        for (auto it = captions.begin(); it != captions.end();)
            it = it->first.rfind("lookup/", 0) == 0 ? captions.erase(it) : std::next(it);
        for (auto it = contents.begin(); it != contents.end();)
            it = it->first.rfind("lookup/", 0) == 0 ? contents.erase(it) : std::next(it);
        canvas.erase(Key(ui::lookup::kCanvas2));
        if (sink) sink->onCreate(window);
        if (modal) {
            lookupOpen = true;
            if (whileModal) whileModal(*this);
            lookupOpen = false;
        }
    }
    return true;
}

void FakeToolkit::setTimerPeriod(const platform::Ctl& c, int ms) {
    int& period = timerPeriods[Key(c)];
    if (period != ms && ms != 0) ++timerStarts[Key(c)];
    period = ms;
}

platform::PictureHandle FakeToolkit::loadPicture(const std::string& path) {
    picturePaths.push_back(path);
    if (!pictures.count(path)) return nullptr;
    return std::make_unique<FakePicture>(path, 110, 112);
}

void FakeToolkit::drawPicture(const platform::Ctl& c, const platform::Picture& p, int x, int y) {
    record(c, {CanvasOp::Picture, static_cast<const FakePicture&>(p).path, x, y, 0, 0});
}

void FakeToolkit::clearCanvas(const platform::Ctl& c) {
    // Only what follows the latest clear is kept, so long runs stay small.
    auto& ops = canvas[Key(c)];
    ops.clear();
    ops.push_back({CanvasOp::Clear, "", 0, 0, 0, 0});
    ++canvasOps[Key(c)];
    if (Key(c) == Key(ui::main::kCanvasDiagrams)) picturePaths.clear();
}

std::string FakeToolkit::readWholeFile(const std::string& path) {
    if (readPaths.size() < 1000) readPaths.push_back(path);
    auto it = files.find(path);
    return it == files.end() ? std::string() : it->second;
}

std::vector<std::string> FakeToolkit::listFiles(const std::string& dir, const std::string& pattern) {
    std::vector<std::string> out;
    for (const auto& n : listing[dir])
        if (platform::files::WildcardMatch(n, pattern)) out.push_back(n);
    return out;
}

std::string FakeToolkit::readSetting(const std::string&, const std::string& section, const std::string& key) {
    auto it = settings.find(section + "/" + key);
    return it == settings.end() ? std::string() : it->second;
}

void FakeToolkit::type(const std::string& bytes) {
    const platform::Ctl edit = ui::main::kEdit1;
    for (unsigned char b : bytes) {
        if (sink->onCharacter(edit, b)) {
            std::string& c = contents[Key(edit)];
            if (c.size() < 5) c += static_cast<char>(b);
        }
    }
}

bool FakeTableStore::open(const std::string& path) {
    if (open_) {
        overlapped = true;
        return false;
    }
    if (!available) return false;
    ++opens;
    open_ = true;
    path_ = path;
    current_ = 0;
    return true;
}

void FakeTableStore::close() {
    if (open_) ++closes;
    open_ = false;
}

bool FakeTableStore::find(const platform::FieldEquals& c) {
    ++finds;
    if (!open_) return false;
    for (size_t i = current_; i < records.size(); ++i) {
        if (records[i].f[c.field - 1] == c.value && records[i].nullField != c.field) {
            current_ = i;
            return true;
        }
    }
    return false;
}

platform::FieldValue FakeTableStore::readField(int n) {
    if (!open_ || current_ >= records.size() || n < 1 || n > 5 || records[current_].nullField == n) return {};
    return {true, records[current_].f[n - 1]};
}

int32_t ScriptedRandom::uniform(int32_t lo, int32_t hi) {
    ranges.emplace_back(lo, hi);
    if (next_ < values.size()) return values[next_++];
    return lo;
}

Rig::Rig() {
    tk.sink = &router;
    st.ProgramDir = dir();
}

}  // namespace fakes

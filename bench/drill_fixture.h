// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drill wired as app/main.cpp wires it (Qt toolkit, SQLite table store,
// music player), on the offscreen platform, over the shipped data folder the
// build writes beside the program. Only the audio output is silent: music is
// not on any path measured here.
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/services.h"
#include "app/state.h"
#include "platform/audio_output.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/sqlite/sqlite_table_store.h"
#include "practice/practice.h"
#include "practice/random.h"
#include "shell/shell.h"

namespace bench {

class SilentAudio final : public platform::AudioOutput {
public:
    bool play(const std::string&) override { return false; }
    void pause() override {}
    void resume() override {}
    void stop() override {}
    void setFinishedHandler(std::function<void()>) override {}
};

// The program folder of this build (GBK, ending in the separator).
const std::string& ProgramDir();

class Drill {
public:
    Drill();  // needs a live QApplication; shows the main window
    ~Drill();
    Drill(const Drill&) = delete;
    Drill& operator=(const Drill&) = delete;

    // What a click on a list button does.
    void choose(const practice::PracticeList& list);
    // One typed letter, delivered to the code box as the key press the desktop sends.
    void type(char letter);
    // Runs what the event loop has pending, repaints included.
    void settle();
    // Shows items until one has a code of at least `letters` letters (an item
    // whose character the table lacks has none).
    void nextItemWithCode(size_t letters);
    // Types every letter of the code but the last into an empty box and lets the
    // repaints run; returns the letter that completes the code.
    char typeAllButLast();
    void openLookupWindow();  // non-modal, so the benchmark keeps the loop
    void clickLookupButton();

    QLineEdit* codeBox() const;

    app::ProgramState st;
    platform::qt::QtToolkit tk;
    platform::sqlite::SqliteTableStore store;
    SilentAudio audio;
    shell::MusicPlayer music{audio};
    std::unique_ptr<practice::RandomSource> random = practice::MakeClockSeededRandom();
    app::Services sv{tk, store, music, *random, QINGHE_WEB_HOST};
    app::EventRouter router{st, sv};
};

// One drill for all benchmarks, made on first use; released before the
// QApplication goes.
Drill& TheDrill();
void ReleaseDrill();

// The list a button chooses (the program ends on a name that is none).
const practice::PracticeList& ListOf(const char* button);

// Items picked the way ShowNextItem picks them, to replay in a fixed order.
std::vector<std::string> PickItems(Drill& drill, const practice::PracticeList& list, size_t count);

}  // namespace bench

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program put together from its adapters. The entry runs it as it is; the
// scripted session runs the same with its learner between the toolkit and the
// router. Only executables include this: it brings in every adapter.
#include <memory>

#include "app/program.h"
#include "app/services.h"
#include "app/state.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/sdl/sdl_audio_output.h"
#include "platform/sqlite/sqlite_table_store.h"
#include "practice/random.h"
#include "shell/shell.h"

namespace app {

class WiredProgram {
public:
    WiredProgram(int& argc, char** argv)
        : application_(argc, argv),
          audio_(toolkit.guiPoster(), toolkit.afterPaintPoster()),
          music_(audio_),
          random_(practice::MakeClockSeededRandom()),
          services_{toolkit, store_, music_, *random_, QINGHE_WEB_HOST},
          router(state, services_) {}
    WiredProgram(const WiredProgram&) = delete;
    WiredProgram& operator=(const WiredProgram&) = delete;

    // Runs until the main window closes; the toolkit's events go to `sink`, the router by default.
    int run(platform::EventSink* sink = nullptr) {
        toolkit.setEventSink(sink ? sink : &router);
        return RunProgram(state, services_);
    }

private:
    platform::qt::QtApplication application_;  // first: every widget needs it

public:
    ProgramState state;
    platform::qt::QtToolkit toolkit;

private:
    platform::sqlite::SqliteTableStore store_;
    platform::sdl::SdlAudioOutput audio_;
    shell::MusicPlayer music_;
    std::unique_ptr<practice::RandomSource> random_;
    Services services_;

public:
    EventRouter router;
};

}  // namespace app

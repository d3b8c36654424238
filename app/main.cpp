// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: builds the adapters, hands them to the drill logic and runs it.
#include "app/program.h"
#include "app/services.h"
#include "app/state.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/sdl/sdl_audio_output.h"
#include "platform/sqlite/sqlite_table_store.h"
#include "practice/random.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    platform::qt::QtApplication application(argc, argv);
    app::ProgramState state;
    platform::qt::QtToolkit toolkit;
    platform::sqlite::SqliteTableStore store;
    platform::sdl::SdlAudioOutput audio(toolkit.guiPoster());
    shell::MusicPlayer music(audio);
    auto random = practice::makeClockSeededRandom();
    app::Services services{toolkit, store, music, *random, QINGHE_WEB_HOST};
    app::EventRouter router(state, services);
    toolkit.setEventSink(&router);
    return app::RunProgram(state, services);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application shell: display toggles, background music, the about box and
// the rotating status messages.
#include <string>
#include <vector>

#include "app/services.h"
#include "app/state.h"
#include "platform/audio_output.h"

namespace shell {

void ToggleCategoryText(app::ProgramState& st, app::Services& sv);
void ToggleDiagrams(app::ProgramState& st, app::Services& sv);
void ToggleKeyboard(app::ProgramState& st, app::Services& sv);
inline constexpr int kFullHeight = 620;
inline constexpr int kShortHeight = 388;

// Plays a list of files in order, repeating it (-1: without end). Files that
// cannot be played are skipped; a pass in which none plays ends the music.
class MusicPlayer {
public:
    explicit MusicPlayer(platform::AudioOutput& output);
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    void play(std::vector<std::string> files, int repeat);
    void pause();
    void resume();
    void stop();
    bool playing() const { return current_ >= 0; }
    bool paused() const { return paused_; }
    int currentIndex() const { return current_; }

private:
    void onFinished();
    // Starts the first playable file at or after index, wrapping into later passes; false: none.
    bool startFrom(size_t index);

    platform::AudioOutput& output_;
    std::vector<std::string> files_;
    int repeat_ = 1;
    int pass_ = 0;
    int current_ = -1;
    bool paused_ = false;
};

void StartMusic(app::ProgramState& st, app::Services& sv);
void ToggleMusic(app::ProgramState& st, app::Services& sv);
void ApplyMusicState(app::ProgramState& st, app::Services& sv, int wanted);
void OpenMusicFolder(app::ProgramState& st, app::Services& sv);

std::string DefaultWebAddress(const app::Services& sv);
// The address to hand to the browser, or empty when it is not a web address.
std::string SafeWebAddress(const std::string& address);
void ShowAbout(app::ProgramState& st, app::Services& sv);
void RotateStatusMessage(app::ProgramState& st, app::Services& sv);
void OpenHomePage(app::ProgramState& st, app::Services& sv);

}  // namespace shell

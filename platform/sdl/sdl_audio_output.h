// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Audio output on SDL2_mixer: one file at a time, the play list lives in the core.
//
// The SDL_mixer library starts loading in the background when the output is
// made; the device is not opened until the first play(), so start-up stays fast
// and a machine without sound costs nothing until music is wanted. When the device
// cannot be opened, play() answers false from then on and the other calls do
// nothing. Only one instance can own the mixer at a time; a second one behaves
// as if there were no device.
#include <functional>
#include <memory>
#include <string>

#include "platform/audio_output.h"

namespace platform::sdl {

class SdlAudioOutput final : public platform::AudioOutput {
public:
    // postToGuiThread queues a callable onto the GUI thread. It is called from
    // SDL's audio thread, so it must be safe to call from any thread.
    explicit SdlAudioOutput(std::function<void(std::function<void()>)> postToGuiThread);
    ~SdlAudioOutput() override;

    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool play(const std::string& path) override;  // GBK path; also ends a pause
    void pause() override;
    void resume() override;
    void stop() override;
    void setFinishedHandler(std::function<void()> handler) override;

    struct Core;  // defined in the .cpp; shared with the calls posted to the GUI thread

private:
    std::shared_ptr<Core> core_;
};

}  // namespace platform::sdl

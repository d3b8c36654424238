// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Audio output: MP3 files decoded by libmpg123 into SDL2's audio device, one
// file at a time; the play list lives in the core.
//
// Nothing of the sound stack is loaded until the first play(): a program folder
// without music costs nothing. play() loads the decoder and decodes the file's
// first samples (so it can answer whether the file plays); the device then opens
// beside the GUI thread, so start-up does not wait for the sound system, and
// only once the window has painted what it shows (the sound library and the
// 50-odd libraries it links would compete with the toolkit's own loading). When
// the device cannot be opened, nothing is heard and play() answers false from
// then on. Outputs are independent of each other.
#include <functional>
#include <memory>
#include <string>

#include "platform/audio_output.h"

namespace platform::sdl {

class SdlAudioOutput final : public platform::AudioOutput {
public:
    // postToGuiThread queues a callable onto the GUI thread. It is called from
    // SDL's audio thread, so it must be safe to call from any thread.
    // postAfterPaint, when given, queues the start of the device's opening
    // behind the GUI thread's pending repaints; without it the opening starts at once.
    explicit SdlAudioOutput(std::function<void(std::function<void()>)> postToGuiThread,
                            std::function<void(std::function<void()>)> postAfterPaint = {});
    ~SdlAudioOutput() override;

    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool play(const std::string& path) override;  // GBK path; also ends a pause
    void pause() override;
    void resume() override;
    void stop() override;
    void setFinishedHandler(std::function<void()> handler) override;

    // A destroyed output's device is closed in the background (the close waits
    // for the sound to drain); this waits until all such closes are done.
    static void waitUntilClosed();

    struct Core;  // defined in the .cpp; shared with the calls posted to the GUI thread

private:
    std::shared_ptr<Core> core_;
};

}  // namespace platform::sdl

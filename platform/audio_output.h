// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Plays one audio file at a time. The SDL adapter (platform/sdl) implements it;
// the play list itself (order, endless repeat, skipping bad files) is ours and
// lives in shell/. `finished` is always delivered on the GUI thread.
#include <functional>
#include <string>

namespace platform {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts a file from its beginning, stopping what played before; false when it cannot be played.
    virtual bool play(const std::string& path) = 0;  // GBK path
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    // Called (on the GUI thread) when the file started by play() has ended by itself.
    virtual void setFinishedHandler(std::function<void()> handler) = 0;
};

}  // namespace platform

#include "platform/sdl/sdl_audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/gbk.h"
#include "platform/sdl/mpeg_frames.h"

namespace platform::sdl {

struct SdlAudioOutput::Core {
    enum class Device { Closed, Open, Failed };

    std::weak_ptr<Core> self;
    std::function<void(std::function<void()>)> post;
    std::function<void()> finished;  // GUI thread only
    Device device = Device::Closed;  // GUI thread only
    Mix_Music* music = nullptr;      // GUI thread only
    uint64_t lastTicket = 0;         // GUI thread only
    // Ticket of the file now playing, 0 when none: each play() draws a new one,
    // so a "finished" that was on its way when the file was replaced or stopped
    // can be told apart from the end of the current file. Read on the audio thread.
    std::atomic<uint64_t> playing{0};

    bool openDevice();
    void closeDevice();
    void halt();
    void deliverFinished(uint64_t ticket);
};

namespace {

// Mix_HookMusicFinished takes a plain function, so the hook finds its player
// here. Never call into SDL_mixer while holding this lock: the hook runs with
// the mixer's own lock held, and taking them in the other order would deadlock.
std::mutex gOwnerMutex;
SdlAudioOutput::Core* gOwner = nullptr;

void complain(const char* what) { std::fprintf(stderr, "qinghe: no sound: %s\n", what); }

// Runs on SDL's audio thread when a file ends by itself, and on the caller's
// thread inside Mix_HaltMusic. Touches nothing but the ticket and the poster.
void onMusicFinished() {
    std::lock_guard lock(gOwnerMutex);
    if (gOwner == nullptr || !gOwner->post) return;
    const uint64_t ticket = gOwner->playing.load();
    if (ticket == 0) return;  // halted on purpose, not an end
    std::weak_ptr<SdlAudioOutput::Core> weak = gOwner->self;
    try {
        gOwner->post([weak, ticket] {
            if (auto core = weak.lock()) core->deliverFinished(ticket);
        });
    } catch (...) {
        // Nothing may leave a C callback; a lost "finished" only stops the music.
    }
}

}  // namespace

bool SdlAudioOutput::Core::openDevice() {
    if (device != Device::Closed) return device == Device::Open;
    device = Device::Failed;  // until every step below has worked
    {
        std::lock_guard lock(gOwnerMutex);
        if (gOwner != nullptr) {
            complain("the audio output is already in use");
            return false;
        }
        gOwner = this;
    }
    auto giveUp = [this](const char* what) {
        complain(what);
        std::lock_guard lock(gOwnerMutex);
        gOwner = nullptr;
        return false;
    };

    // SDL would otherwise take over SIGINT and SIGTERM and the program would no longer end on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return giveUp(SDL_GetError());
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        const bool failed = giveUp(Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return failed;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        const bool failed = giveUp(Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return failed;
    }
    Mix_HookMusicFinished(&onMusicFinished);
    device = Device::Open;
    return true;
}

void SdlAudioOutput::Core::closeDevice() {
    if (device != Device::Open) return;
    halt();
    Mix_HookMusicFinished(nullptr);  // takes the mixer lock: no hook runs after this
    {
        std::lock_guard lock(gOwnerMutex);
        gOwner = nullptr;
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = Device::Closed;
}

void SdlAudioOutput::Core::halt() {
    // Cleared first: Mix_HaltMusic calls the hook, and that call is no end of the file.
    playing.store(0);
    if (music != nullptr) {
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        music = nullptr;
    }
}

void SdlAudioOutput::Core::deliverFinished(uint64_t ticket) {
    if (ticket == 0 || playing.load() != ticket) return;  // stopped or replaced since
    playing.store(0);
    if (music != nullptr) {
        Mix_FreeMusic(music);  // it has ended, so this does not touch the output
        music = nullptr;
    }
    // A copy: the handler usually calls play(), and may set a new handler too.
    if (auto handler = finished) handler();
}

SdlAudioOutput::SdlAudioOutput(std::function<void(std::function<void()>)> postToGuiThread)
    : core_(std::make_shared<Core>()) {
    core_->self = core_;
    core_->post = std::move(postToGuiThread);
}

SdlAudioOutput::~SdlAudioOutput() { core_->closeDevice(); }

bool SdlAudioOutput::play(const std::string& path) {
    Core& core = *core_;
    if (core.device == Core::Device::Failed) return false;
    std::string utf8;
    if (!gbk::ToUtf8Strict(path, utf8) || utf8.empty()) return false;
    if (!FileHasMpegFrames(utf8)) return false;
    if (!core.openDevice()) return false;

    Mix_Music* next = Mix_LoadMUS(utf8.c_str());
    if (next == nullptr) return false;
    // A file without a single sample would "finish" at once, round after round of the play list.
    if (Mix_MusicDuration(next) == 0.0) {
        Mix_FreeMusic(next);
        return false;
    }

    core.halt();
    const uint64_t ticket = ++core.lastTicket;
    core.playing.store(ticket);  // before the start, so an end that comes at once is not lost
    if (Mix_PlayMusic(next, 0) != 0) {
        core.playing.store(0);
        Mix_FreeMusic(next);
        return false;
    }
    core.music = next;
    Mix_ResumeMusic();  // a new file is meant to be heard, also after a pause
    return true;
}

void SdlAudioOutput::pause() {
    if (core_->device == Core::Device::Open) Mix_PauseMusic();
}

void SdlAudioOutput::resume() {
    if (core_->device == Core::Device::Open) Mix_ResumeMusic();
}

void SdlAudioOutput::stop() {
    if (core_->device == Core::Device::Open) core_->halt();
}

void SdlAudioOutput::setFinishedHandler(std::function<void()> handler) { core_->finished = std::move(handler); }

}  // namespace platform::sdl

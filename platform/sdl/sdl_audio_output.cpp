// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/sdl_audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <future>
#include <mutex>
#include <type_traits>
#include <utility>

#include "platform/gbk.h"
#include "platform/sdl/mpeg_frames.h"

namespace platform::sdl {

namespace {
struct Mixer;
}

struct SdlAudioOutput::Core {
    enum class Device { Closed, Open, Failed };

    std::weak_ptr<Core> self;
    std::function<void(std::function<void()>)> post;
    std::function<void()> finished;  // GUI thread only
    Device device = Device::Closed;  // GUI thread only
    const Mixer* mix = nullptr;      // set once the device is open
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

// SDL_mixer is loaded at run time, in its own symbol scope and in the
// background while the windows are built: it brings a few dozen decoder
// libraries that would otherwise be loaded, and searched on every symbol
// lookup, before the first item can appear. Only the header's types are used
// at build time.
struct Mixer {
    decltype(&SDL_SetHint) setHint;
    decltype(&SDL_InitSubSystem) initSubSystem;
    decltype(&SDL_QuitSubSystem) quitSubSystem;
    decltype(&SDL_GetError) getError;
    decltype(&Mix_Init) init;
    decltype(&Mix_Quit) quit;
    decltype(&Mix_OpenAudio) openAudio;
    decltype(&Mix_CloseAudio) closeAudio;
    decltype(&Mix_HookMusicFinished) hookMusicFinished;
    decltype(&Mix_LoadMUS) loadMus;
    decltype(&Mix_FreeMusic) freeMusic;
    decltype(&Mix_MusicDuration) musicDuration;
    decltype(&Mix_PlayMusic) playMusic;
    decltype(&Mix_HaltMusic) haltMusic;
    decltype(&Mix_PauseMusic) pauseMusic;
    decltype(&Mix_ResumeMusic) resumeMusic;
};

void complain(const char* what) { std::fprintf(stderr, "qinghe: no sound: %s\n", what); }

// Never unloaded: the library's own threads and hooks may outlive any owner.
const Mixer* LoadMixer() {
    void* lib = ::dlopen(QINGHE_SDL_MIXER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        const char* why = ::dlerror();
        complain(why ? why : "the SDL_mixer library cannot be loaded");
        return nullptr;
    }
    static Mixer m{};
    bool complete = true;
    const auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
        complete = complete && fn != nullptr;
    };
    bind(m.setHint, "SDL_SetHint");
    bind(m.initSubSystem, "SDL_InitSubSystem");
    bind(m.quitSubSystem, "SDL_QuitSubSystem");
    bind(m.getError, "SDL_GetError");
    bind(m.init, "Mix_Init");
    bind(m.quit, "Mix_Quit");
    bind(m.openAudio, "Mix_OpenAudio");
    bind(m.closeAudio, "Mix_CloseAudio");
    bind(m.hookMusicFinished, "Mix_HookMusicFinished");
    bind(m.loadMus, "Mix_LoadMUS");
    bind(m.freeMusic, "Mix_FreeMusic");
    bind(m.musicDuration, "Mix_MusicDuration");
    bind(m.playMusic, "Mix_PlayMusic");
    bind(m.haltMusic, "Mix_HaltMusic");
    bind(m.pauseMusic, "Mix_PauseMusic");
    bind(m.resumeMusic, "Mix_ResumeMusic");
    if (!complete) {
        complain("the SDL_mixer library lacks functions this program needs");
        return nullptr;
    }
    return &m;
}

std::once_flag gMixerOnce;
std::shared_future<const Mixer*> gMixer;

void StartLoadingMixer(std::launch how) {
    std::call_once(gMixerOnce, [how] { gMixer = std::async(how, LoadMixer).share(); });
}

// Waits for the background load if it is still going; nullptr without a library.
const Mixer* TheMixer() {
    StartLoadingMixer(std::launch::deferred);
    return gMixer.get();
}

// Mix_HookMusicFinished takes a plain function, so the hook finds its player
// here. Never call into SDL_mixer while holding this lock: the hook runs with
// the mixer's own lock held, and taking them in the other order would deadlock.
std::mutex gOwnerMutex;
SdlAudioOutput::Core* gOwner = nullptr;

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
    const Mixer* m = TheMixer();
    if (m == nullptr) return false;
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
    m->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (m->initSubSystem(SDL_INIT_AUDIO) != 0) return giveUp(m->getError());
    if ((m->init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        const bool failed = giveUp(m->getError());
        m->quit();
        m->quitSubSystem(SDL_INIT_AUDIO);
        return failed;
    }
    if (m->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        const bool failed = giveUp(m->getError());
        m->quit();
        m->quitSubSystem(SDL_INIT_AUDIO);
        return failed;
    }
    m->hookMusicFinished(&onMusicFinished);
    mix = m;
    device = Device::Open;
    return true;
}

void SdlAudioOutput::Core::closeDevice() {
    if (device != Device::Open) return;
    halt();
    mix->hookMusicFinished(nullptr);  // takes the mixer lock: no hook runs after this
    {
        std::lock_guard lock(gOwnerMutex);
        gOwner = nullptr;
    }
    mix->closeAudio();
    mix->quit();
    mix->quitSubSystem(SDL_INIT_AUDIO);
    device = Device::Closed;
}

void SdlAudioOutput::Core::halt() {
    // Cleared first: Mix_HaltMusic calls the hook, and that call is no end of the file.
    playing.store(0);
    if (music != nullptr) {
        mix->haltMusic();
        mix->freeMusic(music);
        music = nullptr;
    }
}

void SdlAudioOutput::Core::deliverFinished(uint64_t ticket) {
    if (ticket == 0 || playing.load() != ticket) return;  // stopped or replaced since
    playing.store(0);
    if (music != nullptr) {
        mix->freeMusic(music);  // it has ended, so this does not touch the output
        music = nullptr;
    }
    // A copy: the handler usually calls play(), and may set a new handler too.
    if (auto handler = finished) handler();
}

SdlAudioOutput::SdlAudioOutput(std::function<void(std::function<void()>)> postToGuiThread)
    : core_(std::make_shared<Core>()) {
    core_->self = core_;
    core_->post = std::move(postToGuiThread);
    StartLoadingMixer(std::launch::async);
}

SdlAudioOutput::~SdlAudioOutput() { core_->closeDevice(); }

bool SdlAudioOutput::play(const std::string& path) {
    Core& core = *core_;
    if (core.device == Core::Device::Failed) return false;
    std::string utf8;
    if (!gbk::ToUtf8Strict(path, utf8) || utf8.empty()) return false;
    if (!FileHasMpegFrames(utf8)) return false;
    if (!core.openDevice()) return false;

    const Mixer& m = *core.mix;
    Mix_Music* next = m.loadMus(utf8.c_str());
    if (next == nullptr) return false;
    // A file without a single sample would "finish" at once, round after round of the play list.
    if (m.musicDuration(next) == 0.0) {
        m.freeMusic(next);
        return false;
    }

    core.halt();
    const uint64_t ticket = ++core.lastTicket;
    core.playing.store(ticket);  // before the start, so an end that comes at once is not lost
    if (m.playMusic(next, 0) != 0) {
        core.playing.store(0);
        m.freeMusic(next);
        return false;
    }
    core.music = next;
    m.resumeMusic();  // a new file is meant to be heard, also after a pause
    return true;
}

void SdlAudioOutput::pause() {
    if (core_->device == Core::Device::Open) core_->mix->pauseMusic();
}

void SdlAudioOutput::resume() {
    if (core_->device == Core::Device::Open) core_->mix->resumeMusic();
}

void SdlAudioOutput::stop() {
    if (core_->device == Core::Device::Open) core_->halt();
}

void SdlAudioOutput::setFinishedHandler(std::function<void()> handler) { core_->finished = std::move(handler); }

}  // namespace platform::sdl

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl/sdl_audio_output.h"

#include <SDL.h>
#include <dlfcn.h>
#include <mpg123.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <QLoggingCategory>

#include "platform/gbk.h"
#include "platform/sdl/mpeg_frames.h"

namespace platform::sdl {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// Frames per device callback: the output's close waits for the callback
// thread's current period, so a short period keeps the program's exit quick.
constexpr Uint16 kPeriodFrames = 1024;
constexpr size_t kFrameBytes = 2 * kChannels;  // 16-bit samples

// Off unless switched on (QT_LOGGING_RULES="qinghe.audio=true"): the program
// plays on, or stays silent, without a word; this says which file and why.
Q_LOGGING_CATEGORY(lcAudio, "qinghe.audio", QtWarningMsg)

void complain(const char* what) { qCInfo(lcAudio, "no sound: %s", what); }
void refuse(const std::string& utf8Path, const char* why) {
    qCInfo(lcAudio, "%s: not played: %s", utf8Path.c_str(), why);
}

// Both libraries are loaded at run time, in their own symbol scope, and only
// once a file is to be played: a program folder without music loads nothing of
// the sound stack. The names go through the headers' own macros (the decoder
// renames some functions for large-file builds). Never unloaded: the sound
// library's threads may outlive any owner.
#define QINGHE_SYMBOL_NAME(fn) QINGHE_SYMBOL_TEXT(fn)
#define QINGHE_SYMBOL_TEXT(fn) #fn

template <typename Fn>
bool Bind(void* lib, Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(::dlsym(lib, name));
    return fn != nullptr;
}

void* Open(const char* soname) {
    void* lib = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        const char* why = ::dlerror();
        complain(why ? why : soname);
    }
    return lib;
}

struct Decoder {
    decltype(&mpg123_new) create;
    decltype(&mpg123_delete) destroy;
    decltype(&mpg123_param) param;
    decltype(&mpg123_format_none) formatNone;
    decltype(&mpg123_format) format;
    decltype(&mpg123_open) open;
    decltype(&mpg123_read) read;
    decltype(&mpg123_getformat) getFormat;
};

const Decoder* LoadDecoder() {
    static const Decoder* loaded = []() -> const Decoder* {
        void* lib = Open(QINGHE_MPG123_LIBRARY);
        if (lib == nullptr) return nullptr;
        static Decoder d{};
        const bool ok = Bind(lib, d.create, QINGHE_SYMBOL_NAME(mpg123_new)) &&
                        Bind(lib, d.destroy, QINGHE_SYMBOL_NAME(mpg123_delete)) &&
                        Bind(lib, d.param, QINGHE_SYMBOL_NAME(mpg123_param)) &&
                        Bind(lib, d.formatNone, QINGHE_SYMBOL_NAME(mpg123_format_none)) &&
                        Bind(lib, d.format, QINGHE_SYMBOL_NAME(mpg123_format)) &&
                        Bind(lib, d.open, QINGHE_SYMBOL_NAME(mpg123_open)) &&
                        Bind(lib, d.read, QINGHE_SYMBOL_NAME(mpg123_read)) &&
                        Bind(lib, d.getFormat, QINGHE_SYMBOL_NAME(mpg123_getformat));
        if (!ok) complain("the MP3 decoder library lacks functions this program needs");
        return ok ? &d : nullptr;
    }();
    return loaded;
}

struct Sound {
    decltype(&SDL_SetHint) setHint;
    decltype(&SDL_InitSubSystem) initSubSystem;
    decltype(&SDL_QuitSubSystem) quitSubSystem;
    decltype(&SDL_WasInit) wasInit;
    decltype(&SDL_GetError) getError;
    decltype(&SDL_GetNumAudioDrivers) numDrivers;
    decltype(&SDL_GetAudioDriver) driver;
    decltype(&SDL_OpenAudioDevice) openDevice;
    decltype(&SDL_CloseAudioDevice) closeDevice;
    decltype(&SDL_PauseAudioDevice) pauseDevice;
};

const Sound* LoadSound() {
    static const Sound* loaded = []() -> const Sound* {
        void* lib = Open(QINGHE_SDL_LIBRARY);
        if (lib == nullptr) return nullptr;
        static Sound s{};
        const bool ok = Bind(lib, s.setHint, "SDL_SetHint") && Bind(lib, s.initSubSystem, "SDL_InitSubSystem") &&
                        Bind(lib, s.quitSubSystem, "SDL_QuitSubSystem") && Bind(lib, s.wasInit, "SDL_WasInit") &&
                        Bind(lib, s.getError, "SDL_GetError") && Bind(lib, s.numDrivers, "SDL_GetNumAudioDrivers") &&
                        Bind(lib, s.driver, "SDL_GetAudioDriver") && Bind(lib, s.openDevice, "SDL_OpenAudioDevice") &&
                        Bind(lib, s.closeDevice, "SDL_CloseAudioDevice") &&
                        Bind(lib, s.pauseDevice, "SDL_PauseAudioDevice");
        if (!ok) complain("the SDL library lacks functions this program needs");
        return ok ? &s : nullptr;
    }();
    return loaded;
}

// The sound server's client library makes its runtime folder
// ($XDG_RUNTIME_DIR/pulse) when it looks for a server that is not there. So
// when nobody chose a driver and no server socket exists, the PulseAudio driver
// is left out; with a server running, the folder is the server's own.
bool PulseServerReachable() {
    if (const char* server = std::getenv("PULSE_SERVER"); server != nullptr && *server != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return false;
    struct stat info {};
    return ::stat((std::string(runtime) + "/pulse/native").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Held while a device is opened or closed and the sound system brought up or
// down (SDL counts its initialisations, but not from two threads at once). The
// driver choice is read when the first output brings the sound system up.
std::mutex gInitMutex;

bool InitSound(const Sound& s) {
    // SDL would otherwise take over SIGINT and SIGTERM and the program would no longer end on them.
    s.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* chosen = std::getenv("SDL_AUDIODRIVER");
    if ((s.wasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) == 0 && (chosen == nullptr || *chosen == '\0') &&
        !PulseServerReachable()) {
        std::string drivers;
        for (int i = 0; i < s.numDrivers(); ++i) {
            const std::string name = s.driver(i);
            // disk and dummy are never chosen by default; naming them here would choose them
            if (name == "pulseaudio" || name == "disk" || name == "dummy") continue;
            drivers += (drivers.empty() ? "" : ",") + name;
        }
        s.setHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
    }
    return s.initSubSystem(SDL_INIT_AUDIO) == 0;
}

}  // namespace

struct SdlAudioOutput::Core {
    enum class Device { Closed, Opening, Open, Failed };

    std::weak_ptr<Core> self;
    std::function<void(std::function<void()>)> post;
    std::function<void(std::function<void()>)> postAfterPaint;
    std::function<void()> finished;  // GUI thread only
    uint64_t lastTicket = 0;         // GUI thread only
    std::thread opener;              // opens the device in the background; GUI thread only
    std::atomic<Device> device{Device::Closed};
    const Sound* sound = nullptr;  // set by the opener before device becomes Open
    SDL_AudioDeviceID id = 0;      // likewise

    // Shared with the device's callback thread.
    std::mutex mutex;
    const Decoder* dec = nullptr;
    mpg123_handle* music = nullptr;  // the file now playing
    uint64_t ticket = 0;             // of that file, 0 when none: a "finished" of a replaced file is told apart
    bool paused = false;
    bool ended = false;               // the file has run out; its "finished" is on its way
    std::vector<unsigned char> head;  // decoded when the file was opened, played first
    size_t headAt = 0;

    void openDevice();
    void startOpener();
    void fail();
    void closeDevice();
    void postFinished(uint64_t done);
    void fill(Uint8* stream, int len);
    void deliverFinished(uint64_t done);
};

namespace {

void Callback(void* userdata, Uint8* stream, int len) {
    static_cast<SdlAudioOutput::Core*>(userdata)->fill(stream, len);
}

// Opens the file and decodes its first samples, so that a file that holds none
// is refused now rather than "finishing" at once, round after round of the play list.
mpg123_handle* OpenDecoded(const Decoder& d, const std::string& utf8, std::vector<unsigned char>& head) {
    int error = 0;
    mpg123_handle* h = d.create(nullptr, &error);
    if (h == nullptr) return nullptr;
    // One output format whatever the file holds: the decoder converts rate and channels.
    d.param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_STEREO, 0.0);
    d.param(h, MPG123_FORCE_RATE, kRate, 0.0);
    d.formatNone(h);
    if (d.format(h, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK || d.open(h, utf8.c_str()) != MPG123_OK) {
        d.destroy(h);
        return nullptr;
    }
    head.assign(kPeriodFrames * kFrameBytes, 0);
    size_t got = 0;
    for (int tries = 0; tries < 64 && got == 0; ++tries) {
        size_t done = 0;
        const int rc = d.read(h, head.data(), head.size(), &done);
        got += done;
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (got == 0 || d.getFormat(h, &rate, &channels, &encoding) != MPG123_OK || rate != kRate ||
        channels != kChannels || encoding != MPG123_ENC_SIGNED_16) {
        d.destroy(h);
        return nullptr;
    }
    head.resize(got);
    return h;
}

}  // namespace

// Without a device the file that waits for it is over at once: its "finished"
// lets the play list move on, and every play() from now on says no.
void SdlAudioOutput::Core::fail() {
    std::lock_guard lock(mutex);
    device = Device::Failed;
    if (music == nullptr || ended) return;
    ended = true;
    postFinished(ticket);
}

// On the GUI thread, once, while the device is Opening.
void SdlAudioOutput::Core::startOpener() {
    if (device != Device::Opening || opener.joinable()) return;
    opener = std::thread([this] { openDevice(); });
}

void SdlAudioOutput::Core::openDevice() {
    const Sound* s = LoadSound();
    if (s == nullptr) return fail();
    std::unique_lock initLock(gInitMutex);
    if (!InitSound(*s)) {
        complain(s->getError());
        initLock.unlock();
        return fail();
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = kPeriodFrames;
    want.callback = &Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID opened = s->openDevice(nullptr, 0, &want, &have, 0);
    if (opened == 0) {
        complain(s->getError());
        s->quitSubSystem(SDL_INIT_AUDIO);
        initLock.unlock();
        return fail();
    }
    initLock.unlock();
    sound = s;
    id = opened;
    device = Device::Open;
    s->pauseDevice(opened, 0);
}

// Closing a device waits for its thread, and that thread waits twice its period
// for the sound to drain before it ends: most of a program's exit. So the output
// only pauses its device here (after which no callback runs, so the core may go)
// and leaves the close to a thread of its own.
namespace {
int gClosing = 0;  // closes under way; with gInitMutex
std::condition_variable gClosed;
}  // namespace

void SdlAudioOutput::Core::closeDevice() {
    if (opener.joinable()) opener.join();
    if (device == Device::Open) {
        sound->pauseDevice(id, 1);  // waits for a callback under way; none starts after this
        {
            std::lock_guard lock(gInitMutex);
            ++gClosing;
        }
        std::thread([s = sound, dev = id] {
            std::lock_guard lock(gInitMutex);
            s->closeDevice(dev);
            s->quitSubSystem(SDL_INIT_AUDIO);
            --gClosing;
            gClosed.notify_all();
        }).detach();
        device = Device::Closed;
    }
    std::lock_guard lock(mutex);
    if (music != nullptr) dec->destroy(music);
    music = nullptr;
    ticket = 0;
}

void SdlAudioOutput::waitUntilClosed() {
    std::unique_lock lock(gInitMutex);
    gClosed.wait(lock, [] { return gClosing == 0; });
}

void SdlAudioOutput::Core::fill(Uint8* stream, int len) {
    auto out = static_cast<size_t>(len);
    std::unique_lock lock(mutex);
    if (music == nullptr || paused || ended) {
        std::memset(stream, 0, out);
        return;
    }
    size_t at = 0;
    if (headAt < head.size()) {
        const size_t n = std::min(out, head.size() - headAt);
        std::memcpy(stream, head.data() + headAt, n);
        headAt += n;
        at = n;
    }
    int quiet = 0;  // reads that gave nothing: a broken stream must not keep the callback spinning
    while (at < out && quiet < 16) {
        size_t done = 0;
        const int rc = dec->read(music, stream + at, out - at, &done);
        at += done;
        quiet = done == 0 ? quiet + 1 : 0;
        if (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) continue;
        ended = true;  // MPG123_DONE, or an error: either way the file is over
        break;
    }
    if (at < out) std::memset(stream + at, 0, out - at);
    if (quiet >= 16) ended = true;
    if (ended) postFinished(ticket);
}

// With the lock held, from the callback thread or the opener.
void SdlAudioOutput::Core::postFinished(uint64_t done) {
    if (!post) return;
    std::weak_ptr<Core> weak = self;
    try {
        post([weak, done] {
            if (auto core = weak.lock()) core->deliverFinished(done);
        });
    } catch (...) {
        // Nothing may leave a C callback; a lost "finished" only stops the music.
    }
}

void SdlAudioOutput::Core::deliverFinished(uint64_t done) {
    {
        std::lock_guard lock(mutex);
        if (done == 0 || ticket != done || !ended) return;  // stopped or replaced since
        dec->destroy(music);
        music = nullptr;
        ticket = 0;
    }
    // A copy: the handler usually calls play(), and may set a new handler too.
    if (auto handler = finished) handler();
}

SdlAudioOutput::SdlAudioOutput(std::function<void(std::function<void()>)> postToGuiThread,
                               std::function<void(std::function<void()>)> postAfterPaint)
    : core_(std::make_shared<Core>()) {
    core_->self = core_;
    core_->post = std::move(postToGuiThread);
    core_->postAfterPaint = std::move(postAfterPaint);
}

SdlAudioOutput::~SdlAudioOutput() { core_->closeDevice(); }

bool SdlAudioOutput::play(const std::string& path) {
    Core& core = *core_;
    if (core.device == Core::Device::Failed) return false;
    std::string utf8;
    if (!gbk::ToUtf8Strict(path, utf8) || utf8.empty()) {
        qCInfo(lcAudio, "a music file whose name is not GBK text is not played");
        return false;
    }
    if (!FileHasMpegFrames(utf8)) {
        refuse(utf8, "missing, unreadable, or no MP3 frames in it");
        return false;
    }
    const Decoder* d = LoadDecoder();
    if (d == nullptr) {
        core.device = Core::Device::Failed;
        return false;
    }
    std::vector<unsigned char> head;
    mpg123_handle* next = OpenDecoded(*d, utf8, head);
    if (next == nullptr) {
        refuse(utf8, "the decoder finds no sound in it");
        return false;
    }

    mpg123_handle* old = nullptr;
    {
        std::lock_guard lock(core.mutex);
        old = core.music;
        core.dec = d;
        core.music = next;
        core.ticket = ++core.lastTicket;
        core.head = std::move(head);
        core.headAt = 0;
        core.ended = false;
        core.paused = false;  // a new file is meant to be heard, also after a pause
    }
    if (old != nullptr) d->destroy(old);
    // The device opens beside the GUI thread: the library load and the sound
    // server's answer cost more than the first item may wait. Until it is open
    // the file waits, from its first sample.
    if (core.device == Core::Device::Closed) {
        core.device = Core::Device::Opening;
        if (core.postAfterPaint) {
            std::weak_ptr<Core> weak = core.self;
            core.postAfterPaint([weak] {
                if (auto c = weak.lock()) c->startOpener();
            });
        } else {
            core.startOpener();
        }
    }
    return true;
}

void SdlAudioOutput::pause() {
    std::lock_guard lock(core_->mutex);
    if (core_->music != nullptr) core_->paused = true;
}

void SdlAudioOutput::resume() {
    std::lock_guard lock(core_->mutex);
    core_->paused = false;
}

void SdlAudioOutput::stop() {
    mpg123_handle* old = nullptr;
    {
        std::lock_guard lock(core_->mutex);
        old = core_->music;
        core_->music = nullptr;
        core_->ticket = 0;  // a "finished" still on its way now belongs to nobody
    }
    if (old != nullptr) core_->dec->destroy(old);
}

void SdlAudioOutput::setFinishedHandler(std::function<void()> handler) { core_->finished = std::move(handler); }

}  // namespace platform::sdl

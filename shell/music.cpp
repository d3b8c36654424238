// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gbk.h"
#include "shell/shell.h"

namespace shell {

MusicPlayer::MusicPlayer(platform::AudioOutput& output) : output_(output) {
    output_.setFinishedHandler([this] { onFinished(); });
}

void MusicPlayer::play(std::vector<std::string> files, int repeat) {
    stop();
    files_ = std::move(files);
    repeat_ = repeat == 0 ? 1 : repeat;
    pass_ = 0;
    paused_ = false;
    if (!files_.empty()) startFrom(0);
}

bool MusicPlayer::startFrom(size_t index) {
    // At most one full round past the start, so a list of broken files cannot spin.
    for (size_t tried = 0; tried < files_.size(); ++tried) {
        if (index >= files_.size()) {
            index = 0;
            ++pass_;
            if (repeat_ > 0 && pass_ >= repeat_) break;
        }
        if (output_.play(files_[index])) {
            current_ = static_cast<int>(index);
            return true;
        }
        ++index;
    }
    current_ = -1;
    return false;
}

void MusicPlayer::onFinished() {
    if (current_ < 0) return;
    startFrom(static_cast<size_t>(current_) + 1);
    if (paused_ && current_ >= 0) output_.pause();
}

void MusicPlayer::pause() {
    if (current_ < 0) return;
    paused_ = true;
    output_.pause();
}

void MusicPlayer::resume() {
    if (current_ < 0) return;
    paused_ = false;
    output_.resume();
}

void MusicPlayer::stop() {
    if (current_ >= 0) output_.stop();
    current_ = -1;
}

void StartMusic(app::ProgramState& st, app::Services& sv) {
    static const std::string kFolder = gbk::G("音乐");
    const std::string dir = st.ProgramDir + kFolder;
    const auto names = sv.tk.listFiles(dir, "*.mp3");
    st.MusicOn = 1;
    for (const auto& name : names) st.MusicFiles.push_back(dir + platform::kPathSeparator + name);
    sv.music.play(st.MusicFiles, -1);
}

void ToggleMusic(app::ProgramState& st, app::Services& sv) {
    st.MusicOn = (st.MusicOn & 1) ? 0 : 1;
    sv.tk.setChecked(ui::main::kCheckMusic, st.MusicOn == 1);
    ApplyMusicState(st, sv, st.MusicOn);
}

void ApplyMusicState(app::ProgramState&, app::Services& sv, int wanted) {
    if (wanted != 0)
        sv.music.resume();
    else
        sv.music.pause();
}

void OpenMusicFolder(app::ProgramState&, app::Services& sv) {
    static const std::string kFolder = gbk::G("音乐");
    sv.tk.openItem(sv.tk.executableDir() + platform::kPathSeparator + kFolder);
}

}  // namespace shell

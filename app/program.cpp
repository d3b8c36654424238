// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include "dictionary/dictionary.h"
#include "platform/gbk.h"
#include "practice/practice.h"
#include "shell/shell.h"

namespace app {
namespace {

// The button of the running list stays marked until another list is chosen.
void MarkRunningList(Services& sv, std::string_view button) {
    for (const practice::PracticeList& list : practice::PracticeLists())
        sv.tk.setChecked({ui::WindowId::Main, list.button}, button == list.button);
}

}  // namespace

int RunProgram(ProgramState& st, Services& sv) {
    st.MusicFiles.clear();
    sv.tk.loadWindow(ui::WindowId::Main, false);
    sv.tk.runMessageLoop();
    ReleaseGlobals(st, sv);
    return 0;
}

void ReadSettings(ProgramState& st, Services& sv) {
    const std::string ini = st.ProgramDir + gbk::G("其他") + platform::kPathSeparator + gbk::G("设置.ini");
    const std::string section = gbk::G("设置");
    st.TitleSetting = sv.tk.readSetting(ini, section, gbk::G("标题"));
    st.PhoneSetting = sv.tk.readSetting(ini, section, gbk::G("电话"));
    st.OtherSetting = sv.tk.readSetting(ini, section, gbk::G("其他"));
    st.WebAddressSetting = sv.tk.readSetting(ini, section, gbk::G("网址"));
}

void ApplyTitleSetting(ProgramState& st, Services& sv) {
    if (gbk::TrimSpaces(st.TitleSetting).empty()) return;
    const std::string title = sv.tk.windowTitle(ui::WindowId::Main);
    sv.tk.setWindowTitle(ui::WindowId::Main, gbk::ReplaceAll(title, gbk::G("云栈"), st.TitleSetting));
}

void SetUpMainWindow(ProgramState& st, Services& sv) {
    sv.tk.setFocus(ui::main::kEdit1);
    st.StatusMessageIndex = 1;
    st.ProgramDir = sv.tk.executableDir();
    if (st.ProgramDir.empty() || st.ProgramDir.back() != platform::kPathSeparator)
        st.ProgramDir += platform::kPathSeparator;
    shell::StartMusic(st, sv);
    ReadSettings(st, sv);
    ApplyTitleSetting(st, sv);
    const practice::PracticeList* common = practice::FindPracticeList(kStartUpList.name);
    practice::ChoosePracticeList(st, sv, practice::ListRelativePath(*common), common->mode);
    MarkRunningList(sv, common->button);
}

void ReleaseGlobals(ProgramState& st, Services& sv) {
    sv.music.stop();
    st.ProgramDir.clear();
    st.PracticeText.clear();
    st.PracticeText.shrink_to_fit();
    st.CurrentItem.clear();
    st.ExpectedCode.clear();
    st.TitleSetting.clear();
    st.PhoneSetting.clear();
    st.OtherSetting.clear();
    st.WebAddressSetting.clear();
    st.MusicFiles.clear();
}

std::span<const Route> Routes() {
    using E = Route::Event;
    namespace m = ui::main;
    static constexpr Route kRoutes[] = {
        {E::Click, ui::lookup::kButton1, dictionary::LookUpTypedCharacter},
        {E::Click, m::kButtonLookup, dictionary::OpenLookupWindow},
        {E::Click, m::kButtonAbout, shell::ShowAbout},
        {E::Click, m::kButtonMusicFolder, shell::OpenMusicFolder},
        {E::Click, m::kCheckMusic, shell::ToggleMusic},
        {E::Click, m::kCheckDiagrams, shell::ToggleDiagrams},
        {E::Click, m::kCheckCategory, shell::ToggleCategoryText},
        {E::Click, m::kCheckKeyboard, shell::ToggleKeyboard},
        {E::DoubleClick, m::kStatusBar, shell::OpenHomePage},
        {E::Tick, m::kTimer1, practice::TickPracticeClock},
        {E::Tick, m::kTimer2, shell::RotateStatusMessage},
    };
    return kRoutes;
}

void EventRouter::route(Route::Event event, const platform::Ctl& c) {
    for (const Route& r : Routes()) {
        if (r.event == event && r.control.window == c.window && r.control.name == c.name) {
            r.handler(st_, sv_);
            return;
        }
    }
}

void EventRouter::onClick(const platform::Ctl& c) {
    if (c.window == ui::WindowId::Main) {
        if (const auto* list = practice::FindPracticeList(c.name)) {
            practice::ChoosePracticeList(st_, sv_, practice::ListRelativePath(*list), list->mode);
            MarkRunningList(sv_, list->button);
            return;
        }
    }
    route(Route::Event::Click, c);
}

void EventRouter::onDoubleClick(const platform::Ctl& c) { route(Route::Event::DoubleClick, c); }

bool EventRouter::onCharacter(const platform::Ctl& c, int code) {
    if (c.window == kFilteredEdit.window && c.name == kFilteredEdit.name)
        return practice::CheckCodeCharacter(st_, sv_, code);
    return true;
}

void EventRouter::onTick(const platform::Ctl& c) { route(Route::Event::Tick, c); }

void EventRouter::onFirstActivation(platform::WindowId window) {
    if (window != ui::WindowId::Main || st_.SetUpDone) return;
    st_.SetUpDone = true;
    SetUpMainWindow(st_, sv_);
}

void EventRouter::onCreate(platform::WindowId window) {
    if (window == ui::WindowId::Lookup) dictionary::LookupWindowCreated(st_, sv_);
}

}  // namespace app

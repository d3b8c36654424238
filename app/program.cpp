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
    const practice::PracticeList* common = practice::FindPracticeList("按钮7");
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

void EventRouter::onClick(const platform::Ctl& c) {
    if (c.window == ui::WindowId::Lookup) {
        if (c.name == "按钮1") dictionary::LookUpTypedCharacter(st_, sv_);
        return;
    }
    if (const auto* list = practice::FindPracticeList(c.name)) {
        practice::ChoosePracticeList(st_, sv_, practice::ListRelativePath(*list), list->mode);
        MarkRunningList(sv_, list->button);
    } else if (c.name == "按钮13") {
        dictionary::OpenLookupWindow(st_, sv_);
    } else if (c.name == "按钮16") {
        shell::ShowAbout(st_, sv_);
    } else if (c.name == "按钮1") {
        shell::OpenMusicFolder(st_, sv_);
    } else if (c.name == "选择框1") {
        shell::ToggleMusic(st_, sv_);
    } else if (c.name == "选择框2") {
        shell::ToggleDiagrams(st_, sv_);
    } else if (c.name == "选择框3") {
        shell::ToggleCategoryText(st_, sv_);
    } else if (c.name == "选择框4") {
        shell::ToggleKeyboard(st_, sv_);
    }
}

void EventRouter::onDoubleClick(const platform::Ctl& c) {
    if (c.window == ui::WindowId::Main && c.name == ui::main::kStatusBar.name) shell::OpenHomePage(st_, sv_);
}

bool EventRouter::onCharacter(const platform::Ctl& c, int code) {
    if (c.window == ui::WindowId::Main && c.name == ui::main::kEdit1.name)
        return practice::CheckCodeCharacter(st_, sv_, code);
    return true;
}

void EventRouter::onTick(const platform::Ctl& c) {
    if (c.window != ui::WindowId::Main) return;
    if (c.name == ui::main::kTimer1.name)
        practice::TickPracticeClock(st_, sv_);
    else if (c.name == ui::main::kTimer2.name)
        shell::RotateStatusMessage(st_, sv_);
}

void EventRouter::onFirstActivation(platform::WindowId window) {
    if (window != ui::WindowId::Main || st_.SetUpDone) return;
    st_.SetUpDone = true;
    SetUpMainWindow(st_, sv_);
}

void EventRouter::onCreate(platform::WindowId window) {
    if (window == ui::WindowId::Lookup) dictionary::LookupWindowCreated(st_, sv_);
}

}  // namespace app

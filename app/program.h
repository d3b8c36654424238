// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Program entry, start-up and shutdown, and the routing of toolkit events to handlers.
#include <span>

#include "app/services.h"
#include "app/state.h"
#include "platform/toolkit.h"

namespace app {

// Loads the main window, runs the message loop, releases the state; returns the exit code.
int RunProgram(ProgramState& st, Services& sv);
void SetUpMainWindow(ProgramState& st, Services& sv);
void ReadSettings(ProgramState& st, Services& sv);
void ApplyTitleSetting(ProgramState& st, Services& sv);
void ReleaseGlobals(ProgramState& st, Services& sv);

// The list shown at start-up.
inline constexpr ui::Ctl kStartUpList = ui::main::kButtonCommon;

// What the router does with an event of a control. The twelve list buttons
// are routed by their own table (practice::PracticeLists).
struct Route {
    enum class Event { Click, DoubleClick, Tick } event;
    ui::Ctl control;
    void (*handler)(ProgramState&, Services&);
};
std::span<const Route> Routes();
// The edit box whose characters go through the code filter.
inline constexpr ui::Ctl kFilteredEdit = ui::main::kEdit1;

class EventRouter final : public platform::EventSink {
public:
    EventRouter(ProgramState& st, Services& sv) : st_(st), sv_(sv) {}
    void onClick(const platform::Ctl& control) override;
    void onDoubleClick(const platform::Ctl& control) override;
    bool onCharacter(const platform::Ctl& edit, int code) override;
    void onTick(const platform::Ctl& timer) override;
    void onFirstActivation(platform::WindowId window) override;
    void onCreate(platform::WindowId window) override;

private:
    void route(Route::Event event, const platform::Ctl& control);
    ProgramState& st_;
    Services& sv_;
};

}  // namespace app

// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/shell.h"

namespace shell {

void ToggleCategoryText(app::ProgramState&, app::Services& sv) {
    sv.tk.setVisible(ui::main::kLabel1, sv.tk.checked(ui::main::kCheckCategory));
}

void ToggleDiagrams(app::ProgramState&, app::Services& sv) {
    sv.tk.setVisible(ui::main::kCanvasDiagrams, sv.tk.checked(ui::main::kCheckDiagrams));
}

void ToggleKeyboard(app::ProgramState&, app::Services& sv) {
    const bool on = sv.tk.checked(ui::main::kCheckKeyboard);
    sv.tk.setVisible(ui::main::kCanvasKeyboard, on);
    sv.tk.setWindowHeight(ui::WindowId::Main, on ? kFullHeight : kShortHeight);
}

}  // namespace shell

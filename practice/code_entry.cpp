// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gbk.h"
#include "practice/practice.h"

namespace practice {

bool CheckCodeCharacter(app::ProgramState& st, app::Services& sv, int code) {
    auto& tk = sv.tk;
    const std::string content = tk.content(ui::main::kEdit1);
    const long length = static_cast<long>(content.size());
    const std::string expected = gbk::Mid(st.ExpectedCode, length + 1, 1);
    // A two-byte character (lead * 256 + trail) is never a code letter, whatever its trail byte.
    const bool oneByte = code >= 0 && code <= 0xFF;
    const char byte = static_cast<char>(code & 0xFF);
    const std::string typed(1, byte);

    if (!oneByte || typed != expected) {
        tk.beep();
        return false;
    }
    const bool complete = byte == ' ' || gbk::TrimSpaces(content + typed) == st.ExpectedCode;
    if (complete) {
        ShowNextItem(st, sv);
        tk.setContent(ui::main::kEdit1, "");
        return false;  // the emptied box must not show the last letter
    }
    const long now = static_cast<long>(tk.content(ui::main::kEdit1).size());
    MarkKey(sv, gbk::Mid(st.ExpectedCode, now + 2, 1));
    return true;
}

}  // namespace practice

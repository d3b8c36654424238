// SPDX-License-Identifier: GPL-3.0-or-later
#include "dictionary/dictionary.h"
#include "platform/data_layout.h"
#include "platform/gbk.h"

namespace dictionary {

void OpenLookupWindow(app::ProgramState&, app::Services& sv) {
    // Modal: returns when the learner has closed it; the main window takes no input meanwhile.
    sv.tk.loadWindow(ui::WindowId::Lookup, true);
}

void LookupWindowCreated(app::ProgramState&, app::Services& sv) {
    static const std::string kPrompt = gbk::G("请输入要查码的中文!");
    sv.tk.writeText(ui::lookup::kCanvas2, kPrompt);
    sv.tk.setFocus(ui::lookup::kEdit1);
}

void LookUpTypedCharacter(app::ProgramState& st, app::Services& sv) {
    auto& tk = sv.tk;
    const std::string content = tk.content(ui::lookup::kEdit1);
    if (content.empty()) return;

    TableVisit visit(st, sv);
    if (!visit.opened()) {
        ShowOpenFailure(sv);
        return;
    }
    const std::string key = gbk::Left(content, 2);
    if (!visit.LookUpCharacter(key)) return;
    const auto s1 = visit.Field(2);
    const auto s2 = visit.Field(3);
    const auto s3 = visit.Field(4);
    const auto full = visit.Field(5);
    if (visit.broken()) return;

    const std::string path = platform::data_layout::DiagramPath(st.ProgramDir, key);
    if (!path.empty()) {
        if (auto picture = tk.loadPicture(path)) tk.drawPicture(ui::lookup::kCanvas2, *picture, 0, 0);
    }
    tk.setCaption(ui::lookup::kShort1, *s1);
    tk.setCaption(ui::lookup::kShort2, *s2);
    tk.setCaption(ui::lookup::kShort3, *s3);
    tk.setCaption(ui::lookup::kFull, *full);
    tk.setContent(ui::lookup::kEdit1, "");
    tk.setFocus(ui::lookup::kEdit1);
}

}  // namespace dictionary

// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <climits>
#include <string>

#include "dictionary/dictionary.h"
#include "platform/gbk.h"
#include "practice/practice.h"

namespace practice {
namespace {

// Walks the lines of the multi-character list without building them: fn(line)
// returns false to stop. Returns false when the text holds no CR LF at all.
template <typename Fn>
bool ForEachListLine(std::string_view text, Fn&& fn) {
    size_t start = 0;
    bool sawBreak = false;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            sawBreak = true;
            if (!fn(text.substr(start, i - start))) return true;
            i += 2;
            start = i;
        } else {
            // step over two-byte characters: a lead byte takes the next byte with it
            i += (gbk::isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
        }
    }
    if (!sawBreak) return false;
    if (start < text.size()) fn(text.substr(start));
    return true;
}

}  // namespace

std::vector<std::string_view> SplitListLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachListLine(text, [&](std::string_view line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

bool PickItem(app::ProgramState& st, RandomSource& random) {
    const int mode = st.ItemMode;
    if (mode >= 1 && mode <= 4) {
        const long w = 2L * mode;
        const long n = static_cast<long>(st.PracticeText.size()) / w;
        random.reseed();
        const long r = n > 0 ? random.uniform(1, static_cast<int32_t>(n)) : random.uniform(0, 1);
        st.CurrentItem = gbk::Mid(st.PracticeText, w * (r - 1) + 1, w);
        return true;
    }
    if (mode == 99) {
        // Two passes over the text and no list of lines: a huge list stays quick.
        long count = 0;
        if (!ForEachListLine(st.PracticeText, [&](std::string_view) {
                ++count;
                return true;
            }))
            return false;
        random.reseed();
        const long r = random.uniform(1, static_cast<int32_t>(std::min<long>(count, INT32_MAX)));
        long seen = 0;
        ForEachListLine(st.PracticeText, [&](std::string_view line) {
            if (++seen < r) return true;
            st.CurrentItem = std::string(line);
            return false;
        });
        return true;
    }
    return false;
}

std::vector<DiagramSlot> DiagramSlots(int mode) {
    switch (mode) {
        case 1: return {{1, 0, 0}};
        case 2: return {{1, 2, 0}, {0, 2, 220}};
        case 3: return {{1, 2, 0}, {3, 2, 110}, {0, 2, 220}};
        case 4:
        case 99: return {{1, 2, 0}, {3, 2, 110}, {5, 2, 220}, {0, 2, 330}};
        default: return {};
    }
}

std::string SlotPiece(std::string_view item, const DiagramSlot& slot) {
    if (slot.length == 0) return std::string(item);
    if (slot.start == 0) return gbk::Right(item, slot.length);
    return gbk::Mid(item, slot.start, slot.length);
}

void ShowNextItem(app::ProgramState& st, app::Services& sv) {
    auto& tk = sv.tk;
    ++st.CompletedCount;
    static const std::string kDoneLabel = gbk::G("已完成：");
    tk.setPaneText(ui::main::kStatusBar, 0, kDoneLabel + std::to_string(st.CompletedCount - 1));
    if (st.CompletedCount == 1) tk.setTimerPeriod(ui::main::kTimer1, 1000);
    tk.setFocus(ui::main::kEdit1);
    tk.clearCanvas(ui::main::kCanvasDiagrams);

    if (PickItem(st, sv.random)) {
        for (const auto& slot : DiagramSlots(st.ItemMode)) {
            const std::string path = DiagramPath(st.ProgramDir, SlotPiece(st.CurrentItem, slot));
            if (path.empty()) continue;
            if (auto picture = tk.loadPicture(path)) tk.drawPicture(ui::main::kCanvasDiagrams, *picture, slot.x, 0);
        }
        dictionary::ShowItemCode(st, sv, st.CurrentItem);
    }
    MarkKey(sv, gbk::Left(st.ExpectedCode, 1));
}

}  // namespace practice

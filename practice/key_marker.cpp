// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gbk.h"
#include "practice/practice.h"

namespace practice {
namespace {

// Letter keys in keyboard order; z has no entry, so it is never framed.
constexpr std::string_view kLetters = "qwertyuiopasdfghjklxcvbnm";
constexpr int kX[] = {23,  96,  169, 242, 315, 388, 461, 534, 607, 680, 63,  136, 209,
                      282, 355, 428, 501, 574, 647, 171, 244, 317, 390, 463, 536};
constexpr int kY[] = {10, 10, 10, 10, 10, 10, 10,  10,  10,  10,  83,  83, 83,
                      83, 83, 83, 83, 83, 83, 156, 156, 156, 156, 156, 156};
constexpr int kSide = 63;

}  // namespace

KeyCorner KeyCornerOf(std::string_view letter) {
    // The empty text is found at the start, so it frames q.
    const long k = gbk::Find(kLetters, letter);
    if (k == 0) return {false, 0, 0};
    return {true, kX[k - 1], kY[k - 1]};
}

void MarkKey(app::Services& sv, std::string_view letter) {
    const KeyCorner c = KeyCornerOf(letter);
    if (!c.found) return;  // the previous frame stays
    const auto& canvas = ui::main::kCanvasKeyboard;
    sv.tk.clearCanvas(canvas);
    sv.tk.drawLine(canvas, c.x, c.y, c.x + kSide, c.y);
    sv.tk.drawLine(canvas, c.x, c.y, c.x, c.y + kSide);
    sv.tk.drawLine(canvas, c.x, c.y + kSide, c.x + kSide, c.y + kSide);
    sv.tk.drawLine(canvas, c.x + kSide, c.y, c.x + kSide, c.y + kSide);
}

}  // namespace practice

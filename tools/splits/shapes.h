// SPDX-License-Identifier: GPL-3.0-or-later
// Tells look-alike roots of one key apart by the shape of their strokes in a
// character's stroke outlines (the median line of each stroke): 王 and 龶, 土
// and 士, 厂 𠂇 and 丆, 几 and the frame of 周, 阝 and 卩 are written with the
// same strokes, so only where the strokes lie says which one stands there.
#pragma once

#include <string>
#include <vector>

#include "tools/splits/rules.h"

namespace splits {

struct Point {
    double x = 0, y = 0;  // y grows upwards
};
using Median = std::vector<Point>;

// The "medians" array of one character's outline file (JSON); false when the
// file is missing or has none.
bool ParseMedians(const std::string& json, std::vector<Median>* out);
bool LoadMedians(const std::string& dir, char32_t c, std::vector<Median>* out);

// Whether a median line can be a stroke of this kind (1 horizontal or rising,
// 2 vertical, 3 left-falling, 4 dot or right-falling; 5 turning always can).
bool FitsKind(const Median& m, char kind);

// The root of r's key that the strokes of its run show, written as `run`
// (one median per stroke): r itself when the shape does not settle it or r
// has no look-alike told apart by shape.
const Root* RootByShape(const Knowledge& k, const Root* r, const std::string& run, const std::vector<Median>& medians);

// Whether the strokes (one median each) clearly are not root r but separate
// roots written with the same strokes, as 一 over a 口 standing apart is not 五.
// False whenever the shape does not settle it.
bool ShapeRulesOut(const Root& r, const std::vector<const Median*>& strokes);

}  // namespace splits

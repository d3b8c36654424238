// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stroke outlines of a character, in writing order, from a JSON file with
//   {"strokes": ["M x y L x y Q x y x y C x y x y x y Z", ...],
//    "medians": [[[x, y], ...], ...], ...}
// in a 1024-unit box whose y axis points up with the baseline at y = -124
// (drawn with y' = 900 - y). Used to colour each stroke by the root it belongs
// to, where the character's strokes fall to its roots in runs.
#include <QPainterPath>
#include <QPointF>
#include <string>
#include <vector>

namespace databuilder {

struct Outline {
    std::vector<QPainterPath> strokes;          // page coordinates: x right, y down, 0..1024
    std::vector<std::vector<QPointF>> medians;  // the same coordinates, one line per stroke
};

// False on anything malformed: a command other than M L Q C Z, a number missing,
// a path that does not start with M, medians that do not match the strokes.
bool ParseOutline(const std::string& json, Outline& out);

// The stroke kind of each stroke as the code table's stroke digits see it
// (1 horizontal or rising, 2 vertical, 3 left-falling, 4 dot or right-falling,
// 5 turning), read from its median line; 'd' for a short stroke straight down
// (a vertical or a dot), '?' where the line leaves it open.
std::string StrokeKinds(const Outline& outline);

// True when a stroke of that kind may be the stroke of that digit.
bool KindFits(char kind, char digit);

// True when the outline's strokes are the given strokes: the same number, and
// every kind the median lines make certain agrees with the digit. A vertical
// with a hook counts as a vertical; a turning line may stand for 2 or 5.
bool OutlineMatches(const Outline& outline, const std::string& strokeDigits);

}  // namespace databuilder

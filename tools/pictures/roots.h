// SPDX-License-Identifier: GPL-3.0-or-later
// The roots shown on each key of the keyboard chart, read from our roots file.
#pragma once

#include <QPainterPath>
#include <QString>

#include <map>
#include <vector>

namespace pictures {

struct Root {
    QString glyph;       // the character to draw; empty when the root has none
    QPainterPath shape;  // strokes in a 100 x 100 box, used when glyph is empty
};

// Key letter (lower case) -> roots in chart order, key-name root first.
using RootTable = std::map<char, std::vector<Root>>;

// Reads the roots file. On failure returns false and says why in *error
// (file and line), so a broken data file stops the build with a clear message.
bool LoadRoots(const QString& path, RootTable* table, QString* error);

// Parses a stroke text such as "M20,10 L80,10 Q50,50 20,90".
bool ParseShape(const QString& text, QPainterPath* path, QString* error);

}  // namespace pictures

// SPDX-License-Identifier: GPL-3.0-or-later
// The root keyboard chart shown as the background of the key-marker canvas.
#pragma once

#include "roots.h"

#include <QImage>
#include <QString>

namespace pictures {

constexpr int kChartWidth = 770;
constexpr int kChartHeight = 230;
constexpr int kKeySize = 64;

// 770 x 230 times `scale` pixels, RGB888: the same design drawn at `scale`
// device pixels per chart pixel, for high-density screens. `family` is the CJK
// font family used for every text.
QImage DrawKeyboardChart(const RootTable& roots, const QString& family, int scale = 1);

}  // namespace pictures

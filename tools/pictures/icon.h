// SPDX-License-Identifier: GPL-3.0-or-later
// The program icon: one vector design, rendered to PNG sizes and written as SVG.
#pragma once

#include <QByteArray>
#include <QImage>

namespace pictures {

// size x size, ARGB32 (transparent outside the tile).
QImage RenderIcon(int size);

// The same design as a standalone SVG document.
QByteArray IconSvg();

}  // namespace pictures

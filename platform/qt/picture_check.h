// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells whether a JPEG, GIF or BMP file is whole. Qt's readers for these
// formats show whatever part of a cut-short file they could decode; the program
// wants no picture then. Other formats fail by themselves and pass this check.
#include <string_view>

namespace platform::qt {

bool PictureLooksComplete(std::string_view bytes);

}  // namespace platform::qt

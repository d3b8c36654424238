// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the shipped data lies beside the program: the names of its files, for
// the practice engine and the lookup window alike.
#include <string>
#include <string_view>

namespace platform::data_layout {

// Full path of a piece's diagram picture, or empty when the piece may not name a
// file inside the picture folder (a separator, NUL or "..").
std::string DiagramPath(const std::string& programDir, std::string_view piece);

}  // namespace platform::data_layout

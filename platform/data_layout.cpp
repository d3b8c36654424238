// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/data_layout.h"

#include "platform/gbk.h"
#include "platform/toolkit.h"

namespace platform::data_layout {

std::string DiagramPath(const std::string& programDir, std::string_view piece) {
    // The piece comes from list data: it may only name a file inside the picture folder.
    if (piece.find('\0') != std::string_view::npos) return {};
    if (piece.find("..") != std::string_view::npos) return {};
    for (size_t i = 0; i < piece.size();) {
        const auto b = static_cast<unsigned char>(piece[i]);
        if (gbk::IsLeadByte(b) && i + 1 < piece.size()) {
            i += 2;  // a trail byte 0x5C belongs to its character
            continue;
        }
        if (b == '/' || b == '\\') return {};
        ++i;
    }
    return programDir + "vorel" + platform::kPathSeparator + std::string(piece) + ".wgph";
}

}  // namespace platform::data_layout

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Giving back the pages of read-only file mappings that the program no longer
// reads often. The kernel maps up to 64 kB of a file's cached pages around each
// page read, so a font file from which 60 glyphs were read stays resident by
// megabytes. Dropped pages come back from the file on the next read; only
// mappings that hold no private copy of a page are touched, so nothing is lost.
#include <cstddef>

namespace platform {

// Drops the whole pages of [data, data + size) when every one of them that is
// present is a file's own page, never a private copy. False, and nothing done,
// for any other memory (heap, written or relocated data) or no whole page.
bool ReleaseFilePages(const void* data, std::size_t size);

// The same for every read-only mapping of a font file (.ttf, .ttc, .otf, .otc);
// returns how many mappings were released.
int ReleaseFontFilePages();

}  // namespace platform

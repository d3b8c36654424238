// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PCX picture decoder: bytes in, 32-bit pixels out. No toolkit here, so it can
// be fuzzed on its own; the Qt adapter wraps it as an image-format plugin.
//
// Reads 1, 2, 4 and 8 bits per pixel with one plane (palette pictures), 1 bit
// with 2 to 4 planes (EGA planar, header palette), and 8 bits with 3 planes
// (24-bit RGB) or 4 planes (RGB plus alpha). RLE and uncompressed data.
// Anything malformed or truncated is refused; no byte outside the input is read.
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::pcx {

// Pictures wider or taller than this are refused before anything is allocated.
inline constexpr int kMaxSide = 4096;

struct Header {
    int version = 0;
    int encoding = 0;      // 0 raw, 1 RLE
    int bitsPerPixel = 0;  // per plane
    int planes = 0;
    int bytesPerLine = 0;  // per plane
    int width = 0;
    int height = 0;
};

// Checks the 128-byte header. False when the bytes are not a PCX picture of a
// kind this decoder reads (the size limit is not checked here).
bool ReadHeader(std::string_view bytes, Header& out);

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // row-major, 0xAARRGGBB
};

// Decodes a whole file. False (and out untouched) for anything malformed,
// truncated, or wider or taller than maxSide.
bool Decode(std::string_view bytes, Image& out, int maxSide = kMaxSide);

}  // namespace platform::pcx

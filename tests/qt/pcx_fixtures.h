// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds PCX files byte by byte for the decoder and picture tests.
#include <cstdint>
#include <string>
#include <vector>

namespace qttest {

struct Rgb {
    uint8_t r, g, b;
};

struct PcxSpec {
    int bits, planes, width, height, bytesPerLine;
    int encoding = 1;
    int version = 5;
};

// Header + data as given (already RLE-coded when encoding is 1); 8-bit one-plane
// files get the 256-colour palette block appended.
inline std::string pcx(const PcxSpec& s, const std::vector<uint8_t>& data, const std::vector<Rgb>& headerPalette = {},
                       const std::vector<Rgb>& vgaPalette = {}) {
    std::string f(128, '\0');
    auto put16 = [&f](size_t at, int v) {
        f[at] = static_cast<char>(v & 0xFF);
        f[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    f[0] = 0x0A;
    f[1] = static_cast<char>(s.version);
    f[2] = static_cast<char>(s.encoding);
    f[3] = static_cast<char>(s.bits);
    put16(4, 0);
    put16(6, 0);
    put16(8, s.width - 1);
    put16(10, s.height - 1);
    for (size_t i = 0; i < headerPalette.size() && i < 16; ++i) {
        f[16 + 3 * i] = static_cast<char>(headerPalette[i].r);
        f[17 + 3 * i] = static_cast<char>(headerPalette[i].g);
        f[18 + 3 * i] = static_cast<char>(headerPalette[i].b);
    }
    f[65] = static_cast<char>(s.planes);
    put16(66, s.bytesPerLine);
    put16(68, 1);
    f.append(data.begin(), data.end());
    if (s.bits == 8 && s.planes == 1) {
        std::string pal(769, '\0');
        pal[0] = 0x0C;
        for (size_t i = 0; i < vgaPalette.size() && i < 256; ++i) {
            pal[1 + 3 * i] = static_cast<char>(vgaPalette[i].r);
            pal[2 + 3 * i] = static_cast<char>(vgaPalette[i].g);
            pal[3 + 3 * i] = static_cast<char>(vgaPalette[i].b);
        }
        f += pal;
    }
    return f;
}

}  // namespace qttest

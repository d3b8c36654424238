// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pcx.h"

#include <array>
#include <cstddef>

namespace platform::pcx {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteOffset = 16;        // 16 RGB entries in the header
constexpr size_t kVgaPaletteSize = 1 + 768;  // marker 0x0C and 256 RGB entries at the end

unsigned byteAt(std::string_view b, size_t i) { return static_cast<unsigned char>(b[i]); }
unsigned le16(std::string_view b, size_t i) { return byteAt(b, i) | (byteAt(b, i + 1) << 8); }
uint32_t rgb(unsigned r, unsigned g, unsigned b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

// The colours a 16-colour picture gets when its header carries no palette.
constexpr std::array<uint32_t, 16> kEgaDefault = {0xFF000000,
                                                  0xFF0000AA,
                                                  0xFF00AA00,
                                                  0xFF00AAAA,
                                                  0xFFAA0000,
                                                  0xFFAA00AA,
                                                  0xFFAA5500,
                                                  0xFFAAAAAA,
                                                  0xFF555555,
                                                  0xFF5555FF,
                                                  0xFF55FF55,
                                                  0xFF55FFFF,
                                                  0xFFFF5555,
                                                  0xFFFF55FF,
                                                  0xFFFFFF55,
                                                  0xFFFFFFFF};

bool supportedLayout(int bits, int planes) {
    switch (bits) {
    case 1: return planes >= 1 && planes <= 4;
    case 2:
    case 4: return planes == 1;
    case 8: return planes == 1 || planes == 3 || planes == 4;
    default: return false;
    }
}

// Run-length data may run on across scan lines, so the run state lives across lines.
class Stream {
public:
    Stream(std::string_view data, bool rle) : data_(data), rle_(rle) {}

    bool fill(uint8_t* out, size_t n) {
        size_t done = 0;
        while (done < n) {
            if (runLeft_ > 0) {
                const size_t take = runLeft_ < n - done ? runLeft_ : n - done;
                for (size_t i = 0; i < take; ++i) out[done + i] = runValue_;
                done += take;
                runLeft_ -= take;
                continue;
            }
            if (pos_ >= data_.size()) return false;
            const auto b = static_cast<uint8_t>(data_[pos_++]);
            if (rle_ && (b & 0xC0) == 0xC0) {
                if (pos_ >= data_.size()) return false;
                runLeft_ = b & 0x3F;
                runValue_ = static_cast<uint8_t>(data_[pos_++]);
            } else {
                out[done++] = b;
            }
        }
        return true;
    }

private:
    std::string_view data_;
    bool rle_;
    size_t pos_ = 0;
    size_t runLeft_ = 0;
    uint8_t runValue_ = 0;
};

}  // namespace

bool ReadHeader(std::string_view bytes, Header& out) {
    if (bytes.size() < kHeaderSize) return false;
    if (byteAt(bytes, 0) != 0x0A) return false;
    const int version = static_cast<int>(byteAt(bytes, 1));
    if (version != 0 && version != 2 && version != 3 && version != 4 && version != 5) return false;
    const int encoding = static_cast<int>(byteAt(bytes, 2));
    if (encoding > 1) return false;
    const int bits = static_cast<int>(byteAt(bytes, 3));
    const int planes = static_cast<int>(byteAt(bytes, 65));
    if (!supportedLayout(bits, planes)) return false;
    const unsigned xmin = le16(bytes, 4), ymin = le16(bytes, 6), xmax = le16(bytes, 8), ymax = le16(bytes, 10);
    if (xmax < xmin || ymax < ymin) return false;
    const int width = static_cast<int>(xmax - xmin + 1);
    const int height = static_cast<int>(ymax - ymin + 1);
    const int bytesPerLine = static_cast<int>(le16(bytes, 66));
    const long minBytes = (static_cast<long>(width) * bits + 7) / 8;
    if (bytesPerLine < minBytes) return false;
    out = Header{version, encoding, bits, planes, bytesPerLine, width, height};
    return true;
}

bool Decode(std::string_view bytes, Image& out, int maxSide) {
    Header h;
    if (!ReadHeader(bytes, h)) return false;
    if (h.width > maxSide || h.height > maxSide) return false;
    const size_t lineBytes = static_cast<size_t>(h.bytesPerLine) * static_cast<size_t>(h.planes);
    // Padding beyond the pixels is legal, but it must not turn a small picture into
    // unbounded work: the packed data may not exceed four bytes per allowed pixel.
    if (static_cast<uint64_t>(lineBytes) * static_cast<uint64_t>(h.height) >
        4ull * static_cast<uint64_t>(maxSide) * static_cast<uint64_t>(maxSide))
        return false;

    std::array<uint32_t, 256> palette{};
    std::string_view data = bytes.substr(kHeaderSize);
    if (h.bitsPerPixel == 8 && h.planes == 1) {
        // The 256-colour palette follows the pixels behind the marker 0x0C. A file
        // without it has lost its end: no picture rather than wrong colours.
        const size_t n = bytes.size();
        if (n < kHeaderSize + kVgaPaletteSize || byteAt(bytes, n - kVgaPaletteSize) != 0x0C) return false;
        for (size_t i = 0; i < 256; ++i) {
            const size_t p = n - 768 + 3 * i;
            palette[i] = rgb(byteAt(bytes, p), byteAt(bytes, p + 1), byteAt(bytes, p + 2));
        }
        data = bytes.substr(kHeaderSize, n - kVgaPaletteSize - kHeaderSize);
    } else if (h.bitsPerPixel * h.planes <= 4) {
        bool blank = true;
        for (size_t i = 0; i < 48; ++i) blank = blank && byteAt(bytes, kPaletteOffset + i) == 0;
        for (size_t i = 0; i < 16; ++i) {
            const size_t p = kPaletteOffset + 3 * i;
            palette[i] = rgb(byteAt(bytes, p), byteAt(bytes, p + 1), byteAt(bytes, p + 2));
        }
        const bool mono = h.bitsPerPixel == 1 && h.planes == 1;
        // Version 3 means "no palette"; a blank one is no palette either.
        if (blank || h.version == 3 || (mono && palette[0] == palette[1])) {
            if (mono) {
                palette[0] = 0xFF000000u;
                palette[1] = 0xFFFFFFFFu;
            } else {
                for (size_t i = 0; i < 16; ++i) palette[i] = kEgaDefault[i];
            }
        }
    }

    Image img;
    img.width = h.width;
    img.height = h.height;
    img.pixels.resize(static_cast<size_t>(h.width) * static_cast<size_t>(h.height));
    std::vector<uint8_t> line(lineBytes);
    Stream stream(data, h.encoding == 1);
    const size_t bpl = static_cast<size_t>(h.bytesPerLine);
    const unsigned bits = static_cast<unsigned>(h.bitsPerPixel);

    for (int y = 0; y < h.height; ++y) {
        if (!stream.fill(line.data(), lineBytes)) return false;  // truncated
        uint32_t* row = img.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(h.width);
        for (size_t x = 0; x < static_cast<size_t>(h.width); ++x) {
            if (bits == 8 && h.planes >= 3) {
                const unsigned a = h.planes == 4 ? line[3 * bpl + x] : 0xFF;
                row[x] = (a << 24) | (static_cast<uint32_t>(line[x]) << 16) |
                         (static_cast<uint32_t>(line[bpl + x]) << 8) | line[2 * bpl + x];
            } else if (bits == 8) {
                row[x] = palette[line[x]];
            } else if (bits == 1) {
                unsigned index = 0;
                for (int p = 0; p < h.planes; ++p)
                    index |= ((line[static_cast<size_t>(p) * bpl + x / 8] >> (7 - x % 8)) & 1u) << p;
                row[x] = palette[index];
            } else {
                const size_t bit = x * bits;
                const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
                row[x] = palette[(line[bit / 8] >> shift) & ((1u << bits) - 1)];
            }
        }
    }
    out = std::move(img);
    return true;
}

}  // namespace platform::pcx

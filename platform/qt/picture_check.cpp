// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/picture_check.h"

#include <cstdint>

namespace platform::qt {
namespace {

unsigned at(std::string_view b, size_t i) { return static_cast<unsigned char>(b[i]); }
uint32_t le16(std::string_view b, size_t i) { return at(b, i) | (at(b, i + 1) << 8); }
uint32_t le32(std::string_view b, size_t i) { return le16(b, i) | (le16(b, i + 2) << 16); }
uint32_t be32(std::string_view b, size_t i) {
    return (at(b, i) << 24) | (at(b, i + 1) << 16) | (at(b, i + 2) << 8) | at(b, i + 3);
}

// Steps over one scan's entropy-coded data, where 0xFF is always followed by
// 0x00, a restart marker or more 0xFF; i ends on the 0xFF of the next marker.
void skipEntropyData(std::string_view b, size_t& i) {
    const size_t n = b.size();
    while (i + 1 < n) {
        if (at(b, i) != 0xFF) {
            ++i;
            continue;
        }
        const unsigned next = at(b, i + 1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
            i += 2;
        } else if (next == 0xFF) {
            ++i;
        } else {
            return;
        }
    }
    i = n;
}

// Segments up to the end-of-image marker, stepping over entropy-coded data
// (where 0xFF is always followed by 0x00, a restart marker or more 0xFF).
bool jpegComplete(std::string_view b) {
    const size_t n = b.size();
    size_t i = 2;
    while (true) {
        if (i >= n || at(b, i) != 0xFF) return false;
        while (i < n && at(b, i) == 0xFF) ++i;
        if (i >= n) return false;
        const unsigned marker = at(b, i++);
        if (marker == 0xD9) return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (i + 2 > n) return false;
        const size_t len = (at(b, i) << 8) | at(b, i + 1);
        if (len < 2 || i + len > n) return false;
        i += len;
        if (marker != 0xDA) continue;
        skipEntropyData(b, i);
        if (i + 1 >= n) return false;
    }
}

// Sub-blocks end with an empty one; false when the file ends first.
bool skipSubBlocks(std::string_view b, size_t& i) {
    while (true) {
        if (i >= b.size()) return false;
        const size_t len = at(b, i++);
        if (len == 0) return true;
        i += len;
    }
}

// Only the first image is ever shown, so that one must be whole.
bool gifComplete(std::string_view b) {
    const size_t n = b.size();
    size_t i = 13;
    if (at(b, 10) & 0x80) i += 3u * (2u << (at(b, 10) & 7));
    while (true) {
        if (i >= n) return false;
        const unsigned block = at(b, i);
        if (block == 0x21) {
            i += 2;
            if (!skipSubBlocks(b, i)) return false;
        } else if (block == 0x2C) {
            if (i + 10 > n) return false;
            const unsigned flags = at(b, i + 9);
            i += 10;
            if (flags & 0x80) i += 3u * (2u << (flags & 7));
            i += 1;  // LZW minimum code size
            return skipSubBlocks(b, i);
        } else {
            return false;  // trailer before any image, or garbage
        }
    }
}

// The pixel array must be all there.
bool bmpComplete(std::string_view b) {
    const size_t n = b.size();
    if (n < 26) return false;
    const uint64_t offset = le32(b, 10);
    const uint32_t headerSize = le32(b, 14);
    uint64_t width = 0, height = 0, bits = 0, compression = 0, imageSize = 0;
    if (headerSize == 12) {  // the old OS/2 header
        width = le16(b, 18);
        height = le16(b, 20);
        bits = le16(b, 24);
    } else {
        if (n < 38) return false;
        width = le32(b, 18);
        const auto h = static_cast<int32_t>(le32(b, 22));
        height = h < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(h)) : static_cast<uint64_t>(h);
        bits = le16(b, 28);
        compression = le32(b, 30);
        imageSize = le32(b, 34);
    }
    if (width > (1u << 20) || height > (1u << 20)) return false;  // far beyond any picture we show
    uint64_t pixels = imageSize;
    if (compression == 0 || compression == 3 || compression == 6) {  // uncompressed rows
        pixels = (width * bits + 31) / 32 * 4 * height;
    }
    return offset + pixels <= n;
}

// Scans up to the end-of-image marker (or wherever the structure ends).
int jpegScans(std::string_view b) {
    const size_t n = b.size();
    size_t i = 2;
    int scans = 0;
    while (i < n && at(b, i) == 0xFF) {
        while (i < n && at(b, i) == 0xFF) ++i;
        if (i >= n) break;
        const unsigned marker = at(b, i++);
        if (marker == 0xD9) break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (i + 2 > n) break;
        i += (at(b, i) << 8) | at(b, i + 1);
        if (marker != 0xDA) continue;
        if (++scans > kMaxJpegScans) break;
        skipEntropyData(b, i);
    }
    return scans;
}

// Image descriptors before the trailer (or wherever the structure ends).
int gifFrames(std::string_view b) {
    const size_t n = b.size();
    size_t i = 13;
    if (at(b, 10) & 0x80) i += 3u * (2u << (at(b, 10) & 7));
    int frames = 0;
    while (i < n && frames <= kMaxGifFrames) {
        const unsigned block = at(b, i);
        if (block == 0x21) {
            i += 2;
        } else if (block == 0x2C) {
            if (i + 10 > n) break;
            ++frames;
            const unsigned flags = at(b, i + 9);
            i += 10;
            if (flags & 0x80) i += 3u * (2u << (flags & 7));
            i += 1;
        } else {
            break;
        }
        if (!skipSubBlocks(b, i)) break;
    }
    return frames;
}

// Chunks up to IEND (or wherever the structure ends).
int pngChunks(std::string_view b) {
    const size_t n = b.size();
    size_t i = 8;
    int chunks = 0;
    while (i + 12 <= n && chunks <= kMaxPngChunks) {
        const size_t len = be32(b, i);
        ++chunks;
        if (b.substr(i + 4, 4) == "IEND") break;
        if (len > n - i - 12) break;
        i += 12 + len;
    }
    return chunks;
}

}  // namespace

WorkExcess PictureWorkExcess(std::string_view b) {
    if (b.size() >= 3 && at(b, 0) == 0xFF && at(b, 1) == 0xD8 && at(b, 2) == 0xFF)
        return jpegScans(b) <= kMaxJpegScans ? WorkExcess::None : WorkExcess::JpegScans;
    if (b.size() >= 13 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
        return gifFrames(b) <= kMaxGifFrames ? WorkExcess::None : WorkExcess::GifFrames;
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8))
        return pngChunks(b) <= kMaxPngChunks ? WorkExcess::None : WorkExcess::PngChunks;
    return WorkExcess::None;
}

bool PictureWorkIsBounded(std::string_view b) { return PictureWorkExcess(b) == WorkExcess::None; }

bool PictureLooksComplete(std::string_view b) {
    if (b.size() >= 3 && at(b, 0) == 0xFF && at(b, 1) == 0xD8 && at(b, 2) == 0xFF) return jpegComplete(b);
    if (b.size() >= 13 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return gifComplete(b);
    if (b.size() >= 2 && b.substr(0, 2) == "BM") return bmpComplete(b);
    return true;
}

}  // namespace platform::qt

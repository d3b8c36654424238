// SPDX-License-Identifier: GPL-3.0-or-later
// The PCX decoder on arbitrary bytes: no read outside the input, no picture
// beyond the size cap, and what it accepts is consistent with its header.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // libFuzzer hands over a buffer of exactly this size: a read past its end is caught.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    platform::pcx::Header header;
    const bool headerOk = platform::pcx::ReadHeader(bytes, header);
    platform::pcx::Image image;
    image.width = -7;  // untouched on failure
    const bool ok = platform::pcx::Decode(bytes, image);
    if (!ok) {
        FUZZ_CHECK(image.width == -7 && image.pixels.empty());
        return 0;
    }
    FUZZ_CHECK(headerOk);
    FUZZ_CHECK(image.width == header.width && image.height == header.height);
    FUZZ_CHECK(image.width >= 1 && image.width <= platform::pcx::kMaxSide);
    FUZZ_CHECK(image.height >= 1 && image.height <= platform::pcx::kMaxSide);
    FUZZ_CHECK(image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height));

    // A smaller cap refuses what exceeds it and decodes the rest the same way.
    constexpr int kSmall = 16;
    platform::pcx::Image small;
    const bool smallOk = platform::pcx::Decode(bytes, small, kSmall);
    if (image.width > kSmall || image.height > kSmall) {
        FUZZ_CHECK(!smallOk);
    } else if (smallOk) {
        FUZZ_CHECK(small.pixels == image.pixels);
    }
    return 0;
}

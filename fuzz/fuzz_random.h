// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A deterministic random source for the fuzz targets: the values come from the
// fuzzer's input, then from a fixed sequence once the input is used up.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "practice/random.h"

class FuzzRandom final : public practice::RandomSource {
public:
    explicit FuzzRandom(FuzzedDataProvider& in) : in_(in) {}
    void reseed() override { ++reseeds; }
    int32_t uniform(int32_t lo, int32_t hi) override {
        FUZZ_CHECK(lo <= hi);
        ++draws;
        const uint32_t raw =
            in_.remaining_bytes() >= 4 ? in_.ConsumeIntegral<uint32_t>() : (state_ = state_ * 1103515245u + 12345u);
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
        last = static_cast<int32_t>(lo + static_cast<int64_t>(raw % span));
        return last;
    }
    int reseeds = 0;
    int draws = 0;
    int32_t last = 0;

private:
    FuzzedDataProvider& in_;
    uint32_t state_ = 1;
};

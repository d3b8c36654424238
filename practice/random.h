// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <cstdint>
#include <memory>

namespace practice {

// Pseudo-random integers for item picks. Every value of [lo, hi] equally likely.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void reseed() = 0;  // called before every pick
    virtual int32_t uniform(int32_t lo, int32_t hi) = 0;
};

std::unique_ptr<RandomSource> MakeClockSeededRandom();

}  // namespace practice

// SPDX-License-Identifier: GPL-3.0-or-later
#include "practice/random.h"

#include <chrono>
#include <random>

namespace practice {
namespace {

class ClockSeededRandom final : public RandomSource {
public:
    ClockSeededRandom() : engine_(std::random_device{}()) {}

    // Mixes the clock into the running engine rather than restarting it from the
    // clock alone: two picks within one clock tick must not repeat each other.
    void reseed() override {
        const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::seed_seq seq{static_cast<uint32_t>(engine_()), static_cast<uint32_t>(engine_() >> 32),
                          static_cast<uint32_t>(now), static_cast<uint32_t>(now >> 32)};
        engine_.seed(seq);
    }

    int32_t uniform(int32_t lo, int32_t hi) override {
        std::uniform_int_distribution<int32_t> dist(lo, hi);
        return dist(engine_);
    }

private:
    std::mt19937_64 engine_;
};

}  // namespace

std::unique_ptr<RandomSource> makeClockSeededRandom() { return std::make_unique<ClockSeededRandom>(); }

}  // namespace practice

// SPDX-License-Identifier: GPL-3.0-or-later
#include "practice/random.h"

#include <chrono>
#include <random>

namespace practice {
namespace {

// splitmix64: spreads any 64-bit input over the whole state space.
uint64_t Mix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// xoshiro256**: four words of state, so a re-seed before every pick costs a few
// multiplications instead of refilling a large state table.
class ClockSeededRandom final : public RandomSource {
public:
    ClockSeededRandom() {
        uint64_t seed = (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
        for (auto& word : s_) word = Mix(seed);
    }

    // Mixes the clock into the running state rather than restarting from the
    // clock alone: two picks within one clock tick must not repeat each other.
    void reseed() override {
        uint64_t x = next() ^ static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (auto& word : s_) word ^= Mix(x);
        if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the one state the generator cannot leave
    }

    // Every value of [lo, hi] equally likely: multiply-and-shift with the
    // rejection of the few draws that would favour the low values.
    int32_t uniform(int32_t lo, int32_t hi) override {
        const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;  // 1 … 2^32
        uint64_t x = next() >> 32;
        uint64_t m = x * range;
        uint64_t low = m & 0xFFFFFFFFULL;
        if (low < range) {
            const uint64_t threshold = (0x100000000ULL - range) % range;
            while (low < threshold) {
                x = next() >> 32;
                m = x * range;
                low = m & 0xFFFFFFFFULL;
            }
        }
        return static_cast<int32_t>(static_cast<int64_t>(lo) + static_cast<int64_t>(m >> 32));
    }

private:
    uint64_t next() {
        const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }

    uint64_t s_[4];
};

}  // namespace

std::unique_ptr<RandomSource> MakeClockSeededRandom() { return std::make_unique<ClockSeededRandom>(); }

}  // namespace practice

// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "dictionary/dictionary.h"
#include "platform/gbk.h"
#include "practice/practice.h"

namespace practice {
namespace {

// Walks the lines of the multi-character list without building them: fn(line)
// returns false to stop. Returns false when the text holds no CR LF at all.
template <typename Fn>
bool ForEachListLine(std::string_view text, Fn&& fn) {
    size_t start = 0;
    bool sawBreak = false;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            sawBreak = true;
            if (!fn(text.substr(start, i - start))) return true;
            i += 2;
            start = i;
        } else {
            // step over two-byte characters: a lead byte takes the next byte with it
            // (IndexPracticeLines relies on this rule to find the same breaks)
            i += (gbk::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
        }
    }
    if (!sawBreak) return false;
    if (start < text.size()) fn(text.substr(start));
    return true;
}

// One bit per byte of a block of 64: lead bytes (0x81 to 0xFE) and CRs.
struct BlockMasks {
    uint64_t lead = 0, cr = 0;
};

BlockMasks MasksOf(const char* p) {
    BlockMasks m;
#if defined(__SSE2__)
    for (int k = 0; k < 4; ++k) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        // as signed bytes the lead bytes are -127 to -2
        const __m128i lead =
            _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(-128)), _mm_cmplt_epi8(b, _mm_set1_epi8(-1)));
        const __m128i cr = _mm_cmpeq_epi8(b, _mm_set1_epi8('\r'));
        m.lead |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(lead))) << (16 * k);
        m.cr |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(cr))) << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k) {
        const auto b = static_cast<unsigned char>(p[k]);
        m.lead |= static_cast<uint64_t>(gbk::IsLeadByte(b)) << k;
        m.cr |= static_cast<uint64_t>(b == '\r') << k;
    }
#endif
    return m;
}

// The trail bytes of a block, from its lead bytes. `trail` comes in as "the
// block's first byte is a trail byte" and goes out as the same for the next block.
// A run of lead bytes that starts on a character boundary swallows every other
// byte from its second on; the addition carries each run's start to its end, and
// whether a run starts on an even or odd bit decides which alternate bits are trails.
uint64_t TrailBytes(uint64_t lead, bool& trail) {
    constexpr uint64_t kEven = 0x5555555555555555ULL;
    const uint64_t carried = trail ? 1 : 0;
    lead &= ~carried;                                // a trail byte takes nothing with it, whatever its value
    const uint64_t follows = (lead << 1) | carried;  // bytes right after a lead byte (or the carried trail)
    const uint64_t oddStarts = lead & ~kEven & ~follows;
    uint64_t sums = 0;
    trail = __builtin_add_overflow(oddStarts, lead, &sums);
    const uint64_t invert = sums << 1;
    return (kEven ^ invert) & follows;
}

}  // namespace

std::vector<std::string_view> SplitListLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachListLine(text, [&](std::string_view line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

std::string_view ListLineByScan(std::string_view text, long r) {
    std::string_view found;
    long seen = 0;
    ForEachListLine(text, [&](std::string_view line) {
        if (++seen < r) return true;
        found = line;
        return false;
    });
    return found;
}

void IndexPracticeLines(app::ProgramState& st) {
    auto& index = st.PracticeLines;
    const std::string_view text = st.PracticeText;
    index.breaks.clear();
    index.text = text.data();
    index.size = text.size();
    index.built = text.size() <= UINT32_MAX;  // larger texts are walked at every pick
    if (!index.built) {
        std::vector<uint32_t>().swap(index.breaks);
        return;
    }
    // The walk of ForEachListLine, 64 bytes at a time: a byte is a trail byte when
    // a lead byte that is no trail byte itself comes just before it, so a CR is
    // a trail byte exactly when an odd run of lead bytes ends just before it.
    const char* const base = text.data();
    const size_t n = text.size();
    std::vector<uint32_t> breaks;  // a local: the byte reads may not alias its end pointer
    breaks.reserve(n / 12);
    size_t i = 0;
    bool trail = false;  // the next block's first byte is a trail byte
    for (; n - i >= 64; i += 64) {
        const BlockMasks m = MasksOf(base + i);
        uint64_t cr = m.cr & ~TrailBytes(m.lead, trail);
        while (cr != 0) {
            const size_t at = i + static_cast<size_t>(std::countr_zero(cr));
            cr &= cr - 1;
            if (at + 1 < n && base[at + 1] == '\n') breaks.push_back(static_cast<uint32_t>(at));
        }
    }
    if (trail) ++i;
    while (i < n) {
        const auto b = static_cast<unsigned char>(base[i]);
        if (gbk::IsLeadByte(b)) {
            i += 2;  // past the end is the end
        } else if (b == '\r' && i + 1 < n && base[i + 1] == '\n') {
            breaks.push_back(static_cast<uint32_t>(i));
            i += 2;
        } else {
            ++i;
        }
    }
    if (breaks.capacity() > breaks.size() + breaks.size() / 4) breaks.shrink_to_fit();
    index.breaks = std::move(breaks);
}

bool PickItem(app::ProgramState& st, RandomSource& random) {
    const int mode = st.ItemMode;
    // Fixed records: a mode of 1 to 4 is also the record's length in characters.
    if (mode >= app::item_mode::kCharacters && mode <= app::item_mode::kWords4) {
        const long w = 2L * mode;
        const long n = static_cast<long>(st.PracticeText.size()) / w;
        random.reseed();
        const long r = n > 0 ? random.uniform(1, static_cast<int32_t>(n)) : random.uniform(0, 1);
        st.CurrentItem = gbk::Mid(st.PracticeText, w * (r - 1) + 1, w);
        return true;
    }
    if (mode == app::item_mode::kLongWords) {
        auto& index = st.PracticeLines;
        if (index.text != st.PracticeText.data() || index.size != st.PracticeText.size()) IndexPracticeLines(st);
        const std::string_view text = st.PracticeText;
        if (!index.built) {
            // Beyond what the index can address: count the lines, then walk to the drawn one.
            long count = 0;
            if (!ForEachListLine(text, [&](std::string_view) {
                    ++count;
                    return true;
                }))
                return false;
            random.reseed();
            const long r = random.uniform(1, static_cast<int32_t>(std::min<long>(count, INT32_MAX)));
            st.CurrentItem = std::string(ListLineByScan(text, r));
            return true;
        }
        const auto& breaks = index.breaks;
        if (breaks.empty()) return false;
        const size_t lastEnd = breaks.back() + 2;
        const long count = static_cast<long>(breaks.size()) + (lastEnd < text.size() ? 1 : 0);
        random.reseed();
        const long r = random.uniform(1, static_cast<int32_t>(std::min<long>(count, INT32_MAX)));
        const auto i = static_cast<size_t>(r - 1);
        const size_t begin = i == 0 ? 0 : breaks[i - 1] + 2;
        const size_t end = i < breaks.size() ? breaks[i] : text.size();
        st.CurrentItem.assign(text.substr(begin, end - begin));
        return true;
    }
    return false;
}

std::vector<DiagramSlot> DiagramSlots(int mode) {
    switch (mode) {
    case app::item_mode::kCharacters: return {{1, 0, 0}};
    case app::item_mode::kWords2: return {{1, 2, 0}, {0, 2, 220}};
    case app::item_mode::kWords3: return {{1, 2, 0}, {3, 2, 110}, {0, 2, 220}};
    case app::item_mode::kWords4:
    case app::item_mode::kLongWords: return {{1, 2, 0}, {3, 2, 110}, {5, 2, 220}, {0, 2, 330}};
    default: return {};
    }
}

std::string SlotPiece(std::string_view item, const DiagramSlot& slot) {
    if (slot.length == 0) return std::string(item);
    if (slot.start == 0) return gbk::Right(item, slot.length);
    return gbk::Mid(item, slot.start, slot.length);
}

void ShowNextItem(app::ProgramState& st, app::Services& sv) {
    auto& tk = sv.tk;
    ++st.CompletedCount;
    static const std::string kDoneLabel = gbk::G("已完成：");
    tk.setPaneText(ui::main::kStatusBar, 0, kDoneLabel + std::to_string(st.CompletedCount - 1));
    if (st.CompletedCount == 1) tk.setTimerPeriod(ui::main::kTimer1, 1000);
    tk.setFocus(ui::main::kEdit1);
    tk.clearCanvas(ui::main::kCanvasDiagrams);

    if (PickItem(st, sv.random)) {
        for (const auto& slot : DiagramSlots(st.ItemMode)) {
            const std::string path = DiagramPath(st.ProgramDir, SlotPiece(st.CurrentItem, slot));
            if (path.empty()) continue;
            if (auto picture = tk.loadPicture(path)) tk.drawPicture(ui::main::kCanvasDiagrams, *picture, slot.x, 0);
        }
        dictionary::ShowItemCode(st, sv, st.CurrentItem);
    }
    MarkKey(sv, gbk::Left(st.ExpectedCode, 1));
}

}  // namespace practice

// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gbk.h"

#include <algorithm>

namespace gbk {
namespace {

struct ReversePair {
    uint32_t cp;
    uint16_t code;
};

#include "gbk_table.inc"

size_t unitLen(std::string_view s, size_t i) {
    return (IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// Reads one code point; returns false for malformed UTF-8 (i advances by one byte then).
bool nextUtf8(std::string_view s, size_t& i, uint32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++i;
        return false;
    }
    if (i + len > s.size()) {
        ++i;
        return false;
    }
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += len;
    return true;
}

uint16_t encodeCp(uint32_t cp) {
    if (cp < 0x80) return static_cast<uint16_t>(cp);
    const auto* end = kReverse + sizeof kReverse / sizeof kReverse[0];
    const auto* it = std::lower_bound(kReverse, end, cp, [](const ReversePair& p, uint32_t v) { return p.cp < v; });
    return (it != end && it->cp == cp) ? it->code : 0;
}

template <bool Strict>
bool decode(std::string_view s, std::string& out) {
    out.clear();
    out.reserve(s.size() * 3 / 2);
    bool ok = true;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        uint32_t cp = 0;
        size_t used = 1;
        if (b == 0x80) {
            cp = kSingle80;
        } else if (IsLeadByte(b) && i + 1 < s.size()) {
            const auto t = static_cast<unsigned char>(s[i + 1]);
            if (t >= 0x40 && t <= 0xFE && t != 0x7F) {
                used = 2;  // a well-formed pair counts as one unit even when unmapped
                cp = DecodeUnit(b, t);
            }
        }
        if (!cp) {
            if (Strict) return false;
            ok = false;
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
        i += used;
    }
    return ok;
}

template <bool Strict>
bool encode(std::string_view s, std::string& out) {
    out.clear();
    out.reserve(s.size());
    bool ok = true;
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        uint16_t code = 0;
        const bool wellFormed = nextUtf8(s, i, cp);
        if (wellFormed) code = encodeCp(cp);
        if (!wellFormed || (!code && cp != 0)) {
            if (Strict) return false;
            ok = false;
            out += '?';
            continue;
        }
        if (code < 0x100) {
            out += static_cast<char>(code);
        } else {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        }
    }
    return ok;
}

}  // namespace

uint32_t DecodeUnit(unsigned char lead, unsigned char trail) {
    if (lead < 0x80) return lead;
    if (lead == 0x80) return kSingle80;
    if (!IsLeadByte(lead) || trail < 0x40 || trail > 0xFE || trail == 0x7F) return 0;
    return kDoubleTable[(lead - 0x81) * 191 + (trail - 0x40)];
}

std::string Left(std::string_view s, long n) {
    if (n <= 0) return {};
    return std::string(s.substr(0, static_cast<size_t>(n)));
}

std::string Right(std::string_view s, long n) {
    if (n <= 0) return {};
    const size_t k = std::min(s.size(), static_cast<size_t>(n));
    return std::string(s.substr(s.size() - k));
}

std::string Mid(std::string_view s, long start, long n) {
    if (n <= 0) return {};
    long end = start + n;  // one past the last wanted position
    if (start < 1) start = 1;
    if (end <= start || static_cast<size_t>(start) > s.size()) return {};
    return std::string(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start)));
}

long Find(std::string_view hay, std::string_view needle, long start) {
    if (start < 1) start = 1;
    if (static_cast<size_t>(start) > hay.size()) return 0;
    size_t i = 0;
    // walk units from the beginning so that start inside a character is handled as a unit boundary
    while (i < static_cast<size_t>(start - 1)) i += unitLen(hay, i);
    if (needle.empty()) return static_cast<long>(i + 1);
    for (; i + needle.size() <= hay.size(); i += unitLen(hay, i))
        if (hay.compare(i, needle.size(), needle) == 0) return static_cast<long>(i + 1);
    return 0;
}

std::vector<std::string> Split(std::string_view s, std::string_view sep) {
    std::vector<std::string> parts;
    if (sep.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    size_t pieceStart = 0;
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, sep.size(), sep) == 0) {
            parts.emplace_back(s.substr(pieceStart, i - pieceStart));
            i += sep.size();
            pieceStart = i;
        } else {
            i += unitLen(s, i);
        }
    }
    parts.emplace_back(s.substr(pieceStart));
    return parts;
}

std::string TrimSpaces(std::string_view s) {
    size_t first = std::string_view::npos;
    size_t lastEnd = 0;
    for (size_t i = 0; i < s.size();) {
        const size_t len = unitLen(s, i);
        const bool space = (len == 1 && s[i] == ' ') || (len == 2 && static_cast<unsigned char>(s[i]) == 0xA1 &&
                                                         static_cast<unsigned char>(s[i + 1]) == 0xA1);
        if (!space) {
            if (first == std::string_view::npos) first = i;
            lastEnd = i + len;
        }
        i += len;
    }
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, lastEnd - first));
}

std::string ReplaceAll(std::string_view s, std::string_view what, std::string_view with) {
    if (what.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, what.size(), what) == 0) {
            out += with;
            i += what.size();
        } else {
            const size_t len = unitLen(s, i);
            out.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string ToUtf8(std::string_view gbkText) {
    std::string out;
    decode<false>(gbkText, out);
    return out;
}

bool ToUtf8Strict(std::string_view gbkText, std::string& out) { return decode<true>(gbkText, out); }

std::string FromUtf8(std::string_view utf8) {
    std::string out;
    encode<false>(utf8, out);
    return out;
}

bool FromUtf8Strict(std::string_view utf8, std::string& out) { return encode<true>(utf8, out); }

void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace gbk

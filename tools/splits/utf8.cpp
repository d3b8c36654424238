// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/splits/utf8.h"

#include <vector>

#include "platform/gbk.h"

namespace splits {

char32_t NextCodePoint(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07;
    } else if ((b0 & 0xFC) == 0xF8) {
        extra = 4, cp = b0 & 0x03;
    } else if ((b0 & 0xFE) == 0xFC) {
        extra = 5, cp = b0 & 0x01;
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + extra >= s.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

std::u32string Decode(std::string_view s) {
    std::u32string out;
    size_t pos = 0;
    while (pos < s.size()) out.push_back(NextCodePoint(s, pos));
    return out;
}

std::string Encode(char32_t c) {
    std::string out;
    gbk::AppendUtf8(out, static_cast<uint32_t>(c));
    return out;
}

std::string Encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) out += Encode(c);
    return out;
}

char32_t SingleCodePoint(std::string_view s) {
    if (s.empty()) return 0;
    size_t pos = 0;
    const char32_t c = NextCodePoint(s, pos);
    return pos == s.size() ? c : 0;
}

std::vector<std::string> SplitFields(std::string_view line, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = line.find(sep, start);
        if (at == std::string_view::npos) {
            out.emplace_back(line.substr(start));
            return out;
        }
        out.emplace_back(line.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace splits

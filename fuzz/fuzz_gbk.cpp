// SPDX-License-Identifier: GPL-3.0-or-later
// The GBK helpers and codec: round trips, cuts, search, splitting, trimming, replacing.
//
// Input (FuzzedDataProvider): two small numbers, a separator, a replacement,
// then the text itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/gbk.h"

namespace {

size_t unitLen(std::string_view s, size_t i) {
    return (gbk::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// Start offsets of the units of s, as the helpers walk it.
std::vector<size_t> unitStarts(std::string_view s) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); i += unitLen(s, i)) starts.push_back(i);
    return starts;
}

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        uint32_t cp = len == 1 ? b : b & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

void checkCodec(std::string_view x) {
    // Display decoding never fails and always gives well-formed UTF-8.
    const std::string shown = gbk::ToUtf8(x);
    FUZZ_CHECK(validUtf8(shown));

    std::string utf8;
    if (gbk::ToUtf8Strict(x, utf8)) {
        FUZZ_CHECK(utf8 == shown);
        // Valid GBK comes back byte for byte.
        FUZZ_CHECK(gbk::FromUtf8(utf8) == x);
        std::string back;
        FUZZ_CHECK(gbk::FromUtf8Strict(utf8, back));
        FUZZ_CHECK(back == x);
    }

    // The other way: what GBK can spell comes back as the same UTF-8.
    std::string encoded;
    if (gbk::FromUtf8Strict(x, encoded)) {
        FUZZ_CHECK(gbk::FromUtf8(x) == encoded);
        std::string again;
        FUZZ_CHECK(gbk::ToUtf8Strict(encoded, again));
        FUZZ_CHECK(again == x);
    } else {
        // Lenient encoding still yields a text, with '?' in place of what it could not spell.
        const std::string lenient = gbk::FromUtf8(x);
        FUZZ_CHECK(lenient.find('?') != std::string::npos);
    }

    // Units decode as the codec decodes them.
    for (size_t i : unitStarts(x)) {
        const auto lead = static_cast<unsigned char>(x[i]);
        const auto trail = i + 1 < x.size() ? static_cast<unsigned char>(x[i + 1]) : 0;
        const uint32_t cp = gbk::DecodeUnit(lead, trail);
        if (lead < 0x80) FUZZ_CHECK(cp == lead);
        FUZZ_CHECK(cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF));
    }
}

void checkCuts(std::string_view s, long a, long b) {
    const std::string left = gbk::Left(s, a);
    FUZZ_CHECK(left.size() == static_cast<size_t>(std::max(0L, std::min<long>(a, static_cast<long>(s.size())))));
    FUZZ_CHECK(s.substr(0, left.size()) == left);

    const std::string right = gbk::Right(s, a);
    FUZZ_CHECK(right.size() == left.size());
    FUZZ_CHECK(s.substr(s.size() - right.size()) == right);

    // Mid(start, n) is the part of positions [start, start + n) that lies in the text.
    const std::string mid = gbk::Mid(s, a, b);
    const long lo = std::max(1L, a);
    const long hi = b > 0 ? std::min<long>(a + b, static_cast<long>(s.size()) + 1) : lo;
    if (hi > lo) {
        FUZZ_CHECK(mid == s.substr(static_cast<size_t>(lo - 1), static_cast<size_t>(hi - lo)));
    } else {
        FUZZ_CHECK(mid.empty());
    }
}

void checkFind(std::string_view hay, std::string_view needle, long start) {
    const long p = gbk::Find(hay, needle, start);
    // Brute force over the unit starts at or after start (and the end, for the empty needle).
    std::vector<size_t> starts = unitStarts(hay);
    starts.push_back(hay.size());
    long expected = 0;
    const long from = std::max(1L, start);
    if (static_cast<size_t>(from) <= hay.size()) {
        for (size_t i : starts) {
            if (static_cast<long>(i) + 1 < from) continue;
            if (i + needle.size() <= hay.size() && hay.compare(i, needle.size(), needle) == 0) {
                expected = static_cast<long>(i) + 1;
                break;
            }
        }
    }
    FUZZ_CHECK(p == expected);
}

void checkSplitReplace(std::string_view s, std::string_view sep, std::string_view with) {
    const std::vector<std::string> parts = gbk::Split(s, sep);
    FUZZ_CHECK(!parts.empty());
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) joined += sep;
        joined += parts[i];
    }
    FUZZ_CHECK(joined == s);
    if (sep.empty()) FUZZ_CHECK(parts.size() == 1);

    // Replacing walks the text as splitting does: the same cuts, another glue.
    std::string glued;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) glued += with;
        glued += parts[i];
    }
    FUZZ_CHECK(gbk::ReplaceAll(s, sep, with) == (sep.empty() ? std::string(s) : glued));
    FUZZ_CHECK(gbk::ReplaceAll(s, sep, sep) == s);
    // Nothing found, nothing replaced.
    if (gbk::Find(s, sep) == 0 && !sep.empty()) FUZZ_CHECK(parts.size() == 1 && parts[0] == s);
}

bool isSpaceUnit(std::string_view s, size_t i) {
    const size_t len = unitLen(s, i);
    return (len == 1 && s[i] == ' ') ||
           (len == 2 && static_cast<unsigned char>(s[i]) == 0xA1 && static_cast<unsigned char>(s[i + 1]) == 0xA1);
}

void checkTrim(std::string_view s) {
    const std::string t = gbk::TrimSpaces(s);
    FUZZ_CHECK(t.size() <= s.size());
    FUZZ_CHECK(s.find(t) != std::string_view::npos);
    FUZZ_CHECK(gbk::TrimSpaces(t) == t);
    if (!t.empty()) {
        FUZZ_CHECK(!isSpaceUnit(t, 0));
        const std::vector<size_t> starts = unitStarts(t);
        FUZZ_CHECK(!isSpaceUnit(t, starts.back()));
    }
    // A text of blanks alone trims to nothing.
    bool allBlank = true;
    for (size_t i : unitStarts(s)) allBlank = allBlank && isSpaceUnit(s, i);
    FUZZ_CHECK(allBlank == t.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const long a = in.ConsumeIntegralInRange<long>(-4, 64);
    const long b = in.ConsumeIntegralInRange<long>(-4, 64);
    const std::string sep = in.ConsumeRandomLengthString(8);
    const std::string with = in.ConsumeRandomLengthString(8);
    const std::string s = in.ConsumeRemainingBytesAsString();

    checkCodec(s);
    checkCodec(sep);
    checkCuts(s, a, b);
    checkFind(s, sep, a);
    checkSplitReplace(s, sep, with);
    checkTrim(s);
    return 0;
}

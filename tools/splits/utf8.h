// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 helpers for the splitter's data files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace splits {

// Decodes one code point at s[pos] and advances pos. Accepts the old five- and
// six-byte forms too: the ideographic database writes characters that have no
// Unicode code point that way, and they must still be told apart as ids.
// Malformed input gives U+FFFD and advances by one byte.
char32_t NextCodePoint(std::string_view s, size_t& pos);

std::u32string Decode(std::string_view s);
std::string Encode(char32_t c);
std::string Encode(std::u32string_view s);

// The text's only code point, or 0 when it holds none or more than one.
char32_t SingleCodePoint(std::string_view s);

// Splits at every occurrence of sep (keeps empty fields).
std::vector<std::string> SplitFields(std::string_view line, char sep);

}  // namespace splits

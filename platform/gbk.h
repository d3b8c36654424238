// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// GBK byte-string helpers and the GBK <-> Unicode codec.
//
// Inside the program every text is a GBK byte string held in std::string: a
// Chinese character is two bytes, ASCII one. Positions are 1-based byte
// positions. Cuts (Left/Right/Mid) are plain byte cuts that clip at the end;
// search, splitting, trimming and replacing step over two-byte characters as
// units, so a trail byte is never taken for an ASCII byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gbk {

// A byte 0x81..0xFE starts a two-byte unit together with whatever byte follows it.
constexpr bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Byte cuts, clipping at the end of the text. Mid's start is 1-based; a start
// of 0 or less behaves like 1 for the count of bytes that lie inside the text.
std::string Left(std::string_view s, long n);
std::string Right(std::string_view s, long n);
std::string Mid(std::string_view s, long start, long n);

// Byte-exact, case-sensitive; an absent text is the empty text.
inline bool Equal(std::string_view a, std::string_view b) { return a == b; }

// 1-based byte position of the first unit-aligned occurrence of needle at or after
// position start, or 0. The empty needle is found at start (if start lies in the text).
long Find(std::string_view hay, std::string_view needle, long start = 1);

// Splits at every unit-aligned occurrence of sep; every separator ends a piece, so
// the result has one more piece than there are separators.
std::vector<std::string> Split(std::string_view s, std::string_view sep);

// Removes ASCII spaces (0x20) and full-width spaces (0xA1 0xA1) from both ends.
std::string TrimSpaces(std::string_view s);

// Replaces every unit-aligned occurrence of what by with, left to right, going on
// after each inserted value so the inserted text is never searched again.
std::string ReplaceAll(std::string_view s, std::string_view what, std::string_view with);

// ---- Codec ----

// Decodes GBK to UTF-8 for display. Bytes that are not GBK become U+FFFD, one
// replacement per rejected unit, so nothing vanishes silently.
std::string ToUtf8(std::string_view gbkText);

// Strict decode: false when any byte sequence is not valid GBK (used for file names).
bool ToUtf8Strict(std::string_view gbkText, std::string& out);

// Encodes UTF-8 as GBK. Code points GBK lacks (and malformed UTF-8) become '?'.
std::string FromUtf8(std::string_view utf8);

// Strict encode: false when a code point cannot be encoded or the UTF-8 is malformed.
bool FromUtf8Strict(std::string_view utf8, std::string& out);

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, uint32_t cp);

// Code point of one GBK unit (1 or 2 bytes), 0 when it has none.
uint32_t DecodeUnit(unsigned char lead, unsigned char trail);

// Short form for program literals written in UTF-8 source: gbk::G("已完成：").
inline std::string G(std::string_view utf8) { return FromUtf8(utf8); }

}  // namespace gbk

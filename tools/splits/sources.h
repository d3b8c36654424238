// SPDX-License-Identifier: GPL-3.0-or-later
// Readers for the installed reference data the splitter works from: the Wubi
// code table, the stroke-order table, Unihan fields and the list membership.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace splits {

using CodeMap = std::unordered_map<char32_t, std::string>;

// Full codes from the Wubi 86 dictionary (columns text, code, weight, ...,
// entries after the "..." line): single characters only, '#' lines and codes
// starting with 'z' skipped; the first four-letter code in file order, else the
// first three-letter one.
bool LoadFullCodes(const std::string& path, CodeMap* codes, std::string* error);

// Characters with a one-letter code (the level-one short codes).
bool LoadLevelOne(const std::string& path, std::vector<char32_t>* chars, std::string* error);

// A stroke sequence of the five-stroke dictionary, written in the letters
// h s p n z, as the digits 1..5; empty when any letter is none of them.
std::string StrokeDigits(std::string_view letters);

// Stroke sequences from the five-stroke dictionary, as StrokeDigits gives them. A later entry replaces an earlier one:
// the file lists the mainland forms after the others.
bool LoadStrokes(const std::string& path, CodeMap* strokes, std::string* error);

struct UnihanFields {
    std::unordered_map<char32_t, int> tghLevel;  // 1, 2 or 3
    // kRSUnicode: (radical number, strokes beyond the radical) per value.
    std::unordered_map<char32_t, std::vector<std::pair<int, int>>> radicals;
};

// Reads kTGH (Unihan_OtherMappings) and kRSUnicode (Unihan_IRGSources) from the
// bzip2-compressed Unihan files in dir.
bool LoadUnihan(const std::string& dir, UnihanFields* fields, std::string* error);

// Parses one Unihan line into its code point, field name and value; false for
// comments and malformed lines.
bool ParseUnihanLine(const std::string& line, char32_t* cp, std::string* field, std::string* value);

// Level (1..3) of a kTGH value such as "2013:1155", 0 when malformed.
int TghLevel(const std::string& value);

// A GB2312 hanzi: GBK lead byte 0xB0..0xF7 and trail byte 0xA1..0xFE.
bool IsGb2312Hanzi(char32_t c);
bool IsGbk(char32_t c);

// The characters of the practice lists: GB2312 hanzi plus the kTGH characters
// that GBK can encode, in code point order.
std::vector<char32_t> ListCharacters(const UnihanFields& unihan);

bool ReadWholeFile(const std::string& path, std::string* out);
bool ReadBzip2File(const std::string& path, std::string* out, std::string* error);

}  // namespace splits

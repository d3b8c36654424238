// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the shipped data is made of, derived from a Wubi 86 code table and the
// Unihan common-character levels. Pure logic: no files, no Qt, no SQLite, so the
// rules can be tested on small hand-made tables.
//
// Texts are UTF-8 here; the list files are encoded to GBK only when written.
#include <cstddef>
#include <istream>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace databuilder {

// The 25 letter keys in the order of the keyboard zones (11 12 ... 15, 21 ... 55).
inline constexpr std::string_view kZoneOrder = "gfdsahjklmtrewqyuiopnbvcx";

// Position of a key in kZoneOrder (0..24); 25 for anything else.
int ZoneRank(char key);
// Zone 1..5 of a key (g f d s a = 1, h j k l m = 2, t r e w q = 3, y u i o p = 4,
// n b v c x = 5); 0 for anything else.
int ZoneOf(char key);
// Orders codes letter by letter in zone order (a shorter code before its extensions).
bool ZoneLess(std::string_view a, std::string_view b);

// One entry of the source table, in file order.
struct SourceEntry {
    std::string text;  // UTF-8
    std::string code;
    double weight = 0;
    int line = 0;  // 1-based line in the source file
};

// Reads a dictionary whose header ends at a line "..." and whose entries are
// "text<TAB>code[<TAB>weight[<TAB>stem]]". Lines starting with '#' are disabled
// entries and are skipped, as are empty lines. Fails on an entry without a code
// or when the header end is missing.
bool ParseDictionary(std::istream& in, std::vector<SourceEntry>& out, std::string& error);

// The strokes of each character (digits 1-5 for the letters h s p n z) from the
// entries of a stroke table. A character given twice keeps its last entry, the one
// the splits' stroke assignments were made for; entries of several characters or
// with other letters are skipped.
std::map<std::string, std::string> StrokeTable(const std::vector<SourceEntry>& entries);

// Number of code points of well-formed UTF-8 (continuation bytes not counted).
size_t CodePointCount(std::string_view utf8);

// True for the two bytes of a GB2312 hanzi (rows 16..87 of GB2312).
bool IsGb2312Hanzi(std::string_view gbk2);

// The GBK bytes of a text made only of two-byte GBK characters, or empty when any
// character is missing from GBK or is a single byte.
std::string TwoByteGbk(std::string_view utf8);

struct CharRecord {
    std::string utf8, gbk;
    std::string shortCode1, shortCode2, shortCode3, fullCode;
    bool gb2312 = false;
    double weight = 0;  // highest weight of the character's entries
};

struct CodeTable {
    std::vector<CharRecord> records;                // ascending GBK byte order = record order
    std::unordered_map<std::string, size_t> index;  // UTF-8 -> position in records

    const CharRecord* find(std::string_view utf8) const;

    // Two- and three-letter codes that are neither the full code nor a prefix of
    // it: error-tolerance entries, not short codes. Pairs of character and code.
    std::vector<std::pair<std::string, std::string>> toleranceCodes;
    // Short codes a character shares with a stronger candidate and so does not get.
    std::vector<std::pair<std::string, std::string>> lostShortCodes;
    // Two-byte GBK characters of the source that have no three- or four-letter code.
    std::vector<std::string> withoutFullCode;
};

// One record per two-byte GBK character with single-character entries (codes of
// letters only, codes starting with 'z' ignored):
// - FullCode: the first four-letter code in file order, else the first three-letter code.
// - ShortCode1: a one-letter code. ShortCode2: a two-letter prefix of the full code.
//   ShortCode3: a three-letter proper prefix of a four-letter full code.
// - A short code that several characters carry goes to one of them: GB2312
//   characters first, then the higher weight, then the earlier line.
CodeTable DeriveCodeTable(const std::vector<SourceEntry>& entries);

// The standard level-two grid: two-letter code -> character. Lines
// "key<TAB>25 characters" in zone order of the second letter, 〇 for an empty
// slot, '#' comments. Fails on a line of another shape or a key given twice.
bool ParseLevelTwoTable(std::istream& in, std::map<std::string, std::string>& grid, std::string& error);

// Gives every two-letter short code to the grid's character and takes it from
// any other; a character the grid leaves out loses its two-letter code. Returns
// the changes ("eh 胩, not 鼐"). Fails when a grid character is not in the table
// or its full code does not start with its slot.
bool ApplyLevelTwoTable(CodeTable& table, const std::map<std::string, std::string>& grid,
                        std::vector<std::string>& changes, std::string& error);

// The Wubi word code from the full codes of a word's characters (two or more):
// two characters AaAbBaBb, three AaBaCaCb, more AaBaCaZa (Z the last character).
// Pieces of a code shorter than asked for are the whole code.
std::string WordCodeByRule(const std::vector<std::string>& fullCodes);

// A character of the Unihan kTGH field with its position in the 2013 list
// (1..3500 level 1, 3501..6500 level 2, 6501..8105 level 3).
struct TghEntry {
    std::string utf8;
    int index = 0;
};
// Reads the kTGH lines ("U+XXXX<TAB>kTGH<TAB>2013:N") of a Unihan file; other
// lines are ignored. The result is sorted by index.
bool ParseTgh(std::istream& in, std::vector<TghEntry>& out, std::string& error);
int TghLevel(int index);

// Roots that are characters of their own: lines "key<TAB>root root ...", '#' comments.
bool ParseCharRoots(std::istream& in, std::map<std::string, char>& rootKey, std::string& error);

struct ListOptions {
    size_t maxWords2 = 10000;
    size_t maxWords3 = std::numeric_limits<size_t>::max();
    size_t maxWords4 = std::numeric_limits<size_t>::max();
    size_t maxWordsLong = std::numeric_limits<size_t>::max();
};

// The items of the twelve practice lists, UTF-8.
struct PracticeLists {
    std::vector<std::string> level1, level2, level3, fullOnly;
    std::vector<std::string> keyNames, common, uncommon, difficult;
    std::vector<std::string> words2, words3, words4, wordsLong;

    // Words of GB2312 characters left out because a table code differs from the
    // code the word rule gives ("word table-code rule-code").
    std::vector<std::string> ruleMismatches;
    // Anything the inputs lacked that a list expected (reported, not fatal).
    std::vector<std::string> problems;
};

// Builds the lists:
// - by code class (GB2312 characters): level one, level two, level three by their
//   shortest code, and those with a full code only; ordered by code in zone order;
// - key-name characters: per key the GB2312 character whose full code is the key
//   four times (the highest weight if several);
// - common: kTGH level 1; uncommon: kTGH levels 2 and 3; both in kTGH order;
// - difficult: common characters that are roots themselves or whose full code has
//   fewer than four letters (they need an identification letter);
// - words of 2, 3, 4 and 5 or more characters: all characters GB2312 hanzi, and
//   every code the table gives the word equals the word rule on our full codes;
//   by weight (highest first, then file order), capped by the options.
// Every list character has a record in the table.
PracticeLists BuildLists(const CodeTable& table, const std::vector<SourceEntry>& entries,
                         const std::vector<TghEntry>& tgh, const std::map<std::string, char>& rootKey,
                         const ListOptions& options);

// One list file: the path below the data folder (UTF-8, '/'), the item mode and its items.
struct ListFile {
    std::string path;
    int mode;
    const std::vector<std::string>* items;
};
std::vector<ListFile> ListFiles(const PracticeLists& lists);

// The file bytes: GBK records back to back (modes 1..4) or CR LF lines (mode 99).
// Items that GBK cannot encode are dropped.
std::string EncodeList(const std::vector<std::string>& items, int mode);

// Every character that occurs in any list, in first-seen order without repeats.
std::vector<std::string> ListCharacters(const PracticeLists& lists);

// Bytes of 其他/设置.ini (GBK, CR LF).
std::string SettingsIni();

}  // namespace databuilder

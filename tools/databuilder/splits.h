// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Root splits of characters, read from a UTF-8 TSV:
//   char<TAB>full code<TAB>roots separated by spaces<TAB>keys of the roots<TAB>verified|tie
//   [<TAB>strokes of the roots]
// A root is one glyph, or one of the named multi-glyph root tokens (亠口, the top of
// 高, one root on y). The last field takes one of three forms:
//   "-"                   not known;
//   "41 32 354 4"         the character's strokes in writing order, one run of
//                         digits 1-5 per root: the roots are written one after the other;
//   "=12222231"           one root number per stroke of the character, in writing
//                         order (1-9, then a-z for the 10th root on): the roots are
//                         written into each other or around each other (国: 囗 王 丶).
// Two roots have no glyph of their own and are written with the character they
// come from, whose strokes they take only in part:
//   豸  stands for the bottom of 豸 (its strokes 5-7, 乛 丿 丿) in 豸 豹 貌 ...;
//   兆  stands for the four dots and lines on both sides of 兆 (its strokes 2 3 5 6)
//       in 兆 桃 跳 逃 ....
// The picture of such a root is the stand-in character's outline reduced to those
// strokes, the ones that the stand-in's own line assigns to that root (豸 "=1111222":
// root 2; 兆 "=211211": root 1). Every other glyph is the root's whole shape.
// A picture shows a character's roots when its split is known.
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace databuilder {

struct Split {
    std::string character;  // UTF-8, one code point
    std::string fullCode;
    std::vector<std::string> roots;  // UTF-8, one glyph each (or a named multi-glyph token)
    std::string keys;                // one letter per root
    bool tie = false;
    // The character's strokes in writing order, one run per root; empty when the
    // roots are not written one after the other (or it is not known).
    std::vector<std::string> strokeRuns;
    // For each stroke of the character in writing order, the index (from 0) of the
    // root it belongs to; given by either form of the last field, empty when neither.
    std::vector<int> strokeRoots = {};
};

// Root glyph tokens of more than one code point that stand for one root.
bool IsNamedRootToken(const std::string& token);

// Fails with the line number on a malformed line: wrong field count, not one
// character, a root that is not one glyph, keys that are not one letter per root,
// an unknown status, stroke runs that are not one run of digits 1-5 per root, a
// stroke assignment naming a root that is not there or leaving a root without a
// stroke, or a character given twice. Empty lines and '#' lines are skipped.
bool ParseSplits(std::istream& in, std::map<std::string, Split>& out, std::string& error);

}  // namespace databuilder

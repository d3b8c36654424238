// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Root splits of characters, read from a UTF-8 TSV:
//   char<TAB>full code<TAB>roots separated by spaces<TAB>keys of the roots<TAB>verified|tie
//   [<TAB>strokes of each root as stroke digits, separated by spaces, or "-"]
// A picture shows a character's roots when its split is known.
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace databuilder {

struct Split {
    std::string character;            // UTF-8, one code point
    std::string fullCode;
    std::vector<std::string> roots;   // UTF-8, one glyph each
    std::string keys;                 // one letter per root
    bool tie = false;
    // The character's strokes in writing order, one run per root; empty when the
    // roots are not written one after the other (or it is not known).
    std::vector<std::string> strokeRuns;
};

// Fails with the line number on a malformed line: wrong field count, not one
// character, a root that is not one glyph, keys that are not one letter per root,
// an unknown status, stroke runs that are not one run of digits 1-5 per root, or
// a character given twice. Empty lines and '#' lines are skipped.
bool ParseSplits(std::istream& in, std::map<std::string, Split>& out, std::string& error);

}  // namespace databuilder

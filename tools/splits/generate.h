// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the reference data and the splitter's own tables, splits every list
// character and formats the table the data builder reads plus the coverage report.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/splits/ids.h"
#include "tools/splits/rules.h"
#include "tools/splits/sources.h"
#include "tools/splits/splitter.h"

namespace splits {

struct Inputs {
    std::string dataDir;      // roots86.tsv, components.tsv, lookalikes.tsv, radicals.tsv
    std::string rimePath;     // wubi86.dict.yaml
    std::string strokesPath;  // stroke.dict.yaml
    std::string unihanDir;    // Unihan_*.txt.bz2
    std::string chisePath;    // the ideographic-structure feature file (optional)
    std::string outlinesDir;  // stroke outlines, <character>.json (optional): look-alikes told apart by shape
};

struct Result {
    char32_t ch = 0;
    std::string code;
    Outcome outcome;
    bool gb2312 = false;
    int tghLevel = 0;
    bool keyName = false;
    bool levelOne = false;  // has a one-letter code
    bool isRoot = false;
    int shapeDecided = 0;  // roots whose look-alike the stroke outlines settled
};
using Results = std::vector<Result>;

class Generator {
public:
    bool Load(const Inputs& in, std::string* error);
    CharacterFacts Facts(char32_t c) const;
    // Splits every list character, fewest strokes first, so that each split
    // character can serve as a piece of the larger ones; results in code point order.
    const Results& RunAll();
    Outcome SplitOf(char32_t c) const;
    // Every split that reproduces c's code, up to limit, and which one was chosen.
    std::string Explain(char32_t c, size_t limit = 12);
    std::string FormatReport(const Results& results) const;
    std::string Summary(const Results& results) const;

    const Knowledge& knowledge() const { return knowledge_; }
    const CodeMap& codes() const { return codes_; }
    const CodeMap& strokes() const { return strokes_; }
    const std::vector<char32_t>& listCharacters() const { return list_; }

private:
    // Stroke positions between the parts of c's left-right / top-bottom structure
    // (recursively), when the parts' strokes add up to c's.
    void CutsOf(char32_t c, int offset, int depth, std::vector<int>* cuts) const;
    bool PartStrokes(const IdsPart& part, int depth, std::string* out) const;
    // Puts in the look-alike each root's strokes show in c's outlines (same key,
    // so the code stays); returns how many roots the outlines settled.
    int ApplyShapes(char32_t c, Split* split) const;

    std::string outlinesDir_;
    Knowledge knowledge_;
    std::unique_ptr<Splitter> splitter_;
    CodeMap codes_, strokes_;
    UnihanFields unihan_;
    IdsMap ids_;
    std::vector<char32_t> list_;
    std::vector<char32_t> levelOne_;
    Results results_;
    bool ran_ = false;
};

// The strokes of each root when the roots are written one after the other, so
// that the character's strokes (in writing order) fall to them in runs: each run
// must be a way of writing its root. Empty when they are not (a frame written
// around its contents, roots written into each other) or the sizes are unknown.
std::vector<std::string> StrokeRuns(const Split& split, const std::string& strokes);
// The runs of the leading roots that are written one after the other, up to the
// first root whose strokes are not a run of its own (all of them when StrokeRuns has them).
std::vector<std::string> LeadingRuns(const Split& split, const std::string& strokes);

// The strokes of each root gathered from split.strokeRoots, when every stroke
// has a root and each root gets exactly a way of writing it (a frame's head and
// tail together); empty otherwise. Such a split covers every stroke once.
std::vector<std::string> AssignedStrokes(const Split& split, const std::string& strokes);

// One output line: char, full code, root glyphs, keys, status, and the strokes
// of each root as stroke digits separated by spaces, or "=" and one root number
// per stroke where the roots are written into each other ("-" when not known).
std::string FormatLine(char32_t c, const std::string& code, const Outcome& o, const std::string& strokes);
std::string FormatTable(const Results& results, const CodeMap& strokes);

}  // namespace splits

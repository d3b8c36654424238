// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the root split of one character: every way of covering its strokes, in
// writing order, with roots, known components and already split characters
// that reproduces its full code by the 86 encoding rules, ranked by the
// splitting rules.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "tools/splits/rules.h"
#include "tools/splits/shapes.h"

namespace splits {

struct CharacterFacts {
    char32_t ch = 0;
    std::string strokes;          // digits 1..5 in writing order
    std::string code;             // the full code
    std::vector<int> radicals;    // Kangxi radical numbers of a character that is more than its radical
    std::vector<int> cuts;        // stroke positions between the parts of its ideographic structure
    int structure = 0;            // from the ideographic structure: 1 left-right, 2 top-bottom, 3 other; 0 unknown
    std::vector<Median> medians;  // the stroke outlines, one per stroke; empty when none match the strokes
};

struct Split {
    std::vector<const Root*> roots;
    std::vector<int> unitSizes;     // strokes of each piece (root, component or character), in order
    std::vector<int> rootSizes;     // strokes of each root, in order
    int known = 0;                  // strokes covered by the components we list
    bool hasRadical = false;        // holds a root that the character's radical is written as
    bool radicalAlone = false;      // ... as a piece of its own
    int structure = 0;              // the structure that gave the identification letter (2..3 roots)
    int penalty = 0;                // look-alike preference across keys; lower is better
    bool lookalikeDefault = false;  // a look-alike root was chosen by preference alone
    bool followsStructure = false;  // respects the parts of the ideographic structure
    std::vector<int> strokeRoots;   // for each stroke of the character, the index of its root (empty: not known)
    std::string Glyphs() const;
    std::string Keys() const;
};

enum class Status { kVerified, kTie, kNone };

struct Outcome {
    Status status = Status::kNone;
    Split chosen;
    std::vector<Split> rivals;  // splits ranked equal to the chosen one, with other roots
    std::string why;            // for kNone
    bool searchCut = false;     // the search stopped at its bound before trying every split
};

class Splitter {
public:
    explicit Splitter(const Knowledge& k);
    Outcome Run(const CharacterFacts& facts) const;
    // Every split that reproduces the code (or, ignoring the identification letter,
    // only its root keys), in search order, up to limit: for diagnostics.
    std::vector<Split> All(const CharacterFacts& facts, size_t limit, bool ignoreIdentification = false) const;

    // Lets later characters use this one's split as a piece of theirs.
    void AddCharacter(const std::string& name, const Split& split, const std::string& strokes);

    struct Unit {
        std::string head, tail;                // tail: a frame's part written after its contents
        std::vector<const Root*> members;      // a plain root: the look-alikes written this way
        const Component* component = nullptr;  // or a piece whose roots are fixed
        int size = 0;
        bool partOnly = false;  // a split character: only ever a part of another one
        bool selfOnly = false;  // a listed split that holds for its own character only
        bool disabled = false;  // a split character whose strokes another one shares
    };
    struct TrieNode {
        int child[5] = {-1, -1, -1, -1, -1};
        std::vector<const Unit*> units;
        std::vector<Unit*> characters;  // the split characters among them
    };

private:
    void Insert(const Unit& u);

    const Knowledge& k_;
    std::deque<Unit> units_;
    std::deque<Component> characters_;
    std::vector<TrieNode> trie_;  // contiguous units by their strokes
    std::vector<const Unit*> frames_;
};

}  // namespace splits

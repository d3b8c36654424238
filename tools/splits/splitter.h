// Finds the root split of one character: every way of covering its strokes, in
// writing order, with roots and known components that reproduces its full code
// by the 86 encoding rules, ranked by the splitting rules.
#pragma once

#include <string>
#include <vector>

#include "tools/splits/rules.h"

namespace splits {

struct CharacterFacts {
  char32_t ch = 0;
  std::string strokes;           // digits 1..5 in writing order
  std::string code;              // the full code
  std::vector<int> radicals;     // Kangxi radical numbers
  std::vector<int> cuts;         // stroke positions between the parts of its ideographic structure
  int structure = 0;             // from the ideographic structure: 1 left-right, 2 top-bottom, 3 other; 0 unknown
};

struct Split {
  std::vector<const Root*> roots;
  std::vector<int> unitSizes;  // strokes of each root or component, in order
  std::vector<int> rootSizes;
  int structure = 0;           // the structure that gave the identification letter (2..3 roots)
  int penalty = 0;             // look-alike preference across keys; lower is better
  bool lookalikeDefault = false;  // a look-alike root was chosen by preference alone
  bool followsStructure = false;  // respects the ideographic structure's parts
  std::string Glyphs() const;
  std::string Keys() const;
};

enum class Status { kVerified, kTie, kNone };

struct Outcome {
  Status status = Status::kNone;
  Split chosen;
  std::vector<Split> rivals;  // equally ranked splits with other roots (for a tie)
  std::string why;            // for kNone
};

class Splitter {
 public:
  explicit Splitter(const Knowledge& k);
  Outcome Run(const CharacterFacts& facts) const;
  // Every split that reproduces the code (or, ignoring the identification letter,
  // only its root keys), in search order, up to limit: for diagnostics.
  std::vector<Split> All(const CharacterFacts& facts, size_t limit, bool ignoreIdentification = false) const;

  struct Unit {
    std::string head, tail;
    std::vector<const Root*> members;  // a root written this way (look-alikes share a unit)
    const Component* component = nullptr;
    const Root* fixedRoot = nullptr;   // a component's roots are fixed
    int size = 0;
  };

 private:
  const Knowledge& k_;
  std::vector<Unit> units_[6];  // by first stroke digit, largest first
};

}  // namespace splits

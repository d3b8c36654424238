// SPDX-License-Identifier: GPL-3.0-or-later
// The 86 roots, the component expansions and look-alike preferences the
// splitter works with, and the encoding rules that turn roots into a code.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace splits {

// Strokes are digits: 1 horizontal, 2 vertical, 3 left-falling, 4 dot, 5 turning.
struct Variant {
    std::string head;       // strokes in writing order
    std::string tail;       // for a frame: the part written after its contents
    bool selfOnly = false;  // only the stroke order of the root written on its own
    size_t size() const { return head.size() + tail.size(); }
    std::string all() const { return head + tail; }
};

struct Root {
    char key = 0;
    std::string id;     // its character, or a short description when it has none
    std::string glyph;  // one character to draw it with
    std::vector<Variant> variants;
    char kind = 'P';   // N key name, C character root, S single stroke, P part
    char last = 0;     // stroke counted as a character's last one when the root ends it (0: its own)
    char place = '-';  // L left side, E outer frame, '-' nothing fixed
    int order = 0;     // row in the root table
};

struct Component {
    std::string name;                // usually the character
    std::vector<const Root*> roots;  // its split
    std::string strokes;             // the strokes it covers in writing order
    int structure = 0;               // for a whole character: 1 left-right, 2 top-bottom, 3 other (0: not fixed)
    char last = 0;                   // stroke counted as the last one when it ends a character (0: its last root's)
    bool selfOnly = false;           // only the split of the character itself, not a part of others
    std::vector<int> rootSizes;      // strokes of each root, when known
    std::vector<int> assignment;     // for each of its strokes, the index of its root (empty: not known)
};

enum class Where { kFirst, kMiddle, kLast };

class Knowledge {
public:
    bool LoadRoots(const std::string& path, std::string* error);
    // Strokes of components that give none come from the stroke table (by character).
    bool LoadComponents(const std::string& path, const std::unordered_map<char32_t, std::string>& strokes,
                        std::string* error);
    bool LoadLookalikes(const std::string& path, std::string* error);
    bool LoadRadicals(const std::string& path, std::string* error);

    const Root* Find(std::string_view id) const;
    // The root that is this character itself, if any.
    const Root* RootOfChar(char32_t c) const;
    const std::deque<Root>& roots() const { return roots_; }
    const std::deque<Component>& components() const { return components_; }
    const Component* ComponentOf(const std::string& name) const;

    // Lower is likelier, among roots that share key and strokes.
    int Rank(const Root* r, Where where) const;
    // Lower is likelier, among roots of different keys that share strokes.
    int CrossRank(const Root* r) const;
    // Roots that a Kangxi radical number stands for.
    const std::vector<const Root*>* RadicalRoots(int radical) const;
    // Characters that write that radical as a whole (隹, 页 ...).
    bool IsRadicalPiece(int radical, const std::string& name) const;

    // For tests: add rows without files.
    bool AddRootLine(const std::string& line, std::string* error);
    bool AddComponentLine(const std::string& line, const std::unordered_map<char32_t, std::string>& strokes,
                          std::string* error);
    bool AddRadicalLine(const std::string& line, std::string* error);

private:
    std::deque<Root> roots_;
    std::unordered_map<std::string, const Root*> byId_;
    std::deque<Component> components_;
    std::unordered_map<std::string, const Component*> componentByName_;
    std::map<std::pair<const Root*, int>, int> rank_;  // (root, where: 0 any 1 first 2 last) -> rank
    std::unordered_map<const Root*, int> crossRank_;
    std::unordered_map<int, std::vector<const Root*>> radicals_;
    std::unordered_map<int, std::vector<std::string>> radicalPieces_;
};

// Roots drawn as a shape of several characters: their glyph token in the split
// table is more than one code point (the top of 高: 亠 with 口 under it). The
// data builder's reader keeps the same list.
inline constexpr const char* kNamedRootTokens[] = {"亠口"};
bool IsNamedRootToken(std::string_view glyph);

// Key letter of a stroke type used as a code letter (g h t y n).
char StrokeKey(char stroke);
// The identification letter: zone of the last stroke, position of the structure
// (1 left-right, 2 top-bottom, 3 other).
char IdentificationKey(char lastStroke, int structure);
// The code of a character that is itself this root, written in strokes v:
// key, then its first, second and last strokes (a single stroke pads with "ll");
// a key-name root repeats its key four times.
std::string RootCharacterCode(const Root& r, const Variant& v);
// The code of a split with n >= 4 roots, or of 2..3 roots given the identification letter.
std::string SplitCode(const std::string& keys, char identification);

}  // namespace splits

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/splits/rules.h"

#include <algorithm>

#include "tools/splits/sources.h"
#include "tools/splits/utf8.h"

namespace splits {
namespace {

bool IsStrokes(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '1' || c > '5') return false;
    return true;
}

// "121|211", "25+1", "=35" (the last: only the root written alone).
bool ParseVariants(const std::string& text, std::vector<Variant>* out) {
    for (const auto& item : SplitFields(text, '|')) {
        Variant v;
        std::string body = item;
        if (!body.empty() && body[0] == '=') {
            v.selfOnly = true;
            body.erase(0, 1);
        }
        const auto plus = body.find('+');
        v.head = body.substr(0, plus);
        if (plus != std::string::npos) {
            v.tail = body.substr(plus + 1);
            if (!IsStrokes(v.tail)) return false;
        }
        if (!IsStrokes(v.head)) return false;
        out->push_back(v);
    }
    return !out->empty();
}

template <typename Fn>
bool ForEachDataLine(const std::string& path, std::string* error, Fn fn) {
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        *error = "cannot read " + path;
        return false;
    }
    int number = 0;
    for (const auto& raw : SplitFields(text, '\n')) {
        ++number;
        std::string line = raw;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string why;
        if (!fn(line, &why)) {
            *error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

// The roots written one after the other, each in one of its ways: the root of
// each stroke, when exactly one way of doing so covers the strokes.
std::vector<int> TileInOrder(const std::vector<const Root*>& roots, const std::string& strokes) {
    std::vector<int> found, current;
    int ways = 0;
    auto walk = [&](auto&& self, size_t root, size_t at) -> void {
        if (ways > 1) return;
        if (root == roots.size()) {
            if (at == strokes.size() && ++ways == 1) found = current;
            return;
        }
        for (const Variant& v : roots[root]->variants) {
            if (!v.tail.empty() || strokes.compare(at, v.head.size(), v.head) != 0) continue;
            current.insert(current.end(), v.head.size(), static_cast<int>(root));
            self(self, root + 1, at + v.head.size());
            current.resize(current.size() - v.head.size());
        }
    };
    walk(walk, 0, 0);
    return ways == 1 ? found : std::vector<int>{};
}

}  // namespace

bool Knowledge::AddRootLine(const std::string& line, std::string* error) {
    const auto f = SplitFields(line, '\t');
    if (f.size() < 7) {
        *error = "expected 7 fields";
        return false;
    }
    Root r;
    if (f[0].size() != 1 || f[0][0] < 'a' || f[0][0] > 'y' || f[0][0] == 'z') {
        *error = "bad key " + f[0];
        return false;
    }
    r.key = f[0][0];
    r.id = f[1];
    r.glyph = f[2];
    if (SingleCodePoint(r.glyph) == 0 && !IsNamedRootToken(r.glyph)) {
        *error = "glyph must be one character or a named root token: " + r.glyph;
        return false;
    }
    if (!ParseVariants(f[3], &r.variants)) {
        *error = "bad strokes " + f[3];
        return false;
    }
    if (f[4].size() != 1 || std::string_view("NCSP").find(f[4][0]) == std::string_view::npos) {
        *error = "bad kind " + f[4];
        return false;
    }
    r.kind = f[4][0];
    if (f[5] != "-") {
        if (f[5].size() != 1 || !IsStrokes(f[5])) {
            *error = "bad last stroke " + f[5];
            return false;
        }
        r.last = f[5][0];
    }
    if (f[6] != "-" && f[6] != "L" && f[6] != "E") {
        *error = "bad place " + f[6];
        return false;
    }
    r.place = f[6][0];
    if (byId_.count(r.id)) {
        *error = "root listed twice: " + r.id;
        return false;
    }
    r.order = static_cast<int>(roots_.size());
    roots_.push_back(r);
    byId_[roots_.back().id] = &roots_.back();
    return true;
}

bool Knowledge::LoadRoots(const std::string& path, std::string* error) {
    return ForEachDataLine(
        path, error, [&](const std::string& line, std::string* why) { return AddRootLine(line, why); });
}

bool Knowledge::AddComponentLine(const std::string& line, const std::unordered_map<char32_t, std::string>& strokes,
                                 std::string* error) {
    const auto f = SplitFields(line, '\t');
    if (f.size() < 3) {
        *error = "expected 3 fields";
        return false;
    }
    Component c;
    c.name = f[0];
    for (const auto& id : SplitFields(f[1], ' ')) {
        const Root* r = Find(id);
        if (r == nullptr) {
            *error = "unknown root " + id;
            return false;
        }
        c.roots.push_back(r);
    }
    if (f[2] == "-") {
        const auto it = strokes.find(SingleCodePoint(c.name));
        if (it == strokes.end()) {
            *error = "no strokes known for " + c.name;
            return false;
        }
        c.strokes = it->second;
    } else {
        c.strokes = f[2];
    }
    if (!IsStrokes(c.strokes) || c.roots.empty()) {
        *error = "bad strokes or roots";
        return false;
    }
    if (f.size() > 3 && f[3] != "-") {
        if (f[3].size() != 1 || f[3][0] < '1' || f[3][0] > '3') {
            *error = "bad structure " + f[3];
            return false;
        }
        c.structure = f[3][0] - '0';
    }
    if (f.size() > 4 && f[4] != "-") {
        if (f[4].size() != 1 || !IsStrokes(f[4])) {
            *error = "bad last stroke " + f[4];
            return false;
        }
        c.last = f[4][0];
    }
    if (f.size() > 5 && f[5] != "-") {
        if (f[5] != "self") {
            *error = "bad use " + f[5];
            return false;
        }
        c.selfOnly = true;
    }
    if (f.size() > 6 && f[6] != "-") {
        // One root number per stroke, for roots written into each other (兆).
        if (f[6].size() != c.strokes.size()) {
            *error = "the stroke assignment needs one root number per stroke";
            return false;
        }
        for (char d : f[6]) {
            if (d < '1' || d > '9' || d - '1' >= static_cast<int>(c.roots.size())) {
                *error = "bad stroke assignment " + f[6];
                return false;
            }
            c.assignment.push_back(d - '1');
        }
    }
    if (c.assignment.empty()) c.assignment = TileInOrder(c.roots, c.strokes);
    if (componentByName_.count(c.name)) {
        *error = "component listed twice: " + c.name;
        return false;
    }
    components_.push_back(c);
    componentByName_[components_.back().name] = &components_.back();
    return true;
}

bool Knowledge::LoadComponents(const std::string& path, const std::unordered_map<char32_t, std::string>& strokes,
                               std::string* error) {
    return ForEachDataLine(
        path, error, [&](const std::string& line, std::string* why) { return AddComponentLine(line, strokes, why); });
}

bool Knowledge::LoadLookalikes(const std::string& path, std::string* error) {
    return ForEachDataLine(path, error, [&](const std::string& line, std::string* why) {
        const auto f = SplitFields(line, '\t');
        if (f.size() != 2) {
            *why = "expected 2 fields";
            return false;
        }
        int where = -1;
        if (f[0] == "any") where = 0;
        if (f[0] == "first") where = 1;
        if (f[0] == "last") where = 2;
        if (f[0] == "cross") where = 3;
        if (where < 0) {
            *why = "bad position " + f[0];
            return false;
        }
        int rank = 0;
        for (const auto& id : SplitFields(f[1], ' ')) {
            const Root* r = Find(id);
            if (r == nullptr) {
                *why = "unknown root " + id;
                return false;
            }
            if (where == 3)
                crossRank_[r] = rank++;
            else
                rank_[{r, where}] = rank++;
        }
        return true;
    });
}

bool Knowledge::AddRadicalLine(const std::string& line, std::string* error) {
    const auto f = SplitFields(line, '\t');
    if (f.size() < 2) {
        *error = "expected 2 fields";
        return false;
    }
    int number = 0;
    try {
        number = std::stoi(f[0]);
    } catch (...) {
        *error = "bad radical number";
        return false;
    }
    for (const auto& id : SplitFields(f[1], ' ')) {
        if (const Root* r = Find(id)) {
            radicals_[number].push_back(r);
        } else if (SingleCodePoint(id) != 0) {
            radicalPieces_[number].push_back(id);
        } else {
            *error = "unknown root " + id;
            return false;
        }
    }
    radicals_[number];  // a listed radical counts even with characters only
    return true;
}

bool Knowledge::LoadRadicals(const std::string& path, std::string* error) {
    return ForEachDataLine(
        path, error, [&](const std::string& line, std::string* why) { return AddRadicalLine(line, why); });
}

const Root* Knowledge::Find(std::string_view id) const {
    const auto it = byId_.find(std::string(id));
    return it == byId_.end() ? nullptr : it->second;
}

const Root* Knowledge::RootOfChar(char32_t c) const { return Find(Encode(c)); }

const Component* Knowledge::ComponentOf(const std::string& name) const {
    const auto it = componentByName_.find(name);
    return it == componentByName_.end() ? nullptr : it->second;
}

int Knowledge::Rank(const Root* r, Where where) const {
    const int w = where == Where::kFirst ? 1 : where == Where::kLast ? 2 : 0;
    auto it = rank_.find({r, w});
    if (it == rank_.end()) it = rank_.find({r, 0});
    return it == rank_.end() ? 50 : it->second;
}

int Knowledge::CrossRank(const Root* r) const {
    const auto it = crossRank_.find(r);
    return it == crossRank_.end() ? 0 : it->second;
}

bool Knowledge::IsRadicalPiece(int radical, const std::string& name) const {
    const auto it = radicalPieces_.find(radical);
    return it != radicalPieces_.end() && std::find(it->second.begin(), it->second.end(), name) != it->second.end();
}

const std::vector<const Root*>* Knowledge::RadicalRoots(int radical) const {
    const auto it = radicals_.find(radical);
    return it == radicals_.end() ? nullptr : &it->second;
}

bool IsNamedRootToken(std::string_view glyph) {
    for (const char* token : kNamedRootTokens)
        if (glyph == token) return true;
    return false;
}

char StrokeKey(char stroke) { return IdentificationKey(stroke, 1); }

char IdentificationKey(char lastStroke, int structure) {
    static const char* const kZones[] = {"gfdsa", "hjklm", "trewq", "yuiop", "nbvcx"};
    if (lastStroke < '1' || lastStroke > '5' || structure < 1 || structure > 5) return '?';
    return kZones[lastStroke - '1'][structure - 1];
}

std::string RootCharacterCode(const Root& r, const Variant& v) {
    if (r.kind == 'N') return std::string(4, r.key);
    const std::string s = v.all();
    std::string code(1, r.key);
    if (s.size() == 1) return code + StrokeKey(s[0]) + "ll";
    code += StrokeKey(s[0]);
    code += StrokeKey(s[1]);
    if (s.size() > 2) code += StrokeKey(r.last ? r.last : s.back());
    return code;
}

std::string SplitCode(const std::string& keys, char identification) {
    if (keys.size() >= 4) return keys.substr(0, 3) + keys.back();
    if (keys.size() >= 2) return keys + identification;
    return keys;
}

}  // namespace splits

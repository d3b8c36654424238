// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/splits/splitter.h"

#include "tools/splits/utf8.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>

namespace splits {

std::string Split::Glyphs() const {
    std::string out;
    for (const Root* r : roots) out += (out.empty() ? "" : " ") + r->glyph;
    return out;
}

std::string Split::Keys() const {
    std::string out;
    for (const Root* r : roots) out += r->key;
    return out;
}

Splitter::Splitter(const Knowledge& k) : k_(k) {
    trie_.emplace_back();
    // Roots written the same way on the same key share one unit; which of them
    // it is gets decided afterwards from the character's radical and position.
    std::map<std::tuple<char, std::string, std::string>, Unit> plain;
    for (const Root& r : k.roots()) {
        for (const Variant& v : r.variants) {
            if (v.selfOnly) continue;
            Unit& u = plain[{r.key, v.head, v.tail}];
            u.head = v.head;
            u.tail = v.tail;
            u.size = static_cast<int>(v.size());
            u.members.push_back(&r);
        }
    }
    for (auto& [key, u] : plain) Insert(u);
    for (const Component& c : k.components()) {
        Unit u;
        u.head = c.strokes;
        u.size = static_cast<int>(c.strokes.size());
        u.component = &c;
        u.selfOnly = c.selfOnly;
        Insert(u);
    }
    std::stable_sort(frames_.begin(), frames_.end(), [](const Unit* a, const Unit* b) { return a->size > b->size; });
}

void Splitter::Insert(const Unit& u) {
    units_.push_back(u);
    Unit* stored = &units_.back();
    if (!u.tail.empty()) {
        frames_.push_back(stored);
        return;
    }
    int node = 0;
    for (char c : u.head) {
        const int d = c - '1';
        if (trie_[node].child[d] < 0) {
            trie_[node].child[d] = static_cast<int>(trie_.size());
            trie_.emplace_back();
        }
        node = trie_[node].child[d];
    }
    trie_[node].units.push_back(stored);
    if (stored->partOnly) trie_[node].characters.push_back(stored);
}

void Splitter::AddCharacter(const std::string& name, const Split& split, const std::string& strokes) {
    const Component* listed = k_.ComponentOf(name);
    if (split.roots.size() < 2 || strokes.empty() || (listed && !listed->selfOnly)) return;
    // Two characters written with the same strokes and keys but with other roots
    // (勺 and 久) leave the shape open: neither may stand for it in a larger
    // character. With other keys (且 and 旦) the code tells them apart.
    int node = 0;
    for (char ch : strokes) {
        node = trie_[node].child[ch - '1'];
        if (node < 0) break;
    }
    if (node >= 0) {
        bool clash = false;
        for (Unit* u : trie_[node].characters) {
            if (u->component->roots == split.roots) return;
            std::string keys;
            for (const Root* r : u->component->roots) keys += r->key;
            if (keys == split.Keys()) {
                u->disabled = true;
                clash = true;
            }
        }
        if (clash) return;
    }
    Component c;
    c.name = name;
    c.roots = split.roots;
    c.rootSizes = split.rootSizes;
    c.assignment = split.strokeRoots;
    c.strokes = strokes;
    characters_.push_back(c);
    Unit u;
    u.head = strokes;
    u.size = static_cast<int>(strokes.size());
    u.component = &characters_.back();
    u.partOnly = true;
    Insert(u);
}

namespace {

struct Placement {
    const Splitter::Unit* unit;
    int start;      // first stroke
    int tailStart;  // frames: first stroke of the tail part
};

bool Greater(const std::vector<int>& a, const std::vector<int>& b) {
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
}

bool IsEnclosing(const Root* r) { return r->id == "辶" || r->id == "廴"; }

char LastStrokeOf(const Root* r, const Placement* p) {
    if (r->last) return r->last;
    if (p != nullptr && p->unit->component == nullptr) {
        const std::string& s = p->unit->tail.empty() ? p->unit->head : p->unit->tail;
        return s.back();
    }
    const std::string s = r->variants.front().all();
    return s.back();
}

class Search {
public:
    Search(const Knowledge& k, const std::vector<Splitter::TrieNode>& trie,
           const std::vector<const Splitter::Unit*>& frames, const CharacterFacts& f, bool useCuts, size_t keepAll,
           bool ignoreIdentification)
        : k_(k),
          trie_(trie),
          frames_(frames),
          f_(f),
          n_(static_cast<int>(f.strokes.size())),
          useCuts_(useCuts),
          keepAll_(keepAll),
          ignoreIdentification_(ignoreIdentification) {
        for (int radical : f.radicals) radicalApplies_ = radicalApplies_ || k.RadicalRoots(radical) != nullptr;
    }
    // The character itself, as the components table names it.
    void SetName(std::string name) { self_ = std::move(name); }

    void Run() { Dfs(0); }
    bool Cut() const { return visits_ > kMaxVisits; }
    std::vector<Split> found;  // every split found that was not pruned

private:
    bool Crosses(int from, int len) const {
        if (!useCuts_) return false;
        for (int c : f_.cuts)
            if (c > from && c < from + len) return true;
        return false;
    }

    // Prunes a branch that already needs more pieces than the best split found:
    // a character is read as few known pieces as possible, but a split with the
    // character's radical as a piece comes first, so until one is found a little
    // more room is left.
    bool Behind() const {
        if (keepAll_) return false;
        if (bestAlone_) return sizes_.size() >= bestAlone_;
        if (bestAny_) return sizes_.size() >= bestAny_ + (radicalApplies_ ? 3 : 0);
        return false;
    }

    bool KeysFit() const {
        // The first three roots' keys are the code's first three letters, whatever the count.
        const size_t n = roots_.size();
        for (size_t i = 0; i < n && i < 3 && i < f_.code.size(); ++i)
            if (roots_[i].first->key != f_.code[i]) return false;
        if (f_.code.size() == 3 && n > 2) return false;
        return true;
    }

    void Dfs(uint64_t covered) {
        if (visits_++ > kMaxVisits) return;
        int i = 0;
        while (i < n_ && (covered >> i & 1)) ++i;
        if (i == n_) {
            Leaf();
            return;
        }
        if (Behind()) return;
        // Contiguous pieces starting here, longest first; pieces stop at strokes already taken.
        std::vector<std::pair<const Splitter::Unit*, int>> here;
        int node = 0;
        for (int d = i; d < n_ && !(covered >> d & 1); ++d) {
            node = trie_[node].child[f_.strokes[d] - '1'];
            if (node < 0) break;
            for (const Splitter::Unit* u : trie_[node].units) {
                // A piece as large as the whole character is that character's own split or
                // nothing: another character written with the very same strokes says
                // nothing about this one.
                const bool whole = d - i + 1 == n_;
                if (u->disabled || (u->selfOnly && !whole)) continue;
                if (whole && u->component && u->component->name != self_) continue;
                here.emplace_back(u, d - i + 1);
            }
        }
        size_t next = here.size();
        auto placeContiguousDownTo = [&](int size) {
            while (next > 0 && here[next - 1].second >= size) {
                const auto [u, h] = here[--next];
                // A known piece is our own view of the character and outranks the structure's parts.
                if (u->component == nullptr && Crosses(i, h)) continue;
                Place(*u, i, -1, covered | (((h == 64 ? ~0ULL : (1ULL << h) - 1)) << i));
            }
        };
        for (const Splitter::Unit* u : frames_) {
            const int h = static_cast<int>(u->head.size());
            const int t = static_cast<int>(u->tail.size());
            placeContiguousDownTo(u->size + 1);
            if (i + h > n_ || f_.strokes.compare(i, h, u->head) != 0) continue;
            const uint64_t headMask = ((1ULL << h) - 1) << i;
            if ((covered & headMask) || Crosses(i, h)) continue;
            for (int j = n_ - t; j > i + h; --j) {
                if (f_.strokes.compare(j, t, u->tail) != 0) continue;
                const uint64_t tailMask = ((1ULL << t) - 1) << j;
                // The contents sit between head and tail and are still free.
                const uint64_t inside = ((1ULL << (j - i - h)) - 1) << (i + h);
                if ((covered & (tailMask | inside)) || Crosses(j, t)) continue;
                Place(*u, i, j, covered | headMask | tailMask);
            }
        }
        placeContiguousDownTo(0);
    }

    // A plain root whose strokes the outlines show to be other roots standing apart.
    bool ShapeDenies(const Splitter::Unit& u, int start) const {
        if (u.component || !u.tail.empty() || f_.medians.size() != f_.strokes.size()) return false;
        std::vector<const Median*> strokes;
        for (int s = start; s < start + u.size; ++s) strokes.push_back(&f_.medians[static_cast<size_t>(s)]);
        return std::all_of(
            u.members.begin(), u.members.end(), [&](const Root* r) { return ShapeRulesOut(*r, strokes); });
    }

    void Place(const Splitter::Unit& u, int start, int tailStart, uint64_t covered) {
        if (ShapeDenies(u, start)) return;
        const int index = static_cast<int>(placements_.size());
        placements_.push_back({&u, start, tailStart});
        sizes_.push_back(u.size);
        const size_t before = roots_.size();
        if (u.component) {
            for (const Root* r : u.component->roots) roots_.push_back({r, -1});
        } else {
            roots_.push_back({u.members.front(), index});
        }
        if (KeysFit()) Dfs(covered);
        roots_.resize(before);
        sizes_.pop_back();
        placements_.pop_back();
    }

    void Leaf() {
        const size_t n = roots_.size();
        std::string keys;
        for (const auto& [r, p] : roots_) keys += r->key;
        Split split;
        std::vector<std::pair<const Root*, const Root*>> pairs;  // first and last roots the letter allows
        if (n >= 4) {
            if (SplitCode(keys, 0) != f_.code) return;
        } else if (n == 2 || n == 3) {
            if (f_.code.size() != n + 1 || f_.code.compare(0, n, keys) != 0) return;
            for (const Root* first : Choices(0)) {
                for (const Root* last : Choices(n - 1)) {
                    if (const int s = IdentificationFits(first, last)) {
                        pairs.emplace_back(first, last);
                        split.structure = s;
                    }
                }
            }
            if (pairs.empty() && !ignoreIdentification_) return;
        } else {
            return;
        }
        split.unitSizes = sizes_;
        split.followsStructure = useCuts_ && !f_.cuts.empty();
        for (const Placement& p : placements_)
            if (p.unit->component && !p.unit->partOnly) split.known += p.unit->size;
        Resolve(pairs, &split);
        AssignStrokes(&split);
        for (const Root* r : split.roots) split.hasRadical = split.hasRadical || RadicalHit(r);
        // The radical as a piece of its own (a root, or a component we list), not
        // buried in a larger character that merely shares strokes with this one.
        size_t r = 0;
        for (const Placement& p : placements_) {
            const Component* c = p.unit->component;
            const size_t count = c ? c->roots.size() : 1;
            if (!p.unit->partOnly)
                for (size_t x = r; x < r + count; ++x)
                    split.radicalAlone = split.radicalAlone || RadicalHit(split.roots[x]);
            if (c)
                for (int radical : f_.radicals)
                    split.radicalAlone = split.radicalAlone || k_.IsRadicalPiece(radical, c->name);
            r += count;
        }
        if (keepAll_) {
            if (found.size() < keepAll_) found.push_back(split);
            return;
        }
        const size_t pieces = sizes_.size();
        if (bestAny_ == 0 || pieces < bestAny_) bestAny_ = pieces;
        if (split.radicalAlone && (bestAlone_ == 0 || pieces < bestAlone_)) bestAlone_ = pieces;
        found.push_back(split);
    }

public:
    // The splits that the piece count and the radical leave in the running.
    std::vector<Split> Finalists() const { return found; }

private:
    // The roots root i may be: the look-alikes of a plain unit, or a piece's own root.
    std::vector<const Root*> Choices(size_t i) const {
        const auto& [r, p] = roots_[i];
        if (p < 0) return {r};
        return placements_[p].unit->members;
    }

    char LastStroke(size_t i, const Root* r) const {
        const int p = roots_[i].second;
        if (p < 0 && i + 1 == roots_.size() && placements_.back().unit->component->last)
            return placements_.back().unit->component->last;
        return LastStrokeOf(r, p < 0 ? nullptr : &placements_[p]);
    }

    // The structure (1..3) under which a two- or three-root split with these first
    // and last roots gives the code's identification letter, or 0.
    int IdentificationFits(const Root* first, const Root* last) const {
        const size_t n = roots_.size();
        const char letter = f_.code[n];
        unsigned allowed = 0b1110;  // bit s: structure s
        const Placement& p0 = placements_.front();
        if (placements_.size() == 1 && p0.unit->component && p0.unit->component->structure) {
            allowed = 1u << p0.unit->component->structure;
        } else {
            // The ideographic structure rules out one of the plain arrangements; a
            // tangled or joined shape still counts as "other".
            if (f_.structure == 1) allowed = 0b1010;
            if (f_.structure == 2) allowed = 0b1100;
            if (p0.unit->component == nullptr && !p0.unit->tail.empty() &&
                p0.tailStart + static_cast<int>(p0.unit->tail.size()) == n_)
                allowed &= 0b1000;  // a frame closed by the last stroke holds everything
            if (n == 2 && first->place == 'E') allowed &= 0b1000;
            if (n == 2 && first->place == 'L') allowed &= 0b0010;
        }
        auto fits = [&](char stroke, unsigned structures) {
            for (int st = 1; st <= 3; ++st)
                if ((structures >> st & 1) && IdentificationKey(stroke, st) == letter) return st;
            return 0;
        };
        if (IsEnclosing(last)) {
            // 辶 and 廴 around the rest: the last stroke is the one of what they hold.
            const Root* held = n == 2 ? first : Choices(n - 2).front();
            if (const int st = fits(LastStroke(n - 2, held), allowed & 0b1000)) return st;
            // Under a top part (莲 = 艹 车 辶) the whole sits below it and keeps its own last stroke.
            if (n == 3) return fits(LastStroke(n - 1, last), allowed & 0b0100);
            return 0;
        }
        return fits(LastStroke(n - 1, last), allowed);
    }

    int Score(const Root* m, Where where) const {
        return (RadicalHit(m) ? 0 : 100000) + k_.Rank(m, where) * 1000 + m->order;
    }

    // Picks which of the look-alike roots each plain unit stands for; pairs, when
    // given, are the first and last roots the identification letter allows.
    void Resolve(const std::vector<std::pair<const Root*, const Root*>>& pairs, Split* split) const {
        const size_t n = roots_.size();
        const Root* fixedFirst = nullptr;
        const Root* fixedLast = nullptr;
        if (!pairs.empty()) {
            int best = 1 << 30;
            std::vector<const Root*> firsts, lasts;
            for (const auto& [a, b] : pairs) {
                const int score = Score(a, Where::kFirst) + Score(b, Where::kLast);
                if (score < best) best = score, fixedFirst = a, fixedLast = b;
                if (std::find(firsts.begin(), firsts.end(), a) == firsts.end()) firsts.push_back(a);
                if (std::find(lasts.begin(), lasts.end(), b) == lasts.end()) lasts.push_back(b);
            }
            if (!Decided(firsts, fixedFirst) || !Decided(lasts, fixedLast)) split->lookalikeDefault = true;
        }
        for (size_t i = 0; i < n; ++i) {
            const auto& [r, p] = roots_[i];
            const Root* chosen = r;
            if (p >= 0) {
                if (i == 0 && fixedFirst) {
                    chosen = fixedFirst;
                } else if (i + 1 == n && fixedLast) {
                    chosen = fixedLast;
                } else {
                    const auto& members = placements_[p].unit->members;
                    const Where where = i == 0 ? Where::kFirst : i + 1 == n ? Where::kLast : Where::kMiddle;
                    int best = 1 << 30;
                    for (const Root* m : members)
                        if (const int score = Score(m, where); score < best) best = score, chosen = m;
                    if (!Decided(members, chosen)) split->lookalikeDefault = true;
                }
            }
            split->penalty += k_.CrossRank(chosen);
            split->roots.push_back(chosen);
        }
        // A listed component counts as one large root: it is our own reading of that
        // part; a character split before keeps the root sizes it had.
        for (const Placement& pl : placements_) {
            const Component* c = pl.unit->component;
            if (c == nullptr || !pl.unit->partOnly) {
                split->rootSizes.push_back(pl.unit->size);
            } else if (c->rootSizes.size() == c->roots.size()) {
                split->rootSizes.insert(split->rootSizes.end(), c->rootSizes.begin(), c->rootSizes.end());
            } else {
                for (const Root* r : c->roots) split->rootSizes.push_back(static_cast<int>(r->variants.front().size()));
            }
        }
    }

    // Which root each stroke belongs to, from where each piece was placed; left
    // empty when a piece does not say how its strokes fall to its roots.
    void AssignStrokes(Split* split) const {
        std::vector<int> owner(static_cast<size_t>(n_), -1);
        int root = 0;
        for (const Placement& p : placements_) {
            const Component* c = p.unit->component;
            const int count = c ? static_cast<int>(c->roots.size()) : 1;
            std::vector<int> local;  // root (within the piece) of each of its strokes
            if (c == nullptr || count == 1) {
                local.assign(static_cast<size_t>(p.unit->size), 0);
            } else if (c->assignment.size() == c->strokes.size()) {
                local = c->assignment;
            } else {
                return;
            }
            if (static_cast<int>(local.size()) != p.unit->size) return;
            const int head = static_cast<int>(p.unit->head.size());
            for (int s = 0; s < p.unit->size; ++s) {
                const int at = s < head ? p.start + s : p.tailStart + (s - head);
                owner[static_cast<size_t>(at)] = root + local[static_cast<size_t>(s)];
            }
            root += count;
        }
        if (std::find(owner.begin(), owner.end(), -1) != owner.end()) return;
        split->strokeRoots = owner;
    }

    // One choice only, or the only one the character's radical names.
    bool Decided(const std::vector<const Root*>& choices, const Root* chosen) const {
        if (choices.size() <= 1) return true;
        int hits = 0;
        for (const Root* m : choices) hits += RadicalHit(m);
        return hits == 1 && RadicalHit(chosen);
    }

    bool RadicalHit(const Root* m) const {
        for (int radical : f_.radicals) {
            if (const auto* roots = k_.RadicalRoots(radical))
                if (std::find(roots->begin(), roots->end(), m) != roots->end()) return true;
        }
        return false;
    }

    const Knowledge& k_;
    const std::vector<Splitter::TrieNode>& trie_;
    const std::vector<const Splitter::Unit*>& frames_;
    const CharacterFacts& f_;
    const int n_;
    const bool useCuts_;
    const size_t keepAll_;
    const bool ignoreIdentification_;
    std::string self_;
    std::vector<Placement> placements_;
    std::vector<int> sizes_;
    std::vector<std::pair<const Root*, int>> roots_;  // placement index for plain roots, -1 inside pieces
    static constexpr long kMaxVisits = 300000;        // a bound on the search for a character
    size_t bestAlone_ = 0;                            // fewest pieces of a split with the radical as a piece
    size_t bestAny_ = 0;                              // fewest pieces of any split
    bool radicalApplies_ = false;
    long visits_ = 0;
};

// The splitting rules, in order: the character's radical as a piece of its own,
// or at least among the roots; as few pieces as possible; larger roots first,
// then larger pieces first (in writing order); more of the character covered by
// components we list; then the look-alike preference.
bool Better(const Split& a, const Split& b) {
    if (a.radicalAlone != b.radicalAlone) return a.radicalAlone;
    if (a.hasRadical != b.hasRadical) return a.hasRadical;
    if (a.unitSizes.size() != b.unitSizes.size()) return a.unitSizes.size() < b.unitSizes.size();
    if (a.rootSizes != b.rootSizes) return Greater(a.rootSizes, b.rootSizes);
    if (a.unitSizes != b.unitSizes) return Greater(a.unitSizes, b.unitSizes);
    if (a.known != b.known) return a.known > b.known;
    return a.penalty < b.penalty;
}

bool SameRanking(const Split& a, const Split& b) {
    return a.radicalAlone == b.radicalAlone && a.hasRadical == b.hasRadical && a.unitSizes == b.unitSizes &&
           a.rootSizes == b.rootSizes && a.known == b.known && a.penalty == b.penalty;
}

}  // namespace

std::vector<Split> Splitter::All(const CharacterFacts& facts, size_t limit, bool ignoreIdentification) const {
    if (facts.strokes.empty() || facts.strokes.size() > 63 || facts.code.empty()) return {};
    Search search(k_, trie_, frames_, facts, false, limit, ignoreIdentification);
    search.SetName(Encode(facts.ch));
    search.Run();
    return search.found;
}

Outcome Splitter::Run(const CharacterFacts& facts) const {
    Outcome out;
    if (const Root* self = k_.RootOfChar(facts.ch)) {
        for (const Variant& v : self->variants) {
            if (RootCharacterCode(*self, v) == facts.code) {
                out.status = Status::kVerified;
                out.chosen.roots = {self};
                out.chosen.unitSizes = out.chosen.rootSizes = {static_cast<int>(v.size())};
                return out;
            }
        }
        // The code table may still treat it as made of other roots (毌 xfk).
        out.why = "a root whose own code differs";
    }
    if (facts.strokes.empty()) {
        if (out.why.empty()) out.why = "no stroke order";
        return out;
    }
    if (facts.strokes.size() > 63) {
        out.why = "too many strokes";
        return out;
    }
    if (facts.code.size() < 3) {
        out.why = "no full code";
        return out;
    }
    std::vector<Split> found;
    for (bool useCuts : {true, false}) {
        if (useCuts && facts.cuts.empty()) continue;
        Search search(k_, trie_, frames_, facts, useCuts, 0, false);
        search.SetName(Encode(facts.ch));
        search.Run();
        out.searchCut = out.searchCut || search.Cut();
        found = search.Finalists();
        if (!found.empty()) break;
    }
    if (found.empty()) {
        if (out.why.empty()) out.why = "no split reproduces the code";
        return out;
    }
    std::stable_sort(found.begin(), found.end(), Better);
    out.chosen = found.front();
    out.status = Status::kVerified;
    for (size_t i = 1; i < found.size(); ++i) {
        if (!SameRanking(found[i], out.chosen)) break;
        if (found[i].roots == out.chosen.roots) continue;
        bool seen = false;
        for (const Split& r : out.rivals) seen = seen || r.roots == found[i].roots;
        if (!seen) out.rivals.push_back(found[i]);
    }
    if (!out.rivals.empty()) out.status = Status::kTie;
    return out;
}

}  // namespace splits

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/splits/generate.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "tools/splits/shapes.h"
#include "tools/splits/utf8.h"

namespace splits {

bool Generator::Load(const Inputs& in, std::string* error) {
    if (!LoadFullCodes(in.rimePath, &codes_, error)) return false;
    if (!LoadLevelOne(in.rimePath, &levelOne_, error)) return false;
    if (!LoadStrokes(in.strokesPath, &strokes_, error)) return false;
    if (!LoadUnihan(in.unihanDir, &unihan_, error)) return false;
    if (!in.chisePath.empty() && !LoadIds(in.chisePath, &ids_, error)) return false;
    const std::string d = in.dataDir + "/";
    if (!knowledge_.LoadRoots(d + "roots86.tsv", error)) return false;
    if (!knowledge_.LoadComponents(d + "components.tsv", strokes_, error)) return false;
    if (!knowledge_.LoadComponents(d + "curated.tsv", strokes_, error)) return false;
    if (!knowledge_.LoadLookalikes(d + "lookalikes.tsv", error)) return false;
    if (!knowledge_.LoadRadicals(d + "radicals.tsv", error)) return false;
    splitter_ = std::make_unique<Splitter>(knowledge_);
    outlinesDir_ = in.outlinesDir;
    list_ = ListCharacters(unihan_);
    return true;
}

bool Generator::PartStrokes(const IdsPart& part, int depth, std::string* out) const {
    if (depth > 6) return false;
    if (part.sub) {
        const char32_t op = part.sub->op;
        if (op != U'⿰' && op != U'⿱' && op != U'⿲' && op != U'⿳') return false;
        std::string all;
        for (const IdsPart& p : part.sub->parts) {
            std::string s;
            if (!PartStrokes(p, depth + 1, &s)) return false;
            all += s;
        }
        *out = all;
        return true;
    }
    const auto it = strokes_.find(part.ch);
    if (part.ch == 0 || it == strokes_.end()) return false;
    *out = it->second;
    return true;
}

void Generator::CutsOf(char32_t c, int offset, int depth, std::vector<int>* cuts) const {
    const auto it = ids_.find(c);
    const auto st = strokes_.find(c);
    if (it == ids_.end() || st == strokes_.end() || depth > 6) return;
    const Ids& ids = *it->second;
    if (ids.op != U'⿰' && ids.op != U'⿱' && ids.op != U'⿲' && ids.op != U'⿳') return;
    std::vector<std::string> parts;
    std::string all;
    for (const IdsPart& p : ids.parts) {
        std::string s;
        if (!PartStrokes(p, 0, &s)) return;
        parts.push_back(s);
        all += s;
    }
    if (all != st->second) return;
    int at = offset;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) cuts->push_back(at);
        if (ids.parts[i].ch) CutsOf(ids.parts[i].ch, at, depth + 1, cuts);
        at += static_cast<int>(parts[i].size());
    }
}

CharacterFacts Generator::Facts(char32_t c) const {
    CharacterFacts f;
    f.ch = c;
    if (auto it = strokes_.find(c); it != strokes_.end()) f.strokes = it->second;
    if (auto it = codes_.find(c); it != codes_.end()) f.code = it->second;
    // The radical of a character made of more than its radical is one of its parts.
    if (auto it = unihan_.radicals.find(c); it != unihan_.radicals.end())
        for (const auto& [radical, rest] : it->second)
            if (rest > 0) f.radicals.push_back(radical);
    if (auto it = ids_.find(c); it != ids_.end()) {
        const char32_t op = it->second->op;
        f.structure = (op == U'⿰' || op == U'⿲') ? 1 : (op == U'⿱' || op == U'⿳') ? 2 : 3;
        CutsOf(c, 0, 0, &f.cuts);
        std::sort(f.cuts.begin(), f.cuts.end());
    }
    // Outlines written in another order than the stroke table say nothing of its strokes.
    if (!LoadMedians(outlinesDir_, c, &f.medians) || f.medians.size() != f.strokes.size()) f.medians.clear();
    return f;
}

Outcome Generator::SplitOf(char32_t c) const { return splitter_->Run(Facts(c)); }

int Generator::ApplyShapes(char32_t c, Split* split) const {
    const auto own = strokes_.find(c);
    if (outlinesDir_.empty() || own == strokes_.end()) return 0;
    // Where a later piece writes its roots into each other (戍 in 蔑), the roots
    // before it still take their strokes one after the other.
    // A split that gives each stroke its root leaves the runs alone.
    const std::vector<std::string> runs =
        StrokeRuns(*split, own->second).empty() && !AssignedStrokes(*split, own->second).empty()
            ? std::vector<std::string>{}
            : LeadingRuns(*split, own->second);
    if (runs.empty()) return 0;
    std::vector<Median> medians;
    if (!LoadMedians(outlinesDir_, c, &medians) || medians.size() != own->second.size()) return 0;
    int settled = 0;
    size_t at = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const std::vector<Median> part(medians.begin() + static_cast<long>(at),
                                       medians.begin() + static_cast<long>(at + runs[i].size()));
        at += runs[i].size();
        const Root* shown = RootByShape(knowledge_, split->roots[i], runs[i], part);
        if (shown == split->roots[i]) continue;
        split->roots[i] = shown;
        ++settled;
    }
    return settled;
}

const Results& Generator::RunAll() {
    if (ran_) return results_;
    ran_ = true;
    std::vector<char32_t> order = list_;
    auto strokeCount = [&](char32_t c) {
        const auto it = strokes_.find(c);
        return it == strokes_.end() ? 0 : it->second.size();
    };
    std::stable_sort(
        order.begin(), order.end(), [&](char32_t a, char32_t b) { return strokeCount(a) < strokeCount(b); });
    std::map<char32_t, Result> byChar;
    for (char32_t c : order) {
        Result r;
        r.ch = c;
        if (auto it = codes_.find(c); it != codes_.end()) r.code = it->second;
        r.gb2312 = IsGb2312Hanzi(c);
        if (auto it = unihan_.tghLevel.find(c); it != unihan_.tghLevel.end()) r.tghLevel = it->second;
        const Root* self = knowledge_.RootOfChar(c);
        r.isRoot = self != nullptr;
        r.keyName = self != nullptr && self->kind == 'N';
        r.levelOne = std::find(levelOne_.begin(), levelOne_.end(), c) != levelOne_.end();
        r.outcome = r.code.empty() ? Outcome{Status::kNone, {}, {}, "no full code"} : SplitOf(c);
        if (r.outcome.status != Status::kNone && !r.isRoot) r.shapeDecided = ApplyShapes(c, &r.outcome.chosen);
        if (r.outcome.status == Status::kVerified && !r.isRoot)
            splitter_->AddCharacter(Encode(c), r.outcome.chosen, strokes_.at(c));
        byChar[c] = std::move(r);
    }
    for (auto& [c, r] : byChar) results_.push_back(std::move(r));
    return results_;
}

std::string Generator::Explain(char32_t c, size_t limit) {
    RunAll();
    std::ostringstream s;
    const CharacterFacts f = Facts(c);
    s << Encode(c) << " code " << f.code << " strokes " << f.strokes << " structure " << f.structure << " cuts";
    for (int x : f.cuts) s << ' ' << x;
    s << "\n";
    const Outcome o = splitter_->Run(f);
    s << "  chosen: " << o.chosen.Glyphs() << " ["
      << (o.status == Status::kVerified ? "verified"
          : o.status == Status::kTie    ? "tie"
                                        : "none: " + o.why)
      << "]\n";
    s << "  chosen pieces:";
    for (int u : o.chosen.unitSizes) s << ' ' << u;
    s << (o.chosen.radicalAlone ? ", radical alone" : o.chosen.hasRadical ? ", radical" : "") << "\n";
    for (const Split& r : o.rivals) s << "  rival: " << r.Glyphs() << "\n";
    for (const Split& a : splitter_->All(f, limit)) {
        s << "  valid: " << a.Glyphs() << " (" << a.Keys() << ", pieces";
        for (int u : a.unitSizes) s << ' ' << u;
        s << (a.radicalAlone ? ", radical alone"
              : a.hasRadical ? ", radical"
                             : "")
          << ", structure " << a.structure << ")\n";
    }
    if (o.status == Status::kNone)
        for (const Split& a : splitter_->All(f, 6, true))
            s << "  keys fit: " << a.Glyphs() << " (" << a.Keys() << ")\n";
    return s.str();
}

std::vector<std::string> StrokeRuns(const Split& split, const std::string& strokes) {
    if (split.rootSizes.size() != split.roots.size()) return {};
    std::vector<std::string> runs;
    size_t at = 0;
    for (size_t i = 0; i < split.roots.size(); ++i) {
        const size_t n = static_cast<size_t>(split.rootSizes[i]);
        if (n == 0 || at + n > strokes.size()) return {};
        const std::string run = strokes.substr(at, n);
        bool known = false;
        for (const Variant& v : split.roots[i]->variants) known = known || (v.tail.empty() && v.head == run);
        if (!known) return {};
        runs.push_back(run);
        at += n;
    }
    if (at != strokes.size()) return {};
    return runs;
}

std::vector<std::string> LeadingRuns(const Split& split, const std::string& strokes) {
    std::vector<std::string> runs;
    if (split.rootSizes.size() != split.roots.size()) return runs;
    size_t at = 0;
    for (size_t i = 0; i < split.roots.size(); ++i) {
        const size_t n = static_cast<size_t>(split.rootSizes[i]);
        if (n == 0 || at + n > strokes.size()) break;
        const std::string run = strokes.substr(at, n);
        bool known = false;
        for (const Variant& v : split.roots[i]->variants) known = known || (v.tail.empty() && v.head == run);
        if (!known) break;
        runs.push_back(run);
        at += n;
    }
    return runs;
}

std::vector<std::string> AssignedStrokes(const Split& split, const std::string& strokes) {
    if (split.strokeRoots.size() != strokes.size() || split.roots.empty()) return {};
    std::vector<std::string> parts(split.roots.size());
    for (size_t s = 0; s < strokes.size(); ++s) {
        const int r = split.strokeRoots[s];
        if (r < 0 || r >= static_cast<int>(parts.size())) return {};
        parts[static_cast<size_t>(r)] += strokes[s];
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        bool known = false;
        for (const Variant& v : split.roots[i]->variants) known = known || v.all() == parts[i];
        if (!known) return {};
    }
    return parts;
}

std::string FormatLine(char32_t c, const std::string& code, const Outcome& o, const std::string& strokes) {
    std::string keys;
    for (const Root* r : o.chosen.roots) keys += r->key;
    std::string runs;
    for (const std::string& run : StrokeRuns(o.chosen, strokes)) runs += (runs.empty() ? "" : " ") + run;
    if (runs.empty() && !AssignedStrokes(o.chosen, strokes).empty() && o.chosen.roots.size() <= 35) {
        runs = "=";
        for (int r : o.chosen.strokeRoots) runs += static_cast<char>(r < 9 ? '1' + r : 'a' + (r - 9));
    }
    return Encode(c) + "\t" + code + "\t" + o.chosen.Glyphs() + "\t" + keys + "\t" +
           (o.status == Status::kTie ? "tie" : "verified") + "\t" + (runs.empty() ? "-" : runs) + "\n";
}

std::string FormatTable(const Results& results, const CodeMap& strokes) {
    std::string out;
    for (const Result& r : results) {
        if (r.outcome.status == Status::kNone) continue;
        const auto it = strokes.find(r.ch);
        out += FormatLine(r.ch, r.code, r.outcome, it == strokes.end() ? std::string() : it->second);
    }
    return out;
}

namespace {

struct Tally {
    int total = 0, verified = 0, tie = 0, none = 0, lookalike = 0;
    void Add(const Result& r) {
        ++total;
        if (r.outcome.status == Status::kVerified) ++verified;
        if (r.outcome.status == Status::kTie) ++tie;
        if (r.outcome.status == Status::kNone) ++none;
        if (r.outcome.status != Status::kNone && r.outcome.chosen.lookalikeDefault) ++lookalike;
    }
};

std::string Percent(int part, int whole) {
    if (whole == 0) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f%%", 100.0 * part / whole);
    return buf;
}

}  // namespace

std::string Generator::Summary(const Results& results) const {
    Tally gb;
    for (const Result& r : results)
        if (r.gb2312) gb.Add(r);
    std::ostringstream s;
    s << "GB2312 verified " << gb.verified << " / " << gb.total << " (" << Percent(gb.verified, gb.total) << "), ties "
      << gb.tie << ", fallbacks " << gb.none;
    return s.str();
}

std::string Generator::FormatReport(const Results& results) const {
    std::map<std::string, Tally> groups;
    const char* order[] = {"GB2312 characters",
                           "key-name characters",
                           "level-one characters (one-letter code)",
                           "characters that are roots",
                           "common characters (kTGH level 1)",
                           "all list characters"};
    for (const Result& r : results) {
        if (r.gb2312) groups[order[0]].Add(r);
        if (r.keyName) groups[order[1]].Add(r);
        if (r.levelOne) groups[order[2]].Add(r);
        if (r.isRoot) groups[order[3]].Add(r);
        if (r.tghLevel == 1) groups[order[4]].Add(r);
        groups[order[5]].Add(r);
    }
    std::ostringstream s;
    s << "# Root splits: coverage\n\n"
      << "The list characters are the GB2312 hanzi and the kTGH characters GBK can encode.\n"
      << "A split is written only when it reproduces the character's full code by the 86 encoding rules.\n"
      << "`verified`: the splitting rules pick one split; `tie`: several splits rank equally (the first is "
         "written);\nfallback: no split reproduces the code, so the picture shows the character and its code only.\n\n"
      << "| group | characters | verified | tie | fallback | verified share | look-alike preference |\n"
      << "|---|---:|---:|---:|---:|---:|---:|\n";
    for (const char* name : order) {
        const Tally& t = groups[name];
        s << "| " << name << " | " << t.total << " | " << t.verified << " | " << t.tie << " | " << t.none << " | "
          << Percent(t.verified, t.total) << " | " << t.lookalike << " |\n";
    }
    s << "\n\"look-alike preference\": splits in which at least one root was told apart from a root of the same key\n"
         "written with the same strokes (又 / 厶, 土 / 士, 己 / 巳 ...) only by our preference table, not by a\n"
         "component we know or by the character's radical.\n";
    int structured = 0, cut = 0;
    for (const Result& r : results) {
        structured += r.outcome.status != Status::kNone && r.outcome.chosen.followsStructure;
        cut += r.outcome.searchCut;
    }
    int complete = 0, inRuns = 0, shaped = 0, curated = 0;
    for (const Result& r : results) {
        if (r.outcome.status == Status::kNone) continue;
        const auto st = strokes_.find(r.ch);
        const std::string own = st == strokes_.end() ? std::string() : st->second;
        const bool runs = !StrokeRuns(r.outcome.chosen, own).empty();
        inRuns += runs;
        complete += runs || !AssignedStrokes(r.outcome.chosen, own).empty();
        shaped += r.shapeDecided > 0;
        const Component* c = knowledge_.ComponentOf(Encode(r.ch));
        curated += c != nullptr && c->selfOnly && c->roots == r.outcome.chosen.roots;
    }
    int written = 0;
    for (const Result& r : results) written += r.outcome.status != Status::kNone;
    s << "\n## Strokes\n\nCharacters with a split: " << written << ".\n"
      << "Stroke-complete splits (every stroke of the character falls to exactly one root, and each root gets a "
         "way of writing it): "
      << complete << " (" << Percent(complete, written) << "); written one root after the "
      << "other in runs: " << inRuns
      << ", given as a root per stroke (frames, roots written into each other, listed pieces): " << complete - inRuns
      << ".\n"
      << "Splits whose look-alike roots the stroke outlines settled (王/龶, 土/士, 厂/𠂇/丆, 几/⺆, 阝/卩, 罒/皿): "
      << shaped << ".\nCharacters whose own split is listed (components.tsv and curated.tsv, `self`): " << curated
      << ".\n";
    s << "\nSplits that keep to the parts of an ideographic structure from the character database: " << structured
      << ".\nCharacters whose search stopped at its bound before trying every split: " << cut << ".\n";

    s << "\n## Ties\n\n| character | code | written | also reproduces the code |\n|---|---|---|---|\n";
    for (const Result& r : results) {
        if (r.outcome.status != Status::kTie) continue;
        std::string rivals;
        for (const Split& x : r.outcome.rivals) rivals += (rivals.empty() ? "" : "; ") + x.Glyphs();
        s << "| " << Encode(r.ch) << " | " << r.code << " | " << r.outcome.chosen.Glyphs() << " | " << rivals << " |\n";
    }

    // A component that is a character should be that character's own split.
    std::string unused;
    for (const Component& c : knowledge_.components()) {
        const char32_t ch = SingleCodePoint(c.name);
        if (ch == 0 || !codes_.count(ch)) continue;
        const Outcome o = SplitOf(ch);
        if (o.status == Status::kNone || o.chosen.roots != c.roots) unused += " " + c.name;
    }
    if (!unused.empty()) s << "\n## Components not taken for their own character\n\n" << unused.substr(1) << "\n";
    // A component used inside other characters should not share its strokes and
    // its first keys with another character: the code could not tell them apart.
    std::map<std::string, std::vector<char32_t>> byStrokes;
    for (char32_t c : list_)
        if (auto it = strokes_.find(c); it != strokes_.end()) byStrokes[it->second].push_back(c);
    std::string shared;
    for (const Component& c : knowledge_.components()) {
        if (c.selfOnly) continue;
        std::string keys;
        for (const Root* r : c.roots) keys += r->key;
        for (char32_t other : byStrokes[c.strokes]) {
            const auto code = codes_.find(other);
            if (Encode(other) == c.name || code == codes_.end() || code->second.compare(0, 2, keys, 0, 2) != 0)
                continue;
            shared += " " + c.name + "(" + Encode(other) + ")";
        }
    }
    if (!shared.empty())
        s << "\n## Components written like other characters with the same keys\n\n" << shared.substr(1) << "\n";

    s << "\n## Fallbacks\n\n";
    std::map<std::string, std::string> gbByReason, otherByReason;
    for (const Result& r : results) {
        if (r.outcome.status != Status::kNone) continue;
        (r.gb2312 ? gbByReason : otherByReason)[r.outcome.why] += Encode(r.ch);
    }
    for (const auto* part : {&gbByReason, &otherByReason}) {
        s << (part == &gbByReason ? "### GB2312 characters\n\n" : "\n### Other list characters\n\n");
        s << "| reason | count | characters |\n|---|---:|---|\n";
        for (const auto& [why, chars] : *part)
            s << "| " << why << " | " << Decode(chars).size() << " | " << chars << " |\n";
    }
    return s.str();
}

}  // namespace splits

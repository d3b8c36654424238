// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/databuilder/model.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "dictionary/dictionary.h"
#include "platform/gbk.h"
#include "tools/splits/sources.h"

namespace databuilder {

int ZoneRank(char key) {
    const size_t pos = kZoneOrder.find(key);
    return pos == std::string_view::npos ? 25 : static_cast<int>(pos);
}

int ZoneOf(char key) {
    const int rank = ZoneRank(key);
    return rank < 25 ? rank / 5 + 1 : 0;
}

bool ZoneLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return ZoneRank(x) < ZoneRank(y); });
}

namespace {

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

bool AllLetters(std::string_view code) {
    return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string_view StripCr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

bool ParseDictionary(std::istream& in, std::vector<SourceEntry>& out, std::string& error) {
    out.clear();
    std::string raw;
    int lineNo = 0;
    bool inBody = false;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string_view line = StripCr(raw);
        if (!inBody) {
            if (line == "...") inBody = true;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        const auto fields = SplitTabs(line);
        if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) {
            error = "line " + std::to_string(lineNo) + ": an entry needs a text and a code";
            return false;
        }
        SourceEntry e;
        e.text = std::string(fields[0]);
        e.code = std::string(fields[1]);
        if (fields.size() > 2 && !fields[2].empty()) e.weight = std::strtod(std::string(fields[2]).c_str(), nullptr);
        e.line = lineNo;
        out.push_back(std::move(e));
    }
    if (!inBody) {
        error = "no \"...\" line ends the header";
        return false;
    }
    return true;
}

std::map<std::string, std::string> StrokeTable(const std::vector<SourceEntry>& entries) {
    std::map<std::string, std::string> strokes;
    for (const SourceEntry& e : entries) {
        if (CodePointCount(e.text) != 1) continue;
        std::string digits = splits::StrokeDigits(e.code);
        if (!digits.empty()) strokes[e.text] = std::move(digits);
    }
    return strokes;
}

size_t CodePointCount(std::string_view utf8) {
    return static_cast<size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool IsGb2312Hanzi(std::string_view gbk2) {
    if (gbk2.size() != 2) return false;
    const auto lead = static_cast<unsigned char>(gbk2[0]);
    const auto trail = static_cast<unsigned char>(gbk2[1]);
    if (lead < 0xB0 || lead > 0xF7 || trail < 0xA1 || trail > 0xFE) return false;
    return !(lead == 0xD7 && trail > 0xF9);  // the last five cells of row 55 are empty
}

std::string TwoByteGbk(std::string_view utf8) {
    std::string bytes;
    if (!gbk::FromUtf8Strict(utf8, bytes) || bytes.size() != 2 * CodePointCount(utf8)) return {};
    return bytes;
}

const CharRecord* CodeTable::find(std::string_view utf8) const {
    const auto it = index.find(std::string(utf8));
    return it == index.end() ? nullptr : &records[it->second];
}

CodeTable DeriveCodeTable(const std::vector<SourceEntry>& entries) {
    struct Code {
        std::string code;
        double weight;
        int line;
    };
    struct Char {
        std::string gbk;
        std::vector<Code> codes;  // file order
        double weight = 0;
    };
    std::map<std::string, Char> chars;  // UTF-8 -> codes
    for (const SourceEntry& e : entries) {
        if (CodePointCount(e.text) != 1 || !AllLetters(e.code) || e.code.size() > 4 || e.code[0] == 'z') continue;
        auto it = chars.find(e.text);
        if (it == chars.end()) {
            std::string bytes = TwoByteGbk(e.text);
            if (bytes.empty()) continue;
            it = chars.emplace(e.text, Char{std::move(bytes), {}, e.weight}).first;
        }
        it->second.codes.push_back({e.code, e.weight, e.line});
        it->second.weight = std::max(it->second.weight, e.weight);
    }

    CodeTable table;
    for (const auto& [utf8, c] : chars) {
        std::string full;
        for (size_t len : {size_t{4}, size_t{3}}) {
            for (const Code& code : c.codes) {
                if (code.code.size() == len) {
                    full = code.code;
                    break;
                }
            }
            if (!full.empty()) break;
        }
        if (full.empty()) {
            table.withoutFullCode.push_back(utf8);
            continue;
        }
        CharRecord r;
        r.utf8 = utf8;
        r.gbk = c.gbk;
        r.fullCode = full;
        r.gb2312 = IsGb2312Hanzi(c.gbk);
        r.weight = c.weight;
        table.records.push_back(std::move(r));
    }
    std::sort(table.records.begin(), table.records.end(), [](const CharRecord& a, const CharRecord& b) {
        return a.gbk < b.gbk;
    });
    for (size_t i = 0; i < table.records.size(); ++i) table.index.emplace(table.records[i].utf8, i);

    // Candidates for each short code, by level.
    struct Candidate {
        size_t record;
        double weight;
        int line;
    };
    std::map<std::string, std::vector<Candidate>> candidates;
    for (size_t i = 0; i < table.records.size(); ++i) {
        const CharRecord& r = table.records[i];
        for (const Code& code : chars.at(r.utf8).codes) {
            const std::string& k = code.code;
            const bool prefix = k.size() < r.fullCode.size() && r.fullCode.compare(0, k.size(), k) == 0;
            if (k.size() == 1 || (k.size() <= 3 && prefix)) {
                candidates[k].push_back({i, code.weight, code.line});
            } else if (k.size() <= 3 && k != r.fullCode) {
                table.toleranceCodes.emplace_back(r.utf8, k);
            }
        }
    }
    for (auto& [code, list] : candidates) {
        std::stable_sort(list.begin(), list.end(), [&](const Candidate& a, const Candidate& b) {
            const bool ga = table.records[a.record].gb2312, gb = table.records[b.record].gb2312;
            if (ga != gb) return ga;
            if (a.weight != b.weight) return a.weight > b.weight;
            return a.line < b.line;
        });
        bool given = false;
        for (const Candidate& c : list) {
            CharRecord& r = table.records[c.record];
            std::string& slot = code.size() == 1 ? r.shortCode1 : code.size() == 2 ? r.shortCode2 : r.shortCode3;
            if (!given && slot.empty()) {
                slot = code;
                given = true;
            } else if (slot != code) {
                table.lostShortCodes.emplace_back(r.utf8, code);
            }
        }
    }
    return table;
}

std::string WordCodeByRule(const std::vector<std::string>& f) {
    // The drill's own rule, so that a listed word's code is the one the drill asks for.
    if (f.size() < 2) return {};
    const dictionary::WordRule& rule = *dictionary::WordRuleOf(dictionary::WordModeOf(f.size()));
    return dictionary::ComposeWordCode(rule, [&](const dictionary::WordRule::Piece& p) -> std::optional<std::string> {
        const size_t i = p.character < 0 ? f.size() - 1 : static_cast<size_t>(p.character);
        if (i >= f.size()) return std::nullopt;
        return f[i];
    });
}

bool ParseTgh(std::istream& in, std::vector<TghEntry>& out, std::string& error) {
    out.clear();
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string_view line = StripCr(raw);
        if (line.empty() || line.front() == '#') continue;
        const auto fields = SplitTabs(line);
        if (fields.size() < 3 || fields[1] != "kTGH") continue;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        if (fields[0].substr(0, 2) != "U+") {
            error = where + "expected a code point U+XXXX";
            return false;
        }
        char* end = nullptr;
        const std::string hex(fields[0].substr(2));
        const unsigned long cp = std::strtoul(hex.c_str(), &end, 16);
        if (hex.empty() || *end || cp == 0 || cp > 0x10FFFF) {
            error = where + "bad code point";
            return false;
        }
        // The value may list several "year:index" pairs; the 2013 list is the one.
        std::istringstream values{std::string(fields[2])};
        std::string value;
        int index = 0;
        while (values >> value) {
            if (value.rfind("2013:", 0) == 0) index = std::atoi(value.c_str() + 5);
        }
        if (index <= 0) {
            error = where + "no 2013 index";
            return false;
        }
        TghEntry e;
        gbk::AppendUtf8(e.utf8, static_cast<uint32_t>(cp));
        e.index = index;
        out.push_back(std::move(e));
    }
    std::stable_sort(out.begin(), out.end(), [](const TghEntry& a, const TghEntry& b) { return a.index < b.index; });
    return true;
}

int TghLevel(int index) { return index <= 3500 ? 1 : index <= 6500 ? 2 : 3; }

bool ParseLevelTwoTable(std::istream& in, std::map<std::string, std::string>& grid, std::string& error) {
    grid.clear();
    std::string raw;
    int lineNo = 0;
    std::string seen;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string_view line = StripCr(raw);
        if (line.empty() || line.front() == '#') continue;
        const auto fields = SplitTabs(line);
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (fields.size() != 2 || fields[0].size() != 1 || ZoneOf(fields[0][0]) == 0)
            return fail("expected key<TAB>25 characters");
        const char first = fields[0][0];
        if (seen.find(first) != std::string::npos) return fail(std::string(1, first) + " is given twice");
        seen += first;
        // One UTF-8 sequence per character: a lead byte and its continuation bytes.
        std::vector<std::string> chars;
        for (const char c : fields[1]) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 || chars.empty()) chars.emplace_back();
            chars.back() += c;
        }
        if (chars.size() != kZoneOrder.size()) return fail("expected 25 characters");
        for (size_t i = 0; i < kZoneOrder.size(); ++i)
            if (chars[i] != "〇") grid[std::string{first, kZoneOrder[i]}] = chars[i];
    }
    return true;
}

bool ApplyLevelTwoTable(CodeTable& table, const std::map<std::string, std::string>& grid,
                        std::vector<std::string>& changes, std::string& error) {
    std::map<std::string, std::string> holder;  // code -> character of the source table
    for (const CharRecord& r : table.records)
        if (!r.shortCode2.empty()) holder[r.shortCode2] = r.utf8;
    for (const auto& [code, ch] : grid) {
        const CharRecord* r = table.find(ch);
        if (!r) {
            error = "the level-two character " + ch + " (" + code + ") is not in the code table";
            return false;
        }
        if (r->fullCode.compare(0, 2, code) != 0) {
            error =
                "the level-two character " + ch + " has the full code " + r->fullCode + ", not one starting " + code;
            return false;
        }
    }
    for (CharRecord& r : table.records) {
        const std::string before = r.shortCode2;
        r.shortCode2.clear();
        const auto it = grid.find(r.fullCode.substr(0, 2));
        if (it != grid.end() && it->second == r.utf8) r.shortCode2 = it->first;
        if (!before.empty() && r.shortCode2.empty() && !grid.count(before))
            changes.push_back(before + " left empty, not " + r.utf8);
    }
    for (const auto& [code, ch] : grid) {
        const auto was = holder.find(code);
        if (was == holder.end())
            changes.push_back(code + " " + ch + ", not empty");
        else if (was->second != ch)
            changes.push_back(code + " " + ch + ", not " + was->second);
    }
    return true;
}

bool ParseCharRoots(std::istream& in, std::map<std::string, char>& rootKey, std::string& error) {
    rootKey.clear();
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string_view line = StripCr(raw);
        if (line.empty() || line.front() == '#') continue;
        const auto fields = SplitTabs(line);
        if (fields.size() != 2 || fields[0].size() != 1 || ZoneOf(fields[0][0]) == 0) {
            error = "line " + std::to_string(lineNo) + ": expected key<TAB>roots";
            return false;
        }
        std::istringstream roots{std::string(fields[1])};
        std::string root;
        while (roots >> root) {
            if (CodePointCount(root) != 1) {
                error = "line " + std::to_string(lineNo) + ": \"" + root + "\" is not one character";
                return false;
            }
            rootKey[root] = fields[0][0];
        }
    }
    return true;
}

namespace {

struct Word {
    std::string text;
    std::set<std::string> codes;
    double weight = 0;
    int line = 0;
};

// Keeps the characters that have a record and sorts them by a code, in zone order.
std::vector<std::string> ByCode(const CodeTable& table, bool (*member)(const CharRecord&),
                                const std::string CharRecord::*code) {
    std::vector<const CharRecord*> picked;
    for (const CharRecord& r : table.records)
        if (r.gb2312 && member(r)) picked.push_back(&r);
    std::stable_sort(picked.begin(), picked.end(), [&](const CharRecord* a, const CharRecord* b) {
        if (a->*code != b->*code) return ZoneLess(a->*code, b->*code);
        return a->gbk < b->gbk;
    });
    std::vector<std::string> out;
    for (const CharRecord* r : picked) out.push_back(r->utf8);
    return out;
}

}  // namespace

PracticeLists BuildLists(const CodeTable& table, const std::vector<SourceEntry>& entries,
                         const std::vector<TghEntry>& tgh, const std::map<std::string, char>& rootKey,
                         const ListOptions& options) {
    PracticeLists lists;
    lists.level1 = ByCode(
        table, [](const CharRecord& r) { return !r.shortCode1.empty(); }, &CharRecord::shortCode1);
    lists.level2 = ByCode(
        table,
        [](const CharRecord& r) { return r.shortCode1.empty() && !r.shortCode2.empty(); },
        &CharRecord::shortCode2);
    lists.level3 = ByCode(
        table,
        [](const CharRecord& r) { return r.shortCode1.empty() && r.shortCode2.empty() && !r.shortCode3.empty(); },
        &CharRecord::shortCode3);
    lists.fullOnly = ByCode(
        table,
        [](const CharRecord& r) { return r.shortCode1.empty() && r.shortCode2.empty() && r.shortCode3.empty(); },
        &CharRecord::fullCode);

    std::set<std::string> keyNames;
    for (char key : kZoneOrder) {
        const CharRecord* best = nullptr;
        for (const CharRecord& r : table.records) {
            if (r.gb2312 && r.fullCode == std::string(4, key) && (!best || r.weight > best->weight)) best = &r;
        }
        if (best) {
            lists.keyNames.push_back(best->utf8);
            keyNames.insert(best->utf8);
        } else {
            lists.problems.push_back(std::string("no key-name character for key ") + key);
        }
    }

    for (const auto& [root, key] : rootKey) {
        const CharRecord* r = table.find(root);
        if (r && r->fullCode[0] != key)
            lists.problems.push_back("root " + root + " is listed on key " + key + " but its code is " + r->fullCode);
    }

    for (const TghEntry& e : tgh) {
        const CharRecord* r = table.find(e.utf8);
        const int level = TghLevel(e.index);
        if (!r) {
            // Characters GBK lacks are expected to be missing; others are worth a word.
            if (!TwoByteGbk(e.utf8).empty())
                lists.problems.push_back("kTGH character " + e.utf8 + " has no code in the table");
            continue;
        }
        if (level == 1) {
            lists.common.push_back(r->utf8);
            const auto root = rootKey.find(r->utf8);
            const bool isRoot = root != rootKey.end() && root->second == r->fullCode[0];
            if ((isRoot && !keyNames.count(r->utf8)) || r->fullCode.size() < 4) lists.difficult.push_back(r->utf8);
        } else {
            lists.uncommon.push_back(r->utf8);
        }
    }

    // Words: one entry per text, all of its codes, its highest weight and first line.
    std::vector<Word> words;
    std::unordered_map<std::string, size_t> wordIndex;
    for (const SourceEntry& e : entries) {
        if (CodePointCount(e.text) < 2) continue;
        auto [it, fresh] = wordIndex.emplace(e.text, words.size());
        if (fresh) words.push_back(Word{e.text, {}, e.weight, e.line});
        Word& w = words[it->second];
        w.codes.insert(e.code);
        w.weight = std::max(w.weight, e.weight);
    }
    std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
        if (a.weight != b.weight) return a.weight > b.weight;
        return a.line < b.line;
    });
    for (const Word& w : words) {
        const std::string bytes = TwoByteGbk(w.text);
        if (bytes.empty()) continue;
        std::vector<std::string> fullCodes;
        bool usable = true;
        for (size_t i = 0; i < bytes.size() && usable; i += 2) {
            const std::string ch = gbk::ToUtf8(std::string_view(bytes).substr(i, 2));
            const CharRecord* r = table.find(ch);
            usable = IsGb2312Hanzi(bytes.substr(i, 2)) && r;
            if (usable) fullCodes.push_back(r->fullCode);
        }
        if (!usable) continue;
        const std::string rule = WordCodeByRule(fullCodes);
        if (w.codes.size() != 1 || *w.codes.begin() != rule) {
            std::string seen;
            for (const std::string& c : w.codes) seen += (seen.empty() ? "" : ",") + c;
            lists.ruleMismatches.push_back(w.text + " " + seen + " " + rule);
            continue;
        }
        const size_t n = fullCodes.size();
        auto& list = n == 2 ? lists.words2 : n == 3 ? lists.words3 : n == 4 ? lists.words4 : lists.wordsLong;
        const size_t cap = n == 2   ? options.maxWords2
                           : n == 3 ? options.maxWords3
                           : n == 4 ? options.maxWords4
                                    : options.maxWordsLong;
        if (list.size() < cap) list.push_back(w.text);
    }
    return lists;
}

std::vector<ListFile> ListFiles(const PracticeLists& l) {
    using namespace app::item_mode;
    return {
        {"按码分类/1.txt", kCharacters, &l.level1},
        {"按码分类/2.txt", kCharacters, &l.level2},
        {"按码分类/3.txt", kCharacters, &l.level3},
        {"按码分类/4.txt", kCharacters, &l.fullOnly},
        {"键名字/1.txt", kCharacters, &l.keyNames},
        {"常用字/1.txt", kCharacters, &l.common},
        {"非常用字/1.txt", kCharacters, &l.uncommon},
        {"疑难字/1.txt", kCharacters, &l.difficult},
        {"两字词/1.txt", kWords2, &l.words2},
        {"三字词/1.txt", kWords3, &l.words3},
        {"四字词/1.txt", kWords4, &l.words4},
        {"多字词/vorel.txt", kLongWords, &l.wordsLong},
    };
}

std::string EncodeList(const std::vector<std::string>& items, int mode) {
    std::string out;
    for (const std::string& item : items) {
        const std::string bytes = TwoByteGbk(item);
        if (bytes.empty()) continue;
        if (mode >= app::item_mode::kCharacters && mode <= app::item_mode::kWords4 &&
            bytes.size() != static_cast<size_t>(2 * mode))
            continue;
        out += bytes;
        if (mode == app::item_mode::kLongWords) out += "\r\n";
    }
    return out;
}

std::vector<std::string> ListCharacters(const PracticeLists& lists) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const ListFile& f : ListFiles(lists)) {
        for (const std::string& item : *f.items) {
            const std::string bytes = TwoByteGbk(item);
            for (size_t i = 0; i < bytes.size(); i += 2) {
                std::string ch = gbk::ToUtf8(std::string_view(bytes).substr(i, 2));
                if (seen.insert(ch).second) out.push_back(std::move(ch));
            }
        }
    }
    return out;
}

std::string SettingsIni() {
    return gbk::G(
        "[设置]\r\n"
        "标题=青禾五笔\r\n"
        "电话=\r\n"
        "其他=青禾码坊：五笔86字根与编码练习\r\n"
        "网址=\r\n");
}

}  // namespace databuilder

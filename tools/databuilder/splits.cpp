// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/databuilder/splits.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "tools/databuilder/model.h"

namespace databuilder {

bool IsNamedRootToken(const std::string& token) {
    // Kept in step with the splitter's table of the same name.
    static const char* const kTokens[] = {"亠口"};
    return std::any_of(std::begin(kTokens), std::end(kTokens), [&](const char* t) { return token == t; });
}

bool ParseSplits(std::istream& in, std::map<std::string, Split>& out, std::string& error) {
    out.clear();
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (raw.empty() || raw.front() == '#') continue;
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        std::vector<std::string> fields;
        std::istringstream cells(raw);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        if (!raw.empty() && raw.back() == '\t') fields.emplace_back();
        if (fields.size() != 5 && fields.size() != 6) return fail("expected 5 or 6 tab-separated fields");
        Split s;
        s.character = fields[0];
        s.fullCode = fields[1];
        s.keys = fields[3];
        if (CodePointCount(s.character) != 1) return fail("the first field must be one character");
        std::istringstream roots(fields[2]);
        for (std::string root; roots >> root;) {
            if (CodePointCount(root) != 1 && !IsNamedRootToken(root))
                return fail("root \"" + root + "\" is not one glyph");
            s.roots.push_back(root);
        }
        if (s.roots.empty()) return fail("no roots");
        if (s.keys.size() != s.roots.size() ||
            !std::all_of(s.keys.begin(), s.keys.end(), [](char c) { return ZoneOf(c) != 0; }))
            return fail("the keys must be one key letter per root");
        if (fields[4] == "tie") {
            s.tie = true;
        } else if (fields[4] != "verified") {
            return fail("status must be verified or tie");
        }
        if (fields.size() == 6 && !fields[5].empty() && fields[5][0] == '=') {
            const std::string assignment = fields[5].substr(1);
            std::vector<bool> used(s.roots.size(), false);
            for (char c : assignment) {
                const int index = c >= '1' && c <= '9' ? c - '1' : c >= 'a' && c <= 'z' ? c - 'a' + 9 : -1;
                if (index < 0 || index >= static_cast<int>(s.roots.size()))
                    return fail("stroke assignment names no root: " + std::string(1, c));
                used[static_cast<size_t>(index)] = true;
                s.strokeRoots.push_back(index);
            }
            if (std::find(used.begin(), used.end(), false) != used.end())
                return fail("stroke assignment leaves a root without a stroke");
        } else if (fields.size() == 6 && fields[5] != "-") {
            std::istringstream runs(fields[5]);
            for (std::string run; runs >> run;) {
                if (!std::all_of(run.begin(), run.end(), [](char c) { return c >= '1' && c <= '5'; }))
                    return fail("stroke runs must be digits 1 to 5");
                s.strokeRuns.push_back(run);
            }
            if (s.strokeRuns.size() != s.roots.size()) return fail("one stroke run per root, or \"-\"");
            for (size_t i = 0; i < s.strokeRuns.size(); ++i)
                s.strokeRoots.insert(s.strokeRoots.end(), s.strokeRuns[i].size(), static_cast<int>(i));
        }
        if (!out.emplace(s.character, s).second) return fail(s.character + " is given twice");
    }
    return true;
}

}  // namespace databuilder

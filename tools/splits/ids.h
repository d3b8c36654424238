// SPDX-License-Identifier: GPL-3.0-or-later
// Ideographic structures from the character database's
// "ideographic-structure" feature: an operator (U+2FF0..U+2FFB) and its parts,
// each a character or a nested structure.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace splits {

struct Ids;

struct IdsPart {
    char32_t ch = 0;           // 0 when the part is a nested structure or has no known character
    std::shared_ptr<Ids> sub;  // nested structure, when given in place
};

struct Ids {
    char32_t op = 0;
    std::vector<IdsPart> parts;
};

// Parses one value, e.g. "(?⿰ ?亻 ?吕)"; nullptr for forms we do not use.
std::shared_ptr<Ids> ParseIds(const std::string& value);

using IdsMap = std::unordered_map<char32_t, std::shared_ptr<Ids>>;

// Reads the feature file (a hash database keyed by "?X"). Characters outside
// Unicode keep their extended code points, so they never collide with real ones.
bool LoadIds(const std::string& path, IdsMap* map, std::string* error);

}  // namespace splits

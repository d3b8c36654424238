// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The character-code table: table visits, the lookup rule, the code category of
// single characters, the word-code rules and the lookup window.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/services.h"
#include "app/state.h"

namespace dictionary {

// One visit of the table: opened on construction, closed on destruction, so a
// visit never outlives its event handler.
class TableVisit {
public:
    TableVisit(app::ProgramState& st, app::Services& sv);
    ~TableVisit();
    TableVisit(const TableVisit&) = delete;
    TableVisit& operator=(const TableVisit&) = delete;

    bool opened() const { return opened_; }
    // Positions on the first record whose Character equals key (scan from record 1).
    bool LookUpCharacter(std::string_view key);
    // Reads a field of the found record; on a broken data file shows a message and
    // marks the visit broken (callers then abandon it).
    std::optional<std::string> Field(int number);
    bool broken() const { return broken_; }

private:
    app::Services& sv_;
    bool opened_ = false;
    bool broken_ = false;
};

// Path of the table file.
std::string TablePath(const app::ProgramState& st);
void ShowOpenFailure(app::Services& sv);

void ShowItemCode(app::ProgramState& st, app::Services& sv, const std::string& item);

// The word-code rule: which characters of a word give how many letters of their
// full codes, per item mode of the word lists. The data builder lists only words
// whose table code this rule gives.
struct WordRule {
    int mode;             // 2, 3, 4 or 99
    const char* heading;  // UTF-8, shown above the code
    struct Piece {
        int character;  // 0-based; -1 is the last character
        long letters;   // of its full code; a shorter code is taken whole
    } pieces[4];
    int count;
};
const WordRule* WordRuleOf(int mode);
// The mode of the list a word of n characters (n >= 2) is practised in.
int WordModeOf(size_t characters);
// The character a piece names in a word of two-byte GBK characters; empty when
// the word is too short to have it.
std::string PieceCharacter(std::string_view word, const WordRule::Piece& piece);
// The code by the rule: fullCodeOf(piece) gives the full code of the piece's
// character, or nullopt to add nothing for it.
template <typename FullCodeOf>
std::string ComposeWordCode(const WordRule& rule, FullCodeOf&& fullCodeOf) {
    std::string code;
    for (int i = 0; i < rule.count; ++i) {
        const WordRule::Piece& p = rule.pieces[i];
        if (const std::optional<std::string> full = fullCodeOf(p))
            code += full->substr(0, static_cast<size_t>(p.letters));
    }
    return code;
}

// Lookup window handlers.
void OpenLookupWindow(app::ProgramState& st, app::Services& sv);
void LookupWindowCreated(app::ProgramState& st, app::Services& sv);
void LookUpTypedCharacter(app::ProgramState& st, app::Services& sv);

}  // namespace dictionary

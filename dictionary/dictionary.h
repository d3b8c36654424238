// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The character-code table: table visits, the lookup rule, the code category of
// single characters, the word-code rules and the lookup window.
#include <optional>
#include <string>
#include <string_view>

#include "app/services.h"
#include "app/state.h"

namespace dictionary {

struct CharCodeRecord {
    std::string Character, ShortCode1, ShortCode2, ShortCode3, FullCode;
};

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

// Lookup window handlers.
void OpenLookupWindow(app::ProgramState& st, app::Services& sv);
void LookupWindowCreated(app::ProgramState& st, app::Services& sv);
void LookUpTypedCharacter(app::ProgramState& st, app::Services& sv);

}  // namespace dictionary

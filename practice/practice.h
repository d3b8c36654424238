// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The practice engine: list choice, item picking with diagrams, code entry,
// the key marker and the practice clock. Handlers read and write the program
// state and reach the outside only through the services.
#include <string>
#include <string_view>
#include <vector>

#include "app/services.h"
#include "app/state.h"
#include "platform/data_layout.h"

namespace practice {

// One of the twelve list buttons.
struct PracticeList {
    std::string_view button;  // control name in the main window (ui/layout.h)
    const char* folder;       // UTF-8 folder name beside the program
    const char* file;         // file name in it
    int mode;                 // ItemMode
};
const std::vector<PracticeList>& PracticeLists();
const PracticeList* FindPracticeList(std::string_view button);

// Path of a list relative to ProgramDir, as GBK with the native separator.
std::string ListRelativePath(const PracticeList& list);

// The text of a list file: the bytes before the first NUL or 0x1A.
void CutAtTextEnd(std::string& bytes);

void ResetPracticeCounters(app::ProgramState& st);
void ChoosePracticeList(app::ProgramState& st, app::Services& sv, const std::string& relativePath, int mode);

// Splits the multi-character list into its lines: every CR LF ends a line; text
// after the last CR LF counts only when it is not empty. No CR LF at all: no lines.
std::vector<std::string_view> SplitListLines(std::string_view text);

// Builds st.PracticeLines for st.PracticeText. Whoever replaces PracticeText calls
// it (ChoosePracticeList does); PickItem builds it too when it finds it stale.
void IndexPracticeLines(app::ProgramState& st);

// Line r (1-based) of the lines SplitListLines gives, found by walking the text
// from its start; r must be one of them. The index must give the same line.
std::string_view ListLineByScan(std::string_view text, long r);

// Picks CurrentItem for the modes that cut records; returns false when nothing is picked.
bool PickItem(app::ProgramState& st, RandomSource& random);

struct DiagramSlot {
    long start;   // 1-based byte position; 0 means "the last two bytes"
    long length;  // bytes; 0 means "the whole item"
    int x;
};
std::vector<DiagramSlot> DiagramSlots(int mode);
std::string SlotPiece(std::string_view item, const DiagramSlot& slot);

// The picture of a piece (platform/data_layout.h).
using platform::data_layout::DiagramPath;

void ShowNextItem(app::ProgramState& st, app::Services& sv);

// Frames the key of a letter (a text of at most one byte) on the keyboard canvas.
void MarkKey(app::Services& sv, std::string_view letter);
struct KeyCorner {
    bool found;
    int x, y;
};
KeyCorner KeyCornerOf(std::string_view letter);

// Character filter of the code box: true lets the character in.
bool CheckCodeCharacter(app::ProgramState& st, app::Services& sv, int code);

void TickPracticeClock(app::ProgramState& st, app::Services& sv);
long long SpeedPerMinute(int completedCount, int totalSeconds);
std::string TwoDigits(int value);

}  // namespace practice

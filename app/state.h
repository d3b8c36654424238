// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's whole state: one plain struct owned by the program entry and
// handed to every handler by reference. Texts are GBK bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace app {

// The values of ItemMode: what one item of the chosen list is.
namespace item_mode {
inline constexpr int32_t kNone = 0;        // no list chosen yet
inline constexpr int32_t kCharacters = 1;  // single characters, 2 bytes each
inline constexpr int32_t kWords2 = 2;      // words of 2, 3 or 4 characters, fixed records
inline constexpr int32_t kWords3 = 3;
inline constexpr int32_t kWords4 = 4;
inline constexpr int32_t kLongWords = 99;  // multi-character words, one per CR LF line
}  // namespace item_mode

// The line breaks of PracticeText for the multi-character list, found once when
// the list is read, so that a pick is one draw and one look-up. `text` and
// `size` name the text the index was built for: an index that does not match
// PracticeText is built again before it is used.
struct PracticeLineIndex {
    const char* text = nullptr;
    size_t size = 0;
    bool built = false;
    std::vector<uint32_t> breaks;  // byte position of the CR of every line-ending CR LF
};

struct ProgramState {
    // Practice state.
    std::string ProgramDir;           // executable directory, ending in the path separator
    std::string PracticeText;         // whole text of the list chosen last
    PracticeLineIndex PracticeLines;  // of PracticeText, for ItemMode 99
    int32_t ItemMode = item_mode::kNone;
    std::string CurrentItem;
    std::string ExpectedCode;
    int32_t CompletedCount = 0;
    int32_t ElapsedHours = 0;
    int32_t ElapsedMinutes = 0;
    int32_t ElapsedSeconds = 0;
    int32_t ElapsedTotalSeconds = 0;

    // Settings texts.
    std::string TitleSetting;
    std::string PhoneSetting;
    std::string OtherSetting;
    std::string WebAddressSetting;

    // Music and status messages.
    int32_t MusicOn = 0;
    std::vector<std::string> MusicFiles;
    int32_t StatusMessageIndex = 0;

    bool SetUpDone = false;  // first activation has run
};

}  // namespace app

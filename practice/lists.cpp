// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>

#include "dictionary/dictionary.h"
#include "platform/gbk.h"
#include "practice/practice.h"

namespace practice {

const std::vector<PracticeList>& PracticeLists() {
    using namespace ui::main;
    using namespace app::item_mode;
    static const std::vector<PracticeList> lists = {
        {kButtonShort1.name, "按码分类", "1.txt", kCharacters},
        {kButtonShort2.name, "按码分类", "2.txt", kCharacters},
        {kButtonShort3.name, "按码分类", "3.txt", kCharacters},
        {kButtonFullCode.name, "按码分类", "4.txt", kCharacters},
        {kButtonKeyNames.name, "键名字", "1.txt", kCharacters},
        {kButtonCommon.name, "常用字", "1.txt", kCharacters},
        {kButtonUncommon.name, "非常用字", "1.txt", kCharacters},
        {kButtonDifficult.name, "疑难字", "1.txt", kCharacters},
        {kButtonWords2.name, "两字词", "1.txt", kWords2},
        {kButtonWords3.name, "三字词", "1.txt", kWords3},
        {kButtonWords4.name, "四字词", "1.txt", kWords4},
        {kButtonWordsLong.name, "多字词", "vorel.txt", kLongWords},
    };
    return lists;
}

const PracticeList* FindPracticeList(std::string_view button) {
    for (const auto& l : PracticeLists())
        if (button == l.button) return &l;
    return nullptr;
}

std::string ListRelativePath(const PracticeList& list) {
    return gbk::G(list.folder) + platform::kPathSeparator + gbk::G(list.file);
}

void CutAtTextEnd(std::string& bytes) {
    // Two memchr calls, the second only up to the first hit: a search for either
    // byte at once would look at every byte twice, one call per byte.
    const char* const begin = bytes.data();
    size_t end = bytes.size();
    if (const void* nul = std::memchr(begin, '\0', end))
        end = static_cast<size_t>(static_cast<const char*>(nul) - begin);
    if (const void* eof = std::memchr(begin, '\x1A', end))
        end = static_cast<size_t>(static_cast<const char*>(eof) - begin);
    if (end == bytes.size()) return;
    bytes.resize(end);
    // A big file cut early should not keep its whole buffer alive.
    if (bytes.capacity() > 2 * bytes.size() + 4096) bytes.shrink_to_fit();
}

void ResetPracticeCounters(app::ProgramState& st) {
    st.CompletedCount = 0;
    st.ElapsedHours = 0;
    st.ElapsedMinutes = 0;
    st.ElapsedSeconds = 0;
    st.ElapsedTotalSeconds = 0;
}

void ChoosePracticeList(app::ProgramState& st, app::Services& sv, const std::string& relativePath, int mode) {
    // The old text goes first, so a large list never lives twice in memory.
    std::string().swap(st.PracticeText);
    st.PracticeLines = {};
    std::string text = sv.tk.readWholeFile(st.ProgramDir + relativePath);
    CutAtTextEnd(text);
    st.PracticeText = std::move(text);
    st.ItemMode = mode;
    if (mode == app::item_mode::kLongWords) IndexPracticeLines(st);
    ResetPracticeCounters(st);
    ShowNextItem(st, sv);
}

}  // namespace practice

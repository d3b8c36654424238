// SPDX-License-Identifier: GPL-3.0-or-later
// List-file reading and item cutting of every mode: CutAtTextEnd, SplitListLines,
// PickItem, the diagram slots and the picture path of each piece.
//
// Input (FuzzedDataProvider): the item mode, the list file bytes, then the
// random draws.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "app/state.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_random.h"
#include "platform/gbk.h"
#include "practice/practice.h"

namespace {

constexpr int kModes[] = {0, 1, 2, 3, 4, 99, 5, -1};

void checkCut(const std::string& file, const std::string& text) {
    const size_t end = file.find_first_of(std::string_view("\0\x1A", 2));
    FUZZ_CHECK(text == file.substr(0, end));
}

void checkLines(std::string_view text) {
    const auto lines = practice::SplitListLines(text);
    // No line break at all: no lines, not even one.
    if (gbk::Find(text, "\r\n") == 0) {
        FUZZ_CHECK(lines.empty());
        return;
    }
    FUZZ_CHECK(!lines.empty());
    // The lines are the pieces between the line breaks; a final empty piece
    // (the text ends with CR LF) is no line.
    auto pieces = gbk::Split(text, "\r\n");
    if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
    FUZZ_CHECK(lines.size() == pieces.size());
    for (size_t i = 0; i < lines.size(); ++i) FUZZ_CHECK(lines[i] == pieces[i]);
}

void checkPick(const std::string& text, int mode, FuzzedDataProvider& in) {
    app::ProgramState st;
    st.PracticeText = text;
    st.ItemMode = mode;
    st.CurrentItem = "previous";
    FuzzRandom random(in);
    const bool picked = practice::PickItem(st, random);

    if (mode >= 1 && mode <= 4) {
        FUZZ_CHECK(picked);
        FUZZ_CHECK(random.draws == 1 && random.reseeds == 1);
        const size_t w = 2 * static_cast<size_t>(mode);
        const size_t n = text.size() / w;
        if (n > 0) {
            FUZZ_CHECK(random.last >= 1 && static_cast<size_t>(random.last) <= n);
            FUZZ_CHECK(st.CurrentItem == text.substr(w * static_cast<size_t>(random.last - 1), w));
        } else {
            // Fewer bytes than one record: the empty text or the whole short text.
            FUZZ_CHECK(random.last == 0 || random.last == 1);
            FUZZ_CHECK(st.CurrentItem == (random.last == 0 ? std::string() : text));
        }
    } else if (mode == app::item_mode::kLongWords) {
        const auto lines = practice::SplitListLines(text);
        FUZZ_CHECK(picked == !lines.empty());
        if (picked) {
            FUZZ_CHECK(random.last >= 1 && static_cast<size_t>(random.last) <= lines.size());
            FUZZ_CHECK(st.CurrentItem == lines[static_cast<size_t>(random.last - 1)]);
        } else {
            FUZZ_CHECK(st.CurrentItem == "previous");
        }
    } else {
        FUZZ_CHECK(!picked && random.draws == 0);
        FUZZ_CHECK(st.CurrentItem == "previous");
    }
    if (!picked) return;

    const std::string dir = "/opt/q/";
    for (const auto& slot : practice::DiagramSlots(mode)) {
        const std::string piece = practice::SlotPiece(st.CurrentItem, slot);
        if (slot.length == 0) {
            FUZZ_CHECK(piece == st.CurrentItem);
        } else {
            FUZZ_CHECK(piece.size() <= static_cast<size_t>(slot.length));
            FUZZ_CHECK(st.CurrentItem.find(piece) != std::string::npos);
        }
        const std::string path = practice::DiagramPath(dir, piece);
        if (path.empty()) continue;
        const std::string prefix = dir + "vorel/";
        FUZZ_CHECK(path.rfind(prefix, 0) == 0);
        FUZZ_CHECK(path.size() == prefix.size() + piece.size() + 5);
        FUZZ_CHECK(path.compare(path.size() - 5, 5, ".wgph") == 0);
        // Whatever the piece, the file it names lies in the picture folder: once
        // the path is a file name on disk it has no separator in its last part.
        std::string utf8;
        if (gbk::ToUtf8Strict(piece, utf8)) {
            FUZZ_CHECK(utf8.find('/') == std::string::npos);
            FUZZ_CHECK(utf8.find('\0') == std::string::npos);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int mode = in.PickValueInArray(kModes);
    const std::string file = in.ConsumeRandomLengthString(4096);

    std::string text = file;
    practice::CutAtTextEnd(text);
    checkCut(file, text);
    checkLines(text);
    checkPick(text, mode, in);
    return 0;
}

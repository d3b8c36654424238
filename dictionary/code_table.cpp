// SPDX-License-Identifier: GPL-3.0-or-later
#include "dictionary/dictionary.h"
#include "platform/gbk.h"

namespace dictionary {

std::string TablePath(const app::ProgramState& st) { return st.ProgramDir + "data.edb"; }

void ShowOpenFailure(app::Services& sv) {
    static const std::string kText = gbk::G("打开数据库失败");
    static const std::string kCaption = gbk::G("信息：");
    sv.tk.messageBox(kText, kCaption);
}

TableVisit::TableVisit(app::ProgramState& st, app::Services& sv) : sv_(sv) { opened_ = sv_.store.open(TablePath(st)); }

TableVisit::~TableVisit() {
    if (opened_) sv_.store.close();
}

bool TableVisit::LookUpCharacter(std::string_view key) {
    if (!opened_ || broken_) return false;
    sv_.store.goFirst();
    return sv_.store.find(platform::FieldEquals{1, std::string(key)});
}

std::optional<std::string> TableVisit::Field(int number) {
    if (!opened_ || broken_) return std::nullopt;
    platform::FieldValue v = sv_.store.readField(number);
    if (v.ok) return std::move(v.text);
    // A field that is missing or not text: the file is damaged. Say which file and
    // abandon the visit; the program goes on.
    broken_ = true;
    static const std::string kText = gbk::G("数据文件已损坏，无法读取：");
    static const std::string kCaption = gbk::G("信息：");
    sv_.tk.messageBox(kText + sv_.store.openPath(), kCaption);
    return std::nullopt;
}

namespace {

constexpr WordRule kWordRules[] = {
    {app::item_mode::kWords2, "两字词组", {{0, 2}, {-1, 2}}, 2},
    {app::item_mode::kWords3, "三字词组", {{0, 1}, {1, 1}, {-1, 2}}, 3},
    {app::item_mode::kWords4, "四字词组", {{0, 1}, {1, 1}, {2, 1}, {-1, 1}}, 4},
    {app::item_mode::kLongWords, "多字词组", {{0, 1}, {1, 1}, {2, 1}, {-1, 1}}, 4},
};

const std::string& Gbk(const char* utf8, std::string& cache) {
    if (cache.empty()) cache = gbk::G(utf8);
    return cache;
}

void ShowSingleCharacter(app::ProgramState& st, app::Services& sv, TableVisit& visit, const std::string& item) {
    static std::string kCat1, kCat2, kCat3, kCatFull, kMissing;
    if (item.empty()) {
        // An empty pick has no code; leave nothing of the previous item behind.
        st.ExpectedCode.clear();
        sv.tk.setCaption(ui::main::kLabel1, "");
        return;
    }
    if (!visit.LookUpCharacter(item)) {
        // Not in the table: no answer can be typed for it, and the label says so.
        st.ExpectedCode.clear();
        sv.tk.setCaption(ui::main::kLabel1, Gbk("码表未收录", kMissing) + "\r\n");
        return;
    }
    const auto s1 = visit.Field(2);
    const auto s2 = visit.Field(3);
    const auto s3 = visit.Field(4);
    const auto full = visit.Field(5);
    if (visit.broken()) return;
    const std::string* category;
    if (!s1->empty()) {
        st.ExpectedCode = *s1;
        category = &Gbk("一级简码", kCat1);
    } else if (!s2->empty()) {
        st.ExpectedCode = *s2;
        category = &Gbk("二级简码", kCat2);
    } else if (!s3->empty()) {
        st.ExpectedCode = *s3;
        category = &Gbk("三级简码", kCat3);
    } else {
        st.ExpectedCode = *full;
        category = &Gbk("全码汉字", kCatFull);
    }
    sv.tk.setCaption(ui::main::kLabel1, *category + "\r\n" + st.ExpectedCode);
}

void ShowWord(app::ProgramState& st, app::Services& sv, TableVisit& visit, const std::string& item,
              const WordRule& rule) {
    static std::string headings[4];
    static std::string kMissing;
    bool missing = false;
    std::string code = ComposeWordCode(rule, [&](const WordRule::Piece& p) -> std::optional<std::string> {
        const std::string key = PieceCharacter(item, p);
        if (key.empty() || visit.broken()) return std::nullopt;  // a short line: no character there
        if (!visit.LookUpCharacter(key)) {
            missing = true;
            return std::nullopt;
        }
        return visit.Field(5);
    });
    if (visit.broken()) return;  // already reported
    const std::string& heading = Gbk(rule.heading, headings[&rule - kWordRules]);
    if (missing) {
        // A word with a character the table lacks has no right code: show no half-built answer.
        st.ExpectedCode.clear();
        sv.tk.setCaption(ui::main::kLabel1, heading + "\r\n" + Gbk("码表未收录", kMissing));
        return;
    }
    st.ExpectedCode = std::move(code);
    sv.tk.setCaption(ui::main::kLabel1, heading + "\r\n" + st.ExpectedCode);
}

}  // namespace

const WordRule* WordRuleOf(int mode) {
    for (const auto& r : kWordRules)
        if (r.mode == mode) return &r;
    return nullptr;
}

int WordModeOf(size_t characters) {
    return characters <= 4 ? static_cast<int>(characters) : app::item_mode::kLongWords;
}

std::string PieceCharacter(std::string_view word, const WordRule::Piece& piece) {
    return piece.character < 0 ? gbk::Right(word, 2) : gbk::Mid(word, 2L * piece.character + 1, 2);
}

void ShowItemCode(app::ProgramState& st, app::Services& sv, const std::string& item) {
    sv.tk.setCaption(ui::main::kLabel2, item);
    const WordRule* rule = WordRuleOf(st.ItemMode);
    if (st.ItemMode != app::item_mode::kCharacters && !rule) return;

    TableVisit visit(st, sv);
    if (!visit.opened()) {
        ShowOpenFailure(sv);
        return;
    }
    if (st.ItemMode == app::item_mode::kCharacters)
        ShowSingleCharacter(st, sv, visit, item);
    else
        ShowWord(st, sv, visit, item, *rule);
}

}  // namespace dictionary

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/splits/ids.h"

#include "tools/splits/bdb_hash.h"
#include "tools/splits/utf8.h"

namespace splits {
namespace {

// A minimal reader of the Lisp forms the database writes.
struct Node {
    enum Kind { kList, kChar, kSymbol, kString } kind = kSymbol;
    char32_t ch = 0;
    std::string text;
    std::vector<Node> items;
};

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}
    bool Parse(Node* out) {
        Skip();
        if (pos_ >= s_.size()) return false;
        const char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            out->kind = Node::kList;
            for (;;) {
                Skip();
                if (pos_ >= s_.size()) return false;
                if (s_[pos_] == ')') {
                    ++pos_;
                    return true;
                }
                Node item;
                if (!Parse(&item)) return false;
                out->items.push_back(std::move(item));
            }
        }
        if (c == ')') return false;
        if (c == '?') {
            ++pos_;
            if (pos_ >= s_.size()) return false;
            if (s_[pos_] == '\\') ++pos_;
            if (pos_ >= s_.size()) return false;
            out->kind = Node::kChar;
            out->ch = NextCodePoint(s_, pos_);
            return true;
        }
        if (c == '"') {
            out->kind = Node::kString;
            ++pos_;
            while (pos_ < s_.size() && s_[pos_] != '"') {
                if (s_[pos_] == '\\') ++pos_;
                if (pos_ < s_.size()) out->text += s_[pos_++];
            }
            ++pos_;
            return true;
        }
        out->kind = Node::kSymbol;
        while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '(' && s_[pos_] != ')' && s_[pos_] != '\n' &&
               s_[pos_] != '\t')
            out->text += s_[pos_++];
        return !out->text.empty();
    }

private:
    void Skip() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\t' || s_[pos_] == '\r'))
            ++pos_;
    }
    std::string_view s_;
    size_t pos_ = 0;
};

bool IsOperator(char32_t c) { return c >= 0x2FF0 && c <= 0x2FFB; }

// The character an alist such as ((name . "...") (=ucs . 12273)) stands for.
char32_t CharOfEntry(const Node& entry) {
    if (entry.kind == Node::kChar) return entry.ch;
    if (entry.kind != Node::kList) return 0;
    for (const Node& pair : entry.items) {
        if (pair.kind != Node::kList || pair.items.size() != 3) continue;
        if (pair.items[0].kind == Node::kSymbol && pair.items[0].text.rfind("=ucs", 0) == 0 &&
            pair.items[1].text == ".") {
            try {
                return static_cast<char32_t>(std::stoul(pair.items[2].text));
            } catch (...) {
                return 0;
            }
        }
    }
    return 0;
}

std::shared_ptr<Ids> FromList(const Node& list);

IdsPart PartOf(const Node& node) {
    IdsPart part;
    if (node.kind == Node::kChar) {
        part.ch = node.ch;
    } else if (node.kind == Node::kList && node.items.size() == 1 && node.items[0].kind == Node::kList &&
               !node.items[0].items.empty() && node.items[0].items[0].text == "ideographic-structure") {
        // ((ideographic-structure OPERATOR PART ...)): a structure given in place.
        const Node& inner = node.items[0];
        auto ids = std::make_shared<Ids>();
        ids->op = inner.items.size() > 1 ? CharOfEntry(inner.items[1]) : 0;
        for (size_t i = 2; i < inner.items.size(); ++i)
            ids->parts.push_back(IdsPart{CharOfEntry(inner.items[i]), nullptr});
        if (IsOperator(ids->op)) part.sub = ids;
    } else if (node.kind == Node::kList) {
        part.sub = FromList(node);
    }
    return part;
}

std::shared_ptr<Ids> FromList(const Node& list) {
    if (list.kind != Node::kList || list.items.size() < 3) return nullptr;
    if (list.items[0].kind != Node::kChar || !IsOperator(list.items[0].ch)) return nullptr;
    auto ids = std::make_shared<Ids>();
    ids->op = list.items[0].ch;
    for (size_t i = 1; i < list.items.size(); ++i) ids->parts.push_back(PartOf(list.items[i]));
    return ids;
}

}  // namespace

std::shared_ptr<Ids> ParseIds(const std::string& value) {
    Node root;
    Parser parser(value);
    if (!parser.Parse(&root)) return nullptr;
    return FromList(root);
}

bool LoadIds(const std::string& path, IdsMap* map, std::string* error) {
    KeyValues pairs;
    if (!ReadHashDatabaseFile(path, &pairs, error)) return false;
    for (const auto& [key, value] : pairs) {
        if (key.size() < 2 || key[0] != '?') continue;
        size_t pos = 1;
        const char32_t c = NextCodePoint(key, pos);
        if (pos != key.size()) continue;
        if (auto ids = ParseIds(value)) (*map)[c] = std::move(ids);
    }
    return true;
}

}  // namespace splits

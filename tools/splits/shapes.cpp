// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/splits/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/splits/sources.h"
#include "tools/splits/utf8.h"

namespace splits {

bool ParseMedians(const std::string& json, std::vector<Median>* out) {
    out->clear();
    const size_t key = json.find("\"medians\"");
    if (key == std::string::npos) return false;
    size_t i = json.find('[', key);
    if (i == std::string::npos) return false;
    // Three levels: strokes, points, coordinates.
    int depth = 0;
    std::vector<double> numbers;
    for (; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '[') {
            ++depth;
            if (depth == 2) out->emplace_back();
            if (depth == 3) numbers.clear();
        } else if (c == ']') {
            if (depth == 3) {
                if (numbers.size() != 2) return false;
                out->back().push_back({numbers[0], numbers[1]});
            }
            if (--depth == 0) break;
        } else if (depth == 3 && (c == '-' || (c >= '0' && c <= '9'))) {
            char* end = nullptr;
            numbers.push_back(std::strtod(json.c_str() + i, &end));
            i = static_cast<size_t>(end - json.c_str()) - 1;
        }
    }
    if (depth != 0) return false;
    for (const Median& m : *out)
        if (m.size() < 2) return false;
    return !out->empty();
}

bool LoadMedians(const std::string& dir, char32_t c, std::vector<Median>* out) {
    std::string json;
    if (dir.empty() || !ReadWholeFile(dir + "/" + Encode(c) + ".json", &json)) return false;
    return ParseMedians(json, out);
}

bool FitsKind(const Median& m, char kind) {
    const double dx = m.back().x - m.front().x;
    const double dy = m.back().y - m.front().y;
    switch (kind) {
    case '1': return dx > 0 && std::abs(dy) < 0.6 * dx;
    case '2': return dy < 0 && std::abs(dx) < 0.6 * -dy;
    case '3': return dx < 0 && dy < 0;
    case '4': return dx > 0 && dy < 0;
    default: return true;
    }
}

namespace {

double MinX(const Median& m) {
    double v = m.front().x;
    for (const Point& p : m) v = std::min(v, p.x);
    return v;
}
double MaxX(const Median& m) {
    double v = m.front().x;
    for (const Point& p : m) v = std::max(v, p.x);
    return v;
}
double MeanY(const Median& m) {
    double s = 0;
    for (const Point& p : m) s += p.y;
    return s / static_cast<double>(m.size());
}
double MaxY(const Median& m) {
    double v = m.front().y;
    for (const Point& p : m) v = std::max(v, p.y);
    return v;
}

// Left-right turns of a line, ignoring jitter.
int Reversals(const Median& m) {
    int turns = 0, sign = 0;
    for (size_t i = 1; i < m.size(); ++i) {
        const double dx = m[i].x - m[i - 1].x;
        if (std::abs(dx) < 8) continue;
        const int s = dx > 0 ? 1 : -1;
        if (sign != 0 && s != sign) ++turns;
        sign = s;
    }
    return turns;
}

// Each test names the root its shape shows among those its key writes the same
// way, or nothing when the shape is not clear.
const char* PickWangOrQing(const std::vector<const Median*>& s) {
    // 龶: the vertical stands out above the top line.
    const double top = MeanY(*s[0]), gap = top - MeanY(*s[1]);
    if (gap <= 0) return nullptr;
    const double above = MaxY(*s[2]) - top;
    if (above > 0.35 * gap) return "龶";
    if (above < 0.1 * gap) return "王";
    return nullptr;
}

const char* PickTuOrShi(const std::vector<const Median*>& s) {
    // 士: the upper line is the longer one.
    const double upper = MaxX(*s[0]) - MinX(*s[0]), lower = MaxX(*s[2]) - MinX(*s[2]);
    if (upper > 1.15 * lower) return "士";
    if (lower > 1.15 * upper) return "土";
    return nullptr;
}

const char* PickChangFamily(const std::vector<const Median*>& s) {
    // Where the left-falling stroke starts against the line: above it (𠂇), at its
    // left end (厂), or under it further in (丆).
    const Median& h = *s[0];
    const double length = MaxX(h) - MinX(h);
    if (length <= 0) return nullptr;
    const double x = (s[1]->front().x - MinX(h)) / length, y = (s[1]->front().y - MeanY(h)) / length;
    if (y > 0.15) return "𠂇";
    if (x < 0.1 && y > -0.2) return "厂";
    if (x > 0.2 && y < 0.05) return "丆";
    return nullptr;
}

const char* PickJiOrZhouFrame(const std::vector<const Median*>& s) {
    // 几 ends in a stroke that bends to the right at the bottom and hooks up;
    // the frame of 周 (and of 丹) ends in a hook to the left.
    const Median& m = *s[1];
    const Point* low = &m.front();
    for (const Point& p : m)
        if (p.y < low->y) low = &p;
    const double width = MaxX(m) - MinX(m);
    if (width <= 0) return nullptr;
    const double dx = (m.back().x - low->x) / width;
    if (dx > 0.15) return "几";
    if (dx < -0.05) return "周框";
    return nullptr;
}

const char* PickFuOrJie(const std::vector<const Median*>& s) {
    // 阝's first stroke winds twice (right, left, right, hook left); 卩's turns once.
    const int turns = Reversals(*s[0]);
    if (turns >= 3) return "阝";
    if (turns == 1) return "卩";
    return nullptr;
}

const char* PickNetOrDish(const std::vector<const Median*>& s) {
    // 皿's bottom line runs out beyond both sides of its box; the flat 罒 closes
    // its box with a line that stays between its sides.
    const double left = MinX(*s[0]), right = MaxX(*s[1]), width = right - left;
    if (width <= 0) return nullptr;
    const double outLeft = (left - MinX(*s[4])) / width, outRight = (MaxX(*s[4]) - right) / width;
    if (outLeft > 0 && outRight > 0 && outLeft + outRight > 0.08) return "皿";
    if (outLeft + outRight < -0.08) return "罒";
    return nullptr;
}

struct Test {
    const char* roots[3];
    const char* (*pick)(const std::vector<const Median*>&);
};
const Test kTests[] = {
    {{"王", "龶", nullptr}, PickWangOrQing},
    {{"土", "士", nullptr}, PickTuOrShi},
    {{"厂", "𠂇", "丆"}, PickChangFamily},
    {{"几", "周框", nullptr}, PickJiOrZhouFrame},
    {{"阝", "卩", nullptr}, PickFuOrJie},
    {{"罒", "皿", nullptr}, PickNetOrDish},
};

// 五 has its vertical standing on the top line and its turning stroke starting
// half-way down that vertical; 一 over a 口 of its own (畐, 睘, 遣) is written
// with the same strokes, but the 口's turning stroke starts at the top of its
// vertical.
bool LineOverBox(const std::vector<const Median*>& s) {
    if (!FitsKind(*s[0], '1') || !FitsKind(*s[3], '1')) return false;
    const Median& v = *s[1];
    const double height = v.front().y - v.back().y;
    if (height <= 0 || std::abs(v.back().x - v.front().x) > height) return false;
    return (v.front().y - s[2]->front().y) / height < 0.25;
}

struct Apart {
    const char* root;
    bool (*test)(const std::vector<const Median*>&);
};
const Apart kApart[] = {
    {"五", LineOverBox},
};

}  // namespace

bool ShapeRulesOut(const Root& r, const std::vector<const Median*>& strokes) {
    for (const Apart& a : kApart)
        if (r.id == a.root && strokes.size() == r.variants.front().size()) return a.test(strokes);
    return false;
}

const Root* RootByShape(const Knowledge& k, const Root* r, const std::string& run, const std::vector<Median>& medians) {
    if (run.size() != medians.size()) return r;
    for (size_t i = 0; i < run.size(); ++i)
        if (!FitsKind(medians[i], run[i])) return r;
    for (const Test& t : kTests) {
        const bool member = std::any_of(
            std::begin(t.roots), std::end(t.roots), [&](const char* id) { return id != nullptr && r->id == id; });
        if (!member) continue;
        // Every root of a test has the same strokes; the run must be exactly those.
        if (run != r->variants.front().all()) return r;
        std::vector<const Median*> s;
        for (const Median& m : medians) s.push_back(&m);
        const char* id = t.pick(s);
        if (id == nullptr) return r;
        const Root* other = k.Find(id);
        return other != nullptr && other->key == r->key ? other : r;
    }
    return r;
}

}  // namespace splits

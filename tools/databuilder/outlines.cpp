// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/databuilder/outlines.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace databuilder {
namespace {

constexpr double kBaseline = 900;  // y' = 900 - y turns the file's y-up units into page units

QPointF Page(double x, double y) { return {x, kBaseline - y}; }

// Reads the JSON string that starts at `at` (on its opening quote). The files
// hold plain ASCII path data; escapes are taken literally after the backslash.
bool ReadString(const std::string& s, size_t& at, std::string& out) {
    if (at >= s.size() || s[at] != '"') return false;
    out.clear();
    for (++at; at < s.size(); ++at) {
        if (s[at] == '"') {
            ++at;
            return true;
        }
        if (s[at] == '\\' && at + 1 < s.size()) ++at;
        out += s[at];
    }
    return false;
}

void SkipSpace(const std::string& s, size_t& at) {
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
}

bool ReadNumber(const std::string& s, size_t& at, double& out) {
    SkipSpace(s, at);
    if (at < s.size() && s[at] == ',') ++at;
    SkipSpace(s, at);
    const char* begin = s.c_str() + at;
    char* end = nullptr;
    out = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(out)) return false;
    at += static_cast<size_t>(end - begin);
    return true;
}

bool ParsePath(const std::string& d, QPainterPath& path) {
    size_t at = 0;
    bool started = false;
    while (true) {
        SkipSpace(d, at);
        if (at >= d.size()) return started;
        const char command = d[at++];
        double v[6];
        const auto numbers = [&](int n) {
            for (int i = 0; i < n; ++i)
                if (!ReadNumber(d, at, v[i])) return false;
            return true;
        };
        if (command != 'M' && !started) return false;
        switch (command) {
        case 'M':
            if (!numbers(2)) return false;
            path.moveTo(Page(v[0], v[1]));
            started = true;
            break;
        case 'L':
            if (!numbers(2)) return false;
            path.lineTo(Page(v[0], v[1]));
            break;
        case 'Q':
            if (!numbers(4)) return false;
            path.quadTo(Page(v[0], v[1]), Page(v[2], v[3]));
            break;
        case 'C':
            if (!numbers(6)) return false;
            path.cubicTo(Page(v[0], v[1]), Page(v[2], v[3]), Page(v[4], v[5]));
            break;
        case 'Z': path.closeSubpath(); break;
        default: return false;
        }
    }
}

// The value of "key": its first character after the colon, or npos.
size_t ValueOf(const std::string& json, const std::string& key) {
    const size_t k = json.find("\"" + key + "\"");
    if (k == std::string::npos) return std::string::npos;
    size_t at = json.find(':', k);
    if (at == std::string::npos) return at;
    ++at;
    SkipSpace(json, at);
    return at;
}

// Moves to the next element of an array: past white space and a comma. False
// at the end of the text.
bool NextElement(const std::string& s, size_t& at) {
    SkipSpace(s, at);
    if (at < s.size() && s[at] == ',') {
        ++at;
        SkipSpace(s, at);
    }
    return at < s.size();
}

bool ParseStrokes(const std::string& json, std::vector<QPainterPath>& out) {
    size_t at = ValueOf(json, "strokes");
    if (at == std::string::npos || json[at] != '[') return false;
    ++at;
    while (true) {
        if (!NextElement(json, at)) return false;
        if (json[at] == ']') return !out.empty();
        std::string d;
        if (!ReadString(json, at, d)) return false;
        QPainterPath path;
        if (!ParsePath(d, path)) return false;
        out.push_back(path);
    }
}

// [[[x, y], [x, y]], [[x, y], ...]]
bool ParseMedians(const std::string& json, std::vector<std::vector<QPointF>>& out) {
    size_t at = ValueOf(json, "medians");
    if (at == std::string::npos || json[at] != '[') return false;
    ++at;
    while (true) {
        if (!NextElement(json, at)) return false;
        if (json[at] == ']') return true;
        if (json[at] != '[') return false;
        ++at;
        std::vector<QPointF> line;
        while (true) {
            if (!NextElement(json, at)) return false;
            if (json[at] == ']') {
                ++at;
                break;
            }
            if (json[at] != '[') return false;
            ++at;
            double x = 0, y = 0;
            if (!ReadNumber(json, at, x) || !ReadNumber(json, at, y)) return false;
            SkipSpace(json, at);
            if (at >= json.size() || json[at] != ']') return false;
            ++at;
            line.push_back(Page(x, y));
        }
        if (line.size() < 2) return false;
        out.push_back(std::move(line));
    }
}

double Angle(QPointF v) { return std::atan2(-v.y(), v.x()) * 180.0 / M_PI; }  // y up, degrees

double Length(QPointF v) { return std::hypot(v.x(), v.y()); }

char KindOf(const std::vector<QPointF>& median) {
    std::vector<double> at{0};  // length along the line to each point
    for (size_t i = 1; i < median.size(); ++i) at.push_back(at.back() + Length(median[i] - median[i - 1]));
    const double total = at.back();
    if (total < 1) return '?';
    // A corner: the line before a point and the line after it part at a sharp
    // angle, both of some length. Near the end it is a hook, which may belong
    // to a vertical (2) as well as to a turning stroke (5): left open.
    double sharpest = 0, where = 0;
    for (size_t i = 1; i + 1 < median.size(); ++i) {
        if (at[i] < 0.2 * total || at[i] > 0.9 * total) continue;
        double turn = std::fabs(Angle(median.back() - median[i]) - Angle(median[i] - median.front()));
        if (turn > 180) turn = 360 - turn;
        if (turn > sharpest) sharpest = turn, where = at[i] / total;
    }
    if (sharpest > 85 && where >= 0.25 && where <= 0.75) return '5';
    if (sharpest > 35) return '?';
    // Only clear directions count; slanted verticals, flat right-falling
    // strokes and dots in between are left open.
    const double angle = Angle(median.back() - median.front());
    if (angle > -8 && angle < 35) return '1';  // right, or rising to the right
    // Straight down: a vertical, or a dot written downwards when it is short
    // (dots run to 180 units, few verticals are under 240).
    if (angle < -82 && angle > -98) return total < 200 ? 'd' : '2';
    if (angle <= -125 && angle > -165) return '3';  // down to the left
    if (angle <= -35 && angle >= -60) return '4';   // down to the right
    return '?';
}

}  // namespace

bool ParseOutline(const std::string& json, Outline& out) {
    out = Outline{};
    if (!ParseStrokes(json, out.strokes) || !ParseMedians(json, out.medians)) return false;
    return out.medians.size() == out.strokes.size();
}

std::string StrokeKinds(const Outline& outline) {
    std::string kinds;
    for (const auto& median : outline.medians) kinds += KindOf(median);
    return kinds;
}

bool KindFits(char kind, char digit) {
    switch (kind) {
    case '?': return true;
    case '5': return digit == '5' || digit == '2';  // a vertical with a long hook
    case 'd': return digit == '2' || digit == '4';
    default: return kind == digit;
    }
}

bool OutlineMatches(const Outline& outline, const std::string& strokeDigits) {
    const std::string kinds = StrokeKinds(outline);
    if (kinds.size() != strokeDigits.size() || kinds.empty()) return false;
    for (size_t i = 0; i < kinds.size(); ++i)
        if (!KindFits(kinds[i], strokeDigits[i])) return false;
    return true;
}

}  // namespace databuilder

// SPDX-License-Identifier: GPL-3.0-or-later
#include "roots.h"

#include <QFile>
#include <QStringList>

namespace pictures {

namespace {

bool ParsePoint(const QString& token, QPointF* point) {
    const QStringList xy = token.split(',');
    if (xy.size() != 2) return false;
    bool okx = false;
    bool oky = false;
    const double x = xy[0].toDouble(&okx);
    const double y = xy[1].toDouble(&oky);
    if (!okx || !oky || x < 0 || x > 100 || y < 0 || y > 100) return false;
    *point = QPointF(x, y);
    return true;
}

}  // namespace

bool ParseShape(const QString& text, QPainterPath* path, QString* error) {
    *path = QPainterPath();
    QChar command;
    std::vector<QPointF> pending;  // points collected for the current command
    bool started = false;
    for (QString token : text.split(' ', Qt::SkipEmptyParts)) {
        if (token[0].isLetter()) {
            command = token[0];
            if (command != 'M' && command != 'L' && command != 'Q') {
                *error = QStringLiteral("unknown stroke command '%1'").arg(command);
                return false;
            }
            if (!pending.empty()) {
                *error = QStringLiteral("incomplete curve before '%1'").arg(token);
                return false;
            }
            token.remove(0, 1);
            if (token.isEmpty()) continue;
        }
        QPointF p;
        if (command.isNull() || !ParsePoint(token, &p)) {
            *error = QStringLiteral("bad stroke point '%1' (want x,y within 0..100)").arg(token);
            return false;
        }
        if (command == 'M') {
            path->moveTo(p);
            started = true;
        } else if (!started) {
            *error = QStringLiteral("a stroke must start with M");
            return false;
        } else if (command == 'L') {
            path->lineTo(p);
        } else {
            pending.push_back(p);
            if (pending.size() == 2) {
                path->quadTo(pending[0], pending[1]);
                pending.clear();
            }
        }
    }
    if (!pending.empty()) {
        *error = QStringLiteral("incomplete curve at the end");
        return false;
    }
    if (path->elementCount() < 2) {
        *error = QStringLiteral("empty shape");
        return false;
    }
    return true;
}

bool LoadRoots(const QString& path, RootTable* table, QString* error) {
    table->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the roots file %1").arg(path);
        return false;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        auto fail = [&](const QString& why) {
            *error = QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(why);
            return false;
        };
        const QStringList fields = lines[i].split('\t');
        if (fields.size() < 3) return fail(QStringLiteral("want key, glyph and shape columns"));
        const QString key = fields[0].trimmed();
        if (key.size() != 1 || key[0] < 'a' || key[0] > 'y') {
            return fail(QStringLiteral("key must be one letter a..y, not '%1'").arg(key));
        }
        Root root;
        const QString glyph = fields[1].trimmed();
        const QString shape = fields[2].trimmed();
        if (glyph != "-") {
            if (shape != "-") return fail(QStringLiteral("give a glyph or a shape, not both"));
            root.glyph = glyph;
        } else {
            if (shape == "-") return fail(QStringLiteral("root has neither glyph nor shape"));
            QString why;
            if (!ParseShape(shape, &root.shape, &why)) return fail(why);
        }
        (*table)[key[0].toLatin1()].push_back(root);
    }
    for (char c = 'a'; c <= 'y'; ++c) {
        if (table->find(c) == table->end()) {
            *error = QStringLiteral("%1: no roots for key %2").arg(path).arg(QChar(c));
            return false;
        }
    }
    return true;
}

}  // namespace pictures

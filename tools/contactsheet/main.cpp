// SPDX-License-Identifier: GPL-3.0-or-later
// Lays the diagram pictures of the given characters side by side in one PNG, so
// that a person can review many splits at a glance:
//   qinghe_contact_sheet --pictures build/app/vorel --out sheet.png [--columns N]
//                        [--scale N] 每海知 [高京亭 ...]
// Every argument that is not an option is a run of characters; `-` reads more
// runs from standard input. A character without a picture gets a grey cell and
// is named on standard error; the exit status is 1 when none has a picture.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: qinghe_contact_sheet --pictures DIR --out FILE.png [--columns N] [--scale N] CHARS... | -\n");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QString dir, out;
    int columns = 10, scale = 1;
    QString chars;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--pictures" && hasValue)
            dir = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--out" && hasValue)
            out = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--columns" && hasValue)
            columns = std::atoi(argv[++i]);
        else if (a == "--scale" && hasValue)
            scale = std::atoi(argv[++i]);
        else if (a == "-") {
            for (std::string line; std::getline(std::cin, line);) chars += QString::fromStdString(line);
        } else if (!a.empty() && a[0] != '-')
            chars += QString::fromLocal8Bit(argv[i]);
        else {
            Usage();
            return 2;
        }
    }
    std::vector<QString> items;
    for (const uint cp : chars.toUcs4())
        if (!QChar::isSpace(cp) && cp != ',')
            items.push_back(QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1));
    if (dir.isEmpty() || out.isEmpty() || items.empty() || columns < 1 || scale < 1 || scale > 8) {
        Usage();
        return 2;
    }
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    // Cells are the size of the pictures (110 x 112) with a gap of 4 pixels.
    const int cellW = 110, cellH = 112, gap = 4;
    const int cols = std::min<int>(columns, static_cast<int>(items.size()));
    const int rows = static_cast<int>((items.size() + static_cast<size_t>(cols) - 1) / static_cast<size_t>(cols));
    QImage sheet(gap + cols * (cellW + gap), gap + rows * (cellH + gap), QImage::Format_RGB32);
    sheet.fill(QColor(0xD8, 0xD8, 0xD8));
    QPainter p(&sheet);
    int found = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const QPoint at(gap + static_cast<int>(i % static_cast<size_t>(cols)) * (cellW + gap),
                        gap + static_cast<int>(i / static_cast<size_t>(cols)) * (cellH + gap));
        QImage picture(dir + QLatin1Char('/') + items[i] + QStringLiteral(".wgph"), "PNG");
        if (picture.isNull()) {
            std::fprintf(stderr, "qinghe_contact_sheet: no picture for %s\n", items[i].toUtf8().constData());
            p.fillRect(QRect(at, QSize(cellW, cellH)), QColor(0xA0, 0xA0, 0xA0));
            continue;
        }
        ++found;
        p.drawImage(at, picture);
    }
    p.end();
    // Whole-pixel enlargement keeps every pixel of the pictures visible as it is.
    if (scale > 1) sheet = sheet.scaled(sheet.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!sheet.save(out, "PNG")) {
        std::fprintf(stderr, "qinghe_contact_sheet: cannot write %s\n", out.toUtf8().constData());
        return 1;
    }
    std::printf("%d of %zu pictures in %s\n", found, items.size(), out.toUtf8().constData());
    return found > 0 ? 0 : 1;
}

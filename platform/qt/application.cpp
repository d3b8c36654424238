// SPDX-License-Identifier: GPL-3.0-or-later
// The application object and what every window relies on: the Chinese font
// substitutions, the default GUI face, the picture limits and the icon.
#include <dlfcn.h>

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <thread>

#include "platform/qt/picture_loader.h"
#include "platform/qt/toolkit_impl.h"
#include "platform/resident_pages.h"

namespace platform::qt {

void InstallFontsAndLimits() {
    // The layout names Windows faces; map them onto the installed CJK faces. One
    // face each: a second one makes Qt ask fontconfig for a whole fallback list
    // at the first use of the face, which costs more than the rest of the font
    // set-up, and the Arphic faces hold every GBK character anyway.
    if (QFont::substitutes(QStringLiteral("宋体")).isEmpty())
        QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"));
    if (QFont::substitutes(QStringLiteral("楷体_GB2312")).isEmpty())
        QFont::insertSubstitution(QStringLiteral("楷体_GB2312"), QStringLiteral("AR PL UKai CN"));
    InstallPictureLimits();
    detail::InstallAccessibleRoles();
}

namespace {

// Fontconfig reads its configuration files and font caches the first time any
// font is asked for, which comes while the main window is built. Nothing of Qt
// waits for it before then: loading it beside the connection to the window
// system takes it off the way to the first window. The library is already
// loaded with Qt's GUI module; looked up, not linked, so that nothing changes
// where it is missing.
std::unique_ptr<QApplication> MakeApplicationWhileFontsLoad(int& argc, char** argv) {
    using FcInitFunction = int (*)();
    auto* fcInit = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    std::thread fonts;
    if (fcInit) fonts = std::thread(fcInit);
    auto application = std::make_unique<QApplication>(argc, argv);
    // Joined before any font is used: a second, concurrent start would load it all again.
    if (fonts.joinable()) fonts.join();
    return application;
}

}  // namespace

QString InstalledFace(const QString& face) {
    const QStringList substitutes = QFont::substitutes(face);
    if (substitutes.isEmpty()) return face;
    // The substitution table keeps its names in lower case; the windows show the face's own spelling.
    for (const QString& family : QFontDatabase::families())
        if (family.compare(substitutes.first(), Qt::CaseInsensitive) == 0) return family;
    return face;
}

QtApplication::QtApplication(int& argc, char** argv) : app_(MakeApplicationWhileFontsLoad(argc, argv)) {
    InstallFontsAndLimits();
    // The default GUI face of a Chinese desktop is the Song face the layout
    // already uses; one face fewer also keeps a few megabytes of font tables
    // out of memory.
    // Named by the installed face itself where there is one: by the Windows name
    // Qt would search every installed face for that name before taking the
    // substitute, for each size and script the windows use.
    QFont gui(InstalledFace(QStringLiteral("宋体")));
    gui.setPixelSize(12);
    // The CJK faces carry heavy hinting programs: running them for every glyph
    // laid out and drawn costs about 4 ms before the first item can appear.
    // Every font of the windows derives from this one.
    gui.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(gui);
    QIcon icon;
    for (const char* res : {kIconResource, kIcon48Resource}) AddPngToIcon(icon, res);
    // The 2x icons only where they show: at 1x they would be decoded for nothing.
    if (qApp->devicePixelRatio() > 1 && Have2xPictures())
        for (const char* res : {kIcon2xResource, kIcon48x2Resource}) AddPngToIcon(icon, res);
    if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

QtApplication::~QtApplication() = default;

namespace {

// A binary PPM as the picture generator writes it ("P6", width, height, 255,
// one blank, then the rows), straight from the mapped resource into the image
// Qt's own reader makes of it (RGB32). Qt's reader takes the keyboard chart a
// row and a pixel at a time through a device; this is one pass. Anything else,
// comments in the header included, is left to Qt's reader (a null image here).
QImage ReadPlainPpm(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const qint64 size = file.size();
    const uchar* data = file.map(0, size);
    if (!data) return {};
    qint64 at = 0;
    auto blank = [&](qint64 i) {
        return i < size && (data[i] == ' ' || data[i] == '\n' || data[i] == '\r' || data[i] == '\t');
    };
    auto number = [&]() -> long {
        while (blank(at)) ++at;
        long value = 0;
        qint64 digits = 0;
        for (; at < size && data[at] >= '0' && data[at] <= '9' && digits < 6; ++at, ++digits)
            value = value * 10 + (data[at] - '0');
        return digits > 0 && blank(at) ? value : -1;
    };
    if (size < 3 || data[0] != 'P' || data[1] != '6' || !blank(2)) return {};
    at = 2;
    const long width = number(), height = number(), maxValue = number();
    if (width <= 0 || height <= 0 || maxValue != 255) return {};
    ++at;  // the one blank before the rows
    if (size - at < qint64(width) * height * 3) return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull()) return {};
    const uchar* in = data + at;
    uchar* rows = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (long y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(rows + y * stride);
        for (long x = 0; x < width; ++x, in += 3)
            out[x] = 0xFF000000u | (QRgb(in[0]) << 16) | (QRgb(in[1]) << 8) | QRgb(in[2]);
    }
    // The rows are read once; their pages of the program file need not stay.
    ReleaseFilePages(data + at, static_cast<std::size_t>(width) * height * 3);
    return image;
}

}  // namespace

QImage ReadResourceImage(const char* resource, const char* format) {
    if (qstrcmp(format, "ppm") == 0) {
        QImage image = ReadPlainPpm(QString::fromLatin1(resource));
        if (!image.isNull()) return image;
    }
    QImageReader reader(QString::fromLatin1(resource), format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void AddPngToIcon(QIcon& icon, const char* resource) {
    // The application's icon and each window's share their pictures: decoded once.
    static QHash<QByteArray, QImage> decoded;
    const QByteArray key(resource);
    auto it = decoded.find(key);
    if (it == decoded.end()) it = decoded.insert(key, ReadResourceImage(resource, "png"));
    const QImage& image = *it;
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
}

QApplication& QtApplication::application() { return *app_; }

}  // namespace platform::qt

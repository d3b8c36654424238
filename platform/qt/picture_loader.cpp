// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/picture_loader.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>

#include <QBuffer>
#include <QByteArrayList>
#include <QFileInfo>
#include <QImageReader>
#include <QtPlugin>

#include "platform/files.h"
#include "platform/gbk.h"
#include "platform/pcx.h"
#include "platform/qt/log_categories.h"
#include "platform/qt/picture_check.h"

// The PCX reader is compiled in; register it with QImageReader.
Q_IMPORT_PLUGIN(PcxPlugin)

namespace platform::qt {
namespace {

// Room for a 4096 x 4096 picture even in 64-bit colour; anything beyond is refused
// before a byte is allocated.
constexpr int kPictureAllocationLimitMb = 128;
constexpr qint64 kMaxPictureFileBytes = qint64(kPictureAllocationLimitMb) * 1024 * 1024;

class QtPicture final : public Picture {
public:
    explicit QtPicture(QImage image) : image_(std::move(image)) {}
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    const QImage& image() const { return image_; }

private:
    QImage image_;
};

PictureHandle refuse(const std::string& utf8Path, const QString& why) {
    qCInfo(lcPictures).noquote() << QString::fromStdString(utf8Path) + QStringLiteral(": ") + why;
    return nullptr;
}

QString excessText(WorkExcess excess) {
    switch (excess) {
    case WorkExcess::JpegScans: return QStringLiteral("more than %1 JPEG scans").arg(kMaxJpegScans);
    case WorkExcess::GifFrames: return QStringLiteral("more than %1 GIF frames").arg(kMaxGifFrames);
    case WorkExcess::PngChunks: return QStringLiteral("more than %1 PNG chunks").arg(kMaxPngChunks);
    case WorkExcess::None: break;
    }
    return {};
}

// The diagram formats told by their first bytes. Qt's own detection asks every
// image plugin installed (SVG, TIFF, WebP, …), which loads each of them and the
// libraries they link; so only content that is none of these goes that way.
QByteArray diagramFormatOf(const std::string& bytes) {
    const std::string_view head(bytes.data(), std::min<size_t>(bytes.size(), 8));
    if (head == std::string_view("\x89PNG\r\n\x1a\n", 8)) return "png";
    if (head.starts_with("\xff\xd8\xff")) return "jpeg";
    if (head.starts_with("GIF87a") || head.starts_with("GIF89a")) return "gif";
    if (head.starts_with("BM")) return "bmp";
    if (head.starts_with(std::string_view("\0\0\1\0", 4))) return "ico";
    if (head.starts_with(std::string_view("\0\0\2\0", 4))) return "cur";
    pcx::Header header;
    if (pcx::ReadHeader(std::string_view(bytes).substr(0, 128), header)) return "pcx";
    return {};
}

}  // namespace

void InstallPictureLimits() { QImageReader::setAllocationLimit(kPictureAllocationLimitMb); }

PictureHandle LoadPicture(const std::string& gbkPath) {
    std::string utf8;
    if (gbkPath.empty()) return nullptr;
    if (!gbk::ToUtf8Strict(gbkPath, utf8))
        return refuse(gbk::ToUtf8(gbkPath), QStringLiteral("no file name spells this path"));
    const QFileInfo info(QString::fromStdString(utf8));
    if (!info.exists()) return refuse(utf8, QStringLiteral("missing"));
    if (!info.isFile()) return refuse(utf8, QStringLiteral("not a regular file"));
    if (info.size() > kMaxPictureFileBytes)
        return refuse(utf8,
                      QStringLiteral("too large: %1 bytes, the limit is %2").arg(info.size()).arg(kMaxPictureFileBytes));
    files::ReadFailure failure = files::ReadFailure::None;
    const std::string bytes = files::ReadWhole(utf8, static_cast<size_t>(kMaxPictureFileBytes), failure);
    if (failure != files::ReadFailure::None) return refuse(utf8, QString::fromLatin1(files::Describe(failure)));
    if (bytes.empty()) return refuse(utf8, QStringLiteral("empty file"));
    if (!PictureLooksComplete(bytes)) return refuse(utf8, QStringLiteral("cut short"));
    if (const WorkExcess excess = PictureWorkExcess(bytes); excess != WorkExcess::None)
        return refuse(utf8, QStringLiteral("work bound exceeded: ") + excessText(excess));

    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // No file name: the format comes from the content alone.
    const QByteArray known = diagramFormatOf(bytes);
    QImageReader reader(&buffer, known);
    if (!known.isEmpty()) reader.setAutoDetectImageFormat(false);
    if (!reader.canRead()) return refuse(utf8, QStringLiteral("no picture format known by its content"));
    static const QByteArrayList kFormats = {"png", "jpeg", "jpg", "bmp", "gif", "ico", "cur", "pcx"};
    const QByteArray format = reader.format().toLower();
    if (!kFormats.contains(format))
        return refuse(utf8,
                      QStringLiteral("format %1 is not one of the diagram formats").arg(QString::fromLatin1(format)));
    // Refuse an oversized picture from its header, before anything is decoded.
    const QSize announced = reader.size();
    const QString tooLarge = QStringLiteral("too large: %1 x %2 pixels, the limit is %3 a side");
    if (announced.width() > pcx::kMaxSide || announced.height() > pcx::kMaxSide)
        return refuse(utf8, tooLarge.arg(announced.width()).arg(announced.height()).arg(pcx::kMaxSide));
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return refuse(utf8, QStringLiteral("decoder error: ") + reader.errorString());
    if (image.width() > pcx::kMaxSide || image.height() > pcx::kMaxSide)
        return refuse(utf8, tooLarge.arg(image.width()).arg(image.height()).arg(pcx::kMaxSide));
    image.detach();  // the bytes it may still point into go away with this call
    return std::make_unique<QtPicture>(std::move(image));
}

const QImage* ImageOf(const Picture& picture) {
    const auto* p = dynamic_cast<const QtPicture*>(&picture);
    return p ? &p->image() : nullptr;
}

}  // namespace platform::qt

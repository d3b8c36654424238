// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/picture_loader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#define ZLIB_CONST  // next_in is const
#include <zlib.h>
#endif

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

uint32_t be32At(const std::string& b, size_t at) {
    const auto* u = reinterpret_cast<const unsigned char*>(b.data() + at);
    return (uint32_t(u[0]) << 24) | (uint32_t(u[1]) << 16) | (uint32_t(u[2]) << 8) | u[3];
}

// zlib's CRC reads several bytes a step; a table a byte at a time cost a tenth of a picture.
uint32_t crc32Of(const char* data, size_t n) {
    return static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(data), n));
}

unsigned char highestIn(const unsigned char* p, size_t n) {
    unsigned char highest = 0;
    size_t i = 0;
#if defined(__SSE2__)
    __m128i m = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) m = _mm_max_epu8(m, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    alignas(16) unsigned char lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), m);
    for (const unsigned char lane : lanes) highest = std::max(highest, lane);
#endif
    for (; i < n; ++i) highest = std::max(highest, p[i]);
    return highest;
}

// The zlib stream of the pieces, inflated into exactly `size` bytes; empty if it
// is damaged, ends early or holds more. The stream's own checksum (adler32, a
// sixth of a picture's cost) is not computed: every byte of it is already
// covered by its chunk's CRC, and a stream that passes those yet inflates to
// other bytes still gives an image of the right size.
QByteArray inflated(const std::vector<std::string_view>& pieces, qsizetype size) {
    QByteArray out(size, Qt::Uninitialized);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    inflateValidate(&z, 0);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(size);
    int result = Z_OK;
    for (size_t i = 0; i < pieces.size() && result == Z_OK; ++i) {
        z.next_in = reinterpret_cast<const Bytef*>(pieces[i].data());
        z.avail_in = static_cast<uInt>(pieces[i].size());
        while (result == Z_OK && z.avail_in > 0) {
            result = inflate(&z, Z_NO_FLUSH);
            if (result == Z_OK && z.avail_out == 0 && z.avail_in > 0) result = Z_BUF_ERROR;  // more than fits
        }
    }
    const bool whole = result == Z_STREAM_END && z.avail_out == 0;
    inflateEnd(&z);
    return whole ? out : QByteArray();
}

// The diagrams are 8-bit palette PNGs without interlace. Qt's reader takes them
// a row at a time through its device, which keeps the inflater off its fast path:
// about 0.6 M instructions a picture, most of a completing keystroke's work. Here
// the whole stream is inflated at once and the rows unfiltered in place, giving
// the image Qt's reader gives (Indexed8, the palette with its transparency).
// Anything else, or anything odd, is left to Qt's reader, which decides as before.
QImage fastPalettePng(const std::string& b) {
    constexpr size_t kSignature = 8;
    if (b.size() < kSignature + 25 || b.compare(0, 4, "\x89PNG") != 0) return {};
    size_t at = kSignature;
    uint32_t width = 0, height = 0;
    QList<QRgb> colours;
    std::vector<std::string_view> stream;  // the zlib stream, in the IDAT chunks' pieces
    std::string_view alpha;
    int dpmX = 0, dpmY = 0;
    bool ended = false, inData = false, afterData = false;
    for (bool first = true; !ended; first = false) {
        if (b.size() - at < 12) return {};
        const uint32_t length = be32At(b, at);
        if (length > b.size() - at - 12) return {};
        const std::string_view type(b.data() + at + 4, 4);
        const char* data = b.data() + at + 8;
        if (crc32Of(b.data() + at + 4, length + 4) != be32At(b, at + 8 + length)) return {};
        if (first != (type == "IHDR")) return {};
        if (inData && type != "IDAT") afterData = true;
        if (type == "IHDR") {
            if (length != 13 || data[8] != 8 || data[9] != 3 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return {};
            width = be32At(b, at + 8);
            height = be32At(b, at + 12);
            if (width == 0 || height == 0 || width > uint32_t(pcx::kMaxSide) || height > uint32_t(pcx::kMaxSide))
                return {};
        } else if (type == "PLTE") {
            if (!colours.isEmpty() || inData || length == 0 || length % 3 != 0 || length > 768) return {};
            colours.reserve(length / 3);
            for (uint32_t i = 0; i < length; i += 3) {
                const auto* u = reinterpret_cast<const unsigned char*>(data + i);
                colours.push_back(qRgb(u[0], u[1], u[2]));
            }
        } else if (type == "tRNS") {
            if (colours.isEmpty() || inData || !alpha.empty() || length > uint32_t(colours.size())) return {};
            alpha = std::string_view(data, length);
        } else if (type == "pHYs") {
            if (length != 9 || inData) return {};
            if (data[8] == 1) {  // pixels per metre; Qt keeps them likewise
                dpmX = static_cast<int>(be32At(b, at + 8));
                dpmY = static_cast<int>(be32At(b, at + 12));
            }
        } else if (type == "IDAT") {
            if (colours.isEmpty() || afterData) return {};
            inData = true;
            stream.emplace_back(data, length);
        } else if (type == "IEND") {
            ended = true;
        } else {
            return {};  // any other chunk: Qt's reader knows what it means
        }
        at += 12 + length;
    }
    if (!inData) return {};
    for (size_t i = 0; i < alpha.size(); ++i)
        colours[qsizetype(i)] = qRgba(qRed(colours[qsizetype(i)]),
                                      qGreen(colours[qsizetype(i)]),
                                      qBlue(colours[qsizetype(i)]),
                                      static_cast<unsigned char>(alpha[i]));
    QByteArray raw = inflated(stream, qsizetype(height) * (width + 1));
    if (raw.isEmpty()) return {};
    QImage image(int(width), int(height), QImage::Format_Indexed8);
    if (image.isNull()) return {};
    image.setColorTable(colours);
    const auto count = static_cast<unsigned char>(colours.size() - 1);  // highest index there is a colour for
    auto* row = reinterpret_cast<unsigned char*>(raw.data());
    const unsigned char* prior = nullptr;
    for (uint32_t y = 0; y < height; ++y, row += width + 1) {
        const unsigned char filter = row[0];
        unsigned char* x = row + 1;
        switch (filter) {
        case 0: break;
        case 1:
            for (uint32_t i = 1; i < width; ++i) x[i] = static_cast<unsigned char>(x[i] + x[i - 1]);
            break;
        case 2:
            if (prior)
                for (uint32_t i = 0; i < width; ++i) x[i] = static_cast<unsigned char>(x[i] + prior[i]);
            break;
        case 3:
            for (uint32_t i = 0; i < width; ++i) {
                const int left = i ? x[i - 1] : 0, up = prior ? prior[i] : 0;
                x[i] = static_cast<unsigned char>(x[i] + ((left + up) >> 1));
            }
            break;
        case 4:
            for (uint32_t i = 0; i < width; ++i) {
                const int a = i ? x[i - 1] : 0, u = prior ? prior[i] : 0, c = (i && prior) ? prior[i - 1] : 0;
                const int p = a + u - c, pa = std::abs(p - a), pb = std::abs(p - u), pc = std::abs(p - c);
                const int predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? u : c);
                x[i] = static_cast<unsigned char>(x[i] + predicted);
            }
            break;
        default: return {};
        }
        if (highestIn(x, width) > count) return {};  // no colour for this index: Qt's reader decides
        std::memcpy(image.scanLine(int(y)), x, width);
        prior = x;
    }
    if (dpmX > 0) image.setDotsPerMeterX(dpmX);
    if (dpmY > 0) image.setDotsPerMeterY(dpmY);
    return image;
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
        return refuse(
            utf8, QStringLiteral("too large: %1 bytes, the limit is %2").arg(info.size()).arg(kMaxPictureFileBytes));
    files::ReadFailure failure = files::ReadFailure::None;
    const std::string bytes = files::ReadWhole(utf8, static_cast<size_t>(kMaxPictureFileBytes), failure);
    if (failure != files::ReadFailure::None) return refuse(utf8, QString::fromLatin1(files::Describe(failure)));
    if (bytes.empty()) return refuse(utf8, QStringLiteral("empty file"));
    if (!PictureLooksComplete(bytes)) return refuse(utf8, QStringLiteral("cut short"));
    if (const WorkExcess excess = PictureWorkExcess(bytes); excess != WorkExcess::None)
        return refuse(utf8, QStringLiteral("work bound exceeded: ") + excessText(excess));

    if (QImage fast = fastPalettePng(bytes); !fast.isNull()) return std::make_unique<QtPicture>(std::move(fast));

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

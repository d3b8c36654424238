// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/pcx_plugin.h"

#include <QIODevice>
#include <QImageReader>
#include <QSize>
#include <QVariant>
#include <vector>

#include "platform/pcx.h"

namespace platform::qt {
namespace {

constexpr qint64 kHeaderBytes = 128;
// Largest file worth reading: a picture at the size cap in the least efficient
// encoding (two bytes per byte, four planes), plus header and palette.
constexpr qint64 kMaxFileBytes = kHeaderBytes + 2LL * 4 * pcx::kMaxSide * pcx::kMaxSide + 769;

bool peekHeader(QIODevice* device, pcx::Header& header) {
    if (!device) return false;
    const QByteArray head = device->peek(kHeaderBytes);
    return pcx::ReadHeader(std::string_view(head.constData(), static_cast<size_t>(head.size())), header);
}

}  // namespace

bool PcxHandler::canRead(QIODevice* device) {
    pcx::Header header;
    return peekHeader(device, header);
}

bool PcxHandler::canRead() const {
    if (!canRead(device())) return false;
    setFormat("pcx");
    return true;
}

bool PcxHandler::read(QImage* image) {
    pcx::Header header;
    if (!peekHeader(device(), header)) return false;
    if (header.width > pcx::kMaxSide || header.height > pcx::kMaxSide) return false;
    const qint64 mbLimit = QImageReader::allocationLimit();
    const qint64 bytes = 4LL * header.width * header.height;
    if (mbLimit > 0 && bytes > mbLimit * 1024 * 1024) return false;

    const QByteArray data = device()->read(kMaxFileBytes);
    pcx::Image decoded;
    if (!pcx::Decode(std::string_view(data.constData(), static_cast<size_t>(data.size())), decoded)) return false;

    // Hand the decoded buffer to the image instead of copying 64 MB at worst.
    auto* pixels = new std::vector<uint32_t>(std::move(decoded.pixels));
    *image = QImage(
        reinterpret_cast<uchar*>(pixels->data()),
        decoded.width,
        decoded.height,
        decoded.width * 4,
        QImage::Format_ARGB32,
        [](void* p) { delete static_cast<std::vector<uint32_t>*>(p); },
        pixels);
    return !image->isNull();
}

bool PcxHandler::supportsOption(ImageOption option) const { return option == Size || option == ImageFormat; }

QVariant PcxHandler::option(ImageOption option) const {
    if (option == ImageFormat) return QImage::Format_ARGB32;
    if (option == Size) {
        pcx::Header header;
        if (peekHeader(device(), header)) return QSize(header.width, header.height);
    }
    return {};
}

QImageIOPlugin::Capabilities PcxPlugin::capabilities(QIODevice* device, const QByteArray& format) const {
    if (format == "pcx") return CanRead;
    if (!format.isEmpty()) return {};
    if (device && device->isReadable() && PcxHandler::canRead(device)) return CanRead;
    return {};
}

QImageIOHandler* PcxPlugin::create(QIODevice* device, const QByteArray& format) const {
    auto* handler = new PcxHandler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArray("pcx") : format);
    return handler;
}

}  // namespace platform::qt

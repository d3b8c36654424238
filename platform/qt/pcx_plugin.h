// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt image-format plugin around the PCX decoder, linked in statically, so that
// PCX pictures come through QImageReader like every other format.
#include <QImageIOHandler>
#include <QImageIOPlugin>

namespace platform::qt {

class PcxHandler final : public QImageIOHandler {
public:
    bool canRead() const override;
    bool read(QImage* image) override;
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;

    static bool canRead(QIODevice* device);
};

class PcxPlugin final : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "pcx_plugin.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};

}  // namespace platform::qt

// SPDX-License-Identifier: MIT
// The plugin object Qt loads from an imageformats folder. The same source builds against
// Qt 6 and Qt 5.

#include <QFile>
#include <QImageIOPlugin>

#include "plugins/MoeDevice.h"
#include "plugins/MoeHandler.h"

class MoePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "moe.json")

  public:
    // A file named *.moe (any letter case), or a reader told the format "moe", is claimed
    // outright: a broken one then fails to read with an error instead of passing to another
    // reader. Given bytes alone, only data that looks like a whole MOE picture is claimed
    // (LooksLikeMoe): many files begin with 4 bytes that read as a plausible header. A
    // writer told the format "moe" (or given a file named *.moe, whose suffix Qt makes the
    // format) writes MOE files.
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override {
        if (format.compare("moe", Qt::CaseInsensitive) == 0) {
            return device == nullptr || device->isWritable() ? CanRead | CanWrite : CanRead;
        }
        if (!format.isEmpty() || device == nullptr || !device->isReadable()) {
            return {};
        }
        if (auto* file = qobject_cast<QFile*>(device);
            file != nullptr &&
            file->fileName().endsWith(QLatin1String(".moe"), Qt::CaseInsensitive)) {
            return CanRead;
        }
        return LooksLikeMoe(*device) ? CanRead : Capabilities();
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override {
        auto* handler = new MoeHandler;
        handler->setDevice(device);
        handler->setFormat(format.isEmpty() ? QByteArray("moe") : format);
        return handler;
    }
};

#include "MoePlugin.moc"

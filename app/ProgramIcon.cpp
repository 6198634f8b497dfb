#include "app/ProgramIcon.h"

#include "ui/AssetImage.h"

#include <QCoreApplication>
#include <QIconEngine>
#include <QTimer>

#include <memory>
#include <optional>

QIcon decodedProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(assetPixmap(QStringLiteral(":/ui/icon-%1.png").arg(size), "PNG"));
    return icon;
}

namespace {

// Decodes the icon at the first question and lets it go at the next turn of
// the event loop, so the several questions of one window's icon cost one decoding.
class ProgramIconEngine : public QIconEngine {
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size / scale, scale, mode, state); // size is in device pixels
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return false; }
    QIconEngine *clone() const override { return new ProgramIconEngine(*this); }

private:
    QIcon icon()
    {
        if (!*m_decoded) {
            *m_decoded = decodedProgramIcon();
            // The lambda owns the decoded icon too, so the engine may be gone by then.
            QTimer::singleShot(0, QCoreApplication::instance(), [decoded = m_decoded] { decoded->reset(); });
        }
        return **m_decoded;
    }

    std::shared_ptr<std::optional<QIcon>> m_decoded = std::make_shared<std::optional<QIcon>>();
};

} // namespace

QIcon programIcon()
{
    return QIcon(new ProgramIconEngine);
}

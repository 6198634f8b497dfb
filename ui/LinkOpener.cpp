#include "ui/LinkOpener.h"

#include <QDesktopServices>
#include <QUrl>

void DesktopLinkOpener::openLink(const QString &target)
{
    // Tolerant parsing accepts the plain blank in "?subject=Lumbo Timer" and
    // encodes it for the handler. The result is ignored: a desktop without a
    // mail program or browser shows its own message, if any.
    QDesktopServices::openUrl(QUrl(target, QUrl::TolerantMode));
}

LinkOpener &desktopLinkOpener()
{
    static DesktopLinkOpener opener;
    return opener;
}

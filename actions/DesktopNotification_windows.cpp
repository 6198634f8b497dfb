// On Windows the expiry reaches the user through the window itself: the
// program may bring its window to the front, and the taskbar button flashes
// (QApplication::alert). No notification is posted.

#include "actions/DesktopNotification.h"

struct DesktopNotification::Private { };

DesktopNotification::DesktopNotification() = default;
DesktopNotification::~DesktopNotification() = default;

void DesktopNotification::show(const QString &, const QString &)
{ }
void DesktopNotification::showWithActions(const QString &, const QString &, const QStringList &)
{ }
void DesktopNotification::withdraw()
{ }
void DesktopNotification::withdrawAtExit()
{ }

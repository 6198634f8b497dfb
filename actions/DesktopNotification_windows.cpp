// On Windows the expiry reaches the user through the window itself: the
// program may bring its window to the front, and the taskbar button flashes
// (QApplication::alert). No notification is posted.

#include "actions/DesktopNotification.h"

namespace {

class TaskbarOnlyNotification final : public DesktopNotification {
public:
    void show(const QString &, const QString &) override { }
    void showWithActions(const QString &, const QString &, const QStringList &) override { }
    void withdraw() override { }
};

} // namespace

std::unique_ptr<DesktopNotification> makeDesktopNotification()
{
    return std::make_unique<TaskbarOnlyNotification>();
}

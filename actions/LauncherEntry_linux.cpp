// The launcher entry through the Unity launcher protocol: a signal
// com.canonical.Unity.LauncherEntry.Update on the session bus, naming the
// program's desktop entry. KDE Plasma's task manager, Ubuntu's dock, Dash to
// Dock and Plank show its progress bar and urgency mark. The protocol knows no
// pause: a paused countdown keeps its bar.

#include "actions/LauncherEntry.h"

#include "actions/Buses_linux.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QObject>
#include <QVariantMap>

namespace {

const QString EntryPath = QStringLiteral("/org/example/LumboTimer/LauncherEntry");
const QString EntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

class UnityLauncherEntry final : public LauncherEntry {
public:
    void show(const LauncherState &state) override
    {
        // Sent in the background: a bus that does not answer holds up nothing.
        withSessionBus(&m_context, [state](QDBusConnection bus) { send(bus, state); });
    }

private:
    static void send(QDBusConnection bus, const LauncherState &state)
    {
        if (!bus.isConnected())
            return;
        const QString entry = QStringLiteral("application://") + QGuiApplication::desktopFileName()
            + QStringLiteral(".desktop");
        QDBusMessage update = QDBusMessage::createSignal(EntryPath, EntryInterface, QStringLiteral("Update"));
        update.setArguments({entry,
                             QVariantMap{{QStringLiteral("progress"), state.progress},
                                         {QStringLiteral("progress-visible"), state.progressVisible},
                                         {QStringLiteral("urgent"), state.urgent}}});
        bus.send(update);
    }

    QObject m_context; // no update is sent once the entry is gone
};

} // namespace

std::unique_ptr<LauncherEntry> makeLauncherEntry()
{
    return std::make_unique<UnityLauncherEntry>();
}

// Qt's GStreamer player plays through the sound server (PulseAudio, or
// PipeWire's PulseAudio service). The server is asked for at every sound, so
// one that starts after the program is found; the device list of Qt's own
// sound server connection is read once and would not see it.

#include "actions/AudioOutputProbe.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

bool acceptsConnections(const QString &socketPath)
{
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true; // no socket to try with: no reason to doubt the server
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// A server named in the sound server's client configuration may be anywhere;
// only the player can tell whether it answers.
bool clientConfigurationNamesAServer()
{
    // PULSE_CLIENTCONFIG names the one file read; otherwise the user's, then the system's.
    QStringList files{qEnvironmentVariable("PULSE_CLIENTCONFIG")};
    if (files[0].isEmpty()) {
        QString userConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (userConfig.isEmpty())
            userConfig = QDir::homePath() + QStringLiteral("/.config");
        files = {userConfig + QStringLiteral("/pulse/client.conf"), QStringLiteral("/etc/pulse/client.conf")};
    }
    for (const QString &name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine(4096).trimmed();
            const qsizetype equals = line.indexOf('=');
            if (line.startsWith("default-server") && equals > 0 && !line.mid(equals + 1).trimmed().isEmpty())
                return true;
        }
    }
    return false;
}

class SoundServerProbe final : public AudioOutputProbe {
public:
    bool canReachAnOutput() override;
};

} // namespace

bool SoundServerProbe::canReachAnOutput()
{
    QStringList sockets;
    const QString servers = qEnvironmentVariable("PULSE_SERVER");
    if (!servers.isEmpty()) {
        // A list of addresses, each perhaps bound to a machine ("{id}unix:/path").
        for (QString server : servers.split(u' ', Qt::SkipEmptyParts)) {
            if (server.startsWith(u'{'))
                server = server.mid(server.indexOf(u'}') + 1);
            if (server.startsWith(u"unix:"))
                sockets << server.mid(5);
            else if (server.startsWith(u'/'))
                sockets << server;
            else
                return true; // a server on the network: only the player can tell
        }
    } else {
        const QString runtime = qEnvironmentVariable("PULSE_RUNTIME_PATH");
        if (!runtime.isEmpty())
            sockets << runtime + QStringLiteral("/native");
        if (const QString user = qEnvironmentVariable("XDG_RUNTIME_DIR"); !user.isEmpty())
            sockets << user + QStringLiteral("/pulse/native");
        sockets << QStringLiteral("/run/pulse/native"); // a system-wide server
    }
    for (const QString &socket : sockets) {
        if (acceptsConnections(socket))
            return true;
    }
    return servers.isEmpty() && clientConfigurationNamesAServer();
}

std::unique_ptr<AudioOutputProbe> makeAudioOutputProbe()
{
    return std::make_unique<SoundServerProbe>();
}

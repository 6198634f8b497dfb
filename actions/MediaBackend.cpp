/*
 * Scans Qt's library folders for multimedia plugins, picks one backend key from those found, and
 * runs a callback with that key in QT_MEDIA_BACKEND. An empty choice returns before the
 * environment is touched or the callback runs. The environment belongs to the whole process, so a
 * scoped object limits the change to the callback.
 */
#include "actions/MediaBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>

QStringList availableMediaBackends()
{
    QStringList backends;
    for (const QString &folder : QCoreApplication::libraryPaths()) {
        const QDir plugins(folder + QStringLiteral("/multimedia"));
        for (const QString &file : plugins.entryList(QDir::Files)) {
            if (!QLibrary::isLibrary(file))
                continue;
            // The metadata is read from the file; the plugin is not loaded.
            const QJsonObject meta = QPluginLoader(plugins.filePath(file)).metaData();
            if (meta.value(QStringLiteral("IID")).toString() != u"org.qt-project.Qt.QPlatformMediaPlugin")
                continue;
            for (const QJsonValue &key :
                 meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray()) {
                // Folders can repeat a key; the first find fixes its place, and chooseMediaBackend
                // falls back on the first entry.
                if (!key.toString().isEmpty() && !backends.contains(key.toString()))
                    backends << key.toString();
            }
        }
    }
    return backends;
}

QString chooseMediaBackend(const QString &requested, const QStringList &available)
{
    if (!requested.isEmpty() && available.contains(requested))
        return requested;
    if (available.contains(u"gstreamer"))
        return QStringLiteral("gstreamer");
    // value(0) yields an empty string for an empty list. Requesting "foo" with only "ffmpeg"
    // available gives "ffmpeg".
    return available.value(0);
}

namespace {

class EnvironmentOverride {
public:
    EnvironmentOverride(const char *name, const QByteArray &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_oldValue(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentOverride()
    {
        // An unset variable and an empty one both read as an empty array, so the flag tells them
        // apart.
        if (m_wasSet)
            qputenv(m_name, m_oldValue);
        else
            qunsetenv(m_name);
    }
    EnvironmentOverride(const EnvironmentOverride &) = delete;
    EnvironmentOverride &operator=(const EnvironmentOverride &) = delete;

private:
    // Not copied: the name must outlive this object, as a string literal does.
    const char *m_name;
    bool m_wasSet;
    QByteArray m_oldValue;
};

} // namespace

bool withChosenMediaBackend(const std::function<void()> &make)
{
    const QString backend = chooseMediaBackend(qEnvironmentVariable("QT_MEDIA_BACKEND"), availableMediaBackends());
    if (backend.isEmpty())
        return false;
    // Qt reads the variable while make runs, and never again.
    EnvironmentOverride chosen("QT_MEDIA_BACKEND", backend.toUtf8());
    make();
    return true;
}

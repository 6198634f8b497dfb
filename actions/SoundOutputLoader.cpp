/*
 * Stands in for the sound output of a library that is loaded on demand, and forwards calls to it
 * once it exists. Playing and preparing both pick the file first, the named one or its
 * replacement, and ask for the library only if that file is playable. Preparing also starts a
 * watch on disk; a change there runs through a short timer back into preparing. Stopping and
 * releasing never load anything. Failure texts pass through a translation from the file played to
 * the file named.
 */
#include "actions/SoundOutputLoader.h"

#include "actions/SoundModule.h"
#include "core/ProgramFiles.h"
#include "core/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSound)

namespace {
// From a change on disk to the new cue: long enough for a copy to finish its
// writes, short against any countdown.
constexpr int SettleMs = 150;
} // namespace

SoundOutputLoader::SoundOutputLoader(QString modulePath) : m_modulePath(std::move(modulePath))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    // Each further change restarts the running timer, so a copy that writes at 0, 100 and 200 ms
    // leads to one new preparation at about 350 ms.
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    QObject::connect(&m_settle, &QTimer::timeout, &m_settle, [this] {
        if (m_prepared.isEmpty())
            return;
        qCDebug(lcSound) << "the sound file changed on disk:" << m_prepared;
        PrepareSound(m_prepared);
    });
}

// The module stays loaded to the end: the media backend keeps threads of its own.
SoundOutputLoader::~SoundOutputLoader() = default;

QString SoundOutputLoader::defaultModulePath()
{
    return soundModuleFile();
}

// A failed load leaves m_output empty, so the next call tries again. The local QLibrary does not
// unload the module when it goes out of scope.
SoundOutput *SoundOutputLoader::output(QString *error)
{
    if (!m_output) {
        QLibrary module(m_modulePath);
        auto create = reinterpret_cast<CreateSoundOutputFunction>(module.resolve(CreateSoundOutputSymbol));
        if (!create) {
            // The loader's own text is English and technical; the user needs
            // to know which file is wrong.
            const QString name = QDir::toNativeSeparators(m_modulePath);
            *error = QFileInfo::exists(m_modulePath)
                ? QStringLiteral("Das Soundmodul \"%1\" kann nicht geladen werden; es ist beschädigt oder gehört "
                                 "nicht zu diesem Programm")
                      .arg(name)
                : QStringLiteral("Das Soundmodul \"%1\" fehlt; bitte das Programm neu installieren").arg(name);
            qCDebug(lcSound) << "module not loaded:" << m_modulePath << module.errorString();
            return nullptr;
        }
        m_output.reset(create());
        // Handlers set before the module was loaded are only stored here; this passes them on.
        setLateFailureHandler(m_lateFailure);
        m_output->setEndHandler(m_ended);
    }
    return m_output.get();
}

// The module gets a wrapper that reads m_lateFailure when the failure comes, so the text is
// translated first and an empty handler is tolerated.
void SoundOutputLoader::setLateFailureHandler(SoundFailureHandler handler)
{
    m_lateFailure = std::move(handler);
    if (m_output)
        m_output->setLateFailureHandler([this](const QString &message) {
            if (m_lateFailure)
                m_lateFailure(inUsersWords(message));
        });
}

void SoundOutputLoader::setEndHandler(SoundEndHandler handler)
{
    m_ended = std::move(handler);
    if (m_output)
        m_output->setEndHandler(m_ended);
}

QString SoundOutputLoader::inUsersWords(const QString &message) const
{
    // With an empty reason the message ends just where the reason would begin. If gong.wav played
    // for a.wav, the text up to that point is cut off and rebuilt with a.wav, keeping the reason.
    const QString prefix = cannotPlaySoundMessage(m_played, QString());
    if (m_played == m_named || !message.startsWith(prefix))
        return message;
    return cannotPlaySoundMessage(m_named, message.mid(prefix.size()));
}

QString SoundOutputLoader::replacementFor(const QString &fileName) const
{
    if (fileName.isEmpty() || isPlayableSoundFile(fileName) || !isPlayableSoundFile(m_replacement))
        return QString();
    return m_replacement;
}

// Drops the previous watch first; an empty name therefore just ends watching.
void SoundOutputLoader::watch(const QString &fileName)
{
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    if (fileName.isEmpty())
        return;
    // The folder too: a file replaced by renaming, or made anew, shows there.
    m_watcher.addPath(QFileInfo(fileName).absolutePath());
    if (QFileInfo::exists(fileName))
        m_watcher.addPath(fileName);
}

void SoundOutputLoader::PlaySound(const QString &named)
{
    const QString replacement = replacementFor(named);
    const QString &fileName = replacement.isEmpty() ? named : replacement;
    if (!replacement.isEmpty())
        qCDebug(lcSound) << named << "finds no sound file: the gong" << replacement << "plays instead";
    // Both names are kept past this call, because a late failure still needs them for its text.
    m_named = named;
    m_played = fileName;
    // A file that would be skipped anyway is no reason to load anything.
    if (!isPlayableSoundFile(fileName)) {
        qCDebug(lcSound) << fileName << "is no regular file: nothing plays";
        return;
    }
    QString error;
    SoundOutput *sound = output(&error);
    if (!sound)
        throw EMCIDeviceError(cannotPlaySoundMessage(named, error));
    qCDebug(lcSound) << "play" << fileName;
    try {
        sound->PlaySound(fileName);
    } catch (const EMCIDeviceError &e) {
        qCDebug(lcSound) << "cannot play" << fileName << ":" << e.message();
        throw EMCIDeviceError(inUsersWords(e.message()));
    }
}

void SoundOutputLoader::PrepareSound(const QString &named)
{
    watch(named); // anew: a file replaced by renaming is another file to watch
    // The settle timer passes m_prepared itself as the argument, so it must not be cleared before
    // this point.
    m_prepared = named;
    const QString replacement = replacementFor(named);
    const QString &fileName = replacement.isEmpty() ? named : replacement;
    if (!isPlayableSoundFile(fileName)) {
        // Only the module's file is let go. The watch stays, so a file that appears later in the
        // folder is still prepared.
        if (m_output)
            m_output->ReleaseSound();
        return;
    }
    QString ignored;
    if (SoundOutput *sound = output(&ignored)) {
        qCDebug(lcSound) << "made ready at START:" << fileName;
        sound->PrepareSound(fileName);
    }
}

void SoundOutputLoader::ReleaseSound()
{
    m_prepared.clear();
    // A change noticed just before must not prepare the file again.
    m_settle.stop();
    watch(QString());
    if (m_output)
        m_output->ReleaseSound();
}

void SoundOutputLoader::StopSound()
{
    if (m_output)
        m_output->StopSound();
}

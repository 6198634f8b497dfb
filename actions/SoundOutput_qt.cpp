#include "actions/SoundOutput_qt.h"

#include "actions/SoundLatency.h"
#include "core/Exceptions.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

QtSoundOutput::QtSoundOutput(int openTimeoutMs) : m_openTimeoutMs(openTimeoutMs) {}

QtSoundOutput::~QtSoundOutput()
{
    discardPlayer();
}

void QtSoundOutput::discardPlayer()
{
    if (m_player)
        m_player->stop();
    m_player.reset(); // before the output it plays into
    m_audioOutput.reset();
}

void QtSoundOutput::ensurePlayer()
{
    if (m_player)
        return;
    // Qt 6.4's ffmpeg backend crashes without an audio server; GStreamer does not.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    // The player first: it starts the backend, whose audio sinks can then be tuned.
    m_player = std::make_unique<QMediaPlayer>();
    shortenSoundLatency();
    m_audioOutput = std::make_unique<QAudioOutput>();
    m_player->setAudioOutput(m_audioOutput.get());
}

void QtSoundOutput::openAndWait(const QString &fileName)
{
    QEventLoop loop;
    bool loaded = false;
    bool failed = false;
    QString firstError;

    auto fail = [&](const QString &text) {
        if (firstError.isEmpty())
            firstError = text;
        failed = true;
        loop.quit();
    };
    auto onStatus = [&](QMediaPlayer::MediaStatus status) {
        switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
            loaded = true;
            loop.quit();
            break;
        case QMediaPlayer::InvalidMedia:
            fail(QString());
            break;
        default:
            break;
        }
    };

    const QMetaObject::Connection onError = QObject::connect(
        m_player.get(), &QMediaPlayer::errorOccurred, &loop,
        [&](QMediaPlayer::Error, const QString &text) { fail(text); });
    const QMetaObject::Connection onStatusChange = QObject::connect(
        m_player.get(), &QMediaPlayer::mediaStatusChanged, &loop, onStatus);

    m_player->setSource(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
    if (!loaded && !failed)
        onStatus(m_player->mediaStatus());

    bool timedOut = false;
    if (!loaded && !failed) {
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        deadline.start(m_openTimeoutMs);
        // A click must not re-enter the window while the expiry is under way.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QObject::disconnect(onError);
    QObject::disconnect(onStatusChange);

    if (loaded && !failed)
        return;

    // Nothing stays open after a failure.
    discardPlayer();
    if (timedOut && !failed) {
        throw EMCIDeviceError(cannotPlaySoundMessage(
            fileName, QStringLiteral("sie wurde nicht innerhalb von %1 Sekunden geladen")
                              .arg(m_openTimeoutMs / 1000.0)));
    }
    if (firstError.isEmpty())
        firstError = QStringLiteral("Unbekannter Fehler-Code");
    throw EMCIDeviceError(cannotPlaySoundMessage(fileName, firstError));
}

void QtSoundOutput::PlaySound(const QString &fileName)
{
    if (!isPlayableSoundFile(fileName))
        return;
    // One sound at most: the previous one goes first, player and all. A player
    // that is given a new file may still deliver the old pipeline's end of
    // stream against it and stop the new sound before a sample is heard; a
    // fresh player (a few milliseconds once the backend is loaded) cannot.
    discardPlayer();
    ensurePlayer();
    openAndWait(fileName);
    m_player->play();
}

void QtSoundOutput::StopSound()
{
    try {
        if (m_player)
            m_player->stop();
    } catch (...) {
        // A stop is never worth a message.
    }
}

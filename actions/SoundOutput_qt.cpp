#include "actions/SoundOutput_qt.h"

#include "actions/MediaBackend.h"
#include "actions/SoundLatency.h"
#include "core/Exceptions.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace {

bool isLoaded(QMediaPlayer::MediaStatus status)
{
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia
        || status == QMediaPlayer::BufferedMedia;
}

QString noBackendReason()
{
    return QStringLiteral("Qt Multimedia hat kein Wiedergabe-Backend (weder GStreamer noch FFmpeg ist installiert)");
}

// A hundredth of a second of silence as a WAV file: 16-bit mono at 44.1 kHz.
QByteArray silentWav()
{
    const quint32 rate = 44100, dataBytes = rate / 100 * 2;
    QByteArray wav;
    auto put16 = [&](quint16 v) { wav.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) {
        put16(quint16(v & 0xffff));
        put16(quint16(v >> 16));
    };
    wav.append("RIFF");
    put32(36 + dataBytes);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    wav.append("data");
    put32(dataBytes);
    wav.append(QByteArray(int(dataBytes), '\0'));
    return wav;
}

} // namespace

QtSoundOutput::QtSoundOutput(int openTimeoutMs) : m_openTimeoutMs(openTimeoutMs)
{ }

QtSoundOutput::~QtSoundOutput()
{
    endWarmUp();
    discardPlayer();
}

void QtSoundOutput::discardPlayer()
{
    m_stillLoading = false;
    m_playerIsFresh = false;
    if (m_player)
        m_player->stop();
    m_player.reset(); // before the output it plays into
    m_audioOutput.reset();
}

void QtSoundOutput::ensurePlayer()
{
    if (m_player)
        return;
    // The player first: it starts the backend, whose audio sinks can then be
    // tuned. The process's first one chooses the backend.
    static bool backendMade = false;
    if (!backendMade) {
        if (!withChosenMediaBackend([this] { m_player = std::make_unique<QMediaPlayer>(); }))
            return;
        backendMade = true;
    } else {
        m_player = std::make_unique<QMediaPlayer>();
    }
    makeSoundLatency()->shortenSoundLatency();
    m_audioOutput = std::make_unique<QAudioOutput>();
    m_player->setAudioOutput(m_audioOutput.get());
    m_playerIsFresh = true;
}

void QtSoundOutput::PrepareSound()
{
    // A player left from an earlier sound may still deliver that sound's end
    // against a new file; only a fresh one is kept ready.
    if (m_player && m_playerIsFresh)
        return;
    discardPlayer();
    ensurePlayer();
    if (m_player)
        warmUp();
}

// The first sound of a process also loads the decoding and output plugins and
// connects to the sound server. A silent sound from memory, loaded by a player
// of its own and never played, does that ahead, without opening the user's file.
void QtSoundOutput::warmUp()
{
    if (m_warmUp)
        return;
    auto *player = new QMediaPlayer;
    auto *output = new QAudioOutput(player);
    player->setAudioOutput(output);
    auto *silence = new QBuffer(player);
    silence->setData(silentWav());
    silence->open(QIODevice::ReadOnly);
    const auto done = [player] { player->deleteLater(); };
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [done](QMediaPlayer::MediaStatus status) {
        if (isLoaded(status) || status == QMediaPlayer::InvalidMedia)
            done();
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, done);
    QTimer::singleShot(m_openTimeoutMs, player, done);
    m_warmUp = player;
    player->setSourceDevice(silence, QUrl(QStringLiteral("silence.wav")));
}

void QtSoundOutput::endWarmUp()
{
    delete m_warmUp.data();
}

bool QtSoundOutput::openAndWait(const QString &fileName)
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
        if (isLoaded(status)) {
            loaded = true;
            loop.quit();
        } else if (status == QMediaPlayer::InvalidMedia) {
            fail(m_player->errorString());
        }
    };

    const QMetaObject::Connection onError = QObject::connect(
        m_player.get(), &QMediaPlayer::errorOccurred, &loop,
        [&](QMediaPlayer::Error, const QString &text) { fail(text); });
    const QMetaObject::Connection onStatusChange = QObject::connect(m_player.get(), &QMediaPlayer::mediaStatusChanged,
                                                                    &loop, onStatus);

    m_playerIsFresh = false;
    m_player->setSource(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
    if (!loaded && !failed)
        onStatus(m_player->mediaStatus());

    if (!loaded && !failed) {
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(m_openTimeoutMs);
        // A click must not re-enter the window while the expiry is under way.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QObject::disconnect(onError);
    QObject::disconnect(onStatusChange);

    if (loaded && !failed)
        return true;
    if (!failed)
        return false; // still loading: a slow disk or a network share
    // Nothing stays open after a failure.
    discardPlayer();
    if (firstError.isEmpty())
        firstError = QStringLiteral("Unbekannter Fehler-Code");
    throw EMCIDeviceError(cannotPlaySoundMessage(fileName, firstError));
}

void QtSoundOutput::playWhenLoaded(const QString &fileName)
{
    m_stillLoading = true;
    QMediaPlayer *player = m_player.get();
    auto failLate = [this, player, fileName](const QString &reason) {
        if (!m_stillLoading || player != m_player.get())
            return;
        m_stillLoading = false;
        player->stop();
        const QString message = cannotPlaySoundMessage(
            fileName, reason.isEmpty() ? QStringLiteral("Unbekannter Fehler-Code") : reason);
        // Reported from the event loop, not from inside the player's signal.
        if (m_lateFailure) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handler = m_lateFailure, message] { handler(message); },
                Qt::QueuedConnection);
        }
    };
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                     [this, player, failLate](QMediaPlayer::MediaStatus status) {
                         if (!m_stillLoading || player != m_player.get())
                             return;
                         if (isLoaded(status)) {
                             m_stillLoading = false;
                             player->play();
                         } else if (status == QMediaPlayer::InvalidMedia) {
                             failLate(player->errorString());
                         }
                     });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                     [failLate](QMediaPlayer::Error, const QString &text) { failLate(text); });
    if (isLoaded(player->mediaStatus())) { // loaded just as the wait ended
        m_stillLoading = false;
        player->play();
    }
}

void QtSoundOutput::PlaySound(const QString &fileName)
{
    if (!isPlayableSoundFile(fileName))
        return;
    // One sound at most: the previous one goes first, player and all. A player
    // that is given a new file may still deliver the old pipeline's end of
    // stream against it and stop the new sound before a sample is heard; a
    // fresh player (a few milliseconds once the backend is loaded) cannot.
    endWarmUp(); // it has done its part, or it is too late for it
    // A player made ready by PrepareSound has had no file yet and is used.
    if (!m_playerIsFresh)
        discardPlayer();
    ensurePlayer();
    if (!m_player)
        throw EMCIDeviceError(cannotPlaySoundMessage(fileName, noBackendReason()));
    if (openAndWait(fileName))
        m_player->play();
    else
        playWhenLoaded(fileName);
}

void QtSoundOutput::StopSound()
{
    try {
        m_stillLoading = false; // a sound stopped while loading stays silent
        if (m_player)
            m_player->stop();
    } catch (...) {
        // A stop is never worth a message.
    }
}

/*
 * Plays one sound at a time through a SoundStream, which can be opened ahead as a cue and later
 * moved into the playing slot. Streams report back through heard(), which matches each event to
 * the cue or the playing sound by serial number. PlaySound may run a nested event loop while it
 * waits, so StopSound and heard() can change the state under it and end the wait through m_wait.
 */
#include "actions/SoundPlayer_linux.h"

#include "actions/SoundPlayer.h"
#include "core/Exceptions.h"

#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>

#include <sys/stat.h>

Q_DECLARE_LOGGING_CATEGORY(lcSound)

std::optional<StreamedSoundPlayer::FileIdentity> StreamedSoundPlayer::FileIdentity::of(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    // Seconds and nanoseconds are folded into one number, so 5 s and 20 ns gives 5000000020, and
    // two writes within the same second can still differ.
    return FileIdentity{qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size),
                        qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

StreamedSoundPlayer::StreamedSoundPlayer(int openTimeoutMs) : m_openTimeoutMs(openTimeoutMs)
{ }

StreamedSoundPlayer::~StreamedSoundPlayer() = default;

StreamedSoundPlayer::Opened StreamedSoundPlayer::open(const QString &path)
{
    // A fresh serial per stream lets heard() ignore an event from a stream already dropped, even
    // when the same path was opened again.
    const quint64 serial = ++m_lastSerial;
    Opened opened{serial, path, FileIdentity::of(path), nullptr};
    opened.stream = std::make_unique<SoundStream>(
        path, this, [this, serial](SoundStream::Event event, const QString &reason) { heard(serial, event, reason); });
    return opened;
}

bool StreamedSoundPlayer::isCuedFor(const QString &path, const std::optional<FileIdentity> &identity) const
{
    // Two absent identities compare equal, so a file that could not be examined either time still
    // matches by path.
    return m_cue && !m_cue->failed && m_cue->path == path && m_cue->identity == identity;
}

void StreamedSoundPlayer::PrepareSound(const QString &fileName)
{
    if (!isPlayableSoundFile(fileName)) {
        m_cue.reset();
        return;
    }
    if (isCuedFor(fileName, FileIdentity::of(fileName)))
        return;
    qCDebug(lcSound) << (m_cue ? "cueing anew, the file changed:" : "cueing") << fileName;
    // Resetting first matters: a plain assignment would open the new stream before the old one is
    // destroyed.
    m_cue.reset(); // one stream at a time at the server
    m_cue = open(fileName);
}

void StreamedSoundPlayer::ReleaseSound()
{
    m_cue.reset();
}

void StreamedSoundPlayer::StopSound()
{
    m_playing.reset();
    m_stillLoading = false;
    if (m_wait)
        m_wait->quit();
}

void StreamedSoundPlayer::PlaySound(const QString &fileName)
{
    if (!isPlayableSoundFile(fileName))
        return; // skipped: a sound that plays goes on
    StopSound();
    if (isCuedFor(fileName, FileIdentity::of(fileName))) {
        m_playing = std::move(m_cue);
    } else {
        qCDebug(lcSound) << "no cue for the file as it is now: opening" << fileName;
        m_cue.reset();
        m_playing = open(fileName);
    }
    // A moved-from optional still holds a value, serial included; left so, heard() would take the
    // playing sound's events for the cue's and drop them.
    m_cue.reset();
    m_playing->stream->play();
    if (m_playing->stream->isCued())
        return; // heard now

    QEventLoop wait;
    QTimer::singleShot(m_openTimeoutMs, &wait, &QEventLoop::quit);
    m_wait = &wait;
    m_waitFailure.clear();
    wait.exec();
    m_wait = nullptr;
    if (!m_waitFailure.isEmpty())
        throw EMCIDeviceError(cannotPlaySoundMessage(fileName, m_waitFailure));
    // m_playing is empty here if StopSound ran during the wait or the sound already ended.
    if (m_playing && !m_playing->stream->isCued()) {
        qCDebug(lcSound) << "still on its way after" << m_openTimeoutMs << "ms, plays when ready:" << fileName;
        m_stillLoading = true;
    }
}

void StreamedSoundPlayer::heard(quint64 serial, SoundStream::Event event, const QString &reason)
{
    using Event = SoundStream::Event;
    if (m_cue && m_cue->serial == serial) {
        if (event == Event::Failed) {
            // Said again, and reported, when the sound is due.
            qCDebug(lcSound) << "cue failed:" << m_cue->path << reason;
            m_cue->failed = true;
        }
        return;
    }
    if (!m_playing || m_playing->serial != serial)
        return;
    // Copied because m_playing.reset() destroys the original before the messages below use it.
    const QString path = m_playing->path;
    switch (event) {
    case Event::Cued:
        m_stillLoading = false;
        if (m_wait)
            m_wait->quit();
        return;
    case Event::Failed:
        m_playing.reset();
        if (m_wait) {
            m_waitFailure = reason;
            m_wait->quit();
        } else if (m_stillLoading) {
            // PlaySound has already returned, so there is no caller to throw to and the handler
            // gets the message instead.
            m_stillLoading = false;
            if (m_lateFailure)
                m_lateFailure(cannotPlaySoundMessage(path, reason));
        }
        return;
    case Event::Ended:
    case Event::BrokeOff:
        qCDebug(lcSound) << (event == Event::Ended ? "played to its end:" : "broke off:") << path << reason;
        m_playing.reset();
        m_stillLoading = false;
        if (m_ended)
            m_ended(reason);
        return;
    }
}

std::unique_ptr<SoundOutput> makeSoundPlayer()
{
    return std::make_unique<StreamedSoundPlayer>();
}

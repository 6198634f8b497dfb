#include "actions/SoundOutput_qt.h"

#include "actions/AudioOutputProbe.h"
#include "actions/HeldSound.h"
#include "actions/MediaBackend.h"
#include "actions/SoundLatency.h"
#include "core/Exceptions.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isLoaded(QMediaPlayer::MediaStatus status)
{
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia
        || status == QMediaPlayer::BufferedMedia;
}

// Our own words for what a user can meet; the media stack's text only when
// none of them fits.
QString failureReason(QMediaPlayer::Error error, const QString &systemText)
{
    if (error == QMediaPlayer::FormatError || systemText.contains(u"determine type of stream")
        || systemText.contains(u"not supported") || systemText.contains(u"No decoder"))
        return soundReasonUnknownFormat();
    if (error == QMediaPlayer::AccessDeniedError)
        return soundReasonNoAccess();
    if (error == QMediaPlayer::ResourceError || systemText.contains(u"data stream error")
        || systemText.contains(u"decode") || systemText.contains(u"demux"))
        return soundReasonDamaged();
    return systemText;
}

QString noBackendReason()
{
    return QStringLiteral("Qt Multimedia hat kein Wiedergabe-Backend (weder GStreamer noch FFmpeg ist installiert)");
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// What the window's thread and one sound thread share.
struct SoundThreadState {
    static constexpr qint64 Idle = -1;

    std::mutex mutex;
    QObject *receiver = nullptr; // takes the answers while set
    // Once set, the thread is on its own: nothing it does may be heard.
    std::atomic<bool> abandoned{false};
    // When the thread's current call into the media stack began.
    std::atomic<qint64> busySinceMs{Idle};

    qint64 busyForMs() const
    {
        const qint64 since = busySinceMs;
        return since == Idle ? 0 : nowMs() - since;
    }
};

namespace {

// Marks the sound thread busy for as long as it is inside the media stack.
class BusyMark {
public:
    explicit BusyMark(SoundThreadState &state) : m_state(state), m_outermost(state.busySinceMs == state.Idle)
    {
        if (m_outermost)
            m_state.busySinceMs = nowMs();
    }
    ~BusyMark()
    {
        if (m_outermost)
            m_state.busySinceMs = SoundThreadState::Idle;
    }
    BusyMark(const BusyMark &) = delete;
    BusyMark &operator=(const BusyMark &) = delete;

private:
    SoundThreadState &m_state;
    bool m_outermost;
};

} // namespace

// Which file is being loaded: a file replaced or changed on disk since START
// read it ahead is not the one START asked for, and is loaded anew.
struct FileIdentity {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;

    static std::optional<FileIdentity> of(const QString &path)
    {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return std::nullopt;
        return FileIdentity{path, st.st_dev, st.st_ino, st.st_size,
                            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    }
    bool operator==(const FileIdentity &) const = default;
};

// The media player and all that talks to it, on the sound thread. It is made
// once and given each file in turn.
//
// Why a thread of its own: Qt's GStreamer player, given a file, seeks in it
// while holding its pipeline's state lock, and the decoder's thread, meanwhile
// announcing its first output, waits for that lock while holding the lock the
// seek needs. Neither goes on. On the window's thread that froze the window
// for good; here it costs a thread, which is given up and replaced, and the
// sound comes from the fresh one.
class SoundThreadPlayer : public QObject {
public:
    using Answer = std::function<void(quint64 request, QtSoundOutput::Outcome, const QString &reason, bool hasPlayer)>;

    SoundThreadPlayer(std::shared_ptr<SoundThreadState> state, Answer answer, QtSoundOutput::BeforeLoadHook beforeLoad,
                      qsizetype maxHeldBytes)
        : m_state(std::move(state)), m_answer(std::move(answer)), m_beforeLoad(std::move(beforeLoad)),
          m_held(makeHeldSound(maxHeldBytes))
    { }
    ~SoundThreadPlayer() override
    {
        m_held.reset();
        m_load.reset();
        if (m_player)
            m_player->stop();
        m_player.reset(); // before the output it plays into
        m_audioOutput.reset();
    }

    // Gets the file ready for its expiry. A sound short enough to hold is
    // decoded into memory and cued on a paused stream. A longer one is read
    // ahead by the media player and let go again: that loads the decoder and
    // output plugins it needs and connects to the sound server before the
    // expiry, which then loads it quickly. Silent: a file that fails here
    // fails again, and is reported, when it is due.
    void prepare(const QString &path)
    {
        m_current = 0;
        const std::optional<FileIdentity> file = FileIdentity::of(path);
        if (!file || ::access(QFile::encodeName(path).constData(), R_OK) != 0)
            return;
        if (m_held && !isTooLongToHold(*file)) {
            if (m_heldFile != file)
                decodeHeld(0, *file);
            else if (!m_decoding && m_held->isHeld() && m_outputProbe->canReachAnOutput()) {
                QString reason;
                m_held->cue(&reason);
            }
            return;
        }
        if (!ensurePlayer())
            return;
        if ((m_load && m_loading == *file) || m_readAhead == *file)
            return; // on its way, or done once already: the plugins stay loaded
        load(0, *file);
    }

    void play(quint64 request, const QString &path)
    {
        m_current = request;
        const std::optional<FileIdentity> file = FileIdentity::of(path);
        if (!file || ::access(QFile::encodeName(path).constData(), R_OK) != 0) {
            m_answer(request, QtSoundOutput::Outcome::Failed, soundReasonNoAccess(), m_hasPlayed);
            return;
        }
        if (!m_outputProbe->canReachAnOutput()) {
            m_answer(request, QtSoundOutput::Outcome::Failed, soundReasonNoOutput(), m_hasPlayed);
            return;
        }
        if (m_held && !isTooLongToHold(*file)) {
            if (m_heldFile == file && m_decoding)
                m_heldRequest = request; // decoding since START: plays once decoded
            else if (m_heldFile == file && m_held->isHeld())
                playHeld(request);
            else
                decodeHeld(request, *file);
            return;
        }
        playWithPlayer(request, *file);
    }

    void stop()
    {
        m_current = 0; // a sound still loading stays silent
        if (m_held)
            m_held->stop();
        if (m_player)
            m_player->stop();
    }

    // The countdown was stopped: no expiry is due, the file is let go.
    void release()
    {
        m_current = 0;
        if (m_held)
            m_held->drop();
        m_heldFile.reset();
        m_decoding = false;
        m_load.reset();
        if (m_player) {
            m_player->stop();
            m_player->setSource(QUrl());
        }
    }

private:
    bool isTooLongToHold(const FileIdentity &file) const { return m_tooLongToHold && *m_tooLongToHold == file; }

    void playWithPlayer(quint64 request, const FileIdentity &file)
    {
        if (m_held)
            m_held->stop();
        if (!ensurePlayer()) {
            m_answer(request, QtSoundOutput::Outcome::NoBackend, QString(), false);
            return;
        }
        if (m_load && m_loading == file) {
            m_loadRequest = request; // prepared at START and still loading: plays once loaded
            return;
        }
        load(request, file);
    }

    // Decodes the file into memory; request 0 is a preparation, which cues
    // the sound and answers nothing unless a request to play it comes meanwhile.
    void decodeHeld(quint64 request, const FileIdentity &file)
    {
        if (m_beforeLoad)
            m_beforeLoad();
        if (m_player)
            m_player->stop();
        m_heldFile = file;
        m_heldRequest = request;
        m_decoding = true;
        m_held->decode(file.path, this, [this, file](HeldSound::Decoded decoded, const QString &reason) {
            BusyMark busy(*m_state);
            m_decoding = false;
            const quint64 request = m_heldRequest;
            switch (decoded) {
            case HeldSound::Decoded::Held:
                if (request == 0) {
                    QString ignored;
                    if (m_outputProbe->canReachAnOutput())
                        m_held->cue(&ignored);
                } else {
                    playHeld(request);
                }
                return;
            case HeldSound::Decoded::TooLong:
            case HeldSound::Decoded::NoDecoder:
                // The media player reads it as it plays.
                m_heldFile.reset();
                m_tooLongToHold = file;
                if (request == 0)
                    prepare(file.path);
                else
                    playWithPlayer(request, file);
                return;
            case HeldSound::Decoded::Failed:
                m_heldFile.reset();
                if (request != 0)
                    m_answer(request, QtSoundOutput::Outcome::Failed, reason, false);
                return;
            }
        });
    }

    void playHeld(quint64 request)
    {
        if (m_player)
            m_player->stop();
        m_hasPlayed = true;
        QString reason;
        if (m_current == request && !m_state->abandoned && !m_held->play(&reason)) {
            m_answer(request, QtSoundOutput::Outcome::Failed, reason, true);
            return;
        }
        m_answer(request, QtSoundOutput::Outcome::Playing, QString(), true);
    }

    bool ensurePlayer()
    {
        if (m_player)
            return true;
        // The player first: it starts the backend, whose audio sinks can then
        // be tuned. The process's first one chooses the backend.
        if (!withChosenMediaBackend([this] { m_player = std::make_unique<QMediaPlayer>(); }))
            return false;
        makeSoundLatency()->shortenSoundLatency();
        m_audioOutput = std::make_unique<QAudioOutput>();
        m_player->setAudioOutput(m_audioOutput.get());
        return true;
    }

    // After a failure the player's pipeline may still post that failure's
    // errors (a decoder that gives up late), which would reach the next file:
    // a player that failed is replaced (the backend and its plugins stay loaded).
    void discardPlayer()
    {
        BusyMark busy(*m_state);
        m_load.reset();
        m_player->stop();
        m_player.reset();
        m_audioOutput.reset();
    }

    // Loads the file, paused; request 0 is a preparation, which plays nothing
    // and answers nothing unless a request to play it comes while it loads.
    void load(quint64 request, const FileIdentity &file)
    {
        if (m_beforeLoad)
            m_beforeLoad();
        // Read afresh: with no source in between, the player's pipeline is
        // emptied, and nothing of the last sound (such as its end) can reach
        // the new one.
        m_player->stop();
        m_player->setSource(QUrl());
        m_loading = file;
        m_loadRequest = request;
        m_load = std::make_unique<QObject>();
        QObject *receiver = m_load.get();
        QMediaPlayer *player = m_player.get();
        auto finished = [this, player](bool loaded, const QString &reason) {
            if (!m_load || player != m_player.get())
                return;
            BusyMark busy(*m_state);
            m_load.reset(); // also cuts these connections
            const quint64 request = m_loadRequest;
            if (loaded) {
                m_readAhead = m_loading;
                if (request != 0 && m_current == request && !m_state->abandoned)
                    m_player->play();
                if (request == 0) // read ahead: the expiry loads it anew
                    QMetaObject::invokeMethod(
                        this,
                        [this] {
                            if (!m_load && m_current == 0)
                                release();
                        },
                        Qt::QueuedConnection);
                if (request != 0)
                    m_answer(request, QtSoundOutput::Outcome::Playing, QString(), true);
                return;
            }
            m_player->stop();
            // Replaced from the event loop, not from inside its own signal.
            QMetaObject::invokeMethod(
                this,
                [this, player] {
                    if (player == m_player.get())
                        discardPlayer();
                },
                Qt::QueuedConnection);
            if (request != 0)
                m_answer(request, QtSoundOutput::Outcome::Failed, reason, false);
        };
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, receiver,
                         [player, finished](QMediaPlayer::MediaStatus status) {
                             if (isLoaded(status))
                                 finished(true, QString());
                             else if (status == QMediaPlayer::InvalidMedia)
                                 finished(false, failureReason(player->error(), player->errorString()));
                         });
        QObject::connect(player, &QMediaPlayer::errorOccurred, receiver,
                         [finished](QMediaPlayer::Error error, const QString &text) {
                             finished(false, failureReason(error, text));
                         });
        player->setSource(QUrl::fromLocalFile(file.path));
        if (m_load && isLoaded(player->mediaStatus()))
            finished(true, QString());
    }

    std::shared_ptr<SoundThreadState> m_state;
    Answer m_answer;
    QtSoundOutput::BeforeLoadHook m_beforeLoad;
    std::unique_ptr<AudioOutputProbe> m_outputProbe = makeAudioOutputProbe();
    // Short sounds; none where the media player plays everything.
    std::unique_ptr<HeldSound> m_held;
    std::optional<FileIdentity> m_heldFile; // held, or being decoded
    bool m_decoding = false;
    quint64 m_heldRequest = 0;                   // the request the decoding answers; 0 for a preparation
    std::optional<FileIdentity> m_tooLongToHold; // the media player plays it
    bool m_hasPlayed = false;
    std::unique_ptr<QAudioOutput> m_audioOutput;
    std::unique_ptr<QMediaPlayer> m_player;
    // The receiver of a load's signals: deleting it cuts its connections to
    // the player, which outlives it.
    std::unique_ptr<QObject> m_load;
    FileIdentity m_loading;    // the file being loaded, while m_load is
    quint64 m_loadRequest = 0; // the request it answers; 0 for a preparation
    // The file last loaded whole: reading it ahead again would only add the
    // set-up of a decoder and a sound server stream, whose tear-down leaves
    // memory behind each time.
    std::optional<FileIdentity> m_readAhead;
    quint64 m_current = 0; // the request that may play; 0 after a stop
};

QtSoundOutput::QtSoundOutput(int openTimeoutMs, BeforeLoadHook beforeLoad, qsizetype maxHeldBytes)
    : m_openTimeoutMs(openTimeoutMs), m_beforeLoad(std::move(beforeLoad)), m_maxHeldBytes(maxHeldBytes)
{ }

QtSoundOutput::~QtSoundOutput()
{
    if (!m_thread)
        return;
    if (m_state->busyForMs() >= m_openTimeoutMs) {
        abandonThread(); // not worth waiting for at the end
        return;
    }
    letThreadGo();
    // A thread stuck in the media stack is left behind rather than waited for.
    if (!m_thread->wait(2000))
        (void)m_thread.release();
}

void QtSoundOutput::letThreadGo()
{
    {
        // Answers still to come are dropped.
        std::lock_guard lock(m_state->mutex);
        m_state->receiver = nullptr;
    }
    m_answers.reset();
    // The player goes on its own thread, and the thread ends, once it is back
    // in its event loop.
    SoundThreadPlayer *player = m_player;
    QMetaObject::invokeMethod(
        player,
        [player] {
            delete player;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_player = nullptr;
}

void QtSoundOutput::startThread()
{
    if (m_thread)
        return;
    m_answers = std::make_unique<QObject>();
    m_state = std::make_shared<SoundThreadState>();
    m_state->receiver = m_answers.get();
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("sound"));
    m_thread->start();
    auto answer = [state = std::weak_ptr(m_state), this](quint64 request, Outcome outcome, const QString &reason,
                                                         bool hasPlayer) {
        const auto target = state.lock();
        if (!target)
            return;
        std::lock_guard lock(target->mutex);
        if (target->receiver) {
            QMetaObject::invokeMethod(
                target->receiver, [=, this] { answered(request, outcome, reason, hasPlayer); }, Qt::QueuedConnection);
        }
    };
    m_player = new SoundThreadPlayer(m_state, std::move(answer), m_beforeLoad, m_maxHeldBytes);
    m_player->moveToThread(m_thread.get());
}

void QtSoundOutput::replaceStuckThread()
{
    if (m_thread && m_state->busyForMs() >= m_openTimeoutMs)
        abandonThread();
}

void QtSoundOutput::abandonThread()
{
    ++m_replacedThreads;
    qWarning("The sound thread has not come back from the media stack for %lld ms; a fresh one takes over",
             static_cast<long long>(m_state->busyForMs()));
    m_state->abandoned = true;
    // Should it ever come back, it clears up after itself; until then the
    // thread and its player are left as they are.
    QThread *thread = m_thread.release();
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    letThreadGo();
    m_state.reset();
    m_hasPlayer = false;
}

void QtSoundOutput::onSoundThread(std::function<void(SoundThreadPlayer &)> request)
{
    SoundThreadPlayer *player = m_player;
    QMetaObject::invokeMethod(
        player,
        [player, state = m_state, request = std::move(request)] {
            if (state->abandoned)
                return;
            BusyMark busy(*state);
            request(*player);
        },
        Qt::QueuedConnection);
}

void QtSoundOutput::answered(quint64 request, Outcome outcome, const QString &reason, bool hasPlayer)
{
    m_hasPlayer = hasPlayer;
    if (request == m_awaited && m_wait) {
        m_gotAnswer = true;
        m_outcome = outcome;
        m_reason = reason;
        m_wait->quit();
        return;
    }
    if (request != m_stillLoadingRequest || !m_stillLoading)
        return; // stopped, or replaced by a newer sound
    m_stillLoading = false;
    if (outcome == Outcome::Playing || !m_lateFailure)
        return;
    m_lateFailure(cannotPlaySoundMessage(m_stillLoadingFile,
                                         reason.isEmpty() ? QStringLiteral("Unbekannter Fehler-Code") : reason));
}

void QtSoundOutput::PrepareSound(const QString &fileName)
{
    if (!isPlayableSoundFile(fileName))
        return;
    replaceStuckThread();
    startThread();
    const QString path = QFileInfo(fileName).absoluteFilePath();
    onSoundThread([path](SoundThreadPlayer &player) { player.prepare(path); });
}

void QtSoundOutput::ReleaseSound()
{
    m_stillLoading = false;
    replaceStuckThread();
    if (m_thread)
        onSoundThread([](SoundThreadPlayer &player) { player.release(); });
}

bool QtSoundOutput::requestOnce(const QString &path, quint64 *request)
{
    startThread();
    *request = ++m_lastRequest;
    onSoundThread([request = *request, path](SoundThreadPlayer &player) { player.play(request, path); });

    m_awaited = *request;
    m_gotAnswer = false;
    {
        QEventLoop loop;
        m_wait = &loop;
        QTimer::singleShot(m_openTimeoutMs, &loop, &QEventLoop::quit);
        // A click must not re-enter the window while the expiry is under way.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_wait = nullptr;
    }
    m_awaited = 0;
    return m_gotAnswer;
}

void QtSoundOutput::PlaySound(const QString &fileName)
{
    if (!isPlayableSoundFile(fileName))
        return;
    replaceStuckThread();
    // One sound at most: a sound still loading makes way for this one.
    m_stillLoading = false;
    const QString path = QFileInfo(fileName).absoluteFilePath();
    quint64 request = 0;
    bool gotAnswer = requestOnce(path, &request);
    // Inside the media stack all the while: it may never come back, so the
    // sound is given once more to a fresh thread.
    if (!gotAnswer && m_state->busyForMs() >= m_openTimeoutMs / 2) {
        abandonThread();
        gotAnswer = requestOnce(path, &request);
    }
    if (!gotAnswer) {
        // Still loading (a slow disk, a network share): it plays when it has
        // loaded, and a failure then goes to the late-failure handler.
        m_stillLoading = true;
        m_stillLoadingRequest = request;
        m_stillLoadingFile = fileName;
        return;
    }
    switch (m_outcome) {
    case Outcome::Playing: return;
    case Outcome::NoBackend: throw EMCIDeviceError(cannotPlaySoundMessage(fileName, noBackendReason()));
    case Outcome::Failed:
        throw EMCIDeviceError(cannotPlaySoundMessage(
            fileName, m_reason.isEmpty() ? QStringLiteral("Unbekannter Fehler-Code") : m_reason));
    }
}

void QtSoundOutput::StopSound()
{
    m_stillLoading = false; // a sound stopped while loading stays silent
    replaceStuckThread();
    if (m_thread)
        onSoundThread([](SoundThreadPlayer &player) { player.stop(); });
}

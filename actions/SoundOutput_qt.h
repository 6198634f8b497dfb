#pragma once
// The sound output: a short sound is held in memory and played through a
// stream of its own (HeldSound), a longer one by Qt Multimedia's media player
// (GStreamer backend). Both live on a thread of their own, the sound thread,
// made by the first PrepareSound or PlaySound: the window's thread only hands
// it requests and waits for its answers in an event loop, with a time limit,
// so it never waits for a lock that the media threads hold. The program itself does not
// link this: it lives in the sound module (SoundModule.cpp), which
// SoundOutputLoader loads when a sound is first due.

#include "actions/SoundOutput.h"

#include <QString>

#include <functional>
#include <memory>

class QEventLoop;
class QObject;
class QThread;
class SoundThreadPlayer;
struct SoundThreadState;

class QtSoundOutput : public SoundOutput {
public:
    // How long PlaySound waits at most for a file to load or fail. A file still
    // loading then plays when it has loaded, while the caller goes on. A sound
    // thread that has not come back from one call in that time is stuck.
    static constexpr int DefaultOpenTimeoutMs = 2000;

    // Runs on the sound thread before each file is given to the player; lets
    // a test hold the thread as the media stack's own deadlock would.
    using BeforeLoadHook = std::function<void()>;

    // The longest sound held in memory, decoded (about 3 minutes of CD
    // stereo); a longer one is read by the media player as it plays.
    static constexpr qsizetype DefaultMaxHeldBytes = qsizetype(32) * 1024 * 1024;

    explicit QtSoundOutput(int openTimeoutMs = DefaultOpenTimeoutMs, BeforeLoadHook beforeLoad = {},
                           qsizetype maxHeldBytes = DefaultMaxHeldBytes);
    ~QtSoundOutput() override;

    void PlaySound(const QString &fileName) override;
    void StopSound() override;
    void PrepareSound(const QString &fileName) override;
    void ReleaseSound() override;

    // Whether the media player exists: the first PrepareSound, or PlaySound
    // of a playable file, makes it (and loads the media backend); it stays,
    // unless a file fails to open in it.
    bool hasPlayer() const { return m_hasPlayer; }
    // Whether a file that PlaySound gave up waiting for is still loading.
    bool isStillLoading() const { return m_stillLoading; }
    // How many sound threads were given up as stuck and replaced.
    int replacedThreads() const { return m_replacedThreads; }

    // What the sound thread answers to a request to play.
    enum class Outcome { Playing, Failed, NoBackend };

private:
    void startThread();
    // A sound thread stuck in the media stack is left to itself, and the next
    // request goes to a fresh one.
    void replaceStuckThread();
    void abandonThread();
    // Drops the sound thread's answers still to come, and has it delete its
    // player and end.
    void letThreadGo();
    bool requestOnce(const QString &fileName, quint64 *request);
    // Runs on the sound thread.
    void onSoundThread(std::function<void(SoundThreadPlayer &)> request);
    // Runs on the caller's thread with the sound thread's answer.
    void answered(quint64 request, Outcome outcome, const QString &reason, bool hasPlayer);

    int m_openTimeoutMs;
    BeforeLoadHook m_beforeLoad;
    qsizetype m_maxHeldBytes;
    std::unique_ptr<QThread> m_thread;
    SoundThreadPlayer *m_player = nullptr; // lives on m_thread
    std::shared_ptr<SoundThreadState> m_state;
    // Receives the answers on the caller's thread; deleting it drops those
    // still to come.
    std::unique_ptr<QObject> m_answers;
    int m_replacedThreads = 0;

    quint64 m_lastRequest = 0;
    quint64 m_awaited = 0;        // the request PlaySound waits for
    QEventLoop *m_wait = nullptr; // while it waits
    bool m_gotAnswer = false;
    Outcome m_outcome = Outcome::Playing;
    QString m_reason;
    quint64 m_stillLoadingRequest = 0;
    QString m_stillLoadingFile;
    bool m_stillLoading = false;
    bool m_hasPlayer = false;
};

#pragma once
// The sound output on Qt Multimedia (GStreamer backend). The media player
// lives on a thread of its own, the sound thread, made by the first
// PrepareSound or PlaySound: the window's thread only hands it requests and
// waits for its answers in an event loop, with a time limit, so it never
// waits for a lock that the media threads hold. The program itself does not
// link this: it lives in the sound module (SoundModule.cpp), which
// SoundOutputLoader loads when a sound is first due.

#include "actions/SoundOutput.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class QEventLoop;
class QObject;
class QThread;
class SoundThreadPlayer;

class QtSoundOutput : public SoundOutput {
public:
    // How long PlaySound waits at most for a file to load or fail. A file still
    // loading then plays when it has loaded, while the caller goes on.
    static constexpr int DefaultOpenTimeoutMs = 2000;

    explicit QtSoundOutput(int openTimeoutMs = DefaultOpenTimeoutMs);
    ~QtSoundOutput() override;

    void PlaySound(const QString &fileName) override;
    void StopSound() override;
    void PrepareSound() override;

    // Whether the media player exists: the first PrepareSound, or PlaySound
    // of a playable file, makes it (and loads the media backend); it stays,
    // unless a file fails to open in it.
    bool hasPlayer() const { return m_hasPlayer; }
    // Whether a file that PlaySound gave up waiting for is still loading.
    bool isStillLoading() const { return m_stillLoading; }

    // What the sound thread answers to a request to play.
    enum class Outcome { Playing, Failed, NoBackend };

private:
    void startThread();
    // Runs on the sound thread.
    void onSoundThread(std::function<void(SoundThreadPlayer &)> request);
    // Runs on the caller's thread with the sound thread's answer.
    void answered(quint64 request, Outcome outcome, const QString &reason, bool hasPlayer);

    int m_openTimeoutMs;
    std::unique_ptr<QThread> m_thread;
    SoundThreadPlayer *m_player = nullptr; // lives on m_thread
    // Receives the answers on the caller's thread; deleting it drops those
    // still to come.
    std::unique_ptr<QObject> m_answers;
    // The sound thread reaches m_answers through this, as long as it exists.
    struct AnswerTarget {
        std::mutex mutex;
        QObject *receiver = nullptr;
    };
    std::shared_ptr<AnswerTarget> m_answerTarget;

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

#pragma once
// The sound output on Linux. PrepareSound (at START) opens the file's stream
// cued; PlaySound (at the expiry) lets it go, or opens one now when the file
// changed since, or the cue failed, and waits a bounded time for it to start.
// Nothing here waits without a deadline and no thread is ever given up: the
// streams' threads end with them.

#include "actions/SoundOutput.h"
#include "actions/SoundStream_linux.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class StreamedSoundPlayer final : public QObject, public SoundOutput {
public:
    // How long PlaySound waits at most for a sound to start or fail. One still
    // on its way then plays when it is ready, while the caller goes on; if it
    // fails, the late-failure handler hears of it.
    static constexpr int DefaultOpenTimeoutMs = 2000;

    explicit StreamedSoundPlayer(int openTimeoutMs = DefaultOpenTimeoutMs);
    ~StreamedSoundPlayer() override;

    void PlaySound(const QString &fileName) override;
    void StopSound() override;
    void PrepareSound(const QString &fileName) override;
    void ReleaseSound() override;

    // Whether a sound that PlaySound gave up waiting for is still on its way.
    bool isStillLoading() const { return m_stillLoading; }
    // Whether a stream is open, cued or playing.
    bool hasStream() const { return m_cue || m_playing; }

    // Which file a stream was opened for: one replaced or changed on disk
    // since is not the sound the user now has there.
    struct FileIdentity {
        qint64 device = 0, inode = 0, size = 0, modifiedNs = 0;
        static std::optional<FileIdentity> of(const QString &path);
        bool operator==(const FileIdentity &) const = default;
    };

private:
    struct Opened {
        quint64 serial = 0;
        QString path;
        std::optional<FileIdentity> identity;
        std::unique_ptr<SoundStream> stream;
        bool failed = false;
    };
    Opened open(const QString &path);
    bool isCuedFor(const QString &path, const std::optional<FileIdentity> &identity) const;
    void heard(quint64 serial, SoundStream::Event event, const QString &reason);

    int m_openTimeoutMs;
    quint64 m_lastSerial = 0;
    std::optional<Opened> m_cue;
    std::optional<Opened> m_playing;
    class QEventLoop *m_wait = nullptr; // while PlaySound waits
    QString m_waitFailure;
    bool m_stillLoading = false;
};

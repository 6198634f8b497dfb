// The sound output on Windows: the system's media control interface (MCI)
// plays every file that Windows has a codec for. PrepareSound opens the file
// ahead on a device of its own, so that the expiry only has to play it.

#include "actions/SoundPlayer.h"

#include "core/Exceptions.h"

#include <windows.h>
#include <mmsystem.h>
// mmsystem.h names its own sound function PlaySound, as a macro; ours is a method.
#undef PlaySound

#include <string>

namespace {

class MciSoundPlayer final : public SoundOutput {
public:
    ~MciSoundPlayer() override { close(); }

    void PlaySound(const QString &fileName) override
    {
        StopSound();
        if (!isPlayableSoundFile(fileName))
            return;
        if (!(m_open && m_openFile == fileName)) {
            close();
            if (const MCIERROR error = open(fileName))
                throw EMCIDeviceError(cannotPlaySoundMessage(fileName, errorText(error)));
        }
        if (const MCIERROR error = send(L"play lumbo_sound from 0")) {
            close();
            throw EMCIDeviceError(cannotPlaySoundMessage(fileName, errorText(error)));
        }
        m_playing = true;
    }
    void StopSound() override
    {
        if (m_playing)
            close(); // the file is opened anew for the next sound: it may have changed
        m_playing = false;
    }
    void PrepareSound(const QString &fileName) override
    {
        close();
        if (isPlayableSoundFile(fileName))
            open(fileName); // silent: PlaySound reports a failure
    }
    void ReleaseSound() override
    {
        if (!m_playing)
            close();
    }

private:
    static MCIERROR send(const std::wstring &command) { return mciSendStringW(command.c_str(), nullptr, 0, nullptr); }
    MCIERROR open(const QString &fileName)
    {
        // "mpegvideo" is the device that plays WAV, MP3, WMA and whatever else
        // Windows' media codecs know.
        const MCIERROR error = send(L"open \"" + fileName.toStdWString() + L"\" type mpegvideo alias lumbo_sound");
        m_open = error == 0;
        m_openFile = m_open ? fileName : QString();
        return error;
    }
    void close()
    {
        if (m_open)
            send(L"close lumbo_sound");
        m_open = false;
        m_openFile = QString();
    }
    static QString errorText(MCIERROR error)
    {
        wchar_t text[256] = {};
        if (!mciGetErrorStringW(error, text, 256))
            return soundReasonUnknownFormat();
        return QString::fromStdWString(text);
    }

    bool m_open = false;
    bool m_playing = false;
    QString m_openFile;
};

} // namespace

std::unique_ptr<SoundOutput> makeSoundPlayer()
{
    return std::make_unique<MciSoundPlayer>();
}

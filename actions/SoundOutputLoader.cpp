#include "actions/SoundOutputLoader.h"

#include "actions/SoundModule.h"
#include "core/ProgramFiles.h"
#include "core/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>

// Off by default; QT_LOGGING_RULES="lumbo.sound=true" shows what the sound of an expiry came to.
Q_LOGGING_CATEGORY(lcSound, "lumbo.sound", QtWarningMsg)

SoundOutputLoader::SoundOutputLoader(QString modulePath) : m_modulePath(std::move(modulePath))
{ }

// The module stays loaded to the end: the media backend keeps threads of its own.
SoundOutputLoader::~SoundOutputLoader() = default;

QString SoundOutputLoader::defaultModulePath()
{
    return soundModuleFile();
}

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
        m_output->setLateFailureHandler(m_lateFailure);
    }
    return m_output.get();
}

void SoundOutputLoader::setLateFailureHandler(SoundFailureHandler handler)
{
    m_lateFailure = std::move(handler);
    if (m_output)
        m_output->setLateFailureHandler(m_lateFailure);
}

QString SoundOutputLoader::replacementFor(const QString &fileName) const
{
    // Only a name that finds nothing at all: an empty name, a folder or a
    // device is still skipped.
    if (fileName.isEmpty() || QFileInfo::exists(fileName) || !isPlayableSoundFile(m_replacement))
        return QString();
    return m_replacement;
}

void SoundOutputLoader::PlaySound(const QString &named)
{
    const QString replacement = replacementFor(named);
    const QString &fileName = replacement.isEmpty() ? named : replacement;
    if (!replacement.isEmpty())
        qCDebug(lcSound) << named << "is gone: the gong" << replacement << "plays instead";
    // A file that would be skipped anyway is no reason to load anything.
    if (!isPlayableSoundFile(fileName)) {
        qCDebug(lcSound) << fileName << "is no regular file: nothing plays";
        return;
    }
    QString error;
    SoundOutput *sound = output(&error);
    if (!sound)
        throw EMCIDeviceError(cannotPlaySoundMessage(fileName, error));
    qCDebug(lcSound) << "play" << fileName;
    try {
        sound->PlaySound(fileName);
    } catch (const Exception &e) {
        qCDebug(lcSound) << "cannot play" << fileName << ":" << e.message();
        throw;
    }
}

void SoundOutputLoader::PrepareSound(const QString &named)
{
    const QString replacement = replacementFor(named);
    const QString &fileName = replacement.isEmpty() ? named : replacement;
    if (!isPlayableSoundFile(fileName))
        return;
    QString ignored;
    if (SoundOutput *sound = output(&ignored)) {
        qCDebug(lcSound) << "made ready at START:" << fileName;
        sound->PrepareSound(fileName);
    }
}

void SoundOutputLoader::ReleaseSound()
{
    if (m_output)
        m_output->ReleaseSound();
}

void SoundOutputLoader::StopSound()
{
    if (m_output)
        m_output->StopSound();
}

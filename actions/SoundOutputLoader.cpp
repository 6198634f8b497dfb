#include "actions/SoundOutputLoader.h"

#include "actions/SoundModule.h"
#include "core/Application.h"
#include "core/Exceptions.h"

#include <QLibrary>

SoundOutputLoader::SoundOutputLoader(QString modulePath) : m_modulePath(std::move(modulePath)) {}

// The module stays loaded to the end: the media backend keeps threads of its own.
SoundOutputLoader::~SoundOutputLoader() = default;

QString SoundOutputLoader::defaultModulePath()
{
    return executableFolder() + QStringLiteral(LUMBO_SOUND_MODULE_FILE_NAME);
}

void SoundOutputLoader::PlaySound(const QString &fileName)
{
    // A file that would be skipped anyway is no reason to load anything.
    if (!isPlayableSoundFile(fileName))
        return;
    if (!m_output) {
        QLibrary module(m_modulePath);
        auto create = reinterpret_cast<CreateSoundOutputFunction>(module.resolve(CreateSoundOutputSymbol));
        if (!create) {
            throw EMCIDeviceError(cannotPlaySoundMessage(fileName, module.errorString()));
        }
        m_output.reset(create());
    }
    m_output->PlaySound(fileName);
}

void SoundOutputLoader::StopSound()
{
    if (m_output)
        m_output->StopSound();
}

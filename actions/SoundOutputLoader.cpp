#include "actions/SoundOutputLoader.h"

#include "actions/SoundModule.h"
#include "core/ProgramFiles.h"
#include "core/Exceptions.h"

#include <QLibrary>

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
            *error = module.errorString();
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

void SoundOutputLoader::PlaySound(const QString &fileName)
{
    // A file that would be skipped anyway is no reason to load anything.
    if (!isPlayableSoundFile(fileName))
        return;
    QString error;
    SoundOutput *sound = output(&error);
    if (!sound)
        throw EMCIDeviceError(cannotPlaySoundMessage(fileName, error));
    sound->PlaySound(fileName);
}

void SoundOutputLoader::PrepareSound()
{
    QString ignored;
    if (SoundOutput *sound = output(&ignored))
        sound->PrepareSound();
}

void SoundOutputLoader::StopSound()
{
    if (m_output)
        m_output->StopSound();
}

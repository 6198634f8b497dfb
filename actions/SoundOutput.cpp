#include "actions/SoundOutput.h"

#include <QFileInfo>
#include <QLoggingCategory>

// Off by default; QT_LOGGING_RULES="lumbo.sound=true" shows what the sound of an
// expiry came to, one line per decision. The program and the sound module each
// have this category; the rule reaches both.
Q_LOGGING_CATEGORY(lcSound, "lumbo.sound", QtWarningMsg)

// QFileInfo follows symbolic links; isFile() is true only for a regular file.
bool isPlayableSoundFile(const QString &fileName)
{
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

QString missingSoundNote(const QString &fileName)
{
    return QStringLiteral("Die Sounddatei \"%1\" wurde nicht gefunden; es klingt der Gong.").arg(fileName);
}

QString notASoundFileNote(const QString &fileName)
{
    return QStringLiteral("\"%1\" ist keine Datei, sondern ein Ordner oder Gerät; es klingt der Gong.").arg(fileName);
}

SoundExpiryNote SoundOutput::expiryNote(const QString &fileName) const
{
    // A name that finds no sound file is replaced by the gong; the user learns why.
    if (!replacementFor(fileName).isEmpty())
        return {QFileInfo::exists(fileName) ? notASoundFileNote(fileName) : missingSoundNote(fileName), true};
    return {QString(), isPlayableSoundFile(fileName)};
}

QString soundReasonUnknownFormat()
{
    return QStringLiteral("Das Format der Datei ist unbekannt oder wird nicht unterstützt");
}

QString soundReasonDamaged()
{
    return QStringLiteral("Die Datei ist beschädigt oder unvollständig");
}

QString soundReasonNoAccess()
{
    return QStringLiteral("Auf die Datei besteht kein Lesezugriff");
}

QString soundReasonNoOutput()
{
    return QStringLiteral(
        "Es ist kein Audioausgabegerät erreichbar (versucht: ein Soundserver, dann die Soundkarte über ALSA)");
}

QString soundReasonServerSilent()
{
    return QStringLiteral("Es ist kein Audioausgabegerät erreichbar (der Soundserver antwortet nicht)");
}

QString soundReasonNoDecoder()
{
    return QStringLiteral("GStreamer fehlt oder ist unvollständig installiert");
}

QString soundReasonConnectionLost()
{
    return QStringLiteral("Die Verbindung zum Soundserver ist abgebrochen");
}

QString soundReasonAsleep()
{
    return QStringLiteral("Das Audioausgabegerät ruht und ließ sich nicht wecken");
}

QString soundReasonDeviceGone()
{
    return QStringLiteral("Das Audioausgabegerät ist nicht mehr verfügbar");
}

QString soundBrokeOffNote(const QString &reason)
{
    return QStringLiteral("Der Ton brach ab: %1").arg(reason);
}

QString cannotPlaySoundMessage(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Die Sounddatei \"%1\" kann nicht abgespielt werden: %2").arg(fileName, reason);
}

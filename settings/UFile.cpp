#include "settings/UFile.h"

#include "settings/IniFile.h"

namespace {
const QString kSection = QStringLiteral("Options");
}

void LoadOptions(const QString &FileName, const QString &DefaultSoundFile, TOptions &Options)
{
    IniFile ini(FileName);
    Options.Name = ini.ReadString(kSection, QStringLiteral("Name"), kOptionsName);
    Options.Stunden = ini.ReadInteger(kSection, QStringLiteral("Stunden"), 0);
    Options.Minuten = ini.ReadInteger(kSection, QStringLiteral("Minuten"), 20);
    Options.Sekunden = ini.ReadInteger(kSection, QStringLiteral("Sekunden"), 0);
    Options.isSound = ini.ReadBool(kSection, QStringLiteral("isSound"), true);
    Options.SoundFile = ini.ReadString(kSection, QStringLiteral("SoundFile"), DefaultSoundFile);
    Options.isNeustarten = ini.ReadBool(kSection, QStringLiteral("isNeustarten"), false);
    Options.isHerunterfahren = ini.ReadBool(kSection, QStringLiteral("isHerunterfahren"), false);
    Options.isProgStarten = ini.ReadBool(kSection, QStringLiteral("isProgStarten"), false);
    Options.ProgName = ini.ReadString(kSection, QStringLiteral("ProgName"), QString());
    Options.ProgParameter = ini.ReadString(kSection, QStringLiteral("ProgParameter"), QString());
    Options.isTextAusgeben = ini.ReadBool(kSection, QStringLiteral("isTextAusgeben"), false);
    Options.Text = ini.ReadString(kSection, QStringLiteral("Text"), QStringLiteral("Der Timer ist abgelaufen!"));
}

void SaveOptions(TOptions Options, const QString &FileName)
{
    IniFile ini(FileName);
    ini.WriteString(kSection, QStringLiteral("Name"), Options.Name.toQString());
    ini.WriteInteger(kSection, QStringLiteral("Stunden"), Options.Stunden);
    ini.WriteInteger(kSection, QStringLiteral("Minuten"), Options.Minuten);
    ini.WriteInteger(kSection, QStringLiteral("Sekunden"), Options.Sekunden);
    ini.WriteBool(kSection, QStringLiteral("isSound"), Options.isSound);
    ini.WriteString(kSection, QStringLiteral("SoundFile"), Options.SoundFile.toQString());
    ini.WriteBool(kSection, QStringLiteral("isNeustarten"), Options.isNeustarten);
    ini.WriteBool(kSection, QStringLiteral("isHerunterfahren"), Options.isHerunterfahren);
    ini.WriteBool(kSection, QStringLiteral("isProgStarten"), Options.isProgStarten);
    ini.WriteString(kSection, QStringLiteral("ProgName"), Options.ProgName.toQString());
    ini.WriteString(kSection, QStringLiteral("ProgParameter"), Options.ProgParameter.toQString());
    ini.WriteBool(kSection, QStringLiteral("isTextAusgeben"), Options.isTextAusgeben);
    ini.WriteString(kSection, QStringLiteral("Text"), Options.Text.toQString());
    ini.UpdateFile();
}

#include "settings/UFile.h"

#include "settings/IniFile.h"

#include <type_traits>

namespace {

const QString kSection = QStringLiteral("Options");

// The options file's keys, each with its field of the record and the value
// it takes when the key is missing, in the order a save writes them. Calls
// visit(key, field, default) for each; LoadOptions and SaveOptions walk it.
template <class Record, class Visit>
void forEachKey(Record &options, const QString &defaultSoundFile, Visit visit)
{
    visit(u"Name", options.Name, kOptionsName);
    visit(u"Stunden", options.Stunden, 0);
    visit(u"Minuten", options.Minuten, 20);
    visit(u"Sekunden", options.Sekunden, 0);
    visit(u"isSound", options.isSound, true);
    visit(u"SoundFile", options.SoundFile, defaultSoundFile);
    visit(u"isNeustarten", options.isNeustarten, false);
    visit(u"isHerunterfahren", options.isHerunterfahren, false);
    visit(u"isProgStarten", options.isProgStarten, false);
    visit(u"ProgName", options.ProgName, QString());
    visit(u"ProgParameter", options.ProgParameter, QString());
    visit(u"isTextAusgeben", options.isTextAusgeben, false);
    visit(u"Text", options.Text, QStringLiteral("Der Timer ist abgelaufen!"));
}

} // namespace

void LoadOptions(const QString &FileName, const QString &DefaultSoundFile, TOptions &Options)
{
    IniFile ini(FileName);
    forEachKey(Options, DefaultSoundFile, [&ini](QStringView key, auto &field, const auto &fallback) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, bool>)
            field = ini.ReadBool(kSection, key.toString(), fallback);
        else if constexpr (std::is_same_v<Field, qint32>)
            field = ini.ReadInteger(kSection, key.toString(), fallback);
        else
            field = ini.ReadString(kSection, key.toString(), fallback); // cut to the field's capacity
    });
}

void SaveOptions(TOptions Options, const QString &FileName)
{
    IniFile ini(FileName);
    forEachKey(std::as_const(Options), QString(), [&ini](QStringView key, const auto &field, const auto &) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, bool>)
            ini.WriteBool(kSection, key.toString(), field);
        else if constexpr (std::is_same_v<Field, qint32>)
            ini.WriteInteger(kSection, key.toString(), field);
        else
            ini.WriteString(kSection, key.toString(), field.toQString());
    });
    ini.UpdateFile();
}

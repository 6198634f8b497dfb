/*
 * Loading and saving walk the same key table, forEachKey, and choose the read or write call for a
 * field by its type at compile time. A key added there is therefore carried both ways without a
 * change here. The table's default serves as the fallback of a read.
 */
#include "settings/UFile.h"

#include "settings/IniFile.h"

#include <type_traits>

namespace {

const QString kSection = QStringLiteral("Options");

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
    // The empty sound file only fills the table's default parameter, which the visitor ignores
    // when writing.
    forEachKey(std::as_const(Options), QString(), [&ini](QStringView key, const auto &field, const auto &) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, bool>)
            ini.WriteBool(kSection, key.toString(), field);
        else if constexpr (std::is_same_v<Field, qint32>)
            ini.WriteInteger(kSection, key.toString(), field);
        else
            ini.WriteString(kSection, key.toString(), field.toQString());
    });
    // Follows the walk, so that one flush takes in all the values.
    ini.UpdateFile();
}

#include "app/QtGerman.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool installQtGermanTexts()
{
    // Qt's own values in German too: the file dialog's file types
    // ("WAV-Audio"), sizes and dates.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    // Named directly: a lookup by locale would try several file names first.
    // Loading maps the file, about a millisecond.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_de.qm"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

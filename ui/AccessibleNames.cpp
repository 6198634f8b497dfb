/*
 * Gives the program's windows and their controls the names and descriptions that assistive tools
 * such as screen readers announce. The texts sit in one constant table keyed by object name, and a
 * single function walks it for the window it is handed, looks up each control and sets what the
 * row provides. Object names are the only link between table and widgets, so the window and its
 * children must exist and be named before the call.
 */
#include "ui/AccessibleNames.h"

#include <QWidget>

namespace {

// The fields point to string literals, so nothing is owned or freed. The texts hold umlauts and
// are read as UTF-8, while the object names are plain ASCII and are compared as Latin-1.
struct AccessibleText {
    const char *window;      // object name of the window
    const char *control;     // object name of the control; nullptr for the window itself
    const char *name;        // nullptr: the current caption is the name
    const char *description; // nullptr: the name says it all
};

// clang-format off
const AccessibleText Table[] = {
    // Main window
    // The main window has no fixed name: a screen reader reads its title, as the user sees it.
    {"FrmMain", "MeMain",             "Menüleiste", nullptr},
    {"FrmMain", "Programm1",          "Programm", nullptr},
    {"FrmMain", "Hilfe1",             "Hilfe", nullptr},
    {"FrmMain", "GrAktion",           "Aktion, wenn Timer abgelaufen ist", nullptr},
    {"FrmMain", "ChkSoundAbspielen",  "Sound abspielen", nullptr},
    {"FrmMain", "EdSoundAbspielen",   "Sounddatei", "Pfad der Sounddatei, die nach Ablauf der Zeit abgespielt wird"},
    {"FrmMain", "BtnSoundAbspielen",  "Sounddatei auswählen", "Öffnet einen Dialog zum Auswählen der Sounddatei"},
    {"FrmMain", "ChkNeustarten",      "Rechner neustarten", "Startet den Rechner nach Ablauf der Zeit neu"},
    {"FrmMain", "ChkHerunterfahren",  "Rechner herunterfahren", "Schaltet den Rechner nach Ablauf der Zeit aus"},
    {"FrmMain", "ChkProgrammStarten", "Programm starten", nullptr},
    {"FrmMain", "EdProgramm",         "Programmname", "Programm oder Dokument, das nach Ablauf der Zeit gestartet wird"},
    {"FrmMain", "BtnProgStarten",     "Programm auswählen", "Öffnet einen Dialog zum Auswählen des Programms"},
    {"FrmMain", "EdParameter",        "Parameter", "Parameter, die dem Programm beim Start übergeben werden"},
    {"FrmMain", "ChkTextAusgeben",    "Text ausgeben", nullptr},
    {"FrmMain", "EdText",             "Nachrichtentext", "Text der Nachricht, die nach Ablauf der Zeit erscheint"},
    {"FrmMain", "GrZeit",             "Zeit", nullptr},
    {"FrmMain", "EdStunden",          "Stunden", "Länge des Countdowns: Stunden, höchstens zwei Ziffern"},
    {"FrmMain", "EdMinuten",          "Minuten", "Länge des Countdowns: Minuten, höchstens zwei Ziffern"},
    {"FrmMain", "EdSekunden",         "Sekunden", "Länge des Countdowns: Sekunden, höchstens zwei Ziffern"},
    {"FrmMain", "BtnStop",            nullptr, "Hält den laufenden Countdown an oder lässt ihn weiterlaufen"},
    {"FrmMain", "BtnStart",           nullptr, "Startet den Countdown, oder stoppt ihn und setzt die Zeit zurück"},
    {"FrmMain", "LaZeit",             nullptr, "Zeitanzeige: die seit dem Start verstrichene Zeit in Stunden, Minuten und Sekunden"},
    {"FrmMain", "ScrollBox1",         "Bildrahmen", nullptr},
    {"FrmMain", "Image1",             "Bild", "Nachthimmel mit Sternen und dem Schriftzug Timer, nur zur Zierde"},

    // About window
    {"FrmAbout", nullptr,       "Über Lumbo Timer", nullptr},
    {"FrmAbout", "GroupBox1",   "Infos", nullptr},
    {"FrmAbout", "LaVersion",   nullptr, "Version"},
    {"FrmAbout", "Label8",      nullptr, "Autor"},
    {"FrmAbout", "LaMail",      nullptr, "Link: öffnet eine neue E-Mail an diese Adresse"},
    {"FrmAbout", "LaInternet",  nullptr, "Link: öffnet diese Webseite im Browser"},
    {"FrmAbout", "Button1",     "OK", "Schließt das Fenster"},

    // Info window
    {"FrmHelp", nullptr,    "Infos", nullptr},
    {"FrmHelp", "MeInfos",  "Infos zum Programm", "Inhalt der Datei infos.txt; nur zum Lesen"},
    {"FrmHelp", "BtnOk",    "OK", "Schließt das Fenster"},
};
// clang-format on

} // namespace

// The window must not be null, as its object name is read at once. A window whose name matches no
// row is left unchanged, and a repeated call just sets the same texts again.
void applyAccessibleNames(QWidget *window)
{
    const QString windowName = window->objectName();
    for (const AccessibleText &row : Table) {
        // No early exit after a match, because a window has many rows: FrmHelp has three, one for
        // itself and two for its controls.
        if (windowName != QLatin1String(row.window))
            continue;
        // The search covers nested children too, so controls inside a group box are found from the
        // window.
        QWidget *target = row.control ? window->findChild<QWidget *>(QLatin1String(row.control)) : window;
        // A control renamed without changing its row ends up here and silently goes without its
        // texts.
        if (!target)
            continue;
        // With nullptr the property stays unset rather than becoming a fixed text: for BtnStop
        // only the description is set, so its name can follow a changing caption.
        if (row.name)
            target->setAccessibleName(QString::fromUtf8(row.name));
        if (row.description)
            target->setAccessibleDescription(QString::fromUtf8(row.description));
    }
}

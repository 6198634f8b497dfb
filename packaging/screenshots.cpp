// Takes the screenshots for docs/ and the AppStream metainfo: the main window,
// the About window and the Info window, each a real X window (run it under
// Xvfb, see scripts/make-screenshots). The main window shows a prepared set of
// options from a temporary file; nothing outside that file is written except
// the pictures.

#include "BuildConfig.h"
#include "StandInServices.h"
#include "TemporaryOptionsFile.h"
#include "settings/UTypen.h"
#include "ui/UAbout.h"
#include "ui/UInfos.h"
#include "ui/mainform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>

namespace {

// Lets the window appear and paint, then takes what the X server shows of it.
bool shoot(QWidget *window, const QString &file)
{
    window->show();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000 && !(window->windowHandle() && window->windowHandle()->isExposed()))
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    while (waited.elapsed() < 5500)
        QApplication::processEvents(QEventLoop::AllEvents, 50); // the first paints settle
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    const bool saved = !shot.isNull() && shot.save(file, "PNG");
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "FAILED", qPrintable(file), shot.width(), shot.height());
    window->hide();
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder for the pictures>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.LumboTimer"));
    const QDir out(QString::fromLocal8Bit(argv[1]));

    // A typical set of options: a tea timer with a sound and a message.
    const TemporaryOptionsFile options;
    if (!options.write("[Options]\r\nName=qd7 - Timer\r\nStunden=0\r\nMinuten=4\r\nSekunden=30\r\nisSound=1\r\n"
                       "SoundFile=/home/benutzer/.local/share/lumbo-timer/gong.wav\r\nisNeustarten=0\r\n"
                       "isHerunterfahren=0\r\nisProgStarten=0\r\nProgName=\r\nProgParameter=\r\n"
                       "isTextAusgeben=1\r\nText=Der Tee ist fertig!\r\n"))
        return 1;

    StandInServices services;
    TFrmMain window(services.windowServices());
    auto *about = new TFrmAbout(&window);
    auto *help = new TFrmHelp(QStringLiteral(LUMBO_SOURCE_DIR "/"), &window);
    window.setInfoWindows(about, help);

    bool ok = shoot(&window, out.filePath(QStringLiteral("main-window.png")));
    window.show(); // the dialogs open over the main window, as in use
    ok = shoot(about, out.filePath(QStringLiteral("about.png"))) && ok;
    ok = shoot(help, out.filePath(QStringLiteral("infos.png"))) && ok;
    OptionsFileName.clear();
    return ok ? 0 : 1;
}

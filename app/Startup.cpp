#include "app/Startup.h"

#include "actions/CountdownCompanion.h"
#include "actions/DesktopNotification.h"
#include "actions/LauncherEntry.h"
#include "actions/ExpirySequence.h"
#include "actions/SleepBlock.h"
#include "actions/SoundOutputLoader.h"
#include "core/Application.h"
#include "core/ProgramFiles.h"
#include "app/EndRequests.h"
#include "app/FirstShow.h"
#include "app/QtGerman.h"
#include "app/ReleaseMemory.h"
#include "settings/UTypen.h"
#include "ui/AssetImage.h"
#include "ui/FileChooser.h"
#include "ui/Fonts.h"
#include "ui/UAbout.h"
#include "ui/UInfos.h"
#include "ui/WindowStyle.h"
#include "ui/mainform.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

namespace {

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(assetPixmap(QStringLiteral(":/ui/icon-%1.png").arg(size), "PNG"));
    return icon;
}

bool g_displaySettingIsOurs = false;

} // namespace

void prepareDisplayConnection()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
        qputenv("QT_XCB_NO_MITSHM", "1");
        g_displaySettingIsOurs = true;
    }
}

void forgetDisplayConnectionSettings()
{
    // Read once, as the display connection is made: the programs that the
    // expiry starts get the environment as the user had it.
    if (g_displaySettingIsOurs)
        qunsetenv("QT_XCB_NO_MITSHM");
    g_displaySettingIsOurs = false;
}

int runLumboTimer(QApplication &app)
{
    forgetDisplayConnectionSettings();
    // Set before any window exists: the main window reads it while it is created.
    const OptionsFilePlace options = optionsFilePlace();
    OptionsFileName = options.fileName;
    OptionsPresetFileName = options.presetFileName;
    // A save makes the file but not its folder.
    if (!options.besideProgram)
        QDir().mkpath(QFileInfo(options.fileName).absolutePath());
    QApplication::setApplicationName(applicationTitle());
    // Ties the windows to packaging/org.example.LumboTimer.desktop, so the
    // desktop shows the entry's name and icon for them.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.LumboTimer"));
    // Every window and control uses this font; set before the first widget, no
    // widget ever lays out text in Qt's own default font first.
    QApplication::setFont(windowFont());
    installQtGermanTexts(); // before the first widget, so Qt's own texts are German too
    applyWindowStyle();

    {
        // Declared first so that it outlives the window and releases its sound last.
        SoundOutputLoader sound(SoundOutputLoader::defaultModulePath());
        sound.setReplacementSound(TFrmMain::defaultSoundFile()); // the program's own gong
        const SystemExpiryServices system;
        OpenFileDialog fileDialog;
        // Takes its notification away when the program ends.
        const auto notification = makeDesktopNotification();
        // What goes along with a countdown; outlives the window, whose countdown it follows.
        const auto sleepBlock = makeSleepBlock();
        const auto launcher = makeLauncherEntry();
        const auto shutdownWarning = makeDesktopNotification();
        const auto shutdownRefusal = makeDesktopNotification();
        CountdownCompanion companion(
            CompanionServices{*sleepBlock, *launcher, *shutdownWarning, *shutdownRefusal, system.shutdown()});

        const MainWindowServices services{.expiry = system.with(sound, *notification), .fileChooser = fileDialog};
        TFrmMain mainWindow(services);
        mainWindow.setCompanion(companion);
        // The launcher entry's mark of an expiry goes once the user has come to the window.
        QObject::connect(&app, &QGuiApplication::applicationStateChanged, &companion,
                         [&companion](Qt::ApplicationState state) {
                             if (state == Qt::ApplicationActive)
                                 companion.windowActivated();
                         });
        // The About and Info windows are made when the menu first shows one:
        // most runs never show them, and they would cost memory for nothing.
        mainWindow.setInfoWindowMakers([&mainWindow] { return new TFrmAbout(&mainWindow); },
                                       [&mainWindow] { return new TFrmHelp(&mainWindow); });
        mainWindow.show();
        launcher->setWindow(quintptr(mainWindow.winId()));
        // The icon is not needed for the main window's first picture: it comes right after it.
        runAfterFirstShow(&mainWindow, [&app] {
            app.setWindowIcon(programIcon()); // title bar 16 px, task switchers and docks the larger ones
            // Start-up's temporary memory (fonts, pictures, the options file)
            // goes back to the system.
            makeMemoryRelease()->releaseFreeMemory();
        });
        reportFirstShowIfAsked(&mainWindow);
        // Asked to end from outside (kill, a logout, Ctrl+C): as when the user
        // closes the window, a running countdown is abandoned, and what
        // goes along with it (notifications, sleep block, launcher progress)
        // is taken back as the objects above go. Open boxes close first.
        const auto endRequests = makeEndRequests([] {
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        });
        QApplication::exec(); // ends when the main window closes
    }

    OptionsFileName.clear();
    OptionsPresetFileName.clear();
    return 0;
}

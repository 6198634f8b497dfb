#include "app/Startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // The program takes no arguments: Qt is shown only the program's name, so
    // that starting it with arguments behaves exactly as starting it without.
    Q_UNUSED(argc);
    int qtArgc = 1;
    prepareDisplayConnection();
    QApplication app(qtArgc, argv);
    return runLumboTimer(app);
}

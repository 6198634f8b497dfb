#pragma once
// The main window over the program's real services (the sound module, the
// login manager on the bus, real child processes; no file dialog and no
// desktop notification), and a watcher that reads and closes every message
// box that opens.

#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SoundOutputLoader.h"
#include "StandInServices.h"
#include "ui/mainform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <vector>

struct RealMainWindow {
    SoundOutputLoader sound{QStringLiteral(LUMBO_SOUND_MODULE)};
    std::unique_ptr<ComputerShutdown> shutdown = makeComputerShutdown();
    std::unique_ptr<ProgramStarter> starter = makeProgramStarter();
    StandInServices standIns; // for the file dialog and the notification
    TFrmMain window{
        standIns.windowServices({.sound = &sound, .shutdown = shutdown.get(), .programStarter = starter.get()})};
};

// Notes "title: text" of each message box, and when it was first seen, then
// presses Enter in it.
class MessageBoxWatcher : public QObject {
public:
    QStringList texts;
    std::vector<std::chrono::steady_clock::time_point> seenAt;

    MessageBoxWatcher()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->property("seen").toBool())
                return;
            box->setProperty("seen", true);
            texts << box->windowTitle() + ": " + box->text();
            seenAt.push_back(std::chrono::steady_clock::now());
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// The longest time the event loop did not run a 20 ms timer: how long the
// window did not answer.
class AnswerWatch : public QObject {
public:
    AnswerWatch()
    {
        m_sinceLast.start();
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_longestMs = qMax(m_longestMs, m_sinceLast.restart()); });
        m_timer.start();
    }
    qint64 longestGapMs() const { return qMax(m_longestMs, m_sinceLast.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longestMs = 0;
};

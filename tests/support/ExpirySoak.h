#pragma once
// Many expiries in a row through the real main window, as quickly as a
// program can press START and let the countdown tick: the real sound module
// (made ready at START, playing at expiry), the real desktop notification on
// a private session bus with the stand-in notification server, and the test
// PulseAudio. The ticks are driven directly, so a cycle takes a fraction of a
// second; the waits between the steps vary, so that each step meets the
// sound's threads in every state. Shared by the soak test and the benchmark.

#include "PrivateBus.h"
#include "StandInServices.h"

#include "actions/DesktopNotification.h"
#include "actions/ExpirySequence.h"
#include "actions/SoundOutputLoader.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class TFrmMain;

class ExpirySoak {
public:
    ExpirySoak(const QString &soundModule, const QString &soundFile);
    ~ExpirySoak();

    // Starts the private bus and shows the window, ready for the first cycle.
    bool start(QString *error);
    // START, the ticks up to the expiry, and a little of the sound.
    void cycle();

    int expiries() const { return m_expiries; }
    // What the program would have shown in its error report.
    const QStringList &reports() const { return m_reports; }
    // The calls the stand-in notification server has received, by method.
    int notificationCalls(const QString &method) const;
    TFrmMain &window() { return *m_window; }

    // The process's anonymous memory (RssAnon), in kB.
    static qint64 anonymousMemoryKb();
    // kB per 1000 expiries of the straight line fitted through the samples
    // (expiries, kB) from `from` expiries on.
    static double growthPer1000(const std::vector<std::pair<int, qint64>> &samples, int from);

private:
    void pause(int ms);

    QString m_soundModule;
    QString m_soundFile;
    QTemporaryDir m_dir;
    QRandomGenerator m_random{20260621};
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<SoundOutputLoader> m_sound;
    SystemExpiryServices m_system;
    ScriptedChooser m_chooser;
    std::unique_ptr<DesktopNotification> m_notification;
    std::unique_ptr<TFrmMain> m_window;
    QStringList m_reports;
    int m_expiries = 0;
};

// The whole expiry through the real main window and the real services: the
// sound is read back from the test PulseAudio's sink, restart and power-off
// reach a stand-in login manager on a private bus, and the program started is
// a real child process that records its arguments.

#include "EndToEndServices.h"
#include "RealMainWindow.h"
#include "SinkCapture.h"
#include "TemporaryOptionsFile.h"
#include "TestServices.h"
#include "TestSounds.h"

#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SoundOutputLoader.h"
#include "ui/ExceptionReport.h"
#include "settings/UTypen.h"
#include "ui/FileChooser.h"
#include "ui/mainform.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void everyTickedActionRuns();
    void nothingTickedDoesNothing();

private:
    EndToEndServices m_services;
    TemporaryOptionsFile m_options;
    QString m_tone;
};

void TestEndToEnd::initTestCase()
{
    requireTestServices(TestService::AudioSink, TestService::PrivateBus);
    QString error;
    QVERIFY2(m_services.start(&error), qPrintable(error));
    m_services.useAsSystemBus();
    // Restart and power-off go out on the system bus. This check makes sure that its address lies
    // in the test's own folder before any test can send them; should it fail, no test runs and the
    // real login manager is not asked.
    QVERIFY(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS").startsWith("unix:path=" + m_services.folder() + "/"));

    m_tone = m_services.path("ton.wav");
    QVERIFY(TestSounds::writeToneWav(m_tone, 440.0, 1.0));
}

// Runs after each test function. The services are shared by all of them, so calls and arguments
// left by one test would otherwise count in the next.
void TestEndToEnd::cleanup()
{
    m_services.clearRecords();
}

void TestEndToEnd::everyTickedActionRuns()
{
    // Started before the countdown, so the beginning of the tone is not missed when its length is
    // measured.
    SinkCapture capture;
    QString error;
    QVERIFY2(capture.start(&error), qPrintable(error));

    RealMainWindow real;
    TFrmMain &w = real.window;
    w.show();
    w.EdStunden->setText("0");
    w.EdMinuten->setText("0");
    w.EdSekunden->setText("0");
    w.ChkSoundAbspielen->setChecked(true);
    w.EdSoundAbspielen->setText(m_tone);
    w.ChkNeustarten->setChecked(true);
    w.ChkHerunterfahren->setChecked(true);
    w.ChkProgrammStarten->setChecked(true);
    w.EdProgramm->setText(m_services.recorder());
    // The quotes join "b c" into one argument, while $HOME and the semicolon must arrive as plain
    // text. Six arguments are expected, which shows that no shell reads the line.
    w.EdParameter->setText(R"(a "b c" $HOME ; rm x)");
    w.ChkTextAusgeben->setChecked(true);
    w.EdText->setText("Zeit ist um");

    // In place before the start, so the expiry's message box cannot come up unwatched.
    MessageBoxWatcher boxes;
    QTest::mouseClick(w.BtnStart, Qt::LeftButton);
    QCOMPARE(w.BtnStart->text(), QString("Stop"));
    QTRY_COMPARE_WITH_TIMEOUT(w.LaZeit->text(), QString("Der Timer ist abgelaufen!"), 5000);

    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList({"Informationen: Zeit ist um"}), 5000);
    // Both actions are ticked and both are sent, restart first. The "false" is the login manager's
    // interactive flag: it is not to ask the user for authorisation.
    QTRY_COMPARE_WITH_TIMEOUT(m_services.bus().loginManagerCalls(), QStringList({"Reboot false", "PowerOff false"}),
                              5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_services.recordedArguments(), QStringList({"a", "b c", "$HOME", ";", "rm", "x"}), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(capture.heard().audible, 5000);
    // The wait starts when sound is first heard; 1.3 s covers the one-second tone with some
    // margin, and only then are its length and pitch read.
    QTest::qWait(1300); // the whole tone
    const SinkCapture::Heard heard = capture.heard();
    // The limits leave room for the capture's inexactness: 0.8 to 1.3 s around a length of 1 s,
    // and below, 425 to 455 Hz around 440.
    QVERIFY(heard.audibleSeconds > 0.8 && heard.audibleSeconds < 1.3);
    QVERIFY2(qAbs(heard.frequencyHz - 440.0) < 15.0, qPrintable(QString::number(heard.frequencyHz)));
    QCOMPARE(w.BtnStart->text(), QString("Start"));
    QVERIFY(w.EdText->isEnabled());
}

void TestEndToEnd::nothingTickedDoesNothing()
{
    SinkCapture capture;
    QString error;
    QVERIFY2(capture.start(&error), qPrintable(error));
    QStringList reports;
    setExceptionReporter([&](const QString &text) { reports << text; });

    RealMainWindow real;
    TFrmMain &w = real.window;
    w.show();
    w.EdMinuten->setText("0");
    w.EdSekunden->setText("0");
    // Sound file and program are filled in although their boxes stay unticked, so only the boxes
    // can be what keeps them from running.
    w.EdSoundAbspielen->setText(m_tone);
    w.EdProgramm->setText(m_services.recorder());
    for (QCheckBox *box :
         {w.ChkSoundAbspielen, w.ChkNeustarten, w.ChkHerunterfahren, w.ChkProgrammStarten, w.ChkTextAusgeben})
        box->setChecked(false);
    // Minimised before the start, so that the window's return at the expiry can be seen.
    w.showMinimized();

    MessageBoxWatcher boxes;
    w.BtnStartClick();
    QTRY_COMPARE_WITH_TIMEOUT(w.LaZeit->text(), QString("Der Timer ist abgelaufen!"), 5000);
    QTest::qWait(1500); // time for anything that would have run

    QVERIFY(!w.isMinimized()); // the window comes back: the only thing that happens
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(m_services.bus().loginManagerCalls().isEmpty());
    QVERIFY(m_services.recordedArguments().isEmpty());
    QVERIFY(!capture.heard().audible);
    // Stricter than silence: the sound output must not even have been loaded.
    QVERIFY(!real.sound.isLoaded());
    QVERIFY(reports.isEmpty());
    // The reporter refers to the local list, so it is taken away before that list goes.
    setExceptionReporter({});
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"

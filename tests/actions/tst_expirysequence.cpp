// The expiry sequence: its order, its conditions, and that each step reads the
// window when it is reached. One log records what the sequence read from the
// window and what it asked of the services, in the order it happened.

#include "SinkCapture.h"
#include "TestSounds.h"

#include "actions/ExpirySequence.h"
#include "actions/ProgramStart.h"
#include "actions/Shutdown.h"
#include "actions/SoundOutput_qt.h"
#include "core/Exceptions.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

struct Log {
    QStringList entries;
    void operator()(const QString &entry) { entries << entry; }
};

class FakeControls : public ExpiryControls {
public:
    explicit FakeControls(Log &log) : m_log(log) { }

    bool sound = false, restart = false, powerOff = false, program = false, message = false;
    QString soundFile = QStringLiteral("gong.wav");
    QString programName = QStringLiteral("prog");
    QString parameters = QStringLiteral("params");
    QString text = QStringLiteral("Zeit!");

    void setWindowStateNormal() override { m_log(QStringLiteral("window normal")); }
    bool isSoundChecked() const override { return read(QStringLiteral("sound box"), sound); }
    QString soundFileText() const override { return read(QStringLiteral("sound file"), soundFile); }
    bool isRestartChecked() const override { return read(QStringLiteral("restart box"), restart); }
    bool isPowerOffChecked() const override { return read(QStringLiteral("power-off box"), powerOff); }
    bool isProgramChecked() const override { return read(QStringLiteral("program box"), program); }
    QString programText() const override { return read(QStringLiteral("program"), programName); }
    QString parameterText() const override { return read(QStringLiteral("parameters"), parameters); }
    bool isMessageChecked() const override { return read(QStringLiteral("message box"), message); }
    QString messageText() const override { return read(QStringLiteral("message"), text); }
    void showInformation(const QString &text) override { m_log(QStringLiteral("show '%1'").arg(text)); }

private:
    template <class T>
    T read(const QString &what, const T &value) const
    {
        m_log(QStringLiteral("read ") + what);
        return value;
    }
    Log &m_log;
};

class FakeSound : public SoundOutput {
public:
    explicit FakeSound(Log &log) : m_log(log) { }
    std::function<void()> duringPlay; // what else happens while the sound opens
    void PlaySound(const QString &fileName) override
    {
        m_log(QStringLiteral("play '%1'").arg(fileName));
        if (duringPlay)
            duringPlay();
    }
    void StopSound() override { m_log(QStringLiteral("stop")); }

private:
    Log &m_log;
};

class FakeShutdown : public ComputerShutdown {
public:
    explicit FakeShutdown(Log &log) : m_log(log) { }
    bool ShutdownComputer(quint32 flags) override
    {
        m_log(QStringLiteral("shutdown %1").arg(flags));
        return false; // a failure changes nothing
    }

private:
    Log &m_log;
};

class FakeStarter : public ProgramStarter {
public:
    explicit FakeStarter(Log &log) : m_log(log) { }
    bool startProgram(const QString &file, const QString &parameters) override
    {
        m_log(QStringLiteral("start '%1' '%2'").arg(file, parameters));
        return false;
    }

private:
    Log &m_log;
};

} // namespace

class TestExpirySequence : public QObject {
    Q_OBJECT

private slots:
    void runsTheTickedStepsInOrder_data();
    void runsTheTickedStepsInOrder();
    void eachStepReadsTheWindowWhenItIsReached();
    void soundErrorEndsTheSequence();
    void unplayableFileEndsTheSequenceWithItsError();
};

void TestExpirySequence::runsTheTickedStepsInOrder_data()
{
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<bool>("powerOff");
    QTest::addColumn<bool>("program");
    QTest::addColumn<bool>("message");
    QTest::addColumn<QStringList>("expected");

    const QString normal = QStringLiteral("window normal");
    const QStringList sound{"read sound box", "read sound file", "play 'gong.wav'"};
    const QStringList restart{"read restart box", "shutdown 6"};
    const QStringList powerOff{"read power-off box", "shutdown 12"};
    // The parameters are read before the program name.
    const QStringList program{"read program box", "read parameters", "read program", "start 'prog' 'params'"};
    const QStringList message{"read message box", "read message", "show 'Zeit!'"};

    QTest::newRow("nothing ticked") << false << false << false << false << false << QStringList{normal,
                                                                                                "read sound box",
                                                                                                "read restart box",
                                                                                                "read power-off box",
                                                                                                "read program box",
                                                                                                "read message box"};
    QTest::newRow("all five") << true << true << true << true << true
                              << QStringList{normal} + sound + restart + powerOff + program + message;
    QTest::newRow("restart and power-off: restart first") << false << true << true << false << false
                                                          << QStringList{normal, "read sound box"} + restart + powerOff
            + QStringList{"read program box", "read message box"};
    QTest::newRow("program and message only")
        << false << false << false << true << true
        << QStringList{normal, "read sound box", "read restart box", "read power-off box"} + program + message;
}

void TestExpirySequence::runsTheTickedStepsInOrder()
{
    QFETCH(bool, sound);
    QFETCH(bool, restart);
    QFETCH(bool, powerOff);
    QFETCH(bool, program);
    QFETCH(bool, message);
    QFETCH(QStringList, expected);

    Log log;
    FakeControls controls(log);
    controls.sound = sound;
    controls.restart = restart;
    controls.powerOff = powerOff;
    controls.program = program;
    controls.message = message;
    FakeSound soundOutput(log);
    FakeShutdown shutdown(log);
    FakeStarter starter(log);

    DoActions(controls, soundOutput, shutdown, starter);
    QCOMPARE(log.entries, expected);
}

void TestExpirySequence::eachStepReadsTheWindowWhenItIsReached()
{
    // Something changes the window while the sound opens: the later steps
    // follow the window as it is then, not as it was when the sequence began.
    Log log;
    FakeControls controls(log);
    controls.sound = true;
    controls.restart = true;
    controls.program = true;
    FakeSound soundOutput(log);
    soundOutput.duringPlay = [&] {
        controls.restart = false;
        controls.message = true;
        controls.programName = QString();
        controls.text = QString();
    };
    FakeShutdown shutdown(log);
    FakeStarter starter(log);

    DoActions(controls, soundOutput, shutdown, starter);
    QVERIFY(!log.entries.contains(QStringLiteral("shutdown 6")));
    // An empty program name and an empty text are passed on as they are.
    QVERIFY(log.entries.contains(QStringLiteral("start '' 'params'")));
    QCOMPARE(log.entries.last(), QStringLiteral("show ''"));
}

void TestExpirySequence::soundErrorEndsTheSequence()
{
    Log log;
    FakeControls controls(log);
    controls.sound = controls.restart = controls.powerOff = controls.program = controls.message = true;
    FakeSound soundOutput(log);
    soundOutput.duringPlay = [] { throw EMCIDeviceError(QStringLiteral("kaputt")); };
    FakeShutdown shutdown(log);
    FakeStarter starter(log);

    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, DoActions(controls, soundOutput, shutdown, starter));
    QCOMPARE(log.entries.last(), QStringLiteral("play 'gong.wav'"));
}

void TestExpirySequence::unplayableFileEndsTheSequenceWithItsError()
{
    if (const QString why = SinkCapture::unavailableReason(); !why.isEmpty())
        QSKIP(qPrintable(why));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString text = dir.filePath(QStringLiteral("notes.wav"));
    QVERIFY(TestSounds::writeFile(text, "not a sound\n"));

    Log log;
    FakeControls controls(log);
    controls.sound = controls.restart = controls.powerOff = controls.program = controls.message = true;
    controls.soundFile = text;
    QtSoundOutput sound;
    FakeShutdown shutdown(log);
    FakeStarter starter(log);

    // The one error that leaves the sequence, for the window's error report.
    QString error;
    try {
        DoActions(controls, sound, shutdown, starter);
    } catch (const EMCIDeviceError &e) {
        error = e.message();
    }

    QVERIFY2(error.contains(text), qPrintable(error));
    QCOMPARE(log.entries.last(), QStringLiteral("read sound file"));
}

QTEST_MAIN(TestExpirySequence)
#include "tst_expirysequence.moc"

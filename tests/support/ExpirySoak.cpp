/*
 * Drives the main window through repeated countdowns and gathers what they leave: reports,
 * notification calls and memory figures. start() builds the chain from the bus through sound and
 * notification to the window, and must succeed before cycle() or notificationCalls(). Texts from
 * the installed reporter and from the directly called tick end up in one list, m_reports.
 */
#include "ExpirySoak.h"

#include "settings/UTypen.h"
#include "ui/ExceptionReport.h"
#include "ui/mainform.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QTimer>

namespace {

// A Qt message handler is a plain function pointer without captures, so the handler to pass on to
// lives here, outside the object; hence one ExpirySoak at a time.
QtMessageHandler previousHandler = nullptr;

// The offscreen platform says at every expiry that it cannot raise a window;
// thousands of times that would bury whatever else is said.
void dropRaiseWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(u"This plugin does not support"))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

ExpirySoak::ExpirySoak(const QString &soundModule, const QString &soundFile)
    : m_soundModule(soundModule), m_soundFile(soundFile)
{
    previousHandler = qInstallMessageHandler(dropRaiseWarnings);
}

ExpirySoak::~ExpirySoak()
{
    // The window goes first because it was built on the notification and the sound. The reporter
    // captures this, so it is cleared before the object is gone, but only after the teardown it
    // may still report on.
    m_window.reset();
    m_notification.reset();
    m_sound.reset();
    setExceptionReporter({});
    qInstallMessageHandler(previousHandler);
}

bool ExpirySoak::start(QString *error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("harness: no temporary folder");
        return false;
    }
    m_dir.setAutoRemove(true);
    const QString busFolder = m_dir.filePath(QStringLiteral("bus"));
    QDir().mkpath(busFolder);
    m_bus = std::make_unique<PrivateBus>(busFolder, false, QStringList{QStringLiteral("--notifications")});
    if (!m_bus->start(error))
        return false;
    // The notification reads the session bus from the environment at each show.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus->address().toUtf8());

    OptionsFileName = m_dir.filePath(QStringLiteral("options.ini"));
    setExceptionReporter([this](const QString &text) { m_reports << text; });
    m_sound = std::make_unique<SoundOutputLoader>(m_soundModule);
    m_notification = makeDesktopNotification();
    m_window = std::make_unique<TFrmMain>(
        MainWindowServices{.expiry = m_system.with(*m_sound, *m_notification), .fileChooser = m_chooser});
    TFrmMain &w = *m_window;
    w.EdStunden->setText(QStringLiteral("0"));
    w.EdMinuten->setText(QStringLiteral("0"));
    w.EdSekunden->setText(QStringLiteral("1"));
    w.ChkSoundAbspielen->setChecked(true);
    w.EdSoundAbspielen->setText(m_soundFile);
    w.ChkNeustarten->setChecked(false);
    w.ChkHerunterfahren->setChecked(false);
    w.ChkProgrammStarten->setChecked(false);
    w.ChkTextAusgeben->setChecked(false);
    w.show();
    pause(200);
    return true;
}

void ExpirySoak::pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void ExpirySoak::cycle()
{
    TFrmMain &w = *m_window;
    // START stops the last sound, takes its notification away and, 50 ms
    // later, makes the sound ready; the expiry comes before, while or after
    // that happens.
    guarded([&] { w.BtnStartClick(); });
    // Waits 0 to 119 ms, so the tick falls on either side of the 50 ms mark.
    pause(int(m_random.bounded(120)));
    // The tick runs outside guarded(), so an Exception is caught here and recorded; the cycle
    // still counts as an expiry.
    try {
        w.countdown().TimerTimer(); // a one-second countdown: the first tick expires
    } catch (const Exception &e) {
        m_reports << e.message();
    }
    ++m_expiries;
    pause(10 + int(m_random.bounded(50)));
}

int ExpirySoak::notificationCalls(const QString &method) const
{
    int count = 0;
    for (const QJsonObject &call : m_bus->notificationCalls())
        count += call.value(QStringLiteral("method")).toString() == method;
    return count;
}

qint64 ExpirySoak::anonymousMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "RssAnon:" is 8 characters long; from "RssAnon: 1234 kB" the rest is trimmed and split
        // at the space, giving 1234.
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Least-squares slope times 1000. Samples (1000, 50000), (2000, 50300), (3000, 50600) give
// (907.2e6 - 905.4e6) / 6e6 = 0.3 kB per expiry, so 300.
double ExpirySoak::growthPer1000(const std::vector<std::pair<int, qint64>> &samples, int from)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto &[x, y] : samples) {
        if (x < from)
            continue;
        n += 1;
        sx += x;
        sy += double(y);
        // Multiplied as double, since the square of an int above 46340 would overflow.
        sxx += double(x) * x;
        sxy += double(x) * double(y);
    }
    const double denominator = n * sxx - sx * sx;
    // Fewer than two samples, or samples all at the same expiry count, determine no line; the
    // result is then 0, just as for flat memory.
    if (n < 2 || denominator == 0)
        return 0;
    return (n * sxy - sx * sy) / denominator * 1000.0;
}

// The expiry's desktop notification against a stand-in notification service
// on a private session bus: what it shows, how the text is escaped for a
// service that reads markup, when it is taken away, and that a missing or
// hung service holds nothing up.

#include "PrivateBus.h"
#include "TestServices.h"

#include "actions/DesktopNotification.h"

#include <QGuiApplication>
#include <QFile>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Tests pass this to show() and compare the summary that arrives with it. showsTheTexts_data also
// passes it as the body, where an equal body has to arrive empty.
const QString Summary = QStringLiteral("Der Timer ist abgelaufen!");

// Keeps one name per call in the journal's order, so an index into the result is also an index
// into calls; the tests use that to fetch the last call of a kind. The service notes a call and
// its answer as separate entries, and contains() and count() compare whole strings, so "Notify"
// does not match "Notify answered".
QStringList methods(const QList<QJsonObject> &calls)
{
    QStringList names;
    for (const QJsonObject &call : calls)
        names << call.value("method").toString();
    return names;
}

// Gives an empty object when the method was not called. Its values read as 0 or as empty text, so
// a call that never came fails the comparison that follows it.
QJsonObject firstCall(const QList<QJsonObject> &calls, const QString &method)
{
    for (const QJsonObject &call : calls)
        if (call.value("method").toString() == method)
            return call;
    return {};
}

} // namespace

// Each test points the process-wide session bus address at a bus of its own, or at none, before it
// makes a notification object. It then drives that object and reads back the journal the service
// kept. Calls are sent without waiting for their answers, so most checks go through QTRY macros,
// which turn the event loop; a plain check marks a place where something must already be true, or
// must not have happened.
class TestDesktopNotification : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void showsTheTexts_data();
    void showsTheTexts();
    void carriesTheProgramsIconAndNoSound();
    void withdrawnByTheNextShowAndByWithdraw();
    void updateChangesTheShownOneInPlace();
    void withdrawnWhenTheProgramEnds();
    void withdrawnEvenWhileTheAnswerIsOnItsWay();
    void findsTheBusInTheRuntimeFolder();
    void noBusOrNoServiceIsSilent_data();
    void noBusOrNoServiceIsSilent();
    void aHungServiceHoldsNothingUp();
    void actionsReachTheHandler_data();
    void actionsReachTheHandler();
    void clicksOnOtherNotificationsAreIgnored();

private:
    // A private bus with the stand-in service; its address becomes the session bus.
    std::unique_ptr<PrivateBus> startBus(const QStringList &services);
    // Holds the folders of all the buses and the runtime folders. It outlives each single test, so
    // names inside it must not collide.
    QTemporaryDir m_dir;
    // Counts over the whole run, so each bus gets a fresh folder, even two within one test.
    int m_buses = 0;
};

void TestDesktopNotification::initTestCase()
{
    requireTestServices(TestService::PrivateBus);
    // A failure in initTestCase keeps QtTest from running the test functions, so they can rely on
    // the folder.
    QVERIFY(m_dir.isValid());
}

void TestDesktopNotification::cleanup()
{
    // Runs after each data row as well, and after a failed one, so the next test does not inherit
    // the address of a bus that is already destroyed.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// The caller owns the bus and has to keep it for as long as the test talks to it. Failure comes
// back as null after a warning, because a helper cannot end the test for its caller; that is why
// QVERIFY(bus) follows the calls.
std::unique_ptr<PrivateBus> TestDesktopNotification::startBus(const QStringList &services)
{
    const QString folder = m_dir.filePath(QString::number(++m_buses));
    QDir().mkpath(folder);
    auto bus = std::make_unique<PrivateBus>(folder, false, services);
    QString error;
    // Returns before the environment is touched, so a failed start leaves the address as it was.
    if (!bus->start(&error)) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    // Set only once the bus runs and can tell its address. A second startBus() in the same test
    // redirects the notification objects made after it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
    return bus;
}

void TestDesktopNotification::showsTheTexts_data()
{
    QTest::addColumn<QString>("serviceOption");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expectedBody");
    // Holds a tag, a bare ampersand, both kinds of quotes, an umlaut and text that already looks
    // escaped. Only <, > and & may change, and "&amp;" has to become "&amp;amp;": a service that
    // reads markup undoes one level and then shows what was typed.
    const QString tricky = QStringLiteral("<b>Tee</b> & \"Kekse\" > 5 Min; 'ö' &amp;");
    QTest::newRow("markup service: escaped")
        << "--notifications" << tricky << "&lt;b&gt;Tee&lt;/b&gt; &amp; \"Kekse\" &gt; 5 Min; 'ö' &amp;amp;";
    // The same text has to go out untouched here, so escaping depends on what the service reports
    // and cannot be done blindly.
    QTest::newRow("plain service: as typed") << "--notifications=plain" << tricky << tricky;
    QTest::newRow("no message") << "--notifications" << QString() << QString();
    // The default message would only repeat the summary.
    QTest::newRow("message equal to the summary") << "--notifications" << Summary << QString();
    // Guards against comparing only the beginning: "Der Timer ist abgelaufen! Tee!" starts with
    // the summary but has to be kept whole.
    QTest::newRow("message that only begins like the summary")
        << "--notifications=plain" << Summary + " Tee!" << Summary + " Tee!";
}

void TestDesktopNotification::showsTheTexts()
{
    QFETCH(QString, serviceOption);
    QFETCH(QString, body);
    QFETCH(QString, expectedBody);
    auto bus = startBus({serviceOption});
    QVERIFY(bus);
    const auto notification = makeDesktopNotification();
    notification->show(Summary, body);
    // show() only sets things going; the calls are made and answered while this macro turns the
    // event loop.
    QTRY_VERIFY(methods(bus->notificationCalls()).contains("Notify answered"));

    const QList<QJsonObject> calls = bus->notificationCalls();
    // The capabilities have to be asked for first, since the answer decides whether the body is
    // escaped.
    QCOMPARE(methods(calls).first(), QString("GetCapabilities"));
    QCOMPARE(methods(calls).count("Notify"), 1);
    const QJsonObject notify = firstCall(calls, "Notify");
    QCOMPARE(notify.value("app_name").toString(), QString("Lumbo Timer"));
    QCOMPARE(notify.value("summary").toString(), Summary);
    QCOMPARE(notify.value("body").toString(), expectedBody);
    // An id of 0 asks the service for a new notification and not for the replacement of one.
    QCOMPARE(notify.value("replaces_id").toInt(), 0);
    QCOMPARE(notify.value("actions").toArray().size(), 0);
}

void TestDesktopNotification::carriesTheProgramsIconAndNoSound()
{
    auto bus = startBus({"--notifications"});
    QVERIFY(bus);
    QPixmap picture(64, 64);
    picture.fill(Qt::darkBlue);
    // Icon and desktop file name belong to the whole application, so they have to be set before
    // show() for the notification to pick them up.
    QGuiApplication::setWindowIcon(QIcon(picture));
    QGuiApplication::setDesktopFileName("org.example.LumboTimer");
    const auto notification = makeDesktopNotification();
    notification->show(Summary, QString());
    QTRY_VERIFY(methods(bus->notificationCalls()).contains("Notify answered"));
    // Taken back before the comparisons, because a failing one returns from the test and would
    // leave the icon to the tests after it.
    QGuiApplication::setWindowIcon(QIcon());

    const QJsonObject notify = firstCall(bus->notificationCalls(), "Notify");
    QCOMPARE(notify.value("app_icon").toString(), QString("org.example.LumboTimer"));
    const QJsonObject hints = notify.value("hints").toObject();
    QCOMPARE(hints.value("desktop-entry").toString(), QString("org.example.LumboTimer"));
    // width, height, row length, alpha, bits per sample, channels, pixels
    const QJsonArray image = hints.value("image-data").toArray();
    QCOMPARE(image.size(), 7);
    QCOMPARE(image.at(0).toInt(), 64);
    QCOMPARE(image.at(1).toInt(), 64);
    // A row of 64 pixels with 4 channels of one byte takes 256 bytes, with no padding at its end.
    QCOMPARE(image.at(2).toInt(), 64 * 4);
    QCOMPARE(image.at(5).toInt(), 4);
    // The service notes how many bytes the pixels have: 64 rows of 256 bytes make 16384.
    QCOMPARE(image.at(6).toObject().value("bytes").toInt(), 64 * 64 * 4);
    // The program plays its own sound, when asked to.
    for (const QString &key : hints.keys())
        QVERIFY2(!key.contains("sound"), qPrintable("a sound hint: " + key));
}

void TestDesktopNotification::withdrawnByTheNextShowAndByWithdraw()
{
    auto bus = startBus({"--notifications"});
    QVERIFY(bus);
    const auto notification = makeDesktopNotification();
    notification->show(Summary, "eins");
    QTRY_COMPARE(methods(bus->notificationCalls()).count("Notify answered"), 1);
    // The service writes the id it gave out into the entry of the Notify call itself.
    const int first = firstCall(bus->notificationCalls(), "Notify").value("id").toInt();

    notification->show(Summary, "zwei");
    QTRY_COMPARE(methods(bus->notificationCalls()).count("Notify answered"), 2);
    QList<QJsonObject> calls = bus->notificationCalls();
    // show() has to close the earlier notification by its own id, not merely open another.
    QCOMPARE(firstCall(calls, "CloseNotification").value("id").toInt(), first);
    // firstCall() would find "eins" again, so the latest Notify is looked up by its position.
    const int second = calls.at(methods(calls).lastIndexOf("Notify")).value("id").toInt();
    // Different ids prove that the second show made a new notification; an update would have kept
    // the id.
    QVERIFY(second != first);

    notification->withdraw();
    QTRY_COMPARE(methods(bus->notificationCalls()).count("CloseNotification"), 2);
    calls = bus->notificationCalls();
    QCOMPARE(calls.at(methods(calls).lastIndexOf("CloseNotification")).value("id").toInt(), second);

    // Nothing left to withdraw, and withdrawing again asks for nothing.
    notification->withdraw();
    // A QTRY check would pass at once, as the count is already 2. The wait gives an unwanted third
    // call the time to arrive.
    QTest::qWait(300);
    QCOMPARE(methods(bus->notificationCalls()).count("CloseNotification"), 2);
}

void TestDesktopNotification::updateChangesTheShownOneInPlace()
{
    auto bus = startBus({"--notifications"});
    QVERIFY(bus);
    const auto notification = makeDesktopNotification();
    // The list is flat, each key followed by its label, so these four strings are two actions.
    notification->showWithActions(Summary, "eins", {"default", "Timer anzeigen", "stop-sound", "Ton aus"});
    QTRY_COMPARE(methods(bus->notificationCalls()).count("Notify answered"), 1);
    const int first = firstCall(bus->notificationCalls(), "Notify").value("id").toInt();

    // Told anew: the same notification, no second one and none withdrawn.
    notification->update(Summary, "zwei", {"default", "Timer anzeigen"});
    QTRY_COMPARE(methods(bus->notificationCalls()).count("Notify answered"), 2);
    QList<QJsonObject> calls = bus->notificationCalls();
    const QJsonObject changed = calls.at(methods(calls).lastIndexOf("Notify"));
    // The update has to name the notification shown before, and the service then answers with the
    // same id.
    QCOMPARE(changed.value("replaces_id").toInt(), first);
    QCOMPARE(changed.value("id").toInt(), first);
    QCOMPARE(changed.value("body").toString(), QString("zwei"));
    // The new actions take the place of the old ones as a whole: "stop-sound" is gone because the
    // update did not repeat it.
    QCOMPARE(changed.value("actions").toArray(), (QJsonArray{"default", "Timer anzeigen"}));
    QVERIFY(!methods(calls).contains("CloseNotification"));

    // Withdrawing it takes away that one.
    notification->withdraw();
    QTRY_COMPARE(methods(bus->notificationCalls()).count("CloseNotification"), 1);
    QCOMPARE(firstCall(bus->notificationCalls(), "CloseNotification").value("id").toInt(), first);
}

void TestDesktopNotification::withdrawnWhenTheProgramEnds()
{
    auto bus = startBus({"--notifications"});
    QVERIFY(bus);
    auto notification = makeDesktopNotification();
    notification->show(Summary, QString());
    QTRY_VERIFY(methods(bus->notificationCalls()).contains("Notify answered"));
    const int id = firstCall(bus->notificationCalls(), "Notify").value("id").toInt();

    // Nobody calls withdraw() here; the destructor itself has to get the close request to the
    // service before it returns.
    notification.reset();
    // Already there, without an event loop turning: the program is about to exit.
    const QJsonObject close = firstCall(bus->notificationCalls(), "CloseNotification");
    QCOMPARE(close.value("id").toInt(), id);
}

void TestDesktopNotification::withdrawnEvenWhileTheAnswerIsOnItsWay()
{
    // Each answer takes 0.3 s: the next start comes before the service has
    // said which notification is ours.
    auto bus = startBus({"--notifications=slow=0.3"});
    QVERIFY(bus);
    const auto notification = makeDesktopNotification();
    notification->show(Summary, QString());
    // Waits for the call and not for its answer. withdraw() then falls into the 0.3 s in which the
    // service has chosen an id that the program does not know yet.
    QTRY_VERIFY(methods(bus->notificationCalls()).contains("Notify"));
    notification->withdraw();
    QTRY_VERIFY_WITH_TIMEOUT(methods(bus->notificationCalls()).contains("CloseNotification"), 10000);
    const QList<QJsonObject> calls = bus->notificationCalls();
    // The close can only be sent after the late answer brought the id, so withdraw() has to be
    // remembered until then.
    QCOMPARE(firstCall(calls, "CloseNotification").value("id").toInt(), firstCall(calls, "Notify").value("id").toInt());

    // Withdrawn before the service was even asked: nothing is shown at all.
    auto quiet = startBus({"--notifications=slow=0.3"});
    QVERIFY(quiet);
    const auto second = makeDesktopNotification();
    second->show(Summary, QString());
    // No event loop turns between show() and withdraw(), so the answer about the capabilities
    // cannot have been handled yet.
    second->withdraw();
    QTRY_VERIFY(methods(quiet->notificationCalls()).contains("GetCapabilities answered"));
    // Notify would follow the answer about the capabilities, so its absence can be judged only
    // some time after that answer.
    QTest::qWait(500);
    QCOMPARE(methods(quiet->notificationCalls()).count("Notify"), 0);
}

void TestDesktopNotification::findsTheBusInTheRuntimeFolder()
{
    // No address in the environment: the bus is found where desktops put it.
    auto bus = startBus({"--notifications"});
    QVERIFY(bus);
    const QString runtime = m_dir.filePath("runtime");
    QDir().mkpath(runtime);
    // An address such as "unix:path=/tmp/1/bus,guid=ab" first loses everything up to "path=" and
    // then everything from the comma on, which leaves "/tmp/1/bus".
    const QString socket = bus->address().section("path=", 1).section(',', 0, 0);
    QVERIFY(QFile::link(socket, runtime + "/bus"));
    // startBus() has just set the address; left in place, it would be used and the runtime folder
    // never tried.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    const auto notification = makeDesktopNotification();
    notification->show(Summary, QString());
    // Restored as soon as show() returns, so the folder has to be looked up within these calls and
    // not later from the event loop. It also comes before the check, which may leave the test
    // early.
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    QTRY_VERIFY(methods(bus->notificationCalls()).contains("Notify"));
}

void TestDesktopNotification::noBusOrNoServiceIsSilent_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("no session bus at all") << "none";
    QTest::newRow("address of a bus that is gone") << "gone";
    QTest::newRow("bus without a notification service") << "no service";
}

void TestDesktopNotification::noBusOrNoServiceIsSilent()
{
    QFETCH(QString, situation);
    // Declared outside the branches so that the bus of the last row lives until the function ends.
    std::unique_ptr<PrivateBus> bus;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QString emptyRuntime = m_dir.filePath("empty-runtime");
    // Created empty, so a file named "bus" found in it at the end can only have appeared during
    // the test.
    QDir().mkpath(emptyRuntime);
    if (situation == "none") {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", emptyRuntime.toUtf8());
    } else if (situation == "gone") {
        // Nothing creates this socket, so the address is well formed but connecting to it fails.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_dir.filePath("no-such-socket").toUtf8());
    } else {
        bus = startBus({});
        QVERIFY(bus);
    }
    {
        // The inner block makes the object's destruction part of the test, with a show() still
        // open and the changed environment still in force.
        const auto notification = makeDesktopNotification();
        notification->show(Summary, "Text");
        QTest::qWait(200); // any answer would arrive
        notification->withdraw();
        notification->show(Summary, "Text");
    } // and the end of the program
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    QVERIFY2(!QFile::exists(emptyRuntime + "/bus"), "no bus may be started for us");
}

void TestDesktopNotification::aHungServiceHoldsNothingUp()
{
    // The service takes 3 s for every answer; the program must not wait for any.
    auto bus = startBus({"--notifications=slow=3"});
    QVERIFY(bus);
    auto notification = makeDesktopNotification();
    notification->show(Summary, QString());
    // No event loop has turned since show(), and an answer takes 3 s. Finding one in the journal
    // would mean that show() itself had waited for it.
    QVERIFY2(!methods(bus->notificationCalls()).contains("GetCapabilities answered"), "show() waited for the service");
    // Two answers have to come in turn, about 6 s in all, which is more than the 5 s that QTRY
    // macros wait by default.
    QTRY_VERIFY_WITH_TIMEOUT(methods(bus->notificationCalls()).contains("Notify answered"), 15000);

    notification->withdraw();
    QVERIFY2(!methods(bus->notificationCalls()).contains("CloseNotification answered"),
             "withdraw() waited for the service");
    QTRY_VERIFY_WITH_TIMEOUT(methods(bus->notificationCalls()).contains("CloseNotification answered"), 15000);

    // At the program's end it waits a moment, but not for a hung service.
    notification->show(Summary, QString());
    QTRY_VERIFY_WITH_TIMEOUT(methods(bus->notificationCalls()).count("Notify answered") == 2, 15000);
    notification.reset();
    // The one answer is that of the earlier withdraw(). A second one would mean that the
    // destructor had stayed for the 3 s the service takes.
    QCOMPARE(methods(bus->notificationCalls()).count("CloseNotification answered"), 1);
    // Not waiting must not mean not asking: the second close request still has to reach the
    // service.
    QTRY_COMPARE(methods(bus->notificationCalls()).count("CloseNotification"), 2);
}

void TestDesktopNotification::actionsReachTheHandler_data()
{
    QTest::addColumn<QString>("key");
    // Empty text stands for a click that brings no token.
    QTest::addColumn<QString>("token");
    QTest::newRow("Ton aus") << "stop-sound" << QString();
    QTest::newRow("the notification itself, with a token") << "default"
                                                           << "sway-token-1234";
    QTest::newRow("the notification itself, no token") << "default" << QString();
}

void TestDesktopNotification::actionsReachTheHandler()
{
    QFETCH(QString, key);
    QFETCH(QString, token);
    auto bus = startBus({"--notifications"});
    QVERIFY(bus);
    const auto notification = makeDesktopNotification();
    QStringList clicks;
    // Joins key and token into one string, so one comparison covers both:
    // "default|sway-token-1234", or "stop-sound|" without a token.
    notification->setActionHandler([&](const QString &k, const QString &t) { clicks << k + "|" + t; });
    const QStringList actions{"default", "Timer anzeigen", "stop-sound", "Ton aus"};
    notification->showWithActions(Summary, QString(), actions);
    QTRY_VERIFY(methods(bus->notificationCalls()).contains("Notify answered"));
    const QJsonObject notify = firstCall(bus->notificationCalls(), "Notify");
    QCOMPARE(notify.value("actions").toVariant().toStringList(), actions);

    QVERIFY(bus->invokeNotificationAction(quint32(notify.value("id").toInt()), key, token));
    // The click comes back over the bus, so the handler runs only while the event loop turns.
    QTRY_COMPARE(clicks, QStringList{key + "|" + token});
    // A token belongs to its click only.
    if (!token.isEmpty()) {
        // The same notification is clicked once more without a token. "default|" shows that the
        // earlier token was not kept for it.
        QVERIFY(bus->invokeNotificationAction(quint32(notify.value("id").toInt()), key));
        QTRY_COMPARE(clicks.size(), 2);
        QCOMPARE(clicks.last(), key + "|");
    }
}

// A click reaches the program with just an id and a key, so each object has to compare the id with
// that of its own notification.
void TestDesktopNotification::clicksOnOtherNotificationsAreIgnored()
{
    auto bus = startBus({"--notifications"});
    QVERIFY(bus);
    const auto first = makeDesktopNotification();
    const auto second = makeDesktopNotification();
    QStringList firstClicks;
    QStringList secondClicks;
    first->setActionHandler([&](const QString &key, const QString &) { firstClicks << key; });
    second->setActionHandler([&](const QString &key, const QString &) { secondClicks << key; });
    first->showWithActions(Summary, QString(), {"default", "Timer anzeigen"});
    // Waiting here before the second one is shown fixes the order of the Notify entries: index 0
    // belongs to first and index 1 to second.
    QTRY_COMPARE(methods(bus->notificationCalls()).count("Notify answered"), 1);
    second->showWithActions("Der Computer wird in 1 Minute ausgeschaltet.", QString(), {"cancel", "Abbrechen"});
    QTRY_COMPARE(methods(bus->notificationCalls()).count("Notify answered"), 2);
    QList<QJsonObject> notifies;
    for (const QJsonObject &call : bus->notificationCalls())
        if (call.value("method") == "Notify")
            notifies << call;

    // Another program's notification, then each of ours: each reaches its own handler.
    QVERIFY(bus->invokeNotificationAction(999, "default"));
    QVERIFY(bus->invokeNotificationAction(quint32(notifies.at(1).value("id").toInt()), "cancel"));
    QVERIFY(bus->invokeNotificationAction(quint32(notifies.at(0).value("id").toInt()), "default"));
    // The click on first was sent last, so once it has arrived the two before it have been
    // delivered too. That is why the line below can do without waiting, and why a click on 999
    // taken for one's own would show up here.
    QTRY_COMPARE(firstClicks, QStringList{"default"});
    QCOMPARE(secondClicks, QStringList{"cancel"});

    // Once withdrawn, a late click does nothing.
    first->withdraw();
    QVERIFY(bus->invokeNotificationAction(quint32(notifies.at(0).value("id").toInt()), "default"));
    // This click marks the end: when it has arrived, the one sent before it to the withdrawn
    // notification has had its chance, and firstClicks must still hold one entry.
    QVERIFY(bus->invokeNotificationAction(quint32(notifies.at(1).value("id").toInt()), "cancel"));
    QTRY_COMPARE(secondClicks.size(), 2);
    QCOMPARE(firstClicks.size(), 1);
}

// Supplies main() with the application object whose window icon and event loop the tests use.
QTEST_MAIN(TestDesktopNotification)
#include "tst_desktopnotification.moc"

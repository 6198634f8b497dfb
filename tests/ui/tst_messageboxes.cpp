// The program's message boxes as the user meets them: the expiry's message
// and the error report look alike, and under a window manager (run again
// under openbox: scripts/on-openbox) the title bar shows their whole title,
// however short their text.

#include "ui/ExceptionReport.h"
#include "ui/InformationBox.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <map>
#include <memory>

namespace {

// The box as the program opens it: the expiry's message, or the error report
// (modal, as the report runs it), handed to `look` while it is open.
void withBox(const QString &kind, const QString &text, const std::function<void(QMessageBox *)> &look)
{
    if (kind == QLatin1String("Informationen")) {
        InformationBox box(text);
        box.show();
        look(&box);
        return;
    }
    bool looked = false;
    std::function<void()> poll;
    poll = [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(20, qApp, poll);
            return;
        }
        look(box);
        looked = true;
        box->done(0);
    };
    QTimer::singleShot(0, qApp, poll);
    reportException(text);
    QVERIFY(looked);
}

// How many pixels of the strip stand out from their row's most frequent
// colour: the ink of the title, the icon and the buttons on a title bar.
int inkOf(const QImage &strip)
{
    int ink = 0;
    for (int y = 0; y < strip.height(); ++y) {
        std::map<QRgb, int> counts;
        for (int x = 0; x < strip.width(); ++x)
            ++counts[strip.pixel(x, y)];
        QRgb background = 0;
        int most = -1;
        for (const auto &[colour, count] : counts)
            if (count > most)
                background = colour, most = count;
        for (int x = 0; x < strip.width(); ++x) {
            const QRgb p = strip.pixel(x, y);
            if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background))
                    + std::abs(qBlue(p) - qBlue(background))
                > 120)
                ++ink;
        }
    }
    return ink;
}

// The title bar of a framed window, as the screen shows it.
QImage titleBar(QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return window->screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), client.y() - frame.y())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestMessageBoxes : public QObject {
    Q_OBJECT
private slots:
    void init() { setExceptionReporter({}); }
    void boxesAreAlike_data();
    void boxesAreAlike();
    void titleIsShownWhole_data();
    void titleIsShownWhole();
};

void TestMessageBoxes::boxesAreAlike_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::newRow("the expiry's message") << "Informationen"
                                          << "Informationen" << int(QMessageBox::Information);
    QTest::newRow("an error report") << "error"
                                     << "Lumbo Timer" << int(QMessageBox::Critical);
}

void TestMessageBoxes::boxesAreAlike()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(int, icon);
    withBox(kind, QStringLiteral("<b>Tee</b> ist fertig"), [&](QMessageBox *box) {
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->buttons().size(), 1);
        auto *ok = qobject_cast<QPushButton *>(box->buttons().constFirst());
        QVERIFY(ok);
        QCOMPARE(ok->text(), QString("OK"));
        QVERIFY2(ok->icon().isNull(), "the OK button shows an icon");
        QCOMPARE(box->defaultButton(), ok);
        QCOMPARE(box->escapeButton(), static_cast<QAbstractButton *>(ok));
    });
}

void TestMessageBoxes::titleIsShownWhole_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty message") << "Informationen" << QString();
    QTest::newRow("one-letter message") << "Informationen"
                                        << "x";
    QTest::newRow("short error") << "error"
                                 << "x";
}

void TestMessageBoxes::titleIsShownWhole()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a window manager's title bar: runs under openbox (scripts/on-openbox)");
    int inkAsShown = -1, inkWide = -1;
    withBox(kind, text, [&](QMessageBox *box) {
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QVERIFY(QTest::qWaitForWindowActive(box)); // openbox gives a new window the focus
        // Qt reads the frame's size again only at a ConfigureNotify; under load the
        // last one can come before openbox has framed the box, so move it a pixel to
        // get another.
        const auto framed = [box] { return box->frameGeometry().top() < box->geometry().top(); };
        for (int nudge = 0; nudge < 10 && !QTest::qWaitFor(framed, 1000); ++nudge)
            box->move(box->pos() + QPoint(nudge % 2 ? -1 : 1, 0));
        QVERIFY(framed());
        QTest::qWait(300); // and drawn
        inkAsShown = inkOf(titleBar(box));
        // The same title bar with room to spare: a title cut short there
        // would show less ink than this.
        const int width = box->frameGeometry().width();
        box->setFixedSize(700, box->height());
        QTRY_VERIFY(box->frameGeometry().width() > width);
        QTest::qWait(300);
        inkWide = inkOf(titleBar(box));
    });
    QVERIFY(inkWide > 0);
    QVERIFY2(
        qAbs(inkAsShown - inkWide) * 20 <= inkWide,
        qPrintable(QStringLiteral("title bar ink %1 as shown, %2 with room to spare").arg(inkAsShown).arg(inkWide)));
}

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"

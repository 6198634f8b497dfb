// The program's message boxes as the user meets them: the expiry's message
// and the error report look alike.

#include "ui/ExceptionReport.h"
#include "ui/InformationBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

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

} // namespace

class TestMessageBoxes : public QObject {
    Q_OBJECT
private slots:
    void init() { setExceptionReporter({}); }
    void boxesAreAlike_data();
    void boxesAreAlike();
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

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"

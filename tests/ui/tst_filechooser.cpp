// The open-file dialog of the two "..." buttons, typed into as a user does:
// the sound picker completes a bare name with ".wav"; the program picker takes
// the name as typed, since programs on Linux have no suffix.

#include "ui/FileChooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestFileChooser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void typedNames_data();
    void typedNames();

private:
    QTemporaryDir m_dir;
};

void TestFileChooser::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *name : {"gong.wav", "lumbo-timer", "gong"}) {
        QFile file(m_dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

void TestFileChooser::typedNames_data()
{
    QTest::addColumn<bool>("programPicker");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen"); // empty: the dialog does not accept it

    const QString dir = m_dir.path() + u'/';
    QTest::newRow("program: a path without suffix") << true << "/usr/bin/env"
                                                    << "/usr/bin/env";
    QTest::newRow("program: a name without a dot") << true << dir + "lumbo-timer" << dir + "lumbo-timer";
    QTest::newRow("program: a file with a suffix") << true << dir + "gong.wav" << dir + "gong.wav";
    QTest::newRow("sound: a bare name gets .wav") << false << dir + "gong" << dir + "gong.wav";
    QTest::newRow("sound: a full name") << false << dir + "gong.wav" << dir + "gong.wav";
}

void TestFileChooser::typedNames()
{
    QFETCH(bool, programPicker);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    bool typedIn = false;
    QTimer user;
    user.setInterval(50);
    connect(&user, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // A message about the name, if any: close it, then the dialog.
            if (QWidget *other = QApplication::activeModalWidget())
                QTest::keyClick(other, Qt::Key_Escape);
            return;
        }
        if (typedIn) {
            dialog->reject();
            return;
        }
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(typed);
        typedIn = true;
        QTest::keyClick(edit, Qt::Key_Return);
    });
    user.start();

    OpenFileDialog chooser;
    const std::optional<QString> result = programPicker ? chooser.chooseProgramFile(nullptr)
                                                        : chooser.chooseFile(nullptr);
    QVERIFY(typedIn);
    QCOMPARE(result.value_or(QString()), chosen);
}

QTEST_MAIN(TestFileChooser)
#include "tst_filechooser.moc"

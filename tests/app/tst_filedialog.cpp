// The open-file dialog of the two "..." buttons as the user meets it: Qt's
// own dialog, opened by the program's file chooser, in German (its dates and
// sizes too, under an English desktop), with all its columns readable at the
// size it opens with, centred over the main window. Run offscreen and under
// the openbox window manager (scripts/on-openbox).

#include "MainWindowDesign.h"

#include "app/QtGerman.h"
#include "ui/FileChooser.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

// Runs `look` on the modal window that opens next, once it is shown.
void whenModalOpens(std::function<void(QWidget *)> look)
{
    QTimer::singleShot(20, qApp, [look] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            whenModalOpens(look); // not open yet
            return;
        }
        look(modal);
    });
}

QString plain(QString text)
{
    return text.remove(u'&');
}

} // namespace

class TestFileDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void textsAreGerman_data();
    void textsAreGerman();
    void missingFileIsReportedInGerman();
    void columnsAreNotCutOff();
    void fileTypesShowTheirNames();
    void sizesAndDatesAreGerman();
    void opensCentredOverTheMainWindow();

private:
    // Opens the program's dialog, hands it to `look`, and returns what the
    // chooser returned.
    std::optional<QString> withDialog(std::function<void(QFileDialog *)> look);

    QTemporaryDir m_folder;
    OpenFileDialog m_chooser;
    QWidget *m_parent = nullptr;
};

void TestFileDialog::initTestCase()
{
    QVERIFY(installQtGermanTexts());
    QVERIFY(m_folder.isValid());
    for (const char *name : {"gong.wav", "Weckruf am Morgen.wav", "Musik.mp3"}) {
        QFile file(m_folder.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1500, 'x'));
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(15, 29)), QFileDevice::FileModificationTime));
    }
    // The dialog opens in the current folder, as no start folder is set.
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

std::optional<QString> TestFileDialog::withDialog(std::function<void(QFileDialog *)> look)
{
    // Where a main window may stand: near the top, well off the screen's centre.
    QWidget parent;
    parent.setWindowTitle(QStringLiteral("Hauptfenster"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = MainWindowDesign::clientSize;
    parent.setGeometry(screen.x() + (screen.width() - size.width()) / 2, screen.y() + 40, size.width(), size.height());
    parent.show();
    if (!QTest::qWaitForWindowExposed(&parent))
        QTest::qFail("the main window did not come up", __FILE__, __LINE__);
    // Managed by the window manager (which gives it the focus) before the
    // dialog is placed over it.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !QTest::qWaitForWindowActive(&parent))
        QTest::qFail("the main window did not get the focus", __FILE__, __LINE__);
    m_parent = &parent;
    bool looked = false;
    whenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (dialog) {
            look(dialog);
            looked = true;
        }
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    const std::optional<QString> chosen = m_chooser.chooseFile(&parent);
    if (!looked)
        QTest::qFail("the file dialog did not open", __FILE__, __LINE__);
    return chosen;
}

void TestFileDialog::textsAreGerman_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("text");

    QTest::newRow("title") << "title" << QString::fromUtf8("Öffnen");
    QTest::newRow("folder") << "lookInLabel"
                            << "Suchen in:";
    QTest::newRow("file name") << "fileNameLabel"
                               << "Dateiname:";
    QTest::newRow("file type") << "fileTypeLabel"
                               << "Dateien des Typs:";
    QTest::newRow("open button") << "Open" << QString::fromUtf8("Öffnen");
    QTest::newRow("cancel button") << "Cancel"
                                   << "Abbrechen";
    QTest::newRow("size column") << "column 1" << QString::fromUtf8("Größe");
    QTest::newRow("type column") << "column 2"
                                 << "Typ";
    QTest::newRow("date column") << "column 3" << QString::fromUtf8("Änderungsdatum");
    QTest::newRow("parent folder") << "toParentButton" << QString::fromUtf8("Übergeordnetes Verzeichnis");
}

void TestFileDialog::textsAreGerman()
{
    QFETCH(QString, part);
    QFETCH(QString, text);

    QString seen;
    withDialog([&](QFileDialog *dialog) {
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        if (part == "title")
            seen = dialog->windowTitle();
        else if (part == "Open" && buttons)
            seen = buttons->button(QDialogButtonBox::Open)->text();
        else if (part == "Cancel" && buttons)
            seen = buttons->button(QDialogButtonBox::Cancel)->text();
        else if (part.startsWith("column ") && view)
            seen = view->model()->headerData(part.mid(7).toInt(), Qt::Horizontal).toString();
        else if (auto *label = dialog->findChild<QLabel *>(part))
            seen = label->text();
        else if (auto *button = dialog->findChild<QWidget *>(part))
            seen = button->toolTip();
    });
    QCOMPARE(plain(seen), text);
}

void TestFileDialog::missingFileIsReportedInGerman()
{
    QString report;
    const std::optional<QString> chosen = withDialog([&](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        whenModalOpens([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                report = box->text();
                box->accept();
            }
        });
        QTest::keyClicks(name, "fehlt.wav");
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_VERIFY(!report.isEmpty());
        QVERIFY(dialog->isVisible()); // still open for another try
    });
    QVERIFY(!chosen);
    QVERIFY2(report.contains(QString::fromUtf8("Die Datei konnte nicht gefunden werden")), qPrintable(report));
    QVERIFY(report.contains("fehlt.wav"));
}

void TestFileDialog::columnsAreNotCutOff()
{
    withDialog([&](QFileDialog *dialog) {
        QCOMPARE(dialog->viewMode(), QFileDialog::Detail);
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        QHeaderView *header = view->header();
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2); // the .wav files
        const auto cutOff = [&]() -> QString {
            int columns = 0;
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                const QString title = view->model()->headerData(i, Qt::Horizontal).toString();
                columns += header->sectionSize(i);
                if (i == 0)
                    continue; // long names are elided
                // The header's whole title fits, and so do the values below it.
                if (header->sectionSize(i) < header->sectionSizeHint(i))
                    return title;
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                    const QModelIndex cell = view->model()->index(row, i, view->rootIndex());
                    if (header->sectionSize(i) < view->sizeHintForIndex(cell).width())
                        return title + ": " + cell.data().toString();
                }
            }
            // All columns side by side in the view, none pushed out of sight.
            if (columns > view->viewport()->width())
                return QString("%1 px of columns in %2 px").arg(columns).arg(view->viewport()->width());
            // The names keep a useful width.
            if (header->sectionSize(0) < 200)
                return QString("names in %1 px").arg(header->sectionSize(0));
            return QString();
        };
        QTRY_COMPARE(cutOff(), QString());
        QCOMPARE(view->model()->index(0, 2, view->rootIndex()).data().toString(), QString("WAV-Audio"));
        // The dialog still fits on the screen.
        QVERIFY2(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()),
                 qPrintable(QStringLiteral("dialog %1,%2 %3x%4")
                                .arg(dialog->frameGeometry().x())
                                .arg(dialog->frameGeometry().y())
                                .arg(dialog->frameGeometry().width())
                                .arg(dialog->frameGeometry().height())));
    });
}

void TestFileDialog::fileTypesShowTheirNames()
{
    QStringList shown;
    int wavFiles = -1;
    withDialog([&](QFileDialog *dialog) {
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
        // The names alone, but the patterns still choose the files.
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2);
        wavFiles = view->model()->rowCount(view->rootIndex());
    });
    QCOMPARE(shown, QStringList({"WAVE-Dateien", "MP3-Dateien", "WMA-Dateien", "Alle Dateien"}));
    QCOMPARE(wavFiles, 2);
}

void TestFileDialog::sizesAndDatesAreGerman()
{
    QString size, date;
    withDialog([&](QFileDialog *dialog) {
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        QAbstractItemModel *model = view->model();
        QTRY_COMPARE(model->rowCount(view->rootIndex()), 2);
        const QModelIndex gong = model
                                     ->match(model->index(0, 0, view->rootIndex()), Qt::DisplayRole,
                                             QStringLiteral("gong.wav"), 1, Qt::MatchExactly)
                                     .value(0);
        QVERIFY(gong.isValid());
        QTRY_VERIFY(!gong.siblingAtColumn(3).data().toString().isEmpty());
        size = gong.siblingAtColumn(1).data().toString();
        date = gong.siblingAtColumn(3).data().toString();
    });
    // The desktop is English (main() below); the dialog is not.
    QCOMPARE(size, QString("1,46 KiB"));
    QCOMPARE(date, QString("17.12.26 15:29"));
}

void TestFileDialog::opensCentredOverTheMainWindow()
{
    QPoint off;
    bool framed = false;
    withDialog([&](QFileDialog *dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Centred over the main window, as far as the screen allows.
        const auto offCentre = [&] {
            const QRect screen = dialog->screen()->availableGeometry();
            QRect expected(QPoint(), dialog->frameGeometry().size());
            expected.moveCenter(m_parent->frameGeometry().center());
            expected.moveLeft(qMax(screen.left(), qMin(expected.left(), screen.right() + 1 - expected.width())));
            expected.moveTop(qMax(screen.top(), qMin(expected.top(), screen.bottom() + 1 - expected.height())));
            off = dialog->frameGeometry().topLeft() - expected.topLeft();
            return off;
        };
        // Once the window manager has framed and placed it; under the
        // sanitizers that can take openbox and the program several seconds.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(offCentre().x()) <= 30 && qAbs(offCentre().y()) <= 30, 15000);
        framed = dialog->frameGeometry() != dialog->geometry();
    });
    QVERIFY2(
        qAbs(off.x()) <= 30 && qAbs(off.y()) <= 30,
        qPrintable(QStringLiteral("the dialog is %1,%2 off its place over the main window").arg(off.x()).arg(off.y())));
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QVERIFY2(framed, "no window manager framed the dialog");
}

int main(int argc, char **argv)
{
    // The dialog keeps its history in the user's configuration folder; the
    // test's own stays in a temporary folder.
    QTemporaryDir configuration;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
    // A desktop in English: the dialog must speak German all the same.
    qputenv("LANG", "en_US.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_TIME");
    qunsetenv("LC_NUMERIC");
    qunsetenv("LANGUAGE");
    QApplication app(argc, argv);
    TestFileDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialog.moc"

// The open-file dialog of the two "..." buttons as the user meets it: Qt's
// own dialog, opened by the program's file chooser, in German, with all its
// columns readable at the size it opens with.

#include "app/QtGerman.h"
#include "ui/FileChooser.h"

#include <QApplication>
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

private:
    // Opens the program's dialog, hands it to `look`, and returns what the
    // chooser returned.
    std::optional<QString> withDialog(std::function<void(QFileDialog *)> look);

    QTemporaryDir m_folder;
    OpenFileDialog m_chooser;
};

void TestFileDialog::initTestCase()
{
    QVERIFY(installQtGermanTexts());
    QVERIFY(m_folder.isValid());
    for (const char *name : {"gong.wav", "Weckruf am Morgen.wav", "Musik.mp3"}) {
        QFile file(m_folder.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1500, 'x'));
    }
    // The dialog opens in the current folder, as no start folder is set.
    QVERIFY(QDir::setCurrent(m_folder.path()));
}

std::optional<QString> TestFileDialog::withDialog(std::function<void(QFileDialog *)> look)
{
    QWidget parent;
    parent.resize(571, 419);
    parent.show();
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
        QVERIFY(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()));
    });
}

int main(int argc, char **argv)
{
    // The dialog keeps its history in the user's configuration folder; the
    // test's own stays in a temporary folder.
    QTemporaryDir configuration;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
    QApplication app(argc, argv);
    TestFileDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialog.moc"

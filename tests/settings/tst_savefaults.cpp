// Saving when the file cannot be written: the write error each time, the
// file exactly as it was, nothing left beside it, and the next save after
// the fault is gone succeeds. The tests run as root, so each fault is one
// that stops root too, or a save run as the user nobody.

#include "OptionsSamples.h"
#include "core/Exceptions.h"
#include "settings/UFile.h"
#include "SettingsTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum Fault {
    ReadOnlyBits,  // no write bit, which root would ignore
    Immutable,     // chattr +i
    ReadOnlyMount, // the folder bind-mounted read-only
    FolderAtPath,
    FifoAtPath,
    MissingFolder,
    FolderDeletedMeanwhile,
    LinkToReadOnlyFile,
    ReadOnlyForUser,             // saved as nobody: file 0644 owned by root
    UnwritableFolderForUser,     // saved as nobody: file 0666, folder 0755
    ReadOnlyInOpenFolderForUser, // saved as nobody: file 0644, folder 0777
};

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// What stands at a path, to compare before and after a failed save.
QString pathState(const QString &path)
{
    struct stat st { };
    if (lstat(native(path).constData(), &st) != 0)
        return QStringLiteral("nothing");
    if (S_ISDIR(st.st_mode))
        return "folder " + QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(',');
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISLNK(st.st_mode))
        return "link to " + pathState(QFileInfo(path).symLinkTarget());
    return "file " + QString::number(st.st_mode & 07777, 8) + " " + QString::fromLatin1(fileBytes(path));
}

QString writeError(const QString &path)
{
    return QStringLiteral("In %1 kann nicht geschrieben werden").arg(path);
}

// A folder in the file's place is named as the cause.
QString folderError(const QString &path)
{
    return writeError(path) + QStringLiteral(": Unter diesem Namen liegt ein Ordner");
}

// The save's error message, or "" when it succeeded.
QString saveInProcess(const TOptions &options, const QString &path)
{
    try {
        SaveOptions(options, path);
        return QString();
    } catch (const EIniFileException &e) {
        return e.message();
    }
}

// Saves sample B (or with mode "same", sample A) as the user nobody; the
// error message, "" on success.
QString saveAsNobody(const QString &path, const QString &mode = QStringLiteral("once"))
{
    QProcess helper;
    helper.start(
        QStringLiteral("setpriv"),
        {"--reuid=nobody", "--regid=nogroup", "--clear-groups", QStringLiteral(LUMBO_SAVE_HELPER), mode, path});
    if (!helper.waitForFinished(20000))
        return QStringLiteral("helper did not finish");
    const QString out = QString::fromUtf8(helper.readAllStandardOutput());
    if (helper.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("helper crashed");
    if (helper.exitCode() == 0)
        return out.isEmpty() ? QString() : "unexpected output: " + out;
    return helper.exitCode() == 3 ? out : "helper failed: " + QString::fromUtf8(helper.readAllStandardError());
}

bool setImmutable(const QString &path, bool on, int flag = FS_IMMUTABLE_FL)
{
    const int fd = open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | flag) : (flags & ~flag);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

// Undoes a fault when the test ends, however it ends.
class Undo {
public:
    ~Undo() { run(); }
    void set(std::function<void()> undo) { m_undo = std::move(undo); }
    void run()
    {
        if (m_undo)
            m_undo();
        m_undo = nullptr;
    }

private:
    std::function<void()> m_undo;
};

} // namespace

class TestSaveFaults : public QObject {
    Q_OBJECT
private slots:
    void faultLeavesFileAsItWas_data();
    void faultLeavesFileAsItWas();
    void fullDiskKeepsTheFileWhole();
    void unchangedSaveFailsAlike_data();
    void unchangedSaveFailsAlike();
};

void TestSaveFaults::faultLeavesFileAsItWas_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("no write bit, as root") << int(ReadOnlyBits);
    QTest::newRow("immutable file") << int(Immutable);
    QTest::newRow("read-only bind mount") << int(ReadOnlyMount);
    QTest::newRow("folder at the file's path") << int(FolderAtPath);
    QTest::newRow("FIFO at the file's path") << int(FifoAtPath);
    QTest::newRow("missing folder") << int(MissingFolder);
    QTest::newRow("folder deleted while running") << int(FolderDeletedMeanwhile);
    QTest::newRow("link to a file without write bit") << int(LinkToReadOnlyFile);
    QTest::newRow("read-only file, as nobody") << int(ReadOnlyForUser);
    QTest::newRow("unwritable folder, as nobody") << int(UnwritableFolderForUser);
    QTest::newRow("read-only file in a writable folder, as nobody") << int(ReadOnlyInOpenFolderForUser);
}

void TestSaveFaults::faultLeavesFileAsItWas()
{
    QFETCH(int, fault);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("app");
    QVERIFY(QDir().mkdir(folder));
    QString path = folder + "/options.ini";
    SaveOptions(sampleA(), path);

    bool asNobody = false;
    Undo undo;
    switch (Fault(fault)) {
    case ReadOnlyBits:
        QCOMPARE(chmod(native(path).constData(), 0444), 0);
        undo.set([=] { chmod(native(path).constData(), 0644); });
        break;
    case Immutable:
        if (!setImmutable(path, true))
            QSKIP("the temporary folder's file system has no immutable flag, or it may not be set here");
        undo.set([=] { setImmutable(path, false); });
        break;
    case ReadOnlyMount:
        if (mount(native(folder).constData(), native(folder).constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("bind mounts are not permitted here");
        undo.set([=] { umount2(native(folder).constData(), MNT_DETACH); });
        QCOMPARE(mount(nullptr, native(folder).constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
        break;
    case FolderAtPath:
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        undo.set([=] { QDir().rmdir(path); });
        break;
    case FifoAtPath:
        QVERIFY(QFile::remove(path));
        QCOMPARE(mkfifo(native(path).constData(), 0644), 0);
        undo.set([=] { QFile::remove(path); });
        break;
    case MissingFolder:
        path = dir.filePath("missing/options.ini");
        undo.set([missing = dir.filePath("missing")] { QDir().mkdir(missing); });
        break;
    case FolderDeletedMeanwhile:
        QVERIFY(QDir(folder).removeRecursively());
        undo.set([=] { QDir().mkdir(folder); });
        break;
    case LinkToReadOnlyFile: {
        const QString link = dir.filePath("options.ini");
        QVERIFY(QFile::link(path, link));
        QCOMPARE(chmod(native(path).constData(), 0444), 0);
        undo.set([=] { chmod(native(path).constData(), 0644); });
        path = link;
        break;
    }
    case ReadOnlyForUser:
    case UnwritableFolderForUser:
    case ReadOnlyInOpenFolderForUser:
        if (QStandardPaths::findExecutable("setpriv").isEmpty() || geteuid() != 0)
            QSKIP("needs setpriv and root to save as the user nobody");
        asNobody = true;
        QCOMPARE(chmod(native(dir.path()).constData(), 0755), 0);
        QCOMPARE(chmod(native(folder).constData(), fault == ReadOnlyInOpenFolderForUser ? 0777 : 0755), 0);
        QCOMPARE(chmod(native(path).constData(), fault == UnwritableFolderForUser ? 0666 : 0644), 0);
        undo.set([=] {
            chmod(native(folder).constData(), 0777);
            chmod(native(path).constData(), 0666);
        });
        break;
    }

    const QString before = pathState(path);
    const QString folderBefore = pathState(QFileInfo(path).absolutePath());
    const auto save = [&] { return asNobody ? saveAsNobody(path) : saveInProcess(sampleB(), path); };

    const QString error = Fault(fault) == FolderAtPath ? folderError(path) : writeError(path);
    QCOMPARE(save(), error);
    QCOMPARE(pathState(path), before);
    QCOMPARE(pathState(QFileInfo(path).absolutePath()), folderBefore); // nothing left beside it
    QCOMPARE(save(), error);                                           // every later change shows it again

    undo.run();
    QCOMPARE(save(), QString());
    TOptions loaded;
    LoadOptions(path, QString(), loaded);
    QVERIFY(loaded == sampleB());
}

// On a full disk the save fails as a whole: the file keeps every key as it
// was, nothing is left beside it, and a save after space is freed succeeds.
void TestSaveFaults::fullDiskKeepsTheFileWhole()
{
    QTemporaryDir dir;
    const QString disk = dir.filePath("disk");
    QVERIFY(QDir().mkdir(disk));
    // Eight 4 KB pages: the options file, six of filler, and one free page
    // for the new copy of the file, which is too little once it passes 4 KB.
    if (mount("tmpfs", native(disk).constData(), "tmpfs", 0, "size=32k") != 0)
        QSKIP("mounting a small tmpfs is not permitted here");
    Undo unmount;
    unmount.set([=] { umount2(native(disk).constData(), MNT_DETACH); });

    const QString path = disk + "/options.ini";
    SaveOptions(sampleA(), path);
    // Pad the file with a comment so that it fits in 4 KB with sample A's
    // values and not with sample B's.
    QByteArray padded = fileBytes(path);
    padded.prepend("; " + QByteArray(4096 - 8 - padded.size(), '-') + "\r\n");
    QVERIFY(padded.size() <= 4096);
    QVERIFY(putFile(path, padded));
    QVERIFY(putFile(disk + "/filler", QByteArray(6 * 4096, 'f')));

    QCOMPARE(saveInProcess(sampleB(), path), writeError(path));
    QCOMPARE(fileBytes(path), padded);
    QCOMPARE(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"filler", "options.ini"}));

    QVERIFY(QFile::remove(disk + "/filler"));
    QCOMPARE(saveInProcess(sampleB(), path), QString());
    TOptions loaded;
    LoadOptions(path, QString(), loaded);
    QVERIFY(loaded == sampleB());
}

// A save of the contents the file already holds writes nothing, yet where a
// save could not write it fails as one with new contents does: the same
// error, at the same save, the file untouched. Once the fault is gone it
// succeeds.
void TestSaveFaults::unchangedSaveFailsAlike_data()
{
    QTest::addColumn<QString>("fault");
    for (const char *fault : {"no write bit, as root", "immutable file", "append-only file", "append-only folder",
                              "immutable folder", "read-only bind mount", "link to a file without write bit",
                              "read-only file, as nobody", "unwritable folder, as nobody", "full disk"})
        QTest::newRow(fault) << QString::fromLatin1(fault);
}

void TestSaveFaults::unchangedSaveFailsAlike()
{
    QFETCH(QString, fault);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("app");
    QVERIFY(QDir().mkdir(folder));
    QString path = folder + "/options.ini";

    bool asNobody = false;
    Undo undo;
    if (fault == "full disk") {
        if (mount("tmpfs", native(folder).constData(), "tmpfs", 0, "size=32k") != 0)
            QSKIP("mounting a small tmpfs is not permitted here");
        undo.set([=] { umount2(native(folder).constData(), MNT_DETACH); });
    }
    SaveOptions(sampleA(), path);

    if (fault == "no write bit, as root") {
        QCOMPARE(chmod(native(path).constData(), 0444), 0);
        undo.set([=] { chmod(native(path).constData(), 0644); });
    } else if (fault.startsWith("immutable") || fault.startsWith("append-only")) {
        const QString target = fault.endsWith("folder") ? folder : path;
        const int flag = fault.startsWith("immutable") ? FS_IMMUTABLE_FL : FS_APPEND_FL;
        if (!setImmutable(target, true, flag))
            QSKIP("the temporary folder's file system has no such flag, or it may not be set here");
        undo.set([=] { setImmutable(target, false, flag); });
    } else if (fault == "read-only bind mount") {
        if (mount(native(folder).constData(), native(folder).constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("bind mounts are not permitted here");
        undo.set([=] { umount2(native(folder).constData(), MNT_DETACH); });
        QCOMPARE(mount(nullptr, native(folder).constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
    } else if (fault == "link to a file without write bit") {
        const QString link = dir.filePath("options.ini");
        QVERIFY(QFile::link(path, link));
        QCOMPARE(chmod(native(path).constData(), 0444), 0);
        undo.set([=] { chmod(native(path).constData(), 0644); });
        path = link;
    } else if (fault.endsWith("as nobody")) {
        if (QStandardPaths::findExecutable("setpriv").isEmpty() || geteuid() != 0)
            QSKIP("needs setpriv and root to save as the user nobody");
        asNobody = true;
        QCOMPARE(chmod(native(dir.path()).constData(), 0755), 0);
        QCOMPARE(chmod(native(folder).constData(), 0755), 0);
        // Nobody's own file in a folder nobody may not write, or root's file
        // that nobody may only read.
        if (fault.startsWith("unwritable folder"))
            QCOMPARE(chown(native(path).constData(), 65534, 65534), 0);
        undo.set([=] { chmod(native(folder).constData(), 0777); });
    } else if (fault == "full disk") {
        // The file takes one of the eight pages; the filler takes the rest,
        // so there is no room for the copy a replacement writes.
        QVERIFY(putFile(folder + "/filler", QByteArray(7 * 4096, 'f')));
        undo.set([=] {
            QFile::remove(folder + "/filler");
            umount2(native(folder).constData(), MNT_DETACH);
        });
    }

    const QString before = pathState(path);
    const QString folderBefore = pathState(folder);
    const auto save = [&](bool same) {
        if (asNobody)
            return saveAsNobody(path, same ? QStringLiteral("same") : QStringLiteral("once"));
        return saveInProcess(same ? sampleA() : sampleB(), path);
    };

    QCOMPARE(save(true), writeError(path));
    QCOMPARE(pathState(path), before);
    QCOMPARE(pathState(folder), folderBefore);
    QCOMPARE(save(false), writeError(path)); // as a save with new contents
    QCOMPARE(pathState(path), before);
    QCOMPARE(pathState(folder), folderBefore);

    if (fault == "full disk") {
        QVERIFY(QFile::remove(folder + "/filler"));
        undo.set([=] { umount2(native(folder).constData(), MNT_DETACH); });
    } else {
        undo.run();
    }
    if (asNobody && fault.startsWith("read-only file"))
        QCOMPARE(chmod(native(path).constData(), 0666), 0);
    QCOMPARE(save(true), QString());
    TOptions loaded;
    LoadOptions(path, QString(), loaded);
    QVERIFY(loaded == sampleA());
}

QTEST_APPLESS_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"

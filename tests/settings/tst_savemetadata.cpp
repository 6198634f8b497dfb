// What a save keeps besides the contents: the file's owner, group, mode,
// ACL and extended attributes, the rights of whoever could save before, and
// a clean folder. Saving needs no /proc.

#include "OptionsSamples.h"
#include "settings/UFile.h"
#include "SettingsTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

struct stat statOf(const QString &path)
{
    struct stat st { };
    stat(native(path).constData(), &st);
    return st;
}

// Runs a program; its standard output, or a description of its failure.
QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return QStringLiteral("did not finish");
    if (exitCode)
        *exitCode = process.exitCode();
    else if (process.exitCode() != 0)
        return "failed: " + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Saves sample B as another user; the save's error message, "" on success.
QString saveAs(const QString &user, const QString &group, const QStringList &groups, const QString &path)
{
    int exitCode = -1;
    const QString out = run(QStringLiteral("setpriv"),
                            {"--reuid=" + user, "--regid=" + group,
                             groups.isEmpty() ? QStringLiteral("--clear-groups") : "--groups=" + groups.join(','),
                             QStringLiteral(LUMBO_SAVE_HELPER), "once", path},
                            &exitCode);
    return exitCode == 0 ? out : QString::number(exitCode) + ": " + out;
}

bool needsRootAndTools()
{
    return geteuid() == 0 && !QStandardPaths::findExecutable("setpriv").isEmpty()
        && !QStandardPaths::findExecutable("setfacl").isEmpty();
}

} // namespace

class TestSaveMetadata : public QObject {
    Q_OBJECT
private slots:
    void keepsOwnerGroupModeAclAndAttributes();
    void groupMemberSaveKeepsTheOwnersRights();
    void savesWithoutProc_data();
    void savesWithoutProc();
    void removesLeftoversOfKilledSaves();
    void unchangedSaveLeavesTheFileUntouched_data();
    void unchangedSaveLeavesTheFileUntouched();
};

void TestSaveMetadata::keepsOwnerGroupModeAclAndAttributes()
{
    if (!needsRootAndTools())
        QSKIP("needs root, setpriv and setfacl to give the file to another user");
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    SaveOptions(sampleA(), path);
    QCOMPARE(chown(native(path).constData(), 65534, 4242), 0);
    QCOMPARE(chmod(native(path).constData(), 0640), 0);
    QCOMPARE(run("setfacl", {"-m", "u:12345:rw", path}), QString());
    QCOMPARE(setxattr(native(path).constData(), "user.lumbo.note", "Tee", 3, 0), 0);
    const QString aclBefore = run("getfacl", {"-cn", path});
    QVERIFY(aclBefore.contains("user:12345:rw-"));

    SaveOptions(sampleB(), path);

    const struct stat after = statOf(path);
    QCOMPARE(int(after.st_uid), 65534);
    QCOMPARE(int(after.st_gid), 4242);
    QCOMPARE(int(after.st_mode & 07777), 0660); // group bits show the ACL's mask: rw
    QCOMPARE(run("getfacl", {"-cn", path}), aclBefore);
    char note[16] = {};
    QCOMPARE(int(getxattr(native(path).constData(), "user.lumbo.note", note, sizeof note)), 3);
    QCOMPARE(QByteArray(note), QByteArray("Tee"));
    TOptions loaded;
    LoadOptions(path, QString(), loaded);
    QVERIFY(loaded == sampleB());
}

// A member of the file's group saves a file owned by someone else. Only root
// may give the file back to its owner, so the saver owns the new file; the
// old owner keeps the right to save through an ACL entry.
void TestSaveMetadata::groupMemberSaveKeepsTheOwnersRights()
{
    if (!needsRootAndTools())
        QSKIP("needs root, setpriv and setfacl to save as other users");
    QTemporaryDir dir;
    const QString folder = dir.filePath("shared");
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(chmod(native(dir.path()).constData(), 0755), 0);
    QCOMPARE(chown(native(folder).constData(), 65534, 4242), 0); // the owner and the group may save
    QCOMPARE(chmod(native(folder).constData(), 02775), 0);       // a shared folder
    const QString path = folder + "/options.ini";
    SaveOptions(sampleA(), path);
    QCOMPARE(chown(native(path).constData(), 65534, 4242), 0);
    QCOMPARE(chmod(native(path).constData(), 0664), 0);

    QCOMPARE(saveAs("4243", "4243", {"4242"}, path), QString()); // the group member
    const struct stat afterMember = statOf(path);
    QCOMPARE(int(afterMember.st_gid), 4242);
    QVERIFY(run("getfacl", {"-cn", path}).contains("user:65534:rw-"));

    QCOMPARE(saveAs("65534", "65534", {}, path), QString());           // the old owner
    QCOMPARE(saveAs("4244", "4244", {"4242"}, path), QString());       // another member
    QCOMPARE(saveAs("4243", "4243", {"4242"}, path), QString());       // the first member again
    QCOMPARE(saveAs("4245", "4245", {}, path).left(2), QString("3:")); // no member: refused
    TOptions loaded;
    LoadOptions(path, QString(), loaded);
    QVERIFY(loaded == sampleB());
}

// In a minimal container /proc may be missing: a private mount namespace
// with an empty /proc shows that a save does not need it, by root (who may
// name an anonymous file without /proc) and by a plain user (who may not).
void TestSaveMetadata::savesWithoutProc_data()
{
    QTest::addColumn<bool>("asUser");
    QTest::newRow("as root") << false;
    QTest::newRow("as a plain user") << true;
}

void TestSaveMetadata::savesWithoutProc()
{
    QFETCH(bool, asUser);
    if (geteuid() != 0 || QStandardPaths::findExecutable("unshare").isEmpty()
        || QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP("needs root, unshare and setpriv to hide /proc");
    QTemporaryDir dir;
    QCOMPARE(chmod(native(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath("app");
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + "/options.ini";
    SaveOptions(sampleA(), path);
    QCOMPARE(chown(native(folder).constData(), 65534, 65534), 0);
    QCOMPARE(chown(native(path).constData(), 65534, 65534), 0);

    const QString saver = asUser ? QStringLiteral("setpriv --reuid=65534 --regid=65534 --clear-groups ") : QString();
    const QString script = "mount -t tmpfs none /proc && test ! -e /proc/self && exec " + saver + "\"$0\" once \"$1\"";
    int exitCode = -1;
    const QString out = run(
        "unshare", {"--mount", "--propagation", "private", "sh", "-c", script, QStringLiteral(LUMBO_SAVE_HELPER), path},
        &exitCode);
    if (exitCode != 0 && out.isEmpty())
        QSKIP("a private mount namespace is not permitted here");
    QCOMPARE(out, QString());
    QCOMPARE(exitCode, 0);
    TOptions loaded;
    LoadOptions(path, QString(), loaded);
    QVERIFY(loaded == sampleB());
    QCOMPARE(int(statOf(path).st_uid), 65534);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"options.ini"});
}

// Hidden copies that killed saves left behind are removed by the next save;
// a copy another save is still writing (locked) is not, nor files of others.
void TestSaveMetadata::removesLeftoversOfKilledSaves()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("options.ini");
    SaveOptions(sampleA(), path);
    QVERIFY(putFile(dir.filePath(".options.ini.tmp-stale1"), "[Options]\r\nMinuten=1\r\n"));
    QVERIFY(putFile(dir.filePath(".options.ini.tmp-stale2"), ""));
    QVERIFY(putFile(dir.filePath(".options.ini.tmp-busy"), "[Options]\r\n"));
    QVERIFY(putFile(dir.filePath(".other.ini.tmp-x"), "x"));
    QVERIFY(putFile(dir.filePath("options.ini.bak"), "x"));
    const int busy = open(native(dir.filePath(".options.ini.tmp-busy")).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(busy >= 0);
    QCOMPARE(flock(busy, LOCK_EX), 0);

    SaveOptions(sampleB(), path);
    close(busy);

    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({".options.ini.tmp-busy", ".other.ini.tmp-x", "options.ini", "options.ini.bak"}));
    SaveOptions(sampleA(), path); // no longer locked
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             QStringList({".other.ini.tmp-x", "options.ini", "options.ini.bak"}));
}

// A save of the contents the file already holds, as at every start of the
// program, writes nothing: the same file (inode), its times and the folder's
// untouched. A hand-edited file and one in UTF-16 are kept byte for byte
// when the settings in them are saved back.
void TestSaveMetadata::unchangedSaveLeavesTheFileUntouched_data()
{
    QTest::addColumn<QByteArray>("prefix"); // around the saved lines; "utf16" for that encoding
    QTest::addColumn<QByteArray>("suffix");
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("as the program writes it") << QByteArray() << QByteArray() << false;
    QTest::newRow("through a symbolic link") << QByteArray() << QByteArray() << true;
    QTest::newRow("hand-edited, comments and another section")
        << QByteArray("; meine Einstellungen\n") << QByteArray("\n[Anderes]\nSchluessel=Wert\n") << false;
    QTest::newRow("UTF-16 with mark") << QByteArray("utf16") << QByteArray() << false;
}

void TestSaveMetadata::unchangedSaveLeavesTheFileUntouched()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, suffix);
    QFETCH(bool, throughLink);
    QTemporaryDir dir;
    const QString folder = dir.filePath("app");
    QVERIFY(QDir().mkdir(folder));
    const QString file = folder + "/options.ini";
    SaveOptions(sampleA(), file);
    QByteArray bytes = fileBytes(file);
    if (prefix == "utf16") {
        const QString text = QString::fromLatin1(bytes);
        bytes = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    } else {
        bytes = prefix + bytes + suffix;
    }
    QVERIFY(putFile(file, bytes));
    const QString path = throughLink ? dir.filePath("link.ini") : file;
    if (throughLink)
        QVERIFY(QFile::link(file, path));
    // Times far in the past, so that any write shows.
    const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    QCOMPARE(utimensat(AT_FDCWD, native(file).constData(), past, 0), 0);
    QCOMPARE(utimensat(AT_FDCWD, native(folder).constData(), past, 0), 0);
    const struct stat before = statOf(file);

    SaveOptions(sampleA(), path);

    const struct stat after = statOf(file);
    QCOMPARE(fileBytes(file), bytes);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_sec, past[1].tv_sec);
    QCOMPARE(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    QCOMPARE(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    QCOMPARE(statOf(folder).st_mtim.tv_sec, past[1].tv_sec); // no copy made, none renamed
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"options.ini"});

    // New contents are written as always, in the same encoding.
    SaveOptions(sampleB(), path);
    QVERIFY(statOf(file).st_ino != before.st_ino);
    QVERIFY(statOf(folder).st_mtim.tv_sec != past[1].tv_sec);
    TOptions loaded;
    LoadOptions(path, QString(), loaded);
    QVERIFY(loaded == sampleB());
    QCOMPARE(fileBytes(file).left(2), bytes.left(2));
}

QTEST_APPLESS_MAIN(TestSaveMetadata)
#include "tst_savemetadata.moc"

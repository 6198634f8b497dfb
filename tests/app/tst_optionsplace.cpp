// Where options.ini lives, decided by a real executable in real folders, run
// as an unprivileged user (root would pass every permission check): beside
// the executable whenever that user can create and replace it there, else in
// the user's settings folder, with a readable options.ini beside the
// executable as the starting values of a user who has no file yet.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The order matters: decidesOnce() uses the value as an index into folderModes, so a new kind
// needs its mode at the same position there.
enum class Folder { Writable, ReadOnly, Sticky };
// Also an index, into modes in decidesOnce(). ReadOnlyFile belongs to the deciding user but has no
// write bit; SomeoneElses stays root's.
enum class Beside { None, Readable, ReadOnlyFile, Unreadable, SomeoneElses };
enum class Start { Direct, LinkInWritableFolder, LinkInReadOnlyFolder };
// UserFolder means the file below the temporary "config" folder, HomeConfig the one below
// "home/.config".
enum class Expect { BesideProgram, UserFolder, HomeConfig };

// Must stay equal to the number written out in the setpriv arguments of runAsUser(); otherwise the
// files given to this user would belong to a different one than the helper runs as.
constexpr uid_t kUnprivileged = 65534;

bool chmodPath(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

// QFETCH and addColumn carry the enums through QVariant, which needs them known as metatypes.
Q_DECLARE_METATYPE(Folder)
Q_DECLARE_METATYPE(Beside)
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Expect)

class TestOptionsPlace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void decidesOnce_data();
    void decidesOnce();

private:
    // Runs the helper as the unprivileged user; its three lines.
    QStringList runAsUser(const QString &executable, const QStringList &environment);

    // One folder tree per data row: init() builds it and cleanup() removes it, so no row sees the
    // files or modes of another.
    std::unique_ptr<QTemporaryDir> m_root;
};

void TestOptionsPlace::initTestCase()
{
    if (geteuid() == 0 && QStandardPaths::findExecutable("setpriv").isEmpty())
        QSKIP("run as root, this test needs setpriv to decide as an unprivileged user");
}

void TestOptionsPlace::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    // QTemporaryDir creates its folder for the owner alone; without search permission for others
    // the helper could not even reach its own executable.
    QVERIFY(chmodPath(m_root->path(), 0755)); // the unprivileged user walks through it
    for (const char *folder : {"prog", "links", "readonly-links", "home", "config"})
        QVERIFY(QDir(m_root->path()).mkdir(folder));
}

// Runs after each row, failed ones included. A folder left at 0555 would keep an ordinary user
// from deleting what lies in it, so the modes are reset before m_root removes the tree.
void TestOptionsPlace::cleanup()
{
    // Back to removable folders and files.
    for (const char *folder : {"prog", "links", "readonly-links"})
        chmodPath(m_root->filePath(folder), 0755);
    // The result is ignored because many rows have no such file.
    chmodPath(m_root->filePath("prog/options.ini"), 0644);
    m_root.reset();
}

// On failure the list has a single entry, "failed: ..." with the helper's error output, so the
// caller's check for four entries fails.
QStringList TestOptionsPlace::runAsUser(const QString &executable, const QStringList &environment)
{
    QProcess process;
    QProcessEnvironment env;
    // The environment starts empty and gets only PATH and the given settings. An XDG_CONFIG_HOME
    // of the person running the test therefore cannot change the result.
    env.insert("PATH", qEnvironmentVariable("PATH"));
    // Splits at the first "=" only, so a value may contain further ones.
    for (const QString &setting : environment)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    process.setProcessEnvironment(env);
    // Groups are dropped as well as the user, since a supplementary group kept from root could
    // still grant access. Without root the current user already counts as unprivileged.
    if (geteuid() == 0)
        process.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", executable});
    else
        process.start(executable, {});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {"failed: " + QString::fromLocal8Bit(process.readAllStandardError())};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n');
}

void TestOptionsPlace::decidesOnce_data()
{
    QTest::addColumn<Folder>("folder");
    QTest::addColumn<Beside>("beside");
    QTest::addColumn<bool>("userHasFile");
    // A null string leaves the variable unset; any value other than "config" is passed on as it
    // stands.
    QTest::addColumn<QString>("xdgConfigHome"); // "config" is the temporary one
    QTest::addColumn<Start>("start");
    QTest::addColumn<Expect>("expect");
    // True when the file beside the executable is expected as the source of the starting values.
    QTest::addColumn<bool>("preset");

    QTest::newRow("portable folder") << Folder::Writable << Beside::None << false << "config" << Start::Direct
                                     << Expect::BesideProgram << false;
    QTest::newRow("portable folder with a file there")
        << Folder::Writable << Beside::Readable << false << "config" << Start::Direct << Expect::BesideProgram << false;
    // The user chose that: each save reports it, as before.
    QTest::newRow("portable folder, file made read-only")
        << Folder::Writable << Beside::ReadOnlyFile << false << "config" << Start::Direct << Expect::BesideProgram
        << false;
    QTest::newRow("read-only folder") << Folder::ReadOnly << Beside::None << false << "config" << Start::Direct
                                      << Expect::UserFolder << false;
    QTest::newRow("read-only folder, administrator's preset")
        << Folder::ReadOnly << Beside::Readable << false << "config" << Start::Direct << Expect::UserFolder << true;
    // Same folder and file as the row before; only the user's own file differs, and it alone turns
    // the preset off.
    QTest::newRow("preset, but the user has a file already")
        << Folder::ReadOnly << Beside::Readable << true << "config" << Start::Direct << Expect::UserFolder << false;
    QTest::newRow("read-only folder, unreadable file")
        << Folder::ReadOnly << Beside::Unreadable << false << "config" << Start::Direct << Expect::UserFolder << false;
    QTest::newRow("XDG_CONFIG_HOME unset")
        << Folder::ReadOnly << Beside::None << false << QString() << Start::Direct << Expect::HomeConfig << false;
    // The XDG base directory specification has relative paths ignored, so the outcome equals that
    // of an unset variable.
    QTest::newRow("XDG_CONFIG_HOME relative") << Folder::ReadOnly << Beside::None << false << "relative/config"
                                              << Start::Direct << Expect::HomeConfig << false;
    // The executable's folder is the real one, not the link's.
    QTest::newRow("link in a writable folder to a read-only one")
        << Folder::ReadOnly << Beside::None << false << "config" << Start::LinkInWritableFolder << Expect::UserFolder
        << false;
    QTest::newRow("link in a read-only folder to a writable one")
        << Folder::Writable << Beside::None << false << "config" << Start::LinkInReadOnlyFolder << Expect::BesideProgram
        << false;
    // Like /tmp: anyone may add a file, only its owner may replace it.
    QTest::newRow("sticky folder") << Folder::Sticky << Beside::None << false << "config" << Start::Direct
                                   << Expect::BesideProgram << false;
    // The file cannot be replaced here, so the user's folder is chosen, but its mode 0644 still
    // lets it serve as the preset.
    QTest::newRow("sticky folder, someone else's file")
        << Folder::Sticky << Beside::SomeoneElses << false << "config" << Start::Direct << Expect::UserFolder << true;
}

void TestOptionsPlace::decidesOnce()
{
    QFETCH(Folder, folder);
    QFETCH(Beside, beside);
    QFETCH(bool, userHasFile);
    QFETCH(QString, xdgConfigHome);
    QFETCH(Start, start);
    QFETCH(Expect, expect);
    QFETCH(bool, preset);
    if (beside == Beside::SomeoneElses && geteuid() != 0)
        QSKIP("needs root to give the file to someone else");

    const QString prog = m_root->filePath("prog");
    const QString executable = prog + "/lumbo-timer";
    QVERIFY(QFile::copy(QStringLiteral(LUMBO_PLACE_HELPER), executable));
    QVERIFY(chmodPath(executable, 0755));

    const QString besideFile = prog + "/options.ini";
    if (beside != Beside::None) {
        QFile file(besideFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Options]\r\nMinuten=7\r\n");
        file.close();
        // Indexed by Beside; the first entry only fills the place of None, which never gets here.
        // Unreadable, for example, is 3 and gives 0000.
        const mode_t modes[] = {0, 0644, 0444, 0000, 0644};
        QVERIFY(chmodPath(besideFile, modes[int(beside)]));
        // Root's files are someone else's for the unprivileged user.
        if (beside != Beside::SomeoneElses && geteuid() == 0)
            QVERIFY(::chown(QFile::encodeName(besideFile).constData(), kUnprivileged, kUnprivileged) == 0);
    }
    // Indexed by Folder. Set only after the executable and options.ini are in place, because 0555
    // would stop an ordinary user from creating them. Run as root, the folder belongs to root, so
    // the unprivileged user depends on the bits for others.
    const mode_t folderModes[] = {0777, 0555, 01777};
    QVERIFY(chmodPath(prog, folderModes[int(folder)]));

    const QString userFile = m_root->filePath("config/lumbo-timer/options.ini");
    if (userHasFile) {
        QVERIFY(QDir().mkpath(m_root->filePath("config/lumbo-timer")));
        QFile file(userFile);
        // Opening creates the file, and it stays empty: only its existence matters to this row.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    QString started = executable;
    if (start != Start::Direct) {
        const QString links = m_root->filePath(start == Start::LinkInWritableFolder ? "links" : "readonly-links");
        started = links + "/lumbo-timer";
        QVERIFY(QFile::link(executable, started));
        // The link has to exist before its folder becomes read-only.
        QVERIFY(chmodPath(links, start == Start::LinkInWritableFolder ? 0777 : 0555));
    }

    QStringList environment{"HOME=" + m_root->filePath("home")};
    // Tests for null rather than empty, since null is what marks the variable as unset.
    if (!xdgConfigHome.isNull())
        environment << "XDG_CONFIG_HOME=" + (xdgConfigHome == "config" ? m_root->filePath("config") : xdgConfigHome);
    const QStringList out = runAsUser(started, environment);
    QCOMPARE(out.size(), 4); // three lines and the end

    const QString expectedFile = expect == Expect::BesideProgram ? besideFile
        : expect == Expect::UserFolder                           ? userFile
                                       : m_root->filePath("home/.config/lumbo-timer/options.ini");
    QCOMPARE(out.at(0), expectedFile);
    // An empty second line equals the null QString, so rows without a preset expect nothing
    // between the two line ends.
    QCOMPARE(out.at(1), preset ? besideFile : QString());
    QCOMPARE(out.at(2), expect == Expect::BesideProgram ? "1" : "0");
    // Deciding creates nothing.
    QCOMPARE(QFileInfo::exists(userFile), userHasFile);
    // Holds for the HomeConfig rows too: the path is reported there, but its folder must not have
    // been made.
    QVERIFY(!QFileInfo::exists(m_root->filePath("home/.config")));
}

QTEST_GUILESS_MAIN(TestOptionsPlace)
#include "tst_optionsplace.moc"

#include "readback.h"
#include "colorwriter.h"
#include "diskfile.h"
#include "savescene.h"
#include "syscallfaults.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <future>
#include <limits>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Makes a UNIX socket at path; it stays after the descriptor is closed.
bool makeSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    const bool made = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return made;
}

// Makes a special file of the kind named ("fifo", "folder" or "socket") in dir
// and gives its path; a path such as "/dev/zero" is given back as it is.
QString specialFile(const QString &kind, const QTemporaryDir &dir)
{
    if (kind == "fifo") {
        const QString path = dir.filePath("tube.ini");
        return mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    }
    if (kind == "folder")
        return QDir(dir.path()).mkdir("dossier.ini") ? dir.filePath("dossier.ini") : QString();
    if (kind == "socket") {
        const QString path = dir.filePath("prise.ini");
        return makeSocket(path) ? path : QString();
    }
    return kind;
}

QByteArray said(const DiskFile::StoreResult &result)
{
    return result.ok ? QByteArray("saved") : result.error.toUtf8();
}

// Saves the table in a child process whose file-size limit is limit bytes,
// set up as the program sets itself up. Gives the child's error text, or
// "saved" when it reported success, or "killed" when the limit ended it.
QString saveUnderSizeLimit(const ColorTable &table, rlim_t limit)
{
    const ChildEnd end = inChild(0, [&] {
        std::signal(SIGXFSZ, SIG_DFL);
        DiskFile::ignoreFileSizeSignal();
        const rlimit small{limit, limit};
        setrlimit(RLIMIT_FSIZE, &small);
        return said(writeColorFile(table, table.path));
    });
    return end.signal != 0 ? QStringLiteral("ended by signal %1").arg(end.signal) : QString::fromUtf8(end.said);
}

DiskFile::SavePoint killPoint;

void killAtPoint(DiskFile::SavePoint point)
{
    if (point == killPoint)
        raise(SIGKILL);
}

// The value of one extended attribute, or "<none>".
QByteArray attribute(const QString &path, const char *name)
{
    QByteArray value(4096, '\0');
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    return size < 0 ? QByteArray("<none>") : value.first(size);
}

// An access ACL that gives the owner and one other user read and write, as
// the system stores it: a version, then entries of tag, permissions and id.
QByteArray aclForUser(uid_t user)
{
    struct Entry
    {
        quint16 tag;
        quint16 permissions;
        quint32 id;
    };
    constexpr quint32 noId = ~0u;
    const Entry entries[] = {{0x01, 6, noId}, {0x02, 6, quint32(user)}, {0x04, 0, noId}, {0x10, 6, noId},
                             {0x20, 0, noId}};
    const quint32 version = 2;
    QByteArray acl(reinterpret_cast<const char *>(&version), sizeof version);
    acl.append(reinterpret_cast<const char *>(entries), sizeof entries);
    return acl;
}

// A small tmpfs mounted over a folder for as long as it lives; needs root.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &at) : m_at(QFile::encodeName(at))
    {
        m_mounted = geteuid() == 0 && mount("kelvra-test", m_at.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            umount2(m_at.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

    // Writes a filler file until no byte more fits.
    bool fill() const
    {
        QFile filler(QString::fromLocal8Bit(m_at) + QStringLiteral("/remplissage"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {}
        while (filler.write("x", 1) == 1) {}
        return true;
    }

private:
    QByteArray m_at;
    bool m_mounted = false;
};

struct Identity
{
    uid_t owner;
    gid_t group;
    mode_t mode;
};

}  // namespace

class TestDiskFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Journals of files in folders a save cannot write go here, for every user a child runs as.
        QVERIFY(m_state.isValid());
        QCOMPARE(::chmod(QFile::encodeName(m_state.path()).constData(), 0777), 0);
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
    }

    // Killed at any of its moments, a save leaves the old or the new content,
    // or a journal that puts the old content back.
    void killedSaveLeavesOldNewOrJournal_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("point");
        QTest::addColumn<bool>("growing");
        // The last is no point of a save: the save runs to its end.
        const char *points[] = {"before writing", "in the middle",           "at the truncation",
                                "before the rename", "while removing the journal", "never"};
        for (const QString &way : saveWays) {
            for (int point = 0; point < 6; ++point) {
                for (bool growing : {true, false})
                    QTest::addRow("%s, %s, %s", qPrintable(way), points[point], growing ? "growing" : "shrinking")
                        << way << point << growing;
            }
        }
    }

    void killedSaveLeavesOldNewOrJournal()
    {
        QFETCH(QString, way);
        QFETCH(int, point);
        QFETCH(bool, growing);
        const QByteArray old = colourFile(growing ? 3000 : 9000);
        const QByteArray now = colourFile(growing ? 9000 : 3000, "Nouvelle");
        SaveScene scene(way, old);
        if (!scene.ready)
            QSKIP("needs root to give the file to another user or lock its folder");
        killPoint = DiskFile::SavePoint(point);
        const ChildEnd end = inChild(scene.user, [&] {
            DiskFile::savePointHook = killAtPoint;
            return said(writeColorFile(tableOf(now, scene.path), scene.path));
        });

        const QString left = outcome(scene.path, old, now);
        QVERIFY2(left != "torn", qPrintable(readBytes(scene.path).left(200)));
        if (end.signal != SIGKILL) {
            QCOMPARE(end.said, QByteArray("saved"));
            QCOMPARE(left, QStringLiteral("new"));
            QVERIFY(!DiskFile::hasJournal(scene.path));
        }
        if (!scene.otherName.isEmpty())
            QCOMPARE(readBytes(scene.otherName), readBytes(scene.path));
        if (left == "journal") {
            // Saved over, the file would leave its journal to offer an older content later.
            const QByteArray torn = readBytes(scene.path);
            const ChildEnd over = inChild(scene.user, [&] { return said(writeColorFile(tableOf(now, scene.path), scene.path)); });
            QVERIFY2(over.said.contains("interrompu"), over.said.constData());
            QCOMPARE(readBytes(scene.path), torn);
            QCOMPARE(DiskFile::putBackJournal(scene.path), QString());
            QCOMPARE(readBytes(scene.path), old);
            QVERIFY(!DiskFile::hasJournal(scene.path));
        }
        // Killed while removing it, a journal outlives the new content; the user may drop it on opening.
        QCOMPARE(DiskFile::dropJournal(scene.path), QString());
    }

    // Each system call of a save failing in turn: the save fails with the
    // system's reason and the old content whole, or succeeds with the new one.
    void failedCallLeavesOldOrNew_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("growing");
        for (const QString &way : saveWays) {
            for (int error : {EIO, ENOSPC}) {
                for (bool growing : {true, false})
                    QTest::addRow("%s, %s, %s", qPrintable(way), error == EIO ? "EIO" : "ENOSPC",
                                  growing ? "growing" : "shrinking")
                        << way << error << growing;
            }
        }
    }

    void failedCallLeavesOldOrNew()
    {
        QFETCH(QString, way);
        QFETCH(int, error);
        QFETCH(bool, growing);
        const QByteArray old = colourFile(growing ? 3000 : 9000);
        const QByteArray now = colourFile(growing ? 9000 : 3000, "Nouvelle");
        for (int call = 1;; ++call) {
            SaveScene scene(way, old);
            if (!scene.ready)
                QSKIP("needs root to give the file to another user or lock its folder");
            int calls = 0;
            const ChildEnd end = inChild(scene.user, [&] {
                SyscallFaults::failCall(call, error);
                const DiskFile::StoreResult result = writeColorFile(tableOf(now, scene.path), scene.path);
                const int made = SyscallFaults::callsMade();
                SyscallFaults::failCall(0, 0);
                return QByteArray::number(made) + '\n' + said(result);
            });
            const qsizetype lineEnd = end.said.indexOf('\n');
            QVERIFY2(lineEnd > 0, end.said.constData());
            calls = end.said.left(lineEnd).toInt();
            const QString told = QString::fromUtf8(end.said.mid(lineEnd + 1));
            const QString left = outcome(scene.path, old, now);
            if (told == "saved") {
                QCOMPARE(left, QStringLiteral("new"));
            } else {
                QVERIFY2(told.contains(DiskFile::reason(error)), qPrintable(told));
                // Only a folder that could not be synced after the rename leaves the new content.
                QVERIFY2(left == "old" || (left == "new" && told.contains("une coupure de courant")), qPrintable(told));
                QVERIFY(!DiskFile::hasJournal(scene.path));
            }
            if (calls < call)
                break;
        }
    }

    // A name made, renamed or removed by a save reaches the disk before the
    // save goes on or ends: a power cut just after "saved" keeps the new content.
    void saveSyncsTheFolderOfEveryNameItChanges_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("replace") << "replace";
        QTest::newRow("several names, with a journal") << "several names";
    }

    void saveSyncsTheFolderOfEveryNameItChanges()
    {
        QFETCH(QString, way);
        SaveScene scene(way, colourFile(3000));
        QVERIFY(scene.ready);
        SyscallFaults::failCall(0, 0);
        const DiskFile::StoreResult result = writeColorFile(tableOf(colourFile(4000, "Nouvelle"), scene.path), scene.path);
        QVERIFY2(result.ok, qPrintable(result.error));
        const std::vector<std::string> calls = SyscallFaults::callsLog();
        bool unsynced = false;
        QString seen;
        for (const std::string &call : calls) {
            seen += QString::fromStdString(call) + u';';
            QVERIFY2(!unsynced || call == "fsync folder", qPrintable(seen));
            unsynced = call == "rename" || call == "unlink";
        }
        QVERIFY2(!unsynced, qPrintable(seen));
        QVERIFY2(seen.contains("rename"), qPrintable(seen));
    }

    // What a save keeps of a file beyond its bytes, whichever way it takes.
    void saveKeepsAclAndAttributes_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("acl");
        QTest::addColumn<bool>("userAttribute");
        QTest::addColumn<bool>("folderDefault");  // the folder gives new files an ACL
        for (const QString &way : {QStringLiteral("replace"), QStringLiteral("several names")}) {
            QTest::addRow("%s, ACL entry for a named user", qPrintable(way)) << way << true << false << false;
            QTest::addRow("%s, user attribute", qPrintable(way)) << way << false << true << false;
            QTest::addRow("%s, both", qPrintable(way)) << way << true << true << false;
            QTest::addRow("%s, none, the folder's default ACL", qPrintable(way)) << way << false << false << true;
        }
    }

    void saveKeepsAclAndAttributes()
    {
        QFETCH(QString, way);
        QFETCH(bool, acl);
        QFETCH(bool, userAttribute);
        QFETCH(bool, folderDefault);
        SaveScene scene(way, colourFile(600));
        QVERIFY(scene.ready);
        const QByteArray name = QFile::encodeName(scene.path);
        const QByteArray folder = QFile::encodeName(QFileInfo(scene.path).absolutePath());
        const QByteArray inherited = aclForUser(4322);
        if (folderDefault
            && ::setxattr(folder.constData(), "system.posix_acl_default", inherited.constData(),
                          size_t(inherited.size()), 0) != 0)
            QSKIP("the file system here keeps no ACL");
        QCOMPARE(::chmod(name.constData(), 0600), 0);
        const QByteArray access = aclForUser(4321);
        if (acl && ::setxattr(name.constData(), "system.posix_acl_access", access.constData(), size_t(access.size()), 0) != 0)
            QSKIP("the file system here keeps no ACL");
        if (userAttribute && ::setxattr(name.constData(), "user.kelvra.note", "bleu", 4, 0) != 0)
            QSKIP("the file system here keeps no user attribute");
        struct stat before;
        QCOMPARE(::stat(name.constData(), &before), 0);

        const QByteArray text = colourFile(900, "Nouvelle");
        const DiskFile::StoreResult result = writeColorFile(tableOf(text, scene.path), scene.path);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(readBytes(scene.path), text);
        struct stat after;
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(attribute(scene.path, "system.posix_acl_access"), acl ? access : QByteArray("<none>"));
        QCOMPARE(attribute(scene.path, "user.kelvra.note"), userAttribute ? QByteArray("bleu") : QByteArray("<none>"));
    }

    // Two saves of the same file released together, many times: the file
    // holds one of them whole, and the other is told why it did not save.
    void twoSavesAtOnceLeaveOneWholeContent_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("replace") << "replace";
        QTest::newRow("several names") << "several names";
    }

    void twoSavesAtOnceLeaveOneWholeContent()
    {
        QFETCH(QString, way);
        constexpr int rounds = 20;
        const QByteArray old = colourFile(1000);
        const QByteArray texts[] = {colourFile(400000, "Premier"), colourFile(300000, "Second")};
        for (int round = 0; round < rounds; ++round) {
            SaveScene scene(way, old);
            QVERIFY(scene.ready);
            const DiskFile::Stamp read = DiskFile::stampOf(scene.path);
            int start[2];
            QCOMPARE(pipe(start), 0);
            Child children[2];
            for (int n = 0; n < 2; ++n) {
                children[n] = startChild(0, [&, n] {
                    ::close(start[1]);
                    char go;
                    while (::read(start[0], &go, 1) > 0) {}
                    return said(writeColorFile(tableOf(texts[n], scene.path), scene.path, Unencodable::Refuse, &read));
                });
            }
            ::close(start[0]);
            ::close(start[1]);
            const QByteArray told[] = {finishChild(children[0]).said, finishChild(children[1]).said};
            QVERIFY2((told[0] == "saved") != (told[1] == "saved"), (told[0] + " / " + told[1]).constData());
            const int winner = told[0] == "saved" ? 0 : 1;
            QCOMPARE(readBytes(scene.path), texts[winner]);
            QVERIFY2(told[1 - winner].contains("autre programme") || told[1 - winner].contains("en cours"),
                     told[1 - winner].constData());
        }
    }

    // A save of this program holds the file's lock for as long as it runs:
    // another waits briefly, then fails without writing.
    void saveWaitsForTheLockThenFails_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("replacedMeanwhile");
        for (const QString &way : {QStringLiteral("replace"), QStringLiteral("several names")}) {
            QTest::addRow("%s", qPrintable(way)) << way << false;
            // Its lock then holds a file no name leads to, and the new file's is held.
            QTest::addRow("%s, another save replaces the file meanwhile", qPrintable(way)) << way << true;
        }
    }

    void saveWaitsForTheLockThenFails()
    {
        QFETCH(QString, way);
        QFETCH(bool, replacedMeanwhile);
        const QByteArray old = colourFile(2000);
        SaveScene scene(way, old);
        QVERIFY(scene.ready);
        const int held = ::open(QFile::encodeName(scene.path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);
        const Child saving = startChild(0, [&] {
            // The lock goes with the last descriptor of the file that holds it.
            ::close(held);
            return said(writeColorFile(tableOf(colourFile(3000, "Nouvelle"), scene.path), scene.path));
        });
        const QByteArray theirs = colourFile(2500, "Leur");
        int heldNew = -1;
        if (replacedMeanwhile) {
            QTest::qSleep(300);
            const QString replacement = scene.dir.filePath("remplacant.ini");
            QVERIFY(writeBytes(replacement, theirs));
            heldNew = ::open(QFile::encodeName(replacement).constData(), O_RDONLY | O_CLOEXEC);
            QCOMPARE(::flock(heldNew, LOCK_EX), 0);
            QCOMPARE(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(scene.path).constData()), 0);
            ::close(held);
        }
        const QByteArray told = finishChild(saving).said;
        ::close(replacedMeanwhile ? heldNew : held);
        QVERIFY2(told.contains("en cours"), told.constData());
        QCOMPARE(readBytes(scene.path), replacedMeanwhile ? theirs : old);
        QCOMPARE(QDir(QFileInfo(scene.path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(),
                 scene.otherName.isEmpty() ? 1 : 2);
    }

    // A file's stamp is set when a write starts, so a reading cannot tell from
    // it alone that a write begun just before it was still landing: a file
    // written less than a second before is known as such.
    void writtenLatelyIsKnown_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<bool>("lately");
        QTest::newRow("just written") << qint64(0) << true;
        QTest::newRow("two seconds ago") << qint64(2) << false;
        QTest::newRow("a year ago") << qint64(365 * 24 * 3600) << false;
        QTest::newRow("a minute ahead of the clock") << qint64(-60) << true;
    }

    void writtenLatelyIsKnown()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(bool, lately);
        QTemporaryDir dir;
        const QString path = dir.filePath("couleurs.ini");
        QVERIFY(writeBytes(path, "[A]\r\n"));
        if (secondsAgo != 0) {
            timespec times[2];
            QCOMPARE(clock_gettime(CLOCK_REALTIME, &times[1]), 0);
            times[1].tv_sec -= secondsAgo;
            times[0] = times[1];
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        }
        QCOMPARE(DiskFile::InputFile(path).writtenLately(), lately);
    }

    // Another program rewrites the file in place, from its start, over and
    // over, while it is read. Each version's entries carry its number: at any
    // moment the file's start is as new as its end or newer, so a reading
    // that finds an older start than its end took two moments for one file.
    void fileRewrittenWhileReadIsNeverTakenHalfRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("couleurs.ini");
        const QByteArray model = colourFile(3000000, "V######_");
        const auto version = [&model](int n) { return QByteArray(model).replace("######", QByteArray::number(n).rightJustified(6, '0')); };
        QVERIFY(writeBytes(path, version(0)));
        int stop[2];
        QCOMPARE(pipe(stop), 0);
        const Child writer = startChild(0, [&] {
            ::close(stop[1]);
            ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            char any;
            for (int n = 1; ::read(stop[0], &any, 1) < 0; ++n) {
                const QByteArray text = version(n);
                if (::pwrite(fd, text.constData(), size_t(text.size()), 0) != text.size())
                    _exit(3);
            }
            return QByteArray();
        });
        ::close(stop[0]);
        const auto stopWriter = qScopeGuard([&] {
            ::close(stop[1]);
            finishChild(writer);
        });
        int taken = 0;
        constexpr int readings = 40;
        for (int reading = 0; reading < readings; ++reading) {
            const ReadResult result = readColorFile(path);
            if (!result.ok) {
                QVERIFY2(result.error.contains("pendant"), qPrintable(result.error));
                continue;
            }
            int newest = std::numeric_limits<int>::max();
            for (int i = 0; i < result.table.nodeCount(); ++i) {
                if (result.table.entryNumberAt(i) < 0)
                    continue;
                const int entryVersion = result.table.text(i).mid(1, 6).toInt();
                QVERIFY2(entryVersion <= newest, qPrintable(QStringLiteral("reading %1, entry %2").arg(reading).arg(i)));
                newest = entryVersion;
            }
            ++taken;
        }
        qInfo("%d of %d readings taken", taken, readings);
    }

    // A file whose folder cannot be written, left with its journal: opening
    // it offers the old content, from the user's state folder.
    void journalOfAnUnwritableFolderGoesToTheStateFolder()
    {
        const QByteArray old = colourFile(5000);
        SaveScene scene("unwritable folder", old);
        if (!scene.ready)
            QSKIP("needs root to lock the file's folder");
        const QDir journals(m_state.filePath("kelvracolor"));
        const qsizetype before = journals.entryList(QDir::Files).size();
        killPoint = DiskFile::SavePoint::Midway;
        inChild(scene.user, [&] {
            DiskFile::savePointHook = killAtPoint;
            return said(writeColorFile(tableOf(colourFile(8000, "Nouvelle"), scene.path), scene.path));
        });
        QVERIFY(DiskFile::hasJournal(scene.path));
        QCOMPARE(QDir(QFileInfo(scene.path).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QCOMPARE(journals.entryList(QDir::Files).size(), before + 1);
        QCOMPARE(DiskFile::putBackJournal(scene.path), QString());
        QCOMPARE(readBytes(scene.path), old);
        QCOMPARE(journals.entryList(QDir::Files).size(), before);
    }

    // The state folder that holds journals, and each folder above it that a
    // save makes, is private to the user.
    void stateFolderIsMadePrivate()
    {
        SaveScene scene("unwritable folder", colourFile(3000));
        if (!scene.ready)
            QSKIP("needs root to lock the file's folder");
        QTemporaryDir base;
        QCOMPARE(::chmod(QFile::encodeName(base.path()).constData(), 0777), 0);
        const QString state = base.filePath("etat/profond");
        const ChildEnd end = inChild(scene.user, [&] {
            qputenv("XDG_STATE_HOME", QFile::encodeName(state));
            ::umask(022);
            return said(writeColorFile(tableOf(colourFile(4000, "Nouvelle"), scene.path), scene.path));
        });
        QCOMPARE(end.said, QByteArray("saved"));
        for (const QString &folder : {base.filePath("etat"), state, state + "/kelvracolor"}) {
            struct stat st;
            QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
            QCOMPARE(st.st_mode & 07777, mode_t(0700));
            QCOMPARE(st.st_uid, scene.user);
        }
    }

    // In a folder others can write, a journal is only taken from a user who
    // could have written the file: anyone else's could put any content in it.
    void journalIsTakenOnlyFromWhoCouldWriteTheFile_data()
    {
        QTest::addColumn<int>("journalOwner");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("offered");
        QTest::newRow("this user's") << 0 << 0644 << true;
        QTest::newRow("another user's") << 4321 << 0644 << false;
        QTest::newRow("another user's, file anyone may write") << 4321 << 0666 << true;
    }

    void journalIsTakenOnlyFromWhoCouldWriteTheFile()
    {
        QFETCH(int, journalOwner);
        QFETCH(int, fileMode);
        QFETCH(bool, offered);
        if (geteuid() != 0)
            QSKIP("needs root to give the journal to another user");
        SaveScene scene("several names", colourFile(3000));
        QVERIFY(scene.ready);
        killPoint = DiskFile::SavePoint::Midway;
        inChild(0, [&] {
            DiskFile::savePointHook = killAtPoint;
            return said(writeColorFile(tableOf(colourFile(5000, "Nouvelle"), scene.path), scene.path));
        });
        const QString journal = QFileInfo(scene.path).absolutePath() + "/.couleurs.ini.kelvra-journal";
        QCOMPARE(::chown(QFile::encodeName(journal).constData(), uid_t(journalOwner), gid_t(journalOwner)), 0);
        QCOMPARE(::chmod(QFile::encodeName(scene.path).constData(), mode_t(fileMode)), 0);
        QCOMPARE(DiskFile::hasJournal(scene.path), offered);
    }

    // A new file takes its name only while nothing holds it: a file another
    // program puts there while the save writes is neither replaced nor written.
    void newFileTakesNoNameTakenMeanwhile()
    {
        QTemporaryDir dir;
        static QString path;
        path = dir.filePath("neuf.ini");
        const DiskFile::Stamp chosen = DiskFile::stampOf(path);
        DiskFile::savePointHook = [](DiskFile::SavePoint point) {
            if (point == DiskFile::SavePoint::BeforeRenaming)
                writeBytes(path, "autre");
        };
        const auto unhook = qScopeGuard([] { DiskFile::savePointHook = nullptr; });
        for (const DiskFile::Stamp *expected : {&chosen, static_cast<const DiskFile::Stamp *>(nullptr)}) {
            QVERIFY(!QFile::exists(path) || QFile::remove(path));
            const DiskFile::StoreResult result = writeColorFile(tableOf(colourFile(300), path), path, Unencodable::Refuse, expected);
            QVERIFY(!result.ok);
            QVERIFY(result.changedOnDisk);
            QCOMPARE(readBytes(path), QByteArray("autre"));
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"neuf.ini"}));
        }
    }

    // What a save killed before its end left beside the file is removed by
    // the next save, under the lock; what is not plainly that is kept.
    void nextSaveRemovesWhatAnInterruptedSaveLeft_data()
    {
        QTest::addColumn<QString>("leftover");  // a name, or "killed" for what a killed save left
        QTest::addColumn<int>("owner");         // -1: this process's
        QTest::addColumn<bool>("held");         // locked by a save still running
        QTest::addColumn<bool>("removed");
        QTest::newRow("new file of a save killed before its rename") << "killed" << -1 << false << true;
        QTest::newRow("journal's working file") << ".couleurs.ini.kelvra-journal.x1Y2z3" << -1 << false << true;
        QTest::newRow("journal's working file, earlier name") << ".couleurs.ini.kelvra-journal.part" << -1 << false << true;
        QTest::newRow("another user's") << ".couleurs.ini.kelvra-new.x1Y2z3" << 4321 << false << false;
        QTest::newRow("held by a running save") << ".couleurs.ini.kelvra-new.x1Y2z3" << -1 << true << false;
        QTest::newRow("a name of the user's") << ".couleurs.ini.backup" << -1 << false << false;
        QTest::newRow("another file's") << ".autre.ini.kelvra-new.x1Y2z3" << -1 << false << false;
    }

    void nextSaveRemovesWhatAnInterruptedSaveLeft()
    {
        QFETCH(QString, leftover);
        QFETCH(int, owner);
        QFETCH(bool, held);
        QFETCH(bool, removed);
        if (owner >= 0 && geteuid() != 0)
            QSKIP("needs root to give a file to another user");
        SaveScene scene("replace", colourFile(3000));
        QVERIFY(scene.ready);
        const QDir folder = QFileInfo(scene.path).absoluteDir();
        const QString left = folder.filePath(leftover);
        if (leftover == "killed") {
            killPoint = DiskFile::SavePoint::BeforeRenaming;
            inChild(0, [&] {
                DiskFile::savePointHook = killAtPoint;
                return said(writeColorFile(tableOf(colourFile(5000, "Tuee"), scene.path), scene.path));
            });
        } else {
            QVERIFY(writeBytes(left, "reste"));
            if (owner >= 0)
                QCOMPARE(::chown(QFile::encodeName(left).constData(), uid_t(owner), gid_t(owner)), 0);
        }
        const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(before.size(), 2);
        const int holder = held ? ::open(QFile::encodeName(left).constData(), O_RDONLY | O_CLOEXEC) : -1;
        if (held)
            QCOMPARE(::flock(holder, LOCK_EX), 0);

        const DiskFile::StoreResult result = writeColorFile(tableOf(colourFile(4000, "Nouvelle"), scene.path), scene.path);
        if (held)
            ::close(holder);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), removed ? QStringList({"couleurs.ini"}) : before);
    }

    // An interrupted save of one name of a file is found, put back or dropped
    // from any of its names, and no name of it is saved over meanwhile.
    void journalIsFoundFromEveryName_data()
    {
        QTest::addColumn<bool>("putBack");
        QTest::addColumn<bool>("otherFolder");
        for (const bool otherFolder : {false, true}) {
            const char *where = otherFolder ? "the other name in another folder" : "both names in one folder";
            QTest::addRow("put back, %s", where) << true << otherFolder;
            QTest::addRow("dropped, %s", where) << false << otherFolder;
        }
    }

    void journalIsFoundFromEveryName()
    {
        QFETCH(bool, putBack);
        QFETCH(bool, otherFolder);
        const QByteArray old = colourFile(3000);
        SaveScene scene("several names", old);
        QVERIFY(scene.ready);
        // Root's saves leave no pointer in the state folder: another user saves.
        uid_t user = 0;
        if (otherFolder) {
            if (geteuid() != 0)
                QSKIP("needs root to save as another user");
            user = SaveScene::nobody;
            const QString folder = QFileInfo(scene.path).absolutePath();
            const QString elsewhere = folder + QStringLiteral("/ailleurs/autre.ini");
            QVERIFY(QDir().mkdir(folder + QStringLiteral("/ailleurs")));
            QVERIFY(addHardLink(scene.path, elsewhere));
            QVERIFY(QFile::remove(scene.otherName));
            scene.otherName = elsewhere;
            for (const QString &writable : {folder, folder + QStringLiteral("/ailleurs"), scene.path})
                QCOMPARE(::chmod(QFile::encodeName(writable).constData(), 0777), 0);
        }
        killPoint = DiskFile::SavePoint::Midway;
        inChild(user, [&] {
            DiskFile::savePointHook = killAtPoint;
            return said(writeColorFile(tableOf(colourFile(5000, "Nouvelle"), scene.path), scene.path));
        });
        const QByteArray torn = readBytes(scene.path);
        QVERIFY(torn != old);
        QVERIFY(DiskFile::hasJournal(scene.otherName));
        const DiskFile::StoreResult over = writeColorFile(tableOf(colourFile(4000, "Autre"), scene.otherName), scene.otherName);
        QVERIFY(!over.ok);
        QVERIFY2(over.error.contains("interrompu"), qPrintable(over.error));
        QCOMPARE(putBack ? DiskFile::putBackJournal(scene.otherName) : DiskFile::dropJournal(scene.otherName), QString());
        QCOMPARE(readBytes(scene.path), putBack ? old : torn);
        QVERIFY(!DiskFile::hasJournal(scene.path));
        QVERIFY(!DiskFile::hasJournal(scene.otherName));
        // The journal's pointer in the state folder goes with it.
        const QString state = qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/kelvracolor");
        QCOMPARE(QDir(state).entryList({QStringLiteral("*.journal-where*")}, QDir::AllEntries | QDir::System),
                 QStringList());
    }

    // A file its owner may write but not read, as a drop box, is saved again
    // when a new file can stand for it; one that must be rewritten in place
    // cannot have its old content kept, and says so.
    void writeOnlyFileIsSavedAgain_data()
    {
        QTest::addColumn<bool>("twoNames");
        QTest::newRow("one name") << false;
        QTest::newRow("two names") << true;
    }

    void writeOnlyFileIsSavedAgain()
    {
        QFETCH(bool, twoNames);
        if (geteuid() != 0)
            QSKIP("needs root to save as a user the permission bits bind");
        const QByteArray old = colourFile(3000);
        SaveScene scene(twoNames ? "several names" : "replace", old);
        QVERIFY(scene.ready);
        const QByteArray folder = QFile::encodeName(QFileInfo(scene.path).absolutePath());
        QCOMPARE(::chown(folder.constData(), SaveScene::nobody, SaveScene::nobody), 0);
        QCOMPARE(::chown(QFile::encodeName(scene.path).constData(), SaveScene::nobody, SaveScene::nobody), 0);
        QCOMPARE(::chmod(QFile::encodeName(scene.path).constData(), 0200), 0);
        const QByteArray now = colourFile(4000, "Nouvelle");
        const ChildEnd end = inChild(SaveScene::nobody, [&] { return said(writeColorFile(tableOf(now, scene.path), scene.path)); });
        QCOMPARE(end.said, twoNames ? QByteArray("Permission refusée") : QByteArray("saved"));
        QCOMPARE(readBytes(scene.path), twoNames ? old : now);
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(scene.path).constData(), &after), 0);
        QCOMPARE(after.st_mode & 07777, mode_t(0200));
        QCOMPARE(QDir(QFile::decodeName(folder)).entryList(QDir::Files | QDir::Hidden).size(), twoNames ? 2 : 1);
    }

    // A stamp tells apart two contents of the same size written within the same second.
    void sameSizeChangeWithinASecondChangesTheStamp()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("couleurs.ini");
        DiskFile::Stamp first;
        DiskFile::Stamp second;
        // Again when the second ticked over between the two.
        for (int tries = 0; tries < 3 && (tries == 0 || second.modifiedNs / 1000000000 != first.modifiedNs / 1000000000);
             ++tries) {
            QVERIFY(writeBytes(path, "# un\r\n"));
            first = DiskFile::stampOf(path);
            // Past the clock tick of file times where they are coarse, within the second.
            QTest::qSleep(20);
            QVERIFY(writeBytes(path, "# do\r\n"));
            second = DiskFile::stampOf(path);
        }
        QCOMPARE(second.size, first.size);
        QCOMPARE(second.modifiedNs / 1000000000, first.modifiedNs / 1000000000);
        QVERIFY(second != first);
    }

    void specialFilesAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO without a writer") << "fifo";
        QTest::newRow("endless device") << "/dev/zero";
        QTest::newRow("empty device") << "/dev/null";
        QTest::newRow("folder") << "folder";
        QTest::newRow("socket") << "socket";
    }

    void specialFilesAreRefused()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = specialFile(kind, dir);
        QVERIFY(!path.isEmpty());
        auto reading = std::async(std::launch::async, [&] { return readColorFile(path); });
        if (reading.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
            // A reader blocked in opening the FIFO: a writer that comes and goes lets it end.
            ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK));
            reading.wait();
            QFAIL("reading waited for a writer");
        }
        const ReadResult result = reading.get();
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(QStringLiteral("n'est pas un fichier ordinaire")), qPrintable(result.error));
        QCOMPARE(result.table.path, QString());
    }

    // A save never writes into a FIFO (which would wait for a reader) nor puts
    // a file in its place.
    void savingOverSpecialFilesIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO without a reader") << "fifo";
        QTest::newRow("socket") << "socket";
        QTest::newRow("folder") << "folder";
    }

    void savingOverSpecialFilesIsRefused()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = specialFile(kind, dir);
        QVERIFY(!path.isEmpty());
        struct stat before;
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &before), 0);
        auto saving = std::async(std::launch::async, [&] { return writeColorFile(tableOf(colourFile(300), path), path); });
        if (saving.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
            // A writer blocked in opening the FIFO: a reader that comes and goes lets it end.
            ::close(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK));
            saving.wait();
            QFAIL("saving waited for a reader");
        }
        const DiskFile::StoreResult result = saving.get();
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(QStringLiteral("n'est pas un fichier ordinaire")), qPrintable(result.error));
        struct stat after;
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        QCOMPARE(after.st_ino, before.st_ino);
    }

    void fileTooLargeForTheTableIsRefused()
    {
        // Sparse: three gigabytes that take no room on the disk.
        QTemporaryDir dir;
        const QString path = dir.filePath("enorme.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(3) << 30));
        file.close();

        const ReadResult result = readColorFile(path);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(QStringLiteral("trop volumineux")), qPrintable(result.error));
    }

    void saveOverTheSizeLimitKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("textSize");
        QTest::addColumn<bool>("twoNames");
        QTest::addColumn<int>("limit");
        // Texts under 16 KiB used to stay in Qt's buffer until a commit that ignored its failure.
        QTest::newRow("small text") << 2000 << false << 1024;
        QTest::newRow("large text") << 40000 << false << 1024;
        QTest::newRow("file with two names, rewritten in place") << 40000 << true << 1024;
        // Written as it is built: the pieces after the first that fails must not hide its failure.
        QTest::newRow("text of several pieces, full after the first") << 3000000 << false << 1500000;
    }

    void saveOverTheSizeLimitKeepsTheOldFile()
    {
        QFETCH(int, textSize);
        QFETCH(bool, twoNames);
        QFETCH(int, limit);
        QTemporaryDir dir;
        const QString path = dir.filePath("couleurs.ini");
        const QByteArray old = colourFile(600);
        QVERIFY(writeBytes(path, old));
        if (twoNames)
            QVERIFY(addHardLink(path, dir.filePath("autre.ini")));

        const QString said = saveUnderSizeLimit(tableOf(colourFile(textSize), path), rlim_t(limit));
        QVERIFY2(said.contains(QStringLiteral("Fichier trop volumineux")), qPrintable(said));
        QCOMPARE(readBytes(path), old);
        if (twoNames)
            QCOMPARE(readBytes(dir.filePath("autre.ini")), old);
    }

    void saveOnAFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("textSize");
        QTest::addColumn<bool>("twoNames");
        QTest::newRow("small text") << 400 << false;
        QTest::newRow("400 entries") << 11849 << false;
        QTest::newRow("large text") << 40000 << false;
        QTest::newRow("file with two names, rewritten in place") << 40000 << true;
    }

    void saveOnAFullDiskKeepsTheOldFile()
    {
        QFETCH(int, textSize);
        QFETCH(bool, twoNames);
        QTemporaryDir dir;
        const SmallDisk disk(dir.path());
        if (!disk.mounted())
            QSKIP("needs root to mount a small tmpfs (mount -t tmpfs -o size=64k)");
        const QString path = dir.filePath("couleurs.ini");
        const QByteArray old = colourFile(168);
        QVERIFY(writeBytes(path, old));
        if (twoNames)
            QVERIFY(addHardLink(path, dir.filePath("autre.ini")));
        QVERIFY(disk.fill());

        const DiskFile::StoreResult result = writeColorFile(tableOf(colourFile(textSize), path), path);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QStringLiteral("Plus d'espace disponible sur le périphérique"));
        QCOMPARE(readBytes(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), twoNames ? 3 : 2);
    }

    void saveKeepsWhatBelongsToTheFile_data()
    {
        QTest::addColumn<QString>("link");  // "", "hard" or "symbolic": a second name for the file
        QTest::addColumn<int>("owner");     // -1: this process's
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("textSize");
        QTest::newRow("private") << "" << -1 << 0600 << 900;
        QTest::newRow("group readable") << "" << -1 << 0640 << 900;
        QTest::newRow("set-user-ID") << "" << -1 << 04755 << 900;
        QTest::newRow("set-group-ID") << "" << -1 << 02750 << 900;
        QTest::newRow("two hard-linked names") << "hard" << -1 << 0644 << 900;
        QTest::newRow("symbolic link") << "symbolic" << -1 << 0640 << 900;
        QTest::newRow("read-only, saved by root") << "" << 0 << 0444 << 900;
        QTest::newRow("another user's") << "" << 4321 << 0640 << 900;
        QTest::newRow("another user's set-user-ID") << "" << 4321 << 04755 << 900;
        QTest::newRow("another user's, two names") << "hard" << 4321 << 0600 << 900;
        // Replaced as it is built, or gathered whole to be rewritten in place.
        QTest::newRow("text of several pieces") << "" << -1 << 0644 << 3000000;
        QTest::newRow("text of several pieces, two names") << "hard" << -1 << 0644 << 3000000;
    }

    void saveKeepsWhatBelongsToTheFile()
    {
        QFETCH(QString, link);
        QFETCH(int, owner);
        QFETCH(int, mode);
        QFETCH(int, textSize);
        if (owner >= 0 && geteuid() != 0)
            QSKIP("needs root to give a file to another user or save a read-only one");
        QTemporaryDir dir;
        const QString target = dir.filePath("couleurs.ini");
        const QString other = dir.filePath("autre.ini");
        const QByteArray name = QFile::encodeName(target);
        QVERIFY(writeBytes(target, colourFile(300)));
        const Identity before{owner >= 0 ? uid_t(owner) : geteuid(), owner >= 0 ? gid_t(owner) : getegid(),
                              mode_t(mode)};
        QCOMPARE(::chown(name.constData(), before.owner, before.group), 0);
        QCOMPARE(::chmod(name.constData(), before.mode), 0);
        if (link == "hard")
            QVERIFY(addHardLink(target, other));
        else if (link == "symbolic")
            QVERIFY(QFile::link(target, other));
        const QString saved = link == "symbolic" ? other : target;

        const QByteArray text = colourFile(textSize);
        const DiskFile::StoreResult result = writeColorFile(tableOf(text, saved), saved);
        QVERIFY2(result.ok, qPrintable(result.error));
        struct stat after;
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_uid, before.owner);
        QCOMPARE(after.st_gid, before.group);
        QCOMPARE(after.st_mode & 07777, before.mode);
        QCOMPARE(readBytes(target), text);
        if (!link.isEmpty()) {
            QCOMPARE(readBytes(other), text);
            QCOMPARE(QFileInfo(other).isSymLink(), link == "symbolic");
            QCOMPARE(int(after.st_nlink), link == "hard" ? 2 : 1);
        }
        QCOMPARE(result.stamp, DiskFile::stampOf(saved));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), link.isEmpty() ? 1 : 2);
    }

private:
    QTemporaryDir m_state;
};

QTEST_APPLESS_MAIN(TestDiskFile)
#include "test_diskfile.moc"

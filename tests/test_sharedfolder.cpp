// Saves in a folder that two users of one group may both write, as a shared
// project folder is: what one of them puts at the names a save uses never
// gets the other's private content, nor a journal of their making put back.

#include "colorwriter.h"
#include "diskfile.h"
#include "savescene.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <memory>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool run(const QString &program, const QStringList &arguments)
{
    // Another run making users at the same moment holds the system's lock on them for a while.
    for (int tries = 0; tries < 50; ++tries) {
        if (QProcess::execute(program, arguments) == 0)
            return true;
        QTest::qSleep(100);
    }
    return false;
}

// Two users of one new group, made for the test and removed with it.
class TwoUsers
{
public:
    TwoUsers()
    {
        const QString stem = QStringLiteral("kelvra%1").arg(getpid());
        m_group = stem;
        m_names = {stem + u'a', stem + u'b'};
        if (geteuid() != 0 || !run("groupadd", {m_group}))
            return;
        for (const QString &name : m_names) {
            if (!run("useradd", {"-M", "-N", "-g", m_group, "-s", "/usr/sbin/nologin", name}))
                return;
        }
        group = getgrnam(qPrintable(m_group))->gr_gid;
        owner = getpwnam(qPrintable(m_names[0]))->pw_uid;
        other = getpwnam(qPrintable(m_names[1]))->pw_uid;
        ready = true;
    }
    ~TwoUsers()
    {
        for (const QString &name : m_names)
            QProcess::execute("userdel", {name});
        QProcess::execute("groupdel", {m_group});
    }

    bool ready = false;
    uid_t owner = 0;  // the private file's
    uid_t other = 0;  // the one who plants files at the names the owner's save uses
    gid_t group = 0;

private:
    QString m_group;
    QStringList m_names;
};

const QByteArray oldSecret = "secretvalue";
const QByteArray newSecret = "secretnew";

bool makeFolder(const QString &path, uid_t user, gid_t group, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return QDir().mkdir(path) && ::chown(name.constData(), user, group) == 0 && ::chmod(name.constData(), mode) == 0;
}

bool giveFile(const QString &path, uid_t user, gid_t group, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), user, group) == 0 && ::chmod(name.constData(), mode) == 0;
}

// The files under folder that user owns and that hold either secret.
QStringList secretsOwnedBy(const QString &folder, uid_t user)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        struct stat st;
        const QByteArray bytes = readBytes(path);
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == user
            && (bytes.contains(oldSecret) || bytes.contains(newSecret)))
            found << path;
    }
    return found;
}

// The owner's private file in a folder the group shares, and the other
// user's own folder, where the hard links to what they plant go.
struct SharedScene
{
    QTemporaryDir base;
    QString shared;  // drwxrwsr-x, the group's
    QString path;    // the owner's private file
    QString others;  // the other user's own folder
    QString state;   // the owner's state folder (XDG_STATE_HOME)
    bool ready = false;

    SharedScene(const TwoUsers &users, const QString &way)
    {
        shared = base.filePath("projet");
        others = base.filePath("autre");
        const QString folder = way == "state folder" ? base.filePath("lecture") : shared;
        path = folder + (way == "new file" ? "/neuf.ini" : "/couleurs.ini");
        state = way == "state folder" ? shared : base.filePath("etat");
        ready = ::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0
            && makeFolder(shared, 0, users.group, 02775) && makeFolder(others, users.other, users.other, 0700)
            && (way != "state folder" || makeFolder(folder, 0, users.group, 02755))
            && (state == shared || makeFolder(state, users.owner, users.group, 0700))
            && (way == "new file"
                || (writeBytes(path, colourFile(3000, oldSecret)) && giveFile(path, users.owner, users.group, 0600)));
        if (ready && way == "several names")
            ready = makeFolder(base.filePath("liens"), users.owner, users.group, 0700)
                && addHardLink(path, base.filePath("liens/couleurs.ini"));
    }

    // Where a dangling link of the other user's leads: into a folder of theirs
    // that anyone may write, in the shared folder.
    QString trap() const { return shared + "/.piege/cible"; }

    // Puts, as the other user, a file of the kind named at name: a file any
    // may write with a second name in their own folder, a folder, a symbolic
    // link to a file of theirs, or one to a file not made yet.
    bool plant(const TwoUsers &users, const QString &name, const QString &kind)
    {
        const QString at = QFileInfo(path).absolutePath() + u'/' + name;
        const QString target = name == "kelvracolor" ? state + u'/' + name : at;
        const ChildEnd end = inChild(
            users.other,
            [&] {
                ::umask(0);
                bool made = false;
                if (kind == "file")
                    made = writeBytes(target, "planted") && ::chmod(QFile::encodeName(target).constData(), 0666) == 0
                        && addHardLink(target, others + "/lien");
                else if (kind == "folder")
                    made = QDir().mkdir(target) && ::chmod(QFile::encodeName(target).constData(), 0777) == 0;
                else if (kind == "dangling link")
                    made = QDir().mkdir(shared + "/.piege") && QFile::link(trap(), target);
                else
                    made = writeBytes(others + "/cible", "planted") && QFile::link(others + "/cible", target);
                return made ? QByteArray("planted") : QByteArray("not planted");
            },
            users.group);
        return end.said == "planted";
    }
};

}  // namespace

class TestSharedFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_users = std::make_unique<TwoUsers>(); }
    void cleanupTestCase() { m_users.reset(); }

    void saveNeverWritesIntoWhatAnotherUserPlanted_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("saves");
        const QList<QPair<QString, QStringList>> names = {
            {"several names",
             {".couleurs.ini.kelvra-journal", ".couleurs.ini.kelvra-journal.part",
              ".couleurs.ini.kelvra-journal.Ab12Cd", ".couleurs.ini.kelvra-new.Ab12Cd"}},
            {"replace", {".couleurs.ini.kelvra-new.Ab12Cd", ".couleurs.ini.kelvra-journal"}},
            {"state folder", {"kelvracolor"}},
            {"new file", {"neuf.ini", ".neuf.ini.kelvra-new.Ab12Cd"}},
        };
        for (const auto &[way, planted] : names) {
            for (const QString &name : planted) {
                QStringList kinds = {"file", "folder", "symbolic link"};
                if (name == "neuf.ini")
                    kinds << "dangling link";
                for (const QString &kind : std::as_const(kinds)) {
                    // Where the journal or the new file must go, only a file or a link is taken away.
                    const bool saves = way != "state folder" && name != "neuf.ini"
                        && !(way == "several names" && name == ".couleurs.ini.kelvra-journal" && kind == "folder");
                    QTest::addRow("%s, %s, %s", qPrintable(way), qPrintable(name), qPrintable(kind))
                        << way << name << kind << saves;
                }
            }
        }
    }

    void saveNeverWritesIntoWhatAnotherUserPlanted()
    {
        QFETCH(QString, way);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, saves);
        const TwoUsers &users = *m_users;
        if (!users.ready)
            QSKIP("needs root to make two users of one group (groupadd, useradd)");
        SharedScene scene(users, way);
        QVERIFY(scene.ready);
        const QByteArray old = readBytes(scene.path);
        const QByteArray now = colourFile(5000, newSecret);
        // A new file's name is chosen while it is free; the other user takes it before the save.
        const DiskFile::Stamp chosen = DiskFile::stampOf(scene.path);
        QVERIFY(scene.plant(users, name, kind));

        const ChildEnd end = inChild(
            users.owner,
            [&] {
                qputenv("XDG_STATE_HOME", QFile::encodeName(scene.state));
                ::umask(077);
                const DiskFile::StoreResult result =
                    writeColorFile(tableOf(now, scene.path), scene.path, Unencodable::Refuse, &chosen);
                return result.ok ? QByteArray("saved") : result.error.toUtf8();
            },
            users.group);

        QVERIFY(!end.said.isEmpty());
        QVERIFY2((end.said == "saved") == saves, end.said.constData());
        QCOMPARE(secretsOwnedBy(scene.base.path(), users.other), QStringList());
        if (kind == "dangling link")
            QVERIFY(!QFile::exists(scene.trap()));
        else
            QCOMPARE(readBytes(scene.others + (kind == "symbolic link" ? "/cible" : "/lien")),
                     kind == "folder" ? QByteArray("<unreadable>") : QByteArray("planted"));
        const QByteArray left = readBytes(scene.path);
        QVERIFY2(left == (end.said == "saved" ? now : old) || (way == "new file" && end.said != "saved"),
                 end.said.constData());
        if (way == "several names")
            QCOMPARE(readBytes(scene.base.filePath("liens/couleurs.ini")), left);
    }

    // A journal the owner's save could not have written is not offered, nor
    // put back, when the owner opens the file: another user could have put
    // any content in it.
    void journalAnotherUserCouldHaveWrittenIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("offered");
        QTest::newRow("as the save left it") << "" << true;
        QTest::newRow("given to the other user") << "other owner" << false;
        QTest::newRow("the group may write it") << "group writable" << false;
        QTest::newRow("a copy of the other user's") << "copy" << false;
    }

    void journalAnotherUserCouldHaveWrittenIsRefused()
    {
        QFETCH(QString, change);
        QFETCH(bool, offered);
        const TwoUsers &users = *m_users;
        if (!users.ready)
            QSKIP("needs root to make two users of one group (groupadd, useradd)");
        SharedScene scene(users, "several names");
        QVERIFY(scene.ready);
        const QByteArray old = readBytes(scene.path);
        const auto asOwner = [&](const std::function<QByteArray()> &work) {
            return inChild(
                       users.owner,
                       [&] {
                           qputenv("XDG_STATE_HOME", QFile::encodeName(scene.state));
                           return work();
                       },
                       users.group)
                .said;
        };
        asOwner([&] {
            DiskFile::savePointHook = [](DiskFile::SavePoint point) {
                if (point == DiskFile::SavePoint::Midway)
                    raise(SIGKILL);
            };
            writeColorFile(tableOf(colourFile(5000, newSecret), scene.path), scene.path);
            return QByteArray();
        });
        const QString journal = scene.shared + "/.couleurs.ini.kelvra-journal";
        const QByteArray written = readBytes(journal);
        QVERIFY(written.contains(oldSecret));
        const QByteArray torn = readBytes(scene.path);
        if (change == "other owner")
            QVERIFY(giveFile(journal, users.other, users.group, 0600));
        else if (change == "group writable")
            QVERIFY(giveFile(journal, users.owner, users.group, 0660));
        else if (change == "copy")
            QCOMPARE(inChild(
                         users.other,
                         [&] {
                             return QByteArray(QFile::remove(journal) && writeBytes(journal, written) ? "copied"
                                                                                                      : "not copied");
                         },
                         users.group)
                         .said,
                     QByteArray("copied"));

        QCOMPARE(asOwner([&] { return QByteArray(DiskFile::hasJournal(scene.path) ? "offered" : "refused"); }),
                 QByteArray(offered ? "offered" : "refused"));
        QCOMPARE(asOwner([&] { return DiskFile::putBackJournal(scene.path).toUtf8() + "put back"; }),
                 QByteArray("put back"));
        QCOMPARE(readBytes(scene.path), offered ? old : torn);
    }

private:
    std::unique_ptr<TwoUsers> m_users;
};

QTEST_GUILESS_MAIN(TestSharedFolder)
#include "test_sharedfolder.moc"

#include "colorreader.h"
#include "colorwriter.h"
#include "diskfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Gives a file a second name, as a hard link.
bool addHardLink(const QString &path, const QString &other)
{
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0;
}

// A colour file of about the given size, as the writer lays it out.
QByteArray colourFile(qsizetype size)
{
    QByteArray bytes = "# essai\r\n\r\n\r\n[Couleurs]\r\n";
    for (int n = 0; bytes.size() < size; ++n)
        bytes += "Entree" + QByteArray::number(n) + "=1, 22, 133, " + QByteArray::number(n % 256) + "\r\n";
    return bytes;
}

// A table read from bytes, to be saved at path.
ColorTable tableOf(const QByteArray &bytes, const QString &path)
{
    ColorTable table;
    readColorText(bytes, table);
    table.path = path;
    return table;
}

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

// Saves the table in a child process whose file-size limit is limit bytes
// (SIGXFSZ ignored, so that writes fail with EFBIG instead of ending it).
// Gives the child's error text, or "saved" when it reported success.
QString saveUnderSizeLimit(const ColorTable &table, rlim_t limit)
{
    int channel[2];
    if (pipe(channel) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = fork();
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        setrlimit(RLIMIT_FSIZE, &small);
        const DiskFile::StoreResult result = writeColorFile(table);
        const QByteArray said = result.ok ? QByteArray("saved") : result.error.toUtf8();
        const bool told = ::write(channel[1], said.constData(), size_t(said.size())) == said.size();
        _exit(told ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray said;
    char piece[256];
    for (ssize_t got; (got = ::read(channel[0], piece, sizeof piece)) > 0;)
        said.append(piece, got);
    ::close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return QString::fromUtf8(said);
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
        auto saving = std::async(std::launch::async, [&] { return writeColorFile(tableOf(colourFile(300), path)); });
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

        const DiskFile::StoreResult result = writeColorFile(tableOf(colourFile(textSize), path));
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
        const DiskFile::StoreResult result = writeColorFile(tableOf(text, saved));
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
};

QTEST_APPLESS_MAIN(TestDiskFile)
#include "test_diskfile.moc"

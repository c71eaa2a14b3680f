#include "diskfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace DiskFile {

void (*savePointHook)(SavePoint) = nullptr;

namespace {

// The outcome of one step of a save: 0 when it succeeded, else the errno of
// its failing call. errno values stay in this unit; callers get reason().
struct Step
{
    int error = 0;
    bool failed() const { return error != 0; }
};

Step lastError()
{
    return Step{errno};
}

// A call that gives 0 on success and -1 with errno on failure.
Step check(int result)
{
    return result == 0 ? Step{} : lastError();
}

// The first failure of two steps taken in turn.
Step either(Step first, Step then)
{
    return first.failed() ? first : then;
}

void reach(SavePoint point)
{
    if (savePointHook)
        savePointHook(point);
}

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

QByteArray folderOf(const QByteArray &name)
{
    return nativeName(QFileInfo(QFile::decodeName(name)).absolutePath());
}

// A descriptor closed when it goes; close() says whether the close failed.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const QByteArray &name, int flags, mode_t mode = 0)
        : m_fd(::open(name.constData(), flags | O_NOCTTY | O_CLOEXEC, mode))
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    Step close() { return check(::close(std::exchange(m_fd, -1))); }

private:
    int m_fd = -1;
};

Stamp stampFrom(const struct stat &st)
{
    return Stamp{true, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                 qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

Step stampOfDescriptor(int fd, Stamp &stamp)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return lastError();
    stamp = stampFrom(st);
    return {};
}

QString notRegular(mode_t mode)
{
    QString kind = QStringLiteral("un objet spécial");
    if (S_ISFIFO(mode))
        kind = QStringLiteral("un tube nommé (FIFO)");
    else if (S_ISDIR(mode))
        kind = QStringLiteral("un dossier");
    else if (S_ISSOCK(mode))
        kind = QStringLiteral("une socket");
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        kind = QStringLiteral("un périphérique");
    return QStringLiteral("Ce n'est pas un fichier ordinaire, mais %1.").arg(kind);
}

bool inGroup(gid_t group)
{
    if (group == getegid())
        return true;
    std::vector<gid_t> groups(size_t(std::max(getgroups(0, nullptr), 0)));
    groups.resize(size_t(std::max(getgroups(int(groups.size()), groups.data()), 0)));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Whether this process may give a new file the old one's owner and group.
bool canGiveOwner(const struct stat &old)
{
    return geteuid() == 0 || (old.st_uid == geteuid() && inGroup(old.st_gid));
}

bool folderWritable(const QString &path)
{
    const QByteArray folder = nativeName(QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath());
    return faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A new file in the old one's place would lose its other names or its owner,
// or could not be made: the old file is rewritten instead.
bool rewritesInPlace(const QString &path, const struct stat &old)
{
    return old.st_nlink > 1 || !canGiveOwner(old) || !folderWritable(path);
}

// A folder's entries (a name made, renamed or removed) reach the disk.
Step syncFolder(const QByteArray &folder)
{
    Descriptor dir(folder, O_RDONLY | O_DIRECTORY);
    if (!dir.isOpen())
        return lastError();
    const Step synced = check(::fsync(dir.fd()));
    return either(synced, dir.close());
}

// Writes bytes at offset.
Step writeAll(int fd, QByteArrayView bytes, off_t offset = 0)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), offset + off_t(done));
        if (n < 0 && errno != EINTR)
            return lastError();
        done += std::max<ssize_t>(n, 0);
    }
    return {};
}

// The file's bytes, up to its end.
Step readAll(int fd, qint64 size, QByteArray &bytes)
{
    bytes.resize(size);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno != EINTR)
            return lastError();
        if (n == 0)
            break;
        done += std::max<ssize_t>(n, 0);
    }
    bytes.truncate(done);
    return {};
}

// Room for the new text is reserved before it is written, so that a full disk
// fails the save early. A file system that cannot reserve room is written all
// the same: the journal keeps the old text.
Step reserve(int fd, qint64 size)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return lastError();
    if (size <= st.st_size)
        return {};
    const int error = posix_fallocate(fd, 0, off_t(size));
    return error == EOPNOTSUPP || error == EINVAL ? Step{} : Step{error};
}

// Writes bytes as the whole content of the file at name, in place, and syncs
// it; written is the file then.
Step rewrite(const QByteArray &name, QByteArrayView bytes, Stamp &written)
{
    Descriptor file(name, O_WRONLY);
    if (!file.isOpen())
        return lastError();
    Step step = reserve(file.fd(), bytes.size());
    reach(SavePoint::BeforeWriting);
    const qsizetype half = bytes.size() / 2;
    if (!step.failed())
        step = writeAll(file.fd(), bytes.first(half));
    reach(SavePoint::Midway);
    if (!step.failed())
        step = writeAll(file.fd(), bytes.sliced(half), off_t(half));
    reach(SavePoint::Truncating);
    if (!step.failed())
        step = check(::ftruncate(file.fd(), off_t(bytes.size())));
    if (!step.failed())
        step = check(::fsync(file.fd()));
    if (!step.failed())
        step = stampOfDescriptor(file.fd(), written);
    return either(step, file.close());
}

// ---- The lock ---------------------------------------------------------------

const QString busyReason =
    QStringLiteral("Un autre enregistrement de ce fichier est en cours ; réessayez dans un instant.");
const QString changedReason = QStringLiteral("Le fichier a été modifié par un autre programme.");

// Waits until end for the exclusive lock of an open file; EWOULDBLOCK when
// another save held it all the while.
Step lockWithin(int fd, std::chrono::steady_clock::time_point end)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return lastError();
        if (std::chrono::steady_clock::now() >= end)
            return Step{EWOULDBLOCK};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// The file a name leads to, open and locked, with its status; not open when
// there is none.
struct LockedFile
{
    Descriptor file;
    struct stat status = {};
};

// A save that replaced the file while this one waited left the lock on the
// old file: the one there now is locked in turn, all within one wait.
Step lockFile(const QByteArray &name, LockedFile &locked)
{
    constexpr int tries = 50;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int n = 0; n < tries; ++n) {
        Descriptor file(name, O_RDONLY | O_NONBLOCK);
        if (!file.isOpen())
            return errno == ENOENT ? Step{} : lastError();
        struct stat opened;
        if (::fstat(file.fd(), &opened) != 0)
            return lastError();
        if (!S_ISREG(opened.st_mode)) {
            locked.status = opened;
            return {};
        }
        if (const Step step = lockWithin(file.fd(), end); step.failed())
            return step;
        struct stat there;
        if (::stat(name.constData(), &there) == 0 && there.st_dev == opened.st_dev && there.st_ino == opened.st_ino) {
            locked = LockedFile{std::move(file), there};
            return {};
        }
    }
    return Step{EWOULDBLOCK};
}

// ---- The journal ------------------------------------------------------------

// A journal: this mark, the canonical path of its file (its length first),
// the old size, then the old content. It is written under another name and
// renamed once whole and synced, so a journal that exists is whole.
const QByteArray journalMark = "kelvra-journal 1\n";

// What follows ".NAME" in the names of a file's journal and of its new file.
const QString journalInfix = QStringLiteral(".kelvra-journal");
const QString newFileInfix = QStringLiteral(".kelvra-new.");

QString stateFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = QDir::isAbsolutePath(state) ? state : QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/kelvracolor");
}

// Where the journal of a file may be: beside it, under a hidden name, or in
// the user's state folder when the file's folder cannot be written.
QStringList journalPlaces(const QString &canonical)
{
    const QFileInfo file(canonical);
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex());
    return {file.absolutePath() + QStringLiteral("/.") + file.fileName() + journalInfix,
            stateFolder() + u'/' + hash + QStringLiteral(".journal")};
}

QByteArray journalHead(const QString &canonical, qint64 oldSize)
{
    QByteArray head = journalMark;
    const QByteArray path = canonical.toUtf8();
    head += QByteArray::number(path.size()) + '\n' + path + QByteArray::number(oldSize) + '\n';
    return head;
}

// Whether a user could have written the file's content: a journal of anyone
// else, in a folder others can write, could offer any content as the file's.
bool mayHaveWritten(uid_t user, const struct stat &file)
{
    return user == 0 || user == geteuid() || user == file.st_uid || (file.st_mode & S_IWOTH);
}

// A journal is taken only from a user who could have written the file, and
// only when nobody else could have written the journal.
bool trustedJournal(const struct stat &journal, const struct stat &file)
{
    return S_ISREG(journal.st_mode) && mayHaveWritten(journal.st_uid, file) && (journal.st_mode & 022) == 0;
}

// The old content a journal holds for the file, when it is that file's, whole,
// and trusted; found is the journal then.
std::optional<QByteArray> journalContent(const QString &journal, const QString &canonical, struct stat *found = nullptr)
{
    // Not followed nor waited on: a link or a FIFO put at its name is no journal.
    Descriptor opened(nativeName(journal), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    struct stat st;
    struct stat target;
    if (!opened.isOpen() || ::fstat(opened.fd(), &st) != 0 || ::stat(nativeName(canonical).constData(), &target) != 0
        || !trustedJournal(st, target))
        return std::nullopt;
    QFile file;
    if (!file.open(opened.fd(), QIODevice::ReadOnly) || file.read(journalMark.size()) != journalMark)
        return std::nullopt;
    const qsizetype pathSize = file.readLine(24).trimmed().toLongLong();
    const QByteArray path = file.read(pathSize);
    bool sized = false;
    const qint64 oldSize = file.readLine(24).trimmed().toLongLong(&sized);
    if (path != canonical.toUtf8() || !sized || oldSize < 0 || st.st_size - file.pos() != oldSize)
        return std::nullopt;
    QByteArray old = file.readAll();
    if (old.size() != oldSize)
        return std::nullopt;
    if (found)
        *found = st;
    return old;
}

std::optional<QString> journalOf(const QString &canonical)
{
    if (canonical.isEmpty())
        return std::nullopt;
    for (const QString &journal : journalPlaces(canonical)) {
        if (journalContent(journal, canonical))
            return journal;
    }
    return std::nullopt;
}

// ---- Files a save makes -----------------------------------------------------

// Content is only written into a file this save has just made itself: under a
// name no file had (mkostemp opens with O_EXCL), private, and seen to be this
// user's with no other name before its first byte. A file or link another
// user put at a name the save uses never gets a byte. Each stays locked while
// the save runs, so that another save does not take it for a leftover.
struct MadeFile
{
    Descriptor file;
    QByteArray name;
};

bool isOwnFile(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1;
}

bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Makes a new private file whose name is prefix and six random characters.
Step makeFile(const QByteArray &prefix, MadeFile &made)
{
    QByteArray name = prefix + "XXXXXX";
    Descriptor file(::mkostemp(name.data(), O_CLOEXEC));
    if (!file.isOpen())
        return lastError();
    struct stat st;
    Step step = check(::fstat(file.fd(), &st));
    if (!step.failed() && (!isOwnFile(st) || (st.st_mode & 077) != 0))
        step = Step{EPERM};
    if (!step.failed())
        step = check(::flock(file.fd(), LOCK_EX | LOCK_NB));
    if (step.failed()) {
        ::unlink(name.constData());
        return step;
    }
    made = MadeFile{std::move(file), name};
    return {};
}

// What follows a prefix of a save's working file: mkostemp's six characters,
// or "part", the fixed name earlier versions of this program used.
bool isWorkingName(const QString &entry, const QString &prefix)
{
    if (!entry.startsWith(prefix))
        return false;
    const QStringView rest = QStringView(entry).sliced(prefix.size());
    const auto randomCharacter = [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); };
    return rest == u"part" || (rest.size() == 6 && std::all_of(rest.begin(), rest.end(), randomCharacter));
}

// Removes a working file an interrupted save left, when it is this user's,
// has no other name and no running save holds it; anything else is left alone.
bool removeLeftover(const QByteArray &name)
{
    Descriptor file(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    struct stat opened;
    struct stat there;
    if (!file.isOpen() || ::fstat(file.fd(), &opened) != 0 || !isOwnFile(opened)
        || ::flock(file.fd(), LOCK_EX | LOCK_NB) != 0)
        return false;
    return ::lstat(name.constData(), &there) == 0 && sameFile(opened, there) && ::unlink(name.constData()) == 0;
}

// Removes the working files interrupted saves left in folder under names that
// begin with one of prefixes. Called under the file's lock.
void removeLeftovers(const QString &folder, const QStringList &prefixes)
{
    bool removed = false;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        const bool working = std::any_of(prefixes.begin(), prefixes.end(),
                                         [&entry](const QString &prefix) { return isWorkingName(entry, prefix); });
        if (working && removeLeftover(nativeName(folder + u'/' + entry)))
            removed = true;
    }
    // Only for a power cut to find the same state as the next save: a leftover that comes back is removed again.
    if (removed)
        syncFolder(nativeName(folder));
}

// The working files of the saves of a file: its new file and its journals'.
void removeLeftoversOf(const QString &canonical)
{
    const QFileInfo file(canonical);
    const QString hidden = u'.' + file.fileName();
    removeLeftovers(file.absolutePath(), {hidden + newFileInfix, hidden + journalInfix + u'.'});
    const QString stateJournal = journalPlaces(canonical).last();
    if (QFileInfo(stateFolder()).isDir())
        removeLeftovers(stateFolder(), {QFileInfo(stateJournal).fileName() + u'.'});
}

Step writeJournalPart(const MadeFile &part, const QString &canonical, QByteArrayView old)
{
    const QByteArray head = journalHead(canonical, old.size());
    Step step = writeAll(part.file.fd(), head);
    if (!step.failed())
        step = writeAll(part.file.fd(), old, off_t(head.size()));
    return either(step, check(::fsync(part.file.fd())));
}

// Makes each missing folder of path, private as the state folders of the
// desktop are, and its name synced so that a journal in it survives a power
// cut. The folder that holds journals must be the user's own.
Step makeFolder(const QString &folder)
{
    const QString parent = QFileInfo(folder).absolutePath();
    if (!QFileInfo(parent).isDir()) {
        if (const Step step = makeFolder(parent); step.failed())
            return step;
    }
    if (::mkdir(nativeName(folder).constData(), 0700) == 0)
        return syncFolder(nativeName(parent));
    return errno == EEXIST ? Step{} : lastError();
}

Step makeStateFolder()
{
    const QString folder = stateFolder();
    if (const Step step = makeFolder(folder); step.failed())
        return step;
    struct stat st;
    if (::lstat(nativeName(folder).constData(), &st) != 0)
        return lastError();
    if (!S_ISDIR(st.st_mode))
        return Step{ENOTDIR};
    return st.st_uid == geteuid() ? Step{} : Step{EPERM};
}

// Writes and syncs the journal under a name of its own, names it, then syncs
// its folder; journal is then what was named.
Step writeJournal(const QString &journal, const QString &canonical, QByteArrayView old, struct stat &written)
{
    const QByteArray name = nativeName(journal);
    MadeFile part;
    if (const Step step = makeFile(name + '.', part); step.failed())
        return step;
    Step step = either(writeJournalPart(part, canonical, old), check(::fstat(part.file.fd(), &written)));
    if (!step.failed())
        step = check(::rename(part.name.constData(), name.constData()));
    const bool named = !step.failed();
    if (!step.failed())
        step = either(syncFolder(folderOf(name)), part.file.close());
    if (step.failed()) {
        // The file is untouched yet: no journal may be left to offer.
        struct stat there;
        if (!named)
            ::unlink(part.name.constData());
        else if (::lstat(name.constData(), &there) == 0 && sameFile(there, written))
            ::unlink(name.constData());
    }
    return step;
}

// Removes the journal at its name, as long as the name still holds the one
// that was written or read; another file put there is left alone.
Step removeJournal(const QString &journal, const struct stat &known)
{
    reach(SavePoint::RemovingJournal);
    const QByteArray name = nativeName(journal);
    struct stat there;
    if (::lstat(name.constData(), &there) != 0 || !sameFile(there, known))
        return {};
    if (::unlink(name.constData()) != 0)
        return lastError();
    return syncFolder(folderOf(name));
}

QString journalKept(const QString &journal)
{
    return QStringLiteral("\r\nL'ancien contenu du fichier est gardé dans « %1 » ; il sera proposé à sa "
                          "prochaine ouverture.")
        .arg(journal);
}

QString journalLeft(const QString &journal)
{
    return QStringLiteral("Un enregistrement précédent de ce fichier a été interrompu ; l'ancien contenu est "
                          "gardé dans « %1 ». Rouvrez le fichier pour le remettre ou l'écarter.")
        .arg(journal);
}

// ---- The two ways of saving ----------------------------------------------------

StoreResult failed(const QString &why)
{
    return StoreResult{false, false, why, {}};
}

StoreResult saved(const Stamp &stamp)
{
    return StoreResult{true, false, {}, stamp};
}

// The content whole, for a rewrite in place, which must know its size first.
QByteArray wholeContent(const Content &content)
{
    QByteArray bytes;
    content([&bytes](QByteArrayView piece) { bytes.append(piece); });
    return bytes;
}

// A failed rewrite puts the old content back before it is reported.
StoreResult putBackAfter(const QByteArray &name, const QString &journal, const struct stat &made, QByteArrayView old,
                         Step failure)
{
    Stamp ignored;
    if (const Step back = rewrite(name, old, ignored); back.failed())
        return failed(reason(failure.error) + journalKept(journal));
    // The file is whole again: a journal that could not be removed would only offer the same bytes.
    removeJournal(journal, made);
    return failed(reason(failure.error));
}

// The old content goes to the journal before a byte of the file is touched.
StoreResult storeInPlace(const QString &path, const LockedFile &locked, const Content &content)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QByteArray old;
    if (const Step step = readAll(locked.file.fd(), locked.status.st_size, old); step.failed())
        return failed(reason(step.error));
    const QStringList places = journalPlaces(canonical);
    const bool beside = folderWritable(path);
    const QString journal = beside ? places.first() : places.last();
    if (const Step step = beside ? Step{} : makeStateFolder(); step.failed())
        return failed(reason(step.error));
    struct stat made;
    if (const Step step = writeJournal(journal, canonical, old, made); step.failed())
        return failed(reason(step.error));
    const QByteArray name = nativeName(canonical);
    Stamp written;
    if (const Step step = rewrite(name, wholeContent(content), written); step.failed())
        return putBackAfter(name, journal, made, old, step);
    // A journal left beside the new content would offer the old one as the
    // content of an interrupted save: the save is undone instead. Once removed,
    // a journal whose folder could not be synced can only come back with the old
    // content, which the next opening offers to put back or drop.
    if (const Step step = removeJournal(journal, made); step.failed() && QFileInfo::exists(journal))
        return putBackAfter(name, journal, made, old, step);
    return saved(written);
}

// The names of a file's extended attributes (its ACL among them); none on a
// file system that has none.
Step attributeNames(int fd, QByteArrayList &names)
{
    names.clear();
    QByteArray list;
    ssize_t size = 0;
    do {
        size = ::flistxattr(fd, nullptr, 0);
        if (size <= 0)
            return size == 0 || errno == ENOTSUP ? Step{} : lastError();
        list.resize(size);
        size = ::flistxattr(fd, list.data(), size_t(size));
    } while (size < 0 && errno == ERANGE);
    if (size < 0)
        return lastError();
    names = list.first(size).split('\0');
    names.removeAll(QByteArray());
    return {};
}

Step copyAttribute(int from, int to, const QByteArray &name)
{
    QByteArray value;
    ssize_t size = 0;
    do {
        size = ::fgetxattr(from, name.constData(), nullptr, 0);
        if (size < 0)
            return lastError();
        value.resize(size);
        size = ::fgetxattr(from, name.constData(), value.data(), size_t(size));
    } while (size < 0 && errno == ERANGE);
    if (size < 0)
        return lastError();
    return check(::fsetxattr(to, name.constData(), value.constData(), size_t(size), 0));
}

// Gives the new file the old one's owner and group, its extended attributes
// and ACL (a default ACL of the folder is not left on it), then its mode: a
// change of owner clears the set-user-ID and set-group-ID bits.
Step takeIdentity(int fd, int oldFd, const struct stat &old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        return lastError();
    QByteArrayList names;
    QByteArrayList inherited;
    if (const Step step = either(attributeNames(oldFd, names), attributeNames(fd, inherited)); step.failed())
        return step;
    for (const QByteArray &name : std::as_const(inherited)) {
        if (!names.contains(name) && ::fremovexattr(fd, name.constData()) != 0)
            return lastError();
    }
    for (const QByteArray &name : std::as_const(names)) {
        if (const Step step = copyAttribute(oldFd, fd, name); step.failed())
            return step;
    }
    return check(::fchmod(fd, old.st_mode & 07777));
}

// Writes the content from the file's start as it comes. Every few megabytes
// the system is asked to start putting what was written on the disk, while
// the rest is made, so that the sync at the end has little left to wait for.
Step writeContent(int fd, const Content &content)
{
    constexpr off_t writeBackStep = 8 << 20;
    Step step;
    off_t offset = 0;
    off_t writtenBack = 0;
    reach(SavePoint::BeforeWriting);
    content([&](QByteArrayView piece) {
        if (step.failed())
            return;
        step = writeAll(fd, piece, offset);
        offset += off_t(piece.size());
        if (offset == off_t(piece.size()))
            reach(SavePoint::Midway);
        if (offset - writtenBack >= writeBackStep) {
            // Only a hint: a failure to write the range back shows in the sync that follows.
            sync_file_range(fd, writtenBack, offset - writtenBack, SYNC_FILE_RANGE_WRITE);
            writtenBack = offset;
        }
    });
    return step;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A new file beside the one at name, under a hidden name, to take its place.
QByteArray newFilePrefix(const QByteArray &name)
{
    const QFileInfo file(QFile::decodeName(name));
    return nativeName(file.absolutePath() + QStringLiteral("/.") + file.fileName() + newFileInfix);
}

// Names the new file. Where no file was, it takes a name that nothing holds,
// as O_EXCL would: a file another program or user put there meanwhile is
// neither replaced nor written.
Step putInPlace(const QByteArray &from, const QByteArray &to, bool replacing)
{
    if (replacing)
        return check(::rename(from.constData(), to.constData()));
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // A file system that cannot refuse to replace: the look under the lock just before is all there is.
    return errno == EINVAL ? check(::rename(from.constData(), to.constData())) : lastError();
}

// Written whole and synced under another name, then named in the old file's
// place, so that the path holds the old file or the new one at any instant;
// the folder is synced so that the new name survives a power cut. Nothing when
// the old file's owner or attributes cannot be given to a new file.
std::optional<StoreResult> replace(const QByteArray &name, const Content &content, const LockedFile &old)
{
    MadeFile made;
    if (const Step step = makeFile(newFilePrefix(name), made); step.failed())
        return failed(reason(step.error));
    bool named = false;
    const auto removeUnnamed = qScopeGuard([&] {
        if (!named)
            ::unlink(made.name.constData());
    });
    // Holds the new file's lock once it is closed, until the save ends: a file
    // that was not there is locked from the moment it has its name.
    const Descriptor lock(::fcntl(made.file.fd(), F_DUPFD_CLOEXEC, 0));
    Step step = lock.isOpen() ? writeContent(made.file.fd(), content) : lastError();
    if (!step.failed() && old.file.isOpen() && takeIdentity(made.file.fd(), old.file.fd(), old.status).failed())
        return std::nullopt;
    if (!step.failed() && !old.file.isOpen())
        step = check(::fchmod(made.file.fd(), newFileMode()));
    if (!step.failed())
        step = check(::fsync(made.file.fd()));
    Stamp written;
    if (!step.failed())
        step = stampOfDescriptor(made.file.fd(), written);
    if (step = either(step, made.file.close()); step.failed())
        return failed(reason(step.error));
    reach(SavePoint::BeforeRenaming);
    if (step = putInPlace(made.name, name, old.file.isOpen()); step.failed())
        return step.error == EEXIST ? StoreResult{false, true, changedReason, stampOf(QFile::decodeName(name))}
                                    : failed(reason(step.error));
    named = true;
    if (step = syncFolder(folderOf(name)); step.failed())
        return failed(QStringLiteral("Le nouveau contenu est en place, mais son dossier n'a pas pu être écrit "
                                     "sur le disque (%1) : une coupure de courant pourrait le perdre.")
                          .arg(reason(step.error)));
    return saved(written);
}

// The name a new file takes: the file a symbolic link leads to, even one not made yet.
QByteArray replacedName(const QString &path)
{
    const QFileInfo file(path);
    if (file.exists())
        return nativeName(file.canonicalFilePath());
    return nativeName(file.isSymLink() ? file.symLinkTarget() : path);
}

StoreResult storeLocked(const QString &path, const Content &content, const Stamp *expected,
                        const LockedFile &locked)
{
    if (locked.status.st_mode != 0 && !S_ISREG(locked.status.st_mode))
        return failed(notRegular(locked.status.st_mode));
    const Stamp now = locked.file.isOpen() ? stampFrom(locked.status) : Stamp();
    if (expected && now != *expected)
        return StoreResult{false, true, changedReason, now};
    removeLeftoversOf(QFile::decodeName(replacedName(path)));
    if (!locked.file.isOpen())
        return *replace(replacedName(path), content, locked);
    // Written over, the file would leave the journal to offer an older content later.
    if (const auto journal = journalOf(QFileInfo(path).canonicalFilePath()))
        return failed(journalLeft(*journal));
    if (!rewritesInPlace(path, locked.status)) {
        if (auto replaced = replace(replacedName(path), content, locked))
            return *replaced;
    }
    return storeInPlace(path, locked, content);
}

}  // namespace

Stamp stampOf(const QString &path)
{
    struct stat st;
    return ::stat(nativeName(path).constData(), &st) == 0 ? stampFrom(st) : Stamp();
}

QString reason(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("Plus d'espace disponible sur le périphérique");
    case EFBIG: return QStringLiteral("Fichier trop volumineux");
    case EDQUOT: return QStringLiteral("Quota d'espace disque dépassé");
    case EACCES: return QStringLiteral("Permission refusée");
    case EPERM: return QStringLiteral("Opération non permise");
    case EROFS: return QStringLiteral("Système de fichiers en lecture seule");
    case EIO: return QStringLiteral("Erreur d'entrée-sortie");
    case ENOENT: return QStringLiteral("Aucun fichier ou dossier de ce nom");
    case EISDIR: return QStringLiteral("C'est un dossier");
    case ENOTDIR: return QStringLiteral("Un élément du chemin n'est pas un dossier");
    case ENAMETOOLONG: return QStringLiteral("Nom de fichier trop long");
    case ELOOP: return QStringLiteral("Trop de niveaux de liens symboliques");
    case EMFILE:
    case ENFILE: return QStringLiteral("Trop de fichiers ouverts");
    case ENOMEM: return QStringLiteral("Mémoire insuffisante");
    case EBUSY: return QStringLiteral("Périphérique ou ressource occupé");
    case ETXTBSY: return QStringLiteral("Fichier occupé");
    case ENXIO: return QStringLiteral("Périphérique ou adresse inexistant");
    case EXDEV: return QStringLiteral("Lien entre deux systèmes de fichiers impossible");
    }
    return QStringLiteral("Erreur du système n° %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}

InputFile::InputFile(const QString &path)
{
    const QByteArray name = nativeName(path);
    struct stat st;
    // Looked at first, so that no device or socket is even opened; opened
    // non-blocking, so that a FIFO put in the file's place meanwhile cannot hold the open.
    bool known = ::stat(name.constData(), &st) == 0;
    if (!known || S_ISREG(st.st_mode)) {
        m_fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = reason(errno);
            return;
        }
        known = ::fstat(m_fd, &st) == 0;
    }
    if (!known || !S_ISREG(st.st_mode)) {
        m_error = known ? notRegular(st.st_mode) : reason(errno);
        close();
        return;
    }
    m_stamp = stampFrom(st);
}

InputFile::~InputFile()
{
    close();
}

void InputFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

qint64 InputFile::read(char *to, qint64 n)
{
    ssize_t got;
    do
        got = ::read(m_fd, to, size_t(n));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        m_error = reason(errno);
    return got;
}

bool InputFile::changedSinceOpened() const
{
    Stamp now;
    return stampOfDescriptor(m_fd, now).failed() || now != m_stamp;
}

QString saveLosses(const QString &path)
{
    struct stat old;
    if (::stat(nativeName(path).constData(), &old) != 0 || !S_ISREG(old.st_mode) || !rewritesInPlace(path, old))
        return {};
    // Writing to a file clears these bits unless the writer is privileged.
    if (geteuid() != 0 && (old.st_mode & (S_ISUID | S_ISGID)))
        return QStringLiteral("le système lui retirera ses droits spéciaux (set-user-ID, set-group-ID)");
    return {};
}

StoreResult store(const QString &path, const Content &content, const Stamp *expected)
{
    const QByteArray name = nativeName(path);
    struct stat old;
    const bool exists = ::stat(name.constData(), &old) == 0;
    // A symbolic link in a loop, or a folder that cannot be searched, is no file to put a new one in place of.
    if (!exists && errno != ENOENT)
        return failed(reason(errno));
    if (exists && !S_ISREG(old.st_mode))
        return failed(notRegular(old.st_mode));
    // A file this process may not write is not replaced behind its back either.
    if (exists && faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
        return failed(reason(errno));
    LockedFile locked;
    if (const Step step = lockFile(name, locked); step.failed())
        return failed(step.error == EWOULDBLOCK ? busyReason : reason(step.error));
    return storeLocked(path, content, expected, locked);
}

bool hasJournal(const QString &path)
{
    return journalOf(QFileInfo(path).canonicalFilePath()).has_value();
}

namespace {

// The journal of the file at path, read under the file's lock: another
// instance may have put it back or dropped it meanwhile. Gives the reason
// when there is none to take.
QString lockJournal(const QString &canonical, LockedFile &locked, QString &journal, QByteArray &old, struct stat &known)
{
    const auto found = journalOf(canonical);
    if (!found)
        return {};
    if (const Step step = lockFile(nativeName(canonical), locked); step.failed())
        return step.error == EWOULDBLOCK ? busyReason : reason(step.error);
    const std::optional<QByteArray> content = journalContent(*found, canonical, &known);
    if (!locked.file.isOpen() || !content)
        return QStringLiteral("Le contenu d'avant n'a pas pu être relu ; le fichier est laissé tel qu'il est.");
    journal = *found;
    old = *content;
    return {};
}

}  // namespace

QString putBackJournal(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    LockedFile locked;
    QString journal;
    QByteArray old;
    struct stat known;
    if (const QString why = lockJournal(canonical, locked, journal, old, known); !why.isEmpty() || journal.isEmpty())
        return why;
    Stamp ignored;
    Step step = rewrite(nativeName(canonical), old, ignored);
    if (!step.failed())
        step = removeJournal(journal, known);
    return step.failed() ? reason(step.error) : QString();
}

QString dropJournal(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    LockedFile locked;
    QString journal;
    QByteArray old;
    struct stat known;
    if (const QString why = lockJournal(canonical, locked, journal, old, known); !why.isEmpty() || journal.isEmpty())
        return why;
    // A save cut short by a kill may have left the file's new bytes in the
    // system's cache only: they reach the disk before the journal goes, or a
    // power cut could leave a file that neither the user kept nor the journal holds.
    Step step = check(::fsync(locked.file.fd()));
    if (!step.failed())
        step = removeJournal(journal, known);
    return step.failed() ? reason(step.error) : QString();
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace DiskFile

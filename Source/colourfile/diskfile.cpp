#include "diskfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DiskFile {

namespace {

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

Stamp stampFrom(const struct stat &st)
{
    return Stamp{true, quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                 qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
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

// The error of the last failed call, or of a Qt call that left errno alone.
QString lastReason(const QFileDevice &file)
{
    return errno != 0 ? reason(errno) : file.errorString();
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

// Writes bytes at offset: 0 when all were written, else the errno of the failing call.
int writeAll(int fd, QByteArrayView bytes, off_t offset = 0)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, size_t(bytes.size() - done), offset + off_t(done));
        if (n < 0 && errno != EINTR)
            return errno;
        done += std::max<ssize_t>(n, 0);
    }
    return 0;
}

StoreResult failed(const QString &why)
{
    return StoreResult{false, why, {}};
}

// Room for the new text is reserved before the old text is touched, so that
// a full disk fails the save while the file is still whole.
int reserve(int fd, off_t oldSize, off_t newSize)
{
    if (newSize <= oldSize)
        return 0;
    const int error = posix_fallocate(fd, 0, newSize);
    if (error != 0 && ftruncate(fd, oldSize) != 0)
        return errno;
    return error;
}

// 0 on success, else the errno of the failing step.
int rewrite(int fd, off_t oldSize, QByteArrayView bytes)
{
    if (const int error = reserve(fd, oldSize, off_t(bytes.size())))
        return error;
    if (const int error = writeAll(fd, bytes))
        return error;
    if (ftruncate(fd, off_t(bytes.size())) != 0 || fsync(fd) != 0)
        return errno;
    return 0;
}

StoreResult storeInPlace(const QString &path, QByteArrayView bytes, const struct stat &old)
{
    const int fd = ::open(nativeName(path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(reason(errno));
    int error = rewrite(fd, old.st_size, bytes);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == EOPNOTSUPP || error == EINVAL)
        return failed(QStringLiteral("Le système de fichiers ne peut pas réserver la place du nouveau texte ; "
                                     "le fichier n'a pas été modifié."));
    return error == 0 ? StoreResult{true, {}, {}} : failed(reason(error));
}

// Gives the new file the old one's owner and group, then its mode: in that
// order, since a change of owner clears the set-user-ID and set-group-ID bits.
bool takeIdentity(int fd, const struct stat &old)
{
    return fchown(fd, old.st_uid, old.st_gid) == 0 && fchmod(fd, old.st_mode & 07777) == 0;
}

enum class Replaced { Done, Failed, CannotKeepIdentity };

// Writes the content from the file's start as it comes. Every few megabytes
// the system is asked to start putting what was written on the disk, while
// the rest is made, so that the sync at the end has little left to wait for.
// 0 when all was written, else the errno of the first failing call.
int writeContent(int fd, const Content &content)
{
    constexpr off_t writeBackStep = 8 << 20;
    int error = 0;
    off_t offset = 0;
    off_t writtenBack = 0;
    content([&](QByteArrayView piece) {
        if (error != 0)
            return;
        error = writeAll(fd, piece, offset);
        offset += off_t(piece.size());
        if (offset - writtenBack >= writeBackStep) {
            // Only a hint: a failure to write the range back shows in the sync that follows.
            sync_file_range(fd, writtenBack, offset - writtenBack, SYNC_FILE_RANGE_WRITE);
            writtenBack = offset;
        }
    });
    return error;
}

// The content whole, for a rewrite in place, which must know its size first.
QByteArray wholeContent(const Content &content)
{
    QByteArray bytes;
    content([&bytes](QByteArrayView piece) { bytes.append(piece); });
    return bytes;
}

Replaced replace(const QString &path, const Content &content, const struct stat *old, QString &why)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        why = lastReason(file);
        return Replaced::Failed;
    }
    // Written past Qt's buffer, so that every failure is seen with its errno.
    if (const int error = writeContent(file.handle(), content); error != 0 || fsync(file.handle()) != 0) {
        why = reason(error != 0 ? error : errno);
        file.cancelWriting();
        return Replaced::Failed;
    }
    if (old && !takeIdentity(file.handle(), *old)) {
        file.cancelWriting();
        return Replaced::CannotKeepIdentity;
    }
    errno = 0;
    if (!file.commit()) {
        why = lastReason(file);
        return Replaced::Failed;
    }
    return Replaced::Done;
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

StoreResult store(const QString &path, const Content &content)
{
    struct stat old;
    const bool exists = ::stat(nativeName(path).constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return failed(notRegular(old.st_mode));
    // A file this process may not write is not replaced behind its back either.
    if (exists && faccessat(AT_FDCWD, nativeName(path).constData(), W_OK, AT_EACCESS) != 0)
        return failed(reason(errno));
    StoreResult result{true, {}, {}};
    if (exists && rewritesInPlace(path, old)) {
        result = storeInPlace(path, wholeContent(content), old);
    } else {
        switch (replace(path, content, exists ? &old : nullptr, result.error)) {
        case Replaced::Done: break;
        case Replaced::Failed: return failed(result.error);
        case Replaced::CannotKeepIdentity: result = storeInPlace(path, wholeContent(content), old); break;
        }
    }
    if (result.ok)
        result.stamp = stampOf(path);
    return result;
}

}  // namespace DiskFile

#include "filesteps.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>

namespace DiskFile {

void (*savePointHook)(SavePoint) = nullptr;

Step lastError()
{
    return Step{errno};
}

Step check(int result)
{
    return result == 0 ? Step{} : lastError();
}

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

Descriptor::Descriptor(const QByteArray &name, int flags, mode_t mode)
    : m_fd(::open(name.constData(), flags | O_NOCTTY | O_CLOEXEC, mode))
{
}

Descriptor::~Descriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Step Descriptor::close()
{
    return check(::close(std::exchange(m_fd, -1)));
}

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

bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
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
Step writeAll(int fd, QByteArrayView bytes, off_t offset)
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

// Writes the content from the file's start as it comes. Every few megabytes
// the system is asked to start putting what was written on the disk, while
// the rest is made, so that the sync at the end has little left to wait for.
namespace {

// A test hook sees the file torn in the middle of the new content: with one
// set, the first piece goes in two writes, as after a short write of the
// system's, which the write loop goes on from. Without one it goes in one.
Step writeFirstPiece(int fd, QByteArrayView piece)
{
    const qsizetype part = savePointHook ? piece.size() / 2 : piece.size();
    const Step step = writeAll(fd, piece.first(part));
    reach(SavePoint::Midway);
    return step.failed() ? step : writeAll(fd, piece.sliced(part), off_t(part));
}

}  // namespace

Step writeContent(int fd, const Content &content)
{
    // Small enough that the disk starts early and stays busy while the rest is made.
    constexpr off_t writeBackStep = 4 << 20;
    Step step;
    off_t offset = 0;
    off_t writtenBack = 0;
    reach(SavePoint::BeforeWriting);
    content([&](QByteArrayView piece) {
        if (step.failed())
            return;
        step = offset == 0 ? writeFirstPiece(fd, piece) : writeAll(fd, piece, offset);
        offset += off_t(piece.size());
        if (offset - writtenBack >= writeBackStep) {
            // Only a hint: a failure to write the range back shows in the sync that follows.
            sync_file_range(fd, writtenBack, offset - writtenBack, SYNC_FILE_RANGE_WRITE);
            writtenBack = offset;
        }
    });
    return step;
}

// The content is handed on whole, as one piece, to be written as the others are.
Step rewrite(const QByteArray &name, QByteArrayView bytes, Stamp &written)
{
    Descriptor file(name, O_WRONLY);
    if (!file.isOpen())
        return lastError();
    Step step = reserve(file.fd(), bytes.size());
    if (!step.failed())
        step = writeContent(file.fd(), [bytes](const PieceSink &pieces) { pieces(bytes); });
    reach(SavePoint::Truncating);
    if (!step.failed())
        step = check(::ftruncate(file.fd(), off_t(bytes.size())));
    if (!step.failed())
        step = check(::fsync(file.fd()));
    if (!step.failed())
        step = stampOfDescriptor(file.fd(), written);
    return either(step, file.close());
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

}  // namespace DiskFile

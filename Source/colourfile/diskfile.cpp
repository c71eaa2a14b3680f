#include "diskfile.h"

#include "filelock.h"
#include "filesteps.h"
#include "savejournal.h"
#include "saveways.h"

#include <QFileInfo>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The unit's parts, each with its invariants at the head of its header:
// filesteps (the system calls), filelock (the lock), madefiles (the files a
// save makes), savejournal (the journal), fileidentity (owner, mode, ACL,
// attributes) and saveways (which way a save takes, and each way).

namespace DiskFile {

Stamp stampOf(const QString &path)
{
    struct stat st;
    return ::stat(nativeName(path).constData(), &st) == 0 ? stampFrom(st) : Stamp();
}

bool sameFile(const QString &one, const QString &other)
{
    const Stamp first = stampOf(one);
    const Stamp second = stampOf(other);
    return first.exists && second.exists && first.device == second.device && first.inode == second.inode;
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
    constexpr qint64 lately = 1'000'000'000;  // ns
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    m_writtenLately = qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec - m_stamp.modifiedNs < lately;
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
    if (::stat(nativeName(path).constData(), &old) != 0 || !S_ISREG(old.st_mode)
        || saveWay(path, &old) != SaveWay::InPlace)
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

LeftJournal::LeftJournal(const QString &path) : m_canonical(QFileInfo(path).canonicalFilePath())
{
    if (auto journal = journalOf(m_canonical))
        m_journal = std::make_unique<Journal>(std::move(*journal));
}

LeftJournal::~LeftJournal() = default;

QString LeftJournal::putBack()
{
    return settle(true);
}

QString LeftJournal::drop()
{
    return settle(false);
}

// Puts the journal's content back, or keeps the file as it is, then removes
// the journal; all under the file's lock. The journal's content is read
// there, once; removing it takes only the journal found, as long as its name
// still holds it: another instance may have settled it meanwhile.
QString LeftJournal::settle(bool putBack)
{
    if (!m_journal)
        return {};
    LockedFile locked;
    if (const Step step = lockFile(nativeName(m_canonical), locked); step.failed())
        return step.error == EWOULDBLOCK ? busyReason : reason(step.error);
    std::optional<Journal> journal;
    if (locked.file.isOpen())
        journal = putBack ? readJournal(m_journal->name, locked.status, true) : *m_journal;
    if (!journal)
        return QStringLiteral("Le contenu d'avant n'a pas pu être relu ; le fichier est laissé tel qu'il est.");
    Stamp ignored;
    // Kept as it is, the file may hold the bytes a save cut short by a kill
    // left in the system's cache only: they reach the disk before the journal
    // goes, or a power cut could leave a file that neither the user kept nor
    // the journal holds.
    Step step = putBack ? rewrite(nativeName(m_canonical), journal->old, ignored) : check(::fsync(locked.file.fd()));
    if (!step.failed())
        step = removeJournal(journal->name, journal->status);
    if (!step.failed())
        m_journal.reset();
    return step.failed() ? reason(step.error) : QString();
}

bool hasJournal(const QString &path)
{
    return LeftJournal(path).exists();
}

QString putBackJournal(const QString &path)
{
    return LeftJournal(path).putBack();
}

QString dropJournal(const QString &path)
{
    return LeftJournal(path).drop();
}

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace DiskFile

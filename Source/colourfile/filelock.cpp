#include "filelock.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>

namespace DiskFile {

const QString busyReason =
    QStringLiteral("Un autre enregistrement de ce fichier est en cours ; réessayez dans un instant.");
const QString changedReason = QStringLiteral("Le fichier a été modifié par un autre programme.");

namespace {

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

// Opened without waiting for a FIFO's other end.
Descriptor openToLock(const QByteArray &name)
{
    Descriptor file(name, O_RDONLY | O_NONBLOCK);
    if (!file.isOpen() && errno == EACCES)
        return Descriptor(name, O_WRONLY | O_NONBLOCK);
    return file;
}

}  // namespace

// A save that replaced the file while this one waited left the lock on the
// old file: the one there now is locked in turn, all within one wait.
Step lockFile(const QByteArray &name, LockedFile &locked)
{
    constexpr int tries = 50;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int n = 0; n < tries; ++n) {
        Descriptor file = openToLock(name);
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
        if (::stat(name.constData(), &there) == 0 && sameFile(there, opened)) {
            locked = LockedFile{std::move(file), there};
            return {};
        }
    }
    return Step{EWOULDBLOCK};
}

}  // namespace DiskFile

#pragma once

// The system calls of a save, one thin layer: each step gives the errno of
// its failing call, or none; a step never throws and never reports a failure
// as success. errno values stay below DiskFile's interface: callers outside
// get reason(). The tests fail these calls one at a time (syscallfaults.cpp).

#include "savebasics.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace DiskFile {

// The outcome of one step: 0 when it succeeded, else the errno of its failing call.
struct Step
{
    int error = 0;
    bool failed() const { return error != 0; }
};

Step lastError();
// A call that gives 0 on success and -1 with errno on failure.
Step check(int result);
// The first failure of two steps taken in turn.
Step either(Step first, Step then);

// Calls the tests' hook, when one is set, at a moment of a save.
void reach(SavePoint point);

QByteArray nativeName(const QString &path);
QByteArray folderOf(const QByteArray &name);

// A descriptor closed when it goes; close() says whether the close failed.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const QByteArray &name, int flags, mode_t mode = 0);
    ~Descriptor();
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    Step close();

private:
    int m_fd = -1;
};

Stamp stampFrom(const struct stat &st);
Step stampOfDescriptor(int fd, Stamp &stamp);
bool sameFile(const struct stat &one, const struct stat &other);
// Why a file that is no regular file is refused, in French.
QString notRegular(mode_t mode);

// A folder's entries (a name made, renamed or removed) reach the disk.
Step syncFolder(const QByteArray &folder);
// Writes bytes at offset.
Step writeAll(int fd, QByteArrayView bytes, off_t offset = 0);
// The file's bytes, up to its end.
Step readAll(int fd, qint64 size, QByteArray &bytes);
// Room for size bytes is reserved before they are written, so that a full
// disk fails early. A file system that cannot reserve room is written all the same.
Step reserve(int fd, qint64 size);
// Writes the content from the file's start as it comes, each piece once.
Step writeContent(int fd, const Content &content);
// Writes bytes as the whole content of the file at name, in place, and syncs
// it; written is the file then.
Step rewrite(const QByteArray &name, QByteArrayView bytes, Stamp &written);

}  // namespace DiskFile

#include "syscallfaults.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

int failingCall = 0;
int failure = 0;
int calls = 0;
std::vector<std::string> log;

// Whether this call is the one to fail; errno is then set.
bool failsNow(const char *what = nullptr)
{
    if (what)
        log.emplace_back(what);
    ++calls;
    if (failingCall == 0 || calls != failingCall)
        return false;
    errno = failure;
    return true;
}

}  // namespace

namespace SyscallFaults {

void failCall(int n, int error)
{
    failingCall = n;
    failure = error;
    calls = 0;
    log.clear();
}

int callsMade()
{
    return calls;
}

const std::vector<std::string> &callsLog()
{
    return log;
}

}  // namespace SyscallFaults

extern "C" {

int __real_fsync(int fd);
int __real_ftruncate(int fd, off_t size);
int __real_close(int fd);
int __real_rename(const char *from, const char *to);
ssize_t __real_pwrite(int fd, const void *bytes, size_t n, off_t offset);
int __real_posix_fallocate(int fd, off_t offset, off_t size);
int __real_unlink(const char *name);

int __wrap_fsync(int fd)
{
    struct stat st;
    const bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    return failsNow(folder ? "fsync folder" : "fsync file") ? -1 : __real_fsync(fd);
}

int __wrap_ftruncate(int fd, off_t size)
{
    return failsNow() ? -1 : __real_ftruncate(fd, size);
}

// A failed close still frees the descriptor, as the system's does.
int __wrap_close(int fd)
{
    if (!failsNow())
        return __real_close(fd);
    const int error = errno;
    __real_close(fd);
    errno = error;
    return -1;
}

int __wrap_rename(const char *from, const char *to)
{
    return failsNow("rename") ? -1 : __real_rename(from, to);
}

int __wrap_unlink(const char *name)
{
    return failsNow("unlink") ? -1 : __real_unlink(name);
}

ssize_t __wrap_pwrite(int fd, const void *bytes, size_t n, off_t offset)
{
    return failsNow() ? -1 : __real_pwrite(fd, bytes, n, offset);
}

// Gives the error number instead of setting errno, as the system's does.
int __wrap_posix_fallocate(int fd, off_t offset, off_t size)
{
    return failsNow() ? failure : __real_posix_fallocate(fd, offset, size);
}

}  // extern "C"

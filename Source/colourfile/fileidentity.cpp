/*
 * Checks, before a save writes, whether this process could hand a replacement file the old file's
 * owner, group and extended attributes and create files in its folder, then gives them to the new
 * file. takeIdentity works on two open descriptors in a set order: owner and group first, then the
 * attribute names read from both files, then the values copied by name, then the mode last. Lists
 * and values are each read in two calls, a size query then the read. The pair is repeated when the
 * data grew in between and the read failed with ERANGE.
 */
#include "fileidentity.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace DiskFile {

namespace {

// The effective group is checked first, then the supplementary groups. getgroups(0) gives their
// count and a second call fills them; a failing call gives -1, clamped to 0, which leaves an empty
// list that finds nothing.
bool inGroup(gid_t group)
{
    if (group == getegid())
        return true;
    std::vector<gid_t> groups(size_t(std::max(getgroups(0, nullptr), 0)));
    // The second call gives how many it filled, so the list is cut to that.
    groups.resize(size_t(std::max(getgroups(int(groups.size()), groups.data()), 0)));
    return std::find(groups.begin(), groups.end(), group) != groups.end();
}

// The names of a file's extended attributes (its ACL among them), read by
// list; none on a file system that has none.
template<typename List>
Step attributeNamesBy(List list, QByteArrayList &names)
{
    names.clear();
    QByteArray buffer;
    ssize_t size = 0;
    do {
        // With no buffer, list gives only the length needed. A length of 0 or ENOTSUP both yield
        // an empty list and no failure.
        size = list(nullptr, 0);
        if (size <= 0)
            return size == 0 || errno == ENOTSUP ? Step{} : lastError();
        buffer.resize(size);
        size = list(buffer.data(), size_t(size));
    } while (size < 0 && errno == ERANGE);
    if (size < 0)
        return lastError();
    // The names come back NUL-terminated, one after another. For example, "user.a\0user.b\0"
    // splits into "user.a", "user.b" and a trailing empty piece, which is removed on the next
    // line.
    names = buffer.first(size).split('\0');
    names.removeAll(QByteArray());
    return {};
}

Step attributeNames(int fd, QByteArrayList &names)
{
    return attributeNamesBy([fd](char *list, size_t size) { return ::flistxattr(fd, list, size); }, names);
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

}  // namespace

bool canGiveOwner(const struct stat &old)
{
    // Root may give any owner. Anyone else only keeps the owner when it already owns the file, and
    // may only set a group it belongs to.
    return geteuid() == 0 || (old.st_uid == geteuid() && inGroup(old.st_gid));
}

bool folderWritable(const QString &path)
{
    // The canonical path resolves symlinks, so the folder checked is the one holding the real
    // file. W_OK and X_OK are both needed to create and rename entries there, and AT_EACCESS
    // checks with the effective ids.
    const QByteArray folder = nativeName(QFileInfo(QFileInfo(path).canonicalFilePath()).absolutePath());
    return faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool canGiveAttributes(const QByteArray &name)
{
    if (geteuid() == 0)
        return true;
    QByteArrayList names;
    const auto list = [&name](char *list, size_t size) { return ::listxattr(name.constData(), list, size); };
    if (attributeNamesBy(list, names).failed())
        return false;
    // An empty list passes, so a file without attributes never blocks the save.
    return std::all_of(names.cbegin(), names.cend(), [](const QByteArray &attribute) {
        return attribute.startsWith("user.") || attribute.startsWith("system.posix_acl_");
    });
}

Step takeIdentity(int fd, int oldFd, const struct stat &old)
{
    // The owner is set before the mode, since a change of owner can clear the set-user-ID and
    // set-group-ID bits.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        return lastError();
    QByteArrayList names;
    QByteArrayList inherited;
    // Both lists are read before anything changes; either reports the first of the two failures.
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
    // 07777 keeps the permission, set-ID and sticky bits and drops the file-type bits.
    return check(::fchmod(fd, old.st_mode & 07777));
}

mode_t newFileMode()
{
    // umask can only be read by setting it, so the old mask is put straight back. A mask of 022
    // gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace DiskFile

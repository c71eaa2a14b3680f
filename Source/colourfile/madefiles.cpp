#include "madefiles.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace DiskFile {

namespace {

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

}  // namespace

bool isOwnFile(const struct stat &st)
{
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1;
}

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

}  // namespace DiskFile

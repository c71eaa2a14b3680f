#include "saveways.h"

#include "fileidentity.h"
#include "madefiles.h"
#include "savejournal.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace DiskFile {

namespace {

const QString newFileInfix = QStringLiteral(".kelvra-new.");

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
    // A file that may be written but not read cannot have its old content kept.
    if (const Step step = readAll(locked.file.fd(), locked.status.st_size, old); step.failed())
        return failed(reason(step.error == EBADF ? EACCES : step.error));
    const QStringList places = journalPlaces(canonical);
    const bool beside = folderWritable(path);
    const QString journal = beside ? places.first() : places.last();
    if (const Step step = beside ? Step{} : makeStateFolder(); step.failed())
        return failed(reason(step.error));
    struct stat made;
    if (const Step step = writeJournal(journal, canonical, old, made); step.failed())
        return failed(reason(step.error));
    // Without its pointer, the journal is still found from the names beside it.
    if (beside && locked.status.st_nlink > 1)
        pointToJournal(journal);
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

// Written whole and synced under another name, given the old file's identity
// when there is one, then named in its place, so that the path holds the old
// file or the new one at any instant; the folder is synced so that the new
// name survives a power cut.
StoreResult replace(const QByteArray &name, const Content &content, const LockedFile &old)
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
    if (!step.failed())
        step = old.file.isOpen() ? takeIdentity(made.file.fd(), old.file.fd(), old.status)
                                 : check(::fchmod(made.file.fd(), newFileMode()));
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

// The name a new file takes: the file a symbolic link leads to, even one not
// made yet, when the link is the user's own. One that another user put there
// is not followed to make a file where they chose (as the system does in
// folders with the sticky bit): the new file then finds its name taken.
QByteArray replacedName(const QString &path)
{
    const QFileInfo file(path);
    if (file.exists())
        return nativeName(file.canonicalFilePath());
    struct stat link;
    const bool ownLink = ::lstat(nativeName(path).constData(), &link) == 0 && S_ISLNK(link.st_mode)
        && link.st_uid == geteuid();
    return nativeName(ownLink ? file.symLinkTarget() : path);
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

}  // namespace

StoreResult failed(const QString &why)
{
    return StoreResult{false, false, why, {}};
}

StoreResult saved(const Stamp &stamp)
{
    return StoreResult{true, false, {}, stamp};
}

SaveWay saveWay(const QString &path, const struct stat *old)
{
    if (!old)
        return SaveWay::NewFile;
    const bool keepsAll = old->st_nlink == 1 && canGiveOwner(*old) && canGiveAttributes(nativeName(path));
    return keepsAll && folderWritable(path) ? SaveWay::Replace : SaveWay::InPlace;
}

StoreResult storeLocked(const QString &path, const Content &content, const Stamp *expected, const LockedFile &locked)
{
    if (locked.status.st_mode != 0 && !S_ISREG(locked.status.st_mode))
        return failed(notRegular(locked.status.st_mode));
    const Stamp now = locked.file.isOpen() ? stampFrom(locked.status) : Stamp();
    if (expected && now != *expected)
        return StoreResult{false, true, changedReason, now};
    const QByteArray name = replacedName(path);
    removeLeftoversOf(QFile::decodeName(name));
    // Written over, the file would leave the journal to offer an older content later.
    if (const auto journal = locked.file.isOpen() ? journalOf(QFile::decodeName(name)) : std::nullopt)
        return failed(journalLeft(journal->name));
    switch (saveWay(path, locked.file.isOpen() ? &locked.status : nullptr)) {
    case SaveWay::NewFile:
    case SaveWay::Replace:
        return replace(name, content, locked);
    case SaveWay::InPlace:
        break;
    }
    return storeInPlace(path, locked, content);
}

}  // namespace DiskFile

#include "savejournal.h"

#include "filelock.h"
#include "madefiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DiskFile {

const QString journalInfix = QStringLiteral(".kelvra-journal");

namespace {

const QByteArray journalMark = "kelvra-journal 1\n";
const QString stateJournalSuffix = QStringLiteral(".journal");
const QString journalPointerSuffix = QStringLiteral(".journal-where");

QString hashOf(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The file in the state folder that names a journal beside a file with several names.
QString pointerTo(const QString &journal)
{
    return stateFolder() + u'/' + hashOf(journal) + journalPointerSuffix;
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

// The journals in folder whose names end with suffix (and begin with prefix).
QStringList journalsIn(const QString &folder, const QString &prefix, const QString &suffix)
{
    QStringList found;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.startsWith(prefix) && entry.endsWith(suffix))
            found << folder + u'/' + entry;
    }
    return found;
}

// The journals the pointers in the state folder name. A pointer is only a
// hint: what it names is taken only as any journal of the file would be.
QStringList pointedJournals()
{
    QStringList journals;
    for (const QString &pointer : journalsIn(stateFolder(), QString(), journalPointerSuffix)) {
        const Descriptor opened(nativeName(pointer), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        struct stat st;
        QByteArray name;
        if (opened.isOpen() && ::fstat(opened.fd(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= PATH_MAX
            && !readAll(opened.fd(), st.st_size, name).failed())
            journals << QFile::decodeName(name);
    }
    return journals;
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

}  // namespace

std::optional<Journal> readJournal(const QString &name, const struct stat &file, bool withOld)
{
    // Not followed nor waited on: a link or a FIFO put at its name is no journal.
    Descriptor opened(nativeName(name), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    struct stat st;
    if (!opened.isOpen() || ::fstat(opened.fd(), &st) != 0 || !trustedJournal(st, file))
        return std::nullopt;
    QFile journal;
    if (!journal.open(opened.fd(), QIODevice::ReadOnly) || journal.read(journalMark.size()) != journalMark)
        return std::nullopt;
    const qsizetype pathSize = journal.readLine(24).trimmed().toLongLong();
    const QByteArray path = journal.read(pathSize);
    bool sized = false;
    const qint64 oldSize = journal.readLine(24).trimmed().toLongLong(&sized);
    struct stat named;
    if (path.size() != pathSize || !sized || oldSize < 0 || st.st_size - journal.pos() != oldSize
        || ::stat(nativeName(QString::fromUtf8(path)).constData(), &named) != 0 || !sameFile(named, file))
        return std::nullopt;
    QByteArray old = withOld ? journal.readAll() : QByteArray();
    if (withOld && old.size() != oldSize)
        return std::nullopt;
    return Journal{name, old, st};
}

QString stateFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = QDir::isAbsolutePath(state) ? state : QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/kelvracolor");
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

// Where the journal of a file may be: beside it, under a hidden name, or in
// the user's state folder when the file's folder cannot be written.
QStringList journalPlaces(const QString &canonical)
{
    const QFileInfo file(canonical);
    return {file.absolutePath() + QStringLiteral("/.") + file.fileName() + journalInfix,
            stateFolder() + u'/' + hashOf(canonical) + stateJournalSuffix};
}

// The journal of the name first, then of its other names beside it, in the
// state folder, and beside them in other folders, as the state folder's pointers name.
std::optional<Journal> journalOf(const QString &canonical, bool withOld)
{
    struct stat file;
    if (canonical.isEmpty() || ::stat(nativeName(canonical).constData(), &file) != 0)
        return std::nullopt;
    QStringList candidates = journalPlaces(canonical);
    if (file.st_nlink > 1) {
        candidates += journalsIn(QFileInfo(canonical).absolutePath(), QStringLiteral("."), journalInfix);
        candidates += journalsIn(stateFolder(), QString(), stateJournalSuffix);
        candidates += pointedJournals();
    }
    for (const QString &candidate : std::as_const(candidates)) {
        if (auto journal = readJournal(candidate, file, withOld))
            return journal;
    }
    return std::nullopt;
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
    if (const Step step = syncFolder(folderOf(name)); step.failed())
        return step;
    // The pointer goes too, as far as it can: one that outlives its journal names nothing.
    const QByteArray pointer = nativeName(pointerTo(journal));
    if (::lstat(pointer.constData(), &there) == 0 && ::unlink(pointer.constData()) == 0)
        syncFolder(folderOf(pointer));
    return {};
}

// Not synced: a pointer lost or cut short by a power cut names nothing, and
// the journal is still found from the names beside it.
Step pointToJournal(const QString &journal)
{
    // A state folder root made in a user's home (a run that kept the user's
    // HOME) would refuse that user's own journals.
    if (geteuid() == 0)
        return {};
    if (const Step step = makeStateFolder(); step.failed())
        return step;
    const QByteArray pointer = nativeName(pointerTo(journal));
    MadeFile part;
    if (const Step step = makeFile(pointer + '.', part); step.failed())
        return step;
    Step step = writeAll(part.file.fd(), nativeName(journal));
    step = either(step, part.file.close());
    if (!step.failed())
        step = check(::rename(part.name.constData(), pointer.constData()));
    if (step.failed())
        ::unlink(part.name.constData());
    return step;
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

}  // namespace DiskFile

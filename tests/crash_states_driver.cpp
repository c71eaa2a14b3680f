// What scripts/crash-states runs: one save through the library, under strace,
// and the library's own recovery over each state a crash could leave. Not a
// test of its own.
//
//   save FILE NEW        saves the colour file read from NEW as FILE
//   interrupt FILE NEW   the same save, cut short midway through rewriting
//                        FILE in place, as a kill would: it leaves the journal
//   put-back FILE        puts the journal of FILE back
//   drop FILE            drops the journal of FILE
//   stand-in FAULT FILE NEW   a small save of NEW as FILE, by hand, with a
//                        planted fault (see standIn), to check the checker
//   recover FILE         for each line read: opens FILE as the editor does,
//                        putting back a journal it offers, and prints what
//                        FILE then holds
//
// A save that succeeds writes "saved" to its standard output, a call the
// checker finds in the record: from there on only the new content may stand.

#include "colorwriter.h"
#include "savescene.h"

#include <QFileInfo>

#include <cstdio>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

int reportSaved(const QString &error)
{
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return ::write(STDOUT_FILENO, "saved\n", 6) == 6 ? 0 : 1;
}

int save(const QString &path, const QString &now)
{
    const DiskFile::StoreResult result = writeColorFile(tableOf(readBytes(now), path), path);
    return reportSaved(result.ok ? QString() : result.error);
}

int interrupt(const QString &path, const QString &now)
{
    DiskFile::savePointHook = [](DiskFile::SavePoint point) {
        if (point == DiskFile::SavePoint::Midway)
            _exit(3);
    };
    return save(path, now);
}

// The bytes at path as one line: "-" when there is no file there.
QByteArray heldBytes(const QString &path)
{
    return QFileInfo::exists(path) ? readBytes(path).toHex() : QByteArray("-");
}

// One line per state: the file's bytes, whether a journal is still offered,
// and the reason recovery gave when it failed.
int recover(const QString &path)
{
    for (std::string line; std::getline(std::cin, line);) {
        QString error;
        if (DiskFile::hasJournal(path))
            error = DiskFile::putBackJournal(path);
        std::cout << heldBytes(path).constData() << ' ' << (DiskFile::hasJournal(path) ? '1' : '0') << ' '
                  << error.simplified().toStdString() << std::endl;
    }
    return 0;
}

// ---- The stand-in save ---------------------------------------------------------

bool syncName(const QByteArray &name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// What a careless save leaves out of writing a new file and naming it.
struct Omits
{
    bool fileSync = false;
    bool folderSync = false;
};

// Writes bytes under a name of their own, then names them name in its folder.
bool writeAndName(const QByteArray &name, const QByteArray &folder, const QByteArray &bytes, Omits omits)
{
    const QByteArray part = name + ".part";
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool done = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (!omits.fileSync)
        done = done && ::fsync(fd) == 0;
    done = ::close(fd) == 0 && done && ::rename(part.constData(), name.constData()) == 0;
    return done && (omits.folderSync || syncName(folder));
}

// The library's journal layout, so that its own recovery reads it: a mark, the
// file's path with its length first, the old size, then the old content.
QByteArray journalOf(const QByteArray &name, const QByteArray &old)
{
    return "kelvra-journal 1\n" + QByteArray::number(name.size()) + '\n' + name + QByteArray::number(old.size())
        + '\n' + old;
}

bool removeJournal(const QByteArray &journal, const QByteArray &folder)
{
    return ::unlink(journal.constData()) == 0 && syncName(folder);
}

// The old content kept in a journal beside the file, then the file rewritten.
bool standInInPlace(const QString &fault, const QByteArray &name, const QByteArray &folder, const QByteArray &now)
{
    const QByteArray journal = folder + "/." + QFileInfo(QFile::decodeName(name)).fileName().toUtf8()
        + ".kelvra-journal";
    const Omits omits{fault == "journal-unsynced", fault == "journal-folder-unsynced"};
    if (!writeAndName(journal, folder, journalOf(name, readBytes(QFile::decodeName(name))), omits))
        return false;
    const int fd = ::open(name.constData(), O_WRONLY);
    bool done = ::pwrite(fd, now.constData(), size_t(now.size()), 0) == now.size()
        && ::ftruncate(fd, off_t(now.size())) == 0;
    const bool early = fault == "journal-removed-early";
    if (early)
        done = done && removeJournal(journal, folder);
    done = done && ::fsync(fd) == 0;
    return ::close(fd) == 0 && done && (early || removeJournal(journal, folder));
}

// Faults a careless change would make: no-file-sync and no-folder-sync in a
// replace; journal-unsynced, journal-folder-unsynced and journal-removed-early
// in a rewrite in place (any fault's name that starts with "journal", or
// "in-place"); "replace" for none.
int standIn(const QString &fault, const QString &path, const QString &now)
{
    const QByteArray name = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    const QByteArray folder = QFile::encodeName(QFileInfo(path).canonicalPath());
    const bool inPlace = fault.startsWith("journal") || fault == "in-place";
    const bool done = inPlace ? standInInPlace(fault, name, folder, readBytes(now))
                              : writeAndName(name, folder, readBytes(now),
                                             Omits{fault == "no-file-sync", fault == "no-folder-sync"});
    return reportSaved(done ? QString() : QStringLiteral("failed"));
}

}  // namespace

int main(int argc, char *argv[])
{
    const QStringList args = [&] {
        QStringList list;
        for (int n = 1; n < argc; ++n)
            list << QFile::decodeName(argv[n]);
        return list;
    }();
    const QString mode = args.value(0);
    if (mode == "save" && args.size() == 3)
        return save(args[1], args[2]);
    if (mode == "interrupt" && args.size() == 3)
        return interrupt(args[1], args[2]);
    if (mode == "put-back" && args.size() == 2)
        return reportSaved(DiskFile::putBackJournal(args[1]));
    if (mode == "drop" && args.size() == 2)
        return reportSaved(DiskFile::dropJournal(args[1]));
    if (mode == "stand-in" && args.size() == 4)
        return standIn(args[1], args[2], args[3]);
    if (mode == "recover" && args.size() == 2)
        return recover(args[1]);
    std::fprintf(stderr, "usage: see %s\n", __FILE__);
    return 2;
}

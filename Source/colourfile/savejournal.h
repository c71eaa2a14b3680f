#pragma once

// The journal of a save in place: the file's old content, kept until the
// rewrite is whole and synced, so that a save cut short at any instant can be
// undone. A journal holds a mark, the canonical path of the name it was
// written for (its length first), the old size, then the old content. It is
// written, synced and renamed into place whole, so a journal that exists is
// whole. It lies beside the file, under a hidden name, or in the user's state
// folder when the file's folder cannot be written; it is found from every
// name of the file in those folders, by the file's identity, and, through a
// pointer in the state folder, from names in other folders. A journal is
// taken only from a user who could have written the file, and only when
// nobody else could have written the journal.

#include "filesteps.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

#include <sys/stat.h>

namespace DiskFile {

extern const QString journalInfix;  // what follows ".NAME" in a journal's name beside its file

QString stateFolder();
// The state folder made when missing, with its parents, each private; it must be the user's own.
Step makeStateFolder();

// Where a save of the file at canonical writes its journal: beside it, or
// in the state folder.
QStringList journalPlaces(const QString &canonical);

// A journal, with its status when read.
struct Journal
{
    QString name;
    QByteArray old;  // read only when asked for
    struct stat status;
};

// The journal that holds the old content of the file at canonical, under
// any of its names, when there is a whole and trusted one. Its old content
// is read only withOld, as putting it back does under the file's lock.
std::optional<Journal> journalOf(const QString &canonical, bool withOld = false);

// The journal at name, when it is whole, trusted, and was written for a
// name of the file whose status is file; its old content only when asked.
std::optional<Journal> readJournal(const QString &name, const struct stat &file, bool withOld);

// Writes and syncs the journal under a name of its own, names it, then
// syncs its folder; written is the journal then.
Step writeJournal(const QString &journal, const QString &canonical, QByteArrayView old, struct stat &written);
// Names the journal beside a file with several names in a pointer in the
// state folder, so that the file opened by a name in another folder finds it.
// A save by root makes none.
Step pointToJournal(const QString &journal);
// Removes the journal, as long as its name still holds the one written or
// read, and its pointer.
Step removeJournal(const QString &journal, const struct stat &known);

// What a failed save says of a journal it could not remove, and of one an
// earlier save left, in French.
QString journalKept(const QString &journal);
QString journalLeft(const QString &journal);

}  // namespace DiskFile

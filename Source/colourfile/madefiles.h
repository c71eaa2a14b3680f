#pragma once

// The files a save makes: content is only ever written into a file this save
// has just made itself, under a name no file had (mkostemp opens with
// O_EXCL), private, and seen to be this user's with no other name before its
// first byte. A file or link another user put at a name a save uses never
// gets a byte. Each stays locked while the save runs, so that another save
// does not take it for a leftover; what an interrupted save left is removed
// only under the file's lock, and only when it is plainly this user's.

#include "filesteps.h"

#include <QByteArray>
#include <QStringList>

#include <sys/stat.h>

namespace DiskFile {

struct MadeFile
{
    Descriptor file;
    QByteArray name;
};

// A regular file of this user's with one name.
bool isOwnFile(const struct stat &st);

// Makes a new private file whose name is prefix and six random characters.
Step makeFile(const QByteArray &prefix, MadeFile &made);

// Removes the working files interrupted saves left in folder under names
// that are one of prefixes followed by mkostemp's six characters (or "part",
// the fixed name earlier versions of this program used), when each is this
// user's, has one name and no running save holds it. Called under the lock.
void removeLeftovers(const QString &folder, const QStringList &prefixes);

}  // namespace DiskFile

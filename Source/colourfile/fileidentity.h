#pragma once

// A file's identity beyond its bytes: owner, group, mode, ACL and extended
// attributes. A new file that takes an old one's place gets all of it, or the
// save does not put it in place; what a new file could not get is known
// before a byte is written (see saveways.h).

#include "filesteps.h"

#include <QByteArrayList>
#include <QString>

#include <sys/stat.h>

namespace DiskFile {

// Whether this process may give a new file the old one's owner and group.
bool canGiveOwner(const struct stat &old);
// Whether this process may make and rename files in the folder of the file at path.
bool folderWritable(const QString &path);
// Whether a new file made by this process could get every attribute of the
// file at name: an unprivileged process sets only user attributes and ACLs.
bool canGiveAttributes(const QByteArray &name);

// Gives the new file at fd the old one's owner and group, its extended
// attributes and ACL, removing those the folder gave it that the old one did
// not have (a default ACL, say), then its mode.
Step takeIdentity(int fd, int oldFd, const struct stat &old);

// The mode a file made anew gets: what the umask lets through of 0666.
mode_t newFileMode();

}  // namespace DiskFile

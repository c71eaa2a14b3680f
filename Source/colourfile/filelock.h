#pragma once

// The lock every save of this program holds on the file it writes: an
// exclusive flock on the file the path leads to. A save waits for it a
// little, then fails; a save that waited while another replaced the file
// locks the file that is there now. Invariant: once lockFile succeeds with an
// open file, the name leads to the locked inode (device and inode compared).

#include "filesteps.h"

#include <QString>

#include <sys/stat.h>

namespace DiskFile {

extern const QString busyReason;
extern const QString changedReason;

// The file a name leads to, open and locked, with its status; not open when
// there is none, or when it is no regular file (status says what it is).
struct LockedFile
{
    Descriptor file;
    struct stat status = {};
};

// EWOULDBLOCK when other saves held the lock for the whole wait. A file this
// process may write but not read is opened for writing only, to be locked.
Step lockFile(const QByteArray &name, LockedFile &locked);

}  // namespace DiskFile

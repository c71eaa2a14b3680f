#pragma once

// The ways a save takes, chosen once, before a byte is written, by saveWay:
// - NewFile: no file is there; a new one, written whole and synced under a
//   name of its own, takes the name only while nothing holds it;
// - Replace: the same, given the old file's owner, group, mode, ACL and
//   attributes, then renamed over it;
// - InPlace: a file a new one could not stand for (other names, another
//   owner, attributes only a privileged process could give, a folder that
//   cannot be written) has its old content copied to a journal, then is
//   rewritten. Each way builds the content once.

#include "filelock.h"

#include <QString>

#include <sys/stat.h>

namespace DiskFile {

StoreResult failed(const QString &why);
StoreResult saved(const Stamp &stamp);

enum class SaveWay { NewFile, Replace, InPlace };

// The way a save of the file at path takes; old is the file there, if any.
SaveWay saveWay(const QString &path, const struct stat *old);

// Stores content as the file at path, whose lock is held (see store()).
StoreResult storeLocked(const QString &path, const Content &content, const Stamp *expected, const LockedFile &locked);

}  // namespace DiskFile

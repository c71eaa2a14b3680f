#pragma once

#include "savebasics.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

// The file system under reading and writing: regular files only, the stamp
// that tells whether another program changed a file, and a save that either
// reaches the disk whole, keeping what belonged to the old file, or fails
// with the system's reason in French. A save interrupted at any instant (a
// kill, a power cut) leaves the old or the new content at the file's path, or
// the old content in a journal that the next opening offers to put back.
namespace DiskFile {

// A regular file open for reading. FIFOs, devices, folders and sockets are
// refused at once, without waiting for a writer or reading without end.
class InputFile
{
public:
    explicit InputFile(const QString &path);
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Why the file could not be opened or read.
    QString error() const { return m_error; }
    const Stamp &stamp() const { return m_stamp; }
    // Reads up to n bytes: 0 at the end, -1 on failure.
    qint64 read(char *to, qint64 n);
    // Whether the file was changed (rewritten, grown, cut) since it was opened.
    bool changedSinceOpened() const;
    // Whether it was written less than a second before it was opened. Its
    // stamp is set when a write starts: the bytes of a write begun before the
    // opening may still be landing while it is read, unseen by the stamp.
    bool writtenLately() const { return m_writtenLately; }

private:
    void close();

    int m_fd = -1;
    QString m_error;
    Stamp m_stamp;
    bool m_writtenLately = false;
};

// What a save to path could not keep of the file there, in French; empty
// when a save keeps everything.
QString saveLosses(const QString &path);

// Stores content as the whole content of the file at path. Replaces the file
// with a new one, written as the content comes, that gets the old one's owner,
// group, mode, ACL and extended attributes, and syncs its folder. A file with
// several names, one whose owner or attributes could not be given to a new
// file, or one in a folder this process cannot write is rewritten in place,
// its old content first copied to a journal.
// The save holds a lock on the file, taken by every save of this program; a
// second save waits briefly, then fails. When expected is given, a file that
// is no longer that one (checked under the lock, right before writing) is not
// written and the result says changedOnDisk. On failure the old file is left
// as it was, or put back from its journal; only a folder that could not be
// synced once the new file took the old one's place leaves the new content,
// and the reason says so. A file whose journal an interrupted save left is
// not saved until the journal is put back or dropped.
StoreResult store(const QString &path, const Content &content, const Stamp *expected = nullptr);

// The journal an interrupted save of a file left: the file's content before
// that save. Looked for once, from the file's canonical path worked out once,
// reading only the journal's head; then put back or dropped as found, under
// the file's lock, so that another instance that settled it meanwhile is not
// undone.
struct Journal;
class LeftJournal
{
public:
    explicit LeftJournal(const QString &path);
    ~LeftJournal();
    LeftJournal(const LeftJournal &) = delete;
    LeftJournal &operator=(const LeftJournal &) = delete;

    bool exists() const { return m_journal != nullptr; }
    // Puts the journal's content back as the file's, then removes the
    // journal. The reason in French on failure, else an empty text.
    QString putBack();
    // Removes the journal, keeping the file as it is.
    QString drop();

private:
    QString settle(bool putBack);

    QString m_canonical;
    std::unique_ptr<Journal> m_journal;
};

// The same, each at once.
bool hasJournal(const QString &path);
QString putBackJournal(const QString &path);
QString dropJournal(const QString &path);

// A file-size limit (ulimit -f) makes the system end a program whose write
// goes past it; ignored, the write fails with "Fichier trop volumineux" and
// the save says so. Called once at start.
void ignoreFileSizeSignal();

}  // namespace DiskFile

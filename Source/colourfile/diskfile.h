#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <functional>

// The file system under reading and writing: regular files only, the stamp
// that tells whether another program changed a file, and a save that either
// reaches the disk whole, keeping what belonged to the old file, or fails
// with the system's reason in French.
namespace DiskFile {

// What a file on disk was at one moment. Another program that rewrites the
// file, or puts another file in its place, changes it.
struct Stamp
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    friend bool operator==(const Stamp &, const Stamp &) = default;
};

// The stamp of the file a path names now (following symbolic links).
Stamp stampOf(const QString &path);

// The system's reason for an errno value, in French.
QString reason(int error);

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

private:
    void close();

    int m_fd = -1;
    QString m_error;
    Stamp m_stamp;
};

// What a save to path could not keep of the file there, in French; empty
// when a save keeps everything.
QString saveLosses(const QString &path);

struct StoreResult
{
    bool ok = false;
    QString error;  // the system's reason, in French, when !ok
    Stamp stamp;    // the file as written, when ok
};

// What a save writes: a function that hands its bytes, in pieces and in
// order, to the sink it is given. It may be called more than once and must
// give the same bytes each time.
using PieceSink = std::function<void(QByteArrayView)>;
using Content = std::function<void(const PieceSink &)>;

// Stores content as the whole content of the file at path. Replaces the file
// with a new one, written as the content comes, that gets the old one's owner,
// group and mode; a file with several names, or one whose owner could not be
// given back, is rewritten in place, after the room for it has been reserved.
// On failure the old file is left as it was.
StoreResult store(const QString &path, const Content &content);

}  // namespace DiskFile

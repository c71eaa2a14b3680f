#pragma once
// What every step of a save speaks of: a file's stamp, the content as pieces, the system's
// reasons and the moments tests stop a save at. Below the save's units and its public header.
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <functional>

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
// Whether two paths name one file now, by any of its names (links included).
bool sameFile(const QString &one, const QString &other);

// The system's reason for an errno value, in French.
QString reason(int error);

struct StoreResult
{
    bool ok = false;
    // The file was not the one the save expected: another program changed it
    // since. Nothing was written; stamp is the file as it is now.
    bool changedOnDisk = false;
    QString error;  // the reason, in French, when !ok
    Stamp stamp;    // the file as written, when ok
};

// What a save writes: a function that hands its bytes, in pieces and in
// order, to the sink it is given. It may be called more than once and must
// give the same bytes each time.
using PieceSink = std::function<void(QByteArrayView)>;
using Content = std::function<void(const PieceSink &)>;

// The moments of a save at which tests stop it, as a kill would.
enum class SavePoint { BeforeWriting, Midway, Truncating, BeforeRenaming, RemovingJournal };
// Called at each of those moments when set. Only tests set it.
extern void (*savePointHook)(SavePoint);

}  // namespace DiskFile

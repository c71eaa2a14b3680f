#pragma once

// What the save tests and the kill campaign share: files set up for each way
// a save can take, and child processes that save them as another user.

#include "colorreader.h"
#include "diskfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Gives a file a second name, as a hard link.
inline bool addHardLink(const QString &path, const QString &other)
{
    return ::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0;
}

// A colour file of about the given size, as the writer lays it out; its
// entries are named from name.
inline QByteArray colourFile(qsizetype size, const QByteArray &name = "Entree")
{
    QByteArray bytes = "# essai\r\n\r\n\r\n[Couleurs]\r\n";
    for (int n = 0; bytes.size() < size; ++n)
        bytes += name + QByteArray::number(n) + "=1, 22, 133, " + QByteArray::number(n % 256) + "\r\n";
    return bytes;
}

// A table read from bytes, to be saved at path.
inline ColorTable tableOf(const QByteArray &bytes, const QString &path)
{
    ColorTable table;
    readColorText(bytes, table);
    table.path = path;
    return table;
}

// A child process that runs some work, as another user when one is given
// (with the group of the same number, or the one given), and tells what the
// work gave back.
struct Child
{
    pid_t pid = -1;
    int channel = -1;
};

inline Child startChild(uid_t user, const std::function<QByteArray()> &work, gid_t group = gid_t(-1))
{
    if (group == gid_t(-1))
        group = gid_t(user);
    int channel[2];
    if (pipe(channel) != 0)
        qFatal("no pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(channel[0]);
        if (user != 0 && (setgroups(1, &group) != 0 || setresgid(group, group, group) != 0
                          || setresuid(user, user, user) != 0))
            _exit(2);
        const QByteArray said = work();
        const bool told = ::write(channel[1], said.constData(), size_t(said.size())) == said.size();
        _exit(told ? 0 : 1);
    }
    ::close(channel[1]);
    return Child{pid, channel[0]};
}

struct ChildEnd
{
    int signal = 0;  // the signal that ended it, if one did
    QByteArray said;
};

inline ChildEnd finishChild(const Child &child)
{
    ChildEnd end;
    char piece[256];
    for (ssize_t got; (got = ::read(child.channel, piece, sizeof piece)) > 0;)
        end.said.append(piece, got);
    ::close(child.channel);
    int status = 0;
    waitpid(child.pid, &status, 0);
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

inline ChildEnd inChild(uid_t user, const std::function<QByteArray()> &work, gid_t group = gid_t(-1))
{
    return finishChild(startChild(user, work, group));
}

// A file to save in one of the ways a save can take, with the user the save
// runs as (0: this process). Every way but the first needs root.
struct SaveScene
{
    QTemporaryDir dir;
    QString path;
    QString otherName;  // a second name of the file, when it has one
    uid_t user = 0;
    bool ready = false;

    static constexpr uid_t nobody = 65534;

    SaveScene(const QString &way, const QByteArray &old)
    {
        const QString folder = dir.filePath("dossier");
        path = folder + "/couleurs.ini";
        const QByteArray name = QFile::encodeName(path);
        const QByteArray folderName = QFile::encodeName(folder);
        if (::chmod(QFile::encodeName(dir.path()).constData(), 0755) != 0 || !QDir().mkdir(folder)
            || !writeBytes(path, old))
            return;
        if (way == "several names") {
            otherName = folder + "/autre.ini";
            ready = addHardLink(path, otherName);
        } else if (way == "another owner") {
            user = nobody;
            ready = geteuid() == 0 && ::chmod(folderName.constData(), 0777) == 0
                && ::chown(name.constData(), 4321, 4321) == 0 && ::chmod(name.constData(), 0666) == 0;
        } else if (way == "unwritable folder") {
            user = nobody;
            ready = geteuid() == 0 && ::chown(name.constData(), nobody, nobody) == 0
                && ::chmod(folderName.constData(), 0555) == 0;
        } else {
            ready = true;
        }
    }
};

inline const QStringList saveWays = {"replace", "several names", "another owner", "unwritable folder"};

// What a save left at a file's path: the old or the new content, or a torn
// file with the old content in its journal, or a torn file without it.
inline QString outcome(const QString &path, const QByteArray &old, const QByteArray &now)
{
    const QByteArray there = readBytes(path);
    if (there == old)
        return QStringLiteral("old");
    if (there == now)
        return QStringLiteral("new");
    return DiskFile::hasJournal(path) ? QStringLiteral("journal") : QStringLiteral("torn");
}


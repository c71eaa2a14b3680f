// Kills saves at random moments, many times for each way a save takes, and
// prints what each kill left at the file's path: the old content, the new
// one, a torn file whose journal puts the old content back, or a torn file
// that nothing puts back. Not a test: run by hand, as root for every way
// (scripts/kill-campaign [KILLS] [SIZE_IN_MB]).

#include "colorwriter.h"
#include "savescene.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>
#include <map>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A save of the table started in a child process, as the scene's user.
pid_t startSave(const SaveScene &scene, const ColorTable &table)
{
    const pid_t child = fork();
    if (child == 0) {
        if (scene.user != 0 && (setgroups(0, nullptr) != 0 || setresgid(scene.user, scene.user, scene.user) != 0
                                || setresuid(scene.user, scene.user, scene.user) != 0))
            _exit(2);
        _exit(writeColorFile(table, table.path).ok ? 0 : 1);
    }
    return child;
}

// The longest of a few saves left to run to their end, in microseconds.
qint64 saveDuration(const QString &way, const QByteArray &old, const QByteArray &now)
{
    qint64 longest = 0;
    for (int run = 0; run < 3; ++run) {
        SaveScene scene(way, old);
        const ColorTable table = tableOf(now, scene.path);
        QElapsedTimer timer;
        timer.start();
        waitpid(startSave(scene, table), nullptr, 0);
        longest = std::max(longest, timer.nsecsElapsed() / 1000);
    }
    return longest;
}

// Kills one save at a random moment of its run; what it left.
QString killOnce(const QString &way, const QByteArray &old, const QByteArray &now, qint64 duration)
{
    SaveScene scene(way, old);
    const ColorTable table = tableOf(now, scene.path);
    const pid_t child = startSave(scene, table);
    usleep(useconds_t(QRandomGenerator::global()->bounded(duration)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    QString left = outcome(scene.path, old, now);
    if (left == "journal" && (!DiskFile::putBackJournal(scene.path).isEmpty() || readBytes(scene.path) != old))
        left = QStringLiteral("torn");
    DiskFile::dropJournal(scene.path);
    return left;
}

}  // namespace

int main(int argc, char *argv[])
{
    const int kills = argc > 1 ? atoi(argv[1]) : 200;
    const qsizetype size = (argc > 2 ? atoi(argv[2]) : 3) * qsizetype(1 << 20);
    QTemporaryDir state;
    ::chmod(QFile::encodeName(state.path()).constData(), 0777);
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));

    std::printf("| way | content | kills | old | new | journal | torn |\n|---|---|---|---|---|---|---|\n");
    for (const QString &way : saveWays) {
        for (bool growing : {true, false}) {
            const QByteArray old = colourFile(growing ? size * 2 / 3 : size);
            const QByteArray now = colourFile(growing ? size : size * 2 / 3, "Nouvelle");
            if (!SaveScene(way, old).ready) {
                std::printf("| %s | (needs root) |||||\n", qPrintable(way));
                break;
            }
            // A little past the save's end, so that some kills find it done.
            const qint64 duration = saveDuration(way, old, now) * 11 / 10;
            std::map<QString, int> counts;
            for (int n = 0; n < kills; ++n)
                ++counts[killOnce(way, old, now, duration)];
            std::printf("| %s | %s, %lld MB | %d | %d | %d | %d | %d |\n", qPrintable(way),
                        growing ? "growing" : "shrinking", static_cast<long long>(size >> 20), kills, counts["old"],
                        counts["new"], counts["journal"], counts["torn"]);
            std::fflush(stdout);
        }
    }
    return 0;
}

// Figures for reading and writing colour files, next to QSettings (what a Qt
// developer would reach for instead) and to the raw limit (reading the bytes
// and counting lines). Prints a table, then the figures as its last line.

#include "benchsupport.h"
#include "readback.h"
#include "colortable.h"
#include "colorwriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace Bench;

namespace {

constexpr std::array<int, 3> Sizes = {10'000, 100'000, 1'000'000};
// A larger row, without QSettings (which would take minutes), when the machine
// has the memory: the file, its copy read back and the table take about 1.5 GB.
constexpr int HugeEntries = 10'000'000;
constexpr qint64 HugeRowKilobytes = qint64(4) << 20;
const char *const PeakMemoryOption = "--peak-memory";

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// The same sections and entries as QSettings writes them: one group per
// section, each entry a string list of its four values.
void writeQSettingsFile(const QString &path, int entries)
{
    QSettings settings(path, QSettings::IniFormat);
    for (int n = 0; n < entries; ++n) {
        const int s = n / EntriesPerSection;
        if (n % EntriesPerSection == 0)
            settings.beginGroup(sectionName(s));
        settings.setValue(entryName(s, n % EntriesPerSection), valueTexts(n));
        if (n % EntriesPerSection == EntriesPerSection - 1 || n == entries - 1)
            settings.endGroup();
    }
    settings.sync();
    if (settings.status() != QSettings::NoError)
        fail(QStringLiteral("QSettings could not write %1").arg(path));
}

// The written file must hold the bytes that were read; it is removed after.
void checkWritten(const QString &path, const QByteArray &expected)
{
    if (readBytes(path) != expected)
        fail(QStringLiteral("writing %1 did not give back the bytes that were read").arg(path));
    QFile::remove(path);
}

double timeLibraryWrite(const ColorTable &table, const QString &path, const QByteArray &expected)
{
    QElapsedTimer timer;
    timer.start();
    const DiskFile::StoreResult result = writeColorFile(table, path);
    const double seconds = secondsSince(timer);
    if (!result.ok)
        fail(QStringLiteral("writing %1 failed: %2").arg(path, result.error));
    checkWritten(path, expected);
    return seconds;
}

// The floor of a save: the same bytes, already built, through QSaveFile, which
// syncs them to the disk and renames the file into place as a save does.
double timeRawWrite(const QString &path, const QByteArray &bytes)
{
    QElapsedTimer timer;
    timer.start();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("writing %1 failed: %2").arg(path, file.errorString()));
    const double seconds = secondsSince(timer);
    checkWritten(path, bytes);
    return seconds;
}

// What a safe save cannot do without, on the same bytes already built: a new
// file written in full and synced, renamed over the old one, and the folder
// synced so that the new name lasts. Stamps, lock, owner and attributes are left
// out: the ratio to it is what a save costs beyond its safety.
double timeSafeWrite(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = target + ".new";
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        ok = wrote > 0;
        done += ok ? wrote : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (fd >= 0 && ::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    const int folderFd = ok ? ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    ok = ok && folderFd >= 0 && ::fsync(folderFd) == 0;
    if (folderFd >= 0)
        ::close(folderFd);
    const double seconds = secondsSince(timer);
    if (!ok)
        fail(QStringLiteral("the safe write of %1 failed: %2").arg(path, QString::fromLocal8Bit(strerror(errno))));
    checkWritten(path, bytes);
    return seconds;
}

// Construction, parsing and a visit of every value. QSettings keeps parsed files
// of an unchanged path in a cache, so every run reads a fresh copy.
double timeQSettingsRead(const QString &iniPath, const QString &copyPath, int entries)
{
    QFile::remove(copyPath);
    if (!QFile::copy(iniPath, copyPath))
        fail(QStringLiteral("cannot copy %1").arg(iniPath));
    qsizetype valuesSeen = 0;
    QElapsedTimer timer;
    timer.start();
    auto settings = std::make_unique<QSettings>(copyPath, QSettings::IniFormat);
    for (const QString &group : settings->childGroups()) {
        settings->beginGroup(group);
        for (const QString &key : settings->childKeys())
            valuesSeen += settings->value(key).toStringList().size();
        settings->endGroup();
    }
    const double seconds = secondsSince(timer);
    settings.reset();
    if (valuesSeen != qsizetype(entries) * 4)
        fail(QStringLiteral("QSettings saw %1 values in %2").arg(valuesSeen).arg(copyPath));
    return seconds;
}

// The limit of a read: the file's bytes into a buffer allocated and touched
// before the timing, so that the figure holds no page faults of fresh memory
// (which cost more than the read on some machines), and its lines counted.
double timeRawRead(const QString &path, int entries, QByteArray &buffer)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());
    const qint64 got = file.read(buffer.data(), buffer.size());
    const qsizetype lines = got < 0 ? 0 : QByteArrayView(buffer).first(got).count('\n');
    const double seconds = secondsSince(timer);
    if (got != buffer.size() || lines < entries)
        fail(QStringLiteral("%1 has only %2 lines").arg(path).arg(lines));
    return seconds;
}

// The minor page faults of this process so far: each is a page of memory touched
// for the first time, or given back and touched again.
qint64 minorFaults()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        fail(QStringLiteral("getrusage failed"));
    return usage.ru_minflt;
}

struct SizeFigures
{
    int entries = 0;
    qint64 fileBytes = 0;
    Spread read, write, rawWrite, safeWrite, qsettings, raw;
    qint64 rawFaults = 0;  // the fewest page faults of a raw read: none, its buffer being touched beforehand
    bool hasQSettings = false;
};

int runsFor(int entries)
{
    return entries >= HugeEntries ? 3 : entries >= 1'000'000 ? 5 : entries >= 100'000 ? 7 : 9;
}

// QSettings takes seconds a run at the larger sizes.
int qsettingsRunsFor(int entries)
{
    return entries >= 1'000'000 ? 3 : entries >= 100'000 ? 5 : 7;
}

// The raw read is short and the most at the mercy of the machine's other work.
constexpr int RawReadsPerRun = 3;

// The figures of a ratio take turns, run after run, so that each pair meets
// the machine's other load, the allocator and the disk in the same state:
// this machine's speed changes for seconds at a time.
void measureTurns(SizeFigures &figures, const QTemporaryDir &dir, const QString &path, const QByteArray &bytes)
{
    const int entries = figures.entries;
    ReadResult read = readColorFile(path);
    if (!read.ok)
        fail(QStringLiteral("cannot read %1").arg(path));
    QByteArray rawBuffer(bytes.size(), '\0');
    std::vector<double> raw, reads, writes, rawWrites, safeWrites;
    figures.rawFaults = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runsFor(entries); ++run) {
        for (int i = 0; i < RawReadsPerRun; ++i) {
            const qint64 faultsBefore = minorFaults();
            raw.push_back(timeRawRead(path, entries, rawBuffer));
            figures.rawFaults = std::min(figures.rawFaults, minorFaults() - faultsBefore);
        }
        reads.push_back(timeLibraryRead(path, entries));
        const QString written = dir.filePath(QStringLiteral("written-%1.ini").arg(run));
        writes.push_back(timeLibraryWrite(read.table, written, bytes));
        rawWrites.push_back(timeRawWrite(written, bytes));
        safeWrites.push_back(timeSafeWrite(written, bytes));
    }
    figures.raw = spreadOf(raw);
    figures.read = spreadOf(reads);
    figures.write = spreadOf(writes);
    figures.rawWrite = spreadOf(rawWrites);
    figures.safeWrite = spreadOf(safeWrites);
}

void measureQSettings(SizeFigures &figures, const QTemporaryDir &dir)
{
    const int entries = figures.entries;
    const QString iniPath = dir.filePath(QStringLiteral("qsettings-%1.ini").arg(entries));
    writeQSettingsFile(iniPath, entries);
    const QString copyPath = dir.filePath(QStringLiteral("qsettings-copy.ini"));
    std::vector<double> seconds;
    for (int run = 0; run < qsettingsRunsFor(entries); ++run)
        seconds.push_back(timeQSettingsRead(iniPath, copyPath, entries));
    figures.qsettings = spreadOf(seconds);
    figures.hasQSettings = true;
    QFile::remove(copyPath);
    QFile::remove(iniPath);
}

SizeFigures measureSize(const QTemporaryDir &dir, int entries, bool withQSettings)
{
    progress(QStringLiteral("%1 entries: generating the file").arg(entries));
    const QString path = dir.filePath(QStringLiteral("colours-%1.ini").arg(entries));
    const QByteArray bytes = colourFileBytes(entries);
    writeBytes(path, bytes);

    SizeFigures figures;
    figures.entries = entries;
    figures.fileBytes = bytes.size();
    progress(QStringLiteral("%1 entries: timing, %2 runs").arg(entries).arg(runsFor(entries)));
    measureTurns(figures, dir, path, bytes);
    if (withQSettings)
        measureQSettings(figures, dir);
    return figures;
}

// A field of /proc/meminfo or /proc/self/status, in kilobytes.
qint64 procKilobytes(const char *file, const char *field)
{
    QFile status{QLatin1String(file)};
    if (!status.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(QLatin1String(file)));
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    fail(QStringLiteral("no %1 in %2").arg(QLatin1String(field), QLatin1String(file)));
}

qint64 statusKilobytes(const char *field)
{
    return procKilobytes("/proc/self/status", field);
}

// Runs in a fresh process (see measurePeakMemory). A small file is read first so
// that loading the code page tables and Qt's file machinery does not count;
// then VmHWM (peak resident memory) is taken before and after reading the big
// file. Prints the bytes added at the peak and the bytes still resident while
// the table is alive.
int reportPeakMemory(const QString &warmUpPath, const QString &path)
{
    if (!readColorFile(warmUpPath).ok)
        fail(QStringLiteral("cannot read %1").arg(warmUpPath));
    const qint64 peakBefore = statusKilobytes("VmHWM:");
    const qint64 residentBefore = statusKilobytes("VmRSS:");
    const qint64 faultsBefore = minorFaults();
    const ReadResult read = readColorFile(path);  // alive while the memory is measured
    const qint64 faults = minorFaults() - faultsBefore;
    if (!read.ok)
        fail(QStringLiteral("cannot read %1").arg(path));
    const qint64 peakAdded = (statusKilobytes("VmHWM:") - peakBefore) * 1024;
    const qint64 residentAdded = (statusKilobytes("VmRSS:") - residentBefore) * 1024;
    std::printf("%lld %lld %lld\n", static_cast<long long>(peakAdded), static_cast<long long>(residentAdded),
                static_cast<long long>(faults));
    return 0;
}

struct MemoryFigures
{
    qint64 peakAdded = 0;
    qint64 residentAdded = 0;
    qint64 faults = 0;  // minor page faults of the read: the cost of first touching the table's memory
};

// Measured in a child process of this program: in this one, the memory freed by
// the timings stays with the allocator and would hide what reading needs.
MemoryFigures measurePeakMemory(const QTemporaryDir &dir, int entries)
{
    progress(QStringLiteral("%1 entries: peak memory, in a fresh process").arg(entries));
    const QString warmUpPath = dir.filePath(QStringLiteral("warm-up.ini"));
    writeBytes(warmUpPath, colourFileBytes(EntriesPerSection));
    const QString path = dir.filePath(QStringLiteral("colours-%1.ini").arg(entries));  // left by measureSize

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(PeakMemoryOption), warmUpPath, path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        fail(QStringLiteral("the memory measurement failed"));
    const QList<QByteArray> numbers = child.readAllStandardOutput().trimmed().split(' ');
    if (numbers.size() != 3)
        fail(QStringLiteral("the memory measurement printed nothing usable"));
    return {numbers[0].toLongLong(), numbers[1].toLongLong(), numbers[2].toLongLong()};
}

double milliseconds(double seconds)
{
    return seconds * 1e3;
}

double nanosecondsPerEntry(double seconds, int entries)
{
    return seconds * 1e9 / entries;
}

// "best/median" in milliseconds.
QByteArray spreadText(const Spread &spread)
{
    return QByteArray::number(milliseconds(spread.best), 'f', 2) + '/'
        + QByteArray::number(milliseconds(spread.median), 'f', 2);
}

void printTable(const std::vector<SizeFigures> &rows)
{
    std::printf("%9s %8s %17s %17s %17s %17s %19s %15s %9s %9s %11s\n", "entries", "file MB", "read ms", "write ms",
                "rawwrite ms", "safewrite ms", "qsettings ms", "raw ms", "read ns", "write ns", "raw faults");
    for (const SizeFigures &row : rows) {
        const QByteArray qsettings = row.hasQSettings ? spreadText(row.qsettings) : QByteArray("-");
        std::printf("%9d %8.1f %17s %17s %17s %17s %19s %15s %9.1f %9.1f %10lld\n", row.entries,
                    double(row.fileBytes) / 1e6, spreadText(row.read).constData(), spreadText(row.write).constData(),
                    spreadText(row.rawWrite).constData(), spreadText(row.safeWrite).constData(), qsettings.constData(),
                    spreadText(row.raw).constData(),
                    nanosecondsPerEntry(row.read.best, row.entries), nanosecondsPerEntry(row.write.best, row.entries),
                    static_cast<long long>(row.rawFaults));
    }
    QStringList runs, qsettingsRuns;
    for (const SizeFigures &row : rows) {
        runs.append(QString::number(runsFor(row.entries)));
        if (row.hasQSettings)
            qsettingsRuns.append(QString::number(qsettingsRunsFor(row.entries)));
    }
    std::printf("Times are best/median of %s runs from the smallest file up, taken in turns (the raw read %d times a "
                "turn), and of %s runs for qsettings; ns are per entry, from the best. rawwrite saves the same bytes, "
                "already built, through QSaveFile; safewrite the same bytes to a new file, synced, renamed over the old one "
                "and the folder synced; the qsettings time includes a visit of every value. The raw read reads into "
                "a buffer touched beforehand; raw faults are the fewest minor page faults of one raw read.\n",
                qPrintable(runs.join(QLatin1String(", "))), RawReadsPerRun,
                qPrintable(qsettingsRuns.join(QLatin1String(", "))));
}

void printMemory(const SizeFigures &row, const MemoryFigures &memory)
{
    std::printf("Reading %d entries (%.1f MB file) in a fresh process: peak memory +%.1f MB (%.0f bytes/entry), "
                "still resident with the table: +%.1f MB (%.0f bytes/entry); minor page faults of the read: %lld "
                "(%.3f/entry)\n",
                row.entries, double(row.fileBytes) / 1e6, double(memory.peakAdded) / 1e6,
                double(memory.peakAdded) / row.entries, double(memory.residentAdded) / 1e6,
                double(memory.residentAdded) / row.entries, static_cast<long long>(memory.faults),
                double(memory.faults) / row.entries);
}

bool hasMemoryForHugeRow()
{
    const qint64 available = procKilobytes("/proc/meminfo", "MemAvailable:");
    if (available >= HugeRowKilobytes)
        return true;
    progress(QStringLiteral("%1 entries left out: %2 MB of memory available").arg(HugeEntries).arg(available / 1024));
    return false;
}

int runBenchmark()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder: %1").arg(dir.errorString()));
    std::vector<SizeFigures> rows;
    for (int entries : Sizes)
        rows.push_back(measureSize(dir, entries, true));
    const SizeFigures smallest = rows.front();
    const SizeFigures largest = rows.back();
    const MemoryFigures memory = measurePeakMemory(dir, largest.entries);
    std::optional<MemoryFigures> hugeMemory;
    if (hasMemoryForHugeRow()) {
        rows.push_back(measureSize(dir, HugeEntries, false));
        hugeMemory = measurePeakMemory(dir, HugeEntries);
    }

    printTable(rows);
    printMemory(largest, memory);
    if (hugeMemory)
        printMemory(rows.back(), *hugeMemory);
    // The figures of the 10,000,000-entry row, when the machine could hold it.
    QByteArray huge = "read10m/raw=- scale10m=-";
    if (hugeMemory)
        huge = QStringLiteral("read10m/raw=%1 scale10m=%2")
                   .arg(rows.back().read.best / rows.back().raw.best, 0, 'f', 2)
                   .arg((rows.back().read.best / rows.back().entries) / (largest.read.best / largest.entries), 0, 'f', 2)
                   .toLatin1();
    std::printf("read/qsettings=%.3f read/raw=%.2f write/raw=%.2f scale=%.2f bytes_per_entry=%.0f write/rawwrite=%.2f "
                "write/safewrite=%.2f %s\n",
                largest.read.best / largest.qsettings.best, largest.read.best / largest.raw.best,
                largest.write.best / largest.raw.best,
                (largest.read.best / largest.entries) / (smallest.read.best / smallest.entries),
                double(memory.peakAdded) / largest.entries, largest.write.best / largest.rawWrite.best,
                largest.write.best / largest.safeWrite.best, huge.constData());
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String(PeakMemoryOption))
        return reportPeakMemory(args[2], args[3]);
    return runBenchmark();
}

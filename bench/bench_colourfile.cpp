// Figures for reading and writing colour files, next to QSettings (what a Qt
// developer would reach for instead) and to the raw limit (reading the bytes
// and counting lines). Prints a table, then the figures as its last line.

#include "benchsupport.h"
#include "colorreader.h"
#include "colortable.h"
#include "colorwriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Bench;

namespace {

constexpr std::array<int, 3> Sizes = {10'000, 100'000, 1'000'000};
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

double timeLibraryWrite(ColorTable &table, const QString &path, const QByteArray &expected)
{
    table.path = path;
    QElapsedTimer timer;
    timer.start();
    const WriteResult result = writeColorFile(table);
    const double seconds = secondsSince(timer);
    if (!result.ok)
        fail(QStringLiteral("writing %1 failed: %2").arg(path, result.error));
    if (readBytes(path) != expected)
        fail(QStringLiteral("writing %1 did not give back the bytes that were read").arg(path));
    QFile::remove(path);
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

double timeRawRead(const QString &path, int entries)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(file.errorString());
    const qsizetype lines = file.readAll().count('\n');
    const double seconds = secondsSince(timer);
    if (lines < entries)
        fail(QStringLiteral("%1 has only %2 lines").arg(path).arg(lines));
    return seconds;
}

struct SizeFigures
{
    int entries = 0;
    qint64 fileBytes = 0;
    double read = 0, write = 0, qsettings = 0, raw = 0;
};

int runsFor(int entries)
{
    return entries >= 1'000'000 ? 3 : entries >= 100'000 ? 5 : 7;
}

SizeFigures measureSize(const QTemporaryDir &dir, int entries)
{
    progress(QStringLiteral("%1 entries: generating files").arg(entries));
    const QString path = dir.filePath(QStringLiteral("colours-%1.ini").arg(entries));
    const QString iniPath = dir.filePath(QStringLiteral("qsettings-%1.ini").arg(entries));
    const QByteArray bytes = colourFileBytes(entries);
    writeBytes(path, bytes);
    writeQSettingsFile(iniPath, entries);

    SizeFigures figures;
    figures.entries = entries;
    figures.fileBytes = bytes.size();
    const int runs = runsFor(entries);
    progress(QStringLiteral("%1 entries: timing, best of %2 runs").arg(entries).arg(runs));
    figures.raw = bestOf(runs, [&](int) { return timeRawRead(path, entries); });
    figures.read = bestOf(runs, [&](int) { return timeLibraryRead(path, entries); });
    ReadResult read = readColorFile(path);
    if (!read.ok)
        fail(QStringLiteral("cannot read %1").arg(path));
    figures.write = bestOf(runs, [&](int run) {
        return timeLibraryWrite(read.table, dir.filePath(QStringLiteral("written-%1.ini").arg(run)), bytes);
    });
    const QString copyPath = dir.filePath(QStringLiteral("qsettings-copy.ini"));
    figures.qsettings = bestOf(runs, [&](int) { return timeQSettingsRead(iniPath, copyPath, entries); });
    QFile::remove(copyPath);
    return figures;
}

qint64 statusKilobytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read /proc/self/status"));
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    fail(QStringLiteral("no %1 in /proc/self/status").arg(QLatin1String(field)));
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
    const ReadResult read = readColorFile(path);  // alive while the memory is measured
    if (!read.ok)
        fail(QStringLiteral("cannot read %1").arg(path));
    const qint64 peakAdded = (statusKilobytes("VmHWM:") - peakBefore) * 1024;
    const qint64 residentAdded = (statusKilobytes("VmRSS:") - residentBefore) * 1024;
    std::printf("%lld %lld\n", static_cast<long long>(peakAdded), static_cast<long long>(residentAdded));
    return 0;
}

struct MemoryFigures
{
    qint64 peakAdded = 0;
    qint64 residentAdded = 0;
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
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(PeakMemoryOption), warmUpPath, path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        fail(QStringLiteral("the memory measurement failed"));
    const QList<QByteArray> numbers = child.readAllStandardOutput().trimmed().split(' ');
    if (numbers.size() != 2)
        fail(QStringLiteral("the memory measurement printed nothing usable"));
    return {numbers[0].toLongLong(), numbers[1].toLongLong()};
}

double milliseconds(double seconds)
{
    return seconds * 1e3;
}

double nanosecondsPerEntry(double seconds, int entries)
{
    return seconds * 1e9 / entries;
}

void printTable(const std::vector<SizeFigures> &rows)
{
    std::printf("%10s %9s %10s %10s %13s %9s %14s %15s\n", "entries", "file MB", "read ms", "write ms",
                "qsettings ms", "raw ms", "read ns/entry", "write ns/entry");
    for (const SizeFigures &row : rows)
        std::printf("%10d %9.1f %10.2f %10.2f %13.2f %9.2f %14.1f %15.1f\n", row.entries,
                    double(row.fileBytes) / 1e6, milliseconds(row.read), milliseconds(row.write),
                    milliseconds(row.qsettings), milliseconds(row.raw),
                    nanosecondsPerEntry(row.read, row.entries), nanosecondsPerEntry(row.write, row.entries));
    std::printf("Times are the best of %d, %d and %d runs; the qsettings time includes a visit of every value.\n",
                runsFor(Sizes[0]), runsFor(Sizes[1]), runsFor(Sizes[2]));
}

int runBenchmark()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary folder: %1").arg(dir.errorString()));
    std::vector<SizeFigures> rows;
    for (int entries : Sizes)
        rows.push_back(measureSize(dir, entries));
    const MemoryFigures memory = measurePeakMemory(dir, Sizes.back());

    const SizeFigures &smallest = rows.front();
    const SizeFigures &largest = rows.back();
    const double bytesPerEntry = double(memory.peakAdded) / largest.entries;
    printTable(rows);
    std::printf("Reading %d entries (%.1f MB file) in a fresh process: peak memory +%.1f MB (%.0f bytes/entry), "
                "still resident with the table: +%.1f MB (%.0f bytes/entry)\n",
                largest.entries, double(largest.fileBytes) / 1e6, double(memory.peakAdded) / 1e6, bytesPerEntry,
                double(memory.residentAdded) / 1e6, double(memory.residentAdded) / largest.entries);
    std::printf("read/qsettings=%.3f read/raw=%.2f write/raw=%.2f scale=%.2f bytes_per_entry=%.0f\n",
                largest.read / largest.qsettings, largest.read / largest.raw, largest.write / largest.raw,
                (largest.read / largest.entries) / (smallest.read / smallest.entries), bytesPerEntry);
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

/*
 * Builds the colour files the benchmarks measure and times library reads of them. colourFileBytes
 * assembles the file text from sectionName, entryName and valueTexts, whose numbers come from a
 * fixed multiplicative hash, so each entry count always gives the same bytes. writeBytes stores
 * those bytes and then waits, timeLibraryRead times one readColorFile of the file, and spreadOf
 * reduces repeated timings to best and median. Any failure ends the program through fail.
 */
#include "benchsupport.h"

#include "readback.h"
#include "colortable.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace Bench {

namespace {

constexpr std::array SectionBases = {"Fenetre", "Menu",    "Bouton", "Dialogue", "Editeur", "Onglet",
                                     "Liste",   "Toolbar", "Window", "Status",   "Arbre",   "Barre"};
constexpr std::array EntryBases = {"TexteSelection", "FondFenetre", "BordureActive", "TexteInactif", "FondMenu",
                                   "Surbrillance",   "TextColor",   "Background",    "Highlight",    "Shadow",
                                   "Lien",           "LienVisite",  "Curseur",       "Grille"};
static_assert(EntryBases.size() >= EntriesPerSection, "entry names must differ within a section");

// From a fixed hash, so that every run sees the same file.
std::array<int, 4> entryValues(int n)
{
    // The product wraps modulo 2^32 in quint32; for n = 1 this gives red 177, green 121 and blue
    // 55.
    const quint32 h = quint32(n) * 2654435761u;
    // Alpha is 0 whenever the top bit of h is set, which happens for about half the entries, so
    // the file has both kinds; n = 1 has that bit set.
    const int alpha = (h >> 31) ? 0 : int((h >> 3) & 0xFF);
    return {int(h & 0xFF), int((h >> 8) & 0xFF), int((h >> 16) & 0xFF), alpha};
}

}  // namespace

void fail(const QString &why)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(why));
    std::exit(1);
}

void progress(const QString &note)
{
    std::fprintf(stderr, "%s\n", qPrintable(note));
}

QString sectionName(int s)
{
    const int bases = int(SectionBases.size());
    // The base cycles through the 12 names and the number counts the rounds, so s = 13 gives "Menu
    // 2".
    return QStringLiteral("%1 %2").arg(QLatin1String(SectionBases[s % bases])).arg(s / bases + 1);
}

// Ten different bases per section, every third one numbered ("FondFenetre3").
QString entryName(int s, int j)
{
    // Offsetting by s changes the bases from section to section, and the static_assert keeps ten
    // consecutive indices distinct.
    const QString base = QLatin1String(EntryBases[(s + j) % EntryBases.size()]);
    // j = 2, 5 and 8 get the suffix s % 9 + 1.
    return j % 3 == 2 ? base + QString::number(s % 9 + 1) : base;
}

QStringList valueTexts(int n)
{
    QStringList texts;
    for (int v : entryValues(n))
        texts.append(QString::number(v));
    return texts;
}

QByteArray colourFileBytes(int entries)
{
    QByteArray text = ColorTable::defaultHeader().toLatin1() + "\r\n";
    text.reserve(qsizetype(entries) * 40);
    for (int n = 0; n < entries; ++n) {
        const int s = n / EntriesPerSection;
        // A header opens every tenth entry, so 25 entries give three sections, the last holding
        // five.
        if (n % EntriesPerSection == 0)
            text += "\r\n[" + sectionName(s).toLatin1() + "]\r\n";
        text += entryName(s, n % EntriesPerSection).toLatin1() + '='
            + valueTexts(n).join(QLatin1String(", ")).toLatin1() + "\r\n";
    }
    return text;
}

// Files are measured at rest, as a user's files mostly are: the bytes of a
// file written less than a second before its reading are read a second time.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    file.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

double secondsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

Spread spreadOf(std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    const size_t middle = seconds.size() / 2;
    // Sorted {1, 2, 3, 4} has an even size, so middle = 2 and the median is (2 + 3) / 2 = 2.5.
    const double median = seconds.size() % 2 ? seconds[middle] : (seconds[middle - 1] + seconds[middle]) / 2;
    return {seconds.front(), median};
}

double timeLibraryRead(const QString &path, int entries)
{
    QElapsedTimer timer;
    timer.start();
    const ReadResult result = readColorFile(path);
    const double seconds = secondsSince(timer);
    // The alpha list holds one item per entry read, so any entry that was dropped or merged shows
    // up here.
    if (!result.ok || !result.duplicates.isEmpty() || result.table.valueCount(ValueList::Alpha) != entries)
        fail(QStringLiteral("reading %1 went wrong: %2").arg(path, result.error));
    return seconds;  // the table is freed outside the timed part
}

}  // namespace Bench

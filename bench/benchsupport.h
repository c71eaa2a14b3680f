// What the benchmark programs share: the colour files they measure, generated
// the same way on every run, and the timing of a library read.

#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <vector>

namespace Bench {

constexpr int EntriesPerSection = 10;

// Ends the program with a message naming it.
[[noreturn]] void fail(const QString &why);
// A line on the error output, so that the figures on the standard output stay clean.
void progress(const QString &note);

// Unique section names: "Fenetre 1", "Menu 1", ... "Barre 1", "Fenetre 2", ...
QString sectionName(int s);
// Entry j of section s; the names differ within a section.
QString entryName(int s, int j);
// Red, green, blue and alpha of entry n, as the file holds them; about half
// the entries have no alpha (0).
QStringList valueTexts(int n);
// A colour file of the given number of entries, ten to a section, laid out as the writer lays it out.
QByteArray colourFileBytes(int entries);

void writeBytes(const QString &path, const QByteArray &bytes);

double secondsSince(const QElapsedTimer &timer);

// The best and the median time of several runs, so that a reader sees how much
// of a figure is noise; each run times only its own measured part.
struct Spread
{
    double best = 0;
    double median = 0;
};

Spread spreadOf(std::vector<double> seconds);

// One readColorFile of a generated file into a fresh table; fails unless all entries were read.
double timeLibraryRead(const QString &path, int entries);

}  // namespace Bench

#pragma once

// Two colour documents compared entry by entry, for people reading what
// changed: entries matched by section and name, then what is left explained
// as renames (same section, same values, when only one pairing fits), moves
// to another section (same name), removals and additions; changed colours
// with their CIEDE2000 difference, the largest first.

#include "colortable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// An entry as a document holds it: its section's header ("" before any
// section), its name and its four value texts.
struct DocumentEntry
{
    QString section;
    QString name;
    std::array<QString, 4> values;
    friend bool operator==(const DocumentEntry &, const DocumentEntry &) = default;
};

// An entry's colour and alpha as the comparison tells them: "#FAF4E8, alpha 255",
// "#000000, sans alpha", or the value texts in brackets when they are no numbers.
QString valuesText(const DocumentEntry &entry);
// A colour difference in French notation: "2,04".
QString deltaEFigure(double deltaE);

// The entries in the order of the tree: section by section.
QList<DocumentEntry> documentEntries(const ColorTable &table);

// One entry's difference from older to newer, as a window lists it.
struct EntryDifference
{
    enum class Kind { Renamed, Moved, Removed, Added, Changed };
    Kind kind = Kind::Changed;
    DocumentEntry older;        // empty when added
    DocumentEntry newer;        // empty when removed
    int newerEntryNumber = -1;  // the entry in newer's table; -1 when removed
    double deltaE = -1;         // CIEDE2000 of a changed colour; -1 when unchanged or no number
    QString line;               // as compareDocuments tells it
};

// The entries' differences: renamed, moved, removed, added, then changed
// colours, the largest difference first.
QList<EntryDifference> entryDifferences(const ColorTable &older, const ColorTable &newer);

// What changed from older to newer, one line each, in French; empty when a
// save of each would write the same bytes, that is when they hold the same document.
QStringList compareDocuments(const ColorTable &older, const ColorTable &newer);

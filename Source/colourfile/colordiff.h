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

// The entries in the order of the tree: section by section.
QList<DocumentEntry> documentEntries(const ColorTable &table);

// What changed from older to newer, one line each, in French; empty when a
// save of each would write the same bytes, that is when they hold the same document.
QStringList compareDocuments(const ColorTable &older, const ColorTable &newer);

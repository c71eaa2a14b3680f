#pragma once

#include "colortable.h"

#include <QByteArray>
#include <QString>

#include <array>

// Finding entries among many by what the user types: entries whose name holds
// the text, letter case and accents ignored, or, for a text "#RRGGBB", whose
// colour that is. Names are compared in the code page they are held in, byte
// by byte through a folding table, so a keystroke over a large file stays quick.
class EntryFilter
{
public:
    explicit EntryFilter(const QString &typed);

    // An empty text filters nothing out.
    bool isEmpty() const { return m_empty; }
    // Whether entry n, whose node stands at position, is found.
    bool matches(const ColorTable &table, int position, int entryNumber) const;

    // A text without letter case or accents: "Fenêtre" and "FENETRE" both give "fenetre".
    static QString folded(QStringView text);

private:
    bool nameHolds(QByteArrayView name) const;

    bool m_empty = true;
    QByteArray m_needle;      // the typed text, folded, in the code page
    bool m_unfindable = false;  // the text holds characters no name can hold
    qint64 m_color = -1;      // the colour of a "#RRGGBB" text, or -1
    mutable QByteArray m_folded;  // the name being compared, folded
};

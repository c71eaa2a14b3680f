#pragma once

// The reader's two ways to a file's fields side by side: FieldReader, the
// plain statement of the rules, and FieldScanner, the fast one the reader
// uses, with its lines taken whole. For the tests and the fuzzer, which hold
// the fast one to the plain one.

#include "colorreader.h"
#include "fieldreader.h"
#include "fieldscanner.h"

#include <QString>
#include <QStringList>

namespace FieldComparison {

// A field as a reader gives it, with what it says of the field and its line,
// places counted from the start of the bytes.
struct FieldSeen
{
    qsizetype start, size, equalsAt, lineAt, lineSize, lineStart;
    bool startsLine, commentLine, quoted, skippedText;
    friend bool operator==(const FieldSeen &, const FieldSeen &) = default;

    QString text() const
    {
        return QStringLiteral("field at %1 of %2 bytes, = at %3, line at %4 of %5 bytes, line start %6, "
                              "starts line %7, comment line %8, quoted %9, text skipped %10")
            .arg(start).arg(size).arg(equalsAt).arg(lineAt).arg(lineSize).arg(lineStart)
            .arg(int(startsLine)).arg(int(commentLine)).arg(int(quoted)).arg(int(skippedText));
    }
};

template<typename Reader>
FieldSeen fieldSeen(QByteArrayView bytes, const Reader &reader, QByteArrayView field, qsizetype equalsAt)
{
    const QByteArrayView line = reader.line();
    return {field.data() - bytes.data(), field.size(), equalsAt, line.data() - bytes.data(), line.size(),
            reader.lineStart() - bytes.data(), reader.startsLine(), reader.commentLine(), reader.quoted(),
            reader.skippedText()};
}

// What the two make of the bytes differently, field by field; empty when
// they agree throughout.
inline QString disagreement(QByteArrayView bytes)
{
    FieldReader plain(bytes);
    FieldScanner fast(bytes);
    for (int n = 0;; ++n) {
        if (plain.atEnd() != fast.atEnd())
            return QStringLiteral("field %1: the plain reader is %2at the end, the scanner is not")
                .arg(n)
                .arg(plain.atEnd() ? "" : "not ");
        if (plain.atEnd())
            return QString();
        const QByteArrayView a = plain.next();
        const QByteArrayView b = fast.next();
        const FieldSeen expected = fieldSeen(bytes, plain, a, FieldRules::firstOf<'='>(a));
        const FieldSeen found = fieldSeen(bytes, fast, b, fast.equalsAt());
        if (found != expected)
            return QStringLiteral("field %1: plain reader: %2; scanner: %3").arg(n).arg(expected.text(), found.text());
    }
}

// What a reading gave, node by node in the order read (text, entry number,
// section, values), then the header, the repeated headers and the lines
// losing text.
inline QStringList readingSeen(const ColorTable &table, const QStringList &duplicates, const LostText &lost)
{
    QStringList seen;
    for (int position = 0; position < table.nodeCount(); ++position) {
        const int n = table.entryNumberAt(position);
        QString node = QStringLiteral("%1 #%2 in %3").arg(table.text(position)).arg(n).arg(table.parentAt(position));
        for (ValueList list : valueLists)
            node += u'|' + (n >= 0 ? table.value(list, n) : QString());
        seen << node;
    }
    seen << table.header << duplicates.join(u'|') << QString::number(lost.linesLosingText);
    for (const LostText::Line &line : lost.firstLinesLosingText)
        seen << QStringLiteral("%1: %2").arg(line.number).arg(line.text);
    return seen;
}

// Where the reading of the bytes differs from the plain one; empty when it does not.
inline QString readingDisagreement(QByteArrayView bytes)
{
    ColorTable fast, plain;
    LostText fastLost, plainLost;
    const QStringList fastDuplicates = readColorText(bytes, fast, fastLost);
    const QStringList plainDuplicates = readColorTextPlainly(bytes, plain, plainLost);
    const QStringList expected = readingSeen(plain, plainDuplicates, plainLost);
    const QStringList found = readingSeen(fast, fastDuplicates, fastLost);
    for (qsizetype i = 0; i < qMax(expected.size(), found.size()); ++i)
        if (expected.value(i) != found.value(i))
            return QStringLiteral("item %1: plain reading \"%2\", fast one \"%3\"").arg(i).arg(expected.value(i), found.value(i));
    return QString();
}

}  // namespace FieldComparison

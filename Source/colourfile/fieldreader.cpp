#include "fieldreader.h"

#include "codepage.h"

#include <algorithm>

QByteArrayView FieldReader::line() const
{
    return m_bytes.sliced(m_lineStart, lineEnd(m_lineStart) - m_lineStart);
}

// The whole line, from its first byte: blanks, commas and quotes included.
FieldReader::Span FieldReader::commentLineField(qsizetype pos) const
{
    const qsizetype end = lineEnd(pos);
    return {m_lineStart, end, end};
}

// From after the quote at quote to the next quote or line end. Whatever follows
// the closing quote, up to the next comma or line end, is not part of the field.
FieldReader::Span FieldReader::quotedField(qsizetype quote)
{
    const qsizetype begin = quote + 1;
    const qsizetype end = FieldRules::firstOf<'"', '\r', '\n'>(m_bytes, begin);
    const qsizetype delimiter = unquotedEnd(end);
    const qsizetype skippedFrom = qMin(end + 1, delimiter);
    const QByteArrayView skipped = m_bytes.sliced(skippedFrom, delimiter - skippedFrom);
    m_skippedText = !std::all_of(skipped.begin(), skipped.end(), FieldRules::isBlank<char>);
    return {begin, end, delimiter};
}

bool FieldRules::isStorableField(QStringView text, QStringView before)
{
    const QString field = before.toString() + text.toString();
    return !breaksLine(text) && !(needsQuotes(before, text) && hasQuote(field))
        && CodePage::unencodableCharacters(text).isEmpty();
}

QString FieldRules::storablePart(QStringView text, QStringView before)
{
    QString kept = text.toString();
    kept.removeIf([](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
    if (needsQuotes(before, QStringView(kept)))
        kept.remove(u'"');
    return kept;
}

#include "fieldscanner.h"

#include <algorithm>

QByteArrayView FieldScanner::line() const
{
    // A search of its own, so that the mask at hand stays that of the field read.
    return m_bytes.sliced(m_lineStart, FieldRules::firstOf<'\r', '\n'>(m_bytes, m_lineStart) - m_lineStart);
}

// The whole line, from its first byte: blanks, commas and quotes included.
void FieldScanner::commentLineField(qsizetype pos)
{
    qsizetype equals;
    const qsizetype end = fieldEnd(pos, isLineEnd, equals);
    setField(m_lineStart, end, equals, end);
}

// From after the quote to the next quote or line end; whatever follows the
// closing quote, up to the next comma or line end, is not part of the field.
void FieldScanner::quotedField(qsizetype quote)
{
    qsizetype equals, after;
    const qsizetype end = fieldEnd(quote + 1, endsQuoted, equals);
    const qsizetype delimiter = fieldEnd(end, endsUnquoted, after);
    setField(quote + 1, end, equals, delimiter);
    const char *skippedFrom = m_bytes.data() + qMin(end + 1, delimiter);
    m_skippedText = !std::all_of(skippedFrom, m_bytes.data() + delimiter, FieldRules::isBlank<char>);
}

bool FieldScanner::entryLine(EntryLine &line)
{
    const qsizetype start = m_pos;
    if (!m_atLineStart || start >= m_bytes.size())
        return false;
    const char first = m_bytes[start];
    if (!mayStartEntryLine(first))
        return false;
    StructuralBytes structural(*this, start);
    const qsizetype equals = structural.next();
    if (equals == m_bytes.size() || m_bytes[equals] != '=')
        return false;
    // The entry field's comma, the two after it, then its line end or the end: no quote before.
    std::array<qsizetype, 4> delimiters;
    for (size_t i = 0; i < delimiters.size(); ++i) {
        qsizetype at = structural.next();
        while (at < m_bytes.size() && m_bytes[at] == '=')
            at = structural.next();
        const bool last = i + 1 == delimiters.size();
        if (at < m_bytes.size() && (m_bytes[at] == '"' || (m_bytes[at] == ',') == last))
            return false;
        if (at == m_bytes.size() && !last)
            return false;
        delimiters[i] = at;
    }
    line.name = m_bytes.sliced(start, equals - start);
    for (size_t i = 0; i < delimiters.size(); ++i) {
        const qsizetype begin = i == 0 ? equals + 1 : afterBlanks(delimiters[i - 1] + 1);
        line.values[i] = m_bytes.sliced(begin, beforeBlanks(delimiters[i], begin) - begin);
    }
    m_lineStart = start;
    m_atLineStart = false;
    passDelimiter(delimiters.back());
    return true;
}

qsizetype FieldScanner::beforeBlanks(qsizetype end, qsizetype floor) const
{
    while (end > floor && FieldRules::isBlank(m_bytes[end - 1]))
        --end;
    return end;
}


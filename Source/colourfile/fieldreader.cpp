#include "fieldreader.h"

#include "codepage.h"

#include <algorithm>

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

}  // namespace

// Where the line that holds pos ends: at its CR or LF, or at the end of the bytes.
qsizetype FieldReader::lineEnd(qsizetype pos) const
{
    const auto end = std::find_if(m_bytes.begin() + pos, m_bytes.end(), isLineEnd);
    return end - m_bytes.begin();
}

// Where an unquoted field that starts at pos ends: at a comma or a line end.
qsizetype FieldReader::unquotedEnd(qsizetype pos) const
{
    const auto end =
        std::find_if(m_bytes.begin() + pos, m_bytes.end(), [](char c) { return c == ',' || isLineEnd(c); });
    return end - m_bytes.begin();
}

QByteArrayView FieldReader::line() const
{
    return m_bytes.sliced(m_lineStart, lineEnd(m_lineStart) - m_lineStart);
}

QByteArrayView FieldReader::next()
{
    startField();
    const qsizetype pos = afterBlanks(m_pos);
    m_quoted = isAt(pos, '"');
    m_commentLine = m_startsLine && isAt(pos, '#');
    m_skippedText = false;
    const Span field = m_commentLine ? commentLineField(pos) : m_quoted ? quotedField(pos) : plainField(pos);
    passDelimiter(field.delimiter);
    return m_bytes.sliced(field.begin, field.end - field.begin);
}

void FieldReader::startField()
{
    m_fieldAfterComma = false;
    m_startsLine = m_atLineStart;
    m_atLineStart = false;
    if (m_startsLine)
        m_lineStart = m_pos;
}

qsizetype FieldReader::afterBlanks(qsizetype pos) const
{
    while (pos < m_bytes.size() && FieldRules::isBlank(m_bytes[pos]))
        ++pos;
    return pos;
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
    const auto close =
        std::find_if(m_bytes.begin() + begin, m_bytes.end(), [](char c) { return c == '"' || isLineEnd(c); });
    const qsizetype end = close - m_bytes.begin();
    const qsizetype delimiter = unquotedEnd(end);
    const qsizetype skippedFrom = qMin(end + 1, delimiter);
    const QByteArrayView skipped = m_bytes.sliced(skippedFrom, delimiter - skippedFrom);
    m_skippedText = !std::all_of(skipped.begin(), skipped.end(), FieldRules::isBlank<char>);
    return {begin, end, delimiter};
}

// Up to the next comma or line end, without the blanks before it.
FieldReader::Span FieldReader::plainField(qsizetype pos) const
{
    const qsizetype delimiter = unquotedEnd(pos);
    qsizetype end = delimiter;
    while (end > pos && FieldRules::isBlank(m_bytes[end - 1]))
        --end;
    return {pos, end, delimiter};
}

// Steps over the comma or line end at pos, if any.
void FieldReader::passDelimiter(qsizetype pos)
{
    const qsizetype size = m_bytes.size();
    const char *data = m_bytes.data();
    if (pos < size) {
        if (data[pos] == ',') {
            m_fieldAfterComma = true;
            ++pos;
        } else {
            m_atLineStart = true;
            pos += data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n' ? 2 : 1;
        }
    }
    m_pos = pos;
}

bool FieldRules::isStorableField(QStringView text, QStringView before)
{
    const QString field = before.toString() + text.toString();
    return !breaksLine(text) && !(needsQuotes(field) && hasQuote(field))
        && CodePage::unencodableCharacters(text).isEmpty();
}

QString FieldRules::storablePart(QStringView text, QStringView before)
{
    QString kept = text.toString();
    kept.removeIf([](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
    if (needsQuotes(QString(before.toString() + kept)))
        kept.remove(u'"');
    return kept;
}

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
    const auto end = std::find_if(m_bytes.begin() + pos, m_bytes.end(), [](char c) { return c == ',' || isLineEnd(c); });
    return end - m_bytes.begin();
}

QByteArrayView FieldReader::line() const
{
    return m_bytes.sliced(m_lineStart, lineEnd(m_lineStart) - m_lineStart);
}

QByteArrayView FieldReader::next()
{
    const qsizetype size = m_bytes.size();
    const char *data = m_bytes.data();
    m_fieldAfterComma = false;
    m_startsLine = m_atLineStart;
    m_atLineStart = false;
    if (m_startsLine)
        m_lineStart = m_pos;

    qsizetype pos = m_pos;
    while (pos < size && FieldRules::isBlank(data[pos]))
        ++pos;

    qsizetype begin = pos;
    qsizetype end = pos;
    m_quoted = pos < size && data[pos] == '"';
    m_skippedText = false;
    m_commentLine = m_startsLine && pos < size && data[pos] == '#';
    if (m_commentLine) {
        begin = m_lineStart;
        end = pos = lineEnd(pos);
    } else if (m_quoted) {
        begin = ++pos;
        while (pos < size && data[pos] != '"' && !isLineEnd(data[pos]))
            ++pos;
        end = pos;
        // Whatever follows the closing quote, up to the next comma or line end, is not part of the field.
        pos = unquotedEnd(pos);
        const auto skipped = m_bytes.sliced(qMin(end + 1, pos), pos - qMin(end + 1, pos));
        m_skippedText = !std::all_of(skipped.begin(), skipped.end(), FieldRules::isBlank<char>);
    } else {
        end = pos = unquotedEnd(pos);
        while (end > begin && FieldRules::isBlank(data[end - 1]))
            --end;
    }
    passDelimiter(pos);
    return m_bytes.sliced(begin, end - begin);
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

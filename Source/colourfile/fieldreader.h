#pragma once

// The colour file's fields: splitting bytes into them (FieldReader), and the
// rules for writing a text as one that reads back the same (FieldRules).

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <QtEndian>

#include <algorithm>
#include <cstring>

// Splits the bytes of a colour file into fields:
// - a field ends at a comma or a line end (CR LF, a lone LF or a lone CR);
// - spaces and tabs around an unquoted field are dropped;
// - a field that starts with a double quote runs to the next double quote, or to
//   the line end when there is none; what follows the closing quote up to the
//   next comma or line end is skipped;
// - an empty line yields one empty field; the last field may end at the end of
//   the bytes without a line end;
// - a comment line, one whose first character after blanks is an unquoted "#",
//   is one field from its first byte to its line end, commas, quotes and
//   blanks included, so that a comment comes back whole.
// Fields are views into the bytes given, which must outlive the reader. The
// bytes start at the start of a line.
class FieldReader
{
public:
    explicit FieldReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos >= m_bytes.size() && !m_fieldAfterComma; }
    // The next field; call only while !atEnd().
    QByteArrayView next();

    // About the field next() gave last: whether it is the first of its line,
    // and whether text other than blanks after its closing quote was skipped.
    bool startsLine() const { return m_startsLine; }
    bool commentLine() const { return m_commentLine; }
    bool quoted() const { return m_quoted; }
    bool skippedText() const { return m_skippedText; }
    // The whole line of that field, without its line end.
    QByteArrayView line() const;
    // Where that line starts in the bytes given.
    const char *lineStart() const { return m_bytes.data() + m_lineStart; }

private:
    // Where a field's text begins and ends, and where the comma or line end
    // that closes it stands.
    struct Span
    {
        qsizetype begin;
        qsizetype end;
        qsizetype delimiter;
    };

    void startField();
    bool isAt(qsizetype pos, char c) const { return pos < m_bytes.size() && m_bytes[pos] == c; }
    qsizetype afterBlanks(qsizetype pos) const;
    Span commentLineField(qsizetype pos) const;
    Span quotedField(qsizetype quote);
    Span plainField(qsizetype pos) const;
    qsizetype lineEnd(qsizetype pos) const;
    qsizetype unquotedEnd(qsizetype pos) const;
    void passDelimiter(qsizetype pos);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    qsizetype m_lineStart = 0;
    bool m_atLineStart = true;
    bool m_fieldAfterComma = false;  // a comma was read: one more field follows, possibly empty
    bool m_startsLine = false;
    bool m_commentLine = false;
    bool m_quoted = false;
    bool m_skippedText = false;
};

// The other way round: whether a text must be written in quotes to read back as
// the same field. It must when it holds a comma, starts or ends with a blank,
// or starts with a quote. Texts come as characters or as code-page bytes.
namespace FieldRules {

template<typename Char>
bool isBlank(Char c)
{
    return c == u' ' || c == u'\t';
}

template<typename View>
bool startNeedsQuotes(View text)
{
    return !text.isEmpty() && (isBlank(text.front()) || text.front() == u'"');
}

// From pos on, the first of the bytes wanted in bytes, or bytes.size() when
// there is none. Eight bytes are looked at in one go, as fields are short and
// lines not much longer: a byte equal to one wanted is a zero byte of the word
// XOR that byte repeated, and the lowest zero byte found this way is always a true one.
template<char... Wanted>
qsizetype firstOf(QByteArrayView bytes, qsizetype pos = 0)
{
    constexpr quint64 ones = 0x0101010101010101;
    constexpr quint64 highBits = 0x8080808080808080;
    const auto zeroBytes = [](quint64 word) { return (word - ones) & ~word & highBits; };
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    for (; pos + 8 <= size; pos += 8) {
        const quint64 word = qFromLittleEndian<quint64>(data + pos);
        if (const quint64 found = (zeroBytes(word ^ (ones * quint8(Wanted))) | ...))
            return pos + qCountTrailingZeroBits(found) / 8;
    }
    while (pos < size && ((data[pos] != Wanted) && ...))
        ++pos;
    return pos;
}

// Whether a text holds any of the characters given.
template<typename View, typename... Chars>
bool holdsAny(View text, Chars... chars)
{
    return std::any_of(text.begin(), text.end(), [=](auto c) { return ((c == chars) || ...); });
}

template<typename View>
bool hasComma(View text)
{
    return holdsAny(text, u',');
}

// Every name of a file a save writes is looked at: the bytes eight or four at
// a time, the last word overlapping the one before. A byte is a comma when
// the word XOR commas has a zero byte, which the word trick finds without fail
// (it may mark a byte above a true one, never a word without one).
inline bool hasComma(QByteArrayView text)
{
    const char *data = text.data();
    const qsizetype size = text.size();
    const auto commaIn = [data](qsizetype at, auto word) {
        using Word = decltype(word);
        constexpr Word ones = Word(0x0101010101010101);
        std::memcpy(&word, data + at, sizeof word);
        word ^= ones * ',';
        return ((word - ones) & ~word & (ones << 7)) != 0;
    };
    if (size >= 8) {
        for (qsizetype at = 0; at + 8 < size; at += 8)
            if (commaIn(at, quint64()))
                return true;
        return commaIn(size - 8, quint64());
    }
    if (size >= 4)
        return commaIn(0, quint32()) || commaIn(size - 4, quint32());
    return std::find(data, data + size, ',') != data + size;
}

// The one rule for every field written, whole or built of pieces (a name, "="
// and a red value): whether the field made of these texts, one after the other,
// must be quoted. It must when it holds a comma, starts with a blank or a quote,
// or ends with a blank.
template<typename... Views>
bool needsQuotes(Views... pieces)
{
    bool atStart = true;
    bool quoted = false;
    bool endsBlank = false;
    const auto piece = [&](auto text) {
        if (text.isEmpty())
            return;
        quoted = quoted || hasComma(text) || (atStart && startNeedsQuotes(text));
        atStart = false;
        endsBlank = isBlank(text.back());
    };
    (piece(pieces), ...);
    return quoted || endsBlank;
}

// Whether a text written as one field, quoted where needsQuotes() says so,
// reads back as the same text: it holds no line end and no NUL (which is no
// text), and a text that must be quoted holds no quote. A field after the first
// of its line reads as it is whatever its first character, so this is the rule
// for values; red stands in the entry field, after "name=".
template<typename View>
bool breaksLine(View text)
{
    return holdsAny(text, u'\r', u'\n', u'\0');
}

template<typename View>
bool hasQuote(View text)
{
    return holdsAny(text, u'"');
}

template<typename View>
bool readsBackWhole(View text)
{
    return !breaksLine(text) && !(needsQuotes(text) && hasQuote(text));
}

// Whether a text written after the text before in one field (red after
// "name=") reads back whole and as the same text: it reads back whole and
// every character of it is in the code page.
bool isStorableField(QStringView text, QStringView before = {});

// What of a text reads back whole when written after the text before in one
// field: line ends and NULs are left out, and quotes too when the field must be quoted.
QString storablePart(QStringView text, QStringView before = {});

}  // namespace FieldRules

// The reader's inner loop, here so that it is compiled into its callers.

inline qsizetype FieldReader::lineEnd(qsizetype pos) const
{
    return FieldRules::firstOf<'\r', '\n'>(m_bytes, pos);
}

inline qsizetype FieldReader::unquotedEnd(qsizetype pos) const
{
    return FieldRules::firstOf<',', '\r', '\n'>(m_bytes, pos);
}

inline QByteArrayView FieldReader::next()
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

inline void FieldReader::startField()
{
    m_fieldAfterComma = false;
    m_startsLine = m_atLineStart;
    m_atLineStart = false;
    if (m_startsLine)
        m_lineStart = m_pos;
}

inline qsizetype FieldReader::afterBlanks(qsizetype pos) const
{
    while (pos < m_bytes.size() && FieldRules::isBlank(m_bytes[pos]))
        ++pos;
    return pos;
}

// Up to the next comma or line end, without the blanks before it.
inline FieldReader::Span FieldReader::plainField(qsizetype pos) const
{
    const qsizetype delimiter = unquotedEnd(pos);
    qsizetype end = delimiter;
    while (end > pos && FieldRules::isBlank(m_bytes[end - 1]))
        --end;
    return {pos, end, delimiter};
}

// Steps over the comma or line end at pos, if any.
inline void FieldReader::passDelimiter(qsizetype pos)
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

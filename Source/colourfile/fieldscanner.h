#pragma once

// The reader's fast way to the fields of a colour file: the bytes that can end
// or split a field (commas, line ends, quotes and "=") are found 64 at a time
// into a bit mask, and the field rules are applied on those bits rather than
// byte by byte. It gives exactly the fields FieldReader gives, which states the
// rules plainly; anything they disagree on is a fault of this one.

#include "fieldreader.h"

#include <QByteArrayView>

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class FieldScanner
{
public:
    explicit FieldScanner(QByteArrayView bytes) : m_bytes(bytes) {}

    // As FieldReader's.
    bool atEnd() const { return m_pos >= m_bytes.size() && !m_fieldAfterComma; }
    QByteArrayView next();
    bool startsLine() const { return m_startsLine; }
    bool commentLine() const { return m_commentLine; }
    bool quoted() const { return m_quoted; }
    bool skippedText() const { return m_skippedText; }
    QByteArrayView line() const;
    const char *lineStart() const { return m_bytes.data() + m_lineStart; }

    // Where the field next() gave last holds its first "=", counted from the
    // field's start; the field's size when it holds none. Found on the way.
    qsizetype equalsAt() const { return m_equalsAt; }

    // An entry's line whose four values are plain fields, as most lines are.
    struct EntryLine
    {
        QByteArrayView name;
        std::array<QByteArrayView, 4> values;  // red, green, blue and alpha
    };
    // At a line's start, a line that holds an entry field and three more
    // fields, none of them quoted nor a comment line, and the rules' fields of
    // it in line: the line is passed. The reader takes such a line whole
    // rather than field by field. False for any other line, nothing passed.
    bool entryLine(EntryLine &line);
    // Whether a line starting with this byte can be an entry's read whole:
    // not after blanks, nor a comment, a section or a quoted field.
    static bool mayStartEntryLine(char first)
    {
        return !FieldRules::isBlank(first) && first != '#' && first != '[' && first != '"';
    }

    // Where the next field starts, and whether that is a line's start.
    qsizetype position() const { return m_pos; }
    bool atLineStart() const { return m_atLineStart; }
    // Passes whole lines, taken otherwise, from a line's start to pos, which
    // is another line's start.
    void passLinesTo(qsizetype pos) { m_pos = pos; }

    // The bit mask of the bytes that matter to the field rules among the up to
    // 64 bytes from data on (bit i for data[i]); size is how many there are.
    static quint64 structuralBits(const char *data, qsizetype size);

private:
    static constexpr qsizetype blockSize = 64;
    class StructuralBytes;

    static bool isStructural(char c) { return c == ',' || c == '\r' || c == '\n' || c == '"' || c == '='; }
    static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
    static bool endsUnquoted(char c) { return c == ',' || isLineEnd(c); }
    static bool endsQuoted(char c) { return c == '"' || isLineEnd(c); }

    void loadBlock(qsizetype start);
    void startField();
    qsizetype afterBlanks(qsizetype pos) const;
    qsizetype beforeBlanks(qsizetype end, qsizetype floor) const;
    template<typename Ends>
    qsizetype fieldEnd(qsizetype pos, Ends ends, qsizetype &equals);
    void setField(qsizetype begin, qsizetype end, qsizetype equals, qsizetype delimiter);
    void commentLineField(qsizetype pos);
    void quotedField(qsizetype quote);
    void plainField(qsizetype pos);
    void passDelimiter(qsizetype pos);

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    qsizetype m_lineStart = 0;
    bool m_atLineStart = true;
    bool m_fieldAfterComma = false;
    bool m_startsLine = false;
    bool m_commentLine = false;
    bool m_quoted = false;
    bool m_skippedText = false;
    // The field found: its text, its first "=" (or its end) and its delimiter.
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    qsizetype m_equalsAt = 0;
    qsizetype m_delimiter = 0;
    // The block of bytes whose mask is at hand; -1 before the first.
    qsizetype m_blockStart = -1;
    quint64 m_blockBits = 0;
};

inline quint64 FieldScanner::structuralBits(const char *data, qsizetype size)
{
#if defined(__SSE2__)
    if (size == blockSize) {
        const __m128i comma = _mm_set1_epi8(','), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
        const __m128i quote = _mm_set1_epi8('"'), equals = _mm_set1_epi8('=');
        quint64 bits = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * i));
            const __m128i found = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, cr)),
                             _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, quote))),
                _mm_cmpeq_epi8(v, equals));
            bits |= quint64(quint16(_mm_movemask_epi8(found))) << (16 * i);
        }
        return bits;
    }
#endif
    quint64 bits = 0;
    for (qsizetype i = 0; i < size; ++i)
        bits |= quint64(isStructural(data[i])) << i;
    return bits;
}

// The structural bytes one after the other, from a place on: each next()
// gives the place of the next one, or the end of the bytes.
class FieldScanner::StructuralBytes
{
public:
    StructuralBytes(FieldScanner &scanner, qsizetype from) : m_scanner(scanner)
    {
        m_block = from & ~(blockSize - 1);
        if (from < scanner.m_bytes.size() && m_block != scanner.m_blockStart)
            scanner.loadBlock(m_block);
        m_bits = from < scanner.m_bytes.size() ? scanner.m_blockBits & (~quint64(0) << (from - m_block)) : 0;
    }

    qsizetype next()
    {
        while (m_bits == 0) {
            m_block += blockSize;
            if (m_block >= m_scanner.m_bytes.size())
                return m_scanner.m_bytes.size();
            m_scanner.loadBlock(m_block);
            m_bits = m_scanner.m_blockBits;
        }
        const qsizetype at = m_block + qCountTrailingZeroBits(m_bits);
        m_bits &= m_bits - 1;
        return at;
    }

private:
    FieldScanner &m_scanner;
    qsizetype m_block;
    quint64 m_bits;
};

inline void FieldScanner::loadBlock(qsizetype start)
{
    m_blockStart = start;
    m_blockBits = structuralBits(m_bytes.data() + start, qMin(blockSize, m_bytes.size() - start));
}

// From pos to the first byte that ends the field, one for which ends() holds,
// or to the end; the field's first "=" on the way is noted in equals.
template<typename Ends>
qsizetype FieldScanner::fieldEnd(qsizetype pos, Ends ends, qsizetype &equals)
{
    const char *data = m_bytes.data();
    equals = -1;
    StructuralBytes structural(*this, pos);
    for (;;) {
        pos = structural.next();
        if (pos == m_bytes.size() || ends(data[pos]))
            return pos;
        if (data[pos] == '=' && equals < 0)
            equals = pos;
    }
}

inline QByteArrayView FieldScanner::next()
{
    startField();
    const qsizetype pos = afterBlanks(m_pos);
    m_quoted = pos < m_bytes.size() && m_bytes[pos] == '"';
    m_commentLine = m_startsLine && pos < m_bytes.size() && m_bytes[pos] == '#';
    m_skippedText = false;
    if (m_commentLine)
        commentLineField(pos);
    else if (m_quoted)
        quotedField(pos);
    else
        plainField(pos);
    passDelimiter(m_delimiter);
    return m_bytes.sliced(m_begin, m_end - m_begin);
}

inline void FieldScanner::startField()
{
    m_fieldAfterComma = false;
    m_startsLine = m_atLineStart;
    m_atLineStart = false;
    if (m_startsLine)
        m_lineStart = m_pos;
}

inline qsizetype FieldScanner::afterBlanks(qsizetype pos) const
{
    while (pos < m_bytes.size() && FieldRules::isBlank(m_bytes[pos]))
        ++pos;
    return pos;
}

// Up to the next comma or line end, without the blanks before it.
inline void FieldScanner::plainField(qsizetype pos)
{
    qsizetype equals;
    const qsizetype delimiter = fieldEnd(pos, endsUnquoted, equals);
    qsizetype end = delimiter;
    while (end > pos && FieldRules::isBlank(m_bytes[end - 1]))
        --end;
    setField(pos, end, equals, delimiter);
}

inline void FieldScanner::setField(qsizetype begin, qsizetype end, qsizetype equals, qsizetype delimiter)
{
    m_begin = begin;
    m_end = end;
    m_equalsAt = (equals < 0 ? end : equals) - begin;
    m_delimiter = delimiter;
}

inline void FieldScanner::passDelimiter(qsizetype pos)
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

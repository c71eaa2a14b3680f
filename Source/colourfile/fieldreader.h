#pragma once

#include <QByteArrayView>

// Splits the bytes of a colour file into fields:
// - a field ends at a comma or a line end (CR LF, a lone LF or a lone CR);
// - spaces and tabs around an unquoted field are dropped;
// - a field that starts with a double quote runs to the next double quote, or to
//   the line end when there is none; what follows the closing quote up to the
//   next comma or line end is skipped;
// - an empty line yields one empty field; the last field may end at the end of
//   the bytes without a line end.
// Fields are views into the bytes given, which must outlive the reader.
class FieldReader
{
public:
    explicit FieldReader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_pos >= m_bytes.size() && !m_fieldAfterComma; }
    // The next field; call only while !atEnd().
    QByteArrayView next();

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_fieldAfterComma = false;  // a comma was read: one more field follows, possibly empty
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

template<typename View>
bool endNeedsQuotes(View text)
{
    return !text.isEmpty() && isBlank(text.back());
}

template<typename View>
bool hasComma(View text)
{
    for (auto c : text)
        if (c == u',')
            return true;
    return false;
}

template<typename View>
bool needsQuotes(View text)
{
    return hasComma(text) || startNeedsQuotes(text) || endNeedsQuotes(text);
}

}  // namespace FieldRules

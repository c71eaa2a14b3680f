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

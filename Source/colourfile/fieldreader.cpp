#include "fieldreader.h"

namespace {

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

}  // namespace

QByteArrayView FieldReader::next()
{
    const qsizetype size = m_bytes.size();
    const char *data = m_bytes.data();
    m_fieldAfterComma = false;

    qsizetype pos = m_pos;
    while (pos < size && FieldRules::isBlank(data[pos]))
        ++pos;

    qsizetype begin = pos;
    qsizetype end = pos;
    if (pos < size && data[pos] == '"') {
        begin = ++pos;
        while (pos < size && data[pos] != '"' && !isLineEnd(data[pos]))
            ++pos;
        end = pos;
        // Whatever follows the closing quote, up to the next comma or line end, is not part of the field.
        while (pos < size && data[pos] != ',' && !isLineEnd(data[pos]))
            ++pos;
    } else {
        while (pos < size && data[pos] != ',' && !isLineEnd(data[pos]))
            ++pos;
        end = pos;
        while (end > begin && FieldRules::isBlank(data[end - 1]))
            --end;
    }

    if (pos < size) {
        if (data[pos] == ',') {
            m_fieldAfterComma = true;
            ++pos;
        } else if (data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n') {
            pos += 2;
        } else {
            ++pos;
        }
    }
    m_pos = pos;
    return m_bytes.sliced(begin, end - begin);
}

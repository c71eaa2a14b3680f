#include "writtenlines.h"

#include "colorvalues.h"
#include "fieldscanner.h"

namespace {

// The structural bytes of a piece (commas, line ends, quotes and "="), one
// after the other, 64 bytes' mask at a time.
class StructuralStream
{
public:
    explicit StructuralStream(QByteArrayView bytes) : m_data(bytes.data()), m_size(bytes.size()) { load(); }

    // The next one's place, or the size at the end.
    qsizetype next()
    {
        while (m_bits == 0) {
            m_block += blockSize;
            if (m_block >= m_size)
                return m_size;
            load();
        }
        const qsizetype at = m_block + qCountTrailingZeroBits(m_bits);
        m_bits &= m_bits - 1;
        return at;
    }

private:
    static constexpr qsizetype blockSize = 64;
    void load() { m_bits = m_block < m_size ? FieldScanner::structuralBits(m_data + m_block, qMin(blockSize, m_size - m_block)) : 0; }

    const char *m_data;
    qsizetype m_size;
    qsizetype m_block = 0;
    quint64 m_bits = 0;
};

// A line's place and its structural bytes before its line end: as written,
// "=" and three commas, each comma followed by a blank, the line ending in CR LF.
struct LineSeen
{
    qsizetype start = 0;
    std::array<qsizetype, 4> structural{};
    int structuralCount = 0;
    qsizetype lineEnd = 0;  // its CR or LF, or the piece's size
};

bool readAsWritten(const char *data, qsizetype size, const LineSeen &line, WrittenEntryLine &entry)
{
    const auto [equals, comma1, comma2, comma3] = line.structural;
    const qsizetype cr = line.lineEnd;
    if (line.structuralCount != 4 || cr + 1 >= size || data[cr] != '\r' || data[cr + 1] != '\n'
        || !FieldScanner::mayStartEntryLine(data[line.start]) || data[equals] != '=')
        return false;
    for (const qsizetype comma : {comma1, comma2, comma3})
        if (data[comma] != ',' || data[comma + 1] != ' ')
            return false;
    const std::array<qsizetype, 4> begins{equals + 1, comma1 + 2, comma2 + 2, comma3 + 2};
    const std::array<qsizetype, 4> ends{comma1, comma2, comma3, cr};
    // Then three bytes can be read from each value's start: a comma and a blank, or CR LF, follow it.
    for (size_t i = 0; i < begins.size(); ++i)
        if (ends[i] == begins[i])
            return false;
    bool plain = true;
    for (size_t i = 0; i < begins.size(); ++i) {
        const int number = ColorValues::plainComponentOfThree(data + begins[i], ends[i] - begins[i]);
        plain &= number >= 0;
        entry.values[i] = quint8(number);
    }
    entry.start = quint32(line.start);
    entry.nameSize = quint32(equals - line.start);
    entry.end = quint32(cr + 2);
    return plain;
}

}  // namespace

void findInPiece(QByteArrayView piece, PieceFindings &findings)
{
    findings.holdsNul = piece.contains('\0');
    findings.writtenEntries.clear();
    const char *data = piece.data();
    const qsizetype size = piece.size();
    StructuralStream structural(piece);
    WrittenEntryLine entry;
    for (qsizetype start = 0; start < size;) {
        LineSeen line;
        line.start = start;
        for (;;) {
            const qsizetype at = structural.next();
            if (at == size || data[at] == '\r' || data[at] == '\n') {
                line.lineEnd = at;
                break;
            }
            if (line.structuralCount < int(line.structural.size()))
                line.structural[size_t(line.structuralCount)] = at;
            ++line.structuralCount;
        }
        if (readAsWritten(data, size, line, entry))
            findings.writtenEntries.push_back(entry);
        start = line.lineEnd + 1;
        if (line.lineEnd + 1 < size && data[line.lineEnd] == '\r' && data[line.lineEnd + 1] == '\n') {
            structural.next();  // the LF
            ++start;
        }
    }
}

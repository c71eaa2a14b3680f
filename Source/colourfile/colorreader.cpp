#include "colorreader.h"

#include "codepage.h"
#include "colorvalues.h"
#include "diskfile.h"
#include "fieldreader.h"

#include <algorithm>
#include <limits>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// One pass over the fields. Every field is one kind only: a comment, a section
// header, an entry (split at its first "="), or else a value of the latest
// entry while that entry still lacks values; values an entry never got are
// held as empty texts, so entry n's values stay item n of all four lists.
class Reader
{
public:
    explicit Reader(ColorTable &table) : m_table(table) {}

    void field(QByteArrayView f)
    {
        if (f.startsWith('#'))
            comment(f);
        else if (f.startsWith('['))
            section(f);
        else if (const char *eq = std::find(f.begin(), f.end(), '='); eq != f.end())
            entry(QByteArrayView(f.begin(), eq), QByteArrayView(eq + 1, f.end()));
        else if (m_pending > 0)
            value(nextValueList(), f);
    }

    void fields(QByteArrayView bytes)
    {
        FieldReader reader(bytes);
        while (!reader.atEnd())
            field(reader.next());
    }

    void finish() { completeLatestEntry(); }
    QString duplicates() const { return m_duplicates; }

private:
    void comment(QByteArrayView f)
    {
        // A comment read from quotes keeps them when it needs them to read back the same.
        const QString text = CodePage::decode(f);
        m_table.header += FieldRules::needsQuotes(text) ? u'"' + text + u'"' : text;
        m_table.header += lineEnd;
    }

    void section(QByteArrayView f)
    {
        completeLatestEntry();
        if (m_table.addSection(f) == ColorTable::AddResult::DuplicateKey) {
            m_duplicates += CodePage::decode(f) + lineEnd;
            m_section = m_table.findSection(f);
        } else {
            m_section = m_table.nodeCount() - 1;
        }
    }

    void entry(QByteArrayView name, QByteArrayView red)
    {
        completeLatestEntry();
        value(ValueList::Rouge, red);
        m_pending = 3;
        m_table.addEntryAt(m_section, m_nextEntry++, name);
    }

    void value(ValueList list, QByteArrayView f)
    {
        if (const int number = ColorValues::plainComponent(f); number >= 0)
            m_table.appendNumber(list, quint8(number));
        else
            m_table.appendValue(list, CodePage::decode(f));
    }

    ValueList nextValueList()
    {
        static constexpr ValueList order[] = {ValueList::Vert, ValueList::Bleu, ValueList::Alpha};
        return order[3 - m_pending--];
    }

    void completeLatestEntry()
    {
        while (m_pending > 0)
            m_table.appendValue(nextValueList(), QString());
    }

    ColorTable &m_table;
    int m_section = -1;  // position of the section that new entries go under; -1 before any
    QString m_duplicates;
    int m_nextEntry = 0;
    int m_pending = 0;  // values the latest entry still lacks
};

// Empties the table's nodes, lists and header, with room for about as many
// entries as a file of this size holds.
void prepare(ColorTable &table, qsizetype fileSize)
{
    table.clear();
    table.header.clear();
    // One entry per 24 bytes: a little more than files this program writes hold.
    table.reserve(int(qMin<qsizetype>(fileSize / 24, 1 << 24)));
}

// Where the complete lines in bytes end: after the last LF, or after the last
// CR that is not the final byte (it may be the first half of a CR LF). Only
// the bytes from "from" on are new; none before from - 1 can end a line.
qsizetype completeLinesEnd(QByteArrayView bytes, qsizetype from)
{
    for (qsizetype i = bytes.size() - 1; i >= qMax<qsizetype>(from - 1, 0); --i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && i + 1 < bytes.size()))
            return i + 1;
    }
    return 0;
}

// Gives the file to the reader a piece at a time, so that it never stands in
// memory whole beside the table; each piece ends with a complete line, as no
// field runs past a line end. A line longer than a piece grows the buffer in
// place: neither searched again nor moved until its end has been read.
bool readPieces(DiskFile::InputFile &file, Reader &reader)
{
    constexpr qsizetype pieceSize = 1 << 20;
    QByteArray buffer;
    qsizetype kept = 0;  // the start of a line whose end is still to be read
    for (;;) {
        buffer.resize(kept + pieceSize);
        const qint64 got = file.read(buffer.data() + kept, pieceSize);
        if (got < 0)
            return false;
        const QByteArrayView filled = QByteArrayView(buffer).first(kept + got);
        if (got == 0) {
            reader.fields(filled);
            return true;
        }
        const qsizetype lines = completeLinesEnd(filled, kept);
        reader.fields(filled.first(lines));
        kept = filled.size() - lines;
        if (lines > 0)
            std::copy(filled.begin() + lines, filled.end(), buffer.begin());
    }
}

}  // namespace

QString readColorText(QByteArrayView bytes, ColorTable &table)
{
    prepare(table, bytes.size());
    Reader reader(table);
    reader.fields(bytes);
    reader.finish();
    return reader.duplicates();
}

ReadResult readColorFile(const QString &path, ColorTable &table)
{
    ReadResult result;
    DiskFile::InputFile file(path);
    if (!file.isOpen()) {
        result.error = file.error();
        return result;
    }
    // Node texts are addressed by int offsets: a larger file could hold more names than they reach.
    if (file.stamp().size > std::numeric_limits<int>::max()) {
        result.error = QStringLiteral("Le fichier est trop volumineux : plus de 2 Gio, au-delà de ce que "
                                      "l'éditeur peut tenir en mémoire.");
        return result;
    }
    // Read into a table of its own, which replaces the one given only once the whole file has been read.
    ColorTable read;
    prepare(read, file.stamp().size);
    Reader reader(read);
    if (!readPieces(file, reader)) {
        result.error = file.error();
        return result;
    }
    reader.finish();
    result.duplicates = reader.duplicates();
    result.stamp = file.stamp();
    read.path = path;
    read.currentEntry = table.currentEntry;
    table = std::move(read);
    result.ok = true;
    return result;
}

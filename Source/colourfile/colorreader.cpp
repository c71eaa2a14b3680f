#include "colorreader.h"

#include "codepage.h"
#include "colorvalues.h"
#include "diskfile.h"
#include "fieldreader.h"
#include "fieldscanner.h"
#include "linepieces.h"
#include "writtenlines.h"

#include <algorithm>
#include <limits>

namespace {

const QString lineEnd = QStringLiteral("\r\n");
const QByteArray byteOrderMark = "\xEF\xBB\xBF";

// The header text of a comment field: a comment line as it stands, a quoted
// comment in quotes when it needs them to read back the same.
QString commentText(QByteArrayView field, bool quoted)
{
    const QString text = CodePage::decode(field);
    return quoted && FieldRules::needsQuotes(text) ? u'"' + text + u'"' : text;
}

// A comment line, or a field after the first of its line that starts with "#".
bool isComment(QByteArrayView field, bool commentLine)
{
    return commentLine || field.startsWith('#');
}

// A line's start, fit for a message: controls and NULs become U+FFFD.
QString shownLine(QByteArrayView line)
{
    constexpr qsizetype shownLength = 60;
    QString text = CodePage::decode(line.first(qMin(line.size(), shownLength)));
    for (QChar &c : text)
        if (c.unicode() < 0x20)
            c = QChar::ReplacementCharacter;
    return line.size() > shownLength ? text + u'\u2026' : text;
}

}  // namespace

// Whether the lines read so far stand exactly as a save lays them out: comment
// lines, an empty line, then entries "Nom=r, g, b, a" and new sections each
// after an empty line, every line ending in CR LF. A save
// of a table read from such lines writes the very bytes read, which tells
// opening so without a save built to be compared. Any other line says
// nothing either way, and the save is then built and compared.
class WrittenLayout
{
public:
    enum class Line { Comment, Empty, Section, Entry, Other };

    void note(Line line)
    {
        switch (m_state) {
        case State::Header:
            m_state = line == Line::Comment ? State::Header : line == Line::Empty ? State::Body : State::Other;
            break;
        case State::Body:
            m_state = line == Line::Entry ? State::Body : line == Line::Empty ? State::SectionNext : State::Other;
            break;
        case State::SectionNext:
            m_state = line == Line::Section ? State::Body : State::Other;
            break;
        case State::Other:
            break;
        }
    }

    void breaks() { m_state = State::Other; }
    bool holds() const { return m_state == State::Body; }

private:
    enum class State { Header, Body, SectionNext, Other };
    State m_state = State::Header;
};

// One pass over the fields. On an entry's line, the three fields after the
// entry field are its green, blue and alpha values whatever they hold. Every
// other field is one kind only: a comment, a section header, an entry (split
// at its first "="), or else a value of the latest entry while that entry
// still lacks values; values an entry never got are held as empty texts, so
// entry n's values stay item n of all four lists. It also notes the lines
// whose text reading ignores.
class ColorReader
{
public:
    // Empties table's nodes, lists and header, with room for about as many
    // entries as a file of this size holds.
    ColorReader(ColorTable &table, qsizetype fileSize, LostText *lost, ReadPlaces *places = nullptr)
        : m_builder(table, entriesGuessed(fileSize))
        , m_lost(lost ? lost : &m_lostUntold)
        , m_places(places)
    {
    }

    // The next piece of the file, which ends at a line end or the file's end.
    // Entry lines as a save writes them, found in it beforehand, are taken
    // whole, and so are other lines that are an entry and its values alone;
    // other lines go field by field. Plainly, every line goes field by field
    // through FieldReader, the rules' plain statement.
    void fields(QByteArrayView bytes)
    {
        PieceFindings findings;
        findInPiece(bytes, findings);
        fields(bytes, findings);
    }

    void fields(QByteArrayView bytes, const PieceFindings &findings)
    {
        m_pieceHoldsNul = findings.holdsNul;
        m_pieceEnd = bytes.data() + bytes.size();
        const QByteArrayView text = withoutByteOrderMark(bytes);
        FieldScanner reader(text);
        const bool wholeLines = !m_pieceHoldsNul && !m_places;
        WrittenEntries written{bytes, findings.writtenEntries, text.data() - bytes.data()};
        FieldScanner::EntryLine line;
        while (!reader.atEnd()) {
            if (wholeLines && reader.atLineStart() && writtenEntriesAt(reader, written))
                continue;
            if (wholeLines && reader.entryLine(line))
                entryLine(line);
            else
                nextField(reader);
        }
    }

    void fieldsPlainly(QByteArrayView bytes)
    {
        m_pieceHoldsNul = bytes.contains('\0');
        FieldReader reader(withoutByteOrderMark(bytes));
        while (!reader.atEnd())
            nextField(reader);
    }

    void finish() { completeLatestEntry(); }
    // Whether a save of the table read writes the bytes read, known at no cost.
    bool laidOutAsWritten() const { return m_layout.holds(); }
    QStringList duplicates() const { return m_duplicates; }

private:
    // A UTF-8 byte-order mark says nothing the file's code page does not.
    QByteArrayView withoutByteOrderMark(QByteArrayView bytes)
    {
        if (m_started || bytes.isEmpty())
            return bytes;
        m_started = true;
        if (!bytes.startsWith(byteOrderMark))
            return bytes;
        m_layout.breaks();  // a save writes no mark
        return bytes.sliced(byteOrderMark.size());
    }

    static qsizetype equalsAt(const FieldScanner &reader, QByteArrayView) { return reader.equalsAt(); }
    static qsizetype equalsAt(const FieldReader &, QByteArrayView f) { return FieldRules::firstOf<'='>(f); }

    template<typename Reader>
    void nextField(Reader &reader)
    {
        QByteArrayView f = reader.next();
        qsizetype equalsAt = ColorReader::equalsAt(reader, f);
        bool commentLine = reader.commentLine();
        if (reader.startsLine()) {
            startLine();
            m_layout.note(layoutOfLine(f, commentLine, reader.quoted(), reader.lineStart()));
        }
        if (m_places) {
            if (reader.startsLine())
                m_lineEndColumn = reader.line().size() + 1;
            m_fieldPlace = {m_line, f.data() - reader.lineStart() + 1};
        }
        if (reader.skippedText())
            losesText(reader, f.size() + 1);  // after the closing quote
        // NUL is no text: a field holding one reads as an empty field, and its line is reported.
        if (m_pieceHoldsNul && f.contains('\0')) {
            losesText(reader);
            f = QByteArrayView();
            equalsAt = 0;
            commentLine = false;
        }
        if (!field(f, commentLine, reader.quoted(), equalsAt))
            losesText(reader);
    }

    // What the line whose first field is f is to the layout a save writes.
    WrittenLayout::Line layoutOfLine(QByteArrayView f, bool commentLine, bool quoted, const char *lineStart) const
    {
        using Line = WrittenLayout::Line;
        if (quoted || f.data() != lineStart || !endsInCrLf(f))
            return Line::Other;  // not the line's only field, or not as written
        if (commentLine)
            return Line::Comment;
        if (f.isEmpty())
            return Line::Empty;
        return f.startsWith('[') ? Line::Section : Line::Other;  // a repeated one breaks the layout
    }

    bool endsInCrLf(QByteArrayView f) const
    {
        const char *end = f.data() + f.size();
        return m_pieceEnd - end >= 2 && end[0] == '\r' && end[1] == '\n';
    }

    // "Nom=r, g, b, a" and CR LF. The writer writes back any value read from
    // such a line as it stands.
    bool writtenAsEntry(const FieldScanner::EntryLine &line) const
    {
        for (size_t i = 0; i + 1 < line.values.size(); ++i) {
            const char *end = line.values[i].data() + line.values[i].size();
            if (line.values[i + 1].data() != end + 2 || end[0] != ',' || end[1] != ' ')  // in that order: end + 1 may be the last byte
                return false;
        }
        return endsInCrLf(line.values.back());
    }

    // False when the field is of no kind and holds text, which is lost. Its
    // first "=" stands at equalsAt, or it holds none when that is its size.
    bool field(QByteArrayView f, bool commentLine, bool quoted, qsizetype equalsAt)
    {
        if (m_onEntryLine && m_pending > 0)
            valueField(f);
        else if (isComment(f, commentLine))
            comment(f, quoted);
        else if (f.startsWith('['))
            section(f);
        else if (equalsAt < f.size())
            entry(f.first(equalsAt), f.sliced(equalsAt + 1));
        else if (m_pending > 0)
            valueField(f);
        else
            return f.isEmpty();
        return true;
    }

    void startLine()
    {
        ++m_line;
        m_lineLosesText = false;
        m_onEntryLine = false;
    }

    // From offset bytes after the field's start on.
    template<typename Reader>
    void losesText(const Reader &reader, qint64 offset = 0)
    {
        if (m_lineLosesText)
            return;
        m_lineLosesText = true;
        if (m_places)
            m_places->lostText.push_back({m_line, m_fieldPlace.column + offset});
        if (++m_lost->linesLosingText <= LostText::shownLines)
            m_lost->firstLinesLosingText.append({m_line, shownLine(reader.line())});
    }

    // One entry per 24 bytes: a little more than files this program writes hold.
    static int entriesGuessed(qsizetype fileSize) { return int(qMin<qsizetype>(fileSize / 24, 1 << 24)); }

    void comment(QByteArrayView f, bool quoted)
    {
        if (m_places)
            m_places->comments.push_back(m_fieldPlace);
        m_builder.appendHeader(commentText(f, quoted) + lineEnd);
    }

    void section(QByteArrayView f)
    {
        completeLatestEntry();
        const ColorTable::Builder::SectionRead read = m_builder.addSection(f);
        if (read.repeated) {
            m_duplicates.append(CodePage::decode(f));
            m_layout.breaks();  // the save may or may not write the header again where it stood
        }
        m_section = read.position;
        if (m_places)
            (read.repeated ? m_places->repeatedHeaders : m_places->sectionHeaders).push_back(m_fieldPlace);
    }

    void entry(QByteArrayView name, QByteArrayView red)
    {
        completeLatestEntry();
        value(ValueList::Rouge, red);
        m_pending = int(valuesAfterRed.size());
        m_onEntryLine = true;
        m_builder.addEntry(m_section, name);
        if (m_places) {
            m_places->entries.push_back(m_fieldPlace);
            const TextPlace lineEnd{m_line, m_lineEndColumn};
            m_places->values.push_back({{{m_line, m_fieldPlace.column + name.size() + 1}, lineEnd, lineEnd, lineEnd}});
        }
    }

    // The entry lines as written found in a piece, the next to be met first.
    struct WrittenEntries
    {
        QByteArrayView piece;
        const std::vector<WrittenEntryLine> &lines;
        qsizetype offset;  // of the reader's bytes in the piece, past a byte-order mark
        size_t next = 0;
    };

    // At a line's start: when a found line starts there, it and those that
    // follow it one after another are taken.
    bool writtenEntriesAt(FieldScanner &reader, WrittenEntries &written)
    {
        const std::vector<WrittenEntryLine> &lines = written.lines;
        const qsizetype here = reader.position() + written.offset;
        while (written.next < lines.size() && lines[written.next].start < here)
            ++written.next;
        if (written.next == lines.size() || lines[written.next].start != here)
            return false;
        const size_t first = written.next;
        for (++written.next; written.next < lines.size(); ++written.next)
            if (lines[written.next].start != lines[written.next - 1].end)
                break;
        writtenEntries(written.piece, lines.data() + first, written.next - first);
        reader.passLinesTo(lines[written.next - 1].end - written.offset);
        return true;
    }

    // The same as their fields one by one.
    void writtenEntries(QByteArrayView piece, const WrittenEntryLine *lines, size_t count)
    {
        completeLatestEntry();
        m_builder.addEntries(
            m_section, count, [&](size_t i) { return piece.sliced(lines[i].start, lines[i].nameSize); },
            [&](size_t i) -> const std::array<quint8, 4> & { return lines[i].values; });
        m_line += qint64(count);
        m_lineLosesText = false;
        m_onEntryLine = true;
        m_layout.note(WrittenLayout::Line::Entry);
    }

    // The same as the line's fields one by one.
    void entryLine(const FieldScanner::EntryLine &line)
    {
        startLine();
        entry(line.name, line.values[0]);
        for (size_t i = 1; i < line.values.size(); ++i)
            valueField(line.values[i]);
        m_layout.note(writtenAsEntry(line) ? WrittenLayout::Line::Entry : WrittenLayout::Line::Other);
    }

    void valueField(QByteArrayView f)
    {
        const ValueList list = nextValueList();
        if (m_places)
            m_places->values.back()[size_t(list)] = m_fieldPlace;
        value(list, f);
    }

    void value(ValueList list, QByteArrayView f)
    {
        if (const int number = ColorValues::plainComponent(f); number >= 0)
            m_builder.appendNumber(list, quint8(number));
        else
            m_builder.appendValue(list, CodePage::decode(f));
    }

    ValueList nextValueList() { return valuesAfterRed[valuesAfterRed.size() - size_t(m_pending--)]; }

    void completeLatestEntry()
    {
        while (m_pending > 0)
            m_builder.appendValue(nextValueList(), QString());
    }

    ColorTable::Builder m_builder;
    int m_section = -1;  // position of the section that new entries go under; -1 before any
    QStringList m_duplicates;
    int m_pending = 0;           // values the latest entry still lacks
    bool m_onEntryLine = false;  // the latest entry field stands on the line being read

    bool m_started = false;
    bool m_pieceHoldsNul = false;  // so that fields are searched for NUL only where one is
    const char *m_pieceEnd = nullptr;
    WrittenLayout m_layout;
    qint64 m_line = 0;
    bool m_lineLosesText = false;
    LostText m_lostUntold;  // where lines losing text are noted when nobody asks for them
    LostText *m_lost;
    ReadPlaces *m_places;
    // Only when places are asked for: the field being read, and the end of
    // its line, where a value the line's entry lacks would go.
    TextPlace m_fieldPlace;
    qint64 m_lineEndColumn = 0;
};

QString whyNotReadable(const DiskFile::InputFile &file)
{
    if (!file.isOpen())
        return file.error();
    // The table numbers its nodes and entries with ints; a file beyond 2 GiB could
    // hold more of them than that counts (and far more than a colour file has).
    if (file.stamp().size > std::numeric_limits<int>::max())
        return QStringLiteral("Le fichier est trop volumineux : plus de 2 Gio, au-delà de ce que "
                              "l'éditeur peut tenir en mémoire.");
    return QString();
}

QString stillChangingReason()
{
    return QStringLiteral("Le fichier a été modifié par un autre programme pendant chacune de ses "
                          "%1 lectures ; réessayez quand il ne change plus.")
        .arg(readingsOfAChangingFile);
}

QStringList readColorText(QByteArrayView bytes, ColorTable &table)
{
    LostText untold;
    return readColorText(bytes, table, untold);
}

namespace {

QStringList readText(QByteArrayView bytes, ColorTable &table, LostText &lost, ReadPlaces *places,
                     bool *laidOutAsWritten = nullptr)
{
    ColorReader reader(table, bytes.size(), &lost, places);
    reader.fields(bytes);
    reader.finish();
    if (laidOutAsWritten)
        *laidOutAsWritten = reader.laidOutAsWritten();
    return reader.duplicates();
}

}  // namespace

QStringList readColorText(QByteArrayView bytes, ColorTable &table, LostText &lost)
{
    return readText(bytes, table, lost, nullptr);
}

QStringList readColorText(QByteArrayView bytes, ColorTable &table, LostText &lost, bool &laidOutAsWritten)
{
    return readText(bytes, table, lost, nullptr, &laidOutAsWritten);
}

QStringList readColorTextPlainly(QByteArrayView bytes, ColorTable &table, LostText &lost)
{
    ColorReader reader(table, bytes.size(), &lost);
    reader.fieldsPlainly(bytes);
    reader.finish();
    return reader.duplicates();
}

QStringList readColorText(QByteArrayView bytes, ColorTable &table, LostText &lost, ReadPlaces &places)
{
    places = ReadPlaces();
    return readText(bytes, table, lost, &places);
}

TableReading readColorTable(const QString &path, LostText *lost, const PieceSeen &seen)
{
    TableReading result;
    DiskFile::InputFile file(path);
    result.error = whyNotReadable(file);
    if (!result.error.isEmpty())
        return result;
    ColorReader reader(result.table, file.stamp().size, lost);
    const auto take = [&reader](QByteArrayView piece, const PieceFindings &findings) { reader.fields(piece, findings); };
    if (!readLinePieces(file, take, seen)) {
        result.error = file.error();
        result.table = ColorTable();
        return result;
    }
    result.changedWhileRead = file.changedSinceOpened();
    result.writtenLately = file.writtenLately();
    reader.finish();
    result.duplicates = reader.duplicates();
    result.laidOutAsWritten = reader.laidOutAsWritten();
    result.stamp = file.stamp();
    result.table.path = path;
    result.ok = true;
    return result;
}

std::optional<QString> commentLineText(QByteArrayView line)
{
    FieldReader reader(line);
    if (reader.atEnd() || line.contains('\0'))
        return std::nullopt;
    const QByteArrayView field = reader.next();
    if (!isComment(field, reader.commentLine()) || !reader.atEnd())
        return std::nullopt;
    return commentText(field, reader.quoted());
}

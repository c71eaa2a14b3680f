#include "readback.h"

#include "codepage.h"
#include "colorwriter.h"
#include "filekind.h"

#include <QHashFunctions>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// A hash of a stream of bytes that does not depend on how the stream is cut
// into pieces: whole blocks are hashed, each seeded with the hash before it.
class StreamHash
{
public:
    void add(QByteArrayView bytes)
    {
        m_size += bytes.size();
        while (!bytes.isEmpty()) {
            if (m_filled == 0 && bytes.size() >= blockSize) {
                m_hash = qHash(bytes.first(blockSize), m_hash);
                bytes = bytes.sliced(blockSize);
                continue;
            }
            const qsizetype n = qMin(bytes.size(), blockSize - m_filled);
            std::copy_n(bytes.data(), n, m_block.data() + m_filled);
            bytes = bytes.sliced(n);
            if ((m_filled += n) == blockSize) {
                m_hash = qHash(QByteArrayView(m_block), m_hash);
                m_filled = 0;
            }
        }
    }

    size_t result() const { return qHash(m_size, qHash(QByteArrayView(m_block).first(m_filled), m_hash)); }

private:
    static constexpr qsizetype blockSize = 1 << 16;
    QByteArray m_block = QByteArray(blockSize, Qt::Uninitialized);
    qsizetype m_filled = 0;
    qint64 m_size = 0;
    size_t m_hash = 0;
};

// Whether a save of the table just read would not write the file's bytes. A
// line losing text always changes them, lines laid out as a save writes them
// never do; else the bytes a save would write are compared with the file's by
// their hash, so that neither the file nor the save need be held whole or the
// file read again.
bool wouldRewrite(const ColorTable &table, const LostText &lost, bool laidOutAsWritten, const StreamHash &file)
{
    if (lost.linesLosingText > 0)
        return true;
    if (laidOutAsWritten)
        return false;
    StreamHash saved;
    colorFilePieces(table, [&saved](QByteArrayView piece) { saved.add(piece); });
    return saved.result() != file.result();
}

// The header's lines, without their line ends; a final line end starts no line.
QStringList headerLines(const QString &header)
{
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = header.split(lineEnds);
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Whether the line, alone, reads as a comment holding exactly the line. Its
// characters are taken as the code page writes them: what it cannot hold is
// asked about before a save.
bool readsBackAsComment(const QString &line)
{
    const QByteArray bytes = CodePage::encode(line);
    return commentLineText(bytes) == CodePage::decode(bytes);
}

}  // namespace

namespace {

ReadResult readOnce(const QString &path, StreamHash &bytes)
{
    ReadResult result;
    static_cast<TableReading &>(result) = readColorTable(path, &result.changes, [&](QByteArrayView piece) {
        bytes.add(piece);
        result.beyondAscii = result.beyondAscii || FileKind::holdsBeyondAscii(piece);
    });
    if (result.ok && !result.changedWhileRead)
        result.changes.rewritten = wouldRewrite(result.table, result.changes, result.laidOutAsWritten, bytes);
    else
        result.changes = SaveChanges();  // a file not read whole, or read again, is not told about
    return result;
}

// The hash of the file's bytes read again, while its stamp is still stamp.
std::optional<size_t> bytesReadAgain(const QString &path, const DiskFile::Stamp &stamp)
{
    DiskFile::InputFile file(path);
    if (!file.isOpen() || file.stamp() != stamp)
        return std::nullopt;
    StreamHash bytes;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (qint64 got; (got = file.read(buffer.data(), buffer.size())) != 0;) {
        if (got < 0)
            return std::nullopt;
        bytes.add(QByteArrayView(buffer).first(got));
    }
    if (file.changedSinceOpened())
        return std::nullopt;
    return bytes.result();
}

}  // namespace

ReadResult readColorFile(const QString &path)
{
    for (int n = 0; n < readingsOfAChangingFile; ++n) {
        StreamHash bytes;
        ReadResult result = readOnce(path, bytes);
        // A write begun before the reading may have landed in it unseen: the
        // bytes of a file written just before must read the same twice.
        if (result.ok && !result.changedWhileRead && result.writtenLately)
            result.changedWhileRead = bytesReadAgain(path, result.stamp) != bytes.result();
        if (!result.ok || !result.changedWhileRead)
            return result;
    }
    ReadResult changing;
    changing.error = stillChangingReason();
    return changing;
}

QStringList readColorText(QByteArrayView bytes, ColorTable &table, SaveChanges &changes)
{
    changes = SaveChanges();
    bool laidOutAsWritten = false;
    const QStringList duplicates = readColorText(bytes, table, static_cast<LostText &>(changes), laidOutAsWritten);
    StreamHash file;
    file.add(bytes);
    changes.rewritten = wouldRewrite(table, changes, laidOutAsWritten, file);
    return duplicates;
}

QStringList headerLinesNotReadBack(const QString &header)
{
    QStringList lines = headerLines(header);
    lines.removeIf(readsBackAsComment);
    return lines;
}

QString headerReadingBack(const QString &header)
{
    QString fixed;
    for (QString line : headerLines(header)) {
        line.remove(QChar(0));
        if (!readsBackAsComment(line))
            line.prepend(u'#');
        fixed += line + lineEnd;
    }
    return fixed;
}

namespace {

// Whether a table holding only this node gives it back from a save and a reading.
bool nameComesBack(NodeKind kind, const QString &name, const QString &red)
{
    const QByteArray bytes = CodePage::encode(kind == NodeKind::Section ? sectionNameOf(name) : name);
    ColorTable table;
    table.header.clear();
    const QByteArray section = kind == NodeKind::Section ? bytes : QByteArray("[S]");
    const QByteArray entry = kind == NodeKind::Entry ? bytes : QByteArray("e");
    const int placedSection = table.newSection(section);
    table.placeNode(placedSection, table.sectionPlace(0));
    table.placeNode(table.newEntry(entry, {red, "1", "1", "1"}), table.entryPlace(placedSection, 0));
    ColorTable read;
    readColorText(colorFileBytes(table), read);
    return read.nodeCount() == 2 && read.textBytes(0) == section && read.textBytes(1) == entry
        && read.parentAt(1) == 0 && read.value(ValueList::Rouge, 0) == red;
}

}  // namespace

QString sectionNameOf(const QString &typed)
{
    return u'[' + typed + u']';
}

QString typedSectionName(const QString &header)
{
    const bool bracketed = header.size() >= 2 && header.startsWith(u'[') && header.endsWith(u']');
    return bracketed ? header.mid(1, header.size() - 2) : header;
}

QString nameProblem(NodeKind kind, const QString &name, const QString &red)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Le nom ne peut pas être vide.");
    if (name.contains(u'\r') || name.contains(u'\n') || name.contains(QChar(0)))
        return QStringLiteral("Le nom ne peut contenir ni fin de ligne ni caractère nul.");
    if (const QString unencodable = CodePage::unencodableCharacters(name); !unencodable.isEmpty())
        return QStringLiteral("Ces caractères ne peuvent pas être enregistrés en Windows-1252 : %1").arg(unencodable);
    if (kind == NodeKind::Entry && name.contains(u'='))
        return QStringLiteral("Un nom d'entrée ne peut pas contenir « = » : la lecture y couperait le nom.");
    const QString start = name.trimmed().left(1);
    if (kind == NodeKind::Entry && (start == u"#" || start == u"["))
        return QStringLiteral("Un nom d'entrée ne peut pas commencer par « # » ni par « [ » : il serait relu "
                              "comme un commentaire ou une section.");
    if (!nameComesBack(kind, name, red))
        return QStringLiteral("Ce nom ne serait pas relu tel quel après l'enregistrement (blancs aux extrémités, "
                              "guillemets ou virgules, ici avec la valeur rouge « %1 »).")
            .arg(red);
    return {};
}

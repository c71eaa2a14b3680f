#include "colorwriter.h"

#include "codepage.h"
#include "diskfile.h"
#include "fieldreader.h"

#include <algorithm>
#include <array>

namespace {

// The texts "0" to "255" in the code page: plain values need no quoting or
// encoding, and most values are plain.
struct NumberBytes
{
    char digits[3];
    qsizetype length;
};

const std::array<NumberBytes, 256> numberBytes = [] {
    std::array<NumberBytes, 256> all{};
    for (int number = 0; number < 256; ++number) {
        const QByteArray text = QByteArray::number(number);
        std::copy(text.begin(), text.end(), all[size_t(number)].digits);
        all[size_t(number)].length = text.size();
    }
    return all;
}();

// The encoded file text, built piece by piece; it notes the characters the
// code page cannot hold (they are written as "?").
class FileText
{
public:
    explicit FileText(qsizetype expectedSize) : m_bytes(expectedSize, Qt::Uninitialized) {}
    // The text is handed on in pieces, so that it never stands whole in memory.
    explicit FileText(FilePieces pieces) : m_bytes(pieceSize, Qt::Uninitialized), m_pieces(std::move(pieces)) {}

    // Hands on what is left of the text in pieces.
    void finish()
    {
        if (m_pieces && m_size > 0)
            m_pieces(QByteArrayView(m_bytes).first(m_size));
        m_size = 0;
    }

    void text(QStringView s)
    {
        const bool plain = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (!plain) {
            m_unencodable += CodePage::unencodableCharacters(s);
            raw(CodePage::encode(s));
            return;
        }
        std::transform(s.begin(), s.end(), room(s.size()), [](QChar c) { return char(c.unicode()); });
    }

    // Bytes already in the code page.
    void raw(QByteArrayView s) { std::copy(s.begin(), s.end(), room(s.size())); }
    void text(QByteArrayView s) { raw(s); }

    template<typename View>
    void field(View s)
    {
        const bool quoted = FieldRules::needsQuotes(s);
        quote(quoted);
        text(s);
        quote(quoted);
    }

    void number(int plain)
    {
        const NumberBytes &text = numberBytes[size_t(plain)];
        raw(QByteArrayView(text.digits, text.length));
    }

    // A value the rules cannot store whole is written as the part of it that
    // reads back, so that it never moves the fields and lines that follow.
    void value(QStringView s)
    {
        if (FieldRules::readsBackWhole(s))
            field(s);
        else
            field(QStringView(FieldRules::storablePart(s)));
    }

    // "name=red" is one field. Names are written as read.
    // With a red of "0" to "255", only the name can ask for quotes.
    void entryField(QByteArrayView name, int plainRed)
    {
        const bool quoted = FieldRules::hasComma(name) || FieldRules::startNeedsQuotes(name);
        quote(quoted);
        raw(name);
        raw("=");
        number(plainRed);
        quote(quoted);
    }

    void entryField(QByteArrayView name, QStringView red)
    {
        using namespace FieldRules;
        if (breaksLine(red) || (entryNeedsQuotes(name, red) && hasQuote(red)))
            writeEntryField(name, storablePart(red, CodePage::decode(name) + u'='));
        else
            writeEntryField(name, red);
    }

    QByteArray take()
    {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }
    // Each piece listed its own characters once; one more pass lists each once in all.
    QString unencodable() const { return CodePage::unencodableCharacters(m_unencodable); }

private:
    static bool entryNeedsQuotes(QByteArrayView name, QStringView red)
    {
        using namespace FieldRules;
        return hasComma(name) || hasComma(red) || startNeedsQuotes(name) || endNeedsQuotes(red);
    }

    void writeEntryField(QByteArrayView name, QStringView red)
    {
        const bool quoted = entryNeedsQuotes(name, red);
        quote(quoted);
        raw(name);
        raw("=");
        text(red);
        quote(quoted);
    }

    void quote(bool quoted)
    {
        if (quoted)
            raw("\"");
    }

    // Where the next n bytes go; the buffer grows by doubling, and its size is
    // only cut to what was written at the end. In pieces, a full buffer is handed
    // on and used again.
    char *room(qsizetype n)
    {
        if (m_pieces && m_size > 0 && m_size + n > m_bytes.size())
            finish();
        if (m_size + n > m_bytes.size())
            m_bytes.resize(qMax(2 * m_bytes.size(), m_size + n));
        char *at = m_bytes.data() + m_size;
        m_size += n;
        return at;
    }

    static constexpr qsizetype pieceSize = 1 << 20;

    QByteArray m_bytes;
    qsizetype m_size = 0;
    QString m_unencodable;
    FilePieces m_pieces;
};

void appendSectionHeader(FileText &out, QByteArrayView name)
{
    out.raw("\r\n");
    out.field(name);
    out.raw("\r\n");
}

void appendEntry(FileText &out, const ColorTable &table, int position, int n)
{
    if (const int red = table.plainNumber(ValueList::Rouge, n); red >= 0)
        out.entryField(table.textBytes(position), red);
    else
        out.entryField(table.textBytes(position), table.valueView(ValueList::Rouge, n));
    for (ValueList list : valuesAfterRed) {
        out.raw(", ");
        if (const int plain = table.plainNumber(list, n); plain >= 0)
            out.number(plain);
        else
            out.value(table.valueView(list, n));
    }
    out.raw("\r\n");
}

void build(FileText &out, const ColorTable &table)
{
    out.text(table.header);
    out.raw("\r\n");
    int writtenSection = -1;
    for (int i = 0; i < table.nodeCount(); ++i) {
        const int n = table.entryNumberAt(i);
        if (n < 0) {
            appendSectionHeader(out, table.textBytes(i));
            writtenSection = i;
            continue;
        }
        // An entry read after a repeated header belongs to the first section of
        // that name: it is written under that header again, never under another section.
        if (const int section = table.parentAt(i); section >= 0 && section != writtenSection) {
            appendSectionHeader(out, table.textBytes(section));
            writtenSection = section;
        }
        appendEntry(out, table, i, n);
    }
}

FileText fileText(const ColorTable &table)
{
    FileText out(table.header.size() + 2 + qsizetype(table.nodeCount()) * 40);
    build(out, table);
    return out;
}

}  // namespace

bool isStorableValue(const ColorTable &table, ValueList list, int n, QStringView text)
{
    if (list != ValueList::Rouge)
        return FieldRules::isStorableField(text);
    const int node = table.nodeOfEntry(n);
    const QString name = node >= 0 ? table.text(node) : QString();
    return FieldRules::isStorableField(text, QString(name + u'='));
}

ColorFileText colorFileText(const ColorTable &table)
{
    FileText text = fileText(table);
    QString unencodable = text.unencodable();
    return {text.take(), std::move(unencodable)};
}

QByteArray colorFileBytes(const ColorTable &table)
{
    return fileText(table).take();
}

void colorFilePieces(const ColorTable &table, const FilePieces &pieces)
{
    FileText out(pieces);
    build(out, table);
    out.finish();
}

WriteResult writeColorFile(const QString &path, const ColorFileText &text, Unencodable policy)
{
    WriteResult result;
    if (policy == Unencodable::Refuse && !text.unencodable.isEmpty()) {
        result.error =
            QStringLiteral("Caractères impossibles à enregistrer en Windows-1252 : %1").arg(text.unencodable);
        return result;
    }
    const DiskFile::StoreResult stored = DiskFile::store(path, text.bytes);
    result.ok = stored.ok;
    result.error = stored.error;
    result.stamp = stored.stamp;
    return result;
}

WriteResult writeColorFile(const ColorTable &table, Unencodable policy)
{
    return writeColorFile(table.path, colorFileText(table), policy);
}

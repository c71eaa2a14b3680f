#include "colorwriter.h"

#include "codepage.h"
#include "diskfile.h"
#include "fieldreader.h"
#include "piecerelay.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The texts "0" to "255" in the code page, alone or followed by what follows
// them in an entry's line: plain values need no quoting or encoding, and most
// values are plain.
struct NumberBytes
{
    char bytes[8];  // copied whole, as a fixed size copies fastest; only length of them count
    qsizetype length;
};
using NumberTexts = std::array<NumberBytes, 256>;

NumberTexts numberTexts(QByteArrayView after)
{
    NumberTexts all{};
    for (int number = 0; number < 256; ++number) {
        const QByteArray text = QByteArray::number(number).append(after);
        std::copy(text.begin(), text.end(), all[size_t(number)].bytes);
        all[size_t(number)].length = text.size();
    }
    return all;
}

const NumberTexts numberBytes = numberTexts({});
const NumberTexts numberThenComma = numberTexts(", ");
const NumberTexts numberThenLineEnd = numberTexts("\r\n");

const QByteArrayView equals("=", 1);

// Whether "name=red" must be quoted, with a red of "0" to "255": "=" and digits
// hold no comma and end in no blank, so only the name's start and its commas count.
bool nameNeedsQuotes(QByteArrayView name)
{
    return FieldRules::startNeedsQuotes(name) || FieldRules::hasComma(name);
}

// The encoded file text, built piece by piece; the characters the code page
// cannot hold are written as "?".
class FileText
{
public:
    explicit FileText(qsizetype expectedSize) : m_bytes(expectedSize, Qt::Uninitialized) { tookRoom(); }
    // The text is handed on in pieces, so that it never stands whole in memory.
    explicit FileText(PieceRelay::HandOver pieces) : m_bytes(pieceSize, Qt::Uninitialized), m_pieces(std::move(pieces))
    {
        tookRoom();
    }

    // Hands on what is left of the text in pieces.
    void finish()
    {
        if (m_pieces && m_size > 0) {
            m_pieces(m_bytes, m_size);
            tookRoom();
        }
        m_size = 0;
    }

    void text(QStringView s)
    {
        const bool plain = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (!plain) {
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

    void number(int plain) { keep(copied(reserve(sizeof(NumberBytes::bytes)), numberBytes[size_t(plain)])); }

    // "name=r, g, b, a" and its line end, for a name that needs no quotes and
    // four values "0" to "255": most entries, written without a check per piece.
    void plainEntry(QByteArrayView name, const std::array<int, valueLists.size()> &values)
    {
        char *at = copied(reserve(name.size() + plainValuesRoom), name);
        *at++ = '=';
        for (size_t i = 0; i + 1 < values.size(); ++i)
            at = copied(at, numberThenComma[size_t(values[i])]);
        keep(copied(at, numberThenLineEnd[size_t(values.back())]));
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
    void entryField(QByteArrayView name, int plainRed)
    {
        const bool quoted = nameNeedsQuotes(name);
        quote(quoted);
        raw(name);
        raw("=");
        number(plainRed);
        quote(quoted);
    }

    void entryField(QByteArrayView name, QStringView red)
    {
        using namespace FieldRules;
        if (breaksLine(red) || (needsQuotes(name, equals, red) && hasQuote(red)))
            writeEntryField(name, storablePart(red, CodePage::decode(name) + u'='));
        else
            writeEntryField(name, red);
    }

    QByteArray take()
    {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    void writeEntryField(QByteArrayView name, QStringView red)
    {
        const bool quoted = FieldRules::needsQuotes(name, equals, red);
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

    // Room for up to n bytes, written from the pointer given back; keep(end)
    // then keeps those up to end. The buffer grows by doubling, and its size is
    // only cut to what was written at the end. In pieces, a full buffer is handed
    // on, and it or the one given back in its place is filled next.
    char *reserve(qsizetype n)
    {
        if (m_size + n > m_room) [[unlikely]]
            makeRoom(n);
        return m_data + m_size;
    }
    Q_NEVER_INLINE void makeRoom(qsizetype n)
    {
        if (m_pieces && m_size > 0)
            finish();
        if (m_size + n > m_bytes.size())
            m_bytes.resize(qMax(2 * m_bytes.size(), m_size + n));
        tookRoom();
    }
    void tookRoom()
    {
        m_data = m_bytes.data();
        m_room = m_bytes.size();
    }
    void keep(const char *end) { m_size = end - m_data; }
    // Where the next n bytes go.
    char *room(qsizetype n)
    {
        char *at = reserve(n);
        m_size += n;
        return at;
    }

    static char *copied(char *at, const NumberBytes &text)
    {
        std::memcpy(at, text.bytes, sizeof(text.bytes));
        return at + text.length;
    }

    // Names are short: copied in one or two words that may overlap, rather
    // than by a call made for any length.
    static char *copied(char *at, QByteArrayView s)
    {
        const qsizetype n = s.size();
        const char *from = s.data();
        if (n >= 8 && n <= 16) {
            std::memcpy(at, from, 8);
            std::memcpy(at + n - 8, from + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(at, from, 4);
            std::memcpy(at + n - 4, from + n - 4, 4);
        } else if (n > 16) {
            std::memcpy(at, from, size_t(n));
        } else {
            std::copy(from, from + n, at);
        }
        return at + n;
    }

    static constexpr qsizetype pieceSize = 1 << 20;
    // "=", three values of up to three digits each with its ", ", then the
    // last value's whole word of bytes.
    static constexpr qsizetype plainValuesRoom = 1 + 3 * 5 + sizeof(NumberBytes::bytes);

    QByteArray m_bytes;
    // Where its bytes are, and how many it has room for: asked of it only as it
    // grows, as each ask checks whether it is shared.
    char *m_data = nullptr;
    qsizetype m_room = 0;
    qsizetype m_size = 0;
    PieceRelay::HandOver m_pieces;
};

void appendSectionHeader(FileText &out, QByteArrayView name)
{
    out.raw("\r\n");
    out.field(name);
    out.raw("\r\n");
}

void appendEntry(FileText &out, const ColorTable &table, int position, int n)
{
    const QByteArrayView name = table.textBytes(position);
    // Each value as a number from 0 to 255 when its text is "0" to "255", else -1.
    std::array<int, valueLists.size()> plain;
    int anyText = 0;  // negative when one of them is not
    for (size_t i = 0; i < valueLists.size(); ++i)
        anyText |= plain[i] = table.plainNumber(valueLists[i], n);
    if (anyText >= 0 && !nameNeedsQuotes(name)) {
        out.plainEntry(name, plain);
        return;
    }
    if (plain[0] >= 0)
        out.entryField(name, plain[0]);
    else
        out.entryField(name, table.valueView(valueLists[0], n));
    for (size_t i = 1; i < valueLists.size(); ++i) {
        out.raw(", ");
        if (plain[i] >= 0)
            out.number(plain[i]);
        else
            out.value(table.valueView(valueLists[i], n));
    }
    out.raw("\r\n");
}

void build(FileText &out, const ColorTable &table)
{
    out.text(table.header);
    out.raw("\r\n");
    int writtenSection = -1;
    ColorTable::ParentWalk parents(table);
    for (int i = table.firstInFileOrder(); i >= 0; i = table.nextInFileOrder(i)) {
        const int section = parents.next(i);
        const int n = table.entryNumberAt(i);
        if (n < 0) {
            appendSectionHeader(out, table.textBytes(i));
            writtenSection = i;
            continue;
        }
        // An entry read after a repeated header belongs to the first section of
        // that name: it is written under that header again, never under another section.
        if (section >= 0 && section != writtenSection) {
            appendSectionHeader(out, table.textBytes(section));
            writtenSection = section;
        }
        appendEntry(out, table, i, n);
    }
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

QByteArray colorFileBytes(const ColorTable &table)
{
    FileText out(table.header.size() + 2 + qsizetype(table.nodeCount()) * 40);
    build(out, table);
    return out.take();
}

QString unencodableCharacters(const ColorTable &table)
{
    QString texts = table.header;
    for (ValueList list : valueLists)
        texts += table.nonNumberValues(list).join(QString());
    return CodePage::unencodableCharacters(texts);
}

void colorFilePieces(const ColorTable &table, const DiskFile::PieceSink &pieces)
{
    // A table of a few pieces of text is built where it is handed on: a thread
    // would cost more than it spares.
    constexpr int relayedFromNodes = 1 << 16;
    const auto make = [&table](const PieceRelay::HandOver &handOver) {
        FileText out(handOver);
        build(out, table);
        out.finish();
    };
    if (table.nodeCount() >= relayedFromNodes)
        PieceRelay::relay(make, pieces);
    else
        make(PieceRelay::handedTo(pieces));
}

DiskFile::StoreResult writeColorFile(const ColorTable &table, const QString &path, Unencodable policy,
                                     const DiskFile::Stamp *expected)
{
    if (policy == Unencodable::Refuse) {
        if (const QString unencodable = unencodableCharacters(table); !unencodable.isEmpty()) {
            DiskFile::StoreResult refused;
            refused.error = QStringLiteral("Caractères impossibles à enregistrer en Windows-1252 : %1").arg(unencodable);
            return refused;
        }
    }
    return DiskFile::store(
        path, [&table](const DiskFile::PieceSink &pieces) { colorFilePieces(table, pieces); }, expected);
}

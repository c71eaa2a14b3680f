#include "colorwriter.h"

#include "codepage.h"

#include <QSaveFile>

#include <algorithm>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A field is quoted only when it would not read back as the same text otherwise:
// it holds a comma, or starts or ends with a blank, or starts with a quote.
bool startNeedsQuotes(QStringView text)
{
    return !text.isEmpty() && (isBlank(text.front()) || text.front() == u'"');
}

bool endNeedsQuotes(QStringView text)
{
    return !text.isEmpty() && isBlank(text.back());
}

// The encoded file text, built piece by piece; it notes the characters the
// code page cannot hold (they are written as "?").
class FileText
{
public:
    explicit FileText(qsizetype expectedSize) { m_bytes.reserve(expectedSize); }

    void text(QStringView s)
    {
        const bool ascii = std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (!ascii) {
            m_unencodable += CodePage::unencodableCharacters(s);
            m_bytes += CodePage::encode(s);
            return;
        }
        const qsizetype start = m_bytes.size();
        m_bytes.resize(start + s.size());
        std::transform(s.begin(), s.end(), m_bytes.data() + start, [](QChar c) { return char(c.unicode()); });
    }

    void ascii(QByteArrayView s) { m_bytes.append(s); }

    void field(QStringView s)
    {
        const bool quoted = s.contains(u',') || startNeedsQuotes(s) || endNeedsQuotes(s);
        quote(quoted);
        text(s);
        quote(quoted);
    }

    // "name=red" is one field.
    void entryField(QStringView name, QStringView red)
    {
        const bool quoted = name.contains(u',') || red.contains(u',') || startNeedsQuotes(name) || endNeedsQuotes(red);
        quote(quoted);
        text(name);
        ascii("=");
        text(red);
        quote(quoted);
    }

    const QByteArray &bytes() const { return m_bytes; }
    // Each piece listed its own characters once; one more pass lists each once in all.
    QString unencodable() const { return CodePage::unencodableCharacters(m_unencodable); }

private:
    void quote(bool quoted)
    {
        if (quoted)
            m_bytes.append('"');
    }

    QByteArray m_bytes;
    QString m_unencodable;
};

void appendSectionHeader(FileText &out, QStringView name)
{
    out.ascii("\r\n");
    out.field(name);
    out.ascii("\r\n");
}

void appendEntry(FileText &out, const ColorTable &table, int position)
{
    const int n = table.node(position).entryNumber;
    out.entryField(table.text(position), table.valueView(ValueList::Rouge, n));
    for (ValueList list : {ValueList::Vert, ValueList::Bleu, ValueList::Alpha}) {
        out.ascii(", ");
        out.field(table.valueView(list, n));
    }
    out.ascii("\r\n");
}

FileText fileText(const ColorTable &table)
{
    FileText out(table.header.size() + 2 + qsizetype(table.nodeCount()) * 40);
    out.text(table.header);
    out.ascii("\r\n");
    int writtenSection = -1;
    for (int i = 0; i < table.nodeCount(); ++i) {
        const ColorTable::Node &node = table.node(i);
        if (!node.isEntry()) {
            appendSectionHeader(out, table.text(i));
            writtenSection = i;
            continue;
        }
        // An entry read after a repeated header belongs to the first section of
        // that name: it is written under that header again, never under another section.
        if (node.parent >= 0 && node.parent != writtenSection) {
            appendSectionHeader(out, table.text(node.parent));
            writtenSection = node.parent;
        }
        appendEntry(out, table, i);
    }
    return out;
}

}  // namespace

QString unencodableCharacters(const ColorTable &table)
{
    return fileText(table).unencodable();
}

QByteArray colorFileBytes(const ColorTable &table)
{
    return fileText(table).bytes();
}

WriteResult writeColorFile(const ColorTable &table, Unencodable policy)
{
    WriteResult result;
    const FileText text = fileText(table);
    if (policy == Unencodable::Refuse) {
        if (const QString unencodable = text.unencodable(); !unencodable.isEmpty()) {
            result.error = QStringLiteral("Caractères impossibles à enregistrer en Windows-1252 : %1").arg(unencodable);
            return result;
        }
    }
    QSaveFile file(table.path);
    const QByteArray &bytes = text.bytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

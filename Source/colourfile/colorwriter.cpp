#include "colorwriter.h"

#include "codepage.h"

#include <QSaveFile>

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

void appendMaybeQuoted(QByteArray &out, bool quoted, auto appendText)
{
    if (quoted)
        out += '"';
    appendText();
    if (quoted)
        out += '"';
}

void appendField(QByteArray &out, QStringView text)
{
    const bool quoted = text.contains(u',') || startNeedsQuotes(text) || endNeedsQuotes(text);
    appendMaybeQuoted(out, quoted, [&] { CodePage::appendEncoded(out, text); });
}

// "name=red" is one field.
void appendEntryField(QByteArray &out, QStringView name, QStringView red)
{
    const bool quoted = name.contains(u',') || red.contains(u',') || startNeedsQuotes(name) || endNeedsQuotes(red);
    appendMaybeQuoted(out, quoted, [&] {
        CodePage::appendEncoded(out, name);
        out += '=';
        CodePage::appendEncoded(out, red);
    });
}

void appendSectionHeader(QByteArray &out, const QString &name)
{
    out += "\r\n";
    CodePage::appendEncoded(out, name);
    out += "\r\n";
}

void appendEntry(QByteArray &out, const ColorTable &table, const ColorTable::Node &node)
{
    const int n = node.entryNumber;
    appendEntryField(out, node.text, table.value(ValueList::Rouge, n));
    for (ValueList list : {ValueList::Vert, ValueList::Bleu, ValueList::Alpha}) {
        out += ", ";
        appendField(out, table.value(list, n));
    }
    out += "\r\n";
}

}  // namespace

QString unencodableCharacters(const ColorTable &table)
{
    QString found = CodePage::unencodableCharacters(table.header);
    for (int i = 0; i < table.nodeCount(); ++i)
        found += CodePage::unencodableCharacters(table.node(i).text);
    for (ValueList list : {ValueList::Rouge, ValueList::Vert, ValueList::Bleu, ValueList::Alpha})
        for (const QString &value : table.values(list))
            found += CodePage::unencodableCharacters(value);
    // Each text lists its own characters once; one more pass lists each once in all.
    return CodePage::unencodableCharacters(found);
}

QByteArray colorFileBytes(const ColorTable &table)
{
    QByteArray out = CodePage::encode(table.header);
    out += "\r\n";
    int writtenSection = -1;
    for (int i = 0; i < table.nodeCount(); ++i) {
        const ColorTable::Node &node = table.node(i);
        if (!node.isEntry()) {
            appendSectionHeader(out, node.text);
            writtenSection = i;
            continue;
        }
        // An entry read after a repeated header belongs to the first section of
        // that name: it is written under that header again, never under another section.
        if (node.parent >= 0 && node.parent != writtenSection) {
            appendSectionHeader(out, table.node(node.parent).text);
            writtenSection = node.parent;
        }
        appendEntry(out, table, node);
    }
    return out;
}

WriteResult writeColorFile(const ColorTable &table, Unencodable policy)
{
    WriteResult result;
    if (policy == Unencodable::Refuse) {
        const QString unencodable = unencodableCharacters(table);
        if (!unencodable.isEmpty()) {
            result.error = QStringLiteral("Caractères impossibles à enregistrer en Windows-1252 : %1").arg(unencodable);
            return result;
        }
    }
    QSaveFile file(table.path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QByteArray bytes = colorFileBytes(table);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

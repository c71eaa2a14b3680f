#include "colorreader.h"

#include "codepage.h"
#include "fieldreader.h"

#include <QFile>

#include <algorithm>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// The text "0" to "255" that field is, or -1.
int smallNumber(QByteArrayView field)
{
    const qsizetype size = field.size();
    if (size < 1 || size > 3 || (size > 1 && field[0] == '0'))
        return -1;
    int number = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number <= 255 ? number : -1;
}

bool needsQuotes(QStringView text)
{
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    return text.contains(u',') || (!text.isEmpty() && (blank(text.front()) || blank(text.back())));
}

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

    void finish() { completeLatestEntry(); }
    QString duplicates() const { return m_duplicates; }

private:
    void comment(QByteArrayView f)
    {
        // A comment read from quotes keeps them when it needs them to read back the same.
        const QString text = CodePage::decode(f);
        m_table.header += needsQuotes(text) ? u'"' + text + u'"' : text;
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
        if (const int number = smallNumber(f); number >= 0)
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

}  // namespace

QString readColorText(QByteArrayView bytes, ColorTable &table)
{
    table.clear();
    table.header.clear();
    // Room for one entry per 24 bytes, a little more than files this program writes hold.
    table.reserve(int(qMin<qsizetype>(bytes.size() / 24, 1 << 24)));
    Reader reader(table);
    FieldReader fields(bytes);
    while (!fields.atEnd())
        reader.field(fields.next());
    reader.finish();
    return reader.duplicates();
}

ReadResult readColorFile(const QString &path, ColorTable &table)
{
    ReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    // Read whole rather than mapped: a file cut short by another program while
    // mapped would end this one.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    file.close();
    result.duplicates = readColorText(bytes, table);
    table.path = path;
    result.ok = true;
    return result;
}

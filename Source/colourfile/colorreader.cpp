#include "colorreader.h"

#include "codepage.h"
#include "fieldreader.h"

#include <QFile>

#include <array>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// Most values are one of "0" to "255": they share one text each instead of a copy per entry.
const std::array<QString, 256> &sharedValueTexts()
{
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> t;
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = QString::number(i);
        return t;
    }();
    return texts;
}

// The shared text when field is a canonical "0" to "255".
QString valueText(QByteArrayView field)
{
    const qsizetype size = field.size();
    if (size >= 1 && size <= 3 && (size == 1 || field[0] != '0')) {
        int number = 0;
        bool digits = true;
        for (char c : field) {
            digits = digits && c >= '0' && c <= '9';
            number = number * 10 + (c - '0');
        }
        if (digits && number <= 255)
            return sharedValueTexts()[size_t(number)];
    }
    return CodePage::decode(field);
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
        else if (const qsizetype eq = f.indexOf('='); eq >= 0)
            entry(f.first(eq), f.sliced(eq + 1));
        else if (m_pending > 0)
            m_table.appendValue(nextValueList(), valueText(f));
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
        const QString name = CodePage::decode(f);
        if (m_table.addSection(name) == ColorTable::AddResult::DuplicateKey)
            m_duplicates += name + lineEnd;
        m_section = name;
    }

    void entry(QByteArrayView name, QByteArrayView red)
    {
        completeLatestEntry();
        m_table.appendValue(ValueList::Rouge, valueText(red));
        m_pending = 3;
        m_table.addEntry(m_section, m_nextEntry++, CodePage::decode(name));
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
    QString m_section;
    QString m_duplicates;
    int m_nextEntry = 0;
    int m_pending = 0;  // values the latest entry still lacks
};

}  // namespace

QString readColorText(QByteArrayView bytes, ColorTable &table)
{
    table.clear();
    table.header.clear();
    // About one entry per 30 bytes in files this program writes.
    table.reserve(int(qMin<qsizetype>(bytes.size() / 30, 1 << 24)));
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

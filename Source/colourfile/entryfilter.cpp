#include "entryfilter.h"

#include "codepage.h"
#include "colorvalues.h"

#include <algorithm>

namespace {

// Each byte of the code page as its folded text, in the code page: a letter
// without its accents and in lower case; "Æ" gives "æ", "ß" stays.
const std::array<QByteArray, 256> &foldingTable()
{
    static const std::array<QByteArray, 256> table = [] {
        std::array<QByteArray, 256> folded;
        for (int byte = 0; byte < 256; ++byte) {
            const char c = char(byte);
            folded[size_t(byte)] = CodePage::encode(EntryFilter::folded(CodePage::decode(QByteArrayView(&c, 1))));
        }
        return folded;
    }();
    return table;
}

QByteArray foldedBytes(QByteArrayView bytes)
{
    const std::array<QByteArray, 256> &table = foldingTable();
    QByteArray out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out += table[quint8(c)];
    return out;
}

}  // namespace

QString EntryFilter::folded(QStringView text)
{
    QString plain;
    for (QChar c : text.toString().normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c.toLower();
    return plain;
}

EntryFilter::EntryFilter(const QString &typed) : m_empty(typed.trimmed().isEmpty())
{
    const QString needle = folded(typed.trimmed());
    m_unfindable = !CodePage::unencodableCharacters(needle).isEmpty();
    m_needle = CodePage::encode(needle);
    if (typed.trimmed().startsWith(u'#'))
        m_color = ColorValues::hexColor(typed);
}

bool EntryFilter::matches(const ColorTable &table, int position, int entryNumber) const
{
    if (m_empty)
        return true;
    if (m_color >= 0) {
        using ColorValues::component;
        const qint64 color = ColorValues::packColor(component(table.valueView(ValueList::Rouge, entryNumber)),
                                                    component(table.valueView(ValueList::Vert, entryNumber)),
                                                    component(table.valueView(ValueList::Bleu, entryNumber)));
        if (color == m_color)
            return true;
    }
    return nameHolds(table.textBytes(position));
}

bool EntryFilter::nameHolds(QByteArrayView name) const
{
    if (m_unfindable)
        return false;
    const QByteArray folded = foldedBytes(name);
    return std::search(folded.begin(), folded.end(), m_needle.begin(), m_needle.end()) != folded.end();
}

#include "entryfilter.h"

#include "codepage.h"
#include "colorvalues.h"

#include <algorithm>

namespace {

// Each byte of the code page as its folded byte: a letter without its accents
// and in lower case ("É" gives "e", "Æ" gives "æ"). Every character of the code
// page folds to one character it holds; one that did not would stay as it is.
const std::array<char, 256> &foldingTable()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> folded;
        for (int byte = 0; byte < 256; ++byte) {
            const char c = char(byte);
            const QByteArray one = CodePage::encode(EntryFilter::folded(CodePage::decode(QByteArrayView(&c, 1))));
            folded[size_t(byte)] = one.size() == 1 ? one[0] : c;
        }
        return folded;
    }();
    return table;
}

// Folds bytes into out, whose room is kept from one name to the next.
void foldBytes(QByteArrayView bytes, QByteArray &out)
{
    const std::array<char, 256> &table = foldingTable();
    out.resize(bytes.size());
    std::transform(bytes.begin(), bytes.end(), out.begin(), [&table](char c) { return table[quint8(c)]; });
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
    foldBytes(name, m_folded);
    return std::search(m_folded.cbegin(), m_folded.cend(), m_needle.cbegin(), m_needle.cend()) != m_folded.cend();
}

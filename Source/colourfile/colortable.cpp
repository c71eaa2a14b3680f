#include "colortable.h"

#include "codepage.h"
#include "colorvalues.h"

#include <array>

namespace {

const QString entryKeyPrefix = QStringLiteral("c ");

const std::array<QString, 256> numberTexts = [] {
    std::array<QString, 256> t;
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = QString::number(i);
    return t;
}();

}  // namespace

ColorTable::ColorTable() : header(defaultHeader()) {}

QString ColorTable::defaultHeader()
{
    return QStringLiteral("#################\r\n# Generer par Kelvra Color\r\n#################\r\n");
}

const QString &ColorTable::numberText(int number)
{
    return numberTexts[size_t(number)];
}

void ColorTable::clear()
{
    m_nodeTexts.clear();
    m_nodes.clear();
    m_roots.clear();
    m_sections.clear();
    m_sectionsSharingAHash.clear();
    m_children.clear();
    m_entryNodes.clear();
    for (Codes &list : m_codes)
        list.clear();
    m_texts.clear();
}

int ColorTable::appendNode(QByteArrayView text)
{
    Node node;
    node.textOffset = int(m_nodeTexts.size());
    node.textLength = int(text.size());
    m_nodeTexts.append(text);
    m_nodes.push_back(node);
    return nodeCount() - 1;
}

ColorTable::AddResult ColorTable::addSection(QByteArrayView name)
{
    const size_t hash = qHash(name);
    if (findSection(name, hash) >= 0)
        return AddResult::DuplicateKey;
    const int position = appendNode(name);
    if (m_sections.contains(hash))
        m_sectionsSharingAHash.insert(hash, position);
    else
        m_sections.insert(hash, position);
    Node &node = m_nodes.back();
    node.row = int(m_roots.size());
    node.childList = int(m_children.size());
    m_children.emplace_back();
    m_roots.push_back(position);
    return AddResult::Added;
}

ColorTable::AddResult ColorTable::addEntry(QByteArrayView sectionKey, int entryNumber, QByteArrayView name)
{
    int parent = -1;
    if (!sectionKey.isEmpty()) {
        parent = findSection(sectionKey);
        if (parent < 0)
            return AddResult::SectionNotFound;
    }
    return addEntryAt(parent, entryNumber, name);
}

ColorTable::AddResult ColorTable::addEntryAt(int sectionPosition, int entryNumber, QByteArrayView name)
{
    if (entryNumber < 0 || nodeOfEntry(entryNumber) >= 0)
        return AddResult::DuplicateKey;
    if (sectionPosition >= nodeCount() || (sectionPosition >= 0 && node(sectionPosition).isEntry()))
        return AddResult::SectionNotFound;
    std::vector<int> &siblings =
        sectionPosition < 0 ? m_roots : m_children[size_t(m_nodes[size_t(sectionPosition)].childList)];
    const int position = appendNode(name);
    Node &node = m_nodes.back();
    node.entryNumber = entryNumber;
    node.parent = sectionPosition;
    node.row = int(siblings.size());
    siblings.push_back(position);
    if (size_t(entryNumber) >= m_entryNodes.size())
        m_entryNodes.resize(size_t(entryNumber) + 1, -1);
    m_entryNodes[size_t(entryNumber)] = position;
    return AddResult::Added;
}

QString ColorTable::key(int position) const
{
    const Node &n = node(position);
    return n.isEntry() ? entryKey(n.entryNumber) : text(position);
}

QString ColorTable::text(int position) const
{
    return CodePage::decode(textBytes(position));
}

QByteArrayView ColorTable::textBytes(int position) const
{
    const Node &n = node(position);
    return QByteArrayView(m_nodeTexts).sliced(n.textOffset, n.textLength);
}

int ColorTable::findNode(QStringView key) const
{
    if (isEntryKey(key))
        return nodeOfEntry(entryNumber(key));
    // A key the code page cannot hold names no section: none could be read from a file.
    if (!CodePage::unencodableCharacters(key).isEmpty())
        return -1;
    return findSection(CodePage::encode(key));
}

int ColorTable::findSection(QByteArrayView key, size_t hash) const
{
    const int first = m_sections.value(hash, -1);
    if (first < 0 || textBytes(first) == key)
        return first;
    for (auto [it, end] = m_sectionsSharingAHash.equal_range(hash); it != end; ++it)
        if (textBytes(it.value()) == key)
            return it.value();
    return -1;
}

int ColorTable::nodeOfEntry(int entryNumber) const
{
    if (entryNumber < 0 || size_t(entryNumber) >= m_entryNodes.size())
        return -1;
    return m_entryNodes[size_t(entryNumber)];
}

bool ColorTable::isEntryKey(QStringView key)
{
    return key.startsWith(entryKeyPrefix);
}

int ColorTable::entryNumber(QStringView key)
{
    if (!isEntryKey(key))
        return -1;
    bool ok = false;
    const int n = key.mid(entryKeyPrefix.size()).toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

QString ColorTable::entryKey(int entryNumber)
{
    return entryKeyPrefix + QString::number(entryNumber);
}

const std::vector<int> &ColorTable::children(int sectionPosition) const
{
    static const std::vector<int> none;
    const Node &n = node(sectionPosition);
    return n.isEntry() ? none : m_children[size_t(n.childList)];
}

int ColorTable::newCode(const QString &text)
{
    const int number = ColorValues::plainComponent(text);
    if (number >= 0)
        return number;
    m_texts.append(text);
    return 256 + int(m_texts.size()) - 1;
}

QStringList ColorTable::values(ValueList list) const
{
    QStringList texts;
    texts.reserve(valueCount(list));
    for (int code : codes(list))
        texts.append(textOf(code));
    return texts;
}

void ColorTable::appendValue(ValueList list, const QString &text)
{
    codes(list).push_back(newCode(text));
}

bool ColorTable::setValue(ValueList list, int n, const QString &text)
{
    Codes &items = codes(list);
    if (n < 0 || size_t(n) >= items.size())
        return false;
    int &code = items[size_t(n)];
    // A text of its own is replaced in place, so that typing does not pile up texts.
    const int number = ColorValues::plainComponent(text);
    if (code < 256) {
        code = newCode(text);
    } else if (number < 0) {
        m_texts[code - 256] = text;
    } else {
        m_texts[code - 256].clear();
        code = number;
    }
    return true;
}

void ColorTable::reserve(int entries)
{
    m_nodeTexts.reserve(qsizetype(entries) * 24);
    m_nodes.reserve(size_t(entries + entries / 8));
    m_entryNodes.reserve(size_t(entries));
    for (Codes &list : m_codes)
        list.reserve(size_t(entries));
}

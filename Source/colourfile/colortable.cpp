#include "colortable.h"

namespace {
const QString entryKeyPrefix = QStringLiteral("c ");
}

ColorTable::ColorTable() : header(defaultHeader()) {}

QString ColorTable::defaultHeader()
{
    return QStringLiteral("#################\r\n# Generer par Kelvra Color\r\n#################\r\n");
}

void ColorTable::clear()
{
    m_nodes.clear();
    m_roots.clear();
    m_sections.clear();
    m_children.clear();
    m_entryNodes.clear();
    m_rouge.clear();
    m_vert.clear();
    m_bleu.clear();
    m_alpha.clear();
}

ColorTable::AddResult ColorTable::addSection(const QString &name)
{
    const qsizetype known = m_sections.size();
    int &slot = m_sections[name];  // one lookup finds or makes the slot
    if (m_sections.size() == known)
        return AddResult::DuplicateKey;
    const int position = nodeCount();
    slot = position;
    Node node;
    node.text = name;
    node.row = int(m_roots.size());
    node.childList = int(m_children.size());
    m_nodes.push_back(std::move(node));
    m_children.emplace_back();
    m_roots.push_back(position);
    return AddResult::Added;
}

ColorTable::AddResult ColorTable::addEntry(const QString &sectionKey, int entryNumber, const QString &name)
{
    if (entryNumber < 0 || nodeOfEntry(entryNumber) >= 0)
        return AddResult::DuplicateKey;
    int parent = -1;
    if (!sectionKey.isEmpty()) {
        parent = m_sections.value(sectionKey, -1);
        if (parent < 0)
            return AddResult::SectionNotFound;
    }
    std::vector<int> &siblings = parent < 0 ? m_roots : m_children[size_t(m_nodes[size_t(parent)].childList)];
    const int position = nodeCount();
    Node node;
    node.text = name;
    node.entryNumber = entryNumber;
    node.parent = parent;
    node.row = int(siblings.size());
    m_nodes.push_back(std::move(node));
    siblings.push_back(position);
    if (size_t(entryNumber) >= m_entryNodes.size())
        m_entryNodes.resize(size_t(entryNumber) + 1, -1);
    m_entryNodes[size_t(entryNumber)] = position;
    return AddResult::Added;
}

QString ColorTable::key(int position) const
{
    const Node &n = node(position);
    return n.isEntry() ? entryKey(n.entryNumber) : n.text;
}

int ColorTable::findNode(QStringView key) const
{
    if (isEntryKey(key))
        return nodeOfEntry(entryNumber(key));
    return m_sections.value(key.toString(), -1);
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

const QStringList &ColorTable::values(ValueList list) const
{
    return const_cast<ColorTable *>(this)->listFor(list);
}

QStringList &ColorTable::listFor(ValueList list)
{
    switch (list) {
    case ValueList::Rouge: return m_rouge;
    case ValueList::Vert: return m_vert;
    case ValueList::Bleu: return m_bleu;
    case ValueList::Alpha: break;
    }
    return m_alpha;
}

void ColorTable::appendValue(ValueList list, const QString &text)
{
    listFor(list).append(text);
}

QString ColorTable::value(ValueList list, int n) const
{
    const QStringList &items = values(list);
    return n >= 0 && n < items.size() ? items.at(n) : QString();
}

bool ColorTable::setValue(ValueList list, int n, const QString &text)
{
    QStringList &items = listFor(list);
    if (n < 0 || n >= items.size())
        return false;
    items[n] = text;
    return true;
}

bool ColorTable::hasEntryValues(int n) const
{
    return n >= 0 && n < m_rouge.size() && n < m_vert.size() && n < m_bleu.size() && n < m_alpha.size();
}

void ColorTable::reserve(int entries)
{
    m_nodes.reserve(size_t(entries + entries / 8));
    m_entryNodes.reserve(size_t(entries));
    for (QStringList *list : {&m_rouge, &m_vert, &m_bleu, &m_alpha})
        list->reserve(entries);
}

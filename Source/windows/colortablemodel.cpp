#include "colortablemodel.h"

#include "colortable.h"
#include "colorvalues.h"

#include <QColor>

ColorTableModel::ColorTableModel(ColorTable &table, QObject *parent) : QAbstractItemModel(parent), m_table(table) {}

QModelIndex ColorTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    const ColorTable::Siblings siblings =
        parent.isValid() ? m_table.children(int(parent.internalId())) : m_table.roots();
    return createIndex(row, column, quintptr(siblings[row]));
}

QModelIndex ColorTableModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOfNode(m_table.parentAt(int(child.internalId())));
}

int ColorTableModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_table.roots().size());
    if (parent.column() != 0)
        return 0;
    const int position = int(parent.internalId());
    if (m_table.entryNumberAt(position) >= 0)
        return 0;
    return int(m_table.children(position).size());
}

int ColorTableModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ColorTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int position = int(index.internalId());
    // Long names are cut at the tree's edge; the tooltip shows them whole.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_table.text(position);
    if (const int n = m_table.entryNumberAt(position); role == Qt::DecorationRole && n >= 0) {
        using ColorValues::component;
        return QColor(component(m_table.valueView(ValueList::Rouge, n)),
                      component(m_table.valueView(ValueList::Vert, n)),
                      component(m_table.valueView(ValueList::Bleu, n)));
    }
    return {};
}

int ColorTableModel::entryNumber(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    return m_table.entryNumberAt(int(index.internalId()));
}

QModelIndex ColorTableModel::indexOfEntry(int entryNumber) const
{
    return indexOfNode(m_table.nodeOfEntry(entryNumber));
}

void ColorTableModel::replaceTable(ColorTable &&table)
{
    beginResetModel();
    const int currentEntry = m_table.currentEntry;
    m_table = std::move(table);
    m_table.currentEntry = currentEntry;
    endResetModel();
}

void ColorTableModel::entryValuesChanged(int entryNumber)
{
    const QModelIndex entry = indexOfEntry(entryNumber);
    if (entry.isValid())
        emit dataChanged(entry, entry, {Qt::DecorationRole});
}

QModelIndex ColorTableModel::indexOfNode(int position) const
{
    if (position < 0)
        return {};
    return createIndex(m_table.node(position).row, 0, quintptr(position));
}

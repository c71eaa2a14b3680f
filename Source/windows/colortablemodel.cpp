#include "colortablemodel.h"

#include "accessibleviews.h"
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
    const int n = m_table.entryNumberAt(position);
    if (n >= 0 && role == Qt::DecorationRole)
        return swatch(n);
    // Screen readers hear the swatch in words.
    if (n >= 0 && role == Qt::AccessibleDescriptionRole)
        return colourWords(n);
    return {};
}

// An entry has no children: the tree then neither marks it expanded (which
// screen readers would say) nor lays it out as a possible parent.
Qt::ItemFlags ColorTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractItemModel::flags(index);
    if (index.isValid() && m_table.entryNumberAt(int(index.internalId())) >= 0)
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

// Screen readers name the tree's one column though the view hides its header.
QVariant ColorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Nom");
    return QAbstractItemModel::headerData(section, orientation, role);
}

QColor ColorTableModel::swatch(int n) const
{
    using ColorValues::component;
    return QColor(component(m_table.valueView(ValueList::Rouge, n)), component(m_table.valueView(ValueList::Vert, n)),
                  component(m_table.valueView(ValueList::Bleu, n)));
}

QString ColorTableModel::colourWords(int n) const
{
    const QColor colour = swatch(n);
    const QStringView alpha = m_table.valueView(ValueList::Alpha, n);
    return AccessibleViews::colourWords(colour.red(), colour.green(), colour.blue(),
                                        ColorValues::numericValue(alpha) > 0 ? ColorValues::component(alpha)
                                                                             : AccessibleViews::noAlpha);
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
        emit dataChanged(entry, entry, {Qt::DecorationRole, Qt::AccessibleDescriptionRole});
}

QModelIndex ColorTableModel::indexOfNode(int position) const
{
    if (position < 0)
        return {};
    return createIndex(m_table.node(position).row, 0, quintptr(position));
}

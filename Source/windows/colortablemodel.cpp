#include "colortablemodel.h"

#include "colordocument.h"
#include "module1.h"

#include <QColor>
#include <QFont>

ColorTableModel::ColorTableModel(const ColorDocument &document, QObject *parent)
    : QAbstractItemModel(parent)
    , m_document(document)
{
    connect(&document, &ColorDocument::aboutToBeReplaced, this, &ColorTableModel::beginResetModel);
    connect(&document, &ColorDocument::replaced, this, &ColorTableModel::endResetModel);
    connect(&document, &ColorDocument::entryValuesChanged, this,
            [this](int n) { entryChanged(n, {Qt::DecorationRole}); });
    connect(&document, &ColorDocument::currentEntryChanged, this, [this](int previous, int current) {
        entryChanged(previous, {Qt::FontRole});
        entryChanged(current, {Qt::FontRole});
    });
}

const ColorTable &ColorTableModel::table() const
{
    return m_document.table();
}

QModelIndex ColorTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    const ColorTable::Siblings siblings =
        parent.isValid() ? table().children(int(parent.internalId())) : table().roots();
    return createIndex(row, column, quintptr(siblings[row]));
}

QModelIndex ColorTableModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    return indexOfNode(table().parentAt(int(child.internalId())));
}

int ColorTableModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(table().roots().size());
    if (parent.column() != 0)
        return 0;
    const int position = int(parent.internalId());
    if (table().entryNumberAt(position) >= 0)
        return 0;
    return int(table().children(position).size());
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
        return table().text(position);
    const int n = table().entryNumberAt(position);
    if (role == Qt::DecorationRole && n >= 0)
        return Module1::colorOf(table().valueView(ValueList::Rouge, n), table().valueView(ValueList::Vert, n),
                                table().valueView(ValueList::Bleu, n));
    if (role == Qt::FontRole && n >= 0 && n == m_document.currentEntry()) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

int ColorTableModel::entryNumber(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    return table().entryNumberAt(int(index.internalId()));
}

QModelIndex ColorTableModel::indexOfEntry(int entryNumber) const
{
    return indexOfNode(table().nodeOfEntry(entryNumber));
}

void ColorTableModel::entryChanged(int entryNumber, const QList<int> &roles)
{
    const QModelIndex entry = indexOfEntry(entryNumber);
    if (entry.isValid())
        emit dataChanged(entry, entry, roles);
}

QModelIndex ColorTableModel::indexOfNode(int position) const
{
    if (position < 0)
        return {};
    return createIndex(table().node(position).row, 0, quintptr(position));
}

#include "colortablemodel.h"

#include "colordocument.h"
#include "colorvisionview.h"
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
    if (n >= 0 && (role == SeenColorRole || role == ReferenceMarkRole || role == Qt::AccessibleTextRole))
        return visionData(position, n, role);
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

// ---- The vision and the reference ------------------------------------------

void ColorTableModel::setVisionView(const ColorVisionView *view)
{
    m_vision = view;
    connect(view, &ColorVisionView::referenceChanged, this, &ColorTableModel::referenceChanged);
    connect(view, &ColorVisionView::visionChanged, this, [this] { swatchesChanged({}); });
}

// Screen readers hear the mark that the tree shows after the reference's name.
QVariant ColorTableModel::visionData(int position, int n, int role) const
{
    const bool marked = m_vision && position == m_vision->referenceNode();
    if (role == ReferenceMarkRole)
        return marked ? QStringLiteral("(référence)") : QVariant();
    if (role == Qt::AccessibleTextRole)
        return marked ? table().text(position) + QStringLiteral(" (référence)") : table().text(position);
    const QColor colour = QColor::fromRgb(toQRgb(entryColor(table(), n)));
    return m_vision ? seenIn(m_vision->vision(), colour) : colour;
}

void ColorTableModel::referenceChanged()
{
    const QModelIndex before = indexOfNode(m_markedNode);
    m_markedNode = m_vision->referenceNode();
    const QModelIndex now = indexOfNode(m_markedNode);
    for (const QModelIndex &index : {before, now}) {
        if (index.isValid())
            emit dataChanged(index, index, {ReferenceMarkRole, Qt::AccessibleTextRole});
    }
}

void ColorTableModel::swatchesChanged(const QModelIndex &parent)
{
    const int rows = rowCount(parent);
    if (rows == 0)
        return;
    emit dataChanged(index(0, 0, parent), index(rows - 1, 0, parent), {SeenColorRole});
    for (int row = 0; row < rows; ++row) {
        const QModelIndex node = index(row, 0, parent);
        if (table().entryNumberAt(int(node.internalId())) < 0)
            swatchesChanged(node);
    }
}

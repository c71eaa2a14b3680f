#include "colortablemodel.h"

#include "colordocument.h"
#include "colorvisionview.h"
#include "entryfilter.h"
#include "showncolours.h"

#include <QColor>
#include <QDataStream>
#include <QFont>
#include <QIODevice>
#include <QMimeData>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Entries dragged within the tree, as their node positions.
const QString nodesMimeType = QStringLiteral("application/x-kelvracolor-nodes");

}  // namespace

// What a filter shows: the roots, each section's entries, and each shown node's row.
struct ColorTableModel::Filtered
{
    std::vector<int> roots;
    std::unordered_map<int, std::vector<int>> children;
    std::unordered_map<int, int> rows;

    void show(std::vector<int> &siblings, int position)
    {
        rows[position] = int(siblings.size());
        siblings.push_back(position);
    }
};

ColorTableModel::ColorTableModel(const ColorDocument &document, QObject *parent)
    : QAbstractItemModel(parent)
    , m_document(document)
{
    connect(&document, &ColorDocument::aboutToBeReplaced, this, &ColorTableModel::beginResetModel);
    connect(&document, &ColorDocument::replaced, this, [this] {
        if (m_filtered)
            endRefiltering();
        else
            endResetModel();
    });
    connect(&document, &ColorDocument::entryValuesChanged, this, [this](int n) {
        entryChanged(n, {Qt::DecorationRole, Qt::AccessibleDescriptionRole});
    });
    connect(&document, &ColorDocument::currentEntryChanged, this, [this](int previous, int current) {
        entryChanged(previous, {Qt::FontRole, Qt::AccessibleDescriptionRole});
        entryChanged(current, {Qt::FontRole, Qt::AccessibleDescriptionRole});
    });
    connect(&document, &ColorDocument::nodeRenamed, this, [this](int position) {
        nodeChanged(position, {Qt::DisplayRole, Qt::ToolTipRole, Qt::EditRole});
    });
    connectStructure();
}

ColorTableModel::~ColorTableModel() = default;

// One notice per edit, however many steps it takes: a filter runs again over
// the changed tree; without one, nodes put in place or taken out are one layout
// change, and nodes changed in place one change of their rows. Following the
// steps one by one would cost each view a pass over its rows per step.
void ColorTableModel::connectStructure()
{
    connect(&m_document, &ColorDocument::structureAboutToChange, this, [this] {
        m_editing = true;
        if (m_filtered)
            beginResetModel();
    });
    connect(&m_document, &ColorDocument::structureChanged, this, [this] {
        if (!std::exchange(m_editing, false))
            return;
        if (m_filtered)
            endRefiltering();
        else if (std::exchange(m_rowsChanging, false))
            endRowChanges();
        else
            touchedChanged();
        m_touched.clear();
    });
    // Outside an edit's notices a step is its own insertion or removal.
    connect(&m_document, &ColorDocument::nodeAboutToBePlaced, this, [this](int parent, int row) {
        if (m_editing)
            beginRowChanges();
        else
            beginInsertRows(indexOfNode(parent), row, row);
    });
    connect(&m_document, &ColorDocument::nodeAboutToBeUnplaced, this, [this](int position) {
        if (m_editing)
            beginRowChanges();
        else
            beginRemoveRows(indexOfNode(table().parentAt(position)), rowOf(position), rowOf(position));
    });
    connect(&m_document, &ColorDocument::nodePlaced, this, [this] {
        if (!m_editing)
            endInsertRows();
    });
    connect(&m_document, &ColorDocument::nodeUnplaced, this, [this] {
        if (!m_editing)
            endRemoveRows();
    });
}

// Before the edit's first node moves, while every index the views hold is still right.
void ColorTableModel::beginRowChanges()
{
    if (m_filtered || std::exchange(m_rowsChanging, true))
        return;
    emit layoutAboutToBeChanged();
}

// An index names its node, so each one the views hold follows its node to its
// new row, or goes with it when it was taken out.
void ColorTableModel::endRowChanges()
{
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after << indexOfNode(int(index.internalId()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// The nodes an edit changed in place, as one change per parent over the rows
// between the first and the last of them.
void ColorTableModel::touchedChanged()
{
    std::unordered_map<int, std::pair<int, int>> spans;
    for (int position : m_touched) {
        if (!table().isPlaced(position))
            continue;
        const int row = table().node(position).row;
        const auto [span, added] = spans.try_emplace(table().parentAt(position), row, row);
        span->second = {std::min(span->second.first, row), std::max(span->second.second, row)};
    }
    for (const auto &[parent, rows] : spans) {
        const QModelIndex above = indexOfNode(parent);
        emit dataChanged(index(rows.first, 0, above), index(rows.second, 0, above));
    }
}

// Within an edit the node is noted, and told with the others at its end.
void ColorTableModel::nodeChanged(int position, const QList<int> &roles)
{
    if (m_editing) {
        if (!m_filtered)
            m_touched.push_back(position);
        return;
    }
    const QModelIndex node = indexOfNode(position);
    if (node.isValid())
        emit dataChanged(node, node, roles);
}

const ColorTable &ColorTableModel::table() const
{
    return m_document.table();
}

int ColorTableModel::siblingCount(int parent) const
{
    if (!m_filtered)
        return int(table().siblingsUnder(parent).size());
    if (parent < 0)
        return int(m_filtered->roots.size());
    const auto shown = m_filtered->children.find(parent);
    return shown == m_filtered->children.end() ? 0 : int(shown->second.size());
}

int ColorTableModel::siblingAt(int parent, int row) const
{
    if (!m_filtered)
        return table().siblingsUnder(parent)[row];
    return parent < 0 ? m_filtered->roots[size_t(row)] : m_filtered->children.at(parent)[size_t(row)];
}

int ColorTableModel::rowOf(int position) const
{
    return m_filtered ? m_filtered->rows.at(position) : table().node(position).row;
}

// The tree asks for every row it lays out: one look at the parent's rows, and no more calls.
QModelIndex ColorTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    return createIndex(row, column, quintptr(siblingAt(parent.isValid() ? int(parent.internalId()) : -1, row)));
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
        return siblingCount(-1);
    const int position = int(parent.internalId());
    if (parent.column() != 0 || table().entryNumberAt(position) >= 0)
        return 0;
    return siblingCount(position);
}

bool ColorTableModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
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
    if (role == Qt::EditRole)
        return m_document.editableName(position);
    const int n = table().entryNumberAt(position);
    if (role == Qt::DecorationRole && n >= 0)
        return entryColor(table(), n);
    if (n >= 0 && (role == SeenColorRole || role == ReferenceMarkRole || role == Qt::AccessibleTextRole))
        return visionData(position, n, role);
    const bool current = n >= 0 && n == m_document.currentEntry();
    // Screen readers hear the swatch in words, and which entry edits go to.
    if (role == Qt::AccessibleDescriptionRole && n >= 0)
        return current ? entryWords(table(), n) + QStringLiteral(", entrée courante") : entryWords(table(), n);
    if (role == Qt::FontRole && current) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

// An entry has no children: the tree then neither marks it expanded (which
// screen readers would say) nor lays it out as a possible parent.
Qt::ItemFlags ColorTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    const int position = int(index.internalId());
    if (table().entryNumberAt(position) < 0)
        return flags | Qt::ItemIsDropEnabled;
    const Qt::ItemFlags entry = flags | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
    // Entries move into sections; the entries before any section stay where the file has them.
    return table().parentAt(position) >= 0 ? entry | Qt::ItemIsDropEnabled : entry;
}

// Screen readers name the tree's one column though the view hides its header.
QVariant ColorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Nom");
    return QAbstractItemModel::headerData(section, orientation, role);
}

bool ColorTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_renamer)
        return false;
    const QString typed = value.toString();
    const QString problem = m_renamer(int(index.internalId()), typed);
    if (!problem.isEmpty()) {
        emit renameRefused(index, typed, problem);
        return false;
    }
    return true;
}

QStringList ColorTableModel::mimeTypes() const
{
    return {nodesMimeType};
}

QMimeData *ColorTableModel::mimeData(const QModelIndexList &indexes) const
{
    QList<int> positions;
    for (const QModelIndex &index : indexes)
        if (entryNumber(index) >= 0)
            positions << int(index.internalId());
    if (positions.isEmpty())
        return nullptr;
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    stream << positions;
    auto *data = new QMimeData;
    data->setData(nodesMimeType, encoded);
    return data;
}

Qt::DropActions ColorTableModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

bool ColorTableModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                      const QModelIndex &parent) const
{
    return action == Qt::MoveAction && data->hasFormat(nodesMimeType) && parent.isValid()
        && (flags(parent) & Qt::ItemIsDropEnabled);
}

// Dropped on a section: at the row shown, or its end; on an entry: right after it.
bool ColorTableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                   const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent) || !m_mover)
        return false;
    QList<int> positions;
    QDataStream stream(data->data(nodesMimeType));
    stream >> positions;
    const int target = int(parent.internalId());
    if (table().entryNumberAt(target) >= 0)
        return m_mover(positions, table().parentAt(target), table().node(target).row + 1);
    return m_mover(positions, target, row < 0 ? -1 : rowInSection(target, row));
}

int ColorTableModel::rowInSection(int section, int shownRow) const
{
    if (!m_filtered)
        return shownRow;
    const int shown = siblingCount(section);
    if (shownRow < shown)
        return table().node(siblingAt(section, shownRow)).row;
    return shown > 0 ? table().node(siblingAt(section, shown - 1)).row + 1 : -1;
}

void ColorTableModel::setFilter(const QString &text)
{
    beginResetModel();
    m_filterText = text;
    if (EntryFilter(text).isEmpty())
        m_filtered.reset();
    else
        refilter();
    endResetModel();
}

int ColorTableModel::shownNodeCount() const
{
    return m_filtered ? int(m_filtered->rows.size()) : table().fileOrderSize();
}

void ColorTableModel::endRefiltering()
{
    refilter();
    endResetModel();
}

void ColorTableModel::refilter()
{
    const EntryFilter filter(m_filterText);
    auto filtered = std::make_unique<Filtered>();
    const ColorTable::Siblings roots = table().roots();
    for (qsizetype row = 0; row < roots.size(); ++row) {
        const int root = roots[row];
        if (const int n = table().entryNumberAt(root); n >= 0) {
            if (filter.matches(table(), root, n))
                filtered->show(filtered->roots, root);
            continue;
        }
        std::vector<int> found;
        const ColorTable::Siblings entries = table().children(root);
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (filter.matches(table(), entries[i], table().entryNumberAt(entries[i])))
                filtered->show(found, entries[i]);
        if (!found.empty()) {
            filtered->show(filtered->roots, root);
            filtered->children.emplace(root, std::move(found));
        }
    }
    m_filtered = std::move(filtered);
}

int ColorTableModel::position(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? int(index.internalId()) : -1;
}

int ColorTableModel::entryNumber(const QModelIndex &index) const
{
    const int node = position(index);
    return node < 0 ? -1 : table().entryNumberAt(node);
}

QModelIndex ColorTableModel::indexOfEntry(int entryNumber) const
{
    return indexOfNode(table().nodeOfEntry(entryNumber));
}

QList<int> ColorTableModel::heldSections() const
{
    QList<int> sections;
    for (const QModelIndex &index : persistentIndexList())
        if (const int node = position(index); node >= 0 && table().entryNumberAt(node) < 0)
            sections << node;
    return sections;
}

void ColorTableModel::entryChanged(int entryNumber, const QList<int> &roles)
{
    if (const int node = table().nodeOfEntry(entryNumber); node >= 0)
        nodeChanged(node, roles);
}

QModelIndex ColorTableModel::indexOfNode(int position) const
{
    if (position < 0 || !table().isPlaced(position))
        return {};
    if (m_filtered && !m_filtered->rows.count(position))
        return {};
    return createIndex(rowOf(position), 0, quintptr(position));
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
    const QColor colour = entryColor(table(), n);
    return m_vision ? seenIn(m_vision->vision(), colour) : colour;
}

void ColorTableModel::referenceChanged()
{
    const int before = std::exchange(m_markedNode, m_vision->referenceNode());
    for (int node : {before, m_markedNode})
        nodeChanged(node, {ReferenceMarkRole, Qt::AccessibleTextRole});
}

void ColorTableModel::swatchesChanged(const QModelIndex &parent)
{
    const int rows = rowCount(parent);
    if (rows == 0)
        return;
    emit dataChanged(index(0, 0, parent), index(rows - 1, 0, parent), {SeenColorRole});
    if (parent.isValid())
        return;  // only roots can be sections
    for (int row = 0; row < rows; ++row) {
        const QModelIndex node = index(row, 0, parent);
        if (table().entryNumberAt(int(node.internalId())) < 0)
            swatchesChanged(node);
    }
}

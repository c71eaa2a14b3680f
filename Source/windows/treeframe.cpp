#include "treeframe.h"

#include "colordocument.h"
#include "colortablemodel.h"
#include "colorvisionview.h"
#include "placement.h"
#include "showncolours.h"
#include "swatchdelegate.h"
#include "visionmenus.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QColor>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// Files up to this many nodes open with their sections expanded; larger ones
// open folded, since expanding lays out a row for every entry up front. What a
// filter finds is expanded up to the same number.
constexpr int expandedNodeLimit = 10000;

// The tree fills the frame; the filter field, when shown, takes its top.
const QRect treePlace = twips(135, 270, 3210, 3975);
const QRect filterPlace = twips(135, 270, 3210, 315);
const QRect treeBelowFilterPlace = twips(135, 630, 3210, 3615);

}  // namespace

TreeFrame::TreeFrame(const ColorDocument &document, QWidget *parent)
    : QGroupBox(QStringLiteral("Categorie && Sous categorie:"), parent)
    , m_document(document)
    , m_model(new ColorTableModel(document, this))
{
    setObjectName(QStringLiteral("Frame1"));
    m_treeView = place(new QTreeView(this), "TreeView1", treePlace);
    m_treeView->setAccessibleName(QStringLiteral("Catégories et entrées"));
    m_treeView->setHeaderHidden(true);
    m_treeView->setUniformRowHeights(true);
    m_treeView->setModel(m_model);
    m_treeView->setItemDelegate(new SwatchDelegate(m_treeView));
    m_treeView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_treeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_treeView->setDragDropMode(QAbstractItemView::InternalMove);
    m_treeView->setDefaultDropAction(Qt::MoveAction);
    m_treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_treeView, &QWidget::customContextMenuRequested, this, &TreeFrame::showEntryMenu);
    m_treeView->installEventFilter(this);
    // A click loads an entry again even when it is already the current one.
    connect(m_treeView, &QTreeView::clicked, this, &TreeFrame::nodeChosen);
    connect(m_treeView->selectionModel(), &QItemSelectionModel::currentChanged, this, &TreeFrame::nodeChosen);
    connect(m_treeView->selectionModel(), &QItemSelectionModel::currentChanged, this, &TreeFrame::currentNodeChanged);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &TreeFrame::keepViewState);
    connect(m_model, &QAbstractItemModel::modelReset, this, &TreeFrame::restoreViewState);
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this, &TreeFrame::keepCurrentPlace);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &TreeFrame::followLayoutChange);
    // Another document's nodes are not these: nothing is kept.
    connect(&document, &ColorDocument::aboutToBeReplaced, this, [this] {
        m_kept = {};
        m_unfoldedTakenOut.clear();
    });
    connect(&document, &ColorDocument::replaced, this, &TreeFrame::expandIfSmall);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &TreeFrame::selectCurrentWhenNoneIs);
    connect(m_model, &ColorTableModel::renameRefused, this,
            [this](const QModelIndex &index, const QString &typed, const QString &problem) {
                // After the editor that held the name has closed.
                QTimer::singleShot(0, this, [this, position = m_model->position(index), typed, problem] {
                    emit nameRefused(problem);
                    editName(position, typed);
                });
            });
    addFilterField();
}

void TreeFrame::addFilterField()
{
    m_filter = place(new QLineEdit(this), "Filtre", filterPlace);
    m_filter->setAccessibleName(QStringLiteral("Rechercher une entrée"));
    m_filter->setPlaceholderText(QStringLiteral("Nom ou #RRGGBB"));
    // A clear button of our own: Qt's has no name for screen readers.
    QAction *clear = m_filter->addAction(style()->standardIcon(QStyle::SP_LineEditClearButton),
                                         QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("clearFilter"));
    clear->setText(QStringLiteral("Effacer la recherche"));
    clear->setToolTip(clear->text());
    clear->setVisible(false);
    connect(clear, &QAction::triggered, m_filter, &QLineEdit::clear);
    connect(m_filter, &QLineEdit::textChanged, clear, [clear](const QString &text) { clear->setVisible(!text.isEmpty()); });
    m_filter->hide();
    auto *escape = new QAction(m_filter);
    escape->setShortcut(Qt::Key_Escape);
    escape->setShortcutContext(Qt::WidgetShortcut);
    m_filter->addAction(escape);
    connect(escape, &QAction::triggered, this, &TreeFrame::hideFilter);
    connect(m_filter, &QLineEdit::textChanged, m_model, &ColorTableModel::setFilter);
}

void TreeFrame::showFilter()
{
    m_treeView->setGeometry(treeBelowFilterPlace);
    m_filter->show();
    m_filter->setFocus();
    m_filter->selectAll();
}

void TreeFrame::hideFilter()
{
    m_filter->clear();
    m_filter->hide();
    m_treeView->setGeometry(treePlace);
    m_treeView->setFocus();
    if (const QModelIndex current = m_treeView->currentIndex(); current.isValid())
        m_treeView->scrollTo(current);
}

void TreeFrame::expandIfSmall()
{
    if (m_model->shownNodeCount() <= expandedNodeLimit)
        m_treeView->expandAll();
}

void TreeFrame::keepViewState()
{
    m_kept.selected = selectedNodes();
    m_kept.current = currentNode();
    m_kept.unfoldedBeforeChange = unfoldedHeldSections();
    if (!m_model->isFiltered())
        m_kept.unfolded = unfoldedSections();
}

// What a filter finds is unfolded; without one, the sections unfolded before
// it are again. The selection stays on what is still shown.
void TreeFrame::restoreViewState()
{
    if (m_model->isFiltered()) {
        expandIfSmall();
    } else {
        for (int section : std::as_const(m_kept.unfolded))
            m_treeView->expand(m_model->indexOfNode(section));
    }
    QItemSelection selection;
    for (int position : std::as_const(m_kept.selected))
        if (const QModelIndex node = m_model->indexOfNode(position); node.isValid())
            selection.select(node, node);
    m_treeView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (const QModelIndex current = m_model->indexOfNode(m_kept.current); current.isValid())
        m_treeView->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    unfoldSectionsPutBack();
}

// The selection and the folding of the nodes that stay follow them through a
// layout change by themselves; what went needs the place it stood in.
void TreeFrame::keepCurrentPlace()
{
    m_kept.current = currentNode();
    m_kept.unfoldedBeforeChange = unfoldedHeldSections();
    const ColorTable &table = m_document.table();
    m_kept.currentParent = m_kept.current >= 0 ? table.parentAt(m_kept.current) : -1;
    m_kept.currentSiblings.clear();
    if (m_kept.current < 0)
        return;
    const ColorTable::Siblings siblings = table.siblingsUnder(m_kept.currentParent);
    for (qsizetype row = 0; row < siblings.size(); ++row)
        m_kept.currentSiblings << siblings[row];
}

// As when its row alone is removed: a current node taken out leaves the row
// above it current, or else the row below, or none; it is selected when
// nothing else is.
void TreeFrame::followLayoutChange()
{
    if (m_kept.current >= 0 && !m_model->indexOfNode(m_kept.current).isValid()) {
        const QModelIndex replacement = m_model->indexOfNode(nearestSiblingLeft());
        m_treeView->selectionModel()->setCurrentIndex(replacement, QItemSelectionModel::NoUpdate);
        if (!replacement.isValid())
            emit currentNodeChanged();
    }
    selectCurrentWhenNoneIs();
    unfoldSectionsPutBack();
}

int TreeFrame::nearestSiblingLeft() const
{
    const ColorTable &table = m_document.table();
    const auto stayed = [&](int position) {
        return table.isPlaced(position) && table.parentAt(position) == m_kept.currentParent;
    };
    const qsizetype row = m_kept.currentSiblings.indexOf(m_kept.current);
    for (qsizetype above = row - 1; above >= 0; --above)
        if (stayed(m_kept.currentSiblings[above]))
            return m_kept.currentSiblings[above];
    for (qsizetype below = row + 1; below < m_kept.currentSiblings.size(); ++below)
        if (stayed(m_kept.currentSiblings[below]))
            return m_kept.currentSiblings[below];
    return -1;
}

// A removed row takes its selection along; the row that becomes current takes it up.
void TreeFrame::selectCurrentWhenNoneIs()
{
    const QModelIndex current = m_treeView->currentIndex();
    if (current.isValid() && !m_treeView->selectionModel()->hasSelection())
        m_treeView->selectionModel()->select(current, QItemSelectionModel::Select);
}

// Sections taken out unfolded come back unfolded when an undo puts them back.
void TreeFrame::unfoldSectionsPutBack()
{
    const ColorTable &table = m_document.table();
    for (int section : std::as_const(m_kept.unfoldedBeforeChange))
        if (!table.isPlaced(section))
            m_unfoldedTakenOut.insert(section);
    m_kept.unfoldedBeforeChange.clear();
    for (auto section = m_unfoldedTakenOut.begin(); section != m_unfoldedTakenOut.end();) {
        if (!table.isPlaced(*section)) {
            ++section;
            continue;
        }
        m_treeView->expand(m_model->indexOfNode(*section));
        section = m_unfoldedTakenOut.erase(section);
    }
}

QList<int> TreeFrame::unfoldedSections() const
{
    QList<int> sections;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (const QModelIndex root = m_model->index(row, 0); m_treeView->isExpanded(root))
            sections << m_model->position(root);
    return sections;
}

// Without a look at every section: a file may have thousands.
QList<int> TreeFrame::unfoldedHeldSections() const
{
    QList<int> sections;
    for (int section : m_model->heldSections())
        if (m_treeView->isExpanded(m_model->indexOfNode(section)))
            sections << section;
    return sections;
}

void TreeFrame::selectEntry(int entryNumber)
{
    const QModelIndex entry = m_model->indexOfEntry(entryNumber);
    m_treeView->setCurrentIndex(entry);
    m_treeView->scrollTo(entry);
    nodeChosen(entry);
}

void TreeFrame::selectNodes(const QList<int> &positions)
{
    QItemSelectionModel *selection = m_treeView->selectionModel();
    selection->select(rowSpans(positions), QItemSelectionModel::ClearAndSelect);
    if (positions.isEmpty())
        return;
    const QModelIndex first = m_model->indexOfNode(positions.first());
    selection->setCurrentIndex(first, QItemSelectionModel::Select);
    m_treeView->scrollTo(first);
    nodeChosen(first);
}

// The nodes shown, as few ranges of neighbouring rows as they make: a whole
// section's entries, brought back by an undo, are one range, and the
// selection model's work on each later change grows with its ranges.
QItemSelection TreeFrame::rowSpans(const QList<int> &positions) const
{
    QList<QModelIndex> nodes;
    for (int position : positions)
        if (const QModelIndex node = m_model->indexOfNode(position); node.isValid())
            nodes << node;
    const auto treeOrder = [this](const QModelIndex &a, const QModelIndex &b) {
        return std::pair(m_model->position(a.parent()), a.row()) < std::pair(m_model->position(b.parent()), b.row());
    };
    std::sort(nodes.begin(), nodes.end(), treeOrder);
    QItemSelection spans;
    for (qsizetype first = 0, last = 0; first < nodes.size(); first = last) {
        while (++last < nodes.size() && nodes[last].parent() == nodes[first].parent()
               && nodes[last].row() == nodes[last - 1].row() + 1) {
        }
        spans.select(nodes[first], nodes[last - 1]);
    }
    return spans;
}

QList<int> TreeFrame::selectedNodes() const
{
    QList<int> positions;
    for (const QModelIndex &index : m_treeView->selectionModel()->selectedIndexes())
        positions << m_model->position(index);
    // Tree order: the root's row, then the row within its section (a root itself first).
    const ColorTable &table = m_document.table();
    const auto treePlace = [&table](int position) {
        const int parent = table.parentAt(position);
        return parent < 0 ? std::pair(table.node(position).row, -1)
                          : std::pair(table.node(parent).row, table.node(position).row);
    };
    std::sort(positions.begin(), positions.end(),
              [&treePlace](int a, int b) { return treePlace(a) < treePlace(b); });
    return positions;
}

int TreeFrame::currentNode() const
{
    return m_model->position(m_treeView->currentIndex());
}

void TreeFrame::editName(int position, const QString &text)
{
    const QModelIndex node = m_model->indexOfNode(position);
    if (!node.isValid())
        return;
    m_treeView->scrollTo(node);
    m_treeView->setCurrentIndex(node);
    m_treeView->edit(node);
    // The node's own editor: a refused one may not have gone yet.
    if (auto *editor = qobject_cast<QLineEdit *>(m_treeView->indexWidget(node)); editor && !text.isNull())
        editor->setText(text);
}

void TreeFrame::setEntryActions(QAction *copyColor, const QList<QAction *> &others)
{
    m_copyColor = copyColor;
    m_entryActions = others;
    for (QAction *action : QList<QAction *>{copyColor} + others) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_treeView->addAction(action);
    }
}

// Sections are only for finding entries: choosing one changes nothing.
void TreeFrame::nodeChosen(const QModelIndex &index)
{
    if (const int n = m_model->entryNumber(index); n >= 0)
        emit entrySelected(n);
}

QWidget *TreeFrame::treeView() const
{
    return m_treeView;
}

void TreeFrame::setVisionView(ColorVisionView *view)
{
    m_vision = view;
    m_model->setVisionView(view);
}

// Shift+F10 and the menu key open the current entry's menu beside it,
// wherever the pointer is.
bool TreeFrame::eventFilter(QObject *watched, QEvent *event)
{
    const bool menuKey = event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard;
    const bool shiftF10 = event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->keyCombination() == QKeyCombination(Qt::ShiftModifier, Qt::Key_F10);
    if (watched != m_treeView || !(menuKey || shiftF10))
        return QGroupBox::eventFilter(watched, event);
    const QModelIndex current = m_treeView->currentIndex();
    if (current.isValid())
        showEntryMenu(m_treeView->visualRect(current).center());
    return true;
}

// The menu acts on the node under the pointer, which a right click on a node
// outside the selection selects.
void TreeFrame::showEntryMenu(const QPoint &position)
{
    const QModelIndex node = m_treeView->indexAt(position);
    if (node.isValid() && !m_treeView->selectionModel()->isSelected(node))
        selectNodes({m_model->position(node)});
    QMenu menu(this);
    if (m_model->entryNumber(node) >= 0 && m_copyColor) {
        const QColor swatch = node.data(Qt::DecorationRole).value<QColor>();
        QAction *copy = menu.addAction(QStringLiteral("&Copier la couleur (%1)").arg(hexText(swatch)));
        copy->setObjectName(QStringLiteral("copyHex"));
        connect(copy, &QAction::triggered, m_copyColor, &QAction::trigger);
        menu.addSeparator();
    }
    menu.addActions(m_entryActions);
    if (m_vision)
        addReferenceItems(menu, *m_vision, m_model->entryNumber(node));
    menu.exec(m_treeView->viewport()->mapToGlobal(position));
}

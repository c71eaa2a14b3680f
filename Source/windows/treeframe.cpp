#include "treeframe.h"

#include "colortable.h"
#include "colortablemodel.h"
#include "colorvalues.h"
#include "placement.h"
#include "swatchdelegate.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QColor>
#include <QGuiApplication>
#include <QMenu>
#include <QTreeView>

namespace {

// Files up to this many nodes open with their sections expanded; larger ones
// open folded, since expanding lays out a row for every entry up front.
constexpr int expandedNodeLimit = 10000;

}  // namespace

TreeFrame::TreeFrame(ColorTable &table, QWidget *parent)
    : QGroupBox(QStringLiteral("Categorie && Sous categorie:"), parent)
    , m_table(table)
    , m_model(new ColorTableModel(table, this))
{
    setObjectName(QStringLiteral("Frame1"));
    m_treeView = place(new QTreeView(this), "TreeView1", twips(135, 270, 3210, 3975));
    m_treeView->setAccessibleName(QStringLiteral("Catégories et entrées"));
    m_treeView->setHeaderHidden(true);
    m_treeView->setUniformRowHeights(true);
    m_treeView->setModel(m_model);
    m_treeView->setItemDelegate(new SwatchDelegate(m_treeView));
    m_treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_treeView, &QWidget::customContextMenuRequested, this, &TreeFrame::showEntryMenu);
    m_treeView->installEventFilter(this);
    // A click loads an entry again even when it is already the current one.
    connect(m_treeView, &QTreeView::clicked, this, &TreeFrame::nodeChosen);
    connect(m_treeView->selectionModel(), &QItemSelectionModel::currentChanged, this, &TreeFrame::nodeChosen);
}

void TreeFrame::replaceTable(ColorTable &&table)
{
    m_model->replaceTable(std::move(table));
    if (m_table.nodeCount() <= expandedNodeLimit)
        m_treeView->expandAll();
}

void TreeFrame::entryValuesChanged(int entryNumber)
{
    m_model->entryValuesChanged(entryNumber);
}

void TreeFrame::selectEntry(int entryNumber)
{
    const QModelIndex entry = m_model->indexOfEntry(entryNumber);
    m_treeView->setCurrentIndex(entry);
    m_treeView->scrollTo(entry);
    nodeChosen(entry);
}

// Sections are only for finding entries: choosing one changes nothing.
void TreeFrame::nodeChosen(const QModelIndex &index)
{
    if (const int n = m_model->entryNumber(index); n >= 0)
        emit entrySelected(n);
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

void TreeFrame::showEntryMenu(const QPoint &position)
{
    const QModelIndex entry = m_treeView->indexAt(position);
    if (m_model->entryNumber(entry) < 0)
        return;
    const QColor swatch = entry.data(Qt::DecorationRole).value<QColor>();
    const QString hex = ColorValues::hexText(ColorValues::packColor(swatch.red(), swatch.green(), swatch.blue()));
    QMenu menu(this);
    QAction *copy = menu.addAction(QStringLiteral("&Copier la couleur (%1)").arg(hex));
    copy->setObjectName(QStringLiteral("copyHex"));
    connect(copy, &QAction::triggered, this, [hex] { QGuiApplication::clipboard()->setText(hex); });
    menu.exec(m_treeView->viewport()->mapToGlobal(position));
}

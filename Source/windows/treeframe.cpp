#include "treeframe.h"

#include "colordocument.h"
#include "colortablemodel.h"
#include "colorvisionview.h"
#include "colorvalues.h"
#include "placement.h"
#include "swatchdelegate.h"

#include <QClipboard>
#include <QColor>
#include <QGuiApplication>
#include <QMenu>
#include <QTreeView>

namespace {

// Files up to this many nodes open with their sections expanded; larger ones
// open folded, since expanding lays out a row for every entry up front.
constexpr int expandedNodeLimit = 10000;

}  // namespace

TreeFrame::TreeFrame(const ColorDocument &document, QWidget *parent)
    : QGroupBox(QStringLiteral("Categorie && Sous categorie:"), parent)
    , m_document(document)
    , m_model(new ColorTableModel(document, this))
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
    // A click loads an entry again even when it is already the current one.
    connect(m_treeView, &QTreeView::clicked, this, &TreeFrame::nodeChosen);
    connect(m_treeView->selectionModel(), &QItemSelectionModel::currentChanged, this, &TreeFrame::nodeChosen);
    connect(&document, &ColorDocument::replaced, this, &TreeFrame::documentReplaced);
}

void TreeFrame::documentReplaced()
{
    if (m_document.table().nodeCount() <= expandedNodeLimit)
        m_treeView->expandAll();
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

void TreeFrame::setVisionView(ColorVisionView *view)
{
    m_vision = view;
    m_model->setVisionView(view);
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

    if (m_vision)
        addReferenceItems(menu, *m_vision, m_model->entryNumber(entry));
    menu.exec(m_treeView->viewport()->mapToGlobal(position));
}

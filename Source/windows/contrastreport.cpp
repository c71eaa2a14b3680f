/*
 * Builds the contrast of every entry against the reference entry and shows it in a sortable
 * dialog. contrastRows walks the table in file order and works out what each entry shows over the
 * reference and its ratio. refresh keeps those rows in m_rows and turns them into ContrastItem
 * rows through addRow; text() and the copy commands format m_rows with contrastRowsText. The
 * dialog rebuilds on document, reference and vision changes, holds off during a structural edit
 * through m_editing, and deletes itself once the reference is gone.
 */
#include "contrastreport.h"

#include "readback.h"

#include "colordocument.h"
#include "colorvisionview.h"
#include "contrastlabel.h"
#include "listcolumns.h"
#include "showncolours.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// ColumnCount is not a column but the number of columns, used to size the list and to loop over
// its columns.
enum Column { NameColumn, SectionColumn, ColourColumn, RatioColumn, LevelColumn, ColumnCount };

QString sectionName(const ColorTable &table, int position)
{
    const int section = table.parentAt(position);
    // A negative parent means no section, which shows as an empty cell.
    if (section < 0)
        return {};
    return typedSectionName(table.text(section));
}

// The ratio and level columns sort by the ratio, the others by their text as
// French readers order it.
class ContrastItem : public QTreeWidgetItem
{
public:
    ContrastItem(QTreeWidget *list, const QStringList &texts, double ratio)
        : QTreeWidgetItem(list, texts)
        , m_ratio(ratio)
    {
    }

    bool operator<(const QTreeWidgetItem &other) const override
    {
        // The level follows the ratio, so both columns compare the numbers and not the level
        // names. The cast holds because addRow puts only ContrastItems in the list. With no tree,
        // ratio order is used.
        const int column = treeWidget() ? treeWidget()->sortColumn() : RatioColumn;
        if (column == RatioColumn || column == LevelColumn)
            return m_ratio < static_cast<const ContrastItem &>(other).m_ratio;
        return QString::localeAwareCompare(text(column), other.text(column)) < 0;
    }

private:
    double m_ratio;
};

QIcon swatch(const QColor &colour)
{
    QPixmap square(14, 14);
    square.fill(colour);
    // The temporary painter ends with this statement, before the pixmap becomes an icon. The rect
    // is shrunk by one so that the default one-pixel pen draws the outline on the square's last
    // row and column and not outside it.
    QPainter(&square).drawRect(square.rect().adjusted(0, 0, -1, -1));
    return QIcon(square);
}

}  // namespace

QList<ContrastRow> contrastRows(const ColorTable &table, int referenceEntry)
{
    const QColor reference = entryColor(table, referenceEntry);
    QList<ContrastRow> rows;
    // The entries the tree holds, in file order: deleted ones keep their storage but are no longer placed.
    for (int position = table.firstInFileOrder(); position >= 0; position = table.nextInFileOrder(position)) {
        const int n = table.entryNumberAt(position);
        // Positions with no entry number are skipped, and so is the reference itself.
        if (n < 0 || n == referenceEntry)
            continue;
        const QColor seen = seenOver(entryColor(table, n), entryOpacity(table, n), reference);
        rows.append({n, table.text(position), sectionName(table, position), seen, contrastRatio(seen, reference)});
    }
    // Ascending order matches the list's default sort, so the copied text starts with the same row
    // as the dialog does when opened.
    std::stable_sort(rows.begin(), rows.end(), [](const ContrastRow &a, const ContrastRow &b) { return a.ratio < b.ratio; });
    return rows;
}

QString contrastRowsText(const QList<ContrastRow> &rows)
{
    QStringList lines{QStringLiteral("Nom\tSection\tCouleur vue\tContraste\tNiveau")};
    for (const ContrastRow &row : rows) {
        lines << QStringList{row.name, row.section, hexText(row.seen), contrastFigure(row.ratio) + QStringLiteral(":1"),
                             contrastLevelName(ColorVision::contrastLevel(row.ratio))}
                     .join(u'\t');
    }
    // Every line ends in a newline, the last one too; with no rows, only the heading line is
    // returned.
    return lines.join(u'\n') + u'\n';
}

ContrastReport::ContrastReport(const ColorDocument &document, const ColorVisionView &view, QWidget *parent)
    : QDialog(parent)
    , m_document(document)
    , m_view(view)
{
    setObjectName(QStringLiteral("contrastReport"));
    setWindowTitle(QStringLiteral("Vérifier les contrastes"));
    // Closing therefore deletes the dialog, which refresh relies on once the reference is gone.
    setAttribute(Qt::WA_DeleteOnClose);
    addList();
    // Rebuilt once per edit: a structural edit's steps come together.
    connect(&document, &ColorDocument::structureAboutToChange, this, [this] { m_editing = true; });
    // The end of the edit brings one refresh, whatever entry and reference signals came during it.
    connect(&document, &ColorDocument::structureChanged, this, [this] {
        m_editing = false;
        refresh();
    });
    // The reference's own values come again as a change of the reference. Within
    // an edit the reference may be taken out only to be put back, as a move does.
    connect(&document, &ColorDocument::entryValuesChanged, this, [this](int entryNumber) {
        if (!m_editing && entryNumber != m_view.referenceEntry())
            refresh();
    });
    connect(&view, &ColorVisionView::referenceChanged, this, [this] {
        if (!m_editing)
            refresh();
    });
    // The swatches show the seen colour in the current vision, so a change of vision rebuilds them
    // too.
    connect(&view, &ColorVisionView::visionChanged, this, &ContrastReport::refresh);
    refresh();
}

void ContrastReport::addList()
{
    auto *layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("contrastList"));
    m_list->setAccessibleName(QStringLiteral("Contrastes des entrées avec la référence"));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({QStringLiteral("Nom"), QStringLiteral("Section"), QStringLiteral("Couleur vue"),
                             QStringLiteral("Contraste"), QStringLiteral("Niveau")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->setSortingEnabled(true);
    // Sorting is turned on before any row exists, so each later refresh sorts again by the heading
    // and order the user picked last.
    m_list->sortByColumn(RatioColumn, Qt::AscendingOrder);
    m_list->setMinimumSize(440, 260);
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *copy = buttons->addButton(QStringLiteral("&Copier"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyContrasts"));
    // Entrée chooses the row; no button takes it.
    for (QAbstractButton *button : buttons->buttons())
        static_cast<QPushButton *>(button)->setAutoDefault(false);
    layout->addWidget(buttons);
    // The Close button has the reject role, so it and Échap close the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(copy, &QPushButton::clicked, this, &ContrastReport::copyText);
    connect(new QShortcut(QKeySequence::Copy, this), &QShortcut::activated, this, &ContrastReport::copyText);
    // A double click, or Entrée on the selected row.
    connect(m_list, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { emit entryChosen(item->data(NameColumn, Qt::UserRole).toInt()); });
}

// The row of the entry chosen before stays chosen, wherever its ratio puts it now.
void ContrastReport::refresh()
{
    if (!m_view.hasReference()) {
        // With WA_DeleteOnClose, close deletes the dialog, so nothing after it may touch members.
        close();
        return;
    }
    const ColorTable &table = m_document.table();
    const int reference = m_view.referenceEntry();
    setWindowTitle(QStringLiteral("Contrastes avec « %1 »").arg(table.text(table.nodeOfEntry(reference))));
    const QTreeWidgetItem *current = m_list->currentItem();
    // Rows never hold a negative entry number, so -1 matches no row.
    const int chosen = current ? current->data(NameColumn, Qt::UserRole).toInt() : -1;
    m_rows = contrastRows(table, reference);
    // Sorted once, after all rows are in, by the heading the user chose.
    m_list->setSortingEnabled(false);
    m_list->clear();
    QTreeWidgetItem *chosenItem = nullptr;
    for (const ContrastRow &row : std::as_const(m_rows)) {
        QTreeWidgetItem *item = addRow(row);
        if (row.entryNumber == chosen)
            chosenItem = item;
    }
    // Turning sorting back on sorts the whole list once by the header's current column and order;
    // the remembered row is then made current in its new place.
    m_list->setSortingEnabled(true);
    if (chosenItem)
        m_list->setCurrentItem(chosenItem);
    fitToColumns(*m_list);
}

// Rows below AA stand out in bold, their ratio and level in dark red.
QTreeWidgetItem *ContrastReport::addRow(const ContrastRow &row)
{
    const ColorVision::ContrastLevel level = ColorVision::contrastLevel(row.ratio);
    auto *item = new ContrastItem(m_list,
                                  {row.name, row.section, hexText(row.seen),
                                   contrastFigure(row.ratio) + QStringLiteral(":1"), contrastLevelName(level)},
                                  row.ratio);
    item->setData(NameColumn, Qt::UserRole, row.entryNumber);
    // The swatch shows the seen colour as the chosen vision renders it, while the text column
    // keeps the colour's own value.
    item->setIcon(ColourColumn, swatch(seenIn(m_view.vision(), row.seen)));
    // Rows at AA or above keep the default look.
    if (level >= ColorVision::ContrastLevel::AA)
        return item;
    QFont bold = item->font(NameColumn);
    bold.setBold(true);
    for (int column = 0; column < ColumnCount; ++column)
        item->setFont(column, bold);
    item->setForeground(RatioColumn, QColor(160, 0, 0));
    item->setForeground(LevelColumn, QColor(160, 0, 0));
    return item;
}

void ContrastReport::copyText()
{
    // text() formats m_rows, which stay in ascending ratio order, so the copy keeps that order
    // whatever heading sorts the list.
    QGuiApplication::clipboard()->setText(text());
}

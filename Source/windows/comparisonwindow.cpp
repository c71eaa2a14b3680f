/*
 * Lists the differences between a stored other table and the document's current table as rows of a
 * flat tree. compareWith and showProblem set whether there is another version, then call refresh.
 * refresh recomputes entryDifferences, rebuilds every row, and puts the chosen row back by
 * matching its line text. Document signals go through refreshSoon, which merges a burst of them
 * into one refresh on the next event-loop turn. Each row stores the document's entry number in
 * KindColumn's UserRole for activation, and its line in NameColumn's UserRole for finding it
 * again.
 */
#include "comparisonwindow.h"

#include "colorvalues.h"

#include "colordocument.h"
#include "listcolumns.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The order must match the header labels set in compareWith. ColumnCount, listed last, equals the
// number of columns.
enum Column { KindColumn, SectionColumn, NameColumn, OtherColumn, DocumentColumn, DeltaEColumn, ColumnCount };

QString kindName(EntryDifference::Kind kind)
{
    switch (kind) {
    case EntryDifference::Kind::Renamed: return QStringLiteral("renommée");
    case EntryDifference::Kind::Moved: return QStringLiteral("déplacée");
    case EntryDifference::Kind::Removed: return QStringLiteral("supprimée");
    case EntryDifference::Kind::Added: return QStringLiteral("ajoutée");
    case EntryDifference::Kind::Changed: return QStringLiteral("modifiée");
    }
    return {};
}

// Added entries exist only in the document and Removed ones only in the other version. Every other
// kind is on both sides.
bool inOther(const EntryDifference &d)
{
    return d.kind != EntryDifference::Kind::Added;
}

bool inDocument(const EntryDifference &d)
{
    return d.kind != EntryDifference::Kind::Removed;
}

QString arrowed(const QString &older, const QString &newer)
{
    // Equal texts show once: "Bleu" and "Bleu" give "Bleu", while "Bleu" and "Ciel" give "Bleu →
    // Ciel".
    return older == newer ? newer : older + QStringLiteral(" → ") + newer;
}

// The side's own text where the entry is on one side only, both joined by an arrow otherwise.
QString bothOrEither(const EntryDifference &d, QString DocumentEntry::*field)
{
    // The member pointer picks the field, section or name, from each side's entry.
    if (!inOther(d))
        return d.newer.*field;
    if (!inDocument(d))
        return d.older.*field;
    return arrowed(d.older.*field, d.newer.*field);
}

// A square of the entry's colour, none when its values are no numbers.
QIcon swatch(const DocumentEntry &entry)
{
    int rgb[3];
    for (int list = 0; list < 3; ++list)
        if ((rgb[list] = ColorValues::plainComponent(entry.values[size_t(list)])) < 0)
            return {};
    QPixmap square(14, 14);
    square.fill(QColor(rgb[0], rgb[1], rgb[2]));
    // The rectangle is shrunk by one pixel so the outline fits inside the 14×14 pixmap. The
    // temporary painter ends at the semicolon, before the pixmap goes into the icon.
    QPainter(&square).drawRect(square.rect().adjusted(0, 0, -1, -1));
    return QIcon(square);
}

}  // namespace

ComparisonWindow::ComparisonWindow(const ColorDocument &document, QWidget *parent)
    : QDialog(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("comparisonWindow"));
    setWindowTitle(QStringLiteral("Comparer"));
    // The window is destroyed when closed, which resets any QPointer that holds it.
    setAttribute(Qt::WA_DeleteOnClose);
    addList();
    connect(&document, &ColorDocument::entryValuesChanged, this, &ComparisonWindow::refreshSoon);
    for (auto changed : {&ColorDocument::nodePlaced, &ColorDocument::nodeUnplaced, &ColorDocument::nodeRenamed})
        connect(&document, changed, this, &ComparisonWindow::refreshSoon);
    connect(&document, &ColorDocument::replaced, this, &ComparisonWindow::refreshSoon);
}

void ComparisonWindow::addList()
{
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("comparisonStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    layout->addWidget(m_status);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("comparisonList"));
    m_list->setAccessibleName(QStringLiteral("Différences des entrées"));
    m_list->setAccessibleDescription(QStringLiteral("Une ligne par entrée ajoutée, supprimée, renommée, déplacée "
                                                    "ou modifiée ; Entrée sélectionne l'entrée dans l'arbre"));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(ColumnCount);
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->setMinimumSize(640, 280);
    m_status->setBuddy(m_list);
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *copy = buttons->addButton(QStringLiteral("&Copier"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyDifferences"));
    copy->setAccessibleDescription(QStringLiteral("Copie la liste en texte, une entrée par ligne"));
    // Entrée in the list selects the entry: no button of the window is pressed by it.
    for (QAbstractButton *button : buttons->buttons())
        if (auto *push = qobject_cast<QPushButton *>(button))
            push->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(copy, &QPushButton::clicked, this, &ComparisonWindow::copyText);
    connect(new QShortcut(QKeySequence::Copy, this), &QShortcut::activated, this, &ComparisonWindow::copyText);
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        // Rows whose stored number is negative do nothing when activated.
        if (const int n = item->data(KindColumn, Qt::UserRole).toInt(); n >= 0)
            emit entryChosen(n);
    });
}

void ComparisonWindow::compareWith(ColorTable other, const QString &otherName, const QString &path)
{
    m_other = std::move(other);
    // The flag stays true until showProblem clears it. refresh compares only while it is true.
    m_hasOther = true;
    m_list->setHeaderLabels({QStringLiteral("Changement"), QStringLiteral("Section"), QStringLiteral("Entrée"),
                             otherName, QStringLiteral("Document"), QStringLiteral("ΔE")});
    m_status->setText(QStringLiteral("Ce que le document a de plus ou d'autre que « %1 » :").arg(path));
    setWindowTitle(QStringLiteral("Comparer avec « %1 »").arg(path.section(u'/', -1)));
    refresh();
}

void ComparisonWindow::showProblem(const QString &problem)
{
    // m_other is kept, but with the flag off refresh lists nothing.
    m_hasOther = false;
    m_status->setText(problem);
    refresh();
}

QString ComparisonWindow::text() const
{
    QString text;
    for (const EntryDifference &difference : m_differences)
        text += difference.line + u'\n';
    return text;
}

void ComparisonWindow::refreshSoon()
{
    // exchange returns the previous value, so calls made while a refresh is pending return at
    // once. The flag is reset before refresh runs, so a signal during the refresh schedules
    // another one.
    if (std::exchange(m_refreshPending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refresh();
    });
}

// The row chosen before stays chosen while its entry is still listed.
void ComparisonWindow::refresh()
{
    const QTreeWidgetItem *current = m_list->currentItem();
    // Read before clear, which deletes the items.
    const QString chosen = current ? current->data(NameColumn, Qt::UserRole).toString() : QString();
    m_differences = m_hasOther ? entryDifferences(m_other, m_document.table()) : QList<EntryDifference>();
    m_list->clear();
    for (const EntryDifference &difference : std::as_const(m_differences)) {
        QTreeWidgetItem *item = addRow(difference);
        // The match is by line text, so a row keeps its selection across rebuilds even though its
        // item is new.
        if (difference.line == chosen)
            m_list->setCurrentItem(item);
    }
    // Falls back to the first row when the earlier row is gone.
    if (!m_list->currentItem() && m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    fitToColumns(*m_list);
}

// Differences no eye sees (ΔE under 1) stand in grey.
QTreeWidgetItem *ComparisonWindow::addRow(const EntryDifference &d)
{
    // A negative deltaE means no colour difference was measured, so the ΔE cell stays empty.
    const bool changed = d.deltaE >= 0;
    auto *item = new QTreeWidgetItem(
        m_list,
        {kindName(d.kind), bothOrEither(d, &DocumentEntry::section), bothOrEither(d, &DocumentEntry::name),
         inOther(d) ? valuesText(d.older) : QString(), inDocument(d) ? valuesText(d.newer) : QString(),
         changed ? QStringLiteral("ΔE ") + deltaEFigure(d.deltaE) : QString()});
    item->setData(KindColumn, Qt::UserRole, d.newerEntryNumber);
    item->setData(NameColumn, Qt::UserRole, d.line);
    item->setData(KindColumn, Qt::AccessibleTextRole, d.line);
    if (inOther(d))
        item->setIcon(OtherColumn, swatch(d.older));
    if (inDocument(d))
        item->setIcon(DocumentColumn, swatch(d.newer));
    item->setTextAlignment(DeltaEColumn, Qt::AlignRight | Qt::AlignVCenter);
    // For example, 0.4 is grey, while 1.0 and an unmeasured -1 keep the normal colour.
    if (changed && d.deltaE < 1)
        for (int column = 0; column < ColumnCount; ++column)
            item->setForeground(column, m_list->palette().brush(QPalette::Disabled, QPalette::Text));
    return item;
}

void ComparisonWindow::copyText()
{
    // The clipboard receives the same lines that text() gives.
    QGuiApplication::clipboard()->setText(text());
}

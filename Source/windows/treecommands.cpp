/*
 * Builds the tree's edit actions. Each command reads the tree's current node or selection, asks
 * ColorDocument for the change and, when it goes through, reselects the result or opens its name
 * for editing through TreeFrame. Refusals reach the user through the Note callback. The
 * constructor also gives the tree's model its rename and move callbacks, and keeps "Monter" and
 * "Descendre" in step with the current node through signals from the document and the tree.
 * Copying writes both a private format holding the four value texts and plain #RRGGBB text, and
 * pasting reads either one.
 */
#include "treecommands.h"

#include "colordocument.h"
#include "colortablemodel.h"
#include "colorvalues.h"
#include "namedaction.h"
#include "showncolours.h"
#include "treeframe.h"

#include <QAction>
#include <QClipboard>
#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QKeySequence>
#include <QLocale>
#include <QMimeData>
#include <QSet>

#include <algorithm>

namespace {

// An entry's four value texts, as this program copies them.
const QString valuesMimeType = QStringLiteral("application/x-kelvracolor-values");

// The private format wins when it holds one text per value list. Otherwise the plain text is read
// as hex, and an empty list means no colour was found.
QList<ValueEdit> valuesFromClipboard()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasFormat(valuesMimeType)) {
        QStringList texts;
        QDataStream stream(data->data(valuesMimeType));
        stream >> texts;
        // A stream holding a different number of texts is ignored, and the plain text is used
        // instead.
        if (texts.size() == qsizetype(valueLists.size())) {
            QList<ValueEdit> values;
            for (size_t i = 0; i < valueLists.size(); ++i)
                values.append({valueLists[i], texts[qsizetype(i)]});
            return values;
        }
    }
    const qint64 color = data ? ColorValues::hexColor(data->text()) : -1;
    if (color < 0)
        return {};
    int red = 0, green = 0, blue = 0;
    ColorValues::SplitColor(color, red, green, blue);
    // Only three edits come from hex text, so a paste of this kind never changes an entry's Alpha
    // text.
    return {{ValueList::Rouge, ColorValues::valueText(red)},
            {ValueList::Vert, ColorValues::valueText(green)},
            {ValueList::Bleu, ColorValues::valueText(blue)}};
}

}  // namespace

TreeCommands::TreeCommands(ColorDocument &document, TreeFrame &tree, Note note, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_tree(tree)
    , m_note(std::move(note))
{
    // Each addAction and addSeparator call appends to m_menuActions, so the order of these calls
    // is the order of the menu.
    addAction("newEntry", QStringLiteral("Nouvelle &entrée"), Qt::Key_Insert, &TreeCommands::addEntry);
    addAction("newSection", QStringLiteral("Nouvelle &section"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
              &TreeCommands::addSection);
    addAction("rename", QStringLiteral("Reno&mmer"), Qt::Key_F2, &TreeCommands::rename);
    addAction("duplicate", QStringLiteral("&Dupliquer"), QKeySequence(Qt::CTRL | Qt::Key_D), &TreeCommands::duplicate);
    addAction("delete", QStringLiteral("Su&pprimer"), Qt::Key_Delete, &TreeCommands::remove);
    m_moveUp = addAction("moveUp", QStringLiteral("Monter"), QKeySequence(Qt::ALT | Qt::Key_Up), &TreeCommands::moveUp);
    m_moveDown =
        addAction("moveDown", QStringLiteral("Descendre"), QKeySequence(Qt::ALT | Qt::Key_Down), &TreeCommands::moveDown);
    addSeparator();
    QAction *copy = addAction("copyColor", QStringLiteral("&Copier la couleur"), QKeySequence(Qt::CTRL | Qt::Key_C),
                              &TreeCommands::copyColor);
    addAction("pasteColor", QStringLiteral("Co&ller la couleur"), QKeySequence(Qt::CTRL | Qt::Key_V),
              &TreeCommands::pasteColor);
    // The entry menu takes every item added so far except copy, which goes separately so the tree
    // can label it with the entry's hex. "Rechercher", added below, stays out of the entry menu.
    QList<QAction *> entryMenu = m_menuActions;
    entryMenu.removeOne(copy);
    m_tree.setEntryActions(copy, entryMenu);
    addSeparator();
    // The filter's key acts everywhere in the window.
    addAction("find", QStringLiteral("Rec&hercher"), QKeySequence::Find, &TreeCommands::find);

    auto *model = m_tree.model();
    model->setRenamer([this](int position, const QString &typed) { return m_document.rename(position, typed); });
    model->setMover([this](const QList<int> &positions, int section, int row) {
        if (m_document.moveEntries(positions, section, row))
            return true;
        // Asked only of a refused move, so that a move that goes through looks at the names once.
        if (const QString problem = m_document.moveProblem(positions, section); !problem.isEmpty())
            m_note(problem);
        // Returning false tells the model that the drop did not move anything.
        return false;
    });
    // What an undo or a redo changed comes into sight, selected.
    connect(&m_document, &ColorDocument::nodesReplayed, &m_tree, &TreeFrame::selectNodes);
    connect(&m_tree, &TreeFrame::currentNodeChanged, this, &TreeCommands::enableMoves);
    // Adding or removing a node can change whether the current node can move, so both signals
    // recompute the two actions.
    for (const auto placed : {&ColorDocument::nodePlaced, &ColorDocument::nodeUnplaced})
        connect(&m_document, placed, this, &TreeCommands::enableMoves);
    // Sets the actions' initial state before any signal arrives.
    enableMoves();
}

// "Monter" and "Descendre" are on where the current node can go that way.
void TreeCommands::enableMoves()
{
    // With no current node the position is -1, and canMoveEntry decides for that value too.
    const int position = m_tree.currentNode();
    m_moveUp->setEnabled(m_document.canMoveEntry(position, -1));
    m_moveDown->setEnabled(m_document.canMoveEntry(position, 1));
}

QAction *TreeCommands::addAction(const char *name, const QString &caption, const QKeySequence &key,
                                 void (TreeCommands::*command)())
{
    QAction *action = newAction(this, name, caption);
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, command);
    m_menuActions << action;
    return action;
}

void TreeCommands::addSeparator()
{
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    m_menuActions << separator;
}

void TreeCommands::editNew(int position)
{
    // A negative position means the document made nothing, so the selection and the editor are
    // left alone.
    if (position < 0)
        return;
    m_tree.selectNodes({position});
    m_tree.editName(position);
}

void TreeCommands::addEntry()
{
    editNew(m_document.addEntry(m_tree.currentNode()));
}

void TreeCommands::addSection()
{
    editNew(m_document.addSection(m_tree.currentNode()));
}

void TreeCommands::rename()
{
    if (const int position = m_tree.currentNode(); position >= 0)
        m_tree.editName(position);
}

void TreeCommands::duplicate()
{
    editNew(m_document.duplicateEntry(m_tree.currentNode()));
}

// The tree selects the row that becomes current in place of the removed ones.
// Entries of a section that the filter hides go with it: the note says so.
void TreeCommands::remove()
{
    const QList<int> selected = m_tree.selectedNodes();
    // Computed before the removal, while the model still shows the section rows whose visible
    // children it counts.
    const QString hiddenNote = removalNote(selected);
    if (m_document.remove(selected) && !hiddenNote.isEmpty())
        m_note(hiddenNote);
}

// How many entries removing these nodes takes, and how many of them the
// filter hides; empty when it hides none.
QString TreeCommands::removalNote(const QList<int> &positions) const
{
    const ColorTable &table = m_document.table();
    const ColorTableModel &model = *m_tree.model();
    const QSet<int> removed(positions.begin(), positions.end());
    qsizetype entries = 0;
    qsizetype hidden = 0;
    for (int position : positions) {
        // An entry counts once unless its section is also being removed, since the section already
        // counts all of its children. For example, a section with 3 entries, 1 of them shown by
        // the filter, selected together with that shown entry gives 3 entries, 2 of them hidden.
        if (table.entryNumberAt(position) >= 0) {
            entries += removed.contains(table.parentAt(position)) ? 0 : 1;
            continue;
        }
        const qsizetype children = table.children(position).size();
        entries += children;
        // The model's row count for a section is the number of children the filter shows, so the
        // difference is the number it hides.
        hidden += children - model.rowCount(model.indexOfNode(position));
    }
    if (hidden == 0)
        return {};
    const QLocale french(QLocale::French);
    return QStringLiteral("Supprimé : %1 %2, dont %3 %4 par le filtre. Annuler (Ctrl+Z) les remet.")
        .arg(french.toString(entries), entries == 1 ? QStringLiteral("entrée") : QStringLiteral("entrées"),
             french.toString(hidden), hidden == 1 ? QStringLiteral("cachée") : QStringLiteral("cachées"));
}

void TreeCommands::moveUp()
{
    move(-1);
}

void TreeCommands::moveDown()
{
    move(1);
}

void TreeCommands::move(int step)
{
    const int position = m_tree.currentNode();
    // The node keeps its position through the move, so it is reselected at its new row.
    if (m_document.moveEntry(position, step))
        m_tree.selectNodes({position});
    else if (const QString problem = m_document.stepProblem(position, step); !problem.isEmpty())
        m_note(problem);
}

void TreeCommands::copyColor()
{
    const int position = m_tree.currentNode();
    // Sections have no entry number, so copying with a section or nothing current does nothing.
    const int n = position >= 0 ? m_document.table().entryNumberAt(position) : -1;
    if (n < 0)
        return;
    QStringList texts;
    for (ValueList list : valueLists)
        texts << m_document.table().value(list, n);
    auto *data = new QMimeData;
    // The plain text gives a paste in any program the hex colour, while the private format keeps
    // the exact texts for a paste here.
    data->setText(hexText(colorOf(texts[0], texts[1], texts[2])));
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    stream << texts;
    data->setData(valuesMimeType, encoded);
    // The clipboard takes ownership of the QMimeData.
    QGuiApplication::clipboard()->setMimeData(data);
}

void TreeCommands::pasteColor()
{
    const QList<int> selected = m_tree.selectedNodes();
    const QList<ValueEdit> values = valuesFromClipboard();
    // The clipboard is checked first, then the selection, then whether the values can be stored.
    // Each refusal sends its own note and changes nothing.
    if (values.isEmpty()) {
        m_note(QStringLiteral("Le presse-papiers ne contient pas de couleur (#RRGGBB)."));
        return;
    }
    const ColorTable &table = m_document.table();
    if (std::ranges::none_of(selected, [&](int position) { return table.entryNumberAt(position) >= 0; })) {
        m_note(QStringLiteral("Rien n'est collé : choisissez une ou plusieurs entrées, une section n'a pas de couleur."));
        return;
    }
    if (!m_document.valuesStorable(selected, values)) {
        m_note(QStringLiteral("Ces valeurs ne seraient pas relues telles quelles avec le nom de ces entrées : "
                              "rien n'est collé."));
        return;
    }
    // Reselecting brings the changed entries back into view as the selection.
    if (m_document.setValues(selected, values))
        m_tree.selectNodes(selected);
}

void TreeCommands::find()
{
    m_tree.showFilter();
}

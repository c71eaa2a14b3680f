/*
 * Keeps the open colour table and sends every change through a QUndoStack whose clean state drives
 * the modified flag. Value and header edits change the table first, then push a ValuesCommand or
 * HeaderCommand. Structural edits run as a lambda inside pushStructure, and that lambda is built
 * only from placeNode, unplaceNode, renameNode and setValuesAt. Each of those emits the tree
 * signals and notes a TreeStep while m_steps is set. Undo and redo come back through the
 * EditableDocument overrides, where applyTreeSteps replays the noted steps forwards or inverted in
 * reverse order. m_onDisk pairs the last path read or written with its stamp.
 */
#include "colordocument.h"

#include "codepage.h"
#include "readback.h"

#include <QSet>
#include <QUndoStack>

#include <algorithm>
#include <memory>

ColorDocument::ColorDocument(QObject *parent) : QObject(parent), m_history(new QUndoStack(this))
{
    // An edit marks the document modified; opening, saving and undoing back to
    // the state last opened or saved clear the mark.
    connect(m_history, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
}

// The history goes first: its commands refer to this document.
ColorDocument::~ColorDocument()
{
    // Disconnecting first keeps any signal the stack sends while it is deleted from reaching this
    // document during destruction.
    m_history->disconnect(this);
    delete m_history;
}

bool ColorDocument::isModified() const
{
    return !m_history->isClean();
}

// Matches only the exact path string last read or written.
const DiskFile::Stamp *ColorDocument::knownStamp(const QString &path) const
{
    return path == m_onDisk.path ? &m_onDisk.stamp : nullptr;
}

void ColorDocument::setCurrentEntry(int entryNumber)
{
    const int previous = m_currentEntry;
    m_currentEntry = entryNumber;
    if (previous != entryNumber)
        emit currentEntryChanged(previous, entryNumber);
}

// aboutToBeReplaced fires while the old table is still in place. m_onDisk takes the path from the
// moved-in table. Clearing the history makes it clean, so a document that was modified then
// reports modifiedChanged(false).
void ColorDocument::replace(ColorTable &&table, const DiskFile::Stamp &stamp)
{
    emit aboutToBeReplaced();
    m_table = std::move(table);
    m_onDisk = {m_table.path, stamp};
    m_history->clear();
    emit replaced();
    emit pathChanged();
}

DiskFile::StoreResult ColorDocument::save(const QString &path, Unencodable policy, const DiskFile::Stamp *expected)
{
    const DiskFile::StoreResult result = writeColorFile(m_table, path, policy, expected);
    if (!result.ok)
        return result;
    // setClean marks this point as unmodified, and undoing back to here clears the mark again.
    m_onDisk = {path, result.stamp};
    m_history->setClean();
    // pathChanged fires only when the document is saved under a different path.
    if (path == m_table.path)
        return result;
    m_table.path = path;
    emit pathChanged();
    return result;
}

bool ColorDocument::isStorableValue(ValueList list, QStringView text) const
{
    return ::isStorableValue(m_table, list, m_currentEntry, text);
}

// The change is made, then joins the history: see DocumentCommand.
void ColorDocument::storeValues(const QList<ValueEdit> &edits, bool continuesLastEdit)
{
    if (!hasCurrentEntry())
        return;
    const int position = m_table.nodeOfEntry(m_currentEntry);
    // Texts identical to the stored ones push nothing, so the document does not become modified.
    if (!changesValues(position, edits))
        return;
    // The old texts are read before setNodeValues overwrites them, so the command can restore
    // them.
    QList<ValueEdit> before;
    for (const ValueEdit &edit : edits)
        before.append({edit.list, m_table.value(edit.list, m_currentEntry)});
    setNodeValues(position, edits);
    m_history->push(new ValuesCommand(*this, position, before, edits, continuesLastEdit));
}

void ColorDocument::storeHeader(const QString &header)
{
    if (header == m_table.header)
        return;
    const QString before = m_table.header;
    setHeader(header);
    m_history->push(new HeaderCommand(*this, before, header));
}

void ColorDocument::setNodeValues(int position, const QList<ValueEdit> &values)
{
    // Edits are addressed by node position and turned into the entry number the table's values are
    // keyed by.
    const int n = m_table.entryNumberAt(position);
    for (const ValueEdit &value : values)
        m_table.setValue(value.list, n, value.text);
    emit entryValuesChanged(n);
}

bool ColorDocument::changesValues(int position, const QList<ValueEdit> &values) const
{
    const int n = m_table.entryNumberAt(position);
    return std::any_of(values.begin(), values.end(),
                       [&](const ValueEdit &value) { return m_table.valueView(value.list, n) != value.text; });
}

void ColorDocument::setHeader(const QString &header)
{
    m_table.header = header;
    emit headerChanged();
}

// ---- Structural edits --------------------------------------------------------

namespace {

const QByteArray newEntryName = QByteArrayLiteral("Nouvelle entr\xe9" "e");
const QByteArray newSectionName = QByteArrayLiteral("Nouvelle section");
const std::array<QString, 4> newEntryValues{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                            QStringLiteral("255")};

}  // namespace

// An edit that changed nothing never reaches the history, whose redo steps stay.
bool ColorDocument::pushStructure(const QString &text, const std::function<void()> &edit)
{
    // The unique_ptr deletes a command that changed nothing; release hands ownership to the stack
    // only when it is pushed.
    std::unique_ptr<StructureCommand> command(new StructureCommand(*this, text));
    // The two structure signals are sent as a pair even when nothing changed, so listeners always
    // see a matched begin and end.
    emit structureAboutToChange();
    const bool changed = command->run(edit);
    emit structureChanged();
    if (!changed)
        return false;
    m_history->push(command.release());
    return true;
}

int ColorDocument::addEntry(int position)
{
    int parent = -1;
    int row = 0;
    // An entry's position puts the new entry in the entry's parent, right after it. A section's
    // position puts it at that section's end. For -1 it goes to the end of the last section, or to
    // the end of the roots when there is no section.
    if (position >= 0 && m_table.entryNumberAt(position) >= 0) {
        parent = m_table.parentAt(position);
        row = m_table.node(position).row + 1;
    } else {
        parent = position >= 0 ? position : lastSection();
        row = parent >= 0 ? int(m_table.children(parent).size()) : int(m_table.roots().size());
    }
    int added = -1;
    // The free name is worked out among the entries of the parent the new entry joins, before the
    // edit runs.
    const QByteArray name = freeEntryName(parent, newEntryName);
    pushStructure(QStringLiteral("Nouvelle entrée"), [&] {
        added = m_table.newEntry(name, newEntryValues);
        placeNode(added, m_table.entryPlace(parent, row));
    });
    return added;
}

int ColorDocument::addSection(int position)
{
    // An entry's position is replaced by its section, so the new section follows the section
    // holding that entry.
    if (position >= 0 && m_table.entryNumberAt(position) >= 0)
        position = m_table.parentAt(position);
    const int row = position >= 0 ? m_table.node(position).row + 1 : int(m_table.roots().size());
    int added = -1;
    pushStructure(QStringLiteral("Nouvelle section"), [&] {
        added = m_table.newSection(unusedSectionName());
        placeNode(added, m_table.sectionPlace(row));
    });
    return added;
}

int ColorDocument::duplicateEntry(int position)
{
    const int n = m_table.entryNumberAt(position);
    if (n < 0)
        return -1;
    std::array<QString, 4> values;
    for (size_t i = 0; i < valueLists.size(); ++i)
        values[i] = m_table.value(valueLists[i], n);
    const int parent = m_table.parentAt(position);
    // The copy's name must be free in the same section: copying "Bleu" gives "Bleu 2", or "Bleu 3"
    // when "Bleu 2" exists.
    const QByteArray name = freeEntryName(parent, m_table.textBytes(position));
    const ColorTable::Place place = m_table.entryPlace(parent, m_table.node(position).row + 1);
    int added = -1;
    pushStructure(QStringLiteral("Dupliquer"), [&] {
        added = m_table.newEntry(name, values);
        placeNode(added, place);
    });
    return added;
}

QString ColorDocument::rename(int position, const QString &typed)
{
    const int n = m_table.entryNumberAt(position);
    const bool section = n < 0;
    // The red value is passed along because it shares its field with an entry's name, which
    // nameProblem checks.
    const QString red = section ? QString() : m_table.value(ValueList::Rouge, n);
    if (const QString problem = nameProblem(section ? NodeKind::Section : NodeKind::Entry, typed, red);
        !problem.isEmpty())
        return problem;
    // The comparison is on encoded bytes, so retyping the current name returns empty and adds no
    // history step.
    const QByteArray name = CodePage::encode(section ? sectionNameOf(typed) : typed);
    if (name == m_table.textBytes(position))
        return {};
    // Section names are checked across the whole table, entry names only within their own section.
    if (section && m_table.findSection(name) >= 0)
        return QStringLiteral("Une section porte déjà le nom « %1 ».").arg(typed);
    if (!section && entryNameTaken(m_table.parentAt(position), name))
        return QStringLiteral("Une entrée de cette section porte déjà le nom « %1 » : la lecture n'en verrait "
                              "qu'une.")
            .arg(typed);
    pushStructure(QStringLiteral("Renommer"), [&] { renameNode(position, name); });
    return {};
}

bool ColorDocument::remove(const QList<int> &positions)
{
    return pushStructure(QStringLiteral("Supprimer"), [&] {
        for (int position : positions) {
            if (!m_table.isPlaced(position))
                continue;  // an entry of a section taken out before it
            // A section's entries are taken out from the last row up, so the rows of those still
            // placed do not shift. Each removal is noted, so an undo puts the section back before
            // its entries.
            if (m_table.entryNumberAt(position) < 0)
                for (qsizetype row = m_table.children(position).size(); row-- > 0;)
                    unplaceNode(m_table.children(position)[row]);
            unplaceNode(position);
        }
    });
}

bool ColorDocument::moveEntry(int position, int step)
{
    const std::optional<std::pair<int, int>> target = stepTarget(position, step);
    if (!target || !moveProblem({position}, target->first).isEmpty())
        return false;
    return pushStructure(step < 0 ? QStringLiteral("Monter") : QStringLiteral("Descendre"), [&] {
        // The target row was worked out before the entry left. Stepping down from row 2 gives row
        // 3, which after the removal lands the entry past its old neighbour.
        unplaceNode(position);
        placeNode(position, m_table.entryPlace(target->first, target->second));
    });
}

bool ColorDocument::canMoveEntry(int position, int step) const
{
    return stepTarget(position, step).has_value();
}

QString ColorDocument::stepProblem(int position, int step) const
{
    const std::optional<std::pair<int, int>> target = stepTarget(position, step);
    return target ? moveProblem({position}, target->first) : QString();
}

// The section and row an entry goes to one row up (-1) or down (1): within its
// section, or past its edge to the end of the section above or the start of
// the one below. The entries before any section stay among themselves.
std::optional<std::pair<int, int>> ColorDocument::stepTarget(int position, int step) const
{
    // Only entries step; a section's position, or -1, gives no target.
    if (position < 0 || m_table.entryNumberAt(position) < 0)
        return std::nullopt;
    const int parent = m_table.parentAt(position);
    const int row = m_table.node(position).row + step;
    if (row >= 0 && row < int(m_table.siblingsUnder(parent).size()))
        return std::pair(parent, row);
    const ColorTable::Siblings roots = m_table.roots();
    // Entries before any section have parent -1, so beyond is -1 and they cannot cross. A section
    // can cross only into a neighbouring root that is a section, never into a root entry.
    const int beyond = parent < 0 ? -1 : m_table.node(parent).row + step;
    if (beyond < 0 || beyond >= roots.size() || m_table.entryNumberAt(roots[beyond]) >= 0)
        return std::nullopt;
    const int section = roots[beyond];
    // Going up lands at the end of the section above; going down lands at row 0 of the section
    // below.
    return std::pair(section, step < 0 ? int(m_table.children(section).size()) : 0);
}

bool ColorDocument::moveEntries(const QList<int> &positions, int section, int row)
{
    if (section < 0 || m_table.entryNumberAt(section) >= 0 || !moveProblem(positions, section).isEmpty())
        return false;
    return pushStructure(QStringLiteral("Déplacer"), [&] {
        // at advances after each placement, so the entries arrive in the order given.
        int at = row < 0 ? int(m_table.children(section).size()) : row;
        for (int position : positions) {
            // Sections, and entries already taken out earlier in this loop, are skipped.
            if (m_table.entryNumberAt(position) < 0 || !m_table.isPlaced(position))
                continue;
            // Rows above the place shift up as entries before them in the same section leave.
            if (m_table.parentAt(position) == section && m_table.node(position).row < at)
                --at;
            unplaceNode(position);
            placeNode(position, m_table.entryPlace(section, at++));
        }
    });
}

QString ColorDocument::moveProblem(const QList<int> &positions, int section) const
{
    if (section < 0 || m_table.entryNumberAt(section) >= 0)
        return {};  // only a section takes entries: moveEntries refuses anything else without a word
    const auto met = [&](int position) {
        return QStringLiteral("La section %1 aurait deux entrées « %2 » : la lecture n'en verrait qu'une. "
                              "Rien n'est déplacé.")
            .arg(m_table.text(section), m_table.text(position));
    };
    // The names arriving, then those already there: one look a name, however many are dragged.
    QSet<QByteArrayView> arriving;
    // Entries already in the target section are not arriving and cannot clash with themselves. Two
    // dragged entries with the same name are refused before the section is looked at.
    for (int position : positions) {
        if (m_table.entryNumberAt(position) < 0 || !m_table.isPlaced(position) || m_table.parentAt(position) == section)
            continue;
        if (arriving.contains(m_table.textBytes(position)))
            return met(position);
        arriving.insert(m_table.textBytes(position));
    }
    // When nothing arrives, the section's entries need no look.
    if (arriving.isEmpty())
        return {};
    const ColorTable::Siblings present = m_table.children(section);
    // Entries that stay in the section were left out of arriving, so only real newcomers can match
    // an entry already there.
    for (qsizetype row = 0; row < present.size(); ++row)
        if (m_table.entryNumberAt(present[row]) >= 0 && arriving.contains(m_table.textBytes(present[row])))
            return met(present[row]);
    return {};
}

bool ColorDocument::valuesStorable(const QList<int> &positions, const QList<ValueEdit> &values) const
{
    // Sections are skipped; a single text that cannot be stored refuses the whole paste.
    for (int position : positions)
        for (const ValueEdit &value : values)
            if (const int n = m_table.entryNumberAt(position);
                n >= 0 && !::isStorableValue(m_table, value.list, n, value.text))
                return false;
    return true;
}

bool ColorDocument::setValues(const QList<int> &positions, const QList<ValueEdit> &values)
{
    if (!valuesStorable(positions, values))
        return false;
    return pushStructure(QStringLiteral("Coller la couleur"), [&] {
        // setValuesAt notes a step only for entries whose texts really change.
        for (int position : positions)
            if (m_table.entryNumberAt(position) >= 0)
                setValuesAt(position, values);
    });
}

QString ColorDocument::editableName(int position) const
{
    const QString name = m_table.text(position);
    return m_table.entryNumberAt(position) < 0 ? typedSectionName(name) : name;
}

// The entries before any section count as one section.
bool ColorDocument::entryNameTaken(int parent, QByteArrayView name) const
{
    // siblingsUnder(-1) gives the roots, so the entries before any section are searched together;
    // the sections among the roots are skipped.
    const ColorTable::Siblings siblings = m_table.siblingsUnder(parent);
    for (qsizetype row = 0; row < siblings.size(); ++row)
        if (m_table.entryNumberAt(siblings[row]) >= 0 && m_table.textBytes(siblings[row]) == name)
            return true;
    return false;
}

// The name, or the first of "name 2", "name 3"… that no entry of the section has.
QByteArray ColorDocument::freeEntryName(int parent, QByteArrayView name) const
{
    QByteArray free = name.toByteArray();
    // The number is added to the original name each time, so the names tried are "Rouge 2", then
    // "Rouge 3", and never "Rouge 2 3".
    for (int n = 2; entryNameTaken(parent, free); ++n)
        free = name.toByteArray() + ' ' + QByteArray::number(n);
    return free;
}

int ColorDocument::lastSection() const
{
    // The roots are scanned from the end, and root entries are passed over until a section is
    // found.
    const ColorTable::Siblings roots = m_table.roots();
    for (qsizetype row = roots.size(); row-- > 0;)
        if (m_table.entryNumberAt(roots[row]) < 0)
            return roots[row];
    return -1;
}

QByteArray ColorDocument::unusedSectionName() const
{
    // The brackets are part of the stored name that findSection compares, so they are included
    // when testing "[… 2]" and so on.
    QByteArray name = '[' + newSectionName + ']';
    for (int n = 2; m_table.findSection(name) >= 0; ++n)
        name = '[' + newSectionName + ' ' + QByteArray::number(n) + ']';
    return name;
}

// ---- The steps every structural edit is made of ----

void ColorDocument::note(TreeStep step)
{
    // m_steps is null outside an edit's recorded first run, so replays and plain value edits note
    // nothing.
    if (m_steps)
        m_steps->append(std::move(step));
}

void ColorDocument::placeNode(int position, const ColorTable::Place &place)
{
    // The parent and row are announced before the table changes, and the position after, as a tree
    // model needs.
    emit nodeAboutToBePlaced(place.parent, place.row);
    m_table.placeNode(position, place);
    emit nodePlaced(position);
    note({TreeStep::Kind::Place, position, place});
}

void ColorDocument::unplaceNode(int position)
{
    emit nodeAboutToBeUnplaced(position);
    // The place returned by unplaceNode is noted, so undoing the step puts the node back where it
    // was.
    const ColorTable::Place place = m_table.unplaceNode(position);
    emit nodeUnplaced(position);
    note({TreeStep::Kind::Unplace, position, place});
}

void ColorDocument::renameNode(int position, const QByteArray &name)
{
    TreeStep step{TreeStep::Kind::Rename, position};
    // The old name is copied to a QByteArray before renameNode, since the view points into the
    // table's bytes.
    step.nameBefore = m_table.textBytes(position).toByteArray();
    step.nameAfter = name;
    m_table.renameNode(position, name);
    emit nodeRenamed(position);
    note(std::move(step));
}

void ColorDocument::setValuesAt(int position, const QList<ValueEdit> &values)
{
    // Values already equal are left alone, which also makes replaying such a step do nothing.
    if (!changesValues(position, values))
        return;
    const int n = m_table.entryNumberAt(position);
    TreeStep step{TreeStep::Kind::Values, position};
    for (const ValueEdit &value : values)
        step.valuesBefore.append({value.list, m_table.value(value.list, n)});
    step.valuesAfter = values;
    setNodeValues(position, values);
    note(std::move(step));
}

void ColorDocument::applyTreeSteps(const QList<TreeStep> &steps, bool forwards)
{
    emit structureAboutToChange();
    // Forwards runs the steps in noted order; backwards runs them from last to first, each one
    // inverted.
    if (forwards)
        for (const TreeStep &step : steps)
            applyTreeStep(step, true);
    else
        for (auto step = steps.crbegin(); step != steps.crend(); ++step)
            applyTreeStep(*step, false);
    emit structureChanged();
}

// Replaying a step notes nothing: only an edit's first run is noted.
void ColorDocument::applyTreeStep(const TreeStep &step, bool forwards)
{
    switch (step.kind) {
    case TreeStep::Kind::Place:
    case TreeStep::Kind::Unplace:
        // A Place run forwards and an Unplace run backwards both put the node back at its recorded
        // place; the other two cases take it out.
        if ((step.kind == TreeStep::Kind::Place) == forwards)
            placeNode(step.position, step.place);
        else
            unplaceNode(step.position);
        break;
    case TreeStep::Kind::Rename:
        renameNode(step.position, forwards ? step.nameAfter : step.nameBefore);
        break;
    case TreeStep::Kind::Values:
        setValuesAt(step.position, forwards ? step.valuesAfter : step.valuesBefore);
        break;
    }
}

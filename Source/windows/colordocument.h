#pragma once

#include "colortable.h"
#include "colorwriter.h"
#include "diskfile.h"
#include "undocommands.h"
#include "valueedit.h"

#include <QObject>

#include <functional>
#include <optional>
#include <utility>

class QUndoStack;

// The open colour document and its one owner: the table, the file it was
// read from or saved to with that file's stamp, the undo history and the
// entry that value edits go to. Every edit goes through it and its history,
// one step each; the windows observe it through its signals and never write
// into the table themselves.
class ColorDocument : public QObject, private EditableDocument
{
    Q_OBJECT

public:
    explicit ColorDocument(QObject *parent = nullptr);
    ~ColorDocument() override;

    const ColorTable &table() const { return m_table; }
    const QString &path() const { return m_table.path; }
    // The undo history, for the Édition menu's actions; edits go through storeValues and storeHeader.
    QUndoStack *history() const { return m_history; }
    bool isModified() const;

    // The stamp of the file at path as this document last read or wrote it;
    // null for a file it never read or wrote.
    const DiskFile::Stamp *knownStamp(const QString &path) const;

    // The entry that value edits go to. Opening a file keeps its number; an
    // edit stores nothing while no entry has that number.
    int currentEntry() const { return m_currentEntry; }
    bool hasCurrentEntry() const { return m_table.nodeOfEntry(m_currentEntry) >= 0; }
    void setCurrentEntry(int entryNumber);

    // Puts a table read from a file in place of the document, with an empty history.
    void replace(ColorTable &&table, const DiskFile::Stamp &stamp);
    // Writes the document to path; on success the document is that file's,
    // unmodified. On failure the file and the document stay as they were.
    // The file must still be as expected (when given) right before writing.
    DiskFile::StoreResult save(const QString &path, Unencodable policy, const DiskFile::Stamp *expected = nullptr);

    // Whether text could be stored in a value list of the current entry and come back from a save.
    bool isStorableValue(ValueList list, QStringView text) const;
    // The user's texts for the current entry; continuesLastEdit merges them
    // into the last step (a drag, or typing on in the same field).
    void storeValues(const QList<ValueEdit> &edits, bool continuesLastEdit);
    void storeHeader(const QString &header);

    // ---- Structural edits: each is one step of the history, and each gives
    // the position of the node it made or the reason it was refused. ----

    // A new entry, 0, 0, 0, 255, after the entry at position, at the end of
    // the section at position, or (-1) at the end of the last section.
    int addEntry(int position);
    // A new section after the section at position (or the entry's section), or (-1) at the end.
    int addSection(int position);
    // A copy of the entry, values included, right after it.
    int duplicateEntry(int position);
    // Why a node cannot take the name typed, in French (a section's without
    // brackets); empty when it took it, or already had it.
    QString rename(int position, const QString &typed);
    // Entries, and sections with their entries; false when there is none.
    bool remove(const QList<int> &positions);
    // An entry one row up (-1) or down (1) within its section, or past its
    // first or last row into the section above or below; false where none lies.
    // Refused, as moveEntries is, where the entry would meet one of its name.
    bool moveEntry(int position, int step);
    bool canMoveEntry(int position, int step) const;
    // Why the step of moveEntry is refused; empty when it is not.
    QString stepProblem(int position, int step) const;
    // Entries to row of a section's entries (-1: its end), in the order given;
    // refused when one of them would meet an entry of its name there.
    bool moveEntries(const QList<int> &positions, int section, int row);
    // Why entries may not go into a section, in French: the reading would see
    // only one of two entries of a section with one name (as for a rename).
    // Empty when they may.
    QString moveProblem(const QList<int> &positions, int section) const;
    // New texts for some value lists of several entries at once; refused when
    // one of them would not come back from a save (see valuesStorable).
    bool setValues(const QList<int> &positions, const QList<ValueEdit> &values);
    // Whether the texts could be stored in every one of these entries: a red
    // value shares its field with each entry's name.
    bool valuesStorable(const QList<int> &positions, const QList<ValueEdit> &values) const;

    // The name a section shows in its editor: without its brackets.
    QString editableName(int position) const;

signals:
    // Each signal says what changed, whether an edit, its undoing or its
    // redoing changed it; the views follow them and show what they need.
    void aboutToBeReplaced();
    void replaced();
    void pathChanged();
    void modifiedChanged(bool modified);
    void currentEntryChanged(int previous, int current);
    // Entry n's values changed in the table.
    void entryValuesChanged(int entryNumber);
    void headerChanged();
    // A structural edit, its undoing or its redoing begins and ends: one
    // notice around all its steps, so that a listener that cannot follow
    // them one by one catches up once.
    void structureAboutToChange();
    void structureChanged();
    // Structural changes, for the tree: a node put in place or taken out, renamed.
    void nodeAboutToBePlaced(int parent, int row);
    void nodePlaced(int position);
    void nodeAboutToBeUnplaced(int position);
    void nodeUnplaced(int position);
    void nodeRenamed(int position);
    // An undo or a redo changed these nodes (values, name or place) and left them in the tree.
    void nodesReplayed(const QList<int> &positions);

private:
    void setNodeValues(int position, const QList<ValueEdit> &values) override;
    void setHeader(const QString &header) override;
    void applyTreeSteps(const QList<TreeStep> &steps, bool forwards) override;
    void applyTreeStep(const TreeStep &step, bool forwards);
    void recordTreeSteps(QList<TreeStep> *steps) override { m_steps = steps; }
    void replayed(const QList<int> &positions) override { emit nodesReplayed(positions); }

    // The history's new step; false and no step when the edit changed nothing.
    bool pushStructure(const QString &text, const std::function<void()> &edit);
    void placeNode(int position, const ColorTable::Place &place);
    void unplaceNode(int position);
    void renameNode(int position, const QByteArray &name);
    void setValuesAt(int position, const QList<ValueEdit> &values);
    bool changesValues(int position, const QList<ValueEdit> &values) const;
    void note(TreeStep step);
    QByteArray unusedSectionName() const;
    std::optional<std::pair<int, int>> stepTarget(int position, int step) const;
    bool entryNameTaken(int parent, QByteArrayView name) const;
    QByteArray freeEntryName(int parent, QByteArrayView name) const;
    int lastSection() const;

    ColorTable m_table;
    QUndoStack *m_history = nullptr;
    int m_currentEntry = 0;
    QList<TreeStep> *m_steps = nullptr;  // where a structural edit's first run notes its steps
    // The file as this document last read or wrote it, to tell changes made by another program.
    struct
    {
        QString path;
        DiskFile::Stamp stamp;
    } m_onDisk;
};

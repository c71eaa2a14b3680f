#pragma once

// The undo history's steps: each edit of the document as a command that can be
// undone and done again.

#include "colortable.h"
#include "valueedit.h"

#include <QUndoCommand>

#include <functional>

// One change to the tree, as a structural edit made it: a node put in place
// or taken out (its place then recorded), renamed, or an entry given values.
struct TreeStep
{
    enum class Kind { Place, Unplace, Rename, Values };
    Kind kind = Kind::Place;
    int position = -1;         // the node
    ColorTable::Place place;   // Place and Unplace
    QByteArray nameBefore;     // Rename
    QByteArray nameAfter;
    QList<ValueEdit> valuesBefore;  // Values
    QList<ValueEdit> valuesAfter;
};

// What the undo history replays its steps through. Each call changes the
// document and tells its listeners what changed, as the edit itself did.
class EditableDocument
{
public:
    virtual void setNodeValues(int position, const QList<ValueEdit> &values) = 0;
    virtual void setHeader(const QString &header) = 0;
    // Applies the steps of an edit in their order, or their opposites in reverse.
    virtual void applyTreeSteps(const QList<TreeStep> &steps, bool forwards) = 0;
    // While a structural edit first runs, the document notes its steps in steps (null: no longer).
    virtual void recordTreeSteps(QList<TreeStep> *steps) = 0;
    // An undo or a redo changed these nodes and left them in the tree.
    virtual void replayed(const QList<int> &positions) = 0;

protected:
    ~EditableDocument() = default;
};

// The one rule of the history: a step joins it made. The document makes the
// change, telling its listeners, then pushes the command that notes it; the
// redo that QUndoStack::push calls finds it made and does nothing. Every
// later undo and redo replays it through the document.
class DocumentCommand : public QUndoCommand
{
public:
    using QUndoCommand::QUndoCommand;

    void undo() final { replay(false); }
    void redo() final;

protected:
    // Undoes (forwards false) or does again what the command notes.
    virtual void replay(bool forwards) = 0;

private:
    bool m_inHistory = false;
};

// New texts for some value lists of one entry. A drag or typing that goes on
// merges into one step.
class ValuesCommand : public DocumentCommand
{
public:
    ValuesCommand(EditableDocument &document, int position, QList<ValueEdit> before, QList<ValueEdit> after,
                  bool continuesLastEdit);

    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void replay(bool forwards) override;

    EditableDocument &m_document;
    int m_position;  // the entry's node
    QList<ValueEdit> m_before;
    QList<ValueEdit> m_after;
    bool m_continues;
};

// A new comment header; typing in a row merges into one step.
class HeaderCommand : public DocumentCommand
{
public:
    HeaderCommand(EditableDocument &document, QString before, QString after);

    int id() const override { return 2; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void replay(bool forwards) override;

    EditableDocument &m_document;
    QString m_before;
    QString m_after;
};

// A structural edit: adding, duplicating, renaming, moving or deleting nodes,
// or pasting a colour onto entries. The edit runs through run(), its steps
// noted; undoing and redoing replay them, backwards or forwards.
class StructureCommand : public DocumentCommand
{
public:
    StructureCommand(EditableDocument &document, const QString &text);

    // Makes the edit, noting its steps; false when it changed nothing.
    bool run(const std::function<void()> &edit);

private:
    void replay(bool forwards) override;
    // The nodes the steps leave in the tree that they moved, renamed or gave values.
    QList<int> nodesLeft(bool forwards) const;

    EditableDocument &m_document;
    QList<TreeStep> m_steps;
};

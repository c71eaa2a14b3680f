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

// What the undo history changes the document through. "show" is false for the
// first doing of an edit, which the user's controls show already; undoing and
// redoing show what came back.
class EditableDocument
{
public:
    virtual void setEntryValues(int entryNumber, const QList<ValueEdit> &values, bool show) = 0;
    virtual void setHeader(const QString &header, bool show) = 0;
    // Applies the steps of an edit in their order, or their opposites in reverse.
    virtual void applyTreeSteps(const QList<TreeStep> &steps, bool forwards) = 0;
    // While a structural edit first runs, the document notes its steps in steps (null: no longer).
    virtual void recordTreeSteps(QList<TreeStep> *steps) = 0;
    // An undo or a redo brought these nodes back into sight.
    virtual void showNodes(const QList<int> &positions) = 0;

protected:
    ~EditableDocument() = default;
};

// New texts for some value lists of one entry. A drag or typing that goes on
// merges into one step.
class ValuesCommand : public QUndoCommand
{
public:
    ValuesCommand(EditableDocument &document, int entryNumber, QList<ValueEdit> before, QList<ValueEdit> after,
                  bool continuesLastEdit);

    void undo() override;
    void redo() override;
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    EditableDocument &m_document;
    int m_entryNumber;
    QList<ValueEdit> m_before;
    QList<ValueEdit> m_after;
    bool m_continues;
    bool m_done = false;
};

// A new comment header; typing in a row merges into one step.
class HeaderCommand : public QUndoCommand
{
public:
    HeaderCommand(EditableDocument &document, QString before, QString after);

    void undo() override;
    void redo() override;
    int id() const override { return 2; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    EditableDocument &m_document;
    QString m_before;
    QString m_after;
    bool m_done = false;
};

// A structural edit: adding, duplicating, renaming, moving or deleting nodes,
// or pasting a colour onto entries. It runs once, before it joins the history,
// as the edit makes it, its steps noted; redoing and undoing replay them,
// forwards or backwards.
class StructureCommand : public QUndoCommand
{
public:
    StructureCommand(EditableDocument &document, const QString &text);

    // Makes the edit, noting its steps; false when it changed nothing. The
    // history's first redo, on pushing, then has nothing left to do.
    bool run(const std::function<void()> &edit);
    void undo() override;
    void redo() override;

private:
    void showWhatCameBack(bool forwards);
    // The nodes the steps leave in the tree that they moved, renamed or gave values.
    QList<int> nodesLeft(bool forwards) const;

    EditableDocument &m_document;
    QList<TreeStep> m_steps;
    bool m_done = false;
};

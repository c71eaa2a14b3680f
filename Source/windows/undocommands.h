#pragma once

// The undo history's steps: each edit of the document as a command that can be
// undone and done again.

#include "valueedit.h"

#include <QUndoCommand>

// What the undo history changes the document through. "show" is false for the
// first doing of an edit, which the user's controls show already; undoing and
// redoing show what came back.
class EditableDocument
{
public:
    virtual void setEntryValues(int entryNumber, const QList<ValueEdit> &values, bool show) = 0;
    virtual void setHeader(const QString &header, bool show) = 0;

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

#pragma once

#include "colorframe.h"

#include <QUndoCommand>
#include <QUndoStack>

class ColorTable;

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

// The document's undo history. The user's edits reach the table through it, one
// step each; undoing and redoing put texts back in the table and tell what
// came back, for the frames to show.
class DocumentHistory : public QUndoStack, private EditableDocument
{
    Q_OBJECT

public:
    // The table must outlive the history.
    explicit DocumentHistory(ColorTable &table, QObject *parent = nullptr);

    // The user's texts for the current entry. Without such an entry they
    // change nothing: they only drive the preview.
    void storeValues(const QList<ValueEdit> &edits, bool continuesLastEdit);
    void storeHeader(const QString &header);

signals:
    // Entry n's values changed in the table.
    void entryValuesChanged(int entryNumber);
    // An undo or a redo gave entry n back its values, or the table this header.
    void entryRestored(int entryNumber);
    void headerRestored(const QString &header);

private:
    void setEntryValues(int entryNumber, const QList<ValueEdit> &values, bool show) override;
    void setHeader(const QString &header, bool show) override;

    ColorTable &m_table;
};

// Lets the window's undo and redo keys reach the window where a text field has
// the focus, instead of the field's own, smaller history.
void leaveUndoKeysToWindow(QWidget *field);

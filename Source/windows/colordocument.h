#pragma once

#include "colortable.h"
#include "colorwriter.h"
#include "diskfile.h"
#include "undocommands.h"
#include "valueedit.h"

#include <QObject>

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
    bool hasCurrentEntry() const { return m_currentEntry < m_table.valueCount(ValueList::Rouge); }
    void setCurrentEntry(int entryNumber);

    // Puts a table read from a file in place of the document, with an empty history.
    void replace(ColorTable &&table, const DiskFile::Stamp &stamp);
    // Writes the document to path; on success the document is that file's,
    // unmodified. On failure the file and the document stay as they were.
    WriteResult save(const QString &path, Unencodable policy);

    // Whether text could be stored in a value list of the current entry and come back from a save.
    bool isStorableValue(ValueList list, QStringView text) const;
    // The user's texts for the current entry; continuesLastEdit merges them
    // into the last step (a drag, or typing on in the same field).
    void storeValues(const QList<ValueEdit> &edits, bool continuesLastEdit);
    void storeHeader(const QString &header);

signals:
    void aboutToBeReplaced();
    void replaced();
    void pathChanged();
    void modifiedChanged(bool modified);
    void currentEntryChanged(int previous, int current);
    // Entry n's values changed in the table.
    void entryValuesChanged(int entryNumber);
    // An undo or a redo gave entry n back its values, or the document this header.
    void entryRestored(int entryNumber);
    void headerRestored(const QString &header);

private:
    void setEntryValues(int entryNumber, const QList<ValueEdit> &values, bool show) override;
    void setHeader(const QString &header, bool show) override;

    ColorTable m_table;
    QUndoStack *m_history = nullptr;
    int m_currentEntry = 0;
    // The file as this document last read or wrote it, to tell changes made by another program.
    struct
    {
        QString path;
        DiskFile::Stamp stamp;
    } m_onDisk;
};

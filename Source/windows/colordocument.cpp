#include "colordocument.h"

#include <QUndoStack>

ColorDocument::ColorDocument(QObject *parent) : QObject(parent), m_history(new QUndoStack(this))
{
    // An edit marks the document modified; opening, saving and undoing back to
    // the state last opened or saved clear the mark.
    connect(m_history, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
}

// The history goes first: its commands refer to this document.
ColorDocument::~ColorDocument()
{
    m_history->disconnect(this);
    delete m_history;
}

bool ColorDocument::isModified() const
{
    return !m_history->isClean();
}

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

void ColorDocument::replace(ColorTable &&table, const DiskFile::Stamp &stamp)
{
    emit aboutToBeReplaced();
    m_table = std::move(table);
    m_onDisk = {m_table.path, stamp};
    m_history->clear();
    emit replaced();
    emit pathChanged();
}

WriteResult ColorDocument::save(const QString &path, Unencodable policy)
{
    const QString previous = m_table.path;
    m_table.path = path;
    const WriteResult result = writeColorFile(m_table, policy);
    if (!result.ok) {
        m_table.path = previous;
        return result;
    }
    m_onDisk = {path, result.stamp};
    m_history->setClean();
    if (path != previous)
        emit pathChanged();
    return result;
}

bool ColorDocument::isStorableValue(ValueList list, QStringView text) const
{
    return ::isStorableValue(m_table, list, m_currentEntry, text);
}

void ColorDocument::storeValues(const QList<ValueEdit> &edits, bool continuesLastEdit)
{
    if (!hasCurrentEntry())
        return;
    const int n = m_currentEntry;
    QList<ValueEdit> before;
    bool changes = false;
    for (const ValueEdit &edit : edits) {
        before.append({edit.list, m_table.value(edit.list, n)});
        changes |= before.last().text != edit.text;
    }
    if (changes)
        m_history->push(new ValuesCommand(*this, n, before, edits, continuesLastEdit));
}

void ColorDocument::storeHeader(const QString &header)
{
    if (header != m_table.header)
        m_history->push(new HeaderCommand(*this, m_table.header, header));
}

void ColorDocument::setEntryValues(int entryNumber, const QList<ValueEdit> &values, bool show)
{
    for (const ValueEdit &value : values)
        m_table.setValue(value.list, entryNumber, value.text);
    emit entryValuesChanged(entryNumber);
    if (show)
        emit entryRestored(entryNumber);
}

void ColorDocument::setHeader(const QString &header, bool show)
{
    m_table.header = header;
    if (show)
        emit headerRestored(header);
}

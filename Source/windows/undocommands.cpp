#include "undocommands.h"

#include "colortable.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

bool sameLists(const QList<ValueEdit> &a, const QList<ValueEdit> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ValueEdit &x, const ValueEdit &y) { return x.list == y.list; });
}

// Refuses the shortcut override that a text field takes for undo and redo.
class UndoKeysFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!key->matches(QKeySequence::Undo) && !key->matches(QKeySequence::Redo))
            return false;
        event->ignore();
        return true;
    }
};

}  // namespace

void leaveUndoKeysToWindow(QWidget *field)
{
    field->installEventFilter(new UndoKeysFilter(field));
}

ValuesCommand::ValuesCommand(EditableDocument &document, int entryNumber, QList<ValueEdit> before,
                             QList<ValueEdit> after, bool continuesLastEdit)
    : m_document(document)
    , m_entryNumber(entryNumber)
    , m_before(std::move(before))
    , m_after(std::move(after))
    , m_continues(continuesLastEdit)
{
}

void ValuesCommand::undo()
{
    m_document.setEntryValues(m_entryNumber, m_before, true);
}

void ValuesCommand::redo()
{
    m_document.setEntryValues(m_entryNumber, m_after, m_done);
    m_done = true;
}

bool ValuesCommand::mergeWith(const QUndoCommand *other)
{
    const auto *next = static_cast<const ValuesCommand *>(other);
    if (!next->m_continues || next->m_entryNumber != m_entryNumber || !sameLists(next->m_after, m_after))
        return false;
    m_after = next->m_after;
    return true;
}

HeaderCommand::HeaderCommand(EditableDocument &document, QString before, QString after)
    : m_document(document)
    , m_before(std::move(before))
    , m_after(std::move(after))
{
}

void HeaderCommand::undo()
{
    m_document.setHeader(m_before, true);
}

void HeaderCommand::redo()
{
    m_document.setHeader(m_after, m_done);
    m_done = true;
}

bool HeaderCommand::mergeWith(const QUndoCommand *other)
{
    m_after = static_cast<const HeaderCommand *>(other)->m_after;
    return true;
}

DocumentHistory::DocumentHistory(ColorTable &table, QObject *parent) : QUndoStack(parent), m_table(table) {}

void DocumentHistory::storeValues(const QList<ValueEdit> &edits, bool continuesLastEdit)
{
    const int n = m_table.currentEntry;
    if (n >= m_table.valueCount(ValueList::Rouge))
        return;
    QList<ValueEdit> before;
    bool changes = false;
    for (const ValueEdit &edit : edits) {
        before.append({edit.list, m_table.value(edit.list, n)});
        changes |= before.last().text != edit.text;
    }
    if (changes)
        push(new ValuesCommand(*this, n, before, edits, continuesLastEdit));
}

void DocumentHistory::storeHeader(const QString &header)
{
    if (header != m_table.header)
        push(new HeaderCommand(*this, m_table.header, header));
}

void DocumentHistory::setEntryValues(int entryNumber, const QList<ValueEdit> &values, bool show)
{
    for (const ValueEdit &value : values)
        m_table.setValue(value.list, entryNumber, value.text);
    emit entryValuesChanged(entryNumber);
    if (show)
        emit entryRestored(entryNumber);
}

void DocumentHistory::setHeader(const QString &header, bool show)
{
    m_table.header = header;
    if (show)
        emit headerRestored(header);
}

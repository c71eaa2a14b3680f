#include "undocommands.h"

#include <algorithm>

namespace {

bool sameLists(const QList<ValueEdit> &a, const QList<ValueEdit> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ValueEdit &x, const ValueEdit &y) { return x.list == y.list; });
}

}  // namespace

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

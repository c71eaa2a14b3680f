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

StructureCommand::StructureCommand(EditableDocument &document, const QString &text)
    : QUndoCommand(text)
    , m_document(document)
{
}

bool StructureCommand::run(const std::function<void()> &edit)
{
    m_document.recordTreeSteps(&m_steps);
    edit();
    m_document.recordTreeSteps(nullptr);
    return !m_steps.isEmpty();
}

void StructureCommand::redo()
{
    if (!m_done) {
        m_done = true;
        return;
    }
    m_document.applyTreeSteps(m_steps, true);
    showWhatCameBack(true);
}

void StructureCommand::undo()
{
    m_document.applyTreeSteps(m_steps, false);
    showWhatCameBack(false);
}

// An undone addition brings nothing back: the selection stays where the tree put it.
void StructureCommand::showWhatCameBack(bool forwards)
{
    if (const QList<int> shown = nodesLeft(forwards); !shown.isEmpty())
        m_document.showNodes(shown);
}

QList<int> StructureCommand::nodesLeft(bool forwards) const
{
    QList<int> shown;
    const auto note = [&shown, forwards](const TreeStep &step) {
        shown.removeAll(step.position);
        if (step.kind != (forwards ? TreeStep::Kind::Unplace : TreeStep::Kind::Place))
            shown.append(step.position);
    };
    if (forwards)
        std::for_each(m_steps.cbegin(), m_steps.cend(), note);
    else
        std::for_each(m_steps.crbegin(), m_steps.crend(), note);
    return shown;
}

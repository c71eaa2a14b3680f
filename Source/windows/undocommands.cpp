#include "undocommands.h"

#include <QSet>

#include <algorithm>

namespace {

bool sameLists(const QList<ValueEdit> &a, const QList<ValueEdit> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ValueEdit &x, const ValueEdit &y) { return x.list == y.list; });
}

}  // namespace

void DocumentCommand::redo()
{
    if (m_inHistory)
        replay(true);
    m_inHistory = true;
}

ValuesCommand::ValuesCommand(EditableDocument &document, int position, QList<ValueEdit> before, QList<ValueEdit> after,
                             bool continuesLastEdit)
    : m_document(document)
    , m_position(position)
    , m_before(std::move(before))
    , m_after(std::move(after))
    , m_continues(continuesLastEdit)
{
}

void ValuesCommand::replay(bool forwards)
{
    m_document.setNodeValues(m_position, forwards ? m_after : m_before);
    m_document.replayed({m_position});
}

bool ValuesCommand::mergeWith(const QUndoCommand *other)
{
    const auto *next = static_cast<const ValuesCommand *>(other);
    if (!next->m_continues || next->m_position != m_position || !sameLists(next->m_after, m_after))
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

void HeaderCommand::replay(bool forwards)
{
    m_document.setHeader(forwards ? m_after : m_before);
}

bool HeaderCommand::mergeWith(const QUndoCommand *other)
{
    m_after = static_cast<const HeaderCommand *>(other)->m_after;
    return true;
}

StructureCommand::StructureCommand(EditableDocument &document, const QString &text)
    : DocumentCommand(text)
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

// An undone addition leaves nothing changed in the tree: the selection stays where the tree put it.
void StructureCommand::replay(bool forwards)
{
    m_document.applyTreeSteps(m_steps, forwards);
    if (const QList<int> left = nodesLeft(forwards); !left.isEmpty())
        m_document.replayed(left);
}

// Each node once, in the order of its last step, unless that step took it out.
// Walked from the last step back, so that the first step met of a node is its
// last: an edit of a whole section has thousands of steps.
QList<int> StructureCommand::nodesLeft(bool forwards) const
{
    const TreeStep::Kind takenOut = forwards ? TreeStep::Kind::Unplace : TreeStep::Kind::Place;
    QList<int> left;
    QSet<int> met;
    const auto note = [&](const TreeStep &step) {
        if (met.contains(step.position))
            return;
        met.insert(step.position);
        if (step.kind != takenOut)
            left.append(step.position);
    };
    if (forwards)
        std::for_each(m_steps.crbegin(), m_steps.crend(), note);
    else
        std::for_each(m_steps.cbegin(), m_steps.cend(), note);
    std::reverse(left.begin(), left.end());
    return left;
}

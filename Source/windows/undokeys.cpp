#include "undokeys.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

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

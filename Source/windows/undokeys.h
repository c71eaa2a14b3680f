#pragma once

class QWidget;

// Lets the window's undo and redo keys reach the window where a text field has
// the focus, instead of the field's own, smaller history.
void leaveUndoKeysToWindow(QWidget *field);

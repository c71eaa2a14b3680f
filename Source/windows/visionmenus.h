#pragma once

// The menu items that set what a ColorVisionView holds: the reference entry and the vision.

#include <QKeySequence>

class ColorVisionView;
class QMenu;

// The entry menu's items that make entry n the reference or clear it.
void addReferenceItems(QMenu &menu, ColorVisionView &view, int entryNumber);
// The submenu "Vision des couleurs": one radio item per vision.
QMenu *addVisionMenu(QMenu &parent, ColorVisionView &view);
// The key that makes the current entry the reference.
QKeySequence compareKey();

#pragma once

class QTreeWidget;

// Makes a list at least as wide as its columns, so that no column is cut off,
// as far as its screen allows.
void fitToColumns(QTreeWidget &list);

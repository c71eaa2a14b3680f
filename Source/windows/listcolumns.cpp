/*
 * Widens a tree widget to the sum of its content-sized columns plus frame and scroll bar, capped
 * by the screen's available width.
 */
#include "listcolumns.h"

#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

// Room left beside the list for the window's frame and margins.
constexpr int screenMargin = 40;

}  // namespace

void fitToColumns(QTreeWidget &list)
{
    int width = 2 * list.frameWidth() + list.verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < list.columnCount(); ++column) {
        list.resizeColumnToContents(column);
        width += list.columnWidth(column);
    }
    // Without a screen the width needs no cap, so the computed width serves as its own limit.
    const int available = list.screen() ? list.screen()->availableGeometry().width() - screenMargin : width;
    // An existing larger minimum is kept, and the result never exceeds the available width.
    list.setMinimumWidth(qMin(qMax(list.minimumWidth(), width), available));
}

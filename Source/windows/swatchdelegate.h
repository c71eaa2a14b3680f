#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Draws an entry's colour swatch in a thin frame, so that white stays visible,
// and in its true colour on a selected row, where styles would tint an icon
// with the highlight.
class SwatchDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr QColor frameColour{128, 128, 128};

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

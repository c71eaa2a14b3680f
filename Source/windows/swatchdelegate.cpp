/*
 * Gives tree rows whose decoration is a colour a framed square icon in place of the style's own
 * swatch. The colour in SeenColorRole is preferred over the one in DecorationRole, and a reference
 * mark, if any, is appended to the row text.
 */
#include "swatchdelegate.h"

#include "colortablemodel.h"

#include <QPainter>

namespace {

QIcon swatchIcon(const QColor &colour, const QSize &size)
{
    QPixmap swatch(size);
    swatch.fill(colour);
    QPainter painter(&swatch);
    painter.setPen(SwatchDelegate::frameColour);
    // Shrinking the rect by one pixel keeps the right and bottom edges of the outline inside the
    // pixmap.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    QIcon icon;
    // Supplying the same pixmap for every mode keeps the style from deriving a tinted one for
    // selected rows.
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Selected, QIcon::Active})
        icon.addPixmap(swatch, mode);
    return icon;
}

}  // namespace

void SwatchDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant seen = index.data(ColorTableModel::SeenColorRole);
    const QVariant decoration = seen.isValid() ? seen : index.data(Qt::DecorationRole);
    // Rows without a colour keep the base option untouched, so no mark is added to them.
    if (decoration.userType() != QMetaType::QColor)
        return;
    if (const QString mark = index.data(ColorTableModel::ReferenceMarkRole).toString(); !mark.isEmpty())
        option->text += u' ' + mark;
    // A square that fits the row whole, so that its frame shows on all four sides.
    const int side = qMin(option->decorationSize.height(), option->fontMetrics.height() - 2);
    option->decorationSize = QSize(side, side);
    option->icon = swatchIcon(decoration.value<QColor>(), option->decorationSize);
}

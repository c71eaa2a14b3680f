#include "module1.h"

#include "colortable.h"
#include "colorvalues.h"
#include "tra.h"

namespace Module1 {

QColor colorOf(QStringView red, QStringView green, QStringView blue)
{
    using ColorValues::component;
    return QColor(component(red), component(green), component(blue));
}

QColor entryColor(const ColorTable &table, int entryNumber)
{
    return colorOf(table.valueView(ValueList::Rouge, entryNumber), table.valueView(ValueList::Vert, entryNumber),
                   table.valueView(ValueList::Bleu, entryNumber));
}

int opacityOf(QStringView alpha)
{
    return ColorValues::numericValue(alpha) > 0 ? ColorValues::component(alpha) : 255;
}

void UpdateColor(tra &window, QStringView red, QStringView green, QStringView blue)
{
    window.setBackgroundColor(colorOf(red, green, blue));
}

bool SetTranslucency(tra *window, int opacity)
{
    if (!window)
        return false;
    window->setOpacity(opacity);
    return true;
}

}  // namespace Module1

#include "module1.h"

#include "colorvalues.h"
#include "tra.h"

namespace {

QColor colorOfNumber(qint64 colorNumber)
{
    int red = 0, green = 0, blue = 0;
    ColorValues::SplitColor(colorNumber, red, green, blue);
    return QColor(qBound(0, red, 255), qBound(0, green, 255), qBound(0, blue, 255));
}

}  // namespace

namespace Module1 {

void UpdateColor(tra &window, QStringView red, QStringView green, QStringView blue)
{
    using ColorValues::component;
    window.setBackgroundColor(QColor(component(red), component(green), component(blue)));
}

bool SetTranslucency(tra *window, qint64 colorKey, int opacity, bool useOpacity)
{
    if (!window)
        return false;
    window->setLayering(useOpacity ? tra::Layering::Opacity : tra::Layering::ColorKey, colorOfNumber(colorKey),
                        opacity);
    return true;
}

}  // namespace Module1

/*
 * Forwards colour and opacity to a tra window; SetTranslucency does nothing and reports false on
 * null.
 */
#include "module1.h"

#include "showncolours.h"
#include "tra.h"

namespace Module1 {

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

#pragma once

#include <QStringView>
#include <QtGlobal>

class tra;

// The two procedures that drive the preview.
namespace Module1 {

// Colours the preview with the colour packed from the rounded numeric values
// of the red, green and blue texts (components above 255 count as 255).
void UpdateColor(tra &window, QStringView red, QStringView green, QStringView blue);

// With useOpacity, the preview is drawn at opacity/255 (0 to 255); otherwise
// pixels of the colour key (a colour number) are left undrawn and the rest is
// opaque. False when there is no window.
bool SetTranslucency(tra *window, qint64 colorKey, int opacity, bool useOpacity);

}  // namespace Module1

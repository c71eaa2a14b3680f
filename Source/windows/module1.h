#pragma once

#include <QStringView>

class tra;

// The two procedures that drive the preview.
namespace Module1 {

// Colours the preview with the colour of the red, green and blue texts (colorOf).
void UpdateColor(tra &window, QStringView red, QStringView green, QStringView blue);

// The preview is drawn at opacity/255 (0 to 255). False when there is no window.
bool SetTranslucency(tra *window, int opacity);

}  // namespace Module1
